// The report designer: its hidden entry with the access code and the main editing flow.
#include "TestUmgebung.h"
#include "common/Codec1252.h"
#include "data/Tabellen.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "gui/reports/designer/Berichtsdesigner.h"
#include "gui/reports/designer/Designerzugang.h"
#include "gui/reports/designer/Entwurfsflaeche.h"
#include "reports/SqlQuelle.h"
#include "reports/Vorlagenablage.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace zv;
using namespace zv::bericht;
using namespace zv::test;

namespace {

// Inserts one club (number 4711, year 2024), opens that club year and adds one chart account, 100,
// so reports that read the club data and the chart of accounts find rows. hauptablauf later
// expects "Geprüft von F", which relies on this club name beginning with F.
void verein(TForm_DataCon& dc) {
  VereinZeile v;
  v.VEREINSNUMMER = QStringLiteral("4711");
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = v.VERSION_RES = QStringLiteral("x");
  v.AKT_JAHR = 2024;
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, QStringLiteral("4711"), 2024);
  KontoZeile k = dc.neueKontenplanZeile();
  k.JAHR = 2024;
  k.KONTONUMMER = 100;
  k.KONTENBEZEICHNUNG = QStringLiteral("Kasse");
  k.VEREINSBEREICH_KURZ = QStringLiteral("A");
  k.ANZAHL_BEREICHE = QStringLiteral("4");
  k.VEREINSNUMMER = QStringLiteral("4711");
  tabellen::einfuegen(dc.db(), k);
}

// Returns true at the first text primitive on any page whose text contains `text` as a substring,
// not as an equal string. A list without pages, or without text primitives, gives false.
bool enthaelt(const Seitenliste& l, const QString& text) {
  for (const Seite& s : l.seiten)
    for (const Primitiv& p : s.prims)
      if (p.art == PrimArt::Text && s.text(p).toString().contains(text)) return true;
  return false;
}

// Appends one line to the ini file in the database folder and keeps all existing lines, so the new
// key comes after any earlier entry. The file is read and written with the 1252 codec. A failed
// write fails the test, but QVERIFY returns only from this helper.
void einstellungSetzen(TForm_DataCon& dc, const QString& zeile) {
  const QString datei = dc.datenbankOrdner() + QStringLiteral("Belvoro.ini");
  QStringList zeilen = readLines1252(datei).lines;
  zeilen << zeile;
  QVERIFY(writeLines1252(datei, zeilen));
}

// StringBerichtsPfad is joined without a separator, so it must already end in one for this path to
// point into the report folder.
QString kontenplan(TForm_DataCon& dc) { return dc.StringBerichtsPfad + QStringLiteral("Kontenplan.fr3"); }

template <typename T>
T* eigenschaft(Berichtsdesigner& d, const char* name) {
  // Finds a property editor by the object name "eigenschaft_" plus `name` among the property
  // panel's children. The result is null when no such child exists or when it is not a T.
  return d.eigenschaften()->findChild<T*>(QStringLiteral("eigenschaft_") + QLatin1String(name));
}

}  // namespace

