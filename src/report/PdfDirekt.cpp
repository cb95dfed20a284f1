#include "report/PdfDirekt.h"

#include "report/PdfGesicht.h"

#include "report/PdfGliederung.h"
#include "report/PdfLesezeichen.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <atomic>
#include <thread>
#include <cmath>

namespace zv::bericht {
namespace {

using namespace pdf;

// Numbers in content streams: integers and at most two decimals, written without the
// locale and format machinery (a journal has millions of them).
void zahl(QByteArray& b, qint64 v) {
  char puffer[24];
  char* e = puffer + sizeof puffer;
  char* p = e;
  const bool minus = v < 0;
  quint64 u = minus ? quint64(-v) : quint64(v);
  do {
    *--p = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (minus) *--p = '-';
  b.append(p, e - p);
}
void hundertstel(QByteArray& b, qint64 h) {
  if (h < 0) {
    b += '-';
    h = -h;
  }
  zahl(b, h / 100);
  if (const int r = int(h % 100); r != 0) {
    b += '.';
    b += char('0' + r / 10);
    if (r % 10) b += char('0' + r % 10);
  }
}
void fest(QByteArray& b, double v) { hundertstel(b, std::llround(v * 100)); }

QByteArray farbe(const QColor& c, const char* op) {
  QByteArray b;
  for (const float k : {c.redF(), c.greenF(), c.blueF()}) {
    b += QByteArray::number(double(k), 'f', 3);
    b += ' ';
  }
  return b + op + '\n';
}

// The fastest level: a journal's file grows by a tenth and is still half the painted one.
QByteArray packen(const QByteArray& roh) {
  uLongf laenge = compressBound(uLong(roh.size()));
  QByteArray z(qsizetype(laenge), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &laenge, reinterpret_cast<const Bytef*>(roh.constData()),
                uLong(roh.size()), Z_BEST_SPEED) != Z_OK)
    return {};
  z.resize(qsizetype(laenge));
  return z;
}

// Every page's stream compressed in place (empty when it failed), on all cores: most of
// a long report's time.
void allePacken(std::vector<QByteArray>& inhalte) {
  if (inhalte.size() == 1) {
    inhalte[0] = packen(inhalte[0]);
    return;
  }
  std::atomic<size_t> naechste{0};
  auto arbeit = [&] {
    for (size_t i; (i = naechste++) < inhalte.size();) inhalte[i] = packen(inhalte[i]);
  };
  const unsigned kerne = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> helfer;
  for (unsigned k = 1; k < kerne && k < inhalte.size(); ++k) helfer.emplace_back(arbeit);
  arbeit();
  for (std::thread& t : helfer) t.join();
}

// A face at one size as the painter sets it on the PDF writer's 1200 dpi: its advances
// (in device pixels, letter spacing included) and the whole-pixel size it writes.
struct Groesse {
  int gesicht = -1;
  double punkt = 0;
  double pixel = 0;                // the font size in the content stream, device pixels
  std::vector<float> vorschub;     // by glyph, device pixels; negative: not measured
  std::optional<QFontMetricsF> fm;
};

// What a text style needs on the page, in 1/100 mm.
struct Schriftlage {
  int groesse = -1;
  double aufstieg = 0, zeile = 0, abstand = 0;
};

constexpr double Dpi = 1200;
constexpr double ProPixel = 2540.0 / Dpi;  // 1/100 mm

QFontMetricsF geraeteMetrik(const QFont& f, double dpi) {
  QImage geraet(1, 1, QImage::Format_Mono);
  const int dpm = int(std::lround(dpi / 0.0254));
  geraet.setDotsPerMeterX(dpm);
  geraet.setDotsPerMeterY(dpm);
  return QFontMetricsF(f, &geraet);
}

class Schreiber {
 public:
  // `ziel`: where the file goes while it grows; without one it is kept whole in memory.
  Schreiber(const Seitenliste& l, Zieldatei* ziel = nullptr) : m_l(l), m_ziel(ziel) {}

