/*
 * Gathers a club-year's figures for the tax view. jahreszahlen switches the shared connection
 * state to the requested club and year with Jahreswechsel, reads the income statement's
 * per-account figures, and sorts each account's receipts and expenses into spheres, capital and
 * sports totals using the marks stored in QELZV_ST_KONTEN. Every addition goes through plus, so an
 * overflow throws GeldUeberlauf instead of wrapping. wEinnahmen reaches W's receipts from the
 * year's kept state, and grenzanzeige turns them into the bookings tab's line against the limit.
 * verwendungsfrist derives the deadline for using a year's funds from the financial year's end.
 */
#include "steuer/Steuerzahlen.h"

#include "bookings/Buchungen.h"
#include "common/Geld.h"
#include "data/Jahresstand.h"
#include "data/Unit_DataCon.h"
#include "reports/Ergebniszahlen.h"
#include "steuer/Protokoll.h"
#include "steuer/Steuerregeln.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSet>

namespace zv::steuer {

// The check runs before the sum is kept, so plus of the largest qint64 and 1 throws instead of
// returning a negative total.
qint64 plus(qint64 a, qint64 b) {
  qint64 r = 0;
  if (__builtin_add_overflow(a, b, &r)) throw GeldUeberlauf();
  return r;
}

namespace {

// Reads another club-year through the same reader and puts the program state back.
class Jahreswechsel {
 public:
  // Saves the current club and year before overwriting them; the destructor writes them back, so
  // the state returns even when the read in between throws.
  Jahreswechsel(TForm_DataCon& dc, const QString& verein, int jahr)
      : m_dc(dc), m_verein(dc.StringAktVereinsNummer), m_jahr(dc.IntegerAktJahr) {
    dc.StringAktVereinsNummer = verein;
    dc.IntegerAktJahr = jahr;
  }
  ~Jahreswechsel() {
    m_dc.StringAktVereinsNummer = m_verein;
    m_dc.IntegerAktJahr = m_jahr;
  }

