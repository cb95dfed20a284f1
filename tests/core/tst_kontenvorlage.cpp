/*
 * Checks the chart-of-accounts template shipped as a Qt resource, and the helpers that give an
 * account number its sphere letter and a letter its long name. initTestCase must run first,
 * because it registers the resource that every later read depends on. bereichKurz probes the edges
 * of each number range for charts with two and with four spheres, and bereichLang checks each name
 * and its length. dateiformat checks the raw bytes of the file. zeile checks each tab-separated
 * line against the helpers, and vereinsarten groups the lines into charts and checks each chart as
 * a whole.
 */
#include "accounts/Kontenarten.h"
#include "common/Codec1252.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QtTest>

using namespace zv;

namespace {

// The path is readable only after initTestCase has registered the resource.
const QString vorlagePfad = QStringLiteral(":/installation/KONTENVORLAGE.ZVS");

QStringList vorlageZeilen() {
  // A failed read gives an empty list rather than an error, so zeile_data would add no rows;
  // dateiformat catches this.
  const TextFileResult r = readLines1252(vorlagePfad);
  return r.ok ? r.lines : QStringList();
}

// The long name of a nominal account names its sphere; expense accounts may say "Ausgaben".
bool langnamePasst(const QString& kurz, const QString& lang) {
  // The sphere's own name is accepted first, e.g. "Einnahmen ideell" for "I".
  if (lang == bereichLangFuerKurz(kurz)) return true;
  static const QMap<QString, QString> ausgaben{{"I", "Ausgaben ideell"},
                                              {"W", "Ausgaben wirtschaftlich"},
                                              {"V", "Ausgaben Vermögensverw."},
                                              {"Z", "Ausgaben Zweckbetrieb"}};
  // value() gives an empty string for letters without an expense wording such as "A", "F" or "S",
  // and zeile already rejects an empty long name, so those letters pass only with their own name.
  return ausgaben.value(kurz) == lang;
}

}  // namespace

