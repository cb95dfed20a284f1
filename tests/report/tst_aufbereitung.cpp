#include "BerichtHilfe.h"

using namespace zv::bericht;
using namespace zv::test;

namespace {

// Page: 277 mm between the margins, 10 mm page header, 7 mm page footer: 260 mm for the rest.
const QString Kopf = QStringLiteral(R"(
<band art="seitenkopf" hoehe="10"><text x="0" y="0" breite="120" hoehe="5">[V."VEREINSNAME"]</text></band>
<band art="seitenfuss" hoehe="7"><text x="100" y="1" breite="90" hoehe="5" ausrichtung="rechts">Seite [Seite] von [Seiten]</text></band>)");

const QString Daten = QStringLiteral(R"(
<band art="daten" hoehe="10" datensatz="T">
  <text x="0" y="0" breite="40" hoehe="5">[T."NAME"]</text>
  <text x="150" y="0" breite="40" hoehe="5" format="#.##0,00" ausrichtung="rechts">[T."BETRAG"]</text>
</band>)");

QString gruppe(const QString& kopfAttribute = {}, const QString& kopfText = QStringLiteral("[T.\"GRUPPE\"]")) {
  return QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="10" bedingung='T."GRUPPE"' %1><text x="0" y="0" breite="100" hoehe="5" fett="ja">%2</text></band>
<band art="gruppenfuss" ebene="1" hoehe="10"><text x="0" y="0" breite="100" hoehe="5">Summe [T."GRUPPE"]: [SUM(T."BETRAG")]</text></band>)")
      .arg(kopfAttribute, kopfText.toHtmlEscaped());
}

Zeilen reihen(const QString& gruppe, int n, int startCent = 100) {
  Zeilen z;
  for (int i = 0; i < n; ++i) z.add(gruppe, QStringLiteral("%1%2").arg(gruppe).arg(i + 1), startCent);
  return z;
}

Zeilen plus(Zeilen a, const Zeilen& b) {
  a.z.insert(a.z.end(), b.z.begin(), b.z.end());
  return a;
}

int seiteVon(const Seitenliste& l, const QString& text, BandArt band) {
  for (const auto& g : texte(l))
    if (g.text == text && g.p.band == band && !(g.p.flags & FlagWiederholung)) return g.seite;
  return -1;
}

}  // namespace

