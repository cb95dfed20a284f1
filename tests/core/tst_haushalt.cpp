// The budget: split and sub-line arithmetic, amounts as the booking entry takes them, the
// start from last year, approval and supplementary budgets, backup and restore.
#include "Haushaltsfixture.h"

#include "backup/Datensicherung.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::haushalt;

namespace {
Geld euro(double e) { return Geld::ausDouble(e); }
using Cent = std::array<qint64, 4>;
// Geld keeps four decimals, so raw / 100 gives cents; 1 € is raw 10000 and 100 cents.
Cent cent(const Bereichsbetraege& b) { return {b[0].roh() / 100, b[1].roh() / 100, b[2].roh() / 100, b[3].roh() / 100}; }
}  // namespace

// Needed so the test columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(Cent)
Q_DECLARE_METATYPE(zv::Anteile)

class TestHaushalt : public QObject {
  Q_OBJECT

 private slots:
  // A line's plan from its sub-lines and its split: the parts always add up to the line.
  void zeilenrechnung_data() {
    QTest::addColumn<QString>("bereich");
    QTest::addColumn<bool>("eigene");
    QTest::addColumn<Anteile>("anteile");
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QList<double>>("unterzeilen");
    QTest::addColumn<double>("betrag");
    QTest::addColumn<qint64>("summe");
    // Indices 0 to 3 are I, W, Z and V throughout.
    QTest::addColumn<Cent>("erwartet");  // I, W, Z, V in cents
    QTest::newRow("W-Konto ganz in W") << "W" << false << Anteile{} << true << QList<double>{} << -250.0 << qint64(-25000)
                                       << Cent{0, -25000, 0, 0};
    // With two spheres a V account's amount goes to I.
    QTest::newRow("V-Konto, zwei Bereiche: ideell") << "V" << false << Anteile{} << false << QList<double>{} << 80.0
                                                    << qint64(8000) << Cent{8000, 0, 0, 0};
    QTest::newRow("A-Konto ohne Anteile: ideell") << "A" << false << Anteile{} << true << QList<double>{} << 10.0
                                                  << qint64(1000) << Cent{1000, 0, 0, 0};
    // The sub-lines replace the entered 999: -120,50 - 30,25 + 50,00 = -100,75, all in Z.
    QTest::newRow("Unterpositionen ergeben den Plan") << "Z" << false << Anteile{} << true << QList<double>{-120.5, -30.25, 50.0}
                                                      << 999.0 << qint64(-10075) << Cent{0, 0, -10075, 0};
    QTest::newRow("eigene Anteile, Rest zum größten Anteil") << "I" << true << Anteile{33, 33, 34, 0} << true << QList<double>{}
                                                              << 1.0 << qint64(100) << Cent{33, 33, 34, 0};
    QTest::newRow("halbe Cent gerade gerundet, Rest bleibt im Plan") << "A" << true << Anteile{50, 50, 0, 0} << false
                                                                     << QList<double>{0.01} << 0.0 << qint64(1) << Cent{1, 0, 0, 0};
    // Three cents in quarters are 0,75 cent each; the expected split gives one cent to each of W,
    // Z and V and none to I.
    QTest::newRow("vier Viertel auf Unterpositionen") << "A" << true << Anteile{25, 25, 25, 25} << true
                                                      << QList<double>{0.02, 0.01} << 0.0 << qint64(3) << Cent{0, 1, 1, 1};
    QTest::newRow("zwei Bereiche: Z und V zählen ideell") << "A" << true << Anteile{10, 40, 20, 30} << false << QList<double>{}
                                                          << -100.0 << qint64(-10000) << Cent{-6000, -4000, 0, 0};
    QTest::newRow("größter Betrag ohne Überlauf") << "W" << false << Anteile{} << true << QList<double>{}
                                                  << 9999999999.99 << qint64(999999999999) << Cent{0, 999999999999, 0, 0};
  }
  void zeilenrechnung() {
    QFETCH(QString, bereich);
    QFETCH(bool, eigene);
    QFETCH(Anteile, anteile);
    QFETCH(bool, vier);
    QFETCH(QList<double>, unterzeilen);
    QFETCH(double, betrag);
    QFETCH(qint64, summe);
    QFETCH(Cent, erwartet);
    Planzeile z{200, euro(betrag)};
    if (eigene) z.anteile = anteile;
    for (double u : unterzeilen) z.unterzeilen << Unterzeile{QStringLiteral("Posten"), euro(u)};
    // zeileRechnen rewrites the line in place, its total from the sub-lines if there are any and
    // its sphere parts from the sphere letter, the shares and the sphere count.
    zeileRechnen(z, bereich, vier);
    QCOMPARE(z.betrag.roh() / 100, summe);
    QCOMPARE(cent(z.bereiche), erwartet);
    // In every row the four parts must equal the line's total exactly in raw units, so no rounding
    // remainder may get lost.
    QCOMPARE((z.bereiche[0] + z.bereiche[1] + z.bereiche[2] + z.bereiche[3]), z.betrag);
  }

