#pragma once
// The closed expression grammar of the templates: fields Dataset."FIELD", system values,
// arithmetic, comparisons, AND/OR/NOT, IIF, text concatenation and aggregates.
#include "reports/Wert.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace zv::bericht {

using berichte::Wert;

enum class System : quint8 { Seite, Seiten, Datum, Zeit, Fortsetzung, Zeile };
enum class AggArt : quint8 { Summe, Anzahl, Minimum, Maximum, Laufsumme };
enum class Bereich : quint8 { Standard, Gruppe, Seite, Bericht };

struct Knoten {
  enum class Art : quint8 { Konstante, Feld, System, Unaer, Binaer, Iif, Aggregat };
  Art art = Art::Konstante;
  char op = 0;        // + - * / = # (<>) < > l (<=) g (>=) & (AND) | (OR) ! (NOT) n (negation)
  System system = System::Seite;
  AggArt agg = AggArt::Summe;
  Bereich bereich = Bereich::Standard;
  int datensatz = -1;  // Feld
  int slot = -1;       // Feld: slot of the dataset's used fields; Aggregat: its accumulator
  int hoehe = 1;       // levels of the subtree, bounded so that evaluating never exhausts the stack
  Wert konstante;
  std::unique_ptr<Knoten> a, b, c;
};

// The most levels an expression's tree may have: brackets, operator chains, NOT and signs.
inline constexpr int HoechsteAusdruckstiefe = 200;

// Whole-number or money arithmetic that would leave the 64-bit range. Raised instead of
// printing a wrapped value; the layout reports it as its error.
class Ueberlauf : public std::range_error {
 public:
  Ueberlauf();
};

// Resolves names while parsing; returns false with a German message when unknown.
struct Aufloeser {
  std::function<bool(const QString& datensatz, const QString& feld, int& ds, int& slot, QString& fehler)> feld;
  std::function<int(Knoten& aggregat)> aggregat;  // registers an aggregate, gives its accumulator
};

// Parses one expression; on error returns nullptr and a German description in fehler.
std::unique_ptr<Knoten> parsen(const QString& text, const Aufloeser& aufloeser, QString& fehler);
// The same; position receives the index in text where the fault was found (-1 without fault).
std::unique_ptr<Knoten> parsen(const QString& text, const Aufloeser& aufloeser, QString& fehler, int* position);

class Kontext {
 public:
  virtual ~Kontext() = default;
  virtual Wert feld(int datensatz, int slot) const = 0;
  virtual Wert system(System s) const = 0;
  virtual Wert aggregat(int index) const = 0;
};

Wert auswerten(const Knoten& k, const Kontext& ctx);
bool wahr(const Wert& w);
QString alsText(const Wert& w);  // default display: money "#.##0,00", dates dd.mm.yyyy

// Exact arithmetic used by the evaluator and the accumulators.
Wert addieren(const Wert& a, const Wert& b);
int vergleichen(const Wert& a, const Wert& b);  // -1, 0, 1

// The placeholder of the total page count, patched after layout.
inline constexpr QChar SeitenPlatzhalter = QChar(0xE000);

// Number and date formats of text objects: "#.##0,00", "0,00", "#.##0", "0",
// "dd.mm.yyyy", "hh:nn". Empty format: alsText().
QString formatieren(const Wert& w, const QString& format, bool leerBeiNull);
bool formatGueltig(const QString& format);

}  // namespace zv::bericht
