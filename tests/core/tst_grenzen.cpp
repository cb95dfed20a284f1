// The limits table in docs/ against the constants the readers use, and receipts that break a
// limit: small generated files that declare a bomb in their headers.
#include "Belegmuster.h"
#include "backup/Belegdatei.h"
#include "backup/Zusatzdatei.h"
#include "belege/Belegpruefung.h"
#include "common/Zieldatei.h"
#include "gui/common/Messlauf.h"
#include "belege/Grenzen.h"
#include "import/Kontoauszug.h"
#include "reports/Gruppenspeicher.h"
#include "report/Ausdruck.h"
#include "report/Vorlage.h"
#include "update/Update.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// Little-endian byte helpers: the low byte comes first, so 0x1234 becomes 34 12, and le32 writes
// its low half before its high half.
QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }
QByteArray le32(quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); }

// A little-endian TIFF of `bilder` pictures of breite × hoehe, each a directory with its strip.
QByteArray tiffBilder(int bilder, quint32 breite, quint32 hoehe) {
  // "II" marks little-endian order and 42 follows as the magic number; the first directory offset
  // is 8 because the directory starts right after this 8-byte header.
  QByteArray d = QByteArray("II*\0", 4) + le32(8);
  for (int i = 0; i < bilder; ++i) {
    // The directory is appended at the current end, so its offset is the array's size before
    // writing it.
    const quint32 ifd = quint32(d.size());
    d += le16(3);
    // Tags 256, 257 and 273 are the TIFF image width, height and strip offset, each of type 4
    // (32-bit) with count 1; three 12-byte entries make 36 bytes, so count, entries and next
    // pointer span 42 bytes and the strip starts at ifd + 42.
    for (auto [tag, wert] : {std::pair<quint16, quint32>{256, breite}, {257, hoehe}, {273, ifd + 2 + 36 + 4}})
      d += le16(tag) + le16(4) + le32(1) + le32(wert);
    // The next directory follows the 4-byte strip at ifd + 46; the last picture writes 0 to end
    // the chain. With two pictures the directories sit at 8 and 54 and the strips at 50 and 96.
    d += le32(i + 1 < bilder ? ifd + 2 + 36 + 4 + 4 : 0);
    d += QByteArray(4, '\x80');
  }
  return d;
}

// Patches a valid sample JPEG's SOF0 segment: after the FF C0 marker come a 2-byte length and
// 1-byte precision, then height and width as big-endian 16-bit values at offsets 5 to 8.
QByteArray jpegMit(quint16 breite, quint16 hoehe) {
  QByteArray d = jpeg();
  const qsizetype sof = d.indexOf(QByteArray("\xFF\xC0", 2));
  d[sof + 5] = char(hoehe >> 8);
  d[sof + 6] = char(hoehe & 0xFF);
  d[sof + 7] = char(breite >> 8);
  d[sof + 8] = char(breite & 0xFF);
  return d;
}

QByteArray pngKopf(quint32 breite, quint32 hoehe) {
  QByteArray p = png();
  QByteArray ihdr = be32(breite) + be32(hoehe) + QByteArray("\x08\x00\x00\x00\x00", 5);
  // mid(8 + 25) skips the PNG signature and the sample's IHDR chunk (length, type, 13 data bytes,
  // CRC), so only the declared size changes while the rest of the sample stays; the new header
  // declares 8-bit greyscale.
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + p.mid(8 + 25);
}

// The builders refer to objects by their place in the list given to pdfAus counting from 1, so the
// catalog is object 1 and its page tree is object 2.
const QByteArray Katalog = "<< /Type /Catalog /Pages 2 0 R >>";

// The default MediaBox is A4 in points.
QByteArray seite(int eltern, const QByteArray& box = "[0 0 595 842]") {
  return "<< /Type /Page /Parent " + QByteArray::number(eltern) + " 0 R /MediaBox " + box + " >>";
}

// A page tree nested `tiefe` levels deep with one page at the bottom.
QByteArray pdfTief(int tiefe) {
  QList<QByteArray> o{Katalog};
  for (int i = 0; i < tiefe; ++i) {
    // Object nr is a Pages node whose only kid is nr + 1 and, below the root, whose parent is nr -
    // 1. With tiefe 2: object 2 holds 3, object 3 holds 4, and object 4 is the page with parent 3.
    const int nr = 2 + i;
    o << "<< /Type /Pages /Kids [" + QByteArray::number(nr + 1) + " 0 R] /Count 1" +
             (i ? " /Parent " + QByteArray::number(nr - 1) + " 0 R" : QByteArray()) + " >>";
  }
  o << seite(1 + tiefe);
  return pdfAus(o);
}

