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

// A booking of the account that a statement line may repeat.
struct FruehereBuchung {
  qint64 schluessel = 0;  // 0: an earlier line of the same file
  int beleg = 0;
  QDate datum;
  Geld betrag;
  int dateizeile = 0;     // for an earlier line of the same file: its row in the review, from 1
};

// What earlier imports and bookings of the account tell about new lines; read once per file.
struct Importstand {
  struct Zuletzt {
    int gegenkonto = 0;
    Anteile anteile{};
  };
  int konto = 0;  // the financial account that receives the lines
  QString kontoBezeichnung;
  QList<Regel> regeln;
  QHash<QString, Zuletzt> nachIban, nachName;    // the last booked line's choice
  QHash<QString, FruehereBuchung> referenzen, hashes;  // lines imported into this account before
  // "date|amount" of the account's bookings typed by hand; each may match one line.
  QHash<QString, QList<FruehereBuchung>> buchungen;
  QList<KontoZeile> gegenkonten;                  // what the entry form accepts
  QDate jahresbeginn, jahresende;
  bool vierBereiche = true;
  int ersterBeleg = 0;  // the voucher number the first row to book gets (0: not read)
  QSet<int> belegt;     // the voucher numbers the account has already
};
// For `konto` (0: the current financial account).
Importstand importstandLesen(TForm_DataCon& dc, int konto = 0);
// The same before the treasurer has chosen the receiving account: no voucher numbers and no
// duplicates, since both belong to an account.
Importstand ohneZielkonto(Importstand st);

enum class Duplikatart { Keins, Sicher, Moeglich };

struct Importposten {
  Auszugszeile zeile;
  bool markiert = false;
  QString duplikat;   // why the line looks imported before; empty when new
  Duplikatart duplikatart = Duplikatart::Keins;
  FruehereBuchung frueher;          // the booking it repeats, when a duplicate
  bool duplikatBestaetigt = false;  // the treasurer answered the duplicate question with "Ja"
  QString sperre;     // why the line cannot be booked at all; empty when it can
  bool gebucht = false;  // booked from this review
  int gegenkonto = 0;
  QString kontenbezeichnung;
  Anteile anteile{};
  Vorschlagsquelle quelle = Vorschlagsquelle::Keine;
  QString beleg;       // empty while the row is not to be booked
  bool belegVonHand = false;  // typed by the treasurer: kept when the rows are numbered again
  QString bemerkung;  // at most 30 characters
  QString hash;
};

// The duplicate key of a line without bank reference: date, amount, IBAN, purpose.
QString zeilenHash(const Auszugszeile& z);
// Proposal in the order rule → last choice for the same IBAN → for the same name → none.
Importstand::Zuletzt vorschlag(const Importstand& s, const Auszugszeile& z, Vorschlagsquelle* quelle);
// Marks the row as a duplicate when the account holds it already: by bank reference or line key
// (sure), else by date and amount of a booking typed by hand (possible; each booking counts
// once, `verbraucht` keeps those taken). `inDatei`: references seen earlier in this file.
void duplikatPruefen(const Importstand& s, Importposten& p, const QHash<QString, int>& inDatei,
                     QHash<QString, int>& verbraucht);
// The reason alone, or empty. `inDatei`: references seen earlier in this file.
QString duplikatGrund(const Importstand& s, const Auszugszeile& z, const QSet<QString>& inDatei);
// The question before a duplicate is booked, naming the earlier booking.
QString duplikatFrage(const Importposten& p, int zeile);
QString bemerkungAus(const Auszugszeile& z);

// The review rows of all statements of a file in the order of the booking date (one day's
// lines as in the file), numbered on from the account's voucher numbers.
QList<Importposten> importVorbereiten(TForm_DataCon& dc, const Leseergebnis& gelesen, int konto = 0);
QList<Importposten> importVorbereiten(const Importstand& s, const Leseergebnis& gelesen, int ersterBeleg);
// Numbers the checked rows not yet booked in the review's order from `ersterBeleg` without gaps;
// a row left out (a line booked before, one outside the year) has no number. A number typed
// by the treasurer stays and is passed over, as are the account's numbers in `belegt`.
void belegeNummerieren(QList<Importposten>& posten, int ersterBeleg, const QSet<int>& belegt = {});
// The voucher number a booking typed by hand into `konto` would be proposed (0: the current
// account), passing over the numbers the account has already.
int naechsterBeleg(TForm_DataCon& dc, int konto = 0);
// The voucher numbers of the account's live bookings in the year.
QSet<int> belegnummern(TForm_DataCon& dc, int konto = 0);
// Sets a counter account on a row with the entry form's checks; the message when refused.
// The split is taken anew from the account: one sphere gives 100 % there, an account of
// several spheres leaves the split to be given (or takes `vorschlag`, a rule's split).
QString gegenkontoSetzen(const Importstand& s, Importposten& p, const QString& text,
                         const Anteile* vorschlag = nullptr);

// --- which financial account receives the statement

