#include "reports/Ergebniszahlen.h"

#include "common/Formate.h"
#include "common/Geld.h"
#include "data/Unit_DataCon.h"
#include "reports/Berichtsspalten.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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

QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const std::optional<QDate>& bis) {
  BuchungsdateiVervollstaendigen(dc);
  return summieren(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr, bis);
}

QMap<int, Ergebniszahlen> ergebnisJeSachkonto(TForm_DataCon& dc, const QString& verein, int jahr,
                                              const std::optional<QDate>& bis) {
  berichtsspaltenFuellen(dc, verein, jahr);
  return summieren(dc, verein, jahr, bis);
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
