/*
 * Dialog for choosing the month in which the club's fiscal year starts. The constructor builds a
 * left column with a month combo box and the OK/Abbrechen buttons, and places a help panel 390
 * pixels wide beside it. FormShow preselects the month stored in m_dc.StringWirtschaftsJahrMonat.
 * OK hands the chosen month name to zv::WirtschaftsjahrAendern and closes with accept only if that
 * call throws nothing; otherwise the error is shown and the dialog stays open for another choice.
 */
#include "gui/clubs/Unit_System_Wirtschaftsjahr.h"

#include "clubs/Wirtschaftsjahr.h"
#include "gui/common/HilfePanel.h"
#include "data/Unit_DataCon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_System_Wirtschaftsjahr::TForm_System_Wirtschaftsjahr(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(639, 275), parent) {
  setObjectName(QStringLiteral("TForm_System_Wirtschaftsjahr"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(20, 18, 20, 18);
  links->setSpacing(6);
  haupt->addLayout(links, 1);

  QLabel* titel = feldTitel(QStringLiteral("Monat in dem das abweichende Wirtschaftsjahr beginnt"), this);
  titel->setWordWrap(true);
  links->addWidget(titel);
  ComboBoxVereinsartJahr = new QComboBox(this);
  ComboBoxVereinsartJahr->setObjectName(QStringLiteral("ComboBoxVereinsartJahr"));
  // The entries come from zv::monatsnamen(), and FormShow matches the stored month against them by
  // text, so the stored value must be spelled exactly like one of these entries to be found.
  ComboBoxVereinsartJahr->addItems(zv::monatsnamen());
  // With twelve visible items, a list of twelve month names opens without a scroll bar.
  ComboBoxVereinsartJahr->setMaxVisibleItems(12);
  links->addWidget(ComboBoxVereinsartJahr);
  links->addStretch(1);

  CornerButtonOK = new QPushButton(QStringLiteral("OK"), this);
  CornerButtonOK->setObjectName(QStringLiteral("CornerButtonOK"));
  CornerButtonOK->setProperty("rolle", QStringLiteral("corner"));
  // OK is the default button, so Enter anywhere in the dialog confirms; Abbrechen has autoDefault
  // turned off so that focusing it does not take the default role away from OK.
  CornerButtonOK->setDefault(true);
  CornerButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  CornerButtonAbbrechen->setObjectName(QStringLiteral("CornerButtonAbbrechen"));
  CornerButtonAbbrechen->setAutoDefault(false);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  knoepfe->addWidget(CornerButtonOK, 1);
  knoepfe->addWidget(CornerButtonAbbrechen, 1);
  links->addLayout(knoepfe);
  connect(CornerButtonOK, &QAbstractButton::clicked, this,
          &TForm_System_Wirtschaftsjahr::CornerButtonOKClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Wirtschaftsjahr::CornerButtonAbbrechenClick);

  hilfe = new HilfePanel(
      QStringLiteral("Einrichtung eines abweichenden Wirtschaftsjahres"),
      {QStringLiteral("Mit Hilfe dieser Funktion kann ein vom Kalenderjahr abweichendes "
                      "Wirtschaftsjahr eingestellt werden."),
       QStringLiteral("Bitte wählen Sie auf der linken Seite aus, in welchem Monat das "
                      "abweichende Wirtschaftsjahr beginnen soll. Wenn Sie den Monat Januar "
                      "auswählen, entspricht das Kalenderjahr dem Wirtschaftsjahr (kein "
                      "abweichendes Wirtschaftsjahr)."),
       QStringLiteral("Hinweis: Bitte klären Sie gegebenenfalls, ob Ihr Finanzamt ein vom "
                      "Kalenderjahr abweichendes Wirtschaftsjahr akzeptiert.")},
      this, 12);
  hilfe->setFixedWidth(390);
  haupt->addWidget(hilfe);
}

void TForm_System_Wirtschaftsjahr::FormShow() {
  // findText returns -1 when the stored month is not among the entries, for example when it is
  // empty.
  const int i = ComboBoxVereinsartJahr->findText(m_dc.StringWirtschaftsJahrMonat);
  // Falls back to index 0, the first month name, so the combo box never opens with no selection.
  ComboBoxVereinsartJahr->setCurrentIndex(i >= 0 ? i : 0);
  ComboBoxVereinsartJahr->setFocus();
}

void TForm_System_Wirtschaftsjahr::CornerButtonOKClick() {
  try {
    // The month's text, not its index, is handed over, so the callee receives a value in the same
    // form that FormShow reads back from m_dc.
    zv::WirtschaftsjahrAendern(m_dc, ComboBoxVereinsartJahr->currentText());
  } catch (const std::exception& e) {
    // On failure the message is shown and the return skips accept(), so the dialog stays open with
    // the choice unchanged.
    fehlerZeigen(e);
    return;
  }
  accept();
}

void TForm_System_Wirtschaftsjahr::CornerButtonAbbrechenClick() { reject(); }
