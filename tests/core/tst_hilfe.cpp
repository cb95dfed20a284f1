// Help documents, learning videos and remote support: where the files are looked up,
// what reaches the shell, and what the user is told when something is missing.
#include "TestUmgebung.h"
#include "common/Codec1252.h"
#include "hilfe/Hilfe.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

// Registers the document enum with the meta-type system so it can be a QTest data column and be
// read with QFETCH.
Q_DECLARE_METATYPE(zv::hilfe::Dokument)

namespace {

// Creates the parent folders first. A failed open marks the test failed but returns only from this
// helper, so the caller goes on.
void dateiAnlegen(const QString& pfad, const QByteArray& inhalt = "%PDF-1.4\n") {
  QDir().mkpath(QFileInfo(pfad).absolutePath());
  QFile f(pfad);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(inhalt);
}

// Appends one line to the settings file in the database folder, reading and rewriting the whole
// file; both the read and the write must succeed.
void einstellungSetzen(TForm_DataCon& dc, const QString& zeile) {
  const QString ini = dc.datenbankOrdner() + dateinamen::Einstellungen;
  TextFileResult r = readLines1252(ini);
  QVERIFY(r.ok);
  r.lines << zeile;
  QVERIFY(writeLines1252(ini, r.lines));
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content.
QByteArray inhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestHilfe : public QObject {
  Q_OBJECT
 private slots:
  void dokumente_data() {
    QTest::addColumn<hilfe::Dokument>("dokument");
    QTest::addColumn<QString>("datei");
    QTest::newRow("Buchungen") << hilfe::Dokument::Buchungen << "QELZVBuchungen.pdf";
    QTest::newRow("Kontenplan") << hilfe::Dokument::Kontenplan << "QELZVKontenplan.pdf";
    QTest::newRow("Handbuch") << hilfe::Dokument::Handbuch << "QELZVHandbuch.pdf";
  }

  // The database lies in the shared data folder: its "Hilfe" folder is used, and a copy
  // beside the program is ignored.
  void dokumente() {
    // The database must lie in the shared data folder, and the expected path is that folder's
    // Hilfe subfolder plus the file name.
    QFETCH(hilfe::Dokument, dokument);
    QFETCH(QString, datei);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    QCOMPARE(QFileInfo(dc.StringDatenbank).absolutePath(), u.daten());
    const QString erwartet = u.daten() + QStringLiteral("/Hilfe/") + datei;
    QCOMPARE(hilfe::dokumentPfad(dc, dokument), erwartet);

    QFile::remove(erwartet);
    // Removes the shared copy and places one beside the program; the open must still fail without
    // calling the shell.
    dateiAnlegen(u.programm() + QStringLiteral("/Hilfe/") + datei);
    QVERIFY(!hilfe::dokumentOeffnen(dc, dokument));
    QVERIFY(u.shell.aufrufe.isEmpty());
    // The single message names the file and the folder with native separators, with two carriage
    // returns between the sentences.
    QCOMPARE(u.meldungen.texte,
             QStringList{QStringLiteral("Das Hilfedokument \"%1\" wurde im Ordner \"%2\" nicht gefunden.\r\r"
                                        "Beim nächsten Programmstart legt das Programm es dort wieder an.")
                             .arg(datei, QDir::toNativeSeparators(u.daten() + QStringLiteral("/Hilfe/")))});

    // Messages accumulate in the fake, so they are cleared before the successful open.
    u.meldungen.texte.clear();
    dateiAnlegen(erwartet);
    QVERIFY(hilfe::dokumentOeffnen(dc, dokument));
    // With the file present, the shell receives exactly that path and nothing is shown.
    QCOMPARE(u.shell.aufrufe, QStringList{erwartet});
    QVERIFY(u.meldungen.texte.isEmpty());
  }

  // A document that the desktop cannot show is not passed over in silence.
  void dokumentNichtGeoeffnet() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const QString pfad = hilfe::dokumentPfad(dc, hilfe::Dokument::Handbuch);
    dateiAnlegen(pfad);
    // The fake shell now reports failure, so the open returns false after a single call.
    u.shell.ergebnis = false;
    QVERIFY(!hilfe::dokumentOeffnen(dc, hilfe::Dokument::Handbuch));
    QCOMPARE(u.shell.aufrufe, QStringList{pfad});
    QCOMPARE(u.meldungen.texte, QStringList{hilfe::nichtGeoeffnetMeldung(pfad)});
    QVERIFY(u.meldungen.texte.first().contains(QStringLiteral("konnte nicht geöffnet werden")));
  }

  // Rows give the settings line to add (empty: none) and the address expected at the shell (empty:
  // refused). A lower-case key is accepted, and blanks around the value are dropped.
  void video_data() {
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("uebergeben");
    QTest::newRow("keine Zeile") << QString() << QString();
    QTest::newRow("leer") << "HILFEVIDEO=" << QString();
    QTest::newRow("https") << "HILFEVIDEO=https://videos.example.org/belvoro"
                           << "https://videos.example.org/belvoro";
    QTest::newRow("Blanks, Kleinschreibung") << "hilfevideo= http://example.org/v?a=1 "
                                             << "http://example.org/v?a=1";
    // An address must not start a program or open a local file.
    QTest::newRow("Datei") << "HILFEVIDEO=file:///bin/sh" << QString();
    // A Windows program path is refused just like a file address.
    QTest::newRow("Programm") << "HILFEVIDEO=C:\\Windows\\system32\\cmd.exe" << QString();
  }
  void video() {
    QFETCH(QString, zeile);
    QFETCH(QString, uebergeben);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    if (!zeile.isEmpty()) einstellungSetzen(dc, zeile);
    // Returns true exactly when an address reached the shell. Every refusal, including a missing
    // or empty setting, shows KeinVideoMeldung once.
    QCOMPARE(hilfe::videoOeffnen(dc), !uebergeben.isEmpty());
    if (uebergeben.isEmpty()) {
      QVERIFY(u.shell.aufrufe.isEmpty());
      QCOMPARE(u.meldungen.texte, QStringList{hilfe::KeinVideoMeldung});
    } else {
      QCOMPARE(u.shell.aufrufe, QStringList{uebergeben});
      QVERIFY(u.meldungen.texte.isEmpty());
    }
  }

  // "Nein" starts nothing, even where the program is there.
  void fernwartungNein() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // The support program exists, so only the answer prevents the start.
    dateiAnlegen(u.daten() + QStringLiteral("/Hilfe/QEL_Support"));
    // The queued false answers the confirmation question; the expected text is that question
    // alone.
    u.meldungen.antworten << false;
    QVERIFY(!hilfe::fernwartungStarten(dc));
    QVERIFY(u.shell.aufrufe.isEmpty());
    QCOMPARE(u.meldungen.texte,
             QStringList{QStringLiteral(
                 "Diese Funktion bietet Ihnen eine Fernwartungsunterstützung durch den Progammhersteller. "
                 "\r\rRufen Sie diese Funktion nur auf, wenn Sie von der Anwenderhotline der Firma QEL "
                 "Software hierzu aufgefordert werden.\r\rWollen Sie fortfahren?")});
  }

