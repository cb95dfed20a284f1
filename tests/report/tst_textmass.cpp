// The quick text width against the shaper's: every layout decision (fits, smaller, "###",
// "…", where a right-aligned amount starts) rests on it, so it must be the same number.
#include "report/Textmass.h"

#include <QGuiApplication>
#include <QtTest>
#include <random>

using namespace zv::bericht;

class TestTextmass : public QObject {
  Q_OBJECT
 private slots:
  void wieGeformt_data() {
    QTest::addColumn<double>("punkt");
    QTest::addColumn<bool>("fett");
    QTest::addColumn<bool>("kursiv");
    QTest::newRow("9 pt") << 9.0 << false << false;
    QTest::newRow("9 pt fett") << 9.0 << true << false;
    QTest::newRow("8 pt kursiv") << 8.0 << false << true;
    QTest::newRow("5,5 pt, eine geschrumpfte Zahl") << 5.5 << false << false;
    QTest::newRow("14 pt fett") << 14.0 << true << false;
  }
  void wieGeformt() {
    QFETCH(double, punkt);
    QFETCH(bool, fett);
    QFETCH(bool, kursiv);
    Schrift s;
    s.groesse = punkt;
    s.fett = fett;
    s.kursiv = kursiv;
    const QFontMetricsF fm = referenzMetrik(schriftFont(s));
    const Textmetrik schnell(fm);
    QStringList texte{QStringLiteral("-9.999.999.999,99"), QStringLiteral("1.234,56"), QStringLiteral("31.12.2024"),
                      QStringLiteral("Beleg 123456"), QStringLiteral("Müllerstraße Über Ärger"),
                      QStringLiteral("Kaffee fließt ffi fl"), QStringLiteral("AV Te Yo WA LT P. r, y."),
                      QStringLiteral("Summe …"), QStringLiteral("€ 12,00 – „Zitat“ ‚x‘ »y« § ° ²"),
                      QStringLiteral("St.-Nr. 12/345/67890"), QStringLiteral("Bemerkung   "), QStringLiteral(" "),
                      QStringLiteral("Seite 3 von 3041"), QStringLiteral("ŁódźŠžœŒ"),
                      // shaped: marks, other scripts, a character from another font, tabs
                      QStringLiteral("e\u0301a\u0308"), QStringLiteral("Ελλάδα Россия"), QStringLiteral("שלום"),
                      QStringLiteral("a\tb"), QStringLiteral("漢字"), QStringLiteral("\u00ADweich")};
    QString latin1;
    for (char16_t c = 0x20; c < 0x250; ++c)
      if (c < 0x7f || c > 0x9f) latin1 += QChar(c);
    texte << latin1;
    std::mt19937 zufall(7);
    std::uniform_int_distribution<int> zeichen(0, int(latin1.size()) - 1), laenge(1, 40);
    for (int i = 0; i < 500; ++i) {
      QString t;
      for (int n = laenge(zufall); n > 0; --n) t += latin1[zeichen(zufall)];
      texte << t;
    }
    for (const QString& t : texte) {
      const double erwartet = fm.horizontalAdvance(t);
      // twice: the second time from the kept advances
      for (int mal = 0; mal < 2; ++mal)
        QVERIFY2(schnell.horizontalAdvance(t) == erwartet,
                 qPrintable(QStringLiteral("„%1“: %2 statt %3").arg(t).arg(schnell.horizontalAdvance(t), 0, 'f', 6).arg(erwartet, 0, 'f', 6)));
    }
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestTextmass t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_textmass.moc"
