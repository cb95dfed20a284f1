#include "zuwendungen/Betragsworte.h"

#include <QStringList>
#include <cmath>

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

// A count in front of "tausend": "ein" for one.
QString vorEinheit(int n) { return n == 1 ? QStringLiteral("ein") : bisTausend(n); }

}  // namespace

QString zahlInWorten(qint64 zahl) {
  if (zahl <= 0) return zahl == 0 ? QStringLiteral("null") : QString();
  QStringList teile;  // millions stand apart: "eine Million zweihunderttausend"
  const qint64 millionen = zahl / 1000000;
  const int rest = int(zahl % 1000000);
  if (millionen > 0)
    teile << (millionen == 1 ? QStringLiteral("eine Million") : bisTausend(int(millionen)) + QStringLiteral(" Millionen"));
  QString s;
  if (rest >= 1000) s = vorEinheit(rest / 1000) + QStringLiteral("tausend");
  if (rest % 1000) s += bisTausend(rest % 1000);
  if (!s.isEmpty()) teile << s;
  return teile.join(QLatin1Char(' '));
}

QString betragInWorten(Geld betrag) {
  if (betrag.roh() < 0) return {};
  const qint64 cent = qint64(std::nearbyint(double(betrag.roh()) / 100.0));  // half to even
  const qint64 euro = cent / 100, c = cent % 100;
  auto mitEinheit = [](qint64 n, const QString& einheit) {
    return (n == 1 ? QStringLiteral("ein") : zahlInWorten(n)) + QLatin1Char(' ') + einheit;
  };
  QString s = mitEinheit(euro, QStringLiteral("Euro"));
  if (c) s += QStringLiteral(" und ") + mitEinheit(c, QStringLiteral("Cent"));
  return s;
}

}  // namespace zv::zuwendungen
