#include "report/Belegmappe.h"

#include "belege/Belege.h"
#include "bookings/Buchungen.h"
#include "common/Codec1252.h"
#include "common/Dateischreiben.h"
#include "common/Formate.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <memory>
#include <vector>

namespace zv::belegmappe {

namespace {

constexpr double A4Breite = 595.0, A4Hoehe = 842.0;

// One attached receipt with what its stamp says.
struct Eintrag {
  qint64 buchung = 0;
  QString hash, name, typ;
  int beleg = 0;
  QDate datum;
  int konto = 0, gegenkonto = 0;
  QString kontoName, gegenkontoName;
  double betrag = 0;
};

QList<Eintrag> eintraege(TForm_DataCon& dc, const QString& verein, int jahr) {
  // A receipt of a transfer hangs on one of its halves; it is bound once, with that half.
  SQLite::Statement q(dc.db(), "SELECT l.BUCHUNGSSCHLUESSEL, l.HASH, l.DATEINAME, l.DATEITYP FROM QELZV_BELEGE l "
                               "JOIN QELZV_BUCHUNGEN b ON b.SCHLUESSEL = l.BUCHUNGSSCHLUESSEL "
                               "WHERE l.VEREINSNUMMER = ? AND l.JAHR = ? ORDER BY b.BELEGNUMMER, b.DATUM, b.SCHLUESSEL, l.SCHLUESSEL");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QList<Eintrag> l;
  QHash<qint64, BuchungZeile> buchungen;
  while (q.executeStep()) {
    Eintrag e;
    e.buchung = q.getColumn(0).getInt64();
    e.hash = QString::fromStdString(q.getColumn(1).getString());
    e.name = QString::fromStdString(q.getColumn(2).getString());
    e.typ = QString::fromStdString(q.getColumn(3).getString());
    auto it = buchungen.find(e.buchung);
    if (it == buchungen.end()) it = buchungen.insert(e.buchung, buchungLesen(dc, e.buchung));
    e.beleg = it->BELEGNUMMER;
    e.datum = it->DATUM;
    e.konto = it->FINANZKONTONUMMER;
    e.kontoName = it->FINANZKONTO_BEZEICHNUNG.trimmed();
    e.gegenkonto = it->GEGENKONTONUMMER;
    e.gegenkontoName = it->GEGENKONTOBEZEICHNUNG.trimmed();
    e.betrag = it->BETRAG.toDouble();
    l << e;
  }
  return l;
}

// --- text for the standard Helvetica in WinAnsi

// Width of a text in Helvetica, in units of the font size; a little generous so nothing is cut.
double breite(const QByteArray& t, bool fett) {
  double b = 0;
  for (const char c : t) {
    const uchar u = uchar(c);
    if (u == ' ') b += 0.278;
    else if (u >= '0' && u <= '9') b += 0.556;
    else if ((u >= 'A' && u <= 'Z') || u >= 0xC0) b += 0.72;
    else if (u == 'i' || u == 'l' || u == 'j' || u == '.' || u == ',' || u == '|' || u == 0xB7) b += 0.28;
    else if (u == 'm' || u == 'w' || u == 'M' || u == 'W' || u == 0x80) b += 0.89;
    else b += 0.56;
  }
  return b * (fett ? 1.06 : 1.0);
}

// The text shortened with "…" to fit `platz` points at size `groesse`.
QByteArray gekuerzt(const QString& text, double platz, double groesse, bool fett) {
  QByteArray t = toCp1252(text);
  if (breite(t, fett) * groesse <= platz) return t;
  while (!t.isEmpty() && breite(t + '\x85', fett) * groesse > platz) t.chop(1);
  return t + '\x85';
}

QByteArray zahl(double d) { return QByteArray::number(d, 'f', 2); }

QByteArray textBefehl(const QByteArray& schrift, double groesse, double x, double y, const QByteArray& t) {
  return "BT /" + schrift + ' ' + zahl(groesse) + " Tf " + zahl(x) + ' ' + zahl(y) + " Td <" + t.toHex() + "> Tj ET\n";
}

const char* const Schrift = "BVStempel";
const char* const SchriftFett = "BVStempelFett";

QPDFObjectHandle schriften() {
  return QPDFObjectHandle::parse("<< /BVStempel << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
                                 "/BVStempelFett << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
                                 "/WinAnsiEncoding >> >>");
}

// The band's content in the coordinates of the page as shown: width b, the band from h to h + band.
QByteArray stempelInhalt(const Eintrag& e, int seite, int seiten, double b, double h, double band, double groesse) {
  const double rand = groesse;
  const double platz = b - 2 * rand;
  QString kopf = QStringLiteral("Beleg %1 · %2 · %3").arg(e.beleg).arg(formatDatum(e.datum), formatWaehrung(e.betrag));
  QString zeile = QStringLiteral("Konto %1 %2 · Gegenkonto %3 %4").arg(e.konto).arg(e.kontoName).arg(e.gegenkonto).arg(e.gegenkontoName);
  const QString datei = seiten > 1 ? QStringLiteral("%1, Seite %2 von %3").arg(e.name).arg(seite).arg(seiten) : e.name;
  QByteArray s = "q 0.93 g 0 " + zahl(h) + ' ' + zahl(b) + ' ' + zahl(band) + " re f 0.5 G 0.5 w 0 " + zahl(h) + " m " + zahl(b) +
                 ' ' + zahl(h) + " l S 0 g\n";
  const double y1 = h + band - rand - groesse * 0.8;
  const double y2 = y1 - groesse * 1.3;
  const double y3 = y2 - groesse * 1.15;
  s += textBefehl(SchriftFett, groesse, rand, y1, gekuerzt(kopf, platz, groesse, true));
  s += textBefehl(Schrift, groesse * 0.9, rand, y2, gekuerzt(zeile, platz, groesse * 0.9, false));
  s += "0.3 g\n" + textBefehl(Schrift, groesse * 0.8, rand, y3, gekuerzt(datei, platz, groesse * 0.8, false));
  return s + "Q\n";
}

double schriftgroesse(double b) { return std::clamp(b / 62.0, 5.0, 9.0); }
double bandhoehe(double groesse) { return groesse * 4.8; }

// Adds the stamp band above the page as it is shown (its /Rotate taken into account): the box
// grows by the band, the page's own drawing is clipped to where it was.
void stempeln(QPDF& pdf, QPDFObjectHandle seite, const Eintrag& e, int nr, int seiten) {
  QPDFObjectHandle box = seite.getKey("/CropBox");
  if (!box.isRectangle()) box = seite.getKey("/MediaBox");
  QPDFObjectHandle::Rectangle r = box.isRectangle() ? box.getArrayAsRectangle() : QPDFObjectHandle::Rectangle(0, 0, A4Breite, A4Hoehe);
  if (r.llx > r.urx) std::swap(r.llx, r.urx);
  if (r.lly > r.ury) std::swap(r.lly, r.ury);
  int dreh = seite.getKey("/Rotate").isInteger() ? int(seite.getKey("/Rotate").getIntValue() % 360) : 0;
  if (dreh < 0) dreh += 360;
  dreh -= dreh % 90;
  const double w = r.urx - r.llx, h = r.ury - r.lly;
  const bool quer = dreh == 90 || dreh == 270;
  const double b = quer ? h : w, hoehe = quer ? w : h;  // as shown
  const double groesse = schriftgroesse(b);
  const double band = bandhoehe(groesse);
  // From the shown page (u right, v up) to the page's own space; the band lies above v = hoehe.
  QByteArray cm;
  QPDFObjectHandle::Rectangle neu = r;
  switch (dreh) {
    case 90:
      cm = "0 1 -1 0 " + zahl(r.urx) + ' ' + zahl(r.lly);
      neu.llx -= band;
      break;
    case 180:
      cm = "-1 0 0 -1 " + zahl(r.urx) + ' ' + zahl(r.ury);
      neu.lly -= band;
      break;
    case 270:
      cm = "0 -1 1 0 " + zahl(r.llx) + ' ' + zahl(r.ury);
      neu.urx += band;
      break;
    default:
      cm = "1 0 0 1 " + zahl(r.llx) + ' ' + zahl(r.lly);
      neu.ury += band;
  }
  seite.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(neu));
  seite.replaceKey("/CropBox", QPDFObjectHandle::newFromRectangle(neu));
  for (const char* k : {"/TrimBox", "/BleedBox", "/ArtBox"}) seite.removeKey(k);