struct Kontozuordnung {
  int konto = 0;           // the account that receives the lines
  QString iban;            // the statement's bank account; empty when the file names none
  bool verknuepft = false; // `iban` is linked to `konto`
  QString fehler;          // the file cannot go into any account (message)
};
// A statement whose IBAN is linked goes into that account, whatever account is current.
// Otherwise the proposal is `gewaehlt` if it fits, else the first opened account that does:
// never a cash box (by its name), never an account linked to another IBAN (see kontoVorschlag).
Kontozuordnung kontoZuordnen(TForm_DataCon& dc, const Leseergebnis& gelesen, int gewaehlt);
// Why the statement cannot be booked into `konto`; empty when it can. A statement that names
// its bank account never goes into a cash box.
QString zielkontoPruefen(TForm_DataCon& dc, const Kontozuordnung& z, int konto);
// The opened financial accounts of the year: number and name.
QList<std::pair<int, QString>> finanzkontenZurWahl(TForm_DataCon& dc);

// --- balances before booking

struct Abgleich {
  std::optional<Saldo> anfang;  // the statement's opening balance, moved to the year's start when needed
  QDate ersterTag;              // the first day the statement covers in the year
  qint64 kontoAnfang = 0;       // the account's balance at the start of that day
  qint64 summe = 0;             // the lines inside the booking year, each bank entry once
  int imJahr = 0, ausserhalb = 0;  // lines of the file, repeated ones included
  int doppelt = 0;              // lines in the year that an earlier statement of the file holds too
  int gebucht = 0;              // lines in the year the account holds already
  int vielleicht = 0;           // lines in the year that may be a booking typed by hand
  std::optional<Saldo> ende;    // the closing balance, moved to the year's end when needed
  qint64 kontoEnde = 0;         // the account's balance at that day once the checked lines are booked
  QStringList eigenFehler;      // statements that do not add up in themselves
  bool anfangStimmt() const { return anfang && anfang->betrag.roh() == kontoAnfang; }
  bool dateiStimmt() const { return eigenFehler.isEmpty() && anfang && ende && anfang->betrag.roh() + summe == ende->betrag.roh(); }
  bool endeStimmt() const { return ende && ende->betrag.roh() == kontoEnde; }
};
Abgleich abgleichen(TForm_DataCon& dc, int konto, const Leseergebnis& gelesen, const QList<Importposten>& posten);
// The lines the review shows above the grid (also written by the statement check).
QStringList abgleichText(const Abgleich& a);

// --- the account's statement settings

QString kontoIban(TForm_DataCon& dc, int finanzkonto);
void kontoIbanSpeichern(TForm_DataCon& dc, int finanzkonto, const QString& iban);
std::optional<CsvZuordnung> kontoCsvZuordnung(TForm_DataCon& dc, int finanzkonto);
void kontoCsvZuordnungSpeichern(TForm_DataCon& dc, int finanzkonto, const CsvZuordnung& z);
// The mapping remembered for the file's CSV layout, known by its header line (csvKopfzeile).
std::optional<CsvZuordnung> csvZuordnungFuerDatei(TForm_DataCon& dc, const QByteArray& daten);
void csvZuordnungMerken(TForm_DataCon& dc, const QString& kopf, const CsvZuordnung& z);
// Whether a statement's account ("IBAN" or "BLZ/Kontonummer") is the stored IBAN.
bool gleichesKonto(const QString& gespeichert, const QString& auszug);

// --- booking

struct Buchungsergebnis {
  QString fehler;         // empty when booked; with `gebucht` 0 nothing was written
  int gebucht = 0;
  QList<int> zeilen;      // the rows booked (committed)
  QString saldoHinweis;   // closing balance of the statement differs from the account's
};
// Books every checked row into `konto` in one transaction (all or nothing) and records the
// imported lines; `verknuepfen` (an IBAN) is linked to `konto` in the same transaction, so
// nothing booked is nothing linked. A duplicate is booked only when confirmed. Whatever fails
// after the commit still reports the rows as booked. `beleg` (the statement as PDF or picture, when the
// treasurer chose one) is attached to every booked row in the same transaction.
struct Auszugsbeleg {
  QString name;
  QByteArray inhalt;
};
Buchungsergebnis markierteZeilenBuchen(TForm_DataCon& dc, int konto, const QString& datei,
                                       const QList<Importposten>& posten, const std::optional<Saldo>& endsaldo,
                                       const std::optional<Auszugsbeleg>& beleg = std::nullopt,
                                       const QString& verknuepfen = {});
inline Buchungsergebnis markierteZeilenBuchen(TForm_DataCon& dc, const QString& datei, const QList<Importposten>& posten,
                                              const std::optional<Saldo>& endsaldo) {
  return markierteZeilenBuchen(dc, 0, datei, posten, endsaldo);
}
// The account's balance at the end of `datum` (live bookings of the year).
Geld saldoAm(TForm_DataCon& dc, int finanzkonto, const QDate& datum);
// The message for a closing balance that differs, or empty. Never throws.
QString saldoVergleich(TForm_DataCon& dc, const std::optional<Saldo>& endsaldo, int konto = 0);

}  // namespace zv::import
