#pragma once
// The statement files written for the import's tests, and amounts in cents.
#include "common/Geld.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zv::test {
inline QByteArray auszugsdatei(const QString& name) {
  QFile f(QStringLiteral(ZV_FIXTURES "/import/") + name);
  if (!f.open(QIODevice::ReadOnly)) qFatal("fixture missing");
  return f.readAll();
}
inline Geld euro(qint64 cent) { return Geld::ausRoh(cent * 100); }
}  // namespace zv::test
