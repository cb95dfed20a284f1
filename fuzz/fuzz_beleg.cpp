// A receipt file as bytes; the first byte chooses the type its name claims. The check refuses
// with a message or accepts, the same way twice, and accepts nothing above the size limit.
#include "Befund.h"
#include "belege/Belegpruefung.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const namen[] = {"beleg.pdf", "beleg.jpg", "beleg.png", "beleg.tif"};
  const QString name = QString::fromLatin1(namen[data[0] % 4]);
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  const QString r = zv::belege::inhaltPruefen(name, bytes);
  if (r != zv::belege::inhaltPruefen(name, bytes)) zv::fuzz::befund("beleg", QStringLiteral("zweite Prüfung anders"));
  if (r.isEmpty() && (bytes.isEmpty() || bytes.size() > zv::belege::Hoechstgroesse))
    zv::fuzz::befund("beleg", QStringLiteral("leere oder zu große Datei angenommen"));
  return 0;
}
