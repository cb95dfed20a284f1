#include "common/Dateischreiben.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace zv {

bool schreibenUndUebernehmen(QSaveFile& f, const QByteArray& inhalt) {
  if (f.write(inhalt) != inhalt.size()) {
    f.cancelWriting();
    return false;
  }
  // QSaveFile::commit() does not look at the result of the flush it makes before the rename;
  // a short write there would replace the old file by a cut one.
  if (!f.flush() || f.error() != QFileDevice::NoError) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

bool datentraegerVoll(const QString& datei, qint64 bytes) {
  const QStorageInfo platz(QFileInfo(datei).absolutePath());
  return platz.isValid() && platz.bytesAvailable() < std::max<qint64>(bytes, 1);
}

QString schreibfehlerGrund(const QSaveFile& f, qint64 bytes) {
  if (datentraegerVoll(f.fileName(), bytes)) return QStringLiteral("Der Datenträger ist voll");
  switch (f.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
      return QStringLiteral("Der Ordner fehlt oder ist nicht beschreibbar");
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
      return QStringLiteral("Beim Schreiben hat der Datenträger einen Fehler gemeldet");
    default:
      return QStringLiteral("Die Datei konnte nicht angelegt werden");
  }
}

QString schreibfehlerMeldung(const QString& datei, const QString& grund) {
  return QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden.\r%2.").arg(QDir::toNativeSeparators(datei), grund);
}

bool dateiErsetzen(const QString& datei, const QByteArray& inhalt, QString* fehler) {
  if (QFileInfo(datei).isDir()) {
    if (fehler) *fehler = schreibfehlerMeldung(datei, QStringLiteral("An dieser Stelle liegt ein Ordner"));
    return false;
  }
  QSaveFile f(datei);
  if (!f.open(QIODevice::WriteOnly) || !schreibenUndUebernehmen(f, inhalt)) {
    if (fehler) *fehler = schreibfehlerMeldung(datei, schreibfehlerGrund(f, inhalt.size()));
    return false;
  }
  return true;
}

}  // namespace zv
