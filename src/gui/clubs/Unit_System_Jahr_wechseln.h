#pragma once
// Year switch: lists the club's booking years newest first and opens the chosen one,
// or hands over to the new-year dialog.
#include "gui/common/BelvoroDialog.h"

#include <QList>

class QLabel;
class QListWidget;
class QPushButton;
class HilfePanel;

class TForm_System_Jahr_wechseln : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_Jahr_wechseln(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QLabel* TextVerein = nullptr;
  QListWidget* ListBoxBuchungsjahre = nullptr;
  QPushButton* CornerButtonJahroeffnen = nullptr;
  QPushButton* CornerButtonNeuesJahrAnlegen = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonJahroeffnenClick();
  void CornerButtonNeuesJahrAnlegenClick();
  void CornerButtonAbbrechenClick();

 private:
  QList<int> m_jahre;  // newest first, as listed
};
