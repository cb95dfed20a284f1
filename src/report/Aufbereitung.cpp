#include "report/Aufbereitung.h"

#include "report/Aufbereitungsteile.h"
#include "report/Gruppensummen.h"
#include "report/Spaltenangleich.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

namespace zv::bericht {

using berichte::Datenquelle;

namespace {

using namespace aufbereitung;

class Motor : public Kontext {
 public:
  Motor(const Vorlage& v, const QDateTime& jetzt) : m_v(v), m_jetzt(jetzt) {}

  // The first of two runs: pages are only counted, the late totals only kept.
  void nurZaehlen() { m_zaehlen = true; }
  const Vorlauf& vorlauf() const { return m_ergebnis; }
  // The second: every page handed to `abgabe` once it is final, then emptied.
  void seitenweise(const Vorlauf& v, std::function<bool(const Seitenliste&, size_t)> abgabe) {
    m_vorlauf = &v;
    m_abgabe = std::move(abgabe);
  }
  struct Abgebrochen {};  // thrown when the receiver of the pages gives up

  AufbereitungsErgebnis laufen(const QHash<QString, Datenquelle*>& quellen) {
    AufbereitungsErgebnis e;
    const QString f = vorbereiten(quellen);
    if (!f.isEmpty()) {
      e.fehler = f;
      return e;
    }
    durchlauf();
    e.seiten = std::move(m_out);
    return e;
  }

  Wert feld(int ds, int slot) const override {
    const std::vector<Wert>& z = ds == m_v.master ? *m_zeile : m_einzel[size_t(ds)];
    return size_t(slot) < z.size() ? z[size_t(slot)] : Wert();
  }
  Wert system(System s) const override {
    switch (s) {
      case System::Seite: return Wert::ausGanz(m_seitenNr ? m_seitenNr : qint64(m_out->seiten.size()));
      case System::Seiten: return Wert::ausText(QString(SeitenPlatzhalter));
      case System::Datum: return Wert::ausDatum(m_jetzt.date());
      case System::Zeit: return Wert::ausZeit(m_jetzt.time());
      case System::Fortsetzung: return Wert::ausText(m_fortsetzung ? QStringLiteral("(Fortsetzung)") : QString());
      case System::Zeile: return Wert::ausGanz(m_zeilenNr);
    }
    return {};
  }
  Wert aggregat(int i) const override {
    if (i < 0 || size_t(i) >= m_akku.size()) return {};
    return m_akku[size_t(i)].wert(m_v.aggregate[size_t(i)].knoten->agg);
  }

 private:
  const Vorlage& m_v;
  QDateTime m_jetzt;
  std::shared_ptr<Seitenliste> m_out = std::make_shared<Seitenliste>();

  std::vector<std::vector<Wert>> m_einzel;
  std::vector<Wert> m_leer;
  const std::vector<Wert>* m_zeile = &m_leer;
  Datenquelle* m_master = nullptr;
  std::vector<int> m_spalten;  // master slot -> cursor column
  std::vector<std::vector<Wert>> m_sortiert;
  size_t m_sortPos = 0;

  std::vector<Akku> m_akku;
  std::unordered_map<const Objekt*, int> m_stilVon;
  std::unordered_map<const Objekt*, std::pair<QString, std::pair<QString, qsizetype>>> m_umbrochen;  // last text, wrapped, lines
  std::vector<Textmetrik> m_metrik;
  std::vector<int> m_zeilenHoehe;
  std::unordered_map<const Band*, int> m_entwurfsHoehe;
  std::map<std::pair<int, int>, int> m_varianten;  // (style, quarter points smaller) -> style
  std::vector<std::pair<int, int>> m_basis;        // variant style -> (its style, quarter points)

  int m_y = 0, m_yMax = 0;
  bool m_inhalt = false;
  bool m_fortsetzung = false;
  int m_seitenNr = 0;  // set while a deferred text is filled in
  int m_instanz = 0;
  int m_offeneGruppen = 0;
  qint64 m_zeilenNr = 0;
  std::vector<Offen> m_offen;
  int m_offenNr = 0;

  bool m_zaehlen = false;
  Vorlauf m_ergebnis;
  const Vorlauf* m_vorlauf = nullptr;
  std::function<bool(const Seitenliste&, size_t)> m_abgabe;

  const Band* kopf(int e) const { return m_v.band(BandArt::Gruppenkopf, e); }
  const Band* fuss(int e) const { return m_v.band(BandArt::Gruppenfuss, e); }

