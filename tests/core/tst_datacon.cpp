/*
 * Tests TForm_DataCon's start-up and data handling, using a throwaway Umgebung that provides a
 * program folder, a data folder, and fakes for messages, shell calls, running processes and the
 * clock. The tests cover a first start and a restart, rewriting the settings file's version line,
 * choosing which database file is used, and handling of damaged, foreign, locked or unopenable
 * database files. They also cover the installer choice, the lock file that allows one program per
 * data folder, key and stamp handling for new rows, a booking row round trip, and the audit log
 * written together with chart-of-accounts changes. u.gestartet() yields an instance whose start-up
 * has already run, while u.neu() yields one on which the test calls FormCreate or single steps
 * itself. Messages and questions are collected in u.meldungen, and answers must be queued in
 * u.meldungen.antworten before the call that asks.
 */
#include "TestUmgebung.h"
#include "common/Codec1252.h"
#include "data/Schema.h"

#include <QtTest>
#include <sys/stat.h>

using namespace zv;
using namespace zv::test;

namespace {
// Reads the whole file, or returns an empty array if it cannot be opened, so a missing file and an
// empty file compare the same.
QByteArray dateiInhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The update settings are added where they are missing.
const QByteArray updateZeilen =
    "UPDATE_SCHEMA=https\r\nUPDATE_HOST=\r\nUPDATE_BENUTZER=\r\nUPDATE_PASSWORT=\r\nDOWNLOAD_HOST=\r\n"
    "DOWNLOAD_PFAD=/down/qel-belvoro_amd64.deb\r\nUPDATE_SCHLUESSEL=\r\nHOMEPAGE=\r\n";
// Creates or truncates the file. A failed open records a test failure, but QVERIFY only returns
// from this helper, so the calling test goes on.
void schreibe(const QString& pfad, const QByteArray& inhalt) {
  QFile f(pfad);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(inhalt);
}
}  // namespace

// Each private slot is one test case run by QTEST_GUILESS_MAIN; a slot ending in _data supplies
// the rows that the slot of the same name reads with QFETCH.
class TestDataCon : public QObject {
  Q_OBJECT
 private slots:
  // A start on empty folders must build everything without asking or reporting anything.
  void ersterStart() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    QVERIFY(u.meldungen.texte.isEmpty());
    QVERIFY(!dc.BooleanDatenbanktreiberNachinstallieren);
    QCOMPARE(dc.StringDatenbank, u.daten() + "/QEL_ZV_X.IB");
    QVERIFY(QFile::exists(u.daten() + "/QEL_ZV_X.IB"));
    QVERIFY(!QFile::exists(u.daten() + "/QEL_ZV_X_INST.IB"));
    QVERIFY(QFileInfo(u.daten() + "/Berichte").isDir());
    QVERIFY(QFileInfo(u.daten() + "/Hilfe").isDir());
    QCOMPARE(dc.StringBerichtsPfad, u.daten() + "/Berichte/");
    QCOMPARE(dc.StringInstallationspfad, u.programm() + "/");
    // The written settings file starts with the current version, the charset and the backup
    // switch, followed by the update lines, all with CRLF endings.
    QCOMPARE(dateiInhalt(u.daten() + "/Belvoro.ini"), QByteArray("VERSION=3570\r\nDBCHARSET=UTF8\r\nBACKUP=ON\r\n") + updateZeilen);
    QCOMPARE(dc.StringAktVersion, QStringLiteral("3570"));
    // "0" is the previous version when no earlier settings file existed.
    QCOMPARE(dc.StringVorgerigeVersion, QStringLiteral("0"));

    // Every column of the five tables.
    QCOMPARE(schema::spalten(dc.db(), "QELZV_BUCHUNGEN").size(), 46);
    QCOMPARE(schema::spalten(dc.db(), "QELZV_VEREIN_STAMM").size(), 39);
    QCOMPARE(schema::spalten(dc.db(), "QELZV_KONTENPLAN_LIVE").size(), 15);
    QCOMPARE(schema::spalten(dc.db(), "QELZV_KONTENPLAN_VORLAGE").size(), 7);
    QCOMPARE(schema::spalten(dc.db(), "QELZV_AUDITLOG").size(), 19);
    // Checks two named columns on top of the count, so a table with the right number but wrong
    // names still fails.
    for (const QString s : {"ANZAHL_VEREINSBERICHE", "VEREINSBEREICH_KURZ"})
      QVERIFY(schema::spalten(dc.db(), "QELZV_KONTENPLAN_VORLAGE").contains(s));
    QVERIFY(schema::spalten(dc.db(), "QELZV_AUDITLOG").contains("ANGELEGT_UM"));
    QVERIFY(schema::spalten(dc.db(), "QELZV_AUDITLOG").contains("VEREINNUMMER"));