class TestKontenvorlage : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The resource is compiled into the test binary and must be registered before QFile can see
    // the path.
    Q_INIT_RESOURCE(installation);
    QVERIFY(QFile::exists(vorlagePfad));
  }

  void bereichKurz_data() {
    QTest::addColumn<int>("nummer");
    QTest::addColumn<QString>("zwei");
    QTest::addColumn<QString>("vier");
    // Each entry is a number with its expected letter for two spheres and for four. For example,
    // 260 to 299 are "I" with two spheres but "V" or "Z" with four, while 0, 99 and 1000 lie
    // outside every range and give an empty letter.
    const QList<std::tuple<int, const char*, const char*>> grenzen{
        {99, "", ""},      {100, "F", "F"},  {199, "F", "F"},  {200, "I", "I"},  {259, "I", "I"},
        {260, "I", "V"},   {279, "I", "V"},  {280, "I", "Z"},  {299, "I", "Z"},  {300, "W", "Z"},
        {399, "W", "Z"},   {400, "A", "Z"},  {499, "A", "Z"},  {500, "A", "W"},  {599, "A", "W"},
        {600, "A", "A"},   {998, "A", "A"},  {999, "S", "S"},  {1000, "", ""},   {0, "", ""}};
    for (const auto& [n, zwei, vier] : grenzen)
      QTest::addRow("%d", n) << n << QString::fromLatin1(zwei) << QString::fromLatin1(vier);
  }
  void bereichKurz() {
    QFETCH(int, nummer);
    QFETCH(QString, zwei);
    QFETCH(QString, vier);
    // The second argument selects the four-sphere chart.
    QCOMPARE(bereichKurzFuerKonto(nummer, false), zwei);
    QCOMPARE(bereichKurzFuerKonto(nummer, true), vier);
  }

  void bereichLang_data() {
    QTest::addColumn<QString>("kurz");
    QTest::addColumn<QString>("lang");
    QTest::newRow("I") << "I" << "Einnahmen ideell";
    QTest::newRow("W") << "W" << "Einnahmen wirtschaftlich";
    QTest::newRow("V") << "V" << "Einnahmen Vermögensverw.";
    QTest::newRow("Z") << "Z" << "Einnahmen Zweckbetrieb";
    QTest::newRow("A") << "A" << "Ausgaben zuteilbar";
    QTest::newRow("F") << "F" << "Finanzkonto";
    QTest::newRow("S") << "S" << "Kontoeröffnung";
    // An unknown letter and an empty one both give an empty name.
    QTest::newRow("unbekannt") << "X" << "";
    QTest::newRow("leer") << "" << "";
  }
  void bereichLang() {
    QFETCH(QString, kurz);
    QFETCH(QString, lang);
    QCOMPARE(bereichLangFuerKurz(kurz), lang);
    // The chart column holds 25 characters.
    QVERIFY(bereichLangFuerKurz(kurz).size() <= 25);
  }

  void dateiformat() {
    QFile f(vorlagePfad);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The last line must be terminated as well.
    QVERIFY(bytes.endsWith("\r\n"));
    // Equal counts of LF, CR and CRLF mean there is no bare LF and no bare CR anywhere in the
    // file.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    // Round trip: nothing in the file falls outside the code page.
    QCOMPARE(toCp1252(fromCp1252(bytes)), bytes);
    // Without this check, an unreadable file would make zeile pass with no rows.
    QVERIFY(!vorlageZeilen().isEmpty());
  }

  // Every line as the import reads it, and its letter as chart maintenance would give it.
  void zeile_data() {
    QTest::addColumn<QString>("zeile");
    const QStringList zeilen = vorlageZeilen();
    // Row names count from 1, so a failure names the line as an editor shows it.
    for (int i = 0; i < zeilen.size(); ++i) QTest::addRow("Zeile %d", i + 1) << zeilen[i];
  }
  void zeile() {
    QFETCH(QString, zeile);
    // split keeps empty fields, so a stray trailing tab gives seven fields and fails the next
    // check.
    const QStringList f = zeile.split(QLatin1Char('\t'));
    QCOMPARE(f.size(), 6);
    QVERIFY(!f[0].isEmpty() && f[0].size() <= 30);
    bool ok = false;
    const int bereiche = f[1].toInt(&ok);
    QVERIFY(ok && (bereiche == 2 || bereiche == 4));
    const int nummer = f[2].toInt(&ok);
    QVERIFY(ok);
    // This rejects text that toInt still accepts, such as "0100" or " 100", because the number
    // printed back must be identical.
    QCOMPARE(f[2], QString::number(nummer));
    QVERIFY2(!f[3].isEmpty() && f[3].size() <= 30, qPrintable(f[3]));
    QVERIFY2(!f[4].isEmpty() && f[4].size() <= 25, qPrintable(f[4]));
    QCOMPARE(f[5].size(), 1);
    QCOMPARE(f[5], bereichKurzFuerKonto(nummer, bereiche == 4));
    // The message shows the letter and the long name side by side.
    QVERIFY2(langnamePasst(f[5], f[4]), qPrintable(f[5] + " / " + f[4]));
    if (nummer == 999) QCOMPARE(f[3], QStringLiteral("Kontoeröffnung"));
  }

  void vereinsarten() {
    struct Plan {
      QList<int> nummern;
      QSet<QString> buchstaben;
    };
    // QMap orders its keys by text first and then by sphere count; the keys() comparison below
    // relies on this order.
    QMap<QPair<QString, int>, Plan> plaene;
    for (const QString& z : vorlageZeilen()) {
      const QStringList f = z.split(QLatin1Char('\t'));
      QVERIFY(f.size() == 6);
      // operator[] starts an empty plan the first time a chart is seen.
      Plan& p = plaene[{f[0], f[1].toInt()}];
      p.nummern << f[2].toInt();
      p.buchstaben << f[5];
    }
    const QList<QPair<QString, int>> erwartet{
        {"Andere Vereine", 2}, {"Andere Vereine", 4}, {"Landfrauenverein", 2}};
    QCOMPARE(plaene.keys(), erwartet);

    for (auto it = plaene.cbegin(); it != plaene.cend(); ++it) {
      const QString art = it.key().first + " " + QString::number(it.key().second);
      const QList<int>& n = it->nummern;
      // Within each chart the numbers must ascend without duplicates, 999 must appear exactly once
      // and last, and at least two accounts must lie in 100 to 199.
      QVERIFY2(std::is_sorted(n.begin(), n.end()), qPrintable(art));
      QVERIFY2(std::adjacent_find(n.begin(), n.end()) == n.end(), qPrintable(art));
      QVERIFY2(n.count(999) == 1 && n.last() == 999, qPrintable(art));
      QVERIFY2(std::count_if(n.begin(), n.end(), [](int k) { return k >= 100 && k <= 199; }) >= 2,
               qPrintable(art));
      // Each chart offers accounts for every sphere the club keeps.
      QSet<QString> bereiche{"F", "S", "I", "W", "A"};
      if (it.key().second == 4) bereiche += QSet<QString>{"V", "Z"};
      // Set equality demands every listed letter and no others.
      QCOMPARE(it->buchstaben, bereiche);
    }
  }
};

// The tests need no GUI.
QTEST_GUILESS_MAIN(TestKontenvorlage)
#include "tst_kontenvorlage.moc"
