// The budget's actual figures are the income statement's, to the cent, for every account and
// sphere: random years (two and four spheres, a fiscal year from July) with reversals and
// transfers, the statement laid out from its shipped template and read back from its CSV.
#include "Haushaltsfixture.h"
#include "Vorlagenfixtur.h"
#include "reports/Ergebniszahlen.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::test::vorlagen;

namespace {

// Per account as the statement prints it: result and the sphere results in the statement's
// column order (I, V, Z, W with four spheres; I, W with two).
QMap<int, QList<qint64>> guvZeilen(const QByteArray& csv) {
  static const QRegularExpression zahl(QStringLiteral("^-?\\d+,\\d\\d$"));
  QMap<int, QList<qint64>> m;
  for (const QString& zeile : fromCp1252(csv).split(QStringLiteral("\r\n"))) {
    const QStringList f = zeile.split(QLatin1Char(';'));
    bool ok = false;
    const int konto = f.value(0).toInt(&ok);
    if (!ok || konto < 200 || konto > 998) continue;
    QList<qint64> b;
    for (const QString& feld : f)
      if (zahl.match(feld).hasMatch()) b << QString(feld).remove(QLatin1Char(',')).toLongLong();
    m.insert(konto, b.mid(2));  // income and expense left out: the result and the spheres
  }
  return m;
}

}  // namespace

class TestHaushaltIst : public QObject {
  Q_OBJECT

 private slots:
  void istWieGuv_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QString>("monat");
    for (unsigned seed : {11u, 12u, 13u}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 vier").arg(seed))) << seed << true << QString();
      QTest::newRow(qPrintable(QStringLiteral("%1 zwei").arg(seed))) << seed << false << QString();
      QTest::newRow(qPrintable(QStringLiteral("%1 vier ab Juli").arg(seed))) << seed << true << QStringLiteral("Juli");
    }
  }
  void istWieGuv() {
    QFETCH(unsigned, seed);
    QFETCH(bool, vier);
    QFETCH(QString, monat);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    haushaltsverein(dc, vier, seed, 80, monat);
    // the previous year as the plan sees it, then the same year as the statement prints it
    const QMap<int, std::array<qint64, 4>> vorjahr = haushalt::istJeKonto(dc, 2023);
    JahrOeffnen(dc, 2023);
    dc.BooelanVierBereiche = vier;
    dc.StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
    if (!monat.isEmpty()) QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2023, 7, 1));
    QString fehler;
    const auto l = aufbereitet(dc, vier ? QStringLiteral("Abschluss_GuV_4.fr3") : QStringLiteral("Abschluss_GuV_2.fr3"),
                               {dc.WirtschaftsJahresbegin, dc.WirtschaftsJahresende}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    const QMap<int, QList<qint64>> guv = guvZeilen(bericht::alsCsv(*l));
    QVERIFY(guv.size() > 5);
    QCOMPARE(haushalt::istJeKonto(dc, 2023), vorjahr);
    QCOMPARE(QList<int>(vorjahr.keyBegin(), vorjahr.keyEnd()), QList<int>(guv.keyBegin(), guv.keyEnd()));
    const QMap<int, berichte::Ergebniszahlen> z = berichte::ergebnisJeSachkonto(dc);
    for (auto it = vorjahr.cbegin(); it != vorjahr.cend(); ++it) {
      const std::array<qint64, 4>& a = *it;
      const QList<qint64> erwartet = vier ? QList<qint64>{a[Ideell] / 100, a[Vermoegen] / 100, a[Zweck] / 100, a[Wirtschaftlich] / 100}
                                          : QList<qint64>{a[Ideell] / 100, a[Wirtschaftlich] / 100};
      const QList<qint64> zeile = guv.value(it.key());
      QCOMPARE(zeile.mid(1), erwartet);
      // the account's result: what the plan starts from
      QCOMPARE((z.value(it.key()).einnahmenGesamt + z.value(it.key()).ausgabenGesamt) / 100, zeile.value(0));
      for (int b = 0; b < 4; ++b) QCOMPARE(a[b] % 100, 0);
    }
  }
};

QTEST_MAIN(TestHaushaltIst)
#include "tst_haushalt_ist.moc"
