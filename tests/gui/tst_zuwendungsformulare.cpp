/*
 * Checks the printed receipt forms, the two receipt reports, and the command-line and designer
 * access to them, mostly without the window. Each slot starts an environment, prepares the club
 * with the fixture and builds a draft. It renders the draft with formularAufbereiten or the report
 * with berichtAufbereiten. seite then flattens a page's text primitives into one normalised
 * string, which is searched for the expected sentences. Data-driven slots vary tax data, template
 * edits and command lines. Failure paths are also checked to leave the receipts and audit tables
 * empty. ablegen writes the rendered pages to a folder for inspection when ZV_PDF is set.
 */
#include "Zuwendungsfixture.h"
#include "gui/reports/Berichtskommando.h"
#include "gui/reports/Jahresabschlussmappe.h"
#include "gui/reports/designer/Berichtsdesigner.h"
#include "reports/Vorlagenablage.h"
#include "gui/zuwendungen/Zuwendungsdruck.h"
#include "report/Export.h"
#include "zuwendungen/Pflichttexte.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::zuwendungen;

namespace {
// Club number used by every store and draft call, matching the --verein value of the command lines
// below.
const QString V = QStringLiteral("4711");

// Writes the pages for a look by eye when ZV_PDF names a folder.
void ablegen(const bericht::Seitenliste& l, const QString& name) {
  // An unset or empty variable writes nothing; otherwise the file is named after the form, and
  // that name is also passed as the document's title.
  if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
    bericht::pdfSchreiben(l, ordner + QLatin1Char('/') + name + QStringLiteral(".pdf"), {name, {}}, {});
}

// Joins the text of each Text primitive on page i in primitive order, separated by spaces, then
// applies vergleichstext so checks match regardless of how lines were broken.
QString seite(const bericht::Seitenliste& l, size_t i) {
  QString t;
  for (const bericht::Primitiv& p : l.seiten[i].prims)
    if (p.art == bericht::PrimArt::Text) t += l.seiten[i].text(p).toString() + QLatin1Char(' ');
  return vergleichstext(t);
}

// A failed QVERIFY here returns only from this helper; the test is already marked failed, but the
// caller keeps running.
void vorlageAendern(TForm_DataCon& dc, const QString& vorlage, const QString& alt, const QString& neu) {
  QFile f(dc.StringBerichtsPfad + vorlage);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QString s = QString::fromUtf8(f.readAll());
  f.close();
  // The text to be replaced must be present, so a changed template makes the case fail instead of
  // silently testing an unchanged one.
  QVERIFY2(s.contains(alt), qPrintable(alt));
  // Replaces every occurrence, not only the first.
  s.replace(alt, neu);
  // Truncate drops the old content before the edited template is written back.
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(s.toUtf8());
}
}  // namespace

class TestZuwendungsformulare : public QObject {
  Q_OBJECT

