// Statement files as the banks write them: MT940 quirks, the CSV layouts of the banks clubs
// use and PayPal, foreign currencies refused.
#include "Auszugsdateien.h"
#include "import/Kontoauszug.h"

#include <QFile>
#include <QtTest>

using namespace zv;
using namespace zv::import;

namespace {
// Reads a bank file from the test files by its name.
QByteArray fixture(const QString& name) { return test::auszugsdatei(name); }
using test::euro;

// Builds a minimal MT940 statement with a header, account, statement number, turnover lines and a
// "-" terminator. The same balance serves as opening and closing balance.
QByteArray mt940(const char* saldo, const char* zeilen = "") {
  return QByteArray(":20:STARTUMS\r\n:25:70050000/0012345678\r\n:28C:1/1\r\n:60F:") + saldo + "\r\n" + zeilen +
         ":62F:" + saldo + "\r\n-\r\n";
}

// Falls back to a result that carries only an error when no known layout fits the data, so the
// tests can read fehler either way.
Leseergebnis csvMitVorlage(const QByteArray& daten) {
  const auto z = csvVorlageErkennen(daten);
  if (!z) {
    Leseergebnis r;
    r.fehler = QStringLiteral("keine Vorlage erkannt");
    return r;
  }
  return csvLesen(daten, *z);
}
}  // namespace

