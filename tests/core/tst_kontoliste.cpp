// The account's list is read in key order and sorted in C++; it must come out exactly as
// SQLite's ORDER BY puts it, ties and the opening row included, and a row the C++ order
// cannot compare (a voucher stored as text, a date not in ISO form, a counter account with a
// fraction) must leave the sorting to SQLite. Its whole rows are read block by block as they
// are asked for, and must be the rows a whole reading gives.
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "bookings/Kontoliste.h"
#include "clubs/Vereine.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QRandomGenerator>
#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// The account's rows as one ORDER BY gives them, each with the sum so far as its balance.
QList<BuchungZeile> ganzGelesen(TForm_DataCon& dc, const QString& sortierung) {
  const QString ordnung = kontoSortierung(sortierung);
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() + ", SUM(BETRAG) OVER (ORDER BY " + ordnung +
                                " ROWS UNBOUNDED PRECEDING) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND "
                                "STORNOSCHLUESSEL IS NULL ORDER BY " + ordnung)
                                   .toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) {
    l << tabellen::buchungAus(q);
    l.last().TOT_LINE = Geld::ausRoh(q.getColumn(q.getColumnCount() - 1).getInt64());
  }
  return l;
}

// Every row of the paged list against the whole reading, forth and back, so that the first
// blocks are dropped and read again.
void wieGanz(const Listenzeilen& seiten, const QList<BuchungZeile>& ganz) {
  QCOMPARE(seiten.size(), ganz.size());
  const qsizetype n = ganz.size();
  for (qsizetype j = 0; j < 2 * n; ++j) {
    const qsizetype i = j < n ? j : 2 * n - 1 - j;
    QCOMPARE(seiten.schluessel(i), ganz[i].SCHLUESSEL);
    QCOMPARE(seiten[i], ganz[i]);
  }
}

}  // namespace

