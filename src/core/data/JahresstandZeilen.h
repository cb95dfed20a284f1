#pragma once
// The fingerprint's sum over the rows of a club-year: each row is hashed on its own, the
// hashes are added modulo 2^256. A row's hash covers what a backup writes of it in the
// backup's value formats; its reversal link is given by the content of the row it names,
// as keys change with every restore. So one row written changes the sum by what that row
// (and the rows naming it) add, and the triggers keep the sum current without reading the year.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace SQLite {
class Database;
}

namespace zv::jahresstand {

inline constexpr int PruefsummeBytes = 32;

// The row columns the hash covers, in the order the SQL function zv_fa_inhalt() takes them.
const QStringList& inhaltSpalten();

// The SQL functions of the triggers on this connection and on every one opened later in
// this process: zv_fa_inhalt(columns) → the row's content hash; zv_fa_zeile(content, link)
// → the row's hash, the link being 0 (none), '=' (the row itself), the content hash of the
// named row, or NULL (a row not in the year); zv_fa_plus/zv_fa_minus(sum, hash) and the
// aggregate zv_fa_summe(plus, minus); zv_fa_an() → 0 while the connection's triggers are
// switched off, else 1.
void funktionenAnmelden(sqlite3* db);

// Switches the triggers off (or on again) for this connection only; they stay in the schema,
// so a bulk change costs no schema change, nor a reading of the schema after its rollback.
// Each switching off needs its switching on.
void ausloeserAusschalten(sqlite3* db, bool aus);

struct Jahressumme {
  int anzahl = 0;
  qint64 summeRoh = 0;
  QByteArray pruefsumme;  // 32 bytes, little-endian
};

// Reads every row of the year once.
Jahressumme berechnen(SQLite::Database& db, const QString& verein, int jahr);

}  // namespace zv::jahresstand
