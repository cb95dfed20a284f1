/*
 * Main window of the program: a tab row of command buttons over a body where the booking frame,
 * the journal frame and two explanation panels share one grid cell, plus a welcome panel that
 * takes the body's place for a club without an opening. Each tab's buttons are handed to command
 * objects, which later get the dialogs built in DialogeErzeugen. The calls must come in this
 * order: constructor, FormCreate, DataConSetzen, DateiwahlSetzen, DialogeErzeugen, then show.
 * After the first show, FormShow runs the start-up flow. Dialogs steer that flow by writing a
 * token into the data module's StringAbbruchSteuerung, which FormShow and Verein_aufrufen compare.
 * Closing the window writes the master data back, may lock and save, and always makes the
 * automatic backup.
 */
#include "gui/app/Unit_Master.h"

#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/Kontenbefehle.h"
#include "gui/accounts/Unit_Buchung_FinKto_Wechsel.h"
#include "gui/accounts/Unit_Buchung_Konto_Anpassen.h"
#include "gui/accounts/Unit_Buchung_Konto_Auswaehlen.h"
#include "gui/accounts/Unit_Buchung_Konto_Eroeffnen.h"
#include "gui/app/ErklaerungsPanel.h"
#include "gui/app/Unit_System_ProgrammEnde.h"
#include "gui/common/Messlauf.h"
#include "gui/backup/Dateisicherung.h"
#include "gui/backup/Sicherungsbefehle.h"
#include "gui/backup/Unit_System_Datensicherung.h"
#include "gui/belege/Belegfenster.h"
#include "gui/bookings/Buchungsbefehle.h"
#include "gui/bookings/Unit_Buchung_Buchungsbestaetigung.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/bookings/Unit_Buchung_Sortieren.h"
#include "gui/clubs/Unit_System_Eroefnung_Aktualisieren.h"
#include "gui/clubs/Unit_System_Jahr_wechseln.h"
#include "gui/clubs/Unit_System_Neues_Jahr.h"
#include "gui/clubs/Unit_System_Pass_aendern.h"
#include "gui/clubs/Unit_System_Registrier.h"
#include "gui/clubs/Unit_System_Verein_wechseln.h"
#include "gui/clubs/Unit_System_Wirtschaftsjahr.h"
#include "gui/clubs/Unit_System_loeschen_Verein_Jahr.h"
#include "gui/clubs/Vereinsbefehle.h"
#include "gui/zuwendungen/Zuwendungsbefehle.h"
#include "gui/haushalt/Haushaltsbefehle.h"
#include "gui/steuer/Steuerbefehle.h"
#include "steuer/Steuerberichte.h"
#include "gui/common/Befehlsanschluss.h"
#include "gui/common/MenueButton.h"
#include "gui/common/Unit_System_Geduld.h"
#include "gui/import/Unit_Buchung_Kontoauszug.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "gui/reports/Unit_Journal_Frame_Haupt.h"
#include "gui/update/Unit_System_Hilfe.h"
#include "gui/update/Unit_System_Update.h"
#include "gui/update/Updateeinstellungen.h"
#include "backup/Datensicherung.h"
#include "bookings/Buchungen.h"
#include "hilfe/Hilfe.h"
#include "update/Update.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// Window title until a club is loaded; VereinstitelSetzen replaces it with version and club name,
// and FensterMaximieren's caller sets it back before loading.
const QString ProgrammTitel = QStringLiteral("QEL Belvoro");

// Token values that dialogs and command loops write into dc.StringAbbruchSteuerung. The flow
// compares them as exact strings, so each must match its writer's spelling character for
// character.
const QString TokenRegistrierErfolgreich = QStringLiteral("System_Registrier_Erfolgreich");
const QString TokenRegistrierAbgebrochen = QStringLiteral("System_Registrier_Abgebrochen");
const QString TokenUpdateBeenden = QStringLiteral("System_Update_Programm_Beenden");
const QString TokenVereinWechseln = QStringLiteral("System_Verein_wechseln");
const QString TokenVereinLaden = QStringLiteral("System_Verein_wechslen_Verein_laden");
const QString TokenVereinAbbrechen = QStringLiteral("System_Verein_wechslen_Abbrechen");
const QString TokenFinKtoAuswaehlen = QStringLiteral("FinKto_Wechsel_Finanzkonto_Auswählen");
const QString TokenFinKtoAbbrechen = QStringLiteral("FinKto_Wechsel_Abbrechen");
const QString TokenFinKtoBebuchen = QStringLiteral("FinKto_Wechsel_Kto_Bebuchen");

