#pragma once
// Which rows and which template each report command uses.
#include "reports/SqlQuelle.h"

#include <QVariantList>

namespace zv {
class TForm_DataCon;
}

namespace zv::berichte {

// A statement with its bound values (club, year, dates and account are never part of the text).
struct Abfrage {
  QString sql;
  QVariantList werte;  // QString, int or qint64, in the order of the placeholders
  bool leer() const { return sql.isEmpty(); }
};
std::unique_ptr<SqlQuelle> oeffnen(SQLite::Database& db, const Abfrage& a);

// The sixteen tokens the period dialogs leave.
const QStringList& berichtsTokens();
// The template file of a token: "_X_" becomes "_4_" or "_2_" by the sphere count; empty
// for a token that names no report.
QString vorlageZumToken(const QString& token, bool vierBereiche);

// The reports over the whole year. Only the general ledger lists reversed bookings and
// their reversals.
Abfrage hauptbuchAbfrage(const TForm_DataCon& dc);
Abfrage guvAbfrage(const TForm_DataCon& dc);
Abfrage vermoegenAbfrage(const TForm_DataCon& dc);
Abfrage kontenplanAbfrage(const TForm_DataCon& dc);
QString guvVorlage(bool vierBereiche);
// The one-page cash report for the members' meeting: one row per line of the report, in
// the columns of "Buchungen", ordered by SCHLUESSEL (1, 2, 3) and BELEGNUMMER.
//   1 "Anfangsbestand": a financial account's opening (FINANZKONTONUMMER, its name in
//     FINANZKONTO_BEZEICHNUNG, BETRAG = BETRAG_EROEFFNUNG);
//   2 "Einnahmen und Ausgaben": a sphere (its name in FINANZKONTO_BEZEICHNUNG,
//     BETRAG_EINNAHMEN, BETRAG_AUSGABEN, BETRAG = BETRAG_ZUWACHS = the result); Vermögens-
//     verwaltung and Zweckbetrieb only for a four-sphere club or when they hold amounts;
//   3 "Endbestand": a financial account's closing balance (BETRAG = TOT_TOTAL).
// The section's name is in BEMERKUNG; every row carries JAHR and the fiscal year as
// "dd.mm.yyyy bis dd.mm.yyyy" in GEGENKONTOBEZEICHNUNG. Live rows of the whole year only.
Abfrage kassenberichtAbfrage(const TForm_DataCon& dc);

inline const QString VorlageLeer = QStringLiteral("leer.fr3");
inline const QString VorlageKontenplan = QStringLiteral("Kontenplan.fr3");
inline const QString VorlageHauptbuch = QStringLiteral("Hauptbuch.fr3");
inline const QString VorlageVermoegen = QStringLiteral("Abschluss_Vermoegen.fr3");
inline const QString VorlageKassenbericht = QStringLiteral("Kassenbericht.fr3");

inline const QString HauptbuchHinweis = QStringLiteral(
    "Sie sollten diesen Bericht dem Finanzamt nur dann vorlegen, wenn Sie nach der GoBD- Fähigkeit des Programms "
    "gefragt werden.");

}  // namespace zv::berichte
