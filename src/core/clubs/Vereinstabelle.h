#pragma once
// The club table as it was: the command line reads the books and must leave the club
// rows as it found them (which club opens next, its year and account, the period heading),
// though preparing a report writes some of them for the report to read.
#include <QtGlobal>
#include <string>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {

class Vereinstabelle {
 public:
  explicit Vereinstabelle(SQLite::Database& db);
  // Writes every row back as it was read, in one transaction (nothing when nothing changed).
  void zuruecksetzen(SQLite::Database& db) const;

 private:
  struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
  };
  // Byte for byte as stored: NULL, integer, real, text, blob.
  using Wert = std::variant<std::monostate, qint64, double, std::string, Blob>;
  std::vector<std::vector<Wert>> m_zeilen;  // rowid first, then the columns
  std::vector<std::string> m_spalten;
};

}  // namespace zv
