// Receipts: attaching a large scan, and the booking list with its paper clips.
#include "Generator.h"
#include "belege/Belege.h"
#include "bookings/Buchungen.h"
#include "clubs/Wirtschaftsjahr.h"
#include "data/Transaktion.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <chrono>

using namespace zv;
using namespace zv::bench;

namespace {

using Uhr = std::chrono::steady_clock;
double seit(Uhr::time_point anfang) { return std::chrono::duration<double>(Uhr::now() - anfang).count(); }

// A PDF of about `bytes` bytes: one stream of noise (a scan compresses no further), then the
// cross-reference table and trailer a reader looks for.
QByteArray pdfMit(qsizetype bytes, quint32 saat) {
  QByteArray rauschen(bytes, Qt::Uninitialized);
  QRandomGenerator zufall(saat);
  zufall.fillRange(reinterpret_cast<quint32*>(rauschen.data()), bytes / 4);
  QByteArray d = "%PDF-1.4\n1 0 obj\n<< /Length " + QByteArray::number(bytes) + " >>\nstream\n";
  const qsizetype xref = d.size() + bytes;
  d += rauschen;
  d += "\nendstream\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 >>\nstartxref\n" +
       QByteArray::number(xref) + "\n%%EOF\n";
  return d;
}

qint64 ersteBuchung(TForm_DataCon& dc) {
  return dc.db()
      .execAndGet("SELECT MIN(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND "
                  "GEGENKONTONUMMER >= 200 AND GEGENKONTONUMMER < 999 AND STORNOSCHLUESSEL IS NULL")
      .getInt64();
}

}  // namespace

// A 10 MB scan chosen in the file dialog: read from disk, checked, hashed, stored with its
// change-log row. Removed again outside the measured time.
static void BM_BelegAnhaengen(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(10000, dc);
  const qint64 buchung = ersteBuchung(*dc);
  const QString pfad = inst->tmp.filePath(QStringLiteral("scan.pdf"));
  double sekunden = 0;
  quint32 saat = 1;
  for (auto _ : state) {
    state.PauseTiming();
    {
      // Fresh content each run: the same scan twice would be refused as attached already.
      QFile f(pfad);
      if (!f.open(QIODevice::WriteOnly) || f.write(pdfMit(state.range(0) * 1024 * 1024, saat++)) < 0) {
        state.SkipWithError("scan not written");
        break;
      }
    }
    state.ResumeTiming();
    const auto anfang = Uhr::now();
    const belege::Leseergebnis r = belege::dateiLesen(pfad);
    const QString fehler = r.datei ? belege::anhaengen(*dc, buchung, {*r.datei}) : r.fehler;
    sekunden += seit(anfang);
    state.PauseTiming();
    if (!fehler.isEmpty()) {
      state.SkipWithError(fehler.toStdString().c_str());
      break;
    }
    for (const belege::Beleg& b : belege::belegeDerBuchung(*dc, buchung)) belege::entfernen(*dc, b.SCHLUESSEL);
    state.ResumeTiming();
  }
  zielMelden(state, "10-MB-Beleg anhängen", sekunden / double(state.iterations()), 0.300);
}
BENCHMARK(BM_BelegAnhaengen)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(10);

// The booking list as the bookings tab shows it: the account's rows with running balances,
// then the paper clips of the year. 10,000 bookings, the argument of them with receipts; the
// clips' share of the whole must stay small.
static void BM_ListeMitBelegen(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(10000, dc);
  const int mitBelegen = static_cast<int>(state.range(0));
  {
    SQLite::Statement q(dc->db(),
                        "SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER "
                        ">= 200 AND GEGENKONTONUMMER < 999 AND STORNOSCHLUESSEL IS NULL ORDER BY SCHLUESSEL");
    QList<qint64> schluessel;
    while (q.executeStep()) schluessel << q.getColumn(0).getInt64();
    Transaktion t(dc->db());
    for (int i = 0; i < mitBelegen && i < schluessel.size(); ++i)
      if (const QString f = belege::anhaengen(*dc, schluessel[i], {{QStringLiteral("beleg.pdf"), pdfMit(2048, i)}});
          !f.isEmpty()) {
        state.SkipWithError(f.toStdString().c_str());
        return;
      }
    t.commit();
  }
  double liste = 0, klammern = 0;
  int i = 0;
  for (auto _ : state) {
    // Every other run writes changed balances (the order flips), so each run does the full work.
    dc->StringAktSort = (i++ % 2) ? QStringLiteral("SCHLUESSEL") : QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
    auto anfang = Uhr::now();
    benchmark::DoNotOptimize(FinanzkontoWechseln(*dc).zeilen.size());
    liste += seit(anfang);
    anfang = Uhr::now();
    benchmark::DoNotOptimize(belege::anzahlJeBuchung(dc->db(), dc->StringAktVereinsNummer, dc->IntegerAktJahr).size());
    klammern += seit(anfang);
  }
  const double n = double(state.iterations());
  state.counters["Liste_s"] = liste / n;
  if (mitBelegen > 0)
    // Noticeably slower would be a tenth more than the list takes anyway.
    zielMelden(state, "Büroklammern der Liste (10.000 Buchungen, 5.000 mit Belegen)", klammern / n, 0.1 * liste / n);
  else
    state.counters["Klammern_s"] = klammern / n;
}
BENCHMARK(BM_ListeMitBelegen)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
