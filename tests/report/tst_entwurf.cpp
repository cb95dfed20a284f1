/*
 * Tests the template designer Entwurf. It wraps a Vorlage loaded from XML and pushes each edit as
 * one step onto its undo stack (stapel), and the tests check that undo, redo, saving and reloading
 * reproduce the template exactly. Positions and sizes are in hundredths of a millimetre, so
 * x="150.5" becomes 15050, and with the grid on, moved values snap to whole millimetres. Bands are
 * addressed by their index in load order: 0 page header, 1–2 group headers, 3 data, 4–5 group
 * footers, 6 page footer. Objects are addressed by ObjektRef {band, object}. Checks of content and
 * conditions report the character position of a fault.
 */
#include "BerichtHilfe.h"

#include "report/Entwurf.h"

#include <QTemporaryDir>

using namespace zv::bericht;
using namespace zv::test;

namespace {

// The level-1 footer's framed object sits at 150.5 mm, off the 1 mm grid; the grid tests and the
// copy test rely on that value.
const QString Baender = QStringLiteral(R"(
<band art="seitenkopf" hoehe="12.5">
  <text name="verein" x="0" y="0" breite="120" hoehe="5" groesse="10" fett="ja">[V."VEREINSNAME"]</text>
  <linie x="0" y="11" breite="190" hoehe="0" staerke="0.3"/>
</band>
<band art="gruppenkopf" ebene="1" hoehe="6" bedingung='T."GRUPPE"' wiederholen="ja">
  <text x="0" y="0" breite="100" hoehe="5" kursiv="ja">Gruppe [T."GRUPPE"]</text>
</band>
<band art="gruppenkopf" ebene="2" hoehe="6" bedingung='T."NAME"'>
  <text x="5" y="0" breite="100" hoehe="5">[T."NAME"]</text>
</band>
<band art="daten" hoehe="5" datensatz="T">
  <text x="0" y="0" breite="30" hoehe="5">[T."DATUM"]</text>
  <text x="150" y="0" breite="40" hoehe="5" ausrichtung="rechts" format="#.##0,00">[T."BETRAG"]</text>
</band>
<band art="gruppenfuss" ebene="2" hoehe="5"/>
<band art="gruppenfuss" ebene="1" hoehe="6">
  <text x="150.5" y="0" breite="40" hoehe="5" rahmen="alle">[SUM(T."BETRAG")]</text>
</band>
<band art="seitenfuss" hoehe="7">
  <text x="100" y="1" breite="90" hoehe="5" ausrichtung="rechts">Seite [Seite] von [Seiten]</text>
</band>)");

// Each call loads a fresh copy. qFatal aborts the whole run, since every test assumes this
// template.
Vorlage laden(const QByteArray& xml = vorlageXml(Baender)) {
  const auto l = vorlageAusXml(xml, QStringLiteral("entwurf.fr3"), testKatalog());
  if (!l.vorlage) qFatal("%s", qPrintable(l.fehler));
  return *l.vorlage;
}

// The data band's two objects: the date at x 0 and the amount at x 15000.
const QList<ObjektRef> BeideDaten{{3, 0}, {3, 1}};

// name becomes the data row tag; tun performs exactly one edit.
struct Bearbeitung {
  const char* name;
  std::function<void(Entwurf&)> tun;
};

// One edit of every kind the designer offers.
const std::vector<Bearbeitung>& bearbeitungen() {
  // Static, so the _data function and the test index the same list. Every edit starts from the
  // unchanged template. That is why index 6 is the page footer for "Band entfernen", and why the
  // last argument 0 of geometrieSetzen moves the object into band 0.
  static const std::vector<Bearbeitung> b{
      {"verschieben", [](Entwurf& e) { e.verschieben(BeideDaten, 300, 0); }},
      {"Pfeiltaste", [](Entwurf& e) { e.verschieben({{0, 0}}, 0, 100); }},
      {"Größe", [](Entwurf& e) { e.groesseAendern({{3, 1}}, -500, 0); }},
      {"Geometrie", [](Entwurf& e) { e.geometrieSetzen({3, 0}, QRect(1000, 0, 2500, 500)); }},
      {"in anderes Band", [](Entwurf& e) { e.geometrieSetzen({3, 0}, QRect(0, 100, 3000, 500), 0); }},
      {"Band hinzufügen", [](Entwurf& e) { QCOMPARE(e.bandHinzufuegen(BandArt::Zusammenfassung), 6); }},
      {"Gruppenkopf hinzufügen", [](Entwurf& e) { QCOMPARE(e.bandHinzufuegen(BandArt::Gruppenkopf), 3); }},
      {"Band entfernen", [](Entwurf& e) { QVERIFY(e.bandEntfernen(6).isEmpty()); }},
      {"Gruppe entfernen", [](Entwurf& e) { QVERIFY(e.bandEntfernen(1).isEmpty()); }},
      {"Bandhöhe", [](Entwurf& e) { e.bandHoeheSetzen(3, 800); }},
      {"Feld", [](Entwurf& e) { e.feldEinfuegen(3, QStringLiteral("T"), QStringLiteral("NAME"), 3000, 0); }},
      {"Linie", [](Entwurf& e) {
         // Only the kind and width are set; everything else keeps its default.
         Objekt o;
         o.art = ObjektArt::Linie;
         o.breite = 19000;
         e.objektHinzufuegen(5, o);
       }},
      {"löschen", [](Entwurf& e) { e.loeschen({{3, 1}, {0, 1}}); }},
      {"einfügen", [](Entwurf& e) { QCOMPARE(e.einfuegen(6, e.kopieren(BeideDaten)).size(), 2); }},
      {"links ausrichten", [](Entwurf& e) { e.ausrichten({{5, 0}, {3, 0}}, Ausrichten::Links); }},
      {"unten ausrichten", [](Entwurf& e) { e.ausrichten({{0, 0}, {0, 1}}, Ausrichten::Unten); }},
      {"gleiche Breite", [](Entwurf& e) { e.ausrichten({{3, 1}, {3, 0}}, Ausrichten::GleicheBreite); }},
      {"Objekteigenschaft", [](Entwurf& e) {
         // Several properties change inside one objektAendern call, which must still count as a
         // single undo step.
         e.objektAendern({3, 0}, QStringLiteral("Format"), [](Objekt& o) {
           o.format = QStringLiteral("dd.mm.yy");
           o.schrift.fett = true;
           o.fuellung = QColor(QStringLiteral("#eeeeee"));
           o.sichtbarWenn = QStringLiteral("T.\"BETRAG\" > 0");
         });
       }},
      {"Bandeigenschaft", [](Entwurf& e) {
         // The second sort key carries DESC.
         e.bandAendern(3, QStringLiteral("Sortierung"), [](Band& b) { b.sortierung = QStringList{"GRUPPE", "NAME DESC"}; });
       }},
      {"Seite", [](Entwurf& e) {
         e.vorlageAendern(QStringLiteral("Seite"), [](Vorlage& v) {
           v.seite.quer = true;
           v.seite.randLinks = 2000;
           v.titel = QStringLiteral("Neu");
         });
       }},
  };
  return b;
}

}  // namespace

