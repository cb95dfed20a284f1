#pragma once
// The window "Zuwendungen": the year's donations with donor and receipt status, the register
// of receipts, the donors and which accounts hold donations. Every action calls core and
// shows what it answers.
#include "common/Services.h"
#include "gui/common/BelvoroDialog.h"
#include "report/Seiten.h"
#include "zuwendungen/Register.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

class TForm_Zuwendungen : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Zuwendungen(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl, QWidget* parent = nullptr);

  QTabWidget* Reiter = nullptr;
  QLabel* LabelStand = nullptr;
  QLabel* LabelSperre = nullptr;
  QTableView *TabelleZuwendungen = nullptr, *TabelleRegister = nullptr, *TabelleSpender = nullptr, *TabelleKonten = nullptr;
  QStandardItemModel *ModelZuwendungen = nullptr, *ModelRegister = nullptr, *ModelSpender = nullptr, *ModelKonten = nullptr;
  QLineEdit* EditSuche = nullptr;

  // What the window asks the treasurer; tests replace them.
  std::function<bool(zv::zuwendungen::Spender&)> spenderDialog;  // edit a donor; false: cancelled
  // 0: cancelled; `vorschlag` is preselected (0: none).
  std::function<qint64(const QString& frage, qint64 vorschlag)> spenderWahl;
  // Null: cancelled; empty (not null): accepted without text.
  std::function<QString(const QString& frage, const QString& vorgabe)> textFrage;
  std::function<bool(QDate& von, QDate& bis)> zeitraumDialog;
  std::function<bool(zv::zuwendungen::Sachangaben&)> sachDialog;
  std::function<void(const QString& titel, std::shared_ptr<const zv::bericht::Seitenliste>)> berichtZeigen;
  // The receipt as it will print, with the question whether to issue it; false: not issued.
  std::function<bool(const QString& titel, std::shared_ptr<const zv::bericht::Seitenliste>, const QString& frage)> vorschauFrage;

 public slots:
  void FormShow() override;
  void aktualisieren();
  // --- donations
  void SpenderZuordnenClick();
  void SpenderAusBuchungClick();
  void AusschliessenClick();
  void EinzelbestaetigungClick();
  void SammelbestaetigungClick();
  void SachzuwendungClick();
  // --- register
  void KopieSpeichernClick();
  void StornierenClick();
  void NeuAusstellenClick();
  void ZuwendungslisteClick();
  void AbstimmungClick();
  // --- donors
  void SpenderNeuClick();
  void SpenderAendernClick();
  void DublettenClick();
  // --- accounts and tax data
  void KontoartSetzen(int zeile, zv::zuwendungen::Zuwendungsart art);
  void SteuerdatenClick();
  void SchliessenClick();

 private:
  qint64 markierteBuchung() const;
  qint64 markierteBestaetigung() const;
  qint64 markierterSpender() const;
  void ausgestellt(const QString& fehler, const QString& nummer, const QByteArray& pdf);
  // Shows the draft as it will print and asks; then issues it. Nothing is issued on "Abbrechen".
  void vorschauUndAusstellen(const zv::zuwendungen::Entwurf& e, const QString& frage);
  void pdfSpeichern(const QByteArray& pdf, const QString& vorschlag);
  void bericht(const QString& vorlage, const QString& titel);
  QPushButton* knopf(const QString& text, const char* name, void (TForm_Zuwendungen::*slot)());

  std::function<zv::FileChooser&()> m_dateiwahl;
  QList<zv::zuwendungen::Zuwendungsbuchung> m_buchungen;
  QList<zv::zuwendungen::Bestaetigung> m_register;
  QList<zv::zuwendungen::Spender> m_spender;
  QList<std::pair<int, QString>> m_konten;
};
