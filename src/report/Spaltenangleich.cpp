#include "report/Spaltenangleich.h"

#include "report/Textmass.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

namespace zv::bericht {

namespace {

double breiteVon(QStringView text, const Textmetrik& fm) { return fm.horizontalAdvance(text) * 2540.0 / ReferenzDpi; }

}  // namespace

void spaltenAngleichen(Seitenliste& l, size_t seite, const Schriftstufen& stufen) {
  Seite& s = l.seiten[seite];
  const auto zahl = [](const Primitiv& p) {
    return p.roh.art == berichte::Wert::Art::Geld || p.roh.art == berichte::Wert::Art::Ganz ||
           p.roh.art == berichte::Wert::Art::Zahl;
  };
  const auto basisVon = [&stufen](int stil) {
    return size_t(stil) < stufen.basis.size() && stufen.basis[size_t(stil)].first >= 0 ? stufen.basis[size_t(stil)]
                                                                                      : std::pair<int, int>{stil, 0};
  };
  std::vector<size_t> zahlen;
  for (size_t i = 0; i < s.prims.size(); ++i) {
    const Primitiv& p = s.prims[i];
    if (p.art != PrimArt::Text || p.textLaenge == 0 || !zahl(p)) continue;
    const QStringView t = s.text(p);
    if (t.contains(QLatin1Char('\n')) || t == UeberlaufZeichen) continue;
    zahlen.push_back(i);
  }
  if (zahlen.empty()) return;
  const auto groesse = [&l](int stil) { return l.stile[size_t(stil)].font.pointSizeF(); };
  const auto rechts = [&l](const Primitiv& p) { return l.stile[p.stil].h == HAusrichtung::Rechts; };
  // The room of each figure: its box less the margins, and for a right-aligned figure next to
  // another one the 2 mm beside the neighbour's text.
  std::map<std::pair<int, int>, double> kleinste;  // column -> smallest size its figures need
  std::vector<double> noetig(zahlen.size());
  // the figures of each band instance together: a neighbour is looked for only among them
  std::vector<size_t> nachInstanz = zahlen;
  std::stable_sort(nachInstanz.begin(), nachInstanz.end(),
                   [&s](size_t a, size_t b) { return s.prims[a].instanz < s.prims[b].instanz; });
  for (size_t k = 0; k < zahlen.size(); ++k) {
    const Primitiv& p = s.prims[zahlen[k]];
    const QStringView text = s.text(p);
    double raum = p.b - 2 * TextAbstand;
    const auto [von, bis] = std::equal_range(nachInstanz.begin(), nachInstanz.end(), zahlen[k], [&s](size_t a, size_t b) {
      return s.prims[a].instanz < s.prims[b].instanz;
    });
    if (rechts(p))
      for (const size_t j : std::span(von, bis)) {
        const Primitiv& a = s.prims[j];
        if (j == zahlen[k] || a.instanz != p.instanz || a.y >= p.y + p.h || p.y >= a.y + a.h) continue;
        if (a.x >= p.x || std::abs(a.x + a.b - p.x) > TextAbstand) continue;  // not the box to its left
        const double ende = rechts(a) ? a.x + a.b - TextAbstand
                                      : a.x + TextAbstand + breiteVon(s.text(a), stufen.metrik[a.stil]);
        raum = std::min(raum, p.x + p.b - TextAbstand - ende - ZahlAbstand);
      }
    const auto [basis, schon] = basisVon(p.stil);
    const double voll = groesse(basis);
    int schritt = schon;
    // down to three fifths of the size, as a single figure may shrink
    while (breiteVon(text, stufen.metrik[size_t(stufen.variante(basis, schritt))]) > raum + 1 &&
           voll - (schritt + 1) * 0.25 >= voll * 0.6 - 1e-9)
      ++schritt;
    noetig[k] = voll - schritt * 0.25;
    auto [it, neu] = kleinste.try_emplace({p.x, p.x + p.b}, noetig[k]);
    if (!neu) it->second = std::min(it->second, noetig[k]);
  }
  for (size_t k = 0; k < zahlen.size(); ++k) {
    Primitiv& p = s.prims[zahlen[k]];
    const double ziel = kleinste[{p.x, p.x + p.b}];
    const auto [basis, schon] = basisVon(p.stil);
    const double voll = groesse(basis);
    if (std::abs(groesse(p.stil) - ziel) < 1e-9) continue;
    const int schritt = std::max(schon, int(std::ceil((voll - ziel) / 0.25 - 1e-9)));
    // a figure of a larger base size stops at its own three fifths
    const int grenze = int(std::floor(voll * 0.4 / 0.25 + 1e-9));
    p.stil = quint16(stufen.variante(basis, std::min(schritt, grenze)));
  }
}

}  // namespace zv::bericht
