/*
 * Dialog for choosing which booking year of the loaded club to work in, or for asking for a new
 * one. FormShow loads the years through zv::vereinsjahre into m_jahre and mirrors them row by row
 * into the list widget, so row i of the widget is m_jahre[i]. Opening a year, by button or
 * double-click, calls zv::JahrOeffnen and accepts. The new-year button only sets a marker in
 * StringAbbruchSteuerung and accepts, without creating anything here.
 */
#include "gui/clubs/Unit_System_Jahr_wechseln.h"

#include "clubs/Jahre.h"
#include "data/Unit_DataCon.h"
#include "gui/common/HilfePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TForm_System_Jahr_wechseln::TForm_System_Jahr_wechseln(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(640, 321), parent) {
  setObjectName(QStringLiteral("TForm_System_Jahr_wechseln"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(20, 16, 20, 18);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  TextVerein = new QLabel(this);
  TextVerein->setObjectName(QStringLiteral("TextVerein"));
  TextVerein->setTextFormat(Qt::PlainText);
  TextVerein->setWordWrap(true);
  TextVerein->setStyleSheet(QStringLiteral("color: #8B0000; font-size: 14pt; font-weight: bold;"));
  links->addWidget(TextVerein);
  links->addSpacing(8);
  links->addWidget(feldTitel(QStringLiteral("Vorhandene Buchungsjahre"), this));

  auto* zeile = new QHBoxLayout;
  zeile->setSpacing(12);
  ListBoxBuchungsjahre = new QListWidget(this);
  ListBoxBuchungsjahre->setObjectName(QStringLiteral("ListBoxBuchungsjahre"));
  // Single selection makes currentRow the only input deciding which year is opened.
  ListBoxBuchungsjahre->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBoxBuchungsjahre->setFixedWidth(90);
  ListBoxBuchungsjahre->setStyleSheet(
      QStringLiteral("QListWidget { border: 1px solid #808080; background: #FFFFFF; }"
                     "QListWidget::item { padding: 3px 8px; }"
                     "QListWidget::item:selected { background: #8B0000; color: #FFFFFF; }"));
  zeile->addWidget(ListBoxBuchungsjahre);

  auto* knoepfe = new QVBoxLayout;
  knoepfe->setSpacing(8);
  // Builds each button with dialogKnopf and appends it to the right-hand column in call order. The
  // stretch added after the second button therefore pushes Abbrechen to the bottom.
  auto knopf = [this, knoepfe](const QString& text, const char* name) {
    QPushButton* b = dialogKnopf(text, name, this);
    knoepfe->addWidget(b);
    return b;
  };
  CornerButtonJahroeffnen = knopf(QStringLiteral("ausgewähltes Jahr öffnen"), "CornerButtonJahroeffnen");
  CornerButtonJahroeffnen->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonJahroeffnen->setDefault(true);
  CornerButtonNeuesJahrAnlegen = knopf(QStringLiteral("Neues Buchungsjahr anlegen"), "CornerButtonNeuesJahrAnlegen");
  knoepfe->addStretch(1);
  CornerButtonAbbrechen = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechen");
  zeile->addLayout(knoepfe, 1);
  links->addLayout(zeile, 1);

  connect(CornerButtonJahroeffnen, &QAbstractButton::clicked, this,
          &TForm_System_Jahr_wechseln::CornerButtonJahroeffnenClick);
  connect(CornerButtonNeuesJahrAnlegen, &QAbstractButton::clicked, this,
          &TForm_System_Jahr_wechseln::CornerButtonNeuesJahrAnlegenClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Jahr_wechseln::CornerButtonAbbrechenClick);
  // Double-clicking a row runs the same handler as the open button. The item pointer the signal
  // passes is ignored, and currentRow is read instead.
  connect(ListBoxBuchungsjahre, &QListWidget::itemDoubleClicked, this,
          &TForm_System_Jahr_wechseln::CornerButtonJahroeffnenClick);

  hilfe = new HilfePanel(
      QStringLiteral("Buchungsjahr wechseln"),
      {QStringLiteral("In der Liste stehen alle Buchungsjahre des geladenen Vereins, das neueste oben."),
       QStringLiteral("Markieren Sie das Jahr, in dem Sie buchen möchten, und klicken Sie auf "
                      "„ausgewähltes Jahr öffnen“. Anschließend wählen Sie das Finanzkonto aus."),
       QStringLiteral("Fehlt das gewünschte Jahr noch, legen Sie es mit „Neues Buchungsjahr anlegen“ an.")},
      this);
  hilfe->setFixedWidth(240);
  haupt->addWidget(hilfe);
}

void TForm_System_Jahr_wechseln::FormShow() {
  // This marker is set on every showing, so a cancel or plain close leaves it in place. Only the
  // new-year button writes a different marker before closing.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Jahr Abbrechen");
  TextVerein->setText(QStringLiteral("Verein: ") + m_dc.StringAktVereinsname);
  try {
    // On failure the year list is emptied and the error shown, leaving no row selected so the open
    // button does nothing.
    m_jahre = zv::vereinsjahre(m_dc, true);
  } catch (const std::exception& e) {
    m_jahre.clear();
    fehlerZeigen(e);
  }
  ListBoxBuchungsjahre->clear();
  for (int jahr : m_jahre) ListBoxBuchungsjahre->addItem(QString::number(jahr));
  // The first row is preselected so Enter opens it at once. With no years nothing is selected and
  // currentRow stays -1.
  if (!m_jahre.isEmpty()) ListBoxBuchungsjahre->setCurrentRow(0);
  ListBoxBuchungsjahre->setFocus();
}

void TForm_System_Jahr_wechseln::CornerButtonJahroeffnenClick() {
  const int zeile = ListBoxBuchungsjahre->currentRow();
  // Guards against no selection (-1) and against a row outside m_jahre, for example row 3 when
  // only three years are loaded.
  if (zeile < 0 || zeile >= m_jahre.size()) return;
  try {
    zv::JahrOeffnen(m_dc, m_jahre[zeile]);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    // After a failed open the dialog stays open, so another year can be chosen.
    return;
  }
  accept();
}

// Year and account stay as they are until a year is opened, so that the screen and
// the program state agree.
void TForm_System_Jahr_wechseln::CornerButtonNeuesJahrAnlegenClick() {
  // Unlike the open-year path, this path writes its own marker before accepting.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Neues Jahr anlegen");
  accept();
}

// Rejecting leaves m_dc unchanged apart from the marker FormShow already set.
void TForm_System_Jahr_wechseln::CornerButtonAbbrechenClick() { reject(); }