// A style sheet rule keyed on a dynamic property is not re-evaluated when the property changes;
// unpolish and polish force the widget to pick up the new look.
void neuPolieren(QWidget* w) {
  w->style()->unpolish(w);
  w->style()->polish(w);
  w->update();
}

}  // namespace

TForm_Master::TForm_Master(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TForm_Master"));
  setWindowTitle(ProgrammTitel);
  // Default check-value prompt, parented to this window. DataConSetzen hands the journal frame a
  // wrapper that reads this member at call time, so replacing it later still takes effect.
  pruefwertAbfrage = [this](const QString& text) { return pruefwertErfragen(this, text); };

  auto* zentral = new QWidget(this);
  zentral->setObjectName(QStringLiteral("MasterFlaeche"));
  auto* haupt = new QVBoxLayout(zentral);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);
  setCentralWidget(zentral);

  // befehleErzeugen passes the tab buttons to the command objects, so it runs after the tab row is
  // built.
  baueReiter(zentral);
  befehleErzeugen();
  haupt->addWidget(RectTabMain);

  // --- body: one frame at a time, all in the same cell
  body = new QWidget(zentral);
  body->setObjectName(QStringLiteral("MasterBody"));
  body->setAttribute(Qt::WA_StyledBackground);
  auto* bodyLayout = new QGridLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  haupt->addWidget(body, 1);

  // The welcome panel sits beside the body in the central column with the same stretch. It starts
  // hidden, and WillkommenZeigen and WillkommenVerbergen swap it with the tab row and body.
  baueWillkommen(zentral);
  haupt->addWidget(Rect_Start, 1);
  Rect_Start->hide();

  // Design size, centred; the start-up flow maximizes once a club is loaded.
  resize(1360, 902);
  // Centres the design-size rectangle on the primary screen's free area. Without a screen the
  // window keeps its default position.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(), size());
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
  }
}

TForm_Master::~TForm_Master() = default;

