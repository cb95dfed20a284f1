#pragma once
// The checks of the year-end pack for one club-year: each is "erfüllt" or lists its
// findings with the bookings concerned. Only live rows (STORNOSCHLUESSEL empty) count
// for balances; archived rows and their reversals cancel out and belong to the trail.
// Sums are exact in ten-thousandths. The journals and balance lists print report columns,
// so the last check reads them as the report columns' pass left them.
#include "common/Geld.h"

#include <QDate>
#include <QList>
#include <QString>

namespace SQLite {
class Database;
}

namespace zv {

class TForm_DataCon;

namespace jahresabschluss {

enum class Pruefart {
  Umbuchungspartner,   // every transfer row has its mirror row
  Eroeffnungsbestand,  // opening of each financial account = previous year's closing
  Festschreibung,      // every row of the year is locked
  Bewegungen,          // nominal accounts' movement = financial accounts' movement
  Kassenbestand,       // no cash account below zero at the end of any day
  Buchungsdatum,       // no row dated outside the fiscal year
  Journalsummen,       // the journals' sums equal the balance lists' sums
  Belege               // every booking but openings and transfers has a receipt attached
};

// A booking a finding names: what the pack prints of it. A finding may name every row of a
// large year, so it keeps no more.
struct Betroffen {
  qint64 SCHLUESSEL = 0;
  int BELEGNUMMER = 0;
  QDate DATUM;
  int FINANZKONTONUMMER = 0;
  int GEGENKONTONUMMER = 0;
  Geld BETRAG;
};

struct Befund {
  QString text;
  QList<Betroffen> buchungen;  // in key order
};

struct Pruefung {
  Pruefart art = Pruefart::Umbuchungspartner;
  QString titel;
  QString hinweis;  // what was checked, e.g. the sums compared or the cash accounts judged
  QList<Befund> befunde;
  QString nichtPruefbar;  // why the check could not be made ("Vorjahr nicht vorhanden"); empty when it was

  bool erfuellt() const { return befunde.isEmpty(); }
  QString ergebnis() const;  // "erfüllt", the number of findings or "nicht prüfbar (…)"
};

// A financial account counts as cash when the first word of its name is "Kasse",
// "Barkasse", "Handkasse" or "Bargeld" (any case). Bank names such as "Sparkasse" do not.
bool istKasse(const QString& bezeichnung);

// The fiscal year of the club-year from the start month kept in its chart ("Januar" when
// none is kept).
void wirtschaftsjahr(SQLite::Database& db, const QString& verein, int jahr, QDate& beginn, QDate& ende);

// All checks in the order of the pack, made in one pass over the year's rows that holds only
// what grows with the findings (and the rows of cash accounts and transfers, a few numbers each).
QList<Pruefung> pruefungen(SQLite::Database& db, const QString& verein, int jahr);
QList<Pruefung> pruefungen(TForm_DataCon& dc);  // the current club-year

}  // namespace jahresabschluss
}  // namespace zv
