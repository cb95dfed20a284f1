// Templates anyone can hand a treasurer: whatever they hold, loading and layout end soon,
// with the pages or with a message naming the fault.
#include "BerichtHilfe.h"

#include <QTemporaryDir>
#include <sys/stat.h>

using namespace zv::bericht;
using namespace zv::test;

namespace {

// Builds a template with one data band over record set T holding a single 40-wide text object. The
// content is passed through toHtmlEscaped so quotes, ampersands and angle brackets reach the
// parser as text, while the attribute string is pasted raw into the tag, so callers must hand it
// in as finished XML.
QByteArray mitText(const QString& inhalt, const QString& attribute = {}) {
  return vorlageXml(QStringLiteral("<band art=\"daten\" hoehe=\"5\" datensatz=\"T\">"
                                   "<text x=\"0\" y=\"0\" breite=\"40\" hoehe=\"5\" %1>%2</text></band>")
                        .arg(attribute, inhalt.toHtmlEscaped()));
}

// Joins n copies of glied with op between them, for example kette("1", "+", 3) gives "1+1+1". n of
// zero gives an empty string, and the reserve is one op larger than needed.
QString kette(const QString& glied, const QString& op, int n) {
  QString s;
  s.reserve((glied.size() + op.size()) * n);
  for (int i = 0; i < n; ++i) s += (i ? op : QString()) + glied;
  return s;
}

}  // namespace

// Each slot feeds a hostile or oversized template to the loader or the layout and checks that it
// ends with pages or with the exact message.
class TestVorlagengrenzen : public QObject {
  Q_OBJECT
 private slots:
  // Long operator chains are refused at load, wherever an expression stands: the chain in
  // a condition was followed to its end already while loading.
  void ketten_data() {
    // Every row puts one very long expression on the same template line, so the one message prefix
    // in ketten fits all of them.
    QTest::addColumn<QByteArray>("xml");
    // One hundred thousand ones joined by 99,999 plus signs make about 200,000 characters.
    QTest::newRow("Plus-Kette im Text (200 KB)")
        << mitText(QLatin1Char('[') + kette(QStringLiteral("1"), QStringLiteral("+"), 100000) + QLatin1Char(']'));
    QTest::newRow("AND-Kette in sichtbar-wenn")
        << mitText(QStringLiteral("x"), QStringLiteral("sichtbar-wenn=\"%1\"").arg(kette(QStringLiteral("1"), QStringLiteral(" AND "), 40000)));
    QTest::newRow("OR-Kette in der Gruppenbedingung")
        << vorlageXml(QStringLiteral("<band art=\"gruppenkopf\" hoehe=\"5\" bedingung=\"%1\"/>"
                                     "<band art=\"daten\" hoehe=\"5\" datensatz=\"T\"/>")
                          .arg(kette(QStringLiteral("T.&quot;GRUPPE&quot;"), QStringLiteral(" OR "), 40000)));
    // A run of 100,000 unary minus signs before a single 1 nests without any binary operator.
    QTest::newRow("Vorzeichen-Kette") << mitText(QLatin1Char('[') + QStringLiteral("-").repeated(100000) + QStringLiteral("1]"));
  }
  void ketten() {
    QFETCH(QByteArray, xml);
    QString fehler;
    // One record is enough, because the template must be refused before any data is read.
    QVERIFY(!aufbereitet(xml, Zeilen().add("A", "a", 1), &fehler));
    QVERIFY2(fehler.startsWith(QStringLiteral("Die Berichtsvorlage „test.fr3“ ist fehlerhaft, Zeile 4: ")), qPrintable(fehler.left(200)));
    QVERIFY2(fehler.contains(QStringLiteral("zu tief verschachtelt")), qPrintable(fehler.left(200)));
  }

  // A long word is cut by characters in linear time. Cubic cutting took minutes for 3,000
  // characters in a 3 mm column; here it is 100,000 characters.
  void langesWortLinear() {
    // Widths are measured with the default font at the reference resolution, the same metrics that
    // umbrechen gets.
    const QFontMetricsF fm = referenzMetrik(schriftFont(Schrift{}));
    QString wort;
    for (int i = 0; i < 100000; ++i) wort += QChar(u'a' + i % 26);
    // This character lies outside the basic plane, so it is stored as a high and low surrogate
    // pair that must stay together.
    wort += QString::fromUcs4(U"\U0001F600");  // a pair never split
    const int breite = 300;
    // The column width appears to be in hundredths of a millimetre, so 300 is the 3 mm column. It
    // is turned into reference pixels through the 25.4 mm inch.
    const double max = breite * ReferenzDpi / 2540.0;
    const QStringList zeilen = umbrechen(wort, breite, fm);
    // The joined pieces must equal the word exactly, with nothing dropped, doubled or inserted at
    // the cuts.
    QCOMPARE(zeilen.join(QString()), wort);
    QVERIFY(zeilen.size() > 1000);
    for (const QString& z : zeilen) {
      QVERIFY(!z.isEmpty());
      // A piece may only overflow when it cannot be cut further: a single character or the whole
      // surrogate pair.
      QVERIFY(z.size() == 1 || z == QString::fromUcs4(U"\U0001F600") || fm.horizontalAdvance(z) <= max);
      // No piece may start with a low surrogate, which would mean a pair was split.
      QVERIFY(!z.front().isLowSurrogate());
    }
    // every piece takes as much as fits
    for (qsizetype i = 0; i + 1 < zeilen.size(); ++i)
      if (!zeilen[i + 1].front().isHighSurrogate()) QVERIFY(fm.horizontalAdvance(zeilen[i] + zeilen[i + 1].front()) > max);
  }

