// The register's laws after every step of seeded random sequences of ordinary work (the long
// run of the same sequences: fuzz/zuwendungsgesetze_lang).
#include "Zuwendungsgesetze.h"

#include <QtTest>

using namespace zv::test;

class TestZuwendungsgesetze : public QObject {
  Q_OBJECT

 private slots:
  void zufallsfolgen_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("schritte");
    for (unsigned seed : {1u, 2u, 20241213u}) QTest::newRow(qPrintable(QString::number(seed))) << seed << 400;
  }
  void zufallsfolgen() {
    QFETCH(unsigned, seed);
    QFETCH(int, schritte);
    Gesetzeslauf lauf(seed);
    const QString fehler = lauf.laufen(schritte);
    QVERIFY2(fehler.isEmpty(), qPrintable(QStringLiteral("Seed %1, %2").arg(seed).arg(fehler)));
    QVERIFY2(lauf.ausgestellt() > 20, "zu wenige Bestätigungen ausgestellt, die Folge prüft zu wenig");
  }
};

QTEST_GUILESS_MAIN(TestZuwendungsgesetze)
#include "tst_zuwendungsgesetze.moc"
