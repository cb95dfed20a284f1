// A statement checked from the command line: the review written per format, nothing booked,
// bad files and wrong targets refused with the dialog's messages.
#include "TestUmgebung.h"

#include "clubs/Passwort.h"
#include "common/Codec1252.h"
#include "gui/import/Kontoauszugskommando.h"
#include "import/Kontoauszugimport.h"

#include <QProcess>
#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

const QString Verein = QStringLiteral("4711");
// ZV_FIXTURES is the fixture folder that the build supplies; the statements and expected reviews
// lie under its "import" subfolder.
QString fixture(const QString& name) { return QStringLiteral(ZV_FIXTURES "/import/") + name; }

// Club 4711, 2024, four spheres: 100 Kasse, 110 Girokonto (1.000,00), 200 Beiträge (I),
// 500 Sportgeräte (W), 600 Bankgebühren (A); a rule "Sporthaus" to 500; 60,00 typed on 15.03.
void verein(Umgebung& u, const QString& passwort = {}) {
  // Starts the environment's data connection, which every table insert below goes through.
  TForm_DataCon& dc = u.gestartet();
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Turnverein Blauwiese");
  v.VERSION = QStringLiteral("x");
  // An empty password gives the no-password marker; any other password is stored encrypted with
  // the club number. ausgabeUndPasswort relies on the second case.
  v.VERSION_RES = passwort.isEmpty() ? keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER)
                                     : AnwenderpasswortVerschl(passwort, v.VEREINSNUMMER);
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  // 999 is the opening counter account, of type "S", for the opening bookings below.
  for (auto [nr, name, kurz] : {std::tuple{100, "Kasse", "F"}, {110, "Girokonto", "F"}, {200, "Beiträge", "I"},
                                {500, "Sportgeräte", "W"}, {600, "Bankgebühren", "A"}, {999, "Kontoeröffnung", "S"}}) {
    KontoZeile k = konto(dc, nr, QString::fromUtf8(name), QString::fromLatin1(kurz));
    k.VEREINSNUMMER = Verein;
    tabellen::einfuegen(dc.db(), k);
  }
  // Opening balances 0,00 on 100 and 1.000,00 on 110, then the 60,00 income on 110.
  for (auto [fin, gegen, betrag, beleg, tag] : {std::tuple{100, 999, 0.0, 100001, QDate(2024, 1, 1)},
                                                {110, 999, 1000.0, 110001, QDate(2024, 1, 1)},
                                                {110, 200, 60.0, 110002, QDate(2024, 3, 15)}}) {
    BuchungZeile b = buchung(dc, fin, gegen, betrag, tag);
    b.VEREINSNUMMER = Verein;
    b.BELEGNUMMER = beleg;
    // Only the income has a sphere share: 100 in I, and I_BETRAG takes the full amount.
    if (gegen == 200) {
      b.I_ANTEIL = 100;
      b.I_BETRAG = b.BETRAG;
    }
    tabellen::einfuegen(dc.db(), b);
  }
  dc.StringAktVereinsNummer = Verein;
  dc.IntegerAktJahr = 2024;
  dc.BooelanVierBereiche = true;
  // regelAnlegen returns an empty string on success; the shares {0, 100, 0, 0} put all of a
  // matched line in the second sphere.
  QCOMPARE(import::regelAnlegen(dc, QStringLiteral("Sporthaus"), 500, {0, 100, 0, 0}), QString());
  vereinsjahr(dc, QString(), 0);  // the command sets the club-year itself
}

// Default call: camt format detection is left to the file, the target account is 110 and the
// format is csv. rest is appended after the defaults.
QStringList aufruf(const QString& datei, const QString& ausgabe, const QStringList& rest = {}) {
  return QStringList{QStringLiteral("qel_zv"), QStringLiteral("--kontoauszug"), datei, QStringLiteral("--verein"), Verein,
                     QStringLiteral("--jahr"), QStringLiteral("2024"), QStringLiteral("--konto"), QStringLiteral("110"),
                     QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--ausgabe"), ausgabe} +
         rest;
}

// The data folder byte for byte (the database and its journal among it), without the help
// documents that every start of the program lays out anew.
QMap<QString, QByteArray> stand(const QString& ordner) {
  QMap<QString, QByteArray> m = ordnerstand(ordner);
  // Drops every path that contains "/Hilfe/", because the program lays these files out anew on
  // each start and they would differ.
  m.removeIf([](const auto& e) { return e.key().contains(QLatin1String("/Hilfe/")); });
  return m;
}

}  // namespace

