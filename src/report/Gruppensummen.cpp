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

// A group condition of a sorted template: it may read only the sort fields of the rows (and
// the single rows of other datasets), so that it is the same for rows of equal sort fields.
bool nurSortfelder(const Knoten* k, int master, const QSet<int>& sortfelder) {
  if (!k) return true;
  switch (k->art) {
    case Knoten::Art::Feld: return k->datensatz != master || sortfelder.contains(k->slot);
    case Knoten::Art::System:
    case Knoten::Art::Aggregat: return false;
    default:
      return nurSortfelder(k->a.get(), master, sortfelder) && nurSortfelder(k->b.get(), master, sortfelder) &&
             nurSortfelder(k->c.get(), master, sortfelder);
  }
}

}  // namespace

std::optional<Gruppensummen> gruppensummen(const Vorlage& v) {
  if (v.master < 0 || v.gruppenEbenen < 1) return std::nullopt;
  const Band* daten = v.band(BandArt::Daten);
  if (!daten || daten->hoehe != 0 || !daten->objekte.empty()) return std::nullopt;
  for (const Aggregat& a : v.aggregate)
    if (a.ebene < 0) return std::nullopt;  // page totals depend on where rows land
  const QStringList& felder = v.felder[size_t(v.master)];
  Gruppensummen g;
  QSet<int> einzeln, summiert, schluessel;
  if (!v.sortSlots.empty()) {
    g.sortiert = true;
    for (const auto& sortierung : v.sortSlots) {
      const int slot = sortierung.first;
      if (slot < 0 || slot >= felder.size()) return std::nullopt;
      if (schluessel.contains(slot)) continue;
      g.schluessel << felder[slot];
      schluessel.insert(slot);
    }
    for (int e = 1; e <= v.gruppenEbenen; ++e) {
      const Band* kopf = v.band(BandArt::Gruppenkopf, e);
      if (!kopf || !kopf->bedingungK || !nurSortfelder(kopf->bedingungK.get(), v.master, schluessel)) return std::nullopt;
    }
  }
  for (int e = 1; e <= v.gruppenEbenen && !g.sortiert; ++e) {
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