    // The shipped templates are imported once and the file is gone.
    QVERIFY(!QFile::exists(u.daten() + "/KONTENVORLAGE.ZVS"));
    // Kept as the baseline that shows the restart below does not import the templates a second
    // time.
    const qint64 vorlagen = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_VORLAGE");
    QVERIFY(vorlagen > 0);
    // Joining VEREINSART and ANZAHL_VEREINSBERICHE into one string gives three distinct values, so
    // three template sets were imported; the next query expects account 999 once in each set.
    QCOMPARE(u.zahl("SELECT count(DISTINCT VEREINSART || ANZAHL_VEREINSBERICHE) FROM QELZV_KONTENPLAN_VORLAGE"), 3);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_VORLAGE WHERE KONTONUMMER = 999 AND "
                    "VEREINSBEREICH_KURZ = 'S' AND KONTENBEZEICHNUNG = 'Kontoeröffnung'"),
             3);

    // Keys on an empty database start at 1.
    QCOMPARE(dc.IntegerSchluesselBuchungen, 1);
    QCOMPARE(dc.IntegerSchluesselKONTENPLAN_LIVE, 1);
    QCOMPARE(dc.IntegerSchluesselAUDITLOG, 1);
    // Key counters continue after the stored rows: with N imported templates the next template key
    // is N+1, while empty tables start at 1.
    QCOMPARE(dc.IntegerSchluesselKONTENPLAN_VORLAGE, vorlagen + 1);

    // A second start finds everything in place and keeps the user's data.
    vereinsjahr(dc, "1", 2024);
    // One stored booking with key 1 should make the restarted instance hand out key 2.
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 12.5, QDate(2024, 1, 2)));
    // A second instance over the same folders; its previous version is now read from the settings
    // file written by the first start.
    TForm_DataCon& zweiter = u.gestartet();
    QCOMPARE(zweiter.StringVorgerigeVersion, QStringLiteral("3570"));
    QCOMPARE(zweiter.IntegerSchluesselBuchungen, 2);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_VORLAGE"), vorlagen);
    QVERIFY(u.meldungen.texte.isEmpty());
  }

  // Each row gives the settings file before the call, the previous version that should be read
  // from it, and the expected file without the update lines.
  void einstellungsdatei_data() {
    QTest::addColumn<QByteArray>("vorher");
    QTest::addColumn<QString>("vorigeVersion");
    QTest::addColumn<QByteArray>("nachher");
    // Lines after the first, including an empty line and a raw byte, must be kept exactly.
    QTest::newRow("zusatzzeilen") << QByteArray("VERSION=3390\r\nDBCHARSET=UTF8\r\nBACKUP=ON\r\nEIGEN=\xe4\r\n\r\nX\r\n")
                                  << "3390"
                                  << QByteArray("VERSION=3570\r\nDBCHARSET=UTF8\r\nBACKUP=ON\r\nEIGEN=\xe4\r\n\r\nX\r\n");
    QTest::newRow("kurze erste zeile") << QByteArray("VERSION=33\r\nB\r\n") << "33"
                                       << QByteArray("VERSION=3570\r\nB\r\n");
    // An empty value after the prefix yields an empty previous version, not "0".
    QTest::newRow("nur vorsatz") << QByteArray("VERSION=\r\n") << "" << QByteArray("VERSION=3570\r\n");
    QTest::newRow("leere datei") << QByteArray() << "" << QByteArray("VERSION=3570\r\n");
    // LF-only input is rewritten with CRLF, and the trailing non-digits after the number are
    // dropped: "3400xyz" gives "3400".
    QTest::newRow("nur LF") << QByteArray("VERSION=3400xyz\nA\n") << "3400" << QByteArray("VERSION=3570\r\nA\r\n");
  }
  // Sets the fields Versionspruefen relies on, because u.neu() did not run a start-up.
  void einstellungsdatei() {
    QFETCH(QByteArray, vorher);
    QFETCH(QString, vorigeVersion);
    QFETCH(QByteArray, nachher);
    Umgebung u;
    TForm_DataCon& dc = u.neu();
    dc.StringAktVersion = ProgrammVersion;
    dc.StringVorgerigeVersion = "0";
    dc.StringDatenbank = u.daten() + "/QEL_ZV_X.IB";
    schreibe(u.daten() + "/Belvoro.ini", vorher);
    dc.Versionspruefen();
    QCOMPARE(dc.StringVorgerigeVersion, vorigeVersion);
    // None of the inputs contain the update lines, so every expected result has them appended.
    QCOMPARE(dateiInhalt(u.daten() + "/Belvoro.ini"), nachher + updateZeilen);
  }

  // Each row places database files in the data and program folders and states the folder that
  // should end up holding the database, the bytes it should hold, and whether the _INST copy stays
  // in the program folder.
  void pfade_data() {
    QTest::addColumn<QStringList>("datenDateien");
    QTest::addColumn<QStringList>("programmDateien");
    QTest::addColumn<QString>("ordner");           // where the database is expected
    QTest::addColumn<QByteArray>("datenbankInhalt");  // content of QEL_ZV_X.IB afterwards
    QTest::addColumn<bool>("instBleibt");
    // A lone _INST file in the data folder is renamed into the database.
    QTest::newRow("nur INST in daten") << QStringList{"QEL_ZV_X_INST.IB"} << QStringList{} << "daten"
                                       << QByteArray("QEL_ZV_X_INST.IB") << false;
    // If both exist, the existing database wins and the _INST file is removed.
    QTest::newRow("beide in daten") << QStringList{"QEL_ZV_X.IB", "QEL_ZV_X_INST.IB"} << QStringList{} << "daten"
                                    << QByteArray("QEL_ZV_X.IB") << false;
    QTest::newRow("nichts in daten") << QStringList{} << QStringList{"QEL_ZV_X.IB"} << "programm"
                                     << QByteArray("QEL_ZV_X.IB") << false;
    QTest::newRow("INST im programmordner") << QStringList{} << QStringList{"QEL_ZV_X_INST.IB"} << "programm"
                                            << QByteArray("QEL_ZV_X_INST.IB") << false;
    // A database in the data folder takes priority, and the program folder's _INST file is left
    // untouched.
    QTest::newRow("daten hat vorrang") << QStringList{"QEL_ZV_X.IB"} << QStringList{"QEL_ZV_X_INST.IB"} << "daten"
                                       << QByteArray("QEL_ZV_X.IB") << true;
  }
  void pfade() {
    QFETCH(QStringList, datenDateien);
    QFETCH(QStringList, programmDateien);
    QFETCH(QString, ordner);
    QFETCH(QByteArray, datenbankInhalt);
    QFETCH(bool, instBleibt);
    Umgebung u;
    // Each file holds its own name, so the test sees which one became the database.
    for (const QString& f : datenDateien) schreibe(u.daten() + "/" + f, f.toLatin1());
    for (const QString& f : programmDateien) schreibe(u.programm() + "/" + f, f.toLatin1());
    TForm_DataCon& dc = u.neu();
    dc.Erstinstallation();  // must leave an existing installation alone
    dc.PfadelesenWIN();
    // The expected folder is built from the temporary root plus the row's folder name, which
    // assumes that the data and program folders carry exactly those names.
    const QString erwartet = u.tmp.path() + "/" + ordner;
    QCOMPARE(dc.StringDatenbank, erwartet + "/QEL_ZV_X.IB");
    QCOMPARE(dateiInhalt(dc.StringDatenbank), datenbankInhalt);
    // In the chosen folder no _INST file survives, whether it was renamed or deleted.
    QVERIFY(!QFile::exists(erwartet + "/QEL_ZV_X_INST.IB"));
    QCOMPARE(QFile::exists(u.programm() + "/QEL_ZV_X_INST.IB"), instBleibt);
    // Neither step may leave a template import file in the data folder.
    QVERIFY(!QFile::exists(u.daten() + "/KONTENVORLAGE.ZVS"));
  }

  // Damaged or foreign files are never handed to the driver installer: the user is told
  // what is wrong and may move the file aside for a fresh installation.
  void unbrauchbareDatenbank_data() {
    // Each row gives the kind of bad file, whether the platform has a run-time installer, and the
    // Yes/No answer queued for the single question.
    QTest::addColumn<QString>("art");
    QTest::addColumn<bool>("installerPlattform");
    QTest::addColumn<bool>("beiseitelegen");
    QTest::newRow("Müll, beiseitelegen") << "muell" << false << true;
    QTest::newRow("Müll, beenden") << "muell" << false << false;
    QTest::newRow("Müll auf Windows") << "muell" << true << true;
    QTest::newRow("fremde Datenbank, beiseitelegen") << "fremd" << false << true;
    QTest::newRow("fremde Datenbank, beenden") << "fremd" << false << false;
    QTest::newRow("fremde Datenbank auf Windows") << "fremd" << true << false;
    QTest::newRow("leere Datei") << "leer" << false << true;
  }
  void unbrauchbareDatenbank() {
    QFETCH(QString, art);
    QFETCH(bool, installerPlattform);
    QFETCH(bool, beiseitelegen);
    Umgebung u;
    const QString pfad = u.daten() + "/QEL_ZV_X.IB";
    // Only the damaged case also gets a journal file, which the checks below expect to travel with
    // the database.
    const bool muell = art == QLatin1String("muell");
    if (muell) {
      // Several kilobytes of non-database bytes, so that the file is a real, unreadable file
      // rather than an empty one.
      schreibe(pfad, QByteArray("kein Datenbankinhalt, aber wertvoll\x01\x02").repeated(200));
      schreibe(pfad + "-journal", QByteArray());  // a journal belongs to its file
    } else if (art == QLatin1String("fremd")) {
      // A valid SQLite file that opens normally but has none of the program's tables.
      SQLite::Database fremd(pfad.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      fremd.exec("CREATE TABLE ADRESSEN (NAME TEXT, ORT TEXT)");
      fremd.exec("INSERT INTO ADRESSEN VALUES ('Anna', 'Köln')");
    } else {
      // An empty file is reported like a foreign one, because the message choice below only
      // singles out the damaged case.
      schreibe(pfad, QByteArray());
    }
    // An installer is present, so the empty shell log at the end shows it was deliberately not
    // run.
    schreibe(u.programm() + "/vcredist_x86.exe", "x");
    // A file already carrying the name of the moment is not overwritten.
    const QString besetzt = u.daten() + "/QEL_ZV_X_2024-06-15_10-30-00.IB";
    schreibe(besetzt, "früher beiseitegelegt");
    const QByteArray vorher = dateiInhalt(pfad);
    // The answer must be queued before FormCreate, because FormCreate asks the question.
    u.meldungen.antworten << beiseitelegen;
    TForm_DataCon& dc = u.neu();
    // Forced per row, so both platform branches run on any host.
    dc.treiberInstallerPlattform = installerPlattform;
    dc.FormCreate();

    const QString was = art == QLatin1String("muell")
                            ? "Die Datenbank \"" + QDir::toNativeSeparators(pfad) + "\" ist beschädigt"
                            : "Die Datei \"" + QDir::toNativeSeparators(pfad) + "\" ist keine Datenbank des Belvoro";
    // Exactly one question, whose parts are then checked from its start to its end.
    QCOMPARE(u.meldungen.fragen.size(), 1);
    const QString frage = u.meldungen.fragen[0];
    QVERIFY2(frage.startsWith(was), qPrintable(frage));
    QVERIFY(frage.contains("Soll die Datei beiseitegelegt und der Belvoro mit einer neuen Installation gestartet "
                           "werden?"));
    QVERIFY(frage.contains("\"" + QDir::toNativeSeparators(u.daten() + "/Backup") + "\""));
    QVERIFY(frage.contains("Registrieren Sie den Verein mit seiner bisherigen Vereinsnummer neu"));
    QVERIFY(frage.contains("\"Daten wiederherstellen\""));
    QVERIFY(frage.endsWith("Mit \"Nein\" wird das Programm beendet; die Datei bleibt unverändert."));
    // No message may mention the driver or show a raw error cause.
    for (const QString& t : u.meldungen.texte) {
      QVERIFY2(!t.contains("Treiber"), qPrintable(t));
      QVERIFY2(!t.contains("not a database") && !t.contains("Ursache"), qPrintable(t));
    }
    QVERIFY(u.shell.aufrufe.isEmpty());
    QCOMPARE(dateiInhalt(besetzt), QByteArray("früher beiseitegelegt"));

    // The moment's name is already taken, so the file moved aside gets a _2 suffix.
    const QString beiseite = u.daten() + "/QEL_ZV_X_2024-06-15_10-30-00_2.IB";
    // With No, the instance stays unconnected and marked for driver reinstallation, and the
    // database and its journal stay where they are with their bytes unchanged.
    if (!beiseitelegen) {
      QVERIFY(dc.BooleanDatenbanktreiberNachinstallieren);
      QVERIFY(!dc.istVerbunden());
      // Only the question itself was shown; no follow-up message appears.
      QCOMPARE(u.meldungen.texte, QStringList{frage});
      QCOMPARE(dateiInhalt(pfad), vorher);
      QVERIFY(!QFile::exists(beiseite));
      QCOMPARE(QFile::exists(pfad + "-journal"), muell);
      QVERIFY(dc.beiseitegelegteDatenbank.isEmpty());
      return;
    }
    // Moved aside with its bytes, and a fresh installation runs.
    QCOMPARE(dc.beiseitegelegteDatenbank, beiseite);
    QCOMPARE(dateiInhalt(beiseite), vorher);
    // The journal is moved together with its database.
    QCOMPARE(QFile::exists(beiseite + "-journal"), muell);
    // The second message tells the user where the file was kept.
    QCOMPARE(u.meldungen.texte.size(), 2);
    QCOMPARE(u.meldungen.texte[1], "Die Datei wurde unter dem Namen \"" + QDir::toNativeSeparators(beiseite) +
                                       "\" aufbewahrt. Der Belvoro startet nun mit einer neuen Installation.");
    QVERIFY(!dc.BooleanDatenbanktreiberNachinstallieren);
    QVERIFY(dc.istVerbunden());
    // The fresh installation uses the original path again, with a complete schema, imported
    // templates, no club data and keys starting at 1.
    QCOMPARE(dc.StringDatenbank, pfad);
    QVERIFY(schema::fehlendeTabellen(dc.db()).isEmpty());
    QVERIFY(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_VORLAGE") > 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_VEREIN_STAMM"), 0);
    QCOMPARE(dc.IntegerSchluesselBuchungen, 1);
    QVERIFY(!QFile::exists(u.daten() + "/QEL_ZV_X_INST.IB"));
  }

  // A normal start creates a real database first; the reset closes that instance so another
  // connection can lock the file.
  void gesperrteDatenbank() {
    Umgebung u;
    u.gestartet();
    u.dc.reset();
    const QString pfad = u.daten() + "/QEL_ZV_X.IB";
    const QByteArray vorher = dateiInhalt(pfad);
    // Another program holds an exclusive lock on the file.
    SQLite::Database anderes(pfad.toStdString(), SQLite::OPEN_READWRITE);
    // In SQLite's exclusive locking mode, a lock once taken is kept after COMMIT until the
    // connection closes, so the file stays locked for the rest of the test.
    anderes.exec("PRAGMA locking_mode = EXCLUSIVE");
    anderes.exec("BEGIN EXCLUSIVE");
    anderes.exec("COMMIT");
    TForm_DataCon& dc = u.neu();
    // Even with an installer platform and an installer present, a locked file must not lead to a
    // repair run, as the empty shell log shows.
    dc.treiberInstallerPlattform = true;
    schreibe(u.programm() + "/vcredist_x86.exe", "x");
    dc.FormCreate();
    QVERIFY(dc.BooleanDatenbanktreiberNachinstallieren);
    QVERIFY(!dc.istVerbunden());
    QCOMPARE(dc.datenbankProblem, std::optional(DatenbankProblem::Gesperrt));
    QCOMPARE(u.meldungen.texte,
             QStringList{"Die Datenbank \"" + QDir::toNativeSeparators(pfad) +
                         "\" wird bereits von einem anderen Programm verwendet und kann daher nicht geöffnet "
                         "werden.\r\rBitte schließen Sie das andere Programm und starten Sie den Belvoro danach "
                         "erneut."});
    QVERIFY(u.meldungen.fragen.isEmpty());
    QVERIFY(u.shell.aufrufe.isEmpty());
    // No copy is made and no file is moved aside: the data folder holds only the original
    // database.
    QCOMPARE(QDir(u.daten()).entryList({"QEL_ZV_X*"}, QDir::Files), QStringList{"QEL_ZV_X.IB"});
    QCOMPARE(dateiInhalt(pfad), vorher);
  }

  // Anything else ends the program with a German cause; only where a run-time installer
  // exists is it handed over to it.
  void datenbankNichtZuOeffnen_data() {
    // One row per platform kind, so both the exit path and the installer path run on any host.
    QTest::addColumn<bool>("installerPlattform");
    QTest::newRow("Linux") << false;
    QTest::newRow("Windows") << true;
  }
  void datenbankNichtZuOeffnen() {
    QFETCH(bool, installerPlattform);
    Umgebung u;
    // A folder where the file should be: it cannot be opened as a database.
    QVERIFY(QDir(u.daten()).mkdir("QEL_ZV_X.IB"));
    schreibe(u.programm() + "/vcredist_x86.exe", "x");
    TForm_DataCon& dc = u.neu();
    dc.treiberInstallerPlattform = installerPlattform;
    int gewartet = 0;
    // The fake process scan reports the installer as running, and the wait callback clears it on
    // the third call. The program should poll in 1000 ms steps until the installer is gone, which
    // makes exactly three waits.
    u.prozesse.namen = {"vcredist_x86.exe"};
    dc.warten = [&](int ms) {
      QCOMPARE(ms, 1000);
      if (++gewartet == 3) u.prozesse.namen.clear();
    };
    dc.FormCreate();
    QVERIFY(dc.BooleanDatenbanktreiberNachinstallieren);
    QVERIFY(!dc.istVerbunden());
    QCOMPARE(dc.datenbankProblem, std::optional(DatenbankProblem::Sonstiges));
    QCOMPARE(dc.verbindungsFehler, QStringLiteral("Die Datenbankdatei lässt sich nicht öffnen."));
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.fragen.isEmpty());
    QVERIFY(QFileInfo(u.daten() + "/QEL_ZV_X.IB").isDir());
    if (installerPlattform) {
      // On an installer platform the driver message carries the cause, and the installer is
      // started once with the repair arguments.
      QCOMPARE(u.meldungen.texte[0], treiberMeldung() + "\r\rUrsache: Die Datenbankdatei lässt sich nicht öffnen.");
      QCOMPARE(u.shell.aufrufe, QStringList{u.programm() + "/vcredist_x86.exe /repair /norestart"});
      QCOMPARE(gewartet, 3);
    } else {
      // Without an installer the message says the program ends, and no process is started or
      // awaited.
      QCOMPARE(u.meldungen.texte[0], "Die Datenbank \"" + QDir::toNativeSeparators(u.daten() + "/QEL_ZV_X.IB") +
                                         "\" kann nicht geöffnet werden.\r\rUrsache: Die Datenbankdatei lässt sich "
                                         "nicht öffnen.\r\rDas Programm wird beendet.");
      QVERIFY(u.shell.aufrufe.isEmpty());
      QCOMPARE(gewartet, 0);
    }
  }

  // A path containing "Program Files (x86)", in any letter case, selects the installer ending in
  // x64; any other path selects the one ending in x86.
  void installerWahl_data() {
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<QString>("installer");
    QTest::newRow("x86 ordner") << "C:/Program Files (x86)/QEL/" << "vcredist_x64.exe";
    QTest::newRow("andere schreibweise") << "c:/PROGRAM FILES (X86)/QEL/" << "vcredist_x64.exe";
    QTest::newRow("program files") << "C:/Program Files/QEL/" << "vcredist_x86.exe";
    QTest::newRow("linux") << "/opt/qel/" << "vcredist_x86.exe";
  }
  void installerWahl() {
    QFETCH(QString, pfad);
    QFETCH(QString, installer);
    Umgebung u;
    TForm_DataCon& dc = u.neu();
    dc.StringInstallationspfad = pfad;
    // The installer name is appended directly to StringInstallationspfad, so the path must already
    // end with a slash.
    QCOMPARE(dc.installerPfad(), pfad + installer);
  }

  // One program per data folder: a second one on the same folder touches nothing, one on
  // another folder (another user) runs; a lock left by a program that ended is taken over.
  void zweiteInstanz() {
    Umgebung u;
    TForm_DataCon& erste = u.gestartet();
    QVERIFY(!erste.ProcessExistsBoth());
    QVERIFY(erste.istVerbunden());
    {
      // The second instance is built by hand on the same folders with its own fakes, so its
      // messages do not reach u.meldungen, which is checked as empty at the end.
      FakeMessages m;
      FakeShell s;
      FakeProcessScan p;
      FixedClock c;
      TForm_DataCon zweite({m, s, p, c}, u.programm(), u.daten());
      zweite.FormCreate();
      QVERIFY(zweite.zweiteInstanz);
      QVERIFY(zweite.ProcessExistsBoth());
      QVERIFY(!zweite.istVerbunden());

      // A separate Umgebung has its own data folder, so its lock does not conflict with the first
      // instance.
      Umgebung andererBenutzer;
      QVERIFY(!andererBenutzer.gestartet().zweiteInstanz);
    }
    // Destroying the first instance ends it cleanly, which releases the lock and empties the lock
    // file, so a new start is not a second instance.
    u.dc.reset();
    QCOMPARE(QFileInfo(u.daten() + "/Belvoro.lock").size(), 0);  // a clean end leaves it empty
    QVERIFY(!u.gestartet().zweiteInstanz);
    QVERIFY(u.meldungen.texte.isEmpty());
  }

  // A lock file that is no file: the program does not run without its lock, and says which
  // file is in the way.
  void sperreKeineDatei_data() {
    // Four kinds of non-regular path put where the lock file belongs.
    QTest::addColumn<QString>("art");
    for (const char* a : {"Ordner", "Link", "Link ins Leere", "Pipe"}) QTest::newRow(a) << QString::fromLatin1(a);
  }
  void sperreKeineDatei() {
    QFETCH(QString, art);
    Umgebung u;
    u.gestartet();
    u.dc.reset();
    const QString sperre = u.daten() + "/Belvoro.lock";
    // Removes the regular lock file left by the start above, so the test can put something else in
    // its place.
    QVERIFY(QFile::remove(sperre));
    // Link targets live outside the data folder, so the test can check that nothing is created
    // there.
    QTemporaryDir anderswo;
    if (art == "Ordner") QVERIFY(QDir().mkdir(sperre));
    if (art == "Link") {
      QFile ziel(anderswo.filePath("x"));
      QVERIFY(ziel.open(QIODevice::WriteOnly));
      // Even a link to an existing regular file is refused as a lock file.
      QVERIFY(QFile::link(ziel.fileName(), sperre));
    }
    if (art == "Link ins Leere") QVERIFY(QFile::link(anderswo.filePath("fehlt"), sperre));
    // mkfifo is POSIX, so this row needs a POSIX system.
    if (art == "Pipe") QCOMPARE(::mkfifo(QFile::encodeName(sperre).constData(), 0600), 0);
    // Drops the messages of the first start, so only those of the restart remain.
    u.meldungen.texte.clear();
    TForm_DataCon& dc = u.gestartet();
    // A lock that cannot be used is handled like a second instance: the program does not connect.
    QVERIFY(dc.zweiteInstanz);
    QVERIFY(!dc.istVerbunden());
    QVERIFY2(dc.verbindungsFehler.startsWith(QStringLiteral("Die Sperrdatei „%1“ ist keine gewöhnliche Datei").arg(sperre)),
             qPrintable(dc.verbindungsFehler));
    // The dangling link must not be followed and its missing target must not be created.
    QVERIFY(!QFileInfo::exists(anderswo.filePath("fehlt")));
  }

  void liegengebliebeneSperre() {
    Umgebung u;
    // what a program that crashed leaves: its number in a lock file nobody holds
    QFile sperre(u.daten() + "/Belvoro.lock");
    QVERIFY(sperre.open(QIODevice::WriteOnly));
    // A number written by an ended program; no running process holds the lock, so the start takes
    // it over.
    sperre.write("4242\n");
    sperre.close();
    TForm_DataCon& dc = u.gestartet();
    QVERIFY(!dc.zweiteInstanz);
    QVERIFY(dc.istVerbunden());
    // Exactly one message is shown, the notice about the unclean end.
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].startsWith("Das Programm wurde beim letzten Mal nicht ordnungsgemäß beendet."));
  }

  // Checks that new rows get the next key, the user name, the fixed clock's date and time, and the
  // year and club number set through vereinsjahr.
  void stempel() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    dc.StringBenutzerName = "Kassiererin";
    vereinsjahr(dc, "4711", 2025);
    dc.StringWirtschaftsJahrMonat = "Oktober";
    const BuchungZeile b = dc.neueBuchung();
    QCOMPARE(b.SCHLUESSEL, 1);
    QCOMPARE(b.ANGELEGT_VON, QStringLiteral("Kassiererin"));
    QCOMPARE(b.ANGELEGT_DATUM, u.uhr.datum);
    QCOMPARE(b.ANGELEGT_ZEIT, u.uhr.zeit);
    QCOMPARE(b.JAHR, 2025);
    QCOMPARE(b.VEREINSNUMMER, QStringLiteral("4711"));
    // Each call draws a new key even when the row is never stored.
    QCOMPARE(dc.neueBuchung().SCHLUESSEL, 2);  // drawn keys are never reused
    const KontoZeile k = dc.neueKontenplanZeile();
    QCOMPARE(k.SCHLUESSEL, 1);
    // The account row's GEAENDERT_VON carries StringWirtschaftsJahrMonat, as set above.
    QCOMPARE(k.GEAENDERT_VON, QStringLiteral("Oktober"));
    QCOMPARE(k.VEREINSNUMMER, QStringLiteral("4711"));
    QCOMPARE(k.ANGELEGT_VON, QStringLiteral("Kassiererin"));
    // After one account row has been drawn, the live chart's counter stands at 2.
    QCOMPARE(dc.IntegerSchluesselKONTENPLAN_LIVE, 2);
  }

  void buchungZeileRundreise() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    BuchungZeile b = buchung(dc, 100, 110, -1234.5678, QDate(2024, 2, 29), "Umbuchung");
    b.I_ANTEIL = 33.3f;
    b.STORNOSCHLUESSEL = 7;
    // -0.0001 is stored as the raw value -1, which means Geld keeps four decimal places.
    b.TOT_LINE = Geld::ausDouble(-0.0001);
    tabellen::einfuegen(dc.db(), b);
    SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN").toStdString());
    QVERIFY(q.executeStep());
    const BuchungZeile r = tabellen::buchungAus(q);
    // The remark is read back padded with spaces to 30 characters.
    QCOMPARE(r.BEMERKUNG, QStringLiteral("Umbuchung").leftJustified(30));
    QCOMPARE(r.BETRAG, Geld::ausDouble(-1234.5678));
    QCOMPARE(r.TOT_LINE.roh(), -1);
    QCOMPARE(r.DATUM, QDate(2024, 2, 29));
    QCOMPARE(r.I_ANTEIL, 33.3f);
    QCOMPARE(r.STORNOSCHLUESSEL, std::optional<qint64>(7));
    // Fields never set come back as false, not fixed, and an invalid date.
    QVERIFY(!r.FINGEGENKTO);
    QVERIFY(!r.istFestgeschrieben());
    QVERIFY(!r.FESTGESCHRIEBEN_DATUM.isValid());
  }

  // Checks which chart-of-accounts changes write an audit entry and which fields each entry
  // carries.
  void aenderungsprotokoll() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "12", 2024);
    dc.StringBenutzerName = "Anna";
    KontoZeile kasse = konto(dc, 100, "Kasse", "F");
    KontoZeile porto = konto(dc, 610, "Porto");
    KontoZeile miete = konto(dc, 620, "Miete");
    dc.BooleanAuditLogSchreiben = true;
    // Three new accounts give three "Neues Konto angelegt" entries.
    dc.KontenplanAnwenden({{KontenplanAenderung::Neu, kasse}, {KontenplanAenderung::Neu, porto},
                           {KontenplanAenderung::Neu, miete}});
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE STATUS = 'Neues Konto angelegt'"), 3);

    // Status only, renamed back to the stored name, renamed, deleted.
    kasse.STATUS = "eröffnet";
    // An unchanged copy of porto: renaming an account back to its stored name must not log
    // anything, just like kasse's status-only change.
    KontoZeile portoZurueck = porto;
    KontoZeile mieteNeu = miete;
    mieteNeu.KONTENBEZEICHNUNG = "Raummiete";
    dc.KontenplanAnwenden({{KontenplanAenderung::Geaendert, kasse},
                           {KontenplanAenderung::Geaendert, portoZurueck},
                           {KontenplanAenderung::Geaendert, mieteNeu},
                           {KontenplanAenderung::Geloescht, porto}});
    SQLite::Statement q(dc.db(), ("SELECT " + tabellen::auditSpalten() + " FROM QELZV_AUDITLOG ORDER BY SCHLUESSEL")
                                     .toStdString());
    QList<AuditZeile> log;
    while (q.executeStep()) log << tabellen::auditAus(q);
    // Five entries: the three new accounts, the rename of miete, and the deletion of porto.
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[0].SCHLUESSEL, 1);
    QCOMPARE(log[3].STATUS, QStringLiteral("Kontenbezeichnung geändert"));
    QCOMPARE(log[3].FELDINHALT2, QStringLiteral("Raummiete"));
    QCOMPARE(log[4].STATUS, QStringLiteral("Konto gelöscht"));
    // A deletion entry records the account number and name of the deleted row.
    QCOMPARE(log[4].FELDINHALT1, QStringLiteral("610"));
    QCOMPARE(log[4].FELDINHALT2, QStringLiteral("Porto"));
    // Every entry carries the same table, club, year, user and time, with exactly two field
    // name/value pairs.
    for (const AuditZeile& a : log) {
      QCOMPARE(a.TABELLENNAME, QStringLiteral("KONTENPLAN_LIVE"));
      QCOMPARE(a.VEREINNUMMER, QStringLiteral("12"));
      QCOMPARE(a.JAHR, 2024);
      QCOMPARE(a.ANGELEGT_VON, QStringLiteral("Anna"));
      QCOMPARE(a.ANGELEGT_UM, u.uhr.zeit);
      QCOMPARE(a.FELDNAME1, QStringLiteral("Kontonummer"));
      QCOMPARE(a.FELDNAME2, QStringLiteral("Kontenbezeichnung"));
      QVERIFY(a.FELDNAME3.isEmpty() && a.FELDINHALT3.isEmpty());
    }
    // Three accounts minus the deleted one; kasse's status change was stored even though it was
    // not logged.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE"), 2);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE STATUS = 'eröffnet'"), 1);

    // Without the flag nothing is logged.
    dc.BooleanAuditLogSchreiben = false;
    // konto() only builds the row; KontenplanAnwenden stores it.
    dc.KontenplanAnwenden({{KontenplanAenderung::Neu, konto(dc, 630, "Energie")}});
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), 5);
  }

  // Shows that chart changes and their audit entries are written together or not at all.
  void protokollUndKontenplanGemeinsam() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinsjahr(dc, "12", 2024);
    const KontoZeile a = konto(dc, 200, "Beiträge", "I");
    KontoZeile doppelt = konto(dc, 210, "Spenden", "I");
    doppelt.SCHLUESSEL = a.SCHLUESSEL;  // the second insert fails
    dc.BooleanAuditLogSchreiben = true;
    QVERIFY_THROWS_EXCEPTION(std::exception, dc.KontenplanAnwenden({{KontenplanAenderung::Neu, a},
                                                                   {KontenplanAenderung::Neu, doppelt}}));
    // The first account and its log entry are gone too, so the failed batch left nothing behind.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE"), 0);
  }
};

// Builds main() with a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDataCon)
#include "tst_datacon.moc"
