#include "Belegmuster.h"
#include "TestUmgebung.h"
#include "belege/Belege.h"
#include "report/Belegmappe.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// A real PDF of `seiten` A4 pages, each saying "<text> Seite n".
QByteArray echtesPdf(const QString& text, int seiten) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  {
    QPdfWriter w(&b);
    w.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&w);
    for (int i = 1; i <= seiten; ++i) {
      if (i > 1) w.newPage();
      p.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
      p.drawText(QPointF(300, 600), QStringLiteral("%1 Seite %2").arg(text).arg(i));
    }
  }
  return b.data();
}

// The PDF turned by /Rotate, as a scanner stores a page put in across.
QByteArray gedreht(const QByteArray& pdf, int grad) {
  QTemporaryDir tmp;
  QFile f(tmp.filePath("a.pdf"));
  f.open(QIODevice::WriteOnly);
  f.write(pdf);
  f.close();
  QProcess::execute("qpdf", {QStringLiteral("--rotate=+%1").arg(grad), tmp.filePath("a.pdf"), tmp.filePath("b.pdf")});
  QFile g(tmp.filePath("b.pdf"));
  g.open(QIODevice::ReadOnly);
  return g.readAll();
}

QByteArray bild(const char* format, QSize groesse) {
  QImage i(groesse, QImage::Format_RGB32);
  i.fill(QColor(200, 30, 30));
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  i.save(&b, format);
  return b.data();
}

// A photo taken with the phone held sideways: stored across, turned upright by its EXIF mark.
QByteArray hochkantFoto() {
  QImage i(QSize(400, 200), QImage::Format_RGB32);
  i.fill(QColor(30, 30, 200));
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  QImageWriter w(&b, "jpeg");
  w.setTransformation(QImageIOHandler::TransformationRotate90);
  w.write(i);
  return b.data();
}

QString programm(const QStringList& argumente) {
  QProcess p;
  p.start(argumente.first(), argumente.mid(1));
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString seitentext(const QString& datei, int seite) {
  return programm({"pdftotext", "-f", QString::number(seite), "-l", QString::number(seite), "-layout", datei, "-"})
      .simplified();
}

// Booking 3 is entered first: the binder follows the voucher numbers, not the entry.
struct Buecher {
  Umgebung u;
  TForm_DataCon& dc = u.gestartet();
  Buecher() {
    buecher(dc);
    const qint64 drei = BuchungSchreiben(dc, eingabe("3", "7,00", "200", "Mitgliedsbeiträge"));
    const qint64 eins = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    const qint64 zwei = BuchungSchreiben(dc, eingabe("2", "-1234,50", "600", "Kontoführung"));
    BuchungSchreiben(dc, eingabe("4", "1,00", "200", "Mitgliedsbeiträge"));  // no receipt: not in the binder
    const qint64 fuenf = BuchungSchreiben(dc, eingabe("5", "2,00", "200", "Mitgliedsbeiträge"));
    const qint64 sechs = BuchungSchreiben(dc, eingabe("6", "3,00", "200", "Mitgliedsbeiträge"));
    const qint64 sieben = BuchungSchreiben(dc, eingabe("7", "4,00", "200", "Mitgliedsbeiträge"));
    [&] {
      QCOMPARE(belege::anhaengen(dc, eins, {{"rechnung.pdf", echtesPdf("Rechnung", 2)}}), QString());
      QCOMPARE(belege::anhaengen(dc, zwei, {{"quittung.png", bild("PNG", {300, 400})}, {"foto.jpg", bild("JPG", {800, 600})}}),
               QString());
      // Sound as far as the check on attaching goes, but no page to show.
      QCOMPARE(belege::anhaengen(dc, drei, {{"leer.pdf", pdf()}}), QString());
      QCOMPARE(belege::anhaengen(dc, fuenf, {{"verloren.pdf", echtesPdf("Verloren", 1)}}), QString());
      QCOMPARE(belege::anhaengen(dc, sieben, {{"handy.jpg", hochkantFoto()}}), QString());
      QCOMPARE(belege::anhaengen(dc, sechs, {{"quer.pdf", gedreht(echtesPdf("Quer", 1), 90)}, {"kopf.pdf", gedreht(echtesPdf("Kopf", 1), 180)},
                                            {"links.pdf", gedreht(echtesPdf("Links", 1), 270)}}),
               QString());
    }();
    // The stored content of the last one went bad.
    dc.db().exec("UPDATE QELZV_BELEG_INHALTE SET INHALT = X'00' WHERE HASH = (SELECT HASH FROM QELZV_BELEGE WHERE "
                 "DATEINAME = 'verloren.pdf')");
  }
};

}  // namespace

class TestBelegmappe : public QObject {
  Q_OBJECT