  QPDFObjectHandle res = seite.getKey("/Resources");
  if (!res.isDictionary()) {
    res = QPDFObjectHandle::newDictionary();
    seite.replaceKey("/Resources", res);
  }
  QPDFObjectHandle fonts = res.getKey("/Font");
  if (!fonts.isDictionary()) {
    fonts = QPDFObjectHandle::newDictionary();
    res.replaceKey("/Font", fonts);
  }
  QPDFObjectHandle eigene = schriften();
  for (const char* k : {"/BVStempel", "/BVStempelFett"}) fonts.replaceKey(k, eigene.getKey(k));

  QPDFPageObjectHelper p(seite);
  const QByteArray vorher = "q " + zahl(r.llx) + ' ' + zahl(r.lly) + ' ' + zahl(w) + ' ' + zahl(h) + " re W n\n";
  p.addPageContents(QPDFObjectHandle::newStream(&pdf, vorher.toStdString()), true);
  const QByteArray nachher = "\nQ\nq " + cm + " cm\n" + stempelInhalt(e, nr, seiten, b, hoehe, band, groesse) + "Q\n";
  p.addPageContents(QPDFObjectHandle::newStream(&pdf, nachher.toStdString()), false);
}

// A new page of `pdf`, width × height, drawing `inhalt` with the fonts and the XObject `bild`.
QPDFObjectHandle neueSeite(QPDF& pdf, double breite, double hoehe, const QByteArray& inhalt, QPDFObjectHandle bild = {}) {
  QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
  res.replaceKey("/Font", schriften());
  if (bild.isInitialized()) res.replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
  if (bild.isInitialized()) res.getKey("/XObject").replaceKey("/Bild", bild);
  QPDFObjectHandle s = QPDFObjectHandle::newDictionary();
  s.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  s.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle({0, 0, breite, hoehe}));
  s.replaceKey("/Resources", res);
  s.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, inhalt.toStdString()));
  return pdf.makeIndirectObject(s);
}

