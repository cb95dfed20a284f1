/*
 * Declares the sort-order dialog. The widget pointers stay null until the constructor creates
 * them, and the three slots read and write the sort string in the shared data connection.
 */
#pragma once
// Choice of the order of the booking list.
#include "gui/common/BelvoroDialog.h"

class QLabel;
class QPushButton;
class QRadioButton;

class TForm_Buchung_Sortieren : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_Sortieren(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QLabel* TextTitel = nullptr;
  QRadioButton* RadioButtonBeleg = nullptr;
  QRadioButton* RadioButtonDatum = nullptr;
  QRadioButton* RadioButtonEingabe = nullptr;
  QPushButton* CornerButtonOK = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonOKClick();
  void CornerButtonAbbrechenClick();
};
