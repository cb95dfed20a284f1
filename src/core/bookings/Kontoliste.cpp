#include "bookings/Kontoliste.h"

#include "bookings/Buchungen.h"
#include "common/Formate.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zv::kontoliste {
namespace {

// Which database state a kept list belongs to. The mark tells connections apart (a new one,
// even at the same address, has none); the change counter counts every row any statement
// of the connection wrote, triggers included; the data version moves with every commit of
// another connection; the schema version with every table dropped or built again, which
// the counter does not see.
struct Stand {
  qint64 marke = 0;
  qint64 aenderungen = 0;
  qint64 datenversion = 0;
  qint64 schema = 0;
  bool operator==(const Stand&) const = default;
};

Stand standLesen(SQLite::Database& db) {
  Stand s;
  db.exec("CREATE TEMP TABLE IF NOT EXISTS ZV_LISTENMARKE (MARKE INTEGER NOT NULL)");
  {
    SQLite::Statement q(db, "SELECT MARKE FROM temp.ZV_LISTENMARKE");
    if (q.executeStep()) s.marke = q.getColumn(0).getInt64();
  }
  if (s.marke == 0) {
    s.marke = static_cast<qint64>(QRandomGenerator::system()->generate64() | 1);
    SQLite::Statement q(db, "INSERT INTO temp.ZV_LISTENMARKE (MARKE) VALUES (?)");
    q.bind(1, static_cast<int64_t>(s.marke));
    q.exec();
  }
  {
    SQLite::Statement q(db, "SELECT data_version, schema_version FROM pragma_data_version, main.pragma_schema_version");
    q.executeStep();
    s.datenversion = q.getColumn(0).getInt64();
    s.schema = q.getColumn(1).getInt64();
  }
  s.aenderungen = sqlite3_total_changes64(db.getHandle());
  return s;
}

enum class Ordnung { Beleg, Datum, Erfassung };

Ordnung ordnung(const QString& sortierung) {
  if (sortierung == sortierungen()[0].sql) return Ordnung::Beleg;
  if (sortierung == sortierungen()[2].sql) return Ordnung::Erfassung;
  return Ordnung::Datum;
}

// The list's ORDER BY in C++: the opening booking first, then the chosen order, the key last.
// Exact for the rows `regulaer` admits (an integer voucher number and a valid ISO date).
bool vor(const Schmalzeile& a, const Schmalzeile& b, Ordnung o) {
  const int ea = a.gegenkonto == 999 ? 0 : 1, eb = b.gegenkonto == 999 ? 0 : 1;
  if (ea != eb) return ea < eb;
  if (o == Ordnung::Beleg) {
    if (a.beleg != b.beleg) return a.beleg < b.beleg;
    if (a.tag != b.tag) return a.tag < b.tag;
  } else if (o == Ordnung::Datum) {
    if (a.tag != b.tag) return a.tag < b.tag;
    if (a.beleg != b.beleg) return a.beleg < b.beleg;
  }
  return a.schluessel < b.schluessel;
}

// A row whose sort values the C++ order compares exactly as SQLite does.
const char* const Regulaer =
    "typeof(BELEGNUMMER) = 'integer' AND BELEGNUMMER BETWEEN -2147483648 AND 2147483647 AND typeof(DATUM) = 'text' "
    "AND DATUM GLOB '[1-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND (GEGENKONTONUMMER IS NULL OR "
    "typeof(GEGENKONTONUMMER) = 'integer' AND GEGENKONTONUMMER BETWEEN -2147483648 AND 2147483647)";

// A row whose stored balance changes: its place in the list, the new value, and by how much.
struct Neu {
  qsizetype platz;
  qint64 wert;
  qint64 um;
};

// A stored balance to write: the row, its new value and by how much it moves.
struct Saldo {
  qint64 schluessel;
  qint64 wert;
  qint64 um;
};

// A stretch of `Plan::salden`. A booking early in the year moves the balance of every row
// behind it by the same amount: such a run of neighbours in the list is one statement that
// scans the run's key range and adds the amount to the rows between the run's first and
// last row in the list's order (exact for a regular list, whose order is the database's).
// The scan pays for every row in the key range: only when the run fills most of it.
struct Stueck {
  size_t von, bis;
  bool lauf;
  qint64 kleinster, groesster;
};

// The balances one showing changed, with what their statements need. Relative to the
// stored values it was made from: written once, before anything else reads or writes them.
struct Plan {
  QString verein;
  int jahr = 0;
  int konto = 0;
  QString sortierung;
  std::vector<Saldo> salden;
  std::vector<Stueck> stuecke;
};

struct Gemerkt {
  const TForm_DataCon* dc = nullptr;
  QString verein;
  int jahr = 0;
  int konto = 0;
  Ordnung ordnung = Ordnung::Datum;
  QList<Schmalzeile> zeilen;  // narrow: whole rows are fetched by the window as it shows them
  std::vector<double> salden;  // the running sum after each row, as the list adds it up
  QList<qint64> offen;         // rows a change named, to be read again
  bool regulaer = true;        // a later change can find its place among the rows
  std::optional<Stand> stand;  // set once the rows are committed
  Plan plan;                   // balances the last showing changed, not yet written
};

std::optional<Gemerkt>& gemerkt() {
  static std::optional<Gemerkt> g;
  return g;
}

bool passt(const Gemerkt& g, const TForm_DataCon& dc, Ordnung o) {
  return g.dc == &dc && g.verein == dc.StringAktVereinsNummer && g.jahr == dc.IntegerAktJahr &&
         g.konto == dc.IntegerAktFinKto && g.ordnung == o;
}

// The narrow columns (`Schmal`), whether the row is regular, and the columns that tell whether
// it is a live row of the account.
enum Schmal { SSchluessel, SBetrag, SSaldo, SGegenkonto, SBeleg, SDatum, SRegulaer, SVerein, SJahr, SKonto, SStorno };

std::string auswahl(const char* wo) {
  return (QStringLiteral("SELECT SCHLUESSEL, BETRAG, TOT_LINE, GEGENKONTONUMMER, BELEGNUMMER, DATUM, ") +
          QLatin1String(Regulaer) +
          QStringLiteral(", VEREINSNUMMER, JAHR, FINANZKONTONUMMER, STORNOSCHLUESSEL FROM QELZV_BUCHUNGEN WHERE ") +
          QLatin1String(wo))
      .toStdString();
}

// The narrow row at the statement's cursor; false when it is not regular.
bool schmalLesen(sqlite3_stmt* q, Schmalzeile& s) {
  s.schluessel = sqlite3_column_int64(q, SSchluessel);
  s.betrag = sqlite3_column_int64(q, SBetrag);
  s.saldo = sqlite3_column_int64(q, SSaldo);
  s.gegenkonto = sqlite3_column_int(q, SGegenkonto);
  s.beleg = sqlite3_column_int(q, SBeleg);
  const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, SDatum));
  const QDate d = t ? datumAusDb(std::string_view(t, size_t(sqlite3_column_bytes(q, SDatum)))) : QDate();
  s.tag = d.isValid() ? int(d.toJulianDay()) : 0;
  return sqlite3_column_int(q, SRegulaer) == 1 && d.isValid();
}

