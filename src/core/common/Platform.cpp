/*
 * Gives the platform's data folder and, on Linux, the image names of running processes read from
 * /proc. Each numeric /proc entry is one process; zombies are skipped, the file name of the exe
 * link is preferred, and comm serves when that link cannot be read.
 */
#include "common/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zv {

QString datenOrdnerDerPlattform() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:/ProgramData/Qel_ZV_Data");
#else
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Qel_ZV_Data");
#endif
}

QStringList SystemProcessScan::imageNames() const {
  QStringList namen;
  const QDir proc(QStringLiteral("/proc"));
  const QStringList eintraege = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& e : eintraege) {
    bool zahl = false;
    e.toLongLong(&zahl);
    if (!zahl) continue;
    // A process that has ended but not yet been reaped does not run any more.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
    if (stat.open(QIODevice::ReadOnly)) {
      const QByteArray s = stat.readAll();
      const int klammer = s.lastIndexOf(')');
      // The state letter sits one space after the last ")", found from the end because the command
      // name in parentheses may itself contain ")" or spaces.
      if (klammer >= 0 && klammer + 2 < s.size() && s[klammer + 2] == 'Z') continue;
    }
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(e)).symLinkTarget();
    if (!exe.isEmpty()) {
      namen << QFileInfo(exe).fileName().left(260);
      continue;
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(e));
    if (comm.open(QIODevice::ReadOnly)) namen << QString::fromLocal8Bit(comm.readAll()).trimmed();
  }
  return namen;
}

}  // namespace zv
