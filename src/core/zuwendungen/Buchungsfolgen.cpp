/*
 * Works out what changing, cancelling or deleting a booking means for the donation receipts that
 * confirm it. stehendeBestaetigungen finds the receipts still standing for a booking through its
 * valid items, in running-number order. buchungsHinweis turns the first of them into the warning
 * text, and bestaetigungenAufheben cancels them all. zuordnungUebernehmen carries a booking's
 * donor assignment over to a new booking key, and herkunftDerBuchung reads its origin.
 */
#include "zuwendungen/Buchungsfolgen.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "zuwendungen/Register.h"
#include "zuwendungen/Sql.h"

namespace zv::zuwendungen {

using namespace sql;

namespace {

// In a standing receipt, posten counts every item of the receipt, including items of other
// bookings.
struct Stehend {
  qint64 schluessel = 0;
  QString nummer, formular;
  Geld summe;
  int posten = 0;
};

// Only items with GUELTIG = 1 on receipts with STORNIERT = 0 are read, one row per such item.
QList<Stehend> stehendeBestaetigungen(TForm_DataCon& dc, qint64 buchung) {
  SQLite::Statement q(dc.db(), "SELECT r.SCHLUESSEL, r.NUMMER, r.FORMULAR, r.SUMME, "
                               "(SELECT count(*) FROM QELZV_ZW_POSTEN x WHERE x.BESTAETIGUNG = r.SCHLUESSEL) "
                               "FROM QELZV_ZW_POSTEN p JOIN QELZV_ZW_BESTAETIGUNGEN r ON r.SCHLUESSEL = p.BESTAETIGUNG "
                               "WHERE p.BUCHUNGSSCHLUESSEL = ? AND p.GUELTIG = 1 AND r.STORNIERT = 0 ORDER BY r.LAUFNUMMER");
  q.bind(1, static_cast<int64_t>(buchung));
  QList<Stehend> l;
  while (q.executeStep())
    l << Stehend{q.getColumn(0).getInt64(), text(q.getColumn(1)), text(q.getColumn(2)), Geld::ausRoh(q.getColumn(3).getInt64()),
                 q.getColumn(4).getInt()};
  return l;
}

QString vorgangText(Buchungsvorgang v) {
  switch (v) {
    case Buchungsvorgang::Aendern: return QStringLiteral("geändert");
    case Buchungsvorgang::Stornieren: return QStringLiteral("storniert");
    case Buchungsvorgang::Loeschen: return QStringLiteral("gelöscht");
  }
  return {};
}

}  // namespace

// Gives an empty text when no receipt stands, so there is nothing to warn about; otherwise only
// the first receipt is named, and "\r\r" separates the paragraphs.
QString buchungsHinweis(TForm_DataCon& dc, qint64 buchung, Buchungsvorgang v) {
  const QList<Stehend> l = stehendeBestaetigungen(dc, buchung);
  if (l.isEmpty()) return {};
  const Stehend& b = l.first();
  // "Sammel" and "Sach" pick their own form names; any other form value reads as the general
  // receipt.
  const QString art = b.formular == QLatin1String("Sammel") ? QStringLiteral("Sammelbestätigung")
                      : b.formular == QLatin1String("Sach") ? QStringLiteral("Bestätigung über Sachzuwendungen")
                                                            : QStringLiteral("Zuwendungsbestätigung");
  QString t = QStringLiteral("Diese Buchung ist mit der %1 Nr. %2 über %3 € bestätigt.").arg(art, b.nummer, formatBetrag(b.summe.toDouble()));
  t += QStringLiteral("\r\rWird sie %1, stimmt die Bestätigung nicht mehr mit den Büchern überein. Die Bestätigung Nr. %2 "
                      "wird deshalb storniert (Grund: „Buchung %1 am %3“); sie bleibt mit ihrer Kopie im Verzeichnis.")
           .arg(vorgangText(v), b.nummer, formatDatum(dc.uhr().heute()));
  // With more than one item, cancelling frees the items of other bookings on the same receipt.
  if (b.posten > 1)
    t += QStringLiteral(" Die übrigen Zuwendungen der Bestätigung sind danach wieder offen und können neu bestätigt werden.");
  if (v == Buchungsvorgang::Aendern)
    t += QStringLiteral(" Die geänderte Buchung behält den Spender und den Verweis auf die Nr. %1; sie kann unter einer neuen "
                        "Nummer bestätigt werden.")
             .arg(b.nummer);
  t += QStringLiteral("\r\rBitte informieren Sie den Spender und fordern Sie die stornierte Bestätigung zurück.");
  return t;
}

QStringList bestaetigungenAufheben(TForm_DataCon& dc, qint64 buchung, Buchungsvorgang v) {
  QStringList nummern;
  const QDate heute = dc.uhr().heute();
  for (const Stehend& b : stehendeBestaetigungen(dc, buchung)) {
    const auto r = bestaetigungLesen(dc, b.schluessel);
    // The cancellation is dated today, or at the issue date when that lies after today, so it
    // never predates the receipt.
    const QDate tag = r && r->ausstellung > heute ? r->ausstellung : heute;
    const QString grund = QStringLiteral("Buchung %1 am %2").arg(vorgangText(v), formatDatum(heute));
    // The first failed cancellation throws, so the numbers collected so far are not returned.
    if (const QString f = stornieren(dc, b.schluessel, grund, tag); !f.isEmpty()) throw std::runtime_error(f.toStdString());
    nummern << b.nummer;
  }
  return nummern;
}

// Year and club number come from the new booking, donor and exclusion reason from the old
// assignment. A row is written only if the old assignment exists or herkunft binds non-NULL;
// COALESCE lets a given herkunft replace the old origin.
void zuordnungUebernehmen(TForm_DataCon& dc, qint64 alt, qint64 neu, const QString& herkunft) {
  SQLite::Statement q(dc.db(), "INSERT OR REPLACE INTO QELZV_ZW_ZUORDNUNG (BUCHUNGSSCHLUESSEL, VEREINSNUMMER, JAHR, SPENDER, "
                               "AUSSCHLUSSGRUND, HERKUNFT) SELECT n.SCHLUESSEL, n.VEREINSNUMMER, n.JAHR, z.SPENDER, "
                               "z.AUSSCHLUSSGRUND, COALESCE(?, z.HERKUNFT) FROM QELZV_BUCHUNGEN n LEFT JOIN QELZV_ZW_ZUORDNUNG z "
                               "ON z.BUCHUNGSSCHLUESSEL = ? WHERE n.SCHLUESSEL = ? AND (z.BUCHUNGSSCHLUESSEL IS NOT NULL OR ? IS NOT NULL)");
  bindText(q, 1, herkunft);
  q.bind(2, static_cast<int64_t>(alt));
  q.bind(3, static_cast<int64_t>(neu));
  bindText(q, 4, herkunft);
  q.exec();
}

// Empty when the booking has no assignment row.
QString herkunftDerBuchung(TForm_DataCon& dc, qint64 buchung) {
  SQLite::Statement q(dc.db(), "SELECT HERKUNFT FROM QELZV_ZW_ZUORDNUNG WHERE BUCHUNGSSCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(buchung));
  return q.executeStep() ? text(q.getColumn(0)) : QString();
}

}  // namespace zv::zuwendungen
