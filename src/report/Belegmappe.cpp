#include "report/Belegmappe.h"

#include "belege/Belege.h"
#include "bookings/Buchungen.h"
#include "common/Dateischreiben.h"
#include "common/Formate.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "report/PdfDirekt.h"
#include "report/Seiten.h"
#include "report/Textmass.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <zlib.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace zv::belegmappe {

namespace {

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

// --- where the receipts wait for the writer

// The disk under the temporary folder failed: the whole binder fails, no receipt is "unreadable".
struct LagerFehler : std::runtime_error {
  LagerFehler() : std::runtime_error("Der Zwischenspeicher im temporären Ordner ist voll oder nicht beschreibbar") {}
};

// The binder is written only once every page is known (the outline and the page count come
// first), but its memory must not grow with the receipts: they wait on disk, in a private
// temporary folder. A PDF receipt lies there as a file that qpdf opens only while it reads from
// it; the compressed pixels of the pictures lie one after the other in one file and are handed
// to the writer when it reaches their stream. Only the small objects stay in memory.
class Lager : public QPDFObjectHandle::StreamDataProvider {
 public:
  Lager() : m_bilder(m_ordner.filePath(QStringLiteral("bilder"))) {
    if (!m_ordner.isValid() || !m_bilder.open(QIODevice::ReadWrite | QIODevice::Truncate)) throw voll();
  }

  // A PDF receipt as a file of its own, read back through a source that closes it between reads
  // (a year of receipts would exhaust the open files otherwise).
  std::shared_ptr<ClosedFileInputSource> pdfAblegen(const QByteArray& daten) {
    const QString name = m_ordner.filePath(QStringLiteral("%1.pdf").arg(++m_pdfs));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(daten) != daten.size() || !f.flush()) throw voll();
    f.close();
    return std::make_shared<ClosedFileInputSource>(QFile::encodeName(name).constData());
  }

  // The data of `strom` starts here; `anhaengen` adds to it, `abschliessen` hands it over.
  void anhaengen(const char* daten, qint64 laenge) {
    if (m_bilder.write(daten, laenge) != laenge) throw voll();
    m_ende += laenge;
  }
  void abschliessen(QPDFObjectHandle strom, const std::shared_ptr<Lager>& selbst, const char* filter) {
    m_stuecke[strom.getObjGen()] = {m_anfang, m_ende - m_anfang};
    m_anfang = m_ende;
    strom.replaceStreamData(selbst, QPDFObjectHandle::newName(filter), QPDFObjectHandle::newNull());
  }

  void provideStreamData(QPDFObjGen const& og, Pipeline* pipeline) override {
    const auto it = m_stuecke.find(og);
    if (it == m_stuecke.end()) throw std::runtime_error("Belegdaten fehlen im Zwischenspeicher");
    if (!m_bilder.flush() || !m_bilder.seek(it->second.first)) throw voll();
    std::array<char, 1 << 16> stueck{};
    for (qint64 rest = it->second.second; rest > 0;) {
      const qint64 n = m_bilder.read(stueck.data(), std::min<qint64>(rest, qint64(stueck.size())));
      if (n <= 0) throw voll();
      pipeline->write(reinterpret_cast<const unsigned char*>(stueck.data()), size_t(n));
      rest -= n;
    }
    pipeline->finish();
    m_bilder.seek(m_ende);
  }

 private:
  static LagerFehler voll() { return {}; }
  QTemporaryDir m_ordner;
  QFile m_bilder;
  int m_pdfs = 0;
  qint64 m_anfang = 0, m_ende = 0;
  std::map<QPDFObjGen, std::pair<qint64, qint64>> m_stuecke;
};

// --- the binder's pages: A4, the receipt above the stamp band at the bottom

// A4 and the band in the report's units (1/100 mm) and in points.
constexpr int A4B = 21000, A4H = 29700, BandH = 1900, RandMm = 800;
constexpr double Pt = 72.0 / 2540.0;

// A page of the binder waiting for what is written on it (stamp, hint or list) in the
// program's own font.
struct Blatt {
  QPDFObjectHandle seite;
  bool quer = false;
  int eintrag = -1;  // into the list of receipts; -1: a page of the list of bookings without receipt
  int nr = 1, von = 1;
  QString grund;     // set: the receipt cannot be shown, the page says why
};

