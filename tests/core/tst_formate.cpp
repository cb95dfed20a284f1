/*
 * Qt Test cases for the shared money, number, date and text helpers. They cover rounding to cents
 * and to four places, the range of Geld and its GeldUeberlauf exception, German display and
 * parsing of amounts, date and time strings, the Windows-1252 codec and CRLF text files. Each
 * data-driven slot has a _data twin that adds one named row per case, and QFETCH reads that row's
 * columns by name and type, so both must match the addColumn calls exactly.
 */
#include "common/Codec1252.h"
#include "common/Formate.h"
#include "common/Geld.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TestFormate : public QObject {
  Q_OBJECT
 private slots:
  void rundung_data() {
    QTest::addColumn<double>("wert");
    QTest::addColumn<double>("cent");
    QTest::addColumn<double>("vierStellen");
    // Exact halves go to the even neighbour in both columns: 0,025 gives 0,02 but 0,035 gives
    // 0,04, and 2,00015 at four places gives 2,0002 while 0,00005 gives 0.
    QTest::newRow("0,005") << 0.005 << 0.0 << 0.005;
    QTest::newRow("0,025") << 0.025 << 0.02 << 0.025;
    QTest::newRow("0,035") << 0.035 << 0.04 << 0.035;
    QTest::newRow("1,005") << 1.005 << 1.0 << 1.005;
    QTest::newRow("10,125") << 10.125 << 10.12 << 10.125;
    QTest::newRow("-0,025") << -0.025 << -0.02 << -0.025;
    QTest::newRow("-10,125") << -10.125 << -10.12 << -10.125;
    QTest::newRow("vier Stellen halb") << 0.00005 << 0.0 << 0.0;
    QTest::newRow("vier Stellen 2,00015") << 2.00015 << 2.0 << 2.0002;
  }
  void rundung() {
    QFETCH(double, wert);
    QFETCH(double, cent);
    QFETCH(double, vierStellen);
    QCOMPARE(rundeCent(wert), cent);
    QCOMPARE(rundeVierStellen(wert), vierStellen);
    // Geld keeps four decimal places, so converting through it must equal the four-place rounding,
    // not the cent one.
    QCOMPARE(Geld::ausDouble(wert).toDouble(), vierStellen);
  }

  // DECIMAL(14,4) holds at most 9.999.999.999,9999; nothing beyond may wrap around.
  void geldBereich_data() {
    QTest::addColumn<double>("wert");
    QTest::addColumn<bool>("gueltig");
    QTest::newRow("Grenze") << 9999999999.99 << true;
    QTest::newRow("-Grenze") << -9999999999.99 << true;
    QTest::newRow("Spaltenmaximum") << 9999999999.9999 << true;
    QTest::newRow("zehn Milliarden") << 10000000000.0 << false;
    QTest::newRow("15 Neunen") << 999999999999999.0 << false;
    QTest::newRow("-15 Neunen") << -999999999999999.0 << false;
    QTest::newRow("unendlich") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
  }
  void geldBereich() {
    QFETCH(double, wert);
    QFETCH(bool, gueltig);
    // An amount inside the range comes back as its four-place rounding; anything outside, infinity
    // and NaN included, must throw rather than give a value.
    if (gueltig) QCOMPARE(Geld::ausDouble(wert).toDouble(), rundeVierStellen(wert));
    else QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, Geld::ausDouble(wert));
  }
  void geldSummeUeberlaeuft() {
    const Geld g = Geld::ausDouble(9000000000.0);
    QCOMPARE((g - g).roh(), 0);
    QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, g + g);
    QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, -g - g);
    // Even raw values from outside never wrap through qint64.
    QVERIFY_THROWS_EXCEPTION(GeldUeberlauf, Geld::ausRoh(std::numeric_limits<qint64>::max()) + Geld::ausRoh(1));
    QVERIFY(!betragImBereich(10000000000.0));
    QVERIFY(betragImBereich(-9999999999.99));
  }

  void anzeige_data() {
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("waehrung");
    QTest::addColumn<QString>("vorzeichen");
    // Thousands are grouped with dots and cents follow a comma; the currency form appends " €" and
    // the signed form always shows + or -.
    QTest::newRow("tausend") << 1234.56 << "1.234,56 €" << "+1.234,56";
    QTest::newRow("negativ") << -1234.56 << "-1.234,56 €" << "-1.234,56";
    QTest::newRow("null") << 0.0 << "0,00 €" << "+0,00";
    QTest::newRow("million") << 1234567.891 << "1.234.567,89 €" << "+1.234.567,89";
    QTest::newRow("klein negativ") << -0.5 << "-0,50 €" << "-0,50";
    // -0,004 rounds to zero cents and then loses its minus sign in both forms.
    QTest::newRow("halber Cent") << -0.004 << "0,00 €" << "+0,00";
  }
  void anzeige() {
    QFETCH(double, wert);
    QFETCH(QString, waehrung);
    QFETCH(QString, vorzeichen);
    QCOMPARE(formatWaehrung(wert), waehrung);
    QCOMPARE(formatBetragVorzeichen(wert), vorzeichen);
  }

  void zahlLesen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gueltig");
    QTest::addColumn<double>("wert");
    // Only the comma separates decimals: a dot, a second comma, an exponent, letters or empty text
    // make parseZahl return no value, while surrounding blanks are ignored and a leading comma is
    // enough.
    QTest::newRow("komma") << "12,5" << true << 12.5;
    QTest::newRow("ganz negativ") << "-3" << true << -3.0;
    QTest::newRow("blanks") << " 3,25 " << true << 3.25;
    QTest::newRow("nur komma") << ",5" << true << 0.5;
    QTest::newRow("tausenderpunkt") << "1.234" << false << 0.0;
    QTest::newRow("punkt als dezimal") << "1.5" << false << 0.0;
    QTest::newRow("zwei kommas") << "1,2,3" << false << 0.0;
    QTest::newRow("buchstaben") << "abc" << false << 0.0;
    QTest::newRow("leer") << "" << false << 0.0;
    QTest::newRow("exponent") << "1e3" << false << 0.0;
  }
  void zahlLesen() {
    QFETCH(QString, text);
    QFETCH(bool, gueltig);
    QFETCH(double, wert);
    const auto r = parseZahl(text);
    QCOMPARE(r.has_value(), gueltig);
    if (gueltig) QCOMPARE(*r, wert);
  }

  void datumUndZeit() {
    // Dates print as dd.MM.yyyy with leading zeros and times as HH:mm without seconds; parsing
    // takes single-digit day and month but refuses days that do not exist and the ISO form.
    QCOMPARE(formatDatum(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    QCOMPARE(formatZeit(QTime(9, 7, 59)), QStringLiteral("09:07"));
    QCOMPARE(parseDatum("5.3.2024"), std::optional<QDate>(QDate(2024, 3, 5)));
    QVERIFY(!parseDatum("29.02.2023"));
    QVERIFY(!parseDatum("2024-03-05"));
    QCOMPARE(datumAusDb(datumDb(QDate(2023, 12, 31))), QDate(2023, 12, 31));
    QVERIFY(datumDb(QDate()).isEmpty());
  }

  void codec() {
    const QString text = QStringLiteral("Kasse € äöüß Œ „x“ – ok");
    const QByteArray bytes = toCp1252(text);
    // Every character here has a one-byte code, so the byte count equals the character count;
    // "Kasse " is six characters, which puts the euro sign at index 6.
    QCOMPARE(bytes.size(), text.size());
    QCOMPARE(static_cast<unsigned char>(bytes[6]), 0x80);  // €
    QCOMPARE(fromCp1252(bytes), text);
    // A character without a code becomes '?', whereas limitToCp1252 drops it before cutting to
    // three characters.
    QCOMPARE(toCp1252(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    QCOMPARE(limitToCp1252(QStringLiteral("a\u4e2dbcdef"), 3), QStringLiteral("abc"));
    // All 256 bytes survive a round trip (the five unassigned ones included).
    QByteArray alle;
    for (int i = 0; i < 256; ++i) alle.append(char(i));
    QCOMPARE(toCp1252(fromCp1252(alle)), alle);
  }

  void textdateien() {
    QTemporaryDir tmp;
    const QString pfad = tmp.filePath("a.txt");
    // Each line, the last included, ends in CR LF, an empty QString becomes an empty line and ä is
    // the single byte E4, as the raw read below checks.
    QVERIFY(writeLines1252(pfad, {QStringLiteral("Zeile ä"), QString(), QStringLiteral("Ende")}));
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("Zeile \xe4\r\n\r\nEnde\r\n"));
    const auto r = readLines1252(pfad);
    QVERIFY(r.ok);
    QCOMPARE(r.lines, (QStringList{QStringLiteral("Zeile ä"), QString(), QStringLiteral("Ende")}));
    QCOMPARE(splitLines(QStringLiteral("a\nb\r\nc")), (QStringList{"a", "b", "c"}));
    QVERIFY(!readLines1252(tmp.filePath("fehlt.txt")).ok);
  }
};

QTEST_GUILESS_MAIN(TestFormate)
#include "tst_formate.moc"
