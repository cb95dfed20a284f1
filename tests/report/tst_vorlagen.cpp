#include "Papierpruefung.h"
#include "TestUmgebung.h"

#include "Vorlagenfixtur.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::test::vorlagen;

class TestVorlagen : public QObject {
  Q_OBJECT
 private slots:
  void alleVorlagenAufbereiten_data() {
    QTest::addColumn<QString>("vorlage");
    QTest::addColumn<bool>("vier");
    QTest::addColumn<bool>("leer");
    for (const QString& n : berichte::mitgelieferteVorlagen())
      for (bool leer : {false, true}) QTest::addRow("%s%s", qPrintable(n), leer ? " leeres Jahr" : "") << n << true << leer;
    QTest::newRow("GuV zwei Bereiche") << "Abschluss_GuV_2.fr3" << false << false;
  }
  void alleVorlagenAufbereiten() {
    QFETCH(QString, vorlage);
    QFETCH(bool, vier);
    QFETCH(bool, leer);
    Umgebung u;
    fixturAnlegen(u, vier);
    TForm_DataCon& dc = *u.dc;
    if (leer) dc.IntegerAktJahr = 2025;
    QString fehler;
    const auto l = aufbereitet(dc, vorlage, {QDate(2024, 3, 15), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
    QVERIFY(!l->seiten.empty());
    const QByteArray csv = bericht::alsCsv(*l);
    if (qEnvironmentVariableIsSet("ZV_CSV")) qInfo("%s\n%s", qPrintable(vorlage), csv.constData());
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty() && !leer)
      bericht::pdfSchreiben(*l, ordner + QLatin1Char('/') + QString(vorlage).replace(".fr3", ".pdf"), {vorlage, {}}, {});
    // the last page's footer names the books of the year the report was made from
    QStringList fuss;
    const bericht::Seite& letzte = l->seiten.back();
    for (const bericht::Primitiv& p : letzte.prims)
      if (p.band == bericht::BandArt::Seitenfuss && p.art == bericht::PrimArt::Text) fuss << letzte.text(p).toString();
    const QString abdruck = jahresabschluss::fingerabdruck(dc.db(), Verein, dc.IntegerAktJahr).text();
    QVERIFY2(fuss.contains(QStringLiteral("Fingerabdruck: ") + abdruck), qPrintable(fuss.join(QLatin1String(" | "))));
    if (vorlage == berichte::VorlageLeer) return;
    const QString kopf = fromCp1252(csv);
    QVERIFY(kopf.contains(QStringLiteral("Förderverein Grün & Weiß e.V.  (Vereinsnummer 4711, St.-Nr. 12/345/67890)")));
    QVERIFY(kopf.contains(QStringLiteral("erstellt am 14.01.2025 18:03")));
    QVERIFY(kopf.contains(QRegularExpression(QStringLiteral("Seite \\d+ von \\d+"))));
    if (vorlage.contains(QLatin1String("_4_")) || vorlage == berichte::VorlageHauptbuch || vorlage == "Abschluss_GuV_4.fr3") {
      const auto v = bericht::vorlageLaden(QStringLiteral(":/installation/Berichte/") + vorlage, berichte::datensatzFelder());
      QVERIFY(v.vorlage->seite.quer);
    }
  }

  // Nothing a shipped template prints lies beyond the page's margins (the right-hand column
  // and the page number would be cut off on paper).
  void vorlagenPassenAufDieSeite_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::newRow(qPrintable(n)) << n;
  }
  void vorlagenPassenAufDieSeite() {
    QFETCH(QString, vorlage);
    const auto v = bericht::vorlageLaden(QStringLiteral(":/installation/Berichte/") + vorlage, berichte::datensatzFelder());
    QVERIFY2(v.vorlage, qPrintable(v.fehler));
    const bericht::Seitenformat& s = v.vorlage->seite;
    const int nutzbar = s.breite() - s.randLinks - s.randRechts;
    for (const bericht::Band& b : v.vorlage->baender)
      for (const bericht::Objekt& o : b.objekte)
        QVERIFY2(o.x >= 0 && o.x + o.breite <= nutzbar,
                 qPrintable(QStringLiteral("Objekt bei x=%1 mm, Breite %2 mm; nutzbar %3 mm")
                                .arg(o.x / 100.0).arg(o.breite / 100.0).arg(nutzbar / 100.0)));
  }

  // Headings, column heads and footers show whole on paper: no fixed text of a page's
  // frame is cut at the edge of its box (the fixture's club name is a long one).
  void kopfUndFussPassen_data() {
    QTest::addColumn<QString>("vorlage");
    QTest::addColumn<bool>("vier");
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::newRow(qPrintable(n)) << n << true;
    QTest::newRow("Abschluss_GuV_2.fr3 zwei Bereiche") << "Abschluss_GuV_2.fr3" << false;
  }
  void kopfUndFussPassen() {
    QFETCH(QString, vorlage);
    QFETCH(bool, vier);
    Umgebung u;
    fixturAnlegen(u, vier);
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    QStringList abgeschnitten;
    for (const bericht::Seite& seite : l->seiten)
      for (const bericht::Primitiv& p : seite.prims) {
        if (p.art != bericht::PrimArt::Text || p.textLaenge == 0) continue;
        if (p.band != bericht::BandArt::Seitenkopf && p.band != bericht::BandArt::Spaltenkopf &&
            p.band != bericht::BandArt::Seitenfuss)
          continue;
        const QString text = seite.text(p).toString();
        if (text.contains(QLatin1Char('\n'))) continue;  // wrapped to its box already
        const QFontMetricsF fm = bericht::referenzMetrik(l->stile[p.stil].font);
        const double breite = fm.horizontalAdvance(text) * 2540.0 / bericht::ReferenzDpi;
        if (breite > p.b - 2 * bericht::TextAbstand + 1)
          abgeschnitten << QStringLiteral("„%1“ (%2 von %3 mm)").arg(text).arg(breite / 100.0, 0, 'f', 1).arg(p.b / 100.0);
      }
    abgeschnitten.removeDuplicates();
    QVERIFY2(abgeschnitten.isEmpty(), qPrintable(abgeschnitten.join(QStringLiteral("; "))));
  }

