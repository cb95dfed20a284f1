// The bank import as a treasurer meets it: which financial account a statement goes into,
// the bank account a CSV file names, the link saved with its booking, the reconciliation of
// overlapping statements and voucher numbers in the order of the booking date.
#include "ImportTestdaten.h"

using namespace zv;
using namespace zv::import;
using namespace zv::test::importdaten;

namespace {
const QString Giro = QStringLiteral("DE45120300001234567890");

// A savings bank CSV (own account, newest line first) with the given data lines.
QByteArray sparkassenCsv(const QStringList& zeilen) {
  QByteArray d = "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";"
                 "\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"Betrag\";\"Waehrung\";\"Info\"\r\n";
  for (const QString& z : zeilen) d += z.toUtf8() + "\r\n";
  return d;
}
QString csvZeile(const QString& konto, const QString& datum, const QString& zweck, const QString& betrag) {
  return QStringLiteral("\"%1\";\"%2\";\"%2\";\"GUTSCHR.\";\"%3\";\"Max Muster\";\"DE79500105175555000011\";\"%4\";"
                        "\"EUR\";\"Umsatz gebucht\"")
      .arg(konto, datum, zweck, betrag);
}
Leseergebnis csvGelesen(const QByteArray& d) {
  const auto z = csvVorlageErkennen(d);
  if (!z) return {};
  return csvLesen(d, *z);
}
}  // namespace