Kontoangabe kontoangabe(const Gemerkt& g) { return {g.verein, g.jahr, g.konto}; }

// The rows of `sql` (bound to the current account) appended; false when one of them is not
// regular. Straight through SQLite's own interface: at 200,000 rows a column object per cell
// is a good part of the time.
bool zeilenLesen(TForm_DataCon& dc, const std::string& sql, QList<Schmalzeile>& zeilen) {
  SQLite::Database& db = dc.db();
  sqlite3_stmt* roh = nullptr;
  if (sqlite3_prepare_v2(db.getHandle(), sql.c_str(), int(sql.size()), &roh, nullptr) != SQLITE_OK) {
    sqlite3_finalize(roh);
    throw SQLite::Exception(db.getHandle(), sqlite3_errcode(db.getHandle()));
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> q(roh, sqlite3_finalize);
  const std::string verein = dc.StringAktVereinsNummer.toStdString();
  sqlite3_bind_text(roh, 1, verein.data(), int(verein.size()), SQLITE_STATIC);
  sqlite3_bind_int(roh, 2, dc.IntegerAktJahr);
  sqlite3_bind_int(roh, 3, dc.IntegerAktFinKto);
  bool alle = true;
  int rc;
  while ((rc = sqlite3_step(roh)) == SQLITE_ROW) {
    Schmalzeile s;
    alle = schmalLesen(roh, s) && alle;
    zeilen << s;
  }
  if (rc != SQLITE_DONE) throw SQLite::Exception(db.getHandle(), rc);
  return alle;
}

// Regular rows put in the list's order (`vor`).
void sortieren(QList<Schmalzeile>& zeilen, Ordnung o) {
  std::sort(zeilen.begin(), zeilen.end(), [o](const Schmalzeile& a, const Schmalzeile& b) { return vor(a, b, o); });
}

// Every row of the account into the empty `zeilen`; false when one of them is not regular.
// The rows come in key order, which walks the table's pages once, and are sorted here:
// SQLite's own sort copies every whole row through its sorter, and at 200,000 rows spills
// them to a temporary file. A list with a row the C++ order does not compare exactly is
// sorted by SQLite instead.
bool alleLesen(TForm_DataCon& dc, const QString& sortierung, QList<Schmalzeile>& zeilen) {
  const char* const konto =
      "VEREINSNUMMER = ? AND JAHR = ? AND FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL";
  const std::string inSchluesselfolge =
      auswahl((QStringLiteral("SCHLUESSEL IN (SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE ") +
               QLatin1String(konto) + QStringLiteral(") ORDER BY SCHLUESSEL"))
                  .toUtf8()
                  .constData());
  {
    // Room for every row at once.
    SQLite::Statement n(dc.db(), "SELECT count(*) FROM QELZV_BUCHUNGEN WHERE " + std::string(konto));
    n.bind(1, dc.StringAktVereinsNummer.toStdString());
    n.bind(2, dc.IntegerAktJahr);
    n.bind(3, dc.IntegerAktFinKto);
    if (n.executeStep()) zeilen.reserve(n.getColumn(0).getInt64());
  }
  if (zeilenLesen(dc, inSchluesselfolge, zeilen)) {
    sortieren(zeilen, ordnung(sortierung));
    return true;
  }
  zeilen.clear();
  return zeilenLesen(dc, auswahl((QLatin1String(konto) + QStringLiteral(" ORDER BY ") + kontoSortierung(sortierung))
                                     .toUtf8()
                                     .constData()),
                     zeilen);
}

// The named rows read again into the kept list; the index of the first row that moved, or -1
// when a row is not regular.
qsizetype nachlesen(TForm_DataCon& dc, Gemerkt& g) {
  qsizetype erste = g.zeilen.size();
  SQLite::Database& db = dc.db();
  const std::string sql = auswahl("SCHLUESSEL = ?");
  sqlite3_stmt* roh = nullptr;
  if (sqlite3_prepare_v2(db.getHandle(), sql.c_str(), int(sql.size()), &roh, nullptr) != SQLITE_OK) {
    sqlite3_finalize(roh);
    throw SQLite::Exception(db.getHandle(), sqlite3_errcode(db.getHandle()));
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> q(roh, sqlite3_finalize);
  const std::string verein = g.verein.toStdString();
  for (const qint64 k : std::as_const(g.offen)) {
    for (qsizetype i = 0; i < g.zeilen.size(); ++i)
      if (g.zeilen[i].schluessel == k) {
        g.zeilen.removeAt(i);
        erste = std::min(erste, i);
        break;
      }
    sqlite3_reset(roh);
    sqlite3_bind_int64(roh, 1, k);
    const int rc = sqlite3_step(roh);
    if (rc == SQLITE_DONE) continue;
    if (rc != SQLITE_ROW) throw SQLite::Exception(db.getHandle(), rc);
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(roh, SVerein));
    if (!v || std::string_view(v, size_t(sqlite3_column_bytes(roh, SVerein))) != verein ||
        sqlite3_column_int(roh, SJahr) != g.jahr || sqlite3_column_int(roh, SKonto) != g.konto ||
        sqlite3_column_type(roh, SStorno) != SQLITE_NULL)
      continue;
    Schmalzeile b;
    if (!schmalLesen(roh, b)) return -1;
    const auto platz = std::lower_bound(g.zeilen.begin(), g.zeilen.end(), b,
                                        [&](const Schmalzeile& x, const Schmalzeile& y) { return vor(x, y, g.ordnung); });
    const qsizetype i = platz - g.zeilen.begin();
    g.zeilen.insert(i, b);
    erste = std::min(erste, i);
  }
  g.offen.clear();
  return erste;
}

Plan planen(const Gemerkt& g, const QString& sortierung, const std::vector<Neu>& neu) {
  Plan p{g.verein, g.jahr, g.konto, sortierung, {}, {}};
  p.salden.reserve(neu.size());
  for (const Neu& n : neu) p.salden.push_back({g.zeilen[n.platz].schluessel, n.wert, n.um});
  constexpr size_t MindestLauf = 32;
  size_t j = 0;
  while (j < neu.size()) {
    size_t ende = j + 1;
    while (ende < neu.size() && neu[ende].platz == neu[ende - 1].platz + 1 && neu[ende].um == neu[j].um) ++ende;
    qint64 kleinster = p.salden[j].schluessel, groesster = kleinster;
    for (size_t m = j; m < ende; ++m) {
      kleinster = std::min(kleinster, p.salden[m].schluessel);
      groesster = std::max(groesster, p.salden[m].schluessel);
    }
    const size_t anzahl = ende - j;
    const bool lauf =
        g.regulaer && anzahl >= MindestLauf && static_cast<quint64>(groesster - kleinster) < 4 * anzahl;
    p.stuecke.push_back({j, ende, lauf, kleinster, groesster});
    j = ende;
  }
  return p;
}

// A position in the plan: the piece and the row inside it from which on nothing is written.
struct Stelle {
  size_t stueck = 0;
  size_t zeile = 0;  // index into `salden`
};

// The plan's balances from `ab` on written, as one step of the caller's transaction; about
// `hoechstens` rows (whole pieces but the last one), every row when 0. A run whose rows are
// not all found as expected (a stored balance that is no whole number is not moved by the
// sum) is written again row by row. Returns where the next write goes on.
Stelle schreiben(SQLite::Database& db, const Plan& p, Stelle ab = {}, size_t hoechstens = 0) {
  Transaktion t(db);
  std::optional<SQLite::Statement> einzeln, lauf;
  const auto einzelnSchreiben = [&](const Stueck& s) {
    if (!einzeln) einzeln.emplace(db, "UPDATE QELZV_BUCHUNGEN SET TOT_LINE = ? WHERE SCHLUESSEL = ?");
    for (size_t j = s.von; j < s.bis; ++j) {
      einzeln->reset();
      einzeln->bind(1, static_cast<int64_t>(p.salden[j].wert));
      einzeln->bind(2, static_cast<int64_t>(p.salden[j].schluessel));
      einzeln->exec();
    }
  };
  size_t geschrieben = 0;
  for (; ab.stueck < p.stuecke.size(); ++ab.stueck, ab.zeile = 0) {
    if (hoechstens > 0 && geschrieben >= hoechstens) break;
    const Stueck& ganzes = p.stuecke[ab.stueck];
    Stueck s = ganzes;
    s.von = std::max(s.von, ab.zeile);
    if (hoechstens > 0 && s.bis - s.von > hoechstens - geschrieben) {
      s.bis = s.von + (hoechstens - geschrieben);
      ab.zeile = s.bis;
    }
    // A part of a run is a run of its own: neighbours in the list moved by the same amount.
    if (s.lauf && (s.von != ganzes.von || s.bis != ganzes.bis)) {
      s.kleinster = s.groesster = p.salden[s.von].schluessel;
      for (size_t m = s.von; m < s.bis; ++m) {
        s.kleinster = std::min(s.kleinster, p.salden[m].schluessel);
        s.groesster = std::max(s.groesster, p.salden[m].schluessel);
      }
    }
    geschrieben += s.bis - s.von;
    const bool ganz = s.bis == ganzes.bis;
    if (!s.lauf) {
      einzelnSchreiben(s);
      if (!ganz) break;
      continue;
    }
    if (!lauf) {
      const std::string reihe = "(" + kontoSortierung(p.sortierung).toStdString() + ")";
      const std::string grenze = "(SELECT " + kontoSortierung(p.sortierung).toStdString() +
                                 " FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?";
      lauf.emplace(db, "UPDATE QELZV_BUCHUNGEN NOT INDEXED SET TOT_LINE = IFNULL(TOT_LINE, 0) + ? WHERE SCHLUESSEL "
                       "BETWEEN ? AND ? AND VEREINSNUMMER = ? AND JAHR = ? AND FINANZKONTONUMMER = ? AND "
                       "STORNOSCHLUESSEL IS NULL AND typeof(TOT_LINE) IN ('integer', 'null') AND " +
                           reihe + " BETWEEN " + grenze + "7) AND " + grenze + "8)");
    }
    lauf->reset();
    lauf->bind(1, static_cast<int64_t>(p.salden[s.von].um));
    lauf->bind(2, static_cast<int64_t>(s.kleinster));
    lauf->bind(3, static_cast<int64_t>(s.groesster));
    lauf->bind(4, p.verein.toStdString());
    lauf->bind(5, p.jahr);
    lauf->bind(6, p.konto);
    lauf->bind(7, static_cast<int64_t>(p.salden[s.von].schluessel));
    lauf->bind(8, static_cast<int64_t>(p.salden[s.bis - 1].schluessel));
    if (static_cast<size_t>(lauf->exec()) != s.bis - s.von) einzelnSchreiben(s);
    if (!ganz) break;
  }
  t.commit();
  return ab;
}

// A plan left for later (`TForm_DataCon::nachtragVormerken`). Written inside a transaction
// it leaves a mark in a temporary table of the same transaction: a rollback takes the mark
// with the balances, and the plan is written again.
struct Nachtrag {
  TForm_DataCon* dc;
  Plan plan;
  qint64 marke = 0;  // the mark of a write not yet committed
  Stelle ab;         // the parts written and committed in idle time end here
};

// The pending write, for the idle time to write in parts.
std::weak_ptr<Nachtrag>& offenerNachtrag() {
  static std::weak_ptr<Nachtrag> n;
  return n;
}

bool markeDa(SQLite::Database& db, qint64 marke) {
  try {
    SQLite::Statement q(db, "SELECT 1 FROM temp.ZV_SALDENNACHTRAG WHERE NR = ?");
    q.bind(1, static_cast<int64_t>(marke));
    return q.executeStep();
  } catch (const SQLite::Exception&) {
    return false;  // the table's creation was rolled back, too
  }
}

// True while the write may still be rolled back.
bool nachtragen(Nachtrag& n, SQLite::Database& db) {
  const bool inTransaktion = sqlite3_get_autocommit(db.getHandle()) == 0;
  if (n.marke != 0) {
    if (markeDa(db, n.marke)) return inTransaktion;
    n.marke = 0;
  }
  std::optional<Gemerkt>& g = gemerkt();
  // The kept list stays current: its rows already hold these balances.
  const bool aktuell = g && g->dc == n.dc && g->stand && *g->stand == standLesen(db);
  {
    Transaktion t(db);
    schreiben(db, n.plan, n.ab);
    if (inTransaktion) {
      static qint64 zaehler = 0;
      n.marke = ++zaehler;
      db.exec("CREATE TEMP TABLE IF NOT EXISTS ZV_SALDENNACHTRAG (NR INTEGER PRIMARY KEY)");
      SQLite::Statement q(db, "INSERT INTO temp.ZV_SALDENNACHTRAG (NR) VALUES (?)");
      q.bind(1, static_cast<int64_t>(n.marke));
      q.exec();
    }
    t.commit();
  }
  if (aktuell) g->stand = standLesen(db);
  return inTransaktion;
}

}  // namespace

