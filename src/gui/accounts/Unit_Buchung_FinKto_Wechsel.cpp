/*
 * Lets the user pick the financial account to book on. FormShow fills a status grid from
 * FinanzkontenMitStatus and selects the current account. Every exit writes a result token into the
 * data connection's StringAbbruchSteuerung before accepting, and the calling loop reads that
 * token. Booking goes through FinanzkontoBebuchen, which decides the token for the marked account;
 * the other buttons close with fixed tokens for chart maintenance, the chart window or cancel.
 * Enter in the grid and a double click take the same path as the booking button.
 */
#include "gui/accounts/Unit_Buchung_FinKto_Wechsel.h"

#include "accounts/Kontenwahl.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/KontenModel.h"
#include "gui/common/HilfePanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TForm_Buchung_FinKto_Wechsel::TForm_Buchung_FinKto_Wechsel(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(751, 427), parent) {
  setObjectName(QStringLiteral("TForm_Buchung_FinKto_Wechsel"));
  // This picker has no caption text; a blank, since an empty title lets the window
  // manager show the program name.
  setWindowTitle(QStringLiteral(" "));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(16, 14, 16, 14);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  LabelListe = feldTitel(QStringLiteral("Liste der Finanzkonten"), this);
  links->addWidget(LabelListe);
  // In status mode the third column, 100 wide, shows each account's status instead of its sphere.
  m_model = new KontenModel(KontenModel::Status, this);
  StringGrid_Konten = new QTableView(this);
  StringGrid_Konten->setObjectName(QStringLiteral("StringGrid_Konten"));
  kontenGitterEinrichten(StringGrid_Konten, m_model, 100, [this](QPainter* p, const QRect& r, int s) {
    return StringGrid_KontenDrawColumnHeader(p, r, s);
  });
  // The filter lets Enter in the grid book, instead of the table view handling the key.
  StringGrid_Konten->installEventFilter(this);
  links->addWidget(StringGrid_Konten, 1);
  links->addSpacing(8);

  auto knopf = [this](const QString& text, const char* name) { return dialogKnopf(text, name, this); };
  CornerButtonBebuchen = knopf(QStringLiteral("Finanzkonto bebuchen / eröffnen"), "CornerButtonBebuchen");
  CornerButtonBebuchen->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonKontenVerwalten = knopf(QStringLiteral("Kontenplan anpassen"), "CornerButtonKontenVerwalten");
  CornerButtonKontenplanDrucken = knopf(QStringLiteral("Kontenplan drucken"), "CornerButtonKontenplanDrucken");
  CornerButtonAbbrechen = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechen");
  auto* knoepfe = new QGridLayout;
  knoepfe->setHorizontalSpacing(10);
  knoepfe->setVerticalSpacing(8);
  knoepfe->addWidget(CornerButtonBebuchen, 0, 0, 1, 2);
  knoepfe->addWidget(CornerButtonKontenVerwalten, 1, 0);
  knoepfe->addWidget(CornerButtonKontenplanDrucken, 1, 1);
  knoepfe->addWidget(CornerButtonAbbrechen, 2, 0, 1, 2);
  links->addLayout(knoepfe);

  hilfe = new HilfePanel(
      QStringLiteral("Finanzkonten wechseln"),
      {QStringLiteral("Markieren Sie das Finanzkonto, dessen Buchungen Sie sehen und erfassen "
                      "möchten, und klicken Sie auf „Finanzkonto bebuchen / eröffnen“ – ein "
                      "Doppelklick oder die Eingabetaste genügt ebenso."),
       QStringLiteral("Ein Konto mit dem Status „nicht eröffnet“ wird zuerst mit seinem Saldo "
                      "zu Beginn des Buchungsjahres eröffnet."),
       QStringLiteral("Fehlt ein Finanzkonto (Nummern 100 bis 199), legen Sie es mit "
                      "„Kontenplan anpassen“ an.")},
      this, 14);
  // The help panel keeps a fixed width; the grid side takes the rest of the 751-wide dialog.
  hilfe->setFixedWidth(262);
  haupt->addWidget(hilfe);

  connect(CornerButtonBebuchen, &QAbstractButton::clicked, this,
          &TForm_Buchung_FinKto_Wechsel::CornerButtonBebuchenClick);
  connect(StringGrid_Konten, &QAbstractItemView::doubleClicked, this, &TForm_Buchung_FinKto_Wechsel::MyOwnDblClick);
  connect(CornerButtonKontenVerwalten, &QAbstractButton::clicked, this,
          &TForm_Buchung_FinKto_Wechsel::CornerButtonKontenVerwaltenClick);
  connect(CornerButtonKontenplanDrucken, &QAbstractButton::clicked, this,
          &TForm_Buchung_FinKto_Wechsel::CornerButtonKontenplanDruckenClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_Buchung_FinKto_Wechsel::CornerButtonAbbrechenClick);
}

