// The receipts window from the bookings tab: attach by file choice, a refused file, paging a
// PDF, zoom, the paper clip in the list, the lock keeping receipts.
#include "SkriptMaster.h"
#include "belege/Belege.h"
#include "bookings/Buchungen.h"
#include "gui/belege/Belegfenster.h"
#include "gui/belege/Belegvormerkung.h"
#include "gui/app/ErklaerungsPanel.h"
#include "gui/bookings/BuchungslisteModel.h"
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/common/MenueButton.h"

#include <SQLiteCpp/Statement.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTableView>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>

using namespace zv;
using namespace zv::test;

namespace {

const QString Verein = QStringLiteral("4711");

// A PDF of `seiten` pages, as a scanner writes one.
QString pdfSchreiben(const QString& datei, int seiten) {
  QPdfWriter w(datei);
  QPainter p(&w);
  for (int i = 0; i < seiten; ++i) {
    if (i > 0) w.newPage();
    p.drawText(200, 400, QStringLiteral("Rechnung Seite %1").arg(i + 1));
  }
  p.end();
  return datei;
}

// Files dragged from a file manager onto `ziel`, entering first as a drag does.
bool ablegenAuf(QWidget* ziel, QPoint punkt, const QStringList& dateien) {
  QMimeData daten;
  QList<QUrl> urls;
  for (const QString& d : dateien) urls << QUrl::fromLocalFile(d);
  daten.setUrls(urls);
  daten.setText(dateien.join(QLatin1Char('\n')));
  QDragEnterEvent rein(punkt, Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(ziel, &rein);
  if (!rein.isAccepted()) return false;
  QDropEvent e(punkt, Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(ziel, &e);
  return e.isAccepted();
}

QString bildSchreiben(const QString& datei) {
  QImage bild(40, 30, QImage::Format_RGB32);
  bild.fill(Qt::darkGreen);
  bild.save(datei);
  return datei;
}

struct Belegprogramm : Programm<> {
  FakeFileChooser dateien;
  QTemporaryDir ordner;

  Belegprogramm() {
    vereinAnlegen(dc(), QStringLiteral("Belegverein"), Verein, true);
    master.antworten << laden(Verein, QStringLiteral("Kassenwart"));
    master.DateiwahlSetzen(dateien);
    starten();
    master.buchungFrame->FinanzkontoWechseln();
    master.buchungFrame->StringGridBuch->selectRow(0);
    meldungen().texte.clear();
  }
  BuchungslisteModel* liste() { return master.buchungFrame->listenModel(); }
  // Opens the window of the selected booking and lets `imFenster` act on it.
  void fenster(std::function<void(Belegfenster&)> imFenster) {
    master.antworten << als<Belegfenster>(imFenster);
    master.findChild<MenueButton*>(QStringLiteral("SpeedButtonBelege"))->click();
    QVERIFY(master.antworten.isEmpty());
  }
};

}  // namespace

class TestBelegeGui : public QObject {
  Q_OBJECT
 private slots:
  void anhaengenAnsehenSperren() {
    Belegprogramm p;
    const QString pdf = pdfSchreiben(p.ordner.filePath("Rechnung.pdf"), 3);
    QFile kaputt(p.ordner.filePath("Kaputt.pdf"));
    QVERIFY(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("%PDF-1.4\nnur der Anfang");
    kaputt.close();
    QCOMPARE(p.liste()->belege(0), 0);
    QVERIFY(p.liste()->index(0, 0).data(Qt::DecorationRole).isNull());

    p.fenster([&](Belegfenster& f) {
      auto* liste = f.findChild<QListWidget*>("ListeBelege");
      QCOMPARE(liste->count(), 0);
      QVERIFY(!f.findChild<QPushButton*>("ButtonEntfernen")->isEnabled());
      p.dateien.antworten << kaputt.fileName();
      f.findChild<QPushButton*>("ButtonAnhaengen")->click();
      QCOMPARE(p.meldungen().texte,
               QStringList("Die Datei \"Kaputt.pdf\" ist keine gültige PDF-Datei oder sie ist beschädigt. Sie wurde "
                           "nicht angehängt.\r\rEs wurden keine Daten verändert."));
      QCOMPARE(liste->count(), 0);
      p.dateien.antworten << pdf;
      f.findChild<QPushButton*>("ButtonAnhaengen")->click();
      QCOMPARE(liste->count(), 1);
      QCOMPARE(f.seitenzahl(), 3);
      QCOMPARE(f.seite(), 0);
      f.findChild<QPushButton*>("ButtonVor")->click();
      f.findChild<QPushButton*>("ButtonVor")->click();
      QCOMPARE(f.seite(), 2);
      QVERIFY(!f.findChild<QPushButton*>("ButtonVor")->isEnabled());
      f.findChild<QPushButton*>("ButtonGroesser")->click();
      QCOMPARE(f.zoom(), 1.25);
      QVERIFY(f.findChild<QPushButton*>("ButtonEntfernen")->isEnabled());
    });
    // The list marks the booking with the paper clip.
    QCOMPARE(p.liste()->belege(0), 1);
    QVERIFY(!p.liste()->index(0, 0).data(Qt::DecorationRole).isNull());
    QCOMPARE(p.liste()->index(0, 0).data(Qt::ToolTipRole).toString(), QString("1 Beleg angehängt"));

    // Locked, the receipt stays; another one is marked as added later.
    Daten_Festschreiben(p.dc());
    p.master.buchungFrame->FinanzkontoWechseln();
    p.master.buchungFrame->StringGridBuch->selectRow(0);
    p.meldungen().texte.clear();
    p.fenster([&](Belegfenster& f) {
      // Removing is refused with the reason, without asking first.
      f.findChild<QPushButton*>("ButtonEntfernen")->click();
      QCOMPARE(p.meldungen().fragen, QStringList());
      QCOMPARE(p.meldungen().texte.size(), 1);
      QVERIFY(p.meldungen().texte[0].startsWith("Der Beleg \"Rechnung.pdf\" kann nicht entfernt werden, da die "
                                                "Buchung festgeschrieben ist."));
      QCOMPARE(f.findChild<QListWidget*>("ListeBelege")->count(), 1);
      p.dateien.antworten << pdfSchreiben(p.ordner.filePath("Nachtrag.pdf"), 1);
      f.findChild<QPushButton*>("ButtonAnhaengen")->click();
      auto* liste = f.findChild<QListWidget*>("ListeBelege");
      QCOMPARE(liste->count(), 2);
      QVERIFY(liste->item(1)->text().contains("nachträglich am"));
      QVERIFY(!f.findChild<QPushButton*>("ButtonEntfernen")->toolTip().isEmpty());
    });
    QCOMPARE(p.liste()->belege(0), 2);
  }

  // During entry, files chosen or dropped onto the entry area wait and are saved with the booking;
  // outside entry a drop there goes to the booking shown.
  // A stored receipt that breaks a limit (restored from an older version) is not drawn: the
  // window says so and why, at once.
  void gespeicherterBelegUeberDerGrenze() {
    Belegprogramm p;
    p.dateien.antworten << pdfSchreiben(p.ordner.filePath("Bombe.pdf"), 1);
    p.fenster([&](Belegfenster& f) { f.findChild<QPushButton*>("ButtonAnhaengen")->click(); });
    QByteArray tief = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
    for (int i = 0; i < 5000; ++i)
      tief += QByteArray::number(i + 2) + " 0 obj << /Type /Pages /Kids [" + QByteArray::number(i + 3) + " 0 R] /Count 1 >> endobj\n";
    tief += "5002 0 obj << /Type /Page /MediaBox [0 0 595 842] >> endobj\ntrailer << /Root 1 0 R >>\nstartxref\n0\n%%EOF\n";
    const std::string hash = belege::sha256(tief).toStdString();
    SQLite::Statement q(p.dc().db(), "UPDATE QELZV_BELEG_INHALTE SET INHALT = ?, HASH = ?");
    q.bind(1, tief.constData(), int(tief.size()));
    q.bind(2, hash);
    q.exec();
    SQLite::Statement l(p.dc().db(), "UPDATE QELZV_BELEGE SET HASH = ?");
    l.bind(1, hash);
    l.exec();
    p.fenster([&](Belegfenster& f) {
      QCOMPARE(f.findChild<QListWidget*>("ListeBelege")->count(), 1);
      QCOMPARE(f.seitenzahl(), 0);
      const QString text = f.findChild<QLabel*>("Beleganzeige")->text();
      QVERIFY2(text.startsWith("Beleg kann nicht angezeigt werden.\n\nDie PDF-Datei \"Bombe.pdf\" ist ungewöhnlich aufgebaut: "
                               "Ihr Seitenbaum ist tiefer als 32 Ebenen"),
               qPrintable(text));
      if (!qEnvironmentVariableIsEmpty("ZV_BILD")) f.grab().save(qEnvironmentVariable("ZV_BILD"));
    });
  }

  void beiDerErfassung() {
    Belegprogramm p;
    TForm_Buchung_Frame_Haupt* f = p.master.buchungFrame;
    auto* panel = f->findChild<QWidget*>("RectEingabe");
    auto* zeile = f->BelegVormerkung->findChild<QLabel*>("TextBelegvormerkung");
    auto* anhaengen = f->BelegVormerkung->findChild<QPushButton*>("ButtonBelegAnhaengen");
    p.master.SpeedButtonBuchen->click();
    QVERIFY(f->eingabemodus());
    QVERIFY(zeile->text().startsWith("Belege (PDF, JPEG, PNG, TIFF) können auch"));
    p.dateien.antworten << pdfSchreiben(p.ordner.filePath("Rechnung.pdf"), 1);
    anhaengen->click();
    // Onto a field: kept as a receipt, not typed into the field as a path.
    QVERIFY(ablegenAuf(f->EditBemerkung, {5, 5}, {bildSchreiben(p.ordner.filePath("Foto.png"))}));
    QCOMPARE(f->EditBemerkung->text(), QString());
    QFile kaputt(p.ordner.filePath("Kaputt.jpg"));
    QVERIFY(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("kein Bild");
    kaputt.close();
    QVERIFY(ablegenAuf(panel, {5, 5}, {kaputt.fileName()}));
    QCOMPARE(p.meldungen().texte.size(), 1);
    QVERIFY(p.meldungen().texte[0].startsWith("Die Datei \"Kaputt.jpg\""));
    p.dateien.antworten << p.ordner.filePath("Rechnung.pdf");
    anhaengen->click();
    QCOMPARE(p.meldungen().texte.value(1),
             QString("Die Datei \"Rechnung.pdf\" ist für diese Buchung bereits als Beleg vorgemerkt."));
    QCOMPARE(f->BelegVormerkung->dateien().size(), 2);
    QCOMPARE(zeile->toolTip(), QString("Rechnung.pdf\nFoto.png"));
    QCOMPARE(p.u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 0);

    f->EditBetrag->setText("-19,99");
    f->EditGegenkonto->setText("600");
    f->EditKontenbezeichnung->setText("Bürobedarf");
    f->EditIdeellAnteil->setText("100");
    // The confirmation names what is saved with the booking.
    p.master.antworten << [](QDialog& d) {
      auto* belege = d.findChild<QLineEdit*>("EditBelege");
      QVERIFY(belege->isVisibleTo(&d));
      QCOMPARE(belege->text(), QString("Rechnung.pdf, Foto.png"));
      d.findChild<QPushButton*>("CornerButtonBuchen")->click();
    };
    p.master.SpeedButtonBuchen->click();
    QVERIFY(p.master.antworten.isEmpty());
    QCOMPARE(p.u.zahl("SELECT count(*) FROM QELZV_BELEGE l JOIN QELZV_BUCHUNGEN b ON b.SCHLUESSEL = "
                      "l.BUCHUNGSSCHLUESSEL WHERE b.BETRAG = -199900"),
             2);
    QCOMPARE(p.liste()->belege(p.liste()->rowCount() - 1), 2);
    QVERIFY(f->BelegVormerkung->dateien().isEmpty());
    QVERIFY(f->eingabemodus());  // the next booking is prepared, with nothing kept

    // Ended without saving, what was kept goes.
    p.dateien.antworten << p.ordner.filePath("Rechnung.pdf");
    anhaengen->click();
    p.meldungen().antworten << true;
    p.master.SpeedButtonBuchungAbbrechen->click();
    QVERIFY(!f->eingabemodus());
    QVERIFY(f->BelegVormerkung->dateien().isEmpty());
    QCOMPARE(p.u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 2);

    // Shown, not entered: the drop goes to the selected booking at once.
    f->StringGridBuch->selectRow(0);
    QVERIFY(ablegenAuf(panel, {5, 5}, {p.ordner.filePath("Rechnung.pdf")}));
    QCOMPARE(p.liste()->belege(0), 1);
    QCOMPARE(p.u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 3);
  }

  // Printed into a file, the receipt's pages (or the chosen range) land there through the output
  // guard: never onto the database.
  void druckenInDatei_data() {
    QTest::addColumn<int>("von");
    QTest::addColumn<int>("bis");
    QTest::addColumn<int>("seiten");
    QTest::newRow("alle") << 0 << 0 << 3;
    QTest::newRow("Seiten 2 bis 3") << 2 << 3 << 2;
  }
  void druckenInDatei() {
    QFETCH(int, von);
    QFETCH(int, bis);
    QFETCH(int, seiten);
    Belegprogramm p;
    QString ziel;
    const auto seitenIn = [](const QString& datei) {
      QPdfDocument d;
      d.load(datei);
      return d.pageCount();
    };
    p.fenster([&](Belegfenster& f) {
      f.druckdialogSetzen([&](QPrinter& d) {
        d.setOutputFormat(QPrinter::PdfFormat);
        d.setOutputFileName(ziel);
        if (von > 0) {
          d.setPrintRange(QPrinter::PageRange);
          d.setFromTo(von, bis);
        }
        return true;
      });
      auto* drucken = f.findChild<QPushButton*>("ButtonDrucken");
      QVERIFY(!drucken->isEnabled());
      p.dateien.antworten << pdfSchreiben(p.ordner.filePath("Rechnung.pdf"), 3);
      f.findChild<QPushButton*>("ButtonAnhaengen")->click();
      ziel = p.ordner.filePath("Ausdruck.pdf");
      drucken->click();
      QCOMPARE(seitenIn(ziel), seiten);
      von = 0;

      const QByteArray vorher = dateiinhalt(p.dc().StringDatenbank);
      ziel = p.dc().StringDatenbank;
      drucken->click();
      QCOMPARE(p.meldungen().texte.size(), 1);
      QCOMPARE(dateiinhalt(p.dc().StringDatenbank), vorher);

      // A photo fills one page.
      p.dateien.antworten << bildSchreiben(p.ordner.filePath("Foto.png"));
      f.findChild<QPushButton*>("ButtonAnhaengen")->click();
      ziel = p.ordner.filePath("Foto.pdf");
      drucken->click();
      QCOMPARE(seitenIn(ziel), 1);
    });
  }

  // The system tab, where the backup commands are, says what the receipts add to the database.
  void sicherungsstatus() {
    Belegprogramm p;
    p.master.MenuControl(4);
    QVERIFY(p.master.systemPanel->status().startsWith("Datenbank: "));
    QVERIFY(p.master.systemPanel->status().endsWith(" MB – Belege: keine"));
    const QByteArray pdf = dateiinhalt(pdfSchreiben(p.ordner.filePath("a.pdf"), 2));
    QVERIFY(zv::belege::anhaengen(p.dc(), p.liste()->zeile(0)->SCHLUESSEL, {{"a.pdf", pdf}}).isEmpty());
    p.master.MenuControl(4);
    QVERIFY2(p.master.systemPanel->status().endsWith(" MB – " + zv::belege::Belegspeicher{1, pdf.size()}.text()),
             qPrintable(p.master.systemPanel->status()));
  }

  // Files dropped onto a row of the list go to that row's booking; a refused one changes nothing.
  void ablegenAufZeile() {
    Belegprogramm p;
    QTableView* gitter = p.master.buchungFrame->StringGridBuch;
    auto ablegen = [&](const QStringList& dateien) {
      QMimeData daten;
      QList<QUrl> urls;
      for (const QString& d : dateien) urls << QUrl::fromLocalFile(d);
      daten.setUrls(urls);
      const QPoint mitte = gitter->visualRect(p.liste()->index(0, 1)).center();
      QDropEvent e(mitte, Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
      // As a drag does it: entering first makes the list the drop's target.
      QDragEnterEvent rein(mitte, Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(gitter->viewport(), &rein);
      QVERIFY(rein.isAccepted());
      QCoreApplication::sendEvent(gitter->viewport(), &e);
    };
    QFile leer(p.ordner.filePath("Leer.png"));
    QVERIFY(leer.open(QIODevice::WriteOnly));
    leer.close();
    ablegen({pdfSchreiben(p.ordner.filePath("A.pdf"), 1), leer.fileName()});
    QCOMPARE(p.meldungen().texte, QStringList("Die Datei \"Leer.png\" ist leer und kann nicht als Beleg angehängt "
                                              "werden.\r\rEs wurden keine Daten verändert."));
    QCOMPARE(p.u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 0);
    ablegen({p.ordner.filePath("A.pdf"), pdfSchreiben(p.ordner.filePath("B.pdf"), 2)});
    QCOMPARE(p.liste()->belege(0), 2);
    QCOMPARE(p.u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 2);
  }
};

QTEST_MAIN(TestBelegeGui)
#include "tst_belege_gui.moc"
