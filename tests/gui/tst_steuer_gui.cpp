// The tax window: forming the freie Rücklage at and above its maximum, a project reserve
// formed and dissolved, wrong input refused with the booking entry's messages, and F1.
#include "Steuerfixture.h"
#include "gui/steuer/Unit_Steuer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::steuer;

namespace {
// Looks up the push button by its object name among the form's descendants and clicks it. The name
// doubles as the failure text. Because QVERIFY2 returns only from this helper, a missing button
// fails the test but the caller's next lines still run.
void klick(QWidget& f, const char* knopf) {
  auto* b = f.findChild<QPushButton*>(QString::fromLatin1(knopf));
  QVERIFY2(b, knopf);
  b->click();
}
}  // namespace

class TestSteuerGui : public QObject {
  Q_OBJECT
 private slots:
  // Each row forms one reserve. art is the item data of the kind to choose in ComboArt, not its
  // position. meldung is a substring that the single message must contain.
  void eintraege_data() {
    QTest::addColumn<QString>("art");      // the kind chosen for a new reserve
    QTest::addColumn<QString>("betrag");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("meldung");  // empty: accepted
    // 4620 is accepted, while 4620,01 is one cent over the freie Rücklage maximum and is refused
    // with the remaining room, 4.620,00 €.
    QTest::newRow("frei am Höchstbetrag") << "3" << "4620" << "" << "";
    QTest::newRow("frei einen Cent darüber") << "3" << "4620,01" << "" << "noch möglich: 4.620,00 €";
    QTest::newRow("Projekt mit Plan") << "1" << "2000" << "Flutlicht" << "";
    // A project reserve (kind 1) needs a planned use. With plan empty the Zeitraum field is left
    // empty too, so the refusal names "geplante Verwendung".
    QTest::newRow("Projekt ohne Plan") << "1" << "2000" << "" << "geplante Verwendung";
    QTest::newRow("Buchstaben") << "1" << "zwei" << "Flutlicht" << "Achtung: In diesem Feld können Sie nur Zahlen eingeben.";
    QTest::newRow("zu groß") << "1" << "10000000000" << "Flutlicht" << "9.999.999.999,99";
  }
  void eintraege() {
    QFETCH(QString, art);
    QFETCH(QString, betrag);
    QFETCH(QString, plan);
    QFETCH(QString, meldung);
    Umgebung u;
    // A club with the 2024 year, plus sample bookings, so the tax window has a year and data to
    // work on.
    TForm_DataCon& dc = steuerverein(u, {2024});
    beispielBuchungen(dc, 2024);
    TForm_Steuer f(dc);
    f.FormShow();
    f.EditBezeichnung->setText(QStringLiteral("Rücklage"));
    // findData returns -1 for an unknown value, and setCurrentIndex(-1) clears the selection, so
    // art must match an item's data.
    f.ComboArt->setCurrentIndex(f.ComboArt->findData(art.toInt()));
    f.EditZweck->setText(QStringLiteral("Zweck"));
    klick(f, "ButtonRuecklageAnlegen");
    // The reserve must exist as exactly one row before a movement can be formed on it.
    QCOMPARE(f.GridRuecklagen->rowCount(), 1);
    f.EditDatum->setText(QStringLiteral("01.06.2024"));
    f.EditBetrag->setText(betrag);
    f.EditPlan->setText(plan);
    f.EditZeitraum->setText(plan.isEmpty() ? QString() : QStringLiteral("bis 2026"));
    // Clears earlier messages so that only those raised by ButtonBilden are counted below.
    u.meldungen.texte.clear();
    klick(f, "ButtonBilden");
    // Accepted input must leave no message, one movement in the grid and one row in
    // QELZV_ST_BEWEGUNGEN. Refused input must raise exactly one message and store nothing.
    if (meldung.isEmpty()) {
      QVERIFY2(u.meldungen.texte.isEmpty(), qPrintable(u.meldungen.texte.join(QLatin1Char('\n'))));
      QCOMPARE(f.GridBewegungen->rowCount(), 1);
      QCOMPARE(u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN")), 1);
    } else {
      QCOMPARE(u.meldungen.texte.size(), 1);
      QVERIFY2(u.meldungen.texte[0].contains(meldung), qPrintable(u.meldungen.texte[0]));
      QCOMPARE(u.zahl(QStringLiteral("SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN")), 0);
    }
  }

  // Formed and dissolved; taking back the formation then would leave the reserve below zero.
  void bildenAufloesenZuruecknehmen() {
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2024});
    TForm_Steuer f(dc);
    f.FormShow();
    f.EditBezeichnung->setText(QStringLiteral("Flutlicht"));
    f.EditZweck->setText(QStringLiteral("Flutlichtanlage"));
    klick(f, "ButtonRuecklageAnlegen");
    f.EditDatum->setText(QStringLiteral("01.03.2024"));
    f.EditBetrag->setText(QStringLiteral("5000"));
    f.EditPlan->setText(QStringLiteral("kaufen"));
    f.EditZeitraum->setText(QStringLiteral("2025"));
    klick(f, "ButtonBilden");
    f.EditDatum->setText(QStringLiteral("01.09.2024"));
    f.EditBetrag->setText(QStringLiteral("2000"));
    klick(f, "ButtonAufloesen");
    QCOMPARE(f.GridBewegungen->rowCount(), 2);
    // Column 4 holds the balance: 5000 formed minus 2000 dissolved gives 3.000,00 €.
    QCOMPARE(f.GridRuecklagen->item(0, 4)->text(), QStringLiteral("3.000,00 €"));
    // Questions raised through the message sink are answered with true. Any refusal must therefore
    // come from the balance check and not from a declined confirmation.
    u.meldungen.standardAntwort = true;
    // Row 0 is the formation. Taking back its 5000 from the 3000 balance would leave -2000.
    f.GridBewegungen->setCurrentCell(0, 0);
    klick(f, "ButtonZuruecknehmen");
    QVERIFY2(u.meldungen.texte.last().contains(QStringLiteral("unter 0 €")), qPrintable(u.meldungen.texte.last()));
    // The refused take-back leaves both movements in place.
    QCOMPARE(f.GridBewegungen->rowCount(), 2);
  }

  // F1 opens the manual at the chapter of the window.
  void hilfe() {
    Umgebung u;
    TForm_DataCon& dc = steuerverein(u, {2024});
    // An empty manual file is enough for the window to have a file to point at. Its path is built
    // from the data folder so the expected URL can be derived from it.
    const QString html = u.daten() + QStringLiteral("/Hilfe/QELZVHandbuch.html");
    QDir().mkpath(QFileInfo(html).path());
    QFile datei(html);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.close();
    TForm_Steuer f(dc);
    QShortcut* f1 = nullptr;
    // Only shortcuts owned directly by the form are searched. The last F1 match wins.
    for (QShortcut* k : f.findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
      if (k->key() == QKeySequence(Qt::Key_F1)) f1 = k;
    QVERIFY(f1);
    // Emitting activated runs the handler without needing a visible window or key events.
    emit f1->activated();
    // Exactly one shell call is expected: the file URL of the manual with the window's anchor
    // #steuer.
    QCOMPARE(u.shell.aufrufe, QStringList{QUrl::fromLocalFile(html).toString() + QStringLiteral("#steuer")});
  }
};

QTEST_MAIN(TestSteuerGui)
#include "tst_steuer_gui.moc"
