#pragma once
// Base of the program's modal dialogs: fixed size, caption "QEL Belvoro", centred on
// the main window, and FormShow run each time the dialog is shown.
#include <QDialog>
#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {
class TForm_DataCon;
}

class BelvoroDialog : public QDialog {
  Q_OBJECT
 public:
  BelvoroDialog(zv::TForm_DataCon& dc, QSize groesse, QWidget* parent);

 public slots:
  virtual void FormShow() {}

 protected:
  void showEvent(QShowEvent* event) override;
  // A database error: the message of the general error handler; the dialog stays.
  void fehlerZeigen(const std::exception& e);

  zv::TForm_DataCon& m_dc;
};

// Caption above a field, and the small grey note that may follow it.
QLabel* feldTitel(const QString& text, QWidget* parent);
QLabel* feldNotiz(const QString& text, QWidget* parent);

// A dialog button named for its handler; never the default, so Enter stays where it belongs.
QPushButton* dialogKnopf(const QString& text, const char* name, QWidget* parent);

// Typed text stays within the 8-bit code page and the column width.
void eingabeBegrenzen(QLineEdit* feld, int maxLaenge);
