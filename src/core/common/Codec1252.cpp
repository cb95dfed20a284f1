/*
 * Converts between QString and Windows-1252 bytes, using a table built at compile time for
 * decoding and a reverse look-up for encoding, and reads and writes line lists in that code page
 * with CR LF line ends.
 */
#include "common/Codec1252.h"

#include <QFile>

#include "common/Dateischreiben.h"

namespace zv {
namespace {
// Code points of 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Every byte's code point, so that decoding is one look-up per byte.
struct Zeichentabelle {
  char16_t zu[256] = {};
};
constexpr Zeichentabelle kZeichen = [] {
  Zeichentabelle t;
  // Bytes outside 0x80..0x9F, and the unassigned ones marked 0, decode to the code point of the
  // same value.
  for (int b = 0; b < 256; ++b) t.zu[b] = b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : char16_t(b);
  return t;
}();

int byteOf(QChar c) {
  const char16_t u = c.unicode();
  // This is the reverse of kZeichen: identical code points return at once, the rest are searched
  // in kHigh, and -1 means the character has no byte.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  if (u < 0xA0 && kHigh[u - 0x80] == 0) return u;  // the unassigned bytes pass through
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == u) return 0x80 + i;
  return -1;
}
}  // namespace

bool isCp1252(QChar c) { return byteOf(c) >= 0; }

QByteArray toCp1252(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    const int b = byteOf(c);
    out.append(b >= 0 ? char(b) : '?');
  }
  return out;
}

QString fromCp1252(const QByteArray& bytes) {
  // The string has one character per byte, so it is sized once and filled without appending.
  QString out(bytes.size(), Qt::Uninitialized);
  char16_t* z = reinterpret_cast<char16_t*>(out.data());
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  for (const auto* ende = b + bytes.size(); b != ende; ++b) *z++ = kZeichen.zu[*b];
  return out;
}

QString limitToCp1252(const QString& text, int maxLength) {
  QString out;
  for (QChar c : text) {
    // Dropped characters do not count towards maxLength; a maxLength of 0 gives an empty string.
    if (maxLength >= 0 && out.size() >= maxLength) break;
    if (isCp1252(c)) out.append(c);
  }
  return out;
}

QStringList splitLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  // Example: "a\r\nb\r\n" gives "a" and "b", and an empty text gives an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  return lines;
}

TextFileResult readLines1252(const QString& path) {
  TextFileResult r;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    r.error = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden: %2").arg(path, f.errorString());
    return r;
  }
  r.lines = splitLines(fromCp1252(f.readAll()));
  r.ok = true;
  return r;
}

bool writeLines1252(const QString& path, const QStringList& lines, QString* error) {
  QByteArray data;
  for (const QString& l : lines) {
    data += toCp1252(l);
    // Every line, the last included, ends with CR LF; an empty list writes an empty file.
    data += "\r\n";
  }
  return dateiErsetzen(path, data, error);
}

}  // namespace zv
