#include "gui/reports/Berichtskommando.h"

#include "common/Platform.h"
#include "common/Services.h"
#include "data/Unit_DataCon.h"
#include "gui/common/GuiDienste.h"
#include "gui/reports/Jahresabschlussmappe.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "jahresabschluss/Mappe.h"
#include "report/Export.h"
#include "reports/Berichtsauftrag.h"
#include "reports/Vorlagenablage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace zv;

namespace {

// Messages of the data module go to the error output; every question is answered "Nein".
class KonsolenMeldungen : public Messages {
 public:
  QStringList texte;
  void info(const QString& text) override { texte << text; }
  bool frage(const QString& text) override {
    texte << text;
    return false;
  }
};

const QList<std::pair<const char*, bericht::Exportformat>>& formate() {
  static const QList<std::pair<const char*, bericht::Exportformat>> f = {
      {"pdf", bericht::Exportformat::Pdf},   {"csv", bericht::Exportformat::Csv},
      {"txt", bericht::Exportformat::Txt},   {"html", bericht::Exportformat::Html},
      {"rtf", bericht::Exportformat::Rtf},   {"xml", bericht::Exportformat::Xml},
      {"xlsx", bericht::Exportformat::Xlsx}, {"jpg", bericht::Exportformat::Jpg},
      {"bmp", bericht::Exportformat::Bmp}};
  return f;
}

QString hilfe() {
  QString h = QStringLiteral(
      "Aufruf: qel_zv --bericht <Bericht> --verein <Nummer> --jahr <Jahr> [--von TT.MM.JJJJ --bis TT.MM.JJJJ]\n"
      "              [--konto <Nummer>] [--passwort-datei <Datei>] --format <Format> --ausgabe <Datei>\n\n"
      "Formate: pdf, csv, txt, html, rtf, xml, xlsx, jpg, bmp\n"
      "Ein Verein mit Passwort braucht --passwort-datei: eine Datei mit dem Passwort, die nur Sie lesen dürfen.\n"
      "\"_X_\" im Namen wählt die Vereinsbereiche des Vereins (zwei oder vier).\n\nBerichte:\n");
  for (const QString& n : kommandozeilenBerichte()) h += QStringLiteral("  ") + n + QLatin1Char('\n');
  h += QStringLiteral("  ") + jahresabschluss::MappeName +
       QStringLiteral(" (nur pdf: alle Unterlagen des Jahresabschlusses in einer Datei)\n");
  return h;
}

std::optional<QDate> datum(const QString& text, bool* fehler) {
  if (text.isEmpty()) return std::nullopt;
  const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
  if (!d.isValid()) *fehler = true;
  return d;
}

bool istBerichtsaufruf(const QStringList& a) {
  return a.contains(QStringLiteral("--bericht")) || a.contains(QStringLiteral("--help")) ||
         std::any_of(a.begin(), a.end(), [](const QString& s) { return s.startsWith(QLatin1String("--bericht=")); });
}

bool istMappe(const QString& bericht) { return bericht.compare(jahresabschluss::MappeName, Qt::CaseInsensitive) == 0; }

struct Aufruf {
  Berichtswunsch w;
  bericht::Exportformat format = bericht::Exportformat::Pdf;
  QString datei;
};

// The arguments, checked before the database is opened; on failure `ausgabe` says why
// and `ergebnis` is the exit code (0 after --help).
std::optional<Aufruf> aufrufLesen(const QStringList& argumente, QString& ausgabe, int& ergebnis) {
  ergebnis = 2;
  QCommandLineParser p;
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const char* o : {"bericht", "verein", "jahr", "von", "bis", "konto", "format", "ausgabe", "passwort-datei"})
    p.addOption(QCommandLineOption(QString::fromLatin1(o), QString(), QStringLiteral("wert")));
  p.addOption(QCommandLineOption(QStringLiteral("help")));
  if (!p.parse(argumente)) {
    ausgabe = p.errorText() + QStringLiteral("\n\n") + hilfe();
    return std::nullopt;
  }
  if (p.isSet(QStringLiteral("help"))) {
    ausgabe = hilfe();
    ergebnis = 0;
    return std::nullopt;
  }
  for (const char* pflicht : {"bericht", "verein", "jahr", "format", "ausgabe"})
    if (p.value(QString::fromLatin1(pflicht)).isEmpty()) {
      ausgabe = QStringLiteral("Es fehlt --%1.\n\n").arg(QString::fromLatin1(pflicht)) + hilfe();
      return std::nullopt;
    }

