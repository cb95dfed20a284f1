#pragma once
// Booking years of a club: a new year with its chart and the balances carried forward,
// opening a year, deleting a year or a whole club.
#include <QList>
#include <QString>
#include <optional>

namespace zv {

class TForm_DataCon;

// The years that have a chart, newest first or oldest first.
QList<int> vereinsjahre(TForm_DataCon& dc, bool neuesteZuerst);

// --- new year
QString jahrVorschlag(const QList<int>& jahreAufsteigend);  // last + 1, "1" without years
// The message for a refused year text, or empty.
QString neuesJahrPruefen(const QString& text, const QList<int>& jahre);
// Row of the source year to preselect: the year before the new one, else the newest.
int quelljahrZeile(const QList<int>& jahreAufsteigend, int neuesJahr);
struct Saldenwahl {
  bool moeglich = false;  // enabled and checked
  QString text;
};
Saldenwahl saldenwahl(std::optional<int> quelljahr, int neuesJahr);  // nullopt: "Nein" chosen

// Creates year `neuesJahr` with the chart of `quelljahr` (statuses not copied) or, without
// a source year, from the club-type template `auswahl`; with `salden` the balances of the
// year before are carried forward (a refusal keeps the year). Chart and opening bookings
// are one transaction: a failure leaves neither, and throws. The year on screen stays
// current: only opening the new year in the year switch changes it. False (with its
// message) when no template was chosen.
bool NeuesJahrAnlegen(TForm_DataCon& dc, int neuesJahr, std::optional<int> quelljahr, const QString& auswahl,
                      bool salden);
// Carries the closing balances of N-1 into opening bookings of N (N becomes the current
// year). All accounts or none: false (with its message) when refused.
bool Bestanduebernahme(TForm_DataCon& dc, int IntegerNeuesJahr, bool BooelanAktualisierung);

// --- year switch
// "ausgewähltes Jahr öffnen": the year becomes current with its lowest opened account.
void JahrOeffnen(TForm_DataCon& dc, int jahr);
int niedrigstesEroeffnetesKonto(TForm_DataCon& dc);

// --- deletion
enum class Loeschung { Abgelehnt, JahrGeloescht, VereinGeloescht };
// The year of the current club; the confirmation must be the year's text.
Loeschung JahrLoeschen(TForm_DataCon& dc, int jahr, const QString& bestaetigung);
// Any club; the confirmation must be its number.
Loeschung VereinLoeschen(TForm_DataCon& dc, const QString& nummer, const QString& bestaetigung);

}  // namespace zv