class TestEntwurf : public QObject {
  Q_OBJECT
 private slots:
  // One row per edit, named by its label.
  void undoUndRedoStellenGenauWiederHer_data() {
    QTest::addColumn<int>("nr");
    for (int i = 0; i < int(bearbeitungen().size()); ++i) QTest::newRow(bearbeitungen()[size_t(i)].name) << i;
  }
  // Each edit must change the content, mark the template unsaved, add exactly one step and still
  // pass pruefen. Undo must restore both content and XML and clear the unsaved mark; redo must
  // bring back the edited state.
  void undoUndRedoStellenGenauWiederHer() {
    QFETCH(int, nr);
    Entwurf e(laden(), testKatalog());
    const Vorlage vorher = e.vorlage();
    bearbeitungen()[size_t(nr)].tun(e);
    const Vorlage nachher = e.vorlage();
    QVERIFY(!gleicherInhalt(vorher, nachher));
    QVERIFY(e.ungespeichert());
    QCOMPARE(e.stapel()->count(), 1);
    // the edited template is still one the report run accepts
    QCOMPARE(e.pruefen(), QString());
    e.stapel()->undo();
    QVERIFY(gleicherInhalt(e.vorlage(), vorher));
    QCOMPARE(vorlageAlsXml(e.vorlage()), vorlageAlsXml(vorher));
    QVERIFY(!e.ungespeichert());
    e.stapel()->redo();
    QVERIFY(gleicherInhalt(e.vorlage(), nachher));
    QCOMPARE(vorlageAlsXml(e.vorlage()), vorlageAlsXml(nachher));
  }

