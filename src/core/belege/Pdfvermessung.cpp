/*
 * Loads the PDF bytes into qpdf from memory and reports the first receipt limit they break as a
 * Befund, without drawing anything. A password error on loading gives Verschluesselt, and any
 * other load failure leaves the default Unlesbar. The page tree is walked first, counting pages
 * and measuring each page's box. Only when that walk ends in Gut are all objects checked for
 * nesting depth and picture size. Each stream is then decoded through a Zaehler that adds to one
 * counter shared by the whole file.
 */
#include "belege/Pdfvermessung.h"

#include "belege/Grenzen.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace zv::belege::pdf {
namespace {

namespace g = grenzen;

// Counts what a stream inflates to and stops the decoding once the file's budget is spent.
class Zaehler : public Pipeline {
 public:
  // The counter is a reference to one total kept by vermessen, so the inflate budget covers all
  // streams of a file together rather than each stream alone.
  explicit Zaehler(long long& summe) : Pipeline("zaehler", nullptr), m_summe(summe) {}
  void write(unsigned char const*, size_t n) override {
    m_summe += static_cast<long long>(n);
    // Throwing stops qpdf's decoding halfway. The flag lets the caller tell this stop apart from
    // ordinary decode errors, which it swallows.
    if (m_summe > g::Entpackt) {
      ueberschritten = true;
      throw std::length_error("entpackt zu groß");
    }
  }
  void finish() override {}
  bool ueberschritten = false;

 private:
  long long& m_summe;
};

// How deep arrays and dictionaries lie inside each other in one object, without recursion.
bool zuTief(QPDFObjectHandle o) {
  // Depth-first walk with an explicit stack of (handle, depth), starting at depth 1; a stream is
  // measured by its dictionary. Indirect children are not followed here, because getAllObjects
  // visits each of them as an object of its own. Reference loops therefore cannot trap the walk,
  // and [[[ ]]] counts as depth 3.
  std::vector<std::pair<QPDFObjectHandle, int>> stapel{{o.isStream() ? o.getDict() : o, 1}};
  size_t besucht = 0;
  while (!stapel.empty()) {
    auto [h, tiefe] = stapel.back();
    stapel.pop_back();
    if (tiefe > g::Verschachtelung) return true;
    if (++besucht > 1'000'000) return true;  // a single object this large is no receipt
    if (h.isArray()) {
      for (QPDFObjectHandle& k : h.getArrayAsVector())
        if (!k.isIndirect() && (k.isArray() || k.isDictionary())) stapel.emplace_back(k, tiefe + 1);
    } else if (h.isDictionary()) {
      for (auto& [_, k] : h.getDictAsMap())
        if (!k.isIndirect() && (k.isArray() || k.isDictionary())) stapel.emplace_back(k, tiefe + 1);
    }
  }
  return false;
}

// The sides are taken as absolute differences, so reversed corners measure the same: [0 0 612 792]
// and [612 792 0 0] both give 612 × 792.
bool rechteck(QPDFObjectHandle box, double& b, double& h) {
  if (!box.isRectangle()) return false;
  const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
  b = std::abs(r.urx - r.llx);
  h = std::abs(r.ury - r.lly);
  return true;
}

struct Knoten {
  QPDFObjectHandle h;
  int tiefe;
  QPDFObjectHandle box;  // the inherited /MediaBox
};

// Each node carries down the nearest /MediaBox above it, which gives page boxes their inheritance.
// A non-dictionary node or a revisited indirect node ends the walk with the befund passed in,
// which vermessen leaves at Unlesbar. At most 4·500 + 4·32 = 2128 nodes are visited in all.
Vermessung seitenbaum(QPDF& q, Vermessung v) {
  QPDFObjectHandle wurzel = q.getRoot().getKey("/Pages");
  if (!wurzel.isDictionary()) return v;
  std::vector<Knoten> stapel{{wurzel, 0, QPDFObjectHandle::newNull()}};
  std::set<QPDFObjGen> gesehen;
  int knoten = 0;
  while (!stapel.empty()) {
    Knoten k = stapel.back();
    stapel.pop_back();
    if (k.tiefe > g::Seitenbaumtiefe) {
      v.befund = Befund::SeitenbaumZuTief;
      return v;
    }
    if (!k.h.isDictionary()) return v;
    if (k.h.isIndirect() && !gesehen.insert(k.h.getObjGen()).second) return v;  // a loop
    if (++knoten > 4 * g::Seiten + 4 * g::Seitenbaumtiefe) {
      v.befund = Befund::ZuVieleSeiten;
      return v;
    }
    QPDFObjectHandle box = k.h.getKey("/MediaBox");
    if (!box.isRectangle()) box = k.box;
    QPDFObjectHandle kinder = k.h.getKey("/Kids");
    if (kinder.isArray()) {
      const int n = kinder.getArrayNItems();
      if (n > g::Seiten) {
        v.befund = Befund::ZuVieleSeiten;
        return v;
      }
      // Children are pushed in reverse so that they are popped, and their pages counted, in
      // document order.
      for (int i = n - 1; i >= 0; --i) stapel.push_back({kinder.getArrayItem(i), k.tiefe + 1, box});
      continue;
    }
    if (++v.seiten > g::Seiten) {
      v.befund = Befund::ZuVieleSeiten;
      return v;
    }
    // The CropBox can only shrink each side, and /UserUnit then scales both sides. The shorter
    // side is held to 2385 and the longer side to 3371: A0 landscape at 3370 × 2384 passes, while
    // 2400 × 3000 fails because its shorter side is 2400.
    double b = 612, h = 792;  // a page without a box is shown as US Letter
    rechteck(box, b, h);
    if (double kb, kh; rechteck(k.h.getKey("/CropBox"), kb, kh)) b = std::min(b, kb), h = std::min(h, kh);
    QPDFObjectHandle einheit = k.h.getKey("/UserUnit");
    if (einheit.isNumber()) {
      const double f = einheit.getNumericValue();
      if (f > 0) b *= f, h *= f;
    }
    if (std::min(b, h) > g::SeiteKurz + 1 || std::max(b, h) > g::SeiteLang + 1) {
      v.befund = Befund::SeiteZuGross;
      v.breite = b;
      v.hoehe = h;
      return v;
    }
  }
  // A tree that yields no page at all stays Unlesbar.
  if (v.seiten == 0) return v;
  v.befund = Befund::Gut;
  return v;
}

}  // namespace