// An empty A4 page in `pdf`, upright or across, with what the receipt needs drawn first.
QPDFObjectHandle leereSeite(QPDF& pdf, bool quer, const QByteArray& inhalt = {}, const char* name = nullptr,
                            QPDFObjectHandle xobjekt = {}) {
  const double b = (quer ? A4H : A4B) * Pt, h = (quer ? A4B : A4H) * Pt;
  QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
  res.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  if (name) res.getKey("/XObject").replaceKey(name, xobjekt);
  QPDFObjectHandle s = QPDFObjectHandle::newDictionary();
  s.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  s.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle({0, 0, b, h}));
  s.replaceKey("/Resources", res);
  s.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, inhalt.toStdString()));
  return pdf.makeIndirectObject(s);
}

// Where the receipt goes: the page above the band, inside a margin.
QPDFObjectHandle::Rectangle belegflaeche(bool quer) {
  const double b = (quer ? A4H : A4B) * Pt, h = (quer ? A4B : A4H) * Pt, r = RandMm * Pt;
  return {r, BandH * Pt + r, b - r, h - r};
}

QByteArray zahl(double d) { return QByteArray::number(d, 'f', 3); }

// A PDF page of a receipt as a form on an A4 page of `ziel`, shrunk to fit above the band
// (never enlarged: a small receipt keeps its size). The page is shown as its /Rotate says.
QPDFObjectHandle pdfSeiteAufA4(QPDF& ziel, QPDFPageObjectHelper quelle) {
  QPDFObjectHandle form = quelle.getFormXObjectForPage(true);
  const QPDFObjectHandle::Rectangle box = quelle.getTrimBox(false).isRectangle()
                                               ? quelle.getTrimBox(false).getArrayAsRectangle()
                                               : QPDFObjectHandle::Rectangle(0, 0, 595, 842);
  int dreh = quelle.getAttribute("/Rotate", false).isInteger() ? int(quelle.getAttribute("/Rotate", false).getIntValue() % 360) : 0;
  if (dreh < 0) dreh += 360;
  const double w = std::abs(box.urx - box.llx), h = std::abs(box.ury - box.lly);
  const bool quer = (dreh == 90 || dreh == 270) ? h > w : w > h;
  QPDFObjectHandle fremd = ziel.copyForeignObject(form);
  QPDFObjectHandle seite = leereSeite(ziel, quer, {}, "/Beleg", fremd);
  QPDFPageObjectHelper p(seite);
  const std::string setzen = p.placeFormXObject(fremd, "/Beleg", belegflaeche(quer), true, true, false);
  seite.replaceKey("/Contents", QPDFObjectHandle::newStream(&ziel, "q\n" + setzen + "\nQ\n"));
  return seite;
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

// Every picture of the image file as an A4 page (a TIFF may hold several), fitted above the
// band upright or across as the picture is. The pixels are compressed at once, so a decoded
// scan is not kept until the binder is written. Empty with `grund` set when it cannot be read.
QList<std::pair<QPDFObjectHandle, bool>> bildSeiten(QPDF& pdf, const std::shared_ptr<Lager>& lager, const QByteArray& daten,
                                                     QString& grund) {
  QList<std::pair<QPDFObjectHandle, bool>> seiten;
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
      lager->anhaengen(daten.constData(), daten.size());
      lager->abschliessen(bild, lager, "/DCTDecode");
    } else {
      QImage b = leser.read();
      if (b.isNull()) {
        if (seiten.isEmpty()) grund = QStringLiteral("Das Bild lässt sich nicht lesen (%1).").arg(leser.errorString());
        break;
      }
      if (b.hasAlphaChannel()) {  // on white paper
        QImage weiss(b.size(), QImage::Format_RGB32);
        weiss.fill(Qt::white);
        QPainter maler(&weiss);
        maler.drawImage(0, 0, b);
        maler.end();
        b = weiss;
      }
      const bool grau = b.isGrayscale();
      b = b.convertToFormat(grau ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
      bw = b.width();
      bh = b.height();
      const int zeile = grau ? bw : 3 * bw;
      // Row by row into the compressor and on to disk: neither the raw rows nor a second copy
      // are kept.
      z_stream z{};
      deflateInit(&z, 1);
      std::array<char, 1 << 16> raus{};
      for (int y = 0; y <= bh; ++y) {
        z.next_in = y < bh ? const_cast<Bytef*>(reinterpret_cast<const Bytef*>(b.constScanLine(y))) : nullptr;
        z.avail_in = y < bh ? uInt(zeile) : 0;
        do {
          z.next_out = reinterpret_cast<Bytef*>(raus.data());
          z.avail_out = uInt(raus.size());
          deflate(&z, y < bh ? Z_NO_FLUSH : Z_FINISH);
          try {
            lager->anhaengen(raus.data(), qint64(raus.size() - z.avail_out));
          } catch (...) {
            deflateEnd(&z);
            throw;
          }
        } while (z.avail_out == 0);
      }
      deflateEnd(&z);
      b = QImage();
      dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(grau ? "/DeviceGray" : "/DeviceRGB"));
      dict.replaceKey("/Width", QPDFObjectHandle::newInteger(bw));
      dict.replaceKey("/Height", QPDFObjectHandle::newInteger(bh));
      bild.replaceDict(dict);
      lager->abschliessen(bild, lager, "/FlateDecode");
    }
    const bool quer = bw > bh;
    const QPDFObjectHandle::Rectangle r = belegflaeche(quer);
    const double f = std::min((r.urx - r.llx) / bw, (r.ury - r.lly) / bh);
    const double w = bw * f, h = bh * f;
    const QByteArray inhalt = "q " + zahl(w) + " 0 0 " + zahl(h) + ' ' + zahl(r.llx + (r.urx - r.llx - w) / 2) + ' ' +
                              zahl(r.lly + (r.ury - r.lly - h) / 2) + " cm /Beleg Do Q\n";
    seiten << std::pair{leereSeite(pdf, quer, inhalt, "/Beleg", bild), quer};
    if (kopf) break;
  }
  return seiten;
}

