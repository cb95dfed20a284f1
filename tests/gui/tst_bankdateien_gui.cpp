// Statement files as the banks write them, read by the statement check of the command line
// and by the import window: the same lines, the same accounts offered and left out.
#include "TestUmgebung.h"

#include "gui/import/ImportpostenModel.h"
#include "gui/import/Unit_Buchung_Kontoauszug.h"
#include "import/Auszugspruefung.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::import;

namespace {

// Club number shared by the seeded data, the current club and every check.
const QString Verein = QStringLiteral("4712");
// ZV_FIXTURES is a path fixed at build time; the bank files lie in its "import" subfolder.
QString fixture(const QString& name) { return QStringLiteral(ZV_FIXTURES "/import/") + name; }

// The review window with the mapping step answered as proposed.
class Fenster : public TForm_Buchung_Kontoauszug {
 public:
  using TForm_Buchung_Kontoauszug::TForm_Buchung_Kontoauszug;

 protected:
  // Returns true without showing anything, and the mapping step returns the proposed mapping
  // unchanged, so loading runs without a person.
  bool pruefungZeigen() override { return true; }
  std::optional<CsvZuordnung> csvZuordnungZeigen(const QByteArray&, const CsvZuordnung& z) override { return z; }
};

// Club 4712, 2024: 110 Girokonto (1.000,00) and 120 PayPal (0,00) opened, 200 Spenden, 999.
void verein(Umgebung& u) {
  TForm_DataCon& dc = u.gestartet();
  vereinsjahr(dc, Verein, 2024);
  for (auto [nr, name, kurz] : {std::tuple{110, "Girokonto", "F"}, {120, "PayPal", "F"}, {200, "Spenden", "I"},
                                {999, "Kontoeröffnung", "S"}})
    tabellen::einfuegen(dc.db(), konto(dc, nr, QString::fromUtf8(name), QString::fromLatin1(kurz)));
  for (auto [fin, betrag] : {std::pair{110, 1000.0}, {120, 0.0}}) {
    BuchungZeile b = buchung(dc, fin, 999, betrag, QDate(2024, 1, 1));
    // Gives the two opening bookings distinct voucher numbers: 110 gets 110001 and 120 gets
    // 120001.
    b.BELEGNUMMER = fin * 1000 + 1;
    tabellen::einfuegen(dc.db(), b);
  }
  // Makes 4712/2024 the current club and year of the data module, which the import window reads
  // from it.
  dc.StringAktVereinsNummer = Verein;
  dc.IntegerAktJahr = 2024;
  dc.BooelanVierBereiche = true;
  dc.StringAktSort = "SCHLUESSEL";
}

// Puts each item on one line as "date|value date|amount|name|purpose|voucher", so that QCOMPARE
// shows any difference as text.
QString zeilenText(const QList<Importposten>& posten) {
  QStringList t;
  for (const Importposten& p : posten)
    t << QStringLiteral("%1|%2|%3|%4|%5|%6")
             .arg(p.zeile.buchungstag.toString(Qt::ISODate), p.zeile.valuta.toString(Qt::ISODate),
                  geldText(p.zeile.betrag.roh()), p.zeile.name, p.zeile.zweck, p.beleg);
  return t.join(QLatin1Char('\n'));
}

}  // namespace

