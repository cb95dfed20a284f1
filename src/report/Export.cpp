/*
 * Writes a laid-out report (Seitenliste) in one of the export formats. PDF, JPG and BMP go to
 * their own writers. Every other format starts from tabelle, which rebuilds rows from the
 * positioned text on the pages and columns from the template's column edges. Each writer then
 * renders that table as CSV, fixed-width text, HTML, RTF, SpreadsheetML or an XLSX workbook
 * through libxlsxwriter. exportieren first asks the write guard about every file the format will
 * produce, then dispatches; formats built in memory are written last through dateiSchreiben, with
 * HTML's PNG pictures before the page.
 */
#include "report/Export.h"

#include "common/Codec1252.h"
#include "common/Dateischreiben.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <xlsxwriter.h>

namespace zv::bericht {

namespace {

// ---------- the table every structural format is built from ----------

struct Zelle {
  int von = 0, bis = 1;  // kept columns [von, bis)
  QString text;
  // The value behind the printed text; its kind decides between number, date and text cells.
  Roh roh;
  // Points into the list's styles, so a cell lives no longer than its Seitenliste.
  const Stil* stil = nullptr;
  // -1 when the cell holds no picture.
  int bild = -1;
  bool fett() const { return stil && stil->font.bold(); }
  bool rechts() const { return stil && stil->h == HAusrichtung::Rechts; }
  // An empty printed text is never a number cell, whatever its raw kind.
  bool zahl() const {
    return !text.isEmpty() && (roh.art == Wert::Art::Geld || roh.art == Wert::Art::Ganz || roh.art == Wert::Art::Zahl);
  }
};

struct Zeile {
  BandArt band = BandArt::Daten;
  std::vector<Zelle> zellen;
};

struct Tabelle {
  std::vector<int> links;  // left edge of each kept column (1/100 mm on the page)
  int rechts = 0;          // right edge of the last column
  std::vector<Zeile> zeilen;
  int spalten() const { return int(links.size()); }
  // Width up to the next kept edge, or to rechts for the last column.
  int breite(int c) const { return (size_t(c + 1) < links.size() ? links[size_t(c + 1)] : rechts) - links[size_t(c)]; }
};

// Each printed band instance (each line of it, when its objects stand on several lines)
// becomes one row; the template's text edges become the columns. Pictures only count where
// the format can show them: elsewhere a mark such as the receipt clip would add an empty cell or
// a blank before the text that shares its column.
Tabelle tabelle(const Seitenliste& l, bool mitBildern = false) {
  Tabelle t;
  const std::vector<int>& kanten = l.spaltenKanten;
  // Fewer than two edges give no column and an empty table.
  if (kanten.size() < 2) return t;
  const int n = int(kanten.size()) - 1;
  // Maps x to the column whose edge is the last at or left of x, clamped: edges 0, 2000, 5000,
  // 9000 give x 2500 → column 1, 9500 → 2, -10 → 0.
  auto spalte = [&](int x) {
    const auto it = std::upper_bound(kanten.begin(), kanten.end(), x);
    return std::clamp(int(it - kanten.begin()) - 1, 0, n - 1);
  };
  // Cells in original column indices with their x, before unused columns are dropped.
  struct RZelle {
    int von, bis, x;
    QString text;
    Roh roh;
    const Stil* stil;
    int bild;
  };
  struct RZeile {
    BandArt band = BandArt::Daten;
    std::vector<RZelle> z;
  };
  std::vector<RZeile> roh;
  std::vector<bool> benutzt(size_t(n), false);
  std::map<int, RZeile> instanz;  // lines of the current instance by y
  // Moves the finished instance's lines out top to bottom, since the map is sorted by y, and skips
  // empty ones.
  auto abschliessen = [&] {
    for (auto& [y, r] : instanz)
      if (!r.z.empty()) roh.push_back(std::move(r));
    instanz.clear();
  };
  // a text shortened on paper goes whole into the table
  std::map<std::pair<int, int>, const QString*> voll;
  // Keyed by page and primitive index, the same pair looked up below for primitives flagged as
  // shortened.
  for (const Beschnitt& b : l.beschnitte) voll[{b.seite, b.prim}] = &b.voll;
  for (size_t si = 0; si < l.seiten.size(); ++si) {
    const Seite& s = l.seiten[si];
    qint32 aktuell = -1;
    for (size_t pi = 0; pi < s.prims.size(); ++pi) {
      const Primitiv& p = s.prims[pi];
      // Primitives flagged as repetitions are left out, so each appears once in the table.
      if (p.flags & FlagWiederholung) continue;
      // Only text, and pictures when asked for, become cells; nothing else does.
      if (p.art != PrimArt::Text && (p.art != PrimArt::Bild || !mitBildern)) continue;
      // A new instance id closes the rows of the previous one; each page end closes them too, so
      // an instance split across pages yields separate rows.
      if (p.instanz != aktuell) {
        abschliessen();
        aktuell = p.instanz;
      }
      QString text;
      if (p.art == PrimArt::Text) {
        const auto it = (p.flags & FlagBeschnitten) ? voll.find({int(si), int(pi)}) : voll.end();
        text = it != voll.end() ? it->second->trimmed() : s.text(p).trimmed().toString();
      }
      // The cell starts in the column of its left edge and ends after the column of its right
      // edge, at least 1 wide: x 2500 and width 3000 end at 5499, both in column 1, so von 1, bis
      // 2.
      RZelle z{spalte(p.x), spalte(p.x + std::max(1, p.b) - 1) + 1, p.x, std::move(text), p.roh, &l.stile[p.stil],
               p.art == PrimArt::Bild ? l.stile[p.stil].bild : -1};
      // Empty texts without a picture are dropped before they can mark a column as used.
      if (z.text.isEmpty() && z.bild < 0) continue;
      // Only start columns count: a column that wider cells merely cross is dropped below.
      benutzt[size_t(z.von)] = true;
      RZeile& r = instanz[p.y];
      r.band = p.band;
      r.z.push_back(std::move(z));
    }
    abschliessen();
  }
  // 2. drop columns in which no cell starts
  std::vector<int> davor(size_t(n) + 1, 0);
  // davor[c] counts the kept columns before c and maps old indices to new: used {true, false,
  // true} give davor {0, 1, 1, 2}, so old column 2 becomes 1.
  for (int c = 0; c < n; ++c) {
    davor[size_t(c) + 1] = davor[size_t(c)] + (benutzt[size_t(c)] ? 1 : 0);
    if (benutzt[size_t(c)]) t.links.push_back(kanten[size_t(c)]);
  }
  t.rechts = kanten.back();
  // No used column means no rows at all.
  if (t.links.empty()) return t;
  for (RZeile& r : roh) {
    // Stable, so cells with equal x keep their order on the page.
    std::stable_sort(r.z.begin(), r.z.end(), [](const RZelle& a, const RZelle& b) { return a.x < b.x; });
    Zeile z;
    z.band = r.band;
    for (RZelle& rz : r.z) {
      const int von = davor[size_t(rz.von)];
      // A span whose end column was dropped can map onto its own start; it keeps at least one
      // column.
      const int bis = std::max(von + 1, davor[size_t(rz.bis)]);
      // Two cells starting in the same kept column join with a blank, and the joined cell is text,
      // never a number.
      if (!z.zellen.empty() && z.zellen.back().von == von) {
        Zelle& vorher = z.zellen.back();
        vorher.text += QLatin1Char(' ') + rz.text;
        vorher.roh.art = Wert::Art::Text;
        continue;
      }
      // A previous cell reaching into this one's start is cut back, so cells never overlap.
      if (!z.zellen.empty() && z.zellen.back().bis > von) z.zellen.back().bis = von;
      Zelle c;
      c.von = von;
      c.bis = bis;
      c.text = rz.text;
      c.roh = rz.roh;
      c.stil = rz.stil;
      c.bild = rz.bild;
      z.zellen.push_back(std::move(c));
    }
    t.zeilen.push_back(std::move(z));
  }
  return t;
}

// A worksheet's name: the report's title without the characters a spreadsheet refuses there,
// at most 31 characters.
QString blattName(const QString& titel) {
  QString n;
  for (QChar c : titel)
    if (!QStringLiteral("[]:*?/\\").contains(c)) n += c;
  // Trimmed, cut to 31 and trimmed again so a blank at the cut does not end the name; a leading
  // apostrophe is removed too, and nothing left gives "Bericht".
  n = n.trimmed().left(31).trimmed();
  if (n.startsWith(QLatin1Char('\''))) n.remove(0, 1);
  return n.isEmpty() ? QStringLiteral("Bericht") : n;
}

// Amounts for the spreadsheet-like formats: no thousands separators.
QString ohneTausender(const Zelle& z) {
  // Anything but a number keeps its printed text.
  if (!z.zahl()) return z.text;
  QString f = z.stil ? z.stil->format : QString();
  // Drops the thousands part of the pattern: "#.##0,00" becomes "0,00".
  f.remove(QStringLiteral("#.##"));
  return formatieren(z.roh.wert(), f, false);
}

// "1234.5" for XML number cells.
QString punktZahl(const Roh& r) {
  switch (r.art) {
    case Wert::Art::Ganz: return QString::number(r.ganz);
    // Money is held in ten-thousandths: ganz -12345000 gives "1234.5000", trimmed to "-1234.5"; 0
    // gives "0".
    case Wert::Art::Geld: {
      const bool neg = r.ganz < 0;
      // Negating in unsigned arithmetic also covers the most negative value.
      const quint64 a = neg ? -quint64(r.ganz) : quint64(r.ganz);
      QString s = QString::number(a / 10000) + QLatin1Char('.') + QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
      while (s.endsWith(QLatin1Char('0'))) s.chop(1);
      if (s.endsWith(QLatin1Char('.'))) s.chop(1);
      return neg ? QLatin1Char('-') + s : s;
    }
    // Up to 15 significant digits; every other kind gives an empty string.
    case Wert::Art::Zahl: return QString::number(r.zahl, 'g', 15);
    default: return {};
  }
}

QString excelFormat(const Stil* st) {
  const QString f = st ? st->format : QString();
  if (f.isEmpty()) return {};
  // Date patterns pass unchanged.
  if (f.startsWith(QLatin1String("dd")) || f.startsWith(QLatin1String("mm")) || f == QLatin1String("yyyy")) return f;
  QString e = f;
  // German separators swapped through a placeholder: "#.##0,00" → "####0,00" → "####0.00" →
  // "#,##0.00".
  e.replace(QLatin1Char('.'), QLatin1Char('#'));  // placeholder
  e.replace(QLatin1Char(','), QLatin1Char('.'));
  e.replace(QStringLiteral("####"), QStringLiteral("#,##"));
  return e;
}

QByteArray crlf(const QStringList& zeilen) {
  QString s;
  // Every line, the last included, ends in CRLF.
  for (const QString& z : zeilen) s += z + QStringLiteral("\r\n");
  return toCp1252(s);
}

QString rtfText(const QString& s) {
  QString o;
  for (const QChar c : s) {
    const ushort u = c.unicode();
    // RTF control characters get a backslash, and line breaks become \line.
    if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
      o += QLatin1Char('\\');
      o += c;
    } else if (c == QLatin1Char('\n')) {
      o += QStringLiteral("\\line ");
    } else if (u < 128) {
      o += c;
    } else if (isCp1252(c)) {
      // A character in Windows-1252 becomes a hex escape of its byte.
      const QByteArray b = toCp1252(QString(c));
      o += QStringLiteral("\\'%1").arg(uchar(b[0]), 2, 16, QLatin1Char('0'));
    } else {
      o += QStringLiteral("\\u%1?").arg(qint16(u));
    }
  }
  return o;
}

// 1440 twips and 2540 hundredths of a millimetre per inch: 2540 → 1440, 1000 → 567.
int twips(int hundertstelMm) { return int(std::lround(hundertstelMm * 1440.0 / 2540.0)); }

}  // namespace

