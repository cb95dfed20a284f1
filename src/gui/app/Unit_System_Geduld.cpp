/*
 * Shows and hides a tool window centred on the main window's frame, or on the primary screen when
 * the main window is hidden or absent, processing pending events after each change so it paints
 * while the GUI thread is busy.
 */
#include "gui/app/Unit_System_Geduld.h"

#include <QApplication>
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
  // Closing an already hidden window returns without processing any events.
  if (!isVisible()) return;
  hide();
  QApplication::processEvents();
}
