#pragma once
// The tax view of the club-year: reserves (form, dissolve, list), the opening carry-forward
// of funds, the nominal accounts marked as capital or sports events, and the tax limits with
// the treasurer's corrections.
#include "gui/common/BelvoroDialog.h"
#include "steuer/Ruecklagen.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

class TForm_Steuer : public BelvoroDialog {
  Q_OBJECT
 public:
  explicit TForm_Steuer(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QTabWidget* Reiter;
  // reserves
  QTableWidget *GridRuecklagen, *GridBewegungen;
  QLineEdit *EditBezeichnung, *EditZweck, *EditDatum, *EditBetrag, *EditText, *EditPlan, *EditZeitraum;
  QComboBox *ComboArt, *ComboRuecklage;
  QLabel* LabelRahmen;
  // opening carry-forward
  QTableWidget* GridVortrag;
  QLabel* LabelVortrag;
  // accounts
  QTableWidget* GridKonten;
  // limits
  QTableWidget* GridGrenzen;
  QLineEdit *EditGrenzwert, *EditNotiz;

 public slots:
  void FormShow() override;
  void RuecklageAnlegenClick();
  void BildenClick();
  void AufloesenClick();
  void ZuruecknehmenClick();
  void VortragSpeichernClick();
  void GrenzeKorrigierenClick();
  void GrenzeZuruecksetzenClick();

 private:
  QWidget* baueRuecklagen();
  QWidget* baueVortrag();
  QWidget* baueKonten();
  QWidget* baueGrenzen();
  void ruecklagenLesen();
  void vortragLesen();
  void kontenLesen();
  void grenzenLesen();
  void eintragen(bool bilden);
  // An amount as the booking entry reads it; the message shown and nothing returned when wrong.
  std::optional<qint64> betrag(const QString& text);
  QList<zv::steuer::Bewegung> m_bewegungen;
  bool m_kontenLesen = false;
};
