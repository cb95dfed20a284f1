#include "steuer/Protokoll.h"

#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

namespace zv::steuer {

QString geldText(qint64 roh) {
  // Ten-thousandths to cents exactly, then the program's number format.
  const qint64 cent = roh >= 0 ? (roh + 50) / 100 : -((-roh + 50) / 100);
  return formatZahl(static_cast<double>(cent) / 100.0, 2, true) + QStringLiteral(" €");
}

void protokollieren(TForm_DataCon& dc, const QString& verein, int jahr, const QString& status,
                    const QList<std::pair<QString, QString>>& felder) {
  AuditZeile a;
  a.SCHLUESSEL = dc.naechsterAuditSchluessel();
  a.TABELLENNAME = QStringLiteral("STEUER");
  a.STATUS = status;
  a.VEREINNUMMER = verein;
  a.JAHR = jahr;
  a.ANGELEGT_VON = dc.StringBenutzerName;
  a.ANGELEGT_DATUM = dc.uhr().heute();
  a.ANGELEGT_UM = dc.uhr().jetzt();
  QString* namen[5] = {&a.FELDNAME1, &a.FELDNAME2, &a.FELDNAME3, &a.FELDNAME4, &a.FELDNAME5};
  QString* inhalte[5] = {&a.FELDINHALT1, &a.FELDINHALT2, &a.FELDINHALT3, &a.FELDINHALT4, &a.FELDINHALT5};
  for (int i = 0; i < felder.size() && i < 5; ++i) {
    *namen[i] = felder[i].first;
    *inhalte[i] = felder[i].second.left(50);
  }
  tabellen::einfuegen(dc.db(), a);
}

}  // namespace zv::steuer
