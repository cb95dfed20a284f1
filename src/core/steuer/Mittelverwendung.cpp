/*
 * Computes the funds-use statement of a club year. mittelRechnen works on one year's figures
 * alone: it lays out one row per year of origin, with the year's own funds last, and takes first
 * the year's use and then the reserves formed from the oldest rows. mittelverwendung chains that
 * calculation from a start year up to the requested year, each year's leftover balances becoming
 * the next year's carry-forward, with the figures read through jahreszahlen and ruecklagenjahr.
 * mittelvortrag and mittelvortragSpeichern read and replace the opening carry-forward entered for
 * a year.
 */
#include "steuer/Mittelverwendung.h"

#include "common/Geld.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "steuer/Protokoll.h"
#include "steuer/Ruecklagen.h"
#include "steuer/Steuerregeln.h"
#include "steuer/Steuerzahlen.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::steuer {

namespace {
// Takes `betrag` from the rows oldest first into the field `feld`; returns what no row covered.
qint64 entnehmen(QList<Mittelzeile>& zeilen, qint64 betrag, qint64 Mittelzeile::*feld) {
  // Rows must come oldest first. Example: remainders 300 and 500 with betrag 600: the first row
  // gives 300, the second gives 300 and keeps 200, and 0 is returned; with betrag 1000 both rows
  // are emptied and 200 is returned.
  for (Mittelzeile& z : zeilen) {
    if (betrag <= 0) break;
    const qint64 teil = std::min(betrag, z.ende);
    z.*feld += teil;
    z.ende -= teil;
    betrag -= teil;
  }
  // A non-positive betrag touches no row and yields 0.
  return std::max<qint64>(0, betrag);
}
}  // namespace

QMap<int, qint64> Mittelrechnung::vortragNeu() const {
  QMap<int, qint64> m;
  for (const Mittelzeile& z : zeilen)
    if (z.ende > 0) m.insert(z.herkunft, z.ende);
  return m;
}

Mittelzeile Mittelrechnung::summe() const {
  Mittelzeile s;
  for (const Mittelzeile& z : zeilen) {
    s.anfang = plus(s.anfang, z.anfang);
    s.zugang = plus(s.zugang, z.zugang);
    s.verwendet = plus(s.verwendet, z.verwendet);
    s.ruecklagen = plus(s.ruecklagen, z.ruecklagen);
    s.ende = plus(s.ende, z.ende);
  }
  return s;
}

Mittelrechnung mittelRechnen(const Mitteleingang& e) {
  Mittelrechnung r;
  r.jahr = e.jahr;
  for (auto it = e.vortrag.cbegin(); it != e.vortrag.cend(); ++it) {
    // The QMap walks years ascending, so rows come oldest first as entnehmen needs; years not
    // before e.jahr and empty or negative amounts are dropped.
    if (it.key() >= e.jahr || it.value() <= 0) continue;
    Mittelzeile z;
    z.herkunft = it.key();
    z.anfang = z.ende = it.value();
    r.zeilen << z;
  }
  Mittelzeile neu;
  neu.herkunft = e.jahr;
  // Dissolved reserves count as new funds of the year itself.
  neu.zugang = neu.ende = plus(e.zufluss, e.aufgeloest);
  r.zeilen << neu;
  // Oldest funds first: first the year's use, then the reserves formed.
  r.ungedeckt = entnehmen(r.zeilen, e.verwendung, &Mittelzeile::verwendet);
  // Reserves can only take what the use left over; whatever neither covered adds up in ungedeckt.
  r.ungedeckt = plus(r.ungedeckt, entnehmen(r.zeilen, e.gebildet, &Mittelzeile::ruecklagen));
  for (Mittelzeile& z : r.zeilen) {
    z.fristJahr = z.herkunft + Verwendungsjahre;
    // Overdue means money is left while the computed year has reached the row's deadline year.
    z.ueberfaellig = z.ende > 0 && e.jahr >= z.fristJahr;
  }
  return r;
}

QMap<int, qint64> mittelvortrag(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Statement q(dc.db(), "SELECT HERKUNFTSJAHR, BETRAG FROM QELZV_ST_MITTELVORTRAG WHERE VEREINSNUMMER = ? AND JAHR = ?");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QMap<int, qint64> m;
  while (q.executeStep()) m.insert(q.getColumn(0).getInt(), q.getColumn(1).getInt64());
  return m;
}

