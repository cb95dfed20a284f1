/*
 * Builds the statements and template names that the report commands use. Each whole-year report
 * gets an Abfrage whose text fixes filter and order, and whose bound values carry the club and
 * year (and, for the cash report, the period heading and sphere count). oeffnen turns any Abfrage
 * into a cursor for the report engine. Journal and balance-list tokens map to template files by
 * sphere count. Only the general ledger statement reads reversed rows; the others keep to live
 * rows.
 */
#include "reports/Berichtsaufruf.h"

#include "bookings/Buchungen.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

std::unique_ptr<SqlQuelle> oeffnen(SQLite::Database& db, const Abfrage& a) {
  return std::make_unique<SqlQuelle>(db, a.sql, a.werte);
}

// Built once on first call and returned by reference. Every token contains either "_0_" or "_X_",
// and vorlageZumToken rewrites only "_X_".
const QStringList& berichtsTokens() {
  static const QStringList t{
      "Journal_Finanz_0_Einzel", "Journal_Finanz_0_Einzel_mit_Salden", "Journal_Finanz_0_Gesamt",
      "Journal_Finanz_0_Gesamt_mit_Salden", "Journal_Finanz_X_Einzel", "Journal_Finanz_X_Einzel_mit_Salden",
      "Journal_Finanz_X_Gesamt", "Journal_Finanz_X_Gesamt_mit_Salden", "Journal_Sach_0_Einzel",
      "Journal_Sach_0_Gesamt", "Journal_Sach_X_Einzel", "Journal_Sach_X_Gesamt", "Salden_Finanz_0_Gesamt",
      "Salden_Finanz_X_Gesamt", "Salden_Sach_0_Gesamt", "Salden_Sach_X_Gesamt"};
  return t;
}

// Example: "Salden_Sach_X_Gesamt" with four spheres gives "Salden_Sach_4_Gesamt.fr3".
// "Journal_Finanz_0_Einzel" keeps its name and gains only the suffix. "Kontenplan" is no token, so
// it gives an empty string.
QString vorlageZumToken(const QString& token, bool vierBereiche) {
  if (!berichtsTokens().contains(token)) return {};
  QString name = token;
  name.replace(QLatin1String("_X_"), vierBereiche ? QLatin1String("_4_") : QLatin1String("_2_"));
  return name + QLatin1String(".fr3");
}

namespace {
// `rest` is appended verbatim after the year filter, so it must begin with " AND" or " ORDER BY".
// Only two values are bound, so `rest` must add no placeholders of its own.
Abfrage jahresAbfrage(const TForm_DataCon& dc, const QString& rest) {
  return {QStringLiteral("SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?") + rest,
          {dc.StringAktVereinsNummer, dc.IntegerAktJahr}};
}
}  // namespace

Abfrage hauptbuchAbfrage(const TForm_DataCon& dc) {
  // There is no filter on STORNOSCHLUESSEL, so archived rows and their reversals appear too. They
  // are ordered per financial account by receipt number and date, then by STORNOSCHLUESSEL and
  // key.
  return jahresAbfrage(dc, QStringLiteral(" ORDER BY FINANZKONTONUMMER, BELEGNUMMER, DATUM, STORNOSCHLUESSEL, SCHLUESSEL"));
}

Abfrage guvAbfrage(const TForm_DataCon& dc) {
  // Live rows only. The ORDER BY text is whatever gueltigeSortierung makes of the club's current
  // sort.
  return jahresAbfrage(dc, QStringLiteral(" AND STORNOSCHLUESSEL IS NULL ORDER BY ") + gueltigeSortierung(dc.StringAktSort));
}

Abfrage vermoegenAbfrage(const TForm_DataCon& dc) {
  // Financial account comes first so that each account's rows stay together; the club's sort
  // applies within it.
  return jahresAbfrage(dc, QStringLiteral(" AND STORNOSCHLUESSEL IS NULL ORDER BY FINANZKONTONUMMER, ") +
                               gueltigeSortierung(dc.StringAktSort));
}

Abfrage kontenplanAbfrage(const TForm_DataCon& dc) {
  return {QStringLiteral("SELECT * FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY KONTONUMMER ASC"),
          {dc.StringAktVereinsNummer, dc.IntegerAktJahr}};
}

