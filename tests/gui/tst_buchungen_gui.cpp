// The booking screen: the Enter walk, the field handlers, saving through the
// confirmation dialog, the entry-mode buttons, the lock state, the commands on the
// selected booking and the list model.
#include "SkriptMaster.h"
#include "accounts/Eroeffnung.h"
#include "accounts/Kontenwahl.h"
#include "bookings/Buchungen.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/Unit_Buchung_Konto_Auswaehlen.h"
#include "gui/clubs/Vereinsbefehle.h"
#include "gui/accounts/Unit_Buchung_Konto_Eroeffnen.h"
#include "gui/bookings/BuchungslisteModel.h"
#include "gui/bookings/Unit_Buchung_Buchungsbestaetigung.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/bookings/Unit_Buchung_Sortieren.h"
#include "gui/common/MenueButton.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QRadioButton>

using namespace zv;
using namespace zv::test;

namespace {

// The message constants below are compared verbatim, including their "\r\r" paragraph breaks, so
// any wording change in the screens must be copied here.
const QString Verein = QStringLiteral("300001");
const QString Bestaetigung = QStringLiteral("TForm_Buchung_Buchungsbestaetigung");
const QString Datumsmeldung = QStringLiteral(
    "Achtung, das Programm erleichtert für Sie die Datumseingabe.\r\rAls Datum müssen Sie zwei Zahlen für den Tag und "
    "zwei Zahlen für den Monat eingeben und danach ins nächste Feld springen (Tab- oder Entertaste drücken, bzw. mit "
    "der Maus auf eine anderes Feld oder einen Button klicken). \r\rBeispiel: 0504 für den 5. April oder 0811 für den "
    "8. November\r\rDas Programm fügt automatisch das Jahr hinzu und konvertiert diese Angabe dann in ein "
    "vollständiges Datum.");
const QString KeineVerteilung =
    QStringLiteral("Bei dem gewählten Gegenkonto kann keine manuelle Verteilung hinterlegt werden.");
const QString BetragFalsch = QStringLiteral(
    "Der eingegebene Betrag ist falsch.\r\rBitte korrigieren Sie Ihre Eingabe vor der Verbuchung oder brechen Sie "
    "den Buchungsvorgang durch einen Klick auf den Button \"Buchung abbrechen\" ab.");
const QString GegenkontoFalsch = QStringLiteral(
    "Das eingegebene Gegenkonto ist falsch.\r\rBitte korrigieren Sie Ihre Eingabe vor der Verbuchung oder brechen Sie "
    "den Buchungsvorgang durch einen Klick auf den Button \"Buchung abbrechen\" ab.");

// A loaded club whose lowest financial account was opened with 100,00 (and its second
// with 50,00), fiscal year from July; the bookings tab is shown and the window active.
struct Buchhaltung : Programm<> {
  // These are the first two financial accounts in the order FinanzkontenMitStatus returns them.
  // kasse is the account whose bookings are shown, and bank serves as the counter account for a
  // transfer.
  int kasse = 0, bank = 0;
  // Points at the master window's booking frame. It is set once starten() has run.
  TForm_Buchung_Frame_Haupt* f = nullptr;

