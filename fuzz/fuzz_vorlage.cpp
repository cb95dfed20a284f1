// A report template as bytes, against the program's datasets. It is refused with a message
// that names the file, or it loads; a loaded template saved and loaded again gives the same
// bytes. Laying out is fuzz_layout's (fixed templates, fuzzed values): here it would spend
// every run on pages instead of on the reader.
#include "Befund.h"
#include "report/Vorlage.h"
#include "reports/SqlQuelle.h"

#include <QGuiApplication>

#include <cstdint>

namespace {

void anwendung() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  Q_UNUSED(offscreen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zv::bericht;
  anwendung();
  const auto& katalog = zv::berichte::datensatzFelder();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto e = vorlageAusXml(bytes, QStringLiteral("fuzz.fr3"), katalog);
  if (!e.vorlage) {
    if (!e.fehler.contains(QStringLiteral("„fuzz.fr3“"))) zv::fuzz::befund("vorlage", QStringLiteral("Meldung ohne Dateiname: ") + e.fehler);
    return 0;
  }
  const QByteArray gespeichert = vorlageAlsXml(*e.vorlage);
  const auto wieder = vorlageAusXml(gespeichert, QStringLiteral("fuzz.fr3"), katalog);
  if (!wieder.vorlage) zv::fuzz::befund("vorlage", QStringLiteral("gespeichert nicht mehr ladbar: ") + wieder.fehler);
  if (vorlageAlsXml(*wieder.vorlage) != gespeichert) zv::fuzz::befund("vorlage", QStringLiteral("gespeichert und wieder geladen nicht gleich"));
  return 0;
}
