#include "gui/common/GemalterKopf.h"

GemalterKopf::GemalterKopf(Maler maler, QWidget* parent, int mindesthoehe)
    : QHeaderView(Qt::Horizontal, parent), m_maler(std::move(maler)), m_mindesthoehe(mindesthoehe) {}

void GemalterKopf::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (m_maler && m_maler(painter, rect, logicalIndex)) return;
  QHeaderView::paintSection(painter, rect, logicalIndex);
}

QSize GemalterKopf::sectionSizeFromContents(int logicalIndex) const {
  QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
  s.setHeight(qMax(s.height(), m_mindesthoehe));
  return s;
}
