// The entry half of the booking frame: a booking typed, checked field by field and saved.
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/steuer/Grenzzeile.h"

#include "accounts/Kontenwahl.h"
#include "belege/Belege.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/KontenModel.h"
#include "gui/belege/Belegvormerkung.h"
#include "gui/bookings/BuchungslisteModel.h"
#include "gui/bookings/Buchungsrahmen.h"
#include "gui/bookings/Unit_Buchung_Buchungsbestaetigung.h"
#include "gui/common/BelvoroDialog.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <cmath>

using namespace buchungsrahmen;

namespace {

const QString TokenBuchen = QStringLiteral("Buchungsbestätigung_Buchen");
const QString TokenBuchenAbbrechen = QStringLiteral("Buchungsbestätigung_Buchen_Abbrechen");
const QString StatusAendern = QStringLiteral("ändern");

const QString HinweisBeleg = QStringLiteral(
    "Hinweis: Mit der \"Pfeiltaste nach oben\" (Cursor) erhöhen Sie die Belegnummer um eine Zahl. Mit der "
    "\"Pfeiltaste nach unten\" verringern Sie die Belegnummer um eine Zahl.   ");
const QString HinweisDatum = QStringLiteral(
    "Hinweis: Mit der \"Pfeiltaste nach oben\" (Cursor) erhöhen Sie das Datum um einen Tag. Mit \"Pfeiltaste "
    "nach unten\" verringern Sie das Datum um einen Tag.   ");
const QString HinweisEnter = QStringLiteral(
    "Hinweis: Zwischen den Eingabefeldern springen Sie am einfachsten mit der Entertaste. Das Programm führt Sie "
    "dann komplett durch den Buchungsvorgang.   ");
const QString HinweisGegenkonto = QStringLiteral(
    "Hinweis: Klicken Sie auf das Kreuz rechts neben dem Eingabefeld für das Konto, um das Konto aus einer Liste "
    "auszuwählen.   ");

bool istEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// ---------------------------------------------------------------- entry

void TForm_Buchung_Frame_Haupt::hinweis(const QString& t) { TextStatus->setText(t); }

// Switches to entry mode and rebuilds the list from what core derives from the model's current
// rows, selecting the last row. The grid and navigator are disabled, so the selection cannot move
// while a booking is typed. Grid binding is off while the rows are replaced and on again
// afterwards. This happens even when core threw and the old rows stay in place.
void TForm_Buchung_Frame_Haupt::VerbuchungVorbereiten() {
  DisconnectFields();
  gitterBindung(false);
  try {
    listeZeigen(zv::VerbuchungVorbereiten(*m_dc, m_model->zeilen()), true);
  } catch (const std::exception& e) {
    m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(e.what()));
  }
  StringGridBuch->setEnabled(false);
  Navigator->setEnabled(false);
  gitterBindung(true);
}

// Prefills the document number and date from the data module's last values, and sets amount,
// counter account and shares to "0". The snapshot in m_frischeEingabe is taken last, after every
// field is filled, so buchungBegonnen measures against this prefilled form and not against empty
// fields.
void TForm_Buchung_Frame_Haupt::NeueBuchung() {
  feldSetzen(EditBeleg, QString::number(m_dc->IntegerLetzteBelegnummer));
  EditBetrag->setText(QStringLiteral("0"));
  EditBemerkung->clear();
  feldSetzen(EditDatum, zv::formatDatum(m_dc->DateLetztesBuchungsdatum));
  EditKontenbezeichnung->clear();
  // anteilFelder returns the share fields in the order I, W, Z, V.
  for (QLineEdit* f : anteilFelder()) f->setText(QStringLiteral("0"));
  EditGegenkonto->setText(QStringLiteral("0"));
  // Acts only in entry mode, so the frame must already be disconnected, as VerbuchungVorbereiten
  // does.
  AnteilAktualisieren();
  m_inEingabe = true;
  // Key 0: a new booking starts with no pre-registered receipts.
  BelegVormerkung->eingabeBeginnen(0);
  Button1Gegenkonto->setEnabled(true);
  EditBeleg->setFocus(Qt::TabFocusReason);
  EditBeleg->selectAll();
  hinweis(HinweisBeleg);
  gegenkontenLesen();
  // The area stays "A" until a counter-account check sets another one.
  m_bereich = QStringLiteral("A");
  TextStatus1->setText(QStringLiteral("Neue Buchung erfassen"));
  m_frischeEingabe = eingabe();
}

