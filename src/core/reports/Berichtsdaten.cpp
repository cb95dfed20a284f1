/*
 * Opens cursors over the chart of a club-year and over the club's master row. The master row is
 * widened by two bound columns when a year is given. Both are added to a report's source map only
 * where the template names them and the map has no source of that name yet.
 */
#include "reports/Berichtsdaten.h"

#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "jahresabschluss/Fingerabdruck.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

std::unique_ptr<SqlQuelle> kontenplanQuelle(SQLite::Database& db, const QString& verein, int jahr) {
  return std::make_unique<SqlQuelle>(
      db, QStringLiteral("SELECT * FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY KONTONUMMER ASC"),
      QVariantList{verein, jahr});
}

namespace {

// The fiscal year's last day as the chart of that year keeps its first month.
QString jahresende(SQLite::Database& db, const QString& verein, int jahr) {
  // The start month is read from GEAENDERT_VON of the lowest-numbered chart row. No row, NULL or
  // an empty value keeps "Januar", and a month that wirtschaftsjahrGrenzen rejects falls back to
  // "Januar" as well. An invalid end date gives an empty string.
  QString monat = QStringLiteral("Januar");
  SQLite::Statement q(db,
                      "SELECT GEAENDERT_VON FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? "
                      "ORDER BY KONTONUMMER ASC LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (q.executeStep() && !q.getColumn(0).isNull() && !q.getColumn(0).getString().empty())
    monat = QString::fromStdString(q.getColumn(0).getString());
  QDate beginn, ende;
  if (!wirtschaftsjahrGrenzen(monat, jahr, beginn, ende)) wirtschaftsjahrGrenzen(QStringLiteral("Januar"), jahr, beginn, ende);
  return ende.isValid() ? formatDatum(ende) : QString();
}

}  // namespace

std::unique_ptr<SqlQuelle> vereinsdatenQuelle(SQLite::Database& db, const QString& verein, std::optional<int> jahr) {
  // Both values are computed eagerly, the fingerprint on every call; without a year they bind as
  // NULL. The placeholders bind in the order fingerprint, year end, club.
  const QVariant fingerabdruck = jahr ? QVariant(jahresabschluss::fingerabdruck(db, verein, *jahr).text()) : QVariant();
  const QVariant ende = jahr ? QVariant(jahresende(db, verein, *jahr)) : QVariant();
  return std::make_unique<SqlQuelle>(db,
                                     QStringLiteral("SELECT *, ? AS ") + FingerabdruckFeld + QStringLiteral(", ? AS ") +
                                         JahresendeFeld + QStringLiteral(" FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?"),
                                     QVariantList{fingerabdruck, ende, verein});
}

Vereinsquellen vereinsquellenErgaenzen(SQLite::Database& db, const QString& verein, int jahr,
                                       const QStringList& datensaetze, QHash<QString, Datenquelle*>& quellen) {
  Vereinsquellen v;
  const QString kontenplan = QStringLiteral("Kontenplan"), vereinsdaten = QStringLiteral("Vereinsdaten");
  // The map receives borrowed pointers owned by the returned struct, so dropping the result leaves
  // them dangling in `quellen`. Where neither name is needed, both members stay null.
  if (datensaetze.contains(kontenplan) && !quellen.contains(kontenplan)) {
    v.kontenplan = kontenplanQuelle(db, verein, jahr);
    quellen.insert(kontenplan, v.kontenplan.get());
  }
  if (datensaetze.contains(vereinsdaten) && !quellen.contains(vereinsdaten)) {
    v.vereinsdaten = vereinsdatenQuelle(db, verein, jahr);
    quellen.insert(vereinsdaten, v.vereinsdaten.get());
  }
  return v;
}

}  // namespace zv::berichte
