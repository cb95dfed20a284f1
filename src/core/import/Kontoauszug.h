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
#include <functional>
#include <optional>

namespace zv::import {

struct Auszugszeile {
  QDate buchungstag;
  QDate valuta;
  Geld betrag;            // signed, seen from the account: positive is money in
  QString name;           // the other party
  QString iban;           // the other party's IBAN or account number
  QString bic;            // the other party's bank
  QString zweck;          // purpose (remittance text), joined
  QString referenz;       // the bank's unique reference; empty when the format has none
  QString endToEnd;       // empty for none ("NOTPROVIDED", "NONREF")
  QString buchungstext;   // the bank's booking text ("GUTSCHR. UEBERWEISUNG")
  bool storno = false;    // a return or reversal
  int sammelIndex = 0;    // 1, 2, … for the parts of a batch entry; 0 for a single entry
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
  QString fehler;      // empty when the file was read
  int vorgemerkt = 0;  // entries in the file that are not booked yet and were left out
  QStringList vorspann;  // a CSV file's lines before its header row: shown, never imported
  bool ok() const { return fehler.isEmpty(); }
  int zeilenAnzahl() const;
};

// Asked now and then while a large file is read: done and total bytes; false cancels.
using Fortschritt = std::function<bool(qint64 gelesen, qint64 gesamt)>;
inline constexpr const char* AbbruchMeldung = "Das Lesen der Datei wurde abgebrochen.\r\rEs wurde nichts importiert.";
// XML nested deeper than this is refused: a statement needs about fifteen levels.
inline constexpr int GroessteXmlTiefe = 32;
// All CAMT files of a ".zip" together, unpacked. A day's statements are a few MB; this keeps a
// tiny archive from unpacking to gigabytes in memory.
inline constexpr qint64 GroessteEntpackteMenge = 64LL * 1024 * 1024;

enum class Format { Unbekannt, Camt, CamtZip, Mt940, Csv };
// By file name and, for ".txt" or unknown names, by the first bytes.
Format formatErkennen(const QString& dateiname, const QByteArray& daten);

Leseergebnis camtLesen(const QByteArray& daten, const Fortschritt& fortschritt = {});
Leseergebnis mt940Lesen(const QByteArray& daten, const Fortschritt& fortschritt = {});
// Every CAMT.053 file (".xml") inside a zip as one result, read in memory; `dateiname`
// names the zip in messages. A damaged zip, one without CAMT files, or an entry whose
// name would leave its folder is refused.
Leseergebnis camtZipLesen(const QByteArray& daten, const QString& dateiname, const Fortschritt& fortschritt = {});

// --- CSV

enum class Kodierung { Windows1252, Utf8, Latin1 };

struct CsvZuordnung {
  QChar trenner = QLatin1Char(';');
  bool dezimalkomma = true;
  Kodierung kodierung = Kodierung::Windows1252;
  int kopfzeilen = 1;  // lines before the first data line (the column titles included)
  // Columns counted from 0; -1 when the file has none.
  int datum = -1, valuta = -1, betrag = -1, zweck = -1, name = -1, iban = -1, referenz = -1, buchungstext = -1;
  int bic = -1;
  int info = -1;  // "Umsatz vorgemerkt" there: the line is not yet booked and is skipped
  int waehrung = -1;  // a line in another currency than EUR refuses the file
  int nameSoll = -1;  // the payee when money goes out, where the layout names both parties
  int konto = -1;     // the club's own account in every line ("IBAN Kontoinhaber")
  int gebuehr = -1;   // a payment service's fee: a line with a fee is booked as two
  bool paypal = false;  // only completed lines, holds left out, the account is an e-mail address
  bool gueltig() const { return datum >= 0 && betrag >= 0; }
};

// Column titles of a layout; the columns are found by title in the file.
// Date, amount, purpose and, when the layout lists them, partner, own account and fee must
// all be found for the preset to fit.
struct CsvVorlage {
  QString name;
  QStringList datum, valuta, betrag, zweck, partner, iban, referenz, buchungstext, info, bic;
  QStringList waehrung, partnerSoll, konto, gebuehr;
  QChar trenner = QLatin1Char(';');
  bool paypal = false;
};
// Savings bank "CSV-CAMT", cooperative bank, Commerzbank, DKB, ING, PayPal.
const QList<CsvVorlage>& csvVorlagen();
// The mapping of a preset for this file (title line found among the first lines), or
// nullopt when the file does not have the preset's titles.
std::optional<CsvZuordnung> csvVorlageAnwenden(const CsvVorlage& v, const QByteArray& daten);
// The first preset that fits the file.
std::optional<CsvZuordnung> csvVorlageErkennen(const QByteArray& daten);
// What the mapping step starts from: a preset that fits, else the first row among the first
// lines that names a date and an amount column as the header (separator, encoding and those
// two columns taken from it), else an empty mapping.
CsvZuordnung csvZuordnungVorschlagen(const QByteArray& daten);

// The file's text in the chosen encoding; `fehler` names the line when the bytes are not
// in that encoding.
QString csvText(const QByteArray& daten, Kodierung k, QString* fehler = nullptr);
// All records of the text (quotes and separators resolved), with their first line number.
// With `fehler`, a quote that is not closed where a field ends stops the reading and is
// named there; without it (the preview) such a quote is taken as text.
QList<QStringList> csvZerlegen(const QString& text, QChar trenner, QList<int>* zeilennummern = nullptr,
                               QString* fehler = nullptr, const Fortschritt& fortschritt = {});
Leseergebnis csvLesen(const QByteArray& daten, const CsvZuordnung& z, const Fortschritt& fortschritt = {});
// The first line with column titles (the line before the first data line), as the key
// under which a layout's mapping is remembered; empty when the file has no header line.
QString csvKopfzeile(const QByteArray& daten, const CsvZuordnung& z);
// Which of the two needed columns (booking day, amount) the mapping leaves out; empty when none.
QString csvZuordnungFehlt(const CsvZuordnung& z);

// A mapping as text for storage and back.
QString zuordnungText(const CsvZuordnung& z);
std::optional<CsvZuordnung> zuordnungAusText(const QString& text);

// The file read the way the import reads it: by its format, a CSV file with `csv` (a CSV
// file without a mapping is refused). Texts are cleaned of control characters.
Leseergebnis dateiLesen(const QByteArray& daten, const QString& dateiname, const std::optional<CsvZuordnung>& csv,
                        const Fortschritt& fortschritt = {});
// "Die Datei enthält keine gebuchten Umsätze." with the pending ones counted.
QString keineUmsaetzeMeldung(const Leseergebnis& r);

// --- shared helpers

// An amount read exactly (no floating point): "1234.56", "-1.234,56", "12,5", "250-".
// More than two decimals other than zeros, or more than the money range, is refused.
std::optional<Geld> betragAusText(const QString& text, bool dezimalkomma, QString* fehler = nullptr);
// "-1.234,56 €" for any sum of amounts, also one beyond the money range (no overflow).
QString geldText(qint64 zehntausendstel);
// Blanks collapsed, case folded: the purpose as the duplicate check compares it.
QString zweckNormalisiert(const QString& zweck);
// Control characters (NUL, 0x01, 0x1A, DEL, C1) of a file never reach a remark or a column:
// blanks in the texts, removed from references and IBANs.
void steuerzeichenEntfernen(Leseergebnis& r);
// The statement's own arithmetic: opening balance + lines = closing balance. Empty when it
// holds; otherwise the German reason (also when a balance is missing).
QString auszugPruefen(const Kontoauszug& a);

}  // namespace zv::import