// Each tab's buttons go to the object owning that tab's commands. The journal tab's
// commands are wired with its frame, once the data module is there.
void TForm_Master::befehleErzeugen() {
  // The account and chart-of-accounts buttons go to the booking commands here and also to the
  // account commands on the next line.
  buchungsbefehle = new Buchungsbefehle(
      *this,
      {SpeedButtonBuchen, SpeedButtonBuchungAendern, SpeedButtonBuchungLoeschen, SpeedButtonBuchungstornieren,
       SpeedButtonFinanzkonto, SpeedButtonKontenplan, SpeedButtonBuchungenSortieren, SpeedButtonKontoauszug,
       SpeedButtonFestschreiben, SpeedButtonBuchungAbbrechen, SpeedButtonBelege},
      this);
  kontenbefehle = new Kontenbefehle(*this, SpeedButtonFinanzkonto, SpeedButtonKontenplan, this);
  vereinsbefehle = new Vereinsbefehle(
      *this,
      {SpeedButtonVereinWechseln, SpeedButtonVereinLoeschen, SpeedButtonNeuerVerein, SpeedButtonBuchungsjahrNeu,
       SpeedButtonBuchungsjahrWechseln, SpeedButtonJahrLoeschen, SpeedButtonEroeffnungAktualisieren,
       SpeedButton_Wirtschaftsjahr},
      this);
  // An opened year goes on as the account change on the bookings tab does.
  vereinsbefehle->finanzkontoWaehlen = [this] { kontenbefehle->SpeedButtonFinanzkontoClick(); };
  sicherungsbefehle =
      new Sicherungsbefehle(*this, SpeedButtonDatenSichern, SpeedButtonWiederherstellen, SpeedButtonExport, this);
  zuwendungsbefehle = new Zuwendungsbefehle(*this, SpeedButtonZuwendungen, SpeedButtonSteuerdaten, this);
  steuerbefehle = new Steuerbefehle(*this, SpeedButtonSteuer, this);
  // Button i asks for report name i from berichtsnamen(). A click before the journal frame exists
  // does nothing, although the button is enabled.
  for (int i = 0; i < 3; ++i) {
    connect(SpeedButtonSteuerberichte[i], &QAbstractButton::clicked, this, [this, i] {
      if (journalFrame) journalFrame->Aufruf_Steuerbericht(zv::steuer::berichtsnamen()[i]);
    });
    SpeedButtonSteuerberichte[i]->setEnabled(true);
  }
  // The object is not kept in a member. Its callback hands the chosen plan and version to the
  // journal frame and does nothing while there is no frame.
  new Haushaltsbefehle(*this, SpeedButtonHaushalt, [this](const QString& v, int version) {
    if (journalFrame) journalFrame->Aufruf_Haushalt(v, version);
  }, this);
  befehleAnschliessen<TForm_Master>(this, {{SpeedButtonHelp, &TForm_Master::SpeedButtonHelpClick},
                                           {SpeedButtonUpdate, &TForm_Master::SpeedButtonUpdateClick},
                                           {SpeedButtonFernwartung, &TForm_Master::SpeedButtonFernwartungClick}});
  // Two of the journal tab's commands are there before its frame; they reach it when clicked.
  using Journalbefehl = void (TForm_Journal_Frame_Haupt::*)();
  // A table of journal-frame member functions, called through a pointer once the frame exists.
  // befehl is captured by init-capture because a structured binding cannot be captured directly in
  // C++17.
  for (const auto& [knopf, befehl] :
       {std::pair<MenueButton*, Journalbefehl>{SpeedButtonKontenplanDrucken,
                                               &TForm_Journal_Frame_Haupt::SpeedButtonKontenplanDruckenClick},
        std::pair<MenueButton*, Journalbefehl>{SpeedButtonFingerabdruck,
                                               &TForm_Journal_Frame_Haupt::SpeedButtonFingerabdruckClick}}) {
    connect(knopf, &QAbstractButton::clicked, this, [this, befehl = befehl] {
      if (journalFrame) (journalFrame->*befehl)();
    });
    knopf->setEnabled(true);
  }
  // Each end button closes the window, which reaches FormClose through closeEvent.
  for (MenueButton* ende : SpeedButtonBuchungenBeenden)
    befehleAnschliessen<TForm_Master>(this, {{ende, &TForm_Master::SpeedButtonBuchungenBeendenClick}});
}

// The booking frame serves as the marker that the frames exist, so repeated calls do nothing. m_dc
// is usually still null here; DataConSetzen passes it on again once it is set.
void TForm_Master::FormCreate() {
  if (buchungFrame) return;
  // Until a club is loaded the window shows no commands.
  RectTabMain->hide();
  journalFrame = new TForm_Journal_Frame_Haupt(body);
  systemPanel = ErklaerungsPanel::datensicherungUndSystem(body);
  systemPanel->setObjectName(QStringLiteral("SystemPanel"));
  jahreVereinePanel = ErklaerungsPanel::jahreUndVereine(body);
  jahreVereinePanel->setObjectName(QStringLiteral("JahreVereinePanel"));
  buchungFrame = new TForm_Buchung_Frame_Haupt(body);
  buchungFrame->DataConSetzen(m_dc);
  buchungsbefehle->RahmenSetzen(buchungFrame);
  // The constructor gave body a QGridLayout, which makes this cast valid.
  auto* layout = static_cast<QGridLayout*>(body->layout());
  for (QWidget* frame : {static_cast<QWidget*>(journalFrame), static_cast<QWidget*>(systemPanel),
                         static_cast<QWidget*>(jahreVereinePanel),
                         static_cast<QWidget*>(buchungFrame)}) {
    layout->addWidget(frame, 0, 0);
    frame->hide();
  }
}

