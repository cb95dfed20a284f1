#include "report/Gruppensummen.h"

namespace zv::bericht {
namespace {

// Collects the row fields read outside aggregates; false for what a folded row would change
// (the row number, an aggregate other than a SUM of a plain field).
bool pruefen(const Knoten* k, int master, QSet<int>& einzeln, QSet<int>& summiert) {
  if (!k) return true;
  switch (k->art) {
    case Knoten::Art::Feld:
      if (k->datensatz == master) einzeln.insert(k->slot);
      return true;
    case Knoten::Art::System: return k->system != System::Zeile;
    case Knoten::Art::Aggregat:
      if (k->agg != AggArt::Summe || !k->a || k->a->art != Knoten::Art::Feld || k->a->datensatz != master) return false;
      summiert.insert(k->a->slot);
      return true;
    default:
      return pruefen(k->a.get(), master, einzeln, summiert) && pruefen(k->b.get(), master, einzeln, summiert) &&
             pruefen(k->c.get(), master, einzeln, summiert);
  }
}

}  // namespace

std::optional<Gruppensummen> gruppensummen(const Vorlage& v) {
  if (v.master < 0 || v.gruppenEbenen < 1 || !v.sortSlots.empty()) return std::nullopt;
  const Band* daten = v.band(BandArt::Daten);
  if (!daten || daten->hoehe != 0 || !daten->objekte.empty()) return std::nullopt;
  for (const Aggregat& a : v.aggregate)
    if (a.ebene < 0) return std::nullopt;  // page totals depend on where rows land
  const QStringList& felder = v.felder[size_t(v.master)];
  Gruppensummen g;
  QSet<int> einzeln, summiert, schluessel;
  for (int e = 1; e <= v.gruppenEbenen; ++e) {
    const Band* kopf = v.band(BandArt::Gruppenkopf, e);
    const Knoten* k = kopf ? kopf->bedingungK.get() : nullptr;
    if (!k || k->art != Knoten::Art::Feld || k->datensatz != v.master || k->slot < 0 || k->slot >= felder.size())
      return std::nullopt;
    g.schluessel << felder[k->slot];
    schluessel.insert(k->slot);
  }
  for (const Band& b : v.baender) {
    for (const Objekt& o : b.objekte) {
      if (!pruefen(o.sichtbar.get(), v.master, einzeln, summiert)) return std::nullopt;
      for (const Teil& t : o.teile)
        if (!pruefen(t.ausdruck.get(), v.master, einzeln, summiert)) return std::nullopt;
    }
  }
  if (summiert.isEmpty()) return std::nullopt;
  for (const int s : summiert) {
    // a field summed and also shown would show the group's sum in the folded row
    if (einzeln.contains(s) || schluessel.contains(s) || s < 0 || s >= felder.size()) return std::nullopt;
    g.summen << felder[s];
  }
  g.summen.sort();
  return g;
}

}  // namespace zv::bericht