class TestDesigner : public QObject {
  Q_OBJECT
 private slots:
  // An empty `einstellung` leaves the ini untouched, so the built-in code applies. Rows test a
  // case change, a trailing space, empty input and a cancelled prompt with the right text. A
  // DESIGNERCODE line replaces the built-in code entirely, and an empty DESIGNERCODE value locks
  // even an empty entry.
  void zugangscode_data() {
    QTest::addColumn<QString>("einstellung");
    QTest::addColumn<bool>("abgebrochen");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<bool>("oeffnet");
    QTest::newRow("richtig") << QString() << false << "quorfix" << true;
    QTest::newRow("falsch") << QString() << false << "Quorfix" << false;
    QTest::newRow("länger") << QString() << false << "quorfix " << false;
    QTest::newRow("leer") << QString() << false << "" << false;
    QTest::newRow("abgebrochen") << QString() << true << "quorfix" << false;
    QTest::newRow("eigener Code") << "DESIGNERCODE=Kassenwart7" << false << "Kassenwart7" << true;
    QTest::newRow("alter Code gilt nicht mehr") << "DESIGNERCODE=Kassenwart7" << false << "quorfix" << false;
    QTest::newRow("leere Einstellung sperrt") << "DESIGNERCODE=" << false << "" << false;
  }
  void zugangscode() {
    QFETCH(QString, einstellung);
    QFETCH(bool, abgebrochen);
    QFETCH(QString, eingabe);
    QFETCH(bool, oeffnet);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // Only rows with a setting write the ini, before the access object reads it.
    if (!einstellung.isEmpty()) einstellungSetzen(dc, einstellung);
    FakeFileChooser dateien;
    Berichtsvorschau v(dc, [&dateien]() -> FileChooser& { return dateien; });
    int neuGeladen = 0;
    // The last callback counts how often the caller is told to reload after the designer ran.
    Designerzugang z(dc, &v, [&dateien]() -> FileChooser& { return dateien; }, [&dc] { return kontenplan(dc); },
                     [&neuGeladen] { ++neuGeladen; });
    int gefragt = 0;
    // Replaces the real password dialog. std::nullopt stands for a cancelled prompt.
    z.passwortAbfrage = [&](QWidget*) -> std::optional<QString> {
      ++gefragt;
      if (abgebrochen) return std::nullopt;
      return eingabe;
    };
    QStringList geoeffnet;
    // Replaces opening the designer. It records which file would be edited and reports success.
    z.designerZeigen = [&geoeffnet](const QString& datei) {
      geoeffnet << datei;
      return true;
    };
    z.SpeedButtonDruckenMouseDown();
    // The prompt comes exactly once in every row, including the failing ones.
    QCOMPARE(gefragt, 1);
    // On success exactly the chart-of-accounts template is opened. On failure nothing is opened.
    QCOMPARE(geoeffnet, oeffnet ? QStringList{kontenplan(dc)} : QStringList{});
    // The reload callback runs only after the designer was opened, and then once.
    QCOMPARE(neuGeladen, oeffnet ? 1 : 0);
    // A wrong or cancelled code shows no message box.
    QVERIFY(u.meldungen.texte.isEmpty());
  }

