// A ".zip" of statements that unpacks to far more than it weighs: refused by what its entries
// declare before anything is unpacked, and by what comes out while unpacking.
#include "import/Kontoauszug.h"

#include <QtTest>
#include <zlib.h>

using namespace zv::import;

namespace {

struct Glied {
  QByteArray name;
  qint64 laenge = 0;     // bytes really packed (zeros)
  qint64 angegeben = 0;  // size the directory declares
};

// ZIP headers store numbers little-endian, so the low byte goes first; le32 writes the low half
// and then the high half, so le32(b, 0x12345678) appends the bytes 78 56 34 12.
void le16(QByteArray& b, quint32 v) {
  b += char(v & 0xFF);
  b += char((v >> 8) & 0xFF);
}
void le32(QByteArray& b, quint32 v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

// Produces a raw deflate stream of `laenge` zero bytes, with no zlib header because of the
// negative window bits, as the ZIP method 8 entry expects. One 1 MiB block of zeros is fed again
// and again, so memory stays bounded however large `laenge` is. The CRC is built up chunk by chunk
// at the same time.
QByteArray gepackteNullen(qint64 laenge, quint32* crc) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  const QByteArray block(1 << 20, '\0');
  QByteArray aus;
  QByteArray puffer(1 << 16, '\0');
  *crc = quint32(crc32(0L, nullptr, 0));
  // The loop runs at least once, even for `laenge` 0, so Z_FINISH is always issued and the stream
  // is properly closed.
  for (qint64 rest = laenge;;) {
    const qint64 n = std::min<qint64>(rest, block.size());
    rest -= n;
    *crc = quint32(crc32(*crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(n)));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
    s.avail_in = uInt(n);
    // Only the last chunk finishes the stream; earlier chunks let deflate keep its state across
    // calls.
    const int flush = rest == 0 ? Z_FINISH : Z_NO_FLUSH;
    int r = Z_OK;
    do {
      s.next_out = reinterpret_cast<Bytef*>(puffer.data());
      s.avail_out = uInt(puffer.size());
      r = deflate(&s, flush);
      aus.append(puffer.constData(), puffer.size() - qsizetype(s.avail_out));
    } while (s.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
    if (rest == 0) break;
  }
  deflateEnd(&s);
  return aus;
}

// Writes each entry as a local header followed by its data, then the central directory, then the
// end record. The uncompressed size in both headers is `angegeben`, not `laenge`, which lets an
// entry declare less than it streams. `versatz` keeps the local header's offset so the directory
// entry can point back at it.
QByteArray zip(const QList<Glied>& glieder) {
  QByteArray datei, verzeichnis;
  for (const Glied& g : glieder) {
    quint32 crc = 0;
    const QByteArray daten = gepackteNullen(g.laenge, &crc);
    const quint32 versatz = quint32(datei.size());
    datei += QByteArray("PK\x03\x04", 4);
    // Version needed 20, no flags, method 8 (deflate), time and date 0.
    le16(datei, 20), le16(datei, 0), le16(datei, 8), le16(datei, 0), le16(datei, 0);
    le32(datei, crc), le32(datei, quint32(daten.size())), le32(datei, quint32(g.angegeben));
    le16(datei, quint32(g.name.size())), le16(datei, 0);
    datei += g.name + daten;
    verzeichnis += QByteArray("PK\x01\x02", 4);
    // Version made by, version needed, flags, method; the next line holds time and date.
    le16(verzeichnis, 20), le16(verzeichnis, 20), le16(verzeichnis, 0), le16(verzeichnis, 8);
    le16(verzeichnis, 0), le16(verzeichnis, 0);
    le32(verzeichnis, crc), le32(verzeichnis, quint32(daten.size())), le32(verzeichnis, quint32(g.angegeben));
    le16(verzeichnis, quint32(g.name.size())), le16(verzeichnis, 0), le16(verzeichnis, 0), le16(verzeichnis, 0);
    // Disk number, internal and external attributes, then the local header's offset.
    le16(verzeichnis, 0), le32(verzeichnis, 0), le32(verzeichnis, versatz);
    verzeichnis += g.name;
  }
  // The central directory starts right after the last entry's data; the end record needs this
  // offset.
  const quint32 start = quint32(datei.size());
  datei += verzeichnis;
  datei += QByteArray("PK\x05\x06", 4);
  le16(datei, 0), le16(datei, 0), le16(datei, quint32(glieder.size())), le16(datei, quint32(glieder.size()));
  le32(datei, quint32(verzeichnis.size())), le32(datei, start), le16(datei, 0);
  return datei;
}

}  // namespace

// Needed so QList<Glied> can serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Glied)

class TestZipgrenze : public QObject {
  Q_OBJECT
 private slots:
  // The expected message gives the limit in whole MB (Grenze / 1048576). In the second row each
  // entry declares three quarters of the limit, below it on its own, but 1.5 times the limit
  // together.
  void bombe_data() {
    constexpr qint64 Grenze = GroessteEntpackteMenge;
    QTest::addColumn<QList<Glied>>("glieder");
    QTest::addColumn<QString>("meldung");
    const QString zuGross = QStringLiteral("ist entpackt zu groß (alle Kontoauszüge darin zusammen höchstens %1 MB)")
                                .arg(Grenze / (1024 * 1024));
    QTest::newRow("ein Eintrag über der Grenze")
        << QList<Glied>{{"a.xml", Grenze + 1, Grenze + 1}} << QStringLiteral("der Eintrag „a.xml“ ") + zuGross;
    // the second entry passes the limit: the first is not unpacked (nor read) before that is known
    QTest::newRow("zwei zusammen über der Grenze")
        << QList<Glied>{{"a.xml", Grenze * 3 / 4, Grenze * 3 / 4}, {"b.xml", Grenze * 3 / 4, Grenze * 3 / 4}}
        << QStringLiteral("der Eintrag „b.xml“ ") + zuGross;
    // an entry that streams more than it declares stops at its declared size
    QTest::newRow("Eintrag größer als angegeben")
        << QList<Glied>{{"a.xml", Grenze + 1, 1000}} << QStringLiteral("der Eintrag ist beschädigt („a.xml“)");
  }
  // Builds the archive in memory and passes a path only for its file name, which must appear in
  // the error. No statement may come back.
  void bombe() {
    QFETCH(QList<Glied>, glieder);
    QFETCH(QString, meldung);
    const Leseergebnis r = camtZipLesen(zip(glieder), QStringLiteral("/tmp/Umsaetze.zip"));
    QVERIFY(r.auszuege.isEmpty());
    QVERIFY2(r.fehler.startsWith(QStringLiteral("Die ZIP-Datei „Umsaetze.zip“ kann nicht gelesen werden: ") + meldung),
             qPrintable(r.fehler));
  }
};

// Generates the test's main function.
QTEST_MAIN(TestZipgrenze)
#include "tst_zipgrenze.moc"
