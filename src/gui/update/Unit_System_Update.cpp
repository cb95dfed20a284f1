/*
 * Runs a two-stage update dialog: one frame offers the update, a second shows the download with a
 * progress bar and a cancel button, and only one of them is visible at a time. FormShow reads the
 * update settings, fills the homepage hint and returns to the offer frame. The install button
 * swaps frames and calls DownloadUpdate. That method runs a zv::UpdateDownload inside a nested
 * event loop and keeps it in m_download while it runs, so the cancel button and the close box can
 * abort it. It feeds the download's signals into the progress slots and, once the download has
 * ended, passes the result to zv::updateUebergeben and closes the dialog.
 */
#include "gui/update/Unit_System_Update.h"

#include "data/Unit_DataCon.h"
#include "update/Update.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* text(const QString& inhalt, const char* name, QWidget* parent) {
  auto* l = new QLabel(inhalt, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// Corner buttons are not auto-default, so Enter does not trigger whichever of them has focus.
QPushButton* eckKnopf(const QString& inhalt, const char* name, QWidget* parent) {
  auto* b = new QPushButton(inhalt, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("rolle", QStringLiteral("corner"));
  b->setAutoDefault(false);
  return b;
}

const QString SatzAngebot = QStringLiteral("Es liegt eine Update für den QEL Belvoro vor.");
const QString SatzEmpfehlung = QStringLiteral(
    "Um sicherzustellen, dass da Programm korrekt arbeitet, empfehlen wir Ihnen dringend das Update zu "
    "installieren.");
const QString SatzFrage = QStringLiteral("Möchten Sie das Update jetzt herunterladen und installieren ?");

}  // namespace

QString TForm_System_Update::angebotsText() {
  // Joins the three sentences with fixed runs of 33 and 43 blanks, where the offer label uses line
  // breaks instead.
  return SatzAngebot + QString(33, QLatin1Char(' ')) + SatzEmpfehlung + QString(43, QLatin1Char(' ')) + SatzFrage;
}

TForm_System_Update::TForm_System_Update(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(640, 204), parent) {
  setObjectName(QStringLiteral("TForm_System_Update"));
  setWindowTitle(QStringLiteral("QEL Belvoro - Updateprüfung"));
  // CustomizeWindowHint with only a title and a close button leaves out the other title-bar
  // buttons.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);

  // --- offer
  RectangleBackground1 = new QFrame(this);
  RectangleBackground1->setObjectName(QStringLiteral("RectangleBackground1"));
  auto* l1 = new QVBoxLayout(RectangleBackground1);
  l1->setContentsMargins(20, 16, 20, 14);
  // The blanks of the text stand for line breaks; a label shows them as such.
  TextAngebot = text(SatzAngebot + QLatin1Char('\n') + SatzEmpfehlung + QLatin1Char('\n') + SatzFrage, "TextAngebot",
                     RectangleBackground1);
  l1->addWidget(TextAngebot, 1);
  auto* k1 = new QHBoxLayout;
  k1->addStretch(1);
  CornerButtonInstallieren =
      eckKnopf(QStringLiteral("Update herunterladen und installieren"), "CornerButtonInstallieren", RectangleBackground1);
  CornerButtonAbbrechen =
      eckKnopf(QStringLiteral("Update nicht installieren"), "CornerButtonAbbrechen", RectangleBackground1);
  k1->addWidget(CornerButtonInstallieren);
  k1->addWidget(CornerButtonAbbrechen);
  l1->addLayout(k1);
  haupt->addWidget(RectangleBackground1);

  // --- download
  RectangleBackground2 = new QFrame(this);
  RectangleBackground2->setObjectName(QStringLiteral("RectangleBackground2"));
  auto* l2 = new QVBoxLayout(RectangleBackground2);
  l2->setContentsMargins(20, 10, 20, 10);
  l2->setSpacing(4);
  auto* kopf = text(QStringLiteral("Programmupdate"), "TextUeberschrift", RectangleBackground2);
  kopf->setProperty("rolle", QStringLiteral("feldtitel"));
  l2->addWidget(kopf);
  l2->addWidget(text(QStringLiteral("Das Programm Update wird heruntergeladen, bitte haben Sie Geduld ... "),
                     "TextGeduld", RectangleBackground2));
  auto* zeile = new QHBoxLayout;
  ProgressBarUpdate = new QProgressBar(RectangleBackground2);
  ProgressBarUpdate->setObjectName(QStringLiteral("ProgressBarUpdate"));
  ProgressBarUpdate->setFixedWidth(274);
  ProgressBarUpdate->setTextVisible(false);
  ProgressBarUpdate->setRange(0, 100);
  ProgressBarUpdate->setValue(0);
  CornerButton_Abbrechen = eckKnopf(QStringLiteral("Abbrechen"), "CornerButton_Abbrechen", RectangleBackground2);
  zeile->addWidget(ProgressBarUpdate);
  zeile->addStretch(1);
  zeile->addWidget(CornerButton_Abbrechen);
  l2->addLayout(zeile);
  auto* achtung = text(QStringLiteral("Achtung: Es kann vorkommen, dass Ihr Virenscanner oder Ihre Firewall die "
                                      "automatische Installation des Updates verhindert."),
                       "TextAchtung", RectangleBackground2);
  achtung->setProperty("rolle", QStringLiteral("feldnotiz"));
  l2->addWidget(achtung);
  // Starts empty; FormShow fills it from the settings each time the dialog is shown.
  TextHinweisHomepage = text(QString(), "TextHinweisHomepage", RectangleBackground2);
  TextHinweisHomepage->setProperty("rolle", QStringLiteral("feldnotiz"));
  l2->addWidget(TextHinweisHomepage);
  l2->addStretch(1);
  haupt->addWidget(RectangleBackground2);

  connect(CornerButtonInstallieren, &QAbstractButton::clicked, this,
          &TForm_System_Update::CornerButtonInstallierenClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this, &TForm_System_Update::CornerButtonAbbrechenClick);
  connect(CornerButton_Abbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Update::CornerButton_AbbrechenClick);
}

void TForm_System_Update::FormShow() {
  const zv::UpdateEinstellungen e =
      zv::UpdateEinstellungen::lesen(m_dc.datenbankOrdner() + zv::dateinamen::Einstellungen);
  TextHinweisHomepage->setText(
      QStringLiteral("Sollte dies der Fall sein, können Sie das Update auch direkt aus dem Downloadbereich unserer "
                     "Homepage") +
      zv::homepageInKlammern(e.homepage) + QStringLiteral(" herunterladen."));
  // A bar left at a download size, or in busy mode from an earlier run, starts again at 0 of 100.
  ProgressBarUpdate->setRange(0, 100);
  ProgressBarUpdate->setValue(0);
  // Every show starts on the offer frame.
  RectangleBackground1->show();
  RectangleBackground2->hide();
}

void TForm_System_Update::CornerButtonAbbrechenClick() { close(); }

void TForm_System_Update::CornerButtonInstallierenClick() {
  RectangleBackground1->hide();
  RectangleBackground2->show();
  // Lets the download frame paint before DownloadUpdate begins its work.
  QApplication::processEvents();
  DownloadUpdate();
}

void TForm_System_Update::CornerButton_AbbrechenClick() {
  if (m_download) m_download->abbrechen();  // DownloadUpdate reports and closes
}

void TForm_System_Update::reject() {
  if (m_download) {
    m_download->abbrechen();
    // Returning keeps the dialog open; it is closed at the end of DownloadUpdate once the aborted
    // download has ended.
    return;
  }
  BelvoroDialog::reject();
}

void TForm_System_Update::DownloadUpdate() {
  // A second call while a download runs returns at once instead of starting another download.
  if (m_download) return;
  const zv::UpdateEinstellungen e =
      zv::UpdateEinstellungen::lesen(m_dc.datenbankOrdner() + zv::dateinamen::Einstellungen);
  // The download object lives on this stack frame, so m_download, which points to it, must be
  // cleared before the function returns.
  zv::UpdateDownload download(e, m_dc.datenbankOrdner(), m_dc.StringAktVersion);
  download.stillstandMs = stillstandMs;
  connect(&download, &zv::UpdateDownload::begonnen, this, &TForm_System_Update::IdHTTP1WorkBegin);
  connect(&download, &zv::UpdateDownload::fortschritt, this, &TForm_System_Update::IdHTTP1Work);
  QEventLoop schleife;
  connect(&download, &zv::UpdateDownload::beendet, &schleife, &QEventLoop::quit);
  m_download = &download;
  // start may end the download at once. A quit sent before exec does not end a later exec, so
  // laeuft() below decides whether the loop is entered at all.
  download.start();
  // The window stays responsive while the download runs, so that "Abbrechen" can act.
  if (download.laeuft()) schleife.exec();
  // Cleared before the hand-over, so reject and the cancel button no longer reach the finished
  // download.
  m_download = nullptr;
  IdHTTP1WorkEnd();
  // Runs for every outcome and receives the ended download and the homepage from the settings.
  zv::updateUebergeben(m_dc, download, e.homepage);
  // The base class's reject closes the dialog in every outcome, without the override's check of
  // m_download.
  BelvoroDialog::reject();
}

// Sizes above zv::UpdateDownload::HoechstGroesse are capped to it, and a range of 0 to 0 puts the
// bar into busy mode; an announced 2 500 000 gives the range 0 to 2 500 000.
void TForm_System_Update::IdHTTP1WorkBegin(qint64 gesamt) {
  // Without an announced size the bar runs without a maximum.
  if (gesamt > 0)
    ProgressBarUpdate->setRange(0, static_cast<int>(qMin<qint64>(gesamt, zv::UpdateDownload::HoechstGroesse)));
  else
    ProgressBarUpdate->setRange(0, 0);
  ProgressBarUpdate->setValue(0);
}

void TForm_System_Update::IdHTTP1Work(qint64 empfangen) {
  // In busy mode the maximum is 0 and the value is left alone. Otherwise the received count is
  // capped at the maximum: 3 000 000 received against a maximum of 2 500 000 shows a full bar.
  if (ProgressBarUpdate->maximum() > 0)
    ProgressBarUpdate->setValue(static_cast<int>(qMin<qint64>(empfangen, ProgressBarUpdate->maximum())));
}

void TForm_System_Update::IdHTTP1WorkEnd() {
  // Restores the neutral 0-of-100 state used before any download.
  ProgressBarUpdate->setRange(0, 100);
  ProgressBarUpdate->setValue(0);
}
