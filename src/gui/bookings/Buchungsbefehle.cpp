/*
 * Connects the booking page's menu buttons to the booking frame and the data module: entering,
 * changing, reversing and deleting bookings, sorting, statement import, locking, and the receipt
 * window. Entry mode is marked by the enabled state of BuchungAbbrechen;
 * ButtonSetzenBuchenBeginnen and ButtonSetzenBuchenAbschliessen switch the button sets in and out
 * of it. RahmenSetzen must come before DialogeSetzen, which gives the frame its callbacks. A
 * connection to EditFestgeschrieben keeps delete and reverse matching the current row's lock
 * state; it is cut while entry or the opening dialog fills the fields. StringVerarbeitungsStatus
 * ("neu" or "ändern") decides what follows a save.
 */
#include "gui/bookings/Buchungsbefehle.h"

#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "zuwendungen/Buchungsfolgen.h"
#include "gui/accounts/Kontenbefehle.h"
#include "gui/accounts/Unit_Buchung_Konto_Eroeffnen.h"
#include "gui/belege/Belegablage.h"
#include "gui/belege/Belegfenster.h"
#include "gui/bookings/Buchungsrahmen.h"
#include "gui/bookings/Unit_Buchung_Buchungsbestaetigung.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/bookings/Unit_Buchung_Sortieren.h"
#include "gui/common/Befehlsanschluss.h"
#include "gui/common/Hauptfenster.h"
#include "gui/common/MenueButton.h"
#include "gui/import/Unit_Buchung_Kontoauszug.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <exception>

namespace {

// Asked before a locked booking with counter account 999 is changed or reversed; "\r" serves as
// the line break in the message text.
const QString FrageEroeffnungKorrigieren = QStringLiteral(
    "Hinweis:\r\rFestbeschriebene Eröffnungsbuchungen können nicht mehr komplett gelöscht werden. Es ist nur möglich "
    "den Eröffnungswert zu korrigieren.\r\rSofern Sie das Finanzkonto im aktuellen Jahr nicht mehr benötigen, können "
    "Sie den Eröffnungswert auf 0 € setzen.\r\rBei der Korrektur einer festgeschriebenen Eröffnungsbuchung wird die "
    "Originalbuchung durch eine Stornobuchung ausgeglichen und es wird eine neue Eröffnungsbuchung mit dem neuen "
    "Eröffnungsbetrag eingebucht.\r\rDie stornierte Buchung und die dazugehörende Stornobuchung sind in der "
    "\"normalen Buchhaltung\" nicht sichtbar, sie werden ausschließlich im Journal \"Hauptbuch\" aufgeführt.\r\r"
    "Möchten Sie diese Eröffnungsbuchung korrigieren?\r");

// Typing into a grey share field: the counter account allows no manual split.
bool keineManuelleVerteilung(zv::TForm_DataCon& dc, const TForm_Buchung_Frame_Haupt& f, const QLineEdit* feld,
                             int key) {
  // Keys that nurBewegung accepts, and any key in a share field that is not grey, pass on;
  // otherwise the message is shown and true swallows the key.
  if (buchungsrahmen::nurBewegung(key) || !f.anteilGrau(feld)) return false;
  dc.meldungen().info(QStringLiteral("Bei dem gewählten Gegenkonto kann keine manuelle Verteilung hinterlegt werden."));
  return true;
}

}  // namespace

Buchungsbefehle::Buchungsbefehle(Hauptfenster& fenster, const Knoepfe& knoepfe, QObject* parent)
    : QObject(parent), m_fenster(fenster), m_k(knoepfe) {
  setObjectName(QStringLiteral("Buchungsbefehle"));
  befehleAnschliessen<Buchungsbefehle>(this, {
      {m_k.Buchen, &Buchungsbefehle::SpeedButtonBuchenClick},
      {m_k.BuchungAendern, &Buchungsbefehle::SpeedButtonBuchungAendernClick},
      {m_k.BuchungLoeschen, &Buchungsbefehle::SpeedButtonBuchungLoeschenClick},
      {m_k.Buchungstornieren, &Buchungsbefehle::SpeedButtonBuchungstornierenClick},
      {m_k.BuchungenSortieren, &Buchungsbefehle::SpeedButtonBuchungenSortierenClick},
      {m_k.Kontoauszug, &Buchungsbefehle::SpeedButtonKontoauszugClick},
      {m_k.Festschreiben, &Buchungsbefehle::SpeedButtonFestschreibenClick},
      {m_k.BuchungAbbrechen, &Buchungsbefehle::SpeedButtonBuchungAbbrechenClick},
      {m_k.Belege, &Buchungsbefehle::SpeedButtonBelegeClick}});
  m_k.BuchungAbbrechen->setEnabled(false);  // only inside entry mode
}