  void zugangsregelAmKnopf() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    Berichtsvorschau v(dc, [&dateien]() -> FileChooser& { return dateien; });
    // The reload callback is empty here, because only the prompt is counted.
    Designerzugang z(dc, &v, [&dateien]() -> FileChooser& { return dateien; }, [&dc] { return kontenplan(dc); }, {});
    int gefragt = 0;
    z.passwortAbfrage = [&gefragt](QWidget*) -> std::optional<QString> {
      ++gefragt;
      return std::nullopt;
    };
    QToolButton* drucken = v.knopf("SpeedButtonDrucken");
    // With Shift added to Ctrl+Alt, the click does not count as the designer gesture.
    QTest::mousePress(drucken, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QTest::mouseRelease(drucken, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(gefragt, 0);
    // Ctrl alone does not count either.
    QTest::mousePress(drucken, Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseRelease(drucken, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(gefragt, 0);
    // Ctrl+Alt asks for the code on the press already; no release is sent before the count is
    // checked.
    QTest::mousePress(drucken, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(gefragt, 1);
  }

  void zugangsvergleich() {
    QVERIFY(zugangscodePasst(QStringLiteral("quorfix"), QStringLiteral("quorfix")));
    // Both a prefix and a longer string are rejected, so the comparison is exact.
    QVERIFY(!zugangscodePasst(QStringLiteral("quorfi"), QStringLiteral("quorfix")));
    QVERIFY(!zugangscodePasst(QStringLiteral("quorfixx"), QStringLiteral("quorfix")));
    // Two empty strings do not match, so an empty code can never open the designer.
    QVERIFY(!zugangscodePasst(QString(), QString()));
  }

  void dieDesignerEingabeDesDialogs() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    Berichtsvorschau v(dc, [&dateien]() -> FileChooser& { return dateien; });
    // passwortAbfrage keeps its default here, so the real input dialog is shown.
    Designerzugang z(dc, &v, [&dateien]() -> FileChooser& { return dateien; }, [&dc] { return kontenplan(dc); }, {});
    QString titel, label;
    bool maskiert = false;
    // A zero-delay timer fires once the modal dialog's own event loop runs. It inspects the dialog
    // and then rejects it so the blocking call returns.
    QTimer::singleShot(0, this, [&] {
      auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      titel = d->windowTitle();
      label = d->labelText();
      maskiert = d->textEchoMode() == QLineEdit::Password;
      d->reject();
    });
    // Rejecting the dialog yields an empty optional, the same as a cancelled prompt.
    QVERIFY(!z.passwortAbfrage(&v));
    QCOMPARE(titel, QStringLiteral("Passwortabfrage"));
    QCOMPARE(label, QStringLiteral("Passwort:"));
    QVERIFY(maskiert);
  }

  // Entry from the chart window, edits, save: the next run of the window prints the change.
  void hauptablauf() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein(dc);
    FakeFileChooser dateien;
    TForm_Journal_Drucken_Frei_1 f(dc, [&dateien]() -> FileChooser& { return dateien; });
    // FormShow reads this control string. With it, the preview shows the chart template that the
    // session below edits.
    dc.StringAbbruchSteuerung = QStringLiteral("Kontenplan anzeigen");
    f.FormShow();
    // Baseline: the text added later is not in the preview yet.
    QVERIFY(!enthaelt(*f.vorschau()->liste(), QStringLiteral("Geprüft von")));
    // The access object is a child of the preview, so the test can replace its callbacks there.
    auto* z = f.vorschau()->findChild<Designerzugang*>();
    QVERIFY(z);
    z->passwortAbfrage = [](QWidget*) -> std::optional<QString> { return QStringLiteral("quorfix"); };
    bool gezeigt = false;
    // The whole editing session runs inside this callback. QVERIFY and QCOMPARE expand to a bare
    // return, which a bool lambda cannot use, so checks are wrapped in void lambdas called at
    // once. A failure there is recorded, but the session carries on.
    z->designerZeigen = [&](const QString& datei) {
      gezeigt = true;
      auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, datei);
      if (!d) return false;
      d->show();
      Entwurfsflaeche* fl = d->flaeche();
      // The band count is taken before any object is added. It is used later to find the data
      // band.
      const int baender = int(d->entwurf().vorlage().baender.size());

      // click on the first band's label: the band's properties
      QTest::mouseClick(fl, Qt::LeftButton, {}, fl->beschriftungRechteck(0).center());
      [&] { QCOMPARE(fl->band(), 0); }();
      QCoreApplication::processEvents();
      // The height editor exists only while a band is selected.
      if (!eigenschaft<QDoubleSpinBox>(*d, "hoehe")) return false;

      // a text into the band, content typed into the expression editor
      d->aktion("aktionText")->trigger();
      // The new text object is the last one in band 0. ObjektRef is {band, index in band}.
      const ObjektRef text{0, int(d->entwurf().vorlage().baender[0].objekte.size()) - 1};
      QCoreApplication::processEvents();
      // The content editor is a composite widget: a line edit plus a "meldung" label for parse
      // errors.
      auto* inhalt = d->eigenschaften()->findChild<QWidget*>(QStringLiteral("eigenschaft_inhalt"));
      auto* feld = inhalt ? inhalt->findChild<QLineEdit*>() : nullptr;
      if (!feld) return false;
      // The field name is misspelled. Counting from 1, position 14 is the first character after
      // the opening bracket, where the unknown reference starts.
      feld->setText(QStringLiteral("Geprüft von [Vereinsdaten.\"VEREINSNAM\"]"));
      auto* meldung = inhalt->findChild<QLabel*>(QStringLiteral("meldung"));
      [&] {
        QVERIFY(meldung->isVisibleTo(inhalt));
        QVERIFY(meldung->text().contains(QStringLiteral("Stelle 14")));
      }();
      // editingFinished is emitted by hand. The faulty expression must leave the object's default
      // content "Text".
      emit feld->editingFinished();  // a faulty expression is not applied
      [&] { QCOMPARE(d->entwurf().objekt(text)->inhalt, QStringLiteral("Text")); }();
      feld->setText(QStringLiteral("Geprüft von [Vereinsdaten.\"VEREINSNAME\"]"));
      // The error label hides as soon as the text is valid, before editing finishes, so validation
      // runs while typing.
      [&] { QVERIFY(!meldung->isVisibleTo(inhalt)); }();
      emit feld->editingFinished();
      [&] { QCOMPARE(d->entwurf().objekt(text)->inhalt, QStringLiteral("Geprüft von [Vereinsdaten.\"VEREINSNAME\"]")); }();
      QCoreApplication::processEvents();

      // arrow keys move, Shift+arrow resizes, undo and redo by keyboard
      const Objekt vorher = *d->entwurf().objekt(text);
      fl->setFocus();
      // One plain arrow press moves by 100 units. Shift with an arrow changes the size by the same
      // step.
      QTest::keyClick(fl, Qt::Key_Right);
      QTest::keyClick(fl, Qt::Key_Down, Qt::ShiftModifier);
      [&] {
        QCOMPARE(d->entwurf().objekt(text)->x, vorher.x + 100);
        QCOMPARE(d->entwurf().objekt(text)->hoehe, vorher.hoehe + 100);
      }();
      // Two undos revert the resize and then the move. The single redo brings back only the move.
      QTest::keyClick(fl, Qt::Key_Z, Qt::ControlModifier);
      QTest::keyClick(fl, Qt::Key_Z, Qt::ControlModifier);
      [&] { QCOMPARE(d->entwurf().objekt(text)->x, vorher.x); }();
      QTest::keyClick(fl, Qt::Key_Y, Qt::ControlModifier);
      [&] { QCOMPARE(d->entwurf().objekt(text)->x, vorher.x + 100); }();

      // dragging with the mouse, snapped to the grid
      const QRect r = fl->objektRechteck(text);
      QTest::mousePress(fl, Qt::LeftButton, {}, r.center());
      // QTest has no move event with a held button, so one is sent by hand with LeftButton in the
      // buttons state.
      QMouseEvent bewegt(QEvent::MouseMove, QPointF(r.center() + QPoint(40, 0)), fl->mapToGlobal(QPointF(r.center() + QPoint(40, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(fl, &bewegt);
      QTest::mouseRelease(fl, Qt::LeftButton, {}, r.center() + QPoint(40, 0));
      [&] {
        const int x = d->entwurf().objekt(text)->x;
        // 40 px is well over 500 units, and the result must land on the 100-unit grid.
        QVERIFY(x > vorher.x + 500);
        QCOMPARE(x % 100, 0);
      }();

      // a line through the toolbar, then a field dropped on the data band
      d->aktion("aktionLinie")->trigger();
      // The loop keeps the last data band if there are several.
      int datenband = -1;
      for (int i = 0; i < baender; ++i)
        if (d->entwurf().vorlage().baender[size_t(i)].art == BandArt::Daten) datenband = i;
      [&] { QVERIFY(datenband >= 0); }();
      // The payload is "dataset newline column". The drop turns it into a bracketed field
      // expression.
      auto* mime = new QMimeData;
      mime->setData(QString::fromLatin1(FeldMime), QByteArrayLiteral("Kontenplan\nKONTENBEZEICHNUNG"));
      // The drop point lies 60 px left of the band's right edge and 2 px below its top, inside the
      // data band.
      const QPoint ziel = fl->bandRechteck(datenband).topLeft() + QPoint(fl->bandRechteck(datenband).width() - 60, 2);
      QDragEnterEvent hinein(ziel, Qt::CopyAction, mime, Qt::LeftButton, {});
      QCoreApplication::sendEvent(fl, &hinein);
      QDragMoveEvent ueber(ziel, Qt::CopyAction, mime, Qt::LeftButton, {});
      QCoreApplication::sendEvent(fl, &ueber);
      QDropEvent drop(ziel, Qt::CopyAction, mime, Qt::LeftButton, {});
      QCoreApplication::sendEvent(fl, &drop);
      // sendEvent delivers synchronously, so the test can delete its own mime data right after the
      // drop.
      delete mime;
      [&] {
        const auto& objekte = d->entwurf().vorlage().baender[size_t(datenband)].objekte;
        QCOMPARE(objekte.back().inhalt, QStringLiteral("[Kontenplan.\"KONTENBEZEICHNUNG\"]"));
        // The dropped field becomes the only selected object.
        QCOMPARE(fl->auswahl(), (QList<ObjektRef>{{datenband, int(objekte.size()) - 1}}));
      }();

      // the field list offers every column of the three datasets
      [&] {
        QCOMPARE(d->feldliste()->topLevelItemCount(), 3);
        // The third top-level entry is the club dataset used by the expression above.
        QCOMPARE(d->feldliste()->topLevelItem(2)->text(0), QStringLiteral("Vereinsdaten"));
      }();

      QCoreApplication::processEvents();
      d->aktion("aktionSpeichern")->trigger();
      [&] {
        QVERIFY(!d->entwurf().ungespeichert());
        QVERIFY(!d->windowTitle().endsWith(QLatin1Char('*')));
      }();
      // The session ends without a close question. Its result is whether the file was saved.
      d->reject();
      return d->gespeichert();
    };
    // The press alone runs the whole session synchronously inside the access handler.
    QTest::mousePress(f.vorschau()->knopf("SpeedButtonDrucken"), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(gezeigt);
    QVERIFY(u.meldungen.texte.isEmpty());
    // shown again from the saved file
    // (the new box is narrow: the club name is shortened with "…")
    QVERIFY(enthaelt(*f.vorschau()->liste(), QStringLiteral("Geprüft von F")));
    // The saved template must be readable with the 1252 line reader.
    QVERIFY(readLines1252(kontenplan(dc)).ok);
  }

  // The lower edge of a band is dragged to its new height; copy and paste through the clipboard.
  void bandkanteUndZwischenablage() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, kontenplan(dc));
    QVERIFY(d);
    d->show();
    Entwurfsflaeche* fl = d->flaeche();
    const int hoehe = d->entwurf().vorlage().baender[1].hoehe;
    // The grab point is the bottom edge of band 1, at its horizontal centre.
    const QPoint kante(fl->bandRechteck(1).center().x(), fl->bandRechteck(1).bottom());
    QTest::mousePress(fl, Qt::LeftButton, {}, kante);
    QMouseEvent bewegt(QEvent::MouseMove, QPointF(kante + QPoint(0, 38)), fl->mapToGlobal(QPointF(kante + QPoint(0, 38))),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fl, &bewegt);
    QTest::mouseRelease(fl, Qt::LeftButton, {}, kante + QPoint(0, 38));
    // 38 px at 96 dpi is about 10.05 mm. If units are hundredths of a millimetre, as 33.5 becoming
    // 3350 in eigenschaftenAendern suggests, that is about 1005, snapped to 1000.
    QCOMPARE(d->entwurf().vorlage().baender[1].hoehe, hoehe + 1000);  // 38 px at 96 dpi, on the grid

    // Selects the first two objects of band 1 as the copy source.
    fl->waehlen({{1, 0}, {1, 1}});
    d->aktion("aktionKopieren")->trigger();
    // An empty selection with band 5 as the target: pasting goes into that band.
    fl->waehlen({}, 5);
    const size_t vorher = d->entwurf().vorlage().baender[5].objekte.size();
    d->aktion("aktionEinfuegen")->trigger();
    QCOMPARE(d->entwurf().vorlage().baender[5].objekte.size(), vorher + 2);
    // Pasted objects keep their order, so the last pasted object matches the second one copied.
    QCOMPARE(d->entwurf().vorlage().baender[5].objekte.back().inhalt, d->entwurf().vorlage().baender[1].objekte[1].inhalt);
    // Both pasted objects become the selection, which is why the delete below removes exactly
    // them.
    QCOMPARE(fl->auswahl().size(), 2);
    d->aktion("aktionLoeschen")->trigger();
    QCOMPARE(d->entwurf().vorlage().baender[5].objekte.size(), vorher);
    // Any close question left at the end is answered with discard instead of a dialog.
    d->schliessenFrage = [] { return Berichtsdesigner::Schliessen::Verwerfen; };
  }

  void schliessenMitAenderungen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, kontenplan(dc));
    QVERIFY(d);
    // The file's bytes are kept, to prove later that discarding wrote nothing.
    QFile f(kontenplan(dc));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();
    d->show();
    d->entwurf().bandHoeheSetzen(0, 3000);
    // An unsaved change adds " *" to the window title.
    QVERIFY(d->windowTitle().endsWith(QStringLiteral(" *")));
    int gefragt = 0;
    auto antwort = Berichtsdesigner::Schliessen::Abbrechen;
    d->schliessenFrage = [&] {
      ++gefragt;
      return antwort;
    };
    // Abbrechen keeps the window open after exactly one question.
    d->close();
    QCOMPARE(gefragt, 1);
    QVERIFY(d->isVisible());
    antwort = Berichtsdesigner::Schliessen::Verwerfen;
    // Verwerfen closes the window and leaves the file byte for byte as it was.
    d->close();
    QVERIFY(!d->isVisible());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), original);
    QVERIFY(!d->gespeichert());
  }

