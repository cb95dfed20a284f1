#include "gui/common/GuiDienste.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <optional>

QString meldungstextFuerAnzeige(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QWidget* dialogElternfenster() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

void GuiMessages::info(const QString& text) {
  QMessageBox box(QMessageBox::Information, QString::fromUtf8(ProgrammTitel),
                  meldungstextFuerAnzeige(text), QMessageBox::Ok, dialogElternfenster());
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.exec();
}

bool GuiMessages::frage(const QString& text) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(ProgrammTitel),
                  meldungstextFuerAnzeige(text), QMessageBox::NoButton, dialogElternfenster());
  // Set explicitly: the translation of the standard buttons may be missing.
  QPushButton* ja = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
  QPushButton* nein = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
  box.setDefaultButton(nein);
  box.setEscapeButton(nein);
  box.exec();
  return box.clickedButton() == ja;
}

namespace {
// Backups and exports go where the user keeps documents, not into the program's folder.
QString dokumente() {
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(d).isDir() ? d : QDir::homePath();
}
}  // namespace

QString GuiFileChooser::oeffnen(const QString& titel, const QString& ordner, const QString& filter) {
  return QFileDialog::getOpenFileName(dialogElternfenster(), titel, ordner.isEmpty() ? dokumente() : ordner, filter);
}

QString GuiFileChooser::speichern(const QString& titel, const QString& vorschlag,
                                  const QString& filter) {
  const QString start = QFileInfo(vorschlag).isRelative() ? QDir(dokumente()).filePath(vorschlag) : vorschlag;
  return QFileDialog::getSaveFileName(dialogElternfenster(), titel, start, filter);
}

namespace {
// On a Linux desktop "xdg-open" starts whatever shows the address, and says by its exit code
// when there is nothing ("no method available"), which the desktop services do not report.
// It is waited for a moment; a viewer it keeps running stays open after the program ends.
std::optional<bool> mitXdgOpen(const QString& adresse) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdg.isEmpty()) return std::nullopt;
  auto* p = new QProcess;
  p->setStandardOutputFile(QProcess::nullDevice());
  p->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
  QObject::connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) p->deleteLater();
  });
  p->start(xdg, {adresse});
  if (!p->waitForStarted(3000)) return false;
  if (!p->waitForFinished(3000)) return true;  // still starting the viewer
  return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
#else
  Q_UNUSED(adresse);
  return std::nullopt;
#endif
}
}  // namespace

bool GuiShell::oeffnen(const QString& pfad, const QStringList& parameter,
                       const QString& arbeitsordner) {
  const QUrl url(pfad);
  // A file address keeps its fragment (the chapter of a manual), which a path would lose.
  if (parameter.isEmpty() && (url.scheme() == QLatin1String("http") ||
                              url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("file"))) {
    if (const std::optional<bool> r = mitXdgOpen(url.toString())) return *r;
    return QDesktopServices::openUrl(url);
  }
  const QFileInfo datei(pfad);
  if (!parameter.isEmpty() || (datei.isFile() && datei.isExecutable()))
    return QProcess::startDetached(pfad, parameter,
                                   arbeitsordner.isEmpty() ? datei.absolutePath() : arbeitsordner);
  const QUrl adresse = QUrl::fromLocalFile(datei.absoluteFilePath());
  if (const std::optional<bool> r = mitXdgOpen(adresse.toString())) return *r;
  return QDesktopServices::openUrl(adresse);
}