// A page saying that the receipt cannot be shown, and why.
QPDFObjectHandle hinweisSeite(QPDF& pdf, const Eintrag& e, const QString& grund) {
  QByteArray s = "0 g\n";
  double y = A4Hoehe - 90;
  s += textBefehl(SchriftFett, 14, 56, y, gekuerzt(QStringLiteral("Dieser Beleg kann nicht dargestellt werden."), 480, 14, true));
  y -= 30;
  for (const QString& z : {QStringLiteral("Datei: %1").arg(e.name), QStringLiteral("Grund: %1").arg(grund),
                           QStringLiteral("Prüfsumme (SHA-256): %1").arg(e.hash),
                           QStringLiteral("Die Buchung ist oben auf dieser Seite genannt. Bitte prüfen Sie den Beleg"),
                           QStringLiteral("im Programm (Belege zur Buchung) oder legen Sie das Original bei.")}) {
    s += textBefehl(Schrift, 10, 56, y, gekuerzt(z, 490, 10, false));
    y -= 16;
  }
  return neueSeite(pdf, A4Breite, A4Hoehe, s);
}

// The JPEG's size and colour components from its frame header; nothing when there is none.
std::optional<std::array<int, 3>> jpegKopf(const QByteArray& d) {
  qsizetype i = 2;
  while (i + 9 < d.size()) {
    if (uchar(d[i]) != 0xFF) return std::nullopt;
    const uchar m = uchar(d[i + 1]);
    const int len = (uchar(d[i + 2]) << 8) | uchar(d[i + 3]);
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
      return std::array<int, 3>{(uchar(d[i + 7]) << 8) | uchar(d[i + 8]), (uchar(d[i + 5]) << 8) | uchar(d[i + 6]), uchar(d[i + 9])};
    i += 2 + len;
  }
  return std::nullopt;
}

