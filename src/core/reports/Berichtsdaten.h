#pragma once
// The rows a report reads, as cursors over statements with bound values.
#include "reports/SqlQuelle.h"

namespace zv::berichte {

// The chart of one club-year by account number (the chart report and the chart window).
std::unique_ptr<SqlQuelle> kontenplanQuelle(SQLite::Database& db, const QString& verein, int jahr);
// The club's master row.
std::unique_ptr<SqlQuelle> vereinsdatenQuelle(SQLite::Database& db, const QString& verein);

}  // namespace zv::berichte
