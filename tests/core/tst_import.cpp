/*
 * Tests bank statement import from reading to booking. The readers turn CAMT (plain or zipped),
 * MT940 and CSV bytes into a Leseergebnis of statements and lines, and refuse a damaged file as a
 * whole with a message naming the place. importVorbereiten turns lines into Importposten with
 * voucher numbers, proposed counter accounts and shares, duplicate marks and locks. The test then
 * sets or changes counter accounts, and markierteZeilenBuchen books the checked posten all or
 * nothing. Booking tests first build a club year with vereinsjahrMitKonten and often read again
 * afterwards to see duplicates and learnt proposals.
 */
#include "Auszugsdateien.h"
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "clubs/Wirtschaftsjahr.h"
#include "import/Kontoauszug.h"
#include "import/Kontoauszugimport.h"

#include <QFile>
#include <QtTest>

// Registers Anteile so it can be a QTest data column in the counter-account switch test.
Q_DECLARE_METATYPE(zv::Anteile)

using namespace zv;
using namespace zv::import;

namespace {
// Loads a named fixture file's bytes from the shared test data.
QByteArray fixture(const QString& name) { return test::auszugsdatei(name); }
using test::euro;

// Club 7, year 2024, four spheres: 100 Kasse and 110 Girokonto (1.000,00) opened, 120 not,
// 200 Beiträge (I), 210 Spenden (I), 289 Sportkurse (Z), 500 Sportgeräte (W), 600 Bankgebühren (A),
// 999; booking on 110.
void vereinsjahrMitKonten(test::Umgebung& u) {
  // Creates a started environment, then club 7 with year 2024 in it; the settings below are what
  // booking and import read from the connection.
  TForm_DataCon& dc = u.gestartet();
  test::vereinsjahr(dc, "7", 2024);
  dc.StringBenutzerName = "Kassierer";
  dc.StringWirtschaftsJahrMonat = "Januar";
  dc.BooelanVierBereiche = true;
  // Financial accounts (numbers below 200) are inserted as not opened, so only those opened below
  // become bookable, and 120 stays closed for the refusal case.
  for (auto [n, name, kurz] : {std::tuple{100, "Kasse", "F"}, {110, "Girokonto", "F"}, {120, "Sparbuch", "F"},
                               {200, "Beiträge", "I"}, {210, "Spenden", "I"}, {289, "Sportkurse", "Z"},
                               {500, "Sportgeräte", "W"},
                               {600, "Bankgebühren", "A"}, {999, "Kontoeröffnung", "S"}}) {
    KontoZeile k = test::konto(dc, n, name, kurz);
    if (n < 200) k.STATUS = "nicht eröffnet";
    tabellen::einfuegen(dc.db(), k);
  }
  // Year start and end are set before the accounts are opened.
  JahresAnfang_JahresEnde_Setzen(dc);
  Kontoeroeffnung(dc, 100, "Kasse", 0);
  // Opens the giro account with 1,000.00, the starting balance the checks below build on, e.g.
  // 1,000.00 + 60.00 = 1,060.00.
  Kontoeroeffnung(dc, 110, "Girokonto", 1000);
  // Makes 110 the current financial account. Calls below that name no account book into it and
  // continue its voucher numbers, e.g. 110002.
  dc.IntegerAktFinKto = 110;
  dc.StringAktFinKtoBez = "Girokonto";
  dc.StringAktSort = "SCHLUESSEL";
  dc.StringVerarbeitungsStatus = "neu";
}

// Builds one statement line with the amount given in cents; the date must be ISO text. An empty
// reference leaves matching to date, amount, IBAN and purpose.
Auszugszeile zeile(const QString& datum, qint64 cent, const QString& name, const QString& iban, const QString& zweck,
                   const QString& referenz = {}) {
  Auszugszeile z;
  z.buchungstag = QDate::fromString(datum, Qt::ISODate);
  z.betrag = euro(cent);
  z.name = name;
  z.iban = iban;
  z.zweck = zweck;
  z.referenz = referenz;
  return z;
}

// Wraps the lines into one statement with no IBAN and no balances.
Leseergebnis ergebnis(const QList<Auszugszeile>& zeilen) {
  Leseergebnis r;
  Kontoauszug a;
  a.zeilen = zeilen;
  r.auszuege << a;
  return r;
}


// A CAMT.053 statement of account DE45120300001234567890 with the given entries and balances.
QByteArray camt(const QString& eintraege, const QString& anfang = QStringLiteral("1000.00"),
                const QString& ende = QStringLiteral("1000.00")) {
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
QString ntry(const QString& betrag, const QString& kennung, const QString& ref, const QString& details = {},
             const QString& storno = {}) {
  // Fills %1 to %5 in argument order. The fifth places a reversal indicator right after the
  // credit/debit code, or nothing when storno is empty. Every entry has booked status and the same
  // booking date.
  return QStringLiteral("<Ntry><Amt Ccy=\"EUR\">%1</Amt><CdtDbtInd>%2</CdtDbtInd>%5<Sts><Cd>BOOK</Cd></Sts>"
                        "<BookgDt><Dt>2024-02-01</Dt></BookgDt><AcctSvcrRef>%3</AcctSvcrRef>%4</Ntry>\n")
      .arg(betrag, kennung, ref, details, storno.isEmpty() ? QString() : QStringLiteral("<RvslInd>%1</RvslInd>").arg(storno));
}

// Fills every row's counter account as a user would.
void alleAuf(const Importstand& s, QList<Importposten>& posten, const QString& konto) {
  // Only rows still without a counter account are set, so one chosen earlier keeps its own. A
  // failed compare returns from this helper only.
  for (Importposten& p : posten)
    if (p.gegenkonto == 0) {
      QCOMPARE(gegenkontoSetzen(s, p, konto), QString());
    }
}
}  // namespace

class TestImport : public QObject {
  Q_OBJECT
 private slots:
  // The cent column is whole cents, and the test compares the raw value with cent × 100. With a
  // comma, "-1.234,56" reads as -123456 cents, and a trailing minus as in "250,00-" negates. Extra
  // zero decimals ("12.50000") are accepted. A third nonzero decimal, more than 9,999,999,999.99,
  // misplaced thousands groups or text are refused.
  void betraege_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("komma");
    QTest::addColumn<bool>("gelesen");
    QTest::addColumn<qint64>("cent");
    QTest::newRow("punkt") << "1234.56" << false << true << 123456LL;
    QTest::newRow("komma") << "1234,5" << true << true << 123450LL;
    QTest::newRow("tausender") << "-1.234,56" << true << true << -123456LL;
    QTest::newRow("minus hinten") << "250,00-" << true << true << -25000LL;
    QTest::newRow("null nachkommastellen") << "12.50000" << false << true << 1250LL;
    QTest::newRow("negative null") << "-0,00" << true << true << 0LL;
    QTest::newRow("euro-zeichen") << "12,00 €" << true << true << 1200LL;
    QTest::newRow("grenze") << "9999999999.99" << false << true << 999999999999LL;
    QTest::newRow("drei nachkommastellen") << "40.505" << false << false << 0LL;
    QTest::newRow("zu gross") << "10000000000.00" << false << false << 0LL;
    QTest::newRow("text") << "zwölf" << true << false << 0LL;
    QTest::newRow("falsche gruppen") << "1.23,00" << true << false << 0LL;
    QTest::newRow("leer") << "" << true << false << 0LL;
  }
  void betraege() {
    QFETCH(QString, text);
    QFETCH(bool, komma);
    QFETCH(bool, gelesen);
    QFETCH(qint64, cent);
    QString fehler;
    const auto g = betragAusText(text, komma, &fehler);
    QCOMPARE(g.has_value(), gelesen);
    // A refusal returns no value and must fill the error text.
    if (gelesen) QCOMPARE(g->roh(), cent * 100);
    else QVERIFY(!fehler.isEmpty());
  }

