// What the treasurer waits for when printing a large year, timed as whole processes of the
// program (wall time, CPU time of all its threads, peak memory from the kernel's account of
// the finished process): the journal of all financial accounts as PDF from the command line,
// the year-end pack, and the window loading the club. Each result is printed beside its goal and appended with the commit
// to bench/verlauf.csv, so that a regression shows as a line.
//
// Parts (arguments): "journal", "mappe", "fenster" (the window loading the club); none: all. ZV_BENCH_BUCHUNGEN=<n> sets the year's
// size (default 100,000); ZV_BENCH_GROSS=1 adds the runs at 1,000,000 bookings (their year
// takes minutes to generate the first time; it is kept in the system's temporary folder).
// ZV_QEL_ZV names the program (default: the one built beside the benchmarks),
// ZV_BENCH_VERLAUF another history file, "-" none. The machine's load is printed with the
// figures: compare CPU times and memory.
#include "Generator.h"
#include "Wartezeit.h"
#include "bookings/Buchungen.h"
#include "data/Jahresstand.h"
#include "data/JahresstandZeilen.h"
#include "data/Schema.h"
#include "data/Transaktion.h"
#include "jahresabschluss/Fingerabdruck.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace zv;
using namespace zv::bench;

namespace {

// A copy of a year of n bookings as the treasurer's books stand after some work: club record,
// report columns filled, the year's fingerprint kept (the triggers carry each change into it),
// the account names in the rows and the tax line's sum as the first load of the club writes
// them, financial account 100 current. Kept beside the generator's own cache. `abgeschlossen`:
// the year as it stands at its close, each transfer linked with its mirror row and every
// booking locked, so that the year-end pack's checks find nothing.
// The database's form (tables, indexes, triggers) as this build makes it: a copy kept by
// another build would be upgraded on every run, and its kept state dropped with it.
QString schemaKennung() {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  jahresstand::funktionenAnmelden(db.getHandle());
  schema::anlegen(db);
  const std::string sql =
      db.execAndGet("SELECT group_concat(coalesce(sql, ''), ';') FROM (SELECT sql FROM sqlite_master ORDER BY name)")
          .getString();
  return QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(sql), QCryptographicHash::Sha1).toHex().left(8));
}

QString berichtsjahr(int n, bool abgeschlossen = false) {
  const QString datei = QDir::tempPath() + QStringLiteral("/zv_bench_druck_%1_%2_%3.IB")
                                               .arg(abgeschlossen ? QStringLiteral("abgeschlossen") : QStringLiteral("gepflegt"))
                                               .arg(n)
                                               .arg(schemaKennung());
  if (QFile::exists(datei)) return datei;
  Vereinsjahr p;
  p.buchungen = n;
  auto inst = installationMit(p);
  TForm_DataCon& dc = inst->starten();
  berichtsverein(dc, p);
  if (abgeschlossen) {
    // the generator writes a transfer as two rows one after the other, the second mirroring the first
    Transaktion t(dc.db());
    SQLite::Statement q(dc.db(), "SELECT SCHLUESSEL, FINANZKONTONUMMER, GEGENKONTONUMMER, BETRAG, DATUM FROM QELZV_BUCHUNGEN "
                                 "WHERE GEGENKONTONUMMER BETWEEN 100 AND 199 ORDER BY SCHLUESSEL");
    SQLite::Statement verknuepfen(dc.db(), "UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = ? WHERE SCHLUESSEL IN (?, ?)");
    struct Reihe {
      qint64 schluessel = 0;
      int fin = 0, gegen = 0;
      qint64 betrag = 0;
      std::string datum;
    } vorige;
    while (q.executeStep()) {
      const Reihe r{q.getColumn(0).getInt64(), q.getColumn(1).getInt(), q.getColumn(2).getInt(), q.getColumn(3).getInt64(),
                    q.getColumn(4).getString()};
      if (vorige.schluessel + 1 == r.schluessel && vorige.fin == r.gegen && vorige.gegen == r.fin && vorige.betrag == -r.betrag &&
          vorige.datum == r.datum) {
        verknuepfen.bind(1, static_cast<int64_t>(vorige.schluessel));
        verknuepfen.bind(2, static_cast<int64_t>(vorige.schluessel));
        verknuepfen.bind(3, static_cast<int64_t>(r.schluessel));
        verknuepfen.exec();
        verknuepfen.reset();
        vorige = {};
      } else {
        vorige = r;
      }
    }
    t.commit();
    dc.StringBenutzerName = QStringLiteral("Kassenwart");
    Daten_Festschreiben(dc);
  }
  jahresabschluss::fingerabdruck(dc.db(), p.verein, p.jahr);
  dc.KontenbezeichnungenNachtragen();
  jahresstand::wEinnahmen(dc.db(), p.verein, p.jahr);  // kept since the first load's tax line
  dc.db().exec("UPDATE QELZV_VEREIN_STAMM SET AKT_VEVOV = 100");
  QFile::remove(datei + QStringLiteral(".neu"));
  SQLite::Statement kopie(dc.db(), "VACUUM INTO ?");
  kopie.bind(1, (datei + QStringLiteral(".neu")).toStdString());
  kopie.exec();
  QFile::rename(datei + QStringLiteral(".neu"), datei);
  return datei;
}

