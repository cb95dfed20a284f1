/*
 * Runs the opening-balance dialog in one of three modes chosen by StringStatusEroeffnen: opening
 * an account, changing an opening booking, or reversing one. In opening mode, FormShow builds the
 * account line from m_dc.IntegerUebergabeKto and StringUebergabeKtoBezeichnung and starts the
 * amount at 0. In the other two modes, EroeffnungsbuchungSetzen must first supply the booking key,
 * account line and amount. The amount is parsed by zv::eroeffnungsbetragLesen both when the field
 * is left and on OK. Only OK calls the zv booking function that matches the mode, and it accepts
 * only if that call did not throw.
 */
#include "gui/accounts/Unit_Buchung_Konto_Eroeffnen.h"

#include "accounts/Eroeffnung.h"
#include "data/Unit_DataCon.h"
#include "gui/common/HilfePanel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These strings are compared exactly with StringStatusEroeffnen, and any value other than the last
// two is treated as opening.
const QString ModusEroeffnung = QStringLiteral("Eröffnung");
const QString ModusAendern = QStringLiteral("Ändern");
const QString ModusStornierung = QStringLiteral("Stornierung");
// Written both when the dialog is shown and on cancel.
const QString TokenAbbrechen = QStringLiteral("Konto_Eroeffnen_Abbrechen");
}  // namespace

