#include "reports/Berichtsspalten.h"

#include "data/Jahresstand.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Statement.h>


namespace zv {

namespace {

// Rows whose columns already hold their values are left alone: rewriting a whole year
// on every opening of the journal tab costs far more than reading it.
const QString& aktualisierung() {
  static const QString sql = QStringLiteral("UPDATE QELZV_BUCHUNGEN SET ") + jahresstand::berichtsspaltenSetzen() +
                             QStringLiteral(" WHERE VEREINSNUMMER = ? AND JAHR = ? AND ") +
                             jahresstand::berichtsspaltenAbweichend();
  return sql;
}

}  // namespace

void berichtsspaltenFuellen(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Database& d = dc.db();
  // Filled once, the columns stay right: a written booking gets its own from a trigger.
  if (jahresstand::spaltenGefuellt(d, verein, jahr)) return;
  Transaktion t(d);
  SQLite::Statement q(d, aktualisierung().toStdString());
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.exec();
  jahresstand::spaltenGefuelltMerken(d, verein, jahr);
  t.commit();
}

void BuchungsdateiVervollstaendigen(TForm_DataCon& dc) {
  berichtsspaltenFuellen(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr);
  dc.StammdatenZurueckschreiben();
}

}  // namespace zv
