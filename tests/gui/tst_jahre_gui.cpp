// New-year, re-run, year-switch and deletion dialogs, and the year loop and deletion
// commands of the main window.
#include "SkriptMaster.h"
#include "accounts/Eroeffnung.h"
#include "accounts/Kontenwahl.h"
#include "clubs/Jahre.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/Unit_Buchung_FinKto_Wechsel.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/clubs/Unit_System_Eroefnung_Aktualisieren.h"
#include "gui/clubs/Unit_System_Jahr_wechseln.h"
#include "gui/clubs/Unit_System_Neues_Jahr.h"
#include "gui/clubs/Unit_System_loeschen_Verein_Jahr.h"
#include "gui/clubs/VereineModel.h"
#include "gui/common/HilfePanel.h"
#include "gui/common/MenueButton.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>

using namespace zv;
using namespace zv::test;

namespace {

// Club number the fixture registers; the deletion messages and the club confirmation field expect
// exactly this text.
const QString Verein = QStringLiteral("300001");
const QString Vereinsname = QStringLiteral("Turnverein 1899");
// Object names of the four year dialogs and the account picker, found by findChild in the layout
// test and compared against the order recorded in master.gezeigt.
const QString NeuesJahr = QStringLiteral("TForm_System_Neues_Jahr");
const QString JahrWechseln = QStringLiteral("TForm_System_Jahr_wechseln");
const QString Loeschen = QStringLiteral("TForm_System_loeschen_Verein_Jahr");
const QString Aktualisieren = QStringLiteral("TForm_System_Eroefnung_Aktualisieren");
const QString FinKto = QStringLiteral("TForm_Buchung_FinKto_Wechsel");
// Message expected after a year is created, both with and without carried balances.
const QString Angelegt = QStringLiteral("Das neue Buchungsjahr wurde angelegt.");
// Caption the balances check box shows when no transfer is offered: for a gap or in-between year,
// and after "Nein" is chosen.
const QString NurMoeglich =
    QStringLiteral("Bestandsübernahme aus Vorjahr nur möglich, wenn Kontenplan aus dem Vorjahr übernommen wird.");

// Item texts in row order, so indexOf on the result gives the row to select and tests can compare
// the shown order, e.g. "2024","2023".
QStringList listenText(const QListWidget* l) {
  QStringList s;
  for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
  return s;
}

// Picker: mark the account and press the book button.
Antwort bebuchen(int nummer) {
  // Scans every row of the account grid and selects each whose first column equals nummer; with no
  // match nothing is selected, but the book button is still pressed.
  return als<TForm_Buchung_FinKto_Wechsel>([=](TForm_Buchung_FinKto_Wechsel& f) {
    for (int r = 0; r < f.StringGrid_Konten->model()->rowCount(); ++r)
      if (f.StringGrid_Konten->model()->index(r, 0).data().toInt() == nummer) f.StringGrid_Konten->selectRow(r);
    f.CornerButtonBebuchen->click();
  });
}

// New-year dialog: keep or type the year, OK on both pages.
Antwort jahrAnlegen(const QString& jahr = QString()) {
  // A null jahr keeps the year the dialog proposes (2025 when 2023 and 2024 exist); an empty but
  // non-null string would be typed. A failing QCOMPARE returns from the lambda, so the second
  // page's button is then not pressed.
  return als<TForm_System_Neues_Jahr>([=](TForm_System_Neues_Jahr& f) {
    if (!jahr.isNull()) eintippen(f.EditNeuesJahr, jahr);
    f.CornerButtonOK->click();
    QCOMPARE(f.seiten->currentWidget(), f.Seite2);
    f.CornerButton1->click();
  });
}

// Selects the given year in the switch dialog by its text; QVERIFY fails the test if the year is
// not listed, since indexOf gives -1 then.
Antwort jahrOeffnen(int jahr) {
  return als<TForm_System_Jahr_wechseln>([=](TForm_System_Jahr_wechseln& f) {
    // indexOf returns a qsizetype, so the row is narrowed to int for setCurrentRow.
    const int r = static_cast<int>(listenText(f.ListBoxBuchungsjahre).indexOf(QString::number(jahr)));
    QVERIFY(r >= 0);
    f.ListBoxBuchungsjahre->setCurrentRow(r);
    f.CornerButtonJahroeffnen->click();
  });
}

// Deletion dialog, year mode: mark the year, type the confirmation, delete.
Antwort jahrLoeschen(int jahr, const QString& bestaetigung) {
  // The dialog must open on the year list page; the first delete button moves to the confirmation
  // page, where the typed text is checked on the final button.
  return als<TForm_System_loeschen_Verein_Jahr>([=](TForm_System_loeschen_Verein_Jahr& f) {
    QCOMPARE(f.seiten->currentWidget(), f.SeiteJahr0);
    const int r = static_cast<int>(listenText(f.ListBoxBuchungsjahre).indexOf(QString::number(jahr)));
    QVERIFY(r >= 0);
    f.ListBoxBuchungsjahre->setCurrentRow(r);
    f.CornerButtonJahrloeschen0->click();
    QCOMPARE(f.seiten->currentWidget(), f.SeiteJahr1);
    eintippen(f.EditjahrBestaetigung, bestaetigung);
    f.CornerButtonLoeschenJahr->click();
  });
}

// Club mode: picks the club row by VEREINSNUMMER from the dialog's model, then confirms on the
// second page with the given text.
Antwort vereinLoeschen(const QString& nummer, const QString& bestaetigung) {
  return als<TForm_System_loeschen_Verein_Jahr>([=](TForm_System_loeschen_Verein_Jahr& f) {
    QCOMPARE(f.seiten->currentWidget(), f.SeiteVerein0);
    for (int r = 0; r < f.vereineModel()->rowCount(); ++r)
      if (f.vereineModel()->zeile(r)->VEREINSNUMMER == nummer) f.StringGridVereine->selectRow(r);
    f.CornerButtonVereinloeschen0->click();
    QCOMPARE(f.seiten->currentWidget(), f.SeiteVerein1);
    eintippen(f.Edit_Vereinbestaetigung, bestaetigung);
    f.CornerButtonloeschenVerein->click();
  });
}

// Club "300001" (four spheres) with the given years: the first account opened with 100
// in the first year, each further year copied from the one before with the balances.
// Loaded through the start-up flow with the first year current.
struct Jahre : Programm<> {
  // Registers the club with the first year as its start year, opens the first financial account
  // with 100, then builds each further year. With laden_ false the data exists but the main window
  // is never started.
  explicit Jahre(const QList<int>& jahre = {2023, 2024}, bool laden_ = true) {
    VereinRegistrieren(dc(), {Vereinsname, Verein, QString::number(jahre.first()), vereinsartAuswahl()[3]});
    // The account the opening booking, the picker answers and eroeffnung() all refer to.
    konto = FinanzkontenMitStatus(dc()).at(0).KONTONUMMER;
    Kontoeroeffnung(dc(), konto, FinanzkontenMitStatus(dc()).at(0).KONTENBEZEICHNUNG, 100.0);
    // Each year is created from its predecessor with the last flag set; for {2023, 2024, 2025},
    // 2024 comes from 2023 and 2025 from 2024.
    for (int i = 1; i < jahre.size(); ++i) QVERIFY(NeuesJahrAnlegen(dc(), jahre[i], jahre[i - 1], {}, true));
    if (!laden_) return;
    // The answer for the loading dialog is queued before starten(), so the start-up flow finds it
    // when that dialog appears.
    master.antworten << laden(Verein, QStringLiteral("Kassenwart"));
    starten();
    QVERIFY(master.isVisible());
    QCOMPARE(master.aktiverReiter(), 1);
    // Start-up messages and dialogs are discarded so each test sees only what its own actions
    // produce.
    meldungen().texte.clear();
    master.gezeigt.clear();
  }
  // Shortcut used by eroeffnung() and bestand() for queries that yield one number.
  qint64 zahl(const QString& sql) { return u.zahl(sql); }
  QList<int> jahreInDb() { return vereinsjahre(dc(), false); }
  // Opening amount of the account in a year, in ten-thousandths; -1 without one.
  qint64 eroeffnung(int jahr) {
    // Picks the booking against counter-account 999 in that year; COALESCE turns "no row" into -1.
    // An opening of 100 reads back as 1000000.
    return zahl(QStringLiteral("SELECT COALESCE(MAX(BETRAG), -1) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '%1' AND "
                               "JAHR = %2 AND GEGENKONTONUMMER = 999 AND FINANZKONTONUMMER = %3")
                    .arg(Verein)
                    .arg(jahr)
                    .arg(konto));
  }
  // Fingerprint of the open year: current year, current account, fiscal year start and the year
  // the booking list shows; tests compare it before and after an aborted action.
  QString stand() {
    return QStringLiteral("%1/%2/%3/%4")
        .arg(dc().IntegerAktJahr)
        .arg(dc().IntegerAktFinKto)
        .arg(dc().WirtschaftsJahresbegin.toString(Qt::ISODate))
        .arg(master.buchungFrame->liste().buchungsjahr);
  }
  // Rows of every table the deletions touch.
  QString bestand() {
    // Deleting the only year of the only club empties all four tables, which reads as "0/0/0/0".
    return QStringLiteral("%1/%2/%3/%4")
        .arg(zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN")))
        .arg(zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE")))
        .arg(zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_VEREIN_STAMM")))
        .arg(zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_AUDITLOG")));
  }
  // Set by the constructor from the first financial account; stays 0 only if the constructor stops
  // early.
  int konto = 0;
};

}  // namespace

// Each slot builds its own fixture, so no database state carries from one test to the next.
class TestJahreGui : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every test: a modal dialog left open by a previous test would catch the answers
  // meant for this one.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  // --- the dialogs themselves

  void dialogeSehenAusWieVorgesehen_data() {
    // Each row names a dialog by object name, its fixed size and one help panel title it must
    // carry.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("groesse");
    QTest::addColumn<QString>("hilfetitel");
    QTest::newRow("Neues Jahr") << NeuesJahr << QSize(630, 325) << "Neues Jahr anlegen";
    QTest::newRow("Aktualisieren") << Aktualisieren << QSize(640, 364) << "Eröffnungswerte aktualisieren";
    QTest::newRow("Jahr wechseln") << JahrWechseln << QSize(640, 321) << "Buchungsjahr wechseln";
    QTest::newRow("Löschen") << Loeschen << QSize(741, 470) << "Buchungsjahre löschen";
  }
  void dialogeSehenAusWieVorgesehen() {
    QFETCH(QString, dialog);
    QFETCH(QSize, groesse);
    QFETCH(QString, hilfetitel);
    // A program without a loaded club; the dialogs already exist as children of the main window.
    Programm<> p;
    auto* d = p.master.findChild<QDialog*>(dialog);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("QEL Belvoro"));
    QCOMPARE(d->size(), groesse);
    // Equal minimum and maximum size means the dialog cannot be resized.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    // The deletion dialog has one per list page.
    QStringList titel;
    // The deletion dialog holds several help panels, so the expected title only has to be among
    // them; each panel must also have text.
    for (const HilfePanel* h : d->findChildren<HilfePanel*>()) {
      titel << h->titel();
      QVERIFY(!h->texte().isEmpty());
    }
    QVERIFY2(titel.contains(hilfetitel), qPrintable(titel.join(QLatin1Char('|'))));
    // No caption is cut in the program's style.
    Q_INIT_RESOURCE(gui);
    QFile stil(QStringLiteral(":/gui/belvoro.qss"));
    QVERIFY(stil.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(stil.readAll()));
    // The guard removes the style sheet even when a QVERIFY below returns early, so later tests
    // run unstyled.
    const auto ohneStil = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    d->show();
    for (const QPushButton* b : d->findChildren<QPushButton*>())
      if (b->isVisible()) QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    d->close();
  }

  void texteWieVorgegeben() {
    // Default fixture: years 2023 and 2024, with 2023 current after start-up.
    Jahre p;
    TForm_System_Neues_Jahr& nj = *p.master.Form_System_Neues_Jahr;
    nj.show();
    QCOMPARE(nj.TextVerein2->text(), Verein + QStringLiteral(" ") + Vereinsname);
    QCOMPARE(nj.RadioButtonKontenplanJa->text(),
             QStringLiteral("Ja, Kontenplan aus dem Jahr:                          übernehmen (empfohlen)"));
    QCOMPARE(nj.RadioButtonKontenplanNein->text(),
             QStringLiteral("Nein, neuen Kontenplan anlegen (Kontenplan im folgenden Rollbalken auswählen)"));
    QCOMPARE(nj.hilfe->texte(), QStringList{QStringLiteral("Bitte geben Sie links im Eingabefeld das Buchungsjahr "
                                                           "ein, welches Sie eröffnen wollen.")});
    // The year combo sits inside the gap of the "Ja" text, clear of its words.
    const QFontMetrics fm(nj.RadioButtonKontenplanJa->font());
    // Assuming the combo starts right after "Jahr: ", textStart is where the radio text begins;
    // the combo's right edge must then lie before the run of blanks ends.
    const int textStart = nj.ComboBoxJahre->x() - fm.horizontalAdvance(QStringLiteral("Ja, Kontenplan aus dem Jahr: "));
    QVERIFY(nj.ComboBoxJahre->x() > textStart);
    QVERIFY(nj.ComboBoxJahre->geometry().right() <
            textStart + fm.horizontalAdvance(QStringLiteral("Ja, Kontenplan aus dem Jahr:                          ")));
    nj.close();

    // Making 2024 current gives the update dialog a previous year, 2023, to name.
    JahrOeffnen(p.dc(), 2024);
    TForm_System_Eroefnung_Aktualisieren& ea = *p.master.Form_System_Eroefnung_Aktualisieren;
    ea.show();
    QCOMPARE(ea.TextVerein->text(), Verein + QStringLiteral(" ") + Vereinsname);
    QCOMPARE(ea.TextJahrAktuel->text(), QStringLiteral("Aktuelles Jahr: 2024"));
    QCOMPARE(ea.TextJahrVorjahr->text(), QStringLiteral("Vorangegangenes Jahr: 2023"));
    QCOMPARE(ea.CornerButtonDurchfuehren->text(), QStringLiteral("Aktualisierung der Eröffnungswerte durchführen"));
    ea.close();

    TForm_System_Jahr_wechseln& jw = *p.master.Form_System_Jahr_wechseln;
    jw.show();
    QCOMPARE(jw.TextVerein->text(), QStringLiteral("Verein: ") + Vereinsname);
    // Years are listed newest first, and the first row is preselected.
    QCOMPARE(listenText(jw.ListBoxBuchungsjahre), (QStringList{"2024", "2023"}));
    QCOMPARE(jw.ListBoxBuchungsjahre->currentRow(), 0);
    jw.close();

    TForm_System_loeschen_Verein_Jahr& lo = *p.master.Form_System_loeschen_Verein_Jahr;
    // The dialog's mode is chosen by this control string before it is shown: "Jahr löschen" gives
    // the year pages, "Verein löschen" the club pages.
    p.dc().StringAbbruchSteuerung = QStringLiteral("Jahr löschen");
    lo.show();
    QCOMPARE(lo.TextJahr0Vereinsname->text(), Verein + QStringLiteral(" ") + Vereinsname);
    // Row 1 is 2023 because the list is newest first; the click slot is called directly, without
    // the dialog loop.
    lo.ListBoxBuchungsjahre->setCurrentRow(1);
    lo.CornerButtonJahrloeschen0Click();
    QCOMPARE(lo.IntegerUebergabeloeschBuchungsjahr, 2023);
    QCOMPARE(lo.TextAchtungJahr0->text(),
             QStringLiteral("   Im Verein Turnverein 1899 soll folgendes Buchungsjahr gelöscht werden:"));
    QCOMPARE(lo.TextAchtungJahr1->text(), QStringLiteral("   Zu löschendes Buchungsjahr: 2023"));
    lo.close();

    p.dc().StringAbbruchSteuerung = QStringLiteral("Verein löschen");
    lo.show();
    QCOMPARE(lo.seiten->currentWidget(), lo.SeiteVerein0);
    QCOMPARE(lo.hilfeVereine->titel(), QStringLiteral("Vereine löschen"));
    // While the tester lives it checks the club model's consistency and reports problems as test
    // failures.
    QAbstractItemModelTester tester(lo.vereineModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView* g = lo.StringGridVereine;
    QCOMPARE(g->columnWidth(0), 90);
    QVERIFY(g->columnWidth(1) >= 280);
    QVERIFY(g->alternatingRowColors());
    // The header is grabbed and one pixel in its middle, three rows from the top, must have the
    // header's colour.
    const QImage kopf = g->horizontalHeader()->grab().toImage();
    QCOMPARE(kopf.pixelColor(kopf.width() / 2, 3), QColor(0x8B, 0x00, 0x00));
    lo.CornerButtonVereinloeschen0Click();
    QCOMPARE(lo.StringUebergabeLoeschVereinsNummer, Verein);
    QCOMPARE(lo.TextAchtungVerein1->text(), QStringLiteral("   Vereinsnummer: 300001"));
    QCOMPARE(lo.TextAchtungVerein2->text(), QStringLiteral("   Vereinsname: Turnverein 1899"));
    lo.close();
    // Closing forgets the club list.
    QCOMPARE(lo.vereineModel()->rowCount(), 0);
  }

  // --- new-year dialog

  void jahreingabeWirdGeprueft_data() {
    // Empty input and letters (which never reach the field, leaving it empty) give the format
    // message; years outside 2000–2099 give the range message; an existing year gives its own.
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("meldung");
    const QString format = QStringLiteral("Bei dem eingegebenen Jahr handelt es sich um kein gültiges Zahlenformat. "
                                          "Es können Jahre zwischen 2000 und 2099 eingegeben werden.");
    const QString bereich = QStringLiteral("Bei dem eingegebenen Jahr handelt es sich um kein gültiges Jahr. Es "
                                           "können Jahre zwischen 2000 und 2099 eingegeben werden.");
    QTest::newRow("leer") << "" << format;
    QTest::newRow("nur Buchstaben") << "abc" << format;
    QTest::newRow("1999") << "1999" << bereich;
    QTest::newRow("2100") << "2100" << bereich;
    QTest::newRow("vorhanden") << "2023" << "Das von Ihnen eingegebene Jahr ist bereits angelegt.";
  }
  void jahreingabeWirdGeprueft() {
    QFETCH(QString, getippt);
    QFETCH(QString, meldung);
    Jahre p;
    TForm_System_Neues_Jahr& f = *p.master.Form_System_Neues_Jahr;
    f.show();
    // The proposal is the year after the newest one: 2024 + 1 = 2025.
    QCOMPARE(f.EditNeuesJahr->text(), QStringLiteral("2025"));
    eintippen(f.EditNeuesJahr, getippt);
    // Letters never reach the field.
    QVERIFY(!f.EditNeuesJahr->text().contains(QLatin1Char('a')));
    // Leaving the field by keyboard checks it ...
    QVERIFY(!f.EditNeuesJahrExit());
    QCOMPARE(p.meldungen().texte, QStringList{meldung});
    QVERIFY(f.EditNeuesJahr->text().isEmpty());
    // ... and OK on an empty field refuses with the number-format message.
    p.meldungen().texte.clear();
    // OK on the emptied field refuses, stays on the first page and leaves the abort control at
    // "Jahr Abbrechen".
    f.CornerButtonOK->click();
    QCOMPARE(p.meldungen().texte,
             QStringList{QStringLiteral("Bei dem eingegebenen Jahr handelt es sich um kein gültiges Zahlenformat. Es "
                                        "können Jahre zwischen 2000 und 2099 eingegeben werden.")});
    QCOMPARE(f.seiten->currentWidget(), f.Seite1);
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Jahr Abbrechen"));
    f.close();
    // No year was added by any rejected input.
    QCOMPARE(p.jahreInDb(), (QList<int>{2023, 2024}));
  }

  void tabAusDemJahrfeldPrueftUndBehaeltFokus() {
    Jahre p;
    TForm_System_Neues_Jahr& f = *p.master.Form_System_Neues_Jahr;
    f.show();
    // Keyboard focus and Tab handling need an active window, so the dialog is activated and
    // awaited first.
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    eintippen(f.EditNeuesJahr, QStringLiteral("1999"));
    QTest::keyClick(f.EditNeuesJahr, Qt::Key_Tab);
    // QTRY_COMPARE polls, since the check may run after the key event itself has been handled.
    QTRY_COMPARE(p.meldungen().texte.size(), 1);
    QVERIFY(f.EditNeuesJahr->text().isEmpty());
    QVERIFY(f.EditNeuesJahr->hasFocus());
    // A valid year passes on.
    eintippen(f.EditNeuesJahr, QStringLiteral("2030"));
    QTest::keyClick(f.EditNeuesJahr, Qt::Key_Tab);
    // The short wait lets any late check run before asserting that no new message appeared.
    QTest::qWait(20);
    QCOMPARE(p.meldungen().texte.size(), 1);
    QCOMPARE(f.EditNeuesJahr->text(), QStringLiteral("2030"));
    // Towards "Abbrechen" nothing is checked.
    eintippen(f.EditNeuesJahr, QStringLiteral("1999"));
    // Shift+Tab moves focus to "Abbrechen", and leaving towards that button does not check the
    // year.
    QTest::keyClick(f.EditNeuesJahr, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), f.CornerButtonAbbrechen);
    QTest::qWait(20);
    QCOMPARE(p.meldungen().texte.size(), 1);
    f.close();
  }

  void zweiteSeiteFolgtDemVorjahr_data() {
    // Rows: the proposed 2025 follows 2024, so balances are offered and ticked; 2026 (a gap) and
    // 2022 (between years) still default to 2024 as source but get no transfer.
    QTest::addColumn<QString>("jahr");
    QTest::addColumn<QString>("quelle");
    QTest::addColumn<bool>("salden");
    QTest::addColumn<QString>("saldentext");
    QTest::newRow("vorgeschlagenes Folgejahr")
        << "" << "2024" << true << "Ja, Eröffnungsbestände im neuen Jahr automatisch aus 2024 übernehmen.";
    QTest::newRow("Lücke: das neueste Jahr") << "2026" << "2024" << false << NurMoeglich;
    QTest::newRow("Jahr dazwischen") << "2022" << "2024" << false << NurMoeglich;
  }
  void zweiteSeiteFolgtDemVorjahr() {
    QFETCH(QString, jahr);
    QFETCH(QString, quelle);
    QFETCH(bool, salden);
    QFETCH(QString, saldentext);
    Jahre p;
    TForm_System_Neues_Jahr& f = *p.master.Form_System_Neues_Jahr;
    f.show();
    QCOMPARE(f.seiten->currentWidget(), f.Seite1);
    // An empty row value keeps the proposed year.
    if (!jahr.isEmpty()) eintippen(f.EditNeuesJahr, jahr);
    const QString neu = f.EditNeuesJahr->text();
    // Enter in the field is OK.
    QTest::keyClick(f.EditNeuesJahr, Qt::Key_Return);
    QCOMPARE(f.seiten->currentWidget(), f.Seite2);
    QCOMPARE(f.TextNeuesJahr->text(), QStringLiteral("Buchungsjahr ") + neu + QStringLiteral(" neu anlegen"));
    // The source combo lists the existing years oldest first.
    QCOMPARE(f.ComboBoxJahre->count(), 2);
    QCOMPARE(f.ComboBoxJahre->itemText(0), QStringLiteral("2023"));
    QCOMPARE(f.ComboBoxJahre->currentText(), quelle);
    QVERIFY(f.RadioButtonKontenplanJa->isChecked());
    QVERIFY(f.ComboBoxJahre->isEnabled());
    QVERIFY(!f.ComboBoxVereinsartJahr->isEnabled());
    QCOMPARE(f.CheckBoxSalden->isEnabled(), salden);
    QCOMPARE(f.CheckBoxSalden->isChecked(), salden);
    QCOMPARE(f.CheckBoxSalden->text(), saldentext);

    // The source year decides the transfer.
    f.ComboBoxJahre->setCurrentIndex(0);
    // With 2023 as source the transfer is only offered if the new year directly follows it, which
    // none of these rows' years does.
    QCOMPARE(f.CheckBoxSalden->isEnabled(), neu == QStringLiteral("2024"));

    // Clicking into the disabled template combo chooses "Nein".
    QTest::mouseClick(f.ComboBoxVereinsartJahr, Qt::LeftButton);
    f.ComboBoxVereinsartJahr->hidePopup();
    QVERIFY(f.RadioButtonKontenplanNein->isChecked());
    QVERIFY(!f.RadioButtonKontenplanJa->isChecked());
    QVERIFY(f.ComboBoxVereinsartJahr->isEnabled());
    QVERIFY(!f.ComboBoxJahre->isEnabled());
    QVERIFY(!f.CheckBoxSalden->isEnabled());
    // The longer text fits on the page.
    QVERIFY(f.CheckBoxSalden->width() >= f.CheckBoxSalden->sizeHint().width());
    QVERIFY(!f.CheckBoxSalden->isChecked());
    QCOMPARE(f.CheckBoxSalden->text(), NurMoeglich);
    // After switching, no template is selected and the combo holds one entry per club type.
    QCOMPARE(f.ComboBoxVereinsartJahr->currentIndex(), -1);
    QCOMPARE(f.ComboBoxVereinsartJahr->count(), vereinsartAuswahl().size());

    // And back.
    QTest::mouseClick(f.ComboBoxJahre, Qt::LeftButton);
    f.ComboBoxJahre->hidePopup();
    QVERIFY(f.RadioButtonKontenplanJa->isChecked());
    QVERIFY(!f.RadioButtonKontenplanNein->isChecked());
    QVERIFY(f.ComboBoxJahre->isEnabled());
    QVERIFY(!f.ComboBoxVereinsartJahr->isEnabled());
    // The second page's cancel button hides the dialog without creating a year.
    f.CornerButton2->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Jahr Abbrechen"));
    QCOMPARE(p.jahreInDb(), (QList<int>{2023, 2024}));
  }

  void neinOhneVorlageBleibtOffen() {
    Jahre p;
    TForm_System_Neues_Jahr& f = *p.master.Form_System_Neues_Jahr;
    f.show();
    // OK moves to the second page, where "Nein" needs a template before the year can be created.
    f.CornerButtonOK->click();
    f.RadioButtonKontenplanNein->click();
    f.CornerButton1->click();
    QCOMPARE(p.meldungen().texte, QStringList{QStringLiteral("Bitte wählen Sie einen Kontenplan im Rollbalken aus")});
    QVERIFY(f.isVisible());
    QCOMPARE(p.jahreInDb(), (QList<int>{2023, 2024}));
    // The placeholder is no template either.
    f.ComboBoxVereinsartJahr->setCurrentIndex(0);
    f.CornerButton1->click();
    QCOMPARE(p.meldungen().texte.size(), 2);
    QCOMPARE(p.jahreInDb(), (QList<int>{2023, 2024}));
    // A template creates the year without balances.
    f.ComboBoxVereinsartJahr->setCurrentIndex(2);
    f.CornerButton1->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(p.meldungen().texte.last(), Angelegt);
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Jahr wechseln"));
    QCOMPARE(p.jahreInDb(), (QList<int>{2023, 2024, 2025}));
    QCOMPARE(p.eroeffnung(2025), -1);
    // The radio choice stays for the next showing.
    f.show();
    f.CornerButtonOK->click();
    QVERIFY(f.RadioButtonKontenplanNein->isChecked());
    QVERIFY(f.ComboBoxVereinsartJahr->isEnabled());
    QVERIFY(!f.ComboBoxJahre->isEnabled());
    f.close();
  }

  // A failure while the balances are carried leaves no year behind, and says so.
  void fehlerBeiDerUebernahmeLegtKeinJahrAn() {
    Jahre p;
    const QString vorher = p.bestand();
    // The trigger aborts every insert into the booking table, so the carry of balances fails after
    // the year creation has begun.
    p.dc().db().exec("CREATE TRIGGER voll BEFORE INSERT ON QELZV_BUCHUNGEN BEGIN SELECT RAISE(ABORT, 'database or "
                     "disk is full'); END");
    TForm_System_Neues_Jahr& f = *p.master.Form_System_Neues_Jahr;
    f.show();
    f.CornerButtonOK->click();
    QVERIFY(f.CheckBoxSalden->isChecked());
    f.CornerButton1->click();
    // The dialog stays open with the database's reason in the message, and no year is added.
    QVERIFY(f.isVisible());
    QCOMPARE(p.meldungen().texte, QStringList{QStringLiteral("Das neue Buchungsjahr konnte nicht angelegt werden; es "
                                                             "wurde nichts gespeichert.\r\rUrsache: Die Datenbank "
                                                             "meldet: database or disk is full")});
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Jahr Abbrechen"));
    QCOMPARE(p.jahreInDb(), (QList<int>{2023, 2024}));
    // After the trigger is dropped the four table counts match those before, so nothing from the
    // failed creation was kept.
    p.dc().db().exec("DROP TRIGGER voll");
    QCOMPARE(p.bestand(), vorher);
    f.close();
  }

  // --- the year loop

  void neuesJahrWirdGeoeffnet() {
    Jahre p;
    // Cleared here so the later check shows that opening the new year sets it again for this
    // four-sphere club.
    p.dc().BooelanVierBereiche = false;
    QString jahreImWechsel;
    // Answers are used in the order the dialogs appear: create the year, open the preselected
    // first row in the switch dialog, then book the account in the picker.
    p.master.antworten << jahrAnlegen()
                       << als<TForm_System_Jahr_wechseln>([&](TForm_System_Jahr_wechseln& f) {
                            jahreImWechsel = listenText(f.ListBoxBuchungsjahre).join(QLatin1Char(','));
                            QCOMPARE(f.ListBoxBuchungsjahre->currentRow(), 0);
                            f.CornerButtonJahroeffnen->click();
                          })
                       << bebuchen(p.konto);
    p.master.SpeedButtonBuchungsjahrNeu->click();
    QCOMPARE(p.master.gezeigt, (QStringList{NeuesJahr, JahrWechseln, FinKto}));
    QCOMPARE(jahreImWechsel, QStringLiteral("2025,2024,2023"));
    QCOMPARE(p.meldungen().texte, QStringList{Angelegt});
    QCOMPARE(p.dc().IntegerAktJahr, 2025);
    QCOMPARE(p.dc().IntegerAktFinKto, p.konto);
    QVERIFY(p.dc().BooelanVierBereiche);
    QCOMPARE(p.master.aktiverReiter(), 1);
    QVERIFY(p.master.buchungFrame->liste().buchungsjahr.contains(QStringLiteral("2025")));
    // The balance came along.
    QCOMPARE(p.eroeffnung(2025), 100 * 10000);
  }

  void abbruchLaesstJahrUndKontoStehen_data() {
    // Rows start either from the new-year button or the switch button and abort at different
    // steps; a year created before the switch is aborted stays in the database.
    QTest::addColumn<bool>("ueberNeuesJahr");
    QTest::addColumn<QList<Antwort>>("antworten");
    QTest::addColumn<QStringList>("gezeigt");
    QTest::addColumn<QList<int>>("jahre");
    QTest::newRow("angelegt, Wechsel abgebrochen")
        << true << QList<Antwort>{jahrAnlegen(), knopf("CornerButtonAbbrechen")}
        << QStringList{NeuesJahr, JahrWechseln} << QList<int>{2023, 2024, 2025};
    QTest::newRow("angelegt, Wechsel geschlossen")
        << true << QList<Antwort>{jahrAnlegen(), schliessen()} << QStringList{NeuesJahr, JahrWechseln}
        << QList<int>{2023, 2024, 2025};
    QTest::newRow("Wechsel, neues Jahr abgebrochen")
        << false << QList<Antwort>{knopf("CornerButtonNeuesJahrAnlegen"), knopf("CornerButtonAbbrechen")}
        << QStringList{JahrWechseln, NeuesJahr} << QList<int>{2023, 2024};
    QTest::newRow("Wechsel, Seite 2 abgebrochen")
        << false
        << QList<Antwort>{knopf("CornerButtonNeuesJahrAnlegen"), als<TForm_System_Neues_Jahr>([](TForm_System_Neues_Jahr& f) {
                            f.CornerButtonOK->click();
                            f.CornerButton2->click();
                          })}
        << QStringList{JahrWechseln, NeuesJahr} << QList<int>{2023, 2024};
  }
  void abbruchLaesstJahrUndKontoStehen() {
    QFETCH(bool, ueberNeuesJahr);
    QFETCH(QList<Antwort>, antworten);
    QFETCH(QStringList, gezeigt);
    QFETCH(QList<int>, jahre);
    Jahre p;
    const QString vorher = p.stand();
    QVERIFY(vorher.startsWith(QStringLiteral("2023/")));
    for (const Antwort& a : antworten) p.master.antworten << a;
    (ueberNeuesJahr ? p.master.SpeedButtonBuchungsjahrNeu : p.master.SpeedButtonBuchungsjahrWechseln)->click();
    QCOMPARE(p.master.gezeigt, gezeigt);
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Jahr Abbrechen"));
    // Whatever was aborted, the open year, account, fiscal year start and list year are unchanged.
    QCOMPARE(p.stand(), vorher);
    QCOMPARE(p.jahreInDb(), jahre);
  }

  void jahrWechselnOeffnetGewaehltesJahr() {
    // Three years, so 2024 is neither the newest nor the current one.
    Jahre p({2023, 2024, 2025});
    p.master.antworten << jahrOeffnen(2024) << bebuchen(p.konto);
    p.master.SpeedButtonBuchungsjahrWechseln->click();
    QCOMPARE(p.master.gezeigt, (QStringList{JahrWechseln, FinKto}));
    QCOMPARE(p.dc().IntegerAktJahr, 2024);
    QCOMPARE(p.dc().IntegerAktFinKto, p.konto);
    QVERIFY(p.master.buchungFrame->liste().buchungsjahr.contains(QStringLiteral("2024")));
  }

  // --- re-run of the carry-forward

  void eroeffnungAktualisieren_data() {
    // Running the update raises 2024's opening from 100 to 150 and reports success; cancelling
    // keeps 100 and shows no message.
    QTest::addColumn<Antwort>("antwort");
    QTest::addColumn<qint64>("betrag");
    QTest::addColumn<QStringList>("meldungen");
    QTest::newRow("durchführen") << knopf("CornerButtonDurchfuehren") << qint64(150 * 10000)
                                 << QStringList{"Die Eröffnungswerte wurden erfolgreich aktualisiert."};
    QTest::newRow("Abbrechen") << knopf("CornerButtonAbbrechen") << qint64(100 * 10000) << QStringList{};
  }
  void eroeffnungAktualisieren() {
    QFETCH(Antwort, antwort);
    QFETCH(qint64, betrag);
    QFETCH(QStringList, meldungen);
    Jahre p;
    p.master.antworten << jahrOeffnen(2024) << bebuchen(p.konto);
    p.master.SpeedButtonBuchungsjahrWechseln->click();
    // A late booking of 50 in the previous year.
    BuchungZeile b = buchung(p.dc(), p.konto, 999, 50.0, QDate(2023, 12, 30));
    b.JAHR = 2023;
    tabellen::einfuegen(p.dc().db(), b);
    // Cleared so only the update step's messages and dialogs are compared.
    p.meldungen().texte.clear();
    p.master.gezeigt.clear();

    p.master.antworten << antwort;
    p.master.SpeedButtonEroeffnungAktualisieren->click();
    QCOMPARE(p.master.gezeigt, QStringList{Aktualisieren});
    QCOMPARE(p.meldungen().texte, meldungen);
    QCOMPARE(p.eroeffnung(2024), betrag);
    QCOMPARE(p.dc().IntegerAktJahr, 2024);
    // The list on screen shows the new opening amount.
    qint64 gezeigtesBetrag = -1;
    // Takes the displayed opening row of 2024; without one the value stays -1 and the comparison
    // fails.
    for (const BuchungZeile& z : p.master.buchungFrame->liste().zeilen)
      if (z.GEGENKONTONUMMER == 999 && z.JAHR == 2024) gezeigtesBetrag = z.BETRAG.roh();
    QCOMPARE(gezeigtesBetrag, betrag);
  }

  // --- deletion

  void falscheBestaetigungLoeschtNichts_data() {
    // Rows: a wrong or empty year, and a wrong club number or the right one with a trailing blank;
    // each is refused with its message.
    QTest::addColumn<bool>("verein");
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("meldung");
    const QString jahr = QStringLiteral(
        "Die Bestätigungseingabe des Buchungsjahrs ist nicht korrekt. Um die Löschung durchzuführen, müssen Sie das "
        "Buchungsjahr 2023 in das dafür vorgesehene Bestätigungsfeld eingeben. ");
    const QString verein = QStringLiteral(
        "Die Bestätigungseingabe des zu löschenden Vereins ist nicht korrekt. Um die Löschung durchzuführen, müssen "
        "Sie die Vereinsnummer 300001 in das dafür vorgesehene Bestätigungsfeld eingeben. ");
    QTest::newRow("Jahr falsch") << false << "2024" << jahr;
    QTest::newRow("Jahr leer") << false << "" << jahr;
    QTest::newRow("Verein falsch") << true << "300002" << verein;
    QTest::newRow("Verein mit Blank") << true << "300001 " << verein;
  }
  void falscheBestaetigungLoeschtNichts() {
    QFETCH(bool, verein);
    QFETCH(QString, getippt);
    QFETCH(QString, meldung);
    Jahre p;
    const QString vorher = p.bestand();
    const QString standVorher = p.stand();
    bool offen = false;
    const Antwort loeschen = verein ? vereinLoeschen(Verein, getippt) : jahrLoeschen(2023, getippt);
    // Wraps the deletion answer to note whether the dialog is still visible after the refusal; the
    // references stay valid because the click runs the wrapper before returning.
    p.master.antworten << [&](QDialog& d) {
      loeschen(d);
      offen = d.isVisible();
    };
    (verein ? p.master.SpeedButtonVereinLoeschen : p.master.SpeedButtonJahrLoeschen)->click();
    QVERIFY(offen);
    QCOMPARE(p.meldungen().texte, QStringList{meldung});
    QCOMPARE(p.bestand(), vorher);
    QCOMPARE(p.stand(), standVorher);
    QVERIFY(p.master.isVisible());
    QCOMPARE(p.master.aktiverReiter(), 1);
    // The flag stays set when nothing was deleted; the deletions that close the program clear it.
    QVERIFY(p.dc().BooleanFestschreibenProgrammEnde);
    QVERIFY(!p.master.Form_System_loeschen_Verein_Jahr->BooleanLoeschungDurchgefuehrt);
  }

  void einzigesJahrLoeschenBeendetOhneEndedialog() {
    // With a single year, deleting it also deletes the club and closes the program.
    Jahre p({2024});
    p.master.antworten << jahrLoeschen(2024, QStringLiteral("2024"));
    p.master.SpeedButtonJahrLoeschen->click();
    QCOMPARE(p.meldungen().texte,
             QStringList{QStringLiteral(
                 "Das Buchungsjahr wurde gelöscht. Im aufgerufenen Verein sind keine weiteren Buchungsjahre angelegt. "
                 "Der Verein wird komplett gelöscht und das Programm wird geschlossen. Bitte starten Sie das "
                 "Programm erneut um weiterzuarbeiten.")});
    QVERIFY(p.master.Form_System_loeschen_Verein_Jahr->BooleanLoeschungDurchgefuehrt);
    QVERIFY(!p.dc().BooleanFestschreibenProgrammEnde);
    QVERIFY(!p.master.isVisible());
    // No closing dialog after the deletion dialog.
    QCOMPARE(p.master.gezeigt, QStringList{Loeschen});
    QCOMPARE(p.bestand(), QStringLiteral("0/0/0/0"));
  }

  void jahrLoeschenOeffnetNeuestesJahr_data() {
    QTest::addColumn<int>("geloescht");
    QTest::newRow("das aktuelle Jahr") << 2023;
    QTest::newRow("ein anderes Jahr") << 2024;
  }
  void jahrLoeschenOeffnetNeuestesJahr() {
    QFETCH(int, geloescht);
    Jahre p({2023, 2024});
    // 2025 has a chart but no booking yet.
    QVERIFY(NeuesJahrAnlegen(p.dc(), 2025, 2024, {}, false));
    p.meldungen().texte.clear();
    QCOMPARE(p.dc().IntegerAktJahr, 2023);
    p.master.antworten << jahrLoeschen(geloescht, QString::number(geloescht));
    // Whether the current 2023 or the other year 2024 is deleted, the newest remaining year, 2025,
    // is opened.
    p.master.SpeedButtonJahrLoeschen->click();
    QCOMPARE(p.meldungen().texte,
             QStringList{QStringLiteral("Das Buchungsjahr wurde gelöscht. Als Buchungsjahr wird das Jahr 2025 aufgerufen.")});
    QVERIFY(!p.master.Form_System_loeschen_Verein_Jahr->BooleanLoeschungDurchgefuehrt);
    QVERIFY(p.master.isVisible());
    QVERIFY(p.dc().BooleanFestschreibenProgrammEnde);
    QCOMPARE(p.dc().IntegerAktJahr, 2025);
    QCOMPARE(p.master.aktiverReiter(), 1);
    // The list on screen is that of the program's year and account.
    QVERIFY(p.master.buchungFrame->liste().buchungsjahr.contains(QStringLiteral("2025")));
    QVERIFY(p.master.buchungFrame->liste().finanzkonto.contains(QString::number(p.dc().IntegerAktFinKto)));
    QList<int> rest{2023, 2024, 2025};
    rest.removeOne(geloescht);
    QCOMPARE(p.jahreInDb(), rest);
    // Audit rows of the deleted year are removed, while those of the other years remain.
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_AUDITLOG WHERE JAHR = %1").arg(geloescht)), 0);
    QVERIFY(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_AUDITLOG")) > 0);
  }

  void vereinMitBuchstabenLoeschen() {
    Jahre p;
    // A club number with letters, a blank and an umlaut must be matched and deleted like a numeric
    // one.
    const QString nummer = QStringLiteral("AB 12ä");
    VereinRegistrieren(p.dc(), {QStringLiteral("Kleingärtner"), nummer, QStringLiteral("2024"), vereinsartAuswahl()[2]});
    // Registering made it current; the loaded club is 300001 again.
    p.dc().StringAktVereinsNummer = Verein;
    p.meldungen().texte.clear();
    p.master.antworten << vereinLoeschen(nummer, nummer);
    p.master.SpeedButtonVereinLoeschen->click();
    QCOMPARE(p.meldungen().texte,
             QStringList{QStringLiteral("Der Verein wurde gelöscht. Das Programm wird nun geschlossen. Bitte starten "
                                        "Sie das Programm erneut um weiterzuarbeiten.")});
    QVERIFY(!p.master.isVisible());
    QVERIFY(!p.dc().BooleanFestschreibenProgrammEnde);
    QCOMPARE(p.master.gezeigt, QStringList{Loeschen});
    // Only the deleted club's rows are gone; club 300001 remains.
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = 'AB 12ä'")), 0);
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = 'AB 12ä'")), 0);
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = '300001'")), 1);
  }

  void bestaetigungsfelderNehmenNurPassendes_data() {
    QTest::addColumn<bool>("verein");
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("erwartet");
    // The year field keeps only digits ("20a2 4" gives "2024"); the club field takes letters and
    // blanks, at most 10 characters, and drops characters it does not accept ("Ł12✓" gives "12").
    QTest::newRow("Jahr: nur Ziffern") << false << "20a2 4" << "2024";
    QTest::newRow("Verein: Buchstaben und Blanks") << true << "AB 12ä" << "AB 12ä";
    QTest::newRow("Verein: höchstens 10") << true << "12345678901" << "1234567890";
    QTest::newRow("Verein: nur Zeichensatz") << true << "Ł12✓" << "12";
  }
  void bestaetigungsfelderNehmenNurPassendes() {
    QFETCH(bool, verein);
    QFETCH(QString, getippt);
    QFETCH(QString, erwartet);
    Programm<> p;
    TForm_System_loeschen_Verein_Jahr& f = *p.master.Form_System_loeschen_Verein_Jahr;
    QLineEdit* feld = verein ? f.Edit_Vereinbestaetigung : f.EditjahrBestaetigung;
    // The dialog is not shown; the field's input rules apply on their own.
    tippen(feld, getippt);
    QCOMPARE(feld->text(), erwartet);
  }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestJahreGui)
#include "tst_jahre_gui.moc"
