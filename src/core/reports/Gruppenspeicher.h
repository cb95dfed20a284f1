#pragma once
// The grouped sums of a club-year's bookings as a balance list last read them, kept with the
// year state (QELZV_JAHRESSTAND.GRUPPENSUMMEN). Every trigger that carries a change of the
// year's bookings into its row empties them, and the row goes whenever the triggers were set
// aside; so what is found here is what reading the year again would give.
#include "reports/Wert.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv::berichte::gruppenspeicher {

using Zeilen = std::vector<std::vector<Wert>>;

// `schluessel` names the reading exactly (statement, values, fields and their types).
std::optional<Zeilen> lesen(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel);
// Kept only up to a size; a failure to write leaves the report as it is.
void merken(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel, const Zeilen& zeilen);

}  // namespace zv::berichte::gruppenspeicher
