#pragma once
// Backups of a club (manual and automatic copies), restoring one year from a backup,
// and the tab-separated export of a year's bookings.
#include "backup/Sicherungsformat.h"

#include <QList>
#include <QString>

namespace zv {

class TForm_DataCon;

inline const QString Arbeitsdatei = QStringLiteral("ZV_DATENSICHERUNG.ZV");
inline const QString Uebergabedatei = QStringLiteral("ZV_UEBERGABE.ZV");
inline const QString Rueckmeldedatei = QStringLiteral("ZV_RUECKMELDUNG.ZV");
inline const QString Konverter = QStringLiteral("Konvertierung.exe");
inline const QString Treiberinstaller = QStringLiteral("BDE.EXE");
inline constexpr int AutomatischePlaetze = 25;

QString ohnePunktUndUnd(const QString& name);  // every "." and "&" removed
QString sicherungsvorschlag(const QString& vereinsname);  // "ZV Sicherungsdatei <name>.ZVS"
QString exportvorschlag(const QString& vereinsname);      // "ZV_Datenexport_<name>.TXT"
QString arbeitsdateiPfad(const TForm_DataCon& dc);

// Writes the backup of the current club into the working file, all rows read in one
// snapshot. Throws on failure.
void Datensichern(TForm_DataCon& dc, const sicherung::Zufall& zufall = sicherung::zufallAusUhr());
// Copies the working file to `ziel` (complete before it replaces an existing file) and
// removes the working file. A backup gets its companion beside it, and with `belege` the
// club's receipts too (the user's backups; not the automatic copies); an export is one file
// and touches nothing beside it. With `meldungen` the outcome is shown, naming every file of
// the set and its folder.
bool Dateikopieren(TForm_DataCon& dc, const QString& ziel, bool meldungen, bool belege = false);
// The message refusing `ziel` as the target of a backup or export when it is the database or
// one of the files the program writes itself; empty when the target may be written.
QString zielAbgelehnt(const TForm_DataCon& dc, const QString& ziel);

// The automatic copy: "<Backup folder>/<club number>_<slot>", the club number made safe
// for a file name.
QString sicherungsplatz(const TForm_DataCon& dc);
QString FileFind(const QString& ordner, const QString& praefix);
// Writes the automatic copy of the current club (nothing without a club). Throws on failure.
void Backup(TForm_DataCon& dc);

// --- restore
struct Sicherungsinhalt {
  bool ok = false;     // the year list can be shown
  QString datei;       // the backup file to restore from (the converter's output for old backups)
  QList<int> jahre;    // newest first, as in the file
};
// Recognises the file (an old backup goes through the converter) and lists its years.
// Messages go through dc.meldungen().
Sicherungsinhalt Inhaltladen(TForm_DataCon& dc, const QString& StringLadeFileUebergabe);
// Replaces chart, bookings and change log of year `jahr` of the current club with the
// file's, and the year's rows of its companions (Ruecksicherung.cpp). The whole set is
// checked before one transaction writes it: any fault restores nothing. True when the year
// was restored; the message names what of the set came back and what was missing.
bool Datenherstellen(TForm_DataCon& dc, const QString& StringLadeFileUebergabe, int jahr);

// --- export
// All bookings of the current club-year (reversed ones included) into the working file.
void Datenexportieren(TForm_DataCon& dc);

}  // namespace zv
