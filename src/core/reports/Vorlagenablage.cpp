#include "reports/Vorlagenablage.h"

#include <QDir>
#include <QFile>

namespace zv::berichte {

namespace {
const QString Quelle = QStringLiteral(":/installation/Berichte");
}

QStringList mitgelieferteVorlagen() { return QDir(Quelle).entryList(QDir::Files, QDir::Name); }

QStringList vorlagenErgaenzen(const QString& berichtsordner) {
  QStringList neu;
  QDir ziel(berichtsordner);
  if (!ziel.exists() && !QDir().mkpath(berichtsordner)) return neu;
  for (const QString& name : mitgelieferteVorlagen()) {
    const QString datei = ziel.filePath(name);
    if (QFileInfo::exists(datei)) continue;
    if (QFile::copy(Quelle + QLatin1Char('/') + name, datei)) {
      QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
      neu << name;
    }
  }
  return neu;
}

QString vorlageFehltMeldung(const QString& datei, const QString& berichtsordner) {
  return QStringLiteral("Die Berichtsvorlage %1 fehlt im Ordner %2.").arg(datei, QDir::toNativeSeparators(berichtsordner));
}

}  // namespace zv::berichte