// Every picture of the image file as a page (a TIFF may hold several), fitted into A4 upright
// or across as the picture is. Empty with `grund` set when it cannot be read.
QList<QPDFObjectHandle> bildSeiten(QPDF& pdf, const QByteArray& daten, QString& grund) {
  QList<QPDFObjectHandle> seiten;
  QBuffer puffer;
  puffer.setData(daten);
  puffer.open(QIODevice::ReadOnly);
  QImageReader leser(&puffer);
  leser.setAutoTransform(true);
  const int bilder = std::max(1, leser.imageCount());  // asked first: the TIFF reader forgets the count otherwise
  const bool jpeg = leser.format() == "jpeg";
  const bool gedreht = leser.transformation() != QImageIOHandler::TransformationNone;
  for (int nr = 0; nr < bilder; ++nr) {
    if (nr > 0 && !leser.jumpToImage(nr)) break;
    QPDFObjectHandle bild = QPDFObjectHandle::newStream(&pdf);
    QPDFObjectHandle dict = QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /BitsPerComponent 8 >>");
    int bw = 0, bh = 0;
    const auto kopf = jpeg && !gedreht ? jpegKopf(daten) : std::nullopt;
    if (kopf && ((*kopf)[2] == 1 || (*kopf)[2] == 3 || (*kopf)[2] == 4) && (*kopf)[0] > 0 && (*kopf)[1] > 0) {
      // A photo goes in as it is.
      bw = (*kopf)[0];
      bh = (*kopf)[1];
      const int n = (*kopf)[2];
      dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(n == 1 ? "/DeviceGray" : n == 3 ? "/DeviceRGB" : "/DeviceCMYK"));
      if (n == 4) dict.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
      dict.replaceKey("/Width", QPDFObjectHandle::newInteger(bw));
      dict.replaceKey("/Height", QPDFObjectHandle::newInteger(bh));
      bild.replaceDict(dict);
      bild.replaceStreamData(daten.toStdString(), QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    } else {
      QImage b = leser.read();
      if (b.isNull()) {
        if (seiten.isEmpty()) grund = QStringLiteral("Das Bild lässt sich nicht lesen (%1).").arg(leser.errorString());
        break;
      }
      if (b.hasAlphaChannel()) {
        QImage weiss(b.size(), QImage::Format_RGB888);
        weiss.fill(Qt::white);
        b = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < b.height(); ++y) {
          const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
          uchar* z = weiss.scanLine(y);
          for (int x = 0; x < b.width(); ++x) {
            const int a = qAlpha(q[x]);
            z[3 * x] = uchar(qRed(q[x]) + (255 - a));
            z[3 * x + 1] = uchar(qGreen(q[x]) + (255 - a));
            z[3 * x + 2] = uchar(qBlue(q[x]) + (255 - a));
          }
        }
        b = weiss;
      }
      const bool grau = b.isGrayscale();
      b = b.convertToFormat(grau ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
      bw = b.width();
      bh = b.height();
      std::string roh;
      const int zeile = grau ? bw : 3 * bw;
      roh.reserve(size_t(zeile) * size_t(bh));
      for (int y = 0; y < bh; ++y) roh.append(reinterpret_cast<const char*>(b.constScanLine(y)), size_t(zeile));
      dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(grau ? "/DeviceGray" : "/DeviceRGB"));
      dict.replaceKey("/Width", QPDFObjectHandle::newInteger(bw));
      dict.replaceKey("/Height", QPDFObjectHandle::newInteger(bh));
      bild.replaceDict(dict);
      bild.replaceStreamData(roh, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());  // compressed when written
    }
    const bool quer = bw > bh;
    const double sb = quer ? A4Hoehe : A4Breite, sh = quer ? A4Breite : A4Hoehe;
    const double rand = 28;
    const double f = std::min((sb - 2 * rand) / bw, (sh - 2 * rand) / bh);
    const double w = bw * f, h = bh * f;
    const QByteArray inhalt = "q " + zahl(w) + " 0 0 " + zahl(h) + ' ' + zahl((sb - w) / 2) + ' ' + zahl((sh - h) / 2) + " cm /Bild Do Q\n";
    seiten << neueSeite(pdf, sb, sh, inhalt, bild);
    if (kopf) break;
  }
  return seiten;
}

