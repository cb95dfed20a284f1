/*
 * Builds the closing dialog: a heading, an instruction, two text columns on backup and locking
 * bookings, and a Ja/Nein group under each column. Helpers in the anonymous namespace create the
 * paragraphs, the columns and the groups, all parented to the dialog. FormShow resets the groups
 * and focuses the single button, which accepts the dialog. Callers then read sicherungGewaehlt and
 * festschreibenGewaehlt, which only look at whether the Ja button of each group is checked.
 */
#include "gui/app/Unit_System_ProgrammEnde.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The object name EndeText is what the dialog's style sheet rule QLabel#EndeText matches, so
// renaming it loses the colour and size. Plain text format keeps quotes and other characters in
// the texts from being read as markup.
QLabel* absatz(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QStringLiteral("EndeText"));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// Creates a parentless layout that the grid takes over once it is added. The trailing stretch
// keeps the paragraphs at the top when the other column makes the grid row taller.
QVBoxLayout* spalte(const QString& titel, const QStringList& texte, QWidget* parent) {
  auto* l = new QVBoxLayout;
  l->setSpacing(5);
  l->addWidget(feldTitel(titel, parent));
  for (const QString& t : texte) l->addWidget(absatz(t, parent));
  l->addStretch(1);
  return l;
}

// Returns the group and hands both radio buttons back through the reference parameters, so the
// caller's member pointers are set by this call. Neither button is checked here; FormShow does
// that.
QGroupBox* auswahl(const char* name, const QString& titel, const char* ja, const char* nein,
                   QRadioButton*& jaKnopf, QRadioButton*& neinKnopf, QWidget* parent) {
  auto* g = new QGroupBox(titel, parent);
  g->setObjectName(QString::fromLatin1(name));
  auto* l = new QHBoxLayout(g);
  l->setContentsMargins(14, 6, 14, 6);
  l->setSpacing(30);
  // Radio buttons in one box exclude each other.
  jaKnopf = new QRadioButton(QStringLiteral("Ja"), g);
  jaKnopf->setObjectName(QString::fromLatin1(ja));
  neinKnopf = new QRadioButton(QStringLiteral("Nein"), g);
  neinKnopf->setObjectName(QString::fromLatin1(nein));
  l->addWidget(jaKnopf);
  l->addWidget(neinKnopf);
  l->addStretch(1);
  return g;
}

}  // namespace

