#pragma once
// Static body of the tabs whose commands all open dialogs: a heading bar and an
// explanation of how the commands are used.
#include <QScrollArea>

class QLabel;

class ErklaerungsPanel : public QScrollArea {
  Q_OBJECT
 public:
  ErklaerungsPanel(const QString& ueberschrift, const QString& html, QWidget* parent = nullptr);

  QString ueberschrift() const;
  QString text() const;
  // A line of the current state under the heading; hidden while empty.
  void statusSetzen(const QString& text);
  QString status() const;

  // The two panels of the main window.
  static ErklaerungsPanel* jahreUndVereine(QWidget* parent);
  static ErklaerungsPanel* datensicherungUndSystem(QWidget* parent);

 private:
  QLabel* m_ueberschrift;
  QLabel* m_text;
  QLabel* m_status;
};
