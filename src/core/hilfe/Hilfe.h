#pragma once
// Help documents, learning videos and the remote-support hand-over. Everything lies in
// the folder "Hilfe" below the folder of the database, never beside the program.
#include <QString>
#include <QStringList>

namespace zv {
class TForm_DataCon;
}

namespace zv::hilfe {

enum class Dokument { Buchungen, Kontenplan, Handbuch };

// Names in the settings file.
inline const QString EinstellungVideo = QStringLiteral("HILFEVIDEO");
inline const QString EinstellungFernwartung = QStringLiteral("FERNWARTUNG");
// Support program when the settings name none; relative to the database folder.
inline const QString StandardFernwartung = QStringLiteral("Hilfe/QEL_Support");
// The manual as one web page, for the chapter shown by F1.
inline const QString HandbuchHtml = QStringLiteral("QELZVHandbuch.html");

QString dateiname(Dokument d);
// Folder of the help documents, with trailing separator.
QString ordner(const TForm_DataCon& dc);
QString dokumentPfad(const TForm_DataCon& dc, Dokument d);
// The support program: the setting, relative to the database folder unless absolute.
QString fernwartungsprogramm(const TForm_DataCon& dc);

extern const QString FernwartungFrage;
QString dokumentFehltMeldung(const QString& datei, const QString& ordner);
QString nichtGeoeffnetMeldung(const QString& datei);
// The HTML manual could not be shown: where it lies.
QString handbuchNichtGeoeffnetMeldung(const QString& pfad);
extern const QString KeinVideoMeldung;
QString fernwartungFehltMeldung(const QString& programm);

// Each hands its target to the shell, or says why it cannot; true when handed over.
bool dokumentOeffnen(TForm_DataCon& dc, Dokument d);
bool videoOeffnen(TForm_DataCon& dc);
// Asks first; "Nein" starts nothing. The program does not wait for the support program.
bool fernwartungStarten(TForm_DataCon& dc);
// The HTML manual at a chapter anchor (empty: its beginning).
bool kapitelOeffnen(TForm_DataCon& dc, const QString& anker);

// Chapter anchor of the manual that explains a window, by its object name; empty for
// a window without a chapter of its own (the manual then opens at its beginning).
QString kapitelFuer(const QString& fenster);
// Chapter of a tab of the main window (1 bookings .. 4 backup and system).
QString kapitelFuerReiter(int reiter);

// Lays the shipped help files of `quelle` into `ziel`: missing ones always, all of them
// when `erneuern` (a new program version). Other files in `ziel` stay untouched.
// Returns the names written.
QStringList dokumenteAuslegen(const QString& quelle, const QString& ziel, bool erneuern);

}  // namespace zv::hilfe
