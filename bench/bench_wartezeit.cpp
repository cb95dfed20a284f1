// What the treasurer waits for, timed as a whole: the command line's balance list right
// after one booking changed and on unchanged books, against `ledger bal` over the same
// bookings, each a process of its own (wall time, CPU time of all its threads and peak
// memory from the kernel's account of the finished process); and saving a booking early in
// the year with the account's list built again (20,000 bookings on the account, in this
// process: wall and CPU of all threads), and apart from it the stored balances written in
// the window's idle time. Each result is printed beside its goal and
// appended with the commit to bench/verlauf.csv, so that a regression shows as a line.
//
// ZV_BENCH_BUCHUNGEN=<n> sets the year's size (default 100,000); ZV_QEL_ZV names the
// program (default: the one built beside the benchmarks); ZV_BENCH_VERLAUF another history
// file, "-" none; ZV_BENCH_PERF=<file> records one run after a change with `perf record --call-graph=dwarf`.
// The machine's load is printed with the figures: compare CPU times.
#include "Generator.h"
#include "Wartezeit.h"
#include "bookings/Buchungen.h"
#include "common/Formate.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace zv;
using namespace zv::bench;

namespace {

// The command-line balance list on a copy of a year of n bookings, after one booking
// changed and again on the unchanged books, and `ledger bal` over the same bookings.
void kommandozeile(int n, const QString& programm, QList<Zeile>& zeilen) {
  Vereinsjahr p;
  p.buchungen = n;
  auto inst = installationMit(p);
  TForm_DataCon& dc = inst->starten();
  berichtsverein(dc, p);

  QTemporaryDir ordner;
  const QString daten = ordner.path() + QStringLiteral("/xdg/Qel_ZV_Data");
  QDir().mkpath(daten);
  const QString datenbank = daten + QStringLiteral("/QEL_ZV_X.IB");
  {
    SQLite::Statement kopie(dc.db(), "VACUUM INTO ?");
    kopie.bind(1, datenbank.toStdString());
    kopie.exec();
  }
  const QString journal = ordner.filePath(QStringLiteral("jahr.ledger"));
  if (!ledgerJournal(dc, journal)) return;
  inst.reset();

  QStringList umgebung;
  for (char** e = environ; *e; ++e) {
    const QString s = QString::fromLocal8Bit(*e);
    if (!s.startsWith(QLatin1String("HOME=")) && !s.startsWith(QLatin1String("XDG_"))) umgebung << s;
  }
  QDir().mkpath(ordner.path() + QStringLiteral("/laufzeit"));
  QFile::setPermissions(ordner.path() + QStringLiteral("/laufzeit"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  umgebung << QStringLiteral("HOME=") + ordner.path() << QStringLiteral("XDG_DATA_HOME=") + ordner.path() + "/xdg"
           << QStringLiteral("XDG_CONFIG_HOME=") + ordner.path() + "/config"
           << QStringLiteral("XDG_CACHE_HOME=") + ordner.path() + "/cache"
           << QStringLiteral("XDG_RUNTIME_DIR=") + ordner.path() + "/laufzeit" << QStringLiteral("QT_QPA_PLATFORM=offscreen");
  const QString ausgabe = ordner.path() + QStringLiteral("/salden.csv");
  const QStringList argumente{QStringLiteral("--bericht"), QStringLiteral("Salden_Sach_X_Gesamt"), QStringLiteral("--verein"),
                              p.verein, QStringLiteral("--jahr"), QString::number(p.jahr), QStringLiteral("--format"),
                              QStringLiteral("csv"), QStringLiteral("--ausgabe"), ausgabe};
  auto liste = [&] {
    QFile::remove(ausgabe);  // the command keeps an existing file
    Messung m = prozess(programm, argumente, umgebung);
    if (QFileInfo(ausgabe).size() == 0) m.wand = -1;
    return m;
  };
  // One booking's amount changes by a cent (with its sphere amount), as a change in the window does.
  int cent = 0;
  auto aendern = [&] {
    SQLite::Database db(datenbank.toStdString(), SQLite::OPEN_READWRITE);
    const int d = (cent++ % 2) ? -100 : 100;
    db.exec(QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + %1, I_BETRAG = I_BETRAG + %1 WHERE SCHLUESSEL = "
                           "(SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER BETWEEN 200 AND 998 AND "
                           "I_ANTEIL = 100)")
                .arg(d)
                .toStdString());
  };
  // The database before any report (report columns empty, compacted) and after the first
  // one has filled them, compacted alike.
  const auto kompakt = [&] {
    const QString kopie = ordner.filePath(QStringLiteral("kompakt.ib"));
    QFile::remove(kopie);
    {
      SQLite::Database db(datenbank.toStdString(), SQLite::OPEN_READWRITE);
      SQLite::Statement q(db, "VACUUM INTO ?");
      q.bind(1, kopie.toStdString());
      q.exec();
    }
    const qint64 groesse = QFileInfo(kopie).size();
    QFile::remove(kopie);
    return groesse;
  };
  {
    SQLite::Database db(datenbank.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE QELZV_JAHRESSTAND SET SPALTEN_GEFUELLT = 0");
    QStringList leer;
    for (const char* sp : {"BETRAG_EINNAHMEN", "BETRAG_AUSGABEN", "I_BETRAG_EINNAHMEN", "I_BETRAG_AUSGABEN",
                           "W_BETRAG_EINNAHMEN", "W_BETRAG_AUSGABEN", "V_BETRAG_EINNAHMEN", "V_BETRAG_AUSGABEN",
                           "Z_BETRAG_EINNAHMEN", "Z_BETRAG_AUSGABEN", "BETRAG_UMBUCHUNG", "BETRAG_ZUWACHS",
                           "BETRAG_EROEFFNUNG"})
      leer << QLatin1String(sp) + QStringLiteral(" = NULL");
    db.exec(("UPDATE QELZV_BUCHUNGEN SET " + leer.join(QStringLiteral(", "))).toStdString());
  }
  const qint64 ohneSpalten = kompakt();
  if (!liste().ok()) {
    std::printf("qel_zv --bericht scheitert: %s\n", qPrintable(programm));
    return;
  }
  const qint64 mitSpalten = kompakt();
  // ZV_BENCH_PERF=<file>: one more run after a change, under `perf record` with call graphs (not timed).
  if (const QString perf = qEnvironmentVariable("ZV_BENCH_PERF"); !perf.isEmpty()) {
    aendern();
    QFile::remove(ausgabe);
    prozess(QStandardPaths::findExecutable(QStringLiteral("perf")),
            QStringList{QStringLiteral("record"), QStringLiteral("--call-graph=dwarf"), QStringLiteral("-o"), perf, programm} + argumente, umgebung);
  }
  const Messung geaendert = besteVon(3, [&] {
    aendern();
    return liste();
  });
  const Messung unveraendert = besteVon(3, liste);
  if (const QString kopie = qEnvironmentVariable("ZV_BENCH_DATENBANK"); !kopie.isEmpty()) {
    QFile::remove(kopie);
    QFile::copy(datenbank, kopie);
  }
  const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
  if (ledger.isEmpty()) {
    std::printf("ledger ist nicht installiert (scripts/install-deps.sh)\n");
    return;
  }
  const Messung l = besteVon(3, [&] { return prozess(ledger, {QStringLiteral("-f"), journal, QStringLiteral("bal")}, umgebung); });
  if (!l.ok()) return;
  zeilen << Zeile{QStringLiteral("ledger bal"), n, l, QStringLiteral("-"), 1.0};
  zeilen << Zeile{QStringLiteral("Saldenliste Kommandozeile nach einer Änderung"), n, geaendert,
                  QStringLiteral("CPU ≤ ledger/5 (%1×)").arg(l.cpu / geaendert.cpu, 0, 'f', 1),
                  l.cpu / geaendert.cpu / 5};
  zeilen << Zeile{QStringLiteral("Saldenliste Kommandozeile unverändert"), n, unveraendert,
                  QStringLiteral("CPU ≤ ledger/10 (%1×)").arg(l.cpu / unveraendert.cpu, 0, 'f', 1),
                  l.cpu / unveraendert.cpu / 10};
  // The size goes into the memory column; the report columns are kept (docs/architecture.md).
  Messung groesse;
  groesse.wand = 0;
  groesse.speicherKb = long(mitSpalten / 1024);
  const double zuwachs = ohneSpalten > 0 ? double(mitSpalten) / double(ohneSpalten) : 0;
  zeilen << Zeile{QStringLiteral("Datenbank nach dem ersten Bericht (MB als Speicher)"), n, groesse,
                  QStringLiteral("Zuwachs durch Berichtsspalten %1 %, ≤ 12 %").arg((zuwachs - 1) * 100, 0, 'f', 1),
                  zuwachs > 0 ? 1.12 / zuwachs : 0};
}

// Saving a booking dated early in the year, 20,000 bookings on the account, the list built
// again as the window does: the median of several saves. The stored running balances behind
// the booking follow in the window's idle time, after the list is painted: timed on their own.
void fruehSpeichern(QList<Zeile>& zeilen) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(20000, dc);
  dc->StringVerarbeitungsStatus = QStringLiteral("neu");
  Buchungsliste liste = FinanzkontoWechseln(*dc);
  VerbuchungVorbereiten(*dc, liste.zeilen);
  dc->nachtragen();
  const auto zeitVon = [](const Messung& vorher, std::chrono::steady_clock::time_point anfang) {
    Messung m = selbst();
    m.wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    m.cpu -= vorher.cpu;
    return m;
  };
  std::vector<Messung> laeufe, leerlauf;
  for (int i = 0; i < 9; ++i) {
    const Buchungseingabe e{QStringLiteral("4711"), QStringLiteral("15.01.2024"), QString::fromLatin1(i % 2 ? "-12,34" : "12,34"),
                            QStringLiteral("600"), QStringLiteral("Porto"), QStringLiteral("Briefmarken"),
                            {QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}};
    Messung vorher = selbst();
    auto anfang = std::chrono::steady_clock::now();
    BuchungSchreiben(*dc, e);
    liste = {};
    liste = FinanzkontoWechseln(*dc);
    VerbuchungVorbereiten(*dc, liste.zeilen);
    laeufe.push_back(zeitVon(vorher, anfang));
    vorher = selbst();
    anfang = std::chrono::steady_clock::now();
    dc->nachtragen();
    leerlauf.push_back(zeitVon(vorher, anfang));
  }
  const auto median = [](std::vector<Messung> l) {
    std::sort(l.begin(), l.end(), [](const Messung& a, const Messung& b) { return a.cpu < b.cpu; });
    return l[l.size() / 2];
  };
  const Messung m = median(laeufe);
  zeilen << Zeile{QStringLiteral("Buchung früh im Jahr speichern, Liste neu"), 20000, m,
                  QStringLiteral("CPU ≤ 20 ms"), 0.020 / std::max(m.cpu, 1e-9)};
  zeilen << Zeile{QStringLiteral("Salden danach nachgetragen (Leerlauf)"), 20000, median(leerlauf), QStringLiteral("-"), 1.0};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = qEnvironmentVariableIntValue("ZV_BENCH_BUCHUNGEN") > 0 ? qEnvironmentVariableIntValue("ZV_BENCH_BUCHUNGEN")
                                                                       : 100000;
  const QString programm = qEnvironmentVariableIsSet("ZV_QEL_ZV")
                               ? qEnvironmentVariable("ZV_QEL_ZV")
                               : QCoreApplication::applicationDirPath() + QStringLiteral("/../qel_zv");
  std::printf("Last (1 min) beim Start: %.1f; gemeinsam genutzte Maschine: CPU-Zeiten vergleichen\n", last());
  QList<Zeile> zeilen;
  QStringList teile;  // "kommandozeile", "frueh"; options of the other benchmarks are passed over
  for (const QString& a : app.arguments().mid(1))
    if (!a.startsWith(QLatin1Char('-'))) teile << a;
  if (teile.isEmpty() || teile.contains(QStringLiteral("kommandozeile"))) kommandozeile(n, programm, zeilen);
  if (teile.isEmpty() || teile.contains(QStringLiteral("frueh"))) fruehSpeichern(zeilen);
  ausgeben(zeilen);
  return zeilen.isEmpty() ? 1 : 0;
}
