// The report engine on a large journal: preparing the pages, painting the first page,
// CSV and PDF. Peak memory of the preparation is reported as a counter.
#include "Generator.h"
#include "report/Aufbereitung.h"
#include "report/Export.h"
#include "reports/Berichtsdaten.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

using namespace zv;
using namespace zv::bench;
using namespace zv::bericht;

namespace {

// A financial-account journal in landscape: a group per account with its sum, the running
// balance, income and expense columns and the four sphere amounts.
const char* const Journal = R"(<?xml version="1.0" encoding="UTF-8"?>
<bericht format="belvoro-bericht" version="1" titel="Finanzkonten-Journal">
  <seite groesse="A4" ausrichtung="quer" rand-links="12" rand-rechts="12" rand-oben="10" rand-unten="10"/>
  <band art="seitenkopf" hoehe="13">
    <text x="0" y="0" breite="200" hoehe="5" groesse="10" fett="ja">[Vereinsdaten."VEREINSNAME"]  (Vereinsnummer [Vereinsdaten."VEREINSNUMMER"])</text>
    <text x="200" y="0" breite="73" hoehe="5" groesse="10" ausrichtung="rechts">Buchungsjahr [Buchungen."JAHR"]</text>
    <text x="0" y="6" breite="200" hoehe="5" groesse="10" fett="ja">FINANZKONTEN-JOURNAL</text>
    <linie x="0" y="12" breite="273" hoehe="0" staerke="0.3"/>
  </band>
  <band art="spaltenkopf" hoehe="6">
    <text x="0" y="0" breite="22" hoehe="5" fett="ja">Datum</text>
    <text x="22" y="0" breite="14" hoehe="5" fett="ja" ausrichtung="rechts">Beleg</text>
    <text x="36" y="0" breite="55" hoehe="5" fett="ja">Gegenkonto</text>
    <text x="91" y="0" breite="55" hoehe="5" fett="ja">Text</text>
    <text x="146" y="0" breite="22" hoehe="5" fett="ja" ausrichtung="rechts">Einnahme</text>
    <text x="168" y="0" breite="22" hoehe="5" fett="ja" ausrichtung="rechts">Ausgabe</text>
    <text x="190" y="0" breite="15" hoehe="5" fett="ja" ausrichtung="rechts">ideell</text>
    <text x="205" y="0" breite="15" hoehe="5" fett="ja" ausrichtung="rechts">VV</text>
    <text x="220" y="0" breite="15" hoehe="5" fett="ja" ausrichtung="rechts">ZB</text>
    <text x="235" y="0" breite="15" hoehe="5" fett="ja" ausrichtung="rechts">WG</text>
    <text x="250" y="0" breite="23" hoehe="5" fett="ja" ausrichtung="rechts">Saldo</text>
  </band>
  <band art="gruppenkopf" ebene="1" hoehe="7" bedingung='Buchungen."FINANZKONTONUMMER"' wiederholen="ja">
    <text x="0" y="1" breite="200" hoehe="5" fett="ja">Finanzkonto [Buchungen."FINANZKONTONUMMER"] [Buchungen."FINANZKONTO_BEZEICHNUNG"] [Fortsetzung]</text>
  </band>
  <band art="daten" hoehe="4.5" datensatz="Buchungen">
    <text x="0" y="0" breite="22" hoehe="4.5" format="dd.mm.yyyy">[Buchungen."DATUM"]</text>
    <text x="22" y="0" breite="14" hoehe="4.5" ausrichtung="rechts">[Buchungen."BELEGNUMMER"]</text>
    <text x="36" y="0" breite="55" hoehe="4.5">[Buchungen."GEGENKONTONUMMER"] [Buchungen."GEGENKONTOBEZEICHNUNG"]</text>
    <text x="91" y="0" breite="55" hoehe="4.5">[Buchungen."BEMERKUNG"]</text>
    <text x="146" y="0" breite="22" hoehe="4.5" ausrichtung="rechts" format="#.##0,00" leer-bei-null="ja">[IIF(Buchungen."BETRAG" &gt;= 0, Buchungen."BETRAG", 0)]</text>
    <text x="168" y="0" breite="22" hoehe="4.5" ausrichtung="rechts" format="#.##0,00" leer-bei-null="ja">[IIF(Buchungen."BETRAG" &lt; 0, Buchungen."BETRAG", 0)]</text>
    <text x="190" y="0" breite="15" hoehe="4.5" ausrichtung="rechts" format="#.##0,00" leer-bei-null="ja">[Buchungen."I_BETRAG"]</text>
    <text x="205" y="0" breite="15" hoehe="4.5" ausrichtung="rechts" format="#.##0,00" leer-bei-null="ja">[Buchungen."V_BETRAG"]</text>
    <text x="220" y="0" breite="15" hoehe="4.5" ausrichtung="rechts" format="#.##0,00" leer-bei-null="ja">[Buchungen."Z_BETRAG"]</text>
    <text x="235" y="0" breite="15" hoehe="4.5" ausrichtung="rechts" format="#.##0,00" leer-bei-null="ja">[Buchungen."W_BETRAG"]</text>
    <text x="250" y="0" breite="23" hoehe="4.5" ausrichtung="rechts" format="#.##0,00">[LAUFSUMME(Buchungen."BETRAG", Gruppe)]</text>
  </band>
  <band art="gruppenfuss" ebene="1" hoehe="8">
    <text x="91" y="1" breite="55" hoehe="5" fett="ja">Summe Finanzkonto [Buchungen."FINANZKONTONUMMER"]</text>
    <text x="146" y="1" breite="22" hoehe="5" fett="ja" ausrichtung="rechts" format="#.##0,00" rahmen="oben">[SUM(IIF(Buchungen."BETRAG" &gt;= 0, Buchungen."BETRAG", 0))]</text>
    <text x="168" y="1" breite="22" hoehe="5" fett="ja" ausrichtung="rechts" format="#.##0,00" rahmen="oben">[SUM(IIF(Buchungen."BETRAG" &lt; 0, Buchungen."BETRAG", 0))]</text>
    <text x="250" y="1" breite="23" hoehe="5" fett="ja" ausrichtung="rechts" format="#.##0,00" rahmen="oben">[SUM(Buchungen."BETRAG")]</text>
  </band>
  <band art="zusammenfassung" hoehe="10" zusammenhalten="ja">
    <text x="91" y="2" breite="55" hoehe="5" fett="ja">Gesamt ([COUNT()] Buchungen)</text>
    <text x="250" y="2" breite="23" hoehe="5" fett="ja" ausrichtung="rechts" format="#.##0,00">[SUM(Buchungen."BETRAG")]</text>
  </band>
  <band art="seitenfuss" hoehe="7">
    <linie x="0" y="0.5" breite="273" hoehe="0" staerke="0.2"/>
    <text x="0" y="1.5" breite="120" hoehe="5" groesse="8">erstellt am [Datum] [Zeit]</text>
    <text x="180" y="1.5" breite="93" hoehe="5" groesse="8" ausrichtung="rechts">Seite [Seite] von [Seiten]</text>
  </band>
</bericht>
)";

