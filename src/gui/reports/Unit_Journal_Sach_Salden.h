#pragma once
// Period of the nominal-account balance list (the start is the fiscal-year start).
#include "gui/reports/Unit_Journal_Finanz_Journal.h"

class TForm_Journal_Sach_Salden : public JournalZeitraumDialog {
  Q_OBJECT
 public:
  explicit TForm_Journal_Sach_Salden(zv::TForm_DataCon& dc, QWidget* parent = nullptr);
};