  QString vorbereiten(const QHash<QString, Datenquelle*>& quellen) {
    const Seitenformat& s = m_v.seite;
    m_out->titel = m_v.titel;
    m_out->breite = s.breite();
    m_out->hoehe = s.hoehe();
    // styles, one per object
    for (const Band& b : m_v.baender)
      for (const Objekt& o : b.objekte) {
        Stil st = stilVon(o, m_out->bilder);
        m_stilVon[&o] = int(m_out->stile.size());
        m_metrik.emplace_back(st.font);
        m_zeilenHoehe.push_back(int(std::ceil(m_metrik.back().lineSpacing() * 2540.0 / ReferenzDpi)));
        m_out->stile.push_back(std::move(st));
        if (o.art == ObjektArt::Text) {
          m_out->spaltenKanten.push_back(s.randLinks + o.x);
          m_out->spaltenKanten.push_back(s.randLinks + o.x + o.breite);
        }
      }
    auto& k = m_out->spaltenKanten;
    std::sort(k.begin(), k.end());
    k.erase(std::unique(k.begin(), k.end()), k.end());

    m_akku.resize(m_v.aggregate.size());
    m_einzel.resize(size_t(m_v.datensaetze.size()));
    for (qsizetype ds = 0; ds < m_v.datensaetze.size(); ++ds) {
      const QString& name = m_v.datensaetze[ds];
      Datenquelle* q = quellen.value(name);
      if (!q) return QStringLiteral("Die Datenquelle „%1“ fehlt.").arg(name);
      q->felderWaehlen(m_v.felder[size_t(ds)]);
      const QStringList vorhanden = q->felder();
      std::vector<int> spalten;
      for (const QString& f : m_v.felder[size_t(ds)]) {
        const qsizetype i = vorhanden.indexOf(f);
        if (i < 0) return QStringLiteral("Das Feld „%1“ fehlt in der Datenquelle „%2“.").arg(f, name);
        spalten.push_back(int(i));
      }
      if (int(ds) == m_v.master) {
        // a balance list reads a few hundred group totals instead of every booking
        if (const auto g = gruppensummen(m_v)) q->jeGruppeSummieren(g->schluessel, g->summen, g->sortiert);
        m_master = q;
        m_spalten = spalten;
        m_leer.assign(spalten.size(), Wert());
        continue;
      }
      auto& z = m_einzel[size_t(ds)];
      z.assign(spalten.size(), Wert());
      if (q->naechste())
        for (size_t i = 0; i < spalten.size(); ++i) z[i] = q->wert(spalten[i]);
    }
    if (m_master && !m_v.sortSlots.empty()) {
      std::vector<Wert> z;
      while (lies(z)) m_sortiert.push_back(z);
      zeilenSortieren(m_sortiert, m_v.sortSlots);
    }
    return {};
  }

  bool lies(std::vector<Wert>& z) {
    if (!m_master->naechste()) return false;
    z.resize(m_spalten.size());
    for (size_t i = 0; i < m_spalten.size(); ++i) z[i] = m_master->wert(m_spalten[i]);
    return true;
  }

  bool holeZeile(std::vector<Wert>& z) {
    if (!m_master) return false;
    if (m_v.sortSlots.empty()) return lies(z);
    if (m_sortPos >= m_sortiert.size()) return false;
    z = std::move(m_sortiert[m_sortPos++]);
    return true;
  }

  // ---------- bands ----------

  void textAuswerten(const Objekt& o, Eintrag& e) {
    if (o.einAusdruck) {
      const Wert w = auswerten(*o.teile[0].ausdruck, *this);
      e.text = formatieren(w, o.format, o.leerBeiNull);
      if (w.art == Wert::Art::Text) ohneEndblanks(e.text);
      e.roh.art = w.art;
      if (w.art == Wert::Art::Zahl) e.roh.zahl = w.zahl;
      else e.roh.ganz = w.ganz;
      return;
    }
    QString t;
    for (const Teil& teil : o.teile)
      t += teil.ausdruck ? formatieren(auswerten(*teil.ausdruck, *this), o.format, o.leerBeiNull) : teil.literal;
    e.text = std::move(t);
    e.roh.art = Wert::Art::Text;
    ohneEndblanks(e.text);
  }

  void textMessen(const Objekt& o, Eintrag& e) {
    e.h = o.hoehe;
    if (!o.umbruch) e.text.remove(QChar(0x00AD));  // soft hyphens only mark where a wrapped text may break
    if (!o.umbruch || e.text.isEmpty()) return;
    // a row is wrapped again for every break it is weighed for; a long text is not kept twice
    auto& [text, umbr] = m_umbrochen[&o];
    if (text != e.text) {
      umbr.second = 0;
      umbr.first = umbrochen(e.text, o.breite - 2 * TextAbstand, m_metrik[size_t(e.stil)], &umbr.second);
      text = e.text;
    }
    e.text = umbr.first;
    if (o.wachsen) e.h = std::max(o.hoehe, int(umbr.second) * m_zeilenHoehe[size_t(e.stil)] + 40);
    if (text.size() > 4096) text.clear(), umbr.first.clear();
  }