class TestKontoliste : public QObject {
  Q_OBJECT
 private slots:
  void reihenfolgeWieSqlite_data() {
    QTest::addColumn<QString>("sortierung");
    QTest::addColumn<QString>("zeile");  // what is written behind the program's back into one row
    const QStringList zeilen{"", "BELEGNUMMER = '12a'", "BELEGNUMMER = NULL", "DATUM = '02.03.2024'",
                             "GEGENKONTONUMMER = 999.5", "GEGENKONTONUMMER = 4294968295", "DATUM = NULL"};
    for (const Sortierung& o : sortierungen())
      for (const QString& z : zeilen) QTest::newRow(qPrintable(o.sql + " / " + (z.isEmpty() ? "regulär" : z))) << o.sql << z;
  }
  void reihenfolgeWieSqlite() {
    QFETCH(QString, sortierung);
    QFETCH(QString, zeile);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    dc.StringBenutzerName = "Kassierer";
    VereinRegistrieren(dc, {"Listenverein e.V.", "4713", "2024", "Vereine mit 4 Vereinsbereichen"});
    Kontoeroeffnung(dc, 100, "Kasse", 500);
    QRandomGenerator zufall(17);
    {
      Transaktion t(dc.db());
      // Few dates and vouchers, so that many rows tie on both and only the key orders them;
      // keys not in date order, and rows of another account and reversed ones among them.
      for (int i = 0; i < 120; ++i) {
        BuchungZeile b = buchung(dc, i % 9 == 0 ? 110 : 100, 600, zufall.bounded(-500, 500) / 4.0,
                                 QDate(2024, 1, 1).addDays(zufall.bounded(5) * 40));
        b.BELEGNUMMER = zufall.bounded(-2, 4);
        tabellen::einfuegen(dc.db(), b);
      }
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = SCHLUESSEL - 1 WHERE SCHLUESSEL % 13 = 0");
      if (!zeile.isEmpty())
        dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET " + zeile +
                      " WHERE SCHLUESSEL = (SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 "
                      "AND STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER <> 999)")
                         .toStdString());
      t.commit();
    }
    dc.IntegerAktFinKto = 100;
    dc.StringAktFinKtoBez = "Kasse";
    dc.StringAktSort = sortierung;
    const Buchungsliste l = FinanzkontoWechseln(dc);

    const QString ordnung = kontoSortierung(sortierung);
    SQLite::Statement q(dc.db(), ("SELECT SCHLUESSEL, SUM(BETRAG) OVER (ORDER BY " + ordnung +
                                  " ROWS UNBOUNDED PRECEDING) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND "
                                  "STORNOSCHLUESSEL IS NULL ORDER BY " + ordnung)
                                     .toStdString());
    qsizetype i = 0;
    while (q.executeStep()) {
      QVERIFY(i < l.zeilen.size());
      QCOMPARE(l.zeilen[i].SCHLUESSEL, q.getColumn(0).getInt64());
      QCOMPARE(l.zeilen[i].TOT_LINE.roh(), q.getColumn(1).getInt64());
      ++i;
    }
    QCOMPARE(i, l.zeilen.size());
    QVERIFY(i > 80);
    QCOMPARE(l.zeilen.first().GEGENKONTONUMMER, 999);  // the opening first, whatever its date
    // Every column as stored, shared texts and all.
    for (const BuchungZeile& b : l.zeilen) {
      SQLite::Statement r(dc.db(), ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?")
                                       .toStdString());
      r.bind(1, static_cast<int64_t>(b.SCHLUESSEL));
      QVERIFY(r.executeStep());
      QCOMPARE(b, tabellen::buchungAus(r));
    }
  }

  // More rows than the blocks kept hold: the paged rows equal a whole reading in every order,
  // after a change the list put in place from the kept rows, and a list held from before still
  // shows its own rows. A row read after another connection changed the books shows it as it
  // is now, with the balance the list gave it; a row gone keeps its narrow values.
  void seitenWieGanz_data() {
    QTest::addColumn<QString>("sortierung");
    for (const Sortierung& o : sortierungen()) QTest::newRow(qPrintable(o.sql)) << o.sql;
  }
  void seitenWieGanz() {
    QFETCH(QString, sortierung);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    dc.StringBenutzerName = "Kassierer";
    VereinRegistrieren(dc, {"Listenverein e.V.", "4713", "2024", "Vereine mit 4 Vereinsbereichen"});
    Kontoeroeffnung(dc, 100, "Kasse", 500);
    QRandomGenerator zufall(23);
    {
      Transaktion t(dc.db());
      for (int i = 0; i < 1300; ++i) {
        BuchungZeile b = buchung(dc, i % 11 == 0 ? 110 : 100, 600 + i % 7, zufall.bounded(-500, 500) / 4.0,
                                 QDate(2024, 1, 1).addDays(zufall.bounded(60)), QString("Zeile %1").arg(i % 5));
        b.BELEGNUMMER = zufall.bounded(1, 30);
        tabellen::einfuegen(dc.db(), b);
      }
      t.commit();
    }
    dc.IntegerAktFinKto = 100;
    dc.StringAktFinKtoBez = "Kasse";
    dc.StringAktSort = sortierung;
    const Buchungsliste vorher = FinanzkontoWechseln(dc);
    // Read while the stored balances are still pending: the rows carry the list's own.
    const QList<BuchungZeile> frueh = vorher.zeilen.toList();
    const QList<BuchungZeile> ganzVorher = ganzGelesen(dc, sortierung);
    QCOMPARE(frueh, ganzVorher);
    wieGanz(vorher.zeilen, ganzVorher);

    // A booking early in the year and one moved to another day, both named to the list.
    {
      kontoliste::Aenderung a(dc);
      Transaktion t(dc.db());
      BuchungZeile b = buchung(dc, 100, 600, 12.5, QDate(2024, 1, 2), "früh");
      b.BELEGNUMMER = 2;
      tabellen::einfuegen(dc.db(), b);
      a.schluessel(b.SCHLUESSEL);
      const qint64 verschoben = ganzVorher[ganzVorher.size() / 2].SCHLUESSEL;
      dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET DATUM = '2024-01-03', BELEGNUMMER = 1 WHERE SCHLUESSEL = " +
                    QString::number(verschoben))
                       .toStdString());
      a.schluessel(verschoben);
      t.commit();
      a.abschliessen();
    }
    const Buchungsliste nachher = FinanzkontoWechseln(dc);
    const QList<BuchungZeile> ganzNachher = ganzGelesen(dc, sortierung);
    wieGanz(nachher.zeilen, ganzNachher);
    QCOMPARE(nachher.zeilen.size(), vorher.zeilen.size() + 1);
    for (qsizetype i = 0; i < vorher.zeilen.size(); ++i) QCOMPARE(vorher.zeilen.schluessel(i), ganzVorher[i].SCHLUESSEL);
    // The short list for the next entry is read whole from the kept rows.
    const QList<BuchungZeile> letzte = VerbuchungVorbereiten(dc, nachher.zeilen);
    QVERIFY(!letzte.isEmpty());
    QCOMPARE(letzte, ganzNachher.sliced(ganzNachher.size() - letzte.size()));

    // Another connection changes two rows no block holds yet.
    const Buchungsliste l = FinanzkontoWechseln(dc);
    const qsizetype geaendert = 3, geloescht = l.zeilen.size() - 2;
    const BuchungZeile alt = ganzNachher[geloescht];
    dc.db().exec("PRAGMA locking_mode = NORMAL");
    dc.db().exec("SELECT count(*) FROM sqlite_master");  // lets go of the file's lock
    {
      SQLite::Database fremd((u.daten() + "/QEL_ZV_X.IB").toStdString(), SQLite::OPEN_READWRITE);
      fremd.exec(("UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 'von außen' WHERE SCHLUESSEL = " +
                  QString::number(ganzNachher[geaendert].SCHLUESSEL))
                     .toStdString());
      fremd.exec("DELETE FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = " + std::to_string(alt.SCHLUESSEL));
    }
    BuchungZeile erwartet = ganzNachher[geaendert];
    erwartet.BEMERKUNG = "von außen";
    QCOMPARE(l.zeilen[geaendert], erwartet);
    const BuchungZeile weg = l.zeilen[geloescht];
    QCOMPARE(weg.SCHLUESSEL, alt.SCHLUESSEL);
    QCOMPARE(weg.BELEGNUMMER, alt.BELEGNUMMER);
    QCOMPARE(weg.DATUM, alt.DATUM);
    QCOMPARE(weg.BETRAG, alt.BETRAG);
    QCOMPARE(weg.TOT_LINE, alt.TOT_LINE);
    // The next showing sees the other connection's commit and reads everything again.
    wieGanz(FinanzkontoWechseln(dc).zeilen, ganzGelesen(dc, sortierung));
  }
};

QTEST_GUILESS_MAIN(TestKontoliste)
#include "tst_kontoliste.moc"
