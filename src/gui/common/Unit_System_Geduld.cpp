/*
 * The wait window centres itself on the main window, or on the primary screen, then shows or hides
 * and processes pending events so that it actually paints. Wartezeit ties this to a scope. Through
 * an application-wide event filter, it also hides the window whenever any dialog is shown.
 */
#include "gui/common/Unit_System_Geduld.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>

TForm_System_Geduld::TForm_System_Geduld(QWidget* hauptfenster)
    // Tool window of the main window: stays above it, no taskbar entry.
    : HinweisFenster(QStringLiteral("Die Verarbeitung läuft, bitte haben Sie Geduld..."),
                     QSize(597, 92), Qt::Tool, hauptfenster),
      m_hauptfenster(hauptfenster) {
  setObjectName(QStringLiteral("TForm_System_Geduld"));
}

void TForm_System_Geduld::anzeigen() {
  QRect bezug;
  if (m_hauptfenster && m_hauptfenster->isVisible())
    bezug = m_hauptfenster->frameGeometry();
  else if (QScreen* s = QGuiApplication::primaryScreen())
    bezug = s->availableGeometry();
  QRect r(QPoint(), size());
  r.moveCenter(bezug.center());
  move(r.topLeft());
  show();
  raise();
  QApplication::processEvents();
}

void TForm_System_Geduld::schliessen() {
  // Closing a window that is already hidden skips the event processing.
  if (!isVisible()) return;
  hide();
  QApplication::processEvents();
}

Wartezeit::Wartezeit(TForm_System_Geduld* geduld) : m_geduld(geduld) {
  // A null wait window makes the guard do nothing, in the destructor as well.
  if (!m_geduld) return;
  qApp->installEventFilter(this);
  m_geduld->anzeigen();
}

Wartezeit::~Wartezeit() {
  if (!m_geduld) return;
  qApp->removeEventFilter(this);
  m_geduld->schliessen();
}

bool Wartezeit::eventFilter(QObject* objekt, QEvent* ereignis) {
  // Only hide here: closing runs pending events, which an event filter must not.
  if (ereignis->type() == QEvent::Show && qobject_cast<QDialog*>(objekt)) m_geduld->hide();
  return false;
}