 private slots:
  void einzelbestaetigung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    // Draft for the 1.322,50 donation; false renders the real form rather than the preview.
    const Entwurf e = einzelEntwurf(dc, v.spende2);
    const Druck d = formularAufbereiten(dc, e, false);
    QVERIFY2(d.seiten, qPrintable(d.fehler));
    QCOMPARE(d.seiten->seiten.size(), size_t(1));
    ablegen(*d.seiten, QStringLiteral("Zuwendungsbestaetigung_Geld"));
    const QString t = seite(*d.seiten, 0);
    // Each mandatory sentence for this draft must appear, compared after the same normalisation as
    // the page.
    for (const QString& s : pflichtsaetze(e)) QVERIFY2(t.contains(vergleichstext(s)), qPrintable(s));
    QVERIFY(t.contains(QStringLiteral("eintausenddreihundertzweiundzwanzig Euro und fünfzig Cent")));
    QVERIFY(t.contains(QStringLiteral("1.322,50 €")));
    QVERIFY(t.contains(QStringLiteral("Hans Müller Lindenweg 1 12345 Musterstadt")));
    // With a Freistellungsbescheid, the tax office, tax number and assessment years are written
    // into the exemption sentence.
    QVERIFY(t.contains(QStringLiteral("Wir sind wegen Förderung des Sports (§ 52 Abs. 2 Satz 1 Nr. 21 AO) nach dem "
                                      "Freistellungsbescheid bzw. nach der Anlage zum Körperschaftsteuerbescheid des "
                                      "Finanzamtes Musterstadt StNr. 12/345/67890 vom 01.03.2022 für den letzten "
                                      "Veranlagungszeitraum 2018 bis 2020 nach § 5 Abs. 1 Nr. 9")));
    QVERIFY(t.contains(QStringLiteral("Nr. 2024-001")));
    QVERIFY(t.contains(QStringLiteral("Musterstadt, 15.06.2024")));
    QVERIFY(!t.contains(QStringLiteral("MUSTER")));
    // The sentence for a separate assessment belongs only to the other kind of notice.
    QVERIFY(!t.contains(QStringLiteral("§ 60a AO gesondert festgestellt")));
    // The preview says it is none.
    const Druck p = formularAufbereiten(dc, e, true);
    QVERIFY(seite(*p.seiten, 0).contains(QStringLiteral("MUSTER – nicht ausgestellt")));
  }

  void sammelbestaetigungMitAnlage() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    // Switches to a separate assessment, lets fees be confirmed and marks the receipt as
    // machine-made, which changes several sentences at once.
    Steuerdaten s = steuerdaten();
    s.bescheidart = Bescheidart::Feststellung60a;
    s.bescheidDatum = QDate(2023, 2, 1);
    s.zwecke = QStringLiteral("der Jugendhilfe");
    s.zweckeSatzung = QStringLiteral("die Jugendhilfe");
    s.zweckNummern = {4};
    s.beitraegeBestaetigen = true;
    s.maschinell = true;
    QVERIFY(steuerdatenSpeichern(dc, V, s).isEmpty());
    const Entwurf e = sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 1, 1), QDate(2024, 12, 31));
    QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
    // Four postings: the three donations of the collective receipt in the window test plus the
    // 60,00 fee, now confirmable.
    QCOMPARE(e.posten.size(), 4);
    const Druck d = formularAufbereiten(dc, e, false);
    QVERIFY2(d.seiten, qPrintable(d.fehler));
    ablegen(*d.seiten, QStringLiteral("Sammelbestaetigung_Geld"));
    // The list of postings goes on a second page.
    QCOMPARE(d.seiten->seiten.size(), size_t(2));  // the annex on its own page
    const QString erste = seite(*d.seiten, 0), anlage = seite(*d.seiten, 1);
    QVERIFY(erste.contains(QStringLiteral("Sammelbestätigung über Geldzuwendungen/Mitgliedsbeiträge")));
    // 1.562,50 = 1.502,50 in donations + 60,00 fee.
    QVERIFY(erste.contains(QStringLiteral("1.562,50 €")));
    QVERIFY(erste.contains(QStringLiteral("eintausendfünfhundertzweiundsechzig Euro und fünfzig Cent")));
    QVERIFY(erste.contains(QStringLiteral("01.01.2024 bis 31.12.2024")));
    QVERIFY(erste.contains(QStringLiteral("mit Bescheid vom 01.02.2023 nach § 60a AO gesondert festgestellt. Wir fördern nach "
                                          "unserer Satzung die Jugendhilfe.")));
    QVERIFY(erste.contains(QStringLiteral("nur zur Förderung der Jugendhilfe verwendet wird")));
    QVERIFY(erste.contains(QStringLiteral("Maschinell erstellt, gültig ohne Unterschrift")));
    // The sentence restricting deduction of fees is absent because fees may be confirmed here.
    QVERIFY(!erste.contains(QStringLiteral("dessen Abzug nach § 10b Abs. 1")));  // fees may be confirmed
    // A date that only the annex lists must not appear on the receipt page.
    QVERIFY(!erste.contains(QStringLiteral("01.03.2024")));  // no amount of the annex on the receipt
    QVERIFY(anlage.contains(QStringLiteral("Anlage zur Sammelbestätigung vom 15.06.2024 (Nr. 2024-001)")));
    QVERIFY(anlage.contains(QStringLiteral("01.03.2024 Mitgliedsbeitrag nein 60,00")));
    QVERIFY(anlage.contains(QStringLiteral("03.06.2024 Geldzuwendung ja 80,00")));
    // The annex's total equals the receipt's amount.
    QVERIFY2(anlage.contains(QStringLiteral("Gesamtsumme 1.562,50")), qPrintable(anlage));
    // Issuing stores the PDF under the new key; reading it back gives the same bytes.
    const Ausgestellt a = ausstellenUndDrucken(dc, e);
    QVERIFY2(a.fehler.isEmpty(), qPrintable(a.fehler));
    QVERIFY(a.pdf.startsWith("%PDF"));
    QCOMPARE(pdfLesen(dc, a.schluessel), a.pdf);
  }

  // What the treasurer types as the labels invite is not doubled by the form's own words; a
  // § 60a club without an own accusative still reads grammatically.
  void eingabenOhneDoppeltesWort_data() {
    QTest::addColumn<int>("art");
    QTest::addColumn<QString>("zwecke");
    QTest::addColumn<QString>("finanzamt");
    QTest::addColumn<QStringList>("erwartet");
    // The purpose already begins with the word the form writes in front of it, and the tax office
    // is typed with its own title.
    QTest::newRow("Freistellung") << 1 << "Förderung des Sports" << "Finanzamt Grünthal"
                                  << QStringList{"Wir sind wegen Förderung des Sports nach dem", "des Finanzamtes Grünthal StNr.",
                                                 "nur zur Förderung des Sports verwendet wird"};
    // Purposes typed after the word the form supplies, and the office without a title, so the form
    // must add both.
    QTest::newRow("60a ohne eigene Satzungsangabe") << 2 << "von Kunst und Kultur" << "Grünthal"
                                                    << QStringList{"vom Finanzamt Grünthal StNr.",
                                                                   "Wir fördern nach unserer Satzung die Förderung von Kunst und Kultur.",
                                                                   "nur zur Förderung von Kunst und Kultur verwendet wird"};
  }
  void eingabenOhneDoppeltesWort() {
    QFETCH(int, art);
    QFETCH(QString, zwecke);
    QFETCH(QString, finanzamt);
    QFETCH(QStringList, erwartet);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    Steuerdaten s = steuerdaten();
    s.bescheidart = art == 1 ? Bescheidart::Freistellungsbescheid : Bescheidart::Feststellung60a;
    s.zwecke = zwecke;
    s.finanzamt = finanzamt;
    QVERIFY(steuerdatenSpeichern(dc, V, s).isEmpty());
    const Druck d = formularAufbereiten(dc, einzelEntwurf(dc, v.spende2), false);
    QVERIFY2(d.seiten, qPrintable(d.fehler));
    const QString t = seite(*d.seiten, 0);
    for (const QString& e : erwartet) QVERIFY2(t.contains(e), qPrintable(e + QStringLiteral(" in ") + t));
    // Neither the purpose word nor the office title may stand twice in a row.
    QVERIFY(!t.contains(QStringLiteral("Förderung Förderung")));
    QVERIFY(!t.contains(QStringLiteral("Finanzamt Finanzamt")) && !t.contains(QStringLiteral("Finanzamtes Finanzamt")));
  }

  // A long amount in words breaks at a joint of its number words with a hyphen, never inside
  // one; "- in Ziffern -" stays on one line.
  void langeWorteUmbrechen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    spendenverein(dc);
    // 999999,99, the largest amount below a million, gives the longest amount in words.
    const qint64 gross = BuchungSchreiben(dc, spendeneingabe("20", "01.07.2024", "999999,99", "210", "Spenden", "Großspende"));
    // A receipt needs a donor, so donor 1 is assigned to the new booking first.
    QVERIFY(spenderZuordnen(dc, gross, spenderLesen(dc, V, 1)->schluessel).isEmpty());
    const Druck d = formularAufbereiten(dc, einzelEntwurf(dc, gross), false);
    QVERIFY2(d.seiten, qPrintable(d.fehler));
    ablegen(*d.seiten, QStringLiteral("Zuwendungsbestaetigung_gross"));
    QStringList zeilen;
    // Each text primitive is split at newlines, so lines can be compared one by one.
    for (const bericht::Primitiv& p : d.seiten->seiten[0].prims)
      if (p.art == bericht::PrimArt::Text) zeilen << d.seiten->seiten[0].text(p).toString().split(QLatin1Char('\n'));
    QString worte;
    for (const QString& z : zeilen)
      if (z.startsWith(QStringLiteral("neunhundert"))) worte = z;
    QVERIFY2(!worte.isEmpty(), qPrintable(zeilen.join('|')));
    const int i = int(zeilen.indexOf(worte));
    // value gives an empty string when no line follows, so the join cannot go past the list.
    const QString ganz = worte + zeilen.value(i + 1);
    // If the line ends in a hyphen, the break must fall after hundert, tausend or und, and
    // removing the hyphen must rejoin the words into the full amount.
    if (worte.endsWith(QLatin1Char('-'))) {  // broken: at a joint, and the rest follows
      QVERIFY2(worte.endsWith(QStringLiteral("hundert-")) || worte.endsWith(QStringLiteral("tausend-")) ||
                   worte.endsWith(QStringLiteral("und-")),
               qPrintable(worte));
      QVERIFY(vergleichstext(worte.chopped(1) + zeilen.value(i + 1))
                  .startsWith(QStringLiteral("neunhundertneunundneunzigtausendneunhundertneunundneunzig Euro")));
    } else {
      QVERIFY2(ganz.startsWith(QStringLiteral("neunhundertneunundneunzigtausendneunhundertneunundneunzig Euro")), qPrintable(ganz));
    }
    // No soft hyphen (U+00AD) may reach the output; breaks must be real hyphens.
    for (const QString& z : zeilen) QVERIFY2(!z.contains(QChar(0x00AD)), qPrintable(z));
    // The digits marker must end some line after normalisation, so it never wraps.
    QVERIFY2(std::any_of(zeilen.begin(), zeilen.end(),
                         [](const QString& z) { return vergleichstext(z).endsWith(QStringLiteral("- in Ziffern -")); }),
             qPrintable(zeilen.join('|')));
  }

  void sachzuwendung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    Sachangaben s;
    s.bezeichnung = QStringLiteral("Rasenmäher Marke Gartenfreund, 3 Jahre alt, guter Zustand, Kaufpreis 2021: 480,00 €");
    // Business assets with documents available select the origin checked below.
    s.herkunft = Sachangaben::Betrieb;
    s.unterlagen = true;
    s.wertermittlung = QStringLiteral("Rechnung vom 12.04.2021, Abschlag für Alter");
    s.wert = Geld::ausDouble(250);
    s.datum = QDate(2024, 5, 2);
    const Entwurf e = sachEntwurf(dc, V, 2024, v.schmidt, 0, s);
    QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
    const Druck d = formularAufbereiten(dc, e, false);
    QVERIFY2(d.seiten, qPrintable(d.fehler));
    ablegen(*d.seiten, QStringLiteral("Zuwendungsbestaetigung_Sach"));
    QCOMPARE(d.seiten->seiten.size(), size_t(1));
    const QString t = seite(*d.seiten, 0);
    // 250,00 appears in words as well.
    QVERIFY(t.contains(QStringLiteral("zweihundertfünfzig Euro")));
    QVERIFY(t.contains(s.bezeichnung));
    QVERIFY(t.contains(QStringLiteral("aus dem Betriebsvermögen")));
    // The form on paper holds all three origins; only the applicable one is ticked.
    QVERIFY(t.contains(QStringLiteral("aus dem Privatvermögen")));
    // The restriction sentence belongs only to receipts that include fees.
    QVERIFY(!t.contains(QStringLiteral("dessen Abzug nach § 10b Abs. 1")));
  }

  // A template that lost a mandatory sentence — deleted, reworded or hidden — is refused with
  // a message naming template and sentence; nothing is issued.
  void pflichttextFehlt_data() {
    QTest::addColumn<QString>("alt");
    QTest::addColumn<QString>("neu");
    QTest::addColumn<QString>("satz");
    // Each row edits the money template in one way: rewording, deleting a title, hiding a line
    // with sichtbar-wenn, or shrinking a box so its sentence is cut.
    QTest::newRow("Hinweis umformuliert") << "haftet für die entgangene Steuer" << "haftet eventuell"
                                          << "Wer vorsätzlich oder grob fahrlässig";
    QTest::newRow("Titel gelöscht") << ">Bestätigung über Geldzuwendungen/Mitgliedsbeitrag<" << "><"
                                    << "Bestätigung über Geldzuwendungen/Mitgliedsbeitrag";
    QTest::newRow("Unterschriftszeile versteckt")
        << "<text x=\"0\" y=\"181.5\"" << "<text sichtbar-wenn=\"0\" x=\"0\" y=\"181.5\""
        << "(Ort, Datum und Unterschrift des Zuwendungsempfängers)";
    // Cutting the box height from 10 to 3 leaves too little room, so the sentence no longer
    // appears in full.
    QTest::newRow("Satz abgeschnitten") << "hoehe=\"10\" groesse=\"7.5\" umbruch=\"ja\">Diese Bestätigung"
                                        << "hoehe=\"3\" groesse=\"7.5\" umbruch=\"ja\">Diese Bestätigung"
                                        << "Diese Bestätigung wird nicht als Nachweis";
  }
  void pflichttextFehlt() {
    QFETCH(QString, alt);
    QFETCH(QString, neu);
    QFETCH(QString, satz);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    // The template is changed before the draft is built, so rendering uses the edited file.
    vorlageAendern(dc, VorlageGeld, alt, neu);
    const Entwurf e = einzelEntwurf(dc, v.spende1);
    const Druck d = formularAufbereiten(dc, e, false);
    // No pages, and the error names the template and the missing sentence.
    QVERIFY(!d.seiten);
    QVERIFY2(d.fehler.startsWith(QStringLiteral("Die Vorlage „Zuwendungsbestaetigung_Geld.fr3“ enthält einen Pflichttext")),
             qPrintable(d.fehler));
    QVERIFY2(d.fehler.contains(QStringLiteral("„") + satz), qPrintable(d.fehler));
    // The issuing path refuses with the same error before anything is stored.
    QCOMPARE(ausstellenUndDrucken(dc, e).fehler, d.fehler);
    // No receipt row and no audit entry: a refused form leaves no trace in the database.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_ZW_BESTAETIGUNGEN"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'ZUWENDUNGEN'"), 0);
  }

  void berichte() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    // The first receipt gets 2024-001; the second gets 2024-002 and is cancelled at once.
    QVERIFY(ausstellenUndDrucken(dc, einzelEntwurf(dc, v.spende2)).fehler.isEmpty());
    const Ausgestellt s = ausstellenUndDrucken(dc, einzelEntwurf(dc, v.spende3));
    QVERIFY(stornieren(dc, s.schluessel, QStringLiteral("Doppelt"), QDate(2024, 6, 15)).isEmpty());
    // The fee is excluded from receipts with a reason, which shows in the reconciliation.
    QVERIFY(ausschliessen(dc, v.beitrag, QStringLiteral("Sportverein")).isEmpty());
    const Druck l = berichtAufbereiten(dc, VorlageListe, V, 2024);
    QVERIFY2(l.seiten, qPrintable(l.fehler));
    ablegen(*l.seiten, QStringLiteral("Zuwendungsliste"));
    const QString liste = seite(*l.seiten, 0);
    QVERIFY2(liste.contains(QStringLiteral("2024-002 15.06.2024 Erika Schmidt 20.05.2024 3 storniert 15.06.2024 50,00")),
             qPrintable(liste));
    // Only the valid receipt counts: the sum is its 1.322,50; the cancelled 50,00 is left out.
    QVERIFY(liste.contains(QStringLiteral("Summe Geldzuwendung (gültige Bestätigungen) 1.322,50")));
    QVERIFY(liste.contains(QStringLiteral("Summe aller gültigen Bestätigungen 1.322,50")));
    QVERIFY(liste.contains(QStringLiteral("1 gültige, 1 stornierte Bestätigungen")));
    QVERIFY2(liste.contains(QStringLiteral("Einzelbestätigung")), qPrintable(liste));  // not cut
    // No primitive on the list page may be flagged as clipped.
    for (const bericht::Primitiv& p : l.seiten->seiten[0].prims) QVERIFY(!(p.flags & bericht::FlagBeschnitten));
    // CSV (Windows-1252): the grand total stands in the column of the amounts.
    const QStringList csv = QString::fromLatin1(bericht::alsCsv(*l.seiten)).split(QLatin1Char('\n'));
    // Both indexes are the last field of a row, split at semicolons; for example, 9 fields in the
    // 2024-001 row put the amount in column 8, and the total row must then also have 9 fields.
    int spalteBetrag = -1, spalteSumme = -1;
    for (const QString& z : csv) {
      const QStringList f = z.split(QLatin1Char(';'));
      if (z.startsWith(QStringLiteral("\"2024-001\"")) || z.startsWith(QStringLiteral("2024-001"))) spalteBetrag = int(f.size()) - 1;
      if (z.contains(QStringLiteral("Summe aller gültigen"))) spalteSumme = int(f.size()) - 1;
    }
    QVERIFY2(spalteBetrag > 0 && spalteBetrag == spalteSumme, qPrintable(csv.join('\n')));

    const Druck a = berichtAufbereiten(dc, VorlageAbstimmung, V, 2024);
    QVERIFY2(a.seiten, qPrintable(a.fehler));
    ablegen(*a.seiten, QStringLiteral("Zuwendungsabstimmung"));
    const QString abst = seite(*a.seiten, 0);
    QVERIFY2(abst.contains(QStringLiteral("Konto 210 Spenden (Geldspende)")), qPrintable(abst));
    QVERIFY(abst.contains(QStringLiteral("1 10.02.2024 Spende Müller Hans Müller 100,00")));
    // 1.472,50 on the account = 1.322,50 confirmed + 0,00 excluded + 150,00 open, the open part
    // being the 100,00 of booking 1 and the 50,00 of the cancelled receipt.
    QVERIFY(abst.contains(QStringLiteral("Einnahmen des Jahres auf dem Konto 1.472,50 davon bestätigt 1.322,50 davon von "
                                         "Bestätigungen ausgeschlossen 0,00 noch nicht bestätigt 150,00")));
    // The fee account shows the 60,00 excluded above.
    QVERIFY(abst.contains(QStringLiteral("davon von Bestätigungen ausgeschlossen 60,00")));
  }


  // The command line: both reports and the preview of a donor's receipt, which issues nothing.
  void kommandozeile_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // @ marks where the output file path is put in each case.
    const QStringList basis{"qel_zv", "--verein", "4711", "--jahr", "2024", "--format", "txt", "--ausgabe"};
    QTest::newRow("Liste") << (basis + QStringList{"@", "--bericht", "Zuwendungsliste"}) << 0 << "ZUWENDUNGSBESTÄTIGUNGEN";
    QTest::newRow("Abstimmung") << (basis + QStringList{"@", "--bericht", "Zuwendungsabstimmung"}) << 0 << "ZUWENDUNGEN ABSTIMMEN";
    QTest::newRow("Vorschau") << (basis + QStringList{"@", "--bericht", "Zuwendungsbestaetigung", "--spender", "1"}) << 0
                              << "MUSTER – nicht ausgestellt";
    // Code 2 is returned for wrong arguments, with the message in the output string.
    QTest::newRow("Vorschau ohne Spender") << (basis + QStringList{"@", "--bericht", "Zuwendungsbestaetigung"}) << 2
                                           << "Es fehlt --spender.";
    QTest::newRow("Spender unbekannt") << (basis + QStringList{"@", "--bericht", "Zuwendungsbestaetigung", "--spender", "9"})
                                       << 2 << "Einen Spender mit der Nummer 9 gibt es im Verein 4711 nicht.";
    QTest::newRow("Spender keine Zahl") << (basis + QStringList{"@", "--bericht", "Zuwendungsbestaetigung", "--spender", "x"})
                                        << 2 << "Die Spendernummer „x“ ist keine Zahl.";
    QTest::newRow("Spender bei anderem Bericht") << (basis + QStringList{"@", "--bericht", "Kontenplan", "--spender", "1"}) << 2
                                                 << "--spender gilt nur für --bericht Zuwendungsbestaetigung.";
  }
  void kommandozeile() {
    QFETCH(QStringList, argumente);
    QFETCH(int, code);
    QFETCH(QString, text);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    spendenverein(dc);
    const QString datei = u.tmp.filePath(QStringLiteral("aus.txt"));
    // The placeholder is replaced by a temporary file path.
    argumente.replace(argumente.indexOf(QStringLiteral("@")), datei);
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(dc, argumente, ausgabe), code);
    if (code == 0) {
      QFile f(datei);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString inhalt = QString::fromLatin1(f.readAll());
      QVERIFY(!inhalt.isEmpty());
      // On success the output string holds the written file's path.
      QCOMPARE(ausgabe, datei);
    } else {
      QVERIFY2(ausgabe.startsWith(text), qPrintable(ausgabe));
    }
    // Even the preview run writes no receipt.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_ZW_BESTAETIGUNGEN"), 0);  // the preview issues nothing
    // The program's own files are refused as output, as for every report.
    const QStringList schutz{"qel_zv", "--verein", "4711", "--jahr", "2024", "--format", "pdf", "--ueberschreiben",
                             "--ausgabe", dc.StringBerichtsPfad + VorlageGeld, "--bericht", "Zuwendungsliste"};
    QCOMPARE(berichtAusfuehren(dc, schutz, ausgabe), 2);
  }

  // The designer opens and previews every form and report of the receipts.
  void imDesigner_data() {
    QTest::addColumn<QString>("vorlage");
    // One data row per template of the receipts, named after the template.
    for (const QString& n : berichte::zuwendungsvorlagen()) QTest::newRow(qPrintable(n)) << n;
  }
  void imDesigner() {
    QFETCH(QString, vorlage);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    spendenverein(dc);
    vereinsjahr(dc, V, 2024);
    FakeFileChooser dateien;
    auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, dc.StringBerichtsPfad + vorlage);
    QVERIFY(d);
    d->vorschauAktualisieren();
    // Opening and previewing must not have produced any message.
    QVERIFY2(u.meldungen.texte.isEmpty(), qPrintable(u.meldungen.texte.join(QStringLiteral(" | "))));
    // Answers any close question with discard, so leaving the slot needs no decision.
    d->schliessenFrage = [] { return Berichtsdesigner::Schliessen::Verwerfen; };
  }

  // The year-end pack holds the reconciliation when the club issues receipts.
  void jahresabschlussmappe() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    QStringList titel;
    // Before the club issues receipts, the pack has no reconciliation section.
    for (const mappe::Abschnitt& a : mappe::abschnitte(dc)) titel << a.titel;
    QVERIFY(!titel.contains(QStringLiteral("Zuwendungen abstimmen")));
    spendenverein(dc);
    titel.clear();
    for (const mappe::Abschnitt& a : mappe::abschnitte(dc)) titel << a.titel;
    QVERIFY(titel.contains(QStringLiteral("Zuwendungen abstimmen")));
    const mappe::Ergebnis e = mappe::mappeAufbereiten(dc);
    QVERIFY2(e.seiten, qPrintable(e.fehler));
    bool drin = false;
    // inhalt pairs a title with its page; any matching title sets drin.
    for (const auto& [t, seite] : e.inhalt) drin |= t == QStringLiteral("Zuwendungen abstimmen");
    QVERIFY(drin);
    // The pack's pages contain the reconciliation of account 210.
    QVERIFY(vergleichstext(seitentext(*e.seiten)).contains(QStringLiteral("Konto 210 Spenden (Geldspende)")));
  }
};

QTEST_MAIN(TestZuwendungsformulare)
#include "tst_zuwendungsformulare.moc"
