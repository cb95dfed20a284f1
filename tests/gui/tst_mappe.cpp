/*
 * Tests the annual closing pack (Jahresabschluss-Mappe) built from one club year that fixtur
 * writes straight into the tables, in a two-sphere and a four-sphere version. The tests check the
 * pack in several ways: its section list and order, the written PDF read back through the external
 * tools pdftotext and qpdf, the prepared page list, and comparison with the single reports of the
 * command line. Other tests drive the journal tab's buttons through a fake file chooser, and call
 * the report command with good and refused arguments. Tests that need pdftotext or qpdf fail
 * outright when the tools are not on the PATH.
 */
#include "Belegmuster.h"
#include "Papierpruefung.h"
#include "belege/Belege.h"
#include "SkriptMaster.h"

#include "clubs/Passwort.h"
#include "gui/common/MenueButton.h"
#include "gui/reports/Berichtskommando.h"
#include "gui/reports/Jahresabschlussmappe.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "haushalt/Haushalt.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "jahresabschluss/Mappe.h"
#include "reports/Berichtsauftrag.h"
#include "reports/Berichtsspalten.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

const QString Verein = QStringLiteral("4711");

QString programm(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

QByteArray ausfuehren(const char* prog, const QStringList& args) {
  QProcess p;
  p.start(programm(prog), args);
  // Returns an empty array on a timeout (60 s) or a nonzero exit, so a missing or failing tool
  // shows up as empty text or JSON in the checks that follow.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput();
}

// One year of a club with openings, income and expense in the spheres, a transfer pair and a
// reversed booking with its reversal.
void fixtur(TForm_DataCon& dc, bool vier) {
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = QStringLiteral("x");
  // An unprotected club: the password field holds the no-password marker built from name and
  // number.
  v.VERSION_RES = keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER);
  v.STEUERNUMMER = QStringLiteral("12/345/67890");
  v.AKT_JAHR = 2024;
  v.AKT_SORT = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  dc.BooelanVierBereiche = vier;
  dc.WirtschaftsJahresbegin = QDate(2024, 1, 1);
  dc.WirtschaftsJahresende = QDate(2024, 12, 31);
  dc.StringAktSort = v.AKT_SORT;
  // Numbers and names of the chart; the loop at 297 also uses them to fill each booking's
  // counter-account name.
  const std::pair<int, const char*> konten[] = {{100, "Kasse"},       {120, "Girokonto"}, {200, "Mitgliedsbeiträge"},
                                                {210, "Instandhaltung"}, {264, "Pacht"},  {503, "Verkauf Getränke"},
                                                {615, "Büromaterial"}, {999, "Eröffnung"}};
  for (const auto& [nr, name] : konten) {
    KontoZeile k = konto(dc, nr, QString::fromUtf8(name));
    // The sphere count on each account follows the variant under test: "4" or "2".
    k.ANZAHL_BEREICHE = vier ? QStringLiteral("4") : QStringLiteral("2");
    tabellen::einfuegen(dc.db(), k);
  }
  struct F {
    // One booking per row: finance account, counter account, amount in cents, date, the I/W/Z/V
    // shares in cents, and whether it is part of the reversed pair.
    int fin, gegen;
    qint64 cent;
    QDate datum;
    std::array<qint64, 4> iwzv;
    bool storniert;
  };
  const QList<F> fs = {
      {100, 999, 100000, {2024, 1, 1}, {0, 0, 0, 0}, false},
      {120, 999, 500000, {2024, 1, 1}, {0, 0, 0, 0}, false},
      {100, 200, 15000, {2024, 3, 3}, {15000, 0, 0, 0}, false},
      {100, 615, -4590, {2024, 3, 5}, {-3060, -1530, 0, 0}, false},
      {100, 120, -20000, {2024, 4, 10}, {0, 0, 0, 0}, false},
      {120, 100, 20000, {2024, 4, 10}, {0, 0, 0, 0}, false},
      {100, 503, 321250, {2024, 6, 1}, {0, 321250, 0, 0}, false},
      {120, 264, 60000, {2024, 7, 1}, {0, 0, 0, 60000}, false},
      {120, 210, -31240, {2024, 8, 1}, {-23430, -2604, -2603, -2603}, false},
      {100, 615, -9999, {2024, 9, 1}, {-9999, 0, 0, 0}, true},
      {100, 615, 9999, {2024, 9, 1}, {9999, 0, 0, 0}, true},
  };
  // Voucher numbers run from 1 to 11 in row order; the booking text "Buchung n" uses the same n.
  int beleg = 0;
  for (const F& f : fs) {
    BuchungZeile b = buchung(dc, f.fin, f.gegen, 0, f.datum, QStringLiteral("Buchung %1").arg(beleg + 1));
    b.BELEGNUMMER = ++beleg;
    b.FINANZKONTO_BEZEICHNUNG = f.fin == 100 ? QStringLiteral("Kasse") : QStringLiteral("Girokonto");
    for (const auto& [nr, name] : konten)
      if (nr == f.gegen) b.GEGENKONTOBEZEICHNUNG = QString::fromUtf8(name);
    // The table gives cents, and Geld's raw form takes them times 100; for example 4590 cents
    // becomes raw 459000.
    b.BETRAG = Geld::ausRoh(f.cent * 100);
    b.I_BETRAG = Geld::ausRoh(f.iwzv[0] * 100);
    b.W_BETRAG = Geld::ausRoh(f.iwzv[1] * 100);
    // a two-sphere club keeps everything in I and W
    b.Z_BETRAG = Geld::ausRoh((vier ? f.iwzv[2] : 0) * 100);
    b.V_BETRAG = Geld::ausRoh((vier ? f.iwzv[3] : 0) * 100);
    // Z and V fold into I. Take the repair {-23430, -2604, -2603, -2603}: it becomes I = -28636
    // and W = -2604, which still adds up to -31240.
    if (!vier) b.I_BETRAG = Geld::ausRoh((f.iwzv[0] + f.iwzv[2] + f.iwzv[3]) * 100);
    // Both halves of the reversed pair get a reversal key; the cover's booking count leaves them
    // out (see 450).
    if (f.storniert) b.STORNOSCHLUESSEL = 1;
    tabellen::einfuegen(dc.db(), b);
  }
}

