/*
 * Dialog that lists a booking's receipts and shows the one selected. listeLaden reads the
 * booking's header line and its receipts. belegZeigen checks the selected receipt's content again
 * (type, hash, format) and loads it as a PDF document or an image. seiteZeigen renders the current
 * page at the current zoom, and knoepfeSetzen enables the buttons from that state. Attaching (by
 * button or drop), removing, saving a copy and printing go through zv::belege or Druckdatei, and
 * changes reload the list and set m_geaendert. The page, page count, content and document are
 * reset for each selection, while the zoom is kept.
 */
#include "gui/belege/Belegfenster.h"

#include "bookings/Buchungen.h"
#include "common/Formate.h"
#include "common/Services.h"
#include "data/Unit_DataCon.h"
#include "gui/belege/Belegablage.h"
#include "gui/belege/Belegmarke.h"
#include "gui/common/Druckdatei.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Each click multiplies or divides the zoom by 1.25 within [0.25, 4.0]. From 1.0, six steps up
// give 1.25^6 ≈ 3.81, and the seventh is clamped to 4.0.
constexpr double ZoomSchritt = 1.25;
constexpr double ZoomMin = 0.25;
constexpr double ZoomMax = 4.0;

// A page or picture drawn at no more pixels than a receipt's picture may have: the zoom of a
// large page costs no more memory than the largest picture.
QSize gedeckelt(QSizeF s) {
  // Both sides are scaled by sqrt(limit / area), so the area drops to the limit and the aspect
  // ratio is kept. With a limit of 1,000,000, a 2000×2000 size gets a factor of 0.5 and becomes
  // 1000×1000. expandedTo keeps at least 1×1 for empty sizes.
  const double punkte = s.width() * s.height();
  const double grenze = double(zv::belege::grenzen::Bildpunkte);
  if (punkte > grenze) s *= std::sqrt(grenze / punkte);
  return s.toSize().expandedTo(QSize(1, 1));
}

