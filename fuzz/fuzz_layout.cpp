// A small fixed template (layout.fr3: a growing page header, a group with carried and running
// sums, a wrapping text in the rows, the page count in the footer, margins that let a few rows
// fill a page), loaded once and laid out over rows made from the bytes: the first byte gives
// the number of rows, each following value takes its kind from the field's name and its content
// from the input (texts of any length and character, amounts up to the limits, any date).
// Layout ends in pages or a message. The shipped templates are read by the target "vorlage".
#include "Befund.h"
#include "report/Aufbereitung.h"
#include "report/Vorlage.h"
#include "reports/SqlQuelle.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdint>
#include <cstring>

namespace {

using zv::berichte::TabellenQuelle;
using zv::berichte::Wert;

struct FesteVorlage {
  std::shared_ptr<const zv::bericht::Vorlage> vorlage;
  QByteArray text;  // which fields it names
  FesteVorlage() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    vorlage = zv::bericht::vorlageLaden(QStringLiteral(ZV_FUZZ_LAYOUT), zv::berichte::datensatzFelder()).vorlage;
    QFile f(QStringLiteral(ZV_FUZZ_LAYOUT));
    if (!vorlage || !f.open(QIODevice::ReadOnly)) zv::fuzz::befund("layout", QStringLiteral("keine Vorlage " ZV_FUZZ_LAYOUT));
    text = f.readAll();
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
  static const FesteVorlage v;
  Leser l{data, size};
  const auto& katalog = zv::berichte::datensatzFelder();
  std::vector<std::unique_ptr<TabellenQuelle>> halter;
  QHash<QString, zv::berichte::Datenquelle*> quellen;
  const int zeilen = 1 + l.byte() % 6;
  // In a fixed order (the catalog's own changes with every process), so that an input means
  // the same values in every run; the bytes go to the fields the template shows.
  for (const QString& satz : {QStringLiteral("Vereinsdaten"), QStringLiteral("Buchungen")}) {
    const QStringList& felder = katalog[satz];
    std::vector<bool> gezeigt;
    for (const QString& f : felder) gezeigt.push_back(v.text.contains((satz + QLatin1String(".\"") + f + QLatin1Char('"')).toUtf8()));
    const int z = satz == QLatin1String("Vereinsdaten") ? 1 : zeilen;
    std::vector<std::vector<Wert>> werte(static_cast<size_t>(z));
    for (auto& zeile : werte) {
      zeile.reserve(size_t(felder.size()));
      for (qsizetype i = 0; i < felder.size(); ++i) zeile.push_back(gezeigt[size_t(i)] ? wert(felder[i], l) : Wert::leer());
    }
    halter.push_back(std::make_unique<TabellenQuelle>(felder, std::move(werte)));
    quellen.insert(satz, halter.back().get());
  }
  const auto a = zv::bericht::aufbereiten(*v.vorlage, quellen, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  if (!a.seiten && a.fehler.isEmpty()) zv::fuzz::befund("layout", QStringLiteral("weder Seiten noch Meldung"));
  if (a.seiten && a.seiten->seiten.empty()) zv::fuzz::befund("layout", QStringLiteral("aufbereitet ohne eine Seite"));
  return 0;
}