  // A band's height with every object as designed, whether shown or not: what the page
  // break counts on before the row's texts are known (a band of height 0 whose objects
  // stand below its edge still takes their room).
  int entwurfsHoehe(const Band& b) {
    auto [it, neu] = m_entwurfsHoehe.try_emplace(&b, b.hoehe);
    if (neu)
      for (const Objekt& o : b.objekte) it->second = std::max(it->second, o.y + o.hoehe);
    return it->second;
  }

  // nurHoehe: evaluates only what can change the band's height.
  Gemessen messen(const Band& b, bool nurHoehe = false) {
    Gemessen g;
    g.hoehe = nurHoehe ? entwurfsHoehe(b) : b.hoehe;
    if (!nurHoehe) g.eintraege.reserve(b.objekte.size());
    bool gewachsen = false;
    for (const Objekt& o : b.objekte) {
      if (nurHoehe && !(o.art == ObjektArt::Text && o.umbruch && o.wachsen && !o.spaet)) continue;
      if (o.sichtbar && !wahr(auswerten(*o.sichtbar, *this))) continue;
      Eintrag e;
      e.o = &o;
      e.stil = m_stilVon[&o];
      e.h = o.hoehe;
      if (o.art == ObjektArt::Text && !o.spaet && (!m_zaehlen || (o.umbruch && o.wachsen))) {
        textAuswerten(o, e);
        textMessen(o, e);
      }
      gewachsen = gewachsen || e.h > o.hoehe;
      g.eintraege.push_back(std::move(e));
    }
    if (gewachsen) {
      // What lies below a grown text moves down with it (a long club name on two lines
      // pushes the heading under it down instead of running into it).
      const auto versatz = [&g](int y, const Eintrag* selbst) {
        int d = 0;
        for (const Eintrag& w : g.eintraege)
          if (&w != selbst && w.o->y + w.o->hoehe <= y) d = std::max(d, w.dy + w.h - w.o->hoehe);
        return d;
      };
      std::vector<Eintrag*> nachY;
      for (Eintrag& e : g.eintraege) nachY.push_back(&e);
      std::stable_sort(nachY.begin(), nachY.end(), [](const Eintrag* a, const Eintrag* b) { return a->o->y < b->o->y; });
      for (Eintrag* e : nachY) e->dy = versatz(e->o->y, e);
      if (nurHoehe)
        for (const Objekt& o : b.objekte) g.hoehe = std::max(g.hoehe, o.y + versatz(o.y, nullptr) + o.hoehe);
    }
    for (const Eintrag& e : g.eintraege) g.hoehe = std::max(g.hoehe, e.o->y + e.dy + e.h);
    return g;
  }

  static void setzeText(Seite& s, Primitiv& p, const QString& text) {
    p.textStart = qint32(s.texte.size());
    p.textLaenge = qint32(text.size());
    s.texte += text;
    if (text.contains(SeitenPlatzhalter)) p.flags |= FlagSeiten;
  }

  void ausgeben(const Band& b, Gemessen& g, quint8 flags, int y) {
    Seite& s = m_out->seiten.back();
    const int x0 = m_v.seite.randLinks;
    const qint32 instanz = ++m_instanz;
    if (m_zaehlen) {
      for (const Eintrag& e : g.eintraege)
        if (e.o->spaet)
          m_offen.push_back({m_offenNr++, int(m_out->seiten.size() - 1), 0, e.o, *m_zeile, int(m_out->seiten.size()),
                             b.art == BandArt::Gruppenkopf ? b.ebene : 0});
      return;
    }
    for (Eintrag& e : g.eintraege) {
      const Objekt& o = *e.o;
      if (o.art == ObjektArt::Text && !o.spaet && e.text.isEmpty() && !o.rahmen && !o.fuellung.isValid()) continue;
      Primitiv p;
      p.x = x0 + o.x;
      p.y = y + o.y + e.dy;
      p.b = o.breite;
      p.h = e.h;
      p.instanz = instanz;
      p.stil = quint16(e.stil);
      p.art = PrimArt(int(o.art));
      p.band = b.art;
      p.ebene = quint8(b.ebene);
      p.flags = flags;
      p.roh = e.roh;
      if (o.spaet) {
        const int ebene = b.art == BandArt::Gruppenkopf ? b.ebene : 0;
        m_offen.push_back({m_offenNr++, int(m_out->seiten.size() - 1), s.prims.size(), &o, *m_zeile,
                           int(m_out->seiten.size()), ebene});
      }
      s.prims.push_back(p);
      if (o.art == ObjektArt::Text) textSetzen(int(m_out->seiten.size() - 1), s.prims.size() - 1, e.text);
    }
  }

