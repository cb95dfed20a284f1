#pragma once
#include <optional>
// Main window: tab bar with the command panels, the body frames, the welcome panel
// and the start-up flow.
#include <QAbstractButton>
#include <QList>
#include <QMainWindow>
#include <array>
#include <exception>
#include <functional>

class QFrame;
class QLabel;
class QWidget;
class MenueButton;
class ErklaerungsPanel;
class TForm_System_Geduld;
class TForm_Buchung_Frame_Haupt;
class TForm_Journal_Frame_Haupt;
class QDialog;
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
class TForm_Journal_Drucken_Frei_1;
class TForm_System_Datensicherung;
class TForm_System_Update;
class TForm_System_ProgrammEnde;

namespace zv {
class FileChooser;
class TForm_DataCon;
}

class TForm_Master : public QMainWindow {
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
  void MenuControl(int tab);
  int aktiverReiter() const { return m_aktiverReiter; }

  // Welcome panel for a club without bookings; replaces the tab area while shown.
  void WillkommenZeigen();
  void WillkommenVerbergen();

  // Loads the club held in the program state: welcome panel for a club without
  // bookings, else the tab view with its booking list.
  void Verein_aufrufen();
  // "QEL - Belvoro 3.57 / Geladener Verein: <name>".
  void VereinstitelSetzen();
  // Shows club selection, creation and password dialogs until a club is chosen or the
  // selection is cancelled.
  void Vereinsschleife();

  // Command buttons of a tab (1..4), left to right, and the captions of its groups.
  QList<MenueButton*> befehle(int tab) const;
  QStringList gruppenTitel(int tab) const;

  // Wires a command to its handler and enables it.
  template <typename Slot>
  void BefehlAnschliessen(QAbstractButton* befehl, Slot handler);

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

  // Bookings tab.
  MenueButton* SpeedButtonBuchen = nullptr;
  MenueButton* SpeedButtonBuchungAendern = nullptr;
  MenueButton* SpeedButtonBuchungLoeschen = nullptr;
  MenueButton* SpeedButtonBuchungstornieren = nullptr;
  MenueButton* SpeedButtonFinanzkonto = nullptr;
  MenueButton* SpeedButtonKontenplan = nullptr;
  MenueButton* SpeedButtonBuchungenSortieren = nullptr;
  MenueButton* SpeedButtonKontoauszug = nullptr;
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
  MenueButton* SpeedButtonKassenbericht = nullptr;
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
  // The chart report in its preview (token "Kontenplan anzeigen").
  TForm_Journal_Drucken_Frei_1* Form_Kontenplan = nullptr;
  TForm_System_Datensicherung* Form_System_Datensicherung = nullptr;
  TForm_System_Update* Form_System_Update = nullptr;
  TForm_System_ProgrammEnde* Form_System_ProgrammEnde = nullptr;

  // What the booking entry does around the counter-account loop. Every hook is
  // optional.
  struct GegenkontoHaken {
    std::function<void()> bindungAus;  // the booking grid's binding off ...
    std::function<void()> bindungAn;   // ... and on again
    // After chart maintenance: reopen the list of a booking being changed, or prepare
    // the entry again keeping the amount text.
    std::function<void()> nachKontenpflege;
    // The chosen account goes into the counter-account and account-name fields.
    std::function<void(int konto, const QString& bezeichnung)> uebernehmen;
    // In every case: recompute the split and move the focus through the
    // counter-account field, so that its checks run.
    std::function<void()> danach;
  };
  // The counter-account picker's list for a booking that is started or changed.
  void GegenkontenVorbereiten();
  // Counter-account loop of the booking entry; true when an account was taken over.
  bool GegenkontoSchleife(const GegenkontoHaken& haken = {});
  // The financial-account loop; `listeNeuAufbauen` rebuilds the booking list after
  // each chart maintenance.
  virtual void FinanzkontoSchleife(const QString& ersterToken, bool listeNeuAufbauen);
  // The year loop: new-year and year-switch dialogs until a year is opened or the
  // loop is cancelled; an opened year is loaded with its financial account.
  void JahreAnlagenWechselnAufruf();