bool inTransaktion(TForm_DataCon& dc) { return sqlite3_get_autocommit(dc.dbOhneNachtrag().getHandle()) == 0; }

Zeilen lesen(TForm_DataCon& dc, const QString& sortierung) {
  SQLite::Database& db = dc.db();  // an earlier showing's balances are written first
  const Ordnung o = ordnung(sortierung);
  std::optional<Gemerkt>& g = gemerkt();
  qsizetype ab = -1;
  if (g && g->stand && passt(*g, dc, o) && *g->stand == standLesen(db)) {
    g->stand.reset();  // current again only once the caller's transaction commits
    ab = nachlesen(dc, *g);
  }
  if (ab < 0) {
    g.emplace();
    g->dc = &dc;
    g->verein = dc.StringAktVereinsNummer;
    g->jahr = dc.IntegerAktJahr;
    g->konto = dc.IntegerAktFinKto;
    g->ordnung = o;
    g->regulaer = alleLesen(dc, sortierung, g->zeilen);
    ab = 0;
  }
  g->salden.resize(static_cast<size_t>(g->zeilen.size()));
  double saldo = ab > 0 ? g->salden[static_cast<size_t>(ab - 1)] : 0.0;
  std::vector<Neu> neu;
  for (qsizetype i = ab; i < g->zeilen.size(); ++i) {
    Schmalzeile& b = g->zeilen[i];
    saldo += Geld::ausRoh(b.betrag).toDouble();
    g->salden[static_cast<size_t>(i)] = saldo;
    const qint64 zeile = Geld::ausDouble(saldo).roh();
    if (zeile == b.saldo) continue;
    neu.push_back({i, zeile, zeile - b.saldo});
    b.saldo = zeile;
  }
  g->plan = planen(*g, sortierung, neu);
  return {Listenzeilen(dc, g->zeilen, kontoangabe(*g), standLesen(db).marke),
          g->zeilen.isEmpty() ? 0.0 : g->salden.back()};
}

