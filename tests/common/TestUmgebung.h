#pragma once
// A data module on a temporary installation with scripted services, for tests.
#include "common/TestFakes.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace zv::test {

struct Umgebung {
  QTemporaryDir tmp;
  FakeMessages meldungen;
  FakeShell shell;
  FakeProcessScan prozesse;
  FixedClock uhr;
  std::unique_ptr<TForm_DataCon> dc;

  Umgebung() {
    QDir(tmp.path()).mkpath(QStringLiteral("daten"));
    QDir(tmp.path()).mkpath(QStringLiteral("programm"));
  }
  QString daten() const { return tmp.path() + QStringLiteral("/daten"); }
  QString programm() const { return tmp.path() + QStringLiteral("/programm"); }

  TForm_DataCon& neu() {
    dc.reset();  // releases the exclusive lock of a previous run
    dc = std::make_unique<TForm_DataCon>(TForm_DataCon::Dienste{meldungen, shell, prozesse, uhr}, programm(), daten());
    dc->warten = [](int) {};
    return *dc;
  }
  // A started data module on a fresh installation.
  TForm_DataCon& gestartet() {
    TForm_DataCon& d = neu();
    d.FormCreate();
    return d;
  }

  qint64 zahl(const QString& sql) { return dc->db().execAndGet(sql.toStdString()).getInt64(); }
  // The first column of every row, as text.
  QStringList texte(const QString& sql) {
    SQLite::Statement q(dc->db(), sql.toStdString());
    QStringList l;
    while (q.executeStep()) l << QString::fromStdString(q.getColumn(0).getString());
    return l;
  }
};

// An opened current club-year in the program state.
inline void vereinsjahr(TForm_DataCon& dc, const QString& verein, int jahr) {
  dc.StringAktVereinsNummer = verein;
  dc.IntegerAktJahr = jahr;
}

inline KontoZeile konto(TForm_DataCon& dc, int nummer, const QString& name, const QString& kurz = QStringLiteral("A")) {
  KontoZeile k = dc.neueKontenplanZeile();
  k.JAHR = dc.IntegerAktJahr;
  k.KONTONUMMER = nummer;
  k.KONTENBEZEICHNUNG = name;
  k.VEREINSBEREICH_KURZ = kurz;
  k.ANZAHL_BEREICHE = QStringLiteral("4");
  return k;
}

inline BuchungZeile buchung(TForm_DataCon& dc, int finKto, int gegenKto, double betrag, QDate datum,
                            const QString& text = QStringLiteral("Test")) {
  BuchungZeile b = dc.neueBuchung();
  b.FINANZKONTONUMMER = finKto;
  b.GEGENKONTONUMMER = gegenKto;
  b.BETRAG = Geld::ausDouble(betrag);
  b.DATUM = datum;
  b.BEMERKUNG = text;
  return b;
}

// A file's bytes ("<fehlt>" when there is none).
inline QByteArray dateiinhalt(const QString& datei) {
  QFile f(datei);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Every file below a folder with its bytes: to show that nothing there changed.
inline QMap<QString, QByteArray> ordnerstand(const QString& ordner) {
  QMap<QString, QByteArray> m;
  QDirIterator it(ordner, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString d = it.next();
    m.insert(d, dateiinhalt(d));
  }
  return m;
}

}  // namespace zv::test
