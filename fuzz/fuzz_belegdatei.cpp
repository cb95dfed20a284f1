// Arbitrary bytes as the receipts file beside a fixed backup, read as the restore reads it
// and, when accepted, added to the year inside a transaction that is rolled back. Inputs of
// at least a header's length get the header of this format and of this backup, so that
// mutation works on the index and the contents behind it. An accepted file names only
// contents that lie inside it and are not larger than a receipt may be.
#include "Befund.h"
#include "FuzzUmgebung.h"
#include "backup/Belegdatei.h"
#include "belege/Belege.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv;
  fuzz::Umgebung& u = fuzz::umgebung();
  const QString sicherung = u.eingabe();
  static const QByteArray sicherungsHash = [&] {
    QFile s(sicherung);
    if (!s.open(QIODevice::WriteOnly) || s.write("Sicherung") != 9) fuzz::befund("belegdatei", QStringLiteral("keine Sicherung"));
    s.close();
    return QCryptographicHash::hash("Sicherung", QCryptographicHash::Sha256);
  }();
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (bytes.size() >= belegdatei::Kopfgroesse) {
    bytes.replace(0, 8, belegdatei::Kennung);
    quint32 version = qToBigEndian(belegdatei::Version);
    bytes.replace(8, 4, reinterpret_cast<const char*>(&version), 4);
    bytes.replace(12, 32, sicherungsHash);
  }
  const QString pfad = belegdatei::pfadZu(sicherung);
  {
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 0;
  }
  const belegdatei::Gelesen g = belegdatei::lesen(*u.dc, sicherung);
  if (!g.vorhanden) fuzz::befund("belegdatei", QStringLiteral("vorhandene Datei nicht gesehen"));
  if (!g.fehler.isEmpty()) return 0;
  for (auto it = g.inhalte.cbegin(); it != g.inhalte.cend(); ++it) {
    const belegdatei::Inhalt& i = it.value();
    if (i.versatz < belegdatei::Kopfgroesse || i.groesse <= 0 || i.groesse > belege::Hoechstgroesse ||
        i.versatz + i.groesse > bytes.size())
      fuzz::befund("belegdatei", QStringLiteral("Inhalt außerhalb der Datei angenommen: ") + it.key());
  }
  for (const QJsonObject& z : g.zeilen)
    if (!g.inhalte.contains(z.value(QStringLiteral("HASH")).toString()))
      fuzz::befund("belegdatei", QStringLiteral("Beleg ohne Inhalt angenommen"));
  // the restore's transaction, here undone: a failure is a German message, never a crash
  SQLite::Database& db = u.dc->db();
  db.exec("SAVEPOINT fuzz");
  try {
    for (const QJsonObject& z : g.zeilen) belegdatei::einspielen(*u.dc, z.value(QStringLiteral("JAHR")).toInt(), g);
  } catch (const std::exception&) {
  }
  db.exec("ROLLBACK TO fuzz; RELEASE fuzz");
  return 0;
}