  // In a template: 20,000 characters in a 40 mm column grow the band and are all printed.
  void langesWortInDerVorlage() {
    // The 22-character word repeated 1000 times gives 22,000 characters with no space to break at.
    const QString wort = QStringLiteral("Beitragsrückerstattung").repeated(1000);
    const auto l = aufbereitet(mitText(wort, QStringLiteral("umbruch=\"ja\" wachsen=\"ja\"")), Zeilen().add("A", "a", 1));
    QVERIFY(l);
    QString gedruckt;
    for (const auto& g : texte(*l)) gedruckt += g.text;
    // Dropping the line breaks compares only the printed characters, wherever the layout cut the
    // lines.
    gedruckt.remove(QLatin1Char('\n'));
    QCOMPARE(gedruckt, wort);
  }

  // Each row pairs a template with the full message expected back, including the line number where
  // the loader stops.
  void ungueltigeVorlagen_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("meldung");
    const QString kopf = QStringLiteral("Die Berichtsvorlage „test.fr3“ ist fehlerhaft, ");
    QByteArray doctype = vorlageXml(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"40\" hoehe=\"5\">&xxe;</text></band>"));
    doctype.replace("<bericht ", "<!DOCTYPE bericht [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n<bericht ");
    QTest::newRow("DOCTYPE mit Entität") << doctype << kopf + QStringLiteral("Zeile 2: eine Dokumenttyp-Deklaration (DOCTYPE) ist nicht erlaubt.");
    QByteArray nurDoctype = vorlageXml({});
    // Even a bare declaration without any entity is refused, so the check is on the declaration
    // itself.
    nurDoctype.replace("<bericht ", "<!DOCTYPE bericht>\n<bericht ");
    QTest::newRow("DOCTYPE ohne Entität") << nurDoctype << kopf + QStringLiteral("Zeile 2: eine Dokumenttyp-Deklaration (DOCTYPE) ist nicht erlaubt.");
    // Found by fuzzing: in UTF-7 the text decoded to characters that, once saved, no longer loaded.
    QByteArray utf7 = mitText(QStringLiteral("JEFM(Bu+c++++berichJJJJJJJJJJJJJJJJJJJJJJJJJNJJJJJJJJJJJJJJJJJJJJJJJJJJJsssssssssss"
                                             "ssssssssssssssssssstsh+++++++ngen.\"BETRAG\"f]"));
    utf7.replace("encoding=\"UTF-8\"", "encoding=\"UTF-7\"");
    QTest::newRow("UTF-7") << utf7 << kopf + QStringLiteral("Zeile 1: die Vorlage muss in UTF-8 gespeichert sein, angegeben ist „UTF-7“.");
    QTest::newRow("Schriftgröße nan") << mitText(QStringLiteral("x"), QStringLiteral("groesse=\"nan\""))
                                      << kopf + QStringLiteral("Zeile 4: ungültige Schriftgröße.");
    // Margin faults name no line, since they concern the page as a whole rather than one element.
    QTest::newRow("Rand von 1000 mm")
        << vorlageXml({}, QStringLiteral("<seite rand-links=\"1000\"/>")) << kopf + QStringLiteral("die Seitenränder lassen keinen Platz auf der Seite.");
    QTest::newRow("Ränder breiter als die Seite")
        << vorlageXml({}, QStringLiteral("<seite rand-links=\"150\" rand-rechts=\"60\"/>"))
        << kopf + QStringLiteral("die Seitenränder lassen keinen Platz auf der Seite.");
    // In landscape the top and bottom margins are checked against the turned page's height.
    QTest::newRow("Ränder quer höher als die Seite")
        << vorlageXml({}, QStringLiteral("<seite ausrichtung=\"quer\" rand-oben=\"150\" rand-unten=\"60\"/>"))
        << kopf + QStringLiteral("die Seitenränder lassen keinen Platz auf der Seite.");
    QTest::newRow("negativer Rand") << vorlageXml({}, QStringLiteral("<seite rand-oben=\"-5\"/>"))
                                    << kopf + QStringLiteral("ein Seitenrand ist negativ.");
    QTest::newRow("Band höher als die Seite") << vorlageXml(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"900\"/>"))
                                              << kopf + QStringLiteral("Zeile 4: das Band ist höher als die Seite.");
    // The text's own x="0" is removed so that only x="800" remains and the element carries no
    // duplicate attribute.
    QTest::newRow("Objekt weit außerhalb") << mitText(QStringLiteral("x"), QStringLiteral("x=\"800\"")).replace("x=\"0\" ", "")
                                           << kopf + QStringLiteral("Zeile 4: Lage oder Größe des Objekts passt nicht auf die Seite.");
    QTest::newRow("Objekt breiter als die Seite")
        << vorlageXml(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><linie x=\"0\" y=\"0\" breite=\"999\" hoehe=\"0\"/></band>"))
        << kopf + QStringLiteral("Zeile 4: Lage oder Größe des Objekts passt nicht auf die Seite.");
    QTest::newRow("negative Strichstärke")
        << vorlageXml(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\"><linie x=\"0\" y=\"0\" breite=\"9\" hoehe=\"0\" staerke=\"-3\"/></band>"))
        << kopf + QStringLiteral("Zeile 4: Lage oder Größe des Objekts passt nicht auf die Seite.");
    QString viele;
    for (int i = 0; i < 100000; ++i) viele += QStringLiteral("<linie x=\"0\" y=\"0\" breite=\"1\" hoehe=\"0\"/>\n");
    QTest::newRow("100.000 Objekte") << vorlageXml(QStringLiteral("<band art=\"berichtskopf\" hoehe=\"5\">\n%1</band>").arg(viele))
                                     << kopf + QStringLiteral("Zeile 2005: mehr als 2000 Objekte.");
    QTest::newRow("zu viele Bänder") << vorlageXml(QStringLiteral("<band art=\"gruppenfuss\" hoehe=\"5\"/>\n").repeated(1000))
                                     << kopf + QStringLiteral("Zeile 30: mehr als 26 Bänder.");
  }
  void ungueltigeVorlagen() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, meldung);
    // The file name given here is the one quoted in every expected message.
    const auto e = vorlageAusXml(xml, QStringLiteral("test.fr3"), testKatalog());
    QVERIFY(!e.vorlage);
    QCOMPARE(e.fehler, meldung);
  }

  // A sum of money that would leave the 64-bit range is an error, not a wrapped amount.
  void geldUeberlaufImBericht() {
    // The sum is over BETRAG times 10^14. Already 123456 × 10^14 is about 1.2 × 10^19, above the
    // largest signed 64-bit value of about 9.2 × 10^18.
    const QByteArray xml = vorlageXml(QStringLiteral(
        "<band art=\"daten\" hoehe=\"5\" datensatz=\"T\"/>"
        "<band art=\"zusammenfassung\" hoehe=\"5\"><text x=\"0\" y=\"0\" breite=\"80\" hoehe=\"5\">"
        "[SUM(T.&quot;BETRAG&quot; * 100000000000000)]</text></band>"));
    QString fehler;
    QVERIFY(!aufbereitet(xml, Zeilen().add("A", "a", 123456).add("A", "b", 777777), &fehler));
    QCOMPARE(fehler, QStringLiteral("Ein Betrag oder eine Zahl im Bericht ist zu groß für eine genaue Rechnung."));
    // the same sum without the factor prints
    QByteArray gut = xml;
    gut.replace(" * 100000000000000", "");
    const auto l = aufbereitet(gut, Zeilen().add("A", "a", 123456).add("A", "b", 777777));
    QVERIFY(l);
    // 123456 + 777777 = 901233 is printed as 9.012,33, so amounts are held in hundredths and
    // formatted with a German thousands point and decimal comma.
    QCOMPARE(texteVon(*l, BandArt::Zusammenfassung), QStringList{QStringLiteral("9.012,33")});
  }

  // Neither a pipe nor an oversized file under a template's name holds the program up.
  void keineGewoehnlicheDatei() {
    // The temporary directory and everything made in it are removed when d goes out of scope.
    QTemporaryDir d;
    const QString rohr = d.filePath(QStringLiteral("Kontenplan.fr3"));
    // A named pipe opened for reading waits for a writer, so the loader must notice the file type
    // before it tries to read.
    QCOMPARE(mkfifo(QFile::encodeName(rohr).constData(), 0600), 0);
    auto e = vorlageLaden(rohr, testKatalog());
    QVERIFY(!e.vorlage);
    QCOMPARE(e.fehler, QStringLiteral("Die Berichtsvorlage „Kontenplan.fr3“ kann nicht gelesen werden: sie ist keine gewöhnliche Datei."));

    const QString gross = d.filePath(QStringLiteral("Hauptbuch.fr3"));
    QFile f(gross);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Resizing makes a 17 MB file without writing data, just over the 16 MB limit named in the
    // message.
    QVERIFY(f.resize(17 * 1024 * 1024));
    f.close();
    e = vorlageLaden(gross, testKatalog());
    QVERIFY(!e.vorlage);
    QCOMPARE(e.fehler, QStringLiteral("Die Berichtsvorlage „Hauptbuch.fr3“ ist zu groß (mehr als 16 MB)."));
  }
};

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestVorlagengrenzen)
#include "tst_vorlagengrenzen.moc"
