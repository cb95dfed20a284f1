#include "reports/Berichtsaufruf.h"

#include "bookings/Buchungen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

std::unique_ptr<SqlQuelle> oeffnen(SQLite::Database& db, const Abfrage& a) {
  return std::make_unique<SqlQuelle>(db, a.sql, a.werte);
}

const QStringList& berichtsTokens() {
  static const QStringList t{
      "Journal_Finanz_0_Einzel", "Journal_Finanz_0_Einzel_mit_Salden", "Journal_Finanz_0_Gesamt",
      "Journal_Finanz_0_Gesamt_mit_Salden", "Journal_Finanz_X_Einzel", "Journal_Finanz_X_Einzel_mit_Salden",
      "Journal_Finanz_X_Gesamt", "Journal_Finanz_X_Gesamt_mit_Salden", "Journal_Sach_0_Einzel",
      "Journal_Sach_0_Gesamt", "Journal_Sach_X_Einzel", "Journal_Sach_X_Gesamt", "Salden_Finanz_0_Gesamt",
      "Salden_Finanz_X_Gesamt", "Salden_Sach_0_Gesamt", "Salden_Sach_X_Gesamt"};
  return t;
}

QString vorlageZumToken(const QString& token, bool vierBereiche) {
  if (!berichtsTokens().contains(token)) return {};
  QString name = token;
  name.replace(QLatin1String("_X_"), vierBereiche ? QLatin1String("_4_") : QLatin1String("_2_"));
  return name + QLatin1String(".fr3");
}

namespace {
Abfrage jahresAbfrage(const TForm_DataCon& dc, const QString& rest) {
  return {QStringLiteral("SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?") + rest,
          {dc.StringAktVereinsNummer, dc.IntegerAktJahr}};
}
}  // namespace

Abfrage hauptbuchAbfrage(const TForm_DataCon& dc) {
  return jahresAbfrage(dc, QStringLiteral(" ORDER BY FINANZKONTONUMMER, BELEGNUMMER, DATUM, STORNOSCHLUESSEL, SCHLUESSEL"));
}

Abfrage guvAbfrage(const TForm_DataCon& dc) {
  return jahresAbfrage(dc, QStringLiteral(" AND STORNOSCHLUESSEL IS NULL ORDER BY ") + gueltigeSortierung(dc.StringAktSort));
}

Abfrage vermoegenAbfrage(const TForm_DataCon& dc) {
  return jahresAbfrage(dc, QStringLiteral(" AND STORNOSCHLUESSEL IS NULL ORDER BY FINANZKONTONUMMER, ") +
                               gueltigeSortierung(dc.StringAktSort));
}

Abfrage kontenplanAbfrage(const TForm_DataCon& dc) {
  return {QStringLiteral("SELECT * FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY KONTONUMMER ASC"),
          {dc.StringAktVereinsNummer, dc.IntegerAktJahr}};
}

QString guvVorlage(bool vierBereiche) {
  return vierBereiche ? QStringLiteral("Abschluss_GuV_4.fr3") : QStringLiteral("Abschluss_GuV_2.fr3");
}

}  // namespace zv::berichte
