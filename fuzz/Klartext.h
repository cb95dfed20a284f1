#pragma once
// The plain-text form of a backup for the structure-aware fuzz target: the same lines, but
// every field of a data line in plain text. `verschluesseln` turns it into a real backup:
// each field before a "|" is scrambled; a field that begins with \x01 is taken as it stands
// (so that damaged units can be reached too); text after the last "|" and lines without
// a "|" (header, years, section markers) stay as they are.
#include "backup/Sicherungsformat.h"

#include <QStringList>

namespace zv::fuzz {

inline constexpr QChar Roh = QChar(0x01);

inline QStringList verschluesseln(const QStringList& klartext, const QString& nummer) {
  int start = 0;  // a fixed sequence of start values: the same text gives the same file
  const sicherung::Zufall zufall = [&start] { return start++ % 9; };
  QStringList aus;
  aus.reserve(klartext.size());
  for (const QString& zeile : klartext) {
    if (!zeile.contains(sicherung::Trenner)) {
      aus << zeile;
      continue;
    }
    QStringList felder = zeile.split(sicherung::Trenner);
    for (qsizetype i = 0; i + 1 < felder.size(); ++i)
      felder[i] = felder[i].startsWith(Roh) ? felder[i].mid(1) : sicherung::Verschluessel(felder[i], nummer, zufall);
    aus << felder.join(sicherung::Trenner);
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
