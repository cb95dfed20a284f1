#pragma once
// A one-line label whose text is never cut: when it is wider than the label, the font shrinks
// until it fits (amounts up to the largest one the program accepts).
#include <QLabel>

class PassendesLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
