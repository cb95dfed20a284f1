#pragma once
// The register of receipts issued: consecutive numbers per club and year, the bookings each
// receipt covers, the PDF as issued, cancelling and reissuing. A booking is confirmed at
// most once by the receipts that stand.
#include "zuwendungen/Zuwendungen.h"

#include <QByteArray>

namespace zv::zuwendungen {

enum class Formular { Einzel, Sammel, Sach };
QString formularText(Formular f);  // "Einzelbestätigung", "Sammelbestätigung", "Sachzuwendung"

// What a non-cash donation's form states.
struct Sachangaben {
  QString bezeichnung;  // exact description with age, condition, purchase price
  enum Herkunft { Privat, Betrieb, Unbekannt } herkunft = Privat;
  bool unterlagen = false;  // documents for the valuation exist
  QString wertermittlung;   // how the value was found
  Geld wert;                // used when no booking carries it
  QDate datum;              // day of the donation, when no booking carries it
  int ausBuchung = 0;       // the voucher number of the booking that carries value and day
};

struct Posten {
  qint64 buchung = 0;  // 0: a non-cash donation without booking
  int beleg = 0, finanzkonto = 0;
  QDate datum;
  Geld betrag;
  Zuwendungsart art = Zuwendungsart::Geldspende;
  bool verzicht = false;  // waiver of reimbursement of expenses
};

// Everything a receipt prints, before it is issued.
struct Entwurf {
  Formular formular = Formular::Einzel;
  QString verein;
  int jahr = 0;
  int laufnummer = 0;      // the number it gets when issued
  QString nummer;          // "2025-003"
  QDate ausstellung;
  Spender spender;
  Steuerdaten steuer;
  QList<Posten> posten;    // by date
  Geld summe;
  QDate von, bis;          // the period of a Sammelbestätigung
  Sachangaben sach;
  qint64 ersetzt = 0;      // the cancelled receipt this one replaces
  QString fehler;          // German: why it cannot be issued (then nothing else counts)
  bool mitgliedsbeitrag() const;  // a fee is among the amounts
  bool verzicht() const;          // every amount is a waiver of reimbursement
};

// A receipt for one booking.
Entwurf einzelEntwurf(TForm_DataCon& dc, qint64 buchung);
// A Sammelbestätigung: all money donations and fees of the donor in the period that are
// neither receipted nor excluded.
Entwurf sammelEntwurf(TForm_DataCon& dc, const QString& verein, int jahr, qint64 spender, const QDate& von,
                      const QDate& bis);
// A non-cash donation, with or without a booking on a Sachspende account (0: without).
Entwurf sachEntwurf(TForm_DataCon& dc, const QString& verein, int jahr, qint64 spender, qint64 buchung,
                    const Sachangaben& sach);
// The same bookings and data as a cancelled receipt, under a new number.
Entwurf neuEntwurf(TForm_DataCon& dc, qint64 storniert);

struct Bestaetigung {
  qint64 schluessel = 0;
  QString verein;
  int jahr = 0, laufnummer = 0;
  QString nummer;
  Formular formular = Formular::Einzel;
  QDate ausstellung;
  qint64 spender = 0;
  QString spenderName, spenderAnschrift;
  Geld summe;
  QDate von, bis;
  bool storniert = false;
  QDate stornoDatum;
  QString stornoGrund;
  QString ersetztDurch;     // the number of the receipt issued in its place
  QList<Posten> posten;
};

struct Ausstellergebnis {
  QString fehler;  // German; nothing was written then
  qint64 schluessel = 0;
  QString nummer;
};
// Writes the receipt with its PDF as issued, in one transaction with its change-log row.
// Refused when a booking is confirmed by a receipt that stands (the message names it) or
// when the number was taken meanwhile.
Ausstellergebnis ausstellen(TForm_DataCon& dc, const Entwurf& e, const QByteArray& pdf);
// Cancels a receipt (reason required); its bookings are free again. Kept in the register.
QString stornieren(TForm_DataCon& dc, qint64 bestaetigung, const QString& grund, const QDate& datum);

QList<Bestaetigung> register_(TForm_DataCon& dc, const QString& verein, int jahr);
std::optional<Bestaetigung> bestaetigungLesen(TForm_DataCon& dc, qint64 schluessel);
QByteArray pdfLesen(TForm_DataCon& dc, qint64 bestaetigung);
// The receipt that stands for a booking, if any: its number.
QString bestaetigtDurch(TForm_DataCon& dc, qint64 buchung);

// --- reconciliation

struct Abstimmungszeile {
  int konto = 0;
  QString bezeichnung;
  Zuwendungsart art = Zuwendungsart::Keine;
  Geld einnahmen;   // live income bookings of the year on the account
  Geld bestaetigt;  // of those, confirmed by receipts that stand
  Geld ausgeschlossen;
  Geld offen;       // einnahmen − bestaetigt − ausgeschlossen
  QList<Zuwendungsbuchung> offeneBuchungen;
  Geld erstattungen;  // live expense bookings (refunds) on the account, negative
  QList<Zuwendungsbuchung> erstattungsBuchungen;
};
QList<Abstimmungszeile> abstimmung(TForm_DataCon& dc, const QString& verein, int jahr);

// A part of a standing receipt that no live income booking of a donation account carries.
struct Registerabweichung {
  QString nummer;     // the receipt
  QString spender;
  int beleg = 0;
  QDate datum;
  Geld betrag;        // what the receipt confirms beyond the books
  QString grund;      // "Bestätigung ohne gültige Buchung", …
};
// The reconciliation against the register: the confirmed amounts of the accounts plus the
// deviations add up to the sum of all standing receipts.
struct Registerabstimmung {
  QList<Abstimmungszeile> konten;
  QList<Registerabweichung> abweichungen;
  Geld bestaetigtKonten, abweichend, registerSumme;
};
Registerabstimmung registerabstimmung(TForm_DataCon& dc, const QString& verein, int jahr);

}  // namespace zv::zuwendungen
