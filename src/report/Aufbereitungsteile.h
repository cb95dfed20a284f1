#pragma once
// The pieces the layout engine keeps while it places bands: accumulators, measured objects
// and the texts filled in once their totals are known.
#include "report/Ausdruck.h"
#include "report/Seiten.h"
#include "report/Vorlage.h"

#include <QString>
#include <algorithm>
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
};

struct Eintrag {
  const Objekt* o = nullptr;
  int stil = 0;
  QString text;
  Roh roh;
  int h = 0;
  int dy = 0;  // moved down by a grown text above it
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

// What a first run over the rows finds for the second: the page count and the values of
// the totals filled in late, by Offen::nr.
struct Vorlauf {
  int seiten = 0;
  std::vector<std::pair<QString, Roh>> spaet;
};

}  // namespace zv::bericht::aufbereitung