class TestBankdateien : public QObject {
  Q_OBJECT
 private slots:
  // A fee dated 30.02., a wrapped turnover line, a purpose line that begins like a tag, the
  // SWIFT block around it.
  void mt940Sparkasse() {
    const Leseergebnis r = mt940Lesen(fixture(QStringLiteral("mt940_sparkasse.sta")));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.auszuege.size(), 1);
    const Kontoauszug& a = r.auszuege[0];
    QCOMPARE(a.zeilen.size(), 2);
    const Auszugszeile& entgelt = a.zeilen[0];
    // The fee's value date 30.02. becomes the last day of February 2024, the 29th, while the
    // booking date stays 01.03.
    QCOMPARE(entgelt.valuta, QDate(2024, 2, 29));
    QCOMPARE(entgelt.buchungstag, QDate(2024, 3, 1));
    QCOMPARE(entgelt.betrag, -euro(600));
    QCOMPARE(entgelt.buchungstext, QStringLiteral("ENTGELTABSCHLUSS"));
    const Auszugszeile& gutschrift = a.zeilen[1];
    QCOMPARE(gutschrift.betrag, euro(3000));
    QCOMPARE(gutschrift.referenz, QStringLiteral("BANKREF-7001"));
    QCOMPARE(gutschrift.zweck, QStringLiteral("Kartenzahlung 04.03. 10:12:11 Kurs"));
    QCOMPARE(gutschrift.name, QStringLiteral("Erika Mustermann"));
    QCOMPARE(gutschrift.iban, QStringLiteral("DE45120300001234567890"));
    // An empty string means the statement passed every check auszugPruefen makes.
    QCOMPARE(auszugPruefen(a), QString());
  }

  void mt940Gelesen_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<qint64>("ersterBetrag");
    QTest::addColumn<QDate>("valuta");
    // The expected amounts are in cents: -1250 is -12,50.
    QTest::newRow("kopfzeilen der bank") << fixture(QStringLiteral("mt940_kopf.sta")) << 1 << -1250LL << QDate(2024, 3, 7);
    // Value date 240431 does not exist and becomes 30.04. "D1,00" is a debit, so the first amount
    // is -100 cents.
    QTest::newRow("valuta 31.04.") << mt940("C240430EUR10,00", ":61:2404310430D1,00NMSCNONREF\r\n:86:Gebuehr\r\n")
                                   << 1 << -100LL << QDate(2024, 4, 30);
    // Each turnover line breaks before its amount, which is on the next physical line. Both
    // turnovers are still read, and the first gives +30,00.
    QTest::newRow("umbruch vor dem betrag")
        << mt940("C181126EUR10,00", ":61:1811261126CR\r\n30,00N062NONREF\r\n:86:Beitrag\r\n:61:1811261126D\r\n30,00N062NONREF\r\n")
        << 2 << 3000LL << QDate(2018, 11, 26);
    // ":61:" only where the statement allows it; ":21:" after the turnovers is text.
    QTest::newRow("feld mitten im zweck")
        << mt940("C240301EUR0,00", ":61:2403010301C1,00NTRFNONREF\r\n:86:Treffen um 18\r\n:21:30 Uhr\r\n"
                                   ":61:2403010301D1,00NTRFNONREF\r\n")
        << 2 << 100LL << QDate(2024, 3, 1);
  }
  void mt940Gelesen() {
    QFETCH(QByteArray, daten);
    QFETCH(int, zeilen);
    QFETCH(qint64, ersterBetrag);
    QFETCH(QDate, valuta);
    const Leseergebnis r = mt940Lesen(daten);
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.zeilenAnzahl(), zeilen);
    QCOMPARE(r.auszuege[0].zeilen[0].betrag, euro(ersterBetrag));
    QCOMPARE(r.auszuege[0].zeilen[0].valuta, valuta);
  }

  void mt940Abgelehnt_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<QString>("grund");
    // A balance in francs is refused with the currency named.
    QTest::newRow("franken") << mt940("C240301CHF100,00") << "in der Währung CHF, nicht in Euro";
    // Only the closing balance is in zloty, so both balances are checked for the currency.
    QTest::newRow("zloty im endsaldo")
        << QByteArray(":20:X\r\n:25:1/2\r\n:60F:C240301EUR0,00\r\n:62F:C240301PLN0,00\r\n-\r\n") << "Währung PLN";
    // The header block names message type 942, an interim report, and the file is refused as not
    // being a statement.
    QTest::newRow("zwischenmitteilung")
        << QByteArray("{1:F01BANKDEFFAXXX0000000000}{2:O942BANKDEFFXXXXN}{4:\r\n:20:X\r\n:25:1/2\r\n:28C:1\r\n"
                      ":34F:EUR0,\r\n:13D:2403011200+0100\r\n:61:2403010301C1,00NTRFNONREF\r\n:90C:1EUR1,00\r\n-}\r\n")
        << "Zwischenmitteilung, kein Kontoauszug";
    QTest::newRow("text vor dem ersten feld")
        << QByteArray("Kontoauszug vom 1. März\r\n") + mt940("C240301EUR0,00") << "Vor dem ersten Feld steht Text";
    // Day 32 is refused, whereas an impossible day within 31, such as 30.02. or 31.04., is moved
    // to the month's end.
    QTest::newRow("valuta 32.01.") << mt940("C240301EUR0,00", ":61:2401320301C1,00NTRFNONREF\r\n")
                                   << "Das Valutadatum ist ungültig";
  }
  void mt940Abgelehnt() {
    QFETCH(QByteArray, daten);
    QFETCH(QString, grund);
    const Leseergebnis r = mt940Lesen(daten);
    QVERIFY2(r.fehler.contains(grund), qPrintable(r.fehler));
    // A refused file yields no statement at all, not part of one.
    QVERIFY(r.auszuege.isEmpty());
  }

  void camtWaehrung_data() {
    QTest::addColumn<QString>("konto");
    QTest::addColumn<QString>("saldo");
    QTest::addColumn<QString>("grund");
    QTest::newRow("konto in dollar") << "<Ccy>USD</Ccy>" << "EUR" << "Währung USD";
    QTest::newRow("saldo in franken") << "" << "CHF" << "Währung CHF";
  }
  void camtWaehrung() {
    QFETCH(QString, konto);
    QFETCH(QString, saldo);
    QFETCH(QString, grund);
    // A camt.053 document with one opening balance. %1 adds a currency to the account, or nothing,
    // and %2 sets the balance's currency.
    const QByteArray daten =
        QStringLiteral("<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">"
                       "<BkToCstmrStmt><Stmt><Id>1</Id><Acct><Id><IBAN>DE71700500000012345678</IBAN></Id>%1</Acct>\n"
                       "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"%2\">10.00</Amt>"
                       "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-03-01</Dt></Dt></Bal>\n</Stmt></BkToCstmrStmt></Document>\n")
            .arg(konto, saldo)
            .toUtf8();
    const Leseergebnis r = camtLesen(daten);
    QVERIFY2(r.fehler.contains(grund), qPrintable(r.fehler));
  }

  // The banks' layouts found by their header rows, metadata lines before them shown only.
  void csvBanken_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QList<qint64>>("betraege");
    QTest::addColumn<QString>("konto");
    QTest::addColumn<QString>("ersterName");
    QTest::addColumn<int>("vorspann");
    // The amounts are in cents. vorspann counts the metadata lines before the header row that are
    // shown to the user.
    QTest::newRow("commerzbank") << "csv_commerzbank.csv" << QList<qint64>{-1070, 6000} << "DE71700500000012345678"
                                 << "" << 0;
    // The pending line is left out; the payee names an outgoing line.
    QTest::newRow("dkb") << "csv_dkb.csv" << QList<qint64>{20000, -6230} << "DE71700500000012345678"
                         << "Erika Müller" << 2;
    QTest::newRow("ing") << "csv_ing.csv" << QList<qint64>{-4050, 6000} << "DE71700500000012345678"
                         << "Sporthaus Jürgens GmbH" << 8;
    // Gross and fee as two lines, the hold and its release left out, the pending donation too.
    QTest::newRow("paypal") << "csv_paypal.csv" << QList<qint64>{5000, -135, -2000} << "kasse@tv-blauwiese.example"
                            << "Erika Mustermann" << 0;
  }
  void csvBanken() {
    QFETCH(QString, datei);
    QFETCH(QList<qint64>, betraege);
    QFETCH(QString, konto);
    QFETCH(QString, ersterName);
    QFETCH(int, vorspann);
    const Leseergebnis r = csvMitVorlage(fixture(datei));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.auszuege.size(), 1);
    QCOMPARE(r.auszuege[0].iban, konto);
    QList<qint64> ist;
    // roh() is in ten-thousandths, so dividing by 100 gives cents to compare with betraege.
    for (const Auszugszeile& z : r.auszuege[0].zeilen) ist << z.betrag.roh() / 100;
    QCOMPARE(ist, betraege);
    QCOMPARE(r.auszuege[0].zeilen[0].name, ersterName);
    QCOMPARE(r.vorspann.size(), vorspann);
  }

  void csvEinzelheiten() {
    const Leseergebnis dkb = csvMitVorlage(fixture(QStringLiteral("csv_dkb.csv")));
    // vorgemerkt counts the pending lines that were left out.
    QCOMPARE(dkb.vorgemerkt, 1);
    QCOMPARE(dkb.auszuege[0].zeilen[0].buchungstag, QDate(2024, 3, 8));
    QCOMPARE(dkb.auszuege[0].zeilen[1].name, QStringLiteral("Mustermann \"Max\" Firma"));
    QCOMPARE(dkb.auszuege[0].zeilen[1].endToEnd, QStringLiteral("RE-17"));
    QVERIFY(dkb.vorspann.first().contains(QStringLiteral("Girokonto")));

    const Leseergebnis pp = csvMitVorlage(fixture(QStringLiteral("csv_paypal.csv")));
    const QList<Auszugszeile>& z = pp.auszuege[0].zeilen;
    QCOMPARE(z[0].referenz, QStringLiteral("1AB23456CD789012E"));
    QCOMPARE(z[0].zweck, QStringLiteral("Spende Jugendarbeit"));
    QCOMPARE(z[1].name, QStringLiteral("PayPal"));
    QVERIFY(z[1].referenz != z[0].referenz && !z[1].referenz.isEmpty());
    // The PayPal account moves by the net amounts: 48,65 - 20,00.
    Geld summe;
    for (const Auszugszeile& l : z) summe = summe + l.betrag;
    // Worked through: 5000 - 135 - 2000 = 2865 cents.
    QCOMPARE(summe, euro(2865));
    QCOMPARE(pp.vorgemerkt, 1);

    // ING without the balance column.
    const QByteArray ing = "IBAN;DE71700500000012345678\r\nZeitraum;01.03.2024 - 10.03.2024\r\n\r\n"
                           "Buchung;Wertstellungsdatum;Auftraggeber/Empf\xe4nger;Buchungstext;Verwendungszweck;"
                           "Betrag;W\xe4hrung\r\n04.03.2024;04.03.2024;Erika;Gutschrift;Beitrag;1.060,00;EUR\r\n";
    const Leseergebnis r = csvMitVorlage(ing);
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    // "1.060,00" uses a dot between thousands, so it reads as 106000 cents.
    QCOMPARE(r.auszuege[0].zeilen[0].betrag, euro(106000));
    QCOMPARE(r.auszuege[0].iban, QStringLiteral("DE71700500000012345678"));
  }

  // A quote inside an unquoted field is a character; an opening quote never closed is refused.
  void csvAnfuehrung() {
    QString fehler;
    // The quoted field keeps its comma, and the unquoted Firma" keeps its quote as a plain
    // character.
    const auto s = csvZerlegen(QStringLiteral("\"a\";\"Mustermann, Max\";Firma\";\"b\"\n"), QLatin1Char(';'), nullptr, &fehler);
    QCOMPARE(fehler, QString());
    QCOMPARE(s.first(), (QStringList{QStringLiteral("a"), QStringLiteral("Mustermann, Max"), QStringLiteral("Firma\""),
                                     QStringLiteral("b")}));
    // The second quote after "a" is never closed, so the whole text is refused.
    csvZerlegen(QStringLiteral("\"a\";\"Mustermann, Max;Firma;b\n"), QLatin1Char(';'), nullptr, &fehler);
    QVERIFY(fehler.contains(QStringLiteral("nicht geschlossen")));
  }

  // A row damaged by hand: a field missing or one too many refuses the file naming the row;
  // a currency other than EUR refuses it naming the currency.
  void csvAbgelehnt_data() {
    QTest::addColumn<QByteArray>("zeile");
    QTest::addColumn<QString>("grund");
    QTest::newRow("feld fehlt") << QByteArray("05.03.2024;05.03.2024;Lastschrift;-10,7;EUR;DE71700500000012345678;X")
                                << "Zeile 3 hat 7 Felder, die Kopfzeile aber 8";
    QTest::newRow("feld zu viel")
        << QByteArray("05.03.2024;05.03.2024;Lastschrift;Text;mehr;-10,7;EUR;DE71700500000012345678;X")
        << "Zeile 3 hat 9 Felder, die Kopfzeile aber 8";
    QTest::newRow("dollar") << QByteArray("05.03.2024;05.03.2024;Lastschrift;Text;-10,7;USD;DE71700500000012345678;X")
                            << "Zeile 3: Der Umsatz ist in der Währung USD, nicht in Euro";
  }
  void csvAbgelehnt() {
    QFETCH(QByteArray, zeile);
    QFETCH(QString, grund);
    // Keeps the fixture's first two lines and adds the damaged row, which the message then counts
    // as row 3.
    const QByteArray daten = fixture(QStringLiteral("csv_commerzbank.csv")).split('\n').mid(0, 2).join('\n') + "\n" + zeile + "\r\n";
    const Leseergebnis r = csvMitVorlage(daten);
    QVERIFY2(r.fehler.contains(grund), qPrintable(r.fehler));
    QVERIFY(r.auszuege.isEmpty());
  }

  // An unknown layout: the mapping step starts at the first row naming a date and an amount.
  void csvUnbekannteKopfzeile() {
    const QByteArray daten = "Kontoauszug Turnverein\r\nKonto: 12345678\r\n\r\nDatum;Text;Umsatz in EUR\r\n"
                             "01.03.2024;Beitrag;10,00\r\n02.03.2024;Porto;-1,60\r\n";
    QVERIFY(!csvVorlageErkennen(daten));
    CsvZuordnung z = csvZuordnungVorschlagen(daten);
    QCOMPARE(z.kopfzeilen, 4);
    QCOMPARE(z.datum, 0);
    QCOMPARE(z.betrag, 2);
    // The test sets the purpose column itself, as the user would in the mapping step.
    z.zweck = 1;
    const Leseergebnis r = csvLesen(daten, z);
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.zeilenAnzahl(), 2);
    QCOMPARE(r.vorspann, (QStringList{QStringLiteral("Kontoauszug Turnverein"), QStringLiteral("Konto: 12345678")}));
    // Comma-separated too.
    const CsvZuordnung k = csvZuordnungVorschlagen("Export\nDate,Amount,Text\n2024-03-01,1.00,x\n");
    QCOMPARE(k.trenner, QLatin1Char(','));
    QCOMPARE(k.kopfzeilen, 2);
  }

  // A layout's mapping survives being remembered.
  void zuordnungGespeichert() {
    const auto z = csvVorlageErkennen(fixture(QStringLiteral("csv_paypal.csv")));
    // The PayPal layout is marked as PayPal and has a fee column, so both must survive being
    // written as text.
    QVERIFY(z && z->paypal && z->gebuehr >= 0);
    const auto zurueck = zuordnungAusText(zuordnungText(*z));
    QVERIFY(zurueck);
    QCOMPARE(zuordnungText(*zurueck), zuordnungText(*z));
    // A text written in the same form but typed out by hand is also accepted.
    QVERIFY(zuordnungAusText(QStringLiteral(";|1|UTF-8|1|0|-1|1|-1|-1|-1|-1|-1|-1|-1")));
  }
};

QTEST_GUILESS_MAIN(TestBankdateien)
#include "tst_bankdateien.moc"
