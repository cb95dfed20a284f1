#include "reports/Berichtsdaten.h"

#include "jahresabschluss/Fingerabdruck.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

std::unique_ptr<SqlQuelle> kontenplanQuelle(SQLite::Database& db, const QString& verein, int jahr) {
  return std::make_unique<SqlQuelle>(
      db, QStringLiteral("SELECT * FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY KONTONUMMER ASC"),
      QVariantList{verein, jahr});
}

std::unique_ptr<SqlQuelle> vereinsdatenQuelle(SQLite::Database& db, const QString& verein, std::optional<int> jahr) {
  const QVariant fingerabdruck = jahr ? QVariant(jahresabschluss::fingerabdruck(db, verein, *jahr).text()) : QVariant();
  return std::make_unique<SqlQuelle>(
      db, QStringLiteral("SELECT *, ? AS ") + FingerabdruckFeld + QStringLiteral(" FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?"),
      QVariantList{fingerabdruck, verein});
}

Vereinsquellen vereinsquellenErgaenzen(SQLite::Database& db, const QString& verein, int jahr,
                                       const QStringList& datensaetze, QHash<QString, Datenquelle*>& quellen) {
  Vereinsquellen v;
  const QString kontenplan = QStringLiteral("Kontenplan"), vereinsdaten = QStringLiteral("Vereinsdaten");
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
