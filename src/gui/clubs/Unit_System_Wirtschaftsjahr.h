#pragma once
// Start month of the club's fiscal year for the current booking year.
#include "gui/common/BelvoroDialog.h"

class QComboBox;
class QPushButton;
class HilfePanel;

class TForm_System_Wirtschaftsjahr : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_Wirtschaftsjahr(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QComboBox* ComboBoxVereinsartJahr = nullptr;
  QPushButton* CornerButtonOK = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;

 public slots:
  // Runs at every showing: selects the current start month.
  void FormShow() override;
  void CornerButtonOKClick();
  void CornerButtonAbbrechenClick();
};