class TestKontoauszugskommando : public QObject {
  Q_OBJECT
 private slots:
  // Each format's review, line by line, against the expected file beside the statement.
  void jedesFormat_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("camt") << "camt053_v02.xml" << "pruefung_camt.csv";
    QTest::newRow("camt zip") << "camt_tag.zip" << "pruefung_zip.csv";
    QTest::newRow("mt940") << "mt940.sta" << "pruefung_mt940.csv";
    QTest::newRow("csv") << "csv_sparkasse.csv" << "pruefung_csv.csv";
  }
  void jedesFormat() {
    QFETCH(QString, datei);
    QFETCH(QString, erwartet);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    const QString aus = ziel.filePath(QStringLiteral("pruefung.csv"));
    QString ausgabe;
    // Return 0 means success, and ausgabe then holds the path written.
    QCOMPARE(kontoauszugAusfuehren(*u.dc, aufruf(fixture(datei), aus), ausgabe), 0);
    QCOMPARE(ausgabe, aus);
    // Both files are decoded as Windows-1252 before being compared line by line.
    const QStringList ist = splitLines(fromCp1252(dateiinhalt(aus)));
    const QStringList soll = splitLines(fromCp1252(dateiinhalt(fixture(erwartet))));
    // The loop runs to the longer list's length; value() gives an empty string past the end, so a
    // missing or extra line fails.
    for (int i = 0; i < std::max(ist.size(), soll.size()); ++i)
      QCOMPARE(ist.value(i), soll.value(i));
    // The review must use CRLF line endings.
    QVERIFY(dateiinhalt(aus).contains("\r\n"));
  }

  // Through the program itself: the data folder is byte for byte as before, also the database.
  void nichtsGebucht() {
    Umgebung u;
    verein(u);
    // Closes the test's own connection, so that only the child process opens the database.
    u.dc.reset();  // the program is not running
    QTemporaryDir xdg, ziel;
    // The child finds its data as Qel_ZV_Data under XDG_DATA_HOME, so a link points that name at
    // the test's data folder.
    QFile::link(u.daten(), xdg.filePath(QStringLiteral("Qel_ZV_Data")));
    const auto vorher = stand(u.daten());
    // The database file must be part of the snapshot, otherwise comparing the snapshots would
    // prove nothing about it.
    QVERIFY(vorher.contains(QDir(u.daten()).filePath(QStringLiteral("QEL_ZV_X.IB"))));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removes the display variables, so the child runs without any display.
    for (const char* weg : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(weg));
    env.insert(QStringLiteral("XDG_DATA_HOME"), xdg.path());
    p.setProcessEnvironment(env);
    const QString aus = ziel.filePath(QStringLiteral("p.csv"));
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../qel_zv"),
            aufruf(fixture(QStringLiteral("camt053_v02.xml")), aus).mid(1));
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), QString());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo(aus).size() > 0);
    // The data folder, database included, is byte for byte as it was, so nothing was booked or
    // saved.
    QCOMPARE(stand(u.daten()), vorher);

    // A damaged statement: the dialog's message, exit code 2, nothing written.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../qel_zv"),
            aufruf(fixture(QStringLiteral("camt053_kaputt.xml")), ziel.filePath(QStringLiteral("k.csv"))).mid(1));
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 2);
    const QString fehler = QString::fromLocal8Bit(p.readAllStandardError());
    QString dialog = import::camtLesen(dateiinhalt(fixture(QStringLiteral("camt053_kaputt.xml")))).fehler;
    // The message breaks its lines with '\r'; the program writes them as '\n' to stderr and adds a
    // final newline.
    dialog.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(fehler, dialog + QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(ziel.filePath(QStringLiteral("k.csv"))));
    QCOMPARE(stand(u.daten()), vorher);
  }

  void abgelehnt_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("verein") << "camt053_v02.xml" << QStringList{"--verein", "9999"}
                            << "Einen Verein mit der Nummer 9999 gibt es nicht.";
    QTest::newRow("konto nicht eröffnet") << "camt053_v02.xml" << QStringList{"--konto", "120"}
                                         << "Das Konto 120 ist kein eröffnetes Finanzkonto";
    QTest::newRow("format") << "camt053_v02.xml" << QStringList{"--format", "pdf"} << "Das Format „pdf“";
    QTest::newRow("datei fehlt") << "gibt_es_nicht.xml" << QStringList{} << "Die Datei \"";
    QTest::newRow("kaputt") << "mt940_ohne_betrag.sta" << QStringList{}
                            << "Die Datei ist kein lesbarer Kontoauszug im Format MT940.";
    QTest::newRow("fremdes bankkonto") << "camt053_v02.xml" << QStringList{"--konto", "100"}
                                       << "Das Finanzkonto 100 ist mit dem Bankkonto DE79500105175555000011";
  }
  void abgelehnt() {
    QFETCH(QString, datei);
    QFETCH(QStringList, rest);
    QFETCH(QString, meldung);
    Umgebung u;
    verein(u);
    // Sets the club-year again so the IBAN can be stored on account 100, as the "fremdes
    // bankkonto" row needs.
    vereinsjahr(*u.dc, Verein, 2024);
    import::kontoIbanSpeichern(*u.dc, 100, QStringLiteral("DE79500105175555000011"));
    QTemporaryDir ziel;
    const QString aus = ziel.filePath(QStringLiteral("x.csv"));
    QStringList argumente = aufruf(fixture(datei), aus);
    // later options win: "--verein 9999" after the defaults
    for (int i = 0; i + 1 < rest.size(); i += 2) argumente[argumente.indexOf(rest[i]) + 1] = rest[i + 1];
    QString ausgabe;
    QCOMPARE(kontoauszugAusfuehren(*u.dc, argumente, ausgabe), 2);
    // Only the start of the message is compared, since some messages go on with the path or the
    // details.
    QVERIFY2(ausgabe.startsWith(meldung), qPrintable(ausgabe));
    QVERIFY(!QFileInfo::exists(aus));
  }

  // Never onto the program's own files; an existing file only with --ueberschreiben;
  // a protected club only with its password file.
  void ausgabeUndPasswort() {
    Umgebung u;
    verein(u, QStringLiteral("geheim"));
    QTemporaryDir ziel;
    QString ausgabe;
    // Writing onto the program's own database is refused even with --ueberschreiben.
    QCOMPARE(kontoauszugAusfuehren(*u.dc, aufruf(fixture("camt053_v02.xml"), u.dc->StringDatenbank, {"--ueberschreiben"}),
                                   ausgabe),
             2);
    QVERIFY2(ausgabe.contains("kann nicht als Ziel verwendet werden"), qPrintable(ausgabe));
    const QString aus = ziel.filePath(QStringLiteral("p.csv"));
    // The club is protected and no password file is given, so the call fails with exit 2.
    QCOMPARE(kontoauszugAusfuehren(*u.dc, aufruf(fixture("camt053_v02.xml"), aus), ausgabe), 2);
    QVERIFY(ausgabe.contains("durch ein Passwort geschützt"));
    const QString pw = ziel.filePath(QStringLiteral("pw"));
    QFile f(pw);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("geheim\n");
    f.close();
    // The password file is restricted to its owner before it is used.
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(kontoauszugAusfuehren(*u.dc, aufruf(fixture("camt053_v02.xml"), aus, {"--passwort-datei", pw}), ausgabe), 0);
    // The same target now exists and --ueberschreiben is missing, so the call is refused.
    QCOMPARE(kontoauszugAusfuehren(*u.dc, aufruf(fixture("camt053_v02.xml"), aus, {"--passwort-datei", pw}), ausgabe), 2);
    QCOMPARE(kontoauszugAusfuehren(*u.dc,
                                   aufruf(fixture("camt053_v02.xml"), aus, {"--passwort-datei", pw, "--ueberschreiben"}),
                                   ausgabe),
             0);
  }
};

QTEST_MAIN(TestKontoauszugskommando)
#include "tst_kontoauszugskommando.moc"