void Buchungsbefehle::RahmenSetzen(TForm_Buchung_Frame_Haupt* frame) {
  m_frame = frame;
  if (!frame) return;
  // Escape leaves entry mode as the button does, asking before typed input is lost.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), frame);
  // The shortcut fires only while the focus is inside the frame.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, this, [this] {
    // Escape does nothing outside entry mode, where BuchungAbbrechen is disabled.
    if (m_frame && m_frame->eingabemodus() && m_k.BuchungAbbrechen->isEnabled()) SpeedButtonBuchungAbbrechenClick();
  });
}

void Buchungsbefehle::DialogeSetzen(const Dialoge& d, Kontenbefehle& konten) {
  m_d = d;
  // The callbacks keep raw pointers to the frame, to this and to `konten`, so all three must
  // outlive the frame's use of them.
  if (!m_frame) return;
  TForm_Buchung_Frame_Haupt* f = m_frame;
  konten.BuchungsseiteSetzen({[f] { f->DisconnectFields(); }, [f] { f->ConnectFields(); },
                              [this] { ButtonSetzenBuchenAbschliessen(); }});
  TForm_Buchung_Frame_Haupt::Anbindung a;
  a.bestaetigung = d.bestaetigung;
  a.dialogZeigen = [this](QDialog& dialog) { m_fenster.DialogZeigen(dialog); };
  a.geduldAn = [this] { geduldAn(m_fenster); };
  a.geduldAus = [this] { geduldAus(m_fenster); };
  // Leaving entry is done through ButtonSetzenBuchenAbschliessen, which the account commands call
  // back into.
  a.gegenkontenVorbereiten = [&konten] { konten.GegenkontenVorbereiten(); };
  a.gegenkontoSchleife = [&konten, f] {
    Kontenbefehle::GegenkontoHaken h;
    h.bindungAus = [f] { f->gitterBindung(false); };
    h.bindungAn = [f] { f->gitterBindung(true); };
    h.nachKontenpflege = [f] { f->gegenkontoNachKontenpflege(); };
    h.uebernehmen = [f](int konto, const QString& name) { f->gegenkontoUebernehmen(konto, name); };
    h.danach = [f] { f->gegenkontoDanach(); };
    konten.GegenkontoSchleife(h);
  };
  // The key handlers return true when they have used the key.
  a.wirtschaftlichTaste = [this](int key) { return Frame_Buchung_Frame_HauptEditWirtschaftlichAnteilKeyDown(key); };
  a.vermoegenTaste = [this](int key) { return Frame_Buchung_Frame_HauptEditVermoegenAnteilKeyDown(key); };
  a.belegWaehlen = [this] {
    return m_fenster.dateiwahl().oeffnen(QStringLiteral("Beleg anhängen"), {}, belegdateiFilter());
  };
  m_frame->AnbindungSetzen(std::move(a));
}

void Buchungsbefehle::SperrBindungAnhaengen() {
  // The guard stops a second connection, which would run EditFestgeschriebenChange twice for each
  // change.
  if (!m_frame || m_sperrBindung) return;
  m_sperrBindung = connect(m_frame->EditFestgeschrieben, &QLineEdit::textChanged, this,
                           &Buchungsbefehle::EditFestgeschriebenChange);
}

void Buchungsbefehle::SperrBindungAbhaengen() {
  if (m_sperrBindung) disconnect(m_sperrBindung);
  // Clearing the handle lets SperrBindungAnhaengen connect again later.
  m_sperrBindung = {};
}

void Buchungsbefehle::EditFestgeschriebenChange() {
  if (!m_frame) return;
  // An empty lock field means not locked: such a booking can be deleted, while a locked one can
  // only be reversed.
  const bool fest = !m_frame->EditFestgeschrieben->text().isEmpty();
  m_k.BuchungLoeschen->setEnabled(!fest);
  m_k.Buchungstornieren->setEnabled(fest);
  m_frame->TextStatus1->setText(fest ? QStringLiteral("Buchungen anzeigen: Buchung festgeschrieben")
                                     : QStringLiteral("Buchungen anzeigen: Buchung noch nicht festgeschrieben"));
}

