#pragma once
// The report templates shipped with the program and their place in the data folder.
#include <QMultiHash>
#include <QStringList>

namespace zv::berichte {

// File names of the shipped templates.
QStringList mitgelieferteVorlagen();

// Copies every shipped template that is missing from the report folder into it, and renews
// one that still equals an earlier shipped version of itself (the user never changed it).
// A file the user changed is never touched. Returns the names written.
QStringList vorlagenErgaenzen(const QString& berichtsordner);
// The same with the earlier versions given: SHA-256 (lower-case hex) -> file name.
QStringList vorlagenErgaenzen(const QString& berichtsordner, const QMultiHash<QString, QString>& frueher);
// The earlier shipped versions known to the program.
const QMultiHash<QString, QString>& fruehereVorlagen();

// The forms and reports of the donation receipts, installed the same way into the same folder.
QStringList zuwendungsvorlagen();
QStringList zuwendungsvorlagenErgaenzen(const QString& berichtsordner);

// "Die Berichtsvorlage <Datei> fehlt im Ordner <Berichtsordner>."
QString vorlageFehltMeldung(const QString& datei, const QString& berichtsordner);

}  // namespace zv::berichte
