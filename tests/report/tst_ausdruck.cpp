/*
 * Tests the report expression language from text to display. parsen turns an expression into a
 * tree, using a resolver that maps record and field names to slots and numbers each aggregate.
 * auswerten evaluates that tree against a Kontext that supplies field, system and aggregate
 * values, and alsText or formatieren turns the resulting Wert into text. One fixed row (Zeile) and
 * a resolver that knows only record D feed every case. The cases cover operators, parse errors by
 * message prefix, depth limits against very long chains, 64-bit overflow as an Ueberlauf
 * exception, and exact money arithmetic.
 */
#include "report/Ausdruck.h"

#include <QtTest>

using namespace zv::bericht;
using zv::berichte::Wert;

// Registers Wert with Qt's meta-type system so formate_data can use it as a column type with
// addColumn<Wert> and QFETCH.
Q_DECLARE_METATYPE(zv::berichte::Wert)

namespace {

// One row: D."BETRAG" = -1.234,5600 (money), D."NR" = 150, D."NAME" = "Kasse",
// D."DATUM" = 01.03.2024, D."LEER" empty, D."ANTEIL" = 0.25
class Zeile : public Kontext {
 public:
  // The record index is ignored. Slot numbers follow the positions in the resolver's felder list,
  // so slot 4 (LEER) falls to the default and yields an empty Wert. Money is held in
  // ten-thousandths: -12345600 / 10000 = -1234.56, shown as "-1.234,56".
  Wert feld(int, int slot) const override {
    switch (slot) {
      case 0: return Wert::ausGeld(-12345600);
      case 1: return Wert::ausGanz(150);
      case 2: return Wert::ausText(QStringLiteral("Kasse"));
      case 3: return Wert::ausDatum(QDate(2024, 3, 1));
      case 5: return Wert::ausZahl(0.25);
      default: return {};
    }
  }
  // Only Seite and Fortsetzung are answered; every other system value comes back empty.
  Wert system(System s) const override {
    switch (s) {
      case System::Seite: return Wert::ausGanz(3);
      case System::Fortsetzung: return Wert::ausText(QStringLiteral("(Fortsetzung)"));
      default: return {};
    }
  }
  // Aggregate index i yields i whole money units. The resolver always hands out index 7, so
  // SUM(...) evaluates to ausGeld(70000), which is shown as "7,00".
  Wert aggregat(int i) const override { return Wert::ausGeld(i * 10000); }
};

// When aggs is given, each aggregate node the parser reports is appended to it, so aggregate() can
// check that exactly one was registered.
Aufloeser aufloeser(QList<AggArt>* aggs = nullptr) {
  Aufloeser a;
  // Only record D is accepted, always as record 0, and the slot is the field's index in felder
  // (for example "NAME" gives 2). On a miss the function fills the error text and returns false;
  // the fehler tests match that text by prefix.
  a.feld = [](const QString& ds, const QString& f, int& d, int& s, QString& fehler) {
    static const QStringList felder = {"BETRAG", "NR", "NAME", "DATUM", "LEER", "ANTEIL"};
    if (ds != QLatin1String("D")) {
      fehler = QStringLiteral("unbekannter Datensatz „%1“").arg(ds);
      return false;
    }
    d = 0;
    s = int(felder.indexOf(f));
    if (s < 0) fehler = QStringLiteral("unbekanntes Feld „%1“").arg(f);
    return s >= 0;
  };
  // Returns 7 for every aggregate. The number only matters because Zeile::aggregat turns it into
  // the value.
  a.aggregat = [aggs](Knoten& k) {
    if (aggs) aggs->append(k.agg);
    return 7;
  };
  return a;
}

}  // namespace