// False in display mode or when no entry is in progress. The amount is compared as rounded cents,
// so "0" and "0,00" count as equal. The counter account is compared by toInt, so an empty field
// equals "0". Any queued receipt alone means the booking was begun.
bool TForm_Buchung_Frame_Haupt::buchungBegonnen() const {
  if (!eingabemodus() || !m_inEingabe) return false;
  const zv::Buchungseingabe e = eingabe();
  const zv::Buchungseingabe& f = m_frischeEingabe;
  // What the user typed, not what leaving a field reformatted ("0" -> "0,00").
  const auto betrag = [](const QString& t) { return zv::rundeCent(zv::betragLesen(t).value_or(0.0)); };
  return e.beleg != f.beleg || e.datum != f.datum || betrag(e.betrag) != betrag(f.betrag) ||
         e.gegenkonto.toInt() != f.gegenkonto.toInt() || e.bemerkung != f.bemerkung ||
         e.kontenbezeichnung != f.kontenbezeichnung || e.anteile != f.anteile || !BelegVormerkung->dateien().isEmpty();
}

// The accounts the counter-account check and the picker offer.
void TForm_Buchung_Frame_Haupt::gegenkontenLesen() {
  try {
    m_gegenkonten = zv::GegenkontenLesen(*m_dc);
  } catch (const std::exception& e) {
    m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(e.what()));
  }
  // The main window's hook is optional and runs even when reading the accounts failed, in which
  // case the previous list is kept.
  if (m_an.gegenkontenVorbereiten) m_an.gegenkontenVorbereiten();
}

// Reloads the current account's list and returns to display mode on its last row.
// EditFestgeschrieben has its signals blocked while rows are replaced and the field is cleared, so
// its change reactions do not fire for that churn.
void TForm_Buchung_Frame_Haupt::VerbuchungAbschliessen() {
  geduld(true);
  gitterBindung(false);
  {
    const QSignalBlocker sperre(EditFestgeschrieben);
    try {
      m_liste = listeNeuLesen();
    } catch (const std::exception& e) {
      // On a failed read the wait window closes at once, and the previous m_liste is shown again
      // below.
      geduld(false);
      m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(e.what()));
    }
    TextSaldoGesamt->setText(m_liste.saldoGesamt);
    TextFinKto->setText(m_liste.finanzkonto);
    // Re-layout happens when the model's sphere count or the Zweck frame's visibility disagrees
    // with the four-sphere flag. For example, with the flag true and RectZweck hidden, isHidden()
    // equals the flag, so PrepareScreen runs.
    if (m_model->vierBereiche() != m_dc->BooelanVierBereiche || RectZweck->isHidden() == m_dc->BooelanVierBereiche)
      PrepareScreen();
    listeZeigen(m_liste.zeilen, true);
    EditFestgeschrieben->clear();
  }
  StringGridBuch->setEnabled(true);
  Navigator->setEnabled(true);
  gitterBindung(true);
  ConnectFields();
  lockZustandMelden();
  // Focus is requested only while the frame is shown.
  if (isVisible()) StringGridBuch->setFocus();
  hinweis(HinweisErfassen);
  geduld(false);
}

