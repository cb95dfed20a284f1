#pragma once
// The report templates shipped with the program and their place in the data folder.
#include <QStringList>

namespace zv::berichte {

// File names of the shipped templates.
QStringList mitgelieferteVorlagen();

// Copies every shipped template that is missing from the report folder into it. A file
// already there is never touched, whether the user changed it or not.
QStringList vorlagenErgaenzen(const QString& berichtsordner);

// "Die Berichtsvorlage <Datei> fehlt im Ordner <Berichtsordner>."
QString vorlageFehltMeldung(const QString& datei, const QString& berichtsordner);

}  // namespace zv::berichte
