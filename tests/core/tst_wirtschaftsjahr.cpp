/*
 * Checks how the business year is derived from the month stored in the live chart and how dates
 * follow it. chartMitMonat writes accounts 100, 200 and 999 for the current club and year carrying
 * a month, and JahresAnfang_JahresEnde_Setzen reads that month back into the connection and sets
 * the first and last day. DatumErmittlen turns day and month text into a date inside that span.
 * The shift of stored bookings runs in three steps: write the new month into the chart, recompute
 * the bounds, then adjust the booking history.
 */
#include "TestUmgebung.h"
#include "clubs/Wirtschaftsjahr.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

class TestWirtschaftsjahr : public QObject {
  Q_OBJECT

  static void chartMitMonat(Umgebung& u, const QString& monat) {
    // The month set here is stored with the accounts and shows up later in their GEAENDERT_VON
    // column.
    TForm_DataCon& dc = *u.dc;
    dc.StringWirtschaftsJahrMonat = monat;
    for (int n : {100, 200, 999}) tabellen::einfuegen(dc.db(), konto(dc, n, QString::number(n)));
  }

 private slots:
  void grenzen_data() {
    QTest::addColumn<QString>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<QDate>("beginn");
    QTest::addColumn<QDate>("ende");
    QTest::newRow("Januar") << "Januar" << 2024 << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("Februar") << "Februar" << 2024 << QDate(2024, 2, 1) << QDate(2025, 1, 31);
    // The year ends the day before the start month a year later: March 2023 ends on 29 February
    // 2024, while March 2099 ends on 28 February 2100, which is not a leap year.
    QTest::newRow("März 2023") << "März" << 2023 << QDate(2023, 3, 1) << QDate(2024, 2, 29);
    QTest::newRow("März 2024") << "März" << 2024 << QDate(2024, 3, 1) << QDate(2025, 2, 28);
    QTest::newRow("März 2099") << "März" << 2099 << QDate(2099, 3, 1) << QDate(2100, 2, 28);
    QTest::newRow("April") << "April" << 2024 << QDate(2024, 4, 1) << QDate(2025, 3, 31);
    QTest::newRow("Mai") << "Mai" << 2024 << QDate(2024, 5, 1) << QDate(2025, 4, 30);
    QTest::newRow("Juni") << "Juni" << 2024 << QDate(2024, 6, 1) << QDate(2025, 5, 31);
    QTest::newRow("Juli") << "Juli" << 2024 << QDate(2024, 7, 1) << QDate(2025, 6, 30);
    QTest::newRow("August") << "August" << 2024 << QDate(2024, 8, 1) << QDate(2025, 7, 31);
    QTest::newRow("September") << "September" << 2024 << QDate(2024, 9, 1) << QDate(2025, 8, 31);
    QTest::newRow("Oktober") << "Oktober" << 2024 << QDate(2024, 10, 1) << QDate(2025, 9, 30);
    QTest::newRow("November") << "November" << 2024 << QDate(2024, 11, 1) << QDate(2025, 10, 31);
    QTest::newRow("Dezember") << "Dezember" << 2024 << QDate(2024, 12, 1) << QDate(2025, 11, 30);
  }
  void grenzen() {
    QFETCH(QString, monat);
    QFETCH(int, jahr);
    QFETCH(QDate, beginn);
    QFETCH(QDate, ende);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "1", jahr);
    chartMitMonat(u, monat);
    // Cleared so the month can only come from the chart rows.
    dc.StringWirtschaftsJahrMonat.clear();
    JahresAnfang_JahresEnde_Setzen(dc);
    QCOMPARE(dc.StringWirtschaftsJahrMonat, monat);
    QCOMPARE(dc.WirtschaftsJahresbegin, beginn);
    QCOMPARE(dc.WirtschaftsJahresende, ende);
  }

  void ohneMonatWirdJanuar() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "1", 2024);
    chartMitMonat(u, QString());
    vereinsjahr(dc, "1", 2023);
    chartMitMonat(u, "Juli");  // another year keeps its month
    vereinsjahr(dc, "1", 2024);
    JahresAnfang_JahresEnde_Setzen(dc);
    QCOMPARE(dc.StringWirtschaftsJahrMonat, QStringLiteral("Januar"));
    QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2024, 1, 1));
    // An empty month is replaced by "Januar" and written back to that year's three rows; the 2023
    // rows keep "Juli".
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2024 AND GEAENDERT_VON = 'Januar'"), 3);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2023 AND GEAENDERT_VON = 'Juli'"), 3);

    // A year without chart rows: "Januar" too.
    vereinsjahr(dc, "1", 2030);
    dc.StringWirtschaftsJahrMonat = "Oktober";
    JahresAnfang_JahresEnde_Setzen(dc);
    QCOMPARE(dc.StringWirtschaftsJahrMonat, QStringLiteral("Januar"));
    // With no rows, "Januar" replaces the month left in the connection, giving 1 January to 31
    // December 2030.
    QCOMPARE(dc.WirtschaftsJahresende, QDate(2030, 12, 31));
  }

  void unbekannterMonatLaesstGrenzen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "1", 2024);
    chartMitMonat(u, "Maerz");
    dc.WirtschaftsJahresbegin = QDate(2020, 1, 1);
    dc.WirtschaftsJahresende = QDate(2020, 12, 31);
    // An unknown month name is kept, and the bounds set before stay as they were.
    JahresAnfang_JahresEnde_Setzen(dc);
    QCOMPARE(dc.StringWirtschaftsJahrMonat, QStringLiteral("Maerz"));
    QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2020, 1, 1));
  }

  void datumErmitteln_data() {
    QTest::addColumn<QString>("monatsname");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("monat");
    QTest::addColumn<QDate>("ergebnis");
    QTest::newRow("Juli 15.08") << "Juli" << 2024 << "15" << "08" << QDate(2024, 8, 15);
    // Under a July year, a month before July falls in the following calendar year: 15 March gives
    // 2025.
    QTest::newRow("Juli 15.03") << "Juli" << 2024 << "15" << "03" << QDate(2025, 3, 15);
    QTest::newRow("Juli 01.07") << "Juli" << 2024 << "01" << "07" << QDate(2024, 7, 1);
    QTest::newRow("Januar 31.12") << "Januar" << 2024 << "31" << "12" << QDate(2024, 12, 31);
    // An impossible day, text, an empty month, month 13 or a trailing dot all give 1 January 1901.
    QTest::newRow("31.04") << "Januar" << 2024 << "31" << "04" << QDate(1901, 1, 1);
    QTest::newRow("buchstaben") << "Januar" << 2024 << "ab" << "03" << QDate(1901, 1, 1);
    QTest::newRow("monat leer") << "Januar" << 2024 << "12" << "" << QDate(1901, 1, 1);
    QTest::newRow("monat 13") << "Januar" << 2024 << "12" << "13" << QDate(1901, 1, 1);
    QTest::newRow("29.02 schaltjahr") << "Januar" << 2024 << "29" << "02" << QDate(2024, 2, 29);
    QTest::newRow("29.02 gemeinjahr") << "Januar" << 2023 << "29" << "02" << QDate(1901, 1, 1);
    // A March year starting 2023 puts February in 2024, where the 29th exists.
    QTest::newRow("März 29.02 im Folgejahr") << "März" << 2023 << "29" << "02" << QDate(2024, 2, 29);
    QTest::newRow("mit punkt") << "Januar" << 2024 << "5." << "3" << QDate(1901, 1, 1);
  }
  void datumErmitteln() {
    QFETCH(QString, monatsname);
    QFETCH(int, jahr);
    QFETCH(QString, tag);
    QFETCH(QString, monat);
    QFETCH(QDate, ergebnis);
    Umgebung u;
    // Only the bounds are needed here, so the plain connection from neu() is enough.
    TForm_DataCon& dc = u.neu();
    vereinsjahr(dc, "1", jahr);
    QVERIFY(wirtschaftsjahrGrenzen(monatsname, jahr, dc.WirtschaftsJahresbegin, dc.WirtschaftsJahresende));
    QCOMPARE(DatumErmittlen(dc, tag, monat), ergebnis);
  }

  void buchungsdatenVerschieben() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "1", 2024);
    chartMitMonat(u, "Januar");
    const QList<QDate> daten = {QDate(2024, 2, 10), QDate(2024, 5, 10), QDate(2024, 1, 1), QDate(2024, 2, 29)};
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 1, daten[0]));
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 1, daten[1]));
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 999, 1, daten[2]));
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 1, daten[3]));
    tabellen::einfuegen(dc.db(), buchung(dc, 110, 999, 1, QDate()));
    vereinsjahr(dc, "1", 2023);
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 1, QDate(2023, 2, 10)));

    vereinsjahr(dc, "1", 2024);
    Wirtschaftsjahr_in_Kontenplan_Live_Schreiben(dc, "April");
    JahresAnfang_JahresEnde_Setzen(dc);
    QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2024, 4, 1));
    // Must run after the bounds are set, since it moves dates into the new span.
    Jahr_in_Buchungshistorie_anpassen(dc);

    QList<QDate> neu;
    QList<int> jahre;
    SQLite::Statement q(dc.db(), "SELECT DATUM, JAHR FROM QELZV_BUCHUNGEN ORDER BY SCHLUESSEL");
    while (q.executeStep()) {
      neu << (q.getColumn(0).isNull() ? QDate() : QDate::fromString(q.getColumn(0).getText(), Qt::ISODate));
      jahre << q.getColumn(1).getInt();
    }
    // 29.02. has no day in February 2025: it moves to the last day of that February.
    QCOMPARE(neu, (QList<QDate>{QDate(2025, 2, 10), QDate(2024, 5, 10), QDate(2024, 4, 1), QDate(2025, 2, 28),
                                QDate(2024, 4, 1), QDate(2023, 2, 10)}));
    QCOMPARE(jahre, (QList<int>{2024, 2024, 2024, 2024, 2024, 2023}));
  }

  void neueKontenUebernehmenMonat() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "1", 2024);
    chartMitMonat(u, "Oktober");
    JahresAnfang_JahresEnde_Setzen(dc);
    vereinsjahr(dc, "1", 2025);
    // Rows of a new year take the current month, so 2025 also starts in October.
    chartMitMonat(u, dc.StringWirtschaftsJahrMonat);
    JahresAnfang_JahresEnde_Setzen(dc);
    QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2025, 10, 1));
  }
};

QTEST_GUILESS_MAIN(TestWirtschaftsjahr)
#include "tst_wirtschaftsjahr.moc"
