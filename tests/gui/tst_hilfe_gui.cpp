// Help dialog, its buttons and the remote-support command, from the bookings tab and
// from the club selection.
#include "SkriptMaster.h"
#include "gui/common/GuiDienste.h"
#include "gui/common/MenueButton.h"
#include "gui/update/Unit_System_Hilfe.h"
#include "hilfe/Hilfe.h"

#include <QDesktopServices>
#include <QLabel>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>

using namespace zv;
using namespace zv::test;

namespace {

// Creates any missing parent folders and a file holding only a PDF header line. A failed open
// fails the test but returns only from this helper.
void dateiAnlegen(const QString& pfad) {
  QDir().mkpath(QFileInfo(pfad).absolutePath());
  QFile f(pfad);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("%PDF-1.4\n");
}

// The F1 shortcut of a window (its own, not one of a child window).
QShortcut* f1(QWidget* fenster) {
  // Only direct children are searched, so an F1 shortcut of a child window is ignored.
  for (QShortcut* s : fenster->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
    if (s->key() == QKeySequence(Qt::Key_F1)) return s;
  return nullptr;
}

QString knopfText(QPushButton* k) {
  // A caption may sit in a child QLabel so that it can wrap. Without one, the button's own text is
  // used.
  auto* l = k->findChild<QLabel*>();
  return l ? l->text() : k->text();
}

// Registered as the handler for "file" URLs, it records every URL the desktop services pass on.
class UrlFaenger : public QObject {
  Q_OBJECT
 public slots:
  void oeffnen(const QUrl& url) { urls << url; }

 public:
  QList<QUrl> urls;
};

}  // namespace

class TestHilfeGui : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test: no modal dialog may be left over from the previous one.
  void init() { QVERIFY(!QApplication::activeModalWidget()); }

  void dialogSiehtAusWieVorgesehen() {
    Programm<> p;
    TForm_System_Hilfe* d = p.master.Form_System_Hilfe;
    QVERIFY(d);
    QCOMPARE(d->objectName(), QStringLiteral("TForm_System_Hilfe"));
    QCOMPARE(d->size(), QSize(799, 650));
    QCOMPARE(d->windowTitle(), QStringLiteral("QEL Belvoro"));
    QCOMPARE(d->ueberschrift->text(), QStringLiteral("Hilfefunktionen im QEL Belvoro"));
    QCOMPARE(d->einleitung.size(), 3);
    QVERIFY(d->einleitung[1]->text() ==
            QStringLiteral("Diese Art der Online- Hilfe ermöglicht Ihnen eine einfache und schnelle Einarbeitung "
                           "in das Programm."));
    QCOMPARE(knopfText(d->CornerButtonBuchungsverarbeitung),
             QStringLiteral("Hilfe - Erste Schritte im Programm - Erklärung des Erfassungsbildschirms"));
    QCOMPARE(knopfText(d->CornerButtonKontenplan),
             QStringLiteral("Hilfe - Erste Schritte im Programm - Vorstellung Kontenplan"));
    QCOMPARE(knopfText(d->CornerButtonHandbuch), QStringLiteral("Komplettes Anwenderhandbuch zum QEL Belvoro"));
    QCOMPARE(knopfText(d->CornerButtonVideo),
             QStringLiteral("Lernvideos zum QEL Belvoro (für Neueinsteiger empfohlen)"));
    QCOMPARE(d->CornerButtonBeenden->text(), QStringLiteral("Beenden"));
    QCOMPARE(d->erklaerungen.size(), 4);
    QCOMPARE(d->erklaerungen[2]->text(),
             QStringLiteral("Durch einen Klick auf diesen Button erhalten Sie das komplette Anwenderhandbuch. "
                            "Dieses Handbuch beinhaltet auch die beiden vorherigen Punkte \"Erste Schritte\"."));

    // Every caption fits: the dialog shown at its fixed size cuts no button short.
    d->show();
    // The label's height for its width must not exceed its actual height, otherwise wrapped text
    // would be cut.
    for (QPushButton* k : {d->CornerButtonBuchungsverarbeitung, d->CornerButtonKontenplan, d->CornerButtonHandbuch,
                           d->CornerButtonVideo}) {
      auto* l = k->findChild<QLabel*>();
      QVERIFY(l->heightForWidth(l->width()) <= l->height());
    }
    d->hide();
  }

