#pragma once
// A row of the change log (QELZV_AUDITLOG) for a domain beyond the chart: its table name,
// what happened and up to five named values (each cut to the column's 50 characters), stamped
// with the user and the time.
#include <QList>
#include <QString>
#include <utility>

namespace zv {

class TForm_DataCon;

void protokollieren(TForm_DataCon& dc, const QString& tabelle, const QString& verein, int jahr, const QString& status,
                    const QList<std::pair<QString, QString>>& felder);

}  // namespace zv
