#include "Belegmuster.h"
#include "TestUmgebung.h"
#include "belege/Belege.h"
#include "report/Belegmappe.h"

#include <SQLiteCpp/Statement.h>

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
      QCOMPARE(belege::anhaengen(dc, zwei, {{"Quittung Łódź ☕.png", bild("PNG", {300, 400})}, {"foto.jpg", bild("JPG", {800, 600})}}),
               QString());
      QCOMPARE(belege::anhaengen(dc, drei, {{"tief.pdf", pdf("Tief")}}), QString());
      QCOMPARE(belege::anhaengen(dc, fuenf, {{"verloren.pdf", echtesPdf("Verloren", 1)}}), QString());
      QCOMPARE(belege::anhaengen(dc, sieben, {{"handy.jpg", hochkantFoto()}}), QString());
      QCOMPARE(belege::anhaengen(dc, sechs, {{"quer.pdf", gedreht(echtesPdf("Quer", 1), 90)}, {"kopf.pdf", gedreht(echtesPdf("Kopf", 1), 180)},
                                            {"links.pdf", gedreht(echtesPdf("Links", 1), 270)}}),
               QString());
    }();
    // A receipt from a restore of an older version: its page tree is nested 20,000 deep.
    QList<QByteArray> tief{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int i = 0; i < 20000; ++i)
      tief << "<< /Type /Pages /Kids [" + QByteArray::number(i + 3) + " 0 R] /Count 1 >>";
    tief << "<< /Type /Page /MediaBox [0 0 595 842] >>";
    const QByteArray bombe = pdfAus(tief);
    SQLite::Statement q(dc.db(), "UPDATE QELZV_BELEG_INHALTE SET INHALT = ?, HASH = ? WHERE HASH = (SELECT HASH FROM "
                                 "QELZV_BELEGE WHERE DATEINAME = 'tief.pdf')");
    q.bind(1, bombe.constData(), int(bombe.size()));
    q.bind(2, belege::sha256(bombe).toStdString());
    q.exec();
    SQLite::Statement l(dc.db(), "UPDATE QELZV_BELEGE SET HASH = ? WHERE DATEINAME = 'tief.pdf'");
    l.bind(1, belege::sha256(bombe).toStdString());
    l.exec();
    // The stored content of the last one went bad.
    dc.db().exec("UPDATE QELZV_BELEG_INHALTE SET INHALT = X'00' WHERE HASH = (SELECT HASH FROM QELZV_BELEGE WHERE "
                 "DATEINAME = 'verloren.pdf')");
  }
};

}  // namespace

class TestBelegmappe : public QObject {
  Q_OBJECT

 private slots:
  // The bookings without receipt first, then every receipt in voucher order on A4 pages; every
  // page names its booking in the band at its foot; a receipt that cannot be shown (also one
  // that breaks a limit) gets its own page; the outline has one entry per booking.
  void seitenStempelUndGliederung() {
    Buecher b;
    QTemporaryDir tmp;
    const QString datei = tmp.filePath(QStringLiteral("mappe.pdf"));
    const belegmappe::Ergebnis e = belegmappe::schreiben(b.dc, QStringLiteral("4711"), 2024, datei);
    QCOMPARE(e.fehler, QString());
    QCOMPARE(e.belege, 9);
    QCOMPARE(e.seiten, 11);
    QCOMPARE(e.unlesbar, 2);
    QCOMPARE(QFileInfo(datei).size(), e.groesse);
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty()) QFile::copy(datei, ordner + QStringLiteral("/Belegmappe.pdf"));
    QCOMPARE(programm({"qpdf", "--check", datei}).contains("No syntax or stream encoding errors"), true);
    QVERIFY(programm({"pdfinfo", datei}).contains(QRegularExpression("Pages:\\s+11\\n")));