// The binder pages of one receipt, in `ziel`. A PDF keeps its own document alive in `quellen`
// until the binder is written (its pages are copied from it then), read from its file in the
// `lager`. A receipt is held to the attach limits first: one from a restore or an older version
// may break them.
void belegEinfuegen(QPDF& ziel, std::vector<std::unique_ptr<QPDF>>& quellen, const std::shared_ptr<Lager>& lager, int index,
                    const Eintrag& e, const QByteArray& daten, std::vector<Blatt>& blaetter) {
  const size_t anfang = blaetter.size();
  QString grund;
  const auto art = belege::artNachMimeTyp(e.typ);
  if (daten.isEmpty() || belege::sha256(daten) != e.hash) grund = QStringLiteral("Der Inhalt fehlt in der Datenbank oder ist beschädigt.");
  else if (!art) grund = QStringLiteral("Die Art der Datei ist unbekannt.");
  else grund = belege::artPruefen(*art, e.name, daten).replace(QStringLiteral("\r\r"), QStringLiteral(" "));
  if (!grund.isEmpty()) {
  } else if (*art == belege::Belegart::Pdf) {
    // The document stays alive even when it fails: pages copied from it are read when writing.
    quellen.push_back(std::make_unique<QPDF>());
    QPDF& q = *quellen.back();
    q.setSuppressWarnings(true);
    const std::shared_ptr<ClosedFileInputSource> datei = lager->pdfAblegen(daten);
    try {
      datei->stayOpen(true);
      q.processInputSource(datei);
      QPDFPageDocumentHelper quelle(q);
      quelle.pushInheritedAttributesToPage();
      std::vector<QPDFPageObjectHelper> seiten = quelle.getAllPages();
      if (seiten.empty()) throw std::runtime_error("keine Seiten");
      if (q.anyWarnings()) {  // repaired on reading: it must also write
        QPDFWriter probe(q);
        probe.setOutputMemory();
        probe.write();
      }
      for (QPDFPageObjectHelper& s : seiten) {
        QPDFObjectHandle neu = pdfSeiteAufA4(ziel, s);
        const QPDFObjectHandle::Rectangle m = neu.getKey("/MediaBox").getArrayAsRectangle();
        blaetter.push_back({neu, m.urx > m.ury, index, 0, 0, {}});
      }
    } catch (const std::exception&) {
      blaetter.resize(anfang);
      grund = QStringLiteral("Die PDF-Datei ist beschädigt oder verschlüsselt.");
    }
    datei->stayOpen(false);
  } else {
    try {
      for (const auto& [s, quer] : bildSeiten(ziel, lager, daten, grund)) blaetter.push_back({s, quer, index, 0, 0, {}});
    } catch (const LagerFehler&) {
      throw;
    } catch (const std::exception&) {
      blaetter.resize(anfang);
      grund = QStringLiteral("Das Bild lässt sich nicht lesen.");
    }
  }
  if (blaetter.size() == anfang) {
    if (grund.isEmpty()) grund = QStringLiteral("Das Bild lässt sich nicht lesen.");
    blaetter.push_back({leereSeite(ziel, false), false, index, 0, 0, grund});
  }
  const int von = int(blaetter.size() - anfang);
  for (size_t i = anfang; i < blaetter.size(); ++i) {
    blaetter[i].nr = int(i - anfang) + 1;
    blaetter[i].von = von;
  }
}

