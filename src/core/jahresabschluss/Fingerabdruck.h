#pragma once
// The fingerprint of a club-year's books, printed on reports so that a printout can be
// matched to the books: the number of rows, the sum of their amounts and a short hash over
// every row in key order. The hash covers what a backup writes of a row, in the backup's
// value formats, with the reversal link given as a row position instead of a key; the link of
// a transfer's two halves is left out, as every start and restore links them anew from the
// rows' own values. So the same books give the same fingerprint on any machine and after a
// backup and restore.
#include "common/Geld.h"

#include <QByteArray>
#include <QString>

namespace SQLite {
class Database;
}

namespace zv {

class TForm_DataCon;

namespace jahresabschluss {

inline constexpr int FingerabdruckStellen = 12;

struct Fingerabdruck {
  int anzahl = 0;    // every row of the year, archived rows and reversals included
  // exact sum of their amounts in ten-thousandths (archived rows and reversals cancel); a sum,
  // not an amount: it may exceed what one booking can hold
  qint64 summe = 0;
  QString pruefwert; // first 12 lower-case hex digits of the SHA-256

  // "12 Buchungen, Summe 1.234,56 €, Prüfwert 0123456789ab"
  QString text() const;
  bool operator==(const Fingerabdruck&) const = default;
};

// The canonical text the hash is taken over (UTF-8).
QByteArray fingerabdruckText(SQLite::Database& db, const QString& verein, int jahr);
Fingerabdruck fingerabdruck(SQLite::Database& db, const QString& verein, int jahr);
Fingerabdruck fingerabdruck(TForm_DataCon& dc);  // the current club-year
// The message of "Fingerabdruck prüfen": the current club-year's fingerprint and how to use it.
QString fingerabdruckMeldung(TForm_DataCon& dc);
// The answer to the check value read from a printout (the twelve digits after "Prüfwert", or
// the whole footer line): whether it matches the current club-year's books now.
QString fingerabdruckVergleich(TForm_DataCon& dc, const QString& vomAusdruck);

}  // namespace jahresabschluss
}  // namespace zv
