#pragma once
// The program's fixed number, date and time formats: decimal comma, thousands point
// when shown (never when read), dates "dd.mm.yyyy", times "hh:nn", "1.234,56 €".
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <string_view>

namespace zv {

// Round half to even on the scaled double, so 0,025 -> 0,02 and 0,035 -> 0,04
// (0,035 * 100 is a hair above 3,5 in binary) and 1,005 -> 1.
double rundeCent(double wert);
double rundeVierStellen(double wert);
// Whole cents of an amount, half to even (transfer matching compares these).
qint64 inCent(double wert);

// "1.234,56" with thousands points and the given decimals.
QString formatZahl(double wert, int nachkomma = 2, bool tausenderpunkt = true);
QString formatBetrag(double wert);            // "#,##0.00"
QString formatBetragVorzeichen(double wert);  // "+#,##0.00;-#,##0.00"
QString formatWaehrung(double wert);          // "1.234,56 €" / "-1.234,56 €"
// Reads "1234,5", "-12", " 3,25 "; no thousands separators, no exponent.
std::optional<double> parseZahl(const QString& text);

QString formatDatum(const QDate& datum);      // "dd.mm.yyyy", empty for an invalid date
QString formatZeit(const QTime& zeit);        // "hh:nn"
// Reads d.m.yyyy with one or two digit day and month; nullopt when no valid date.
std::optional<QDate> parseDatum(const QString& text);

// ISO forms used in the database.
QString datumDb(const QDate& d);              // "yyyy-MM-dd" or empty
QDate datumAusDb(const QString& s);
// The same from the bytes of a stored value (UTF-8), without a detour through QString for
// the usual "yyyy-MM-dd".
QDate datumAusDb(std::string_view s);
QString zeitDb(const QTime& t);               // "HH:mm:ss" or empty
QTime zeitAusDb(const QString& s);
QTime zeitAusDb(std::string_view s);  // the same from the bytes of a stored value

}  // namespace zv
