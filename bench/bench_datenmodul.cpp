// Start-up of the data module and the transfer repair on large databases.
#include "Generator.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

using namespace zv;
using namespace zv::bench;

// Opening, upgrades, key counters and the duplicate check that runs at every start.
static void BM_Programmstart(benchmark::State& state) {
  Vereinsjahr p;
  p.buchungen = static_cast<int>(state.range(0));
  auto inst = installationMit(p);
  inst->starten();  // settings file and first-start work out of the way
  for (auto _ : state) {
    TForm_DataCon& dc = inst->starten();
    dc.DoppelanalgenKontenplanLiveLoeschen();
    benchmark::DoNotOptimize(dc.IntegerSchluesselBuchungen);
  }
  state.counters["buchungen"] = p.buchungen;
}
BENCHMARK(BM_Programmstart)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10 % transfer halves; every link starts unknown.
static void BM_Finanzkontenumbuchungenkorregieren(benchmark::State& state) {
  Vereinsjahr p;
  p.buchungen = static_cast<int>(state.range(0));
  p.umbuchungsAnteil = 0.10;
  auto inst = installationMit(p);
  TForm_DataCon& dc = inst->starten();
  for (auto _ : state) {
    state.PauseTiming();
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = NULL");
    state.ResumeTiming();
    dc.Finanzkontenumbuchungenkorregieren();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Finanzkontenumbuchungenkorregieren)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
