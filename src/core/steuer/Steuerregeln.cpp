/*
 * Holds the statutory tax limits and per-club corrections to them, helpers for shares and the
 * traffic light, the freie Rücklage maximum, names for the reserve kinds, and the tax view's
 * tables. grenzwert starts from the statutory value for the year and replaces it with the club's
 * row in QELZV_ST_GRENZEN, if there is one. grenzwertKorrigieren and grenzwertZuruecksetzen write
 * or delete that row and log the change, and each commits both together. Amounts are in
 * ten-thousandths of a euro. The queries need the tables that tabellenAnlegen creates.
 */
#include "steuer/Steuerregeln.h"

#include "common/Geld.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "steuer/Protokoll.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::steuer {

namespace {
// One euro in the stored unit, so 35000 * Euro is 350,000,000.
constexpr qint64 Euro = 10000;
}

// This order sets the row order of the limits report.
const QList<Grenze>& alleGrenzen() {
  static const QList<Grenze> l{Grenze::Geschaeftsbetrieb, Grenze::Sportveranstaltung, Grenze::Gesamteinnahmen,
                               Grenze::Spendennachweis};
  return l;
}

QString grenzenName(Grenze g) {
  switch (g) {
    case Grenze::Geschaeftsbetrieb: return QStringLiteral("Besteuerungsgrenze wirtschaftlicher Geschäftsbetrieb");
    case Grenze::Sportveranstaltung: return QStringLiteral("Zweckbetriebsgrenze sportliche Veranstaltungen");
    case Grenze::Gesamteinnahmen: return QStringLiteral("Grenze für den Nachweis der zeitnahen Mittelverwendung");
    case Grenze::Spendennachweis: return QStringLiteral("Vereinfachter Zuwendungsnachweis");
  }
  return {};
}

// These keys are stored in the GRENZE column, so a corrected value is found again only while its
// key stays the same.
QString grenzenSchluessel(Grenze g) {
  switch (g) {
    case Grenze::Geschaeftsbetrieb: return QStringLiteral("W");
    case Grenze::Sportveranstaltung: return QStringLiteral("SPORT");
    case Grenze::Gesamteinnahmen: return QStringLiteral("GESAMT");
    case Grenze::Spendennachweis: return QStringLiteral("SPENDE");
  }
  return {};
}

// The Spendennachweis verdict ignores ueber, because that limit applies to each donation, not to a
// yearly sum.
QString urteil(Grenze g, bool ueber) {
  switch (g) {
    case Grenze::Geschaeftsbetrieb:
      return ueber ? QStringLiteral("Über der Grenze: auf den Überschuss der wirtschaftlichen Geschäftsbetriebe können "
                                    "Körperschaft- und Gewerbesteuer anfallen.")
                   : QStringLiteral("Innerhalb der Grenze: keine Körperschaft- und Gewerbesteuer auf den Überschuss der "
                                    "wirtschaftlichen Geschäftsbetriebe.");
    case Grenze::Sportveranstaltung:
      return ueber ? QStringLiteral("Über der Grenze: die sportlichen Veranstaltungen sind kein Zweckbetrieb mehr, "
                                    "sondern wirtschaftlicher Geschäftsbetrieb.")
                   : QStringLiteral("Innerhalb der Grenze: die sportlichen Veranstaltungen sind Zweckbetrieb.");
    case Grenze::Gesamteinnahmen:
      return ueber ? QStringLiteral("Über der Grenze: der Verein muss die zeitnahe Mittelverwendung nachweisen "
                                    "(Mittelverwendungsrechnung).")
                   : QStringLiteral("Innerhalb der Grenze: ein Nachweis der zeitnahen Mittelverwendung ist nicht nötig.");
    case Grenze::Spendennachweis:
      return QStringLiteral("Gilt je Zuwendung: bis zu diesem Betrag genügt der Kontoauszug als Nachweis.");
  }
  return {};
}

// For each limit the rows must stay in ascending order of their start year, because
// grenzwertGesetzlich keeps the last row that matches. A start year of 0 matches every year.
// Gesamteinnahmen and Spendennachweis have no row before 2020, so for earlier years their value
// stays 0 and the source empty.
const QList<Grenzwert>& gesetzlicheWerte() {
  static const QList<Grenzwert> l{
      {Grenze::Geschaeftsbetrieb, 0, 35000 * Euro, QStringLiteral("§ 64 Abs. 3 AO")},
      {Grenze::Geschaeftsbetrieb, 2020, 45000 * Euro, QStringLiteral("§ 64 Abs. 3 AO")},
      {Grenze::Sportveranstaltung, 0, 35000 * Euro, QStringLiteral("§ 67a Abs. 1 AO")},
      {Grenze::Sportveranstaltung, 2021, 45000 * Euro, QStringLiteral("§ 67a Abs. 1 AO")},
      {Grenze::Gesamteinnahmen, 2020, 45000 * Euro, QStringLiteral("§ 55 Abs. 1 Nr. 5 S. 4 AO")},
      {Grenze::Spendennachweis, 2020, 300 * Euro, QStringLiteral("§ 50 Abs. 4 EStDV")},
  };
  return l;
}

