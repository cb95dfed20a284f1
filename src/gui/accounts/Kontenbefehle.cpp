/*
 * Drives the account dialogs through one shared token, the data connection's
 * StringAbbruchSteuerung. Each loop writes a start token, shows a dialog, and then reads the token
 * that dialog left behind to choose the next dialog or to stop. FinanzkontoSchleife moves between
 * the financial-account picker, chart maintenance, account opening and the chart window until an
 * account is booked on or the user cancels. GegenkontoSchleife does the same for the
 * counter-account picker and reports the choice through the caller's hooks. The button slots wrap
 * these loops with the bookings tab's hooks. DialogeSetzen must supply the dialogs before any loop
 * runs, because they are dereferenced directly.
 */
#include "gui/accounts/Kontenbefehle.h"

#include "data/Unit_DataCon.h"
#include "gui/accounts/Unit_Buchung_FinKto_Wechsel.h"
#include "gui/accounts/Unit_Buchung_Konto_Anpassen.h"
#include "gui/accounts/Unit_Buchung_Konto_Auswaehlen.h"
#include "gui/accounts/Unit_Buchung_Konto_Eroeffnen.h"
#include "gui/common/Befehlsanschluss.h"
#include "gui/common/Hauptfenster.h"


namespace {

// These texts must match, character for character, the literals the dialogs write into the token.
// The picker and the maintenance dialog carry their own copies, so a change here must be made
// there too.
const QString TokenFinKtoAuswaehlen = QStringLiteral("FinKto_Wechsel_Finanzkonto_Auswählen");
const QString TokenFinKtoAbbrechen = QStringLiteral("FinKto_Wechsel_Abbrechen");
const QString TokenFinKtoBebuchen = QStringLiteral("FinKto_Wechsel_Kto_Bebuchen");
const QString TokenFinKtoEroeffnen = QStringLiteral("FinKto_Wechsel_Kto_Eröffnen");
const QString TokenFinKtoKontenplan = QStringLiteral("FinKto_Wechsel_Kontenplan_Anpassen");
const QString TokenKontenplanAnzeigen = QStringLiteral("Kontenplan anzeigen");
const QString TokenKontenplanVerwalten = QStringLiteral("Kontenplan verwalten");
const QString TokenKontenplanBeenden = QStringLiteral("Kontenplan verwalten beenden");
const QString TokenGegenkontoAuswaehlen = QStringLiteral("Konto_Auswälen");
const QString TokenGegenkontoUebernahme = QStringLiteral("Konto_Auswaelen_Kto_Übernahme");
const QString TokenGegenkontoEroeffnen = QStringLiteral("Konto_Auswaelen_Kto_Eröffnen");
const QString TokenGegenkontoAbbrechen = QStringLiteral("Konto_Auswaelen_Abbrechen");
const QString ModusEroeffnung = QStringLiteral("Eröffnung");

// Every hook is optional: an empty std::function is skipped instead of throwing
// std::bad_function_call.
void rufe(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

Kontenbefehle::Kontenbefehle(Hauptfenster& fenster, QAbstractButton* finanzkonto, QAbstractButton* kontenplan,
                             QObject* parent)
    : QObject(parent), m_fenster(fenster) {
  setObjectName(QStringLiteral("Kontenbefehle"));
  // Hands befehleAnschliessen the button–slot pairs: the financial-account button goes to
  // SpeedButtonFinanzkontoClick and the chart button to SpeedButtonKontenplanClick.
  befehleAnschliessen<Kontenbefehle>(this, {{finanzkonto, &Kontenbefehle::SpeedButtonFinanzkontoClick},
                                            {kontenplan, &Kontenbefehle::SpeedButtonKontenplanClick}});
}

void Kontenbefehle::FinanzkontoSchleife(const QString& ersterToken, bool listeNeuAufbauen) {
  // A reference, so every test below sees the value the last shown dialog wrote.
  QString& token = m_fenster.daten().StringAbbruchSteuerung;
  token = ersterToken;
  // The tests run one after the other, so a dialog's token is acted on in the same pass.
  while (token != TokenFinKtoBebuchen && token != TokenFinKtoAbbrechen) {
    if (token == TokenFinKtoAuswaehlen) {
      m_d.finKtoWechsel->TextTopic1Setzen(QStringLiteral("Finanzkonto auswählen"));
      m_fenster.NachrichtenVerarbeiten();
      m_fenster.DialogZeigen(*m_d.finKtoWechsel);
      m_d.finKtoWechsel->TextTopic1Setzen(QStringLiteral("Finanzkonto wechseln"));
    }
    // Worked pass: the picker leaves "FinKto_Wechsel_Kontenplan_Anpassen" and maintenance is shown
    // here. If the user then presses its "Kontenplan drucken", the token becomes "Kontenplan
    // anzeigen" and the next test keeps it. The chart-window test further down then shows the
    // chart and resets the token to the picker's, so the next pass opens the picker again.
    if (token == TokenFinKtoKontenplan) {
      m_fenster.DialogZeigen(*m_d.kontoAnpassen);
      if (listeNeuAufbauen) m_fenster.BuchungslisteNeuAufbauen();
      if (token != TokenKontenplanAnzeigen) token = TokenFinKtoAuswaehlen;
    }
    // The opening dialog learns its mode from StringStatusEroeffnen before it is shown. Afterwards
    // the picker comes back, whatever token the dialog left.
    if (token == TokenFinKtoEroeffnen) {
      m_d.kontoEroeffnen->StringStatusEroeffnen = ModusEroeffnung;
      m_fenster.DialogZeigen(*m_d.kontoEroeffnen);
      token = TokenFinKtoAuswaehlen;
    }
    if (token == TokenKontenplanAnzeigen) {
      KontenplanAnzeigen();
      token = TokenFinKtoAuswaehlen;
    }
    // A token none of the dialogs answers to would never end the loop.
    if (token != TokenFinKtoAuswaehlen && token != TokenFinKtoBebuchen && token != TokenFinKtoAbbrechen)
      token = TokenFinKtoAbbrechen;
  }
}

void Kontenbefehle::KontenplanAnzeigen() {
  // The chart window prepares the chart report when asked with this token.
  m_fenster.daten().StringAbbruchSteuerung = TokenKontenplanAnzeigen;
  m_fenster.DialogZeigen(*m_d.kontenplan);
}

void Kontenbefehle::GegenkontenVorbereiten() { m_d.kontoAuswaehlen->KontenLesen(false); }

// Ends on take-over, cancel or "Kontenplan verwalten beenden"; only the take-over token makes the
// result true.
bool Kontenbefehle::GegenkontoSchleife(const GegenkontoHaken& haken) {
  zv::TForm_DataCon& dc = m_fenster.daten();
  QString& token = dc.StringAbbruchSteuerung;
  token = TokenGegenkontoAuswaehlen;
  while (token != TokenGegenkontoUebernahme && token != TokenGegenkontoAbbrechen &&
         token != TokenKontenplanBeenden) {
    if (token == TokenGegenkontoAuswaehlen) m_fenster.DialogZeigen(*m_d.kontoAuswaehlen);
    // The grid binding is switched off around each dialog that can change the chart. It is
    // switched on again only after the picker's list has been reread.
    if (token == TokenGegenkontoEroeffnen) {
      rufe(haken.bindungAus);
      m_d.kontoEroeffnen->StringStatusEroeffnen = ModusEroeffnung;
      m_fenster.DialogZeigen(*m_d.kontoEroeffnen);
      // The opened account's status shows in the list.
      m_d.kontoAuswaehlen->KontenNeuLesen();
      token = TokenGegenkontoAuswaehlen;
      rufe(haken.bindungAn);
    }
    if (token == TokenKontenplanAnzeigen) {
      KontenplanAnzeigen();
      token = TokenGegenkontoAuswaehlen;
    }
    // This test comes after the chart-window test of the same pass. A "Kontenplan anzeigen" left
    // by maintenance therefore survives the catch-all below and is shown on the next pass.
    if (token == TokenKontenplanVerwalten) {
      rufe(haken.bindungAus);
      m_fenster.DialogZeigen(*m_d.kontoAnpassen);
      m_d.kontoAuswaehlen->KontenLesen(true);
      rufe(haken.nachKontenpflege);
      rufe(haken.bindungAn);
      if (token != TokenKontenplanAnzeigen) token = TokenGegenkontoAuswaehlen;
    }
    // The same catch-all as in the financial loop, with every token this loop handles listed as
    // valid.
    if (token != TokenGegenkontoAuswaehlen && token != TokenGegenkontoUebernahme &&
        token != TokenGegenkontoAbbrechen && token != TokenGegenkontoEroeffnen &&
        token != TokenKontenplanAnzeigen && token != TokenKontenplanVerwalten &&
        token != TokenKontenplanBeenden)
      token = TokenGegenkontoAbbrechen;
  }
  const bool uebernommen = token == TokenGegenkontoUebernahme;
  if (uebernommen && haken.uebernehmen) haken.uebernehmen(dc.IntegerUebergabeKto, dc.StringUebergabeKtoBezeichnung);
  // The danach hook runs after cancels too, so the counter-account field's checks always run; only
  // a take-over passes the account on.
  rufe(haken.danach);
  return uebernommen;
}

// The tab's fields stay unbound while the loop and the final list rebuild run, and are bound again
// only after both.
void Kontenbefehle::SpeedButtonFinanzkontoClick() {
  rufe(m_seite.felderTrennen);
  FinanzkontoSchleife(TokenFinKtoAuswaehlen, true);
  // The newly chosen account, or the unchanged one after a cancel.
  m_fenster.BuchungslisteNeuAufbauen();
  rufe(m_seite.felderVerbinden);
}

// Maintenance reopens after each chart view. The loop repeats while the maintenance dialog leaves
// "Kontenplan anzeigen" and stops on any other token, and the booking list is rebuilt after every
// maintenance round.
void Kontenbefehle::SpeedButtonKontenplanClick() {
  rufe(m_seite.erfassungBeenden);
  QString& token = m_fenster.daten().StringAbbruchSteuerung;
  for (;;) {
    token = TokenKontenplanVerwalten;
    m_fenster.DialogZeigen(*m_d.kontoAnpassen);
    m_fenster.BuchungslisteNeuAufbauen();
    if (token != TokenKontenplanAnzeigen) break;
    KontenplanAnzeigen();
  }
}
