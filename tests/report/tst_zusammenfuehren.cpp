/*
 * Tests that joining separately laid-out report parts into one page list numbers marked page
 * footers across the whole, keeps each page's size and style, nests each part's outline under its
 * title, and refuses parts whose styles would not fit. The parts come from one XML template whose
 * group header starts a new page, so a part with n groups has n pages. gemischt() joins three
 * parts whole; Strompart and gemischtSeitenweise() lay out the same parts page by page, through
 * Zusammenfuehrung or pdfTeileSeitenweise, and the tests require both paths to give equal pages,
 * text and outline. The PDF tests check the written files with the external tools pdftotext, qpdf
 * and pdfinfo.
 */
#include "BerichtHilfe.h"

#include "report/Export.h"
#include "report/Zusammenfuehren.h"

#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace zv;
using namespace zv::test;
using bericht::BandArt;

namespace {

// Gives an empty string when the tool is not found, which the PDF tests check before they run
// anything.
QString programm(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// One page per group; the footer holds the page number in a sentence and alone.
QByteArray teilXml(bool quer, bool fett) {
  // Landscape A4 pages show up later as width 29700 by height 21000 in the page list, and as 842 x
  // 595 points in pdfinfo.
  const QString seite = QStringLiteral(R"(<seite groesse="A4" ausrichtung="%1" rand-links="10" rand-rechts="10" rand-oben="10" rand-unten="10"/>)")
                            .arg(quer ? QStringLiteral("quer") : QStringLiteral("hoch"));
  // The header's neue-seite puts each group on its own page, and its bold flag lets a part's style
  // be recognised after joining; the footer prints the page number once inside a sentence and once
  // alone.
  return vorlageXml(QStringLiteral(R"(
  <band art="gruppenkopf" ebene="1" hoehe="6" bedingung='T."GRUPPE"' neue-seite="ja">
    <text x="0" y="0" breite="100" hoehe="5" fett="%1">Gruppe [T."GRUPPE"]</text>
  </band>
  <band art="daten" hoehe="5" datensatz="T">
    <text x="0" y="0" breite="100" hoehe="5">[T."NAME"]</text>
  </band>
  <band art="seitenfuss" hoehe="6">
    <text x="0" y="0" breite="60" hoehe="5">Seite [Seite] von [Seiten]</text>
    <text x="100" y="0" breite="20" hoehe="5">[Seite]</text>
  </band>)")
                        .arg(fett ? QStringLiteral("ja") : QStringLiteral("nein")),
                    seite);
}

// Returns null after a warning when the template does not parse; marking has to happen before
// layout so the joined list can fill in numbers that run across parts.
std::shared_ptr<const Seitenliste> teil(int gruppen, bool quer, bool fett, bool markiert) {
  const auto v = bericht::vorlageAusXml(teilXml(quer, fett), QStringLiteral("teil.fr3"), testKatalog());
  if (!v.vorlage) {
    qWarning("%s", qPrintable(v.fehler));
    return nullptr;
  }
  if (markiert) bericht::seitenzahlenMarkieren(*v.vorlage);
  Zeilen z;
  // Each group value g gets exactly one row, so teil(3, ...) lays out three one-row groups on
  // three pages.
  for (int g = 1; g <= gruppen; ++g) z.add(QString::number(g), QStringLiteral("Zeile %1").arg(g), g);
  TabellenQuelle t({"GRUPPE", "NAME", "BETRAG", "DATUM"}, z.z);
  QHash<QString, berichte::Datenquelle*> q{{QStringLiteral("T"), &t}};
  // A fixed date and time keep the output the same from run to run.
  return bericht::aufbereiten(*v.vorlage, q, QDateTime(QDate(2025, 1, 14), QTime(18, 3))).seiten;
}

// Two marked parts (portrait with two pages, landscape bold with three) and an unmarked one.
std::shared_ptr<Seitenliste> gemischt() {
  // Pages add up to 2 + 3 + 1 = 6; the landscape part takes indices 2 to 4 and the unmarked part
  // index 5.
  return bericht::zusammenfuehren({{QStringLiteral("Erster Teil"), teil(2, false, false, true)},
                                   {QStringLiteral("Zweiter Teil"), teil(3, true, true, true)},
                                   {QStringLiteral("Ohne Marken"), teil(1, false, false, false)}},
                                  QStringLiteral("Mappe"));
}

// A part as the pack lays it out page by page: its template and rows kept between the two runs.
struct Strompart {
  std::shared_ptr<bericht::Vorlage> vorlage;
  // The rows live on the heap, so the raw pointer stored in quellen stays valid for as long as
  // this object exists.
  std::unique_ptr<TabellenQuelle> zeilen;
  QHash<QString, berichte::Datenquelle*> quellen;
  // The result of the counting run, passed to the page-by-page layout and summed by the tests to
  // get the total they announce.
  bericht::Gezaehlt gezaehlt;
  Strompart(int gruppen, bool quer, bool fett, bool markiert) {
    vorlage = bericht::vorlageAusXml(teilXml(quer, fett), QStringLiteral("teil.fr3"), testKatalog()).vorlage;
    if (markiert) bericht::seitenzahlenMarkieren(*vorlage);
    Zeilen z;
    for (int g = 1; g <= gruppen; ++g) z.add(QString::number(g), QStringLiteral("Zeile %1").arg(g), g);
    zeilen = std::make_unique<TabellenQuelle>(QStringList{"GRUPPE", "NAME", "BETRAG", "DATUM"}, z.z);
    quellen.insert(QStringLiteral("T"), zeilen.get());
    // The counting run reads the rows; vonVorn is called before the layout run, which reads them a
    // second time.
    gezaehlt = bericht::seitenZaehlen(*vorlage, quellen, jetzt());
    zeilen->vonVorn();
  }
  static QDateTime jetzt() { return QDateTime(QDate(2025, 1, 14), QTime(18, 3)); }
  // Calls seite once for each finished page with the part's list and that page's index, and
  // returns the error text, which is empty on success.
  QString aufbereiten(const std::function<bool(const Seitenliste&, size_t)>& seite) {
    return bericht::aufbereitenSeitenweise(*vorlage, quellen, jetzt(), gezaehlt, seite).fehler;
  }
};

// The parts of gemischt(), in the same order.
std::vector<std::unique_ptr<Strompart>> gemischtSeitenweise() {
  std::vector<std::unique_ptr<Strompart>> t;
  t.push_back(std::make_unique<Strompart>(2, false, false, true));
  t.push_back(std::make_unique<Strompart>(3, true, true, true));
  t.push_back(std::make_unique<Strompart>(1, false, false, false));
  return t;
}
// The order must match gemischt(), because the tests compare the page-by-page result with the
// joined whole entry by entry.
const QStringList GemischtTitel{QStringLiteral("Erster Teil"), QStringLiteral("Zweiter Teil"), QStringLiteral("Ohne Marken")};

// Joins, in texte order, the texts of one band kind on one page with '|'; the first footer of
// gemischt() gives "Seite 1 von 6|1".
QString seitentext(const Seitenliste& l, int seite, BandArt band) {
  QStringList t;
  for (const Gefunden& g : texte(l))
    if (g.seite == seite && g.p.band == band) t << g.text;
  return t.join(QLatin1Char('|'));
}

// A timeout or a nonzero exit gives an empty array in place of an error.
QByteArray ausfuehren(const QString& prog, const QStringList& args) {
  QProcess p;
  p.start(prog, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput();
}

}  // namespace

class TestZusammenfuehren : public QObject {
  Q_OBJECT
 private slots:
  void seitenzahlenLaufenDurch() {
    const auto l = gemischt();
    QVERIFY(l);
    QCOMPARE(int(l->seiten.size()), 6);
    const QStringList erwartet = {"Seite 1 von 6|1", "Seite 2 von 6|2", "Seite 3 von 6|3",
                                  "Seite 4 von 6|4", "Seite 5 von 6|5",
                                  // a part laid out without marks keeps its own numbers
                                  "Seite 1 von 1|1"};
    // Only the marked parts share the running count 1 to 5 of 6; the unmarked part was numbered on
    // its own, so its page reads 1 of 1. The later loop counts any private-use character as a
    // leftover mark.
    for (int s = 0; s < 6; ++s) QCOMPARE(seitentext(*l, s, BandArt::Seitenfuss), erwartet[s]);
    // no mark is left anywhere
    for (const Gefunden& g : texte(*l))
      for (QChar c : g.text) QVERIFY2(c.unicode() < 0xE000 || c.unicode() > 0xF8FF, qPrintable(g.text));
  }

  void seitenBehaltenGroesseUndStil() {
    const auto l = gemischt();
    QVERIFY(l);
    for (int s = 0; s < 6; ++s) {
      // Zero-based pages 2 to 4 belong to the landscape part, because the two portrait pages of
      // the first part come before them.
      const bool quer = s >= 2 && s <= 4;
      QCOMPARE(l->seitenBreite(size_t(s)), quer ? 29700 : 21000);
      QCOMPARE(l->seitenHoehe(size_t(s)), quer ? 21000 : 29700);
      // the group header keeps its part's look after the styles were appended
      for (const Gefunden& g : texte(*l))
        if (g.seite == s && g.p.band == BandArt::Gruppenkopf) QCOMPARE(l->stile[g.p.stil].font.bold(), quer);
    }
    // band instances keep increasing through the parts
    qint32 letzte = 0;
    // Band instances must never decrease over the whole list, which shows that later parts'
    // instances come after the earlier ones.
    for (const bericht::Seite& s : l->seiten)
      for (const bericht::Primitiv& p : s.prims) {
        QVERIFY(p.instanz >= letzte);
        letzte = p.instanz;
      }
  }

  // Each part title sits at level 1 on the part's first page, with its groups below it; entry 4 is
  // the second part's "Gruppe 1", after entries 0 to 3 (Erster Teil, two groups, Zweiter Teil).
  void gliederungJeTeil() {
    const auto l = gemischt();
    QVERIFY(l);
    QStringList oben;
    QList<int> seiten;
    for (const bericht::Gliederungspunkt& g : l->gliederung)
      if (g.ebene == 1) {
        oben << g.text;
        seiten << g.seite;
      } else {
        QCOMPARE(g.ebene, 2);  // a part's group headers, one level down
      }
    QCOMPARE(oben, (QStringList{"Erster Teil", "Zweiter Teil", "Ohne Marken"}));
    QCOMPARE(seiten, (QList<int>{0, 2, 5}));
    QCOMPARE(l->gliederung[1].text, QStringLiteral("Gruppe 1"));
    QCOMPARE(l->gliederung[4].seite, 2);  // the second part's first group
  }

  // A primitive indexes its style in 16 bits: parts with more styles together are refused,
  // never merged with wrong looks.
  void zuVieleStile() {
    auto teil = std::make_shared<Seitenliste>();
    teil->seiten.emplace_back();
    teil->stile.resize(40000);
    QVERIFY(bericht::zusammenfuehren({{QStringLiteral("A"), teil}}, QStringLiteral("Mappe")));
    // One part with 40000 styles fits into 16 bits, but the same part twice needs 80000 indices,
    // so the join returns null.
    QVERIFY(!bericht::zusammenfuehren({{QStringLiteral("A"), teil}, {QStringLiteral("B"), teil}}, QStringLiteral("Mappe")));
  }

  // Taken over page by page while the parts are laid out, each page copied before the next
  // comes and emptied after: the same pages, looks, numbers and outline as joined whole.
  void seitenweiseWieGanz() {
    const auto ganz = gemischt();
    QVERIFY(ganz);
    auto teile = gemischtSeitenweise();
    int gesamt = 0;
    for (const auto& t : teile) gesamt += t->gezaehlt.seiten;
    QCOMPARE(gesamt, 6);
    // The total has to be given here, before any part is laid out, so that "von 6" can be written
    // into the earliest pages.
    bericht::Zusammenfuehrung z(QStringLiteral("Mappe"), gesamt);
    Seitenliste kopie;  // each page as it was handed on
    for (size_t i = 0; i < teile.size(); ++i) {
      z.teilAnfangen(GemischtTitel[qsizetype(i)]);
      const QString f = teile[i]->aufbereiten([&](const Seitenliste& l, size_t s) {
        // teilSeite returns the page's index in the joined list; requiring it to equal the number
        // of pages copied so far checks that pages arrive in order and without gaps.
        const auto nr = z.teilSeite(l, s);
        if (!nr || *nr != kopie.seiten.size()) return false;
        kopie.seiten.push_back(z.liste().seiten[*nr]);
        // Emptying a page removes its primitives but keeps its size, which the checks below depend
        // on.
        z.seiteLeeren(*nr);
        return true;
      });
      QVERIFY2(f.isEmpty(), qPrintable(f));
    }
    // Styles are copied only at the end, because each later part appends its own styles.
    kopie.stile = z.liste().stile;
    QCOMPARE(kopie.seiten.size(), ganz->seiten.size());
    for (int s = 0; s < 6; ++s) {
      QCOMPARE(z.liste().seitenBreite(size_t(s)), ganz->seitenBreite(size_t(s)));
      QCOMPARE(z.liste().seitenHoehe(size_t(s)), ganz->seitenHoehe(size_t(s)));
      QVERIFY(z.liste().seiten[size_t(s)].prims.empty());
    }
    const auto a = texte(kopie), b = texte(*ganz);
    QCOMPARE(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      QCOMPARE(a[i].seite, b[i].seite);
      QCOMPARE(a[i].text, b[i].text);
      QCOMPARE(QPoint(a[i].p.x, a[i].p.y), QPoint(b[i].p.x, b[i].p.y));
      QCOMPARE(a[i].p.instanz, b[i].p.instanz);
      QCOMPARE(kopie.stile[a[i].p.stil].font, ganz->stile[b[i].p.stil].font);
    }
    QCOMPARE(z.liste().gliederung.size(), ganz->gliederung.size());
    for (size_t i = 0; i < ganz->gliederung.size(); ++i) {
      const bericht::Gliederungspunkt &x = z.liste().gliederung[i], &y = ganz->gliederung[i];
      QCOMPARE(x.text, y.text);
      QCOMPARE(x.ebene, y.ebene);
      QCOMPARE(x.seite, y.seite);
    }
  }

  // The file written page by page reads as the one written from the whole list; parts that
  // do not come to the pages announced leave no file and ask for the whole.
  void pdfSeitenweiseWieGanz() {
    if (programm("pdftotext").isEmpty() || programm("qpdf").isEmpty()) QFAIL("pdftotext and qpdf are needed (scripts/install-deps.sh)");
    const auto l = gemischt();
    QVERIFY(l);
    QTemporaryDir d;
    const QString ganz = d.filePath(QStringLiteral("ganz.pdf")), strom = d.filePath(QStringLiteral("strom.pdf"));
    QVERIFY(bericht::pdfSchreiben(*l, ganz, {QStringLiteral("Mappe"), {}}, {}).ok);
    // Announcing 7 pages while the parts produce 6 must give no file and set nichtDirekt; that run
    // comes first, so the later existence check proves no partial file was left behind.
    for (const int angesagt : {7, 6}) {
      // Fresh parts for each run, since a layout run reads through the rows.
      auto teile = gemischtSeitenweise();
      std::vector<bericht::Teilstrom> stroeme;
      for (size_t i = 0; i < teile.size(); ++i)
        stroeme.push_back({GemischtTitel[qsizetype(i)], [t = teile[i].get()](const auto& seite) { return t->aufbereiten(seite); }});
      bool nichtDirekt = false;
      const auto e = bericht::pdfTeileSeitenweise(stroeme, angesagt, strom, {QStringLiteral("Mappe"), {}}, {}, &nichtDirekt);
      QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
      QCOMPARE(e.ok, angesagt == 6);
      QCOMPARE(nichtDirekt, angesagt != 6);
      QCOMPARE(QFileInfo::exists(strom), angesagt == 6);
    }
    QProcess check;
    check.start(programm("qpdf"), {QStringLiteral("--check"), strom});
    QVERIFY(check.waitForFinished(30000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    // Compares both the laid-out text and the outline JSON, so pages and bookmarks must both
    // match.
    const auto lesen = [](const QString& datei) {
      return ausfuehren(programm("pdftotext"), {"-layout", datei, "-"}) +
             ausfuehren(programm("qpdf"), {"--json", "--json-key=outlines", datei});
    };
    QVERIFY(lesen(strom).contains("Seite 4 von 6"));
    QCOMPARE(lesen(strom), lesen(ganz));
  }

  void pdfMitGliederungUndQuerseiten() {
    if (programm("pdftotext").isEmpty() || programm("qpdf").isEmpty() || programm("pdfinfo").isEmpty())
      QFAIL("pdftotext, pdfinfo and qpdf are needed (scripts/install-deps.sh)");
    const auto l = gemischt();
    QVERIFY(l);
    QTemporaryDir d;
    const QString datei = d.filePath(QStringLiteral("mappe.pdf"));
    const auto e = bericht::pdfSchreiben(*l, datei, {QStringLiteral("Mappe"), {}}, {});
    QVERIFY2(e.ok, qPrintable(e.fehler));

    QProcess check;
    check.start(programm("qpdf"), {QStringLiteral("--check"), datei});
    QVERIFY(check.waitForFinished(30000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

    // Top-level outline entries, one for each part title.
    const QJsonArray gliederung =
        QJsonDocument::fromJson(ausfuehren(programm("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), datei}))
            .object()
            .value(QStringLiteral("outlines"))
            .toArray();
    QStringList titel;
    QList<int> seiten, kinder;
    for (const QJsonValue& v : gliederung) {
      titel << v[QStringLiteral("title")].toString();
      // qpdf counts pages from 1, so the joined list's first pages 0, 2 and 5 read as 1, 3 and 6.
      seiten << v[QStringLiteral("destpageposfrom1")].toInt();
      kinder << int(v[QStringLiteral("kids")].toArray().size());
    }
    QCOMPARE(titel, (QStringList{"Erster Teil", "Zweiter Teil", "Ohne Marken"}));
    QCOMPARE(seiten, (QList<int>{1, 3, 6}));
    // Kids are the group headers of each part: 2, 3 and 1 groups.
    QCOMPARE(kinder, (QList<int>{2, 3, 1}));

    const QString info = QString::fromUtf8(ausfuehren(programm("pdfinfo"), {"-f", "1", "-l", "6", datei}));
    for (int s = 1; s <= 6; ++s) {
      const bool quer = s >= 3 && s <= 5;
      // Pages 3 to 5 (counted from 1) are the landscape ones, A4 in points being 595 x 842.
      const QRegularExpression groesse(QStringLiteral("Page\\s+%1 size:\\s+%2").arg(s).arg(quer ? "842 x 595" : "595 x 842"));
      QVERIFY2(info.contains(groesse), qPrintable(info));
    }
    // Page 4 is the middle page of the landscape part, so its footer must carry the running number
    // and not the part's own number.
    const QString text = QString::fromUtf8(ausfuehren(programm("pdftotext"), {"-layout", "-f", "4", "-l", "4", datei, "-"}));
    QVERIFY2(text.contains(QStringLiteral("Seite 4 von 6")), qPrintable(text));
  }
};

QTEST_MAIN(TestZusammenfuehren)
#include "tst_zusammenfuehren.moc"
