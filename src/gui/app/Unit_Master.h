#pragma once
// Main window: tab bar with the command panels, the body frames, the welcome panel
// and the start-up flow. Each tab's commands live in an object of the tab's feature
// folder; the window builds them and routes the tab's buttons to them.
#include "gui/common/Hauptfenster.h"

#include <QList>
#include <QMainWindow>
#include <array>
#include <exception>
#include <functional>
#include <optional>

class QWidget;
class MenueButton;
class ErklaerungsPanel;
class TForm_System_Geduld;
class TForm_Buchung_Frame_Haupt;
class TForm_Journal_Frame_Haupt;
class QAbstractButton;
class QDialog;
class Buchungsbefehle;
class Kontenbefehle;
class Vereinsbefehle;
class Sicherungsbefehle;
class Zuwendungsbefehle;
class Steuerbefehle;
class TForm_System_Registrier;
class TForm_System_Verein_wechseln;
class TForm_System_Pass_aendern;
class TForm_System_Wirtschaftsjahr;
class TForm_System_Neues_Jahr;
class TForm_System_Eroefnung_Aktualisieren;
class TForm_System_Jahr_wechseln;
class TForm_System_loeschen_Verein_Jahr;
class TForm_Buchung_Konto_Eroeffnen;
class TForm_System_Hilfe;
class TForm_Buchung_Konto_Anpassen;
class TForm_Buchung_FinKto_Wechsel;
class TForm_Buchung_Konto_Auswaehlen;
class TForm_Buchung_Buchungsbestaetigung;
class TForm_Buchung_Sortieren;
class TForm_Buchung_Kontoauszug;
class Belegfenster;
class TForm_Journal_Drucken_Frei_1;
class TForm_System_Datensicherung;
class TForm_System_Update;
class TForm_Update_Einstellungen;
class TForm_System_ProgrammEnde;

class TForm_Master : public QMainWindow, public Hauptfenster {
  Q_OBJECT
 public:
  explicit TForm_Master(QWidget* parent = nullptr);
  ~TForm_Master() override;

  // Builds the body frames, hidden.
  void FormCreate();
  // The data module is created after the main window; it is handed over before its
  // own start-up runs.
  void DataConSetzen(zv::TForm_DataCon& dataCon);
  void GeduldSetzen(TForm_System_Geduld* geduld);
  // Open and save choices; without one the desktop's file dialogs are used.
  void DateiwahlSetzen(zv::FileChooser& dateiwahl);
  // Creates the dialogs once, in the program's creation order; needs the data module.
  void DialogeErzeugen();
  zv::TForm_DataCon* dataCon() const { return m_dc; }

  // Start-up flow; runs once, after the window was first shown.
  void FormShow();
  bool startAbgeschlossen() const { return m_startGelaufen; }

  // 1 bookings, 2 journals, 3 years and clubs, 4 backup and system.
  void MenuControl(int tab) override;
  int aktiverReiter() const { return m_aktiverReiter; }

  // Welcome panel for a club without bookings; replaces the tab area while shown.
  void WillkommenZeigen();
  void WillkommenVerbergen();

  // Loads the club held in the program state: welcome panel for a club without
  // bookings, else the tab view with its booking list.
  void Verein_aufrufen() override;
  // "QEL - Belvoro 3.57 / Geladener Verein: <name>".
  void VereinstitelSetzen();

  // Command buttons of a tab (1..4), left to right, and the captions of its groups.
  QList<MenueButton*> befehle(int tab) const;
  QStringList gruppenTitel(int tab) const;

  // Tab area (top strip, tab bar and command panels).
  QWidget* RectTabMain = nullptr;
  QWidget* Rect_Top = nullptr;
  QWidget* Rect_Menu = nullptr;
  std::array<MenueButton*, 4> reiterButtons{};
  std::array<QWidget*, 4> reiterPanels{};
  QWidget* body = nullptr;

  // Body frames.
  TForm_Buchung_Frame_Haupt* buchungFrame = nullptr;
  TForm_Journal_Frame_Haupt* journalFrame = nullptr;
  ErklaerungsPanel* jahreVereinePanel = nullptr;
  ErklaerungsPanel* systemPanel = nullptr;

  // Welcome panel.
  QWidget* Rect_Start = nullptr;
  QAbstractButton* CornerButton_StartFiKo = nullptr;
  QAbstractButton* CornerButton_Abbrech_Start = nullptr;

