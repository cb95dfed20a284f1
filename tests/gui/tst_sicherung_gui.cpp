// Backup to a file, restore of a year, export, the automatic copy and the program end,
// driven through the main window with scripted messages and file choices.
#include "SkriptMaster.h"
#include "backup/Datensicherung.h"
#include "belege/Belege.h"
#include "gui/app/Unit_System_ProgrammEnde.h"
#include "gui/backup/Unit_System_Datensicherung.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/common/HilfePanel.h"
#include "gui/common/MenueButton.h"

#include <QBuffer>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>

using namespace zv;
using namespace zv::test;

namespace {

// Tests backup, export, restore, the automatic copy and the program end through a main window
// built by the Programm<> fixture. SportUndSpiel creates one club with a booking and attaches a
// FakeFileChooser. It queues the club-selection answer, runs the start-up, then clears the
// collected messages and shown-dialog names, so each test sees only its own. Before clicking a
// command, tests queue file choices in wahl.antworten and dialog scripts in master.antworten.
// Afterwards they check messages, suggested file names, written files and database counts read
// through u.zahl.
const QString SicherungHinweis = QStringLiteral(
    "Bitte legen Sie im folgenden Fenster den Dateiname und den Pfad für die Datensicherung fest.");
const QString ExportHinweis = QStringLiteral(
    "Bitte legen Sie im folgenden Fenster den Dateiname und den Pfad für die Exportdatei fest.");
// Shown after every successful backup or export. With receipts it is only the start of a longer
// message (sicherungNimmtBelegeMit).
const QString Erfolg = QStringLiteral("Sicherung wurde erfolgreich durchgeführt.");
const QString Festgeschrieben = QStringLiteral("Die Buchungsdaten wurden erfolgreich festgeschrieben.");
// Uses "\r" as the line break, as the program's message texts do.
const QString KeineSicherung = QStringLiteral(
    "Datei kann nicht geladen werden.\rBei der ausgewählten Datei handelt es sich um keine "
    "Sicherungsdatei des QEL Belvoros.");
// The dialog names as they appear in master.gezeigt once the dialog has been shown.
const QString Wiederherstellen = QStringLiteral("TForm_System_Datensicherung");
const QString ProgrammEnde = QStringLiteral("TForm_System_ProgrammEnde");
// Club number shared by the fixture, the automatic copy names and every SQL filter below.
const QString Nummer = QStringLiteral("500001");

// Returns the first line as Latin-1 text without surrounding whitespace, or "<fehlt>" if the file
// cannot be opened, so the failed comparison shows a readable value.
QString ersteZeile(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<fehlt>");
  return QString::fromLatin1(f.readLine()).trimmed();
}

// "Sport & Spiel e.V." with one booking in 2024, loaded at start-up.
struct SportUndSpiel : Programm<> {
  // Each file dialog takes the next queued path. abbrechenSchreibtNichts clicks with nothing
  // queued and expects the command to write nothing.
  FakeFileChooser wahl;
  SportUndSpiel() {
    // The club must exist before starten(), so the queued answer can load it during start-up.
    vereinAnlegen(dc(), QStringLiteral("Sport & Spiel e.V."), Nummer, true);
    master.DateiwahlSetzen(wahl);
    master.antworten << laden(Nummer, QStringLiteral("Kassenwart"));
    starten();
    // Drops what start-up produced, so tests compare only their own messages and dialogs.
    meldungen().texte.clear();
    master.gezeigt.clear();
  }
  // Paths in the fixture's temporary folder u.tmp, away from the database folder.
  QString ziel(const QString& name) const { return u.tmp.path() + QLatin1Char('/') + name; }
  // Path of an automatic copy: the database folder, then "Backup/", the club number, "_" and the
  // slot. Slot 1 ends in "Backup/500001_1". No separator is added after datenbankOrdner(), so that
  // path must already end in one.
  QString automatisch(int platz) {
    return dc().datenbankOrdner() + QStringLiteral("Backup/") + Nummer + QLatin1Char('_') +
           QString::number(platz);
  }
  // Counts this club's bookings that match an SQL condition inserted as written. The default "1"
  // counts them all.
  qint64 buchungen(const char* bedingung = "1") {
    return u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '") +
                  Nummer + QStringLiteral("' AND ") + QLatin1String(bedingung));
  }
  // The lowest account number of area 'F' in the live chart of accounts. It serves as the
  // financial account of bookings the tests add.
  int finKto() {
    return int(u.zahl(QStringLiteral("SELECT MIN(KONTONUMMER) FROM QELZV_KONTENPLAN_LIVE WHERE "
                                     "VEREINSNUMMER = '") +
                      Nummer + QStringLiteral("' AND VEREINSBEREICH_KURZ = 'F'")));
  }
  // A backup file of the current state, written as the command does.
  QString sichern(const QString& name) {
    // Queues the path, clicks the command, then clears the hint and success messages, so the
    // caller starts with none.
    wahl.antworten << ziel(name);
    master.SpeedButtonDatenSichern->click();
    meldungen().texte.clear();
    return ziel(name);
  }
};

