// The page list as a reader meets it: totals with the lines above them, figures that read,
// remarks whole, carried sums on continuation pages.
#include "Papierpruefung.h"
#include "TestUmgebung.h"
#include "Vorlagenfixtur.h"

#include "reports/Journalzeitraum.h"
#include "report/Spaltenangleich.h"
#include "report/Textmass.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::test::vorlagen;

class TestSeitenbild : public QObject {
  Q_OBJECT
 private slots:
  // However many lines a statement or journal has, its totals never stand on a page without
  // the last two lines above them.
  void keineSummeAllein_data() {
    QTest::addColumn<int>("kleine");
    for (int k : {12, 26, 40, 54, 68, 82, 96}) QTest::addRow("%d Buchungen", k) << k;
  }
  void keineSummeAllein() {
    QFETCH(int, kleine);
    Umgebung u;
    fixturGross(u, true, kleine);
    for (const QString& vorlage : berichte::mitgelieferteVorlagen()) {
      QString fehler;
      const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
      QVERIFY2(l, qPrintable(fehler));
      const QStringList allein = verwaisteSeiten(*l);
      QVERIFY2(allein.isEmpty(), qPrintable(vorlage + QStringLiteral(": ") + allein.join(QLatin1Char('\n'))));
    }
  }

  // A remark stored padded with blanks to its 30 characters prints whole: the padding is
  // no text, so a short remark is never cut and never ends in "…".
  void fuellblanksSindKeinText_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::newRow(qPrintable(n)) << n;
  }
  void fuellblanksSindKeinText() {
    QFETCH(QString, vorlage);
    Umgebung u;
    fixturAnlegen(u, true);
    u.dc->db().exec("UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 'X XX Xylophon                 '");
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    for (const bericht::Beschnitt& b : l->beschnitte)
      QVERIFY2(!b.voll.contains(QStringLiteral("Xylophon")), qPrintable(QStringLiteral("„%1“ als „%2“").arg(b.voll, b.gezeigt)));
    for (const bericht::Seite& seite : l->seiten)
      for (const bericht::Primitiv& p : seite.prims)
        if (p.art == bericht::PrimArt::Text) QVERIFY(!seite.text(p).toString().endsWith(QLatin1Char(' ')));
  }

  // The row of an account without bookings in the period prints its remark whole in every
  // financial journal, upright or across.
  void stillesKontoGanz_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen())
      if (n.startsWith(QLatin1String("Journal_Finanz"))) QTest::newRow(qPrintable(n)) << n;
  }
  void stillesKontoGanz() {
    QFETCH(QString, vorlage);
    Umgebung u;
    fixturGross(u, !vorlage.contains(QLatin1String("_2_")));
    Journalwahl w;
    w.zeitraum = {QDate(2024, 3, 15), QDate(2024, 12, 31)};  // account 130 is quiet in it
    w.mitDetails = vorlage.contains(QLatin1String("Salden"));
    w.alleKonten = vorlage.contains(QLatin1String("Gesamt"));
    w.konto = 130;
    berichte::Abfrage a = journalVorbereiten(*u.dc, w);
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, w.zeitraum, &fehler, &a);
    QVERIFY2(l, qPrintable(fehler));
    bool gedruckt = false;
    for (const bericht::Seite& seite : l->seiten)
      for (const bericht::Primitiv& p : seite.prims)
        gedruckt = gedruckt || (p.art == bericht::PrimArt::Text && seite.text(p).toString().startsWith(QStringLiteral("keine Buchungen")));
    QVERIFY(gedruckt);
    for (const bericht::Beschnitt& b : l->beschnitte)
      QVERIFY2(!b.voll.startsWith(QStringLiteral("keine Buchungen")), qPrintable(QStringLiteral("„%1“ als „%2“").arg(b.voll, b.gezeigt)));
  }

  // Column heads read apart like the figures below them: two neighbouring heads keep 2 mm.
  void koepfeLesbar_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::newRow(qPrintable(n)) << n;
  }
  void koepfeLesbar() {
    QFETCH(QString, vorlage);
    Umgebung u;
    fixturAnlegen(u, !vorlage.contains(QLatin1String("_2_")));
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    const bericht::Seite& s = l->seiten.front();
    const auto kopf = [](const bericht::Primitiv& p) {
      return p.art == bericht::PrimArt::Text && p.textLaenge > 0 &&
             (p.band == bericht::BandArt::Spaltenkopf || p.band == bericht::BandArt::Seitenkopf);
    };
    // where a line of the text starts and ends in its box
    const auto enden = [&](const bericht::Primitiv& p, const QString& zeile) -> std::pair<double, double> {
      const double w = bericht::referenzMetrik(l->stile[p.stil].font).horizontalAdvance(zeile) * 2540.0 / bericht::ReferenzDpi;
      switch (l->stile[p.stil].h) {
        case bericht::HAusrichtung::Links: return {double(p.x + bericht::TextAbstand), p.x + bericht::TextAbstand + w};
        case bericht::HAusrichtung::Rechts: return {p.x + p.b - bericht::TextAbstand - w, double(p.x + p.b - bericht::TextAbstand)};
        default: return {p.x + (p.b - w) / 2, p.x + (p.b + w) / 2};
      }
    };
    for (const bericht::Primitiv& a : s.prims) {
      // a head is whole: not shortened, no word broken over two lines
      if (kopf(a)) {
        QVERIFY2(!(a.flags & bericht::FlagBeschnitten), qPrintable(s.text(a).toString()));
        const QStringList zeilen = s.text(a).toString().split(QLatin1Char('\n'));
        for (qsizetype i = 1; i < zeilen.size(); ++i)
          QVERIFY2(zeilen[i].size() > 2, qPrintable(QStringLiteral("„%1“ umbrochen").arg(s.text(a).toString())));
      }
    }
    for (const bericht::Primitiv& a : s.prims)
      for (const bericht::Primitiv& b : s.prims) {
        if (!kopf(a) || !kopf(b) || a.x >= b.x || std::abs(a.x + a.b - b.x) > bericht::TextAbstand || a.y != b.y)
          continue;
        // line by line: a head wrapped onto two lines meets its neighbour's lines at their height
        const QStringList za = s.text(a).toString().split(QLatin1Char('\n')), zb = s.text(b).toString().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < std::min(za.size(), zb.size()); ++i) {
          const double abstand = enden(b, zb[i]).first - enden(a, za[i]).second;
          QVERIFY2(abstand >= bericht::ZahlAbstand - 1, qPrintable(QStringLiteral("„%1“ und „%2“ nur %3 mm auseinander")
                                                                     .arg(za[i], zb[i])
                                                                     .arg(abstand / 100.0, 0, 'f', 1)));
        }
      }
  }

  // A continuation page carries the column sums so far ("Übertrag"), equal to the rows on the
  // pages before; a page with a "!" after a balance says what it means.
  void uebertragUndLegende_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen())
      if (n.startsWith(QLatin1String("Journal")) || n == berichte::VorlageHauptbuch) QTest::newRow(qPrintable(n)) << n;
  }
  void uebertragUndLegende() {
    QFETCH(QString, vorlage);
    Umgebung u;
    fixturGross(u, !vorlage.contains(QLatin1String("_2_")));
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    // column (left edge and width) -> sum of the group's rows on the pages before
    QHash<std::pair<int, int>, qint64> bisher, seite;
    int fortsetzungen = 0;
    for (size_t i = 0; i < l->seiten.size(); ++i) {
      const bericht::Seite& s = l->seiten[i];
      bool uebertrag = false, ausruf = false, legende = false;
      for (const bericht::Primitiv& p : s.prims) {
        if (p.art != bericht::PrimArt::Text || p.textLaenge == 0) continue;
        const QString t = s.text(p).toString();
        if (p.band == bericht::BandArt::Gruppenkopf && !(p.flags & bericht::FlagWiederholung)) bisher.clear(), seite.clear();
        if (p.band == bericht::BandArt::Gruppenkopf && (p.flags & bericht::FlagWiederholung)) {
          if (t == QStringLiteral("Übertrag")) uebertrag = true;
          if (p.roh.art == berichte::Wert::Art::Geld && bisher.contains({p.x, p.b}))
            QVERIFY2(p.roh.ganz == bisher.value({p.x, p.b}),
                     qPrintable(QStringLiteral("Seite %1, Spalte %2: %3 statt %4")
                                    .arg(i + 1)
                                    .arg(p.x)
                                    .arg(p.roh.ganz)
                                    .arg(bisher.value({p.x, p.b}))));
        }
        if (p.band == bericht::BandArt::Daten && p.roh.art == berichte::Wert::Art::Geld) seite[{p.x, p.b}] += p.roh.ganz;
        if (p.band == bericht::BandArt::Daten && t == QLatin1String("!")) ausruf = true;
        if (p.band == bericht::BandArt::Seitenfuss && t.contains(QStringLiteral("Saldo ist negativ"))) legende = true;
      }
      if (uebertrag) ++fortsetzungen;
      QVERIFY2(!ausruf || legende, qPrintable(QStringLiteral("Seite %1: „!“ ohne Erklärung").arg(i + 1)));
      for (auto it = seite.cbegin(); it != seite.cend(); ++it) bisher[it.key()] += it.value();
      seite.clear();
    }
    QVERIFY2(fortsetzungen > 0, "keine Folgeseite mit Übertrag");
  }

  // Figures that read, on the worst case: a column's figures on a page share one size, two
  // neighbouring amounts (rows and totals) keep 2 mm between them, and the Hauptbuch prints its rows of
  // twelve-digit amounts at full size where no total shares the column on the page.
  void zahlenLesbar_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::newRow(qPrintable(n)) << n;
  }
  void zahlenLesbar() {
    QFETCH(QString, vorlage);
    Umgebung u;
    fixturGross(u, !vorlage.contains(QLatin1String("_2_")));
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    const auto betrag = [](const bericht::Primitiv& p) {
      return p.art == bericht::PrimArt::Text && p.textLaenge > 0 && p.roh.art == berichte::Wert::Art::Geld;
    };
    const auto breite = [&l](const bericht::Seite& s, const bericht::Primitiv& p) {
      return bericht::referenzMetrik(l->stile[p.stil].font).horizontalAdvance(s.text(p).toString()) * 2540.0 / bericht::ReferenzDpi;
    };
    const auto ziffern = [](const bericht::Seite& s, const bericht::Primitiv& p) {
      return s.text(p).toString().count(QRegularExpression(QStringLiteral("\\d")));
    };
    for (size_t i = 0; i < l->seiten.size(); ++i) {
      const bericht::Seite& s = l->seiten[i];
      QHash<std::pair<int, int>, QSet<double>> groessen;
      for (const bericht::Primitiv& p : s.prims)
        if (betrag(p)) groessen[{p.x, p.b}].insert(l->stile[p.stil].font.pointSizeF());
      for (auto it = groessen.cbegin(); it != groessen.cend(); ++it)
        QVERIFY2(it.value().size() == 1, qPrintable(QStringLiteral("Seite %1, Spalte bei %2 mm: %3 Größen")
                                                         .arg(i + 1)
                                                         .arg(it.key().first / 100.0)
                                                         .arg(it.value().size())));
      for (const bericht::Primitiv& b : s.prims) {
        // every amount and total of up to twelve digits, bold totals in narrow columns too; only a
        // sum beyond what one amount holds may stop at three fifths of its size
        if (!betrag(b) || l->stile[b.stil].h != bericht::HAusrichtung::Rechts || ziffern(s, b) > 12) continue;
        for (const bericht::Primitiv& a : s.prims) {
          if (!betrag(a) || a.instanz != b.instanz || std::abs(a.x + a.b - b.x) > bericht::TextAbstand || a.x >= b.x ||
              a.y >= b.y + b.h || b.y >= a.y + a.h)
            continue;
          const double linksEnde = l->stile[a.stil].h == bericht::HAusrichtung::Rechts ? a.x + a.b - bericht::TextAbstand
                                                                                       : a.x + bericht::TextAbstand + breite(s, a);
          const double abstand = (b.x + b.b - bericht::TextAbstand - breite(s, b)) - linksEnde;
          QVERIFY2(abstand >= bericht::ZahlAbstand - 1, qPrintable(QStringLiteral("Seite %1: „%2“ und „%3“ nur %4 mm auseinander")
                                                                     .arg(i + 1)
                                                                     .arg(s.text(a), s.text(b))
                                                                     .arg(abstand / 100.0, 0, 'f', 1)));
        }
      }
      // a Hauptbuch column whose figures have no more than twelve digits prints at full size
      if (vorlage == berichte::VorlageHauptbuch)
        for (auto it = groessen.cbegin(); it != groessen.cend(); ++it) {
          bool zwoelf = true;
          for (const bericht::Primitiv& p : s.prims)
            if (betrag(p) && p.x == it.key().first && p.b == it.key().second)
              zwoelf = zwoelf && ziffern(s, p) <= 12 && p.band == bericht::BandArt::Daten;
          for (const bericht::Primitiv& p : s.prims)
            if (zwoelf && betrag(p) && p.band == bericht::BandArt::Daten && p.x == it.key().first && p.b == it.key().second)
              QVERIFY2(l->stile[p.stil].font.pointSizeF() == 7.0,
                       qPrintable(QStringLiteral("„%1“ in %2 pt").arg(s.text(p)).arg(l->stile[p.stil].font.pointSizeF())));
        }
    }
  }
};

QTEST_MAIN(TestSeitenbild)
#include "tst_seitenbild.moc"
