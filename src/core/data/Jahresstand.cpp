#include "data/Jahresstand.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QStringList>

namespace zv::jahresstand {
namespace {

// The running balances that lists and journals write on every showing: they belong to no
// fingerprint and to none of the report columns. Every other column counts, the report
// columns too, so that columns changed behind the pass's back are filled again.
const QStringList& ungezaehlteSpalten() {
  static const QStringList s{QStringLiteral("TOT_LINE"), QStringLiteral("TOT_TOTAL")};
  return s;
}

QString loeschen(const char* zeile) {
  return QStringLiteral("DELETE FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER IS %1.VEREINSNUMMER AND JAHR IS %1.JAHR;")
      .arg(QLatin1String(zeile));
}

// The wanted triggers by name, built from the table's present columns.
QList<QPair<QString, QString>> ausloeser(SQLite::Database& db) {
  QStringList spalten;
  SQLite::Statement q(db, "SELECT name FROM pragma_table_info('QELZV_BUCHUNGEN') ORDER BY cid");
  while (q.executeStep()) {
    const QString s = QString::fromStdString(q.getColumn(0).getString());
    if (!ungezaehlteSpalten().contains(s, Qt::CaseInsensitive)) spalten << s;
  }
  return {
      {QStringLiteral("TR_JAHRESSTAND_NEU"),
       QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_NEU AFTER INSERT ON QELZV_BUCHUNGEN BEGIN %1 END")
           .arg(loeschen("NEW"))},
      {QStringLiteral("TR_JAHRESSTAND_WEG"),
       QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_WEG AFTER DELETE ON QELZV_BUCHUNGEN BEGIN %1 END")
           .arg(loeschen("OLD"))},
      {QStringLiteral("TR_JAHRESSTAND_AENDERUNG"),
       QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_AENDERUNG AFTER UPDATE OF %1 ON QELZV_BUCHUNGEN BEGIN %2 %3 END")
           .arg(spalten.join(QStringLiteral(", ")), loeschen("OLD"), loeschen("NEW"))}};
}

}  // namespace

void anlegen(SQLite::Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS QELZV_JAHRESSTAND (VEREINSNUMMER VARCHAR(10) NOT NULL, JAHR INTEGER NOT NULL, "
          "ANZAHL INTEGER, SUMME INTEGER, PRUEFWERT VARCHAR(64), SPALTEN_GEFUELLT INTEGER NOT NULL DEFAULT 0, "
          "PRIMARY KEY (VEREINSNUMMER, JAHR))");
  bool neu = false;
  for (const auto& [name, sql] : ausloeser(db)) {
    SQLite::Statement q(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?");
    q.bind(1, name.toStdString());
    const QString vorhanden = q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
    if (vorhanden == sql) continue;
    if (!vorhanden.isEmpty()) db.exec(("DROP TRIGGER " + name).toStdString());
    db.exec(sql.toStdString());
    neu = true;
  }
  if (neu) db.exec("DELETE FROM QELZV_JAHRESSTAND");
}

std::optional<GemerkterFingerabdruck> fingerabdruck(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "SELECT ANZAHL, SUMME, PRUEFWERT FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ? "
                          "AND PRUEFWERT IS NOT NULL");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (!q.executeStep()) return std::nullopt;
  return GemerkterFingerabdruck{q.getColumn(0).getInt(), q.getColumn(1).getInt64(),
                                QString::fromStdString(q.getColumn(2).getString())};
}

void fingerabdruckMerken(SQLite::Database& db, const QString& verein, int jahr, const GemerkterFingerabdruck& f) {
  SQLite::Statement q(db, "INSERT INTO QELZV_JAHRESSTAND (VEREINSNUMMER, JAHR, ANZAHL, SUMME, PRUEFWERT) "
                          "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (VEREINSNUMMER, JAHR) DO UPDATE SET "
                          "ANZAHL = ?3, SUMME = ?4, PRUEFWERT = ?5");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.bind(3, f.anzahl);
  q.bind(4, static_cast<int64_t>(f.summeRoh));
  q.bind(5, f.pruefwert.toStdString());
  q.exec();
}

bool spaltenGefuellt(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "SELECT 1 FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ? AND SPALTEN_GEFUELLT = 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  return q.executeStep();
}

void spaltenGefuelltMerken(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "INSERT INTO QELZV_JAHRESSTAND (VEREINSNUMMER, JAHR, SPALTEN_GEFUELLT) VALUES (?1, ?2, 1) "
                          "ON CONFLICT (VEREINSNUMMER, JAHR) DO UPDATE SET SPALTEN_GEFUELLT = 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.exec();
}

Sammelaenderung::Sammelaenderung(SQLite::Database& db, const QString& verein, int jahr)
    : m_db(db), m_verein(verein), m_jahre{jahr} {
  for (const auto& a : ausloeser(db)) db.exec(("DROP TRIGGER IF EXISTS " + a.first).toStdString());
}

Sammelaenderung::~Sammelaenderung() {
  try {
    abschliessen();
  } catch (...) {
    // The caller's transaction fails with it and brings the triggers back on its rollback.
  }
}

void Sammelaenderung::auchJahr(int jahr) {
  if (!m_jahre.contains(jahr)) m_jahre << jahr;
}

void Sammelaenderung::abschliessen() {
  if (!m_offen) return;
  m_offen = false;
  SQLite::Statement q(m_db, "DELETE FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ?");
  for (int jahr : m_jahre) {
    q.reset();
    q.bind(1, m_verein.toStdString());
    q.bind(2, jahr);
    q.exec();
  }
  for (const auto& a : ausloeser(m_db)) m_db.exec(a.second.toStdString());
}

}  // namespace zv::jahresstand
