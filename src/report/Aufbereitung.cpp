#include "report/Aufbereitung.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zv::bericht {

using berichte::Datenquelle;

QFont schriftFont(const Schrift& s) {
  QFont f(s.familie);
  f.setPointSizeF(s.groesse);
  f.setBold(s.fett);
  f.setItalic(s.kursiv);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

Stil stilVon(const Objekt& o, std::vector<QImage>& bilder) {
  Stil st;
  st.art = o.art;
  st.font = schriftFont(o.schrift);
  st.h = o.hAusrichtung;
  st.v = o.vAusrichtung;
  st.umbruch = o.umbruch;
  st.rahmen = o.rahmen;
  st.staerke = o.staerke;
  st.farbe = o.farbe;
  st.fuellung = o.fuellung;
  st.format = o.format;
  if (o.art == ObjektArt::Bild) {
    QImage img = QImage::fromData(o.bild, "PNG");
    if (!img.isNull()) {
      st.bild = int(bilder.size());
      bilder.push_back(std::move(img));
    }
  }
  return st;
}

QFontMetricsF referenzMetrik(const QFont& f) {
  static QImage geraet = [] {
    QImage i(1, 1, QImage::Format_Mono);
    const int dpm = int(std::lround(ReferenzDpi / 0.0254));
    i.setDotsPerMeterX(dpm);
    i.setDotsPerMeterY(dpm);
    return i;
  }();
  return QFontMetricsF(f, &geraet);
}

namespace {

// Length of the longest piece of `wort` from `von` on that fits `max` (at least one character,
// never half a surrogate pair); the whole rest when it fits. The characters' own widths give a
// guess, which the exact width of the piece then confirms or corrects in a few steps, so
// that cutting a long word costs linear time.
qsizetype passendesStueck(const QString& wort, qsizetype von, double max, const QFontMetricsF& fm,
                          QHash<QChar, double>& zeichenBreite) {
  const qsizetype n = wort.size() - von;
  auto ganz = [&](qsizetype i) { return i < n && wort[von + i].isLowSurrogate() ? i + 1 : std::min(i, n); };
  auto passt = [&](qsizetype i) { return fm.horizontalAdvance(wort.mid(von, i)) <= max; };
  // no line shows more characters than this; beyond it the exact width decides
  constexpr qsizetype HoechstSchaetzung = 4096;
  qsizetype schaetzung = 0;
  double summe = 0;
  while (schaetzung < std::min(n, HoechstSchaetzung)) {
    const qsizetype weiter = ganz(schaetzung + 1);
    if (weiter - schaetzung == 1) {
      const QChar c = wort[von + schaetzung];
      auto it = zeichenBreite.constFind(c);
      if (it == zeichenBreite.constEnd()) it = zeichenBreite.insert(c, fm.horizontalAdvance(c));
      summe += *it;
    } else {
      summe += fm.horizontalAdvance(wort.mid(von + schaetzung, weiter - schaetzung));
    }
    if (summe > max) break;
    schaetzung = weiter;
  }
  qsizetype lo = ganz(1);  // taken even when it does not fit
  if (lo >= n) return n;
  qsizetype hi = 0;        // the first length known not to fit
  qsizetype probe = std::max(schaetzung, lo);
  if (passt(probe)) {
    // grows in doubling steps while it still fits
    for (qsizetype schritt = 1;; schritt *= 2) {
      lo = probe;
      if (lo >= n) return n;
      probe = ganz(lo + schritt);
      if (!passt(probe)) {
        hi = probe;
        break;
      }
    }
  } else {
    hi = probe;
    // the guess is mostly one character too long at most
    qsizetype davor = probe - 1;
    if (davor > 0 && wort[von + davor].isLowSurrogate()) --davor;
    if (davor > lo && passt(davor)) return davor;
  }
  // largest fitting length in [lo, hi)
  while (hi - lo > 1) {
    const qsizetype mitte = ganz(lo + (hi - lo) / 2);
    if (mitte >= hi) break;
    if (passt(mitte)) lo = mitte;
    else hi = mitte;
  }
  return lo;
}

}  // namespace

QStringList umbrechen(const QString& text, int breite, const QFontMetricsF& fm) {
  const double max = breite * ReferenzDpi / 2540.0;
  QStringList zeilen;
  QHash<QChar, double> zeichenBreite;
  for (const QString& absatz : text.split(QLatin1Char('\n'))) {
    if (fm.horizontalAdvance(absatz) <= max) {
      zeilen << absatz;
      continue;
    }
    QString zeile;
    const QStringList woerter = absatz.split(QLatin1Char(' '));
    for (const QString& wort : woerter) {
      const QString versuch = zeile.isEmpty() ? wort : zeile + QLatin1Char(' ') + wort;
      if (fm.horizontalAdvance(versuch) <= max) {
        zeile = versuch;
        continue;
      }
      if (!zeile.isEmpty()) zeilen << zeile;
      zeile = wort;
      // a word longer than the line is cut into pieces
      qsizetype von = 0;
      while (zeile.size() - von > 1) {
        const qsizetype n = passendesStueck(zeile, von, max, fm, zeichenBreite);
        if (von + n >= zeile.size()) break;
        zeilen << zeile.mid(von, n);
        von += n;
      }
      zeile = zeile.mid(von);
    }
    zeilen << zeile;
  }
  return zeilen;
}

namespace {

struct Akku {
  Wert summe = Wert::ausGanz(0);
  qint64 anzahl = 0;
  Wert min, max;
  void reset() {
    summe = Wert::ausGanz(0);
    anzahl = 0;
    min = max = Wert();
  }
};

struct Eintrag {
  const Objekt* o = nullptr;
  int stil = 0;
  QString text;
  Roh roh;
  int h = 0;
};

struct Gemessen {
  int hoehe = 0;
  std::vector<Eintrag> eintraege;
};

struct Offen {
  int seite = 0;
  size_t prim = 0;
  const Objekt* o = nullptr;
  std::vector<Wert> zeile;
  int seitenNr = 0;
  int ebene = 0;
};

class Motor : public Kontext {
 public:
  Motor(const Vorlage& v, const QDateTime& jetzt) : m_v(v), m_jetzt(jetzt) {}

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
    const Akku& a = m_akku[size_t(i)];
    switch (m_v.aggregate[size_t(i)].knoten->agg) {
      case AggArt::Summe:
      case AggArt::Laufsumme: return a.summe;
      case AggArt::Anzahl: return Wert::ausGanz(a.anzahl);
      case AggArt::Minimum: return a.min;
      case AggArt::Maximum: return a.max;
    }
    return {};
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
  std::vector<QFontMetricsF> m_metrik;
  std::vector<int> m_zeilenHoehe;

  int m_y = 0, m_yMax = 0;
  bool m_inhalt = false;
  bool m_fortsetzung = false;
  int m_seitenNr = 0;  // set while a deferred text is filled in
  int m_instanz = 0;
  int m_offeneGruppen = 0;
  qint64 m_zeilenNr = 0;
  std::vector<Offen> m_offen;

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
        const QFontMetricsF fm = referenzMetrik(st.font);
        m_metrik.push_back(fm);
        m_zeilenHoehe.push_back(int(std::ceil(fm.lineSpacing() * 2540.0 / ReferenzDpi)));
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
      const auto& keys = m_v.sortSlots;
      std::stable_sort(m_sortiert.begin(), m_sortiert.end(), [&keys](const auto& a, const auto& b) {
        for (const auto& [slot, ab] : keys) {
          const int c = vergleichen(a[size_t(slot)], b[size_t(slot)]);
          if (c != 0) return ab ? c > 0 : c < 0;
        }
        return false;
      });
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
  }

  void textMessen(const Objekt& o, Eintrag& e) {
    e.h = o.hoehe;
    if (!o.umbruch || e.text.isEmpty()) return;
    const QStringList zeilen = umbrechen(e.text, o.breite - 2 * TextAbstand, m_metrik[size_t(e.stil)]);
    e.text = zeilen.join(QLatin1Char('\n'));
    if (o.wachsen) e.h = std::max(o.hoehe, int(zeilen.size()) * m_zeilenHoehe[size_t(e.stil)] + 40);
  }

  // nurHoehe: evaluates only what can change the band's height.
  Gemessen messen(const Band& b, bool nurHoehe = false) {
    Gemessen g;
    g.hoehe = b.hoehe;
    if (!nurHoehe) g.eintraege.reserve(b.objekte.size());
    for (const Objekt& o : b.objekte) {
      if (nurHoehe && !(o.art == ObjektArt::Text && o.umbruch && o.wachsen && !o.spaet)) continue;
      if (o.sichtbar && !wahr(auswerten(*o.sichtbar, *this))) continue;
      Eintrag e;
      e.o = &o;
      e.stil = m_stilVon[&o];
      e.h = o.hoehe;
      if (o.art == ObjektArt::Text && !o.spaet) {
        textAuswerten(o, e);
        textMessen(o, e);
      }
      g.hoehe = std::max(g.hoehe, o.y + e.h);
      g.eintraege.push_back(std::move(e));
    }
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
    for (Eintrag& e : g.eintraege) {
      const Objekt& o = *e.o;
      if (o.art == ObjektArt::Text && !o.spaet && e.text.isEmpty() && !o.rahmen && !o.fuellung.isValid()) continue;
      Primitiv p;
      p.x = x0 + o.x;
      p.y = y + o.y;
      p.b = o.breite;
      p.h = e.h;
      p.instanz = instanz;
      p.stil = quint16(e.stil);
      p.art = PrimArt(int(o.art));
      p.band = b.art;
      p.ebene = quint8(b.ebene);
      p.flags = flags;
      p.roh = e.roh;
      if (o.art == ObjektArt::Text) setzeText(s, p, e.text);
      if (o.spaet) {
        const int ebene = b.art == BandArt::Gruppenkopf ? b.ebene : 0;
        m_offen.push_back({int(m_out->seiten.size() - 1), s.prims.size(), &o, *m_zeile,
                           int(m_out->seiten.size()), ebene});
      }
      s.prims.push_back(p);
    }
  }

  // Places a band, breaking the page first when it does not fit. The totals of a data
  // row are collected only once the row's page is known, so that the footer of the page
  // before does not count it.
  int drucken(const Band* b, quint8 flags = 0, bool zeileSammeln = false) {
    if (!b) return -1;
    if (m_y + messen(*b, true).hoehe > m_yMax && m_inhalt) neueSeite();
    if (zeileSammeln) {
      sammeln(false);
      sammeln(true);
    }
    Gemessen g = messen(*b);
    const int y = m_y;
    ausgeben(*b, g, flags, y);
    m_y += g.hoehe;
    if (!(flags & FlagWiederholung) && b->art != BandArt::Seitenkopf && b->art != BandArt::Spaltenkopf) m_inhalt = true;
    return y;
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
    const Band* f = m_v.band(BandArt::Seitenfuss);
    if (!f) return;
    Gemessen g = messen(*f);
    ausgeben(*f, g, FlagWiederholung, m_v.seite.hoehe() - m_v.seite.randUnten - f->hoehe);
  }

  void neueSeite() {
    seiteAbschliessen();
    for (size_t i = 0; i < m_akku.size(); ++i)
      if (m_v.aggregate[i].ebene == -1) m_akku[i].reset();
    beginSeite();
  }

  void sammeln(bool seite) {
    for (size_t i = 0; i < m_akku.size(); ++i) {
      const Aggregat& ag = m_v.aggregate[i];
      if ((ag.ebene == -1) != seite) continue;
      Akku& a = m_akku[i];
      if (!ag.knoten->a) {
        ++a.anzahl;
        continue;
      }
      const Wert w = auswerten(*ag.knoten->a, *this);
      if (w.istLeer()) continue;
      ++a.anzahl;
      switch (ag.knoten->agg) {
        case AggArt::Summe:
        case AggArt::Laufsumme:
          if (w.istZahlartig()) a.summe = addieren(a.summe, w);
          break;
        case AggArt::Minimum:
          if (a.min.istLeer() || vergleichen(w, a.min) < 0) a.min = w;
          break;
        case AggArt::Maximum:
          if (a.max.istLeer() || vergleichen(w, a.max) > 0) a.max = w;
          break;
        case AggArt::Anzahl: break;
      }
    }
  }

  void offeneFuellen(int ebene) {
    for (auto it = m_offen.begin(); it != m_offen.end();) {
      if (it->ebene != ebene) {
        ++it;
        continue;
      }
      const std::vector<Wert>* alt = m_zeile;
      m_zeile = &it->zeile;
      m_seitenNr = it->seitenNr;
      Eintrag e;
      textAuswerten(*it->o, e);
      m_zeile = alt;
      m_seitenNr = 0;
      Seite& s = m_out->seiten[size_t(it->seite)];
      Primitiv& p = s.prims[it->prim];
      p.roh = e.roh;
      setzeText(s, p, e.text);
      it = m_offen.erase(it);
    }
  }

  void gruppenOeffnen(int k, const Band* daten) {
    const int n = m_v.gruppenEbenen;
    m_offeneGruppen = k - 1;
    const Band* erster = kopf(k);
    if (erster->mitErsterZeile && m_inhalt) {
      int summe = 0;
      for (int e = k; e <= n; ++e) summe += messen(*kopf(e), true).hoehe;
      if (daten) summe += messen(*daten, true).hoehe;
      if (m_y + summe > m_yMax) neueSeite();
    }
    for (size_t i = 0; i < m_akku.size(); ++i)
      if (m_v.aggregate[i].ebene >= k) m_akku[i].reset();
    for (int e = k; e <= n; ++e) {
      const Band* b = kopf(e);
      if (b->neueSeite && m_inhalt) neueSeite();
      const int y = drucken(b);
      // outline: the header's texts
      const Seite& s = m_out->seiten.back();
      QString titel;
      for (size_t i = s.prims.size(); i-- > 0;) {
        const Primitiv& p = s.prims[i];
        if (p.instanz != m_instanz) break;
        if (p.art == PrimArt::Text && p.textLaenge > 0) titel = s.text(p).toString() + (titel.isEmpty() ? QString() : QStringLiteral(" ") + titel);
      }
      // a header without text (a hidden group) makes no blank entry
      if (!titel.simplified().isEmpty())
        m_out->gliederung.push_back({titel.simplified(), e, int(m_out->seiten.size()) - 1, y});
      m_offeneGruppen = e;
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
    std::vector<Wert> cur, prev;
    std::vector<Wert> schluessel(static_cast<size_t>(n)), alteSchluessel(static_cast<size_t>(n));
    bool erste = true;
    // the first row is read before the first page, so that its header can show it
    bool hat = holeZeile(cur);
    if (hat) m_zeile = &cur;
    beginSeite();
    for (; hat; hat = holeZeile(cur)) {
      m_zeile = &cur;
      ++m_zeilenNr;
      for (int e = 1; e <= n; ++e) schluessel[size_t(e - 1)] = auswerten(*kopf(e)->bedingungK, *this);
      int k = erste ? 1 : n + 1;
      if (!erste)
        for (int e = 1; e <= n; ++e) {
          const Wert& a = schluessel[size_t(e - 1)];
          const Wert& b = alteSchluessel[size_t(e - 1)];
          if (a.art != b.art || vergleichen(a, b) != 0) {
            k = e;
            break;
          }
        }
      if (k <= n) {
        if (!erste) {
          m_zeile = &prev;
          for (int e = n; e >= k; --e) gruppeSchliessen(e);
          m_zeile = &cur;
        }
        gruppenOeffnen(k, daten);
      }
      drucken(daten, 0, true);
      std::swap(prev, cur);
      std::swap(schluessel, alteSchluessel);
      erste = false;
    }
    m_zeile = erste ? &m_leer : &prev;
    if (!erste)
      for (int e = n; e >= 1; --e) gruppeSchliessen(e);
    if (const Band* z = m_v.band(BandArt::Zusammenfassung)) drucken(z);
    seiteAbschliessen();
    offeneFuellen(0);
    // what is still open (a header whose group never closed) gets its values now
    for (int e = n; e >= 1; --e) offeneFuellen(e);

    const QString gesamt = QString::number(m_out->seiten.size());
    for (Seite& s : m_out->seiten)
      for (Primitiv& p : s.prims) {
        if (p.flags & FlagSeiten) {
          QString t = s.text(p).toString();
          t.replace(SeitenPlatzhalter, gesamt);
          p.flags &= ~FlagSeiten;
          setzeText(s, p, t);
        }
      }
    for (Primitiv& p : m_out->seiten.back().prims)
      if (p.band == BandArt::Seitenfuss) p.flags &= ~FlagWiederholung;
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

}  // namespace zv::bericht