// The pages of one receipt, stamped, in `ziel`. A PDF keeps its own document alive in `quellen`
// until the binder is written (its pages are copied from it then).
int belegEinfuegen(QPDF& ziel, std::vector<std::unique_ptr<QPDF>>& quellen, std::vector<QByteArray>& puffer, const Eintrag& e,
                   const QByteArray& daten, QList<QPDFObjectHandle>& ersteSeiten, bool& unlesbar) {
  QPDFPageDocumentHelper zielSeiten(ziel);
  QString grund;
  unlesbar = false;
  if (daten.isEmpty() || belege::sha256(daten) != e.hash) grund = QStringLiteral("Der Inhalt fehlt in der Datenbank oder ist beschädigt.");
  else if (belege::artNachMimeTyp(e.typ) == belege::Belegart::Pdf) {
    // The document stays alive even when it fails: pages copied from it are read when writing.
    quellen.push_back(std::make_unique<QPDF>());
    QPDF& q = *quellen.back();
    q.setSuppressWarnings(true);
    puffer.push_back(daten);
    try {
      q.processMemoryFile(e.name.toStdString().c_str(), puffer.back().constData(), size_t(puffer.back().size()));
      QPDFPageDocumentHelper quelle(q);
      quelle.pushInheritedAttributesToPage();
      std::vector<QPDFPageObjectHelper> seiten = quelle.getAllPages();
      if (seiten.empty()) throw std::runtime_error("keine Seiten");
      if (q.anyWarnings()) {  // repaired on reading: it must also write
        QPDFWriter probe(q);
        probe.setOutputMemory();
        probe.write();
      }
      int nr = 0;
      for (QPDFPageObjectHelper& s : seiten) stempeln(q, s.getObjectHandle(), e, ++nr, int(seiten.size()));
      const size_t vorher = zielSeiten.getAllPages().size();
      for (QPDFPageObjectHelper& s : seiten) zielSeiten.addPage(s, false);
      ersteSeiten << zielSeiten.getAllPages()[vorher].getObjectHandle();
      return int(seiten.size());
    } catch (const std::exception&) {
      grund = QStringLiteral("Die PDF-Datei ist beschädigt oder verschlüsselt.");
    }
  } else {
    try {
      const QList<QPDFObjectHandle> seiten = bildSeiten(ziel, daten, grund);
      int nr = 0;
      for (const QPDFObjectHandle& s : seiten) {
        stempeln(ziel, s, e, ++nr, int(seiten.size()));
        zielSeiten.addPage(QPDFPageObjectHelper(s), false);
      }
      if (!seiten.isEmpty()) {
        ersteSeiten << seiten.first();
        return int(seiten.size());
      }
    } catch (const std::exception&) {
      grund = QStringLiteral("Das Bild lässt sich nicht lesen.");
    }
  }
  unlesbar = true;
  const QPDFObjectHandle s = hinweisSeite(ziel, e, grund);
  stempeln(ziel, s, e, 1, 1);
  zielSeiten.addPage(QPDFPageObjectHelper(s), false);
  ersteSeiten << s;
  return 1;
}

// One outline entry per booking, at its first page.
void gliederung(QPDF& pdf, const QList<std::pair<QString, QPDFObjectHandle>>& eintraege) {
  if (eintraege.isEmpty()) return;
  QPDFObjectHandle wurzel = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  QList<QPDFObjectHandle> punkte;
  for (const auto& [titel, seite] : eintraege) {
    QPDFObjectHandle p = QPDFObjectHandle::newDictionary();
    p.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(titel.toStdString()));
    p.replaceKey("/Parent", wurzel);
    QPDFObjectHandle ziel = QPDFObjectHandle::newArray();
    ziel.appendItem(seite);
    ziel.appendItem(QPDFObjectHandle::newName("/Fit"));
    p.replaceKey("/Dest", ziel);
    punkte << pdf.makeIndirectObject(p);
  }
  for (qsizetype i = 0; i < punkte.size(); ++i) {
    if (i > 0) punkte[i].replaceKey("/Prev", punkte[i - 1]);
    if (i + 1 < punkte.size()) punkte[i].replaceKey("/Next", punkte[i + 1]);
  }
  wurzel.replaceKey("/First", punkte.first());
  wurzel.replaceKey("/Last", punkte.last());
  wurzel.replaceKey("/Count", QPDFObjectHandle::newInteger(punkte.size()));
  pdf.getRoot().replaceKey("/Outlines", wurzel);
  pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

}  // namespace

