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

// A few readings per year (the balance lists a treasurer runs), each of at most a few
// thousand groups: a year's kept sums stay small beside its bookings. A stored list beyond
// the size is not read.
inline constexpr int HoechsteLesungen = 8;
inline constexpr qsizetype HoechsteGroesse = 2 * 1024 * 1024;

// `schluessel` names the reading exactly (statement, values, fields and their types).
std::optional<Zeilen> lesen(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel);
// The rows kept under `schluessel` in a stored list as lesen() finds it in the database; none
// when the list is damaged or holds no such reading. Nothing it reads allocates more than a
// small multiple of the list's size.
std::optional<Zeilen> ausListe(const QByteArray& liste, const QByteArray& schluessel);
// Kept only up to a size; a failure to write leaves the report as it is.
void merken(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel, const Zeilen& zeilen);

}  // namespace zv::berichte::gruppenspeicher
