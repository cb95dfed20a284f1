// Runs betragInWorten over a seeded random set of amounts (default 10^6, up to
// 9.999.999.999,99) under the sanitizers and reads each text back with a parser of its own:
// every text must name exactly its amount, in lower case but for "Million(en)"/"Milliarde(n)".
//   betragsworte_zufall [anzahl] [seed]
#include "zuwendungen/Betragsworte.h"

#include <QStringList>
#include <cstdio>
#include <random>

using zv::Geld;

namespace {

// The index is the number, so Einer[7] is "sieben". The empty first entry is never read: the loops
// start at 1.
const QStringList Einer{"", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn", "elf",
                        "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
// Only indices 2 to 9 are read.
const QStringList Zehner{"", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

// Reads 1 … 999 from the front of w; `vorEinheit`: a closing "ein" stands for one.
bool hundertLesen(QString& w, int& n, bool vorEinheit) {
  n = 0;
  // "einhundert" stands for one hundred. After a hundreds match, tens or units may follow:
  // "dreihundertvierundzwanzig" takes 300 here, then 24 in the tens loop.
  for (int h = 9; h >= 1; --h) {
    const QString v = (h == 1 ? QStringLiteral("ein") : Einer[h]) + QStringLiteral("hundert");
    if (w.startsWith(v)) {
      n = h * 100;
      w.remove(0, v.size());
      break;
    }
  }
  for (int z = 9; z >= 2; --z)
    for (int e = 9; e >= 0; --e) {
      const QString v = e == 0 ? Zehner[z] : (e == 1 ? QStringLiteral("ein") : Einer[e]) + QStringLiteral("und") + Zehner[z];
      if (w.startsWith(v)) {
        n += z * 10 + e;
        w.remove(0, v.size());
        // Nothing may follow a tens word, so the reading stops here.
        return n > 0;
      }
    }
  // Counting down from 19 tries "dreizehn" before "drei", which is its prefix.
  for (int e = 19; e >= 1; --e)
    if (w.startsWith(Einer[e])) {
      n += e;
      w.remove(0, Einer[e].size());
      return true;
    }
  // Only in front of a unit may a closing "ein" mean one, as in "eintausend".
  if (vorEinheit && w.startsWith(QStringLiteral("ein"))) {
    n += 1;
    w.remove(0, 3);
    return true;
  }
  // Reached with hundreds alone, as in "zweihundert" giving 200, or with no match, which gives 0
  // and fails.
  return n > 0;
}

// In front of a unit a closing one is "ein", never "eins".
bool vorEinheitRichtig(const QString& wort, int n) { return n % 100 != 1 || wort.endsWith(QStringLiteral("ein")); }

// A word without blanks: 1 … 999.999.
bool tausendLesen(QString w, qint64& n) {
  n = 0;
  int a = 0;
  // The part before "tausend" must read entirely as 1 … 999 and end in "ein" if it is one. For
  // "zweitausendeins", 2000 comes from "zwei" and 1 from "eins", giving 2001.
  if (const int t = w.indexOf(QStringLiteral("tausend")); t >= 0) {
    QString vor = w.left(t);
    if (!hundertLesen(vor, a, true) || !vor.isEmpty() || !vorEinheitRichtig(w.left(t), a)) return false;
    n = qint64(a) * 1000;
    w.remove(0, t + 7);
  }
  if (w.isEmpty()) return n > 0;
  int b = 0;
  // Without a unit behind it, "eintausendein" fails: a closing "ein" is refused here.
  if (!hundertLesen(w, b, false) || !w.isEmpty()) return false;
  n += b;
  return true;
}

bool zahlLesen(const QStringList& woerter, int& i, qint64& n) {
  n = 0;
  // Reads "eine Milliarde"/"eine Million", or a word of at least 2 followed by the plural. If
  // neither is present it returns true and leaves i where it was, so the group is optional. For
  // "drei Millionen Euro" it adds 3000000 and moves i by 2.
  auto gruppe = [&](const QString& eins, const QString& mehr, qint64 faktor) {
    if (i + 1 < woerter.size() && woerter[i] == QStringLiteral("eine") && woerter[i + 1] == eins) {
      n += faktor;
      i += 2;
      return true;
    }
    if (i + 1 < woerter.size() && woerter[i + 1] == mehr) {
      QString w = woerter[i];
      int g = 0;
      if (!hundertLesen(w, g, true) || !w.isEmpty() || g < 2 || !vorEinheitRichtig(woerter[i], g)) return false;
      n += g * faktor;
      i += 2;
    }
    return true;
  };
  // "null" is accepted only as the whole number; the check for a positive number at the end is
  // skipped.
  if (i < woerter.size() && woerter[i] == QStringLiteral("null")) {
    ++i;
    return true;
  }
  if (!gruppe(QStringLiteral("Milliarde"), QStringLiteral("Milliarden"), 1000000000LL)) return false;
  if (!gruppe(QStringLiteral("Million"), QStringLiteral("Millionen"), 1000000LL)) return false;
  // One more word may give the part below a million. "ein" directly before "Euro" or "Cent" counts
  // as one.
  if (i < woerter.size() && woerter[i] != QStringLiteral("Euro") && woerter[i] != QStringLiteral("Cent")) {
    qint64 r = 0;
    if (woerter[i] == QStringLiteral("ein") && i + 1 < woerter.size() &&
        (woerter[i + 1] == QStringLiteral("Euro") || woerter[i + 1] == QStringLiteral("Cent")))
      r = 1;
    else if (!tausendLesen(woerter[i], r)) return false;
    n += r;
    ++i;
  }
  return n > 0;
}

// The amount in cents a text names, or -1.
qint64 lesen(const QString& text) {
  const QStringList w = text.split(QLatin1Char(' '));
  int i = 0;
  qint64 euro = 0, cent = 0;
  // The euro number and "Euro" must come first. "und … Cent" may follow only with 1 to 99 cents,
  // so zero cents is never written: "zwölf Euro und fünf Cent" gives 1205.
  if (!zahlLesen(w, i, euro) || i >= w.size() || w[i++] != QStringLiteral("Euro")) return -1;
  if (i < w.size()) {
    if (w[i++] != QStringLiteral("und") || !zahlLesen(w, i, cent) || cent == 0 || cent > 99 || i >= w.size() ||
        w[i++] != QStringLiteral("Cent"))
      return -1;
  }
  // A word left over makes the whole text invalid.
  return i == w.size() ? euro * 100 + cent : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // With atol, a non-numeric count gives 0, so nothing is checked and the run passes.
  const long anzahl = argc > 1 ? std::atol(argv[1]) : 1000000;
  const unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 20241213u;
  std::mt19937_64 zufall(seed);
  std::uniform_int_distribution<int> stellen(1, 12);  // every order of magnitude as often
  long fehler = 0;
  for (long k = 0; k < anzahl; ++k) {
    qint64 grenze = 1;
    for (int s = stellen(zufall); s > 0; --s) grenze *= 10;
    const qint64 cent = std::uniform_int_distribution<qint64>(0, std::min<qint64>(grenze, 999999999999LL))(zufall);
    // The raw value passed is the cent amount times 100, while the text read back is compared with
    // the plain cents.
    const QString t = zv::zuwendungen::betragInWorten(Geld::ausRoh(cent * 100));
    if (lesen(t) != cent) {
      // Every mismatch counts toward the exit status; only the first 20 are printed.
      if (++fehler <= 20) std::printf("%lld Cent: \"%s\"\n", static_cast<long long>(cent), qPrintable(t));
    }
  }
  std::printf("%ld Beträge, %ld falsch (Seed %u)\n", anzahl, fehler, seed);
  return fehler ? 1 : 0;
}