// Program-end dialog answers.
Antwort ende(bool festschreiben, bool sicherung, bool mitOk) {
  // Script for the program-end dialog. It sets both radio groups, then either clicks the button
  // captioned "OK / Programm beenden" or closes the window. The rows of programmEnde_data expect
  // the choices to take effect both ways.
  return als<TForm_System_ProgrammEnde>([=](TForm_System_ProgrammEnde& f) {
    (festschreiben ? f.RadioButton_festschreiben_Ja : f.RadioButton_festschreiben_Nein)->click();
    (sicherung ? f.RadioButton_Sicherung_Ja : f.RadioButton_Sicherung_Nein)->click();
    if (mitOk)
      f.CornerButtonAbbrechen->click();
    else
      f.close();
  });
}

}  // namespace

class TestSicherungGui : public QObject {
  Q_OBJECT
 private slots:
  // Each test must start with no modal dialog open.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  // --- backup and export to a chosen file

  void inDateiSichern_data() {
    // The trailing underscore is needed because export is a C++ keyword.
    QTest::addColumn<bool>("export_");
    QTest::addColumn<QString>("hinweis");
    QTest::addColumn<QString>("vorschlag");
    QTest::addColumn<QString>("kopf");
    // The suggested name comes from the club name with "&" and "." removed. "Sport & Spiel e.V."
    // thus becomes "Sport  Spiel eV", with two spaces where the "&" stood.
    QTest::newRow("Daten sichern") << false << SicherungHinweis
                                   << "ZV Sicherungsdatei Sport  Spiel eV.ZVS"
                                   << "Sicherungsdatei QEL Software / Belvoro";
    QTest::newRow("Buchungsdaten exportieren")
        << true << ExportHinweis << "ZV_Datenexport_Sport  Spiel eV.TXT"
        << "Belenummer\tDatum\tBetrag\tFinanzkontonummer";
  }
  void inDateiSichern() {
    QFETCH(bool, export_);
    QFETCH(QString, hinweis);
    QFETCH(QString, vorschlag);
    QFETCH(QString, kopf);
    SportUndSpiel p;
    MenueButton* befehl = export_ ? p.master.SpeedButtonExport : p.master.SpeedButtonDatenSichern;
    QVERIFY(befehl->isEnabled());
    // The chosen name does not follow the suggestion's extension; the file goes wherever the
    // chooser says.
    const QString datei = p.ziel(QStringLiteral("gewaehlt.dat"));
    p.wahl.antworten << datei;
    befehl->click();
    // vorschlaege records each name the command suggested to the chooser.
    QCOMPARE(p.wahl.vorschlaege, QStringList{vorschlag});
    // The hint comes before the chooser, and the success message after writing.
    QCOMPARE(p.meldungen().texte, (QStringList{hinweis, Erfolg}));
    QVERIFY2(ersteZeile(datei).startsWith(kopf), qPrintable(ersteZeile(datei)));
    // After success, no work file is left in the database folder.
    QVERIFY(!QFile::exists(arbeitsdateiPfad(p.dc())));
    // A second run over the existing file replaces it (the save dialog asked).
    QFile::resize(datei, 3);
    p.wahl.antworten << datei;
    befehl->click();
    QVERIFY(QFileInfo(datei).size() > 3);
  }

