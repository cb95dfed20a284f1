#pragma once
// Several prepared reports as one: their pages one after the other, each keeping its own
// size, with page numbers that run through the whole and one outline entry per part.
#include "report/Seiten.h"

#include <memory>

namespace zv::bericht {

// Page numbers are laid out by each part on its own, so before the layout the part's
// [Seite] and [Seiten] are wrapped in marks; zusammenfuehren() puts the running number
// and the total of the whole in their place. Texts of an unmarked part stay as they are.
void seitenzahlenMarkieren(Vorlage& v);

struct Teilbericht {
  QString titel;  // its outline entry
  std::shared_ptr<const Seitenliste> seiten;
};

// The parts' styles and images are appended with their indices moved; a part's own
// outline entries come below its entry, one level down. Null when the parts together have
// more styles than a primitive can index.
std::shared_ptr<Seitenliste> zusammenfuehren(const std::vector<Teilbericht>& teile, const QString& titel);

}  // namespace zv::bericht
