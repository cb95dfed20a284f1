#pragma once
// Several prepared reports as one: their pages one after the other, each keeping its own
// size, with page numbers that run through the whole and one outline entry per part.
#include "report/Seiten.h"

#include <memory>
#include <optional>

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

// The same whole put together page by page while its parts are laid out, so that a long pack
// never holds more than a page: each page of a part is taken over once it is final and can be
// handed on and emptied (seiteLeeren). The page total of the whole is known beforehand.
class Zusammenfuehrung {
 public:
  Zusammenfuehrung(const QString& titel, int seitenGesamt);
  const Seitenliste& liste() const { return m_out; }
  // The next part starts; its pages follow with teilSeite.
  void teilAnfangen(const QString& titel);
  // Page `i` of the current part's list (which may still grow) appended to the whole, its
  // index there returned; none when the parts together have more styles than a primitive
  // can index.
  std::optional<size_t> teilSeite(const Seitenliste& teil, size_t i);
  void seiteLeeren(size_t i);

 private:
  Seitenliste m_out;
  int m_gesamt = 0;
  bool m_erste = true;
  size_t m_ersteSeite = 0;           // of the current part in the whole
  std::vector<quint16> m_stile;      // the part's style -> style of the whole
  std::vector<int> m_bilder;         // the part's picture -> picture of the whole
  size_t m_gliederung = 0;           // the part's outline entries taken over
  qint32 m_instanzen = 0, m_hoechste = 0;
};

}  // namespace zv::bericht
