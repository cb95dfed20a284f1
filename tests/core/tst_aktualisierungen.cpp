/*
 * Checks what the data connection does to a database at start-up and in its repair routines:
 * converting an old-format file, leaving a file alone when its conversion fails, keeping a second
 * program out, reading account templates, and repairing transfer links, duplicate accounts and
 * account names. Each test builds an Umgebung and fills its data folder or database. It then
 * starts a TForm_DataCon through gestartet() and reads rows back through the tabellen helpers to
 * compare them field by field. Several tests call gestartet() again on the same Umgebung to check
 * that a restart on an already converted database leaves the data as it was.
 */
#include "TestUmgebung.h"
#include "common/Codec1252.h"
#include "data/Schema.h"

#include <QtTest>
#include <sqlite3.h>

using namespace zv;
using namespace zv::test;

namespace {
// Builds the database at pfad by running the SQL fixture as one script, creating the file if
// needed. A failed QVERIFY here records the failure and returns from this helper only.
void alteDatenbankAnlegen(const QString& pfad) {
  QFile sql(QStringLiteral(ZV_FIXTURES "/alte_datenbank.sql"));
  QVERIFY(sql.open(QIODevice::ReadOnly));
  // The Database object closes the file at the end of the helper, so the program started
  // afterwards opens it as its only user.
  SQLite::Database db(pfad.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec(sql.readAll().toStdString());
}

// Writes the lines as the account template file in the data folder, where the start-up check and
// Kontenvorlagelesen look for it.
void vorlagedatei(const QString& ordner, const QStringList& zeilen) {
  QVERIFY(writeLines1252(ordner + "/KONTENVORLAGE.ZVS", zeilen));
}

// Reads every booking ordered by SCHLUESSEL. In these tests keys are handed out from 1 upward, so
// index i in the list is the booking with key i+1.
QList<BuchungZeile> buchungen(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(),
                      ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN ORDER BY SCHLUESSEL").toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}
}  // namespace

class TestAktualisierungen : public QObject {
  Q_OBJECT
 private slots:
  // Starts on the old fixture with an ini file naming version 3300. It checks that the conversion
  // shows no message, reports the previous version, and converts the club, chart and booking
  // tables.
  void altesFormat() {
    Umgebung u;
    alteDatenbankAnlegen(u.daten() + "/QEL_ZV_X.IB");
    QVERIFY(writeLines1252(u.daten() + "/Belvoro.ini", {"VERSION=3300", "DBCHARSET=UTF8", "BACKUP=ON"}));
    TForm_DataCon& dc = u.gestartet();
    // On failure the collected messages are printed joined by "|", so the failing step can be read
    // from the log.
    QVERIFY2(u.meldungen.texte.isEmpty(), qPrintable(u.meldungen.texte.join("|")));
    QCOMPARE(dc.StringVorgerigeVersion, QStringLiteral("3300"));

    // Club name widened, its content kept.
    QCOMPARE(schema::deklarierterTyp(dc.db(), "QELZV_VEREIN_STAMM", "VEREINSNAME"), QStringLiteral("VARCHAR(70)"));
    VereinZeile verein;
    {
      SQLite::Statement v(dc.db(), ("SELECT " + tabellen::vereinSpalten() + " FROM QELZV_VEREIN_STAMM").toStdString());
      QVERIFY(v.executeStep());
      verein = tabellen::vereinAus(v);
    }
    QCOMPARE(verein.VEREINSNAME, QStringLiteral("Landfrauen Musterdorf e.V."));
    QCOMPARE(verein.AKT_JAHR, 2019);
    QCOMPARE(verein.GELADEN, QStringLiteral("X"));

    // Only the opening-balance account with "S" keeps number 999.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = 999"), 1);
    // Among the accounts that had number 999, the surviving one is key 3, the one marked "S".
    QCOMPARE(u.zahl("SELECT SCHLUESSEL FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = 999"), 3);

    // Money columns hold ten-thousandths now, rounded half to even.
    for (const char* s : schema::Geldspalten)
      QCOMPARE(schema::deklarierterTyp(dc.db(), "QELZV_BUCHUNGEN", s), QStringLiteral("INTEGER"));
    QVERIFY(schema::spalten(dc.db(), "QELZV_BUCHUNGEN").contains("VERSION"));
    const QList<BuchungZeile> b = buchungen(dc);
    QCOMPARE(b.size(), 4);
    // Geld::ausDouble applies the same scaling, so 250,5 is compared as ten-thousandths rather
    // than as a double.
    QCOMPARE(b[0].BETRAG, Geld::ausDouble(250.5));
    QCOMPARE(b[1].BETRAG.roh(), 123456);    // 12,34565 is a hair below the half
    QCOMPARE(b[1].TOT_LINE.roh(), 2628456);  // 262,84565 is the half: to even
    QCOMPARE(b[2].BETRAG, Geld::ausDouble(-100));
    QCOMPARE(b[0].I_BETRAG.roh(), 0);
    QCOMPARE(b[1].DATUM, QDate(2019, 2, 3));
    // The key counters stand one past the converted rows, so after the four bookings the next
    // booking key is 5.
    QCOMPARE(dc.IntegerSchluesselBuchungen, 5);
    QCOMPARE(dc.IntegerSchluesselKONTENPLAN_LIVE, 7);
    QCOMPARE(dc.IntegerSchluesselAUDITLOG, 1);

    // The repairs the main window runs for a version below 3400.
    dc.DoppelanalgenKontenplanLiveLoeschen();
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = 200"), 1);
    QCOMPARE(u.zahl("SELECT SCHLUESSEL FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = 200"), 5);
    // Pairs are linked to the lower key: bookings 3 and 4 both point to 3. Booking 1 gets 0, as a
    // booking that is no transfer does in umbuchungsreparatur.
    dc.Finanzkontenumbuchungenkorregieren();
    const QList<BuchungZeile> r = buchungen(dc);
    QCOMPARE(r[0].FINGEGENKTO, std::optional<qint64>(0));
    QCOMPARE(r[2].FINGEGENKTO, std::optional<qint64>(3));
    QCOMPARE(r[3].FINGEGENKTO, std::optional<qint64>(3));

    // A second start converts nothing twice.
    TForm_DataCon& zweiter = u.gestartet();
    QCOMPARE(buchungen(zweiter)[0].BETRAG, Geld::ausDouble(250.5));
    QCOMPARE(zweiter.StringVorgerigeVersion, QStringLiteral("3570"));
  }

  // Dropping BETRAG_ZUWACHS makes the conversion fail part-way. The test checks that the user gets
  // one message naming the column and that the file keeps its old column type and amount.
  void misslungeneUmstellungAendertNichts() {
    Umgebung u;
    const QString pfad = u.daten() + "/QEL_ZV_X.IB";
    alteDatenbankAnlegen(pfad);
    {
      // The block closes this connection before the program starts, so the program is the only
      // user of the file.
      SQLite::Database db(pfad.toStdString(), SQLite::OPEN_READWRITE);
      db.exec("ALTER TABLE QELZV_BUCHUNGEN DROP BETRAG_ZUWACHS");
    }
    TForm_DataCon& dc = u.gestartet();
    QVERIFY(dc.BooleanDatenbanktreiberNachinstallieren);
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].contains("BETRAG_ZUWACHS"));
    // Closes the program's connection first, because it holds the database's exclusive lock and
    // the read-only open would otherwise be refused.
    u.dc.reset();
    SQLite::Database db(pfad.toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(QString::fromStdString(db.execAndGet("SELECT type FROM pragma_table_info('QELZV_BUCHUNGEN') "
                                                  "WHERE name = 'BETRAG'").getString()),
             QStringLiteral("DOUBLE PRECISION"));
    // 250.5 is still a double in euros, not ten-thousandths, so nothing of the failed conversion
    // was kept.
    QCOMPARE(db.execAndGet("SELECT BETRAG FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = 1").getDouble(), 250.5);
  }

  void nurEinProgrammAufDerDatenbank() {
    Umgebung u;
    u.gestartet();
    // Another data folder whose database is the same file: the folder's lock cannot see it,
    // the database's exclusive lock does.
    Umgebung zweite;
    // QFile::link makes a symbolic link, so both folders reach the same database file.
    QVERIFY(QFile::link(u.daten() + "/QEL_ZV_X.IB", zweite.daten() + "/QEL_ZV_X.IB"));
    // Built directly with the second environment's services, so its messages land in
    // zweite.meldungen and can be checked apart from the first program's.
    TForm_DataCon andere(TForm_DataCon::Dienste{zweite.meldungen, zweite.shell, zweite.prozesse, zweite.uhr},
                         zweite.programm(), zweite.daten());
    andere.FormCreate();
    QVERIFY(andere.BooleanDatenbanktreiberNachinstallieren);
    QVERIFY2(zweite.meldungen.texte.value(0).contains("bereits von einem anderen Programm verwendet"), qPrintable(zweite.meldungen.texte.value(0)));
    // On the same folder a second program stops at the folder's lock, before the database.
    Umgebung dritte;
    // Uses the first program's data folder with the third environment's services. It is refused at
    // the folder lock, so it never connects and shows no message.
    TForm_DataCon gleich(TForm_DataCon::Dienste{dritte.meldungen, dritte.shell, dritte.prozesse, dritte.uhr},
                         dritte.programm(), u.daten());
    gleich.FormCreate();
    QVERIFY(gleich.zweiteInstanz);
    QVERIFY(!gleich.istVerbunden());
    QVERIFY(dritte.meldungen.texte.isEmpty());
  }

  // A database made by the current program must pass a second start untouched: no float conversion
  // is needed, the club name stays VARCHAR(70), 10 stays 10, and the 999 account marked "S" is not
  // deleted.
  void neueDatenbankBleibtUnveraendert() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "1", 2024);
    tabellen::einfuegen(dc.db(), konto(dc, 999, "Kontoeröffnung", "S"));
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 999, 10, QDate(2024, 1, 1)));
    TForm_DataCon& zweiter = u.gestartet();
    QVERIFY(!zweiter.braucht_Floatumstellung());
    QCOMPARE(schema::deklarierterTyp(zweiter.db(), "QELZV_VEREIN_STAMM", "VEREINSNAME"), QStringLiteral("VARCHAR(70)"));
    QCOMPARE(buchungen(zweiter)[0].BETRAG, Geld::ausDouble(10));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE"), 1);
  }

  void umbuchungsreparatur() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "7", 2024);
    const QDate tag(2024, 3, 1);
    // Each booking is written with FINGEGENKTO 99 and inserted at once. It returns the key so that
    // the positions in erwartet match the order of the calls.
    auto neu = [&](int fin, int gegen, double betrag, QDate datum = QDate(2024, 3, 1), QString text = "Umbuchung") {
      BuchungZeile b = buchung(dc, fin, gegen, betrag, datum, text);
      b.FINGEGENKTO = 99;  // stale link: the repair recomputes every link
      tabellen::einfuegen(dc.db(), b);
      return b.SCHLUESSEL;
    };
    // 1/2: the plain pair; 3-5: two candidates for one half; 6/7: cents half to even;
    // 8/9: 0,035 is 4 cents, not 3; 10-13: date, text or club differ; 14: no transfer.
    neu(100, 110, 100.0);
    neu(110, 100, -100.0);
    neu(100, 120, -50.0);
    neu(120, 100, 50.0);
    neu(120, 100, 50.0);
    // 0,025 rounds half to even to 2 cents and so matches -0,02, giving 6/6. 0,035 rounds half to
    // even to 4 cents, so it does not match -0,03, and 8 and 9 keep their own keys.
    neu(100, 130, 0.025);
    neu(130, 100, -0.02);
    neu(100, 140, 0.035);
    neu(140, 100, -0.03);
    neu(100, 150, 20.0);
    neu(150, 100, -20.0, tag.addDays(1));
    neu(150, 100, -20.0, tag, "Anderer Text");
    // The club number changes before booking 13, which is the only thing that sets it apart from
    // booking 10.
    dc.StringAktVereinsNummer = "8";
    neu(150, 100, -20.0);
    neu(100, 200, 5.0);
    {
      // A NULL link is recomputed like the stale 99: booking 14 ends with 0.
      SQLite::Statement nullen(dc.db(), "UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = NULL WHERE SCHLUESSEL = 14");
      nullen.exec();
    }

    dc.Finanzkontenumbuchungenkorregieren();
    QList<qint64> links;
    for (const BuchungZeile& b : buchungen(dc)) links << b.FINGEGENKTO.value_or(-1);
    // Matched pairs carry the lower key: 1/2 get 1, 3/4 get 3 and 6/7 get 6. Booking 5, the second
    // candidate for 3, keeps its own key, as do unmatched halves 8-13. Booking 14, not a transfer,
    // gets 0.
    const QList<qint64> erwartet = {1, 1, 3, 3, 5, 6, 6, 8, 9, 10, 11, 12, 13, 0};
    QCOMPARE(links, erwartet);

    // Running it again gives the same links.
    dc.Finanzkontenumbuchungenkorregieren();
    QList<qint64> nochmal;
    for (const BuchungZeile& b : buchungen(dc)) nochmal << b.FINGEGENKTO.value_or(-1);
    QCOMPARE(nochmal, erwartet);
  }

  void umbuchungFruehererPartner() {
    // Two halves look for the same partner: the lower key gets it, the other keeps its own key.
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "7", 2024);
    // Keys 1 and 2 are the same half and key 3 is their counterpart. Key 1 takes key 3, so both
    // point to 1, and key 2 keeps 2.
    for (auto [fin, gegen, betrag] : {std::tuple{100, 110, 10.0}, {100, 110, 10.0}, {110, 100, -10.0}})
      tabellen::einfuegen(dc.db(), buchung(dc, fin, gegen, betrag, QDate(2024, 5, 5)));
    dc.Finanzkontenumbuchungenkorregieren();
    QList<qint64> links;
    for (const BuchungZeile& b : buchungen(dc)) links << b.FINGEGENKTO.value_or(-1);
    QCOMPARE(links, (QList<qint64>{1, 2, 1}));
  }

  // Club 5, year 2024 gets keys 1 to 5 with number 100 three times. Key 6 (year 2025) and key 7
  // (club 6) share number 100 but not club and year. Only keys 3 and 5 are removed, which shows
  // that the first key of each number wins within one club and year.
  void doppelteKonten() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "5", 2024);
    QList<int> nummern = {100, 200, 100, 300, 100};
    for (int n : nummern) tabellen::einfuegen(dc.db(), konto(dc, n, QString::number(n)));
    vereinsjahr(dc, "5", 2025);
    tabellen::einfuegen(dc.db(), konto(dc, 100, "anderes Jahr"));
    vereinsjahr(dc, "6", 2024);
    tabellen::einfuegen(dc.db(), konto(dc, 100, "anderer Verein"));
    dc.DoppelanalgenKontenplanLiveLoeschen();
    QList<qint64> rest;
    SQLite::Statement q(dc.db(), "SELECT SCHLUESSEL FROM QELZV_KONTENPLAN_LIVE ORDER BY SCHLUESSEL");
    while (q.executeStep()) rest << q.getColumn(0).getInt64();
    QCOMPARE(rest, (QList<qint64>{1, 2, 4, 6, 7}));
  }

  // Three tab-separated lines: a sixth field longer than one letter, extra fields after the sixth,
  // and an opening-balance account marked "S".
  void vorlageEinlesen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vorlagedatei(u.daten(), {"Sportverein\t4\t100\tKasse\tFinanzkonto\tFxyz",
                             "Sportverein\t4\t200\tBeiträge\tEinnahmen ideell\tI\tRest\tmit Tab",
                             "Sportverein\t4\t999\tKontoeröffnung\tKontoeröffnung\tS"});
    const KontenvorlageErgebnis r = dc.Kontenvorlagelesen();
    QVERIFY2(r.eingelesen, qPrintable(r.fehler));
    // The file is deleted once it has been read, so the templates are not read again on the next
    // start.
    QVERIFY(!QFile::exists(u.daten() + "/KONTENVORLAGE.ZVS"));
    SQLite::Statement q(dc.db(), ("SELECT " + tabellen::vorlageSpalten() + " FROM QELZV_KONTENPLAN_VORLAGE ORDER BY "
                                  "SCHLUESSEL").toStdString());
    QList<VorlageZeile> zeilen;
    while (q.executeStep()) zeilen << tabellen::vorlageAus(q);
    QCOMPARE(zeilen.size(), 3);
    QCOMPARE(zeilen[0].SCHLUESSEL, 1);
    QCOMPARE(zeilen[2].SCHLUESSEL, 3);
    // Only the first letter of the sixth field is kept, so "Fxyz" gives "F".
    QCOMPARE(zeilen[0].VEREINSBEREICH_KURZ, QStringLiteral("F"));
    QCOMPARE(zeilen[1].KONTENBEZEICHNUNG, QStringLiteral("Beiträge"));
    QCOMPARE(zeilen[1].VEREINSBEREICH_KURZ, QStringLiteral("I"));
    // The second field, the number of club areas, is read as an integer.
    QCOMPARE(zeilen[2].ANZAHL_VEREINSBERICHE, 4);
  }

  // Each row gives one bad template line and a phrase the refusal message must contain.
  void fehlerhafteVorlage_data() {
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("grund");
    QTest::newRow("vier tabs") << "Verein\t2\t100\tKasse\tFinanzkonto" << "weniger als fünf Tabulatoren";
    QTest::newRow("bereiche keine zahl") << "Verein\tzwei\t100\tKasse\tFinanzkonto\tF" << "nicht 2 oder 4";
    QTest::newRow("bereiche 3") << "Verein\t3\t100\tKasse\tFinanzkonto\tF" << "nicht 2 oder 4";
    QTest::newRow("konto keine zahl") << "Verein\t2\t1O0\tKasse\tFinanzkonto\tF" << "keine ganze Zahl";
    QTest::newRow("kuerzel fehlt") << "Verein\t2\t100\tKasse\tFinanzkonto\t" << "nicht leer";
    // A 31-character account name is refused as too long.
    QTest::newRow("name zu lang") << "Verein\t2\t100\t" + QString(31, 'x') + "\tFinanzkonto\tF" << "zu lang";
  }
  void fehlerhafteVorlage() {
    QFETCH(QString, zeile);
    QFETCH(QString, grund);
    Umgebung u;
    u.gestartet();
    const qint64 vorher = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_VORLAGE");
    vorlagedatei(u.daten(), {"Verein\t2\t100\tKasse\tFinanzkonto\tF", zeile});
    // The check runs at start-up: the user is told, the old templates and the file stay.
    TForm_DataCon& dc = u.gestartet();
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY2(u.meldungen.texte[0].contains("Zeile 2: "), qPrintable(u.meldungen.texte[0]));
    QVERIFY2(u.meldungen.texte[0].contains(grund), qPrintable(u.meldungen.texte[0]));
    QVERIFY(QFile::exists(u.daten() + "/KONTENVORLAGE.ZVS"));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_VORLAGE"), vorher);
    // The key counter has not moved, so the valid first line took no key either.
    QCOMPARE(dc.IntegerSchluesselKONTENPLAN_VORLAGE, vorher + 1);
  }

  void kontenbezeichnungen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "3", 2024);
    KontoZeile kasse = konto(dc, 100, "Kasse", "F");
    tabellen::einfuegen(dc.db(), kasse);
    tabellen::einfuegen(dc.db(), konto(dc, 200, "Mitgliedsbeiträge", "I"));
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 30, QDate(2024, 4, 1)));
    // Account 300 has no chart entry, so its name stays empty.
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 300, 30, QDate(2024, 4, 1)));  // 300 is not in the chart
    vereinsjahr(dc, "3", 2023);
    // Booking 3 is in year 2023 with its own stored name, so the renaming in 2024 must not reach
    // it.
    BuchungZeile alt = buchung(dc, 100, 200, 30, QDate(2023, 4, 1));
    alt.FINANZKONTO_BEZEICHNUNG = "Alte Kasse";
    tabellen::einfuegen(dc.db(), alt);

    vereinsjahr(dc, "3", 2024);
    kasse.KONTENBEZEICHNUNG = "Barkasse";
    // The chart change renames Kasse to Barkasse. KontenbezeichnungenNachtragen then writes the
    // new names into the current club's bookings for the current year.
    dc.KontenplanAnwenden({{KontenplanAenderung::Geaendert, kasse}});
    dc.KontenbezeichnungenNachtragen();
    const QList<BuchungZeile> b = buchungen(dc);
    QCOMPARE(b[0].FINANZKONTO_BEZEICHNUNG, QStringLiteral("Barkasse"));
    QCOMPARE(b[0].GEGENKONTOBEZEICHNUNG, QStringLiteral("Mitgliedsbeiträge"));
    QCOMPARE(b[1].GEGENKONTOBEZEICHNUNG, QString());
    QCOMPARE(b[2].FINANZKONTO_BEZEICHNUNG, QStringLiteral("Alte Kasse"));
    // loading the club again writes no booking whose names are already there
    const auto geschrieben = sqlite3_total_changes64(dc.db().getHandle());
    dc.KontenbezeichnungenNachtragen();
    QCOMPARE(sqlite3_total_changes64(dc.db().getHandle()), geschrieben);
  }

  void stammdatenZurueckschreiben() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // Club 1 starts marked as loaded and club 2 not. Writing back for club 2 must move the mark.
    for (const char* nr : {"1", "2"}) {
      VereinZeile v;
      v.VEREINSNUMMER = nr;
      v.VERSION = "3570";
      v.VERSION_RES = "x";
      v.GELADEN = QString(nr) == "1" ? "X" : "";
      tabellen::einfuegen(dc.db(), v);
    }
    dc.StringAktVereinsNummer = "2";
    dc.IntegerAktJahr = 2025;
    dc.IntegerAktFinKto = 110;
    dc.StringAktSort = "DATUM, BELEGNUMMER, SCHLUESSEL";
    dc.StammdatenZurueckschreiben();
    SQLite::Statement q(dc.db(), ("SELECT " + tabellen::vereinSpalten() + " FROM QELZV_VEREIN_STAMM ORDER BY "
                                  "VEREINSNUMMER").toStdString());
    QList<VereinZeile> v;
    while (q.executeStep()) v << tabellen::vereinAus(q);
    QCOMPARE(v[0].GELADEN, QString());
    QCOMPARE(v[1].GELADEN, QStringLiteral("X"));
    QCOMPARE(v[1].AKT_JAHR, 2025);
    QCOMPARE(v[1].AKT_VEVOV, 110);
    QCOMPARE(v[1].AKT_SORT, QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL"));
    // Club 1's year stays 0, so only the current club's row gets the current settings.
    QCOMPARE(v[0].AKT_JAHR, 0);
  }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAktualisierungen)
#include "tst_aktualisierungen.moc"
