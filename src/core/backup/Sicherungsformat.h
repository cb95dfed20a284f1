#pragma once
// The backup file format: its fixed lines, the value formats and the scrambling of every
// data value. Everything a backup file depends on is defined here, once; a backup
// written today must stay readable by every later version.
#include "common/Geld.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

namespace zv::sicherung {

inline const QString Kopfzeile = QStringLiteral("Sicherungsdatei QEL Software / Belvoro");
inline const QString Stammdaten = QStringLiteral("Stammdaten");
inline const QString Kontenplan = QStringLiteral("Kontenplan");
inline const QString Buchungen = QStringLiteral("Buchungen");
inline const QString AuditLog = QStringLiteral("AuditLog");
inline const QString Ende = QStringLiteral(" Ende");
inline constexpr QChar Trenner = QLatin1Char('|');
inline const QDate Nulldatum{1899, 12, 30};
inline constexpr int FelderVerein = 39;
inline constexpr int FelderKonto = 12;
inline constexpr int FelderBuchung = 27;
inline constexpr int FelderAudit = 15;

// --- value formats (before scrambling)
QString betragText(Geld betrag);     // whole cents, half to even, shortest: "1234,5", "-17", "0"
QString anteilText(float anteil);    // two decimals, half to even, shortest: "33,33", "100"
QString gleitzahlText(float wert);   // single precision, up to 15 significant digits
QString datumImmer(const QDate& d);  // "dd.mm.yyyy", a missing date as 30.12.1899
QString datumBedingt(const QDate& d);
QString zeitBedingt(const QDate& d, const QTime& t);  // "hh:nn" when the pair's date is set

// The same formats without a heap string, for the bulk of a file.
struct Kurztext {
  char16_t z[32];
  qsizetype n = 0;
  QStringView sicht() const { return QStringView(z, n); }
};
Kurztext betragKurz(Geld betrag);
Kurztext anteilKurz(float anteil);
Kurztext datumImmerKurz(const QDate& d);
Kurztext datumBedingtKurz(const QDate& d);
Kurztext zeitBedingtKurz(const QDate& d, const QTime& t);

// --- scrambling
// Start value of the running digit; tests fix it, the program draws it at random.
using Zufall = std::function<int()>;  // 0..8
Zufall zufallAusUhr();
QString Verschluessel(const QString& wert, const QString& vereinsnummer, const Zufall& zufall);
// The offsets the club number gives each character position, worked out once per file.
class Vereinsschluessel {
 public:
  explicit Vereinsschluessel(const QString& nummer);
  int operator()(int j) const { return m_versatz[j >= 1 && j <= 6 ? j - 1 : 6]; }  // j from 1

 private:
  int m_versatz[7];
};
// Writes what the file holds for the scrambled value, toCp1252(Verschluessel(...)), into
// room for four bytes per character at `ziel`; returns the end of what was written.
char* verschluesselnNach(char* ziel, QStringView wert, const Vereinsschluessel& verein, const Zufall& zufall);
struct Entschluesselt {
  QString text;
  bool ok = true;  // false: a unit was no valid code; text holds what was decoded before it
  // Every unit complete and standing for a character: what the writer produces. A damaged
  // field can still be ok (a cut unit is ignored, an unknown code decodes to nothing).
  bool exakt = true;
};
Entschluesselt Entschluessel(QStringView feld, const QString& vereinsnummer);
// Appends the decoded field, as the file's bytes (Windows-1252), to `ziel`; true when it is
// exactly what the writer produces (on false `ziel` holds an undefined rest).
bool exaktEntschluesselnNach(QString& ziel, QByteArrayView feld, const Vereinsschluessel& verein);

}  // namespace zv::sicherung
