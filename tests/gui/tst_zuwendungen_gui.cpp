/*
 * Drives the donation-receipt window through its click handlers on a club and year that
 * spendenverein and vereinsjahr prepare. Each slot builds a fresh environment and shows the form.
 * It then selects table rows and calls handlers such as EinzelbestaetigungClick directly. Dialog,
 * question and file hooks are replaced by lambdas, so answers come from queues or test variables
 * instead of a user. Fenster wires these hooks and records each preview question together with the
 * preview's page text, so checks can cover both the message and the printed amounts. Other slots
 * test the chart-of-accounts dialog and the tax-data dialog on their own.
 */
#include "Zuwendungsfixture.h"
#include "gui/accounts/KontenModel.h"
#include "gui/accounts/Unit_Buchung_Konto_Anpassen.h"
#include "gui/zuwendungen/Unit_Zuwendungen.h"
#include "gui/zuwendungen/Unit_Zuwendungen_Steuerdaten.h"
#include "gui/zuwendungen/Zuwendungsdruck.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::zuwendungen;

namespace {
// Club number passed to every fixture helper and store call, so all of them address the same club.
const QString V = QStringLiteral("4711");

// Rows are looked up by the document number in column 1, because the model is rebuilt after each
// action and row indexes are not stable; -1 means no row matched.
int zeileMitBeleg(TForm_Zuwendungen& f, int beleg) {
  for (int r = 0; r < f.ModelZuwendungen->rowCount(); ++r)
    if (f.ModelZuwendungen->item(r, 1)->text() == QString::number(beleg)) return r;
  return -1;
}
// Column 7 holds the confirmation status of a booking; tests read it after each issue, cancel or
// reissue step.
QString status(TForm_Zuwendungen& f, int beleg) { return f.ModelZuwendungen->item(zeileMitBeleg(f, beleg), 7)->text(); }

// The window on the club with donations, its year loaded.
struct Fenster {
  // Declared first because members are built in declaration order and dc is bound to what
  // u.gestartet() returns.
  Umgebung u;
  TForm_DataCon& dc;
  // Declared before f so it already exists when f's chooser lambda hands it out.
  FakeFileChooser dateien;
  TForm_Zuwendungen f;
  QStringList vorschauFragen;  // what the preview asked, with the pages' text
  bool ausstellen = true;      // the treasurer's answer in the preview
  // After the club and year are set up, the preview hook is replaced, so no preview dialog ever
  // opens and the answer comes from ausstellen.
  Fenster() : dc(u.gestartet()), f(dc, [this]() -> FileChooser& { return dateien; }) {
    spendenverein(dc);
    vereinsjahr(dc, V, 2024);
    // Each call appends the question, a newline and the text of all pages, so checks can use
    // startsWith for the question and contains for the printed content.
    f.vorschauFrage = [this](const QString&, std::shared_ptr<const bericht::Seitenliste> seiten, const QString& frage) {
      vorschauFragen << frage + QStringLiteral("\n") + seitentext(*seiten);
      return ausstellen;
    };
  }
  // Hands out references to the members for structured bindings; they stay valid only while the
  // Fenster on the slot's stack lives.
  std::tuple<Umgebung&, TForm_DataCon&, FakeFileChooser&, TForm_Zuwendungen&> teile() { return {u, dc, dateien, f}; }
};
}  // namespace

class TestZuwendungenGui : public QObject {
  Q_OBJECT

