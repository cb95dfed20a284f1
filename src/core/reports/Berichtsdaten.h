#pragma once
// The rows a report reads, as cursors over statements with bound values.
#include "reports/SqlQuelle.h"

#include <optional>

namespace zv::berichte {

// The chart of one club-year by account number (the chart report and the chart window).
std::unique_ptr<SqlQuelle> kontenplanQuelle(SQLite::Database& db, const QString& verein, int jahr);
// The club's master row; with `jahr` its FINGERABDRUCK holds the fingerprint of that
// year's books and JAHRESENDE the last day of its fiscal year, otherwise both are empty.
std::unique_ptr<SqlQuelle> vereinsdatenQuelle(SQLite::Database& db, const QString& verein,
                                              std::optional<int> jahr = std::nullopt);

// "Kontenplan" and "Vereinsdaten" of the club-year for a template that names them, added to
// `quellen` where it holds no source of that name yet. The sources live as long as the result.
struct Vereinsquellen {
  std::unique_ptr<SqlQuelle> kontenplan, vereinsdaten;
};
Vereinsquellen vereinsquellenErgaenzen(SQLite::Database& db, const QString& verein, int jahr,
                                       const QStringList& datensaetze, QHash<QString, Datenquelle*>& quellen);

}  // namespace zv::berichte
