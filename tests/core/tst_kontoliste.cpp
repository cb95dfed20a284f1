// The account's list is read in key order and sorted in C++; it must come out exactly as
// SQLite's ORDER BY puts it, ties and the opening row included, and a row the C++ order
// cannot compare (a voucher stored as text, a date not in ISO form, a counter account with a
// fraction) must leave the sorting to SQLite.
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "clubs/Vereine.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QRandomGenerator>
#include <QtTest>

using namespace zv;
using namespace zv::test;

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
};

QTEST_GUILESS_MAIN(TestKontoliste)
#include "tst_kontoliste.moc"
