#include "reports/SqlQuelle.h"

#include "belege/Belege.h"
#include "common/Formate.h"
#include "data/Schema.h"
#include "reports/Gruppenspeicher.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <unordered_map>

namespace zv::berichte {

bool istGeldspalte(const QString& spalte) {
  for (const char* g : schema::Geldspalten)
    if (spalte == QLatin1String(g)) return true;
  return false;
}

void SqlQuelle::Freigabe::operator()(sqlite3_stmt* q) const { sqlite3_finalize(q); }

namespace {
const QString alleBuchungen = QStringLiteral("SELECT * FROM QELZV_BUCHUNGEN ");
QString belegAnzahlSpalte() { return belege::anzahlAusdruck(QStringLiteral("QELZV_BUCHUNGEN")) + QStringLiteral(" AS ") + BelegAnzahlFeld; }
}  // namespace

SqlQuelle::SqlQuelle(SQLite::Database& db, const QString& sql, const QVariantList& werte)
    : m_db(db), m_sql(sql), m_werte(werte) {
  // Every booking row offers the number of its receipts.
  if (sql.startsWith(alleBuchungen))
    vorbereiten(QStringLiteral("SELECT *, ") + belegAnzahlSpalte() + sql.mid(8));
  else
    vorbereiten(sql);
}

SqlQuelle::~SqlQuelle() = default;

// The cursor works on the plain statement: a report reads every used column of every row,
// and the wrapper's bookkeeping per value costs more than the value.
void SqlQuelle::vorbereiten(const QString& sql) {
  sqlite3* h = m_db.getHandle();
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* roh = nullptr;
  if (const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &roh, nullptr); rc != SQLITE_OK)
    throw SQLite::Exception(h, rc);
  std::unique_ptr<sqlite3_stmt, Freigabe> q(roh);
  for (int i = 0; i < m_werte.size(); ++i) {
    const QVariant& v = m_werte[i];
    int rc = SQLITE_OK;
    if (v.isNull()) {
      rc = sqlite3_bind_null(q.get(), i + 1);
    } else if (v.typeId() == QMetaType::QString) {
      const QByteArray w = v.toString().toUtf8();
      rc = sqlite3_bind_text(q.get(), i + 1, w.constData(), int(w.size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_int64(q.get(), i + 1, static_cast<sqlite3_int64>(v.toLongLong()));
    }
    if (rc != SQLITE_OK) throw SQLite::Exception(h, rc);
  }
  m_abfrage = std::move(q);
  m_felder.clear();
  m_typen.clear();
  const int n = sqlite3_column_count(m_abfrage.get());
  m_letzterText.assign(size_t(n), {});
  for (int i = 0; i < n; ++i) {
    const QString name = QString::fromUtf8(sqlite3_column_name(m_abfrage.get(), i)).toUpper();
    m_felder << name;
    // A computed column has no declared type; it is read as text.
    const char* d = sqlite3_column_decltype(m_abfrage.get(), i);
    const QString decl = d ? QString::fromLatin1(d).toUpper() : QString();
    Typ t = Typ::Text;
    if (istGeldspalte(name)) t = Typ::Geld;
    else if (name == BelegAnzahlFeld) t = Typ::Ganz;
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
  if (m_gestartet || !m_sql.startsWith(alle)) return;
  QStringList spalten;
  for (const QString& f : gebraucht) {
    const qsizetype i = m_felder.indexOf(f);
    if (i < 0) return;  // the engine names the missing field
    const QString spalte = m_felder[i] == BelegAnzahlFeld && m_sql.startsWith(alleBuchungen)
                               ? belegAnzahlSpalte()
                               : QLatin1Char('"') + m_felder[i] + QLatin1Char('"');
    if (!spalten.contains(spalte)) spalten << spalte;
  }
  if (spalten.isEmpty()) spalten << QLatin1Char('"') + m_felder.value(0) + QLatin1Char('"');
  vorbereiten(QStringLiteral("SELECT ") + spalten.join(QStringLiteral(", ")) + m_sql.mid(alle.size() - 6));
}

// The year's rows are folded here in one pass in table order: a look-up behind the index
// per row and the engine's SUM per value cost several times the reading. Anything the fold
// cannot take exactly (a value of another type, an overflow, a shown field that is not the
// same throughout its group) leaves the rows to be read one by one.
bool SqlQuelle::jeGruppeSummieren(const QStringList& schluessel, const QStringList& summen, bool sortiert) {
  static const QString alle = QStringLiteral("SELECT * FROM ");
  const qsizetype ordnung = m_sql.lastIndexOf(QLatin1String(" ORDER BY "));
  if (m_gestartet || m_gruppen || schluessel.isEmpty() || !m_sql.startsWith(alle) || (ordnung < 0 && !sortiert) ||
      m_sql.contains(QLatin1String(" UNION "), Qt::CaseInsensitive) || m_felder.contains(BelegAnzahlFeld))
    return false;
  // Each group must be one run of rows: the order starts with the group fields, unless the
  // engine sorts the groups itself.
  const QStringList folge = m_sql.mid(ordnung + 10).split(QLatin1Char(','));
  if (!sortiert && folge.size() < schluessel.size()) return false;
  for (qsizetype i = 0; !sortiert && i < schluessel.size(); ++i) {
    QString term = folge[i].trimmed();
    if (term.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) term.chop(4);
    term.remove(QLatin1Char('"'));
    if (term.compare(schluessel[i], Qt::CaseInsensitive) != 0) return false;
  }
  // Whole numbers only: their sums are exact and their groups compare as the engine's do.
  const auto typ = [this](const QString& f) {
    const qsizetype i = m_felder.indexOf(f);
    return i < 0 ? std::optional<Typ>() : std::optional<Typ>(m_typen[size_t(i)]);
  };
  for (const QString& k : schluessel)
    if (typ(k) != Typ::Ganz) return false;
  for (const QString& f : summen)
    if (typ(f) != Typ::Ganz && typ(f) != Typ::Geld) return false;

  // Sums of one club-year read before and kept with its year state while no booking of the
  // year changed.
  const std::optional<QByteArray> speicher = speicherSchluessel(schluessel, summen);
  if (speicher) {
    if (auto z = gruppenspeicher::lesen(m_db, m_werte[0].toString(), m_werte[1].toInt(), *speicher)) {
      m_gruppen = std::move(*z);
      m_gestartet = true;
      return true;
    }
  }

  enum class Rolle : quint8 { Schluessel, Summe, Gleich };
  std::vector<Rolle> rollen;
  std::vector<int> schluesselSpalten;
  QStringList spalten;
  for (const QString& f : m_felder) {
    spalten << QLatin1Char('"') + f + QLatin1Char('"');
    rollen.push_back(schluessel.contains(f) ? Rolle::Schluessel : summen.contains(f) ? Rolle::Summe : Rolle::Gleich);
  }
  for (const QString& k : schluessel) schluesselSpalten.push_back(int(m_felder.indexOf(k)));
  QString quelle = m_sql.mid(alle.size() - 5, ordnung < 0 ? -1 : ordnung - alle.size() + 5);
  static const QString buchungen = QStringLiteral("FROM QELZV_BUCHUNGEN ");
  if (quelle.startsWith(buchungen) && tabelleLesen()) {
    quelle.insert(buchungen.size(), QStringLiteral("NOT INDEXED "));
    // A date column tries each row to read the bound date as a number first; "+DATUM" compares
    // the stored text as it is, with the same result for every stored value, and no index is
    // read here that it could lose.
    for (const char* vergleich : {" DATUM >= ?", " DATUM <= ?"}) {
      const qsizetype i = quelle.indexOf(QLatin1String(vergleich));
      if (i >= 0) quelle.insert(i + 1, QLatin1Char('+'));
    }
  }
  const QStringList felder = m_felder;
  const std::vector<Typ> typen = m_typen;
  auto zeilenweise = std::move(m_abfrage);
  vorbereiten(QStringLiteral("SELECT ") + spalten.join(QStringLiteral(", ")) + QLatin1Char(' ') + quelle);
  m_felder = felder;
  m_typen = typen;

  struct Gruppe {
    std::vector<Wert> werte;  // keys and the shown fields; sums are filled in at the end
    std::vector<qint64> summen;
    std::vector<bool> belegt;  // a sum over empty values only stays empty
    std::vector<std::string> roh;  // the shown fields as stored, to compare the group's rows
    std::vector<int> art;
  };
  using Schluessel = std::vector<std::optional<qint64>>;
  struct Streuung {
    size_t operator()(const Schluessel& k) const {
      size_t h = 0;
      for (const auto& t : k) h = h * 1000003u ^ (t ? std::hash<qint64>()(*t) : size_t(0x9e3779b9));
      return h;
    }
  };
  std::unordered_map<Schluessel, Gruppe, Streuung> gruppen;
  Schluessel k(schluesselSpalten.size());
  sqlite3_stmt* q = m_abfrage.get();
  const int n = int(felder.size());
  bool exakt = true;
  int rc = SQLITE_ROW;
  while (exakt && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    // One call per value: the connection runs without a mutex, so a column's value is read
    // directly until the next step.
    for (size_t j = 0; j < schluesselSpalten.size(); ++j) {
      sqlite3_value* v = sqlite3_column_value(q, schluesselSpalten[j]);
      const int t = sqlite3_value_type(v);
      if (t == SQLITE_NULL) k[j].reset();
      else if (t == SQLITE_INTEGER) k[j] = sqlite3_value_int64(v);
      else exakt = false;
    }
    if (!exakt) break;
    auto it = gruppen.find(k);
    const bool neu = it == gruppen.end();
    if (neu) {
      it = gruppen.emplace(k, Gruppe{}).first;
      Gruppe& g = it->second;
      g.werte.resize(size_t(n));
      g.summen.assign(size_t(n), 0);
      g.belegt.assign(size_t(n), false);
      g.roh.resize(size_t(n));
      g.art.assign(size_t(n), SQLITE_NULL);
      for (int i = 0; i < n; ++i)
        if (rollen[size_t(i)] != Rolle::Summe) g.werte[size_t(i)] = wandeln(i);
    }
    Gruppe& g = it->second;
    for (int i = 0; exakt && i < n; ++i) {
      if (rollen[size_t(i)] == Rolle::Schluessel) continue;
      sqlite3_value* v = sqlite3_column_value(q, i);
      const int t = sqlite3_value_type(v);
      if (rollen[size_t(i)] == Rolle::Summe) {
        if (t == SQLITE_NULL) continue;
        if (t != SQLITE_INTEGER ||
            __builtin_add_overflow(g.summen[size_t(i)], sqlite3_value_int64(v), &g.summen[size_t(i)]))
          exakt = false;
        g.belegt[size_t(i)] = true;
        continue;
      }
      const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
      const std::string_view roh(p ? p : "", size_t(sqlite3_value_bytes(v)));
      if (neu) {
        g.art[size_t(i)] = t;
        g.roh[size_t(i)] = roh;
      } else if (g.art[size_t(i)] != t || g.roh[size_t(i)] != roh) {
        exakt = false;
      }
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw SQLite::Exception(m_db.getHandle(), rc);
  if (!exakt) {
    // the rows are read one by one as before
    m_abfrage = std::move(zeilenweise);
    return false;
  }
  // in the order of the groups, an empty key first as in the engine's order
  std::vector<std::pair<const Schluessel, Gruppe>*> folgeDerGruppen;
  for (auto& e : gruppen) folgeDerGruppen.push_back(&e);
  std::sort(folgeDerGruppen.begin(), folgeDerGruppen.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::vector<std::vector<Wert>> zeilen;
  zeilen.reserve(gruppen.size());
  for (auto* e : folgeDerGruppen) {
    Gruppe& g = e->second;
    for (int i = 0; i < n; ++i)
      if (rollen[size_t(i)] == Rolle::Summe && g.belegt[size_t(i)])
        g.werte[size_t(i)] = m_typen[size_t(i)] == Typ::Geld ? Wert::ausGeld(g.summen[size_t(i)])
                                                              : Wert::ausGanz(g.summen[size_t(i)]);
    zeilen.push_back(std::move(g.werte));
  }
  if (speicher) gruppenspeicher::merken(m_db, m_werte[0].toString(), m_werte[1].toInt(), *speicher, zeilen);
  m_gruppen = std::move(zeilen);
  m_gestartet = true;
  return true;
}

// Only a reading of one club-year's bookings and nothing else: the year state's triggers see
// every change of it. The running balances are written without them (lists and journals on
// every showing), so a reading that shows them is not kept.
std::optional<QByteArray> SqlQuelle::speicherSchluessel(const QStringList& schluessel, const QStringList& summen) const {
  static const QString jahr = alleBuchungen + QStringLiteral("WHERE VEREINSNUMMER = ? AND JAHR = ? ");
  if (!m_sql.startsWith(jahr) || m_werte.size() < 2 || m_werte[0].typeId() != QMetaType::QString ||
      !m_werte[1].canConvert<int>() || m_sql.indexOf(QLatin1String("SELECT"), 1, Qt::CaseInsensitive) >= 0 ||
      m_felder.contains(QLatin1String("TOT_LINE")) || m_felder.contains(QLatin1String("TOT_TOTAL")))
    return std::nullopt;
  QByteArray k;
  QDataStream s(&k, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  s << m_sql << m_felder << schluessel << summen << quint32(m_typen.size());
  for (Typ t : m_typen) s << quint8(t);
  s << quint32(m_werte.size());
  for (const QVariant& v : m_werte) {
    if (v.isNull()) s << quint8(0);
    else if (v.typeId() == QMetaType::QString) s << quint8(1) << v.toString();
    else s << quint8(2) << v.toLongLong();
  }
  return k;
}

// Reading the whole table in its order beats a look-up per row behind the index once the
// club's year is a good part of the table (a look-up costs about four rows read in order).
bool SqlQuelle::tabelleLesen() const {
  static const QString jahr = alleBuchungen + QStringLiteral("WHERE VEREINSNUMMER = ? AND JAHR = ? ");
  if (!m_sql.startsWith(jahr) || m_werte.size() < 2) return false;
  try {
    SQLite::Statement alle(m_db, "SELECT count(*) FROM QELZV_BUCHUNGEN");
    if (!alle.executeStep()) return false;
    const qint64 grenze = alle.getColumn(0).getInt64() / 4;
    SQLite::Statement jahrZeilen(m_db, "SELECT count(*) FROM (SELECT 1 FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? "
                                         "AND JAHR = ? LIMIT ?)");
    jahrZeilen.bind(1, m_werte[0].toString().toStdString());
    jahrZeilen.bind(2, static_cast<int64_t>(m_werte[1].toLongLong()));
    jahrZeilen.bind(3, static_cast<int64_t>(grenze));
    return jahrZeilen.executeStep() && jahrZeilen.getColumn(0).getInt64() >= grenze;
  } catch (const SQLite::Exception&) {
    return false;  // only the way of reading is at stake
  }
}

bool SqlQuelle::naechste() {
  if (m_gruppen) return ++m_gruppe < qsizetype(m_gruppen->size());
  m_gestartet = true;
  const int rc = sqlite3_step(m_abfrage.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SQLite::Exception(m_db.getHandle(), rc);
}

bool SqlQuelle::vonVorn() {
  m_gruppe = -1;
  return sqlite3_reset(m_abfrage.get()) == SQLITE_OK;
}

Wert SqlQuelle::wert(int feld) const {
  if (m_gruppen) {
    const auto& z = (*m_gruppen)[size_t(m_gruppe)];
    return feld >= 0 && size_t(feld) < z.size() ? z[size_t(feld)] : Wert();
  }
  return wandeln(feld);
}

Wert SqlQuelle::wandeln(int feld) const {
  if (feld < 0 || feld >= int(m_typen.size())) return {};
  sqlite3_stmt* q = m_abfrage.get();
  if (sqlite3_column_type(q, feld) == SQLITE_NULL) return {};
  auto text = [&] {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, feld));  // before the size
    return std::string_view(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q, feld)));
  };
  switch (m_typen[size_t(feld)]) {
    case Typ::Ganz: return Wert::ausGanz(sqlite3_column_int64(q, feld));
    case Typ::Geld: return Wert::ausGeld(sqlite3_column_int64(q, feld));
    case Typ::Zahl: return Wert::ausZahl(double(float(sqlite3_column_double(q, feld))));
    case Typ::Datum: return Wert::ausDatum(datumAusDb(text()));
    case Typ::Zeit: return Wert::ausZeit(zeitAusDb(text()));
    case Typ::Text: break;
  }
  const std::string_view t = text();
  auto& [bytes, letzter] = m_letzterText[size_t(feld)];
  if (letzter.isNull() || bytes != t) {
    bytes.assign(t);
    letzter = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
  }
  return Wert::ausText(letzter);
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
    // Only the three tables: the rest of the schema (indexes, triggers) costs every report's
    // process time and names no field.
    SQLite::Database mem(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const char* name : {"Buchungen", "Kontenplan", "Vereinsdaten"}) {
      const QString ds = QString::fromLatin1(name);
      mem.exec(schema::tabelleDdl(datensatzTabelle(ds)).toStdString());
      QStringList spalten;
      for (const QString& s : schema::spalten(mem, datensatzTabelle(ds))) spalten << s.toUpper();
      if (ds == QLatin1String("Vereinsdaten")) spalten << FingerabdruckFeld << JahresendeFeld;
      if (ds == QLatin1String("Buchungen")) spalten << BelegAnzahlFeld;
      h.insert(ds, spalten);
    }
    return h;
  }();
  return felder;
}

}  // namespace zv::berichte
