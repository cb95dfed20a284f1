// Club creation, selection, login, password and fiscal-year dialogs, and the club
// loops of the main window at start-up and from the menu.
#include "SkriptMaster.h"
#include "clubs/Passwort.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Codec1252.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/clubs/VereineModel.h"
#include "gui/common/MenueButton.h"
#include "gui/common/HilfePanel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

using namespace zv;
using namespace zv::test;

namespace {

// Expected when a cancelled club dialog ends the program at start-up. The tests compare
// meldungen().texte against these constants character for character, so any change to the wording,
// trailing spaces or \r separators in the dialogs breaks them.
const QString Abbruchtext =
    QStringLiteral("Die Funktion wurde abgebrochen. \r\rDas Programm wird daher geschlossen. ");
// Expected once for each successful registration, whether it was reached at start-up or from the
// menu.
const QString Erfolgstext = QStringLiteral("Die Registrierung wurde erfolgreich durchgeführt. ");
// Expected for each wrong password below the limit. falschesPasswortViermal expects three of these
// before the program gives up.
const QString FalschesPasswort = QStringLiteral(
    "Das eingegebene Passwort ist falsch. Falls Sie das Anwendungspasswort vergessen haben, können "
    "Sie es mit der Funktion \"Passwort festlegen/ verwalten\" zurücksetzen.");
// Expected on the fourth wrong password, directly before Abbruchtext.
const QString ZuOftFalsch = QStringLiteral(
    "Das eingegebene Passwort ist falsch. \r + Das Passwort wurde mehrmals falsch eingegeben.\rDas "
    "Programm wird beendet.");
// Expected whenever loading, or the close box while loading, is refused because the user name
// field is empty. The text must match the dialog exactly as spelled.
const QString KeinBenutzer = QStringLiteral(
    "Es wurde kein Benutzername eingegeben, bitte geben Sie Ihren Namen im Feld Beutzername ein.");

// Object names of the dialogs. They are used with findChild and as the entries of master.gezeigt,
// which the tests compare as the ordered list of dialogs shown.
const QString Registrier = QStringLiteral("TForm_System_Registrier");
const QString Auswahl = QStringLiteral("TForm_System_Verein_wechseln");
const QString Passwort = QStringLiteral("TForm_System_Pass_aendern");

// Expected main window caption for a loaded club. The name is appended as is, so quotes and
// ampersands in club names must appear unchanged in the caption.
QString titelFuer(const QString& name) {
  return QStringLiteral("QEL - Belvoro 3.57 / Geladener Verein: ") + name;
}

// Loaded at start-up: club A with a booking, club B without a password, both in the list.
struct ZweiVereine : Programm<> {
  // Both clubs are created and a load of 200001 is queued before starten(), so the selection shown
  // at start-up consumes that answer. Messages and the shown-dialog list are then cleared, so each
  // menu test sees only what its own action produces.
  ZweiVereine() {
    vereinAnlegen(dc(), QStringLiteral("Gesangverein Harmonie"), QStringLiteral("200001"), true);
    vereinAnlegen(dc(), QStringLiteral("Sportfreunde & Co. \"Süd\""), QStringLiteral("200002"), true);
    master.antworten << laden(QStringLiteral("200001"), QStringLiteral("Erika Muster"));
    starten();
    meldungen().texte.clear();
    master.gezeigt.clear();
  }
};

}  // namespace

// Each private slot is one test. A slot with a matching _data slot runs once per row, and init
// runs before every run.
class TestVereineGui : public QObject {
  Q_OBJECT
 private slots:
  // A modal dialog left open by an earlier test would take the next test's events and answers, so
  // every test starts by proving there is none.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  // --- the dialogs themselves

