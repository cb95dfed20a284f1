#pragma once
// A data module on a temporary installation with club 4711, shared by the fuzz targets,
// and the run of the backup reader on one file.
#include "backup/Datensicherung.h"
#include "common/Codec1252.h"
#include "common/TestFakes.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"
#include "SqliteSpeicher.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zv::fuzz {

inline const QString Vereinsnummer = QStringLiteral("4711");

struct Umgebung {
  QTemporaryDir tmp;
  FakeMessages meldungen;
  FakeShell shell;
  FakeProcessScan prozesse;
  FixedClock uhr;
  std::unique_ptr<TForm_DataCon> dc;
  // Prepared once: the schema does not change over the run.
  std::unique_ptr<SQLite::Statement> standAbfrage, stornoAbfrage;
  QString eingabePfad;
  Umgebung() {
    QDir(tmp.path()).mkpath(QStringLiteral("daten"));
    dc = std::make_unique<TForm_DataCon>(TForm_DataCon::Dienste{meldungen, shell, prozesse, uhr},
                                         tmp.path() + QStringLiteral("/programm"),
                                         tmp.path() + QStringLiteral("/daten"));
    dc->warten = [](int) {};
    dc->FormCreate();
    // A fuzz run checks what a restore does, not that it survives a power cut: without the
    // disk flush of every commit an input costs a fraction.
    dc->db().exec("PRAGMA synchronous = OFF");
    VereinZeile v;
    v.VEREINSNUMMER = Vereinsnummer;
    v.VERSION = QStringLiteral("3570");
    v.VERSION_RES = QStringLiteral("0");
    tabellen::einfuegen(dc->db(), v);
    dc->StringAktVereinsNummer = Vereinsnummer;
    standAbfrage = std::make_unique<SQLite::Statement>(
        dc->db(),
        "SELECT (SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = ?1 AND VEREINSNUMMER = ?2), "
        "(SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = ?1 AND VEREINSNUMMER = ?2), "
        "(SELECT count(*) FROM QELZV_AUDITLOG WHERE JAHR = ?1 AND VEREINNUMMER = ?2), "
        "(SELECT total(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE JAHR = ?1 AND VEREINSNUMMER = ?2)");
    stornoAbfrage = std::make_unique<SQLite::Statement>(
        dc->db(),
        "SELECT count(*) FROM QELZV_BUCHUNGEN b WHERE b.JAHR = ?1 AND b.VEREINSNUMMER = ?2 AND "
        "b.STORNOSCHLUESSEL IS NOT NULL AND NOT EXISTS (SELECT 1 FROM QELZV_BUCHUNGEN a WHERE "
        "a.SCHLUESSEL = b.STORNOSCHLUESSEL AND a.STORNOSCHLUESSEL = a.SCHLUESSEL AND a.JAHR = b.JAHR)");
    eingabePfad = tmp.filePath(QStringLiteral("eingabe.ZVS"));
  }
  const QString& eingabe() const { return eingabePfad; }
};

// A refused restore says why with qWarning; written out for every input it costs more than
// the restore. Fatal messages still stop the run.
inline void meldungenVerwerfen(QtMsgType typ, const QMessageLogContext&, const QString& text) {
  if (typ != QtFatalMsg) return;
  std::fprintf(stderr, "%s\n", qPrintable(text));
  std::abort();
}

inline Umgebung& umgebung() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static const bool pool = sqlitespeicher::einrichten();
  if (!pool) std::fprintf(stderr, "SQLite nimmt den Speicher-Pool nicht an; es läuft langsamer.\n");
  static const QtMessageHandler vorher = qInstallMessageHandler(meldungenVerwerfen);
  (void)vorher;
  static Umgebung u;
  return u;
}

// What a restore must hold to, beyond not crashing; a breach stops the fuzzer.
[[noreturn]] inline void verletzt(const char* was, int jahr) {
  std::fprintf(stderr, "Wiederherstellung %d: %s\n", jahr, was);
  std::abort();
}

