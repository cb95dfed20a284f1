/*
 * Shows a report's laid-out pages, prints them and exports them. Seitenflaeche stacks the pages of
 * a shared Seitenliste vertically in a scroll area and renders only the pages in view to images at
 * the current zoom, keeping a few of these images. Berichtsvorschau wraps the surface with a
 * button bar, an outline tree that jumps to positions in the pages, and shortcuts. It holds the
 * zoom mode (fixed factor, whole page or page width) and applies it to the surface. The surface in
 * turn reports page changes, which update the "Seite x von n" label. Until zeigen supplies a list,
 * navigation, printing and export do nothing.
 */
#include "gui/reports/Berichtsvorschau.h"

#include "common/Dateischreiben.h"
#include "common/Services.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "gui/common/Druckdatei.h"
#include "gui/reports/Unit_System_Bericht_Export.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

using namespace zv;
using namespace zv::bericht;

namespace {
constexpr int Abstand = 12;  // pixels between and around the pages
// At most this many rendered page images are kept; the image inserted first is removed first.
constexpr int CacheSeiten = 8;
// The smallest zoom factor; both the surface and the shrink button respect it.
constexpr double MinZoom = 0.25;
}  // namespace

// ---------- Seitenflaeche ----------

Seitenflaeche::Seitenflaeche(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("frxPreviewMain"));
  viewport()->setAutoFillBackground(true);
  QPalette p = viewport()->palette();
  // The grey shows in the gaps around and between the pages.
  p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  viewport()->setPalette(p);
}