// The lock-at-end offer is on by default; start-up paths that end the program early switch it off.
// The journal frame is wired only if FormCreate has already created it.
void TForm_Master::DataConSetzen(zv::TForm_DataCon& dataCon) {
  m_dc = &dataCon;
  m_dc->BooleanFestschreibenProgrammEnde = true;
  if (buchungFrame) buchungFrame->DataConSetzen(m_dc);
  // The journal tab's commands live with the journal frame.
  if (journalFrame) {
    journalFrame->Anbinden(*m_dc, [this](QDialog& d) { DialogZeigen(d); }, [this]() -> zv::FileChooser& { return dateiwahl(); });
    journalFrame->BefehleAnschliessen(SpeedButtonVermoegen, SpeedButtonGuV, SpeedButtonFinJournale, SpeedButtonFinSalden,
                                      SpeedButtonJSachJournale, SpeedButtonSaldenSalden, SpeedButtonHauptbuch,
                                      SpeedButtonMappe, SpeedButtonKassenbericht, SpeedButtonBelegmappe);
    // Once pruefwertAbfrage is cleared, the journal frame receives an empty string, not an empty
    // optional.
    journalFrame->PruefwertabfrageSetzen([this](const QString& text) {
      return pruefwertAbfrage ? pruefwertAbfrage(text) : std::optional<QString>(QString());
    });
  }
}

void TForm_Master::GeduldSetzen(TForm_System_Geduld* geduld) { m_geduld = geduld; }

void TForm_Master::DateiwahlSetzen(zv::FileChooser& dateiwahl) { m_dateiwahl = &dateiwahl; }

// Without a chooser set, the desktop chooser is used. The dialogs' lambdas call this at use time,
// so a chooser set after they are built still reaches them.
zv::FileChooser& TForm_Master::dateiwahl() {
  return m_dateiwahl ? *m_dateiwahl : desktopDateiwahl();
}

// Called at start-up, from FormShow and from FormClose. The registration dialog marks that the
// dialogs are built, so only the first call with a data module builds them.
void TForm_Master::DialogeErzeugen() {
  if (Form_System_Registrier || !m_dc) return;
  Form_System_Hilfe = new TForm_System_Hilfe(*m_dc, this);
  // F1: the manual at the chapter of the tab in front.
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { zv::hilfe::kapitelOeffnen(*m_dc, zv::hilfe::kapitelFuerReiter(m_aktiverReiter)); });
  Form_System_Registrier = new TForm_System_Registrier(*m_dc, this);
  Form_System_Verein_wechseln = new TForm_System_Verein_wechseln(*m_dc, this);
  // The lambda reads the club marked in the club-change dialog when the password dialog needs it,
  // so that dialog must exist by then.
  Form_System_Pass_aendern = new TForm_System_Pass_aendern(
      *m_dc, [this] { return Form_System_Verein_wechseln->markierterVerein(); }, this);
  Form_Buchung_Konto_Eroeffnen = new TForm_Buchung_Konto_Eroeffnen(*m_dc, this);
  Form_Buchung_Konto_Anpassen = new TForm_Buchung_Konto_Anpassen(*m_dc, this);
  Form_Buchung_FinKto_Wechsel = new TForm_Buchung_FinKto_Wechsel(*m_dc, this);
  Form_Buchung_Konto_Auswaehlen = new TForm_Buchung_Konto_Auswaehlen(*m_dc, this);
  Form_Buchung_Buchungsbestaetigung = new TForm_Buchung_Buchungsbestaetigung(*m_dc, this);
  Form_Buchung_Sortieren = new TForm_Buchung_Sortieren(*m_dc, this);
  Form_Buchung_Kontoauszug =
      new TForm_Buchung_Kontoauszug(*m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, this);
  Form_Belege = new Belegfenster(*m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, this);
  Form_Kontenplan = new TForm_Journal_Drucken_Frei_1(*m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, this);
  Form_System_Wirtschaftsjahr = new TForm_System_Wirtschaftsjahr(*m_dc, this);
  // The wait window is looked up at call time, so the dialogs follow whatever GeduldSetzen stored.
  Form_System_Neues_Jahr = new TForm_System_Neues_Jahr(*m_dc, [this] { return m_geduld; }, this);
  Form_System_Eroefnung_Aktualisieren = new TForm_System_Eroefnung_Aktualisieren(*m_dc, this);
  Form_System_Jahr_wechseln = new TForm_System_Jahr_wechseln(*m_dc, this);
  Form_System_loeschen_Verein_Jahr = new TForm_System_loeschen_Verein_Jahr(*m_dc, this);
  Form_System_Datensicherung = new TForm_System_Datensicherung(
      *m_dc, [this]() -> zv::FileChooser& { return dateiwahl(); }, [this] { return m_geduld; },
      this);
  Form_System_ProgrammEnde = new TForm_System_ProgrammEnde(*m_dc, this);
  Form_System_Update = new TForm_System_Update(*m_dc, this);
  Form_Update_Einstellungen = new TForm_Update_Einstellungen(*m_dc, this);
  // Every command object gets the dialogs of its tab.
  kontenbefehle->DialogeSetzen({Form_Buchung_FinKto_Wechsel, Form_Buchung_Konto_Anpassen,
                                Form_Buchung_Konto_Eroeffnen, Form_Buchung_Konto_Auswaehlen, Form_Kontenplan});
  buchungsbefehle->DialogeSetzen({Form_Buchung_Buchungsbestaetigung, Form_Buchung_Konto_Eroeffnen,
                                  Form_Buchung_Sortieren, Form_Buchung_Kontoauszug, Form_Belege},
                                 *kontenbefehle);
  vereinsbefehle->DialogeSetzen({Form_System_Registrier, Form_System_Verein_wechseln, Form_System_Pass_aendern,
                                 Form_System_Wirtschaftsjahr, Form_System_Neues_Jahr,
                                 Form_System_Eroefnung_Aktualisieren, Form_System_Jahr_wechseln,
                                 Form_System_loeschen_Verein_Jahr});
  sicherungsbefehle->DialogSetzen(Form_System_Datensicherung);
}