// --- what is written on the pages, laid out like a report and written in the report font

struct Schreiber {
  bericht::Seitenliste l;
  QHash<QString, quint16> stile;

  quint16 stil(double groesse, bool fett, QColor farbe = Qt::black, QColor fuellung = {}, quint8 rahmen = 0,
               bericht::HAusrichtung ausrichtung = bericht::HAusrichtung::Links) {
    const QString schluessel = QStringLiteral("%1/%2/%3/%4/%5/%6")
                                   .arg(groesse)
                                   .arg(fett)
                                   .arg(farbe.name(), fuellung.isValid() ? fuellung.name() : QString())
                                   .arg(rahmen)
                                   .arg(int(ausrichtung));
    if (const auto it = stile.constFind(schluessel); it != stile.constEnd()) return *it;
    bericht::Stil st;
    st.font = bericht::schriftFont({bericht::StandardSchrift, groesse, fett, false});
    st.farbe = farbe;
    st.fuellung = fuellung;
    st.rahmen = rahmen;
    st.staerke = 15;
    st.h = ausrichtung;
    l.stile.push_back(st);
    return stile[schluessel] = quint16(l.stile.size() - 1);
  }
  bericht::Seite& seite(bool quer) {
    l.seiten.emplace_back();
    l.seiten.back().breite = quer ? A4H : A4B;
    l.seiten.back().hoehe = quer ? A4B : A4H;
    return l.seiten.back();
  }
  // One line of text in the box, shortened with "…" to fit.
  void text(bericht::Seite& s, int x, int y, int b, int h, const QString& t, quint16 st) {
    const QString passend = bericht::einpassen(t, false, b - 2 * bericht::TextAbstand, bericht::Textmetrik(l.stile[st].font));
    bericht::Primitiv p;
    p.x = x, p.y = y, p.b = b, p.h = h;
    p.stil = st;
    p.textStart = qint32(s.texte.size());
    p.textLaenge = qint32(passend.size());
    s.texte += passend;
    s.prims.push_back(p);
  }
  void flaeche(bericht::Seite& s, int x, int y, int b, int h, quint16 st) {
    bericht::Primitiv p;
    p.x = x, p.y = y, p.b = b, p.h = h;
    p.stil = st;
    p.art = bericht::PrimArt::Rechteck;
    s.prims.push_back(p);
  }
};

