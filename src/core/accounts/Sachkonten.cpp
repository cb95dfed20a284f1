#include "accounts/Sachkonten.h"

#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace zv {

// Reads the nominal accounts 200–998 of one club and year, each number once and in ascending
// order.
QList<Sachkonto> sachkontenDesJahres(TForm_DataCon& dc, const QString& verein, int jahr) {
  // Grouping by number collapses repeated rows into one; MAX picks a single name and letter for
  // each group.
  SQLite::Statement q(dc.db(), "SELECT KONTONUMMER, MAX(KONTENBEZEICHNUNG), MAX(VEREINSBEREICH_KURZ) FROM QELZV_KONTENPLAN_LIVE "
                               "WHERE VEREINSNUMMER = ? AND JAHR = ? AND KONTONUMMER BETWEEN 200 AND 998 "
                               "GROUP BY KONTONUMMER ORDER BY KONTONUMMER");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QList<Sachkonto> l;
  while (q.executeStep())
    l << Sachkonto{q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString()).trimmed(),
                   QString::fromStdString(q.getColumn(2).getString()).trimmed()};
  return l;
}

}  // namespace zv
