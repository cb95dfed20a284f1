#pragma once
// Sets, replaces or removes the application password of the club marked in the club
// selection.
#include "data/Zeilen.h"
#include "gui/common/BelvoroDialog.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class HilfePanel;

class TForm_System_Pass_aendern : public BelvoroDialog {
  Q_OBJECT
 public:
  using Vereinsquelle = std::function<std::optional<zv::VereinZeile>()>;
  // `verein` answers the club marked in the selection when the dialog is shown.
  TForm_System_Pass_aendern(zv::TForm_DataCon& dc, Vereinsquelle verein, QWidget* parent = nullptr);

  QLabel* Text_Vereinsnummer = nullptr;
  QLabel* Text_Vereinsname = nullptr;
  QLineEdit* Edit_Anwednungspasswort = nullptr;
  QPushButton* CornerButton_OK = nullptr;
  QPushButton* CornerButton_Neuen_Verein = nullptr;
  QPushButton* CornerButton_Abbrechen = nullptr;
  HilfePanel* hilfe = nullptr;

 public slots:
  void FormShow() override;
  void CornerButton_OKClick();
  void CornerButton_Neuen_VereinClick();
  void CornerButton_AbbrechenClick();

 private:
  Vereinsquelle m_quelle;
  QString m_nummer;
};
