// The outline writer as the help renderer uses it: no page heights, entries by level.
#include "report/PdfLesezeichen.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv::bericht;

namespace {

// Writes three pages with one line of text each, then reads the file back. The inner block ends
// painter and writer first, so the file is complete before reading. Returns an empty array if the
// file cannot be opened.
QByteArray dreiSeiten(const QString& datei) {
  {
    QPdfWriter w(datei);
    QPainter p(&w);
    for (int s = 1; s <= 3; ++s) {
      if (s > 1) w.newPage();
      p.drawText(100, 100, QStringLiteral("Seite %1").arg(s));
    }
  }
  QFile f(datei);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestLesezeichen : public QObject {
  Q_OBJECT
 private slots:
  void gliederungOhneHoehen() {
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // The test fails, rather than skips, when qpdf is not found on the path.
    if (qpdf.isEmpty()) QFAIL("qpdf is needed (scripts/install-deps.sh)");
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("hilfe.pdf"));
    QByteArray pdf = dreiSeiten(datei);
    QVERIFY(!pdf.isEmpty());
    // A heading before any chapter stays on the top level; a page past the end points at the last page.
    const std::vector<Lesezeichen> l = {{QStringLiteral("Vorwort"), 2, 0, std::nullopt},
                                        {QStringLiteral("Buchen – Grundlagen"), 1, 0, std::nullopt},
                                        {QStringLiteral("Belege"), 2, 1, std::nullopt},
                                        {QStringLiteral("Anhang"), 1, 7, std::nullopt}};

    QByteArray falsch = pdf;
    // The PDF has 3 pages, not 4: the call refuses and leaves the bytes unchanged.
    QVERIFY(!lesezeichenAnhaengen(falsch, l, 4));
    QCOMPARE(falsch, pdf);

    QVERIFY(lesezeichenAnhaengen(pdf, l, 3));
    // Destinations carry no position: XYZ with three nulls.
    QVERIFY(pdf.contains(" 0 R /XYZ null null null]"));
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(pdf), pdf.size());
    f.close();

    QProcess p;
    p.start(qpdf, {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), datei});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // Top-level entries of the outline as qpdf reports them in its JSON.
    const QJsonArray oben = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("outlines")).toArray();
    QStringList titel;
    QList<int> seiten, kinder;
    for (const QJsonValue& v : oben) {
      titel << v[QStringLiteral("title")].toString();
      seiten << v[QStringLiteral("destpageposfrom1")].toInt();
      kinder << int(v[QStringLiteral("kids")].toArray().size());
    }
    QCOMPARE(titel, (QStringList{"Vorwort", "Buchen – Grundlagen", "Anhang"}));
    // qpdf counts pages from 1. "Vorwort" (index 0, level 2 but before any chapter) lands on 1,
    // and "Anhang" (index 7) lands on the last page, 3.
    QCOMPARE(seiten, (QList<int>{1, 1, 3}));
    QCOMPARE(kinder, (QList<int>{0, 1, 0}));
    // "Belege", level 2 after the level-1 chapter, becomes its child, with page index 1 giving
    // page 2.
    QCOMPARE(oben[1][QStringLiteral("kids")][0][QStringLiteral("title")].toString(), QStringLiteral("Belege"));
    QCOMPARE(oben[1][QStringLiteral("kids")][0][QStringLiteral("destpageposfrom1")].toInt(), 2);

    // Once written, a second outline would leave two: refused.
    QByteArray nochmal = pdf;
    // An outline is already present, so a second one is refused and the bytes stay as they were.
    QVERIFY(!lesezeichenAnhaengen(nochmal, l, 3));
    QCOMPARE(nochmal, pdf);
  }
};

QTEST_MAIN(TestLesezeichen)
#include "tst_lesezeichen.moc"
