// MT940 as bytes. Beyond the shared checks: line ends do not matter (LF reads like CR LF).
#include "Kontoauszuege.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::fuzz::anwendung();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto r = zv::import::mt940Lesen(bytes);
  zv::fuzz::pruefen("mt940", r);
  zv::fuzz::gleich("mt940", r, zv::import::mt940Lesen(bytes), "zweites Lesen");
  if (!bytes.contains('\r')) {
    QByteArray crlf = bytes;
    crlf.replace("\n", "\r\n");
    zv::fuzz::gleich("mt940", r, zv::import::mt940Lesen(crlf), "mit CR LF");
  }
  return 0;
}