// The recognisable heading of each section on its first page.
QString kennung(const QString& titel) {
  static const QHash<QString, QString> k{{"Deckblatt", "JAHRESABSCHLUSS"},
                                         {"Prüfungen", "PRÜFUNGEN"},
                                         {"Einnahmen-Überschuss-Rechnung", "EINNAHMEN-ÜBERSCHUSS-RECHNUNG"},
                                         {"Vermögensaufstellung", "VERMÖGENSAUFSTELLUNG"},
                                         {"Finanzkonten-Saldenliste", "FINANZKONTEN-SALDENLISTE"},
                                         {"Sachkonten-Saldenliste", "SACHKONTEN-SALDENLISTE"},
                                         {"Änderungen nach der Festschreibung", "ÄNDERUNGEN NACH DER FESTSCHREIBUNG"},
                                         {"Steuerliche Sicht: Grenzen", "STEUERLICHE GRENZEN"},
                                         {"Steuerliche Sicht: Rücklagenspiegel", "RÜCKLAGENSPIEGEL"},
                                         {"Steuerliche Sicht: Mittelverwendungsrechnung", "MITTELVERWENDUNGSRECHNUNG"},
                                         {"Kontenplan", "KONTENPLAN"},
                                         {"Prüfvermerk und Unterschriften", "PRÜFVERMERK UND UNTERSCHRIFTEN"}};
  // Returns an empty string for a title not in the table; mappe() then skips the heading check for
  // it.
  return k.value(titel);
}

// The texts of a page range without the page numbers of the footer.
QStringList seitentexte(const bericht::Seitenliste& l, int von, int bis) {
  // Removes "Seite x von y" because the pack and a single report number their pages differently,
  // while the rest of each page should match.
  static const QRegularExpression nummer(QStringLiteral("Seite \\d+ von \\d+"));
  QStringList t;
  for (int s = von; s < bis; ++s) {
    const bericht::Seite& seite = l.seiten[size_t(s)];
    for (const bericht::Primitiv& p : seite.prims)
      if (p.art == bericht::PrimArt::Text) t << seite.text(p).toString().remove(nummer);
    // "--" marks each page end, so a page break in a different place also makes the lists differ.
    t << QStringLiteral("--");
  }
  return t;
}

// Puts the program name in front, as in a real argument vector.
QStringList aufruf(const QStringList& rest) { return QStringList{QStringLiteral("qel_zv")} + rest; }

}  // namespace

