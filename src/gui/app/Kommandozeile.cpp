#include "gui/app/Kommandozeile.h"

#include "common/Aufrufoptionen.h"
#include "common/Platform.h"
#include "common/Services.h"
#include "data/Unit_DataCon.h"
#include "gui/import/Kontoauszugskommando.h"
#include "gui/reports/Berichtskommando.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace zv::kommandozeile {

namespace {

// What the commands hand the data module: messages go to the error output, every question
// is answered "Nein", nothing is handed to the desktop.
class KonsolenMeldungen : public Messages {
 public:
  QStringList texte;
  void info(const QString& text) override { texte << text; }
  bool frage(const QString& text) override {
    texte << text;
    return false;
  }
};

class KeineShell : public Shell {
 public:
  bool oeffnen(const QString&, const QStringList&, const QString&) override { return false; }
};

// One command: the option that names it, its own options, a check of the call before the
// data folder is opened (an exit code when the call is wrong) and the run.
struct Kommando {
  QString option;
  QStringList mitWert;
  std::optional<int> (*vorpruefen)(const QStringList& argumente, QString& ausgabe);
  int (*ausfuehren)(TForm_DataCon& dc, const QStringList& argumente, QString& ausgabe);
};

const QList<Kommando>& kommandos() {
  static const QList<Kommando> k = {
      {QStringLiteral("bericht"), berichtsoptionen(), &berichtVorpruefen, &berichtAusfuehren},
      {QStringLiteral("kontoauszug"), kontoauszugsoptionen(), &kontoauszugVorpruefen, &kontoauszugAusfuehren},
  };
  return k;
}

QStringList alleMitWert() {
  QStringList o;
  for (const Kommando& k : kommandos())
    for (const QString& n : QStringList{k.option} + k.mitWert)
      if (!o.contains(n)) o << n;
  return o;
}

const QStringList& alleSchalter() {
  static const QStringList s{QStringLiteral("help"), QStringLiteral("ueberschreiben")};
  return s;
}

void drucken(FILE* wohin, QString text) {
  if (text.isEmpty()) return;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
  const QByteArray b = text.toLocal8Bit();
  std::fwrite(b.constData(), 1, size_t(b.size()), wohin);
}

bool installiert(const QString& ordner) {
  const QDir d(ordner);
  return d.exists(dateinamen::Datenbank) || d.exists(dateinamen::DatenbankInstallation);
}

}  // namespace

bool istAufruf(const QStringList& argumente) {
  for (qsizetype i = 1; i < argumente.size(); ++i)
    if (argumente[i].startsWith(QLatin1String("--"))) return true;
  return false;
}

QString hilfe() { return berichtHilfe() + QLatin1Char('\n') + kontoauszugHilfe(); }

int ausfuehren(const QStringList& argumente) {
  QString ausgabe;
  KonsolenMeldungen meldungen;
  const int ergebnis = [&]() -> int {
    QString fehler;
    const auto optionen = optionenLesen(argumente, alleMitWert(), alleSchalter(), fehler);
    if (!optionen) {
      ausgabe = fehler;
      return Fehler;
    }
    if (optionen->gesetzt(QStringLiteral("help"))) {
      ausgabe = hilfe();
      return Erfolg;
    }
    const Kommando* kommando = nullptr;
    for (const Kommando& k : kommandos()) {
      if (!optionen->gesetzt(k.option)) continue;
      if (kommando) {
        ausgabe = QStringLiteral("--%1 und --%2 gehen nicht in einem Aufruf.").arg(kommando->option, k.option) + hinweis();
        return Fehler;
      }
      kommando = &k;
    }
    if (!kommando) {
      ausgabe = QStringLiteral("Es fehlt --bericht oder --kontoauszug.") + hinweis();
      return Fehler;
    }
    if (const auto falsch = kommando->vorpruefen(argumente, ausgabe)) return *falsch;

    // A missing installation is not laid out here: a report of nothing would hide a wrong folder.
    const QString daten = datenOrdnerDerPlattform();
    if (!installiert(daten) && !installiert(QCoreApplication::applicationDirPath())) {
      ausgabe = QStringLiteral("Im Datenordner „%1“ ist keine Installation. Das Programm richtet sie beim ersten Start "
                               "mit Fenster ein.")
                    .arg(QDir::toNativeSeparators(daten));
      return DatenordnerFehlt;
    }
    KeineShell shell;
    SystemProcessScan prozesse;
    SystemClock uhr;
    TForm_DataCon dc({meldungen, shell, prozesse, uhr}, QCoreApplication::applicationDirPath(), daten);
    try {
      dc.FormCreate();
    } catch (const std::exception& e) {
      meldungen.texte << QString::fromUtf8(e.what());
    }
    if (dc.zweiteInstanz) {
      // a lock file that is no file says so in the open's cause
      ausgabe = dc.verbindungsFehler.isEmpty() ? QStringLiteral("Das Programm läuft bereits mit diesem Datenordner.")
                                               : dc.verbindungsFehler;
      return DatenordnerFehlt;
    }
    if (!dc.istVerbunden()) {
      ausgabe = QStringLiteral("Die Datenbank im Datenordner „%1“ kann nicht geöffnet werden.")
                    .arg(QDir::toNativeSeparators(daten));
      return DatenordnerFehlt;
    }
    try {
      return kommando->ausfuehren(dc, argumente, ausgabe);
    } catch (const std::exception& e) {
      ausgabe = QString::fromUtf8(e.what());
      return Fehler;
    }
  }();
  for (const QString& t : meldungen.texte) drucken(stderr, t);
  drucken(ergebnis == Erfolg ? stdout : stderr, ausgabe);
  return ergebnis;
}

int ausfuehrenOhneFenster(int argc, char** argv) {
  // Reports are painted, but never shown: no display is needed (ssh, cron, a server).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The toolkit's notes ("XDG_RUNTIME_DIR not set", font fallbacks) are not the user's business;
  // a good run prints nothing on the error output.
  qInstallMessageHandler([](QtMsgType art, const QMessageLogContext&, const QString& text) {
    if (art == QtCriticalMsg || art == QtFatalMsg) drucken(stderr, text);
  });
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Belvoro"));
  return ausfuehren(QCoreApplication::arguments());
}

}  // namespace zv::kommandozeile

std::optional<int> berichtAusKommandozeile(const QStringList& argumente) {
  if (!zv::kommandozeile::istAufruf(argumente)) return std::nullopt;
  return zv::kommandozeile::ausfuehren(argumente);
}