class TestAusdruck : public QObject {
  Q_OBJECT
 private slots:
  // Each row holds the expression and its alsText result. Booleans show as "ja" or "nein", and an
  // empty Wert shows as "".
  void auswertung_data() {
    QTest::addColumn<QString>("ausdruck");
    QTest::addColumn<QString>("ergebnis");  // shown with the default display
    QTest::newRow("Feld Geld") << R"(D."BETRAG")" << "-1.234,56";
    QTest::newRow("Feld Text") << R"(D."NAME")" << "Kasse";
    QTest::newRow("Feld Datum") << R"(D."DATUM")" << "01.03.2024";
    QTest::newRow("leeres Feld") << R"(D."LEER")" << "";
    QTest::newRow("Punkt vor Strich") << "1 + 2 * 3" << "7";
    QTest::newRow("Klammern") << "(1 + 2) * 3" << "9";
    QTest::newRow("Vorzeichen") << "-(2 - 5)" << "3";
    // × and ÷ work like * and /, left to right: 6 × 2 = 12, and 12 ÷ 4 = 3.
    QTest::newRow("Mal und Geteilt als Zeichen") << "6 × 2 ÷ 4" << "3";
    // Division by zero yields an empty value rather than an error or an infinity.
    QTest::newRow("Division durch null ist leer") << "1 / 0" << "";
    // -1234.56 + 1234 = -0.56 exactly: the whole number joins the money arithmetic without
    // rounding.
    QTest::newRow("Geld plus Ganzzahl exakt") << R"(D."BETRAG" + 1234)" << "-0,56";
    QTest::newRow("Geld mal Ganzzahl bleibt Geld") << R"(D."BETRAG" * 2)" << "-2.469,12";
    QTest::newRow("Text verketten") << R"('Konto ' + D."NR" + ' ' + D."NAME")" << "Konto 150 Kasse";
    // An empty operand adds nothing, so empty + 5 gives 5.
    QTest::newRow("leeres Feld plus Zahl") << R"(D."LEER" + 5)" << "5";
    QTest::newRow("Vergleich Geld mit Zahl") << R"(D."BETRAG" < 0)" << "ja";
    QTest::newRow("Vergleich Bereich") << R"(D."NR" >= 100 AND D."NR" <= 199)" << "ja";
    QTest::newRow("Ungleich") << R"(D."NAME" <> 'Kasse')" << "nein";
    QTest::newRow("NOT OR") << "NOT (1 = 2) OR 1 = 2" << "ja";
    QTest::newRow("IIF") << R"(IIF(D."NR" < 200, 'Finanzkonto', 'Sachkonto'))" << "Finanzkonto";
    // NR is 150: it is not 999 and not >= 200, so the inner IIF picks 'Fin'.
    QTest::newRow("IIF verschachtelt") << R"(IIF(D."NR" = 999, 'EB', IIF(D."NR" >= 200, 'Sach', 'Fin')))" << "Fin";
    // 1 March 2024 plus 30 days gives 31 March 2024.
    QTest::newRow("Datum plus Tage") << R"(D."DATUM" + 30)" << "31.03.2024";
    // A doubled single quote inside a text literal stands for one quote.
    QTest::newRow("Hochkomma im Text") << "'Verein''s'" << "Verein's";
    QTest::newRow("Seite") << "'Seite ' + Seite" << "Seite 3";
    QTest::newRow("Fortsetzung") << "fortsetzung" << "(Fortsetzung)";
    QTest::newRow("Aggregat") << R"(SUM(D."BETRAG"))" << "7,00";
    // 0.25 * 4 = 1 is a plain number and shows with no decimals.
    QTest::newRow("Zahl mal Anteil") << R"(D."ANTEIL" * 4)" << "1";
  }
  // Each row is parsed with a resolver that records nothing and is evaluated against a new Zeile.
  void auswertung() {
    QFETCH(QString, ausdruck);
    QFETCH(QString, ergebnis);
    QString fehler;
    auto k = parsen(ausdruck, aufloeser(), fehler);
    QVERIFY2(k, qPrintable(fehler));
    const Wert w = auswerten(*k, Zeile());
    QCOMPARE(alsText(w), ergebnis);
  }

  // Without a second argument the scope is Standard, and function names match in any case (max).
  void aggregate_data() {
    QTest::addColumn<QString>("ausdruck");
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("bereich");
    QTest::newRow("SUM") << R"(SUM(D."BETRAG"))" << int(AggArt::Summe) << int(Bereich::Standard);
    QTest::newRow("SUM Gruppe") << R"(SUM(D."BETRAG", Gruppe))" << int(AggArt::Summe) << int(Bereich::Gruppe);
    QTest::newRow("COUNT") << "COUNT()" << int(AggArt::Anzahl) << int(Bereich::Standard);
    QTest::newRow("COUNT Seite") << "COUNT(Seite)" << int(AggArt::Anzahl) << int(Bereich::Seite);
    QTest::newRow("MIN Bericht") << R"(MIN(D."DATUM", Bericht))" << int(AggArt::Minimum) << int(Bereich::Bericht);
    QTest::newRow("MAX") << R"(max(D."NR"))" << int(AggArt::Maximum) << int(Bereich::Standard);
    QTest::newRow("Laufsumme") << R"(LAUFSUMME(D."BETRAG", Gruppe))" << int(AggArt::Laufsumme) << int(Bereich::Gruppe);
  }
  // The returned node carries the aggregate kind and scope, and the resolver must have been called
  // exactly once.
  void aggregate() {
    QFETCH(QString, ausdruck);
    QFETCH(int, art);
    QFETCH(int, bereich);
    QList<AggArt> aggs;
    QString fehler;
    auto k = parsen(ausdruck, aufloeser(&aggs), fehler);
    QVERIFY2(k, qPrintable(fehler));
    QCOMPARE(aggs.size(), 1);
    QCOMPARE(int(k->agg), art);
    QCOMPARE(int(k->bereich), bereich);
  }

