#pragma once
// Confirmation of a booking before it is written: the entry once more, read-only.
#include "bookings/Buchungen.h"
#include "gui/common/BelvoroDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TForm_Buchung_Buchungsbestaetigung : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_Buchungsbestaetigung(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  // The entry and the sphere amounts as the entry form shows them (I, W, Z, V), and the names
  // of the receipt files saved with it (the line shows only when there are some).
  void setzen(const zv::Buchungseingabe& e, const std::array<QString, 4>& betraege, bool vierBereiche,
              const QStringList& belege = {});

  QLabel* TextTitel = nullptr;
  QLabel* TextUntertitel = nullptr;
  QLineEdit* EditBeleg = nullptr;
  QLineEdit* EditDatum = nullptr;
  QLineEdit* EditBetrag = nullptr;
  QLabel* TextBetragArt = nullptr;  // "Einnahme" or "Ausgabe"
  QLineEdit* EditGegenkonto = nullptr;
  QLineEdit* EditKontenbezeichnung = nullptr;
  QLineEdit* EditBemerkung = nullptr;
  QLabel* TextBelege = nullptr;
  QLineEdit* EditBelege = nullptr;
  std::array<QLineEdit*, 4> EditAnteil{};  // I, W, Z, V
  std::array<QLineEdit*, 4> EditBetragBereich{};
  std::array<QWidget*, 4> ZeileBereich{};
  QPushButton* CornerButtonBuchen = nullptr;
  QPushButton* CornerButtonAendern = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonBuchenClick();
  void CornerButtonAendernClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