// The statement bound to the year and the club, from its start.
ZV_OHNE_ABDECKUNG inline SQLite::Statement& gebunden(SQLite::Statement& q, int jahr) {
  q.reset();
  q.bind(1, jahr);
  q.bind(2, Vereinsnummer.toStdString());
  return q;
}

struct Stand {
  qint64 konten, buchungen, protokoll, summe;
  bool operator==(const Stand&) const = default;
};

ZV_OHNE_ABDECKUNG inline Stand stand(Umgebung& u, int jahr) {
  SQLite::Statement& q = gebunden(*u.standAbfrage, jahr);
  const Stand s = q.executeStep() ? Stand{q.getColumn(0).getInt64(), q.getColumn(1).getInt64(),
                                          q.getColumn(2).getInt64(), q.getColumn(3).getInt64()}
                                  : Stand{-1, -1, -1, -1};
  q.reset();
  return s;
}

// The number of data lines of the section "<name> <year>" after the club line (-1 without it).
ZV_OHNE_ABDECKUNG inline qint64 zeilenImAbschnitt(const QStringList& zeilen, const QString& name, int jahr) {
  const qsizetype kopf =
      zeilen.indexOf(name + QLatin1Char(' ') + QString::number(jahr), zeilen.indexOf(sicherung::Stammdaten) + 2);
  if (kopf < 0) return -1;
  qsizetype i = kopf + 1;
  while (i < zeilen.size() && !zeilen[i].startsWith(name)) ++i;
  return i - kopf - 1;
}

// Lists the years of the file and restores each of them, as the restore dialog does, and
// checks the outcome: a refused restore changed nothing; a successful one took every line
// of the year's sections, and every reversal row points at an archived row of that year
// that points at itself.
ZV_OHNE_ABDECKUNG inline void lesen(Umgebung& u, const QString& datei) {
  // Every input starts from the same empty club: findings reproduce from one file, and the
  // database does not grow over the run. The restore's own transaction nests inside this
  // one, and rolling it back undoes every table at once; deleting the rows instead ran the
  // bookings' triggers once per row and kept the year states of earlier inputs.
  u.dc->db().exec("SAVEPOINT fuzz_eingabe");
  const Sicherungsinhalt s = Inhaltladen(*u.dc, datei);
  bool geschrieben = false;
  if (s.ok) {
    QStringList zeilen;  // read when a restore went through, for its check
    for (int jahr : s.jahre) {
      const Stand vorher = stand(u, jahr);
      if (!Datenherstellen(*u.dc, s.datei, jahr)) {
        if (!(stand(u, jahr) == vorher)) verletzt("abgelehnt, aber verändert", jahr);
        continue;
      }
      if (!geschrieben) zeilen = readLines1252(s.datei).lines;
      geschrieben = true;
      const Stand nachher = stand(u, jahr);
      if (nachher.konten != zeilenImAbschnitt(zeilen, sicherung::Kontenplan, jahr) ||
          nachher.buchungen != zeilenImAbschnitt(zeilen, sicherung::Buchungen, jahr) ||
          nachher.protokoll != zeilenImAbschnitt(zeilen, sicherung::AuditLog, jahr))
        verletzt("nicht jede Zeile übernommen", jahr);
      SQLite::Statement& storno = gebunden(*u.stornoAbfrage, jahr);
      const bool verwaist = !storno.executeStep() || storno.getColumn(0).getInt64() != 0;
      storno.reset();
      if (verwaist) verletzt("Storno ohne archivierten Satz", jahr);
    }
  }
  u.meldungen.texte.clear();
  u.meldungen.fragen.clear();
  u.dc->db().exec("ROLLBACK TO fuzz_eingabe");
  u.dc->db().exec("RELEASE fuzz_eingabe");
}

}  // namespace zv::fuzz