  // The last two rows nest 100,000 brackets or signs; they must be refused by the depth limit
  // while parsing.
  void fehler_data() {
    QTest::addColumn<QString>("ausdruck");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("leer") << "  " << "leerer Ausdruck";
    QTest::newRow("unbekanntes Feld") << R"(D."GIBTESNICHT")" << "unbekanntes Feld „GIBTESNICHT“";
    QTest::newRow("unbekannter Datensatz") << R"(X."NR")" << "unbekannter Datensatz „X“";
    QTest::newRow("Feld ohne Anführungszeichen") << "D.NR" << "Feldname muss in Anführungszeichen stehen";
    QTest::newRow("unbekannter Name") << "Kontostand" << "unbekannter Name „Kontostand“";
    QTest::newRow("offene Klammer") << "(1 + 2" << "„)“ fehlt am Ende";
    QTest::newRow("offener Text") << "'abc" << "Text ohne schließendes Hochkomma";
    QTest::newRow("IIF mit zwei Argumenten") << "IIF(1 = 1, 2)" << "„,“ erwartet";
    QTest::newRow("Rest") << "1 2" << "unerwartetes „2“";
    QTest::newRow("Zeichen") << "1 ? 2" << "unbekanntes Zeichen „?“";
    QTest::newRow("Aggregat im Aggregat") << R"(SUM(SUM(D."BETRAG")))" << "Aggregat in einem Aggregat";
    QTest::newRow("falscher Bereich") << R"(SUM(D."BETRAG", Monat))" << "Bereich „Gruppe“, „Seite“ oder „Bericht“ erwartet";
    QTest::newRow("Operator am Ende") << "1 +" << "Ausdruck unvollständig";
    QTest::newRow("tief verschachtelt") << QString(100000, QLatin1Char('(')) + "1" << "Ausdruck zu tief verschachtelt";
    QTest::newRow("viele Vorzeichen") << QString(100000, QLatin1Char('-')) + "1" << "Ausdruck zu tief verschachtelt";
  }
  // parsen gives a null result on failure. startsWith lets the message carry more detail after the
  // fixed text.
  void fehler() {
    QFETCH(QString, ausdruck);
    QFETCH(QString, meldung);
    QString f;
    QVERIFY(!parsen(ausdruck, aufloeser(), f));
    QVERIFY2(f.startsWith(meldung), qPrintable(f));
  }

