/*
 * Checks the receipts file that a backup writes next to its backup file and reads back on restore.
 * Each test builds a club year with gebucht, writes a backup with sichern, and then restores it
 * into the same or a fresh Umgebung. It compares belegliste and stand before and after the
 * restore. The helpers mitIndex, index and zeileGeaendert treat the file as three parts: a header
 * of Kopfgroesse bytes, an index whose byte length is stored big-endian at byte 44, and the
 * contents after that index. This lets a test swap the index while keeping the header and the
 * contents. In the damaged-file cases every restore must be refused with one German message and no
 * change to the counts.
 */
#include "Belegmuster.h"
#include "TestUmgebung.h"
#include "backup/Belegdatei.h"
#include "backup/Datensicherung.h"
#include "belege/Belege.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <functional>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::belege;

namespace {

// Voucher number, file name, first hash digits and who attached it, of every receipt.
QStringList belegliste(Umgebung& u) {
  // Rows are sorted by voucher number and then file name, so the list compares equal whatever the
  // order of attaching. The fifth field is 1 while the booking has no reversal key and 0 once it
  // is reversed.
  SQLite::Statement q(u.dc->db(),
                      "SELECT b.BELEGNUMMER, l.DATEINAME, substr(l.HASH, 1, 8), l.ANGELEGT_VON, b.STORNOSCHLUESSEL IS NULL "
                      "FROM QELZV_BELEGE l JOIN QELZV_BUCHUNGEN b ON b.SCHLUESSEL = l.BUCHUNGSSCHLUESSEL ORDER BY 1, 2");
  QStringList l;
  while (q.executeStep())
    l << QStringLiteral("%1|%2|%3|%4|%5").arg(q.getColumn(0).getInt()).arg(QString::fromStdString(q.getColumn(1).getString()),
                                                                           QString::fromStdString(q.getColumn(2).getString()),
                                                                           QString::fromStdString(q.getColumn(3).getString()))
                                              .arg(q.getColumn(4).getInt());
  return l;
}

// Counts taken before and after a refused restore. The test compares the whole snapshot with the
// defaulted operator==.
struct Stand {
  qint64 buchungen, belege, inhalte;
  bool operator==(const Stand&) const = default;
};
Stand stand(Umgebung& u) {
  // Booking keys are summed rather than counted. A restore that replaced the bookings by as many
  // others with new keys would therefore still change the snapshot. SQLite's total gives 0 on an
  // empty table.
  return {u.zahl("SELECT total(SCHLUESSEL) FROM QELZV_BUCHUNGEN"), u.zahl("SELECT count(*) FROM QELZV_BELEGE"),
          u.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE")};
}

// Three bookings; the first two share a scan, the third is locked and got its receipt after.
QStringList gebucht(TForm_DataCon& dc) {
  // Sets up the books the bookings need. The three calls below then return the new booking keys a,
  // b and c.
  buecher(dc);
  const qint64 a = BuchungSchreiben(dc, eingabe("1", "12,34", "200", "Mitgliedsbeiträge"));
  const qint64 b = BuchungSchreiben(dc, eingabe("2", "-5,00", "600", "Kontoführung"));
  const qint64 c = BuchungSchreiben(dc, eingabe("3", "7,00", "200", "Mitgliedsbeiträge"));
  // The QtTest macros return from the enclosing function on failure, which needs a void function.
  // This lambda, called at once, gives them one inside a function that returns a list.
  [&] {
    QCOMPARE(anhaengen(dc, a, {{"scan.pdf", pdf()}, {"foto.png", png()}}), QString());
    QCOMPARE(anhaengen(dc, b, {{"kopie.pdf", pdf()}, {"bild.jpg", jpeg()}}), QString());
    // Locking here, between the attachments, is what makes the TIFF on c a late one, which
    // rundreise checks through NACHTRAEGLICH_DATUM.
    Daten_Festschreiben(dc);
    QCOMPARE(anhaengen(dc, c, {{"spaet.tif", tiff()}}), QString());
  }();
  // Sorted as belegliste sorts, by voucher and then file name, so foto.png comes before scan.pdf.
  // The PDF's hash appears twice because both bookings hold the same bytes.
  return {"1|foto.png|" + sha256(png()).left(8) + "|Kassiererin|1", "1|scan.pdf|" + sha256(pdf()).left(8) + "|Kassiererin|1",
          "2|bild.jpg|" + sha256(jpeg()).left(8) + "|Kassiererin|1", "2|kopie.pdf|" + sha256(pdf()).left(8) + "|Kassiererin|1",
          "3|spaet.tif|" + sha256(tiff()).left(8) + "|Kassiererin|1"};
}

void sichern(TForm_DataCon& dc, const QString& datei) {
  // The backup is made first and Dateikopieren then copies it to the given path. The tests expect
  // the receipts file beside it, at the path belegdatei::pfadZu derives from that path.
  Datensichern(dc);
  QVERIFY(Dateikopieren(dc, datei, false, true));
}

// A receipts file with its index replaced, header and contents kept.
QByteArray mitIndex(const QByteArray& echt, const QByteArray& index) {
  // The old index length tells where the contents start in the original. Example: with a 300-byte
  // old index and a 500-byte new one, the contents move from Kopfgroesse + 300 to Kopfgroesse +
  // 500.
  const quint64 alt = qFromBigEndian<quint64>(echt.constData() + 44);
  QByteArray k = echt.left(belegdatei::Kopfgroesse);
  // The header is copied with the new length written in, so only the index itself differs and the
  // contents can still be located.
  qToBigEndian(quint64(index.size()), k.data() + 44);
  return k + index + echt.mid(belegdatei::Kopfgroesse + qint64(alt));
}
QByteArray index(const QByteArray& echt) {
  // Exactly the index bytes: they start right after the header and run for the length stored at
  // byte 44.
  return echt.mid(belegdatei::Kopfgroesse, qint64(qFromBigEndian<quint64>(echt.constData() + 44)));
}

// The index with the row of "spaet.tif" changed by `aendern`.
QByteArray zeileGeaendert(const QByteArray& echt, const std::function<void(QJsonObject&)>& aendern) {
  // The index is JSON with the receipt rows in the array "belege". Only rows named spaet.tif are
  // passed to aendern; all others are kept as they are.
  QJsonObject o = QJsonDocument::fromJson(index(echt)).object();
  QJsonArray zeilen = o.value(QStringLiteral("belege")).toArray();
  for (qsizetype i = 0; i < zeilen.size(); ++i) {
    QJsonObject z = zeilen[i].toObject();
    if (z.value(QStringLiteral("DATEINAME")).toString() != QLatin1String("spaet.tif")) continue;
    aendern(z);
    // QJsonArray holds copies, so the changed row has to be written back here and the array
    // reinserted into the object below.
    zeilen[i] = z;
  }
  o.insert(QStringLiteral("belege"), zeilen);
  // Serialised compactly and put back through mitIndex, which updates the length in the header.
  return mitIndex(echt, QJsonDocument(o).toJson(QJsonDocument::Compact));
}
// One part of the booking's fingerprint "account|voucher|date|amount|l" replaced.
std::function<void(QJsonObject&)> abdruckTeil(int teil, const QString& wert) {
  return [=](QJsonObject& z) {
    // The fingerprint is split at '|'. teil 0 to 4 picks account, voucher, date, amount or the
    // last field, in the order given above.
    QStringList f = z.value(QStringLiteral("_buchung")).toString().split(QLatin1Char('|'));
    f[teil] = wert;
    z.insert(QStringLiteral("_buchung"), f.join(QLatin1Char('|')));
  };
}

}  // namespace

class TestBelegdatei : public QObject {
  Q_OBJECT

