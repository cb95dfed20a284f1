/*
 * Handles the opening booking of a financial account against counter-account 999: reading and
 * checking the amount typed for it, writing the booking, changing its amount, and correcting it by
 * archived copy plus reversal. The three writers each open a Transaktion and commit only as their
 * last step. Each one also calls kontosaldoPruefen with the new amount and laufendeSaldenPruefen
 * after its write, so the commit is reached only when both calls return. The text helpers are
 * shared by the opening dialog: eroeffnungsbetragFehler gives the message exactly when
 * eroeffnungsbetragLesen gives no value.
 */
#include "accounts/Eroeffnung.h"

#include "bookings/Buchungen.h"

#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>

namespace zv {

std::optional<double> eroeffnungsbetragLesen(const QString& text) {
  const std::optional<double> wert = betragLesen(text);
  // The amount is rounded before the range check, so the value checked is the same value that is
  // returned.
  if (!wert || !betragImBereich(rundeCent(*wert))) return std::nullopt;
  return rundeCent(*wert);
}

QString eroeffnungsbetragFehler(const QString& text) {
  // Makes the same two checks in the same order as eroeffnungsbetragLesen, so a text is either
  // accepted there or gets a message here, never both.
  const std::optional<double> wert = betragLesen(text);
  if (!wert) return ungueltigerWert(text);
  if (!betragImBereich(rundeCent(*wert))) return QString::fromUtf8(GeldGrenzeMeldung);
  return {};
}

QString kurzeZahl(double wert) {
  QString t = formatZahl(wert, 2, false);
  // Zeros are stripped only after a comma, so "100" keeps its zeros. Trace: 150.5 gives "150,50",
  // then "150,5"; 150 gives "150,00", then "150,", then "150".
  if (t.contains(QLatin1Char(','))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char(','))) t.chop(1);
  }
  // A small negative amount that rounds to zero comes out as "-0,00" and is stripped to "-0", so
  // it is shown as "0".
  return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString ungueltigerWert(const QString& text) {
  return QLatin1Char('"') + text + QStringLiteral("\" ist kein gültiger Wert, bitte korregieren Sie Ihre Eingabe.");
}

qint64 Kontoeroeffnung(TForm_DataCon& dc, int konto, const QString& bezeichnung, double betrag, bool mitSaldo) {
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  {
    SQLite::Statement q(db,
                        "UPDATE QELZV_KONTENPLAN_LIVE SET STATUS = 'eröffnet' WHERE VEREINSNUMMER = ? AND JAHR = ? "
                        "AND KONTONUMMER = ?");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    q.bind(3, konto);
    q.exec();
  }
  // Checked before anything is inserted; the account's status update above is still inside the
  // uncommitted transaction.
  kontosaldoPruefen(dc, konto, Geld::ausDouble(betrag));
  BuchungZeile b = dc.neueBuchung();
  // The voucher number is the account number with "001" appended, e.g. account 110 gives 110001.
  b.BELEGNUMMER = (QString::number(konto) + QStringLiteral("001")).toInt();
  // The booking is dated to the start of the business year.
  b.DATUM = dc.WirtschaftsJahresbegin;
  b.BETRAG = Geld::ausDouble(betrag);
  b.BEMERKUNG = QStringLiteral("Kontoeröffnung Konto: ") + QString::number(konto);
  b.FINANZKONTONUMMER = konto;
  b.FINANZKONTO_BEZEICHNUNG = bezeichnung;
  b.GEGENKONTONUMMER = 999;
  b.GEGENKONTOBEZEICHNUNG = QStringLiteral("Kontoeröffnung");
  // Only then does the row carry a running balance; the carry-forward passes false, which leaves
  // TOT_LINE empty.
  if (mitSaldo) b.TOT_LINE = b.BETRAG;
  tabellen::einfuegen(db, b);
  laufendeSaldenPruefen(dc, konto);
  t.commit();
  // The key the row carries after tabellen::einfuegen, which the caller keeps to change or correct
  // the booking later.
  return b.SCHLUESSEL;
}

void EroeffnungAendern(TForm_DataCon& dc, qint64 schluessel, double betrag) {
  // The booking is read only to learn its account, which both balance checks need.
  const int konto = buchungLesen(dc, schluessel).FINANZKONTONUMMER;
  kontosaldoPruefen(dc, konto, Geld::ausDouble(betrag), schluessel);
  Transaktion t(dc.db());
  SQLite::Statement q(dc.db(), "UPDATE QELZV_BUCHUNGEN SET BETRAG = ? WHERE SCHLUESSEL = ?");
  // Stored as the raw integer of Geld, the same form tabellen::einfuegen writes for BETRAG.
  q.bind(1, static_cast<int64_t>(Geld::ausDouble(betrag).roh()));
  q.bind(2, static_cast<int64_t>(schluessel));
  q.exec();
  laufendeSaldenPruefen(dc, konto);
  t.commit();
}