// The band at the bottom naming the booking, the file and the page.
void stempel(Schreiber& w, const Blatt& b, const Eintrag& e) {
  bericht::Seite& s = w.seite(b.quer);
  const int breite = s.breite, oben = s.hoehe - BandH;
  w.flaeche(s, 0, oben, breite, BandH, w.stil(9, false, Qt::black, QColor(237, 237, 237), bericht::RahmenOben));
  const int x = RandMm - bericht::TextAbstand, tb = breite - 2 * x;
  w.text(s, x, oben + 250, tb, 500,
         QStringLiteral("Beleg %1 · %2 · %3").arg(e.beleg).arg(formatDatum(e.datum), formatWaehrung(e.betrag)), w.stil(10, true));
  w.text(s, x, oben + 750, tb, 450,
         QStringLiteral("Konto %1 %2 · Gegenkonto %3 %4").arg(e.konto).arg(e.kontoName).arg(e.gegenkonto).arg(e.gegenkontoName),
         w.stil(9, false));
  w.text(s, x, oben + 1200, tb, 400,
         b.von > 1 ? QStringLiteral("%1, Seite %2 von %3").arg(e.name).arg(b.nr).arg(b.von) : e.name,
         w.stil(8, false, QColor(77, 77, 77)));
  if (b.grund.isEmpty()) return;
  int y = 3000;
  w.text(s, 2000, y, A4B - 4000, 700, QStringLiteral("Beleg kann nicht angezeigt werden"), w.stil(14, true));
  y += 1200;
  QStringList zeilen{QStringLiteral("Datei: %1").arg(e.name)};
  const QFontMetricsF fm = bericht::referenzMetrik(w.l.stile[w.stil(10, false)].font);
  for (const QString& z : bericht::umbrechen(QStringLiteral("Grund: %1").arg(b.grund), A4B - 4000 - 2 * bericht::TextAbstand, fm)) zeilen << z;
  zeilen << QStringLiteral("Prüfsumme (SHA-256): %1").arg(e.hash)
         << QStringLiteral("Die Buchung ist unten auf dieser Seite genannt. Bitte prüfen Sie den Beleg")
         << QStringLiteral("im Programm (Belege zur Buchung) oder legen Sie das Original bei.");
  for (const QString& z : zeilen) {
    w.text(s, 2000, y, A4B - 4000, 500, z, w.stil(10, false));
    y += 560;
  }
}

// "Buchungen ohne Beleg": voucher, date, amount, account and counter account, as many A4 pages
// as it takes. A list rather than a page per booking: the auditor sees every gap at a glance and
// the binder does not grow by a page for each cash booking.
int ohneBelegListe(Schreiber& w, const QList<BuchungZeile>& ohne, const QString& verein, int jahr) {
  const int zeilenHoehe = 520, kopf = 4200, unten = A4H - 2000;
  const int proSeite = (unten - kopf) / zeilenHoehe;
  const int seiten = std::max<int>(1, int((ohne.size() + proSeite - 1) / proSeite));
  // voucher, date, amount, account, counter account
  const int x[] = {2000, 3500, 5700, 9300, 14100}, b[] = {1500, 2200, 3000, 4700, 4900};
  for (int nr = 0; nr < seiten; ++nr) {
    bericht::Seite& s = w.seite(false);
    w.text(s, 2000 - bericht::TextAbstand, 1500, 17000, 800,
           QStringLiteral("Buchungen ohne Beleg") + (nr > 0 ? QStringLiteral(" (Fortsetzung)") : QString()), w.stil(14, true));
    w.text(s, 2000 - bericht::TextAbstand, 2350, 17000, 500,
           ohne.isEmpty()       ? QStringLiteral("Belegmappe %1 %2: Jede Buchung des Jahres hat einen Beleg.").arg(verein).arg(jahr)
           : ohne.size() == 1 ? QStringLiteral("Belegmappe %1 %2: 1 Buchung hat keinen Beleg.").arg(verein).arg(jahr)
                              : QStringLiteral("Belegmappe %1 %2: %3 Buchungen haben keinen Beleg.").arg(verein).arg(jahr).arg(ohne.size()),
           w.stil(9, false));
    w.text(s, 2000 - bericht::TextAbstand, 2850, 17000, 500,
           QStringLiteral("Eröffnungsbuchungen und Umbuchungen brauchen keinen Beleg."), w.stil(9, false, QColor(77, 77, 77)));
    if (ohne.isEmpty()) break;
    const QStringList kopfzeile{QStringLiteral("Beleg"), QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Konto"),
                                QStringLiteral("Gegenkonto")};
    for (int i = 0; i < 5; ++i)
      w.text(s, x[i], kopf - 700, b[i], 550, kopfzeile[i],
             w.stil(9, true, Qt::black, {}, bericht::RahmenUnten, i == 2 ? bericht::HAusrichtung::Rechts : bericht::HAusrichtung::Links));
    int y = kopf;
    for (qsizetype k = qsizetype(nr) * proSeite; k < std::min<qsizetype>(ohne.size(), qsizetype(nr + 1) * proSeite); ++k) {
      const BuchungZeile& z = ohne[k];
      const QStringList felder{QString::number(z.BELEGNUMMER), formatDatum(z.DATUM), formatWaehrung(z.BETRAG.toDouble()),
                               QStringLiteral("%1 %2").arg(z.FINANZKONTONUMMER).arg(z.FINANZKONTO_BEZEICHNUNG.trimmed()),
                               QStringLiteral("%1 %2").arg(z.GEGENKONTONUMMER).arg(z.GEGENKONTOBEZEICHNUNG.trimmed())};
      for (int i = 0; i < 5; ++i)
        w.text(s, x[i], y, b[i], zeilenHoehe, felder[i],
               w.stil(9, false, Qt::black, {}, 0, i == 2 ? bericht::HAusrichtung::Rechts : bericht::HAusrichtung::Links));
      y += zeilenHoehe;
    }
  }
  return seiten;
}

