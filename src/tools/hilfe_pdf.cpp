// Build step: renders the help documents from their HTML chapters (docs/hilfe) into the
// PDFs and the one-page HTML manual that an installation lays out in "Hilfe", and writes
// the resource list that compiles them into the program.
//
//   hilfe_pdf <source folder> <target folder>
//
// The source folder holds "dokumente.txt" (one line per output: file name, title, then
// the chapter files), the chapters and "bilder/". Headings h1/h2 become the table of
// contents; each page gets its number in the footer.
#include "report/PdfLesezeichen.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// One line of dokumente.txt: output file name, title and the chapter files in order.
struct Dokument {
  QString datei;
  QString titel;
  QStringList kapitel;
};

// A table-of-contents heading: level 1 or 2, its text, its page and its anchor, which may be
// empty.
struct Eintrag {
  int ebene;
  QString text;
  int seite;  // 0-based page within the body
  QString anker;
};

// Used both as the default style sheet of the laid-out documents and inside the HTML manual's
// <style>.
const char* const Stil = R"(
body { font-family: 'DejaVu Sans'; font-size: 10.5pt; color: #1e1e1e; }
h1 { font-size: 19pt; color: #8B0000; margin-top: 0px; margin-bottom: 10px; }
h2 { font-size: 14pt; color: #8B0000; margin-top: 16px; margin-bottom: 6px; }
h3 { font-size: 11.5pt; color: #5a0000; margin-top: 12px; margin-bottom: 4px; }
p { margin-top: 0px; margin-bottom: 7px; line-height: 125%; }
li { margin-bottom: 3px; }
td, th { padding: 3px; }
th { background-color: #FAF0E6; }
.hinweis { background-color: #FAF0E6; }
.bild { color: #505050; font-size: 9pt; }
)";

// Ends the process on a read error, so a missing chapter or list stops the whole build.
QString lesen(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "hilfe_pdf: cannot read %s\n", qPrintable(pfad));
    std::exit(1);
  }
  return QString::fromUtf8(f.readAll());
}

// Truncates the target; a write shorter than the content also counts as failure.
bool schreiben(const QString& pfad, const QByteArray& inhalt) {
  QFile f(pfad);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt) != inhalt.size()) {
    std::fprintf(stderr, "hilfe_pdf: cannot write %s\n", qPrintable(pfad));
    return false;
  }
  return true;
}

// A line "a.pdf | Title | k1.html k2.html" gives one document with two chapters; blank lines,
// lines starting with '#' and lines with fewer than three fields are skipped, and fields after the
// third are ignored.
QList<Dokument> dokumenteLesen(const QString& quelle) {
  QList<Dokument> liste;
  const QStringList zeilen = lesen(quelle + QStringLiteral("/dokumente.txt")).split(QLatin1Char('\n'));
  for (const QString& z : zeilen) {
    if (z.trimmed().isEmpty() || z.startsWith(QLatin1Char('#'))) continue;
    const QStringList teile = z.split(QLatin1Char('|'));
    if (teile.size() < 3) continue;
    liste.append({teile[0].trimmed(), teile[1].trimmed(), teile[2].split(QLatin1Char(' '), Qt::SkipEmptyParts)});
  }
  return liste;
}

// Anchor of a heading: the <a name> it carries in the source, else a name from its text.
QString ankerVon(const QTextBlock& b) {
  // Returns the first anchor name found in any fragment of the block, or an empty string when
  // there is none.
  for (auto it = b.begin(); !it.atEnd(); ++it) {
    const QStringList namen = it.fragment().charFormat().anchorNames();
    if (!namen.isEmpty()) return namen.first();
  }
  return QString();
}

class Setzer {
 public:
  // A4 at 300 dpi; the body height is the printable height minus the footer, both in device
  // pixels.
  explicit Setzer(QPdfWriter& w) : m_w(w) {
    m_w.setPageSize(QPageSize(QPageSize::A4));
    m_w.setPageMargins(QMarginsF(22, 20, 20, 22), QPageLayout::Millimeter);
    m_w.setResolution(300);
    const QRect r = m_w.pageLayout().paintRectPixels(m_w.resolution());
    m_breite = r.width();
    m_hoehe = r.height() - fussHoehe();
    // The documents are laid out in screen units (as for a window) and scaled onto the
    // page: a layout made directly at the writer's resolution loses blocks after tables.
    m_faktor = m_w.resolution() / 96.0;
  }
  // At 300 dpi this is 300*10/25 = 120 pixels.
  int fussHoehe() const { return m_w.resolution() * 10 / 25; }  // 10 mm
  // The page size is given in screen units: device pixels divided by m_faktor, which is 300/96 =
  // 3.125.
  void einrichten(QTextDocument& d, const QString& basis) const {
    d.setDefaultStyleSheet(QString::fromLatin1(Stil));
    d.setBaseUrl(QUrl::fromLocalFile(basis + QLatin1Char('/')));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(10.5);
    d.setDefaultFont(f);
    d.setPageSize(QSizeF(m_breite / m_faktor, m_hoehe / m_faktor));
  }
  int seiten(QTextDocument& d) const { return d.pageCount(); }
  // The layout stacks pages at the page height, so the block's top divided by that height gives
  // its 0-based page: a top of 2500 with a page height of 900 is page 2. The document must already
  // be laid out.
  int seiteVon(QTextDocument& d, const QTextBlock& b) const {
    const QRectF r = d.documentLayout()->blockBoundingRect(b);
    return static_cast<int>(r.top() / (m_hoehe / m_faktor));
  }
  // Paints every page of `d`, numbering them from `ersteNummer`.
  void drucken(QPainter& p, QTextDocument& d, int ersteNummer, bool& erste, const QString& fuss) {
    // `erste` is shared across calls, so a new page is started before every page except the very
    // first of the whole file.
    for (int s = 0; s < d.pageCount(); ++s) {
      if (!erste) m_w.newPage();
      erste = false;
      p.save();
      const double h = m_hoehe / m_faktor;
      // Scaling first and then shifting by s page heights in layout units puts page s at the top;
      // the clip keeps the neighbouring pages' content off it.
      p.scale(m_faktor, m_faktor);
      p.translate(0, -s * h);
      QAbstractTextDocumentLayout::PaintContext ctx;
      ctx.clip = QRectF(0, s * h, m_breite / m_faktor, h);
      p.setClipRect(ctx.clip);
      d.documentLayout()->draw(&p, ctx);
      p.restore();
      // The footer is drawn after restore(), in device pixels below the body: a rule at a quarter
      // of the footer height, then title and page number in its lower two thirds.
      QFont f(QStringLiteral("DejaVu Sans"));
      f.setPointSizeF(8.5);
      p.setFont(f);
      p.setPen(QColor(0x80, 0x80, 0x80));
      const QRect fussRect(0, m_hoehe + fussHoehe() / 3, m_breite, fussHoehe() * 2 / 3);
      p.drawLine(0, m_hoehe + fussHoehe() / 4, m_breite, m_hoehe + fussHoehe() / 4);
      p.drawText(fussRect, Qt::AlignLeft | Qt::AlignVCenter, fuss);
      p.drawText(fussRect, Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("Seite %1").arg(ersteNummer + s));
    }
  }

 private:
  QPdfWriter& m_w;
  int m_breite = 0;
  int m_hoehe = 0;
  double m_faktor = 1;
};

// Chapters are joined in the listed order. Picture paths are checked relative to the source
// folder, but only those written exactly as <img src="…">.
QString kapitelHtml(const QString& quelle, const QStringList& kapitel) {
  QString html;
  for (const QString& k : kapitel) {
    const QString text = lesen(quelle + QLatin1Char('/') + k);
    // A missing picture would leave a gap and upset the page layout.
    auto it = QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).globalMatch(text);
    while (it.hasNext()) {
      const QString bild = it.next().captured(1);
      if (!QFileInfo::exists(quelle + QLatin1Char('/') + bild)) {
        std::fprintf(stderr, "hilfe_pdf: %s: picture %s is missing\n", qPrintable(k), qPrintable(bild));
        std::exit(1);
      }
    }
    html += text + QLatin1Char('\n');
  }
  return html;
}

// Collects only level 1 and 2 headings with text; their page comes from seiteVon, so `d` must be
// laid out first.
QList<Eintrag> ueberschriften(QTextDocument& d, const Setzer& s) {
  QList<Eintrag> liste;
  for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
    const int ebene = b.blockFormat().headingLevel();
    if (ebene < 1 || ebene > 2 || b.text().trimmed().isEmpty()) continue;
    liste.append({ebene, b.text().trimmed(), s.seiteVon(d, b), ankerVon(b)});
  }
  return liste;
}

