#pragma once
// Writing a whole file so that it either replaces the old one complete or leaves it untouched.
#include "common/Zieldatei.h"

#include <QByteArray>
#include <QString>

namespace zv {

// Replaces `datei` by `inhalt` through its opened folder (see Zieldatei); a target `schutz`
// refuses is left alone. On failure `fehler` names the file and the cause:
// "Die Datei „…“ konnte nicht geschrieben werden.\r<Grund>."
bool dateiErsetzen(const QString& datei, const QByteArray& inhalt, QString* fehler, const Schreibschutz& schutz = {});
QString schreibfehlerMeldung(const QString& datei, const QString& grund);

}  // namespace zv
