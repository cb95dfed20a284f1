/*
 * Exercises club registration, the login dialog, application passwords, the current year and
 * financial account, and the change of business year against a fresh test database per case. Each
 * case builds an Umgebung, takes its started data connection, and registers clubs through
 * registriere, which checks a Registrierung with RegistrierungPruefen before VereinRegistrieren
 * runs. Results are read back both from the connection's fields and with SQL counts through
 * u.zahl. Messages the code under test shows are collected in u.meldungen.texte, so tests assert
 * on them in order.
 */
#include "TestUmgebung.h"
#include "clubs/Passwort.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Codec1252.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {
const QString LandFrauen = QStringLiteral("LandFrauen mit 2 Vereinsbereichen");
const QString Andere2 = QStringLiteral("Andere Vereine mit 2 Vereinsbereichen");
const QString Vier = QStringLiteral("Vereine mit 4 Vereinsbereichen");

// Fails the calling test with the joined check messages if the registration is rejected, so a
// broken fixture shows why; QVERIFY2 only returns from this helper, and the caller carries on.
void registriere(TForm_DataCon& dc, const QString& name, const QString& nummer, const QString& art = Vier,
                 const QString& jahr = QStringLiteral("2024")) {
  const Registrierung r{name, nummer, jahr, art};
  const QStringList fehler = RegistrierungPruefen(dc, r);
  QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join("|")));
  VereinRegistrieren(dc, r);
}

// Returns the live chart rows of one club in key order, which vereinAnlegen relies on to compare
// keys against 501 + index.
QList<KontoZeile> kontenplan(TForm_DataCon& dc, const QString& verein) {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::kontoSpalten() +
                                " FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? ORDER BY SCHLUESSEL")
                                   .toStdString());
  q.bind(1, verein.toStdString());
  QList<KontoZeile> l;
  while (q.executeStep()) l << tabellen::kontoAus(q);
  return l;
}

// Returns a default-constructed row when no club has that number, so callers comparing fields then
// see empty values rather than a crash.
VereinZeile verein(TForm_DataCon& dc, const QString& nummer) {
  for (const VereinZeile& v : vereineLesen(dc))
    if (v.VEREINSNUMMER == nummer) return v;
  return {};
}
}  // namespace

