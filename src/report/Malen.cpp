/*
 * Paints prepared pages onto any QPainter, with positions scaled from layout units (2540 to the
 * inch) to device pixels, and builds page images and the PDF and image files from that. Each
 * writer first asks the Schreibschutz whether the target may be written. Finished bytes then go
 * through dateiErsetzen, or a stream goes into a Zieldatei that is opened first and taken over
 * only after the last page. The page-by-page PDF writers draw through PdfStrom while the layout is
 * still running; when that stream is refused, pdfSeitenweise lays the report out whole and paints
 * it with pdfSchreiben, and pdfTeileSeitenweise leaves that to its caller through `nichtDirekt`.
 */
#include "report/Aufbereitung.h"
#include "report/Export.h"
#include "report/PdfDirekt.h"
#include "report/PdfGliederung.h"
#include "report/Zusammenfuehren.h"

#include "common/Dateischreiben.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace zv::bericht {

// The protection check comes first, so a refused file gets its message and dateiErsetzen is never
// reached; `schutz` is passed on to dateiErsetzen as well.
bool dateiSchreiben(const QString& datei, const QByteArray& inhalt, const Schreibschutz& schutz, QString* fehler) {
  if (const QString nein = schutz.abgelehnt(datei); !nein.isEmpty()) {
    if (fehler) *fehler = nein;
    return false;
  }
  return dateiErsetzen(datei, inhalt, fehler, schutz);
}

