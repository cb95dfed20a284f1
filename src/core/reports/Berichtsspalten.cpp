#include "reports/Berichtsspalten.h"

#include "data/Jahresstand.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Statement.h>


namespace zv {

namespace {

// Rows whose columns already hold their values are left alone: rewriting a whole year
// on every opening of the journal tab costs far more than reading it.
// The listed rows are looked up by key (NOT INDEXED keeps the planner from walking the year
// through an index on club, year and account).
std::string aktualisierung(bool nurOffene) {
  return (QStringLiteral("UPDATE QELZV_BUCHUNGEN ") + (nurOffene ? QStringLiteral("NOT INDEXED ") : QString()) +
          QStringLiteral("SET ") + jahresstand::berichtsspaltenSetzen() +
          QStringLiteral(" WHERE VEREINSNUMMER = ?1 AND JAHR = ?2 AND ") +
          (nurOffene ? QStringLiteral("SCHLUESSEL IN (SELECT SCHLUESSEL FROM QELZV_BERICHTSSPALTEN_OFFEN) AND ")
                     : QString()) +
          jahresstand::berichtsspaltenAbweichend())
      .toStdString();
}

// From the short list into the bookings (CROSS JOIN keeps that order): not through the year.
bool offeneZeilen(SQLite::Database& d, const QString& verein, int jahr) {
  SQLite::Statement q(d, "SELECT 1 FROM QELZV_BERICHTSSPALTEN_OFFEN O CROSS JOIN QELZV_BUCHUNGEN B ON B.SCHLUESSEL = "
                         "O.SCHLUESSEL WHERE B.VEREINSNUMMER = ? AND B.JAHR = ? LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  return q.executeStep();
}

}  // namespace

void berichtsspaltenFuellen(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Database& d = dc.db();
  // Filled once, the columns stay right but in the rows written since, which the triggers
  // list: only those are filled again.
  const bool gefuellt = jahresstand::spaltenGefuellt(d, verein, jahr);
  if (gefuellt && !offeneZeilen(d, verein, jahr)) return;
  Transaktion t(d);
  SQLite::Statement q(d, aktualisierung(gefuellt));
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.exec();
  // The year's rows are done; rows gone meanwhile leave the list too.
  SQLite::Statement erledigt(d, "DELETE FROM QELZV_BERICHTSSPALTEN_OFFEN WHERE NOT EXISTS (SELECT 1 FROM "
                                "QELZV_BUCHUNGEN B WHERE B.SCHLUESSEL = QELZV_BERICHTSSPALTEN_OFFEN.SCHLUESSEL AND "
                                "(B.VEREINSNUMMER IS NOT ? OR B.JAHR IS NOT ?))");
  erledigt.bind(1, verein.toStdString());
  erledigt.bind(2, jahr);
  erledigt.exec();
  if (!gefuellt) jahresstand::spaltenGefuelltMerken(d, verein, jahr);
  t.commit();
}

void BuchungsdateiVervollstaendigen(TForm_DataCon& dc) {
  berichtsspaltenFuellen(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr);
  dc.StammdatenZurueckschreiben();
}

}  // namespace zv
