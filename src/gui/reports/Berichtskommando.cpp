/*
 * Runs a report from the command line without a window. aufrufLesen parses and checks the options
 * into an Aufruf before the database is opened. berichtAusfuehren then checks the target against
 * the write protection and against files that already exist. aufrufAusfuehren dispatches the call
 * to one of four paths: the year-end pack, the binder of receipts, the donation reports, or an
 * ordinary template report, which is written straight to PDF or laid out first for the other
 * formats. The club rows are captured before the run and restored afterwards, also when an
 * exception passes through. berichtVorpruefen reuses the same parsing for an early check.
 */
#include "gui/reports/Berichtskommando.h"

#include "clubs/Vereinstabelle.h"
#include "common/Aufrufoptionen.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "gui/reports/Jahresabschlussmappe.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "gui/zuwendungen/Zuwendungskommando.h"
#include "report/Belegmappe.h"
#include "jahresabschluss/Mappe.h"
#include "report/Export.h"
#include "reports/Berichtsauftrag.h"
#include "reports/Vorlagenablage.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace zv;

namespace {

// Maps each --format name to its export format. The lookup in aufrufLesen ignores case, so "PDF"
// and "pdf" both choose Pdf. The static list is built on first use.
const QList<std::pair<const char*, bericht::Exportformat>>& formate() {
  static const QList<std::pair<const char*, bericht::Exportformat>> f = {
      {"pdf", bericht::Exportformat::Pdf},   {"csv", bericht::Exportformat::Csv},
      {"txt", bericht::Exportformat::Txt},   {"html", bericht::Exportformat::Html},
      {"rtf", bericht::Exportformat::Rtf},   {"xml", bericht::Exportformat::Xml},
      {"xlsx", bericht::Exportformat::Xlsx}, {"jpg", bericht::Exportformat::Jpg},
      {"bmp", bericht::Exportformat::Bmp}};
  return f;
}

// The usage block comes first, then one line per report that kommandozeilenBerichte names, then
// the two packs that exist only as PDF, and last the donation command's own help.
QString hilfeText() {
  QString h = QStringLiteral(
      "Aufruf: qel_zv --bericht <Bericht> --verein <Nummer> --jahr <Jahr> [--von TT.MM.JJJJ --bis TT.MM.JJJJ]\n"
      "              [--konto <Nummer>] [--passwort-datei <Datei>] --format <Format> --ausgabe <Datei>\n"
      "              [--ueberschreiben]\n"
      "        qel_zv --bericht Zuwendungsbestaetigung --spender <Nummer> --verein <Nummer> --jahr <Jahr> ...\n"
      "        qel_zv --help\n\n"
      "Formate: pdf, csv, txt, html, rtf, xml, xlsx, jpg, bmp\n"
      "Eine vorhandene Datei wird nur mit --ueberschreiben ersetzt; die Dateien des Programms (Datenbank, "
      "Belvoro.ini,\nBerichtsvorlagen, Hilfe) nie.\n"
      "Ein Verein mit Passwort braucht --passwort-datei: eine Datei mit dem Passwort, die nur Sie lesen dürfen.\n"
      "\"_X_\" im Namen wählt die Vereinsbereiche des Vereins (zwei oder vier).\n\n"
      "Rückgabewerte: 0 erledigt, 2 falscher Aufruf oder nichts geschrieben, 3 Datenordner ohne Installation,\n"
      "belegt (das Programm läuft) oder die Datenbank nicht lesbar.\n\nBerichte:\n");
  for (const QString& n : kommandozeilenBerichte()) h += QStringLiteral("  ") + n + QLatin1Char('\n');
  h += QStringLiteral("  ") + jahresabschluss::MappeName +
       QStringLiteral(" (nur pdf: alle Unterlagen des Jahresabschlusses in einer Datei)\n");
  h += QStringLiteral("  ") + belegmappe::Name +
       QStringLiteral(" (nur pdf: alle Belege des Jahres in Belegnummernfolge, jede Seite mit ihrer Buchung)\n");
  h += zuwendungen::kommandoHilfe();
  return h;
}

// An empty text means the option was not given: the result is nullopt and the flag stays
// untouched. Any other text that does not parse as dd.MM.yyyy sets the flag and still returns the
// invalid date, so the caller must test the flag, not the optional.
std::optional<QDate> datum(const QString& text, bool* fehler) {
  if (text.isEmpty()) return std::nullopt;
  const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
  // The flag is only ever set to true, so one flag can serve both --von and --bis; one bad date
  // among them is enough to refuse the call.
  if (!d.isValid()) *fehler = true;
  return d;
}

// The pack names match without regard to case, like the format names.
bool istMappe(const QString& bericht) { return bericht.compare(jahresabschluss::MappeName, Qt::CaseInsensitive) == 0; }
bool istBelegmappe(const QString& bericht) { return bericht.compare(belegmappe::Name, Qt::CaseInsensitive) == 0; }

// One parsed and checked call: the report wish plus the export format, the target file, the
// overwrite switch and the donor.
struct Aufruf {
  Berichtswunsch w;
  bericht::Exportformat format = bericht::Exportformat::Pdf;
  QString datei;
  bool ueberschreiben = false;
  int spender = 0;  // the receipt preview's donor
};

// The options that take a value, apart from --bericht itself; berichtsoptionen hands the same list
// to the command-line frame.
const QStringList& optionen() {
  static const QStringList o{QStringLiteral("verein"), QStringLiteral("jahr"),   QStringLiteral("von"),
                             QStringLiteral("bis"),    QStringLiteral("konto"),  QStringLiteral("format"),
                             QStringLiteral("ausgabe"), QStringLiteral("passwort-datei"), QStringLiteral("spender")};
  return o;
}

// The arguments, checked before the database is opened; on failure `ausgabe` says why
// and `ergebnis` is the exit code (0 after --help).
std::optional<Aufruf> aufrufLesen(const QStringList& argumente, QString& ausgabe, int& ergebnis) {
  // Failure is the default, so every early return reports a wrong call; only --help switches the
  // code to success.
  ergebnis = kommandozeile::Fehler;
  // "bericht" and the listed options take values, while "help" and "ueberschreiben" are plain
  // switches. When parsing fails, the parser's message is already in ausgabe.
  const auto p = kommandozeile::optionenLesen(argumente, QStringList{QStringLiteral("bericht")} + optionen(),
                                              {QStringLiteral("help"), QStringLiteral("ueberschreiben")}, ausgabe);
  if (!p) return std::nullopt;
  if (p->gesetzt(QStringLiteral("help"))) {
    ausgabe = hilfeText();
    ergebnis = kommandozeile::Erfolg;
    return std::nullopt;
  }
  // The required options are checked in this order, so the message names the first one missing,
  // followed by the full help.
  for (const char* pflicht : {"bericht", "verein", "jahr", "format", "ausgabe"})
    if (p->wert(QString::fromLatin1(pflicht)).isEmpty()) {
      ausgabe = QStringLiteral("Es fehlt --%1.\n\n").arg(QString::fromLatin1(pflicht)) + hilfeText();
      return std::nullopt;
    }

  Berichtswunsch w;
  w.bericht = p->wert(QStringLiteral("bericht"));
  w.verein = p->wert(QStringLiteral("verein"));
  bool ok = false;
  w.jahr = p->wert(QStringLiteral("jahr")).toInt(&ok);
  if (!ok) {
    ausgabe = QStringLiteral("Das Jahr „%1“ ist keine Zahl.").arg(p->wert(QStringLiteral("jahr")));
    return std::nullopt;
  }
  bool datumFalsch = false;
  w.von = datum(p->wert(QStringLiteral("von")), &datumFalsch);
  w.bis = datum(p->wert(QStringLiteral("bis")), &datumFalsch);
  if (datumFalsch) {
    ausgabe = QStringLiteral("Ein Datum muss die Form TT.MM.JJJJ haben.");
    return std::nullopt;
  }
  if (p->gesetzt(QStringLiteral("konto"))) {
    w.konto = p->wert(QStringLiteral("konto")).toInt(&ok);
    if (!ok) {
      ausgabe = QStringLiteral("Das Konto „%1“ ist keine Zahl.").arg(p->wert(QStringLiteral("konto")));
      return std::nullopt;
    }
  }
  // The names are distinct, so at most one entry matches; no match means an unknown format.
  std::optional<bericht::Exportformat> format;
  for (const auto& [name, f] : formate())
    if (p->wert(QStringLiteral("format")).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) format = f;
  if (!format) {
    ausgabe = QStringLiteral("Das Format „%1“ gibt es nicht.\n\n").arg(p->wert(QStringLiteral("format"))) + hilfeText();
    return std::nullopt;
  }
  // Both packs always cover the whole year as PDF, so a period, an account or another format is
  // refused with a message instead of being ignored.
  if (istMappe(w.bericht) || istBelegmappe(w.bericht)) {
    const QString name = istMappe(w.bericht) ? jahresabschluss::MappeName : belegmappe::Name;
    if (*format != bericht::Exportformat::Pdf) {
      ausgabe = QStringLiteral("Die %1 gibt es nur als PDF (--format pdf).").arg(name);
      return std::nullopt;
    }
    if (w.von || w.bis || w.konto) {
      ausgabe = QStringLiteral("Die %1 umfasst immer das ganze Buchungsjahr; --von, --bis und --konto gelten nur für "
                               "Journale und Saldenlisten.")
                    .arg(name);
      return std::nullopt;
    }
  }
  // passwortLesen leaves its own message in ausgabe when it returns no password.
  if (p->gesetzt(QStringLiteral("passwort-datei"))) {
    const QString datei = p->wert(QStringLiteral("passwort-datei"));
    w.passwort = kommandozeile::passwortLesen(datei, ausgabe);
    if (!w.passwort) return std::nullopt;
  }

  const bool spender = p->gesetzt(QStringLiteral("spender"));
  // The donation module decides the donor rules. The last argument tells it whether a period or an
  // account was given, and any non-empty text it returns refuses the call.
  if (const QString f = zuwendungen::aufrufPruefen(w.bericht, spender, p->wert(QStringLiteral("spender")), w.von || w.bis || w.konto);
      !f.isEmpty()) {
    ausgabe = f;
    return std::nullopt;
  }

  Aufruf a;
  a.w = w;
  // toInt yields 0 when --spender is absent or not a number, the same value as the field's
  // default.
  a.spender = p->wert(QStringLiteral("spender")).toInt();
  a.format = *format;
  a.datei = p->wert(QStringLiteral("ausgabe"));
  a.ueberschreiben = p->gesetzt(QStringLiteral("ueberschreiben"));
  return a;
}

// The year-end pack: the checks of club, password and year and the program state as for the
// whole-year reports, then the pack of that club-year.
int mappeAusfuehren(TForm_DataCon& dc, const Aufruf& aufruf, QString& ausgabe) {
  Berichtswunsch w = aufruf.w;
  // The pack is checked as the report Abschluss_Vermoegen, so the club, password, year and
  // program-state checks of the whole-year reports run on it; only the error text of the prepared
  // order is used.
  w.bericht = QStringLiteral("Abschluss_Vermoegen");
  try {
    const Berichtsauftrag a = berichtsauftragVorbereiten(dc, w);
    if (!a.fehler.isEmpty()) {
      ausgabe = a.fehler;
      return kommandozeile::Fehler;
    }
  } catch (const std::exception& e) {
    ausgabe = QString::fromUtf8(e.what());
    return kommandozeile::Fehler;
  }
  const bericht::ExportErgebnis e = mappe::mappeSchreiben(dc, aufruf.datei);  // refuses the program's own files
  if (!e.ok) {
    ausgabe = e.fehler;
    return kommandozeile::Fehler;
  }
  // On success the command prints the written files, one per line.
  ausgabe = e.dateien.join(QLatin1Char('\n'));
  return kommandozeile::Erfolg;
}

// The binder of the year's receipts, after the same checks of club, password and year.
int belegmappeAusfuehren(TForm_DataCon& dc, const Aufruf& aufruf, QString& ausgabe) {
  // An empty text means the club-year passed the checks; the assignment leaves any refusal already
  // in ausgabe.
  if (ausgabe = vereinsjahrPruefen(dc, aufruf.w.verein, aufruf.w.jahr, aufruf.w.passwort); !ausgabe.isEmpty())
    return kommandozeile::Fehler;
  const belegmappe::Ergebnis e = belegmappe::schreiben(dc, aufruf.w.verein, aufruf.w.jahr, aufruf.datei);
  // A size of zero counts as failure and the result's error text is printed; on success only the
  // target path is printed.
  if (e.groesse == 0) {
    ausgabe = e.fehler;
    return kommandozeile::Fehler;
  }
  ausgabe = aufruf.datei;
  return kommandozeile::Erfolg;
}

// The order of the checks matters: the two pack names come first, then the donation reports, and
// only then the ordinary template reports.
int aufrufAusfuehren(TForm_DataCon& dc, const Aufruf& aufruf, QString& ausgabe) {
  if (istMappe(aufruf.w.bericht)) return mappeAusfuehren(dc, aufruf, ausgabe);
  if (istBelegmappe(aufruf.w.bericht)) return belegmappeAusfuehren(dc, aufruf, ausgabe);
  if (zuwendungen::istZuwendungsbericht(aufruf.w.bericht))
    return zuwendungen::zuwendungsberichtAusfuehren(dc, aufruf.w, aufruf.spender, aufruf.format, aufruf.datei, aufruf.ueberschreiben,
                                          ausgabe);
  const Berichtswunsch& w = aufruf.w;
  Berichtsauftrag a;
  try {
    a = berichtsauftragVorbereiten(dc, w);
  } catch (const std::exception& e) {
    ausgabe = QString::fromUtf8(e.what());
    return kommandozeile::Fehler;
  }
  if (!a.fehler.isEmpty()) {
    ausgabe = a.fehler;
    return kommandozeile::Fehler;
  }
  // The template must exist in the report folder before any data source is opened.
  if (!QFileInfo::exists(dc.StringBerichtsPfad + a.vorlage)) {
    ausgabe = berichte::vorlageFehltMeldung(a.vorlage, dc.StringBerichtsPfad);
    return kommandozeile::Fehler;
  }
  std::unique_ptr<berichte::SqlQuelle> buchungen;
  // A data source is opened only when the order names a query; otherwise a null source is passed
  // to the template.
  if (!a.buchungen.leer()) buchungen = berichte::oeffnen(dc.db(), a.buchungen);
  if (aufruf.format == bericht::Exportformat::Pdf) {
    // the target was checked before; the pages go into the file as they are laid out
    const bericht::ExportErgebnis e = berichtAlsPdf(dc, a.vorlage, buchungen.get(), aufruf.datei,
                                                    {QFileInfo(a.vorlage).completeBaseName(), {}}, schreibschutz(dc));
    ausgabe = e.ok ? e.dateien.join(QLatin1Char('\n')) : e.fehler;
    return e.ok ? kommandozeile::Erfolg : kommandozeile::Fehler;
  }
  // For formats other than PDF the pages are laid out in memory first; on failure
  // berichtVorbereiten has written its message into ausgabe.
  const auto l = berichtVorbereiten(dc, a.vorlage, buchungen.get(), &ausgabe);
  if (!l) return kommandozeile::Fehler;  // nothing written
  const QString titel = QFileInfo(a.vorlage).completeBaseName();
  // Page images get names of their own, known only now.
  ausgabe = kommandozeile::vorhandeneDatei(bericht::zieldateien(*l, aufruf.format, aufruf.datei), aufruf.ueberschreiben);
  // A non-empty text means some target file exists and --ueberschreiben was not given.
  if (!ausgabe.isEmpty()) return kommandozeile::Fehler;
  const bericht::ExportErgebnis e = bericht::exportieren(*l, aufruf.format, aufruf.datei, {titel, {}}, schreibschutz(dc));
  if (!e.ok) {
    ausgabe = e.fehler;
    return kommandozeile::Fehler;
  }
  ausgabe = e.dateien.join(QLatin1Char('\n'));
  return kommandozeile::Erfolg;
}

}  // namespace

