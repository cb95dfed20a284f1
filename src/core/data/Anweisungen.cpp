#include "data/Anweisungen.h"

#include <mutex>

namespace zv {

namespace {
// Each connection is used by one thread at a time, but the stores of all are listed here.
std::mutex sperre;
// Never destroyed: a connection closed at program end still finds its store to empty it.
auto& vorraete = *new std::unordered_map<sqlite3*, Anweisungsvorrat*>;
auto& eigene = *new std::unordered_map<sqlite3*, std::unique_ptr<Anweisungsvorrat>>;
}  // namespace

Anweisungsvorrat::Anweisungsvorrat(SQLite::Database& db) : m_db(db) {
  const std::lock_guard<std::mutex> l(sperre);
  vorraete[db.getHandle()] = this;
}

Anweisungsvorrat::~Anweisungsvorrat() {
  const std::lock_guard<std::mutex> l(sperre);
  const auto it = vorraete.find(m_db.getHandle());
  if (it != vorraete.end() && it->second == this) vorraete.erase(it);
}

Anweisungsvorrat* Anweisungsvorrat::von(SQLite::Database& db) {
  const std::lock_guard<std::mutex> l(sperre);
  const auto it = vorraete.find(db.getHandle());
  return it == vorraete.end() ? nullptr : it->second;
}

void Anweisungsvorrat::anlegen(SQLite::Database& db) {
  auto neu = std::make_unique<Anweisungsvorrat>(db);
  const std::lock_guard<std::mutex> l(sperre);
  eigene[db.getHandle()] = std::move(neu);
}

void Anweisungsvorrat::beenden(SQLite::Database& db) {
  std::unique_ptr<Anweisungsvorrat> weg;
  {
    const std::lock_guard<std::mutex> l(sperre);
    const auto it = eigene.find(db.getHandle());
    if (it == eigene.end()) return;
    weg = std::move(it->second);
    eigene.erase(it);
  }
}

Anweisungsvorrat::Eintrag& Anweisungsvorrat::eintrag(const std::string& sql) { return m_eintraege[sql]; }

Anweisung::Anweisung(SQLite::Database& db, const std::string& sql) {
  if (Anweisungsvorrat* v = Anweisungsvorrat::von(db)) {
    Anweisungsvorrat::Eintrag& e = v->eintrag(sql);
    if (!e.inGebrauch) {
      if (!e.q) e.q = std::make_unique<SQLite::Statement>(db, sql);
      e.inGebrauch = true;
      m_inGebrauch = &e.inGebrauch;
      m_q = e.q.get();
      return;
    }
  }
  m_q = &m_eigen.emplace(db, sql);
}

Anweisung::~Anweisung() {
  if (!m_inGebrauch) return;
  // An error of the last step was reported by that step; resetting only repeats it.
  m_q->tryReset();
  try {
    m_q->clearBindings();
  } catch (...) {
    // clearing bindings does not fail
  }
  *m_inGebrauch = false;
}

}  // namespace zv
