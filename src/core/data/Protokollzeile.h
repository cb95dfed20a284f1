#pragma once
// One row of the change log (QELZV_AUDITLOG) for a module's own tables: who, when, the
// module's table name and status, up to five named fields (each cut to the column's 50
// characters). Written inside the caller's transaction.
#include <QList>
#include <QString>
#include <utility>

namespace zv {

class TForm_DataCon;

void protokollZeileSchreiben(TForm_DataCon& dc, const QString& tabelle, const QString& verein, int jahr, const QString& status,
                             const QList<std::pair<QString, QString>>& felder);

}  // namespace zv
