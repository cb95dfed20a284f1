// Converts between a backup of club 4711 and its plain-text form (Klartext.h): seeds for
// the plain-text fuzz target from real backups, and real backups from its findings.
//   sicherung_klartext entschluesseln <backup> <text>
//   sicherung_klartext verschluesseln <text> <backup>
#include "Klartext.h"
#include "common/Dateischreiben.h"
#include "common/Codec1252.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  const QString art = argc == 4 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (art != QLatin1String("entschluesseln") && art != QLatin1String("verschluesseln")) {
    std::fprintf(stderr, "Aufruf: %s entschluesseln|verschluesseln <eingabe> <ausgabe>\n", argv[0]);
    return 2;
  }
  const QString nummer = QStringLiteral("4711");
  QString fehler;
  if (art == QLatin1String("verschluesseln")) {
    // exactly what the fuzz target hands to the reader
    QFile ein(QString::fromLocal8Bit(argv[2]));
    if (!ein.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "%s\n", qPrintable(ein.errorString()));
      return 1;
    }
    const QByteArray datei = zv::fuzz::verschluesseln(ein.readAll(), zv::sicherung::Vereinsschluessel(nummer));
    if (!zv::dateiErsetzen(QString::fromLocal8Bit(argv[3]), datei, &fehler)) {
      std::fprintf(stderr, "%s\n", qPrintable(fehler));
      return 1;
    }
    return 0;
  }
  const zv::TextFileResult ein = zv::readLines1252(QString::fromLocal8Bit(argv[2]));
  if (!ein.ok) {
    std::fprintf(stderr, "%s\n", qPrintable(ein.error));
    return 1;
  }
  if (!zv::writeLines1252(QString::fromLocal8Bit(argv[3]), zv::fuzz::entschluesseln(ein.lines, nummer), &fehler)) {
    std::fprintf(stderr, "%s\n", qPrintable(fehler));
    return 1;
  }
  return 0;
}
