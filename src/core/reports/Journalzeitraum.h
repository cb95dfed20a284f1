#pragma once
// The period dialogs of the journals and balance lists: date entry, the choice of rows,
// opening and closing balances, the report token and the period heading.
#include "reports/Berichtsaufruf.h"

#include <QDate>
#include <QList>
#include <QPair>

namespace zv {

enum class Journalart { FinanzJournal, SachJournal, FinanzSalden, SachSalden };

struct Zeitraum {
  QDate von, bis;
};
// The current fiscal year.
Zeitraum standardZeitraum(const TForm_DataCon& dc);

extern const QString ZeitraumDatumsmeldung;
// "In den … Salden kann das Startdatum nicht geändert werden." (balance lists only)
QString startdatumGesperrtMeldung(Journalart art);

// Leaving a period field: the first two characters are the day, the next two the month,
// completed inside the fiscal year. On failure `meldung` is set and `datum` is the
// field's default (fiscal-year start for the start field, end for the end field).
struct Zeitraumdatum {
  QDate datum;
  QString meldung;
};
Zeitraumdatum zeitraumDatumVerlassen(const TForm_DataCon& dc, const QString& text, bool startfeld);

// A financial journal gets balances when its period starts after the fiscal-year start.
bool saldenGewuenscht(const TForm_DataCon& dc, Journalart art, const QDate& von);

// Whole cents, halves to the even neighbour, of an amount in ten-thousandths.
qint64 aufCentGerundet(qint64 zehntausendstel);
// Sets TOT_LINE (balance before the period) and TOT_TOTAL (balance at its end) on every
// listed booking of the financial account in the period; sums exact, rounded to cents.
void Eroeffnung_und_Schlussbestaende_berechnen(TForm_DataCon& dc, int konto, const Zeitraum& z);

// The accounts of the dialog's grid: number and name.
QList<QPair<int, QString>> kontenauswahl(TForm_DataCon& dc, Journalart art);

struct Journalwahl {
  Journalart art = Journalart::FinanzJournal;
  Zeitraum zeitraum;
  bool mitDetails = true;
  bool alleKonten = true;  // false: the one account `konto` (journals only)
  int konto = 0;
};
// What a report button does: balances where wanted, the bookings to print, the token in
// StringAbbruchSteuerung and the period heading in the club record.
berichte::Abfrage journalVorbereiten(TForm_DataCon& dc, const Journalwahl& w);
// The bookings of a choice, without side effects.
berichte::Abfrage journalAbfrage(const TForm_DataCon& dc, const Journalwahl& w);
QString journalToken(const TForm_DataCon& dc, const Journalwahl& w);
// The bookings a template of the report folder is shown with when no dialog chose them (the
// designer's preview): the whole fiscal year, in the order the template's report expects.
berichte::Abfrage vorschauAbfrage(const TForm_DataCon& dc, const QString& vorlage);
// "dd.mm.yyyy bis dd.mm.yyyy" into DEFCHAR1 of the current club.
void zeitraumkopfSchreiben(TForm_DataCon& dc, const Zeitraum& z);

}  // namespace zv
