#pragma once
// The report designer: the page with its bands and objects, the field list of the datasets,
// the properties of the selection, a preview over the current data, undo and saving.
#include "report/Entwurf.h"
#include "report/Seiten.h"
#include "reports/Datenquelle.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QFormLayout;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QWidget;
class Entwurfsflaeche;
class Seitenflaeche;

namespace zv {
class TForm_DataCon;
class FileChooser;
class Schreibschutz;
}

class Berichtsdesigner : public QDialog {
  Q_OBJECT
 public:
  enum class Schliessen { Speichern, Verwerfen, Abbrechen };

  Berichtsdesigner(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl, const QString& datei,
                   const zv::bericht::Vorlage& vorlage, QWidget* parent = nullptr);
  ~Berichtsdesigner() override;

  // Loads the template; a fault is shown (naming the file and line) and nothing opens.
  static std::unique_ptr<Berichtsdesigner> oeffnen(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl,
                                                   const QString& datei, QWidget* parent = nullptr);

  zv::bericht::Entwurf& entwurf() { return *m_entwurf; }
  Entwurfsflaeche* flaeche() const { return m_flaeche; }
  QWidget* eigenschaften() const { return m_eigenschaften; }
  QTreeWidget* feldliste() const { return m_feldliste; }
  QAction* aktion(const char* name) const;
  bool gespeichert() const { return m_gespeichert; }  // the template file was written at least once
  const QString& datei() const { return m_datei; }

  // The question on closing with unsaved changes; replaceable for tests.
  std::function<Schliessen()> schliessenFrage;
  // The bookings for the preview tab (empty: the report shows no bookings).
  std::function<std::unique_ptr<zv::berichte::Datenquelle>()> buchungen;

 public slots:
  bool speichern();
  void speichernUnter();
  zv::Schreibschutz schutz() const;
  void mitgelieferteLaden();
  void kopieren();
  void einfuegen();
  void loeschen();
  void neuesObjekt(int art);  // zv::bericht::ObjektArt
  void bandHinzufuegen(int art);  // zv::bericht::BandArt
  void bandEntfernen();
  void ausrichten(int wie);  // zv::bericht::Ausrichten
  void vorschauAktualisieren();
  void reject() override;

 private:
  zv::TForm_DataCon& m_dc;
  std::function<zv::FileChooser&()> m_dateiwahl;
  QString m_datei;
  std::unique_ptr<zv::bericht::Entwurf> m_entwurf;
  Entwurfsflaeche* m_flaeche = nullptr;
  QTreeWidget* m_feldliste = nullptr;
  QWidget* m_eigenschaften = nullptr;
  QFormLayout* m_form = nullptr;
  QLabel* m_eigenschaftenTitel = nullptr;
  QTabWidget* m_tabs = nullptr;
  Seitenflaeche* m_vorschau = nullptr;
  bool m_gespeichert = false;

  void titelSetzen();
  void eigenschaftenAufbauen();
  void objektEigenschaften(zv::bericht::ObjektRef r);
  void bandEigenschaften(int band);
  void seitenEigenschaften();
};