// One booking's amount changes by a cent (with its sphere amount), as a change in the window
// does: what the user waits for comes right after the books changed.
void buchungAendern(const QString& datenbank) {
  static int cent = 0;
  SQLite::Database db(datenbank.toStdString(), SQLite::OPEN_READWRITE);
  jahresstand::funktionenAnmelden(db.getHandle());  // the year state's triggers call them
  db.exec(QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + %1, I_BETRAG = I_BETRAG + %1 WHERE SCHLUESSEL = "
                         "(SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER BETWEEN 200 AND 998 AND "
                         "I_ANTEIL = 100)")
              .arg((cent++ % 2) ? -100 : 100)
              .toStdString());
}

// A run of the command line on its own data folder holding a copy of the year.
struct Lauf {
  QTemporaryDir ordner;
  QStringList umgebung;
  QString ausgabe;
  QString datenbank;

  explicit Lauf(int n, const QString& endung, bool abgeschlossen = false) {
    umgebung = umgebungIn(ordner.path());
    datenbank = ordner.path() + QStringLiteral("/xdg/Qel_ZV_Data/QEL_ZV_X.IB");
    QFile::copy(berichtsjahr(n, abgeschlossen), datenbank);
    ausgabe = ordner.path() + QStringLiteral("/ausgabe.") + endung;
  }
  Messung bericht(const QString& programm, const QString& name, int wiederholungen) {
    const Vereinsjahr p;
    const QStringList argumente{QStringLiteral("--bericht"), name, QStringLiteral("--verein"), p.verein,
                                QStringLiteral("--jahr"), QString::number(p.jahr), QStringLiteral("--format"),
                                QStringLiteral("pdf"), QStringLiteral("--ausgabe"), ausgabe};
    return besteVon(wiederholungen, [&] {
      buchungAendern(datenbank);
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

// The unfinished year lists every booking among the checks' findings (nothing locked, transfers
// unlinked): thousands of pages. The closed year is a treasurer's real pack.
void mappe(int n, const QString& programm, QList<Zeile>& zeilen) {
  for (const bool abgeschlossen : {false, true}) {
    Lauf lauf(n, QStringLiteral("pdf"), abgeschlossen);
    const Messung m = lauf.bericht(programm, QStringLiteral("Jahresabschluss-Mappe"), n > 200000 ? 1 : 3);
    if (!m.ok()) {
      std::printf("qel_zv --bericht Jahresabschluss-Mappe scheitert bei %d Buchungen: %s\n", n, qPrintable(programm));
      return;
    }
    const QString was = abgeschlossen ? QStringLiteral("Jahresabschluss-Mappe abgeschlossenes Jahr, ")
                                      : QStringLiteral("Jahresabschluss-Mappe Kommandozeile, ");
    zeilen << Zeile{was + QStringLiteral("CPU"), n, m, QStringLiteral("CPU ≤ 10 s"), anteil(m.cpu, 10)};
    zeilen << Zeile{was + QStringLiteral("Speicherspitze"), n, m, QStringLiteral("≤ 500 MB"), anteil(m.speicherKb / 1024.0, 500)};
  }
}

// The window loading the club (QEL_ZV_MESSLAUF: the club dialog loads the marked club, the
// program ends a few seconds after showing it and writes when the window first answered and
// its longest busy stretch after the show).
void fenster(int n, const QString& programm, QList<Zeile>& zeilen) {
  Lauf lauf(n, QStringLiteral("txt"));
  // A returning treasurer: the name and the settings of this version as the last start left them.
  for (const auto& [datei, inhalt] :
       {std::pair{QStringLiteral("BENUTZER.ZVS"), QByteArray("Kassenwart\r\n")},
        std::pair{dateinamen::Einstellungen, "VERSION=" + ProgrammVersion.toLatin1() + "\r\nDBCHARSET=UTF8\r\nBACKUP=ON\r\n"}}) {
    QFile f(lauf.ordner.filePath(QStringLiteral("xdg/Qel_ZV_Data/") + datei));
    if (f.open(QIODevice::WriteOnly)) f.write(inhalt);
  }
  const QString protokoll = lauf.ordner.filePath(QStringLiteral("messlauf.txt"));
  const QStringList umgebung = lauf.umgebung + QStringList{QStringLiteral("QEL_ZV_MESSLAUF=3")};
  qint64 antwortet = -1, pause = -1;  // from the load button
  double besteCpu = -1;
  const Messung m = besteVon(n > 200000 ? 1 : 3, [&] {
    buchungAendern(lauf.datenbank);
    Messung e = prozess(programm, {}, umgebung, protokoll);
    QFile f(protokoll);
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    const QRegularExpressionMatch t =
        QRegularExpression(QStringLiteral("messlauf geklickt_ms=(\\d+) gezeigt_ms=\\d+ antwortet_ms=(\\d+) laengste_pause_ms=(\\d+)")).match(text);
    if (!t.hasMatch()) {
      e.wand = -1;
    } else if (besteCpu < 0 || e.cpu < besteCpu) {  // the figures of the run besteVon keeps
      besteCpu = e.cpu;
      antwortet = t.captured(2).toLongLong() - t.captured(1).toLongLong();
      pause = t.captured(3).toLongLong();
    }
    return e;
  });
  if (!m.ok()) {
    std::printf("qel_zv mit QEL_ZV_MESSLAUF lädt den Verein mit %d Buchungen nicht: %s\n", n, qPrintable(programm));
    return;
  }
  Messung bis = m, danach = m;
  bis.wand = antwortet / 1000.0;
  danach.wand = pause / 1000.0;
  zeilen << Zeile{QStringLiteral("Fenster: Verein laden (Knopf), bis das Fenster antwortet"), n, bis, QStringLiteral("≤ 1 s"),
                  anteil(bis.wand, 1)};
  // The process's CPU covers everything after the show too (the run idles 3 s).
  zeilen << Zeile{QStringLiteral("Fenster: längste Pause danach (CPU des Laufs)"), n, danach, QStringLiteral("≤ 0,1 s"),
                  anteil(danach.wand, 0.1)};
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
    if (teile.isEmpty() || teile.contains(QStringLiteral("fenster"))) fenster(g, programm, zeilen);
  }
  ausgeben(zeilen);
  return zeilen.isEmpty() ? 1 : 0;
}
