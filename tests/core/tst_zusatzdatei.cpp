#include "Zuwendungsfixture.h"
#include "backup/Datensicherung.h"
#include "backup/Zusatzdatei.h"
#include "common/Codec1252.h"
#include "import/Kontoauszugimport.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::zuwendungen;

namespace {
const QString V = QStringLiteral("4711");

// Donations with a standing and a cancelled receipt, an excluded booking, an import rule and an
// IBAN link; then a backup to `datei`.
void sichern(TForm_DataCon& dc, const QString& datei, Spendenverein& v) {
  v = spendenverein(dc);
  const Ausstellergebnis a = ausstellen(dc, einzelEntwurf(dc, v.spende2), "%PDF-1.4 Nr. 1");
  QVERIFY(a.fehler.isEmpty());
  const Ausstellergebnis b = ausstellen(dc, einzelEntwurf(dc, v.spende3), "%PDF-1.4 Nr. 2");
  QVERIFY(stornieren(dc, b.schluessel, QStringLiteral("Falscher Name"), QDate(2024, 6, 15)).isEmpty());
  QVERIFY(ausschliessen(dc, v.beitrag, QStringLiteral("Sportverein")).isEmpty());
  QVERIFY(import::regelAnlegen(dc, QStringLiteral("Spende"), 210, {100, 0, 0, 0}).isEmpty());
  import::kontoIbanSpeichern(dc, 110, QStringLiteral("DE89370400440532013000"));
  Datensichern(dc);
  QVERIFY(Dateikopieren(dc, datei, false));
}

QString status(TForm_DataCon& dc, int beleg) {
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, V, 2024))
    if (z.beleg == beleg) return z.statusText() + QStringLiteral(" / ") + z.spenderName;
  return QStringLiteral("<fehlt>");
}

struct Stand {
  qint64 spender, register_, posten, zuordnungen, regeln, buchungen;
  bool operator==(const Stand&) const = default;
};
Stand stand(Umgebung& u) {
  return {u.zahl("SELECT count(*) FROM QELZV_ZW_SPENDER"), u.zahl("SELECT count(*) FROM QELZV_ZW_BESTAETIGUNGEN"),
          u.zahl("SELECT count(*) FROM QELZV_ZW_POSTEN"), u.zahl("SELECT count(*) FROM QELZV_ZW_ZUORDNUNG"),
          u.zahl("SELECT count(*) FROM QELZV_IMPORT_REGELN"), u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN")};
}
}  // namespace

class TestZusatzdatei : public QObject {
  Q_OBJECT

 private slots:
  void pfad_data() {
    QTest::addColumn<QString>("sicherung");
    QTest::addColumn<QString>("zusatz");
    QTest::newRow("Sicherung") << "/a/ZV Sicherungsdatei Verein.ZVS" << "/a/ZV Sicherungsdatei Verein.ZVZ";
    QTest::newRow("automatische Kopie") << "/a/Backup/4711_3" << "/a/Backup/4711_3.ZVZ";
    QTest::newRow("Punkte im Namen") << "/a/Sport e.V..ZVS" << "/a/Sport e.V..ZVZ";
    QTest::newRow("gleiche Endung") << "/a/x.zvz" << "/a/x.zvz.ZVZ";
  }
  void pfad() {
    QFETCH(QString, sicherung);
    QFETCH(QString, zusatz);
    QCOMPARE(zusatzdatei::pfadZu(sicherung), zusatz);
  }

