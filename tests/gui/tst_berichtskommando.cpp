/*
 * Runs the command-line report path against a prepared club database and checks what comes out:
 * written files, exit codes, German messages and files left untouched. The helpers verein and
 * riesenjahr fill an Umgebung with a club row, accounts, bookings and a resolved budget. Each test
 * then either calls berichtAusfuehren in process, with an argv-style list built by aufruf, or
 * starts the built program as a child through qelZv. Tests that start the child first reset dc, so
 * that the child opens the database itself, and point it at the data folder through the
 * XDG_DATA_HOME link made by xdgAuf. The assertions expect 0 for a written report, 2 for a refused
 * call and 3 for a problem with the data folder.
 */
#include "Belegmuster.h"
#include "TestUmgebung.h"

#include "belege/Belege.h"
#include "clubs/Passwort.h"
#include "data/Datenordnersperre.h"
#include "gui/reports/Berichtskommando.h"
#include "haushalt/Haushalt.h"
#include "jahresabschluss/Mappe.h"
#include "reports/Berichtsauftrag.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sys/stat.h>

using namespace zv;
using namespace zv::test;

namespace {

// The club number is also written out literally in the expected messages of abgelehnt and in the
// shell command of ausgabeNichtUtf8, so changing it here means changing those strings too.
const QString Verein = QStringLiteral("4711");

// A budget for the year, so that its two reports have a plan to print.
void planAnlegen(TForm_DataCon& dc) {
  haushalt::entwurfAnlegen(dc, haushalt::Start::Leer);
  // This plan line gets no amount of its own here; its two sub-lines carry -30 and -20, while the
  // line for account 200 is given 100 directly.
  haushalt::Planzeile kosten{615};
  kosten.unterzeilen = {{QStringLiteral("Papier"), Geld::ausDouble(-30)}, {QStringLiteral("Toner"), Geld::ausDouble(-20)}};
  haushalt::entwurfSpeichern(dc, {haushalt::Planzeile{200, Geld::ausDouble(100)}, kosten});
  // The resolution date lies inside the 2024 club-year that both callers set up before calling
  // this.
  haushalt::beschliessen(dc, QDate(2024, 2, 1), haushalt::Mitgliederversammlung);
}

// Builds the standard test club: a club row, the 2024 year, five accounts, three bookings and the
// budget. With an empty passwort the row gets the no-password mark; otherwise it stores the
// encrypted password, which makes the report command demand one (see passwort and werteAbgelehnt).
void verein(Umgebung& u, const QString& passwort = {}) {
  TForm_DataCon& dc = u.gestartet();
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = QStringLiteral("x");
  v.VERSION_RES = passwort.isEmpty() ? keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER)
                                     : AnwenderpasswortVerschl(passwort, v.VEREINSNUMMER);
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  for (int nr : {100, 120, 200, 615, 999}) {
    KontoZeile k = konto(dc, nr, QString::number(nr));
    k.VEREINSNUMMER = Verein;
    k.ANZAHL_BEREICHE = QStringLiteral("2");
    tabellen::einfuegen(dc.db(), k);
  }
  // The booking text mixes an ampersand, typographic quotes and a euro sign, so every export
  // format tried in jedesFormat has these characters to write.
  auto buchen = [&](int fin, int gegen, double betrag, QDate d) {
    BuchungZeile b = buchung(dc, fin, gegen, betrag, d, QStringLiteral("Grün & „Weiß“ €"));
    b.I_BETRAG = b.BETRAG;
    tabellen::einfuegen(dc.db(), b);
  };
  // The 40 booking on 1 Feb is the earliest one against account 200, which belegmappe later finds
  // by MIN(SCHLUESSEL) to attach a receipt. Account 130, used in abgelehnt, is never created here.
  buchen(100, 999, 500, {2024, 1, 1});
  buchen(100, 200, 40, {2024, 2, 1});
  buchen(120, 615, -12.5, {2024, 4, 1});
  planAnlegen(dc);
  // Without this reset, a report could pass by using the year left over from setup instead of
  // reading its --verein and --jahr arguments.
  vereinsjahr(dc, QString(), 0);  // the command sets the club-year itself
}

// A year at the edge of the money range: each booking and every running balance is in range,
// the year's sums are not (income 19.999.999.999,98, expenses -19.999.999.999,98).
void riesenjahr(Umgebung& u) {
  TForm_DataCon& dc = u.gestartet();
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = QStringLiteral("x");
  v.VERSION_RES = keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER);
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  for (int nr : {100, 120, 130, 140, 200, 615}) {
    KontoZeile k = konto(dc, nr, QStringLiteral("Konto %1").arg(nr));
    k.VEREINSNUMMER = Verein;
    k.ANZAHL_BEREICHE = QStringLiteral("2");
    tabellen::einfuegen(dc.db(), k);
  }
  const double grenze = 9999999999.99;
  // Gives the four bookings the distinct document numbers 1 to 4.
  int beleg = 0;
  for (const auto& [fin, gegen, betrag] : {std::tuple{100, 200, grenze}, {120, 200, grenze}, {130, 615, -grenze},
                                          {140, 615, -grenze}}) {
    BuchungZeile b = buchung(dc, fin, gegen, betrag, {2024, 6, 1}, QStringLiteral("Grenzbetrag"));
    b.BELEGNUMMER = ++beleg;
    b.I_BETRAG = b.BETRAG;
    tabellen::einfuegen(dc.db(), b);
  }
  // Uses the same budget as verein, so the budget reports also have a plan in this year.
  planAnlegen(dc);
  vereinsjahr(dc, QString(), 0);
}

