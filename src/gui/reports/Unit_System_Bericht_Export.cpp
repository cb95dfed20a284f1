/*
 * Builds a dialog with one button per export format in two columns, plus a cancel button. Each
 * format button stores its format word (for example "XLSX") in String_Export_Auswahl and accepts
 * the dialog. FormShow sets the field back to "None", so a run that is cancelled leaves "None".
 */
#include "gui/reports/Unit_System_Bericht_Export.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TForm_System_Bericht_Export::TForm_System_Bericht_Export(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(760, 470), parent) {
  setObjectName(QStringLiteral("TForm_System_Bericht_Export"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 16);
  l->setSpacing(10);
  auto* titel = new QLabel(QStringLiteral("   Berichte exportieren"), this);
  titel->setProperty("rolle", QStringLiteral("ueberschrift"));
  l->addWidget(titel);
  auto* hinweis = new QLabel(QStringLiteral("Bitte wählen Sie das gewünschte Format aus, in dem Sie auf den entsprechenden Button klicken."), this);
  hinweis->setWordWrap(true);
  hinweis->setContentsMargins(16, 0, 16, 0);
  l->addWidget(hinweis);

  const QString tabelle = QStringLiteral("Tabellenkalkulation (Excel, OpenOffice Calc,...)");
  const QString text = QStringLiteral("Textverarbeitung (Word, OpenOffice Writer,...)");
  const QString grafik = QStringLiteral("Als Grafikdatei");
  auto* g = new QGridLayout;
  g->setContentsMargins(16, 0, 16, 0);
  g->setSpacing(8);
  // Two columns: the long captions of the spreadsheet and word-processor buttons fit whole.
  const QList<QPushButton*> knoepfe{
      formatKnopf(tabelle, QStringLiteral("XML - Format"), "CornerButton1", QStringLiteral("XML")),
      formatKnopf(tabelle, QStringLiteral("CSV - Format"), "CornerButtonAbbrechen", QStringLiteral("CSV")),
      formatKnopf(tabelle, QStringLiteral("XLSX - Format"), "CornerButtonXLSX", QStringLiteral("XLSX")),
      formatKnopf(text, QStringLiteral("RTF - Format"), "CornerButton3", QStringLiteral("RTF")),
      formatKnopf(text, QStringLiteral("TXT - Format"), "CornerButton4", QStringLiteral("TXT")),
      formatKnopf(QStringLiteral("Zur Ansicht im Webbrowser"), QStringLiteral("HTML - Format"), "CornerButton6",
                  QStringLiteral("HTML")),
      formatKnopf(grafik, QStringLiteral("JPEG - Format"), "CornerButton2", QStringLiteral("JPG")),
      formatKnopf(grafik, QStringLiteral("BMP - Format"), "CornerButton5", QStringLiteral("BMP"))};
  // breite ends up as the widest single caption line over all eight buttons. The two lines of a
  // caption are joined by a newline, so each line is measured on its own, with the button's own
  // font.
  int breite = 0;
  for (int i = 0; i < knoepfe.size(); ++i) {
    // Button i goes to row i / 2 and column i % 2, so the eight buttons fill four rows; for
    // example the sixth (i = 5, HTML) lands in row 2, column 1.
    g->addWidget(knoepfe[i], i / 2, i % 2);
    knoepfe[i]->ensurePolished();  // the style sheet's font, not the default one
    for (const QString& zeile : knoepfe[i]->text().split(QLatin1Char('\n')))
      breite = std::max(breite, knoepfe[i]->fontMetrics().horizontalAdvance(zeile));
  }
  // The width can only grow. Each column gets the widest line plus 48 pixels, and 40 more pixels
  // cover the margins and spacing. With a widest line of 250 px that is 2 × 298 + 40 = 636, so a
  // dialog that is already 760 wide stays at 760.
  setFixedSize(std::max(width(), 2 * (breite + 48) + 40), height());
  l->addLayout(g);
  l->addStretch(1);

  auto* zeile = new QHBoxLayout;
  zeile->setContentsMargins(16, 0, 16, 0);
  zeile->addStretch(1);
  auto* abbrechen = dialogKnopf(QStringLiteral("Abbrechen"), "CornerButton_Abbrechen_Geb", this);
  zeile->addWidget(abbrechen);
  l->addLayout(zeile);
  connect(abbrechen, &QAbstractButton::clicked, this, &QDialog::reject);
}

QPushButton* TForm_System_Bericht_Export::formatKnopf(const QString& oben, const QString& unten, const char* name,
                                                      const QString& wert) {
  // The caption puts the group text above the format text on two lines, and the minimum height
  // leaves room for both.
  auto* b = dialogKnopf(oben + QLatin1Char('\n') + unten, name, this);
  b->setMinimumHeight(64);
  // wert is captured by value, so each button keeps its own format word after formatKnopf returns.
  connect(b, &QAbstractButton::clicked, this, [this, wert] {
    String_Export_Auswahl = wert;
    accept();
  });
  return b;
}

void TForm_System_Bericht_Export::FormShow() { String_Export_Auswahl = QStringLiteral("None"); }
