#pragma once
// The pieces the layout engine keeps while it places bands: accumulators, measured objects
// and the texts filled in once their totals are known.
#include "report/Ausdruck.h"
#include "report/Seiten.h"
#include "report/Textmass.h"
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
  // A grown text going on over pages: where its lines start, found once, this part `anzahl`
  // from `ab` on (splitting and joining the rest on every page cost time growing with its
  // square; a list of the lines of a text running over thousands of pages, memory).
  std::shared_ptr<const std::vector<qsizetype>> anfaenge;
  qsizetype ab = 0, anzahl = 0;
  void zeilenTeilen() {
    if (anfaenge) return;
    auto a = std::make_shared<std::vector<qsizetype>>(1, 0);
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1)) a->push_back(i + 1);
    anzahl = qsizetype(a->size());
    anfaenge = std::move(a);
  }
  // The part's lines, one piece of the whole text.
  void zeilenSetzen() {
    if (!anfaenge) return;
    const std::vector<qsizetype>& a = *anfaenge;
    const qsizetype n = qsizetype(a.size()), bis = std::min(ab + anzahl, n);
    if (ab < bis) text = text.mid(a[size_t(ab)], (bis < n ? a[size_t(bis)] - 1 : text.size()) - a[size_t(ab)]);
    else text.clear();
    anfaenge.reset();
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

// The lines of a text in a box `breite` wide with room for `passen` lines: a line too wide ends
// with "…", and so does the last when lines fall away. Empty when nothing had to change.
QString zeilenEinpassen(const QString& text, int breite, qsizetype passen, const Textmetrik& fm, bool& breiteCut,
                        bool& hoeheCut);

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
