#pragma once
// The amount of a receipt in letters, as the official forms want it: one lower-case word
// per number, "Euro" and, when not zero, "und … Cent".
#include "common/Geld.h"

#include <QString>

namespace zv::zuwendungen {

// 1.322,50 → "eintausenddreihundertzweiundzwanzig Euro und fünfzig Cent". The amount is
// rounded to whole cents (half to even); a negative amount gives an empty text.
QString betragInWorten(Geld betrag);
// The same with soft hyphens (U+00AD) at the joints of the number words, where a form may
// break the long word: "neunhundert\u00ADneunund\u00ADneunzig".
QString betragInWortenTrennbar(Geld betrag);
// A whole number 0 … 999.999.999.999 in words ("eins", "einhunderteins", "eine Million",
// "eine Milliarde"); empty beyond.
QString zahlInWorten(qint64 zahl);

}  // namespace zv::zuwendungen
