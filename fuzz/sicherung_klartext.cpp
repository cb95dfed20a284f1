// Converts between a backup of club 4711 and its plain-text form (Klartext.h): seeds for
// the plain-text fuzz target from real backups, and real backups from its findings.
//   sicherung_klartext entschluesseln <backup> <text>
//   sicherung_klartext verschluesseln <text> <backup>
#include "Klartext.h"
#include "common/Codec1252.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  const QString art = argc == 4 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (art != QLatin1String("entschluesseln") && art != QLatin1String("verschluesseln")) {
    std::fprintf(stderr, "Aufruf: %s entschluesseln|verschluesseln <eingabe> <ausgabe>\n", argv[0]);
    return 2;
  }
  const zv::TextFileResult ein = zv::readLines1252(QString::fromLocal8Bit(argv[2]));
  if (!ein.ok) {
    std::fprintf(stderr, "%s\n", qPrintable(ein.error));
    return 1;
  }
  const QString nummer = QStringLiteral("4711");
  const QStringList aus = art == QLatin1String("entschluesseln") ? zv::fuzz::entschluesseln(ein.lines, nummer)
                                                                 : zv::fuzz::verschluesseln(ein.lines, nummer);
  QString fehler;
  if (!zv::writeLines1252(QString::fromLocal8Bit(argv[3]), aus, &fehler)) {
    std::fprintf(stderr, "%s\n", qPrintable(fehler));
    return 1;
  }
  return 0;
}
