#pragma once
// Every threshold and rule of tax law the program's tax view uses, with its legal source.
// Nothing of tax law lives anywhere else: the reports, the window and the checks ask here.
// The shipped values change by law; the treasurer may correct a value for a year with a
// note, which prints with it.
#include <QDate>
#include <QList>
#include <QString>

namespace SQLite {
class Database;
}

namespace zv {
class TForm_DataCon;
}

namespace zv::steuer {

enum class Grenze {
  Geschaeftsbetrieb,  // gross receipts of all W together
  Sportveranstaltung, // gross receipts of sports events
  Gesamteinnahmen,    // total receipts; within it no proof of timely use
  Spendennachweis     // a donation up to it needs no formal receipt
};
const QList<Grenze>& alleGrenzen();
QString grenzenName(Grenze g);    // "Besteuerungsgrenze wirtschaftlicher Geschäftsbetrieb", …
QString grenzenSchluessel(Grenze g);  // stored key: "W", "SPORT", "GESAMT", "SPENDE"

// One shipped value: valid from the year `ab` until the next value of the same limit.
struct Grenzwert {
  Grenze grenze;
  int ab = 0;
  qint64 wert = 0;  // ten-thousandths
  QString quelle;   // the legal source, printed with the value
};
const QList<Grenzwert>& gesetzlicheWerte();

// The value for a club's year: the treasurer's correction if there is one, else the shipped one.
struct Grenzstand {
  Grenze grenze;
  int jahr = 0;
  qint64 wert = 0;
  QString quelle;
  QString notiz;            // the treasurer's note when corrected
  bool korrigiert = false;
  qint64 gesetzlich = 0;    // the shipped value
};
Grenzstand grenzwertGesetzlich(Grenze g, int jahr);
Grenzstand grenzwert(TForm_DataCon& dc, const QString& verein, Grenze g, int jahr);
// Stores a correction (a note is required); the German message when refused.
QString grenzwertKorrigieren(TForm_DataCon& dc, const QString& verein, Grenze g, int jahr, qint64 wert,
                             const QString& notiz);
// Back to the shipped value.
void grenzwertZuruecksetzen(TForm_DataCon& dc, const QString& verein, Grenze g, int jahr);

// What being within or above the limit means, as the report states it (no advice).
QString urteil(Grenze g, bool ueber);

// A figure within the limit ("bis zu") is allowed; one cent above is over it.
inline bool ueberschritten(qint64 betrag, qint64 grenze) { return betrag > grenze; }
// The figure's share of the limit in per cent (rounded down); 0 for a limit of 0.
int anteilProzent(qint64 betrag, qint64 grenze);
enum class Ampel { Ruhig, Gelb, Rot };
// Amber from 80 % of the limit, red above it.
Ampel ampel(qint64 betrag, qint64 grenze);

// --- timely use of funds and reserves

// Funds of a year must be used by the end of the second year after it.
inline constexpr int Verwendungsjahre = 2;
inline const QString QuelleVerwendung = QStringLiteral("§ 55 Abs. 1 Nr. 5 S. 3 AO");
// What § 62 Abs. 3 AO keeps as capital, not as funds to be used.
inline const QString QuelleVermoegen = QStringLiteral("§ 62 Abs. 3 AO");
// The freie Rücklage: at most a third of the V surplus plus a tenth of the other funds to be
// used timely; an unused maximum may be caught up in the two following years.
inline constexpr int FreieRuecklageNachholjahre = 2;
inline const QString QuelleFreieRuecklage = QStringLiteral("§ 62 Abs. 1 Nr. 3 AO");
inline const QString QuelleNachholung = QStringLiteral("§ 62 Abs. 1 Nr. 3 S. 2 AO");
// Maximum from the year's V surplus and its funds to be used (both ten-thousandths); each part
// rounded down to the cent, a loss counts as nothing.
struct FreieRuecklageMaximum {
  qint64 drittelV = 0, zehntelRest = 0;
  qint64 summe() const { return drittelV + zehntelRest; }
};
FreieRuecklageMaximum freieRuecklageMaximum(qint64 vUeberschuss, qint64 zuVerwenden);

enum class Ruecklageart { Projekt = 1, Wiederbeschaffung = 2, Frei = 3, Gesellschaftsrechte = 4 };
QString artName(Ruecklageart a);   // "Projektrücklage", …
QString artQuelle(Ruecklageart a); // "§ 62 Abs. 1 Nr. 1 AO", …
// Nr. 1 and 2 need a planned use and a time frame.
inline bool brauchtPlan(Ruecklageart a) { return a == Ruecklageart::Projekt || a == Ruecklageart::Wiederbeschaffung; }

// Printed on every report of the tax view.
inline const QString Hinweis = QStringLiteral(
    "Die Zahlen sind eine Hilfe für die Steuererklärung; ob und wie sie gelten, entscheidet die Beraterin oder der "
    "Berater des Vereins.");

// The tables of the tax view (limit corrections, account marks, reserves, opening carry-forward).
void tabellenAnlegen(SQLite::Database& db);

}  // namespace zv::steuer
