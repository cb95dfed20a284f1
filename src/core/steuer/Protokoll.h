#pragma once
// Change-log rows of the tax view (table "STEUER") and the money text it writes.
#include <QList>
#include <QString>
#include <utility>

namespace zv {
class TForm_DataCon;
}

namespace zv::steuer {

// "1.234,56 €" from ten-thousandths.
QString geldText(qint64 roh);
// Inside the caller's transaction.
void protokollieren(TForm_DataCon& dc, const QString& verein, int jahr, const QString& status,
                    const QList<std::pair<QString, QString>>& felder);

}  // namespace zv::steuer
