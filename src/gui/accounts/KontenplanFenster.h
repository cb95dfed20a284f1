#pragma once
// The chart of the current club-year as a read-only list. Stands in for the chart's
// print preview until the reports exist.
#include "gui/common/BelvoroDialog.h"

class QPushButton;
class QTableView;
class KontenModel;

class KontenplanFenster : public BelvoroDialog {
  Q_OBJECT
 public:
  KontenplanFenster(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  KontenModel* kontenModel() const { return m_model; }

  QTableView* liste = nullptr;
  QPushButton* schliessenKnopf = nullptr;

 public slots:
  void FormShow() override;

 private:
  KontenModel* m_model = nullptr;
};
