#pragma once
// Measures a PDF against the receipt limits without drawing it: pages, page sizes, depth of the
// page tree and of nested objects, pixels of its pictures and what its streams inflate to.
// Plain C++17 without Qt: qpdf's headers do not build as C++20 with every compiler.
#include <cstddef>

namespace zv::belege::pdf {

enum class Befund { Gut, Unlesbar, Verschluesselt, ZuVieleSeiten, SeitenbaumZuTief, ZuTiefVerschachtelt, SeiteZuGross,
                    BildZuGross, ZuVielEntpackt };

struct Vermessung {
  Befund befund = Befund::Unlesbar;
  int seiten = 0;                 // counted up to the first page over a limit
  double breite = 0, hoehe = 0;   // the page that is too large, in points
  long long bildpunkte = 0;       // the picture that is too large
};

Vermessung vermessen(const char* daten, std::size_t groesse);

}  // namespace zv::belege::pdf