  // A figure wider than its box is printed a little smaller rather than cut: down to
  // three fifths of its size, in steps of a quarter point. A text is left to the "…" unless
  // the part it would lose holds digits.
  void schrumpfen(Primitiv& p, const QString& text, int breite) {
    const double max = breite * ReferenzDpi / 2540.0 + 0.5;
    if (m_metrik[p.stil].horizontalAdvance(text) <= max) return;
    if (!zahlArt(p.roh.art)) {
      // a text is shortened with "…" unless that would take figures away
      const QString kurz = einpassen(text, false, breite, m_metrik[p.stil]);
      if (!hatZiffer(QStringView(text).mid(kurz.size() - 1))) return;
    }
    const double groesse = m_out->stile[p.stil].font.pointSizeF();
    for (int schritt = 1; groesse - schritt * 0.25 >= groesse * 0.6 - 1e-9; ++schritt) {
      const int v = variante(p.stil, schritt);
      if (m_metrik[size_t(v)].horizontalAdvance(text) <= max) {
        p.stil = quint16(v);
        return;
      }
    }
  }

  // The style `schritt` quarter points smaller than `stil` (counted from its unshrunk style).
  int variante(int stil, int schritt) {
    if (size_t(stil) < m_basis.size() && m_basis[size_t(stil)].first >= 0) {
      schritt += m_basis[size_t(stil)].second;
      stil = m_basis[size_t(stil)].first;
    }
    if (schritt == 0) return stil;
    const auto [it, neu] = m_varianten.try_emplace({stil, schritt}, 0);
    if (!neu) return it->second;
    Stil st = m_out->stile[size_t(stil)];
    st.font.setPointSizeF(st.font.pointSizeF() - schritt * 0.25);
    it->second = int(m_out->stile.size());
    m_metrik.emplace_back(st.font);
    m_zeilenHoehe.push_back(int(std::ceil(m_metrik.back().lineSpacing() * 2540.0 / ReferenzDpi)));
    m_out->stile.push_back(std::move(st));
    m_basis.resize(m_out->stile.size(), {-1, 0});
    m_basis.back() = {stil, schritt};
    return it->second;
  }

  // Sets a primitive's text so that it fits its box, and records what had to be shortened.
  void textSetzen(int seite, size_t prim, const QString& text) {
    Seite& s = m_out->seiten[size_t(seite)];
    Primitiv& p = s.prims[prim];
    p.flags &= quint8(~FlagBeschnitten);
    if (text.contains(SeitenPlatzhalter)) {  // measured once the page count is known
      setzeText(s, p, text);
      return;
    }
    const int breite = p.b - 2 * TextAbstand;
    const bool eineZeile = !text.contains(QLatin1Char('\n'));
    if (eineZeile) schrumpfen(p, text, breite);
    const Stil& st = m_out->stile[p.stil];
    const Textmetrik& fm = m_metrik[p.stil];
    bool breiteCut = false, hoeheCut = false;
    QString gezeigt;
    if (eineZeile) {  // most cells: fitted without a list of lines
      gezeigt = einpassen(text, zahlArt(p.roh.art), breite, fm, &breiteCut);
    } else {
      const qsizetype passen = std::max<qsizetype>(1, (p.h - 40) / std::max(1, m_zeilenHoehe[p.stil]));
      gezeigt = zeilenEinpassen(text, breite, passen, fm, breiteCut, hoeheCut);
    }
    if (!breiteCut && !hoeheCut) {
      setzeText(s, p, text);
      return;
    }
    setzeText(s, p, gezeigt);
    p.flags |= FlagBeschnitten;
    m_out->beschnitte.push_back(beschnittVon(seite, prim, p, st, text, gezeigt, hoeheCut));
  }

  // Places a band, breaking the page first when it does not fit. The totals of a data
  // row are collected only once the row's page is known, so that the footer of the page
  // before does not count it.
  int drucken(const Band* b, quint8 flags = 0, bool zeileSammeln = false) {
    if (!b) return -1;
    if (m_y + raumBedarf(messen(*b, true).hoehe) > m_yMax && m_inhalt) neueSeite();
    if (zeileSammeln) {
      sammeln(false);
      sammeln(true);
    }
    Gemessen g = messen(*b);
    const int y = m_y;
    if (g.hoehe > m_yMax - m_y) teilen(*b, g, flags);
    else {
      ausgeben(*b, g, flags, y);
      m_y += g.hoehe;
    }
    if (!(flags & FlagWiederholung) && b->art != BandArt::Seitenkopf && b->art != BandArt::Spaltenkopf) m_inhalt = true;
    return y;
  }

  // The room a band needs before the page breaks: a band taller than a whole page is split
  // anyway, so it starts wherever a few lines of it still fit.
  int raumBedarf(int hoehe) const {
    constexpr int Anfang = 2000;
    return hoehe > m_yMax - m_v.seite.randOben ? std::min(hoehe, Anfang) : hoehe;
  }

