/*
 * Sets up the statement import tests: a club-year with accounts of every kind, statement lines
 * built field by field, and CAMT.053 files written as text. `vereinsjahrMitKonten` leaves the data
 * connection ready to book on the giro account. `zeile` and `ergebnis` produce a read result
 * without going through a file, while `camt` and `ntry` give XML for the reader. `alleAuf` then
 * completes the rows that the import could not assign.
 */
#pragma once
// The import tests' club and statements: a club-year with a cash box and a giro account,
// statement lines and small CAMT files written for the test.
#include "Auszugsdateien.h"
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "clubs/Wirtschaftsjahr.h"
#include "import/Kontoauszug.h"
#include "import/Kontoauszugimport.h"

#include <QFile>
#include <QtTest>

namespace zv::test::importdaten {
using namespace zv::import;

// Reads a stored statement file from the import fixtures; the test run stops if it is missing.
inline QByteArray fixture(const QString& name) { return auszugsdatei(name); }
using zv::test::euro;

// Club 7, year 2024, four spheres: 100 Kasse and 110 Girokonto (1.000,00) opened, 120 not,
// 200 Beiträge (I), 210 Spenden (I), 289 Sportkurse (Z), 500 Sportgeräte (W), 600 Bankgebühren (A),
// 999; booking on 110.
inline void vereinsjahrMitKonten(test::Umgebung& u) {
  TForm_DataCon& dc = u.gestartet();
  test::vereinsjahr(dc, "7", 2024);
  dc.StringBenutzerName = "Kassierer";
  dc.StringWirtschaftsJahrMonat = "Januar";
  dc.BooelanVierBereiche = true;
  // Every account below 200 is inserted as "nicht eröffnet", and only 100 and 110 are opened
  // afterwards, so 120 stays unopened.
  for (auto [n, name, kurz] : {std::tuple{100, "Kasse", "F"}, {110, "Girokonto", "F"}, {120, "Sparbuch", "F"},
                               {200, "Beiträge", "I"}, {210, "Spenden", "I"}, {289, "Sportkurse", "Z"},
                               {500, "Sportgeräte", "W"},
                               {600, "Bankgebühren", "A"}, {999, "Kontoeröffnung", "S"}}) {
    KontoZeile k = test::konto(dc, n, name, kurz);
    if (n < 200) k.STATUS = "nicht eröffnet";
    tabellen::einfuegen(dc.db(), k);
  }
  JahresAnfang_JahresEnde_Setzen(dc);
  // Cash opens at 0 and giro at 1000, so a statement's 1000.00 opening balance matches the giro
  // account.
  Kontoeroeffnung(dc, 100, "Kasse", 0);
  Kontoeroeffnung(dc, 110, "Girokonto", 1000);
  dc.IntegerAktFinKto = 110;
  dc.StringAktFinKtoBez = "Girokonto";
  dc.StringAktSort = "SCHLUESSEL";
  dc.StringVerarbeitungsStatus = "neu";
}

inline Auszugszeile zeile(const QString& datum, qint64 cent, const QString& name, const QString& iban, const QString& zweck,
                   const QString& referenz = {}) {
  Auszugszeile z;
  // The date must be ISO ("2024-02-01"); any other form yields an invalid QDate.
  z.buchungstag = QDate::fromString(datum, Qt::ISODate);
  // The amount is given in cents and converted with euro(), so -1250 stands for -12,50.
  z.betrag = euro(cent);
  z.name = name;
  z.iban = iban;
  z.zweck = zweck;
  z.referenz = referenz;
  return z;
}

// All lines go into one statement of one result.
inline Leseergebnis ergebnis(const QList<Auszugszeile>& zeilen) {
  Leseergebnis r;
  Kontoauszug a;
  a.zeilen = zeilen;
  r.auszuege << a;
  return r;
}


// A CAMT.053 statement of account DE45120300001234567890 with the given entries and balances.
inline QByteArray camt(const QString& eintraege, const QString& anfang = QStringLiteral("1000.00"),
                const QString& ende = QStringLiteral("1000.00")) {
  // The opening and closing balances are both credit balances dated the first and last of February
  // 2024, and `eintraege` is inserted unchanged between them.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt><Stmt>"
             "<Id>S1</Id><Acct><Id><IBAN>DE45120300001234567890</IBAN></Id></Acct>\n"
             "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">%1</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
             "<Dt><Dt>2024-02-01</Dt></Dt></Bal>\n"
             "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">%2</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
             "<Dt><Dt>2024-02-29</Dt></Dt></Bal>\n%3\n</Stmt></BkToCstmrStmt></Document>\n")
      .arg(anfang, ende, eintraege)
      .toUtf8();
}
inline QString ntry(const QString& betrag, const QString& kennung, const QString& ref, const QString& details = {},
             const QString& storno = {}) {
  // `kennung` fills the credit/debit indicator (CRDT or DBIT). The reversal indicator sits right
  // after it and is written only when `storno` is non-empty.
  return QStringLiteral("<Ntry><Amt Ccy=\"EUR\">%1</Amt><CdtDbtInd>%2</CdtDbtInd>%5<Sts><Cd>BOOK</Cd></Sts>"
                        "<BookgDt><Dt>2024-02-01</Dt></BookgDt><AcctSvcrRef>%3</AcctSvcrRef>%4</Ntry>\n")
      .arg(betrag, kennung, ref, details, storno.isEmpty() ? QString() : QStringLiteral("<RvslInd>%1</RvslInd>").arg(storno));
}

// Fills every row's counter account as a user would.
inline void alleAuf(const Importstand& s, QList<Importposten>& posten, const QString& konto) {
  // Rows that already carry a counter account are left alone; a non-empty message from
  // gegenkontoSetzen fails the test and stops the loop.
  for (Importposten& p : posten)
    if (p.gegenkonto == 0) {
      QCOMPARE(gegenkontoSetzen(s, p, konto), QString());
    }
}

}  // namespace zv::test::importdaten