  // Half values round to even: 250 (0,025) gives 0,02, 350 (0,035) gives 0,04, -250 gives -0,02.
  // With leerBeiNull, anything that rounds to zero is blanked, e.g. 40 = 0,004 gives "0,00", then
  // "". Text and empty values ignore the format.
  void formate_data() {
    QTest::addColumn<Wert>("wert");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("leerBeiNull");
    QTest::addColumn<QString>("text");
    QTest::newRow("Geld") << Wert::ausGeld(12345678900) << "#.##0,00" << false << "1.234.567,89";
    QTest::newRow("Geld negativ") << Wert::ausGeld(-12345600) << "#.##0,00" << false << "-1.234,56";
    QTest::newRow("halbe Cent gerade 0,025") << Wert::ausGeld(250) << "#.##0,00" << false << "0,02";
    QTest::newRow("halbe Cent gerade 0,035") << Wert::ausGeld(350) << "#.##0,00" << false << "0,04";
    QTest::newRow("halber Cent negativ") << Wert::ausGeld(-250) << "#.##0,00" << false << "-0,02";
    QTest::newRow("ohne Tausender") << Wert::ausGeld(12345600) << "0,00" << false << "1234,56";
    QTest::newRow("Ganzzahl als Geld") << Wert::ausGanz(1500) << "#.##0,00" << false << "1.500,00";
    QTest::newRow("Zahl") << Wert::ausZahl(2.5) << "0,0" << false << "2,5";
    QTest::newRow("Null") << Wert::ausGeld(0) << "#.##0,00" << false << "0,00";
    QTest::newRow("Null leer") << Wert::ausGeld(0) << "#.##0,00" << true << "";
    QTest::newRow("fast Null leer") << Wert::ausGeld(40) << "#.##0,00" << true << "";
    QTest::newRow("Ganz Null leer") << Wert::ausGanz(0) << "" << true << "";
    QTest::newRow("Leer bleibt leer") << Wert() << "#.##0,00" << false << "";
    QTest::newRow("Datum") << Wert::ausDatum(QDate(2024, 1, 9)) << "dd.mm.yyyy" << false << "09.01.2024";
    QTest::newRow("Zeit") << Wert::ausZeit(QTime(8, 5)) << "hh:nn" << false << "08:05";
    QTest::newRow("Text unberührt") << Wert::ausText(QStringLiteral("abc")) << "#.##0,00" << true << "abc";
    QTest::newRow("ohne Format Geld") << Wert::ausGeld(-5000) << "" << false << "-0,50";
    QTest::newRow("Tausender ganz") << Wert::ausGanz(1234567) << "#.##0" << false << "1.234.567";
  }
  // Every format used here must also pass formatGueltig.
  void formate() {
    QFETCH(Wert, wert);
    QFETCH(QString, format);
    QFETCH(bool, leerBeiNull);
    QFETCH(QString, text);
    QVERIFY(formatGueltig(format));
    QCOMPARE(formatieren(wert, format, leerBeiNull), text);
  }

  // Formats with English separators or an ISO date order are not accepted.
  void unbekannteFormate() {
    QVERIFY(!formatGueltig(QStringLiteral("#,##0.00")));
    QVERIFY(!formatGueltig(QStringLiteral("yyyy-mm-dd")));
  }

  // Chains without brackets build trees as high as they are long; evaluating or freeing
  // such a tree must never exhaust the stack, so they are refused while parsing.
  void langeKetten_data() {
    QTest::addColumn<QString>("ausdruck");
    // Joins n copies of glied with op between them. The reserve avoids repeated reallocation for
    // strings several hundred kilobytes long.
    auto kette = [](const QString& glied, const QString& op, int n) {
      QString s;
      s.reserve((glied.size() + op.size()) * n);
      for (int i = 0; i < n; ++i) s += (i ? op : QString()) + glied;
      return s;
    };
    QTest::newRow("Plus-Kette") << kette(QStringLiteral("1"), QStringLiteral("+"), 100000);
    QTest::newRow("Minus-Kette") << kette(QStringLiteral("1"), QStringLiteral(" - "), 100000);
    QTest::newRow("Mal-Kette") << kette(QStringLiteral("D.\"BETRAG\""), QStringLiteral("*"), 50000);
    QTest::newRow("AND-Kette") << kette(QStringLiteral("1 = 1"), QStringLiteral(" AND "), 50000);
    QTest::newRow("OR-Kette") << kette(QStringLiteral("1"), QStringLiteral(" OR "), 50000);
    QTest::newRow("NOT-Kette") << QStringLiteral("NOT ").repeated(50000) + QStringLiteral("1");
    // A chain inside an aggregate or inside IIF must be caught too.
    QTest::newRow("Kette im Aggregat") << QStringLiteral("SUM(") + kette(QStringLiteral("D.\"BETRAG\""), QStringLiteral("+"), 50000) + ")";
    QTest::newRow("Kette in IIF") << QStringLiteral("IIF(1, ") + kette(QStringLiteral("'a'"), QStringLiteral("+"), 50000) + ", 2)";
  }
  void langeKetten() {
    QFETCH(QString, ausdruck);
    QString f;
    QVERIFY(!parsen(ausdruck, aufloeser(), f));
    QVERIFY2(f.contains(QStringLiteral("zu tief verschachtelt")), qPrintable(f));
  }

