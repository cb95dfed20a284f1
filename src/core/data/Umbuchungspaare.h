#pragma once
// The pairing of transfer halves for some days only, for writers that change one year.
#include <QList>
#include <QStringList>

namespace zv {
class TForm_DataCon;

// Pairs the transfer halves of the current club dated on one of `tage` (as stored, "" for
// none) in every year, as Finanzkontenumbuchungenkorregieren pairs the whole database: a
// half pairs only within its club and day, so these days come out exactly the same. Returns
// the years of the rows written.
QList<int> umbuchungenDerTageKorrigieren(TForm_DataCon& dc, const QStringList& tage);

}  // namespace zv
