/*
 * Runs the club and booking-year commands on the shared control string StringAbbruchSteuerung of
 * the data connection. A command writes a token into it and shows a dialog, and the loops read the
 * token again after each dialog. They keep showing the dialog a token names until a load or cancel
 * token ends them. The dialog pointers come from DialogeSetzen and must be set before any button
 * is clicked, since the handlers dereference them without checks.
 */
#include "gui/clubs/Vereinsbefehle.h"

#include "backup/Datensicherung.h"
#include "clubs/Vereine.h"
#include "data/Unit_DataCon.h"
#include "gui/clubs/Unit_System_Eroefnung_Aktualisieren.h"
#include "gui/clubs/Unit_System_Jahr_wechseln.h"
#include "gui/clubs/Unit_System_Neues_Jahr.h"
#include "gui/clubs/Unit_System_Pass_aendern.h"
#include "gui/clubs/Unit_System_Registrier.h"
#include "gui/clubs/Unit_System_Verein_wechseln.h"
#include "gui/clubs/Unit_System_Wirtschaftsjahr.h"
#include "gui/clubs/Unit_System_loeschen_Verein_Jahr.h"
#include "gui/common/Befehlsanschluss.h"
#include "gui/common/Hauptfenster.h"
#include "gui/common/MenueButton.h"

#include <exception>

namespace {

// Tokens are compared by exact text, so each must stay identical wherever the same token is
// written, spelling included.
const QString TokenVereinWechseln = QStringLiteral("System_Verein_wechseln");
const QString TokenVereinLaden = QStringLiteral("System_Verein_wechslen_Verein_laden");
const QString TokenVereinAbbrechen = QStringLiteral("System_Verein_wechslen_Abbrechen");
const QString TokenNeuerVerein = QStringLiteral("System_Verein_wechslen_Neuen_Verein_Registrieren");
const QString TokenPasswort = QStringLiteral("System_Verein_wechslen_Passwort_aendern");
const QString TokenNeuesJahr = QStringLiteral("Neues Jahr anlegen");
const QString TokenJahrWechseln = QStringLiteral("Jahr wechseln");
const QString TokenJahrAbbrechen = QStringLiteral("Jahr Abbrechen");
const QString TokenJahrAufrufen = QStringLiteral("Jahr Aufrufen");
const QString TokenJahrLoeschen = QStringLiteral("Jahr löschen");
const QString TokenVereinLoeschen = QStringLiteral("Verein löschen");

}  // namespace

Vereinsbefehle::Vereinsbefehle(Hauptfenster& fenster, const Knoepfe& k, QObject* parent)
    : QObject(parent), m_fenster(fenster) {
  setObjectName(QStringLiteral("Vereinsbefehle"));
  // Buttons left null in Knoepfe are skipped and keep their enabled state, and each button that is
  // given is connected and enabled.
  befehleAnschliessen<Vereinsbefehle>(this, {
      {k.VereinWechseln, &Vereinsbefehle::SpeedButtonVereinWechselnClick},
      {k.NeuerVerein, &Vereinsbefehle::SpeedButtonNeuerVereinClick},
      {k.Wirtschaftsjahr, &Vereinsbefehle::SpeedButton_WirtschaftsjahrClick},
      {k.BuchungsjahrNeu, &Vereinsbefehle::SpeedButtonBuchungsjahrNeuClick},
      {k.BuchungsjahrWechseln, &Vereinsbefehle::SpeedButtonBuchungsjahrWechselnClick},
      {k.JahrLoeschen, &Vereinsbefehle::SpeedButtonJahrLoeschenClick},
      {k.VereinLoeschen, &Vereinsbefehle::SpeedButtonVereinLoeschenClick},
      {k.EroeffnungAktualisieren, &Vereinsbefehle::SpeedButtonEroeffnungAktualisierenClick}});
}

// ---------------------------------------------------------------- clubs

void Vereinsbefehle::Vereinsschleife() {
  // A reference, so the assignments below change the shared token itself, and whatever a dialog
  // leaves there is seen at the next test.
  QString& token = m_fenster.daten().StringAbbruchSteuerung;
  // The three tests run one after the other, so a dialog's token is acted on in the
  // same pass.
  while (token != TokenVereinLaden && token != TokenVereinAbbrechen) {
    if (token == TokenVereinWechseln) m_fenster.DialogZeigen(*m_d.vereinWechseln);
    // Example: starting with TokenNeuerVerein, the first test is skipped, registration runs and
    // the token becomes TokenVereinWechseln. The selection dialog then follows on the next pass,
    // because its test has already run in this one.
    if (token == TokenNeuerVerein) {
      m_fenster.DialogZeigen(*m_d.registrier);
      token = TokenVereinWechseln;
    }
    if (token == TokenPasswort) {
      m_fenster.DialogZeigen(*m_d.passAendern);
      token = TokenVereinWechseln;
    }
    // A token no dialog of the loop answers to would never end it.
    if (token != TokenVereinWechseln && token != TokenNeuerVerein && token != TokenPasswort &&
        token != TokenVereinLaden)
      token = TokenVereinAbbrechen;
  }
}

