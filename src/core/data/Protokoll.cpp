/*
 * Builds one change-log row for the given table, status, club and year, stamps it with the
 * connection's user and clock, takes the next log key from the connection and inserts it. Only the
 * first five pairs are kept.
 */
#include "data/Protokoll.h"

#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

namespace zv {

void protokollieren(TForm_DataCon& dc, const QString& tabelle, const QString& verein, int jahr, const QString& status,
                    const QList<std::pair<QString, QString>>& felder) {
  AuditZeile a;
  a.SCHLUESSEL = dc.naechsterAuditSchluessel();
  a.TABELLENNAME = tabelle;
  a.STATUS = status;
  a.VEREINNUMMER = verein;
  a.JAHR = jahr;
  a.ANGELEGT_VON = dc.StringBenutzerName;
  a.ANGELEGT_DATUM = dc.uhr().heute();
  a.ANGELEGT_UM = dc.uhr().jetzt();
  // Pointers to the five name members and the five value members let one loop fill them by
  // position, e.g. pair 3 goes to FELDNAME3 and FELDINHALT3.
  QString* namen[5] = {&a.FELDNAME1, &a.FELDNAME2, &a.FELDNAME3, &a.FELDNAME4, &a.FELDNAME5};
  QString* inhalte[5] = {&a.FELDINHALT1, &a.FELDINHALT2, &a.FELDINHALT3, &a.FELDINHALT4, &a.FELDINHALT5};
  for (int i = 0; i < felder.size() && i < 5; ++i) {
    *namen[i] = felder[i].first;
    *inhalte[i] = felder[i].second.left(50);
  }
  tabellen::einfuegen(dc.db(), a);
}

}  // namespace zv
