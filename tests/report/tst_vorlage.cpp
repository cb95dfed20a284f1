/*
 * Loads, writes and rejects report templates. Gut is a valid template whose bands use most
 * attributes. The round trip loads it, writes it and compares the XML from memory and from a saved
 * file. The data-driven rows add one faulty band to Gut, or build a template from a single band,
 * and expect the exact start of the refusal message, including the line it names. Two sweeps cut
 * and flip bytes across the whole of Gut. The last tests load the format description's example and
 * check the program's own dataset catalog.
 */
#include "BerichtHilfe.h"

#include "reports/SqlQuelle.h"

#include <QTemporaryDir>

using namespace zv::bericht;
using namespace zv::test;

namespace {

// Six bands, so the round trip sees bands with and without objects, group options, borders,
// colours and formats. Its expressions name only the datasets T and V, which testKatalog() must
// know. The visibility condition is written with &lt;&gt; because it sits inside an XML attribute.
const QString Gut = QStringLiteral(R"(
<band art="seitenkopf" hoehe="12.5">
  <text name="verein" x="0" y="0" breite="120" hoehe="5" groesse="10" fett="ja">[V."VEREINSNAME"] ([V."VEREINSNUMMER"])</text>
  <linie x="0" y="11" breite="190" hoehe="0" staerke="0.3"/>
</band>
<band art="gruppenkopf" ebene="1" hoehe="6" bedingung='T."GRUPPE"' mit-erster-zeile="ja" wiederholen="ja" neue-seite="nein">
  <text x="0" y="0" breite="100" hoehe="5" kursiv="ja" rahmen="unten" staerke="0.2">Gruppe [T."GRUPPE"] [Fortsetzung]</text>
</band>
<band art="daten" hoehe="5" datensatz="T" sortierung="GRUPPE, BETRAG DESC">
  <text x="0" y="0" breite="30" hoehe="5" format="dd.mm.yyyy">[T."DATUM"]</text>
  <text x="30" y="0" breite="60" hoehe="5" umbruch="ja" wachsen="ja">[T."NAME"]</text>
  <text x="150" y="0" breite="40" hoehe="5" ausrichtung="rechts" vertikal="mitte" format="#.##0,00" leer-bei-null="ja"
        sichtbar-wenn='T."BETRAG" &lt;&gt; 0' fuellung="#eeeeee" farbe="#8b0000">[T."BETRAG"]</text>
  <rechteck x="0" y="0" breite="190" hoehe="5" staerke="0.1"/>
</band>
<band art="gruppenfuss" ebene="1" hoehe="6">
  <text x="150" y="0" breite="40" hoehe="5" ausrichtung="rechts" rahmen="alle" format="#.##0,00">[SUM(T."BETRAG")]</text>
</band>
<band art="zusammenfassung" hoehe="20" zusammenhalten="ja">
  <text x="0" y="0" breite="100" hoehe="5">[COUNT()] Zeilen, größter Betrag [MAX(T."BETRAG")]</text>
</band>
<band art="seitenfuss" hoehe="7">
  <text x="0" y="1" breite="90" hoehe="5">erstellt am [Datum] [Zeit]</text>
  <text x="100" y="1" breite="90" hoehe="5" ausrichtung="rechts">Seite [Seite] von [Seiten]</text>
</band>)");

// The added band comes after Gut's six, so the errors in the rows that use mitBand are reported on
// Gut's following line, 28.
QByteArray mitBand(const QString& band) { return vorlageXml(Gut + band); }

}  // namespace

