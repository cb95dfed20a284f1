/*
 * Joins report parts that were laid out separately into one page list. zusammenfuehren does this
 * in one go; Zusammenfuehrung does it page by page. Before a part is laid out,
 * seitenzahlenMarkieren wraps each page-number and page-total expression in private-use markers,
 * and seitenzahlenSetzen later swaps each marked span for the running values. While joining, each
 * part's style and picture indices are remapped onto the shared tables, and instance numbers are
 * shifted past those of earlier parts. Each part gets a level-1 outline entry, with its own
 * entries one level deeper. On the incremental path, teilAnfangen must come before a part's first
 * teilSeite.
 */
#include "report/Zusammenfuehren.h"

#include <QRegularExpression>
#include <limits>

namespace zv::bericht {
namespace {

// Private-use characters around the page number and the page total of a part.
constexpr QChar SeiteAuf = QChar(0xE001), SeiteZu = QChar(0xE002);
constexpr QChar SeitenAuf = QChar(0xE003), SeitenZu = QChar(0xE004);

bool istSystem(const Teil& t, System s) {
  return t.ausdruck && t.ausdruck->art == Knoten::Art::System && t.ausdruck->system == s;
}

Teil literal(QChar c) {
  Teil t;
  t.literal = QString(c);
  return t;
}

// The running number and the total of the whole in place of the marked ones of a part.
void seitenzahlenSetzen(Seite& s, int nummer, int gesamt) {
  // Matches an opening marker, the part's own evaluated number and the closing marker, so the
  // whole span, markers included, is replaced.
  static const QRegularExpression seite(QStringLiteral("%1[^%2]*%2").arg(QString(SeiteAuf), QString(SeiteZu)));
  static const QRegularExpression seiten(QStringLiteral("%1[^%2]*%2").arg(QString(SeitenAuf), QString(SeitenZu)));
  // Every primitive's text lies in s.texte, so if no marker is there, nothing on the page can
  // change.
  if (!s.texte.contains(SeiteAuf) && !s.texte.contains(SeitenAuf)) return;
  for (Primitiv& p : s.prims) {
    if (p.art != PrimArt::Text || p.textLaenge == 0) continue;
    const QStringView alt = s.text(p);
    if (!alt.contains(SeiteAuf) && !alt.contains(SeitenAuf)) continue;
    QString t = alt.toString();
    // For example, a part's page 3 of 5 becomes "12" and "40" when nummer is 12 and gesamt is 40.
    t.replace(seite, QString::number(nummer)).replace(seiten, QString::number(gesamt));
    // The new text can differ in length, so it is appended to the shared buffer and the primitive
    // is pointed at it; the old span stays in the buffer unreferenced.
    p.textStart = qint32(s.texte.size());
    p.textLaenge = qint32(t.size());
    s.texte += t;
  }
}

}  // namespace

void seitenzahlenMarkieren(Vorlage& v) {
  for (Band& b : v.baender)
    for (Objekt& o : b.objekte) {
      if (o.art != ObjektArt::Text) continue;
      std::vector<Teil> neu;
      bool markiert = false;
      for (Teil& t : o.teile) {
        const bool seite = istSystem(t, System::Seite), seiten = istSystem(t, System::Seiten);
        if (seite || seiten) {
          // The markers are literal parts around the expression, so whatever it evaluates to
          // inside the part can be found and replaced later.
          neu.push_back(literal(seite ? SeiteAuf : SeitenAuf));
          neu.push_back(std::move(t));
          neu.push_back(literal(seite ? SeiteZu : SeitenZu));
          markiert = true;
        } else {
          neu.push_back(std::move(t));
        }
      }
      o.teile = std::move(neu);
      // a text that was only the page number is a text now
      if (markiert) o.einAusdruck = false;
    }
}

std::shared_ptr<Seitenliste> zusammenfuehren(const std::vector<Teilbericht>& teile, const QString& titel) {
  auto out = std::make_shared<Seitenliste>();
  out->titel = titel;
  bool erste = true;
  qint32 instanzen = 0;
  for (const Teilbericht& t : teile) {
    if (!t.seiten || t.seiten->seiten.empty()) continue;
    const Seitenliste& l = *t.seiten;
    if (erste) {
      // the list's own size is the first part's; every page carries its own below
      out->breite = l.breite;
      out->hoehe = l.hoehe;
      erste = false;
    }
    const size_t stile = out->stile.size();
    const int bilder = int(out->bilder.size());
    const int ersteSeite = int(out->seiten.size());
    // Primitives address styles by quint16, so a join needing more styles than that fails as a
    // whole with nullptr.
    if (stile + l.stile.size() > std::numeric_limits<quint16>::max()) return nullptr;
    for (Stil s : l.stile) {
      // This part's pictures are appended after those already in out, so its picture indices move
      // up by their count; a negative value means no picture.
      if (s.bild >= 0) s.bild += bilder;
      out->stile.push_back(std::move(s));
    }
    out->bilder.insert(out->bilder.end(), l.bilder.begin(), l.bilder.end());
    qint32 hoechste = 0;
    for (size_t i = 0; i < l.seiten.size(); ++i) {
      Seite s = l.seiten[i];
      s.breite = l.seitenBreite(i);
      s.hoehe = l.seitenHoehe(i);
      for (Primitiv& p : s.prims) {
        p.stil = quint16(p.stil + stile);
        hoechste = std::max(hoechste, p.instanz);
        p.instanz += instanzen;
      }
      out->seiten.push_back(std::move(s));
    }
    // The next part starts above this part's highest instance: with offset 0 and highest 4, the
    // next offset is 5.
    instanzen += hoechste + 1;
    for (Beschnitt b : l.beschnitte) {
      b.seite += ersteSeite;
      out->beschnitte.push_back(std::move(b));
    }
    // The part's title becomes a level-1 entry at its first joined page, and its own entries move
    // one level deeper and onto joined page numbers.
    out->gliederung.push_back({t.titel, 1, ersteSeite, 0});
    for (Gliederungspunkt g : l.gliederung) {
      g.ebene += 1;
      g.seite += ersteSeite;
      out->gliederung.push_back(std::move(g));
    }
  }

  // the running page numbers and the total in place of the parts' own
  for (size_t i = 0; i < out->seiten.size(); ++i) seitenzahlenSetzen(out->seiten[i], int(i) + 1, int(out->seiten.size()));
  return out;
}

Zusammenfuehrung::Zusammenfuehrung(const QString& titel, int seitenGesamt) : m_gesamt(seitenGesamt) {
  m_out.titel = titel;
}

void Zusammenfuehrung::teilAnfangen(const QString& titel) {
  // Moves past the previous part's highest instance; before any page exists, no extra 1 is added.
  m_instanzen += m_hoechste + (m_out.seiten.empty() ? 0 : 1);
  m_hoechste = 0;
  // The per-part maps start empty, so teilSeite takes the new part's styles and pictures from
  // index 0.
  m_stile.clear();
  m_bilder.clear();
  m_gliederung = 0;
  m_ersteSeite = m_out.seiten.size();
  m_out.gliederung.push_back({titel, 1, int(m_ersteSeite), 0});
}

std::optional<size_t> Zusammenfuehrung::teilSeite(const Seitenliste& teil, size_t i) {
  if (m_erste) {
    // the list's own size is the first part's; every page carries its own below
    m_out.breite = teil.breite;
    m_out.hoehe = teil.hoehe;
    m_erste = false;
  }
  // pictures and styles are taken over as the part adds them (smaller print while it is laid out)
  for (size_t b = m_bilder.size(); b < teil.bilder.size(); ++b) {
    m_bilder.push_back(int(m_out.bilder.size()));
    m_out.bilder.push_back(teil.bilder[b]);
  }
  for (size_t k = m_stile.size(); k < teil.stile.size(); ++k) {
    // Out of quint16 style indices: the page is not added and nullopt is returned.
    if (m_out.stile.size() >= std::numeric_limits<quint16>::max()) return std::nullopt;
    Stil st = teil.stile[k];
    if (st.bild >= 0) st.bild = m_bilder[size_t(st.bild)];
    m_stile.push_back(quint16(m_out.stile.size()));
    m_out.stile.push_back(std::move(st));
  }
  Seite s = teil.seiten[i];
  s.breite = teil.seitenBreite(i);
  s.hoehe = teil.seitenHoehe(i);
  for (Primitiv& p : s.prims) {
    // Translates the part's style index through the map built above.
    p.stil = m_stile[p.stil];
    m_hoechste = std::max(m_hoechste, p.instanz);
    p.instanz += m_instanzen;
  }
  const size_t nr = m_out.seiten.size();
  // Uses the page's joined position plus one; the total comes from the constructor because later
  // pages are not known yet.
  seitenzahlenSetzen(s, int(nr) + 1, m_gesamt);
  m_out.seiten.push_back(std::move(s));
  // Takes over the outline entries the part added since its previous page; m_gliederung counts
  // those already copied.
  for (; m_gliederung < teil.gliederung.size(); ++m_gliederung) {
    Gliederungspunkt g = teil.gliederung[m_gliederung];
    g.ebene += 1;
    g.seite += int(m_ersteSeite);
    m_out.gliederung.push_back(std::move(g));
  }
  return nr;
}

void Zusammenfuehrung::seiteLeeren(size_t i) {
  // Keeps the page's size but drops its content, so the indices of later pages stay unchanged.
  Seite leer;
  leer.breite = m_out.seiten[i].breite;
  leer.hoehe = m_out.seiten[i].hoehe;
  m_out.seiten[i] = std::move(leer);
}

}  // namespace zv::bericht
