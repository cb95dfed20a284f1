// A report template as bytes, against the program's datasets. It is refused with a message
// that names the file, or it loads; a loaded template saved and loaded again gives the same
// bytes, and lays out over a few rows into pages or a message.
#include "Befund.h"
#include "report/Aufbereitung.h"
#include "report/Vorlage.h"
#include "reports/SqlQuelle.h"

#include <QGuiApplication>

#include <cstdint>

namespace {

using zv::berichte::TabellenQuelle;
using zv::berichte::Wert;

void anwendung() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  Q_UNUSED(offscreen);
}

// A value of the field's kind, varied by row: a few groups, signs and dates.
Wert wert(const QString& feld, int zeile) {
  if (feld.contains(QLatin1String("DATUM"))) return Wert::ausDatum(QDate(2024, 1 + zeile % 12, 1 + zeile * 7 % 28));
  if (feld.contains(QLatin1String("BETRAG")) || feld.startsWith(QLatin1String("TOT")) || feld.contains(QLatin1String("SALDO")))
    return Wert::ausGeld((zeile % 2 ? -1 : 1) * qint64(1234567) * (zeile + 1));
  if (feld.contains(QLatin1String("NUMMER")) || feld == QLatin1String("JAHR") || feld == QLatin1String("SCHLUESSEL"))
    return Wert::ausGanz(100 + zeile / 2 * 100 + zeile % 2);
  if (feld.contains(QLatin1String("ZEIT"))) return Wert::ausZeit(QTime(8 + zeile, 15));
  return Wert::ausText(QStringLiteral("%1 %2 Förderverein Grün & Weiß").arg(feld).arg(zeile));
}

std::unique_ptr<TabellenQuelle> quelle(const QStringList& felder, int zeilen) {
  std::vector<std::vector<Wert>> z(static_cast<size_t>(zeilen));
  for (int i = 0; i < zeilen; ++i)
    for (const QString& f : felder) z[size_t(i)].push_back(wert(f, i));
  return std::make_unique<TabellenQuelle>(felder, std::move(z));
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

  std::vector<std::unique_ptr<TabellenQuelle>> halter;
  QHash<QString, zv::berichte::Datenquelle*> quellen;
  for (auto it = katalog.begin(); it != katalog.end(); ++it) {
    halter.push_back(quelle(it.value(), it.key() == QLatin1String("Vereinsdaten") ? 1 : 5));
    quellen.insert(it.key(), halter.back().get());
  }
  const auto a = aufbereiten(*e.vorlage, quellen, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  if (!a.seiten && a.fehler.isEmpty()) zv::fuzz::befund("vorlage", QStringLiteral("weder Seiten noch Meldung"));
  if (a.seiten && a.seiten->seiten.empty()) zv::fuzz::befund("vorlage", QStringLiteral("aufbereitet ohne eine Seite"));
  return 0;
}
