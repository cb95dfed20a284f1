#pragma once
// What the review tells about a statement beyond its lines: the financial account proposed
// for it, its lines in the order of the booking date, the entries that overlapping
// statements of one file hold twice, and the count of lines booked already.
#include "import/Kontoauszugimport.h"

#include <QSet>

namespace zv::import {

// A cash box (by its name, see jahresabschluss::istKasse) among the opened financial accounts.
bool istKassenkonto(TForm_DataCon& dc, int konto);
// Why a statement of the bank account `iban` cannot go into the cash box `konto`.
QString kasseMeldung(TForm_DataCon& dc, int konto, const QString& iban);
// The account proposed for a statement of `iban` (empty: the file names none) that is not
// linked yet: `gewaehlt` when it fits, else the first opened account that does; never a cash
// box, never an account linked to another IBAN. When none fits: `gewaehlt` unless it is a
// cash box (the review then says why it does not fit), else 0.
int kontoVorschlag(TForm_DataCon& dc, const QString& iban, int gewaehlt);

// Every line of the file, by booking date; lines of one day in the file's order.
QList<const Auszugszeile*> zeilenNachDatum(const Leseergebnis& gelesen);
// The lines that an earlier statement of the same file holds too (statements that overlap),
// known by the bank reference, else by the line key.
QSet<const Auszugszeile*> wiederholteZeilen(const Leseergebnis& gelesen);
// Counts the rows the account holds already (sure and possible), for the reconciliation.
void gebuchteZaehlen(Abgleich& a, const QList<Importposten>& posten);
// "(… zählen einmal; … außerhalb …)" after the sum, and the line about booked rows (empty
// when none).
QString summenZusatz(const Abgleich& a);
QString gebuchtText(const Abgleich& a);

}  // namespace zv::import
