/*
 * Chains the open, write and commit steps of Zieldatei into one call and formats the German
 * write-error message.
 */
#include "common/Dateischreiben.h"

#include <QDir>

namespace zv {

QString schreibfehlerMeldung(const QString& datei, const QString& grund) {
  return QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden.\r%2.").arg(QDir::toNativeSeparators(datei), grund);
}

bool dateiErsetzen(const QString& datei, const QByteArray& inhalt, QString* fehler, const Schreibschutz& schutz) {
  Zieldatei z(datei, schutz);
  // The steps stop at the first failure, whose cause Zieldatei reports; fehler may be null.
  if (z.oeffnen() && z.schreiben(inhalt) && z.uebernehmen()) return true;
  if (fehler) *fehler = z.fehler();
  return false;
}

}  // namespace zv
