/*
 * Runs the two-page dialog that creates a new booking year for the current club. FormShow reads
 * the club's years into m_jahre, proposes a year and fills ComboBoxJahre from the same list, so
 * combo rows and list indexes match. OK on page 1 checks the year through EditNeuesJahrExit,
 * preselects a source year and switches to page 2. There the checked radio decides whether the
 * chart comes from a year in ComboBoxJahre or from the club type in ComboBoxVereinsartJahr, and
 * each radio handler resets the balance checkbox through zv::saldenwahl. CornerButton1Click hands
 * all choices to zv::NeuesJahrAnlegen and closes only when it reports the year created.
 */
#include "gui/clubs/Unit_System_Neues_Jahr.h"

#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "data/Unit_DataCon.h"
#include "gui/common/Unit_System_Geduld.h"
#include "gui/common/HilfePanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The run of blanks is the gap that jahreLuecke covers with ComboBoxJahre. The gap's width is
// measured from this text, so changing the number of blanks changes the combo's width.
const QString JaText =
    QStringLiteral("Ja, Kontenplan aus dem Jahr:                          übernehmen (empfohlen)");
// Must match JaText exactly up to and including the first blank of the gap, because jahreLuecke
// measures this prefix to find the combo's left edge.
const QString JaVorLuecke = QStringLiteral("Ja, Kontenplan aus dem Jahr: ");

// Builds the bold dark-red page heading. Plain text means a club name containing markup characters
// is shown as typed.
QLabel* titel(const QString& text, QWidget* parent, const char* name) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  l->setStyleSheet(QStringLiteral("color: #8B0000; font-size: 14pt; font-weight: bold;"));
  return l;
}