// Puts a program name in front as argument zero, because the command reads an argv-style list;
// keinBerichtsaufruf passes such lists directly.
QStringList aufruf(const QStringList& rest) { return QStringList{QStringLiteral("qel_zv")} + rest; }


// Snapshots the club table as text: one line per club, ordered by number, columns joined by '|'. A
// null column is written as the word NULL so that it compares differently from an empty string.
QStringList vereinstabelle(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(), "SELECT * FROM QELZV_VEREIN_STAMM ORDER BY VEREINSNUMMER");
  QStringList zeilen;
  while (q.executeStep()) {
    QStringList z;
    for (int i = 0; i < q.getColumnCount(); ++i)
      z << (q.getColumn(i).isNull() ? QStringLiteral("NULL") : QString::fromStdString(q.getColumn(i).getString()));
    zeilen << z.join(QLatin1Char('|'));
  }
  return zeilen;
}

// The text of a PDF as pdftotext reads it; a null string without the tool.
QString pdfText(const QString& datei) {
  // Returns a null QString when pdftotext is not on the path or does not finish within 60 s; the
  // caller skips its text checks on a null result.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return {};
  QProcess p;
  // -layout keeps a label and its figure on one line, so a phrase can be matched whole; '-' sends
  // the text to standard output instead of a file.
  p.start(tool, {QStringLiteral("-layout"), datei, QStringLiteral("-")});
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The program itself, as a treasurer starts it in a terminal: no display, no toolkit settings.
struct Programmlauf {
  // -1 means the program did not finish within the wait, -2 that it did not exit normally; any
  // other value is the program's own exit code.
  int code = -1;
  QString aus, fehler;
};
// Starts the built program from the folder above the test binary. The display and platform
// variables are removed so that it has to run without a display, and XDG_DATA_HOME is set to xdg
// so that it finds the data folder there.
Programmlauf qelZv(const QStringList& argumente, const QString& xdg) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* weg : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(QString::fromLatin1(weg));
  env.insert(QStringLiteral("XDG_DATA_HOME"), xdg);
  p.setProcessEnvironment(env);
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../qel_zv"), argumente);
  Programmlauf l;
  if (!p.waitForFinished(120000)) return l;
  // A crash is mapped to -2 so it cannot be mistaken for an exit code the program chose.
  l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  l.aus = QString::fromLocal8Bit(p.readAllStandardOutput());
  l.fehler = QString::fromLocal8Bit(p.readAllStandardError());
  return l;
}

// A data folder the program finds through XDG_DATA_HOME: a link to the test's installation.
QString xdgAuf(const QTemporaryDir& xdg, const Umgebung& u) {
  // On Unix QFile::link makes a symbolic link, so the child works on the test's own installation
  // rather than on a copy.
  QFile::link(u.daten(), xdg.filePath(QStringLiteral("Qel_ZV_Data")));
  return xdg.path();
}

}  // namespace