// The printed number is seite + 1 + versatz: a heading on body page 0 behind two contents pages
// shows as 3. Level 2 entries are indented by 60px and level 1 entries are bold.
QString inhaltsHtml(const QString& titel, const QList<Eintrag>& eintraege, int versatz) {
  QString h = QStringLiteral("<h1>%1</h1><p class=\"bild\">QEL Belvoro – Buchhaltung für gemeinnützige Vereine</p>"
                             "<h2>Inhalt</h2><table width=\"100%\" cellspacing=\"0\">")
                  .arg(titel.toHtmlEscaped());
  for (const Eintrag& e : eintraege) {
    const bool haupt = e.ebene == 1;
    h += QStringLiteral("<tr><td style=\"padding-left:%1px;%2\">%3</td><td align=\"right\">%4</td></tr>")
             .arg(haupt ? 0 : 60)
             .arg(haupt ? QStringLiteral("font-weight:bold;") : QString())
             .arg(e.text.toHtmlEscaped())
             .arg(e.seite + 1 + versatz);
  }
  return h + QStringLiteral("</table>");
}

// The headings as the PDF's outline, pointing at their pages behind the contents.
bool gliederungAnhaengen(const QString& datei, const QList<Eintrag>& eintraege, int versatz) {
  QFile f(datei);
  if (!f.open(QIODevice::ReadWrite)) return false;
  QByteArray pdf = f.readAll();
  const qsizetype alt = pdf.size();
  std::vector<zv::bericht::Lesezeichen> lesezeichen;
  for (const Eintrag& e : eintraege) lesezeichen.push_back({e.text, e.ebene, e.seite + versatz, std::nullopt});
  if (!zv::bericht::lesezeichenAnhaengen(pdf, lesezeichen)) return false;
  const QByteArray anhang = pdf.mid(alt);
  return f.seek(alt) && f.write(anhang) == anhang.size();
}