// With auto-default off, Enter only triggers the button that FormShow or CornerButtonOKClick makes
// the default. The corner flag only sets the "rolle" property.
QPushButton* knopf(const QString& text, const char* name, QWidget* parent, bool corner) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  if (corner) b->setProperty("rolle", QStringLiteral("corner"));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// Both pages live in one QStackedWidget, and FormShow and CornerButtonOKClick switch between them.
// The wait-window lookup is stored and called only when a year is created with a copied chart.
TForm_System_Neues_Jahr::TForm_System_Neues_Jahr(zv::TForm_DataCon& dc,
                                                 std::function<TForm_System_Geduld*()> geduld,
                                                 QWidget* parent)
    : BelvoroDialog(dc, QSize(630, 325), parent), m_geduld(std::move(geduld)) {
  setObjectName(QStringLiteral("TForm_System_Neues_Jahr"));
  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  seiten = new QStackedWidget(this);
  haupt->addWidget(seiten);

  // --- page 1: the year
  Seite1 = new QWidget(seiten);
  Seite1->setObjectName(QStringLiteral("Seite1"));
  auto* s1 = new QHBoxLayout(Seite1);
  s1->setContentsMargins(0, 0, 0, 0);
  s1->setSpacing(0);
  auto* links = new QVBoxLayout;
  links->setContentsMargins(22, 18, 22, 18);
  links->setSpacing(4);
  s1->addLayout(links, 1);
  TextVerein2 = titel(QString(), Seite1, "TextVerein2");
  TextVerein2->setWordWrap(true);
  links->addWidget(TextVerein2);
  links->addSpacing(18);
  links->addWidget(feldTitel(QStringLiteral("Neu zu eröffnendes Jahr"), Seite1));
  EditNeuesJahr = new QLineEdit(Seite1);
  EditNeuesJahr->setObjectName(QStringLiteral("EditNeuesJahr"));
  // Only digits get in, but an empty field is also allowed; neuesJahr then yields 0 and
  // zv::neuesJahrPruefen decides whether that is refused.
  EditNeuesJahr->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditNeuesJahr));
  EditNeuesJahr->setFixedWidth(90);
  // The filter watches FocusOut so that leaving the field with Tab checks the year.
  EditNeuesJahr->installEventFilter(this);
  links->addWidget(EditNeuesJahr);
  links->addStretch(1);
  CornerButtonOK = knopf(QStringLiteral("OK"), "CornerButtonOK", Seite1, true);
  CornerButtonAbbrechen = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechen", Seite1, false);
  // A click on a button leaves the focus in the year field; OK checks the year itself.
  CornerButtonOK->setFocusPolicy(Qt::TabFocus);
  CornerButtonAbbrechen->setFocusPolicy(Qt::TabFocus);
  auto* knoepfe1 = new QHBoxLayout;
  knoepfe1->setSpacing(10);
  knoepfe1->addWidget(CornerButtonOK, 1);
  knoepfe1->addWidget(CornerButtonAbbrechen, 1);
  links->addLayout(knoepfe1);
  hilfe = new HilfePanel(QStringLiteral("Neues Jahr anlegen"),
                         {QStringLiteral("Bitte geben Sie links im Eingabefeld das Buchungsjahr ein, "
                                         "welches Sie eröffnen wollen.")},
                         Seite1);
  hilfe->setFixedWidth(290);
  s1->addWidget(hilfe);
  seiten->addWidget(Seite1);

  // --- page 2: chart and balances
  Seite2 = new QWidget(seiten);
  Seite2->setObjectName(QStringLiteral("Seite2"));
  auto* s2 = new QVBoxLayout(Seite2);
  s2->setContentsMargins(22, 14, 22, 16);
  s2->setSpacing(6);
  TextNeuesJahr = titel(QString(), Seite2, "TextNeuesJahr");
  s2->addWidget(TextNeuesJahr);
  s2->addSpacing(4);
  s2->addWidget(feldTitel(QStringLiteral("Möchten Sie den Kontenplan aus dem Vorjahr übernehmen ?"), Seite2));

  auto* jaZeile = new QWidget(Seite2);
  jaZeile->setObjectName(QStringLiteral("JaZeile"));
  // Checked only here at construction. Later showings keep whatever radio the user left checked.
  RadioButtonKontenplanJa = new QRadioButton(JaText, jaZeile);
  RadioButtonKontenplanJa->setObjectName(QStringLiteral("RadioButtonKontenplanJa"));
  RadioButtonKontenplanJa->setChecked(true);
  // The row widget has no layout, so jahreLuecke places both the radio and this combo by hand.
  ComboBoxJahre = new QComboBox(jaZeile);
  ComboBoxJahre->setObjectName(QStringLiteral("ComboBoxJahre"));
  // The filter sees mouse presses so that a click on the combo checks the "Ja" radio even while
  // the combo is disabled.
  ComboBoxJahre->installEventFilter(this);
  s2->addWidget(jaZeile);

  RadioButtonKontenplanNein = new QRadioButton(
      QStringLiteral("Nein, neuen Kontenplan anlegen (Kontenplan im folgenden Rollbalken auswählen)"), Seite2);
  RadioButtonKontenplanNein->setObjectName(QStringLiteral("RadioButtonKontenplanNein"));
  s2->addWidget(RadioButtonKontenplanNein);
  // The two radios have different parents, so they exclude each other through a group.
  auto* wahl = new QButtonGroup(this);
  wahl->addButton(RadioButtonKontenplanJa);
  wahl->addButton(RadioButtonKontenplanNein);
  ComboBoxVereinsartJahr = new QComboBox(Seite2);
  ComboBoxVereinsartJahr->setObjectName(QStringLiteral("ComboBoxVereinsartJahr"));
  // While the current index is -1 (set in FormShow), the placeholder shows the first club type
  // without any type being selected.
  ComboBoxVereinsartJahr->setPlaceholderText(zv::vereinsartAuswahl().value(0));
  ComboBoxVereinsartJahr->installEventFilter(this);
  auto* artZeile = new QHBoxLayout;
  artZeile->setContentsMargins(24, 0, 0, 0);
  artZeile->addWidget(ComboBoxVereinsartJahr);
  artZeile->addStretch(1);
  ComboBoxVereinsartJahr->setMinimumWidth(330);
  s2->addLayout(artZeile);

  s2->addSpacing(6);
  TextSaldenFrage = feldTitel(QStringLiteral("Möchten Sie die Schlussbestände auf den Finanzkonten des Vorjahrs als "
                                             "Eröffnungsbestände im neuen Jahr übernehmen?"),
                              Seite2);
  TextSaldenFrage->setWordWrap(true);
  s2->addWidget(TextSaldenFrage);
  CheckBoxSalden = new QCheckBox(Seite2);
  CheckBoxSalden->setObjectName(QStringLiteral("CheckBoxSalden"));
  // The longer of its two texts needs the whole width of the page on one line.
  CheckBoxSalden->setStyleSheet(QStringLiteral("font-size: 8pt;"));
  s2->addWidget(CheckBoxSalden);
  s2->addStretch(1);
  CornerButton1 = knopf(QStringLiteral("OK"), "CornerButton1", Seite2, true);
  CornerButton2 = knopf(QStringLiteral("Abbrechen"), "CornerButton2", Seite2, false);
  auto* knoepfe2 = new QHBoxLayout;
  knoepfe2->setSpacing(10);
  knoepfe2->addStretch(1);
  knoepfe2->addWidget(CornerButton1);
  knoepfe2->addWidget(CornerButton2);
  CornerButton1->setMinimumWidth(170);
  CornerButton2->setMinimumWidth(170);
  s2->addLayout(knoepfe2);
  seiten->addWidget(Seite2);

  connect(CornerButtonOK, &QAbstractButton::clicked, this, &TForm_System_Neues_Jahr::CornerButtonOKClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Neues_Jahr::CornerButtonAbbrechenClick);
  connect(CornerButton1, &QAbstractButton::clicked, this, &TForm_System_Neues_Jahr::CornerButton1Click);
  connect(CornerButton2, &QAbstractButton::clicked, this, &TForm_System_Neues_Jahr::CornerButton2Click);
  connect(RadioButtonKontenplanJa, &QAbstractButton::toggled, this,
          &TForm_System_Neues_Jahr::RadioButtonKontenplanJaClick);
  connect(RadioButtonKontenplanNein, &QAbstractButton::toggled, this,
          &TForm_System_Neues_Jahr::RadioButtonKontenplanNeinClick);
  connect(ComboBoxJahre, &QComboBox::currentIndexChanged, this, &TForm_System_Neues_Jahr::ComboBoxJahreChange);
  // Placement depends on font and style metrics, so it is repeated in resizeEvent and FormShow.
  jahreLuecke();
}