// Modal; callers that care read the outcome afterwards through result() or the dialog's own
// getters.
void TForm_Master::DialogZeigen(QDialog& dialog) { dialog.exec(); }

void TForm_Master::SpeedButtonHelpClick() {
  if (Form_System_Hilfe) DialogZeigen(*Form_System_Hilfe);
}

// Started, not waited for: the support session runs beside the program.
void TForm_Master::SpeedButtonFernwartungClick() {
  if (m_dc) zv::hilfe::fernwartungStarten(*m_dc);
}

// Tabs are numbered 1 to 4 while the arrays start at 0; any other number yields an empty list.
QList<MenueButton*> TForm_Master::befehle(int tab) const {
  return tab >= 1 && tab <= 4 ? m_befehle[tab - 1] : QList<MenueButton*>();
}

QStringList TForm_Master::gruppenTitel(int tab) const {
  return tab >= 1 && tab <= 4 ? m_gruppenTitel[tab - 1] : QStringList();
}

// ---------------------------------------------------------------- start-up

void TForm_Master::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!m_startGeplant) {
    m_startGeplant = true;
    // After the show has been handled, so that the flow's dialogs have a parent.
    QTimer::singleShot(0, this, &TForm_Master::FormShow);
  }
}

// The flag keeps the flow to one run. A window closed before the timer fired, or one without a
// data module, starts nothing.
void TForm_Master::FormShow() {
  // Closed before the flow got its turn: nothing to start.
  if (m_startGelaufen || !m_dc || !isVisible()) return;
  m_startGelaufen = true;
  zv::TForm_DataCon& dc = *m_dc;

  // Reports the data module's open error when it flagged a second instance with a cause, otherwise
  // a fixed text. With the lock offer off, FormClose skips the end dialog.
  if (ZweiteInstanzLaeuft()) {
    dc.meldungen().info(dc.zweiteInstanz && !dc.verbindungsFehler.isEmpty() ? dc.verbindungsFehler
                                                   : QStringLiteral(
                                                         "Das Progranmm läuft bereits auf Ihrem Rechner. Dieser "
                                                         "Programmaufruf wird daher beendet."));
    dc.BooleanFestschreibenProgrammEnde = false;
    close();
    return;
  }
  if (dc.BooleanDatenbanktreiberNachinstallieren) {
    // The data module has already told the user why.
    dc.BooleanFestschreibenProgrammEnde = false;
    close();
    return;
  }
  NachrichtenVerarbeiten();

  // A failed repair leaves the data as it was; the program is still usable.
  if (dc.StringVorgerigeVersion.toInt() < 3400) {
    try {
      Finanzkontenumbuchungenkorregieren();
    } catch (const std::exception& e) {
      meldeStartfehler(e.what());
    }
  }
  try {
    DoppelanalgenKontenplanLiveLoeschen();
  } catch (const std::exception& e) {
    meldeStartfehler(e.what());
  }

  // Puts the window back to its no-club state: fields disconnected, booking frame and tab row
  // hidden, user name cleared.
  if (buchungFrame) {
    buchungFrame->DisconnectFields();
    buchungFrame->hide();
  }
  RectTabMain->hide();
  dc.StringBenutzerName.clear();

  DialogeErzeugen();
  // A reference to the data module's token, so what the dialogs write is what the comparisons
  // below see.
  QString& token = dc.StringAbbruchSteuerung;

  // A club counts as present only if the first row has a club number. If reading fails, no club is
  // assumed and the registration dialog is shown.
  bool vereinVorhanden = false;
  try {
    const QList<zv::VereinZeile> vereine = zv::vereineLesen(dc);
    vereinVorhanden = !vereine.isEmpty() && !vereine.first().VEREINSNUMMER.isEmpty();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  if (vereinVorhanden)
    token = TokenRegistrierErfolgreich;
  else
    DialogZeigen(*Form_System_Registrier);

  // Registration succeeded: check for updates. Unless the update asked to end, run the club loop,
  // and load the club only if the loop ends on the load token.
  if (token == TokenRegistrierErfolgreich) {
    NachrichtenVerarbeiten();
    UpdatepruefungBeimStart();
    if (token != TokenUpdateBeenden) {
      token = TokenVereinWechseln;
      vereinsbefehle->Vereinsschleife();
      if (token == TokenVereinLaden) {
        FensterMaximieren();
        RectTabMain->setFixedHeight(HoeheTabMain);
        setWindowTitle(ProgrammTitel);
        // The sphere-share key handlers are attached with the booking entry.
        if (m_geduld) m_geduld->anzeigen();
        NachrichtenVerarbeiten();
        Verein_aufrufen();
        messlauf::vereinGezeigt();
      }
    }
  }
  // Both abort tokens are reported before the close below; any token not listed leaves the window
  // open.
  if (token == TokenFinKtoAbbrechen || token == TokenVereinAbbrechen)
    dc.meldungen().info(QStringLiteral(
        "Die Funktion wurde abgebrochen. \r\rDas Programm wird daher geschlossen. "));
  if (token == TokenRegistrierAbgebrochen || token == TokenUpdateBeenden ||
      token == TokenVereinAbbrechen || token == TokenFinKtoAbbrechen) {
    dc.BooleanFestschreibenProgrammEnde = false;
    close();
  }
}

void TForm_Master::meldeStartfehler(const char* ursache) {
  m_dc->meldungen().info(QStringLiteral("Beim Programmstart ist ein Fehler aufgetreten: ") +
                         QString::fromUtf8(ursache));
}

void TForm_Master::fehlerZeigen(const std::exception& e) {
  m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") +
                         QString::fromUtf8(e.what()));
}

