#pragma once
// A file with the statements of several bank accounts (a bank's export of all accounts):
// the statements of the account being imported into are offered, the others named and left
// for their own import.
#include "import/Kontoauszug.h"

namespace zv {
class TForm_DataCon;
}

namespace zv::import {

struct Kontenauswahl {
  QStringList konten;     // the file's bank accounts, each once; empty when it has one or none
  QString bankkonto;      // whose statements go into the financial account; empty: all of them
  QStringList zurWahl;    // the financial account is linked to none: the file's accounts linked nowhere else
  QString fehler;         // no statement of the file belongs to the financial account
};
// For financial account `konto`: by its link (IBAN, bank code/account number or e-mail address)
// or, unlinked, the only account of the file that is not linked to another one.
Kontenauswahl kontenDerDatei(TForm_DataCon& dc, const Leseergebnis& gelesen, int konto);
// Keeps only the statements of `bankkonto` and returns the other accounts, each once.
QStringList nurBankkonto(Leseergebnis& gelesen, const QString& bankkonto);
// "Die Datei enthält auch Auszüge …": the note on the accounts left out.
QString andereKontenHinweis(const QStringList& andere);
// When several remain to choose from: the message of the command line, which cannot ask.
QString kontenWahlMeldung(const QStringList& zurWahl, int konto);

}  // namespace zv::import