 private slots:
  // Walks one receipt through issue, a refused second issue, cancellation and reissue, checking
  // register and booking status after each step.
  void ausstellenStornierenNeuAusstellen() {
    Fenster w;
    auto [u, dc, dateien, f] = w.teile();
    // Watches the donations model for inconsistent signals and indexes for the whole slot,
    // including every refresh the handlers trigger.
    QAbstractItemModelTester tester(f.ModelZuwendungen);
    f.FormShow();
    QCOMPARE(f.ModelZuwendungen->rowCount(), 5);
    // With the fixture's current tax data, the status label carries no request to check them.
    QVERIFY(!f.LabelStand->text().contains(QStringLiteral("Steuerdaten prüfen")));

    // A single receipt; the PDF is saved where the treasurer says.
    f.TabelleZuwendungen->selectRow(zeileMitBeleg(f, 2));
    // This true answers the question asked after issuing; it leads to the file chooser, which then
    // returns the queued path.
    u.meldungen.antworten.enqueue(true);
    const QString pdf = u.tmp.filePath(QStringLiteral("Nr1.pdf"));
    dateien.antworten.enqueue(pdf);
    f.EinzelbestaetigungClick();
    QVERIFY2(u.meldungen.fragen.last().startsWith(QStringLiteral("Die Zuwendungsbestätigung Nr. 2024-001 wurde ausgestellt")),
             qPrintable(u.meldungen.texte.join('|')));
    // The proposed file name is built from the receipt number.
    QCOMPARE(dateien.vorschlaege.last(), QStringLiteral("Zuwendungsbestaetigung_2024-001.pdf"));
    QVERIFY(dateiinhalt(pdf).startsWith("%PDF"));
    QCOMPARE(status(f, 2), QStringLiteral("bestätigt mit Nr. 2024-001"));

    // Wrong: the same booking again.
    u.meldungen.texte.clear();
    f.TabelleZuwendungen->selectRow(zeileMitBeleg(f, 2));
    f.EinzelbestaetigungClick();
    // Exactly one message and no second register row: a booking that is already confirmed gets no
    // new number.
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("bereits mit der Zuwendungsbestätigung Nr. 2024-001 bestätigt")));
    QCOMPARE(f.ModelRegister->rowCount(), 1);

    // Cancel without a reason does nothing; with one it cancels.
    f.TabelleRegister->selectRow(0);
    // A null answer counts as giving up, so the receipt stays valid.
    f.textFrage = [](const QString&, const QString&) { return QString(); };
    f.StornierenClick();
    QCOMPARE(f.ModelRegister->item(0, 5)->text(), QStringLiteral("gültig"));
    // An empty reason says that one is needed, and asks again.
    int runde = 0;
    // The first round returns a single space; it counts as empty, a message is shown and the
    // question comes again, so runde ends at 2.
    f.textFrage = [&runde](const QString&, const QString&) { return runde++ == 0 ? QStringLiteral(" ") : QStringLiteral("Betrag falsch"); };
    f.StornierenClick();
    QVERIFY2(u.meldungen.texte.last().startsWith(QStringLiteral("Bitte geben Sie einen Grund an")), qPrintable(u.meldungen.texte.last()));
    QCOMPARE(runde, 2);
    // The register keeps the cancelled receipt and writes the cancel date and reason into its
    // status column.
    QCOMPARE(f.ModelRegister->item(0, 5)->text(), QStringLiteral("storniert am 15.06.2024: Betrag falsch"));
    // Cancelling frees the booking, so it can be confirmed again.
    QCOMPARE(status(f, 2), QStringLiteral("keine Bestätigung"));
    f.TabelleRegister->selectRow(0);
    // Declines the PDF question after the reissue.
    u.meldungen.antworten.enqueue(false);
    // Reissuing the selected cancelled receipt takes the next number, 2024-002, and links the old
    // row to it.
    f.NeuAusstellenClick();
    QCOMPARE(f.ModelRegister->rowCount(), 2);
    QCOMPARE(f.ModelRegister->item(0, 5)->text(), QStringLiteral("storniert am 15.06.2024: Betrag falsch (neu: Nr. 2024-002)"));
    QCOMPARE(status(f, 2), QStringLiteral("bestätigt mit Nr. 2024-002"));
  }

  // A collective receipt over a period, then a non-cash receipt for a chosen donor.
  void sammelUndSach() {
    Fenster w;
    auto [u, dc, dateien, f] = w.teile();
    f.FormShow();
    // Wrong period first.
    f.TabelleZuwendungen->selectRow(zeileMitBeleg(f, 1));
    // The dialog is accepted but the start lies after the end, so the handler refuses with a
    // message and issues nothing.
    f.zeitraumDialog = [](QDate& von, QDate& bis) {
      von = QDate(2024, 12, 31);
      bis = QDate(2024, 1, 1);
      return true;
    };
    f.SammelbestaetigungClick();
    QVERIFY(u.meldungen.texte.last().contains(QStringLiteral("gültigen Zeitraum")));
    // Leaves the period as the form proposed it.
    f.zeitraumDialog = [](QDate&, QDate&) { return true; };
    u.meldungen.antworten.enqueue(false);  // no PDF now
    f.SammelbestaetigungClick();
    // Three donations add up to 1.502,50 = 1.322,50 + 100,00 + 80,00; the fee in booking 4 is left
    // out, as the next check shows.
    QVERIFY2(w.vorschauFragen.last().startsWith(
                 QStringLiteral("Sammelbestätigung Nr. 2024-001 für Hans Müller über 3 Zuwendungen, zusammen 1.502,50 €")),
             qPrintable(w.vorschauFragen.join('|')));
    QCOMPARE(status(f, 5), QStringLiteral("bestätigt mit Nr. 2024-001"));
    // The fee the club may not confirm says so.
    QCOMPARE(status(f, 4), QStringLiteral("keine Bestätigung (Mitgliedsbeiträge werden nicht bestätigt)"));

    // Picks donor key 2 whatever proposal is offered.
    f.spenderWahl = [](const QString&, qint64) -> qint64 { return 2; };
    f.sachDialog = [](Sachangaben& s) {
      s.bezeichnung = QStringLiteral("Beamer, 1 Jahr alt");
      s.wert = Geld::ausDouble(300);
      return true;
    };
    u.meldungen.antworten.enqueue(false);
    f.TabelleZuwendungen->selectRow(zeileMitBeleg(f, 1));
    f.SachzuwendungClick();
    // The non-cash receipt becomes the second register row, marked as such in column 2.
    QCOMPARE(f.ModelRegister->rowCount(), 2);
    QCOMPARE(f.ModelRegister->item(1, 2)->text(), QStringLiteral("Sachzuwendung"));
  }

  void spenderUndKonten() {
    Fenster w;
    auto [u, dc, dateien, f] = w.teile();
    f.FormShow();
    // An empty name is refused and the dialog comes again; cancelled then.
    int runde = 0;
    // Round 0 gives an empty name, which is refused with a message before the dialog comes again;
    // round 1 gives a name and is accepted, and a third round would return false.
    f.spenderDialog = [&runde](Spender& s) {
      s.name = runde == 0 ? QString() : QStringLiteral("Müller, Hans");
      return runde++ < 2;
    };
    f.SpenderNeuClick();
    QCOMPARE(u.meldungen.texte.first(), QStringLiteral("Bitte geben Sie den Namen des Spenders an."));
    // The new donor makes three; the search text in lower case still finds the two entries of the
    // same name.
    QCOMPARE(f.ModelSpender->rowCount(), 3);
    f.EditSuche->setText(QStringLiteral("müller"));
    QCOMPARE(f.ModelSpender->rowCount(), 2);
    f.EditSuche->clear();
    u.meldungen.antworten.enqueue(true);
    // Answering yes to the same-person question brings the list back to two rows.
    f.DublettenClick();
    QVERIFY(u.meldungen.fragen.last().contains(QStringLiteral("dieselbe Person")));
    QCOMPARE(f.ModelSpender->rowCount(), 2);
    // A double click on a donor opens the donor to change.
    QString geoeffnet;
    f.spenderDialog = [&geoeffnet](Spender& s) {
      geoeffnet = s.name;
      return false;
    };
    // Tab 2 holds the donor table; the window must be shown and exposed so visualRect gives screen
    // positions that mouse events can hit.
    f.Reiter->setCurrentIndex(2);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QRect r = f.TabelleSpender->visualRect(f.ModelSpender->index(1, 1));
    // A real double click: a click, then the double click.
    QTest::mouseClick(f.TabelleSpender->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(f.TabelleSpender->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(geoeffnet, f.ModelSpender->item(1, 1)->text());

    // A donor from the booking's remark, assigned at once.
    const int zeile = zeileMitBeleg(f, 3);
    f.TabelleZuwendungen->selectRow(zeile);
    f.spenderDialog = [](Spender& s) {
      s.strasse = QStringLiteral("Weg 1");
      return !s.name.isEmpty();
    };
    f.SpenderAusBuchungClick();
    // The whole remark became the donor's name, and column 6 shows it as assigned, with no
    // proposal suffix.
    QCOMPARE(f.ModelZuwendungen->item(zeileMitBeleg(f, 3), 6)->text(), QStringLiteral("Spende Schmidt"));

    // Account 210 no longer a donation account: its bookings leave the list.
    int k210 = -1;
    for (int r = 0; r < f.ModelKonten->rowCount(); ++r)
      if (f.ModelKonten->item(r, 0)->text() == QLatin1String("210")) k210 = r;
    QVERIFY(k210 >= 0);
    // Column 2 of the accounts table holds a combo box as index widget, not as item text.
    auto* combo = qobject_cast<QComboBox*>(f.TabelleKonten->indexWidget(f.ModelKonten->index(k210, 2)));
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("Geldspende"));
    // Entry 0 removes the donation kind; processEvents lets the change reach the donations list.
    combo->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Five rows before, two after, so three of the bookings were on account 210.
    QCOMPARE(f.ModelZuwendungen->rowCount(), 2);
  }

  // The chart dialog sets an account's kind of donation; financial accounts have none.
  void zuwendungskontoImKontenplan() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    spendenverein(dc);
    vereinsjahr(dc, V, 2024);
    TForm_Buchung_Konto_Anpassen k(dc);
    k.FormShow();
    // Rows are found by account number, because the model's order is not assumed; -1 when absent.
    auto zeileVon = [&](int konto) {
      for (int r = 0; r < k.kontenModel()->rowCount(); ++r)
        if (k.kontenModel()->zeile(r)->KONTONUMMER == konto) return r;
      return -1;
    };
    k.StringGrid_Konten->selectRow(zeileVon(213));
    k.CornerButtonKontoAendernClick();
    QCOMPARE(k.ComboZuwendungskonto->currentText(), QStringLiteral("Aufwandsspende"));
    // The combo index is used as the enum value, so the entries must stay in the order of
    // Zuwendungsart.
    k.ComboZuwendungskonto->setCurrentIndex(int(Zuwendungsart::Sachspende));
    k.CornerButtonBezeichnungAendernOKClick();
    QCOMPARE(kontoart(dc, V, 213), Zuwendungsart::Sachspende);
    k.StringGrid_Konten->selectRow(zeileVon(110));
    k.CornerButtonKontoAendernClick();
    // Account 110 is a financial account here: the combo is disabled and saving leaves its kind at
    // Keine.
    QVERIFY(!k.ComboZuwendungskonto->isEnabled());
    k.CornerButtonBezeichnungAendernOKClick();
    QCOMPARE(kontoart(dc, V, 110), Zuwendungsart::Keine);
  }

  // Issuing shows the receipt as it will print and asks before a number is used; "Abbrechen"
  // uses none. The warning line keeps its place, so the list does not move under the pointer.
  void vorschauVorDerNummer() {
    Fenster w;
    auto [u, dc, dateien, f] = w.teile();
    // A fixed size and a shown window give a real layout, so widget positions can be compared.
    f.resize(1000, 700);
    f.show();
    f.FormShow();
    QCoreApplication::processEvents();
    // Top edge of the donations table in form coordinates, taken before the warning label appears.
    const int oben = f.TabelleZuwendungen->mapTo(&f, QPoint(0, 0)).y();
    Steuerdaten alt = steuerdatenLesen(dc, V);
    // An outdated notice date makes the lock warning visible after aktualisieren; saving fresh tax
    // data hides it again.
    alt.bescheidDatum = QDate(2019, 1, 1);
    QVERIFY(steuerdatenSpeichern(dc, V, alt).isEmpty());
    f.aktualisieren();
    QCoreApplication::processEvents();
    QVERIFY(f.LabelSperre->isVisible());
    QVERIFY(steuerdatenSpeichern(dc, V, steuerdaten()).isEmpty());
    f.aktualisieren();
    QCoreApplication::processEvents();
    QVERIFY(!f.LabelSperre->isVisible());
    // The table has not moved, so the warning line reserves its space whether shown or hidden.
    QCOMPARE(f.TabelleZuwendungen->mapTo(&f, QPoint(0, 0)).y(), oben);

    f.TabelleZuwendungen->selectRow(zeileMitBeleg(f, 2));
    // Declining the preview must not use up a number.
    w.ausstellen = false;
    f.EinzelbestaetigungClick();
    QCOMPARE(w.vorschauFragen.size(), 1);
    QVERIFY2(w.vorschauFragen[0].startsWith(QStringLiteral("Zuwendungsbestätigung Nr. 2024-001 für Hans Müller über 1.322,50 € "
                                                           "(Beleg 2 vom 15.05.2024) ausstellen?")),
             qPrintable(w.vorschauFragen[0]));
    QVERIFY(w.vorschauFragen[0].contains(QStringLiteral("eintausenddreihundertzweiundzwanzig Euro und fünfzig Cent")));
    QCOMPARE(f.ModelRegister->rowCount(), 0);
    QCOMPARE(status(f, 2), QStringLiteral("keine Bestätigung"));
    w.ausstellen = true;
    u.meldungen.antworten.enqueue(false);  // no PDF now
    f.EinzelbestaetigungClick();
    QCOMPARE(f.ModelRegister->rowCount(), 1);
    QCOMPARE(f.ModelRegister->item(0, 0)->text(), QStringLiteral("2024-001"));
  }

  // "Spender zuordnen…" offers the proposal of the row first.
  void spenderZuordnenMitVorschlag() {
    Fenster w;
    auto [u, dc, dateien, f] = w.teile();
    // The booking is written through dc with these two fields set.
    dc.StringVerarbeitungsStatus = QStringLiteral("neu");
    dc.IntegerAktFinKto = 110;
    BuchungSchreiben(dc, spendeneingabe("9", "01.07.2024", "25,00", "210", "Spenden", "Spende Schmidt"));
    f.FormShow();
    const int z = zeileMitBeleg(f, 9);
    // Before assignment, column 6 shows the donor matched from the remark, marked as proposal.
    QCOMPARE(f.ModelZuwendungen->item(z, 6)->text(), QStringLiteral("Erika Schmidt (Vorschlag)"));
    qint64 angeboten = -1;
    // Records the proposal passed in and accepts it as the choice.
    f.spenderWahl = [&angeboten](const QString&, qint64 vorschlag) {
      angeboten = vorschlag;
      return vorschlag;
    };
    f.TabelleZuwendungen->selectRow(z);
    f.SpenderZuordnenClick();
    QCOMPARE(angeboten, spenderLesen(dc, V, 2)->schluessel);
    // After assignment the proposal suffix is gone.
    QCOMPARE(f.ModelZuwendungen->item(zeileMitBeleg(f, 9), 6)->text(), QStringLiteral("Erika Schmidt"));
  }

  // A non-cash donation without booking prints what was typed; with a booking the booking's
  // values, and the dialog shows them read-only.
  void sachzuwendungWieGetippt() {
    Fenster w;
    auto [u, dc, dateien, f] = w.teile();
    f.FormShow();
    // Without a selected booking, the non-cash receipt uses exactly what the dialog returns.
    f.spenderWahl = [](const QString&, qint64) -> qint64 { return 2; };
    f.sachDialog = [](Sachangaben& s) {
      s.bezeichnung = QStringLiteral("Beamer, 1 Jahr alt");
      s.wert = Geld::ausDouble(350);
      s.datum = QDate(2024, 4, 12);
      return true;
    };
    u.meldungen.antworten.enqueue(false);
    f.SachzuwendungClick();
    QVERIFY2(w.vorschauFragen.last().contains(QStringLiteral("350,00")) && w.vorschauFragen.last().contains(QStringLiteral("12.04.2024")),
             qPrintable(w.vorschauFragen.last()));
    // Both the sum and the date of the single posting come from the typed values.
    QCOMPARE(register_(dc, V, 2024).last().summe, Geld::ausDouble(350));
    QCOMPARE(register_(dc, V, 2024).last().posten.first().datum, QDate(2024, 4, 12));

    // With a booking on a Sachspende account: the dialog gets the booking's values to show.
    kontoartSetzen(dc, V, 213, Zuwendungsart::Sachspende);
    f.aktualisieren();
    f.TabelleZuwendungen->selectRow(zeileMitBeleg(f, 5));
    Sachangaben gezeigt;
    // Records what the dialog was shown, and changes only the description.
    f.sachDialog = [&gezeigt](Sachangaben& s) {
      gezeigt = s;
      s.bezeichnung = QStringLiteral("Fahrrad");
      return true;
    };
    u.meldungen.antworten.enqueue(false);
    f.SachzuwendungClick();
    QCOMPARE(gezeigt.ausBuchung, 5);
    // The dialog got value and date from the booking, and the register sum follows the booking's
    // 80,00, not a typed value.
    QCOMPARE(gezeigt.wert, Geld::ausDouble(80));
    QCOMPARE(gezeigt.datum, QDate(2024, 6, 3));
    QCOMPARE(register_(dc, V, 2024).last().summe, Geld::ausDouble(80));
  }

  void steuerdatenDialog() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    spendenverein(dc);
    vereinsjahr(dc, V, 2024);
    TForm_Zuwendungen_Steuerdaten d(dc);
    d.FormShow();
    QCOMPARE(d.EditFinanzamt->text(), QStringLiteral("Musterstadt"));
    // Loading fills the fields from the stored tax data and the label states how long the notice
    // is valid.
    QVERIFY(d.LabelGueltig->text().contains(QStringLiteral("bis zum 01.03.2027")));
    d.EditBescheidDatum->setText(QStringLiteral("01.03.2019"));
    // The label reacts to the edited date at once, before anything is saved.
    QVERIFY(d.LabelGueltig->text().contains(QStringLiteral("zu alt")));
    // A day that does not exist is refused on saving with a message that quotes the input.
    d.EditBescheidDatum->setText(QStringLiteral("31.02.2024"));
    d.SpeichernClick();
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("„31.02.2024“ ist kein gültiges Datum (TT.MM.JJJJ)."));
    // Fees of a sports club: ticking says why not and leaves it off.
    QVERIFY(!d.CheckBeitraege->isChecked());
    // Ticking is undone by the dialog itself and explained in a message, so the box stays off.
    d.CheckBeitraege->setChecked(true);
    QVERIFY(!d.CheckBeitraege->isChecked());
    QVERIFY2(u.meldungen.texte.last().contains(QStringLiteral("§ 10b Abs. 1 Satz 8 EStG")), qPrintable(u.meldungen.texte.last()));
    d.EditBescheidDatum->setText(QStringLiteral("01.03.2019"));
    // A purpose number outside 1 to 26 is refused; 21 is then saved together with the outdated
    // date typed above.
    d.EditZweckNummern->setText(QStringLiteral("99"));
    d.SpeichernClick();
    QVERIFY(u.meldungen.texte.last().contains(QStringLiteral("1 bis 26")));
    d.EditZweckNummern->setText(QStringLiteral("21"));
    d.SpeichernClick();
    QCOMPARE(steuerdatenLesen(dc, V).bescheidDatum, QDate(2019, 3, 1));
    QCOMPARE(steuerdatenLesen(dc, V).zweckNummern, QList<int>{21});
    // A fresh form on the stored data shows the lock because the notice is more than five years
    // old, and refuses to issue with the same reason.
    TForm_Zuwendungen f(dc, []() -> FileChooser& { static FakeFileChooser d; return d; });
    f.FormShow();
    QVERIFY(f.LabelSperre->isVisibleTo(&f));
    QVERIFY(f.LabelSperre->text().contains(QStringLiteral("länger als 5 Jahre")));
    f.TabelleZuwendungen->selectRow(0);
    f.EinzelbestaetigungClick();
    QVERIFY(u.meldungen.texte.last().contains(QStringLiteral("länger als 5 Jahre")));
  }

  // With ZV_DATEN set: leaves the fixture's data folder there, for walking the program by hand.
  void fixturAblegen() {
    // Without ZV_DATEN the slot is skipped, so ordinary runs write nothing outside the temporary
    // folder.
    const QString ziel = qEnvironmentVariable("ZV_DATEN");
    if (ziel.isEmpty()) QSKIP("ZV_DATEN nicht gesetzt");
    Umgebung u;
    {
      TForm_DataCon& dc = u.gestartet();
      const Spendenverein v = spendenverein(dc);
      // Sets the current year directly in the club table.
      dc.db().exec("UPDATE QELZV_VEREIN_STAMM SET AKT_JAHR = 2024");
      // Issues one receipt, with a fixed byte string as its PDF content.
      QVERIFY(ausstellen(dc, einzelEntwurf(dc, v.spende2), "%PDF-1.4").fehler.isEmpty());
      // The connection is destroyed inside the block, so the dc reference can no longer be used
      // after it.
      u.dc.reset();
    }
    QDir().mkpath(ziel);
    // Copies only files, flat; QFile::copy does not overwrite, so the target must not already hold
    // files of the same names.
    for (const QString& d : QDir(u.daten()).entryList(QDir::Files))
      QVERIFY(QFile::copy(u.daten() + QLatin1Char('/') + d, ziel + QLatin1Char('/') + d));
  }
};

QTEST_MAIN(TestZuwendungenGui)
#include "tst_zuwendungen_gui.moc"
