// A CSV statement with its column layout. The first 6 bytes choose the layout: byte 0 the
// separator, decimal comma, encoding and header lines (0x80 set: the bank preset that fits
// the file), bytes 1-5 the columns in nibbles (15: none); the rest is the file. Beyond the
// shared checks: the layout survives its stored text form, and no more lines are accepted
// than the file has records after its header.
#include "Kontoauszuege.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::import;
  zv::fuzz::anwendung();
  if (size < 6) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 6, static_cast<qsizetype>(size - 6));
  const uint8_t b0 = data[0];
  CsvZuordnung z;
  if (b0 & 0x80) {
    const auto v = csvVorlageErkennen(bytes);
    if (!v) return 0;
    z = *v;
  } else {
    // the separators the import window offers
    static const char trenner[] = {';', ',', '\t', ';'};
    z.trenner = QLatin1Char(trenner[b0 & 3]);
    z.dezimalkomma = b0 & 4;
    z.kodierung = (b0 >> 3) % 3 == 0 ? Kodierung::Windows1252 : ((b0 >> 3) % 3 == 1 ? Kodierung::Utf8 : Kodierung::Latin1);
    z.kopfzeilen = (b0 >> 5) & 3;
    int* spalten[] = {&z.datum, &z.betrag, &z.valuta, &z.zweck, &z.name, &z.iban, &z.referenz, &z.buchungstext, &z.info};
    for (int i = 0; i < 9; ++i) {
      const int n = (data[1 + i / 2] >> (i % 2 ? 4 : 0)) & 15;
      *spalten[i] = n == 15 ? -1 : n;
    }
  }
  const auto r = csvLesen(bytes, z);
  zv::fuzz::pruefen("csv", r);
  const auto z2 = zuordnungAusText(zuordnungText(z));
  if (!z2 || zuordnungText(*z2) != zuordnungText(z))
    zv::fuzz::befund("csv", QStringLiteral("Zuordnung übersteht ihre Textform nicht: ") + zuordnungText(z));
  zv::fuzz::gleich("csv", r, csvLesen(bytes, *z2), "mit gespeicherter Zuordnung");
  if (r.ok()) {
    // records that begin at or after the last header line (empty lines make no record)
    QList<int> zeilennummern;
    csvZerlegen(csvText(bytes, z.kodierung), z.trenner, &zeilennummern);
    const auto saetze = std::count_if(zeilennummern.begin(), zeilennummern.end(), [&](int n) { return n >= z.kopfzeilen; });
    // a record with a payment service's fee gives two lines: the gross amount and the fee
    if (zv::fuzz::zeilen(r) > (z.gebuehr >= 0 ? 2 * saetze : saetze))
      zv::fuzz::befund("csv", QStringLiteral("mehr Zeilen angenommen als die Datei nach dem Kopf Datensätze hat"));
  }
  return 0;
}