class TestAufbereitung : public QObject {
  Q_OBJECT
 private slots:
  // 26 rows of 10 mm fill 260 mm exactly.
  void seitenumbruch_data() {
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<int>("seiten");
    QTest::newRow("eine Zeile") << 1 << 1;
    QTest::newRow("Seite genau voll, keine leere Folgeseite") << 26 << 1;
    QTest::newRow("eine Zeile mehr") << 27 << 2;
    QTest::newRow("zwei volle Seiten") << 52 << 2;
    QTest::newRow("drei Seiten") << 60 << 3;
  }
  void seitenumbruch() {
    QFETCH(int, zeilen);
    QFETCH(int, seiten);
    auto l = aufbereitet(vorlageXml(Kopf + Daten), reihen(QStringLiteral("A"), zeilen));
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), seiten);
    const int unten = 29700 - 1000 - 700;  // the page footer's height stays free
    int anzahl = 0;
    for (const auto& g : texte(*l))
      if (g.p.band == BandArt::Daten && g.p.x == 1000) {
        ++anzahl;
        QVERIFY2(g.p.y + 1000 <= unten, qPrintable(g.text));
      }
    QCOMPARE(anzahl, zeilen);
    // total pages filled in on every page, and exact
    QStringList fuesse = texteVon(*l, BandArt::Seitenfuss, true);
    QCOMPARE(fuesse.size(), seiten);
    for (int i = 0; i < seiten; ++i) QCOMPARE(fuesse[i], QStringLiteral("Seite %1 von %2").arg(i + 1).arg(seiten));
    // the page header on every page, exported once
    QCOMPARE(texteVon(*l, BandArt::Seitenkopf, true).size(), seiten);
    QCOMPARE(texteVon(*l, BandArt::Seitenkopf).size(), 1);
    QCOMPARE(texteVon(*l, BandArt::Seitenfuss).size(), 1);
  }

  // Group A ends 10 mm above the footer: B's header alone would fit, with its row not.
  void gruppenkopfBleibtBeiErsterZeile() {
    const Zeilen z = plus(reihen(QStringLiteral("A"), 23), reihen(QStringLiteral("B"), 2));
    auto l = aufbereitet(vorlageXml(Kopf + gruppe() + Daten), z);
    QVERIFY(l);
    QCOMPARE(seiteVon(*l, QStringLiteral("Summe A: 23,00"), BandArt::Gruppenfuss), 0);
    QCOMPARE(seiteVon(*l, QStringLiteral("B"), BandArt::Gruppenkopf), 1);
    QCOMPARE(seiteVon(*l, QStringLiteral("B1"), BandArt::Daten), 1);
  }

  void ohneMitErsterZeileDarfKopfAllein() {
    const Zeilen z = plus(reihen(QStringLiteral("A"), 23), reihen(QStringLiteral("B"), 2));
    auto l = aufbereitet(vorlageXml(Kopf + gruppe(QStringLiteral("mit-erster-zeile=\"nein\"")) + Daten), z);
    QVERIFY(l);
    QCOMPARE(seiteVon(*l, QStringLiteral("B"), BandArt::Gruppenkopf), 0);
    QCOMPARE(seiteVon(*l, QStringLiteral("B1"), BandArt::Daten), 1);
  }

  void gruppenkopfWiederholtMitFortsetzung() {
    auto l = aufbereitet(vorlageXml(Kopf + gruppe(QStringLiteral("wiederholen=\"ja\""),
                                                  QStringLiteral("[T.\"GRUPPE\"] [Fortsetzung]")) + Daten),
                         reihen(QStringLiteral("A"), 40));
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 2);
    QStringList wiederholt;
    for (const auto& g : texte(*l))
      if (g.p.band == BandArt::Gruppenkopf) {
        QCOMPARE(bool(g.p.flags & FlagWiederholung), g.seite == 1);
        wiederholt << QStringLiteral("%1:%2").arg(g.seite).arg(g.text.trimmed());
      }
    QCOMPARE(wiederholt, (QStringList{"0:A", "1:A (Fortsetzung)"}));
    // the reprint sits above the first row of the new page
    int kopfY = -1, ersteZeileY = -1;
    for (const auto& g : texte(*l)) {
      if (g.seite != 1) continue;
      if (g.p.band == BandArt::Gruppenkopf) kopfY = g.p.y;
      if (g.p.band == BandArt::Daten && ersteZeileY < 0) ersteZeileY = g.p.y;
    }
    QVERIFY(kopfY >= 0 && kopfY < ersteZeileY);
  }

  void ohneWiederholenKeinKopfAufFolgeseite() {
    auto l = aufbereitet(vorlageXml(Kopf + gruppe() + Daten), reihen(QStringLiteral("A"), 40));
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf, true), QStringList{"A"});
  }

  void gruppenfussMitWertenDerEndendenGruppe() {
    Zeilen z;
    z.add("A", "a1", 100).add("A", "a2", 200).add("B", "b1", -550).add("C", "c1", 1);
    auto l = aufbereitet(vorlageXml(Kopf + gruppe() + Daten), z);
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenfuss), (QStringList{"Summe A: 3,00", "Summe B: -5,50", "Summe C: 0,01"}));
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf), (QStringList{"A", "B", "C"}));
  }

  // A total printed twice and a balance made of totals add each row once, and stay right.
  void gleicheSummenGeteilt() {
    Zeilen z;
    z.add("A", "a1", 100).add("A", "a2", 200).add("B", "b1", -550);
    const QString fuss = QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="6" bedingung='T."GRUPPE"'><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"]</text></band>
<band art="gruppenfuss" ebene="1" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[SUM(T."BETRAG")] [SUM(T."BETRAG")] [SUM(T."BETRAG") + COUNT()] [MAX(T."BETRAG")]</text></band>
<band art="zusammenfassung" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[SUM(T."BETRAG")] [SUM(T."BETRAG") * 2] [COUNT()]</text></band>)");
    const QByteArray xml = vorlageXml(Kopf + fuss + Daten);
    auto l = aufbereitet(xml, z);
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenfuss), (QStringList{"3,00 3,00 5,00 2,00", "-5,50 -5,50 -4,50 -5,50"}));
    QCOMPARE(texteVon(*l, BandArt::Zusammenfassung), (QStringList{"-2,50 -5,00 3"}));
    const auto v = vorlageAusXml(xml, QStringLiteral("t.fr3"), testKatalog());
    QVERIFY(v.vorlage);
    // group: SUM, COUNT, MAX; report: SUM, COUNT
    QCOMPARE(int(v.vorlage->aggregate.size()), 5);
  }

  void gruppensummeImKopf() {
    Zeilen z;
    z.add("A", "a1", 100).add("A", "a2", 200).add("B", "b1", 700);
    auto l = aufbereitet(vorlageXml(Kopf + gruppe({}, QStringLiteral("[T.\"GRUPPE\"] gesamt [SUM(T.\"BETRAG\")]")) + Daten), z);
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf), (QStringList{"A gesamt 3,00", "B gesamt 7,00"}));
  }

  void geschachtelteGruppen() {
    const QString zwei = QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="6" bedingung='T."GRUPPE"'><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"]</text></band>
<band art="gruppenkopf" ebene="2" hoehe="6" bedingung='T."NAME"'><text x="10" y="0" breite="100" hoehe="5">[T."NAME"]</text></band>
<band art="gruppenfuss" ebene="2" hoehe="6"><text x="10" y="0" breite="100" hoehe="5">[T."NAME"] [COUNT()] [SUM(T."BETRAG")]</text></band>
<band art="gruppenfuss" ebene="1" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"] [COUNT()] [SUM(T."BETRAG")]</text></band>)");
    Zeilen z;
    z.add("A", "x", 100).add("A", "x", 100).add("A", "y", 300).add("B", "y", 50);
    auto l = aufbereitet(vorlageXml(Kopf + zwei + Daten), z);
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenfuss), (QStringList{"x 2 2,00", "y 1 3,00", "A 3 5,00", "y 1 0,50", "B 1 0,50"}));
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf), (QStringList{"A", "x", "y", "B", "y"}));
    QCOMPARE(int(l->gliederung.size()), 5);
    QCOMPARE(l->gliederung[3].text, QStringLiteral("B"));
    QCOMPARE(l->gliederung[4].ebene, 2);

    // A group header without text (only its footer prints, as in the balance lists) makes
    // no blank outline entries.
    const QString verborgen = QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="0" bedingung='T."GRUPPE"'/>