// Example: Geschaeftsbetrieb for 2019 matches only the year-0 row and gives 35,000 €. For 2020 the
// 2020 row also matches and overrides it with 45,000 €. Sportveranstaltung changes to 45,000 €
// only in 2021.
Grenzstand grenzwertGesetzlich(Grenze g, int jahr) {
  Grenzstand s{g, jahr, 0, {}, {}, false, 0};
  for (const Grenzwert& w : gesetzlicheWerte())
    if (w.grenze == g && w.ab <= jahr) {
      s.wert = s.gesetzlich = w.wert;
      s.quelle = w.quelle;
    }
  return s;
}

Grenzstand grenzwert(TForm_DataCon& dc, const QString& verein, Grenze g, int jahr) {
  Grenzstand s = grenzwertGesetzlich(g, jahr);
  // A read of the limits: the list's balances still to be written need not wait for it.
  SQLite::Statement q(dc.dbOhneNachtrag(), "SELECT WERT, NOTIZ FROM QELZV_ST_GRENZEN WHERE VEREINSNUMMER = ? AND GRENZE = ? AND JAHR = ?");
  q.bind(1, verein.toStdString());
  q.bind(2, grenzenSchluessel(g).toStdString());
  q.bind(3, jahr);
  // The primary key allows at most one row. A found row replaces wert, while gesetzlich keeps the
  // statutory value, so the report can show both.
  if (q.executeStep()) {
    s.wert = q.getColumn(0).getInt64();
    s.notiz = QString::fromStdString(q.getColumn(1).getString());
    s.korrigiert = true;
  }
  return s;
}

