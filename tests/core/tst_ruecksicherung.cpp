// Restoring a year from a backup: the round trip, refused files, reversal pairs, the triggers
// set aside for one transaction, transfers across years, a kill at any moment, the year list.
#include "Sicherungshilfe.h"
#include "data/Jahresstand.h"
#include "data/JahresstandZeilen.h"

#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::sicherung;

// The child of the kill test: restores the two backups in turn into the year and writes a
// backup after each, until it is killed.
[[noreturn]] void wiederherstellenBisZumAbbruch(const QStringList& a) {
  // The child builds its own connection on the program and data paths it was given in a[0] and
  // a[1].
  FakeMessages meldungen;
  FakeShell shell;
  FakeProcessScan prozesse;
  FixedClock uhr;
  TForm_DataCon dc(TForm_DataCon::Dienste{meldungen, shell, prozesse, uhr}, a[0], a[1]);
  // Waiting calls return at once, so the loop does not pause between steps.
  dc.warten = [](int) {};
  dc.FormCreate();
  vereinsjahr(dc, "4711", 2024);
  // The parent's waitForReadyRead returns only after this flushed line, so every kill falls after
  // the year has been opened.
  std::fprintf(stdout, "bereit\n");
  std::fflush(stdout);
  // Even passes restore a[2] and odd passes restore a[3], each followed by a backup copied to
  // a[4]. The distinct exit codes tell a failed restore (2) from a failed copy (3) in the parent's
  // message.
  for (int i = 0;; ++i) {
    if (!Datenherstellen(dc, a[2 + i % 2], 2024)) std::_Exit(2);
    Datensichern(dc);
    if (!Dateikopieren(dc, a[4], false)) std::_Exit(3);
  }
}