// Does nothing without a selected row. The row's key goes to IntegerAenderungsschluesselMerker,
// and the receipts of the grid's current row are handed to BelegVormerkung before the fields are
// filled.
void TForm_Buchung_Frame_Haupt::Buchung_Aendern() {
  const std::optional<zv::BuchungZeile> gewaehlt = aktuelleZeile();
  if (!gewaehlt) return;
  const zv::BuchungZeile b = *gewaehlt;
  m_inEingabe = true;
  DisconnectFields();
  StringGridBuch->setEnabled(false);
  Navigator->setEnabled(false);
  gegenkontenLesen();
  m_bereich = QStringLiteral("A");
  TextStatus1->setText(QStringLiteral("Buchung ändern"));
  m_dc->IntegerAenderungsschluesselMerker = b.SCHLUESSEL;
  BelegVormerkung->eingabeBeginnen(m_model->belege(StringGridBuch->currentIndex().row()));
  feldSetzen(EditBeleg, QString::number(b.BELEGNUMMER));
  feldSetzen(EditDatum, zv::formatDatum(b.DATUM));
  feldSetzen(EditBetrag, zv::formatZahl(b.BETRAG.toDouble(), 2, false));
  EditBemerkung->setText(ohneEndblanks(b.BEMERKUNG));
  feldSetzen(EditGegenkonto, QString::number(b.GEGENKONTONUMMER));
  EditKontenbezeichnung->setText(b.GEGENKONTOBEZEICHNUNG);
  EditIdeellAnteil->setText(anteilText(b.I_ANTEIL));
  EditWirtschaftlichAnteil->setText(anteilText(b.W_ANTEIL));
  EditZweckAnteil->setText(anteilText(b.Z_ANTEIL));
  EditVermoegenAnteil->setText(anteilText(b.V_ANTEIL));
  // The share amounts are shown as stored in the row; AnteilAktualisieren is not called here.
  TextIdeellBetrag2->setText(zv::formatBetrag(b.I_BETRAG.toDouble()));
  TextWirtschaftlichBetrag2->setText(zv::formatBetrag(b.W_BETRAG.toDouble()));
  TextZweckBetrag2->setText(zv::formatBetrag(b.Z_BETRAG.toDouble()));
  TextVermogenBetrag2->setText(zv::formatBetrag(b.V_BETRAG.toDouble()));
  EditBeleg->setFocus(Qt::TabFocusReason);
  EditBeleg->selectAll();
  hinweis(HinweisBeleg);
  m_frischeEingabe = eingabe();  // a change is only what differs from the booking
}

// Raw field texts without parsing; shares in the order I, W, Z, V.
zv::Buchungseingabe TForm_Buchung_Frame_Haupt::eingabe() const {
  zv::Buchungseingabe e;
  e.beleg = EditBeleg->text();
  e.datum = EditDatum->text();
  e.betrag = EditBetrag->text();
  e.gegenkonto = EditGegenkonto->text();
  e.kontenbezeichnung = EditKontenbezeichnung->text();
  e.bemerkung = EditBemerkung->text();
  e.anteile = {EditIdeellAnteil->text(), EditWirtschaftlichAnteil->text(), EditZweckAnteil->text(),
               EditVermoegenAnteil->text()};
  return e;
}

// Core computes the distribution from the amount text and the four share texts. The "still to
// distribute" label is hidden whenever core returns an empty text.
void TForm_Buchung_Frame_Haupt::AnteilAktualisieren() {
  if (!eingabemodus()) return;
  const zv::Verteilungsanzeige v = zv::AnteilAktualisieren(EditBetrag->text(), eingabe().anteile);
  TextVerteilung->setText(v.nochZuVerteilen);
  TextVerteilung->setVisible(!v.nochZuVerteilen.isEmpty());
  TextIdeellBetrag2->setText(v.betraege[zv::Ideell]);
  TextWirtschaftlichBetrag2->setText(v.betraege[zv::Wirtschaftlich]);
  TextZweckBetrag2->setText(v.betraege[zv::Zweck]);
  TextVermogenBetrag2->setText(v.betraege[zv::Vermoegen]);
}

