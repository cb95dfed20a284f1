/*
 * Drives the journal tab of the main window end to end against a small in-memory club year,
 * asserting which report layout gets loaded, the period header written to the club record and the
 * messages raised. `vereinsjahrMitBuchungen` seeds the club, the year and four bookings; every
 * test then opens tab 2 through `MenuControl` before pressing a command. Dialogs that a command
 * opens modally are answered by lambdas queued on `master.antworten` before the command runs, so
 * the queue order must match the order in which the dialogs appear. `StringAbbruchSteuerung` is
 * the shared token through which a dialog reports which button closed it, and the tests read it
 * afterwards.
 */
#include "SkriptMaster.h"

#include "common/Formate.h"
#include "gui/common/MenueButton.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/Unit_Journal_Finanz_Journal.h"
#include "gui/reports/Unit_Journal_Finanz_Salden.h"
#include "gui/reports/Unit_Journal_Frame_Haupt.h"
#include "gui/reports/Unit_Journal_Sach_Journal.h"
#include "gui/reports/Unit_Journal_Sach_Salden.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "report/Seiten.h"
#include "reports/Berichtsaufruf.h"
#include "reports/Vorlagenablage.h"

#include <QApplication>
#include <QRadioButton>
#include <QStandardItemModel>

using namespace zv;
using namespace zv::test;

namespace {

// Club number used for every seeded row; `zeitraumkopf` repeats it literally in its SQL, so both
// must change together.
const QString Verein = QStringLiteral("4711");

// A club-year with bookings on two financial accounts, one of them reversed.
void vereinsjahrMitBuchungen(Programm<>& p, bool vier) {
  // The data connection carries the flags the report commands read: the four-area switch and the
  // business-year bounds set below.
  TForm_DataCon& dc = p.dc();
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = v.VERSION_RES = QStringLiteral("x");
  v.AKT_JAHR = 2024;
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  // `vier` decides between four and two club areas; templates such as `Salden_Sach_4_Gesamt.fr3`
  // versus `Salden_Sach_2_Gesamt.fr3` carry that number.
  dc.BooelanVierBereiche = vier;
  dc.WirtschaftsJahresbegin = QDate(2024, 1, 1);
  dc.WirtschaftsJahresende = QDate(2024, 12, 31);
  // Accounts 100 and 120 receive the financial side of the bookings below, and 999 takes the
  // opening amount.
  for (int nr : {100, 120, 200, 615, 999}) tabellen::einfuegen(dc.db(), konto(dc, nr, QString::number(nr)));
  auto buchen = [&](int fin, int gegen, double betrag, QDate d, bool storniert = false) {
    BuchungZeile b = buchung(dc, fin, gegen, betrag, d);
    // `I_BETRAG` is given the same value as `BETRAG`, so the income column and the amount agree
    // for every seeded row.
    b.I_BETRAG = b.BETRAG;
    if (storniert) b.STORNOSCHLUESSEL = 1;
    tabellen::einfuegen(dc.db(), b);
  };
  // The opening amount of 500 on 1 January lies before the 15 March start used in
  // `finanzjournalAbMaerz`, so it ends up only in the carried balance.
  buchen(100, 999, 500, {2024, 1, 1});
  buchen(100, 200, 40, {2024, 2, 1});
  buchen(100, 615, -12.5, {2024, 4, 1});
  // The only booking on account 120, and it is reversed; the financial-journal dialog still lists
  // 120, which gives the two accounts counted there.
  buchen(120, 615, -7, {2024, 5, 1}, true);
}

int seiten(TForm_Journal_Frame_Haupt* f) {
  // Yields 0 when the preview holds no page list at all, as happens after a missing template.
  return f->vorschau()->liste() ? int(f->vorschau()->liste()->seiten.size()) : 0;
}

std::string zeitraumkopf(Programm<>& p) {
  // Reads the period text written into `DEFCHAR1`; `IFNULL` maps an unwritten field to an empty
  // string, so a cancelled dialog compares equal to `std::string()`.
  return p.dc().db().execAndGet("SELECT IFNULL(DEFCHAR1, '') FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = '4711'").getString();
}

}  // namespace