  void fernwartungJa_data() {
    QTest::addColumn<QString>("zeile");        // setting, "%D" the data folder
    QTest::addColumn<QString>("programm");     // file laid out below the data folder (empty: none)
    QTest::addColumn<QString>("erwartet");     // below the data folder
    // Both default rows resolve to the Hilfe default. The second lays out no file, so the start
    // must fail there. In the Windows row the backslash becomes a forward slash.
    QTest::newRow("Vorgabe") << QString() << "Hilfe/QEL_Support" << "Hilfe/QEL_Support";
    QTest::newRow("Vorgabe fehlt") << QString() << QString() << "Hilfe/QEL_Support";
    QTest::newRow("relativ") << "FERNWARTUNG=Hilfe/fern.sh" << "Hilfe/fern.sh" << "Hilfe/fern.sh";
    QTest::newRow("Windows-Trenner") << "FERNWARTUNG=Hilfe\\fern.sh" << "Hilfe/fern.sh" << "Hilfe/fern.sh";
    // %D is replaced by the data folder before writing, which makes this setting an absolute path.
    QTest::newRow("absolut") << "FERNWARTUNG=%D/anders/support" << "anders/support" << "anders/support";
  }
  void fernwartungJa() {
    QFETCH(QString, zeile);
    QFETCH(QString, programm);
    QFETCH(QString, erwartet);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // A setting is written only in rows that have one, with %D filled in.
    if (!zeile.isEmpty()) einstellungSetzen(dc, QString(zeile).replace(QStringLiteral("%D"), u.daten()));
    if (!programm.isEmpty()) dateiAnlegen(u.daten() + QLatin1Char('/') + programm, "#!/bin/sh\n");
    const QString pfad = u.daten() + QLatin1Char('/') + erwartet;
    // The resolved path is checked first, regardless of whether the file exists.
    QCOMPARE(hilfe::fernwartungsprogramm(dc), pfad);
    u.meldungen.antworten << true;
    QCOMPARE(hilfe::fernwartungStarten(dc), !programm.isEmpty());
    // The question is asked in every row, also when the program is missing.
    QCOMPARE(u.meldungen.fragen.size(), 1);
    if (programm.isEmpty()) {
      QVERIFY(u.shell.aufrufe.isEmpty());
      // A missing program leads to fernwartungFehltMeldung after the question, so it is the last
      // text.
      QCOMPARE(u.meldungen.texte.last(), hilfe::fernwartungFehltMeldung(pfad));
    } else {
      QCOMPARE(u.shell.aufrufe, QStringList{pfad});
      // With the program present, the question is the only text shown.
      QCOMPARE(u.meldungen.texte.size(), 1);
    }
  }