// Order of steps: refresh the share amounts, set the cancel token, check all fields, show the
// confirmation dialog, write the booking with its receipts, refresh the list, and finally set
// TokenBuchen.
void TForm_Buchung_Frame_Haupt::BuchungSpeichern() {
  zv::TForm_DataCon& dc = *m_dc;
  AnteilAktualisieren();
  // From here on, every early return leaves the cancel token in place, so callers read "not
  // written".
  dc.StringAbbruchSteuerung = TokenBuchenAbbrechen;
  const zv::Buchungseingabe e = eingabe();
  const zv::Pruefergebnis pruefung = zv::BuchungPruefenMitFeld(e, dc.BooelanVierBereiche);
  if (!pruefung.meldung.isEmpty()) {
    QLineEdit* feld = nullptr;
    switch (pruefung.feld) {
      case zv::Eingabefeld::Beleg: feld = EditBeleg; break;
      case zv::Eingabefeld::Datum: feld = EditDatum; break;
      case zv::Eingabefeld::Betrag: feld = EditBetrag; break;
      case zv::Eingabefeld::Gegenkonto: feld = EditGegenkonto; break;
      // Any share error sends the focus back to the first share field.
      case zv::Eingabefeld::Anteil: feld = EditIdeellAnteil; break;
      // A message with no field to return to; nothing is refocused.
      case zv::Eingabefeld::Keines: break;
    }
    meldung(pruefung.meldung, feld);
    return;
  }
  // Without the main window's dialog hookup nothing is saved, and the token stays on cancel.
  if (!m_an.bestaetigung || !m_an.dialogZeigen) return;
  QStringList belegnamen;
  for (const zv::belege::Belegdatei& d : BelegVormerkung->dateien()) belegnamen << d.name;
  // The dialog receives the share amounts as displayed, which were refreshed at the start of this
  // method.
  m_an.bestaetigung->setzen(e,
                            {TextIdeellBetrag2->text(), TextWirtschaftlichBetrag2->text(), TextZweckBetrag2->text(),
                             TextVermogenBetrag2->text()},
                            dc.BooelanVierBereiche, belegnamen);
  m_an.dialogZeigen(*m_an.bestaetigung);
  // The dialog leaves TokenBuchen only when confirmed; anything else ends here.
  if (dc.StringAbbruchSteuerung != TokenBuchen) return;
  // Reset, so that a failed write below does not read as written.
  dc.StringAbbruchSteuerung = TokenBuchenAbbrechen;

  gitterBindung(false);
  const bool aendern = dc.StringVerarbeitungsStatus == StatusAendern;
  qint64 schluessel = 0;
  // Taken before the write and before eingabeBeginnen(0) empties the list of receipts.
  const bool mitBelegen = !BelegVormerkung->dateien().isEmpty();
  try {
    // Writes the booking and its receipts; returns the new booking's key, used below to read the
    // row back.
    schluessel = zv::belege::buchenMitBelegen(dc, e, BelegVormerkung->dateien());
  } catch (const zv::belege::BelegAbgelehnt& ex) {
    gitterBindung(true);
    dc.meldungen().info(QString::fromStdString(ex.what()));
    return;
  } catch (const std::exception& ex) {
    gitterBindung(true);
    dc.meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(ex.what()));
    return;
  }
  TextSaldoGesamt->setText(QStringLiteral("Gesamtsaldo über alle Buchungen: ") + zv::saldoText(dc.FloatVevOvTot));
  TextSteuergrenze->spaeterAktualisieren(m_dc);
  BelegVormerkung->eingabeBeginnen(0);
  // There are three refresh paths. A change rebuilds the whole list. A counter account below 200
  // prepares entry afresh. Otherwise only the new row is appended and selected.
  if (aendern) {
    FinanzkontoWechseln();
  } else if (e.gegenkonto.toInt() < 200) {
    // The transfer's partner may change the proposals; take them afresh from the list.
    VerbuchungVorbereiten();
  } else {
    try {
      m_model->anhaengen(zv::buchungLesen(dc, schluessel));
    } catch (const std::exception& ex) {
      dc.meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(ex.what()));
    }
    if (mitBelegen) BelegmarkenAktualisieren();
    // The last model row, which is the row just appended.
    const int letzte = m_model->rowCount() - 1;
    StringGridBuch->selectRow(letzte);
    StringGridBuch->scrollTo(m_model->index(letzte, 0));
    gitterBindung(true);
  }
  // Reached only after a successful write.
  dc.StringAbbruchSteuerung = TokenBuchen;
}

// ---------------------------------------------------------------- field handlers

void TForm_Buchung_Frame_Haupt::meldung(const QString& t, QLineEdit* zurueck) {
  // The message box comes first, then the hint, then the deferred refocus.
  m_dc->meldungen().info(t);
  // The share fields have no hint of their own; the last field's hint would mislead.
  if (zurueck && zurueck != EditBeleg && zurueck != EditDatum && zurueck != EditGegenkonto) hinweis(HinweisEnter);
  // A refused input keeps the focus, once the focus change under way has ended.
  if (zurueck) {
    // Runs after the focus change under way has finished, so the refused field wins back the
    // focus. With zurueck as context, the call is dropped if the field is destroyed.
    QTimer::singleShot(0, zurueck, [zurueck] {
      if (!zurueck->isVisible()) return;
      // The window takes the input back from the closed message box, so that the field
      // is drawn with its focus frame.
      zurueck->window()->activateWindow();
      zurueck->setFocus(Qt::OtherFocusReason);
      zurueck->selectAll();
      zurueck->update();
    });
  }
}

