#include "reports/Berichtsdaten.h"

#include "jahresabschluss/Fingerabdruck.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

std::unique_ptr<SqlQuelle> kontenplanQuelle(SQLite::Database& db, const QString& verein, int jahr) {
  auto q = std::make_unique<SQLite::Statement>(
      db, "SELECT * FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY KONTONUMMER ASC");
  q->bind(1, verein.toStdString());
  q->bind(2, jahr);
  return std::make_unique<SqlQuelle>(std::move(q));
}

std::unique_ptr<SqlQuelle> vereinsdatenQuelle(SQLite::Database& db, const QString& verein, std::optional<int> jahr) {
  auto q = std::make_unique<SQLite::Statement>(
      db, "SELECT *, ? AS " + FingerabdruckFeld.toStdString() + " FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
  if (jahr) q->bind(1, jahresabschluss::fingerabdruck(db, verein, *jahr).text().toStdString());
  else q->bind(1);
  q->bind(2, verein.toStdString());
  return std::make_unique<SqlQuelle>(std::move(q));
}

}  // namespace zv::berichte
