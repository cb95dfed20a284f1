#pragma once
// Counter-account picker of the booking entry: takes an account over into the entry,
// or leads into opening a financial account or into chart maintenance.
#include "gui/common/BelvoroDialog.h"

class QLabel;
class QPainter;
class QPushButton;
class QTableView;
class HilfePanel;
class KontenModel;

class TForm_Buchung_Konto_Auswaehlen : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_Konto_Auswaehlen(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  KontenModel* kontenModel() const { return m_model; }
  bool StringGrid_KontenDrawColumnHeader(QPainter* painter, const QRect& rect, int spalte) const;

  // Reads the list: for a booking being entered every account but its financial
  // account; after chart maintenance all accounts below 999.
  void KontenLesen(bool nachKontenpflege);
  // Reads the list again the way it was last read (an account was opened).
  void KontenNeuLesen();

  QLabel* LabelListe = nullptr;
  QTableView* StringGrid_Konten = nullptr;
  QPushButton* CornerButtonKtoUebernehmen = nullptr;
  QPushButton* CornerButtonFinKtoEroeffnen = nullptr;
  QPushButton* CornerButtonKontenVerwalten = nullptr;
  QPushButton* CornerButtonDrucken = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonKtoUebernehmenClick();
  void CornerButtonFinKtoEroeffnenClick();
  void CornerButtonKontenVerwaltenClick();
  void CornerButtonDruckenClick();
  void CornerButtonAbbrechenClick();

 private:
  void schliessenMit(const QString& token);

  KontenModel* m_model = nullptr;
  bool m_nachKontenpflege = false;
};
