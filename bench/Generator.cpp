/*
 * Builds the benchmark databases and sets up the data module the way the program's tabs would.
 * vereinsjahrErzeugen writes a chart of accounts and a seeded pseudo-random year of bookings in
 * one transaction. installationMit runs it once per parameter set, keeps a copy of the resulting
 * database file in the temporary folder, and copies that file into each later installation before
 * any data module opens it. einKonto and berichtsverein set the module's current club, year and
 * account, ledgerJournal exports the live bookings as ledger text, and zielMelden sets a measured
 * time beside its goal.
 */
#include "Generator.h"

#include "clubs/Passwort.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Geld.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "reports/Berichtsspalten.h"
#include "reports/Journalzeitraum.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <random>

namespace zv::bench {

void vereinsjahrErzeugen(TForm_DataCon& dc, const Vereinsjahr& p) {
  dc.StringAktVereinsNummer = p.verein;
  dc.IntegerAktJahr = p.jahr;
  dc.StringWirtschaftsJahrMonat = QStringLiteral("Januar");
  dc.StringBenutzerName = QStringLiteral("Generator");
  SQLite::Database& db = dc.db();
  Transaktion t(db);

  QList<int> sachkonten;
  auto konto = [&](int nr, const QString& name, const QString& kurz) {
    KontoZeile k = dc.neueKontenplanZeile();
    k.JAHR = p.jahr;
    k.KONTONUMMER = nr;
    k.KONTENBEZEICHNUNG = name;
    k.VEREINSBEREICH_KURZ = kurz;
    k.ANZAHL_BEREICHE = QStringLiteral("4");
    if (kurz == QLatin1String("F")) k.STATUS = QStringLiteral("eröffnet");
    tabellen::einfuegen(db, k);
  };
  for (int i = 0; i < p.finanzkonten; ++i) konto(100 + i, QStringLiteral("Finanzkonto %1").arg(100 + i), "F");
  for (int i = 0; i < p.sachkonten; ++i) {
    const int nr = 200 + i * (798 / std::max(1, p.sachkonten));
    sachkonten << nr;
    konto(nr, QStringLiteral("Sachkonto %1").arg(nr), nr < 600 ? "I" : "A");
  }
  konto(999, QStringLiteral("Kontoeröffnung"), "S");

  // A fixed seed gives the same bookings on every run, which is what lets installationMit reuse a
  // cached file for the same parameters.
  std::mt19937 zufall(p.saat);
  // Amounts run from −500.00 to 800.00 euros in whole cents. fin and sach need at least one
  // financial account and one nominal account.
  std::uniform_int_distribution<int> tag(0, 364), cent(-50000, 80000), fin(0, p.finanzkonten - 1),
      sach(0, p.sachkonten - 1);
  std::uniform_real_distribution<double> wurf(0, 1);
  const QDate anfang(p.jahr, 1, 1);

  QList<BuchungZeile> zeilen;
  zeilen.reserve(p.buchungen);
  int beleg = 0;
  // Each row takes the next voucher number, so the two halves of a transfer get consecutive
  // numbers. The whole amount goes to the first sphere (I_ANTEIL 100).
  auto neu = [&](int finKto, int gegen, double betrag, QDate datum, const QString& text) {
    BuchungZeile b = dc.neueBuchung();
    b.BELEGNUMMER = ++beleg;
    b.DATUM = datum;
    b.BEMERKUNG = text;
    b.FINANZKONTONUMMER = finKto;
    b.FINANZKONTO_BEZEICHNUNG = QStringLiteral("Finanzkonto %1").arg(finKto);
    b.GEGENKONTONUMMER = gegen;
    b.BETRAG = Geld::ausDouble(betrag);
    b.I_ANTEIL = 100;
    b.I_BETRAG = b.BETRAG;
    zeilen << b;
    return b.SCHLUESSEL;
  };
  // Writes one opening of 1000.00 per financial account on 1 January against 999, and these count
  // toward buchungen. With 10,000 bookings and 5 accounts, 9,995 remain for the loop.
  for (int i = 0; i < p.finanzkonten && zeilen.size() < p.buchungen; ++i)
    neu(100 + i, 999, 1000.0, anfang, QStringLiteral("Eröffnung"));
  while (zeilen.size() < p.buchungen) {
    const QDate datum = anfang.addDays(tag(zufall));
    const double betrag = cent(zufall) / 100.0;
    // A transfer needs a second financial account and room for both halves, so the total ends
    // exactly at buchungen.
    if (p.finanzkonten > 1 && zeilen.size() + 1 < p.buchungen && wurf(zufall) < p.umbuchungsAnteil) {
      const int von = 100 + fin(zufall);
      // Picks the next account in a cycle: with 5 accounts, 104 transfers to 100. It never equals
      // von because there are at least two accounts here.
      const int nach = 100 + (von - 100 + 1) % p.finanzkonten;
      const QString text = QStringLiteral("Umbuchung %1").arg(beleg + 1);
      neu(von, nach, -std::abs(betrag), datum, text);
      neu(nach, von, std::abs(betrag), datum, text);
    } else {
      neu(100 + fin(zufall), sachkonten[sach(zufall)], betrag, datum, QStringLiteral("Beleg %1").arg(beleg + 1));
    }
  }
  // All bookings go in as one batch, and the commit makes chart and bookings visible together.
  tabellen::einfuegen(db, zeilen);
  t.commit();
}

TForm_DataCon& Installation::starten() {
  dc.reset();
  QDir().mkpath(daten());
  dc = std::make_unique<TForm_DataCon>(TForm_DataCon::Dienste{meldungen, shell, prozesse, uhr},
                                       tmp.path() + QStringLiteral("/programm"), daten());
  dc->FormCreate();
  return *dc;
}

std::unique_ptr<Installation> installationMit(const Vereinsjahr& p) {
  // Only these four fields name the cache file, so parameter sets that differ only in club, year
  // or nominal-account count map to the same file.
  const QString cache = QDir::tempPath() + QStringLiteral("/zv_bench_%1_%2_%3_%4.IB")
                                               .arg(p.buchungen)
                                               .arg(p.umbuchungsAnteil)
                                               .arg(p.finanzkonten)
                                               .arg(p.saat);
  auto inst = std::make_unique<Installation>();
  if (!QFile::exists(cache)) {
    TForm_DataCon& dc = inst->starten();
    vereinsjahrErzeugen(dc, p);
    // Closing the data module first leaves the database file complete before it is copied.
    inst->dc.reset();
    // Copying to a .neu name and renaming afterwards means any cache file that exists is a
    // finished one.
    QFile::copy(inst->daten() + QStringLiteral("/QEL_ZV_X.IB"), cache + QStringLiteral(".neu"));
    QFile::rename(cache + QStringLiteral(".neu"), cache);
  } else {
    // The cached file is in place before any data module starts, so the caller's starten opens it.
    QDir().mkpath(inst->daten());
    QFile::copy(cache, inst->daten() + QStringLiteral("/QEL_ZV_X.IB"));
  }
  return inst;
}

void berichtsverein(TForm_DataCon& dc, const Vereinsjahr& p) {
  VereinZeile v;
  v.VEREINSNUMMER = p.verein;
  v.VEREINSNAME = QStringLiteral("Benchmarkverein");
  v.VERSION = QStringLiteral("3570");
  v.VERSION_RES = keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER);
  v.AKT_JAHR = p.jahr;
  // The club record is inserted only into an empty table, so calling this again on the same
  // database adds no second record.
  if (dc.db().execAndGet("SELECT count(*) FROM QELZV_VEREIN_STAMM").getInt() == 0) tabellen::einfuegen(dc.db(), v);
  dc.StringAktVereinsNummer = p.verein;
  dc.IntegerAktJahr = p.jahr;
  dc.BooelanVierBereiche = true;
  JahresAnfang_JahresEnde_Setzen(dc);
  BuchungsdateiVervollstaendigen(dc);
}

