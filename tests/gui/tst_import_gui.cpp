// The bank statement import from the bookings tab: the command's state, the review grid's
// edits and checks, booking, and the same file a second time.
#include "SkriptMaster.h"
#include "accounts/Eroeffnung.h"
#include "accounts/Kontenwahl.h"
#include "clubs/Wirtschaftsjahr.h"
#include "gui/bookings/Buchungsbefehle.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/common/MenueButton.h"
#include "gui/import/ImportpostenModel.h"
#include "gui/import/Unit_Buchung_Kontoauszug.h"
#include "import/Kontoauszugimport.h"
#include "ImportTestdaten.h"

#include <QAbstractItemModelTester>
#include <QShortcut>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace zv;
using namespace zv::test;

namespace {

const QString Verein = QStringLiteral("300001");
QString fixture(const char* name) { return QStringLiteral(ZV_FIXTURES "/import/") + QLatin1String(name); }

// A loaded club with its bank account (the second financial account) current and opened.
struct Bank : Programm<> {
  FakeFileChooser dateien;
  int bank = 0, kasse = 0, beitraege = 0, spenden = 0;

  Bank() {
    vereinAnlegen(dc(), QStringLiteral("Turnverein Blauwiese"), Verein, false, 3);
    vereinsjahr(dc(), Verein, 2024);
    JahresAnfang_JahresEnde_Setzen(dc());
    const QList<KontoZeile> fin = FinanzkontenMitStatus(dc());
    kasse = fin.at(0).KONTONUMMER;
    bank = fin.at(1).KONTONUMMER;
    Kontoeroeffnung(dc(), kasse, fin.at(0).KONTENBEZEICHNUNG, 0.0);
    Kontoeroeffnung(dc(), bank, fin.at(1).KONTENBEZEICHNUNG, 1000.0);
    for (const KontoZeile& k : GegenkontenLesen(dc()))
      if (k.KONTONUMMER >= 200 && k.KONTONUMMER < 999) (beitraege ? spenden : beitraege) = k.KONTONUMMER;
    dc().StringAktVereinsNummer.clear();
    master.antworten << laden(Verein, QStringLiteral("Kassenwart"));
    master.DateiwahlSetzen(dateien);
    starten();
    dc().IntegerAktFinKto = bank;
    dc().StringAktFinKtoBez = fin.at(1).KONTENBEZEICHNUNG;
    master.buchungFrame->FinanzkontoWechseln();
    meldungen().texte.clear();
  }
  MenueButton* befehl() { return master.findChild<MenueButton*>(QStringLiteral("SpeedButtonKontoauszug")); }
  qint64 zahl(const QString& sql) { return u.zahl(sql); }
  // Runs the command; `imDialog` acts on the review dialog while it is shown.
  void importieren(const QString& datei, std::function<void(TForm_Buchung_Kontoauszug&)> imDialog) {
    dateien.antworten << datei;
    bool gezeigt = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TForm_Buchung_Kontoauszug*>(QApplication::activeModalWidget());
      QVERIFY(d);
      gezeigt = true;
      imDialog(*d);
      if (d->isVisible()) d->done(QDialog::Rejected);
    });
    befehl()->click();
    QVERIFY(gezeigt);
  }
};

// A one-page statement as PDF.
void auszugPdf(const QString& pfad, const QString& text) {
  QPdfWriter w(pfad);
  QPainter p(&w);
  p.drawText(200, 400, text);
}

// Every row to the first nominal account, 100 % ideell.
template <class D>
void alleAufBeitraege(Bank& b, D& d) {
  ImportpostenModel* m = d.model();
  for (int r = 0; r < m->rowCount(); ++r) {
    QVERIFY(m->setData(m->index(r, ImportpostenModel::Konto), QString::number(b.beitraege)));
    QVERIFY(m->setData(m->index(r, ImportpostenModel::I), "100"));
    for (int s : {ImportpostenModel::W, ImportpostenModel::Z, ImportpostenModel::V}) QVERIFY(m->setData(m->index(r, s), "0"));
  }
}

