/*
 * Two-step restore dialog on a stacked widget: the first panel asks for a backup file, the second
 * lists the years that file holds. Choosing a file stores its path and reads the contents with
 * zv::Inhaltladen. On success the path returned with the contents replaces it, the years fill the
 * list and the second panel is shown; on failure the first panel stays. Restoring parses the year
 * back out of the selected entry and passes it, with the stored path, to zv::Datenherstellen. The
 * file chooser and the wait window come from callbacks invoked at each use.
 */
#include "gui/backup/Unit_System_Datensicherung.h"

#include "backup/Datensicherung.h"
#include "common/Services.h"
#include "data/Unit_DataCon.h"
#include "gui/common/Unit_System_Geduld.h"
#include "gui/backup/Dateisicherung.h"
#include "gui/common/HilfePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The restore slot skips exactly this prefix's length to read the year, so the text and the
// parsing must change together.
const QString Listeneintrag = QStringLiteral("Buchungsjahr: ");

QPushButton* cornerButton(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("rolle", QStringLiteral("corner"));
  return b;
}

// A plain QWidget paints a style sheet background only with WA_StyledBackground; without it, a
// background rule for the eingabepanel role would not show.
QWidget* panel(const char* name, QWidget* parent) {
  auto* p = new QWidget(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setProperty("rolle", QStringLiteral("eingabepanel"));
  p->setAttribute(Qt::WA_StyledBackground);
  return p;
}

}  // namespace

