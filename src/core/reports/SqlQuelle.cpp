#include "reports/SqlQuelle.h"

#include "common/Formate.h"
#include "data/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

bool istGeldspalte(const QString& spalte) {
  for (const char* g : schema::Geldspalten)
    if (spalte == QLatin1String(g)) return true;
  return false;
}

SqlQuelle::SqlQuelle(std::unique_ptr<SQLite::Statement> abfrage) : m_abfrage(std::move(abfrage)) { spaltenLesen(); }

SqlQuelle::SqlQuelle(SQLite::Database& db, const QString& sql, const QVariantList& werte)
    : m_db(&db), m_sql(sql), m_werte(werte) {
  vorbereiten(sql);
}

void SqlQuelle::vorbereiten(const QString& sql) {
  auto q = std::make_unique<SQLite::Statement>(*m_db, sql.toStdString());
  for (int i = 0; i < m_werte.size(); ++i) {
    const QVariant& v = m_werte[i];
    if (v.isNull()) q->bind(i + 1);
    else if (v.typeId() == QMetaType::QString) q->bind(i + 1, v.toString().toStdString());
    else q->bind(i + 1, static_cast<int64_t>(v.toLongLong()));
  }
  m_abfrage = std::move(q);
  spaltenLesen();
}

void SqlQuelle::spaltenLesen() {
  m_felder.clear();
  m_typen.clear();
  const int n = m_abfrage->getColumnCount();
  for (int i = 0; i < n; ++i) {
    const QString name = QString::fromUtf8(m_abfrage->getColumnName(i)).toUpper();
    m_felder << name;
    // A computed column has no declared type (SQLiteCpp throws); it is read as text.
    const char* d = nullptr;
    try {
      d = m_abfrage->getColumnDeclaredType(i);
    } catch (const SQLite::Exception&) {
    }
    const QString decl = d ? QString::fromLatin1(d).toUpper() : QString();
    Typ t = Typ::Text;
    if (istGeldspalte(name)) t = Typ::Geld;
    else if (decl.startsWith(QLatin1String("INT"))) t = Typ::Ganz;
    else if (decl.startsWith(QLatin1String("FLOAT")) || decl.startsWith(QLatin1String("REAL")) ||
             decl.startsWith(QLatin1String("DOUBLE"))) t = Typ::Zahl;
    else if (decl == QLatin1String("DATE")) t = Typ::Datum;
    else if (decl == QLatin1String("TIME")) t = Typ::Zeit;
    m_typen.push_back(t);
  }
}

// A report reads a handful of a booking's forty-odd columns; the others are not fetched.
// The names come from the statement's own columns, never from the template's text.
void SqlQuelle::felderWaehlen(const QStringList& gebraucht) {
  static const QString alle = QStringLiteral("SELECT * FROM ");
  if (!m_db || m_gestartet || !m_sql.startsWith(alle)) return;
  QStringList spalten;
  for (const QString& f : gebraucht) {
    const qsizetype i = m_felder.indexOf(f);
    if (i < 0) return;  // the engine names the missing field
    const QString spalte = QLatin1Char('"') + m_felder[i] + QLatin1Char('"');
    if (!spalten.contains(spalte)) spalten << spalte;
  }
  if (spalten.isEmpty()) spalten << QLatin1Char('"') + m_felder.value(0) + QLatin1Char('"');
  vorbereiten(QStringLiteral("SELECT ") + spalten.join(QStringLiteral(", ")) + m_sql.mid(alle.size() - 6));
}

SqlQuelle::~SqlQuelle() = default;

bool SqlQuelle::naechste() {
  m_gestartet = true;
  return m_abfrage->executeStep();
}

Wert SqlQuelle::wert(int feld) const {
  if (feld < 0 || feld >= int(m_typen.size())) return {};
  const SQLite::Column c = m_abfrage->getColumn(feld);
  if (c.isNull()) return {};
  switch (m_typen[size_t(feld)]) {
    case Typ::Ganz: return Wert::ausGanz(c.getInt64());
    case Typ::Geld: return Wert::ausGeld(c.getInt64());
    case Typ::Zahl: return Wert::ausZahl(double(float(c.getDouble())));
    case Typ::Datum: {
      const char* t = c.getText();  // before the size: it may convert the value
      return Wert::ausDatum(datumAusDb(std::string_view(t, static_cast<size_t>(c.getBytes()))));
    }
    case Typ::Zeit: return Wert::ausZeit(zeitAusDb(QString::fromUtf8(c.getText())));
    case Typ::Text: break;
  }
  return Wert::ausText(QString::fromUtf8(c.getText()));
}

QString datensatzTabelle(const QString& datensatz) {
  if (datensatz == QLatin1String("Buchungen")) return QStringLiteral("QELZV_BUCHUNGEN");
  if (datensatz == QLatin1String("Kontenplan")) return QStringLiteral("QELZV_KONTENPLAN_LIVE");
  if (datensatz == QLatin1String("Vereinsdaten")) return QStringLiteral("QELZV_VEREIN_STAMM");
  return {};
}

const QHash<QString, QStringList>& datensatzFelder() {
  static const QHash<QString, QStringList> felder = [] {
    QHash<QString, QStringList> h;
    SQLite::Database mem(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    schema::anlegen(mem);
    for (const char* name : {"Buchungen", "Kontenplan", "Vereinsdaten"}) {
      const QString ds = QString::fromLatin1(name);
      QStringList spalten;
      for (const QString& s : schema::spalten(mem, datensatzTabelle(ds))) spalten << s.toUpper();
      if (ds == QLatin1String("Vereinsdaten")) spalten << FingerabdruckFeld;
      h.insert(ds, spalten);
    }
    return h;
  }();
  return felder;
}

}  // namespace zv::berichte
