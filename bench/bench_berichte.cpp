// The reports of the journal tab on a year of 100,000 bookings: the report columns, the
// nominal balance list with four spheres and the financial journal with balances, each
// the way the tab does it (query of the token, template from the report folder, pages
// prepared). Where `ledger` is installed, its balance report over the same bookings and
// the command line's balance list (process start included) run too, with the ratio.
#include "Generator.h"
#include "clubs/Passwort.h"
#include "clubs/Wirtschaftsjahr.h"
#include "data/Tabellen.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "report/Aufbereitung.h"
#include "report/Vorlage.h"
#include "reports/Berichtsaufruf.h"
#include "reports/Berichtsdaten.h"
#include "reports/Berichtsspalten.h"
#include "reports/Journalzeitraum.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace zv;
using namespace zv::bench;

namespace {

// ZV_BENCH_BUCHUNGEN=<n> takes a smaller year, e.g. to profile.
const int Buchungen = qEnvironmentVariableIntValue("ZV_BENCH_BUCHUNGEN") > 0 ? qEnvironmentVariableIntValue("ZV_BENCH_BUCHUNGEN") : 100000;

struct Jahr {
  std::unique_ptr<Installation> inst;
  TForm_DataCon* dc = nullptr;
};

// One installation for the whole run, with the club record the reports read.
Jahr& jahr() {
  static Jahr j = [] {
    Vereinsjahr p;
    p.buchungen = Buchungen;
    Jahr j;
    j.inst = installationMit(p);
    j.dc = &j.inst->starten();
    berichtsverein(*j.dc, p);
    return j;
  }();
  return j;
}

// What the journal frame does after a period dialog: the token's query, its template
// from the report folder, all pages prepared.
size_t berichtsseiten(TForm_DataCon& dc, const Journalwahl& w, const QString& erwartet) {
  const berichte::Abfrage a = journalVorbereiten(dc, w);
  const QString datei = berichte::vorlageZumToken(dc.StringAbbruchSteuerung, dc.BooelanVierBereiche);
  if (datei != erwartet) throw std::runtime_error(("unerwartete Vorlage " + datei).toStdString());
  const auto v = bericht::vorlageLaden(dc.StringBerichtsPfad + datei, berichte::datensatzFelder());
  if (!v.vorlage) throw std::runtime_error(v.fehler.toStdString());
  auto buchungen = berichte::oeffnen(dc.db(), a);
  QHash<QString, berichte::Datenquelle*> quellen{{QStringLiteral("Buchungen"), buchungen.get()}};
  const auto verein =
      berichte::vereinsquellenErgaenzen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr, v.vorlage->datensaetze, quellen);
  const auto e = bericht::aufbereiten(*v.vorlage, quellen, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
  if (!e.seiten) throw std::runtime_error(e.fehler.toStdString());
  return e.seiten->seiten.size();
}

Journalwahl saldenSach(TForm_DataCon& dc) {
  Journalwahl w;
  w.art = Journalart::SachSalden;
  w.zeitraum = standardZeitraum(dc);
  return w;
}

// Balances are printed when the period starts after the first day: from the second or
// third day on, alternating, so that every run writes new opening balances.
Journalwahl finanzjournalMitSalden(TForm_DataCon& dc, int tage) {
  Journalwahl w;
  w.art = Journalart::FinanzJournal;
  w.zeitraum = standardZeitraum(dc);
  w.zeitraum.von = w.zeitraum.von.addDays(tage);
  return w;
}

// Seconds of the balance list in this run, for the ratios.
double saldenSekunden = 0;

double saldenlisteMessen() {
  if (saldenSekunden > 0) return saldenSekunden;
  TForm_DataCon& dc = *jahr().dc;
  double beste = 1e9;
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer t;
    t.start();
    berichtsseiten(dc, saldenSach(dc), QStringLiteral("Salden_Sach_4_Gesamt.fr3"));
    beste = std::min(beste, t.nsecsElapsed() / 1e9);
  }
  return saldenSekunden = beste;
}

QString ledgerProgramm() { return QStandardPaths::findExecutable(QStringLiteral("ledger")); }

// The bookings of the year as a ledger journal, written once: the financial account
// against the counter account, amounts in euros with cents.
QString ledgerDatei() {
  static QTemporaryDir ordner;
  static QString pfad;
  if (!pfad.isEmpty()) return pfad;
  const QString datei = ordner.filePath(QStringLiteral("jahr.ledger"));
  if (!ledgerJournal(*jahr().dc, datei)) return {};
  return pfad = datei;
}

