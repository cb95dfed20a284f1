// Arbitrary bytes as the grouped sums a balance list keeps with the year state (a blob of the
// user's database, so outside input like the file itself). An input whose first byte is '1'
// is one stored reading's rows: it is wrapped into a well-formed list under the key looked
// for, so that mutation reaches the rows; any other input is the list as it is. A reading
// found holds no value of a kind the engine does not know, and what it holds fits in the
// input (no count read from it makes room for more).
#include "Befund.h"
#include "reports/Gruppenspeicher.h"

#include <QDataStream>
#include <QIODevice>

#include <cstdint>

namespace {

using namespace zv::berichte;

[[noreturn]] void befund(const QString& was) { zv::fuzz::befund("gruppenspeicher", was); }

const QByteArray Schluessel = QByteArrayLiteral("Salden_Sach");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  QByteArray eingabe(reinterpret_cast<const char*>(daten), qsizetype(groesse));
  QByteArray liste = eingabe;
  if (eingabe.startsWith('1')) {
    liste.clear();
    QDataStream s(&liste, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << quint32(0x5a475331) << quint32(1) << Schluessel << eingabe.mid(1);
  }
  const auto zeilen = gruppenspeicher::ausListe(liste, Schluessel);
  if (!zeilen) return 0;
  qint64 werte = 0;
  for (const auto& zeile : *zeilen) {
    werte += qint64(zeile.size());
    for (const Wert& w : zeile)
      if (w.art > Wert::Art::Bool) befund(QStringLiteral("unbekannte Art %1").arg(int(w.art)));
  }
  if (qint64(zeilen->size()) * 4 + werte * 21 > liste.size())
    befund(QStringLiteral("%1 Zeilen, %2 Werte aus %3 Bytes").arg(zeilen->size()).arg(werte).arg(liste.size()));
  return 0;
}