  // Edits one after the other, saved and loaded again.
  void gespeichertGleichGeladen() {
    // Adding the report header at index 1 pushes the data band to 4 and the page footer to 7, and
    // the later indices follow that. Ten different edits give ten steps.
    QTemporaryDir dir;
    Entwurf e(laden(), testKatalog());
    e.verschieben(BeideDaten, 300, 0);
    e.groesseAendern({{3, 1}}, -500, 200);
    QCOMPARE(e.bandHinzufuegen(BandArt::Berichtskopf), 1);
    e.feldEinfuegen(1, QStringLiteral("V"), QStringLiteral("VEREINSNAME"), 0, 0);
    Objekt linie;
    linie.art = ObjektArt::Linie;
    linie.y = 500;
    linie.breite = 19000;
    e.objektHinzufuegen(1, linie);
    e.objektAendern({1, 0}, QStringLiteral("Fett"), [](Objekt& o) {
      o.schrift.fett = true;
      o.schrift.groesse = 12.5;
      o.rahmen = RahmenOben | RahmenUnten;
    });
    e.bandAendern(4, QStringLiteral("Sortierung"), [](Band& b) { b.sortierung = QStringList{"NAME DESC"}; });
    e.einfuegen(7, e.kopieren({{1, 0}}));
    e.loeschen({{0, 1}});
    e.ausrichten({{4, 0}, {4, 1}}, Ausrichten::GleicheBreite);
    QCOMPARE(e.stapel()->count(), 10);
    const QString datei = dir.filePath(QStringLiteral("Test.fr3"));
    QString fehler;
    QVERIFY2(e.speichern(datei, {}, &fehler), qPrintable(fehler));
    QVERIFY(!e.ungespeichert());
    const auto l = vorlageLaden(datei, testKatalog());
    QVERIFY2(l.vorlage, qPrintable(l.fehler));
    QVERIFY(gleicherInhalt(*l.vorlage, e.vorlage()));
    // and all the way back gives the original
    while (e.stapel()->canUndo()) e.stapel()->undo();
    QVERIFY(gleicherInhalt(e.vorlage(), laden()));
  }

  // A y of 50 snaps to 100. The field placed at (4020, 130) snaps to (4000, 100). Right alignment
  // puts the footer object's right edge on the amount's: 15300 + 4000, both 40 mm wide.
  void bearbeitungenWirken() {
    Entwurf e(laden(), testKatalog());
    e.verschieben(BeideDaten, 300, 50);
    QCOMPARE(e.vorlage().baender[3].objekte[0].x, 300);
    QCOMPARE(e.vorlage().baender[3].objekte[0].y, 100);  // 0.5 mm is snapped to the grid
    QCOMPARE(e.vorlage().baender[3].objekte[1].x, 15300);
    const ObjektRef f = e.feldEinfuegen(3, QStringLiteral("T"), QStringLiteral("BETRAG"), 4020, 130);
    const Objekt* o = e.objekt(f);
    QVERIFY(o);
    QCOMPARE(o->inhalt, QStringLiteral("[T.\"BETRAG\"]"));
    QCOMPARE(QPoint(o->x, o->y), QPoint(4000, 100));
    // amounts come right-aligned with the money format
    QCOMPARE(o->format, QStringLiteral("#.##0,00"));
    QCOMPARE(o->hAusrichtung, HAusrichtung::Rechts);
    e.ausrichten({{3, 1}, {5, 0}}, Ausrichten::Rechts);
    QCOMPARE(e.vorlage().baender[5].objekte[0].x + e.vorlage().baender[5].objekte[0].breite, 15300 + 4000);
  }

  // With the grid off, 15050 + 10 = 15060 exactly. With it back on, 15060 + 100 = 15160 snaps to
  // 15200.
  void ohneRasterGenau() {
    Entwurf e(laden(), testKatalog());
    e.raster = false;
    e.verschieben({{5, 0}}, 10, 0);
    QCOMPARE(e.vorlage().baender[5].objekte[0].x, 15060);
    e.raster = true;
    e.verschieben({{5, 0}}, 100, 0);
    QCOMPARE(e.vorlage().baender[5].objekte[0].x, 15200);
  }

