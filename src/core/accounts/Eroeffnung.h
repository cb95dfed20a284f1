#pragma once
// Opening a financial account: the opening booking against 999, changing its amount
// while it is not locked, and correcting a locked one by archived copy and reversal.
#include <QString>
#include <optional>

namespace zv {

class TForm_DataCon;

// "250-" counts as -250; the amount is rounded to cents, half to even.
std::optional<double> eroeffnungsbetragLesen(const QString& text);
// Shortest form with decimal comma: 150 -> "150", 150,5 -> "150,5", -250 -> "-250".
QString kurzeZahl(double wert);
QString ungueltigerWert(const QString& text);  // the message for an unreadable amount
// The message for an amount that cannot be taken (unreadable or too large), or empty.
QString eroeffnungsbetragFehler(const QString& text);

// Sets the account "eröffnet" (no change-log record) and writes its opening booking.
// Returns the booking's key. One transaction. The carry-forward leaves TOT_LINE empty.
qint64 Kontoeroeffnung(TForm_DataCon& dc, int konto, const QString& bezeichnung, double betrag,
                       bool mitSaldo = true);
// Mode "Ändern": only the amount of the (unlocked) opening booking changes.
void EroeffnungAendern(TForm_DataCon& dc, qint64 schluessel, double betrag);
// Corrects the live opening booking `schluessel` to `betrag`: an archived copy and its
// reversal (both hidden by STORNOSCHLUESSEL), the live row updated in place and locked
// again in the user's name. One transaction.
void Eroeffnung_Stornieren(TForm_DataCon& dc, qint64 schluessel, double betrag);

}  // namespace zv