QByteArray pdfSeiten(int seiten) {
  QList<QByteArray> o{Katalog};
  QByteArray kinder;
  // The page objects follow the single Pages node, so their numbers run from 3 to seiten + 2 and
  // each names object 2 as parent.
  for (int i = 0; i < seiten; ++i) kinder += QByteArray::number(3 + i) + " 0 R ";
  o << "<< /Type /Pages /Kids [" + kinder + "] /Count " + QByteArray::number(seiten) + " >>";
  for (int i = 0; i < seiten; ++i) o << seite(2);
  return pdfAus(o);
}

QByteArray pdfSeitengroesse(const QByteArray& box) {
  return pdfAus({Katalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", seite(2, box)});
}

// Arrays inside each other in the page's dictionary.
QByteArray pdfVerschachtelt(int tiefe) {
  // The value of /X is tiefe opening brackets followed by as many closing ones; tiefe 3 gives
  // [[[]]].
  return pdfAus({Katalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /X " + QByteArray(tiefe, '[') + QByteArray(tiefe, ']') + " >>"});
}

// Streams of zeros that inflate beyond the limit together, each alone far below it.
QByteArray pdfFlateBombe() {
  const QByteArray nullen(16 * 1024 * 1024, '\0');
  // compressBound gives the largest size zlib may need; compress2 writes the real length back into
  // n, and the buffer is cut to it.
  uLongf n = compressBound(uLong(nullen.size()));
  QByteArray z(int(n), '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(nullen.constData()), uLong(nullen.size()), 9);
  z.resize(int(n));
  QList<QByteArray> o{Katalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", seite(2)};
  // One stream more than the limit divided by 16 MiB fits, so the inflated total lies past the
  // limit by less than one stream.
  const int stroeme = int(belege::grenzen::Entpackt / nullen.size()) + 1;
  for (int i = 0; i < stroeme; ++i)
    o << "<< /Length " + QByteArray::number(z.size()) + " /Filter /FlateDecode >>\nstream\n" + z + "\nendstream";
  return pdfAus(o);
}

// %1 is the file name and %2 the sentence naming the broken rule.
const QString Aufbau = QStringLiteral("Die PDF-Datei \"%1\" ist ungewöhnlich aufgebaut: %2 Sie wurde nicht angehängt.");
QString bildpunkte(const QString& name, const QString& masse, const QString& mp) {
  // The "\r\r" between the two sentences must be kept, since the expected text has to match the
  // produced message character for character.
  return QStringLiteral("Ein Bild in \"%1\" hat %2 Bildpunkte (%3 Megapixel). Ein Beleg darf höchstens 50 Megapixel je "
                        "Bild haben.\r\rBitte scannen Sie mit geringerer Auflösung und hängen Sie die Datei erneut an.")
      .arg(name, masse, mp);
}
const QString Seiten = QStringLiteral("Die Datei \"%1\" hat mehr als 500 Seiten. Ein Beleg darf höchstens 500 Seiten haben."
                                      "\r\rBitte teilen Sie die Datei auf.");

}  // namespace

class TstGrenzen : public QObject {
  Q_OBJECT
 private slots:
  // Every constant a reader uses must appear in the limits table with the same value, and every
  // row of the table must name a known constant; the check runs in both directions.
  void tabelleGleichCode() {
    const QMap<QString, double> code{
        {"belege::grenzen::Dateigroesse", double(belege::grenzen::Dateigroesse)},
        {"belege::grenzen::Bildpunkte", double(belege::grenzen::Bildpunkte)},
        {"belege::grenzen::Seiten", belege::grenzen::Seiten},
        {"belege::grenzen::Seitenbaumtiefe", belege::grenzen::Seitenbaumtiefe},
        {"belege::grenzen::Verschachtelung", belege::grenzen::Verschachtelung},
        {"belege::grenzen::SeiteKurz", belege::grenzen::SeiteKurz},
        {"belege::grenzen::SeiteLang", belege::grenzen::SeiteLang},
        {"belege::grenzen::Entpackt", double(belege::grenzen::Entpackt)},
        {"import::GroessteXmlTiefe", import::GroessteXmlTiefe},
        {"import::GroessteEntpackteMenge", double(import::GroessteEntpackteMenge)},
        {"bericht::VorlageHoechstDateigroesse", double(bericht::VorlageHoechstDateigroesse)},
        {"bericht::VorlageHoechstBaender", bericht::VorlageHoechstBaender},
        {"bericht::VorlageHoechstObjekte", bericht::VorlageHoechstObjekte},
        {"bericht::HoechsteAusdruckstiefe", bericht::HoechsteAusdruckstiefe},
        {"belegdatei::HoechsterIndex", double(belegdatei::HoechsterIndex)},
        {"belege::Hoechstgroesse", double(belege::Hoechstgroesse)},
        {"zusatzdatei::HoechsteGroesse", double(zusatzdatei::HoechsteGroesse)},
        {"UpdateHoechstAntwort", double(UpdateHoechstAntwort)},
        {"berichte::gruppenspeicher::HoechsteGroesse", double(berichte::gruppenspeicher::HoechsteGroesse)},
        {"berichte::gruppenspeicher::HoechsteLesungen", berichte::gruppenspeicher::HoechsteLesungen},
        {"UpdateHoechstSignatur", double(UpdateHoechstSignatur)},
        {"UpdateDownload::HoechstGroesse", double(UpdateDownload::HoechstGroesse)},
        {"messlauf::HoechsteSekunden", messlauf::HoechsteSekunden},
        {"ZielHoechsteVerweise", ZielHoechsteVerweise},
    };
    // ZV_QUELLEN is glued to the literal, so it must itself be a string literal naming the source
    // tree.
    QFile f(QStringLiteral(ZV_QUELLEN "/docs/grenzen.md"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A matching row has four cells: two of any text, a number of digits and dots, and a
    // backticked name. Headings and the header row do not match and are skipped, and the trailing
    // \s* also takes the \r left by CR LF line ends after splitting on \n.
    const QRegularExpression zeile(QStringLiteral(R"(^\|[^|]+\|[^|]+\|\s*([0-9.]+)\s*\|\s*`([A-Za-z:]+)`\s*\|\s*$)"));
    QSet<QString> gesehen;
    for (const QString& z : QString::fromUtf8(f.readAll()).split('\n')) {
      const auto m = zeile.match(z);
      if (!m.hasMatch()) continue;
      const QString name = m.captured(2);
      QVERIFY2(code.contains(name), qPrintable("unbekannte Konstante in der Tabelle: " + name));
      QCOMPARE(m.captured(1).toDouble(), code.value(name));
      gesehen.insert(name);
    }
    for (const QString& name : code.keys()) QVERIFY2(gesehen.contains(name), qPrintable("fehlt in der Tabelle: " + name));
  }

  // Each refused at attach time with the limit it breaks.
  void feindlicheBelege_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QString>("meldung");
    // 40 levels is past the 32 the message names.
    QTest::newRow("seitenbaum 40 tief") << "tief.pdf" << pdfTief(40)
                                        << Aufbau.arg("tief.pdf", "Ihr Seitenbaum ist tiefer als 32 Ebenen (erlaubt sind höchstens 32).");
    QTest::newRow("objekte 100 tief") << "tief.pdf" << pdfVerschachtelt(100)
                                      << Aufbau.arg("tief.pdf", "Ihre Objekte sind tiefer als 32 Ebenen ineinander verschachtelt "
                                                                "(erlaubt sind höchstens 32).");
    // 30000 pt at 72 per inch is 30000 / 72 × 2,54 = 1.058,3 cm, far beyond A0.
    QTest::newRow("seite 30000 pt") << "gross.pdf" << pdfSeitengroesse("[0 0 30000 30000]")
                                    << "Eine Seite der Datei \"gross.pdf\" ist 1.058,3 × 1.058,3 cm groß. Ein Beleg darf "
                                       "höchstens DIN A0 (84,1 × 118,9 cm) groß sein.";
    // UserUnit 10 multiplies the A4 box: 5950 pt gives 209,9 cm and 8420 pt gives 297,0 cm.
    QTest::newRow("seite mit UserUnit") << "gross.pdf"
                                        << pdfAus({Katalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /UserUnit 10 >>"})
                                        << "Eine Seite der Datei \"gross.pdf\" ist 209,9 × 297,0 cm groß. Ein Beleg darf "
                                           "höchstens DIN A0 (84,1 × 118,9 cm) groß sein.";
    QTest::newRow("501 pdf-seiten") << "viele.pdf" << pdfSeiten(501) << Seiten.arg("viele.pdf");
    QTest::newRow("flate-bombe") << "bombe.pdf" << pdfFlateBombe()
                                 << "Die Datei \"bombe.pdf\" wird beim Entpacken größer als 512 MB. Ein Beleg darf entpackt "
                                    "höchstens 512 MB groß sein.";
    QTest::newRow("bild im pdf") << "bild.pdf"
                                 << pdfAus({Katalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", seite(2),
                                            "<< /Type /XObject /Subtype /Image /Width 65535 /Height 65535 /BitsPerComponent 8 "
                                            "/ColorSpace /DeviceGray /Length 0 >>\nstream\n\nendstream"})
                                 << "Ein Bild in \"bild.pdf\" hat 4.294,8 Megapixel. Ein Beleg darf höchstens 50 Megapixel je Bild haben.";
    // PDF bytes and a trailing %%EOF inside an HTML page still do not make a valid PDF.
    QTest::newRow("html mit pdf-kennung") << "rechnung.pdf"
                                          << "<html><body><pre>" + pdf() + "</pre></body></html>\n%%EOF\n"
                                          << "Die Datei \"rechnung.pdf\" ist keine gültige PDF-Datei oder sie ist beschädigt. "
                                             "Sie wurde nicht angehängt.";
    QTest::newRow("pdf ohne seiten") << "leer.pdf" << pdfAus({Katalog, "<< /Type /Pages /Kids [] /Count 0 >>"})
                                     << "Die Datei \"leer.pdf\" ist keine gültige PDF-Datei oder sie ist beschädigt. Sie "
                                        "wurde nicht angehängt.";
    QTest::newRow("png 100000²") << "foto.png" << pngKopf(100000, 100000)
                                 << bildpunkte("foto.png", "100.000 × 100.000", "10.000,0");
    // 7072² = 50.013.184 pixels is refused although the message rounds it to 50,0, while 10000 ×
    // 5000 = 50.000.000 below is accepted.
    QTest::newRow("png 7072²") << "foto.png" << pngKopf(7072, 7072) << bildpunkte("foto.png", "7.072 × 7.072", "50,0");
    QTest::newRow("jpeg 65535²") << "scan.jpg" << jpegMit(65535, 65535) << bildpunkte("scan.jpg", "65.535 × 65.535", "4.294,8");
    QTest::newRow("tiff 60000²") << "scan.tif" << tiffBilder(1, 60000, 60000) << bildpunkte("scan.tif", "60.000 × 60.000", "3.600,0");
    // Each of the two pictures alone is 64 megapixels; the message names a single picture's size.
    QTest::newRow("tiff 64 MP") << "scan.tif" << tiffBilder(2, 8000, 8000) << bildpunkte("scan.tif", "8.000 × 8.000", "64,0");
    // TIFF pictures count as pages, so 501 directories give the page message.
    QTest::newRow("tiff 501 bilder") << "scan.tif" << tiffBilder(501, 10, 10) << Seiten.arg("scan.tif");
  }
  void feindlicheBelege() {
    QFETCH(QString, name);
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, meldung);
    // artNachName must know the extension of every name here, as its result is dereferenced
    // unchecked.
    QCOMPARE(belege::inhaltPruefen(name, inhalt), meldung);
    // the stored receipt is held to the same limits before it is drawn
    QCOMPARE(belege::artPruefen(*belege::artNachName(name), name, inhalt), meldung);
  }

  // Right at the limits a receipt is accepted.
  void anDerGrenze_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("inhalt");
    QTest::newRow("seitenbaum 32 tief") << "tief.pdf" << pdfTief(32);
    QTest::newRow("500 pdf-seiten") << "viele.pdf" << pdfSeiten(500);
    QTest::newRow("A0 hoch") << "a0.pdf" << pdfSeitengroesse("[0 0 2384 3370]");
    // Landscape passes too, with half a point more on each side: 3370,5 pt is 118,90 cm and 2384,5
    // pt is 84,12 cm.
    QTest::newRow("A0 quer") << "a0.pdf" << pdfSeitengroesse("[0 0 3370.5 2384.5]");
    QTest::newRow("tiff 500 bilder") << "scan.tif" << tiffBilder(500, 10, 10);
    QTest::newRow("tiff 50 MP") << "scan.tif" << tiffBilder(1, 10000, 5000);
  }
  void anDerGrenze() {
    QFETCH(QString, name);
    QFETCH(QByteArray, inhalt);
    // An empty message means the receipt is accepted.
    QCOMPARE(belege::inhaltPruefen(name, inhalt), QString());
  }
};

QTEST_GUILESS_MAIN(TstGrenzen)
#include "tst_grenzen.moc"
