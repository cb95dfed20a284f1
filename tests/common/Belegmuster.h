/*
 * Builds small receipt files in memory for tests: a grey PNG whose header may state another
 * height, a minimal PDF with a correct cross-reference table, a fixed JPEG and a TIFF whose
 * directory offset can be moved. `png` uses `be32` and `pngChunk` to assemble length, type, data
 * and CRC for each chunk, and `pdf` feeds its five objects to `pdfAus`, which numbers them and
 * computes every offset. `eingabe` and `buecher` give the booking tests a registered four-sphere
 * club with cash and giro opened and cash as the current account.
 */
#pragma once
// Small receipt files of each type, sound or with a header that lies, built in memory.
#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "clubs/Vereine.h"
#include "data/Unit_DataCon.h"

#include <QByteArray>
#include <zlib.h>

namespace zv::test {

// Most significant byte first: 0x00000102 gives the bytes 00 00 01 02.
inline QByteArray be32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xFF);
  return b;
}

// The length counts only `daten`, while the CRC runs over type and data together.
inline QByteArray pngChunk(const QByteArray& typ, const QByteArray& daten) {
  const QByteArray td = typ + daten;
  return be32(quint32(daten.size())) + td +
         be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(td.constData()), uInt(td.size()))));
}

// A grey PNG of breite × hoehe whose header may claim another size.
inline QByteArray png(quint32 breite = 2, quint32 hoehe = 2, quint32 kopfHoehe = 0) {
  // Each scanline is one filter byte 0 followed by `breite` bytes of 0x80, so 2×2 gives 6 raw
  // bytes before compression.
  QByteArray roh;
  for (quint32 y = 0; y < hoehe; ++y) roh += QByteArray(1, '\0') + QByteArray(int(breite), '\x80');
  uLongf n = compressBound(uLong(roh.size()));
  QByteArray z(int(n), '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(roh.constData()), uLong(roh.size()));
  // Cuts the buffer from its upper bound down to the size compress() actually wrote.
  z.resize(int(n));
  // A `kopfHoehe` of 0 makes the header state the true height; png(2, 2, 5) holds two rows but
  // claims five.
  const QByteArray ihdr = be32(breite) + be32(kopfHoehe ? kopfHoehe : hoehe) + QByteArray("\x08\x00\x00\x00\x00", 5);
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", z) + pngChunk("IEND", {});
}

// A PDF of the given objects (numbered from 1, the first is the catalogue) with a true xref.
inline QByteArray pdfAus(const QList<QByteArray>& objekte, const QByteArray& kopf = "%PDF-1.4\n") {
  // `kopf` can be replaced to test a file whose header differs.
  QByteArray d = kopf;
  QList<qsizetype> lage;
  for (qsizetype i = 0; i < objekte.size(); ++i) {
    // Each object's byte offset is taken before it is appended, which is what its xref entry must
    // hold.
    lage << d.size();
    d += QByteArray::number(i + 1) + " 0 obj\n" + objekte[i] + "\nendobj\n";
  }
  const qsizetype xref = d.size();
  // Entry 0 is the free head of the list, so both the xref count and /Size are the object count
  // plus one.
  d += "xref\n0 " + QByteArray::number(objekte.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype l : lage) d += QByteArray::number(l).rightJustified(10, '0') + " 00000 n \n";
  d += "trailer\n<< /Size " + QByteArray::number(objekte.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
       QByteArray::number(xref) + "\n%%EOF\n";
  return d;
}

// One A4 page saying `text`.
inline QByteArray pdf(const QByteArray& text = "Rechnung") {
  // /Length below is counted from these bytes, so any `text` keeps the stream length correct.
  const QByteArray inhalt = "BT /F 12 Tf 72 700 Td (" + text + ") Tj ET";
  return pdfAus({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F 5 0 R >> >> >>",
                 "<< /Length " + QByteArray::number(inhalt.size()) + " >>\nstream\n" + inhalt + "\nendstream",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

inline QByteArray jpeg() {
  QByteArray d("\xFF\xD8", 2);
  d += QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  d += QByteArray("\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x01\x11\x00", 13);
  d += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  d += QByteArray("\x12\x34\xFF\x00\x56", 5);
  d += QByteArray("\xFF\xD9", 2);
  return d;
}

// The header is 8 bytes, so the default `ifd` of 8 points right behind it; other values make the
// header point elsewhere. Only the low byte of `ifd` is written.
inline QByteArray tiff(quint32 ifd = 8) {
  QByteArray d("II*\0", 4);
  d += char(ifd & 0xFF);
  d += QByteArray("\0\0\0", 3);
  d += QByteArray("\x03\x00", 2);
  // Three directory entries of 12 bytes each follow the entry count.
  for (quint16 tag : {256, 257, 273}) {
    QByteArray e(12, '\0');
    e[0] = char(tag & 0xFF);
    e[1] = char(tag >> 8);
    e[2] = 3;
    e[4] = 1;
    e[8] = 1;
    d += e;
  }
  d += QByteArray(4, '\0');
  d += QByteArray(4, '\x80');
  return d;
}

inline const QString Vier = QStringLiteral("Vereine mit 4 Vereinsbereichen");

inline Buchungseingabe eingabe(const QString& beleg, const QString& betrag, const QString& konto, const QString& name,
                        std::array<QString, 4> anteile = {"100", "0", "0", "0"}) {
  // The date is fixed and the text is "Text " plus the receipt, so tests only vary receipt,
  // amount, account and name.
  return {beleg, "03.02.2024", betrag, konto, name, QStringLiteral("Text ") + beleg, anteile};
}

// Club "4711", 2024: cash and bank opened, the user "Kassiererin".
inline void buecher(TForm_DataCon& dc) {
  // Cash 100 opens with 150 and giro 110 with 1000, and cash becomes the account that bookings go
  // to.
  dc.StringBenutzerName = "Kassiererin";
  VereinRegistrieren(dc, {"Belegverein e.V.", "4711", "2024", Vier});
  Kontoeroeffnung(dc, 100, "Kasse", 150.0);
  Kontoeroeffnung(dc, 110, "Girokonto", 1000.0);
  dc.IntegerAktFinKto = 100;
  dc.StringAktFinKtoBez = "Kasse";
  dc.StringVerarbeitungsStatus = "neu";
}

}  // namespace zv::test