// Sizes the row to the taller of radio and combo and centers both in it vertically. The combo's x
// is the radio's text start plus the width of JaVorLuecke. Its width is luecke-1 blanks, where
// luecke is the gap length minus the one blank already in JaVorLuecke. Example: with 26 blanks in
// the gap, luecke is 25, the combo starts after the first blank and is 24 blanks wide, leaving one
// blank before "übernehmen".
void TForm_System_Neues_Jahr::jahreLuecke() {
  QWidget* zeile = RadioButtonKontenplanJa->parentWidget();
  // Polishing first makes sizeHint and font reflect the style sheet before anything is measured.
  RadioButtonKontenplanJa->ensurePolished();
  ComboBoxJahre->ensurePolished();
  const QSize radio = RadioButtonKontenplanJa->sizeHint();
  const int hoehe = qMax(radio.height(), ComboBoxJahre->sizeHint().height());
  zeile->setFixedHeight(hoehe);
  zeile->setMinimumWidth(radio.width());
  RadioButtonKontenplanJa->setGeometry(0, (hoehe - radio.height()) / 2, radio.width(), radio.height());

  QStyleOptionButton opt;
  opt.initFrom(RadioButtonKontenplanJa);
  opt.text = JaText;
  // SE_RadioButtonContents gives where the text starts after the indicator, so the offset is
  // measured from the text and not from the widget's edge.
  const QRect inhalt =
      RadioButtonKontenplanJa->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, RadioButtonKontenplanJa);
  const QFontMetrics fm(RadioButtonKontenplanJa->font());
  const int luecke = static_cast<int>(JaText.indexOf(QStringLiteral("übernehmen")) - JaVorLuecke.size());
  const int x = inhalt.left() + fm.horizontalAdvance(JaVorLuecke);
  const int breite = fm.horizontalAdvance(QString(luecke - 1, QLatin1Char(' ')));
  const int ch = ComboBoxJahre->sizeHint().height();
  ComboBoxJahre->setGeometry(x, (hoehe - ch) / 2, breite, ch);
}

// The base handler runs first, then the combo is re-placed over the gap.
void TForm_System_Neues_Jahr::resizeEvent(QResizeEvent* event) {
  BelvoroDialog::resizeEvent(event);
  jahreLuecke();
}

// toInt returns 0 for an empty field.
int TForm_System_Neues_Jahr::neuesJahr() const { return EditNeuesJahr->text().toInt(); }

