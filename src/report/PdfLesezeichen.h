#pragma once
// The outline (bookmarks) of a PDF written by QPdfWriter, which cannot write one itself.
// Qt Core only, so that the build's help renderer shares it with the report library.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace zv::bericht {

struct Lesezeichen {
  QString text;
  int ebene = 1;
  int seite = 0;  // 0-based
  // Points above the page's bottom edge; none: the viewer keeps its position on the page.
  std::optional<double> oberkante;
};

// A PDF text string in UTF-16 with byte-order mark, as hex: safe for every character.
QByteArray pdfText(const QString& t);

// Appends the outline to `pdf` (the bytes of QPdfWriter) as an incremental update.
// Entries nest by level; each points at its page. With `seitenzahl` given, the file
// must have that many pages. False, with `pdf` unchanged, when the file is not laid
// out as expected.
bool lesezeichenAnhaengen(QByteArray& pdf, const std::vector<Lesezeichen>& eintraege, int seitenzahl = -1);

// What the update needs to know of the file it is appended to.
struct PdfEnde {
  qsizetype groesse = 0;   // bytes of the file so far
  int objekte = 0;         // the trailer's /Size
  int wurzel = 0, info = -1;
  qsizetype xref = 0;      // where the last cross-reference section starts
  QByteArray katalog;      // the catalog's dictionary without its brackets
  QList<int> seiten;       // the pages' object numbers in order
};
// The bytes lesezeichenAnhaengen appends (at least one entry).
QByteArray lesezeichenAnhang(const PdfEnde& ende, const std::vector<Lesezeichen>& eintraege);

}  // namespace zv::bericht
