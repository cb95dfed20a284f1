// Every writer of a file the user chooses, against the files the program lives on.
#include "TestUmgebung.h"

#include "backup/Datensicherung.h"
#include "common/Codec1252.h"
#include "common/Dateischreiben.h"
#include "data/Ausgabeschutz.h"
#include "gui/common/Druckdatei.h"
#include "gui/reports/Jahresabschlussmappe.h"
#include "report/Export.h"
#include "report/Vorlage.h"

#include <QLocalServer>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zv;
using namespace zv::test;

namespace {

// Builds a page list titled "Test" with two empty pages. Two pages are needed so that the image
// writers name two files, "Seite_1" and "Seite_2", and the "@Seite" case can put its link on the
// second one while the first stays harmless.
std::shared_ptr<bericht::Seitenliste> eineSeite() {
  auto l = std::make_shared<bericht::Seitenliste>();
  l->titel = QStringLiteral("Test");
  l->seiten.resize(2);
  return l;
}

}  // namespace

class TestAusgabeschutz : public QObject {
  Q_OBJECT
 private slots:
  // Which paths lead onto a file of the program, whatever way they are written.
  void ziele_data() {
    // Targets starting with "@" are built in a temporary folder outside the data folder, where the
    // test has placed the links "link", "linklink", "hart", "ordner" and "s" beforehand.
    QTest::addColumn<QString>("ziel");  // relative to the data folder; "@" = outside it
    QTest::addColumn<bool>("abgelehnt");
    QTest::newRow("Datenbank") << "QEL_ZV_X.IB" << true;
    QTest::newRow("Journal") << "QEL_ZV_X.IB-journal" << true;
    QTest::newRow("WAL") << "QEL_ZV_X.IB-wal" << true;
    QTest::newRow("SHM") << "QEL_ZV_X.IB-shm" << true;
    QTest::newRow("Einstellungen") << "Belvoro.ini" << true;
    QTest::newRow("Vorlage") << "Berichte/Kontenplan.fr3" << true;
    QTest::newRow("neue Datei bei den Vorlagen") << "Berichte/Kontenplan.pdf" << true;
    QTest::newRow("Hilfe") << "Hilfe/Handbuch.pdf" << true;
    QTest::newRow("Kontenvorlage") << "KONTENVORLAGE.ZVS" << true;
    QTest::newRow("Arbeitsdatei") << "ZV_DATENSICHERUNG.ZV" << true;
    QTest::newRow("Übergabedatei") << "ZV_UEBERGABE.ZV" << true;
    QTest::newRow("Benutzerdatei") << "BENUTZER.ZVS" << true;
    QTest::newRow("Sperre") << "Belvoro.lock" << true;
    QTest::newRow("Update") << "qel-belvoro_amd64.deb.part" << true;
    // The path goes into Berichte and back out, so read step by step it names the database itself.
    QTest::newRow("mit Punkten") << "Berichte/../QEL_ZV_X.IB" << true;
    // Only the letter case differs from the settings file; the row expects that this alone does
    // not get a write through.
    QTest::newRow("andere Schreibweise") << "belvoro.INI" << true;
    QTest::newRow("Link auf die Datenbank") << "@link" << true;
    QTest::newRow("Link auf einen Link") << "@linklink" << true;
    // A hard link is a second name for the same file, so only a check on the file itself can catch
    // it, not one on its name.
    QTest::newRow("harter Link") << "@hart" << true;
    QTest::newRow("Link auf den Ordner") << "@ordner/Belvoro.ini" << true;
    // The kernel takes ".." after the link: s/.. is the data folder, not the outer one.
    QTest::newRow("Link und Punkte auf die Datenbank") << "@s/../QEL_ZV_X.IB" << true;
    // Through the link "s", "s/.." is the data folder, so these two rows reach the settings and a
    // new file among the templates from outside.
    QTest::newRow("Link und Punkte auf die Einstellungen") << "@s/../Belvoro.ini" << true;
    QTest::newRow("Link und Punkte in die Vorlagen") << "@s/../Berichte/neu.pdf" << true;
    // These three rows must pass: a file of the user's own in the data folder, a file in the
    // Backup subfolder, and a file that lies outside with no link involved.
    QTest::newRow("eigene Datei im Datenordner") << "Kontenplan.pdf" << false;
    QTest::newRow("Sicherung") << "Backup/4711.ZVS" << false;
    QTest::newRow("anderswo") << "@frei.pdf" << false;
  }
  // Each row starts from a fresh data module and a fresh outer folder, then recreates all five
  // links, so no row depends on another.
  void ziele() {
    QFETCH(QString, ziel);
    QFETCH(bool, abgelehnt);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    QTemporaryDir aussen;
    const QString db = dc.StringDatenbank;
    QVERIFY(QFile::link(db, aussen.filePath("link")));
    QVERIFY(QFile::link(aussen.filePath("link"), aussen.filePath("linklink")));
    // Uses POSIX link() because QFile::link makes only symbolic links; returning 0 means the hard
    // link exists.
    QVERIFY(::link(QFile::encodeName(u.daten() + "/Belvoro.ini").constData(),
                   QFile::encodeName(aussen.filePath("hart")).constData()) == 0);
    QVERIFY(QFile::link(u.daten(), aussen.filePath("ordner")));
    QVERIFY(QFile::link(u.daten() + "/Berichte", aussen.filePath("s")));
    // Example: "@s/../QEL_ZV_X.IB" becomes "<aussen>/s/../QEL_ZV_X.IB", and "Backup/4711.ZVS"
    // becomes "<daten>/Backup/4711.ZVS". The path is handed over unresolved, just as a user would
    // choose it.
    const QString pfad = ziel.startsWith('@') ? aussen.filePath(ziel.mid(1)) : u.daten() + '/' + ziel;
    // An empty message means the write is allowed. A refusal must quote the path in the form it
    // was given, in native separators, rather than its resolved target.
    const QString meldung = schreibschutz(dc).abgelehnt(pfad);
    QCOMPARE(!meldung.isEmpty(), abgelehnt);
    if (abgelehnt) QVERIFY2(meldung.contains(QDir::toNativeSeparators(pfad)), qPrintable(meldung));
  }

