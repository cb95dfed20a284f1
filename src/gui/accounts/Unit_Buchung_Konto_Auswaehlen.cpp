/*
 * Builds and runs the counter-account picker: an account table on the left, fed by a KontenModel
 * in Status mode, a grid of five buttons below it, and a help panel of fixed width on the right.
 * Each button writes a token string into m_dc.StringAbbruchSteuerung through schliessenMit and
 * then accepts, so the result travels in that shared field rather than in the return code. Closing
 * the window leaves the cancel token that FormShow presets. KontenLesen should fill the model
 * before the dialog is shown, because FormShow preselects a row only when rows already exist.
 */
#include "gui/accounts/Unit_Buchung_Konto_Auswaehlen.h"

#include "accounts/Kontenwahl.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/KontenModel.h"
#include "gui/common/HilfePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TForm_Buchung_Konto_Auswaehlen::TForm_Buchung_Konto_Auswaehlen(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(751, 432), parent) {
  setObjectName(QStringLiteral("TForm_Buchung_Konto_Auswaehlen"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(16, 14, 16, 14);
  links->setSpacing(4);
  // Stretch factor 1 gives the left column all width beyond the help panel's fixed 262 pixels.
  haupt->addLayout(links, 1);

  LabelListe = feldTitel(QStringLiteral("Kontenliste"), this);
  links->addWidget(LabelListe);
  m_model = new KontenModel(KontenModel::Status, this);
  StringGrid_Konten = new QTableView(this);
  StringGrid_Konten->setObjectName(QStringLiteral("StringGrid_Konten"));
  // The header painter is handed over as a lambda, so kontenGitterEinrichten can call back into
  // this dialog's StringGrid_KontenDrawColumnHeader for each column.
  kontenGitterEinrichten(StringGrid_Konten, m_model, 100, [this](QPainter* p, const QRect& r, int s) {
    return StringGrid_KontenDrawColumnHeader(p, r, s);
  });
  links->addWidget(StringGrid_Konten, 1);
  links->addSpacing(8);

  auto knopf = [this](const QString& text, const char* name) { return dialogKnopf(text, name, this); };
  CornerButtonKtoUebernehmen = knopf(QStringLiteral("Gegenkonto übernehmen"), "CornerButtonKtoUebernehmen");
  CornerButtonKtoUebernehmen->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonFinKtoEroeffnen = knopf(QStringLiteral("Finanzkonto eröffnen"), "CornerButtonFinKtoEroeffnen");
  CornerButtonKontenVerwalten = knopf(QStringLiteral("Kontenplan anpassen"), "CornerButtonKontenVerwalten");
  CornerButtonDrucken = knopf(QStringLiteral("Kontenplan drucken"), "CornerButtonDrucken");
  CornerButtonAbbrechen = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechen");
  auto* knoepfe = new QGridLayout;
  knoepfe->setHorizontalSpacing(10);
  knoepfe->setVerticalSpacing(8);
  knoepfe->addWidget(CornerButtonKtoUebernehmen, 0, 0);
  knoepfe->addWidget(CornerButtonFinKtoEroeffnen, 0, 1);
  knoepfe->addWidget(CornerButtonKontenVerwalten, 1, 0);
  knoepfe->addWidget(CornerButtonDrucken, 1, 1);
  // The cancel button spans both columns of row 2, under the two-by-two block of the other four
  // buttons.
  knoepfe->addWidget(CornerButtonAbbrechen, 2, 0, 1, 2);
  links->addLayout(knoepfe);

  hilfe = new HilfePanel(
      QStringLiteral("Gegenkonto auswählen"),
      {QStringLiteral("Markieren Sie das Konto, auf das der Betrag gegengebucht werden soll, und "
                      "klicken Sie auf „Gegenkonto übernehmen“."),
       QStringLiteral("Ein Finanzkonto als Gegenkonto (Umbuchung) muss eröffnet sein; ein noch "
                      "nicht eröffnetes eröffnen Sie mit „Finanzkonto eröffnen“."),
       QStringLiteral("Fehlt ein passendes Konto, legen Sie es mit „Kontenplan anpassen“ an.")},
      this, 14);
  hilfe->setFixedWidth(262);
  haupt->addWidget(hilfe);

  // Enter (or a double click) on a row takes that account.
  connect(StringGrid_Konten, &QAbstractItemView::activated, this,
          &TForm_Buchung_Konto_Auswaehlen::CornerButtonKtoUebernehmenClick);
  connect(CornerButtonKtoUebernehmen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Auswaehlen::CornerButtonKtoUebernehmenClick);
  connect(CornerButtonFinKtoEroeffnen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Auswaehlen::CornerButtonFinKtoEroeffnenClick);
  connect(CornerButtonKontenVerwalten, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Auswaehlen::CornerButtonKontenVerwaltenClick);
  connect(CornerButtonDrucken, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Auswaehlen::CornerButtonDruckenClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Auswaehlen::CornerButtonAbbrechenClick);
}

bool TForm_Buchung_Konto_Auswaehlen::StringGrid_KontenDrawColumnHeader(QPainter* painter, const QRect& rect,
                                                                        int spalte) const {
  // The header text uses the font family of the list's title label, so header and title match.
  return kontenKopfMalen(painter, rect, spalte, LabelListe->font().family());
}

void TForm_Buchung_Konto_Auswaehlen::KontenLesen(bool nachKontenpflege) {
  // The mode is stored before reading, so KontenNeuLesen repeats the same mode even if this read
  // throws.
  m_nachKontenpflege = nachKontenpflege;
  try {
    m_model->setzen(zv::GegenkontenLesen(m_dc, nachKontenpflege));
  } catch (const std::exception& e) {
    // On failure the model is emptied, so rows from an earlier read cannot be picked. The button
    // handlers then find no row and do nothing.
    m_model->setzen({});
    fehlerZeigen(e);
  }
}

// Used after an account was opened, so the list shows its new state in the mode last chosen by
// KontenLesen.
void TForm_Buchung_Konto_Auswaehlen::KontenNeuLesen() { KontenLesen(m_nachKontenpflege); }

void TForm_Buchung_Konto_Auswaehlen::FormShow() {
  if (m_model->rowCount() > 0) {
    // With an empty model nothing is selected, and the handlers below return at their null check.
    StringGrid_Konten->selectRow(0);
    StringGrid_Konten->scrollToTop();
  }
  // Closing the window counts as cancelling, so that the loop ends.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Konto_Auswaelen_Abbrechen");
  // Focus on the table lets Enter on a row fire activated, which is connected to the take-over
  // handler.
  StringGrid_Konten->setFocus();
}

void TForm_Buchung_Konto_Auswaehlen::CornerButtonKtoUebernehmenClick() {
  // When no row is current, row() is -1, and the handler relies on zeile() returning null for it.
  const zv::KontoZeile* k = m_model->zeile(StringGrid_Konten->currentIndex().row());
  if (!k) return;
  const QString token = zv::GegenkontoUebernehmen(m_dc, *k);
  // An empty token from the zv call keeps the dialog open with the list unchanged.
  if (!token.isEmpty()) schliessenMit(token);
}

void TForm_Buchung_Konto_Auswaehlen::CornerButtonFinKtoEroeffnenClick() {
  const zv::KontoZeile* k = m_model->zeile(StringGrid_Konten->currentIndex().row());
  if (!k) return;
  const QString token = zv::GegenkontoFinanzkontoEroeffnen(m_dc, *k);
  // Same pattern as taking an account over: a non-empty token closes the dialog with it. The list
  // can be reread later through KontenNeuLesen.
  if (!token.isEmpty()) schliessenMit(token);
}

void TForm_Buchung_Konto_Auswaehlen::CornerButtonKontenVerwaltenClick() {
  // The token, not the button caption, is what the shared field carries out of the dialog.
  schliessenMit(QStringLiteral("Kontenplan verwalten"));
}

void TForm_Buchung_Konto_Auswaehlen::CornerButtonDruckenClick() { schliessenMit(QStringLiteral("Kontenplan anzeigen")); }

void TForm_Buchung_Konto_Auswaehlen::CornerButtonAbbrechenClick() {
  // The same string that FormShow presets, so this button and closing the window leave the same
  // value behind.
  schliessenMit(QStringLiteral("Konto_Auswaelen_Abbrechen"));
}

void TForm_Buchung_Konto_Auswaehlen::schliessenMit(const QString& token) {
  // The token is written before accept(), so it is in place by the time the dialog's exec returns.
  m_dc.StringAbbruchSteuerung = token;
  accept();
}