  // A band taller than the rest of the page: its grown texts go on over the next pages line
  // by line; what does not grow is printed with the first part.
  void teilen(const Band& b, Gemessen& g, quint8 flags) {
    for (;;) {
      const int frei = m_yMax - m_y;
      if (g.hoehe <= frei) break;
      // A band every page begins with cannot go on over the next: its grown texts end here, cut.
      if (b.art == BandArt::Seitenkopf || b.art == BandArt::Spaltenkopf) {
        kappen(g, frei);
        break;
      }
      Gemessen rest;
      std::vector<Eintrag> hier;
      for (Eintrag& e : g.eintraege) {
        const Objekt& o = *e.o;
        const int oben = o.y + e.dy;
        const bool waechst = o.art == ObjektArt::Text && o.umbruch && o.wachsen && !e.text.isEmpty();
        if (oben + e.h <= frei || !waechst) {
          hier.push_back(std::move(e));
          continue;
        }
        const int zh = std::max(1, m_zeilenHoehe[size_t(e.stil)]);
        e.zeilenTeilen();
        const qsizetype passen = std::max<qsizetype>(0, (frei - oben - 40) / zh);
        Eintrag r = e;
        r.dy = -o.y;
        r.ab += passen;
        r.anzahl -= passen;
        r.h = int(r.anzahl) * zh + 40;
        rest.eintraege.push_back(std::move(r));
        if (passen > 0) {
          e.anzahl = std::min(e.anzahl, passen);
          e.h = int(passen) * zh + 40;
          hier.push_back(std::move(e));
        }
      }
      g.eintraege = std::move(hier);
      // nothing to carry over, or nothing fits even on a fresh page: printed as it is
      if (rest.eintraege.empty() || (g.eintraege.empty() && !m_inhalt)) {
        for (Eintrag& r : rest.eintraege) g.eintraege.push_back(std::move(r));
        break;
      }
      for (Eintrag& e : g.eintraege) e.zeilenSetzen();
      ausgeben(b, g, flags, m_y);
      m_inhalt = true;
      neueSeite();
      g = std::move(rest);
      g.hoehe = 0;
      for (const Eintrag& e : g.eintraege) g.hoehe = std::max(g.hoehe, e.o->y + e.dy + e.h);
    }
    for (Eintrag& e : g.eintraege) e.zeilenSetzen();
    ausgeben(b, g, flags, m_y);
    m_y += g.hoehe;
  }

  void beginSeite() {
    m_out->seiten.emplace_back();
    const bool erste = m_out->seiten.size() == 1;
    const Band* fussband = m_v.band(BandArt::Seitenfuss);
    m_y = m_v.seite.randOben;
    m_yMax = m_v.seite.hoehe() - m_v.seite.randUnten - (fussband ? fussband->hoehe : 0);
    m_inhalt = false;
    const quint8 w = erste ? 0 : FlagWiederholung;
    drucken(m_v.band(BandArt::Seitenkopf), w);
    if (erste) drucken(m_v.band(BandArt::Berichtskopf));
    drucken(m_v.band(BandArt::Spaltenkopf), w);
    m_fortsetzung = true;
    for (int e = 1; e <= m_offeneGruppen; ++e) {
      const Band* k = kopf(e);
      if (k->wiederholen && !erste) {
        Gemessen g = messen(*k);
        ausgeben(*k, g, FlagWiederholung, m_y);
        m_y += g.hoehe;
      }
    }
    m_fortsetzung = false;
  }

  void seiteAbschliessen() {
    if (const Band* f = m_v.band(BandArt::Seitenfuss)) {
      Gemessen g = messen(*f);
      ausgeben(*f, g, FlagWiederholung, m_v.seite.hoehe() - m_v.seite.randUnten - f->hoehe);
    }
    if (m_zaehlen) return;
    spaltenAngleichen(*m_out, m_out->seiten.size() - 1,
                      {m_basis, m_metrik, [this](int basis, int schritt) { return variante(basis, schritt); }});
    if (m_abgabe) abgeben(m_out->seiten.size() - 1);
  }

  // The page count replaces its placeholder in the texts that show it.
  void seitenzahlEinsetzen(size_t seite, int gesamt) {
    const QString zahl = QString::number(gesamt);
    for (size_t j = 0; j < m_out->seiten[seite].prims.size(); ++j) {
      Primitiv& p = m_out->seiten[seite].prims[j];
      if (p.flags & FlagSeiten) {
        QString t = m_out->seiten[seite].text(p).toString();
        t.replace(SeitenPlatzhalter, zahl);
        p.flags &= ~FlagSeiten;
        textSetzen(int(seite), j, t);
      }
    }
  }

