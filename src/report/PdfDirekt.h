#pragma once
// The prepared pages written straight into PDF content streams: texts in the fonts'
// own glyphs (each face embedded once, as a subset), lines and rectangles as path
// operators, each picture once as an image drawn wherever it recurs. Painting every
// primitive through QPdfWriter shapes each text again and is several times slower on
// a journal of thousands of pages.
#include "common/Zieldatei.h"
#include "report/Export.h"

#include <memory>
#include <optional>

namespace zv::bericht {

// The whole file, laid out the way the outline writer expects (one cross-reference
// section, catalog and page tree as plain objects). None when the list holds something
// this writer does not draw the same way as the painter (a character its font lacks,
// a style the font only imitates, a transparent colour): the caller then paints the
// pages.
std::optional<QByteArray> pdfDirekt(const Seitenliste& l, const PdfAngaben& angaben, const QByteArray& xmp);

// The same file written while the list is laid out page by page (aufbereitenSeitenweise):
// each finished page goes to `ziel` with a few others, fonts, pictures, page tree and outline
// after the last. The bytes are those pdfDirekt writes for the whole list with its outline.
// False from `seite` when this writer cannot draw the page or the target refused the bytes:
// the caller then drops the target and paints the pages.
class PdfStrom {
 public:
  PdfStrom(const Seitenliste& l, Zieldatei& ziel);  // `l` is the list being laid out
  ~PdfStrom();
  bool seite(size_t i);
  bool abschliessen(const PdfAngaben& angaben, const QByteArray& xmp);

 private:
  struct Zustand;
  std::unique_ptr<Zustand> d;
};

}  // namespace zv::bericht