 public slots:
  // Bookings tab.
  void SpeedButtonBuchenClick();
  void SpeedButtonBuchungAbbrechenClick();
  void SpeedButtonBuchungAendernClick();
  void SpeedButtonBuchungLoeschenClick();
  void SpeedButtonBuchungstornierenClick();
  void SpeedButtonBuchungenSortierenClick();
  void SpeedButtonKontoauszugClick();
  void SpeedButtonFestschreibenClick();
  // Lock state of the selected booking (EditFestgeschrieben changed).
  void EditFestgeschriebenChange();
  // Key handlers on the booking frame's commercial and Vermögensverwaltung shares;
  // true when the key was used.
  bool Frame_Buchung_Frame_HauptEditWirtschaftlichAnteilKeyDown(int key);
  bool Frame_Buchung_Frame_HauptEditVermoegenAnteilKeyDown(int key);
  void SpeedButtonBuchungenBeendenClick();
  void CornerButton_Abbrech_StartClick();
  void SpeedButtonVereinWechselnClick();
  void SpeedButtonNeuerVereinClick();
  void SpeedButton_WirtschaftsjahrClick();
  void CornerButton_StartFiKoClick();
  void SpeedButtonFinanzkontoClick();
  void SpeedButtonKontenplanClick();
  void SpeedButtonKontenplanDruckenClick();
  void SpeedButtonFingerabdruckClick();
  void SpeedButtonBuchungsjahrNeuClick();
  void SpeedButtonBuchungsjahrWechselnClick();
  void SpeedButtonJahrLoeschenClick();
  void SpeedButtonVereinLoeschenClick();
  void SpeedButtonEroeffnungAktualisierenClick();
  void SpeedButtonHelpClick();
  void SpeedButtonFernwartungClick();
  void SpeedButtonZuwendungenClick();
  void SpeedButtonSteuerdatenClick();
  void SpeedButtonDatenSichernClick();
  void SpeedButtonWiederherstellenClick();
  void SpeedButtonExportClick();
  void SpeedButtonUpdateClick();

 protected:
  // --- steps of the start-up flow, replaceable in tests
  virtual bool ZweiteInstanzLaeuft();
  virtual void NachrichtenVerarbeiten();
  virtual void Finanzkontenumbuchungenkorregieren();
  virtual void DoppelanalgenKontenplanLiveLoeschen();
  virtual void FensterMaximieren();
  // The update check at start-up; silent while no update server is set up.
  virtual void UpdatepruefungBeimStart();

  // Every dialog is shown through here (modally); tests answer the dialogs instead.
  virtual void DialogZeigen(QDialog& dialog);
  // The chart of accounts as the loops show it ("Kontenplan anzeigen"); the one
  // place the chart report will take over.
  virtual void KontenplanAnzeigen();
  // The automatic backup copy before a club switch; its error is shown.
  virtual void AutomatischeSicherung();

  // --- hooks of the tab switch
  // Ends booking entry mode.
  virtual void ButtonSetzenBuchenAbschliessen();
  // Begins booking entry mode: only saving and ending stay available.
  void ButtonSetzenBuchenBeginnen();
  // The lock-state handler on the booking frame's EditFestgeschrieben.
  void SperrBindungAnhaengen();
  void SperrBindungAbhaengen();
  // Recomputes the bounds of the current fiscal year.
  virtual void JahresAnfang_JahresEnde_Setzen();

  // Close handler; never prevents closing.
  virtual void FormClose();
  // Width rule of the booking grid.
  virtual void FormResize();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  void meldeStartfehler(const char* ursache);
  // A database error: shown as the general error handler shows it; the step ends.
  void fehlerZeigen(const std::exception& e);

  zv::TForm_DataCon* m_dc = nullptr;
  TForm_System_Geduld* m_geduld = nullptr;
  zv::FileChooser* m_dateiwahl = nullptr;
  zv::FileChooser& dateiwahl();

 private:
  struct Befehl {
    MenueButton** ziel;
    const char* name;
    QString text;
  };
  // A captioned group; its parts are separated by a thin line.
  struct Gruppe {
    QString titel;
    QList<QList<Befehl>> teile;
  };
  QWidget* baueReiterPanel(int tab, const QList<Gruppe>& gruppen);
  void baueWillkommen(QWidget* parent);
  void setzeReiterAktiv(int index, bool aktiv);

  int m_aktiverReiter = 0;
  bool m_startGeplant = false;
  bool m_startGelaufen = false;
  std::array<QList<MenueButton*>, 4> m_befehle;
  std::array<QStringList, 4> m_gruppenTitel;
  // Booking frame: what it borrows from the main window; saving inside entry mode.
  void BuchungsrahmenAnbinden();
  void BuchungSpeichernInEingabe();
  QMetaObject::Connection m_sperrBindung;
};

template <typename Slot>
void TForm_Master::BefehlAnschliessen(QAbstractButton* befehl, Slot handler) {
  connect(befehl, &QAbstractButton::clicked, this, handler);
  befehl->setEnabled(true);
}
