// One expression as UTF-8 text over a row of every kind of value. It is refused with a
// message and a position inside the text, or it parses into a tree no higher than the
// limit; evaluated twice it gives the same value or both times the overflow error; a money
// value formatted with all its places reads back exactly.
#include "Befund.h"
#include "report/Ausdruck.h"

#include <cstdint>
#include <vector>

namespace {

using namespace zv::bericht;
using zv::berichte::Wert;

const QStringList Felder = {"BETRAG", "NR", "NAME", "DATUM", "LEER", "ANTEIL", "ZEIT", "GROSS"};

class Zeile : public Kontext {
 public:
  Wert feld(int, int slot) const override {
    switch (slot) {
      case 0: return Wert::ausGeld(-12345600);
      case 1: return Wert::ausGanz(150);
      case 2: return Wert::ausText(QStringLiteral("Kasse"));
      case 3: return Wert::ausDatum(QDate(2024, 3, 1));
      case 5: return Wert::ausZahl(0.25);
      case 6: return Wert::ausZeit(QTime(18, 3));
      case 7: return Wert::ausGeld(99999999999999);
      default: return {};
    }
  }
  Wert system(System s) const override {
    switch (s) {
      case System::Seite: return Wert::ausGanz(3);
      case System::Seiten: return Wert::ausText(QString(SeitenPlatzhalter));
      case System::Datum: return Wert::ausDatum(QDate(2025, 1, 14));
      case System::Zeit: return Wert::ausZeit(QTime(18, 3));
      case System::Fortsetzung: return Wert::ausText(QStringLiteral("(Fortsetzung)"));
      case System::Zeile: return Wert::ausGanz(7);
    }
    return {};
  }
  Wert aggregat(int i) const override { return i % 2 ? Wert::ausGeld(i * 123456789) : Wert::ausGanz(i); }
};

// Height of the tree without recursion, so that a breach of the limit is reported, not a crash.
int hoehe(const Knoten& wurzel) {
  int max = 0;
  std::vector<std::pair<const Knoten*, int>> stapel{{&wurzel, 1}};
  while (!stapel.empty()) {
    const auto [k, h] = stapel.back();
    stapel.pop_back();
    max = std::max(max, h);
    for (const Knoten* c : {k->a.get(), k->b.get(), k->c.get()})
      if (c) stapel.emplace_back(c, h + 1);
  }
  return max;
}

struct Ergebnis {
  bool ueberlauf = false;
  Wert w;
};

Ergebnis rechnen(const Knoten& k) {
  try {
    return {false, auswerten(k, Zeile())};
  } catch (const Ueberlauf&) {
    return {true, {}};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Aufloeser a;
  a.feld = [](const QString& ds, const QString& f, int& d, int& s, QString& fehler) {
    if (ds != QLatin1String("D")) {
      fehler = QStringLiteral("unbekannter Datensatz „%1“").arg(ds);
      return false;
    }
    d = 0;
    s = int(Felder.indexOf(f));
    if (s < 0) fehler = QStringLiteral("unbekanntes Feld „%1“").arg(f);
    return s >= 0;
  };
  int aggregate = 0;
  a.aggregat = [&aggregate](Knoten&) { return aggregate++; };
  QString fehler;
  int position = -2;
  const auto k = parsen(text, a, fehler, &position);
  if (!k) {
    if (fehler.isEmpty()) zv::fuzz::befund("ausdruck", QStringLiteral("abgelehnt ohne Meldung"));
    if (position < 0 || position > text.size()) zv::fuzz::befund("ausdruck", QStringLiteral("Fehlerstelle %1 außerhalb").arg(position));
    return 0;
  }
  if (hoehe(*k) > HoechsteAusdruckstiefe) zv::fuzz::befund("ausdruck", QStringLiteral("Baum höher als die Grenze"));
  const Ergebnis e1 = rechnen(*k), e2 = rechnen(*k);
  if (e1.ueberlauf != e2.ueberlauf || alsText(e1.w) != alsText(e2.w) || e1.w.art != e2.w.art)
    zv::fuzz::befund("ausdruck", QStringLiteral("zweimal gerechnet, verschieden"));
  if (e1.ueberlauf) return 0;
  for (const char* f : {"#.##0,00", "0,00", "#.##0", "0", "dd.mm.yyyy", "hh:nn", "0,000000"})
    formatieren(e1.w, QLatin1String(f), true);
  if (e1.w.art == Wert::Art::Geld) {
    QString t = formatieren(e1.w, QStringLiteral("0,0000"), false);
    t.remove(QLatin1Char(','));
    bool ok = false;
    if (t.toLongLong(&ok) != e1.w.ganz || !ok)
      zv::fuzz::befund("ausdruck", QStringLiteral("Betrag %1 formatiert als %2").arg(e1.w.ganz).arg(formatieren(e1.w, QStringLiteral("0,0000"), false)));
  }
  wahr(e1.w);
  return 0;
}
