/*
 * Exercises the band-based report layout through Qt Test: each case builds a template from XML
 * band snippets, lays it out against generated rows, and inspects the resulting page list's text
 * primitives, cut records, styles and outline. The anonymous-namespace helpers compose the level-1
 * group bands, generate numbered rows, join row sets and find the page a text first appears on.
 * Page geometry comes from `Kopf`: with its 10 mm header and 7 mm footer, 260 mm remain for the
 * other bands. Most expected page counts and positions follow from that figure and the 10 mm data
 * rows. Further cases compare page-by-page layout and PDF output with the whole layout. Others
 * replay recorded rows through `Mitschnitt` and check the messages for a missing field or source.
 */
#include "BerichtHilfe.h"
#include "Papierpruefung.h"
#include "report/Export.h"
#include "report/Mitschnitt.h"
#include "reports/SqlQuelle.h"
#include "reports/Vorlagenablage.h"

#include <cstring>
#include <limits>

using namespace zv::bericht;
using namespace zv::test;

namespace {

// Page: 277 mm between the margins, 10 mm page header, 7 mm page footer: 260 mm for the rest.
const QString Kopf = QStringLiteral(R"(
<band art="seitenkopf" hoehe="10"><text x="0" y="0" breite="120" hoehe="5">[V."VEREINSNAME"]</text></band>
<band art="seitenfuss" hoehe="7"><text x="100" y="1" breite="90" hoehe="5" ausrichtung="rechts">Seite [Seite] von [Seiten]</text></band>)");

// A 10 mm data band per T record: name at the left, amount right-aligned at x 150 mm with
// thousands grouping and two decimals; 26 of these fill the 260 mm body exactly.
const QString Daten = QStringLiteral(R"(
<band art="daten" hoehe="10" datensatz="T">
  <text x="0" y="0" breite="40" hoehe="5">[T."NAME"]</text>
  <text x="150" y="0" breite="40" hoehe="5" format="#.##0,00" ausrichtung="rechts">[T."BETRAG"]</text>
</band>)");

// Builds a level-1 group header keyed on T."GRUPPE" and its footer, both 10 mm. `kopfAttribute` is
// pasted into the header tag unchanged, which is how the cases switch on repeating, new pages or
// detaching from the first row. `kopfText` is HTML-escaped because it becomes XML element content,
// so its double quotes turn into entities.
QString gruppe(const QString& kopfAttribute = {}, const QString& kopfText = QStringLiteral("[T.\"GRUPPE\"]")) {
  // The condition attribute is single-quoted so the field reference's double quotes need no
  // escaping; the footer prints "Summe <group>: <total>".
  return QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="10" bedingung='T."GRUPPE"' %1><text x="0" y="0" breite="100" hoehe="5" fett="ja">%2</text></band>
<band art="gruppenfuss" ebene="1" hoehe="10"><text x="0" y="0" breite="100" hoehe="5">Summe [T."GRUPPE"]: [SUM(T."BETRAG")]</text></band>)")
      .arg(kopfAttribute, kopfText.toHtmlEscaped());
}

// Every row gets the same `startCent` amount; only the name is numbered. For example, `reihen("A",
// 3)` gives A1, A2 and A3 at 100 cents each, shown as 1,00 and totalling 3,00.
Zeilen reihen(const QString& gruppe, int n, int startCent = 100) {
  Zeilen z;
  for (int i = 0; i < n; ++i) z.add(gruppe, QStringLiteral("%1%2").arg(gruppe).arg(i + 1), startCent);
  return z;
}

// Appends b's rows after a's in order, so each group's rows stay contiguous, as the group
// condition needs.
Zeilen plus(Zeilen a, const Zeilen& b) {
  a.z.insert(a.z.end(), b.z.begin(), b.z.end());
  return a;
}

// Returns the zero-based page of the first matching text in the given band, or -1. Prints flagged
// as repetitions are skipped, so a header reprinted on a continuation page still reports the page
// it first appeared on.
int seiteVon(const Seitenliste& l, const QString& text, BandArt band) {
  for (const auto& g : texte(l))
    if (g.text == text && g.p.band == band && !(g.p.flags & FlagWiederholung)) return g.seite;
  return -1;
}

}  // namespace

