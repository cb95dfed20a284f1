#pragma once
// A club with last year's bookings and a chart for the budget's tests: "4711", years 2023 and
// 2024, two or four spheres, a fiscal year from January or July.
#include "TestUmgebung.h"

#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "haushalt/Haushalt.h"

#include <random>

namespace zv::test {

inline Buchungseingabe planbuchung(int beleg, const QDate& datum, const QString& betrag, int konto,
                                   const std::array<QString, 4>& anteile = {"100", "0", "0", "0"}) {
  return {QString::number(beleg), formatDatum(datum), betrag, QString::number(konto), QString(), QStringLiteral("Buchung"),
          anteile};
}

// The nominal accounts of the template chart the fixtures book on.
inline QList<int> planKonten(TForm_DataCon& dc, int jahr) {
  QList<int> l;
  for (const haushalt::Planenkonto& k : haushalt::planbareKonten(dc, jahr)) l << k.nummer;
  return l;
}

// Registers the club with year 2023, opens the giro account and, with `buchungen`, books a year
// of random income and expense (seeded), then creates 2024 from it and makes 2024 current.
// `monat`: the fiscal year's first month ("Juli"), empty for the calendar year. Besides income and
// expense the year holds transfers to the cash box and reversed bookings.
inline void haushaltsverein(TForm_DataCon& dc, bool vier, unsigned seed = 1, int buchungen = 40,
                            const QString& monat = QString()) {
  dc.StringBenutzerName = QStringLiteral("Kassiererin");
  VereinRegistrieren(dc, {QStringLiteral("Sportfreunde Belvoro e.V."), QStringLiteral("4711"), QStringLiteral("2023"),
                          vier ? QStringLiteral("Vereine mit 4 Vereinsbereichen")
                               : QStringLiteral("Andere Vereine mit 2 Vereinsbereichen")});
  if (!monat.isEmpty()) WirtschaftsjahrAendern(dc, monat);
  Kontoeroeffnung(dc, 110, QStringLiteral("Girokonto"), 1000.0);
  Kontoeroeffnung(dc, 100, QStringLiteral("Kasse"), 50.0);
  dc.IntegerAktFinKto = 110;
  dc.StringAktFinKtoBez = QStringLiteral("Girokonto");
  std::mt19937 zufall(seed);
  auto w = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(zufall); };
  const QList<int> konten = planKonten(dc, 2023);
  for (int i = 0; i < buchungen; ++i) {
    dc.StringVerarbeitungsStatus = QStringLiteral("neu");
    const int iw = w(101);
    std::array<QString, 4> a{QString::number(iw), QString::number(100 - iw), "0", "0"};
    if (vier && w(2)) a = {"25", "25", "25", "25"};
    const QString betrag = (w(3) ? QStringLiteral("-") : QString()) + formatZahl((100 + w(200000)) / 100.0, 2, false);
    const int konto = w(15) == 0 ? 100 : konten[w(int(konten.size()))];
    const qint64 k = BuchungSchreiben(dc, planbuchung(i + 1, dc.WirtschaftsJahresbegin.addDays(w(360)), betrag, konto, a));
    if (w(10) == 0) Buchung_Stornieren(dc, k);
  }
  NeuesJahrAnlegen(dc, 2024, 2023, QString(), true);
  JahrOeffnen(dc, 2024);
  dc.IntegerAktFinKto = 110;
}

}  // namespace zv::test
