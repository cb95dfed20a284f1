/*
 * Tests that a laid-out report (a Seitenliste built by aufbereitet from a template plus rows)
 * exports correctly in every format. CSV, TXT, HTML, RTF and SpreadsheetML are compared byte for
 * byte with golden files. PDF, XLSX, JPEG and BMP are written through exportieren and then
 * inspected with external programs (pdftotext, qpdf, pdfinfo, pdftoppm, unzip). Each test builds
 * its own list from fixtur or aufbereitet and can alter it freely, so the tests share only the
 * fixture files on disk. Further tests cover the direct PDF writer pdfDirekt and its fallback to
 * painting, write failures, and replacing an existing target.
 */
#include "BerichtHilfe.h"

#include "report/Export.h"
#include "report/PdfDirekt.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zv::bericht;
using namespace zv::test;

namespace {

// ZV_FIXTURES is a string literal macro that is joined to this literal at compile time; the
// trailing slash lets callers append bare file names.
const QString Fixtures = QStringLiteral(ZV_FIXTURES "/report/");

// The fixture report: two groups, an empty amount, text with ; " € and umlauts.
std::shared_ptr<Seitenliste> fixtur() {
  QFile f(Fixtures + QStringLiteral("bericht.fr3"));
  // A missing template gives nullptr, and every caller checks it with QVERIFY(l), so the test
  // fails instead of dereferencing null.
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  Zeilen z;
  // Amounts are in cents. 15000 prints as 150,00 and -123456 as -1.234,56, and the four together
  // sum to -103456, which prints as the total -1.034,56 that the PDF test looks for.
  z.add(QStringLiteral("Einnahmen"), QStringLiteral("Beitrag März; Müller"), 15000)
      .add(QStringLiteral("Einnahmen"), QStringLiteral("Spende \"Sommerfest\" 50 €"), 5000)
      .add(QStringLiteral("Einnahmen"), QStringLiteral("Nullbuchung"), 0)
      .add(QStringLiteral("Ausgaben"), QStringLiteral("Büromaterial {Papier} \\ Toner"), -123456);
  return aufbereitet(f.readAll(), z);
}

QByteArray lies(const QString& datei) {
  QFile f(datei);
  // An unreadable file gives an empty array, so a missing golden file makes the comparison fail
  // rather than abort the run.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns an empty string when the program is not on PATH; callers test isEmpty.
QString programm(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

}  // namespace

class TestExport : public QObject {
  Q_OBJECT
 private slots:
  // Golden files; ZV_GOLDEN_SCHREIBEN=1 writes them anew after a deliberate change.
  void goldeneDateien_data() {
    QTest::addColumn<QString>("datei");
    QTest::newRow("CSV") << "bericht.csv";
    QTest::newRow("TXT") << "bericht.txt";
    QTest::newRow("HTML") << "bericht.html";
    QTest::newRow("RTF") << "bericht.rtf";
    QTest::newRow("SpreadsheetML") << "bericht.xml";
  }
  void goldeneDateien() {
    QFETCH(QString, datei);
    auto l = fixtur();
    QVERIFY(l);
    QByteArray ist;
    // The extension picks the exporter, and the last else catches .xml for SpreadsheetML.
    if (datei.endsWith(QLatin1String(".csv"))) ist = alsCsv(*l);
    else if (datei.endsWith(QLatin1String(".txt"))) ist = alsTxt(*l);
    else if (datei.endsWith(QLatin1String(".html"))) ist = alsHtml(*l);
    else if (datei.endsWith(QLatin1String(".rtf"))) ist = alsRtf(*l);
    else ist = alsSpreadsheetMl(*l);
    const QString pfad = Fixtures + datei;
    // The file is written before the comparison, so with the variable set the comparison only
    // confirms the write; a failed open fails the test.
    if (qEnvironmentVariableIsSet("ZV_GOLDEN_SCHREIBEN")) {
      QFile f(pfad);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(ist);
    }
    QCOMPARE(ist, lies(pfad));
  }

  void csvRegeln() {
    auto l = fixtur();
    QVERIFY(l);
    const QByteArray csv = alsCsv(*l);
    // The split is on '\n', so with CRLF line ends each piece keeps its trailing '\r'.
    const QList<QByteArray> zeilen = csv.split('\n');
    QVERIFY(csv.contains("\r\n"));
    QVERIFY(csv.contains("\"Spende \"\"Sommerfest\"\" 50 \x80\""));  // € as 0x80, quoted because of the quote
    // The ';' forces quoting, and ä and ü appear as the single Windows-1252 bytes 0xe4 and 0xfc.
    QVERIFY(csv.contains("\"Beitrag M\xe4rz; M\xfcller\""));
    // The decimal comma is kept and there is no digit grouping, so the value stays numeric for
    // spreadsheet import.
    QVERIFY(csv.contains(";-1234,56"));  // no thousands point
    QVERIFY(!csv.contains("1.234,56"));
    // page header and footer once
    QCOMPARE(csv.count("TESTBERICHT"), qsizetype(1));
    QCOMPARE(csv.count("Seite 1 von 1"), qsizetype(1));
    QVERIFY(zeilen.size() > 8);
  }

  void rtfNurSiebenBit() {
    auto l = fixtur();
    QVERIFY(l);
    const QByteArray rtf = alsRtf(*l);
    // With code page 1252 declared, non-ASCII characters go out as \'xx escapes of their 1252
    // byte: ü becomes \'fc and € becomes \'80.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    for (const char c : rtf) QVERIFY(uchar(c) < 128);
    QVERIFY(rtf.contains("M\\'fcller"));
    QVERIFY(rtf.contains("\\{Papier\\} \\\\ Toner"));
    QVERIFY(rtf.contains("\\'80"));
    // Every table row opened by \trowd must be closed by \row and CRLF.
    QCOMPARE(rtf.count("\\trowd"), rtf.count("\\row\r\n"));
    // groups balanced once the escaped braces are left out
    QByteArray ohne = rtf;
    // Escaped backslashes must be removed first. Otherwise a literal backslash followed by a real
    // group brace would read as an escaped brace and be dropped, unbalancing the count.
    ohne.replace("\\\\", "").replace("\\{", "").replace("\\}", "");
    QCOMPARE(ohne.count('{'), ohne.count('}'));
  }

  void pdf() {
    // QFAIL rather than a skip: missing tools count as a failure, not a pass.
    if (programm("pdftotext").isEmpty() || programm("qpdf").isEmpty()) QFAIL("pdftotext and qpdf are needed (scripts/install-deps.sh)");
    auto l = fixtur();
    QVERIFY(l);
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("Testbericht_4711_2024.pdf"));
    // The first string of the pair is checked as the PDF title by pdfinfo below.
    const auto e = exportieren(*l, Exportformat::Pdf, datei, {QStringLiteral("Testbericht"), QStringLiteral("Kassenwart")}, {});
    QVERIFY2(e.ok, qPrintable(e.fehler));
    QVERIFY(lies(datei).startsWith("%PDF-"));

    QProcess p;
    // -layout keeps the columns on one line, and "-" sends the text to standard output.
    p.start(programm("pdftotext"), {QStringLiteral("-layout"), datei, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s : {"Förderverein Grün & Weiß e.V.", "TESTBERICHT", "Beitrag März; Müller", "Spende \"Sommerfest\" 50 €",
                          "-1.234,56", "Summe Einnahmen", "Gesamt (4 Buchungen)", "-1.034,56", "erstellt am 14.01.2025 18:03",
                          "Seite 1 von 1"})
      QVERIFY2(text.contains(QString::fromUtf8(s)), s);

    // The same QProcess is reused once the previous run has finished.
    p.start(programm("qpdf"), {QStringLiteral("--check"), datei});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());

    // pdfinfo is optional; without it the metadata checks are left out.
    if (const QString info = programm("pdfinfo"); !info.isEmpty()) {
      p.start(info, {datei});
      QVERIFY(p.waitForFinished(30000));
      const QString out = QString::fromUtf8(p.readAllStandardOutput());
      QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Title:\\s+Testbericht"))), qPrintable(out));
      // 595 points is the width of A4 (210 mm).
      QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+595"))), qPrintable(out));
      QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(out));
    }
  }

