/*
 * Opens the help material through the system shell and builds the messages shown when that fails.
 * Paths come from the database folder and the settings file. Each opening function first checks
 * its target and, if the check fails, shows a message and returns false; otherwise the hand-over
 * helper returns the shell's result and reports a failure itself. Window and tab names map to
 * chapter anchors of the HTML manual. `dokumenteAuslegen` copies shipped help files into place,
 * replacing each file in one step.
 */
#include "hilfe/Hilfe.h"

#include "data/Unit_DataCon.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace zv::hilfe {

const QString FernwartungFrage = QStringLiteral(
    "Diese Funktion bietet Ihnen eine Fernwartungsunterstützung durch den Progammhersteller. \r\r"
    "Rufen Sie diese Funktion nur auf, wenn Sie von der Anwenderhotline der Firma QEL Software "
    "hierzu aufgefordert werden.\r\rWollen Sie fortfahren?");

const QString KeinVideoMeldung = QStringLiteral(
    "Für die Lernvideos ist keine Internetadresse eingerichtet.\r\r"
    "Die Adresse wird in der Einstellungsdatei \"Belvoro.ini\" im Ordner der Datenbank in der Zeile "
    "\"HILFEVIDEO=\" eingetragen. Alle Funktionen des Programms erklärt auch das Anwenderhandbuch.");

QString dokumentFehltMeldung(const QString& datei, const QString& ordner) {
  return QStringLiteral(
             "Das Hilfedokument \"%1\" wurde im Ordner \"%2\" nicht gefunden.\r\r"
             "Beim nächsten Programmstart legt das Programm es dort wieder an.")
      .arg(datei, QDir::toNativeSeparators(ordner));
}

QString nichtGeoeffnetMeldung(const QString& datei) {
  return QStringLiteral(
             "\"%1\" konnte nicht geöffnet werden.\r\r"
             "Bitte prüfen Sie, ob auf diesem Rechner ein Programm zum Anzeigen eingerichtet ist.")
      .arg(QDir::toNativeSeparators(datei));
}

QString handbuchNichtGeoeffnetMeldung(const QString& pfad) {
  return QStringLiteral(
             "Das Handbuch konnte nicht angezeigt werden: Auf diesem Rechner ist kein Programm zum Anzeigen von "
             "Webseiten eingerichtet.\r\rSie finden das Handbuch in der Datei\r\"%1\".\r\rÖffnen Sie diese Datei "
             "mit einem Webbrowser.")
      .arg(QDir::toNativeSeparators(pfad));
}

QString fernwartungFehltMeldung(const QString& programm) {
  return QStringLiteral(
             "Das Fernwartungsprogramm \"%1\" wurde nicht gefunden.\r\r"
             "Bitte wenden Sie sich an die Anwenderhotline der Firma QEL Software.")
      .arg(QDir::toNativeSeparators(programm));
}

// `Handbuch` and any value outside the enum give the manual's file name.
QString dateiname(Dokument d) {
  switch (d) {
    case Dokument::Buchungen:
      return QStringLiteral("QELZVBuchungen.pdf");
    case Dokument::Kontenplan:
      return QStringLiteral("QELZVKontenplan.pdf");
    case Dokument::Handbuch:
      break;
  }
  return QStringLiteral("QELZVHandbuch.pdf");
}

QString ordner(const TForm_DataCon& dc) { return dc.datenbankOrdner() + dateinamen::Hilfe + QLatin1Char('/'); }

QString dokumentPfad(const TForm_DataCon& dc, Dokument d) { return ordner(dc) + dateiname(d); }

// A relative value such as "Hilfe\Tool" becomes "Hilfe/Tool" and is appended to the database
// folder; cleanPath then removes "." and ".." parts.
QString fernwartungsprogramm(const TForm_DataCon& dc) {
  const QString wert = dc.einstellung(EinstellungFernwartung, StandardFernwartung);
  // The settings file may hold a Windows path; its separators work everywhere as '/'.
  const QString pfad = QString(wert).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isAbsolutePath(pfad)) return QDir::cleanPath(pfad);
  return QDir::cleanPath(dc.datenbankOrdner() + pfad);
}

