#pragma once
// Financial-account picker: the year's financial accounts with their status; books on
// an opened account or leads into opening it.
#include "gui/common/BelvoroDialog.h"

class QLabel;
class QPainter;
class QPushButton;
class QTableView;
class HilfePanel;
class KontenModel;

class TForm_Buchung_FinKto_Wechsel : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_FinKto_Wechsel(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  KontenModel* kontenModel() const { return m_model; }
  bool StringGrid_KontenDrawColumnHeader(QPainter* painter, const QRect& rect, int spalte) const;
  // Title of the help panel; the callers change it while they show the picker.
  QString TextTopic1() const;
  void TextTopic1Setzen(const QString& titel);

  QLabel* LabelListe = nullptr;
  QTableView* StringGrid_Konten = nullptr;
  QPushButton* CornerButtonBebuchen = nullptr;
  QPushButton* CornerButtonKontenVerwalten = nullptr;
  QPushButton* CornerButtonKontenplanDrucken = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonBebuchenClick();
  void MyOwnDblClick();
  void CornerButtonKontenVerwaltenClick();
  void CornerButtonKontenplanDruckenClick();
  void CornerButtonAbbrechenClick();

 protected:
  bool eventFilter(QObject* objekt, QEvent* event) override;

 private:
  void schliessenMit(const QString& token);

  KontenModel* m_model = nullptr;
};
