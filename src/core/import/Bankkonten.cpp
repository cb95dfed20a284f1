/*
 * Decides which statements of a file holding several bank accounts belong to a financial account,
 * and words the messages about it. kontenDerDatei gathers the file's distinct accounts. It then
 * either looks for the account linked to `konto`, or, when `konto` is unlinked, narrows the list
 * to accounts not linked to another financial account of the club. nurBankkonto then removes the
 * other accounts' statements from the read result. Accounts are compared with gleichesKonto tried
 * in both directions.
 */
#include "import/Bankkonten.h"

#include "data/Unit_DataCon.h"
#include "import/Kontoauszugimport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::import {
namespace {

// Trying both directions makes the comparison independent of argument order.
bool gleich(const QString& a, const QString& b) { return gleichesKonto(a, b) || gleichesKonto(b, a); }

// Example: {A, B, C} gives "A, B und C"; one element is returned alone, an empty list gives an
// empty text.
QString aufzaehlung(const QStringList& l) {
  if (l.size() <= 1) return l.join(QString());
  return l.mid(0, l.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + l.last();
}

}  // namespace

Kontenauswahl kontenDerDatei(TForm_DataCon& dc, const Leseergebnis& gelesen, int konto) {
  Kontenauswahl r;
  for (const Kontoauszug& a : gelesen.auszuege) {
    // A statement without an account number adds no account to the list.
    if (a.iban.isEmpty()) continue;
    bool bekannt = false;
    // Every stored entry equal to this IBAN is visited, with no early break.
    for (QString& k : r.konten) {
      if (!gleich(k, a.iban)) continue;
      bekannt = true;
      if (k.contains(QLatin1Char('/')) && !a.iban.contains(QLatin1Char('/'))) k = a.iban;  // an IBAN names it better
    }
    if (!bekannt) r.konten << a.iban;
  }
  // With one account or none, the lists are cleared and bankkonto stays empty, meaning all
  // statements belong to `konto`.
  if (r.konten.size() <= 1) {
    r.konten.clear();
    return r;
  }
  const QString gespeichert = kontoIban(dc, konto);
  // A linked `konto` decides alone: the matching account (the last if several match) is taken.
  // With no match it is an error, and zurWahl stays empty either way.
  if (!gespeichert.isEmpty()) {
    for (const QString& k : r.konten)
      if (gleich(gespeichert, k)) r.bankkonto = k;
    if (r.bankkonto.isEmpty())
      r.fehler = QStringLiteral("Die Datei enthält Auszüge der Bankkonten %1, aber keinen des Bankkontos %2, das mit "
                                "dem Finanzkonto %3 verknüpft ist.\r\rEs wurde nichts importiert.")
                     .arg(aufzaehlung(r.konten), gespeichert)
                     .arg(konto);
    return r;
  }
  // Accounts linked to another financial account belong there.
  QStringList anderswo;
  // Reads the accounts the same club has linked to any other financial account.
  SQLite::Statement st(dc.db(),
                       "SELECT IBAN FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ? AND FINANZKONTONUMMER <> ? AND "
                       "IBAN IS NOT NULL AND IBAN <> ''");
  st.bind(1, dc.StringAktVereinsNummer.toStdString());
  st.bind(2, konto);
  while (st.executeStep()) anderswo << QString::fromStdString(st.getColumn(0).getString());
  for (const QString& k : r.konten) {
    bool verknuepft = false;
    for (const QString& a : anderswo) verknuepft = verknuepft || gleich(a, k);
    if (!verknuepft) r.zurWahl << k;
  }
  // One remaining account is taken. Several leave bankkonto empty with zurWahl for the caller.
  // None is an error.
  if (r.zurWahl.size() == 1) r.bankkonto = r.zurWahl.first();
  if (r.zurWahl.isEmpty())
    r.fehler = QStringLiteral("Die Datei enthält Auszüge der Bankkonten %1. Sie sind alle mit anderen Finanzkonten "
                              "verknüpft; bitte importieren Sie die Datei dort.\r\rEs wurde nichts importiert.")
                   .arg(aufzaehlung(r.konten));
  return r;
}

// A statement without an IBAN is always dropped and named "ohne Kontoangabe". The names are
// deduplicated with the same symmetric comparison.
QStringList nurBankkonto(Leseergebnis& gelesen, const QString& bankkonto) {
  QStringList andere;
  QList<Kontoauszug> behalten;
  for (const Kontoauszug& a : gelesen.auszuege) {
    if (!a.iban.isEmpty() && gleich(a.iban, bankkonto)) {
      behalten << a;
      continue;
    }
    const QString name = a.iban.isEmpty() ? QStringLiteral("ohne Kontoangabe") : a.iban;
    bool schon = false;
    for (const QString& x : andere) schon = schon || gleich(x, name);
    if (!schon) andere << name;
  }
  gelesen.auszuege = behalten;
  return andere;
}

QString andereKontenHinweis(const QStringList& andere) {
  if (andere.isEmpty()) return {};
  return QStringLiteral("Die Datei enthält auch Auszüge %1 %2. Sie gehören nicht zu diesem Finanzkonto und werden "
                        "hier nicht importiert; bitte importieren Sie sie in das Finanzkonto ihres Bankkontos.")
      .arg(andere.size() == 1 ? QStringLiteral("des Bankkontos") : QStringLiteral("der Bankkonten"), aufzaehlung(andere));
}

QString kontenWahlMeldung(const QStringList& zurWahl, int konto) {
  return QStringLiteral("Die Datei enthält Auszüge der Bankkonten %1. Das Finanzkonto %2 ist noch mit keinem "
                        "Bankkonto verknüpft, daher ist nicht klar, welche Auszüge dorthin gehören. Bitte importieren "
                        "Sie die Datei einmal im Programm und wählen Sie dort das Bankkonto.\r\rEs wurde nichts "
                        "importiert.")
      .arg(aufzaehlung(zurWahl))
      .arg(konto);
}

}  // namespace zv::import
