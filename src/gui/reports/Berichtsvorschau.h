#pragma once
// The report preview with its button bar: paints only the visible pages of the prepared
// report (cached per page), zooms, shows the outline, prints, writes a PDF and exports.
#include "report/Export.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {
class TForm_DataCon;
class FileChooser;
}

// The pages one under the other.
class Seitenflaeche : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit Seitenflaeche(QWidget* parent = nullptr);

  void setzen(std::shared_ptr<const zv::bericht::Seitenliste> l);
  void setzeZoom(double zoom);
  double zoom() const { return m_zoom; }
  // Zoom that fits a whole page or the page width into the view.
  double zoomGanzeSeite() const;
  double zoomSeitenbreite() const;

  int seite() const;  // the page at the top of the view, 0-based
  void zeigeSeite(int seite, int yHundertstel = 0);
  int gemalteSeiten() const { return m_gemalt; }  // pages painted since the report was set

 signals:
  void seiteGewechselt(int seite);
  void zoomSchritt(int richtung);  // Ctrl + mouse wheel

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  std::shared_ptr<const zv::bericht::Seitenliste> m_liste;
  double m_zoom = 1.0;
  QHash<int, QImage> m_cache;
  QList<int> m_cacheReihe;
  int m_gemalt = 0;

  double pixelProHundertstel() const;
  int seitenHoehe() const;
  int seitenBreite() const;
  void leisteSetzen();
};

class Berichtsvorschau : public QWidget {
  Q_OBJECT
 public:
  Berichtsvorschau(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl, QWidget* parent = nullptr);

  // Shows a prepared report (the previous one is cleared). name: the report's file name
  // without ending, for proposed file names ("Kontenplan").
  void zeigen(std::shared_ptr<const zv::bericht::Seitenliste> l, const QString& name);
  std::shared_ptr<const zv::bericht::Seitenliste> liste() const { return m_liste; }

  Seitenflaeche* flaeche() const { return m_flaeche; }
  QTreeWidget* gliederung() const { return m_gliederung; }
  QLabel* seitenAnzeige() const { return m_anzeige; }
  QToolButton* knopf(const char* name) const;

  // The export format chosen by the user ("XML", "RTF", ..., "None"); the export dialog
  // by default, replaceable for tests.
  std::function<QString()> formatWahl;
  // The proposed file name, e.g. "Kontenplan_4711_2024.pdf".
  QString dateiVorschlag(const QString& endung) const;

 signals:
  // Ctrl+Alt with the left button on "drucken": the designer's entry.
  void designerAngefordert();

 public slots:
  void SpeedButtonErsteClick();
  void SpeedButtonVorherigeClick();
  void SpeedButtonNaechsteClick();
  void SpeedButtonLetzteClick();
  void SpeedButton100ProzClick();
  void SpeedButtonGroesserClick();
  void SpeedButtonVerkleinernClick();
  void SpeedButtonGanzeSeiteClick();
  void SpeedButtonVolleBreiteClick();
  void SpeedButtonDruckenClick();
  void SpeedButtonPDFClick();
  void SpeedButtonXPSClick();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  enum class Modus { Faktor, GanzeSeite, Seitenbreite };
  zv::TForm_DataCon& m_dc;
  std::function<zv::FileChooser&()> m_dateiwahl;
  std::shared_ptr<const zv::bericht::Seitenliste> m_liste;
  QString m_name;
  Modus m_modus = Modus::Faktor;
  double m_faktor = 1.0;
  Seitenflaeche* m_flaeche = nullptr;
  QTreeWidget* m_gliederung = nullptr;
  QLabel* m_anzeige = nullptr;

  void zoomAnwenden();
  void anzeigeAktualisieren();
  void exportNach(zv::bericht::Exportformat f, const QString& filter);
};
