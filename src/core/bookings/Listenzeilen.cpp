#include "bookings/Listenzeilen.h"

#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zv {
namespace {

// Rows fetched per block, and blocks kept: a screen or two of rows around the ones shown.
constexpr qsizetype Blockgroesse = 128;
constexpr size_t Bloecke = 8;

BuchungZeile ausSchmal(const Schmalzeile& s, const Kontoangabe& k) {
  BuchungZeile b;
  b.SCHLUESSEL = s.schluessel;
  b.VEREINSNUMMER = k.verein;
  b.JAHR = k.jahr;
  b.FINANZKONTONUMMER = k.konto;
  b.GEGENKONTONUMMER = s.gegenkonto;
  b.BELEGNUMMER = s.beleg;
  if (s.tag != 0) b.DATUM = QDate::fromJulianDay(s.tag);
  b.BETRAG = Geld::ausRoh(s.betrag);
  b.TOT_LINE = Geld::ausRoh(s.saldo);
  return b;
}

}  // namespace

namespace kontoliste {

qint64 verbindungsmarke(SQLite::Database& db) {
  sqlite3_stmt* q = nullptr;
  qint64 marke = 0;
  // No table yet: a connection no list was read on.
  if (sqlite3_prepare_v2(db.getHandle(), "SELECT MARKE FROM temp.ZV_LISTENMARKE", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW)
    marke = sqlite3_column_int64(q, 0);
  sqlite3_finalize(q);
  return marke;
}

QList<BuchungZeile> ganzeZeilen(SQLite::Database& db, std::span<const Schmalzeile> schmal, const Kontoangabe& konto) {
  QList<BuchungZeile> zeilen;
  zeilen.reserve(qsizetype(schmal.size()));
  for (const Schmalzeile& s : schmal) zeilen << ausSchmal(s, konto);
  // Where each key stands in the block, to put the rows (which come in key order) in place.
  std::vector<std::pair<qint64, qsizetype>> plaetze;
  plaetze.reserve(schmal.size());
  for (size_t i = 0; i < schmal.size(); ++i) plaetze.emplace_back(schmal[i].schluessel, qsizetype(i));
  std::sort(plaetze.begin(), plaetze.end());
  const std::string spalten = ("SELECT " + tabellen::buchungSpalten() + QStringLiteral(" FROM QELZV_BUCHUNGEN "))
                                  .toStdString();
  // Bound to a fixed count of keys, so that one statement serves every block.
  std::string sql = spalten + "WHERE SCHLUESSEL IN (?";
  for (qsizetype i = 1; i < Blockgroesse; ++i) sql += ",?";
  sql += ")";
  sqlite3_stmt* roh = nullptr;
  if (sqlite3_prepare_v2(db.getHandle(), sql.c_str(), int(sql.size()), &roh, nullptr) != SQLITE_OK) {
    sqlite3_finalize(roh);
    throw SQLite::Exception(db.getHandle(), sqlite3_errcode(db.getHandle()));
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> q(roh, sqlite3_finalize);
  tabellen::Buchungsleser leser;
  for (size_t ab = 0; ab < plaetze.size(); ab += size_t(Blockgroesse)) {
    sqlite3_reset(roh);
    sqlite3_clear_bindings(roh);
    const size_t bis = std::min(plaetze.size(), ab + size_t(Blockgroesse));
    for (size_t i = ab; i < bis; ++i) sqlite3_bind_int64(roh, int(i - ab) + 1, plaetze[i].first);
    int rc;
    while ((rc = sqlite3_step(roh)) == SQLITE_ROW) {
      BuchungZeile b = leser.lies(roh);
      const auto p = std::lower_bound(plaetze.begin() + qsizetype(ab), plaetze.begin() + qsizetype(bis),
                                      std::pair<qint64, qsizetype>(b.SCHLUESSEL, 0));
      if (p == plaetze.begin() + qsizetype(bis) || p->first != b.SCHLUESSEL) continue;
      b.TOT_LINE = zeilen[p->second].TOT_LINE;  // the balance as the list adds it up
      zeilen[p->second] = std::move(b);
    }
    if (rc != SQLITE_DONE) throw SQLite::Exception(db.getHandle(), rc);
  }
  return zeilen;
}

}  // namespace kontoliste

// The blocks read so far, shared by the copies of one list.
struct Listenzeilen::Seiten {
  TForm_DataCon* dc = nullptr;
  Kontoangabe konto;
  qint64 marke = 0;
  struct Block {
    qsizetype von = 0;
    QList<BuchungZeile> zeilen;
    quint64 benutzt = 0;
  };
  std::vector<Block> bloecke;
  quint64 zaehler = 0;
};

Listenzeilen::Listenzeilen(QList<BuchungZeile> ganz) : m_ganz(std::move(ganz)) {}

Listenzeilen::Listenzeilen(TForm_DataCon& dc, QList<Schmalzeile> schmal, Kontoangabe konto, qint64 marke)
    : m_schmal(std::move(schmal)), m_seiten(std::make_shared<Seiten>()) {
  m_seiten->dc = &dc;
  m_seiten->konto = std::move(konto);
  m_seiten->marke = marke;
}

qint64 Listenzeilen::schluessel(qsizetype i) const {
  if (i < m_schmal.size()) return m_schmal.at(i).schluessel;
  return m_ganz.at(i - m_schmal.size()).SCHLUESSEL;
}

BuchungZeile Listenzeilen::at(qsizetype i) const {
  if (i >= m_schmal.size()) return m_ganz.at(i - m_schmal.size());
  Q_ASSERT(i >= 0);
  Seiten& s = *m_seiten;
  const qsizetype von = i - i % Blockgroesse;
  for (Seiten::Block& b : s.bloecke)
    if (b.von == von) {
      b.benutzt = ++s.zaehler;
      return b.zeilen.at(i - von);
    }
  const std::span<const Schmalzeile> block(m_schmal.constData() + von,
                                           size_t(std::min(Blockgroesse, m_schmal.size() - von)));
  QList<BuchungZeile> zeilen;
  try {
    // Only from the connection the list was read on; its pending balances are these rows' own.
    if (s.dc && s.dc->istVerbunden()) {
      SQLite::Database& db = s.dc->dbOhneNachtrag();
      if (s.marke != 0 && kontoliste::verbindungsmarke(db) == s.marke)
        zeilen = kontoliste::ganzeZeilen(db, block, s.konto);
    }
  } catch (const std::exception&) {
    zeilen.clear();  // a failed read is not kept: the next ask tries again
  }
  if (zeilen.isEmpty()) return ausSchmal(m_schmal.at(i), s.konto);
  if (s.bloecke.size() >= Bloecke)
    s.bloecke.erase(std::min_element(s.bloecke.begin(), s.bloecke.end(),
                                     [](const Seiten::Block& a, const Seiten::Block& b) { return a.benutzt < b.benutzt; }));
  s.bloecke.push_back({von, std::move(zeilen), ++s.zaehler});
  return s.bloecke.back().zeilen.at(i - von);
}

QList<BuchungZeile> Listenzeilen::mid(qsizetype von, qsizetype anzahl) const {
  von = std::clamp<qsizetype>(von, 0, size());
  const qsizetype bis = anzahl < 0 ? size() : std::min(size(), von + anzahl);
  QList<BuchungZeile> l;
  l.reserve(bis - von);
  for (qsizetype i = von; i < bis; ++i) l << at(i);
  return l;
}

}  // namespace zv
