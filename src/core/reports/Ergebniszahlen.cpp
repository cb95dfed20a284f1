/*
 * Sums the report columns of a club-year's live bookings per counter account into Ergebniszahlen.
 * Accounts 200 to 998 keep their number as key; everything else goes under key 0. Both entry
 * points fill the report columns first. summieren then tries the source's grouped read and falls
 * back to reading rows one by one, which it always does when a cut-off date is given.
 * ergebnisGesamt adds the accounts up without key 0. Every addition is checked and throws
 * GeldUeberlauf on overflow.
 */
#include "reports/Ergebniszahlen.h"

#include "common/Formate.h"
#include "common/Geld.h"
#include "data/Unit_DataCon.h"
#include "reports/Berichtsspalten.h"
#include "reports/SqlQuelle.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::berichte {

namespace {
void addieren(qint64& summe, qint64 wert) {
  // __builtin_add_overflow stores the wrapped sum in `summe` before reporting the overflow, so
  // after the exception that total must not be used.
  if (__builtin_add_overflow(summe, wert, &summe)) throw GeldUeberlauf();
}
}  // namespace

namespace {

// werte holds income and expense per sphere in the order I, W, Z, V (the order of `spalten`), then
// the two totals at indexes 8 and 9. einnahmen[b] and ausgaben[b] follow the same sphere order.
void aufnehmen(Ergebniszahlen& z, const qint64 (&werte)[10]) {
  for (int b = 0; b < 4; ++b) {
    addieren(z.einnahmen[b], werte[2 * b]);
    addieren(z.ausgaben[b], werte[2 * b + 1]);
  }
  addieren(z.einnahmenGesamt, werte[8]);
  addieren(z.ausgabenGesamt, werte[9]);
}

// The whole club-year as the balance lists read it: one row per counter account, kept with
// the year's state while no booking of it changed (the tax sections of the year-end pack ask
// one after the other). Nothing when a value is not a whole number; then the rows are read.
std::optional<QMap<int, Ergebniszahlen>> jeGruppe(TForm_DataCon& dc, const QString& verein, int jahr) {
  static const QStringList spalten{QStringLiteral("I_BETRAG_EINNAHMEN"), QStringLiteral("I_BETRAG_AUSGABEN"),
                                   QStringLiteral("W_BETRAG_EINNAHMEN"), QStringLiteral("W_BETRAG_AUSGABEN"),
                                   QStringLiteral("Z_BETRAG_EINNAHMEN"), QStringLiteral("Z_BETRAG_AUSGABEN"),
                                   QStringLiteral("V_BETRAG_EINNAHMEN"), QStringLiteral("V_BETRAG_AUSGABEN"),
                                   QStringLiteral("BETRAG_EINNAHMEN"),   QStringLiteral("BETRAG_AUSGABEN")};
  static const QString konto = QStringLiteral("GEGENKONTONUMMER");
  SqlQuelle q(dc.db(),
              QStringLiteral("SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND STORNOSCHLUESSEL IS NULL "
                             "ORDER BY GEGENKONTONUMMER"),
              {verein, jahr});
  // Only the counter account and the ten amount columns are requested. The rows come ordered by
  // counter account, as grouping by it requires.
  q.felderWaehlen(QStringList{konto} + spalten);
  QStringList summen = spalten;
  summen.sort();
  // The grouped read is optional for the source; on false the caller reads the rows itself.
  if (!q.jeGruppeSummieren({konto}, summen)) return std::nullopt;
  const QStringList felder = q.felder();
  std::vector<int> index;
  // Columns are looked up by name in what the source still delivers, so their positions after
  // grouping do not matter.
  for (const QString& s : spalten) index.push_back(int(felder.indexOf(s)));
  const int k = int(felder.indexOf(konto));
  QMap<int, Ergebniszahlen> jeKonto;
  while (q.naechste()) {
    const Wert nr = q.wert(k);  // empty: no counter account, counted as 0 like a reading of the rows
    const qint64 n = nr.art == Wert::Art::Ganz ? nr.ganz : 0;
    qint64 werte[10];
    for (int i = 0; i < 10; ++i) werte[i] = q.wert(index[size_t(i)]).ganz;  // an empty sum is 0
    // Several groups can share key 0: counter accounts 0, 150 and 999 all add into the same entry.
    // A counter of 500 keys 500.
    aufnehmen(jeKonto[n > 199 && n < 999 ? int(n) : 0], werte);
  }
  return jeKonto;
}

QMap<int, Ergebniszahlen> summieren(TForm_DataCon& dc, const QString& verein, int jahr, const std::optional<QDate>& bis) {
  // Only the whole year may use the grouped read; a cut-off date always reads the rows.
  if (!bis)
    if (auto z = jeGruppe(dc, verein, jahr)) return *z;
  // Summed row by row here rather than by SUM(): an overflow must be refused, not wrap.
  SQLite::Statement q(dc.db(),
                      "SELECT GEGENKONTONUMMER, I_BETRAG_EINNAHMEN, I_BETRAG_AUSGABEN, W_BETRAG_EINNAHMEN, "
                      "W_BETRAG_AUSGABEN, Z_BETRAG_EINNAHMEN, Z_BETRAG_AUSGABEN, V_BETRAG_EINNAHMEN, V_BETRAG_AUSGABEN, "
                      "BETRAG_EINNAHMEN, BETRAG_AUSGABEN FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? "
                      "AND STORNOSCHLUESSEL IS NULL AND (? IS NULL OR DATUM <= ?)");
  // Without bis, placeholders 3 and 4 stay unbound, which SQLite treats as NULL, so the date test
  // passes every row.
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (bis) {
    const std::string tag = datumDb(*bis).toStdString();
    q.bind(3, tag);
    q.bind(4, tag);
  }
  QMap<int, Ergebniszahlen> jeKonto;
  while (q.executeStep()) {
    // A NULL counter account or amount reads as 0, as in the grouped read.
    const int konto = q.getColumn(0).getInt();
    Ergebniszahlen& z = jeKonto[konto > 199 && konto < 999 ? konto : 0];
    for (int b = 0; b < 4; ++b) {
      addieren(z.einnahmen[b], q.getColumn(1 + 2 * b).getInt64());
      addieren(z.ausgaben[b], q.getColumn(2 + 2 * b).getInt64());
    }
    addieren(z.einnahmenGesamt, q.getColumn(9).getInt64());
    addieren(z.ausgabenGesamt, q.getColumn(10).getInt64());
  }
  return jeKonto;
}
}  // namespace

QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const std::optional<QDate>& bis) {
  // The report columns of the current club-year are filled and dc written back first, since the
  // sums read those columns.
  BuchungsdateiVervollstaendigen(dc);
  return summieren(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr, bis);
}

QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const QString& verein, int jahr,
                                              const std::optional<QDate>& bis) {
  // The same sums for any club-year: its columns are filled without touching dc's state.
  berichtsspaltenFuellen(dc, verein, jahr);
  return summieren(dc, verein, jahr, bis);
}

Ergebniszahlen ergebnisGesamt(const QMap<int, Ergebniszahlen>& jeKonto) {
  Ergebniszahlen s;
  for (auto it = jeKonto.cbegin(); it != jeKonto.cend(); ++it) {
    // Key 0 gathers rows without a nominal account, such as counter 0 or 999, and stays out of the
    // totals.
    if (it.key() == 0) continue;
    for (int b = 0; b < 4; ++b) {
      addieren(s.einnahmen[b], it->einnahmen[b]);
      addieren(s.ausgaben[b], it->ausgaben[b]);
    }
    addieren(s.einnahmenGesamt, it->einnahmenGesamt);
    addieren(s.ausgabenGesamt, it->ausgabenGesamt);
  }
  return s;
}

}  // namespace zv::berichte