  // Every shipped template on the worst case: no figure is cut (a number is whole or "###",
  // which the templates must never need), a cut text ends with "…", nothing of the content
  // reaches into the page footer or off the page, no page holds only a heading or a total.
  void grenzfall_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::newRow(qPrintable(n)) << n;
  }
  void grenzfall() {
    QFETCH(QString, vorlage);
    Umgebung u;
    fixturGross(u, !vorlage.contains(QLatin1String("_2_")));
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 3, 15), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
      bericht::pdfSchreiben(*l, ordner + QLatin1String("/gross_") + QString(vorlage).replace(".fr3", ".pdf"), {vorlage, {}}, {});
    const QStringList schnitt = schnittFehler(*l);
    QVERIFY2(schnitt.isEmpty(), qPrintable(schnitt.join(QLatin1Char('\n'))));
    const QStringList fuss = ueberFuss(*l);
    QVERIFY2(fuss.isEmpty(), qPrintable(fuss.join(QLatin1Char('\n'))));
    const QStringList allein = verwaisteSeiten(*l);
    QVERIFY2(allein.isEmpty(), qPrintable(allein.join(QLatin1Char('\n'))));
    if (vorlage == berichte::VorlageLeer) return;
    // the page head shows the club's number and tax number whole
    QString kopf;
    for (const bericht::Primitiv& p : l->seiten.front().prims)
      if (p.band == bericht::BandArt::Seitenkopf && p.art == bericht::PrimArt::Text)
        kopf += l->seiten.front().text(p).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char(' ');
    QVERIFY2(kopf.contains(GrossVerein) && kopf.contains(QStringLiteral("123/456/78901")), qPrintable(kopf));
    QVERIFY2(kopf.contains(GrossName.section(QLatin1Char(' '), -2)), qPrintable(kopf));
    // the tax number stays with its label on one line
    QString kopfZeilen;
    for (const bericht::Primitiv& p : l->seiten.front().prims)
      if (p.band == bericht::BandArt::Seitenkopf && p.art == bericht::PrimArt::Text) kopfZeilen += l->seiten.front().text(p).toString() + QLatin1Char('\n');
    QVERIFY2(kopfZeilen.contains(QStringLiteral("St.-Nr. 123/456/78901")), qPrintable(kopfZeilen));
    // column heads: no stray hyphen before a blank ("Zweck- betrieb") on one line
    static const QRegularExpression strich(QStringLiteral("\\w- \\p{Ll}"));
    for (const bericht::Seite& seite : l->seiten)
      for (const bericht::Primitiv& p : seite.prims)
        if (p.band == bericht::BandArt::Spaltenkopf && p.art == bericht::PrimArt::Text)
          for (const QString& zeile : seite.text(p).toString().split(QLatin1Char('\n')))
            QVERIFY2(!strich.match(zeile).hasMatch(), qPrintable(zeile));
    // the balance lists show every account name whole
    if (vorlage.startsWith(QLatin1String("Salden")))
      for (const bericht::Beschnitt& b : l->beschnitte) QVERIFY2(false, qPrintable(QStringLiteral("gekürzt: ") + b.voll));
    // write-in lines are drawn whole, never cut to "…"
    for (const bericht::Beschnitt& b : l->beschnitte) QVERIFY2(!b.voll.contains(QStringLiteral("___")), qPrintable(b.voll));
  }

  // 0,05 split 90 % W / 10 % I leaves one cent to no sphere: every report with spheres shows
  // it on its own line, so the lines add up to the total, and the check agrees.
  void restcent_data() {
    QTest::addColumn<QString>("vorlage");
    QTest::addColumn<bool>("vier");
    QTest::newRow("Kassenbericht") << "Kassenbericht.fr3" << true;
    QTest::newRow("GuV vier Bereiche") << "Abschluss_GuV_4.fr3" << true;
    QTest::newRow("GuV zwei Bereiche") << "Abschluss_GuV_2.fr3" << false;
    for (const char* n : {"Salden_Finanz_4_Gesamt.fr3", "Salden_Sach_2_Gesamt.fr3", "Journal_Finanz_4_Gesamt.fr3",
                          "Journal_Sach_4_Gesamt.fr3", "Hauptbuch.fr3"})
      QTest::newRow(n) << n << QString::fromLatin1(n).contains(QLatin1String("_4_"));
  }
  void restcent() {
    QFETCH(QString, vorlage);
    QFETCH(bool, vier);
    Umgebung u;
    fixturGross(u, vier, 0);
    // a row against no account (1000) counts in no report column, so in no report
    BuchungZeile b = buchung(*u.dc, 100, 1000, 12.34, QDate(2024, 5, 5), QStringLiteral("ohne Konto"));
    b.BELEGNUMMER = 5;
    tabellen::einfuegen(u.dc->db(), b);
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    const QByteArray csv = bericht::alsCsv(*l);
    if (!vorlage.startsWith(QLatin1String("Abschluss")) && vorlage != berichte::VorlageKassenbericht) {
      QVERIFY2(fromCp1252(csv).contains(QStringLiteral("nicht zugeordnet (Rundungsrest der Aufteilung auf die Bereiche): 0,01 €")),
               qPrintable(fromCp1252(csv)));
      return;
    }
    const QList<qint64> rest = betraege(csv, QStringLiteral("nicht zugeordnet"));
    QVERIFY2(!rest.isEmpty() && rest.last() == 1, qPrintable(fromCp1252(csv)));
    if (vorlage == berichte::VorlageKassenbericht) {
      QVERIFY(fromCp1252(csv).contains(QStringLiteral("Stimmt: Der Endbestand")));
      QVERIFY(!fromCp1252(csv).contains(QStringLiteral("Stimmt nicht")));
      // the sphere lines add up to "Ergebnis gesamt"
      const QList<qint64> gesamt = betraege(csv, QStringLiteral("Ergebnis gesamt"));
      QCOMPARE(gesamt.last(), Q_INT64_C(999999999994) + 5 - 499999849999);
      QCOMPARE(betraege(csv, QStringLiteral("Endbestand gesamt")).last(), Q_INT64_C(273456));
      const auto vermoegen = aufbereitet(*u.dc, berichte::VorlageVermoegen, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
      QVERIFY(vermoegen);
      QCOMPARE(betraege(bericht::alsCsv(*vermoegen), QStringLiteral("Vermögen des Vereins")).value(2), Q_INT64_C(273456));
      // the outline holds the section headings, not the column captions under them
      for (const bericht::Gliederungspunkt& g : l->gliederung)
        QVERIFY2(!g.text.contains(QStringLiteral("Bezeichnung")) && !g.text.contains(QStringLiteral("in €")), qPrintable(g.text));
    }
  }

  // An account with a balance but no booking in the period prints with its opening and closing
  // balance; on continuation pages the journal carries the running balance ("Übertrag").
  void stilleKontenUndUebertrag_data() {
    QTest::addColumn<bool>("gesamt");
    QTest::newRow("ein Konto") << false;
    QTest::newRow("alle Konten") << true;
  }
  void stilleKontenUndUebertrag() {
    QFETCH(bool, gesamt);
    Umgebung u;
    fixturGross(u, true);
    TForm_DataCon& dc = *u.dc;
    Journalwahl w;
    w.zeitraum = {QDate(2024, 3, 15), QDate(2024, 12, 31)};
    w.mitDetails = true;
    w.alleKonten = gesamt;
    w.art = Journalart::FinanzJournal;
    const QString vorlage = gesamt ? QStringLiteral("Journal_Finanz_4_Gesamt_mit_Salden.fr3")
                                   : QStringLiteral("Journal_Finanz_4_Einzel_mit_Salden.fr3");
    // the quiet account 130: 1.234,56 since the opening, nothing in the period
    w.konto = 130;
    // One booking of account 100 in the period carries a receipt: its row alone shows the paper clip.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&png, "PNG");
    const qint64 mitBeleg =
        dc.db().execAndGet("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE BELEGNUMMER = 999020").getInt64();
    QCOMPARE(belege::anhaengen(dc, mitBeleg, {{QStringLiteral("r.png"), png.data()}}), QString());
    berichte::Abfrage a = journalVorbereiten(dc, w);
    QString fehler;
    auto l = aufbereitet(dc, vorlage, w.zeitraum, &fehler, &a);
    QVERIFY2(l, qPrintable(fehler));
    int klammern = 0;
    for (const auto& seite : l->seiten)
      for (const auto& p : seite.prims) klammern += p.art == bericht::PrimArt::Bild ? 1 : 0;
    QCOMPARE(klammern, gesamt ? 1 : 0);
    // the clip does not send the journal through the slow painter
    const std::optional<QByteArray> pdf = bericht::pdfDirekt(*l, {}, {});
    QVERIFY(pdf);
    QString csv = fromCp1252(bericht::alsCsv(*l));
    const qsizetype ab = csv.indexOf(QStringLiteral("Finanzkonto 130"));
    QVERIFY2(ab >= 0, qPrintable(csv));
    const QByteArray teil = toCp1252(csv.mid(ab));
    QCOMPARE(betraege(teil, QStringLiteral("Anfangsbestand")), QList<qint64>{123456});
    QCOMPARE(betraege(teil, QStringLiteral("Endbestand")), QList<qint64>{123456});
    if (gesamt) {
      QVERIFY(csv.contains(QStringLiteral("Finanzkonto 100")));
      // the added row leaves the other rows' types alone: dates print as dates
      QVERIFY(csv.contains(QStringLiteral("15.04.2024")));
      QVERIFY(!csv.contains(QStringLiteral("2024-04-15")));
    }

    // account 100 runs over several pages
    w.konto = 100;
    a = journalVorbereiten(dc, w);
    l = aufbereitet(dc, vorlage, w.zeitraum, &fehler, &a);
    QVERIFY2(l && l->seiten.size() > 2, qPrintable(fehler));
    int uebertraege = 0;
    for (size_t i = 1; i < l->seiten.size(); ++i) {
      const bericht::Seite& s = l->seiten[i];
      QString wort, betrag;
      int x = -1;
      for (const bericht::Primitiv& p : s.prims)
        if (p.band == bericht::BandArt::Gruppenkopf && (p.flags & bericht::FlagWiederholung) && p.art == bericht::PrimArt::Text) {
          const QString t = s.text(p).toString();
          if (t == QStringLiteral("Übertrag") || t == QStringLiteral("Anfangsbestand")) wort = t;
          // the balance stands rightmost, after the carried column sums
          if (p.roh.art == berichte::Wert::Art::Geld && p.x > x) {
            betrag = t;
            x = p.x;
          }
        }
      if (wort.isEmpty()) continue;
      QCOMPARE(wort, QStringLiteral("Übertrag"));
      // the running balance of the last row on the page before
      const bericht::Seite& vorher = l->seiten[i - 1];
      QString saldo;
      for (const bericht::Primitiv& p : vorher.prims)
        if (p.band == bericht::BandArt::Daten && p.x == x) saldo = vorher.text(p).toString();
      QCOMPARE(betrag, saldo);
      ++uebertraege;
    }
    QVERIFY(uebertraege > 0);
  }

  // The general ledger of a two-sphere club shows the two spheres it keeps, no empty columns.
  void hauptbuchZweiBereiche() {
    Umgebung u;
    fixturAnlegen(u, false);
    u.dc->db().exec("UPDATE QELZV_KONTENPLAN_LIVE SET ANZAHL_BEREICHE = '2'");
    QString fehler;
    const auto l = aufbereitet(*u.dc, berichte::VorlageHauptbuch, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    const QString csv = fromCp1252(bericht::alsCsv(*l));
    QVERIFY(csv.contains(QStringLiteral("ideeller")));
    QVERIFY(csv.contains(QStringLiteral("wirtschaftl.")));
    QVERIFY2(!csv.contains(QStringLiteral("Vermö")) && !csv.contains(QStringLiteral("Zweck-")), qPrintable(csv.left(600)));
  }

  // Leaves the worst-case club in ZV_DATEN/Qel_ZV_Data for a look through the command line.
  void grenzfallDatenAblegen() {
    const QString ziel = qEnvironmentVariable("ZV_DATEN");
    if (ziel.isEmpty()) QSKIP("ZV_DATEN not set");
    Umgebung u;
    fixturGross(u, true);
    u.dc->db().exec("PRAGMA wal_checkpoint");
    QVERIFY(QDir().mkpath(ziel + QStringLiteral("/Qel_ZV_Data")));
    QVERIFY(QFile::copy(u.daten() + QStringLiteral("/QEL_ZV_X.IB"), ziel + QStringLiteral("/Qel_ZV_Data/QEL_ZV_X.IB")));
  }

  void summenWieAusDenBuchungen() {
    Umgebung u;
    fixturAnlegen(u, true);
    TForm_DataCon& dc = *u.dc;
    const Zeitraum jahr{QDate(2024, 1, 1), QDate(2024, 12, 31)};
    const Summen s = summen();
    const qint64 ergebnis = s.einnahmen + s.ausgaben;
    QString fehler;
    auto csv = [&](const QString& vorlage, const Zeitraum& z = {QDate(2024, 1, 1), QDate(2024, 12, 31)}) {
      const auto l = aufbereitet(dc, vorlage, z, &fehler);
      return l ? bericht::alsCsv(*l) : QByteArray();
    };
    // nominal balance list: income, expense, result, then I, V, Z, W
    QCOMPARE(betraege(csv("Salden_Sach_4_Gesamt.fr3"), "Summe"),
             (QList<qint64>{s.einnahmen, s.ausgaben, ergebnis, s.bereich[0], s.bereich[3], s.bereich[2], s.bereich[1]}));
    QCOMPARE(betraege(csv("Salden_Sach_0_Gesamt.fr3"), "Überschuss"), (QList<qint64>{ergebnis}));
    // nominal journal: the same totals
    QCOMPARE(betraege(csv("Journal_Sach_0_Gesamt.fr3"), "Summe aller Sachkonten"), (QList<qint64>{s.einnahmen, s.ausgaben}));
    // income statement
    QCOMPARE(betraege(csv("Abschluss_GuV_4.fr3"), "Gesamtergebnis des Vereins"), (QList<qint64>{s.einnahmen, s.ausgaben, ergebnis}));
    QCOMPARE(betraege(csv("Abschluss_GuV_4.fr3"), "Bruttoeinnahmen"), (QList<qint64>{s.wEinnahmen}));
    // financial balance list and asset statement: opening, change, closing
    QCOMPARE(betraege(csv("Salden_Finanz_0_Gesamt.fr3"), "Summe"),
             (QList<qint64>{s.eroeffnung, s.einnahmen, s.ausgaben, 0, s.bestand}));
    QCOMPARE(betraege(csv("Abschluss_Vermoegen.fr3"), "Vermögen des Vereins"),
             (QList<qint64>{s.eroeffnung, s.bestand - s.eroeffnung, s.bestand}));
    QVERIFY(fromCp1252(csv("Abschluss_Vermoegen.fr3")).contains("entspricht dem Gesamtergebnis"));
    // cash book from 15.03.: opening balance of 14.03., closing balance at the end
    const QByteArray kasse = csv("Journal_Finanz_0_Gesamt_mit_Salden.fr3", {QDate(2024, 3, 15), jahr.bis});
    QCOMPARE(betraege(kasse, ";Anfangsbestand;"), (QList<qint64>{summen(100, QDate(2024, 3, 14)).bestand}));
    QCOMPARE(betraege(kasse, ";Endbestand;"), (QList<qint64>{summen(100).bestand}));
    QCOMPARE(betraege(kasse, ";Endbestand;", 1), (QList<qint64>{summen(120).bestand}));
    QVERIFY(fromCp1252(kasse).contains("= Endbestand): stimmt"));
    // financial journal of the year: the opening balances are no income; what the columns
    // add up to is the year's result (transfers cancel out)
    const QList<qint64> finanz = betraege(csv("Journal_Finanz_0_Gesamt.fr3"), "Summe aller Konten");
    QVERIFY(finanz.size() >= 2);
    QCOMPARE(finanz[0] + finanz[1], ergebnis);
    // the general ledger holds the reversed booking and its reversal; the rest do not
    QVERIFY(fromCp1252(csv("Hauptbuch.fr3")).contains("Storno Fehlbuchung"));
    QVERIFY(!fromCp1252(csv("Journal_Finanz_4_Gesamt.fr3")).contains("Fehlbuchung"));
  }

  // The cash report: opening per account, the spheres, closing per account and the check
  // line, all equal to the sums of the bookings, on one page.
  void kassenbericht_data() {
    QTest::addColumn<bool>("vier");
    QTest::addColumn<bool>("ohneGegenbuchung");
    QTest::newRow("vier Bereiche") << true << false;
    QTest::newRow("zwei Bereiche") << false << false;
    QTest::newRow("Umbuchung ohne Gegenbuchung") << true << true;
  }
  void kassenbericht() {
    QFETCH(bool, vier);
    QFETCH(bool, ohneGegenbuchung);
    Umgebung u;
    fixturAnlegen(u, vier);
    TForm_DataCon& dc = *u.dc;
    const QString name = QStringLiteral("Kasse „Süd“ & Co. 5 €");
    dc.db().exec(("UPDATE QELZV_KONTENPLAN_LIVE SET KONTENBEZEICHNUNG = '" + name + "' WHERE KONTONUMMER = 100").toStdString());
    QList<Fixbuchung> buchungen = fixturJahr();
    if (!vier) {
      // A two-sphere club books nothing to Vermögensverwaltung and Zweckbetrieb.
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET I_BETRAG = I_BETRAG + V_BETRAG + Z_BETRAG, V_BETRAG = 0, Z_BETRAG = 0");
      for (Fixbuchung& f : buchungen) {
        f.iwvz[0] += f.iwvz[2] + f.iwvz[3];
        f.iwvz[2] = f.iwvz[3] = 0;
      }
    }
    qint64 fehlt = 0;
    if (ohneGegenbuchung) {
      dc.db().exec("DELETE FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 120 AND GEGENKONTONUMMER = 100");
      fehlt = 20000;
    }
    QString fehler;
    const auto l = aufbereitet(dc, berichte::VorlageKassenbericht, standardZeitraum(dc), &fehler);
    QVERIFY2(l, qPrintable(fehler));
    QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
    QCOMPARE(l->seiten.size(), size_t(1));
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
      bericht::pdfSchreiben(*l, ordner + QStringLiteral("/Kassenbericht_%1.pdf").arg(QTest::currentDataTag()),
                            {QStringLiteral("Kassenbericht"), {}}, {});
    const QByteArray csv = bericht::alsCsv(*l);
    const QString text = fromCp1252(csv);

    const Summen s = summen();
    const qint64 ergebnis = s.einnahmen + s.ausgaben;
    qint64 kasse = 0, giro = 0;
    std::array<qint64, 4> ein{}, aus{};  // I, W, Z, V
    for (const Fixbuchung& f : buchungen) {
      if (f.storniert) continue;
      if (f.gegen == 999) (f.fin == 100 ? kasse : giro) += f.cent;
      if (f.gegen < 200 || f.gegen > 998) continue;
      for (size_t i = 0; i < 4; ++i) (f.iwvz[i] < 0 ? aus : ein)[i] += f.iwvz[i];
    }
    QVERIFY(text.contains(QStringLiteral("Buchungsjahr 2024")));
    QVERIFY(text.contains(QStringLiteral("01.01.2024 bis 31.12.2024")));
    QVERIFY2(text.contains(QStringLiteral("100;") + name), qPrintable(text));
    QCOMPARE(betraege(csv, "Anfangsbestand gesamt"), (QList<qint64>{s.eroeffnung}));
    QCOMPARE(betraege(csv, name), (QList<qint64>{kasse}));
    QCOMPARE(betraege(csv, "ideeller Bereich"), (QList<qint64>{ein[0], aus[0], ein[0] + aus[0]}));
    QCOMPARE(betraege(csv, "wirtschaftlicher Geschäftsbetrieb"), (QList<qint64>{ein[1], aus[1], ein[1] + aus[1]}));
    QCOMPARE(text.contains(QStringLiteral("Zweckbetrieb")), vier);
    QCOMPARE(text.contains(QStringLiteral("Vermögensverwaltung")), vier);
    if (vier) QCOMPARE(betraege(csv, "Zweckbetrieb"), (QList<qint64>{ein[2], aus[2], ein[2] + aus[2]}));
    QCOMPARE(betraege(csv, "Ergebnis gesamt"), (QList<qint64>{s.einnahmen, s.ausgaben, ergebnis}));
    QCOMPARE(betraege(csv, "Endbestand gesamt"), (QList<qint64>{s.bestand - fehlt}));
    QCOMPARE(betraege(csv, "Anfangsbestand + Ergebnis = Endbestand"),
             (QList<qint64>{s.eroeffnung, ergebnis, s.eroeffnung + ergebnis}));
    QCOMPARE(text.contains(QStringLiteral("Stimmt: Der Endbestand der Konten ist gleich Anfangsbestand plus Ergebnis.")),
             !ohneGegenbuchung);
    if (ohneGegenbuchung)
      QVERIFY2(text.contains(QStringLiteral("weicht um -200,00 € von Anfangsbestand plus Ergebnis")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Kassenwart/in")));
    QVERIFY(text.contains(QStringLiteral("Fingerabdruck: ") + jahresabschluss::fingerabdruck(dc.db(), Verein, 2024).text()));
  }

  // The trail of changes as a section: a group per change, or the one line of a clean year.
  void aenderungsspurAlsBericht_data() {
    QTest::addColumn<QString>("fall");
    QTest::newRow("mit Storno") << "Storno";
    QTest::newRow("Umbuchung geändert") << "Umbuchung";
    QTest::newRow("ohne Änderungen") << "";
  }
  void aenderungsspurAlsBericht() {
    QFETCH(QString, fall);
    const bool mitAenderung = !fall.isEmpty();
    Umgebung u;
    fixturAnlegen(u, true);
    TForm_DataCon& dc = *u.dc;
    if (fall != QLatin1String("Storno")) dc.db().exec("DELETE FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NOT NULL");
    if (fall == QLatin1String("Storno")) {
      // The fixture's reversed pair as a reversal leaves it: linked by the archived row's key.
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = (SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE "
                   "STORNOSCHLUESSEL IS NOT NULL AND BETRAG < 0) WHERE STORNOSCHLUESSEL IS NOT NULL");
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET GEAENDERT_VON = 'Kassenwart', GEAENDERT_DATUM = '2025-01-05', "
                   "GEAENDERT_ZEIT = '17:45:00' WHERE STORNOSCHLUESSEL = SCHLUESSEL");
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET ANGELEGT_VON = 'Kassenwart', ANGELEGT_DATUM = '2025-01-05', "
                   "ANGELEGT_ZEIT = '17:45:00' WHERE STORNOSCHLUESSEL <> SCHLUESSEL");
    }
    if (fall == QLatin1String("Umbuchung")) {
      // The locked transfer from the cash box to the bank, changed from 200,00 to 250,00.
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = (SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE "
                   "FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER = 120) WHERE GEGENKONTONUMMER IN (100, 120) AND "
                   "FINANZKONTONUMMER IN (100, 120)");
      Daten_Festschreiben(dc);
      u.uhr.datum = QDate(2025, 1, 6);
      dc.IntegerAktFinKto = 100;
      dc.StringAktFinKtoBez = QStringLiteral("Kasse");
      dc.StringVerarbeitungsStatus = QStringLiteral("ändern");
      dc.IntegerAenderungsschluesselMerker =
          u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER = 120");
      BuchungSchreiben(dc, {"5", "10.04.2024", "-250,00", "120", "Girokonto", "Einzahlung", {"0", "0", "0", "0"}});
    }
    const auto v = bericht::vorlageAusXml(jahresabschluss::aenderungsspurVorlage(), QStringLiteral("Aenderungen.fr3"),
                                          jahresabschluss::aenderungsKatalog(berichte::datensatzFelder()));
    QVERIFY2(v.vorlage, qPrintable(v.fehler));
    auto quelle = jahresabschluss::aenderungsspurQuelle(dc.db(), Verein, 2024);
    auto verein = berichte::vereinsdatenQuelle(dc.db(), Verein, 2024);
    const QHash<QString, berichte::Datenquelle*> q{{jahresabschluss::AenderungenDatensatz, quelle.get()},
                                                   {QStringLiteral("Vereinsdaten"), verein.get()}};
    const auto e = bericht::aufbereiten(*v.vorlage, q, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
    QVERIFY2(e.seiten, qPrintable(e.fehler));
    QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
      bericht::pdfSchreiben(*e.seiten, ordner + QStringLiteral("/Aenderungen_%1.pdf").arg(QTest::currentDataTag()),
                            {QStringLiteral("Änderungen"), {}}, {});
    const QString text = fromCp1252(bericht::alsCsv(*e.seiten));
    const QByteArray csv = bericht::alsCsv(*e.seiten);
    QCOMPARE(text.contains(jahresabschluss::KeineAenderungen), !mitAenderung);
    QCOMPARE(text.contains(QStringLiteral("(G) = Gegenbuchung")), fall == QLatin1String("Umbuchung"));
    if (fall == QLatin1String("Storno")) {
      QVERIFY(text.contains(QStringLiteral("1. Beleg 10 vom 01.09.2024 storniert am 05.01.2025 um 17:45 von Kassenwart")));
      QCOMPARE(betraege(csv, "Ursprünglich"), (QList<qint64>{-9999}));
      QCOMPARE(betraege(csv, "Storno"), (QList<qint64>{9999}));
      QVERIFY(text.contains(QStringLiteral("erfasst am 05.01.2025 um 17:45 von Kassenwart")));
    }
    if (fall == QLatin1String("Umbuchung")) {
      QVERIFY(text.contains(QStringLiteral("1. Beleg 5 vom 10.04.2024 geändert am 06.01.2025 um 10:30")));
      QCOMPARE(betraege(csv, "Ursprünglich"), (QList<qint64>{-20000}));
      QCOMPARE(betraege(csv, "Neu"), (QList<qint64>{-25000}));
      QCOMPARE(betraege(csv, "Ursprünglich (G)"), (QList<qint64>{20000}));
      QCOMPARE(betraege(csv, "Storno (G)"), (QList<qint64>{-20000}));
      QCOMPARE(betraege(csv, "Neu (G)"), (QList<qint64>{25000}));
    }
    QVERIFY(text.contains(QStringLiteral("Fingerabdruck: ") + jahresabschluss::fingerabdruck(dc.db(), Verein, 2024).text()));
  }

  // When the financial balance list does not agree, its line names the difference itself:
  // opening + result of the nominal accounts - (opening + change).
  // A report that needs its bookings only as totals per group reads one row per group: every
  // figure as from the single bookings, also when a shown field differs inside a group or a
  // stored value is not a whole number (then the rows are read one by one), and whether the
  // year is read through the index or with the whole table. The statements sort their rows
  // themselves and group on an expression of the sort field: folded on that field in any
  // order of the statement, with empty keys and keys outside the accounts' ranges.
  void gruppensummenWieEinzelzeilen_data() {
    QTest::addColumn<QString>("vorlage");
    QTest::addColumn<QString>("aenderung");
    QTest::addColumn<bool>("gefaltet");
    for (const QString& n : berichte::mitgelieferteVorlagen()) {
      const bool abschluss = n.startsWith(QLatin1String("Abschluss_GuV")) || n == berichte::VorlageVermoegen;
      const bool salden = n.startsWith(QLatin1String("Salden_")) || abschluss;
      QTest::addRow("%s", qPrintable(n)) << n << QString() << salden;
      if (!salden) continue;
      if (abschluss) QTest::addRow("%s, Konten leer und außerhalb", qPrintable(n)) << n << QStringLiteral("Konten") << true;
      QTest::addRow("%s, Bezeichnung weicht ab", qPrintable(n)) << n << QStringLiteral("Bezeichnung") << false;
      QTest::addRow("%s, Text als Betrag", qPrintable(n)) << n << QStringLiteral("Text") << false;
      QTest::addRow("%s, Bezeichnung einmal leer", qPrintable(n)) << n << QStringLiteral("leer") << false;
      QTest::addRow("%s, Betrag einmal leer", qPrintable(n)) << n << QStringLiteral("ohneBetrag") << true;
      QTest::addRow("%s, viele andere Jahre", qPrintable(n)) << n << QStringLiteral("Jahre") << true;
      QTest::addRow("%s, Zeitraum bis zum letzten Tag", qPrintable(n)) << n << QStringLiteral("Zeitraum") << true;
    }
  }
  void gruppensummenWieEinzelzeilen() {
    QFETCH(QString, vorlage);
    QFETCH(QString, aenderung);
    QFETCH(bool, gefaltet);
    Umgebung u;
    fixturAnlegen(u, true);
    TForm_DataCon& dc = *u.dc;
    // the last live booking that meets a condition
    const auto eine = [](const char* spalte) {
      return QStringLiteral("(SELECT MAX(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE %1 AND JAHR = 2024 AND STORNOSCHLUESSEL IS NULL)")
          .arg(QLatin1String(spalte));
    };
    if (aenderung == QLatin1String("Bezeichnung")) {
      // the lease now counts to account 200 but keeps its own account name; one booking of
      // the cash account carries an old name of it
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET GEGENKONTONUMMER = 200 WHERE GEGENKONTONUMMER = 264");
      dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET FINANZKONTO_BEZEICHNUNG = 'Barkasse alt' WHERE SCHLUESSEL = " +
                    eine("FINANZKONTONUMMER = 100")).toStdString());
    } else if (aenderung == QLatin1String("Text")) {
      dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = 'x', BETRAG_AUSGABEN = '1e3', BETRAG = 'x' "
                    "WHERE SCHLUESSEL = " + eine("GEGENKONTONUMMER = 264")).toStdString());
    } else if (aenderung == QLatin1String("leer")) {
      // the lease moves to account 200 without a name: its group has a name and an empty one
      dc.db().exec("UPDATE QELZV_BUCHUNGEN SET GEGENKONTONUMMER = 200, GEGENKONTOBEZEICHNUNG = NULL, "
                   "FINANZKONTO_BEZEICHNUNG = NULL WHERE GEGENKONTONUMMER = 264");
    } else if (aenderung == QLatin1String("ohneBetrag")) {
      dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = NULL, BETRAG_AUSGABEN = NULL, BETRAG = NULL "
                    "WHERE SCHLUESSEL = " + eine("GEGENKONTONUMMER = 264")).toStdString());
    } else if (aenderung == QLatin1String("Konten")) {
      // a booking without counter account and one beyond the nominal accounts, each with names
      // of their own; an empty financial account
      dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET GEGENKONTONUMMER = NULL, GEGENKONTOBEZEICHNUNG = 'ohne' WHERE SCHLUESSEL = " +
                    eine("GEGENKONTONUMMER = 264")).toStdString());
      dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET GEGENKONTONUMMER = 1000, GEGENKONTOBEZEICHNUNG = 'jenseits' WHERE SCHLUESSEL = " +
                    eine("GEGENKONTONUMMER = 615")).toStdString());
      dc.db().exec(("UPDATE QELZV_BUCHUNGEN SET FINANZKONTONUMMER = NULL, FINANZKONTO_BEZEICHNUNG = NULL WHERE SCHLUESSEL = " +
                    eine("FINANZKONTONUMMER = 130")).toStdString());
    } else if (aenderung == QLatin1String("Jahre")) {
      // the year is a small part of the table: it is read through the index
      dc.db().exec("CREATE TEMP TABLE kopie AS SELECT * FROM QELZV_BUCHUNGEN");
      for (int j = 2015; j < 2024; ++j)
        dc.db().exec(QStringLiteral("UPDATE kopie SET SCHLUESSEL = SCHLUESSEL + 100000, JAHR = %1; "
                                    "INSERT INTO QELZV_BUCHUNGEN SELECT * FROM kopie").arg(j).toStdString());
    }
    // the period leaves out March's first bookings and ends on the day of the last one
    const Zeitraum jahr = aenderung == QLatin1String("Zeitraum") ? Zeitraum{QDate(2024, 3, 4), QDate(2024, 11, 30)}
                                                                  : Zeitraum{QDate(2024, 1, 1), QDate(2024, 12, 31)};
    QString fehler;
    bool warGefaltet = false;
    const auto l = aufbereitet(dc, vorlage, jahr, &fehler, nullptr, true, &warGefaltet);
    QVERIFY2(l, qPrintable(fehler));
    const auto einzeln = aufbereitet(dc, vorlage, jahr, &fehler, nullptr, false);
    QVERIFY2(einzeln, qPrintable(fehler));
    QCOMPARE(warGefaltet, gefaltet);
    QCOMPARE(fromCp1252(bericht::alsCsv(*l)), fromCp1252(bericht::alsCsv(*einzeln)));
    QCOMPARE(l->gliederung.size(), einzeln->gliederung.size());
  }

  // The pages written straight into the PDF read as the painted ones, pass qpdf's check and
  // carry their fonts.
  void pdfWieGemalt_data() {
    QTest::addColumn<QString>("vorlage");
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::addRow("%s", qPrintable(n)) << n;
  }
  void pdfWieGemalt() {
    QFETCH(QString, vorlage);
    for (const char* p : {"pdftotext", "qpdf", "pdffonts"})
      if (programm(p).isEmpty()) QFAIL("pdftotext, qpdf and pdffonts are needed (scripts/install-deps.sh)");
    Umgebung u;
    fixturAnlegen(u, true);
    QString fehler;
    const auto l = aufbereitet(*u.dc, vorlage, {QDate(2024, 3, 15), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    QTemporaryDir d;
    const QString direkt = d.filePath(QStringLiteral("direkt.pdf")), gemalt = d.filePath(QStringLiteral("gemalt.pdf"));
    bericht::PdfAngaben angaben{vorlage, QStringLiteral("Kassenwart")};
    QVERIFY(bericht::pdfSchreiben(*l, direkt, angaben, {}).ok);
    angaben.gemalt = true;
    QVERIFY(bericht::pdfSchreiben(*l, gemalt, angaben, {}).ok);
    const QByteArray text = ausgabe(programm("pdftotext"), {QStringLiteral("-layout"), direkt, QStringLiteral("-")});
    QVERIFY(text.contains("Seite 1 von"));
    QCOMPARE(text, ausgabe(programm("pdftotext"), {QStringLiteral("-layout"), gemalt, QStringLiteral("-")}));
    QVERIFY(ausgabe(programm("qpdf"), {QStringLiteral("--check"), direkt}).contains("No syntax or stream encoding errors"));
    // the painted file's fonts are the writer's own: here the direct writer's
    const QList<QByteArray> schriften = ausgabe(programm("pdffonts"), {direkt}).split('\n').mid(2);
    QVERIFY(!schriften.isEmpty());
    for (const QByteArray& z : schriften)
      if (!z.trimmed().isEmpty()) QVERIFY2(z.contains("CID TrueType") && z.contains(" yes yes yes "), z.constData());
    // the outline as the painted file's: titles and target pages
    const auto gliederung = [](const QString& datei) {
      QByteArrayList z;
      for (const QByteArray& zeile : ausgabe(programm("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), datei}).split('\n'))
        if (zeile.contains("\"title\"") || zeile.contains("\"destpageposfrom1\"")) z << zeile.trimmed();
      return z;
    };
    QCOMPARE(gliederung(direkt), gliederung(gemalt));
    QCOMPARE(gliederung(direkt).isEmpty(), l->gliederung.empty());
  }

  void saldenFinanzDifferenz_data() {
    QTest::addColumn<QString>("vorlage");
    for (const char* n : {"Salden_Finanz_0_Gesamt.fr3", "Salden_Finanz_2_Gesamt.fr3", "Salden_Finanz_4_Gesamt.fr3"})
      QTest::newRow(n) << QString::fromLatin1(n);
  }
  void saldenFinanzDifferenz() {
    QFETCH(QString, vorlage);
    Umgebung u;
    fixturAnlegen(u, true);
    TForm_DataCon& dc = *u.dc;
    // one booking's change column 2,00 € too high
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG_ZUWACHS = BETRAG_ZUWACHS + 20000 WHERE SCHLUESSEL = "
                 "(SELECT min(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER BETWEEN 200 AND 998)");
    QString fehler;
    const auto l = aufbereitet(dc, vorlage, {QDate(2024, 1, 1), QDate(2024, 12, 31)}, &fehler);
    QVERIFY2(l, qPrintable(fehler));
    const QString text = fromCp1252(bericht::alsCsv(*l));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral(R"re(= Endbestand\): Differenz -2(,00)?(\D|$))re"))),
             qPrintable(text));
  }

  // The checks as a section: every check once, in order, its result in green when met and in
  // red with its findings when not; the fixture year is not locked.
  void pruefungenAlsBericht() {
    Umgebung u;
    fixturAnlegen(u, true);
    TForm_DataCon& dc = *u.dc;
    const auto v = bericht::vorlageAusXml(jahresabschluss::pruefungsVorlage(), QStringLiteral("Pruefungen.fr3"),
                                          jahresabschluss::pruefungsKatalog(berichte::datensatzFelder()));
    QVERIFY2(v.vorlage, qPrintable(v.fehler));
    const QList<jahresabschluss::Pruefung> pruefungen = jahresabschluss::pruefungen(dc.db(), Verein, 2024);
    auto quelle = jahresabschluss::pruefungsQuelle(pruefungen);
    auto verein = berichte::vereinsdatenQuelle(dc.db(), Verein, 2024);
    const QHash<QString, berichte::Datenquelle*> q{{jahresabschluss::PruefungenDatensatz, quelle.get()},
                                                   {QStringLiteral("Vereinsdaten"), verein.get()}};
    const auto e = bericht::aufbereiten(*v.vorlage, q, QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
    QVERIFY2(e.seiten, qPrintable(e.fehler));
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
      bericht::pdfSchreiben(*e.seiten, ordner + QStringLiteral("/Pruefungen.pdf"), {QStringLiteral("Prüfungen"), {}}, {});

    QStringList koepfe, befunde;
    QList<QColor> farben;
    for (const bericht::Seite& seite : e.seiten->seiten)
      for (const bericht::Primitiv& p : seite.prims) {
        if (p.art != bericht::PrimArt::Text || (p.flags & bericht::FlagWiederholung)) continue;
        const QString t = seite.text(p).toString();
        const QColor farbe = e.seiten->stile[p.stil].farbe;
        if (p.band == bericht::BandArt::Gruppenkopf && p.x > 0 && farbe.isValid() && farbe != QColor(Qt::black)) {
          koepfe << t;
          farben << farbe;
        }
        if (p.band == bericht::BandArt::Daten) befunde << t;
      }
    QCOMPARE(koepfe.size(), pruefungen.size());
    bool einerRot = false, einerGruen = false;
    for (int i = 0; i < pruefungen.size(); ++i) {
      const auto& pr = pruefungen[i];
      QCOMPARE(koepfe[i], pr.ergebnis());
      QCOMPARE(farben[i], !pr.nichtPruefbar.isEmpty() ? QColor(0x59, 0x59, 0x59)
                          : pr.erfuellt()               ? QColor(0x1a, 0x7f, 0x37)
                                                        : QColor(0xc0, 0x00, 0x00));
      (pr.erfuellt() ? einerGruen : einerRot) = true;
      for (const auto& b : pr.befunde)
        QVERIFY2(std::any_of(befunde.begin(), befunde.end(), [&](const QString& t) { return t.startsWith(b.text); }),
                 qPrintable(b.text));
    }
    QVERIFY(einerRot && einerGruen);
    const QString text = fromCp1252(bericht::alsCsv(*e.seiten));
    int ab = 0;
    for (int i = 0; i < pruefungen.size(); ++i) {
      const int pos = text.indexOf(QStringLiteral("%1. %2").arg(i + 1).arg(pruefungen[i].titel), ab);
      QVERIFY2(pos >= ab, qPrintable(pruefungen[i].titel));
      ab = pos;
    }
    QVERIFY(text.contains(QStringLiteral("Fingerabdruck: ") + jahresabschluss::fingerabdruck(dc.db(), Verein, 2024).text()));
  }

  // The gross receipts of the commercial sphere against the limit of the booking year.
  void besteuerungsgrenze_data() {
    QTest::addColumn<int>("jahr");
    QTest::addColumn<qint64>("cent");
    QTest::addColumn<QString>("zeile");
    QTest::newRow("2025 darunter") << 2025 << qint64(4500000) << "45.000,00 € – nicht überschritten";
    QTest::newRow("2025 darüber") << 2025 << qint64(4500001) << "45.000,00 € – ÜBERSCHRITTEN";
    QTest::newRow("2026 darunter") << 2026 << qint64(4800000) << "50.000,00 € – nicht überschritten";
    QTest::newRow("2026 darüber") << 2026 << qint64(5000001) << "50.000,00 € – ÜBERSCHRITTEN";
  }
  void besteuerungsgrenze() {
    QFETCH(int, jahr);
    QFETCH(qint64, cent);
    QFETCH(QString, zeile);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    VereinZeile v;
    v.VEREINSNUMMER = Verein;
    v.VEREINSNAME = QStringLiteral("Verein");
    v.VERSION = v.VERSION_RES = QStringLiteral("x");
    tabellen::einfuegen(dc.db(), v);
    vereinsjahr(dc, Verein, jahr);
    BuchungZeile b = buchung(dc, 100, 503, 0, QDate(jahr, 5, 1));
    b.BETRAG = b.W_BETRAG = Geld::ausRoh(cent * 100);
    tabellen::einfuegen(dc.db(), b);
    BuchungsdateiVervollstaendigen(dc);
    for (const QString& vorlage : {QStringLiteral("Abschluss_GuV_2.fr3"), QStringLiteral("Abschluss_GuV_4.fr3")}) {
      QString fehler;
      const auto l = aufbereitet(dc, vorlage, standardZeitraum(dc), &fehler);
      QVERIFY2(l, qPrintable(fehler));
      const QString csv = fromCp1252(bericht::alsCsv(*l));
      QVERIFY2(csv.contains(QStringLiteral("AO (%1): ").arg(jahr) + zeile), qPrintable(csv));
      QCOMPARE(betraege(bericht::alsCsv(*l), "Bruttoeinnahmen"), (QList<qint64>{cent}));
    }
  }
};

QTEST_MAIN(TestVorlagen)
#include "tst_vorlagen.moc"