  // The grid takes amounts as the booking entry does and refuses what it refuses, with its words.
  void betragseingabe_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cent");  // -1: refused
    QTest::addColumn<QString>("meldung");
    QTest::newRow("Komma") << "12,50" << qint64(1250) << "";
    // Unlike parseZahl, the booking entry also takes the keypad dot as decimal point and a
    // trailing minus.
    QTest::newRow("Punkt des Ziffernblocks") << "12.5" << qint64(1250) << "";
    QTest::newRow("Minus dahinter") << "250-" << qint64(-25000) << "";
    QTest::newRow("leer") << "" << qint64(-1) << "Der eingegebene Betrag ist falsch.";
    QTest::newRow("Leerzeichen") << "   " << qint64(-1) << "Der eingegebene Betrag ist falsch.";
    QTest::newRow("Text") << "viel" << qint64(-1) << "Achtung: In diesem Feld können Sie nur Zahlen eingeben.";
    QTest::newRow("über der Grenze") << "10000000000" << qint64(-1) << QString::fromUtf8(GeldGrenzeMeldung);
    // 1e400 is beyond double range and counts as not a number.
    QTest::newRow("unendlich") << "1e400" << qint64(-1) << "Achtung: In diesem Feld können Sie nur Zahlen eingeben.";
  }
  void betragseingabe() {
    QFETCH(QString, text);
    QFETCH(qint64, cent);
    QFETCH(QString, meldung);
    const Betragseingabe e = betragPruefen(text);
    QCOMPARE(e.meldung, meldung);
    QCOMPARE(e.betrag ? e.betrag->roh() / 100 : -1, cent);
    // Leaving the field must yield the same message, except for empty or blank text, whose leave
    // message is not checked here.
    if (meldung.isEmpty()) QCOMPARE(betragVerlassen(text).meldung, QString());
    else if (!text.trimmed().isEmpty()) QCOMPARE(betragVerlassen(text).meldung, meldung);
  }

  // A plan from last year's actual figures: every account with bookings, the amount as the
  // income statement sums it, changed by the percentage; the sphere split kept.
  void startAusDemIstDesVorjahres_data() {
    QTest::addColumn<bool>("vier");
    QTest::addColumn<double>("prozent");
    QTest::newRow("vier Bereiche") << true << 0.0;
    QTest::newRow("zwei Bereiche, plus 10 %") << false << 10.0;
  }
  void startAusDemIstDesVorjahres() {
    QFETCH(bool, vier);
    QFETCH(double, prozent);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    haushaltsverein(dc, vier, 3, 60);
    // The raw amounts per account and sphere for 2023, the year before the plan.
    const QMap<int, std::array<qint64, 4>> ist = istJeKonto(dc, 2023);
    QVERIFY(ist.size() > 5);
    const Planversion p = entwurfAnlegen(dc, Start::VorjahrIst, prozent);
    // The draft has exactly one line per account with bookings.
    QCOMPARE(p.zeilen.size(), ist.size());
    for (const Planzeile& z : p.zeilen) {
      const std::array<qint64, 4> a = ist.value(z.konto);
      const qint64 summe = a[0] + a[1] + a[2] + a[3];
      // The raw sum / 10000 gives euros, the percentage is applied and the result is rounded to
      // cents; 200 € at 10 % gives 220 €.
      QCOMPARE(z.betrag, Geld::ausDouble(rundeCent(double(summe) / 10000.0 * (100.0 + prozent) / 100.0)));
      // The sphere split is compared only without a percentage and where the line has its own
      // shares or no Zweck part, allowing 1 % of the total plus one cent of difference per sphere.
      if (prozent == 0.0 && (z.anteile || a[Zweck] == 0))
        for (int b = 0; b < 4; ++b) QVERIFY2(std::llabs(z.bereiche[b].roh() - a[b]) <= std::llabs(summe) / 100 + 100, qPrintable(QString::number(z.konto)));
    }
    QCOMPARE(dc.IntegerAktJahr, 2024);
    // a second start is refused; the first draft stays
    QVERIFY_THROWS_EXCEPTION(Abgelehnt, entwurfAnlegen(dc, Start::Leer));
    QCOMPARE(letzteVersion(dc.db(), QStringLiteral("4711"), 2024), p);
  }

  // A change after approval is a supplementary budget; the approved version stays as approved,
  // both can be read, and the change log has each step.
  void nachtragBehaeltDenBeschluss() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    haushaltsverein(dc, true, 5, 0);
    const QList<int> konten = planKonten(dc, 2024);
    entwurfAnlegen(dc, Start::Leer);
    Planzeile heim{konten[0]};
    heim.unterzeilen = {{QStringLiteral("Strom"), euro(-1200)}, {QStringLiteral("Reparatur Küche"), euro(-800)}};
    const Planversion v1 = entwurfSpeichern(dc, {heim, Planzeile{konten[1], euro(5000)}});
    // With sub-lines, the line's amount is their sum: -1.200 € - 800 € = -2.000 €.
    QCOMPARE(v1.zeilen[0].betrag, euro(-2000));
    // Approval by Kassenwart is refused; Mitgliederversammlung and Vorstand are accepted below.
    QVERIFY_THROWS_EXCEPTION(Abgelehnt, beschliessen(dc, QDate(2024, 3, 1), QStringLiteral("Kassenwart")));
    const Planversion b1 = beschliessen(dc, QDate(2024, 3, 1), Mitgliederversammlung);
    // Once approved, the draft can no longer be saved; only a supplementary budget changes it.
    QVERIFY_THROWS_EXCEPTION(Abgelehnt, entwurfSpeichern(dc, {}));
    // A supplementary budget needs a non-blank reason and a date after the approval of 1 March, so
    // 1 February is refused.
    QVERIFY_THROWS_EXCEPTION(Abgelehnt, nachtragAnlegen(dc, QDate(2024, 5, 1), QStringLiteral("  ")));
    QVERIFY_THROWS_EXCEPTION(Abgelehnt, nachtragAnlegen(dc, QDate(2024, 2, 1), QStringLiteral("Anbau")));
    // The supplementary budget is version 2 and starts with the approved lines.
    const Planversion n = nachtragAnlegen(dc, QDate(2024, 9, 1), QStringLiteral("Anbau"));
    QCOMPARE(n.version, 2);
    QCOMPARE(n.zeilen, b1.zeilen);
    heim.unterzeilen << Unterzeile{QStringLiteral("Anbau"), euro(-10000)};
    entwurfSpeichern(dc, {heim, Planzeile{konten[1], euro(5000)}});
    beschliessen(dc, QDate(2024, 9, 20), Vorstand);
    const QList<Planversion> alle = versionen(dc.db(), QStringLiteral("4711"), 2024);
    QCOMPARE(alle.size(), 2);
    QCOMPARE(alle[0], b1);
    // The added sub-line of -10.000 € brings the line to -12.000 €, while version 1 stays as
    // approved.
    QCOMPARE(alle[1].zeilen[0].betrag, euro(-12000));
    QCOMPARE(alle[1].nachtragGrund, QStringLiteral("Anbau"));
    QCOMPARE(gueltigeVersion(dc.db(), QStringLiteral("4711"), 2024)->version, 2);
    // Each step logs one entry, in the order of the steps above.
    QCOMPARE(u.texte("SELECT STATUS FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'HAUSHALTSPLAN' ORDER BY SCHLUESSEL"),
             (QStringList{"Entwurf angelegt", "Entwurf geändert", "beschlossen", "Nachtrag angelegt", "Entwurf geändert",
                          "beschlossen"}));
    // a year's plan carried into the next year on request
    NeuesJahrAnlegen(dc, 2025, 2024, QString(), false);
    JahrOeffnen(dc, 2025);
    const Planversion neu = entwurfAnlegen(dc, Start::VorjahrPlan, 0.0);
    QCOMPARE(neu.zeilen, alle[1].zeilen);
    QCOMPARE(neu.status, Entwurf);
  }

  // Backing up and restoring the year gives every version back; a plan damaged in the
  // companion stops the restore with nothing changed.
  void sicherungUndRuecksicherung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    haushaltsverein(dc, true, 9, 30);
    entwurfAnlegen(dc, Start::VorjahrIst, 5.0);
    beschliessen(dc, QDate(2024, 2, 10), Mitgliederversammlung);
    Planversion n = nachtragAnlegen(dc, QDate(2024, 7, 1), QStringLiteral("Zuschuss der Gemeinde"));
    // Sub-lines and own shares are changed so that both must survive the round trip.
    n.zeilen[0].unterzeilen = {{QStringLiteral("Gemeinde"), euro(3000)}, {QStringLiteral("Land"), euro(1000.5)}};
    n.zeilen[1].anteile = Anteile{60, 20, 10, 10};
    entwurfSpeichern(dc, n.zeilen);
    const QList<Planversion> vorher = versionen(dc.db(), QStringLiteral("4711"), 2024);
    const QString datei = u.tmp.path() + QStringLiteral("/Sicherung.ZVS");
    Datensichern(dc);
    // Copying the backup to a .ZVS file must also write a .ZVZ companion next to it.
    QVERIFY(Dateikopieren(dc, datei, false));
    QVERIFY(QFile::exists(u.tmp.path() + QStringLiteral("/Sicherung.ZVZ")));
    // The year is removed before the restore, so equal versions afterwards can only come from the
    // backup.
    vereinsjahrEntfernen(dc.db(), QStringLiteral("4711"), 2024);
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QCOMPARE(versionen(dc.db(), QStringLiteral("4711"), 2024), vorher);
  }

  // Leaves a club with last year's bookings in ZV_DATEN/Qel_ZV_Data for a walk through the window.
  void walkDatenAblegen() {
    const QString ziel = qEnvironmentVariable("ZV_DATEN");
    if (ziel.isEmpty()) QSKIP("ZV_DATEN not set");
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // ZV_BEREICHE set to 2 chooses two spheres; anything else, unset included, gives four.
    haushaltsverein(dc, qEnvironmentVariable("ZV_BEREICHE") != QLatin1String("2"), 4, 120);
    dc.StammdatenZurueckschreiben();
    // The SQLite checkpoint moves the write-ahead log into the main database file, so the copied
    // files hold every change.
    dc.db().exec("PRAGMA wal_checkpoint");
    QVERIFY(QDir().mkpath(ziel + QStringLiteral("/Qel_ZV_Data")));
    for (const QString& f : QDir(u.daten()).entryList(QDir::Files))
      QFile::copy(u.daten() + QLatin1Char('/') + f, ziel + QStringLiteral("/Qel_ZV_Data/") + f);
  }
};

QTEST_GUILESS_MAIN(TestHaushalt)
#include "tst_haushalt.moc"
