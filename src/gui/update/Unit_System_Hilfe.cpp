/*
 * Builds a fixed help dialog with a heading, three introductory paragraphs, a grid of four help
 * rows and a closing button at the bottom right. Each help row pairs a large button with its
 * explanation. The rows come from one table holding a pointer to the button member, an object
 * name, a caption and an explanation, so a row's place in that table sets its grid row and its
 * place in erklaerungen. Each help button passes a document or the videos to zv::hilfe together
 * with the shared data connection, while Beenden only accepts the dialog.
 */
#include "gui/update/Unit_System_Hilfe.h"

#include "hilfe/Hilfe.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_System_Hilfe::TForm_System_Hilfe(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(799, 650), parent) {
  setObjectName(QStringLiteral("TForm_System_Hilfe"));
  setWindowFlag(Qt::Tool);
  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(24, 20, 24, 20);
  haupt->setSpacing(10);

  ueberschrift = new QLabel(QStringLiteral("Hilfefunktionen im QEL Belvoro"), this);
  ueberschrift->setObjectName(QStringLiteral("Ueberschrift"));
  ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
  haupt->addWidget(ueberschrift);

  for (const QString& text :
       {QStringLiteral("Um Ihnen die Arbeit im QEL Belvoro zu erleichtern, finden Sie beim Aufruf der meisten "
                       "Funktionen eine Beschreibung auf der rechten Bildschirmhälfte."),
        QStringLiteral("Diese Art der Online- Hilfe ermöglicht Ihnen eine einfache und schnelle Einarbeitung "
                       "in das Programm."),
        QStringLiteral("Ergänzend zu dieser im Programm eingebauten Online- Hilfe finden Sie im Folgenden noch "
                       "weitere Möglichkeiten, um sich in die Funktionen des Programms einzuarbeiten.")}) {
    auto* l = new QLabel(text, this);
    l->setProperty("rolle", QStringLiteral("starttext"));
    // Plain text, so nothing in a paragraph is read as rich-text markup; each paragraph is kept in
    // einleitung in the order listed above.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    einleitung << l;
    haupt->addWidget(l);
  }
  haupt->addSpacing(8);

  auto* raster = new QGridLayout;
  raster->setHorizontalSpacing(16);
  raster->setVerticalSpacing(14);
  // Stretch factors 5 and 6 give the button column 5/11 and the explanation column 6/11 of any
  // spare width.
  raster->setColumnStretch(0, 5);
  raster->setColumnStretch(1, 6);
  // knopf points at the member that receives the new button, so one loop fills four different
  // members.
  struct Zeile {
    QPushButton** knopf;
    const char* name;
    QString text;
    QString erklaerung;
  };
  const QList<Zeile> zeilen = {
      {&CornerButtonBuchungsverarbeitung, "CornerButtonBuchungsverarbeitung",
       QStringLiteral("Hilfe - Erste Schritte im Programm - Erklärung des Erfassungsbildschirms"),
       QStringLiteral("Hier erhalten Sie eine Beschreibung zum Erfassungsbildschirm. Es wird beschrieben, wie "
                      "Buchungen eingegeben, festgeschrieben, geändert oder gelöscht werden können.")},
      {&CornerButtonKontenplan, "CornerButtonKontenplan",
       QStringLiteral("Hilfe - Erste Schritte im Programm - Vorstellung Kontenplan"),
       QStringLiteral("Durch einen Klick auf diesem Button erhalten Sie nähere Informationen zum Kontenplan. "
                      "Ferner wird Ihnen erläutert, wie die einzelnen Konten auf die Vereinsbereiche zugeteilt "
                      "werden.")},
      {&CornerButtonHandbuch, "CornerButtonHandbuch", QStringLiteral("Komplettes Anwenderhandbuch zum QEL Belvoro"),
       QStringLiteral("Durch einen Klick auf diesen Button erhalten Sie das komplette Anwenderhandbuch. Dieses "
                      "Handbuch beinhaltet auch die beiden vorherigen Punkte \"Erste Schritte\".")},
      {&CornerButtonVideo, "CornerButtonVideo",
       QStringLiteral("Lernvideos zum QEL Belvoro (für Neueinsteiger empfohlen)"),
       QStringLiteral("Hier erhalten Sie Lernvideos zu den Funktionen des Programms und zum Aufbau des "
                      "Kontenplans.")},
  };
  int zeile = 0;
  for (const Zeile& z : zeilen) {
    QPushButton* k = dialogKnopf(z.text, z.name, this);
    // The long captions need two lines; a label inside keeps the button's click.
    k->setText(QString());
    // 62 pixels is the height kept for the two-line caption that the label inside the button
    // shows.
    k->setMinimumHeight(62);
    auto* beschriftung = new QLabel(z.text, k);
    beschriftung->setWordWrap(true);
    beschriftung->setAlignment(Qt::AlignCenter);
    beschriftung->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label's object name is the button's name with "Text" appended, e.g.
    // CornerButtonKontenplanText, so it can be found by name.
    beschriftung->setObjectName(QString::fromLatin1(z.name) + QStringLiteral("Text"));
    auto* innen = new QVBoxLayout(k);
    innen->setContentsMargins(10, 4, 10, 4);
    innen->addWidget(beschriftung);
    // The button's own text has been cleared, so the caption is given again as accessible name and
    // tooltip; it can then still be read by assistive tools and on hover.
    k->setAccessibleName(z.text);
    k->setToolTip(z.text);
    *z.knopf = k;
    auto* e = new QLabel(z.erklaerung, this);
    e->setProperty("rolle", QStringLiteral("starttext"));
    e->setTextFormat(Qt::PlainText);
    e->setWordWrap(true);
    erklaerungen << e;
    raster->addWidget(k, zeile, 0);
    raster->addWidget(e, zeile, 1);
    ++zeile;
  }
  haupt->addLayout(raster);
  haupt->addStretch(1);

  CornerButtonBeenden = dialogKnopf(QStringLiteral("Beenden"), "CornerButtonBeenden", this);
  CornerButtonBeenden->setProperty("rolle", QStringLiteral("corner"));
  auto* unten = new QHBoxLayout;
  unten->addStretch(1);
  unten->addWidget(CornerButtonBeenden);
  haupt->addLayout(unten);

  // Connections are made only here, after the loop has set every button member they use.
  connect(CornerButtonBuchungsverarbeitung, &QAbstractButton::clicked, this,
          &TForm_System_Hilfe::CornerButtonBuchungsverarbeitungClick);
  connect(CornerButtonKontenplan, &QAbstractButton::clicked, this, &TForm_System_Hilfe::CornerButtonKontenplanClick);
  connect(CornerButtonHandbuch, &QAbstractButton::clicked, this, &TForm_System_Hilfe::CornerButtonHandbuchClick);
  connect(CornerButtonVideo, &QAbstractButton::clicked, this, &TForm_System_Hilfe::CornerButtonVideoClick);
  connect(CornerButtonBeenden, &QAbstractButton::clicked, this, &TForm_System_Hilfe::CornerButtonBeendenClick);
}

// The dialog stays open after each hand-over, so that the next document is one click away.
void TForm_System_Hilfe::CornerButtonBuchungsverarbeitungClick() {
  zv::hilfe::dokumentOeffnen(m_dc, zv::hilfe::Dokument::Buchungen);
}

void TForm_System_Hilfe::CornerButtonKontenplanClick() {
  zv::hilfe::dokumentOeffnen(m_dc, zv::hilfe::Dokument::Kontenplan);
}

void TForm_System_Hilfe::CornerButtonHandbuchClick() {
  zv::hilfe::dokumentOeffnen(m_dc, zv::hilfe::Dokument::Handbuch);
}

// The videos go through their own call rather than dokumentOeffnen.
void TForm_System_Hilfe::CornerButtonVideoClick() { zv::hilfe::videoOeffnen(m_dc); }

// Beenden closes the dialog with an accepted result.
void TForm_System_Hilfe::CornerButtonBeendenClick() { accept(); }
