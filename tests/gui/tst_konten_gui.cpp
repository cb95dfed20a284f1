// Chart maintenance, opening dialog and the two account pickers, and the loops of the
// main window that lead through them.
#include "SkriptMaster.h"
#include "accounts/Eroeffnung.h"
#include "accounts/Kontenwahl.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/KontenModel.h"
#include "gui/accounts/Kontenbefehle.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "gui/reports/Unit_Journal_Frame_Haupt.h"
#include "report/Seiten.h"
#include "gui/accounts/Unit_Buchung_FinKto_Wechsel.h"
#include "gui/accounts/Unit_Buchung_Konto_Anpassen.h"
#include "gui/accounts/Unit_Buchung_Konto_Auswaehlen.h"
#include "gui/accounts/Unit_Buchung_Konto_Eroeffnen.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/common/HilfePanel.h"
#include "gui/common/MenueButton.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>

using namespace zv;
using namespace zv::test;

namespace {

// Message expected when the start-up account choice is cancelled; the `\r` breaks are part of the
// compared text.
const QString Abbruchtext =
    QStringLiteral("Die Funktion wurde abgebrochen. \r\rDas Programm wird daher geschlossen. ");
// Object names of the dialogs; used both with `findChild` and as entries of `master.gezeigt`,
// which records each dialog as it is shown.
const QString FinKto = QStringLiteral("TForm_Buchung_FinKto_Wechsel");
const QString Eroeffnen = QStringLiteral("TForm_Buchung_Konto_Eroeffnen");
const QString Anpassen = QStringLiteral("TForm_Buchung_Konto_Anpassen");
const QString Auswaehlen = QStringLiteral("TForm_Buchung_Konto_Auswaehlen");
const QString Kontenplan = QStringLiteral("TForm_Journal_Drucken_Frei_1");
const QString Verein = QStringLiteral("300001");

// Builds the question raised when an account that is not yet opened is chosen for booking, with
// number and name as in the chart.
QString frageEroeffnen(const KontoZeile& k) {
  return QStringLiteral("Das Konto \"") + QString::number(k.KONTONUMMER) + QLatin1Char(' ') +
         k.KONTENBEZEICHNUNG + QStringLiteral("\" ist noch nicht eröffnet. Möchten Sie das Konto jetzt eröffnen?");
}

// Linear scan of column 0 for the account number; -1 when absent, which several tests use to prove
// an account is not offered.
int zeileVon(const QAbstractItemModel* m, int nummer) {
  for (int r = 0; r < m->rowCount(); ++r)
    if (m->index(r, 0).data().toInt() == nummer) return r;
  return -1;
}

// A missing number fails the test through `QVERIFY2` and returns before selecting anything.
void markieren(QTableView* g, int nummer) {
  const int r = zeileVon(g->model(), nummer);
  QVERIFY2(r >= 0, qPrintable(QString::number(nummer)));
  g->selectRow(r);
}

// First number in `von`..`bis` that is not yet in the model; -1 when the whole range is taken.
int freieNummer(const QAbstractItemModel* m, int von, int bis) {
  for (int n = von; n <= bis; ++n)
    if (zeileVon(m, n) < 0) return n;
  return -1;
}

// Every text of the chart report the window prepared.
QString berichtstext(TForm_Journal_Drucken_Frei_1& f) {
  // Joins the texts of every page with newlines; empty when the preview holds no list.
  QString t;
  if (const auto l = f.vorschau()->liste())
    for (const auto& seite : l->seiten) t += seite.texte + QLatin1Char('\n');
  return t;
}

// Collects column `s` as text for every row, e.g. the account names in column 1.
QStringList spalte(const QAbstractItemModel* m, int s) {
  QStringList l;
  for (int r = 0; r < m->rowCount(); ++r) l << m->index(r, s).data().toString();
  return l;
}

// Picker: mark the account and press the book button.
Antwort bebuchen(int nummer, QString* titel = nullptr) {
  // Captures by value, so the answer may outlive the caller's locals; the title pointer is
  // optional and filled before the row is marked.
  return als<TForm_Buchung_FinKto_Wechsel>([=](TForm_Buchung_FinKto_Wechsel& f) {
    if (titel) *titel = f.TextTopic1();
    markieren(f.StringGrid_Konten, nummer);
    f.CornerButtonBebuchen->click();
  });
}

Antwort betragEingeben(const QString& betrag) {
  // Types the amount into the opening dialog and confirms with OK.
  return als<TForm_Buchung_Konto_Eroeffnen>([=](TForm_Buchung_Konto_Eroeffnen& f) {
    eintippen(f.EditEroeffnungssaldo, betrag);
    f.CornerButtonOK->click();
  });
}

// A club of the program's own template, loaded through the start-up flow: with no
// booking the welcome panel shows.
struct Geladen : Programm<> {
  // With `starten_` false only the club is created, so a test can add data before running the
  // start-up flow itself.
  explicit Geladen(bool starten_ = true) {
    vereinAnlegen(dc(), QStringLiteral("Turnverein 1899"), Verein, false);
    if (!starten_) return;
    // Answers the club-change dialog of the start-up flow with the club number and the role text.
    master.antworten << laden(Verein, QStringLiteral("Kassenwart"));
    starten();
    // Messages and the shown-dialog list from start-up are cleared, so each test sees only what
    // its own actions produce.
    meldungen().texte.clear();
    master.gezeigt.clear();
  }
  // Read again from the database on every call, so status and names reflect the latest writes.
  QList<KontoZeile> finanzkonten() { return FinanzkontenMitStatus(dc()); }
  // Throws through `at` if the chart has fewer than two financial accounts.
  int erstesFinanzkonto() { return finanzkonten().at(0).KONTONUMMER; }
  int zweitesFinanzkonto() { return finanzkonten().at(1).KONTONUMMER; }
  qint64 zahl(const QString& sql) { return u.zahl(sql); }
  // Empty string when the account is not a financial account.
  QString status(int konto) {
    for (const KontoZeile& k : finanzkonten())
      if (k.KONTONUMMER == konto) return k.STATUS;
    return {};
  }
  // Opening bookings written through core, as if the user had opened the accounts.
  void eroeffnen(int konto, double betrag) {
    // Writes the opening for the matching financial account with its chart name; a number that is
    // no financial account writes nothing.
    for (const KontoZeile& k : finanzkonten())
      if (k.KONTONUMMER == konto) Kontoeroeffnung(dc(), konto, k.KONTENBEZEICHNUNG, betrag);
  }
  // Key of the account's opening booking against 999 that is not reversed; it is passed to the
  // opening dialog in the change and reversal modes.
  qint64 eroeffnungsbuchung(int konto) {
    return zahl(QStringLiteral("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 999 AND "
                               "STORNOSCHLUESSEL IS NULL AND FINANZKONTONUMMER = %1")
                    .arg(konto));
  }
};

}  // namespace