// Returns the kB figure of one /proc/self/status field. For the line "VmHWM:   20480 kB" and feld
// "VmHWM:", it strips the name and reads 20480. It returns 0 when the file cannot be read or the
// field is absent.
long kbAusStatus(const char* feld) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& z : f.readAll().split('\n'))
    if (z.startsWith(feld)) return z.mid(qstrlen(feld)).trimmed().split(' ').value(0).toLong();
  return 0;
}

// On Linux, writing 5 to clear_refs resets the process's peak resident set (VmHWM) to its current
// size, so a later VmHWM read shows the peak since this call.
void spitzeZuruecksetzen() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Holds everything a journal benchmark needs, kept together so that the installation outlives the
// data module pointer taken from it.
struct Journalfall {
  std::unique_ptr<Installation> inst;
  TForm_DataCon* dc = nullptr;
  std::shared_ptr<Vorlage> vorlage;
};

// Builds a year of `buchungen` bookings with the default parameters, or copies it from the cache,
// then parses the journal template against the reports' field list.
Journalfall journal(int buchungen) {
  Vereinsjahr p;
  p.buchungen = buchungen;
  Journalfall f;
  f.inst = installationMit(p);
  f.dc = &f.inst->starten();
  f.vorlage = vorlageAusXml(QByteArray(Journal), QStringLiteral("Journal.fr3"), berichte::datensatzFelder()).vorlage;
  return f;
}

// Runs the report preparation over the year's live bookings. Rows are sorted by financial account
// first, so each account's rows are contiguous under the group band keyed on FINANZKONTONUMMER,
// and then by date, voucher and key.
std::shared_ptr<Seitenliste> vorbereiten(Journalfall& f) {
  berichte::SqlQuelle buchungen(f.dc->db(),
                                QStringLiteral("SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                                               "STORNOSCHLUESSEL IS NULL ORDER BY FINANZKONTONUMMER, DATUM, BELEGNUMMER, "
                                               "SCHLUESSEL"),
                                {QStringLiteral("4711"), 2024});
  // Club 4711 and year 2024 match the Vereinsjahr defaults the data was generated with.
  auto verein = berichte::vereinsdatenQuelle(f.dc->db(), QStringLiteral("4711"));
  // A fixed creation time keeps the footer's date and time identical from run to run.
  auto e = aufbereiten(*f.vorlage, {{QStringLiteral("Buchungen"), &buchungen}, {QStringLiteral("Vereinsdaten"), verein.get()}},
                       QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  return e.seiten;
}

}  // namespace

