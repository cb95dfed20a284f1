/*
 * Registers a new club from its name, number, starting year and club type. FormShow empties the
 * fields, proposes the current year, selects the first type and sets the abort token to
 * "System_Registrier_Abgebrochen". OK builds a zv::Registrierung from the raw texts and shows
 * every message from zv::RegistrierungPruefen. Only when there are none does it register the club,
 * set "System_Registrier_Erfolgreich" and close. LabelGrenze warns live when the name or number
 * fills its field.
 */
#include "gui/clubs/Unit_System_Registrier.h"

#include "clubs/Vereine.h"
#include "gui/common/HilfePanel.h"
#include "data/Unit_DataCon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TForm_System_Registrier::TForm_System_Registrier(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(803, 366), parent) {
  setObjectName(QStringLiteral("TForm_System_Registrier"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(22, 18, 22, 18);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  // Adds a caption, the widget and a 10-pixel gap, in that order, so fields appear in the order
  // they are added.
  auto feld = [this, links](const QString& titel, QWidget* w) {
    links->addWidget(feldTitel(titel, this));
    links->addWidget(w);
    links->addSpacing(10);
  };
  EditVereinsname = new QLineEdit(this);
  EditVereinsname->setObjectName(QStringLiteral("EditVereinsname"));
  // The limit warning below compares against the field's maxLength, so it relies on the limit set
  // here.
  eingabeBegrenzen(EditVereinsname, 70);
  feld(QStringLiteral("Vereinsname"), EditVereinsname);

  EditVereinsnummer = new QLineEdit(this);
  EditVereinsnummer->setObjectName(QStringLiteral("EditVereinsnummer"));
  eingabeBegrenzen(EditVereinsnummer, 10);
  feld(QStringLiteral("Vereinsnummer"), EditVereinsnummer);

  // A name or number at its limit says so: typing on (or pasting) would cut it unnoticed.
  LabelGrenze = new QLabel(this);
  LabelGrenze->setObjectName(QStringLiteral("LabelGrenze"));
  LabelGrenze->setStyleSheet(QStringLiteral("color: #8B0000;"));
  LabelGrenze->setWordWrap(true);
  // Placed right after the number field, before that field's gap, so the warning appears directly
  // under the number.
  links->insertWidget(links->indexOf(EditVereinsnummer) + 1, LabelGrenze);
  // Only one warning shows at a time, and the name goes first. The warning appears once the limit
  // is reached, not only when it is passed: a 70-character name already shows it.
  const auto grenzeZeigen = [this] {
    QString t;
    if (EditVereinsname->text().size() >= EditVereinsname->maxLength())
      t = QStringLiteral("Der Vereinsname darf höchstens %1 Zeichen lang sein.").arg(EditVereinsname->maxLength());
    else if (EditVereinsnummer->text().size() >= EditVereinsnummer->maxLength())
      t = QStringLiteral("Die Vereinsnummer darf höchstens %1 Zeichen lang sein.").arg(EditVereinsnummer->maxLength());
    LabelGrenze->setText(t);
    LabelGrenze->setVisible(!t.isEmpty());
  };
  connect(EditVereinsname, &QLineEdit::textChanged, this, grenzeZeigen);
  connect(EditVereinsnummer, &QLineEdit::textChanged, this, grenzeZeigen);
  // Hidden until the first text change makes it show itself.
  LabelGrenze->hide();

  EditJahr = new QLineEdit(this);
  EditJahr->setObjectName(QStringLiteral("EditJahr"));
  // At most four characters, digits only. An empty field is still possible and is left to
  // zv::RegistrierungPruefen.
  EditJahr->setMaxLength(4);
  EditJahr->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditJahr));
  EditJahr->setFixedWidth(90);
  feld(QStringLiteral("Aktuelles Jahr"), EditJahr);

  ComboBoxVereinsart = new QComboBox(this);
  ComboBoxVereinsart->setObjectName(QStringLiteral("ComboBoxVereinsart"));
  ComboBoxVereinsart->addItems(zv::vereinsartAuswahl());
  feld(QStringLiteral("Vereinsart"), ComboBoxVereinsart);

  links->addStretch(1);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  CornerButtonOK = new QPushButton(QStringLiteral("OK"), this);
  CornerButtonOK->setObjectName(QStringLiteral("CornerButtonOK"));
  CornerButtonOK->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonOK->setDefault(true);
  CornerButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  CornerButtonAbbrechen->setObjectName(QStringLiteral("CornerButtonAbbrechen"));
  // Not auto-default, so Enter always triggers OK.
  CornerButtonAbbrechen->setAutoDefault(false);
  knoepfe->addWidget(CornerButtonOK, 1);
  knoepfe->addWidget(CornerButtonAbbrechen, 1);
  links->addLayout(knoepfe);
  connect(CornerButtonOK, &QAbstractButton::clicked, this,
          &TForm_System_Registrier::CornerButtonOKClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Registrier::CornerButtonAbbrechenClick);

  hilfe = new HilfePanel(
      QStringLiteral("Neuen Verein registrieren"),
      {QStringLiteral("Geben Sie den Namen Ihres Vereins und die Vereinsnummer ein, zum "
                      "Beispiel die Nummer aus dem Vereinsregister oder Ihres Verbandes. Name "
                      "und Nummer dürfen im Programm nur einmal vorkommen."),
       QStringLiteral("Unter „Aktuelles Jahr“ steht das Jahr, mit dem Sie die Buchhaltung im "
                      "Programm beginnen. Weitere Jahre legen Sie später über „Neues Jahr "
                      "anlegen“ an."),
       QStringLiteral("Wählen Sie zuletzt die Vereinsart. Sie bestimmt den Kontenplan, den das "
                      "Programm für Ihren Verein anlegt, und ob Sie mit zwei Bereichen (ideeller "
                      "Bereich und wirtschaftlicher Geschäftsbetrieb) oder mit allen vier "
                      "Bereichen buchen. Die Vereinsart lässt sich nachträglich nicht ändern.")},
      this);
  hilfe->setFixedWidth(420);
  haupt->addWidget(hilfe);
}