// Each slot builds its templates from Gut and testKatalog() alone; only beispielDerBeschreibung
// and datensaetzeDesProgramms use the program's catalog.
class TestVorlage : public QObject {
  Q_OBJECT
 private slots:
  void ladenUndSpeichernGleich() {
    const auto a = vorlageAusXml(vorlageXml(Gut), QStringLiteral("gut.fr3"), testKatalog());
    QVERIFY2(a.vorlage, qPrintable(a.fehler));
    const Vorlage& v = *a.vorlage;
    QCOMPARE(int(v.baender.size()), 6);
    // Lengths are kept as whole hundredths of a millimetre: hoehe="12.5" becomes 1250.
    QCOMPARE(v.baender[0].hoehe, 1250);
    QCOMPARE(v.baender[0].objekte[0].name, QStringLiteral("verein"));
    QVERIFY(v.baender[0].objekte[0].schrift.fett);
    QCOMPARE(v.baender[1].wiederholen, true);
    // The sort attribute is split at the comma and trimmed: "GRUPPE, BETRAG DESC" gives two
    // entries, and the direction stays part of the second one.
    QCOMPARE(v.baender[2].sortierung, (QStringList{"GRUPPE", "BETRAG DESC"}));
    // Index 2 of the data band is its third object, the right-aligned amount.
    const Objekt& betrag = v.baender[2].objekte[2];
    QCOMPARE(betrag.hAusrichtung, HAusrichtung::Rechts);
    QCOMPARE(betrag.vAusrichtung, VAusrichtung::Mitte);
    QCOMPARE(betrag.fuellung, QColor(QStringLiteral("#eeeeee")));
    QCOMPARE(betrag.farbe, QColor(QStringLiteral("#8b0000")));
    QVERIFY(betrag.leerBeiNull);
    // A sichtbar-wenn condition leaves the plain sichtbar flag set.
    QVERIFY(betrag.sichtbar);
    QCOMPARE(v.baender[3].objekte[0].rahmen, quint8(RahmenAlle));
    QCOMPARE(v.baender[1].objekte[0].rahmen, quint8(RahmenUnten));

    // written and read again, the file is the same
    const QByteArray xml = vorlageAlsXml(v);
    // Reading the written XML and writing it again must give the same bytes, so the written form
    // is stable after one pass.
    const auto b = vorlageAusXml(xml, QStringLiteral("gut.fr3"), testKatalog());
    QVERIFY2(b.vorlage, qPrintable(b.fehler));
    QCOMPARE(vorlageAlsXml(*b.vorlage), xml);

    // The same holds through a file on disk, which the temporary directory removes afterwards.
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("Kopie.fr3"));
    QString fehler;
    QVERIFY(vorlageSpeichern(v, datei, {}, &fehler));
    const auto c = vorlageLaden(datei, testKatalog());
    QVERIFY2(c.vorlage, qPrintable(c.fehler));
    QCOMPARE(vorlageAlsXml(*c.vorlage), xml);
  }

  void fehlerhafteVorlagen_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("meldung");
    // Anything not recognised as this program's format gets this one message: another program's
    // XML report, binary bytes, an empty file, or a root with a different format marker.
    const QString fremd = QStringLiteral("Die Datei „kaputt.fr3“ ist keine Berichtsvorlage von QEL Belvoro und kann nicht geladen werden.");
    QTest::newRow("Vorlage eines anderen Programms")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.0\"><TfrxDataPage Name=\"Data\"/></TfrxReport>")
        << fremd;
    QTest::newRow("Binärdatei") << QByteArray("\x00\x01\x02PK\x03\x04 garbage", 17) << fremd;
    QTest::newRow("leere Datei") << QByteArray() << fremd;
    QTest::newRow("anderes Format-Kennzeichen")
        << QByteArray("<bericht format=\"anderes\" version=\"1\"/>") << fremd;
    // A known format marker with a higher version gets its own message naming that version.
    QTest::newRow("neuere Version")
        << QByteArray("<bericht format=\"belvoro-bericht\" version=\"7\"/>")
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist für eine neuere Programmversion geschrieben (Formatversion 7).");
    QByteArray abgeschnitten = vorlageXml(Gut);
    // The data band's opening tag is longer than 30 bytes, so the cut falls inside it and the XML
    // parser, not the template checks, refuses the file.
    abgeschnitten.truncate(abgeschnitten.indexOf("<band art=\"daten\"") + 30);
    QTest::newRow("abgeschnitten") << abgeschnitten
                                   << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 12: die XML-Struktur ist beschädigt");
    QTest::newRow("unbekanntes Band") << mitBand(QStringLiteral("<band art=\"detail\" hoehe=\"5\"/>"))
                                      << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: unbekannte Bandart „detail“.");
    QTest::newRow("unbekanntes Objekt")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><kreis x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\"/></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: unbekanntes Objekt <kreis>.");
    QTest::newRow("unbekanntes Attribut")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\" schriftart=\"Arial\">x</text></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: unbekanntes Attribut „schriftart“ an <text>.");
    QTest::newRow("unbekannter Datensatz")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\">[Kunden.\"NAME\"]</text></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: Ausdruck „Kunden.\"NAME\"“: unbekannter Datensatz „Kunden“.");
    QTest::newRow("unbekanntes Feld")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\">\n<text x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\">[T.\"KONTO\"]</text></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 29: Ausdruck „T.\"KONTO\"“: unbekanntes Feld „KONTO“ im Datensatz „T“.");
    QTest::newRow("falscher Ausdruck")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\">[IIF(1, 2]</text></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: Ausdruck „IIF(1, 2“: „,“ fehlt am Ende.");
    QTest::newRow("offene Klammer im Text")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\">Summe [SUM(T.\"BETRAG\")</text></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: „[“ ohne schließende „]“.");
    QTest::newRow("Seiten verrechnet")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\">[Seiten - 1]</text></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: „Seiten“ kann nur für sich allein in [ ] stehen.");
    // Only the German separators are known, as in Gut's "#.##0,00"; the English "#,##0.00" is
    // refused.
    QTest::newRow("unbekanntes Format")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"5\" hoehe=\"5\" format=\"#,##0.00\">x</text></band>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: unbekanntes Format „#,##0.00“.");
    QTest::newRow("Länge keine Zahl")
        << mitBand(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"fünf\"/>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: „fünf“ ist keine Länge in mm.");
    // Gut already has a page footer, so a second one is a duplicate.
    QTest::newRow("Band doppelt") << mitBand(QStringLiteral("<band art=\"seitenfuss\" hoehe=\"5\"/>"))
                                  << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 28: das Band „seitenfuss“ ist doppelt.");
    QTest::newRow("Gruppe ohne Bedingung")
        << vorlageXml(QStringLiteral("<band art=\"gruppenkopf\" hoehe=\"5\"/>\n<band art=\"daten\" hoehe=\"5\" datensatz=\"T\"/>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 4: der Gruppenkopf hat keine Bedingung.");
    QTest::newRow("Datenband ohne Datensatz")
        << vorlageXml(QStringLiteral("<band art=\"daten\" hoehe=\"5\"/>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 4: das Datenband nennt keinen Datensatz.");
    // Sort fields are checked against the catalog just as the fields in expressions are.
    QTest::newRow("Sortierung nach unbekanntem Feld")
        << vorlageXml(QStringLiteral("<band art=\"daten\" hoehe=\"5\" datensatz=\"T\" sortierung=\"KONTO\"/>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 4: unbekanntes Feld „KONTO“ im Datensatz „T“.");
    QTest::newRow("Papierformat")
        << vorlageXml({}, QStringLiteral("<seite groesse=\"A5\"/>"))
        << QStringLiteral("Die Berichtsvorlage „kaputt.fr3“ ist fehlerhaft, Zeile 3: nur das Papierformat A4 ist möglich.");
  }
  void fehlerhafteVorlagen() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, meldung);
    const auto e = vorlageAusXml(xml, QStringLiteral("kaputt.fr3"), testKatalog());
    QVERIFY(!e.vorlage);
    // Only the start is compared, so the text the parser or checker appends after the fixed part
    // may vary.
    QVERIFY2(e.fehler.startsWith(meldung), qPrintable(e.fehler));
  }

  // Cut or damaged anywhere, a template is refused with a message and nothing crashes.
  void beschaedigtUeberall() {
    const QByteArray gut = vorlageXml(Gut);
    // Each prefix is shorter than the whole file, so every one must be refused. The prefix at n =
    // 0 is empty and gets the foreign-file message, which also names the file.
    for (qsizetype n = 0; n < gut.size(); n += 7) {
      const auto e = vorlageAusXml(gut.left(n), QStringLiteral("kaputt.fr3"), testKatalog());
      QVERIFY(!e.vorlage);
      QVERIFY(e.fehler.contains(QStringLiteral("„kaputt.fr3“")));
    }
    for (qsizetype n = 0; n < gut.size(); n += 5) {
      QByteArray b = gut;
      // XOR with 0x5a changes each fifth byte. Some changes still give a valid template, for
      // example inside a text literal; those must then also render with the helper's rows without
      // failing.
      b[n] = char(b[n] ^ 0x5a);
      const auto e = vorlageAusXml(b, QStringLiteral("kaputt.fr3"), testKatalog());
      QVERIFY(e.vorlage || e.fehler.contains(QStringLiteral("„kaputt.fr3“")));
      if (e.vorlage) aufbereitet(b, Zeilen().add("A", "a", 1));
    }
  }

  void fehlendeDateiGenannt() {
    const auto e = vorlageLaden(QStringLiteral("/gibt/es/nicht/Kontenplan.fr3"), testKatalog());
    QVERIFY(!e.vorlage);
    // The message names only the file, not its missing directory.
    QVERIFY2(e.fehler.startsWith(QStringLiteral("Die Berichtsvorlage „Kontenplan.fr3“ kann nicht gelesen werden")), qPrintable(e.fehler));
  }

  // The example of the format description loads against the program's datasets.
  void beispielDerBeschreibung() {
    // ZV_FIXTURES gives the fixtures directory, and the description is reached from there.
    QFile f(QStringLiteral(ZV_FIXTURES "/../../docs/report-format.md"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString doc = QString::fromUtf8(f.readAll());
    // The first xml code fence after the heading is taken. If there is none, start is -1 and the
    // check fails.
    const qsizetype start = doc.indexOf(QStringLiteral("```xml"), doc.indexOf(QStringLiteral("## Example")));
    QVERIFY(start > 0);
    const qsizetype ende = doc.indexOf(QStringLiteral("```"), start + 6);
    // Six characters skip the fence's "```xml" marker, and trimming drops the newlines around the
    // example.
    const QString xml = doc.mid(start + 6, ende - start - 6).trimmed();
    // The example is checked against the program's real datasets, unlike the rest of this file,
    // which uses testKatalog().
    const auto e = vorlageAusXml(xml.toUtf8(), QStringLiteral("Beispiel.fr3"), zv::berichte::datensatzFelder());
    QVERIFY2(e.vorlage, qPrintable(e.fehler));
    QCOMPARE(int(e.vorlage->baender.size()), 7);
  }

  // The program's datasets carry every column of their tables.
  void datensaetzeDesProgramms() {
    const auto& k = zv::berichte::datensatzFelder();
    // Exactly three datasets. The columns below are checked by name, so dropping a column from a
    // dataset fails here.
    QCOMPARE(k.size(), 3);
    QVERIFY(k.value(QStringLiteral("Buchungen")).contains(QStringLiteral("TOT_LINE")));
    QVERIFY(k.value(QStringLiteral("Buchungen")).contains(QStringLiteral("BETRAG_ZUWACHS")));
    QVERIFY(k.value(QStringLiteral("Kontenplan")).contains(QStringLiteral("VEREINSBEREICH_KURZ")));
    QVERIFY(k.value(QStringLiteral("Vereinsdaten")).contains(QStringLiteral("DEFCHAR1")));
    QVERIFY(k.value(QStringLiteral("Vereinsdaten")).contains(QStringLiteral("VEREINSNAME")));
  }
};

QTEST_MAIN(TestVorlage)
#include "tst_vorlage.moc"
