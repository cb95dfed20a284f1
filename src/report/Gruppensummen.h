#pragma once
// Whether a report needs its rows only as totals per group: then a source may hand it one
// row per group (the sums in the summed fields) instead of every row.
#include "report/Vorlage.h"

#include <optional>

namespace zv::bericht {

struct Gruppensummen {
  QStringList schluessel;  // the field of each group level, outermost first
  QStringList summen;      // fields read only inside SUM()
};

// Set when the data band prints nothing and takes no room, every group changes on a plain
// field of the rows, every aggregate is a group or report SUM() of a plain field that is
// read nowhere else, and no expression counts rows or pages of them. Every other field of
// the rows the template reads must then be the same throughout a group (the source checks).
std::optional<Gruppensummen> gruppensummen(const Vorlage& v);

}  // namespace zv::bericht