TForm_System_Datensicherung::TForm_System_Datensicherung(
    zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl,
    std::function<TForm_System_Geduld*()> geduld, QWidget* parent)
    : BelvoroDialog(dc, QSize(803, 366), parent),
      m_dateiwahl(std::move(dateiwahl)),
      m_geduld(std::move(geduld)) {
  setObjectName(QStringLiteral("TForm_System_Datensicherung"));
  // The list has no style of its own in the shared sheet.
  setStyleSheet(QStringLiteral(
      "QListWidget#ListBox_Sicherungsauswahl { background: #FFFFFF; border: 1px solid #808080; }"
      "QListWidget#ListBox_Sicherungsauswahl::item:selected { background: #3D6A9E; color: #FFFFFF; }"));
  // No outer margins, so the help panel reaches the dialog's edges; the left column sets its own
  // margins.
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(20, 18, 20, 18);
  links->setSpacing(8);
  haupt->addLayout(links, 1);

  auto* ueberschrift = new QLabel(QStringLiteral("Daten wiederherstellen"), this);
  ueberschrift->setObjectName(QStringLiteral("TextUeberschrift"));
  ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
  links->addWidget(ueberschrift);
  TextVerein = new QLabel(this);
  TextVerein->setObjectName(QStringLiteral("TextVerein"));
  TextVerein->setTextFormat(Qt::PlainText);
  TextVerein->setProperty("rolle", QStringLiteral("feldtitel"));
  links->addWidget(TextVerein);
  links->addSpacing(4);

  // The panels are switched by widget, never by index, so their order in the stack does not
  // matter.
  panels = new QStackedWidget(this);
  links->addWidget(panels, 1);

  // --- choose file
  RectangleSicherung1 = panel("RectangleSicherung1", panels);
  auto* p1 = new QVBoxLayout(RectangleSicherung1);
  p1->setContentsMargins(14, 14, 14, 14);
  p1->setSpacing(10);
  auto* hinweis1 = feldNotiz(
      QStringLiteral("Wählen Sie die Sicherungsdatei, aus der ein Buchungsjahr zurückgeladen "
                     "werden soll."),
      RectangleSicherung1);
  hinweis1->setWordWrap(true);
  p1->addWidget(hinweis1);
  p1->addStretch(1);
  CornerButtonDateiLaden =
      cornerButton(QStringLiteral("Sicherungsdatei laden"), "CornerButtonDateiLaden", RectangleSicherung1);
  // Default on the load button and autoDefault off for Abbrechen make Enter load a file rather
  // than cancel.
  CornerButtonDateiLaden->setDefault(true);
  CornerButtonAbbrechen1 = new QPushButton(QStringLiteral("Abbrechen"), RectangleSicherung1);
  CornerButtonAbbrechen1->setObjectName(QStringLiteral("CornerButtonAbbrechen1"));
  CornerButtonAbbrechen1->setAutoDefault(false);
  auto* k1 = new QHBoxLayout;
  k1->setSpacing(10);
  k1->addWidget(CornerButtonDateiLaden, 1);
  k1->addWidget(CornerButtonAbbrechen1);
  p1->addLayout(k1);
  panels->addWidget(RectangleSicherung1);

  // --- choose year
  RectangleSicherung2 = panel("RectangleSicherung2", panels);
  auto* p2 = new QVBoxLayout(RectangleSicherung2);
  p2->setContentsMargins(14, 12, 14, 14);
  p2->setSpacing(6);
  p2->addWidget(feldTitel(QStringLiteral("In Sicherungsdatei vorhandene Buchungsjahre"),
                          RectangleSicherung2));
  ListBox_Sicherungsauswahl = new QListWidget(RectangleSicherung2);
  ListBox_Sicherungsauswahl->setObjectName(QStringLiteral("ListBox_Sicherungsauswahl"));
  ListBox_Sicherungsauswahl->setSelectionMode(QAbstractItemView::SingleSelection);
  p2->addWidget(ListBox_Sicherungsauswahl, 1);
  CornerButtonJahrWiederherstellen =
      cornerButton(QStringLiteral("Markiertes Jahr aus Sicherung laden"),
                   "CornerButtonJahrWiederherstellen", RectangleSicherung2);
  // As on the first panel, Enter triggers the restore, not the cancel.
  CornerButtonJahrWiederherstellen->setDefault(true);
  CornerButtonAbbrechen2 = new QPushButton(QStringLiteral("Abbrechen"), RectangleSicherung2);
  CornerButtonAbbrechen2->setObjectName(QStringLiteral("CornerButtonAbbrechen2"));
  CornerButtonAbbrechen2->setAutoDefault(false);
  // Leaves the long caption of the restore button its full width.
  CornerButtonAbbrechen2->setFixedWidth(90);
  auto* k2 = new QHBoxLayout;
  k2->setSpacing(10);
  k2->addWidget(CornerButtonJahrWiederherstellen, 1);
  k2->addWidget(CornerButtonAbbrechen2);
  p2->addLayout(k2);
  panels->addWidget(RectangleSicherung2);

  connect(CornerButtonDateiLaden, &QAbstractButton::clicked, this,
          &TForm_System_Datensicherung::CornerButtonDateiLadenClick);
  connect(CornerButtonAbbrechen1, &QAbstractButton::clicked, this,
          &TForm_System_Datensicherung::CornerButtonAbbrechen1Click);
  connect(CornerButtonJahrWiederherstellen, &QAbstractButton::clicked, this,
          &TForm_System_Datensicherung::CornerButtonJahrWiederherstellenClick);
  connect(CornerButtonAbbrechen2, &QAbstractButton::clicked, this,
          &TForm_System_Datensicherung::CornerButtonAbbrechen2Click);
  // The slot ignores the item argument and reads currentItem, which the first click of the
  // double-click has already set.
  connect(ListBox_Sicherungsauswahl, &QListWidget::itemDoubleClicked, this,
          &TForm_System_Datensicherung::CornerButtonJahrWiederherstellenClick);

  hilfe = new HilfePanel(
      QStringLiteral("Hinweise zur Wiederherstellung"),
      {QStringLiteral("Mit dieser Funktion laden Sie ein Buchungsjahr des geladenen Vereins aus "
                      "einer Sicherungsdatei in das Programm zurück."),
       QStringLiteral("Klicken Sie auf \"Sicherungsdatei laden\" und wählen Sie die Datei aus. "
                      "Markieren Sie anschließend das gewünschte Buchungsjahr und klicken Sie auf "
                      "\"Markiertes Jahr aus Sicherung laden\"."),
       QStringLiteral("Achtung: Wenn Sie ein Buchungsjahr zurückspeichern, werden die Daten des "
                      "entsprechenden Jahres im Programm überschrieben.")},
      this, 12);
  // Narrow enough that the long caption of the restore button fits beside "Abbrechen".
  hilfe->setFixedWidth(300);
  haupt->addWidget(hilfe);
}

