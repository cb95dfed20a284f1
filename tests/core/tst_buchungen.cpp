/*
 * Tests the booking entry of a club bookkeeping program against a database prepared by helper
 * calls. It covers splitting amounts across the club spheres, checking and formatting entry
 * fields, and saving, changing, reversing, locking and deleting bookings, including the pair of
 * rows a transfer writes. It also covers the account list that FinanzkontoWechseln builds, whose
 * running balances are stored back into the rows. Most tests start an Umgebung, call
 * vereinsjahrMitKonten, and then drive BuchungSchreiben through state fields on TForm_DataCon:
 * StringVerarbeitungsStatus selects a new booking or a change, IntegerAenderungsschluesselMerker
 * names the row being changed, and IntegerAktFinKto sets the current account. listeWieNeu and the
 * pruefen lambda compare each list with a window SUM over the live rows of account 100.
 */
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Transaktion.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {
// Club 7, year 2024, four spheres: 100 Kasse and 110 Girokonto opened, 120 Sparbuch not,
// 200 Beiträge (I), 500 Getränke (W), 600 Porto (A), 999.
void vereinsjahrMitKonten(TForm_DataCon& dc, bool vier = true, const QString& monat = "Januar") {
  // The monat argument sets where the fiscal year starts: with "Juli" the datum tests treat March
  // as part of the following calendar year. The user name and the four-sphere flag are program
  // state that the saves and the lock stamps read.
  vereinsjahr(dc, "7", 2024);
  dc.StringBenutzerName = "Kassierer";
  dc.StringWirtschaftsJahrMonat = monat;
  dc.BooelanVierBereiche = vier;
  // Each chart row carries its own sphere count, "4" or "2". zustandAusKontenplan shows that saves
  // and lists take the count from the chart rather than from BooelanVierBereiche.
  for (auto [n, name, kurz] : {std::tuple{100, "Kasse", "F"}, {110, "Girokonto", "F"}, {120, "Sparbuch", "F"},
                               {200, "Beiträge", "I"}, {500, "Getränke", "W"}, {600, "Porto", "A"},
                               {999, "Kontoeröffnung", "S"}}) {
    KontoZeile k = konto(dc, n, name, kurz);
    k.ANZAHL_BEREICHE = vier ? "4" : "2";
    // Financial accounts 100, 110 and 120 start as not opened. Only 100 and 110 are opened below,
    // so 120 stays closed, which the gegenkonto row "nicht eroeffnet" relies on.
    if (n < 200) k.STATUS = "nicht eröffnet";
    tabellen::einfuegen(dc.db(), k);
  }
  // The year bounds are set before the openings. vorschlaege expects the opening booking to carry
  // the first day of the year as its date.
  JahresAnfang_JahresEnde_Setzen(dc);
  // The two openings become bookings against account 999: 100 with 0,00 as document 100001, and
  // 110 with 1000,00 as document 110001. Every list in these tests therefore starts with one
  // opening row.
  Kontoeroeffnung(dc, 100, "Kasse", 0);
  Kontoeroeffnung(dc, 110, "Girokonto", 1000);
  // Account 100 is the current account, the list is sorted by entry key, and the status "neu"
  // makes BuchungSchreiben insert rather than replace.
  dc.IntegerAktFinKto = 100;
  dc.StringAktFinKtoBez = "Kasse";
  dc.StringAktSort = "SCHLUESSEL";
  dc.StringVerarbeitungsStatus = "neu";
}

// The shares default to four zeros, which is what a transfer to another financial account needs;
// the pruefung row "umbuchung ohne anteile" passes with them.
Buchungseingabe eingabe(const QString& beleg, const QString& datum, const QString& betrag, const QString& konto,
                        const QString& name, std::array<QString, 4> anteile = {"0", "0", "0", "0"},
                        const QString& text = "Test") {
  return {beleg, datum, betrag, konto, name, text, anteile};
}

// Reads every row, including archived originals and reversals, in key order. Tests use it to count
// rows and to compare rows that a change must leave alone.
QList<BuchungZeile> alle(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(),
                      ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN ORDER BY SCHLUESSEL").toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}

// Gives an empty string when the chart has no row for the number.
QString kontoStatus(TForm_DataCon& dc, int nr) {
  SQLite::Statement q(dc.db(), "SELECT STATUS FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = ?");
  q.bind(1, nr);
  return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
}
// Reads the account 100's list as the window does and compares it with a rebuild from
// scratch: the rows in the list's order, each running balance a window sum, every row as
// stored. Failures are recorded in the running test.
Buchungsliste listeWieNeu(TForm_DataCon& dc) {
  // The list is built first, so that its stored balances can then be compared with the query.
  const Buchungsliste l = FinanzkontoWechseln(dc);
  // The same ORDER BY is used for the window and for the result, so the running sum lines up with
  // the list row by row.
  const QString ordnung = kontoSortierung(dc.StringAktSort);
  // ROWS UNBOUNDED PRECEDING sums every earlier row in this order. The default RANGE frame would
  // give rows with equal sort keys one shared sum. Only rows of account 100 without a reversal
  // link count.
  SQLite::Statement q(dc.db(), ("SELECT SCHLUESSEL, SUM(BETRAG) OVER (ORDER BY " + ordnung +
                                " ROWS UNBOUNDED PRECEDING) FROM QELZV_BUCHUNGEN WHERE "
                                "FINANZKONTONUMMER = 100 AND STORNOSCHLUESSEL IS NULL ORDER BY " + ordnung)
                                   .toStdString());
  // The checks run inside a lambda because QVERIFY and QCOMPARE return without a value on failure,
  // which would not compile in this value-returning helper.
  [&] {
    int i = 0;
    while (q.executeStep()) {
      // The index is checked before the access, so a query with more rows than the list fails
      // instead of reading past the end.
      QVERIFY(i < l.zeilen.size());
      QCOMPARE(l.zeilen[i].SCHLUESSEL, q.getColumn(0).getInt64());
      // roh() is compared with the SQL sum of BETRAG, so the stored column and Geld share one
      // integer unit and the comparison is exact.
      QCOMPARE(l.zeilen[i].TOT_LINE.roh(), q.getColumn(1).getInt64());
      // Every column must equal the database row, the balance included, which proves that the list
      // wrote its balances back.
      QCOMPARE(buchungLesen(dc, l.zeilen[i].SCHLUESSEL), l.zeilen[i]);
      ++i;
    }
    // Catches a list that has more rows than the query returns.
    QCOMPARE(i, l.zeilen.size());
  }();
  return l;
}
}  // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies rows that the slot of
// the same name fetches with QFETCH.
class TestBuchungen : public QObject {
  Q_OBJECT
 private slots:
  void aufteilung_data() {
    QTest::addColumn<double>("betrag");
    QTest::addColumn<QList<int>>("anteile");  // I, W, Z, V
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QList<double>>("erwartet");
    // 33 % and 67 % of 100 are whole amounts, so nothing is left to place.
    QTest::newRow("100 33/67") << 100.0 << QList<int>{33, 67, 0, 0} << false << QList<double>{33, 67, 0, 0};
    QTest::newRow("1,01 50/50") << 1.01 << QList<int>{50, 50, 0, 0} << false << QList<double>{0.51, 0.50, 0, 0};
    // 0,005 and 0,045 come out as 0 and 0,04.
    QTest::newRow("0,05 10/90") << 0.05 << QList<int>{10, 90, 0, 0} << false << QList<double>{0, 0.04, 0, 0};
    // A negative amount keeps its sign in every share: 33 % of -10 is -3,30.
    QTest::newRow("-10 33/67") << -10.0 << QList<int>{33, 67, 0, 0} << false << QList<double>{-3.3, -6.7, 0, 0};
    QTest::newRow("viermal 25") << 100.0 << QList<int>{25, 25, 25, 25} << true << QList<double>{25, 25, 25, 25};
    // With only W and V set, the test expects the odd cent of 1,01 in V: 0,50 and 0,51.
    QTest::newRow("rest an V") << 1.01 << QList<int>{0, 50, 0, 50} << true << QList<double>{0, 0.50, 0, 0.51};
    // Here the odd cent goes to Z, the second set share.
    QTest::newRow("rest an Z") << 1.01 << QList<int>{0, 50, 50, 0} << true << QList<double>{0, 0.50, 0.51, 0};
    QTest::newRow("zwei bereiche ignorieren Z V") << 10.0 << QList<int>{50, 50, 30, 30} << false
                                                  << QList<double>{5, 5, 0, 0};
  }
  void aufteilung() {
    QFETCH(double, betrag);
    QFETCH(QList<int>, anteile);
    QFETCH(bool, vier);
    QFETCH(QList<double>, erwartet);
    // Indices 0 to 3 of the result are I, W, Z and V.
    const auto b = bereichsbetraege(betrag, {anteile[0], anteile[1], anteile[2], anteile[3]}, vier);
    // Both sides are Geld, so the test compares exact money values rather than doubles.
    for (int i = 0; i < 4; ++i) QCOMPARE(b[i], Geld::ausDouble(erwartet[i]));
  }

  void anzeige() {
    // The shares total 100, so there is no "still to distribute" text, and the amounts come back
    // as formatted strings.
    auto a = AnteilAktualisieren("1,01", {"50", "50", "0", "0"});
    QCOMPARE(a.nochZuVerteilen, QString());
    QCOMPARE(a.betraege[Ideell], QStringLiteral("0,51"));
    QCOMPARE(a.betraege[Wirtschaftlich], QStringLiteral("0,50"));
    // 60 % of 1234,50 is 740,70. The missing 40 % shows up in the message.
    a = AnteilAktualisieren("1234,50", {"60", "0", "0", "0"});
    QCOMPARE(a.nochZuVerteilen, QStringLiteral("Noch zu verteilen: 40 %"));
    QCOMPARE(a.betraege[Ideell], QStringLiteral("740,70"));
    a = AnteilAktualisieren("2000", {"100", "0", "0", "0"});
    // The displayed amounts use a point as the thousands separator, unlike the field text after
    // leaving it.
    QCOMPARE(a.betraege[Ideell], QStringLiteral("2.000,00"));
    // Shares that are all zero produce no message either: it appears only when some share is set
    // and the total is not 100.
    QCOMPARE(AnteilAktualisieren("5", {"0", "0", "0", "0"}).nochZuVerteilen, QString());
  }

  void felder() {
    // Leaving the document field drops a minus sign, and 0 is kept as it stands.
    QCOMPARE(belegVerlassen("-42").text, QStringLiteral("42"));
    QCOMPARE(belegVerlassen("0").text, QStringLiteral("0"));
    // Any non-digit resets the field to "0" and returns the range message.
    const FeldErgebnis b = belegVerlassen("12a");
    QCOMPARE(b.text, QStringLiteral("0"));
    QCOMPARE(b.meldung, QStringLiteral("Achtung: In diesem Feld können Sie nur Zahlen eingeben, die zwischen zwischen 1 "
                                       "und 999.999 liegen."));
    // The arrow keys add the step to the number. Stepping down from 1 gives 0.
    QCOMPARE(belegPfeil("41", 1), QStringLiteral("42"));
    QCOMPARE(belegPfeil("1", -1), QStringLiteral("0"));

    // A trailing minus, as typed on a keypad, moves to the front, and two decimals are added.
    QCOMPARE(betragVerlassen("20-").text, QStringLiteral("-20,00"));
    QCOMPARE(betragVerlassen("1234,5").text, QStringLiteral("1234,50"));
    // 0,005 rounds to 0,00.
    QCOMPARE(betragVerlassen("0,005").text, QStringLiteral("0,00"));
    QCOMPARE(betragVerlassen("12345678,9").text, QStringLiteral("12345678,90"));
    // The keypad's point is the decimal comma, never a thousands separator.
    QCOMPARE(betragVerlassen("12.50").text, QStringLiteral("12,50"));
    // The trailing minus and the decimal point work together: "12.5-" becomes -12,50.
    QCOMPARE(betragVerlassen("12.5-").text, QStringLiteral("-12,50"));
    // 9999999999,99 is the largest amount accepted.
    QCOMPARE(betragVerlassen("9999999999,99").text, QStringLiteral("9999999999,99"));
    // Fifteen digits, -10000000000, and 9999999999,995 (which would round to 10000000000,00) are
    // all past the limit. Each yields "0" and the limit message.
    for (const char* zuGross : {"999999999999999", "-10000000000", "9999999999,995"}) {
      const FeldErgebnis g = betragVerlassen(zuGross);
      QCOMPARE(g.text, QStringLiteral("0"));
      QCOMPARE(g.meldung, QString::fromUtf8(GeldGrenzeMeldung));
    }
    // Two commas make the text no number, which gives a different message from the limit.
    const FeldErgebnis f = betragVerlassen("1,2,3");
    QCOMPARE(f.text, QStringLiteral("0"));
    QCOMPARE(f.meldung, QStringLiteral("Achtung: In diesem Feld können Sie nur Zahlen eingeben."));

    // The array is edited in place. 101 is out of range, and both the empty text and "x" are not
    // whole numbers. Each bad field is reset to "0" and gives one message, in field order, while
    // 50 stays.
    std::array<QString, 4> anteile{"101", "", "50", "x"};
    const QStringList m = anteileVerlassen(anteile);
    QCOMPARE(anteile, (std::array<QString, 4>{"0", "0", "50", "0"}));
    QCOMPARE(m, (QStringList{"Sie haben einen falschen Betrag eingegeben. Der Betrag muss zwischen 0 und 100 liegen.",
                             "Sie haben einen falschen Betrag eingegeben. Es können nur ganze Zahlen (ohne Komma) mit "
                             "einem Wert zwischen 0 und 100 eingetragen werden.",
                             "Sie haben einen falschen Betrag eingegeben. Es können nur ganze Zahlen (ohne Komma) mit "
                             "einem Wert zwischen 0 und 100 eingetragen werden."}));

    // For an account of kind W, Z or V the proposal is 100 % in that sphere. For kind A the given
    // shares are returned unchanged.
    QCOMPARE(anteilVorschlag("W", {1, 2, 3, 4}), (Anteile{0, 100, 0, 0}));
    QCOMPARE(anteilVorschlag("V", {1, 2, 3, 4}), (Anteile{0, 0, 0, 100}));
    QCOMPARE(anteilVorschlag("Z", {1, 2, 3, 4}), (Anteile{0, 0, 100, 0}));
    QCOMPARE(anteilVorschlag("A", {1, 2, 3, 4}), (Anteile{1, 2, 3, 4}));
  }

  void datum() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // The fiscal year runs from July 2024 to June 2025.
    vereinsjahrMitKonten(dc, true, "Juli");
    // With only day and month typed, March falls in the second half of the fiscal year, so the
    // year becomes 2025.
    QCOMPARE(datumVerlassen(dc, "0503").text, QStringLiteral("05.03.2025"));
    // August falls in the first half, so 2024.
    QCOMPARE(datumVerlassen(dc, "1508").text, QStringLiteral("15.08.2024"));
    // 31 February is no date: the text is empty and the help message starts with the date hint.
    const FeldErgebnis falsch = datumVerlassen(dc, "3102");
    QCOMPARE(falsch.text, QString());
    QVERIFY(falsch.meldung.startsWith("Achtung, das Programm erleichtert für Sie die Datumseingabe.\r\r"));
    // Entering the field turns the full date back into the ddmm form the user edits.
    QCOMPARE(datumEintreten("05.03.2025"), QStringLiteral("0503"));
    // The arrow steps one day and crosses the year end: 3112 plus one day gives 0101.
    QCOMPARE(datumPfeil("3112", 1, 2024).text, QStringLiteral("0101"));
    // Given the year 2024, one day before 0103 is 2902, because 2024 is a leap year.
    QCOMPARE(datumPfeil("0103", -1, 2024).text, QStringLiteral("2902"));
    // An invalid starting date gives an empty text instead of a step.
    QCOMPARE(datumPfeil("3202", 1, 2024).text, QString());
  }

  // A full date is taken inside the fiscal year (July 2024 to June 2025) and refused
  // outside it; a typed year is never dropped.
  void vollesDatum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("erwartet");  // empty: refused with the date message
    QTest::newRow("mit Punkten") << "15.03.2025" << "15.03.2025";
    // A single-digit day and month are padded to two digits.
    QTest::newRow("kurz mit Punkten") << "1.3.2025" << "01.03.2025";
    QTest::newRow("acht Ziffern") << "15032025" << "15.03.2025";
    // The first day of the fiscal year is accepted.
    QTest::newRow("acht Ziffern Anfang") << "01072024" << "01.07.2024";
    QTest::newRow("vor dem Wirtschaftsjahr") << "15.03.2024" << "";
    QTest::newRow("anderes Jahr") << "15032019" << "";
    // The first day of the next fiscal year is refused.
    QTest::newRow("nach dem Wirtschaftsjahr") << "01072025" << "";
    QTest::newRow("kein Datum") << "31022025" << "";
    // A two-digit year is not taken as a date.
    QTest::newRow("sechs Ziffern") << "150325" << "";
    QTest::newRow("ddmm bleibt") << "1503" << "15.03.2025";
    QTest::newRow("ddmm mit Punkt") << "1503." << "15.03.2025";
    // A trailing point keeps the ddmm meaning, so August resolves to 2024.
    QTest::newRow("ddmm mit Punkt Jahresbeginn") << "2608." << "26.08.2024";
    QTest::newRow("ddmm mit Punkt außerhalb") << "3102." << "";
    // Two trailing points are refused.
    QTest::newRow("ddmm mit zwei Punkten") << "1503.." << "";
  }
  void vollesDatum() {
    QFETCH(QString, text);
    QFETCH(QString, erwartet);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc, true, "Juli");
    const FeldErgebnis r = datumVerlassen(dc, text);
    QCOMPARE(r.text, erwartet);
    // A message appears exactly when the date is refused.
    QCOMPARE(r.meldung.isEmpty(), !erwartet.isEmpty());
  }

  void gegenkonto_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("angenommen");
    QTest::addColumn<QString>("frage");
    QTest::addColumn<QString>("bereich");
    // Four digits are accepted, and the field keeps the last three: "1200" becomes account 200,
    // sphere I.
    QTest::newRow("vierstellig") << "1200" << true << "" << "I";
    QTest::newRow("W") << "500" << true << "" << "W";
    // Another opened financial account is allowed and yields sphere F, which makes the booking a
    // transfer.
    QTest::newRow("Finanzkonto") << "110" << true << "" << "F";
    QTest::newRow("keine zahl") << "ab" << false
                                << "\"ab\" ist kein gültiges Konto. \r\rWollen Sie das Gegenkonto aus einer Liste auswählen?"
                                << "A";
    // The account currently open in the list cannot be its own counter-account. Every refused row
    // reports sphere A.
    QTest::newRow("eigenes konto") << "100" << false
                                   << "Sie können auf dieses Konto keine Buchung durchführen, da es sich um das aktuell "
                                      "geöffnete Finanzkonto handelt. \r\rWollen Sie das Gegenkonto aus einer Liste "
                                      "auswählen?"
                                   << "A";
    // Only for the unopened account does the question offer opening it from the list.
    QTest::newRow("nicht eroeffnet") << "120" << false
                                     << "\"120\" ist ein Finanzkonto welches noch nicht eröffnet ist.\r\rWollen Sie das "
                                        "Gegenkonto aus einer Liste auswählen ? \r\rIn dieser Liste können Sie das "
                                        "gewünschte Finanzkonto ggf. auch eröffnen."
                                     << "A";
    QTest::newRow("unbekannt") << "700" << false
                               << "\"700\" ist kein gültiges Konto.\r\rWollen Sie das Gegenkonto aus einer Liste auswählen?"
                               << "A";
    // 999 carries the openings and cannot be booked by hand.
    QTest::newRow("999") << "999" << false
                         << "Das Konto 999 kann nicht manuell bebucht werden.\r\rWollen Sie das Gegenkonto aus einer "
                            "Liste auswählen?"
                         << "A";
  }
  void gegenkonto() {
    QFETCH(QString, text);
    QFETCH(bool, angenommen);
    QFETCH(QString, frage);
    QFETCH(QString, bereich);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    QList<KontoZeile> konten;
    {
      // The candidate list leaves out the current account 100. It is read in its own block, so the
      // statement is released before the check runs.
      SQLite::Statement q(dc.db(), ("SELECT " + tabellen::kontoSpalten() +
                                    " FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER <> 100 ORDER BY KONTONUMMER")
                                       .toStdString());
      while (q.executeStep()) konten << tabellen::kontoAus(q);
    }
    const GegenkontoPruefung p = gegenkontoPruefen(dc, text, konten);
    QCOMPARE(p.angenommen, angenommen);
    QCOMPARE(p.frage, frage);
    QCOMPARE(p.bereich, bereich);
    // beiNeinZurueck is true only for the unopened account 120.
    QCOMPARE(p.beiNeinZurueck, text == "120");
    if (angenommen) {
      // When accepted, the field shows the last three characters, so "1200" shows "200".
      QCOMPARE(p.feldtext, text.right(3));
      QVERIFY(!p.bezeichnung.isEmpty());
    } else {
      // When refused, the field is reset to "0" and no name is filled in.
      QCOMPARE(p.feldtext, QStringLiteral("0"));
      QVERIFY(p.bezeichnung.isEmpty());
    }
  }

  void pruefung_data() {
    QTest::addColumn<QString>("beleg");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("betrag");
    QTest::addColumn<QString>("konto");
    QTest::addColumn<QList<int>>("anteile");
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QString>("anfang");  // of the message; empty: valid
    // One valid row; each row after it breaks a single field.
    QTest::newRow("gueltig") << "1" << "01.02.2024" << "5,00" << "200" << QList<int>{100, 0, 0, 0} << true << "";
    QTest::newRow("beleg 0") << "0" << "01.02.2024" << "5,00" << "200" << QList<int>{100, 0, 0, 0} << true
                             << "Die eingegebene Belegnummer ist falsch.";
    QTest::newRow("datum leer") << "1" << "" << "5,00" << "200" << QList<int>{100, 0, 0, 0} << true
                                << "Das eingegebene Buchungsdatum ist falsch.";
    QTest::newRow("betrag 0") << "1" << "01.02.2024" << "0" << "200" << QList<int>{100, 0, 0, 0} << true
                              << "Der eingegebene Betrag ist falsch.";
    QTest::newRow("konto 0") << "1" << "01.02.2024" << "5,00" << "0" << QList<int>{100, 0, 0, 0} << true
                             << "Das eingegebene Gegenkonto ist falsch.";
    // 50 + 0 + 0 + 40 = 90 with four spheres.
    QTest::newRow("vier nicht 100") << "1" << "01.02.2024" << "5,00" << "200" << QList<int>{50, 0, 0, 40} << true
                                    << "Die Summer der Prozentanteile in den vier Vereinsbereichen ergibt nicht 100.";
    QTest::newRow("zwei nicht 100") << "1" << "01.02.2024" << "5,00" << "200" << QList<int>{50, 0, 50, 0} << false
                                    << "Die Summer der Prozentanteile in den zwei Vereinsbereichen ergibt nicht 100.";
    // A transfer to financial account 110 is valid with no shares at all.
    QTest::newRow("umbuchung ohne anteile") << "1" << "01.02.2024" << "5,00" << "110" << QList<int>{0, 0, 0, 0} << true
                                            << "";
    // Leaving a field formats it; the check compares values, not texts.
    QTest::newRow("betrag 0,00") << "1" << "01.02.2024" << "0,00" << "200" << QList<int>{100, 0, 0, 0} << true
                                 << "Der eingegebene Betrag ist falsch.";
    // "-0,00" is zero as a value, although the text differs from "0".
    QTest::newRow("betrag -0,00") << "1" << "01.02.2024" << "-0,00" << "200" << QList<int>{100, 0, 0, 0} << true
                                  << "Der eingegebene Betrag ist falsch.";
    // 0,004 rounds to zero and is refused like 0.
    QTest::newRow("betrag unter einem cent") << "1" << "01.02.2024" << "0,004" << "200" << QList<int>{100, 0, 0, 0}
                                             << true << "Der eingegebene Betrag ist falsch.";
    // "000" is the number zero and is refused like "0".
    QTest::newRow("beleg 000") << "000" << "01.02.2024" << "5,00" << "200" << QList<int>{100, 0, 0, 0} << true
                               << "Die eingegebene Belegnummer ist falsch.";
    QTest::newRow("konto 000") << "1" << "01.02.2024" << "5,00" << "000" << QList<int>{100, 0, 0, 0} << true
                               << "Das eingegebene Gegenkonto ist falsch.";
    // The limit message stands alone, without the correction sentence the other messages carry.
    QTest::newRow("betrag zu gross") << "1" << "01.02.2024" << "999999999999999" << "200"
                                     << QList<int>{100, 0, 0, 0} << true << GeldGrenzeMeldung;
  }
  void pruefung() {
    QFETCH(QString, beleg);
    QFETCH(QString, datum);
    QFETCH(QString, betrag);
    QFETCH(QString, konto);
    QFETCH(QList<int>, anteile);
    QFETCH(bool, vier);
    QFETCH(QString, anfang);
    std::array<QString, 4> a;
    // The shares are passed as texts, the form in which the entry fields hold them.
    for (int i = 0; i < 4; ++i) a[i] = QString::number(anteile[i]);
    const Pruefergebnis p = BuchungPruefenMitFeld(eingabe(beleg, datum, betrag, konto, "X", a), vier);
    const QString& m = p.meldung;
    // A valid entry has no message, the limit message must match exactly, and every other message
    // must start with its reason followed by the correction request.
    if (anfang.isEmpty()) QCOMPARE(m, QString());
    else if (anfang == QString::fromUtf8(GeldGrenzeMeldung)) QCOMPARE(m, anfang);
    else QVERIFY2(m.startsWith(anfang + "\r\rBitte korrigieren Sie Ihre Eingabe vor der Verbuchung"), qPrintable(m));
    // The field the user is sent back to.
    const Eingabefeld feld = anfang.isEmpty()               ? Eingabefeld::Keines
                             : anfang.contains("Belegnummer") ? Eingabefeld::Beleg
                             : anfang.contains("datum")       ? Eingabefeld::Datum
                             : anfang.contains("Gegenkonto")  ? Eingabefeld::Gegenkonto
                             : anfang.contains("Prozent")     ? Eingabefeld::Anteil
                                                              : Eingabefeld::Betrag;
    // The expected field is derived from the message words, in order. "Belegnummer" is tested
    // before "datum" because "Buchungsdatum" contains "datum". "Prozent" matches the share sums,
    // and anything else, including the limit message, means the amount field.
    QCOMPARE(p.feld, feld);
  }

  void speichernUndUmbuchung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    // Building the list first sets the running total for account 100, which is 0 because it was
    // opened with 0.
    FinanzkontoWechseln(dc);
    QCOMPARE(dc.FloatVevOvTot, 0.0);
    // 100,00 at 25 % each gives 25,00 in every sphere.
    const qint64 k = BuchungSchreiben(dc, eingabe("42", "03.02.2024", "100,00", "200", "Beiträge", {"25", "25", "25", "25"},
                                                  "Beitrag Müller"));
    BuchungZeile b = buchungLesen(dc, k);
    QCOMPARE(b.BELEGNUMMER, 42);
    QCOMPARE(b.DATUM, QDate(2024, 2, 3));
    // The remark is stored padded to 30 characters.
    QCOMPARE(b.BEMERKUNG, QStringLiteral("Beitrag Müller").leftJustified(30));
    QCOMPARE(b.FINANZKONTO_BEZEICHNUNG, QStringLiteral("Kasse"));
    QCOMPARE(b.GEGENKONTOBEZEICHNUNG, QStringLiteral("Beiträge"));
    // Each sphere amount is checked separately: 25,00.
    for (const Geld& g : {b.I_BETRAG, b.W_BETRAG, b.Z_BETRAG, b.V_BETRAG}) QCOMPARE(g, Geld::ausDouble(25));
    QCOMPARE(b.Z_ANTEIL, 25.0f);
    QCOMPARE(b.TOT_LINE, Geld::ausDouble(100));
    // An ordinary booking has no transfer link.
    QVERIFY(!b.FINGEGENKTO);
    // The save itself moves the total from 0 to 100.
    QCOMPARE(dc.FloatVevOvTot, 100.0);

    // +50,00 on 100 from 110: two rows linked by the first key.
    const qint64 t = BuchungSchreiben(dc, eingabe("43", "04.02.2024", "50,00", "110", "Girokonto", {"0", "0", "0", "0"},
                                                  "Abhebung"));
    // Both rows of the pair carry the first row's key as their link.
    const BuchungZeile eins = buchungLesen(dc, t);
    // The mirror row sits at the next key on account 110, with the amount negated and 100 as its
    // counter-account.
    const BuchungZeile zwei = buchungLesen(dc, t + 1);
    QCOMPARE(eins.FINGEGENKTO, std::optional<qint64>(t));
    QCOMPARE(zwei.FINGEGENKTO, std::optional<qint64>(t));
    QCOMPARE(eins.BETRAG, Geld::ausDouble(50));
    QCOMPARE(zwei.BETRAG, Geld::ausDouble(-50));
    QCOMPARE(zwei.FINANZKONTONUMMER, 110);
    QCOMPARE(zwei.FINANZKONTO_BEZEICHNUNG, QStringLiteral("Girokonto"));
    QCOMPARE(zwei.GEGENKONTONUMMER, 100);
    QCOMPARE(zwei.GEGENKONTOBEZEICHNUNG, QStringLiteral("Kasse"));
    QCOMPARE(zwei.BELEGNUMMER, 43);
    QCOMPARE(zwei.BEMERKUNG, eins.BEMERKUNG);
    QCOMPARE(eins.I_ANTEIL + zwei.I_ANTEIL, 0.0f);
    // The test expects the mirror row's stored balance to be 0, while row t on 100 holds 100 + 50
    // = 150.
    QCOMPARE(zwei.TOT_LINE.roh(), 0);
    QCOMPARE(eins.TOT_LINE, Geld::ausDouble(150));
    // A transfer uses two keys, so the counter advances by 2.
    QCOMPARE(dc.IntegerSchluesselBuchungen, t + 2);
  }

  void vorschlaege() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    // Only the opening booking 100001: next 100002.
    VerbuchungVorbereiten(dc, FinanzkontoWechseln(dc).zeilen);
    // The opening is 100001, so the proposal is 100001 + 1.
    QCOMPARE(dc.IntegerLetzteBelegnummer, 100002);
    QCOMPARE(dc.DateLetztesBuchungsdatum, QDate(2024, 1, 1));

    // The proposal advances by one per booking, whatever was typed.
    dc.IntegerLetzteBelegnummer = 42;
    // The typed number 500 does not matter: the stored proposal 42 simply becomes 43.
    BuchungSchreiben(dc, eingabe("500", "05.02.2024", "5,00", "600", "Porto", {"100", "0", "0", "0"}));
    // The proposal moved from 42 to 43 by the booking, not to 501 from the typed number.
    QCOMPARE(dc.IntegerLetzteBelegnummer, 43);
    QCOMPARE(dc.DateLetztesBuchungsdatum, QDate(2024, 2, 5));
    // After a transfer the proposal comes from the list again: its own number + 1.
    BuchungSchreiben(dc, eingabe("500", "06.02.2024", "5,00", "110", "Girokonto"));
    // After the transfer the proposal is rebuilt from the list, whose last row carries 500, so it
    // becomes 501.
    VerbuchungVorbereiten(dc, FinanzkontoWechseln(dc).zeilen);
    QCOMPARE(dc.IntegerLetzteBelegnummer, 501);
    QCOMPARE(dc.DateLetztesBuchungsdatum, QDate(2024, 2, 6));

    // A foreign six-digit number at the end: back to the nearest row of this account's numbers.
    BuchungSchreiben(dc, eingabe("110005", "07.02.2024", "5,00", "600", "Porto", {"100", "0", "0", "0"}));
    // 110005 and 200001 follow other accounts' number series. The proposal falls back to the
    // opening's series: 100001 + 1.
    BuchungSchreiben(dc, eingabe("200001", "08.02.2024", "5,00", "600", "Porto", {"100", "0", "0", "0"}));
    const QList<BuchungZeile> kurz = VerbuchungVorbereiten(dc, FinanzkontoWechseln(dc).zeilen);
    QCOMPARE(dc.IntegerLetzteBelegnummer, 100002);
    // Five rows: the opening, the booking numbered 500, the transfer numbered 500, 110005 and
    // 200001.
    QCOMPARE(kurz.size(), 5);
  }

  void letzteZwanzig_data() {
    QTest::addColumn<QString>("sortierung");
    QTest::newRow("beleg") << "BELEGNUMMER, DATUM, SCHLUESSEL";
    QTest::newRow("datum") << "DATUM, BELEGNUMMER, SCHLUESSEL";
    QTest::newRow("eingabe") << "SCHLUESSEL";
  }
  void letzteZwanzig() {
    QFETCH(QString, sortierung);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    dc.StringAktSort = sortierung;
    // Thirty bookings numbered 1 to 30, one day apart from 2 March, so numbers, dates and keys all
    // rise together in each order.
    for (int i = 1; i <= 30; ++i)
      BuchungSchreiben(dc, eingabe(QString::number(i), formatDatum(QDate(2024, 3, 1).addDays(i)), "1,00", "600", "Porto",
                                   {"100", "0", "0", "0"}));
    const QList<BuchungZeile> liste = FinanzkontoWechseln(dc).zeilen.toList();
    // The thirty bookings plus the opening make 31 rows.
    QCOMPARE(liste.size(), 31);
    const QList<BuchungZeile> kurz = VerbuchungVorbereiten(dc, liste);
    // The entry window gets at most 20 rows, ending with the list's last row.
    QCOMPARE(kurz.size(), 20);
    QCOMPARE(kurz.last().SCHLUESSEL, liste.last().SCHLUESSEL);
    // The opening booking 100001 heads the list in every order and never gives the proposal.
    QCOMPARE(dc.IntegerLetzteBelegnummer, 31);
    // A short list shows all of it, the opening booking included.
    Umgebung u2;
    // A second environment keeps the short case apart from the thirty bookings.
    TForm_DataCon& kurzDc = u2.gestartet();
    vereinsjahrMitKonten(kurzDc);
    kurzDc.StringAktSort = sortierung;
    BuchungSchreiben(kurzDc, eingabe("7", "02.03.2024", "1,00", "600", "Porto", {"100", "0", "0", "0"}));
    // The opening plus one booking: both rows are returned, and the proposal is 7 + 1.
    QCOMPARE(VerbuchungVorbereiten(kurzDc, FinanzkontoWechseln(kurzDc).zeilen).size(), 2);
    QCOMPARE(kurzDc.IntegerLetzteBelegnummer, 8);
  }

  void laufenderSaldo() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    // Entered as 100,00, then -30,00, then 5,50, with dates out of entry order so that the two
    // orders give different balances.
    for (auto [beleg, datum, betrag] : {std::tuple{"1", "10.01.2024", "100,00"}, {"2", "05.01.2024", "-30,00"},
                                        {"3", "07.01.2024", "5,50"}})
      BuchungSchreiben(dc, eingabe(beleg, datum, betrag, "600", "Porto", {"100", "0", "0", "0"}));
    // An archived copy with its reversal never counts.
    BuchungZeile archiv = buchung(dc, 100, 600, 999, QDate(2024, 1, 2));
    // A row whose reversal link points to itself counts as archived and must stay out of the list.
    archiv.STORNOSCHLUESSEL = archiv.SCHLUESSEL;
    tabellen::einfuegen(dc.db(), archiv);

    Buchungsliste l = FinanzkontoWechseln(dc);
    // The opening plus the three bookings; the archived row is left out.
    QCOMPARE(l.zeilen.size(), 4);
    QList<double> saldi;
    for (const BuchungZeile& b : l.zeilen) saldi << b.TOT_LINE.toDouble();
    // In entry order: 0, then 0 + 100 = 100, then 100 - 30 = 70, then 70 + 5,50 = 75,50.
    QCOMPARE(saldi, (QList<double>{0, 100, 70, 75.5}));
    QCOMPARE(l.saldoGesamt, QStringLiteral("Gesamtsaldo über alle Buchungen: 75,50"));
    QCOMPARE(l.buchungsjahr, QStringLiteral("Buchungsjahr: 2024  (01.01.2024 - 31.12.2024)"));
    QCOMPARE(l.finanzkonto, QStringLiteral("Finanzkonto: 100 Kasse"));
    QCOMPARE(l.sortierung, QStringLiteral("Buchungen sortiert nach Erfassungsreihenfolge"));
    // Stored for the order of the last rebuild.
    QCOMPARE(buchungLesen(dc, l.zeilen[2].SCHLUESSEL).TOT_LINE, Geld::ausDouble(70));

    // In date order the opening stays first: 0, -30 (5 Jan), -30 + 5,50 = -24,50 (7 Jan), then
    // 75,50 (10 Jan).
    dc.StringAktSort = "DATUM, BELEGNUMMER, SCHLUESSEL";
    l = FinanzkontoWechseln(dc);
    saldi.clear();
    for (const BuchungZeile& b : l.zeilen) saldi << b.TOT_LINE.toDouble();
    QCOMPARE(saldi, (QList<double>{0, -30, -24.5, 75.5}));
    QCOMPARE(l.sortierung, QStringLiteral("Buchungen sortiert nach Buchungsdatum"));
    QCOMPARE(dc.FloatVevOvTot, 75.5);

    // Anything but the three orders falls back to the date order.
    dc.StringAktSort = "BETRAG; DROP TABLE QELZV_BUCHUNGEN";
    // An unknown order string still gives all four rows.
    QCOMPARE(FinanzkontoWechseln(dc).zeilen.size(), 4);
  }

  // The list kept between two showings reads only the rows a save names; after any change,
  // named or not, it must show what a list built from scratch shows, and store it.
  void gemerkteListe_data() {
    QTest::addColumn<QString>("sortierung");
    QTest::addColumn<QString>("schritt");
    const QStringList schritte{"neu am Ende", "neu früh", "Umbuchung", "ändern", "ändern festgeschrieben",
                               "stornieren", "löschen", "fremdes UPDATE", "Salden überschrieben",
                               "zurückgerollt", "in fremder Transaktion", "Sortierung gewechselt",
                               "Tabelle neu aufgebaut"};
    for (const Sortierung& o : sortierungen())
      for (const QString& s : schritte)
        QTest::newRow(qPrintable(o.sql + " / " + s)) << o.sql << s;
  }
  void gemerkteListe() {
    QFETCH(QString, sortierung);
    QFETCH(QString, schritt);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    dc.StringAktSort = sortierung;
    QList<qint64> k;
    for (auto [beleg, datum, betrag] : {std::tuple{"5", "10.03.2024", "100,00"}, {"2", "05.01.2024", "-30,00"},
                                        {"9", "07.02.2024", "5,50"}, {"3", "07.02.2024", "12,25"},
                                        {"7", "20.06.2024", "-1,10"}})
      k << BuchungSchreiben(dc, eingabe(beleg, datum, betrag, "600", "Porto", {"100", "0", "0", "0"}));
    // Each save sets the status back to "neu" because the change steps leave "ändern" behind. The
    // counter-account's name follows the account number.
    const auto neu = [&](const char* beleg, const char* datum, const char* betrag, const char* konto = "600") {
      dc.StringVerarbeitungsStatus = "neu";
      return BuchungSchreiben(dc, eingabe(beleg, datum, betrag, konto, konto == QLatin1String("600") ? "Porto" : "Girokonto",
                                          {"100", "0", "0", "0"}));
    };
    // What a list from scratch shows: the live rows in the order, each with the sum so far.
    const auto pruefen = [&](const Buchungsliste& l) {
      // The order is read at each call, so the check follows any switch of StringAktSort.
      const QString ordnung = kontoSortierung(dc.StringAktSort);
      SQLite::Statement q(dc.db(), ("SELECT SCHLUESSEL, SUM(BETRAG) OVER (ORDER BY " + ordnung +
                                    " ROWS UNBOUNDED PRECEDING) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND "
                                    "STORNOSCHLUESSEL IS NULL ORDER BY " + ordnung)
                                       .toStdString());
      int i = 0;
      while (q.executeStep()) {
        QVERIFY(i < l.zeilen.size());
        const BuchungZeile& b = l.zeilen[i++];
        QCOMPARE(b.SCHLUESSEL, q.getColumn(0).getInt64());
        QCOMPARE(b.TOT_LINE.roh(), q.getColumn(1).getInt64());
        QCOMPARE(buchungLesen(dc, b.SCHLUESSEL), b);  // every column as stored, the balance too
      }
      QCOMPARE(i, l.zeilen.size());
      // The running total equals the last row's balance, or 0 for an empty list.
      QCOMPARE(dc.FloatVevOvTot, l.zeilen.isEmpty() ? 0.0 : l.zeilen.last().TOT_LINE.toDouble());
      // The rows for the next entry come from the same list.
      const QList<BuchungZeile> letzte = VerbuchungVorbereiten(dc, l.zeilen);
      QVERIFY(!letzte.isEmpty());
      QCOMPARE(letzte.last(), l.zeilen.last());
    };
    // The first build is what the later builds can start from.
    pruefen(FinanzkontoWechseln(dc));

    if (schritt == "neu am Ende") {
      neu("11", "20.06.2024", "3,00");
    } else if (schritt == "neu früh") {
      neu("1", "02.01.2024", "-7,00");
    } else if (schritt == "Umbuchung") {
      neu("4", "01.02.2024", "40,00", "110");
    } else if (schritt == "ändern" || schritt == "ändern festgeschrieben") {
      // Locking first makes the change write an archived original and a reversal instead of
      // replacing the row.
      if (schritt == "ändern festgeschrieben") Daten_Festschreiben(dc);
      dc.StringVerarbeitungsStatus = "ändern";
      // k[2] is the booking numbered 9 with 5,50.
      dc.IntegerAenderungsschluesselMerker = k[2];
      BuchungSchreiben(dc, eingabe("8", "01.12.2024", "6,50", "600", "Porto", {"100", "0", "0", "0"}));
    } else if (schritt == "stornieren") {
      Buchung_Stornieren(dc, k[1]);
    } else if (schritt == "löschen") {
      QCOMPARE(Buchung_Loeschen(dc, k[3]), Loeschergebnis::Geloescht);
    } else if (schritt == "fremdes UPDATE") {
      // A direct UPDATE changes the amount and date of k[4] outside BuchungSchreiben, so the list
      // has to notice it by itself.
      dc.db().exec(QString("UPDATE QELZV_BUCHUNGEN SET BETRAG = 990000, DATUM = '2024-01-01' WHERE SCHLUESSEL = %1")
                       .arg(k[4])
                       .toStdString());
    } else if (schritt == "Salden überschrieben") {
      // Every stored balance of every account is overwritten with 0.
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET TOT_LINE = 0");  // as a journal does with its own order
    } else if (schritt == "zurückgerollt") {
      {
        // Neither block calls commit(), and the step treats both as rolled back. The second block
        // builds a list while holding an extra row that then vanishes.
        Transaktion t(dc.db());
        neu("12", "03.01.2024", "8,00");
      }
      {
        Transaktion t(dc.db());
        tabellen::einfuegen(dc.db(), buchung(dc, 100, 600, 9, QDate(2024, 1, 4)));
        pruefen(FinanzkontoWechseln(dc));
      }
    } else if (schritt == "in fremder Transaktion") {
      // The save and the list build happen inside one transaction that commits afterwards.
      Transaktion t(dc.db());
      neu("12", "03.01.2024", "8,00");
      pruefen(FinanzkontoWechseln(dc));
      t.commit();
    } else if (schritt == "Tabelle neu aufgebaut") {
      // Rows gone without a counted change: only the schema says so.
      dc.db().exec("ALTER TABLE QELZV_BUCHUNGEN RENAME TO ALT");
      // The table is rebuilt without the first booking through rename, copy and drop.
      dc.db().exec(QString("CREATE TABLE QELZV_BUCHUNGEN AS SELECT * FROM ALT WHERE SCHLUESSEL <> %1").arg(k[0]).toStdString());
      dc.db().exec("DROP TABLE ALT");
    } else if (schritt == "Sortierung gewechselt") {
      // The list is built for a different order (the first one, or the third if the third is
      // current), a booking is saved, and then the original order returns.
      dc.StringAktSort = sortierung == sortierungen()[2].sql ? sortierungen()[0].sql : sortierungen()[2].sql;
      pruefen(FinanzkontoWechseln(dc));
      neu("13", "04.04.2024", "1,00");
      dc.StringAktSort = sortierung;
    }
    pruefen(FinanzkontoWechseln(dc));
    // And a save right after, as the window does it.
    neu("14", "02.01.2024", "0,25");
    // A booking dated 2 January lands near the start of the date order, and the next one, dated 31
    // December, near the end.
    pruefen(FinanzkontoWechseln(dc));
    // A negative amount at the year end.
    neu("15", "31.12.2024", "-0,75");
    pruefen(FinanzkontoWechseln(dc));
  }

  // A long mixed run against the list from scratch: every step, in every order.
  void gemerkteListeGemischt() {
    // Each step checks the list against the query before the next change.
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    QRandomGenerator zufall(4711);
    QList<qint64> eigene;
    for (int schritt = 0; schritt < 80; ++schritt) {
      // One time in three a random order is chosen; otherwise order index 1 is used.
      dc.StringAktSort = sortierungen()[zufall.bounded(3) == 0 ? zufall.bounded(3) : 1].sql;
      const Buchungsliste l = listeWieNeu(dc);
      // listeWieNeu records failures but cannot end this test, so the loop stops here at the first
      // one.
      if (QTest::currentTestFailed()) return;
      VerbuchungVorbereiten(dc, l.zeilen);

      // art 0 to 4 saves a new booking (4 as a transfer), 5 changes one, 6 locks and then changes,
      // 7 reverses, 8 deletes, and 9 edits the amount by SQL. An empty key list always gives a new
      // booking.
      const int art = zufall.bounded(10);
      const QString datum = formatDatum(QDate(2024, 1, 1).addDays(zufall.bounded(366)));
      // bounded's upper bound is exclusive: whole parts run from -5000 to 4999 and decimals from
      // 10 to 98, for example "-12,34" or "0,57".
      const QString betrag = QString::number(zufall.bounded(-5000, 5000)) + "," + QString::number(zufall.bounded(10, 99));
      const QString beleg = QString::number(zufall.bounded(1, 40));
      if (art <= 4 || eigene.isEmpty()) {
        dc.StringVerarbeitungsStatus = "neu";
        const bool umbuchung = art == 4;
        eigene << BuchungSchreiben(dc, eingabe(beleg, datum, betrag, umbuchung ? "110" : "600",
                                               umbuchung ? "Girokonto" : "Porto", {"100", "0", "0", "0"}));
        continue;
      }
      // The key is taken out of the list. Changes and SQL edits put a key back, while reversals
      // and deletions leave it out.
      const qint64 k = eigene.takeAt(zufall.bounded(int(eigene.size())));
      // Rows that already carry a reversal link are skipped.
      if (buchungLesen(dc, k).STORNOSCHLUESSEL) continue;
      if (art == 5 || art == 6) {
        if (art == 6) Daten_Festschreiben(dc);
        dc.StringVerarbeitungsStatus = "ändern";
        dc.IntegerAenderungsschluesselMerker = k;
        eigene << BuchungSchreiben(dc, eingabe(beleg, datum, betrag, "600", "Porto", {"100", "0", "0", "0"}));
      } else if (art == 7) {
        Buchung_Stornieren(dc, k);
      } else if (art == 8) {
        Buchung_Loeschen(dc, k);
      } else {
        // The SQL edit adds 100 raw units to the amount and keeps the key.
        dc.db().exec(QString("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE SCHLUESSEL = %1").arg(k).toStdString());
        eigene << k;
      }
    }
  }

  // A booking early in a long list moves the balance of every row behind it: those balances
  // are written as a run. Rows of other accounts and reversed rows amid the run's keys keep
  // theirs; a stored balance that is no whole number is still replaced by the right one.
  void langerLaufFrueh_data() {
    QTest::addColumn<QString>("sortierung");
    QTest::addColumn<QString>("fall");
    for (const Sortierung& o : sortierungen())
      for (const char* f : {"nur das Konto", "Umbuchungen dazwischen", "storniert dazwischen", "Saldo als Kommazahl"})
        QTest::newRow(qPrintable(o.sql + " / " + f)) << o.sql << QString(f);
  }
  void langerLaufFrueh() {
    QFETCH(QString, sortierung);
    QFETCH(QString, fall);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    dc.StringAktSort = sortierung;
    const auto neu = [&](int beleg, const QDate& datum, const QString& betrag, const char* konto = "600") {
      dc.StringVerarbeitungsStatus = "neu";
      return BuchungSchreiben(dc, eingabe(QString::number(beleg), formatDatum(datum), betrag, konto,
                                          konto == QLatin1String("600") ? "Porto" : "Girokonto", {"100", "0", "0", "0"}));
    };
    QList<qint64> k;
    // The document numbers cycle from 100 down to 94, the dates jump by three days modulo 200, and
    // the amounts come from (i*7 % 23 - 9) with ",5" and a digit: for i = 3 this gives 21 - 9 =
    // 12, so "12,53".
    for (int i = 0; i < 90; ++i)
      k << neu(100 - i % 7, QDate(2024, 2, 1).addDays(i * 3 % 200), QString::number(i * 7 % 23 - 9) + ",5" + QString::number(i % 10),
               fall == "Umbuchungen dazwischen" && i % 2 ? "110" : "600");
    // Four reversals, two of them on neighbouring keys 41 and 42.
    if (fall == "storniert dazwischen")
      for (int i : {20, 41, 42, 70}) Buchung_Stornieren(dc, k[i]);
    listeWieNeu(dc);
    // The list is built first so that the balances are stored; then 0,5 is added to two of them,
    // making values that are not whole units.
    if (fall == "Saldo als Kommazahl")
      dc.db().exec(QString("UPDATE QELZV_BUCHUNGEN SET TOT_LINE = TOT_LINE + 0.5 WHERE SCHLUESSEL IN (%1, %2)")
                       .arg(k[30])
                       .arg(k[60])
                       .toStdString());
    // Everything but the account's live rows, as it was.
    const auto andere = [&] {
      // Snapshot of every row outside the account's live rows: other accounts, archived originals
      // and reversals.
      QList<BuchungZeile> l;
      for (const BuchungZeile& b : alle(dc))
        if (b.FINANZKONTONUMMER != 100 || b.STORNOSCHLUESSEL) l << b;
      return l;
    };
    const QList<BuchungZeile> vorher = andere();
    // A booking dated 2 January precedes all ninety and shifts every later balance.
    neu(1, QDate(2024, 1, 2), "-7,00");
    listeWieNeu(dc);
    neu(2, QDate(2024, 1, 3), "1234,56");
    listeWieNeu(dc);
    QCOMPARE(andere(), vorher);
  }

  void listeWechseltKonto() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    // The current account without live bookings: the lowest account with bookings, with its own name.
    dc.IntegerAktFinKto = 120;
    // 120 has no live bookings, so the list switches to 100, the lowest account that has some, and
    // takes its chart name.
    dc.StringAktFinKtoBez = "Sparbuch";
    QCOMPARE(FinanzkontoWechseln(dc).finanzkonto, QStringLiteral("Finanzkonto: 100 Kasse"));
    QCOMPARE(dc.IntegerAktFinKto, 100);
    QCOMPARE(dc.StringAktFinKtoBez, QStringLiteral("Kasse"));

    // A year without any booking: its first account is opened with 0.
    vereinsjahr(dc, "7", 2025);
    tabellen::einfuegen(dc.db(), konto(dc, 105, "Handkasse", "F"));
    tabellen::einfuegen(dc.db(), konto(dc, 200, "Beiträge", "I"));
    JahresAnfang_JahresEnde_Setzen(dc);
    const Buchungsliste l = FinanzkontoWechseln(dc);
    // The first account, 105, is opened with a 0 opening against 999 and its chart status becomes
    // opened.
    QCOMPARE(dc.IntegerAktFinKto, 105);
    QCOMPARE(l.zeilen.size(), 1);
    QCOMPARE(l.zeilen[0].GEGENKONTONUMMER, 999);
    QCOMPARE(l.zeilen[0].BETRAG.roh(), 0);
    QCOMPARE(kontoStatus(dc, 105), QStringLiteral("eröffnet"));
  }

  void aendernOhneFestschreibung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    const qint64 normal = BuchungSchreiben(dc, eingabe("1", "02.01.2024", "10,00", "600", "Porto", {"100", "0", "0", "0"}));
    const qint64 umbuchung = BuchungSchreiben(dc, eingabe("2", "03.01.2024", "20,00", "110", "Girokonto"));
    // Counting rows shows that a change without a lock replaces rows rather than adding any.
    const int vorher = alle(dc).size();

    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = normal;
    // The replacement gets a new, larger key, and the old row is gone without an archive copy.
    const qint64 neu = BuchungSchreiben(dc, eingabe("1", "02.01.2024", "12,00", "600", "Porto", {"100", "0", "0", "0"}));
    QVERIFY(neu > normal);
    QCOMPARE(alle(dc).size(), vorher);  // no trace of the old row
    // Reading a key that no longer exists throws std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, buchungLesen(dc, normal));

    // A transfer is replaced as a pair.
    dc.IntegerAenderungsschluesselMerker = umbuchung + 1;  // the mirror row selected in account 110
    // The change is made from account 110's view, so its counter-account is 100.
    dc.IntegerAktFinKto = 110;
    dc.StringAktFinKtoBez = "Girokonto";
    const qint64 neuePaar = BuchungSchreiben(dc, eingabe("2", "03.01.2024", "25,00", "100", "Kasse"));
    // Both rows of the old pair are gone and both new rows link to the new first key.
    QCOMPARE(alle(dc).size(), vorher);
    QCOMPARE(u.zahl(QString("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE FINGEGENKTO = %1").arg(umbuchung)), 0);
    QCOMPARE(u.zahl(QString("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE FINGEGENKTO = %1").arg(neuePaar)), 2);
  }

  void aendernMitFestschreibung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "02.01.2024", "50,00", "600", "Porto", {"60", "40", "0", "0"}));
    // Three rows are locked: the two openings and the booking.
    QCOMPARE(Daten_Festschreiben(dc), 3);  // both openings and the booking
    // The clock and the user are changed so that the archive and reversal stamps show who changed
    // the booking and when.
    u.uhr.datum = QDate(2025, 1, 10);
    dc.StringBenutzerName = "Prüferin";
    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = k;
    const qint64 neu = BuchungSchreiben(dc, eingabe("1", "02.01.2024", "60,00", "600", "Porto", {"60", "40", "0", "0"}));

    // The original stays as an archive, linked to itself, with its amount of 50 and the changer's
    // name and date.
    const BuchungZeile archiv = buchungLesen(dc, k);
    QCOMPARE(archiv.STORNOSCHLUESSEL, std::optional<qint64>(k));
    QCOMPARE(archiv.BETRAG, Geld::ausDouble(50));
    QCOMPARE(archiv.GEAENDERT_VON, QStringLiteral("Prüferin"));
    QCOMPARE(archiv.GEAENDERT_DATUM, QDate(2025, 1, 10));
    const BuchungZeile storno = buchungLesen(dc, neu - 1);
    QCOMPARE(storno.STORNOSCHLUESSEL, std::optional<qint64>(k));
    QCOMPARE(storno.BETRAG, Geld::ausDouble(-50));
    QCOMPARE(storno.I_BETRAG, Geld::ausDouble(-30));
    QCOMPARE(storno.W_BETRAG, Geld::ausDouble(-20));
    QCOMPARE(storno.I_ANTEIL, 60.0f);
    QCOMPARE(storno.FESTGESCHRIEBEN_VON, QStringLiteral("Prüferin"));
    QCOMPARE(storno.ANGELEGT_DATUM, QDate(2025, 1, 10));
    QVERIFY(!storno.FINGEGENKTO);
    const BuchungZeile live = buchungLesen(dc, neu);
    QCOMPARE(live.BETRAG, Geld::ausDouble(60));
    QVERIFY(!live.istFestgeschrieben());
    QVERIFY(!live.STORNOSCHLUESSEL);
    // The list and its balance hold only the live booking.
    dc.StringVerarbeitungsStatus = "neu";
    // Only the opening and the live booking are listed, so the total is 0 + 60.
    const Buchungsliste l = FinanzkontoWechseln(dc);
    QCOMPARE(l.zeilen.size(), 2);
    QCOMPARE(dc.FloatVevOvTot, 60.0);
  }

  // A reversal cancels its booking column by column, the remainder of the split included.
  void stornoNegiertGenau_data() {
    QTest::addColumn<QString>("betrag");
    QTest::addColumn<QList<int>>("anteile");  // I, W, Z, V
    QTest::newRow("1,01 50/50") << "1,01" << QList<int>{50, 50, 0, 0};
    QTest::newRow("1,01 W/V") << "1,01" << QList<int>{0, 50, 0, 50};
    QTest::newRow("-0,05 10/90") << "-0,05" << QList<int>{10, 90, 0, 0};
    QTest::newRow("100 33/33/33/1") << "100,00" << QList<int>{33, 33, 33, 1};
  }
  void stornoNegiertGenau() {
    QFETCH(QString, betrag);
    QFETCH(QList<int>, anteile);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    const qint64 k = BuchungSchreiben(
        dc, eingabe("1", "02.01.2024", betrag, "600", "Porto",
                    {QString::number(anteile[0]), QString::number(anteile[1]), QString::number(anteile[2]),
                     QString::number(anteile[3])}));
    // Locking makes the reversal path run instead of a deletion.
    Daten_Festschreiben(dc);
    Buchung_Stornieren(dc, k);
    const BuchungZeile archiv = buchungLesen(dc, k);
    // The reversal is the row linked to k whose own key is not k.
    SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() +
                                  " FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL = ? AND SCHLUESSEL <> ?")
                                     .toStdString());
    q.bind(1, static_cast<int64_t>(k));
    q.bind(2, static_cast<int64_t>(k));
    QVERIFY(q.executeStep());
    const BuchungZeile storno = tabellen::buchungAus(q);
    // Each column is the exact negation, so the odd cent of a split also cancels.
    QCOMPARE(storno.BETRAG, -archiv.BETRAG);
    QCOMPARE(storno.I_BETRAG, -archiv.I_BETRAG);
    QCOMPARE(storno.W_BETRAG, -archiv.W_BETRAG);
    QCOMPARE(storno.Z_BETRAG, -archiv.Z_BETRAG);
    QCOMPARE(storno.V_BETRAG, -archiv.V_BETRAG);
    QCOMPARE(storno.I_ANTEIL, archiv.I_ANTEIL);
    QCOMPARE(storno.V_ANTEIL, archiv.V_ANTEIL);
  }

  // The sphere count and the account's name come from the chart of the club-year on
  // screen, whatever an earlier club or an old name left in the program state.
  void zustandAusKontenplan() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc, true);
    // Stale state: a two-sphere flag and an old account name.
    dc.BooelanVierBereiche = false;  // left by a two-sphere club
    dc.StringAktFinKtoBez = "Alter Name";
    {
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET KONTENBEZEICHNUNG = 'Barkasse' WHERE KONTONUMMER = 100");
      q.exec();
    }
    // The chart says four spheres, so 100 splits into four times 25, and the flag is set back to
    // true.
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "02.01.2024", "100,00", "600", "Porto", {"25", "25", "25", "25"}));
    const BuchungZeile b = buchungLesen(dc, k);
    QCOMPARE(b.I_BETRAG, Geld::ausDouble(25));
    QCOMPARE(b.W_BETRAG, Geld::ausDouble(25));
    QCOMPARE(b.Z_BETRAG, Geld::ausDouble(25));
    QCOMPARE(b.V_BETRAG, Geld::ausDouble(25));
    QCOMPARE(b.Z_ANTEIL, 25.0f);
    QCOMPARE(b.FINANZKONTO_BEZEICHNUNG, QStringLiteral("Barkasse"));
    QVERIFY(dc.BooelanVierBereiche);
    // The transfer's mirror row names the current account by its chart name as well.
    dc.StringAktFinKtoBez = "Alter Name";
    // The mirror row on 110 names 100 by its chart name, not by the stale StringAktFinKtoBez.
    const qint64 t = BuchungSchreiben(dc, eingabe("2", "03.01.2024", "5,00", "110", "Girokonto"));
    QCOMPARE(buchungLesen(dc, t + 1).GEGENKONTOBEZEICHNUNG, QStringLiteral("Barkasse"));

    // Two spheres in the chart: a stale four-sphere flag stores no Z and V shares.
    Umgebung u2;
    TForm_DataCon& zwei = u2.gestartet();
    // The chart says two spheres while the flag says four; the save stores zero for Z and V and
    // clears the flag.
    vereinsjahrMitKonten(zwei, false);
    zwei.BooelanVierBereiche = true;
    const qint64 k2 = BuchungSchreiben(zwei, eingabe("1", "02.01.2024", "100,00", "600", "Porto", {"25", "25", "25", "25"}));
    const BuchungZeile b2 = buchungLesen(zwei, k2);
    QCOMPARE(b2.Z_BETRAG, Geld());
    QCOMPARE(b2.V_BETRAG, Geld());
    QCOMPARE(b2.Z_ANTEIL, 0.0f);
    QVERIFY(!zwei.BooelanVierBereiche);

    // The list takes the name and the flag from the chart too.
    {
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET KONTENBEZEICHNUNG = 'Handkasse' WHERE KONTONUMMER = 100");
      q.exec();
    }
    // Building the list refreshes both the name and the flag from the chart.
    dc.BooelanVierBereiche = false;
    QCOMPARE(FinanzkontoWechseln(dc).finanzkonto, QStringLiteral("Finanzkonto: 100 Handkasse"));
    QCOMPARE(dc.StringAktFinKtoBez, QStringLiteral("Handkasse"));
    QVERIFY(dc.BooelanVierBereiche);

    // Deleting the opening booking of the only booked-on account moves to the next one, by name too.
    Umgebung u3;
    // Account 100 carries only its opening here, so deleting it leaves 110 as the next account.
    TForm_DataCon& drei = u3.gestartet();
    vereinsjahrMitKonten(drei);
    const qint64 eroeffnung =
        u3.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER = 999");
    QCOMPARE(Buchung_Loeschen(drei, eroeffnung), Loeschergebnis::Geloescht);
    QCOMPARE(drei.IntegerAktFinKto, 110);
    QCOMPARE(FinanzkontoWechseln(drei).finanzkonto, QStringLiteral("Finanzkonto: 110 Girokonto"));
    const qint64 neu = BuchungSchreiben(drei, eingabe("1", "02.01.2024", "5,00", "600", "Porto", {"100", "0", "0", "0"}));
    // A booking made after the switch carries 110's name.
    QCOMPARE(buchungLesen(drei, neu).FINANZKONTO_BEZEICHNUNG, QStringLiteral("Girokonto"));
  }

  // The opening booking heads the list in every order, so the running balance starts with it.
  void eroeffnungZuerst_data() {
    QTest::addColumn<QString>("sortierung");
    QTest::newRow("Belegnummer") << "BELEGNUMMER, DATUM, SCHLUESSEL";
    QTest::newRow("Datum") << "DATUM, BELEGNUMMER, SCHLUESSEL";
    QTest::newRow("Erfassung") << "SCHLUESSEL";
  }
  void eroeffnungZuerst() {
    QFETCH(QString, sortierung);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    // Account 110 starts with 1000,00 from its opening.
    dc.IntegerAktFinKto = 110;  // opened with 1000,00 as 110001
    dc.StringAktFinKtoBez = "Girokonto";
    // 1000 - 500 - 300,40 - 100 = 99,60. Without the opening at the head, the booking of 1 January
    // would show -100 in the date order, and every booking would go negative in the
    // document-number order, where 110001 is the largest.
    for (auto [beleg, datum, betrag] : {std::tuple{"1", "10.01.2024", "-500,00"}, {"2", "05.01.2024", "-300,40"},
                                        {"3", "01.01.2024", "-100,00"}})
      BuchungSchreiben(dc, eingabe(beleg, datum, betrag, "600", "Porto", {"100", "0", "0", "0"}));
    dc.StringAktSort = sortierung;
    const Buchungsliste l = FinanzkontoWechseln(dc);
    QCOMPARE(l.zeilen.size(), 4);
    QCOMPARE(l.zeilen.first().GEGENKONTONUMMER, 999);
    QCOMPARE(l.zeilen.first().TOT_LINE, Geld::ausDouble(1000));
    // No balance may be negative, which holds only if the opening comes first.
    for (const BuchungZeile& b : l.zeilen) QVERIFY2(b.TOT_LINE.toDouble() >= 0, qPrintable(sortierung));
    QCOMPARE(l.zeilen.last().TOT_LINE, Geld::ausDouble(99.6));
  }

  // Nothing beyond the money range is written: not the amount, not a balance it would make.
  void betragZuGross() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    const qint64 vorher = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    // Fifteen digits are beyond the money range, so GeldUeberlauf is thrown and nothing is
    // written.
    QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, BuchungSchreiben(dc, eingabe("1", "02.01.2024", "999999999999999", "600",
                                                                         "Porto", {"100", "0", "0", "0"})));
    // 110 holds 1000,00: a transfer of the largest amount would take its balance beyond.
    QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, BuchungSchreiben(dc, eingabe("2", "02.01.2024", "-9999999999,99", "110",
                                                                         "Girokonto")));
    // Neither failed save left a row behind or changed the total.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), vorher);
    QCOMPARE(dc.FloatVevOvTot, 0.0);
    // 0 + 9999999999,99 reaches the largest balance exactly.
    BuchungSchreiben(dc, eingabe("3", "02.01.2024", "9999999999,99", "600", "Porto", {"100", "0", "0", "0"}));
    // One more cent would pass the limit.
    QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, BuchungSchreiben(dc, eingabe("4", "02.01.2024", "0,01", "600", "Porto",
                                                                         {"100", "0", "0", "0"})));
    // The opening amount: refused when read, and when it would overflow the account.
    QVERIFY(!eroeffnungsbetragLesen("10000000000"));
    QCOMPARE(eroeffnungsbetragFehler("10000000000"), QString::fromUtf8(GeldGrenzeMeldung));
    QCOMPARE(eroeffnungsbetragLesen("12.50"), std::optional<double>(12.5));
    const qint64 eroeffnung =
        u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER = 999");
    // Account 100 already stands at the maximum, so an opening of 9999999999 would overflow it;
    // the opening stays 0.
    QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, EroeffnungAendern(dc, eroeffnung, 9999999999.0));
    QCOMPARE(buchungLesen(dc, eroeffnung).BETRAG, Geld::ausDouble(0));
  }

  // Each save keeps the total within the range, yet in some order of the list the running
  // balance would leave it: such a change is refused, and the list builds in every order.
  void laufenderSaldoBleibtImBereich() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    const qint64 eroeffnung =
        u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER = 999");
    // An opening of 1,00 makes the date-order balances below exact.
    EroeffnungAendern(dc, eroeffnung, 1.0);
    FinanzkontoWechseln(dc);
    const auto buchen = [&](const char* beleg, const char* datum, const char* betrag) {
      return BuchungSchreiben(dc, eingabe(beleg, datum, betrag, "600", "Porto", {"100", "0", "0", "0"}));
    };
    // The booking of +9000000000 in March is later balanced by the one of -9000000000 in December.
    buchen("1", "01.03.2024", "9000000000,00");
    const qint64 ausgabe = buchen("2", "01.12.2024", "-9000000000,00");
    const qint64 vorher = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    // In date order: 1,00 → 9.000.000.001,00 (01.02.) → 18.000.000.001,00 (01.03.).
    QVERIFY_THROWS_EXCEPTION(SaldoUeberlauf, buchen("3", "01.02.2024", "9000000000,00"));
    // The refused booking left no row, and the total stays 1,00.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), vorher);
    QCOMPARE(dc.FloatVevOvTot, 1.0);
    // Dated after the outgoing payment, 5000000000 peaks at 5000000001 in date order, which is
    // within range.
    buchen("3", "15.12.2024", "5000000000,00");
    // Raising the opening amount, or removing the outgoing payment, would again leave the range.
    QVERIFY_THROWS_EXCEPTION(SaldoUeberlauf, EroeffnungAendern(dc, eroeffnung, 1000000000.0));
    // The refused opening of 1000000000 would have made 1000000000 + 9000000000 = 10000000000
    // before the payment. The opening keeps 1,00.
    QCOMPARE(buchungLesen(dc, eroeffnung).BETRAG, Geld::ausDouble(1));
    // Without the -9000000000 payment the balance would climb to 1 + 9000000000 + 5000000000, so
    // the deletion is refused and the row stays live.
    QVERIFY_THROWS_EXCEPTION(SaldoUeberlauf, Buchung_Loeschen(dc, ausgabe));
    QCOMPARE(buchungLesen(dc, ausgabe).STORNOSCHLUESSEL, std::nullopt);
    for (const Sortierung& sortierung : sortierungen()) {
      dc.StringAktSort = sortierung.sql;
      QCOMPARE(FinanzkontoWechseln(dc).zeilen.size(), 4);
    }
    // 1 + 9000000000 - 9000000000 + 5000000000 = 5000000001.
    QCOMPARE(dc.FloatVevOvTot, 5000000001.0);
  }

  void umbuchungStornieren() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    // +75,00 on 100 from 110 writes keys t on 100 and t + 1 on 110.
    const qint64 t = BuchungSchreiben(dc, eingabe("9", "02.03.2024", "75,00", "110", "Girokonto"));
    Daten_Festschreiben(dc);
    Buchung_Stornieren(dc, t + 1);  // from the list of account 110
    // Reversing one row of the pair archives both and writes two reversals: four rows with a link.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NOT NULL"), 4);
    for (qint64 k : {t, t + 1}) {
      const BuchungZeile b = buchungLesen(dc, k);
      QCOMPARE(b.STORNOSCHLUESSEL, std::optional<qint64>(k));
      // Each original and its reversal add up to zero.
      QCOMPARE(u.zahl(QString("SELECT sum(BETRAG) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL = %1").arg(k)), 0);
    }
    // Both accounts are back to their opening balance.
    FinanzkontoWechseln(dc);
    // Account 100 is back at its opening of 0.
    QCOMPARE(dc.FloatVevOvTot, 0.0);
    dc.IntegerAktFinKto = 110;
    FinanzkontoWechseln(dc);
    QCOMPARE(dc.FloatVevOvTot, 1000.0);
  }

  void loeschen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    const qint64 porto = BuchungSchreiben(dc, eingabe("1", "02.01.2024", "10,00", "600", "Porto", {"100", "0", "0", "0"}));
    const qint64 paar = BuchungSchreiben(dc, eingabe("2", "03.01.2024", "20,00", "110", "Girokonto"));
    // Non-transfer rows carry link 0 after the repair; deleting a transfer must not take them along.
    dc.Finanzkontenumbuchungenkorregieren();
    const int vorher = alle(dc).size();

    // Deleting the mirror row removes both rows of the pair.
    QCOMPARE(Buchung_Loeschen(dc, paar + 1), Loeschergebnis::Geloescht);
    QCOMPARE(alle(dc).size(), vorher - 2);
    // An ordinary booking removes only its own row.
    QCOMPARE(Buchung_Loeschen(dc, porto), Loeschergebnis::Geloescht);
    QCOMPARE(alle(dc).size(), vorher - 3);

    // The opening of 110 has another row on its account (an archived one counts too).
    BuchungZeile archiv = buchung(dc, 110, 600, 1, QDate(2024, 1, 5));
    // An archived row on 110 is enough to keep 110's opening from being deleted.
    archiv.STORNOSCHLUESSEL = archiv.SCHLUESSEL;
    tabellen::einfuegen(dc.db(), archiv);
    const qint64 eroeffnung110 = u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110 AND "
                                        "GEGENKONTONUMMER = 999");
    QCOMPARE(Buchung_Loeschen(dc, eroeffnung110), Loeschergebnis::Abgelehnt);
    QVERIFY(u.meldungen.texte.last().startsWith("Diese Buchung kann nicht gelöscht werden.\r\r"));

    // The opening of 100 is alone: deleted, the account closed, 110 still open.
    const qint64 eroeffnung100 = u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND "
                                        "GEGENKONTONUMMER = 999");
    {
      // Marks 100 and 110 as opened in the chart, so that the closing of 100 can be seen.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET STATUS = 'eröffnet' WHERE KONTONUMMER < 200 AND "
                                   "KONTONUMMER <> 120");
      q.exec();
    }
    // Deleting the lone opening closes 100 and moves the list to 110.
    QCOMPARE(Buchung_Loeschen(dc, eroeffnung100), Loeschergebnis::Geloescht);
    QCOMPARE(kontoStatus(dc, 100), QStringLiteral("nicht eröffnet"));
    QCOMPARE(dc.IntegerAktFinKto, 110);

    // The last open account goes: the program is to end.
    {
      // Removing the archived row leaves 110's opening alone on its account.
      SQLite::Statement q(dc.db(), "DELETE FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?");
      q.bind(1, static_cast<int64_t>(archiv.SCHLUESSEL));
      q.exec();
    }
    // With no open account left, the current account becomes 0 and the closing message is shown.
    QCOMPARE(Buchung_Loeschen(dc, eroeffnung110), Loeschergebnis::KeinKontoOffen);
    QCOMPARE(dc.IntegerAktFinKto, 0);
    QCOMPARE(u.meldungen.texte.last(),
             QStringLiteral("Das Programm wird geschlossen, da kein weiteres Finanzkonto geöffnet ist. Bitte starten "
                            "Sie das Programm erneut um weitere Finanzkonten zu öffnen."));
  }

  void festschreiben() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    // One booking on 100; the next one is made on 110.
    BuchungSchreiben(dc, eingabe("1", "02.01.2024", "10,00", "600", "Porto", {"100", "0", "0", "0"}));
    dc.IntegerAktFinKto = 110;
    BuchungSchreiben(dc, eingabe("2", "02.01.2024", "10,00", "600", "Porto", {"100", "0", "0", "0"}));
    {  // an empty lock name counts as unlocked; another year stays untouched
      // Row 2 gets an empty lock name, which the next lock run treats as unlocked.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = '' WHERE BELEGNUMMER = 2");
      q.exec();
    }
    // A row is inserted into 2023, and then the test returns to 2024.
    vereinsjahr(dc, "7", 2023);
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 600, 1, QDate(2023, 5, 5)));
    vereinsjahr(dc, "7", 2024);
    // With no user name the lock is stamped "System".
    dc.StringBenutzerName.clear();
    // Four rows are locked: the two openings and the two bookings of 2024.
    QCOMPARE(Daten_Festschreiben(dc), 4);
    QCOMPARE(dc.StringBenutzerName, QStringLiteral("System"));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND FESTGESCHRIEBEN_VON = 'System' AND "
                    "FESTGESCHRIEBEN_DATUM = '2024-06-15'"),
             4);
    // The 2023 row is left unlocked.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2023 AND FESTGESCHRIEBEN_VON IS NULL"), 1);
    // A second run finds nothing left to lock.
    QCOMPARE(Daten_Festschreiben(dc), 0);
  }

  void misslungenesSpeichernLaesstAltes() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahrMitKonten(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "02.01.2024", "10,00", "600", "Porto", {"100", "0", "0", "0"}));
    // The lock makes the change write a reversal before the new row.
    Daten_Festschreiben(dc);
    const int vorher = alle(dc).size();
    const int beleg = dc.IntegerLetzteBelegnummer;
    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = k;
    // The new row's key is taken: the change fails after the reversal was written.
    dc.IntegerSchluesselBuchungen = k + 0;
    // The key counter points at an existing key, so inserting the new row throws.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             BuchungSchreiben(dc, eingabe("1", "02.01.2024", "12,00", "600", "Porto", {"100", "0", "0", "0"})));
    // The row count, the original's missing reversal link and the unchanged proposal show that the
    // reversal already written was undone.
    QCOMPARE(alle(dc).size(), vorher);
    QVERIFY(!buchungLesen(dc, k).STORNOSCHLUESSEL);
    QCOMPARE(dc.IntegerLetzteBelegnummer, beleg);
  }
};

// Runs the tests without a GUI application. The .moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBuchungen)
#include "tst_buchungen.moc"