// Resets the dialog for each showing: abort token, year list, proposal, combo contents, heading,
// page 1 and the club-type choice.
void TForm_System_Neues_Jahr::FormShow() {
  m_dc.StringAbbruchSteuerung = QStringLiteral("Jahr Abbrechen");
  try {
    // If reading fails, the dialog still opens with an empty list and an empty year combo after
    // the error is shown.
    m_jahre = zv::vereinsjahre(m_dc, false);
  } catch (const std::exception& e) {
    m_jahre.clear();
    fehlerZeigen(e);
  }
  EditNeuesJahr->setText(zv::jahrVorschlag(m_jahre));
  {
    // Blocking signals keeps ComboBoxJahreChange from resetting the checkbox while the list is
    // cleared and refilled.
    const QSignalBlocker sperre(ComboBoxJahre);
    ComboBoxJahre->clear();
    for (int jahr : m_jahre) ComboBoxJahre->addItem(QString::number(jahr));
  }
  TextVerein2->setText(m_dc.StringAktVereinsNummer + QLatin1Char(' ') + m_dc.StringAktVereinsname);
  seiten->setCurrentWidget(Seite1);
  // A dialog has one default button; Enter belongs to the visible page's OK.
  CornerButtonOK->setDefault(true);
  ComboBoxVereinsartJahr->clear();
  ComboBoxVereinsartJahr->addItems(zv::vereinsartAuswahl());
  // Index -1 leaves no club type chosen, so the placeholder shows.
  ComboBoxVereinsartJahr->setCurrentIndex(-1);
  jahreLuecke();
  EditNeuesJahr->setFocus();
  EditNeuesJahr->selectAll();
}

// Filter for the year field's FocusOut and for mouse presses on both combos. Events are never
// swallowed except the press that opens a combo that was disabled.
bool TForm_System_Neues_Jahr::eventFilter(QObject* objekt, QEvent* ereignis) {
  if (objekt == EditNeuesJahr && ereignis->type() == QEvent::FocusOut) {
    const auto grund = static_cast<QFocusEvent*>(ereignis)->reason();
    // Leaving by keyboard checks the year, except towards "Abbrechen". The message waits
    // until the focus change is done, then the focus returns to the field.
    if ((grund == Qt::TabFocusReason || grund == Qt::BacktabFocusReason) &&
        QApplication::focusWidget() != CornerButtonAbbrechen && Seite1->isVisible())
      QTimer::singleShot(0, this, [this] {
        if (isVisible() && seiten->currentWidget() == Seite1) EditNeuesJahrExit();
      });
  }
  // Clicking into a combo chooses its radio button, also while the combo is disabled.
  if (ereignis->type() == QEvent::MouseButtonPress && (objekt == ComboBoxJahre || objekt == ComboBoxVereinsartJahr)) {
    auto* combo = static_cast<QComboBox*>(objekt);
    // The enabled state is read before the radio is checked, because checking it runs the radio
    // handler, which enables this combo.
    const bool warAus = !combo->isEnabled();
    (combo == ComboBoxJahre ? RadioButtonKontenplanJa : RadioButtonKontenplanNein)->setChecked(true);
    // Only a combo that was disabled gets focus and its popup here, and the press is consumed. A
    // press on an already enabled combo passes on as usual.
    if (warAus && combo->isEnabled()) {
      combo->setFocus(Qt::MouseFocusReason);
      combo->showPopup();
      return true;
    }
  }
  return BelvoroDialog::eventFilter(objekt, ereignis);
}

// An empty message from zv::neuesJahrPruefen means the year is accepted.
bool TForm_System_Neues_Jahr::EditNeuesJahrExit() {
  const QString meldung = zv::neuesJahrPruefen(EditNeuesJahr->text(), m_jahre);
  if (meldung.isEmpty()) return true;
  EditNeuesJahr->clear();
  m_dc.meldungen().info(meldung);
  EditNeuesJahr->setFocus();
  return false;
}

