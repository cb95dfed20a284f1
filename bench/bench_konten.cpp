// Showing the financial-account picker rebuilds every account's status from the year's
// opening bookings.
#include "Generator.h"
#include "accounts/Kontenwahl.h"

#include <benchmark/benchmark.h>

using namespace zv;
using namespace zv::bench;

// Every possible financial account number (100-199) on a year of 100,000 bookings.
static void BM_FinanzkontenMitStatus(benchmark::State& state) {
  Vereinsjahr p;
  p.buchungen = static_cast<int>(state.range(0));
  p.finanzkonten = 100;
  auto inst = installationMit(p);
  TForm_DataCon& dc = inst->starten();
  dc.StringAktVereinsNummer = p.verein;
  dc.IntegerAktJahr = p.jahr;
  for (auto _ : state) benchmark::DoNotOptimize(FinanzkontenMitStatus(dc));
}
BENCHMARK(BM_FinanzkontenMitStatus)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
