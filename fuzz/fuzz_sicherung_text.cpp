// Structure-aware fuzzing of the restore: the input is a backup in plain text (see
// Klartext.h), so that the mutations hit lines, fields and section markers, and the
// values the reader compares with appear as they are in the input. It is scrambled for
// club 4711 and handed to the reader like a real file.
#include "FuzzUmgebung.h"
#include "Klartext.h"

#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::fuzz::Umgebung& u = zv::fuzz::umgebung();
  static const zv::sicherung::Vereinsschluessel schluessel(zv::fuzz::Vereinsnummer);
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QByteArray datei = zv::fuzz::verschluesseln(bytes, schluessel);
  {
    QFile f(u.eingabe());
    if (!f.open(QIODevice::WriteOnly) || f.write(datei) != datei.size()) return 0;
  }
  zv::fuzz::lesen(u, u.eingabe());
  return 0;
}
