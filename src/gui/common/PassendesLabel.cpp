/*
 * Paints the label normally when its text fits. Otherwise it shrinks a whole-pixel copy of the
 * font one pixel at a time, stopping at 7 pixels even if the text still does not fit, and draws
 * the text itself with that font.
 */
#include "gui/common/PassendesLabel.h"

#include <QPainter>
#include <QStyle>

void PassendesLabel::paintEvent(QPaintEvent* event) {
  QFont schrift = font();
  schrift.setPixelSize(QFontInfo(schrift).pixelSize());
  const QRect feld = contentsRect();
  if (QFontMetrics(schrift, this).horizontalAdvance(text()) <= feld.width()) {
    QLabel::paintEvent(event);
    return;
  }
  while (schrift.pixelSize() > 7 && QFontMetrics(schrift, this).horizontalAdvance(text()) > feld.width())
    schrift.setPixelSize(schrift.pixelSize() - 1);
  QPainter p(this);
  p.setFont(schrift);
  style()->drawItemText(&p, feld, int(alignment()), palette(), isEnabled(), text(), foregroundRole());
}
