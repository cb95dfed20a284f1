#pragma once
// Small helpers of this module's statements: text and dates in and out of SQLite.
#include "common/Formate.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QString>

namespace zv::zuwendungen::sql {

inline std::string s(const QString& t) { return t.toStdString(); }
inline QString text(const SQLite::Column& c) { return c.isNull() ? QString() : QString::fromStdString(c.getString()); }
inline QDate datum(const SQLite::Column& c) { return c.isNull() ? QDate() : datumAusDb(QString::fromStdString(c.getString())); }
inline void bindText(SQLite::Statement& q, int i, const QString& t) {
  if (t.isEmpty()) q.bind(i);
  else q.bind(i, t.toStdString());
}
inline void bindDatum(SQLite::Statement& q, int i, const QDate& d) { bindText(q, i, datumDb(d)); }
// The next key of a table of this module (its keys are not among the program's counters).
inline qint64 naechsterSchluessel(SQLite::Database& db, const char* tabelle) {
  return db.execAndGet(std::string("SELECT COALESCE(MAX(SCHLUESSEL), 0) + 1 FROM ") + tabelle).getInt64();
}

}  // namespace zv::zuwendungen::sql