<band art="gruppenfuss" ebene="1" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"] [SUM(T."BETRAG")]</text></band>)");
    auto ohne = aufbereitet(vorlageXml(Kopf + verborgen + Daten), z);
    QVERIFY(ohne);
    QVERIFY(ohne->gliederung.empty());
  }

  void leererDatensatz() {
    const QString baender = Kopf + QStringLiteral(R"(
<band art="spaltenkopf" hoehe="6"><text x="0" y="0" breite="40" hoehe="5">Name</text></band>)") + gruppe() + Daten +
                            QStringLiteral(R"(
<band art="zusammenfassung" hoehe="10"><text x="0" y="0" breite="100" hoehe="5">Summe [SUM(T."BETRAG")] aus [COUNT()] Zeilen</text>
  <text x="100" y="0" breite="40" hoehe="5" format="#.##0,00">[SUM(T."BETRAG")]</text></band>)");
    auto l = aufbereitet(vorlageXml(baender), Zeilen());
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 1);
    QCOMPARE(texteVon(*l, BandArt::Spaltenkopf), QStringList{"Name"});
    QCOMPARE(texteVon(*l, BandArt::Zusammenfassung), (QStringList{"Summe 0 aus 0 Zeilen", "0,00"}));
    QCOMPARE(texteVon(*l, BandArt::Seitenfuss), QStringList{"Seite 1 von 1"});
    QVERIFY(texteVon(*l, BandArt::Gruppenkopf).isEmpty());
  }

  void berichtOhneDatenband() {
    auto l = aufbereitet(vorlageXml(Kopf), Zeilen());
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 1);
    QCOMPARE(texteVon(*l, BandArt::Seitenkopf), QStringList{"Förderverein Grün & Weiß e.V."});
  }

  void zusammenfassungBleibtZusammen() {
    const QString summe = QStringLiteral(R"(
<band art="zusammenfassung" hoehe="30" zusammenhalten="ja"><text x="0" y="0" breite="100" hoehe="5">Ende</text>
  <text x="0" y="25" breite="100" hoehe="5">Unterschrift</text></band>)");
    auto l = aufbereitet(vorlageXml(Kopf + Daten + summe), reihen(QStringLiteral("A"), 24));
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 2);
    QCOMPARE(seiteVon(*l, QStringLiteral("Ende"), BandArt::Zusammenfassung), 1);
    QCOMPARE(seiteVon(*l, QStringLiteral("Unterschrift"), BandArt::Zusammenfassung), 1);
  }

  void seitensummeUndLaufsumme() {
    const QString baender = QStringLiteral(R"(
<band art="seitenfuss" hoehe="7"><text x="0" y="0" breite="90" hoehe="5">Seite [SUM(T."BETRAG", Seite)] Übertrag [SUM(T."BETRAG", Bericht)]</text></band>
<band art="daten" hoehe="10" datensatz="T">
  <text x="0" y="0" breite="40" hoehe="5">[T."NAME"]</text>
  <text x="150" y="0" breite="40" hoehe="5">[LAUFSUMME(T."BETRAG")]</text>
</band>)");
    // 27 rows of 1,00 on a page without header: 270 mm fit 27 rows, the 28th goes on
    auto l = aufbereitet(vorlageXml(baender), reihen(QStringLiteral("A"), 30));
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 2);
    QCOMPARE(texteVon(*l, BandArt::Seitenfuss, true), (QStringList{"Seite 27,00 Übertrag 27,00", "Seite 3,00 Übertrag 30,00"}));
    const QStringList lauf = texteVon(*l, BandArt::Daten);
    QCOMPARE(lauf.at(1), QStringLiteral("1,00"));
    QCOMPARE(lauf.last(), QStringLiteral("30,00"));
  }

  void sortierungDerVorlage() {
    const QString daten = QStringLiteral(R"(
<band art="daten" hoehe="5" datensatz="T" sortierung="GRUPPE, BETRAG DESC"><text x="0" y="0" breite="40" hoehe="5">[T."NAME"]</text></band>)");
    Zeilen z;
    z.add("B", "b-klein", 1).add("A", "a-klein", 1).add("B", "b-gross", 9).add("A", "a-gross", 5).add("A", "a-gleich", 5);
    auto l = aufbereitet(vorlageXml(daten), z);
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Daten), (QStringList{"a-gross", "a-gleich", "a-klein", "b-gross", "b-klein"}));
  }

  void gruppeBeginntNeueSeite() {
    Zeilen z = plus(reihen(QStringLiteral("A"), 2), reihen(QStringLiteral("B"), 2));
    auto l = aufbereitet(vorlageXml(Kopf + gruppe(QStringLiteral("neue-seite=\"ja\"")) + Daten), z);
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 2);
    QCOMPARE(seiteVon(*l, QStringLiteral("A"), BandArt::Gruppenkopf), 0);
    QCOMPARE(seiteVon(*l, QStringLiteral("B"), BandArt::Gruppenkopf), 1);
  }

  // A long text wraps inside its cell and the band grows; nothing overlaps the next band.
  void langerTextBrichtUmUndWaechst() {
    const QString daten = QStringLiteral(R"(
<band art="daten" hoehe="5" datensatz="T">
  <text x="0" y="0" breite="30" hoehe="5" umbruch="ja" wachsen="ja">[T."NAME"]</text>
  <text x="30" y="0" breite="20" hoehe="5">[T."GRUPPE"]</text>
</band>)");
    Zeilen z;
    z.add(QStringLiteral("ein sehr langer Gruppenname ohne Ende in Sicht"),
          QStringLiteral("Mitgliedsbeiträge für das erste Halbjahr einschließlich der Aufnahmegebühren"), 1)
        .add("kurz", "kurz", 1);
    auto l = aufbereitet(vorlageXml(daten), z);
    QVERIFY(l);
    const auto t = texte(*l);
    QCOMPARE(int(t.size()), 4);
    const auto& lang = t[0];
    QVERIFY(lang.text.contains(QLatin1Char('\n')));
    QVERIFY(lang.p.h > 500);
    const QFontMetricsF fm = referenzMetrik(l->stile[lang.p.stil].font);
    for (const QString& zeile : lang.text.split(QLatin1Char('\n')))
      QVERIFY2(fm.horizontalAdvance(zeile) * 2540.0 / ReferenzDpi <= 3000 - 2 * TextAbstand, qPrintable(zeile));
    QCOMPARE(t[2].p.y, lang.p.y + lang.p.h);  // the next row starts below the grown text
    // the unwrapped neighbour keeps its cell; painting clips it there
    QCOMPARE(t[1].p.b, 2000);
  }

  void fehlendeDaten_data() {
    QTest::addColumn<QString>("baender");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("Feld fehlt in der Quelle")
        << QStringLiteral(R"(<band art="daten" hoehe="5" datensatz="T"><text x="0" y="0" breite="40" hoehe="5">[T."FEHLT"]</text></band>)")
        << QStringLiteral("Das Feld „FEHLT“ fehlt in der Datenquelle „T“.");
    QTest::newRow("Quelle fehlt")
        << QStringLiteral(R"(<band art="daten" hoehe="5" datensatz="X"><text x="0" y="0" breite="40" hoehe="5">[X."A"]</text></band>)")
        << QStringLiteral("Die Datenquelle „X“ fehlt.");
  }
  void fehlendeDaten() {
    QFETCH(QString, baender);
    QFETCH(QString, meldung);
    Feldkatalog k = testKatalog();
    k[QStringLiteral("T")] << QStringLiteral("FEHLT");
    k[QStringLiteral("X")] = QStringList{"A"};
    QString fehler;
    QVERIFY(!aufbereitet(vorlageXml(baender), reihen("A", 1), &fehler, k));
    QCOMPARE(fehler, meldung);
  }
};

QTEST_MAIN(TestAufbereitung)
#include "tst_aufbereitung.moc"
