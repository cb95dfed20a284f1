/*
 * Snapshots every row of QELZV_VEREIN_STAMM with its rowid and each value in its stored storage
 * class. zuruecksetzen later compares the table with that snapshot and, if anything differs,
 * overwrites each snapshotted row by its rowid in one transaction.
 */
#include "clubs/Vereinstabelle.h"

#include "data/Transaktion.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <type_traits>

namespace zv {

Vereinstabelle::Vereinstabelle(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT rowid, * FROM QELZV_VEREIN_STAMM");
  // Column 0 is the rowid, so the names start at 1 and m_spalten lines up with each row's values
  // from index 1 on.
  for (int i = 1; i < q.getColumnCount(); ++i) m_spalten.emplace_back(q.getColumnName(i));
  while (q.executeStep()) {
    std::vector<Wert> z;
    for (int i = 0; i < q.getColumnCount(); ++i) {
      const SQLite::Column c = q.getColumn(i);
      const auto bytes = [&] { return std::string(static_cast<const char*>(c.getBlob()), size_t(c.getBytes())); };
      if (c.isNull()) z.emplace_back(std::monostate{});
      else if (c.isInteger()) z.emplace_back(qint64(c.getInt64()));
      else if (c.isFloat()) z.emplace_back(c.getDouble());
      else if (c.isBlob()) z.emplace_back(Blob{bytes()});
      else z.emplace_back(bytes());
    }
    m_zeilen.push_back(std::move(z));
  }
}

void Vereinstabelle::zuruecksetzen(SQLite::Database& db) const {
  // Reading the table again gives a fresh snapshot; equal rows mean the UPDATE is skipped
  // entirely.
  if (Vereinstabelle(db).m_zeilen == m_zeilen) return;  // nothing written: no disk sync
  std::string sql = "UPDATE QELZV_VEREIN_STAMM SET ";
  for (size_t i = 0; i < m_spalten.size(); ++i) sql += (i ? ", \"" : "\"") + m_spalten[i] + "\" = ?";
  sql += " WHERE rowid = ?";
  Transaktion t(db);
  SQLite::Statement u(db, sql);
  for (const auto& z : m_zeilen) {
    // reset and clearBindings let the one prepared statement be reused for each row without the
    // previous row's values staying bound.
    u.reset();
    u.clearBindings();
    // Value i binds to placeholder i because the SET list was built in m_spalten order.
    for (size_t i = 1; i < z.size(); ++i) {
      const int n = int(i);
      std::visit(
          [&](const auto& w) {
            using T = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<T, std::monostate>) u.bind(n);
            else if constexpr (std::is_same_v<T, qint64>) u.bind(n, static_cast<int64_t>(w));
            else if constexpr (std::is_same_v<T, double>) u.bind(n, w);
            else if constexpr (std::is_same_v<T, std::string>) u.bind(n, w);
            else u.bind(n, static_cast<const void*>(w.bytes.data()), int(w.bytes.size()));
          },
          z[i]);
    }
    // The WHERE placeholder is number z.size(), one after the last column's placeholder.
    u.bind(int(z.size()), static_cast<int64_t>(std::get<qint64>(z[0])));
    u.exec();
  }
  t.commit();
}

}  // namespace zv
