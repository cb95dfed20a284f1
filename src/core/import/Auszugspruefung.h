#pragma once
// A statement checked without booking: read as the import reads it, with the review's
// rows (duplicates, proposals, voucher numbers) and the reconciliation, written as
// semicolon-separated text. Reads the database only.
#include "import/Bankkonten.h"
#include "import/Kontoauszugimport.h"

namespace zv::import {

struct Auszugspruefung {
  QString fehler;  // German; the statement could not be checked (bad file, wrong account)
  Leseergebnis gelesen;
  Kontozuordnung zuordnung;
  int konto = 0;
  QString kontoBezeichnung;
  QStringList andereKonten;  // bank accounts of the file whose statements were left out
  QList<Importposten> posten;
  Abgleich abgleich;
};

// The program state must name club and year (fiscal-year bounds, sphere count, sort order);
// `konto` is the financial account the statement is checked against. A CSV file is read
// with the mapping remembered for its layout, else with a preset that fits.
Auszugspruefung auszugOhneBuchen(TForm_DataCon& dc, const QByteArray& daten, const QString& dateiname, int konto);

// One row per statement line (booking date, value date, amount, other party, IBAN, BIC,
// purpose, bank reference, batch index, duplicate of, outside the booking year, proposed
// counter account and split), then the balances and the reconciliation. CR LF line ends.
QString pruefungAlsCsv(const Auszugspruefung& p, bool vierBereiche);

}  // namespace zv::import
