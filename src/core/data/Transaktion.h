#pragma once
// Scoped transaction: changes count only after commit(); leaving the scope without it
// rolls them back. Built on savepoints, so an operation can run inside a larger one.
#include <SQLiteCpp/Database.h>

#include <string>

namespace zv {

class Transaktion {
 public:
  explicit Transaktion(SQLite::Database& db) : m_db(db), m_name("zv" + std::to_string(++s_zaehler)) {
    m_db.exec("SAVEPOINT " + m_name);
  }
  ~Transaktion() {
    if (m_offen) {
      try {
        m_db.exec("ROLLBACK TO " + m_name);
        m_db.exec("RELEASE " + m_name);
      } catch (...) {
        // The connection reports the failure to the next caller.
      }
    }
  }
  Transaktion(const Transaktion&) = delete;
  Transaktion& operator=(const Transaktion&) = delete;

  void commit() {
    m_db.exec("RELEASE " + m_name);
    m_offen = false;
  }

 private:
  SQLite::Database& m_db;
  std::string m_name;
  bool m_offen = true;
  static inline int s_zaehler = 0;
};

}  // namespace zv