std::optional<QList<BuchungZeile>> abAnker(TForm_DataCon& dc, const QString& sortierung, const BuchungZeile& anker) {
  const Ordnung o = ordnung(sortierung);
  const std::optional<Gemerkt>& g = gemerkt();
  // The kept rows hold the balances still to be written: no need to write them for this.
  if (!g || !g->stand || !passt(*g, dc, o) || !g->offen.isEmpty() || *g->stand != standLesen(dc.dbOhneNachtrag()))
    return std::nullopt;
  // The rows that pass the condition are the end of the list: it is sorted by that column
  // after the opening rows.
  const auto dahinter = [&](const Schmalzeile& b) {
    if (b.gegenkonto == 999) return false;
    switch (o) {
      case Ordnung::Beleg: return b.beleg >= anker.BELEGNUMMER;
      case Ordnung::Datum: return !anker.DATUM.isValid() || qint64(b.tag) >= anker.DATUM.toJulianDay();
      case Ordnung::Erfassung: return b.schluessel >= anker.SCHLUESSEL;
    }
    return false;
  };
  qsizetype i = g->zeilen.size();
  while (i > 0 && dahinter(g->zeilen[i - 1])) --i;
  return ganzeZeilen(dc.dbOhneNachtrag(), std::span<const Schmalzeile>(g->zeilen.constData() + i, size_t(g->zeilen.size() - i)),
                     kontoangabe(*g));
}

