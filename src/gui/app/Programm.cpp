#include "gui/app/Programm.h"

#include "gui/app/Unit_Master.h"
#include "gui/common/Unit_System_Geduld.h"
#include "gui/app/Kommandozeile.h"
#include "gui/app/Unit_System_Starten.h"
#include "gui/common/GuiDienste.h"
#include "gui/common/Messlauf.h"
#include "common/Platform.h"
#include "data/Unit_DataCon.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

namespace {

// The toolkit's general error handler: an error that no step handled is shown, the
// step that raised it ends there, and the program goes on.
class BelvoroApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* empfaenger, QEvent* ereignis) override {
    try {
      return QApplication::notify(empfaenger, ereignis);
    } catch (const std::exception& e) {
      GuiMessages().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") +
                         QString::fromUtf8(e.what()));
    }
    return false;
  }
};

void spracheEinrichten(QApplication& app, QTranslator& uebersetzer) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Qt's own dialogs (file dialogs, standard buttons) in German.
  if (uebersetzer.load(QStringLiteral("qtbase_de"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&uebersetzer);
}

void stilEinrichten(QApplication& app) {
  QFile datei(QStringLiteral(":/gui/belvoro.qss"));
  if (datei.open(QIODevice::ReadOnly | QIODevice::Text))
    app.setStyleSheet(QString::fromUtf8(datei.readAll()));
}

}  // namespace

int ProgrammAusfuehren(int argc, char** argv) {
  // The style sheet lives in the static gui library; the linker drops its
  // registration unless it is referenced.
  Q_INIT_RESOURCE(gui);
  QStringList argumente;
  for (int i = 0; i < argc; ++i) argumente << QString::fromLocal8Bit(argv[i]);
  if (zv::kommandozeile::istAufruf(argumente)) return zv::kommandozeile::ausfuehrenOhneFenster(argc, argv);
  messlauf::programmBeginnt();
  BelvoroApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Belvoro"));
  QTranslator uebersetzer;
  spracheEinrichten(app, uebersetzer);
  stilEinrichten(app);

  TForm_System_Starten splash;
  splash.anzeigen();

  GuiMessages meldungen;
  GuiShell shell;
  GuiFileChooser dateiwahl;
  zv::SystemProcessScan prozesse;
  zv::SystemClock uhr;

  // Creation order: main window, data module, wait window; the main window's
  // start-up flow runs only after all of them are set up.
  TForm_Master master;
  master.FormCreate();
  zv::TForm_DataCon dataCon({meldungen, shell, prozesse, uhr},
                            QCoreApplication::applicationDirPath(), zv::datenOrdnerDerPlattform());
  master.DataConSetzen(dataCon);
  master.DateiwahlSetzen(dateiwahl);
  try {
    dataCon.FormCreate();
  } catch (const std::exception& e) {
    meldungen.info(QStringLiteral("Beim Programmstart ist ein Fehler aufgetreten: ") +
                   QString::fromUtf8(e.what()));
    return 1;
  }
  TForm_System_Geduld geduld(&master);
  master.GeduldSetzen(&geduld);
  master.DialogeErzeugen();

  master.show();
  const int ergebnis = app.exec();
  splash.close();
  return ergebnis;
}
