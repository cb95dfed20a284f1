// Program start on a database file that cannot be used: the main window either goes on
// with a fresh installation (the file moved aside) or ends without touching anything.
#include "SkriptMaster.h"
#include "clubs/Vereine.h"
#include "data/Unit_DataCon.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// Object names of the registration and club-selection dialogs, as they appear in the order
// `master.gezeigt` records them.
const QString Registrier = QStringLiteral("TForm_System_Registrier");
const QString Auswahl = QStringLiteral("TForm_System_Verein_wechseln");

// Returns an empty array when the file cannot be opened, so comparing it with a non-empty snapshot
// fails once the file is gone.
QByteArray dateiInhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Main window and data module as the entry creates them, on a prepared data folder.
struct Start {
  Umgebung u;
  SkriptMaster master;
  QString datei() const { return u.daten() + QStringLiteral("/QEL_ZV_X.IB"); }

  // Nothing starts up here; the main window, then the data module, then the dialogs are created in
  // this order, and the start itself waits for `starten`.
  void erzeugen() {
    master.FormCreate();
    TForm_DataCon& dc = u.neu();
    master.DataConSetzen(dc);
    dc.FormCreate();
    master.DialogeErzeugen();
  }
  // Showing the window triggers the start-up; `QTRY_VERIFY` polls until it reports completion and
  // fails after its timeout.
  void starten() {
    master.show();
    QTRY_VERIFY(master.startAbgeschlossen());
  }
};

}  // namespace

class TestDatenbankStartGui : public QObject {
  Q_OBJECT
 private slots:
  // Each test row must begin with no modal dialog left open by the previous one.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  // Two kinds of unusable file, each with both answers to the fresh-installation question.
  void unbrauchbareDatei_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<bool>("neuAnfangen");
    QTest::newRow("Müll, neu anfangen") << "muell" << true;
    QTest::newRow("Müll, beenden") << "muell" << false;
    QTest::newRow("fremde Datenbank, neu anfangen") << "fremd" << true;
    QTest::newRow("fremde Datenbank, beenden") << "fremd" << false;
  }
  void unbrauchbareDatei() {
    QFETCH(QString, art);
    QFETCH(bool, neuAnfangen);
    Start s;
    if (art == QLatin1String("muell")) {
      QFile f(s.datei());
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Repeated text makes a file that is not a database at all.
      f.write(QByteArray("\x13\x37 Das war einmal eine Datenbank. ").repeated(300));
    } else {
      // A well-formed SQLite file that holds only an unrelated table.
      SQLite::Database fremd(s.datei().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      fremd.exec("CREATE TABLE notizen (text TEXT)");
    }
    // The snapshot is taken before anything runs, so later checks prove the file was left alone or
    // moved aside unchanged.
    const QByteArray vorher = dateiInhalt(s.datei());
    // The answer is queued before creation because the question comes up during start-up.
    s.u.meldungen.antworten << neuAnfangen;
    s.erzeugen();
    // Answers for the dialogs in the order they appear: register a club, then load it.
    s.master.antworten << registrieren(QStringLiteral("Turnverein 1899"), QStringLiteral("300001"), 2)
                       << laden(QStringLiteral("300001"), QStringLiteral("Kassenwart"));
    s.starten();

    // Exactly one question is asked, and no message may mention a driver.
    QCOMPARE(s.u.meldungen.fragen.size(), 1);
    for (const QString& t : s.u.meldungen.texte) QVERIFY2(!t.contains(QStringLiteral("Treiber")), qPrintable(t));
    const QString beiseite = s.u.daten() + QStringLiteral("/QEL_ZV_X_2024-06-15_10-30-00.IB");
    if (!neuAnfangen) {
      // Nothing of the start-up ran, no dialog, no end-of-program step.
      QTRY_VERIFY(!s.master.isVisible());
      QVERIFY(s.master.gezeigt.isEmpty());
      QCOMPARE(s.u.meldungen.texte.size(), 1);
      QVERIFY(!s.u.dc->BooleanFestschreibenProgrammEnde);
      QCOMPARE(dateiInhalt(s.datei()), vorher);
      QVERIFY(!QFile::exists(beiseite));
      return;
    }
    // The fresh installation leads into creating the first club, which then loads.
    QCOMPARE(s.master.gezeigt, (QStringList{Registrier, Auswahl}));
    QVERIFY(s.master.isVisible());
    QCOMPARE(s.u.dc->StringAktVereinsNummer, QStringLiteral("300001"));
    QCOMPARE(vereineLesen(*s.u.dc).size(), 1);
    // The moved-aside copy must match the original byte for byte.
    QCOMPARE(dateiInhalt(beiseite), vorher);
    s.master.close();
  }

  void gesperrteDatei() {
    Start s;
    // Builds a valid database with one club, then drops the data module so the file is closed
    // before another connection locks it.
    s.u.gestartet();
    vereinAnlegen(*s.u.dc, QStringLiteral("Turnverein 1899"), QStringLiteral("300001"), true);
    s.u.dc.reset();
    SQLite::Database anderes(s.datei().toStdString(), SQLite::OPEN_READWRITE);
    // In exclusive locking mode the lock taken by `BEGIN EXCLUSIVE` stays held after `COMMIT`, so
    // the file remains locked while the program starts.
    anderes.exec("PRAGMA locking_mode = EXCLUSIVE");
    anderes.exec("BEGIN EXCLUSIVE");
    anderes.exec("COMMIT");
    s.erzeugen();
    s.starten();
    QTRY_VERIFY(!s.master.isVisible());
    QVERIFY(s.master.gezeigt.isEmpty());
    // A locked file leads only to a message, not to the fresh-installation question.
    QVERIFY(s.u.meldungen.fragen.isEmpty());
    QCOMPARE(s.u.meldungen.texte.size(), 1);
    QVERIFY(s.u.meldungen.texte[0].contains(QStringLiteral("wird bereits von einem anderen Programm verwendet")));
    QVERIFY(!s.u.dc->BooleanFestschreibenProgrammEnde);
    // No moved-aside copy may exist; only the original file remains.
    QCOMPARE(QDir(s.u.daten()).entryList({QStringLiteral("QEL_ZV_X*")}, QDir::Files),
             QStringList{QStringLiteral("QEL_ZV_X.IB")});
  }
};

QTEST_MAIN(TestDatenbankStartGui)
#include "tst_datenbankstart_gui.moc"
