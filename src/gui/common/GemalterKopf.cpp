/*
 * Lets a table header hand each section to a painter callback and draws the default section only
 * when the callback is empty or returns false. Sections are kept at least a given height.
 * auswahlFarbenSetzen sets the selection colours for the active, inactive and disabled colour
 * groups.
 */
#include "gui/common/GemalterKopf.h"

#include <QAbstractItemView>
#include <QPalette>

GemalterKopf::GemalterKopf(Maler maler, QWidget* parent, int mindesthoehe)
    : QHeaderView(Qt::Horizontal, parent), m_maler(std::move(maler)), m_mindesthoehe(mindesthoehe) {}

void GemalterKopf::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (m_maler && m_maler(painter, rect, logicalIndex)) return;
  QHeaderView::paintSection(painter, rect, logicalIndex);
}

QSize GemalterKopf::sectionSizeFromContents(int logicalIndex) const {
  QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
  // Example: with a minimum of 30 and a content height of 22, the section is 30 high, and a taller
  // font's height wins.
  s.setHeight(qMax(s.height(), m_mindesthoehe));
  return s;
}

void auswahlFarbenSetzen(QAbstractItemView* gitter) {
  QPalette pal = gitter->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::Highlight, QColor(0x3D, 0x6A, 0x9E));
    pal.setColor(g, QPalette::HighlightedText, Qt::white);
  }
  // A grid that is disabled during an entry still shows where it stands, paler.
  pal.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x9F, 0xB5, 0xCF));
  pal.setColor(QPalette::Disabled, QPalette::HighlightedText, Qt::white);
  gitter->setPalette(pal);
}
