/*
 * Draws a 16×16 paper-clip icon with antialiased, round-capped strokes on a transparent pixmap,
 * builds it once and returns that same icon on every call.
 */
#include "gui/belege/Belegmarke.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon belegmarke() {
  // The function-local static runs the lambda only on the first call; later calls just return the
  // stored icon.
  static const QIcon marke = [] {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter m(&p);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A wire bent twice: outer loop, inner loop, the free end.
    QPainterPath d;
    d.moveTo(10.5, 5);
    d.lineTo(10.5, 12);
    d.arcTo(6.5, 10, 4, 4, 0, -180);
    d.lineTo(6.5, 3.5);
    d.arcTo(6.5, 1.5, 5.5, 4, 180, -180);
    d.lineTo(12, 11.5);
    m.drawPath(d);
    return QIcon(p);
  }();
  return marke;
}