  // Into a fresh installation: donors, tax data, register with its PDFs and states, the
  // assignments and the import's settings come back, linked to the restored bookings.
  void sicherungUndRuecksicherung() {
    Umgebung alt;
    const QString datei = alt.tmp.filePath(QStringLiteral("Sicherung.ZVS"));
    Spendenverein v;
    sichern(alt.gestartet(), datei, v);
    QVERIFY(QFileInfo::exists(alt.tmp.filePath(QStringLiteral("Sicherung.ZVZ"))));
    QVERIFY(!QFileInfo::exists(zusatzdatei::pfadZu(arbeitsdateiPfad(*alt.dc))));
    // The backup itself keeps its layout: nothing of the additions in it.
    const TextFileResult zeilen = readLines1252(datei);
    QCOMPARE(zeilen.lines.first(), sicherung::Kopfzeile);
    QCOMPARE(zeilen.lines.last(), QStringLiteral("AuditLog Ende"));
    QCOMPARE(zeilen.lines.indexOf(QStringLiteral("Stammdaten")), 5);

    Umgebung neu;
    TForm_DataCon& dc = neu.gestartet();
    VereinRegistrieren(dc, {QStringLiteral("Sportfreunde Belvoro e.V."), V, QStringLiteral("2024"),
                            QStringLiteral("Vereine mit 4 Vereinsbereichen")});
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QCOMPARE(neu.meldungen.texte, QStringList{QStringLiteral("Das Buchungsjahr 2024 wurde erfolgreich zurückgeladen.")});
    QCOMPARE(spenderLesen(dc, V).size(), 2);
    QCOMPARE(steuerdatenLesen(dc, V).finanzamt, QStringLiteral("Musterstadt"));
    QCOMPARE(kontoart(dc, V, 213), Zuwendungsart::Aufwandsspende);
    const QList<Bestaetigung> reg = register_(dc, V, 2024);
    QCOMPARE(reg.size(), 2);
    QCOMPARE(reg[0].nummer, QStringLiteral("2024-001"));
    QCOMPARE(pdfLesen(dc, reg[0].schluessel), QByteArray("%PDF-1.4 Nr. 1"));
    QVERIFY(reg[1].storniert);
    QCOMPARE(reg[1].stornoGrund, QStringLiteral("Falscher Name"));
    QCOMPARE(status(dc, 2), QStringLiteral("bestätigt mit Nr. 2024-001 / Hans Müller"));
    QCOMPARE(status(dc, 3), QStringLiteral("keine Bestätigung / Erika Schmidt"));
    QCOMPARE(status(dc, 4), QStringLiteral("ausgeschlossen: Sportverein / Hans Müller"));
    // The confirmed booking stays confirmed: a second receipt is refused.
    for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, V, 2024))
      if (z.beleg == 2) QVERIFY(einzelEntwurf(dc, z.buchung).fehler.contains(QStringLiteral("Nr. 2024-001")));
    QCOMPARE(import::regelnLesen(dc).size(), 1);
    QCOMPARE(import::kontoIban(dc, 110), QStringLiteral("DE89370400440532013000"));
  }

  // Restoring a year over itself gives the bookings new keys; the register follows them and
  // nothing is doubled.
  void inDieselbeInstallation() {
    Umgebung u;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(u.gestartet(), datei, v);
    TForm_DataCon& dc = *u.dc;
    const Stand vorher = stand(u);
    QVERIFY(Datenherstellen(dc, datei, 2024));
    const Stand nachher = stand(u);
    QCOMPARE(nachher.spender, vorher.spender);
    QCOMPARE(nachher.register_, vorher.register_);
    QCOMPARE(nachher.posten, vorher.posten);
    QCOMPARE(nachher.zuordnungen, vorher.zuordnungen);
    QCOMPARE(nachher.regeln, vorher.regeln);
    QVERIFY(nachher.buchungen != vorher.buchungen);
    QCOMPARE(status(dc, 2), QStringLiteral("bestätigt mit Nr. 2024-001 / Hans Müller"));
  }

  // Without its companion the year is restored, the message names what was not, and nothing of
  // the program's own data is deleted; receipts find their bookings again.
  void ohneZusatzdatei() {
    Umgebung u;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(u.gestartet(), datei, v);
    TForm_DataCon& dc = *u.dc;
    QVERIFY(QFile::remove(zusatzdatei::pfadZu(datei)));
    Spender neu{0, 0, QStringLiteral("Nach der Sicherung"), {}, {}, {}, {}, {}};
    QVERIFY(spenderSpeichern(dc, V, neu).isEmpty());
    const Stand vorher = stand(u);
    u.meldungen.texte.clear();
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QCOMPARE(u.meldungen.texte.size(), 2);
    QVERIFY(u.meldungen.texte[1].contains(QStringLiteral("keine Zusatzdatei")));
    QVERIFY(u.meldungen.texte[1].contains(QStringLiteral("es wurde nichts davon gelöscht")));
    const Stand nachher = stand(u);
    QCOMPARE(nachher.spender, vorher.spender);
    QCOMPARE(nachher.register_, vorher.register_);
    QCOMPARE(nachher.zuordnungen, vorher.zuordnungen);
    QCOMPARE(status(dc, 2), QStringLiteral("bestätigt mit Nr. 2024-001 / Hans Müller"));
    QCOMPARE(status(dc, 4), QStringLiteral("ausgeschlossen: Sportverein / Hans Müller"));
  }

  // A companion that is damaged, huge, a link, of another backup or another club is refused in
  // German; the year stays as it was.
  void feindlicheZusatzdatei_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("grund");
    QTest::newRow("beschädigt") << "kaputt" << "Sie ist beschädigt.";
    QTest::newRow("abgeschnitten") << "halb" << "Sie ist beschädigt.";
    QTest::newRow("riesig") << "gross" << "zu groß";
    QTest::newRow("Verknüpfung") << "link" << "Sie ist eine Verknüpfung, keine Datei.";
    QTest::newRow("Ordner") << "ordner" << "Sie ist keine Datei.";
    QTest::newRow("andere Sicherung") << "fremd" << "Sie gehört nicht zu dieser Sicherungsdatei";
    QTest::newRow("tief verschachtelt") << "tief" << "Sie ist beschädigt.";
    QTest::newRow("falsches Format") << "format" << "keine Zusatzdatei des QEL Belvoro";
  }
  void feindlicheZusatzdatei() {
    QFETCH(QString, art);
    QFETCH(QString, grund);
    Umgebung u;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(u.gestartet(), datei, v);
    TForm_DataCon& dc = *u.dc;
    const QString zusatz = zusatzdatei::pfadZu(datei);
    QFile f(zusatz);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray echt = f.readAll();
    f.close();
    if (art == QLatin1String("kaputt")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("\x00\xff\x13 kein JSON", 14);
    } else if (art == QLatin1String("halb")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(echt.left(echt.size() / 2));
    } else if (art == QLatin1String("gross")) {
      QVERIFY(f.resize(zusatzdatei::HoechsteGroesse + 1));  // sparse: costs no disk
    } else if (art == QLatin1String("link")) {
      QVERIFY(QFile::rename(zusatz, zusatz + QStringLiteral(".echt")));
      QVERIFY(QFile::link(zusatz + QStringLiteral(".echt"), zusatz));
    } else if (art == QLatin1String("ordner")) {
      QVERIFY(QFile::remove(zusatz));
      QVERIFY(QDir().mkpath(zusatz));
    } else if (art == QLatin1String("fremd")) {
      ausschliessen(dc, v.spende1, QStringLiteral("anders"));
      Datensichern(dc);
      QVERIFY(Dateikopieren(dc, u.tmp.filePath(QStringLiteral("Andere.ZVS")), false));
      QVERIFY(QFile::remove(zusatz));
      QVERIFY(QFile::copy(u.tmp.filePath(QStringLiteral("Andere.ZVZ")), zusatz));
    } else if (art == QLatin1String("tief")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(100000, '[') + QByteArray(100000, ']'));
    } else if (art == QLatin1String("format")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(echt).replace("belvoro-zusatz", "etwas-anderes"));
    }
    f.close();
    const Stand vorher = stand(u);
    u.meldungen.texte.clear();
    QVERIFY(!Datenherstellen(dc, datei, 2024));
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY2(u.meldungen.texte[0].startsWith(QStringLiteral("Die Zusatzdatei „")), qPrintable(u.meldungen.texte[0]));
    QVERIFY2(u.meldungen.texte[0].contains(grund), qPrintable(u.meldungen.texte[0]));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("Es wurden keine Daten verändert.")));
    QVERIFY(stand(u) == vorher);
  }
};

QTEST_GUILESS_MAIN(TestZusatzdatei)
#include "tst_zusatzdatei.moc"
