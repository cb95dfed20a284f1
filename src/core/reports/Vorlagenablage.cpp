/*
 * Installs the report templates that ship as Qt resources into the user's report folder. Both
 * resource folders, the general reports and the donation-receipt forms, go through one helper.
 * That helper copies a missing file and overwrites an existing one only when the existing file's
 * SHA-256 is listed, for that same file name, as an earlier shipped version. The list is read once
 * from a resource text file, one "hash name" pair per line, and kept for the rest of the process,
 * so every later call sees the same map.
 */
#include "reports/Vorlagenablage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "common/Dateischreiben.h"

namespace zv::berichte {

namespace {
const QString Quelle = QStringLiteral(":/installation/Berichte");
// The donation receipts' forms and reports read datasets of their own, so they are kept
// apart from the reports over the three tables.
const QString QuelleZuwendungen = QStringLiteral(":/installation/Zuwendungen");

QStringList ergaenzen(const QString& quelle, const QString& berichtsordner, const QMultiHash<QString, QString>& frueher);
}

QStringList mitgelieferteVorlagen() { return QDir(Quelle).entryList(QDir::Files, QDir::Name); }

const QMultiHash<QString, QString>& fruehereVorlagen() {
  // Built once on first use; when the resource cannot be opened the map stays empty, so existing
  // templates are then only kept, never renewed.
  static const QMultiHash<QString, QString> h = [] {
    QMultiHash<QString, QString> m;
    QFile f(QStringLiteral(":/programm/vorlagen-frueher.txt"));
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& zeile : f.readAll().split('\n')) {
      const qsizetype leer = zeile.indexOf(' ');
      // The text before the first space is the key and the rest the file name, trimmed so a
      // trailing carriage return is dropped; a line with no space, or starting with one, is
      // skipped.
      if (leer > 0) m.insert(QString::fromLatin1(zeile.left(leer)), QString::fromUtf8(zeile.mid(leer + 1)).trimmed());
    }
    return m;
  }();
  return h;
}

QStringList vorlagenErgaenzen(const QString& berichtsordner) { return vorlagenErgaenzen(berichtsordner, fruehereVorlagen()); }

QStringList vorlagenErgaenzen(const QString& berichtsordner, const QMultiHash<QString, QString>& frueher) {
  return ergaenzen(Quelle, berichtsordner, frueher);
}

QStringList zuwendungsvorlagen() { return QDir(QuelleZuwendungen).entryList(QDir::Files, QDir::Name); }

QStringList zuwendungsvorlagenErgaenzen(const QString& berichtsordner) {
  return ergaenzen(QuelleZuwendungen, berichtsordner, fruehereVorlagen());
}

namespace {
QStringList ergaenzen(const QString& quelle, const QString& berichtsordner, const QMultiHash<QString, QString>& frueher) {
  QStringList neu;
  QDir ziel(berichtsordner);
  // When the folder neither exists nor can be created, nothing is written and the empty list is
  // returned.
  if (!ziel.exists() && !QDir().mkpath(berichtsordner)) return neu;
  for (const QString& name : QDir(quelle).entryList(QDir::Files, QDir::Name)) {
    const QString datei = ziel.filePath(name);
    QFile mitgeliefert(quelle + QLatin1Char('/') + name);
    if (!mitgeliefert.open(QIODevice::ReadOnly)) continue;
    const QByteArray inhalt = mitgeliefert.readAll();
    if (QFileInfo::exists(datei)) {
      // Renewed only when it is byte for byte an earlier version of the program's own.
      QFile vorhanden(datei);
      if (!vorhanden.open(QIODevice::ReadOnly)) continue;
      const QByteArray alt = vorhanden.readAll();
      vorhanden.close();
      if (alt == inhalt) continue;
      const QString hash = QString::fromLatin1(QCryptographicHash::hash(alt, QCryptographicHash::Sha256).toHex());
      // The hash must be listed together with this exact name, so a match recorded for another
      // template does not count.
      if (!frueher.contains(hash, name)) continue;
    }
    if (!dateiErsetzen(datei, inhalt, nullptr)) continue;
    // Owner read and write, group and others read only, whatever mode the written file had before.
    QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    neu << name;
  }
  return neu;
}
}  // namespace

QString vorlageFehltMeldung(const QString& datei, const QString& berichtsordner) {
  return QStringLiteral("Die Berichtsvorlage %1 fehlt im Ordner %2.").arg(datei, QDir::toNativeSeparators(berichtsordner));
}

}  // namespace zv::berichte