  // What the direct writer cannot draw as the painter would (a character its font lacks or that the painter shapes, a colour one sees through) goes through the painter:
  // the file is still complete.
  void pdfUebrigesGemalt_data() {
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("zeichen");
    QTest::newRow("Zeichen ohne Glyphe") << "Zeichen" << QStringLiteral("\u4E2D\u6587");
    QTest::newRow("Umlaut aus zwei Zeichen") << "Zeichen" << QStringLiteral("Mu\u0308ller");
    QTest::newRow("Text von rechts nach links") << "Zeichen" << QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    // This row has no text; it makes every style colour half transparent instead.
    QTest::newRow("durchscheinende Farbe") << "Farbe" << "";
  }
  void pdfUebrigesGemalt() {
    QFETCH(QString, fall);
    QFETCH(QString, zeichen);
    if (programm("pdftotext").isEmpty()) QFAIL("pdftotext is needed (scripts/install-deps.sh)");
    auto l = fixtur();
    QVERIFY(l);
    // Precondition: the unaltered fixture can be written directly, so the later refusal comes only
    // from the change.
    QVERIFY(pdfDirekt(*l, {}, {}));
    Seite& s = l->seiten.front();
    if (fall == QLatin1String("Zeichen")) {
      // Copies the last text primitive that has text, so the new one reuses its style and
      // position; the first primitive is only a fallback.
      Primitiv p = s.prims.front();
      for (const Primitiv& q : s.prims)
        if (q.art == PrimArt::Text && q.textLaenge > 0) p = q;
      // Text primitives refer to a slice of s.texte by start and length, so appending keeps the
      // existing slices valid.
      p.textStart = int(s.texte.size());
      s.texte += zeichen;
      p.textLaenge = int(zeichen.size());
      s.prims.push_back(p);
    } else {
      for (Stil& st : l->stile) st.farbe.setAlpha(128);
    }
    // pdfDirekt now declines, so exportieren has to produce the file by painting, and the total
    // must still appear in it.
    QVERIFY(!pdfDirekt(*l, {}, {}));
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("b.pdf"));
    QVERIFY(exportieren(*l, Exportformat::Pdf, datei, {}, {}).ok);
    QProcess p;
    p.start(programm("pdftotext"), {QStringLiteral("-layout"), datei, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Gesamt (4 Buchungen)")));
  }

  // A picture (here four coloured pixels, one of them transparent) is written once, without
  // loss, and drawn upright in its box wherever it recurs.
  void pdfBildDirekt() {
    for (const char* p : {"pdftoppm", "qpdf"})
      if (programm(p).isEmpty()) QFAIL("pdftoppm and qpdf are needed (scripts/install-deps.sh)");
    auto l = fixtur();
    QVERIFY(l);
    // ARGB32 keeps the alpha channel, so the fourth pixel stays fully transparent.
    QImage bild(2, 2, QImage::Format_ARGB32);
    bild.setPixelColor(0, 0, Qt::red);
    bild.setPixelColor(1, 0, Qt::green);
    bild.setPixelColor(0, 1, Qt::blue);
    bild.setPixelColor(1, 1, Qt::transparent);
    Stil st;
    st.art = ObjektArt::Bild;
    // The index is taken before push_back, so it equals the position of the new picture.
    st.bild = int(l->bilder.size());
    l->bilder.push_back(bild);
    l->stile.push_back(st);
    // 40 mm squares from 10 mm and from 60 mm right, 10 mm down
    for (const int x : {1000, 6000}) {
      Primitiv p;
      p.art = PrimArt::Bild;
      p.x = x;
      p.y = 1000;
      p.b = p.h = 4000;
      // Points at the picture style just appended.
      p.stil = quint16(l->stile.size() - 1);
      l->seiten.front().prims.push_back(p);
    }
    const std::optional<QByteArray> direkt = pdfDirekt(*l, {}, {});
    QVERIFY(direkt);
    // Two image objects serve both placements: the colour data and its transparency mask.
    QCOMPARE(direkt->count("/Subtype /Image"), 2);  // the colours and their mask, once
    QTemporaryDir d;
    const auto seite = [&](const QString& name, const QByteArray& pdf) {
      QFile f(d.filePath(name + QStringLiteral(".pdf")));
      // A failed write gives a null image, which the following QVERIFY reports.
      if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return QImage();
      f.close();
      QProcess p;
      // Renders only page 1 at 50 dpi; pdftoppm names the output prefix-1.png.
      p.start(programm("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), f.fileName(),
                                     d.filePath(name)});
      p.waitForFinished(30000);
      return QImage(d.filePath(name + QStringLiteral("-1.png")));
    };
    const QImage neu = seite(QStringLiteral("direkt"), *direkt);
    QVERIFY(!neu.isNull());
    QProcess check;
    check.start(programm("qpdf"), {QStringLiteral("--check"), d.filePath(QStringLiteral("direkt.pdf"))});
    QVERIFY(check.waitForFinished(30000));
    QVERIFY(check.readAllStandardOutput().contains("No syntax or stream encoding errors"));
    // Converts millimetres to pixels at 50 dpi: 20 mm gives int(39.37) = 39.
    const auto px = [](double mm) { return int(mm / 25.4 * 50); };
    const struct {
      double x, y;
      QColor farbe;
    } punkte[] = {{20, 20, Qt::red}, {40, 20, Qt::green}, {20, 40, Qt::blue}, {40, 40, Qt::white},
                  {70, 20, Qt::red}, {90, 40, Qt::white}};
    for (const auto& pt : punkte) {
      const QColor ist = neu.pixelColor(px(pt.x), px(pt.y));
      // A tolerance of 40 per channel absorbs scaling and anti-aliasing at the quarter borders.
      QVERIFY2(qAbs(ist.red() - pt.farbe.red()) < 40 && qAbs(ist.green() - pt.farbe.green()) < 40 &&
                   qAbs(ist.blue() - pt.farbe.blue()) < 40,
               qPrintable(QStringLiteral("%1 mm, %2 mm: %3").arg(pt.x).arg(pt.y).arg(ist.name())));
    }
  }

  void bilderJeSeite_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("endung");
    QTest::newRow("JPEG") << int(Exportformat::Jpg) << "jpg";
    QTest::newRow("BMP") << int(Exportformat::Bmp) << "bmp";
  }
  void bilderJeSeite() {
    QFETCH(int, format);
    QFETCH(QString, endung);
    // three pages
    Zeilen z;
    // 120 rows of the fixture template fill exactly three pages, as asserted next.
    for (int i = 0; i < 120; ++i) z.add(QStringLiteral("G"), QStringLiteral("Zeile %1").arg(i), 100);
    QFile f(Fixtures + QStringLiteral("bericht.fr3"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    auto l = aufbereitet(f.readAll(), z);
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 3);
    QTemporaryDir d;
    const auto e = exportieren(*l, Exportformat(format), d.filePath(QStringLiteral("Bericht.") + endung), {}, {});
    QVERIFY2(e.ok, qPrintable(e.fehler));
    // One file per page, named Bericht_1 to Bericht_3 with the format's extension.
    QCOMPARE(e.dateien.size(), 3);
    for (int i = 1; i <= 3; ++i) {
      const QImage img(d.filePath(QStringLiteral("Bericht_%1.%2").arg(i).arg(endung)));
      QVERIFY(!img.isNull());
      // 210 mm is 8.27 inches; at 150 dpi that gives 1240 px.
      QCOMPARE(img.width(), 1240);  // A4 at 150 dpi
    }
  }

  void xlsx() {
    auto l = fixtur();
    QVERIFY(l);
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("Bericht.xlsx"));
    const auto e = exportieren(*l, Exportformat::Xlsx, datei, {}, {});
    QVERIFY2(e.ok, qPrintable(e.fehler));
    // "PK\x03\x04" is the ZIP local-file signature that every XLSX starts with.
    QVERIFY(lies(datei).startsWith("PK\x03\x04"));
    // nothing left beside it
    QCOMPARE(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Bericht.xlsx"});
  }

  // PDF text is searchable letter by letter ("Kaffee", not a ligature); the spreadsheet's sheet
  // is named after the report.
  void pdfOhneLigaturenUndBlattname() {
    if (programm("pdftotext").isEmpty()) QFAIL("pdftotext is needed (scripts/install-deps.sh)");
    Zeilen z;
    z.add(QStringLiteral("A"), QStringLiteral("Kaffee und Auffüllung, flink"), 100);
    auto l = aufbereitet(vorlageXml(QStringLiteral(R"(<band art="daten" hoehe="5" datensatz="T"><text x="0" y="0" breite="120" hoehe="5">[T."NAME"]</text></band>)")), z);
    QVERIFY(l);
    l->titel = QStringLiteral("Kassenbuch: 2024/25");
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("k.pdf"));
    QVERIFY(exportieren(*l, Exportformat::Pdf, datei, {}, {}).ok);
    QProcess p;
    p.start(programm("pdftotext"), {datei, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Kaffee und Auffüllung, flink")), qPrintable(text));
    if (const QString unzip = programm("unzip"); !unzip.isEmpty()) {
      const QString x = d.filePath(QStringLiteral("k.xlsx"));
      QVERIFY(exportieren(*l, Exportformat::Xlsx, x, {}, {}).ok);
      p.start(unzip, {QStringLiteral("-p"), x, QStringLiteral("xl/workbook.xml")});
      QVERIFY(p.waitForFinished(30000));
      const QString wb = QString::fromUtf8(p.readAllStandardOutput());
      // ':' and '/' are not allowed in Excel sheet names, so "Kassenbuch: 2024/25" becomes
      // "Kassenbuch 202425".
      QVERIFY2(wb.contains(QStringLiteral("name=\"Kassenbuch 202425\"")), qPrintable(wb));
    }
  }

  void schreibfehler_data() {
    QTest::addColumn<int>("format");
    for (auto [name, f] : {std::pair{"PDF", Exportformat::Pdf}, {"CSV", Exportformat::Csv}, {"TXT", Exportformat::Txt},
                           {"HTML", Exportformat::Html}, {"RTF", Exportformat::Rtf}, {"XML", Exportformat::Xml},
                           {"XLSX", Exportformat::Xlsx}, {"JPG", Exportformat::Jpg}, {"BMP", Exportformat::Bmp}})
      QTest::newRow(name) << int(f);
  }
  void schreibfehler() {
    QFETCH(int, format);
    auto l = fixtur();
    QVERIFY(l);
    QTemporaryDir d;
    // a folder that does not exist
    const QString datei = d.filePath(QStringLiteral("fehlt/Bericht.") + dateiendung(Exportformat(format)));
    auto e = exportieren(*l, Exportformat(format), datei, {}, {});
    QVERIFY(!e.ok);
    QVERIFY2(e.fehler.startsWith(QStringLiteral("Die Datei „")) && e.fehler.contains(QStringLiteral("konnte nicht geschrieben werden")),
             qPrintable(e.fehler));
    // a folder in the target's place stays as it is
    const QString ordner = d.filePath(QStringLiteral("Bericht.") + dateiendung(Exportformat(format)));
    QVERIFY(QDir().mkpath(ordner));
    // The image formats write per-page names such as Bericht_1.jpg (see bilderJeSeite), so a
    // folder named Bericht.jpg does not stand in their way.
    if (Exportformat(format) != Exportformat::Jpg && Exportformat(format) != Exportformat::Bmp) {
      e = exportieren(*l, Exportformat(format), ordner, {}, {});
      QVERIFY(!e.ok);
      QVERIFY2(e.fehler.contains(QStringLiteral("konnte nicht geschrieben werden")), qPrintable(e.fehler));
      // The failed export must leave the folder in place, not delete or replace it.
      QVERIFY(QFileInfo(ordner).isDir());
    }
  }

  // An image is painted and goes beside the HTML file as PNG.
  void bild() {
    QImage rot(8, 8, QImage::Format_RGB32);
    rot.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    rot.save(&b, "PNG");
    // The PNG is embedded as base64 inside the bild element of the template.
    const QString baender = QStringLiteral(R"(<band art="berichtskopf" hoehe="30">
  <bild x="10" y="5" breite="20" hoehe="20">%1</bild>
  <text x="40" y="5" breite="50" hoehe="5">Logo</text>
</band>)").arg(QString::fromLatin1(png.toBase64()));
    auto l = aufbereitet(vorlageXml(baender), Zeilen());
    QVERIFY(l);
    QCOMPARE(int(l->bilder.size()), 1);
    const QImage seite = seiteAlsBild(*l, 0, 100);
    // 10 mm margin + 10 mm + 10 mm into the image, at 100 dpi
    QCOMPARE(seite.pixelColor(int(30 / 25.4 * 100), int(30 / 25.4 * 100)), QColor(Qt::red));
    QTemporaryDir d;
    const auto e = exportieren(*l, Exportformat::Html, d.filePath(QStringLiteral("Bericht.html")), {}, {});
    QVERIFY2(e.ok, qPrintable(e.fehler));
    // The picture takes the HTML file's base name plus _1 and sits in the same folder.
    QVERIFY(QImage(d.filePath(QStringLiteral("Bericht_1.png"))).pixelColor(1, 1) == QColor(Qt::red));
    QVERIFY(lies(d.filePath(QStringLiteral("Bericht.html"))).contains("<img src=\"Bericht_1.png\""));
    // a table without pictures gets no empty column for one
    QCOMPARE(alsCsv(*l), QByteArray("Logo\r\n"));
  }

  // An existing file is replaced only by a complete new one.
  void zielWirdErsetzt() {
    auto l = fixtur();
    QVERIFY(l);
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("Bericht.csv"));
    {
      QFile f(datei);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("alt");
    }
    const auto e = exportieren(*l, Exportformat::Csv, datei, {}, {});
    QVERIFY2(e.ok, qPrintable(e.fehler));
    QCOMPARE(lies(datei), alsCsv(*l));
    QCOMPARE(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Bericht.csv"});
  }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
