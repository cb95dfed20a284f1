#pragma once
// The plain-text form of a backup for the structure-aware fuzz target: the same lines, but
// every field of a data line in plain text. `verschluesseln` turns it into a real backup:
// each field before a "|" is scrambled; a field that begins with \x01 is taken as it stands
// (so that damaged units can be reached too); text after the last "|" and lines without
// a "|" (header, years, section markers) stay as they are.
#include "backup/Sicherungsformat.h"
#include "common/Codec1252.h"

#include <QByteArray>

#include <QStringList>

namespace zv::fuzz {

inline constexpr QChar Roh = QChar(0x01);

// The backup file of the plain text `klartext` (Windows-1252 bytes, lines as splitLines
// takes them), byte for byte what writeLines1252 writes: the fields are scrambled straight
// into the file's bytes, without a list of lines or a string per field in between.
__attribute__((no_sanitize("coverage"))) inline QByteArray verschluesseln(const QByteArray& klartext, const sicherung::Vereinsschluessel& schluessel) {
  int start = 0;  // a fixed sequence of start values: the same text gives the same file
  const sicherung::Zufall zufall = [&start] { return start++ % 9; };
  const QString text = fromCp1252(klartext);
  QStringView rest(text);
  if (rest.endsWith(QLatin1Char('\n'))) rest.chop(1);
  QByteArray aus;
  aus.reserve(klartext.size() * 4 + 2);
  if (text.isEmpty()) return aus;
  for (const QStringView roh : rest.tokenize(QLatin1Char('\n'))) {
    const QStringView zeile = roh.endsWith(QLatin1Char('\r')) ? roh.chopped(1) : roh;
    qsizetype von = 0;
    for (qsizetype bis = zeile.indexOf(sicherung::Trenner); bis >= 0; bis = zeile.indexOf(sicherung::Trenner, von)) {
      const QStringView feld = zeile.sliced(von, bis - von);
      if (feld.startsWith(Roh)) {
        aus += toCp1252(feld.sliced(1).toString());
      } else {
        const qsizetype alt = aus.size();
        aus.resize(alt + feld.size() * 4);
        aus.resize(sicherung::verschluesselnNach(aus.data() + alt, feld, schluessel, zufall) - aus.constData());
      }
      aus += '|';
      von = bis + 1;
    }
    aus += toCp1252(zeile.sliced(von).toString());
    aus += "\r\n";
  }
  return aus;
}

// The reverse, for turning real backups into seeds of the plain-text target. A field that
// does not decode exactly, or whose value holds the separator, is kept as it stands.
inline QStringList entschluesseln(const QStringList& datei, const QString& nummer) {
  QStringList aus;
  aus.reserve(datei.size());
  for (const QString& zeile : datei) {
    if (!zeile.contains(sicherung::Trenner)) {
      aus << zeile;
      continue;
    }
    QStringList felder = zeile.split(sicherung::Trenner);
    for (qsizetype i = 0; i + 1 < felder.size(); ++i) {
      const sicherung::Entschluesselt e = sicherung::Entschluessel(felder[i], nummer);
      const bool darstellbar = e.exakt && !e.text.contains(sicherung::Trenner) && !e.text.startsWith(Roh);
      felder[i] = darstellbar ? e.text : Roh + felder[i];
    }
    aus << felder.join(sicherung::Trenner);
  }
  return aus;
}

}  // namespace zv::fuzz
