#pragma once
// The two account pickers without their windows: the financial accounts with their status
// rebuilt from the opening bookings, and the checks of the buttons.
#include "data/Zeilen.h"

#include <QList>
#include <QString>

namespace zv {

class TForm_DataCon;

// Financial accounts of the current year (below 200) with "eröffnet" exactly when the year
// holds an opening booking of the account (archived and reversal rows count); changed
// statuses are written without change-log records.
QList<KontoZeile> FinanzkontenMitStatus(TForm_DataCon& dc);
// Row to start on: the current financial account, else the first.
int finanzkontoStartzeile(const QList<KontoZeile>& konten, int IntegerAktFinKto);

// "Finanzkonto bebuchen / eröffnen": the token to close with, or empty to stay (the
// question for an account that is not opened was answered "Nein").
QString FinanzkontoBebuchen(TForm_DataCon& dc, const KontoZeile& konto);

// The counter-account picker's list: every account of the year but the financial
// account being booked (999 included); after chart maintenance all accounts below 999.
QList<KontoZeile> GegenkontenLesen(TForm_DataCon& dc, bool nachKontenpflege = false);
// "Gegenkonto übernehmen" / "Finanzkonto eröffnen": the token to close with, or empty
// to stay (after a message).
QString GegenkontoUebernehmen(TForm_DataCon& dc, const KontoZeile& konto);
QString GegenkontoFinanzkontoEroeffnen(TForm_DataCon& dc, const KontoZeile& konto);

}  // namespace zv
