/*
 * Shows a report template as a page and edits it in place. Entwurf holds the data; this widget
 * turns it into a one-page Seitenliste painted by seiteMalen, and turns mouse, key and drop input
 * into Entwurf calls. Lengths are in template units, 2540 to the inch, converted by px and
 * hundertstel. m_bandOben caches each band's top and is rebuilt by neuAufbauen whenever Entwurf
 * emits geaendert. A drag only records m_versatz while the mouse moves and reaches Entwurf once,
 * on release.
 */
#include "gui/reports/designer/Entwurfsflaeche.h"

#include "report/Aufbereitung.h"
#include "report/Export.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <cmath>

using namespace zv::bericht;

namespace {
constexpr int Griff = 7;  // size of the resize handle, pixels
}

Entwurfsflaeche::Entwurfsflaeche(Entwurf& entwurf, QWidget* parent) : QWidget(parent), m_e(entwurf) {
  setObjectName(QStringLiteral("Entwurfsflaeche"));
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setMouseTracking(true);
  connect(&m_e, &Entwurf::geaendert, this, [this] {
    // indices of a removed object or band are no longer valid
    QList<ObjektRef> bleibt;
    for (const ObjektRef& r : m_auswahl)
      if (m_e.objekt(r)) bleibt << r;
    // The band selection also counts as changed when the selected band no longer exists.
    const bool anders = bleibt != m_auswahl || m_band >= int(m_e.vorlage().baender.size());
    m_auswahl = bleibt;
    if (m_band >= int(m_e.vorlage().baender.size())) m_band = -1;
    neuAufbauen();
    if (anders) emit auswahlGeaendert();
  });
  neuAufbauen();
}

// Pixels per template unit: at zoom 1 and 96 dpi, 1000 units give 1000 * 96 / 2540 = 37.8, so px
// returns 38.
double Entwurfsflaeche::skala() const { return m_zoom * logicalDpiX() / 2540.0; }
int Entwurfsflaeche::px(int h) const { return int(std::lround(h * skala())); }
int Entwurfsflaeche::hundertstel(int p) const { return int(std::lround(p / skala())); }

void Entwurfsflaeche::setzeZoom(double zoom) {
  m_zoom = std::clamp(zoom, 0.25, 4.0);
  neuAufbauen();
}

void Entwurfsflaeche::neuAufbauen() {
  const Vorlage& v = m_e.vorlage();
  m_bandOben.clear();
  int y = v.seite.randOben;
  for (const Band& b : v.baender) {
    // A label stripe of height Beschriftung sits above each band, so a band's top lies below its
    // stripe.
    y += Beschriftung;
    m_bandOben.push_back(y);
    y += b.hoehe;
  }
  // The drawn page grows beyond the paper height when the bands do not fit.
  m_seitenHoehe = std::max(v.seite.hoehe(), y + v.seite.randUnten);

  // the objects as a prepared page: texts show what is written in them
  m_liste = Seitenliste();
  m_liste.breite = v.seite.breite();
  m_liste.hoehe = m_seitenHoehe;
  m_liste.seiten.emplace_back();
  Seite& s = m_liste.seiten.front();
  for (size_t bi = 0; bi < v.baender.size(); ++bi)
    for (const Objekt& o : v.baender[bi].objekte) {
      Stil st = stilVon(o, m_liste.bilder);
      st.format.clear();  // the designer shows the expression text, not a formatted value
      Primitiv p;
      p.art = PrimArt(int(o.art));
      p.x = v.seite.randLinks + o.x;
      p.y = m_bandOben[bi] + o.y;
      p.b = o.breite;
      p.h = o.hoehe;
      // The index of the style that is appended below, so each primitive gets its own style.
      p.stil = quint16(m_liste.stile.size());
      p.band = v.baender[bi].art;
      if (o.art == ObjektArt::Text) {
        p.textStart = qint32(s.texte.size());
        p.textLaenge = qint32(o.inhalt.size());
        s.texte += o.inhalt;
      }
      m_liste.stile.push_back(std::move(st));
      s.prims.push_back(p);
    }
  // One extra pixel keeps the right and bottom border lines of the page inside the widget.
  setFixedSize(px(v.seite.breite()) + 1, px(m_seitenHoehe) + 1);
  update();
}

