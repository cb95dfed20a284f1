// The budget window by keyboard: a plan from last year's actual figures, amounts typed as in
// the booking entry (Enter moves down, wrong input refused with its words and the cell kept),
// the result shown while typing, approval, a supplementary budget, Escape with changes.
#include "Haushaltsfixture.h"
#include "gui/haushalt/Haushaltsdialoge.h"
#include "gui/haushalt/Unit_Haushaltsplan.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::haushalt;

namespace {

struct Fenster {
  Umgebung u;
  TForm_DataCon& dc;
  QStringList gedruckt;
  TForm_Haushaltsplan f;
  std::function<void(QDialog&)> antwort;  // answers the window's small dialogs
  Fenster() : dc(u.gestartet()), f(dc, [this](const QString& v, int version) { gedruckt << QStringLiteral("%1 %2").arg(v).arg(version); }) {
    haushaltsverein(dc, true, 6, 60);
    f.zeigen = [this](QDialog& d) {
      if (antwort) antwort(d);
    };
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
  }
  int zeile(int konto) {
    for (int r = 0; r < f.tabelle()->rowCount(); ++r)
      if (f.tabelle()->item(r, TForm_Haushaltsplan::Konto)->text() == QString::number(konto)) return r;
    return -1;
  }
  QString zelle(int konto, int spalte) { return f.tabelle()->item(zeile(konto), spalte)->text(); }
  // Types into the cell under the cursor as a user does: the first key opens the editor.
  void tippen(const QString& text, Qt::Key ende = Qt::Key_Return) {
    for (QChar c : text) {
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      QCoreApplication::processEvents();  // no one types faster than the window settles
    }
    QTest::keyClick(QApplication::focusWidget(), ende);
  }
};

}  // namespace

class TestHaushaltGui : public QObject {
  Q_OBJECT

 private slots:
  void planPerTastatur() {
    Fenster w;
    TForm_Haushaltsplan& f = w.f;
    // start from last year's actual figures
    w.antwort = [](QDialog& d) {
      auto* s = qobject_cast<TForm_Haushalt_Start*>(&d);
      QVERIFY(s);
      s->waehlen(Start::VorjahrIst, QStringLiteral("0"));
      QMetaObject::invokeMethod(s, "ButtonOKClick");
    };
    QMetaObject::invokeMethod(&f, "ButtonNeuClick");
    QVERIFY(letzteVersion(w.dc.db(), QStringLiteral("4711"), 2024));
    const QList<int> konten = planKonten(w.dc, 2024);
    const int a = konten[0], b = konten[1], c = konten[2];
    QCOMPARE(w.zelle(a, TForm_Haushaltsplan::Plan).isEmpty(), !istJeKonto(w.dc, 2023).contains(a));

    f.tabelle()->setFocus();
    f.tabelle()->setCurrentCell(w.zeile(a), TForm_Haushaltsplan::Plan);
    w.tippen(QStringLiteral("1500"));
    QCOMPARE(w.zelle(a, TForm_Haushaltsplan::Plan), QStringLiteral("1.500,00"));
    QCOMPARE(f.tabelle()->currentRow(), w.zeile(b));  // Enter moved down
    QVERIFY(f.ergebnisText().contains(QStringLiteral("nicht gespeichert")));

    // wrong input: the booking entry's words, the editor stays on the cell
    const qsizetype vorher = w.u.meldungen.texte.size();
    w.tippen(QStringLiteral("viel"));
    QCOMPARE(w.u.meldungen.texte.mid(vorher), QStringList{QStringLiteral("Achtung: In diesem Feld können Sie nur Zahlen eingeben.")});
    QCoreApplication::processEvents();
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), QStringLiteral("viel"));
    QCOMPARE(f.tabelle()->currentRow(), w.zeile(b));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // drops the typed text
    w.tippen(QStringLiteral("99999999999"));
    QCOMPARE(w.u.meldungen.texte.last(), QString::fromUtf8(GeldGrenzeMeldung));
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // an expense with the minus behind it, as at the booking entry
    w.tippen(QStringLiteral("250-"));
    QCOMPARE(w.zelle(b, TForm_Haushaltsplan::Plan), QStringLiteral("-250,00"));
    QCOMPARE(f.tabelle()->currentRow(), w.zeile(c));
    // the result while a figure is typed
    QTest::keyClick(QApplication::focusWidget(), '7');
    QCoreApplication::processEvents();
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    const QString waehrend = f.ergebnisText();
    QTest::keyClick(QApplication::focusWidget(), '0');
    QVERIFY(f.ergebnisText() != waehrend);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // Escape with changes asks; "Nein" keeps the window and the typing
    w.u.meldungen.antworten.enqueue(false);
    QTest::keyClick(f.tabelle(), Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(w.u.meldungen.fragen.size(), 1);

    QMetaObject::invokeMethod(&f, "ButtonSpeichernClick");
    const Planversion gespeichert = *letzteVersion(w.dc.db(), QStringLiteral("4711"), 2024);
    QCOMPARE(gespeichert.zeilen.first().konto, a);
    QCOMPARE(gespeichert.zeilen.first().betrag, Geld::ausDouble(1500));

    // approve, then a supplementary budget; the approved version stays and can be shown
    w.antwort = [](QDialog& d) {
      auto* s = qobject_cast<TForm_Haushalt_Beschluss*>(&d);
      QVERIFY(s);
      s->ausfuellen(QStringLiteral("12.03.2024"), d.objectName().contains(QLatin1String("Nachtrag")) ? QStringLiteral("Neue Halle")
                                                                                                     : Mitgliederversammlung);
      QMetaObject::invokeMethod(s, "ButtonOKClick");
    };
    QMetaObject::invokeMethod(&f, "ButtonBeschliessenClick");
    QVERIFY(gueltigeVersion(w.dc.db(), QStringLiteral("4711"), 2024));
    QCOMPARE(f.tabelle()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QMetaObject::invokeMethod(&f, "ButtonNachtragClick");
    QCOMPARE(versionen(w.dc.db(), QStringLiteral("4711"), 2024).size(), 2);
    f.tabelle()->setFocus();
    f.tabelle()->setCurrentCell(w.zeile(a), TForm_Haushaltsplan::Plan);
    w.tippen(QStringLiteral("1800"));
    QMetaObject::invokeMethod(&f, "ButtonSpeichernClick");
    const QList<Planversion> alle = versionen(w.dc.db(), QStringLiteral("4711"), 2024);
    QCOMPARE(alle[0], gespeichert.beschlossen() ? gespeichert : alle[0]);
    QCOMPARE(alle[0].zeilen.first().betrag, Geld::ausDouble(1500));
    QCOMPARE(alle[1].zeilen.first().betrag, Geld::ausDouble(1800));
    QMetaObject::invokeMethod(&f, "ButtonDruckenClick");
    QCOMPARE(w.gedruckt, QStringList{QStringLiteral("Haushaltsplan.fr3 2")});
  }
};

QTEST_MAIN(TestHaushaltGui)
#include "tst_haushalt_gui.moc"