QString dateiendung(Exportformat format) {
  switch (format) {
    case Exportformat::Pdf: return QStringLiteral("pdf");
    case Exportformat::Xml: return QStringLiteral("xml");
    case Exportformat::Rtf: return QStringLiteral("rtf");
    case Exportformat::Csv: return QStringLiteral("csv");
    case Exportformat::Txt: return QStringLiteral("txt");
    case Exportformat::Jpg: return QStringLiteral("jpg");
    case Exportformat::Bmp: return QStringLiteral("bmp");
    case Exportformat::Html: return QStringLiteral("html");
    case Exportformat::Xlsx: return QStringLiteral("xlsx");
  }
  return {};
}

// Every row has one field per kept column; a cell fills its start column, and the columns it spans
// stay empty.
QByteArray alsCsv(const Seitenliste& l) {
  const Tabelle t = tabelle(l);
  QStringList out;
  for (const Zeile& z : t.zeilen) {
    QStringList felder(t.spalten());
    for (const Zelle& c : z.zellen) {
      QString f = ohneTausender(c);
      // Quoted only when needed, with quotes doubled and inner line breaks as CRLF.
      if (f.contains(QLatin1Char(';')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
          f.contains(QLatin1Char('\r'))) {
        f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        f.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        f = QLatin1Char('"') + f + QLatin1Char('"');
      }
      felder[c.von] = f;
    }
    out << felder.join(QLatin1Char(';'));
  }
  return crlf(out);
}

QByteArray alsTxt(const Seitenliste& l) {
  const Tabelle t = tabelle(l);
  const int n = t.spalten();
  std::vector<int> breite(size_t(n), 0);
  // Line breaks become blanks so each row stays on one line.
  auto einzeilig = [](const QString& s) { return QString(s).replace(QLatin1Char('\n'), QLatin1Char(' ')); };
  // First pass: single-column cells set the column widths.
  for (const Zeile& z : t.zeilen)
    for (const Zelle& c : z.zellen)
      if (c.bis - c.von == 1) breite[size_t(c.von)] = std::max(breite[size_t(c.von)], int(einzeilig(c.text).size()));
  for (const Zeile& z : t.zeilen)
    for (const Zelle& c : z.zellen)
      if (c.bis - c.von > 1) {
        // Second pass: a wider cell counts its columns plus the separators between them and widens
        // its last column by what is missing; widths 5 and 4 give room 10, so a 13-character text
        // adds 3.
        int summe = c.bis - c.von - 1;
        for (int i = c.von; i < c.bis; ++i) summe += breite[size_t(i)];
        const int fehlt = int(einzeilig(c.text).size()) - summe;
        if (fehlt > 0) breite[size_t(c.bis - 1)] += fehlt;
      }
  std::vector<int> pos(size_t(n) + 1, 0);
  // pos[i] is where column i starts; each column is followed by one blank.
  for (int i = 0; i < n; ++i) pos[size_t(i) + 1] = pos[size_t(i)] + breite[size_t(i)] + 1;
  QStringList out;
  for (const Zeile& z : t.zeilen) {
    QString zeile(pos[size_t(n)], QLatin1Char(' '));
    bool leer = true;
    for (const Zelle& c : z.zellen) {
      const QString text = einzeilig(c.text);
      if (text.trimmed().isEmpty()) continue;
      leer = false;
      const int w = pos[size_t(c.bis)] - pos[size_t(c.von)] - 1;
      int x = pos[size_t(c.von)];
      // Numbers and right-aligned cells go to the right end and centred cells move by half the
      // spare room; the widths above make every text fit.
      if (c.zahl() || c.rechts()) x += std::max(0, w - int(text.size()));
      else if (c.stil && c.stil->h == HAusrichtung::Mitte) x += std::max(0, (w - int(text.size())) / 2);
      zeile.replace(x, text.size(), text);
    }
    // Rows with only blank cells are left out, and trailing blanks are removed.
    if (leer) continue;
    while (zeile.endsWith(QLatin1Char(' '))) zeile.chop(1);
    out << zeile;
  }
  return crlf(out);
}

QByteArray alsHtml(const Seitenliste& l, const QString& bildName) {
  // Pictures take part only when bildName is given, which exportieren does only when the list has
  // pictures.
  const Tabelle t = tabelle(l, !bildName.isEmpty());
  QString h;
  h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
           .arg(l.titel.toHtmlEscaped());
  h += QStringLiteral("<style>table{border-collapse:collapse;font-family:'DejaVu Sans',sans-serif;font-size:9pt}"
                      "td{padding:1px 4px;vertical-align:top}.r{text-align:right}.m{text-align:center}.b{font-weight:bold}</style>\n");
  h += QStringLiteral("</head>\n<body>\n<table>\n");
  for (const Zeile& z : t.zeilen) {
    h += QStringLiteral("<tr>");
    int c = 0;
    for (const Zelle& zelle : z.zellen) {
      // A gap before the cell becomes one empty cell, spanning the gap when it is wider than one
      // column.
      if (zelle.von == c + 1) h += QStringLiteral("<td></td>");
      else if (zelle.von > c) h += QStringLiteral("<td colspan=\"%1\"></td>").arg(zelle.von - c);
      QStringList klassen;
      if (zelle.zahl() || zelle.rechts()) klassen << QStringLiteral("r");
      else if (zelle.stil && zelle.stil->h == HAusrichtung::Mitte) klassen << QStringLiteral("m");
      if (zelle.fett()) klassen << QStringLiteral("b");
      h += QStringLiteral("<td");
      if (zelle.bis - zelle.von > 1) h += QStringLiteral(" colspan=\"%1\"").arg(zelle.bis - zelle.von);
      if (!klassen.isEmpty()) h += QStringLiteral(" class=\"%1\"").arg(klassen.join(QLatin1Char(' ')));
      h += QLatin1Char('>');
      // The name matches zieldateien: the base name, an underscore and the picture index counted
      // from 1, in the HTML file's folder.
      if (zelle.bild >= 0 && !bildName.isEmpty())
        h += QStringLiteral("<img src=\"%1_%2.png\" alt=\"\">").arg(bildName.toHtmlEscaped()).arg(zelle.bild + 1);
      else
        h += zelle.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
      h += QStringLiteral("</td>");
      c = zelle.bis;
    }
    h += QStringLiteral("</tr>\n");
  }
  h += QStringLiteral("</table>\n</body>\n</html>\n");
  return h.toUtf8();
}

QByteArray alsRtf(const Seitenliste& l) {
  const Tabelle t = tabelle(l);
  // Landscape when the page is wider than high.
  const bool quer = l.breite > l.hoehe;
  // The left margin is the first kept column's edge, so the cell boundaries below are measured
  // from it.
  const int x0 = t.links.empty() ? 0 : t.links.front();
  QString r;
  r += QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\r\n");
  // Top and bottom margins of 567 twips (10 mm); \fs18 is 9 pt, counted in half points.
  r += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt567\\margb567%4\\f0\\fs18\r\n")
           .arg(twips(l.breite)).arg(twips(l.hoehe)).arg(twips(x0)).arg(quer ? QStringLiteral("\\landscape") : QString());
  for (const Zeile& z : t.zeilen) {
    // cells: the template's spans, gaps filled with empty cells
    struct C {
      int von, bis;
      const Zelle* z;
    };
    std::vector<C> cs;
    int c = 0;
    for (const Zelle& zelle : z.zellen) {
      // Gaps before cells and after the last one are filled with empty cells, so every row covers
      // all columns.
      if (zelle.von > c) cs.push_back({c, zelle.von, nullptr});
      cs.push_back({zelle.von, zelle.bis, &zelle});
      c = zelle.bis;
    }
    if (c < t.spalten()) cs.push_back({c, t.spalten(), nullptr});
    r += QStringLiteral("\\trowd\\trgaph57");
    for (const C& x : cs) {
      const int rechts = size_t(x.bis) < t.links.size() ? t.links[size_t(x.bis)] : t.rechts;
      // \cellx takes each cell's right boundary.
      r += QStringLiteral("\\cellx%1").arg(twips(rechts - x0));
    }
    r += QStringLiteral("\r\n");
    for (const C& x : cs) {
      r += QStringLiteral("\\pard\\intbl");
      if (x.z) {
        r += (x.z->zahl() || x.z->rechts()) ? QStringLiteral("\\qr ")
             : (x.z->stil && x.z->stil->h == HAusrichtung::Mitte) ? QStringLiteral("\\qc ")
                                                                  : QStringLiteral("\\ql ");
        const QString text = rtfText(x.z->text);
        r += x.z->fett() ? QStringLiteral("{\\b %1}").arg(text) : text;
      } else {
        // An empty cell still gets a blank.
        r += QLatin1Char(' ');
      }
      r += QStringLiteral("\\cell\r\n");
    }
    r += QStringLiteral("\\row\r\n");
  }
  r += QStringLiteral("}\r\n");
  return r.toLatin1();  // all text above is 7-bit: everything else is escaped
}

QByteArray alsSpreadsheetMl(const Seitenliste& l) {
  const Tabelle t = tabelle(l);
  auto esc = [](const QString& s) {
    QString o = s.toHtmlEscaped();
    o.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    return o;
  };
  // styles: number format x bold
  std::map<std::pair<QString, bool>, QString> stile;
  // One style per pair of number format and bold, numbered s1, s2, … in order of first use; the
  // rows are built first because the styles must precede them in the file.
  auto stilId = [&](const QString& format, bool fett) {
    const auto key = std::make_pair(format, fett);
    auto it = stile.find(key);
    if (it == stile.end()) it = stile.emplace(key, QStringLiteral("s%1").arg(stile.size() + 1)).first;
    return it->second;
  };
  QString rows;
  for (const Zeile& z : t.zeilen) {
    rows += QStringLiteral("   <Row>\n");
    int c = 0;
    for (const Zelle& zelle : z.zellen) {
      rows += QStringLiteral("    <Cell");
      // ss:Index is 1-based and needed only when a cell does not directly follow the previous one.
      if (zelle.von != c) rows += QStringLiteral(" ss:Index=\"%1\"").arg(zelle.von + 1);
      // MergeAcross counts the columns added to the first: a cell over 3 columns gives 2.
      if (zelle.bis - zelle.von > 1) rows += QStringLiteral(" ss:MergeAcross=\"%1\"").arg(zelle.bis - zelle.von - 1);
      QString typ = QStringLiteral("String"), wert = esc(zelle.text), format;
      if (zelle.zahl()) {
        typ = QStringLiteral("Number");
        wert = punktZahl(zelle.roh);
        format = excelFormat(zelle.stil);
      } else if (zelle.roh.art == Wert::Art::Datum && !zelle.text.isEmpty()) {
        // Dates are written as ISO dates at midnight and shown as dd.mm.yyyy.
        typ = QStringLiteral("DateTime");
        wert = zelle.roh.wert().datum().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
        format = QStringLiteral("dd.mm.yyyy");
      }
      // Plain cells get no StyleID and so use Default.
      if (!format.isEmpty() || zelle.fett()) rows += QStringLiteral(" ss:StyleID=\"%1\"").arg(stilId(format, zelle.fett()));
      rows += QStringLiteral("><Data ss:Type=\"%1\">%2</Data></Cell>\n").arg(typ, wert);
      c = zelle.bis;
    }
    rows += QStringLiteral("   </Row>\n");
  }
  QString x;
  x += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n");
  x += QStringLiteral("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
                      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n");
  x += QStringLiteral(" <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"><Title>%1</Title></DocumentProperties>\n").arg(esc(l.titel));
  x += QStringLiteral(" <Styles>\n  <Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"DejaVu Sans\" ss:Size=\"9\"/></Style>\n");
  for (const auto& [key, id] : stile) {
    x += QStringLiteral("  <Style ss:ID=\"%1\">").arg(id);
    if (key.second) x += QStringLiteral("<Font ss:FontName=\"DejaVu Sans\" ss:Size=\"9\" ss:Bold=\"1\"/>");
    if (!key.first.isEmpty()) x += QStringLiteral("<NumberFormat ss:Format=\"%1\"/>").arg(esc(key.first));
    x += QStringLiteral("</Style>\n");
  }
  x += QStringLiteral(" </Styles>\n <Worksheet ss:Name=\"%1\">\n  <Table>\n").arg(esc(blattName(l.titel)));
  for (int c = 0; c < t.spalten(); ++c)
    x += QStringLiteral("   <Column ss:Width=\"%1\"/>\n").arg(QString::number(t.breite(c) * 72.0 / 2540.0, 'f', 1));
  x += rows;
  x += QStringLiteral("  </Table>\n </Worksheet>\n</Workbook>\n");
  return x.toUtf8();
}

namespace {

ExportErgebnis xlsxSchreiben(const Seitenliste& l, const QString& datei, const Schreibschutz& schutz) {
  ExportErgebnis e;
  // The guard and the target check run before anything is built.
  if (e.fehler = schutz.abgelehnt(datei); !e.fehler.isEmpty()) return e;
  if (e.fehler = zielUngeeignet(datei); !e.fehler.isEmpty()) return e;
  const QString meldungKopf = QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden.\r").arg(QDir::toNativeSeparators(datei));
  // The library writes by name: into a private folder, from there onto the target through its folder.
  QTemporaryDir privat;
  // Without a private folder nothing is written.
  if (!privat.isValid()) {
    e.fehler = meldungKopf + QStringLiteral("Der Ordner für Zwischendateien ist nicht beschreibbar.");
    return e;
  }
  const QString zwischen = privat.filePath(QStringLiteral("mappe.xlsx"));
  const QByteArray pfad = QFile::encodeName(zwischen);
  const Tabelle t = tabelle(l);
  lxw_workbook* wb = workbook_new(pfad.constData());
  if (!wb) {
    e.fehler = meldungKopf + QStringLiteral("Die Arbeitsmappe konnte nicht angelegt werden.");
    return e;
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, blattName(l.titel).toUtf8().constData());
  std::map<std::pair<QString, bool>, lxw_format*> formate;
  // Formats are shared per pair of format string and bold; a plain cell gets none.
  auto format = [&](const QString& f, bool fett) -> lxw_format* {
    if (f.isEmpty() && !fett) return nullptr;
    auto& x = formate[{f, fett}];
    if (!x) {
      x = workbook_add_format(wb);
      if (fett) format_set_bold(x);
      if (!f.isEmpty()) format_set_num_format(x, f.toUtf8().constData());
    }
    return x;
  };
  // Column widths are hundredths of a millimetre divided by 190, e.g. 1900 → 10.0.
  for (int c = 0; c < t.spalten(); ++c) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), t.breite(c) / 190.0, nullptr);
  // Index of the last column-header row, if any; panes are frozen below it.
  int kopfzeile = -1;
  for (size_t r = 0; r < t.zeilen.size(); ++r) {
    const Zeile& z = t.zeilen[r];
    if (z.band == BandArt::Spaltenkopf) kopfzeile = int(r);
    for (const Zelle& c : z.zellen) {
      const lxw_row_t row = lxw_row_t(r);
      const lxw_col_t col = lxw_col_t(c.von);
      lxw_format* f = nullptr;
      if (c.zahl()) f = format(excelFormat(c.stil), c.fett());
      else if (c.roh.art == Wert::Art::Datum && !c.text.isEmpty()) f = format(QStringLiteral("dd.mm.yyyy"), c.fett());
      else f = format({}, c.fett());
      // The merged range is created first, and the value is then written into its first cell with
      // the same format.
      if (c.bis - c.von > 1) worksheet_merge_range(ws, row, col, row, lxw_col_t(c.bis - 1), "", f);
      if (c.zahl()) {
        worksheet_write_number(ws, row, col, c.roh.wert().alsDouble(), f);
      } else if (c.roh.art == Wert::Art::Datum && !c.text.isEmpty()) {
        const QDate d = c.roh.wert().datum();
        // Dates go in at midnight.
        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0.0};
        worksheet_write_datetime(ws, row, col, &dt, f);
      } else {
        worksheet_write_string(ws, row, col, c.text.toUtf8().constData(), f);
      }
    }
  }
  if (kopfzeile >= 0) worksheet_freeze_panes(ws, lxw_row_t(kopfzeile + 1), 0);
  // workbook_close writes the file; its error code goes into the message.
  const lxw_error fehler = workbook_close(wb);
  if (fehler != LXW_NO_ERROR) {
    e.fehler = meldungKopf + QStringLiteral("Beim Schreiben ist ein Fehler aufgetreten (%1).")
                                 .arg(QString::fromUtf8(lxw_strerror(fehler)));
    return e;
  }
  QFile fertig(zwischen);
  if (!fertig.open(QIODevice::ReadOnly)) {
    e.fehler = meldungKopf + QStringLiteral("Die Zwischendatei kann nicht gelesen werden.");
    return e;
  }
  // The finished bytes replace the target through dateiErsetzen; the private folder is removed
  // when privat goes out of scope.
  if (!dateiErsetzen(datei, fertig.readAll(), &e.fehler, schutz)) return e;
  e.ok = true;
  e.dateien << datei;
  return e;
}

}  // namespace