void TForm_Buchung_Frame_Haupt::EditBelegEnter() {
  if (eingabemodus()) hinweis(HinweisBeleg);
}

void TForm_Buchung_Frame_Haupt::EditDatumEnter() {
  // Entering the date reformats it through core in entry mode only; the hint appears in both
  // modes.
  if (eingabemodus()) feldSetzen(EditDatum, zv::datumEintreten(EditDatum->text()));
  hinweis(HinweisDatum);
}

void TForm_Buchung_Frame_Haupt::EditGegenkontoEnter() { hinweis(HinweisGegenkonto); }

// Handles only number, date and amount; other fields return untouched. The field always takes
// core's text, even when core refuses it. After a good exit the shares are checked again, since a
// new amount may change them.
void TForm_Buchung_Frame_Haupt::EditBelegExit(QLineEdit* f) {
  if (!eingabemodus() || !f) return;
  zv::FeldErgebnis r;
  if (f == EditBeleg) r = zv::belegVerlassen(f->text());
  else if (f == EditDatum) r = zv::datumVerlassen(*m_dc, f->text());
  else if (f == EditBetrag) r = zv::betragVerlassen(f->text());
  else return;
  feldSetzen(f, r.text);
  if (!r.meldung.isEmpty()) {
    meldung(r.meldung, f);
    return;
  }
  EditIdeellAnteilExit();
  hinweis(HinweisEnter);
}

void TForm_Buchung_Frame_Haupt::EditIdeellAnteilExit() {
  if (!eingabemodus()) return;
  // Core corrects the four texts in place and returns its messages; the old texts show which
  // fields were corrected.
  std::array<QString, 4> texte = eingabe().anteile;
  const std::array<QString, 4> vorher = texte;
  const QStringList meldungen = zv::anteileVerlassen(texte);
  const auto felder = anteilFelder();
  QLineEdit* erstesFalsches = nullptr;
  // The first corrected field in the order I, W, V, Z gets the focus. For example, if both Z and V
  // were corrected, V is chosen.
  for (int i : {int(zv::Ideell), int(zv::Wirtschaftlich), int(zv::Vermoegen), int(zv::Zweck)}) {
    if (texte[i] != vorher[i] && !erstesFalsches) erstesFalsches = felder[i];
    felder[i]->setText(texte[i]);
  }
  for (int i = 0; i < meldungen.size(); ++i)
    meldung(meldungen[i], i == meldungen.size() - 1 ? erstesFalsches : nullptr);
  AnteilAktualisieren();
}

// The counter is how gegenkontoDanach detects whether a focus change ran this check. The area
// falls back to "A" before checking.
void TForm_Buchung_Frame_Haupt::EditGegenkontoExit() {
  if (!eingabemodus()) return;
  ++m_gegenkontoPruefungen;
  m_bereich = QStringLiteral("A");
  const zv::GegenkontoPruefung p = zv::gegenkontoPruefen(*m_dc, EditGegenkonto->text(), m_gegenkonten);
  if (!p.angenommen) {
    // A refused account asks a question. The field takes core's text and the designation is
    // cleared either way. Yes starts the picker loop, while no keeps the focus on the field.
    const bool ja = m_dc->meldungen().frage(p.frage);
    feldSetzen(EditGegenkonto, p.feldtext);
    EditKontenbezeichnung->clear();
    if (ja) {
      gegenkontoSchleifeStarten();
    } else {
      // Every refused account keeps the focus, not only the unopened one.
      QTimer::singleShot(0, EditGegenkonto, [this] {
        if (EditGegenkonto->isVisible()) EditGegenkonto->setFocus(Qt::OtherFocusReason);
      });
    }
    return;
  }
  feldSetzen(EditGegenkonto, p.feldtext);
  if (!p.bezeichnung.isEmpty()) EditKontenbezeichnung->setText(p.bezeichnung);
  // Area "F" greys the shares. Any area other than "A" overwrites the shares with core's proposal,
  // while "A" keeps what was typed.
  m_bereich = p.bereich;
  anteileGrau(m_bereich == QLatin1String("F"));
  if (m_bereich != QLatin1String("A")) {
    const auto felder = anteilFelder();
    const zv::Anteile vorschlag = zv::anteilVorschlag(m_bereich, {});
    for (int i = 0; i < 4; ++i) felder[i]->setText(QString::number(vorschlag[i]));
  }
  AnteilAktualisieren();
  hinweis(HinweisEnter);
}

