#pragma once
// The opening balance of a financial account: opening the account, changing the amount
// of an unlocked opening booking, or correcting a locked one by reversal.
#include "gui/common/BelvoroDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class HilfePanel;

class TForm_Buchung_Konto_Eroeffnen : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_Konto_Eroeffnen(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  // State of the unit; the dialog lives as long as the program run. Callers set the
  // mode ("Eröffnung", "Ändern", "Stornierung") before showing the dialog.
  QString StringStatusEroeffnen = QStringLiteral("Eröffnung");
  double FloatEroeffnungsbetrag = 0;

  // Modes "Ändern" and "Stornierung": the opening booking to change, its account line
  // and its current amount, set by the booking list before the dialog is shown.
  void EroeffnungsbuchungSetzen(qint64 schluessel, const QString& kontozeile, const QString& betrag);
  qint64 eroeffnungsbuchung() const { return m_schluessel; }

  QLineEdit* EditEroeffnungssaldo = nullptr;
  QLabel* TextKontoNr = nullptr;
  QLabel* TextKontoBezeichnung = nullptr;
  QPushButton* CornerButtonOK = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  HilfePanel* hilfe = nullptr;  // its title is Text34Topic

 public slots:
  void FormShow() override;
  void EditEroeffnungssaldoExit();
  void CornerButtonOKClick();
  void CornerButtonAbbrechenClick();

 protected:
  bool eventFilter(QObject* objekt, QEvent* event) override;

 private:
  qint64 m_schluessel = 0;
};