// The call is parsed first, then the target checks run, then the report itself; each step returns
// its exit code at the first refusal.
int berichtAusfuehren(TForm_DataCon& dc, const QStringList& argumente, QString& ausgabe) {
  int ergebnis = kommandozeile::Fehler;
  const auto a = aufrufLesen(argumente, ausgabe, ergebnis);
  if (!a) return ergebnis;
  // Refused before anything is prepared. Page images are named after the chosen file; the
  // first one stands for the folder they all land in, the others are checked when known.
  const bool bilder = a->format == bericht::Exportformat::Jpg || a->format == bericht::Exportformat::Bmp;
  const QFileInfo gewaehlt(a->datei);
  if (ausgabe = schreibschutz(dc).abgelehnt(
          bilder ? gewaehlt.dir().filePath(gewaehlt.completeBaseName() + QStringLiteral("_1.") + bericht::dateiendung(a->format))
                 : a->datei);
      !ausgabe.isEmpty())
    return kommandozeile::Fehler;
  // Where the file itself is written, an existing one is refused before anything is prepared.
  if (ausgabe = kommandozeile::vorhandeneDatei(bilder ? QStringList() : QStringList{a->datei}, a->ueberschreiben);
      !ausgabe.isEmpty())
    return kommandozeile::Fehler;
  // Preparing a report writes the club state and the period heading for the templates to
  // read; a report from the command line leaves the club rows as it found them.
  const Vereinstabelle vorher(dc.db());
  // The captured club rows are restored on both ways out: before an exception is rethrown and
  // after a normal return.
  try {
    ergebnis = aufrufAusfuehren(dc, *a, ausgabe);
  } catch (...) {
    vorher.zuruecksetzen(dc.db());
    throw;
  }
  vorher.zuruecksetzen(dc.db());
  return ergebnis;
}

QStringList berichtsoptionen() { return optionen(); }

// Gives nullopt when the call is valid, so the caller goes on. Otherwise it gives the exit code,
// which is success after --help, with the help text in ausgabe.
std::optional<int> berichtVorpruefen(const QStringList& argumente, QString& ausgabe) {
  int ergebnis = kommandozeile::Fehler;
  if (aufrufLesen(argumente, ausgabe, ergebnis)) return std::nullopt;
  return ergebnis;
}

QString berichtHilfe() { return hilfeText(); }
