#pragma once
// A font face as the direct PDF writer embeds it: the glyphs the pages use, as a TrueType
// subset that keeps the font's glyph numbers.
#include <QByteArray>
#include <QChar>
#include <QRawFont>

#include "report/Textmass.h"

#include <utility>
#include <vector>

namespace zv::bericht::pdf {

inline quint16 u16(const QByteArray& d, qsizetype i) {
  return i + 2 <= d.size() ? quint16((quint8(d[i]) << 8) | quint8(d[i + 1])) : 0;
}
inline quint32 u32(const QByteArray& d, qsizetype i) { return (quint32(u16(d, i)) << 16) | u16(d, i + 2); }
inline void setze16(QByteArray& d, qsizetype i, quint16 v) {
  d[i] = char(v >> 8);
  d[i + 1] = char(v & 0xff);
}
inline void anhaengen32(QByteArray& d, quint32 v) {
  for (int s = 24; s >= 0; s -= 8) d += char((v >> s) & 0xff);
}
inline void anhaengen16(QByteArray& d, quint16 v) {
  d += char(v >> 8);
  d += char(v & 0xff);
}


// A glyph's code in the content: the glyph number, or with this bit the same glyph as the
// last of a line. Inside a line a glyph is as wide as the painter advanced it (letter
// spacing included); the last one as wide as its outline's advance, as QPdfEngine writes
// it, so that text extraction measures every word as it measured the painted file.
inline constexpr int Schlussglyphe = 0x8000;

// One face of a font (family and style), embedded once with the glyphs the pages use.
// The glyph numbers stay those of the font, so the subset needs no character map.
struct Gesicht {
  QRawFont raw;
  QByteArray glyf, loca, head, hhea, hmtx, maxp, cvt, fpgm, prep;
  int upem = 1000, anzahl = 0, metriken = 0;
  bool langeLoca = false;
  std::vector<qint32> glyphVon;     // by UTF-16 unit: -2 not looked up, -1 missing
  std::vector<char16_t> unicode;    // by glyph: the character it shows, 0 when unused
  QByteArray name;

  bool laden(const QRawFont& r) {
    raw = r;
    head = raw.fontTable("head");
    hhea = raw.fontTable("hhea");
    maxp = raw.fontTable("maxp");
    hmtx = raw.fontTable("hmtx");
    loca = raw.fontTable("loca");
    glyf = raw.fontTable("glyf");
    cvt = raw.fontTable("cvt ");
    fpgm = raw.fontTable("fpgm");
    prep = raw.fontTable("prep");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.isEmpty() || loca.isEmpty() || glyf.isEmpty())
      return false;  // no TrueType outlines (e.g. CFF): the painter embeds those
    upem = u16(head, 18);
    langeLoca = u16(head, 50) == 1;
    anzahl = u16(maxp, 4);
    metriken = u16(hhea, 34);
    if (upem == 0 || anzahl == 0 || anzahl > Schlussglyphe || metriken == 0 || hmtx.size() < metriken * 4 ||
        loca.size() < (anzahl + 1) * (langeLoca ? 4 : 2))
      return false;
    glyphVon.assign(65536, -2);
    unicode.assign(size_t(anzahl), 0);
    for (const QChar c : raw.familyName() + raw.styleName())
      if (c.isLetterOrNumber() && c.unicode() < 128) name += char(c.unicode());
    return true;
  }
  int glyph(char16_t c) {
    qint32& g = glyphVon[c];
    if (g == -2) {
      const QList<quint32> l = einzelnGesetzt(QChar(c)) ? raw.glyphIndexesForString(QString(QChar(c))) : QList<quint32>();
      g = l.size() == 1 && l[0] > 0 && int(l[0]) < anzahl ? qint32(l[0]) : -1;
    }
    return g;
  }
  std::pair<quint32, quint32> glyphDaten(int g) const {
    const quint32 a = langeLoca ? u32(loca, qsizetype(g) * 4) : quint32(u16(loca, qsizetype(g) * 2)) * 2;
    const quint32 e = langeLoca ? u32(loca, qsizetype(g + 1) * 4) : quint32(u16(loca, qsizetype(g + 1) * 2)) * 2;
    if (e < a || e > quint32(glyf.size())) return {0, 0};
    return {a, e};
  }

  // A TrueType file holding the used glyphs and the parts of composite glyphs.
  QByteArray teilmenge() const;
};

}  // namespace zv::bericht::pdf
