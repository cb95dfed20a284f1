/*
 * Exercises the receipt functions directly: the content check inhaltPruefen, reading a file with
 * dateiLesen, and attaching and removing receipts on bookings. It also covers how receipts follow
 * bookings through change, reversal, deletion, transfers, year deletion and restore. Most tests
 * start an Umgebung, call buecher to set up the books, write bookings with BuchungSchreiben, and
 * then read the QELZV_BELEGE, QELZV_BELEG_INHALTE and QELZV_AUDITLOG tables. The checks show three
 * rules: content is stored once per hash and goes with its last link, a refused batch stores
 * nothing, and a locked booking's receipts cannot be removed while later ones are marked.
 * protokoll and namen turn the log and the receipt lists into strings that can be compared.
 */
#include "Belegmuster.h"
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "backup/Datensicherung.h"
#include "belege/Belege.h"
#include "bookings/Buchungen.h"
#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "jahresabschluss/Mappe.h"
#include "jahresabschluss/Pruefungen.h"
#include "reports/SqlQuelle.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::belege;

namespace {

QStringList protokoll(Umgebung& u) {
  // Only change-log rows for receipts, in the order they were written. The hash is stored split
  // over FELDINHALT4 and FELDINHALT5, so the two are joined before the first eight digits are
  // taken.
  SQLite::Statement q(u.dc->db(),
                      "SELECT STATUS, FELDINHALT1, FELDINHALT3, FELDINHALT4 || FELDINHALT5 FROM QELZV_AUDITLOG "
                      "WHERE TABELLENNAME = 'BELEGE' ORDER BY SCHLUESSEL");
  QStringList l;
  while (q.executeStep())
    l << QStringLiteral("%1|%2|%3|%4").arg(QString::fromStdString(q.getColumn(0).getString()),
                                            QString::fromStdString(q.getColumn(1).getString()),
                                            QString::fromStdString(q.getColumn(2).getString()),
                                            QString::fromStdString(q.getColumn(3).getString()).left(8));
  return l;
}

QStringList namen(const QList<Beleg>& l) {
  QStringList n;
  // A star marks a receipt attached after its booking was locked, so one list shows both the name
  // and the late mark.
  for (const Beleg& b : l) n << b.DATEINAME + (b.nachtraeglich() ? QStringLiteral("*") : QString());
  return n;
}

}  // namespace