  // The designer may save the template it edits, and only that one.
  void erlaubteVorlage() {
    // Shows that an allowance opens exactly one named path. A second template in the same folder
    // and the database stay refused.
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    Schreibschutz s = schreibschutz(dc);
    s.erlauben(dc.StringBerichtsPfad + "Kontenplan.fr3");
    QVERIFY(s.abgelehnt(dc.StringBerichtsPfad + "Kontenplan.fr3").isEmpty());
    QVERIFY(!s.abgelehnt(dc.StringBerichtsPfad + "Hauptbuch.fr3").isEmpty());
    QVERIFY(!s.abgelehnt(dc.StringDatenbank).isEmpty());
  }

  // Each writer refuses a protected target before it writes anything: the data folder is
  // byte for byte as before.
  void jederSchreiber_data() {
    QTest::addColumn<QString>("schreiber");
    QTest::addColumn<QString>("ziel");  // relative to the data folder; "@" = a link outside it
    // 13 writers times 5 targets give 65 rows; the image writers follow below with 3 times 2 rows.
    for (const char* w : {"pdf", "csv", "txt", "html", "rtf", "xml", "xlsx", "pdfSchreiben", "dateiSchreiben",
                          "vorlageSpeichern", "Datensicherung", "Mappe", "Druckdatei"})
      for (const char* z : {"QEL_ZV_X.IB", "Belvoro.ini", "Berichte/Kontenplan.fr3", "@link", "@s/../QEL_ZV_X.IB"})
        QTest::addRow("%s auf %s", w, z) << QString::fromLatin1(w) << QString::fromLatin1(z);
    // Page images are named after the chosen file: "Seite" gives "Seite_1.jpg", "Seite_2.jpg".
    for (const char* w : {"jpg", "bmp", "bilderSchreiben"})
      for (const char* z : {"Berichte/Seite", "@Seite"})
        QTest::addRow("%s auf %s", w, z) << QString::fromLatin1(w) << QString::fromLatin1(z);
  }
  // Every writer gets the same Schreibschutz and must refuse. Only the three "@" targets need
  // links to be built first; all other targets are plain paths under the data folder.
  void jederSchreiber() {
    QFETCH(QString, schreiber);
    QFETCH(QString, ziel);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    QTemporaryDir aussen;
    QString pfad = u.daten() + '/' + ziel;
    if (ziel == "@link") {
      pfad = aussen.filePath("link");
      QVERIFY(QFile::link(dc.StringDatenbank, pfad));
    } else if (ziel == "@s/../QEL_ZV_X.IB") {
      QVERIFY(QFile::link(u.daten() + "/Berichte", aussen.filePath("s")));
      pfad = aussen.filePath(ziel.mid(1));
    } else if (ziel == "@Seite") {
      // the second page's file is a link onto the database
      pfad = aussen.filePath("Seite.jpg");
      // Only the second page's name, in both image formats, points at the database. A writer that
      // checks each page just before writing it would already have written "Seite_1.jpg", and the
      // last check of the test catches exactly that.
      for (const char* e : {"jpg", "bmp"}) QVERIFY(QFile::link(dc.StringDatenbank, aussen.filePath("Seite_2.") + e));
    }
    // The snapshot is taken after the links are made. The links lie in the outer folder, so the
    // snapshot covers only the data folder.
    const auto vorher = ordnerstand(u.daten());
    const Schreibschutz schutz = schreibschutz(dc);
    const auto l = eineSeite();
    QString fehler;
    bool ok = true;
    // Formats in this map all go through bericht::exportieren. Every other writer name is handled
    // by its own branch below.
    static const QMap<QString, bericht::Exportformat> formate{
        {"pdf", bericht::Exportformat::Pdf}, {"csv", bericht::Exportformat::Csv}, {"txt", bericht::Exportformat::Txt},
        {"html", bericht::Exportformat::Html}, {"rtf", bericht::Exportformat::Rtf}, {"xml", bericht::Exportformat::Xml},
        {"xlsx", bericht::Exportformat::Xlsx}, {"jpg", bericht::Exportformat::Jpg}, {"bmp", bericht::Exportformat::Bmp}};
    if (formate.contains(schreiber)) {
      const auto e = bericht::exportieren(*l, formate[schreiber], pfad, {}, schutz);
      ok = e.ok;
      fehler = e.fehler;
    } else if (schreiber == "pdfSchreiben") {
      const auto e = bericht::pdfSchreiben(*l, pfad, {}, schutz);
      ok = e.ok;
      fehler = e.fehler;
    } else if (schreiber == "bilderSchreiben") {
      const auto e = bericht::bilderSchreiben(*l, pfad, bericht::Exportformat::Jpg, schutz);
      ok = e.ok;
      fehler = e.fehler;
    } else if (schreiber == "dateiSchreiben") {
      ok = bericht::dateiSchreiben(pfad, "x", schutz, &fehler);
    } else if (schreiber == "vorlageSpeichern") {
      ok = bericht::vorlageSpeichern(bericht::Vorlage{}, pfad, schutz, &fehler);
    } else if (schreiber == "Datensicherung") {
      // This writer reports through the message sink instead of returning text, so its error is
      // the first message recorded.
      ok = Dateikopieren(dc, pfad, true);
      fehler = u.meldungen.texte.value(0);
    } else if (schreiber == "Druckdatei") {
      QPrinter drucker(QPrinter::HighResolution);
      drucker.setOutputFormat(QPrinter::PdfFormat);
      drucker.setOutputFileName(pfad);
      Druckdatei druck;
      // vorbereiten returns the error text directly, and an empty text counts as success.
      fehler = druck.vorbereiten(dc, drucker);
      ok = fehler.isEmpty();
    } else if (schreiber == "Mappe") {
      const auto e = mappe::mappeSchreiben(dc, pfad);
      ok = e.ok;
      fehler = e.fehler;
    }
    // Each writer must fail, say the same refusal phrase, and leave the data folder byte for byte
    // unchanged.
    QVERIFY(!ok);
    QVERIFY2(fehler.contains("kann nicht als Ziel verwendet werden"), qPrintable(fehler));
    QCOMPARE(ordnerstand(u.daten()), vorher);
    // no page was written before the refusal
    QVERIFY(!QFileInfo::exists(QFileInfo(pfad).dir().filePath("Seite_1.jpg")));
  }

