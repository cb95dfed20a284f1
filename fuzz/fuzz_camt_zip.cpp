// A zip of CAMT.053 files as bytes: the zip reader (entries, sizes, names, packing) and
// behind it the CAMT reader.
#include "Kontoauszuege.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::fuzz::anwendung();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto r = zv::import::camtZipLesen(bytes, QStringLiteral("auszug.zip"));
  zv::fuzz::pruefen("camt_zip", r);
  zv::fuzz::gleich("camt_zip", r, zv::import::camtZipLesen(bytes, QStringLiteral("auszug.zip")), "zweites Lesen");
  return 0;
}
