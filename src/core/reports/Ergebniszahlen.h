#pragma once
// Income and expense per nominal account and sphere, read exactly as the income statement
// prints them: the live rows of the club-year (neither reversed rows nor their reversals),
// grouped by counter account, from the report columns X_BETRAG_EINNAHMEN/_AUSGABEN. Every
// view that shows an "actual" figure (plan vs. actual, the tax view) reads it here, so it
// cannot disagree with the income statement.
#include "bookings/Buchungen.h"

#include <QDate>
#include <QMap>
#include <optional>

namespace zv {
class TForm_DataCon;
}

namespace zv::berichte {

// Sums in ten-thousandths; a year's sum may exceed what one booking can hold, so these are
// plain 64-bit sums (an overflow of those is refused with GeldUeberlauf).
struct Ergebniszahlen {
  qint64 einnahmen[4]{};  // by Bereich: Ideell, Wirtschaftlich, Zweck, Vermoegen
  qint64 ausgaben[4]{};   // negative or zero
  qint64 einnahmenGesamt = 0;  // the columns BETRAG_EINNAHMEN/_AUSGABEN (cents left to no sphere included)
  qint64 ausgabenGesamt = 0;
  qint64 ergebnis(Bereich b) const { return einnahmen[b] + ausgaben[b]; }
};

// Key: the nominal account (200..998); 0 holds the rows whose counter account is none
// (as the income statement's group 0). Rows dated after `bis` are left out; without `bis`
// the whole club-year counts, as the income statement prints it. Fills the report columns
// of the current club-year first.
QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const std::optional<QDate>& bis = std::nullopt);

// The same for any club-year of the database (last year's actual figures beside a plan); the
// program state is left as it is.
QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const QString& verein, int jahr,
                                              const std::optional<QDate>& bis);

// The totals over every nominal account (group 0 left out).
Ergebniszahlen ergebnisGesamt(const QMap<int, Ergebniszahlen>& jeKonto);

}  // namespace zv::berichte
