#pragma once
// Whether a report needs its rows only as totals per group: then a source may hand it one
// row per group (the sums in the summed fields) instead of every row.
#include "report/Vorlage.h"

#include <optional>

namespace zv::bericht {

struct Gruppensummen {
  QStringList schluessel;  // the field of each group level, outermost first
  QStringList summen;      // fields read only inside SUM()
  // The template sorts its rows by exactly these fields itself: the source's own order does
  // not matter, and equal keys end up next to each other whatever it was.
  bool sortiert = false;
};

// Set when the data band prints nothing and takes no room, every group changes on a plain
// field of the rows, every aggregate is a group or report SUM() of a plain field that is
// read nowhere else, and no expression counts rows or pages of them. Every other field of
// the rows the template reads must then be the same throughout a group (the source checks).
// A template that sorts its rows is folded on its sort fields instead; its groups may then
// change on any expression of those fields, since rows with equal sort fields stay together
// and fall into the same group.
std::optional<Gruppensummen> gruppensummen(const Vorlage& v);

}  // namespace zv::bericht
