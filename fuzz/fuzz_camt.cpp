// CAMT.053 as bytes. Beyond the shared checks: the same file inside a zip reads the same
// through the zip reader.
#include "Kontoauszuege.h"
#include "Zip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::fuzz::anwendung();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto r = zv::import::camtLesen(bytes);
  zv::fuzz::pruefen("camt", r);
  zv::fuzz::gleich("camt", r, zv::import::camtLesen(bytes), "zweites Lesen");
  if (r.ok()) {
    const auto z = zv::import::camtZipLesen(zv::fuzz::zipMitEinerDatei("auszug.xml", bytes), QStringLiteral("auszug.zip"));
    zv::fuzz::pruefen("camt", z);
    if (!z.ok()) zv::fuzz::befund("camt", QStringLiteral("im Zip abgelehnt: ") + z.fehler);
    // the zip reader's own messages differ; the statements must not
    auto ohneFehler = [](zv::import::Leseergebnis e) { e.fehler.clear(); return e; };
    zv::fuzz::gleich("camt", ohneFehler(r), ohneFehler(z), "im Zip");
  }
  return 0;
}
