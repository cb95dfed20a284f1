#pragma once
// Clubs: creating a club with its chart from a template, choosing and loading a club,
// the user-name file and the application password of a club.
#include "data/Zeilen.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zv {

class TForm_DataCon;

inline const QString StandardSortierung = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
inline const QString Platzhalterbenutzer = QStringLiteral("Erstregistrierung");
inline const QString Benutzerdatei = QStringLiteral("BENUTZER.ZVS");

// --- club creation

// The items of the club-type choice, the first one meaning "not chosen yet".
const QStringList& vereinsartAuswahl();
struct Vorlagenwahl {
  QString vereinsart;
  int bereiche = 0;
};
std::optional<Vorlagenwahl> vorlageFuerAuswahl(const QString& Auswahl);

struct Registrierung {
  QString name;
  QString nummer;
  QString jahrText;
  QString auswahl;  // item text of the club-type choice
};
// The messages of the first failing check, in order (several for duplicates); empty: valid.
QStringList RegistrierungPruefen(TForm_DataCon& dc, const Registrierung& r);
// Writes the club row, removes left-over chart rows of the number, makes the club current
// and fills its chart from the template, all in one transaction. Throws on failure; the
// program state is then as before.
void VereinRegistrieren(TForm_DataCon& dc, const Registrierung& r);
// Chart of the current club for `Jahr` from the template of the club-type item, with a
// change-log record per account. The chart key continues after the highest of all clubs.
void Kontenplanfuellen(TForm_DataCon& dc, const QString& Auswahl, const QString& Vereinsnummer, int Jahr);

// --- club selection and login

QList<VereinZeile> vereineLesen(TForm_DataCon& dc);  // in the order they were created
int startzeile(const QList<VereinZeile>& vereine);   // the club loaded last, else the last one
bool hatKeinPasswort(const VereinZeile& v);

void Benutzerladen(TForm_DataCon& dc);   // throws on a file that cannot be read
void Benutzerschreiben(TForm_DataCon& dc, const QString& name);  // throws on a file that cannot be written

// The load button's counter and the dialog's close rules, without the window.
class VereinAnmeldung {
 public:
  // Resets counter and token; returns the text for the user-name field (the file's
  // name when none is known yet; the placeholder of club creation is never shown).
  QString FormShow(TForm_DataCon& dc);
  // A press of "Markierten Verein laden". True when the dialog is to close.
  bool Verein_laden(TForm_DataCon& dc, const VereinZeile& v, const QString& passwortEingabe);
  // Every way of closing; false refuses the close.
  bool FormClose(TForm_DataCon& dc, const QString& benutzerEingabe, const VereinZeile* v);
  int IntegerVerweinWechselEingabezahler = 0;
};

// --- application password of a club

// Length checks with their messages; true when stored (and the success message shown).
bool AnwendungspasswortSpeichern(TForm_DataCon& dc, const QString& vereinsnummer, const QString& passwort);
void AnwendungspasswortEntfernen(TForm_DataCon& dc, const QString& vereinsnummer);

// --- the loaded club

// Settles IntegerAktJahr (and the fiscal-year bounds) and IntegerAktFinKto.
void JahrundFinanzkontoPruefen(TForm_DataCon& dc);
bool Pruef_Verein_Eroeffnet(TForm_DataCon& dc);
// Sphere count of the club-year and the name of the current financial account.
void VereinsjahrKontenLesen(TForm_DataCon& dc);

}  // namespace zv
