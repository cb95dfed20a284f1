#include "reports/Berichtsspalten.h"

#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Statement.h>

namespace zv {

namespace {

// Income when not negative (zero counts as income), expense when negative; the other
// column of the pair is cleared. Only for nominal accounts; other rows keep the pair.
QString paar(const QString& betrag, const QString& einnahmen, const QString& ausgaben) {
  return QStringLiteral(
             "%2 = CASE WHEN GEGENKONTONUMMER BETWEEN 200 AND 998 THEN CASE WHEN %1 < 0 THEN 0 ELSE %1 END ELSE %2 END, "
             "%3 = CASE WHEN GEGENKONTONUMMER BETWEEN 200 AND 998 THEN CASE WHEN %1 < 0 THEN %1 ELSE 0 END ELSE %3 END")
      .arg(betrag, einnahmen, ausgaben);
}

const QString& aktualisierung() {
  static const QString sql =
      QStringLiteral("UPDATE QELZV_BUCHUNGEN SET ") + paar("BETRAG", "BETRAG_EINNAHMEN", "BETRAG_AUSGABEN") + ", " +
      paar("I_BETRAG", "I_BETRAG_EINNAHMEN", "I_BETRAG_AUSGABEN") + ", " +
      paar("W_BETRAG", "W_BETRAG_EINNAHMEN", "W_BETRAG_AUSGABEN") + ", " +
      paar("V_BETRAG", "V_BETRAG_EINNAHMEN", "V_BETRAG_AUSGABEN") + ", " +
      paar("Z_BETRAG", "Z_BETRAG_EINNAHMEN", "Z_BETRAG_AUSGABEN") +
      QStringLiteral(
          ", BETRAG_UMBUCHUNG = CASE WHEN GEGENKONTONUMMER BETWEEN 100 AND 199 THEN BETRAG ELSE BETRAG_UMBUCHUNG END"
          ", BETRAG_ZUWACHS = CASE WHEN GEGENKONTONUMMER BETWEEN 100 AND 998 THEN BETRAG ELSE BETRAG_ZUWACHS END"
          ", BETRAG_EROEFFNUNG = CASE WHEN GEGENKONTONUMMER = 999 THEN BETRAG ELSE BETRAG_EROEFFNUNG END"
          " WHERE VEREINSNUMMER = ? AND JAHR = ? AND GEGENKONTONUMMER BETWEEN 100 AND 999");
  return sql;
}

}  // namespace

void BuchungsdateiVervollstaendigen(TForm_DataCon& dc) {
  SQLite::Database& d = dc.db();
  {
    Transaktion t(d);
    SQLite::Statement q(d, aktualisierung().toStdString());
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    q.exec();
    t.commit();
  }
  dc.StammdatenZurueckschreiben();
}

}  // namespace zv
