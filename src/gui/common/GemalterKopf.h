#pragma once
// A table header whose sections a dialog paints itself (the dark-red headers of the
// grids); a section the painter leaves (returns false) is drawn as usual.
#include <QHeaderView>

#include <functional>

class GemalterKopf : public QHeaderView {
 public:
  using Maler = std::function<bool(QPainter*, const QRect&, int)>;
  GemalterKopf(Maler maler, QWidget* parent, int mindesthoehe = 26);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

 private:
  Maler m_maler;
  int m_mindesthoehe;
};

class QAbstractItemView;
// The selected row of every grid: a colour of its own, never the headers' dark red, and
// visible while another field has the focus.
void auswahlFarbenSetzen(QAbstractItemView* gitter);