 private slots:
  // Into a fresh installation: every receipt comes back to its booking with name, who and the
  // late mark; each content once. The automatic copy carries none.
  void rundreise() {
    Umgebung alt;
    // The expected list of the five receipts, checked in the first installation before any backup
    // is made.
    const QStringList erwartet = gebucht(alt.gestartet());
    QCOMPARE(belegliste(alt), erwartet);
    const QString datei = alt.tmp.filePath(QStringLiteral("Sicherung.ZVS"));
    sichern(*alt.dc, datei);
    // The receipts file sits beside the backup under the same base name with the extension ZVB.
    QVERIFY(QFileInfo(alt.tmp.filePath(QStringLiteral("Sicherung.ZVB"))).isFile());
    // The automatic backup is written to sicherungsplatz. No receipts file may appear there, and
    // the only ZVB in the temporary folder must stay the one from sichern.
    Backup(*alt.dc);
    QVERIFY(!QFileInfo::exists(belegdatei::pfadZu(sicherungsplatz(*alt.dc))));
    QCOMPARE(QDir(alt.tmp.path()).entryList({QStringLiteral("*.ZVB")}, QDir::Files), QStringList{QStringLiteral("Sicherung.ZVB")});

    Umgebung neu;
    TForm_DataCon& dc = neu.gestartet();
    // Registers the club number 4711 and the year 2024 that the backup holds; the "verein" case
    // below shows that receipts are checked against the club.
    VereinRegistrieren(dc, {"Belegverein e.V.", "4711", "2024", Vier});
    QVERIFY(Datenherstellen(dc, datei, 2024));
    // Exactly one message: the success message, which names both files of the backup.
    QCOMPARE(neu.meldungen.texte.size(), 1);
    QVERIFY2(neu.meldungen.texte[0].startsWith(QStringLiteral("Das Buchungsjahr 2024 wurde erfolgreich zurückgeladen.\r\rZur "
                                                              "Sicherung gehören diese 2 Dateien")),
             qPrintable(neu.meldungen.texte[0]));
    QVERIFY(neu.meldungen.texte[0].contains(QStringLiteral("Sicherung.ZVB")));
    QCOMPARE(belegliste(neu), erwartet);
    // Five receipts but four contents, because the PDF shared by vouchers 1 and 2 is stored once.
    QCOMPARE(neu.zahl("SELECT count(*) FROM QELZV_BELEG_INHALTE"), 4);
    for (const QByteArray& b : {pdf(), png(), jpeg(), tiff()}) QCOMPARE(inhalt(dc, sha256(b)), b);
    // Only spaet.tif, attached after locking, keeps its late date.
    QCOMPARE(neu.zahl("SELECT count(*) FROM QELZV_BELEGE WHERE NACHTRAEGLICH_DATUM IS NOT NULL"), 1);
    // Restored once more over itself: nothing doubled.
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QCOMPARE(belegliste(neu), erwartet);
  }

