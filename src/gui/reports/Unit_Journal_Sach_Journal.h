#pragma once
// Period and account of the nominal-account journal.
#include "gui/reports/Unit_Journal_Finanz_Journal.h"

class TForm_Journal_Sach_Journal : public JournalZeitraumDialog {
  Q_OBJECT
 public:
  explicit TForm_Journal_Sach_Journal(zv::TForm_DataCon& dc, QWidget* parent = nullptr);
};
