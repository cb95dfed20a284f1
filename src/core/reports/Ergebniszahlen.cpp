#include "reports/Ergebniszahlen.h"

#include "common/Formate.h"
#include "common/Geld.h"
#include "data/Unit_DataCon.h"
#include "reports/Berichtsspalten.h"
#include "reports/Ergebnisspeicher.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <vector>

namespace zv::berichte {

namespace {
void addieren(qint64& summe, qint64 wert) {
  if (__builtin_add_overflow(summe, wert, &summe)) throw GeldUeberlauf();
}
}  // namespace

namespace {
QMap<int, Ergebniszahlen> summieren(TForm_DataCon& dc, const QString& verein, int jahr, const std::optional<QDate>& bis) {
  // Summed row by row here rather than by SUM(): an overflow must be refused, not wrap.
  SQLite::Statement q(dc.db(),
                      "SELECT GEGENKONTONUMMER, I_BETRAG_EINNAHMEN, I_BETRAG_AUSGABEN, W_BETRAG_EINNAHMEN, "
                      "W_BETRAG_AUSGABEN, Z_BETRAG_EINNAHMEN, Z_BETRAG_AUSGABEN, V_BETRAG_EINNAHMEN, V_BETRAG_AUSGABEN, "
                      "BETRAG_EINNAHMEN, BETRAG_AUSGABEN FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? "
                      "AND STORNOSCHLUESSEL IS NULL AND (? IS NULL OR DATUM <= ?)");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (bis) {
    const std::string tag = datumDb(*bis).toStdString();
    q.bind(3, tag);
    q.bind(4, tag);
  }
  QMap<int, Ergebniszahlen> jeKonto;
  while (q.executeStep()) {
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

namespace {

// A reading kept while an Ergebnisspeicher lives, with the state of the connection it was
// read in: the rows this connection changed (any write counts) and the commits of others.
struct Gemerkt {
  sqlite3* db = nullptr;
  QString verein;
  int jahr = 0;
  std::optional<QDate> bis;
  qint64 aenderungen = 0;
  qint64 version = 0;
  QMap<int, Ergebniszahlen> zahlen;
};
thread_local Ergebnisspeicher* t_speicher = nullptr;
thread_local std::vector<Gemerkt> t_gemerkt;

QMap<int, Ergebniszahlen> gemerktOderSummiert(TForm_DataCon& dc, const QString& verein, int jahr,
                                              const std::optional<QDate>& bis) {
  if (!t_speicher) return summieren(dc, verein, jahr, bis);
  SQLite::Database& db = dc.db();
  const auto stand = [&db](Gemerkt& g) {
    g.db = db.getHandle();
    g.aenderungen = sqlite3_total_changes64(g.db);
    g.version = db.execAndGet("PRAGMA data_version").getInt64();
  };
  Gemerkt jetzt{nullptr, verein, jahr, bis, 0, 0, {}};
  stand(jetzt);
  for (const Gemerkt& g : t_gemerkt)
    if (g.db == jetzt.db && g.verein == verein && g.jahr == jahr && g.bis == bis && g.aenderungen == jetzt.aenderungen &&
        g.version == jetzt.version)
      return g.zahlen;
  jetzt.zahlen = summieren(dc, verein, jahr, bis);
  stand(jetzt);  // reading writes nothing; taken again all the same
  t_gemerkt.push_back(std::move(jetzt));
  return t_gemerkt.back().zahlen;
}

}  // namespace

Ergebnisspeicher::Ergebnisspeicher() : m_vorher(t_speicher) { t_speicher = this; }

Ergebnisspeicher::~Ergebnisspeicher() {
  t_speicher = m_vorher;
  if (!t_speicher) t_gemerkt.clear();
}

QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const std::optional<QDate>& bis) {
  BuchungsdateiVervollstaendigen(dc);
  return gemerktOderSummiert(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr, bis);
}

QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const QString& verein, int jahr,
                                              const std::optional<QDate>& bis) {
  berichtsspaltenFuellen(dc, verein, jahr);
  return gemerktOderSummiert(dc, verein, jahr, bis);
}

Ergebniszahlen ergebnisGesamt(const QMap<int, Ergebniszahlen>& jeKonto) {
  Ergebniszahlen s;
  for (auto it = jeKonto.cbegin(); it != jeKonto.cend(); ++it) {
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