Abfrage kassenberichtAbfrage(const TForm_DataCon& dc) {
  // Sums from the amounts themselves (income when not negative, like the report columns);
  // like the report columns, a row whose counter account is no account (0, 1000) counts
  // nowhere, so the closing balances agree with the balance list and the asset statement.
  // ?1 club, ?2 year, ?3 period heading, ?4 four spheres.
  static const QString sql = [] {
    // The text is built once per process: it depends on nothing in dc, and every per-call value is
    // bound.
    QStringList bereiche;
    const char* const namen[][2] = {{"I", "ideeller Bereich"},
                                    {"V", "Vermögensverwaltung"},
                                    {"Z", "Zweckbetrieb"},
                                    {"W", "wirtschaftlicher Geschäftsbetrieb"}};
    // the cents the split left to no sphere get their own line, so the lines add up
    const QString rest = QStringLiteral("(BETRAG - COALESCE(I_BETRAG, 0) - COALESCE(W_BETRAG, 0) - COALESCE(V_BETRAG, 0) - "
                                        "COALESCE(Z_BETRAG, 0))");
    // Five subqueries, NR 1 to 5: the four spheres in the order I, V, Z, W, then NR 5 for the
    // remainder. The second .arg fills %2 with the label and every %3 with the column or the
    // remainder expression. Only counter accounts 200 to 998 count. EIN sums the non-negative
    // amounts and AUS the negative ones, so AUS is zero or below. Example: BETRAG -50 with
    // I_BETRAG -30 and no other split puts -20 into AUS of NR 5.
    for (int i = 0; i < 5; ++i)
      bereiche << QStringLiteral("SELECT %1 AS NR, '%2' AS NAME, COALESCE(SUM(CASE WHEN %3 >= 0 THEN %3 END), 0) "
                                 "AS EIN, COALESCE(SUM(CASE WHEN %3 < 0 THEN %3 END), 0) AS AUS FROM L WHERE "
                                 "GEGENKONTONUMMER BETWEEN 200 AND 998")
                      .arg(i + 1)
                      .arg(i < 4 ? QString::fromUtf8(namen[i][1]) : QStringLiteral("nicht zugeordnet"),
                           i < 4 ? QString::fromLatin1(namen[i][0]) + QStringLiteral("_BETRAG") : rest);
    // K works per financial account: ANFANG sums counter 999 and ENDE counters 100 to 999. An
    // opening of 500 plus an income of 200 on counter 300 gives ANFANG 500 and ENDE 700. The name
    // comes from the chart when it lists the account, else from the bookings. S always keeps NR 1
    // and 4, keeps 2 and 3 when ?4 is 1, and keeps any line with amounts, so NR 5 appears only
    // when something was left unsplit. SCHLUESSEL serves as the section number.
    return QStringLiteral(
               "WITH L AS (SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?1 AND JAHR = ?2 AND STORNOSCHLUESSEL IS NULL), "
               "K AS (SELECT L.FINANZKONTONUMMER AS NR, COALESCE((SELECT P.KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE P "
               "WHERE P.VEREINSNUMMER = ?1 AND P.JAHR = ?2 AND P.KONTONUMMER = L.FINANZKONTONUMMER LIMIT 1), "
               "MAX(L.FINANZKONTO_BEZEICHNUNG)) AS NAME, COALESCE(SUM(CASE WHEN L.GEGENKONTONUMMER = 999 THEN L.BETRAG END), 0) "
               "AS ANFANG, COALESCE(SUM(CASE WHEN L.GEGENKONTONUMMER BETWEEN 100 AND 999 THEN L.BETRAG END), 0) AS ENDE "
               "FROM L GROUP BY L.FINANZKONTONUMMER), "
               "S AS (SELECT * FROM (") +
           bereiche.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(
               ") WHERE (NR IN (1, 4) OR (?4 = 1 AND NR < 5)) OR EIN <> 0 OR AUS <> 0) "
               "SELECT 1 AS SCHLUESSEL, NR AS BELEGNUMMER, 'Anfangsbestand' AS BEMERKUNG, NR AS FINANZKONTONUMMER, "
               "NAME AS FINANZKONTO_BEZEICHNUNG, ?3 AS GEGENKONTOBEZEICHNUNG, ?2 AS JAHR, ANFANG AS BETRAG, "
               "ANFANG AS BETRAG_EROEFFNUNG, 0 AS BETRAG_EINNAHMEN, 0 AS BETRAG_AUSGABEN, 0 AS BETRAG_ZUWACHS, "
               "0 AS TOT_TOTAL FROM K "
               "UNION ALL SELECT 2, NR, 'Einnahmen und Ausgaben', NULL, NAME, ?3, ?2, EIN + AUS, 0, EIN, AUS, EIN + AUS, 0 "
               "FROM S "
               "UNION ALL SELECT 3, NR, 'Endbestand', NR, NAME, ?3, ?2, ENDE, 0, 0, 0, 0, ENDE FROM K "
               "ORDER BY 1, 2");
  }();
  // The values bind ?1 to ?4 in this order; ?4 is 1 for four spheres and 0 otherwise.
  return {sql,
          {dc.StringAktVereinsNummer, dc.IntegerAktJahr,
           formatDatum(dc.WirtschaftsJahresbegin) + QStringLiteral(" bis ") + formatDatum(dc.WirtschaftsJahresende),
           dc.BooelanVierBereiche ? 1 : 0}};
}

QString guvVorlage(bool vierBereiche) {
  return vierBereiche ? QStringLiteral("Abschluss_GuV_4.fr3") : QStringLiteral("Abschluss_GuV_2.fr3");
}

}  // namespace zv::berichte
