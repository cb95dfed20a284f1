// The tab-separated export of a year's bookings, for a spreadsheet or the tax adviser.
#include "backup/Datensicherung.h"
#include "backup/Zusatzdatei.h"
#include "common/Codec1252.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Statement.h>

#include <stdexcept>

namespace zv {

using namespace sicherung;

// Builds one header line and one tab-separated line per booking of the current year, sorted by
// finance account, date, receipt number and key. The four-area columns appear only when
// `BooelanVierBereiche` is set.
void Datenexportieren(TForm_DataCon& dc) {
  const bool vier = dc.BooelanVierBereiche;
  QString kopf = QStringLiteral("Belenummer\tDatum\tBetrag\tFinanzkontonummer\tFinanzkontenbezeichnung"
                                "\tSachkontonummer\tSachkontenbezeichnung"
                                "\tAnteil wirtschaftlich\tBetrag wirtschaftlich\tAnteil Ideell\tBetrag Ideell");
  if (vier)
    kopf += QStringLiteral(
        "\tAnteil Vermögensverwaltung\tBereich Vermögensverwaltung\tAnteil Zweckbetrieb\tBetrag Zweckbetrieb");
  kopf += QStringLiteral("\tBemerkung\tStornovermerk");
  QStringList zeilen{kopf};
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() +
                                QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE JAHR = ? AND VEREINSNUMMER = ? ORDER BY "
                                               "FINANZKONTONUMMER, DATUM, BELEGNUMMER, SCHLUESSEL"))
                                   .toStdString());
  q.bind(1, dc.IntegerAktJahr);
  q.bind(2, dc.StringAktVereinsNummer.toStdString());
  while (q.executeStep()) {
    const BuchungZeile b = tabellen::buchungAus(q);
    QStringList w{QString::number(b.BELEGNUMMER),
                  datumImmer(b.DATUM),
                  betragText(b.BETRAG),
                  QString::number(b.FINANZKONTONUMMER),
                  b.FINANZKONTO_BEZEICHNUNG,
                  QString::number(b.GEGENKONTONUMMER),
                  b.GEGENKONTOBEZEICHNUNG,
                  anteilText(b.W_ANTEIL),
                  betragText(b.W_BETRAG),
                  anteilText(b.I_ANTEIL),
                  betragText(b.I_BETRAG)};
    if (vier) w << anteilText(b.V_ANTEIL) << betragText(b.V_BETRAG) << anteilText(b.Z_ANTEIL) << betragText(b.Z_BETRAG);
    // A booking without a cancellation key shows 0 in the last column.
    w << b.BEMERKUNG << QString::number(b.STORNOSCHLUESSEL.value_or(0));
    // Each booking line, unlike the header, ends with a tab after its last field.
    zeilen << w.join(QLatin1Char('\t')) + QLatin1Char('\t');
  }
  QString fehler;
  // The export is the one file the tax adviser gets: nothing of donors or receipts beside it.
  zusatzdatei::arbeitsdateiEntfernen(dc);
  // Written as Windows-1252; any failure message is thrown as `std::runtime_error`.
  if (!writeLines1252(arbeitsdateiPfad(dc), zeilen, &fehler)) throw std::runtime_error(fehler.toStdString());
}

}  // namespace zv
