// The report preview, the export dialog and the chart window.
#include "TestUmgebung.h"
#include "data/Tabellen.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "gui/reports/Unit_System_Bericht_Export.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// Seeds club 4711 with fiscal year 2024 and three accounts (100, 200, 999), all tied to that club.
// The plan-of-accounts tests below need this data to build their report.
void vereinMitKontenplan(TForm_DataCon& dc) {
  VereinZeile v;
  v.VEREINSNUMMER = QStringLiteral("4711");
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = v.VERSION_RES = QStringLiteral("x");
  v.AKT_JAHR = 2024;
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, QStringLiteral("4711"), 2024);
  // Each name is a UTF-8 C string, and QString::fromUtf8 keeps the umlauts intact. Every
  // KontoZeile is stamped with club 4711 before it is inserted, so all three accounts belong to
  // the seeded club.
  for (const auto& [nr, name] : {std::pair{100, "Kasse"}, {200, "Beiträge"}, {999, "Eröffnung"}}) {
    KontoZeile k = konto(dc, nr, QString::fromUtf8(name));
    k.VEREINSNUMMER = QStringLiteral("4711");
    tabellen::einfuegen(dc.db(), k);
  }
}

// Builds a page list of n default pages with no content, so the preview can count and turn pages
// without rendering anything. For example, leereSeiten(50) yields "Seite 1 von 50".
std::shared_ptr<bericht::Seitenliste> leereSeiten(int n) {
  auto l = std::make_shared<bericht::Seitenliste>();
  l->seiten.resize(size_t(n));
  return l;
}

}  // namespace

class TestBerichtsvorschau : public QObject {
  Q_OBJECT
 private slots:
  // Each row pairs a button's object name with the choice it must leave in String_Export_Auswahl.
  // The CSV button is named CornerButtonAbbrechen, while the real cancel button,
  // CornerButton_Abbrechen_Geb, leaves "None".
  void exportDialog_data() {
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<QString>("auswahl");
    QTest::newRow("XML") << "CornerButton1" << "XML";
    QTest::newRow("CSV") << "CornerButtonAbbrechen" << "CSV";
    QTest::newRow("RTF") << "CornerButton3" << "RTF";
    QTest::newRow("TXT") << "CornerButton4" << "TXT";
    QTest::newRow("JPG") << "CornerButton2" << "JPG";
    QTest::newRow("BMP") << "CornerButton5" << "BMP";
    QTest::newRow("HTML") << "CornerButton6" << "HTML";
    QTest::newRow("XLSX") << "CornerButtonXLSX" << "XLSX";
    QTest::newRow("Abbrechen") << "CornerButton_Abbrechen_Geb" << "None";
  }
  // For every row, showing the dialog resets the choice to "None", and the click stores the row's
  // choice and hides the dialog.
  void exportDialog() {
    QFETCH(QString, knopf);
    QFETCH(QString, auswahl);
    Umgebung u;
    TForm_System_Bericht_Export d(u.gestartet());
    // "CSV" is preset so that a show() which did not reset the choice would fail the next
    // comparison.
    d.String_Export_Auswahl = QStringLiteral("CSV");  // the last choice is forgotten on show
    d.show();
    QCOMPARE(d.String_Export_Auswahl, QStringLiteral("None"));
    auto* b = d.findChild<QPushButton*>(knopf);
    QVERIFY(b);
    b->click();
    QCOMPARE(d.String_Export_Auswahl, auswahl);
    // Every button, the cancel one included, must close the dialog.
    QVERIFY(!d.isVisible());
  }

