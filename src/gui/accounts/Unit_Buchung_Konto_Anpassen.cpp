/*
 * Edits the chart of the current year. The grid shows the accounts held by a Kontenpflege object.
 * A stacked area below the grid switches between the button page and two input panels, one for a
 * new account and one for renaming. New, rename and delete go to Kontenpflege first, and anzeigen
 * then refreshes the grid from it. The donation kind of an account numbered 200 to 998 is written
 * directly when a rename is saved. done routes every close through FormClose, which writes the
 * chart and, if writing fails, asks whether to discard. The token in StringAbbruchSteuerung tells
 * the calling loop whether to show the chart afterwards.
 */
#include "gui/accounts/Unit_Buchung_Konto_Anpassen.h"
#include "zuwendungen/Zuwendungen.h"

#include "data/Unit_DataCon.h"
#include "gui/accounts/KontenModel.h"
#include "gui/common/HilfePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Buttons are made without auto-default, so Enter in a panel field is left to the returnPressed
// connections instead of pressing whichever button last had focus.
QPushButton* knopf(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QLabel* panelTitel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QStringLiteral("PanelTitel"));
  l->setTextFormat(Qt::PlainText);
  return l;
}

// A plain QWidget paints a style-sheet background only with WA_StyledBackground. The "rolle"
// property lets the style sheet single out input panels.
QWidget* panel(const char* name, QWidget* parent) {
  auto* p = new QWidget(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setProperty("rolle", QStringLiteral("eingabepanel"));
  p->setAttribute(Qt::WA_StyledBackground);
  return p;
}

}  // namespace

