#pragma once
// The page of the designer at its real size: margins, the bands as labelled stripes one
// under the other and the objects as the preview paints them. Select, move and resize with
// mouse and keys, drag a band's lower edge, drop fields from the field list.
#include "report/Entwurf.h"
#include "report/Seiten.h"

#include <QWidget>

// Mime type of a field dragged from the field list: "Datensatz\nFELD".
inline constexpr char FeldMime[] = "application/x-belvoro-feld";

class Entwurfsflaeche : public QWidget {
  Q_OBJECT
 public:
  static constexpr int Beschriftung = 450;  // height of a band's label stripe, 1/100 mm

  explicit Entwurfsflaeche(zv::bericht::Entwurf& entwurf, QWidget* parent = nullptr);

  const QList<zv::bericht::ObjektRef>& auswahl() const { return m_auswahl; }
  int band() const { return m_band; }  // selected band, -1: the page
  // The band new objects go to: the selected one, that of the first selected object, or the first.
  int zielBand() const;
  void waehlen(const QList<zv::bericht::ObjektRef>& objekte, int band = -1);

  void setzeZoom(double zoom);
  double zoom() const { return m_zoom; }

  // Geometry on the widget, for tests and the mouse.
  QRect objektRechteck(zv::bericht::ObjektRef r) const;
  QRect bandRechteck(int band) const;  // the band's content, below its label
  QRect beschriftungRechteck(int band) const;
  QRect seitenRechteck() const;

 signals:
  void auswahlGeaendert();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  enum class Modus { Nichts, Ziehen, Groesse, BandHoehe };
  zv::bericht::Entwurf& m_e;
  QList<zv::bericht::ObjektRef> m_auswahl;
  int m_band = -1;
  double m_zoom = 1.0;
  std::vector<int> m_bandOben;  // top of each band's content on the page, 1/100 mm
  int m_seitenHoehe = 0;
  zv::bericht::Seitenliste m_liste;  // the objects as one page, for the paint routine
  Modus m_modus = Modus::Nichts;
  QPoint m_start;
  QPoint m_versatz;  // drag distance, 1/100 mm
  int m_ziehBand = -1;

  double skala() const;  // pixels per 1/100 mm
  int px(int hundertstel) const;
  int hundertstel(int pixel) const;
  void neuAufbauen();
  int bandBei(int yHundertstel) const;  // band whose label or content holds y, -1: none
  QRect seitenRect(int x, int y, int b, int h) const;
};
