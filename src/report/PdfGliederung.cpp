/*
 * Turns the list's outline points into bookmark entries and appends them to QPdfWriter output
 * through lesezeichenAnhaengen.
 */
#include "report/PdfGliederung.h"

#include "report/PdfLesezeichen.h"

#include <algorithm>

namespace zv::bericht {

bool gliederungAnhaengen(QByteArray& pdf, const Seitenliste& l) {
  if (l.gliederung.empty()) return true;
  return lesezeichenAnhaengen(pdf, gliederungLesezeichen(l), int(l.seiten.size()));
}

std::vector<Lesezeichen> gliederungLesezeichen(const Seitenliste& l) {
  const int letzte = int(l.seiten.size()) - 1;
  std::vector<Lesezeichen> eintraege;
  eintraege.reserve(l.gliederung.size());
  for (const Gliederungspunkt& g : l.gliederung) {
    const int seite = std::clamp(g.seite, 0, std::max(0, letzte));
    // Converts 1/100 mm below the top into points above the bottom: y 2540 on a 29700 page gives
    // 769.89. The stored page stays unclamped, because lesezeichenAnhang clamps it.
    eintraege.push_back({g.text, g.ebene, g.seite, (l.seitenHoehe(size_t(seite)) - std::max(0, g.y)) * 72.0 / 2540.0});
  }
  return eintraege;
}

}  // namespace zv::bericht
