/*
 * Builds in memory a zip archive with one entry stored without compression: a local header, the
 * name and the bytes, then one central directory entry and an end record that points at it. le
 * writes every number little-endian.
 */
#pragma once
// A zip with one stored (unpacked) entry, as a bank's download would hold a statement.
#include <QByteArray>

#include <cstdint>

namespace zv::fuzz {

// The reflected CRC-32 that zip uses: start at all ones, shift eight times per byte, invert at the
// end.
inline uint32_t crc32(const QByteArray& d) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : d) {
    c ^= uint8_t(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Appends the low n bytes of v, lowest first; with n of 2 only the low 16 bits are kept.
inline void le(QByteArray& o, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) o += char((v >> (8 * i)) & 0xFF);
}

inline QByteArray zipMitEinerDatei(const QByteArray& name, const QByteArray& inhalt) {
  const uint32_t crc = crc32(inhalt), n = uint32_t(inhalt.size());
  QByteArray z;
  le(z, 0x04034b50, 4); le(z, 20, 2); le(z, 0, 2); le(z, 0, 2); le(z, 0, 2); le(z, 0x5821, 2);
  le(z, crc, 4); le(z, n, 4); le(z, n, 4); le(z, uint32_t(name.size()), 2); le(z, 0, 2);
  z += name + inhalt;
  const uint32_t verzeichnis = uint32_t(z.size());
  le(z, 0x02014b50, 4); le(z, 20, 2); le(z, 20, 2); le(z, 0, 2); le(z, 0, 2); le(z, 0, 2); le(z, 0x5821, 2);
  le(z, crc, 4); le(z, n, 4); le(z, n, 4); le(z, uint32_t(name.size()), 2); le(z, 0, 2); le(z, 0, 2);
  le(z, 0, 2); le(z, 0, 2); le(z, 0, 4); le(z, 0, 4);
  z += name;
  // The directory's size and its offset both go into the end record that follows.
  const uint32_t groesse = uint32_t(z.size()) - verzeichnis;
  le(z, 0x06054b50, 4); le(z, 0, 2); le(z, 0, 2); le(z, 1, 2); le(z, 1, 2); le(z, groesse, 4); le(z, verzeichnis, 4);
  le(z, 0, 2);
  return z;
}

}  // namespace zv::fuzz
