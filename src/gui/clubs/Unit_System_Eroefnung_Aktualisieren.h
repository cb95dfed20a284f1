#pragma once
// Runs the carry-forward of the previous year's closing balances again for the current
// year, so that late bookings of the previous year reach the opening balances.
#include "gui/common/BelvoroDialog.h"

class QLabel;
class QPushButton;
class HilfePanel;

class TForm_System_Eroefnung_Aktualisieren : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_Eroefnung_Aktualisieren(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QLabel* TextVerein = nullptr;
  QLabel* TextJahrAktuel = nullptr;
  QLabel* TextJahrVorjahr = nullptr;
  QPushButton* CornerButtonDurchfuehren = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonDurchfuehrenClick();
  void CornerButtonAbbrechenClick();
};