bool TForm_Buchung_FinKto_Wechsel::StringGrid_KontenDrawColumnHeader(QPainter* painter, const QRect& rect,
                                                                      int spalte) const {
  return kontenKopfMalen(painter, rect, spalte, LabelListe->font().family());
}

QString TForm_Buchung_FinKto_Wechsel::TextTopic1() const { return hilfe->titel(); }

void TForm_Buchung_FinKto_Wechsel::TextTopic1Setzen(const QString& titel) { hilfe->setTitel(titel); }

void TForm_Buchung_FinKto_Wechsel::FormShow() {
  QList<zv::KontoZeile> konten;
  try {
    // On a read failure the error is shown and the grid gets the still-empty list, so nothing can
    // be booked.
    konten = zv::FinanzkontenMitStatus(m_dc);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  m_model->setzen(konten);
  // Only a non-negative start row is selected and scrolled into view; otherwise the grid opens
  // without a selection.
  const int start = zv::finanzkontoStartzeile(konten, m_dc.IntegerAktFinKto);
  if (start >= 0) {
    StringGrid_Konten->selectRow(start);
    StringGrid_Konten->scrollTo(m_model->index(start, 0));
  }
  // Preset to cancel: closing with Escape or the window's close button bypasses schliessenMit, so
  // the loop then reads cancel.
  m_dc.StringAbbruchSteuerung = QStringLiteral("FinKto_Wechsel_Abbrechen");
  StringGrid_Konten->setFocus();
}

// Enter in the grid books like the button.
bool TForm_Buchung_FinKto_Wechsel::eventFilter(QObject* objekt, QEvent* event) {
  if (objekt == StringGrid_Konten && event->type() == QEvent::KeyPress) {
    const int taste = static_cast<QKeyEvent*>(event)->key();
    // Both Return and the keypad Enter count. Returning true keeps the table view from also acting
    // on the key.
    if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
      CornerButtonBebuchenClick();
      return true;
    }
  }
  return BelvoroDialog::eventFilter(objekt, event);
}

void TForm_Buchung_FinKto_Wechsel::CornerButtonBebuchenClick() {
  // Uses the row of the current cell, which is -1 when there is none. If the model gives no line,
  // the click does nothing.
  const zv::KontoZeile* k = m_model->zeile(StringGrid_Konten->currentIndex().row());
  if (!k) return;
  QString token;
  try {
    // FinanzkontoBebuchen picks the token for this account. An empty token keeps the picker open,
    // and so does an error, after its message.
    token = zv::FinanzkontoBebuchen(m_dc, *k);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  if (!token.isEmpty()) schliessenMit(token);
}

void TForm_Buchung_FinKto_Wechsel::MyOwnDblClick() { CornerButtonBebuchenClick(); }

void TForm_Buchung_FinKto_Wechsel::CornerButtonKontenVerwaltenClick() {
  schliessenMit(QStringLiteral("FinKto_Wechsel_Kontenplan_Anpassen"));
}

void TForm_Buchung_FinKto_Wechsel::CornerButtonKontenplanDruckenClick() {
  schliessenMit(QStringLiteral("Kontenplan anzeigen"));
}

void TForm_Buchung_FinKto_Wechsel::CornerButtonAbbrechenClick() {
  schliessenMit(QStringLiteral("FinKto_Wechsel_Abbrechen"));
}

void TForm_Buchung_FinKto_Wechsel::schliessenMit(const QString& token) {
  // The token is written before accept(), because the loop reads it as soon as the modal show
  // returns.
  m_dc.StringAbbruchSteuerung = token;
  accept();
}
