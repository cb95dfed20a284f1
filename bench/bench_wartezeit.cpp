// What the treasurer waits for, timed as a whole: the command line's balance list right
// after one booking changed and on unchanged books, against `ledger bal` over the same
// bookings, each a process of its own (wall time, CPU time of all its threads and peak
// memory from the kernel's account of the finished process); and saving a booking early in
// the year with the account's list built again (20,000 bookings on the account, in this
// process: wall and CPU of all threads). Each result is printed beside its goal and
// appended with the commit to bench/verlauf.csv, so that a regression shows as a line.
//
// ZV_BENCH_BUCHUNGEN=<n> sets the year's size (default 100,000); ZV_QEL_ZV names the
// program (default: the one built beside the benchmarks); ZV_BENCH_VERLAUF another history
// file, "-" none. The machine's load is printed with the figures: compare CPU times.
#include "Generator.h"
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

extern char** environ;

using namespace zv;
using namespace zv::bench;

namespace {

struct Messung {
  double wand = -1;    // seconds
  double cpu = 0;      // seconds, user + system, all threads
  long speicherKb = 0; // peak resident set
  bool ok() const { return wand >= 0; }
};

double sekunden(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Runs a program to its end with the given environment ("NAME=value"); its own figures from wait4().
Messung prozess(const QString& programm, const QStringList& argumente, const QStringList& umgebung) {
  std::vector<QByteArray> a{programm.toLocal8Bit()}, u;
  for (const QString& s : argumente) a.push_back(s.toLocal8Bit());
  for (const QString& s : umgebung) u.push_back(s.toLocal8Bit());
  std::vector<char*> av, uv;
  for (auto& s : a) av.push_back(s.data());
  for (auto& s : u) uv.push_back(s.data());
  av.push_back(nullptr);
  uv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto anfang = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int fehler = posix_spawn(&pid, av[0], &fa, nullptr, av.data(), uv.data());
  posix_spawn_file_actions_destroy(&fa);
  Messung m;
  if (fehler != 0) return m;
  int status = 0;
  rusage r{};
  if (wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return m;
  m.wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  m.cpu = sekunden(r.ru_utime) + sekunden(r.ru_stime);
  m.speicherKb = r.ru_maxrss;
  return m;
}

// The best of n runs by CPU time (the figure least moved by other users of the machine).
template <class F>
Messung besteVon(int n, F lauf) {
  Messung beste;
  for (int i = 0; i < n; ++i) {
    const Messung m = lauf();
    if (!m.ok()) return m;
    if (!beste.ok() || m.cpu < beste.cpu) beste = m;
  }
  return beste;
}

Messung selbst() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  Messung m;
  m.cpu = sekunden(r.ru_utime) + sekunden(r.ru_stime);
  m.speicherKb = r.ru_maxrss;
  return m;
}

QString commit() {
  QProcess p;
  p.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(ZV_QUELLEN), QStringLiteral("rev-parse"),
                                  QStringLiteral("--short"), QStringLiteral("HEAD")});
  if (!p.waitForFinished(10000)) return QStringLiteral("?");
  QString c = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
  p.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(ZV_QUELLEN), QStringLiteral("status"),
                                  QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=no")});
  if (p.waitForFinished(10000) && !p.readAllStandardOutput().trimmed().isEmpty()) c += QStringLiteral("+");
  return c.isEmpty() ? QStringLiteral("?") : c;
}

double last() {
  double l[3] = {0, 0, 0};
  return getloadavg(l, 3) > 0 ? l[0] : -1;
}

struct Zeile {
  QString was;
  int buchungen;
  Messung m;
  QString ziel;     // in words
  double anteil;    // measured against the goal, 1 = goal met exactly, above 1 = met
};

void ausgeben(const QList<Zeile>& zeilen) {
  for (const Zeile& z : zeilen)
    std::printf("%-58s %8d Buchungen: %7.3f s Wand, %7.3f s CPU, %7.1f MB; Ziel %s: %.2f (%s)\n", qPrintable(z.was),
                z.buchungen, z.m.wand, z.m.cpu, z.m.speicherKb / 1024.0, qPrintable(z.ziel), z.anteil,
                z.anteil >= 1 ? "erreicht" : "nicht erreicht");
  QString pfad = qEnvironmentVariable("ZV_BENCH_VERLAUF", QStringLiteral(ZV_QUELLEN "/bench/verlauf.csv"));
  if (pfad == QLatin1String("-")) return;
  QFile f(pfad);
  const bool neu = !f.exists();
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  if (neu) f.write("zeit;commit;was;buchungen;wand_s;cpu_s;speicher_mb;anteil_am_ziel;last\n");
  const QString zeit = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  const QString c = commit();
  const double l = last();
  for (const Zeile& z : zeilen)
    f.write(QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8;%9\n")
                .arg(zeit, c, z.was)
                .arg(z.buchungen)
                .arg(z.m.wand, 0, 'f', 3)
                .arg(z.m.cpu, 0, 'f', 3)
                .arg(z.m.speicherKb / 1024.0, 0, 'f', 1)
                .arg(z.anteil, 0, 'f', 2)
                .arg(l, 0, 'f', 1)
                .toUtf8());
}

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
  if (!liste().ok()) {
    std::printf("qel_zv --bericht scheitert: %s\n", qPrintable(programm));
    return;
  }
  const Messung geaendert = besteVon(3, [&] {
    aendern();
    return liste();
  });
  const Messung unveraendert = besteVon(3, liste);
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
}

// Saving a booking dated early in the year, 20,000 bookings on the account, the list built
// again as the window does: the median of several saves.
void fruehSpeichern(QList<Zeile>& zeilen) {
  TForm_DataCon* dc = nullptr;
  auto inst = einKonto(20000, dc);
  dc->StringVerarbeitungsStatus = QStringLiteral("neu");
  Buchungsliste liste = FinanzkontoWechseln(*dc);
  VerbuchungVorbereiten(*dc, liste.zeilen);
  std::vector<Messung> laeufe;
  for (int i = 0; i < 9; ++i) {
    const Buchungseingabe e{QStringLiteral("4711"), QStringLiteral("15.01.2024"), QString::fromLatin1(i % 2 ? "-12,34" : "12,34"),
                            QStringLiteral("600"), QStringLiteral("Porto"), QStringLiteral("Briefmarken"),
                            {QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}};
    const Messung vorher = selbst();
    const auto anfang = std::chrono::steady_clock::now();
    BuchungSchreiben(*dc, e);
    liste = {};
    liste = FinanzkontoWechseln(*dc);
    VerbuchungVorbereiten(*dc, liste.zeilen);
    Messung m = selbst();
    m.wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    m.cpu -= vorher.cpu;
    laeufe.push_back(m);
  }
  std::sort(laeufe.begin(), laeufe.end(), [](const Messung& a, const Messung& b) { return a.cpu < b.cpu; });
  const Messung m = laeufe[laeufe.size() / 2];
  zeilen << Zeile{QStringLiteral("Buchung früh im Jahr speichern, Liste neu"), 20000, m,
                  QStringLiteral("CPU ≤ 20 ms"), 0.020 / std::max(m.cpu, 1e-9)};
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
