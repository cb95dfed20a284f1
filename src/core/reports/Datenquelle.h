#pragma once
// The forward-only cursor through which the report engine reads rows. The engine never
// sees where the rows come from; core provides it over SQLite statements.
#include "reports/Wert.h"

#include <QStringList>
#include <vector>

namespace zv::berichte {

class Datenquelle {
 public:
  virtual ~Datenquelle() = default;
  virtual QStringList felder() const = 0;      // upper-case column names
  virtual bool naechste() = 0;                  // to the next row; false after the last
  virtual Wert wert(int feld) const = 0;        // of the current row, index into felder()
  // Before the first row the engine names the fields it will read; a source may then
  // leave out the others, and felder() lists only what it still delivers.
  virtual void felderWaehlen(const QStringList& gebraucht) { Q_UNUSED(gebraucht); }
  // After felderWaehlen, for a report that needs its rows only as totals per group: the
  // source may deliver one row per group of `schluessel` (outermost first) holding the sum
  // of each field of `summen`. It may do so only when every other chosen field is the same
  // throughout each group and the groups come in the order of the rows. `sortiert`: the
  // engine sorts the rows by the keys itself, so the groups may come in any order and the
  // rows need not be ordered by the keys. True when it does.
  virtual bool jeGruppeSummieren(const QStringList& schluessel, const QStringList& summen, bool sortiert = false) {
    Q_UNUSED(schluessel);
    Q_UNUSED(summen);
    Q_UNUSED(sortiert);
    return false;
  }
  // Back before the first row, for a second run over the same rows; false when it cannot.
  virtual bool vonVorn() { return false; }
};

// Rows held in memory: for fixed data and for tests.
class TabellenQuelle : public Datenquelle {
 public:
  TabellenQuelle(QStringList felder, std::vector<std::vector<Wert>> zeilen)
      : m_felder(std::move(felder)), m_zeilen(std::move(zeilen)) {}
  QStringList felder() const override { return m_felder; }
  bool naechste() override { return ++m_pos < qsizetype(m_zeilen.size()); }
  bool vonVorn() override {
    m_pos = -1;
    return true;
  }
  Wert wert(int feld) const override {
    const auto& z = m_zeilen[size_t(m_pos)];
    return feld >= 0 && size_t(feld) < z.size() ? z[size_t(feld)] : Wert();
  }

 private:
  QStringList m_felder;
  std::vector<std::vector<Wert>> m_zeilen;
  qsizetype m_pos = -1;
};

}  // namespace zv::berichte
