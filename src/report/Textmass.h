#pragma once
// Text measured at the layout's reference resolution: fonts and looks of template
// objects, lines broken and texts fitted into their cells.
#include "report/Seiten.h"

#include <QFontMetricsF>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zv::bericht {

// A character the painter sets as its own glyph, one after the other from left to right.
// Marks, invisible format characters, right-to-left and joining scripts are shaped.
bool einzelnGesetzt(QChar c);

// A font's metrics with a quick way to a text's width. A text of plain characters (each one
// glyph of the font itself, set left to right, no marks) is exactly as wide as the shaper
// makes it: its glyphs' advances and the letter spacing added up in the same fixed-point
// units. Anything else is shaped. A journal measures millions of amounts, dates and names;
// shaping each of them was most of its layout time.
// Made from a font, the metrics are the reference ones and what was measured is kept per font
// for every layout of the thread (the same texts come back page after page and report after
// report); a Textmetrik is used in the thread that made it.
class Textmetrik {
 public:
  Textmetrik(const QFontMetricsF& fm);  // NOLINT: stands in wherever the metrics did
  explicit Textmetrik(const QFont& f);
  double horizontalAdvance(QStringView text) const;
  double horizontalAdvance(const QString& text) const { return horizontalAdvance(QStringView(text)); }
  double horizontalAdvance(QChar c) const { return m_fm.horizontalAdvance(c); }
  // The width in 1/64 pixel of a text of plain characters (none when it is shaped): the
  // widths of pieces add up to the width of the pieces joined.
  std::optional<qint64> einfacheBreite(QStringView text) const;
  QString elidedText(const QString& text, Qt::TextElideMode modus, qreal breite) const {
    return m_fm.elidedText(text, modus, breite);
  }
  qreal lineSpacing() const { return m_fm.lineSpacing(); }

  struct Gemessen;  // advances and shaped widths of one font

 private:
  static constexpr char16_t Tabellenende = 0x2200;  // Latin, punctuation, currency signs
  static constexpr qint32 Offen = -1, Geformt = -2;
  QFontMetricsF m_fm;
  std::shared_ptr<Gemessen> m_g;
  double geformt(QStringView text) const;
};

// Font metrics at the fixed reference resolution used for all layout.
QFontMetricsF referenzMetrik(const QFont& f);
inline constexpr double ReferenzDpi = 600.0;
QFont schriftFont(const Schrift& s);
// The look of a template object; an image object adds its picture to `bilder`.
Stil stilVon(const Objekt& o, std::vector<QImage>& bilder);

// Fits a one-line text into `breite` (1/100 mm, the cell without its margins): a number
// that is too wide becomes the overflow mark, a text is shortened with "…". Returns the
// text to print; `beschnitten` tells whether it was changed.
QString einpassen(const QString& text, bool zahl, int breite, const Textmetrik& fm, bool* beschnitten = nullptr);

// The designer's warning for a text object that the largest value it can print would not
// fit, even printed smaller (amounts up to -9.999.999.999,99, six-digit vouchers, account
// numbers, dates, page counts); empty when it fits. Texts without figures are shortened with
// "…" and get no warning.
QString schnittWarnung(const Objekt& o);

// Stored texts are padded with blanks to their column's width; the padding is no text and
// is not measured (a whole remark would end in "…").
void ohneEndblanks(QString& t);
// Breaks text into lines that fit the width (1/100 mm), at spaces, long words by character.
QStringList umbrechen(const QString& text, int breite, const Textmetrik& fm);
// The same lines joined by "\n" (a long text is not held once more as a list), their number
// in `zeilen`.
QString umbrochen(const QString& text, int breite, const Textmetrik& fm, qsizetype* zeilen);

}  // namespace zv::bericht
