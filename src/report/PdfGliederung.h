#pragma once
// The outline (bookmarks) of a PDF written by QPdfWriter, which cannot write one itself.
#include "report/PdfLesezeichen.h"
#include "report/Seiten.h"

#include <QByteArray>

namespace zv::bericht {

// Appends the list's outline to `pdf` (the bytes of QPdfWriter for exactly the list's
// pages) as an incremental update. Entries nest by level; each points at its page and
// height. False, with `pdf` unchanged, when the file is not laid out as expected.
bool gliederungAnhaengen(QByteArray& pdf, const Seitenliste& l);
// The list's outline entries with their pages and heights.
std::vector<Lesezeichen> gliederungLesezeichen(const Seitenliste& l);

}  // namespace zv::bericht