TForm_System_ProgrammEnde::TForm_System_ProgrammEnde(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(832, 441), parent) {
  setObjectName(QStringLiteral("TForm_System_ProgrammEnde"));
  // With CustomizeWindowHint only the listed hints apply: a title and a close button, with no
  // minimise or maximise.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Group boxes and radio buttons have no style of their own in the shared sheet.
  setStyleSheet(QStringLiteral(
      "QLabel#EndeText { color: #1E1E1E; font-size: 9pt; }"
      "QGroupBox { border: 1px solid #E2CDB8; background: #FAF0E6; margin-top: 10px;"
      " padding-top: 6px; font-weight: bold; color: #8B0000; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
      "QRadioButton { color: #1E1E1E; font-weight: normal; }"));

  auto* haupt = new QVBoxLayout(this);
  // There is no top margin, so the heading sits flush with the top edge; the 14 px at the bottom
  // keep the button row off the edge.
  haupt->setContentsMargins(0, 0, 0, 14);
  haupt->setSpacing(8);

  auto* ueberschrift = new QLabel(
      QStringLiteral("Programm beenden / Datensicherung und Buchungen festschreiben"), this);
  ueberschrift->setObjectName(QStringLiteral("TextUeberschrift"));
  ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
  haupt->addWidget(ueberschrift);

  auto* inhalt = new QVBoxLayout;
  inhalt->setContentsMargins(20, 0, 20, 0);
  inhalt->setSpacing(10);
  // Stretch factor 1 gives all extra height to the content, while the button row keeps its natural
  // height.
  haupt->addLayout(inhalt, 1);
  auto* anweisung = absatz(QStringLiteral("Bitte legen Sie fest, welche Aktionen beim Beenden "
                                          "des Programms durchgeführt werden sollen."),
                           this);
  anweisung->setObjectName(QStringLiteral("TextAnweisung"));
  inhalt->addWidget(anweisung);

  auto* raster = new QGridLayout;
  raster->setHorizontalSpacing(24);
  raster->setVerticalSpacing(8);
  // Equal stretch gives each column half the width, so each group box in row 1 sits under its own
  // text column.
  raster->setColumnStretch(0, 1);
  raster->setColumnStretch(1, 1);
  raster->addLayout(
      spalte(QStringLiteral("Datensicherung"),
             {QStringLiteral("Der QEL Belvoro speichert alle eingegebenen Daten automatisch auf "
                             "Ihrer Festplatte. Dies bedeutet, dass Ihre Buchungsdaten im Falle "
                             "eines Defekts Ihrer Festplatte verloren wären. "),
              QStringLiteral("Insofern empfiehlt es sich von Zeit zu Zeit eine Datensicherung auf "
                             "einen externen Datenträger (USB- Stick, USB- Festplatte, "
                             "Cloudlaufwerk,...) anzufertigen. "),
              QStringLiteral("Bitte wählen Sie den Punkt \"Ja\" im Kästchen \"Datensicherung "
                             "durchführen?\", um eine Datensicherung jetzt anzufertigen.")},
             this),
      0, 0);
  raster->addLayout(
      spalte(QStringLiteral("Buchungen festschreiben"),
             {QStringLiteral("Gemäß den vom Bundesministerium für Finanzen veröffentlichten GOBDs "
                             "sind Sie verpflichtet, Daten zeitnah festzuschreiben. "),
              QStringLiteral("Sie können festgeschriebene Daten weiterhin löschen und ändern. "
                             "Sämtliche Änderungen an festgeschriebenen Daten werden allerdings "
                             "vom Programm im Hintergrund automatisch durch Stornierungen und "
                             "Neueinbuchungen dokumentiert."),
              QStringLiteral("Um Ihre Buchhaltung übersichtlich zu halten, werden die automatisch "
                             "erzeugten Stornobuchungen im Buchungsrollbalken und in den "
                             "\"normalen\" Auswertungen nicht angezeigt. Die Stornobuchungen "
                             "finden Sie ausschließlich im Bericht \"GOBD / Hauptbuch\"."),
              QStringLiteral("Bitte wählen Sie den Punkt \"Ja\" im Kästchen \"Buchungen "
                             "festschreiben?\", um Ihre Buchhaltungsdaten jetzt festzuschreiben.")},
             this),
      0, 1);
  // The radio button members are filled by auswahl's reference parameters before the boxes are
  // placed in row 1 of the grid.
  GroupBoxDatensicherung =
      auswahl("GroupBoxDatensicherung", QStringLiteral("Datensicherung durchführen?"),
              "RadioButton_Sicherung_Ja", "RadioButton_Sicherung_Nein", RadioButton_Sicherung_Ja,
              RadioButton_Sicherung_Nein, this);
  GroupBoxFestschreiben =
      auswahl("GroupBoxFestschreiben", QStringLiteral("Buchungen festschreiben?"),
              "RadioButton_festschreiben_Ja", "RadioButton_festschreiben_Nein",
              RadioButton_festschreiben_Ja, RadioButton_festschreiben_Nein, this);
  raster->addWidget(GroupBoxDatensicherung, 1, 0);
  raster->addWidget(GroupBoxFestschreiben, 1, 1);
  inhalt->addLayout(raster, 1);

  // This is the dialog's only button. setDefault makes Enter trigger it, and the click accepts the
  // dialog.
  CornerButtonAbbrechen = new QPushButton(QStringLiteral("OK / Programm beenden"), this);
  CornerButtonAbbrechen->setObjectName(QStringLiteral("CornerButtonAbbrechen"));
  CornerButtonAbbrechen->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonAbbrechen->setDefault(true);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_System_ProgrammEnde::CornerButtonAbbrechenClick);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->setContentsMargins(20, 0, 20, 0);
  knoepfe->addStretch(1);
  knoepfe->addWidget(CornerButtonAbbrechen);
  haupt->addLayout(knoepfe);
}

// Each group's buttons are exclusive, so checking Nein clears a Ja left over from an earlier
// showing. Focus on the button lets Enter end the dialog at once with both answers Nein.
void TForm_System_ProgrammEnde::FormShow() {
  RadioButton_Sicherung_Nein->setChecked(true);
  RadioButton_festschreiben_Nein->setChecked(true);
  CornerButtonAbbrechen->setFocus();
}

void TForm_System_ProgrammEnde::CornerButtonAbbrechenClick() { accept(); }

// Before the first FormShow neither button is checked, which also yields false here and in
// festschreibenGewaehlt.
bool TForm_System_ProgrammEnde::sicherungGewaehlt() const {
  return RadioButton_Sicherung_Ja->isChecked();
}

bool TForm_System_ProgrammEnde::festschreibenGewaehlt() const {
  return RadioButton_festschreiben_Ja->isChecked();
}