  // The last argument to vereinAnlegen picks the spheres: 3 gives four spheres and 2 gives two, as
  // vereinLaden also shows.
  explicit Buchhaltung(bool vier) {
    vereinAnlegen(dc(), QStringLiteral("Turnverein 1899"), Verein, false, vier ? 3 : 2);
    vereinsjahr(dc(), Verein, 2024);
    // Because the fiscal year starts in July, a day-month input before July falls in the next
    // calendar year. For example, "0503" becomes 05.03.2025 in the 2024 year.
    Wirtschaftsjahr_in_Kontenplan_Live_Schreiben(dc(), QStringLiteral("Juli"));
    JahresAnfang_JahresEnde_Setzen(dc());
    const QList<KontoZeile> konten = FinanzkontenMitStatus(dc());
    kasse = konten.at(0).KONTONUMMER;
    bank = konten.at(1).KONTONUMMER;
    // The opening booking on kasse takes receipt number kasse*1000+1, which is why the next
    // proposal is kasse*1000+2.
    Kontoeroeffnung(dc(), kasse, konten.at(0).KONTENBEZEICHNUNG, 100.0);
    Kontoeroeffnung(dc(), bank, konten.at(1).KONTENBEZEICHNUNG, 50.0);
    // With no current club set, starten() goes through the load dialog, which the queued laden()
    // answer fills in for "Kassenwart".
    dc().StringAktVereinsNummer.clear();
    master.antworten << laden(Verein, QStringLiteral("Kassenwart"));
    starten();
    f = master.buchungFrame;
    // Focus events (and with them the field checks) need the active window.
    QApplication::setActiveWindow(&master);
    QVERIFY(QTest::qWaitForWindowActive(&master));
    // If start-up opened another financial account, the frame is switched to kasse, so the list
    // and the own-account check refer to it.
    if (dc().IntegerAktFinKto != kasse) {
      dc().IntegerAktFinKto = kasse;
      f->FinanzkontoWechseln();
    }
    // The fakes' records are cleared so each test sees only its own messages, questions and shown
    // dialogs.
    meldungen().texte.clear();
    meldungen().fragen.clear();
    master.gezeigt.clear();
  }
  qint64 zahl(const QString& sql) { return u.zahl(sql); }
  qint64 buchungen() { return zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN")); }
  QWidget* fokus() { return QApplication::focusWidget(); }
  // Enter goes to whichever widget has focus, so an Enter walk follows the form's own focus moves.
  void enter() { QTest::keyClick(fokus(), Qt::Key_Return); }
  // Replaces the focused field's text by typing.
  void tippe(const QString& text) {
    // A failed check here only returns from this helper; QtTest still records the failure.
    auto* feld = qobject_cast<QLineEdit*>(fokus());
    QVERIFY2(feld, "kein Eingabefeld hat den Fokus");
    // The field is cleared and filled through key events rather than setText(), so its handlers
    // see real typing.
    feld->selectAll();
    QTest::keyClick(feld, Qt::Key_Backspace);
    tippen(feld, text);
  }
  // Outside entry mode this button starts a new booking; in entry mode it saves.
  void erfassen() { master.SpeedButtonBuchen->click(); }
  // Finds the model row with the given receipt number and selects the same grid row. The test
  // fails if no row has it.
  void waehle(int beleg) {
    const auto& z = f->listenModel()->zeilen();
    for (int r = 0; r < z.size(); ++r)
      if (z[r].BELEGNUMMER == beleg) {
        f->StringGridBuch->selectRow(r);
        return;
      }
    QFAIL("Beleg nicht in der Liste");
  }
  // A booking written through core, as if entered earlier; the list is rebuilt.
  qint64 gebucht(int beleg, const QString& betrag, const QString& gegenkonto, bool festschreiben = false) {
    // Status "neu" makes BuchungSchreiben add a new booking dated 01.08.2024. The shares
    // {"100","0","0","0"} put the whole amount in the first sphere.
    dc().StringVerarbeitungsStatus = QStringLiteral("neu");
    Buchungseingabe e{QString::number(beleg), QStringLiteral("01.08.2024"), betrag, gegenkonto,
                      QStringLiteral("Beiträge"), QStringLiteral("alt"), {"100", "0", "0", "0"}};
    // The returned key identifies the booking; tests compare it with STORNOSCHLUESSEL and the
    // change key.
    const qint64 k = BuchungSchreiben(dc(), e);
    if (festschreiben) Daten_Festschreiben(dc());
    // Reloading the financial account rebuilds the list, so the frame sees the new row.
    f->FinanzkontoWechseln();
    return k;
  }
};

// Reads command bar 1 as "+caption" for an enabled button and "-caption" for a disabled one. Help
// and the buttons whose names start with SpeedButtonBuchungenBeenden are skipped, so whole lists
// can be compared.
QStringList befehlsZustand(TForm_Master& m) {
  QStringList l;
  for (MenueButton* b : m.befehle(1))
    if (b->objectName() != QLatin1String("SpeedButtonHelp") && !b->objectName().startsWith("SpeedButtonBuchungenBeenden"))
      l << (b->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) + b->text().trimmed();
  return l;
}

// A fixed row: receipt 12 on 05.03.2024 against account 200. TOT_LINE equals the amount, so the
// balance column shows the amount, e.g. -1.234,50.
BuchungZeile zeile(double betrag, double i, double w, double z = 0, double v = 0) {
  BuchungZeile b;
  b.BELEGNUMMER = 12;
  b.DATUM = QDate(2024, 3, 5);
  b.BETRAG = Geld::ausDouble(betrag);
  b.GEGENKONTONUMMER = 200;
  b.GEGENKONTOBEZEICHNUNG = QStringLiteral("Mitgliedsbeiträge");
  b.I_BETRAG = Geld::ausDouble(i);
  b.W_BETRAG = Geld::ausDouble(w);
  b.Z_BETRAG = Geld::ausDouble(z);
  b.V_BETRAG = Geld::ausDouble(v);
  b.BEMERKUNG = QStringLiteral("Beitrag");
  b.TOT_LINE = b.BETRAG;
  return b;
}

}  // namespace

class TestBuchungenGui : public QObject {
  Q_OBJECT
 private slots:
  // No modal widget may be left open from an earlier test; it would take the key events of this
  // one.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  // --- the list model

  void listenmodell_data() {
    // Headers and cells carry padding spaces as they are shown. Four spheres add the Z and V
    // columns, giving 11 columns instead of 9.
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QStringList>("koepfe");
    QTest::addColumn<QStringList>("zelle");
    QTest::newRow("zwei Bereiche")
        << false
        << QStringList{" Belegnummer", " Datum", "Betrag", "Konto", " Kontenbezeichnung", "I (Betrag)", "W (Betrag)",
                       "    Bemerkung", "Saldo "}
        << QStringList{" 12", " 05.03.2024", "-1.234,50", "200", " Mitgliedsbeiträge", "-1.234,50", "+0,00",
                       "    Beitrag", "-1.234,50 "};
    QTest::newRow("vier Bereiche")
        << true
        << QStringList{" Belegnummer", " Datum", "Betrag", "Konto", " Kontenbezeichnung", "I (Betrag)", "W (Betrag)",
                       "Z (Betrag)", "V (Betrag)", "    Bemerkung", "Saldo "}
        << QStringList{" 12", " 05.03.2024", "-1.234,50", "200", " Mitgliedsbeiträge", "-1.234,50", "+0,00", "+0,00",
                       "+0,00", "    Beitrag", "-1.234,50 "};
  }
  void listenmodell() {
    QFETCH(bool, vier);
    QFETCH(QStringList, koepfe);
    QFETCH(QStringList, zelle);
    BuchungslisteModel m;
    // The tester checks the model's consistency on every change and reports through QtTest.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // setzen() replaces all rows and the sphere mode, and anhaengen() adds row 1, which is read
    // below.
    m.setzen(QList<BuchungZeile>{zeile(0, 0, 0)}, vier);
    m.anhaengen(zeile(-1234.5, -1234.5, 0));
    QCOMPARE(m.columnCount(), koepfe.size());
    // Zero is shown with an explicit sign as "+0,00". Negatives use the thousands dot, e.g.
    // -1.234,50.
    QCOMPARE(m.index(0, 2).data().toString(), QStringLiteral("+0,00"));
    QStringList k, z;
    for (int s = 0; s < m.columnCount(); ++s) {
      k << m.headerData(s, Qt::Horizontal).toString();
      z << m.index(1, s).data().toString();
    }
    QCOMPARE(k, koepfe);
    QCOMPARE(z, zelle);
    // Only the horizontal bits are compared, because the role may also carry a vertical alignment.
    auto ausrichtung = [&](int s) { return m.index(1, s).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask; };
    QCOMPARE(ausrichtung(0), Qt::AlignLeft);
    QCOMPARE(ausrichtung(2), Qt::AlignRight);
    QCOMPARE(ausrichtung(3), Qt::AlignHCenter);
    QCOMPARE(ausrichtung(m.columnCount() - 2), Qt::AlignLeft);
    // The running balance closes every row.
    QCOMPARE(ausrichtung(m.columnCount() - 1), Qt::AlignRight);
    // Resetting with no rows and the other sphere mode changes the column count while the tester
    // is watching.
    m.setzen({}, !vier);
  }