  // A finished page of the second run: what the whole layout fills in later (totals of groups
  // still open, the page count) comes from the first run; then the page goes and only its
  // size stays.
  void abgeben(size_t seite) {
    for (auto it = m_offen.begin(); it != m_offen.end();) {
      if (size_t(it->seite) != seite) { ++it; continue; }
      const auto& [text, roh] = m_vorlauf->spaet[size_t(it->nr)];
      m_out->seiten[seite].prims[it->prim].roh = roh;
      textSetzen(it->seite, it->prim, text);
      it = m_offen.erase(it);
    }
    seitenzahlEinsetzen(seite, m_vorlauf->seiten);
    if (seite + 1 == size_t(m_vorlauf->seiten)) letzteSeiteMarkieren(m_out->seiten[seite]);
    if (!m_abgabe(*m_out, seite)) throw Abgebrochen{};
    leeren(m_out->seiten[seite]);
    std::erase_if(m_out->beschnitte, [seite](const Beschnitt& b) { return size_t(b.seite) == seite; });
  }

  void neueSeite() {
    seiteAbschliessen();
    for (size_t i = 0; i < m_akku.size(); ++i)
      if (m_v.aggregate[i].ebene == -1) m_akku[i].reset();
    beginSeite();
  }

  void sammeln(bool seite) {
    for (size_t i = 0; i < m_akku.size(); ++i)
      if ((m_v.aggregate[i].ebene == -1) == seite) m_akku[i].aufnehmen(*m_v.aggregate[i].knoten, *this);
  }

  void offeneFuellen(int ebene) {
    for (auto it = m_offen.begin(); it != m_offen.end();) {
      if (it->ebene != ebene) { ++it; continue; }
      const std::vector<Wert>* alt = m_zeile;
      m_zeile = &it->zeile;
      m_seitenNr = it->seitenNr;
      Eintrag e;
      textAuswerten(*it->o, e);
      m_zeile = alt;
      m_seitenNr = 0;
      if (m_zaehlen) {
        if (m_ergebnis.spaet.size() <= size_t(it->nr)) m_ergebnis.spaet.resize(size_t(it->nr) + 1);
        m_ergebnis.spaet[size_t(it->nr)] = {e.text, e.roh};
        it = m_offen.erase(it);
        continue;
      }
      m_out->seiten[size_t(it->seite)].prims[it->prim].roh = e.roh;
      textSetzen(it->seite, it->prim, e.text);
      it = m_offen.erase(it);
    }
  }

  // The footers (and at the end the summary) that close right after the current row.
  // Measured with the row's values: a footer that shows nothing for it takes no room.
  int schlussHoehe(int ab, bool letzte) {
    int h = 0;
    for (int e = m_v.gruppenEbenen; e >= ab; --e)
      if (const Band* f = fuss(e)) h += messen(*f).hoehe;
    if (letzte)
      if (const Band* z = m_v.band(BandArt::Zusammenfassung)) h += messen(*z).hoehe;
    return h;
  }

  // The room below the heads of a fresh page: what breaking the page can gain at most.
  int frischeSeite() {
    int h = m_yMax - m_v.seite.randOben;
    for (BandArt a : {BandArt::Seitenkopf, BandArt::Spaltenkopf})
      if (const Band* b = m_v.band(a)) h -= entwurfsHoehe(*b);
    for (int e = 1; e <= m_offeneGruppen; ++e)
      if (kopf(e)->wiederholen) h -= entwurfsHoehe(*kopf(e));
    return h;
  }

  // A report whose lines are its innermost group footers (statements, balance lists: the
  // data band prints nothing): the height of each group's footer in order, 0 where it
  // shows nothing, so that the summary can keep the last two lines that do show with it.
  // Known only when the rows are sorted in memory.
  std::vector<int> fusszeilenHoehen() {
    std::vector<int> h;
    const Band* daten = m_v.band(BandArt::Daten);
    const int n = m_v.gruppenEbenen;
    if (!daten || !daten->objekte.empty() || n < 1 || !fuss(n) || !m_v.band(BandArt::Zusammenfassung) ||
        m_v.sortSlots.empty())
      return h;
    std::vector<Wert> alt, neu(static_cast<size_t>(n));
    const std::vector<Wert>* vorher = m_zeile;
    for (size_t i = m_sortPos; i < m_sortiert.size(); ++i) {
      m_zeile = &m_sortiert[i];
      for (int e = 1; e <= n; ++e) neu[size_t(e - 1)] = auswerten(*kopf(e)->bedingungK, *this);
      bool wechsel = i == m_sortPos;
      for (size_t e = 0; !wechsel && e < neu.size(); ++e)
        wechsel = neu[e].art != alt[e].art || vergleichen(neu[e], alt[e]) != 0;
      if (wechsel) h.push_back(0);
      h.back() = messen(*fuss(n)).hoehe;  // as the group's last row shows it
      std::swap(alt, neu);
      neu.resize(static_cast<size_t>(n));
    }
    m_zeile = vorher;
    return h;
  }