  // Saving into a folder that cannot be written names the reason; the designer stays with the changes.
  void speichernScheitert() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    // The template is loaded directly, so the designer can be built with a save path that differs
    // from its source.
    const auto geladen = vorlageLaden(kontenplan(dc), zv::berichte::datensatzFelder());
    QVERIFY(geladen.vorlage);
    // The "fehlt" subfolder does not exist, so saving must fail.
    Berichtsdesigner d(dc, [&dateien]() -> FileChooser& { return dateien; }, dc.StringBerichtsPfad + QStringLiteral("fehlt/Kontenplan.fr3"),
                       *geladen.vorlage);
    d.show();
    d.entwurf().bandHoeheSetzen(0, 3000);
    d.schliessenFrage = [] { return Berichtsdesigner::Schliessen::Speichern; };
    d.close();
    // The failed save keeps the window open, shows one message naming the file and keeps the
    // unsaved state.
    QVERIFY(d.isVisible());
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("Kontenplan.fr3")));
    QVERIFY(d.entwurf().ungespeichert());
    d.schliessenFrage = [] { return Berichtsdesigner::Schliessen::Verwerfen; };
    d.close();
  }

  void fehlerhafteVorlageOeffnetNichts() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    const QString datei = dc.StringBerichtsPfad + QStringLiteral("Kaputt.fr3");
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The third line holds the band element that the loader rejects.
    f.write("<?xml version=\"1.0\"?>\n<bericht format=\"belvoro-bericht\" version=\"1\">\n<band art=\"quer\" hoehe=\"5\"/>\n</bericht>\n");
    f.close();
    // Opening yields nothing, and the single message names the file and the line.
    QVERIFY(!Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, datei));
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("Kaputt.fr3")));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("Zeile 3")));
  }

  // The shipped template comes back as an undoable change; the file changes only on saving.
  void mitgelieferteVorlage() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, kontenplan(dc));
    QVERIFY(d);
    // A copy of the shipped content, taken before the change below.
    const Vorlage original = d->entwurf().vorlage();
    // The first object of band 0 is deleted and saved, so the file on disk now differs from the
    // shipped template.
    d->entwurf().loeschen({{0, 0}});
    QVERIFY(d->speichern());
    d->aktion("aktionMitgeliefert")->trigger();
    // Restoring brings back the loaded content but does not save it.
    QVERIFY(gleicherInhalt(d->entwurf().vorlage(), original));
    QVERIFY(d->entwurf().ungespeichert());
    // Undo returns to the saved state, so the unsaved flag clears again.
    d->aktion("aktionRueckgaengig")->trigger();
    QVERIFY(!d->entwurf().ungespeichert());
    d->schliessenFrage = [] { return Berichtsdesigner::Schliessen::Verwerfen; };
  }

  // Every shipped template previews in the designer, with the year's bookings where it reads
  // them; a field too narrow for its largest value is named in the properties.
  void vorschauAllerVorlagen_data() {
    QTest::addColumn<QString>("vorlage");
    // One data row per shipped template name.
    for (const QString& n : berichte::mitgelieferteVorlagen()) QTest::newRow(qPrintable(n)) << n;
  }
  void vorschauAllerVorlagen() {
    QFETCH(QString, vorlage);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein(dc);
    // Year bounds for the templates that read the year's bookings.
    dc.WirtschaftsJahresbegin = QDate(2024, 1, 1);
    dc.WirtschaftsJahresende = QDate(2024, 12, 31);
    FakeFileChooser dateien;
    auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, dc.StringBerichtsPfad + vorlage);
    QVERIFY(d);
    d->vorschauAktualisieren();
    // On failure, all messages are joined into the failure text.
    QVERIFY2(u.meldungen.texte.isEmpty(), qPrintable(u.meldungen.texte.join(QStringLiteral(" | "))));
    d->schliessenFrage = [] { return Berichtsdesigner::Schliessen::Verwerfen; };
  }
  void schmalesFeldWarnt() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, kontenplan(dc));
    QVERIFY(d);
    const ObjektRef r{0, 0};
    // The sum of the account numbers, with a thousands format, in a width of 1000 without wrapping
    // is meant to be too narrow. "Inhalt" names the change.
    d->entwurf().objektAendern(r, QStringLiteral("Inhalt"), [](Objekt& o) {
      o.inhalt = QStringLiteral("[SUM(Kontenplan.\"KONTONUMMER\")]");
      o.format = QStringLiteral("#.##0,00");
      o.breite = 1000;
      o.umbruch = false;
    });
    // The warning is filled in when the object is selected.
    d->flaeche()->waehlen({r});
    auto* warnung = eigenschaft<QLabel>(*d, "schnittwarnung");
    QVERIFY(warnung);
    QVERIFY2(warnung->text().startsWith(QStringLiteral("Das Feld ist zu schmal")), qPrintable(warnung->text()));
    d->schliessenFrage = [] { return Berichtsdesigner::Schliessen::Verwerfen; };
  }

  void eigenschaftenAendern() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    FakeFileChooser dateien;
    auto d = Berichtsdesigner::oeffnen(dc, [&dateien]() -> FileChooser& { return dateien; }, kontenplan(dc));
    QVERIFY(d);
    d->show();
    d->flaeche()->waehlen({{0, 0}});
    auto* fett = eigenschaft<QCheckBox>(*d, "fett");
    QVERIFY(fett);
    const bool war = d->entwurf().objekt({0, 0})->schrift.fett;
    // A click toggles bold whatever its previous state.
    fett->click();
    QCOMPARE(d->entwurf().objekt({0, 0})->schrift.fett, !war);
    QCoreApplication::processEvents();
    auto* breite = eigenschaft<QDoubleSpinBox>(*d, "breite");
    QVERIFY(breite);
    // The editor's 33.5 is stored multiplied by 100, as 3350.
    breite->setValue(33.5);
    emit breite->editingFinished();
    QCOMPARE(d->entwurf().objekt({0, 0})->breite, 3350);
    QCoreApplication::processEvents();
    auto* farbe = eigenschaft<QLineEdit>(*d, "farbe");
    // An unrecognised colour name leaves the colour black.
    farbe->setText(QStringLiteral("rot"));
    emit farbe->editingFinished();
    QCOMPARE(d->entwurf().objekt({0, 0})->farbe, QColor(Qt::black));
    // Only bold and width made undo steps; the rejected colour added none.
    QCOMPARE(d->entwurf().stapel()->count(), 2);
    // the page when nothing is chosen
    d->flaeche()->waehlen({});
    // With nothing selected, the panel shows page properties such as the left margin.
    QVERIFY(eigenschaft<QDoubleSpinBox>(*d, "randLinks"));
    d->schliessenFrage = [] { return Berichtsdesigner::Schliessen::Verwerfen; };
  }
};

QTEST_MAIN(TestDesigner)
#include "tst_designer_gui.moc"