void TForm_System_Registrier::FormShow() {
  EditVereinsname->clear();
  EditVereinsnummer->clear();
  // The proposal comes from the data connection's clock, not directly from the system date.
  EditJahr->setText(QString::number(m_dc.uhr().heute().year()));
  ComboBoxVereinsart->setCurrentIndex(0);
  // Set at each showing and replaced only after a successful registration, so any other way of
  // closing leaves "Abgebrochen".
  m_dc.StringAbbruchSteuerung = QStringLiteral("System_Registrier_Abgebrochen");
  EditVereinsname->setFocus();
}

void TForm_System_Registrier::CornerButtonOKClick() {
  // The texts go in unchanged; trimming and checking are left to the core.
  const zv::Registrierung r{EditVereinsname->text(), EditVereinsnummer->text(), EditJahr->text(),
                            ComboBoxVereinsart->currentText()};
  try {
    const QStringList fehler = zv::RegistrierungPruefen(m_dc, r);
    if (!fehler.isEmpty()) {
      // All messages are shown one after another; the dialog then stays open with the entries
      // unchanged.
      for (const QString& meldung : fehler) m_dc.meldungen().info(meldung);
      return;
    }
    // An exception from the check or from the registration is shown, and the token stays
    // "Abgebrochen".
    zv::VereinRegistrieren(m_dc, r);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  m_dc.StringAbbruchSteuerung = QStringLiteral("System_Registrier_Erfolgreich");
  m_dc.meldungen().info(QStringLiteral("Die Registrierung wurde erfolgreich durchgeführt. "));
  accept();
}

void TForm_System_Registrier::CornerButtonAbbrechenClick() { reject(); }