void Buchungsbefehle::ButtonSetzenBuchenAbschliessen() {
  m_k.Buchen->setText(QStringLiteral("Buchungen erfassen"));
  m_k.BuchungAbbrechen->setText(QStringLiteral("Erfassung beenden"));
  m_k.BuchungAbbrechen->setEnabled(false);
  for (MenueButton* b : {m_k.Buchen, m_k.BuchungAendern, m_k.BuchungLoeschen, m_k.Buchungstornieren, m_k.Finanzkonto,
                         m_k.Kontenplan, m_k.BuchungenSortieren, m_k.Festschreiben, m_k.Kontoauszug, m_k.Belege})
    if (b) b->setEnabled(true);
  // Reconnecting first and then running the handler once brings the buttons up to the row shown
  // now, since changes made while disconnected were missed.
  SperrBindungAnhaengen();
  EditFestgeschriebenChange();
}

// Buchen stays enabled as the save button, while the commands that would act on other bookings are
// disabled during entry.
void Buchungsbefehle::ButtonSetzenBuchenBeginnen() {
  m_k.Buchen->setText(QStringLiteral("Buchung speichern"));
  m_k.BuchungAbbrechen->setEnabled(true);
  for (MenueButton* b : {m_k.BuchungAendern, m_k.BuchungLoeschen, m_k.Buchungstornieren, m_k.Finanzkonto,
                         m_k.Kontenplan, m_k.BuchungenSortieren, m_k.Festschreiben, m_k.Kontoauszug, m_k.Belege})
    if (b) b->setEnabled(false);
}

void Buchungsbefehle::SpeedButtonBuchenClick() {
  // The field being left runs its checks first.
  m_frame->EditBeleg->setFocus(Qt::OtherFocusReason);
  // The first click starts a new booking; in entry mode the same button saves it.
  if (!m_k.BuchungAbbrechen->isEnabled()) {
    SperrBindungAbhaengen();
    m_fenster.daten().StringVerarbeitungsStatus = QStringLiteral("neu");
    m_frame->VerbuchungVorbereiten();
    m_frame->NeueBuchung();
    ButtonSetzenBuchenBeginnen();
    return;
  }
  BuchungSpeichernInEingabe();
}

void Buchungsbefehle::BuchungSpeichernInEingabe() {
  zv::TForm_DataCon& dc = m_fenster.daten();
  m_frame->EditBeleg->setFocus(Qt::OtherFocusReason);
  m_frame->BuchungSpeichern();
  // Only this value from the save and its confirmation counts as booked; any other value returns
  // with the mode and input left as they were.
  if (dc.StringAbbruchSteuerung != QStringLiteral("Buchungsbestätigung_Buchen")) return;
  // A saved change ends entry, while a saved new booking opens the next blank one so entry goes
  // on.
  if (dc.StringVerarbeitungsStatus == QStringLiteral("ändern")) ButtonSetzenBuchenAbschliessen();
  else m_frame->NeueBuchung();
}

void Buchungsbefehle::SpeedButtonBuchungAbbrechenClick() {
  zv::TForm_DataCon& dc = m_fenster.daten();
  // A booking or a change typed but not saved is not dropped without asking.
  const bool aendern = dc.StringVerarbeitungsStatus == QStringLiteral("ändern");
  // The question comes only when something was typed; answering no keeps entry open.
  if (m_frame->buchungBegonnen() &&
      !dc.meldungen().frage(aendern ? QStringLiteral("Die begonnene Änderung verwerfen?")
                                    : QStringLiteral("Die begonnene Buchung verwerfen?")))
    return;
  ButtonSetzenBuchenAbschliessen();
  m_frame->VerbuchungAbschliessen();
}

void Buchungsbefehle::EroeffnungsdialogZeigen(const zv::BuchungZeile& b, const QString& modus) {
  m_d.kontoEroeffnen->EroeffnungsbuchungSetzen(
      b.SCHLUESSEL, QString::number(b.FINANZKONTONUMMER) + QLatin1Char(' ') + m_fenster.daten().StringAktFinKtoBez,
      zv::kurzeZahl(zv::rundeCent(b.BETRAG.toDouble())));
  // The mode tells the opening dialog whether to change the booking directly or to correct it
  // through a reversal.
  m_d.kontoEroeffnen->StringStatusEroeffnen = modus;
  m_fenster.DialogZeigen(*m_d.kontoEroeffnen);
  // The frame is reloaded after the dialog, as after each command that may change bookings.
  m_frame->FinanzkontoWechseln();
}

