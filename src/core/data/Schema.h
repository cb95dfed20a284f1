#pragma once
// Tables of a fresh installation, in SQLite terms: text VARCHAR(n) (widths kept by the
// program), money INTEGER in ten-thousandths, shares FLOAT, dates and times as ISO text.
#include <QStringList>

namespace SQLite {
class Database;
}

namespace zv::schema {

extern const char* const Tabellen[5];
// The twenty money columns of the bookings, in the order of the conversion.
extern const char* const Geldspalten[20];

void anlegen(SQLite::Database& db);           // all tables and indexes
void indizesAnlegen(SQLite::Database& db);    // the program's own indexes (idempotent)
// The bank statement import's rules, imported lines and account settings (idempotent).
void importTabellenAnlegen(SQLite::Database& db);
// The donation receipts: tax data, donors, donation accounts, donor assignments and the
// register of receipts with the bookings each covers (idempotent).
void zuwendungsTabellenAnlegen(SQLite::Database& db);
// Receipts attached to bookings: their contents and the links to the bookings (idempotent).
void belegTabellenAnlegen(SQLite::Database& db);
QString tabelleDdl(const QString& tabelle);  // CREATE TABLE text of our current form
QStringList fehlendeTabellen(SQLite::Database& db);
QString deklarierterTyp(SQLite::Database& db, const QString& tabelle, const QString& spalte);
QStringList spalten(SQLite::Database& db, const QString& tabelle);

// For a bulk change that rewrites most of the bookings: drops their secondary indexes (the
// one by club and year stays, it finds the rows) and returns their statements, to build
// them again in one sorted pass each instead of row by row. Inside the caller's transaction.
QStringList buchungsindizesBeiseite(SQLite::Database& db);
void indizesWiederherstellen(SQLite::Database& db, const QStringList& anweisungen);

}  // namespace zv::schema
