#pragma once
// The rows of the financial account's list as the window shows them. An account holds up to
// hundreds of thousands of bookings, of which the grid shows a few dozen: the list keeps each
// row narrow (its key, place and balance) and reads a whole row only when it is asked for,
// a block of neighbours at once, keeping a few blocks.
#include "data/Zeilen.h"

#include <QList>
#include <QString>

#include <iterator>
#include <memory>
#include <span>

namespace SQLite {
class Database;
}

namespace zv {

class TForm_DataCon;

// A booking of the list in the few columns its place and running balance need.
struct Schmalzeile {
  qint64 schluessel = 0;
  qint64 betrag = 0;  // BETRAG, raw
  qint64 saldo = 0;   // TOT_LINE, raw: the running balance once the list computed it
  int gegenkonto = 0;
  int beleg = 0;
  int tag = 0;  // DATUM as a Julian day; 0 when it is no valid date
};

// Which account's list the narrow rows belong to.
struct Kontoangabe {
  QString verein;
  int jahr = 0;
  int konto = 0;
};

namespace kontoliste {
// The whole rows of `schmal`, in its order, with its balances as TOT_LINE. A row no longer
// in the table is made from its narrow values.
QList<BuchungZeile> ganzeZeilen(SQLite::Database& db, std::span<const Schmalzeile> schmal, const Kontoangabe& konto);
// The connection's own mark (a temp table): a list read on one connection never fetches its
// rows from another one.
qint64 verbindungsmarke(SQLite::Database& db);
}  // namespace kontoliste

class Listenzeilen {
 public:
  Listenzeilen() = default;
  // Whole rows, as they are (the short list while entering bookings).
  Listenzeilen(QList<BuchungZeile> ganz);  // NOLINT(google-explicit-constructor)
  // Narrow rows fetched whole on demand through `dc`'s connection with the mark `marke`.
  Listenzeilen(TForm_DataCon& dc, QList<Schmalzeile> schmal, Kontoangabe konto, qint64 marke);

  qsizetype size() const { return m_schmal.size() + m_ganz.size(); }
  bool isEmpty() const { return size() == 0; }
  // Rows by value: a block may be dropped by the next read.
  BuchungZeile at(qsizetype i) const;
  BuchungZeile operator[](qsizetype i) const { return at(i); }
  BuchungZeile first() const { return at(0); }
  BuchungZeile last() const { return at(size() - 1); }
  qint64 schluessel(qsizetype i) const;
  QList<BuchungZeile> mid(qsizetype von, qsizetype anzahl = -1) const;
  QList<BuchungZeile> toList() const { return mid(0); }
  // A booking just written joins the end without a rebuild.
  void anhaengen(const BuchungZeile& z) { m_ganz << z; }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BuchungZeile;
    using difference_type = qsizetype;
    using pointer = void;
    using reference = BuchungZeile;
    const_iterator() = default;
    const_iterator(const Listenzeilen* l, qsizetype i) : m_l(l), m_i(i) {}
    BuchungZeile operator*() const { return m_l->at(m_i); }
    const_iterator& operator++() {
      ++m_i;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator v = *this;
      ++m_i;
      return v;
    }
    bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

   private:
    const Listenzeilen* m_l = nullptr;
    qsizetype m_i = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  struct Seiten;
  QList<Schmalzeile> m_schmal;
  std::shared_ptr<Seiten> m_seiten;  // shared by copies: the same narrow rows
  QList<BuchungZeile> m_ganz;        // after the narrow rows
};

}  // namespace zv