TForm_Buchung_Konto_Eroeffnen::TForm_Buchung_Konto_Eroeffnen(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(574, 239), parent) {
  setObjectName(QStringLiteral("TForm_Buchung_Konto_Eroeffnen"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(20, 16, 20, 16);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  TextKontoNr = feldTitel(QStringLiteral("Eröffnungssaldo für Konto:"), this);
  TextKontoNr->setObjectName(QStringLiteral("TextKontoNr"));
  links->addWidget(TextKontoNr);
  TextKontoBezeichnung = new QLabel(this);
  TextKontoBezeichnung->setObjectName(QStringLiteral("TextKontoBezeichnung"));
  TextKontoBezeichnung->setTextFormat(Qt::PlainText);
  // A copy of the label's own font made bold, so family and size still follow the label.
  QFont fett = TextKontoBezeichnung->font();
  fett.setBold(true);
  TextKontoBezeichnung->setFont(fett);
  links->addWidget(TextKontoBezeichnung);
  links->addSpacing(12);

  links->addWidget(feldTitel(QStringLiteral("Eröffnungssaldo (in €)"), this));
  EditEroeffnungssaldo = new QLineEdit(this);
  EditEroeffnungssaldo->setObjectName(QStringLiteral("EditEroeffnungssaldo"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSize(13);
  EditEroeffnungssaldo->setFont(arial);
  EditEroeffnungssaldo->setAlignment(Qt::AlignRight);
  eingabeBegrenzen(EditEroeffnungssaldo, 20);
  // The filter passes the field's focus-out to eventFilter, which runs EditEroeffnungssaldoExit.
  EditEroeffnungssaldo->installEventFilter(this);
  links->addWidget(EditEroeffnungssaldo);
  links->addStretch(1);

  auto* knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  CornerButtonOK = new QPushButton(QStringLiteral("OK"), this);
  CornerButtonOK->setObjectName(QStringLiteral("CornerButtonOK"));
  CornerButtonOK->setProperty("rolle", QStringLiteral("corner"));
  // With autoDefault off on both buttons, QDialog has no default button for Enter. Enter in the
  // amount field therefore runs CornerButtonOKClick once, through returnPressed.
  CornerButtonOK->setAutoDefault(false);
  CornerButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  CornerButtonAbbrechen->setObjectName(QStringLiteral("CornerButtonAbbrechen"));
  CornerButtonAbbrechen->setAutoDefault(false);
  knoepfe->addWidget(CornerButtonOK, 1);
  knoepfe->addWidget(CornerButtonAbbrechen, 1);
  links->addLayout(knoepfe);

  hilfe = new HilfePanel(
      QStringLiteral("Eröffnungssaldo eingeben"),
      {QStringLiteral("Geben Sie den Kontostand des Finanzkontos am 1. Januar des Buchungsjahres "
                      "ein (bei abweichendem Wirtschaftsjahr am ersten Tag des Wirtschaftsjahres)."),
       QStringLiteral("Bei Bankkonten ist das der Saldo laut Kontoauszug. Ein überzogenes Konto "
                      "erhält einen negativen Betrag.")},
      this, 14);
  hilfe->setFixedWidth(262);
  haupt->addWidget(hilfe);

  connect(CornerButtonOK, &QAbstractButton::clicked, this, &TForm_Buchung_Konto_Eroeffnen::CornerButtonOKClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Konto_Eroeffnen::CornerButtonAbbrechenClick);
  connect(EditEroeffnungssaldo, &QLineEdit::returnPressed, this,
          &TForm_Buchung_Konto_Eroeffnen::CornerButtonOKClick);
}

void TForm_Buchung_Konto_Eroeffnen::EroeffnungsbuchungSetzen(qint64 schluessel, const QString& kontozeile,
                                                            const QString& betrag) {
  // The key is used only in the change and reverse modes. FormShow leaves the label and field text
  // set here untouched in those modes.
  m_schluessel = schluessel;
  TextKontoBezeichnung->setText(kontozeile);
  EditEroeffnungssaldo->setText(betrag);
}

void TForm_Buchung_Konto_Eroeffnen::FormShow() {
  if (StringStatusEroeffnen == ModusAendern) {
    hilfe->setTitel(QStringLiteral("Eröffnungssaldo ändern"));
  } else if (StringStatusEroeffnen == ModusStornierung) {
    hilfe->setTitel(QStringLiteral("Eröffnungssaldo korrigieren"));
  } else {
    hilfe->setTitel(QStringLiteral("Eröffnungssaldo eingeben"));
    // For example, account 1200 with name Girokonto shows as "1200 Girokonto".
    TextKontoBezeichnung->setText(QString::number(m_dc.IntegerUebergabeKto) + QLatin1Char(' ') +
                                  m_dc.StringUebergabeKtoBezeichnung);
    // Reset on every showing, because the same dialog object is reused for each opening.
    EditEroeffnungssaldo->setText(QStringLiteral("0"));
  }
  TextKontoNr->setText(QStringLiteral("Eröffnungssaldo für Konto:"));
  // Preset so that closing the window leaves the cancel token, as the cancel button does.
  m_dc.StringAbbruchSteuerung = TokenAbbrechen;
  EditEroeffnungssaldo->setFocus();
  // Selecting the text lets the first keystroke replace the old amount.
  EditEroeffnungssaldo->selectAll();
}

// Leaving the field by keyboard or mouse; not when the window merely loses the focus
// (a message box, closing the dialog).
bool TForm_Buchung_Konto_Eroeffnen::eventFilter(QObject* objekt, QEvent* event) {
  if (objekt == EditEroeffnungssaldo && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason grund = static_cast<QFocusEvent*>(event)->reason();
    if (grund != Qt::ActiveWindowFocusReason && grund != Qt::PopupFocusReason && isVisible())
      EditEroeffnungssaldoExit();
  }
  // The event is never swallowed, so the field still handles its own focus-out.
  return BelvoroDialog::eventFilter(objekt, event);
}

void TForm_Buchung_Konto_Eroeffnen::EditEroeffnungssaldoExit() {
  const QString text = EditEroeffnungssaldo->text();
  const std::optional<double> betrag = zv::eroeffnungsbetragLesen(text);
  if (!betrag) {
    m_dc.meldungen().info(zv::eroeffnungsbetragFehler(text));
    // The field is cleared after the message, and FloatEroeffnungsbetrag keeps its previous value.
    EditEroeffnungssaldo->clear();
    return;
  }
  FloatEroeffnungsbetrag = *betrag;
  // The field is rewritten with kurzeZahl's form of the parsed value, so OK later parses that
  // normalized text.
  EditEroeffnungssaldo->setText(zv::kurzeZahl(*betrag));
}

void TForm_Buchung_Konto_Eroeffnen::CornerButtonOKClick() {
  // Parsed again here because Enter fires returnPressed without the field losing focus, so the
  // exit handler may not have run.
  const QString text = EditEroeffnungssaldo->text();
  const std::optional<double> betrag = zv::eroeffnungsbetragLesen(text);
  if (!betrag) {
    m_dc.meldungen().info(zv::eroeffnungsbetragFehler(text));
    // Unlike the exit handler, the invalid text stays in the field for correction.
    EditEroeffnungssaldo->setFocus();
    return;
  }
  FloatEroeffnungsbetrag = *betrag;
  // FloatEroeffnungsbetrag is already updated before the booking call, even if that call then
  // throws.
  try {
    if (StringStatusEroeffnen == ModusAendern)
      zv::EroeffnungAendern(m_dc, m_schluessel, FloatEroeffnungsbetrag);
    else if (StringStatusEroeffnen == ModusStornierung)
      zv::Eroeffnung_Stornieren(m_dc, m_schluessel, FloatEroeffnungsbetrag);
    else
      zv::Kontoeroeffnung(m_dc, m_dc.IntegerUebergabeKto, m_dc.StringUebergabeKtoBezeichnung,
                          FloatEroeffnungsbetrag);
  } catch (const std::exception& e) {
    // The error is shown and the dialog stays open with the amount as entered.
    fehlerZeigen(e);
    return;
  }
  // This path does not write StringAbbruchSteuerung itself.
  accept();
}

void TForm_Buchung_Konto_Eroeffnen::CornerButtonAbbrechenClick() {
  // The token is set before reject(), so it is in place when the dialog's exec returns.
  m_dc.StringAbbruchSteuerung = TokenAbbrechen;
  reject();
}
