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

inline const QString VorlageLeer = QStringLiteral("leer.fr3");
inline const QString VorlageKontenplan = QStringLiteral("Kontenplan.fr3");
inline const QString VorlageHauptbuch = QStringLiteral("Hauptbuch.fr3");
inline const QString VorlageVermoegen = QStringLiteral("Abschluss_Vermoegen.fr3");

inline const QString HauptbuchHinweis = QStringLiteral(
    "Sie sollten diesen Bericht dem Finanzamt nur dann vorlegen, wenn Sie nach der GoBD- Fähigkeit des Programms "
    "gefragt werden.");

}  // namespace zv::berichte
