#pragma once
// The club's tax data as issuer of donation receipts.
#include "gui/common/BelvoroDialog.h"
#include "zuwendungen/Zuwendungen.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TForm_Zuwendungen_Steuerdaten : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Zuwendungen_Steuerdaten(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QLineEdit *EditName, *EditStrasse, *EditPlz, *EditOrt, *EditFinanzamt, *EditSteuernummer, *EditZeitraum, *EditUnterschriftOrt,
      *EditZweckNummern, *EditZweckeSatzung;
  QComboBox* ComboBescheid;
  QCheckBox *CheckAnlage, *CheckBeitraege, *CheckMaschinell, *CheckFreizeitkultur;
  QLineEdit* EditBescheidDatum;
  QPlainTextEdit* EditZwecke;
  QLabel* LabelGueltig;

 public slots:
  void FormShow() override;
  void SpeichernClick();
  void AbbrechenClick();
  void gueltigkeitZeigen();
  // Fees may be confirmed only where § 10b Abs. 1 Satz 8 EStG allows it; ticking it otherwise
  // says why and leaves it off.
  void beitraegePruefen();

 private:
  zv::zuwendungen::Steuerdaten eingabe() const;
};
