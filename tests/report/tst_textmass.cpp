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

  // Metrics made from a font share what was measured with all others made from the same font,
  // page after page and report after report; a font that differs in one point (a quarter point
  // smaller, bold, italic, wider spaced) keeps its own widths, also once more texts and fonts
  // were measured than are kept.
  void jeSchriftGeteilt() {
    std::vector<QFont> schriften;
    for (double punkt : {8.0, 7.75, 9.0})
      for (bool fett : {false, true})
        for (bool kursiv : {false, true}) {
          Schrift s;
          s.groesse = punkt;
          s.fett = fett;
          s.kursiv = kursiv;
          schriften.push_back(schriftFont(s));
        }
    QFont weit = schriften.front();
    weit.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    schriften.push_back(weit);
    QStringList texte{QStringLiteral("Beleg 123456"), QStringLiteral("-9.999.999.999,99"), QStringLiteral("Ελλάδα Россия"),
                      QStringLiteral("漢字 Summe"), QStringLiteral("e\u0301a\u0308"), QStringLiteral("\u00ADweich")};
    // the first text measured other than the shaper does, empty when none
    const auto abweichung = [&texte](const QFont& f) {
      const QFontMetricsF fm = referenzMetrik(f);
      const Textmetrik m(f);
      for (const QString& t : texte)
        if (m.horizontalAdvance(t) != fm.horizontalAdvance(t))
          return QStringLiteral("„%1“ in %2: %3 statt %4").arg(t, f.toString()).arg(m.horizontalAdvance(t)).arg(fm.horizontalAdvance(t));
      return QString();
    };
    for (int runde = 0; runde < 2; ++runde)
      for (const QFont& f : schriften) QVERIFY2(abweichung(f).isEmpty(), qPrintable(abweichung(f)));
    // more shaped texts in one font and more fonts than are kept
    for (int i = 0; i < 1500; ++i) texte << QStringLiteral("漢字 %1").arg(i);
    QVERIFY2(abweichung(schriften.front()).isEmpty(), qPrintable(abweichung(schriften.front())));
    texte.resize(6);
    for (int viertel = 0; viertel < 80; ++viertel) {
      QFont f = schriften.back();
      f.setPointSizeF(5 + viertel * 0.25);
      QVERIFY2(abweichung(f).isEmpty(), qPrintable(abweichung(f)));
    }
    for (const QFont& f : schriften) QVERIFY2(abweichung(f).isEmpty(), qPrintable(abweichung(f)));
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestTextmass t;
  return QTest::qExec(&t, argc, argv);
}

#include "tst_textmass.moc"
