/*
 * Splash window. Without a primary screen it is shown unpositioned. Two event passes, the second
 * limited to 10 ms, and a 10 ms sleep give it time to paint before startup work blocks the GUI
 * thread.
 */
#include "gui/app/Unit_System_Starten.h"

#include <QApplication>
#include <QScreen>
#include <QThread>

TForm_System_Starten::TForm_System_Starten(QWidget* parent)
    : HinweisFenster(QStringLiteral("Bitte haben Sie Geduld, das Programm wird gestartet..."),
                     QSize(600, 96), Qt::SplashScreen, parent) {
  setObjectName(QStringLiteral("TForm_System_Starten"));
}

void TForm_System_Starten::anzeigen() {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(), size());
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
  }
  show();
  raise();
  QApplication::processEvents();
  QApplication::processEvents(QEventLoop::AllEvents, 10);
  QThread::msleep(10);
}