    struct Seite {
      QString stempel, inhalt;
    };
    const QList<Seite> erwartet{
        {"Belegmappe 4711 2024: 1 Buchung hat keinen Beleg", "Beleg Datum Betrag Konto Gegenkonto 4 03.02.2024 1,00 € 100 Kasse 200 Mitgliedsbeiträge"},
        {"Beleg 1 · 03.02.2024 · 12,34 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge rechnung.pdf, Seite 1 von 2",
         "Rechnung Seite 1"},
        {"Beleg 1 · 03.02.2024 · 12,34 €", "Rechnung Seite 2"},
        {"Beleg 2 · 03.02.2024 · -1.234,50 € Konto 100 Kasse · Gegenkonto 600 Kontoführung Quittung Łódź ☕.png", ""},
        {"Beleg 2 · 03.02.2024 · -1.234,50 €", "foto.jpg"},
        {"Beleg 3 · 03.02.2024 · 7,00 €", "Beleg kann nicht angezeigt werden Datei: tief.pdf Grund: Die PDF-Datei \"tief.pdf\" ist "
                                          "ungewöhnlich aufgebaut: Ihr Seitenbaum ist tiefer als 32 Ebenen"},
        {"Beleg 5 · 03.02.2024 · 2,00 €", "Datei: verloren.pdf Grund: Der Inhalt fehlt in der Datenbank oder ist beschädigt."},
        {"Beleg 6 · 03.02.2024 · 3,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge quer.pdf", "Quer Seite 1"},
        {"Beleg 6 · 03.02.2024 · 3,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge kopf.pdf", "Kopf Seite 1"},
        {"Beleg 6 · 03.02.2024 · 3,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge links.pdf", "Links Seite 1"},
        {"Beleg 7 · 03.02.2024 · 4,00 € Konto 100 Kasse · Gegenkonto 200 Mitgliedsbeiträge handy.jpg", ""}};
    for (int i = 0; i < erwartet.size(); ++i) {
      const QString t = seitentext(datei, i + 1);
      QVERIFY2(t.contains(erwartet[i].stempel), qPrintable(QStringLiteral("Seite %1: %2").arg(i + 1).arg(t)));
      QVERIFY2(t.contains(erwartet[i].inhalt), qPrintable(QStringLiteral("Seite %1: %2").arg(i + 1).arg(t)));
    }
    // Every page is A4, upright or across as its receipt is (the photo turned upright by its
    // mark, the pages turned by /Rotate as the reader sees them).
    const QString groessen = programm({"pdfinfo", "-f", "1", "-l", "11", datei});
    const QList<int> quer{5, 8, 10};
    for (int i = 1; i <= 11; ++i) {
      const QString masse = quer.contains(i) ? QStringLiteral("841\\.[0-9]+ x 595\\.[0-9]+") : QStringLiteral("595\\.[0-9]+ x 841\\.[0-9]+");
      QVERIFY2(groessen.contains(QRegularExpression(QStringLiteral("Page +%1 size: +%2 pts").arg(i).arg(masse))), qPrintable(groessen));
    }
    // The stamp's font travels with the file: every name prints as typed.
    const QString schriften = programm({"pdffonts", datei});
    QVERIFY2(!schriften.contains(QRegularExpression(" no +(yes|no) +(yes|no) +[0-9]")), qPrintable(schriften));

    const QJsonArray gliederung =
        QJsonDocument::fromJson(programm({"qpdf", "--json=2", "--json-key=outlines", datei}).toUtf8()).object().value("outlines").toArray();
    QStringList titel;
    for (const QJsonValue& g : gliederung)
      titel << g.toObject().value("title").toString() + " @" + QString::number(g.toObject().value("destpageposfrom1").toInt());
    QCOMPARE(titel, (QStringList{"Buchungen ohne Beleg @1",
                                 "Beleg 1 · 03.02.2024 · 12,34 € · Konto 100 / 200 @2",
                                 "Beleg 2 · 03.02.2024 · -1.234,50 € · Konto 100 / 600 @4",
                                 "Beleg 3 · 03.02.2024 · 7,00 € · Konto 100 / 200 @6",
                                 "Beleg 5 · 03.02.2024 · 2,00 € · Konto 100 / 200 @7",
                                 "Beleg 6 · 03.02.2024 · 3,00 € · Konto 100 / 200 @8",
                                 "Beleg 7 · 03.02.2024 · 4,00 € · Konto 100 / 200 @11"}));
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