void TForm_Buchung_Frame_Haupt::Button1GegenkontoClick() {
  if (!eingabemodus()) return;
  gegenkontoSchleifeStarten();
}

// Hooks for the receipts widget. inEingabe is true only in entry mode with a booking in progress.
// sofortAnhaengen attaches straight to the booking in the grid's current row, or asks for a
// selection when there is none.
void TForm_Buchung_Frame_Haupt::belegvormerkungAnbinden() {
  Belegvormerkung::Anbindung a;
  a.dateiWaehlen = [this] { return m_an.belegWaehlen ? m_an.belegWaehlen() : QString(); };
  a.inEingabe = [this] { return eingabemodus() && m_inEingabe; };
  a.sofortAnhaengen = [this](const QStringList& pfade) {
    if (const QModelIndex i = StringGridBuch->currentIndex(); i.isValid()) BelegeAblegen(i.row(), pfade);
    else if (m_dc) m_dc->meldungen().info(QStringLiteral("Bitte wählen Sie zuerst eine Buchung in der Liste aus."));
  };
  a.melden = [this](const QString& t) {
    if (m_dc) m_dc->meldungen().info(t);
  };
  BelegVormerkung->anbindungSetzen(std::move(a));
}

void TForm_Buchung_Frame_Haupt::gegenkontoSchleifeStarten() {
  // Does nothing without the main window's hook.
  if (m_an.gegenkontoSchleife) m_an.gegenkontoSchleife();
}

// During a change only the list is read again and shown on its last row. Otherwise entry is
// prepared afresh. DisconnectFields sets the amount to "0" in that path, so the typed amount is
// saved and put back.
void TForm_Buchung_Frame_Haupt::gegenkontoNachKontenpflege() {
  if (m_dc->StringVerarbeitungsStatus == StatusAendern) {
    try {
      m_liste = listeNeuLesen();
    } catch (const std::exception& e) {
      m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(e.what()));
    }
    listeZeigen(m_liste.zeilen, true);
    return;
  }
  const QString betrag = EditBetrag->text();
  VerbuchungVorbereiten();
  feldSetzen(EditBetrag, betrag);
}

void TForm_Buchung_Frame_Haupt::gegenkontoUebernehmen(int konto, const QString& bezeichnung) {
  feldSetzen(EditGegenkonto, QString::number(konto));
  EditKontenbezeichnung->setText(bezeichnung);
}

// Runs after the picker loop. Moving the focus onto the counter field and then on to the comment
// causes a FocusOut, which runs EditGegenkontoExit through the event filter. If the counter did
// not move, no focus event came, so the check is called directly. Either way it runs once.
void TForm_Buchung_Frame_Haupt::gegenkontoDanach() {
  // An account opened in the picker is "eröffnet" now.
  try {
    m_gegenkonten = zv::GegenkontenLesen(*m_dc);
  } catch (const std::exception& e) {
    m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(e.what()));
  }
  AnteilAktualisieren();
  const int vorher = m_gegenkontoPruefungen;
  EditGegenkonto->setFocus(Qt::OtherFocusReason);
  EditBemerkung->setFocus(Qt::TabFocusReason);
  // Without an active window no focus event arrives; the check must run all the same.
  if (m_gegenkontoPruefungen == vorher) EditGegenkontoExit();
}

// ---------------------------------------------------------------- keys and focus

