#pragma once
// Statements kept prepared for a connection. Preparing a statement on the bookings compiles
// their triggers and costs more than writing a small year; a restore prepares some thirty
// statements, and restoring several years one after the other prepared them all again.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace zv {

// The kept statements of one connection, emptied before it closes (a connection with
// statements left does not close). While it lives, `Anweisung` finds it by the connection.
class Anweisungsvorrat {
 public:
  explicit Anweisungsvorrat(SQLite::Database& db);
  ~Anweisungsvorrat();
  Anweisungsvorrat(const Anweisungsvorrat&) = delete;
  Anweisungsvorrat& operator=(const Anweisungsvorrat&) = delete;

  struct Eintrag {
    std::unique_ptr<SQLite::Statement> q;
    bool inGebrauch = false;
  };
  Eintrag& eintrag(const std::string& sql);

  // The store of the connection, nullptr without one.
  static Anweisungsvorrat* von(SQLite::Database& db);

  // A store for the connection kept here, from its opening to `beenden` before it closes.
  static void anlegen(SQLite::Database& db);
  static void beenden(SQLite::Database& db);

 private:
  SQLite::Database& m_db;
  std::unordered_map<std::string, Eintrag> m_eintraege;
};

// One use of a statement: the connection's kept one, from its start and with no values
// bound; a statement of its own where the connection keeps none or the kept one is in use
// further up. Leaving the scope resets it, so no read stays open.
class Anweisung {
 public:
  Anweisung(SQLite::Database& db, const std::string& sql);
  ~Anweisung();
  Anweisung(const Anweisung&) = delete;
  Anweisung& operator=(const Anweisung&) = delete;

  SQLite::Statement& operator*() { return *m_q; }
  SQLite::Statement* operator->() { return m_q; }

 private:
  std::optional<SQLite::Statement> m_eigen;
  SQLite::Statement* m_q = nullptr;
  bool* m_inGebrauch = nullptr;
};

}  // namespace zv
