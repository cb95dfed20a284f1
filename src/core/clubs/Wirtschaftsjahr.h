#pragma once
// The club's fiscal year: the month it begins is kept in every chart row of a club-year
// (GEAENDERT_VON); booking year Y runs from that month in Y to the day before it in Y+1.
#include <QDate>
#include <QString>
#include <QStringList>

namespace zv {

class TForm_DataCon;

const QStringList& monatsnamen();  // "Januar" … "Dezember"
// First and last day of booking year `jahr` for a start month; false for an unknown name.
bool wirtschaftsjahrGrenzen(const QString& monat, int jahr, QDate& beginn, QDate& ende);

// Reads (or first sets to "Januar") the current club-year's start month and sets
// StringWirtschaftsJahrMonat, WirtschaftsJahresbegin and WirtschaftsJahresende.
void JahresAnfang_JahresEnde_Setzen(TForm_DataCon& dc);
// The date with this day and month inside the current fiscal year; 01.01.1901 when none.
QDate DatumErmittlen(const TForm_DataCon& dc, const QString& StringTag, const QString& StringMonat);
inline const QDate KeinDatum{1901, 1, 1};
void Wirtschaftsjahr_in_Kontenplan_Live_Schreiben(TForm_DataCon& dc, const QString& StringMonat);
// Moves the dates of the current club-year's bookings into the current fiscal year.
void Jahr_in_Buchungshistorie_anpassen(TForm_DataCon& dc);

// The fiscal-year dialog's OK: refused (with its message) while the current year holds
// locked bookings; otherwise month, bounds and booking dates change together.
bool WirtschaftsjahrAendern(TForm_DataCon& dc, const QString& monat);

}  // namespace zv
