/*
 * Gives the statement readers' fuzz targets a Qt application and checks on an
 * import::Leseergebnis. alsText flattens a result into one text, a line per statement and per
 * booking line with the fields joined by "|", so that gleich can compare two readings as text and
 * show both when they differ. pruefen judges a single reading. Every breach goes through befund,
 * which aborts the run. anwendung builds the application on its first call only, since all its
 * objects are static.
 */
#pragma once
// Shared checks of the statement readers' targets: an accepted file gives lines with a
// booking date, a refused one says why; and reading the same bytes twice gives the same.
#include "Befund.h"
#include "import/Kontoauszug.h"

#include <QCoreApplication>

namespace zv::fuzz {

inline void anwendung() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// An absent balance prints as "-" and a present one as raw amount, "@", ISO date, so the two never
// read alike.
inline QString saldoText(const std::optional<import::Saldo>& s) {
  return s ? QString::number(s->betrag.roh()) + QLatin1Char('@') + s->datum.toString(Qt::ISODate) : QStringLiteral("-");
}

// The result as text, to compare two readings.
inline QString alsText(const import::Leseergebnis& r) {
  QString t = r.fehler + QLatin1Char('\n');
  for (const import::Kontoauszug& a : r.auszuege) {
    t += a.iban + QLatin1Char('|') + a.nummer + QLatin1Char('|') + saldoText(a.anfangssaldo) + QLatin1Char('|') +
         saldoText(a.endsaldo) + QLatin1Char('\n');
    for (const import::Auszugszeile& z : a.zeilen)
      t += z.buchungstag.toString(Qt::ISODate) + QLatin1Char('|') + z.valuta.toString(Qt::ISODate) + QLatin1Char('|') +
           QString::number(z.betrag.roh()) + QLatin1Char('|') + z.name + QLatin1Char('|') + z.iban + QLatin1Char('|') +
           z.zweck + QLatin1Char('|') + z.referenz + QLatin1Char('|') + z.endToEnd + QLatin1Char('|') +
           z.buchungstext + QLatin1Char('|') + QString::number(z.storno) + QLatin1Char('\n');
  }
  return t;
}

// Counts the booking lines over all statements; a result without statements gives 0.
inline qsizetype zeilen(const import::Leseergebnis& r) {
  qsizetype n = 0;
  for (const import::Kontoauszug& a : r.auszuege) n += a.zeilen.size();
  return n;
}

// A refused result must carry a message that is more than blanks. An accepted one is only checked
// for a valid booking date on each line.
inline void pruefen(const char* ziel, const import::Leseergebnis& r) {
  if (!r.ok()) {
    if (r.fehler.trimmed().isEmpty()) befund(ziel, QStringLiteral("abgelehnt ohne Meldung"));
    return;
  }
  for (const import::Kontoauszug& a : r.auszuege)
    for (const import::Auszugszeile& z : a.zeilen)
      if (!z.buchungstag.isValid()) befund(ziel, QStringLiteral("Zeile ohne gültiges Buchungsdatum angenommen"));
}

// The message shows at most 2000 characters of each text; the comparison itself uses the full
// texts.
inline void gleich(const char* ziel, const import::Leseergebnis& a, const import::Leseergebnis& b, const char* wie) {
  const QString x = alsText(a), y = alsText(b);
  if (x != y) befund(ziel, QStringLiteral("%1 ergibt ein anderes Ergebnis:\n%2\n---\n%3").arg(QLatin1String(wie), x.left(2000), y.left(2000)));
}

}  // namespace zv::fuzz
