/*
 * Formats money for the tax view's log and forwards its change-log rows to the general log under
 * the table "STEUER".
 */
#include "steuer/Protokoll.h"

#include "common/Formate.h"
#include "data/Protokoll.h"

namespace zv::steuer {

QString geldText(qint64 roh) {
  // Ten-thousandths to cents exactly, then the program's number format.
  const qint64 cent = roh >= 0 ? (roh + 50) / 100 : -((-roh + 50) / 100);
  return formatZahl(static_cast<double>(cent) / 100.0, 2, true) + QStringLiteral(" €");
}

void protokollieren(TForm_DataCon& dc, const QString& verein, int jahr, const QString& status,
                    const QList<std::pair<QString, QString>>& felder) {
  zv::protokollieren(dc, QStringLiteral("STEUER"), verein, jahr, status, felder);
}

}  // namespace zv::steuer