// Runs a program to its end; false when it could not start or failed.
bool ausfuehren(QProcess& p, const QString& programm, const QStringList& argumente) {
  p.start(programm, argumente);
  if (!p.waitForFinished(120000)) return false;
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// Opening the journal tab again on a year whose columns are filled (the usual case).
static void BM_Berichtsspalten(benchmark::State& state) {
  TForm_DataCon& dc = *jahr().dc;
  for (auto _ : state) BuchungsdateiVervollstaendigen(dc);
  state.counters["Ziel_s"] = 0.5;
}
BENCHMARK(BM_Berichtsspalten)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first opening after every booking changed: each row is written.
static void BM_BerichtsspaltenAlleNeu(benchmark::State& state) {
  TForm_DataCon& dc = *jahr().dc;
  for (auto _ : state) {
    state.PauseTiming();
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG_ZUWACHS = NULL");
    state.ResumeTiming();
    BuchungsdateiVervollstaendigen(dc);
  }
  state.counters["Ziel_s"] = 0.5;
}
BENCHMARK(BM_BerichtsspaltenAlleNeu)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaldenSachkontenEuer(benchmark::State& state) {
  TForm_DataCon& dc = *jahr().dc;
  size_t seiten = 0;
  double summe = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    seiten = berichtsseiten(dc, saldenSach(dc), QStringLiteral("Salden_Sach_4_Gesamt.fr3"));
    summe += t.nsecsElapsed() / 1e9;
  }
  saldenSekunden = summe / double(state.iterations());
  state.counters["Seiten"] = double(seiten);
  state.counters["Ziel_s"] = 0.5;
}
BENCHMARK(BM_SaldenSachkontenEuer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The parts of the balance list: the fingerprint in its footer and its rows alone.
// Computed afresh, as after a change of the books (the kept value is dropped first).
static void BM_Fingerabdruck(benchmark::State& state) {
  TForm_DataCon& dc = *jahr().dc;
  for (auto _ : state) {
    state.PauseTiming();
    dc.db().exec("DELETE FROM QELZV_JAHRESSTAND");
    state.ResumeTiming();
    benchmark::DoNotOptimize(jahresabschluss::fingerabdruck(dc));
  }
}
BENCHMARK(BM_Fingerabdruck)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaldenSachkontenZeilen(benchmark::State& state) {
  TForm_DataCon& dc = *jahr().dc;
  size_t zeilen = 0;
  for (auto _ : state) {
    auto q = berichte::oeffnen(dc.db(), journalVorbereiten(dc, saldenSach(dc)));
    zeilen = 0;
    while (q->naechste()) ++zeilen;
  }
  state.counters["Zeilen"] = double(zeilen);
}
BENCHMARK(BM_SaldenSachkontenZeilen)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_FinanzjournalMitSalden(benchmark::State& state) {
  TForm_DataCon& dc = *jahr().dc;
  size_t seiten = 0;
  int lauf = 0;
  for (auto _ : state)
    seiten = berichtsseiten(dc, finanzjournalMitSalden(dc, 1 + lauf++ % 2),
                            QStringLiteral("Journal_Finanz_4_Gesamt_mit_Salden.fr3"));
  state.counters["Seiten"] = double(seiten);
  state.counters["Ziel_s"] = 2.0;
}
BENCHMARK(BM_FinanzjournalMitSalden)->Unit(benchmark::kMillisecond)->Iterations(3);

// ledger's balance report over the same bookings. Verhaeltnis = ledger / our balance
// list; the goal is at least 3.
static void BM_LedgerBal(benchmark::State& state) {
  const QString ledger = ledgerProgramm();
  if (ledger.isEmpty()) {
    state.SkipWithError("ledger ist nicht installiert (apt-get install ledger)");
    return;
  }
  const QString datei = ledgerDatei();
  const double unsere = saldenlisteMessen();
  double summe = 0;
  for (auto _ : state) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    if (!ausfuehren(p, ledger, {QStringLiteral("-f"), datei, QStringLiteral("bal")})) {
      state.SkipWithError(qPrintable(QStringLiteral("ledger: ") + QString::fromUtf8(p.readAllStandardError())));
      return;
    }
    summe += t.nsecsElapsed() / 1e9;
  }
  const double ledgerSekunden = summe / double(state.iterations());
  state.counters["Saldenliste_ms"] = unsere * 1000;
  state.counters["Verhaeltnis"] = ledgerSekunden / unsere;
  state.counters["Ziel_Verhaeltnis"] = 3;
  std::printf("ledger bal %.3f s, Saldenliste %.3f s: Verhältnis %.1f (Ziel mindestens 3)\n", ledgerSekunden, unsere,
              ledgerSekunden / unsere);
}
BENCHMARK(BM_LedgerBal)->Unit(benchmark::kMillisecond)->Iterations(3);