class TestJournalGui : public QObject {
  Q_OBJECT
 private slots:
  // Opening the tab alone loads the empty layout, binds the data and fills the report columns of
  // the bookings.
  void reiterOeffnen() {
    Programm<> p;
    vereinsjahrMitBuchungen(p, true);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("leer.fr3"));
    QVERIFY(f->datenVerbunden());
    QCOMPARE(seiten(f), 1);
    // the report columns were filled on the way in
    QCOMPARE(p.u.zahl("SELECT BETRAG_EINNAHMEN FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 200"), 400000);
    // After unbinding, every command button of tab 2 must still be enabled, so a later command can
    // rebind.
    f->DisconnectData();
    QVERIFY(!f->datenVerbunden());
    for (MenueButton* b : p.master.befehle(2)) QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
  }

  // Eight rows: each of the four dialog commands is cancelled once with the cancel button and once
  // through the window frame.
  void abbrechenZeigtNichts_data() {
    QTest::addColumn<int>("befehl");
    QTest::addColumn<bool>("fensterrahmen");
    for (int i = 0; i < 4; ++i) {
      QTest::addRow("%d Abbrechen", i) << i << false;
      QTest::addRow("%d Fensterrahmen", i) << i << true;
    }
  }
  // A cancelled period dialog must leave the empty layout loaded and write no period header.
  void abbrechenZeigtNichts() {
    QFETCH(int, befehl);
    QFETCH(bool, fensterrahmen);
    Programm<> p;
    vereinsjahrMitBuchungen(p, true);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    // A journal token is set first so the test can see the cancel overwrite it with `Abbruch`.
    p.dc().StringAbbruchSteuerung = QStringLiteral("Journal_Finanz_0_Gesamt");
    p.master.antworten.enqueue([fensterrahmen](QDialog& d) {
      auto& j = static_cast<JournalZeitraumDialog&>(d);
      if (fensterrahmen) j.close();
      else j.CornerButtonAbbrechenClick();
    });
    // Indexed by the `befehl` column 0..3, in the same order as the buttons of the tab.
    void (TForm_Journal_Frame_Haupt::*befehle[])() = {
        &TForm_Journal_Frame_Haupt::SpeedButtonFinJournaleClick, &TForm_Journal_Frame_Haupt::SpeedButtonFinSaldenClick,
        &TForm_Journal_Frame_Haupt::SpeedButtonJSachJournaleClick, &TForm_Journal_Frame_Haupt::SpeedButtonSaldenSaldenClick};
    (f->*befehle[befehl])();
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Abbruch"));
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("leer.fr3"));
    QCOMPARE(zeitraumkopf(p), std::string());
  }

  void finanzjournalAbMaerz() {
    Programm<> p;
    vereinsjahrMitBuchungen(p, true);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    // Set to -1 so that a dialog that never appeared fails the later comparison with 2.
    int konten = -1;
    p.master.antworten.enqueue(als<TForm_Journal_Finanz_Journal>([&](TForm_Journal_Finanz_Journal& d) {
      QCOMPARE(d.EditZeitraumBis->text(), QStringLiteral("31.12.2024"));
      // the account of the reversed booking is listed too
      konten = int(d.StringGrid_KontenAuswahl->model()->rowCount());
      // Entering the field, typing the short form `1503` and leaving it expands to the full date
      // in the business year, 15.03.2024.
      d.EditZeitraumvonEnter();
      d.EditZeitraumvon->setText(QStringLiteral("1503"));
      d.EditZeitraumvonExit();
      QCOMPARE(d.EditZeitraumvon->text(), QStringLiteral("15.03.2024"));
      // "Without detail" plus "all accounts" selects the `Journal_Finanz_0_Gesamt_mit_Salden`
      // layout checked below.
      d.RadioButtonOhneDetail->setChecked(true);
      d.CornerButtonAlleKontenClick();
    }));
    f->SpeedButtonFinJournaleClick();
    QCOMPARE(p.master.gezeigt.last(), QStringLiteral("TForm_Journal_Finanz_Journal"));
    QCOMPARE(konten, 2);
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Journal_Finanz_0_Gesamt_mit_Salden"));
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("Journal_Finanz_0_Gesamt_mit_Salden.fr3"));
    QVERIFY(seiten(f) >= 1);
    QCOMPARE(zeitraumkopf(p), std::string("15.03.2024 bis 31.12.2024"));
    // `TOT_LINE` of the 1 April booking is 540 (500 + 40 from before the period), scaled to
    // 5400000.
    QCOMPARE(p.u.zahl("SELECT TOT_LINE FROM QELZV_BUCHUNGEN WHERE DATUM = '2024-04-01'"), 5400000);
    // After the −12.5 booking the running total is 540 − 12.5 = 527.5, i.e. 5275000.
    QCOMPARE(p.u.zahl("SELECT TOT_TOTAL FROM QELZV_BUCHUNGEN WHERE DATUM = '2024-04-01'"), 5275000);
  }

  // An impossible date typed into the end field is rejected with a single message, and the field
  // falls back to the year end.
  void falschesDatum() {
    Programm<> p;
    // With two club areas the subject journal loads the `_2_` variant, while the token still
    // carries `X`.
    vereinsjahrMitBuchungen(p, false);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    p.master.antworten.enqueue(als<TForm_Journal_Sach_Journal>([&](TForm_Journal_Sach_Journal& d) {
      // On entering, the field shows the short form `3112` of the stored 31.12.2024.
      d.EditZeitraumBisEnter();
      QCOMPARE(d.EditZeitraumBis->text(), QStringLiteral("3112"));
      // 31 February does not exist, so leaving the field reverts it and raises
      // `ZeitraumDatumsmeldung`.
      d.EditZeitraumBis->setText(QStringLiteral("3102"));
      d.EditZeitraumBisExit();
      QCOMPARE(d.EditZeitraumBis->text(), QStringLiteral("31.12.2024"));
      // Marking row 1 and pressing "marked account" leads to the single-account (`Einzel`) layout.
      d.StringGrid_KontenAuswahl->setCurrentIndex(d.StringGrid_KontenAuswahl->model()->index(1, 0));
      d.CornerButtonMarkiertesKtoClick();
    }));
    f->SpeedButtonJSachJournaleClick();
    QCOMPARE(p.meldungen().texte, QStringList{ZeitraumDatumsmeldung});
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Journal_Sach_X_Einzel"));
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("Journal_Sach_2_Einzel.fr3"));
  }

  // One financial and one subject balance list, each with a different area count, so the layout
  // name checks both the kind and the area number.
  void saldenlisten_data() {
    QTest::addColumn<bool>("finanz");
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<QString>("vorlage");
    QTest::newRow("Finanz vier") << true << true << "In den Finanzkonten Salden kann das Startdatum nicht geändert werden."
                                 << "Salden_Finanz_4_Gesamt.fr3";
    QTest::newRow("Sach zwei") << false << false << "In den Sachkonten Salden kann das Startdatum nicht geändert werden."
                               << "Salden_Sach_2_Gesamt.fr3";
  }
  // In the balance-list dialogs the start date is fixed: the field is read-only and entering it
  // only explains why.
  void saldenlisten() {
    QFETCH(bool, finanz);
    QFETCH(bool, vier);
    QFETCH(QString, meldung);
    QFETCH(QString, vorlage);
    Programm<> p;
    vereinsjahrMitBuchungen(p, vier);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    // Captures `p` so it can check inside the dialog that no message has been raised before the
    // start field is entered.
    p.master.antworten.enqueue([&p](QDialog& d) {
      auto& j = static_cast<JournalZeitraumDialog&>(d);
      QVERIFY(p.meldungen().texte.isEmpty());
      QVERIFY(j.EditZeitraumvon->isReadOnly());
      // Balance lists have no account grid; the pointer is null rather than hidden.
      QVERIFY(!j.StringGrid_KontenAuswahl);
      // Entering the read-only start field raises the one message that the caller compares after
      // the dialog closes.
      j.EditZeitraumvonEnter();
      QCOMPARE(j.EditZeitraumvon->text(), QStringLiteral("01.01.2024"));
      j.CornerButtonSaldenlisteClick();
    });
    // The dialog and its lambda are shared by both rows; only the opening command differs.
    if (finanz) f->SpeedButtonFinSaldenClick();
    else f->SpeedButtonSaldenSaldenClick();
    QCOMPARE(p.meldungen().texte, QStringList{meldung});
    QCOMPARE(f->geladeneVorlage(), vorlage);
    QCOMPARE(zeitraumkopf(p), std::string("01.01.2024 bis 31.12.2024"));
  }

  // By keyboard only: Enter in a date field moves on as Tab does, Tab leaves the account
  // grid, Enter runs the dialog's command.
  void journalPerTastatur() {
    // Needs a real active window, because focus changes and key clicks go through the event loop.
    Programm<> p;
    vereinsjahrMitBuchungen(p, true);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    p.master.antworten.enqueue(als<TForm_Journal_Finanz_Journal>([&](TForm_Journal_Finanz_Journal& d) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      // The account grid receives the initial focus when the dialog opens.
      QVERIFY(d.StringGrid_KontenAuswahl->hasFocus());
      QTest::keyClick(d.StringGrid_KontenAuswahl, Qt::Key_Down);
      QTest::keyClick(d.StringGrid_KontenAuswahl, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d.CornerButtonMarkiertesKto);
      // The `TabFocusReason` focus makes the field switch to its short form `0101` as a tabbed
      // entry would.
      d.EditZeitraumvon->setFocus(Qt::TabFocusReason);
      QCOMPARE(d.EditZeitraumvon->text(), QStringLiteral("0101"));
      d.EditZeitraumvon->selectAll();
      QTest::keyClicks(d.EditZeitraumvon, QStringLiteral("1503"));
      // Return must both expand the start date and move focus on to the end field.
      QTest::keyClick(d.EditZeitraumvon, Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), d.EditZeitraumBis);
      QCOMPARE(d.EditZeitraumvon->text(), QStringLiteral("15.03.2024"));
      // Enter on the keypad leaves the end field just as Return does, and the full date remains.
      QTest::keyClick(d.EditZeitraumBis, Qt::Key_Enter);
      QVERIFY(!d.EditZeitraumBis->hasFocus());
      QCOMPARE(d.EditZeitraumBis->text(), QStringLiteral("31.12.2024"));
      // Return on whatever now has focus runs the dialog's default command; no message may result.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }));
    f->SpeedButtonFinJournaleClick();
    QCOMPARE(p.meldungen().texte, QStringList());
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Journal_Finanz_X_Einzel_mit_Salden"));
    QCOMPARE(zeitraumkopf(p), std::string("15.03.2024 bis 31.12.2024"));
  }

  // Tabbing round a balance list's dialog passes the fixed start date without its message;
  // Enter shows the list.
  void saldenlistePerTastatur() {
    Programm<> p;
    vereinsjahrMitBuchungen(p, true);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    p.master.antworten.enqueue([](QDialog& dialog) {
      auto& d = static_cast<JournalZeitraumDialog&>(dialog);
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      // Twelve tab steps cycle through the dialog without ever stopping on the read-only start
      // field, so its message never fires.
      for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!d.EditZeitraumvon->hasFocus());
      }
      // Return on a radio button runs the dialog's command, which shows the subject balance list
      // with four areas.
      d.RadioButtonOhneDetail->setFocus(Qt::TabFocusReason);
      QTest::keyClick(d.RadioButtonOhneDetail, Qt::Key_Return);
    });
    f->SpeedButtonSaldenSaldenClick();
    QCOMPARE(p.meldungen().texte, QStringList());
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("Salden_Sach_4_Gesamt.fr3"));
  }

  // Year-end reports with two areas: the profit-and-loss layout loads the `_2` variant, while the
  // asset report has a single layout.
  void abschluesseUndHauptbuch() {
    Programm<> p;
    vereinsjahrMitBuchungen(p, false);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    // Runs straight away, without a period dialog, so no answer is queued.
    f->SpeedButtonGuVClick();
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("Abschluss_GuV_2.fr3"));
    f->SpeedButtonVermoegenClick();
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("Abschluss_Vermoegen.fr3"));
    // The cash-report button lives on the main window, yet it renders into the journal tab's
    // preview.
    QVERIFY(p.master.SpeedButtonKassenbericht->isEnabled());
    p.master.SpeedButtonKassenbericht->click();
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("Kassenbericht.fr3"));
    QCOMPARE(seiten(f), 1);
    QVERIFY(p.meldungen().texte.isEmpty());
    // The general ledger always adds the `HauptbuchHinweis` note before showing its pages.
    f->SpeedButtonHauptbuchClick();
    QCOMPARE(p.meldungen().texte, QStringList{berichte::HauptbuchHinweis});
    QCOMPARE(f->geladeneVorlage(), QStringLiteral("Hauptbuch.fr3"));
    QVERIFY(seiten(f) >= 1);
  }

  // The command shows the fingerprint a printout of the same books carries in its footer;
  // after a one-cent change the printout no longer matches.
  void fingerabdruckPruefen() {
    Programm<> p;
    vereinsjahrMitBuchungen(p, true);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    // Renders the asset report, whose last page footer carries the fingerprint line.
    f->SpeedButtonVermoegenClick();
    const bericht::Seite& letzte = f->vorschau()->liste()->seiten.back();
    // Collects the footer text after the 15-character prefix `Fingerabdruck: `; stays empty if no
    // footer line matches.
    QString ausdruck;
    for (const bericht::Primitiv& pr : letzte.prims)
      if (pr.band == bericht::BandArt::Seitenfuss && letzte.text(pr).startsWith(QLatin1String("Fingerabdruck: ")))
        ausdruck = letzte.text(pr).mid(15).toString();
    // The printed value must equal the fingerprint computed directly from the database for club
    // 4711, year 2024.
    QCOMPARE(ausdruck, jahresabschluss::fingerabdruck(p.dc().db(), Verein, 2024).text());
    QVERIFY(p.meldungen().texte.isEmpty());

    QVERIFY(p.master.SpeedButtonFingerabdruck->isEnabled());
    QString gefragt;
    // Starts as an empty answer: the command then just shows the current fingerprint in a message.
    std::optional<QString> antwort = QString();
    // Replaces the input prompt; the text it receives must contain the printed fingerprint.
    p.master.pruefwertAbfrage = [&](const QString& t) {
      gefragt = t;
      return antwort;
    };
    p.master.SpeedButtonFingerabdruck->click();
    QVERIFY(gefragt.contains(ausdruck));
    QCOMPARE(p.meldungen().texte.size(), 1);
    const QString meldung = p.meldungen().texte.first();
    QVERIFY2(meldung.contains(QStringLiteral("Vereins 4711, Buchungsjahr 2024")), qPrintable(meldung));
    QVERIFY2(meldung.contains(ausdruck), qPrintable(meldung));
    // Four bookings, counting the reversed one.
    QVERIFY(ausdruck.startsWith(QStringLiteral("4 Buchungen, Summe ")));

    // the value typed from the paper: it matches, also as the whole footer line
    const QString pruefwert = ausdruck.right(12);
    // The last twelve characters are accepted alone, with the full footer prefix, or in upper
    // case.
    for (const QString& eingabe : {pruefwert, QStringLiteral("Fingerabdruck: ") + ausdruck, pruefwert.toUpper()}) {
      antwort = eingabe;
      p.master.SpeedButtonFingerabdruck->click();
      QVERIFY2(p.meldungen().texte.last().startsWith(QStringLiteral("Der Fingerabdruck stimmt überein")), qPrintable(p.meldungen().texte.last()));
    }
    antwort = std::nullopt;  // cancelled: nothing more
    // A cancelled prompt adds no message, so the count must stay at `n`.
    const qsizetype n = p.meldungen().texte.size();
    p.master.SpeedButtonFingerabdruck->click();
    QCOMPARE(p.meldungen().texte.size(), n);

    // Moving the 40 booking by 100 changes the books, so the printed value no longer matches.
    p.dc().db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE GEGENKONTONUMMER = 200");
    antwort = QString();
    p.master.SpeedButtonFingerabdruck->click();
    // The empty answer now shows a fingerprint different from the printed one.
    QVERIFY2(!p.meldungen().texte.last().contains(ausdruck), qPrintable(p.meldungen().texte.last()));
    antwort = pruefwert;
    p.master.SpeedButtonFingerabdruck->click();
    QVERIFY2(p.meldungen().texte.last().startsWith(
                 QStringLiteral("Der Fingerabdruck stimmt nicht überein – die Buchungen wurden seit dem Ausdruck geändert.")),
             qPrintable(p.meldungen().texte.last()));
    // Input that is not a twelve-character value gets a format hint instead of a comparison.
    antwort = QStringLiteral("12/345");
    p.master.SpeedButtonFingerabdruck->click();
    QVERIFY(p.meldungen().texte.last().startsWith(QStringLiteral("Bitte geben Sie den zwölfstelligen Prüfwert ein")));
  }

  // A missing template is named and nothing shown, never the last report's layout.
  void fehlendeVorlageZeigtNichts() {
    Programm<> p;
    vereinsjahrMitBuchungen(p, true);
    p.master.MenuControl(2);
    TForm_Journal_Frame_Haupt* f = p.master.journalFrame;
    // Loads a report first, so the preview has earlier pages that must not survive the failed
    // load.
    f->SpeedButtonVermoegenClick();
    // With four areas the profit-and-loss report needs `Abschluss_GuV_4.fr3`; removing it from the
    // report path forces the missing-template branch.
    QVERIFY(QFile::remove(p.dc().StringBerichtsPfad + QStringLiteral("Abschluss_GuV_4.fr3")));
    f->SpeedButtonGuVClick();
    QCOMPARE(p.meldungen().texte,
             QStringList{berichte::vorlageFehltMeldung(QStringLiteral("Abschluss_GuV_4.fr3"), p.dc().StringBerichtsPfad)});
    // The failed load clears the preview: no pages, and no list object at all.
    QCOMPARE(seiten(f), 0);
    QVERIFY(!f->vorschau()->liste());
  }
};

QTEST_MAIN(TestJournalGui)
#include "tst_journal_gui.moc"