// The review dialog with its modal steps answered in place.
class Pruefung : public TForm_Buchung_Kontoauszug {
 public:
  using TForm_Buchung_Kontoauszug::TForm_Buchung_Kontoauszug;
  QString stichwort;
 protected:
  bool pruefungZeigen() override { return true; }
  std::optional<import::CsvZuordnung> csvZuordnungZeigen(const QByteArray&, const import::CsvZuordnung& z) override {
    return z;
  }
  QString stichwortFragen(const QString&) override { return stichwort; }
};

}  // namespace

class TestImportGui : public QObject {
  Q_OBJECT
 private slots:
  void befehlNurAusserhalbDerErfassung() {
    Bank b;
    QVERIFY(b.befehl());
    QCOMPARE(b.befehl()->text(), QStringLiteral("Kontoauszug importieren"));
    QVERIFY(b.befehl()->isEnabled());
    b.master.buchungsbefehle->SpeedButtonBuchenClick();
    QVERIFY(!b.befehl()->isEnabled());
    b.master.buchungsbefehle->SpeedButtonBuchungAbbrechenClick();
    QVERIFY(b.befehl()->isEnabled());
  }

  // Import, fix proposals in the grid, book; the same file again shows every line as a duplicate.
  void camtImportierenUndNochmals() {
    Bank b;
    const qint64 vorher = b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN");
    b.meldungen().antworten << true;  // store the statement's IBAN for the account
    b.importieren(fixture("camt053_v02.xml"), [&](TForm_Buchung_Kontoauszug& d) {
      ImportpostenModel* m = d.model();
      QAbstractItemModelTester pruefer(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
      QCOMPARE(m->rowCount(), 5);
      QCOMPARE(m->markierte(), 5);
      // A wrong account is refused with a message and leaves the row as it was.
      QVERIFY(!m->setData(m->index(0, ImportpostenModel::Konto), "998"));
      QVERIFY(!b.meldungen().texte.isEmpty());
      QVERIFY(m->setData(m->index(1, ImportpostenModel::Konto), QString::number(b.kasse)));
      QCOMPARE(m->index(1, ImportpostenModel::I).flags() & Qt::ItemIsEditable, Qt::ItemFlags());
      for (int r : {0, 2, 3, 4}) {
        QVERIFY(m->setData(m->index(r, ImportpostenModel::Konto), QString::number(b.beitraege)));
        QVERIFY(m->setData(m->index(r, ImportpostenModel::I), "100"));
        for (int s : {ImportpostenModel::W, ImportpostenModel::Z, ImportpostenModel::V})
          QVERIFY(m->setData(m->index(r, s), "0"));
      }
      QVERIFY(!m->setData(m->index(0, ImportpostenModel::I), "120"));
      QVERIFY(m->setData(m->index(0, ImportpostenModel::Bemerkung), QStringLiteral("Beitrag Jörg Müller")));
      d.findChild<QPushButton*>(QStringLiteral("ButtonBuchen"))->click();
    });
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), vorher + 6);  // the transfer has its mirror row
    QCOMPARE(b.dc().FloatVevOvTot, 1099.5);
    QCOMPARE(import::kontoIban(b.dc(), b.bank), QStringLiteral("DE45120300001234567890"));
    QVERIFY(b.meldungen().texte.contains(QStringLiteral("Es wurden 5 Zeilen des Kontoauszugs gebucht.")));
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE BEMERKUNG LIKE 'Beitrag Jörg Müller%'"), 1);