 private:
  TForm_DataCon& m_dc;
  QString m_verein;
  int m_jahr;
};
}  // namespace

// Account numbers of the club carrying the mark, ascending; an unknown mark or club gives an empty
// list.
QList<int> markierteKonten(TForm_DataCon& dc, const QString& verein, const QString& marke) {
  SQLite::Statement q(dc.db(), "SELECT KONTONUMMER FROM QELZV_ST_KONTEN WHERE VEREINSNUMMER = ? AND ART = ? ORDER BY 1");
  q.bind(1, verein.toStdString());
  q.bind(2, marke.toStdString());
  QList<int> l;
  while (q.executeStep()) l << q.getColumn(0).getInt();
  return l;
}

// INSERT OR IGNORE turns marking an already marked account into a no-op; exec returns the changed
// row count, so only a real change is logged, under the program's current year rather than a year
// argument.
void kontoMarkieren(TForm_DataCon& dc, const QString& verein, int konto, const QString& marke, bool an) {
  SQLite::Statement q(dc.db(), an ? "INSERT OR IGNORE INTO QELZV_ST_KONTEN (VEREINSNUMMER, KONTONUMMER, ART) VALUES (?, ?, ?)"
                                  : "DELETE FROM QELZV_ST_KONTEN WHERE VEREINSNUMMER = ? AND KONTONUMMER = ? AND ART = ?");
  q.bind(1, verein.toStdString());
  q.bind(2, konto);
  q.bind(3, marke.toStdString());
  if (q.exec() > 0)
    protokollieren(dc, verein, dc.IntegerAktJahr, an ? QStringLiteral("Konto markiert") : QStringLiteral("Markierung entfernt"),
                   {{QStringLiteral("KONTO"), QString::number(konto)}, {QStringLiteral("MARKE"), marke}});
}

qint64 wEinnahmen(TForm_DataCon& dc, const QString& verein, int jahr) {
  // Chart and kept sum only: the list's balances still to be written need not wait for it.
  SQLite::Database& lesen = dc.dbOhneNachtrag();
  SQLite::Statement q(lesen, "SELECT 1 FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (!q.executeStep()) return 0;  // a year not in the program has no figures
  // The year's sum is kept with its state: the line reads none of its bookings.
  if (const auto w = jahresstand::wEinnahmenGemerkt(lesen, verein, jahr)) return *w;
  // No kept sum: the figure is computed through dc.db() instead of the connection used for the
  // checks above.
  return jahresstand::wEinnahmen(dc.db(), verein, jahr);
}

// Works on the current club and year. With receipts of 8,000 against a limit of 10,000 the share
// is 80 %, which ampel marks amber, so the note with the limit's legal source is appended; above
// the limit the red note replaces it.
Grenzanzeige grenzanzeige(TForm_DataCon& dc) {
  const QString verein = dc.StringAktVereinsNummer;
  const int jahr = dc.IntegerAktJahr;
  const qint64 w = wEinnahmen(dc, verein, jahr);
  const Grenzstand g = grenzwert(dc, verein, Grenze::Geschaeftsbetrieb, jahr);
  const Ampel a = ampel(w, g.wert);
  QString text = QStringLiteral("Einnahmen wirtschaftlicher Geschäftsbetrieb %1: %2 von %3 (%4 %)")
                     .arg(jahr)
                     .arg(geldText(w), geldText(g.wert))
                     .arg(anteilProzent(w, g.wert));
  if (a == Ampel::Gelb) text += QStringLiteral(" – nahe an der Besteuerungsgrenze (%1)").arg(g.quelle);
  if (a == Ampel::Rot) text += QStringLiteral(" – über der Besteuerungsgrenze (%1)").arg(g.quelle);
  return {text, int(a)};
}

// Only positive V and W surpluses count, so a W loss of -500 adds 0 and never lowers the funds to
// be used.
qint64 Jahreszahlen::zufluss() const {
  qint64 s = plus(einnahmen[Ideell], einnahmen[Zweck]);
  s = plus(s, std::max<qint64>(0, ueberschuss(Vermoegen)));
  return plus(s, std::max<qint64>(0, ueberschuss(Wirtschaftlich)));
}

// Expenses are kept negative or zero; negating the sum turns -300 and -200 into 500.
qint64 Jahreszahlen::verwendung() const { return -plus(ausgaben[Ideell], ausgaben[Zweck]); }

qint64 Jahreszahlen::vUeberschuss() const { return std::max<qint64>(0, ueberschuss(Vermoegen)); }

QList<int> jahreImProgramm(TForm_DataCon& dc, const QString& verein) {
  SQLite::Statement q(dc.db(), "SELECT DISTINCT JAHR FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? ORDER BY 1");
  q.bind(1, verein.toStdString());
  QList<int> l;
  while (q.executeStep()) l << q.getColumn(0).getInt();
  return l;
}

// A year missing from the chart returns with vorhanden false and all figures zero. The inner scope
// ends Jahreswechsel, restoring club and year, before the marks are read.
Jahreszahlen jahreszahlen(TForm_DataCon& dc, const QString& verein, int jahr, const std::optional<QDate>& bis) {
  Jahreszahlen z;
  z.jahr = jahr;
  z.vorhanden = jahreImProgramm(dc, verein).contains(jahr);
  if (!z.vorhanden) return z;
  QMap<int, berichte::Ergebniszahlen> jeKonto;
  {
    Jahreswechsel w(dc, verein, jahr);
    jeKonto = berichte::ergebnisJeSachkonto(dc, bis);
  }
  const QList<int> vermoegen = markierteKonten(dc, verein, MarkeVermoegen);
  const QList<int> sport = markierteKonten(dc, verein, MarkeSport);
  for (auto it = jeKonto.cbegin(); it != jeKonto.cend(); ++it) {
    if (it.key() == 0) continue;  // transfers and rows without a nominal account
    const berichte::Ergebniszahlen& e = *it;
    // A capital account's receipts go to vermoegen instead of einnahmen; gesamtEinnahmen and sport
    // still count them.
    const bool kapital = vermoegen.contains(it.key());
    for (int b = 0; b < 4; ++b) {
      z.gesamtEinnahmen = plus(z.gesamtEinnahmen, e.einnahmen[b]);
      if (sport.contains(it.key())) z.sport = plus(z.sport, e.einnahmen[b]);
      if (kapital) {
        z.vermoegen = plus(z.vermoegen, e.einnahmen[b]);
        // A capital account's expenses still count where they fall.
        z.ausgaben[b] = plus(z.ausgaben[b], e.ausgaben[b]);
      } else {
        z.einnahmen[b] = plus(z.einnahmen[b], e.einnahmen[b]);
        z.ausgaben[b] = plus(z.ausgaben[b], e.ausgaben[b]);
      }
    }
    // Added outside the sphere loop and regardless of the capital mark, so wEinnahmen can exceed
    // einnahmen[Wirtschaftlich].
    z.wEinnahmen = plus(z.wEinnahmen, e.einnahmen[Wirtschaftlich]);
  }
  return z;
}

// Without a valid end date or current year the deadline is 31 December of herkunft + 2. Otherwise
// the gap between the end's year and the current year carries over, e.g. herkunft 10, gap 0 and an
// end on 30 June give 30 June of year 12; the day is clipped to the target month, so a 29 February
// end becomes the 28th in a non-leap year.
QDate verwendungsfrist(TForm_DataCon& dc, int herkunft) {
  const QDate ende = dc.WirtschaftsJahresende;
  if (!ende.isValid() || dc.IntegerAktJahr == 0) return QDate(herkunft + Verwendungsjahre, 12, 31);
  const int versatz = ende.year() - dc.IntegerAktJahr;
  const int j = herkunft + Verwendungsjahre + versatz;
  return QDate(j, ende.month(), std::min(ende.day(), QDate(j, ende.month(), 1).daysInMonth()));
}

}  // namespace zv::steuer
