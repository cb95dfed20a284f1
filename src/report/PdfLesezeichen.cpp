/*
 * Appends an outline to a finished PDF as an incremental update. lesezeichenAnhaengen reads the
 * last trailer and finds the catalog and page tree through the first cross-reference subsection.
 * It passes what it learnt as a PdfEnde to lesezeichenAnhang. That function writes the outline
 * objects, a catalog copy naming them, a new cross-reference section and a trailer chained to the
 * old one. The existing bytes are never rewritten.
 */
#include "report/PdfLesezeichen.h"

#include <QRegularExpression>
#include <algorithm>

namespace zv::bericht {

QByteArray pdfText(const QString& t) {
  QByteArray hex = "<FEFF";
  // One four-digit hex group per UTF-16 unit, so "Ä" becomes <FEFF00C4>.
  for (QChar c : t) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex + '>';
}

namespace {

int zahlNach(const QByteArray& text, const char* muster) {
  const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(muster)).match(QString::fromLatin1(text));
  // The first group of the first match, or -1 when nothing matches.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Where object `nr` starts, from the cross-reference section at `xref` (QPdfWriter writes
// one section "0 n"); -1 when it is not there.
qsizetype objektVersatz(const QByteArray& pdf, qsizetype xref, int nr) {
  if (!pdf.mid(xref).startsWith("xref")) return -1;
  const qsizetype zeile = pdf.indexOf('\n', xref) + 1;
  const qsizetype eintraege = pdf.indexOf('\n', zeile) + 1;
  if (zeile <= 0 || eintraege <= 0) return -1;
  const QList<QByteArray> kopf = pdf.mid(zeile, eintraege - zeile).simplified().split(' ');
  bool ok1 = false, ok2 = false;
  const int erste = kopf.value(0).toInt(&ok1), anzahl = kopf.value(1).toInt(&ok2);
  if (!ok1 || !ok2 || nr < erste || nr >= erste + anzahl) return -1;
  bool ok = false;
  // Each entry is 20 bytes whose first ten digits are the offset; the offset only counts when "nr
  // 0 obj" stands there.
  const qsizetype pos = pdf.mid(eintraege + qsizetype(nr - erste) * 20, 10).toLongLong(&ok);
  const QByteArray marke = QByteArray::number(nr) + " 0 obj";
  return ok && pdf.mid(pos, marke.size()) == marke ? pos : -1;
}

// The dictionary of object `nr` without its outer brackets; empty when not found.
QByteArray objektInhalt(const QByteArray& pdf, qsizetype xref, int nr) {
  const qsizetype pos = objektVersatz(pdf, xref, nr);
  if (pos < 0) return {};
  const qsizetype ende = pdf.indexOf("endobj", pos);
  const qsizetype auf = pdf.indexOf("<<", pos);
  // Uses the last >> before endobj, so nested dictionaries stay inside the result.
  const qsizetype zu = ende < 0 ? -1 : pdf.lastIndexOf(">>", ende);
  if (ende < 0 || auf < 0 || auf > ende || zu <= auf) return {};
  return pdf.mid(auf + 2, zu - auf - 2);
}

}  // namespace

bool lesezeichenAnhaengen(QByteArray& pdf, const std::vector<Lesezeichen>& l, int seitenzahl) {
  const int n = int(l.size());
  if (n == 0) return true;
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  const qsizetype trailer = pdf.lastIndexOf("trailer");
  if (startxref < 0 || trailer < 0 || trailer > startxref) return false;
  const QByteArray anhaenger = pdf.mid(trailer, startxref - trailer);
  // /Size, /Root and startxref are required; /Info may be missing and stays -1.
  const int groesse = zahlNach(anhaenger, "/Size\\s+(\\d+)");
  const int wurzel = zahlNach(anhaenger, "/Root\\s+(\\d+)\\s+0\\s+R");
  const int info = zahlNach(anhaenger, "/Info\\s+(\\d+)\\s+0\\s+R");
  const int altXref = zahlNach(pdf.mid(startxref), "startxref\\s+(\\d+)");
  if (groesse < 0 || wurzel < 0 || altXref < 0) return false;
  const QByteArray katalog = objektInhalt(pdf, altXref, wurzel);
  // A catalog that already has an outline is left alone and the call fails.
  if (katalog.isEmpty() || katalog.contains("/Outlines")) return false;
  const QByteArray baum = objektInhalt(pdf, altXref, zahlNach(katalog, "/Pages\\s+(\\d+)\\s+0\\s+R"));
  // Only the /Kids of the root page tree are read, so the pages must hang directly under it.
  const qsizetype kidsAuf = baum.indexOf('[', baum.indexOf("/Kids"));
  const qsizetype kidsZu = baum.indexOf(']', kidsAuf);
  if (baum.indexOf("/Kids") < 0 || kidsAuf < 0 || kidsZu < 0) return false;
  QList<int> seiten;
  auto it = QRegularExpression(QStringLiteral("(\\d+)\\s+0\\s+R")).globalMatch(QString::fromLatin1(baum.mid(kidsAuf, kidsZu - kidsAuf)));
  while (it.hasNext()) seiten << it.next().captured(1).toInt();
  // When a count is given it must match, so each entry's page number points at the intended page.
  if (seiten.isEmpty() || (seitenzahl >= 0 && seiten.size() != seitenzahl)) return false;
  pdf += lesezeichenAnhang({pdf.size(), groesse, wurzel, info, altXref, katalog, seiten}, l);
  return true;
}

QByteArray lesezeichenAnhang(const PdfEnde& ende, const std::vector<Lesezeichen>& l) {
  const int n = int(l.size());
  const QList<int>& seiten = ende.seiten;
  const int wurzel = ende.wurzel, info = ende.info;

  // An entry's parent is the nearest entry before it on a higher level (-1: the root).
  std::vector<int> eltern(size_t(n), -1);
  std::vector<std::vector<int>> kinder(size_t(n) + 1);  // [n]: the root's
  std::vector<int> stapel;
  for (int i = 0; i < n; ++i) {
    while (!stapel.empty() && l[size_t(stapel.back())].ebene >= l[size_t(i)].ebene) stapel.pop_back();
    eltern[size_t(i)] = stapel.empty() ? -1 : stapel.back();
    kinder[size_t(stapel.empty() ? n : stapel.back())].push_back(i);
    stapel.push_back(i);
  }
  // New objects are numbered from the old /Size: the outline root first, then entry i as root + 1
  // + i.
  const int root = ende.objekte;
  auto ref = [&](int i) { return QByteArray::number(i < 0 ? root : root + 1 + i) + " 0 R"; };

  // The leading newline keeps the first object off the old %%EOF line.
  QByteArray anhang = "\n";
  QList<QPair<int, qsizetype>> versaetze;
  auto objekt = [&](int nr, const QByteArray& inhalt) {
    versaetze.append({nr, ende.groesse + anhang.size()});
    anhang += QByteArray::number(nr) + " 0 obj\n<<" + inhalt + ">>\nendobj\n";
  };
  const std::vector<int>& oben = kinder[size_t(n)];
  // Entry 0 always hangs under the root, so oben is never empty; the root's positive /Count shows
  // the top level.
  objekt(root, "/Type /Outlines /First " + ref(oben.front()) + " /Last " + ref(oben.back()) + " /Count " +
                   QByteArray::number(qsizetype(oben.size())));
  for (int i = 0; i < n; ++i) {
    const Lesezeichen& g = l[size_t(i)];
    const std::vector<int>& geschwister = kinder[size_t(eltern[size_t(i)] < 0 ? n : eltern[size_t(i)])];
    const auto pos = std::find(geschwister.begin(), geschwister.end(), i);
    QByteArray d = "/Title " + pdfText(g.text) + " /Parent " + ref(eltern[size_t(i)]);
    if (pos != geschwister.begin()) d += " /Prev " + ref(*(pos - 1));
    if (pos + 1 != geschwister.end()) d += " /Next " + ref(*(pos + 1));
    // children start closed: the top level is the table of contents
    if (const std::vector<int>& k = kinder[size_t(i)]; !k.empty())
      d += " /First " + ref(k.front()) + " /Last " + ref(k.back()) + " /Count -" + QByteArray::number(qsizetype(k.size()));
    // Pages outside the file fall to the first or last page; lesezeichenAnhaengen ensures seiten
    // is not empty.
    const int seite = std::clamp(g.seite, 0, int(seiten.size()) - 1);
    const QByteArray oben = g.oberkante ? QByteArray::number(*g.oberkante, 'f', 2) : QByteArray("null");
    d += " /Dest [" + QByteArray::number(seiten[seite]) + " 0 R /XYZ null " + oben + " null]";
    objekt(root + 1 + i, d);
  }
  // Writes the catalog again under its own number; its new cross-reference entry supersedes the
  // old one.
  objekt(wurzel, ende.katalog + " /Outlines " + ref(-1) + " /PageMode /UseOutlines");

  // After sorting by number, runs of consecutive numbers become subsections: catalog 1 and entries
  // 40 to 45 give "1 1" and "40 6" after the free entry "0 1".
  std::sort(versaetze.begin(), versaetze.end());
  const qsizetype xref = ende.groesse + anhang.size();
  anhang += "xref\n0 1\n0000000000 65535 f \n";
  for (qsizetype i = 0; i < versaetze.size();) {
    qsizetype j = i;
    while (j + 1 < versaetze.size() && versaetze[j + 1].first == versaetze[j].first + 1) ++j;
    anhang += QByteArray::number(versaetze[i].first) + ' ' + QByteArray::number(j - i + 1) + '\n';
    // Each entry is exactly 20 bytes: a ten-digit offset, generation 0, "n", a space and a
    // newline.
    for (qsizetype k = i; k <= j; ++k) anhang += QByteArray::number(versaetze[k].second).rightJustified(10, '0') + " 00000 n \n";
    i = j + 1;
  }
  anhang += "trailer\n<< /Size " + QByteArray::number(root + 1 + n) + " /Root " + QByteArray::number(wurzel) + " 0 R";
  if (info >= 0) anhang += " /Info " + QByteArray::number(info) + " 0 R";
  // /Prev chains to the old section, so readers still find the unchanged objects.
  anhang += " /Prev " + QByteArray::number(ende.xref) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return anhang;
}

}  // namespace zv::bericht