  // Moving along one axis leaves the other where it was, even off the grid.
  void nurDieBewegteAchseRastet() {
    // x stays at 15050, off the grid, because only y moved.
    Entwurf e(laden(), testKatalog());
    e.verschieben({{5, 0}}, 0, 100);
    QCOMPARE(e.vorlage().baender[5].objekte[0].x, 15050);
    QCOMPARE(e.vorlage().baender[5].objekte[0].y, 100);
  }

  // Arrow-key steps on the same selection are one undo step; another selection starts a new one.
  void pfeilSchritteZusammengefasst() {
    // Five moves of the same selection merge into one step. Moving another object adds a second
    // step, and two undos restore the original.
    Entwurf e(laden(), testKatalog());
    for (int i = 0; i < 5; ++i) e.verschieben(BeideDaten, 100, 0);
    QCOMPARE(e.stapel()->count(), 1);
    e.verschieben({{0, 0}}, 100, 0);
    QCOMPARE(e.stapel()->count(), 2);
    e.stapel()->undo();
    e.stapel()->undo();
    QVERIFY(gleicherInhalt(e.vorlage(), laden()));
  }

  // Edits that change nothing add no step: the object at x 0 cannot move left, and the data band
  // is already 5 mm high.
  void keineLeerenSchritte() {
    Entwurf e(laden(), testKatalog());
    e.verschieben({{0, 0}}, -100, 0);  // already at the left edge
    e.bandHoeheSetzen(3, 500);
    QCOMPARE(e.stapel()->count(), 0);
  }

  // Adding a kind that bandMoeglich refuses returns -1. The new level-3 header is expected at
  // index 3 with condition T."GRUPPE", and its footer at 5. The band list then runs header, group
  // headers 1–3, data at 4, group footers 3–1, page footer. Removing band 4 (data) returns a
  // message.
  void baender() {
    Entwurf e(laden(), testKatalog());
    QVERIFY(!e.bandMoeglich(BandArt::Seitenkopf));
    QVERIFY(!e.bandMoeglich(BandArt::Daten));
    QVERIFY(!e.bandMoeglich(BandArt::Gruppenfuss));
    QVERIFY(e.bandMoeglich(BandArt::Berichtskopf));
    QCOMPARE(e.bandHinzufuegen(BandArt::Seitenkopf), -1);
    // a new group comes inside the existing ones, with a condition that compiles
    QCOMPARE(e.bandHinzufuegen(BandArt::Gruppenkopf), 3);
    QCOMPARE(e.vorlage().baender[3].ebene, 3);
    QCOMPARE(e.vorlage().baender[3].bedingung, QStringLiteral("T.\"GRUPPE\""));
    QCOMPARE(e.bandHinzufuegen(BandArt::Gruppenfuss), 5);
    QCOMPARE(e.vorlage().baender[5].ebene, 3);
    QCOMPARE(e.pruefen(), QString());
    // the data band stays while there are groups
    QVERIFY(!e.bandEntfernen(4).isEmpty());
    // removing the outer group takes its footer; the inner levels move out
    QVERIFY(e.bandEntfernen(1).isEmpty());
    QCOMPARE(e.pruefen(), QString());
    QStringList namen;
    for (const Band& b : e.vorlage().baender) namen << bandBezeichnung(b);
    QCOMPARE(namen, (QStringList{"Seitenkopf", "Gruppenkopf 1", "Gruppenkopf 2", "Daten (T)", "Gruppenfuß 2",
                                 "Gruppenfuß 1", "Seitenfuß"}));
  }

  // The pasted copy keeps content, frame and x position. Data that is not XML returns an empty
  // list and a message, and adds no step, so the count stays 1.
  void kopierenUndEinfuegen() {
    Entwurf e(laden(), testKatalog());
    const QByteArray daten = e.kopieren({{5, 0}});
    QVERIFY(!daten.isEmpty());
    const auto neu = e.einfuegen(0, daten);
    QCOMPARE(neu.size(), 1);
    const Objekt* kopie = e.objekt(neu.first());
    QCOMPARE(kopie->inhalt, e.vorlage().baender[5].objekte[0].inhalt);
    QCOMPARE(kopie->rahmen, quint8(RahmenAlle));
    QCOMPARE(kopie->x, 15050);
    QString fehler;
    QVERIFY(e.einfuegen(0, QByteArrayLiteral("kein XML"), &fehler).isEmpty());
    QVERIFY(!fehler.isEmpty());
    QCOMPARE(e.stapel()->count(), 1);
  }