class TestImportPruefung : public QObject {
  Q_OBJECT
 private slots:
  // A statement names a bank account: the cash box is never proposed, never takes it, and a
  // linked IBAN goes into its account whatever account is current.
  void kasseNie() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const Leseergebnis giro = camtLesen(fixture("camt053_v02.xml"));
    dc.IntegerAktFinKto = 100;
    Kontozuordnung z = kontoZuordnen(dc, giro, 100);
    QCOMPARE(z.konto, 110);
    QVERIFY(!z.verknuepft);
    QVERIFY(zielkontoPruefen(dc, z, 110).isEmpty());
    const QString kasse = zielkontoPruefen(dc, z, 100);
    QVERIFY2(kasse.contains(QStringLiteral("100 Kasse ist eine Kasse")), qPrintable(kasse));
    // A file without a bank account is not proposed for the cash box either.
    QCOMPARE(kontoZuordnen(dc, ergebnis({zeile("2024-02-01", 500, "Max", "", "Beitrag")}), 100).konto, 110);
    // A link to the cash box (from an earlier version) does not hold.
    kontoIbanSpeichern(dc, 100, Giro);
    z = kontoZuordnen(dc, giro, 100);
    QCOMPARE(z.konto, 110);
    QVERIFY(!z.verknuepft);
    kontoIbanSpeichern(dc, 100, QString());
    // The bank account linked to another IBAN is not proposed; nothing else fits: none.
    kontoIbanSpeichern(dc, 110, QStringLiteral("DE79500105175555000011"));
    z = kontoZuordnen(dc, giro, 100);
    QCOMPARE(z.konto, 0);
    QVERIFY(!zielkontoPruefen(dc, z, z.konto).isEmpty());
    kontoIbanSpeichern(dc, 110, Giro);
    z = kontoZuordnen(dc, giro, 100);
    QCOMPARE(z.konto, 110);
    QVERIFY(z.verknuepft);
  }

  // The CSV layouts' own account column names the bank account, so a linked IBAN finds its
  // account; lines of another own account are another statement.
  void csvEigenesKonto_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<bool>("spalte");  // the account in a column; else in the lines above the titles
    QTest::addColumn<QString>("iban");
    const QString andere = QStringLiteral("DE71700500000012345678");
    QTest::newRow("Sparkasse") << "csv_sparkasse.csv" << true << Giro;
    QTest::newRow("Volksbank") << "csv_volksbank.csv" << true << Giro;
    QTest::newRow("Commerzbank") << "csv_commerzbank.csv" << true << andere;
    QTest::newRow("DKB") << "csv_dkb.csv" << false << andere;
  }
  void csvEigenesKonto() {
    QFETCH(QString, datei);
    QFETCH(bool, spalte);
    QFETCH(QString, iban);
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const Leseergebnis r = csvGelesen(fixture(datei));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.auszuege.size(), 1);
    QCOMPARE(r.auszuege[0].iban, iban);
    kontoIbanSpeichern(dc, 110, iban);
    const Kontozuordnung z = kontoZuordnen(dc, r, 100);
    QCOMPARE(z.iban, iban);
    QCOMPARE(z.konto, 110);
    QVERIFY(z.verknuepft);
    // The mapping keeps the column when stored; one stored before it still reads.
    const CsvZuordnung m = *csvVorlageErkennen(fixture(datei));
    QCOMPARE(m.konto >= 0, spalte);
    if (!spalte) return;
    QCOMPARE(zuordnungAusText(zuordnungText(m))->konto, m.konto);
    QCOMPARE(zuordnungAusText(zuordnungText(m).section(QLatin1Char('|'), 0, 13))->konto, -1);
  }

  void csvZweiKonten() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    const Leseergebnis r = csvGelesen(sparkassenCsv({csvZeile(Giro, "02.05.24", "A", "1,00"),
                                                     csvZeile("DE79 5001 0517 5555 0000 11", "03.05.24", "B", "2,00")}));
    QCOMPARE(r.auszuege.size(), 2);
    QCOMPARE(r.auszuege[1].iban, QStringLiteral("DE79500105175555000011"));
    QVERIFY(kontoZuordnen(*u.dc, r, 110).fehler.contains(QStringLiteral("verschiedener Bankkonten")));
  }

  // The IBAN link is written with the booking it was asked for: a refused booking links nothing.
  void verknuepfungMitDerBuchung() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const Leseergebnis giro = camtLesen(fixture("camt053_v02.xml"));
    auto posten = importVorbereiten(dc, giro, 110);
    Buchungsergebnis r = markierteZeilenBuchen(dc, 110, "a.xml", posten, std::nullopt, std::nullopt, Giro);
    QVERIFY(r.fehler.contains(QStringLiteral("Es wurde nichts gebucht.")));
    QCOMPARE(kontoIban(dc, 110), QString());
    alleAuf(importstandLesen(dc, 110), posten, "200");
    r = markierteZeilenBuchen(dc, 110, "a.xml", posten, std::nullopt, std::nullopt, Giro);
    QCOMPARE(r.fehler, QString());
    QCOMPARE(kontoIban(dc, 110), Giro);
  }

  // Two statements of a zip that overlap hold the same entries: the file adds up, the lines
  // are all counted, and those already booked are named apart.
  void ueberschneidendeAuszuege() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    Leseergebnis zip = camtLesen(camt(ntry("60.00", "CRDT", "B1") + ntry("25.00", "DBIT", "B2"), "1000.00", "1035.00"));
    zip.auszuege += camtLesen(camt(ntry("25.00", "DBIT", "B2") + ntry("100.00", "CRDT", "B3"), "1060.00", "1135.00"))
                        .auszuege;
    QCOMPARE(zip.auszuege.size(), 2);
    auto posten = importVorbereiten(dc, zip, 110);
    Abgleich a = abgleichen(dc, 110, zip, posten);
    QCOMPARE(a.imJahr, 4);
    QCOMPARE(a.doppelt, 1);
    QCOMPARE(a.summe, euro(13500).roh());
    QVERIFY(a.anfangStimmt());
    QVERIFY(a.dateiStimmt());
    QVERIFY(a.endeStimmt());
    QString text = abgleichText(a).join('\n');
    QVERIFY2(!text.contains(QStringLiteral("Differenz")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Summe der 4 Umsätze im Buchungsjahr: 135,00 € (1 davon stehen in zwei")),
             qPrintable(text));
    // The first entry booked before: the file is still complete, one line is named booked.
    for (int i = 1; i < posten.size(); ++i) posten[i].markiert = false;
    alleAuf(importstandLesen(dc, 110), posten, "200");
    QCOMPARE(markierteZeilenBuchen(dc, 110, "a.xml", posten, std::nullopt).fehler, QString());
    posten = importVorbereiten(dc, zip, 110);
    // Only the lines to book are numbered, on from the last booking without a gap.
    QStringList belege;
    for (const Importposten& p : posten) belege << p.beleg;
    QCOMPARE(belege, (QStringList{"", "110003", "", "110004"}));
    a = abgleichen(dc, 110, zip, posten);
    QCOMPARE(a.gebucht, 1);
    QVERIFY(a.dateiStimmt());
    QVERIFY(a.endeStimmt());
    text = abgleichText(a).join('\n');
    QVERIFY2(text.contains(QStringLiteral("Von den Umsätzen der Datei sind 1 bereits gebucht.")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Differenz")), qPrintable(text));
  }

  // Voucher numbers follow the booking date, also for a file with the newest line first; lines
  // of one day keep the file's order. Booked, the next number goes on after the highest.
  void belegeNachBuchungstag() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const Leseergebnis r = csvGelesen(sparkassenCsv({csvZeile(Giro, "31.05.24", "Mai 31", "1,00"),
                                                     csvZeile(Giro, "15.05.24", "Mai 15 a", "2,00"),
                                                     csvZeile(Giro, "15.05.24", "Mai 15 b", "3,00"),
                                                     csvZeile(Giro, "02.05.24", "Mai 2", "4,00")}));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    auto posten = importVorbereiten(dc, r, 110);
    QStringList reihe;
    for (const Importposten& p : posten) reihe << p.beleg + QLatin1Char(' ') + p.zeile.zweck;
    QCOMPARE(reihe, (QStringList{"110002 Mai 2", "110003 Mai 15 a", "110004 Mai 15 b", "110005 Mai 31"}));
    alleAuf(importstandLesen(dc, 110), posten, "200");
    QCOMPARE(markierteZeilenBuchen(dc, 110, "a.csv", posten, std::nullopt).fehler, QString());
    QCOMPARE(u.zahl("SELECT BELEGNUMMER FROM QELZV_BUCHUNGEN WHERE DATUM = '2024-05-31'"), 110005);
    QCOMPARE(naechsterBeleg(dc, 110), 110006);
  }

  // A statement of days before the account's last booking gets numbers the account has not
  // used yet, also where a number was typed by hand.
  void belegeNieDoppelt() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    dc.StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");  // the list by date, as a new club has it
    auto buchen = [&](const QStringList& zeilen) {
      auto posten = importVorbereiten(dc, csvGelesen(sparkassenCsv(zeilen)), 110);
      alleAuf(importstandLesen(dc, 110), posten, "200");
      QCOMPARE(markierteZeilenBuchen(dc, 110, "a.csv", posten, std::nullopt).fehler, QString());
    };
    buchen({csvZeile(Giro, "31.05.24", "A", "1,00")});
    buchen({csvZeile(Giro, "15.05.24", "B", "2,00"), csvZeile(Giro, "15.05.24", "C", "3,00")});
    dc.IntegerAktFinKto = 110;
    QVERIFY(BuchungSchreiben(dc, {"110006", "01.05.2024", "5,00", "200", "Beiträge", "von Hand", {"100", "0", "0", "0"}}) > 0);
    const auto posten = importVorbereiten(
        dc, csvGelesen(sparkassenCsv({csvZeile(Giro, "20.05.24", "D", "4,00"), csvZeile(Giro, "20.05.24", "E", "5,00")})), 110);
    QCOMPARE(posten[0].beleg, QStringLiteral("110005"));
    QCOMPARE(posten[1].beleg, QStringLiteral("110007"));
  }

  // The import's laws (docs/kontoauszugimport.md) after every step of random imports: random
  // windows of one bank account's entries as statements (overlapping ones in one file), opened
  // on the cash box or the bank account, the link answered at random, rows left without a
  // counter account at random so the booking is refused.
  void gesetze() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    QRandomGenerator zufall(3802);
    QList<Auszugszeile> bank;  // what the bank booked, oldest first; balance from 1.000,00
    qint64 saldo = euro(100000).roh();
    QList<qint64> salden{saldo};
    for (int i = 0; i < 60; ++i) {
      bank << zeile(QDate(2024, 3, 1).addDays(i / 2).toString(Qt::ISODate), zufall.bounded(-9000, 9000) | 1,
                    QStringLiteral("Partei %1").arg(zufall.bounded(5)), QString(), QStringLiteral("Zweck %1").arg(i),
                    QStringLiteral("R%1").arg(i));
      salden << (saldo += bank.last().betrag.roh());
    }
    auto auszug = [&](int von, int bis) {
      Kontoauszug k;
      k.iban = Giro;
      k.anfangssaldo = Saldo{Geld::ausRoh(salden[von]), bank[von].buchungstag};
      k.endsaldo = Saldo{Geld::ausRoh(salden[bis]), bank[bis - 1].buchungstag};
      k.zeilen = bank.mid(von, bis - von);
      return k;
    };
    for (int schritt = 0; schritt < 40; ++schritt) {
      Leseergebnis datei;
      const int von = zufall.bounded(50), bis = von + 1 + zufall.bounded(60 - von);
      datei.auszuege << auszug(von, bis);
      if (zufall.bounded(3) == 0 && bis - von > 2) {  // a second statement overlapping the first
        const int mitte = von + 1 + zufall.bounded(bis - von - 1);
        datei.auszuege << auszug(mitte, std::min(60, bis + zufall.bounded(5)));
      }
      dc.IntegerAktFinKto = zufall.bounded(2) ? 100 : 110;
      const Kontozuordnung z = kontoZuordnen(dc, datei, dc.IntegerAktFinKto);
      QVERIFY2(z.konto != 100, "the cash box proposed for a bank statement");
      QVERIFY(!zielkontoPruefen(dc, z, 100).isEmpty());
      auto posten = importVorbereiten(dc, datei, z.konto);
      int naechster = naechsterBeleg(dc, z.konto);
      for (int i = 0; i < posten.size(); ++i) {
        if (i > 0 && posten[i].zeile.buchungstag < posten[i - 1].zeile.buchungstag)
          QFAIL("the rows do not follow the booking date");
        // The rows to book are numbered on without a gap; the others have no number.
        QCOMPARE(posten[i].beleg, posten[i].markiert ? QString::number(naechster++) : QString());
      }
      const Abgleich a = abgleichen(dc, z.konto, datei, posten);
      QCOMPARE(a.imJahr + a.ausserhalb, datei.zeilenAnzahl());
      QVERIFY2(a.dateiStimmt(), qPrintable(abgleichText(a).join('\n')));
      if (zufall.bounded(4) != 0) alleAuf(importstandLesen(dc, z.konto), posten, "200");
      const bool ja = zufall.bounded(2);
      markierteZeilenBuchen(dc, z.konto, "a.xml", posten, std::nullopt, std::nullopt,
                            !z.verknuepft && ja ? Giro : QString());
      // The bank account's vouchers run from its opening on without a gap or a repeat.
      QCOMPARE(u.zahl("SELECT COUNT(DISTINCT BELEGNUMMER) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110"),
               u.zahl("SELECT MAX(BELEGNUMMER) - 110000 FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110"));
      QCOMPARE(u.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110"),
               u.zahl("SELECT COUNT(DISTINCT BELEGNUMMER) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110"));
      // A link only with a booking of its account; never on the cash box.
      QCOMPARE(kontoIban(dc, 100), QString());
      if (!kontoIban(dc, 110).isEmpty())
        QVERIFY(u.zahl("SELECT COUNT(*) FROM QELZV_IMPORT_ZEILEN WHERE FINANZKONTONUMMER = 110") > 0);
    }
  }
};

QTEST_GUILESS_MAIN(TestImportPruefung)
#include "tst_import_pruefung.moc"
