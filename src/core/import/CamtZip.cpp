// A ".zip" from online banking holding one CAMT.053 file per statement. Read entirely in
// memory (nothing is extracted to disk) with a small reader of our own for the two methods
// banks use, stored and deflated; zlib does the inflating. Anything else (encryption,
// ZIP64, split archives) is refused rather than guessed at.
#include "import/Kontoauszug.h"

#include <QFileInfo>
#include <algorithm>
#include <zlib.h>

namespace zv::import {
namespace {

quint32 u16(const QByteArray& d, qint64 i) {
  return quint32(quint8(d[i])) | quint32(quint8(d[i + 1])) << 8;
}
quint32 u32(const QByteArray& d, qint64 i) { return u16(d, i) | u16(d, i + 2) << 16; }

struct Eintrag {
  QString name;
  quint32 methode = 0, crc = 0, gepackt = 0, entpackt = 0, kopf = 0;
  bool verschluesselt = false;
};

// True when the name, taken as a path, stays inside the folder it would be unpacked to.
bool bleibtImOrdner(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return false;
  if (name.size() >= 2 && name[1] == QLatin1Char(':')) return false;  // "C:..."
  const QStringList teile = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
  return !teile.contains(QStringLiteral(".."));
}

bool istCamtName(const QString& name) {
  return !name.endsWith(QLatin1Char('/')) && name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

QString zuGross(const QString& name) {
  return QStringLiteral("der Eintrag „%1“ ist entpackt zu groß (alle Kontoauszüge darin zusammen höchstens %2 MB)")
      .arg(name)
      .arg(GroessteEntpackteMenge / (1024 * 1024));
}

// The entry's bytes, or an error text. Inflated piece by piece: it stops as soon as more comes
// out than the entry declares, so no more memory is taken than its declared size.
std::optional<QByteArray> entpacken(const QByteArray& d, const Eintrag& e, QString* fehler) {
  const qint64 kopf = e.kopf;
  if (kopf + 30 > d.size() || u32(d, kopf) != 0x04034b50u) {
    *fehler = QStringLiteral("der Eintrag ist beschädigt");
    return std::nullopt;
  }
  const qint64 beginn = kopf + 30 + u16(d, kopf + 26) + u16(d, kopf + 28);
  if (beginn + qint64(e.gepackt) > d.size()) {
    *fehler = QStringLiteral("der Eintrag ist unvollständig");
    return std::nullopt;
  }
  QByteArray aus;
  if (e.methode == 0) {
    if (e.gepackt != e.entpackt) {
      *fehler = QStringLiteral("der Eintrag ist beschädigt");
      return std::nullopt;
    }
    aus = d.mid(beginn, e.gepackt);
  } else {
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
      *fehler = QStringLiteral("der Eintrag kann nicht entpackt werden");
      return std::nullopt;
    }
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.constData() + beginn));
    s.avail_in = e.gepackt;
    constexpr qint64 Stueck = 1024 * 1024;
    int r = Z_OK;
    // One byte of room beyond the declared size shows an entry that streams more than it says.
    while (r == Z_OK && qint64(s.total_out) <= qint64(e.entpackt)) {
      const qint64 schon = qint64(s.total_out);
      const qint64 mehr = std::min<qint64>(Stueck, qint64(e.entpackt) + 1 - schon);
      aus.resize(qsizetype(schon + mehr));
      s.next_out = reinterpret_cast<Bytef*>(aus.data() + schon);
      s.avail_out = uInt(mehr);
      r = inflate(&s, Z_NO_FLUSH);
      if (r == Z_BUF_ERROR && s.avail_out > 0) break;  // input ended before the stream did
    }
    const bool ganz = r == Z_STREAM_END && s.total_out == e.entpackt;
    inflateEnd(&s);
    aus.resize(qsizetype(std::min<qint64>(qint64(s.total_out), aus.size())));
    if (!ganz) {
      *fehler = QStringLiteral("der Eintrag ist beschädigt");
      return std::nullopt;
    }
  }
  if (crc32(0L, reinterpret_cast<const Bytef*>(aus.constData()), uInt(aus.size())) != e.crc) {
    *fehler = QStringLiteral("die Prüfsumme des Eintrags stimmt nicht");
    return std::nullopt;
  }
  return aus;
}

}  // namespace