// Every slot except keinBerichtsaufruf builds its own Umgebung and temporary folders, so no test
// sees another's data.
class TestBerichtskommando : public QObject {
  Q_OBJECT
 private slots:
  // One row per report the command line offers. Reports ending in Einzel need an account: 200 when
  // the name contains _Sach_, else 100, and both have bookings in verein's data. Two extra rows
  // cover a journal starting on 15 March, with earlier bookings carried as balances, and
  // Salden_Sach_4_Gesamt named explicitly.
  void jederBericht_data() {
    QTest::addColumn<QString>("bericht");
    QTest::addColumn<QStringList>("extra");
    for (const QString& n : kommandozeilenBerichte())
      QTest::newRow(qPrintable(n)) << n
                                   << (n.endsWith(QLatin1String("Einzel"))
                                           ? QStringList{"--konto", n.contains("_Sach_") ? "200" : "100"}
                                           : QStringList());
    QTest::newRow("mit Salden ab März") << "Journal_Finanz_X_Gesamt" << QStringList{"--von", "15.03.2024"};
    QTest::newRow("vier Bereiche ausdrücklich") << "Salden_Sach_4_Gesamt" << QStringList();
  }
  void jederBericht() {
    QFETCH(QString, bericht);
    QFETCH(QStringList, extra);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    const QString datei = ziel.filePath("bericht.csv");
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(QStringList{"--bericht", bericht, "--verein", Verein, "--jahr", "2024",
                                                      "--format", "csv", "--ausgabe", datei} + extra),
                               ausgabe),
             0);
    // An empty file fails even when the exit code was 0, and the collected output text is shown as
    // the reason.
    QVERIFY2(QFileInfo(datei).size() > 0, qPrintable(ausgabe));
  }

  // Every report of a year whose sums exceed what one amount may hold: the totals print
  // whole, as PDF and as CSV, never an empty file with success.
  void summenJenseitsDesBetragsbereichs_data() {
    // Every command-line report, plus the dated journal and the year-end pack, each as CSV and as
    // PDF. The pack is only asked for as PDF.
    QTest::addColumn<QString>("bericht");
    QTest::addColumn<QString>("format");
    QStringList berichte = kommandozeilenBerichte();
    berichte << QStringLiteral("Journal_Finanz_X_Gesamt") << QStringLiteral("Jahresabschluss-Mappe");
    for (const QString& n : berichte)
      for (const char* f : {"csv", "pdf"}) {
        if (n == QLatin1String("Jahresabschluss-Mappe") && f == QLatin1String("csv")) continue;
        QTest::addRow("%s %s", qPrintable(n), f) << n << QString::fromLatin1(f);
      }
  }
  void summenJenseitsDesBetragsbereichs() {
    QFETCH(QString, bericht);
    QFETCH(QString, format);
    Umgebung u;
    riesenjahr(u);
    QTemporaryDir ziel;
    const QString datei = ziel.filePath("bericht." + format);
    QStringList argumente{"--bericht", bericht, "--verein", Verein, "--jahr", "2024", "--format", format, "--ausgabe", datei};
    // Chooses the account for Einzel reports the same way as jederBericht_data.
    if (bericht.endsWith(QLatin1String("Einzel"))) argumente << "--konto" << (bericht.contains("_Sach_") ? "200" : "100");
    if (bericht == QLatin1String("Journal_Finanz_X_Gesamt")) argumente << "--von" << "01.01.2024";
    QString ausgabe;
    const int ergebnis = berichtAusfuehren(*u.dc, aufruf(argumente), ausgabe);
    QVERIFY2(ergebnis == 0, qPrintable(ausgabe));
    const QByteArray inhalt = dateiinhalt(datei);
    // For PDF only the leading marker is checked without tools; the text checks need pdftotext,
    // and the test is skipped without it.
    if (format == QLatin1String("pdf")) {
      QVERIFY(inhalt.startsWith("%PDF"));
      const QString text = pdfText(datei);
      if (text.isNull()) QSKIP("pdftotext fehlt");
      QVERIFY2(text.contains(QStringLiteral("Fingerabdruck")), qPrintable(text));
      // The year sums only appear in the Salden_Sach and Abschluss_GuV reports and the pack, there
      // as account 200's total written with German digit grouping.
      if (bericht.startsWith(QLatin1String("Salden_Sach")) || bericht.startsWith(QLatin1String("Abschluss_GuV")) ||
          bericht == jahresabschluss::MappeName)
        QVERIFY2(text.contains(QStringLiteral("19.999.999.999,98")), qPrintable(text));
      // the checks add the year up beyond one amount and come back to zero
      if (bericht == jahresabschluss::MappeName)
        QVERIFY2(text.contains(QStringLiteral("Bewegung der Finanzkonten 0,00 €, der Sachkonten 0,00 €")), qPrintable(text));
    } else {
      // CSV carries numbers without thousands separators. Every CSV must state four bookings
      // summing to 0,00, because +grenze +grenze -grenze -grenze cancel out.
      QVERIFY2(inhalt.size() > 100, qPrintable(ausgabe));
      QVERIFY2(inhalt.contains("4 Buchungen, Summe 0,00"), inhalt.constData());
      if (bericht.startsWith(QLatin1String("Salden_Sach")) || bericht.startsWith(QLatin1String("Abschluss_GuV")))
        QVERIFY2(inhalt.contains("19999999999,98"), inhalt.constData());
    }
  }

  // A report that cannot be made is not written and the call fails.
  void unmoeglicherBerichtNichtGeschrieben() {
    // Puts into the installation's Kontenplan template a field whose value is 999999999999
    // squared, about 10^24, a result that is too large. Both formats must end with exit code 2, a
    // message containing "zu groß" and no output file.
    Umgebung u;
    verein(u);
    QFile vorlage(u.dc->StringBerichtsPfad + QStringLiteral("Kontenplan.fr3"));
    QVERIFY(vorlage.open(QIODevice::ReadOnly));
    QByteArray xml = vorlage.readAll();
    vorlage.close();
    // indexOf finds the first closing band tag, and the field is inserted just before it, so it
    // lands inside the first band; the check fails for a template without bands.
    const qsizetype ende = xml.indexOf("</band>");
    QVERIFY(ende > 0);
    xml.insert(ende, "<text x=\"0\" y=\"0\" breite=\"30\" hoehe=\"5\">[999999999999 * 999999999999]</text>");
    QVERIFY(vorlage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    vorlage.write(xml);
    vorlage.close();
    QTemporaryDir ziel;
    for (const char* format : {"csv", "pdf"}) {
      const QString datei = ziel.filePath(QStringLiteral("b.") + QLatin1String(format));
      QString ausgabe;
      QCOMPARE(berichtAusfuehren(*u.dc, aufruf({"--bericht", "Kontenplan", "--verein", Verein, "--jahr", "2024", "--format",
                                                QString::fromLatin1(format), "--ausgabe", datei}),
                                 ausgabe),
               2);
      QVERIFY2(ausgabe.contains(QStringLiteral("zu groß")), qPrintable(ausgabe));
      QVERIFY(!QFileInfo::exists(datei));
    }
  }

  void jedesFormat_data() {
    QTest::addColumn<QString>("format");
    for (const char* f : {"pdf", "csv", "txt", "html", "rtf", "xml", "xlsx", "jpg", "bmp"}) QTest::newRow(f) << QString::fromLatin1(f);
  }
  void jedesFormat() {
    QFETCH(QString, format);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    QString ausgabe;
    // Writes the saldo list in nine formats. Image formats name their files per page (see b_1.jpg
    // in vorhandeneDatei), so the test only checks that some file was written.
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf({"--bericht", "Salden_Sach_X_Gesamt", "--verein", Verein, "--jahr", "2024",
                                              "--format", format, "--ausgabe", ziel.filePath("b." + format)}),
                               ausgabe),
             0);
    QVERIFY(!QDir(ziel.path()).entryList(QDir::Files).isEmpty());
    // The command leaves dc on the club given by --verein and leaves BooelanVierBereiche false
    // after this report.
    QCOMPARE(u.dc->StringAktVereinsNummer, Verein);
    QVERIFY(!u.dc->BooelanVierBereiche);
  }

  // Each row is a refused call with the text its output must start with: an unknown club, a year
  // the club lacks, a report name with a path part, an Einzel journal without --konto or with
  // account 130, a --bis after the 2024 year, and an unknown format.
  void abgelehnt_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("Verein") << QStringList{"--bericht", "Hauptbuch", "--verein", "9999", "--jahr", "2024"}
                            << "Einen Verein mit der Nummer 9999 gibt es nicht.";
    QTest::newRow("Jahr") << QStringList{"--bericht", "Hauptbuch", "--verein", Verein, "--jahr", "2023"}
                          << "Der Verein 4711 hat kein Buchungsjahr 2023.";
    QTest::newRow("Bericht") << QStringList{"--bericht", "../Hauptbuch", "--verein", Verein, "--jahr", "2024"}
                             << "Einen Bericht „../Hauptbuch“ gibt es nicht. --help zeigt die Berichte.";
    QTest::newRow("Konto fehlt") << QStringList{"--bericht", "Journal_Finanz_0_Einzel", "--verein", Verein, "--jahr", "2024"}
                                 << "Der Bericht „Journal_Finanz_0_Einzel“ braucht ein Konto (--konto).";
    QTest::newRow("Konto falsch") << QStringList{"--bericht", "Journal_Finanz_0_Einzel", "--verein", Verein, "--jahr",
                                                 "2024", "--konto", "130"}
                                  << "Das Konto 130 hat im Buchungsjahr 2024 keine Buchungen für diesen Bericht.";
    QTest::newRow("Datum außerhalb") << QStringList{"--bericht", "Journal_Sach_0_Gesamt", "--verein", Verein, "--jahr",
                                                    "2024", "--bis", "01.01.2025"}
                                     << "Das Datum 01.01.2025 liegt nicht im Wirtschaftsjahr 01.01.2024 bis 31.12.2024.";
    QTest::newRow("Format") << QStringList{"--bericht", "Hauptbuch", "--verein", Verein, "--jahr", "2024", "--format", "doc"}
                            << "Das Format „doc“ gibt es nicht.";
  }
  void abgelehnt() {
    QFETCH(QStringList, argumente);
    QFETCH(QString, meldung);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    // CSV is added only when the row brings no format, so that the Format row's doc reaches the
    // format check.
    if (!argumente.contains("--format")) argumente << "--format" << "csv";
    argumente << "--ausgabe" << ziel.filePath("x.csv");
    QString ausgabe;
    // Exit code 2 and no x.csv show that the refusal comes before anything is written.
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(argumente), ausgabe), 2);
    QVERIFY2(ausgabe.startsWith(meldung), qPrintable(ausgabe));
    QVERIFY(!QFileInfo::exists(ziel.filePath("x.csv")));
  }

  // Goes through the password-file rules in order. Without a file, the protected club is refused.
  // A file the group can read is refused with a chmod 600 hint even though its password is right.
  // A wrong password is refused and writes nothing. Only the right password in an owner-only file
  // writes h.csv.
  void passwort() {
    Umgebung u;
    verein(u, QStringLiteral("geheim"));
    QTemporaryDir ziel;
    const QStringList basis{"--bericht", "Hauptbuch", "--verein", Verein, "--jahr", "2024", "--format", "csv", "--ausgabe",
                            ziel.filePath("h.csv")};
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis), ausgabe), 2);
    QVERIFY(ausgabe.contains("durch ein Passwort geschützt"));
    const QString datei = ziel.filePath("pw");
    // Truncates the same file and then sets exactly the given permissions, so each step replaces
    // both the content and the mode of the one before.
    auto schreiben = [&](const QByteArray& inhalt, QFileDevice::Permissions rechte) {
      QFile f(datei);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(inhalt);
      f.close();
      QVERIFY(f.setPermissions(rechte));
    };
    schreiben("geheim\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--passwort-datei", datei}), ausgabe), 2);
    QVERIFY(ausgabe.contains("chmod 600"));
    schreiben("falsch\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--passwort-datei", datei}), ausgabe), 2);
    QVERIFY(!QFileInfo::exists(ziel.filePath("h.csv")));
    schreiben("geheim\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--passwort-datei", datei}), ausgabe), 0);
    QVERIFY(QFileInfo::exists(ziel.filePath("h.csv")));
  }

  // Values that cannot be meant: an empty one, a password "file" that is a pipe or a folder.
  // Each is refused at once with a German message; nothing is written.
  void werteAbgelehnt_data() {
    QTest::addColumn<QStringList>("zusatz");  // "@" stands for the test's folder
    QTest::addColumn<QString>("meldung");
    QTest::newRow("--von leer") << QStringList{"--von", ""} << "Hinter --von steht ein leerer Wert.";
    QTest::newRow("--von= leer") << QStringList{"--von="} << "Hinter --von steht ein leerer Wert.";
    QTest::newRow("--passwort-datei leer") << QStringList{"--passwort-datei", ""}
                                           << "Hinter --passwort-datei steht ein leerer Wert.";
    // rohr is a named pipe made in the test body. Opening a FIFO for reading blocks until a writer
    // appears, so the refusal has to come from the file type.
    QTest::newRow("--passwort-datei Pipe") << QStringList{"--passwort-datei", "@/rohr"}
                                           << "Die Passwortdatei @/rohr ist keine gewöhnliche Datei";
    QTest::newRow("--passwort-datei Ordner") << QStringList{"--passwort-datei", "@"}
                                             << "Die Passwortdatei @ ist keine gewöhnliche Datei";
    QTest::newRow("--ausgabe nicht kodierbar") << QStringList{"--ausgabe", QStringLiteral("@/x\uFFFD.csv")}
                                               << "Der Wert hinter --ausgabe enthält Zeichen, die nicht gültig kodiert sind";
  }
  void werteAbgelehnt() {
    QFETCH(QStringList, zusatz);
    QFETCH(QString, meldung);
    Umgebung u;
    verein(u, QStringLiteral("geheim"));
    QTemporaryDir ziel;
    // The pipe is created for every row, with owner-only mode 0600, so the other rows run beside
    // it unchanged.
    QCOMPARE(::mkfifo(QFile::encodeName(ziel.filePath("rohr")).constData(), 0600), 0);
    // "@" is replaced in the arguments and in the expected message alike, so both name the same
    // real folder.
    for (QString& z : zusatz) z.replace("@", ziel.path());
    meldung.replace("@", ziel.path());
    QStringList argumente{"--bericht", "Hauptbuch", "--verein", Verein, "--jahr", "2024", "--format", "csv"};
    // The default target is added only when the row brings no --ausgabe, so the encoding row's
    // name is the one checked.
    if (!zusatz.contains("--ausgabe")) argumente << "--ausgabe" << ziel.filePath("h.csv");
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(argumente + zusatz), ausgabe), 2);
    QVERIFY2(ausgabe.startsWith(meldung), qPrintable(ausgabe));
    // Hidden files are listed too, so a leftover temporary file also fails. The FIFO does not
    // count, because QDir::Files without QDir::System leaves out pipes.
    QCOMPARE(QDir(ziel.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  }

  // A file name of bytes that are no UTF-8, as a shell passes it: a German refusal, no file.
  void ausgabeNichtUtf8() {
    // Runs the real program through /bin/sh so that the file name reaches it as raw bytes. printf
    // '\377' emits the single byte 0xFF, which cannot occur in valid UTF-8.
    Umgebung u;
    verein(u);
    // dc is reset so that the child process opens the database, not this test.
    u.dc.reset();
    QTemporaryDir xdg, ziel;
    const QString ordner = xdgAuf(xdg, u);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The locale variables are removed as well, so the child runs in the default locale rather
    // than the test's.
    for (const char* weg : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "LANG", "LC_ALL", "LC_CTYPE"})
      env.remove(QString::fromLatin1(weg));
    env.insert(QStringLiteral("XDG_DATA_HOME"), ordner);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/sh"),
            {"-c", "exec \"$0\" --bericht Kontenplan --verein 4711 --jahr 2024 --format csv --ausgabe \"$1/$(printf '\\377')x.csv\"",
             QCoreApplication::applicationDirPath() + QStringLiteral("/../qel_zv"), ziel.path()});
    QVERIFY(p.waitForFinished(120000));
    const QString fehler = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(fehler.startsWith("Der Wert hinter --ausgabe enthält Zeichen, die nicht gültig kodiert sind"), qPrintable(fehler));
    // An empty folder shows that nothing was created under any name.
    QVERIFY(QDir(ziel.path()).isEmpty());
  }

  // A report never lands on a file of the program (also through a link); nothing in the data
  // folder changes.
  void ausgabeGeschuetzt_data() {
    // Targets inside the data folder: the database, the .ini settings file, a report template and
    // a page-image name in the templates folder. @link is a link outside that points at the
    // database. Every export format is tried on each; the two PDF-only binders are tried only on
    // the database and the link.
    QTest::addColumn<QString>("bericht");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("ziel");
    for (const char* f : {"pdf", "csv", "txt", "html", "rtf", "xml", "xlsx"})
      for (const char* z : {"QEL_ZV_X.IB", "Belvoro.ini", "Berichte/Kontenplan.fr3", "@link"})
        QTest::addRow("%s auf %s", f, z) << "Kontenplan" << QString::fromLatin1(f) << QString::fromLatin1(z);
    for (const char* z : {"QEL_ZV_X.IB", "@link"})
      QTest::addRow("Mappe auf %s", z) << "Jahresabschluss-Mappe" << "pdf" << QString::fromLatin1(z);
    for (const char* z : {"QEL_ZV_X.IB", "@link"})
      QTest::addRow("Belegmappe auf %s", z) << "Belegmappe" << "pdf" << QString::fromLatin1(z);
    QTest::addRow("Seiten in den Vorlagen") << "Kontenplan" << "jpg" << "Berichte/Seite.jpg";
  }
  void ausgabeGeschuetzt() {
    QFETCH(QString, bericht);
    QFETCH(QString, format);
    QFETCH(QString, ziel);
    Umgebung u;
    verein(u);
    QTemporaryDir aussen;
    // Targets are relative to the data folder. @link instead creates a link in an outside
    // temporary folder that points to the database, so the guard has to follow links.
    QString pfad = u.daten() + '/' + ziel;
    if (ziel == "@link") {
      pfad = aussen.filePath("bericht." + format);
      QVERIFY(QFile::link(u.dc->StringDatenbank, pfad));
    }
    // Snapshot of the data folder taken before the call and compared after it, so any write into
    // the folder, even a partial one, fails the test.
    const auto vorher = ordnerstand(u.daten());
    QString ausgabe;
    // even when overwriting is allowed
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf({"--bericht", bericht, "--verein", Verein, "--jahr", "2024", "--format",
                                              format, "--ausgabe", pfad, "--ueberschreiben"}),
                               ausgabe),
             2);
    QVERIFY2(ausgabe.contains("kann nicht als Ziel verwendet werden"), qPrintable(ausgabe));
    // The message names the folder that holds the refused target, with native separators; for
    // @link that is the outside folder.
    QVERIFY2(ausgabe.contains(QDir::toNativeSeparators(QFileInfo(pfad).dir().path())), qPrintable(ausgabe));
    QCOMPARE(ordnerstand(u.daten()), vorher);
  }

  // An existing file is replaced only with --ueberschreiben; page images count each.
  // The binder of the year's receipts: only as PDF, only when there are receipts.
  void belegmappe() {
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    const QString datei = ziel.filePath("belege.pdf");
    const QStringList basis{"--bericht", "belegmappe", "--verein", Verein, "--jahr", "2024", "--ausgabe", datei};
    QString ausgabe;
    // The report name is given in lower case here and is still recognised, as the message about
    // the binder shows, so the lookup is expected to ignore case.
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--format", "csv"}), ausgabe), 2);
    QCOMPARE(ausgabe, QStringLiteral("Die Belegmappe gibt es nur als PDF (--format pdf)."));
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--format", "pdf"}), ausgabe), 2);
    // With no receipts attached, the PDF call is refused as well and writes nothing.
    QVERIFY2(ausgabe.contains("keine Belegmappe"), qPrintable(ausgabe));
    QVERIFY(!QFileInfo::exists(datei));
    // Picks the booking of 40 on 1 Feb, the earliest one against account 200.
    const qint64 buchung = u.zahl("SELECT MIN(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 200");
    QCOMPARE(belege::anhaengen(*u.dc, buchung, {{"beleg.pdf", pdf()}}), QString());
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--format", "pdf"}), ausgabe), 0);
    // On success, the output text is exactly the written file's path.
    QCOMPARE(ausgabe, datei);
    QVERIFY(dateiinhalt(datei).startsWith("%PDF"));
  }

  void vorhandeneDatei_data() {
    QTest::addColumn<QString>("format");
    // A leading "@" means that b.csv is a link to another file named anderswo.
    QTest::addColumn<QString>("vorhanden");  // the file that exists already
    QTest::newRow("csv") << "csv" << "b.csv";
    QTest::newRow("pdf") << "pdf" << "b.pdf";
    // For jpg the target b.jpg does not exist, but the first page image b_1.jpg does, and that
    // alone blocks the run.
    QTest::newRow("erste Seite") << "jpg" << "b_1.jpg";
    QTest::newRow("Link") << "csv" << "@b.csv";
  }
  void vorhandeneDatei() {
    QFETCH(QString, format);
    QFETCH(QString, vorhanden);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    const QString datei = ziel.filePath(vorhanden.mid(vorhanden.startsWith('@') ? 1 : 0));
    QFile f(vorhanden.startsWith('@') ? ziel.filePath("anderswo") : datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("alt");
    f.close();
    if (vorhanden.startsWith('@')) QVERIFY(QFile::link(ziel.filePath("anderswo"), datei));
    const QStringList basis{"--bericht", "Kontenplan", "--verein", Verein, "--jahr", "2024", "--format", format,
                            "--ausgabe", ziel.filePath("b." + format)};
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis), ausgabe), 2);
    // The message names the file that actually exists; for the jpg row that is b_1.jpg, not the
    // target given.
    QCOMPARE(ausgabe, QStringLiteral("Die Datei „%1“ gibt es schon; sie wird nicht überschrieben. Mit --ueberschreiben "
                                     "wird sie ersetzt.")
                          .arg(QDir::toNativeSeparators(datei)));
    // The old content stays until --ueberschreiben is given. In the link row, f is anderswo, so
    // the change after overwriting shows that the write went through the link.
    QCOMPARE(dateiinhalt(f.fileName()), QByteArray("alt"));
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--ueberschreiben"}), ausgabe), 0);
    QVERIFY(dateiinhalt(f.fileName()) != QByteArray("alt"));
  }

  // Which club the program opens next, its year and account, the period heading: a report,
  // the pack or a failed call leave the club rows as they were.
  void vereinstabelleUnveraendert_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::newRow("Journal mit Zeitraum") << QStringList{"--bericht", "Journal_Finanz_X_Gesamt", "--von", "15.03.2024"};
    QTest::newRow("Saldenliste") << QStringList{"--bericht", "Salden_Sach_X_Gesamt"};
    QTest::newRow("Einzeljournal") << QStringList{"--bericht", "Journal_Sach_0_Einzel", "--konto", "200"};
    QTest::newRow("GuV") << QStringList{"--bericht", "Abschluss_GuV_X"};
    QTest::newRow("Kassenbericht") << QStringList{"--bericht", "Kassenbericht"};
    QTest::newRow("Mappe") << QStringList{"--bericht", "Jahresabschluss-Mappe", "--format", "pdf"};
    QTest::newRow("Belegmappe") << QStringList{"--bericht", "Belegmappe", "--format", "pdf"};
    QTest::newRow("fehlendes Konto") << QStringList{"--bericht", "Journal_Finanz_0_Einzel"};
  }
  void vereinstabelleUnveraendert() {
    QFETCH(QStringList, argumente);
    Umgebung u;
    verein(u);
    // the club the window opens next is another one
    VereinZeile andere;
    andere.VEREINSNUMMER = QStringLiteral("0815");
    andere.VEREINSNAME = QStringLiteral("Schachfreunde");
    andere.VERSION = QStringLiteral("x");
    andere.VERSION_RES = keinPasswortMarke(andere.VEREINSNAME, andere.VEREINSNUMMER);
    andere.GELADEN = QStringLiteral("X");
    andere.AKT_JAHR = 2023;
    andere.AKT_VEVOV = 120;
    tabellen::einfuegen(u.dc->db(), andere);
    const QStringList vorher = vereinstabelle(*u.dc);
    QTemporaryDir ziel;
    // The extension is taken from the last argument, which is always the format value at this
    // point.
    if (!argumente.contains("--format")) argumente << "--format" << "csv";
    QString ausgabe;
    // The result is ignored on purpose: the fehlendes Konto row fails, and the table has to stay
    // the same either way.
    berichtAusfuehren(*u.dc, aufruf(argumente + QStringList{"--verein", Verein, "--jahr", "2024", "--ausgabe",
                                                           ziel.filePath("x." + argumente.last())}),
                      ausgabe);
    QCOMPARE(vereinstabelle(*u.dc), vorher);
  }

  // In a plain terminal: no display, nothing on the error output for a good run, German
  // messages, and the exit codes of the manual.
  void imTerminal() {
    Umgebung u;
    verein(u);
    u.dc.reset();  // the program is not running
    QTemporaryDir xdg, ziel, leer;
    const QString ordner = xdgAuf(xdg, u);
    const QStringList bericht{"--bericht", "Salden_Sach_X_Gesamt", "--verein", Verein, "--jahr", "2024", "--format", "csv"};

    // --help exits with 0 and writes only to standard output.
    Programmlauf l = qelZv({"--help"}, ordner);
    QCOMPARE(l.code, 0);
    QVERIFY(l.aus.startsWith("Aufruf: qel_zv --bericht"));
    QCOMPARE(l.fehler, QString());

    // A good run writes nothing to the error output.
    l = qelZv(bericht + QStringList{"--ausgabe", ziel.filePath("s.csv")}, ordner);
    QCOMPARE(l.fehler, QString());
    QCOMPARE(l.code, 0);
    QVERIFY(QFileInfo(ziel.filePath("s.csv")).size() > 0);

    // An unknown option gives 2 and points to --help.
    l = qelZv(bericht + QStringList{"--ausgabe", ziel.filePath("t.csv"), "--farbe", "rot"}, ordner);
    QCOMPARE(l.code, 2);
    QVERIFY2(l.fehler.startsWith("Die Option „--farbe“ gibt es nicht.\n\nEine Übersicht zeigt: qel_zv --help"),
             qPrintable(l.fehler));
    l = qelZv(bericht + QStringList{"--ausgabe"}, ordner);
    QCOMPARE(l.code, 2);
    QVERIFY2(l.fehler.startsWith("Hinter --ausgabe fehlt der Wert."), qPrintable(l.fehler));

    // A message with a line break of its own keeps its blank.
    l = qelZv(bericht + QStringList{"--ausgabe", ziel.path()}, ordner);
    // Here the target is the temporary folder itself.
    QCOMPARE(l.code, 2);
    QVERIFY2(l.fehler.contains("geschrieben werden.\nAn dieser Stelle liegt ein Ordner"), qPrintable(l.fehler));

    // No installation: nothing is laid out there.
    l = qelZv(bericht + QStringList{"--ausgabe", ziel.filePath("u.csv")}, leer.path());
    // With an XDG folder that has no Qel_ZV_Data, the result is code 3, and the program must not
    // create anything there: leer stays empty.
    QCOMPARE(l.code, 3);
    QVERIFY2(l.fehler.startsWith(QStringLiteral("Im Datenordner „%1/Qel_ZV_Data“ ist keine Installation.").arg(leer.path())),
             qPrintable(l.fehler));
    QVERIFY(QDir(leer.path()).isEmpty());
  }

  // One program per data folder; two folders (two users) side by side.
  void einProgrammJeDatenordner() {
    // Two separate installations. While the first folder's lock is held, as a running window would
    // hold it, a run on that folder ends with code 3, the message and no file; a run on the second
    // folder still succeeds.
    Umgebung u, andere;
    verein(u);
    verein(andere);
    u.dc.reset();
    andere.dc.reset();
    QTemporaryDir xdg, xdgAndere, ziel;
    const QStringList bericht{"--bericht", "Kontenplan", "--verein", Verein, "--jahr", "2024", "--format", "csv"};
    // the window of the first folder runs
    Datenordnersperre::Stand stand{};
    // The lock is kept in a local for the rest of the test, across both program runs.
    const auto fenster = Datenordnersperre::nehmen(u.daten() + "/Belvoro.lock", stand);
    QVERIFY(fenster);
    Programmlauf l = qelZv(bericht + QStringList{"--ausgabe", ziel.filePath("a.csv")}, xdgAuf(xdg, u));
    QCOMPARE(l.code, 3);
    QCOMPARE(l.fehler, QStringLiteral("Das Programm läuft bereits mit diesem Datenordner.\n"));
    QVERIFY(!QFileInfo::exists(ziel.filePath("a.csv")));
    l = qelZv(bericht + QStringList{"--ausgabe", ziel.filePath("b.csv")}, xdgAuf(xdgAndere, andere));
    QCOMPARE(l.code, 0);
  }

  void keinBerichtsaufruf() {
    // No report arguments give no value, so the normal start goes on; --help gives 0.
    QVERIFY(!berichtAusKommandozeile({"qel_zv"}));
    QCOMPARE(berichtAusKommandozeile({"qel_zv", "--help"}), std::optional<int>(0));
    // wrong arguments are refused before any database is opened
    QCOMPARE(berichtAusKommandozeile({"qel_zv", "--bericht", "Hauptbuch"}), std::optional<int>(2));
    // A year of "x" is rejected with 2 while the arguments are still being parsed.
    QCOMPARE(berichtAusKommandozeile({"qel_zv", "--bericht", "Hauptbuch", "--verein", "1", "--jahr", "x", "--format",
                                      "csv", "--ausgabe", "a.csv"}),
             std::optional<int>(2));
  }
};

QTEST_MAIN(TestBerichtskommando)
#include "tst_berichtskommando.moc"