// Lays out the body, reads the heading pages, sizes the contents, paints both in order and then
// appends the outline to the finished file.
bool pdfErzeugen(const QString& quelle, const QString& ziel, const Dokument& dok) {
  const QString datei = ziel + QLatin1Char('/') + dok.datei;
  QPdfWriter w(datei);
  w.setTitle(dok.titel);
  w.setCreator(QStringLiteral("QEL Belvoro"));
  Setzer s(w);

  QTextDocument body;
  s.einrichten(body, quelle);
  body.setHtml(kapitelHtml(quelle, dok.kapitel));
  // Every chapter starts on a new page.
  for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() != 1 || b == body.begin()) continue;
    QTextCursor c(b);
    QTextBlockFormat f = b.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(f);
  }
  body.pageCount();  // lays the whole document out before positions are read
  const QList<Eintrag> eintraege = ueberschriften(body, s);

  // The contents come first; their length does not depend on the numbers they show.
  QTextDocument inhalt;
  s.einrichten(inhalt, quelle);
  // The first pass, with offset 0, only counts the contents pages; the second prints the real
  // numbers, and by the comment above it keeps the same length.
  inhalt.setHtml(inhaltsHtml(dok.titel, eintraege, 0));
  const int inhaltsSeiten = s.seiten(inhalt);
  inhalt.setHtml(inhaltsHtml(dok.titel, eintraege, inhaltsSeiten));

  QPainter p(&w);
  // Returns false when painting on the writer could not begin.
  if (!p.isActive()) return false;
  bool erste = true;
  // The contents are numbered from 1, and the body continues right after them.
  s.drucken(p, inhalt, 1, erste, dok.titel);
  s.drucken(p, body, inhaltsSeiten + 1, erste, dok.titel);
  // Ending the painter completes the PDF on disk before gliederungAnhaengen reopens it.
  p.end();

  return gliederungAnhaengen(datei, eintraege, inhaltsSeiten);
}

