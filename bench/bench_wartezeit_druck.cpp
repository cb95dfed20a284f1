// What the treasurer waits for when printing a large year, timed as whole processes of the
// program (wall time, CPU time of all its threads, peak memory from the kernel's account of
// the finished process): the journal of all financial accounts as PDF from the command line,
// and the year-end pack. Each result is printed beside its goal and appended with the commit
// to bench/verlauf.csv, so that a regression shows as a line.
//
// Parts (arguments): "journal", "mappe"; none: all. ZV_BENCH_BUCHUNGEN=<n> sets the year's
// size (default 100,000); ZV_BENCH_GROSS=1 adds the runs at 1,000,000 bookings (their year
// takes minutes to generate the first time; it is kept in the system's temporary folder).
// ZV_QEL_ZV names the program (default: the one built beside the benchmarks),
// ZV_BENCH_VERLAUF another history file, "-" none. The machine's load is printed with the
// figures: compare CPU times and memory.
#include "Generator.h"
#include "Wartezeit.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace zv;
using namespace zv::bench;

namespace {

// A copy of a year of n bookings as the reports expect it (club record, report columns),
// kept beside the generator's own cache.
QString berichtsjahr(int n) {
  const QString datei = QDir::tempPath() + QStringLiteral("/zv_bench_druck_%1.IB").arg(n);
  if (QFile::exists(datei)) return datei;
  Vereinsjahr p;
  p.buchungen = n;
  auto inst = installationMit(p);
  TForm_DataCon& dc = inst->starten();
  berichtsverein(dc, p);
  QFile::remove(datei + QStringLiteral(".neu"));
  SQLite::Statement kopie(dc.db(), "VACUUM INTO ?");
  kopie.bind(1, (datei + QStringLiteral(".neu")).toStdString());
  kopie.exec();
  QFile::rename(datei + QStringLiteral(".neu"), datei);
  return datei;
}

// A run of the command line on its own data folder holding a copy of the year.
struct Lauf {
  QTemporaryDir ordner;
  QStringList umgebung;
  QString ausgabe;

  explicit Lauf(int n, const QString& endung) {
    umgebung = umgebungIn(ordner.path());
    QFile::copy(berichtsjahr(n), ordner.path() + QStringLiteral("/xdg/Qel_ZV_Data/QEL_ZV_X.IB"));
    ausgabe = ordner.path() + QStringLiteral("/ausgabe.") + endung;
  }
  Messung bericht(const QString& programm, const QString& name, int wiederholungen) {
    const Vereinsjahr p;
    const QStringList argumente{QStringLiteral("--bericht"), name, QStringLiteral("--verein"), p.verein,
                                QStringLiteral("--jahr"), QString::number(p.jahr), QStringLiteral("--format"),
                                QStringLiteral("pdf"), QStringLiteral("--ausgabe"), ausgabe};
    return besteVon(wiederholungen, [&] {
      QFile::remove(ausgabe);  // the command keeps an existing file
      Messung m = prozess(programm, argumente, umgebung);
      if (QFileInfo(ausgabe).size() == 0) m.wand = -1;
      return m;
    });
  }
};

double anteil(double gemessen, double ziel) { return ziel / std::max(gemessen, 1e-9); }

void journal(int n, const QString& programm, QList<Zeile>& zeilen) {
  Lauf lauf(n, QStringLiteral("pdf"));
  const Messung m = lauf.bericht(programm, QStringLiteral("Journal_Finanz_X_Gesamt"), n > 200000 ? 1 : 3);
  if (!m.ok()) {
    std::printf("qel_zv --bericht Journal_Finanz_X_Gesamt scheitert bei %d Buchungen: %s\n", n, qPrintable(programm));
    return;
  }
  // 2 s per 100,000 bookings; memory bounded: 300 MB whatever the year's size.
  const double zielWand = 2.0 * std::max(1.0, n / 100000.0);
  zeilen << Zeile{QStringLiteral("Journal-PDF Kommandozeile, Wartezeit"), n, m,
                  QStringLiteral("Wand ≤ %1 s").arg(zielWand), anteil(m.wand, zielWand)};
  zeilen << Zeile{QStringLiteral("Journal-PDF Kommandozeile, Speicherspitze"), n, m, QStringLiteral("≤ 300 MB"),
                  anteil(m.speicherKb / 1024.0, 300)};
}

void mappe(int n, const QString& programm, QList<Zeile>& zeilen) {
  Lauf lauf(n, QStringLiteral("pdf"));
  const Messung m = lauf.bericht(programm, QStringLiteral("Jahresabschluss-Mappe"), n > 200000 ? 1 : 3);
  if (!m.ok()) {
    std::printf("qel_zv --bericht Jahresabschluss-Mappe scheitert bei %d Buchungen: %s\n", n, qPrintable(programm));
    return;
  }
  zeilen << Zeile{QStringLiteral("Jahresabschluss-Mappe Kommandozeile, CPU"), n, m, QStringLiteral("CPU ≤ 10 s"),
                  anteil(m.cpu, 10)};
  zeilen << Zeile{QStringLiteral("Jahresabschluss-Mappe Kommandozeile, Speicherspitze"), n, m,
                  QStringLiteral("≤ 500 MB"), anteil(m.speicherKb / 1024.0, 500)};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = qEnvironmentVariableIntValue("ZV_BENCH_BUCHUNGEN") > 0 ? qEnvironmentVariableIntValue("ZV_BENCH_BUCHUNGEN")
                                                                       : 100000;
  QList<int> groessen{n};
  if (qEnvironmentVariableIntValue("ZV_BENCH_GROSS") > 0 && n != 1000000) groessen << 1000000;
  const QString programm = qEnvironmentVariableIsSet("ZV_QEL_ZV")
                               ? qEnvironmentVariable("ZV_QEL_ZV")
                               : QCoreApplication::applicationDirPath() + QStringLiteral("/../qel_zv");
  std::printf("Last (1 min) beim Start: %.1f; gemeinsam genutzte Maschine: CPU-Zeiten und Speicher vergleichen\n", last());
  QStringList teile;
  for (const QString& a : app.arguments().mid(1))
    if (!a.startsWith(QLatin1Char('-'))) teile << a;
  QList<Zeile> zeilen;
  for (const int g : groessen) {
    if (teile.isEmpty() || teile.contains(QStringLiteral("journal"))) journal(g, programm, zeilen);
    if (teile.isEmpty() || teile.contains(QStringLiteral("mappe"))) mappe(g, programm, zeilen);
  }
  ausgeben(zeilen);
  return zeilen.isEmpty() ? 1 : 0;
}
