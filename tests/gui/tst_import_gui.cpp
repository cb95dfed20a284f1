// The bank statement import from the bookings tab: the command's state, the review grid's
// edits and checks, booking, and the same file a second time.
#include "SkriptMaster.h"
#include "accounts/Eroeffnung.h"
#include "accounts/Kontenwahl.h"
#include "clubs/Wirtschaftsjahr.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/common/MenueButton.h"
#include "gui/import/ImportpostenModel.h"
#include "gui/import/Unit_Buchung_Kontoauszug.h"
#include "import/Kontoauszugimport.h"

#include <QAbstractItemModelTester>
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
      if (d->isVisible()) d->reject();
    });
    befehl()->click();
    QVERIFY(gezeigt);
  }
};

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
    b.master.SpeedButtonBuchenClick();
    QVERIFY(!b.befehl()->isEnabled());
    b.master.SpeedButtonBuchungAbbrechenClick();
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

  void fremdesKontoAbgelehnt() {
    Bank b;
    import::kontoIbanSpeichern(b.dc(), b.bank, QStringLiteral("DE79500105175555000011"));
    Pruefung d(b.dc(), [&]() -> FileChooser& { return b.dateien; });
    QVERIFY(!d.dateiLaden(fixture("camt053_v02.xml")));
    QVERIFY(b.meldungen().texte.last().contains(QStringLiteral("Es wurde nichts importiert.")));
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
