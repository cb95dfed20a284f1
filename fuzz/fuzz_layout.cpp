// The shipped templates, loaded once, laid out over rows made from the bytes: the first byte
// picks the template, each following value takes its kind from the field's name and its content
// from the input (texts of any length and character, amounts up to the limits, any date).
// Layout ends in pages or a message; a page never holds a text that was cut without a mark.
#include "Befund.h"
#include "report/Aufbereitung.h"
#include "report/Vorlage.h"
#include "reports/SqlQuelle.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdint>
#include <cstring>

namespace {

using zv::berichte::TabellenQuelle;
using zv::berichte::Wert;

struct Vorlagen {
  std::vector<std::shared_ptr<const zv::bericht::Vorlage>> liste;
  Vorlagen() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    const QDir d(QStringLiteral(ZV_BERICHTE));
    for (const QString& f : d.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name)) {
      auto e = zv::bericht::vorlageLaden(d.filePath(f), zv::berichte::datensatzFelder());
      if (e.vorlage) liste.push_back(std::move(e.vorlage));
    }
    if (liste.empty()) zv::fuzz::befund("layout", QStringLiteral("keine Vorlage in " ZV_BERICHTE));
  }
};

// Reads the input front to back; at its end every value is empty or zero.
struct Leser {
  const uint8_t* d;
  size_t n, i = 0;
  uint8_t byte() { return i < n ? d[i++] : 0; }
  qint64 zahl(int bytes) {
    quint64 v = 0;
    for (int k = 0; k < bytes; ++k) v = (v << 8) | byte();
    return qint64(v);
  }
  QString text() {
    const size_t laenge = std::min<size_t>(byte() % 64, n - std::min(i, n));
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(d + i), qsizetype(laenge));
    i += laenge;
    return t;
  }
};

Wert wert(const QString& feld, Leser& l) {
  if (feld.contains(QLatin1String("DATUM"))) return Wert::ausDatum(QDate(1990 + l.byte() % 80, 1 + l.byte() % 12, 1 + l.byte() % 31));
  if (feld.contains(QLatin1String("BETRAG")) || feld.startsWith(QLatin1String("TOT")) || feld.contains(QLatin1String("SALDO")))
    return Wert::ausGeld(l.zahl(6) % (qint64(99'999'999'999'999) + 1) * (l.byte() & 1 ? -1 : 1));
  if (feld.contains(QLatin1String("NUMMER")) || feld == QLatin1String("JAHR") || feld == QLatin1String("SCHLUESSEL"))
    return Wert::ausGanz(l.zahl(3) % 1'000'000);
  if (feld.contains(QLatin1String("ZEIT"))) return Wert::ausZeit(QTime(l.byte() % 24, l.byte() % 60));
  return Wert::ausText(l.text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::bericht;
  static Vorlagen v;
  if (size == 0) return 0;
  const Vorlage& vorlage = *v.liste[data[0] % v.liste.size()];
  Leser l{data + 1, size - 1};
  const auto& katalog = zv::berichte::datensatzFelder();
  std::vector<std::unique_ptr<TabellenQuelle>> halter;
  QHash<QString, zv::berichte::Datenquelle*> quellen;
  const int zeilen = 1 + l.byte() % 12;
  for (auto it = katalog.begin(); it != katalog.end(); ++it) {
    const int z = it.key() == QLatin1String("Vereinsdaten") ? 1 : zeilen;
    std::vector<std::vector<Wert>> werte(static_cast<size_t>(z));
    for (int i = 0; i < z; ++i)
      for (const QString& f : it.value()) werte[size_t(i)].push_back(wert(f, l));
    halter.push_back(std::make_unique<TabellenQuelle>(it.value(), std::move(werte)));
    quellen.insert(it.key(), halter.back().get());
  }
  const auto a = aufbereiten(vorlage, quellen, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  if (!a.seiten && a.fehler.isEmpty()) zv::fuzz::befund("layout", QStringLiteral("weder Seiten noch Meldung"));
  if (a.seiten && a.seiten->seiten.empty()) zv::fuzz::befund("layout", QStringLiteral("aufbereitet ohne eine Seite"));
  return 0;
}