class TestKontenGui : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test: a modal dialog left over from an earlier test would swallow the next
  // answers.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  // --- the dialogs themselves

  void dialogeSehenAusWieVorgesehen_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("groesse");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("hilfetitel");
    QTest::newRow("Kontenplan verwalten") << Anpassen << QSize(769, 498) << "QEL Belvoro" << "Kontenplan verwalten";
    QTest::newRow("Eröffnung") << Eroeffnen << QSize(574, 239) << "QEL Belvoro" << "Eröffnungssaldo eingeben";
    QTest::newRow("Finanzkonten") << FinKto << QSize(751, 427) << " " << "Finanzkonten wechseln";
    QTest::newRow("Gegenkonto") << Auswaehlen << QSize(751, 432) << "QEL Belvoro" << "Gegenkonto auswählen";
  }
  // Each dialog has a fixed size (minimum equals maximum), its window title and a help panel with
  // a title and non-empty text.
  void dialogeSehenAusWieVorgesehen() {
    QFETCH(QString, dialog);
    QFETCH(QSize, groesse);
    QFETCH(QString, titel);
    QFETCH(QString, hilfetitel);
    Programm<> p;
    auto* d = p.master.findChild<QDialog*>(dialog);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), titel);
    QCOMPARE(d->size(), groesse);
    QCOMPARE(d->minimumSize(), d->maximumSize());
    auto* hilfe = d->findChild<HilfePanel*>();
    QVERIFY(hilfe);
    QCOMPARE(hilfe->titel(), hilfetitel);
    QVERIFY(!hilfe->texte().isEmpty());
  }

  // Three grids share one layout; the rows differ in caption, third column, its minimum width and
  // the visible buttons in order.
  void kontengitter_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("ueberschrift");
    QTest::addColumn<QString>("dritte");
    QTest::addColumn<int>("dritteBreite");
    QTest::addColumn<QStringList>("knoepfe");
    QTest::newRow("Kontenplan verwalten")
        << Anpassen << "Liste der Konten" << "Bereich" << 140
        << QStringList{"Neues Konto anlegen", "Kontenbezeichnung ändern", "Konto löschen", "Kontenplan drucken",
                       "Beenden"};
    QTest::newRow("Finanzkonten") << FinKto << "Liste der Finanzkonten" << "Status" << 100
                                  << QStringList{"Finanzkonto bebuchen / eröffnen", "Kontenplan anpassen",
                                                 "Kontenplan drucken", "Abbrechen"};
    QTest::newRow("Gegenkonto") << Auswaehlen << "Kontenliste" << "Status" << 100
                                << QStringList{"Gegenkonto übernehmen", "Finanzkonto eröffnen",
                                               "Kontenplan anpassen", "Kontenplan drucken", "Abbrechen"};
  }
  // `KontenLesen(false)` fills the counter-account picker, whose grid would otherwise be empty.
  void kontengitter() {
    QFETCH(QString, dialog);
    QFETCH(QString, ueberschrift);
    QFETCH(QString, dritte);
    QFETCH(int, dritteBreite);
    QFETCH(QStringList, knoepfe);
    Geladen p;
    p.master.Form_Buchung_Konto_Auswaehlen->KontenLesen(false);
    auto* d = p.master.findChild<QDialog*>(dialog);
    auto* g = d->findChild<QTableView*>(QStringLiteral("StringGrid_Konten"));
    // Checks the model's consistency for as long as the tester lives, reporting through QtTest.
    QAbstractItemModelTester tester(g->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    d->show();
    QVERIFY(g->model()->rowCount() > 0);
    // Looks for a label whose text is the caption; the first check only guards against a dialog
    // without labels.
    QVERIFY(d->findChild<QLabel*>() && [&] {
      for (const QLabel* l : d->findChildren<QLabel*>())
        if (l->text() == ueberschrift) return true;
      return false;
    }());
    QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nummer"));
    QCOMPARE(g->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Bezeichnung"));
    QCOMPARE(g->model()->headerData(2, Qt::Horizontal).toString(), dritte);
    QCOMPARE(g->columnWidth(1), 220);
    QVERIFY(g->columnWidth(2) >= dritteBreite);
    QCOMPARE(g->rowHeight(0), 21);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(g->showGrid());
    // The first two header cells are dark red, the third is not.
    const QImage kopf = g->horizontalHeader()->grab().toImage();
    QCOMPARE(kopf.pixelColor(g->columnWidth(0) / 2, 2), QColor(0x8B, 0x00, 0x00));
    QCOMPARE(kopf.pixelColor(g->columnWidth(0) + 200, 2), QColor(0x8B, 0x00, 0x00));
    QVERIFY(kopf.pixelColor(g->columnWidth(0) + 220 + 30, 2) != QColor(0x8B, 0x00, 0x00));
    QStringList texte;
    // Only visible buttons count, so buttons of hidden panels do not enter the list.
    for (const QPushButton* b : d->findChildren<QPushButton*>())
      if (b->isVisible()) texte << b->text();
    QCOMPARE(texte, knoepfe);
    d->hide();
  }

  // --- the financial-account loop from the welcome panel

  void willkommenEroeffnenUndBebuchen() {
    // From the welcome panel: pick the first account, agree to open it, enter 1500,00, and then
    // pick it again from the picker that opens a second time.
    Geladen p;
    QVERIFY(p.master.Rect_Start->isVisible());
    const KontoZeile erstes = p.finanzkonten().at(0);
    QString titelBeimZeigen, statusBeimZweiten;
    // The single `true` answers the "open it now?" question.
    p.meldungen().antworten << true;
    p.master.antworten << bebuchen(erstes.KONTONUMMER, &titelBeimZeigen)
                       << als<TForm_Buchung_Konto_Eroeffnen>([&](TForm_Buchung_Konto_Eroeffnen& f) {
                            QCOMPARE(f.hilfe->titel(), QStringLiteral("Eröffnungssaldo eingeben"));
                            QCOMPARE(f.TextKontoNr->text(), QStringLiteral("Eröffnungssaldo für Konto:"));
                            QCOMPARE(f.TextKontoBezeichnung->text(),
                                     QString::number(erstes.KONTONUMMER) + QLatin1Char(' ') + erstes.KONTENBEZEICHNUNG);
                            QCOMPARE(f.EditEroeffnungssaldo->text(), QStringLiteral("0"));
                            betragEingeben(QStringLiteral("1500,00"))(f);
                          })
                       << als<TForm_Buchung_FinKto_Wechsel>([&](TForm_Buchung_FinKto_Wechsel& f) {
                            statusBeimZweiten = f.kontenModel()->index(
                                zeileVon(f.kontenModel(), erstes.KONTONUMMER), 2).data().toString();
                            bebuchen(erstes.KONTONUMMER)(f);
                          });
    // Three dialogs in order: picker, opening, picker; the queued answers are consumed in that
    // sequence.
    p.master.CornerButton_StartFiKo->click();
    QCOMPARE(p.master.gezeigt, (QStringList{FinKto, Eroeffnen, FinKto}));
    QCOMPARE(p.meldungen().texte, QStringList{frageEroeffnen(erstes)});
    // The picker is titled "auswählen" while it is shown, and has been retitled to "wechseln" by
    // the time the loop ends.
    QCOMPARE(titelBeimZeigen, QStringLiteral("Finanzkonto auswählen"));
    QCOMPARE(p.master.Form_Buchung_FinKto_Wechsel->TextTopic1(), QStringLiteral("Finanzkonto wechseln"));
    QCOMPARE(statusBeimZweiten, QStringLiteral("eröffnet"));
    // The opening booking and the status are written; the tab view shows the account.
    QCOMPARE(p.zahl(QStringLiteral("SELECT BETRAG FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 999 AND "
                                   "FINANZKONTONUMMER = %1").arg(erstes.KONTONUMMER)),
             qint64(15000000));
    QCOMPARE(p.status(erstes.KONTONUMMER), QStringLiteral("eröffnet"));
    QCOMPARE(p.dc().IntegerAktFinKto, erstes.KONTONUMMER);
    QCOMPARE(p.dc().StringAktFinKtoBez, erstes.KONTENBEZEICHNUNG);
    QVERIFY(!p.master.Rect_Start->isVisible());
    QVERIFY(p.master.RectTabMain->isVisible());
    QVERIFY(p.master.buchungFrame->isVisible());
    // The loop ends on tab 1 with the booking list holding the one opening booking.
    QCOMPARE(p.master.aktiverReiter(), 1);
    QCOMPARE(p.master.buchungFrame->liste().zeilen.size(), 1);
  }

  // The picker's maintenance button opens chart maintenance; printing from there shows the chart
  // window, and closing it returns to the picker.
  void willkommenKontenplanUndAnzeigen() {
    Geladen p;
    QStringList imFenster, imPicker;
    // `knopf` answers the first picker by pressing that button; the later lambdas answer
    // maintenance, the chart window and the second picker.
    p.master.antworten
        << knopf("CornerButtonKontenVerwalten")
        << als<TForm_Buchung_Konto_Anpassen>([](TForm_Buchung_Konto_Anpassen& f) {
             f.CornerButtonKtoNeuesKonto->click();
             eintippen(f.EditNeuesKontoNummer, QStringLiteral("150"));
             eintippen(f.EditNeuesKontoBezeichnung, QStringLiteral("Sparbuch Jugend"));
             f.CornerButtonNeuesKontoSpeichern->click();
             f.CornerButtonKontenplandrucken->click();
           })
        << als<TForm_Journal_Drucken_Frei_1>([&](TForm_Journal_Drucken_Frei_1& f) {
             imFenster = QStringList{berichtstext(f)};
             f.SpeedButtonCloseClick();
           })
        << als<TForm_Buchung_FinKto_Wechsel>([&](TForm_Buchung_FinKto_Wechsel& f) {
             imPicker = spalte(f.kontenModel(), 1);
             f.CornerButtonAbbrechen->click();
           });
    p.master.CornerButton_StartFiKo->click();
    QCOMPARE(p.master.gezeigt, (QStringList{FinKto, Anpassen, Kontenplan, FinKto}));
    // Written when maintenance closed, so both the chart window and the picker show it.
    QVERIFY(imFenster.join(QString()).contains(QStringLiteral("Sparbuch Jugend")));
    QVERIFY(imPicker.contains(QStringLiteral("Sparbuch Jugend")));
    // A new account starts as not opened, so the welcome panel remains and no booking exists.
    QCOMPARE(p.status(150), QStringLiteral("nicht eröffnet"));
    QCOMPARE(p.meldungen().texte, QStringList());
    QVERIFY(p.master.Rect_Start->isVisible());
    QVERIFY(!p.master.RectTabMain->isVisible());
  }

  void willkommenAbgebrochen_data() {
    QTest::addColumn<QString>("wie");
    QTest::newRow("Abbrechen") << "knopf";
    QTest::newRow("Schließfeld") << "schliessfeld";
    QTest::newRow("Eröffnung abgelehnt, dann Abbrechen") << "nein";
  }
  // Cancelling or closing the picker returns to the welcome panel without writing; in the "nein"
  // row the opening question is declined first.
  void willkommenAbgebrochen() {
    QFETCH(QString, wie);
    Geladen p;
    const KontoZeile erstes = p.finanzkonten().at(0);
    p.master.antworten << als<TForm_Buchung_FinKto_Wechsel>([&](TForm_Buchung_FinKto_Wechsel& f) {
      if (wie == QLatin1String("nein")) {
        // No answer is queued on `meldungen`, so the opening question is declined.
        bebuchen(erstes.KONTONUMMER)(f);
        QVERIFY(f.isVisible());  // "Nein" leaves the picker open on the account
        QCOMPARE(f.StringGrid_Konten->currentIndex().row(), zeileVon(f.kontenModel(), erstes.KONTONUMMER));
      }
      if (wie == QLatin1String("schliessfeld")) f.close();
      else f.CornerButtonAbbrechen->click();
    });
    p.master.CornerButton_StartFiKo->click();
    QCOMPARE(p.master.gezeigt, QStringList{FinKto});
    QCOMPARE(p.meldungen().texte,
             wie == QLatin1String("nein") ? QStringList{frageEroeffnen(erstes)} : QStringList());
    // Cancel and the window frame leave the same token.
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("FinKto_Wechsel_Abbrechen"));
    QVERIFY(p.master.isVisible());
    QVERIFY(p.master.Rect_Start->isVisible());
    QVERIFY(!p.master.RectTabMain->isVisible());
    // No booking may exist afterwards, not even an opening.
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN")), 0);
  }

  // --- the loop while a club with bookings but without a chosen account is loaded

  void startOhneFinanzkonto_data() {
    QTest::addColumn<QString>("wie");
    QTest::newRow("Abbrechen") << "knopf";
    QTest::newRow("Schließfeld") << "schliessfeld";
    QTest::newRow("Bebuchen") << "bebuchen";
  }
  // A club with bookings but no current financial account sends start-up into the picker; any
  // ending other than booking closes the program.
  void startOhneFinanzkonto() {
    QFETCH(QString, wie);
    Geladen p(false);
    // A booking without a financial account leaves no account to start with.
    vereinsjahr(p.dc(), Verein, 2024);
    // Financial account 0 is no account, so this booking leaves none to start with.
    tabellen::einfuegen(p.dc().db(), buchung(p.dc(), 0, 999, 1.0, QDate(2024, 1, 1)));
    const int zweites = p.zweitesFinanzkonto();
    // Opening the second account gives the `bebuchen` row an opened account to choose.
    p.eroeffnen(zweites, 80.0);
    // Clearing the loaded club makes `starten` show the club-change dialog answered by `laden`.
    p.dc().StringAktVereinsNummer.clear();
    QString titel;
    p.master.antworten << laden(Verein, QStringLiteral("Kassenwart"))
                       << als<TForm_Buchung_FinKto_Wechsel>([&](TForm_Buchung_FinKto_Wechsel& f) {
                            titel = f.TextTopic1();
                            // The picker starts on row 0, since no current account exists to
                            // preselect.
                            QCOMPARE(f.StringGrid_Konten->currentIndex().row(), 0);
                            if (wie == QLatin1String("bebuchen")) bebuchen(zweites)(f);
                            else if (wie == QLatin1String("schliessfeld")) f.close();
                            else f.CornerButtonAbbrechen->click();
                          });
    p.starten();
    QCOMPARE(p.master.gezeigt, (QStringList{QStringLiteral("TForm_System_Verein_wechseln"), FinKto}));
    QCOMPARE(titel, QStringLiteral("Finanzkonto auswählen"));
    if (wie == QLatin1String("bebuchen")) {
      QVERIFY(p.master.isVisible());
      QVERIFY(p.meldungen().texte.isEmpty());
      QCOMPARE(p.dc().IntegerAktFinKto, zweites);
      QCOMPARE(p.master.aktiverReiter(), 1);
      // The window title ends with the loaded club's name after a successful choice.
      QVERIFY(p.master.windowTitle().endsWith(QStringLiteral(" / Geladener Verein: Turnverein 1899")));
      return;
    }
    // Polls until the main window has closed.
    QTRY_VERIFY(!p.master.isVisible());
    QCOMPARE(p.meldungen().texte, QStringList{Abbruchtext});
    // The cancelled start must leave this flag false.
    QVERIFY(!p.dc().BooleanFestschreibenProgrammEnde);
  }

  // --- the picker's own buttons

  void bebuchenPerKnopfEnterDoppelklick_data() {
    QTest::addColumn<QString>("wie");
    QTest::newRow("Knopf") << "knopf";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Eingabetaste Ziffernblock") << "enter-ziffernblock";
    QTest::newRow("Doppelklick") << "doppelklick";
  }
  // Four ways to confirm the marked row in the picker must all close it with the booking token and
  // switch the current account.
  void bebuchenPerKnopfEnterDoppelklick() {
    QFETCH(QString, wie);
    Geladen p;
    const int erstes = p.erstesFinanzkonto();
    const int zweites = p.zweitesFinanzkonto();
    p.eroeffnen(erstes, 10.0);
    p.eroeffnen(zweites, 20.0);
    // Makes the first account current, so the picker should open on its row.
    p.dc().IntegerAktFinKto = erstes;
    TForm_Buchung_FinKto_Wechsel& f = *p.master.Form_Buchung_FinKto_Wechsel;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Starts on the current account.
    QCOMPARE(f.StringGrid_Konten->currentIndex().row(), zeileVon(f.kontenModel(), erstes));
    // Showing the picker presets the cancel token; only a confirming action replaces it.
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("FinKto_Wechsel_Abbrechen"));
    markieren(f.StringGrid_Konten, zweites);
    const int r = zeileVon(f.kontenModel(), zweites);
    if (wie == QLatin1String("knopf")) {
      f.CornerButtonBebuchen->click();
    } else if (wie == QLatin1String("enter")) {
      QTest::keyClick(f.StringGrid_Konten, Qt::Key_Return);
    } else if (wie == QLatin1String("enter-ziffernblock")) {
      QTest::keyClick(f.StringGrid_Konten, Qt::Key_Enter, Qt::KeypadModifier);
    } else {
      // A single click at the centre of the name cell precedes the double click, so the clicked
      // row is the marked one.
      const QPoint mitte = f.StringGrid_Konten->visualRect(f.kontenModel()->index(r, 1)).center();
      QTest::mouseClick(f.StringGrid_Konten->viewport(), Qt::LeftButton, {}, mitte);
      QTest::mouseDClick(f.StringGrid_Konten->viewport(), Qt::LeftButton, {}, mitte);
    }
    QVERIFY(!f.isVisible());
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("FinKto_Wechsel_Kto_Bebuchen"));
    QCOMPARE(p.dc().IntegerAktFinKto, zweites);
    QVERIFY(p.meldungen().texte.isEmpty());
  }

  void pickerKnoepfeSetzenToken_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("knopfName");
    QTest::addColumn<QString>("token");
    QTest::newRow("Finanzkonten: Kontenplan anpassen")
        << FinKto << "CornerButtonKontenVerwalten" << "FinKto_Wechsel_Kontenplan_Anpassen";
    QTest::newRow("Finanzkonten: Kontenplan drucken")
        << FinKto << "CornerButtonKontenplanDrucken" << "Kontenplan anzeigen";
    QTest::newRow("Finanzkonten: Abbrechen") << FinKto << "CornerButtonAbbrechen" << "FinKto_Wechsel_Abbrechen";
    QTest::newRow("Gegenkonto: Kontenplan anpassen")
        << Auswaehlen << "CornerButtonKontenVerwalten" << "Kontenplan verwalten";
    QTest::newRow("Gegenkonto: Kontenplan drucken") << Auswaehlen << "CornerButtonDrucken" << "Kontenplan anzeigen";
    QTest::newRow("Gegenkonto: Abbrechen") << Auswaehlen << "CornerButtonAbbrechen" << "Konto_Auswaelen_Abbrechen";
    QTest::newRow("Kontenplan verwalten: Kontenplan drucken")
        << Anpassen << "CornerButtonKontenplandrucken" << "Kontenplan anzeigen";
    QTest::newRow("Kontenplan verwalten: Beenden")
        << Anpassen << "CornerButtonAbbrechen" << "Kontenplan verwalten beenden";
    QTest::newRow("Eröffnung: Abbrechen") << Eroeffnen << "CornerButtonAbbrechen" << "Konto_Eroeffnen_Abbrechen";
  }
  // The token is preset to `vorher`, so each row proves its button writes its own token and hides
  // the dialog.
  void pickerKnoepfeSetzenToken() {
    QFETCH(QString, dialog);
    QFETCH(QString, knopfName);
    QFETCH(QString, token);
    Geladen p;
    p.master.Form_Buchung_Konto_Auswaehlen->KontenLesen(false);
    auto* d = p.master.findChild<QDialog*>(dialog);
    p.dc().StringAbbruchSteuerung = QStringLiteral("vorher");
    d->show();
    d->findChild<QPushButton*>(knopfName)->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(p.dc().StringAbbruchSteuerung, token);
  }

  // --- the opening dialog

  void betragsfeldBeimVerlassen_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("danach");
    QTest::addColumn<QStringList>("meldungen");
    QTest::newRow("Minus hinten") << "250-" << "-250" << QStringList();
    QTest::newRow("Nachkommastellen") << "150,50" << "150,5" << QStringList();
    QTest::newRow("gerundet") << "0,025" << "0,02" << QStringList();
    QTest::newRow("kein Wert") << "abc" << "" << QStringList{"\"abc\" ist kein gültiger Wert, bitte korregieren Sie Ihre Eingabe."};
    QTest::newRow("Punkt als Komma") << "1.5" << "1,5" << QStringList();
    QTest::newRow("Punkt und Komma") << "1.500,00" << ""
                                     << QStringList{"\"1.500,00\" ist kein gültiger Wert, bitte korregieren Sie Ihre Eingabe."};
    QTest::newRow("zu groß") << "10000000000" << ""
                             << QStringList{"Der Betrag ist zu groß. Beträge dürfen höchstens 9.999.999.999,99 € betragen."};
  }
  // The amount is normalised when the field is left by Tab; invalid or too large input empties it
  // and raises one message.
  void betragsfeldBeimVerlassen() {
    QFETCH(QString, eingabe);
    QFETCH(QString, danach);
    QFETCH(QStringList, meldungen);
    Geladen p;
    TForm_Buchung_Konto_Eroeffnen& f = *p.master.Form_Buchung_Konto_Eroeffnen;
    p.dc().IntegerUebergabeKto = p.erstesFinanzkonto();
    f.show();
    // The Tab key only moves focus in the active window, so the test waits until the dialog is
    // active.
    QApplication::setActiveWindow(&f);
    QTRY_VERIFY(f.isActiveWindow());
    eintippen(f.EditEroeffnungssaldo, eingabe);
    // Leaving the field with the tab key.
    QTest::keyClick(f.EditEroeffnungssaldo, Qt::Key_Tab);
    QVERIFY(!f.EditEroeffnungssaldo->hasFocus());
    QCOMPARE(f.EditEroeffnungssaldo->text(), danach);
    QCOMPARE(p.meldungen().texte, meldungen);
    // Cancelling writes nothing and asks nothing more.
    f.CornerButtonAbbrechen->click();
    QCOMPARE(p.meldungen().texte, meldungen);
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN")), 0);
  }

  // OK with text that is not an amount keeps the dialog open, raises the same message as leaving
  // the field, and writes nothing.
  void okOhneGueltigenBetragBleibtOffen() {
    Geladen p;
    TForm_Buchung_Konto_Eroeffnen& f = *p.master.Form_Buchung_Konto_Eroeffnen;
    p.dc().IntegerUebergabeKto = p.erstesFinanzkonto();
    f.show();
    f.EditEroeffnungssaldo->setText(QStringLiteral("zwölf"));
    f.CornerButtonOKClick();
    QVERIFY(f.isVisible());
    QCOMPARE(p.meldungen().texte,
             QStringList{"\"zwölf\" ist kein gültiger Wert, bitte korregieren Sie Ihre Eingabe."});
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN")), 0);
    // Closes the dialog so that `init` of the next test finds no modal window.
    f.CornerButtonAbbrechenClick();
  }

  void okJeModus_data() {
    QTest::addColumn<QString>("modus");
    QTest::addColumn<QString>("hilfetitel");
    QTest::addColumn<qint64>("zeilen");  // bookings of the account afterwards
    QTest::newRow("Eröffnung") << "Eröffnung" << "Eröffnungssaldo eingeben" << qint64(1);
    QTest::newRow("Ändern") << "Ändern" << "Eröffnungssaldo ändern" << qint64(1);
    QTest::newRow("Stornierung") << "Stornierung" << "Eröffnungssaldo korrigieren" << qint64(3);
  }
  // The opening dialog runs in three modes, set through `StringStatusEroeffnen`: a first opening,
  // a change, or a correction.
  void okJeModus() {
    QFETCH(QString, modus);
    QFETCH(QString, hilfetitel);
    QFETCH(qint64, zeilen);
    Geladen p;
    const KontoZeile konto = p.finanzkonten().at(0);
    TForm_Buchung_Konto_Eroeffnen& f = *p.master.Form_Buchung_Konto_Eroeffnen;
    // Set before `show`, because the help title shown depends on the mode.
    f.StringStatusEroeffnen = modus;
    if (modus == QStringLiteral("Eröffnung")) {
      p.dc().IntegerUebergabeKto = konto.KONTONUMMER;
      p.dc().StringUebergabeKtoBezeichnung = konto.KONTENBEZEICHNUNG;
    } else {
      // The change and correction modes need an existing opening, whose key, label and amount are
      // handed over through `EroeffnungsbuchungSetzen`.
      p.eroeffnen(konto.KONTONUMMER, 100.0);
      f.EroeffnungsbuchungSetzen(p.eroeffnungsbuchung(konto.KONTONUMMER), QStringLiteral("Konto aus der Liste"),
                                 QStringLiteral("100"));
    }
    f.show();
    QCOMPARE(f.hilfe->titel(), hilfetitel);
    QCOMPARE(f.TextKontoNr->text(), QStringLiteral("Eröffnungssaldo für Konto:"));
    if (modus != QStringLiteral("Eröffnung")) {
      QCOMPARE(f.TextKontoBezeichnung->text(), QStringLiteral("Konto aus der Liste"));
      QCOMPARE(f.EditEroeffnungssaldo->text(), QStringLiteral("100"));
    }
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Konto_Eroeffnen_Abbrechen"));
    // `80-` becomes −80, stored as −800000 on the one booking of the account that is not reversed.
    eintippen(f.EditEroeffnungssaldo, QStringLiteral("80-"));
    f.CornerButtonOK->click();
    QVERIFY(!f.isVisible());
    // OK leaves the cancel token in place; success shows in the amount field, the status and the
    // bookings instead.
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Konto_Eroeffnen_Abbrechen"));
    QCOMPARE(f.FloatEroeffnungsbetrag, -80.0);
    QCOMPARE(p.status(konto.KONTONUMMER), QStringLiteral("eröffnet"));
    const QString vomKonto = QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = %1").arg(konto.KONTONUMMER);
    // The correction mode leaves three bookings on the account, the others one.
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*)") + vomKonto), zeilen);
    QCOMPARE(p.zahl(QStringLiteral("SELECT BETRAG") + vomKonto + QStringLiteral(" AND STORNOSCHLUESSEL IS NULL")),
             qint64(-800000));
    QVERIFY(p.meldungen().texte.isEmpty());
  }

  // --- chart maintenance

  void kontenplanSchreibtBeiJedemSchliessen_data() {
    QTest::addColumn<QString>("wie");
    QTest::addColumn<QString>("token");
    QTest::newRow("Beenden") << "beenden" << "Kontenplan verwalten beenden";
    QTest::newRow("Kontenplan drucken") << "drucken" << "Kontenplan anzeigen";
    QTest::newRow("Schließfeld") << "schliessfeld" << "Kontenplan verwalten beenden";
    QTest::newRow("Escape") << "escape" << "Kontenplan verwalten beenden";
  }
  // Every way of closing maintenance writes the pending new, renamed and deleted accounts at that
  // moment, and not before.
  void kontenplanSchreibtBeiJedemSchliessen() {
    QFETCH(QString, wie);
    QFETCH(QString, token);
    Geladen p;
    TForm_Buchung_Konto_Anpassen& f = *p.master.Form_Buchung_Konto_Anpassen;
    // Counts the stored chart rows below 999.
    const auto anzahl = [&] {
      return p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER < 999"));
    };
    const qint64 vorher = anzahl();
    f.show();
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Kontenplan verwalten beenden"));
    QVERIFY(!f.PanelNeuesKonto->isVisible());
    QVERIFY(!f.PanelBezeichnungAendern->isVisible());
    QCOMPARE(f.kontenModel()->rowCount(), vorher);
    // A new account, a renamed one and a deleted one, all pending until the close.
    const int zuLoeschen = f.kontenModel()->index(f.kontenModel()->rowCount() - 1, 0).data().toInt();
    const int neu = freieNummer(f.kontenModel(), 600, 998);
    f.CornerButtonKtoNeuesKonto->click();
    eintippen(f.EditNeuesKontoNummer, QString::number(neu));
    eintippen(f.EditNeuesKontoBezeichnung, QStringLiteral("Übungsleiter"));
    f.CornerButtonNeuesKontoSpeichern->click();
    QVERIFY(!f.PanelNeuesKonto->isVisible());
    f.StringGrid_Konten->selectRow(0);
    const int umbenannt = f.kontenModel()->index(0, 0).data().toInt();
    f.CornerButtonKontoAendern->click();
    eintippen(f.DBEditNeueBezeichnung, QStringLiteral("Barkasse Süd"));
    f.CornerButtonBezeichnungAendernOK->click();
    markieren(f.StringGrid_Konten, zuLoeschen);
    // `true` confirms the delete question, which becomes the only message.
    p.meldungen().antworten << true;
    f.CornerButtonKontoloeschen->click();
    // Still unchanged in the database: the changes wait in the dialog's model.
    QCOMPARE(anzahl(), vorher);

    if (wie == QLatin1String("beenden")) f.CornerButtonAbbrechen->click();
    else if (wie == QLatin1String("drucken")) f.CornerButtonKontenplandrucken->click();
    else if (wie == QLatin1String("escape")) QTest::keyClick(&f, Qt::Key_Escape);
    else f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(p.dc().StringAbbruchSteuerung, token);
    // One added and one deleted, so the count matches the count before.
    QCOMPARE(anzahl(), vorher);  // one added, one deleted
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = %1 AND "
                                   "KONTENBEZEICHNUNG = 'Übungsleiter'").arg(neu)),
             1);
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = %1").arg(zuLoeschen)), 0);
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = %1 AND "
                                   "KONTENBEZEICHNUNG = 'Barkasse Süd'").arg(umbenannt)),
             1);
    QCOMPARE(p.meldungen().texte,
             (QStringList{QStringLiteral("Möchten Sie das Konto ") + QString::number(zuLoeschen) + " löschen?"}));
  }

  // A failing write on close keeps the dialog open when the user chooses to keep the changes, and
  // a later successful close writes them.
  void kontenplanFehlerBeimSchreibenHaeltOffen() {
    Geladen p;
    TForm_Buchung_Konto_Anpassen& f = *p.master.Form_Buchung_Konto_Anpassen;
    // Any insert into the chart aborts with `gesperrt`, which the message repeats as its cause.
    p.dc().db().exec(
        "CREATE TRIGGER sperre BEFORE INSERT ON QELZV_KONTENPLAN_LIVE BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    f.show();
    f.CornerButtonKtoNeuesKonto->click();
    eintippen(f.EditNeuesKontoNummer, QStringLiteral("651"));
    eintippen(f.EditNeuesKontoBezeichnung, QStringLiteral("Fahrtkosten"));
    f.CornerButtonNeuesKontoSpeichern->click();
    // `false` answers the save-failure question with no, so the changes stay pending.
    p.meldungen().antworten << false;  // keep the changes
    f.CornerButtonKontenplandrucken->click();
    QVERIFY(f.isVisible());
    QCOMPARE(p.meldungen().texte.size(), 1);
    // The message is a question, so `fragen` and `texte` hold the same single entry.
    QCOMPARE(p.meldungen().fragen, p.meldungen().texte);
    QVERIFY(p.meldungen().texte.first().startsWith(
        QStringLiteral("Die Änderungen am Kontenplan konnten nicht gespeichert werden.\r\rUrsache: ")));
    QVERIFY(p.meldungen().texte.first().contains(QStringLiteral("gesperrt")));
    // The chart is not shown after a later "Beenden".
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Kontenplan verwalten beenden"));
    // The unsaved account 651 is still in the model.
    QVERIFY(zeileVon(f.kontenModel(), 651) >= 0);
    p.dc().db().exec("DROP TRIGGER sperre");
    f.CornerButtonAbbrechen->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = 651")), 1);
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Kontenplan verwalten beenden"));
  }

  // A database that cannot be written does not lock the user in: the pending changes
  // may be discarded, and the chart stays as stored.
  void kontenplanNichtSchreibbarVerwerfen_data() {
    QTest::addColumn<QString>("ursache");
    QTest::addColumn<QString>("wie");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("text");
    const QString schutz = QStringLiteral("Die Datenbankdatei ist schreibgeschützt.");
    const QString voll = QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
    QTest::newRow("schreibgeschützt, Beenden") << "schutz" << "beenden" << "Kontenplan verwalten beenden" << schutz;
    QTest::newRow("schreibgeschützt, Schließfeld") << "schutz" << "schliessfeld" << "Kontenplan verwalten beenden"
                                                   << schutz;
    QTest::newRow("schreibgeschützt, drucken") << "schutz" << "drucken" << "Kontenplan anzeigen" << schutz;
    QTest::newRow("Datenträger voll, Beenden") << "voll" << "beenden" << "Kontenplan verwalten beenden" << voll;
  }
  // A database that cannot be written lets the user discard the pending changes; afterwards both
  // the data and a reopened dialog match the stored state.
  void kontenplanNichtSchreibbarVerwerfen() {
    QFETCH(QString, ursache);
    QFETCH(QString, wie);
    QFETCH(QString, token);
    QFETCH(QString, text);
    Geladen p;
    TForm_Buchung_Konto_Anpassen& f = *p.master.Form_Buchung_Konto_Anpassen;
    // Snapshot of chart row count, audit-log row count and rows already renamed; must be identical
    // before and after.
    const auto stand = [&] {
      return QStringLiteral("%1/%2/%3")
          .arg(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE")))
          .arg(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_AUDITLOG")))
          .arg(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTENBEZEICHNUNG = "
                                     "'Barkasse Süd'")));
    };
    const QString vorher = stand();
    f.show();
    const qint64 konten = f.kontenModel()->rowCount();
    // Enough new accounts that the file has to grow.
    for (int i = 0; i < 60; ++i) {
      f.CornerButtonKtoNeuesKonto->click();
      eintippen(f.EditNeuesKontoNummer, QString::number(freieNummer(f.kontenModel(), 600, 998)));
      eintippen(f.EditNeuesKontoBezeichnung, QStringLiteral("Ausgabenkonto Nummer %1").arg(i));
      f.CornerButtonNeuesKontoSpeichern->click();
    }
    f.StringGrid_Konten->selectRow(0);
    f.CornerButtonKontoAendern->click();
    eintippen(f.DBEditNeueBezeichnung, QStringLiteral("Barkasse Süd"));
    f.CornerButtonBezeichnungAendernOK->click();
    QCOMPARE(f.kontenModel()->rowCount(), konten + 60);
    QVERIFY(p.meldungen().texte.isEmpty());

    if (ursache == QLatin1String("schutz")) {
      p.dc().db().exec("PRAGMA query_only = ON");  // every write fails as on a read-only file
    } else {
      // Caps the file at its current page count, so writes that need new pages fail.
      p.dc().db().exec("PRAGMA max_page_count = " +
                       std::to_string(p.dc().db().execAndGet("PRAGMA page_count").getInt64()));
    }
    // `true` answers the question with yes: discard and close.
    p.meldungen().antworten << true;
    if (wie == QLatin1String("beenden")) f.CornerButtonAbbrechen->click();
    else if (wie == QLatin1String("drucken")) f.CornerButtonKontenplandrucken->click();
    else f.close();
    QVERIFY(!f.isVisible());
    QCOMPARE(p.meldungen().fragen,
             QStringList{"Die Änderungen am Kontenplan konnten nicht gespeichert werden.\r\rUrsache: " + text +
                         "\r\rMöchten Sie die Änderungen verwerfen und das Fenster schließen? Mit \"Nein\" bleibt das "
                         "Fenster geöffnet, und Sie können es später noch einmal versuchen."});
    QCOMPARE(p.meldungen().texte, p.meldungen().fragen);
    QCOMPARE(p.dc().StringAbbruchSteuerung, token);
    // Both limits are reset before `stand`, so the comparison and the reopened dialog read the
    // database normally.
    p.dc().db().exec("PRAGMA query_only = OFF");
    p.dc().db().exec("PRAGMA max_page_count = 1073741823");
    QCOMPARE(stand(), vorher);
    // The next showing offers the chart as stored, without the discarded changes.
    f.show();
    // Reopening reads the stored chart, without the 60 discarded accounts.
    QCOMPARE(f.kontenModel()->rowCount(), konten);
    f.close();
    QCOMPARE(stand(), vorher);
  }

  // Each row gives the typed number, the name, whether the account is created, the number field
  // afterwards and the expected message.
  void neuesKontoPanel_data() {
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("angelegt");
    QTest::addColumn<QString>("nummerDanach");
    QTest::addColumn<QString>("meldung");
    const QString bereich100_998 = QStringLiteral(
        "Die von Ihnen eingegebene Kontonummer ist ungültig, es können nur Nummern zwischen 100 und 998 vergeben werden.");
    QTest::newRow("99") << "99" << "Konto" << false << "99" << bereich100_998;
    QTest::newRow("999") << "999" << "Konto" << false << "999" << bereich100_998;
    // An empty number reads as 0 and raises a message that names a range ending at 999, unlike the
    // 100 to 998 range of the other rows.
    QTest::newRow("leer") << "" << "Konto" << false << "0"
                          << "Die von Ihnen eingegebene Kontonummer ist ungültig, es können nur Nummern zwischen 100 "
                             "und 999 vergeben werden.";
    QTest::newRow("ohne Namen") << "652" << "" << false << "652" << "Bitte legen Sie eine Bezichnung des Kontos fest";
    QTest::newRow("vorhanden") << "vorhanden" << "Konto" << false << "vorhanden"
                               << "Das Konto %1 existiert bereits und kann daher nicht angelegt werden.";
    QTest::newRow("Finanzkonto") << "150" << "Sparbuch" << true << "" << "";
    QTest::newRow("ideell") << "frei" << "Spenden" << true << ""
                            << "Information: \r\rFür Buchungen auf das Konto %1 wird Ihnen automatisch eine 100%ige "
                               "Zuteilung auf den ideellen Vereinsbereich vorgeschlagen.";
  }
  // `vorhanden` and `frei` are placeholders resolved against the open grid, and `%1` in the
  // message becomes the final number.
  void neuesKontoPanel() {
    QFETCH(QString, nummer);
    QFETCH(QString, name);
    QFETCH(bool, angelegt);
    QFETCH(QString, nummerDanach);
    QFETCH(QString, meldung);
    Geladen p;
    TForm_Buchung_Konto_Anpassen& f = *p.master.Form_Buchung_Konto_Anpassen;
    f.show();
    // The number at row 3 serves as an account that already exists.
    const QString vorhanden = f.kontenModel()->index(3, 0).data().toString();
    if (nummer == QLatin1String("vorhanden")) nummer = vorhanden;
    if (nummerDanach == QLatin1String("vorhanden")) nummerDanach = vorhanden;
    // First free number from 200 to 259; the expected message for this row says the account is
    // suggested for the ideal area.
    if (nummer == QLatin1String("frei")) nummer = QString::number(freieNummer(f.kontenModel(), 200, 259));
    meldung = meldung.replace(QStringLiteral("%1"), nummer);
    f.CornerButtonKtoNeuesKonto->click();
    QVERIFY(f.PanelNeuesKonto->isVisible());
    // While the panel is open, the dialog's end button is hidden.
    QVERIFY(!f.CornerButtonAbbrechen->isVisible());
    QCOMPARE(f.EditNeuesKontoNummer->text(), QStringLiteral("0"));
    QCOMPARE(f.EditNeuesKontoBezeichnung->text(), QString());
    // Only digits reach the number field.
    eintippen(f.EditNeuesKontoNummer, QStringLiteral("1a2"));
    QCOMPARE(f.EditNeuesKontoNummer->text(), QStringLiteral("12"));
    eintippen(f.EditNeuesKontoNummer, nummer);
    eintippen(f.EditNeuesKontoBezeichnung, name);
    f.CornerButtonNeuesKontoSpeichern->click();
    QCOMPARE(p.meldungen().texte, meldung.isEmpty() ? QStringList() : QStringList{meldung});
    QCOMPARE(f.PanelNeuesKonto->isVisible(), !angelegt);
    if (angelegt) {
      // A created account becomes the current row of the grid.
      const int r = zeileVon(f.kontenModel(), nummer.toInt());
      QCOMPARE(f.StringGrid_Konten->currentIndex().row(), r);
      QCOMPARE(f.kontenModel()->index(r, 1).data().toString(), name);
      QVERIFY(f.CornerButtonAbbrechen->isVisible());
    } else {
      // Refused input stays in both fields, so the user can correct it.
      QCOMPARE(f.EditNeuesKontoNummer->text(), nummerDanach);
      QCOMPARE(f.EditNeuesKontoBezeichnung->text(), name);
      f.CornerButtonNeuesKontoAbbrechen->click();
      QVERIFY(!f.PanelNeuesKonto->isVisible());
    }
    f.CornerButtonAbbrechen->click();
  }

  // Characters outside the accepted set are dropped and names stop at 30 characters in both the
  // new-account and the rename fields.
  void bezeichnungNurZuEinemZeichensatzUndDreissig() {
    Geladen p;
    TForm_Buchung_Konto_Anpassen& f = *p.master.Form_Buchung_Konto_Anpassen;
    f.show();
    f.CornerButtonKtoNeuesKonto->click();
    eintippen(f.EditNeuesKontoBezeichnung, QStringLiteral("Kasse ✓ Nord – 0123456789012345678901234"));
    // The check mark is dropped while the dash stays: `Kasse  Nord – ` is 14 characters, plus 16
    // digits gives 30.
    QCOMPARE(f.EditNeuesKontoBezeichnung->text(), QStringLiteral("Kasse  Nord – 0123456789012345"));
    f.CornerButtonNeuesKontoAbbrechen->click();
    f.CornerButtonKontoAendern->click();
    eintippen(f.DBEditNeueBezeichnung, QStringLiteral("ℕ") + QString(40, QLatin1Char('x')));
    // ℕ is dropped, and 40 x are cut to 30.
    QCOMPARE(f.DBEditNeueBezeichnung->text(), QString(30, QLatin1Char('x')));
    f.CornerButtonBezeichnungAendernAbbrechen->click();
    f.CornerButtonAbbrechen->click();
  }

  // Renaming disables the grid, refuses an empty name, and on success updates row 2 and keeps it
  // selected.
  void umbenennenPanel() {
    Geladen p;
    TForm_Buchung_Konto_Anpassen& f = *p.master.Form_Buchung_Konto_Anpassen;
    f.show();
    f.StringGrid_Konten->selectRow(2);
    const QString nummer = f.kontenModel()->index(2, 0).data().toString();
    const QString alt = f.kontenModel()->index(2, 1).data().toString();
    f.CornerButtonKontoAendern->click();
    QVERIFY(f.PanelBezeichnungAendern->isVisible());
    QVERIFY(!f.StringGrid_Konten->isEnabled());
    QCOMPARE(f.TextBezeichnungAendern->text(),
             QStringLiteral("Bitte legen Sie die neue Bezeichnung für das Konto ") + nummer + " fest.");
    QCOMPARE(f.DBEditNeueBezeichnung->text(), alt);
    eintippen(f.DBEditNeueBezeichnung, QString());
    f.CornerButtonBezeichnungAendernOK->click();
    QCOMPARE(p.meldungen().texte,
             QStringList{"Die Änderung kann nicht durchgeführt werden, da keine neue Bezeichnung eingegeben wurde."});
    QVERIFY(f.PanelBezeichnungAendern->isVisible());
    eintippen(f.DBEditNeueBezeichnung, QStringLiteral("Neu benannt"));
    f.CornerButtonBezeichnungAendernOK->click();
    QVERIFY(!f.PanelBezeichnungAendern->isVisible());
    QVERIFY(f.StringGrid_Konten->isEnabled());
    QCOMPARE(f.kontenModel()->index(2, 1).data().toString(), QStringLiteral("Neu benannt"));
    QCOMPARE(f.StringGrid_Konten->currentIndex().row(), 2);
    // Cancelling a second rename changes nothing and frees the grid.
    f.CornerButtonKontoAendern->click();
    eintippen(f.DBEditNeueBezeichnung, QStringLiteral("Verworfen"));
    f.CornerButtonBezeichnungAendernAbbrechen->click();
    QVERIFY(f.StringGrid_Konten->isEnabled());
    QCOMPARE(f.kontenModel()->index(2, 1).data().toString(), QStringLiteral("Neu benannt"));
    f.CornerButtonAbbrechen->click();
  }

  void loeschenVerweigertOderGefragt_data() {
    QTest::addColumn<bool>("gebucht");
    QTest::addColumn<bool>("ja");
    QTest::newRow("gebucht") << true << true;
    QTest::newRow("Nein") << false << false;
    QTest::newRow("Ja") << false << true;
  }
  // A booked account is refused outright; an unbooked one is removed from the model only after
  // "yes".
  void loeschenVerweigertOderGefragt() {
    QFETCH(bool, gebucht);
    QFETCH(bool, ja);
    Geladen p;
    const int konto = p.erstesFinanzkonto();
    // An opening booking in the current year is enough to block the delete.
    if (gebucht) p.eroeffnen(konto, 5.0);
    TForm_Buchung_Konto_Anpassen& f = *p.master.Form_Buchung_Konto_Anpassen;
    f.show();
    const int zeilen = f.kontenModel()->rowCount();
    markieren(f.StringGrid_Konten, konto);
    p.meldungen().antworten << ja;
    f.CornerButtonKontoloeschen->click();
    const QString nr = QString::number(konto);
    QCOMPARE(p.meldungen().texte,
             gebucht ? QStringList{"Das Konto " + nr + " kann nicht gelöscht werden, da sich im aktuellen Jahr Buchungen "
                                   "auf diesem Konto befinden."}
                     : QStringList{"Möchten Sie das Konto " + nr + " löschen?"});
    // The row disappears only in the unbooked row answered yes.
    const bool weg = !gebucht && ja;
    QCOMPARE(f.kontenModel()->rowCount(), weg ? zeilen - 1 : zeilen);
    QCOMPARE(zeileVon(f.kontenModel(), konto) < 0, weg);
    f.CornerButtonAbbrechen->click();
  }

  // --- the commands

  void befehlKontenplanAnpassenMitAnzeige() {
    // Maintenance started from the command returns to maintenance after the chart window closes,
    // and ends with its own close token.
    Geladen p;
    p.eroeffnen(p.erstesFinanzkonto(), 10.0);
    // With an opened account the club opens on tab 1.
    p.master.Verein_aufrufen();
    QCOMPARE(p.master.aktiverReiter(), 1);
    p.master.gezeigt.clear();
    QVERIFY(p.master.SpeedButtonKontenplan->isEnabled());
    // Pressed in order: print in maintenance, close the chart window, then end maintenance.
    p.master.antworten << knopf("CornerButtonKontenplandrucken") << knopf("SpeedButtonClose")
                       << knopf("CornerButtonAbbrechen");
    p.master.SpeedButtonKontenplan->click();
    QCOMPARE(p.master.gezeigt, (QStringList{Anpassen, Kontenplan, Anpassen}));
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Kontenplan verwalten beenden"));
    QVERIFY(p.meldungen().texte.isEmpty());
  }

  void befehlFinanzkontoWechseln_data() {
    QTest::addColumn<bool>("wechseln");
    QTest::newRow("anderes Konto") << true;
    QTest::newRow("Abbrechen") << false;
  }
  // The switch command shows the picker once; confirming changes the current account, cancelling
  // keeps the first.
  void befehlFinanzkontoWechseln() {
    QFETCH(bool, wechseln);
    Geladen p;
    const KontoZeile erstes = p.finanzkonten().at(0);
    const KontoZeile zweites = p.finanzkonten().at(1);
    p.eroeffnen(erstes.KONTONUMMER, 10.0);
    p.eroeffnen(zweites.KONTONUMMER, 20.0);
    p.master.Verein_aufrufen();
    QCOMPARE(p.dc().IntegerAktFinKto, erstes.KONTONUMMER);
    p.master.gezeigt.clear();
    QString titel;
    p.master.antworten << (wechseln ? bebuchen(zweites.KONTONUMMER, &titel)
                                    : als<TForm_Buchung_FinKto_Wechsel>([&](TForm_Buchung_FinKto_Wechsel& f) {
                                        titel = f.TextTopic1();
                                        f.CornerButtonAbbrechen->click();
                                      }));
    p.master.SpeedButtonFinanzkonto->click();
    QCOMPARE(p.master.gezeigt, QStringList{FinKto});
    QCOMPARE(titel, QStringLiteral("Finanzkonto auswählen"));
    const KontoZeile& jetzt = wechseln ? zweites : erstes;
    QCOMPARE(p.dc().IntegerAktFinKto, jetzt.KONTONUMMER);
    // The list was rebuilt for the account now current.
    QCOMPARE(p.master.buchungFrame->liste().finanzkonto,
             QStringLiteral("Finanzkonto: %1 %2").arg(jetzt.KONTONUMMER).arg(jetzt.KONTENBEZEICHNUNG));
    QVERIFY(p.master.RectTabMain->isVisible());
  }

  // Printing the chart opens no dialog; the chart renders in the journal preview and tab 2 becomes
  // active.
  void befehlKontenplanDrucken() {
    Geladen p;
    p.eroeffnen(p.erstesFinanzkonto(), 10.0);
    p.master.Verein_aufrufen();
    p.master.MenuControl(2);
    p.master.gezeigt.clear();
    QVERIFY(p.master.SpeedButtonKontenplanDrucken->isEnabled());
    p.master.SpeedButtonKontenplanDrucken->click();
    // Shown in the journal tab's own preview, no window of its own.
    QCOMPARE(p.master.gezeigt, QStringList());
    QString bereiche;
    if (const auto l = p.master.journalFrame->vorschau()->liste())
      for (const auto& seite : l->seiten) bereiche += seite.texte;
    // The texts must name both a financial account and an expense area.
    QVERIFY(bereiche.contains(QStringLiteral("Finanzkonto")));
    QVERIFY(bereiche.contains(QStringLiteral("Ausgaben zuteilbar")));
    QCOMPARE(p.master.aktiverReiter(), 2);
  }

  // --- the counter-account loop

  void gegenkontoEroeffnenUndUebernehmen() {
    // The counter-account loop refuses an unopened financial account, lets it be opened, and on
    // the second showing takes it over.
    Geladen p;
    const KontoZeile erstes = p.finanzkonten().at(0);
    const KontoZeile zweites = p.finanzkonten().at(1);
    p.eroeffnen(erstes.KONTONUMMER, 10.0);
    p.dc().IntegerAktFinKto = erstes.KONTONUMMER;
    // Prepares the picker for the current account, which is then left out of the list.
    p.master.kontenbefehle->GegenkontenVorbereiten();
    QStringList ablauf;
    QString statusDanach;
    p.master.antworten
        << als<TForm_Buchung_Konto_Auswaehlen>([&](TForm_Buchung_Konto_Auswaehlen& f) {
             // The account being booked is not offered; 999 is.
             QCOMPARE(zeileVon(f.kontenModel(), erstes.KONTONUMMER), -1);
             QVERIFY(zeileVon(f.kontenModel(), 999) >= 0);
             markieren(f.StringGrid_Konten, zweites.KONTONUMMER);
             // Refused with a single message, and the picker stays open.
             f.CornerButtonKtoUebernehmen->click();  // not opened: refused
             QVERIFY(f.isVisible());
             f.CornerButtonFinKtoEroeffnen->click();
           })
        << betragEingeben(QStringLiteral("30"))
        << als<TForm_Buchung_Konto_Auswaehlen>([&](TForm_Buchung_Konto_Auswaehlen& f) {
             statusDanach = f.kontenModel()->index(zeileVon(f.kontenModel(), zweites.KONTONUMMER), 2).data().toString();
             markieren(f.StringGrid_Konten, zweites.KONTONUMMER);
             f.CornerButtonKtoUebernehmen->click();
           });
    // The hooks record the order: binding off, binding on, the takeover with number and name, then
    // the closing hook.
    Kontenbefehle::GegenkontoHaken haken;
    haken.bindungAus = [&] { ablauf << "aus"; };
    haken.bindungAn = [&] { ablauf << "an"; };
    haken.uebernehmen = [&](int konto, const QString& name) { ablauf << QString::number(konto) + " " + name; };
    haken.danach = [&] { ablauf << "danach"; };
    // Returns true when an account was taken over.
    QVERIFY(p.master.kontenbefehle->GegenkontoSchleife(haken));
    QCOMPARE(p.master.gezeigt, (QStringList{Auswaehlen, Eroeffnen, Auswaehlen}));
    QCOMPARE(statusDanach, QStringLiteral("eröffnet"));
    QCOMPARE(ablauf, (QStringList{"aus", "an",
                                  QString::number(zweites.KONTONUMMER) + " " + zweites.KONTENBEZEICHNUNG, "danach"}));
    QCOMPARE(p.meldungen().texte.size(), 1);
    QVERIFY(p.meldungen().texte.first().startsWith(QStringLiteral("Beim ausgewählten Konto handelt es sich um ein Finanzkonto")));
    // The 30 entered in the opening dialog is stored as 300000.
    QCOMPARE(p.zahl(QStringLiteral("SELECT BETRAG FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = %1")
                        .arg(zweites.KONTONUMMER)),
             qint64(300000));
  }

  void gegenkontoUeberKontenplan_data() {
    QTest::addColumn<QString>("ende");
    QTest::newRow("Abbrechen") << "knopf";
    QTest::newRow("Schließfeld") << "schliessfeld";
  }
  // Maintenance and printing from the counter-account picker lead back to it; cancelling it at
  // last returns false and takes over nothing.
  void gegenkontoUeberKontenplan() {
    QFETCH(QString, ende);
    Geladen p;
    const int erstes = p.erstesFinanzkonto();
    p.eroeffnen(erstes, 10.0);
    p.dc().IntegerAktFinKto = erstes;
    p.master.kontenbefehle->GegenkontenVorbereiten();
    // `nachPflegeMit999` starts true, so the later false check also proves the final lambda ran.
    bool nachPflegeMitAktuellem = false, nachPflegeMit999 = true;
    int nachKontenpflege = 0, uebernommen = 0;
    // Sequence: maintenance, print the chart, close it; then print from the picker, close that
    // chart, and finally the last picker answer.
    p.master.antworten
        << knopf("CornerButtonKontenVerwalten") << knopf("CornerButtonKontenplandrucken") << knopf("SpeedButtonClose")
        << knopf("CornerButtonDrucken") << knopf("SpeedButtonClose")
        << als<TForm_Buchung_Konto_Auswaehlen>([&](TForm_Buchung_Konto_Auswaehlen& f) {
             // After maintenance: all accounts below 999, the current one included.
             nachPflegeMitAktuellem = zeileVon(f.kontenModel(), erstes) >= 0;
             nachPflegeMit999 = zeileVon(f.kontenModel(), 999) >= 0;
             if (ende == QLatin1String("schliessfeld")) f.close();
             else f.CornerButtonAbbrechen->click();
           });
    Kontenbefehle::GegenkontoHaken haken;
    // Counts the calls made after maintenance closed; expected once.
    haken.nachKontenpflege = [&] { ++nachKontenpflege; };
    haken.uebernehmen = [&](int, const QString&) { ++uebernommen; };
    QVERIFY(!p.master.kontenbefehle->GegenkontoSchleife(haken));
    // The picker shows three times, with maintenance and two chart windows in between.
    QCOMPARE(p.master.gezeigt, (QStringList{Auswaehlen, Anpassen, Kontenplan, Auswaehlen, Kontenplan, Auswaehlen}));
    QVERIFY(nachPflegeMitAktuellem);
    // After maintenance the list holds all accounts below 999, the current one included, and 999
    // is absent.
    QVERIFY(!nachPflegeMit999);
    QCOMPARE(nachKontenpflege, 1);
    QCOMPARE(uebernommen, 0);
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Konto_Auswaelen_Abbrechen"));
  }
};

QTEST_MAIN(TestKontenGui)
#include "tst_konten_gui.moc"
