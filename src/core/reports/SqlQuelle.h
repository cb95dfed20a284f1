#pragma once
// Report rows straight from an SQLite statement (values bound by the caller), and the
// datasets a template may name with their columns.
#include "reports/Datenquelle.h"

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <memory>
#include <optional>
#include <string>

struct sqlite3_stmt;

namespace SQLite {
class Database;
}

namespace zv::berichte {

// Types follow the declared column types; money columns hold ten-thousandths.
class SqlQuelle : public Datenquelle {
 public:
  // A statement with its values in the order of the placeholders (QString, integers or
  // null). "SELECT * FROM ..." reads only the columns the engine asks for.
  SqlQuelle(SQLite::Database& db, const QString& sql, const QVariantList& werte);
  ~SqlQuelle() override;
  QStringList felder() const override { return m_felder; }
  bool naechste() override;
  Wert wert(int feld) const override;
  void felderWaehlen(const QStringList& gebraucht) override;
  bool jeGruppeSummieren(const QStringList& schluessel, const QStringList& summen, bool sortiert = false) override;
  bool vonVorn() override;

 private:
  enum class Typ : quint8 { Text, Ganz, Geld, Zahl, Datum, Zeit };
  struct Freigabe {
    void operator()(sqlite3_stmt* q) const;
  };
  void vorbereiten(const QString& sql);
  bool tabelleLesen() const;
  std::optional<QByteArray> speicherSchluessel(const QStringList& schluessel, const QStringList& summen) const;
  Wert wandeln(int feld) const;

  SQLite::Database& m_db;
  QString m_sql;
  QVariantList m_werte;
  bool m_gestartet = false;
  std::unique_ptr<sqlite3_stmt, Freigabe> m_abfrage;
  QStringList m_felder;
  std::vector<Typ> m_typen;
  // The last text of each column: rows in order repeat names, shared instead of copied.
  mutable std::vector<std::pair<std::string, QString>> m_letzterText;
  // One row per group, read at once (a few hundred rows for a year's bookings).
  std::optional<std::vector<std::vector<Wert>>> m_gruppen;
  qsizetype m_gruppe = -1;
};

// "Buchungen", "Kontenplan", "Vereinsdaten" with every column of their tables;
// "Vereinsdaten" also carries the fingerprint of the books the report is made from.
inline const QString FingerabdruckFeld = QStringLiteral("FINGERABDRUCK");
// The last day of the club-year's fiscal year ("31.12.2024"), the asset statement's key date.
inline const QString JahresendeFeld = QStringLiteral("JAHRESENDE");
// "Buchungen" also carries the number of each row's receipts (a transfer: of its pair).
inline const QString BelegAnzahlFeld = QStringLiteral("BELEG_ANZAHL");
const QHash<QString, QStringList>& datensatzFelder();
QString datensatzTabelle(const QString& datensatz);

// The money columns of all report tables.
bool istGeldspalte(const QString& spalte);

}  // namespace zv::berichte