// The cached images belong to the old pages, so they are dropped and the view returns to the top.
void Seitenflaeche::setzen(std::shared_ptr<const Seitenliste> l) {
  m_liste = std::move(l);
  m_cache.clear();
  m_cacheReihe.clear();
  m_gemalt = 0;
  leisteSetzen();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

// Page sizes are in hundredths of a millimetre, with 2540 of them per inch. At 96 dpi and zoom 1,
// a width of 21000 gives 21000 × 96 / 2540 ≈ 794 pixels.
double Seitenflaeche::pixelProHundertstel() const { return m_zoom * logicalDpiX() / 2540.0; }
int Seitenflaeche::seitenHoehe() const { return m_liste ? int(std::lround(m_liste->hoehe * pixelProHundertstel())) : 0; }
int Seitenflaeche::seitenBreite() const { return m_liste ? int(std::lround(m_liste->breite * pixelProHundertstel())) : 0; }

// The zoom is clamped to MinZoom, and an unchanged value returns early so the cache is kept.
// Scroll offsets scale with the zoom, so the current page is noted first and shown again
// afterwards.
void Seitenflaeche::setzeZoom(double zoom) {
  zoom = std::max(MinZoom, zoom);
  if (std::abs(zoom - m_zoom) < 1e-9) return;
  const int alteSeite = seite();
  m_zoom = zoom;
  m_cache.clear();
  m_cacheReihe.clear();
  leisteSetzen();
  zeigeSeite(alteSeite);
  viewport()->update();
}

// The largest factor at which a whole page fits both the width and the height of the viewport
// inside the margins. It is computed at zoom 1, independent of the current zoom.
double Seitenflaeche::zoomGanzeSeite() const {
  if (!m_liste) return 1.0;
  const double px = logicalDpiX() / 2540.0;
  return std::max(MinZoom, std::min((viewport()->width() - 2.0 * Abstand) / (m_liste->breite * px),
                                    (viewport()->height() - 2.0 * Abstand) / (m_liste->hoehe * px)));
}

double Seitenflaeche::zoomSeitenbreite() const {
  if (!m_liste) return 1.0;
  return std::max(MinZoom, (viewport()->width() - 2.0 * Abstand) / (m_liste->breite * logicalDpiX() / 2540.0));
}

void Seitenflaeche::leisteSetzen() {
  const int n = m_liste ? int(m_liste->seiten.size()) : 0;
  // Each page is followed by a gap, plus one gap at the top: 3 pages of 1000 px give 3 × 1012 + 12
  // = 3048, and the range is that minus the viewport height, never below 0.
  const int gesamt = n * (seitenHoehe() + Abstand) + Abstand;
  verticalScrollBar()->setRange(0, std::max(0, gesamt - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(std::max(20, seitenHoehe() / 20));
  const int breite = seitenBreite() + 2 * Abstand;
  horizontalScrollBar()->setRange(0, std::max(0, breite - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

int Seitenflaeche::seite() const {
  if (!m_liste || m_liste->seiten.empty()) return 0;
  const int h = seitenHoehe() + Abstand;
  // The current page is the one whose slot holds the point a third of a slot below the top of the
  // view. With 1012-pixel slots and a scroll value of 700, (700 + 337) / 1012 gives page index 1,
  // because a page scrolled two thirds away already counts as passed.
  return std::clamp((verticalScrollBar()->value() + h / 3) / std::max(1, h), 0, int(m_liste->seiten.size()) - 1);
}

void Seitenflaeche::zeigeSeite(int s, int yHundertstel) {
  if (!m_liste || m_liste->seiten.empty()) return;
  s = std::clamp(s, 0, int(m_liste->seiten.size()) - 1);
  // Without an offset the scroll value becomes s × (h + Abstand), so page 2 of 1000 px starts at
  // 2024. With an outline offset, a gap of Abstand is left above the target.
  const int y = Abstand + s * (seitenHoehe() + Abstand) + int(yHundertstel * pixelProHundertstel()) - (yHundertstel ? Abstand : 0);
  verticalScrollBar()->setValue(s == 0 && yHundertstel == 0 ? 0 : y - Abstand);
  emit seiteGewechselt(seite());
}

void Seitenflaeche::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // A new viewport size changes the scroll ranges and page steps, so they are recomputed.
  leisteSetzen();
}

void Seitenflaeche::scrollContentsBy(int, int) {
  // The offsets are ignored because paintEvent reads both scroll bars directly; the whole viewport
  // is repainted.
  viewport()->update();
  emit seiteGewechselt(seite());
}

void Seitenflaeche::wheelEvent(QWheelEvent* e) {
  // Ctrl+wheel gives one zoom step per event, whose direction follows the sign of the wheel turn,
  // and the view does not scroll.
  if (e->modifiers() & Qt::ControlModifier) {
    emit zoomSchritt(e->angleDelta().y() > 0 ? 1 : -1);
    e->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(e);
}

void Seitenflaeche::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  if (!m_liste) return;
  const int h = seitenHoehe(), b = seitenBreite();
  const int oben = verticalScrollBar()->value();
  const int x = std::max(Abstand, (viewport()->width() - b) / 2) - horizontalScrollBar()->value();
  // Painting starts at the first page reached by the scroll position and stops once a page's top
  // lies below the viewport, so only visible pages are rendered.
  const int erste = std::max(0, (oben - Abstand) / (h + Abstand));
  // The rendering resolution includes the device pixel ratio, so high-DPI screens get sharp
  // images; setting the ratio on the image makes drawImage fit it to the page's logical size.
  const double dpi = m_zoom * logicalDpiX() * devicePixelRatioF();
  for (int s = erste; s < int(m_liste->seiten.size()); ++s) {
    const int y = Abstand + s * (h + Abstand) - oben;
    if (y > viewport()->height()) break;
    auto it = m_cache.find(s);
    if (it == m_cache.end()) {
      QImage bild = seiteAlsBild(*m_liste, s, dpi);
      bild.setDevicePixelRatio(devicePixelRatioF());
      ++m_gemalt;
      it = m_cache.insert(s, std::move(bild));
      // The order of insertion drives the eviction. m_gemalt counts each fresh rendering.
      m_cacheReihe.append(s);
      while (m_cacheReihe.size() > CacheSeiten) m_cache.remove(m_cacheReihe.takeFirst());
    }
    // The shadow is drawn first, 3 pixels down and to the right, so the page image covers all of
    // it except the offset edge.
    p.fillRect(QRect(x + 3, y + 3, b, h), QColor(0, 0, 0, 60));
    p.drawImage(QRect(x, y, b, h), *it);
  }
}

// ---------- Berichtsvorschau ----------

Berichtsvorschau::Berichtsvorschau(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl, QWidget* parent)
    : QWidget(parent), m_dc(dc), m_dateiwahl(std::move(dateiwahl)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  auto* leiste = new QHBoxLayout;
  leiste->setSpacing(2);
  // Each button is given by its object name, its caption and its slot.
  struct K {
    const char* name;
    const char* text;
    void (Berichtsvorschau::*slot)();
  };
  const K knoepfe[] = {
      {"SpeedButtonErste", "erste Seite", &Berichtsvorschau::SpeedButtonErsteClick},
      {"SpeedButtonVorherige", "vorherige Seite", &Berichtsvorschau::SpeedButtonVorherigeClick},
      {"SpeedButtonNaechste", "nächste Seite", &Berichtsvorschau::SpeedButtonNaechsteClick},
      {"SpeedButtonLetzte", "letzte Seite", &Berichtsvorschau::SpeedButtonLetzteClick},
      {"SpeedButtonDrucken", "drucken", &Berichtsvorschau::SpeedButtonDruckenClick},
      {"SpeedButton100Proz", "Ansicht 100%", &Berichtsvorschau::SpeedButton100ProzClick},
      {"SpeedButtonGroesser", "Ansicht vergößern", &Berichtsvorschau::SpeedButtonGroesserClick},
      {"SpeedButtonVerkleinern", "Ansicht verkleinern", &Berichtsvorschau::SpeedButtonVerkleinernClick},
      {"SpeedButtonGanzeSeite", "Ansicht ganze Seite", &Berichtsvorschau::SpeedButtonGanzeSeiteClick},
      {"SpeedButtonVolleBreite", "Ansicht Seitenbreite", &Berichtsvorschau::SpeedButtonVolleBreiteClick},
      {"SpeedButtonPDF", "PDF erstellen", &Berichtsvorschau::SpeedButtonPDFClick},
      {"SpeedButtonXPS", "Bericht exportieren", &Berichtsvorschau::SpeedButtonXPSClick},
  };
  for (const K& k : knoepfe) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(k.name));
    // caption in two lines under each other, as on the seed's bar
    const QString caption = QString::fromUtf8(k.text);
    QString zweizeilig = caption;
    // The first space becomes a line break, so "erste Seite" shows as "erste" over "Seite"; the
    // tooltip keeps the caption on one line.
    if (const qsizetype leer = caption.indexOf(QLatin1Char(' ')); leer > 0) zweizeilig[leer] = QLatin1Char('\n');
    b->setText(zweizeilig);
    b->setToolTip(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setProperty("rolle", QStringLiteral("vorschauleiste"));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, k.slot);
    leiste->addWidget(b);
    // Only the print button gets the filter; it is what eventFilter watches for Ctrl+Alt clicks.
    if (qstrcmp(k.name, "SpeedButtonDrucken") == 0) b->installEventFilter(this);
  }
  leiste->addStretch(1);
  m_anzeige = new QLabel(this);
  m_anzeige->setObjectName(QStringLiteral("SeitenAnzeige"));
  m_anzeige->setStyleSheet(QStringLiteral("font-size: 8pt;"));
  leiste->addWidget(m_anzeige);
  l->addLayout(leiste);

  auto* teiler = new QSplitter(this);
  m_gliederung = new QTreeWidget(teiler);
  m_gliederung->setObjectName(QStringLiteral("Gliederung"));
  m_gliederung->setHeaderHidden(true);
  m_flaeche = new Seitenflaeche(teiler);
  teiler->addWidget(m_gliederung);
  teiler->addWidget(m_flaeche);
  // The page surface takes all extra width; the outline starts at 180 pixels.
  teiler->setStretchFactor(1, 1);
  teiler->setSizes({180, 800});
  l->addWidget(teiler, 1);

  connect(m_flaeche, &Seitenflaeche::seiteGewechselt, this, &Berichtsvorschau::anzeigeAktualisieren);
  connect(m_flaeche, &Seitenflaeche::zoomSchritt, this, [this](int r) {
    // Ctrl+wheel steps run through the same slots as the buttons, so they share the factor logic.
    r > 0 ? SpeedButtonGroesserClick() : SpeedButtonVerkleinernClick();
  });
  connect(m_gliederung, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
    // Each outline item holds its page in UserRole and the offset within the page in UserRole+1,
    // both set in zeigen.
    m_flaeche->zeigeSeite(i->data(0, Qt::UserRole).toInt(), i->data(0, Qt::UserRole + 1).toInt());
  });

  auto kurz = [this](const QKeySequence& k, auto slot) {
    // The shortcuts work while the focus is anywhere in this widget or its children. Ctrl+=
    // enlarges as well, for keyboards where + needs Shift.
    auto* s = new QShortcut(k, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, slot);
  };
  kurz(QKeySequence(Qt::Key_PageDown), &Berichtsvorschau::SpeedButtonNaechsteClick);
  kurz(QKeySequence(Qt::Key_PageUp), &Berichtsvorschau::SpeedButtonVorherigeClick);
  kurz(QKeySequence::Print, &Berichtsvorschau::SpeedButtonDruckenClick);
  kurz(QKeySequence(Qt::CTRL | Qt::Key_Plus), &Berichtsvorschau::SpeedButtonGroesserClick);
  kurz(QKeySequence(Qt::CTRL | Qt::Key_Equal), &Berichtsvorschau::SpeedButtonGroesserClick);
  kurz(QKeySequence(Qt::CTRL | Qt::Key_Minus), &Berichtsvorschau::SpeedButtonVerkleinernClick);

  // The default chooser opens the export dialog and returns its choice text, which
  // SpeedButtonXPSClick compares with its format tokens.
  formatWahl = [this] {
    TForm_System_Bericht_Export d(m_dc, this);
    d.exec();
    return d.String_Export_Auswahl;
  };
  anzeigeAktualisieren();
}

QToolButton* Berichtsvorschau::knopf(const char* name) const { return findChild<QToolButton*>(QString::fromLatin1(name)); }

void Berichtsvorschau::zeigen(std::shared_ptr<const Seitenliste> l, const QString& name) {
  m_liste = std::move(l);
  m_name = name;
  m_flaeche->setzen(m_liste);
  m_gliederung->clear();
  if (m_liste) {
    std::vector<QTreeWidgetItem*> pfad;
    for (const Gliederungspunkt& g : m_liste->gliederung) {
      // pfad holds the latest item at each level. For level e it is cut to e−1 entries and
      // trailing empty slots are dropped, so the new item becomes a child of the nearest remaining
      // ancestor, or a top-level item. Levels 1, 2, 2, 1 give A, B under A, C under A, then D at
      // the top; a level 3 right after A also lands under A.
      pfad.resize(size_t(std::max(0, g.ebene - 1)));
      while (!pfad.empty() && !pfad.back()) pfad.pop_back();
      auto* i = pfad.empty() ? new QTreeWidgetItem(m_gliederung) : new QTreeWidgetItem(pfad.back());
      i->setText(0, g.text);
      i->setData(0, Qt::UserRole, g.seite);
      i->setData(0, Qt::UserRole + 1, g.y);
      pfad.push_back(i);
    }
  }
  // The tree is hidden when the report has no outline entries.
  m_gliederung->setVisible(m_liste && !m_liste->gliederung.empty());
  // Whole page and page width depend on the new page size, so the current mode is applied again.
  zoomAnwenden();
  anzeigeAktualisieren();
}

void Berichtsvorschau::anzeigeAktualisieren() {
  const int n = m_liste ? int(m_liste->seiten.size()) : 0;
  m_anzeige->setText(n ? QStringLiteral("Seite %1 von %2").arg(m_flaeche->seite() + 1).arg(n) : QString());
}

void Berichtsvorschau::zoomAnwenden() {
  switch (m_modus) {
    case Modus::Faktor: m_flaeche->setzeZoom(m_faktor); break;
    case Modus::GanzeSeite: m_flaeche->setzeZoom(m_flaeche->zoomGanzeSeite()); break;
    case Modus::Seitenbreite: m_flaeche->setzeZoom(m_flaeche->zoomSeitenbreite()); break;
  }
  anzeigeAktualisieren();
}

void Berichtsvorschau::SpeedButtonErsteClick() { m_flaeche->zeigeSeite(0); }
void Berichtsvorschau::SpeedButtonVorherigeClick() { m_flaeche->zeigeSeite(m_flaeche->seite() - 1); }
void Berichtsvorschau::SpeedButtonNaechsteClick() { m_flaeche->zeigeSeite(m_flaeche->seite() + 1); }
void Berichtsvorschau::SpeedButtonLetzteClick() {
  if (m_liste) m_flaeche->zeigeSeite(int(m_liste->seiten.size()) - 1);
}

void Berichtsvorschau::SpeedButton100ProzClick() {
  m_modus = Modus::Faktor;
  m_faktor = 1.0;
  zoomAnwenden();
}
void Berichtsvorschau::SpeedButtonGroesserClick() {
  // From a fitted mode the step starts at the zoom actually shown: a whole page at 0.62 becomes
  // 0.87.
  m_faktor = (m_modus == Modus::Faktor ? m_faktor : m_flaeche->zoom()) + 0.25;
  m_modus = Modus::Faktor;
  zoomAnwenden();
}
void Berichtsvorschau::SpeedButtonVerkleinernClick() {
  // never below a quarter: the page must stay visible
  m_faktor = std::max(MinZoom, (m_modus == Modus::Faktor ? m_faktor : m_flaeche->zoom()) - 0.25);
  m_modus = Modus::Faktor;
  zoomAnwenden();
}
void Berichtsvorschau::SpeedButtonGanzeSeiteClick() {
  m_modus = Modus::GanzeSeite;
  zoomAnwenden();
}
void Berichtsvorschau::SpeedButtonVolleBreiteClick() {
  m_modus = Modus::Seitenbreite;
  zoomAnwenden();
}

bool Berichtsvorschau::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    const auto mods = m->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Ctrl+Alt+left click without Shift on the print button asks for the designer instead; the
    // event is consumed, so nothing is printed.
    if (m->button() == Qt::LeftButton && mods == (Qt::ControlModifier | Qt::AltModifier)) {
      emit designerAngefordert();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void Berichtsvorschau::SpeedButtonDruckenClick() {
  if (!m_liste || m_liste->seiten.empty()) return;
  QPrinter drucker(QPrinter::HighResolution);
  drucker.setPageSize(QPageSize(QPageSize::A4));
  // The printer is set to A4 with the orientation taken from the page's proportions, and to
  // full-page mode so that positions count from the paper's edge.
  drucker.setPageOrientation(m_liste->breite > m_liste->hoehe ? QPageLayout::Landscape : QPageLayout::Portrait);
  drucker.setFullPage(true);
  drucker.setDocName(m_liste->titel);
  drucker.setFromTo(1, int(m_liste->seiten.size()));
  QPrintDialog dialog(&drucker, this);
  dialog.setWindowTitle(QStringLiteral("Drucken"));
  if (dialog.exec() != QDialog::Accepted) return;
  Druckdatei datei;
  // Druckdatei is prepared only after the dialog is accepted; a non-empty text refuses printing
  // and is shown.
  if (const QString nein = datei.vorbereiten(m_dc, drucker); !nein.isEmpty()) {
    m_dc.meldungen().info(nein);
    return;
  }
  int von = 0, bis = int(m_liste->seiten.size()) - 1;
  // The dialog counts pages from 1 and the list from 0; the range is cut to the pages that exist.
  if (drucker.printRange() == QPrinter::PageRange) {
    von = std::max(0, drucker.fromPage() - 1);
    bis = std::min(bis, drucker.toPage() - 1);
  }
  QPainter p;
  if (!p.begin(&drucker)) {
    m_dc.meldungen().info(Druckdatei::druckerNichtBereit());
    return;
  }
  // the page's top left corner, whatever margins the printer cannot print
  const QRectF papier = drucker.paperRect(QPrinter::DevicePixel);
  const QRectF seite = drucker.pageRect(QPrinter::DevicePixel);
  p.translate(papier.left() - seite.left(), papier.top() - seite.top());
  for (int s = von; s <= bis; ++s) {
    // A new sheet is requested only between pages; if one fails, painting ends and an incomplete
    // printout is reported.
    if (s > von && !drucker.newPage()) {
      p.end();
      m_dc.meldungen().info(Druckdatei::ausdruckUnvollstaendig());
      return;
    }
    seiteMalen(p, *m_liste, s, drucker.resolution());
  }
  if (!p.end() || drucker.printerState() == QPrinter::Error) {
    m_dc.meldungen().info(Druckdatei::ausdruckUnvollstaendig());
    return;
  }
  // The print file is taken over only after painting ended without a printer error.
  if (const QString fehler = datei.uebernehmen(); !fehler.isEmpty()) m_dc.meldungen().info(fehler);
}

QString Berichtsvorschau::dateiVorschlag(const QString& endung) const {
  // The name is made of the report name, or "Bericht", then the club number and the year, joined
  // by underscores.
  QString name = (m_name.isEmpty() ? QStringLiteral("Bericht") : m_name) + QLatin1Char('_') + m_dc.StringAktVereinsNummer +
                 QLatin1Char('_') + QString::number(m_dc.IntegerAktJahr);
  // the club number comes from data: keep the name inside its folder
  for (QChar& c : name)
    if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-')) c = QLatin1Char('_');
  return name + QLatin1Char('.') + endung;
}

void Berichtsvorschau::exportNach(Exportformat f, const QString& filter) {
  if (!m_liste) return;
  const QString datei = m_dateiwahl().speichern(QStringLiteral("Bericht speichern"), dateiVorschlag(dateiendung(f)), filter);
  if (datei.isEmpty()) return;
  // The file dialog asked about the chosen name; page images and pictures have names of their own.
  QStringList vorhanden;
  // Only targets other than the chosen name are asked about, because the save dialog already asked
  // about that one. One existing file is named; for several, the first, the last and the count are
  // named.
  for (const QString& z : zieldateien(*m_liste, f, datei))
    if (z != datei && QFileInfo::exists(z)) vorhanden << QDir::toNativeSeparators(z);
  if (!vorhanden.isEmpty()) {
    const QString welche = vorhanden.size() == 1
                               ? QStringLiteral("Die Datei „%1“ gibt es schon. Soll sie ersetzt werden?").arg(vorhanden.first())
                               : QStringLiteral("Die Dateien „%1“ bis „%2“ gibt es schon (%3 Dateien). Sollen sie ersetzt werden?")
                                     .arg(vorhanden.first(), vorhanden.last())
                                     .arg(vorhanden.size());
    if (!m_dc.meldungen().frage(welche)) return;
  }
  // The wait cursor is restored whatever the export's result; a failure only shows its message.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // author: the user who made it
  const auto e = exportieren(*m_liste, f, datei, {m_liste->titel, m_dc.StringBenutzerName}, schreibschutz(m_dc));
  QApplication::restoreOverrideCursor();
  if (!e.ok) m_dc.meldungen().info(e.fehler);
}

void Berichtsvorschau::SpeedButtonPDFClick() { exportNach(Exportformat::Pdf, QStringLiteral("PDF-Datei (*.pdf)")); }

void Berichtsvorschau::SpeedButtonXPSClick() {
  if (!m_liste) return;
  // The dialog's token is mapped to a format and a file filter. Any other answer, including "None"
  // when no chooser is set, exports nothing.
  const QString wahl = formatWahl ? formatWahl() : QStringLiteral("None");
  static const std::pair<const char*, std::pair<Exportformat, const char*>> formate[] = {
      {"XML", {Exportformat::Xml, "XML-Tabelle (*.xml)"}},   {"RTF", {Exportformat::Rtf, "RTF-Dokument (*.rtf)"}},
      {"CSV", {Exportformat::Csv, "CSV-Datei (*.csv)"}},     {"TXT", {Exportformat::Txt, "Textdatei (*.txt)"}},
      {"JPG", {Exportformat::Jpg, "JPEG-Bild (*.jpg)"}},     {"BMP", {Exportformat::Bmp, "BMP-Bild (*.bmp)"}},
      {"HTML", {Exportformat::Html, "HTML-Seite (*.html)"}}, {"XLSX", {Exportformat::Xlsx, "Excel-Arbeitsmappe (*.xlsx)"}}};
  for (const auto& [token, ziel] : formate)
    if (wahl == QLatin1String(token)) {
      exportNach(ziel.first, QString::fromUtf8(ziel.second));
      return;
    }
}