  // --- entry

  void enterWeg_data() {
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QStringList>("weg");
    // The focus order after EditBeleg. With two spheres, Enter on the W share saves; with four it
    // goes on to Z and V.
    const QStringList anfang = {"EditDatum", "EditBetrag", "EditGegenkonto", "EditBemerkung", "EditIdeellAnteil",
                                "EditWirtschaftlichAnteil"};
    QTest::newRow("zwei Bereiche: gewerblicher Anteil speichert") << false << anfang;
    QTest::newRow("vier Bereiche: weiter zum Zweckbetrieb")
        << true << anfang + QStringList{"EditZweckAnteil", "EditVermoegenAnteil"};
  }
  void enterWeg() {
    QFETCH(bool, vier);
    QFETCH(QStringList, weg);
    Buchhaltung p(vier);
    p.erfassen();
    QCOMPARE(p.fokus(), p.f->EditBeleg);
    QStringList gegangen;
    // One Enter per expected step, recording the focused field's name after each.
    for (int i = 0; i < weg.size(); ++i) {
      p.enter();
      gegangen << p.fokus()->objectName();
    }
    QCOMPARE(gegangen, weg);
    QCOMPARE(p.meldungen().texte, QStringList());
    // The last Enter saves: the amount 0,00 is refused, nothing is shown or written.
    const qint64 vorher = p.buchungen();
    // With the amount left at 0,00, the saving Enter is refused with BetragFalsch before any
    // confirmation dialog appears.
    p.enter();
    QCOMPARE(p.meldungen().texte, QStringList{BetragFalsch});
    QCOMPARE(p.master.gezeigt, QStringList());
    QCOMPARE(p.buchungen(), vorher);
  }

  void tastaturbuchung() {
    Buchhaltung p(false);
    p.erfassen();
    const int vorschlag = p.f->EditBeleg->text().toInt();
    QCOMPARE(vorschlag, p.kasse * 1000 + 2);  // after the opening booking's number
    QString imDialog;
    QSize groesse;
    // The queued callback runs when the confirmation dialog is shown. It records the fields joined
    // by '|' and the dialog size, then books with Enter.
    p.master.antworten << als<TForm_Buchung_Buchungsbestaetigung>([&](TForm_Buchung_Buchungsbestaetigung& d) {
      imDialog = QStringList{d.EditBeleg->text(), d.EditDatum->text(), d.EditBetrag->text(), d.EditGegenkonto->text(),
                             d.EditKontenbezeichnung->text(), d.EditBemerkung->text(), d.EditAnteil[0]->text(),
                             d.EditBetragBereich[0]->text(), d.EditAnteil[1]->text()}
                     .join(QLatin1Char('|'));
      groesse = d.size();
      QCOMPARE(d.TextBetragArt->text(), QStringLiteral("Einnahme"));
      QVERIFY(!d.ZeileBereich[2]->isVisibleTo(&d));
      QTest::keyClick(&d, Qt::Key_Return);  // Enter anywhere books
    });
    p.tippe(QStringLiteral("7"));
    p.enter();
    p.tippe(QStringLiteral("0503"));
    p.enter();
    p.tippe(QStringLiteral("1234,5"));
    p.enter();
    QCOMPARE(p.f->EditBetrag->text(), QStringLiteral("1234,50"));
    p.tippe(QStringLiteral("200"));
    p.enter();
    QCOMPARE(p.f->EditIdeellAnteil->text(), QStringLiteral("100"));  // sphere letter I
    p.tippe(QStringLiteral("Beitrag Müller"));
    p.enter();
    p.enter();
    p.enter();
    QCOMPARE(p.master.gezeigt, QStringList{Bestaetigung});
    QCOMPARE(imDialog, QStringLiteral("7|05.03.2025|1234,50 €|200|Mitgliedsbeiträge|Beitrag Müller|100 %|1.234,50 €|0 %"));
    // The two-sphere dialog is 405 pixels high. The four-sphere one in the next test is 480.
    QCOMPARE(groesse, QSize(549, 405));
    // BETRAG is stored as an integer with four decimals: 1234,50 gives 1234.5 × 10000 = 12345000.
    QCOMPARE(p.zahl(QStringLiteral("SELECT BETRAG FROM QELZV_BUCHUNGEN WHERE BELEGNUMMER = 7")), qint64(12345000));
    // The booking joins the entry list with its running balance; the next one is prepared.
    const BuchungZeile letzte = p.f->listenModel()->zeilen().last();
    QCOMPARE(letzte.BELEGNUMMER, 7);
    // The running balance is 100,00 from the opening plus 1234,50, giving 1334,50.
    QCOMPARE(formatBetrag(letzte.TOT_LINE.toDouble()), QStringLiteral("1.334,50"));
    QCOMPARE(p.f->TextSaldoGesamt->text(), QStringLiteral("Gesamtsaldo über alle Buchungen: 1.334,50"));
    QCOMPARE(p.f->EditBeleg->text(), QString::number(vorschlag + 1));
    // The date carries over to the next entry, while the counter account is reset to "0".
    QCOMPARE(p.f->EditDatum->text(), QStringLiteral("05.03.2025"));
    QCOMPARE(p.f->EditGegenkonto->text(), QStringLiteral("0"));
    QCOMPARE(p.fokus(), p.f->EditBeleg);
    QCOMPARE(p.f->TextStatus1->text(), QStringLiteral("Neue Buchung erfassen"));
    QCOMPARE(p.meldungen().texte, QStringList());
    // Ending entry shows the whole list on its last row.
    p.master.SpeedButtonBuchungAbbrechen->click();
    QVERIFY(!p.f->eingabemodus());
    // Outside entry the fields show the last list row, so the amount is shown with its thousands
    // dot.
    QCOMPARE(p.f->EditBeleg->text(), QStringLiteral("7"));
    QCOMPARE(p.f->EditBetrag->text(), QStringLiteral("1.234,50"));  // as the list and the paper show it
    QCOMPARE(p.f->TextSaldoZeileBetrag->text(), QStringLiteral("1.334,50"));
    QCOMPARE(p.f->TextIdeellBetrag2->text(), QStringLiteral("+1.234,50"));
  }

