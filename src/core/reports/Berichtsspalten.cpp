#include "reports/Berichtsspalten.h"

#include "data/Jahresstand.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Statement.h>

#include <QStringList>

namespace zv {

namespace {

struct Zuweisung {
  QString spalte, ausdruck;
};

// Income when not negative (zero counts as income), expense when negative; the other
// column of the pair is cleared. Only for nominal accounts; other rows keep the pair.
void paar(QList<Zuweisung>& z, const QString& betrag, const QString& einnahmen, const QString& ausgaben) {
  z << Zuweisung{einnahmen, QStringLiteral("CASE WHEN GEGENKONTONUMMER BETWEEN 200 AND 998 THEN CASE WHEN %1 < 0 THEN 0 "
                                           "ELSE %1 END ELSE %2 END")
                                .arg(betrag, einnahmen)}
    << Zuweisung{ausgaben, QStringLiteral("CASE WHEN GEGENKONTONUMMER BETWEEN 200 AND 998 THEN CASE WHEN %1 < 0 THEN %1 "
                                          "ELSE 0 END ELSE %2 END")
                               .arg(betrag, ausgaben)};
}

// Rows whose columns already hold their values are left alone: rewriting a whole year
// on every opening of the journal tab costs far more than reading it.
const QString& aktualisierung() {
  static const QString sql = [] {
    QList<Zuweisung> z;
    paar(z, "BETRAG", "BETRAG_EINNAHMEN", "BETRAG_AUSGABEN");
    paar(z, "I_BETRAG", "I_BETRAG_EINNAHMEN", "I_BETRAG_AUSGABEN");
    paar(z, "W_BETRAG", "W_BETRAG_EINNAHMEN", "W_BETRAG_AUSGABEN");
    paar(z, "V_BETRAG", "V_BETRAG_EINNAHMEN", "V_BETRAG_AUSGABEN");
    paar(z, "Z_BETRAG", "Z_BETRAG_EINNAHMEN", "Z_BETRAG_AUSGABEN");
    z << Zuweisung{"BETRAG_UMBUCHUNG", "CASE WHEN GEGENKONTONUMMER BETWEEN 100 AND 199 THEN BETRAG ELSE BETRAG_UMBUCHUNG END"}
      << Zuweisung{"BETRAG_ZUWACHS", "CASE WHEN GEGENKONTONUMMER BETWEEN 100 AND 998 THEN BETRAG ELSE BETRAG_ZUWACHS END"}
      << Zuweisung{"BETRAG_EROEFFNUNG", "CASE WHEN GEGENKONTONUMMER = 999 THEN BETRAG ELSE BETRAG_EROEFFNUNG END"};
    QStringList setzen, geaendert;
    for (const Zuweisung& e : z) {
      setzen << e.spalte + QStringLiteral(" = ") + e.ausdruck;
      geaendert << e.spalte + QStringLiteral(" IS NOT (") + e.ausdruck + QLatin1Char(')');
    }
    return QStringLiteral("UPDATE QELZV_BUCHUNGEN SET ") + setzen.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE VEREINSNUMMER = ? AND JAHR = ? AND GEGENKONTONUMMER BETWEEN 100 AND 999 AND (") +
           geaendert.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  }();
  return sql;
}

}  // namespace

void berichtsspaltenFuellen(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Database& d = dc.db();
  // Filled once, the columns stay right until a booking of the year changes.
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
