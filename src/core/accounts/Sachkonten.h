#pragma once
// The nominal accounts (200–998) of a club-year's chart: what the budget plans, the tax view
// marks and donations are booked on.
#include <QList>
#include <QString>

namespace zv {

class TForm_DataCon;

struct Sachkonto {
  int nummer = 0;
  QString name;     // without the padding of the stored column
  QString bereich;  // the sphere letter
};

// Each account once, in the order of its number.
QList<Sachkonto> sachkontenDesJahres(TForm_DataCon& dc, const QString& verein, int jahr);

}  // namespace zv