void Eroeffnung_Stornieren(TForm_DataCon& dc, qint64 schluessel, double betrag) {
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  BuchungZeile o;
  {
    SQLite::Statement q(db, ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?")
                                .toStdString());
    q.bind(1, static_cast<int64_t>(schluessel));
    // Throws before anything is written, so the transaction commits nothing.
    if (!q.executeStep()) throw std::runtime_error("Die Eröffnungsbuchung wurde nicht gefunden.");
    o = tabellen::buchungAus(q);
  }
  kontosaldoPruefen(dc, o.FINANZKONTONUMMER, Geld::ausDouble(betrag), schluessel);
  // Read once, so the copy's change stamps and the live row's new stamps carry the same date and
  // time.
  const QDate heute = dc.uhr().heute();
  const QTime jetzt = dc.uhr().jetzt();

  // The archived copy: voucher, accounts, amount and the creation and lock stamps of the
  // live row; no shares, no balance.
  BuchungZeile kopie;
  // Takes the next key from the data connection's counter and advances it. STORNOSCHLUESSEL
  // pointing at its own key is what hides the copy.
  kopie.SCHLUESSEL = dc.IntegerSchluesselBuchungen++;
  kopie.STORNOSCHLUESSEL = kopie.SCHLUESSEL;
  kopie.JAHR = dc.IntegerAktJahr;
  kopie.VEREINSNUMMER = dc.StringAktVereinsNummer;
  kopie.BELEGNUMMER = o.BELEGNUMMER;
  kopie.DATUM = o.DATUM;
  kopie.BEMERKUNG = o.BEMERKUNG;
  kopie.FINANZKONTONUMMER = o.FINANZKONTONUMMER;
  kopie.FINANZKONTO_BEZEICHNUNG = o.FINANZKONTO_BEZEICHNUNG;
  kopie.GEGENKONTONUMMER = o.GEGENKONTONUMMER;
  kopie.GEGENKONTOBEZEICHNUNG = o.GEGENKONTOBEZEICHNUNG;
  kopie.BETRAG = o.BETRAG;
  kopie.ANGELEGT_VON = o.ANGELEGT_VON;
  kopie.ANGELEGT_DATUM = o.ANGELEGT_DATUM;
  kopie.ANGELEGT_ZEIT = o.ANGELEGT_ZEIT;
  kopie.FESTGESCHRIEBEN_VON = o.FESTGESCHRIEBEN_VON;
  kopie.FESTGESCHRIEBEN_DATUM = o.FESTGESCHRIEBEN_DATUM;
  kopie.FESTGESCHRIEBEN_ZEIT = o.FESTGESCHRIEBEN_ZEIT;
  kopie.GEAENDERT_VON = dc.StringBenutzerName;
  kopie.GEAENDERT_DATUM = heute;
  kopie.GEAENDERT_ZEIT = jetzt;
  // The reversal is built from the live row and refers to the copy's key. Copy and reversal are
  // inserted in one call.
  const BuchungZeile storno = Stornobuchung(dc, o, kopie.SCHLUESSEL, false);
  tabellen::einfuegen(db, QList<BuchungZeile>{kopie, storno});

  // The live row keeps its key and voucher. Only the amount changes, and the creation and lock
  // stamps move to the current user and now.
  SQLite::Statement q(db,
                      "UPDATE QELZV_BUCHUNGEN SET BETRAG = ?, ANGELEGT_VON = ?, FESTGESCHRIEBEN_VON = ?, "
                      "ANGELEGT_DATUM = ?, FESTGESCHRIEBEN_DATUM = ?, ANGELEGT_ZEIT = ?, FESTGESCHRIEBEN_ZEIT = ? "
                      "WHERE SCHLUESSEL = ?");
  const std::string benutzer = dc.StringBenutzerName.toStdString();
  q.bind(1, static_cast<int64_t>(Geld::ausDouble(betrag).roh()));
  q.bind(2, benutzer);
  q.bind(3, benutzer);
  q.bind(4, datumDb(heute).toStdString());
  q.bind(5, datumDb(heute).toStdString());
  q.bind(6, zeitDb(jetzt).toStdString());
  q.bind(7, zeitDb(jetzt).toStdString());
  q.bind(8, static_cast<int64_t>(schluessel));
  q.exec();
  laufendeSaldenPruefen(dc, o.FINANZKONTONUMMER);
  t.commit();
}

}  // namespace zv
