/*
 * Decides whether a file may be attached as a receipt and returns a German reason when it may not.
 * The kind comes from the file name's suffix. After the empty and size checks, each kind runs a
 * structural walk: the PDF header and trailer plus the pdf::vermessen measurement, JPEG segments,
 * PNG chunks with CRC and a bounded inflate, or the chain of TIFF directories. These walks also
 * enforce the pixel and page limits from grenzen. A limit message takes precedence over the
 * generic "invalid or damaged" one. dateiLesen adds the checks on the path before the same content
 * checks.
 */
#include "belege/Belegpruefung.h"

#include "belege/Grenzen.h"
#include "belege/Pdfvermessung.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <zlib.h>

namespace zv::belege {
namespace {

// Big-endian reads; callers must first make sure that i+3 (or i+1 for be16) lies inside d.
// Example: bytes 01 02 give be16 = 0x0102 = 258.
quint32 be32(const QByteArray& d, qsizetype i) {
  return (quint32(quint8(d[i])) << 24) | (quint32(quint8(d[i + 1])) << 16) | (quint32(quint8(d[i + 2])) << 8) |
         quint32(quint8(d[i + 3]));
}
quint16 be16(const QByteArray& d, qsizetype i) { return quint16((quint8(d[i]) << 8) | quint8(d[i + 1])); }

namespace g = grenzen;

QString deutsch(double wert, int stellen) { return QLocale(QLocale::German).toString(wert, 'f', stellen); }
QString deutsch(qint64 wert) { return QLocale(QLocale::German).toString(wert); }

QString zuVieleBildpunkte(const QString& name, quint64 breite, quint64 hoehe) {
  return QStringLiteral("Ein Bild in \"%1\" hat %2 × %3 Bildpunkte (%4 Megapixel). Ein Beleg darf höchstens %5 Megapixel "
                        "je Bild haben.\r\rBitte scannen Sie mit geringerer Auflösung und hängen Sie die Datei erneut an.")
      .arg(name, deutsch(qint64(breite)), deutsch(qint64(hoehe)), deutsch(double(breite) * double(hoehe) / 1e6, 1),
           deutsch(g::Bildpunkte / 1'000'000));
}

QString zuVieleSeiten(const QString& name) {
  return QStringLiteral("Die Datei \"%1\" hat mehr als %2 Seiten. Ein Beleg darf höchstens %2 Seiten haben.\r\rBitte "
                        "teilen Sie die Datei auf.")
      .arg(name)
      .arg(g::Seiten);
}

// The header near the start (a mail's header lines may precede it, markup may not: a web page
// quoting a PDF is none), startxref and %%EOF near the end: a file cut short in a download
// lacks the end.
bool pdfGesund(const QByteArray& d) {
  // The header must start within the first 1024 bytes and read like "%PDF-1.": byte 5 a digit,
  // byte 6 a dot, and both must exist.
  const qsizetype h = d.left(1024).indexOf("%PDF-");
  if (h < 0 || h + 7 > d.size() || !QChar::isDigit(uchar(d[h + 5])) || d[h + 6] != '.') return false;
  // Any '<' before the header means markup, not mail headers, so the file is refused.
  if (d.left(h).contains('<')) return false;
  // Only the last 2048 bytes are searched; "%%EOF" must follow the last "startxref".
  const QByteArray ende = d.right(2048);
  const qsizetype s = ende.lastIndexOf("startxref");
  return s >= 0 && ende.indexOf("%%EOF", s) > s;
}

// Walks the segments up to the start of the scan; the entropy-coded data after it holds no
// bare 0xFF 0xD9 but the end marker, so a cut file has none.
bool jpegGesund(const QString& name, const QByteArray& d, QString& grenze) {
  // A JPEG starts FF D8 (start of image), followed by the FF of the first segment marker.
  if (d.size() < 4 || quint8(d[0]) != 0xFF || quint8(d[1]) != 0xD8 || quint8(d[2]) != 0xFF) return false;
  qsizetype i = 2;
  bool rahmen = false;
  while (i + 4 <= d.size()) {
    if (quint8(d[i]) != 0xFF) return false;
    const quint8 m = quint8(d[i + 1]);
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // Markers that carry no length (start and end of image, restart markers, TEM) must not appear
    // before the scan.
    if (m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) return false;
    const quint16 laenge = be16(d, i + 2);
    // The length covers its own two bytes but not the marker, so the segment spans 2 + laenge
    // bytes from i.
    if (laenge < 2 || i + 2 + laenge > d.size()) return false;
    // Start-of-frame markers C0–CF, leaving out C4 (Huffman tables), C8 (reserved) and CC
    // (arithmetic conditioning), which share that range.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      // After the precision byte at i+4: the height at i+5 and the width at i+7, neither of which
      // may be 0.
      if (laenge < 8 || be16(d, i + 5) == 0 || be16(d, i + 7) == 0) return false;  // height, width
      if (quint64(be16(d, i + 5)) * be16(d, i + 7) > quint64(g::Bildpunkte)) {
        grenze = zuVieleBildpunkte(name, be16(d, i + 7), be16(d, i + 5));
        return false;
      }
      rahmen = true;
    }
    // At the start of scan, a frame must have been seen and an FF D9 must appear after this
    // segment; otherwise the file counts as cut.
    if (m == 0xDA) return rahmen && d.indexOf(QByteArray("\xFF\xD9", 2), i + 2 + laenge) > 0;
    i += 2 + laenge;
  }
  return false;
}

// Every chunk's checksum, the header first and the end last, and the image data inflate to
// exactly the rows the header promises (without keeping them).
bool pngGesund(const QString& name, const QByteArray& d, QString& grenze) {
  static const QByteArray signatur("\x89PNG\r\n\x1A\n", 8);
  if (!d.startsWith(signatur)) return false;
  qsizetype i = 8;
  bool kopf = false, ende = false;
  quint32 breite = 0, hoehe = 0;
  int tiefe = 0, farbe = 0, zeilensprung = 0;
  QByteArray daten;
  while (i + 12 <= d.size() && !ende) {
    const quint32 laenge = be32(d, i);
    // A chunk is length (4), type (4), data and CRC (4), so 12 + laenge bytes must remain from i.
    if (laenge > quint32(d.size()) || i + 12 + qsizetype(laenge) > d.size()) return false;
    const QByteArray typ = d.mid(i + 4, 4);
    // The CRC covers the type and data, not the length, as PNG defines it.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(d.constData() + i + 4), uInt(4 + laenge));
    if (crc != be32(d, i + 8 + laenge)) return false;
    if (!kopf) {
      // The first chunk must be IHDR with its fixed 13 bytes. The fields are read from there:
      // width, height, bit depth, colour type and, at i+20, interlace.
      if (typ != "IHDR" || laenge != 13) return false;
      kopf = true;
      breite = be32(d, i + 8);
      hoehe = be32(d, i + 12);
      tiefe = quint8(d[i + 16]);
      farbe = quint8(d[i + 17]);
      zeilensprung = quint8(d[i + 20]);
      if (breite == 0 || hoehe == 0) return false;
      // The pixel limit is checked on the header values alone, before any data is inflated.
      if (quint64(breite) * hoehe > quint64(g::Bildpunkte)) {  // before a byte is inflated
        grenze = zuVieleBildpunkte(name, breite, hoehe);
        return false;
      }
    } else if (typ == "IDAT") {
      // IDAT chunks are concatenated, since one zlib stream may be split across several chunks.
      daten += d.mid(i + 8, laenge);
    } else if (typ == "IEND") {
      ende = true;
    }
    i += 12 + laenge;
  }
  if (!ende || daten.isEmpty()) return false;
  // Colour types give the channels: grey and palette 1, RGB 3, grey+alpha 2, RGBA 4. Any other
  // colour type is refused.
  int kanaele = 0;
  switch (farbe) {
    case 0: case 3: kanaele = 1; break;
    case 2: kanaele = 3; break;
    case 4: kanaele = 2; break;
    case 6: kanaele = 4; break;
    default: return false;
  }
  // Bytes per row, including one filter byte. Example: width 100, RGB, depth 8 gives 1 +
  // (2400+7)/8 = 301, so height 50 expects exactly 15,050 bytes when not interlaced.
  const quint64 zeile = 1 + (quint64(breite) * quint64(kanaele) * quint64(tiefe) + 7) / 8;
  // Interlaced passes add at most a filter byte per row and pass; more is a bomb, not a picture.
  const quint64 hoechstens = zeile * hoehe + 7 * quint64(hoehe) + 7;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(daten.data());
  z.avail_in = uInt(daten.size());
  // A 64 KiB scratch buffer per thread; the output is only counted and overwritten, never kept.
  static thread_local QByteArray puffer(1 << 16, '\0');
  quint64 erzeugt = 0;
  int r = Z_OK;
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(puffer.data());
    z.avail_out = uInt(puffer.size());
    r = inflate(&z, Z_NO_FLUSH);
    erzeugt += quint64(puffer.size()) - z.avail_out;
    if (erzeugt > hoechstens) break;
    // Stops when zlib needs more input but none is left; the stream then ends without Z_STREAM_END
    // and the file is refused.
    if (r == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (r != Z_STREAM_END) return false;
  if (erzeugt > hoechstens) return false;
  if (zeilensprung != 0) return true;  // interlaced passes: the stream's end is the check
  return erzeugt == zeile * hoehe;
}

// Byte order and every directory of the chain inside the file, each with the picture's size and
// where its data lie; no more pictures than a receipt may have pages.
bool tiffGesund(const QString& name, const QByteArray& d, QString& grenze) {
  if (d.size() < 16) return false;
  // "II*\0" marks little-endian and "MM\0*" big-endian; u16 and u32 below read in the order found.
  const bool klein = d.startsWith(QByteArray("II*\0", 4));
  if (!klein && !d.startsWith(QByteArray("MM\0*", 4))) return false;
  auto u16 = [&](qsizetype i) { return klein ? quint16(quint8(d[i]) | (quint8(d[i + 1]) << 8)) : be16(d, i); };
  auto u32 = [&](qsizetype i) {
    return klein ? quint32(u16(i)) | (quint32(u16(i + 2)) << 16) : be32(d, i);
  };
  // The first directory offset is at byte 4; each directory ends with the next one's offset, and 0
  // ends the chain.
  quint32 ifd = u32(4);
  QSet<quint32> gesehen;
  int bilder = 0;
  while (ifd != 0) {
    // Offsets already visited are refused, so a chain that loops back ends instead of running
    // forever.
    if (ifd < 8 || qsizetype(ifd) + 2 > d.size() || gesehen.contains(ifd)) return false;
    gesehen.insert(ifd);
    if (++bilder > g::Seiten) {
      grenze = zuVieleSeiten(name);
      return false;
    }
    const quint16 n = u16(ifd);
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte next offset, all of which
    // must lie inside the file.
    if (n == 0 || qsizetype(ifd) + 2 + 12 * qsizetype(n) + 4 > d.size()) return false;
    quint32 breite = 0, hoehe = 0;
    bool lage = false;
    for (quint16 k = 0; k < n; ++k) {
      const qsizetype e = ifd + 2 + 12 * k;
      const quint16 tag = u16(e);
      const quint16 typ = u16(e + 2);
      // Type 3 (SHORT) holds its value in the first two bytes of the value field; other types are
      // read as 32 bits.
      const quint32 wert = typ == 3 ? u16(e + 8) : u32(e + 8);
      if (tag == 256) breite = wert;
      if (tag == 257) hoehe = wert;
      // Tags 256/257 are the image width and length; 273 (strip offsets) or 324 (tile offsets)
      // tell where the data lie, and one of them is required.
      if (tag == 273 || tag == 324) lage = true;
    }
    if (breite == 0 || hoehe == 0 || !lage) return false;
    if (quint64(breite) * hoehe > quint64(g::Bildpunkte)) {
      grenze = zuVieleBildpunkte(name, breite, hoehe);
      return false;
    }
    ifd = u32(ifd + 2 + 12 * qsizetype(n));
  }
  return bilder > 0;
}

// In bytes too: "20,0 MB" alone would not show why a byte more is too large.
QString zuGross(const QString& name, qint64 bytes) {
  return QStringLiteral("Die Datei \"%1\" ist %2 MB (%3 Bytes) groß. Ein Beleg darf höchstens %4 MB (%5 Bytes) groß "
                        "sein.\r\rBitte verkleinern Sie die Datei (zum Beispiel mit geringerer Auflösung scannen) und "
                        "hängen Sie sie erneut an.")
      .arg(name, deutsch(double(bytes) / (1024.0 * 1024.0), 1), deutsch(bytes), deutsch(g::Dateigroesse >> 20),
           deutsch(g::Dateigroesse));
}

// What the PDF's own measurement found, as the German reason; empty when it keeps the limits.
QString pdfGrenzen(const QString& name, const QByteArray& d, bool& gesund) {
  // Only called after pdfGesund passed. `gesund` is set by the measurement, so an unreadable
  // result returns no message here and ends in artPruefen's generic "invalid or damaged" message.
  const pdf::Vermessung v = pdf::vermessen(d.constData(), size_t(d.size()));
  gesund = v.befund == pdf::Befund::Gut;
  const QString aufbau = QStringLiteral("Die PDF-Datei \"%1\" ist ungewöhnlich aufgebaut: %2 Sie wurde nicht angehängt.");
  switch (v.befund) {
    case pdf::Befund::Gut:
    case pdf::Befund::Unlesbar: return {};
    case pdf::Befund::Verschluesselt:
      return QStringLiteral("Die PDF-Datei \"%1\" ist mit einem Kennwort geschützt und kann daher nicht als Beleg "
                            "angehängt werden. Bitte hängen Sie eine Fassung ohne Kennwort an.")
          .arg(name);
    case pdf::Befund::ZuVieleSeiten: return zuVieleSeiten(name);
    case pdf::Befund::SeitenbaumZuTief:
      return aufbau.arg(name, QStringLiteral("Ihr Seitenbaum ist tiefer als %1 Ebenen (erlaubt sind höchstens %1).")
                                  .arg(g::Seitenbaumtiefe));
    case pdf::Befund::ZuTiefVerschachtelt:
      return aufbau.arg(name, QStringLiteral("Ihre Objekte sind tiefer als %1 Ebenen ineinander verschachtelt (erlaubt "
                                             "sind höchstens %1).")
                                  .arg(g::Verschachtelung));
    case pdf::Befund::SeiteZuGross:
      // The page size arrives in points; ×2.54/72 turns it into cm. Example: 595 × 842 points
      // gives 21,0 × 29,7.
      return QStringLiteral("Eine Seite der Datei \"%1\" ist %2 × %3 cm groß. Ein Beleg darf höchstens DIN A0 "
                            "(84,1 × 118,9 cm) groß sein.")
          .arg(name, deutsch(v.breite * 2.54 / 72, 1), deutsch(v.hoehe * 2.54 / 72, 1));
    case pdf::Befund::BildZuGross:
      return QStringLiteral("Ein Bild in \"%1\" hat %2 Megapixel. Ein Beleg darf höchstens %3 Megapixel je Bild haben.")
          .arg(name, deutsch(double(v.bildpunkte) / 1e6, 1), deutsch(g::Bildpunkte / 1'000'000));
    case pdf::Befund::ZuVielEntpackt:
      return QStringLiteral("Die Datei \"%1\" wird beim Entpacken größer als %2 MB. Ein Beleg darf entpackt höchstens "
                            "%2 MB groß sein.")
          .arg(name, deutsch(g::Entpackt >> 20));
  }
  return {};
}

}  // namespace

std::optional<Belegart> artNachName(const QString& name) {
  // Only the part after the last dot counts, in any case: "Scan.JPG" is JPEG, and "a.pdf.txt" has
  // no known kind.
  const QString s = QFileInfo(name).suffix().toLower();
  if (s == QLatin1String("pdf")) return Belegart::Pdf;
  if (s == QLatin1String("jpg") || s == QLatin1String("jpeg") || s == QLatin1String("jpe")) return Belegart::Jpeg;
  if (s == QLatin1String("png")) return Belegart::Png;
  if (s == QLatin1String("tif") || s == QLatin1String("tiff")) return Belegart::Tiff;
  return std::nullopt;
}

QString mimeTyp(Belegart art) {
  switch (art) {
    case Belegart::Pdf: return QStringLiteral("application/pdf");
    case Belegart::Jpeg: return QStringLiteral("image/jpeg");
    case Belegart::Png: return QStringLiteral("image/png");
    case Belegart::Tiff: return QStringLiteral("image/tiff");
  }
  // Reached only for a value outside the four kinds; the empty string then matches no real type.
  return {};
}

// Reverse lookup through mimeTyp with an exact string compare, so "image/JPEG" or extra parameters
// find nothing.
std::optional<Belegart> artNachMimeTyp(const QString& typ) {
  for (Belegart a : {Belegart::Pdf, Belegart::Jpeg, Belegart::Png, Belegart::Tiff})
    if (mimeTyp(a) == typ) return a;
  return std::nullopt;
}

QString artName(Belegart art) {
  switch (art) {
    case Belegart::Pdf: return QStringLiteral("PDF");
    case Belegart::Jpeg: return QStringLiteral("JPEG");
    case Belegart::Png: return QStringLiteral("PNG");
    case Belegart::Tiff: return QStringLiteral("TIFF");
  }
  return {};
}

QString inhaltPruefen(const QString& name, const QByteArray& inhalt) {
  const auto art = artNachName(name);
  if (!art)
    return QStringLiteral("Die Datei \"%1\" kann nicht als Beleg angehängt werden.\r\rAls Beleg können PDF-Dateien "
                          "und Bilder (JPEG, PNG, TIFF) angehängt werden.")
        .arg(name);
  return artPruefen(*art, name, inhalt);
}

QString artPruefen(Belegart art, const QString& name, const QByteArray& inhalt) {
  // The order is empty, then too large, then the kind's own walk, so an oversized file is refused
  // before any parsing.
  if (inhalt.isEmpty()) return QStringLiteral("Die Datei \"%1\" ist leer und kann nicht als Beleg angehängt werden.").arg(name);
  if (inhalt.size() > g::Dateigroesse) return zuGross(name, inhalt.size());
  bool gesund = false;
  QString grenze;
  switch (art) {
    case Belegart::Pdf:
      gesund = pdfGesund(inhalt);
      // The PDF measurement runs only when the header and trailer check passed, and it can turn
      // `gesund` back to false.
      if (gesund) grenze = pdfGrenzen(name, inhalt, gesund);
      break;
    case Belegart::Jpeg: gesund = jpegGesund(name, inhalt, grenze); break;
    case Belegart::Png: gesund = pngGesund(name, inhalt, grenze); break;
    case Belegart::Tiff: gesund = tiffGesund(name, inhalt, grenze); break;
  }
  // A limit message (pixels, pages, encryption, depth, size) explains more than "damaged", so it
  // wins even though `gesund` is false.
  if (!grenze.isEmpty()) return grenze;
  if (!gesund)
    return QStringLiteral("Die Datei \"%1\" ist keine gültige %2-Datei oder sie ist beschädigt. Sie wurde nicht "
                          "angehängt.")
        .arg(name, artName(art));
  return {};
}

Leseergebnis dateiLesen(const QString& pfad) {
  const QFileInfo info(pfad);
  const QString name = info.fileName();
  // Checked before exists(), which follows the link; a link is refused whatever it points to.
  if (info.isSymLink())
    return {std::nullopt, QStringLiteral("\"%1\" ist eine Verknüpfung und keine Datei. Bitte wählen Sie die Datei "
                                         "selbst aus.")
                              .arg(name)};
  if (!info.exists()) return {std::nullopt, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(name)};
  if (!info.isFile()) return {std::nullopt, QStringLiteral("\"%1\" ist keine Datei.").arg(name)};
  if (info.size() > g::Dateigroesse)
    return {std::nullopt, artNachName(name) ? zuGross(name, info.size()) : inhaltPruefen(name, {})};
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly))
    return {std::nullopt, QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(name, f.errorString())};
  // One byte beyond the limit tells a file that grew while it was read.
  const QByteArray inhalt = f.read(g::Dateigroesse + 1);
  if (f.error() != QFileDevice::NoError)
    return {std::nullopt, QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(name, f.errorString())};
  const QString fehler = inhaltPruefen(name, inhalt);
  if (!fehler.isEmpty()) return {std::nullopt, fehler};
  // On success the file name without its directory and the content are returned, with an empty
  // message.
  return {Belegdatei{name, inhalt}, {}};
}

}  // namespace zv::belege