// Leaves page 1 only for a year that passes the check.
void TForm_System_Neues_Jahr::CornerButtonOKClick() {
  if (!EditNeuesJahrExit()) return;
  const int jahr = neuesJahr();
  TextNeuesJahr->setText(QStringLiteral("Buchungsjahr ") + QString::number(jahr) + QStringLiteral(" neu anlegen"));
  {
    // Blocking signals stops ComboBoxJahreChange from evaluating the balances here; the radio
    // handler below does it once, with the new year already set.
    const QSignalBlocker sperre(ComboBoxJahre);
    ComboBoxJahre->setCurrentIndex(zv::quelljahrZeile(m_jahre, jahr));
  }
  seiten->setCurrentWidget(Seite2);
  CornerButton1->setDefault(true);
  // The radio choice stays from the previous showing; its rule applies.
  if (RadioButtonKontenplanNein->isChecked())
    RadioButtonKontenplanNeinClick();
  else
    RadioButtonKontenplanJaClick();
  CornerButton1->setFocus();
}

namespace {
// The box is ticked whenever carrying the balances is possible, so an earlier manual untick does
// not survive a change of source year or radio.
void saldenZeigen(QCheckBox* box, const zv::Saldenwahl& w) {
  box->setText(w.text);
  box->setEnabled(w.moeglich);
  box->setChecked(w.moeglich);
}
}  // namespace

// toggled fires both for the radio turned off and for the one turned on. The guard lets only the
// checked radio apply its rule.
void TForm_System_Neues_Jahr::RadioButtonKontenplanJaClick() {
  if (!RadioButtonKontenplanJa->isChecked()) return;
  ComboBoxJahre->setEnabled(true);
  ComboBoxVereinsartJahr->setEnabled(false);
  const int i = ComboBoxJahre->currentIndex();
  // An index of -1 (empty year list) or one outside m_jahre becomes "no source year".
  saldenZeigen(CheckBoxSalden, zv::saldenwahl(i >= 0 && i < m_jahre.size() ? std::optional<int>(m_jahre[i])
                                                                          : std::nullopt,
                                              neuesJahr()));
}

// Re-evaluates the balances for the newly chosen source year. The guard in the called handler
// makes this a no-op while "Nein" is checked.
void TForm_System_Neues_Jahr::ComboBoxJahreChange() { RadioButtonKontenplanJaClick(); }

void TForm_System_Neues_Jahr::RadioButtonKontenplanNeinClick() {
  if (!RadioButtonKontenplanNein->isChecked()) return;
  ComboBoxVereinsartJahr->setEnabled(true);
  ComboBoxJahre->setEnabled(false);
  // With a new chart there is never a source year.
  saldenZeigen(CheckBoxSalden, zv::saldenwahl(std::nullopt, neuesJahr()));
}

// Collects the choices and creates the year. A source year and the carry-forward of balances are
// passed only with "Ja". The club type is passed only with "Nein"; with "Ja" an empty string goes
// instead.
void TForm_System_Neues_Jahr::CornerButton1Click() {
  const bool ja = RadioButtonKontenplanJa->isChecked();
  std::optional<int> quelljahr;
  const int i = ComboBoxJahre->currentIndex();
  if (ja && i >= 0 && i < m_jahre.size()) quelljahr = m_jahre[i];
  // Under "Nein" the balances are never carried forward, even if the checkbox is ticked and
  // enabled.
  const bool salden = ja && CheckBoxSalden->isEnabled() && CheckBoxSalden->isChecked();
  bool angelegt = false;
  try {
    // The core's messages come in the middle of the work; they take the wait window away.
    Wartezeit warten(ja && m_geduld ? m_geduld() : nullptr);
    angelegt = zv::NeuesJahrAnlegen(m_dc, neuesJahr(), quelljahr,
                                    ja ? QString() : ComboBoxVereinsartJahr->currentText(), salden);
  } catch (const std::exception& e) {
    m_dc.meldungen().info(QStringLiteral("Das neue Buchungsjahr konnte nicht angelegt werden; es wurde nichts "
                                         "gespeichert.\r\rUrsache: ") +
                          zv::datenbankFehlerUrsache(e));
    // After an error the dialog stays open on page 2, so the user can change the choices and try
    // again.
    return;
  }
  // When the core reports the year as not created, the dialog also stays open.
  if (angelegt) accept();
}

// Both cancel buttons close the dialog the same way.
void TForm_System_Neues_Jahr::CornerButtonAbbrechenClick() { reject(); }

void TForm_System_Neues_Jahr::CornerButton2Click() { reject(); }