class TestMappe : public QObject {
  Q_OBJECT
 private slots:
  void mappe_data() {
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QString>("guv");
    QTest::newRow("zwei Bereiche") << false << "Abschluss_GuV_2.fr3";
    QTest::newRow("vier Bereiche") << true << "Abschluss_GuV_4.fr3";
  }
  // A year with an approved budget gets the section "Haushalt: Plan und Ist" before the chart;
  // a draft alone does not.
  void haushaltsabschnitt() {
    // The four-sphere fixture, with an empty draft budget for 200 and 615 saved before any
    // decision.
    Umgebung u;
    fixtur(u.gestartet(), true);
    TForm_DataCon& dc = *u.dc;
    auto titel = [&] {
      QStringList l;
      for (const mappe::Abschnitt& a : mappe::abschnitte(dc)) l << a.titel;
      return l;
    };
    haushalt::entwurfAnlegen(dc, haushalt::Start::Leer);
    haushalt::entwurfSpeichern(dc, {haushalt::Planzeile{200, Geld::ausDouble(100)}, haushalt::Planzeile{615, Geld::ausDouble(-80)}});
    // A saved draft that was never decided adds no budget section.
    QVERIFY(!titel().contains(QStringLiteral("Haushalt: Plan und Ist")));
    haushalt::beschliessen(dc, QDate(2024, 2, 1), haushalt::Mitgliederversammlung);
    const QStringList l = titel();
    // before the chart (the tax view's sections may stand between them)
    const qsizetype haushalt = l.indexOf(QStringLiteral("Haushalt: Plan und Ist"));
    QVERIFY2(haushalt >= 0 && haushalt < l.indexOf(QStringLiteral("Kontenplan")), qPrintable(l.join(QLatin1String(", "))));
    // Prepares the pages only; with ZV_PDF set, the pack is also written to that folder for a look
    // by eye.
    const mappe::Ergebnis r = mappe::mappeAufbereiten(dc, {});
    QVERIFY2(r.seiten, qPrintable(r.fehler));
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
      bericht::pdfSchreiben(*r.seiten, ordner + QStringLiteral("/mappe_haushalt.pdf"), {QStringLiteral("Mappe"), {}}, {});
    QString text;
    for (const auto& s : r.seiten->seiten)
      for (const bericht::Primitiv& p : s.prims) text += s.text(p).toString() + QLatin1Char(' ');
    QVERIFY2(text.contains(QStringLiteral("SOLL-IST-VERGLEICH")), qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("beschlossen von der Mitgliederversammlung am 01.02.2024")));
  }

  void mappe() {
    // QFAIL rather than a skip, so a machine without the tools cannot pass by leaving the test
    // out.
    if (programm("pdftotext").isEmpty() || programm("qpdf").isEmpty()) QFAIL("pdftotext and qpdf are needed (scripts/install-deps.sh)");
    QFETCH(bool, vier);
    QFETCH(QString, guv);
    Umgebung u;
    fixtur(u.gestartet(), vier);
    TForm_DataCon& dc = *u.dc;

    // The cover comes first and is not among mappe::abschnitte, so it is put in front by hand.
    QStringList titel{QStringLiteral("Deckblatt")};
    for (const mappe::Abschnitt& a : mappe::abschnitte(dc)) {
      titel << a.titel;
      if (a.titel == QLatin1String("Einnahmen-Überschuss-Rechnung")) QCOMPARE(a.datei, guv);
      // The balance-list templates carry the sphere count in their name: "_4_" or "_2_".
      if (a.datei.startsWith(QLatin1String("Salden_")))
        QVERIFY2(a.datei.contains(vier ? QLatin1String("_4_") : QLatin1String("_2_")), qPrintable(a.datei));
    }
    // the sections in their order
    QCOMPARE(titel, (QStringList{"Deckblatt", "Prüfungen", "Einnahmen-Überschuss-Rechnung", "Vermögensaufstellung",
                                "Finanzkonten-Saldenliste", "Sachkonten-Saldenliste", "Änderungen nach der Festschreibung",
                                "Steuerliche Sicht: Grenzen", "Steuerliche Sicht: Rücklagenspiegel",
                                "Steuerliche Sicht: Mittelverwendungsrechnung", "Kontenplan", "Prüfvermerk und Unterschriften"}));

    QTemporaryDir ziel;
    const QString datei = ziel.filePath(jahresabschluss::mappeDateiname(Verein, 2024));
    QCOMPARE(QFileInfo(datei).fileName(), QStringLiteral("Jahresabschluss_4711_2024.pdf"));
    QList<int> schritte;
    // The progress callback records each step number it gets. It returns true only while the total
    // it is told equals mappe::schritte(dc).
    const auto e = mappe::mappeSchreiben(dc, datei, [&](int i, int n) {
      schritte << i;
      return n == mappe::schritte(dc);
    });
    QVERIFY2(e.ok, qPrintable(e.fehler));
    QVERIFY(u.meldungen.texte.isEmpty());
    QCOMPARE(schritte.size(), mappe::schritte(dc));
    QCOMPARE(schritte.last(), mappe::schritte(dc));

    // pdftotext ends each page with a form feed; empty pieces at the end are dropped so that n is
    // the real page count.
    QStringList seiten = QString::fromUtf8(ausfuehren("pdftotext", {"-layout", datei, "-"})).split(QLatin1Char('\f'));
    while (!seiten.isEmpty() && seiten.last().trimmed().isEmpty()) seiten.removeLast();
    const int n = int(seiten.size());
    QVERIFY(n >= int(titel.size()));
    // the numbers run through the pack
    for (int s = 1; s <= n; ++s)
      QVERIFY2(seiten[s - 1].contains(QStringLiteral("Seite %1 von %2").arg(s).arg(n)), qPrintable(seiten[s - 1]));

    // the cover's contents: every section in order with the page it starts on
    const QString deckblatt = seiten[0];
    // The cover starts on page 1; the page of every later section is read from the cover's table
    // of contents.
    QList<int> start{1};
    qsizetype pos = 0;
    for (const QString& t : titel.mid(1)) {
      // Looks for the title alone on a line, followed by its page number. The search starts after
      // the previous match, so titles out of order fail to match.
      const QRegularExpressionMatch m =
          QRegularExpression(QStringLiteral("^\\s*%1\\s+(\\d+)\\s*$").arg(QRegularExpression::escape(t)),
                             QRegularExpression::MultilineOption)
              .match(deckblatt, pos);
      QVERIFY2(m.hasMatch(), qPrintable(t + QStringLiteral("\n") + deckblatt));
      pos = m.capturedEnd();
      start << m.captured(1).toInt();
    }
    for (int i = 0; i < titel.size(); ++i) {
      QVERIFY(i == 0 || start[i] > start[i - 1]);
      const QString k = kennung(titel[i]);
      if (k.isEmpty()) continue;
      QVERIFY2(seiten[start[i] - 1].contains(k), qPrintable(titel[i]));
      // The heading must not already stand on the page before, so the listed page is the section's
      // first page and not a later one.
      if (i > 0) QVERIFY2(!seiten[start[i] - 2].contains(k), qPrintable(titel[i]));
    }
    for (const QString& s : {QStringLiteral("Förderverein Grün & Weiß e.V."), QStringLiteral("Vereinsnummer 4711"),
                             QStringLiteral("Steuernummer 12/345/67890"), QStringLiteral("01.01.2024 bis 31.12.2024"),
                             QStringLiteral("Buchungen:"), jahresabschluss::fingerabdruck(dc).text()})
      QVERIFY2(deckblatt.contains(s), qPrintable(s));
    // 11 bookings minus the reversed pair gives 9.
    QVERIFY(QRegularExpression(QStringLiteral("Buchungen:\\s+9 ")).match(deckblatt).hasMatch());  // the reversed pair left out

    // one outline entry per section, at its first page
    const QJsonArray gliederung =
        QJsonDocument::fromJson(ausfuehren("qpdf", {"--json", "--json-key=outlines", datei})).object().value("outlines").toArray();
    QStringList gTitel;
    QList<int> gSeiten;
    for (const QJsonValue& v : gliederung) {
      gTitel << v[QStringLiteral("title")].toString();
      gSeiten << v[QStringLiteral("destpageposfrom1")].toInt();
    }
    QCOMPARE(gTitel, titel);
    QCOMPARE(gSeiten, start);

    // the four-sphere income statement is landscape
    const mappe::Ergebnis r = mappe::mappeAufbereiten(dc);
    QVERIFY(r.seiten);
    // start holds 1-based pages, while seitenBreite and seitenHoehe take a 0-based index.
    const int guvSeite = start[titel.indexOf(QStringLiteral("Einnahmen-Überschuss-Rechnung"))] - 1;
    QCOMPARE(r.seiten->seitenBreite(size_t(guvSeite)) > r.seiten->seitenHoehe(size_t(guvSeite)), vier);
  }

  // 500 unlocked bookings: the check's list breaks over pages instead of running over the
  // footer and off the page; no figure is cut, no page holds only a heading or a total.
  void grosseListen() {
    Umgebung u;
    fixtur(u.gestartet(), true);
    TForm_DataCon& dc = *u.dc;
    for (int i = 0; i < 500; ++i) {
      // Dates wrap after 300 days, so the 500 bookings spread across February to late November.
      BuchungZeile b = buchung(dc, 100, 200, 0, QDate(2024, 2, 1).addDays(i % 300), QStringLiteral("Beitrag Mitglied %1").arg(i));
      b.BELEGNUMMER = 100000 + i;
      b.FINANZKONTO_BEZEICHNUNG = QStringLiteral("Kasse");
      b.GEGENKONTOBEZEICHNUNG = QStringLiteral("Mitgliedsbeiträge");
      // 123456789 cents is 1.234.567,89, a long figure that would show any cutting at a column
      // edge.
      b.BETRAG = b.I_BETRAG = Geld::ausRoh(Q_INT64_C(123456789) * 100);
      tabellen::einfuegen(dc.db(), b);
    }
    BuchungsdateiVervollstaendigen(dc);
    const mappe::Ergebnis r = mappe::mappeAufbereiten(dc);
    QVERIFY2(r.seiten, qPrintable(r.fehler));
    QVERIFY(r.seiten->seiten.size() > 10);
    // ueberFuss, schnittFehler and verwaisteSeiten each return one line per finding; only the
    // first ten are printed on failure.
    const QStringList fuss = ueberFuss(*r.seiten);
    QVERIFY2(fuss.isEmpty(), qPrintable(fuss.mid(0, 10).join(QLatin1Char('\n'))));
    const QStringList schnitt = schnittFehler(*r.seiten);
    QVERIFY2(schnitt.isEmpty(), qPrintable(schnitt.mid(0, 10).join(QLatin1Char('\n'))));
    if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
      bericht::pdfSchreiben(*r.seiten, ordner + QStringLiteral("/mappe_gross.pdf"), {QStringLiteral("Mappe"), {}}, {});
    const QStringList allein = verwaisteSeiten(*r.seiten);
    QVERIFY2(allein.isEmpty(), qPrintable(allein.join(QLatin1Char('\n'))));
    // every one of the 500 vouchers is on paper
    QString alles;
    for (const bericht::Seite& s : r.seiten->seiten) alles += s.texte;
    // Samples every 37th voucher: 14 numbers, from 100000 to 100481.
    for (int i = 0; i < 500; i += 37) QVERIFY2(alles.contains(QString::number(100000 + i)), qPrintable(QString::number(100000 + i)));
  }

  // Written page by page, the pack reads as the pack joined whole, though the balance lists
  // prepared between the two runs over each section rewrite the club's period heading.
  void seitenweiseWieGanz() {
    if (programm("pdftotext").isEmpty()) QFAIL("pdftotext is needed (scripts/install-deps.sh)");
    Umgebung u;
    fixtur(u.gestartet(), true);
    TForm_DataCon& dc = *u.dc;
    for (int i = 0; i < 150; ++i) {
      BuchungZeile b = buchung(dc, 100, 200, 0, QDate(2024, 2, 1).addDays(i % 300), QStringLiteral("Beitrag Mitglied %1").arg(i));
      b.BELEGNUMMER = 100000 + i;
      b.BETRAG = b.I_BETRAG = Geld::ausRoh(Q_INT64_C(1234) * 100);
      tabellen::einfuegen(dc.db(), b);
    }
    // a changed template of a section before the balance lists shows the heading as it finds it
    QFile guv(dc.StringBerichtsPfad + QStringLiteral("Abschluss_GuV_4.fr3"));
    QVERIFY(guv.open(QIODevice::ReadOnly));
    const QByteArray xml = guv.readAll();
    guv.close();
    // The opening tag of the page-footer band is 36 characters long; the new text field goes right
    // after it, so it prints DEFCHAR1 on every footer of that section.
    const qsizetype fuss = xml.indexOf("<band art=\"seitenfuss\" hoehe=\"10.5\">");
    QVERIFY(fuss > 0);
    QVERIFY(guv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    guv.write(xml.left(fuss + 36) + "\n    <text x=\"100\" y=\"1.5\" breite=\"85\" hoehe=\"5\" groesse=\"8\">Kopf: [Vereinsdaten.\"DEFCHAR1\"]</text>" +
              xml.mid(fuss + 36));
    guv.close();
    // Sets the heading the first run should find.
    dc.db().exec("UPDATE QELZV_VEREIN_STAMM SET DEFCHAR1 = 'vom Journal'");
    QTemporaryDir ziel;
    const QString strom = ziel.filePath(QStringLiteral("strom.pdf")), ganz = ziel.filePath(QStringLiteral("ganz.pdf"));
    // First run: writes the PDF page by page straight to the file.
    const auto e = mappe::mappeSchreiben(dc, strom);
    QVERIFY2(e.ok, qPrintable(e.fehler));
    // Resets the heading, because the balance lists of the first run rewrite it; the prepared run
    // must start from the same value.
    dc.db().exec("UPDATE QELZV_VEREIN_STAMM SET DEFCHAR1 = 'vom Journal'");
    const mappe::Ergebnis r = mappe::mappeAufbereiten(dc);
    QVERIFY2(r.seiten, qPrintable(r.fehler));
    QVERIFY(r.seiten->seiten.size() > 8);
    QVERIFY(bericht::pdfSchreiben(*r.seiten, ganz, {r.seiten->titel, dc.StringBenutzerName}, {}).ok);
    const QString a = QString::fromUtf8(ausfuehren("pdftotext", {"-layout", strom, "-"}));
    // The last page reads "Seite N von N" with N the prepared page count, so the streamed file
    // numbers its pages against the full total.
    QVERIFY(a.contains(QStringLiteral("Seite %1 von %1").arg(r.seiten->seiten.size())));
    QVERIFY(a.contains(QStringLiteral("Kopf: vom Journal")));
    QCOMPARE(a, QString::fromUtf8(ausfuehren("pdftotext", {"-layout", ganz, "-"})));
  }

  // A section whose template is missing stops the pack with a message naming both; no file.
  void fehlendeVorlage() {
    Umgebung u;
    fixtur(u.gestartet(), false);
    TForm_DataCon& dc = *u.dc;
    // Removes one section's template from the test's report folder.
    QVERIFY(QFile::remove(dc.StringBerichtsPfad + QStringLiteral("Kontenplan.fr3")));
    QTemporaryDir ziel;
    const QString datei = ziel.filePath(QStringLiteral("mappe.pdf"));
    const auto e = mappe::mappeSchreiben(dc, datei);
    QVERIFY(!e.ok);
    // The message's first line names the section and ends with '\r', the line break these messages
    // use; a later line names the template file.
    QVERIFY2(e.fehler.startsWith(QStringLiteral("Der Abschnitt „Kontenplan“ der Jahresabschluss-Mappe kann nicht erstellt werden.\r")),
             qPrintable(e.fehler));
    QVERIFY2(e.fehler.contains(QStringLiteral("Kontenplan.fr3")), qPrintable(e.fehler));
    QVERIFY(!QFileInfo::exists(datei));
  }

  // The whole-year reports in the pack are those of the command line, page for page.
  void gleicheZahlenWieEinzelberichte() {
    Umgebung u;
    fixtur(u.gestartet(), true);
    TForm_DataCon& dc = *u.dc;
    const mappe::Ergebnis r = mappe::mappeAufbereiten(dc);
    QVERIFY2(r.seiten, qPrintable(r.fehler));
    const std::pair<const char*, const char*> berichte[] = {{"Einnahmen-Überschuss-Rechnung", "Abschluss_GuV_X"},
                                                            {"Vermögensaufstellung", "Abschluss_Vermoegen"},
                                                            {"Finanzkonten-Saldenliste", "Salden_Finanz_X_Gesamt"},
                                                            {"Sachkonten-Saldenliste", "Salden_Sach_X_Gesamt"},
                                                            {"Kontenplan", "Kontenplan"}};
    for (const auto& [titel, bericht] : berichte) {
      // bis defaults to the page count, for the case where the section is the last one in
      // r.inhalt.
      int von = -1, bis = int(r.seiten->seiten.size());
      for (int i = 0; i < r.inhalt.size(); ++i)
        if (r.inhalt[i].first == QString::fromUtf8(titel)) {
          // r.inhalt pairs each title with its 1-based first page; von and bis become 0-based, and
          // bis excludes the next section's first page.
          von = r.inhalt[i].second - 1;
          if (i + 1 < r.inhalt.size()) bis = r.inhalt[i + 1].second - 1;
        }
      // von > 0 both proves the title was found and rules out the cover page.
      QVERIFY2(von > 0, titel);
      Berichtswunsch w;
      w.bericht = QString::fromLatin1(bericht);
      w.verein = Verein;
      w.jahr = 2024;
      const Berichtsauftrag a = berichtsauftragVorbereiten(dc, w);
      QVERIFY2(a.fehler.isEmpty(), qPrintable(a.fehler));
      std::unique_ptr<berichte::SqlQuelle> buchungen;
      // A bookings source is opened only when the order has a bookings query; otherwise a null
      // pointer is passed.
      if (!a.buchungen.leer()) buchungen = berichte::oeffnen(dc.db(), a.buchungen);
      const auto einzeln = berichtVorbereiten(dc, a.vorlage, buchungen.get());
      const QStringList erwartet = seitentexte(*einzeln, 0, int(einzeln->seiten.size()));
      // The single report must carry the club name, so an empty report cannot match an empty range
      // by accident.
      QVERIFY2(erwartet.join(QLatin1Char(' ')).contains(QStringLiteral("Förderverein Grün & Weiß e.V.")), titel);
      QCOMPARE(seitentexte(*r.seiten, von, bis), erwartet);
    }
  }

  // The journal tab's command: file choice with the proposed name, the pack, where it went.
  void befehlImJournalReiter() {
    Programm<> p;
    fixtur(p.dc(), true);
    FakeFileChooser wahl;
    p.master.DateiwahlSetzen(wahl);
    // Shows the menu page that holds the pack's button.
    p.master.MenuControl(2);
    QVERIFY(p.master.SpeedButtonMappe->isEnabled());
    QTemporaryDir ziel;
    const QString datei = ziel.filePath(QStringLiteral("Mappe.pdf"));
    // Queues the path the fake chooser will answer with; its proposed name is recorded in
    // vorschlaege.
    wahl.antworten << datei;
    p.master.SpeedButtonMappe->click();
    QCOMPARE(wahl.vorschlaege, QStringList{QStringLiteral("Jahresabschluss_4711_2024.pdf")});
    QCOMPARE(p.meldungen().texte,
             QStringList{QStringLiteral("Die Jahresabschluss-Mappe wurde gespeichert:\r") + QDir::toNativeSeparators(datei)});
    QVERIFY(QFileInfo(datei).size() > 0);

    // no file chosen: nothing happens
    p.master.SpeedButtonMappe->click();
    QCOMPARE(p.meldungen().texte.size(), 1);

    // a folder in the target's place stays and the message says why
    const QString ordner = ziel.filePath(QStringLiteral("Ordner.pdf"));
    // A folder with the target's name makes the write fail, and the folder must survive it.
    QVERIFY(QDir().mkpath(ordner));
    wahl.antworten << ordner;
    p.master.SpeedButtonMappe->click();
    QCOMPARE(p.meldungen().texte.size(), 2);
    QVERIFY2(p.meldungen().texte.last().contains(QStringLiteral("konnte nicht geschrieben werden")),
             qPrintable(p.meldungen().texte.last()));
    QVERIFY(QFileInfo(ordner).isDir());
  }

  // "Belegmappe" in the journal tab: file choice with the proposed name, what was bound, where.
  void belegmappeImJournalReiter() {
    Programm<> p;
    fixtur(p.dc(), true);
    FakeFileChooser wahl;
    p.master.DateiwahlSetzen(wahl);
    p.master.MenuControl(2);
    QTemporaryDir ziel;
    const QString datei = ziel.filePath(QStringLiteral("Belege.pdf"));
    // a year without receipts says so before any file is asked for
    p.master.SpeedButtonBelegmappe->click();
    QVERIFY(wahl.vorschlaege.isEmpty());
    QCOMPARE(p.meldungen().texte.size(), 1);
    QVERIFY2(p.meldungen().texte[0].contains(QStringLiteral("keine Belegmappe")), qPrintable(p.meldungen().texte[0]));
    QVERIFY(!QFileInfo::exists(datei));

    // Picks the booking with the lowest key among those whose counter account is 200 or higher,
    // and attaches a PNG and a PDF to it.
    const qint64 buchung = p.dc().db().execAndGet("SELECT MIN(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER >= 200").getInt64();
    QCOMPARE(belege::anhaengen(p.dc(), buchung, {{QStringLiteral("scan.png"), zv::test::png(40, 60)}, {QStringLiteral("alt.pdf"), zv::test::pdf()}}),
             QString());
    wahl.antworten << datei;
    p.master.SpeedButtonBelegmappe->click();
    QCOMPARE(wahl.vorschlaege, QStringList{QStringLiteral("Belegmappe_4711_2024.pdf")});
    QCOMPARE(p.meldungen().texte.last(),
             QStringLiteral("Die Belegmappe wurde gespeichert (2 Belege auf 3 Seiten):\r") + QDir::toNativeSeparators(datei));
    QVERIFY(QFileInfo(datei).size() > 0);
  }

  void kommandozeile() {
    Umgebung u;
    fixtur(u.gestartet(), false);
    // Clears the current club-year first, because the command has to set it from --verein and
    // --jahr.
    vereinsjahr(*u.dc, QString(), 0);  // the command sets the club-year itself
    QTemporaryDir ziel;
    const QString datei = ziel.filePath(QStringLiteral("mappe.pdf"));
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf({"--bericht", "Jahresabschluss-Mappe", "--verein", Verein, "--jahr", "2024",
                                              "--format", "pdf", "--ausgabe", datei}),
                               ausgabe),
             0);
    QCOMPARE(ausgabe, datei);
    const QString text = QString::fromUtf8(ausfuehren("pdftotext", {"-layout", datei, "-"}));
    QVERIFY(text.contains(QStringLiteral("JAHRESABSCHLUSS")));
    QVERIFY(text.contains(QStringLiteral("PRÜFVERMERK UND UNTERSCHRIFTEN")));
    QVERIFY(text.contains(QStringLiteral("Seite 1 von ")));

    QVERIFY(berichtAusfuehren(*u.dc, aufruf({"--help"}), ausgabe) == 0);
    // The help text lists the pack with its note that only pdf is possible.
    QVERIFY(ausgabe.contains(QStringLiteral("\n  Jahresabschluss-Mappe (nur pdf")));
  }

  void kommandozeileAbgelehnt_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("Format") << QStringList{"--verein", Verein, "--jahr", "2024", "--format", "csv"}
                            << "Die Jahresabschluss-Mappe gibt es nur als PDF (--format pdf).";
    QTest::newRow("Zeitraum") << QStringList{"--verein", Verein, "--jahr", "2024", "--format", "pdf", "--von", "01.02.2024"}
                              << "Die Jahresabschluss-Mappe umfasst immer das ganze Buchungsjahr; --von, --bis und --konto "
                                 "gelten nur für Journale und Saldenlisten.";
    QTest::newRow("Verein") << QStringList{"--verein", "9999", "--jahr", "2024", "--format", "pdf"}
                            << "Einen Verein mit der Nummer 9999 gibt es nicht.";
    QTest::newRow("Jahr") << QStringList{"--verein", Verein, "--jahr", "2023", "--format", "pdf"}
                          << "Der Verein 4711 hat kein Buchungsjahr 2023.";
  }
  void kommandozeileAbgelehnt() {
    QFETCH(QStringList, argumente);
    QFETCH(QString, meldung);
    Umgebung u;
    fixtur(u.gestartet(), false);
    QTemporaryDir ziel;
    const QString datei = ziel.filePath(QStringLiteral("mappe.pdf"));
    QString ausgabe;
    // The fixed arguments come first and each row's arguments after them; any nonzero exit counts
    // as refused.
    QVERIFY(berichtAusfuehren(*u.dc, aufruf(QStringList{"--bericht", "Jahresabschluss-Mappe", "--ausgabe", datei} + argumente),
                              ausgabe) != 0);
    QVERIFY2(ausgabe.startsWith(meldung), qPrintable(ausgabe));
    // Whatever the reason for refusal, no file may be left at the target.
    QVERIFY(!QFileInfo::exists(datei));
  }
};

QTEST_MAIN(TestMappe)
#include "tst_mappe.moc"