  void datenNochmalsAendernSchreibtNichts() {
    Buchhaltung p(true);
    p.erfassen();
    const QString vorschlag = p.f->EditBeleg->text();
    // setText() skips typing, so the counter-account exit handler is called directly to fill the
    // name and shares.
    p.f->EditBetrag->setText(QStringLiteral("-80,00"));
    p.f->EditGegenkonto->setText(QStringLiteral("200"));
    p.f->EditGegenkontoExit();
    const qint64 vorher = p.buchungen();
    int hoehe = 0;
    QString art;
    // In a four-sphere club the fourth sphere row is visible. A negative amount is labelled
    // "Ausgabe". CornerButtonAendern returns to entry without writing.
    p.master.antworten << als<TForm_Buchung_Buchungsbestaetigung>([&](TForm_Buchung_Buchungsbestaetigung& d) {
      hoehe = d.height();
      art = d.TextBetragArt->text();
      QVERIFY(d.ZeileBereich[3]->isVisibleTo(&d));
      d.CornerButtonAendern->click();
    });
    p.master.SpeedButtonBuchen->click();
    QCOMPARE(hoehe, 480);
    QCOMPARE(art, QStringLiteral("Ausgabe"));
    QCOMPARE(p.buchungen(), vorher);
    // Cancelling the confirmation leaves this token on the data connection.
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("Buchungsbestätigung_Abgebrochen"));
    QCOMPARE(p.f->EditBeleg->text(), vorschlag);
    QCOMPARE(p.f->EditBetrag->text(), QStringLiteral("-80,00"));
    QCOMPARE(p.f->EditGegenkonto->text(), QStringLiteral("200"));
    QCOMPARE(p.master.SpeedButtonBuchen->text(), QStringLiteral("Buchung speichern"));
  }