void TForm_System_Datensicherung::FormShow() {
  // Read anew at each showing, because the loaded club can change between showings.
  TextVerein->setText(m_dc.StringAktVereinsNummer + QLatin1Char(' ') + m_dc.StringAktVereinsname);
  // StringDateiname is kept here, but with the list empty the restore slot returns before it uses
  // it.
  ListBox_Sicherungsauswahl->clear();
  panels->setCurrentWidget(RectangleSicherung1);
  CornerButtonDateiLaden->setFocus();
}

void TForm_System_Datensicherung::CornerButtonDateiLadenClick() {
  // Cleared first: after a cancelled choice the path is empty, so a year still listed from an
  // earlier file cannot be restored against it.
  StringDateiname.clear();
  const QString pfad = m_dateiwahl().oeffnen(QStringLiteral("Sicherungsdatei laden"), QString(), QString());
  if (pfad.isEmpty()) return;
  StringDateiname = pfad;
  Inhaltladen(pfad);
}

void TForm_System_Datensicherung::Inhaltladen(const QString& StringLadeFileUebergabe) {
  zv::Sicherungsinhalt inhalt;
  // After an exception, inhalt keeps its default-constructed state and the ok check below decides
  // which panel shows.
  try {
    // An old backup waits for the converter.
    Wartezeit warten(m_geduld ? m_geduld() : nullptr);
    inhalt = zv::Inhaltladen(m_dc, StringLadeFileUebergabe);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  ListBox_Sicherungsauswahl->clear();
  if (!inhalt.ok) {
    // On failure StringDateiname still holds the chosen path, but the list has been cleared.
    panels->setCurrentWidget(RectangleSicherung1);
    return;
  }
  // Restoring reads this returned path, not the one the user picked.
  StringDateiname = inhalt.datei;
  for (int jahr : inhalt.jahre)
    ListBox_Sicherungsauswahl->addItem(Listeneintrag + QString::number(jahr));
  panels->setCurrentWidget(RectangleSicherung2);
  // The first year is preselected so that Enter restores it at once. With no years the second
  // panel still appears and the restore button does nothing.
  if (ListBox_Sicherungsauswahl->count() > 0) ListBox_Sicherungsauswahl->setCurrentRow(0);
  ListBox_Sicherungsauswahl->setFocus();
}

void TForm_System_Datensicherung::CornerButtonJahrWiederherstellenClick() {
  const QListWidgetItem* eintrag = ListBox_Sicherungsauswahl->currentItem();
  if (!eintrag || StringDateiname.isEmpty()) return;
  // The prefix has 14 characters, so mid(14, 4) takes the four characters after it and toInt turns
  // them into the year; text that is not a number gives 0.
  const int jahr = eintrag->text().mid(Listeneintrag.size(), 4).toInt();
  // The dialog stays open after a restore, whether it succeeded or failed; the main window's
  // refresh runs only once the dialog is closed.
  try {
    // Restoring replaces a whole year in one transaction; that can take a while.
    Wartezeit warten(m_geduld ? m_geduld() : nullptr);
    zv::Datenherstellen(m_dc, StringDateiname, jahr);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// Both cancel buttons reject the dialog, whichever panel is showing.
void TForm_System_Datensicherung::CornerButtonAbbrechen1Click() { reject(); }

void TForm_System_Datensicherung::CornerButtonAbbrechen2Click() { reject(); }
