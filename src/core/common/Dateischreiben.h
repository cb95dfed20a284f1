#pragma once
// Writing a whole file so that it either replaces the old one complete or leaves it untouched.
#include <QByteArray>
#include <QString>

class QSaveFile;

namespace zv {

// Writes `inhalt` into the opened `f` and commits it. A failed final flush (a full disk
// noticed only when the buffer is written) cancels the commit, so the old file stays.
bool schreibenUndUebernehmen(QSaveFile& f, const QByteArray& inhalt);

// Too little room left beside `datei` for `bytes` more bytes.
bool datentraegerVoll(const QString& datei, qint64 bytes);

// Why writing `bytes` bytes into `f` failed, as a German sentence without the full stop.
QString schreibfehlerGrund(const QSaveFile& f, qint64 bytes);

// Replaces `datei` by `inhalt`; on failure `fehler` names the file and the cause:
// "Die Datei „…“ konnte nicht geschrieben werden.\r<Grund>."
bool dateiErsetzen(const QString& datei, const QByteArray& inhalt, QString* fehler);
QString schreibfehlerMeldung(const QString& datei, const QString& grund);

}  // namespace zv