// `qel_zv --bericht Salden_Sach_X_Gesamt --format csv` on a data folder holding the same
// year, process start included. Verhaeltnis = ledger / this command.
static void BM_KommandozeileSaldenCsv(benchmark::State& state) {
  const QString ledger = ledgerProgramm();
  if (ledger.isEmpty()) {
    state.SkipWithError("ledger ist nicht installiert (apt-get install ledger)");
    return;
  }
  // ZV_QEL_ZV names the program; by default the one built beside the benchmarks.
  const QString programm = qEnvironmentVariableIsSet("ZV_QEL_ZV")
                               ? qEnvironmentVariable("ZV_QEL_ZV")
                               : QCoreApplication::applicationDirPath() + QStringLiteral("/../qel_zv");
  if (!QFileInfo(programm).isExecutable()) {
    state.SkipWithError(qPrintable(QStringLiteral("qel_zv nicht gefunden: ") + programm));
    return;
  }
  QTemporaryDir ordner;
  const QString daten = ordner.path() + QStringLiteral("/xdg/Qel_ZV_Data");
  QDir().mkpath(daten);
  {
    SQLite::Statement kopie(jahr().dc->db(), "VACUUM INTO ?");
    kopie.bind(1, (daten + QStringLiteral("/QEL_ZV_X.IB")).toStdString());
    kopie.exec();
  }
  // ZV_BENCH_KOPIE=<file> keeps a copy of the year's database, e.g. to profile the command.
  if (qEnvironmentVariableIsSet("ZV_BENCH_KOPIE")) QFile::copy(daten + QStringLiteral("/QEL_ZV_X.IB"), qEnvironmentVariable("ZV_BENCH_KOPIE"));
  const QString datei = ledgerDatei();
  // The command runs on this folder alone: its own data folder (and so its own folder lock),
  // settings and runtime folder, whatever other copy of the program runs on the machine.
  QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
  umgebung.insert(QStringLiteral("HOME"), ordner.path());
  umgebung.insert(QStringLiteral("XDG_DATA_HOME"), ordner.path() + QStringLiteral("/xdg"));
  umgebung.insert(QStringLiteral("XDG_CONFIG_HOME"), ordner.path() + QStringLiteral("/config"));
  umgebung.insert(QStringLiteral("XDG_CACHE_HOME"), ordner.path() + QStringLiteral("/cache"));
  QDir().mkpath(ordner.path() + QStringLiteral("/laufzeit"));
  QFile::setPermissions(ordner.path() + QStringLiteral("/laufzeit"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  umgebung.insert(QStringLiteral("XDG_RUNTIME_DIR"), ordner.path() + QStringLiteral("/laufzeit"));
  umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const QString ausgabe = ordner.path() + QStringLiteral("/salden.csv");
  const QStringList argumente{QStringLiteral("--bericht"), QStringLiteral("Salden_Sach_X_Gesamt"),
                              QStringLiteral("--verein"), QStringLiteral("4711"),
                              QStringLiteral("--jahr"), QStringLiteral("2024"),
                              QStringLiteral("--format"), QStringLiteral("csv"),
                              QStringLiteral("--ausgabe"), ausgabe};
  // Seconds of one run of the command; negative when it failed (the benchmark is skipped).
  // Only the exit code and the written list count: a note on the error output is no failure.
  auto lauf = [&]() -> double {
    QFile::remove(ausgabe);  // the command keeps an existing file
    QProcess p;
    p.setProcessEnvironment(umgebung);
    QElapsedTimer t;
    t.start();
    const bool ok = ausfuehren(p, programm, argumente);
    const double sekunden = t.nsecsElapsed() / 1e9;
    if (!ok || QFileInfo(ausgabe).size() == 0) {
      state.SkipWithError(qPrintable(QStringLiteral("qel_zv (Exit-Code %1): ").arg(p.exitCode()) +
                                     QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput())));
      return -1;
    }
    return sekunden;
  };
  // The first report after a change of the books computes their fingerprint; the ones after
  // it find it kept. The first is reported apart, the loop times the usual case.
  const double erster = lauf();
  if (erster < 0) return;
  double summe = 0;
  for (auto _ : state) {
    const double s = lauf();
    if (s < 0) return;
    summe += s;
  }
  const double kommando = summe / double(state.iterations());
  double ledgerSekunden = 1e9;
  for (int i = 0; i < 3; ++i) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    if (!ausfuehren(p, ledger, {QStringLiteral("-f"), datei, QStringLiteral("bal")})) {
      state.SkipWithError("ledger scheitert");
      return;
    }
    ledgerSekunden = std::min(ledgerSekunden, t.nsecsElapsed() / 1e9);
  }
  state.counters["Ledger_ms"] = ledgerSekunden * 1000;
  state.counters["Erster_Lauf_ms"] = erster * 1000;
  state.counters["Verhaeltnis"] = ledgerSekunden / kommando;
  state.counters["Ziel_Verhaeltnis"] = 5;
  state.counters["Anteil_am_Ziel"] = (ledgerSekunden / kommando) / 5;
  std::printf("ledger bal %.3f s, qel_zv --bericht %.3f s: Verhältnis %.1f (Ziel mindestens 5, erreicht zu %.0f %%); "
              "erster Lauf nach einer Änderung der Buchungen %.3f s\n",
              ledgerSekunden, kommando, ledgerSekunden / kommando, 100 * ledgerSekunden / kommando / 5, erster);
}
BENCHMARK(BM_KommandozeileSaldenCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
