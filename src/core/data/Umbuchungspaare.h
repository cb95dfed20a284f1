#pragma once
// The pairing of transfer halves for some days only, for writers that change one year.
#include <QList>
#include <QSet>
#include <QStringList>

namespace zv {
class TForm_DataCon;

// Pairs the transfer halves of the current club dated on one of `tage` (as stored, "" for
// none) in every year, as Finanzkontenumbuchungenkorregieren pairs the whole database: a
// half pairs only within its club and day, so these days come out exactly the same. Returns
// the years of the rows written.
QList<int> umbuchungenDerTageKorrigieren(TForm_DataCon& dc, const QStringList& tage);

// The days (as stored) with transfer halves of the current club in years other than `jahr`.
QSet<QString> umbuchungstageAndererJahre(TForm_DataCon& dc, int jahr);

// What a half looks like to the pairing: its partner looks so with the accounts swapped and
// the amount negated (`datum` and `text` as stored).
QString umbuchungsmerkmal(qint64 konto, const QString& verein, const QString& datum, const QString& text, qint64 cent);

}  // namespace zv
