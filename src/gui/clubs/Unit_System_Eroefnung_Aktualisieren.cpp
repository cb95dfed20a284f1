/*
 * Dialog that re-runs the opening-balance carry-forward for the club's current year. The
 * constructor builds a left column with the club heading, two year labels with notes and two
 * buttons, and puts a help panel on the right. FormShow then fills the labels from the shared data
 * connection, so the texts reflect the state at the moment the dialog is shown. Durchfuehren hands
 * the work to zv::Bestanduebernahme and closes the dialog with accept unless that call throws.
 */
#include "gui/clubs/Unit_System_Eroefnung_Aktualisieren.h"

#include "clubs/Jahre.h"
#include "data/Unit_DataCon.h"
#include "gui/common/HilfePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_System_Eroefnung_Aktualisieren::TForm_System_Eroefnung_Aktualisieren(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(640, 364), parent) {
  setObjectName(QStringLiteral("TForm_System_Eroefnung_Aktualisieren"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(20, 18, 20, 18);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  TextVerein = new QLabel(this);
  TextVerein->setObjectName(QStringLiteral("TextVerein"));
  // Plain text format shows a club name containing markup characters literally.
  TextVerein->setTextFormat(Qt::PlainText);
  TextVerein->setWordWrap(true);
  TextVerein->setStyleSheet(QStringLiteral("color: #8B0000; font-size: 14pt; font-weight: bold;"));
  links->addWidget(TextVerein);
  links->addSpacing(16);

  // Creates a title label with no text, stores it through the reference into the given member
  // pointer and adds a wrapping note under it. The title text is only set later in FormShow.
  auto jahrZeile = [this, links](QLabel*& text, const char* name, const QString& notiz) {
    text = feldTitel(QString(), this);
    text->setObjectName(QString::fromLatin1(name));
    links->addWidget(text);
    QLabel* n = feldNotiz(notiz, this);
    n->setWordWrap(true);
    links->addWidget(n);
    links->addSpacing(10);
  };
  jahrZeile(TextJahrAktuel, "TextJahrAktuel",
            QStringLiteral("(in diesem Jahr werden die Eröffnungsbestände korrigiert)"));
  jahrZeile(TextJahrVorjahr, "TextJahrVorjahr",
            QStringLiteral("(aus diesem Jahr werden die Schlussbestände ermittelt)"));
  links->addStretch(1);

  CornerButtonDurchfuehren = new QPushButton(QStringLiteral("Aktualisierung der Eröffnungswerte durchführen"), this);
  CornerButtonDurchfuehren->setObjectName(QStringLiteral("CornerButtonDurchfuehren"));
  CornerButtonDurchfuehren->setProperty("rolle", QStringLiteral("corner"));
  // Default button, so Enter starts the update; Abbrechen has autoDefault off, so focus on it does
  // not take over Enter.
  CornerButtonDurchfuehren->setDefault(true);
  // The long caption needs the width the usual padding takes.
  CornerButtonDurchfuehren->setStyleSheet(QStringLiteral("padding: 8px 8px;"));
  CornerButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  CornerButtonAbbrechen->setObjectName(QStringLiteral("CornerButtonAbbrechen"));
  CornerButtonAbbrechen->setAutoDefault(false);
  links->addWidget(CornerButtonDurchfuehren);
  links->addSpacing(6);
  links->addWidget(CornerButtonAbbrechen);
  connect(CornerButtonDurchfuehren, &QAbstractButton::clicked, this,
          &TForm_System_Eroefnung_Aktualisieren::CornerButtonDurchfuehrenClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Eroefnung_Aktualisieren::CornerButtonAbbrechenClick);

  hilfe = new HilfePanel(
      QStringLiteral("Eröffnungswerte aktualisieren"),
      {QStringLiteral("Wurden im Vorjahr nach dem Anlegen des aktuellen Jahres noch Buchungen erfasst oder "
                      "geändert, stimmen die Eröffnungsbestände des aktuellen Jahres nicht mehr mit den "
                      "Schlussbeständen des Vorjahres überein."),
       QStringLiteral("Die Aktualisierung ermittelt die Schlussbestände der Finanzkonten im Vorjahr neu und "
                      "übernimmt sie als Eröffnungswerte. Noch nicht festgeschriebene Eröffnungswerte werden "
                      "korrigiert; festgeschriebene werden storniert und neu gebucht.")},
      this);
  hilfe->setFixedWidth(250);
  haupt->addWidget(hilfe);
}

void TForm_System_Eroefnung_Aktualisieren::FormShow() {
  TextVerein->setText(m_dc.StringAktVereinsNummer + QLatin1Char(' ') + m_dc.StringAktVereinsname);
  TextJahrAktuel->setText(QStringLiteral("Aktuelles Jahr: ") + QString::number(m_dc.IntegerAktJahr));
  // The previous year is derived as IntegerAktJahr - 1 rather than looked up, so the label shows
  // it whether or not such a year exists.
  TextJahrVorjahr->setText(QStringLiteral("Vorangegangenes Jahr: ") + QString::number(m_dc.IntegerAktJahr - 1));
  // Focus on the run button lets Enter or Space start the update directly.
  CornerButtonDurchfuehren->setFocus();
}

void TForm_System_Eroefnung_Aktualisieren::CornerButtonDurchfuehrenClick() {
  try {
    // A refusal has shown its message; the dialog closes either way.
    zv::Bestanduebernahme(m_dc, m_dc.IntegerAktJahr, true);
  } catch (const std::exception& e) {
    // On an exception the message is shown and the dialog stays open, so the user can try again or
    // cancel.
    fehlerZeigen(e);
    return;
  }
  accept();
}

// Cancelling writes nothing, since all data work happens only in the Durchfuehren handler.
void TForm_System_Eroefnung_Aktualisieren::CornerButtonAbbrechenClick() { reject(); }