void merken(TForm_DataCon& dc, bool obersteEbene) {
  std::optional<Gemerkt>& g = gemerkt();
  if (!g || g->dc != &dc) return;
  SQLite::Database& db = dc.dbOhneNachtrag();
  Plan plan = std::move(g->plan);
  g->plan = {};
  if (obersteEbene && g->regulaer && !dc.hatNachtrag()) {
    g->stand = standLesen(db);
    // The window shows the rows at once; their stored balances follow before anyone else
    // gets the connection.
    if (!plan.salden.empty()) {
      auto n = std::make_shared<Nachtrag>(Nachtrag{&dc, std::move(plan), 0, {}});
      offenerNachtrag() = n;
      dc.nachtragVormerken([n](SQLite::Database& d) { return nachtragen(*n, d); });
    }
    return;
  }
  // Inside a larger transaction the balances go with it.
  if (!plan.salden.empty()) schreiben(db, plan);
  if (obersteEbene && g->regulaer) g->stand = standLesen(db);
  else g.reset();
}

bool nachtragTeilweise(TForm_DataCon& dc, int zeilen) {
  if (!dc.hatNachtrag()) return false;
  const std::shared_ptr<Nachtrag> n = offenerNachtrag().lock();
  SQLite::Database& db = dc.dbOhneNachtrag();
  // Inside a transaction or after a write that may still roll back, the whole write goes as
  // before; so does a pending write this list did not leave.
  if (!n || n->dc != &dc || n->marke != 0 || sqlite3_get_autocommit(db.getHandle()) == 0 || zeilen <= 0) {
    dc.nachtragen();
    return dc.hatNachtrag();
  }
  std::optional<Gemerkt>& g = gemerkt();
  const bool aktuell = g && g->dc == &dc && g->stand && *g->stand == standLesen(db);
  n->ab = schreiben(db, n->plan, n->ab, static_cast<size_t>(zeilen));
  if (aktuell) g->stand = standLesen(db);
  if (n->ab.stueck >= n->plan.stuecke.size()) dc.nachtragen();  // nothing left: the pending write ends
  return dc.hatNachtrag();
}

Aenderung::Aenderung(TForm_DataCon& dc) : m_dc(dc) {
  SQLite::Database& db = dc.db();  // pending balances written before the stand is taken
  const std::optional<Gemerkt>& g = gemerkt();
  m_aktuell = g && g->dc == &dc && g->stand && sqlite3_get_autocommit(db.getHandle()) != 0 && *g->stand == standLesen(db);
}

void Aenderung::abschliessen() {
  std::optional<Gemerkt>& g = gemerkt();
  if (!m_aktuell || !g || g->dc != &m_dc || !g->stand) return;
  m_aktuell = false;
  g->offen << m_schluessel;
  g->stand = standLesen(m_dc.db());
}

}  // namespace zv::kontoliste
