#pragma once
// "Kontoauszug importieren": file choice, the CSV column mapping with its preview, and the
// review grid from which the checked lines are booked.
#include "gui/common/BelvoroDialog.h"
#include "import/Kontoauszugimport.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class ImportpostenModel;

namespace zv {
class FileChooser;
}

class TForm_Buchung_CsvZuordnung : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_CsvZuordnung(zv::TForm_DataCon& dc, QWidget* parent = nullptr);
  void vorbereiten(const QByteArray& daten, const zv::import::CsvZuordnung& z);
  zv::import::CsvZuordnung zuordnung() const;

 public slots:
  void VorschauAktualisieren();
  void ButtonOKClick();

 private:
  QByteArray m_daten;
  zv::import::CsvZuordnung m_layout;  // the mapping the dialog was opened with
  QComboBox *m_trenner, *m_kodierung, *m_vorlage;
  QCheckBox* m_komma;
  QSpinBox* m_kopf;
  QList<QComboBox*> m_spalten;  // date, value date, amount, purpose, name, IBAN, reference, text, info
  QTableWidget* m_vorschau;
  QLabel* m_fehler;
};

class TForm_Buchung_Kontoauszug : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_Kontoauszug(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl, QWidget* parent = nullptr);

  // The whole command: true when lines were booked (the caller rebuilds the list).
  bool KontoauszugImportieren();
  // Reads the file and fills the grid; false (after a message) when there is nothing to review.
  bool dateiLaden(const QString& pfad);
  // A file of several bank accounts: only the statements of the current financial account's one.
  bool nurAuszuegeDesKontos(zv::import::Leseergebnis& gelesen);
  ImportpostenModel* model() const { return m_model; }
  QTableView* grid() const { return m_grid; }
  QString hinweis() const;
  QString abgleich() const;
  // The financial account that receives the lines.
  int zielkonto() const { return m_konto; }
  void zielkontoWaehlen(int konto);

 public slots:
  void ButtonBuchenClick();
  // The statement as PDF or picture, attached to every row booked from here (optional).
  void ButtonAuszugsbelegClick();
  void ButtonOhneBelegClick();
  void RegelAusZeile(int zeile, const QString& stichwort);
  // Escape and "Abbrechen": the assignments made here are discarded only after a question.
  void reject() override;

 protected:
  // Shown modally; tests answer without a window.
  virtual bool pruefungZeigen() { return exec() == Accepted; }
  virtual std::optional<zv::import::CsvZuordnung> csvZuordnungZeigen(const QByteArray& daten,
                                                                      const zv::import::CsvZuordnung& z);
  virtual QString stichwortFragen(const QString& vorschlag);

 private:
  void kontextmenue(const QPoint& pos);
  void anzeigen();
  void neuAufbauen();
  // The booking itself, after the account and the duplicates were confirmed.
  void buchen();

  std::function<zv::FileChooser&()> m_dateiwahl;
  ImportpostenModel* m_model;
  QTableView* m_grid;
  QLabel* m_kopf;
  QLabel* m_abgleich;
  QComboBox* m_kontowahl;
  QString m_datei;
  zv::import::Leseergebnis m_gelesen;
  zv::import::Kontozuordnung m_zuordnung;
  int m_konto = 0;
  std::optional<zv::import::Saldo> m_endsaldo;
  bool m_gebucht = false;
  std::optional<zv::import::Auszugsbeleg> m_auszugsbeleg;
  QLabel* m_belegText;
  QPushButton* m_ohneBeleg;
};
