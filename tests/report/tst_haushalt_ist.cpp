// The budget's actual figures are the income statement's, to the cent, for every account and
// sphere: random years (two and four spheres, a fiscal year from July) with reversals and
// transfers, the statement laid out from its shipped template and read back from its CSV.
#include "Haushaltsfixture.h"
#include "Vorlagenfixtur.h"
#include "reports/Ergebniszahlen.h"
#include "haushalt/Haushaltsbericht.h"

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

  // The year's sums read as one row per account (and kept with the year's state) are the sums
  // of its rows, also after a booking changed and with a value that is no whole number.
  void jeKontoWieZeilen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    haushaltsverein(dc, true, 12, 80, QString());
    JahrOeffnen(dc, 2023);
    const auto flach = [](const QMap<int, berichte::Ergebniszahlen>& m) {
      QMap<int, QList<qint64>> f;
      for (auto it = m.cbegin(); it != m.cend(); ++it) {
        QList<qint64>& l = f[it.key()];
        for (int b = 0; b < 4; ++b) l << it->einnahmen[b] << it->ausgaben[b];
        l << it->einnahmenGesamt << it->ausgabenGesamt;
      }
      return f;
    };
    // a day after the year: every row, read one by one
    const auto zeilen = [&] { return flach(berichte::ergebnisJeSachkonto(dc, QDate(2099, 1, 1))); };
    const auto letzte = QStringLiteral("(SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE JAHR = 2023 AND GEGENKONTONUMMER "
                                       "BETWEEN 200 AND 998 AND STORNOSCHLUESSEL IS NULL)");
    const QMap<int, QList<qint64>> vorher = flach(berichte::ergebnisJeSachkonto(dc));
    QCOMPARE(vorher, zeilen());
    QCOMPARE(flach(berichte::ergebnisJeSachkonto(dc)), vorher);
    dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100, I_BETRAG = I_BETRAG + 100 WHERE SCHLUESSEL = " + letzte)
                     .toStdString());
    const QMap<int, QList<qint64>> geaendert = flach(berichte::ergebnisJeSachkonto(dc));
    QVERIFY(geaendert != vorher);
    QCOMPARE(geaendert, zeilen());
    dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET GEGENKONTONUMMER = NULL WHERE SCHLUESSEL = " + letzte).toStdString());
    QCOMPARE(flach(berichte::ergebnisJeSachkonto(dc)), zeilen());
  }

  // The comparison prints, per sphere and account, the plan, the actual figure up to the date
  // (the statement's), the rest and the deviation; accounts without plan are listed, lines
  // beyond the threshold marked. The plan prints with last year's plan and actual figures.
  void berichte_data() {
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QString>("monat");
    QTest::newRow("vier Bereiche") << true << QString();
    QTest::newRow("zwei Bereiche ab Juli") << false << QStringLiteral("Juli");
  }
  void berichte() {
    QFETCH(bool, vier);
    QFETCH(QString, monat);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    haushaltsverein(dc, vier, 21, 60, monat);
    JahrOeffnen(dc, 2023);
    dc.BooelanVierBereiche = vier;
    const QMap<int, std::array<qint64, 4>> ganz = haushalt::istJeKonto(dc, 2023);
    const QList<int> konten = ganz.keys();
    haushalt::entwurfAnlegen(dc, haushalt::Start::Leer);
    // the first account planned at its actual figure, the second at half, the third not at all
    const std::array<qint64, 4> a0 = ganz.value(konten[0]), a1 = ganz.value(konten[1]);
    haushalt::Planzeile z0{konten[0], Geld::ausRoh(a0[0] + a0[1] + a0[2] + a0[3])};
    haushalt::Planzeile z1{konten[1], Geld::ausRoh((a1[0] + a1[1] + a1[2] + a1[3]) / 200 * 100)};
    haushalt::Planzeile unter{konten[3]};
    unter.unterzeilen = {{QStringLiteral("Strom"), Geld::ausDouble(-120)}, {QStringLiteral("Küche"), Geld::ausDouble(-80.5)}};
    haushalt::entwurfSpeichern(dc, {z0, z1, unter});
    haushalt::beschliessen(dc, dc.WirtschaftsJahresbegin.addDays(30), haushalt::Mitgliederversammlung);
    const QDate bis = dc.WirtschaftsJahresbegin.addDays(200);
    const QMap<int, std::array<qint64, 4>> ist = haushalt::istJeKonto(dc, 2023, bis);
    QString fehler;
    const berichte::Abfrage sollIst = haushalt::berichtsabfrage(dc, haushalt::VorlageSollIst, bis);
    const auto l = aufbereitet(dc, haushalt::VorlageSollIst, {dc.WirtschaftsJahresbegin, bis}, &fehler, &sollIst);
    QVERIFY2(l, qPrintable(fehler));
    const QString csv = fromCp1252(bericht::alsCsv(*l));
    static const QRegularExpression zahl(QStringLiteral("^-?[\\d.]+,\\d\\d$"));
    const char* const abschnitte[] = {"ideeller Bereich", "Vermögensverwaltung", "Zweckbetrieb", "wirtschaftlicher"};
    const Bereich bereiche[] = {Ideell, Vermoegen, Zweck, Wirtschaftlich};
    int bereich = -1, zeilen = 0, ohnePlan = 0;
    for (const QString& zeile : csv.split(QStringLiteral("\r\n"))) {
      for (int i = 0; i < 4; ++i)
        if (zeile.startsWith(QString::fromUtf8(abschnitte[i]))) bereich = i;
      const QStringList f = zeile.split(QLatin1Char(';'));
      bool ok = false;
      const int konto = f.value(0).toInt(&ok);
      if (!ok || konto < 200 || bereich < 0) continue;
      QList<qint64> b;
      for (const QString& feld : f)
        if (zahl.match(feld).hasMatch()) b << QString(feld).remove(QLatin1Char('.')).remove(QLatin1Char(',')).toLongLong();
      QVERIFY2(b.size() >= 4, qPrintable(zeile));
      QCOMPARE(b[1], ist.value(konto)[bereiche[bereich]] / 100);  // the actual figure
      QCOMPARE(b[2], b[0] - b[1]);                                // rest
      QCOMPARE(b[3], b[1] - b[0]);                                // deviation
      if (konto != konten[0] && konto != konten[1] && konto != konten[3]) {
        QVERIFY2(zeile.contains(QStringLiteral("ohne Plan")), qPrintable(zeile));
        ++ohnePlan;
      }
      ++zeilen;
    }
    QVERIFY(zeilen > 3);
    QVERIFY(ohnePlan > 0);
    QVERIFY2(csv.contains(QStringLiteral("beschlossen von der Mitgliederversammlung")), qPrintable(csv.left(400)));
    const berichte::Abfrage planAbfrage = haushalt::berichtsabfrage(dc, haushalt::VorlagePlan);
    const auto p = aufbereitet(dc, haushalt::VorlagePlan, {dc.WirtschaftsJahresbegin, dc.WirtschaftsJahresende}, &fehler,
                               &planAbfrage);
    QVERIFY2(p, qPrintable(fehler));
    const QString plan = fromCp1252(bericht::alsCsv(*p));
    QVERIFY2(plan.contains(QStringLiteral("davon Küche")), qPrintable(plan));
    QVERIFY(plan.contains(QStringLiteral("-200,50")));
    if (qEnvironmentVariableIsSet("HH_PDF")) {
      for (const auto& [liste, name] : {std::pair{l, QStringLiteral("soll-ist")}, std::pair{p, QStringLiteral("plan")}})
        for (int s = 0; s < liste->seiten.size(); ++s)
          bericht::seiteAlsBild(*liste, s, 100).save(qEnvironmentVariable("HH_PDF") +
                                                     QStringLiteral("/%1-%2-%3.png").arg(name, vier ? "vier" : "zwei").arg(s + 1));
    }
  }
};

QTEST_MAIN(TestHaushaltIst)
#include "tst_haushalt_ist.moc"