class TestBankdateienGui : public QObject {
  Q_OBJECT
 private slots:
  void gleicheZeilen_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<int>("konto");
    QTest::addColumn<int>("zeilen");
    QTest::newRow("mt940 entgelt 30.02.") << "mt940_sparkasse.sta" << 110 << 2;
    QTest::newRow("mt940 bankkopf") << "mt940_kopf.sta" << 110 << 1;
    QTest::newRow("mt940 zwei konten") << "mt940_zwei_konten.sta" << 110 << 1;
    QTest::newRow("commerzbank") << "csv_commerzbank.csv" << 110 << 2;
    QTest::newRow("dkb") << "csv_dkb.csv" << 110 << 2;
    QTest::newRow("ing") << "csv_ing.csv" << 110 << 2;
    QTest::newRow("paypal") << "csv_paypal.csv" << 120 << 3;
  }
  void gleicheZeilen() {
    QFETCH(QString, datei);
    QFETCH(int, konto);
    QFETCH(int, zeilen);
    Umgebung u;
    verein(u);
    TForm_DataCon& dc = *u.dc;
    // The savings bank account by bank code and account number.
    kontoIbanSpeichern(dc, 110, QStringLiteral("DE71700500000012345678"));
    QFile f(fixture(datei));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // First the command-line check, which books nothing; its items are the reference for the
    // window.
    const Auszugspruefung p = auszugOhneBuchen(dc, f.readAll(), datei, konto);
    QVERIFY2(p.fehler.isEmpty(), qPrintable(p.fehler));
    QCOMPARE(p.posten.size(), zeilen);

    // The window imports into the current financial account, so it is set to the same account the
    // check was given.
    dc.IntegerAktFinKto = konto;
    FakeFileChooser wahl;
    Fenster d(dc, [&]() -> FileChooser& { return wahl; });
    QVERIFY2(d.dateiLaden(fixture(datei)), qPrintable(u.meldungen.texte.join(QLatin1Char('\n'))));
    QCOMPARE(zeilenText(d.model()->posten()), zeilenText(p.posten));
    // The window's last message must be the same hint about other accounts that the check
    // produced.
    if (!p.andereKonten.isEmpty()) QCOMPARE(u.meldungen.texte.last(), andereKontenHinweis(p.andereKonten));
  }

  // An export of all accounts: the statements of the account being imported into, by its
  // link or as the only one linked nowhere else; the others named and left.
  void mehrereKonten() {
    Umgebung u;
    verein(u);
    TForm_DataCon& dc = *u.dc;
    QFile f(fixture(QStringLiteral("mt940_zwei_konten.sta")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray daten = f.readAll();
    // With neither bank account linked, the file cannot be assigned, and the error names both bank
    // accounts.
    Auszugspruefung p = auszugOhneBuchen(dc, daten, QStringLiteral("a.sta"), 110);
    QVERIFY2(p.fehler.contains(QStringLiteral("70050000/0012345678 und DE29100100100987654321")), qPrintable(p.fehler));
    QVERIFY(p.fehler.contains(QStringLiteral("noch mit keinem Bankkonto verknüpft")));

    // Once 120 is linked to the second bank account, 110 is the only account linked nowhere else,
    // so the first bank account's statements go to 110.
    kontoIbanSpeichern(dc, 120, QStringLiteral("DE29100100100987654321"));
    p = auszugOhneBuchen(dc, daten, QStringLiteral("a.sta"), 110);
    QVERIFY2(p.fehler.isEmpty(), qPrintable(p.fehler));
    QCOMPARE(p.posten.size(), 1);
    QCOMPARE(p.posten[0].zeile.betrag, Geld::ausRoh(250000));
    QCOMPARE(p.andereKonten, QStringList{QStringLiteral("DE29100100100987654321")});
    const QString csv = pruefungAlsCsv(p, true);
    QVERIFY(csv.contains(QStringLiteral("Hinweis;\"Die Datei enthält auch Auszüge des Bankkontos DE29100100100987654321.")));
    // The other bank account's items must stay out of the CSV; only the hint names that account.
    QVERIFY(!csv.contains(QStringLiteral("0,85")));

    // Importing into 120 now works through its own link.
    p = auszugOhneBuchen(dc, daten, QStringLiteral("a.sta"), 120);
    QVERIFY2(p.fehler.isEmpty(), qPrintable(p.fehler));
    QCOMPARE(p.posten.size(), 1);
    QCOMPARE(p.posten[0].zeile.betrag, Geld::ausRoh(8500));

    // Linked to an account the file does not hold.
    kontoIbanSpeichern(dc, 110, QStringLiteral("DE54200411114455667788"));
    p = auszugOhneBuchen(dc, daten, QStringLiteral("a.sta"), 110);
    QVERIFY2(p.fehler.contains(QStringLiteral("aber keinen des Bankkontos DE54200411114455667788")), qPrintable(p.fehler));
  }
};

QTEST_MAIN(TestBankdateienGui)
#include "tst_bankdateien_gui.moc"