Leseergebnis camtZipLesen(const QByteArray& d, const QString& dateiname, const Fortschritt& fortschritt) {
  const QString datei = QFileInfo(dateiname).fileName();
  Leseergebnis r;
  auto abgelehnt = [&](const QString& grund) {
    r.auszuege.clear();
    r.fehler = QStringLiteral("Die ZIP-Datei „%1“ kann nicht gelesen werden: %2.\r\rEs wurde nichts importiert.")
                   .arg(datei, grund);
    return r;
  };

  // End of central directory: the last record, followed by a comment of up to 64 KiB.
  qint64 ende = -1;
  for (qint64 i = d.size() - 22; i >= 0 && i >= d.size() - 22 - 0xFFFF; --i)
    if (u32(d, i) == 0x06054b50u) {
      ende = i;
      break;
    }
  if (ende < 0) return abgelehnt(QStringLiteral("sie ist beschädigt oder keine ZIP-Datei"));
  const quint32 anzahl = u16(d, ende + 10);
  const qint64 groesse = u32(d, ende + 12), start = u32(d, ende + 16);
  if (u16(d, ende + 4) != 0 || u16(d, ende + 6) != 0 || anzahl != u16(d, ende + 8))
    return abgelehnt(QStringLiteral("sie ist auf mehrere Dateien verteilt"));
  if (anzahl == 0xFFFF || start == 0xFFFFFFFF) return abgelehnt(QStringLiteral("das Format ZIP64 wird nicht unterstützt"));
  if (start + groesse > ende) return abgelehnt(QStringLiteral("sie ist beschädigt"));

  QList<Eintrag> eintraege;
  qint64 pos = start;
  for (quint32 n = 0; n < anzahl; ++n) {
    if (pos + 46 > ende || u32(d, pos) != 0x02014b50u) return abgelehnt(QStringLiteral("sie ist beschädigt"));
    Eintrag e;
    const quint32 flags = u16(d, pos + 8);
    e.verschluesselt = flags & 1;
    e.methode = u16(d, pos + 10);
    e.crc = u32(d, pos + 16);
    e.gepackt = u32(d, pos + 20);
    e.entpackt = u32(d, pos + 24);
    const quint32 nameLaenge = u16(d, pos + 28), extra = u16(d, pos + 30), kommentar = u16(d, pos + 32);
    e.kopf = u32(d, pos + 42);
    if (pos + 46 + nameLaenge > ende) return abgelehnt(QStringLiteral("sie ist beschädigt"));
    const QByteArray roh = d.mid(pos + 46, nameLaenge);
    e.name = (flags & 0x800) ? QString::fromUtf8(roh) : QString::fromLatin1(roh);
    pos += 46 + nameLaenge + extra + kommentar;
    if (!bleibtImOrdner(e.name))
      return abgelehnt(QStringLiteral("der Eintrag „%1“ führt aus dem Ordner heraus").arg(e.name));
    eintraege << e;
  }

  QList<Eintrag> camt;
  for (const Eintrag& e : eintraege)
    if (istCamtName(e.name)) camt << e;
  if (camt.isEmpty()) return abgelehnt(QStringLiteral("sie enthält keinen Kontoauszug im Format CAMT.053 (.xml)"));
  // Statements of a day in the order of their names, which banks number.
  std::sort(camt.begin(), camt.end(), [](const Eintrag& a, const Eintrag& b) { return a.name < b.name; });

  // Every entry is judged by what it declares before anything is unpacked.
  qint64 summe = 0;
  for (const Eintrag& e : camt) {
    if (e.verschluesselt) return abgelehnt(QStringLiteral("der Eintrag „%1“ ist verschlüsselt").arg(e.name));
    if (e.methode != 0 && e.methode != 8)
      return abgelehnt(QStringLiteral("der Eintrag „%1“ ist mit einem nicht unterstützten Verfahren gepackt").arg(e.name));
    if (e.gepackt == 0xFFFFFFFF || e.entpackt == 0xFFFFFFFF || e.kopf == 0xFFFFFFFF)
      return abgelehnt(QStringLiteral("das Format ZIP64 wird nicht unterstützt"));
    summe += e.entpackt;
    if (summe > GroessteEntpackteMenge) return abgelehnt(zuGross(e.name));
  }
  for (const Eintrag& e : camt) {
    QString grund;
    const auto daten = entpacken(d, e, &grund);
    if (!daten) return abgelehnt(QStringLiteral("%1 („%2“)").arg(grund, e.name));
    const Leseergebnis teil = camtLesen(*daten, fortschritt);
    if (!teil.ok()) {
      r.auszuege.clear();
      r.fehler = QStringLiteral("„%1“ in der ZIP-Datei „%2“:\r\r").arg(e.name, datei) + teil.fehler;
      return r;
    }
    r.auszuege += teil.auszuege;
    r.vorgemerkt += teil.vorgemerkt;
  }
  return r;
}

}  // namespace zv::import