  void kapitel() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // Without the HTML manual, nothing reaches the shell and one message is shown.
    QVERIFY(!hilfe::kapitelOeffnen(dc, QStringLiteral("buchungen")));
    QVERIFY(u.shell.aufrufe.isEmpty());
    QCOMPARE(u.meldungen.texte.size(), 1);
    const QString html = u.daten() + QStringLiteral("/Hilfe/QELZVHandbuch.html");
    dateiAnlegen(html, "<html></html>");
    QVERIFY(hilfe::kapitelOeffnen(dc, QStringLiteral("buchungen")));
    // The shell receives the manual as a file URL with the chapter appended as a fragment, ending
    // in "QELZVHandbuch.html#buchungen".
    QCOMPARE(u.shell.aufrufe, QStringList{QUrl::fromLocalFile(html).toString() + QStringLiteral("#buchungen")});
    // Nothing shows it: the message says where the manual is.
    u.shell.ergebnis = false;
    u.meldungen.texte.clear();
    QVERIFY(!hilfe::kapitelOeffnen(dc, QStringLiteral("buchungen")));
    QCOMPARE(u.meldungen.texte, QStringList{hilfe::handbuchNichtGeoeffnetMeldung(html)});
    // The message must name the manual with native separators.
    QVERIFY(u.meldungen.texte.first().contains(QDir::toNativeSeparators(html)));
  }

  // Every window and tab leads to a chapter that the manual really has.
  void kapitelDerFenster_data() {
    QTest::addColumn<QString>("anker");
    // One row per window class name and one per tab 1 to 4, each holding the anchor that
    // kapitelFuer or kapitelFuerReiter returns.
    for (const char* fenster :
         {"TForm_System_Registrier", "TForm_System_Verein_wechseln", "TForm_System_Pass_aendern",
          "TForm_System_Wirtschaftsjahr", "TForm_System_Neues_Jahr", "TForm_System_Eroefnung_Aktualisieren",
          "TForm_System_Jahr_wechseln", "TForm_System_loeschen_Verein_Jahr", "TForm_Buchung_Konto_Eroeffnen",
          "TForm_Buchung_FinKto_Wechsel", "TForm_Buchung_Konto_Anpassen", "TForm_Buchung_Konto_Auswaehlen",
          "TForm_Buchung_Buchungsbestaetigung", "TForm_Buchung_Sortieren", "TForm_System_Datensicherung",
          "TForm_System_ProgrammEnde", "TForm_System_Update", "TForm_System_Hilfe", "TForm_Journal_Finanzkonten",
          "TForm_Buchung_Kontoauszug", "TForm_Buchung_CsvZuordnung", "TForm_Zuwendungen",
          "TForm_Zuwendungen_Steuerdaten", "TForm_Haushaltsplan", "TForm_Haushalt_Start", "TForm_Haushalt_Beschluss",
          "TForm_Haushalt_Nachtrag", "TForm_Haushalt_Unterpositionen", "TForm_Steuer"})
      QTest::newRow(fenster) << hilfe::kapitelFuer(QString::fromLatin1(fenster));
    for (int reiter = 1; reiter <= 4; ++reiter)
      QTest::newRow(qPrintable(QStringLiteral("Reiter %1").arg(reiter))) << hilfe::kapitelFuerReiter(reiter);
  }
  void kapitelDerFenster() {
    QFETCH(QString, anker);
    // An empty anchor fails at once, so a window without a chapter is caught.
    QVERIFY(!anker.isEmpty());
    QString quellen;
    // Reads every HTML file of the help sources, found relative to the fixture folder, and joins
    // them into one text.
    const QDir docs(QStringLiteral(ZV_FIXTURES "/../../docs/hilfe"));
    for (const QString& datei : docs.entryList({QStringLiteral("*.html")})) quellen += QString::fromUtf8(inhalt(docs.filePath(datei)));
    QVERIFY(!quellen.isEmpty());
    // The anchor must appear as an exact <a name="..."></a> tag.
    QVERIFY2(quellen.contains(QStringLiteral("<a name=\"%1\"></a>").arg(anker)), qPrintable(anker));
  }

  // Shipped files fill gaps at every start and replace their older copies after an
  // update; the user's own files in the folder stay as they are.
  void auslegen() {
    QTemporaryDir tmp;
    const QString quelle = tmp.filePath(QStringLiteral("quelle")), ziel = tmp.filePath(QStringLiteral("Hilfe"));
    // The source holds a newer manual and an image in a subfolder. The target holds an older
    // manual and a user file the source lacks.
    dateiAnlegen(quelle + QStringLiteral("/QELZVHandbuch.pdf"), "neu");
    dateiAnlegen(quelle + QStringLiteral("/bilder/bild.png"), "png");
    dateiAnlegen(ziel + QStringLiteral("/QELZVHandbuch.pdf"), "alt");
    dateiAnlegen(ziel + QStringLiteral("/Notizen.txt"), "meins");

    // Without replacing, only the files missing in the target are copied, and the result lists
    // them as paths relative to the folder.
    QCOMPARE(hilfe::dokumenteAuslegen(quelle, ziel, false), QStringList{QStringLiteral("bilder/bild.png")});
    QCOMPARE(inhalt(ziel + QStringLiteral("/QELZVHandbuch.pdf")), QByteArray("alt"));
    QCOMPARE(inhalt(ziel + QStringLiteral("/bilder/bild.png")), QByteArray("png"));

    // With replacing, both shipped files are copied; the list is sorted first because its order is
    // not part of the comparison.
    QStringList erneuert = hilfe::dokumenteAuslegen(quelle, ziel, true);
    erneuert.sort();
    QCOMPARE(erneuert, (QStringList{QStringLiteral("QELZVHandbuch.pdf"), QStringLiteral("bilder/bild.png")}));
    QCOMPARE(inhalt(ziel + QStringLiteral("/QELZVHandbuch.pdf")), QByteArray("neu"));
    // The replaced file must remain writable after the copy.
    QVERIFY(QFileInfo(ziel + QStringLiteral("/QELZVHandbuch.pdf")).isWritable());
    QCOMPARE(inhalt(ziel + QStringLiteral("/Notizen.txt")), QByteArray("meins"));
    // No side file named after the manual with ".neu" remains after the replacement.
    QVERIFY(!QFileInfo::exists(ziel + QStringLiteral("/QELZVHandbuch.pdf.neu")));

    // A missing source folder copies nothing and returns an empty list.
    QVERIFY(hilfe::dokumenteAuslegen(tmp.filePath(QStringLiteral("fehlt")), ziel, true).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestHilfe)
#include "tst_hilfe.moc"
