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

// What a field's value is made of; `Leer` for a field the template does not show.
enum class Art { Leer, Datum, Geld, Ganz, Zeit, Text };

Art artVon(const QString& feld) {
  if (feld.contains(QLatin1String("DATUM"))) return Art::Datum;
  if (feld.contains(QLatin1String("BETRAG")) || feld.startsWith(QLatin1String("TOT")) || feld.contains(QLatin1String("SALDO")))
    return Art::Geld;
  if (feld.contains(QLatin1String("NUMMER")) || feld == QLatin1String("JAHR") || feld == QLatin1String("SCHLUESSEL"))
    return Art::Ganz;
  if (feld.contains(QLatin1String("ZEIT"))) return Art::Zeit;
  return Art::Text;
}

struct Satz {
  QString name;
  QStringList felder;
  std::vector<Art> arten;
};

// Everything that does not depend on the input, made once: the template, and per dataset
// (in a fixed order: the catalog's own changes with every process, and an input must mean the
// same values in every run) the kind of each field the template shows.
struct FesteVorlage {
  std::shared_ptr<const zv::bericht::Vorlage> vorlage;
  std::vector<Satz> saetze;
  FesteVorlage() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    vorlage = zv::bericht::vorlageLaden(QStringLiteral(ZV_FUZZ_LAYOUT), zv::berichte::datensatzFelder()).vorlage;
    QFile f(QStringLiteral(ZV_FUZZ_LAYOUT));
    if (!vorlage || !f.open(QIODevice::ReadOnly)) zv::fuzz::befund("layout", QStringLiteral("keine Vorlage " ZV_FUZZ_LAYOUT));
    const QByteArray text = f.readAll();
    const auto& katalog = zv::berichte::datensatzFelder();
    for (const QString& satz : {QStringLiteral("Vereinsdaten"), QStringLiteral("Buchungen")}) {
      Satz s{satz, katalog[satz], {}};
      for (const QString& feld : s.felder)
        s.arten.push_back(text.contains((satz + QLatin1String(".\"") + feld + QLatin1Char('"')).toUtf8()) ? artVon(feld)
                                                                                                          : Art::Leer);
      saetze.push_back(std::move(s));
    }
  }
};

// The harness's own branches are no features of an input.
#define ZV_OHNE_ABDECKUNG __attribute__((no_sanitize("coverage")))

// Reads the input front to back; at its end every value is empty or zero.
struct Leser {
  const uint8_t* d;
  size_t n, i = 0;
  ZV_OHNE_ABDECKUNG uint8_t byte() { return i < n ? d[i++] : 0; }
  ZV_OHNE_ABDECKUNG qint64 zahl(int bytes) {
    quint64 v = 0;
    for (int k = 0; k < bytes; ++k) v = (v << 8) | byte();
    return qint64(v);
  }
  ZV_OHNE_ABDECKUNG QString text() {
    const size_t laenge = std::min<size_t>(byte() % 64, n - std::min(i, n));
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(d + i), qsizetype(laenge));
    i += laenge;
    return t;
  }
};

ZV_OHNE_ABDECKUNG Wert wert(Art art, Leser& l) {
  switch (art) {
    case Art::Leer: return Wert::leer();
    case Art::Datum: return Wert::ausDatum(QDate(1990 + l.byte() % 80, 1 + l.byte() % 12, 1 + l.byte() % 31));
    case Art::Geld: return Wert::ausGeld(l.zahl(6) % (qint64(99'999'999'999'999) + 1) * (l.byte() & 1 ? -1 : 1));
    case Art::Ganz: return Wert::ausGanz(l.zahl(3) % 1'000'000);
    case Art::Zeit: return Wert::ausZeit(QTime(l.byte() % 24, l.byte() % 60));
    case Art::Text: break;
  }
  return Wert::ausText(l.text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FesteVorlage v;
  Leser l{data, size};
  std::vector<std::unique_ptr<TabellenQuelle>> halter;
  QHash<QString, zv::berichte::Datenquelle*> quellen;
  const int zeilen = 1 + l.byte() % 6;
  for (const Satz& satz : v.saetze) {
    const int z = satz.name == QLatin1String("Vereinsdaten") ? 1 : zeilen;
    std::vector<std::vector<Wert>> werte(static_cast<size_t>(z));
    for (auto& zeile : werte) {
      zeile.reserve(satz.arten.size());
      for (const Art art : satz.arten) zeile.push_back(wert(art, l));
    }
    halter.push_back(std::make_unique<TabellenQuelle>(satz.felder, std::move(werte)));
    quellen.insert(satz.name, halter.back().get());
  }
  const auto a = zv::bericht::aufbereiten(*v.vorlage, quellen, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  if (!a.seiten && a.fehler.isEmpty()) zv::fuzz::befund("layout", QStringLiteral("weder Seiten noch Meldung"));
  if (a.seiten && a.seiten->seiten.empty()) zv::fuzz::befund("layout", QStringLiteral("aufbereitet ohne eine Seite"));
  return 0;
}
