#pragma once
// Measuring what the treasurer waits for as a whole process: wall time, CPU time of all its
// threads and peak memory from the kernel's account of the finished process, and the history
// file every waiting-time benchmark appends to (with the commit and the machine's load).
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace zv::bench {

struct Messung {
  double wand = -1;    // seconds
  double cpu = 0;      // seconds, user + system, all threads
  long speicherKb = 0; // peak resident set
  bool ok() const { return wand >= 0; }
};

inline double sekunden(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Runs a program to its end with the given environment ("NAME=value"); its own figures from wait4().
// Its error output goes to `fehlerDatei`.
inline Messung prozess(const QString& programm, const QStringList& argumente, const QStringList& umgebung,
                       const QString& fehlerDatei) {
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
  const QByteArray fehler = fehlerDatei.toLocal8Bit();
  posix_spawn_file_actions_addopen(&fa, 2, fehler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto anfang = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int gestartet = posix_spawn(&pid, av[0], &fa, nullptr, av.data(), uv.data());
  posix_spawn_file_actions_destroy(&fa);
  Messung m;
  if (gestartet != 0) return m;
  int status = 0;
  rusage r{};
  if (wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return m;
  m.wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
  m.cpu = sekunden(r.ru_utime) + sekunden(r.ru_stime);
  m.speicherKb = r.ru_maxrss;
  return m;
}

inline Messung prozess(const QString& programm, const QStringList& argumente, const QStringList& umgebung) {
  return prozess(programm, argumente, umgebung, QStringLiteral("/dev/null"));
}

// The best of n runs by CPU time (the figure least moved by other users of the machine).
template <class F>
inline Messung besteVon(int n, F lauf) {
  Messung beste;
  for (int i = 0; i < n; ++i) {
    const Messung m = lauf();
    if (!m.ok()) return m;
    if (!beste.ok() || m.cpu < beste.cpu) beste = m;
  }
  return beste;
}

inline Messung selbst() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  Messung m;
  m.cpu = sekunden(r.ru_utime) + sekunden(r.ru_stime);
  m.speicherKb = r.ru_maxrss;
  return m;
}

inline QString commit() {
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

inline double last() {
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

inline void ausgeben(const QList<Zeile>& zeilen) {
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

}  // namespace zv::bench

namespace zv::bench {

// The environment of a program run on its own data folder below `ordner` ("xdg/Qel_ZV_Data"),
// without a display: the caller's environment less HOME and XDG_*.
inline QStringList umgebungIn(const QString& ordner) {
  QStringList umgebung;
  for (char** e = environ; *e; ++e) {
    const QString s = QString::fromLocal8Bit(*e);
    if (!s.startsWith(QLatin1String("HOME=")) && !s.startsWith(QLatin1String("XDG_"))) umgebung << s;
  }
  const QString laufzeit = ordner + QStringLiteral("/laufzeit");
  QDir().mkpath(laufzeit);
  QDir().mkpath(ordner + QStringLiteral("/xdg/Qel_ZV_Data"));
  QFile::setPermissions(laufzeit, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  umgebung << QStringLiteral("HOME=") + ordner << QStringLiteral("XDG_DATA_HOME=") + ordner + QStringLiteral("/xdg")
           << QStringLiteral("XDG_CONFIG_HOME=") + ordner + QStringLiteral("/config")
           << QStringLiteral("XDG_CACHE_HOME=") + ordner + QStringLiteral("/cache")
           << QStringLiteral("XDG_RUNTIME_DIR=") + laufzeit << QStringLiteral("QT_QPA_PLATFORM=offscreen");
  return umgebung;
}

}  // namespace zv::bench
