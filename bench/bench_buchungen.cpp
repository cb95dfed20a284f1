// The booking list of one account, saving into a large year, and locking a year.
#include "Generator.h"
#include "bookings/Buchungen.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <chrono>

using namespace zv;
using namespace zv::bench;

// Every other run writes changed balances (the order flips), so each run does the full work.
static void BM_FinanzkontoWechseln(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(static_cast<int>(state.range(0)), dc);
  int i = 0;
  for (auto _ : state) {
    dc->StringAktSort = (i++ % 2) ? QStringLiteral("SCHLUESSEL") : QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
    benchmark::DoNotOptimize(FinanzkontoWechseln(*dc).zeilen.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FinanzkontoWechseln)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The lower bound: the same ordered scan with a window-function running sum and the same
// UPDATE, straight through SQLite.
static void BM_SqlUntergrenze(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(static_cast<int>(state.range(0)), dc);
  SQLite::Database& db = dc->db();
  int i = 0;
  for (auto _ : state) {
    const std::string ordnung = (i++ % 2) ? "SCHLUESSEL" : "DATUM, BELEGNUMMER, SCHLUESSEL";
    db.exec("BEGIN");
    db.exec("UPDATE QELZV_BUCHUNGEN SET TOT_LINE = s.saldo FROM (SELECT SCHLUESSEL AS k, SUM(BETRAG) OVER (ORDER BY " +
            ordnung +
            " ROWS UNBOUNDED PRECEDING) AS saldo FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '4711' AND JAHR = 2024 "
            "AND FINANZKONTONUMMER = 100 AND STORNOSCHLUESSEL IS NULL) AS s WHERE SCHLUESSEL = s.k");
    SQLite::Statement q(db,
                        "SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '4711' AND JAHR = 2024 AND "
                        "FINANZKONTONUMMER = 100 AND STORNOSCHLUESSEL IS NULL ORDER BY " +
                            ordnung);
    int n = 0;
    while (q.executeStep()) ++n;
    db.exec("COMMIT");
    benchmark::DoNotOptimize(n);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SqlUntergrenze)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One booking into a year of N bookings: no work proportional to N.
static void BM_BuchungSpeichern(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(static_cast<int>(state.range(0)), dc);
  dc->StringVerarbeitungsStatus = QStringLiteral("neu");
  const Buchungseingabe e{QStringLiteral("4711"), QStringLiteral("03.03.2024"), QStringLiteral("12,34"),
                          QStringLiteral("600"),  QStringLiteral("Porto"),     QStringLiteral("Briefmarken"),
                          {QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}};
  for (auto _ : state) benchmark::DoNotOptimize(BuchungSchreiben(*dc, e));
}
BENCHMARK(BM_BuchungSpeichern)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Saving a booking as the booking window does: the booking, then the account's list built
// again with its running balances (the window lets go of the rows it shows first), then the
// last rows for the next entry. Second argument 0: on the date the window proposes (the last one of the list), the usual case; 1: early
// in the year, so that the balance of nearly every row behind it changes.
static void BM_BuchungSpeichernMitListe(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(static_cast<int>(state.range(0)), dc);
  dc->StringVerarbeitungsStatus = QStringLiteral("neu");
  Buchungsliste liste = FinanzkontoWechseln(*dc);
  VerbuchungVorbereiten(*dc, liste.zeilen);
  const QString datum = state.range(1) ? QStringLiteral("15.01.2024") : formatDatum(dc->DateLetztesBuchungsdatum);
  const Buchungseingabe e{QStringLiteral("4711"), datum, QStringLiteral("12,34"), QStringLiteral("600"),
                          QStringLiteral("Porto"), QStringLiteral("Briefmarken"),
                          {QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}};
  double sekunden = 0;
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    BuchungSchreiben(*dc, e);
    liste = {};
    liste = FinanzkontoWechseln(*dc);
    benchmark::DoNotOptimize(VerbuchungVorbereiten(*dc, liste.zeilen).size());
    sekunden += std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  }
  zielMelden(state, state.range(1) ? "Buchung früh im Jahr speichern, Liste neu" : "Buchung speichern, Liste neu",
             sekunden / double(state.iterations()), 0.050);
}
BENCHMARK(BM_BuchungSpeichernMitListe)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor of the early save while the running balance is stored in the booking row: the
// one UPDATE (and its commit) that moves the stored balance of every row behind an early
// date, straight through SQLite.
static void BM_SaldenVerschiebenUntergrenze(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(static_cast<int>(state.range(0)), dc);
  SQLite::Database& db = dc->db();
  SQLite::Statement q(db, "UPDATE QELZV_BUCHUNGEN SET TOT_LINE = IFNULL(TOT_LINE, 0) + ? WHERE VEREINSNUMMER = '4711' AND "
                          "JAHR = 2024 AND FINANZKONTONUMMER = 100 AND STORNOSCHLUESSEL IS NULL AND DATUM > '2024-01-15'");
  int i = 0, zeilen = 0;
  for (auto _ : state) {
    db.exec("BEGIN");
    q.reset();
    q.bind(1, (i++ % 2) ? -123400 : 123400);
    zeilen = q.exec();
    db.exec("COMMIT");
  }
  state.counters["Zeilen"] = zeilen;
}
BENCHMARK(BM_SaldenVerschiebenUntergrenze)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_Daten_Festschreiben(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(static_cast<int>(state.range(0)), dc);
  for (auto _ : state) {
    state.PauseTiming();
    dc->db().exec("UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = NULL");
    state.ResumeTiming();
    benchmark::DoNotOptimize(Daten_Festschreiben(*dc));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Daten_Festschreiben)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