  // "Daten sichern" of a club with receipts writes them beside the backup; the export does not.
  void sicherungNimmtBelegeMit() {
    SportUndSpiel p;
    // A tiny white PNG serves as the receipt image.
    QImage bild(4, 4, QImage::Format_RGB32);
    bild.fill(Qt::white);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QVERIFY(bild.save(&png, "PNG"));
    // A booking that is not a reversal, since STORNOSCHLUESSEL is empty.
    const qint64 buchung = p.u.zahl(QStringLiteral("SELECT MIN(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '") +
                                    Nummer + QStringLiteral("' AND STORNOSCHLUESSEL IS NULL"));
    // An empty error text means the receipt was attached.
    QCOMPARE(belege::anhaengen(p.dc(), buchung, {{QStringLiteral("quittung.png"), png.data()}}), QString());
    p.wahl.antworten << p.ziel(QStringLiteral("mit_belegen.ZVS"));
    p.master.SpeedButtonDatenSichern->click();
    // The message names every file of the set and where it lies.
    QCOMPARE(p.meldungen().texte.size(), 2);
    QCOMPARE(p.meldungen().texte[0], SicherungHinweis);
    // The success text is followed by two "\r" and then the list of files in the set.
    QVERIFY2(p.meldungen().texte[1].startsWith(Erfolg + QStringLiteral("\r\rZur Sicherung gehören")), qPrintable(p.meldungen().texte[1]));
    for (const char* name : {"mit_belegen.ZVS", "mit_belegen.ZVB"})
      QVERIFY2(p.meldungen().texte[1].contains(QLatin1String(name)), qPrintable(p.meldungen().texte[1]));
    // The receipt file is larger than the PNG alone, so it holds at least that data.
    QVERIFY(QFileInfo(p.ziel(QStringLiteral("mit_belegen.ZVB"))).size() > png.size());
    p.meldungen().texte.clear();
    p.wahl.antworten << p.ziel(QStringLiteral("export.txt"));
    p.master.SpeedButtonExport->click();
    QCOMPARE(p.meldungen().texte, (QStringList{ExportHinweis, Erfolg}));
    // The export writes no receipt file next to its target.
    QVERIFY(!QFileInfo::exists(p.ziel(QStringLiteral("export.ZVB"))));
  }

  void abbrechenSchreibtNichts_data() {
    QTest::addColumn<bool>("export_");
    QTest::addColumn<QString>("hinweis");
    QTest::newRow("Daten sichern") << false << SicherungHinweis;
    QTest::newRow("Buchungsdaten exportieren") << true << ExportHinweis;
  }
  void abbrechenSchreibtNichts() {
    QFETCH(bool, export_);
    QFETCH(QString, hinweis);
    SportUndSpiel p;
    const QStringList vorher = QDir(p.u.tmp.path()).entryList(QDir::Files);
    (export_ ? p.master.SpeedButtonExport : p.master.SpeedButtonDatenSichern)->click();
    // The chooser was offered a name once and got no answer, so only the hint shows and the
    // temporary folder keeps the same files.
    QCOMPARE(p.wahl.vorschlaege.size(), 1);
    QCOMPARE(p.meldungen().texte, QStringList{hinweis});
    QCOMPARE(QDir(p.u.tmp.path()).entryList(QDir::Files), vorher);
    QVERIFY(!QFile::exists(arbeitsdateiPfad(p.dc())));
  }

