#include "gui/common/MenueButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

MenueButton::MenueButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

void MenueButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // Runs of blanks in some captions only served an older layout's wrapping and would
  // push words past the edge; they are kept in text() but drawn as single blanks.
  const QString text = opt.text.simplified();
  // The style draws frame and background (style sheet states included); the caption
  // is drawn here because styles never wrap button text.
  opt.text.clear();
  p.drawControl(QStyle::CE_PushButton, opt);
  const QRect feld = rect().adjusted(3, 2, -3, -2);
  // A word wider than the button would run into its neighbour: the caption shrinks instead.
  QFont schrift = font();
  for (QFontMetrics m(schrift); schrift.pointSizeF() > 6; m = QFontMetrics(schrift)) {
    const QRect noetig = m.boundingRect(feld, Qt::AlignCenter | Qt::TextWordWrap, text);
    if (noetig.width() <= feld.width() && noetig.height() <= feld.height()) break;
    schrift.setPointSizeF(schrift.pointSizeF() - 0.5);
  }
  p.setFont(schrift);
  p.drawItemText(feld, Qt::AlignCenter | Qt::TextWordWrap, opt.palette, isEnabled(), text,
                 QPalette::ButtonText);
}