// Measures preparing the pages, and the extra memory that preparation needs at its peak, for
// 10,000 and 100,000 bookings.
static void BM_SeitenVorbereiten(benchmark::State& state) {
  Journalfall f = journal(int(state.range(0)));
  long spitze = 0;
  size_t seiten = 0;
  for (auto _ : state) {
    // Counts the peak as growth over the resident set just before preparing. With 80,000 kB before
    // and a high-water mark of 230,000 kB afterwards, 150,000 kB (about 146 MB) is counted. The
    // largest value over all iterations is kept.
    const long vorher = kbAusStatus("VmRSS:");
    // Resetting right after reading VmRSS makes VmHWM start from that same level, so earlier
    // iterations' peaks do not count.
    spitzeZuruecksetzen();
    auto l = vorbereiten(f);
    spitze = std::max(spitze, kbAusStatus("VmHWM:") - vorher);
    // A null page list counts as zero pages.
    seiten = l ? l->seiten.size() : 0;
    benchmark::DoNotOptimize(l.get());
  }
  state.counters["Seiten"] = double(seiten);
  state.counters["Spitze_MB"] = double(spitze) / 1024.0;
  // With oN complexity, the library fits the time against the booking count given here.
  state.SetComplexityN(state.range(0));
}
// Registered for two sizes so the complexity fit has more than one point.
BENCHMARK(BM_SeitenVorbereiten)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Times only the painting of page 0 at 96 dpi; the pages are prepared once, before the loop.
static void BM_ErsteSeiteMalen(benchmark::State& state) {
  Journalfall f = journal(int(state.range(0)));
  auto l = vorbereiten(f);
  for (auto _ : state) {
    // Passing the image's bits to DoNotOptimize keeps the painted result from being discarded.
    QImage bild = seiteAlsBild(*l, 0, 96);
    benchmark::DoNotOptimize(bild.bits());
  }
}
BENCHMARK(BM_ErsteSeiteMalen)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prepares the pages once, then exports them to CSV in each iteration over the same file. A failed
// export marks the benchmark with the export's error message.
static void BM_Csv(benchmark::State& state) {
  Journalfall f = journal(int(state.range(0)));
  auto l = vorbereiten(f);
  QTemporaryDir d;
  for (auto _ : state) {
    const auto e = exportieren(*l, Exportformat::Csv, d.filePath(QStringLiteral("Journal.csv")), {}, {});
    if (!e.ok) state.SkipWithError(qPrintable(e.fehler));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Csv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Runs one PDF export per booking count and times it by hand, so the goal check uses the export
// alone.
static void BM_Pdf(benchmark::State& state) {
  Journalfall f = journal(int(state.range(0)));
  auto l = vorbereiten(f);
  QTemporaryDir d;
  // ZV_BENCH_AUSGABE=<folder> keeps the PDF there, to look at it
  const QString ordner = qEnvironmentVariableIsSet("ZV_BENCH_AUSGABE") ? qEnvironmentVariable("ZV_BENCH_AUSGABE") : d.path();
  // ZV_BENCH_PDF_GEMALT=1 paints every page through QPdfWriter, for comparison
  PdfAngaben angaben{QStringLiteral("Journal"), QStringLiteral("Kassenwart")};
  angaben.gemalt = qEnvironmentVariableIsSet("ZV_BENCH_PDF_GEMALT");
  double sekunden = 0;
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    // The booking count in the file name keeps the two sizes' PDFs apart when they are kept in
    // ZV_BENCH_AUSGABE.
    const auto e = exportieren(*l, Exportformat::Pdf, ordner + QStringLiteral("/Journal_%1.pdf").arg(state.range(0)), angaben, {});
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    if (!e.ok) state.SkipWithError(qPrintable(e.fehler));
  }
  state.counters["Seiten"] = double(l->seiten.size());
  // Goal at 100,000 bookings: at most 3 s.
  if (state.range(0) == 100000) zielMelden(state, "PDF des Finanzjournals 100.000", sekunden / double(state.iterations()), 3.0);
}
BENCHMARK(BM_Pdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A QGuiApplication is needed for fonts and painting. The offscreen platform is used unless
// QT_QPA_PLATFORM is already set, so the benchmark runs without a display.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
