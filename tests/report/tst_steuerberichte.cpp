// The tax view's reports laid out from their shipped templates over the year of the working
// notes: every figure, the verdicts, the red marks and the note that the adviser decides.
#include "Steuerfixture.h"
#include "Vorlagenfixtur.h"
#include "reports/Berichtsauftrag.h"
#include "steuer/Mittelverwendung.h"
#include "steuer/Steuerberichte.h"

using namespace zv;
using namespace zv::test;
using namespace zv::steuer;

namespace {
// Prepares the named report for SteuerVerein and the current year, lays it out over the prepared
// bookings, and returns its CSV text as one line. Every failure comes back as text starting
// "Fehler", so a test checks a single string.
QString berichtText(TForm_DataCon& dc, const QString& name) {
  Berichtswunsch w;
  w.bericht = name;
  w.verein = SteuerVerein;
  w.jahr = dc.IntegerAktJahr;
  const Berichtsauftrag a = berichtsauftragVorbereiten(dc, w);
  if (!a.fehler.isEmpty()) return QStringLiteral("Fehler: ") + a.fehler;
  QString fehler;
  const auto l = vorlagen::aufbereitet(dc, a.vorlage, {}, &fehler, &a.buchungen);
  if (!l || !fehler.isEmpty()) return QStringLiteral("Fehler: ") + fehler;
  // When ZV_PDF names a folder, the report is also written there as a PDF.
  if (const QString ordner = qEnvironmentVariable("ZV_PDF"); !ordner.isEmpty())
    bericht::pdfSchreiben(*l, ordner + QLatin1Char('/') + name + QStringLiteral(".pdf"), {name, {}}, {});
  // A figure that had to be shortened fails the report.
  for (const bericht::Beschnitt& b : l->beschnitte)
    if (b.zahl) return QStringLiteral("Fehler: Zahl gekürzt: ") + b.voll;
  // Wrapped cells joined; the CSV writes amounts without thousands points.
  return vorlagen::fromCp1252(bericht::alsCsv(*l)).remove(QLatin1Char('"')).simplified();
}
}  // namespace

class TestSteuerberichte : public QObject {
  Q_OBJECT
 private slots:
  // Per row: the report, texts that must appear in it, and whether a partly dissolved project
  // reserve is added.
  void berichte_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("erwartet");
    QTest::addColumn<bool>("projekt");
    QTest::newRow("Grenzen") << "Steuerliche_Grenzen"
                             << QStringList{"§ 64 Abs. 3 AO", "45000,00", "8000,00", "46500,00", "§ 55 Abs. 1 Nr. 5 S. 4 AO",
                                            "Über der Grenze: der Verein muss die zeitnahe Mittelverwendung nachweisen",
                                            "Keine Konten als sportliche Veranstaltungen markiert", "300,00"}
                             << false;
    QTest::newRow("Rücklagenspiegel") << "Ruecklagenspiegel"
                                      << QStringList{"Freie Rücklage", "§ 62 Abs. 1 Nr. 3 AO", "4620,00", "Höchstbetrag 2024",
                                                     "noch möglich: 0,00 €", "Flutlicht", "2000,00", "500,00",
                                                     "1500,00", "6120,00"}
                                      << true;
    QTest::newRow("Mittelverwendung") << "Mittelverwendungsrechnung"
                                      << QStringList{"39200,00", "30000,00", "4620,00", "4000,00", "26000,00", "8580,00",
                                                     "zu verwenden bis 31.12.2026", "zu verwenden bis 31.12.2025"}
                                      << false;
  }
  void berichte() {
    QFETCH(QString, name);
    QFETCH(QStringList, erwartet);
    QFETCH(bool, projekt);
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2024});
    beispielBuchungen(dc, 2024);
    // Carries 4000 € of unspent funds from 2023 forward; the Mittelverwendung row expects
    // "4000,00". An empty string means success.
    QCOMPARE(mittelvortragSpeichern(dc, SteuerVerein, 2024, {{2023, euro(4000)}}), QString());
    const Ruecklage frei = ruecklageAnlegen(dc, Ruecklageart::Frei, QStringLiteral("Freie Rücklage"));
    // A free reserve of 4620 € formed at year end, expected as "4620,00".
    Bewegung f = bildung(frei, QDate(2024, 12, 31), euro(4620));
    QCOMPARE(bewegungErfassen(dc, SteuerVerein, f), QString());
    if (projekt) {  // formed and dissolved in part: the worked example's funds stay as they are elsewhere
      const Ruecklage r = ruecklageAnlegen(dc, Ruecklageart::Projekt, QStringLiteral("Flutlicht"));
      Bewegung p = bildung(r, QDate(2024, 3, 1), euro(2000));
      p.plan = QStringLiteral("Flutlichtanlage");
      p.zeitraum = QStringLiteral("2025");
      QCOMPARE(bewegungErfassen(dc, SteuerVerein, p), QString());
      // Dissolves 500 € of the 2000 €, leaving 1500,00. Together with the free reserve this gives
      // the expected 6120,00 (4620 + 1500).
      Bewegung a = bildung(r, QDate(2024, 10, 1), -euro(500));
      QCOMPARE(bewegungErfassen(dc, SteuerVerein, a), QString());
    }
    const QString text = berichtText(dc, name);
    QVERIFY2(!text.startsWith(QLatin1String("Fehler")), qPrintable(text));
    // Every tax report must carry the note that the club's adviser decides.
    QVERIFY2(text.contains(QStringLiteral("entscheidet die Beraterin oder der Berater des Vereins")), qPrintable(text));
    for (const QString& e : erwartet) QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" fehlt in:\n") + text));
  }
};

QTEST_MAIN(TestSteuerberichte)
#include "tst_steuerberichte.moc"