QStringList zieldateien(const Seitenliste& l, Exportformat format, const QString& datei) {
  const QFileInfo fi(datei);
  // Numbered files in the target's folder: "bericht.html" with two pictures gives bericht_1.png,
  // bericht_2.png and bericht.html last.
  const auto reihe = [&](size_t anzahl, const QString& endung) {
    QStringList namen;
    for (size_t i = 0; i < anzahl; ++i)
      namen << fi.dir().filePath(QStringLiteral("%1_%2.%3").arg(fi.completeBaseName()).arg(i + 1).arg(endung));
    return namen;
  };
  switch (format) {
    // One file per page for JPG and BMP.
    case Exportformat::Jpg: return reihe(l.seiten.size(), QStringLiteral("jpg"));
    case Exportformat::Bmp: return reihe(l.seiten.size(), QStringLiteral("bmp"));
    case Exportformat::Html: return reihe(l.bilder.size(), QStringLiteral("png")) << datei;
    default: return {datei};
  }
}

ExportErgebnis exportieren(const Seitenliste& l, Exportformat format, const QString& datei, const PdfAngaben& angaben,
                           const Schreibschutz& schutz) {
  ExportErgebnis e;
  // The guard checks every file the format will produce before anything is written.
  if (e.fehler = schutz.abgelehnt(zieldateien(l, format, datei)); !e.fehler.isEmpty()) return e;
  QByteArray inhalt;
  switch (format) {
    // These formats write their own files and return their own results.
    case Exportformat::Pdf: return pdfSchreiben(l, datei, angaben, schutz);
    case Exportformat::Jpg:
    case Exportformat::Bmp: return bilderSchreiben(l, datei, format, schutz);
    case Exportformat::Xlsx: return xlsxSchreiben(l, datei, schutz);
    case Exportformat::Csv: inhalt = alsCsv(l); break;
    case Exportformat::Txt: inhalt = alsTxt(l); break;
    case Exportformat::Rtf: inhalt = alsRtf(l); break;
    case Exportformat::Xml: inhalt = alsSpreadsheetMl(l); break;
    case Exportformat::Html: {
      const QStringList bilder = zieldateien(l, format, datei);
      // With no pictures the name is empty, and alsHtml leaves pictures out.
      inhalt = alsHtml(l, l.bilder.empty() ? QString() : QFileInfo(datei).completeBaseName());
      for (size_t i = 0; i < l.bilder.size(); ++i) {
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        l.bilder[i].save(&b, "PNG");
        const QString& name = bilder[qsizetype(i)];
        // On failure the pictures written so far stay, and e.dateien lists them.
        if (!dateiSchreiben(name, png, schutz, &e.fehler)) return e;
        e.dateien << name;
      }
      break;
    }
  }
  // The main file comes last, after any pictures.
  if (!dateiSchreiben(datei, inhalt, schutz, &e.fehler)) return e;
  e.ok = true;
  e.dateien << datei;
  return e;
}

}  // namespace zv::bericht
