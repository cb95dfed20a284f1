/*
 * Supplies the helpers for laying a template out into pages: per-group accumulators, outline
 * titles taken from a page's last primitives, records of cut text, row sorting, height capping and
 * line fitting. Also holds the convenience `aufbereitenSeitenweise`, which wraps every source in a
 * `Mitschnitt`, counts the pages in a first run, rewinds every source and then runs the second
 * layout pass.
 */
#include "report/Aufbereitungsteile.h"

#include "report/Aufbereitung.h"
#include "report/Mitschnitt.h"

#include <limits>
#include <memory>

namespace zv::bericht::aufbereitung {

// With no expression, every row counts. Otherwise an empty value is skipped and not even counted,
// and only number-like values enter the sum.
void Akku::aufnehmen(const Knoten& ag, const Kontext& k) {
  if (!ag.a) {
    ++anzahl;
    return;
  }
  const Wert w = auswerten(*ag.a, k);
  if (w.istLeer()) return;
  ++anzahl;
  switch (ag.agg) {
    case AggArt::Summe:
    case AggArt::Laufsumme:
      if (w.istZahlartig()) summe = addieren(summe, w);
      break;
    case AggArt::Minimum:
      if (min.istLeer() || vergleichen(w, min) < 0) min = w;
      break;
    case AggArt::Maximum:
      if (max.istLeer() || vergleichen(w, max) > 0) max = w;
      break;
    case AggArt::Anzahl: break;
  }
}

// A running sum reads the same `summe` as a plain sum. Minimum and maximum stay empty while no
// non-empty value has arrived.
Wert Akku::wert(AggArt art) const {
  switch (art) {
    case AggArt::Summe:
    case AggArt::Laufsumme: return summe;
    case AggArt::Anzahl: return Wert::ausGanz(anzahl);
    case AggArt::Minimum: return min;
    case AggArt::Maximum: return max;
  }
  return {};
}

// Walks back over the trailing primitives of this instance to find the top of its text. It then
// joins every text lying less than 100 below that top. Example: texts at y 500, 560 and 620 give
// the first two.
QString gliederungstitel(const Seite& s, qint32 instanz) {
  size_t erste = s.prims.size();
  int oben = std::numeric_limits<int>::max();
  while (erste > 0 && s.prims[erste - 1].instanz == instanz) {
    --erste;
    const Primitiv& p = s.prims[erste];
    if (p.art == PrimArt::Text && p.textLaenge > 0) oben = std::min(oben, p.y);
  }
  QString titel;
  for (size_t i = erste; i < s.prims.size(); ++i) {
    const Primitiv& p = s.prims[i];
    if (p.art == PrimArt::Text && p.textLaenge > 0 && p.y < oben + 100) titel += s.text(p).toString() + QLatin1Char(' ');
  }
  return titel.simplified();
}

Beschnitt beschnittVon(int seite, size_t prim, const Primitiv& p, const Stil& st, const QString& text,
                       const QString& gezeigt, bool hoeheCut) {
  Beschnitt b;
  b.seite = seite;
  b.prim = int(prim);
  // A height cut is marked at the bottom. Otherwise the cut side follows the alignment:
  // right-aligned text is marked on the left, centred text on both sides.
  b.wo = hoeheCut                        ? Schnittseite::Unten
         : st.h == HAusrichtung::Rechts ? Schnittseite::Links
         : st.h == HAusrichtung::Mitte  ? Schnittseite::Beide
                                        : Schnittseite::Rechts;
  qsizetype gleich = 0;
  while (gleich < text.size() && gleich < gezeigt.size() && text[gleich] == gezeigt[gleich]) ++gleich;
  const QStringView rest = QStringView(text).mid(gleich);
  // Counts as a number when the raw value is of a number type on one line, or when the hidden
  // remainder after the common prefix has a digit.
  b.zahl = (zahlArt(p.roh.art) && !text.contains(QLatin1Char('\n'))) || hatZiffer(rest);
  b.voll = text;
  b.gezeigt = gezeigt;
  return b;
}

void zeilenSortieren(std::vector<std::vector<Wert>>& zeilen, const std::vector<std::pair<int, bool>>& schluessel) {
  // The stable sort keeps rows with equal keys in their read order. `ab` sorts that key
  // descending.
  std::stable_sort(zeilen.begin(), zeilen.end(), [&schluessel](const auto& a, const auto& b) {
    for (const auto& [slot, ab] : schluessel) {
      const int c = vergleichen(a[size_t(slot)], b[size_t(slot)]);
      if (c != 0) return ab ? c > 0 : c < 0;
    }
    return false;
  });
}

void kappen(Gemessen& g, int frei) {
  g.hoehe = 0;
  for (Eintrag& e : g.eintraege) {
    // Example: frei 100, y 20, dy 10, h 90 gives min(90, 70) = 70, raised to the object's own
    // height if that is larger.
    e.h = std::max(e.o->hoehe, std::min(e.h, frei - e.o->y - e.dy));
    g.hoehe = std::max(g.hoehe, e.o->y + e.dy + e.h);
  }
}

QString zeilenEinpassen(const QString& text, int breite, qsizetype passen, const Textmetrik& fm, bool& breiteCut,
                        bool& hoeheCut) {
  QStringList zeilen = text.split(QLatin1Char('\n'));
  for (QString& z : zeilen) {
    bool c = false;
    z = einpassen(z, false, breite, fm, &c);
    breiteCut = breiteCut || c;
  }
  // Keeps only `passen` lines, then refits the last one with an ellipsis appended.
  if (zeilen.size() > passen) {
    zeilen.resize(passen);
    zeilen.back() = einpassen(zeilen.back() + QChar(0x2026), false, breite, fm);
    hoeheCut = true;
  }
  // An empty result means the text fit unchanged.
  return breiteCut || hoeheCut ? zeilen.join(QLatin1Char('\n')) : QString();
}

void leeren(Seite& s) {
  Seite leer;
  leer.breite = s.breite;
  leer.hoehe = s.hoehe;
  // Everything except the page size is dropped.
  s = std::move(leer);
}

void letzteSeiteMarkieren(Seite& s) {
  for (Primitiv& p : s.prims)
    if (p.band == BandArt::Seitenfuss) p.flags &= ~FlagWiederholung;
}

}  // namespace zv::bericht::aufbereitung

namespace zv::bericht {

using berichte::Datenquelle;

AufbereitungsErgebnis aufbereitenSeitenweise(const Vorlage& v, const QHash<QString, Datenquelle*>& quellen,
                                             const QDateTime& jetzt,
                                             const std::function<bool(const Seitenliste&, size_t)>& seite) {
  // the second run reads the rows the first kept instead of running every query again
  std::vector<std::unique_ptr<Mitschnitt>> mitschnitte;
  QHash<QString, Datenquelle*> gelesen;
  for (auto it = quellen.begin(); it != quellen.end(); ++it) {
    mitschnitte.push_back(std::make_unique<Mitschnitt>(*it.value()));
    gelesen.insert(it.key(), mitschnitte.back().get());
  }
  const Gezaehlt g = seitenZaehlen(v, gelesen, jetzt);
  if (!g.vorlauf) return {nullptr, g.fehler};
  // Each source must rewind for the second run; otherwise the run stops with an error and no
  // pages.
  for (Datenquelle* q : gelesen)
    if (!q->vonVorn()) return {nullptr, QStringLiteral("Die Datenquelle kann nicht ein zweites Mal gelesen werden.")};
  return aufbereitenSeitenweise(v, gelesen, jetzt, g, seite);
}

}  // namespace zv::bericht