QRect Entwurfsflaeche::seitenRect(int x, int y, int b, int h) const {
  // Both corners are rounded on their own, so objects that touch in template units also touch on
  // screen.
  return QRect(QPoint(px(x), px(y)), QPoint(px(x + b), px(y + h)));
}

QRect Entwurfsflaeche::seitenRechteck() const { return seitenRect(0, 0, m_e.vorlage().seite.breite(), m_seitenHoehe); }

QRect Entwurfsflaeche::bandRechteck(int band) const {
  const Vorlage& v = m_e.vorlage();
  if (band < 0 || size_t(band) >= m_bandOben.size()) return {};
  return seitenRect(v.seite.randLinks, m_bandOben[size_t(band)],
                    v.seite.breite() - v.seite.randLinks - v.seite.randRechts, v.baender[size_t(band)].hoehe);
}

QRect Entwurfsflaeche::beschriftungRechteck(int band) const {
  const Vorlage& v = m_e.vorlage();
  if (band < 0 || size_t(band) >= m_bandOben.size()) return {};
  return seitenRect(v.seite.randLinks, m_bandOben[size_t(band)] - Beschriftung,
                    v.seite.breite() - v.seite.randLinks - v.seite.randRechts, Beschriftung);
}

QRect Entwurfsflaeche::objektRechteck(ObjektRef r) const {
  const Objekt* o = m_e.objekt(r);
  if (!o || size_t(r.band) >= m_bandOben.size()) return {};
  // normalized keeps a usable rectangle for negative widths or heights.
  return seitenRect(m_e.vorlage().seite.randLinks + o->x, m_bandOben[size_t(r.band)] + o->y, o->breite, o->hoehe)
      .normalized();
}

// The label stripe belongs to the band below it; a y past a band's bottom edge or in no band gives
// -1.
int Entwurfsflaeche::bandBei(int y) const {
  for (size_t i = 0; i < m_bandOben.size(); ++i)
    if (y >= m_bandOben[i] - Beschriftung && y < m_bandOben[i] + m_e.vorlage().baender[i].hoehe) return int(i);
  return -1;
}

// An explicitly chosen band wins, then the band of the first selected object, then the first band.
int Entwurfsflaeche::zielBand() const {
  if (m_band >= 0) return m_band;
  if (!m_auswahl.isEmpty()) return m_auswahl.first().band;
  return m_e.vorlage().baender.empty() ? -1 : 0;
}

void Entwurfsflaeche::waehlen(const QList<ObjektRef>& objekte, int band) {
  m_auswahl = objekte;
  // Choosing objects drops the band selection; the band is kept only for an empty object list.
  m_band = objekte.isEmpty() ? band : -1;
  update();
  emit auswahlGeaendert();
}