    b.importieren(fixture("camt053_v02.xml"), [&](TForm_Buchung_Kontoauszug& d) {
      QCOMPARE(d.model()->rowCount(), 5);
      QCOMPARE(d.model()->markierte(), 0);
      // The user may still check a duplicate.
      QVERIFY(d.model()->setData(d.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
      QCOMPARE(d.model()->markierte(), 1);
    });
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), vorher + 6);
  }

  // An account linked to another bank account does not take the statement.
  void fremdesKontoAbgelehnt() {
    Bank b;
    import::kontoIbanSpeichern(b.dc(), b.bank, QStringLiteral("DE79500105175555000011"));
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    QVERIFY(d.abgleich().contains(QStringLiteral("DE79500105175555000011")));
    alleAufBeitraege(b, d);
    const qint64 vorher = b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN");
    b.meldungen().standardAntwort = true;
    d.ButtonBuchenClick();
    QVERIFY(b.meldungen().texte.last().contains(QStringLiteral("Es wurde nichts gebucht.")));
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), vorher);
  }

  // The statement's PDF chosen in the review goes to every booked row, stored once; a broken
  // file is refused when chosen.
  void auszugAlsBeleg() {
    Bank b;
    QTemporaryDir ordner;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    d.zielkontoWaehlen(b.bank);
    alleAufBeitraege(b, d);
    auto* text = d.findChild<QLabel*>(QStringLiteral("TextAuszugsbeleg"));
    QFile kaputt(ordner.filePath(QStringLiteral("Kaputt.pdf")));
    QVERIFY(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("%PDF-1.4\nabgeschnitten");
    kaputt.close();
    b.dateien.antworten << kaputt.fileName();
    d.findChild<QPushButton*>(QStringLiteral("ButtonAuszugsbeleg"))->click();
    QVERIFY(b.meldungen().texte.last().startsWith(QStringLiteral("Die Datei \"Kaputt.pdf\"")));
    QCOMPARE(text->text(), QStringLiteral("Kein Beleg gewählt"));
    const QString pdf = ordner.filePath(QStringLiteral("Auszug.pdf"));
    auszugPdf(pdf, QStringLiteral("Kontoauszug 3/2024"));
    b.dateien.antworten << pdf;
    d.findChild<QPushButton*>(QStringLiteral("ButtonAuszugsbeleg"))->click();
    QCOMPARE(text->text(), QStringLiteral("Beleg zu jeder gebuchten Zeile: Auszug.pdf"));
    b.meldungen().antworten << true;  // link the bank account
    d.ButtonBuchenClick();
    QVERIFY2(b.meldungen().texte.contains(QStringLiteral("Es wurden 5 Zeilen des Kontoauszugs gebucht. Jede hat den "
                                                         "Beleg \"Auszug.pdf\".")),
             qPrintable(b.meldungen().texte.join(QLatin1Char('|'))));
    QCOMPARE(b.zahl(QStringLiteral("SELECT COUNT(DISTINCT l.BUCHUNGSSCHLUESSEL) FROM QELZV_BELEGE l JOIN "
                                   "QELZV_IMPORT_ZEILEN i ON i.BUCHUNGSSCHLUESSEL = l.BUCHUNGSSCHLUESSEL")),
             5);
    QCOMPARE(b.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BELEG_INHALTE")), 1);
  }

  // With the cash box current, a giro statement is proposed for the bank account; chosen for
  // the cash box it is refused without offering a link; linked, it goes into the bank account
  // whatever account is current.
  void kasseMitGiroauszug() {
    Bank b;
    b.dc().IntegerAktFinKto = b.kasse;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    QCOMPARE(d.zielkonto(), b.bank);
    QVERIFY(d.hinweis().contains(QStringLiteral("DE45120300001234567890")));
    alleAufBeitraege(b, d);
    d.zielkontoWaehlen(b.kasse);
    QVERIFY2(d.abgleich().contains(QStringLiteral("ist eine Kasse")), qPrintable(d.abgleich()));
    const qint64 vorher = b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN");
    b.meldungen().standardAntwort = true;
    d.ButtonBuchenClick();
    QVERIFY(b.meldungen().fragen.isEmpty());
    QVERIFY(b.meldungen().texte.last().contains(QStringLiteral("Es wurde nichts gebucht.")));
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), vorher);
    QVERIFY(import::kontoIban(b.dc(), b.kasse).isEmpty());
    d.zielkontoWaehlen(b.bank);
    QCOMPARE(d.model()->posten()[0].gegenkonto, b.beitraege);  // the assignments stay
    d.ButtonBuchenClick();
    QCOMPARE(b.meldungen().fragen.size(), 1);
    QVERIFY(b.meldungen().fragen[0].contains(QStringLiteral("mit dem Finanzkonto %1").arg(b.bank)));
    QCOMPARE(b.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = %1 AND "
                                   "GEGENKONTONUMMER <> 999").arg(b.bank)),
             5);
    QCOMPARE(b.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = %1 AND "
                                   "GEGENKONTONUMMER <> 999").arg(b.kasse)),
             0);
    QCOMPARE(import::kontoIban(b.dc(), b.bank), QStringLiteral("DE45120300001234567890"));
    // From now on the statement goes into the bank account, whatever account is current.
    Pruefung nochmal(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(nochmal.dateiLaden(fixture("camt053_v02.xml")));
    QCOMPARE(nochmal.zielkonto(), b.bank);
    QCOMPARE(nochmal.model()->markierte(), 0);
  }

  // No account fits the statement: until one is chosen the rows carry no voucher numbers and no
  // duplicates, since both would be the cash box's.
  void ohneZielkontoKeineBelege() {
    Bank b;
    import::kontoIbanSpeichern(b.dc(), b.bank, QStringLiteral("DE02120300000000202051"));
    b.dc().IntegerAktFinKto = b.kasse;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    QCOMPARE(d.zielkonto(), 0);
    alleAufBeitraege(b, d);
    ImportpostenModel* m = d.model();
    for (int r = 0; r < m->rowCount(); ++r) m->markieren(r, true);
    QVERIFY(m->markierte() > 0);
    for (const import::Importposten& p : m->posten()) {
      QVERIFY2(p.beleg.isEmpty(), qPrintable(p.beleg));
      QVERIFY(p.duplikat.isEmpty());
    }
    d.zielkontoWaehlen(b.bank);
    QVERIFY(m->posten().first().beleg.startsWith(QString::number(b.bank)));
  }

  // A CSV file whose own account is linked goes into that account from the cash box too.
  void csvMitEigenemKonto() {
    Bank b;
    import::kontoIbanSpeichern(b.dc(), b.bank, QStringLiteral("DE45120300001234567890"));
    b.dc().IntegerAktFinKto = b.kasse;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("csv_sparkasse.csv")));
    QCOMPARE(d.zielkonto(), b.bank);
    QVERIFY2(d.hinweis().contains(QStringLiteral("Bankkonto DE45120300001234567890, verknüpft mit dem Finanzkonto %1")
                                      .arg(b.bank)),
             qPrintable(d.hinweis()));
    QVERIFY(!d.hinweis().contains(QStringLiteral("nennt kein Bankkonto")));
  }

  // "Ja" to the link and then a booking that is refused: nothing linked, asked again next time.
  void verknuepfungNurMitBuchung() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    const qint64 vorher = b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN");
    b.meldungen().standardAntwort = true;
    d.ButtonBuchenClick();  // no counter accounts yet
    QCOMPARE(b.meldungen().fragen.size(), 1);
    QVERIFY(b.meldungen().texte.last().contains(QStringLiteral("Es wurde nichts gebucht.")));
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), vorher);
    QVERIFY(import::kontoIban(b.dc(), b.bank).isEmpty());
    alleAufBeitraege(b, d);
    d.ButtonBuchenClick();
    QCOMPARE(b.meldungen().fragen.size(), 2);  // asked again
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), vorher + 5);
    QCOMPARE(import::kontoIban(b.dc(), b.bank), QStringLiteral("DE45120300001234567890"));
  }

  // The statement chosen as receipt for one review is not chosen for the next.
  void jedePruefungOhneBeleg() {
    Bank b;
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("Januar.pdf"));
    auszugPdf(pdf, QStringLiteral("Kontoauszug 1/2024"));
    b.meldungen().standardAntwort = true;
    b.importieren(fixture("camt_2024_01.xml"), [&](TForm_Buchung_Kontoauszug& d) {
      alleAufBeitraege(b, d);
      b.dateien.antworten << pdf;
      d.findChild<QPushButton*>(QStringLiteral("ButtonAuszugsbeleg"))->click();
      d.findChild<QPushButton*>(QStringLiteral("ButtonBuchen"))->click();
    });
    QCOMPARE(b.zahl("SELECT COUNT(DISTINCT BUCHUNGSSCHLUESSEL) FROM QELZV_BELEGE"), 5);
    QString text;
    bool sichtbar = true;
    b.importieren(fixture("camt_2024_02.xml"), [&](TForm_Buchung_Kontoauszug& d) {
      text = d.findChild<QLabel*>(QStringLiteral("TextAuszugsbeleg"))->text();
      sichtbar = d.findChild<QPushButton*>(QStringLiteral("ButtonOhneBeleg"))->isVisible();
      alleAufBeitraege(b, d);
      d.findChild<QPushButton*>(QStringLiteral("ButtonBuchen"))->click();
    });
    QCOMPARE(text, QStringLiteral("Kein Beleg gewählt"));
    QVERIFY(!sichtbar);
    QCOMPARE(b.zahl("SELECT COUNT(DISTINCT BUCHUNGSSCHLUESSEL) FROM QELZV_BELEGE"), 5);
  }

  // Tab walks the window as it reads: account, grid, help, the receipt's buttons, booking,
  // cancel, and round again.
  void tabReihenfolge() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("Auszug.pdf"));
    auszugPdf(pdf, QStringLiteral("Kontoauszug"));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto kette = [&] {
      QStringList namen;
      QWidget* start = d.findChild<QWidget*>(QStringLiteral("ComboBoxFinanzkonto"));
      start->setFocus(Qt::TabFocusReason);
      QWidget* w = start;
      do {
        namen << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
        w = d.focusWidget();
      } while (w && w != start && namen.size() < 12);
      return namen;
    };
    const QStringList ohne{"ComboBoxFinanzkonto", "StringGrid_Kontoauszug", "ButtonHilfe", "ButtonAuszugsbeleg",
                           "ButtonBuchen", "ButtonAbbrechen"};
    QCOMPARE(kette(), ohne);
    b.dateien.antworten << pdf;
    d.findChild<QPushButton*>(QStringLiteral("ButtonAuszugsbeleg"))->click();
    QStringList mit = ohne;
    mit.insert(4, QStringLiteral("ButtonOhneBeleg"));
    QCOMPARE(kette(), mit);
  }

  // A ticked duplicate is booked only after its own question ("Nein" unticks it); booked rows
  // cannot be ticked again, so a second click books nothing.
  void duplikatUndZweiterKlick() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    QVERIFY(d.abgleich().contains(QStringLiteral("Anfangssaldo laut Auszug")));
    alleAufBeitraege(b, d);
    b.meldungen().antworten << true;  // link the IBAN
    d.ButtonBuchenClick();
    ImportpostenModel* m = d.model();
    for (const import::Importposten& p : m->posten()) QVERIFY(p.gebucht);
    QVERIFY(!(m->index(0, ImportpostenModel::Haken).flags() & Qt::ItemIsUserCheckable));
    QVERIFY(!m->setData(m->index(0, ImportpostenModel::Haken), Qt::Checked, Qt::CheckStateRole));
    const qint64 gebucht = b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN");
    d.ButtonBuchenClick();
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), gebucht);

    Pruefung zweite(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(zweite.dateiLaden(fixture("camt053_v02.xml")));
    m = zweite.model();
    QCOMPARE(m->markierte(), 0);
    QVERIFY(m->setData(m->index(0, ImportpostenModel::Haken), Qt::Checked, Qt::CheckStateRole));
    b.meldungen().texte.clear();
    zweite.ButtonBuchenClick();  // the question is answered "Nein", the default
    QCOMPARE(b.meldungen().texte.size(), 1);
    const QString frage = b.meldungen().texte.first();
    for (const QString& teil : {QStringLiteral("15.03.2024"), QString::number(m->posten()[0].frueher.beleg),
                                QStringLiteral("60,00")})
      QVERIFY2(frage.contains(teil), qPrintable(frage));
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), gebucht);
    QCOMPARE(m->markierte(), 0);
    QVERIFY(m->setData(m->index(0, ImportpostenModel::Haken), Qt::Checked, Qt::CheckStateRole));
    b.meldungen().antworten << true;
    zweite.ButtonBuchenClick();
    QCOMPARE(b.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), gebucht + 1);
  }

  // Escape asks before the assignments are dropped; Tab leaves the grid; Enter books.
  void tastatur() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("camt053_v02.xml")));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!d.grid()->tabKeyNavigation());
    QVERIFY(d.findChild<QPushButton*>(QStringLiteral("ButtonBuchen"))->isDefault());
    QVERIFY(d.model()->setData(d.model()->index(0, ImportpostenModel::Konto), QString::number(b.beitraege)));
    b.meldungen().texte.clear();
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(b.meldungen().texte.size(), 1);  // asked, answered "Nein"
    QVERIFY(d.isVisible());
    b.meldungen().antworten << true;
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
  }

  // Two months of a giro account, the second with a returned direct debit, then the second
  // month again: balances agree before booking, the return names the member, the repeat is
  // all duplicates.
  void zweiMonateUndWiederholung() {
    Bank b;
    Pruefung jan(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(jan.dateiLaden(fixture("camt_2024_01.xml")));
    QCOMPARE(jan.model()->rowCount(), 5);  // the batch as two lines
    QVERIFY2(jan.abgleich().contains(QStringLiteral("Saldo des Finanzkontos zu Beginn des 10.01.2024: 1.000,00 € – "
                                                   "stimmt überein")),
             qPrintable(jan.abgleich()));
    alleAufBeitraege(b, jan);
    QVERIFY2(jan.abgleich().contains(QStringLiteral("nach dem Buchen der markierten Zeilen: 1.082,60 € – stimmt überein")),
             qPrintable(jan.abgleich()));
    b.meldungen().antworten << true;  // link the IBAN
    jan.ButtonBuchenClick();
    QVERIFY(b.meldungen().texte.contains(QStringLiteral("Es wurden 5 Zeilen des Kontoauszugs gebucht.")));

    Pruefung feb(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(feb.dateiLaden(fixture("camt_2024_02.xml")));
    QCOMPARE(feb.model()->markierte(), 4);
    const import::Importposten& rueck = feb.model()->posten()[0];
    QVERIFY(rueck.zeile.storno);
    QCOMPARE(rueck.zeile.name, QStringLiteral("Erika Beispiel"));
    QCOMPARE(rueck.zeile.iban, QStringLiteral("DE39430609678877665544"));
    QVERIFY(rueck.bemerkung.startsWith(QStringLiteral("Erika Beispiel")));
    // The member's IBAN was booked to the fees account in January: proposed again.
    QCOMPARE(rueck.gegenkonto, b.beitraege);
    QVERIFY(feb.abgleich().contains(QStringLiteral("Saldo des Finanzkontos zu Beginn des 05.02.2024: 1.082,60 € – "
                                                   "stimmt überein")));
    alleAufBeitraege(b, feb);
    feb.ButtonBuchenClick();
    QCOMPARE(b.dc().FloatVevOvTot, 1262.1);

    Pruefung nochmal(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(nochmal.dateiLaden(fixture("camt_2024_02.xml")));
    QCOMPARE(nochmal.model()->markierte(), 0);
    for (const import::Importposten& p : nochmal.model()->posten())
      QCOMPARE(int(p.duplikatart), int(import::Duplikatart::Sicher));
    QVERIFY(nochmal.hinweis().contains(QStringLiteral("davon 4 bereits gebucht, 0 zum Buchen markiert")));
  }

  // Only the rows to book are numbered, without a gap, also after a row is unchecked or a
  // repeated line is checked; the window used again starts each review at its first row.
  void belegeLueckenlos() {
    Bank b;
    QTemporaryDir ordner;
    QString eintraege;
    for (int i = 1; i <= 40; ++i) eintraege += importdaten::ntry(QStringLiteral("%1.00").arg(i), "CRDT", QStringLiteral("R%1").arg(i));
    const QString pfad = ordner.filePath(QStringLiteral("auszug.xml"));
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(importdaten::camt(eintraege, "1000.00", "1820.00"));
    f.close();
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    d.resize(1280, 700);
    d.show();
    QVERIFY(d.dateiLaden(pfad));
    ImportpostenModel* m = d.model();
    const int erster = m->posten()[0].beleg.toInt();
    QVERIFY(erster > 0);
    QVERIFY(m->setData(m->index(1, ImportpostenModel::Haken), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(m->posten()[1].beleg, QString());
    QCOMPARE(m->posten()[2].beleg, QString::number(erster + 1));
    QCOMPARE(m->posten()[39].beleg, QString::number(erster + 38));
    QVERIFY(m->setData(m->index(3, ImportpostenModel::Beleg), "900"));  // typed: stays, takes no number
    QCOMPARE(m->posten()[4].beleg, QString::number(erster + 2));
    QVERIFY(m->setData(m->index(3, ImportpostenModel::Beleg), QString::number(erster + 2)));
    alleAufBeitraege(b, d);
    b.meldungen().antworten << true;  // link the IBAN
    d.grid()->scrollToBottom();
    QVERIFY(d.grid()->verticalScrollBar()->value() > 0);
    d.ButtonBuchenClick();
    QCOMPARE(b.zahl(QStringLiteral("SELECT COUNT(DISTINCT BELEGNUMMER) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = %1 "
                                   "AND BELEGNUMMER >= %2").arg(b.bank).arg(erster)),
             39);
    QCOMPARE(b.zahl(QStringLiteral("SELECT MAX(BELEGNUMMER) FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = %1").arg(b.bank)),
             erster + 38);

    // The same file again in the same window: only the line left out is numbered.
    d.show();
    QVERIFY(d.dateiLaden(pfad));
    QCOMPARE(d.grid()->verticalScrollBar()->value(), 0);
    QCOMPARE(d.grid()->currentIndex().row(), 0);
    QCOMPARE(m->markierte(), 1);
    QCOMPARE(m->posten()[0].beleg, QString());
    QCOMPARE(m->posten()[1].beleg, QString::number(erster + 39));
    // A repeated line checked anyway is numbered in its place, the rest move on.
    QVERIFY(m->setData(m->index(0, ImportpostenModel::Haken), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m->posten()[0].beleg, QString::number(erster + 39));
    QCOMPARE(m->posten()[1].beleg, QString::number(erster + 40));
  }

  // F1 and the help button open the manual at the import's chapter.
  void hilfe() {
    Bank b;
    const QString html = b.u.daten() + QStringLiteral("/Hilfe/QELZVHandbuch.html");
    QDir().mkpath(QFileInfo(html).path());
    QFile f(html);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QShortcut* f1 = nullptr;
    for (QShortcut* s : d.findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
      if (s->key() == QKeySequence(Qt::Key_F1)) f1 = s;
    QVERIFY(f1);
    emit f1->activated();
    d.findChild<QPushButton*>(QStringLiteral("ButtonHilfe"))->click();
    const QString kapitel = QUrl::fromLocalFile(html).toString() + QStringLiteral("#kontoauszug-importieren");
    QCOMPARE(b.u.shell.aufrufe, (QStringList{kapitel, kapitel}));
  }

  // The column mapping shows enough rows and says which needed column is missing.
  void csvZuordnungsfenster() {
    Bank b;
    QByteArray daten = "Buchungstag;Betrag;Zweck\r\n";
    for (int i = 0; i < 40; ++i) daten += "01.02.2024;1,00;Beitrag\r\n";
    TForm_Buchung_CsvZuordnung d(b.dc());
    import::CsvZuordnung z;
    z.datum = 0;
    z.zweck = 2;
    d.vorbereiten(daten, z);
    QVERIFY(d.findChild<QTableWidget*>()->rowCount() >= 20);
    d.ButtonOKClick();
    QVERIFY(d.result() != QDialog::Accepted);
    bool gesagt = false;
    for (QLabel* l : d.findChildren<QLabel*>()) gesagt = gesagt || l->text().contains(QStringLiteral("keine Spalte für den Betrag"));
    QVERIFY(gesagt);
  }

  // A bank's file shows its layout by name, and every column of the preview shows its titles whole.
  void csvVorlageImFenster_data() {
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("vorlage");
    QTest::newRow("Sparkasse") << "csv_sparkasse.csv" << "Sparkasse CSV-CAMT";
    QTest::newRow("Volksbank") << "csv_volksbank.csv" << "Volksbank/Raiffeisenbank";
    QTest::newRow("DKB") << "csv_dkb.csv" << "DKB";
  }
  void csvVorlageImFenster() {
    QFETCH(QString, datei);
    QFETCH(QString, vorlage);
    Bank b;
    QFile f(fixture(qPrintable(datei)));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray daten = f.readAll();
    TForm_Buchung_CsvZuordnung d(b.dc());
    d.vorbereiten(daten, import::csvZuordnungVorschlagen(daten));
    QCOMPARE(d.findChild<QComboBox*>()->currentText(), vorlage);
    QTableWidget* t = d.findChild<QTableWidget*>();
    const QFontMetrics fm(t->horizontalHeader()->font());
    for (int c = 0; c < t->columnCount(); ++c)
      for (const QString& zeile : t->horizontalHeaderItem(c)->text().split(QLatin1Char('\n')))
        QVERIFY2(t->columnWidth(c) >= fm.horizontalAdvance(zeile), qPrintable(zeile));
  }

  // The review says what the file holds and what it shows.
  void zaehlungImKopf() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("csv_sparkasse.csv")));
    QVERIFY2(d.hinweis().contains(QStringLiteral("Die Datei enthält 3 Umsätze (davon 1 vorgemerkt, nicht angezeigt); "
                                                 "angezeigt werden 2 Zeilen")),
             qPrintable(d.hinweis()));
    QVERIFY2(d.hinweis().contains(QStringLiteral("Bankkonto DE45120300001234567890, noch mit keinem Finanzkonto "
                                                 "verknüpft")),
             qPrintable(d.hinweis()));
    // A file without balances is said once, not as three warnings in red.
    QVERIFY2(d.abgleich().contains(QStringLiteral("Die Datei nennt weder Anfangs- noch Endsaldo; ein Abgleich mit dem "
                                                  "Finanzkonto ist nicht möglich.")),
             qPrintable(d.abgleich()));
    QVERIFY2(!d.abgleich().contains(QStringLiteral("color")) && !d.abgleich().contains(QStringLiteral("nennt keinen")),
             qPrintable(d.abgleich()));
  }

  // A day's zip of statements becomes one review.
  void zipAlsEinePruefung() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    b.meldungen().standardAntwort = false;
    QVERIFY(d.dateiLaden(fixture("camt_tag.zip")));
    QCOMPARE(d.model()->rowCount(), 8);
    QVERIFY(!d.dateiLaden(fixture("camt_ausbruch.zip")));
    QVERIFY(b.meldungen().texte.last().contains(QStringLiteral("camt_ausbruch.zip")));
  }

  void ausserhalbDesJahresNichtAnkreuzbar() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    b.meldungen().standardAntwort = false;
    QVERIFY(d.dateiLaden(fixture("mt940.sta")));
    ImportpostenModel* m = d.model();
    const QModelIndex haken = m->index(4, ImportpostenModel::Haken);
    QCOMPARE(m->index(4, ImportpostenModel::Hinweis).data().toString(), QStringLiteral("liegt nicht im Buchungsjahr"));
    QVERIFY(!(haken.flags() & Qt::ItemIsUserCheckable));
    QVERIFY(!m->setData(haken, Qt::Checked, Qt::CheckStateRole));
  }

  void regelAusZeile() {
    Bank b;
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(d.dateiLaden(fixture("csv_sparkasse.csv")));
    ImportpostenModel* m = d.model();
    QCOMPARE(m->rowCount(), 2);
    QVERIFY(m->setData(m->index(0, ImportpostenModel::Konto), QString::number(b.spenden)));
    QVERIFY(m->setData(m->index(0, ImportpostenModel::I), "100"));
    for (int s : {ImportpostenModel::W, ImportpostenModel::Z, ImportpostenModel::V}) QVERIFY(m->setData(m->index(0, s), "0"));
    d.RegelAusZeile(0, QStringLiteral("baelle"));
    // The rule fills the other row, whose purpose holds the keyword.
    QCOMPARE(m->posten()[1].gegenkonto, b.spenden);
    QCOMPARE(int(m->posten()[1].quelle), int(import::Vorschlagsquelle::Regel));
    QCOMPARE(import::regelnLesen(b.dc()).size(), 1);
  }
};

QTEST_MAIN(TestImportGui)
#include "tst_import_gui.moc"
