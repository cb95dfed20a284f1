/*
 * Names the files of a backup set: each part's extension, what it holds, its path derived from the
 * backup's path, and a text listing the set for the treasurer. The backup itself keeps its own
 * path, and the other parts get theirs from pfadMitEndung. vorhandeneTeile checks which companion
 * files exist beside the backup.
 */
#include "backup/Sicherungssatz.h"

#include <QDir>
#include <QFileInfo>

namespace zv::satz {

QString endung(Teil teil) {
  switch (teil) {
    case Teil::Zusatz: return QStringLiteral("ZVZ");
    case Teil::Belege: return QStringLiteral("ZVB");
    case Teil::Sicherung: break;
  }
  return {};
}

QString inhalt(Teil teil) {
  switch (teil) {
    case Teil::Zusatz: return QStringLiteral("Zuwendungen, Spender, Rücklagen und Einstellungen des Kontoauszugsimports");
    case Teil::Belege: return QStringLiteral("an Buchungen angehängte Belege");
    case Teil::Sicherung: break;
  }
  return QStringLiteral("Kontenpläne, Buchungen und Änderungsprotokoll");
}

QString pfadMitEndung(const QString& sicherung, const QString& endung) {
  const QFileInfo f(sicherung);
  // Appending covers a path without a suffix, and a path already ending in the part's extension,
  // compared without regard to case: "S.zvz" gives "S.zvz.ZVZ". Otherwise only the last suffix is
  // replaced, so "a.b.ZVS" gives "a.b.ZVZ".
  if (f.suffix().isEmpty() || f.suffix().compare(endung, Qt::CaseInsensitive) == 0)
    return sicherung + QLatin1Char('.') + endung;
  return f.dir().filePath(f.completeBaseName() + QLatin1Char('.') + endung);
}

QString pfad(const QString& sicherung, Teil teil) {
  return teil == Teil::Sicherung ? sicherung : pfadMitEndung(sicherung, endung(teil));
}

QString keineDateiGrund(const QString& pfad) {
  const QFileInfo info(pfad);
  // The link is checked first because isFile follows links.
  if (info.isSymLink()) return QStringLiteral("Sie ist eine Verknüpfung, keine Datei.");
  if (!info.isFile()) return QStringLiteral("Sie ist keine Datei.");
  return {};
}

QString dateienText(const QString& sicherung, const QList<Teil>& teile) {
  QString t = QStringLiteral("Zur Sicherung gehören %1 im Ordner „%2“:")
                  .arg(teile.size() == 1 ? QStringLiteral("diese Datei") : QStringLiteral("diese %1 Dateien").arg(teile.size()),
                       QDir::toNativeSeparators(QFileInfo(sicherung).absolutePath()));
  for (Teil teil : teile)
    t += QStringLiteral("\r• %1 (%2)").arg(QFileInfo(pfad(sicherung, teil)).fileName(), inhalt(teil));
  if (teile.size() > 1)
    t += QStringLiteral("\r\rDie Dateien gehören zusammen: Kopieren und verschieben Sie sie immer gemeinsam.");
  return t;
}

QList<Teil> vorhandeneTeile(const QString& sicherung) {
  // The backup itself is listed first without any check; the other parts are listed only when they
  // are regular files.
  QList<Teil> t{Teil::Sicherung};
  for (Teil teil : {Teil::Zusatz, Teil::Belege})
    if (QFileInfo(pfad(sicherung, teil)).isFile()) t << teil;
  return t;
}

}  // namespace zv::satz