bool ledgerJournal(TForm_DataCon& dc, const QString& datei) {
  QFile f(datei);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  SQLite::Statement q(dc.db(),
                      "SELECT DATUM, BELEGNUMMER, FINANZKONTONUMMER, GEGENKONTONUMMER, BETRAG FROM QELZV_BUCHUNGEN "
                      "WHERE VEREINSNUMMER = ? AND JAHR = ? AND STORNOSCHLUESSEL IS NULL ORDER BY DATUM, SCHLUESSEL");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  QByteArray text;
  char zeile[256];
  while (q.executeStep()) {
    // After rounding to cents, −12345 prints as "-123.45 EUR". The sign is written separately so
    // that both parts of the euro/cent split stay non-negative.
    const qint64 cent = aufCentGerundet(q.getColumn(4).getInt64());
    const qint64 betrag = cent < 0 ? -cent : cent;
    std::snprintf(zeile, sizeof zeile, "%s Beleg %d\n    Konto:%d    %s%lld.%02lld EUR\n    Konto:%d\n\n",
                  q.getColumn(0).getString().c_str(), q.getColumn(1).getInt(), q.getColumn(2).getInt(),
                  cent < 0 ? "-" : "", static_cast<long long>(betrag / 100), static_cast<long long>(betrag % 100),
                  q.getColumn(3).getInt());
    text += zeile;
  }
  return f.write(text) == text.size();
}

void zielMelden(benchmark::State& state, const char* was, double sekunden, double zielSekunden) {
  state.counters["Sekunden"] = sekunden;
  state.counters["Ziel_s"] = zielSekunden;
  state.counters["Verhaeltnis"] = sekunden / zielSekunden;
  std::printf("%s: %.3f s je Lauf, Ziel höchstens %.3f s: %.2f des Ziels (%s)\n", was, sekunden,
              zielSekunden, sekunden / zielSekunden, sekunden <= zielSekunden ? "erreicht" : "nicht erreicht");
}

std::unique_ptr<Installation> einKonto(int buchungen, TForm_DataCon*& dc, int finanzkonten) {
  Vereinsjahr p;
  p.buchungen = buchungen;
  p.finanzkonten = finanzkonten;
  auto inst = installationMit(p);
  // dc points into the module owned by the returned installation and is valid only while that
  // installation lives.
  dc = &inst->starten();
  dc->StringAktVereinsNummer = p.verein;
  dc->IntegerAktJahr = p.jahr;
  dc->IntegerAktFinKto = 100;
  dc->StringAktFinKtoBez = QStringLiteral("Finanzkonto 100");
  dc->StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
  dc->StringBenutzerName = QStringLiteral("Kassenwart");
  JahresAnfang_JahresEnde_Setzen(*dc);
  return inst;
}

}  // namespace zv::bench