QString grenzwertKorrigieren(TForm_DataCon& dc, const QString& verein, Grenze g, int jahr, qint64 wert,
                             const QString& notiz) {
  // A correction needs a non-blank note. The note is stored trimmed and cut to the 200 characters
  // of the NOTIZ column.
  if (notiz.trimmed().isEmpty())
    return QStringLiteral("Bitte geben Sie eine Notiz ein, warum der Wert vom gesetzlichen Wert abweicht "
                          "(z. B. die Auskunft der Beraterin oder des Finanzamts).");
  if (wert < 0 || wert > Geld::MaxRoh) return QStringLiteral("Der Grenzwert muss zwischen 0 und 9.999.999.999,99 € liegen.");
  Transaktion t(dc.db());
  // Because of INSERT OR REPLACE on the key (club, limit, year), a second correction for the same
  // year overwrites the first one. The log entry is written in the same transaction.
  SQLite::Statement q(dc.db(), "INSERT OR REPLACE INTO QELZV_ST_GRENZEN (VEREINSNUMMER, GRENZE, JAHR, WERT, NOTIZ, "
                               "GEAENDERT_VON, GEAENDERT_DATUM) VALUES (?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, verein.toStdString());
  q.bind(2, grenzenSchluessel(g).toStdString());
  q.bind(3, jahr);
  q.bind(4, static_cast<int64_t>(wert));
  q.bind(5, notiz.trimmed().left(200).toStdString());
  q.bind(6, dc.StringBenutzerName.toStdString());
  q.bind(7, dc.uhr().heute().toString(Qt::ISODate).toStdString());
  q.exec();
  protokollieren(dc, verein, jahr, QStringLiteral("Grenzwert korrigiert"),
                 {{QStringLiteral("GRENZE"), grenzenSchluessel(g)},
                  {QStringLiteral("WERT"), geldText(wert)},
                  {QStringLiteral("NOTIZ"), notiz.trimmed()}});
  t.commit();
  return {};
}

void grenzwertZuruecksetzen(TForm_DataCon& dc, const QString& verein, Grenze g, int jahr) {
  Transaktion t(dc.db());
  SQLite::Statement q(dc.db(), "DELETE FROM QELZV_ST_GRENZEN WHERE VEREINSNUMMER = ? AND GRENZE = ? AND JAHR = ?");
  q.bind(1, verein.toStdString());
  q.bind(2, grenzenSchluessel(g).toStdString());
  q.bind(3, jahr);
  // The reset is logged only when a row was actually deleted, so resetting an uncorrected limit
  // leaves no log entry.
  if (q.exec() > 0)
    protokollieren(dc, verein, jahr, QStringLiteral("Grenzwert zurückgesetzt"), {{QStringLiteral("GRENZE"), grenzenSchluessel(g)}});
  t.commit();
}

// Returns 0 when the limit or the amount is not positive. The 128-bit product cannot overflow, and
// the division truncates, so 44,999.99 € of 45,000 € gives 99.
int anteilProzent(qint64 betrag, qint64 grenze) {
  if (grenze <= 0 || betrag <= 0) return 0;
  return static_cast<int>(static_cast<__int128>(betrag) * 100 / grenze);
}

Ampel ampel(qint64 betrag, qint64 grenze) {
  if (ueberschritten(betrag, grenze)) return Ampel::Rot;
  // 80 % reached: betrag * 5 >= grenze * 4, exact without rounding.
  if (static_cast<__int128>(betrag) * 5 >= static_cast<__int128>(grenze) * 4 && betrag > 0) return Ampel::Gelb;
  return Ampel::Ruhig;
}

// A negative surplus counts as 0, and the rest never drops below 0. Each part is rounded down to
// whole cents (100 units). Example: a surplus of 10,000.01 € gives a third of 3,333.33 €. With
// 50,000 € to use, the rest of 39,999.99 € gives a tenth of 3,999.99 €.
FreieRuecklageMaximum freieRuecklageMaximum(qint64 vUeberschuss, qint64 zuVerwenden) {
  constexpr qint64 Cent = 100;
  const qint64 v = std::max<qint64>(0, vUeberschuss);
  const qint64 rest = std::max<qint64>(0, zuVerwenden - v);
  FreieRuecklageMaximum m;
  m.drittelV = v / 3 / Cent * Cent;
  m.zehntelRest = rest / 10 / Cent * Cent;
  return m;
}

QString artName(Ruecklageart a) {
  switch (a) {
    case Ruecklageart::Projekt: return QStringLiteral("Projektrücklage");
    case Ruecklageart::Wiederbeschaffung: return QStringLiteral("Wiederbeschaffungsrücklage");
    case Ruecklageart::Frei: return QStringLiteral("Freie Rücklage");
    case Ruecklageart::Gesellschaftsrechte: return QStringLiteral("Rücklage für Gesellschaftsrechte");
  }
  return {};
}

// The paragraph number is the enumerator's integer value, so the Ruecklageart values must match
// the statute's numbering.
QString artQuelle(Ruecklageart a) { return QStringLiteral("§ 62 Abs. 1 Nr. %1 AO").arg(static_cast<int>(a)); }

// Every statement creates only missing tables or indexes, so running this again is harmless, but
// it never changes an existing table's columns.
void tabellenAnlegen(SQLite::Database& db) {
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_ST_GRENZEN (
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  GRENZE VARCHAR(10) NOT NULL,
  JAHR INTEGER NOT NULL,
  WERT INTEGER NOT NULL,
  NOTIZ VARCHAR(200) NOT NULL,
  GEAENDERT_VON VARCHAR(50), GEAENDERT_DATUM DATE,
  PRIMARY KEY (VEREINSNUMMER, GRENZE, JAHR)
))");
  // Nominal accounts marked for the tax view: "VERMOEGEN" (receipts go to the capital) or
  // "SPORT" (receipts of sports events).
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_ST_KONTEN (
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  KONTONUMMER INTEGER NOT NULL,
  ART VARCHAR(10) NOT NULL,
  PRIMARY KEY (VEREINSNUMMER, KONTONUMMER, ART)
))");
  // The UNIQUE constraint makes each reserve number occur only once per club.
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_ST_RUECKLAGEN (
  SCHLUESSEL INTEGER NOT NULL PRIMARY KEY,
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  NUMMER INTEGER NOT NULL,
  BEZEICHNUNG VARCHAR(60) NOT NULL,
  ART INTEGER NOT NULL,
  ZWECK VARCHAR(200),
  ANGELEGT_VON VARCHAR(50), ANGELEGT_DATUM DATE, ANGELEGT_ZEIT TIME,
  UNIQUE (VEREINSNUMMER, NUMMER)
))");
  // Forming (+) and dissolving (-) a reserve; never a booking of money. A locked entry is
  // never changed: taking it back adds its reversal (STORNO_VON) and marks it STORNIERT.
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_ST_BEWEGUNGEN (
  SCHLUESSEL INTEGER NOT NULL PRIMARY KEY,
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  JAHR INTEGER NOT NULL,
  RUECKLAGE INTEGER NOT NULL,
  DATUM DATE NOT NULL,
  BETRAG INTEGER NOT NULL,
  TEXT VARCHAR(200),
  PLAN VARCHAR(200), ZEITRAUM VARCHAR(60),
  STORNIERT INTEGER NOT NULL DEFAULT 0,
  STORNO_VON INTEGER,
  FESTGESCHRIEBEN_VON VARCHAR(50), FESTGESCHRIEBEN_DATUM DATE,
  ANGELEGT_VON VARCHAR(50), ANGELEGT_DATUM DATE, ANGELEGT_ZEIT TIME
))");
  // Serves the lookups of a club-year's entries.
  db.exec("CREATE INDEX IF NOT EXISTS IX_ST_BEWEGUNGEN_JAHR ON QELZV_ST_BEWEGUNGEN (VEREINSNUMMER, JAHR)");
  // Funds carried into a year from years not in the program, by year of origin.
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_ST_MITTELVORTRAG (
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  JAHR INTEGER NOT NULL,
  HERKUNFTSJAHR INTEGER NOT NULL,
  BETRAG INTEGER NOT NULL,
  PRIMARY KEY (VEREINSNUMMER, JAHR, HERKUNFTSJAHR)
))");
}

}  // namespace zv::steuer