QString dateiname(const QString& verein, int jahr) { return QStringLiteral("Belegmappe_%1_%2.pdf").arg(verein).arg(jahr); }

namespace {
QString keineBelege(int jahr) {
  return QStringLiteral("Im Buchungsjahr %1 sind keinen Buchungen Belege angehängt; es gibt keine Belegmappe.").arg(jahr);
}
}  // namespace

QString ohneBelege(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Statement q(dc.db(), "SELECT 1 FROM QELZV_BELEGE l JOIN QELZV_BUCHUNGEN b ON b.SCHLUESSEL = l.BUCHUNGSSCHLUESSEL "
                               "WHERE l.VEREINSNUMMER = ? AND l.JAHR = ? LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  return q.executeStep() ? QString() : keineBelege(jahr);
}

Ergebnis erstellen(TForm_DataCon& dc, const QString& verein, int jahr, const Fortschritt& fortschritt) {
  Ergebnis r;
  const QList<Eintrag> liste = eintraege(dc, verein, jahr);
  if (liste.isEmpty()) {
    r.fehler = keineBelege(jahr);
    return r;
  }
  try {
    QPDF pdf;
    pdf.emptyPDF();
    std::vector<std::unique_ptr<QPDF>> quellen;
    std::vector<QByteArray> puffer;
    puffer.reserve(size_t(liste.size()));  // the sources read from these bytes until the end
    QList<std::pair<QString, QPDFObjectHandle>> punkte;
    for (qsizetype i = 0; i < liste.size(); ++i) {
      const Eintrag& e = liste[i];
      QList<QPDFObjectHandle> erste;
      bool unlesbar = false;
      r.seiten += belegEinfuegen(pdf, quellen, puffer, e, belege::inhalt(dc, e.hash), erste, unlesbar);
      r.unlesbar += unlesbar ? 1 : 0;
      if (i == 0 || liste[i - 1].buchung != e.buchung)
        punkte << std::pair{QStringLiteral("Beleg %1 · %2 · %3 · Konto %4 / %5")
                                .arg(e.beleg)
                                .arg(formatDatum(e.datum), formatWaehrung(e.betrag))
                                .arg(e.konto)
                                .arg(e.gegenkonto),
                            erste.first()};
      if (fortschritt && !fortschritt(int(i + 1), int(liste.size()))) return {};
    }
    r.belege = int(liste.size());
    gliederung(pdf, punkte);
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(QPDFObjectHandle::newDictionary()));
    pdf.getTrailer().getKey("/Info").replaceKey(
        "/Title", QPDFObjectHandle::newUnicodeString(QStringLiteral("Belegmappe %1 %2").arg(verein).arg(jahr).toStdString()));
    // Scans written as pixels are compressed quickly rather than tightly: the receipts' own
    // compressed data is copied as it is anyway.
    Pl_Flate::setCompressionLevel(1);
    QPDFWriter w(pdf);
    w.setOutputMemory();
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    const std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
    r.pdf = QByteArray(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
  } catch (const std::exception& ex) {
    r = {};
    r.fehler = QStringLiteral("Die Belegmappe konnte nicht erstellt werden: %1").arg(QString::fromUtf8(ex.what()));
  }
  return r;
}

Ergebnis schreiben(TForm_DataCon& dc, const QString& verein, int jahr, const QString& datei, const Fortschritt& fortschritt) {
  Ergebnis r;
  if (r.fehler = schreibschutz(dc).abgelehnt(datei); !r.fehler.isEmpty()) return r;
  r = erstellen(dc, verein, jahr, fortschritt);
  if (r.pdf.isEmpty()) return r;
  if (QString f; !dateiErsetzen(datei, r.pdf, &f, schreibschutz(dc))) {
    r.fehler = f;
    r.pdf.clear();
  }
  return r;
}

}  // namespace zv::belegmappe