  void gruppenOeffnen(int k, const Band* daten, int schluss) {
    const int n = m_v.gruppenEbenen;
    m_offeneGruppen = k - 1;
    const Band* erster = kopf(k);
    if (erster->mitErsterZeile && m_inhalt) {
      int summe = schluss;
      for (int e = k; e <= n; ++e) summe += messen(*kopf(e), true).hoehe;
      if (daten) summe += raumBedarf(messen(*daten, true).hoehe);
      if (m_y + summe > m_yMax) neueSeite();
    }
    for (size_t i = 0; i < m_akku.size(); ++i)
      if (m_v.aggregate[i].ebene >= k) m_akku[i].reset();
    for (int e = k; e <= n; ++e) {
      const Band* b = kopf(e);
      if (b->neueSeite && m_inhalt) neueSeite();
      const int y = drucken(b);
      m_offeneGruppen = e;
      if (m_zaehlen) continue;
      // a header without text (a hidden group) makes no blank entry
      if (const QString titel = gliederungstitel(m_out->seiten.back(), m_instanz); !titel.isEmpty())
        m_out->gliederung.push_back({titel, e, int(m_out->seiten.size()) - 1, y});
    }
  }

  void gruppeSchliessen(int e) {
    drucken(fuss(e));
    offeneFuellen(e);
    m_offeneGruppen = e - 1;
  }

