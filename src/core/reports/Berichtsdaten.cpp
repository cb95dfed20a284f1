#include "reports/Berichtsdaten.h"

#include "jahresabschluss/Fingerabdruck.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

std::unique_ptr<SqlQuelle> kontenplanQuelle(SQLite::Database& db, const QString& verein, int jahr) {
  return std::make_unique<SqlQuelle>(
      db, QStringLiteral("SELECT * FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY KONTONUMMER ASC"),
      QVariantList{verein, jahr});
}

std::unique_ptr<SqlQuelle> vereinsdatenQuelle(SQLite::Database& db, const QString& verein, std::optional<int> jahr) {
  const QVariant fingerabdruck = jahr ? QVariant(jahresabschluss::fingerabdruck(db, verein, *jahr).text()) : QVariant();
  return std::make_unique<SqlQuelle>(
      db, QStringLiteral("SELECT *, ? AS ") + FingerabdruckFeld + QStringLiteral(" FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?"),
      QVariantList{fingerabdruck, verein});
}

}  // namespace zv::berichte
