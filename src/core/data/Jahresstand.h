#pragma once
// What is known about a club-year's bookings: the fingerprint's count, sum and sum of row
// hashes, and whether the report columns are filled. Triggers on the bookings table carry
// every insert, delete or change of a booking into its year's row at once (a changed row
// costs the same in a year of ten rows as in one of a million), and put a written row whose
// report columns are no longer right on the list of rows the next report fills (while its
// year counts as filled). So a row that exists is always current, whatever wrote the
// bookings through a connection of this program.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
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
  QByteArray pruefsumme;  // the sum of the row hashes (JahresstandZeilen.h)
};

std::optional<GemerkterFingerabdruck> fingerabdruck(SQLite::Database& db, const QString& verein, int jahr);
void fingerabdruckMerken(SQLite::Database& db, const QString& verein, int jahr, const GemerkterFingerabdruck& f);

// The report columns of a booking, which exist only for the report templates, and the
// columns they are computed from; as SQL: the assignments over one row, and the condition
// that the row `r` (bare names when empty) takes part and one of its columns differs from
// its value.
const QStringList& berichtsspalten();
const QStringList& berichtsspaltenEingaben();
const QString& berichtsspaltenSetzen();
QString berichtsspaltenAbweichend(const QString& r = QString());

// Filled means: every row of the year holds its report columns, except the rows on the list
// QELZV_BERICHTSSPALTEN_OFFEN.
bool spaltenGefuellt(SQLite::Database& db, const QString& verein, int jahr);
void spaltenGefuelltMerken(SQLite::Database& db, const QString& verein, int jahr);

// Complete means: every row of the year holds the names its chart gives its financial and
// counter account (what KontenbezeichnungenNachtragen writes). A row written with other
// names and any change of the year's chart end it (triggers).
bool namenGefuellt(SQLite::Database& db, const QString& verein, int jahr);
void namenGefuelltMerken(SQLite::Database& db, const QString& verein, int jahr);

// W's gross receipts of the year as the income statement sums them (live rows of nominal
// accounts, the W income column as a fill gives it), in ten-thousandths. Kept with the
// year's row and carried along by the triggers; computed once when not kept.
qint64 wEinnahmen(SQLite::Database& db, const QString& verein, int jahr);
std::optional<qint64> wEinnahmenGemerkt(SQLite::Database& db, const QString& verein, int jahr);
// The same read over the year's rows, nothing kept.
qint64 wEinnahmenBerechnen(SQLite::Database& db, const QString& verein, int jahr);

// A bulk change of one club-year's bookings inside the caller's transaction: the triggers
// are switched off for this connection while the rows are written, and the year's kept row is computed anew once
// when the change ends (at the latest when this object goes: then it is only dropped).
// Rows of other years are written meanwhile only when named with `auchJahr`.
class Sammelaenderung {
 public:
  Sammelaenderung(SQLite::Database& db, const QString& verein, int jahr);
  ~Sammelaenderung();
  void abschliessen();
  void auchJahr(int jahr);  // rows of this year were written too: its kept row goes as well
  Sammelaenderung(const Sammelaenderung&) = delete;
  Sammelaenderung& operator=(const Sammelaenderung&) = delete;

 private:
  void beenden(bool berechnen);
  SQLite::Database& m_db;
  QString m_verein;
  QList<int> m_jahre;
  bool m_offen = true;
};

}  // namespace zv::jahresstand
