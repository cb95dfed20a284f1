// Main window: tabs, command buttons, welcome panel and the start-up flow, driven
// with a real data module on a temporary folder and scripted services.
#include "SkriptMaster.h"
#include "common/TestFakes.h"
#include "data/Unit_DataCon.h"
#include "gui/app/ErklaerungsPanel.h"
#include "gui/app/Unit_Master.h"
#include "gui/common/Unit_System_Geduld.h"
#include "gui/app/Unit_System_Starten.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/common/MenueButton.h"
#include "gui/reports/Unit_Journal_Frame_Haupt.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QSet>
#include <QtTest>
#include <memory>
#include <stdexcept>

using namespace zv;
using zv::test::SkriptMaster;

namespace {

// Tests the main window against a real data module built on a temporary folder, with fake message,
// shell, process-scan and clock services. The Start fixture repeats the entry's order of calls:
// the window's FormCreate, construction of the data module, DataConSetzen, the module's
// FormCreate, then DialogeErzeugen. If the module is connected, Start also creates a club and
// queues the answer for the club selection. Tests then call starten(), which shows the window and
// waits for the start-up flow. They check tabs, command buttons, the welcome panel, the repairs
// run at start and the ways start-up ends early. PruefMaster counts the two repairs and can make
// either one throw.
const QString ZweiteInstanzText = QStringLiteral(
    "Das Progranmm läuft bereits auf Ihrem Rechner. Dieser Programmaufruf wird daher beendet.");

// Main window with the repairs observable and, on request, failing.
class PruefMaster : public SkriptMaster {
 public:
  // Raised on every call, including a call that then throws, so it counts attempts. Tests compare
  // it with how often start-up should run the bookings repair.
  int umbuchungenKorrigiert = 0;
  int doppelanlagenGeloescht = 0;
  // When non-empty, the matching override throws this text as std::runtime_error, and the base
  // repair is skipped for that call.
  QString umbuchungenFehler;
  QString doppelanlagenFehler;

 protected:
  // Increments before the failure check, so a failing call still counts. The base implementation
  // runs only when no error text is set.
  void Finanzkontenumbuchungenkorregieren() override {
    ++umbuchungenKorrigiert;
    if (!umbuchungenFehler.isEmpty()) throw std::runtime_error(umbuchungenFehler.toStdString());
    TForm_Master::Finanzkontenumbuchungenkorregieren();
  }
  // Same pattern for the duplicate-account cleanup. normalerStart expects exactly one call per
  // start.
  void DoppelanalgenKontenplanLiveLoeschen() override {
    ++doppelanlagenGeloescht;
    if (!doppelanlagenFehler.isEmpty())
      throw std::runtime_error(doppelanlagenFehler.toStdString());
    TForm_Master::DoppelanalgenKontenplanLiveLoeschen();
  }
};

// Program start as the entry does it: main window, then the data module.
struct Start {
  // Holds the "programm" and "daten" subfolders made in the constructor. QTemporaryDir deletes
  // them when the fixture is destroyed.
  QTemporaryDir ordner;
  // Collects every message text shown through the data module. Tests compare its texte list.
  FakeMessages meldungen;
  FakeShell shell;
  FakeProcessScan prozesse;
  FixedClock uhr;
  // Declared before dc, so the window exists before the module is attached. Members are destroyed
  // in reverse order, so dc goes before master.
  PruefMaster master;
  // Created in the constructor only after master.FormCreate, to keep the entry's order.
  std::unique_ptr<TForm_DataCon> dc;

  // When ordnerBelegt is true, this holds the lock on the data folder's lock file for the
  // fixture's whole life, so the start-up finds the folder taken.
  std::unique_ptr<Datenordnersperre> anderesProgramm;

