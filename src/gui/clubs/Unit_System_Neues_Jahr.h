#pragma once
// New booking year: page 1 asks for the year, page 2 for the chart (copied from a year
// of the club or from a club-type template) and the carry-forward of the balances.
#include "gui/common/BelvoroDialog.h"

#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class HilfePanel;
class TForm_System_Geduld;

class TForm_System_Neues_Jahr : public BelvoroDialog {
  Q_OBJECT
 public:
  // The wait window is looked up when needed: the main window may receive it after it
  // created its dialogs.
  TForm_System_Neues_Jahr(zv::TForm_DataCon& dc, std::function<TForm_System_Geduld*()> geduld,
                          QWidget* parent = nullptr);

  QStackedWidget* seiten = nullptr;
  QWidget* Seite1 = nullptr;
  QWidget* Seite2 = nullptr;
  // Page 1.
  QLabel* TextVerein2 = nullptr;
  QLineEdit* EditNeuesJahr = nullptr;
  QPushButton* CornerButtonOK = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;
  // Page 2.
  QLabel* TextNeuesJahr = nullptr;
  QRadioButton* RadioButtonKontenplanJa = nullptr;
  QComboBox* ComboBoxJahre = nullptr;
  QRadioButton* RadioButtonKontenplanNein = nullptr;
  QComboBox* ComboBoxVereinsartJahr = nullptr;
  QLabel* TextSaldenFrage = nullptr;
  QCheckBox* CheckBoxSalden = nullptr;
  QPushButton* CornerButton1 = nullptr;
  QPushButton* CornerButton2 = nullptr;

 public slots:
  void FormShow() override;
  // Checks the year; on a refusal the field is emptied, the message shown and the
  // focus kept in the field. True when the year may be created.
  bool EditNeuesJahrExit();
  void CornerButtonOKClick();
  void RadioButtonKontenplanJaClick();
  void ComboBoxJahreChange();
  void RadioButtonKontenplanNeinClick();
  void CornerButton1Click();
  void CornerButtonAbbrechenClick();
  void CornerButton2Click();

 protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The year combo sits in the blank gap of the "Ja" text.
  void jahreLuecke();
  int neuesJahr() const;

  std::function<TForm_System_Geduld*()> m_geduld;
  QList<int> m_jahre;  // ascending
};