// Below 1 MiB the size is shown in whole KB, above it in MB with one decimal, using German decimal
// commas: 3000 bytes give 2.93, shown as "3 KB"; 1,572,864 bytes give "1,5 MB".
QString groesseText(qint64 bytes) {
  const QLocale de(QLocale::German);
  if (bytes < 1024 * 1024) return de.toString(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
  return de.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

}  // namespace

Belegfenster::Belegfenster(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl, QWidget* parent)
    : BelvoroDialog(dc, QSize(1000, 720), parent), m_dateiwahl(std::move(dateiwahl)) {
  setObjectName(QStringLiteral("Belegfenster"));
  // Without this, drops on the dialog never reach dropEvent.
  setAcceptDrops(true);
  auto* haupt = new QVBoxLayout(this);
  m_kopf = new QLabel(this);
  m_kopf->setObjectName(QStringLiteral("TextBuchung"));
  m_kopf->setTextFormat(Qt::PlainText);
  m_kopf->setProperty("rolle", QStringLiteral("feldtitel"));
  haupt->addWidget(m_kopf);

  auto* mitte = new QHBoxLayout;
  auto* linkeSpalte = new QWidget(this);
  linkeSpalte->setFixedWidth(300);
  auto* links = new QVBoxLayout(linkeSpalte);
  links->setContentsMargins(0, 0, 0, 0);
  links->addWidget(feldTitel(QStringLiteral("Belege der Buchung"), this));
  m_liste = new QListWidget(this);
  m_liste->setObjectName(QStringLiteral("ListeBelege"));
  m_liste->setWordWrap(true);
  links->addWidget(m_liste, 1);
  QLabel* notiz = feldNotiz(QStringLiteral("Dateien (PDF, JPEG, PNG, TIFF) können auch hierher gezogen werden."), this);
  notiz->setWordWrap(true);
  links->addWidget(notiz);
  m_anhaengen = dialogKnopf(QStringLiteral("Beleg anhängen …"), "ButtonAnhaengen", this);
  m_entfernen = dialogKnopf(QStringLiteral("Beleg entfernen"), "ButtonEntfernen", this);
  m_speichern = dialogKnopf(QStringLiteral("Kopie speichern …"), "ButtonSpeichern", this);
  m_drucken = dialogKnopf(QStringLiteral("Drucken …"), "ButtonDrucken", this);
  for (QPushButton* b : {m_anhaengen, m_entfernen, m_speichern, m_drucken}) links->addWidget(b);
  mitte->addWidget(linkeSpalte);

  auto* rechts = new QVBoxLayout;
  auto* leiste = new QHBoxLayout;
  m_zurueck = dialogKnopf(QStringLiteral("◀ Zurück"), "ButtonZurueck", this);
  m_seitenText = new QLabel(this);
  m_seitenText->setObjectName(QStringLiteral("TextSeite"));
  m_seitenText->setAlignment(Qt::AlignCenter);
  m_seitenText->setMinimumWidth(200);
  m_vor = dialogKnopf(QStringLiteral("Vor ▶"), "ButtonVor", this);
  m_kleiner = dialogKnopf(QStringLiteral("− Kleiner"), "ButtonKleiner", this);
  m_groesser = dialogKnopf(QStringLiteral("+ Größer"), "ButtonGroesser", this);
  m_zurueck->setToolTip(QStringLiteral("Vorige Seite"));
  m_vor->setToolTip(QStringLiteral("Nächste Seite"));
  m_kleiner->setToolTip(QStringLiteral("Verkleinern"));
  m_groesser->setToolTip(QStringLiteral("Vergrößern"));
  for (QPushButton* k : {m_zurueck, m_vor, m_kleiner, m_groesser}) k->setMinimumWidth(110);
  for (QWidget* w : std::initializer_list<QWidget*>{m_zurueck, m_seitenText, m_vor}) leiste->addWidget(w);
  leiste->addStretch(1);
  leiste->addWidget(m_kleiner);
  leiste->addWidget(m_groesser);
  rechts->addLayout(leiste);
  m_flaeche = new QScrollArea(this);
  m_flaeche->setObjectName(QStringLiteral("Belegansicht"));
  m_flaeche->setAlignment(Qt::AlignCenter);
  m_flaeche->setBackgroundRole(QPalette::Dark);
  // The label is parentless until setWidget takes it. With setWidgetResizable(false) it keeps the
  // size seiteZeigen gives it, so large pages get scrollbars.
  m_ansicht = new QLabel;
  m_ansicht->setAlignment(Qt::AlignCenter);
  m_ansicht->setObjectName(QStringLiteral("Beleganzeige"));
  m_flaeche->setWidget(m_ansicht);
  m_flaeche->setWidgetResizable(false);
  rechts->addWidget(m_flaeche, 1);
  mitte->addLayout(rechts, 1);
  haupt->addLayout(mitte, 1);

  auto* unten = new QHBoxLayout;
  unten->addStretch(1);
  auto* schliessen = dialogKnopf(QStringLiteral("Schließen"), "ButtonSchliessen", this);
  unten->addWidget(schliessen);
  haupt->addLayout(unten);

  connect(m_anhaengen, &QPushButton::clicked, this, &Belegfenster::ButtonAnhaengenClick);
  connect(m_entfernen, &QPushButton::clicked, this, &Belegfenster::ButtonEntfernenClick);
  connect(m_speichern, &QPushButton::clicked, this, &Belegfenster::ButtonSpeichernClick);
  connect(m_drucken, &QPushButton::clicked, this, &Belegfenster::ButtonDruckenClick);
  // ButtonDruckenClick only calls this callable and prints nothing when it is unset or returns
  // false because the dialog was cancelled.
  m_druckdialog = [this](QPrinter& drucker) {
    QPrintDialog dialog(&drucker, this);
    dialog.setWindowTitle(QStringLiteral("Beleg drucken"));
    return dialog.exec() == QDialog::Accepted;
  };
  connect(m_vor, &QPushButton::clicked, this, &Belegfenster::ButtonVorClick);
  connect(m_zurueck, &QPushButton::clicked, this, &Belegfenster::ButtonZurueckClick);
  connect(m_groesser, &QPushButton::clicked, this, &Belegfenster::ButtonGroesserClick);
  connect(m_kleiner, &QPushButton::clicked, this, &Belegfenster::ButtonKleinerClick);
  connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
  // listeLaden blocks this signal while it rebuilds the list, so a refill does not redraw for each
  // step.
  connect(m_liste, &QListWidget::currentRowChanged, this, [this] { belegZeigen(); });
}

Belegfenster::~Belegfenster() = default;

void Belegfenster::buchungSetzen(qint64 schluessel) {
  m_buchung = schluessel;
  // A new booking starts with no recorded change.
  m_geaendert = false;
  listeLaden();
}

void Belegfenster::FormShow() { listeLaden(); }

void Belegfenster::listeLaden() {
  // The row is remembered so it can be selected again after the rebuild: with five receipts and a
  // previous row of 7, the clamp selects 4; with no previous selection (-1), it selects 0.
  const int vorher = m_liste->currentRow();
  {
    const QSignalBlocker sperre(m_liste);
    m_liste->clear();
    m_belege.clear();
    try {
      const zv::BuchungZeile b = zv::buchungLesen(m_dc, m_buchung);
      m_kopf->setText(QStringLiteral("Beleg %1 vom %2   %3 €   %4 %5   %6%7")
                          .arg(b.BELEGNUMMER)
                          .arg(zv::formatDatum(b.DATUM), zv::formatBetragVorzeichen(b.BETRAG.toDouble()))
                          .arg(b.GEGENKONTONUMMER)
                          .arg(b.GEGENKONTOBEZEICHNUNG, b.BEMERKUNG.trimmed(),
                               b.istFestgeschrieben() ? QStringLiteral("   (festgeschrieben)") : QString()));
      m_belege = zv::belege::belegeDerBuchung(m_dc, m_buchung);
    } catch (const std::exception& e) {
      // m_belege was cleared before the try, so after an error the list stays empty.
      m_kopf->clear();
      fehlerZeigen(e);
    }
    for (const zv::belege::Beleg& b : m_belege) {
      QString zeile = QStringLiteral("%1\n%2, %3, %4").arg(b.DATEINAME, groesseText(b.GROESSE),
                                                           zv::formatDatum(b.ANGELEGT_DATUM), b.ANGELEGT_VON);
      if (b.nachtraeglich()) zeile += QStringLiteral("\nnachträglich am %1").arg(zv::formatDatum(b.NACHTRAEGLICH_DATUM));
      auto* item = new QListWidgetItem(belegmarke(), zeile, m_liste);
      item->setToolTip(QStringLiteral("SHA-256: %1").arg(b.HASH));
    }
  }
  // Once the blocker is gone, setCurrentRow signals belegZeigen. The explicit call below also
  // covers an empty list, where no row change is signalled.
  if (!m_belege.isEmpty()) m_liste->setCurrentRow(std::clamp(vorher, 0, int(m_belege.size()) - 1));
  belegZeigen();
}

const zv::belege::Beleg* Belegfenster::gewaehlt() const {
  const int r = m_liste->currentRow();
  // Null for no selection (-1) or a row past m_belege, so callers test the pointer before use.
  return r >= 0 && r < m_belege.size() ? &m_belege[r] : nullptr;
}

void Belegfenster::belegZeigen() {
  // The document is released before the buffer it reads, and the buffer before m_inhalt is
  // replaced below.
  m_pdf.reset();
  m_puffer.reset();
  m_bild = QImage();
  m_seite = 0;
  m_seitenzahl = 0;
  m_grund.clear();
  const zv::belege::Beleg* b = gewaehlt();
  if (b) {
    m_inhalt = zv::belege::inhalt(m_dc, b->HASH);
    // A stored receipt is checked like a new one before it is drawn: it may come from a restore.
    const auto art = zv::belege::artNachMimeTyp(b->DATEITYP);
    // Checked in order: an unknown MIME type, then missing content or a hash mismatch, then
    // artPruefen, whose empty result means the receipt is displayable.
    m_grund = !art ? QStringLiteral("Die Art der Datei ist unbekannt.")
                   : m_inhalt.isEmpty() || zv::belege::sha256(m_inhalt) != b->HASH
                       ? QStringLiteral("Der Inhalt fehlt in der Datenbank oder ist beschädigt.")
                       : zv::belege::artPruefen(*art, b->DATEINAME, m_inhalt);
    if (!m_grund.isEmpty()) {
      // Refused content is dropped, so nothing unchecked is rendered; the page count stays 0.
      m_inhalt.clear();
    } else if (b->DATEITYP == QLatin1String("application/pdf")) {
      // The buffer reads m_inhalt in place, so m_inhalt must not change while m_pdf exists.
      m_puffer = std::make_unique<QBuffer>(&m_inhalt);
      m_puffer->open(QIODevice::ReadOnly);
      m_pdf = std::make_unique<QPdfDocument>();
      m_pdf->load(m_puffer.get());
      // A PDF that fails to load counts as zero pages, which leaves printing and zoom disabled.
      m_seitenzahl = m_pdf->status() == QPdfDocument::Status::Ready ? m_pdf->pageCount() : 0;
    } else {
      m_bild = QImage::fromData(m_inhalt);
      m_seitenzahl = m_bild.isNull() ? 0 : 1;
    }
  }
  seiteZeigen();
}

void Belegfenster::seiteZeigen() {
  QImage bild;
  if (m_pdf && m_seitenzahl > 0) {
    const QSizeF punkte = m_pdf->pagePointSize(m_seite);
    // 96 dpi at 100 %.
    const QSize pixel = gedeckelt(punkte * (96.0 / 72.0) * m_zoom);
    bild = m_pdf->render(m_seite, pixel);
    if (!bild.isNull()) {
      // PDF pages without a background are transparent.
      QImage weiss(bild.size(), QImage::Format_RGB32);
      weiss.fill(Qt::white);
      QPainter p(&weiss);
      p.drawImage(0, 0, bild);
      p.end();
      bild = weiss;
    }
  } else if (!m_bild.isNull()) {
    bild = m_bild.scaled(gedeckelt(QSizeF(m_bild.size()) * m_zoom), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  if (bild.isNull()) {
    m_ansicht->setPixmap({});
    // The message depends on why there is no image: no receipt selected, no known reason, or the
    // stored reason with its paragraph breaks turned into line breaks.
    m_ansicht->setText(!gewaehlt()          ? QStringLiteral("Dieser Buchung ist noch kein Beleg angehängt.")
                       : m_grund.isEmpty() ? QStringLiteral("Beleg kann nicht angezeigt werden.")
                                           : QStringLiteral("Beleg kann nicht angezeigt werden.\n\n%1").arg(m_grund.replace(QStringLiteral("\r\r"), QStringLiteral("\n"))));
    // A reason is a paragraph: broken to the width of the view.
    m_ansicht->setWordWrap(true);
    // At least 200 px, otherwise the viewport width minus 24. heightForWidth sizes the label for
    // the wrapped text, since the scroll area does not resize it.
    const int breite = std::max(200, m_flaeche->viewport()->width() - 24);
    m_ansicht->resize(breite, m_ansicht->heightForWidth(breite));
  } else {
    m_ansicht->setText({});
    m_ansicht->setWordWrap(false);
    m_ansicht->setPixmap(QPixmap::fromImage(bild));
    // The label takes the image's size, so the scroll area can scroll over it.
    m_ansicht->resize(bild.size());
  }
  // With page index 0 of 3 and zoom 1.25, this reads "Seite 1 von 3   (125 %)".
  m_seitenText->setText(m_seitenzahl > 0
                            ? QStringLiteral("Seite %1 von %2   (%3 %)").arg(m_seite + 1).arg(m_seitenzahl).arg(qRound(m_zoom * 100))
                            : QString());
  knoepfeSetzen();
}

void Belegfenster::knoepfeSetzen() {
  const zv::belege::Beleg* b = gewaehlt();
  // Enabled for a locked booking's receipt too: the click says why it stays.
  m_entfernen->setEnabled(b);
  // The tooltip only appears when the receipt cannot be removed.
  m_entfernen->setToolTip(b && !zv::belege::entfernbar(m_dc, *b)
                              ? QStringLiteral("Belege festgeschriebener Buchungen können nicht entfernt werden.")
                              : QString());
  m_speichern->setEnabled(b);
  // Printing needs a renderable page. Back and forward follow the page bounds: on page index 2 of
  // 3, Vor is disabled.
  m_drucken->setEnabled(m_seitenzahl > 0);
  m_zurueck->setEnabled(m_seite > 0);
  m_vor->setEnabled(m_seite + 1 < m_seitenzahl);
  // The exact comparisons work because the zoom slots assign the limit constants themselves when
  // they clamp.
  m_kleiner->setEnabled(m_seitenzahl > 0 && m_zoom > ZoomMin);
  m_groesser->setEnabled(m_seitenzahl > 0 && m_zoom < ZoomMax);
}

void Belegfenster::dateienAnhaengen(const QStringList& pfade) {
  const Belegauswahl a = belegdateienLesen(pfade);
  // A refused file means nothing is attached; only its message is shown.
  if (!a.fehler.isEmpty()) {
    m_dc.meldungen().info(a.fehler);
    return;
  }
  if (a.dateien.isEmpty()) return;
  if (const QString fehler = zv::belege::anhaengen(m_dc, m_buchung, a.dateien); !fehler.isEmpty()) {
    m_dc.meldungen().info(fehler);
    return;
  }
  m_geaendert = true;
  listeLaden();
  // Selects the last row of the reloaded list instead of the remembered one.
  m_liste->setCurrentRow(m_liste->count() - 1);
}

void Belegfenster::ButtonAnhaengenClick() {
  const QString datei = m_dateiwahl().oeffnen(QStringLiteral("Beleg anhängen"), {}, belegdateiFilter());
  if (!datei.isEmpty()) dateienAnhaengen({datei});
}

void Belegfenster::ButtonEntfernenClick() {
  const zv::belege::Beleg* b = gewaehlt();
  if (!b) return;
  // Confirmation is only asked when the receipt is removable. Otherwise entfernen is called
  // directly, and its message explains why the receipt stays.
  if (zv::belege::entfernbar(m_dc, *b) &&
      !m_dc.meldungen().frage(QStringLiteral("Soll der Beleg \"%1\" von dieser Buchung entfernt werden?").arg(b->DATEINAME)))
    return;
  if (const QString fehler = zv::belege::entfernen(m_dc, b->SCHLUESSEL); !fehler.isEmpty()) {
    m_dc.meldungen().info(fehler);
    return;
  }
  m_geaendert = true;
  listeLaden();
}

void Belegfenster::ButtonSpeichernClick() {
  const zv::belege::Beleg* b = gewaehlt();
  if (!b) return;
  // The save filter uses the stored name's suffix.
  const QString suffix = QFileInfo(b->DATEINAME).suffix();
  const QString ziel = m_dateiwahl().speichern(QStringLiteral("Kopie des Belegs speichern"), b->DATEINAME,
                                               QStringLiteral("Beleg (*.%1)").arg(suffix));
  if (ziel.isEmpty()) return;
  if (const QString fehler = zv::belege::kopieSpeichern(m_dc, *b, ziel); !fehler.isEmpty())
    m_dc.meldungen().info(fehler);
}

void Belegfenster::ButtonDruckenClick() {
  const zv::belege::Beleg* b = gewaehlt();
  if (!b || m_seitenzahl == 0) return;
  QPrinter drucker(QPrinter::HighResolution);
  drucker.setPageSize(QPageSize(QPageSize::A4));
  const QSizeF erste = m_pdf ? m_pdf->pagePointSize(0) : QSizeF(m_bild.size());
  // The first page decides the orientation: an 842×595 pt page prints landscape.
  drucker.setPageOrientation(erste.width() > erste.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
  drucker.setDocName(b->DATEINAME);
  // Limits the print dialog's page range to 1 … page count.
  drucker.setFromTo(1, m_seitenzahl);
  if (!m_druckdialog || !m_druckdialog(drucker)) return;
  Druckdatei datei;
  // Druckdatei may refuse before anything is painted. uebernehmen below runs only after every page
  // has printed.
  if (const QString nein = datei.vorbereiten(m_dc, drucker); !nein.isEmpty()) {
    m_dc.meldungen().info(nein);
    return;
  }
  // The dialog's 1-based numbers become 0-based indexes: for a three-page receipt, a range of 2–5
  // gives von 1 and bis 2.
  int von = 0, bis = m_seitenzahl - 1;
  if (drucker.printRange() == QPrinter::PageRange) {
    von = std::max(0, drucker.fromPage() - 1);
    bis = std::min(bis, drucker.toPage() - 1);
  }
  if (!seitenDrucken(drucker, von, bis)) return;
  if (const QString fehler = datei.uebernehmen(); !fehler.isEmpty()) m_dc.meldungen().info(fehler);
}

bool Belegfenster::seitenDrucken(QPrinter& drucker, int von, int bis) {
  QPainter p;
  if (!p.begin(&drucker)) {
    m_dc.meldungen().info(Druckdatei::druckerNichtBereit());
    return false;
  }
  const QRectF flaeche(QPointF(0, 0), drucker.pageRect(QPrinter::DevicePixel).size());
  const double dpi = drucker.resolution();
  for (int s = von; s <= bis; ++s) {
    // A new page is started before every page except the first. If that fails, the painter is
    // ended and the printout is reported as incomplete.
    if (s > von && !drucker.newPage()) {
      p.end();
      m_dc.meldungen().info(Druckdatei::ausdruckUnvollstaendig());
      return false;
    }
    QImage bild;
    QSizeF ziel;
    if (m_pdf) {
      // A PDF page prints at its own size (shrunk to fit), rendered at no more than 200 dpi.
      const QSizeF punkte = m_pdf->pagePointSize(s);
      // The target is in device pixels: at 600 dpi an A4 width of 595 pt becomes about 4958 px.
      // The rendering uses at most 200 dpi, about 1653 px, and is scaled up when drawn.
      ziel = punkte * (dpi / 72.0);
      bild = m_pdf->render(s, gedeckelt(punkte * (std::min(dpi, 200.0) / 72.0)));
    } else {
      // A photo has no trustworthy size: it fills the page.
      bild = m_bild;
      ziel = QSizeF(bild.size()).scaled(flaeche.size(), Qt::KeepAspectRatio);
    }
    // Only pages that are too large are shrunk; the rest print at their own size, centred
    // horizontally and aligned to the top.
    if (ziel.width() > flaeche.width() || ziel.height() > flaeche.height())
      ziel = ziel.scaled(flaeche.size(), Qt::KeepAspectRatio);
    const QRectF rechteck(QPointF((flaeche.width() - ziel.width()) / 2, 0), ziel);
    // The white fill lies under transparent PDF areas, which print white.
    p.fillRect(rechteck, Qt::white);
    p.drawImage(rechteck, bild);
  }
  // On failure it returns false, so ButtonDruckenClick skips uebernehmen.
  if (!p.end() || drucker.printerState() == QPrinter::Error) {
    m_dc.meldungen().info(Druckdatei::ausdruckUnvollstaendig());
    return false;
  }
  return true;
}

void Belegfenster::ButtonVorClick() {
  // The guards here and in ButtonZurueckClick match the enable rules in knoepfeSetzen.
  if (m_seite + 1 >= m_seitenzahl) return;
  ++m_seite;
  seiteZeigen();
}

void Belegfenster::ButtonZurueckClick() {
  if (m_seite <= 0) return;
  --m_seite;
  seiteZeigen();
}

void Belegfenster::ButtonGroesserClick() {
  m_zoom = std::min(ZoomMax, m_zoom * ZoomSchritt);
  seiteZeigen();
}

void Belegfenster::ButtonKleinerClick() {
  m_zoom = std::max(ZoomMin, m_zoom / ZoomSchritt);
  seiteZeigen();
}

void Belegfenster::dragEnterEvent(QDragEnterEvent* event) {
  // Any URLs are accepted at entry; dropEvent keeps only local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Belegfenster::dropEvent(QDropEvent* event) {
  const QStringList pfade = lokaleDateien(event->mimeData());
  // Without acceptProposedAction the drop is refused and nothing is attached.
  if (pfade.isEmpty()) return;
  event->acceptProposedAction();
  dateienAnhaengen(pfade);
}
