/*
 * Builds report templates from a band snippet, gives them in-memory rows for the datasets T and V,
 * and runs loading and layout in one call; helpers then pull the text primitives back out of the
 * resulting pages. A test typically assembles XML with vorlageXml, rows with Zeilen::add, passes
 * both to aufbereitet and inspects the pages with texte or texteVon.
 */
#pragma once
// Small templates and in-memory rows for the report tests.
#include "report/Aufbereitung.h"
#include "report/Vorlage.h"
#include "reports/Datenquelle.h"

#include <QtTest>

namespace zv::test {

using bericht::Seitenliste;
using berichte::TabellenQuelle;
using berichte::Wert;

// Datasets of the tests: "T" with a group, a name and an amount, "V" the club.
inline const bericht::Feldkatalog& testKatalog() {
  // Built once; the field order of T matches the column order of the TabellenQuelle in
  // aufbereitet.
  static const bericht::Feldkatalog k{{QStringLiteral("T"), {"GRUPPE", "NAME", "BETRAG", "DATUM"}},
                                      {QStringLiteral("V"), {"VEREINSNAME", "VEREINSNUMMER"}}};
  return k;
}

// The default page is A4 portrait with margins of 10 on every side; the page element comes first,
// the bands after it.
inline QByteArray vorlageXml(const QString& baender, const QString& seite = QStringLiteral(
                                                         R"(<seite groesse="A4" ausrichtung="hoch" rand-links="10" rand-rechts="10" rand-oben="10" rand-unten="10"/>)")) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<bericht format=\"belvoro-bericht\" version=\"1\" titel=\"Test\">\n%1\n%2\n</bericht>\n")
      .arg(seite, baender)
      .toUtf8();
}

struct Zeilen {
  // Each inner vector holds GRUPPE, NAME, BETRAG and DATUM in that order.
  std::vector<std::vector<Wert>> z;
  Zeilen& add(const QString& gruppe, const QString& name, qint64 cent) {
    // Every row gets the same date, and the amount reaches ausGeld multiplied by 100; returning
    // *this lets calls be chained.
    z.push_back({Wert::ausText(gruppe), Wert::ausText(name), Wert::ausGeld(cent * 100), Wert::ausDatum(QDate(2024, 1, 1))});
    return *this;
  }
};

// Loads the template and lays it out over the rows; fails the test on any message.
inline std::shared_ptr<Seitenliste> aufbereitet(const QByteArray& xml, const Zeilen& zeilen, QString* fehler = nullptr,
                                                const bericht::Feldkatalog& katalog = testKatalog()) {
  const auto v = bericht::vorlageAusXml(xml, QStringLiteral("test.fr3"), katalog);
  // On a load failure the message goes to fehler if given, otherwise to a warning, and no pages
  // are returned.
  if (!v.vorlage) {
    if (fehler) *fehler = v.fehler;
    else qWarning("%s", qPrintable(v.fehler));
    return nullptr;
  }
  TabellenQuelle t({"GRUPPE", "NAME", "BETRAG", "DATUM"}, zeilen.z);
  TabellenQuelle verein({"VEREINSNAME", "VEREINSNUMMER"},
                        {{Wert::ausText(QStringLiteral("Förderverein Grün & Weiß e.V.")), Wert::ausText(QStringLiteral("4711"))}});
  QHash<QString, berichte::Datenquelle*> q{{QStringLiteral("T"), &t}, {QStringLiteral("V"), &verein}};
  // A fixed timestamp keeps printed dates and times the same on every run.
  auto e = bericht::aufbereiten(*v.vorlage, q, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  // fehler is overwritten even when layout reports nothing, and the pages are returned even when
  // it does.
  if (fehler) *fehler = e.fehler;
  else if (!e.fehler.isEmpty()) qWarning("%s", qPrintable(e.fehler));
  return e.seiten;
}

struct Gefunden {
  int seite;
  bericht::Primitiv p;
  QString text;
};

// All text primitives of the pages, in page order.
inline std::vector<Gefunden> texte(const Seitenliste& l) {
  std::vector<Gefunden> out;
  for (size_t i = 0; i < l.seiten.size(); ++i)
    for (const auto& p : l.seiten[i].prims)
      if (p.art == bericht::PrimArt::Text) out.push_back({int(i), p, l.seiten[i].text(p).toString()});
  return out;
}

inline QStringList texteVon(const Seitenliste& l, bericht::BandArt band, bool mitWiederholung = false) {
  QStringList out;
  for (const auto& g : texte(l))
    if (g.p.band == band && (mitWiederholung || !(g.p.flags & bericht::FlagWiederholung))) out << g.text;
  return out;
}

}  // namespace zv::test
