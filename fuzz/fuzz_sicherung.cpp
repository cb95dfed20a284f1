// Feeds arbitrary bytes to the backup reader: listing the years and restoring each of them.
#include "backup/Datensicherung.h"
#include "backup/Sicherungsformat.h"
#include "common/TestFakes.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {
struct Umgebung {
  QTemporaryDir tmp;
  zv::FakeMessages meldungen;
  zv::FakeShell shell;
  zv::FakeProcessScan prozesse;
  zv::FixedClock uhr;
  std::unique_ptr<zv::TForm_DataCon> dc;
  Umgebung() {
    QDir(tmp.path()).mkpath(QStringLiteral("daten"));
    dc = std::make_unique<zv::TForm_DataCon>(zv::TForm_DataCon::Dienste{meldungen, shell, prozesse, uhr},
                                             tmp.path() + QStringLiteral("/programm"),
                                             tmp.path() + QStringLiteral("/daten"));
    dc->warten = [](int) {};
    dc->FormCreate();
    zv::VereinZeile v;
    v.VEREINSNUMMER = QStringLiteral("4711");
    v.VERSION = QStringLiteral("3570");
    v.VERSION_RES = QStringLiteral("0");
    zv::tabellen::einfuegen(dc->db(), v);
    dc->StringAktVereinsNummer = QStringLiteral("4711");
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static Umgebung u;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  zv::sicherung::Entschluessel(QString::fromLatin1(bytes), QStringLiteral("4711"));
  const QString datei = u.tmp.filePath(QStringLiteral("eingabe.ZVS"));
  {
    QFile f(datei);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(bytes);
  }
  const zv::Sicherungsinhalt s = zv::Inhaltladen(*u.dc, datei);
  if (s.ok)
    for (int jahr : s.jahre) zv::Datenherstellen(*u.dc, s.datei, jahr);
  u.meldungen.texte.clear();
  return 0;
}