TForm_Buchung_Konto_Anpassen::TForm_Buchung_Konto_Anpassen(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(769, 498), parent), m_pflege(dc) {
  setObjectName(QStringLiteral("TForm_Buchung_Konto_Anpassen"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(16, 14, 16, 14);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  LabelListe = feldTitel(QStringLiteral("Liste der Konten"), this);
  links->addWidget(LabelListe);
  m_model = new KontenModel(KontenModel::Bereich, this);
  StringGrid_Konten = new QTableView(this);
  StringGrid_Konten->setObjectName(QStringLiteral("StringGrid_Konten"));
  // Sphere mode with a 140-wide third column; the header takes LabelListe's font family.
  kontenGitterEinrichten(StringGrid_Konten, m_model, 140,
                         [this](QPainter* p, const QRect& r, int s) {
                           return StringGrid_KontenDrawColumnHeader(p, r, s);
                         });
  links->addWidget(StringGrid_Konten, 1);
  links->addSpacing(8);

  // Buttons and the two input panels share one place below the grid.
  m_knopfBereich = new QStackedWidget(this);
  // The fixed height keeps the grid from resizing when the stack switches between the button page
  // and a panel.
  m_knopfBereich->setFixedHeight(144);
  links->addWidget(m_knopfBereich);

  m_knoepfe = new QWidget(m_knopfBereich);
  auto* kl = new QGridLayout(m_knoepfe);
  kl->setContentsMargins(0, 0, 0, 0);
  kl->setHorizontalSpacing(10);
  kl->setVerticalSpacing(10);
  CornerButtonKtoNeuesKonto = knopf(m_knoepfe, QStringLiteral("Neues Konto anlegen"), "CornerButtonKtoNeuesKonto");
  CornerButtonKontoAendern =
      knopf(m_knoepfe, QStringLiteral("Kontenbezeichnung ändern"), "CornerButtonKontoAendern");
  CornerButtonKontoloeschen = knopf(m_knoepfe, QStringLiteral("Konto löschen"), "CornerButtonKontoloeschen");
  CornerButtonKontenplandrucken =
      knopf(m_knoepfe, QStringLiteral("Kontenplan drucken"), "CornerButtonKontenplandrucken");
  CornerButtonAbbrechen = knopf(m_knoepfe, QStringLiteral("Beenden"), "CornerButtonAbbrechen");
  CornerButtonAbbrechen->setProperty("rolle", QStringLiteral("corner"));
  // The stretch in the empty first row pushes the buttons to the bottom of the page.
  kl->setRowStretch(0, 1);
  for (QPushButton* b : {CornerButtonKtoNeuesKonto, CornerButtonKontoAendern, CornerButtonKontoloeschen,
                         CornerButtonKontenplandrucken, CornerButtonAbbrechen})
    b->setMinimumHeight(34);
  kl->addWidget(CornerButtonKtoNeuesKonto, 1, 0);
  kl->addWidget(CornerButtonKontoAendern, 1, 1);
  kl->addWidget(CornerButtonKontoloeschen, 2, 0);
  kl->addWidget(CornerButtonKontenplandrucken, 2, 1);
  kl->addWidget(CornerButtonAbbrechen, 3, 0, 1, 2);
  m_knopfBereich->addWidget(m_knoepfe);

  // --- new account
  PanelNeuesKonto = panel("PanelNeuesKonto", m_knopfBereich);
  auto* nl = new QVBoxLayout(PanelNeuesKonto);
  nl->setContentsMargins(0, 0, 0, 0);
  nl->setSpacing(6);
  nl->addWidget(panelTitel(QStringLiteral("Neues Konto anlegen"), PanelNeuesKonto));
  auto* nText = new QLabel(
      QStringLiteral("Bitte geben Sie die Kontonummer und die Bezeichnung des neuen Kontos ein."),
      PanelNeuesKonto);
  nText->setWordWrap(true);
  nText->setContentsMargins(8, 0, 8, 0);
  nl->addWidget(nText);
  auto* felder = new QGridLayout;
  felder->setContentsMargins(8, 0, 8, 0);
  felder->setHorizontalSpacing(10);
  felder->setVerticalSpacing(2);
  felder->addWidget(feldTitel(QStringLiteral("Kontonr."), PanelNeuesKonto), 0, 0);
  felder->addWidget(feldTitel(QStringLiteral("Bezeichnung"), PanelNeuesKonto), 0, 2);
  EditNeuesKontoNummer = new QLineEdit(PanelNeuesKonto);
  EditNeuesKontoNummer->setObjectName(QStringLiteral("EditNeuesKontoNummer"));
  // Digits only, with no sign; the validator also accepts an empty field.
  EditNeuesKontoNummer->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditNeuesKontoNummer));
  // Room for a number too long for an integer, which has its own message.
  EditNeuesKontoNummer->setMaxLength(12);
  EditNeuesKontoNummer->setFixedWidth(90);
  EditNeuesKontoBezeichnung = new QLineEdit(PanelNeuesKonto);
  EditNeuesKontoBezeichnung->setObjectName(QStringLiteral("EditNeuesKontoBezeichnung"));
  // Names are limited to 30 characters, as in the rename panel.
  eingabeBegrenzen(EditNeuesKontoBezeichnung, 30);
  felder->addWidget(EditNeuesKontoNummer, 0, 1);
  felder->addWidget(EditNeuesKontoBezeichnung, 0, 3);
  felder->setColumnStretch(3, 1);
  nl->addLayout(felder);
  nl->addStretch(1);
  auto* nk = new QHBoxLayout;
  nk->setContentsMargins(8, 0, 8, 0);
  nk->setSpacing(10);
  CornerButtonNeuesKontoSpeichern =
      knopf(PanelNeuesKonto, QStringLiteral("Neues Konto speichern"), "CornerButtonNeuesKontoSpeichern");
  CornerButtonNeuesKontoSpeichern->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonNeuesKontoAbbrechen =
      knopf(PanelNeuesKonto, QStringLiteral("Abbrechen"), "CornerButtonNeuesKontoAbbrechen");
  nk->addWidget(CornerButtonNeuesKontoSpeichern, 3);
  nk->addWidget(CornerButtonNeuesKontoAbbrechen, 2);
  nl->addLayout(nk);
  nl->addSpacing(6);
  m_knopfBereich->addWidget(PanelNeuesKonto);

  // --- rename
  PanelBezeichnungAendern = panel("PanelBezeichnungAendern", m_knopfBereich);
  auto* al = new QVBoxLayout(PanelBezeichnungAendern);
  al->setContentsMargins(0, 0, 0, 0);
  al->setSpacing(6);
  al->addWidget(panelTitel(QStringLiteral("Kontenbezeichung ändern"), PanelBezeichnungAendern));
  TextBezeichnungAendern = new QLabel(PanelBezeichnungAendern);
  TextBezeichnungAendern->setObjectName(QStringLiteral("TextBezeichnungAendern"));
  TextBezeichnungAendern->setWordWrap(true);
  TextBezeichnungAendern->setContentsMargins(8, 0, 8, 0);
  al->addWidget(TextBezeichnungAendern);
  auto* afZeile = new QHBoxLayout;
  afZeile->setContentsMargins(8, 0, 8, 0);
  afZeile->setSpacing(10);
  afZeile->addWidget(feldTitel(QStringLiteral("Bezeichnung"), PanelBezeichnungAendern));
  DBEditNeueBezeichnung = new QLineEdit(PanelBezeichnungAendern);
  DBEditNeueBezeichnung->setObjectName(QStringLiteral("DBEditNeueBezeichnung"));
  eingabeBegrenzen(DBEditNeueBezeichnung, 30);
  afZeile->addWidget(DBEditNeueBezeichnung, 1);
  al->addLayout(afZeile);
  // Whether income on the account is a donation, and of which kind (donation receipts).
  auto* zwZeile = new QHBoxLayout;
  zwZeile->setContentsMargins(8, 0, 8, 0);
  zwZeile->setSpacing(10);
  zwZeile->addWidget(feldTitel(QStringLiteral("Zuwendungskonto"), PanelBezeichnungAendern));
  ComboZuwendungskonto = new QComboBox(PanelBezeichnungAendern);
  ComboZuwendungskonto->setObjectName(QStringLiteral("ComboZuwendungskonto"));
  ComboZuwendungskonto->addItem(QStringLiteral("keine Zuwendungen"));
  // The combo index doubles as the donation kind, because the rename handlers convert between the
  // two with plain casts. Item 0 must therefore mean no donations, and the kinds must follow in
  // the order of their enum values.
  for (zv::zuwendungen::Zuwendungsart a : zv::zuwendungen::alleArten()) ComboZuwendungskonto->addItem(zv::zuwendungen::artText(a));
  zwZeile->addWidget(ComboZuwendungskonto, 1);
  al->addLayout(zwZeile);
  al->addStretch(1);
  auto* ak = new QHBoxLayout;
  ak->setContentsMargins(8, 0, 8, 0);
  ak->setSpacing(10);
  CornerButtonBezeichnungAendernOK = knopf(PanelBezeichnungAendern, QStringLiteral("Neue Bezeichnung speichern"),
                                           "CornerButtonBezeichnungAendernOK");
  CornerButtonBezeichnungAendernOK->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonBezeichnungAendernAbbrechen =
      knopf(PanelBezeichnungAendern, QStringLiteral("Abbrechen"), "CornerButtonBezeichnungAendernAbbrechen");
  ak->addWidget(CornerButtonBezeichnungAendernOK, 3);
  ak->addWidget(CornerButtonBezeichnungAendernAbbrechen, 2);
  al->addLayout(ak);
  al->addSpacing(6);
  m_knopfBereich->addWidget(PanelBezeichnungAendern);

  hilfe = new HilfePanel(
      QStringLiteral("Kontenplan verwalten"),
      {QStringLiteral("Die Liste zeigt den Kontenplan des aktuellen Buchungsjahres. Finanzkonten "
                      "(Kasse, Bankkonten) tragen die Nummern 100 bis 199, alle übrigen Konten "
                      "die Nummern 200 bis 998."),
       QStringLiteral("Der Nummernbereich eines neuen Kontos legt fest, welchem Vereinsbereich "
                      "Buchungen auf dem Konto zugeordnet werden. Ein neues Finanzkonto muss vor "
                      "der ersten Buchung eröffnet werden."),
       QStringLiteral("Konten, auf die im aktuellen Jahr gebucht wurde, können nur umbenannt, "
                      "aber nicht gelöscht werden."),
       QStringLiteral("Ihre Änderungen werden gespeichert, sobald Sie das Fenster schließen.")},
      this, 14);
  // The help panel keeps a fixed width; the grid side takes the rest of the 769-wide dialog.
  hilfe->setFixedWidth(280);
  haupt->addWidget(hilfe);

  connect(CornerButtonKtoNeuesKonto, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonKtoNeuesKontoClick);
  connect(CornerButtonNeuesKontoSpeichern, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonNeuesKontoSpeichernClick);
  connect(CornerButtonNeuesKontoAbbrechen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonNeuesKontoAbbrechenClick);
  connect(CornerButtonKontoAendern, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonKontoAendernClick);
  connect(CornerButtonBezeichnungAendernOK, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonBezeichnungAendernOKClick);
  connect(CornerButtonBezeichnungAendernAbbrechen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonBezeichnungAendernAbbrechenClick);
  connect(CornerButtonKontoloeschen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonKontoloeschenClick);
  connect(CornerButtonKontenplandrucken, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonKontenplandruckenClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonAbbrechenClick);
  // Enter in a panel field saves that panel.
  connect(EditNeuesKontoBezeichnung, &QLineEdit::returnPressed, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonNeuesKontoSpeichernClick);
  connect(EditNeuesKontoNummer, &QLineEdit::returnPressed, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonNeuesKontoSpeichernClick);
  connect(DBEditNeueBezeichnung, &QLineEdit::returnPressed, this,
          &TForm_Buchung_Konto_Anpassen::CornerButtonBezeichnungAendernOKClick);
}

