/*
 * Backs the financial-account picker and the counter-account picker. kontenLesen is shared by both
 * and reads chart rows of the current club and year under one condition. FinanzkontenMitStatus
 * rewrites each financial account's status from the year's bookings against 999. The button
 * handlers only check, show messages and put the chosen account into the data connection. They
 * return the token the window closes with, or empty to stay open.
 */
#include "accounts/Kontenwahl.h"

#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QSet>

namespace zv {

namespace {
const QString Eroeffnet = QStringLiteral("eröffnet");
const QString NichtEroeffnet = QStringLiteral("nicht eröffnet");

// The condition is spliced into the SQL as text and must contain exactly one placeholder, which
// becomes parameter 3; the callers pass only literals.
QList<KontoZeile> kontenLesen(TForm_DataCon& dc, const char* bedingung, int wert) {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::kontoSpalten() +
                                QStringLiteral(" FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND ") +
                                QLatin1String(bedingung) + QStringLiteral(" ORDER BY KONTONUMMER ASC"))
                                   .toStdString());
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  q.bind(3, wert);
  QList<KontoZeile> l;
  while (q.executeStep()) l << tabellen::kontoAus(q);
  return l;
}
}  // namespace

QList<KontoZeile> FinanzkontenMitStatus(TForm_DataCon& dc) {
  SQLite::Database& db = dc.db();
  QSet<int> mitEroeffnung;
  {
    // Any booking against 999 counts, whatever its voucher, so archived copies and reversals also
    // mark the account opened.
    SQLite::Statement q(db,
                        "SELECT DISTINCT FINANZKONTONUMMER FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? "
                        "AND GEGENKONTONUMMER = 999");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    while (q.executeStep()) mitEroeffnung.insert(q.getColumn(0).getInt());
  }
  QList<KontoZeile> konten = kontenLesen(dc, "KONTONUMMER < ?", 200);
  Transaktion t(db);
  SQLite::Statement upd(db, "UPDATE QELZV_KONTENPLAN_LIVE SET STATUS = ? WHERE SCHLUESSEL = ?");
  for (KontoZeile& k : konten) {
    const QString status = mitEroeffnung.contains(k.KONTONUMMER) ? Eroeffnet : NichtEroeffnet;
    // Only statuses that differ are written; reset() lets the one prepared statement be bound
    // again for each row.
    if (k.STATUS == status) continue;
    k.STATUS = status;
    upd.reset();
    upd.bind(1, status.toStdString());
    upd.bind(2, static_cast<int64_t>(k.SCHLUESSEL));
    upd.exec();
  }
  t.commit();
  return konten;
}

int finanzkontoStartzeile(const QList<KontoZeile>& konten, int IntegerAktFinKto) {
  // A number below 100 means there is no current account. Such a number, or one not in the list,
  // starts on row 0; an empty list gives -1.
  if (IntegerAktFinKto >= 100)
    for (int i = 0; i < konten.size(); ++i)
      if (konten[i].KONTONUMMER == IntegerAktFinKto) return i;
  return konten.isEmpty() ? -1 : 0;
}

QString FinanzkontoBebuchen(TForm_DataCon& dc, const KontoZeile& konto) {
  if (konto.STATUS == NichtEroeffnet) {
    if (!dc.meldungen().frage(QStringLiteral("Das Konto \"") + QString::number(konto.KONTONUMMER) +
                              QLatin1Char(' ') + konto.KONTENBEZEICHNUNG +
                              QStringLiteral("\" ist noch nicht eröffnet. Möchten Sie das Konto jetzt eröffnen?")))
      return {};
    // An account that is not opened is handed over through the transfer fields for opening; the
    // current account stays unchanged.
    dc.IntegerUebergabeKto = konto.KONTONUMMER;
    dc.StringUebergabeKtoBezeichnung = konto.KONTENBEZEICHNUNG;
    return QStringLiteral("FinKto_Wechsel_Kto_Eröffnen");
  }
  dc.IntegerAktFinKto = konto.KONTONUMMER;
  dc.StringAktFinKtoBez = konto.KONTENBEZEICHNUNG;
  return QStringLiteral("FinKto_Wechsel_Kto_Bebuchen");
}

QList<KontoZeile> GegenkontenLesen(TForm_DataCon& dc, bool nachKontenpflege) {
  // With "<>" only the account being booked is left out, so 999 stays in the list.
  return nachKontenpflege ? kontenLesen(dc, "KONTONUMMER < ?", 999)
                          : kontenLesen(dc, "KONTONUMMER <> ?", dc.IntegerAktFinKto);
}

QString GegenkontoUebernehmen(TForm_DataCon& dc, const KontoZeile& konto) {
  // Only financial accounts are blocked by their status; the status of a nominal account is
  // ignored.
  if (konto.KONTONUMMER < 200 && konto.STATUS == NichtEroeffnet) {
    dc.meldungen().info(QStringLiteral(
        "Beim ausgewählten Konto handelt es sich um ein Finanzkonto, das noch nicht eröffnet ist.\r\rKlicken Sie auf "
        "den Button \"Finanzkonto eröffnen\" um den Eröffnungsbestand des Kontos festzulegen.\r\rDanach kann das "
        "Konto bebucht werden."));
    return {};
  }
  dc.IntegerUebergabeKto = konto.KONTONUMMER;
  dc.StringUebergabeKtoBezeichnung = konto.KONTENBEZEICHNUNG;
  return QStringLiteral("Konto_Auswaelen_Kto_Übernahme");
}

QString GegenkontoFinanzkontoEroeffnen(TForm_DataCon& dc, const KontoZeile& konto) {
  // The range is checked before the status, so a nominal account always gets this message.
  if (konto.KONTONUMMER >= 200) {
    dc.meldungen().info(
        QStringLiteral("Das aufgerufene Konto kann nicht eröffnet werden, da es sich um kein Finanzkonto handelt"));
    return {};
  }
  if (konto.STATUS == Eroeffnet) {
    dc.meldungen().info(QStringLiteral(
        "Das aufgerufene Konto kann nicht eröffnet werden, da es bereits eröffnet ist.\r\rWenn Sie den "
        "Eröffnungsbetrag anpassen möchten, rufen Sie das Finanzkonto auf und klicken Sie im Buchungsrollbalken auf "
        "die Eröffnungsbuchung (erste Buchung ganz oben) und wählen Sie anschließend den Punkt \"Buchung ändern\" "
        "bzw. \"Buchung stornieren\"."));
    return {};
  }
  dc.IntegerUebergabeKto = konto.KONTONUMMER;
  dc.StringUebergabeKtoBezeichnung = konto.KONTENBEZEICHNUNG;
  return QStringLiteral("Konto_Auswaelen_Kto_Eröffnen");
}

}  // namespace zv