  Berichtswunsch w;
  w.bericht = p.value(QStringLiteral("bericht"));
  w.verein = p.value(QStringLiteral("verein"));
  bool ok = false;
  w.jahr = p.value(QStringLiteral("jahr")).toInt(&ok);
  if (!ok) {
    ausgabe = QStringLiteral("Das Jahr „%1“ ist keine Zahl.").arg(p.value(QStringLiteral("jahr")));
    return std::nullopt;
  }
  bool datumFalsch = false;
  w.von = datum(p.value(QStringLiteral("von")), &datumFalsch);
  w.bis = datum(p.value(QStringLiteral("bis")), &datumFalsch);
  if (datumFalsch) {
    ausgabe = QStringLiteral("Ein Datum muss die Form TT.MM.JJJJ haben.");
    return std::nullopt;
  }
  if (p.isSet(QStringLiteral("konto"))) {
    w.konto = p.value(QStringLiteral("konto")).toInt(&ok);
    if (!ok) {
      ausgabe = QStringLiteral("Das Konto „%1“ ist keine Zahl.").arg(p.value(QStringLiteral("konto")));
      return std::nullopt;
    }
  }
  std::optional<bericht::Exportformat> format;
  for (const auto& [name, f] : formate())
    if (p.value(QStringLiteral("format")).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) format = f;
  if (!format) {
    ausgabe = QStringLiteral("Das Format „%1“ gibt es nicht.\n\n").arg(p.value(QStringLiteral("format"))) + hilfe();
    return std::nullopt;
  }
  if (istMappe(w.bericht)) {
    if (*format != bericht::Exportformat::Pdf) {
      ausgabe = QStringLiteral("Die %1 gibt es nur als PDF (--format pdf).").arg(jahresabschluss::MappeName);
      return std::nullopt;
    }
    if (w.von || w.bis || w.konto) {
      ausgabe = QStringLiteral("Die %1 umfasst immer das ganze Buchungsjahr; --von, --bis und --konto gelten nur für "
                               "Journale und Saldenlisten.")
                    .arg(jahresabschluss::MappeName);
      return std::nullopt;
    }
  }
  if (const QString datei = p.value(QStringLiteral("passwort-datei")); !datei.isEmpty()) {
    QFile f(datei);
    // A password others can read is no secret: such a file is refused.
    if (f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
      ausgabe = QStringLiteral("Die Passwortdatei %1 darf nur von Ihnen gelesen werden (chmod 600).").arg(datei);
      return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
      ausgabe = QStringLiteral("Die Passwortdatei %1 kann nicht gelesen werden.").arg(datei);
      return std::nullopt;
    }
    w.passwort = QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  }

  Aufruf a;
  a.w = w;
  a.format = *format;
  a.datei = p.value(QStringLiteral("ausgabe"));
  return a;
}

// The year-end pack: the checks of club, password and year and the program state as for the
// whole-year reports, then the pack of that club-year.
int mappeAusfuehren(TForm_DataCon& dc, const Aufruf& aufruf, QString& ausgabe) {
  Berichtswunsch w = aufruf.w;
  w.bericht = QStringLiteral("Abschluss_Vermoegen");
  try {
    const Berichtsauftrag a = berichtsauftragVorbereiten(dc, w);
    if (!a.fehler.isEmpty()) {
      ausgabe = a.fehler;
      return 2;
    }
  } catch (const std::exception& e) {
    ausgabe = QString::fromUtf8(e.what());
    return 2;
  }
  const bericht::ExportErgebnis e = mappe::mappeSchreiben(dc, aufruf.datei);
  if (!e.ok) {
    ausgabe = e.fehler;
    return 2;
  }
  ausgabe = e.dateien.join(QLatin1Char('\n'));
  return 0;
}

int aufrufAusfuehren(TForm_DataCon& dc, const Aufruf& aufruf, QString& ausgabe) {
  if (istMappe(aufruf.w.bericht)) return mappeAusfuehren(dc, aufruf, ausgabe);
  const Berichtswunsch& w = aufruf.w;
  Berichtsauftrag a;
  try {
    a = berichtsauftragVorbereiten(dc, w);
  } catch (const std::exception& e) {
    ausgabe = QString::fromUtf8(e.what());
    return 2;
  }
  if (!a.fehler.isEmpty()) {
    ausgabe = a.fehler;
    return 2;
  }
  if (!QFileInfo::exists(dc.StringBerichtsPfad + a.vorlage)) {
    ausgabe = berichte::vorlageFehltMeldung(a.vorlage, dc.StringBerichtsPfad);
    return 2;
  }
  std::unique_ptr<berichte::SqlQuelle> buchungen;
  if (!a.buchungen.leer()) buchungen = berichte::oeffnen(dc.db(), a.buchungen);
  const auto l = berichtVorbereiten(dc, a.vorlage, buchungen.get());
  const QString titel = QFileInfo(a.vorlage).completeBaseName();
  const bericht::ExportErgebnis e = bericht::exportieren(*l, aufruf.format, aufruf.datei, {titel, {}});
  if (!e.ok) {
    ausgabe = e.fehler;
    return 2;
  }
  ausgabe = e.dateien.join(QLatin1Char('\n'));
  return 0;
}

}  // namespace

int berichtAusfuehren(TForm_DataCon& dc, const QStringList& argumente, QString& ausgabe) {
  int ergebnis = 2;
  const auto a = aufrufLesen(argumente, ausgabe, ergebnis);
  return a ? aufrufAusfuehren(dc, *a, ausgabe) : ergebnis;
}

std::optional<int> berichtAusKommandozeile(const QStringList& argumente) {
  if (!istBerichtsaufruf(argumente)) return std::nullopt;
  KonsolenMeldungen meldungen;
  GuiShell shell;
  SystemProcessScan prozesse;
  SystemClock uhr;
  QString ausgabe;
  int ergebnis = 2;
  const auto aufruf = aufrufLesen(argumente, ausgabe, ergebnis);
  if (aufruf) {
    TForm_DataCon dc({meldungen, shell, prozesse, uhr}, QCoreApplication::applicationDirPath(), datenOrdnerDerPlattform());
    try {
      dc.FormCreate();
    } catch (const std::exception& e) {
      meldungen.texte << QString::fromUtf8(e.what());
    }
    if (!dc.istVerbunden()) {
      meldungen.texte << QStringLiteral("Die Datenbank im Datenordner %1 kann nicht geöffnet werden. Läuft das Programm "
                                        "noch, oder ist es dort noch nicht eingerichtet?")
                             .arg(datenOrdnerDerPlattform());
      ergebnis = 3;
    } else {
      ergebnis = aufrufAusfuehren(dc, *aufruf, ausgabe);
    }
  }
  for (const QString& t : meldungen.texte) std::fprintf(stderr, "%s\n", qPrintable(QString(t).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
  std::fprintf(ergebnis == 0 ? stdout : stderr, "%s\n", qPrintable(ausgabe));
  return ergebnis;
}