// Each private slot is one case run by QTest; a slot ending in `_data` supplies the rows for the
// slot of the same name.
class TestAufbereitung : public QObject {
  Q_OBJECT
 private slots:
  // A text wider than its box: a figure is printed smaller or, when even that is too wide,
  // as "###"; a text ends with "…". Every cut is recorded with its side; nothing is cut on
  // the left edge.
  void schnitt_data() {
    QTest::addColumn<QString>("objekt");
    QTest::addColumn<qint64>("cent");
    QTest::addColumn<QString>("gezeigt");
    QTest::addColumn<bool>("kleiner");
    QTest::addColumn<int>("wo");  // -1: no cut
    // Right-aligned 8 pt amount whose box width in mm is filled in per row; the other rows use
    // their own objects.
    const QString betrag = QStringLiteral(R"(<text x="0" y="0" breite="%1" hoehe="5" groesse="8" ausrichtung="rechts" format="#.##0,00">[T."BETRAG"]</text>)");
    // The amount is the most negative twelve-digit cent value, so its formatted text is the widest
    // figure a money field can show; 30 mm holds it at full size.
    QTest::newRow("passt") << betrag.arg(30) << Q_INT64_C(-999999999999) << "-9.999.999.999,99" << false << -1;
    // At 20 mm the same figure is printed in a smaller font, and that counts as no cut.
    QTest::newRow("kleiner gedruckt") << betrag.arg(20) << Q_INT64_C(-999999999999) << "-9.999.999.999,99" << true << -1;
    // At 8 mm even the smaller font is too wide, so the figure becomes "###" at full size and a
    // cut on the left side is recorded.
    QTest::newRow("Überlaufzeichen") << betrag.arg(8) << Q_INT64_C(-999999999999) << "###" << false << int(Schnittseite::Links);
    // The expression ignores the row and yields six digits with format "0", so there is no
    // grouping; 9 mm only holds them shrunk.
    QTest::newRow("Beleg sechsstellig") << QStringLiteral(R"(<text x="0" y="0" breite="9" hoehe="5" groesse="8" ausrichtung="rechts" format="0">[T."BETRAG" * 0 + 237403]</text>)")
                                        << Q_INT64_C(0) << "237403" << true << -1;
    // An unwrapped text 15 mm wide is cut on the right, with the ellipsis directly after "Jahres".
    QTest::newRow("Text mit …") << QStringLiteral(R"(<text x="0" y="0" breite="15" hoehe="5">[T."NAME"]</text>)") << Q_INT64_C(1)
                                << QStringLiteral("Jahres\u2026") << false << int(Schnittseite::Rechts);
    // Wrapping in a fixed 5 mm height keeps only the lines that fit; the last visible line ends in
    // an ellipsis, and the cut is recorded as bottom.
    QTest::newRow("Zeilen, die nicht in die Höhe passen") << QStringLiteral(R"(<text x="0" y="0" breite="25" hoehe="5" umbruch="ja">[T."NAME"]</text>)")
                                                        << Q_INT64_C(1) << QStringLiteral("Jahresbeitra\u2026") << false << int(Schnittseite::Unten);
  }
  // Lays out one row with a long name and the row's cents in a 5 mm data band holding only the
  // object under test, so exactly one text primitive results.
  void schnitt() {
    QFETCH(QString, objekt);
    QFETCH(qint64, cent);
    QFETCH(QString, gezeigt);
    QFETCH(bool, kleiner);
    QFETCH(int, wo);
    Zeilen z;
    z.add(QStringLiteral("A"), QStringLiteral("Jahresbeitrag Familie Oberhube"), cent);
    const auto l = aufbereitet(vorlageXml(QStringLiteral(R"(<band art="daten" hoehe="5" datensatz="T">%1</band>)").arg(objekt)), z);
    QVERIFY(l);
    const auto t = texte(*l);
    QCOMPARE(t.size(), size_t(1));
    QCOMPARE(t[0].text, gezeigt);
    // The shrunk case is detected by the primitive's style having a smaller point size than style
    // 0.
    QCOMPARE(l->stile[t[0].p.stil].font.pointSizeF() < l->stile[0].font.pointSizeF(), kleiner);
    // A row with -1 expects no cut record; any other row expects exactly one, matching the shown
    // text and the recorded side.
    QCOMPARE(int(l->beschnitte.size()), wo < 0 ? 0 : 1);
    if (wo >= 0) {
      QCOMPARE(int(l->beschnitte[0].wo), wo);
      QCOMPARE(l->beschnitte[0].gezeigt, t[0].text);
      // The record keeps the full value: the long name for the text rows, the negative amount for
      // the figure rows.
      QVERIFY(l->beschnitte[0].voll.startsWith(QStringLiteral("Jahres")) || l->beschnitte[0].voll.startsWith(QLatin1Char('-')));
      QVERIFY(bool(t[0].p.flags & FlagBeschnitten));
    }
    // the structural exports carry the whole value
    QVERIFY(QString::fromLatin1(alsCsv(*l)).contains(gezeigt == QLatin1String("###") ? QStringLiteral("-9999999999,99") : QString()));
  }

  // The designer warns of a field that the largest value would not fit; the shipped
  // templates have none.
  void schnittWarnung_data() {
    QTest::addColumn<QString>("inhalt");
    QTest::addColumn<int>("breite");
    QTest::addColumn<bool>("warnung");
    // A report-wide sum is checked against the largest possible value; 30 mm is enough for it.
    QTest::newRow("Betrag breit genug") << R"([SUM(T."BETRAG")])" << 30 << false;
    QTest::newRow("Betrag zu schmal") << R"([SUM(T."BETRAG")])" << 12 << true;
    // The receipt number field gets no amount format here, yet 5 mm is still too narrow for it.
    QTest::newRow("Beleg zu schmal") << R"([T."BELEGNUMMER"])" << 5 << true;
    QTest::newRow("Seitenzahl zu schmal") << "Seite [Seite] von [Seiten]" << 10 << true;
    // Text fields are exempt, because they are shortened with an ellipsis rather than lost.
    QTest::newRow("Text wird mit … gekürzt") << R"([T."NAME"])" << 5 << false;
  }
  // Builds an `Objekt` directly in hundredths of a millimetre: `breite * 100` turns mm into that
  // unit, and 500 is 5 mm. The amount format is set only when the content refers to BETRAG.
  void schnittWarnung() {
    QFETCH(QString, inhalt);
    QFETCH(int, breite);
    QFETCH(bool, warnung);
    Objekt o;
    o.inhalt = inhalt;
    o.breite = breite * 100;
    o.hoehe = 500;
    if (inhalt.contains(QLatin1String("BETRAG"))) o.format = QStringLiteral("#.##0,00");
    const QString w = zv::bericht::schnittWarnung(o);
    QCOMPARE(!w.isEmpty(), warnung);
    // When a warning is expected, its wording must begin with the fixed phrase; otherwise the
    // failure shows the whole text.
    if (warnung) QVERIFY2(w.startsWith(QStringLiteral("Das Feld ist zu schmal")), qPrintable(w));
  }
  // Loads every shipped template from the Qt resources against the record field catalogue. A
  // template that fails to load stops the case with its load error. The warnings of all objects
  // are collected with file name and content, so one failure lists every offending field at once.
  void mitgelieferteVorlagenOhneWarnung() {
    QStringList warnungen;
    for (const QString& n : zv::berichte::mitgelieferteVorlagen()) {
      const auto v = vorlageLaden(QStringLiteral(":/installation/Berichte/") + n, zv::berichte::datensatzFelder());
      QVERIFY2(v.vorlage, qPrintable(v.fehler));
      for (const Band& b : v.vorlage->baender)
        for (const Objekt& o : b.objekte)
          if (const QString w = zv::bericht::schnittWarnung(o); !w.isEmpty()) warnungen << n + QStringLiteral(": ") + o.inhalt + QStringLiteral(" – ") + w;
    }
    QVERIFY2(warnungen.isEmpty(), qPrintable(warnungen.join(QLatin1Char('\n'))));
  }

  // A band that closes a group takes its last row along to the next page; a band taller
  // than a page goes on over the next pages; nothing reaches into the page footer.
  void keineSummeAllein() {
    // 24 rows of 10 mm and a footer of 10 mm: the footer would be alone on page 2
    const QByteArray xml = vorlageXml(Kopf + gruppe() + Daten);
    // A single group of 26 rows plus its header and footer must make two pages. The helpers
    // checking for stranded pages and for overlap with the footer must both return empty lists,
    // and the stranded list is printed on failure.
    const auto l = aufbereitet(xml, reihen(QStringLiteral("A"), 26));
    QVERIFY(l);
    QCOMPARE(l->seiten.size(), size_t(2));
    QVERIFY2(verwaisteSeiten(*l).isEmpty(), qPrintable(verwaisteSeiten(*l).join(QLatin1Char(' '))));
    QVERIFY(ueberFuss(*l).isEmpty());
  }
  // One row whose wrapped, growing name is far taller than a page, under a repeating group header;
  // the band has to continue over several pages.
  void hohesBandGehtWeiter() {
    QString lang;
    // The entries run from 100000 to 101499, so finding both ends in the data texts shows no part
    // was lost at a page break.
    for (int i = 0; i < 1500; ++i) lang += QStringLiteral("Beleg %1, ").arg(100000 + i);
    Zeilen z;
    z.add(QStringLiteral("A"), lang, 1);
    const QByteArray xml = vorlageXml(Kopf + gruppe(QStringLiteral("wiederholen=\"ja\"")) + QStringLiteral(R"(
<band art="daten" hoehe="5" datensatz="T"><text x="0" y="0" breite="190" hoehe="5" umbruch="ja" wachsen="ja">[T."NAME"]</text></band>)"));
    const auto l = aufbereitet(xml, z);
    QVERIFY(l);
    QVERIFY(l->seiten.size() > 1);
    QVERIFY2(ueberFuss(*l).isEmpty(), qPrintable(ueberFuss(*l).join(QLatin1Char('\n'))));
    QString alles;
    for (const auto& g : texte(*l))
      if (g.p.band == BandArt::Daten) alles += g.text + QLatin1Char('\n');
    QVERIFY(alles.contains(QStringLiteral("100000")));
    QVERIFY(alles.contains(QStringLiteral("101499")));
  }

  // A growing header taller than the page cannot go on over the next page, which begins with
  // it again: it ends at the page's foot with "…" and a cut record, and the rows follow on
  // the pages after it.
  void kopfHoeherAlsSeite_data() {
    QTest::addColumn<QString>("art");
    QTest::newRow("Seitenkopf") << QStringLiteral("seitenkopf");
    QTest::newRow("Spaltenkopf") << QStringLiteral("spaltenkopf");
  }
  // Puts a growing text taller than a page into the page or column header band, followed by two
  // short data rows.
  void kopfHoeherAlsSeite() {
    QFETCH(QString, art);
    QString lang;
    for (int i = 0; i < 1500; ++i) lang += QStringLiteral("Verein %1, ").arg(100000 + i);
    Zeilen z;
    // `add` returns the row set, so calls chain; the second row shows that data still follows the
    // oversized header.
    z.add(QStringLiteral("A"), lang, 1).add(QStringLiteral("A"), QStringLiteral("zweite"), 2);
    const QByteArray xml = vorlageXml(QStringLiteral(R"(
<band art="%1" hoehe="5"><text x="0" y="0" breite="190" hoehe="5" umbruch="ja" wachsen="ja">[T."NAME"]</text></band>
<band art="daten" hoehe="5" datensatz="T"><text x="0" y="0" breite="40" hoehe="5">[T."BETRAG"]</text></band>)")
                                          .arg(art));
    const auto l = aufbereitet(xml, z);
    QVERIFY(l);
    // The header is cut once and rows still follow, so two or three pages are expected and never
    // more.
    QVERIFY(l->seiten.size() >= 2);
    QVERIFY(l->seiten.size() <= 3);
    QVERIFY2(ueberFuss(*l).isEmpty(), qPrintable(ueberFuss(*l).join(QLatin1Char('\n'))));
    bool geschnitten = false;
    // Looks through every cut record for one on the first page with the bottom side; that is the
    // header ending at the page's foot.
    for (const Beschnitt& b : l->beschnitte) geschnitten = geschnitten || (b.seite == 0 && b.wo == Schnittseite::Unten);
    QVERIFY(geschnitten);
    QVERIFY(!texteVon(*l, BandArt::Daten).isEmpty());
  }

  // 26 rows of 10 mm fill 260 mm exactly.
  void seitenumbruch_data() {
    // Number of rows against expected pages, for a plain header, data and footer template without
    // groups.
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<int>("seiten");
    QTest::newRow("eine Zeile") << 1 << 1;
    QTest::newRow("Seite genau voll, keine leere Folgeseite") << 26 << 1;
    QTest::newRow("eine Zeile mehr") << 27 << 2;
    // 52 rows are exactly two full pages of 26, again with no empty third page.
    QTest::newRow("zwei volle Seiten") << 52 << 2;
    // 60 rows are 26 + 26 + 8, so three pages.
    QTest::newRow("drei Seiten") << 60 << 3;
  }
  void seitenumbruch() {
    QFETCH(int, zeilen);
    QFETCH(int, seiten);
    // Only page header, data band and page footer, so the body holds exactly 26 rows per page.
    auto l = aufbereitet(vorlageXml(Kopf + Daten), reihen(QStringLiteral("A"), zeilen));
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), seiten);
    // 29700 − 1000 − 700 = 28000 in hundredths of a millimetre, the lowest y a data row may reach.
    const int unten = 29700 - 1000 - 700;  // the page footer's height stays free
    int anzahl = 0;
    for (const auto& g : texte(*l))
      if (g.p.band == BandArt::Daten && g.p.x == 1000) {
        ++anzahl;
        // The row's 10 mm height (1000) added to its top must not pass 28000.
        QVERIFY2(g.p.y + 1000 <= unten, qPrintable(g.text));
      }
    QCOMPARE(anzahl, zeilen);
    // total pages filled in on every page, and exact
    QStringList fuesse = texteVon(*l, BandArt::Seitenfuss, true);
    QCOMPARE(fuesse.size(), seiten);
    for (int i = 0; i < seiten; ++i) QCOMPARE(fuesse[i], QStringLiteral("Seite %1 von %2").arg(i + 1).arg(seiten));
    // the page header on every page, exported once
    QCOMPARE(texteVon(*l, BandArt::Seitenkopf, true).size(), seiten);
    // Without repetitions the page header and footer appear once each, since their reprints carry
    // the repetition flag.
    QCOMPARE(texteVon(*l, BandArt::Seitenkopf).size(), 1);
    QCOMPARE(texteVon(*l, BandArt::Seitenfuss).size(), 1);
  }

