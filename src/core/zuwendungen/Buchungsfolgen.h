#pragma once
// What a change, reversal or deletion of a booking does to the receipts that confirm it:
// the receipt no longer matches the books, so it is cancelled in the same transaction,
// with the reason naming the event and the day. A changed booking keeps its donor, its
// exclusion and the number of the receipt it came from, so that it can be confirmed anew
// under a new number, never twice.
#include <QString>
#include <QStringList>

namespace zv {
class TForm_DataCon;
}

namespace zv::zuwendungen {

enum class Buchungsvorgang { Aendern, Stornieren, Loeschen };

// For the question before the event: which receipt confirms the booking and what will
// happen to it. Empty when no standing receipt confirms it.
QString buchungsHinweis(TForm_DataCon& dc, qint64 buchung, Buchungsvorgang v);
// Inside the caller's transaction: cancels every standing receipt that confirms the booking
// ("Buchung geändert am …"). Returns their numbers.
QStringList bestaetigungenAufheben(TForm_DataCon& dc, qint64 buchung, Buchungsvorgang v);
// After a change, inside its transaction: the new booking takes over donor and exclusion of
// the old one and the number of the receipt it came from (`herkunft`, else the old one's).
void zuordnungUebernehmen(TForm_DataCon& dc, qint64 alt, qint64 neu, const QString& herkunft);
// The receipt a booking came from by a change, if any: its number.
QString herkunftDerBuchung(TForm_DataCon& dc, qint64 buchung);

}  // namespace zv::zuwendungen
