#pragma once
// Borderless notice window with a title line and one text; base of the splash and
// the wait window. Has no controls and is never modal.
#include <QWidget>

class QLabel;

class HinweisFenster : public QWidget {
  Q_OBJECT
 public:
  HinweisFenster(const QString& text, QSize groesse, Qt::WindowFlags art, QWidget* parent);

  QString titelzeile() const;
  QString text() const;

 private:
  QLabel* m_titel;
  QLabel* m_text;
};
