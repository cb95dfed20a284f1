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
  // Leading blanks in some captions would push the first word past the edge once
  // the caption wraps; they are kept in text() but not drawn.
  const QString text = opt.text.trimmed();
  // The style draws frame and background (style sheet states included); the caption
  // is drawn here because styles never wrap button text.
  opt.text.clear();
  p.drawControl(QStyle::CE_PushButton, opt);
  const QRect feld = rect().adjusted(4, 2, -4, -2);
  p.drawItemText(feld, Qt::AlignCenter | Qt::TextWordWrap, opt.palette, isEnabled(), text,
                 QPalette::ButtonText);
}
