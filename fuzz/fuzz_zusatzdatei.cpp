// Arbitrary bytes as the companion file beside a backup (".ZVZ"), read by the same check the
// restore runs before it changes anything. An input whose first byte is '2' is the JSON of a
// current file without its checksum: the checksum is added, so that mutation reaches the
// values behind it; any other input is read as it is (the first version has no checksum).
// An accepted file keeps every rule of its columns, checked here again on its own terms:
// the right kind, a range, whole cents, a length, an account of the charts.
#include "Befund.h"
#include "backup/Zusatzdatei.h"
#include "backup/Zusatzregeln.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdint>

namespace {

using namespace zv::zusatzdatei;

const QString Verein = QStringLiteral("4711");
const QString SicherungsHash = QString::fromLatin1(QCryptographicHash::hash("Sicherung", QCryptographicHash::Sha256).toHex());
const QSet<qint64> Konten{110, 200, 210, 213};

[[noreturn]] void befund(const QString& was) { zv::fuzz::befund("zusatzdatei", was); }

bool ganz(const QJsonValue& v, double min, double max) {
  return v.isDouble() && std::isfinite(v.toDouble()) && std::trunc(v.toDouble()) == v.toDouble() && v.toDouble() >= min &&
         v.toDouble() <= max;
}

void zeileHaelt(const Liste& l, const QJsonObject& z) {
  for (const Spalte& s : l.spalten) {
    const QJsonValue v = z.value(s.name);
    const QString wo = l.name + QLatin1Char('.') + s.name;
    if (v.isNull() || v.isUndefined()) {
      if (s.pflicht) befund(QStringLiteral("Pflichtwert fehlt: ") + wo);
      continue;
    }
    switch (s.art) {
      case Wertart::Text:
        if (!v.isString() || v.toString().size() > s.max) befund(QStringLiteral("Text zu lang oder keiner: ") + wo);
        break;
      case Wertart::Ganz:
        if (!ganz(v, double(s.min), double(s.max))) befund(QStringLiteral("Zahl außerhalb: ") + wo);
        break;
      case Wertart::Konto:
        if (!ganz(v, 1, 99999999) || !Konten.contains(qint64(v.toDouble()))) befund(QStringLiteral("Konto unbekannt: ") + wo);
        break;
      case Wertart::Cent:
        if (!ganz(v, double(s.min), double(s.max)) || std::fmod(v.toDouble(), 100.0) != 0.0)
          befund(QStringLiteral("Betrag nicht in ganzen Cent: ") + wo);
        break;
      case Wertart::Datum:
        if (!v.isString() || !QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd")).isValid())
          befund(QStringLiteral("Datum ungültig: ") + wo);
        break;
      case Wertart::Zeit:
        if (!v.isString() || (v.toString().size() != 5 && v.toString().size() != 8)) befund(QStringLiteral("Uhrzeit ungültig: ") + wo);
        break;
      case Wertart::Pdf:
        if (!v.isObject() || v.toObject().value(QStringLiteral("b64")).toString().size() > s.max / 3 * 4 + 4)
          befund(QStringLiteral("Kopie ungültig: ") + wo);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (bytes.startsWith('2') && bytes.endsWith('}')) {
    bytes.remove(0, 1);
    bytes = bytes.chopped(1) + PruefsummeAnfang +
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\"}";
  }
  QBuffer puffer(&bytes);
  puffer.open(QIODevice::ReadOnly);
  const Pruefung p = pruefen(puffer, Verein, SicherungsHash, Konten);
  if (!p.fehler.isEmpty()) return 0;
  const QJsonObject& o = p.inhalt;
  if (o.value(QStringLiteral("verein")).toString() != Verein || o.value(QStringLiteral("sicherung")).toString() != SicherungsHash)
    befund(QStringLiteral("fremde Datei angenommen"));
  const QJsonObject verein = o.value(QStringLiteral("vereinsdaten")).toObject();
  for (const Liste& l : listen()) {
    auto alle = [&](const QJsonValue& zeilen) {
      for (const QJsonValue& z : zeilen.toArray()) {
        if (!z.isObject()) befund(QStringLiteral("Zeile ohne Spalten angenommen: ") + l.name);
        zeileHaelt(l, z.toObject());
      }
    };
    if (!l.jeJahr) {
      alle(verein.value(l.name));
      continue;
    }
    const QJsonObject jahre = o.value(QStringLiteral("jahre")).toObject();
    for (auto it = jahre.begin(); it != jahre.end(); ++it) alle(it.value().toObject().value(l.name));
  }
  return 0;
}