namespace {

// `anzeigename` is the name the failure message shows; the callers pass the target itself.
bool uebergeben(TForm_DataCon& dc, const QString& ziel, const QString& anzeigename) {
  if (dc.shell().oeffnen(ziel)) return true;
  dc.meldungen().info(nichtGeoeffnetMeldung(anzeigename));
  return false;
}

}  // namespace

// A missing file gets its own message, naming the folder, before the shell is asked, so the shell
// never gets a path that does not exist.
bool dokumentOeffnen(TForm_DataCon& dc, Dokument d) {
  const QString pfad = dokumentPfad(dc, d);
  if (!QFileInfo(pfad).isFile()) {
    dc.meldungen().info(dokumentFehltMeldung(dateiname(d), ordner(dc)));
    return false;
  }
  return uebergeben(dc, pfad, pfad);
}

// An empty setting, an address that strict parsing rejects and any scheme other than http or https
// all lead to the same message about the missing address.
bool videoOeffnen(TForm_DataCon& dc) {
  const QString adresse = dc.einstellung(EinstellungVideo).trimmed();
  const QUrl url(adresse, QUrl::StrictMode);
  // Only web pages: the address must not start a program.
  if (adresse.isEmpty() || !url.isValid() ||
      (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    dc.meldungen().info(KeinVideoMeldung);
    return false;
  }
  return uebergeben(dc, adresse, adresse);
}

// The question comes before the program is looked up, so a missing program is reported only after
// the user said yes.
bool fernwartungStarten(TForm_DataCon& dc) {
  if (!dc.meldungen().frage(FernwartungFrage)) return false;
  const QString programm = fernwartungsprogramm(dc);
  if (!QFileInfo(programm).isFile()) {
    dc.meldungen().info(fernwartungFehltMeldung(programm));
    return false;
  }
  return uebergeben(dc, programm, programm);
}

// The anchor becomes the URL fragment, e.g. "sicherung" gives ".../QELZVHandbuch.html#sicherung".
// This goes to the shell directly, not through `uebergeben`, so a failure names the file to open
// in a browser.
bool kapitelOeffnen(TForm_DataCon& dc, const QString& anker) {
  const QString pfad = ordner(dc) + HandbuchHtml;
  if (!QFileInfo(pfad).isFile()) {
    dc.meldungen().info(dokumentFehltMeldung(HandbuchHtml, ordner(dc)));
    return false;
  }
  QUrl url = QUrl::fromLocalFile(pfad);
  if (!anker.isEmpty()) url.setFragment(anker);
  if (dc.shell().oeffnen(url.toString())) return true;
  // Nothing visible happened: say where the manual is.
  dc.meldungen().info(handbuchNichtGeoeffnetMeldung(pfad));
  return false;
}

// The table is built once, on the first call. Several windows share one chapter. Every window
// whose name starts with "TForm_Journal" maps to the reports chapter before the table is
// consulted. An unknown name gives an empty string.
QString kapitelFuer(const QString& fenster) {
  static const QHash<QString, QString> kapitel = {
      {QStringLiteral("TForm_System_Registrier"), QStringLiteral("verein-registrieren")},
      {QStringLiteral("TForm_System_Verein_wechseln"), QStringLiteral("vereinsauswahl")},
      {QStringLiteral("TForm_System_Pass_aendern"), QStringLiteral("passwort")},
      {QStringLiteral("TForm_System_Wirtschaftsjahr"), QStringLiteral("wirtschaftsjahr")},
      {QStringLiteral("TForm_System_Neues_Jahr"), QStringLiteral("neues-jahr")},
      {QStringLiteral("TForm_System_Eroefnung_Aktualisieren"), QStringLiteral("neues-jahr")},
      {QStringLiteral("TForm_System_Jahr_wechseln"), QStringLiteral("jahr-wechseln")},
      {QStringLiteral("TForm_System_loeschen_Verein_Jahr"), QStringLiteral("jahr-wechseln")},
      {QStringLiteral("TForm_Buchung_Konto_Eroeffnen"), QStringLiteral("kontenplan-finanzkonten")},
      {QStringLiteral("TForm_Buchung_FinKto_Wechsel"), QStringLiteral("kontenplan-finanzkonten")},
      {QStringLiteral("TForm_Buchung_Konto_Anpassen"), QStringLiteral("kontenplan-anpassen")},
      {QStringLiteral("TForm_Buchung_Konto_Auswaehlen"), QStringLiteral("buchung-erfassen")},
      {QStringLiteral("TForm_Buchung_Buchungsbestaetigung"), QStringLiteral("buchung-erfassen")},
      {QStringLiteral("TForm_Buchung_Sortieren"), QStringLiteral("buchungen-sortieren")},
      {QStringLiteral("TForm_System_Datensicherung"), QStringLiteral("sicherung")},
      {QStringLiteral("TForm_System_ProgrammEnde"), QStringLiteral("festschreiben")},
      {QStringLiteral("TForm_System_Update"), QStringLiteral("update")},
      {QStringLiteral("TForm_System_Hilfe"), QStringLiteral("hilfe")},
      {QStringLiteral("TForm_Buchung_Kontoauszug"), QStringLiteral("kontoauszug-importieren")},
      {QStringLiteral("TForm_Buchung_CsvZuordnung"), QStringLiteral("kontoauszug-csv")},
      {QStringLiteral("TForm_Zuwendungen"), QStringLiteral("zuwendungen")},
      {QStringLiteral("TForm_Zuwendungen_Steuerdaten"), QStringLiteral("zuwendungen-steuerdaten")},
      {QStringLiteral("Belegfenster"), QStringLiteral("belege")},
      {QStringLiteral("TForm_Haushaltsplan"), QStringLiteral("haushaltsplan")},
      {QStringLiteral("TForm_Haushalt_Start"), QStringLiteral("haushaltsplan-anlegen")},
      {QStringLiteral("TForm_Haushalt_Beschluss"), QStringLiteral("haushaltsplan-beschluss")},
      {QStringLiteral("TForm_Haushalt_Nachtrag"), QStringLiteral("haushaltsplan-beschluss")},
      {QStringLiteral("TForm_Haushalt_Unterpositionen"), QStringLiteral("haushaltsplan-eingeben")},
      {QStringLiteral("TForm_Steuer"), QStringLiteral("steuer")},
  };
  if (fenster.startsWith(QLatin1String("TForm_Journal"))) return QStringLiteral("berichte");
  return kapitel.value(fenster);
}

// Tabs 1 to 4 have chapters; any other number gives an empty anchor.
QString kapitelFuerReiter(int reiter) {
  switch (reiter) {
    case 1:
      return QStringLiteral("buchungen");
    case 2:
      return QStringLiteral("berichte");
    case 3:
      return QStringLiteral("jahre");
    case 4:
      return QStringLiteral("sicherung");
    default:
      return QString();
  }
}

// Returns an empty list when `quelle` is not a folder or `ziel` cannot be created. Files are found
// in all subfolders and keep their relative paths below `ziel`. Files whose copy, removal or
// rename fails are skipped without a message and are not listed.
QStringList dokumenteAuslegen(const QString& quelle, const QString& ziel, bool erneuern) {
  QStringList geschrieben;
  if (!QFileInfo(quelle).isDir()) return geschrieben;
  if (!QDir().mkpath(ziel)) return geschrieben;
  const QDir zielOrdner(ziel);
  QDirIterator it(quelle, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString datei = it.next();
    // The relative name is cut after `quelle` and one separator, so `quelle` is expected without a
    // trailing separator.
    const QString name = datei.mid(quelle.size() + 1);
    const QString zielDatei = zielOrdner.filePath(name);
    const bool vorhanden = QFileInfo::exists(zielDatei);
    if (vorhanden && !erneuern) continue;
    QDir().mkpath(QFileInfo(zielDatei).absolutePath());
    // Copied beside the target first, so that a failed copy leaves the old file.
    const QString arbeit = zielDatei + QStringLiteral(".neu");
    // A leftover ".neu" from an earlier run is removed first, since QFile::copy does not
    // overwrite.
    QFile::remove(arbeit);
    if (!QFile::copy(datei, arbeit)) continue;
    // The copy gets owner read-write and read-only for group and others, whatever the source's
    // mode.
    QFile::setPermissions(arbeit, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // QFile::rename does not replace an existing file, so the old file has to go first; if it
    // cannot, the copy is dropped and the old file stays.
    if (vorhanden && !QFile::remove(zielDatei)) {
      QFile::remove(arbeit);
      continue;
    }
    if (QFile::rename(arbeit, zielDatei))
      geschrieben << name;
    else
      QFile::remove(arbeit);
  }
  return geschrieben;
}

}  // namespace zv::hilfe
