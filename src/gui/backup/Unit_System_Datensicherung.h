#pragma once
// Restore dialog: choose a backup file of the current club, then one of its years.
#include "gui/common/BelvoroDialog.h"

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class HilfePanel;
class TForm_System_Geduld;

namespace zv {
class FileChooser;
}

class TForm_System_Datensicherung : public BelvoroDialog {
  Q_OBJECT
 public:
  // The file chooser and the wait window are looked up when needed: the main window
  // may receive them after it created its dialogs.
  TForm_System_Datensicherung(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl,
                              std::function<TForm_System_Geduld*()> geduld,
                              QWidget* parent = nullptr);

  QLabel* TextVerein = nullptr;
  QStackedWidget* panels = nullptr;
  QWidget* RectangleSicherung1 = nullptr;
  QWidget* RectangleSicherung2 = nullptr;
  QPushButton* CornerButtonDateiLaden = nullptr;
  QPushButton* CornerButtonAbbrechen1 = nullptr;
  QListWidget* ListBox_Sicherungsauswahl = nullptr;
  QPushButton* CornerButtonJahrWiederherstellen = nullptr;
  QPushButton* CornerButtonAbbrechen2 = nullptr;
  HilfePanel* hilfe = nullptr;

  // The backup file being worked on: the chosen file or the converter's output.
  QString StringDateiname;

 public slots:
  void FormShow() override;
  void CornerButtonDateiLadenClick();
  void CornerButtonJahrWiederherstellenClick();
  void CornerButtonAbbrechen1Click();
  void CornerButtonAbbrechen2Click();

 private:
  void Inhaltladen(const QString& StringLadeFileUebergabe);

  std::function<zv::FileChooser&()> m_dateiwahl;
  std::function<TForm_System_Geduld*()> m_geduld;
};
