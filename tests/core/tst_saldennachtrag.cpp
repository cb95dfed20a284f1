// The stored running balances behind a booking dated early in the year are written after the
// list is shown: every reader through the connection must still see them exact, a rollback
// that takes them along must bring them back, and program end must not lose them.
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "backup/Datensicherung.h"
#include "bookings/Buchungen.h"
#include "bookings/Kontoliste.h"
#include "clubs/Vereine.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "reports/Journalzeitraum.h"
#include "reports/SqlQuelle.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QtTest>

#include <algorithm>
#include <optional>
#include <tuple>

using namespace zv;
using namespace zv::test;

namespace {

// The live rows of account 100 in the list's order: the opening first, then by date.
QList<BuchungZeile> kasse(QList<BuchungZeile> zeilen) {
  zeilen.removeIf([](const BuchungZeile& b) { return b.FINANZKONTONUMMER != 100 || b.STORNOSCHLUESSEL; });
  std::stable_sort(zeilen.begin(), zeilen.end(), [](const BuchungZeile& a, const BuchungZeile& b) {
    const bool ea = a.GEGENKONTONUMMER == 999, eb = b.GEGENKONTONUMMER == 999;
    if (ea != eb) return ea;
    return std::tuple(a.DATUM, a.BELEGNUMMER, a.SCHLUESSEL) < std::tuple(b.DATUM, b.BELEGNUMMER, b.SCHLUESSEL);
  });
  return zeilen;
}

QList<BuchungZeile> zeilenAus(SQLite::Database& db) {
  SQLite::Statement q(db, ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN").toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}

// Every row of the table through the program's connection, as the generic row reader reads it.
QList<BuchungZeile> alle(TForm_DataCon& dc) { return zeilenAus(dc.db()); }

// Each row of account 100 with the running balance a list from scratch gives it. Failures
// are recorded in the running test.
void exakt(const QList<BuchungZeile>& gelesen) {
  const QList<BuchungZeile> l = kasse(gelesen);
  QVERIFY(l.size() > 80);
  double saldo = 0;
  for (const BuchungZeile& b : l) {
    saldo += b.BETRAG.toDouble();
    QCOMPARE(b.TOT_LINE.roh(), Geld::ausDouble(saldo).roh());
  }
}

// Account 100 of a registered club, 2024, with 80 bookings from February on, listed by date; its list
// shown once, so its balances are stored.
struct Kasse {
  Umgebung u;
  TForm_DataCon& dc = u.gestartet();
  int beleg = 100;

  Kasse() {
    dc.StringBenutzerName = "Kassierer";
    VereinRegistrieren(dc, {"Kassenverein e.V.", "4712", "2024", "Vereine mit 4 Vereinsbereichen"});
    Kontoeroeffnung(dc, 100, "Kasse", 500);
    {
      Transaktion t(dc.db());
      for (int i = 0; i < 80; ++i) {
        BuchungZeile b = buchung(dc, 100, 600, (i % 7 - 3) * 1.25, QDate(2024, 2, 1).addDays(i * 3));
        b.BELEGNUMMER = i + 1;
        b.I_ANTEIL = 100;
        b.I_BETRAG = b.BETRAG;
        tabellen::einfuegen(dc.db(), b);
      }
      t.commit();
    }
    dc.IntegerAktFinKto = 100;
    dc.StringAktFinKtoBez = "Kasse";
    dc.StringAktSort = "DATUM, BELEGNUMMER, SCHLUESSEL";
    zeigen();
  }
  // The list as the window builds it; its rows must be exact.
  void zeigen() {
    const Buchungsliste l = FinanzkontoWechseln(dc);
    VerbuchungVorbereiten(dc, l.zeilen);
    exakt(l.zeilen.toList());
  }
  // A booking dated early in the year saved and the list shown again: the balances of
  // every row behind it are left to be written.
  void frueh(const QString& betrag) {
    dc.StringVerarbeitungsStatus = "neu";
    BuchungSchreiben(dc, {QString::number(++beleg), "15.01.2024", betrag, "600", "Porto", "früh", {"100", "0", "0", "0"}});
    zeigen();
    QVERIFY(dc.hatNachtrag());
  }
};

}  // namespace

class TestSaldennachtrag : public QObject {
  Q_OBJECT
 private slots:
  // Right after the save, whoever takes the connection first sees the stored balances exact.
  void jederLeserSiehtExakt_data() {
    QTest::addColumn<QString>("leser");
    for (const char* l : {"Liste", "Zeilenleser", "Journal mit Salden", "Sicherung", "Programmende"})
      QTest::newRow(l) << QString(l);
  }
  void jederLeserSiehtExakt() {
    QFETCH(QString, leser);
    Kasse k;
    k.frueh("-12,34");
    if (QTest::currentTestFailed()) return;
    TForm_DataCon& dc = k.dc;
    if (leser == "Liste") {
      k.zeigen();
    } else if (leser == "Zeilenleser") {
      exakt(alle(dc));
    } else if (leser == "Journal mit Salden") {
      // The journal writes its own opening balance into the column: nothing may land on it later.
      const Zeitraum z{QDate(2024, 3, 1), QDate(2024, 12, 31)};
      const berichte::Abfrage a = journalVorbereiten(dc, {Journalart::FinanzJournal, z, true, true, 0});
      QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Journal_Finanz_X_Gesamt_mit_Salden"));
      qint64 anfang = 0;
      for (const BuchungZeile& b : kasse(zeilenAus(dc.dbOhneNachtrag())))
        if (b.DATUM < z.von) anfang += b.BETRAG.roh();
      auto q = berichte::oeffnen(dc.db(), a);
      const QStringList f = q->felder();
      const int kto = int(f.indexOf("FINANZKONTONUMMER")), tl = int(f.indexOf("TOT_LINE"));
      int n = 0;
      while (q->naechste()) {
        if (q->wert(kto).ganz != 100) continue;
        ++n;
        QCOMPARE(q->wert(tl).ganz, aufCentGerundet(anfang));
      }
      QVERIFY(n > 50);
      k.zeigen();  // and the list writes its own balances back
    } else if (leser == "Sicherung") {
      Datensichern(dc);
      QVERIFY(!dc.hatNachtrag());
      exakt(zeilenAus(dc.dbOhneNachtrag()));
    } else if (leser == "Programmende") {
      const QString datei = dc.StringDatenbank;
      k.u.dc.reset();
      SQLite::Database db(datei.toStdString(), SQLite::OPEN_READONLY);
      exakt(zeilenAus(db));
      return;
    }
    exakt(alle(dc));
    QVERIFY(!dc.hatNachtrag());
  }

  // One who took the connection before the save opens a transaction with it: the balances are
  // written inside it, and a rollback that takes them along leaves them to be written again.
  void transaktionEinesAnderen_data() {
    QTest::addColumn<QString>("ende");
    for (const char* e : {"bestätigt", "zurückgerollt", "innen zurückgerollt", "ROLLBACK"}) QTest::newRow(e) << QString(e);
  }
  void transaktionEinesAnderen() {
    QFETCH(QString, ende);
    Kasse k;
    TForm_DataCon& dc = k.dc;
    SQLite::Database& gehalten = dc.db();
    k.frueh("7,77");
    if (QTest::currentTestFailed()) return;
    std::optional<Transaktion> aussen;
    if (ende == "ROLLBACK") gehalten.exec("BEGIN");
    else aussen.emplace(gehalten);
    exakt(alle(dc));
    QVERIFY(dc.hatNachtrag());  // asked again until the transaction ends
    if (ende == "innen zurückgerollt") {
      {
        Transaktion innen(gehalten);
        gehalten.exec("UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 'x' WHERE BELEGNUMMER = 3");
      }
      exakt(alle(dc));
      aussen->commit();
    } else if (ende == "bestätigt") {
      aussen->commit();
    } else if (ende == "zurückgerollt") {
      aussen.reset();
    } else {
      gehalten.exec("ROLLBACK");
    }
    exakt(alle(dc));
    QVERIFY(!dc.hatNachtrag());
    k.zeigen();
    // The kept list goes on from here.
    k.frueh("-0,01");
    exakt(alle(dc));
    k.zeigen();
    exakt(zeilenAus(dc.dbOhneNachtrag()));
  }

  // In idle time the balances go a few rows at a time, each part committed: between two
  // parts whoever takes the connection still sees every balance exact, and once the parts
  // are through nothing is pending and the kept list goes on.
  void inTeilen_data() {
    QTest::addColumn<QString>("leser");
    for (const char* l : {"keiner", "Zeilenleser", "Liste", "Sicherung", "Programmende"}) QTest::newRow(l) << QString(l);
  }
  void inTeilen() {
    QFETCH(QString, leser);
    Kasse k;
    k.frueh("-12,34");
    if (QTest::currentTestFailed()) return;
    TForm_DataCon& dc = k.dc;
    auto falsche = [&] {
      const QList<BuchungZeile> l = kasse(zeilenAus(dc.dbOhneNachtrag()));
      double saldo = 0;
      int n = 0;
      for (const BuchungZeile& b : l) {
        saldo += b.BETRAG.toDouble();
        if (b.TOT_LINE.roh() != Geld::ausDouble(saldo).roh()) ++n;
      }
      return n;
    };
    const int vorher = falsche();
    QVERIFY(vorher > 60);
    for (int i = 0; i < 3; ++i) QVERIFY(kontoliste::nachtragTeilweise(dc, 7));
    QCOMPARE(falsche(), vorher - 21);  // three parts of seven rows, committed
    if (leser == "keiner") {
      int teile = 3;
      while (kontoliste::nachtragTeilweise(dc, 7)) QVERIFY(++teile < 20);
      QVERIFY(!dc.hatNachtrag());
      QCOMPARE(falsche(), 0);
    } else if (leser == "Zeilenleser") {
      exakt(alle(dc));
    } else if (leser == "Liste") {
      k.zeigen();
    } else if (leser == "Sicherung") {
      Datensichern(dc);
      QCOMPARE(falsche(), 0);
    } else {
      const QString datei = dc.StringDatenbank;
      k.u.dc.reset();
      SQLite::Database db(datei.toStdString(), SQLite::OPEN_READONLY);
      exakt(zeilenAus(db));
      return;
    }
    QVERIFY(!dc.hatNachtrag());
    k.frueh("3,10");
    k.zeigen();
    exakt(alle(dc));
  }

  // Two saves before any idle time: the first one's balances are written before the second
  // reads, and both end exact.
  void zweiMalOhnePause() {
    Kasse k;
    k.frueh("3,00");
    k.frueh("-4,50");
    k.dc.nachtragen();
    QVERIFY(!k.dc.hatNachtrag());
    exakt(zeilenAus(k.dc.dbOhneNachtrag()));
  }
};

QTEST_GUILESS_MAIN(TestSaldennachtrag)
#include "tst_saldennachtrag.moc"