  std::optional<QByteArray> schreiben(const PdfAngaben& angaben, const QByteArray& xmp) {
    m_pdf.reserve(qsizetype(m_l.seiten.size()) * 6000 + 100000);
    anfangen();
    std::vector<QByteArray> inhalte(m_l.seiten.size());
    for (size_t i = 0; i < inhalte.size(); ++i)
      if (!seiteSchreiben(i, inhalte[i])) return std::nullopt;
    if (!seitenAnhaengen(inhalte, 0)) return std::nullopt;
    if (!abschliessen(angaben, xmp)) return std::nullopt;
    return std::move(m_pdf);
  }

  void anfangen() { m_pdf += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }

  // Page `i` of a list laid out page by page: its stream waits with a few others to be packed
  // on all cores. False when this writer cannot draw it or the file cannot be written.
  bool seiteAufnehmen(size_t i) {
    if (m_wartend.empty()) m_ersteWartende = i;
    m_wartend.emplace_back();
    if (!seiteSchreiben(i, m_wartend.back())) return false;
    return m_wartend.size() < Stapel || wartendeAnhaengen();
  }
  bool wartendeAnhaengen() {
    const bool ok = seitenAnhaengen(m_wartend, m_ersteWartende);
    m_wartend.clear();
    return ok;
  }

  // The pages' objects for streams `inhalte` of the pages from `erste` on, packed here.
  bool seitenAnhaengen(std::vector<QByteArray>& inhalte, size_t erste) {
    allePacken(inhalte);
    for (size_t k = 0; k < inhalte.size(); ++k) {
      const QByteArray& z = inhalte[k];
      if (z.isEmpty()) return false;
      const size_t i = erste + k;
      const int nr = 6 + 2 * int(i);
      if (m_versatz.size() < size_t(nr + 2)) m_versatz.resize(size_t(nr + 2), 0);
      objektAnfang(nr);
      m_pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
      zahl(m_pdf, punkte(m_l.seitenBreite(i)));
      m_pdf += ' ';
      zahl(m_pdf, punkte(m_l.seitenHoehe(i)));
      m_pdf += "] /Resources 3 0 R /Contents " + QByteArray::number(nr + 1) + " 0 R >>\nendobj\n";
      strom(nr + 1, z, "/Filter /FlateDecode");
      m_kids += QByteArray::number(nr) + " 0 R ";
      ++m_seiten;
    }
    return weitergeben();
  }

  // Fonts, pictures, page tree, catalog and cross references after the last page; with a
  // target the outline follows and the file is complete.
  bool abschliessen(const PdfAngaben& angaben, const QByteArray& xmp) {
    if (!m_wartend.empty() && !wartendeAnhaengen()) return false;
    if (m_seiten == 0) return false;
    const int seiten = m_seiten;
    m_versatz.resize(size_t(6 + 2 * seiten), 0);
    QByteArray& kids = m_kids;
    // per face its file, descriptor and character map; per size the fonts with its widths
    std::vector<int> gesichtNr;
    for (size_t g = 0; g < m_gesichter.size(); ++g) {
      gesichtNr.push_back(int(m_versatz.size()));
      m_versatz.resize(m_versatz.size() + 4, 0);
      if (!gesichtSchreiben(m_gesichter[g], gesichtNr.back(), int(g))) return false;
    }
    QByteArray schriften;
    for (size_t i = 0; i < m_groessen.size(); ++i) {
      const int nr = int(m_versatz.size());
      m_versatz.resize(m_versatz.size() + 2, 0);
      const Groesse& gr = m_groessen[i];
      groesseSchreiben(gr, nr, gesichtNr[size_t(gr.gesicht)]);
      schriften += "/F" + QByteArray::number(qsizetype(i)) + ' ' + QByteArray::number(nr) + " 0 R ";
    }
    QByteArray bilder;
    for (size_t i = 0; i < m_bildGenutzt.size(); ++i) {
      if (!m_bildGenutzt[i]) continue;
      const int nr = int(m_versatz.size());
      m_versatz.resize(m_versatz.size() + 2, 0);
      if (!bildSchreiben(m_l.bilder[i], nr)) return false;
      bilder += "/Im" + QByteArray::number(qsizetype(i)) + ' ' + QByteArray::number(nr) + " 0 R ";
    }
    objekt(3, "<< /ProcSet [/PDF /Text" + QByteArray(bilder.isEmpty() ? "" : " /ImageC") + "] /Font << " + schriften +
                  ">>" + (bilder.isEmpty() ? QByteArray() : " /XObject << " + bilder + ">>") + " >>");
    objekt(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(seiten) + " >>");
    QByteArray info = "<< /Title " + pdfText(angaben.titel);
    if (!angaben.autor.isEmpty()) info += " /Author " + pdfText(angaben.autor);
    info += " /Creator (QEL Belvoro) /Producer (QEL Belvoro) /CreationDate (D:" +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ") >>";
    objekt(4, info);
    QByteArray katalog = "<< /Type /Catalog /Pages 2 0 R";
    if (!xmp.isEmpty()) {
      strom(5, xmp, "/Type /Metadata /Subtype /XML");
      katalog += " /Metadata 5 0 R";
    } else {
      objekt(5, "null");
    }
    objekt(1, katalog + " >>");
    const qsizetype xref = groesse();
    m_pdf += "xref\n0 " + QByteArray::number(qsizetype(m_versatz.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_versatz.size(); ++i)
      m_pdf += QByteArray::number(m_versatz[i]).rightJustified(10, '0') + " 00000 n \n";
    m_pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_versatz.size())) +
             " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    if (!m_ziel) return true;
    // the outline as the outline writer appends it to a finished file
    std::vector<Lesezeichen> gliederung = gliederungLesezeichen(m_l);
    if (!gliederung.empty()) {
      QList<int> seitenObjekte;
      for (int i = 0; i < seiten; ++i) seitenObjekte << 6 + 2 * i;
      m_pdf += lesezeichenAnhang({groesse(), int(m_versatz.size()), 1, 4, xref, katalog.mid(2) + ' ', seitenObjekte},
                                 gliederung);
    }
    return weitergeben(true);
  }

