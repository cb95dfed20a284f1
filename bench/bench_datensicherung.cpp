// Writing the backup of a club with a large year, and restoring that year.
#include "Generator.h"
#include "backup/Datensicherung.h"
#include "data/Tabellen.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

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

// Goal at 100,000 bookings: at most 0.5 s.
static void BM_Datensichern(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = verein(static_cast<int>(state.range(0)), dc);
  double sekunden = 0;
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    Datensichern(*dc);
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  }
  state.SetComplexityN(state.range(0));
  if (state.range(0) == 100000) zielMelden(state, "Datensichern 100.000", sekunden / double(state.iterations()), 0.5);
}
BENCHMARK(BM_Datensichern)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One transaction: the year is deleted and rebuilt, the transfer links repaired. Goals at
// 100,000 bookings: at most 1.0 s, and at most 11 times the time of 10,000. The file is
// decoded on a second thread while the rows are written: the CPU column counts both.
static void BM_Datenherstellen(benchmark::State& state) {
  static double zehntausend = 0;
  TForm_DataCon* dc = nullptr;
  auto inst = verein(static_cast<int>(state.range(0)), dc);
  Datensichern(*dc);
  const QString datei = inst->tmp.filePath(QStringLiteral("sicherung.ZVS"));
  Dateikopieren(*dc, datei, false);
  double sekunden = 0;
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    if (!Datenherstellen(*dc, datei, 2024)) state.SkipWithError("Die Sicherung wurde nicht zurückgeladen.");
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  }
  state.SetComplexityN(state.range(0));
  const double jeLauf = sekunden / double(state.iterations());
  if (state.range(0) == 10000) zehntausend = jeLauf;
  if (state.range(0) != 100000) return;
  zielMelden(state, "Datenherstellen 100.000", jeLauf, 1.0);
  if (zehntausend > 0) {
    state.counters["Wachstum_10k_100k"] = jeLauf / zehntausend;
    state.counters["Ziel_Wachstum"] = 11;
    std::printf("Datenherstellen 10.000 -> 100.000: %.1f-mal so lang, Ziel höchstens 11 (%s)\n", jeLauf / zehntausend,
                jeLauf / zehntausend <= 11 ? "erreicht" : "nicht erreicht");
  }
}
BENCHMARK(BM_Datenherstellen)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->MinTime(3.0)  // several runs at 100,000 too: one run is at the mercy of the machine
    ->Complexity(benchmark::oN);

// A year with a companion of many import rules, restored after the rules were gone (so every
// rule is checked and written again). Goals at 100,000 rules: at most 2.0 s, and at most 11
// times the time of 10,000.
static void BM_ZusatzdateiHerstellen(benchmark::State& state) {
  static double zehntausend = 0;
  TForm_DataCon* dc = nullptr;
  auto inst = verein(1000, dc);
  SQLite::Database& db = dc->db();
  const int konto = db.execAndGet("SELECT min(KONTONUMMER) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER >= 200").getInt();
  {
    SQLite::Statement q(db, "INSERT INTO QELZV_IMPORT_REGELN (SCHLUESSEL, VEREINSNUMMER, STICHWORT, GEGENKONTONUMMER, I_ANTEIL, "
                            "W_ANTEIL, Z_ANTEIL, V_ANTEIL) VALUES (?, ?, ?, ?, 100, 0, 0, 0)");
    db.exec("BEGIN");
    for (int i = 1; i <= state.range(0); ++i) {
      q.reset();
      q.bind(1, i);
      q.bind(2, dc->StringAktVereinsNummer.toStdString());
      q.bind(3, QStringLiteral("Stichwort %1").arg(i).toStdString());
      q.bind(4, konto);
      q.exec();
    }
    db.exec("COMMIT");
  }
  Datensichern(*dc);
  const QString datei = inst->tmp.filePath(QStringLiteral("sicherung.ZVS"));
  Dateikopieren(*dc, datei, false);
  double sekunden = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db.exec("DELETE FROM QELZV_IMPORT_REGELN");
    state.ResumeTiming();
    const auto anfang = std::chrono::steady_clock::now();
    if (!Datenherstellen(*dc, datei, 2024)) state.SkipWithError("Die Sicherung wurde nicht zurückgeladen.");
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  }
  if (db.execAndGet("SELECT count(*) FROM QELZV_IMPORT_REGELN").getInt64() != state.range(0))
    state.SkipWithError("Die Regeln wurden nicht zurückgeladen.");
  state.SetComplexityN(state.range(0));
  const double jeLauf = sekunden / double(state.iterations());
  if (state.range(0) == 10000) zehntausend = jeLauf;
  if (state.range(0) != 100000) return;
  zielMelden(state, "Zusatzdatei mit 100.000 Importregeln zurückladen", jeLauf, 2.0);
  if (zehntausend > 0)
    std::printf("Importregeln 10.000 -> 100.000: %.1f-mal so lang, Ziel höchstens 11 (%s)\n", jeLauf / zehntausend,
                jeLauf / zehntausend <= 11 ? "erreicht" : "nicht erreicht");
}
BENCHMARK(BM_ZusatzdateiHerstellen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