  void feldpruefungen_data() {
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("ergebnis");
    QTest::addColumn<QString>("meldung");
    // Each row is: field, typed text, text after Tab, and the expected message or empty. "3102"
    // fails because 31 February does not exist. A full date in 2019 lies outside the fiscal year.
    // "20-" moves the minus to the front. An amount that is too large or unreadable resets the
    // field to "0".
    QTest::newRow("Datum im Folgejahr") << "EditDatum" << "0503" << "05.03.2025" << "";
    QTest::newRow("Datum ungültig") << "EditDatum" << "3102" << "" << Datumsmeldung;
    QTest::newRow("Minus hinten") << "EditBetrag" << "20-" << "-20,00" << "";
    QTest::newRow("Cent ergänzt") << "EditBetrag" << "1234,5" << "1234,50" << "";
    QTest::newRow("Betrag unlesbar") << "EditBetrag" << "1,2,3" << "0"
                                     << "Achtung: In diesem Feld können Sie nur Zahlen eingeben.";
    QTest::newRow("Punkt ist Komma") << "EditBetrag" << "12.50" << "12,50" << "";
    QTest::newRow("Betrag zu groß") << "EditBetrag" << "999999999999999" << "0"
                                    << "Der Betrag ist zu groß. Beträge dürfen höchstens 9.999.999.999,99 € betragen.";
    QTest::newRow("volles Datum") << "EditDatum" << "15.03.2025" << "15.03.2025" << "";
    QTest::newRow("volles Datum ohne Punkte") << "EditDatum" << "15032025" << "15.03.2025" << "";
    QTest::newRow("Datum anderes Jahr") << "EditDatum" << "15032019" << "" << Datumsmeldung;
    QTest::newRow("Anteil über 100") << "EditIdeellAnteil" << "101" << "0"
                                     << "Sie haben einen falschen Betrag eingegeben. Der Betrag muss zwischen 0 und 100 liegen.";
    QTest::newRow("Anteil leer") << "EditWirtschaftlichAnteil" << "" << "0"
                                 << "Sie haben einen falschen Betrag eingegeben. Es können nur ganze Zahlen (ohne Komma) "
                                    "mit einem Wert zwischen 0 und 100 eingetragen werden.";
  }
  void feldpruefungen() {
    QFETCH(QString, feld);
    QFETCH(QString, eingabe);
    QFETCH(QString, ergebnis);
    QFETCH(QString, meldung);
    Buchhaltung p(false);
    p.erfassen();
    auto* e = p.f->findChild<QLineEdit*>(feld);
    QVERIFY(e);
    // Tab focus imitates keyboard navigation; leaving with Tab runs the field's exit check.
    e->setFocus(Qt::TabFocusReason);
    p.tippe(eingabe);
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->text(), ergebnis);
    QCOMPARE(p.meldungen().texte, meldung.isEmpty() ? QStringList() : QStringList{meldung});
    // A refused input keeps the focus; an accepted one lets it go.
    if (meldung.isEmpty()) QVERIFY(p.fokus() != e);
    else QTRY_COMPARE(p.fokus(), e);
  }

  void pfeiltasten() {
    Buchhaltung p(false);
    p.erfassen();
    p.f->EditBeleg->setText(QStringLiteral("41"));
    // Up adds one to the receipt number, 41 to 42. On the short date, "3112" goes to "0101", the
    // next day across the year end.
    QTest::keyClick(p.f->EditBeleg, Qt::Key_Up);
    QCOMPARE(p.f->EditBeleg->text(), QStringLiteral("42"));
    p.f->EditDatum->setFocus(Qt::TabFocusReason);
    p.tippe(QStringLiteral("3112"));
    QTest::keyClick(p.f->EditDatum, Qt::Key_Up);
    QCOMPARE(p.f->EditDatum->text(), QStringLiteral("0101"));
  }

  void gegenkontoFragen_data() {
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QString>("frage");
    // The message for 1998 names "998". The own account only gets its own message.
    QTest::newRow("999") << "999"
                         << "Das Konto 999 kann nicht manuell bebucht werden.\r\rWollen Sie das Gegenkonto aus einer "
                            "Liste auswählen?";
    QTest::newRow("unbekannt, vierstellig") << "1998" << "\"998\" ist kein gültiges Konto.\r\rWollen Sie das "
                                                           "Gegenkonto aus einer Liste auswählen?";
    QTest::newRow("das eigene Finanzkonto")
        << "kasse"
        << "Sie können auf dieses Konto keine Buchung durchführen, da es sich um das aktuell geöffnete Finanzkonto "
           "handelt. \r\rWollen Sie das Gegenkonto aus einer Liste auswählen?";
  }
  void gegenkontoFragen() {
    QFETCH(QString, eingabe);
    QFETCH(QString, frage);
    Buchhaltung p(false);
    p.erfassen();
    p.f->EditGegenkonto->setFocus(Qt::TabFocusReason);
    // "kasse" is replaced with the open account's number, which is only known at run time.
    p.tippe(eingabe == QLatin1String("kasse") ? QString::number(p.kasse) : eingabe);
    p.enter();  // "Nein" (the fake's default answer)
    QCOMPARE(p.meldungen().fragen, QStringList{frage});
    // After "Nein" the field goes back to "0" and the name is cleared, and no dialog has been
    // shown.
    QCOMPARE(p.f->EditGegenkonto->text(), QStringLiteral("0"));
    QCOMPARE(p.f->EditKontenbezeichnung->text(), QString());
    QCOMPARE(p.master.gezeigt, QStringList());
    QTRY_COMPARE(p.fokus(), p.f->EditGegenkonto);
  }

  void umbuchungSperrtAnteile() {
    Buchhaltung p(false);
    p.erfassen();
    p.f->EditGegenkonto->setFocus(Qt::TabFocusReason);
    // bank is another financial account, so this is a transfer. Its shares turn grey and
    // read-only.
    p.tippe(QString::number(p.bank));
    p.enter();
    for (QLineEdit* e : {p.f->EditIdeellAnteil, p.f->EditWirtschaftlichAnteil}) {
      QVERIFY(p.f->anteilGrau(e));
      QVERIFY(e->isReadOnly());
    }
    QCOMPARE(p.f->EditIdeellAnteil->palette().color(QPalette::Text), QColor(0xFF808080));
    // Each key press in a locked share field gives one KeineVerteilung message, hence two.
    QTest::keyClick(p.f->EditIdeellAnteil, Qt::Key_5);
    QTest::keyClick(p.f->EditWirtschaftlichAnteil, Qt::Key_5);
    QCOMPARE(p.meldungen().texte, (QStringList{KeineVerteilung, KeineVerteilung}));
    // The transfer is written as a pair; the proposal is taken afresh from the list.
    p.f->EditBetrag->setText(QStringLiteral("30,00"));
    p.master.antworten << knopf("CornerButtonBuchen");
    p.master.SpeedButtonBuchen->click();
    // Rows with FINGEGENKTO > 0 are transfer rows, one on each financial account, so two are
    // expected.
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE FINGEGENKTO > 0")), qint64(2));
    QCOMPARE(p.f->listenModel()->zeilen().last().GEGENKONTONUMMER, p.bank);
  }

  // --- entry-mode buttons and the lock state

  void knoepfeBeimErfassen() {
    Buchhaltung p(false);
    // The display-mode state. "Buchung stornieren" is off here, while festschreibenUndSperrzustand
    // shows it on, and delete off, for a locked booking.
    const QStringList anzeige = {"+Buchungen erfassen", "+Kontoauszug importieren", "+Belege zur Buchung", "+Buchung ändern", "+Buchung löschen", "-Buchung stornieren",
                                 "+Finanzkonto wechseln", "+Kontenplan anpassen", "+Buchungen sortieren",
                                 "+Buchungen festschreiben", "-Erfassung beenden"};
    QCOMPARE(befehlsZustand(p.master), anzeige);
    QCOMPARE(p.f->TextStatus1->text(), QStringLiteral("Buchungen anzeigen: Buchung noch nicht festgeschrieben"));
    // The picker button belongs to an entry only, also after the tab was prepared anew.
    QVERIFY(!p.f->Button1Gegenkonto->isEnabled());
    // Preparing the bookings tab again through MenuControl(1) must not enable the picker.
    p.master.MenuControl(1);
    QVERIFY(!p.f->Button1Gegenkonto->isEnabled());
    p.erfassen();
    // In entry the first button becomes "save" and the last "end entry"; every command in between
    // is disabled.
    QCOMPARE(befehlsZustand(p.master),
             (QStringList{"+Buchung speichern", "-Kontoauszug importieren", "-Belege zur Buchung", "-Buchung ändern", "-Buchung löschen", "-Buchung stornieren",
                          "-Finanzkonto wechseln", "-Kontenplan anpassen", "-Buchungen sortieren",
                          "-Buchungen festschreiben", "+Erfassung beenden"}));
    QVERIFY(!p.f->StringGridBuch->isEnabled());
    QVERIFY(!p.f->Navigator->isEnabled());
    QVERIFY(!p.f->EditBeleg->isReadOnly());
    QVERIFY(p.f->Button1Gegenkonto->isEnabled());
    p.master.SpeedButtonBuchungAbbrechen->click();
    QCOMPARE(befehlsZustand(p.master), anzeige);
    QVERIFY(p.f->StringGridBuch->isEnabled());
    QVERIFY(p.f->EditBeleg->isReadOnly());
    QVERIFY(!p.f->Button1Gegenkonto->isEnabled());
    QCOMPARE(p.f->TextStatus->text(), QStringLiteral("Klicken Sie auf \"Buchung erfassen\", um neue Buchungen einzugeben."));
  }

  void festschreibenUndSperrzustand() {
    Buchhaltung p(false);
    p.gebucht(5, QStringLiteral("10,00"), QStringLiteral("200"));
    // The queued true confirms the lock question. Two texts follow: the notice and the success
    // message.
    p.meldungen().antworten << true;
    p.master.SpeedButtonFestschreiben->click();
    QCOMPARE(p.meldungen().texte.size(), 2);
    QVERIFY(p.meldungen().texte[0].startsWith(QStringLiteral("Hinweis:\r\rÄnderungen an festgeschriebenen")));
    QCOMPARE(p.meldungen().texte[1], QStringLiteral("Die Daten wurden erfolgreich festgeschrieben."));
    // No booking is left without a FESTGESCHRIEBEN_VON entry.
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE FESTGESCHRIEBEN_VON IS NULL")), 0);
    QVERIFY(!p.master.SpeedButtonBuchungLoeschen->isEnabled());
    QVERIFY(p.master.SpeedButtonBuchungstornieren->isEnabled());
    QCOMPARE(p.f->TextStatus1->text(), QStringLiteral("Buchungen anzeigen: Buchung festgeschrieben"));
    // The handler follows the selection: an unlocked row written later.
    p.gebucht(6, QStringLiteral("1,00"), QStringLiteral("200"));
    p.waehle(6);
    QVERIFY(p.master.SpeedButtonBuchungLoeschen->isEnabled());
    QVERIFY(!p.master.SpeedButtonBuchungstornieren->isEnabled());
    p.waehle(5);
    QCOMPARE(p.f->TextStatus1->text(), QStringLiteral("Buchungen anzeigen: Buchung festgeschrieben"));
  }

  // --- commands on the selected booking

  void festgeschriebeneBuchungAendern() {
    Buchhaltung p(false);
    const qint64 alt = p.gebucht(5, QStringLiteral("50,00"), QStringLiteral("200"), true);
    p.waehle(5);
    // The true confirms the notice that the booking is locked. Change mode then loads the
    // booking's fields.
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungAendern->click();
    QCOMPARE(p.meldungen().fragen.size(), 1);
    QVERIFY(p.meldungen().fragen[0].startsWith(QStringLiteral("Hinweis:\r\rDie Buchung ist bereits festgeschrieben.")));
    QCOMPARE(p.master.SpeedButtonBuchen->text(), QStringLiteral("Änderung speichern"));
    QCOMPARE(p.master.SpeedButtonBuchungAbbrechen->text(), QStringLiteral("Änderung verwerfen"));
    QCOMPARE(p.f->TextStatus1->text(), QStringLiteral("Buchung ändern"));
    QCOMPARE(p.f->EditBetrag->text(), QStringLiteral("50,00"));
    QCOMPARE(p.f->EditIdeellAnteil->text(), QStringLiteral("100"));
    // The change key holds the key of the booking being changed.
    QCOMPARE(p.dc().IntegerAenderungsschluesselMerker, alt);
    p.f->EditBetrag->setFocus(Qt::TabFocusReason);
    p.tippe(QStringLiteral("60"));
    p.master.antworten << knopf("CornerButtonBuchen");
    p.master.SpeedButtonBuchen->click();
    QCOMPARE(p.f->EditBetrag->text(), QStringLiteral("60,00"));
    // The locked booking is changed through a reversal: two rows reference the old key, and a new
    // row without a reversal key carries 60,00 (600000). The total is 100 + 60 = 160.
    QCOMPARE(p.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL = %1").arg(alt)), 2);
    QCOMPARE(p.zahl(QStringLiteral("SELECT BETRAG FROM QELZV_BUCHUNGEN WHERE BELEGNUMMER = 5 AND STORNOSCHLUESSEL "
                                   "IS NULL")),
             qint64(600000));
    // Change mode ended; the list shows the new booking only.
    QCOMPARE(p.master.SpeedButtonBuchen->text(), QStringLiteral("Buchungen erfassen"));
    QVERIFY(!p.master.SpeedButtonBuchungAbbrechen->isEnabled());
    QVERIFY(!p.f->eingabemodus());
    QCOMPARE(p.f->liste().saldoGesamt, QStringLiteral("Gesamtsaldo über alle Buchungen: 160,00"));
  }

  // A change shows the list at once; the stored balances behind the changed booking follow
  // once the window is idle, and then match what the list shows.
  void saldenFolgenImLeerlauf() {
    Buchhaltung p(false);
    // Seven bookings of 10,00 with receipts 5 to 11. The total is 100 + 70 = 170; raising receipt
    // 5 to 60,00 gives 220.
    for (int beleg = 5; beleg < 12; ++beleg) p.gebucht(beleg, QStringLiteral("10,00"), QStringLiteral("200"));
    p.dc().nachtragen();
    p.waehle(5);
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungAendern->click();
    p.f->EditBetrag->setFocus(Qt::TabFocusReason);
    p.tippe(QStringLiteral("60"));
    p.master.antworten << knopf("CornerButtonBuchen");
    p.master.SpeedButtonBuchen->click();
    QCOMPARE(p.f->liste().saldoGesamt, QStringLiteral("Gesamtsaldo über alle Buchungen: 220,00"));
    QVERIFY(p.dc().hatNachtrag());
    // QTRY_VERIFY runs the event loop while polling (5 seconds by default), so the idle work can
    // run and clear the flag.
    QTRY_VERIFY(!p.dc().hatNachtrag());
    // Each stored TOT_LINE must equal the raw value of the balance shown in the list.
    for (const BuchungZeile& b : p.f->listenModel()->zeilen())
      QCOMPARE(p.zahl(QStringLiteral("SELECT TOT_LINE FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = %1").arg(b.SCHLUESSEL)),
               b.TOT_LINE.roh());
  }

  void loeschenNeinSchreibtNichts() {
    Buchhaltung p(false);
    p.gebucht(5, QStringLiteral("10,00"), QStringLiteral("200"));
    p.waehle(5);
    const qint64 vorher = p.buchungen();
    // No answer is queued, so the fake answers no and nothing is deleted. After the true, only the
    // opening booking remains.
    p.master.SpeedButtonBuchungLoeschen->click();
    QCOMPARE(p.meldungen().texte, QStringList{"Wollen Sie die gewählte Buchung löschen?"});
    QCOMPARE(p.buchungen(), vorher);
    QVERIFY(!p.f->eingabemodus());
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungLoeschen->click();
    QCOMPARE(p.buchungen(), vorher - 1);
    QCOMPARE(p.f->listenModel()->rowCount(), 1);
  }

  void stornierenNachFrage() {
    Buchhaltung p(false);
    p.gebucht(5, QStringLiteral("10,00"), QStringLiteral("200"), true);
    p.waehle(5);
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungstornieren->click();
    QCOMPARE(p.meldungen().fragen.size(), 1);
    QVERIFY(p.meldungen().fragen[0].endsWith(QStringLiteral("Möchten Sie diese Buchung stornieren?\r")));
    // After the reversal the list shows one row, and the balance is back to the opening 100,00.
    QCOMPARE(p.f->listenModel()->rowCount(), 1);
    QCOMPARE(p.f->liste().saldoGesamt, QStringLiteral("Gesamtsaldo über alle Buchungen: 100,00"));
  }

  void eroeffnungsbuchungAendern() {
    Buchhaltung p(false);
    // The opening booking has receipt number kasse*1000+1.
    p.waehle(p.kasse * 1000 + 1);
    p.meldungen().antworten << true;
    QString zeileImDialog, betragImDialog;
    p.master.antworten << als<TForm_Buchung_Konto_Eroeffnen>([&](TForm_Buchung_Konto_Eroeffnen& d) {
      zeileImDialog = d.TextKontoBezeichnung->text();
      betragImDialog = d.EditEroeffnungssaldo->text();
      // The opening dialog opens in "Ändern" mode with the old balance 100. Entering 120 makes the
      // total 120,00, since no other booking exists.
      QCOMPARE(d.StringStatusEroeffnen, QStringLiteral("Ändern"));
      eintippen(d.EditEroeffnungssaldo, QStringLiteral("120"));
      d.CornerButtonOK->click();
    });
    p.master.SpeedButtonBuchungAendern->click();
    QCOMPARE(p.meldungen().fragen, QStringList{"Wollen Sie die Eröffnungsbuchung ändern?"});
    QCOMPARE(zeileImDialog, QString::number(p.kasse) + QLatin1Char(' ') + p.dc().StringAktFinKtoBez);
    QCOMPARE(betragImDialog, QStringLiteral("100"));
    QCOMPARE(p.f->liste().saldoGesamt, QStringLiteral("Gesamtsaldo über alle Buchungen: 120,00"));
  }

  // A refused save sends the user to the field at fault.
  void fokusNachAblehnung_data() {
    QTest::addColumn<QString>("betrag");
    QTest::addColumn<QString>("ideell");
    QTest::addColumn<QString>("feld");
    QTest::newRow("Betrag 0,00") << "0,00" << "100" << "EditBetrag";
    QTest::newRow("Verteilung nicht 100") << "80,00" << "50" << "EditIdeellAnteil";
  }
  void fokusNachAblehnung() {
    QFETCH(QString, betrag);
    QFETCH(QString, ideell);
    QFETCH(QString, feld);
    Buchhaltung p(true);
    p.erfassen();
    p.f->EditBetrag->setText(betrag);
    p.f->EditGegenkonto->setText(QStringLiteral("200"));
    p.f->EditGegenkontoExit();
    p.f->EditIdeellAnteil->setText(ideell);
    p.master.SpeedButtonBuchen->click();
    QCOMPARE(p.meldungen().texte.size(), 1);
    QCOMPARE(p.master.gezeigt, QStringList());
    // The focus is set after the refusal, so the test polls.
    QTRY_COMPARE(p.fokus()->objectName(), feld);
  }

  // "Erfassung beenden" does not drop a booking that was typed but not saved.
  void begonneneBuchungVerwerfen() {
    Buchhaltung p(false);
    p.erfassen();
    // Nothing typed: the entry ends without a question.
    p.master.SpeedButtonBuchungAbbrechen->click();
    QCOMPARE(p.meldungen().fragen, QStringList());
    QVERIFY(!p.f->eingabemodus());

    p.erfassen();
    p.f->EditBetrag->setFocus(Qt::TabFocusReason);
    p.tippe(QStringLiteral("25"));
    // Tab runs the amount check, so the field reads 25,00 and counts as typed.
    QTest::keyClick(p.f->EditBetrag, Qt::Key_Tab);
    // The false keeps the entry open. The next click, with true, discards it.
    p.meldungen().antworten << false;
    p.master.SpeedButtonBuchungAbbrechen->click();
    QCOMPARE(p.meldungen().fragen, QStringList{"Die begonnene Buchung verwerfen?"});
    QVERIFY(p.f->eingabemodus());
    QCOMPARE(p.f->EditBetrag->text(), QStringLiteral("25,00"));
    QVERIFY(p.master.SpeedButtonBuchungAbbrechen->isEnabled());
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungAbbrechen->click();
    QVERIFY(!p.f->eingabemodus());
  }

  // Escape leaves entry mode like "Erfassung beenden": at once when nothing was typed, after
  // asking when a booking or a change would be lost.
  void escapeBeendetErfassung() {
    Buchhaltung p(false);
    p.erfassen();
    QTest::keyClick(p.fokus(), Qt::Key_Escape);
    QCOMPARE(p.meldungen().fragen, QStringList());
    QVERIFY(!p.f->eingabemodus());

    p.erfassen();
    p.f->EditBetrag->setFocus(Qt::TabFocusReason);
    p.tippe(QStringLiteral("25"));
    p.meldungen().antworten << false;
    QTest::keyClick(p.fokus(), Qt::Key_Escape);
    QCOMPARE(p.meldungen().fragen, QStringList{"Die begonnene Buchung verwerfen?"});
    QVERIFY(p.f->eingabemodus());
    p.meldungen().antworten << true;
    QTest::keyClick(p.fokus(), Qt::Key_Escape);
    QVERIFY(!p.f->eingabemodus());

    // a change: unchanged it ends without a question, changed it asks first
    p.gebucht(5, QStringLiteral("50,00"), QStringLiteral("200"), false);
    p.waehle(5);
    p.meldungen().fragen.clear();
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungAendern->click();
    QVERIFY(p.f->eingabemodus());
    p.meldungen().fragen.clear();
    // An unchanged change ends without asking. After a discarded change, the field shows the
    // stored 50,00 again.
    QTest::keyClick(p.fokus(), Qt::Key_Escape);
    QCOMPARE(p.meldungen().fragen, QStringList());
    QVERIFY(!p.f->eingabemodus());
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungAendern->click();
    p.meldungen().fragen.clear();
    p.f->EditBetrag->setFocus(Qt::TabFocusReason);
    p.tippe(QStringLiteral("60"));
    p.meldungen().antworten << false;
    QTest::keyClick(p.fokus(), Qt::Key_Escape);
    QCOMPARE(p.meldungen().fragen, QStringList{"Die begonnene Änderung verwerfen?"});
    QVERIFY(p.f->eingabemodus());
    // the list shows the amount as the field does outside entry
    p.meldungen().antworten << true;
    QTest::keyClick(p.fokus(), Qt::Key_Escape);
    QVERIFY(!p.f->eingabemodus());
    QCOMPARE(p.f->EditBetrag->text(), QStringLiteral("50,00"));
  }

  // Title and sphere count follow the club that is loaded, on every path: the welcome
  // panel of a club without bookings included.
  void vereinLaden() {
    // Three clubs: four spheres, two spheres, and four spheres without bookings. The first loads
    // at start, and the others through queued laden() answers when switching clubs.
    Programm<> p;
    vereinAnlegen(p.dc(), QStringLiteral("Vier Bereiche"), QStringLiteral("400001"), true, 3);
    vereinAnlegen(p.dc(), QStringLiteral("Zwei Bereiche"), QStringLiteral("200001"), false, 2);
    vereinAnlegen(p.dc(), QStringLiteral("Vier ohne Buchung"), QStringLiteral("400002"), false, 3);
    p.dc().StringAktVereinsNummer.clear();
    p.master.antworten << laden(QStringLiteral("400001"), QStringLiteral("Kassenwart"));
    p.starten();
    QVERIFY(p.dc().BooelanVierBereiche);
    QVERIFY(p.master.windowTitle().endsWith(QStringLiteral(" / Geladener Verein: Vier Bereiche")));
    QVERIFY(p.master.buchungFrame->RectZweck->isVisibleTo(p.master.buchungFrame));
    // With four spheres the list has 11 columns.
    QCOMPARE(p.master.buchungFrame->listenModel()->columnCount(), 11);

    p.master.antworten << laden(QStringLiteral("200001"), QStringLiteral("Kassenwart"));
    p.master.vereinsbefehle->SpeedButtonVereinWechselnClick();
    // After each switch the start panel is visible, and the sphere flag and the title follow the
    // loaded club.
    QVERIFY(p.master.Rect_Start->isVisible());
    QVERIFY(!p.dc().BooelanVierBereiche);
    QVERIFY(p.master.windowTitle().endsWith(QStringLiteral(" / Geladener Verein: Zwei Bereiche")));

    p.master.antworten << laden(QStringLiteral("400002"), QStringLiteral("Kassenwart"));
    p.master.vereinsbefehle->SpeedButtonVereinWechselnClick();
    QVERIFY(p.master.Rect_Start->isVisible());
    QVERIFY(p.dc().BooelanVierBereiche);
    QVERIFY(p.master.windowTitle().endsWith(QStringLiteral(" / Geladener Verein: Vier ohne Buchung")));
  }

  // Enter in the counter-account picker takes the selected account.
  void gegenkontoPerEnter() {
    Buchhaltung p(false);
    p.erfassen();
    p.master.antworten << als<TForm_Buchung_Konto_Auswaehlen>([](TForm_Buchung_Konto_Auswaehlen& d) {
      // The picker is made active so the key events reach its grid. The row whose first column,
      // trimmed, reads "200" is selected before Enter.
      QApplication::setActiveWindow(&d);
      const QAbstractItemModel* m = d.StringGrid_Konten->model();
      for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString().trimmed() == QLatin1String("200")) d.StringGrid_Konten->selectRow(r);
      QTest::keyClick(d.StringGrid_Konten, Qt::Key_Return);
    });
    p.f->Button1Gegenkonto->click();
    QCOMPARE(p.f->EditGegenkonto->text(), QStringLiteral("200"));
    QCOMPARE(p.f->EditKontenbezeichnung->text(), QStringLiteral("Mitgliedsbeiträge"));
  }

  // The sort dialog by keyboard: the current choice has the focus, arrows move, Enter confirms.
  void sortierenPerTastatur() {
    Buchhaltung p(false);
    // The current sort is by date, so the date radio button must have the focus. Down moves to the
    // next choice, and Enter confirms the key-only sort "SCHLUESSEL".
    p.dc().StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
    QString fokus;
    p.master.antworten << als<TForm_Buchung_Sortieren>([&](TForm_Buchung_Sortieren& d) {
      QApplication::setActiveWindow(&d);
      QTRY_VERIFY(d.isActiveWindow());
      fokus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    p.master.SpeedButtonBuchungenSortieren->click();
    QCOMPARE(fokus, QStringLiteral("RadioButtonDatum"));
    QCOMPARE(p.dc().StringAktSort, QStringLiteral("SCHLUESSEL"));
  }

  void sortieren() {
    Buchhaltung p(false);
    p.master.antworten << als<TForm_Buchung_Sortieren>([](TForm_Buchung_Sortieren& d) {
      // Choosing date stores the three-part sort key and the caption. The second call checks that
      // the dialog opens with the current choice checked, and that cancel keeps it.
      QCOMPARE(d.size(), QSize(632, 266));
      d.RadioButtonDatum->setChecked(true);
      d.CornerButtonOK->click();
    });
    p.master.SpeedButtonBuchungenSortieren->click();
    QCOMPARE(p.dc().StringAktSort, QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL"));
    QCOMPARE(p.f->TextSortierung->text(), QStringLiteral("Buchungen sortiert nach Buchungsdatum"));
    bool datumGewaehlt = false;
    p.master.antworten << als<TForm_Buchung_Sortieren>([&](TForm_Buchung_Sortieren& d) {
      datumGewaehlt = d.RadioButtonDatum->isChecked();
      d.RadioButtonBeleg->setChecked(true);
      d.CornerButtonAbbrechen->click();
    });
    p.master.SpeedButtonBuchungenSortieren->click();
    QVERIFY(datumGewaehlt);
    QCOMPARE(p.dc().StringAktSort, QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL"));
  }
};

QTEST_MAIN(TestBuchungenGui)
#include "tst_buchungen_gui.moc"
