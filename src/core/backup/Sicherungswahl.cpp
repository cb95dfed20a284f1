// Choosing a backup to restore from: recognising the file, the old generation's backups through
// the converter, and the list of its years.
#include "backup/Datensicherung.h"
#include "backup/Sicherungsleser.h"
#include "common/Codec1252.h"
#include "data/Unit_DataCon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zv {

using namespace sicherung;

namespace {

// Runs the external converter on an old-generation backup through a handover file and waits for
// its status file. On success it returns the converted working file; otherwise it tells the user
// why and returns nullopt.
std::optional<Sicherungsinhalt> konvertieren(TForm_DataCon& dc, const QString& datei) {
  const QString ordner = dc.datenbankOrdner();
  dc.meldungen().info(QStringLiteral(
      "Sie versuchen eine Datensicherung aus einer alten Version des QEL Belvoro zurückzuspeichern. \r\rDas Programm "
      "startet nun im Hintergrund automatisch ein Konvertierungsprogramm damit diese Sicherung geladen werden "
      "kann.\r\rIn manchen Fällen kann es hierbei zu Fehlermeldungen kommen, da das Konvertierungsprogramm z.B. durch "
      "eine Firewall blockiert wird.\r\rSollten Sie Fehlermeldungen erhalten, starten Sie bitte die Konvertierung "
      "manuell. \r\rDas entsprechende Programm finden Sie in dem Sie links unten im Bildschirm auf den Windows-Button "
      "klicken und danach alle Apps (Windows 10) bzw. Programme (ältere Windows Versionen) auswählen.\rInnerhalb den "
      "Apps/Programmen finden Sie den Ordner \"Belvoro\", der dann das Programm \"Konvertierung\" enthält."));
  const QString uebergabe = ordner + Uebergabedatei;
  const QString rueckmeldung = ordner + Rueckmeldedatei;
  QString fehler;
  // The handover lines hold the club number, the club name, the backup's folder with a trailing
  // "/", the result folder and a line naming these four.
  if (!writeLines1252(uebergabe, {dc.StringAktVereinsNummer, dc.StringAktVereinsname,
                                  QFileInfo(datei).absolutePath() + QLatin1Char('/'), ordner,
                                  QStringLiteral("Vereinsnummer, Vereinsname, Sicherungspfad, Rückmeldepfad")},
                      &fehler)) {
    dc.meldungen().info(fehler);
    return std::nullopt;
  }
  // A status file or working file left from an earlier run would otherwise be taken for this run's
  // result.
  QFile::remove(rueckmeldung);
  QFile::remove(arbeitsdateiPfad(dc));

  // When the converter starts, the status file is polled up to 20 times, with dc.warten(1000)
  // between polls.
  const QString programm = dc.StringInstallationspfad + Konverter;
  // Without a converter there is nothing to wait for.
  if (QFileInfo::exists(programm) && dc.shell().oeffnen(programm, {uebergabe}))
    for (int i = 0; i < 20 && !QFile::exists(rueckmeldung); ++i) dc.warten(1000);

  // A missing status file gives an empty status, which falls through to the general error message.
  const QString status = QFile::exists(rueckmeldung) ? readLines1252(rueckmeldung).lines.value(0) : QString();
  if (status == QLatin1String("in Ordnung")) {
    Sicherungsinhalt s;
    // On success the restore reads the converted working file, not the file that was chosen.
    s.datei = arbeitsdateiPfad(dc);
    return s;
  }
  if (status == QLatin1String("Datenbank fehlt")) {
    // Whether or not the installer is started, nullopt is returned, so the user loads the file
    // again afterwards.
    if (dc.meldungen().frage(QStringLiteral(
            "Um Sicherungen aus einer alten Version des Belvoro zu laden, muss vorher ein Datenbanktreiber "
            "nachinstalliert werden.\r\rFühren Sie die Installation des Datenbanktreibers durch und versuchen Sie die "
            "Datei anschließend nochmals zu laden.\r\rWollen Sie den Datenbanktrieber jetzt installieren ?")))
      dc.shell().oeffnen(ordner + Treiberinstaller);
    return std::nullopt;
  }
  if (status == QLatin1String("Sicherung defekt")) {
    dc.meldungen().info(QStringLiteral(
        "Bei der Rücksicherung ist ein Fehler aufgetreten. \r\rDie Sicherungsdateien sind defekt oder "
        "unvollständig.\r\rBitte führen Sie in der alten Version erneut eine Sicherung durch und starten Sie die "
        "Rücksicherung in dieser Version erneut."));
    return std::nullopt;
  }
  dc.meldungen().info(QStringLiteral(
      "Bei der Rücksicherung ist ein Fehler aufgetreten. \r\rBitte führen Sie die manuelle Konvertierung der alten "
      "Sicherungsdatei durch (Programm \"Konvertierung\" unter \"Belvoro\" im Menü \"Apps\" bzw. \"Programme\".\r\r"
      "Sollte dies nicht gelingen, hilft Ihnen die Hotline der QEL Software gerne weiter: E-Mail "
      "hotline@qel-software.de, Telefon 0800 7353 000."));
  return std::nullopt;
}

bool alteSicherung(const QString& datei) {
  const QDir ordner = QFileInfo(datei).absoluteDir();
  // An old-generation backup is recognised by any file from "S00Vevov.db" to "S30Vevov.db" in the
  // same folder.
  for (int i = 0; i <= 30; ++i)
    if (ordner.exists(QStringLiteral("S%1Vevov.db").arg(i, 2, 10, QLatin1Char('0')))) return true;
  return false;
}

}  // namespace

Sicherungsinhalt Inhaltladen(TForm_DataCon& dc, const QString& StringLadeFileUebergabe) {
  Sicherungsinhalt s;
  s.datei = StringLadeFileUebergabe;
  // Only the head up to the master data is decoded; the restore reads the rest.
  auto lesbar = [](Rohzeilen& z, const QString& pfad) {
    QString fehler;
    // Only the first line is decoded; it must equal Kopfzeile.
    return z.lesen(pfad, fehler) && z.size() > 0 && z.text(0) == Kopfzeile;
  };
  Rohzeilen datei;
  if (!lesbar(datei, StringLadeFileUebergabe)) {
    if (!alteSicherung(StringLadeFileUebergabe)) {
      dc.meldungen().info(KeineSicherung);
      return s;
    }
    const std::optional<Sicherungsinhalt> konvertiert = konvertieren(dc, StringLadeFileUebergabe);
    if (!konvertiert) return s;
    s.datei = konvertiert->datei;
    // The reader is reset because lesen appends its lines to those already held.
    datei = Rohzeilen();
    if (!lesbar(datei, s.datei)) {
      dc.meldungen().info(KeineSicherung);
      return s;
    }
  }
  s.ok = true;
  bool stammdaten = false;
  // The lines from index 4 up to "Stammdaten" must each be a year from 2000 to 2099.
  for (int i = 4; i < datei.size(); ++i) {
    const QString zeile = datei.text(i);
    if (zeile == Stammdaten) {
      stammdaten = true;
      break;
    }
    bool zahl = false;
    const int jahr = zeile.toInt(&zahl);
    if (zahl && jahr >= 2000 && jahr <= 2099) {
      s.jahre << jahr;
    } else {
      dc.meldungen().info(KeineSicherung);
      s.ok = false;
    }
  }
  // A file with no "Stammdaten" line is refused as well, with only one message if it was already
  // refused.
  if (!stammdaten && s.ok) {
    dc.meldungen().info(KeineSicherung);
    s.ok = false;
  }
  return s;
}

}  // namespace zv
