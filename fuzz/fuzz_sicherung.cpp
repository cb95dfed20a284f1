// Feeds arbitrary bytes to the backup reader as the file itself: listing the years and
// restoring each of them. Most inputs end in the unscrambling; the plain-text target
// (fuzz_sicherung_text) reaches the restore logic.
#include "FuzzUmgebung.h"

#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::fuzz::Umgebung& u = zv::fuzz::umgebung();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  zv::sicherung::Entschluessel(QString::fromLatin1(bytes), zv::fuzz::Vereinsnummer);
  {
    QFile f(u.eingabe());
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(bytes);
  }
  zv::fuzz::lesen(u, u.eingabe());
  return 0;
}