namespace {
// The question before a change, reversal or deletion, led by what it does to a donation receipt.
QString mitBestaetigung(zv::TForm_DataCon& dc, qint64 schluessel, zv::zuwendungen::Buchungsvorgang v, const QString& frage) {
  const QString hinweis = zv::zuwendungen::buchungsHinweis(dc, schluessel, v);
  // Example: an empty hint gives the bare question; otherwise the "Zuwendungsbestätigung:"
  // heading, the hint and a blank line come before it.
  return hinweis.isEmpty() ? frage : QStringLiteral("Zuwendungsbestätigung:\r\r") + hinweis + QStringLiteral("\r\r") + frage;
}
}  // namespace

void Buchungsbefehle::SpeedButtonBuchungAendernClick() {
  const std::optional<zv::BuchungZeile> gewaehlt = m_frame->aktuelleZeile();
  if (!gewaehlt) return;
  const zv::BuchungZeile b = *gewaehlt;
  zv::TForm_DataCon& dc = m_fenster.daten();
  // Bookings with counter account 999 go through the opening dialog: an unlocked one is changed
  // there, a locked one is corrected through a reversal.
  if (b.GEGENKONTONUMMER == 999) {
    if (!b.istFestgeschrieben()) {
      if (dc.meldungen().frage(QStringLiteral("Wollen Sie die Eröffnungsbuchung ändern?")))
        EroeffnungsdialogZeigen(b, QStringLiteral("Ändern"));
    } else if (dc.meldungen().frage(FrageEroeffnungKorrigieren)) {
      EroeffnungsdialogZeigen(b, QStringLiteral("Stornierung"));
    }
    return;
  }
  // The lock state is stored in the data module before the change starts.
  dc.BooelanDatenFestgeschrieben = b.istFestgeschrieben();
  const QString frage =
      dc.BooelanDatenFestgeschrieben
          ? QStringLiteral(
                "Hinweis:\r\rDie Buchung ist bereits festgeschrieben.\r\rWenn Sie festgeschriebene Buchungen ändern, "
                "erstellt das Programm automatisch Stornobuchungen und bucht die geänderten Werte in einer neuen "
                "Buchung ein.\r\rDie stornierte Buchungen und die dazugehörende Stornobuchungen sind in der "
                "\"normalen Buchhaltung\" nicht sichtbar, sie werden ausschließlich im Journal \"Hauptbuch\" "
                "aufgeführt.\r\rMöchten Sie diese Buchung ändern?\r")
          : QStringLiteral("Wollen Sie die gewählte Buchung ändern?");
  if (!dc.meldungen().frage(mitBestaetigung(dc, b.SCHLUESSEL, zv::zuwendungen::Buchungsvorgang::Aendern, frage))) return;
  // The lock binding is cut so the frame filling its fields does not switch the delete and reverse
  // buttons.
  SperrBindungAbhaengen();
  ButtonSetzenBuchenBeginnen();
  // These labels overwrite the ones ButtonSetzenBuchenBeginnen has just set, so the order matters.
  m_k.BuchungAbbrechen->setText(QStringLiteral("Änderung verwerfen"));
  m_k.Buchen->setText(QStringLiteral("Änderung speichern"));
  dc.StringVerarbeitungsStatus = QStringLiteral("ändern");
  m_frame->Buchung_Aendern();
}

void Buchungsbefehle::SpeedButtonBuchungstornierenClick() {
  const std::optional<zv::BuchungZeile> gewaehlt = m_frame->aktuelleZeile();
  if (!gewaehlt) return;
  const zv::BuchungZeile b = *gewaehlt;
  zv::TForm_DataCon& dc = m_fenster.daten();
  if (b.GEGENKONTONUMMER == 999) {
    if (!dc.meldungen().frage(FrageEroeffnungKorrigieren)) return;
    // Fields and grid are unbound while the dialog runs; afterwards the lock binding is attached
    // again and brought up to date.
    m_frame->DisconnectFields();
    m_frame->gitterBindung(false);
    SperrBindungAbhaengen();
    EroeffnungsdialogZeigen(b, QStringLiteral("Stornierung"));
    SperrBindungAnhaengen();
    EditFestgeschriebenChange();
    return;
  }
  if (!dc.meldungen().frage(mitBestaetigung(
          dc, b.SCHLUESSEL, zv::zuwendungen::Buchungsvorgang::Stornieren,
          QStringLiteral(
              "Hinweis:\r\rBei einer Stornierung wird die Buchung komplett aus der \"normalen Buchhaltung\" entfernt. "
              "\r\rDie stornierte Buchung und die dazugehörende Stornobuchung werden ausschließlich im Journal "
              "\"Hauptbuch\" aufgeführt.\r\rMöchten Sie diese Buchung stornieren?\r"))))
    return;
  // An error is shown, and the frame is reloaded either way.
  try {
    zv::Buchung_Stornieren(dc, b.SCHLUESSEL);
  } catch (const std::exception& e) {
    m_fenster.fehlerZeigen(e);
  }
  m_frame->FinanzkontoWechseln();
}

