#pragma once
// From statement lines to bookings: the review rows with their counter-account proposals
// and duplicate marks, the user's rules, and booking the checked rows in one transaction
// through the same path as a typed booking.
#include "bookings/Buchungen.h"
#include "import/Kontoauszug.h"

#include <QHash>
#include <QSet>

namespace zv {
class TForm_DataCon;
}

namespace zv::import {

struct Regel {
  qint64 schluessel = 0;
  QString stichwort;  // found in purpose or name, case ignored
  int gegenkonto = 0;
  Anteile anteile{};
};
QList<Regel> regelnLesen(TForm_DataCon& dc);
// Refuses (message) an empty keyword or an account that the entry form would refuse.
QString regelAnlegen(TForm_DataCon& dc, const QString& stichwort, int gegenkonto, const Anteile& anteile);

enum class Vorschlagsquelle { Keine, Regel, Iban, Name };

// What earlier imports and bookings of the account tell about new lines; read once per file.
struct Importstand {
  struct Zuletzt {
    int gegenkonto = 0;
    Anteile anteile{};
  };
  QList<Regel> regeln;
  QHash<QString, Zuletzt> nachIban, nachName;  // the last booked line's choice
  QSet<QString> referenzen, hashes;             // lines imported into this account before
  QSet<QString> buchungen;                      // "date|amount" of the account's live bookings
  QList<KontoZeile> gegenkonten;                // what the entry form accepts
  QDate jahresbeginn, jahresende;
  bool vierBereiche = true;
};
Importstand importstandLesen(TForm_DataCon& dc);

struct Importposten {
  Auszugszeile zeile;
  bool markiert = false;
  QString duplikat;   // why the line looks imported before; empty when new
  QString sperre;     // why the line cannot be booked at all; empty when it can
  int gegenkonto = 0;
  QString kontenbezeichnung;
  Anteile anteile{};
  Vorschlagsquelle quelle = Vorschlagsquelle::Keine;
  QString beleg;
  QString bemerkung;  // at most 30 characters
  QString hash;
};

// The duplicate key of a line without bank reference: date, amount, IBAN, purpose.
QString zeilenHash(const Auszugszeile& z);
// Proposal in the order rule → last choice for the same IBAN → for the same name → none.
Importstand::Zuletzt vorschlag(const Importstand& s, const Auszugszeile& z, Vorschlagsquelle* quelle);
// The reason the line is a duplicate, or empty. `inDatei`: references seen earlier in this file.
QString duplikatGrund(const Importstand& s, const Auszugszeile& z, const QSet<QString>& inDatei);
QString bemerkungAus(const Auszugszeile& z);

// The review rows of all statements of a file, numbered from the next free voucher number.
QList<Importposten> importVorbereiten(TForm_DataCon& dc, const Leseergebnis& gelesen);
QList<Importposten> importVorbereiten(const Importstand& s, const Leseergebnis& gelesen, int ersterBeleg);
// The next voucher number of the current financial account's year.
int naechsterBeleg(TForm_DataCon& dc);
// Sets a counter account on a row with the entry form's checks; the message when refused.
QString gegenkontoSetzen(const Importstand& s, Importposten& p, const QString& text);

// --- the account's statement settings

QString kontoIban(TForm_DataCon& dc, int finanzkonto);
void kontoIbanSpeichern(TForm_DataCon& dc, int finanzkonto, const QString& iban);
std::optional<CsvZuordnung> kontoCsvZuordnung(TForm_DataCon& dc, int finanzkonto);
void kontoCsvZuordnungSpeichern(TForm_DataCon& dc, int finanzkonto, const CsvZuordnung& z);
// Whether a statement's account ("IBAN" or "BLZ/Kontonummer") is the stored IBAN.
bool gleichesKonto(const QString& gespeichert, const QString& auszug);

// --- booking

struct Buchungsergebnis {
  QString fehler;         // empty when booked; then nothing was written
  int gebucht = 0;
  QString saldoHinweis;   // closing balance of the statement differs from the account's
};
// Books every checked row in one transaction (all or nothing) and records the imported lines.
Buchungsergebnis markierteZeilenBuchen(TForm_DataCon& dc, const QString& datei, const QList<Importposten>& posten,
                                       const std::optional<Saldo>& endsaldo);
// The account's balance at the end of `datum` (live bookings of the year).
Geld saldoAm(TForm_DataCon& dc, int finanzkonto, const QDate& datum);
// The message for a closing balance that differs, or empty.
QString saldoVergleich(TForm_DataCon& dc, const std::optional<Saldo>& endsaldo);

}  // namespace zv::import
