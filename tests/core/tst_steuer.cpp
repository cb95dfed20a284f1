// The tax view: limits, the freie Rücklage's maximum, the Mittelverwendungsrechnung and the
// reserve entries, on a club whose bookings are written with their sphere amounts.
#include "Steuerfixture.h"
#include "bookings/Buchungen.h"
#include "clubs/Jahre.h"
#include "reports/Berichtsaufruf.h"
#include "reports/Berichtsspalten.h"
#include "steuer/Mittelverwendung.h"
#include "steuer/Protokoll.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::steuer;

// Each slot builds its own Umgebung and club through steuerverein, so no test sees another's
// bookings, reserves, carry-forwards or corrections. Data-driven slots take their rows from the
// matching _data method, as QtTest pairs them by name.
class TestSteuer : public QObject {
  Q_OBJECT
 private slots:
  // The hand-computed year of the working notes, figure by figure.
  void beispieljahr() {
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2024});
    // beispielBuchungen supplies the year's other bookings. The sums below are those bookings
    // together with the 1.000 € booked on account 220.
    beispielBuchungen(dc, 2024);
    // A capital donation goes to the capital, not into the funds to be used.
    kontoMarkieren(dc, SteuerVerein, 220, MarkeVermoegen, true);
    // Account 220 is marked before it is booked to, so the 1.000 € shows in z.vermoegen and is
    // taken out of the receipts compared with the total-receipts limit below.
    steuerBuchen(dc, 2024, 220, 1000, Ideell);
    // Stores 4.000 € carried over from 2023, which becomes the older first row of the
    // Mittelverwendungsrechnung below. An empty string means the input was accepted, here and in
    // every later mittelvortragSpeichern, bewegungErfassen and bewegungZuruecknehmen check.
    QCOMPARE(mittelvortragSpeichern(dc, SteuerVerein, 2024, {{2023, euro(4000)}}), QString());

    const Jahreszahlen z = jahreszahlen(dc, SteuerVerein, 2024);
    QCOMPARE(z.zufluss(), euro(39200));
    QCOMPARE(z.verwendung(), euro(30000));
    QCOMPARE(z.vUeberschuss(), euro(3000));
    QCOMPARE(z.ueberschuss(Wirtschaftlich), euro(1200));
    QCOMPARE(z.vermoegen, euro(1000));
    QCOMPARE(z.wEinnahmen, euro(8000));
    QCOMPARE(z.gesamtEinnahmen - z.vermoegen, euro(46500));

    // grenzwert gives the club's value in force for the year with its legal source; no correction
    // has been stored here.
    const Grenzstand w = grenzwert(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2024);
    QCOMPARE(w.wert, euro(45000));
    QCOMPARE(w.quelle, QStringLiteral("§ 64 Abs. 3 AO"));
    // The 8.000 € of wEinnahmen stay under the Geschaeftsbetrieb limit. Receipts without the
    // capital donation, 47.500 − 1.000 = 46.500 €, lie above the 45.000 € total limit.
    QVERIFY(!ueberschritten(z.wEinnahmen, w.wert));
    QVERIFY(ueberschritten(z.gesamtEinnahmen - z.vermoegen, grenzwert(dc, SteuerVerein, Grenze::Gesamteinnahmen, 2024).wert));

    const FreierRahmen f = freierRahmen(dc, SteuerVerein, 2024);
    // The expected parts match a third of the 3.000 € surplus (1.000 €) and a tenth of the inflow
    // less that surplus ((39.200 − 3.000) / 10 = 3.620 €). Nothing has been formed yet, so
    // verfuegbar is their sum.
    QCOMPARE(f.maximum.drittelV, euro(1000));
    QCOMPARE(f.maximum.zehntelRest, euro(3620));
    QCOMPARE(f.verfuegbar, euro(4620));

    const Ruecklage frei = ruecklageAnlegen(dc, Ruecklageart::Frei, QStringLiteral("Freie Rücklage"));
    // One cent over the room must be refused; 100 units are one cent, as the limit cases below
    // use. The message must name the total and both parts, so the user sees how the maximum came
    // about.
    Bewegung zuviel = bildung(frei, QDate(2024, 12, 31), euro(4620) + 100);
    const QString meldung = bewegungErfassen(dc, SteuerVerein, zuviel);
    QVERIFY2(meldung.contains(QStringLiteral("4.620,00 €")) && meldung.contains(QStringLiteral("1.000,00 €")) &&
                 meldung.contains(QStringLiteral("3.620,00 €")),
             qPrintable(meldung));
    // Exactly the room is accepted, so the bound is inclusive.
    Bewegung genau = bildung(frei, QDate(2024, 12, 31), euro(4620));
    QCOMPARE(bewegungErfassen(dc, SteuerVerein, genau), QString());

    // Use is taken oldest first. The 2023 carry-forward absorbs 4.000 € of the 30.000 € used, and
    // the 2024 row keeps 26.000 €. That row ends at 39.200 − 26.000 − 4.620 = 8.580 €.
    const Mittelverwendung m = mittelverwendung(dc, SteuerVerein, 2024);
    QCOMPARE(m.rechnung.zeilen.size(), 2);
    const Mittelzeile alt = m.rechnung.zeilen[0], neu = m.rechnung.zeilen[1];
    QCOMPARE(alt.herkunft, 2023);
    QCOMPARE(alt.anfang, euro(4000));
    QCOMPARE(alt.verwendet, euro(4000));
    QCOMPARE(alt.ende, 0);
    QCOMPARE(neu.zugang, euro(39200));
    QCOMPARE(neu.verwendet, euro(26000));
    QCOMPARE(neu.ruecklagen, euro(4620));
    QCOMPARE(neu.ende, euro(8580));
    // The deadline is the end of the second year after the origin year, so 2024's remaining funds
    // are not overdue.
    QCOMPARE(neu.frist, QDate(2026, 12, 31));
    QVERIFY(!neu.ueberfaellig);
    // Nothing is uncovered because the use did not exceed the funds available from both rows.
    QCOMPARE(m.rechnung.ungedeckt, 0);
    QCOMPARE(m.vermoegen, euro(1000));
  }

  // Each limit at, one cent below and one cent above its value, and the year it changed.
  void grenzen_data() {
    // The limit travels as an int and is cast back to Grenze in grenzen. Rows per year check that
    // the older value is returned for a year before the change.
    QTest::addColumn<int>("grenze");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<qint64>("betrag");
    QTest::addColumn<bool>("ueber");
    // Amounts are held in hundredths of a cent, so wert ± cent lies exactly one cent on either
    // side of the limit.
    const qint64 cent = 100;
    const struct {
      Grenze g;
      const char* name;
      int jahr;
      qint64 wert;
    } faelle[] = {{Grenze::Geschaeftsbetrieb, "64/3", 2024, euro(45000)},  {Grenze::Geschaeftsbetrieb, "64/3 alt", 2019, euro(35000)},
                  {Grenze::Sportveranstaltung, "67a", 2024, euro(45000)}, {Grenze::Sportveranstaltung, "67a alt", 2020, euro(35000)},
                  {Grenze::Gesamteinnahmen, "55", 2024, euro(45000)},     {Grenze::Spendennachweis, "50/4 EStDV", 2024, euro(300)}};
    for (const auto& f : faelle) {
      // Reaching the limit exactly does not count as exceeding it; only the cent above does.
      QTest::addRow("%s genau", f.name) << int(f.g) << f.jahr << f.wert << false;
      QTest::addRow("%s ein Cent darunter", f.name) << int(f.g) << f.jahr << f.wert - cent << false;
      QTest::addRow("%s ein Cent darüber", f.name) << int(f.g) << f.jahr << f.wert + cent << true;
    }
  }
  void grenzen() {
    QFETCH(int, grenze);
    QFETCH(int, jahr);
    QFETCH(qint64, betrag);
    QFETCH(bool, ueber);
    // grenzwertGesetzlich takes no club, so it yields the shipped value without any correction. It
    // must name its legal source for every limit and year listed.
    const Grenzstand s = grenzwertGesetzlich(Grenze(grenze), jahr);
    QVERIFY(!s.quelle.isEmpty());
    QCOMPARE(ueberschritten(betrag, s.wert), ueber);
    // ampel agrees with ueberschritten at the limit. Values at it or one cent under it are Gelb;
    // only values above it are Rot.
    QCOMPARE(steuer::ampel(betrag, s.wert), ueber ? Ampel::Rot : Ampel::Gelb);
  }

  void ampel_data() {
    QTest::addColumn<qint64>("betrag");
    QTest::addColumn<int>("erwartet");
    QTest::newRow("leer") << qint64(0) << int(Ampel::Ruhig);
    // The Gelb band starts at 80 % of the limit, inclusive: 0,8 × 45.000 € = 36.000 €, so one cent
    // less is still Ruhig.
    QTest::newRow("ein Cent unter 80 %") << euro(36000) - 100 << int(Ampel::Ruhig);
    QTest::newRow("80 %") << euro(36000) << int(Ampel::Gelb);
    QTest::newRow("Grenze") << euro(45000) << int(Ampel::Gelb);
    QTest::newRow("darüber") << euro(45000) + 100 << int(Ampel::Rot);
  }
  void ampel() {
    QFETCH(qint64, betrag);
    QFETCH(int, erwartet);
    QCOMPARE(int(steuer::ampel(betrag, euro(45000))), erwartet);
  }

  // The treasurer's correction replaces the shipped value with its note, and only with one.
  void grenzeKorrigieren() {
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2024});
    // A note of only a space is refused with a message. It must leave the stored value
    // uncorrected, so a correction needs a note with real text.
    QVERIFY(!grenzwertKorrigieren(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2024, euro(50000), QStringLiteral(" ")).isEmpty());
    QCOMPARE(grenzwert(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2024).korrigiert, false);
    QCOMPARE(grenzwertKorrigieren(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2024, euro(50000), QStringLiteral("Gesetz 2025")), QString());
    const Grenzstand s = grenzwert(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2024);
    QCOMPARE(s.wert, euro(50000));
    QCOMPARE(s.gesetzlich, euro(45000));
    QCOMPARE(s.notiz, QStringLiteral("Gesetz 2025"));
    // The correction holds only for its own year; 2023 keeps the shipped 45.000 €.
    QCOMPARE(grenzwert(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2023).wert, euro(45000));
    // Resetting drops the correction, and grenzwert falls back to the shipped value.
    grenzwertZuruecksetzen(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2024);
    QCOMPARE(grenzwert(dc, SteuerVerein, Grenze::Geschaeftsbetrieb, 2024).wert, euro(45000));
  }

  // Every year 2022-2024: V surplus 3.000 €, I receipts 30.000 €, maximum 1.000 + 3.000 €.
  // What was not formed may be caught up in the two following years, oldest first.
  void freieRuecklageNachholen_data() {
    QTest::addColumn<qint64>("gebildet2022");
    QTest::addColumn<qint64>("gebildet2023");
    QTest::addColumn<qint64>("verfuegbar2024");
    // Each year allows 4.000 €, so with nothing formed the three years leave 12.000 € for 2024.
    // Every euro formed in 2022 or 2023 lowers that, e.g. 7.000 € in 2023 leaves 12.000 − 7.000 =
    // 5.000 €.
    QTest::newRow("nichts gebildet") << qint64(0) << qint64(0) << euro(12000);
    QTest::newRow("teils nachgeholt") << euro(1000) << qint64(0) << euro(11000);
    QTest::newRow("jedes Jahr ausgeschöpft") << euro(4000) << euro(4000) << euro(4000);
    QTest::newRow("2023 holt 2022 nach") << qint64(0) << euro(7000) << euro(5000);
    QTest::newRow("2023 holt alles nach") << qint64(0) << euro(8000) << euro(4000);
  }
  void freieRuecklageNachholen() {
    QFETCH(qint64, gebildet2022);
    QFETCH(qint64, gebildet2023);
    QFETCH(qint64, verfuegbar2024);
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2022, 2023, 2024});
    for (int j : {2022, 2023, 2024}) {
      // Each year gets 30.000 € on account 200 in Ideell and 3.000 € on account 400 in Vermoegen.
      // These are the receipts and surplus the rows above are computed from.
      steuerBuchen(dc, j, 200, 30000, Ideell);
      steuerBuchen(dc, j, 400, 3000, Vermoegen);
    }
    const Ruecklage frei = ruecklageAnlegen(dc, Ruecklageart::Frei, QStringLiteral("Frei"));
    for (auto [j, betrag] : {std::pair{2022, gebildet2022}, std::pair{2023, gebildet2023}}) {
      // A zero amount would be refused (see the row kein Betrag below), so years without a
      // formation are skipped.
      if (!betrag) continue;
      // The year is opened first because an entry must fall in the open booking year.
      jahrOeffnen(dc, j);
      Bewegung b = bildung(frei, QDate(j, 12, 31), betrag);
      QCOMPARE(bewegungErfassen(dc, SteuerVerein, b), QString());
    }
    jahrOeffnen(dc, 2024);
    const FreierRahmen f = freierRahmen(dc, SteuerVerein, 2024);
    QCOMPARE(f.verfuegbar, verfuegbar2024);
    Bewegung zuviel = bildung(frei, QDate(2024, 12, 31), verfuegbar2024 + 100);
    // The refusal must report the remaining room in geldText's format, so the message agrees with
    // freierRahmen.
    QVERIFY(bewegungErfassen(dc, SteuerVerein, zuviel).contains(QStringLiteral("noch möglich: ") + geldText(verfuegbar2024)));
    Bewegung genau = bildung(frei, QDate(2024, 12, 31), verfuegbar2024);
    QCOMPARE(bewegungErfassen(dc, SteuerVerein, genau), QString());
  }

  // Entries that break a rule of reserves are refused and leave nothing behind.
  void ruecklagenRegeln_data() {
    QTest::addColumn<int>("art");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<qint64>("betrag");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("meldung");
    // Each row breaks one rule and names a fragment the refusal message must contain. A plan, when
    // given, comes with a period.
    QTest::newRow("Projekt ohne Plan") << 1 << QDate(2024, 3, 1) << euro(500) << QString() << "geplante Verwendung";
    QTest::newRow("Wiederbeschaffung ohne Plan") << 2 << QDate(2024, 3, 1) << euro(500) << QString() << "geplante Verwendung";
    QTest::newRow("außerhalb des Jahres") << 1 << QDate(2025, 1, 1) << euro(500) << "Tore" << "im Buchungsjahr";
    // A negative first entry on a fresh reserve would take its balance below zero.
    QTest::newRow("mehr aufgelöst als gebildet") << 4 << QDate(2024, 3, 1) << -euro(1) << QString() << "unter 0";
    // 12345 units is not a multiple of 100, so it is not a whole number of cents.
    QTest::newRow("Bruchteil eines Cents") << 4 << QDate(2024, 3, 1) << qint64(12345) << QString() << "Nachkommastellen";
    QTest::newRow("kein Betrag") << 4 << QDate(2024, 3, 1) << qint64(0) << QString() << "Betrag";
  }
  void ruecklagenRegeln() {
    QFETCH(int, art);
    QFETCH(QDate, datum);
    QFETCH(qint64, betrag);
    QFETCH(QString, plan);
    QFETCH(QString, meldung);
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2024});
    const Ruecklage r = ruecklageAnlegen(dc, Ruecklageart(art), QStringLiteral("Rücklage"));
    Bewegung b = bildung(r, datum, betrag);
    b.plan = plan;
    // The period is set only together with a plan, so the rows without a plan lack both.
    b.zeitraum = plan.isEmpty() ? QString() : QStringLiteral("bis 2026");
    QVERIFY(bewegungErfassen(dc, SteuerVerein, b).contains(meldung));
    // The empty QELZV_ST_BEWEGUNGEN shows that a refused entry leaves no row behind.
    QCOMPARE(u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN")), 0);
  }

  // A project reserve formed and dissolved moves no money; once locked it is taken back by
  // a reversal, never changed.
  void projektruecklageFestgeschrieben() {
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2024});
    steuerBuchen(dc, 2024, 200, 10000, Ideell);
    // The bookings total is taken before any reserve entry. It must be unchanged afterwards, since
    // forming and dissolving only write reserve entries.
    const qint64 saldo = u.zahl(QStringLiteral("SELECT SUM(BETRAG) FROM QELZV_BUCHUNGEN"));
    const Ruecklage r = ruecklageAnlegen(dc, Ruecklageart::Projekt, QStringLiteral("Flutlicht"));
    Bewegung b = bildung(r, QDate(2024, 2, 1), euro(5000));
    b.plan = QStringLiteral("Flutlichtanlage");
    b.zeitraum = QStringLiteral("bis 2026");
    QCOMPARE(bewegungErfassen(dc, SteuerVerein, b), QString());
    // A negative amount passed through bildung dissolves: 5.000 − 2.000 leaves 3.000 €.
    Bewegung auf = bildung(r, QDate(2024, 9, 1), -euro(2000));
    QCOMPARE(bewegungErfassen(dc, SteuerVerein, auf), QString());
    QCOMPARE(ruecklagenstand(dc, r.schluessel, {}), euro(3000));
    QCOMPARE(u.zahl(QStringLiteral("SELECT SUM(BETRAG) FROM QELZV_BUCHUNGEN")), saldo);
    // Taking back the formation would leave the reserve below zero.
    QVERIFY(bewegungZuruecknehmen(dc, b.schluessel).contains(QStringLiteral("unter 0")));
    // Once locked, the dissolution stays as it is. Taking it back appends a +2.000 € reversal,
    // which lifts the balance back to 5.000 €.
    Daten_Festschreiben(dc);
    QCOMPARE(bewegungZuruecknehmen(dc, auf.schluessel), QString());
    QCOMPARE(ruecklagenstand(dc, r.schluessel, {}), euro(5000));
    const QList<Bewegung> alle = bewegungen(dc, SteuerVerein, 2024);
    QCOMPARE(alle.size(), 3);  // the formation, the dissolution kept as reversed, its reversal
    // Only the dissolution is marked as reversed, and the reversal writes exactly one STEUER audit
    // line.
    QCOMPARE(u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN WHERE STORNIERT = 1")), 1);
    QCOMPARE(u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'STEUER' AND "
                                   "STATUS = 'Rücklageneintrag storniert'")),
             1);
    const QList<Spiegelzeile> spiegel = ruecklagenspiegel(dc, SteuerVerein, 2024);
    QCOMPARE(spiegel.size(), 1);
    // The mirror leaves out the reversed dissolution together with its reversal, so the year shows
    // 5.000 € formed and nothing dissolved.
    QCOMPARE(spiegel[0].gebildet, euro(5000));
    QCOMPARE(spiegel[0].aufgeloest, 0);
    QCOMPARE(spiegel[0].ende, euro(5000));
  }

  // Deleting a year takes its entries and carry-forward with it, as it takes its bookings;
  // deleting the club takes everything of its tax view.
  void loeschenNimmtMit() {
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2023, 2024});
    // The reserve has no year of its own, so it must survive deleting 2023.
    const Ruecklage r = ruecklageAnlegen(dc, Ruecklageart::Gesellschaftsrechte, QStringLiteral("Anteil"));
    for (int j : {2023, 2024}) {
      jahrOeffnen(dc, j);
      Bewegung b = bildung(r, QDate(j, 5, 1), euro(100));
      QCOMPARE(bewegungErfassen(dc, SteuerVerein, b), QString());
      // Each year gets a carry-forward from the year before it, so both tax tables hold rows for
      // both years before the deletion.
      QCOMPARE(mittelvortragSpeichern(dc, SteuerVerein, j, {{j - 1, euro(10)}}), QString());
    }
    QCOMPARE(JahrLoeschen(dc, 2023, QStringLiteral("2023")), Loeschung::JahrGeloescht);
    QCOMPARE(u.texte(QStringLiteral("SELECT DISTINCT JAHR FROM QELZV_ST_BEWEGUNGEN")), QStringList{"2024"});
    QCOMPARE(u.texte(QStringLiteral("SELECT DISTINCT JAHR FROM QELZV_ST_MITTELVORTRAG")), QStringList{"2024"});
    QCOMPARE(ruecklagen(dc, SteuerVerein).size(), 1);
    // Deleting the club must empty all three tax tables checked below.
    QCOMPARE(VereinLoeschen(dc, SteuerVerein, SteuerVerein), Loeschung::VereinGeloescht);
    for (const char* t : {"QELZV_ST_BEWEGUNGEN", "QELZV_ST_MITTELVORTRAG", "QELZV_ST_RUECKLAGEN"})
      QCOMPARE(u.zahl(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))), 0);
  }

  // Funds left past their deadline show as overdue; a year without an entered carry-forward
  // chains to the years before it in the program.
  void mittelvortragUeberfaellig() {
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2023, 2024, 2025});
    // 2023 gets carry-forwards from 2021 and 2022. A carry-forward whose origin is the year itself
    // is refused.
    QCOMPARE(mittelvortragSpeichern(dc, SteuerVerein, 2023, {{2021, euro(500)}, {2022, euro(800)}}), QString());
    QVERIFY(!mittelvortragSpeichern(dc, SteuerVerein, 2023, {{2023, euro(1)}}).isEmpty());
    steuerBuchen(dc, 2023, 200, 1000, Ideell);
    // The negative 300 € in 2024 is the use. Taken oldest first, it comes out of 2021's 500 € and
    // leaves 200 €, while 2022's 800 € stay whole.
    steuerBuchen(dc, 2024, 600, -300, Ideell);
    const Mittelverwendung m = mittelverwendung(dc, SteuerVerein, 2024);
    // 2024 has no carry-forward of its own, so the calculation starts at 2023, where one was
    // entered, and chains through 2024.
    QCOMPARE(m.startjahr, 2023);
    QCOMPARE(m.rechnung.zeilen.size(), 4);  // 2021 was overdue at the end of 2023 and stays so
    QCOMPARE(m.rechnung.zeilen[0].herkunft, 2021);
    QCOMPARE(m.rechnung.zeilen[0].ende, euro(200));
    QVERIFY(m.rechnung.zeilen[0].ueberfaellig);
    QCOMPARE(m.rechnung.zeilen[1].ende, euro(800));
    QVERIFY(m.rechnung.zeilen[1].ueberfaellig);  // 2022's funds were due by the end of 2024
    // 2023's funds come from the 1.000 € booked that year and are still within their deadline.
    QVERIFY(!m.rechnung.zeilen[2].ueberfaellig);
    QCOMPARE(m.rechnung.zeilen[3].herkunft, 2024);
  }

  // The sphere sums of the tax view equal what the income statement's rows hold, for
  // random years of random bookings (reversed pairs, transfers, rows without an account).
  void sphaerenWieGuv() {
    // A fresh seed each run widens what gets tried. It is printed in every failure message, so a
    // failing sequence can be replayed.
    const quint32 saat = QRandomGenerator::global()->generate();
    QRandomGenerator zufall(saat);
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2022, 2023, 2024});
    for (int i = 0; i < 120; ++i) {
      const int jahr = 2022 + int(zufall.bounded(3));
      const int konten[] = {0, 110, 200, 300, 400, 500, 600, 998};
      const int gegen = konten[zufall.bounded(8)];
      // Amounts range from −800.000 to 1.199.999, so bookings of both signs occur.
      const qint64 cent = qint64(zufall.bounded(2000000)) - 800000;
      zufallsbuchung(dc, jahr, gegen, cent, zufall);
    }
    for (int jahr : {2022, 2023, 2024}) {
      const Jahreszahlen z = jahreszahlen(dc, SteuerVerein, jahr);
      // guvSummen holds two values per sphere, receipts then expenses. Sphere b of the four is
      // therefore compared with entries 2b and 2b + 1.
      const QList<qint64> guv = guvSummen(dc, jahr);
      for (int b = 0; b < 4; ++b) {
        QVERIFY2(z.einnahmen[b] == guv[2 * b], qPrintable(QStringLiteral("Saat %1, %2").arg(saat).arg(jahr)));
        QVERIFY2(z.ausgaben[b] == guv[2 * b + 1], qPrintable(QStringLiteral("Saat %1, %2").arg(saat).arg(jahr)));
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestSteuer)
#include "tst_steuer.moc"
