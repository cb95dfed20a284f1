#pragma once
// Deleting one booking year of the current club or a whole club, each after the year
// or the club number has been typed as confirmation. Four pages, one visible.
#include "gui/common/BelvoroDialog.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTableView;
class HilfePanel;
class VereineModel;

class TForm_System_loeschen_Verein_Jahr : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_loeschen_Verein_Jahr(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  // True after a deletion that ends the program; false on every show.
  bool BooleanLoeschungDurchgefuehrt = false;
  int IntegerUebergabeloeschBuchungsjahr = 0;
  QString StringUebergabeLoeschVereinsNummer;

  QStackedWidget* seiten = nullptr;
  // Year page 1.
  QWidget* SeiteJahr0 = nullptr;
  QLabel* TextJahr0Vereinsname = nullptr;
  QListWidget* ListBoxBuchungsjahre = nullptr;
  QPushButton* CornerButtonJahrloeschen0 = nullptr;
  QPushButton* CornerButtonAbbrechenJahr0 = nullptr;
  HilfePanel* hilfeJahre = nullptr;
  // Year page 2.
  QWidget* SeiteJahr1 = nullptr;
  QLabel* TextAchtungJahr0 = nullptr;
  QLabel* TextAchtungJahr1 = nullptr;
  QLineEdit* EditjahrBestaetigung = nullptr;
  QPushButton* CornerButtonLoeschenJahr = nullptr;
  QPushButton* CornerButtonAbbrechenJahr1 = nullptr;
  // Club page 1.
  QWidget* SeiteVerein0 = nullptr;
  QTableView* StringGridVereine = nullptr;
  QPushButton* CornerButtonVereinloeschen0 = nullptr;
  QPushButton* CornerButtonAbbrechenVerein0 = nullptr;
  HilfePanel* hilfeVereine = nullptr;
  // Club page 2.
  QWidget* SeiteVerein1 = nullptr;
  QLabel* TextAchtungVerein1 = nullptr;
  QLabel* TextAchtungVerein2 = nullptr;
  QLineEdit* Edit_Vereinbestaetigung = nullptr;
  QPushButton* CornerButtonloeschenVerein = nullptr;
  QPushButton* CornerButtonAbbrechenVerein1 = nullptr;

  VereineModel* vereineModel() const { return m_model; }
  // Dark-red header cells with white captions.
  void StringGridVereineDrawColumnHeader(QPainter* painter, const QRect& rect, int spalte) const;

 public slots:
  void FormShow() override;
  void CornerButtonJahrloeschen0Click();
  void CornerButtonLoeschenJahrClick();
  void CornerButtonVereinloeschen0Click();
  void CornerButtonloeschenVereinClick();
  void CornerButtonAbbrechenVereinClick();
  void FormClose();

 protected:
  void done(int r) override;

 private:
  VereineModel* m_model = nullptr;
  QList<int> m_jahre;  // newest first, as listed
};
