/*
 * Rebuilds the face's glyf and loca so that only glyph 0, the used glyphs and the parts of
 * composite glyphs keep their outlines while every glyph number stays valid. It then writes these,
 * with the other tables unchanged, under a new table directory.
 */
#include "report/PdfGesicht.h"

#include "report/Textmass.h"

namespace zv::bericht::pdf {

QByteArray Gesicht::teilmenge() const {
  std::vector<char> nimm(size_t(anzahl), 0);
  // Glyph 0, the missing-glyph outline, is always kept; the rest start from the glyphs that were
  // given a character.
  std::vector<int> offen{0};
  for (int g = 0; g < anzahl; ++g)
    if (unicode[size_t(g)]) offen.push_back(g);
  while (!offen.empty()) {
    const int g = offen.back();
    offen.pop_back();
    if (nimm[size_t(g)]) continue;
    nimm[size_t(g)] = 1;
    const auto [a, e] = glyphDaten(g);
    // Shorter than the 10-byte header, or a non-negative contour count, means a simple glyph with
    // no parts.
    if (e - a < 10 || qint16(u16(glyf, a)) >= 0) continue;
    // a composite: flags, glyph, two arguments, a transformation
    for (qsizetype p = a + 10; p + 4 <= e;) {
      const quint16 flags = u16(glyf, p);
      const quint16 teil = u16(glyf, p + 2);
      if (teil < anzahl) offen.push_back(teil);
      // With flag 0x0001 the arguments take 4 bytes, else 2; the scale takes 2, 4 or 8 bytes by
      // 0x0008, 0x0040 or 0x0080; 0x0020 means another part follows.
      p += 4 + ((flags & 0x0001) ? 4 : 2);
      p += (flags & 0x0008) ? 2 : (flags & 0x0040) ? 4 : (flags & 0x0080) ? 8 : 0;
      if (!(flags & 0x0020)) break;
    }
  }
  QByteArray neuGlyf, neuLoca;
  for (int g = 0; g < anzahl; ++g) {
    // Every glyph gets a loca entry so the numbers stay; an unused glyph ends where it starts.
    anhaengen32(neuLoca, quint32(neuGlyf.size()));
    if (!nimm[size_t(g)]) continue;
    const auto [a, e] = glyphDaten(g);
    neuGlyf += glyf.mid(a, e - a);
    while (neuGlyf.size() % 4) neuGlyf += '\0';
  }
  anhaengen32(neuLoca, quint32(neuGlyf.size()));
  QByteArray neuHead = head;
  // Offsets 8 and 10 clear checkSumAdjustment before the checksums below; offset 50 marks the long
  // loca written above.
  setze16(neuHead, 8, 0);
  setze16(neuHead, 10, 0);
  setze16(neuHead, 50, 1);
  std::vector<std::pair<QByteArray, const QByteArray*>> tabellen{
      {"cvt ", &cvt}, {"fpgm", &fpgm}, {"glyf", &neuGlyf}, {"head", &neuHead}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &neuLoca}, {"maxp", &maxp}, {"prep", &prep}};
  std::erase_if(tabellen, [](const auto& t) { return t.second->isEmpty(); });
  const auto n = quint16(tabellen.size());
  quint16 stufe = 0;
  while ((2u << stufe) <= n) ++stufe;
  QByteArray f;
  anhaengen32(f, 0x00010000);
  anhaengen16(f, n);
  anhaengen16(f, quint16(16u << stufe));
  anhaengen16(f, stufe);
  anhaengen16(f, quint16(n * 16 - (16u << stufe)));
  quint32 versatz = 12 + 16u * n;
  QByteArray daten;
  for (const auto& [tag, inhalt] : tabellen) {
    QByteArray t = *inhalt;
    const quint32 laenge = quint32(t.size());
    while (t.size() % 4) t += '\0';
    quint32 summe = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) summe += u32(t, i);
    f += tag;
    anhaengen32(f, summe);
    anhaengen32(f, versatz);
    anhaengen32(f, laenge);
    versatz += quint32(t.size());
    daten += t;
  }
  return f + daten;
}

}  // namespace zv::bericht::pdf
