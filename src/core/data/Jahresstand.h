#pragma once
// What is known about a club-year's bookings until one of them changes: the fingerprint of
// the books and whether the report columns are filled. Triggers on the bookings table drop
// a year's row on every insert, delete or change of a booking of that year (the running
// balance columns excepted), so a row that exists is always current, whatever wrote the
// bookings.
#include <QList>
#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

namespace zv::jahresstand {

// Creates the table and the triggers. When the triggers were missing or out of date,
// every kept row is dropped: bookings may have changed unseen.
void anlegen(SQLite::Database& db);

struct GemerkterFingerabdruck {
  int anzahl = 0;
  qint64 summeRoh = 0;
  QString pruefwert;
};

std::optional<GemerkterFingerabdruck> fingerabdruck(SQLite::Database& db, const QString& verein, int jahr);
void fingerabdruckMerken(SQLite::Database& db, const QString& verein, int jahr, const GemerkterFingerabdruck& f);

bool spaltenGefuellt(SQLite::Database& db, const QString& verein, int jahr);
void spaltenGefuelltMerken(SQLite::Database& db, const QString& verein, int jahr);

// A bulk change of one club-year's bookings inside the caller's transaction: the triggers
// are set aside while the rows are written, and the year's kept row is dropped once when
// the change ends (at the latest when this object goes). Rows of other years are written
// meanwhile only when named with `auchJahr`.
class Sammelaenderung {
 public:
  Sammelaenderung(SQLite::Database& db, const QString& verein, int jahr);
  ~Sammelaenderung();
  void abschliessen();
  void auchJahr(int jahr);  // rows of this year were written too: its kept row goes as well
  Sammelaenderung(const Sammelaenderung&) = delete;
  Sammelaenderung& operator=(const Sammelaenderung&) = delete;

 private:
  SQLite::Database& m_db;
  QString m_verein;
  QList<int> m_jahre;
  bool m_offen = true;
};

}  // namespace zv::jahresstand
