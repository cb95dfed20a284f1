#include "report/PdfGliederung.h"

#include "report/PdfLesezeichen.h"

#include <algorithm>

namespace zv::bericht {

bool gliederungAnhaengen(QByteArray& pdf, const Seitenliste& l) {
  if (l.gliederung.empty()) return true;
  const int letzte = int(l.seiten.size()) - 1;
  std::vector<Lesezeichen> eintraege;
  eintraege.reserve(l.gliederung.size());
  for (const Gliederungspunkt& g : l.gliederung) {
    const int seite = std::clamp(g.seite, 0, std::max(0, letzte));
    eintraege.push_back({g.text, g.ebene, g.seite, (l.seitenHoehe(size_t(seite)) - std::max(0, g.y)) * 72.0 / 2540.0});
  }
  return lesezeichenAnhaengen(pdf, eintraege, int(l.seiten.size()));
}

}  // namespace zv::bericht