  // Button captions are two lines joined by '\n', and the instruction label is matched word for
  // word, so any change to the dialog's wording breaks this test.
  void exportDialogBeschriftung() {
    Umgebung u;
    TForm_System_Bericht_Export d(u.gestartet());
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("CornerButtonAbbrechen"))->text(),
             QStringLiteral("Tabellenkalkulation (Excel, OpenOffice Calc,...)\nCSV - Format"));
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("CornerButton6"))->text(),
             QStringLiteral("Zur Ansicht im Webbrowser\nHTML - Format"));
    const auto labels = d.findChildren<QLabel*>();
    // The label is found by its text alone, so any QLabel child carrying this sentence passes.
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
      return l->text() == QStringLiteral("Bitte wählen Sie das gewünschte Format aus, in dem Sie auf den entsprechenden Button klicken.");
    }));
  }

  // The control token "Kontenplan anzeigen" makes showing the journal form build the plan of
  // accounts. It must give one page, three outline groups and no message.
  void kontenplanFenster() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKontenplan(dc);
    FakeFileChooser dateien;
    // The file chooser comes through a factory lambda that returns the fake, so no real dialog
    // opens.
    TForm_Journal_Drucken_Frei_1 f(dc, [&dateien]() -> FileChooser& { return dateien; });
    // The token goes on the shared data connection before show(), because the form acts on it when
    // shown.
    dc.StringAbbruchSteuerung = QStringLiteral("Kontenplan anzeigen");
    f.show();
    Berichtsvorschau* v = f.vorschau();
    QVERIFY(v->liste());
    QCOMPARE(int(v->liste()->seiten.size()), 1);
    QCOMPARE(v->seitenAnzeige()->text(), QStringLiteral("Seite 1 von 1"));
    // One top-level group per seeded account (100, 200, 999). The first is labelled with the range
    // 100–199.
    QCOMPARE(v->gliederung()->topLevelItemCount(), 3);
    QCOMPARE(v->gliederung()->topLevelItem(0)->text(0), QStringLiteral("Finanzkonten (100–199)"));
    QVERIFY(u.meldungen.texte.isEmpty());
    // captions of the bar
    QCOMPARE(v->knopf("SpeedButtonGroesser")->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), QStringLiteral("Ansicht vergößern"));
    QCOMPARE(v->knopf("SpeedButtonXPS")->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), QStringLiteral("Bericht exportieren"));
    QCOMPARE(v->knopf("SpeedButtonDrucken")->text(), QStringLiteral("drucken"));
    // both close buttons close
    f.findChild<QPushButton*>(QStringLiteral("SpeedButtonClose"))->click();
    QVERIFY(!f.isVisible());

    // another token shows the preview as it was, without reloading
    const auto vorher = v->liste();
    dc.StringAbbruchSteuerung = QStringLiteral("Abbruch");
    f.show();
    QCOMPARE(v->liste(), vorher);
    f.findChild<QPushButton*>(QStringLiteral("SpeedButtonAbbrechen"))->click();
    QVERIFY(!f.isVisible());
  }

  // The user's previous report is never shown under another name.
  void fehlendeVorlage() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKontenplan(dc);
    // The QVERIFY also proves the template existed before it was removed.
    QVERIFY(QFile::remove(dc.StringBerichtsPfad + QStringLiteral("Kontenplan.fr3")));
    FakeFileChooser dateien;
    TForm_Journal_Drucken_Frei_1 f(dc, [&dateien]() -> FileChooser& { return dateien; });
    dc.StringAbbruchSteuerung = QStringLiteral("Kontenplan anzeigen");
    // FormShow() is called directly, so the load runs without the window appearing.
    f.FormShow();
    // The path in the message is given with native separators, e.g. backslashes on Windows.
    QCOMPARE(u.meldungen.texte, QStringList{QStringLiteral("Die Berichtsvorlage Kontenplan.fr3 fehlt im Ordner %1.")
                                                .arg(QDir::toNativeSeparators(dc.StringBerichtsPfad))});
    // nothing to show, print or export: never a blank report that looks made
    QVERIFY(!f.vorschau()->liste());
  }

  void zoomUndBlaettern() {
    Umgebung u;
    FakeFileChooser dateien;
    // The preview is built on its own, with the data connection and the fake chooser, and without
    // a report form around it.
    Berichtsvorschau v(u.gestartet(), [&dateien]() -> FileChooser& { return dateien; });
    // The fixed 900x700 size and the wait for exposure give the viewport real geometry. The
    // whole-page and full-width zooms are computed from that geometry.
    v.resize(900, 700);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.zeigen(leereSeiten(50), QStringLiteral("Test"));
    QCOMPARE(v.seitenAnzeige()->text(), QStringLiteral("Seite 1 von 50"));
    // Zoom moves in steps of 0.25: one step up from 1.0 gives 1.25. Eight steps down would reach
    // -0.75, yet 0.25 is expected, so zooming out stops at 0.25 (1.25, 1.0, 0.75, 0.5, 0.25, then
    // stays).
    v.SpeedButtonGroesserClick();
    QCOMPARE(v.flaeche()->zoom(), 1.25);
    for (int i = 0; i < 8; ++i) v.SpeedButtonVerkleinernClick();
    QCOMPARE(v.flaeche()->zoom(), 0.25);
    v.SpeedButton100ProzClick();
    QCOMPARE(v.flaeche()->zoom(), 1.0);
    v.SpeedButtonGanzeSeiteClick();
    const double ganz = v.flaeche()->zoom();
    v.SpeedButtonVolleBreiteClick();
    // For this window the test expects the full-width zoom to be larger than the whole-page zoom.
    QVERIFY(v.flaeche()->zoom() > ganz);
    const double breite = v.flaeche()->zoom();
    v.SpeedButtonGroesserClick();  // from the page width on
    // Zooming in steps from the current fitted value, not from a fixed ladder, so the result is
    // the width zoom plus 0.25.
    QCOMPARE(v.flaeche()->zoom(), breite + 0.25);
    v.SpeedButton100ProzClick();

    // Last goes to page 50, previous to 49, then first and next give 2. PageDown on the viewport
    // also moves one page, to 3.
    v.SpeedButtonLetzteClick();
    QCOMPARE(v.seitenAnzeige()->text(), QStringLiteral("Seite 50 von 50"));
    v.SpeedButtonVorherigeClick();
    QCOMPARE(v.seitenAnzeige()->text(), QStringLiteral("Seite 49 von 50"));
    v.SpeedButtonErsteClick();
    v.SpeedButtonNaechsteClick();
    QCOMPARE(v.seitenAnzeige()->text(), QStringLiteral("Seite 2 von 50"));
    QTest::keyClick(v.flaeche()->viewport(), Qt::Key_PageDown);
    QCOMPARE(v.seitenAnzeige()->text(), QStringLiteral("Seite 3 von 50"));

    // the outline jumps to its group
    auto l = leereSeiten(50);
    l->gliederung = {{QStringLiteral("Finanzkonto 100"), 1, 0, 1000}, {QStringLiteral("Januar"), 2, 3, 5000},
                     {QStringLiteral("Finanzkonto 120"), 1, 40, 2000}};
    v.zeigen(l, QStringLiteral("Test"));
    QCOMPARE(v.gliederung()->topLevelItemCount(), 2);
    QCOMPARE(v.gliederung()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Januar"));
    // Emitting itemClicked directly stands in for a mouse click without needing item geometry.
    // Page index 40 shows as "Seite 41", and index 3 as "Seite 4".
    emit v.gliederung()->itemClicked(v.gliederung()->topLevelItem(1), 0);
    QCOMPARE(v.seitenAnzeige()->text(), QStringLiteral("Seite 41 von 50"));
    emit v.gliederung()->itemClicked(v.gliederung()->topLevelItem(0)->child(0), 0);
    QCOMPARE(v.seitenAnzeige()->text(), QStringLiteral("Seite 4 von 50"));

    // only what is visible is painted
    v.flaeche()->viewport()->repaint();
    QVERIFY2(v.flaeche()->gemalteSeiten() <= 4, qPrintable(QString::number(v.flaeche()->gemalteSeiten())));
  }

  void pdfUndExport() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKontenplan(dc);
    FakeFileChooser dateien;
    TForm_Journal_Drucken_Frei_1 f(dc, [&dateien]() -> FileChooser& { return dateien; });
    dc.StringAbbruchSteuerung = QStringLiteral("Kontenplan anzeigen");
    f.FormShow();
    Berichtsvorschau* v = f.vorschau();

    QTemporaryDir d;
    // The fake chooser returns queued answers as chosen file names and records each suggested name
    // in vorschlaege. A suggestion has the form report_club_year, e.g. Kontenplan_4711_2024.pdf.
    dateien.antworten.enqueue(d.filePath(QStringLiteral("plan.pdf")));
    v->SpeedButtonPDFClick();
    QCOMPARE(dateien.vorschlaege, QStringList{"Kontenplan_4711_2024.pdf"});
    // A size above 1000 bytes shows that a real PDF was written, not an empty file.
    QVERIFY(QFileInfo(d.filePath(QStringLiteral("plan.pdf"))).size() > 1000);

    // cancelled in the dialog: nothing is asked, nothing written
    v->formatWahl = [] { return QStringLiteral("None"); };
    v->SpeedButtonXPSClick();
    QCOMPARE(dateien.vorschlaege.size(), 1);

    v->formatWahl = [] { return QStringLiteral("CSV"); };
    dateien.antworten.enqueue(d.filePath(QStringLiteral("plan.csv")));
    v->SpeedButtonXPSClick();
    QCOMPARE(dateien.vorschlaege.last(), QStringLiteral("Kontenplan_4711_2024.csv"));
    QFile csv(d.filePath(QStringLiteral("plan.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The CSV export uses ';' as its separator.
    QVERIFY(csv.readAll().contains(";"));

    // a folder that cannot be written: a clear message, no crash
    v->formatWahl = [] { return QStringLiteral("RTF"); };
    // The subfolder "fehlt" does not exist, so writing fails. Exactly one message must name the
    // failure.
    dateien.antworten.enqueue(d.filePath(QStringLiteral("fehlt/plan.rtf")));
    v->SpeedButtonXPSClick();
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("konnte nicht geschrieben werden")));
  }

  void designerZugang() {
    Umgebung u;
    FakeFileChooser dateien;
    Berichtsvorschau v(u.gestartet(), [&dateien]() -> FileChooser& { return dateien; });
    // The spy counts designerAngefordert emissions on the print button.
    QSignalSpy spy(&v, &Berichtsvorschau::designerAngefordert);
    QToolButton* drucken = v.knopf("SpeedButtonDrucken");
    // Ctrl+Alt+Shift must not open the designer, while Ctrl+Alt alone must. The second case is
    // counted after the press alone, so the signal comes on press.
    QTest::mousePress(drucken, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QTest::mouseRelease(drucken, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(spy.count(), 0);
    QTest::mousePress(drucken, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(spy.count(), 1);
  }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs the private slots as tests.
// The included .moc is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBerichtsvorschau)
#include "tst_berichtsvorschau_gui.moc"
