#pragma once
// Every 8-bit text file of the program (settings, user names, templates, backups,
// exports) is Windows-1252 with CR LF line ends, read and written only through here.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zv {

QByteArray toCp1252(const QString& text);      // characters outside the code page become '?'
QString fromCp1252(const QByteArray& bytes);
bool isCp1252(QChar c);
// Drops characters the code page cannot hold and cuts to maxLength (< 0: no limit).
QString limitToCp1252(const QString& text, int maxLength = -1);

// Splits on LF, drops a CR before it; a final line end gives no extra empty line.
QStringList splitLines(const QString& text);

struct TextFileResult {
  bool ok = false;
  QString error;       // German, for the user
  QStringList lines;
};
TextFileResult readLines1252(const QString& path);
// Writes the lines each ended by CR LF, through a temporary file renamed over the target.
bool writeLines1252(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace zv