  // The commands of the tabs; the journal tab's live with its frame.
  Buchungsbefehle* buchungsbefehle = nullptr;
  Kontenbefehle* kontenbefehle = nullptr;
  Vereinsbefehle* vereinsbefehle = nullptr;
  Sicherungsbefehle* sicherungsbefehle = nullptr;
  Zuwendungsbefehle* zuwendungsbefehle = nullptr;
  Steuerbefehle* steuerbefehle = nullptr;

  // Bookings tab.
  MenueButton* SpeedButtonBuchen = nullptr;
  MenueButton* SpeedButtonBuchungAendern = nullptr;
  MenueButton* SpeedButtonBuchungLoeschen = nullptr;
  MenueButton* SpeedButtonBuchungstornieren = nullptr;
  MenueButton* SpeedButtonFinanzkonto = nullptr;
  MenueButton* SpeedButtonKontenplan = nullptr;
  MenueButton* SpeedButtonBuchungenSortieren = nullptr;
  MenueButton* SpeedButtonKontoauszug = nullptr;
  MenueButton* SpeedButtonBelege = nullptr;
  MenueButton* SpeedButtonFestschreiben = nullptr;
  MenueButton* SpeedButtonBuchungAbbrechen = nullptr;
  MenueButton* SpeedButtonHelp = nullptr;
  // Journals tab.
  MenueButton* SpeedButtonVermoegen = nullptr;
  MenueButton* SpeedButtonGuV = nullptr;
  MenueButton* SpeedButtonFinJournale = nullptr;
  MenueButton* SpeedButtonFinSalden = nullptr;
  MenueButton* SpeedButtonJSachJournale = nullptr;
  MenueButton* SpeedButtonSaldenSalden = nullptr;
  MenueButton* SpeedButtonHauptbuch = nullptr;
  MenueButton* SpeedButtonKontenplanDrucken = nullptr;
  MenueButton* SpeedButtonFingerabdruck = nullptr;
  // "Fingerabdruck prüfen" asks for the value read from a printout, showing the current one;
  // empty: the current value is shown once more, cancelled: nothing. Replaceable for tests.
  std::function<std::optional<QString>(const QString& text)> pruefwertAbfrage;
  MenueButton* SpeedButtonMappe = nullptr;
  MenueButton* SpeedButtonBelegmappe = nullptr;
  MenueButton* SpeedButtonKassenbericht = nullptr;
  MenueButton* SpeedButtonHaushalt = nullptr;
  // Years and clubs tab.
  MenueButton* SpeedButtonVereinWechseln = nullptr;
  MenueButton* SpeedButtonVereinLoeschen = nullptr;
  MenueButton* SpeedButtonNeuerVerein = nullptr;
  MenueButton* SpeedButtonBuchungsjahrNeu = nullptr;
  MenueButton* SpeedButtonBuchungsjahrWechseln = nullptr;
  MenueButton* SpeedButtonJahrLoeschen = nullptr;
  MenueButton* SpeedButtonEroeffnungAktualisieren = nullptr;
  MenueButton* SpeedButton_Wirtschaftsjahr = nullptr;
  // Backup and system tab.
  MenueButton* SpeedButtonDatenSichern = nullptr;
  MenueButton* SpeedButtonWiederherstellen = nullptr;
  MenueButton* SpeedButtonExport = nullptr;
  MenueButton* SpeedButtonUpdate = nullptr;
  MenueButton* SpeedButtonFernwartung = nullptr;
  MenueButton* SpeedButtonZuwendungen = nullptr;
  MenueButton* SpeedButtonSteuerdaten = nullptr;
  MenueButton* SpeedButtonSteuer = nullptr;
  // Journals tab: the tax view's reports, in the order of steuer::berichtsnamen().
  std::array<MenueButton*, 3> SpeedButtonSteuerberichte{};
  // "Programm beenden" sits on every tab.
  std::array<MenueButton*, 4> SpeedButtonBuchungenBeenden{};

