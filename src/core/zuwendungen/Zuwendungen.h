#pragma once
// Donations: the club's tax data as issuer of receipts, the donors, which nominal accounts
// hold donations, and the year's donation bookings with their donor and receipt status.
#include "common/Geld.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

namespace zv {
class TForm_DataCon;
}

namespace zv::zuwendungen {

// --- the club's tax data

enum class Bescheidart {
  Keiner,
  Freistellungsbescheid,  // also the "Anlage zum Körperschaftsteuerbescheid"
  Feststellung60a         // new club: statement of the statutes' compliance
};

struct Steuerdaten {
  QString name, strasse, plz, ort;  // the issuer as printed
  QString finanzamt;
  QString steuernummer;             // kept in the club's master row
  Bescheidart bescheidart = Bescheidart::Keiner;
  bool anlageKoerperschaftsteuer = false;  // the notice is the annex to the tax assessment
  QDate bescheidDatum;
  QString veranlagungszeitraum;     // the last assessment period, e.g. "2021 bis 2023"
  QString zwecke;                   // the privileged purposes in the genitive: "des Sports"
  QString zweckeSatzung;            // the same as the object of "Wir fördern nach unserer Satzung …": "den Sport"
  QList<int> zweckNummern;          // their numbers in § 52 Abs. 2 Satz 1 AO
  bool freizeitkultur = false;      // cultural activities that mainly serve leisure
  bool beitraegeBestaetigen = false;  // membership fees may be confirmed
  QString unterschriftOrt;          // place before date and signature
  bool maschinell = false;          // the Finanzamt was notified: printed without signature
  bool vorhanden = false;           // stored for the club
};

Steuerdaten steuerdatenLesen(TForm_DataCon& dc, const QString& verein);
// Checks and stores; the German message when refused (nothing stored then).
QString steuerdatenSpeichern(TForm_DataCon& dc, const QString& verein, const Steuerdaten& s);
// Why no receipt may be issued on `ausstellung` with these data: missing data, or a notice
// older than the form allows (5 years for a Freistellungsbescheid, 3 for a § 60a statement,
// from the notice's date to the day of issuing). Empty when it may.
QString ausstellbar(const Steuerdaten& s, const QDate& ausstellung);
// § 10b Abs. 1 Satz 8 EStG: fees of bodies that promote sport, cultural activities mainly
// for leisure, Heimatpflege/Heimatkunde or the purposes of § 52 Abs. 2 Satz 1 Nr. 23 AO are
// not deductible. The German message naming the rule and the purpose, or empty.
QString beitragsausschluss(const Steuerdaten& s);
// The purpose numbers of § 52 Abs. 2 Satz 1 AO named in a text ("… Nr. 21 AO", "21, 23").
QList<int> zweckNummernAus(const QString& text);
// The last day a receipt may be issued under the notice.
QDate bescheidGueltigBis(const Steuerdaten& s);

// --- donors

struct Spender {
  qint64 schluessel = 0;
  int nummer = 0;  // per club, from 1
  QString name, strasse, plz, ort, land, iban;
  QString anschrift() const;  // name and address on lines, as printed
};

QList<Spender> spenderLesen(TForm_DataCon& dc, const QString& verein, const QString& suche = {});
std::optional<Spender> spenderLesen(TForm_DataCon& dc, const QString& verein, int nummer);
std::optional<Spender> spenderZumSchluessel(TForm_DataCon& dc, qint64 schluessel);
// Creates (schluessel 0) or changes a donor; the German message when refused.
QString spenderSpeichern(TForm_DataCon& dc, const QString& verein, Spender& s);
// A donor proposed from a booking: the bank import's other party (name, IBAN) when the
// booking came from a statement, else the booking's remark as the name.
Spender spenderVorschlag(TForm_DataCon& dc, qint64 buchung);
// Groups of donors that look like the same person: same IBAN, or the same name once case,
// blanks and punctuation are ignored.
QList<QList<Spender>> spenderDubletten(TForm_DataCon& dc, const QString& verein);
// Moves every booking and receipt of `weg` to `bleibt` and removes `weg`; the message when refused.
QString spenderZusammenfuehren(TForm_DataCon& dc, const QString& verein, qint64 bleibt, qint64 weg);

// --- donation accounts

enum class Zuwendungsart { Keine, Geldspende, Mitgliedsbeitrag, Sachspende, Aufwandsspende };
QString artText(Zuwendungsart a);  // "Geldspende", …; empty for Keine
Zuwendungsart artAusText(const QString& t);
const QList<Zuwendungsart>& alleArten();

Zuwendungsart kontoart(TForm_DataCon& dc, const QString& verein, int konto);
void kontoartSetzen(TForm_DataCon& dc, const QString& verein, int konto, Zuwendungsart art);
QList<std::pair<int, Zuwendungsart>> zuwendungskonten(TForm_DataCon& dc, const QString& verein);
// The club issues receipts: it has a donation account.
bool stelltAus(TForm_DataCon& dc, const QString& verein);

// --- the year's donation bookings

enum class Status { Offen, Bestaetigt, Ausgeschlossen, Auffaellig };

struct Zuwendungsbuchung {
  qint64 buchung = 0;
  int beleg = 0, finanzkonto = 0, konto = 0;
  QDate datum;
  Geld betrag;
  QString bemerkung;
  Zuwendungsart art = Zuwendungsart::Keine;
  qint64 spender = 0;       // 0: none assigned
  QString spenderName;
  bool vorgeschlagen = false;  // the donor is only proposed (IBAN, name, earlier years)
  Status status = Status::Offen;
  QString bestaetigung;     // the receipt's number, when receipted
  QString grund;            // why excluded, or what changed since the receipt
  QString statusText() const;
};

// A membership fee of a club that may not confirm fees never waits for a receipt: the law
// excludes it (§ 10b Abs. 1 Satz 8 EStG).
inline bool beitragGesperrt(Zuwendungsart art, const Steuerdaten& st) {
  return art == Zuwendungsart::Mitgliedsbeitrag && !st.beitraegeBestaetigen;
}
// Waits for a collective receipt: open, the donor assigned, not in kind (a form of its own).
inline bool sammelbar(const Zuwendungsbuchung& z, const Steuerdaten& st) {
  return !z.vorgeschlagen && z.status == Status::Offen && z.art != Zuwendungsart::Sachspende &&
         !beitragGesperrt(z.art, st);
}

// The live income bookings of the year on donation accounts (reversed and archived ones
// never), each with its donor and status, by date; then, flagged, the receipted bookings
// that were changed or reversed since.
QList<Zuwendungsbuchung> zuwendungsbuchungen(TForm_DataCon& dc, const QString& verein, int jahr);
// Assigns a donor (0 removes the assignment). Refused for a receipted booking.
QString spenderZuordnen(TForm_DataCon& dc, qint64 buchung, qint64 spender);
// Excludes a booking from receipts with a reason (empty reason: included again).
QString ausschliessen(TForm_DataCon& dc, qint64 buchung, const QString& grund);

// A change-log row of this module (table "ZUWENDUNGEN"), inside the caller's transaction.
void registerProtokoll(TForm_DataCon& dc, const QString& verein, int jahr, const QString& status,
                       const QList<std::pair<QString, QString>>& felder);

}  // namespace zv::zuwendungen
