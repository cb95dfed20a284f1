#pragma once
// End-of-program dialog: whether to lock the bookings and write a backup. It has no
// cancel; however it is closed, the choices then set are carried out.
#include "gui/common/BelvoroDialog.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

class TForm_System_ProgrammEnde : public BelvoroDialog {
  Q_OBJECT
 public:
  explicit TForm_System_ProgrammEnde(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QGroupBox* GroupBoxDatensicherung = nullptr;
  QRadioButton* RadioButton_Sicherung_Ja = nullptr;
  QRadioButton* RadioButton_Sicherung_Nein = nullptr;
  QGroupBox* GroupBoxFestschreiben = nullptr;
  QRadioButton* RadioButton_festschreiben_Ja = nullptr;
  QRadioButton* RadioButton_festschreiben_Nein = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;

  bool sicherungGewaehlt() const;
  bool festschreibenGewaehlt() const;

 public slots:
  // Both groups back to "Nein" at every showing.
  void FormShow() override;
  void CornerButtonAbbrechenClick();
};