  // The database and the program's own files are refused as targets before anything is
  // written; the database and the bookings stay as they were.
  void eigeneDateiAlsZiel_data() {
    QTest::addColumn<bool>("export_");
    QTest::addColumn<QString>("datei");
    QTest::newRow("Daten sichern auf die Arbeitsdatei") << false << "ZV_DATENSICHERUNG.ZV";
    // An empty name stands for the database file itself, StringDatenbank.
    QTest::newRow("Daten sichern auf die Datenbank") << false << "";
    QTest::newRow("Buchungsdaten exportieren auf die Arbeitsdatei") << true << "ZV_DATENSICHERUNG.ZV";
    QTest::newRow("Buchungsdaten exportieren auf die Datenbank") << true << "";
  }
  void eigeneDateiAlsZiel() {
    QFETCH(bool, export_);
    QFETCH(QString, datei);
    SportUndSpiel p;
    const QString ziel = datei.isEmpty() ? p.dc().StringDatenbank : p.dc().datenbankOrdner() + datei;
    QFile db(p.dc().StringDatenbank);
    QVERIFY(db.open(QIODevice::ReadOnly));
    // A byte snapshot of the database, so the test can prove nothing was written to it.
    const QByteArray vorher = db.readAll();
    db.close();
    const qint64 buchungen = p.buchungen();
    p.wahl.antworten << ziel;
    (export_ ? p.master.SpeedButtonExport : p.master.SpeedButtonDatenSichern)->click();
    QCOMPARE(p.meldungen().texte.size(), 2);
    // zielAbgelehnt builds the expected refusal. It is the second message, after the hint.
    QCOMPARE(p.meldungen().texte[1], zielAbgelehnt(p.dc(), ziel));
    // The refusal starts with the target path in native separators.
    QVERIFY(p.meldungen().texte[1].startsWith(QStringLiteral("Die Datei \"") + QDir::toNativeSeparators(ziel)));
    QVERIFY(!QFile::exists(arbeitsdateiPfad(p.dc())));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), vorher);
    QCOMPARE(p.buchungen(), buchungen);
  }

  // --- restore

  void wiederherstellenDialog() {
    SportUndSpiel p;
    // The dialog already exists after start-up and is examined without the restore command.
    TForm_System_Datensicherung& f = *p.master.Form_System_Datensicherung;
    QCOMPARE(f.size(), QSize(803, 366));
    QCOMPARE(f.windowTitle(), QStringLiteral("QEL Belvoro"));
    QVERIFY(f.hilfe->texte().contains(QStringLiteral(
        "Achtung: Wenn Sie ein Buchungsjahr zurückspeichern, werden die Daten des entsprechenden "
        "Jahres im Programm überschrieben.")));
    f.show();
    QCOMPARE(f.TextVerein->text(), Nummer + QStringLiteral(" Sport & Spiel e.V."));
    QCOMPARE(f.panels->currentWidget(), f.RectangleSicherung1);
    QCOMPARE(f.CornerButtonDateiLaden->text(), QStringLiteral("Sicherungsdatei laden"));
    QCOMPARE(f.CornerButtonJahrWiederherstellen->text(),
             QStringLiteral("Markiertes Jahr aus Sicherung laden"));
    // A cancelled choice loads nothing.
    f.CornerButtonDateiLaden->click();
    QCOMPARE(f.panels->currentWidget(), f.RectangleSicherung1);
    QVERIFY(f.StringDateiname.isEmpty());
    QVERIFY(p.meldungen().texte.isEmpty());
    // Every caption shows whole in the program's style, the long one of the year panel included.
    Q_INIT_RESOURCE(gui);
    QFile stil(QStringLiteral(":/gui/belvoro.qss"));
    QVERIFY(stil.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(stil.readAll()));
    const auto ohneStil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    f.panels->setCurrentWidget(f.RectangleSicherung2);
    // Lets the style and the panel switch take effect before measuring.
    QApplication::processEvents();
    for (QPushButton* b : f.findChildren<QPushButton*>())
      if (b->isVisible()) QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    f.panels->setCurrentWidget(f.RectangleSicherung1);
    f.CornerButtonAbbrechen1->click();
    QVERIFY(!f.isVisible());
  }

  void keineSicherungsdateiBleibtBeiDerDateiwahl() {
    SportUndSpiel p;
    const QString datei = p.ziel(QStringLiteral("brief.txt"));
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Liebe Mitglieder\r\n2024\r\n");
    f.close();
    p.wahl.antworten << datei;
    // The script runs while the command shows the restore dialog, so its checks see the dialog
    // open.
    p.master.antworten << als<TForm_System_Datensicherung>([&](TForm_System_Datensicherung& d) {
      d.CornerButtonDateiLaden->click();
      QCOMPARE(d.panels->currentWidget(), d.RectangleSicherung1);
      // A file that is not a backup keeps the first panel, with an empty year list and the dialog
      // still open.
      QCOMPARE(d.ListBox_Sicherungsauswahl->count(), 0);
      QVERIFY(d.isVisible());
    });
    p.master.SpeedButtonWiederherstellen->click();
    QCOMPARE(p.master.gezeigt, QStringList{Wiederherstellen});
    QCOMPARE(p.meldungen().texte, QStringList{KeineSicherung});
  }

  void jahreNeuesteZuerstUndJahrZurueckladen() {
    SportUndSpiel p;
    // A second year with one booking, so that the backup lists two.
    BuchungZeile b2025 = buchung(p.dc(), p.finKto(), 999, 10.0, QDate(2025, 2, 1));
    b2025.JAHR = 2025;
    tabellen::einfuegen(p.dc().db(), b2025);
    // The backup holds 2024 and 2025 with one booking each.
    const QString datei = p.sichern(QStringLiteral("sicherung.ZVS"));
    // Entered after the backup: the restore takes it away again.
    tabellen::einfuegen(p.dc().db(), buchung(p.dc(), p.finKto(), 999, 77.0, QDate(2024, 5, 5)));
    QCOMPARE(p.buchungen("JAHR = 2024"), 2);

    p.wahl.antworten << datei;
    QStringList eintraege;
    p.master.antworten << als<TForm_System_Datensicherung>([&](TForm_System_Datensicherung& d) {
      d.CornerButtonDateiLaden->click();
      // Loading a valid file switches to the year panel.
      QCOMPARE(d.panels->currentWidget(), d.RectangleSicherung2);
      for (int i = 0; i < d.ListBox_Sicherungsauswahl->count(); ++i)
        eintraege << d.ListBox_Sicherungsauswahl->item(i)->text();
      // Newest year first and preselected: row 0 is 2025, so setCurrentRow(1) picks 2024.
      QCOMPARE(d.ListBox_Sicherungsauswahl->currentRow(), 0);
      d.ListBox_Sicherungsauswahl->setCurrentRow(1);
      d.CornerButtonJahrWiederherstellen->click();
      // The dialog stays open for another year.
      QVERIFY(d.isVisible());
      QCOMPARE(d.panels->currentWidget(), d.RectangleSicherung2);
    });
    p.master.SpeedButtonWiederherstellen->click();
    QCOMPARE(eintraege, (QStringList{"Buchungsjahr: 2025", "Buchungsjahr: 2024"}));
    QCOMPARE(p.meldungen().texte,
             QStringList{QStringLiteral("Das Buchungsjahr 2024 wurde erfolgreich zurückgeladen.")});
    // 2024 is back to its single booking, and 2025 is untouched.
    QCOMPARE(p.buchungen("JAHR = 2024"), 1);
    QCOMPARE(p.buchungen("JAHR = 2025"), 1);
    // The list on screen was rebuilt from the restored year.
    QCOMPARE(p.master.buchungFrame->liste().zeilen.size(), 1);
  }

  // --- automatic copy at a club change

  void automatischeKopieBeimVereinswechsel() {
    SportUndSpiel p;
    // The same club is chosen again. The change writes the copy to slot 1 only and shows no
    // message.
    p.master.antworten << laden(Nummer, QStringLiteral("Kassenwart"));
    p.master.SpeedButtonVereinWechseln->click();
    QCOMPARE(ersteZeile(p.automatisch(1)), QStringLiteral("Sicherungsdatei QEL Software / Belvoro"));
    QVERIFY(!QFile::exists(p.automatisch(2)));
    QVERIFY(p.meldungen().texte.isEmpty());
  }

  void fehlerDerAutomatischenKopieWirdBeimVereinswechselGezeigt() {
    SportUndSpiel p;
    // A file where the Backup folder belongs: the folder cannot be made.
    QFile sperre(p.dc().datenbankOrdner() + QStringLiteral("Backup"));
    QVERIFY(sperre.open(QIODevice::WriteOnly));
    sperre.close();
    p.master.antworten << laden(Nummer, QStringLiteral("Kassenwart"));
    p.master.SpeedButtonVereinWechseln->click();
    // Exactly one error message. The club change then still shows its dialog.
    QCOMPARE(p.meldungen().texte.size(), 1);
    QVERIFY2(p.meldungen().texte[0].startsWith(QStringLiteral("Es ist ein Fehler aufgetreten:")),
             qPrintable(p.meldungen().texte[0]));
    // The club change went on.
    QCOMPARE(p.master.gezeigt, QStringList{QStringLiteral("TForm_System_Verein_wechseln")});
  }

  // --- program end

  void programmEndeDialog() {
    SportUndSpiel p;
    // Fixed at 832 by 441 and shown as a tool window.
    TForm_System_ProgrammEnde& f = *p.master.Form_System_ProgrammEnde;
    QCOMPARE(f.size(), QSize(832, 441));
    QVERIFY(f.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(f.GroupBoxDatensicherung->title(), QStringLiteral("Datensicherung durchführen?"));
    QCOMPARE(f.GroupBoxFestschreiben->title(), QStringLiteral("Buchungen festschreiben?"));
    QCOMPARE(f.CornerButtonAbbrechen->text(), QStringLiteral("OK / Programm beenden"));
    QStringList texte;
    for (const QLabel* l : f.findChildren<QLabel*>()) texte << l->text();
    QVERIFY(texte.contains(QStringLiteral("Programm beenden / Datensicherung und Buchungen festschreiben")));
    QVERIFY(texte.contains(QStringLiteral(
        "Der QEL Belvoro speichert alle eingegebenen Daten automatisch auf Ihrer Festplatte. Dies "
        "bedeutet, dass Ihre Buchungsdaten im Falle eines Defekts Ihrer Festplatte verloren wären. ")));
    QVERIFY(texte.contains(QStringLiteral(
        "Um Ihre Buchhaltung übersichtlich zu halten, werden die automatisch erzeugten "
        "Stornobuchungen im Buchungsrollbalken und in den \"normalen\" Auswertungen nicht "
        "angezeigt. Die Stornobuchungen finden Sie ausschließlich im Bericht \"GOBD / Hauptbuch\".")));
    // Every showing starts from "Nein".
    for (int runde = 0; runde < 2; ++runde) {
      // Each time it is shown, both groups must be back at "Nein", even after "Ja" was clicked the
      // time before.
      f.show();
      QVERIFY(f.RadioButton_Sicherung_Nein->isChecked());
      QVERIFY(f.RadioButton_festschreiben_Nein->isChecked());
      f.RadioButton_Sicherung_Ja->click();
      f.RadioButton_festschreiben_Ja->click();
      QVERIFY(!f.RadioButton_Sicherung_Nein->isChecked());
      f.close();
    }
  }

  void programmEnde_data() {
    QTest::addColumn<bool>("festschreiben");
    QTest::addColumn<bool>("sicherung");
    QTest::addColumn<bool>("mitOk");
    QTest::addColumn<QStringList>("meldungen");
    // Columns: lock, back up, leave by the OK button, and the expected messages in order. The lock
    // confirmation comes first, then the backup hint and success.
    QTest::newRow("beide Ja") << true << true << true
                              << QStringList{Festgeschrieben, SicherungHinweis, Erfolg};
    QTest::newRow("beide Nein") << false << false << true << QStringList{};
    QTest::newRow("nur Festschreiben, Schließfeld")
        << true << false << false << QStringList{Festgeschrieben};
    QTest::newRow("nur Sicherung, Schließfeld")
        << false << true << false << QStringList{SicherungHinweis, Erfolg};
  }
  void programmEnde() {
    QFETCH(bool, festschreiben);
    QFETCH(bool, sicherung);
    QFETCH(bool, mitOk);
    QFETCH(QStringList, meldungen);
    SportUndSpiel p;
    const QString datei = p.ziel(QStringLiteral("ende.ZVS"));
    p.wahl.antworten << datei;
    // Clears GELADEN for all clubs, so the check below shows the program end wrote the mark 'X'
    // back.
    p.dc().db().exec("UPDATE QELZV_VEREIN_STAMM SET GELADEN = NULL");
    p.master.antworten << ende(festschreiben, sicherung, mitOk);
    // The tab 1 quit button opens the program-end dialog, which the queued script answers.
    p.master.SpeedButtonBuchungenBeenden[0]->click();

    QVERIFY(!p.master.isVisible());
    QCOMPARE(p.master.gezeigt, QStringList{ProgrammEnde});
    QCOMPARE(p.meldungen().texte, meldungen);
    // The file chooser is asked only when a backup was chosen.
    QCOMPARE(p.wahl.vorschlaege.size(), sicherung ? 1 : 0);
    QCOMPARE(QFile::exists(datei), sicherung);
    // The fixture's single booking is locked only when locking was chosen.
    QCOMPARE(p.buchungen("FESTGESCHRIEBEN_VON IS NOT NULL"), festschreiben ? 1 : 0);
    // Written back and copied in every case.
    QCOMPARE(p.u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_VEREIN_STAMM WHERE GELADEN = 'X' "
                                     "AND VEREINSNUMMER = '") + Nummer + QLatin1Char('\'')),
             1);
    // The automatic copy in slot 1 is written in every row.
    QCOMPARE(ersteZeile(p.automatisch(1)), QStringLiteral("Sicherungsdatei QEL Software / Belvoro"));
    QVERIFY(!QFile::exists(arbeitsdateiPfad(p.dc())));

    if (festschreiben && sicherung) {
      // The file holds the locked state: unlock, restore from it, locked again.
      p.dc().db().exec("UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = NULL");
      // Datenherstellen restores year 2024 from the file and returns true on success.
      QVERIFY(Datenherstellen(p.dc(), datei, 2024));
      QCOMPARE(p.buchungen("FESTGESCHRIEBEN_VON IS NOT NULL"), 1);
    }
  }

  void programmEndeOhneDialog_data() {
    QTest::addColumn<QString>("fall");
    QTest::newRow("Verein oder Jahr gelöscht") << "gelöscht";
    QTest::newRow("Fehler der automatischen Kopie") << "Kopiefehler";
  }
  void programmEndeOhneDialog() {
    QFETCH(QString, fall);
    SportUndSpiel p;
    const bool kopiefehler = fall == QLatin1String("Kopiefehler");
    if (kopiefehler) {
      QFile sperre(p.dc().datenbankOrdner() + QStringLiteral("Backup"));
      QVERIFY(sperre.open(QIODevice::WriteOnly));
    }
    // With this flag false, closing skips the program-end dialog in both rows.
    p.dc().BooleanFestschreibenProgrammEnde = false;
    p.master.close();
    QVERIFY(!p.master.isVisible());
    QVERIFY(p.master.gezeigt.isEmpty());
    // The error of the automatic copy is swallowed at the end.
    QVERIFY(p.meldungen().texte.isEmpty());
    // The copy exists only when the Backup path was free.
    QCOMPARE(QFile::exists(p.automatisch(1)), !kopiefehler);
  }

  void fehlgeschlagenerStartEndetOhneDialog() {
    // Bare fixture: the club is made, but no answer is queued and start-up has not run yet.
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Sport & Spiel e.V."), Nummer, true);
    // 'Y' must survive, because a failed start writes nothing back.
    p.dc().db().exec("UPDATE QELZV_VEREIN_STAMM SET GELADEN = 'Y'");
    p.dc().BooleanDatenbanktreiberNachinstallieren = true;
    p.starten();
    QTRY_VERIFY(!p.master.isVisible());
    QVERIFY(p.master.gezeigt.isEmpty());
    QVERIFY(p.meldungen().texte.isEmpty());
    // Nothing was written back and no copy made.
    QCOMPARE(p.u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_VEREIN_STAMM WHERE GELADEN = 'Y'")), 1);
    // No Backup folder was created, so no copy was attempted.
    QVERIFY(!QDir(p.dc().datenbankOrdner() + QStringLiteral("Backup")).exists());
  }

  void startabbruchEndetOhneDialog() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Sport & Spiel e.V."), Nummer, true);
    p.dc().db().exec("UPDATE QELZV_VEREIN_STAMM SET GELADEN = 'Y'");
    // As at a real start: no club is current before the selection.
    p.dc().StringAktVereinsNummer.clear();
    p.dc().StringAktVereinsname.clear();
    // Closing the club-selection dialog cancels the start.
    p.master.antworten << schliessen();
    p.starten();
    QTRY_VERIFY(!p.master.isVisible());
    QCOMPARE(p.master.gezeigt, QStringList{QStringLiteral("TForm_System_Verein_wechseln")});
    QCOMPARE(p.meldungen().texte,
             QStringList{QStringLiteral(
                 "Die Funktion wurde abgebrochen. \r\rDas Programm wird daher geschlossen. ")});
    // The club rows were written back: no club loaded, none marked.
    QCOMPARE(p.u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_VEREIN_STAMM WHERE GELADEN IS NOT NULL")), 0);
    // No copy is left in the Backup folder.
    QVERIFY(QDir(p.dc().datenbankOrdner() + QStringLiteral("Backup")).isEmpty());
  }
};

// Creates the application object and runs each private slot, with init before each one.
QTEST_MAIN(TestSicherungGui)
#include "tst_sicherung_gui.moc"