class TestVereine : public QObject {
  Q_OBJECT
 private slots:
  void registrierungPruefen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("jahr");
    QTest::addColumn<QString>("art");
    QTest::addColumn<QStringList>("meldungen");
    // The year must be four digits from 2000 to 2500. The rows "nummer leer" and "name und nummer
    // doppelt" also carry 1999 yet expect no year message, so the year message is not reported
    // together with those messages.
    const QString falschesJahr = "Aktuelles Jahr falsch eingegeben";
    QTest::newRow("gueltig 2000") << "Neuer Verein" << "2" << "2000" << Vier << QStringList{};
    QTest::newRow("gueltig 2500") << "Neuer Verein" << "2" << "2500" << LandFrauen << QStringList{};
    QTest::newRow("1999") << "Neuer Verein" << "2" << "1999" << Vier << QStringList{falschesJahr};
    QTest::newRow("2501") << "Neuer Verein" << "2" << "2501" << Vier << QStringList{falschesJahr};
    QTest::newRow("buchstaben im jahr") << "Neuer Verein" << "2" << "2O24" << Vier << QStringList{falschesJahr};
    QTest::newRow("jahr leer") << "Neuer Verein" << "2" << "" << Vier << QStringList{falschesJahr};
    QTest::newRow("name leer") << "" << "2" << "2024" << Vier << QStringList{"Bitte Vereinsname eingeben"};
    QTest::newRow("nummer leer") << "Neuer Verein" << "" << "1999" << Vier << QStringList{"Bitte Vereinsnummer eingeben"};
    // The first entry of vereinsartAuswahl() counts as no type chosen.
    QTest::newRow("keine art") << "Neuer Verein" << "2" << "2024" << vereinsartAuswahl()[0]
                               << QStringList{"Bitte legen Sie die Vereinsart fest, für die Sie das Programm "
                                              "registrieren möchten"};
    // Duplicate names are matched exactly: a different case or a trailing blank registers as a new
    // club.
    QTest::newRow("name anders geschrieben") << "landfrauen \"Süd\" & Co €" << "2" << "2024" << Vier << QStringList{};
    QTest::newRow("name mit blank") << "Landfrauen \"Süd\" & Co € " << "2" << "2024" << Vier << QStringList{};
    QTest::newRow("name und nummer doppelt")
        << "Landfrauen \"Süd\" & Co €" << "4711" << "1999" << Vier
        << QStringList{"Der Verein mit dem Namen Landfrauen \"Süd\" & Co € ist bereits registriert. Sie können einen "
                       "Verein nicht zweimal registrieren",
                       "Der Verein mit der Nummer 4711 ist bereits registriert. Sie können einen Verein nicht zweimal "
                       "registrieren"};
    // Messages follow the order of the stored rows: 4711 matches the first registered club and
    // "Andere" the second, so the number message comes first here, while in the row above both
    // match the first club and the name message leads.
    QTest::newRow("doppelt in zwei zeilen")
        << "Andere" << "4711" << "2024" << Vier
        << QStringList{"Der Verein mit der Nummer 4711 ist bereits registriert. Sie können einen Verein nicht zweimal "
                       "registrieren",
                       "Der Verein mit dem Namen Andere ist bereits registriert. Sie können einen Verein nicht "
                       "zweimal registrieren"};
  }
  void registrierungPruefen() {
    QFETCH(QString, name);
    QFETCH(QString, nummer);
    QFETCH(QString, jahr);
    QFETCH(QString, art);
    QFETCH(QStringList, meldungen);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Landfrauen \"Süd\" & Co €", "4711");
    registriere(dc, "Andere", "VR 12", Andere2);
    // Checking must not write: the club count is taken before and compared after.
    const qint64 vereine = u.zahl("SELECT count(*) FROM QELZV_VEREIN_STAMM");
    QCOMPARE(RegistrierungPruefen(dc, {name, nummer, jahr, art}), meldungen);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_VEREIN_STAMM"), vereine);
  }

  void vereinAnlegen_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("vorlage");
    QTest::addColumn<int>("bereiche");
    // The type decides which template rows are copied: both two-area types map to different
    // template names, and the four-area type uses "Andere Vereine" with 4 areas.
    QTest::newRow("LandFrauen") << LandFrauen << "Landfrauenverein" << 2;
    QTest::newRow("andere zwei") << Andere2 << "Andere Vereine" << 2;
    QTest::newRow("vier") << Vier << "Andere Vereine" << 4;
  }
  void vereinAnlegen() {
    QFETCH(QString, art);
    QFETCH(QString, vorlage);
    QFETCH(int, bereiche);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // Another club's chart with high keys, and rows a deleted club of the same number left.
    dc.IntegerAktJahr = 2023;
    dc.StringAktVereinsNummer = "99";
    // Key 500 sets the highest key in the table, so the new club's keys must start at 501 whatever
    // IntegerSchluesselKONTENPLAN_LIVE held.
    KontoZeile fremd = konto(dc, 100, "Kasse", "F");
    fremd.SCHLUESSEL = 500;
    tabellen::einfuegen(dc.db(), fremd);
    dc.StringAktVereinsNummer = "VR 12";
    tabellen::einfuegen(dc.db(), konto(dc, 100, "Altlast", "F"));
    dc.IntegerSchluesselKONTENPLAN_LIVE = 3;  // behind the table: the creation re-bases it
    // Set to the opposite of the expected value so the assertion after registering proves the
    // creation overwrites it.
    dc.BooelanVierBereiche = bereiche != 4;
    dc.StringWirtschaftsJahrMonat = "Oktober";  // of the club loaded before

    registriere(dc, "Fördern & Helfen e.V.", "VR 12", art, "2025");
    QVERIFY(u.meldungen.texte.isEmpty());
    QCOMPARE(dc.StringAktVereinsNummer, QStringLiteral("VR 12"));
    QCOMPARE(dc.StringAktVereinsname, QStringLiteral("Fördern & Helfen e.V."));
    QCOMPARE(dc.IntegerAktJahr, 2025);
    // Registration resets the session: account 0, standard sort, placeholder user, and the month
    // back to "Januar" with the year starting on 1 January.
    QCOMPARE(dc.IntegerAktFinKto, 0);
    QCOMPARE(dc.StringAktSort, StandardSortierung);
    QCOMPARE(dc.StringBenutzerName, Platzhalterbenutzer);
    QCOMPARE(dc.BooelanVierBereiche, bereiche == 4);
    QCOMPARE(dc.StringWirtschaftsJahrMonat, QStringLiteral("Januar"));
    QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2025, 1, 1));

    const VereinZeile v = verein(dc, "VR 12");
    QCOMPARE(v.AKT_JAHR, 2025);
    QCOMPARE(v.AKT_SORT, StandardSortierung);
    QVERIFY(v.GELADEN.isEmpty());
    QCOMPARE(v.AKT_VEVOV, 0);
    QVERIFY(hatKeinPasswort(v));

    const QList<KontoZeile> konten = kontenplan(dc, "VR 12");
    QCOMPARE(qint64(konten.size()),
             u.zahl(QString("SELECT count(*) FROM QELZV_KONTENPLAN_VORLAGE WHERE VEREINSART = '%1' AND "
                            "ANZAHL_VEREINSBERICHE = %2").arg(vorlage).arg(bereiche)));
    QVERIFY(konten.size() > 10);
    for (int i = 0; i < konten.size(); ++i) {
      const KontoZeile& k = konten[i];
      // With keys counted on from 500 and one row per template account, the i-th account in key
      // order gets 501 + i; the counter then ends one past the last key.
      QCOMPARE(k.SCHLUESSEL, 501 + i);
      QCOMPARE(k.JAHR, 2025);
      QCOMPARE(k.ANZAHL_BEREICHE, QString::number(bereiche));
      // Only accounts in area "F" are marked "nicht eröffnet"; GEAENDERT_VON holds the
      // business-year month.
      QCOMPARE(k.STATUS, k.VEREINSBEREICH_KURZ == "F" ? QStringLiteral("nicht eröffnet") : QString());
      QCOMPARE(k.ANGELEGT_VON, Platzhalterbenutzer);
      QCOMPARE(k.GEAENDERT_VON, QStringLiteral("Januar"));
    }
    QCOMPARE(dc.IntegerSchluesselKONTENPLAN_LIVE, 501 + konten.size());
    // The old rows of the same number are removed, while the other club's row survives.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTENBEZEICHNUNG = 'Altlast'"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '99'"), 1);
    // One change-log record per copied account.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE STATUS = 'Neues Konto angelegt' AND "
                    "VEREINNUMMER = 'VR 12' AND JAHR = 2025"),
             qint64(konten.size()));
  }

  void fehlgeschlageneAnlageAendertNichts() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Erster", "1");
    // Cleared so the later check can show a failing creation does not set the placeholder user.
    dc.StringBenutzerName.clear();
    const qint64 konten = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE");
    // The number exists already: the club row cannot be written.
    QVERIFY_THROWS_EXCEPTION(std::exception, VereinRegistrieren(dc, {"Zweiter", "1", "2030", LandFrauen}));
    QCOMPARE(dc.StringAktVereinsNummer, QStringLiteral("1"));
    QCOMPARE(dc.StringAktVereinsname, QStringLiteral("Erster"));
    QCOMPARE(dc.IntegerAktJahr, 2024);
    QVERIFY(dc.StringBenutzerName.isEmpty());
    QVERIFY(dc.BooelanVierBereiche);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE"), konten);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_VEREIN_STAMM"), 1);
  }

  void benutzerdatei() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const QString datei = u.daten() + "/BENUTZER.ZVS";
    VereinAnmeldung a;
    // The name comes from the first line of BENUTZER.ZVS in the data folder, read as Windows-1252;
    // lines after it are ignored.
    QCOMPARE(a.FormShow(dc), QString());  // no file: no name known

    QVERIFY(writeLines1252(datei, {"Erstregistrierung"}));
    QCOMPARE(a.FormShow(dc), QString());  // the placeholder is never shown
    QCOMPARE(dc.StringBenutzerName, Platzhalterbenutzer);

    QVERIFY(writeLines1252(datei, {"Jürgen Müller", "zweite Zeile zählt nicht"}));
    dc.StringBenutzerName.clear();
    QCOMPARE(a.FormShow(dc), QStringLiteral("Jürgen Müller"));

    // The same name is not written again; another one replaces the file.
    dc.StringAbbruchSteuerung = "System_Verein_wechslen_Passwort_aendern";
    // FormClose compares the name with the file and leaves the file as it was when they match, so
    // both lines are still there.
    QVERIFY(a.FormClose(dc, "Jürgen Müller", nullptr));
    QCOMPARE(readLines1252(datei).lines.size(), 2);
    QVERIFY(a.FormClose(dc, "Anna", nullptr));
    QCOMPARE(readLines1252(datei).lines, QStringList{"Anna"});
    QCOMPARE(dc.StringBenutzerName, QStringLiteral("Anna"));

    // Cancelling with an empty name: no message, file untouched.
    dc.StringAbbruchSteuerung = "System_Verein_wechslen_Abbrechen";
    // Only the cancel path lets an empty name through; the check reads StringAbbruchSteuerung.
    QVERIFY(a.FormClose(dc, "", nullptr));
    QVERIFY(u.meldungen.texte.isEmpty());
    QCOMPARE(readLines1252(datei).lines, QStringList{"Anna"});

    // Any other way out needs a name.
    dc.StringAbbruchSteuerung = "System_Verein_wechslen_Neuen_Verein_Registrieren";
    QVERIFY(!a.FormClose(dc, "", nullptr));
    QCOMPARE(u.meldungen.texte, QStringList{"Es wurde kein Benutzername eingegeben, bitte geben Sie Ihren Namen im "
                                            "Feld Beutzername ein."});
    // A refused close leaves the chosen way out in place so the dialog can be retried.
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("System_Verein_wechslen_Neuen_Verein_Registrieren"));
  }

  void vereinLaden() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Ohne", "1", LandFrauen, "2024");
    registriere(dc, "Mit", "2", Vier, "2025");
    {
      // Club 1 gets a NULL sort, year 0 and account 50, club 2 a custom sort and account 110, to
      // see what loading takes from the row.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_VEREIN_STAMM SET AKT_SORT = NULL, AKT_VEVOV = 50, AKT_JAHR = 0 "
                                   "WHERE VEREINSNUMMER = '1'");
      q.exec();
      SQLite::Statement q2(dc.db(), "UPDATE QELZV_VEREIN_STAMM SET AKT_SORT = 'DATUM DESC', AKT_VEVOV = 110 "
                                    "WHERE VEREINSNUMMER = '2'");
      q2.exec();
    }
    VereinAnmeldung a;
    a.FormShow(dc);
    // Club 1 has no password, so any input loads it and the dialog is told to load the club.
    QVERIFY(a.Verein_laden(dc, verein(dc, "1"), "egal"));
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("System_Verein_wechslen_Verein_laden"));
    // A NULL sort falls back to StandardSortierung.
    QCOMPARE(dc.StringAktSort, StandardSortierung);
    const VereinZeile eins = verein(dc, "1");
    QVERIFY(a.FormClose(dc, "Anna", &eins));
    QCOMPARE(dc.StringAktVereinsNummer, QStringLiteral("1"));
    QCOMPARE(dc.StringAktVereinsname, QStringLiteral("Ohne"));
    // Year 0 is taken over unchanged, and the financial account is 0 even though the row holds 50.
    QCOMPARE(dc.IntegerAktJahr, 0);
    QCOMPARE(dc.IntegerAktFinKto, 0);

    a.FormShow(dc);
    QVERIFY(a.Verein_laden(dc, verein(dc, "2"), ""));
    const VereinZeile zwei = verein(dc, "2");
    QVERIFY(a.FormClose(dc, "Anna", &zwei));
    QCOMPARE(dc.IntegerAktJahr, 2025);
    QCOMPARE(dc.IntegerAktFinKto, 110);
    QCOMPARE(dc.StringAktSort, QStringLiteral("DATUM DESC"));
    QCOMPARE(dc.StringWirtschaftsJahrMonat, QStringLiteral("Januar"));
    QVERIFY(u.meldungen.texte.isEmpty());

    // Start row: the club loaded last, else the last one.
    QCOMPARE(startzeile(vereineLesen(dc)), 1);
    dc.StammdatenZurueckschreiben();
    dc.StringAktVereinsNummer = "1";
    dc.StammdatenZurueckschreiben();
    QCOMPARE(startzeile(vereineLesen(dc)), 0);
  }

  void falschesPasswort() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Verein", "4711");
    QVERIFY(AnwendungspasswortSpeichern(dc, "4711", "Geheim€1"));
    u.meldungen.texte.clear();
    const QString falsch = "Das eingegebene Passwort ist falsch. Falls Sie das Anwendungspasswort vergessen haben, "
                           "können Sie es mit der Funktion \"Passwort festlegen/ verwalten\" zurücksetzen.";
    VereinAnmeldung a;
    a.FormShow(dc);
    dc.StringAktVereinsNummer = "vorher";
    // The input differs from the stored password only in case and is refused three times, each
    // with one message, leaving the current club alone.
    for (int i = 1; i <= 3; ++i) {
      QVERIFY(!a.Verein_laden(dc, verein(dc, "4711"), "geheim€1"));
      QCOMPARE(u.meldungen.texte.size(), i);
      QCOMPARE(u.meldungen.texte.last(), falsch);
    }
    QCOMPARE(dc.StringAktVereinsNummer, QStringLiteral("vorher"));
    // The fourth wrong try returns true with the cancel choice set: the dialog closes to end the
    // program, and no club is loaded.
    QVERIFY(a.Verein_laden(dc, verein(dc, "4711"), "falsch"));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Das eingegebene Passwort ist falsch. \r + Das Passwort wurde "
                                                      "mehrmals falsch eingegeben.\rDas Programm wird beendet."));
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("System_Verein_wechslen_Abbrechen"));
    QCOMPARE(dc.StringAktVereinsNummer, QStringLiteral("vorher"));

    // A new showing starts counting again; the right password loads.
    a.FormShow(dc);
    QVERIFY(!a.Verein_laden(dc, verein(dc, "4711"), "x"));
    QVERIFY(a.Verein_laden(dc, verein(dc, "4711"), "Geheim€1"));
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("System_Verein_wechslen_Verein_laden"));
  }

  void passwortRegeln_data() {
    QTest::addColumn<QString>("passwort");
    QTest::addColumn<bool>("angenommen");
    QTest::addColumn<QString>("meldung");
    const QString kurz = "Das Anwendungspasswort muss aus mindestens 5 Zeichen bestehen, bitte korrigieren Sie Ihre "
                         "Eingabe.";
    const QString lang = "Das Anwendungspasswort darf aus nicht mehr als 15 Zeichen bestehen, bitte korrigieren Sie "
                         "Ihre Eingabe.";
    QTest::newRow("4") << "abcd" << false << kurz;
    QTest::newRow("5") << "abcde" << true << "Das Passwort wurde erfolgreich eingerichtet.";
    // Length counts characters, not bytes: umlauts, the euro sign and quote and SQL-like
    // characters add up to exactly 15 and are stored.
    QTest::newRow("15 mit umlauten") << "ÄÖÜäöüß€'\"&;--x" << true << "Das Passwort wurde erfolgreich eingerichtet.";
    QTest::newRow("16") << "abcdefghijklmnop" << false << lang;
  }
  void passwortRegeln() {
    QFETCH(QString, passwort);
    QFETCH(bool, angenommen);
    QFETCH(QString, meldung);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Eins", "4711");
    registriere(dc, "Zwei", "VR 12");
    const QString vorherZwei = verein(dc, "VR 12").VERSION_RES;
    const QString vorherEins = verein(dc, "4711").VERSION_RES;
    QCOMPARE(AnwendungspasswortSpeichern(dc, "4711", passwort), angenommen);
    QCOMPARE(u.meldungen.texte, QStringList{meldung});
    const VereinZeile eins = verein(dc, "4711");
    // Only the addressed club's stored value may change, whether the password is taken or not.
    QCOMPARE(verein(dc, "VR 12").VERSION_RES, vorherZwei);
    if (!angenommen) {
      QCOMPARE(eins.VERSION_RES, vorherEins);
      return;
    }
    QVERIFY(!hatKeinPasswort(eins));
    // The stored form fits in 50 characters and never holds the plain password.
    QVERIFY(eins.VERSION_RES.size() <= 50);
    QVERIFY(!eins.VERSION_RES.contains(passwort));
    QVERIFY(AnwenderpasswortPruef(passwort, eins.VERSION_RES, "4711"));
    // Flips the case of the whole input to show the check is case-sensitive.
    QVERIFY(!AnwenderpasswortPruef(passwort.toUpper() == passwort ? passwort.toLower() : passwort.toUpper(),
                                   eins.VERSION_RES, "4711"));
    QVERIFY(!AnwenderpasswortPruef(passwort, eins.VERSION_RES, "4712"));  // bound to the club
    QVERIFY(!AnwenderpasswortPruef("", eins.VERSION_RES, "4711"));

    AnwendungspasswortEntfernen(dc, "4711");
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Das Passwort wurde erfolgreich entfernt."));
    QVERIFY(hatKeinPasswort(verein(dc, "4711")));
  }

  void gespeicherteFormen() {
    // The same password gives a different stored form each time and for each club.
    const QString a = AnwenderpasswortVerschl("Kassenbuch", "4711");
    QVERIFY(a.startsWith("$a2$"));
    QVERIFY(a != AnwenderpasswortVerschl("Kassenbuch", "4711"));
    QVERIFY(AnwenderpasswortPruef("Kassenbuch", a, "4711"));
    // Empty stored value: only the empty input; anything unknown: nothing.
    QVERIFY(AnwenderpasswortPruef("", "", "4711"));
    QVERIFY(!AnwenderpasswortPruef("x", "", "4711"));
    QVERIFY(!AnwenderpasswortPruef("", "123456789", "4711"));
    QVERIFY(!AnwenderpasswortPruef("Kassenbuch", "$a2$kaputt$", "4711"));
  }

  void keinPasswortMarke_data() {
    QTest::addColumn<QString>("nummer");
    QTest::newRow("ziffern") << "471112";
    QTest::newRow("kurz") << "1";
    QTest::newRow("leer") << "";
    QTest::newRow("buchstaben") << "VR 12";
    QTest::newRow("sonderzeichen") << "€'&\"";
  }
  void keinPasswortMarke() {
    QFETCH(QString, nummer);
    // Every number gives a marker; it depends on name and number and is stable.
    const QString m = zv::keinPasswortMarke("Landfrauen Musterdorf", nummer);
    bool ok = false;
    // The marker parses as an integer for every number, including empty input and special
    // characters.
    m.toInt(&ok);
    QVERIFY(ok);
    QCOMPARE(zv::keinPasswortMarke("Landfrauen Musterdorf", nummer), m);
    QVERIFY(zv::keinPasswortMarke("Sportfreunde Musterdorf", nummer) != m);
  }

  void jahrUndFinanzkonto() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Verein", "1", Vier, "2024");
    // No booking at all: the remembered year stays; none remembered: the calendar year.
    QVERIFY(!Pruef_Verein_Eroeffnet(dc));
    JahrundFinanzkontoPruefen(dc);
    QCOMPARE(dc.IntegerAktJahr, 2024);
    QCOMPARE(dc.IntegerAktFinKto, 0);
    dc.IntegerAktJahr = 0;
    JahrundFinanzkontoPruefen(dc);
    QCOMPARE(dc.IntegerAktJahr, u.uhr.heute().year());

    // Bookings in 2022 and 2023 (another club's in 2021): a year without bookings
    // opens the earliest year with bookings, and its lowest financial account.
    for (auto [jahr, kto] : {std::pair{2023, 110}, {2022, 120}, {2022, 105}}) {
      vereinsjahr(dc, "1", jahr);
      tabellen::einfuegen(dc.db(), buchung(dc, kto, 200, 1, QDate(jahr, 5, 1)));
    }
    vereinsjahr(dc, "2", 2021);
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 1, QDate(2021, 5, 1)));
    vereinsjahr(dc, "1", 2030);
    dc.IntegerAktFinKto = 0;
    QVERIFY(Pruef_Verein_Eroeffnet(dc));
    JahrundFinanzkontoPruefen(dc);
    QCOMPARE(dc.IntegerAktJahr, 2022);
    QCOMPARE(dc.IntegerAktFinKto, 105);
    QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2022, 1, 1));

    // A remembered account is kept.
    dc.IntegerAktJahr = 2023;
    dc.IntegerAktFinKto = 130;
    JahrundFinanzkontoPruefen(dc);
    QCOMPARE(dc.IntegerAktJahr, 2023);
    QCOMPARE(dc.IntegerAktFinKto, 130);
  }

  void vereinsjahrKonten() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Verein", "1", LandFrauen, "2024");
    dc.BooelanVierBereiche = true;
    dc.IntegerAktFinKto = 110;
    // A LandFrauen chart is two-area, which resets the flag set to true before; account 110 is
    // named "Girokonto" in that chart.
    VereinsjahrKontenLesen(dc);
    QVERIFY(!dc.BooelanVierBereiche);
    QCOMPARE(dc.StringAktFinKtoBez, QStringLiteral("Girokonto"));
    // The first row decides, even if later rows say "4".
    {
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET ANZAHL_BEREICHE = '4' WHERE KONTONUMMER > 100");
      q.exec();
    }
    VereinsjahrKontenLesen(dc);
    QVERIFY(!dc.BooelanVierBereiche);
  }

  void wirtschaftsjahrAendern() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    registriere(dc, "Verein", "1", Vier, "2024");
    // Under an April year the span is 1 April 2024 to 31 March 2025: the February booking moves
    // into 2025, and the booking against 999 on 1 January moves to the new start, 1 April 2024.
    BuchungZeile b = buchung(dc, 100, 200, 5, QDate(2024, 2, 10));
    tabellen::einfuegen(dc.db(), b);
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 999, 5, QDate(2024, 1, 1)));
    QVERIFY(WirtschaftsjahrAendern(dc, "April"));
    QCOMPARE(u.meldungen.texte.last(),
             QStringLiteral("Das Wirtschaftsjahr wurde erfolgreich geändert. \r\rAchtung: Die Daten der einzelnen "
                            "Buchungen wurden entsprechend angepasst (z.B. das Datum in der Eröffnungsbuchungen)."));
    QCOMPARE(dc.StringWirtschaftsJahrMonat, QStringLiteral("April"));
    QCOMPARE(dc.WirtschaftsJahresende, QDate(2025, 3, 31));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE DATUM IN ('2025-02-10', '2024-04-01')"), 2);
    // Every chart row of the club carries the new month afterwards.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '1' AND GEAENDERT_VON <> "
                    "'April'"),
             0);

    // One locked booking refuses any change.
    {
      // A single booking with FESTGESCHRIEBEN_VON set blocks the change; month and dates stay as
      // they were.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = 'Anna' WHERE SCHLUESSEL = ?");
      q.bind(1, static_cast<int64_t>(b.SCHLUESSEL));
      q.exec();
    }
    QVERIFY(!WirtschaftsjahrAendern(dc, "Januar"));
    QVERIFY(u.meldungen.texte.last().startsWith("Eine Änderung des Wirtschaftsjahres kann nicht mehr durchgeführt "
                                                "werden, da im aufgerufenen Jahr bereits festgeschriebene Buchungen "
                                                "vorhanden sind.\r\r"));
    QCOMPARE(dc.StringWirtschaftsJahrMonat, QStringLiteral("April"));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE DATUM = '2025-02-10'"), 1);
  }
};

QTEST_GUILESS_MAIN(TestVereine)
#include "tst_vereine.moc"