  // position is a character index into the content, or -1. "Name: [T.\"NAMEN\"]" gives 7, the
  // field just after '['. The unclosed bracket gives 6, the '[' itself. "[1 + $]" gives 5, at '$'.
  // "ab []" gives 4, at ']'. Brackets inside quoted text do not count.
  void ausdruckPruefung_data() {
    QTest::addColumn<QString>("inhalt");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("position");
    QTest::newRow("Text") << "Summe" << true << -1;
    QTest::newRow("Feld") << "Name: [T.\"NAME\"]" << true << -1;
    QTest::newRow("Klammer in Text") << "[IIF(T.\"BETRAG\" > 0, '[+]', '-')]" << true << -1;
    QTest::newRow("unbekanntes Feld") << "Name: [T.\"NAMEN\"]" << false << 7;
    QTest::newRow("offen") << "Summe [SUM(T.\"BETRAG\")" << false << 6;
    QTest::newRow("Zeichen") << "[1 + $]" << false << 5;
    QTest::newRow("leer") << "ab []" << false << 4;
  }
  void ausdruckPruefung() {
    QFETCH(QString, inhalt);
    QFETCH(bool, ok);
    QFETCH(int, position);
    const Pruefung p = inhaltPruefen(inhalt, testKatalog());
    QCOMPARE(p.ok(), ok);
    QCOMPARE(p.position, position);
    // the message the report run would give for the same fault
    if (!ok) QVERIFY(!p.fehler.isEmpty());
  }

  // The faulty text has 14 characters, so position 14 is its end, where the right operand is
  // missing.
  void bedingungPruefen() {
    QVERIFY(ausdruckPruefen(QStringLiteral("T.\"BETRAG\" <> 0"), testKatalog()).ok());
    const Pruefung p = ausdruckPruefen(QStringLiteral("T.\"BETRAG\" <> "), testKatalog());
    QVERIFY(!p.ok());
    QCOMPARE(p.position, 14);
  }

  // A fault is refused before anything is written; an unwritable folder keeps the changes.
  void speichernFehler() {
    // The bad content is refused and no file is created. Undo and a move then leave a valid but
    // unsaved template. Saving into a missing folder fails with the file name in the message, and
    // the changes stay unsaved.
    QTemporaryDir dir;
    Entwurf e(laden(), testKatalog());
    e.objektAendern({3, 0}, QStringLiteral("Inhalt"), [](Objekt& o) { o.inhalt = QStringLiteral("[T.\"FALSCH\"]"); });
    const QString datei = dir.filePath(QStringLiteral("Test.fr3"));
    QString fehler;
    QVERIFY(!e.speichern(datei, {}, &fehler));
    QVERIFY(fehler.contains(QStringLiteral("FALSCH")));
    QVERIFY(!QFile::exists(datei));
    e.stapel()->undo();
    e.verschieben({{0, 0}}, 100, 0);
    // a folder that is not there stands for one that cannot be written (the tests may run as root)
    fehler.clear();
    QVERIFY(!e.speichern(dir.filePath(QStringLiteral("fehlt/Test.fr3")), {}, &fehler));
    QVERIFY(fehler.contains(QStringLiteral("Test.fr3")));
    QVERIFY(e.ungespeichert());
  }

  // A line width on a text without frame survives saving.
  void staerkeOhneRahmen() {
    // Round trip through XML text: the width must come back even though the object has no frame.
    Entwurf e(laden(), testKatalog());
    e.objektAendern({3, 0}, QStringLiteral("Stärke"), [](Objekt& o) { o.staerke = 50; });
    const auto l = vorlageAusXml(vorlageAlsXml(e.vorlage()), QStringLiteral("x.fr3"), testKatalog());
    QVERIFY(l.vorlage);
    QCOMPARE(l.vorlage->baender[3].objekte[0].staerke, 50);
  }
};

// Runs all private slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestEntwurf)
#include "tst_entwurf.moc"