// The QTextDocument serves only to find the headings and their anchors. The page itself takes the
// chapters' raw HTML, read a second time, and headings without an anchor get no contents entry.
bool htmlErzeugen(const QString& quelle, const QString& ziel, const Dokument& dok) {
  QTextDocument d;
  d.setHtml(kapitelHtml(quelle, dok.kapitel));
  QString inhalt = QStringLiteral("<ul class=\"inhalt\">");
  for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
    const int ebene = b.blockFormat().headingLevel();
    const QString anker = ankerVon(b);
    if (ebene < 1 || ebene > 2 || anker.isEmpty()) continue;
    inhalt += QStringLiteral("<li class=\"e%1\"><a href=\"#%2\">%3</a></li>")
                  .arg(ebene)
                  .arg(anker, b.text().trimmed().toHtmlEscaped());
  }
  inhalt += QStringLiteral("</ul>");
  // Source anchors are <a name="..."></a>; browsers want them as ids too.
  QString text = kapitelHtml(quelle, dok.kapitel);
  // The capture is repeated, so <a name="x"></a> becomes <a name="x" id="x"></a>.
  text.replace(QRegularExpression(QStringLiteral("<a name=\"([^\"]+)\"></a>")),
               QStringLiteral("<a name=\"\\1\" id=\"\\1\"></a>"));
  // %1 is used twice, for the window title and the heading.
  const QString seite =
      QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>"
                     "<style>%2 body{max-width:52em;margin:2em auto;padding:0 1em;} img{max-width:100%;height:auto;}"
                     " .inhalt li.e2{margin-left:2em;list-style:circle;} table{border-collapse:collapse;}"
                     " td,th{border:1px solid #ccc;}</style></head>\n<body><h1>%1</h1>%3\n%4\n</body></html>\n")
          .arg(dok.titel.toHtmlEscaped(), QString::fromLatin1(Stil), inhalt, text);
  // The output takes the document's base name, so "Handbuch.pdf" becomes "Handbuch.html".
  return schreiben(ziel + QLatin1Char('/') + QFileInfo(dok.datei).completeBaseName() + QStringLiteral(".html"),
                   seite.toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
  // Uses the offscreen platform unless one is already set, so the tool can lay out text without a
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: hilfe_pdf <source folder> <target folder>\n");
    return 2;
  }
  const QString quelle = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString ziel = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  // Creates the target folder together with its picture folder, which the copies below need.
  QDir().mkpath(ziel + QStringLiteral("/bilder"));

  QStringList dateien;
  const QList<Dokument> dokumente = dokumenteLesen(quelle);
  for (const Dokument& d : dokumente) {
    if (!pdfErzeugen(quelle, ziel, d)) return 1;
    dateien << d.datei;
    // Only this document is also written as an HTML page.
    if (d.datei == QLatin1String("QELZVHandbuch.pdf")) {
      if (!htmlErzeugen(quelle, ziel, d)) return 1;
      dateien << QStringLiteral("QELZVHandbuch.html");
    }
  }
  for (const QFileInfo& bild : QDir(quelle + QStringLiteral("/bilder")).entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
    const QString nach = ziel + QStringLiteral("/bilder/") + bild.fileName();
    // QFile::copy does not overwrite an existing file, so an older copy is removed first.
    QFile::remove(nach);
    if (!QFile::copy(bild.absoluteFilePath(), nach)) return 1;
    dateien << QStringLiteral("bilder/") + bild.fileName();
  }
  // Every path is relative to the target folder under the prefix /installation/Hilfe. Any earlier
  // failure returns 1 before this list is written.
  QString qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/installation/Hilfe\">\n");
  for (const QString& d : dateien) qrc += QStringLiteral("  <file>%1</file>\n").arg(d);
  qrc += QStringLiteral("</qresource>\n</RCC>\n");
  return schreiben(ziel + QStringLiteral("/hilfe.qrc"), qrc.toUtf8()) ? 0 : 1;
}
