#pragma once
// The amount columns of the bookings that exist only for the report templates.
#include <QString>

namespace zv {

class TForm_DataCon;

// Fills the report columns of the current club-year's bookings in one statement and one
// transaction, then writes the program state back to the club record. Each
// income/expense pair is cleared before it is filled, so a booking whose sign changed
// since an earlier pass is never counted in both columns.
void BuchungsdateiVervollstaendigen(TForm_DataCon& dc);
// The same fill for any club-year, without touching the program state.
void berichtsspaltenFuellen(TForm_DataCon& dc, const QString& verein, int jahr);

}  // namespace zv
