#pragma once
// Figures that read: the figures of one column on a page are printed in one size (a total
// row never mixes sizes), and a right-aligned figure keeps at least 2 mm from the figure
// to its left, so that two amounts never read as one.
#include "report/Seiten.h"
#include "report/Textmass.h"

#include <functional>

namespace zv::bericht {

inline constexpr int ZahlAbstand = 200;  // 2 mm between neighbouring figures

struct Schriftstufen {
  // per style: its unshrunk style and how many quarter points smaller it is ({-1, 0}: unshrunk)
  const std::vector<std::pair<int, int>>& basis;
  const std::vector<Textmetrik>& metrik;  // per style
  // the style `schritt` quarter points smaller than `basis` (the base itself for 0)
  std::function<int(int basis, int schritt)> variante;
};

// Applies both rules to the money and number figures of page `seite`.
void spaltenAngleichen(Seitenliste& l, size_t seite, const Schriftstufen& stufen);

}  // namespace zv::bericht
