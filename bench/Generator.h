#pragma once
// Builds large club-years through the data module, for the benchmarks.
#include "common/TestFakes.h"
#include "data/Unit_DataCon.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace zv::bench {

struct Vereinsjahr {
  QString verein = QStringLiteral("4711");
  int jahr = 2024;
  int buchungen = 10000;        // bookings including the transfer halves and openings
  double umbuchungsAnteil = 0.05;  // share of transfer halves
  int finanzkonten = 5;         // 100, 101, ...
  int sachkonten = 150;         // spread over 200..998
  unsigned saat = 42;
};

// Writes the chart (financial accounts, nominal accounts, 999) and the bookings of one
// club-year, with keys and stamps from the data module.
void vereinsjahrErzeugen(TForm_DataCon& dc, const Vereinsjahr& p);

// A data module on its own installation folder.
struct Installation {
  QTemporaryDir tmp;
  FakeMessages meldungen;
  FakeShell shell;
  FakeProcessScan prozesse;
  FixedClock uhr;
  std::unique_ptr<TForm_DataCon> dc;

  QString daten() const { return tmp.path() + QStringLiteral("/daten"); }
  TForm_DataCon& starten();  // a new data module run on this folder (the old one is closed)
};

// An installation whose database holds the club-year; the database is built once per
// parameter set and cached in the system's temporary folder.
std::unique_ptr<Installation> installationMit(const Vereinsjahr& p);

// Financial account 100 selected in the data module as the bookings tab would, sorted by date;
// with one financial account it holds all bookings of the year.
std::unique_ptr<Installation> einKonto(int buchungen, TForm_DataCon*& dc, int finanzkonten = 1);

// The club record the reports read, the year current with four spheres, the report
// columns filled: what the journal tab and the command line expect of the year.
void berichtsverein(TForm_DataCon& dc, const Vereinsjahr& p);

// The year's live bookings as a ledger journal: the financial account against the counter
// account, amounts in euros with cents. False when the file cannot be written.
bool ledgerJournal(TForm_DataCon& dc, const QString& datei);

// Puts the measured seconds per run beside the goal: counters "Sekunden", "Ziel_s" and
// "Verhaeltnis" (measured / goal, at most 1 when the goal is met), and one printed line.
void zielMelden(benchmark::State& state, const char* was, double sekunden, double zielSekunden);

}  // namespace zv::bench
