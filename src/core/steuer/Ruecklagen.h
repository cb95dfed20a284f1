#pragma once
// Reserves: accounts of their own kind beside the financial accounts. Forming (+) and
// dissolving (-) one is an entry of its own, never a booking of money: no cash or bank
// balance moves. Entries are locked with the year's bookings; a locked entry is taken back
// by its reversal, never changed or removed.
#include "steuer/Steuerregeln.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace SQLite {
class Database;
}

namespace zv {
class TForm_DataCon;
}

namespace zv::steuer {

struct Ruecklage {
  qint64 schluessel = 0;
  int nummer = 0;  // per club, from 1
  QString bezeichnung;
  Ruecklageart art = Ruecklageart::Projekt;
  QString zweck;
};

struct Bewegung {
  qint64 schluessel = 0;
  int jahr = 0;
  qint64 ruecklage = 0;
  QDate datum;
  qint64 betrag = 0;  // ten-thousandths: + formed, - dissolved
  QString text, plan, zeitraum;  // plan and time frame: Nr. 1 and 2 when formed
  bool storniert = false;        // taken back by a reversal
  qint64 stornoVon = 0;          // this entry is the reversal of that one
  bool festgeschrieben = false;
  bool lebend() const { return !storniert && stornoVon == 0; }
};

QList<Ruecklage> ruecklagen(TForm_DataCon& dc, const QString& verein);
// Creates (schluessel 0) or changes a reserve; the German message when refused.
QString ruecklageSpeichern(TForm_DataCon& dc, const QString& verein, Ruecklage& r);

// Every entry of the club-year (reversed ones and reversals too), by date.
QList<Bewegung> bewegungen(TForm_DataCon& dc, const QString& verein, int jahr);
// Every live entry of one reserve over all years, by date.
QList<Bewegung> bewegungenDerRuecklage(TForm_DataCon& dc, qint64 ruecklage);
// The reserve's balance after every live entry up to `bis` (inclusive).
qint64 ruecklagenstand(TForm_DataCon& dc, qint64 ruecklage, const QDate& bis);

// Checks and writes an entry of the current club-year (dc's year and its dates); the German
// message when refused, nothing written then.
QString bewegungErfassen(TForm_DataCon& dc, const QString& verein, Bewegung& b);
// An unlocked entry is removed, a locked one reversed. The message when refused.
QString bewegungZuruecknehmen(TForm_DataCon& dc, qint64 schluessel);
// Locks every unlocked entry of the club-year; returns how many.
int bewegungenFestschreiben(TForm_DataCon& dc, const QString& verein, int jahr);

// A deleted club-year takes its reserve entries and opening carry-forward with it, as it takes its
// bookings; a deleted club (no year given) everything of its tax view. Inside the caller's transaction.
void vereinsjahrEntfernen(SQLite::Database& db, const QString& verein, std::optional<int> jahr);

// The freie Rücklage's room in a year, with the computation to show.
struct FreierRahmen {
  int jahr = 0;
  qint64 vUeberschuss = 0, zuVerwenden = 0;
  FreieRuecklageMaximum maximum;
  QList<std::pair<int, qint64>> nachholung;  // unused maxima of the two previous years still open
  qint64 gebildet = 0;                       // formed in the year already (live entries)
  qint64 verfuegbar = 0;                     // what may still be formed
  QStringList rechnung() const;              // the lines of the computation, in German
};
FreierRahmen freierRahmen(TForm_DataCon& dc, const QString& verein, int jahr);

// The year's sums of live entries over every reserve.
struct Ruecklagenjahr {
  qint64 gebildet = 0, aufgeloest = 0;  // both positive
};
Ruecklagenjahr ruecklagenjahr(TForm_DataCon& dc, const QString& verein, int jahr);

// One line of the Rücklagenspiegel.
struct Spiegelzeile {
  Ruecklage ruecklage;
  qint64 anfang = 0, gebildet = 0, aufgeloest = 0, ende = 0;
};
QList<Spiegelzeile> ruecklagenspiegel(TForm_DataCon& dc, const QString& verein, int jahr);

}  // namespace zv::steuer