class TestRuecksicherung : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // The variable holds five newline-separated values: program, data folder, both backups and
    // target. With it this process is the kill test's child and never returns; without it, split
    // gives a single element and the tests run normally.
    const QStringList a = qEnvironmentVariable("ZV_TEST_KIND").split(QLatin1Char('\n'));
    if (a.size() == 5) wiederherstellenBisZumAbbruch(a);
  }
  void rundreise() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2024;
    const QStringList vorher2024 = vergleichbar(buchungenDesJahres(dc, 2024));
    const QStringList vorher2025 = vergleichbar(buchungenDesJahres(dc, 2025));
    // Counts taken before the backup, against which the restore is checked.
    const qint64 protokoll = u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE JAHR = 2024");
    const qint64 konten = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2024");
    // Registering a second club puts rows into the database that the restore must leave alone; the
    // current club is set back to 4711 afterwards.
    VereinRegistrieren(dc, {"Anderer", "12", "2024", Zwei});  // another club stays untouched
    dc.StringAktVereinsNummer = "4711";
    dc.StringAktVereinsname = "Landfrauen Süd & Co. e.V.";
    const qint64 fremd = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '12'");

    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    // The working file must be gone after a successful copy.
    QVERIFY(Dateikopieren(dc, datei, true));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Sicherung wurde erfolgreich durchgeführt."));
    QVERIFY(!QFile::exists(arbeitsdateiPfad(dc)));

    // Later work in 2024 that the restore must undo.
    dc.IntegerAktJahr = 2024;
    dc.StringVerarbeitungsStatus = "neu";
    // This booking comes after the backup, so the restore must remove it again.
    BuchungSchreiben(dc, eingabe("9", "09.09.2024", "99,00", "200", "Mitgliedsbeiträge"));
    {
      // Renaming account 100 in the live chart tests that the restore brings back the chart as it
      // was saved.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET KONTENBEZEICHNUNG = 'Geändert' WHERE JAHR = 2024 AND VEREINSNUMMER = '4711' "
                                   "AND KONTONUMMER = 100");
      q.exec();
    }

    const Sicherungsinhalt inhalt = Inhaltladen(dc, datei);
    QVERIFY(inhalt.ok);
    // The backup lists both years, the later one first, while the call below restores only 2024.
    QCOMPARE(inhalt.jahre, (QList<int>{2025, 2024}));
    QVERIFY(Datenherstellen(dc, inhalt.datei, 2024));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Das Buchungsjahr 2024 wurde erfolgreich zurückgeladen."));
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2024)), vorher2024);
    // The year not restored must be unchanged.
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2025)), vorher2025);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE JAHR = 2024 AND VEREINNUMMER = '4711'"), protokoll);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2024 AND VEREINSNUMMER = '4711'"), konten);
    // No row of any club may keep the changed name.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTENBEZEICHNUNG = 'Geändert'"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '12'"), fremd);
    // The archived row points at itself again, its reversal at it.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL = SCHLUESSEL AND JAHR = 2024"), 1);
    // Together with the line above, this means exactly one reversal pair exists in 2024.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NOT NULL AND JAHR = 2024"), 2);
  }

  void wiederherstellenAbgelehnt_data() {
    QTest::addColumn<QString>("aenderung");
    QTest::addColumn<QString>("meldung");  // %1: the number of the changed line in the file
    QTest::addColumn<bool>("mitDatei");    // the message names the file
    QTest::newRow("anderer verein") << "verein"
                                    << "Die Sicherungsdatei wurde unter einer anderen Vereinsnummer angefertigt."
                                    << false;
    QTest::newRow("keine sicherung") << "kopf"
                                     << "Bei der ausgewählten Datei handelt es sich um keine Sicherungsdatei des "
                                        "QEL Belvoros."
                                     << false;
    // The file ends right after the first booking line.
    QTest::newRow("abgeschnitten") << "ende" << "Die Datei endet im Abschnitt \"Buchungen 2024\"." << true;
    QTest::newRow("feld kaputt") << "feld" << "In Zeile %1 ist Feld 3 unlesbar." << true;
    // Ten fields are kept, with the line's closing separator.
    QTest::newRow("zu wenige felder") << "felder" << "Zeile %1 hat 10 Felder, eine Buchungszeile hat 27." << true;
    // Two booking lines joined into one give 2 × 27 = 54 fields.
    QTest::newRow("zeilenumbruch verloren")
        << "zusammen" << "Zeile %1 hat 54 Felder, eine Buchungszeile hat 27." << true;
    // The same join applied to two chart lines gives 2 × 12 = 24 fields.
    QTest::newRow("zeilenumbruch im kontenplan verloren")
        << "kontenplan" << "Zeile %1 hat 24 Felder, eine Kontenplanzeile hat 12." << true;
    QTest::newRow("protokollzeile mit feld zu viel")
        << "protokoll" << "Zeile %1 hat 16 Felder, eine Protokollzeile hat 15." << true;
    QTest::newRow("vereinszeile mit feld zu viel")
        << "vereinszeile" << "Zeile %1 hat 40 Felder, eine Vereinszeile hat 39." << true;
    // The empty line goes before the first booking line and becomes the line that is reported.
    QTest::newRow("leere zeile") << "leer" << "Zeile %1 hat kein Feld, eine Buchungszeile hat 27." << true;
    // Each line must end on the separator, so any text after it is refused.
    QTest::newRow("text nach dem letzten trenner")
        << "rest" << "Zeile %1 hat Text nach dem letzten Trennzeichen \"|\"." << true;
    // Field 4 holds encoded text; these three rows each spoil it differently and all expect the
    // same message.
    QTest::newRow("halbe einheit") << "halb" << "In Zeile %1 ist Feld 4 unlesbar." << true;
    QTest::newRow("code ausserhalb der tabelle") << "code" << "In Zeile %1 ist Feld 4 unlesbar." << true;
    QTest::newRow("einzelzeichen ohne abschluss") << "x" << "In Zeile %1 ist Feld 4 unlesbar." << true;
    // Each "fN:value" row encodes the value for club 4711 before putting it in field N, so
    // decoding succeeds and only the value check can refuse it. A number with spaces around it is
    // refused.
    QTest::newRow("zahl mit leerzeichen") << "f1: 7 " << "In Zeile %1 ist Feld 1 keine gültige Zahl." << true;
    QTest::newRow("belegnummer zu gross")
        << "f1:99999999999" << "In Zeile %1 ist Feld 1 keine gültige Zahl." << true;
    // A leading plus sign and a value beyond the amount's range are both refused.
    QTest::newRow("betrag mit plus") << "f3:+12,34" << "In Zeile %1 ist Feld 3 kein gültiger Betrag." << true;
    QTest::newRow("betrag zu gross")
        << "f3:99999999999999999999" << "In Zeile %1 ist Feld 3 kein gültiger Betrag." << true;
    QTest::newRow("anteil ueber 100") << "f9:250" << "In Zeile %1 ist Feld 9 kein gültiger Anteil." << true;
    // The date and the time must be written with two digits per part.
    QTest::newRow("datum ohne fuehrende null")
        << "f2:3.2.2024" << "In Zeile %1 ist Feld 2 kein gültiges Datum." << true;
    QTest::newRow("uhrzeit ohne fuehrende null")
        << "f20:9:5" << "In Zeile %1 ist Feld 20 keine gültige Uhrzeit." << true;
    // The database requires these; an empty one is damage, not a failed write.
    QTest::newRow("konto ohne bezeichnung") << "kp2:" << "In Zeile %1 ist Feld 2 leer." << true;
    QTest::newRow("konto ohne kurzen bereich") << "kp4:" << "In Zeile %1 ist Feld 4 leer." << true;
    // Damage found after many rows are written already: all of them go again.
    QTest::newRow("letzte von vielen buchungen kaputt")
        << "viele:letzte" << "In Zeile %1 ist Feld 3 unlesbar." << true;
    QTest::newRow("protokoll nach vielen buchungen kaputt")
        << "viele:protokoll" << "Zeile %1 hat 16 Felder, eine Protokollzeile hat 15." << true;
  }
  // Each row spoils one part of a fresh backup. The failed restore must then leave the rows, the
  // chart, the keys and the next key counters exactly as they were, and show one message.
  void wiederherstellenAbgelehnt() {
    QFETCH(QString, aenderung);
    QFETCH(QString, meldung);
    QFETCH(bool, mitDatei);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    // The prefix first adds 3000 bookings to 2024 and is then cut off, so that the rest of the
    // code handles "letzte" or "protokoll" as usual.
    if (aenderung.startsWith("viele:")) {
      dc.IntegerAktJahr = 2024;
      QList<BuchungZeile> viele;
      for (int i = 0; i < 3000; ++i) viele << buchung(dc, 100, 200, i + 1.0, QDate(2024, 5, 1 + i % 30));
      tabellen::einfuegen(dc.db(), viele);
      aenderung = aenderung.mid(6);
    }
    Datensichern(dc);
    QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    const int buchungen = z.indexOf("Buchungen 2024");
    // This is a 0-based index, while the message counts from 1 (see the arg call further down).
    int geaendert = buchungen + 1;  // index of the line the message is about
    // Replaces field nr, counted from 1, in the line at geaendert.
    auto feld = [&](int nr, const QString& wert) {
      QStringList f = z[geaendert].split(Trenner);
      f[nr - 1] = wert;
      z[geaendert] = f.join(Trenner);
    };
    auto zusammen = [&](int i) {  // the line break after line i is lost
      z[i] += z[i + 1];
      z.removeAt(i + 1);
      // The message names the joined line, the first of the two.
      geaendert = i;
    };
    if (aenderung == "verein") {
      // The file stays as written; only a second club is registered, and the expected message says
      // the backup was made under another club number.
      VereinRegistrieren(dc, {"Andere", "4712", "2024", Vier});
    } else if (aenderung == "ende") {
      // The file now stops inside the booking section, after its first line.
      z = z.mid(0, buchungen + 2);
    } else if (aenderung == "feld") {
      feld(3, "1a2b");
    } else if (aenderung == "letzte") {
      // This is the last booking line before the section's end marker, so the damage is found only
      // after all other rows.
      geaendert = z.indexOf("Buchungen Ende") - 1;
      feld(3, "1a2b");
    } else if (aenderung == "felder") {
      z[geaendert] = z[geaendert].section(Trenner, 0, 9) + Trenner;
    } else if (aenderung == "zusammen") {
      zusammen(buchungen + 1);
    } else if (aenderung == "kontenplan") {
      zusammen(z.indexOf("Kontenplan 2024") + 1);
    } else if (aenderung == "protokoll") {
      geaendert = z.indexOf("AuditLog 2024") + 1;
      // One extra separator gives 16 fields where 15 are expected.
      z[geaendert] += Trenner;
    } else if (aenderung == "vereinszeile") {
      geaendert = z.indexOf(Stammdaten) + 1;
      // One extra encoded field gives 40 fields where 39 are expected.
      z[geaendert] += Verschluessel("x", "4711", fest()) + Trenner;
    } else if (aenderung == "leer") {
      z.insert(geaendert, QString());
    } else if (aenderung == "rest") {
      z[geaendert] += "1745";
    } else if (aenderung == "halb") {
      feld(4, z[geaendert].split(Trenner)[3] + "1");
    } else if (aenderung == "code") {
      feld(4, z[geaendert].split(Trenner)[3] + "1999");
    } else if (aenderung == "x") {
      feld(4, "XéYY");
    } else if (aenderung.startsWith("kp")) {
      geaendert = z.indexOf("Kontenplan 2024") + 1;
      // "kpN:" sets field N of the first chart line to an encoded empty value.
      feld(aenderung.section(':', 0, 0).mid(2).toInt(), Verschluessel(aenderung.section(':', 1, -1), "4711", fest()));
    } else if (aenderung.startsWith('f')) {
      feld(aenderung.section(':', 0, 0).mid(1).toInt(), Verschluessel(aenderung.section(':', 1, -1), "4711", fest()));
    } else {
      // The remaining case, "kopf", replaces the header line.
      z[0] = "Irgendeine Datei";
    }
    const QString datei = u.tmp.filePath("kaputt.ZVS");
    QVERIFY(writeLines1252(datei, z));
    const qint64 zeilen = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    const qint64 konten = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE");
    // The sum of keys shows whether rows were swapped for new ones, even when the counts stay the
    // same.
    const qint64 schluessel = u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN");
    const auto naechste = [&] {
      return QList<qint64>{dc.IntegerSchluesselBuchungen, dc.IntegerSchluesselKONTENPLAN_LIVE,
                           dc.IntegerSchluesselAUDITLOG};
    };
    const QList<qint64> naechsteVorher = naechste();
    u.meldungen.texte.clear();
    QVERIFY(!Datenherstellen(dc, datei, 2024));
    // A refused restore uses up no key counter.
    QCOMPARE(naechste(), naechsteVorher);
    QCOMPARE(u.meldungen.texte.size(), 1);
    const QString text = u.meldungen.texte[0];
    if (meldung.contains("%1")) meldung = meldung.arg(geaendert + 1);
    QVERIFY2(text.contains(meldung), qPrintable(text));
    // The file path appears only in messages about the file's content.
    QCOMPARE(text.contains(QDir::toNativeSeparators(datei)), mitDatei);
    if (mitDatei) QVERIFY2(text.endsWith("Es wurden keine Daten verändert."), qPrintable(text));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), zeilen);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE"), konten);
    QCOMPARE(u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN"), schluessel);
  }

  // A reversal pair keeps its roles after a restore, whichever of its rows comes first in
  // the file: the archived row points at itself, the reversal at the archived row.
  void stornopaare_data() {
    QTest::addColumn<bool>("umgekehrt");
    QTest::newRow("wie geschrieben") << false;
    QTest::newRow("storno vor dem archivierten satz") << true;
  }
  void stornopaare() {
    QFETCH(bool, umgekehrt);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2024;
    // Besides the reversed booking: a reversed transfer (two pairs) and a corrected opening.
    Buchung_Stornieren(dc, u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND BELEGNUMMER = 2 "
                                  "AND FINANZKONTONUMMER = 100 AND STORNOSCHLUESSEL IS NULL"));
    // Corrects the opening of account 110 to 900.0.
    Eroeffnung_Stornieren(dc,
                          u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND FINANZKONTONUMMER = "
                                 "110 AND GEGENKONTONUMMER = 999 AND STORNOSCHLUESSEL IS NULL"),
                          900.0);
    const QStringList vorher = stornorollen(buchungenDesJahres(dc, 2024));
    // Eight rows carry a reversal role.
    QCOMPARE(vorher.size(), 8);

    Datensichern(dc);
    QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    // Reversing the booking section puts every reversal ahead of its archived row.
    if (umgekehrt) {
      const int von = z.indexOf("Buchungen 2024") + 1;
      const int bis = z.indexOf("Buchungen Ende");
      QStringList abschnitt = z.mid(von, bis - von);
      std::reverse(abschnitt.begin(), abschnitt.end());
      // The reversed rows go back in place, so the header and the other sections stay untouched.
      for (int i = 0; i < abschnitt.size(); ++i) z[von + i] = abschnitt[i];
    }
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(writeLines1252(datei, z));
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QCOMPARE(stornorollen(buchungenDesJahres(dc, 2024)), vorher);
  }

  // The restore sets the triggers aside and, when the year is most of the bookings, their
  // indexes too. Afterwards both are there as before, the restored year's kept state is
  // gone and the other year's stays; a restore that fails midway leaves all as it was.
  void sammelaenderung_data() {
    QTest::addColumn<int>("weitere2025");  // more rows in 2025: 2024 is then a small share
    QTest::addColumn<bool>("scheitern");
    QTest::newRow("jahr ist der grossteil") << 0 << false;
    QTest::newRow("jahr ist ein kleiner teil") << 60 << false;
    QTest::newRow("jahr ist der grossteil, abbruch") << 0 << true;
    QTest::newRow("jahr ist ein kleiner teil, abbruch") << 60 << true;
  }
  void sammelaenderung() {
    QFETCH(int, weitere2025);
    QFETCH(bool, scheitern);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2025;
    QList<BuchungZeile> mehr;
    for (int i = 0; i < weitere2025; ++i) {
      mehr << buchung(dc, 100, 200, i + 1.0, QDate(2025, 3, 1));
      mehr.last().FINGEGENKTO = 0;  // as the transfer repair leaves it: the restore changes no row of 2025
    }
    tabellen::einfuegen(dc.db(), mehr);
    const qint64 zeilen2025 = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2025");
    dc.IntegerAktJahr = 2024;
    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(Dateikopieren(dc, datei, false));

    // Each trigger and index of the bookings table is listed with its SQL, so a changed definition
    // shows up as well as a missing one.
    auto schema = [&] {
      return u.texte("SELECT type || ' ' || name || ': ' || sql FROM sqlite_schema WHERE tbl_name = "
                     "'QELZV_BUCHUNGEN' AND sql IS NOT NULL ORDER BY name");
    };
    auto stand = [&](int jahr) {
      const auto f = jahresstand::fingerabdruck(dc.db(), "4711", jahr);
      return f ? f->pruefsumme : QByteArray();
    };
    const QStringList vorher = schema();
    // Five triggers and at least three indexes exist before the restore.
    QCOMPARE(vorher.filter("TRIGGER", Qt::CaseInsensitive).size(), 5);
    QVERIFY(vorher.filter("INDEX", Qt::CaseInsensitive).size() >= 3);
    // Both years get a stored state of "x". The restore must replace the value for 2024 unless it
    // fails, and must keep the value for 2025 in every case.
    for (int jahr : {2024, 2025}) jahresstand::fingerabdruckMerken(dc.db(), "4711", jahr, {1, 2, "x"});
    const QStringList buchungenVorher = vergleichbar(buchungenDesJahres(dc, 2024));
    const qint64 schluessel = u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN");
    // A temp trigger makes the insert of voucher 3 fail partway. It lives in the temp schema, so
    // it never appears in schema(), and it is dropped right after the restore.
    if (scheitern)
      dc.db().exec("CREATE TEMP TRIGGER abbruch BEFORE INSERT ON main.QELZV_BUCHUNGEN WHEN NEW.BELEGNUMMER = 3 "
                   "BEGIN SELECT RAISE(ABORT, 'Abbruch im Test'); END");
    QCOMPARE(Datenherstellen(dc, datei, 2024), !scheitern);
    if (scheitern) dc.db().exec("DROP TRIGGER temp.abbruch");

    QCOMPARE(schema(), vorher);
    // The stored state for 2024 is still "x" exactly when the restore failed.
    QCOMPARE(stand(2024) == "x", scheitern);
    if (!scheitern) QCOMPARE(stand(2024), jahresstand::berechnen(dc.db(), "4711", 2024).pruefsumme);
    QCOMPARE(stand(2025), QByteArray("x"));
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2024)), buchungenVorher);
    // A successful restore writes its rows under new keys, so the sum changes exactly when the
    // restore did not fail.
    QCOMPARE(u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN") == schluessel, scheitern);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2025"), zeilen2025);
    QCOMPARE(QString::fromStdString(dc.db().execAndGet("PRAGMA integrity_check").getString()), QStringLiteral("ok"));
    // The triggers work again: a new booking of 2025 is carried into that year's state.
    const auto s2025 = jahresstand::berechnen(dc.db(), "4711", 2025);
    // The true state is stored first, so that the trigger updates from a correct starting point.
    jahresstand::fingerabdruckMerken(dc.db(), "4711", 2025, {s2025.anzahl, s2025.summeRoh, s2025.pruefsumme});
    BuchungZeile neu = buchung(dc, 100, 200, 5.0, QDate(2025, 4, 1));
    neu.JAHR = 2025;
    tabellen::einfuegen(dc.db(), QList<BuchungZeile>{neu});
    // The insert must change the stored state, and the new value must equal a fresh computation.
    QVERIFY(stand(2025) != s2025.pruefsumme);
    QCOMPARE(stand(2025), jahresstand::berechnen(dc.db(), "4711", 2025).pruefsumme);
  }

  // Transfer halves pair by club, day, text and amount, whatever year holds them. After a
  // restore every half is paired as the repair over the whole database pairs it, and a
  // year whose row the restore re-paired has its kept state computed anew.
  void umbuchungenUeberJahre_data() {
    QTest::addColumn<int>("paare");           // transfers on 06.02.2024: a half in 2024, its mirror in...
    QTest::addColumn<int>("spiegeljahr");     // ... this year
    QTest::addColumn<bool>("spiegelZuerst");  // the mirrors written before the halves
    QTest::addColumn<bool>("verknuepft");     // the backup holds their links
    QTest::newRow("ein paar über die jahresgrenze") << 1 << 2025 << false << true;
    QTest::newRow("drei gleiche paare") << 3 << 2025 << false << true;
    QTest::newRow("drei gleiche paare, spiegel zuerst") << 3 << 2025 << true << true;
    QTest::newRow("drei gleiche paare im jahr") << 3 << 2024 << false << true;
    QTest::newRow("drei gleiche paare im jahr, ohne verknüpfung") << 3 << 2024 << false << false;
    QTest::newRow("drei gleiche paare im jahr, spiegel zuerst, ohne verknüpfung") << 3 << 2024 << true << false;
  }
  void umbuchungenUeberJahre() {
    QFETCH(int, paare);
    QFETCH(int, spiegeljahr);
    QFETCH(bool, spiegelZuerst);
    QFETCH(bool, verknuepft);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    const QDate tag(2024, 2, 6);
    // Inserts `paare` identical bookings in the given year: same day, same text, same amount.
    auto haelften = [&](int jahr, int von, int nach, double betrag) {
      dc.IntegerAktJahr = jahr;
      QList<BuchungZeile> l;
      for (int i = 0; i < paare; ++i) l << buchung(dc, von, nach, betrag, tag, QStringLiteral("Umbuchung"));
      tabellen::einfuegen(dc.db(), l);
    };
    // One pass writes the mirrors (110 to 100, +20) in spiegeljahr and the other writes the halves
    // (100 to 110, −20) in 2024. spiegelZuerst decides which pass comes first, and so which rows
    // get the lower keys.
    for (int durchgang = 0; durchgang < 2; ++durchgang) {
      if ((durchgang == 0) == spiegelZuerst) haelften(spiegeljahr, 110, 100, 20.0);
      else haelften(2024, 100, 110, -20.0);
    }
    // Without this repair, the backup holds the halves unlinked.
    if (verknuepft) dc.Finanzkontenumbuchungenkorregieren();
    dc.IntegerAktJahr = 2024;
    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(Dateikopieren(dc, datei, false));
    // Each row is given as key, year and link, with NULL written out when there is no link.
    auto verknuepfungen = [&] {
      return u.texte("SELECT SCHLUESSEL || ':' || JAHR || ':' || coalesce(FINGEGENKTO, 'NULL') FROM "
                     "QELZV_BUCHUNGEN ORDER BY SCHLUESSEL");
    };
    const QStringList jahr2025 = verknuepfungen().filter(":2025:");
    // A stored state of "x" for 2025 shows whether the restore recomputed that year's state.
    jahresstand::fingerabdruckMerken(dc.db(), "4711", 2025, {1, 2, "x"});

    QVERIFY(Datenherstellen(dc, datei, 2024));
    const QStringList nachher = verknuepfungen();
    // Running the repair again must change nothing, which shows that the restore already paired
    // every half the way the repair does.
    dc.Finanzkontenumbuchungenkorregieren();
    QCOMPARE(verknuepfungen(), nachher);
    // Each of 2025's halves is paired with a restored half of 2024.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN a JOIN QELZV_BUCHUNGEN b ON a.FINGEGENKTO = b.FINGEGENKTO "
                    "AND a.SCHLUESSEL <> b.SCHLUESSEL WHERE a.JAHR = 2025 AND b.JAHR = 2024 AND a.GEGENKONTONUMMER < 200"),
             spiegeljahr == 2025 ? paare : 0);
    const auto stand2025 = jahresstand::fingerabdruck(dc.db(), "4711", 2025);
    QVERIFY(stand2025);
    // The state for 2025 stays "x" exactly when none of 2025's links changed.
    QCOMPARE(stand2025->pruefsumme == "x", nachher.filter(":2025:") == jahr2025);
  }

  // A restore or backup killed at any moment leaves the year as before or fully restored,
  // the database sound with its triggers and indexes, and the backup file complete or absent.
  void abbruchJederzeit() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2024;
    QList<BuchungZeile> viele;
    // Three thousand bookings make a restore last long enough to be killed partway through.
    for (int i = 0; i < 3000; ++i) viele << buchung(dc, 100, 200, i % 97 - 40.0, QDate(2024, 1 + i % 12, 1 + i % 28));
    tabellen::einfuegen(dc.db(), viele);
    dc.Finanzkontenumbuchungenkorregieren();
    Datensichern(dc);
    const QString a = u.tmp.filePath("a.ZVS"), b = u.tmp.filePath("b.ZVS"), ziel = u.tmp.filePath("ziel.ZVS");
    QVERIFY(Dateikopieren(dc, a, false));
    dc.StringVerarbeitungsStatus = "neu";
    BuchungSchreiben(dc, eingabe("77", "07.07.2024", "77,00", "200", "Mitgliedsbeiträge"));
    Datensichern(dc);
    QVERIFY(Dateikopieren(dc, b, false));
    // Both backups are restored once, so that the results compared after each kill are restored
    // states, not the state as first written.
    QVERIFY(Datenherstellen(dc, b, 2024));
    const QStringList mitB = vergleichbar(buchungenDesJahres(dc, 2024));
    QVERIFY(Datenherstellen(dc, a, 2024));
    const QStringList mitA = vergleichbar(buchungenDesJahres(dc, 2024));
    QVERIFY(mitA != mitB);
    auto schema = [&] {
      QStringList l;
      // The whole database schema is listed, not only the bookings table.
      SQLite::Statement q(u.dc->db(), "SELECT name || ': ' || sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY name");
      while (q.executeStep()) l << QString::fromStdString(q.getColumn(0).getString());
      return l;
    };
    const QStringList schemaVorher = schema();
    u.dc.reset();  // the child takes the data folder

    // Each run kills the child later than the one before: 40, 137, 234, 331, 428 and 525 ms after
    // "bereit".
    for (int lauf = 0; lauf < 6; ++lauf) {
      QProcess kind;
      QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
      // The test binary restarts itself; its initTestCase finds the variable and enters the
      // restore loop.
      umgebung.insert("ZV_TEST_KIND", QStringList{u.programm(), u.daten(), a, b, ziel}.join('\n'));
      kind.setProcessEnvironment(umgebung);
      kind.setProcessChannelMode(QProcess::MergedChannels);
      kind.start(QCoreApplication::applicationFilePath(), {"jahresliste"});
      // Returns once the child has printed "bereit".
      QVERIFY(kind.waitForReadyRead(20000));
      QTest::qWait(40 + 97 * lauf);
      // The child must still be inside its loop when it is killed; otherwise the message shows its
      // exit code and output.
      QVERIFY2(kind.state() == QProcess::Running,
               qPrintable(QString("Exit-Code %1: %2").arg(kind.exitCode()).arg(QString::fromLocal8Bit(kind.readAll()))));
      kind.kill();
      QVERIFY(kind.waitForFinished(20000));

      // A new connection opens on the same data folder that the killed child left behind.
      TForm_DataCon& d = u.neu();
      d.FormCreate();
      vereinsjahr(d, "4711", 2024);
      QCOMPARE(QString::fromStdString(d.db().execAndGet("PRAGMA integrity_check").getString()), QStringLiteral("ok"));
      const QStringList jetzt = vergleichbar(buchungenDesJahres(d, 2024));
      // The year must match one of the two backups in full; a mix of both fails this check.
      QVERIFY2(jetzt == mitA || jetzt == mitB, qPrintable(QString("Lauf %1: %2 Zeilen").arg(lauf).arg(jetzt.size())));
      QCOMPARE(schema(), schemaVorher);
      // The target file is either absent or complete, from the header line to the closing line of
      // the audit log.
      if (QFile::exists(ziel)) {
        const QStringList z = zeilenDerDatei(ziel);
        QCOMPARE(z.value(0), Kopfzeile);
        QCOMPARE(z.value(z.size() - 1), AuditLog + Ende);
      }
      // The connection is closed so the next child can take the data folder.
      u.dc.reset();
    }
  }

  void jahresliste() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    Datensichern(dc);
    QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    // Line index 5 is overwritten with "1999".
    z[5] = "1999";
    const QString datei = u.tmp.filePath("jahr.ZVS");
    QVERIFY(writeLines1252(datei, z));
    u.meldungen.texte.clear();
    const Sicherungsinhalt s = Inhaltladen(dc, datei);
    QVERIFY(!s.ok);
    // The message joins its title and its text with \r.
    QCOMPARE(u.meldungen.texte, QStringList{"Datei kann nicht geladen werden.\rBei der ausgewählten Datei handelt es "
                                            "sich um keine Sicherungsdatei des QEL Belvoros."});
    // The years read before the faulty line are still listed, even though loading failed.
    QCOMPARE(s.jahre, QList<int>{2025});
    // No backup and no old backup files beside it.
    QVERIFY(!Inhaltladen(dc, u.tmp.filePath("fehlt.ZVS")).ok);
  }

};

QTEST_GUILESS_MAIN(TestRuecksicherung)
#include "tst_ruecksicherung.moc"