// Either the data module already saw a second instance, or the process scan finds one.
bool TForm_Master::ZweiteInstanzLaeuft() {
  return m_dc->zweiteInstanz || m_dc->ProcessExistsBoth();
}

void TForm_Master::NachrichtenVerarbeiten() { QApplication::processEvents(); }

void TForm_Master::Finanzkontenumbuchungenkorregieren() { m_dc->Finanzkontenumbuchungenkorregieren(); }

void TForm_Master::DoppelanalgenKontenplanLiveLoeschen() { m_dc->DoppelanalgenKontenplanLiveLoeschen(); }

// The wait window is closed before the update dialog so it does not sit above the modal dialog.
void TForm_Master::UpdatepruefungBeimStart() {
  zv::updatepruefungAblauf(*m_dc, true, [this] {
    if (m_geduld) m_geduld->schliessen();
    DialogZeigen(*Form_System_Update);
  });
}

// If no update query is set up, the settings dialog comes first, and cancelling it ends the
// command. Once the update is handed over, the program closes without the lock offer.
void TForm_Master::SpeedButtonUpdateClick() {
  // Without a server to ask, the treasurer enters it here rather than in Belvoro.ini.
  if (!zv::UpdateEinstellungen::lesen(m_dc->datenbankOrdner() + zv::dateinamen::Einstellungen).abfrageEingerichtet()) {
    DialogZeigen(*Form_Update_Einstellungen);
    if (Form_Update_Einstellungen->result() != QDialog::Accepted) return;
  }
  const bool uebergeben = zv::updatepruefungAblauf(*m_dc, false, [this] {
    if (m_geduld) m_geduld->schliessen();
    DialogZeigen(*Form_System_Update);
  });
  if (uebergeben) {
    m_dc->BooleanFestschreibenProgrammEnde = false;
    close();
  }
}