void Entwurfsflaeche::paintEvent(QPaintEvent*) {
  const Vorlage& v = m_e.vorlage();
  QPainter p(this);
  p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
  p.fillRect(seitenRechteck(), Qt::white);

  // bands: label stripe, content and the draggable lower edge
  const QFont klein(font().family(), 8);
  for (size_t i = 0; i < v.baender.size(); ++i) {
    const QRect l = beschriftungRechteck(int(i));
    const QRect b = bandRechteck(int(i));
    const bool gewaehlt = m_band == int(i);
    p.fillRect(l, gewaehlt ? QColor(0xB0, 0xC4, 0xDE) : QColor(0xE4, 0xE4, 0xE4));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setFont(klein);
    p.drawText(l.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandBezeichnung(v.baender[i]));
    p.fillRect(b, gewaehlt ? QColor(0xF2, 0xF6, 0xFB) : QColor(0xFC, 0xFC, 0xFC));
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DashLine));
    p.drawLine(b.bottomLeft(), b.bottomRight());
  }
  // the printable area
  p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
  p.drawRect(seitenRect(v.seite.randLinks, v.seite.randOben, v.seite.breite() - v.seite.randLinks - v.seite.randRechts,
                        m_seitenHoehe - v.seite.randOben - v.seite.randUnten));

  // the objects through the preview's paint routine, with a faint outline to find them
  seiteMalen(p, m_liste, 0, m_zoom * logicalDpiX());
  p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  for (size_t bi = 0; bi < v.baender.size(); ++bi)
    for (size_t oi = 0; oi < v.baender[bi].objekte.size(); ++oi)
      if (v.baender[bi].objekte[oi].art != ObjektArt::Linie) p.drawRect(objektRechteck({int(bi), int(oi)}));

  // selection, moved by a running drag
  const QPoint d(px(m_versatz.x()), px(m_versatz.y()));
  for (const ObjektRef& r : m_auswahl) {
    QRect q = objektRechteck(r);
    if (m_modus == Modus::Ziehen) q.translate(d);
    if (m_modus == Modus::Groesse) q.adjust(0, 0, d.x(), d.y());
    p.setPen(QPen(QColor(0x1E, 0x5A, 0xC8), 1));
    p.drawRect(q.adjusted(-1, -1, 1, 1));
    if (m_auswahl.size() == 1)
      p.fillRect(QRect(q.bottomRight() - QPoint(Griff / 2, Griff / 2), QSize(Griff, Griff)), QColor(0x1E, 0x5A, 0xC8));
  }
  if (m_modus == Modus::BandHoehe && m_ziehBand >= 0) {
    const QRect b = bandRechteck(m_ziehBand);
    p.setPen(QPen(QColor(0x1E, 0x5A, 0xC8), 1));
    p.drawLine(b.left(), b.bottom() + d.y(), b.right(), b.bottom() + d.y());
  }
}

void Entwurfsflaeche::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus();
  m_start = e->position().toPoint();
  m_versatz = {};
  const Vorlage& v = m_e.vorlage();
  // the resize handle of a single selected object
  if (m_auswahl.size() == 1) {
    const QRect q = objektRechteck(m_auswahl.first());
    // The hit area is twice the drawn handle and centred on the corner, so the handle is easier to
    // grab.
    if (QRect(q.bottomRight() - QPoint(Griff, Griff), QSize(2 * Griff, 2 * Griff)).contains(m_start)) {
      m_modus = Modus::Groesse;
      return;
    }
  }
  // objects, the topmost first
  for (int bi = int(v.baender.size()) - 1; bi >= 0; --bi)
    for (int oi = int(v.baender[size_t(bi)].objekte.size()) - 1; oi >= 0; --oi) {
      const ObjektRef r{bi, oi};
      if (!objektRechteck(r).adjusted(-2, -2, 2, 2).contains(m_start)) continue;
      if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
        QList<ObjektRef> a = m_auswahl;
        if (a.contains(r)) a.removeAll(r);
        else a << r;
        waehlen(a);
        m_modus = Modus::Nichts;
        return;
      }
      // A click inside an existing multiple selection keeps it, so the whole group is dragged.
      if (!m_auswahl.contains(r)) waehlen({r});
      m_modus = Modus::Ziehen;
      return;
    }
  // a band's lower edge
  for (size_t bi = 0; bi < v.baender.size(); ++bi) {
    const QRect b = bandRechteck(int(bi));
    // A band edge is caught within 3 pixels above or below it.
    if (std::abs(m_start.y() - b.bottom()) <= 3 && m_start.x() >= b.left() && m_start.x() <= b.right()) {
      m_ziehBand = int(bi);
      m_modus = Modus::BandHoehe;
      waehlen({}, int(bi));
      return;
    }
  }
  m_modus = Modus::Nichts;
  // A click on empty space selects the band under the cursor, or nothing outside all bands.
  waehlen({}, bandBei(hundertstel(m_start.y())));
}

void Entwurfsflaeche::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (m_modus == Modus::Nichts) {
    // show where a band edge can be dragged
    bool kante = false;
    for (size_t bi = 0; bi < m_bandOben.size(); ++bi) {
      const QRect b = bandRechteck(int(bi));
      if (std::abs(pos.y() - b.bottom()) <= 3 && pos.x() >= b.left() && pos.x() <= b.right()) kante = true;
    }
    setCursor(kante ? Qt::SizeVerCursor : Qt::ArrowCursor);
    return;
  }
  const QPoint d = pos - m_start;
  // The total offset since the press is snapped in template units, not each single mouse step.
  m_versatz = QPoint(m_e.einrasten(hundertstel(d.x())), m_e.einrasten(hundertstel(d.y())));
  // Band heights only change vertically.
  if (m_modus == Modus::BandHoehe) m_versatz.setX(0);
  update();
}

