// Carrying the balances of a large year into the next one.
#include "Generator.h"
#include "clubs/Jahre.h"
#include "clubs/Vereine.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

using namespace zv;
using namespace zv::bench;

// 20 financial accounts; the new year's openings are removed before every run.
static void BM_Bestanduebernahme(benchmark::State& state) {
  Vereinsjahr p;
  p.buchungen = static_cast<int>(state.range(0));
  p.finanzkonten = 20;
  auto inst = installationMit(p);
  TForm_DataCon& dc = inst->starten();
  dc.StringAktVereinsNummer = p.verein;
  dc.IntegerAktJahr = p.jahr;
  dc.StringWirtschaftsJahrMonat = QStringLiteral("Januar");
  NeuesJahrAnlegen(dc, p.jahr + 1, p.jahr, {}, false);
  for (auto _ : state) {
    state.PauseTiming();
    dc.db().exec("DELETE FROM QELZV_BUCHUNGEN WHERE JAHR = 2025");
    state.ResumeTiming();
    benchmark::DoNotOptimize(Bestanduebernahme(dc, p.jahr + 1, false));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Bestanduebernahme)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
