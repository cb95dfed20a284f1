#pragma once
// The budget window: one row per nominal account of the year, the plan typed into the grid
// as amounts are typed into the booking entry (Enter moves down, Escape asks before it drops
// changes), the planned result per sphere shown as it is typed; start, save, approve,
// supplementary budget, print. Older versions are shown read-only.
#include "gui/common/BelvoroDialog.h"
#include "haushalt/Haushalt.h"

#include <QMap>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TForm_Haushalt_Beschluss;

class TForm_Haushaltsplan : public BelvoroDialog {
  Q_OBJECT
 public:
  // `drucken`: shows a report ("Haushaltsplan.fr3", "Soll-Ist-Vergleich.fr3") of a version.
  using Drucken = std::function<void(const QString& vorlage, int version)>;
  TForm_Haushaltsplan(zv::TForm_DataCon& dc, Drucken drucken, QWidget* parent = nullptr);

  // Shows the window's own small dialogs (the main window's DialogZeigen; tests answer them).
  std::function<void(QDialog&)> zeigen;

  void FormShow() override;
  bool geaendert() const { return m_geaendert; }
  QTableWidget* tabelle() const { return m_tabelle; }
  // The planned result as shown below the grid.
  QString ergebnisText() const;

  enum Spalte { Konto, Name, Plan, Anteile, Unter, BereichI, BereichW, BereichV, BereichZ, Ist1, Ist2, Ist3, Spaltenzahl };

  // The cell's text typed by the user: checked as the booking entry checks an amount (or the
  // shares), taken into the line, or refused with the booking entry's message. True when taken.
  bool eingabe(int zeile, int spalte, const QString& text);
  // While a plan amount is typed: the result as it would be with it.
  void vorschau(int zeile, const QString& text);

 public slots:
  void ButtonNeuClick();
  void ButtonSpeichernClick();
  void ButtonBeschliessenClick();
  void ButtonNachtragClick();
  void ButtonVerwerfenClick();
  void ButtonUnterpositionenClick();
  void ButtonDruckenClick();
  void ButtonSollIstClick();

 protected:
  void reject() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void laden(std::optional<int> version = std::nullopt);
  void zeileZeigen(int zeile);
  // Why the text cannot go into the cell (the booking entry's words), empty when it can.
  QString eingabeFehler(int spalte, const QString& text, std::optional<zv::Anteile>* anteile = nullptr) const;
  void ergebnisZeigen(const std::optional<std::pair<int, zv::Geld>>& vorschau = std::nullopt);
  bool bearbeitbar() const;
  bool aenderungenBehandeln();  // false: the user keeps editing
  zv::haushalt::Planzeile* linie(int zeile);
  void knoepfe();
  void mitDatum(TForm_Haushalt_Beschluss& d, const std::function<void()>& schritt);
  void drucken(const QString& vorlage);

  Drucken m_drucken;
  QList<zv::haushalt::Planenkonto> m_konten;
  QList<zv::haushalt::Planversion> m_versionen;
  std::optional<zv::haushalt::Planversion> m_plan;  // the version shown
  QMap<int, zv::haushalt::Planzeile> m_zeilen;      // by account, as edited
  QMap<int, std::array<qint64, 4>> m_ist[3];        // the last three years
  bool m_geaendert = false;
  bool m_laden = false;
  bool m_stumm = false;  // a refusal is being shown: the editor's commit on losing focus is ignored

  QLabel* m_stand = nullptr;
  QLabel* m_ergebnis = nullptr;
  QComboBox* m_version = nullptr;
  QTableWidget* m_tabelle = nullptr;
  QPushButton *m_neu = nullptr, *m_speichern = nullptr, *m_beschliessen = nullptr, *m_nachtrag = nullptr,
              *m_verwerfen = nullptr, *m_unter = nullptr, *m_drucken_ = nullptr, *m_sollIst = nullptr;
};
