// Message boxes as the user sees them: title, line breaks, buttons and answers.
#include "gui/common/GuiDienste.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

namespace {

// What a test saw in a message box. The button texts are sorted so that their order does not
// matter.
struct Gesehen {
  QString titel;
  QString text;
  QStringList knoepfe;
  QString vorbelegt;
};

// Waits for the next message box, records it and lets `bedienen` answer it.
void beantworteNaechsteBox(Gesehen& gesehen, std::function<void(QMessageBox*)> bedienen) {
  // The box is opened by a blocking call, so a 10 ms timer polls for it. On the first visible box
  // the timer stops, deletes itself later and hands the box to `bedienen`. `gesehen` must outlive
  // the box.
  auto* suche = new QTimer;
  suche->setInterval(10);
  QObject::connect(suche, &QTimer::timeout, [suche, &gesehen, bedienen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    suche->stop();
    suche->deleteLater();
    gesehen.titel = box->windowTitle();
    gesehen.text = box->text();
    for (QAbstractButton* b : box->buttons()) gesehen.knoepfe << b->text();
    gesehen.knoepfe.sort();
    if (box->defaultButton()) gesehen.vorbelegt = box->defaultButton()->text();
    bedienen(box);
  });
  suche->start();
}

// Returns null when no button has exactly this text.
QAbstractButton* knopf(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

}  // namespace

class TestDienste : public QObject {
  Q_OBJECT
 private slots:
  void frage_data() {
    QTest::addColumn<QString>("aktion");
    QTest::addColumn<bool>("antwort");
    QTest::newRow("Ja") << "Ja" << true;
    QTest::newRow("Nein") << "Nein" << false;
    QTest::newRow("Escape") << "Escape" << false;
    // Enter picks the default button, which is "Nein", so it answers false.
    QTest::newRow("Enter") << "Enter" << false;
  }
  void frage() {
    QFETCH(QString, aktion);
    QFETCH(bool, antwort);
    Gesehen gesehen;
    beantworteNaechsteBox(gesehen, [aktion](QMessageBox* box) {
      if (aktion == QLatin1String("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
      else if (aktion == QLatin1String("Enter"))
        QTest::keyClick(box, Qt::Key_Return);
      else
        knopf(box, aktion)->click();
    });
    GuiMessages meldungen;
    // The carriage returns in the text must reach the box as newlines, as the comparison below
    // checks.
    const bool ergebnis = meldungen.frage(
        QStringLiteral("Hinweis:\r\rMöchten Sie Ihre Buchungsdaten jetzt festschreiben?\r"));
    QCOMPARE(ergebnis, antwort);
    QCOMPARE(gesehen.titel, QStringLiteral("QEL Belvoro"));
    QCOMPARE(gesehen.text,
             QStringLiteral("Hinweis:\n\nMöchten Sie Ihre Buchungsdaten jetzt festschreiben?\n"));
    QCOMPARE(gesehen.knoepfe, (QStringList{"Ja", "Nein"}));
    QCOMPARE(gesehen.vorbelegt, QStringLiteral("Nein"));
  }

  void info() {
    Gesehen gesehen;
    // An information box has a single OK button, which is clicked.
    beantworteNaechsteBox(gesehen, [](QMessageBox* box) { box->buttons().first()->click(); });
    GuiMessages().info(QStringLiteral("Es wurde eine Updateprüfung durchgeführt.\r\rEs liegt "
                                      "kein neues Update für den QEL Belvoro vor."));
    QCOMPARE(gesehen.titel, QStringLiteral("QEL Belvoro"));
    QCOMPARE(gesehen.text, QStringLiteral("Es wurde eine Updateprüfung durchgeführt.\n\nEs liegt "
                                          "kein neues Update für den QEL Belvoro vor."));
    QCOMPARE(gesehen.knoepfe, QStringList{"OK"});
  }
};

QTEST_MAIN(TestDienste)
#include "tst_dienste.moc"