  // Group A ends 10 mm above the footer: B's header alone would fit, with its row not.
  void gruppenkopfBleibtBeiErsterZeile() {
    // Page 1 takes header A (10 mm), 23 rows (230 mm) and footer A (10 mm), 250 mm in all. That
    // leaves 10 mm, room for B's header but not for B1 as well, so both go to page index 1. A's
    // total is 23 × 1,00 = 23,00.
    const Zeilen z = plus(reihen(QStringLiteral("A"), 23), reihen(QStringLiteral("B"), 2));
    auto l = aufbereitet(vorlageXml(Kopf + gruppe() + Daten), z);
    QVERIFY(l);
    QCOMPARE(seiteVon(*l, QStringLiteral("Summe A: 23,00"), BandArt::Gruppenfuss), 0);
    QCOMPARE(seiteVon(*l, QStringLiteral("B"), BandArt::Gruppenkopf), 1);
    QCOMPARE(seiteVon(*l, QStringLiteral("B1"), BandArt::Daten), 1);
  }

  void ohneMitErsterZeileDarfKopfAllein() {
    const Zeilen z = plus(reihen(QStringLiteral("A"), 23), reihen(QStringLiteral("B"), 2));
    // Same rows, but the header may stand apart from its first row: it takes the last 10 mm of
    // page 0 and B1 begins page 1.
    auto l = aufbereitet(vorlageXml(Kopf + gruppe(QStringLiteral("mit-erster-zeile=\"nein\"")) + Daten), z);
    QVERIFY(l);
    QCOMPARE(seiteVon(*l, QStringLiteral("B"), BandArt::Gruppenkopf), 0);
    QCOMPARE(seiteVon(*l, QStringLiteral("B1"), BandArt::Daten), 1);
  }