  void dialogeSehenAusWieVorgesehen_data() {
    // One row per dialog: its object name, its fixed pixel size and the title of its help panel.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("groesse");
    QTest::addColumn<QString>("hilfetitel");
    QTest::newRow("Auswahl") << Auswahl << QSize(944, 507) << "Willkommen im QEL Belvoro";
    QTest::newRow("Passwort") << Passwort << QSize(803, 366) << "Passwort festlegen und verwalten";
    QTest::newRow("Wirtschaftsjahr") << "TForm_System_Wirtschaftsjahr" << QSize(639, 275)
                                     << "Einrichtung eines abweichenden Wirtschaftsjahres";
    QTest::newRow("Registrier") << Registrier << QSize(803, 366) << "Neuen Verein registrieren";
  }
  // The Programm is never started, so the test proves the dialogs already exist as children of
  // master before start-up.
  void dialogeSehenAusWieVorgesehen() {
    QFETCH(QString, dialog);
    QFETCH(QSize, groesse);
    QFETCH(QString, hilfetitel);
    Programm<> p;
    auto* d = p.master.findChild<QDialog*>(dialog);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("QEL Belvoro"));
    QCOMPARE(d->size(), groesse);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    auto* hilfe = d->findChild<HilfePanel*>();
    QVERIFY(hilfe);
    QCOMPARE(hilfe->titel(), hilfetitel);
    QVERIFY(!hilfe->texte().isEmpty());
  }

  // The help texts are compared as whole lists, so their order and sentence breaks matter. The
  // button named CornerButton_Neuen_Verein carries the remove label, and passwortEntfernen clicks
  // it.
  void hilfetexteWieVorgegeben() {
    Programm<> p;
    QCOMPARE(p.master.findChild<QDialog*>(Passwort)->findChild<HilfePanel*>()->texte(),
             (QStringList{
                 "Mit Hilfe dieses Bildschirms legen Sie das Anwendungspasswort fest, welches bei "
                 "jedem Programmstart oder Vereinswechsel abgefragt wird.",
                 "Sofern mehrere Vereine im Programm vorhanden sind, kann für jeden Verein ein "
                 "extra Anwendungspasswort vergeben werden.",
                 "Sollten Sie keinen Passwortschutz wünschen, klicken Sie auf den Button "
                 "\"Anwendungspasswort entfernen\". Sie können das Programm dann zukünftig ohne "
                 "Passwort starten."}));
    // The fiscal-year dialog is reached through its master member and its hilfe member rather than
    // through findChild.
    QCOMPARE(p.master.Form_System_Wirtschaftsjahr->hilfe->texte(),
             (QStringList{
                 "Mit Hilfe dieser Funktion kann ein vom Kalenderjahr abweichendes Wirtschaftsjahr "
                 "eingestellt werden.",
                 "Bitte wählen Sie auf der linken Seite aus, in welchem Monat das abweichende "
                 "Wirtschaftsjahr beginnen soll. Wenn Sie den Monat Januar auswählen, entspricht "
                 "das Kalenderjahr dem Wirtschaftsjahr (kein abweichendes Wirtschaftsjahr).",
                 "Hinweis: Bitte klären Sie gegebenenfalls, ob Ihr Finanzamt ein vom Kalenderjahr "
                 "abweichendes Wirtschaftsjahr akzeptiert."}));
    TForm_System_Pass_aendern& pw = *p.master.Form_System_Pass_aendern;
    QCOMPARE(pw.CornerButton_OK->text(), QStringLiteral("Anwendungspasswort speichern"));
    QCOMPARE(pw.CornerButton_Neuen_Verein->text(), QStringLiteral("Anwendungspasswort entfernen"));
    // The ampersand marks the Alt shortcut letter in Qt button text.
    QCOMPARE(pw.CornerButton_Abbrechen->text(), QStringLiteral("&Abbrechen"));
    QVERIFY(pw.Text_Vereinsname->font().bold());
    QVERIFY(pw.Text_Vereinsnummer->font().bold());
    // The password field in this dialog is always masked. The selection dialog switches its own
    // password field per club instead.
    QCOMPARE(pw.Edit_Anwednungspasswort->echoMode(), QLineEdit::Password);
  }

  // Creates two clubs with the false flag and checks the grid layout, the initial marking and the
  // header colour of the selection dialog.
  void vereinsgitter() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Eins"), QStringLiteral("1"), false);
    vereinAnlegen(p.dc(), QStringLiteral("Zwei"), QStringLiteral("2"), false);
    TForm_System_Verein_wechseln& f = *p.master.Form_System_Verein_wechseln;
    // The tester is attached before show(), so every reset or row change made while filling the
    // grid is checked, and any failure is reported as a QtTest failure.
    QAbstractItemModelTester tester(f.vereineModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.show();
    QTableView* g = f.StringGrid_Vereine;
    QCOMPARE(g->model()->columnCount(), 2);
    // Column 0 is fixed at 90. Column 1 is only required to be at least 304 because it may stretch
    // to fill the view.
    QCOMPARE(g->columnWidth(0), 90);
    QVERIFY(g->columnWidth(1) >= 304);
    // Both header texts start with a space.
    QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Nr."));
    QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral(" Vereinsname"));
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    // Nothing marked as loaded last: the last club is marked.
    QCOMPARE(g->currentIndex().row(), 1);
    // markierterVerein returns the record behind the current row. Row 1 must therefore be the club
    // created second.
    QCOMPARE(f.markierterVerein()->VEREINSNAME, QStringLiteral("Zwei"));
    // The header is painted dark red.
    const QImage kopf = g->horizontalHeader()->grab().toImage();
    // A single pixel near the top centre of the grabbed header image is compared with dark red.
    QCOMPARE(kopf.pixelColor(kopf.width() / 2, 3), QColor(0x8B, 0x00, 0x00));
    QVERIFY(f.CornerButtonHilfe->isEnabled());
    // Calling the slot directly, without a click, must hide the dialog.
    f.CornerButton_AbbrechenClick();
    QVERIFY(!f.isVisible());
  }

  // The password field changes with the marked club. For a club without a password it is a
  // read-only, grey, italic placeholder, and for a protected club it is an empty, masked, editable
  // field.
  void passwortfeldJeNachVerein() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Offen"), QStringLiteral("300001"), false);
    vereinAnlegen(p.dc(), QStringLiteral("Geschützt"), QStringLiteral("300002"), false);
    // Only 300002 gets a password. 300001 stays open.
    QVERIFY(AnwendungspasswortSpeichern(p.dc(), QStringLiteral("300002"), QStringLiteral("geheim1")));
    TForm_System_Verein_wechseln& f = *p.master.Form_System_Verein_wechseln;
    f.show();
    QLineEdit* pw = f.Edit_Anwednungspasswort;
    // Two rounds prove the switch works in both directions. The "abc" typed in round one must be
    // gone when 300002 is marked again in round two.
    for (int runde = 0; runde < 2; ++runde) {
      markieren(f, QStringLiteral("300001"));
      QCOMPARE(pw->echoMode(), QLineEdit::Normal);
      QCOMPARE(pw->text(), QStringLiteral(" Es wurde kein Passwort festgelegt"));
      QVERIFY(pw->isReadOnly());
      QVERIFY(pw->font().italic());
      // Grey 0x808080 for the placeholder text, black for typed passwords.
      QCOMPARE(pw->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));

      markieren(f, QStringLiteral("300002"));
      QCOMPARE(pw->echoMode(), QLineEdit::Password);
      QVERIFY(pw->text().isEmpty());
      QVERIFY(!pw->isReadOnly());
      QVERIFY(!pw->font().italic());
      QCOMPARE(pw->palette().color(QPalette::Text), QColor(0, 0, 0));
      QTest::keyClicks(pw, QStringLiteral("abc"));
    }
    f.CornerButton_AbbrechenClick();
  }

  // The name field keeps only characters that Windows-1252 can hold and at most 70 characters.
  void eingabenBleibenImZeichensatz_data() {
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("Umlaute, Euro, Anführungszeichen, &")
        << "Förderverein \"Bühne & Spiel\" €" << "Förderverein \"Bühne & Spiel\" €";
    // Ł, ź and ✓ are dropped while ó and the space before ✓ are kept, giving "ód Verein ".
    QTest::newRow("fremde Zeichen fallen weg") << "Łódź Verein ✓" << "ód Verein ";
    QTest::newRow("höchstens 70") << QString(75, QLatin1Char('x')) << QString(70, QLatin1Char('x'));
  }
  // The expected text is read back from the field after typing, so the filtering happens while
  // typing, not on saving.
  void eingabenBleibenImZeichensatz() {
    QFETCH(QString, getippt);
    QFETCH(QString, erwartet);
    Programm<> p;
    TForm_System_Registrier& f = *p.master.Form_System_Registrier;
    f.show();
    tippen(f.EditVereinsname, getippt);
    QCOMPARE(f.EditVereinsname->text(), erwartet);
    f.close();
  }

  // Typing up to the limit says so under the fields; below it the hint is gone again.
  void registrierungNenntGrenze() {
    Programm<> p;
    TForm_System_Registrier& f = *p.master.Form_System_Registrier;
    f.show();
    // FormShow is called directly after show(), and the limit hint must be hidden after it.
    f.FormShow();
    // 69 characters is one below the limit, so no hint is shown.
    tippen(f.EditVereinsname, QString(69, QLatin1Char('x')));
    QVERIFY(!f.LabelGrenze->isVisible());
    // 69 + 2 = 71 characters typed. The field refuses the last one and holds exactly 70, which
    // shows the hint.
    tippen(f.EditVereinsname, QStringLiteral("yz"));
    QCOMPARE(f.EditVereinsname->text().size(), 70);
    QVERIFY(f.LabelGrenze->isVisible());
    QCOMPARE(f.LabelGrenze->text(), QStringLiteral("Der Vereinsname darf höchstens 70 Zeichen lang sein."));
    // Backspace brings the name back to 69 characters and hides the hint.
    QTest::keyClick(f.EditVereinsname, Qt::Key_Backspace);
    QVERIFY(!f.LabelGrenze->isVisible());
    // Eleven digits exceed the 10-character number limit. The same label then shows the number
    // text instead.
    tippen(f.EditVereinsnummer, QStringLiteral("12345678901"));
    QCOMPARE(f.LabelGrenze->text(), QStringLiteral("Die Vereinsnummer darf höchstens 10 Zeichen lang sein."));
    f.close();
  }

  // Each row breaks one rule of registration. art is the index of the club-type combo box, and 0
  // means no type was chosen.
  void registrierungPrueftUndBleibtOffen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("jahr");
    QTest::addColumn<int>("art");
    QTest::addColumn<QStringList>("meldungen");
    // A duplicate name and number give two messages, name first, then number.
    QTest::newRow("Name und Nummer doppelt")
        << "Kleingärtner" << "400001" << "2024" << 2
        << QStringList{"Der Verein mit dem Namen Kleingärtner ist bereits registriert. Sie können "
                       "einen Verein nicht zweimal registrieren",
                       "Der Verein mit der Nummer 400001 ist bereits registriert. Sie können "
                       "einen Verein nicht zweimal registrieren"};
    QTest::newRow("kein Name") << "" << "400002" << "2024" << 2
                               << QStringList{"Bitte Vereinsname eingeben"};
    QTest::newRow("Jahr 1999") << "Neu" << "400002" << "1999" << 2
                               << QStringList{"Aktuelles Jahr falsch eingegeben"};
    QTest::newRow("keine Vereinsart")
        << "Neu" << "400002" << "2024" << 0
        << QStringList{"Bitte legen Sie die Vereinsart fest, für die Sie das Programm "
                       "registrieren möchten"};
  }
  // A rejected registration keeps the dialog open with its input and leaves the abort token at its
  // cancelled value. It adds no club and does not change the current club number.
  void registrierungPrueftUndBleibtOffen() {
    QFETCH(QString, name);
    QFETCH(QString, nummer);
    QFETCH(QString, jahr);
    QFETCH(int, art);
    QFETCH(QStringList, meldungen);
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Kleingärtner"), QStringLiteral("400001"), false);
    // Captured after the first club exists, so the test proves the rejected registration left the
    // current number unchanged.
    const QString vorherNummer = p.dc().StringAktVereinsNummer;
    TForm_System_Registrier& f = *p.master.Form_System_Registrier;
    f.show();
    // registrieren returns a callable that is applied here directly to the shown dialog instead of
    // being queued.
    registrieren(name, nummer, art, jahr)(f);
    QCOMPARE(p.meldungen().texte, meldungen);
    QVERIFY(f.isVisible());
    QCOMPARE(f.EditVereinsname->text(), name);  // input stays for correction
    // The token is checked both after the rejected press and after the cancel, and it stays at the
    // cancelled value throughout.
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("System_Registrier_Abgebrochen"));
    QCOMPARE(vereineLesen(p.dc()).size(), 1);
    QCOMPARE(p.dc().StringAktVereinsNummer, vorherNummer);
    f.CornerButtonAbbrechenClick();
    QVERIFY(!f.isVisible());
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("System_Registrier_Abgebrochen"));
  }

  void registrierungFormShowSetztZurueck() {
    Programm<> p;
    TForm_System_Registrier& f = *p.master.Form_System_Registrier;
    // Preset to the success value so that showing the dialog is seen to reset it.
    p.dc().StringAbbruchSteuerung = QStringLiteral("System_Registrier_Erfolgreich");
    f.show();
    QTest::keyClicks(f.EditVereinsname, QStringLiteral("Alt"));
    // Letters, dashes and spaces are dropped and only four digits fit. From 2,0,2,5,6 the field
    // keeps "2025".
    eintippen(f.EditJahr, QStringLiteral("2x0-2 56"));  // four digits only
    QCOMPARE(f.EditJahr->text(), QStringLiteral("2025"));
    // Index 3 is the last of the four club types.
    f.ComboBoxVereinsart->setCurrentIndex(3);
    f.close();
    f.show();
    QVERIFY(f.EditVereinsname->text().isEmpty());
    QVERIFY(f.EditVereinsnummer->text().isEmpty());
    // Reopening clears both edits, puts the year back to the fixed clock's year and resets the
    // club type to index 0.
    QCOMPARE(f.EditJahr->text(), QStringLiteral("2024"));  // the fixed clock's year
    QCOMPARE(f.ComboBoxVereinsart->currentIndex(), 0);
    QCOMPARE(f.ComboBoxVereinsart->count(), 4);
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("System_Registrier_Abgebrochen"));
    f.close();
  }

  // --- start-up

  void startOhneVereinAbgebrochen_data() {
    // Two ways to leave the registration that start-up shows when no club exists.
    QTest::addColumn<bool>("perSchliessfeld");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("Schließfeld") << true;
  }
  // With no club, start-up shows only the registration. Cancelling it closes the main window
  // without any message, without setting the commit-at-end flag and without creating a club.
  void startOhneVereinAbgebrochen() {
    QFETCH(bool, perSchliessfeld);
    Programm<> p;
    // The answer is queued before starten() so the registration shown at start-up can consume it.
    p.master.antworten << (perSchliessfeld ? schliessen() : knopf("CornerButtonAbbrechen"));
    p.starten();
    // QTRY_VERIFY polls because the main window may be hidden only once the event loop runs.
    QTRY_VERIFY(!p.master.isVisible());
    QCOMPARE(p.master.gezeigt, QStringList{Registrier});
    QVERIFY(p.meldungen().texte.isEmpty());
    QVERIFY(!p.dc().BooleanFestschreibenProgrammEnde);
    QVERIFY(vereineLesen(p.dc()).isEmpty());
  }

  // Full start-up without clubs: registration, then selection, then loading the new club.
  void startAnlegenAuswaehlenLaden() {
    Programm<> p;
    p.dc().StringBenutzerName = QStringLiteral("Vom letzten Mal");  // cleared at start-up
    // The sentinel shows whether the selection handler ran at all. The later check against an
    // empty string proves both that it ran and that the field was empty.
    QString feldBeimZeigen = QStringLiteral("nicht gezeigt");
    // The answers are consumed in the order the dialogs appear: registration first, then
    // selection.
    p.master.antworten << registrieren(QStringLiteral("Landfrauen Nord & Süd"), QStringLiteral("500001"), 1)
                       << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
                            feldBeimZeigen = f.Edit_Benutzername->text();
                            // laden builds a callable that is applied inside the handler after the
                            // field was read.
                            laden(QStringLiteral("500001"), QStringLiteral("Jürgen Weiß"))(f);
                          });
    p.starten();
    QCOMPARE(p.master.gezeigt, (QStringList{Registrier, Auswahl}));
    // The creation left the placeholder user name, which the selection never shows.
    QCOMPARE(feldBeimZeigen, QString());
    QCOMPARE(p.meldungen().texte, QStringList{Erfolgstext});
    QCOMPARE(p.dc().StringAktVereinsNummer, QStringLiteral("500001"));
    QCOMPARE(p.dc().StringAktVereinsname, QStringLiteral("Landfrauen Nord & Süd"));
    QCOMPARE(p.dc().IntegerAktJahr, 2024);
    QCOMPARE(p.dc().StringBenutzerName, QStringLiteral("Jürgen Weiß"));
    // The user name is written to Benutzerdatei in Windows-1252. Reading it back must give exactly
    // one line, so the umlaut survives the round trip.
    const TextFileResult datei = readLines1252(p.dc().datenbankOrdner() + Benutzerdatei);
    QCOMPARE(datei.lines, QStringList{"Jürgen Weiß"});
    // No booking yet: welcome panel; the caption names the loaded club all the same.
    QVERIFY(p.master.isVisible());
    // The main window opens maximized after a successful load.
    QVERIFY(p.master.windowState() & Qt::WindowMaximized);
    QVERIFY(p.master.Rect_Start->isVisible());
    QVERIFY(!p.master.RectTabMain->isVisible());
    QCOMPARE(p.master.windowTitle(), QStringLiteral("QEL - Belvoro 3.57 / Geladener Verein: Landfrauen Nord & Süd"));
    // The flag is set only after a club was loaded. Every cancel test expects it to stay false.
    QVERIFY(p.dc().BooleanFestschreibenProgrammEnde);
  }

  // Loading a club created with the true flag opens the tab area instead of the welcome panel. Tab
  // 1 is active and a financial account is selected.
  void startLaedtVereinMitBuchungen() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Musikverein \"Blech & Holz\""), QStringLiteral("600001"), true);
    p.master.antworten << laden(QStringLiteral("600001"), QStringLiteral("Kassenwart"));
    p.starten();
    QCOMPARE(p.master.windowTitle(), titelFuer(QStringLiteral("Musikverein \"Blech & Holz\"")));
    QVERIFY(p.master.RectTabMain->isVisible());
    QVERIFY(!p.master.Rect_Start->isVisible());
    QCOMPARE(p.master.aktiverReiter(), 1);
    QVERIFY(p.master.buchungFrame->isVisible());
    // The selected account number must be at least 100 and have a non-empty description.
    QVERIFY(p.dc().IntegerAktFinKto >= 100);
    QVERIFY(!p.dc().StringAktFinKtoBez.isEmpty());
    QVERIFY(p.meldungen().texte.isEmpty());
  }

  void startAuswahlAbgebrochen_data() {
    // Three ways to leave the selection at start-up. The "leer" row cancels with an empty user
    // name, which proves the user name check does not apply to cancelling.
    QTest::addColumn<QString>("wie");
    QTest::newRow("Abbrechen") << "knopf";
    QTest::newRow("Schließfeld") << "schliessfeld";
    QTest::newRow("Abbrechen ohne Benutzername") << "leer";
  }
  // Every cancel path ends the program with a single Abbruchtext, even without a user name. No
  // KeinBenutzer message appears, and no user name file is written.
  void startAuswahlAbgebrochen() {
    QFETCH(QString, wie);
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Schachclub"), QStringLiteral("700001"), true);
    p.master.antworten << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
      eintippen(f.Edit_Benutzername, wie == QLatin1String("leer") ? QString() : QStringLiteral("Neu"));
      if (wie == QLatin1String("schliessfeld")) f.close();
      else f.CornerButton_Abbrechen->click();
    });
    p.starten();
    QTRY_VERIFY(!p.master.isVisible());
    // The main window's own close was not refused on the way out.
    QVERIFY(!p.master.schliessenVerweigert);
    QCOMPARE(p.master.gezeigt, QStringList{Auswahl});
    QCOMPARE(p.meldungen().texte, QStringList{Abbruchtext});
    QVERIFY(!p.dc().BooleanFestschreibenProgrammEnde);
    // Cancelling never writes the user name.
    QVERIFY(!QFile::exists(p.dc().datenbankOrdner() + Benutzerdatei));
  }

  // Loading without a user name is refused and the dialog stays. Once a name is entered, the same
  // club loads and the dialog closes.
  void ohneBenutzernameBleibtAuswahlOffen() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Schachclub"), QStringLiteral("700001"), true);
    p.master.antworten << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
      markieren(f, QStringLiteral("700001"));
      // The first of the two KeinBenutzer messages comes from this refused load.
      f.CornerButton_Verein_laden->click();
      QVERIFY(f.isVisible());
      f.close();  // the close box is refused too while the token says "load"
      QVERIFY(f.isVisible());
      eintippen(f.Edit_Benutzername, QStringLiteral("Spät Eingetragen"));
      f.CornerButton_Verein_laden->click();
      QVERIFY(!f.isVisible());
    });
    p.starten();
    // Two messages: one for the refused load press and one for the refused close box.
    QCOMPARE(p.meldungen().texte, (QStringList{KeinBenutzer, KeinBenutzer}));
    QCOMPARE(p.master.windowTitle(), titelFuer(QStringLiteral("Schachclub")));
  }

  // Passwords are compared case-sensitively, so the lower-case k fails each time. After the fourth
  // failure the dialog closes and start-up aborts.
  void falschesPasswortViermal() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Geschützt"), QStringLiteral("800001"), true);
    QVERIFY(AnwendungspasswortSpeichern(p.dc(), QStringLiteral("800001"), QStringLiteral("Kasse€2024")));
    // Cleared before start-up so only messages from the selection dialog are counted.
    p.meldungen().texte.clear();
    p.master.antworten << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
      eintippen(f.Edit_Benutzername, QStringLiteral("Erika"));
      for (int i = 1; i <= 4; ++i) {
        eintippen(f.Edit_Anwednungspasswort, QStringLiteral("kasse€2024"));  // wrong case
        f.CornerButton_Verein_laden->click();
        // Tries 1 to 3 leave the dialog open. Try 4 closes it.
        QCOMPARE(f.isVisible(), i < 4);
      }
    });
    p.starten();
    QTRY_VERIFY(!p.master.isVisible());
    // The message order is three FalschesPasswort, then ZuOftFalsch, then Abbruchtext.
    QCOMPARE(p.meldungen().texte,
             (QStringList{FalschesPasswort, FalschesPasswort, FalschesPasswort, ZuOftFalsch, Abbruchtext}));
    QVERIFY(!p.dc().BooleanFestschreibenProgrammEnde);
  }

  // One wrong try followed by the right password gives a single FalschesPasswort message and loads
  // the club.
  void richtigesPasswortLaedt() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Geschützt"), QStringLiteral("800001"), true);
    QVERIFY(AnwendungspasswortSpeichern(p.dc(), QStringLiteral("800001"), QStringLiteral("Kasse€2024")));
    p.meldungen().texte.clear();
    p.master.antworten << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
      eintippen(f.Edit_Benutzername, QStringLiteral("Erika"));
      eintippen(f.Edit_Anwednungspasswort, QStringLiteral("falsch"));
      f.CornerButton_Verein_laden->click();
      eintippen(f.Edit_Anwednungspasswort, QStringLiteral("Kasse€2024"));
      f.CornerButton_Verein_laden->click();
    });
    p.starten();
    QCOMPARE(p.meldungen().texte, QStringList{FalschesPasswort});
    QCOMPARE(p.master.windowTitle(), titelFuer(QStringLiteral("Geschützt")));
  }

  // Loop at start-up: selection, new club, registration, selection again with two clubs, password
  // dialog, selection again, load. Each step is a queued answer consumed in this order.
  void schleifeMitNeuemVereinUndPasswort() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Alt"), QStringLiteral("900001"), true);
    QString gezeigteNummer, gezeigterName;
    bool maskiertDanach = false;
    // The selection handler enters a user name before pressing the new-club button.
    p.master.antworten
        << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
             eintippen(f.Edit_Benutzername, QStringLiteral("Erika"));
             f.CornerButton_Neuen_Verein->click();
           })
        << registrieren(QStringLiteral("Neu \"Zwei\""), QStringLiteral("900002"), 3)
        << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
             // The list shown again after registration already contains the new club.
             QCOMPARE(f.vereineModel()->rowCount(), 2);
             markieren(f, QStringLiteral("900002"));
             f.CornerButton_Passwort->click();
           })
        << als<TForm_System_Pass_aendern>([&](TForm_System_Pass_aendern& f) {
             // The password dialog shows the club marked in the selection dialog, not the club
             // loaded at the time.
             gezeigteNummer = f.Text_Vereinsnummer->text();
             gezeigterName = f.Text_Vereinsname->text();
             eintippen(f.Edit_Anwednungspasswort, QStringLiteral("Ä&\"1234"));
             f.CornerButton_OK->click();
           })
        << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
             markieren(f, QStringLiteral("900002"));
             // Marking the club again masks the field, which shows the list now knows about the
             // new password.
             maskiertDanach = f.Edit_Anwednungspasswort->echoMode() == QLineEdit::Password;
             eintippen(f.Edit_Anwednungspasswort, QStringLiteral("Ä&\"1234"));
             f.CornerButton_Verein_laden->click();
           });
    p.starten();
    // The shown list proves that every intermediate dialog returns to the selection.
    QCOMPARE(p.master.gezeigt, (QStringList{Auswahl, Registrier, Auswahl, Passwort, Auswahl}));
    QCOMPARE(gezeigteNummer, QStringLiteral("900002"));
    QCOMPARE(gezeigterName, QStringLiteral("Neu \"Zwei\""));
    QVERIFY(maskiertDanach);
    QCOMPARE(p.meldungen().texte,
             (QStringList{Erfolgstext, QStringLiteral("Das Passwort wurde erfolgreich eingerichtet.")}));
    // The password checks against the VERSION_RES value stored for 900002 together with that club
    // number.
    QVERIFY(AnwenderpasswortPruef(QStringLiteral("Ä&\"1234"),
                                  vereinAusDb(p.dc(), QStringLiteral("900002")).VERSION_RES,
                                  QStringLiteral("900002")));
    // Setting a password for one club leaves the other club without one.
    QVERIFY(hatKeinPasswort(vereinAusDb(p.dc(), QStringLiteral("900001"))));
    QCOMPARE(p.dc().StringAktVereinsNummer, QStringLiteral("900002"));
    QVERIFY(p.master.Rect_Start->isVisible());  // new club, no bookings
  }

  void passwortLaenge_data() {
    // The rule is 5 to 15 characters. Failing rows show the message, keep the dialog open and
    // store nothing.
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<bool>("gespeichert");
    QTest::newRow("4") << "abcd"
                       << "Das Anwendungspasswort muss aus mindestens 5 Zeichen bestehen, bitte "
                          "korrigieren Sie Ihre Eingabe."
                       << false;
    QTest::newRow("16") << "abcdefghijklmnop"
                        << "Das Anwendungspasswort darf aus nicht mehr als 15 Zeichen bestehen, "
                           "bitte korrigieren Sie Ihre Eingabe."
                        << false;
    // The field accepts 16 of the 17 typed characters. That is still over 15, so the too-long
    // message can still be reached by typing.
    QTest::newRow("17 getippt, 16 angenommen") << "abcdefghijklmnopq"
                        << "Das Anwendungspasswort darf aus nicht mehr als 15 Zeichen bestehen, "
                           "bitte korrigieren Sie Ihre Eingabe."
                        << false;
    QTest::newRow("15") << "abcdefghijklmno" << "Das Passwort wurde erfolgreich eingerichtet."
                        << true;
  }
  // A success closes the dialog and stores the password. A failure leaves it open and the club
  // still without a password.
  void passwortLaenge() {
    QFETCH(QString, eingabe);
    QFETCH(QString, meldung);
    QFETCH(bool, gespeichert);
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Verein"), QStringLiteral("110001"), false);
    TForm_System_Verein_wechseln& auswahl = *p.master.Form_System_Verein_wechseln;
    auswahl.show();
    auswahl.CornerButton_AbbrechenClick();
    auswahl.show();  // list read again; the password dialog takes the marked club
    TForm_System_Pass_aendern& f = *p.master.Form_System_Pass_aendern;
    // The dialog takes club 110001, the one marked in the selection shown just before.
    f.show();
    QCOMPARE(f.Text_Vereinsnummer->text(), QStringLiteral("110001"));
    tippen(f.Edit_Anwednungspasswort, eingabe);
    f.CornerButton_OK->click();
    QCOMPARE(p.meldungen().texte, QStringList{meldung});
    // Visibility and the stored state both depend on the row's gespeichert flag.
    QCOMPARE(f.isVisible(), !gespeichert);
    QCOMPARE(hatKeinPasswort(vereinAusDb(p.dc(), QStringLiteral("110001"))), !gespeichert);
    f.close();
    auswahl.close();
  }

  // The remove button clears the stored password, closes the dialog and reports removal.
  void passwortEntfernen() {
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Verein"), QStringLiteral("120001"), false);
    QVERIFY(AnwendungspasswortSpeichern(p.dc(), QStringLiteral("120001"), QStringLiteral("geheim")));
    p.meldungen().texte.clear();
    // The selection is shown first so the password dialog has a marked club to work on.
    p.master.Form_System_Verein_wechseln->show();
    TForm_System_Pass_aendern& f = *p.master.Form_System_Pass_aendern;
    f.show();
    // CornerButton_Neuen_Verein is the button that carries the remove label in this dialog.
    f.CornerButton_Neuen_Verein->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(p.meldungen().texte, QStringList{"Das Passwort wurde erfolgreich entfernt."});
    QVERIFY(hatKeinPasswort(vereinAusDb(p.dc(), QStringLiteral("120001"))));
    p.master.Form_System_Verein_wechseln->close();
  }

  // --- from the menu

  void menueAuswahlAbgebrochen_data() {
    // Menu path with the club loaded before: cancel, or a refused load followed by cancel.
    QTest::addColumn<bool>("ladenVerweigert");
    QTest::addColumn<QString>("geladen");
    // A plain cancel keeps 200001 loaded.
    QTest::newRow("Abbrechen") << false << "200001";
    // The load press set the state before its close was refused; the state is loaded.
    QTest::newRow("Laden verweigert, dann Abbrechen") << true << "200002";
  }
  // Cancelling the selection from the menu keeps the main window open with its tabs. The caption
  // follows whichever club ends up loaded, and the GELADEN mark of 200001 is written back.
  void menueAuswahlAbgebrochen() {
    QFETCH(bool, ladenVerweigert);
    QFETCH(QString, geladen);
    ZweiVereine p;
    p.master.antworten << als<TForm_System_Verein_wechseln>([&](TForm_System_Verein_wechseln& f) {
      // The club loaded before is marked.
      QCOMPARE(f.markierterVerein()->VEREINSNUMMER, QStringLiteral("200001"));
      markieren(f, QStringLiteral("200002"));
      if (ladenVerweigert) {
        // The empty user name makes the following load press fail with KeinBenutzer.
        eintippen(f.Edit_Benutzername, QString());
        f.CornerButton_Verein_laden->click();
      }
      f.CornerButton_Abbrechen->click();
    });
    // The click runs the whole selection with its queued answer before returning, so the checks
    // below see the result.
    p.master.SpeedButtonVereinWechseln->click();
    QCOMPARE(p.master.gezeigt, QStringList{Auswahl});
    QCOMPARE(p.dc().StringAktVereinsNummer, geladen);
    QCOMPARE(p.master.windowTitle(), titelFuer(vereinAusDb(p.dc(), geladen).VEREINSNAME));
    QVERIFY(p.master.isVisible());
    QVERIFY(p.master.RectTabMain->isVisible());
    QCOMPARE(p.meldungen().texte,
             ladenVerweigert ? QStringList{KeinBenutzer} : QStringList{});
    // The position of the club loaded before was written back.
    QCOMPARE(vereinAusDb(p.dc(), QStringLiteral("200001")).GELADEN, QStringLiteral("X"));
  }

  // Switching from the menu to the other club loads it, updates the caption and opens tab 1
  // without any message.
  void menueVereinWechseln() {
    ZweiVereine p;
    p.master.antworten << laden(QStringLiteral("200002"), QStringLiteral("Erika Muster"));
    p.master.SpeedButtonVereinWechseln->click();
    QCOMPARE(p.dc().StringAktVereinsNummer, QStringLiteral("200002"));
    QCOMPARE(p.master.windowTitle(), titelFuer(QStringLiteral("Sportfreunde & Co. \"Süd\"")));
    QCOMPARE(p.master.aktiverReiter(), 1);
    QVERIFY(p.meldungen().texte.isEmpty());
  }

  // A new club from the menu goes through registration and then selection. The new club has no
  // bookings, so the welcome panel shows.
  void menueNeuenVereinRegistrieren() {
    ZweiVereine p;
    p.master.antworten << registrieren(QStringLiteral("Dritter"), QStringLiteral("200003"), 2)
                       << laden(QStringLiteral("200003"), QStringLiteral("Erika Muster"));
    p.master.SpeedButtonNeuerVerein->click();
    // The registration is followed by the selection, as at start-up.
    QCOMPARE(p.master.gezeigt, (QStringList{Registrier, Auswahl}));
    QCOMPARE(p.dc().StringAktVereinsNummer, QStringLiteral("200003"));
    QVERIFY(p.master.Rect_Start->isVisible());
    QCOMPARE(p.meldungen().texte, QStringList{Erfolgstext});
  }

  void wirtschaftsjahr_data() {
    // OK with April changes the fiscal year and reports it. Cancel leaves January and shows no
    // message.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("monat");
    QTest::addColumn<QStringList>("meldungen");
    QTest::newRow("April") << true << "April"
                           << QStringList{"Das Wirtschaftsjahr wurde erfolgreich geändert. "
                                          "\r\rAchtung: Die Daten der einzelnen Buchungen wurden "
                                          "entsprechend angepasst (z.B. das Datum in der "
                                          "Eröffnungsbuchungen)."};
    QTest::newRow("Abbrechen") << false << "Januar" << QStringList{};
  }
  // The dialog offers 12 months and starts at index 0 for these clubs. The beginning of the fiscal
  // year becomes the first of the chosen month in the fixed clock's year.
  void wirtschaftsjahr() {
    QFETCH(bool, ok);
    QFETCH(QString, monat);
    QFETCH(QStringList, meldungen);
    ZweiVereine p;
    int gewaehltBeimZeigen = -1;
    p.master.antworten << als<TForm_System_Wirtschaftsjahr>([&](TForm_System_Wirtschaftsjahr& f) {
      gewaehltBeimZeigen = f.ComboBoxVereinsartJahr->currentIndex();
      QCOMPARE(f.ComboBoxVereinsartJahr->count(), 12);
      // April is selected in both rows, so the cancel row proves the choice is discarded.
      f.ComboBoxVereinsartJahr->setCurrentText(QStringLiteral("April"));
      (ok ? f.CornerButtonOK : f.CornerButtonAbbrechen)->click();
    });
    p.master.SpeedButton_Wirtschaftsjahr->click();
    QCOMPARE(gewaehltBeimZeigen, 0);
    QCOMPARE(p.meldungen().texte, meldungen);
    QCOMPARE(p.dc().StringWirtschaftsJahrMonat, monat);
    // Cancel keeps the first of January, OK gives the first of April.
    QCOMPARE(p.dc().WirtschaftsJahresbegin, QDate(2024, ok ? 4 : 1, 1));
    QVERIFY(!p.master.Form_System_Wirtschaftsjahr->isVisible());

    // Shown again, it selects the month now in force.
    p.master.antworten << als<TForm_System_Wirtschaftsjahr>([&](TForm_System_Wirtschaftsjahr& f) {
      gewaehltBeimZeigen = f.ComboBoxVereinsartJahr->currentIndex();
    });
    p.master.SpeedButton_Wirtschaftsjahr->click();
    // On its second showing, the dialog selects the position of the month now in force within
    // monatsnamen().
    QCOMPARE(gewaehltBeimZeigen, monatsnamen().indexOf(monat));
  }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestVereineGui)
#include "tst_vereine_gui.moc"