// ---------------------------------------------------------------- clubs

void TForm_Master::Verein_aufrufen() {
  zv::TForm_DataCon& dc = *m_dc;
  try {
    zv::JahrundFinanzkontoPruefen(dc);
    // Title and sphere count belong to the loaded club-year on every path, the welcome
    // panel of a club without bookings included.
    VereinstitelSetzen();
    zv::VereinsjahrKontenLesen(dc);
    if (!zv::Pruef_Verein_Eroeffnet(dc)) {
      if (m_geduld) m_geduld->schliessen();
      WillkommenZeigen();
      return;
    }
    WillkommenVerbergen();
    if (dc.IntegerAktFinKto < 100) {
      kontenbefehle->FinanzkontoSchleife(TokenFinKtoAuswaehlen, true);
      if (dc.StringAbbruchSteuerung == TokenFinKtoAbbrechen) {
        if (m_geduld) m_geduld->schliessen();
        return;
      }
    }
    if (m_geduld) m_geduld->anzeigen();
    NachrichtenVerarbeiten();
    RectTabMain->show();
    // Read again because the account picked above may have changed the current account.
    zv::VereinsjahrKontenLesen(dc);
    MenuControl(1);
    dc.KontenbezeichnungenNachtragen();
    buchungFrame->show();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  // The booking list closes the wait window once it exists.
  if (m_geduld) m_geduld->schliessen();
}

// Version digits become "major.minor": for "3417", left(1) gives "3" and mid(1,2) gives "41", so
// the title reads "3.41".
void TForm_Master::VereinstitelSetzen() {
  const zv::TForm_DataCon& dc = *m_dc;
  setWindowTitle(QStringLiteral("QEL - Belvoro ") + dc.StringAktVersion.left(1) + QLatin1Char('.') +
                 dc.StringAktVersion.mid(1, 2) + QStringLiteral(" / Geladener Verein: ") + dc.StringAktVereinsname);
}

// The welcome panel's button leaves the panel only when the account loop ends with the booking
// token.
void TForm_Master::CornerButton_StartFiKoClick() {
  kontenbefehle->FinanzkontoSchleife(TokenFinKtoAuswaehlen, false);
  if (m_dc->StringAbbruchSteuerung != TokenFinKtoBebuchen) return;
  WillkommenVerbergen();
  MenuControl(1);
  buchungFrame->show();
}

// Checked after 200 ms: if the frame is narrower than 90% of the free width (under 1728 of 1920,
// say), the window is set to the free area by hand.
void TForm_Master::FensterMaximieren() {
  resize(900, 700);
  showMaximized();
  // Without a window manager nobody honours the maximize request.
  QTimer::singleShot(200, this, [this] {
    QScreen* s = screen();
    if (!s || !isVisible()) return;
    const QRect frei = s->availableGeometry();
    if (frameGeometry().width() < frei.width() * 9 / 10) setGeometry(frei);
  });
}

// ---------------------------------------------------------------- tabs

void TForm_Master::setzeReiterAktiv(int index, bool aktiv) {
  MenueButton* b = reiterButtons[index];
  if (b->property("aktiv").toBool() == aktiv) return;
  b->setProperty("aktiv", aktiv);
  neuPolieren(b);
}

// Needs FormCreate's frames. Booking entry is finished and both frames disconnected before any
// frame is hidden. Tabs 1 to 4 map to bookings, journal, years and clubs, and system.
void TForm_Master::MenuControl(int tab) {
  if (tab < 1 || tab > 4 || !buchungFrame) return;

  buchungsbefehle->ButtonSetzenBuchenAbschliessen();
  buchungFrame->DisconnectFields();
  journalFrame->DisconnectData();
  const std::array<QWidget*, 4> frames = {buchungFrame, journalFrame, jahreVereinePanel,
                                          systemPanel};
  for (QWidget* f : frames) {
    f->setEnabled(false);
    f->hide();
  }
  for (int i = 0; i < 4; ++i) {
    setzeReiterAktiv(i, i == tab - 1);
    reiterPanels[i]->setVisible(i == tab - 1);
  }
  m_aktiverReiter = tab;
  QWidget* frame = frames[tab - 1];
  frame->setEnabled(true);
  frame->show();

  switch (tab) {
    case 1:
      buchungFrame->PrepareScreen();
      // A year just opened from the year dialog rebuilds the list itself.
      if (!m_dc || m_dc->StringAbbruchSteuerung != QLatin1String("Jahr Aufrufen"))
        buchungFrame->FinanzkontoWechseln();
      JahresAnfang_JahresEnde_Setzen();
      if (m_dc) m_dc->StringAbbruchSteuerung.clear();
      break;
    case 2:
      if (m_geduld) m_geduld->anzeigen();
      NachrichtenVerarbeiten();
      journalFrame->BuchungsdateiVervollstaendigen();
      journalFrame->ConnectData();
      journalFrame->Aufruf_Leer();
      JahresAnfang_JahresEnde_Setzen();
      if (m_geduld) m_geduld->schliessen();
      break;
    case 4:
      // The system tab shows the current backup state under its heading each time it is opened.
      if (m_dc) systemPanel->statusSetzen(sicherungsstatus(*m_dc));
      break;
    default:
      break;
  }
}

// Skipped while no club is loaded. An error is shown and does not stop the tab switch.
void TForm_Master::JahresAnfang_JahresEnde_Setzen() {
  if (!m_dc || m_dc->StringAktVereinsNummer.isEmpty()) return;
  try {
    zv::JahresAnfang_JahresEnde_Setzen(*m_dc);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// ---------------------------------------------------------------- welcome panel

void TForm_Master::WillkommenZeigen() {
  RectTabMain->hide();
  body->hide();
  Rect_Start->show();
}

void TForm_Master::WillkommenVerbergen() {
  Rect_Start->hide();
  RectTabMain->show();
  body->show();
}

// ---------------------------------------------------------------- commands and end

void TForm_Master::SpeedButtonBuchungenBeendenClick() { close(); }

void TForm_Master::CornerButton_Abbrech_StartClick() { close(); }

// Order: finish booking entry, disconnect fields, write master data, then the optional end dialog,
// then the automatic backup. A failure to finish booking entry is swallowed so the rest still
// runs.
void TForm_Master::FormClose() {
  // A run that never opened the database has nothing to write back or save.
  if (!m_dc || m_dc->BooleanDatenbanktreiberNachinstallieren || m_dc->zweiteInstanz ||
      !m_dc->istVerbunden())
    return;
  zv::TForm_DataCon& dc = *m_dc;
  try {
    buchungsbefehle->ButtonSetzenBuchenAbschliessen();
  } catch (...) {
  }
  if (buchungFrame) buchungFrame->DisconnectFields();
  try {
    dc.StammdatenZurueckschreiben();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  // DialogeErzeugen runs again because a run closed early may never have built the end dialog.
  if (dc.BooleanFestschreibenProgrammEnde) {
    DialogeErzeugen();
    DialogZeigen(*Form_System_ProgrammEnde);
    // Locked first, so that the backup holds the locked state.
    if (Form_System_ProgrammEnde->festschreibenGewaehlt()) {
      try {
        zv::Daten_Festschreiben(dc);
        dc.meldungen().info(
            QStringLiteral("Die Buchungsdaten wurden erfolgreich festgeschrieben."));
      } catch (const std::exception& e) {
        fehlerZeigen(e);
      }
    }
    if (Form_System_ProgrammEnde->sicherungGewaehlt())
      InDateiSichern(dc, dateiwahl(), Dateiart::Sicherung, m_geduld);
  }
  // The program ends whatever happens to the automatic copy.
  if (m_geduld) m_geduld->anzeigen();
  try {
    zv::Backup(dc);
  } catch (...) {
  }
  if (m_geduld) m_geduld->schliessen();
}

// The close is always accepted; FormClose cannot refuse it.
void TForm_Master::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Each resize sets the booking grid to the same fixed width, provided the frame exists.
void TForm_Master::FormResize() {
  if (buchungFrame) buchungFrame->GitterbreiteSetzen(1010);
}

void TForm_Master::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

// Rebuilds the booking list for the current financial account, provided the frame exists.
void TForm_Master::BuchungslisteNeuAufbauen() {
  if (buchungFrame) buchungFrame->FinanzkontoWechseln();
}
