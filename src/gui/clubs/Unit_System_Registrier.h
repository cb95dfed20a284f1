#pragma once
// Club creation: name, number, starting year and club type; the chart comes from the
// template of the type. Token "System_Registrier_Erfolgreich" or "..._Abgebrochen".
#include "gui/common/BelvoroDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class HilfePanel;

class TForm_System_Registrier : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_Registrier(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QLineEdit* EditVereinsname = nullptr;
  QLineEdit* EditVereinsnummer = nullptr;
  QLineEdit* EditJahr = nullptr;
  QComboBox* ComboBoxVereinsart = nullptr;
  QLabel* LabelGrenze = nullptr;  // says the limit when a field reaches it
  QPushButton* CornerButtonOK = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonOKClick();
  void CornerButtonAbbrechenClick();
};