  // A write that fails at the last flush (here: files may only grow to 512 bytes, as on a disk
  // that is full after the first block) keeps the old file and says so.
  void letzterBlockScheitert_data() {
    QTest::addColumn<QString>("schreiber");
    for (const char* w : {"dateiSchreiben", "pdfSchreiben", "bilderSchreiben", "Textdatei", "vorlageSpeichern"})
      QTest::newRow(w) << QString::fromLatin1(w);
  }
  void letzterBlockScheitert() {
    QFETCH(QString, schreiber);
    QTemporaryDir d;
    // The image writer names pages after the chosen file plus "_1", so the old file is "alt_1.jpg"
    // while the call below is given "alt.jpg".
    const QString datei = d.filePath(schreiber == "bilderSchreiben" ? "alt_1.jpg" : "alt.txt");
    {
      QFile f(datei);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("alter Inhalt");
    }
    auto l = eineSeite();
    // With one page only "alt_1.jpg" is written, the one file that holds the old content.
    l->seiten.resize(1);
    // Without ignoring SIGXFSZ, writing past the size limit would kill the test process; ignored,
    // the write fails with an error the writer must report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit alt{};
    getrlimit(RLIMIT_FSIZE, &alt);
    rlimit klein = alt;
    klein.rlim_cur = 512;
    // Only the soft limit is lowered, to 512 bytes, and the old value is kept so it can be
    // restored.
    QVERIFY(setrlimit(RLIMIT_FSIZE, &klein) == 0);
    QString fehler;
    bool ok = true;
    if (schreiber == "dateiSchreiben") {
      // 4340 bytes exceed the 512-byte limit, so the write fails partway through.
      ok = bericht::dateiSchreiben(datei, QByteArray(4340, 'x'), {}, &fehler);
    } else if (schreiber == "pdfSchreiben") {
      const auto e = bericht::pdfSchreiben(*l, datei, {}, {});
      ok = e.ok;
      fehler = e.fehler;
    } else if (schreiber == "bilderSchreiben") {
      const auto e = bericht::bilderSchreiben(*l, d.filePath("alt.jpg"), bericht::Exportformat::Jpg, {});
      ok = e.ok;
      fehler = e.fehler;
    } else if (schreiber == "Textdatei") {
      // 60 lines of 80 characters are 4800 characters before the line ends, far past 512 bytes.
      ok = writeLines1252(datei, QStringList(60, QString(80, QLatin1Char('x'))), &fehler);
    } else {
      bericht::Vorlage v;
      v.titel = QString(2000, QLatin1Char('x'));
      ok = bericht::vorlageSpeichern(v, datei, {}, &fehler);
    }
    // The limit is restored before any check, because a failing QVERIFY returns at once and would
    // otherwise leave later tests capped at 512 bytes.
    setrlimit(RLIMIT_FSIZE, &alt);
    QVERIFY(!ok);
    QVERIFY2(fehler.contains(QFileInfo(datei).fileName()), qPrintable(fehler));
    QCOMPARE(dateiinhalt(datei), QByteArray("alter Inhalt"));
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would also
    // show up here.
    QCOMPARE(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(datei).fileName()});
  }

  // Print to file: the old file stays while the printer paints, the finished print replaces it.
  void druckdatei() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    QTemporaryDir d;
    const QString ziel = d.filePath("druck.pdf");
    {
      QFile alt(ziel);
      QVERIFY(alt.open(QIODevice::WriteOnly));
      alt.write("alter Inhalt");
    }
    QPrinter drucker(QPrinter::HighResolution);
    drucker.setOutputFormat(QPrinter::PdfFormat);
    drucker.setOutputFileName(ziel);
    Druckdatei druck;
    // An empty result means the printer is ready. The old file is still unchanged after painting,
    // so the output goes somewhere other than the target until uebernehmen.
    QCOMPARE(druck.vorbereiten(dc, drucker), QString());
    {
      QPainter p(&drucker);
      p.drawText(100, 100, QStringLiteral("Kassenbericht"));
    }
    QCOMPARE(dateiinhalt(ziel), QByteArray("alter Inhalt"));
    QCOMPARE(druck.uebernehmen(), QString());
    QVERIFY(dateiinhalt(ziel).startsWith("%PDF"));
    // After the replacement only the target remains, with no temporary file left behind.
    QCOMPARE(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"druck.pdf"});
    // a folder that is not there is said before anything is printed
    drucker.setOutputFileName(d.filePath("fehlt/druck.pdf"));
    // The same Druckdatei is reused with a path in a folder that does not exist, and vorbereiten
    // must report it at once.
    QVERIFY(druck.vorbereiten(dc, drucker).contains("Der Ordner fehlt oder ist nicht beschreibbar"));
  }

  // What is no regular file is never replaced, written into or named anew: devices, pipes,
  // sockets, the descriptors under /proc (also of a deleted file).
  void keineGewoehnlicheDatei_data() {
    QTest::addColumn<QString>("art");
    for (const char* a : {"Gerät", "Pipe", "Socket", "Deskriptor einer gelöschten Datei", "Deskriptor einer Pipe", "Ordner"})
      QTest::newRow(a) << QString::fromUtf8(a);
  }
  void keineGewoehnlicheDatei() {
    QFETCH(QString, art);
    QTemporaryDir d;
    QString ziel;
    // The temporary file is removed while still open, so its /proc/self/fd entry points at a
    // deleted file.
    QTemporaryFile geloescht(d.filePath("weg.XXXXXX"));
    // The socket server and the pipe ends are declared outside the branches so that they stay
    // alive until the end of the test.
    QLocalServer socket;
    int rohr[2] = {-1, -1};
    if (art == "Gerät") {
      ziel = "/dev/null";
    } else if (art == "Pipe") {
      ziel = d.filePath("rohr");
      QCOMPARE(::mkfifo(QFile::encodeName(ziel).constData(), 0600), 0);
    } else if (art == "Socket") {
      ziel = d.filePath("sock");
      QVERIFY(socket.listen(ziel));
    } else if (art == "Deskriptor einer gelöschten Datei") {
      QVERIFY(geloescht.open());
      QVERIFY(QFile::remove(geloescht.fileName()));
      ziel = QStringLiteral("/proc/self/fd/%1").arg(geloescht.handle());
    } else if (art == "Deskriptor einer Pipe") {
      QCOMPARE(::pipe(rohr), 0);
      ziel = QStringLiteral("/proc/self/fd/%1").arg(rohr[1]);
    } else {
      ziel = d.filePath("ordner");
      QVERIFY(QDir().mkdir(ziel));
    }
    struct stat vorher {};
    // lstat describes the entry itself without following it, which matters for the /proc/self/fd
    // entries because they are links.
    QCOMPARE(::lstat(QFile::encodeName(ziel).constData(), &vorher), 0);
    const QStringList eintraege = QDir(d.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    QString fehler;
    QVERIFY(!dateiErsetzen(ziel, "Bericht", &fehler, {}));
    // The message must start with the path as given, followed by "\r", not with a resolved path.
    QVERIFY2(fehler.startsWith(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden.\r").arg(ziel)), qPrintable(fehler));
    QVERIFY2(fehler.contains(art == "Ordner" ? "ein Ordner" : "keine gewöhnliche Datei"), qPrintable(fehler));
    // A special file must not be reported as a full disk.
    QVERIFY2(!fehler.contains("voll"), qPrintable(fehler));
    // the check before the work says the same
    QCOMPARE(Schreibschutz{}.abgelehnt(ziel), fehler);

    struct stat nachher {};
    QCOMPARE(::lstat(QFile::encodeName(ziel).constData(), &nachher), 0);
    // An unchanged inode and mode show that the entry was neither replaced nor turned into a
    // regular file.
    QCOMPARE(nachher.st_ino, vorher.st_ino);
    QCOMPARE(nachher.st_mode, vorher.st_mode);
    QCOMPARE(QDir(d.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), eintraege);  // no "… (deleted)"
    // Only the pipe case opens descriptors, and only then is rohr[0] no longer -1.
    if (rohr[0] >= 0) {
      ::close(rohr[0]);
      ::close(rohr[1]);
    }
  }

  // Another process flips the target's folder between a harmless folder and the data folder
  // while files are written: the database and the settings are never replaced, whatever
  // moment the flip hits.
  void ordnerWechseltWaehrendDesSchreibens() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Schreibschutz schutz = schreibschutz(dc);
    QTemporaryDir aussen;
    QVERIFY(QDir().mkdir(aussen.filePath("harmlos")));
    const QByteArray wechsel = QFile::encodeName(aussen.filePath("wechsel"));
    const QByteArray neu = QFile::encodeName(aussen.filePath("wechsel.neu"));
    const QByteArray harmlos = QFile::encodeName(aussen.filePath("harmlos"));
    const QByteArray daten = QFile::encodeName(u.daten());
    QCOMPARE(::symlink(harmlos.constData(), wechsel.constData()), 0);
    // stat follows links, so this identifies the database file itself. A replacement by rename
    // would give it a new inode, and a write in place would change its size.
    auto kennung = [](const QString& pfad) {
      struct stat s {};
      ::stat(QFile::encodeName(pfad).constData(), &s);
      return qMakePair(quint64(s.st_ino), qint64(s.st_size));
    };
    const auto db = kennung(dc.StringDatenbank);
    const QByteArray dbInhalt = dateiinhalt(dc.StringDatenbank);
    const QByteArray ini = dateiinhalt(u.daten() + "/Belvoro.ini");

    std::atomic<bool> fertig{false};
    // Builds the new link under "wechsel.neu" and renames it over "wechsel". The rename swaps the
    // link in one step, so "wechsel" always exists and points at one folder or the other.
    std::thread umschalter([&] {
      for (bool aufDaten = true; !fertig; aufDaten = !aufDaten) {
        ::unlink(neu.constData());
        if (::symlink(aufDaten ? daten.constData() : harmlos.constData(), neu.constData()) == 0)
          ::rename(neu.constData(), wechsel.constData());
      }
    });
    int geschrieben = 0, abgelehnt = 0;
    for (int i = 0; i < 400; ++i) {
      QString fehler;
      // Odd i aims at the database name and even i at the settings, so 400 tries hit each 200
      // times.
      const QString name = i % 2 ? QStringLiteral("QEL_ZV_X.IB") : QStringLiteral("Belvoro.ini");
      // A write that succeeds must have landed in the harmless folder. Failures other than the
      // refusal phrase, for example from the folder changing mid-call, are counted in neither
      // total.
      if (dateiErsetzen(aussen.filePath("wechsel/") + name, "Spalte;Betrag\r\n", &fehler, schutz)) ++geschrieben;
      else if (fehler.contains("kann nicht als Ziel verwendet werden")) ++abgelehnt;
    }
    // The thread reads fertig only between flips, so join returns after at most one more flip.
    fertig = true;
    umschalter.join();
    QCOMPARE(kennung(dc.StringDatenbank), db);
    QCOMPARE(dateiinhalt(dc.StringDatenbank), dbInhalt);
    QCOMPARE(dateiinhalt(u.daten() + "/Belvoro.ini"), ini);
    // At least one try must have ended either way; otherwise the loop would prove nothing about
    // the race.
    QVERIFY(geschrieben + abgelehnt > 0);
    // nothing half-done stays behind in either folder
    for (const QString& o : {u.daten(), aussen.filePath("harmlos")})
      for (const QString& n : QDir(o).entryList(QDir::Files | QDir::Hidden)) QVERIFY2(!(n.startsWith(QLatin1Char('.')) && n.endsWith(".neu")), qPrintable(n));
  }
};

// Creates the application object the GUI classes need and runs every private slot, each _data slot
// feeding its test row by row.
QTEST_MAIN(TestAusgabeschutz)
#include "tst_ausgabeschutz.moc"