void Entwurfsflaeche::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const Modus modus = m_modus;
  const QPoint d = m_versatz;
  m_modus = Modus::Nichts;
  m_versatz = {};
  // A click without movement leaves the template untouched.
  if (d.isNull()) {
    update();
    return;
  }
  switch (modus) {
    case Modus::Ziehen: {
      // a single object dropped on another band moves into it
      if (m_auswahl.size() == 1) {
        const ObjektRef r = m_auswahl.first();
        const Objekt* o = m_e.objekt(r);
        // The band is chosen by where the object's new top edge lands on the page.
        const int yNeu = m_bandOben[size_t(r.band)] + o->y + d.y();
        const int ziel = bandBei(yNeu);
        if (ziel >= 0 && ziel != r.band) {
          const ObjektRef neu =
              m_e.geometrieSetzen(r, QRect(o->x + d.x(), std::max(0, yNeu - m_bandOben[size_t(ziel)]), o->breite, o->hoehe), ziel);
          waehlen({neu});
          return;
        }
      }
      m_e.verschieben(m_auswahl, d.x(), d.y());
      break;
    }
    case Modus::Groesse: m_e.groesseAendern(m_auswahl, d.x(), d.y()); break;
    case Modus::BandHoehe:
      if (m_ziehBand >= 0) m_e.bandHoeheSetzen(m_ziehBand, m_e.vorlage().baender[size_t(m_ziehBand)].hoehe + d.y());
      break;
    case Modus::Nichts: break;
  }
  update();
}

void Entwurfsflaeche::keyPressEvent(QKeyEvent* e) {
  const int schritt = m_e.raster ? Entwurf::Rasterweite : 10;
  int dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Left: dx = -schritt; break;
    case Qt::Key_Right: dx = schritt; break;
    case Qt::Key_Up: dy = -schritt; break;
    case Qt::Key_Down: dy = schritt; break;
    case Qt::Key_Delete:
      if (!m_auswahl.isEmpty()) {
        // The selection is copied because waehlen replaces it; it is cleared before the deletion
        // so that no stale index stays selected.
        const auto a = m_auswahl;
        waehlen({});
        m_e.loeschen(a);
      }
      return;
    default: QWidget::keyPressEvent(e); return;
  }
  if (m_auswahl.isEmpty()) return;
  // Shift with an arrow key resizes by one step instead of moving.
  if (e->modifiers() & Qt::ShiftModifier) m_e.groesseAendern(m_auswahl, dx, dy);
  else m_e.verschieben(m_auswahl, dx, dy);
}

void Entwurfsflaeche::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasFormat(QLatin1String(FeldMime))) e->acceptProposedAction();
}

void Entwurfsflaeche::dragMoveEvent(QDragMoveEvent* e) {
  // A drop is offered only over a band, since a field needs a band to go into.
  if (e->mimeData()->hasFormat(QLatin1String(FeldMime)) && bandBei(hundertstel(e->position().toPoint().y())) >= 0)
    e->acceptProposedAction();
  else e->ignore();
}

void Entwurfsflaeche::dropEvent(QDropEvent* e) {
  const QStringList teile = QString::fromUtf8(e->mimeData()->data(QLatin1String(FeldMime))).split(QLatin1Char('\n'));
  const QPoint pos = e->position().toPoint();
  const int band = bandBei(hundertstel(pos.y()));
  // The payload must have exactly two lines; any other payload or a drop outside all bands is
  // ignored.
  if (teile.size() != 2 || band < 0) return;
  // Coordinates become offsets from the left margin and the band's top, clamped to 0 so a drop in
  // the margin or label stripe still lands inside the band.
  const int x = std::max(0, hundertstel(pos.x()) - m_e.vorlage().seite.randLinks);
  const int y = std::max(0, hundertstel(pos.y()) - m_bandOben[size_t(band)]);
  const ObjektRef r = m_e.feldEinfuegen(band, teile[0], teile[1], x, y);
  e->acceptProposedAction();
  waehlen({r});
}
