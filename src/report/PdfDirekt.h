#pragma once
// The prepared pages written straight into PDF content streams: texts in the fonts'
// own glyphs (each face embedded once, as a subset), lines and rectangles as path
// operators, each picture once as an image drawn wherever it recurs. Painting every
// primitive through QPdfWriter shapes each text again and is several times slower on
// a journal of thousands of pages.
#include "report/Export.h"

#include <optional>

namespace zv::bericht {

// The whole file, laid out the way the outline writer expects (one cross-reference
// section, catalog and page tree as plain objects). None when the list holds something
// this writer does not draw the same way as the painter (a character its font lacks,
// a style the font only imitates, a transparent colour): the caller then paints the
// pages.
std::optional<QByteArray> pdfDirekt(const Seitenliste& l, const PdfAngaben& angaben, const QByteArray& xmp);

}  // namespace zv::bericht
