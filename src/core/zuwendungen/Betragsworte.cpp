#include "zuwendungen/Betragsworte.h"

#include <QRegularExpression>
#include <QStringList>

namespace zv::zuwendungen {
namespace {

const char* const Einer[20] = {"",       "eins",     "zwei",     "drei",      "vier",      "fünf",     "sechs",
                               "sieben", "acht",     "neun",     "zehn",      "elf",       "zwölf",    "dreizehn",
                               "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
const char* const Zehner[10] = {"", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

QString u8(const char* s) { return QString::fromUtf8(s); }

// 1 … 99; "eins" stays whole here (it becomes "ein" only in front of a larger unit).
QString bisHundert(int n) {
  if (n < 20) return u8(Einer[n]);
  const int e = n % 10;
  if (e == 0) return u8(Zehner[n / 10]);
  return (e == 1 ? QStringLiteral("ein") : u8(Einer[e])) + QStringLiteral("und") + u8(Zehner[n / 10]);
}

// 1 … 999
QString bisTausend(int n) {
  QString s;
  if (n >= 100) s = (n / 100 == 1 ? QStringLiteral("ein") : u8(Einer[n / 100])) + QStringLiteral("hundert");
  if (n % 100) s += bisHundert(n % 100);
  return s;
}

// 1 … 999 in front of a unit ("tausend", "Millionen"): a closing "eins" loses its "s"
// ("zweihunderteintausend", "zweihundertein Millionen").
QString vorEinheit(int n) {
  QString s = bisTausend(n);
  if (n % 100 == 1) s.chop(1);
  return s;
}

// One of the groups that stand apart: "eine Million", "zweihundertein Millionen".
QString gruppe(int n, const char* eins, const char* mehr) {
  return n == 1 ? u8(eins) : vorEinheit(n) + QLatin1Char(' ') + u8(mehr);
}

}  // namespace

QString zahlInWorten(qint64 zahl) {
  if (zahl <= 0) return zahl == 0 ? QStringLiteral("null") : QString();
  if (zahl > 999999999999LL) return {};
  QStringList teile;  // millions and milliards stand apart: "eine Million zweihunderttausend"
  const int milliarden = int(zahl / 1000000000);
  const int millionen = int(zahl / 1000000 % 1000);
  const int rest = int(zahl % 1000000);
  if (milliarden > 0) teile << gruppe(milliarden, "eine Milliarde", "Milliarden");
  if (millionen > 0) teile << gruppe(millionen, "eine Million", "Millionen");
  QString s;
  if (rest >= 1000) s = vorEinheit(rest / 1000) + QStringLiteral("tausend");
  if (rest % 1000) s += bisTausend(rest % 1000);
  if (!s.isEmpty()) teile << s;
  return teile.join(QLatin1Char(' '));
}

QString betragInWorten(Geld betrag) {
  const qint64 roh = betrag.roh();
  if (roh < 0) return {};
  // To whole cents, half to even, in whole numbers (a double loses cents at these sizes).
  qint64 cent = roh / 100;
  const qint64 r = roh % 100;
  if (r > 50 || (r == 50 && cent % 2 == 1)) ++cent;
  const qint64 euro = cent / 100, c = cent % 100;
  if (euro > 999999999999LL) return {};
  auto mitEinheit = [](qint64 n, const QString& einheit) {
    return (n == 1 ? QStringLiteral("ein") : zahlInWorten(n)) + QLatin1Char(' ') + einheit;
  };
  QString s = mitEinheit(euro, QStringLiteral("Euro"));
  if (c) s += QStringLiteral(" und ") + mitEinheit(c, QStringLiteral("Cent"));
  return s;
}

QString betragInWortenTrennbar(Geld betrag) {
  static const QRegularExpression fuge(
      QStringLiteral("(hundert|tausend|und(?=zwanzig|dreißig|vierzig|fünfzig|sechzig|siebzig|achtzig|neunzig))(?=\\S)"));
  return betragInWorten(betrag).replace(fuge, QStringLiteral("\\1\u00AD"));
}

}  // namespace zv::zuwendungen