void seiteMalen(QPainter& p, const Seitenliste& l, int seite, double dpi) {
  // A page number outside the list paints nothing and leaves the painter as it was.
  if (seite < 0 || size_t(seite) >= l.seiten.size()) return;
  const Seite& s = l.seiten[size_t(seite)];
  // With 2540 units to the inch (hundredths of a millimetre), a 21000-unit width at 150 dpi is
  // 21000 × 150 / 2540 ≈ 1240 pixels.
  const double f = dpi / 2540.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // Remembers the style whose font is set, so consecutive texts of one style call setFont only
  // once.
  int aktStil = -1;
  auto stift = [&](const Stil& st) {
    QPen pen(st.farbe.isValid() ? st.farbe : QColor(Qt::black));
    // Lines are at least half a device pixel wide: a thickness of 1 at 150 dpi would be 0.059 and
    // becomes 0.5.
    pen.setWidthF(std::max(0.5, st.staerke * f));
    return pen;
  };
  for (const Primitiv& pr : s.prims) {
    const Stil& st = l.stile[pr.stil];
    const QRectF r(pr.x * f, pr.y * f, pr.b * f, pr.h * f);
    switch (pr.art) {
      case PrimArt::Linie:
        p.setPen(stift(st));
        p.drawLine(QPointF(pr.x * f, pr.y * f), QPointF((pr.x + pr.b) * f, (pr.y + pr.h) * f));
        break;
      case PrimArt::Rechteck:
        // A rectangle gets an outline only with a positive thickness, and its brush is cleared
        // afterwards so that only this rectangle is filled.
        p.setPen(st.staerke > 0 ? stift(st) : QPen(Qt::NoPen));
        p.setBrush(st.fuellung.isValid() ? QBrush(st.fuellung) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        break;
      case PrimArt::Bild:
        // A negative image index in the style means no picture is drawn.
        if (st.bild >= 0) p.drawImage(r, l.bilder[size_t(st.bild)]);
        break;
      case PrimArt::Text: {
        // The background is filled before the text so the text lies on top of it.
        if (st.fuellung.isValid()) p.fillRect(r, st.fuellung);
        if (pr.textLaenge > 0) {
          if (aktStil != pr.stil) {
            p.setFont(st.font);
            aktStil = pr.stil;
          }
          p.setPen(st.farbe);
          // The text box is inset by TextAbstand on the left and right, but keeps its full height.
          const QRectF tr(r.left() + TextAbstand * f, r.top(), r.width() - 2 * TextAbstand * f, r.height());
          int flags = st.h == HAusrichtung::Rechts ? Qt::AlignRight : st.h == HAusrichtung::Mitte ? Qt::AlignHCenter : Qt::AlignLeft;
          flags |= st.v == VAusrichtung::Unten ? Qt::AlignBottom : st.v == VAusrichtung::Mitte ? Qt::AlignVCenter : Qt::AlignTop;
          // The layout has fitted every text to its box (a number too wide became "###", a
          // text ends with "…"); clipping here would only eat the first digits of an amount
          // whose glyphs come out a hair wider on this device.
          p.drawText(tr, flags | Qt::TextDontClip, s.text(pr).toString());
        }
        // Borders are drawn after the text and fill, one line per side whose bit is set in
        // `rahmen`.
        if (st.rahmen) {
          p.setPen(stift(st));
          if (st.rahmen & RahmenLinks) p.drawLine(r.topLeft(), r.bottomLeft());
          if (st.rahmen & RahmenOben) p.drawLine(r.topLeft(), r.topRight());
          if (st.rahmen & RahmenRechts) p.drawLine(r.topRight(), r.bottomRight());
          if (st.rahmen & RahmenUnten) p.drawLine(r.bottomLeft(), r.bottomRight());
        }
        break;
      }
    }
  }
  // Undoes the render hints, pen, brush and font set above, so the caller's painter state is kept.
  p.restore();
}

QImage seiteAlsBild(const Seitenliste& l, int seite, double dpi) {
  const double f = dpi / 2540.0;
  // A negative page is clamped to 0 only for the size; seiteMalen then paints nothing, giving a
  // white page of the first page's size.
  const size_t i = size_t(std::max(0, seite));
  QImage img(int(std::lround(l.seitenBreite(i) * f)), int(std::lround(l.seitenHoehe(i) * f)), QImage::Format_RGB32);
  // Stores the resolution in the image: 150 dpi is 150 / 0.0254 ≈ 5906 dots per metre.
  const int dpm = int(std::lround(dpi / 0.0254));
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  // The RGB32 buffer starts uninitialised, so it is filled white before painting.
  img.fill(Qt::white);
  QPainter p(&img);
  seiteMalen(p, l, seite, dpi);
  p.end();
  return img;
}

namespace {

// Why a PDF cannot go to `datei` at all; empty when it may be tried.
QString pdfZielAbgelehnt(const QString& datei, const Schreibschutz& schutz) {
  if (const QString nein = schutz.abgelehnt(datei); !nein.isEmpty()) return nein;
  // A folder at the path is refused up front, before a temporary file or any layout work is
  // started.
  if (QFileInfo(datei).isDir()) return schreibfehlerMeldung(datei, QStringLiteral("An dieser Stelle liegt ein Ordner"));
  return {};
}

// The finished stream moved into place; a failed move (full disk, lost folder) is the result.
ExportErgebnis uebernommen(Zieldatei& ziel, const QString& datei) {
  ExportErgebnis e;
  // Only a successful take-over reports the file as written; otherwise the Zieldatei's message is
  // the result.
  if (!ziel.uebernehmen()) {
    e.fehler = ziel.fehler();
    return e;
  }
  e.ok = true;
  e.dateien << datei;
  return e;
}

QByteArray xmpDaten(const PdfAngaben& angaben) {
  // Title and author are escaped so that their characters cannot break the XML of the packet.
  const auto esc = [](QString s) { return s.toHtmlEscaped(); };
  return QStringLiteral(
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>"
      "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
      "<xmp:CreatorTool>QEL Belvoro</xmp:CreatorTool>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
      .arg(esc(angaben.titel), esc(angaben.autor))
      .toUtf8();
}

}  // namespace

ExportErgebnis pdfSchreiben(const Seitenliste& l, const QString& datei, const PdfAngaben& angaben,
                            const Schreibschutz& schutz) {
  ExportErgebnis e;
  // The target is checked before any page is built.
  if (e.fehler = pdfZielAbgelehnt(datei, schutz); !e.fehler.isEmpty()) return e;
  const QByteArray xmp = xmpDaten(angaben);
  // Written to memory first: the outline is appended to the finished file.
  QByteArray pdf;
  // The direct writer is tried unless `gemalt` is set; when it returns nothing, the pages are
  // painted through QPdfWriter instead.
  if (std::optional<QByteArray> direkt = angaben.gemalt ? std::nullopt : pdfDirekt(l, angaben, xmp)) {
    pdf = std::move(*direkt);
  } else {
    QBuffer puffer;
    puffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter w(&puffer);
      // Painting at 1200 dpi with zero margins makes the painter's origin the page's top left, as
      // seiteMalen expects.
      constexpr int dpi = 1200;
      const auto ausrichtung = [&l](size_t i) {
        return l.seitenBreite(i) > l.seitenHoehe(i) ? QPageLayout::Landscape : QPageLayout::Portrait;
      };
      w.setResolution(dpi);
      w.setPageSize(QPageSize(QPageSize::A4));
      w.setPageOrientation(ausrichtung(0));
      w.setPageMargins(QMarginsF(0, 0, 0, 0));
      w.setTitle(angaben.titel);
      w.setCreator(QStringLiteral("QEL Belvoro"));
      w.setDocumentXmpMetadata(xmp);
      QPainter p;
      // If the painter cannot start, the message is returned and no file is touched.
      if (!p.begin(&w)) {
        e.fehler = schreibfehlerMeldung(datei, QStringLiteral("Das PDF konnte nicht angelegt werden"));
        return e;
      }
      for (size_t i = 0; i < l.seiten.size(); ++i) {
        if (i > 0) {
          // a merged list may change orientation from page to page
          w.setPageOrientation(ausrichtung(i));
          w.newPage();
        }
        seiteMalen(p, l, int(i), dpi);
      }
      p.end();
    }
    puffer.close();
    pdf = std::move(puffer.buffer());  // no second copy of a large file
  }
  // The outline is added to the finished bytes before the single write.
  gliederungAnhaengen(pdf, l);  // without an outline the file is still complete
  if (!dateiErsetzen(datei, pdf, &e.fehler, schutz)) return e;
  e.ok = true;
  e.dateien << datei;
  return e;
}

ExportErgebnis pdfSeitenweise(const Vorlage& v, const QHash<QString, berichte::Datenquelle*>& quellen,
                              const QDateTime& jetzt, const QString& datei, const PdfAngaben& angaben,
                              const Schreibschutz& schutz, QString* berichtFehler) {
  ExportErgebnis e;
  if (e.fehler = pdfZielAbgelehnt(datei, schutz); !e.fehler.isEmpty()) return e;
  const QByteArray xmp = xmpDaten(angaben);
  if (!angaben.gemalt) {
    Zieldatei ziel(datei, schutz);
    if (!ziel.oeffnen()) {
      e.fehler = ziel.fehler();
      return e;
    }
    std::unique_ptr<PdfStrom> strom;
    // The stream is made on the first page because it needs the list being laid out; a report with
    // no pages leaves it null and falls through to the painted path.
    const AufbereitungsErgebnis r = aufbereitenSeitenweise(v, quellen, jetzt, [&](const Seitenliste& l, size_t i) {
      if (!strom) strom = std::make_unique<PdfStrom>(l, ziel);
      return strom->seite(i);
    });
    // A layout fault leaves `e.fehler` empty and returns; the Zieldatei is dropped without being
    // taken over.
    if (!r.fehler.isEmpty()) {
      if (berichtFehler) *berichtFehler = r.fehler;
      return e;
    }
    if (r.seiten && strom && strom->abschliessen(angaben, xmp)) return uebernommen(ziel, datei);
    // A failure of the target file itself is returned; any other refusal falls through to
    // painting.
    if (!ziel.fehler().isEmpty()) {
      e.fehler = ziel.fehler();
      return e;
    }
  }  // what was written so far goes with the temporary file
  // Something this writer does not draw like the painter: the whole list, painted.
  for (berichte::Datenquelle* q : quellen) q->vonVorn();
  const AufbereitungsErgebnis ganz = aufbereiten(v, quellen, jetzt);
  if (!ganz.seiten) {
    if (berichtFehler) *berichtFehler = ganz.fehler;
    return e;
  }
  PdfAngaben gemalt = angaben;
  // Marked as painted so pdfSchreiben does not try the direct writer again.
  gemalt.gemalt = true;
  return pdfSchreiben(*ganz.seiten, datei, gemalt, schutz);
}

ExportErgebnis pdfTeileSeitenweise(const std::vector<Teilstrom>& teile, int seitenGesamt, const QString& datei,
                                   const PdfAngaben& angaben, const Schreibschutz& schutz, bool* nichtDirekt) {
  ExportErgebnis e;
  *nichtDirekt = false;
  if (e.fehler = pdfZielAbgelehnt(datei, schutz); !e.fehler.isEmpty()) return e;
  Zieldatei ziel(datei, schutz);
  if (!ziel.oeffnen()) {
    e.fehler = ziel.fehler();
    return e;
  }
  // The running list maps each part's pages to numbers in the whole; seiteLeeren drops a page once
  // streamed so memory stays flat.
  Zusammenfuehrung ganz(angaben.titel, seitenGesamt);
  PdfStrom strom(ganz.liste(), ziel);
  bool abgelehnt = false;
  const auto seite = [&](const Seitenliste& l, size_t i) {
    const std::optional<size_t> nr = ganz.teilSeite(l, i);
    // With seitenGesamt 10, a part page mapped to number 10, an unmapped page or a page the stream
    // refuses sets `abgelehnt` and stops that part.
    abgelehnt = !nr || *nr >= size_t(seitenGesamt) || !strom.seite(*nr);
    if (nr) ganz.seiteLeeren(*nr);
    return !abgelehnt;
  };
  for (const Teilstrom& t : teile) {
    ganz.teilAnfangen(t.titel);
    // A layout message ends the export at once; the Zieldatei goes without being taken over.
    if (e.fehler = t.aufbereiten(seite); !e.fehler.isEmpty()) return e;  // the temporary file goes
    if (abgelehnt) break;
  }
  // Success needs every part accepted, exactly seitenGesamt pages in the whole and a finished
  // stream.
  if (!abgelehnt && ganz.liste().seiten.size() == size_t(seitenGesamt) && strom.abschliessen(angaben, xmpDaten(angaben)))
    return uebernommen(ziel, datei);
  // A file error is reported as such; any other failure only tells the caller to join the parts
  // whole and paint them.
  if (!ziel.fehler().isEmpty()) e.fehler = ziel.fehler();
  else *nichtDirekt = true;
  return e;
}

ExportErgebnis bilderSchreiben(const Seitenliste& l, const QString& datei, Exportformat format,
                               const Schreibschutz& schutz, double dpi) {
  ExportErgebnis e;
  const char* art = format == Exportformat::Bmp ? "BMP" : "JPG";
  const QStringList namen = zieldateien(l, format, datei);
  // No page is written when one of them may not be.
  if (e.fehler = schutz.abgelehnt(namen); !e.fehler.isEmpty()) return e;
  for (size_t i = 0; i < l.seiten.size(); ++i) {
    const QString& name = namen[qsizetype(i)];
    QByteArray bild;
    QBuffer puffer(&bild);
    puffer.open(QIODevice::WriteOnly);
    // JPG is saved at quality 90; -1 leaves BMP to Qt's default.
    if (!seiteAlsBild(l, int(i), dpi).save(&puffer, art, format == Exportformat::Jpg ? 90 : -1)) {
      e.fehler = schreibfehlerMeldung(name, QStringLiteral("Das Bild der Seite konnte nicht erzeugt werden"));
      return e;
    }
    // On a failed write, the pages written before it remain and are listed in `dateien`, with `ok`
    // false.
    if (!dateiErsetzen(name, bild, &e.fehler, schutz)) return e;
    e.dateien << name;
  }
  e.ok = true;
  return e;
}

}  // namespace zv::bericht