  void dokumentKnoepfe_data() {
    QTest::addColumn<QString>("knopf");
    QTest::addColumn<QString>("datei");
    QTest::newRow("Buchungen") << "CornerButtonBuchungsverarbeitung" << "QELZVBuchungen.pdf";
    QTest::newRow("Kontenplan") << "CornerButtonKontenplan" << "QELZVKontenplan.pdf";
    QTest::newRow("Handbuch") << "CornerButtonHandbuch" << "QELZVHandbuch.pdf";
  }
  // The document below the database folder goes to the shell, and the dialog stays
  // open; a missing document is named in a message.
  void dokumentKnoepfe() {
    QFETCH(QString, knopf);
    QFETCH(QString, datei);
    Programm<> p;
    TForm_System_Hilfe* d = p.master.Form_System_Hilfe;
    const QString pfad = p.u.daten() + QStringLiteral("/Hilfe/") + datei;
    // The document is removed first, so the first click finds no file.
    QFile::remove(pfad);
    d->show();
    auto* k = d->findChild<QPushButton*>(knopf);
    QVERIFY(k);
    QTest::mouseClick(k, Qt::LeftButton);
    // A missing document reaches no shell call, just one message naming the file.
    QVERIFY(p.u.shell.aufrufe.isEmpty());
    QCOMPARE(p.meldungen().texte.size(), 1);
    QVERIFY(p.meldungen().texte.first().contains(datei));

    dateiAnlegen(pfad);
    p.meldungen().texte.clear();
    QTest::mouseClick(k, Qt::LeftButton);
    // Once the file exists, the shell gets exactly its path and no message appears.
    QCOMPARE(p.u.shell.aufrufe, QStringList{pfad});
    QVERIFY(p.meldungen().texte.isEmpty());
    QVERIFY(d->isVisible());
    // Opening a document keeps the dialog open; only "Beenden" hides it.
    QTest::mouseClick(d->CornerButtonBeenden, Qt::LeftButton);
    QVERIFY(!d->isVisible());
  }

  void videoKnopf() {
    Programm<> p;
    TForm_System_Hilfe* d = p.master.Form_System_Hilfe;
    d->show();
    QTest::mouseClick(d->CornerButtonVideo, Qt::LeftButton);
    QVERIFY(p.u.shell.aufrufe.isEmpty());
    QCOMPARE(p.meldungen().texte, QStringList{hilfe::KeinVideoMeldung});

    const QString ini = p.dc().datenbankOrdner() + dateinamen::Einstellungen;
    QFile f(ini);
    // The setting is appended while the dialog is open. The next click already uses it, so it is
    // read on each click.
    QVERIFY(f.open(QIODevice::Append));
    f.write("HILFEVIDEO=https://videos.example.org/belvoro\r\n");
    f.close();
    QTest::mouseClick(d->CornerButtonVideo, Qt::LeftButton);
    QCOMPARE(p.u.shell.aufrufe, QStringList{QStringLiteral("https://videos.example.org/belvoro")});
    d->hide();
  }

  // "Hilfe" of the bookings tab shows the dialog.
  void hilfeBefehl() {
    Programm<> p;
    QVERIFY(p.master.SpeedButtonHelp->isEnabled());
    p.master.SpeedButtonHelp->click();
    QCOMPARE(p.master.gezeigt, QStringList{QStringLiteral("TForm_System_Hilfe")});
  }

  void fernwartungBefehl_data() {
    QTest::addColumn<bool>("ja");
    QTest::addColumn<bool>("programmDa");
    QTest::addColumn<int>("gestartet");
    QTest::addColumn<int>("meldungen");
    // Questions are counted in `fragen`, not `texte`. "Ja" with a missing program starts nothing
    // and adds a second message.
    QTest::newRow("Nein") << false << true << 0 << 1;
    QTest::newRow("Ja") << true << true << 1 << 1;
    QTest::newRow("Ja, Programm fehlt") << true << false << 0 << 2;
  }
  void fernwartungBefehl() {
    QFETCH(bool, ja);
    QFETCH(bool, programmDa);
    QFETCH(int, gestartet);
    QFETCH(int, meldungen);
    Programm<> p;
    const QString programm = p.u.daten() + QStringLiteral("/Hilfe/QEL_Support");
    if (programmDa) dateiAnlegen(programm);
    QVERIFY(p.master.SpeedButtonFernwartung->isEnabled());
    // Queues the answer to the support question before the click.
    p.meldungen().antworten << ja;
    p.master.SpeedButtonFernwartung->click();
    QCOMPARE(p.meldungen().fragen, QStringList{hilfe::FernwartungFrage});
    QCOMPARE(p.u.shell.aufrufe.size(), gestartet);
    if (gestartet) QCOMPARE(p.u.shell.aufrufe.first(), programm);
    QCOMPARE(p.meldungen().texte.size(), meldungen);
    // The command shows no dialog.
    QVERIFY(p.master.gezeigt.isEmpty());
  }