  void durchlauf() {
    const Band* daten = m_v.band(BandArt::Daten);
    const int n = m_v.gruppenEbenen;
    std::vector<Wert> cur, prev, naechste;
    std::vector<Wert> schluessel(static_cast<size_t>(n)), alteSchluessel(static_cast<size_t>(n)),
        naechsteSchluessel(static_cast<size_t>(n));
    bool erste = true;
    const std::vector<int> fusszeilen = fusszeilenHoehen();
    std::vector<int> sichtbarAb(fusszeilen.size() + 1, 0);  // footers that show, from group i on
    for (size_t i = fusszeilen.size(); i-- > 0;) sichtbarAb[i] = sichtbarAb[i + 1] + (fusszeilen[i] > 0 ? 1 : 0);
    size_t gruppe = 0;
    // the first row is read before the first page, so that its header can show it
    bool hat = holeZeile(cur);
    if (hat) m_zeile = &cur;
    beginSeite();
    // Two rows ahead: a total goes to the next page together with at least the last two
    // rows above it, so that no page holds only a total.
    bool hatNaechste = hat && holeZeile(naechste);
    std::vector<Wert> weitere, weitereSchluessel(static_cast<size_t>(n));
    bool hatWeitere = hatNaechste && holeZeile(weitere);
    if (hat)
      for (int e = 1; e <= n; ++e) schluessel[size_t(e - 1)] = auswerten(*kopf(e)->bedingungK, *this);
    const auto wechsel = [n](const std::vector<Wert>& neu, const std::vector<Wert>& alt) {
      for (int e = 1; e <= n; ++e) {
        const Wert& a = neu[size_t(e - 1)];
        const Wert& b = alt[size_t(e - 1)];
        if (a.art != b.art || vergleichen(a, b) != 0) return e;
      }
      return n + 1;
    };
    while (hat) {
      m_zeile = &cur;
      ++m_zeilenNr;
      const int k = erste ? 1 : wechsel(schluessel, alteSchluessel);
      // the levels that close after this row
      int schliesst = n + 1;
      if (hatNaechste) {
        m_zeile = &naechste;
        for (int e = 1; e <= n; ++e) naechsteSchluessel[size_t(e - 1)] = auswerten(*kopf(e)->bedingungK, *this);
        m_zeile = &cur;
        schliesst = wechsel(naechsteSchluessel, schluessel);
      } else {
        schliesst = 1;
      }
      // the room the next row and the totals after it need, when it is the last before them
      int zweite = 0;
      if (hatNaechste && schliesst > n && daten && !daten->objekte.empty()) {
        int schliesstDanach = 1;
        if (hatWeitere) {
          m_zeile = &weitere;
          for (int e = 1; e <= n; ++e) weitereSchluessel[size_t(e - 1)] = auswerten(*kopf(e)->bedingungK, *this);
          schliesstDanach = wechsel(weitereSchluessel, naechsteSchluessel);
        }
        if (schliesstDanach <= n || !hatWeitere) {
          m_zeile = &naechste;
          zweite = messen(*daten, true).hoehe + schlussHoehe(schliesstDanach, !hatWeitere);
        }
        m_zeile = &cur;
      }
      if (k <= n) {
        if (!erste) {
          m_zeile = &prev;
          // the last two footer lines that show stay with the summary
          const Band* z = m_v.band(BandArt::Zusammenfassung);
          if (gruppe < fusszeilen.size() && fusszeilen[gruppe - 1] > 0 && sichtbarAb[gruppe] <= 1 && m_inhalt) {
            int bedarf = std::max(messen(*z, true).hoehe, messen(*z).hoehe);
            for (size_t i = gruppe - 1; i < fusszeilen.size(); ++i) bedarf += fusszeilen[i];
            if (m_y + bedarf > m_yMax && bedarf <= frischeSeite()) neueSeite();
          } else if (fusszeilen.empty() && z && fuss(n) && daten && daten->objekte.empty() && !hatNaechste && m_inhalt) {
            // rows read as they come: the last row's group and the one before stay with the summary
            int bedarf = std::max(messen(*z, true).hoehe, messen(*z).hoehe) + messen(*fuss(n)).hoehe;
            m_zeile = &cur;
            bedarf += messen(*fuss(n)).hoehe;
            m_zeile = &prev;
            if (m_y + bedarf > m_yMax && bedarf <= frischeSeite()) neueSeite();
          }
          for (int e = n; e >= k; --e) gruppeSchliessen(e);
          m_zeile = &cur;
        }
        ++gruppe;
      }
      const int schluss = (schliesst <= n || !hatNaechste) ? schlussHoehe(schliesst, !hatNaechste) : 0;
      if (k <= n) gruppenOeffnen(k, daten, schluss + zweite);
      // a header kept with its first row has made room for the totals already
      if ((k > n || !kopf(k)->mitErsterZeile) && (schluss > 0 || zweite > 0) && daten && m_inhalt) {
        const int zeile = messen(*daten, true).hoehe;
        const int frei = m_yMax - m_y;
        // only when the rows and totals fit on a fresh page: otherwise breaking gains nothing
        if (zeile + schluss + zweite > frei && zeile + schluss + zweite <= frischeSeite()) neueSeite();
      }
      drucken(daten, 0, true);
      std::swap(prev, cur);
      std::swap(schluessel, alteSchluessel);
      erste = false;
      hat = hatNaechste;
      if (hat) {
        std::swap(cur, naechste);
        std::swap(schluessel, naechsteSchluessel);
        hatNaechste = hatWeitere;
        if (hatNaechste) std::swap(naechste, weitere);
        hatWeitere = hatNaechste && holeZeile(weitere);
      }
    }
    m_zeile = erste ? &m_leer : &prev;
    if (!erste)
      for (int e = n; e >= 1; --e) gruppeSchliessen(e);
    if (const Band* z = m_v.band(BandArt::Zusammenfassung)) drucken(z);
    seiteAbschliessen();
    offeneFuellen(0);
    // what is still open (a header whose group never closed) gets its values now
    for (int e = n; e >= 1; --e) offeneFuellen(e);

    m_ergebnis.seiten = int(m_out->seiten.size());
    if (m_zaehlen || m_abgabe) return;
    for (size_t i = 0; i < m_out->seiten.size(); ++i) seitenzahlEinsetzen(i, int(m_out->seiten.size()));
    letzteSeiteMarkieren(m_out->seiten.back());
  }
};

}  // namespace

AufbereitungsErgebnis aufbereiten(const Vorlage& v, const QHash<QString, Datenquelle*>& quellen, const QDateTime& jetzt) {
  Motor m(v, jetzt);
  try {
    return m.laufen(quellen);
  } catch (const Ueberlauf& u) {
    return {nullptr, QString::fromUtf8(u.what())};
  }
}

Gezaehlt seitenZaehlen(const Vorlage& v, const QHash<QString, Datenquelle*>& quellen, const QDateTime& jetzt) {
  try {
    Motor zaehlen(v, jetzt);
    zaehlen.nurZaehlen();
    const AufbereitungsErgebnis e = zaehlen.laufen(quellen);
    if (!e.seiten) return {nullptr, 0, e.fehler};
    return {std::make_shared<const Vorlauf>(zaehlen.vorlauf()), zaehlen.vorlauf().seiten, {}};
  } catch (const Ueberlauf& u) {
    return {nullptr, 0, QString::fromUtf8(u.what())};
  }
}

AufbereitungsErgebnis aufbereitenSeitenweise(const Vorlage& v, const QHash<QString, Datenquelle*>& quellen,
                                             const QDateTime& jetzt, const Gezaehlt& gezaehlt,
                                             const std::function<bool(const Seitenliste&, size_t)>& seite) {
  if (!gezaehlt.vorlauf) return {nullptr, gezaehlt.fehler};
  try {
    Motor m(v, jetzt);
    m.seitenweise(*gezaehlt.vorlauf, seite);
    return m.laufen(quellen);
  } catch (const Motor::Abgebrochen&) {
    return {};
  } catch (const Ueberlauf& u) {
    return {nullptr, QString::fromUtf8(u.what())};
  }
}

}  // namespace zv::bericht