// A failed backup does not stop the club switch: the busy indicator goes off, the error is shown
// and the caller carries on.
void Vereinsbefehle::AutomatischeSicherung() {
  geduldAn(m_fenster);
  try {
    zv::Backup(m_fenster.daten());
  } catch (const std::exception& e) {
    geduldAus(m_fenster);
    m_fenster.fehlerZeigen(e);
    return;
  }
  geduldAus(m_fenster);
}

bool Vereinsbefehle::stammdatenZurueckschreiben() {
  try {
    m_fenster.daten().StammdatenZurueckschreiben();
  } catch (const std::exception& e) {
    m_fenster.fehlerZeigen(e);
    return false;
  }
  return true;
}

void Vereinsbefehle::SpeedButtonVereinWechselnClick() {
  // When the write-back fails, nothing else happens and the current club stays loaded.
  if (!stammdatenZurueckschreiben()) return;
  AutomatischeSicherung();
  m_fenster.daten().StringAbbruchSteuerung = TokenVereinWechseln;
  Vereinsschleife();
  // After a cancel this is the club loaded before.
  m_fenster.Verein_aufrufen();
}

// Unlike a club switch, no backup copy is made before a new club is registered.
void Vereinsbefehle::SpeedButtonNeuerVereinClick() {
  if (!stammdatenZurueckschreiben()) return;
  m_fenster.daten().StringAbbruchSteuerung = TokenNeuerVerein;
  Vereinsschleife();
  m_fenster.Verein_aufrufen();
}

void Vereinsbefehle::SpeedButton_WirtschaftsjahrClick() { m_fenster.DialogZeigen(*m_d.wirtschaftsjahr); }

// ---------------------------------------------------------------- booking years

void Vereinsbefehle::JahreAnlagenWechselnAufruf() {
  QString& token = m_fenster.daten().StringAbbruchSteuerung;
  // Both tests run in one pass, so a created year goes straight on to the year switch.
  while (token != TokenJahrAbbrechen && token != TokenJahrAufrufen) {
    // Example: TokenNeuesJahr shows the new-year dialog, and if that leaves TokenJahrWechseln, the
    // year switch follows in the same pass.
    if (token == TokenNeuesJahr) m_fenster.DialogZeigen(*m_d.neuesJahr);
    if (token == TokenJahrWechseln) m_fenster.DialogZeigen(*m_d.jahrWechseln);
    // A token neither dialog answers to would never end the loop.
    if (token != TokenNeuesJahr && token != TokenJahrWechseln && token != TokenJahrAufrufen)
      token = TokenJahrAbbrechen;
  }
  // A cancel returns without reading accounts or switching the tab.
  if (token != TokenJahrAufrufen) return;
  try {
    // A failed account read is shown but does not stop the tab switch or the account choice.
    zv::VereinsjahrKontenLesen(m_fenster.daten());
  } catch (const std::exception& e) {
    m_fenster.fehlerZeigen(e);
  }
  // The token makes the tab switch leave the list to the account change below.
  m_fenster.MenuControl(1);
  // The callback may be unset, and then the year is opened without the account choice.
  if (finanzkontoWaehlen) finanzkontoWaehlen();
}

void Vereinsbefehle::SpeedButtonBuchungsjahrNeuClick() {
  m_fenster.daten().StringAbbruchSteuerung = TokenNeuesJahr;
  JahreAnlagenWechselnAufruf();
}

void Vereinsbefehle::SpeedButtonBuchungsjahrWechselnClick() {
  m_fenster.daten().StringAbbruchSteuerung = TokenJahrWechseln;
  JahreAnlagenWechselnAufruf();
}

void Vereinsbefehle::loeschen(const QString& token) {
  // The token is the only difference between the year and club deletion, and it tells the shared
  // dialog which one is meant.
  m_fenster.daten().StringAbbruchSteuerung = token;
  m_fenster.DialogZeigen(*m_d.loeschen);
  // Core has switched the program end's closing dialog off.
  if (m_d.loeschen->BooleanLoeschungDurchgefuehrt)
    m_fenster.beenden();
  else
    m_fenster.MenuControl(1);
}

void Vereinsbefehle::SpeedButtonJahrLoeschenClick() { loeschen(TokenJahrLoeschen); }

void Vereinsbefehle::SpeedButtonVereinLoeschenClick() { loeschen(TokenVereinLoeschen); }

void Vereinsbefehle::SpeedButtonEroeffnungAktualisierenClick() {
  m_fenster.DialogZeigen(*m_d.eroeffnungAktualisieren);
  // The booking list is rebuilt after the dialog whether or not the opening balances were changed.
  m_fenster.BuchungslisteNeuAufbauen();
}
