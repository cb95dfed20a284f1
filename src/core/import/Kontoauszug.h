#pragma once
// Bank statements as the banks deliver them (CAMT.053, MT940, CSV), read into plain
// statement lines. Each reader is a pure function from the file's bytes; a file that is
// not what it claims is refused as a whole with a German message naming line or element.
#include "common/Geld.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zv::import {

struct Auszugszeile {
  QDate buchungstag;
  QDate valuta;
  Geld betrag;            // signed, seen from the account: positive is money in
  QString name;           // the other party
  QString iban;           // the other party's IBAN or account number
  QString zweck;          // purpose (remittance text), joined
  QString referenz;       // the bank's unique reference; empty when the format has none
  QString endToEnd;       // empty for none ("NOTPROVIDED", "NONREF")
  QString buchungstext;   // the bank's booking text ("GUTSCHR. UEBERWEISUNG")
  bool storno = false;    // a return or reversal
};

struct Saldo {
  Geld betrag;
  QDate datum;
};

struct Kontoauszug {
  QString iban;                  // the statement's account (IBAN, or "BLZ/Konto" in MT940)
  QString nummer;                // statement number
  std::optional<Saldo> anfangssaldo;
  std::optional<Saldo> endsaldo;
  QList<Auszugszeile> zeilen;
};

struct Leseergebnis {
  QList<Kontoauszug> auszuege;
  QString fehler;  // empty when the file was read
  bool ok() const { return fehler.isEmpty(); }
  int zeilenAnzahl() const;
};

enum class Format { Unbekannt, Camt, CamtZip, Mt940, Csv };
// By file name and, for ".txt" or unknown names, by the first bytes.
Format formatErkennen(const QString& dateiname, const QByteArray& daten);

Leseergebnis camtLesen(const QByteArray& daten);
Leseergebnis mt940Lesen(const QByteArray& daten);
// Every CAMT.053 file (".xml") inside a zip as one result, read in memory; `dateiname`
// names the zip in messages. A damaged zip, one without CAMT files, or an entry whose
// name would leave its folder is refused.
Leseergebnis camtZipLesen(const QByteArray& daten, const QString& dateiname);

// --- CSV

enum class Kodierung { Windows1252, Utf8, Latin1 };

struct CsvZuordnung {
  QChar trenner = QLatin1Char(';');
  bool dezimalkomma = true;
  Kodierung kodierung = Kodierung::Windows1252;
  int kopfzeilen = 1;  // lines before the first data line (the column titles included)
  // Columns counted from 0; -1 when the file has none.
  int datum = -1, valuta = -1, betrag = -1, zweck = -1, name = -1, iban = -1, referenz = -1, buchungstext = -1;
  int info = -1;  // "Umsatz vorgemerkt" there: the line is not yet booked and is skipped
  bool gueltig() const { return datum >= 0 && betrag >= 0; }
};

// Column titles of a layout; the columns are found by title in the file.
struct CsvVorlage {
  QString name;
  QStringList datum, valuta, betrag, zweck, partner, iban, referenz, buchungstext, info;
};
const QList<CsvVorlage>& csvVorlagen();  // savings bank "CSV-CAMT", cooperative bank
// The mapping of a preset for this file (title line found among the first lines), or
// nullopt when the file does not have the preset's titles.
std::optional<CsvZuordnung> csvVorlageAnwenden(const CsvVorlage& v, const QByteArray& daten);
// The first preset that fits the file.
std::optional<CsvZuordnung> csvVorlageErkennen(const QByteArray& daten);

// The file's text in the chosen encoding; `fehler` names the line when the bytes are not
// in that encoding.
QString csvText(const QByteArray& daten, Kodierung k, QString* fehler = nullptr);
// All records of the text (quotes and separators resolved), with their first line number.
QList<QStringList> csvZerlegen(const QString& text, QChar trenner, QList<int>* zeilennummern = nullptr);
Leseergebnis csvLesen(const QByteArray& daten, const CsvZuordnung& z);

// A mapping as text for storage and back.
QString zuordnungText(const CsvZuordnung& z);
std::optional<CsvZuordnung> zuordnungAusText(const QString& text);

// --- shared helpers

// An amount read exactly (no floating point): "1234.56", "-1.234,56", "12,5", "250-".
// More than two decimals other than zeros, or more than the money range, is refused.
std::optional<Geld> betragAusText(const QString& text, bool dezimalkomma, QString* fehler = nullptr);
// Blanks collapsed, case folded: the purpose as the duplicate check compares it.
QString zweckNormalisiert(const QString& zweck);

}  // namespace zv::import