  // A chain as long as a real template could want still works.
  void kurzeKetteErlaubt() {
    // 150 ones take 149 additions and give "150", with the tree height still within
    // HoechsteAusdruckstiefe.
    QString s = QStringLiteral("1");
    for (int i = 1; i < 150; ++i) s += QStringLiteral(" + 1");
    QString f;
    auto k = parsen(s, aufloeser(), f);
    QVERIFY2(k, qPrintable(f));
    QCOMPARE(alsText(auswerten(*k, Zeile())), QStringLiteral("150"));
    QVERIFY(k->hoehe <= HoechsteAusdruckstiefe);
  }

  // Money and whole numbers never wrap: what leaves the 64-bit range is an error.
  void ueberlauf_data() {
    // BETRAG * 10^14 is -12345600 * 10^14 ten-thousandths, about -1.2e21, far past 64 bits.
    // 922337203685478 as money is 922337203685478 * 10000 ≈ 9.2234e18, above the qint64 maximum of
    // 9223372036854775807. The smallest value has no positive counterpart to negate to.
    QTest::addColumn<QString>("ausdruck");
    QTest::newRow("Geld mal große Zahl") << R"(D."BETRAG" * 100000000000000)";
    QTest::newRow("große Zahl mal Geld") << R"(100000000000000 * D."BETRAG")";
    QTest::newRow("Ganzzahl mal Ganzzahl") << "9223372036854775807 * 2";
    QTest::newRow("Ganzzahl plus Ganzzahl") << "9223372036854775807 + 1";
    QTest::newRow("Ganzzahl minus Ganzzahl") << "-9223372036854775807 - 2";
    QTest::newRow("Ganzzahl in Geld umgerechnet") << R"(D."BETRAG" + 922337203685478)";
    QTest::newRow("Vorzeichen des Kleinsten") << "-(-9223372036854775807 - 1)";
  }
  // Parsing succeeds; the overflow only shows during evaluation.
  void ueberlauf() {
    QFETCH(QString, ausdruck);
    QString f;
    auto k = parsen(ausdruck, aufloeser(), f);
    QVERIFY2(k, qPrintable(f));
    QVERIFY_THROWS_EXCEPTION(Ueberlauf, auswerten(*k, Zeile()));
  }

  // fast + 10 passes the maximum and throws, while fast - 10 = max - 15 stays exact.
  void ueberlaufBeimSummieren() {
    const Wert fast = Wert::ausGeld(std::numeric_limits<qint64>::max() - 5);
    QVERIFY_THROWS_EXCEPTION(Ueberlauf, addieren(fast, Wert::ausGeld(10)));
    QVERIFY_THROWS_EXCEPTION(Ueberlauf, addieren(Wert::ausGanz(std::numeric_limits<qint64>::max()), Wert::ausGanz(1)));
    // near the edge and back it stays exact
    QCOMPARE(addieren(fast, Wert::ausGeld(-10)).ganz, std::numeric_limits<qint64>::max() - 15);
    // far dates are empty, not wrapped
    QString f;
    // Adding the largest day count to a date gives an empty value rather than an exception.
    auto k = parsen(R"(D."DATUM" + 9223372036854775807)", aufloeser(), f);
    QVERIFY2(k, qPrintable(f));
    QVERIFY(auswerten(*k, Zeile()).istLeer());
    // a whole number far beyond money compares right with money
    k = parsen(R"(922337203685478 > D."BETRAG")", aufloeser(), f);
    QVERIFY2(k, qPrintable(f));
    QCOMPARE(alsText(auswerten(*k, Zeile())), QStringLiteral("ja"));
    // a format that cannot hold the value shows it unformatted
    QCOMPARE(formatieren(Wert::ausGanz(std::numeric_limits<qint64>::max()), QStringLiteral("0,00"), false),
             QStringLiteral("9223372036854775807"));
  }

  // 100.000 bookings of 0,01 sum to exactly 1.000,00; in doubles they do not.
  void summeExakt() {
    // s starts as a whole number and becomes money after the first addition. 100,000 × 100 =
    // 10,000,000 ten-thousandths = 1.000,00, while the double sum drifts away from 1000.0.
    Wert s = Wert::ausGanz(0);
    double d = 0;
    for (int i = 0; i < 100000; ++i) {
      s = addieren(s, Wert::ausGeld(100));
      d += 0.01;
    }
    QCOMPARE(s.art, Wert::Art::Geld);
    QCOMPARE(s.ganz, qint64(10000000));
    QVERIFY(d != 1000.0);
  }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAusdruck)
#include "tst_ausdruck.moc"
