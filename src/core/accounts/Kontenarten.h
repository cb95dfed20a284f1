#pragma once
// What an account number means: financial account, nominal account of a sphere or the
// opening-balance account. New accounts and the shipped templates take their letter from here.
#include <QString>

namespace zv {

// Sphere letter for a number ("F", "I", "V", "Z", "W", "A", "S"); empty outside 100–999.
QString bereichKurzFuerKonto(int kontonummer, bool vierBereiche);
// Long name shown next to the letter in the chart; empty for an unknown letter.
QString bereichLangFuerKurz(const QString& kurz);

}  // namespace zv