  // Over the same installation: a receipt removed after the backup comes back, one attached
  // after it stays; none is doubled.
  void inDieselbeInstallation() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    QStringList erwartet = gebucht(dc);
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    sichern(dc, datei);
    // The key of the locked booking with voucher 3. The file is attached to it after the backup
    // was made.
    const qint64 a = u.zahl("SELECT MIN(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE BELEGNUMMER = 3");
    QCOMPARE(anhaengen(dc, a, {{"neu.pdf", pdf("neu")}}), QString());
    QVERIFY(Datenherstellen(dc, datei, 2024));
    // neu.pdf sorts between kopie.pdf of voucher 2 and spaet.tif of voucher 3, which puts it at
    // position 4. The restore left it on the booking with voucher 3.
    erwartet.insert(4, "3|neu.pdf|" + sha256(pdf("neu")).left(8) + "|Kassiererin|1");
    QCOMPARE(belegliste(u), erwartet);
  }

  // Without the receipts file the year comes back, the message says its receipts could not, and
  // none in the database is removed. A backup without receipts removes an earlier file's.
  void ohneBelegdatei() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const QStringList erwartet = gebucht(dc);
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    sichern(dc, datei);
    // Only the receipts file is removed; the backup itself stays and is restored.
    QVERIFY(QFile::remove(belegdatei::pfadZu(datei)));
    u.meldungen.texte.clear();
    // The restore still succeeds, but its message reports that it is incomplete.
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].startsWith(QStringLiteral("Das Buchungsjahr 2024 wurde zurückgeladen, aber nicht vollständig.")));
    // The message names the missing file with the platform's separators.
    QVERIFY(u.meldungen.texte[0].contains(QDir::toNativeSeparators(belegdatei::pfadZu(datei))));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("Belege des Jahres 2024 konnten deshalb nicht")));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("es wurde keiner gelöscht")));
    // Receipts already in the database stay exactly as they were.
    QCOMPARE(belegliste(u), erwartet);

    // A fresh installation without receipts: the restored change log names them, so it says so.
    Umgebung neu;
    VereinRegistrieren(neu.gestartet(), {"Belegverein e.V.", "4711", "2024", Vier});
    QVERIFY(Datenherstellen(*neu.dc, datei, 2024));
    QCOMPARE(neu.meldungen.texte.size(), 1);
    QVERIFY(neu.meldungen.texte[0].contains(QStringLiteral("keine Belegdatei „")));
    QVERIFY(!neu.meldungen.texte[0].contains(QStringLiteral("erfolgreich")));

    // Backing up again while the year has receipts writes the receipts file anew.
    sichern(dc, datei);
    QVERIFY(QFileInfo::exists(belegdatei::pfadZu(datei)));
    // Once the year's receipts are removed, the next backup to the same path deletes the older
    // receipts file. This means no stale one is left beside a backup that carries none.
    vereinsjahrEntfernen(dc.db(), QStringLiteral("4711"), 2024);
    sichern(dc, datei);
    QVERIFY(!QFileInfo::exists(belegdatei::pfadZu(datei)));
  }

  // Where the receipts file cannot be written, the backup says so; the backup file itself is there.
  void nichtSchreibbar() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    gebucht(dc);
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    // A folder at the receipts file's path makes writing that file fail.
    QVERIFY(QDir().mkpath(belegdatei::pfadZu(datei)));
    Datensichern(dc);
    u.meldungen.texte.clear();
    // Dateikopieren reports failure and leaves two messages; only the first, which explains the
    // folder, is checked.
    QVERIFY(!Dateikopieren(dc, datei, true, true));
    QCOMPARE(u.meldungen.texte.size(), 2);
    QVERIFY2(u.meldungen.texte[0].startsWith(QStringLiteral("Die Buchungen wurden gesichert, die Belege aber nicht:")),
             qPrintable(u.meldungen.texte[0]));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("An dieser Stelle liegt ein Ordner")));
    // The backup file itself was still written, and the folder is left alone.
    QVERIFY(QFileInfo(datei).size() > 0);
    QVERIFY(QFileInfo(belegdatei::pfadZu(datei)).isDir());
  }

  // A receipts file that is damaged, cut, foreign, too large, a link or a folder, or holds a
  // content that does not match its hash, is refused in German; nothing changes.
  void feindlicheBelegdatei_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("grund");
    // Every reason starts with this 16-character prefix. The test looks for the prefix at the
    // start of the message and for the rest anywhere in it, because the file's path stands between
    // the two.
    const QString datei = QStringLiteral("Die Belegdatei „");
    QTest::newRow("fremdes Format") << "format" << datei + "keine Belegdatei des QEL Belvoro";
    QTest::newRow("abgeschnitten") << "halb" << datei + "unvollständig (abgeschnitten)";
    QTest::newRow("angehängt") << "mehr" << datei + "Sie ist beschädigt.";
    QTest::newRow("nur Kopf") << "kopf" << datei + "unvollständig (abgeschnitten)";
    QTest::newRow("riesiges Verzeichnis") << "index" << datei + "Verzeichnis der Belege ist zu groß";
    QTest::newRow("tief verschachtelt") << "tief" << datei + "Sie ist beschädigt.";
    QTest::newRow("übergroßer Beleg") << "gross" << datei + "größer als 20 MB";
    QTest::newRow("anderer Hash im Verzeichnis") << "hash" << datei + "Der Beleg „spaet.tif“ darin ist beschädigt";
    QTest::newRow("Verknüpfung") << "link" << datei + "Sie ist eine Verknüpfung, keine Datei.";
    QTest::newRow("Ordner") << "ordner" << datei + "Sie ist keine Datei.";
    QTest::newRow("andere Sicherung") << "fremd" << datei + "Sie gehört nicht zu dieser Sicherungsdatei";
    QTest::newRow("anderer Verein") << "verein" << datei + "Sie gehört zu einem anderen Verein.";
    QTest::newRow("Name mit Ordner") << "name" << datei + "Sie ist beschädigt.";
    QTest::newRow("falscher Inhalt") << "inhalt" << datei + "Der Beleg „spaet.tif“ darin ist beschädigt";
    // A row whose booking the backup does not hold: the whole restore is refused.
    const QString ohneBuchung = datei + "Der Beleg „spaet.tif“ gehört zu keiner Buchung der Sicherung";
    QTest::newRow("Buchung: Konto") << "abdruck0" << ohneBuchung;
    QTest::newRow("Buchung: Belegnummer") << "abdruck1" << ohneBuchung;
    QTest::newRow("Buchung: Datum") << "abdruck2" << ohneBuchung;
    QTest::newRow("Buchung: Betrag") << "abdruck3" << ohneBuchung;
    QTest::newRow("Buchung: archiviert") << "abdruck4" << ohneBuchung;
    QTest::newRow("Buchung: Platz") << "platz" << ohneBuchung;
    QTest::newRow("Buchung: Jahr") << "jahr" << ohneBuchung;
    // 2E24 is a valid JSON number but lies beyond the range of a 64-bit integer.
    QTest::newRow("Jahr jenseits von 64 Bit") << "riesenjahr" << datei + "Sie ist beschädigt.";
    // Contents pass the same check as a file attached by hand.
    QTest::newRow("HTML mit passendem Hash") << "html" << datei + "Der Beleg „spaet.tif“ darin ist kein gültiger Beleg";
  }
  void feindlicheBelegdatei() {
    QFETCH(QString, art);
    QFETCH(QString, grund);
    Umgebung alt;
    gebucht(alt.gestartet());
    const QString datei = alt.tmp.filePath(QStringLiteral("S.ZVS"));
    sichern(*alt.dc, datei);
    // Path of the receipts file the backup just wrote. Its bytes are read once and then changed
    // according to the row.
    const QString pfad = belegdatei::pfadZu(datei);
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray echt = f.readAll();
    f.close();
    QByteArray neu = echt;
    // Overwrites the first eight bytes with the start of another format.
    if (art == "format") neu.replace(0, 8, "%PDF-1.4");
    else if (art == "halb") neu.chop(3);
    else if (art == "mehr") neu.append("x");
    else if (art == "kopf") neu = echt.left(belegdatei::Kopfgroesse);
    else if (art == "index") qToBigEndian(quint64(belegdatei::HoechsterIndex + 1), neu.data() + 44);
    else if (art == "tief") neu = mitIndex(echt, QByteArray(100000, '[') + QByteArray(100000, ']'));
    else if (art == "gross") neu = mitIndex(echt, index(echt).replace(QByteArray("\"groesse\":") + QByteArray::number(tiff().size()), "\"groesse\":30000000"));
    else if (art == "hash") neu = mitIndex(echt, index(echt).replace(sha256(tiff()).toLatin1(), QByteArray(64, 'a')));
    else if (art == "verein") neu = mitIndex(echt, index(echt).replace("\"verein\":\"4711\"", "\"verein\":\"4712\""));
    else if (art == "name") neu = mitIndex(echt, index(echt).replace("\"spaet.tif\"", "\"../../spaet.tif\""));
    else if (art == "inhalt") neu[neu.size() - 2] = char(neu[neu.size() - 2] ^ 1);  // the last content is the TIFF
    else if (art == "abdruck0") neu = zeileGeaendert(echt, abdruckTeil(0, "111"));
    else if (art == "abdruck1") neu = zeileGeaendert(echt, abdruckTeil(1, "9"));
    else if (art == "abdruck2") neu = zeileGeaendert(echt, abdruckTeil(2, "2024-02-29"));
    else if (art == "abdruck3") neu = zeileGeaendert(echt, abdruckTeil(3, "70001"));
    else if (art == "abdruck4") neu = zeileGeaendert(echt, abdruckTeil(4, "a"));
    else if (art == "platz") neu = zeileGeaendert(echt, [](QJsonObject& z) { z.insert(QStringLiteral("_platz"), 1); });
    else if (art == "jahr") neu = zeileGeaendert(echt, [](QJsonObject& z) { z.insert(QStringLiteral("JAHR"), 2023); });
    else if (art == "riesenjahr") neu = mitIndex(echt, index(echt).replace("\"JAHR\":2024", "\"JAHR\":2E24"));
    else if (art == "html") {
      // The TIFF (the last content) replaced by a page of HTML under its own hash.
      const QByteArray html = "<html><body>kein Beleg</body></html>";
      QByteArray i = index(echt);
      i.replace(sha256(tiff()).toLatin1(), sha256(html).toLatin1());
      i.replace(QByteArray("\"groesse\":") + QByteArray::number(tiff().size()), QByteArray("\"groesse\":") + QByteArray::number(html.size()));
      neu = mitIndex(echt, i);
      neu.chop(tiff().size());
      neu += html;
    }
    // QByteArray::replace does nothing when the text is not found, so this catches a row that left
    // the file unchanged. The three file-system rows change the file below instead.
    QVERIFY(neu != echt || art == "link" || art == "ordner" || art == "fremd");
    if (art == "link") {
      // The real file is renamed and a link to it is put in its place, so the link still reaches
      // valid content.
      QVERIFY(QFile::rename(pfad, pfad + QStringLiteral(".echt")));
      QVERIFY(QFile::link(pfad + QStringLiteral(".echt"), pfad));
    } else if (art == "ordner") {
      QVERIFY(QFile::remove(pfad));
      QVERIFY(QDir().mkpath(pfad));
    } else if (art == "fremd") {
      // A second backup with one more booking yields a well-formed receipts file of another
      // backup, which is then copied over this one.
      alt.dc->StringVerarbeitungsStatus = "neu";
      BuchungSchreiben(*alt.dc, eingabe("4", "1,00", "200", "Mitgliedsbeiträge"));
      sichern(*alt.dc, alt.tmp.filePath(QStringLiteral("Andere.ZVS")));
      QVERIFY(QFile::remove(pfad));
      QVERIFY(QFile::copy(alt.tmp.filePath(QStringLiteral("Andere.ZVB")), pfad));
    } else {
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(neu);
      f.close();
    }

    // A fresh installation with the same club and year. The snapshot is taken after registering,
    // so only the restore could change it.
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    VereinRegistrieren(dc, {"Belegverein e.V.", "4711", "2024", Vier});
    const Stand vorher = stand(u);
    u.meldungen.texte.clear();
    // Every row must make the whole restore fail, leave exactly one message and keep the counts
    // unchanged.
    QVERIFY(!Datenherstellen(dc, datei, 2024));
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY2(u.meldungen.texte[0].startsWith(grund.left(16)), qPrintable(u.meldungen.texte[0]));
    QVERIFY2(u.meldungen.texte[0].contains(grund.mid(16)), qPrintable(u.meldungen.texte[0]));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("Es wurden keine Daten verändert.")));
    QVERIFY(stand(u) == vorher);
  }
};

QTEST_GUILESS_MAIN(TestBelegdatei)
#include "tst_belegdatei.moc"