Vermessung vermessen(const char* daten, std::size_t groesse) {
  Vermessung v;
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    try {
      q.processMemoryFile("beleg", daten, groesse);
    } catch (const QPDFExc& e) {
      if (e.getErrorCode() == qpdf_e_password) v.befund = Befund::Verschluesselt;
      return v;
    }
    v = seitenbaum(q, v);
    if (v.befund != Befund::Gut) return v;
    long long entpackt = 0;
    for (QPDFObjectHandle& o : q.getAllObjects()) {
      if (zuTief(o)) {
        v.befund = Befund::ZuTiefVerschachtelt;
        return v;
      }
      if (!o.isStream()) continue;
      QPDFObjectHandle d = o.getDict();
      if (d.getKey("/Subtype").isNameAndEquals("/Image")) {
        QPDFObjectHandle w = d.getKey("/Width"), h = d.getKey("/Height");
        // A missing or non-numeric width or height counts as 0, so the picture passes. The product
        // is taken in double so it cannot overflow, and it is capped at 9e18 before the cast to
        // long long.
        const double punkte = (w.isNumber() ? w.getNumericValue() : 0) * (h.isNumber() ? h.getNumericValue() : 0);
        if (punkte > double(g::Bildpunkte)) {
          v.befund = Befund::BildZuGross;
          v.bildpunkte = static_cast<long long>(std::min(punkte, 9e18));
          return v;
        }
      }
      Zaehler z(entpackt);
      try {
        // Decode errors are swallowed, so a stream that cannot be decoded does not fail the file;
        // only the shared budget decides here.
        o.pipeStreamData(&z, 0, qpdf_dl_generalized, true, false);
      } catch (const std::exception&) {
      }
      if (z.ueberschritten || entpackt > g::Entpackt) {
        v.befund = Befund::ZuVielEntpackt;
        return v;
      }
    }
  } catch (const std::exception&) {
    // Any other exception raised while reading objects turns the result into Unlesbar.
    v.befund = Befund::Unlesbar;
  }
  return v;
}

}  // namespace zv::belege::pdf
