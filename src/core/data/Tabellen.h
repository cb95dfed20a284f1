#pragma once
// Reading and writing whole rows of the five tables. Callers write their own WHERE and
// ORDER BY with bound values and use the column lists below in the SELECT.
#include "data/Zeilen.h"

#include <QString>
#include <span>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace zv::tabellen {

inline constexpr int BemerkungBreite = 30;
QString bemerkungAufgefuellt(const QString& text);  // padded with blanks to 30

// Column list "A, B, C" in the order the readers expect.
QString vereinSpalten();
QString vorlageSpalten();
QString kontoSpalten();
QString buchungSpalten();
QString auditSpalten();

// Row from the current result row, starting at column `erste`.
VereinZeile vereinAus(SQLite::Statement& q, int erste = 0);
VorlageZeile vorlageAus(SQLite::Statement& q, int erste = 0);
KontoZeile kontoAus(SQLite::Statement& q, int erste = 0);
BuchungZeile buchungAus(SQLite::Statement& q, int erste = 0);
AuditZeile auditAus(SQLite::Statement& q, int erste = 0);

// Many booking rows of one statement read one after another (a whole account list). A text
// equal to the one the previous row held in the same column is shared with it instead of
// built again: the club, the account names and the users repeat on nearly every row.
class Buchungsleser {
 public:
  BuchungZeile lies(sqlite3_stmt* q, int erste = 0);

 private:
  struct Text {
    std::string roh;
    QString wert;
    bool gesetzt = false;
  };
  std::vector<Text> texte_;
};

void einfuegen(SQLite::Database& db, const VereinZeile& z);
void einfuegen(SQLite::Database& db, const VorlageZeile& z);
void einfuegen(SQLite::Database& db, const KontoZeile& z);
void einfuegen(SQLite::Database& db, const BuchungZeile& z);  // BEMERKUNG padded
void einfuegen(SQLite::Database& db, const AuditZeile& z);
void einfuegen(SQLite::Database& db, std::span<const KontoZeile> zeilen);
void einfuegen(SQLite::Database& db, std::span<const AuditZeile> zeilen);
// Many bookings through one prepared statement (bulk writers: generators, restore).
void einfuegen(SQLite::Database& db, const QList<BuchungZeile>& zeilen);
void einfuegen(SQLite::Database& db, std::span<const BuchungZeile> zeilen);
// Every row of a club-year (archived rows and reversals included) in key order.
QList<BuchungZeile> buchungenDesJahres(SQLite::Database& db, const QString& verein, int jahr);

// Whole row by key (club: by VEREINSNUMMER).
void aktualisieren(SQLite::Database& db, const VereinZeile& z);
void aktualisieren(SQLite::Database& db, const KontoZeile& z);
void aktualisieren(SQLite::Database& db, const BuchungZeile& z);

}  // namespace zv::tabellen
