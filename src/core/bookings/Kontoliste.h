#pragma once
// The rows of the financial account's list, kept between two showings. Saving a booking
// changes one or two rows of a list of thousands: instead of reading every row again, the
// kept list reads only the rows a change names and carries the running balance on from the
// first of them. The kept list is used only while the database is exactly as it left it,
// apart from changes that named their rows; any other change (another statement on the
// connection, another connection, a rolled-back transaction) makes the next showing read
// every row.
#include "bookings/Listenzeilen.h"
#include "data/Zeilen.h"

#include <QList>
#include <optional>

namespace zv {

class TForm_DataCon;

namespace kontoliste {

struct Zeilen {
  Listenzeilen zeilen;  // the live rows of the account in the list's order
  double saldo = 0;            // the running balance after the last row
};

// Inside the caller's transaction: the current account's rows in the order of
// dc.StringAktSort (`sortierung`, the ORDER BY list), each with its running balance as
// TOT_LINE. The rows whose stored value differs are written by `merken`.
Zeilen lesen(TForm_DataCon& dc, const QString& sortierung);
// After the caller's transaction committed: the database state the rows of `lesen` belong to.
// `obersteEbene`: the transaction was not part of a larger one (which could still roll back).
// There the changed balances are left to the data module's pending write
// (`TForm_DataCon::nachtragVormerken`), which every other user of the connection waits for;
// inside a larger transaction they are written at once, as part of it.
void merken(TForm_DataCon& dc, bool obersteEbene);

// Writes about `zeilen` rows of the balances the last showing left pending, each part
// committed on its own, so that the window's idle time is never taken for long; every other
// user of the connection still finds the rest written first. True while some are pending.
bool nachtragTeilweise(TForm_DataCon& dc, int zeilen);

// The rows of the list from `anker` on (its value in the order's first column or later, the
// opening booking left out) when the kept list is current; otherwise nothing.
std::optional<QList<BuchungZeile>> abAnker(TForm_DataCon& dc, const QString& sortierung, const BuchungZeile& anker);

// A change of bookings by a caller that knows every key it writes. Made before the change's
// transaction starts; `abschliessen` after its commit.
class Aenderung {
 public:
  explicit Aenderung(TForm_DataCon& dc);
  void schluessel(qint64 k) { m_schluessel << k; }
  // The change wrote rows it cannot name: the next showing reads everything.
  void unbekannt() { m_aktuell = false; }
  void abschliessen();

 private:
  TForm_DataCon& m_dc;
  bool m_aktuell;
  QList<qint64> m_schluessel;
};

// True when a transaction is open on the connection.
bool inTransaktion(TForm_DataCon& dc);

}  // namespace kontoliste
}  // namespace zv