  void camtVersion02() {
    const Leseergebnis r = camtLesen(fixture("camt053_v02.xml"));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.auszuege.size(), 1);
    const Kontoauszug& a = r.auszuege[0];
    QCOMPARE(a.iban, QStringLiteral("DE45120300001234567890"));
    QCOMPARE(a.anfangssaldo->betrag, euro(100000));
    QCOMPARE(a.endsaldo->betrag, euro(109950));
    QCOMPARE(a.endsaldo->datum, QDate(2024, 3, 15));
    // The pending entry is left out; the batch becomes three lines.
    QCOMPARE(a.zeilen.size(), 5);
    // The first line is a credit with its remitter; it carries the bank's reference but no
    // end-to-end id.
    const Auszugszeile& g = a.zeilen[0];
    QCOMPARE(g.betrag, euro(6000));
    QCOMPARE(g.name, QStringLiteral("Jörg Müller-Lüdenscheidt"));
    QCOMPARE(g.iban, QStringLiteral("DE79500105175555000011"));
    QCOMPARE(g.zweck, QStringLiteral("Mitgliedsbeitrag 2024"));
    QCOMPARE(g.referenz, QStringLiteral("2024031500001"));
    QVERIFY(g.endToEnd.isEmpty());
    // For a debit, the amount is negative and the named party is the creditor.
    const Auszugszeile& l = a.zeilen[1];
    QCOMPARE(l.betrag, -euro(4050));
    QCOMPARE(l.name, QStringLiteral("Sporthaus Beispielstadt GmbH"));  // the creditor of a debit
    QCOMPARE(l.zweck, QStringLiteral("Rechnung 117 Baelle und Netze"));
    QCOMPARE(l.endToEnd, QStringLiteral("RE-2024-117"));
    Geld summe;
    QStringList refs;
    for (int i = 2; i < 5; ++i) {
      summe = summe + a.zeilen[i].betrag;
      refs << a.zeilen[i].referenz;
    }
    QCOMPARE(summe, euro(8000));
    QCOMPARE(a.zeilen[4].name, QStringLiteral("Jörg Müller-Lüdenscheidt"));
    // Each part must have a distinct reference, since import treats a known reference as a
    // duplicate.
    QCOMPARE(refs.size(), QSet<QString>(refs.begin(), refs.end()).size());
    // Opening balance plus the lines is the closing balance.
    Geld saldo = a.anfangssaldo->betrag;
    for (const auto& z : a.zeilen) saldo = saldo + z.betrag;
    // With the figures asserted here, 1,000.00 + 60.00 − 40.50 + 80.00 = 1,099.50, the closing
    // balance.
    QCOMPARE(saldo, a.endsaldo->betrag);
  }

  void camtVersion08() {
    // The newer version of the format is read by the same function.
    const Leseergebnis r = camtLesen(fixture("camt053_v08.xml"));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    const Kontoauszug& a = r.auszuege[0];
    QCOMPARE(a.anfangssaldo->betrag, euro(109950));
    QCOMPARE(a.endsaldo->betrag, euro(119950));
    QCOMPARE(a.endsaldo->datum, QDate(2024, 4, 2));
    QCOMPARE(a.zeilen.size(), 3);
    QCOMPARE(a.zeilen[0].buchungstag, QDate(2024, 4, 2));
    QCOMPARE(a.zeilen[0].name, QStringLiteral("Bäckerei Süß & Söhne €-Shop"));
    QCOMPARE(a.zeilen[0].iban, QStringLiteral("DE12701500001000200030"));
    QCOMPARE(a.zeilen[0].zweck, QStringLiteral("Spende Sommerfest Jugendabteilung"));
    // A returned direct debit: the sign stays as the bank says, the party is the debtor.
    QCOMPARE(a.zeilen[1].betrag, -euro(3000));
    // The reversal flag is kept separately from the sign.
    QVERIFY(a.zeilen[1].storno);
    QCOMPARE(a.zeilen[1].name, QStringLiteral("Erika Beispiel"));
    // A zero entry is still kept as a line; import later locks it.
    QCOMPARE(a.zeilen[2].betrag, Geld());
  }

  // A day's statements in one zip: every CAMT file in it, in the order of their names.
  void camtZip() {
    // The path is passed only so that messages can name the archive.
    const Leseergebnis r = camtZipLesen(fixture("camt_tag.zip"), QStringLiteral("/tmp/camt_tag.zip"));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.auszuege.size(), 2);
    // The first statement must be the one from the plain v02 file.
    QCOMPARE(r.auszuege[0].nummer, camtLesen(fixture("camt053_v02.xml")).auszuege[0].nummer);
    QCOMPARE(r.auszuege[0].zeilen.size(), 5);  // deflated
    QCOMPARE(r.auszuege[1].endsaldo->datum, QDate(2024, 4, 2));
    QCOMPARE(r.auszuege[1].zeilen[0].name, QStringLiteral("Bäckerei Süß & Söhne €-Shop"));  // stored
    // 5 + 3 lines across both statements.
    QCOMPARE(r.zeilenAnzahl(), 8);
  }

  void camtZipAbgelehnt_data() {
    QTest::addColumn<QByteArray>("daten");
    QTest::addColumn<QStringList>("erwartet");  // parts of the message
    const QByteArray tag = fixture("camt_tag.zip");
    // Changing one byte of the stored statement's text keeps its length but breaks its checksum.
    QByteArray pruefsumme = tag;  // a byte of the stored statement changed
    const qsizetype i = pruefsumme.indexOf("STMT-2024-04-02-1");
    // A missing marker stops the row setup, since the data would then stay intact.
    QVERIFY(i > 0);
    pruefsumme[i] = 'X';
    QByteArray gepackt = tag;  // a byte of the deflated statement changed
    gepackt[tag.lastIndexOf("PK\x03\x04") + 80] = gepackt[tag.lastIndexOf("PK\x03\x04") + 80] ^ 0x55;
    QTest::newRow("ohne camt") << fixture("camt_ohne_camt.zip") << QStringList{"keinen Kontoauszug"};
    QTest::newRow("name verlässt den ordner")
        << fixture("camt_ausbruch.zip") << QStringList{"„../../Auszug_2024-04-02.xml“ führt aus dem Ordner"};
    QTest::newRow("kaputte camt im zip") << fixture("camt_kaputt_innen.zip")
                                         << QStringList{"„Auszug_2024-04-02.xml“ in der ZIP-Datei", "Zeile "};
    // Half the archive missing and its last ten bytes missing both count as damaged.
    QTest::newRow("abgeschnitten") << tag.left(tag.size() / 2) << QStringList{"beschädigt"};
    QTest::newRow("ende fehlt") << tag.chopped(10) << QStringList{"beschädigt"};
    QTest::newRow("prüfsumme") << pruefsumme << QStringList{"Prüfsumme", "Auszug_2024-04-02.XML"};
    QTest::newRow("gepackte daten") << gepackt << QStringList{"Auszug_2024-03-15.xml"};
    QTest::newRow("keine zip") << fixture("camt053_v02.xml") << QStringList{"keine ZIP-Datei"};
    // Plain XML and empty bytes are both refused as not a ZIP file.
    QTest::newRow("leer") << QByteArray() << QStringList{"keine ZIP-Datei"};
  }
  void camtZipAbgelehnt() {
    QFETCH(QByteArray, daten);
    QFETCH(QStringList, erwartet);
    // The path includes a folder, so the message can be checked to name the file only.
    const Leseergebnis r = camtZipLesen(daten, QStringLiteral("C:/Bank/Umsaetze.zip"));
    QVERIFY(!r.ok());
    QVERIFY(r.auszuege.isEmpty());
    QVERIFY2(r.fehler.contains(QStringLiteral("Umsaetze.zip")), qPrintable(r.fehler));
    // The folder part of the path must not appear in the message.
    QVERIFY2(!r.fehler.contains(QStringLiteral("C:/Bank")), qPrintable(r.fehler));
    for (const QString& teil : erwartet) QVERIFY2(r.fehler.contains(teil), qPrintable(r.fehler));
    QVERIFY(r.fehler.contains(QStringLiteral("Es wurde nichts importiert.")));
  }

  void mt940() {
    // The fixture holds two statements; the first has four lines.
    const Leseergebnis r = mt940Lesen(fixture("mt940.sta"));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.auszuege.size(), 2);
    const Kontoauszug& a = r.auszuege[0];
    // MT940 names the account as bank code and account number, not as an IBAN.
    QCOMPARE(a.iban, QStringLiteral("12030000/1234567890"));
    QCOMPARE(a.zeilen.size(), 4);
    const Auszugszeile& g = a.zeilen[0];
    QCOMPARE(g.betrag, euro(6000));
    QCOMPARE(g.buchungstag, QDate(2024, 12, 27));
    QCOMPARE(g.referenz, QStringLiteral("BANKREF-0001"));
    // The booking text is kept separate from the purpose.
    QCOMPARE(g.buchungstext, QStringLiteral("GUTSCHR. UEBERWEISUNG"));
    // Subfields continued on the next line and split in the middle of a word.
    QCOMPARE(g.zweck, QStringLiteral("Mitgliedsbeitrag 2025 Familie Müller"));
    // Name and IBAN come from the subfields, with umlauts preserved.
    QCOMPARE(g.name, QStringLiteral("Jörg Müller-Lüdenscheidt"));
    QCOMPARE(g.iban, QStringLiteral("DE79500105175555000011"));
    QCOMPARE(a.zeilen[1].betrag, -euro(4050));
    QCOMPARE(a.zeilen[1].name, QStringLiteral("Sporthaus Beispielstadt GmbH"));
    QCOMPARE(a.zeilen[1].zweck, QStringLiteral("Rechnung 117 Baelle und Netze"));
    QCOMPARE(a.zeilen[1].endToEnd, QStringLiteral("RE-2024-117"));
    // RC: a credit reversed takes money out; RD: a debit reversed brings it back.
    QCOMPARE(a.zeilen[2].betrag, -euro(3000));
    // The reversal carries no bank reference.
    QVERIFY(a.zeilen[2].storno);
    QVERIFY(a.zeilen[2].referenz.isEmpty());
    QCOMPARE(a.zeilen[3].betrag, euro(1200));
    // A line without structured subfields keeps its whole text as the purpose.
    QCOMPARE(a.zeilen[3].zweck, QStringLiteral("Erstattung Kontofuehrung ohne Struktur"));
    Geld saldo = a.anfangssaldo->betrag;
    for (const auto& z : a.zeilen) saldo = saldo + z.betrag;
    // Same balance identity as in the CAMT case; with the asserted lines, the first statement
    // moves by 60.00 − 40.50 − 30.00 + 12.00 = 1.50.
    QCOMPARE(saldo, a.endsaldo->betrag);
    // The entry date without a year lies in the next year after New Year's Eve.
    const Auszugszeile& n = r.auszuege[1].zeilen[0];
    QCOMPARE(n.valuta, QDate(2024, 12, 31));
    QCOMPARE(n.buchungstag, QDate(2025, 1, 2));
    QCOMPARE(r.auszuege[1].endsaldo->betrag, euro(102650));
  }

  // Detects the column layout from the file, reads with it, and checks the line count, the second
  // line's amount and purpose, and the decoding of the first name.
  void csvVorlagen() {
    QFETCH(QString, datei);
    QFETCH(int, zeilen);
    QFETCH(qint64, zweiterBetrag);
    QFETCH(QString, zweiterZweck);
    const QByteArray daten = fixture(datei);
    const auto z = csvVorlageErkennen(daten);
    QVERIFY(z.has_value());
    const Leseergebnis r = csvLesen(daten, *z);
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    QCOMPARE(r.zeilenAnzahl(), zeilen);
    const Auszugszeile& l = r.auszuege[0].zeilen[1];
    QCOMPARE(l.betrag, euro(zweiterBetrag));
    // The expected texts show that purposes may hold semicolons and doubled quotes inside a quoted
    // field.
    QCOMPARE(l.zweck, zweiterZweck);
    // CSV lines carry no bank reference, so duplicates are found by the line's content.
    QVERIFY(l.referenz.isEmpty());
    QVERIFY(!r.auszuege[0].zeilen[0].name.isEmpty());
    // An umlaut in the first name shows that the file's encoding was recognised.
    QVERIFY(r.auszuege[0].zeilen[0].name.contains(QStringLiteral("ü")) ||
            r.auszuege[0].zeilen[0].name.contains(QStringLiteral("ä")));
  }
  void csvVorlagen_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<qint64>("zweiterBetrag");
    QTest::addColumn<QString>("zweiterZweck");
    // The savings bank's pending line is left out.
    QTest::newRow("sparkasse") << "csv_sparkasse.csv" << 2 << -104050LL << "Rechnung 117; Baelle \"Profi\" und Netze";
    // Row data: file, lines read, the second line's amount in cents, and the second line's
    // purpose.
    QTest::newRow("volksbank") << "csv_volksbank.csv" << 2 << 123456LL << "Beitrag; zweites Halbjahr";
  }

  // Stores a mapping as text and reads it back; comparing the two texts checks that every field
  // zuordnungText writes survives.
  void csvZuordnungGespeichert() {
    CsvZuordnung z;
    z.trenner = QLatin1Char(',');
    z.dezimalkomma = false;
    z.kodierung = Kodierung::Utf8;
    z.kopfzeilen = 3;
    z.datum = 0;
    z.betrag = 4;
    z.zweck = 2;
    z.info = 7;
    const auto zurueck = zuordnungAusText(zuordnungText(z));
    QVERIFY(zurueck.has_value());
    QCOMPARE(zuordnungText(*zurueck), zuordnungText(z));
    // Text that is not a mapping gives no value.
    QVERIFY(!zuordnungAusText(QStringLiteral("kaputt")).has_value());
  }

  // A damaged file is refused as a whole, with a message naming where.
  void abgelehnt_data() {
    // format selects the reader. "csv-utf8" reads the first CSV fixture with its recognised layout
    // but UTF-8 forced, and that fixture's second line is not valid UTF-8. The stelle column is
    // the part of the message that names the place.
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("stelle");
    QTest::newRow("xml kaputt") << "camt053_kaputt.xml" << "camt" << "Zeile ";
    QTest::newRow("drei nachkommastellen") << "camt053_drei_nachkommastellen.xml" << "camt" << "40.505";
    QTest::newRow("mt940 ohne betrag") << "mt940_ohne_betrag.sta" << "mt940" << "Zeile 7, Feld :61:";
    QTest::newRow("csv betrag text") << "csv_betrag_text.csv" << "csv" << "Zeile 3, Spalte 15";
    QTest::newRow("csv falsche kodierung") << "csv_sparkasse.csv" << "csv-utf8" << "Zeile 2";
    QTest::newRow("keine camt") << "mt940.sta" << "camt" << "Zeile 1";
  }
  void abgelehnt() {
    QFETCH(QString, datei);
    QFETCH(QString, format);
    QFETCH(QString, stelle);
    const QByteArray daten = fixture(datei);
    Leseergebnis r;
    if (format == "camt") r = camtLesen(daten);
    else if (format == "mt940") r = mt940Lesen(daten);
    else {
      // CSV rows always use the layout recognised from the first CSV fixture, whatever file they
      // read.
      auto z = csvVorlageErkennen(fixture("csv_sparkasse.csv"));
      QVERIFY(z.has_value());
      if (format == "csv-utf8") z->kodierung = Kodierung::Utf8;
      r = csvLesen(daten, *z);
    }
    QVERIFY(!r.ok());
    QVERIFY(r.auszuege.isEmpty());
    QVERIFY2(r.fehler.contains(stelle), qPrintable(r.fehler));
    // A refused file leaves no statements, and the message ends with the same closing sentence.
    QVERIFY(r.fehler.contains(QStringLiteral("Es wurde nichts importiert.")));
  }

  void camtOhneFremdeEntitaeten() {
    // The document declares an external entity naming a local system file and uses it in the body.
    const QByteArray xml =
        "<?xml version=\"1.0\"?><!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt/>&x;</Document>";
    const Leseergebnis r = camtLesen(xml);
    QVERIFY(!r.ok());
    // The message must not carry what that file begins with, which shows the entity was never
    // resolved.
    QVERIFY(!r.fehler.contains(QStringLiteral("root:")));
  }

  void formate_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("anfang");
    QTest::addColumn<int>("format");
    // A known extension decides, in any letter case. For .txt, the first bytes decide between
    // MT940 tags, a CSV header and an XML declaration.
    QTest::newRow("xml") << "a.XML" << QByteArray() << int(Format::Camt);
    QTest::newRow("sta") << "a.sta" << QByteArray() << int(Format::Mt940);
    QTest::newRow("txt mt940") << "umsatz.txt" << QByteArray(":20:STARTUMS\r\n:25:1/2\r\n") << int(Format::Mt940);
    QTest::newRow("txt csv") << "umsatz.txt" << QByteArray("Datum;Betrag\r\n") << int(Format::Csv);
    QTest::newRow("txt xml") << "umsatz.txt" << QByteArray("<?xml version=\"1.0\"?>") << int(Format::Camt);
    QTest::newRow("zip") << "Umsaetze.ZIP" << QByteArray() << int(Format::CamtZip);
    // A name without an extension is recognised as ZIP by the ZIP signature in its first bytes.
    QTest::newRow("zip ohne endung") << "download" << QByteArray("PK\x03\x04\x14\0") << int(Format::CamtZip);
  }
  void formate() {
    QFETCH(QString, name);
    QFETCH(QByteArray, anfang);
    QFETCH(int, format);
    QCOMPARE(int(formatErkennen(name, anfang)), format);
  }

  void duplikate_data() {
    // "referenz" books the line with reference REF-1 beforehand, and "zeile" books the same line
    // without a reference. "buchung" writes a hand-typed booking of 60.00 on the same day to
    // account 200, and "nichts" books nothing.
    QTest::addColumn<QString>("vorher");  // what the account holds before
    QTest::addColumn<QString>("referenz");
    QTest::addColumn<QString>("zweck");
    QTest::addColumn<QString>("grund");   // start of the reason, empty: new
    // A present reference decides alone: REF-2 is new although everything else matches, and REF-9
    // is new although the same line was imported without a reference. Without a reference, the
    // purpose is compared ignoring case and surrounding blanks. A typed booking matches on day and
    // amount whatever its purpose.
    QTest::newRow("neue referenz") << "referenz" << "REF-2" << "Beitrag" << "";
    QTest::newRow("referenz importiert") << "referenz" << "REF-1" << "Beitrag" << "Bankreferenz REF-1 bereits";
    QTest::newRow("referenz zählt vor gleicher zeile") << "zeile" << "REF-9" << "Beitrag" << "";
    QTest::newRow("ohne referenz gleiche zeile") << "zeile" << "" << "Beitrag" << "gleiche Zeile";
    QTest::newRow("zweck anders geschrieben") << "zeile" << "" << "  BEITRAG " << "gleiche Zeile";
    QTest::newRow("ohne referenz anderer zweck") << "zeile" << "" << "Spende" << "";
    QTest::newRow("getippte buchung gleicher tag und betrag") << "buchung" << "" << "Spende" << "Buchung mit gleichem";
    QTest::newRow("nichts vorher") << "nichts" << "" << "Beitrag" << "";
  }
  void duplikate() {
    QFETCH(QString, vorher);
    QFETCH(QString, referenz);
    QFETCH(QString, zweck);
    QFETCH(QString, grund);
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    if (vorher == "referenz" || vorher == "zeile") {
      auto posten = importVorbereiten(
          dc, ergebnis({zeile("2024-03-15", 6000, "Max Mustermann", "DE51250501800011223344", "Beitrag",
                              vorher == "referenz" ? "REF-1" : "")}));
      posten[0].gegenkonto = 200;
      posten[0].anteile = {100, 0, 0, 0};
      // The earlier line is booked as a line of file a.xml, so it counts as imported.
      QCOMPARE(markierteZeilenBuchen(dc, "a.xml", posten, std::nullopt).fehler, QString());
    } else if (vorher == "buchung") {
      // A typed booking given as text fields: voucher, date, amount, counter account, its name,
      // remark and the four shares; a positive result means it was written.
      QVERIFY(BuchungSchreiben(dc, {"1", "15.03.2024", "60,00", "200", "Beiträge", "getippt", {"100", "0", "0", "0"}}) > 0);
    }
    const auto posten = importVorbereiten(
        dc, ergebnis({zeile("2024-03-15", 6000, "Max Mustermann", "DE51250501800011223344", zweck, referenz)}));
    // The reason text starts with a fixed phrase for each kind of duplicate, e.g. "gleiche Zeile"
    // for a repeated line.
    QVERIFY2(grund.isEmpty() ? posten[0].duplikat.isEmpty() : posten[0].duplikat.startsWith(grund),
             qPrintable(posten[0].duplikat));
    // A duplicate is shown unchecked; the user may still check it.
    QCOMPARE(posten[0].markiert, grund.isEmpty());
  }

  void vorschlaege_data() {
    // A rule outranks an earlier IBAN, which outranks an earlier name. The ideell column is the
    // first share of the proposal: 0 from the rule's {0, 100, 0, 0}, 100 from the IBAN's earlier
    // {100, 0, 0, 0}, and 50 from the name's {50, 50, 0, 0}.
    QTest::addColumn<bool>("regel");
    QTest::addColumn<bool>("iban");
    QTest::addColumn<bool>("name");
    QTest::addColumn<int>("konto");
    QTest::addColumn<int>("quelle");
    QTest::addColumn<int>("ideell");
    QTest::newRow("regel vor allem") << true << true << true << 500 << int(Vorschlagsquelle::Regel) << 0;
    QTest::newRow("iban vor name") << false << true << true << 210 << int(Vorschlagsquelle::Iban) << 100;
    QTest::newRow("name") << false << false << true << 600 << int(Vorschlagsquelle::Name) << 50;
    QTest::newRow("nichts") << false << false << false << 0 << int(Vorschlagsquelle::Keine) << 0;
  }
  void vorschlaege() {
    QFETCH(bool, regel);
    QFETCH(bool, iban);
    QFETCH(bool, name);
    QFETCH(int, konto);
    QFETCH(int, quelle);
    QFETCH(int, ideell);
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    if (regel) {
      QCOMPARE(regelAnlegen(dc, "trikot", 500, {0, 100, 0, 0}), QString());
      // The expected account 500 shows the "trikot" rule taking precedence over the "x" rule.
      QCOMPARE(regelAnlegen(dc, "x", 200, {100, 0, 0, 0}), QString());  // shorter keyword, also found
    }
    // Earlier imports: the same IBAN went to 210, the same name (other IBAN) to 600.
    QList<Auszugszeile> frueher;
    // The two earlier lines differ in name, IBAN and reference, so each teaches only one kind of
    // proposal.
    if (iban) frueher << zeile("2024-02-01", 1000, "Anderer Name", "DE51250501800011223344", "x1", "R1");
    if (name) frueher << zeile("2024-02-02", 2000, "Max Mustermann", "DE39430609678877665544", "x2", "R2");
    if (!frueher.isEmpty()) {
      auto posten = importVorbereiten(dc, ergebnis(frueher));
      for (Importposten& p : posten) {
        // The reference tells which earlier line is which when the accounts are assigned.
        const bool mitIban = p.zeile.referenz == "R1";
        p.gegenkonto = mitIban ? 210 : 600;
        p.anteile = mitIban ? Anteile{100, 0, 0, 0} : Anteile{50, 50, 0, 0};
      }
      QCOMPARE(markierteZeilenBuchen(dc, "alt.xml", posten, std::nullopt).fehler, QString());
    }
    const auto posten = importVorbereiten(
        dc, ergebnis({zeile("2024-03-01", 4500, "Max Mustermann", "DE51250501800011223344", "Trikots Jugend")}));
    // The new line shares its IBAN with the first earlier line and its name with the second.
    QCOMPARE(posten[0].gegenkonto, konto);
    QCOMPARE(int(posten[0].quelle), quelle);
    QCOMPARE(posten[0].anteile[Ideell], ideell);
  }

  void regelMitFalschemKonto() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    // An account outside the chart, shares summing to 60 and a blank keyword each give an error
    // text, and none of the three rules is stored.
    QVERIFY(!regelAnlegen(*u.dc, "beitrag", 998, {100, 0, 0, 0}).isEmpty());
    QVERIFY(!regelAnlegen(*u.dc, "beitrag", 200, {60, 0, 0, 0}).isEmpty());
    QVERIFY(!regelAnlegen(*u.dc, "  ", 200, {100, 0, 0, 0}).isEmpty());
    QVERIFY(regelnLesen(*u.dc).isEmpty());
  }

  // A camt file into the bank account, booked, compared with the closing balance, imported again.
  void camtBuchenUndNochmals() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const Leseergebnis gelesen = camtLesen(fixture("camt053_v02.xml"));
    const Importstand stand = importstandLesen(dc);
    // Reads the account state once and passes in the next voucher number, so the posten are
    // numbered 110002 to 110006 in order.
    auto posten = importVorbereiten(stand, gelesen, naechsterBeleg(dc));
    QCOMPARE(posten.size(), 5);
    QCOMPARE(posten[0].beleg, QStringLiteral("110002"));
    QCOMPARE(posten[4].beleg, QStringLiteral("110006"));
    // The remark is built from name and purpose and cut to 30 characters.
    QCOMPARE(posten[0].bemerkung, QStringLiteral("Jörg Müller-Lüdenscheidt Mitgl"));
    // The debit goes to the cash box: a transfer pair.
    QCOMPARE(gegenkontoSetzen(stand, posten[1], "100"), QString());
    // A counter account that is a financial account makes a transfer with no shares.
    QCOMPARE(posten[1].anteile, Anteile{});
    alleAuf(stand, posten, "200");
    // Counter account 200 brings its own split, all ideell.
    QCOMPARE(posten[0].anteile, (Anteile{100, 0, 0, 0}));
    const Buchungsergebnis r = markierteZeilenBuchen(dc, "camt053_v02.xml", posten, gelesen.auszuege[0].endsaldo);
    QCOMPARE(r.fehler, QString());
    QCOMPARE(r.gebucht, 5);
    QCOMPARE(r.saldoHinweis, QString());
    // The giro balance on the closing day equals the statement's closing balance of 1,099.50.
    QCOMPARE(saldoAm(dc, 110, QDate(2024, 3, 15)), euro(109950));
    // The cash box receives the 40.50 debit as a transfer from the bank account.
    QCOMPARE(saldoAm(dc, 100, QDate(2024, 12, 31)), euro(4050));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_IMPORT_ZEILEN"), 5);
    // Account 999 is left out because the opening balance is booked against it.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110 AND GEGENKONTONUMMER <> 999"), 5);
    // The ideell column holds the full 60.00 in raw units: 6000 cents × 100 = 600000.
    QCOMPARE(u.zahl("SELECT I_BETRAG FROM QELZV_BUCHUNGEN WHERE BELEGNUMMER = 110002 AND FINANZKONTONUMMER = 110"),
             600000);

    // The same file again: every line a duplicate, nothing checked.
    const auto nochmals = importVorbereiten(dc, gelesen);
    // Every line of the same file is a duplicate and unchecked.
    for (const Importposten& p : nochmals) {
      QVERIFY(!p.duplikat.isEmpty());
      QVERIFY(!p.markiert);
    }
    // The last choice for the same IBAN is proposed now.
    QCOMPARE(nochmals[1].gegenkonto, 100);
    QCOMPARE(int(nochmals[1].quelle), int(Vorschlagsquelle::Iban));
  }

  void endsaldoWeichtAb() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    // A line of 60.00 goes into the account opened with 1,000.00.
    auto posten = importVorbereiten(dc, ergebnis({zeile("2024-03-15", 6000, "Max", "", "Beitrag", "R1")}));
    posten[0].gegenkonto = 200;
    posten[0].anteile = {100, 0, 0, 0};
    const Buchungsergebnis r =
        markierteZeilenBuchen(dc, "a.xml", posten, Saldo{euro(110000), QDate(2024, 3, 15)});
    QCOMPARE(r.fehler, QString());
    QVERIFY(r.saldoHinweis.contains(QStringLiteral("1.100,00 €")));
    QVERIFY(r.saldoHinweis.contains(QStringLiteral("1.060,00 €")));
  }

  // A failing line leaves the year as it was: none of the lines is booked.
  void allesOderNichts_data() {
    // Each row breaks one of the three lines in a different way. "grenze" puts an amount 1,000.00
    // below the top of the range on the third line. Then 1,000.00 + 10.00 + 20.00 + that amount
    // passes the range by 30.00, so the failure shows only while writing, after two lines went in.
    QTest::addColumn<QString>("fehler");
    QTest::newRow("ohne gegenkonto") << "ohne";
    QTest::newRow("unbekanntes konto") << "998";
    QTest::newRow("anteile nicht 100") << "anteile";
    QTest::newRow("nicht eroeffnetes finanzkonto") << "120";
    QTest::newRow("ausserhalb des jahres") << "jahr";
    QTest::newRow("saldo ueber die grenze beim schreiben") << "grenze";
  }
  void allesOderNichts() {
    QFETCH(QString, fehler);
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const qint64 buchungenVorher = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    QList<Auszugszeile> zeilen{zeile("2024-03-01", 1000, "A", "", "eins", "R1"), zeile("2024-03-02", 2000, "B", "", "zwei", "R2"),
                               zeile("2024-03-03", 3000, "C", "", "drei", "R3")};
    // MaxRoh minus 10,000,000 raw units is the maximum minus 1,000.00.
    if (fehler == "grenze") zeilen[2].betrag = Geld::ausRoh(Geld::MaxRoh - 10000000);
    auto posten = importVorbereiten(dc, ergebnis(zeilen));
    for (Importposten& p : posten) {
      p.gegenkonto = 200;
      p.anteile = {100, 0, 0, 0};
    }
    // The broken line is the second one, or the third for "grenze".
    Importposten& p = posten[fehler == "grenze" ? 2 : 1];
    if (fehler == "ohne") p.gegenkonto = 0;
    else if (fehler == "998") p.gegenkonto = 998;
    else if (fehler == "120") p.gegenkonto = 120;
    else if (fehler == "anteile") p.anteile = {50, 0, 0, 0};
    else if (fehler == "jahr") p.zeile.buchungstag = QDate(2025, 1, 2);
    // The in-memory total and the last voucher number are saved too, because the rollback must
    // restore them along with the tables.
    const double saldo = dc.FloatVevOvTot;
    const int beleg = dc.IntegerLetzteBelegnummer;
    const Buchungsergebnis r = markierteZeilenBuchen(dc, "a.xml", posten, std::nullopt);
    QVERIFY(!r.fehler.isEmpty());
    QVERIFY2(r.fehler.contains(QStringLiteral("Es wurde nichts gebucht.")), qPrintable(r.fehler));
    QCOMPARE(r.gebucht, 0);
    // Neither bookings nor import records remain.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), buchungenVorher);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_IMPORT_ZEILEN"), 0);
    QCOMPARE(dc.FloatVevOvTot, saldo);
    QCOMPARE(dc.IntegerLetzteBelegnummer, beleg);
  }

  void zeilenDieNichtGebuchtWerdenKoennen() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    const Leseergebnis gelesen = mt940Lesen(fixture("mt940.sta"));
    const auto posten = importVorbereiten(*u.dc, gelesen);
    // Four lines of the first statement plus one of the second; that last one lies outside the
    // year.
    QCOMPARE(posten.size(), 5);
    QCOMPARE(posten[4].sperre, QStringLiteral("liegt nicht im Buchungsjahr"));
    QVERIFY(!posten[4].markiert);
    const auto v08 = importVorbereiten(*u.dc, camtLesen(fixture("camt053_v08.xml")));
    // A zero amount is locked with its own reason and left unchecked.
    QCOMPARE(v08[2].sperre, QStringLiteral("Betrag 0,00 kann nicht gebucht werden"));
    QVERIFY(!v08[2].markiert);
  }

  void langerZweckUndSonderzeichen() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    auto posten = importVorbereiten(
        dc, ergebnis({zeile("2024-05-05", 1999, QStringLiteral("Café € Ärger ☃"), "", QString(500, QLatin1Char('x')))}));
    // The remark is cut to 30 characters.
    QCOMPARE(posten[0].bemerkung.size(), 30);
    QVERIFY(!posten[0].bemerkung.contains(QChar(0x2603)));  // not in the code page
    posten[0].gegenkonto = 210;
    posten[0].anteile = {100, 0, 0, 0};
    // Booking with such a remark must succeed.
    QCOMPARE(markierteZeilenBuchen(dc, "a.csv", posten, std::nullopt).fehler, QString());
    // Without a reference the line is known again by date, amount, IBAN and purpose.
    QVERIFY(!importVorbereiten(dc, ergebnis({posten[0].zeile}))[0].duplikat.isEmpty());
  }

  void kontoEinstellungen() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    QCOMPARE(kontoIban(dc, 110), QString());
    // The IBAN is stored without blanks.
    kontoIbanSpeichern(dc, 110, "DE45 1203 0000 1234 5678 90");
    QCOMPARE(kontoIban(dc, 110), QStringLiteral("DE45120300001234567890"));
    // A bank code and account number pair matches an IBAN that contains those digits; one
    // differing digit, or another IBAN, does not match.
    QVERIFY(gleichesKonto(kontoIban(dc, 110), "12030000/1234567890"));
    QVERIFY(!gleichesKonto(kontoIban(dc, 110), "12030000/1234567891"));
    QVERIFY(!gleichesKonto(kontoIban(dc, 110), "DE79500105175555000011"));
    auto z = csvVorlageErkennen(fixture("csv_volksbank.csv"));
    // Saving a CSV mapping for the account leaves its stored IBAN unchanged.
    kontoCsvZuordnungSpeichern(dc, 110, *z);
    QCOMPARE(zuordnungText(*kontoCsvZuordnung(dc, 110)), zuordnungText(*z));
    QCOMPARE(kontoIban(dc, 110), QStringLiteral("DE45120300001234567890"));
    // An account with nothing saved yields no mapping.
    QVERIFY(!kontoCsvZuordnung(dc, 100).has_value());
  }

  // A changed counter account takes its split from the account, never from the proposal.
  void gegenkontoWechselNimmtAufteilungNeu_data() {
    QTest::addColumn<int>("konto");
    QTest::addColumn<Anteile>("anteile");
    QTest::addColumn<bool>("buchbar");
    // 289 and 500 each belong to one sphere and take it wholly. 600's split is all zero, which
    // booking refuses because it does not sum to 100. The cash box 100 makes a transfer, which
    // needs no shares.
    QTest::newRow("zweckbetrieb") << 289 << Anteile{0, 0, 100, 0} << true;
    QTest::newRow("wirtschaftlich") << 500 << Anteile{0, 100, 0, 0} << true;
    QTest::newRow("mehrere bereiche: aufteilung fehlt") << 600 << Anteile{0, 0, 0, 0} << false;
    QTest::newRow("umbuchung") << 100 << Anteile{0, 0, 0, 0} << true;
  }
  void gegenkontoWechselNimmtAufteilungNeu() {
    QFETCH(int, konto);
    QFETCH(Anteile, anteile);
    QFETCH(bool, buchbar);
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    // A rule on "Kurs" first proposes 200 with an all-ideell split; switching the counter account
    // must drop that split.
    QCOMPARE(regelAnlegen(dc, "Kurs", 200, {100, 0, 0, 0}), QString());
    const Importstand stand = importstandLesen(dc);
    auto posten = importVorbereiten(stand, ergebnis({zeile("2024-03-01", 4500, "Max", "DE51250501800011223344",
                                                           "Kurs Yoga", "R1")}),
                                    naechsterBeleg(dc));
    QCOMPARE(posten[0].gegenkonto, 200);
    QCOMPARE(posten[0].anteile, (Anteile{100, 0, 0, 0}));
    QCOMPARE(gegenkontoSetzen(stand, posten[0], QString::number(konto)), QString());
    QCOMPARE(posten[0].anteile, anteile);
    const Buchungsergebnis r = markierteZeilenBuchen(dc, "a.xml", posten, std::nullopt);
    // Only the 600 row fails, and it fails with the share-sum message.
    QCOMPARE(r.fehler.isEmpty(), buchbar);
    if (!buchbar) {
      QVERIFY2(r.fehler.contains(QStringLiteral("Summe der Anteile")), qPrintable(r.fehler));
      return;
    }
    if (konto == 289) {
      // The 45.00 goes wholly into the Z column, 4500 cents × 100 = 450000 raw, with nothing
      // ideell.
      QCOMPARE(u.zahl("SELECT Z_BETRAG FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 289"), 450000);
      QCOMPARE(u.zahl("SELECT I_BETRAG FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 289"), 0);
      // What is learnt is what was booked.
      const auto wieder = importVorbereiten(dc, ergebnis({zeile("2024-04-01", 4500, "Max", "DE51250501800011223344",
                                                                "April", "R2")}));
      // A later line with the same IBAN and a new reference is proposed the booked account and
      // split, not the rule's.
      QCOMPARE(wieder[0].gegenkonto, 289);
      QCOMPARE(wieder[0].anteile, (Anteile{0, 0, 100, 0}));
    }
  }

  // The statement goes into the account its IBAN is linked to; another account is refused.
  void kontoZuordnung() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const Leseergebnis giro = camtLesen(fixture("camt053_v02.xml"));
    dc.IntegerAktFinKto = 100;
    // With no account linked to the statement's IBAN, the chosen account stands and nothing counts
    // as linked; the IBAN is returned so it can be linked.
    Kontozuordnung z = kontoZuordnen(dc, giro, 100);
    QCOMPARE(z.konto, 100);
    QVERIFY(!z.verknuepft);
    QCOMPARE(z.iban, QStringLiteral("DE45120300001234567890"));
    kontoIbanSpeichern(dc, 110, z.iban);
    z = kontoZuordnen(dc, giro, 100);
    // Once 110 holds the IBAN, the statement goes there whatever account was chosen.
    QCOMPARE(z.konto, 110);
    QVERIFY(z.verknuepft);
    QVERIFY(zielkontoPruefen(dc, z, 110).isEmpty());
    // Importing a linked statement into another account is refused with a message naming the
    // linked account.
    QVERIFY(zielkontoPruefen(dc, z, 100).contains(QStringLiteral("Finanzkonto 110")));
    // The cash box linked to another bank account refuses this statement.
    kontoIbanSpeichern(dc, 110, QString());
    // Unlinks 110 and links the cash box to another IBAN.
    kontoIbanSpeichern(dc, 100, QStringLiteral("DE79500105175555000011"));
    z = kontoZuordnen(dc, giro, 100);
    QVERIFY(!z.verknuepft);
    // The message names the IBAN the cash box is linked to.
    QVERIFY(zielkontoPruefen(dc, z, 100).contains(QStringLiteral("DE79500105175555000011")));
    // A CSV that names no account goes where the treasurer says; one whose lines before the
    // header name it goes by that.
    const Leseergebnis csv = csvLesen(fixture("csv_sparkasse.csv"), *csvVorlageErkennen(fixture("csv_sparkasse.csv")));
    z = kontoZuordnen(dc, csv, 110);
    // A CSV without an IBAN keeps the chosen account.
    QVERIFY(z.iban.isEmpty());
    QCOMPARE(z.konto, 110);
    const Leseergebnis vb = csvLesen(fixture("csv_volksbank.csv"), *csvVorlageErkennen(fixture("csv_volksbank.csv")));
    // The second CSV layout names the account in lines before its header, and that IBAN is taken.
    QCOMPARE(kontoZuordnen(dc, vb, 110).iban, QStringLiteral("DE45120300001234567890"));
    // Two bank accounts in one file are refused.
    Leseergebnis zwei = giro;
    zwei.auszuege << giro.auszuege[0];
    zwei.auszuege[1].iban = QStringLiteral("DE79500105175555000011");
    // Two statements with different IBANs in one result are refused.
    QVERIFY(kontoZuordnen(dc, zwei, 110).fehler.contains(QStringLiteral("verschiedener Bankkonten")));
    // Booking into the chosen account books there, whatever account is current.
    dc.IntegerAktFinKto = 100;
    auto posten = importVorbereiten(dc, giro, 110);
    alleAuf(importstandLesen(dc, 110), posten, "200");
    // The overload that takes an account books into 110 and leaves the current account at 100.
    const Buchungsergebnis r = markierteZeilenBuchen(dc, 110, "a.xml", posten, std::nullopt);
    QCOMPARE(r.fehler, QString());
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110 AND GEGENKONTONUMMER = 200"), 5);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER <> 999"), 0);
    QCOMPARE(dc.IntegerAktFinKto, 100);
  }

  // A duplicate is booked only when confirmed; the question names the earlier booking.
  void duplikatNurMitBestaetigung() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    auto posten = importVorbereiten(dc, ergebnis({zeile("2024-02-01", 6000, "Max", "", "Beitrag", "R1")}));
    posten[0].gegenkonto = 200;
    posten[0].anteile = {100, 0, 0, 0};
    QCOMPARE(markierteZeilenBuchen(dc, "a.xml", posten, std::nullopt).fehler, QString());
    auto nochmal = importVorbereiten(dc, ergebnis({zeile("2024-02-01", 6000, "Max", "", "Beitrag", "R1")}));
    // A repeated reference is a sure duplicate pointing at the earlier voucher 110002.
    QCOMPARE(int(nochmal[0].duplikatart), int(Duplikatart::Sicher));
    QCOMPARE(nochmal[0].frueher.beleg, 110002);
    nochmal[0].markiert = true;
    const qint64 vorher = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    // Checking alone is not enough: without confirmation the booking is refused and nothing is
    // written.
    Buchungsergebnis r = markierteZeilenBuchen(dc, "a.xml", nochmal, std::nullopt);
    QVERIFY2(r.fehler.contains(QStringLiteral("Duplikat")), qPrintable(r.fehler));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), vorher);
    const QString frage = duplikatFrage(nochmal[0], 1);
    // The question names the earlier booking's date, voucher and amount.
    for (const char* teil : {"01.02.2024", "110002", "60,00"}) QVERIFY2(frage.contains(QLatin1String(teil)), qPrintable(frage));
    nochmal[0].duplikatBestaetigt = true;
    r = markierteZeilenBuchen(dc, "a.xml", nochmal, std::nullopt);
    QCOMPARE(r.fehler, QString());
    // After confirmation exactly one booking is added.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), vorher + 1);
  }

  // A payment typed by hand is found by date and amount also when the line has a reference;
  // each typed booking matches one line only.
  void getippteZahlungMitReferenz() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    // A typed 60.00 booking with voucher 7 on the entries' booking day.
    QVERIFY(BuchungSchreiben(dc, {"7", "01.02.2024", "60,00", "200", "Beiträge", "getippt", {"100", "0", "0", "0"}}) > 0);
    const auto posten = importVorbereiten(dc, camtLesen(camt(ntry("60.00", "CRDT", "B1") + ntry("60.00", "CRDT", "B2"),
                                                             "1000.00", "1120.00")));
    QCOMPARE(posten.size(), 2);
    // Despite its reference, the first line is a possible duplicate of voucher 7 and is left
    // unchecked.
    QCOMPARE(int(posten[0].duplikatart), int(Duplikatart::Moeglich));
    QCOMPARE(posten[0].frueher.beleg, 7);
    QVERIFY(!posten[0].markiert);
    // The first line uses up the typed booking, so the second line is no duplicate.
    QCOMPARE(int(posten[1].duplikatart), int(Duplikatart::Keins));
    QVERIFY(duplikatFrage(posten[0], 1).contains(QStringLiteral("möglicherweise")));
  }

  // Booked is booked: a closing balance at the edge of the money range does not turn a
  // committed booking into an error.
  void fehlerNachDemBuchen() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    auto posten = importVorbereiten(dc, ergebnis({zeile("2024-03-15", 6000, "Max", "", "Beitrag", "R1")}));
    posten[0].gegenkonto = 200;
    posten[0].anteile = {100, 0, 0, 0};
    const Buchungsergebnis r =
        markierteZeilenBuchen(dc, "a.xml", posten, Saldo{Geld::ausRoh(-Geld::MaxRoh + 99), QDate(2024, 3, 15)});
    QCOMPARE(r.fehler, QString());
    QCOMPARE(r.gebucht, 1);
    // r.zeilen lists the indexes of the booked posten, here only the first.
    QCOMPARE(r.zeilen, QList<int>{0});
    QVERIFY2(r.saldoHinweis.contains(QStringLiteral("-9.999.999.999,99 €")), qPrintable(r.saldoHinweis));
  }

  // A quote that is not closed at the end of its field stops the reading at that line.
  void csvAnfuehrungszeichen_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("stelle");
    const QByteArray kopf = "Buchungstag;Betrag;Name;Verwendungszweck\r\n";
    QTest::newRow("letzte spalte beginnt mit anführungszeichen")
        << kopf + "01.02.2024;10,00;A;eins\r\n02.02.2024;20,00;B;\"zwei\r\n03.02.2024;30,00;C;drei\r\n"
                  "04.02.2024;40,00;D;vier\r\n05.02.2024;50,00;E;fünf\r\n"
        << "Zeile 3";
    QTest::newRow("folgende zeilen in anführungszeichen")
        << kopf + "01.02.2024;10,00;A;\"eins\r\n\"02.02.2024\";\"20,00\";\"B\";\"zwei\"\r\n" << "Zeile 2";
    // Text after a closing quote, as in "A"x, is refused on its line.
    QTest::newRow("text nach dem schließenden anführungszeichen") << kopf + "01.02.2024;10,00;\"A\"x;eins\r\n" << "Zeile 2";
  }
  void csvAnfuehrungszeichen() {
    QFETCH(QByteArray, text);
    QFETCH(QString, stelle);
    CsvZuordnung z;
    z.datum = 0;
    z.betrag = 1;
    z.name = 2;
    z.zweck = 3;
    z.kodierung = Kodierung::Utf8;
    // The mapping reads columns 0 to 3 as date, amount, name and purpose, in UTF-8.
    const Leseergebnis r = csvLesen(text, z);
    QVERIFY(!r.ok());
    QVERIFY(r.auszuege.isEmpty());
    QVERIFY2(r.fehler.contains(stelle), qPrintable(r.fehler));
  }

  // Control characters of a file never reach a remark; pending lines are counted.
  void steuerzeichenUndZaehlung() {
    CsvZuordnung z;
    z.datum = 0;
    z.betrag = 1;
    z.name = 2;
    z.zweck = 3;
    z.info = 4;
    // Name and purpose contain control characters, a NUL byte among them; the Info column of the
    // second line marks that line as pending.
    const QByteArray text = QByteArray("Tag;Betrag;Name;Zweck;Info\r\n01.02.2024;10,00;Max\x01Muster;Bei") +
                            QByteArray(1, '\0') + "trag\x1a\x7f;Umsatz gebucht\r\n02.02.2024;5,00;X;Y;Umsatz vorgemerkt\r\n";
    const Leseergebnis r = csvLesen(text, z);
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    // The pending line is not read as a line, only counted in vorgemerkt.
    QCOMPARE(r.zeilenAnzahl(), 1);
    QCOMPARE(r.vorgemerkt, 1);
    const Auszugszeile& l = r.auszuege[0].zeilen[0];
    // A control character inside the text becomes one blank; those at the end of the purpose leave
    // nothing.
    QCOMPARE(l.name, QStringLiteral("Max Muster"));
    QCOMPARE(l.zweck, QStringLiteral("Bei trag"));
    const QString bemerkung = bemerkungAus(l);
    // No character below a blank, and no DEL, reaches the remark.
    for (QChar c : bemerkung) QVERIFY(c.unicode() >= 0x20 && c.unicode() != 0x7F);
  }

  // CAMT amounts are positive with a decimal point; the sign is <CdtDbtInd>.
  void camtBetraege_data() {
    QTest::addColumn<QString>("betrag");
    // A sign in front or behind, a comma, a plus and an inner blank are each refused; the message
    // quotes <Amt>, the raw text and the line.
    QTest::newRow("minus vorn") << "-10.00";
    QTest::newRow("minus hinten") << "10.00-";
    QTest::newRow("komma") << "1,000";
    QTest::newRow("plus") << "+10.00";
    QTest::newRow("leerzeichen") << "10 00";
  }
  void camtBetraege() {
    QFETCH(QString, betrag);
    const Leseergebnis r = camtLesen(camt(ntry(betrag, "DBIT", "B1")));
    QVERIFY(!r.ok());
    QVERIFY2(r.fehler.contains(QStringLiteral("<Amt>")) && r.fehler.contains(betrag), qPrintable(r.fehler));
    QVERIFY(r.fehler.contains(QStringLiteral("Zeile ")));
  }

  // A batch whose parts overflow the money range is refused naming element and line.
  void camtSammelbuchungUeberlauf() {
    // Two batch parts, each at the largest amount of 9,999,999,999.99.
    const QString tx = QStringLiteral("<TxDtls><Amt Ccy=\"EUR\">9999999999.99</Amt></TxDtls>");
    const Leseergebnis r =
        camtLesen(camt(ntry("9999999999.99", "CRDT", "B1", QStringLiteral("<NtryDtls>%1%1</NtryDtls>").arg(tx))));
    QVERIFY(!r.ok());
    QVERIFY2(r.fehler.contains(QStringLiteral("<TxDtls>/<Amt>")), qPrintable(r.fehler));
    QVERIFY(r.fehler.contains(QStringLiteral("Zeile 5")));
  }

  // The statement's own arithmetic is checked; a missing closing balance is named.
  void auszugInSich() {
    const Leseergebnis r = camtLesen(camt(ntry("5.00", "CRDT", "B1"), "1000.00", "2000.00"));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    // 1,000.00 + 5.00 is not the stated 2,000.00, and the message names the stated balance.
    QVERIFY(auszugPruefen(r.auszuege[0]).contains(QStringLiteral("2.000,00 €")));
    QVERIFY(auszugPruefen(camtLesen(camt(ntry("5.00", "CRDT", "B1"), "1000.00", "1005.00")).auszuege[0]).isEmpty());
    QByteArray ohne62 = fixture("mt940.sta");
    // Removing the closing-balance field from the MT940 fixture leaves a statement that still
    // reads.
    ohne62.replace(":62F:C241231EUR1001,50\r\n", "");
    const Leseergebnis m = mt940Lesen(ohne62);
    QVERIFY2(m.ok(), qPrintable(m.fehler));
    // The statement's own check then reports the missing closing balance.
    QVERIFY(auszugPruefen(m.auszuege[0]).contains(QStringLiteral("keinen Endsaldo")));
  }

  // Reconciling before booking: balances at the year's edge, the skipped lines left out.
  void abgleichVorDemBuchen() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const Leseergebnis gelesen = mt940Lesen(fixture("mt940.sta"));
    auto posten = importVorbereiten(dc, gelesen);
    // Reconciles account 110 against the read MT940 statements and the prepared posten.
    Abgleich a = abgleichen(dc, 110, gelesen, posten);
    QVERIFY(a.anfangStimmt());
    QCOMPARE(a.ersterTag, QDate(2024, 12, 27));
    // One line lies outside the booking year and is left out.
    QCOMPARE(a.ausserhalb, 1);
    // The checked lines inside the year add up to 60.00 − 40.50 − 30.00 + 12.00 = 1.50.
    QCOMPARE(a.summe, euro(150).roh());
    QCOMPARE(a.ende->datum, QDate(2024, 12, 31));
    // The expected end is the 1,000.00 opening plus that 1.50, i.e. 1,001.50.
    QCOMPARE(a.ende->betrag, euro(100150));
    QVERIFY(a.dateiStimmt());
    QVERIFY(a.endeStimmt());  // once the checked lines are booked
    posten[0].markiert = false;
    a = abgleichen(dc, 110, gelesen, posten);
    // Unchecking the first line (60.00) leaves the end off by that amount.
    QVERIFY(!a.endeStimmt());
    QVERIFY(abgleichText(a).join('\n').contains(QStringLiteral("Differenz 60,00 €")));
    QVERIFY(abgleichText(a).join('\n').contains(QStringLiteral("1 Umsätze außerhalb des Buchungsjahres")));
  }

  // Voucher numbers go on from the account's own numbers, as the entry form proposes.
  void belegnummern() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    // The next number for 110 continues the account's own numbers.
    QCOMPARE(naechsterBeleg(dc, 110), 110002);
    dc.IntegerAktFinKto = 100;
    // A booking on the cash box with a number from the cash box's range does not move 110's
    // counter.
    QVERIFY(BuchungSchreiben(dc, {"100017", "02.01.2024", "5,00", "200", "Beiträge", "Kasse", {"100", "0", "0", "0"}}) > 0);
    dc.IntegerAktFinKto = 110;
    QCOMPARE(naechsterBeleg(dc, 110), 110002);
    // Even when booked on 110, a number from the cash box's range is not continued.
    QVERIFY(BuchungSchreiben(dc, {"100900", "03.01.2024", "5,00", "200", "Beiträge", "fremd", {"100", "0", "0", "0"}}) > 0);
    QCOMPARE(naechsterBeleg(dc, 110), 110002);  // a number of the cash box's range is passed over
    const auto posten = importVorbereiten(dc, camtLesen(fixture("camt053_v02.xml")));
    // Import numbers its posten consecutively from that same next number.
    QCOMPARE(posten[0].beleg, QStringLiteral("110002"));
    QCOMPARE(posten[4].beleg, QStringLiteral("110006"));
  }

  // A returned direct debit names the member, not the club, in both formats.
  void ruecklastschrift() {
    // The related parties name the member as debtor and the club, with its own IBAN, as creditor.
    const QString parteien = QStringLiteral(
        "<NtryDtls><TxDtls><RltdPties><Dbtr><Pty><Nm>Erika Beispiel</Nm></Pty></Dbtr>"
        "<DbtrAcct><Id><IBAN>DE39430609678877665544</IBAN></Id></DbtrAcct>"
        "<Cdtr><Pty><Nm>Turnverein Blauwiese</Nm></Pty></Cdtr>"
        "<CdtrAcct><Id><IBAN>DE45120300001234567890</IBAN></Id></CdtrAcct></RltdPties>"
        "<RmtInf><Ustrd>Beitrag Q1</Ustrd></RmtInf></TxDtls></NtryDtls>");
    // A debit with the reversal indicator set; 1,000.00 − 30.00 = 970.00 closes the statement.
    const Leseergebnis r = camtLesen(camt(ntry("30.00", "DBIT", "B1", parteien, "true"), "1000.00", "970.00"));
    QVERIFY2(r.ok(), qPrintable(r.fehler));
    const Auszugszeile& c = r.auszuege[0].zeilen[0];
    QCOMPARE(c.betrag, -euro(3000));
    // The debtor, not the creditor, becomes the line's party.
    QCOMPARE(c.name, QStringLiteral("Erika Beispiel"));
    QCOMPARE(c.iban, QStringLiteral("DE39430609678877665544"));
    QVERIFY(bemerkungAus(c).startsWith(QStringLiteral("Erika Beispiel")));
    // MT940: a bank that names the club's own account in the return.
    QByteArray mt = fixture("mt940.sta");
    // The return is altered to name the club's own IBAN and the club's name, and the account field
    // is changed to give that IBAN.
    mt.replace("?32Erika Beispiel", "?31DE45120300001234567890?32Turnverein Blauwiese");
    mt.replace(":25:12030000/1234567890", ":25:DE45120300001234567890");
    const Leseergebnis m = mt940Lesen(mt);
    QVERIFY2(m.ok(), qPrintable(m.fehler));
    const Auszugszeile& z = m.auszuege[0].zeilen[2];
    QVERIFY(z.storno);
    // The club's own IBAN is dropped from the reversed line, and the club's name is kept out of
    // both name and remark.
    QVERIFY(z.iban.isEmpty());
    QVERIFY(!z.name.contains(QStringLiteral("Turnverein")));
    QVERIFY(!bemerkungAus(z).contains(QStringLiteral("Turnverein")));
  }

  // Inputs that were slow: reading grows with the size, deep nesting is refused at once.
  // Sizes that would take minutes if the time grew with their square.
  void grosseEingaben() {
    QByteArray tief = "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
                      "<BkToCstmrStmt><Stmt>";
    // 40,000 unclosed entries nest so deep that reading must stop with the nesting message.
    for (int i = 0; i < 40000; ++i) tief += "<Ntry>";
    const Leseergebnis r = camtLesen(tief);
    QVERIFY(!r.ok());
    QVERIFY2(r.fehler.contains(QStringLiteral("verschachtelt")), qPrintable(r.fehler));

    // An unquoted purpose of more than 1 MiB, followed by 100,000 quote-letter pairs, must still
    // read as one line.
    QByteArray feld = "Buchungstag;Betrag;Zweck\r\n01.02.2024;1,00; ";
    feld += QByteArray(1024 * 1024, 'x');
    for (int i = 0; i < 100000; ++i) feld += "\"a";
    feld += "\r\n";
    CsvZuordnung z;
    z.datum = 0;
    z.betrag = 1;
    z.zweck = 2;
    // Latin-1, so each byte is one character.
    z.kodierung = Kodierung::Latin1;
    const Leseergebnis c = csvLesen(feld, z);
    QVERIFY2(c.ok(), qPrintable(c.fehler));
    QCOMPARE(c.zeilenAnzahl(), 1);

    QByteArray viele = "Buchungstag;Betrag;Zweck\r\n";
    // 50,000 lines with doubled quotes inside quoted fields must all be read.
    for (int i = 0; i < 50000; ++i) viele += "01.02.2024;1,00;\"Beitrag \"\"Max\"\"\"\r\n";
    QCOMPARE(csvLesen(viele, z).zeilenAnzahl(), 50000);
  }

  // Reading a large file can be cancelled.
  void lesenAbbrechen() {
    QByteArray viele = "Buchungstag;Betrag;Zweck\r\n";
    for (int i = 0; i < 20000; ++i) viele += "01.02.2024;1,00;Beitrag\r\n";
    CsvZuordnung z;
    z.datum = 0;
    z.betrag = 1;
    z.zweck = 2;
    int gefragt = 0;
    // The callback receives two progress counts; returning false on its second call cancels the
    // read.
    const Leseergebnis r = csvLesen(viele, z, [&](qint64, qint64) { return ++gefragt < 2; });
    QVERIFY(!r.ok());
    // A cancelled read fails with exactly AbbruchMeldung.
    QCOMPARE(r.fehler, QString::fromUtf8(AbbruchMeldung));
  }

  // The column mapping is remembered per bank layout (its header line), not per last file.
  void csvLayoutsGemerkt() {
    test::Umgebung u;
    vereinsjahrMitKonten(u);
    TForm_DataCon& dc = *u.dc;
    const QByteArray sparkasse = fixture("csv_sparkasse.csv"), volksbank = fixture("csv_volksbank.csv");
    CsvZuordnung s = *csvVorlageErkennen(sparkasse);
    // The mapping differs from the recognised one, so finding it again proves it was stored.
    s.zweck = 3;  // the treasurer's own choice
    // The mapping is stored under the header line that csvKopfzeile extracts for that layout.
    csvZuordnungMerken(dc, csvKopfzeile(sparkasse, s), s);
    // The other layout's header finds nothing.
    QVERIFY(!csvZuordnungFuerDatei(dc, volksbank).has_value());
    const auto wieder = csvZuordnungFuerDatei(dc, sparkasse);
    QVERIFY(wieder.has_value());
    QCOMPARE(zuordnungText(*wieder), zuordnungText(s));
    CsvZuordnung ohneBetrag = s;
    ohneBetrag.betrag = -1;
    // A mapping without an amount column is refused with a message.
    QVERIFY(csvLesen(sparkasse, ohneBetrag).fehler.contains(QStringLiteral("keine Spalte für den Betrag")));
    CsvZuordnung fremd = s;
    fremd.betrag = 30;
    // Column index 30 is named "Spalte 31" in the message, counting from 1.
    QVERIFY(csvLesen(sparkasse, fremd).fehler.contains(QStringLiteral("Spalte 31")));
  }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
