#pragma once
// Flat push button whose caption wraps onto several lines, as the long command
// captions ("Gewinn- und Verlustrechnung") need in a fixed-width button.
#include <QPushButton>
#include <QStringList>

class MenueButton : public QPushButton {
  Q_OBJECT
 public:
  explicit MenueButton(const QString& text, QWidget* parent = nullptr);
  // The size a layout gives it when there is room (empty: the caption's own).
  QSize bevorzugteGroesse;
  QSize sizeHint() const override {
    return bevorzugteGroesse.isValid() ? bevorzugteGroesse : QPushButton::sizeHint();
  }
  // The pixel size the caption is drawn in: the one all buttons of its page can use.
  int schriftPixel() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The largest size at which this caption alone fits (its lines in `zeilen`).
  int eigeneSchrift(QStringList* zeilen = nullptr) const;
};
