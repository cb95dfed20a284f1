// Bank statement import: reading a large CAMT file with its proposals and duplicate marks,
// and booking thousands of checked lines in one transaction.
#include "Generator.h"
#include "accounts/Kontenwahl.h"
#include "clubs/Wirtschaftsjahr.h"
#include "data/Transaktion.h"
#include "import/Kontoauszugimport.h"

#include <benchmark/benchmark.h>

using namespace zv;
using namespace zv::bench;
using namespace zv::import;

namespace {

// A statement of `n` booked entries from 500 different payers, every tenth a batch of three.
QByteArray camtDatei(int n) {
  QByteArray x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">"
      "<BkToCstmrStmt><GrpHdr><MsgId>B</MsgId></GrpHdr><Stmt><Id>1</Id>"
      "<Acct><Id><IBAN>DE45120300001234567890</IBAN></Id></Acct>\n";
  for (int i = 0; i < n; ++i) {
    const int tag = 1 + i % 28, monat = 1 + (i / 28) % 12;
    const QByteArray datum = QStringLiteral("2024-%1-%2").arg(monat, 2, 10, QLatin1Char('0')).arg(tag, 2, 10, QLatin1Char('0')).toLatin1();
    const bool stapel = i % 10 == 0;
    x += "<Ntry><Amt Ccy=\"EUR\">" + QByteArray(stapel ? "90.00" : "30.00") + "</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
         "<Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>" + datum + "</Dt></BookgDt><ValDt><Dt>" + datum +
         "</Dt></ValDt><AcctSvcrRef>REF" + QByteArray::number(i) + "</AcctSvcrRef><NtryDtls>";
    for (int t = 0; t < (stapel ? 3 : 1); ++t)
      x += "<TxDtls><Amt Ccy=\"EUR\">30.00</Amt><RltdPties><Dbtr><Pty><Nm>Mitglied " + QByteArray::number((i + t) % 500) +
           "</Nm></Pty></Dbtr><DbtrAcct><Id><IBAN>DE00" + QByteArray::number(100000000 + (i + t) % 500) +
           "</IBAN></Id></DbtrAcct></RltdPties><RmtInf><Ustrd>Mitgliedsbeitrag 2024 Nr. " + QByteArray::number(i) +
           "</Ustrd></RmtInf></TxDtls>";
    x += "</NtryDtls></Ntry>\n";
  }
  return x + "</Stmt></BkToCstmrStmt></Document>\n";
}

std::unique_ptr<Installation> bankkonto(TForm_DataCon*& dc) {
  auto inst = einKonto(5000, dc, 2);
  dc->StringAktSort = QStringLiteral("SCHLUESSEL");
  dc->StringVerarbeitungsStatus = QStringLiteral("neu");
  // A few rules, as a club would have them.
  for (const KontoZeile& k : GegenkontenLesen(*dc))
    if (k.KONTONUMMER >= 200 && k.KONTONUMMER < 999 && regelnLesen(*dc).size() < 20)
      regelAnlegen(*dc, QStringLiteral("Stichwort %1").arg(k.KONTONUMMER), k.KONTONUMMER, {100, 0, 0, 0});
  return inst;
}

}  // namespace

static void BM_CamtLesenUndVorschlagen(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = bankkonto(dc);
  const QByteArray datei = camtDatei(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const Leseergebnis r = camtLesen(datei);
    if (!r.ok()) state.SkipWithError("Datei nicht lesbar");
    benchmark::DoNotOptimize(importVorbereiten(*dc, r).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CamtLesenUndVorschlagen)->Arg(20000)->Unit(benchmark::kMillisecond);

// Each run books into the same year and is rolled back afterwards.
static void BM_MarkierteZeilenBuchen(benchmark::State& state) {
  TForm_DataCon* dc = nullptr;
  auto inst = bankkonto(dc);
  const Leseergebnis r = camtLesen(camtDatei(static_cast<int>(state.range(0)) * 10 / 12));
  QList<Importposten> posten = importVorbereiten(*dc, r);
  int gegenkonto = 0;
  for (const KontoZeile& k : GegenkontenLesen(*dc))
    if (!gegenkonto && k.KONTONUMMER >= 200 && k.KONTONUMMER < 999) gegenkonto = k.KONTONUMMER;
  for (Importposten& p : posten) {
    p.markiert = true;
    p.gegenkonto = gegenkonto;
    p.anteile = {100, 0, 0, 0};
  }
  for (auto _ : state) {
    auto aussen = std::make_unique<Transaktion>(dc->db());
    const Buchungsergebnis e = markierteZeilenBuchen(*dc, QStringLiteral("bench.xml"), posten, std::nullopt);
    if (!e.fehler.isEmpty()) state.SkipWithError(e.fehler.toStdString().c_str());
    state.PauseTiming();
    aussen.reset();  // rolled back
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * posten.size());
}
BENCHMARK(BM_MarkierteZeilenBuchen)->Arg(5000)->Unit(benchmark::kMillisecond);

// A CSV file of `n` KB with one quoted purpose field that holds doubled quotes throughout:
// the reading must grow with the size, not with its square.
void BM_CsvLangesFeld(benchmark::State& state) {
  QByteArray daten = "Buchungstag;Betrag;Zweck\r\n01.02.2024;1,00; \"";
  while (daten.size() < state.range(0) * 1024) daten += "Beitrag \"\"Max\"\" ";
  daten += "\"\r\n";
  CsvZuordnung z;
  z.datum = 0;
  z.betrag = 1;
  z.zweck = 2;
  z.kodierung = Kodierung::Latin1;
  for (auto _ : state) benchmark::DoNotOptimize(csvLesen(daten, z).zeilenAnzahl());
  state.SetBytesProcessed(state.iterations() * daten.size());
}
BENCHMARK(BM_CsvLangesFeld)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