  // ordnerBelegt: another program holds the data folder.
  explicit Start(bool ordnerBelegt = false) {
    // Both folders are passed to the data module below: the program folder first, the data folder
    // second.
    QDir(ordner.path()).mkpath(QStringLiteral("programm"));
    QDir(ordner.path()).mkpath(QStringLiteral("daten"));
    if (ordnerBelegt) {
      // Value-initialized status that nehmen fills. The fixture only keeps the returned lock.
      Datenordnersperre::Stand stand{};
      anderesProgramm = Datenordnersperre::nehmen(ordner.path() + QStringLiteral("/daten/Belvoro.lock"), stand);
    }
    // Window first and data module second, as the program entry does it.
    master.FormCreate();
    dc = std::make_unique<TForm_DataCon>(TForm_DataCon::Dienste{meldungen, shell, prozesse, uhr},
                                         ordner.path() + QStringLiteral("/programm"),
                                         ordner.path() + QStringLiteral("/daten"));
    // Replaces the module's wait with a no-op, so any wait the module asks for returns at once.
    dc->warten = [](int) {};
    // Attached before the module's FormCreate and before DialogeErzeugen, keeping the entry's
    // order of calls.
    master.DataConSetzen(*dc);
    dc->FormCreate();
    master.DialogeErzeugen();
    // A module that did not connect gets no club and no scripted answer. Its test then expects the
    // start-up to end on its own.
    if (!dc->istVerbunden()) return;
    // A club with a booking, chosen in the club selection: the start-up opens the tabs.
    test::vereinAnlegen(*dc, QStringLiteral("Turnverein"), QStringLiteral("100001"), true);
    // Consumed by the club selection during start-up, giving club number and user name.
    // normalerStart checks that this user name reaches the module.
    master.antworten << test::laden(QStringLiteral("100001"), QStringLiteral("Kassiererin"));
  }

  // Shows the window and waits until the start-up flow has run.
  void starten() {
    // QTRY_VERIFY keeps processing events and retrying until startAbgeschlossen() holds, or fails
    // the test on timeout.
    master.show();
    QTRY_VERIFY(master.startAbgeschlossen());
  }

  // The order matches tabs 1 to 4, so index i is the frame of tab i + 1. The frame column of
  // menuControl_data indexes this list.
  QList<QWidget*> frames() const {
    return {master.buchungFrame, master.journalFrame, master.jahreVereinePanel,
            master.systemPanel};
  }
};

}  // namespace

