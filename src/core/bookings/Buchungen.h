#pragma once
// Bookings of a financial account: the split over the spheres, saving (a transfer as a
// pair of rows), reversal, deletion and locking, and the account's list with its
// running balance.
#include "bookings/Listenzeilen.h"
#include "data/Zeilen.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <stdexcept>

namespace zv {

class TForm_DataCon;

// --- sort orders of the list

struct Sortierung {
  QString sql;    // the ORDER BY list, also kept in AKT_SORT
  QString titel;  // caption above the list
};
const QList<Sortierung>& sortierungen();  // by document number, by date, by entry
// One of the three orders; anything else gives the order by date.
QString gueltigeSortierung(const QString& StringAktSort);
QString sortierungTitel(const QString& StringAktSort);
// The order of a financial account's rows: the opening booking first in every order, so
// that a running balance starts from it.
QString kontoSortierung(const QString& StringAktSort);

// --- split over the spheres

enum Bereich { Ideell = 0, Wirtschaftlich = 1, Zweck = 2, Vermoegen = 3 };
using Anteile = std::array<int, 4>;       // per cent, in the order I, W, Z, V
using Bereichsbetraege = std::array<Geld, 4>;

// round(amount × share) / 100 per sphere, half to even; with `rest` the remainder to
// the whole amount goes to I, else V, else Z (never W). Two spheres: Z and V are 0.
Bereichsbetraege bereichsbetraege(double betrag, const Anteile& anteile, bool vierBereiche, bool rest = true);

// What the entry form shows for amount and shares.
struct Verteilungsanzeige {
  QString nochZuVerteilen;            // "Noch zu verteilen: 40 %" or empty (hidden)
  std::array<QString, 4> betraege;    // I, W, Z, V as shown in the sphere boxes
};
Verteilungsanzeige AnteilAktualisieren(const QString& betragText, const std::array<QString, 4>& anteilTexte);

// --- entry form fields

struct FeldErgebnis {
  QString text;     // the field's new text
  QString meldung;  // shown when not empty
};
FeldErgebnis belegVerlassen(const QString& text);
QString belegPfeil(const QString& text, int schritt);
QString datumEintreten(const QString& text);  // dd.mm.yyyy -> ddmm
FeldErgebnis datumPfeil(const QString& text, int schritt, int jahr);
FeldErgebnis datumVerlassen(const TForm_DataCon& dc, const QString& text);
// Reads an amount field: "12,50", "12.50" (the keypad's point is the decimal comma), "250-".
std::optional<double> betragLesen(const QString& text);
FeldErgebnis betragVerlassen(const QString& text);
// "Einnahme" for money into the financial account, "Ausgabe" for money leaving it, else empty.
QString betragArt(const QString& betrag);
// All four share fields in the order I, W, V, Z; each wrong one becomes "0" with its message.
QStringList anteileVerlassen(std::array<QString, 4>& anteilTexte);
// Proposal for a counter account's sphere letter ("A" keeps the shares).
Anteile anteilVorschlag(const QString& bereich, const Anteile& bisher);

struct GegenkontoPruefung {
  bool angenommen = false;
  QString frage;              // asked when not accepted (Ja opens the picker)
  bool beiNeinZurueck = false;  // "Nein" puts the focus back into the field
  QString feldtext;           // the counter-account field afterwards
  QString bezeichnung;        // the account-name field afterwards
  QString bereich = QStringLiteral("A");
};
// `konten`: the accounts prepared for the entry (all of the year but the financial
// account being booked).
GegenkontoPruefung gegenkontoPruefen(const TForm_DataCon& dc, const QString& text, const QList<KontoZeile>& konten);

// --- saving

inline const QString Belegmeldungsende = QStringLiteral(
    "\r\rBitte korrigieren Sie Ihre Eingabe vor der Verbuchung oder brechen Sie den Buchungsvorgang durch einen "
    "Klick auf den Button \"Buchung abbrechen\" ab.");

struct Buchungseingabe {
  QString beleg, datum, betrag, gegenkonto, kontenbezeichnung, bemerkung;
  std::array<QString, 4> anteile;  // I, W, Z, V
};
// The first failing check's message, or empty.
QString BuchungPruefen(const Buchungseingabe& e, bool vierBereiche);
enum class Eingabefeld { Keines, Beleg, Datum, Betrag, Gegenkonto, Anteil };
struct Pruefergebnis {
  QString meldung;
  Eingabefeld feld = Eingabefeld::Keines;  // where the user corrects it
};
Pruefergebnis BuchungPruefenMitFeld(const Buchungseingabe& e, bool vierBereiche);
// The balance of a financial account of the current club-year over its live rows.
Geld kontosaldo(TForm_DataCon& dc, int konto);
// Throws GeldUeberlauf when the account's balance plus `aenderung` leaves the money range.
void kontosaldoPruefen(TForm_DataCon& dc, int konto, Geld aenderung, qint64 ohneSchluessel = 0);
// After a change of the account's live rows, inside its transaction: the list shows a running
// balance in each of its orders, and none of them may leave the money range, or the list could
// no longer be built. Throws SaldoUeberlauf (the caller's transaction then rolls back).
void laufendeSaldenPruefen(TForm_DataCon& dc, int konto);

class SaldoUeberlauf : public std::range_error {
 public:
  explicit SaldoUeberlauf(int konto);
};
// Writes the booking (a transfer with its mirror row). In change mode
// (StringVerarbeitungsStatus "ändern") the old booking IntegerAenderungsschluesselMerker is
// reversed (locked) or removed first, in the same transaction. Returns the new key.
qint64 BuchungSchreiben(TForm_DataCon& dc, const Buchungseingabe& e);

// --- change, reversal, deletion, locking

BuchungZeile buchungLesen(TForm_DataCon& dc, qint64 schluessel);
// The reversal of b (new key and creation stamps): voucher, date, remark and both
// accounts of b, the negated amount, `stornoschluessel`, locked now in the user's name.
// With `mitAnteilen` the shares of b and its sphere amounts negated exactly;
// otherwise shares and sphere amounts 0.
BuchungZeile Stornobuchung(TForm_DataCon& dc, const BuchungZeile& b, qint64 stornoschluessel, bool mitAnteilen);
// Archives the booking and adds its reversal; a transfer's partner goes the same way.
void Buchung_Stornieren(TForm_DataCon& dc, qint64 schluessel);

enum class Loeschergebnis { Geloescht, Abgelehnt, KeinKontoOffen };
// Deletes an unlocked booking (a transfer with its partner; an opening booking only
// while its account has no other row). Messages go through dc.meldungen().
Loeschergebnis Buchung_Loeschen(TForm_DataCon& dc, qint64 schluessel);
// Locks every unlocked booking of the current club-year; returns how many.
int Daten_Festschreiben(TForm_DataCon& dc);

// --- the list

struct Buchungsliste {
  Listenzeilen zeilen;
  QString saldoGesamt;   // "Gesamtsaldo über alle Buchungen: 1.234,56"
  QString buchungsjahr;  // "Buchungsjahr: 2024  (01.01.2024 - 31.12.2024)"
  QString finanzkonto;   // "Finanzkonto: 100 Kasse"
  QString sortierung;    // caption of the order
};
// Rebuilds the current account's list, falling back to the lowest account with bookings
// or opening the chart's first account with 0; writes the running balance as TOT_LINE.
Buchungsliste FinanzkontoWechseln(TForm_DataCon& dc);
// The last 20 bookings of the list (more when several share the anchor's sort value), and
// the proposals for document number and date.
QList<BuchungZeile> VerbuchungVorbereiten(TForm_DataCon& dc, const Listenzeilen& liste);
QString saldoText(double saldo);

}  // namespace zv