  // Dialogs, created once.
  TForm_System_Registrier* Form_System_Registrier = nullptr;
  TForm_System_Verein_wechseln* Form_System_Verein_wechseln = nullptr;
  TForm_System_Pass_aendern* Form_System_Pass_aendern = nullptr;
  TForm_System_Wirtschaftsjahr* Form_System_Wirtschaftsjahr = nullptr;
  TForm_System_Neues_Jahr* Form_System_Neues_Jahr = nullptr;
  TForm_System_Eroefnung_Aktualisieren* Form_System_Eroefnung_Aktualisieren = nullptr;
  TForm_System_Jahr_wechseln* Form_System_Jahr_wechseln = nullptr;
  TForm_System_loeschen_Verein_Jahr* Form_System_loeschen_Verein_Jahr = nullptr;
  TForm_Buchung_Konto_Eroeffnen* Form_Buchung_Konto_Eroeffnen = nullptr;
  TForm_Buchung_Konto_Anpassen* Form_Buchung_Konto_Anpassen = nullptr;
  TForm_Buchung_FinKto_Wechsel* Form_Buchung_FinKto_Wechsel = nullptr;
  TForm_Buchung_Konto_Auswaehlen* Form_Buchung_Konto_Auswaehlen = nullptr;
  TForm_Buchung_Buchungsbestaetigung* Form_Buchung_Buchungsbestaetigung = nullptr;
  TForm_Buchung_Sortieren* Form_Buchung_Sortieren = nullptr;
  TForm_System_Hilfe* Form_System_Hilfe = nullptr;
  TForm_Buchung_Kontoauszug* Form_Buchung_Kontoauszug = nullptr;
  Belegfenster* Form_Belege = nullptr;
  // The chart report in its preview (token "Kontenplan anzeigen").
  TForm_Journal_Drucken_Frei_1* Form_Kontenplan = nullptr;
  TForm_System_Datensicherung* Form_System_Datensicherung = nullptr;
  TForm_System_Update* Form_System_Update = nullptr;
  TForm_Update_Einstellungen* Form_Update_Einstellungen = nullptr;
  TForm_System_ProgrammEnde* Form_System_ProgrammEnde = nullptr;

 public slots:
  // The window's own commands: help, remote support, update, and the program's end.
  void SpeedButtonHelpClick();
  void SpeedButtonFernwartungClick();
  void SpeedButtonUpdateClick();
  void SpeedButtonBuchungenBeendenClick();
  void CornerButton_StartFiKoClick();
  void CornerButton_Abbrech_StartClick();

 protected:
  // --- steps of the start-up flow, replaceable in tests
  virtual bool ZweiteInstanzLaeuft();
  void NachrichtenVerarbeiten() override;
  virtual void Finanzkontenumbuchungenkorregieren();
  virtual void DoppelanalgenKontenplanLiveLoeschen();
  virtual void FensterMaximieren();
  // The update check at start-up; silent while no update server is set up.
  virtual void UpdatepruefungBeimStart();

  // Every dialog is shown through here (modally); tests answer the dialogs instead.
  void DialogZeigen(QDialog& dialog) override;
  // Recomputes the bounds of the current fiscal year.
  void JahresAnfang_JahresEnde_Setzen() override;

  // Close handler; never prevents closing.
  virtual void FormClose();
  // Width rule of the booking grid.
  virtual void FormResize();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  void meldeStartfehler(const char* ursache);
  // A database error: shown as the general error handler shows it; the step ends.
  void fehlerZeigen(const std::exception& e) override;

  // What the tabs' commands ask of the window.
  zv::TForm_DataCon& daten() override { return *m_dc; }
  zv::FileChooser& dateiwahl() override;
  TForm_System_Geduld* geduld() override { return m_geduld; }
  void BuchungslisteNeuAufbauen() override;
  void beenden() override { close(); }

  zv::TForm_DataCon* m_dc = nullptr;
  TForm_System_Geduld* m_geduld = nullptr;
  zv::FileChooser* m_dateiwahl = nullptr;

 private:
  static constexpr int HoeheTabMain = 9 + 40 + 105;  // top strip, tabs, command panel
  // The tab panels with their command buttons.
  void baueReiter(QWidget* zentral);
  void baueWillkommen(QWidget* parent);
  void setzeReiterAktiv(int index, bool aktiv);
  // The command objects, each with its tab's buttons.
  void befehleErzeugen();

  int m_aktiverReiter = 0;
  bool m_startGeplant = false;
  bool m_startGelaufen = false;
  std::array<QList<MenueButton*>, 4> m_befehle;
  std::array<QStringList, 4> m_gruppenTitel;
};