  void gruppenkopfWiederholtMitFortsetzung() {
    // 40 rows under a repeating header whose text adds the continuation marker. Page 0 holds the
    // header and 25 rows (260 mm); page 1 holds the reprint, 15 rows and the footer, so two pages.
    auto l = aufbereitet(vorlageXml(Kopf + gruppe(QStringLiteral("wiederholen=\"ja\""),
                                                  QStringLiteral("[T.\"GRUPPE\"] [Fortsetzung]")) + Daten),
                         reihen(QStringLiteral("A"), 40));
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 2);
    QStringList wiederholt;
    for (const auto& g : texte(*l))
      if (g.p.band == BandArt::Gruppenkopf) {
        // Only the print on page index 1 carries the repetition flag; the first print never does.
        QCOMPARE(bool(g.p.flags & FlagWiederholung), g.seite == 1);
        wiederholt << QStringLiteral("%1:%2").arg(g.seite).arg(g.text.trimmed());
      }
    // The continuation marker prints nothing on the first page and " (Fortsetzung)" on the
    // reprint; trimming takes off the surrounding spaces.
    QCOMPARE(wiederholt, (QStringList{"0:A", "1:A (Fortsetzung)"}));
    // the reprint sits above the first row of the new page
    int kopfY = -1, ersteZeileY = -1;
    // Scans page index 1 for the reprinted header's y and the first data row's y; the header must
    // be placed above that row.
    for (const auto& g : texte(*l)) {
      if (g.seite != 1) continue;
      if (g.p.band == BandArt::Gruppenkopf) kopfY = g.p.y;
      if (g.p.band == BandArt::Daten && ersteZeileY < 0) ersteZeileY = g.p.y;
    }
    QVERIFY(kopfY >= 0 && kopfY < ersteZeileY);
  }

  void ohneWiederholenKeinKopfAufFolgeseite() {
    // Even with repetitions included, a header without repeating is printed once, on its first
    // page.
    auto l = aufbereitet(vorlageXml(Kopf + gruppe() + Daten), reihen(QStringLiteral("A"), 40));
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf, true), QStringList{"A"});
  }

  void gruppenfussMitWertenDerEndendenGruppe() {
    Zeilen z;
    // A: 100 + 200 = 300 cents, shown as 3,00; B: −550 gives −5,50; C: 1 gives 0,01. The footer's
    // group name and total must come from the group that is ending, not from the row that starts
    // the next one.
    z.add("A", "a1", 100).add("A", "a2", 200).add("B", "b1", -550).add("C", "c1", 1);
    auto l = aufbereitet(vorlageXml(Kopf + gruppe() + Daten), z);
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenfuss), (QStringList{"Summe A: 3,00", "Summe B: -5,50", "Summe C: 0,01"}));
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf), (QStringList{"A", "B", "C"}));
  }

  // A total printed twice and a balance made of totals add each row once, and stay right.
  void gleicheSummenGeteilt() {
    Zeilen z;
    // Totals: A is 3,00 over two rows with a maximum of 2,00; B is −5,50 over one row; the whole
    // report is −2,50 over three rows.
    z.add("A", "a1", 100).add("A", "a2", 200).add("B", "b1", -550);
    // Each footer uses the same SUM three times, once inside an expression, and the summary does
    // too, which makes them candidates for sharing.
    const QString fuss = QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="6" bedingung='T."GRUPPE"'><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"]</text></band>
<band art="gruppenfuss" ebene="1" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[SUM(T."BETRAG")] [SUM(T."BETRAG")] [SUM(T."BETRAG") + COUNT()] [MAX(T."BETRAG")]</text></band>
<band art="zusammenfassung" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[SUM(T."BETRAG")] [SUM(T."BETRAG") * 2] [COUNT()]</text></band>)");
    const QByteArray xml = vorlageXml(Kopf + fuss + Daten);
    auto l = aufbereitet(xml, z);
    QVERIFY(l);
    // A: 3,00 twice, then 3,00 + 2 rows = 5,00, then MAX 2,00. B: −5,50 twice, then −5,50 + 1 =
    // −4,50, then MAX −5,50. Each row is added once however often the total appears.
    QCOMPARE(texteVon(*l, BandArt::Gruppenfuss), (QStringList{"3,00 3,00 5,00 2,00", "-5,50 -5,50 -4,50 -5,50"}));
    // The summary gives −2,50, doubled −5,00, and 3 rows.
    QCOMPARE(texteVon(*l, BandArt::Zusammenfassung), (QStringList{"-2,50 -5,00 3"}));
    // Compiles the same XML again to count the distinct aggregates kept by the template.
    const auto v = vorlageAusXml(xml, QStringLiteral("t.fr3"), testKatalog());
    QVERIFY(v.vorlage);
    // group: SUM, COUNT, MAX; report: SUM, COUNT
    QCOMPARE(int(v.vorlage->aggregate.size()), 5);
  }

  void gruppensummeImKopf() {
    Zeilen z;
    z.add("A", "a1", 100).add("A", "a2", 200).add("B", "b1", 700);
    // A SUM in the group header shows the group's total before its rows are printed: A 3,00 and B
    // 7,00.
    auto l = aufbereitet(vorlageXml(Kopf + gruppe({}, QStringLiteral("[T.\"GRUPPE\"] gesamt [SUM(T.\"BETRAG\")]")) + Daten), z);
    QVERIFY(l);
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf), (QStringList{"A gesamt 3,00", "B gesamt 7,00"}));
  }

  void geschachtelteGruppen() {
    // Level 1 groups on GRUPPE and level 2 on NAME. The footers close inner before outer, and each
    // prints its own count and total.
    const QString zwei = QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="6" bedingung='T."GRUPPE"'><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"]</text></band>
<band art="gruppenkopf" ebene="2" hoehe="6" bedingung='T."NAME"'><text x="10" y="0" breite="100" hoehe="5">[T."NAME"]</text></band>
<band art="gruppenfuss" ebene="2" hoehe="6"><text x="10" y="0" breite="100" hoehe="5">[T."NAME"] [COUNT()] [SUM(T."BETRAG")]</text></band>
<band art="gruppenfuss" ebene="1" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"] [COUNT()] [SUM(T."BETRAG")]</text></band>)");
    Zeilen z;
    // The second "y" belongs to group B, so the inner group restarts when the outer one changes,
    // although NAME stays "y".
    z.add("A", "x", 100).add("A", "x", 100).add("A", "y", 300).add("B", "y", 50);
    auto l = aufbereitet(vorlageXml(Kopf + zwei + Daten), z);
    QVERIFY(l);
    // x: 2 rows, 2,00; A/y: 1 row, 3,00; A: 3 rows, 5,00; B/y: 1 row, 0,50; B: 1 row, 0,50.
    QCOMPARE(texteVon(*l, BandArt::Gruppenfuss), (QStringList{"x 2 2,00", "y 1 3,00", "A 3 5,00", "y 1 0,50", "B 1 0,50"}));
    QCOMPARE(texteVon(*l, BandArt::Gruppenkopf), (QStringList{"A", "x", "y", "B", "y"}));
    // One outline entry per header print: A, x, y, B, y. Index 3 is B at level 1 and index 4 is
    // its inner y at level 2.
    QCOMPARE(int(l->gliederung.size()), 5);
    QCOMPARE(l->gliederung[3].text, QStringLiteral("B"));
    QCOMPARE(l->gliederung[4].ebene, 2);

    // A group header without text (only its footer prints, as in the balance lists) makes
    // no blank outline entries.
    const QString verborgen = QStringLiteral(R"(
<band art="gruppenkopf" ebene="1" hoehe="0" bedingung='T."GRUPPE"'/>
<band art="gruppenfuss" ebene="1" hoehe="6"><text x="0" y="0" breite="100" hoehe="5">[T."GRUPPE"] [SUM(T."BETRAG")]</text></band>)");
    // A zero-height header with no objects still forms the groups for the footer, yet adds nothing
    // to the outline.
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
    // No rows at all: one page, with the column header, summary and page footer printed and the
    // group bands left out.
    auto l = aufbereitet(vorlageXml(baender), Zeilen());
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 1);
    QCOMPARE(texteVon(*l, BandArt::Spaltenkopf), QStringList{"Name"});
    // Unformatted, an empty SUM prints as "0" and COUNT as 0; the formatted sum prints "0,00".
    QCOMPARE(texteVon(*l, BandArt::Zusammenfassung), (QStringList{"Summe 0 aus 0 Zeilen", "0,00"}));
    QCOMPARE(texteVon(*l, BandArt::Seitenfuss), QStringList{"Seite 1 von 1"});
    QVERIFY(texteVon(*l, BandArt::Gruppenkopf).isEmpty());
  }

  void berichtOhneDatenband() {
    // Without a data band the page header alone is laid out on one page; its club name comes from
    // the V source the helper supplies.
    auto l = aufbereitet(vorlageXml(Kopf), Zeilen());
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 1);
    QCOMPARE(texteVon(*l, BandArt::Seitenkopf), QStringList{"Förderverein Grün & Weiß e.V."});
  }

  void zusammenfassungBleibtZusammen() {
    const QString summe = QStringLiteral(R"(
<band art="zusammenfassung" hoehe="30" zusammenhalten="ja"><text x="0" y="0" breite="100" hoehe="5">Ende</text>
  <text x="0" y="25" breite="100" hoehe="5">Unterschrift</text></band>)");
    // 24 rows take 240 mm, leaving 20 mm, which is less than the summary's 30 mm. Because the band
    // is kept together, both its texts move to the second page rather than splitting.
    auto l = aufbereitet(vorlageXml(Kopf + Daten + summe), reihen(QStringLiteral("A"), 24));
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 2);
    QCOMPARE(seiteVon(*l, QStringLiteral("Ende"), BandArt::Zusammenfassung), 1);
    QCOMPARE(seiteVon(*l, QStringLiteral("Unterschrift"), BandArt::Zusammenfassung), 1);
  }

  void seitensummeUndLaufsumme() {
    // No page header here. The footer shows a total limited to the page and a report total so far,
    // and the data band shows a running sum per row.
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
    // Page 1: 27 × 1,00 = 27,00 with a carry of 27,00. Page 2: the remaining 3 rows make 3,00,
    // carrying 30,00.
    QCOMPARE(texteVon(*l, BandArt::Seitenfuss, true), (QStringList{"Seite 27,00 Übertrag 27,00", "Seite 3,00 Übertrag 30,00"}));
    const QStringList lauf = texteVon(*l, BandArt::Daten);
    // Data texts alternate name and running sum, so index 1 is the first row's running sum (1,00)
    // and the last entry is the 30th (30,00).
    QCOMPARE(lauf.at(1), QStringLiteral("1,00"));
    QCOMPARE(lauf.last(), QStringLiteral("30,00"));
  }

  void sortierungDerVorlage() {
    // The band's own sort order overrides the source order: group ascending, then amount
    // descending.
    const QString daten = QStringLiteral(R"(
<band art="daten" hoehe="5" datensatz="T" sortierung="GRUPPE, BETRAG DESC"><text x="0" y="0" breite="40" hoehe="5">[T."NAME"]</text></band>)");
    Zeilen z;
    z.add("B", "b-klein", 1).add("A", "a-klein", 1).add("B", "b-gross", 9).add("A", "a-gross", 5).add("A", "a-gleich", 5);
    auto l = aufbereitet(vorlageXml(daten), z);
    QVERIFY(l);
    // a-gross and a-gleich both hold 5 and keep their source order, so equal keys are not swapped.
    QCOMPARE(texteVon(*l, BandArt::Daten), (QStringList{"a-gross", "a-gleich", "a-klein", "b-gross", "b-klein"}));
  }

  void gruppeBeginntNeueSeite() {
    Zeilen z = plus(reihen(QStringLiteral("A"), 2), reihen(QStringLiteral("B"), 2));
    // All four rows would fit on one page, but a header marked to begin a new page pushes group B
    // to page index 1.
    auto l = aufbereitet(vorlageXml(Kopf + gruppe(QStringLiteral("neue-seite=\"ja\"")) + Daten), z);
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 2);
    QCOMPARE(seiteVon(*l, QStringLiteral("A"), BandArt::Gruppenkopf), 0);
    QCOMPARE(seiteVon(*l, QStringLiteral("B"), BandArt::Gruppenkopf), 1);
  }

  // A long text wraps inside its cell and the band grows; nothing overlaps the next band.
  void langerTextBrichtUmUndWaechst() {
    // The name wraps and grows within 30 mm; the group text beside it is neither wrapped nor
    // grown.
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
    // Two rows with two texts each give four primitives; index 0 is the long name and index 2 is
    // the second row's name.
    QCOMPARE(int(t.size()), 4);
    const auto& lang = t[0];
    QVERIFY(lang.text.contains(QLatin1Char('\n')));
    // Taller than the designed 5 mm (500), because the wrapped lines made the band grow.
    QVERIFY(lang.p.h > 500);
    const QFontMetricsF fm = referenzMetrik(l->stile[lang.p.stil].font);
    for (const QString& zeile : lang.text.split(QLatin1Char('\n')))
      QVERIFY2(fm.horizontalAdvance(zeile) * 2540.0 / ReferenzDpi <= 3000 - 2 * TextAbstand, qPrintable(zeile));
    QCOMPARE(t[2].p.y, lang.p.y + lang.p.h);  // the next row starts below the grown text
    // the unwrapped neighbour keeps its cell; painting clips it there
    QCOMPARE(t[1].p.b, 2000);
  }

  // Laid out page by page (the PDF of a long journal), every page is the page the whole
  // layout makes: totals known only later (the page count, a group's total in its header
  // many pages on, the report title's grand total), grown texts, shrunk figures, the
  // outline; and the file written while laying out is the file written from the whole list.
  void seitenweiseWieGanz_data() {
    QTest::addColumn<QString>("baender");
    QTest::addColumn<int>("zeilenJeGruppe");
    // The header shows the group's total and the page count, both known only once the group or the
    // whole report has been laid out.
    const QString summeImKopf = gruppe({}, QStringLiteral("[T.\"GRUPPE\"] gesamt [SUM(T.\"BETRAG\")] Seiten [Seiten]"));
    QTest::newRow("Gruppensumme im Kopf über viele Seiten") << Kopf + summeImKopf + Daten << 200;
    QTest::newRow("Gesamtsumme im Berichtskopf, wiederholter Kopf")
        << Kopf + QStringLiteral(R"(<band art="berichtskopf" hoehe="8"><text x="0" y="0" breite="150" hoehe="5">Gesamt [SUM(T."BETRAG")] in [COUNT()] Zeilen</text></band>)") +
               gruppe(QStringLiteral("wiederholen=\"ja\"")) + Daten
        << 120;
    QTest::newRow("gewachsene Texte, enge Zahlen")
        << Kopf + gruppe() + QStringLiteral(R"(
<band art="daten" hoehe="5" datensatz="T">
  <text x="0" y="0" breite="25" hoehe="5" umbruch="ja" wachsen="ja">[T."NAME"] [T."NAME"] [T."NAME"] [T."NAME"] [T."NAME"]</text>
  <text x="30" y="0" breite="14" hoehe="5" format="#.##0,00" ausrichtung="rechts">[T."BETRAG"]</text>
  <text x="44" y="0" breite="14" hoehe="5" format="#.##0,00" ausrichtung="rechts">[T."BETRAG" * 1000]</text>
</band>)") << 60;
  }
  void seitenweiseWieGanz() {
    QFETCH(QString, baender);
    QFETCH(int, zeilenJeGruppe);
    // With 200 per group: A has 200 rows of 123456789 cents, B has 3 rows, C has 100 rows of −99
    // cents. This gives large figures, several groups and many pages.
    Zeilen z = plus(plus(reihen("A", zeilenJeGruppe, 123456789), reihen("B", 3)), reihen("C", zeilenJeGruppe / 2, -99));
    const QByteArray xml = vorlageXml(baender);
    const auto ganz = aufbereitet(xml, z);
    // More than three pages are required, so the page-by-page run really hands over several pages
    // before the late totals are known.
    QVERIFY(ganz && ganz->seiten.size() > 3);

    const auto v = vorlageAusXml(xml, QStringLiteral("test.fr3"), testKatalog());
    QVERIFY(v.vorlage);
    // Builds the table sources directly with the columns named here, in this order, for the
    // page-by-page runs.
    TabellenQuelle t({"GRUPPE", "NAME", "BETRAG", "DATUM"}, z.z);
    TabellenQuelle verein({"VEREINSNAME", "VEREINSNUMMER"},
                          {{Wert::ausText(QStringLiteral("Förderverein Grün & Weiß e.V.")), Wert::ausText(QStringLiteral("4711"))}});
    const QHash<QString, zv::berichte::Datenquelle*> q{{QStringLiteral("T"), &t}, {QStringLiteral("V"), &verein}};
    // A fixed timestamp, so both layouts and both PDFs see the same moment.
    const QDateTime jetzt(QDate(2025, 1, 14), QTime(18, 3));
    std::vector<Seite> abgegeben;
    // The callback gets the list and the index of each finished page. It copies the page and
    // returns false unless the indices arrive as 0, 1, 2 and so on.
    const auto e = aufbereitenSeitenweise(*v.vorlage, q, jetzt, [&](const Seitenliste& l, size_t i) {
      if (i != abgegeben.size()) return false;
      abgegeben.push_back(l.seiten[i]);
      return true;
    });
    QVERIFY2(e.seiten, qPrintable(e.fehler));
    QCOMPARE(abgegeben.size(), ganz->seiten.size());
    QCOMPARE(e.seiten->seiten.size(), ganz->seiten.size());
    // Once handed over, the last page's primitives are no longer kept in the returned list.
    QVERIFY(e.seiten->seiten.back().prims.empty());  // handed over, not kept
    for (size_t i = 0; i < abgegeben.size(); ++i) {
      const Seite& a = abgegeben[i];
      const Seite& b = ganz->seiten[i];
      // Primitive for primitive: text, position, size, flags and band must match. Style indices
      // may differ between the runs, so the fonts are compared through each list's own style
      // table.
      QCOMPARE(a.prims.size(), b.prims.size());
      for (size_t j = 0; j < a.prims.size(); ++j) {
        const Primitiv& p = a.prims[j];
        const Primitiv& r = b.prims[j];
        const QString wo = QStringLiteral("Seite %1, Objekt %2: „%3“ / „%4“").arg(i + 1).arg(j).arg(a.text(p)).arg(b.text(r));
        QVERIFY2(a.text(p) == b.text(r), qPrintable(wo));
        QVERIFY2(p.x == r.x && p.y == r.y && p.b == r.b && p.h == r.h && p.flags == r.flags && p.band == r.band, qPrintable(wo));
        QVERIFY2(e.seiten->stile[p.stil].font == ganz->stile[r.stil].font, qPrintable(wo));
      }
    }
    // The outline must match in text, page and y, even for entries whose page becomes known late.
    QCOMPARE(e.seiten->gliederung.size(), ganz->gliederung.size());
    for (size_t i = 0; i < ganz->gliederung.size(); ++i) {
      QCOMPARE(e.seiten->gliederung[i].text, ganz->gliederung[i].text);
      QCOMPARE(e.seiten->gliederung[i].seite, ganz->gliederung[i].seite);
      QCOMPARE(e.seiten->gliederung[i].y, ganz->gliederung[i].y);
    }

    // the same file, apart from the moment it was made
    QTemporaryDir ordner;
    const QString a = ordner.filePath(QStringLiteral("ganz.pdf")), b = ordner.filePath(QStringLiteral("seitenweise.pdf"));
    QVERIFY(pdfSchreiben(*ganz, a, {QStringLiteral("Test"), {}}, {}).ok);
    // The first page-by-page run consumed both sources, so they are rewound before the second.
    t.vonVorn();
    verein.vonVorn();
    QVERIFY(pdfSeitenweise(*v.vorlage, q, jetzt, b, {QStringLiteral("Test"), {}}, {}).ok);
    // Reads a PDF and overwrites a fixed span from the creation-date key onward with dashes, so
    // only the moment of creation may differ; a file that cannot be opened yields an empty array.
    const auto lesen = [](const QString& datei) {
      QFile f(datei);
      if (!f.open(QIODevice::ReadOnly)) return QByteArray();
      QByteArray d = f.readAll();
      const qsizetype i = d.indexOf("/CreationDate (D:");
      if (i >= 0) d.replace(i, 31, QByteArray(31, '-'));
      return d;
    };
    const QByteArray pdfGanz = lesen(a);
    // The outline dictionary is written only when the layout has outline entries.
    QCOMPARE(pdfGanz.contains("/Outlines"), !ganz->gliederung.empty());
    QVERIFY(pdfGanz == lesen(b));
  }

  // A character the direct writer does not draw goes through the painter, a fault of the
  // layout writes nothing: written page by page as when the list is made whole.
  void seitenweiseGemaltOderNichts() {
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("bericht.pdf"));
    const auto v = vorlageAusXml(vorlageXml(Kopf + Daten), QStringLiteral("test.fr3"), testKatalog());
    QVERIFY(v.vorlage);
    Zeilen z = reihen("A", 80);
    // One more row in Hebrew script, which according to the header comment the direct writer does
    // not draw, so the painter writes the file.
    z.add(QStringLiteral("A"), QStringLiteral("שלום"), 5);
    TabellenQuelle t({"GRUPPE", "NAME", "BETRAG", "DATUM"}, z.z);
    TabellenQuelle verein({"VEREINSNAME", "VEREINSNUMMER"}, {{Wert::ausText(QStringLiteral("Verein")), Wert::ausText(QStringLiteral("1"))}});
    QHash<QString, zv::berichte::Datenquelle*> q{{QStringLiteral("T"), &t}, {QStringLiteral("V"), &verein}};
    QString fehler;
    const auto e = pdfSeitenweise(*v.vorlage, q, QDateTime(QDate(2025, 1, 14), QTime(18, 3)), datei, {QStringLiteral("Test"), {}}, {}, &fehler);
    // Success needs both the returned status and an empty error string.
    QVERIFY2(e.ok && fehler.isEmpty(), qPrintable(e.fehler + fehler));
    QFile f(datei);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(!pdf.contains("/Creator (QEL Belvoro) /Producer (QEL Belvoro)"));  // the painter's file, not the direct one
    f.close();

    Feldkatalog k = testKatalog();
    // The catalogue gains FEHLT so the template compiles, but the table source has no such column;
    // the failure comes only while writing.
    k[QStringLiteral("T")] << QStringLiteral("FEHLT");
    const auto kaputt = vorlageAusXml(vorlageXml(QStringLiteral(R"(<band art="daten" hoehe="5" datensatz="T"><text x="0" y="0" breite="40" hoehe="5">[T."FEHLT"]</text></band>)")),
                                      QStringLiteral("test.fr3"), k);
    QVERIFY(kaputt.vorlage);
    const QString neu = ordner.filePath(QStringLiteral("neu.pdf"));
    t.vonVorn();
    verein.vonVorn();
    // The sources are rewound after the first file, so the failure arises from the missing field
    // and not from exhausted sources.
    QVERIFY(!pdfSeitenweise(*kaputt.vorlage, q, QDateTime(), neu, {}, {}, &fehler).ok);
    QCOMPARE(fehler, QStringLiteral("Das Feld „FEHLT“ fehlt in der Datenquelle „T“."));
    // After the failure neither the target file nor any temporary file may be left in the folder.
    QVERIFY(!QFileInfo::exists(neu));
    QCOMPARE(QDir(ordner.path()).entryList(QDir::Files), QStringList{QStringLiteral("bericht.pdf")});  // no temporary file left
  }

  // The rows the first run kept come back in the second as the source gave them; past the
  // limit the source is read again; a source that cannot start again is refused either way.
  void mitschnitt_data() {
    // The recording limit in the unit `Mitschnitt` takes, and whether the source agrees to start
    // again.
    QTest::addColumn<int>("grenze");
    QTest::addColumn<bool>("kannVonVorn");
    // 1 << 20 is 1048576, large enough to keep all four rows in memory; 40 is not.
    QTest::newRow("im Speicher") << (1 << 20) << true;
    QTest::newRow("über der Grenze") << 40 << true;
    QTest::newRow("Quelle kann nicht von vorn") << (1 << 20) << false;
  }
  void mitschnitt() {
    QFETCH(int, grenze);
    QFETCH(bool, kannVonVorn);
    // Wraps the table source to count calls to vonVorn and, when `kann` is false, to refuse them.
    struct Quelle : zv::berichte::TabellenQuelle {
      using TabellenQuelle::TabellenQuelle;
      bool kann = true;
      int vonVornGerufen = 0;
      // The comma operator counts the call first; the base rewind runs only when `kann` is true.
      bool vonVorn() override { return ++vonVornGerufen, kann && TabellenQuelle::vonVorn(); }
    };
    // Rows covering edge values: the qint64 limits, −0.0, 1e300, a null Wert, null against empty
    // text, a character outside the BMP, and columns whose value kind changes from row to row.
    const std::vector<std::vector<Wert>> zeilen{
        {Wert::ausText(QStringLiteral("Miete März")), Wert::ausGanz(-5), Wert::ausGeld(std::numeric_limits<qint64>::max()),
         Wert::ausZahl(0.1), Wert::ausDatum(QDate(2024, 2, 29)), Wert::ausZeit(QTime(23, 59, 58, 7)), Wert::ausBool(true)},
        {Wert::ausText(QStringLiteral("Miete März")), Wert::ausGanz(std::numeric_limits<qint64>::min()), Wert::ausGeld(-1),
         Wert::ausZahl(-0.0), Wert(), Wert::ausText(QStringLiteral("x")), Wert::ausBool(false)},
        {Wert::ausText(QString()), Wert::ausText(QStringLiteral("")), Wert::ausText(QStringLiteral("Noten 𝄞 ä")),
         Wert::ausZahl(1e300), Wert::ausDatum(QDate(1, 1, 1)), Wert::ausText(QStringLiteral("x")), Wert()},
        {Wert::ausText(QString()), Wert::ausText(QStringLiteral("ab")), Wert::ausText(QStringLiteral("Noten 𝄞 ä")),
         Wert::ausGanz(0), Wert::ausText(QStringLiteral("z")), Wert::ausText(QStringLiteral("y")), Wert()},
    };
    Quelle quelle(QStringList{"A", "B", "C", "D", "E", "F", "G"}, zeilen);
    quelle.kann = kannVonVorn;
    // Records the source's rows while they are read the first time, up to `grenze`.
    Mitschnitt m(quelle, grenze);
    // Drains the recorder through naechste and wert for all seven columns and returns the rows
    // read.
    const auto lesen = [&m] {
      std::vector<std::vector<Wert>> z;
      while (m.naechste()) {
        z.emplace_back();
        for (int i = 0; i < 7; ++i) z.back().push_back(m.wert(i));
      }
      return z;
    };
    // Compares kind, integer, bits of the double (memcmp, so −0.0 and 0.0 differ) and text,
    // including null against empty, so any loss in the replay shows.
    const auto gleich = [](const std::vector<std::vector<Wert>>& a, const std::vector<std::vector<Wert>>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < a[i].size(); ++j) {
          const Wert &x = a[i][j], &y = b[i][j];
          if (x.art != y.art || x.ganz != y.ganz || std::memcmp(&x.zahl, &y.zahl, sizeof x.zahl) != 0 || x.text != y.text ||
              x.text.isNull() != y.text.isNull())
            return false;
        }
      return true;
    };
    // The first pass reads the live source and must pass every value through unchanged.
    QVERIFY(gleich(lesen(), zeilen));
    // The recorder's rewind reports whether the source could start again, and even rows held in
    // memory do not make up for a refusal.
    QCOMPARE(m.vonVorn(), kannVonVorn);
    // Exactly one rewind of the source per recorder rewind, whether the rows come from memory or
    // not.
    QCOMPARE(quelle.vonVornGerufen, 1);
    if (!kannVonVorn) return;
    // Only the 1 << 20 limit keeps the rows in memory; with 40 the second pass reads the source
    // again.
    QCOMPARE(m.ausSpeicher(), grenze > 1000);
    QVERIFY(gleich(lesen(), zeilen));
    // A third pass after a further rewind must again give identical rows.
    QVERIFY(m.vonVorn());
    QVERIFY(gleich(lesen(), zeilen));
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
    // FEHLT is made known to the catalogue so the template passes compilation, and the error comes
    // from the data source lacking that column.
    k[QStringLiteral("T")] << QStringLiteral("FEHLT");
    // The catalogue declares source X, but the rows passed in provide no X, giving the
    // missing-source message.
    k[QStringLiteral("X")] = QStringList{"A"};
    QString fehler;
    // Layout must fail and report the expected message through `fehler`.
    QVERIFY(!aufbereitet(vorlageXml(baender), reihen("A", 1), &fehler, k));
    QCOMPARE(fehler, meldung);
  }
};

// Generates main for the test class; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestAufbereitung)
#include "tst_aufbereitung.moc"