 private slots:
  // Every receipt in voucher order; every page names its booking; a receipt that cannot be
  // shown gets its own page; the outline has one entry per booking.
  void seitenStempelUndGliederung() {
    Buecher b;
    QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("mappe.pdf"));
    const belegmappe::Ergebnis e = belegmappe::schreiben(b.dc, QStringLiteral("4711"), 2024, datei);
    QCOMPARE(e.fehler, QString());
    QCOMPARE(e.belege, 9);
    QCOMPARE(e.seiten, 10);
    QCOMPARE(e.unlesbar, 2);
    QVERIFY(QFileInfo(datei).size() > 0);
    QCOMPARE(programm({"qpdf", "--check", datei}).contains("No syntax or stream encoding errors"), true);
    QVERIFY(programm({"pdfinfo", datei}).contains(QRegularExpression("Pages:\\s+10\\n")));

    struct Seite {
      QString stempel, inhalt;
    };
    const QList<Seite> erwartet{
        {"Beleg 1 · 03.02.2024 · 12,34 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge rechnung.pdf, Seite 1 von 2",
         "Rechnung Seite 1"},
        {"Beleg 1 · 03.02.2024 · 12,34 €", "Rechnung Seite 2"},
        {"Beleg 2 · 03.02.2024 · -1.234,50 € Konto 100 Kasse · Gegenkonto 600 Kontoführung quittung.png", ""},
        {"Beleg 2 · 03.02.2024 · -1.234,50 €", "foto.jpg"},
        {"Beleg 3 · 03.02.2024 · 7,00 €", "Dieser Beleg kann nicht dargestellt werden. Datei: leer.pdf Grund: Die PDF-Datei ist beschädigt"},
        {"Beleg 5 · 03.02.2024 · 2,00 €", "Datei: verloren.pdf Grund: Der Inhalt fehlt in der Datenbank oder ist beschädigt."},
        // Turned pages: the band stays above what the reader sees.
        {"Beleg 6 · 03.02.2024 · 3,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge quer.pdf", ""},
        {"Beleg 6 · 03.02.2024 · 3,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge kopf.pdf", ""},
        {"Beleg 6 · 03.02.2024 · 3,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge links.pdf", ""},
        {"Beleg 7 · 03.02.2024 · 4,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge handy.jpg", ""}};
    for (int i = 0; i < erwartet.size(); ++i) {
      const QString t = seitentext(datei, i + 1);
      QVERIFY2(t.startsWith(erwartet[i].stempel), qPrintable(QStringLiteral("Seite %1: %2").arg(i + 1).arg(t)));
      QVERIFY2(t.contains(erwartet[i].inhalt), qPrintable(QStringLiteral("Seite %1: %2").arg(i + 1).arg(t)));
    }

    const QJsonArray gliederung =
        QJsonDocument::fromJson(programm({"qpdf", "--json=2", "--json-key=outlines", datei}).toUtf8()).object().value("outlines").toArray();
    QStringList titel;
    for (const QJsonValue& g : gliederung)
      titel << g.toObject().value("title").toString() + " @" + QString::number(g.toObject().value("destpageposfrom1").toInt());
    QCOMPARE(titel, (QStringList{"Beleg 1 · 03.02.2024 · 12,34 € · Konto 100 / 200 @1",
                                 "Beleg 2 · 03.02.2024 · -1.234,50 € · Konto 100 / 600 @3",
                                 "Beleg 3 · 03.02.2024 · 7,00 € · Konto 100 / 200 @5",
                                 "Beleg 5 · 03.02.2024 · 2,00 € · Konto 100 / 200 @6",
                                 "Beleg 6 · 03.02.2024 · 3,00 € · Konto 100 / 200 @7",
                                 "Beleg 7 · 03.02.2024 · 4,00 € · Konto 100 / 200 @10"}));
    // The photo turned upright by its mark gets an upright page.
    QVERIFY2(programm({"pdfinfo", "-f", "10", "-l", "10", datei}).contains(QRegularExpression("Page +10 size: +595 x 8[0-9][0-9]")),
             qPrintable(programm({"pdfinfo", "-f", "10", "-l", "10", datei})));
  }

  // The binder never lands on a file of the program; a year without receipts writes nothing.
  void abgelehnt() {
    Buecher b;
    const belegmappe::Ergebnis e = belegmappe::schreiben(b.dc, QStringLiteral("4711"), 2024, b.dc.StringDatenbank);
    QVERIFY2(e.fehler.contains("kann nicht als Ziel verwendet werden"), qPrintable(e.fehler));
    QTemporaryDir tmp;
    const belegmappe::Ergebnis leer = belegmappe::schreiben(b.dc, QStringLiteral("4711"), 2023, tmp.filePath("x.pdf"));
    QVERIFY(leer.fehler.contains(QStringLiteral("keine Belegmappe")));
    QVERIFY(!QFileInfo::exists(tmp.filePath("x.pdf")));
  }
};

QTEST_MAIN(TestBelegmappe)
#include "tst_belegmappe.moc"
