/*
 * Builds a club-year for the donation tests and returns the keys needed to find its parts again.
 * spendenverein needs a started data module. It registers the club and opens the giro account 110.
 * It sets the user, the current financial account and the processing status, saves the tax data
 * and gives three counter accounts a donation kind. Then it saves two donors, writes six bookings
 * and assigns donors to five of them. registerAbdruck turns the register into one line per
 * receipt, so two register states can be compared as plain text.
 */
#pragma once
// A club with donations: "4711" in 2024 with the tax data of a Freistellungsbescheid, two
// donors and income on a donation account (210), a fee account (200) and an expense waiver
// account (213).
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "clubs/Vereine.h"
#include "common/Formate.h"
#include "zuwendungen/Register.h"

#include <QCryptographicHash>

namespace zv::test {

// Like an ordinary booking input, but with a free booking text; the shares are fixed at 100/0/0/0,
// so each booking counts wholly in the first of the four shares.
inline Buchungseingabe spendeneingabe(const QString& beleg, const QString& datum, const QString& betrag,
                                      const QString& konto, const QString& name, const QString& text) {
  return {beleg, datum, betrag, konto, name, text, {"100", "0", "0", "0"}};
}

// Keys filled by spendenverein, 0 until set: the two donors, then the booking keys in the order
// the bookings are written.
struct Spendenverein {
  qint64 mueller = 0, schmidt = 0;
  qint64 spende1 = 0, spende2 = 0, spende3 = 0, beitrag = 0, aufwand = 0, fremd = 0;
};

// Returns the same values on every call, so a test can compare them with what was saved; fee
// receipts are switched off with beitraegeBestaetigen.
inline zuwendungen::Steuerdaten steuerdaten() {
  zuwendungen::Steuerdaten s;
  s.name = QStringLiteral("Sportfreunde Belvoro e.V.");
  s.strasse = QStringLiteral("Am Sportplatz 3");
  s.plz = QStringLiteral("12345");
  s.ort = QStringLiteral("Musterstadt");
  s.finanzamt = QStringLiteral("Musterstadt");
  s.steuernummer = QStringLiteral("12/345/67890");
  s.bescheidart = zuwendungen::Bescheidart::Freistellungsbescheid;
  s.bescheidDatum = QDate(2022, 3, 1);
  s.veranlagungszeitraum = QStringLiteral("2018 bis 2020");
  s.zwecke = QStringLiteral("des Sports (§ 52 Abs. 2 Satz 1 Nr. 21 AO)");
  s.beitraegeBestaetigen = false;
  s.unterschriftOrt = QStringLiteral("Musterstadt");
  return s;
}

inline Spendenverein spendenverein(TForm_DataCon& dc) {
  using namespace zuwendungen;
  Spendenverein v;
  dc.StringBenutzerName = QStringLiteral("Kassiererin");
  VereinRegistrieren(dc, {QStringLiteral("Sportfreunde Belvoro e.V."), QStringLiteral("4711"), QStringLiteral("2024"),
                          QStringLiteral("Vereine mit 4 Vereinsbereichen")});
  // The giro account becomes the current financial account, so all six bookings are written
  // against 110.
  Kontoeroeffnung(dc, 110, QStringLiteral("Girokonto"), 1000.0);
  dc.IntegerAktFinKto = 110;
  dc.StringAktFinKtoBez = QStringLiteral("Girokonto");
  dc.StringVerarbeitungsStatus = QStringLiteral("neu");
  steuerdatenSpeichern(dc, QStringLiteral("4711"), steuerdaten());
  // 210 takes cash donations, 200 membership fees and 213 expense waivers; bookings on other
  // counter accounts are not donations.
  kontoartSetzen(dc, QStringLiteral("4711"), 210, Zuwendungsart::Geldspende);
  kontoartSetzen(dc, QStringLiteral("4711"), 200, Zuwendungsart::Mitgliedsbeitrag);
  kontoartSetzen(dc, QStringLiteral("4711"), 213, Zuwendungsart::Aufwandsspende);
  // The two leading zeros are the keys; the second donor leaves the last two fields empty.
  Spender m{0, 0, QStringLiteral("Hans Müller"), QStringLiteral("Lindenweg 1"), QStringLiteral("12345"),
            QStringLiteral("Musterstadt"), {}, QStringLiteral("DE02120300000000202051")};
  spenderSpeichern(dc, QStringLiteral("4711"), m);
  Spender s{0, 0, QStringLiteral("Erika Schmidt"), QStringLiteral("Bergstraße 7"), QStringLiteral("12346"),
            QStringLiteral("Nachbarort"), {}, {}};
  spenderSpeichern(dc, QStringLiteral("4711"), s);
  // Read from the objects after saving, because spenderSpeichern has set their keys there.
  v.mueller = m.schluessel;
  v.schmidt = s.schluessel;
  // Converts the narrow literals as UTF-8, so the umlauts in the names and texts reach the booking
  // intact.
  auto b = [&](const char* beleg, const char* datum, const char* betrag, const char* konto, const char* name, const char* text) {
    return BuchungSchreiben(dc, spendeneingabe(QString::fromUtf8(beleg), QString::fromUtf8(datum), QString::fromUtf8(betrag),
                                               QString::fromUtf8(konto), QString::fromUtf8(name), QString::fromUtf8(text)));
  };
  v.spende1 = b("1", "10.02.2024", "100,00", "210", "Spenden", "Spende Müller");
  v.spende2 = b("2", "15.05.2024", "1322,50", "210", "Spenden", "Spende Müller");
  v.spende3 = b("3", "20.05.2024", "50,00", "210", "Spenden", "Spende Schmidt");
  v.beitrag = b("4", "01.03.2024", "60,00", "200", "Mitgliedsbeiträge", "Beitrag Müller");
  v.aufwand = b("5", "03.06.2024", "80,00", "213", "Spenden zweckgebunden", "Fahrtkosten Müller");
  // The refund on 210 is negative and never gets a donor, so it stays unassigned.
  v.fremd = b("6", "04.06.2024", "-30,00", "210", "Spenden", "Rückzahlung");
  // The first donor gets two donations, the fee and the expense waiver; only spende3 goes to the
  // second donor.
  for (qint64 k : {v.spende1, v.spende2, v.beitrag, v.aufwand}) spenderZuordnen(dc, k, v.mueller);
  spenderZuordnen(dc, v.spende3, v.schmidt);
  return v;
}

// The register of a club-year as a text: numbers, states, totals, amounts, PDFs.
inline QString registerAbdruck(TForm_DataCon& dc, const QString& verein, int jahr) {
  QStringList l;
  // One line per receipt, in the order the register returns them.
  for (const auto& b : zuwendungen::register_(dc, verein, jahr)) {
    QStringList p;
    for (const auto& x : b.posten)
      p << QStringLiteral("%1/%2/%3/%4/%5").arg(x.beleg).arg(formatDatum(x.datum)).arg(x.betrag.roh()).arg(artText(x.art)).arg(x.verzicht);
    // Fields: number, form, total in raw units, state with any cancel reason, replacing number,
    // items, and the SHA-1 hex of the stored PDF, so a changed PDF shows up without printing its
    // bytes.
    l << QStringLiteral("%1 %2 %3 %4 %5 [%6] %7")
             .arg(b.nummer, formularText(b.formular))
             .arg(b.summe.roh())
             .arg(b.storniert ? QStringLiteral("storniert: ") + b.stornoGrund : QStringLiteral("gültig"), b.ersetztDurch,
                  p.join(QLatin1Char(' ')),
                  QString::fromLatin1(QCryptographicHash::hash(zuwendungen::pdfLesen(dc, b.schluessel), QCryptographicHash::Sha1).toHex()));
  }
  return l.join(QLatin1Char('\n'));
}

}  // namespace zv::test