class TestMaster : public QObject {
  Q_OBJECT
 private slots:
  // Every test must start with no modal dialog open. This catches a dialog left behind by the test
  // before.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  // Each row pairs a 1-based tab number, as used by MenuControl and aktiverReiter, with the index
  // of its frame in Start::frames().
  void menuControl_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("frame");  // index into Start::frames()
    QTest::newRow("Buchungen") << 1 << 0;
    QTest::newRow("Journale") << 2 << 1;
    QTest::newRow("Jahre und Vereine") << 3 << 2;
    QTest::newRow("Datensicherung") << 4 << 3;
  }
  void menuControl() {
    QFETCH(int, tab);
    QFETCH(int, frame);
    Start s;
    // Selects another tab first so the click below always switches. tab % 4 + 1 maps 1 to 2, 2 to
    // 3, 3 to 4 and 4 to 1.
    s.master.MenuControl(tab % 4 + 1);
    // Set after the preselection, so only the click under test can clear it.
    s.dc->StringAbbruchSteuerung = QStringLiteral("Jahr Abbrechen");

    // reiterButtons is 0-based, hence tab - 1.
    s.master.reiterButtons[tab - 1]->click();

    QCOMPARE(s.master.aktiverReiter(), tab);
    // Only the active tab has the "aktiv" property on its button, a shown panel, and a frame that
    // is visible and enabled. Every other tab's panel and frame must be hidden and disabled.
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(s.master.reiterButtons[i]->property("aktiv").toBool(), i == tab - 1);
      QCOMPARE(s.master.reiterPanels[i]->isHidden(), i != tab - 1);
      QWidget* f = s.frames()[i];
      QCOMPARE(f->isHidden(), i != frame);
      QCOMPARE(f->isEnabled(), i == frame);
    }
    // Only the bookings tab clears the token.
    QCOMPARE(s.dc->StringAbbruchSteuerung,
             tab == 1 ? QString() : QStringLiteral("Jahr Abbrechen"));
  }

  // For each tab, the rows give the header caption and the expected object names, captions and
  // group titles of the panel's MenueButtons, in panel order. Captions keep their spacing and
  // hyphen breaks exactly as drawn.
  void befehlsKnoepfe_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("reiter");
    QTest::addColumn<QStringList>("namen");
    QTest::addColumn<QStringList>("texte");
    QTest::addColumn<QStringList>("gruppen");
    QTest::newRow("Buchungen")
        << 1 << "BUCHUNGEN DURCHFÜHREN"
        << QStringList{"SpeedButtonBuchen", "SpeedButtonKontoauszug", "SpeedButtonBelege", "SpeedButtonBuchungAendern",
                       "SpeedButtonBuchungLoeschen", "SpeedButtonBuchungstornieren",
                       "SpeedButtonFinanzkonto", "SpeedButtonKontenplan",
                       "SpeedButtonBuchungenSortieren", "SpeedButtonFestschreiben",
                       "SpeedButtonBuchungAbbrechen", "SpeedButtonHelp",
                       "SpeedButtonBuchungenBeenden_1"}
        << QStringList{"Buchungen erfassen", "Kontoauszug importieren", "Belege zur Buchung", "Buchung ändern", "Buchung löschen",
                       "Buchung stornieren", "Finanzkonto wechseln", "Kontenplan anpassen",
                       "Buchungen sortieren", "         Buchungen festschreiben",
                       "Erfassung beenden", "Hilfe", "Programm beenden"}
        << QStringList{"Buchungen durchführen", "Konten verwalten"};
    QTest::newRow("Journale")
        << 2 << "JOURNALE UND BERICHTE"
        << QStringList{"SpeedButtonVermoegen",     "SpeedButtonGuV", "SpeedButtonKassenbericht",
                       "SpeedButtonFingerabdruck", "SpeedButtonMappe", "SpeedButtonBelegmappe",
                       "SpeedButtonFinJournale",   "SpeedButtonFinSalden",
                       "SpeedButtonJSachJournale", "SpeedButtonSaldenSalden",
                       "SpeedButtonSteuerGrenzen", "SpeedButtonRuecklagenspiegel", "SpeedButtonMittelverwendung",
                       "SpeedButtonHaushalt",
                       "SpeedButtonHauptbuch",     "SpeedButtonKontenplanDrucken",
                       "SpeedButtonBuchungenBeenden_2"}
        << QStringList{"Vermögens- aufstellung", "Gewinn- und Verlustrechnung", "Kassenbericht", "Fingerabdruck prüfen",
                       "Jahresabschluss-Mappe", "Belegmappe",
                       "Finanzkonten Journale", "Finanzkonten Salden", "Sachkonten Journale",
                       "Sachkonten Salden (EÜR)", "Steuerliche Grenzen", "Rücklagen- spiegel", "Mittelver- wendung",
                       "Haushaltsplan", "Hauptbuch / GOBD", "Kontenplan drucken",
                       "Programm beenden"}
        << QStringList{"Jahresabschluss", "Finanzkonten", "Sachkonten", "Steuerliche Sicht", "Haushalt"};
    QTest::newRow("Jahre und Vereine")
        << 3 << "BUCHUNGSJAHRE UND VEREINE VERWALTEN"
        << QStringList{"SpeedButtonVereinWechseln",         "SpeedButtonVereinLoeschen",
                       "SpeedButtonNeuerVerein",            "SpeedButtonBuchungsjahrNeu",
                       "SpeedButtonBuchungsjahrWechseln",   "SpeedButtonJahrLoeschen",
                       "SpeedButtonEroeffnungAktualisieren", "SpeedButton_Wirtschaftsjahr",
                       "SpeedButtonBuchungenBeenden_3"}
        << QStringList{"Verein wechseln", "Verein löschen", "Neuen Verein registrieren",
                       "Neues Jahr anlegen", " Jahr    wechseln", "Buchungsjahr löschen",
                       "Eröffnung aktualisieren", "Abweichendes Wirtschaftsjahr",
                       "Programm beenden"}
        << QStringList{"Vereine verwalten", "Buchungsjahre verwalten",
                       "Jahre und Vereine löschen"};
    QTest::newRow("Datensicherung")
        << 4 << "DATENSICHERUNG UND SYSTEMFUNKTIONEN"
        << QStringList{"SpeedButtonDatenSichern", "SpeedButtonWiederherstellen",
                       "SpeedButtonExport", "SpeedButtonUpdate", "SpeedButtonFernwartung",
                       "SpeedButtonZuwendungen", "SpeedButtonSteuerdaten", "SpeedButtonSteuer", "SpeedButtonBuchungenBeenden_4"}
        << QStringList{"Daten sichern", "Daten wiederherstellen", "Buchungsdaten exportieren",
                       "Update prüfen", "Unterstützung Fernwartung", "Zuwendungs- bestätigungen",
                       "Steuerdaten für Zuwendungen", "Rücklagen und Grenzen", "Programm beenden"}
        << QStringList{"Datensicherung", "Extras", "Zuwendungen", "Steuerliche Sicht"};
  }
  void befehlsKnoepfe() {
    QFETCH(int, tab);
    QFETCH(QString, reiter);
    QFETCH(QStringList, namen);
    QFETCH(QStringList, texte);
    QFETCH(QStringList, gruppen);
    // A bare TForm_Master with no data module and no start-up. The layout checked here is fixed at
    // construction.
    TForm_Master master;
    QCOMPARE(master.reiterButtons[tab - 1]->text(), reiter);
    // Tab buttons are 190 pixels wide and sit edge to edge from x = 20. For example, tab 3 starts
    // at 20 + 2 * 190 = 400.
    QCOMPARE(master.reiterButtons[tab - 1]->width(), 190);
    QCOMPARE(master.reiterButtons[tab - 1]->x(), 20 + (tab - 1) * 190);

    // What the tab's panel really holds, in order.
    QStringList gefundeneNamen, gefundeneTexte, gefundeneGruppen;
    const QWidget* panel = master.reiterPanels[tab - 1];
    // The list comparisons below rely on findChildren returning the buttons in the same order as
    // the expected lists.
    for (const MenueButton* b : panel->findChildren<MenueButton*>()) {
      gefundeneNamen << b->objectName();
      gefundeneTexte << b->text();
      // Only the commands whose features exist work so far.
      static const QStringList fertig = {"Programm beenden", "Verein wechseln",
                                         "Neuen Verein registrieren",
                                         "Abweichendes Wirtschaftsjahr", "Finanzkonto wechseln",
                                         "Kontenplan anpassen", "Kontenplan drucken", "Fingerabdruck prüfen",
                                         "Daten sichern", "Daten wiederherstellen",
                                         "Buchungsdaten exportieren", "Update prüfen",
                                         "Buchungen erfassen", "Kontoauszug importieren", "Belege zur Buchung", "Buchung ändern",
                                         "Buchung löschen",
                                         "Buchung stornieren", "Buchungen sortieren",
                                         "         Buchungen festschreiben",
                                         "Verein löschen", "Neues Jahr anlegen", " Jahr    wechseln",
                                         "Buchungsjahr löschen", "Eröffnung aktualisieren",
                                         "Hilfe", "Unterstützung Fernwartung", "Zuwendungs- bestätigungen",
                                         "Steuerdaten für Zuwendungen", "Steuerliche Grenzen", "Rücklagen- spiegel",
                                         "Mittelver- wendung", "Rücklagen und Grenzen", "Haushaltsplan"};
      // A button must be enabled exactly when its caption is in fertig. The match uses the caption
      // with its spacing, not the object name.
      QCOMPARE(b->isEnabled(), fertig.contains(b->text()));
    }
    // Only labels named GruppenTitel count. Empty ones are dropped, so a group slot without a
    // title adds nothing to gruppen.
    for (const QLabel* l : panel->findChildren<QLabel*>(QStringLiteral("GruppenTitel")))
      if (!l->text().isEmpty()) gefundeneGruppen << l->text();
    // Compared as whole lists, so a missing, extra or reordered button fails the row.
    QCOMPARE(gefundeneNamen, namen);
    QCOMPARE(gefundeneTexte, texte);
    QCOMPARE(gefundeneGruppen, gruppen);
  }

  // The commands of a tab are drawn in one size: a long caption that must shrink takes its
  // neighbours with it ("Daten wiederherstellen" beside "Daten sichern").
  void eineSchriftJeReiter_data() {
    QTest::addColumn<int>("tab");
    for (int tab = 1; tab <= 4; ++tab) QTest::addRow("Reiter %d", tab) << tab;
  }
  void eineSchriftJeReiter() {
    QFETCH(int, tab);
    // A full start is needed so the buttons are visible and laid out at their real sizes.
    Start s;
    s.starten();
    s.master.MenuControl(tab);
    QSet<int> groessen;
    QStringList welche;
    // Only visible buttons count. schriftPixel gives the pixel size each button draws with, and
    // the set must end up with exactly one value.
    for (const MenueButton* b : s.master.reiterPanels[tab - 1]->findChildren<MenueButton*>())
      if (b->isVisible()) {
        groessen.insert(b->schriftPixel());
        welche << QStringLiteral("%1: %2").arg(b->text().simplified()).arg(b->schriftPixel());
      }
    // On failure, the message lists each caption with its pixel size, showing which caption broke
    // the rule.
    QVERIFY2(groessen.size() == 1, qPrintable(welche.join(QStringLiteral(", "))));
  }

  void programmBeenden_data() {
    QTest::addColumn<int>("tab");
    for (int tab = 1; tab <= 4; ++tab) QTest::addRow("Reiter %d", tab) << tab;
  }
  // Each tab has its own quit button at SpeedButtonBuchungenBeenden[tab - 1]. Clicking it after
  // the start hides the window.
  void programmBeenden() {
    QFETCH(int, tab);
    Start s;
    s.starten();
    s.master.MenuControl(tab);
    s.master.SpeedButtonBuchungenBeenden[tab - 1]->click();
    QVERIFY(!s.master.isVisible());
  }

  // A complete start with nothing shown to the user. The window is maximized, the title names the
  // loaded club, the tab strip is 154 pixels high, the welcome panel is hidden and the bookings
  // tab is active.
  void normalerStart() {
    Start s;
    s.starten();
    QVERIFY(s.meldungen.texte.isEmpty());
    QVERIFY(s.master.isVisible());
    QVERIFY(s.master.windowState() & Qt::WindowMaximized);
    QCOMPARE(s.master.windowTitle(),
             QStringLiteral("QEL - Belvoro 3.57 / Geladener Verein: Turnverein"));
    QVERIFY(s.master.RectTabMain->isVisible());
    QCOMPARE(s.master.RectTabMain->height(), 154);
    QVERIFY(!s.master.Rect_Start->isVisible());
    QCOMPARE(s.master.aktiverReiter(), 1);
    QVERIFY(s.master.buchungFrame->isVisible());
    QCOMPARE(s.dc->StringBenutzerName, QStringLiteral("Kassiererin"));
    // Start-up sets this flag. The tests of failed starts expect it to stay false.
    QVERIFY(s.dc->BooleanFestschreibenProgrammEnde);
    // The duplicate cleanup runs once per start, whatever the stored previous version.
    QCOMPARE(s.master.doppelanlagenGeloescht, 1);
  }

  void zweiteInstanz() {
    // Start(true) takes the data folder lock before the module starts, as an already running
    // program would.
    Start s(true);
    // Set before the start, so the last check shows the start did not overwrite it with the
    // scripted user.
    s.dc->StringBenutzerName = QStringLiteral("Kassiererin");
    s.starten();
    // Polled, because the window closes during the start-up flow rather than at show.
    QTRY_VERIFY(!s.master.isVisible());
    // The second-instance notice is the only message.
    QCOMPARE(s.meldungen.texte, QStringList{ZweiteInstanzText});
    QVERIFY(!s.dc->BooleanFestschreibenProgrammEnde);
    // Nothing else of the start-up ran.
    QCOMPARE(s.master.umbuchungenKorrigiert + s.master.doppelanlagenGeloescht, 0);
    QCOMPARE(s.dc->StringBenutzerName, QStringLiteral("Kassiererin"));
  }

  // With BooleanDatenbanktreiberNachinstallieren set before the start, start-up ends silently:
  // window closed, no message, no repair run and the flag left false.
  void datenbankNichtGeoeffnet() {
    Start s;
    s.dc->BooleanDatenbanktreiberNachinstallieren = true;
    s.starten();
    QTRY_VERIFY(!s.master.isVisible());
    QVERIFY(s.meldungen.texte.isEmpty());
    QVERIFY(!s.dc->BooleanFestschreibenProgrammEnde);
    QCOMPARE(s.master.umbuchungenKorrigiert + s.master.doppelanlagenGeloescht, 0);
  }

  // Each row gives the stored previous version and how often the bookings repair must run. "0" (a
  // first start) and 3399 run it once; 3400 and later skip it.
  void umbuchungsreparaturNachVersion_data() {
    QTest::addColumn<QString>("vorigeVersion");
    QTest::addColumn<int>("laeufe");
    QTest::newRow("erster Start") << "0" << 1;
    QTest::newRow("3399") << "3399" << 1;
    QTest::newRow("3400") << "3400" << 0;
    QTest::newRow("aktuell") << "3570" << 0;
  }
  void umbuchungsreparaturNachVersion() {
    QFETCH(QString, vorigeVersion);
    QFETCH(int, laeufe);
    Start s;
    // Set after the fixture is built but before starten(), so start-up reads this value.
    s.dc->StringVorgerigeVersion = vorigeVersion;
    s.starten();
    QCOMPARE(s.master.umbuchungenKorrigiert, laeufe);
    // Unlike the bookings repair, the duplicate cleanup is expected once for every version.
    QCOMPARE(s.master.doppelanlagenGeloescht, 1);
    QVERIFY(s.meldungen.texte.isEmpty());
  }

  // A non-empty text makes the matching repair throw. Each throw yields one message with the fixed
  // prefix, in the order bookings repair, then duplicate cleanup.
  void reparaturFehlerBeendetStartNicht_data() {
    QTest::addColumn<QString>("umbuchungen");
    QTest::addColumn<QString>("doppelanlagen");
    QTest::addColumn<QStringList>("meldungen");
    const QString vorspann = QStringLiteral("Beim Programmstart ist ein Fehler aufgetreten: ");
    QTest::newRow("Doppelanlagen") << QString() << "database is locked"
                                   << QStringList{vorspann + "database is locked"};
    // With both failing, the second repair still runs after the first one throws, so there are two
    // messages.
    QTest::newRow("beide") << "disk I/O error" << "Zeile fehlt"
                           << QStringList{vorspann + "disk I/O error", vorspann + "Zeile fehlt"};
  }
  void reparaturFehlerBeendetStartNicht() {
    QFETCH(QString, umbuchungen);
    QFETCH(QString, doppelanlagen);
    QFETCH(QStringList, meldungen);
    Start s;
    s.master.umbuchungenFehler = umbuchungen;
    s.master.doppelanlagenFehler = doppelanlagen;
    s.starten();
    QCOMPARE(s.meldungen.texte, meldungen);
    // A failing repair does not end the start: the window stays visible on the bookings tab.
    QVERIFY(s.master.isVisible());
    QCOMPARE(s.master.aktiverReiter(), 1);
    QVERIFY(s.master.RectTabMain->isVisible());
  }

  void willkommen() {
    Start s;
    s.starten();
    // WillkommenZeigen puts Rect_Start in place of the main area, hiding both the tab strip and
    // the body.
    s.master.WillkommenZeigen();
    QVERIFY(s.master.Rect_Start->isVisible());
    QVERIFY(!s.master.RectTabMain->isVisible());
    QVERIFY(!s.master.body->isVisible());

    QStringList texte;
    // Collects the welcome panel's label texts in child order. They are compared in full, leading
    // spaces of the heading included.
    for (const QLabel* l : s.master.Rect_Start->findChildren<QLabel*>()) texte << l->text();
    const QStringList erwartet = {
        "   Willkommen im QEL Belvoro",
        "Verbuchungen werden im QEL Belvoro auf Basis von Finanzkonten vorgenommen.",
        "Beispiele für Finanzkonten sind: Ihr laufendes Konto bei der Hausbank, ein Sparbuch bei "
        "der Hausbank oder die Barkasse (Hauptkasse) des Vereins.",
        "Um ein Finanzkonto zu bebuchen muss dieses zuerst mit einem Saldo (Wert am "
        "Jahresanfang) eröffnet werden.",
        "Klicken Sie unten auf den Button „Finanzkonto eröffnen“ um die entsprechende Eröffnung "
        "vorzunehmen. Anschließend können Sie dann das eröffnete Finanzkonto bebuchen.",
        "Hinweis: Sollten Sie eine Datensicherung eines Vereins vorliegen haben gehen Sie bitte "
        "wie folgt vor: Eröffnen Sie ein beliebiges Finanzkonto und starten Sie die Bebuchung "
        "des Kontos. Anschließend wechseln Sie in das Menü „DATENSICHERUNG UND "
        "SYSTEMFUNKTIONEN“ und wählen Sie dort den Punkt „Daten wiederherstellen“ um die "
        "Sicherungsdatei in den QEL Belvoro zu laden."};
    QCOMPARE(texte, erwartet);
    QCOMPARE(s.master.CornerButton_StartFiKo->text(), QStringLiteral("Finanzkonto eröffnen"));
    QVERIFY(s.master.CornerButton_StartFiKo->isVisible());
    QVERIFY(s.master.CornerButton_StartFiKo->isEnabled());
    QCOMPARE(s.master.CornerButton_Abbrech_Start->text(),
             QStringLiteral("Abbrechen - Programm beenden"));

    // WillkommenVerbergen brings the tab strip back with the bookings frame showing.
    s.master.WillkommenVerbergen();
    QVERIFY(!s.master.Rect_Start->isVisible());
    QVERIFY(s.master.RectTabMain->isVisible());
    QVERIFY(s.master.buchungFrame->isVisible());

    s.master.WillkommenZeigen();
    // The welcome panel's cancel button ends the program, so the window ends up hidden.
    s.master.CornerButton_Abbrech_Start->click();
    QVERIFY(!s.master.isVisible());
  }

  void erklaerungen() {
    Start s;
    // Checked without starten(): building the fixture already fills both panels.
    QCOMPARE(s.master.jahreVereinePanel->ueberschrift(),
             QStringLiteral("   Buchungsjahre und Vereine verwalten"));
    QCOMPARE(s.master.systemPanel->ueberschrift(),
             QStringLiteral("   Datensicherung und Systemfunktionen"));
    // Each panel explains the commands of its own tab.
    for (const char* befehl : {"Neues Jahr anlegen", "Jahr wechseln", "Verein löschen",
                                  "Abweichendes Wirtschaftsjahr"})
      QVERIFY2(s.master.jahreVereinePanel->text().contains(QString::fromUtf8(befehl)), befehl);
    for (const char* befehl : {"Daten sichern", "Daten wiederherstellen", "Update prüfen",
                                  "Unterstützung Fernwartung"})
      QVERIFY2(s.master.systemPanel->text().contains(QString::fromUtf8(befehl)), befehl);
  }

  void hinweisfenster() {
    TForm_System_Starten splash;
    QCOMPARE(splash.size(), QSize(600, 96));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.titelzeile(), QStringLiteral("QEL Belvoro"));
    QCOMPARE(splash.text(), QStringLiteral("Bitte haben Sie Geduld, das Programm wird gestartet..."));

    TForm_Master master;
    // A fixed geometry, so the centering check below has a known parent position.
    master.setGeometry(100, 80, 1000, 700);
    master.show();
    // Child of master. anzeigen must show it without modality and centred on its parent.
    TForm_System_Geduld geduld(&master);
    QCOMPARE(geduld.size(), QSize(597, 92));
    QVERIFY(geduld.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(geduld.text(), QStringLiteral("Die Verarbeitung läuft, bitte haben Sie Geduld..."));
    geduld.anzeigen();
    QVERIFY(geduld.isVisible());
    QVERIFY(!geduld.isModal());
    // The centres may differ by up to 2 pixels as the sum of x and y distances, which allows for
    // rounding with odd sizes such as 597 by 92.
    QVERIFY((geduld.frameGeometry().center() - master.frameGeometry().center()).manhattanLength() <= 2);
    geduld.schliessen();
    QVERIFY(!geduld.isVisible());
  }
};

// QTEST_MAIN creates the application object and runs each private slot of TestMaster, with init
// before each one.
QTEST_MAIN(TestMaster)
#include "tst_master.moc"