bool TForm_Buchung_Konto_Anpassen::StringGrid_KontenDrawColumnHeader(QPainter* painter, const QRect& rect,
                                                                      int spalte) const {
  return kontenKopfMalen(painter, rect, spalte, LabelListe->font().family());
}

void TForm_Buchung_Konto_Anpassen::bereichZeigen(QWidget* seite) {
  m_knopfBereich->setCurrentWidget(seite);
}

// Returns the row of the current cell, or -1 when the grid has none.
int TForm_Buchung_Konto_Anpassen::markierteZeile() const {
  return StringGrid_Konten->currentIndex().row();
}

// Refills the grid from Kontenpflege and reselects a row, clamped to the last one. After deleting
// the last of five accounts, row 4 becomes 3. With an empty chart the row becomes -1 and nothing
// is selected.
void TForm_Buchung_Konto_Anpassen::anzeigen(int zeile) {
  m_model->setzen(m_pflege.konten());
  if (zeile >= m_model->rowCount()) zeile = m_model->rowCount() - 1;
  if (zeile >= 0) {
    StringGrid_Konten->selectRow(zeile);
    StringGrid_Konten->scrollTo(m_model->index(zeile, 0));
  }
}

// Always starts on the button page and on the first account, whatever panel was open when the
// dialog last closed.
void TForm_Buchung_Konto_Anpassen::FormShow() {
  bereichZeigen(m_knoepfe);
  try {
    m_pflege.laden();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  anzeigen(0);
  // Re-enabled because a rename left unfinished at close leaves the grid disabled.
  StringGrid_Konten->setEnabled(true);
  // Preset token: Beenden, Escape and the window's close button all leave it in place, so the
  // loops return to their picker. Only "Kontenplan drucken" replaces it.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Kontenplan verwalten beenden");
  StringGrid_Konten->setFocus();
}

void TForm_Buchung_Konto_Anpassen::CornerButtonKtoNeuesKontoClick() {
  EditNeuesKontoBezeichnung->clear();
  // The number field starts as "0", selected, so typing replaces it.
  EditNeuesKontoNummer->setText(QStringLiteral("0"));
  bereichZeigen(PanelNeuesKonto);
  EditNeuesKontoNummer->setFocus();
  EditNeuesKontoNummer->selectAll();
}

void TForm_Buchung_Konto_Anpassen::CornerButtonNeuesKontoSpeichernClick() {
  // Saving counts only while the new-account panel is the page shown.
  if (m_knopfBereich->currentWidget() != PanelNeuesKonto) return;
  // Kontenpflege reports three things: whether to reset the number to "0", a row to select
  // (negative if none), and whether the account was created. Only a creation returns to the button
  // page. Otherwise the panel stays open with the focus in the number field for a correction.
  zv::Kontenpflege::NeuesKonto r;
  try {
    r = m_pflege.neuesKonto(EditNeuesKontoNummer->text(), EditNeuesKontoBezeichnung->text());
  } catch (const std::exception& e) {
    // An error leaves the panel and its fields as they were.
    fehlerZeigen(e);
    return;
  }
  if (r.nummerZuruecksetzen) EditNeuesKontoNummer->setText(QStringLiteral("0"));
  // Refreshes when there is a row to show or an account was created. Without a row, the current
  // selection is kept, clamped by anzeigen.
  if (r.zeile >= 0 || r.angelegt) anzeigen(r.zeile >= 0 ? r.zeile : markierteZeile());
  if (r.angelegt) {
    bereichZeigen(m_knoepfe);
    StringGrid_Konten->setFocus();
  } else {
    EditNeuesKontoNummer->setFocus();
  }
}

void TForm_Buchung_Konto_Anpassen::CornerButtonNeuesKontoAbbrechenClick() {
  bereichZeigen(m_knoepfe);
  StringGrid_Konten->setFocus();
}

void TForm_Buchung_Konto_Anpassen::CornerButtonKontoAendernClick() {
  const zv::KontoZeile* k = m_model->zeile(markierteZeile());
  if (!k) return;
  // The grid is locked while the panel is open, because saving renames the account at the current
  // row; a click in the grid meanwhile would change which account is renamed.
  StringGrid_Konten->setEnabled(false);
  TextBezeichnungAendern->setText(QStringLiteral("Bitte legen Sie die neue Bezeichnung für das Konto ") +
                                  QString::number(k->KONTONUMMER) + QStringLiteral(" fest."));
  DBEditNeueBezeichnung->setText(k->KONTENBEZEICHNUNG);
  // Only accounts 200 to 998 can take donations. For financial account 120 the combo is disabled
  // and shows item 0; for 410 it shows the kind stored for the current club.
  const bool sachkonto = k->KONTONUMMER >= 200 && k->KONTONUMMER <= 998;
  ComboZuwendungskonto->setEnabled(sachkonto);
  ComboZuwendungskonto->setCurrentIndex(
      sachkonto ? int(zv::zuwendungen::kontoart(m_dc, m_dc.StringAktVereinsNummer, k->KONTONUMMER)) : 0);
  bereichZeigen(PanelBezeichnungAendern);
  DBEditNeueBezeichnung->setFocus();
  DBEditNeueBezeichnung->selectAll();
}

void TForm_Buchung_Konto_Anpassen::CornerButtonBezeichnungAendernOKClick() {
  if (m_knopfBereich->currentWidget() != PanelBezeichnungAendern) return;
  const int zeile = markierteZeile();
  // A refused name keeps the panel open, and the donation kind is not written either.
  if (!m_pflege.umbenennen(zeile, DBEditNeueBezeichnung->text())) {
    DBEditNeueBezeichnung->setFocus();
    return;
  }
  // The kind is written only when the combo was enabled for this account. A write error is shown,
  // but the rename stands and the panel still closes.
  if (const zv::KontoZeile* k = m_model->zeile(zeile); k && ComboZuwendungskonto->isEnabled()) {
    try {
      zv::zuwendungen::kontoartSetzen(m_dc, m_dc.StringAktVereinsNummer, k->KONTONUMMER,
                                      zv::zuwendungen::Zuwendungsart(ComboZuwendungskonto->currentIndex()));
    } catch (const std::exception& e) {
      fehlerZeigen(e);
    }
  }
  // The grid is refreshed first; the cancel handler then shows the buttons and unlocks the grid.
  anzeigen(zeile);
  CornerButtonBezeichnungAendernAbbrechenClick();
}

void TForm_Buchung_Konto_Anpassen::CornerButtonBezeichnungAendernAbbrechenClick() {
  bereichZeigen(m_knoepfe);
  StringGrid_Konten->setEnabled(true);
  StringGrid_Konten->setFocus();
}

void TForm_Buchung_Konto_Anpassen::CornerButtonKontoloeschenClick() {
  const int zeile = markierteZeile();
  if (!m_model->zeile(zeile)) return;
  try {
    // Only a successful delete refreshes. The same row index then selects the following account,
    // or the new last one.
    if (m_pflege.loeschen(zeile)) anzeigen(zeile);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

void TForm_Buchung_Konto_Anpassen::CornerButtonKontenplandruckenClick() {
  // close() goes through reject() and so through done(), which writes the chart first.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Kontenplan anzeigen");
  close();
  // Still open because the changes could not be written: a later "Beenden" must not
  // show the chart.
  if (isVisible()) m_dc.StringAbbruchSteuerung = QStringLiteral("Kontenplan verwalten beenden");
}

// Closing writes the chart through done(); Beenden keeps the preset token.
void TForm_Buchung_Konto_Anpassen::CornerButtonAbbrechenClick() { close(); }

// Returns true to let the dialog close and false to keep it open.
bool TForm_Buchung_Konto_Anpassen::FormClose() {
  try {
    m_pflege.schreiben();
  } catch (const std::exception& e) {
    // A database that cannot be written (read-only file, full disk) would otherwise keep
    // the dialog open for good; the next show reloads the chart as stored.
    return m_dc.meldungen().frage(
        QStringLiteral("Die Änderungen am Kontenplan konnten nicht gespeichert werden.\r\rUrsache: ") +
        zv::datenbankFehlerUrsache(e) +
        QStringLiteral("\r\rMöchten Sie die Änderungen verwerfen und das Fenster schließen? Mit \"Nein\" bleibt "
                       "das Fenster geöffnet, und Sie können es später noch einmal versuchen."));
  }
  return true;
}

// Every way of closing (accept, reject, Escape, close()) ends here, so the chart is written before
// the dialog hides. When FormClose returns false, the base is not called and the dialog stays
// visible.
void TForm_Buchung_Konto_Anpassen::done(int r) {
  if (!FormClose()) return;
  BelvoroDialog::done(r);
}
