#pragma once
// The pieces the layout engine keeps while it places bands: accumulators, measured objects
// and the texts filled in once their totals are known.
#include "report/Ausdruck.h"
#include "report/Seiten.h"
#include "report/Vorlage.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace zv::bericht::aufbereitung {

using berichte::Wert;

inline bool zahlArt(Wert::Art a) {
  return a == Wert::Art::Ganz || a == Wert::Art::Geld || a == Wert::Art::Zahl || a == Wert::Art::Datum ||
         a == Wert::Art::Zeit;
}

inline bool hatZiffer(QStringView t) {
  return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

struct Akku {
  Wert summe = Wert::ausGanz(0);
  qint64 anzahl = 0;
  Wert min, max;
  void reset() {
    summe = Wert::ausGanz(0);
    anzahl = 0;
    min = max = Wert();
  }
  // One row's value of the aggregate's argument.
  void aufnehmen(const Knoten& aggregat, const Kontext& k);
  Wert wert(AggArt art) const;
};

struct Eintrag {
  const Objekt* o = nullptr;
  int stil = 0;
  QString text;
  Roh roh;
  int h = 0;
  int dy = 0;  // moved down by a grown text above it
  // A grown text going on over pages: its lines split once, this part `anzahl` from `ab` on
  // (splitting and joining the rest on every page cost time growing with its square).
  std::shared_ptr<const QStringList> zeilen;
  qsizetype ab = 0, anzahl = 0;
  void zeilenTeilen() {
    if (zeilen) return;
    auto z = std::make_shared<const QStringList>(text.split(QLatin1Char('\n')));
    anzahl = z->size();
    zeilen = std::move(z);
  }
  void zeilenSetzen() {
    if (!zeilen) return;
    QString t;
    for (qsizetype i = ab; i < ab + anzahl && i < zeilen->size(); ++i) {
      if (i > ab) t += QLatin1Char('\n');
      t += (*zeilen)[i];
    }
    text = std::move(t);
    zeilen.reset();
  }
};

struct Gemessen {
  int hoehe = 0;
  std::vector<Eintrag> eintraege;
};

struct Offen {
  int nr = 0;  // counted through the report: the same object in both runs of a page-wise layout
  int seite = 0;
  size_t prim = 0;
  const Objekt* o = nullptr;
  std::vector<Wert> zeile;
  int seitenNr = 0;
  int ebene = 0;
};

// The outline entry of a group header just printed: the top line of its texts (column
// captions under it are no heading); empty when it shows no text.
QString gliederungstitel(const Seite& s, qint32 instanz);

// What was cut of a text on page `seite` (a shortened text counts as a cut number when what
// fell away held digits).
Beschnitt beschnittVon(int seite, size_t prim, const Primitiv& p, const Stil& st, const QString& text,
                       const QString& gezeigt, bool hoeheCut);

// Rows in the order of the band's `sortierung` (slot, descending), equal rows as they came.
void zeilenSortieren(std::vector<std::vector<Wert>>& zeilen, const std::vector<std::pair<int, bool>>& schluessel);

// A band's grown texts ended at `frei` below its top.
void kappen(Gemessen& g, int frei);

// A page handed over: only its own size stays.
void leeren(Seite& s);

// The last page's footer is no repetition.
void letzteSeiteMarkieren(Seite& s);

// What a first run over the rows finds for the second: the page count and the values of
// the totals filled in late, by Offen::nr.
struct Vorlauf {
  int seiten = 0;
  std::vector<std::pair<QString, Roh>> spaet;
};

}  // namespace zv::bericht::aufbereitung