namespace {
bool vortragVorhanden(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Statement q(dc.db(), "SELECT 1 FROM QELZV_ST_MITTELVORTRAG WHERE VEREINSNUMMER = ? AND JAHR = ? LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  return q.executeStep();
}
}  // namespace

QString mittelvortragSpeichern(TForm_DataCon& dc, const QString& verein, int jahr, const QMap<int, qint64>& vortrag) {
  for (auto it = vortrag.cbegin(); it != vortrag.cend(); ++it) {
    // Every entry is checked before anything is written, so a refused map leaves the stored rows
    // as they are; an empty map passes, clears the year and logs "keiner".
    if (it.key() >= jahr || it.key() < 1900)
      return QStringLiteral("Das Herkunftsjahr %1 liegt nicht vor dem Jahr %2. Ein Mittelvortrag stammt aus früheren Jahren.")
          .arg(it.key())
          .arg(jahr);
    if (it.value() <= 0 || it.value() > Geld::MaxRoh)
      return QStringLiteral("Der Mittelvortrag aus %1 muss größer als 0 sein und höchstens 9.999.999.999,99 € betragen.")
          .arg(it.key());
    // Amounts are ten-thousandths, so only whole cents pass: 12345600 is 1.234,56 €, while
    // 12345650 is refused.
    if (it.value() % 100 != 0) return QStringLiteral("Der Mittelvortrag aus %1 hat mehr als zwei Nachkommastellen.").arg(it.key());
  }
  Transaktion t(dc.db());
  SQLite::Statement d(dc.db(), "DELETE FROM QELZV_ST_MITTELVORTRAG WHERE VEREINSNUMMER = ? AND JAHR = ?");
  d.bind(1, verein.toStdString());
  d.bind(2, jahr);
  // Deleting first drops the years of origin that the new map no longer has.
  d.exec();
  SQLite::Statement q(dc.db(), "INSERT INTO QELZV_ST_MITTELVORTRAG (VEREINSNUMMER, JAHR, HERKUNFTSJAHR, BETRAG) VALUES (?, ?, ?, ?)");
  QStringList text;
  for (auto it = vortrag.cbegin(); it != vortrag.cend(); ++it) {
    q.bind(1, verein.toStdString());
    q.bind(2, jahr);
    q.bind(3, it.key());
    q.bind(4, static_cast<int64_t>(it.value()));
    q.exec();
    // Reset lets the one prepared statement take the next row's values.
    q.reset();
    text << QStringLiteral("%1: %2").arg(it.key()).arg(geldText(it.value()));
  }
  protokollieren(dc, verein, jahr, QStringLiteral("Mittelvortrag erfasst"),
                 {{QStringLiteral("MITTELVORTRAG"), text.isEmpty() ? QStringLiteral("keiner") : text.join(QStringLiteral("; "))}});
  t.commit();
  return {};
}

Mittelverwendung mittelverwendung(TForm_DataCon& dc, const QString& verein, int jahr) {
  const QList<int> jahre = jahreImProgramm(dc, verein);
  Mittelverwendung m;
  // Walks back while the start year has no entered carry-forward and the year before it is in the
  // program. Example: jahr 2024, years 2021 to 2024 in the program, an entry for 2022: 2024 and
  // 2023 have none, so the walk stops at 2022.
  int start = jahr;
  while (!vortragVorhanden(dc, verein, start) && jahre.contains(start - 1)) --start;
  m.startjahr = start;
  // False when the walk ended at the earliest program year without finding an entry.
  m.vortragErfasst = vortragVorhanden(dc, verein, start);
  QMap<int, qint64> vortrag = mittelvortrag(dc, verein, start);
  // Each pass overwrites the result, so only the requested year's figures remain; earlier years
  // only pass on their carry-forward.
  for (int j = start; j <= jahr; ++j) {
    const Jahreszahlen z = jahreszahlen(dc, verein, j);
    const Ruecklagenjahr r = ruecklagenjahr(dc, verein, j);
    Mitteleingang e;
    e.jahr = j;
    e.vortrag = vortrag;
    e.zufluss = z.zufluss();
    e.aufgeloest = r.aufgeloest;
    e.verwendung = z.verwendung();
    e.gebildet = r.gebildet;
    m.rechnung = mittelRechnen(e);
    m.zufluss = e.zufluss;
    m.vermoegen = z.vermoegen;
    m.aufgeloest = e.aufgeloest;
    m.verwendung = e.verwendung;
    m.gebildet = e.gebildet;
    vortrag = m.rechnung.vortragNeu();
  }
  for (Mittelzeile& z : m.rechnung.zeilen) z.frist = verwendungsfrist(dc, z.herkunft);
  return m;
}

}  // namespace zv::steuer