void TForm_Buchung_Frame_Haupt::enterWeiter(QLineEdit* f) {
  // The W and V share fields never reach here, because their keys go to the main window's handlers
  // in eventFilter. V is the last field of the chain.
  QLineEdit* naechstes = nullptr;
  if (f == EditBeleg) naechstes = EditDatum;
  else if (f == EditDatum) naechstes = EditBetrag;
  else if (f == EditBetrag) naechstes = EditGegenkonto;
  else if (f == EditGegenkonto) naechstes = EditBemerkung;
  else if (f == EditBemerkung) naechstes = EditIdeellAnteil;
  else if (f == EditIdeellAnteil) naechstes = EditWirtschaftlichAnteil;
  else if (f == EditZweckAnteil) naechstes = EditVermoegenAnteil;
  if (naechstes) naechstes->setFocus(Qt::TabFocusReason);
}

// Enter moves on in either mode. In greyed Ideell and Zweck fields, movement keys pass and every
// other key is swallowed with a message. Up and down on number or date are swallowed in display
// mode. In entry mode they step by one, and for the date core uses the current year and may refuse
// the step with a message.
bool TForm_Buchung_Frame_Haupt::EditBelegKeyDown(QLineEdit* f, int key) {
  if (istEnter(key)) {
    enterWeiter(f);
    return true;
  }
  if ((f == EditIdeellAnteil || f == EditZweckAnteil) && anteilGrau(f)) {
    if (nurBewegung(key)) return false;
    m_dc->meldungen().info(
        QStringLiteral("Bei dem gewählten Gegenkonto kann keine manuelle Verteilung hinterlegt werden."));
    return true;
  }
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && (f == EditBeleg || f == EditDatum)) {
    if (!eingabemodus()) return true;
    const int schritt = key == Qt::Key_Up ? 1 : -1;
    if (f == EditBeleg) {
      feldSetzen(EditBeleg, zv::belegPfeil(EditBeleg->text(), schritt));
    } else {
      const zv::FeldErgebnis r = zv::datumPfeil(EditDatum->text(), schritt, m_dc->IntegerAktJahr);
      feldSetzen(EditDatum, r.text);
      if (!r.meldung.isEmpty()) m_dc->meldungen().info(r.meldung);
    }
    return true;
  }
  return false;
}

// Acts only on line edits, and only once the data module is set; returning true swallows the
// event. Focus events always reach the base class, so focus changes go ahead.
bool TForm_Buchung_Frame_Haupt::eventFilter(QObject* objekt, QEvent* event) {
  auto* f = qobject_cast<QLineEdit*>(objekt);
  if (!f || !m_dc) return QFrame::eventFilter(objekt, event);
  const auto felder = anteilFelder();
  const bool anteil = std::find(felder.begin(), felder.end(), f) != felder.end();
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* taste = static_cast<QKeyEvent*>(event);
      const int key = taste->key();
      // The point (of the numeric keypad above all) is the decimal comma.
      if (f == EditBetrag && taste->text() == QLatin1String(".") && !f->isReadOnly()) {
        f->insert(QStringLiteral(","));
        return true;
      }
      // W and V keys are wholly delegated; without a handler, false leaves them to the field's
      // normal processing.
      if (f == EditWirtschaftlichAnteil) return m_an.wirtschaftlichTaste && m_an.wirtschaftlichTaste(key);
      if (f == EditVermoegenAnteil) return m_an.vermoegenTaste && m_an.vermoegenTaste(key);
      // The designation field gets normal key processing, with no Enter chaining.
      if (f == EditKontenbezeichnung) return false;
      return EditBelegKeyDown(f, key);
    }
    case QEvent::FocusIn:
      if (f == EditBeleg) EditBelegEnter();
      else if (f == EditDatum) EditDatumEnter();
      else if (f == EditGegenkonto) EditGegenkontoEnter();
      break;
    case QEvent::FocusOut: {
      // Leaving the field by keyboard or mouse; not a message box or another window.
      const Qt::FocusReason grund = static_cast<QFocusEvent*>(event)->reason();
      // Focus lost to a message box, a popup or another window, or while the frame is hidden, runs
      // no check. Otherwise closing the box would start the same check and message again.
      if (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason || !isVisible()) break;
      if (f == EditBeleg || f == EditDatum || f == EditBetrag) EditBelegExit(f);
      else if (f == EditGegenkonto) EditGegenkontoExit();
      else if (anteil) EditIdeellAnteilExit();
      break;
    }
    default:
      break;
  }
  return QFrame::eventFilter(objekt, event);
}