class TestBelege : public QObject {
  Q_OBJECT
 private slots:
  void gesundeDateien_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("inhalt");
    // The extension is matched regardless of case.
    QTest::newRow("pdf") << "Rechnung.PDF" << pdf();
    QTest::newRow("png") << "foto.png" << png();
    QTest::newRow("jpeg") << "scan.jpeg" << jpeg();
    QTest::newRow("jpg") << "scan.jpg" << jpeg();
    QTest::newRow("tiff klein") << "scan.tif" << tiff();
    // A PDF with text in front of its start is still accepted.
    QTest::newRow("pdf mit Vorspann") << "mail.pdf" << QByteArray("Content-Type: x\r\n\r\n") + pdf();
  }
  void gesundeDateien() {
    QFETCH(QString, name);
    QFETCH(QByteArray, inhalt);
    QCOMPARE(inhaltPruefen(name, inhalt), QString());
  }

  // Every file that is not what its name says is refused with a message naming it.
  void kaputteDateien_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("inhalt");
    QTest::addColumn<QString>("meldung");
    const QString ungueltig = "Die Datei \"%1\" ist keine gültige %2-Datei oder sie ist beschädigt. Sie wurde nicht angehängt.";
    // One bit flipped at byte 20; the length stays the same.
    QByteArray crc = png();
    crc[20] = char(crc[20] ^ 1);
    QByteArray gross = pdf();
    // Spaces inserted at byte 9 bring the PDF to exactly Hoechstgroesse + 1 bytes. That is
    // 20,971,521, which the message rounds to 20,0 MB.
    gross.insert(9, QByteArray(Hoechstgroesse + 1 - gross.size(), ' '));  // one byte over
    QTest::newRow("leer") << "leer.pdf" << QByteArray()
                          << "Die Datei \"leer.pdf\" ist leer und kann nicht als Beleg angehängt werden.";
    QTest::newRow("png als pdf") << "rechnung.pdf" << png() << ungueltig.arg("rechnung.pdf", "PDF");
    QTest::newRow("pdf ohne ende") << "halb.pdf" << pdf().left(40) << ungueltig.arg("halb.pdf", "PDF");
    QTest::newRow("pdf als png") << "foto.png" << pdf() << ungueltig.arg("foto.png", "PNG");
    QTest::newRow("png pruefsumme") << "foto.png" << crc << ungueltig.arg("foto.png", "PNG");
    QTest::newRow("png abgeschnitten") << "foto.png" << png().chopped(12) << ungueltig.arg("foto.png", "PNG");
    QTest::newRow("png zu wenig zeilen") << "foto.png" << png(2, 2, 3) << ungueltig.arg("foto.png", "PNG");
    QTest::newRow("png mehr daten als bild") << "foto.png" << png(2, 200000, 2) << ungueltig.arg("foto.png", "PNG");
    QTest::newRow("jpeg abgeschnitten") << "scan.jpg" << jpeg().chopped(2) << ungueltig.arg("scan.jpg", "JPEG");
    QTest::newRow("text als jpeg") << "scan.jpg" << QByteArray("Hallo Welt, kein Bild") << ungueltig.arg("scan.jpg", "JPEG");
    QTest::newRow("tiff verweist ins leere") << "scan.tiff" << tiff(200) << ungueltig.arg("scan.tiff", "TIFF");
    // Valid PDF bytes are still refused when the name has an extension that is not accepted, or
    // none.
    QTest::newRow("word") << "rechnung.docx" << pdf()
                          << "Die Datei \"rechnung.docx\" kann nicht als Beleg angehängt werden.\r\rAls Beleg können "
                             "PDF-Dateien und Bilder (JPEG, PNG, TIFF) angehängt werden.";
    QTest::newRow("ohne endung") << "rechnung" << pdf()
                                 << "Die Datei \"rechnung\" kann nicht als Beleg angehängt werden.\r\rAls Beleg können "
                                    "PDF-Dateien und Bilder (JPEG, PNG, TIFF) angehängt werden.";
    QTest::newRow("über 20 MB") << "gross.pdf" << gross
                                << "Die Datei \"gross.pdf\" ist 20,0 MB (20.971.521 Bytes) groß. Ein Beleg darf "
                                   "höchstens 20 MB (20.971.520 Bytes) groß sein.\r\rBitte verkleinern Sie die Datei (zum Beispiel mit geringerer Auflösung "
                                   "scannen) und hängen Sie sie erneut an.";
  }
  void kaputteDateien() {
    QFETCH(QString, name);
    QFETCH(QByteArray, inhalt);
    QFETCH(QString, meldung);
    QCOMPARE(inhaltPruefen(name, inhalt), meldung);
    // Attached anyway, nothing is stored.
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    // The good PDF comes first in the same batch. The one refused file stops the whole batch, so
    // no receipt row, content or log row remains.
    QCOMPARE(anhaengen(dc, k, {{"gut.pdf", pdf()}, {name, inhalt}}), meldung);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE"), 0);
    QCOMPARE(protokoll(u), QStringList());
  }

  // Links, folders, missing and oversized files are refused before reading.
  void dateiLesen_data() {
    QTest::addColumn<QString>("fall");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("gut") << "gut.pdf" << QString();
    QTest::newRow("verknüpfung") << "link.pdf" << "\"link.pdf\" ist eine Verknüpfung und keine Datei. Bitte wählen Sie die Datei selbst aus.";
    QTest::newRow("ordner") << "ordner.pdf" << "\"ordner.pdf\" ist keine Datei.";
    QTest::newRow("fehlt") << "fehlt.pdf" << "Die Datei \"fehlt.pdf\" wurde nicht gefunden.";
    QTest::newRow("riesig") << "riesig.pdf"
                            << "Die Datei \"riesig.pdf\" ist 2.048,0 MB (2.147.483.648 Bytes) groß. Ein Beleg darf "
                               "höchstens 20 MB (20.971.520 Bytes) groß sein.\r\rBitte verkleinern Sie die Datei (zum Beispiel mit geringerer Auflösung "
                               "scannen) und hängen Sie sie erneut an.";
    QTest::newRow("leer") << "leer.png" << "Die Datei \"leer.png\" ist leer und kann nicht als Beleg angehängt werden.";
  }
  void dateiLesen() {
    QFETCH(QString, fall);
    QFETCH(QString, meldung);
    QTemporaryDir d;
    const QString gut = d.filePath("gut.pdf");
    QFile f(gut);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(pdf());
    f.close();
    // A link, a folder, a sparse 2 GiB file and an empty file are built beside the good PDF, and
    // each row reads one of them.
    QFile::link(gut, d.filePath("link.pdf"));
    QDir(d.path()).mkdir("ordner.pdf");
    QFile r(d.filePath("riesig.pdf"));
    QVERIFY(r.open(QIODevice::WriteOnly));
    // The product is formed in qint64 because 2048 * 1024 * 1024 = 2,147,483,648 overflows int.
    // The message shows it as 2.048,0 MB.
    QVERIFY(r.resize(qint64(2048) * 1024 * 1024));  // sparse: nothing of it is read
    r.close();
    QFile(d.filePath("leer.png")).open(QIODevice::WriteOnly);
    const Leseergebnis e = belege::dateiLesen(d.filePath(fall));
    QCOMPARE(e.fehler, meldung);
    // A file comes back exactly when there is no error.
    QCOMPARE(e.datei.has_value(), meldung.isEmpty());
    if (e.datei) {
      QCOMPARE(e.datei->name, QString("gut.pdf"));
      QCOMPARE(e.datei->inhalt, pdf());
    }
  }

  // The same scan attached to two bookings is stored once and stays while one link names it.
  void einmalJeHash() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 a = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    const qint64 b = BuchungSchreiben(dc, eingabe("2", "-5,00", "600", "Kontoführung"));
    QCOMPARE(anhaengen(dc, a, {{"scan.pdf", pdf()}, {"foto.png", png()}}), QString());
    QCOMPARE(anhaengen(dc, b, {{"kopie.pdf", pdf()}}), QString());
    // Two contents for three receipt rows, because the PDF on a and on b is stored once.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE"), 2);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 3);
    QCOMPARE(belegspeicher(dc.db()).dateien, 2);
    // Storage counts distinct contents only, so the bytes are one PDF plus one PNG.
    QCOMPARE(belegspeicher(dc.db()).bytes, pdf().size() + png().size());
    const QList<Beleg> l = belegeDerBuchung(dc, a);
    // Receipts come back in the order they were attached, not sorted by name.
    QCOMPARE(namen(l), QStringList({"scan.pdf", "foto.png"}));
    QCOMPARE(l[0].HASH, sha256(pdf()));
    QCOMPARE(l[0].DATEITYP, QString("application/pdf"));
    QCOMPARE(l[1].DATEITYP, QString("image/png"));
    QCOMPARE(l[0].GROESSE, pdf().size());
    QCOMPARE(l[0].ANGELEGT_VON, QString("Kassiererin"));
    // The date comes from the test clock, which sperrregeln moves through u.uhr.datum.
    QCOMPARE(l[0].ANGELEGT_DATUM, QDate(2024, 6, 15));
    QCOMPARE(inhalt(dc, l[1].HASH), png());

    // Twice on one booking is refused.
    QCOMPARE(anhaengen(dc, a, {{"nochmal.pdf", pdf()}}),
             QString("Die Datei \"nochmal.pdf\" ist dieser Buchung bereits als Beleg angehängt.\r\rEs wurden keine "
                     "Daten verändert."));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 3);

    // The content stays while b still names it. After b's receipt goes as well, inhalt returns
    // empty and only the PNG content is left.
    QCOMPARE(entfernen(dc, l[0].SCHLUESSEL), QString());
    QCOMPARE(inhalt(dc, l[0].HASH), pdf());  // still attached to b
    QCOMPARE(entfernen(dc, belegeDerBuchung(dc, b)[0].SCHLUESSEL), QString());
    QCOMPARE(inhalt(dc, l[0].HASH), QByteArray());
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE"), 1);
  }

  // The growth of the database as the backup status shows it.
  void speicherText_data() {
    QTest::addColumn<int>("dateien");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("keine") << 0 << qint64(0) << "Belege: keine";
    // 500 bytes show as 1 KB. 104,000 bytes (about 101.6 KB) show as 102 KB, because they are
    // still below 0.1 MB, which is 104,857.6 bytes.
    QTest::newRow("eine kleine") << 1 << qint64(500) << "Belege: 1 Datei, 1 KB";
    QTest::newRow("knapp 0,1 MB") << 2 << qint64(104000) << "Belege: 2 Dateien, 102 KB";
    // 47,814,656 / 1,048,576 is about 45.6 MB, and 1,610,612,736 bytes are exactly 1,536 MB.
    // German separators are used throughout.
    QTest::newRow("MB") << 123 << qint64(47814656) << "Belege: 123 Dateien, 45,6 MB";
    QTest::newRow("Tausender") << 1234 << qint64(1610612736) << "Belege: 1.234 Dateien, 1.536,0 MB";
  }
  void speicherText() {
    QFETCH(int, dateien);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE((Belegspeicher{dateien, bytes}.text()), text);
  }

  // Locked: adding is marked "nachträglich", removing refused; reversal and change keep them.
  void sperrregeln() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    QCOMPARE(anhaengen(dc, k, {{"vorher.pdf", pdf()}}), QString());
    const Beleg vorher = belegeDerBuchung(dc, k)[0];
    // Removable before locking, not after.
    QVERIFY(entfernbar(dc, vorher));
    Daten_Festschreiben(dc);
    QVERIFY(!entfernbar(dc, vorher));
    // The clock moves so that the late mark's date can be checked against a known value.
    u.uhr.datum = QDate(2024, 7, 1);
    QCOMPARE(anhaengen(dc, k, {{"nachher.png", png()}}), QString());
    QList<Beleg> l = belegeDerBuchung(dc, k);
    QCOMPARE(namen(l), QStringList({"vorher.pdf", "nachher.png*"}));
    QCOMPARE(l[1].NACHTRAEGLICH_DATUM, QDate(2024, 7, 1));
    // Both the early and the late receipt are refused once the booking is locked.
    for (const Beleg& b : l)
      QCOMPARE(entfernen(dc, b.SCHLUESSEL),
               QString("Der Beleg \"%1\" kann nicht entfernt werden, da die Buchung festgeschrieben ist.\r\rBelege "
                       "festgeschriebener Buchungen bleiben unverändert erhalten; ein weiterer Beleg kann "
                       "nachträglich angehängt werden.")
                   .arg(b.DATEINAME));
    QCOMPARE(belegeDerBuchung(dc, k).size(), 2);

    // A change of the locked booking reverses it; the new booking carries the receipts and the
    // reversed one keeps them.
    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = k;
    // Changing the locked booking writes a new booking with its own key. The new one gets both
    // receipts without the late mark, and the old one keeps them with the mark.
    const qint64 neu = BuchungSchreiben(dc, eingabe("1", "21,34", "200", "Mitgliedsbeiträge"));
    dc.StringVerarbeitungsStatus = "neu";
    QCOMPARE(namen(belegeDerBuchung(dc, neu)), QStringList({"vorher.pdf", "nachher.png"}));
    QCOMPARE(namen(belegeDerBuchung(dc, k)), QStringList({"vorher.pdf", "nachher.png*"}));
    // Carrying receipts over adds receipt rows but no content.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE"), 2);
    // Not yet locked, the new booking's receipts can go.
    QCOMPARE(entfernen(dc, belegeDerBuchung(dc, neu)[1].SCHLUESSEL), QString());
    QCOMPARE(namen(belegeDerBuchung(dc, k)), QStringList({"vorher.pdf", "nachher.png*"}));

    // A reversal leaves the receipt with the booking it reverses.
    Daten_Festschreiben(dc);
    // After locking, the reversal of neu leaves it with the one receipt still on it, vorher.pdf.
    Buchung_Stornieren(dc, neu);
    QCOMPARE(namen(belegeDerBuchung(dc, neu)), QStringList({"vorher.pdf"}));
  }

  // An unlocked booking changed takes its receipts along; deleted, it takes them away.
  void aendernUndLoeschenOhneSperre() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    QCOMPARE(anhaengen(dc, k, {{"scan.pdf", pdf()}}), QString());
    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = k;
    // Unlocked, the change moves the receipt: there is still one row, now on the new booking.
    const qint64 neu = BuchungSchreiben(dc, eingabe("1", "13,34", "200", "Mitgliedsbeiträge"));
    dc.StringVerarbeitungsStatus = "neu";
    QCOMPARE(namen(belegeDerBuchung(dc, neu)), QStringList({"scan.pdf"}));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 1);
    // Deleting the booking removes its receipt and, since that was the last link, its content too.
    QCOMPARE(Buchung_Loeschen(dc, neu), Loeschergebnis::Geloescht);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE"), 0);
    const QString h = sha256(pdf()).left(8);
    // The log shows each step: attached, carried over by the change, removed by the deletion.
    QCOMPARE(protokoll(u), QStringList({"Beleg angehängt|1|scan.pdf|" + h, "Beleg übernommen|1|scan.pdf|" + h,
                                        "Beleg entfernt|1|scan.pdf|" + h}));
  }

  // Both rows of a transfer show the receipt; changing it from the partner's side carries it.
  void umbuchungTeiltBelege() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    // Written as a transfer. Its partner row on account 110 is then found by voucher number 7.
    const qint64 k = BuchungSchreiben(dc, eingabe("7", "-50,00", "110", "Girokonto", {"0", "0", "0", "0"}));
    const qint64 partner = dc.db()
                               .execAndGet("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110 AND "
                                           "BELEGNUMMER = 7")
                               .getInt64();
    QCOMPARE(anhaengen(dc, partner, {{"quittung.jpg", jpeg()}}), QString());
    QCOMPARE(namen(belegeDerBuchung(dc, k)), QStringList({"quittung.jpg"}));
    // Per-booking counts for club 4711 and 2024: both rows of the transfer count the one receipt,
    // and no other booking appears.
    const QHash<qint64, int> anzahl = anzahlJeBuchung(dc.db(), "4711", 2024);
    QCOMPARE(anzahl.value(k), 1);
    QCOMPARE(anzahl.value(partner), 1);
    QCOMPARE(anzahl.size(), 2);
    // The receipt already shows on k through its partner, so the same bytes on k are refused.
    QVERIFY(anhaengen(dc, k, {{"nochmal.jpg", jpeg()}}).contains("bereits als Beleg angehängt"));

    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = k;
    const qint64 neu = BuchungSchreiben(dc, eingabe("7", "-60,00", "110", "Girokonto", {"0", "0", "0", "0"}));
    QCOMPARE(namen(belegeDerBuchung(dc, neu)), QStringList({"quittung.jpg"}));
    // After the change there is still one receipt row, carried over rather than copied for each
    // transfer row.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 1);
  }

  // Files chosen during entry are saved with the booking in one step: a refused one leaves
  // neither the booking nor any file; a transfer's rows share them; a change adds to those carried.
  void mitDerBuchungGespeichert() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const int buchungenVorher = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    const int belegnummerVorher = dc.IntegerLetzteBelegnummer;
    try {
      // The broken PNG comes after a good PDF. The exception must name it and say that the booking
      // was not saved.
      buchenMitBelegen(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"),
                       {{"scan.pdf", pdf()}, {"foto.png", QByteArray("\x89PNG kaputt")}});
      QFAIL("saved with a broken file");
    } catch (const BelegAbgelehnt& e) {
      QVERIFY(QString::fromStdString(e.what()).endsWith("\r\rDie Buchung wurde nicht gespeichert."));
      QVERIFY(QString::fromStdString(e.what()).contains("foto.png"));
    }
    // Nothing of the refused booking stays: no booking, receipt, content or log row, and the
    // voucher counter is back where it was.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), buchungenVorher);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'BELEGE'"), 0);
    QCOMPARE(dc.IntegerLetzteBelegnummer, belegnummerVorher);

    const qint64 k = buchenMitBelegen(dc, eingabe("8", "-50,00", "110", "Girokonto", {"0", "0", "0", "0"}),
                                      {{"quittung.jpg", jpeg()}, {"scan.pdf", pdf()}});
    const qint64 partner = dc.db()
                               .execAndGet("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE FINANZKONTONUMMER = 110 AND "
                                           "BELEGNUMMER = 8")
                               .getInt64();
    // Files given with a transfer show on its partner row, in the order given.
    QCOMPARE(namen(belegeDerBuchung(dc, partner)), QStringList({"quittung.jpg", "scan.pdf"}));
    QCOMPARE(anzahlJeBuchung(dc.db(), "4711", 2024).value(partner), 2);

    // Locked and changed: the carried receipts and the new one; the one already there twice is refused whole.
    Daten_Festschreiben(dc);
    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = k;
    // The bytes of scan.pdf are already carried by the change, so the new file is a duplicate and
    // the whole change is refused.
    QVERIFY_THROWS_EXCEPTION(BelegAbgelehnt, buchenMitBelegen(dc, eingabe("8", "-60,00", "110", "Girokonto",
                                                                          {"0", "0", "0", "0"}),
                                                              {{"nochmal.pdf", pdf()}}));
    QCOMPARE(namen(belegeDerBuchung(dc, k)), QStringList({"quittung.jpg", "scan.pdf"}));
    // Still only the two transfer rows of voucher 8, so the refused change wrote no booking row.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE BELEGNUMMER = 8"), 2);
    const qint64 neu = buchenMitBelegen(dc, eingabe("8", "-60,00", "110", "Girokonto", {"0", "0", "0", "0"}),
                                        {{"foto.png", png()}});
    dc.StringVerarbeitungsStatus = "neu";
    // The new booking holds the two carried receipts and the new one; k keeps only its own two.
    QCOMPARE(namen(belegeDerBuchung(dc, neu)), QStringList({"quittung.jpg", "scan.pdf", "foto.png"}));
    QCOMPARE(namen(belegeDerBuchung(dc, k)), QStringList({"quittung.jpg", "scan.pdf"}));
  }

  // Everything written to the change log, with who and which file.
  void aenderungsprotokoll() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("3", "12,34", "200", "Mitgliedsbeiträge"));
    QCOMPARE(anhaengen(dc, k, {{"a.pdf", pdf("a")}, {"b.png", png()}}), QString());
    QCOMPARE(entfernen(dc, belegeDerBuchung(dc, k)[0].SCHLUESSEL), QString());
    Daten_Festschreiben(dc);
    QCOMPARE(anhaengen(dc, k, {{"c.tif", tiff()}}), QString());
    // The log order follows the steps, and the attachment after locking gets its own status.
    QCOMPARE(protokoll(u), QStringList({"Beleg angehängt|3|a.pdf|" + sha256(pdf("a")).left(8),
                                        "Beleg angehängt|3|b.png|" + sha256(png()).left(8),
                                        "Beleg entfernt|3|a.pdf|" + sha256(pdf("a")).left(8),
                                        "Beleg nachträglich angehängt|3|c.tif|" + sha256(tiff()).left(8)}));
    // Reads the first receipt log row. FELDINHALT2 holds the booking key. The full hash is spread
    // over FELDINHALT4 and FELDINHALT5, the first of them at most 50 characters long.
    SQLite::Statement q(dc.db(),
                        "SELECT VEREINNUMMER, JAHR, ANGELEGT_VON, FELDNAME1, FELDNAME2, FELDINHALT2, FELDINHALT4 || "
                        "FELDINHALT5, length(FELDINHALT4) FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'BELEGE' LIMIT 1");
    QVERIFY(q.executeStep());
    QCOMPARE(QString::fromStdString(q.getColumn(0).getString()), QString("4711"));
    QCOMPARE(q.getColumn(1).getInt(), 2024);
    QCOMPARE(QString::fromStdString(q.getColumn(2).getString()), QString("Kassiererin"));
    QCOMPARE(QString::fromStdString(q.getColumn(3).getString()), QString("Belegnummer"));
    QCOMPARE(QString::fromStdString(q.getColumn(5).getString()), QString::number(k));
    QCOMPARE(QString::fromStdString(q.getColumn(6).getString()), sha256(pdf("a")));
    QVERIFY(q.getColumn(7).getInt() <= 50);
  }

  // A receipt whose booking is gone (a year restored without its receipts) keeps that key
  // from being handed out again, so it never lands on a stranger's booking.
  void schluesselNichtWiederVergeben() {
    Umgebung u;
    {
      TForm_DataCon& dc = u.gestartet();
      buecher(dc);
      const qint64 k = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
      QCOMPARE(anhaengen(dc, k, {{"scan.pdf", pdf()}}), QString());
      // The booking is deleted directly in SQL, which leaves its receipt naming a key that no
      // booking holds.
      dc.db().exec("DELETE FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = " + std::to_string(k));
    }
    // After the restart the booking key counter must lie above every key a receipt names, so the
    // next booking cannot pick up the orphaned receipt.
    TForm_DataCon& dc = u.gestartet();
    QVERIFY(dc.IntegerSchluesselBuchungen > u.zahl("SELECT MAX(BUCHUNGSSCHLUESSEL) FROM QELZV_BELEGE"));
  }

  // Deleting a year deletes its receipts; content another club still uses stays.
  void jahrLoeschen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    QCOMPARE(anhaengen(dc, k, {{"scan.pdf", pdf()}, {"foto.png", png()}}), QString());
    // Copies the PNG row for club 0815 with key plus 100, booking key 1 and its last four columns
    // NULL. This makes the PNG content shared by two clubs.
    dc.db().exec("INSERT INTO QELZV_BELEGE SELECT SCHLUESSEL + 100, '0815', JAHR, 1, HASH, DATEINAME, DATEITYP, "
                 "GROESSE, NULL, NULL, NULL, NULL FROM QELZV_BELEGE WHERE DATEINAME = 'foto.png'");
    belege::vereinsjahrEntfernen(dc.db(), "4711", 2024);
    // Only the other club's row is left. Its PNG content stays, and the PDF content used by 4711
    // alone is gone.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 1);
    QCOMPARE(inhalt(dc, sha256(png())), png());
    QCOMPARE(inhalt(dc, sha256(pdf())), QByteArray());
  }

  // Bookings without a receipt are listed; openings and transfers need none. A year without
  // any receipt in the program cannot be checked.
  void packPruefung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 a = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    BuchungSchreiben(dc, eingabe("2", "-50,00", "110", "Girokonto", {"0", "0", "0", "0"}));
    const qint64 c = BuchungSchreiben(dc, eingabe("3", "-5,00", "600", "Kontoführung"));
    // Finds the receipts check among all year-end checks; throwing ends the test if it is absent.
    auto belegpruefung = [&] {
      for (const jahresabschluss::Pruefung& p : jahresabschluss::pruefungen(dc))
        if (p.art == jahresabschluss::Pruefart::Belege) return p;
      throw std::logic_error("Prüfung fehlt");
    };
    jahresabschluss::Pruefung p = belegpruefung();
    QCOMPARE(p.titel, QString("Jede Buchung hat einen Beleg"));
    // With no receipt anywhere in the year, the check reports itself as not checkable, and the
    // cover says there are no receipts.
    QCOMPARE(p.ergebnis(), QString("nicht prüfbar (keine Belege erfasst)"));
    QCOMPARE(jahresabschluss::deckblatt(dc.db(), "4711", 2024).belege, QString("keine Belege"));

    QCOMPARE(anhaengen(dc, a, {{"a.pdf", pdf()}}), QString());
    p = belegpruefung();
    // One finding, naming only c: a has a receipt now, and the transfer needs none.
    QCOMPARE(p.befunde.size(), 1);
    QCOMPARE(p.befunde[0].text, QString("1 Buchung hat keinen Beleg."));
    QCOMPARE(p.befunde[0].buchungen.size(), 1);
    QCOMPARE(p.befunde[0].buchungen[0].SCHLUESSEL, c);

    QCOMPARE(anhaengen(dc, c, {{"c.png", png()}}), QString());
    QVERIFY(belegpruefung().erfuellt());
    QVERIFY(belegpruefung().nichtPruefbar.isEmpty());

    // The cover names the receipts and a hash over voucher numbers and contents.
    const QString stand = jahresabschluss::deckblatt(dc.db(), "4711", 2024).belege;
    // The count is followed by twelve lowercase hex digits, and belegstand gives the same text as
    // the cover.
    QVERIFY2(QRegularExpression("^2 Belege, Prüfwert [0-9a-f]{12}$").match(stand).hasMatch(), qPrintable(stand));
    QCOMPARE(belegstand(dc.db(), "4711", 2024).text(), stand);
    const auto z = anhaengen(dc, a, {{"b.png", png(3, 3)}});
    QCOMPARE(z, QString());
    const QString danach = belegstand(dc.db(), "4711", 2024).text();
    // A third receipt changes the text. Removing it gives back the same text, so the value depends
    // only on the receipts present.
    QVERIFY(danach.startsWith("3 Belege"));
    QCOMPARE(entfernen(dc, belegeDerBuchung(dc, a).last().SCHLUESSEL), QString());
    QCOMPARE(belegstand(dc.db(), "4711", 2024).text(), stand);
  }

  // Reports read BELEG_ANZAHL per booking row; a transfer's rows share their count.
  void berichtsfeld() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 a = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    const qint64 t = BuchungSchreiben(dc, eingabe("2", "-50,00", "110", "Girokonto", {"0", "0", "0", "0"}));
    QCOMPARE(anhaengen(dc, a, {{"a.pdf", pdf()}, {"b.png", png()}}), QString());
    QCOMPARE(anhaengen(dc, t, {{"t.jpg", jpeg()}}), QString());
    QVERIFY(berichte::datensatzFelder().value("Buchungen").contains("BELEG_ANZAHL"));
    // Runs once with all columns and once with chosen fields; BELEG_ANZAHL must be available both
    // ways.
    for (bool waehlen : {false, true}) {
      berichte::SqlQuelle q(dc.db(),
                            "SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL",
                            {QString("4711"), 2024});
      if (waehlen) q.felderWaehlen({"BELEGNUMMER", "FINANZKONTONUMMER", "BELEG_ANZAHL"});
      const int beleg = int(q.felder().indexOf("BELEGNUMMER"));
      const int konto = int(q.felder().indexOf("FINANZKONTONUMMER"));
      const int anzahl = int(q.felder().indexOf("BELEG_ANZAHL"));
      QVERIFY(anzahl >= 0);
      QStringList zeilen;
      while (q.naechste())
        zeilen << QStringLiteral("%1/%2:%3").arg(q.wert(beleg).ganz).arg(q.wert(konto).ganz).arg(q.wert(anzahl).ganz);
      // Rows in key order: two earlier rows without receipts, a with 2 receipts, and both rows of
      // transfer t with one receipt each.
      QCOMPARE(zeilen.join(" "), QString("100001/100:0 110001/110:0 1/100:2 2/100:1 2/110:1"));
    }
  }

  // A copy is the stored bytes; never written onto the database.
  void kopieSpeichern() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    QCOMPARE(anhaengen(dc, k, {{"foto.png", png()}}), QString());
    const Beleg b = belegeDerBuchung(dc, k)[0];
    QTemporaryDir d;
    QCOMPARE(belege::kopieSpeichern(dc, b, d.filePath("kopie.png")), QString());
    QCOMPARE(dateiinhalt(d.filePath("kopie.png")), png());
    const QByteArray vorher = dateiinhalt(dc.StringDatenbank);
    // Saving onto the database's own file returns an error and leaves its bytes as they were.
    QVERIFY(!belege::kopieSpeichern(dc, b, dc.StringDatenbank).isEmpty());
    QCOMPARE(dateiinhalt(dc.StringDatenbank), vorher);
  }

  // Backups do not carry receipts yet: a restore of the year removes none of them, gives them to
  // the restored bookings, and a booking written afterwards never gets a receipt of another.
  void wiederherstellenLaesstBelegeStehen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const qint64 k = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    // The backup is made before the receipt exists.
    QVERIFY(Dateikopieren(dc, datei, false));
    QCOMPARE(anhaengen(dc, k, {{"scan.pdf", pdf()}}), QString());
    const Sicherungsinhalt s = Inhaltladen(dc, datei);
    QVERIFY(s.ok);
    // The restore keeps the receipt and gives it to the restored booking, which has a different
    // key.
    QVERIFY(Datenherstellen(dc, s.datei, 2024));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BELEGE"), 1);
    QCOMPARE(inhalt(dc, sha256(pdf())), pdf());
    const qint64 wieder = u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE BELEGNUMMER = 1 AND STORNOSCHLUESSEL IS NULL "
                                 "AND GEGENKONTONUMMER = 200");
    QVERIFY(wieder != k);
    QCOMPARE(belegeDerBuchung(dc, wieder).size(), 1);
    QCOMPARE(belegeDerBuchung(dc, wieder)[0].DATEINAME, QStringLiteral("scan.pdf"));
    dc.StringVerarbeitungsStatus = "neu";
    dc.IntegerAktFinKto = 100;
    // A booking written after the restore starts without receipts, so no reused key brings one
    // along.
    const qint64 neu = BuchungSchreiben(dc, eingabe("2", "1,00", "200", "Mitgliedsbeiträge"));
    QVERIFY(neu != k);
    QCOMPARE(belegeDerBuchung(dc, neu).size(), 0);
  }

  // A database from before receipts gets the tables on start.
  void alteDatenbank() {
    Umgebung u;
    // Dropping both tables gives a database without receipt tables; starting again must create
    // them.
    u.gestartet().db().exec("DROP TABLE QELZV_BELEGE; DROP TABLE QELZV_BELEG_INHALTE");
    TForm_DataCon& dc = u.gestartet();
    QVERIFY(dc.db().tableExists("QELZV_BELEGE"));
    QVERIFY(dc.db().tableExists("QELZV_BELEG_INHALTE"));
  }
};

QTEST_GUILESS_MAIN(TestBelege)
#include "tst_belege.moc"