 private:
  static constexpr size_t Stapel = 32;  // pages packed together

  qsizetype groesse() const { return m_weitergegeben + m_pdf.size(); }
  // What is written goes on to the target once a good piece has come together.
  bool weitergeben(bool alles = false) {
    if (!m_ziel || (!alles && m_pdf.size() < (4 << 20))) return true;
    if (!m_ziel->schreiben(m_pdf)) return false;
    m_weitergegeben += m_pdf.size();
    m_pdf.clear();
    return true;
  }

  void objektAnfang(int nr) {
    m_versatz[size_t(nr)] = groesse();
    m_pdf += QByteArray::number(nr) + " 0 obj\n";
  }
  void objekt(int nr, const QByteArray& inhalt) {
    objektAnfang(nr);
    m_pdf += inhalt + "\nendobj\n";
  }
  void strom(int nr, const QByteArray& daten, const QByteArray& eintraege) {
    objektAnfang(nr);
    m_pdf += "<< " + eintraege + " /Length " + QByteArray::number(daten.size()) + " >>\nstream\n";
    m_pdf += daten;
    m_pdf += "\nendstream\nendobj\n";
  }

  // A picture as 8-bit RGB, its transparency as a soft mask beside it (object nr + 1,
  // else a null object there).
  bool bildSchreiben(const QImage& bild, int nr) {
    const int w = bild.width(), h = bild.height();
    const QImage rgb = bild.convertToFormat(QImage::Format_RGB888);
    QByteArray roh;
    roh.reserve(qsizetype(w) * h * 3);
    for (int y = 0; y < h; ++y) roh.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(w) * 3);
    const QByteArray farben = packen(roh);
    if (farben.isEmpty()) return false;
    const QByteArray masse = "/Type /XObject /Subtype /Image /Width " + QByteArray::number(w) + " /Height " +
                             QByteArray::number(h) + " /BitsPerComponent 8 /Filter /FlateDecode";
    if (!bild.hasAlphaChannel()) {
      strom(nr, farben, masse + " /ColorSpace /DeviceRGB");
      objekt(nr + 1, "null");
      return true;
    }
    const QImage alpha = bild.convertToFormat(QImage::Format_Alpha8);
    roh.clear();
    for (int y = 0; y < h; ++y) roh.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), w);
    const QByteArray maske = packen(roh);
    if (maske.isEmpty()) return false;
    strom(nr, farben, masse + " /ColorSpace /DeviceRGB /SMask " + QByteArray::number(nr + 1) + " 0 R");
    strom(nr + 1, maske, masse + " /ColorSpace /DeviceGray");
    return true;
  }

  // The face and measures of a text style; false when this writer cannot draw it as the
  // painter would.
  bool lage(quint16 stil) {
    if (m_lage.size() < m_l.stile.size()) m_lage.resize(m_l.stile.size());  // a list still growing
    Schriftlage& s = m_lage[stil];
    if (s.groesse >= 0) return true;
    const QFont& f = m_l.stile[stil].font;
    if (f.pointSizeF() <= 0 || f.underline() || f.strikeOut() || f.overline()) return false;
    const QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid()) return false;
    // a style the face does not have is imitated by the painter
    if ((f.weight() >= QFont::DemiBold && raw.weight() < QFont::DemiBold) ||
        (f.italic() && raw.style() == QFont::StyleNormal))
      return false;
    const QString schluessel = raw.familyName() + QLatin1Char('|') + raw.styleName();
    auto it = m_gesichtNr.constFind(schluessel);
    if (it == m_gesichtNr.constEnd()) {
      Gesicht g;
      if (!g.laden(raw)) return false;
      m_gesichter.push_back(std::move(g));
      it = m_gesichtNr.insert(schluessel, int(m_gesichter.size()) - 1);
    }
    // the painter's line measures on the PDF writer's device
    const QFontMetricsF fm = geraeteMetrik(f, Dpi);
    s.aufstieg = fm.ascent() * ProPixel;
    s.zeile = (fm.ascent() + fm.descent()) * ProPixel;
    s.abstand = fm.leading() * ProPixel;
    const QString groesse = schluessel + QLatin1Char('|') + QString::number(f.pointSizeF(), 'g', 12);
    auto gr = m_groesseNr.constFind(groesse);
    if (gr == m_groesseNr.constEnd()) {
      Groesse neu;
      neu.gesicht = *it;
      neu.punkt = f.pointSizeF();
      // QPdfEngine writes the size in whole device pixels
      neu.pixel = std::round(f.pointSizeF() * Dpi / 72.0);
      neu.vorschub.assign(size_t(m_gesichter[size_t(*it)].anzahl), -1.0f);
      neu.fm.emplace(fm);
      m_groessen.push_back(std::move(neu));
      gr = m_groesseNr.insert(groesse, int(m_groessen.size()) - 1);
    }
    s.groesse = *gr;
    return true;
  }

  void farbeSetzen(QByteArray& b, const QColor& c, bool fuellen) {
    const QRgb rgb = c.isValid() ? c.rgb() : qRgb(0, 0, 0);
    QRgb& akt = fuellen ? m_fuellFarbe : m_strichFarbe;
    if (akt == rgb) return;
    akt = rgb;
    b += farbe(QColor(rgb), fuellen ? "rg" : "RG");
  }
  void textEnde(QByteArray& b) {
    if (m_imText) b += "ET\n";
    m_imText = false;
  }
  void stift(QByteArray& b, const Stil& st) {
    farbeSetzen(b, st.farbe, false);
    // the painter's pen: at least half a pixel of its 1200 dpi
    const double w = std::max(0.5 * 2540.0 / 1200.0, double(st.staerke));
    if (w != m_strichBreite) {
      m_strichBreite = w;
      fest(b, w);
      b += " w\n";
    }
  }
  static void rechteck(QByteArray& b, const Primitiv& p) {
    zahl(b, p.x);
    b += ' ';
    zahl(b, p.y);
    b += ' ';
    zahl(b, p.b);
    b += ' ';
    zahl(b, p.h);
    b += " re ";
  }
  static void linie(QByteArray& b, qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    zahl(b, x1);
    b += ' ';
    zahl(b, y1);
    b += " m ";
    zahl(b, x2);
    b += ' ';
    zahl(b, y2);
    b += " l S\n";
  }
  static bool deckend(const QColor& c) { return !c.isValid() || c.alpha() == 255; }

  bool seiteSchreiben(size_t i, QByteArray& b) {
    const Seite& s = m_l.seiten[i];
    b.reserve(qsizetype(s.prims.size()) * 40 + s.texte.size() * 5);
    m_fuellFarbe = m_strichFarbe = qRgb(0, 0, 0);
    m_strichBreite = 1;
    m_imText = false;
    int aktSchrift = -1;
    // 1/100 mm with the origin at the top left, as the pages are laid out
    b += "q 0.0283464567 0 0 -0.0283464567 0 ";
    zahl(b, punkte(m_l.seitenHoehe(i)));
    b += " cm 2 J 2 j 1 w\n";
    for (const Primitiv& p : s.prims) {
      const Stil& st = m_l.stile[p.stil];
      if (!deckend(st.farbe) || !deckend(st.fuellung)) return false;
      switch (p.art) {
        case PrimArt::Linie:
          textEnde(b);
          stift(b, st);
          linie(b, p.x, p.y, qint64(p.x) + p.b, qint64(p.y) + p.h);
          break;
        case PrimArt::Rechteck: {
          const bool strich = st.staerke > 0, fuellung = st.fuellung.isValid();
          if (!strich && !fuellung) break;
          textEnde(b);
          if (strich) stift(b, st);
          if (fuellung) farbeSetzen(b, st.fuellung, true);
          rechteck(b, p);
          b += strich && fuellung ? "B\n" : strich ? "S\n" : "f\n";
          break;
        }
        case PrimArt::Bild: {
          if (st.bild < 0 || size_t(st.bild) >= m_l.bilder.size() || m_l.bilder[size_t(st.bild)].isNull()) break;
          textEnde(b);
          m_bildGenutzt.resize(m_l.bilder.size(), false);
          m_bildGenutzt[size_t(st.bild)] = true;
          // the picture's unit square stretched over the box, its first row at the top
          b += "q ";
          zahl(b, p.b);
          b += " 0 0 ";
          zahl(b, -qint64(p.h));
          b += ' ';
          zahl(b, p.x);
          b += ' ';
          zahl(b, qint64(p.y) + p.h);
          b += " cm /Im";
          zahl(b, st.bild);
          b += " Do Q\n";
          break;
        }
        case PrimArt::Text: {
          if (st.fuellung.isValid()) {
            textEnde(b);
            farbeSetzen(b, st.fuellung, true);
            rechteck(b, p);
            b += "f\n";
          }
          if (p.textLaenge > 0 && !textSchreiben(b, s.text(p), p, st, aktSchrift)) return false;
          if (st.rahmen) {
            textEnde(b);
            stift(b, st);
            const qint64 l = p.x, o = p.y, r = qint64(p.x) + p.b, u = qint64(p.y) + p.h;
            if (st.rahmen & RahmenLinks) linie(b, l, o, l, u);
            if (st.rahmen & RahmenOben) linie(b, l, o, r, o);
            if (st.rahmen & RahmenRechts) linie(b, r, o, r, u);
            if (st.rahmen & RahmenUnten) linie(b, l, u, r, u);
          }
          break;
        }
      }
    }
    textEnde(b);
    b += "Q\n";
    return true;
  }

  // Lines as QPainter::drawText sets them in the cell without its margins: each line
  // aligned on its own, the block placed by its height.
  bool textSchreiben(QByteArray& b, QStringView text, const Primitiv& p, const Stil& st, int& aktSchrift) {
    if (!lage(p.stil)) return false;
    const Schriftlage& s = m_lage[p.stil];
    Groesse& gr = m_groessen[size_t(s.groesse)];
    Gesicht& g = m_gesichter[size_t(gr.gesicht)];
    qsizetype zeilen = 1;
    for (const QChar c : text) zeilen += c == QLatin1Char('\n');
    const double hoehe = double(zeilen) * s.zeile + double(zeilen - 1) * s.abstand;
    const double links = p.x + TextAbstand, breite = p.b - 2.0 * TextAbstand;
    double y = p.y;
    if (st.v == VAusrichtung::Unten) y += p.h - hoehe;
    else if (st.v == VAusrichtung::Mitte) y += (p.h - hoehe) / 2;
    if (!m_imText) {
      // upright glyphs on the page turned upside down; lines then move relative to each other
      b += "BT 1 0 0 -1 0 0 Tm\n";
      m_imText = true;
      m_textX = m_textY = 0;
      aktSchrift = -1;
    }
    if (aktSchrift != s.groesse) {
      b += "/F";
      zahl(b, s.groesse);
      b += ' ';
      fest(b, gr.pixel * ProPixel);
      b += " Tf\n";
      aktSchrift = s.groesse;
    }
    farbeSetzen(b, st.farbe, true);
    qsizetype von = 0;
    while (von <= text.size()) {
      qsizetype bis = text.indexOf(QLatin1Char('\n'), von);
      if (bis < 0) bis = text.size();
      const QStringView zeile = text.mid(von, bis - von);
      if (!zeile.isEmpty()) {
        m_glyphen.clear();
        double summe = 0;
        for (const QChar c : zeile) {
          const int gl = g.glyph(c.unicode());
          if (gl < 0) return false;  // the painter would take another font for it
          if (!g.unicode[size_t(gl)]) g.unicode[size_t(gl)] = c.unicode();
          float& v = gr.vorschub[size_t(gl)];
          if (v < 0) v = float(gr.fm->horizontalAdvance(QString(c)));
          m_glyphen.push_back(quint16(gl));
          summe += double(v);
        }
        const double w = summe * ProPixel;
        double x = links;
        if (st.h == HAusrichtung::Rechts) x += breite - w;
        else if (st.h == HAusrichtung::Mitte) x += (breite - w) / 2;
        const qint64 hx = std::llround(x * 100), hy = std::llround((y + s.aufstieg) * 100);
        hundertstel(b, hx - m_textX);
        b += ' ';
        hundertstel(b, m_textY - hy);
        b += " Td (";
        m_textX = hx;
        m_textY = hy;
        // two bytes per glyph, as they are: only what ends a string or a line is escaped
        m_glyphen.back() |= Schlussglyphe;
        m_zeichen.clear();  // gathered first: appending byte by byte to the page cost more than the glyphs
        for (const quint16 gl : m_glyphen) {
          for (const char c : {char(gl >> 8), char(gl & 0xff)}) {
            if (c == '(' || c == ')' || c == '\\') m_zeichen.push_back('\\');
            if (c == '\r') m_zeichen.append("\\r");
            else m_zeichen.push_back(c);
          }
        }
        b.append(m_zeichen.data(), qsizetype(m_zeichen.size()));
        b += ") Tj\n";
      }
      y += s.zeile + s.abstand;
      von = bis + 1;
    }
    return true;
  }

  // QPdfEngine's page sizes are whole points (A4: 595 × 842)
  static qint64 punkte(int hundertstelMm) { return std::llround(hundertstelMm * 72.0 / 2540.0); }

  static QByteArray gesichtName(const Gesicht& g, int index) {
    // six capitals mark a subset; they differ per face of the file
    return "/QELAA" + QByteArray(1, char('A' + index % 26)) + '+' + g.name;
  }
  static QByteArray tausendstel(double v) {
    QByteArray t;
    fest(t, v);
    return t;
  }

  // The subset's file, its descriptor and the map from glyphs back to characters.
  bool gesichtSchreiben(const Gesicht& g, int nr, int index) {
    const QByteArray datei = g.teilmenge();
    const QByteArray gepackt = packen(datei);
    if (gepackt.isEmpty()) return false;
    const QByteArray name = gesichtName(g, index);
    const double k = 1000.0 / g.upem;
    auto einheit = [&](int v) { return tausendstel(v * k); };
    QByteArray zuordnung, abschnitt;
    int eintraege = 0;
    auto abschnittAbschliessen = [&] {
      if (eintraege) zuordnung += QByteArray::number(eintraege) + " beginbfchar\n" + abschnitt + "endbfchar\n";
      abschnitt.clear();
      eintraege = 0;
    };
    char hex[32];
    for (int gl = 0; gl < g.anzahl; ++gl) {
      if (const char16_t u = g.unicode[size_t(gl)]) {
        for (const int code : {gl, gl | Schlussglyphe}) {
          std::snprintf(hex, sizeof hex, "<%04X> <%04X>\n", unsigned(code), unsigned(u));
          abschnitt += hex;
          if (++eintraege == 100) abschnittAbschliessen();
        }
      }
    }
    abschnittAbschliessen();
    const QByteArray cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
        zuordnung + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const qint16 aufstieg = qint16(u16(g.hhea, 4)), abstieg = qint16(u16(g.hhea, 6));
    const bool kursiv = g.raw.style() != QFont::StyleNormal;
    objekt(nr, "<< /Type /FontDescriptor /FontName " + name + " /Flags " + QByteArray(kursiv ? "96" : "32") +
                   " /FontBBox [" + einheit(qint16(u16(g.head, 36))) + ' ' + einheit(qint16(u16(g.head, 38))) + ' ' +
                   einheit(qint16(u16(g.head, 40))) + ' ' + einheit(qint16(u16(g.head, 42))) + "] /ItalicAngle " +
                   QByteArray(kursiv ? "-12" : "0") + " /Ascent " + einheit(aufstieg) + " /Descent " + einheit(abstieg) +
                   " /CapHeight " + einheit(aufstieg) + " /StemV 80 /FontFile2 " + QByteArray::number(nr + 1) + " 0 R >>");
    strom(nr + 1, gepackt, "/Filter /FlateDecode /Length1 " + QByteArray::number(datei.size()));
    strom(nr + 2, cmap, {});
    QByteArray glyphen;
    glyphen.reserve(4 * Schlussglyphe);
    for (int code = 0; code < Schlussglyphe + g.anzahl; ++code) anhaengen16(glyphen, quint16(code & (Schlussglyphe - 1)));
    strom(nr + 3, packen(glyphen), "/Filter /FlateDecode");
    return true;
  }

  // A font of the face at one size: the glyphs advance as the painter set them.
  void groesseSchreiben(const Groesse& gr, int nr, int gesicht) {
    const Gesicht& g = m_gesichter[size_t(gr.gesicht)];
    const QByteArray name = gesichtName(g, gr.gesicht);
    QByteArray breiten = "[", schluss;
    for (int gl = 0; gl < g.anzahl; ++gl) {
      const float v = gr.vorschub[size_t(gl)];
      if (v < 0) continue;
      breiten += QByteArray::number(gl) + " [" + tausendstel(double(v) * 1000.0 / gr.pixel) + "] ";
      const int eigen = qRound(u16(g.hmtx, qsizetype(std::min(gl, g.metriken - 1)) * 4) * 1000.0 / g.upem);
      schluss += QByteArray::number(gl | Schlussglyphe) + " [" + QByteArray::number(eigen) + "] ";
    }
    breiten += schluss + ']';
    const auto ref = [](int i) { return QByteArray::number(i) + " 0 R"; };
    objekt(nr, "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [" +
                   ref(nr + 1) + "] /ToUnicode " + ref(gesicht + 2) + " >>");
    objekt(nr + 1, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                       " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                       ref(gesicht) + " /DW 1000 /W " + breiten + " /CIDToGIDMap " + ref(gesicht + 3) + " >>");
  }

  const Seitenliste& m_l;
  Zieldatei* m_ziel = nullptr;
  qsizetype m_weitergegeben = 0;  // bytes already on the target
  std::vector<QByteArray> m_wartend;
  size_t m_ersteWartende = 0;
  int m_seiten = 0;
  QByteArray m_kids;
  std::vector<Schriftlage> m_lage;
  std::vector<Gesicht> m_gesichter;
  QHash<QString, int> m_gesichtNr;
  std::vector<Groesse> m_groessen;
  QHash<QString, int> m_groesseNr;
  std::vector<quint16> m_glyphen;
  std::string m_zeichen;
  std::vector<qsizetype> m_versatz;
  std::vector<bool> m_bildGenutzt;  // per picture of the list: drawn on some page
  QByteArray m_pdf;
  QRgb m_fuellFarbe = 0, m_strichFarbe = 0;
  double m_strichBreite = 1;
  bool m_imText = false;
  qint64 m_textX = 0, m_textY = 0;  // where the last line of text started, 1/10000 mm
};

}  // namespace

std::optional<QByteArray> pdfDirekt(const Seitenliste& l, const PdfAngaben& angaben, const QByteArray& xmp) {
  if (l.seiten.empty()) return std::nullopt;
  return Schreiber(l).schreiben(angaben, xmp);
}

struct PdfStrom::Zustand {
  Schreiber schreiber;
};

PdfStrom::PdfStrom(const Seitenliste& l, Zieldatei& ziel) : d(std::make_unique<Zustand>(Zustand{Schreiber(l, &ziel)})) {
  d->schreiber.anfangen();
}
PdfStrom::~PdfStrom() = default;
bool PdfStrom::seite(size_t i) { return d->schreiber.seiteAufnehmen(i); }
bool PdfStrom::abschliessen(const PdfAngaben& angaben, const QByteArray& xmp) {
  return d->schreiber.abschliessen(angaben, xmp);
}

}  // namespace zv::bericht
