#include "reports/Berichtsdaten.h"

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

std::unique_ptr<SqlQuelle> vereinsdatenQuelle(SQLite::Database& db, const QString& verein) {
  auto q = std::make_unique<SQLite::Statement>(db, "SELECT * FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
  q->bind(1, verein.toStdString());
  return std::make_unique<SqlQuelle>(std::move(q));
}

}  // namespace zv::berichte
