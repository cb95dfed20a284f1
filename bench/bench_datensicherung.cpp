// Writing the backup of a club with a large year, and restoring that year.
#include "Generator.h"
#include "backup/Datensicherung.h"
#include "data/Tabellen.h"

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

using namespace zv;
using namespace zv::bench;

namespace {
std::unique_ptr<Installation> verein(int buchungen, TForm_DataCon*& dc) {
  Vereinsjahr p;
  p.buchungen = buchungen;
  auto inst = installationMit(p);
  dc = &inst->starten();
  dc->StringAktVereinsNummer = p.verein;
  dc->IntegerAktJahr = p.jahr;
  VereinZeile v;
  v.VEREINSNUMMER = p.verein;
  v.VEREINSNAME = QStringLiteral("Benchmarkverein");
  v.VERSION = QStringLiteral("3570");
  v.VERSION_RES = QStringLiteral("0");
  if (dc->db().execAndGet("SELECT count(*) FROM QELZV_VEREIN_STAMM").getInt() == 0) tabellen::einfuegen(dc->db(), v);
  return inst;
}
}  // namespace

static void BM_Datensichern(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = verein(static_cast<int>(state.range(0)), dc);
  for (auto _ : state) Datensichern(*dc);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Datensichern)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One transaction: the year is deleted and rebuilt, the transfer links repaired.
static void BM_Datenherstellen(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = verein(static_cast<int>(state.range(0)), dc);
  Datensichern(*dc);
  const QString datei = inst->tmp.filePath(QStringLiteral("sicherung.ZVS"));
  Dateikopieren(*dc, datei, false);
  for (auto _ : state) benchmark::DoNotOptimize(Datenherstellen(*dc, datei, 2024));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Datenherstellen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