// The written pages as a PDF: straight into content streams with the font embedded; a list the
// direct writer cannot draw the same way is painted (QPdfWriter embeds the font as well).
QByteArray alsPdf(const bericht::Seitenliste& l) {
  if (std::optional<QByteArray> direkt = bericht::pdfDirekt(l, {}, {})) return *direkt;
  QBuffer puffer;
  puffer.open(QIODevice::WriteOnly);
  QPdfWriter w(&puffer);
  constexpr int dpi = 1200;
  w.setResolution(dpi);
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  auto format = [&](size_t i) {
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(l.seitenBreite(i) > l.seitenHoehe(i) ? QPageLayout::Landscape : QPageLayout::Portrait);
  };
  format(0);
  QPainter p;
  if (!p.begin(&w)) return {};
  for (size_t i = 0; i < l.seiten.size(); ++i) {
    if (i > 0) {
      format(i);
      w.newPage();
    }
    bericht::seiteMalen(p, l, int(i), dpi);
  }
  p.end();
  return puffer.buffer();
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

// Lays the written pages over the binder's pages, one to one.
void beschriften(QPDF& ziel, QPDF& text, const std::vector<Blatt>& blaetter) {
  const std::vector<QPDFPageObjectHelper> seiten = QPDFPageDocumentHelper(text).getAllPages();
  if (seiten.size() != blaetter.size()) throw std::runtime_error("Seitenzahl der Beschriftung");
  for (size_t i = 0; i < blaetter.size(); ++i) {
    QPDFObjectHandle form = ziel.copyForeignObject(QPDFPageObjectHelper(seiten[i]).getFormXObjectForPage(true));
    QPDFObjectHandle s = blaetter[i].seite;
    s.getKey("/Resources").getKey("/XObject").replaceKey("/Text", form);
    QPDFPageObjectHelper(s).addPageContents(QPDFObjectHandle::newStream(&ziel, "q /Text Do Q\n"), false);
  }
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

namespace {

// Thrown out of the writer's pipeline when the target does not take the bytes.
struct Schreibfehler : std::runtime_error {
  Schreibfehler() : std::runtime_error("Schreibfehler") {}
};

}  // namespace

Ergebnis erstellen(TForm_DataCon& dc, const QString& verein, int jahr, Ausgabe& ausgabe, const Fortschritt& fortschritt) {
  Ergebnis r;
  const QList<Eintrag> liste = eintraege(dc, verein, jahr);
  if (liste.isEmpty()) {
    r.fehler = keineBelege(jahr);
    return r;
  }
  try {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper seiten(pdf);
    const auto lager = std::make_shared<Lager>();
    std::vector<std::unique_ptr<QPDF>> quellen;  // read from their files in the lager until the end
    Schreiber schreiber;
    schreiber.l.titel = QStringLiteral("Belegmappe %1 %2").arg(verein).arg(jahr);
    std::vector<Blatt> blaetter;
    // First what is missing, then the receipts.
    const int listenSeiten = ohneBelegListe(schreiber, belege::ohneBeleg(dc.db(), verein, jahr), verein, jahr);
    for (int i = 0; i < listenSeiten; ++i) blaetter.push_back({leereSeite(pdf, false), false, -1, i + 1, listenSeiten, {}});
    QList<std::pair<QString, QPDFObjectHandle>> punkte{{QStringLiteral("Buchungen ohne Beleg"), blaetter.front().seite}};
    for (qsizetype i = 0; i < liste.size(); ++i) {
      const Eintrag& e = liste[i];
      const size_t erste = blaetter.size();
      belegEinfuegen(pdf, quellen, lager, int(i), e, belege::inhalt(dc, e.hash), blaetter);
      r.unlesbar += blaetter[erste].grund.isEmpty() ? 0 : 1;
      for (size_t k = erste; k < blaetter.size(); ++k) stempel(schreiber, blaetter[k], e);
      if (i == 0 || liste[i - 1].buchung != e.buchung)
        punkte << std::pair{QStringLiteral("Beleg %1 · %2 · %3 · Konto %4 / %5")
                                .arg(e.beleg)
                                .arg(formatDatum(e.datum), formatWaehrung(e.betrag))
                                .arg(e.konto)
                                .arg(e.gegenkonto),
                            blaetter[erste].seite};
      if (fortschritt && !fortschritt(int(i + 1), int(liste.size()))) return {};
    }
    const QByteArray text = alsPdf(schreiber.l);
    schreiber = {};
    QPDF beschriftung;
    beschriftung.processMemoryFile("beschriftung", text.constData(), size_t(text.size()));
    beschriften(pdf, beschriftung, blaetter);
    for (const Blatt& b : blaetter) seiten.addPage(QPDFPageObjectHelper(b.seite), false);
    r.seiten = int(blaetter.size());
    r.belege = int(liste.size());
    gliederung(pdf, punkte);
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(QPDFObjectHandle::newDictionary()));
    pdf.getTrailer().getKey("/Info").replaceKey(
        "/Title", QPDFObjectHandle::newUnicodeString(QStringLiteral("Belegmappe %1 %2").arg(verein).arg(jahr).toStdString()));
    // Scans written as pixels are compressed quickly rather than tightly: the receipts' own
    // compressed data is copied as it is anyway.
    Pl_Flate::setCompressionLevel(1);
    // Straight on to the target as it is written: the binder is never whole in memory.
    if (QString f; !ausgabe.beginnen(f)) {
      r = {};
      r.fehler = f;
      return r;
    }
    Pl_Function ziel("Belegmappe", nullptr, [&](const unsigned char* d, size_t n) {
      if (!ausgabe.schreiben(reinterpret_cast<const char*>(d), qint64(n))) throw Schreibfehler();
      r.groesse += qint64(n);
    });
    QPDFWriter w(pdf);
    w.setOutputPipeline(&ziel);
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
    if (QString f; !ausgabe.beenden(f)) {
      r = {};
      r.fehler = f;
    }
  } catch (const Schreibfehler&) {
    r = {};
    QString f;
    ausgabe.beenden(f);
    r.fehler = f;
  } catch (const std::exception& ex) {
    r = {};
    r.fehler = QStringLiteral("Die Belegmappe konnte nicht erstellt werden: %1").arg(QString::fromUtf8(ex.what()));
  }
  return r;
}

namespace {

// The target through its opened folder: the temporary file beside it is created only when the
// pages are ready and moved into place when the last byte is on disk.
class Dateiausgabe : public Ausgabe {
 public:
  Dateiausgabe(const QString& datei, const Schreibschutz& schutz) : m_ziel(datei, schutz) {}
  bool beginnen(QString& fehler) override {
    if (m_ziel.oeffnen()) return true;
    fehler = m_ziel.fehler();
    return false;
  }
  bool schreiben(const char* daten, qint64 laenge) override { return m_ziel.schreiben(daten, laenge); }
  bool beenden(QString& fehler) override {
    if (m_ziel.fehler().isEmpty() && m_ziel.uebernehmen()) return true;
    fehler = m_ziel.fehler();
    return false;
  }

 private:
  Zieldatei m_ziel;
};

}  // namespace

Ergebnis schreiben(TForm_DataCon& dc, const QString& verein, int jahr, const QString& datei, const Fortschritt& fortschritt) {
  Ergebnis r;
  if (r.fehler = schreibschutz(dc).abgelehnt(datei); !r.fehler.isEmpty()) return r;
  Dateiausgabe ausgabe(datei, schreibschutz(dc));
  return erstellen(dc, verein, jahr, ausgabe, fortschritt);
}

}  // namespace zv::belegmappe
