// A PDF as the receipt limits measure it: every file ends in a finding (no crash, no hang, no
// memory beyond the limits); what is found good keeps the page limit, twice the same way.
#include "Befund.h"
#include "belege/Grenzen.h"
#include "belege/Pdfvermessung.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::belege;
  const char* d = reinterpret_cast<const char*>(data);
  const pdf::Vermessung v = pdf::vermessen(d, size);
  if (v.befund == pdf::Befund::Gut && (v.seiten < 1 || v.seiten > grenzen::Seiten))
    zv::fuzz::befund("belegpdf", QStringLiteral("Seitenzahl %1 angenommen").arg(v.seiten));
  if (pdf::vermessen(d, size).befund != v.befund) zv::fuzz::befund("belegpdf", QStringLiteral("zweite Messung anders"));
  return 0;
}
