/*
 * Dialog for picking one of three sort orders for the booking list. The choice is kept in the
 * shared data connection's StringAktSort as one of the sql strings from zv::sortierungen(). The
 * constructor only builds the widgets and wires the buttons. FormShow maps the stored string back
 * onto a radio button. OK maps the checked button forward to a string and accepts, while Abbrechen
 * rejects without touching StringAktSort.
 */
#include "gui/bookings/Unit_Buchung_Sortieren.h"

#include "bookings/Buchungen.h"
#include "data/Unit_DataCon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm_Buchung_Sortieren::TForm_Buchung_Sortieren(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(632, 266), parent) {
  setObjectName(QStringLiteral("TForm_Buchung_Sortieren"));
  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 16);
  haupt->setSpacing(10);
  TextTitel = new QLabel(QStringLiteral("Sortierung der Buchungen festlegen"), this);
  TextTitel->setObjectName(QStringLiteral("TextTitel"));
  TextTitel->setProperty("rolle", QStringLiteral("ueberschrift"));
  haupt->addWidget(TextTitel);

  auto* radios = new QVBoxLayout;
  radios->setContentsMargins(30, 6, 30, 0);
  radios->setSpacing(10);
  // The group is parented to the dialog and exclusive, so at most one radio button is checked at a
  // time. Checking one in FormShow therefore clears the others, and the OK handler sees a single
  // choice.
  auto* gruppe = new QButtonGroup(this);
  RadioButtonBeleg = new QRadioButton(QStringLiteral("Sortierung nach Belegnummer"), this);
  RadioButtonBeleg->setObjectName(QStringLiteral("RadioButtonBeleg"));
  RadioButtonDatum = new QRadioButton(QStringLiteral("Sortierung nach Datum"), this);
  RadioButtonDatum->setObjectName(QStringLiteral("RadioButtonDatum"));
  RadioButtonEingabe = new QRadioButton(QStringLiteral("Sortierung nach Eingabereihenfolge"), this);
  RadioButtonEingabe->setObjectName(QStringLiteral("RadioButtonEingabe"));
  for (QRadioButton* r : {RadioButtonBeleg, RadioButtonDatum, RadioButtonEingabe}) {
    gruppe->addButton(r);
    radios->addWidget(r);
  }
  haupt->addLayout(radios);
  haupt->addStretch(1);

  auto* knoepfe = new QHBoxLayout;
  knoepfe->setContentsMargins(30, 0, 30, 0);
  knoepfe->setSpacing(10);
  knoepfe->addStretch(1);
  CornerButtonOK = new QPushButton(QStringLiteral("OK"), this);
  CornerButtonOK->setObjectName(QStringLiteral("CornerButtonOK"));
  CornerButtonOK->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonOK->setDefault(true);
  CornerButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  CornerButtonAbbrechen->setObjectName(QStringLiteral("CornerButtonAbbrechen"));
  // With autoDefault off, focus on Abbrechen does not make it the default button, so Enter still
  // triggers OK.
  CornerButtonAbbrechen->setAutoDefault(false);
  CornerButtonOK->setMinimumWidth(150);
  CornerButtonAbbrechen->setMinimumWidth(150);
  knoepfe->addWidget(CornerButtonOK);
  knoepfe->addWidget(CornerButtonAbbrechen);
  haupt->addLayout(knoepfe);

  connect(CornerButtonOK, &QAbstractButton::clicked, this, &TForm_Buchung_Sortieren::CornerButtonOKClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Sortieren::CornerButtonAbbrechenClick);
}

void TForm_Buchung_Sortieren::FormShow() {
  const auto& s = zv::sortierungen();
  // Input order is checked first as the fallback. A stored string matching neither s[0].sql nor
  // s[1].sql leaves it checked, and OK then writes s[2].sql.
  RadioButtonEingabe->setChecked(true);
  if (m_dc.StringAktSort == s[0].sql) RadioButtonBeleg->setChecked(true);
  if (m_dc.StringAktSort == s[1].sql) RadioButtonDatum->setChecked(true);
  // The current choice has the focus: the arrow keys change it, Enter confirms (OK is the default).
  for (QRadioButton* r : {RadioButtonBeleg, RadioButtonDatum, RadioButtonEingabe})
    if (r->isChecked()) r->setFocus(Qt::OtherFocusReason);
}

void TForm_Buchung_Sortieren::CornerButtonOKClick() {
  const auto& s = zv::sortierungen();
  // s[2].sql is written first and replaced when Belegnummer or Datum is checked. The index order
  // 0, 1, 2 must therefore match Beleg, Datum, Eingabe here and in FormShow, and sortierungen()
  // must hold at least three entries.
  m_dc.StringAktSort = s[2].sql;
  if (RadioButtonBeleg->isChecked()) m_dc.StringAktSort = s[0].sql;
  if (RadioButtonDatum->isChecked()) m_dc.StringAktSort = s[1].sql;
  accept();
}

// Rejecting leaves StringAktSort exactly as FormShow found it.
void TForm_Buchung_Sortieren::CornerButtonAbbrechenClick() { reject(); }