void Buchungsbefehle::SpeedButtonBuchungLoeschenClick() {
  const std::optional<zv::BuchungZeile> gewaehlt = m_frame->aktuelleZeile();
  if (!gewaehlt) return;
  const qint64 schluessel = gewaehlt->SCHLUESSEL;
  if (!m_fenster.daten().meldungen().frage(mitBestaetigung(m_fenster.daten(), schluessel, zv::zuwendungen::Buchungsvorgang::Loeschen,
                                                          QStringLiteral("Wollen Sie die gewählte Buchung löschen?"))))
    return;
  m_frame->DisconnectFields();
  // The result stays Abgelehnt when the call throws, so a failed deletion never closes the window.
  zv::Loeschergebnis r = zv::Loeschergebnis::Abgelehnt;
  try {
    r = zv::Buchung_Loeschen(m_fenster.daten(), schluessel);
  } catch (const std::exception& e) {
    m_fenster.fehlerZeigen(e);
  }
  m_frame->FinanzkontoWechseln();
  // When deletion reports KeinKontoOffen, the main window is told to close.
  if (r == zv::Loeschergebnis::KeinKontoOffen) m_fenster.beenden();
}

void Buchungsbefehle::SpeedButtonBuchungenSortierenClick() {
  m_fenster.DialogZeigen(*m_d.sortieren);
  m_frame->FinanzkontoWechseln();
}

void Buchungsbefehle::SpeedButtonBelegeClick() {
  const std::optional<zv::BuchungZeile> b = m_frame ? m_frame->aktuelleZeile() : std::nullopt;
  // Both a missing row and a missing receipt window lead to this message.
  if (!b || !m_d.belege) {
    m_fenster.daten().meldungen().info(QStringLiteral("Bitte wählen Sie zuerst eine Buchung in der Liste aus."));
    return;
  }
  m_d.belege->buchungSetzen(b->SCHLUESSEL);
  m_fenster.DialogZeigen(*m_d.belege);
  // The frame's receipt marks are reloaded only when receipts were attached or removed.
  if (m_d.belege->geaendert()) m_frame->BelegmarkenAktualisieren();
}

void Buchungsbefehle::SpeedButtonKontoauszugClick() {
  // The frame is reloaded only when the import reports true.
  if (m_d.kontoauszug->KontoauszugImportieren()) m_frame->FinanzkontoWechseln();
}

void Buchungsbefehle::SpeedButtonFestschreibenClick() {
  if (!m_fenster.daten().meldungen().frage(QStringLiteral(
          "Hinweis:\r\rÄnderungen an festgeschriebenen Buchungen werden im Programm automatisch dokumentiert und "
          "sind im Journal \"Hauptbuch GOBD\" einsehbar.\r\rMöchten Sie Ihre Buchungsdaten jetzt festschreiben?\r")))
    return;
  m_frame->DisconnectFields();
  // On failure the error is shown and the frame reloaded, but the success message is skipped.
  try {
    zv::Daten_Festschreiben(m_fenster.daten());
  } catch (const std::exception& e) {
    m_fenster.fehlerZeigen(e);
    m_frame->FinanzkontoWechseln();
    return;
  }
  m_frame->FinanzkontoWechseln();
  m_fenster.daten().meldungen().info(QStringLiteral("Die Daten wurden erfolgreich festgeschrieben."));
}

bool Buchungsbefehle::Frame_Buchung_Frame_HauptEditWirtschaftlichAnteilKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // With four areas Enter moves on to the purpose share; otherwise it saves, but only in entry
    // mode. Enter is used up in every case.
    if (m_fenster.daten().BooelanVierBereiche) m_frame->EditZweckAnteil->setFocus(Qt::TabFocusReason);
    // Outside entry mode there is nothing to save.
    else if (m_k.BuchungAbbrechen->isEnabled()) BuchungSpeichernInEingabe();
    return true;
  }
  return keineManuelleVerteilung(m_fenster.daten(), *m_frame, m_frame->EditWirtschaftlichAnteil, key);
}

bool Buchungsbefehle::Frame_Buchung_Frame_HauptEditVermoegenAnteilKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter in the last share field saves during entry and is ignored otherwise.
    if (m_k.BuchungAbbrechen->isEnabled()) BuchungSpeichernInEingabe();
    return true;
  }
  return keineManuelleVerteilung(m_fenster.daten(), *m_frame, m_frame->EditVermoegenAnteil, key);
}