  // F1 opens the HTML manual at the chapter of the window in front.
  void f1OeffnetDasKapitel() {
    Programm<> p;
    const QString html = p.u.daten() + QStringLiteral("/Hilfe/QELZVHandbuch.html");
    dateiAnlegen(html);
    // The shell is expected to get this file address with a chapter fragment added.
    const QString adresse = QUrl::fromLocalFile(html).toString();

    TForm_System_Hilfe* d = p.master.Form_System_Hilfe;
    QVERIFY(f1(d));
    emit f1(d)->activated();
    QCOMPARE(p.u.shell.aufrufe, QStringList{adresse + QStringLiteral("#hilfe")});

    p.u.shell.aufrufe.clear();
    // After MenuControl(4), the main window's own F1 leads to the "sicherung" chapter.
    p.master.MenuControl(4);
    QVERIFY(f1(&p.master));
    emit f1(&p.master)->activated();
    QCOMPARE(p.u.shell.aufrufe, QStringList{adresse + QStringLiteral("#sicherung")});
  }

  // The desktop gets the file address with its chapter, not a path that drops it.
  void kapitelAdresseAnDenDesktop() {
    UrlFaenger faenger;
    // Routes "file" URLs to the catcher's slot instead of a real viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &faenger, "oeffnen");
    const QString adresse = QStringLiteral("file:///tmp/Hilfe/QELZVHandbuch.html#buchungen");
    GuiShell shell;
    // An empty folder as PATH hides xdg-open, so the shell falls back to the desktop services. The
    // old PATH is restored before any check.
    QTemporaryDir leer;  // no "xdg-open" on the path: the desktop services take the address
    const QByteArray pfad = qgetenv("PATH");
    qputenv("PATH", leer.path().toLocal8Bit());
    const bool geoeffnet = shell.oeffnen(adresse);
    qputenv("PATH", pfad);
    QVERIFY(geoeffnet);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(faenger.urls, QList<QUrl>{QUrl(adresse)});
    // The chapter fragment survives the handoff.
    QCOMPARE(faenger.urls.value(0).fragment(), QStringLiteral("buchungen"));
  }

  // "xdg-open" says by its exit code whether anything shows the address ("no method
  // available" when no viewer or browser is installed); the address keeps its chapter.
  void xdgOpen_data() {
    QTest::addColumn<int>("rueckgabe");
    QTest::addColumn<bool>("geoeffnet");
    // A nonzero exit code counts as not opened; 0 counts as opened.
    QTest::newRow("ohne Browser") << 3 << false;
    QTest::newRow("mit Browser") << 0 << true;
  }
  void xdgOpen() {
    QFETCH(int, rueckgabe);
    QFETCH(bool, geoeffnet);
    QTemporaryDir bin;
    QFile skript(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(skript.open(QIODevice::WriteOnly));
    skript.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"${0%/*}/adresse\"\n"
                                "echo 'xdg-open: no method available' >&2\nexit %1\n")
                     .arg(rueckgabe)
                     .toUtf8());
    skript.close();
    // Without the execute bit, the script could not be run from PATH.
    skript.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString adresse = QStringLiteral("file:///tmp/Hilfe/QELZVHandbuch.html#buchungen");
    const QByteArray pfad = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    const bool ergebnis = GuiShell().oeffnen(adresse);
    qputenv("PATH", pfad);
    QCOMPARE(ergebnis, geoeffnet);
    QFile aufruf(bin.filePath(QStringLiteral("adresse")));
    QVERIFY(aufruf.open(QIODevice::ReadOnly));
    // The address reaches xdg-open unchanged, fragment included.
    QCOMPARE(aufruf.readAll().trimmed(), adresse.toUtf8());
  }

  // The club selection's help button shows the same dialog modally and comes back to
  // the club list.
  void ausDerVereinsauswahl() {
    Programm<> p;
    TForm_System_Verein_wechseln* auswahl = p.master.Form_System_Verein_wechseln;
    auswahl->show();
    QVERIFY(auswahl->CornerButtonHilfe->isEnabled());
    QCOMPARE(auswahl->CornerButtonHilfe->text(), QStringLiteral("Produktvideo, Handbuch und Hilfe"));
    bool gesehen = false;
    // Fires once the modal help dialog runs its loop. It presses "Handbuch" and then "Beenden", so
    // the blocking click below returns.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TForm_System_Hilfe*>(QApplication::activeModalWidget());
      gesehen = d != nullptr;
      if (!d) return;
      QTest::mouseClick(d->CornerButtonHandbuch, Qt::LeftButton);
      QTest::mouseClick(d->CornerButtonBeenden, Qt::LeftButton);
    });
    QTest::mouseClick(auswahl->CornerButtonHilfe, Qt::LeftButton);
    QVERIFY(gesehen);
    QVERIFY(auswahl->isVisible());
    // The message comes from the "Handbuch" click finding no manual.
    QCOMPARE(p.meldungen().texte.size(), 1);  // no manual in this test installation
    // After the dialog closes, focus goes back to the club grid.
    QCOMPARE(auswahl->focusWidget(), static_cast<QWidget*>(auswahl->StringGrid_Vereine));
    auswahl->hide();
  }
};

QTEST_MAIN(TestHilfeGui)
#include "tst_hilfe_gui.moc"
