/*
 * Tests the companion file written beside a backup: how its path follows from the backup's, how a
 * year restored into a fresh or the same installation gets back its donors, receipts, assignments
 * and import settings, and what happens when the companion is missing or has been tampered with.
 * `sichern` builds a club with a standing and a cancelled receipt, an exclusion, an import rule
 * and an IBAN, then writes the backup. `stand` snapshots table counts before and after
 * `Datenherstellen`, so a test can prove that nothing was doubled or changed. `ersetzt` and
 * `alsErsteVersion` rewrite the companion's JSON, and messages are read from each environment's
 * `meldungen.texte`.
 */
#include "Belegmuster.h"
#include "Zuwendungsfixture.h"
#include "backup/Datensicherung.h"
#include "backup/Zusatzdatei.h"
#include "belege/Belege.h"
#include "common/Codec1252.h"
#include "import/Kontoauszugimport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::zuwendungen;

namespace {
// The club number used for every registration and query; the companion holds it as
// "verein":"4711", which the "summe" case alters.
const QString V = QStringLiteral("4711");

// Donations with a standing and a cancelled receipt, an excluded booking, an import rule and an
// IBAN link; then a backup to `datei`.
void sichern(TForm_DataCon& dc, const QString& datei, Spendenverein& v) {
  // Receipt 1 (later expected as 2024-001) stays standing for spende2. The one for spende3 is
  // cancelled, and beitrag is excluded. Only after all of these does Datensichern and the copy to
  // `datei` write the backup, so the companion written beside it contains them.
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

// Looks up the first 2024 donation booking with that voucher number and returns "status / donor",
// or "<fehlt>" if there is none, so a comparison also catches a booking that went missing.
QString status(TForm_DataCon& dc, int beleg) {
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, V, 2024))
    if (z.beleg == beleg) return z.statusText() + QStringLiteral(" / ") + z.spenderName;
  return QStringLiteral("<fehlt>");
}

// Counts rows of the donation tables. `buchungen` is the sum of the booking keys, not a count, so
// it changes when a restore gives the same bookings new keys. The defaulted == compares all six
// values.
struct Stand {
  qint64 spender, register_, posten, zuordnungen, regeln, buchungen;
  bool operator==(const Stand&) const = default;
};
Stand stand(Umgebung& u) {
  return {u.zahl("SELECT count(*) FROM QELZV_ZW_SPENDER"), u.zahl("SELECT count(*) FROM QELZV_ZW_BESTAETIGUNGEN"),
          u.zahl("SELECT count(*) FROM QELZV_ZW_POSTEN"), u.zahl("SELECT count(*) FROM QELZV_ZW_ZUORDNUNG"),
          u.zahl("SELECT count(*) FROM QELZV_IMPORT_REGELN"), u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN")};
}

// Returns an empty object when the file cannot be opened or holds no JSON object.
QJsonObject jsonLesen(const QString& pfad) {
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

// The value at `pfad` ("jahre/2024/bestaetigungen/0/SUMME") replaced.
QJsonValue ersetzt(const QJsonValue& wurzel, QStringList pfad, const QJsonValue& wert) {
  if (pfad.isEmpty()) return wert;
  const QString kopf = pfad.takeFirst();
  if (wurzel.isArray()) {
    QJsonArray a = wurzel.toArray();
    const int i = kopf.toInt();
    a[i] = ersetzt(a[i], pfad, wert);
    return a;
  }
  QJsonObject o = wurzel.toObject();
  o.insert(kopf, ersetzt(o.value(kopf), pfad, wert));
  return o;
}

// The companion as the first release wrote it: no checksum of its own.
void alsErsteVersion(const QString& pfad, QJsonObject o) {
  o.remove(QStringLiteral("pruefsumme"));
  o.insert(QStringLiteral("version"), 1);
  QFile f(pfad);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Returns an empty array when the file cannot be opened.
QByteArray dateiInhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A newly started installation with the same club and year registered as in `sichern`, to serve as
// the target of a restore.
TForm_DataCon& frisch(Umgebung& u) {
  TForm_DataCon& dc = u.gestartet();
  VereinRegistrieren(dc, {QStringLiteral("Sportfreunde Belvoro e.V."), V, QStringLiteral("2024"),
                          QStringLiteral("Vereine mit 4 Vereinsbereichen")});
  return dc;
}
}  // namespace

class TestZusatzdatei : public QObject {
  Q_OBJECT

 private slots:
  // A trailing .ZVS becomes .ZVZ; any other name gets .ZVZ appended, even one already ending in
  // lowercase .zvz. Earlier dots in the name are kept.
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
    // Only the backup gets a companion; the working file does not.
    QVERIFY(!QFileInfo::exists(zusatzdatei::pfadZu(arbeitsdateiPfad(*alt.dc))));
    // The backup itself keeps its layout: nothing of the additions in it.
    const TextFileResult zeilen = readLines1252(datei);
    QCOMPARE(zeilen.lines.first(), sicherung::Kopfzeile);
    QCOMPARE(zeilen.lines.last(), QStringLiteral("AuditLog Ende"));
    // The backup's line layout is unchanged, so "Stammdaten" still sits at index 5.
    QCOMPARE(zeilen.lines.indexOf(QStringLiteral("Stammdaten")), 5);

    Umgebung neu;
    TForm_DataCon& dc = neu.gestartet();
    VereinRegistrieren(dc, {QStringLiteral("Sportfreunde Belvoro e.V."), V, QStringLiteral("2024"),
                            QStringLiteral("Vereine mit 4 Vereinsbereichen")});
    QVERIFY(Datenherstellen(dc, datei, 2024));
    // Exactly one message, and it names the companion that was read.
    QCOMPARE(neu.meldungen.texte.size(), 1);
    QVERIFY2(neu.meldungen.texte[0].startsWith(QStringLiteral("Das Buchungsjahr 2024 wurde erfolgreich zurückgeladen.")),
             qPrintable(neu.meldungen.texte[0]));
    QVERIFY(neu.meldungen.texte[0].contains(QStringLiteral("Sicherung.ZVZ")));
    QCOMPARE(spenderLesen(dc, V).size(), 2);
    QCOMPARE(steuerdatenLesen(dc, V).finanzamt, QStringLiteral("Musterstadt"));
    QCOMPARE(steuerdatenLesen(dc, V).steuernummer, QStringLiteral("12/345/67890"));
    QCOMPARE(ausstellbar(steuerdatenLesen(dc, V), QDate(2024, 12, 1)), QString());
    // Account 213's kind of donation comes back with the club data.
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
    // Restores over the live year. The counts stay the same, while the sum of booking keys differs
    // because the bookings were written again with new keys.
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
    // A donor added after the backup must survive the restore without a companion, so `vorher`
    // already counts that donor.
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
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("keine Zusatzdatei")));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("es wurde nichts davon gelöscht")));
    const Stand nachher = stand(u);
    QCOMPARE(nachher.spender, vorher.spender);
    QCOMPARE(nachher.register_, vorher.register_);
    QCOMPARE(nachher.zuordnungen, vorher.zuordnungen);
    QCOMPARE(status(dc, 2), QStringLiteral("bestätigt mit Nr. 2024-001 / Hans Müller"));
    QCOMPARE(status(dc, 4), QStringLiteral("ausgeschlossen: Sportverein / Hans Müller"));
  }

  // The same year restored twice, into a fresh installation and over the original, with and
  // without its companions: both succeed and nothing is doubled; never a database's own text.
  void zweimalZurueckladen_data() {
    // Each row combines the target installation with whether the companions are present for the
    // two restores.
    QTest::addColumn<bool>("frischeInstallation");
    QTest::addColumn<bool>("mitZusatzdateien");
    QTest::newRow("frisch, mit Zusatzdateien") << true << true;
    QTest::newRow("frisch, ohne Zusatzdateien") << true << false;
    QTest::newRow("gleiche Installation, mit") << false << true;
    QTest::newRow("gleiche Installation, ohne") << false << false;
  }
  void zweimalZurueckladen() {
    QFETCH(bool, frischeInstallation);
    QFETCH(bool, mitZusatzdateien);
    Umgebung alt;
    const QString datei = alt.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(alt.gestartet(), datei, v);
    // More standing receipts: their amounts' links must never meet on the unique index.
    for (qint64 b : {v.spende1, v.aufwand, v.spende3})
      QVERIFY(ausstellen(*alt.dc, einzelEntwurf(*alt.dc, b), "%PDF-1.4 weitere").fehler.isEmpty());
    // Receipted bookings reversed and deleted afterwards: their amounts point at no booking.
    alt.dc->StringVerarbeitungsStatus = QStringLiteral("neu");
    Buchung_Stornieren(*alt.dc, v.spende1);
    Buchung_Loeschen(*alt.dc, v.aufwand);
    Datensichern(*alt.dc);
    QVERIFY(Dateikopieren(*alt.dc, datei, false));
    Umgebung neu;
    // `u` is the installation restored into, so its counts and messages are the ones checked.
    Umgebung& u = frischeInstallation ? neu : alt;
    TForm_DataCon& dc = frischeInstallation ? frisch(neu) : *alt.dc;
    // A fresh installation without companions still needs donors and receipts to double, so the
    // first restore uses the companion and it is removed only afterwards. In the same
    // installation, the data is already there.
    if (frischeInstallation && !mitZusatzdateien) {
      QVERIFY(Datenherstellen(dc, datei, 2024));  // first with the companion, then without
      QVERIFY(QFile::remove(zusatzdatei::pfadZu(datei)));
    } else if (!mitZusatzdateien) {
      QVERIFY(QFile::remove(zusatzdatei::pfadZu(datei)));
    }
    u.meldungen.texte.clear();
    // On failure, all messages are printed to show why.
    QVERIFY2(Datenherstellen(dc, datei, 2024), qPrintable(u.meldungen.texte.join(QLatin1Char('\n'))));
    const Stand einmal = stand(u);
    QVERIFY2(Datenherstellen(dc, datei, 2024), qPrintable(u.meldungen.texte.join(QLatin1Char('\n'))));
    // No message may pass on raw database text, neither a constraint error nor a table name.
    for (const QString& m : std::as_const(u.meldungen.texte)) {
      QVERIFY2(!m.contains(QStringLiteral("constraint"), Qt::CaseInsensitive), qPrintable(m));
      QVERIFY2(!m.contains(QStringLiteral("QELZV_")), qPrintable(m));
    }
    const Stand zweimal = stand(u);
    // The second restore must leave every count exactly as the first one did.
    QCOMPARE(zweimal.register_, einmal.register_);
    QCOMPARE(zweimal.posten, einmal.posten);
    QCOMPARE(zweimal.spender, einmal.spender);
    QCOMPARE(zweimal.zuordnungen, einmal.zuordnungen);
    QCOMPARE(status(dc, 2), QStringLiteral("bestätigt mit Nr. 2024-001 / Hans Müller"));
  }

  // In a fresh installation keys start again, so an amount whose booking is gone may hold the
  // marker that another amount's link turns into while it is taken off: both must pass.
  void verwaisterPostenUndNeuerSchluessel() {
    Umgebung u;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(u.gestartet(), datei, v);
    TForm_DataCon& dc = *u.dc;
    QVERIFY(ausstellen(dc, einzelEntwurf(dc, v.spende1), "%PDF-1.4 Nr. 3").fehler.isEmpty());
    // Collects pairs of receipt and booking key for the valid amounts, ordered by receipt. Four
    // values mean two valid amounts, since the cancelled receipt's amount is not valid.
    const QList<qint64> r = [&] {
      QList<qint64> l;
      SQLite::Statement q(dc.db(), "SELECT BESTAETIGUNG, BUCHUNGSSCHLUESSEL FROM QELZV_ZW_POSTEN WHERE GUELTIG = 1 ORDER BY BESTAETIGUNG");
      while (q.executeStep()) l << q.getColumn(0).getInt64() << q.getColumn(1).getInt64();
      return l;
    }();
    QCOMPARE(r.size(), 4);
    // The later receipt's amount lost its booking long ago and holds the earlier one's marker.
    dc.db().exec(QStringLiteral("UPDATE QELZV_ZW_POSTEN SET BUCHUNGSSCHLUESSEL = %1, BETRAG = BETRAG + 100 WHERE BESTAETIGUNG = %2")
                     .arg(-r[1] - 1)
                     .arg(r[2])
                     .toStdString());
    // Without the companion, the restore must relink the amounts from the installation's own data.
    QFile::remove(zusatzdatei::pfadZu(datei));
    u.meldungen.texte.clear();
    QVERIFY2(Datenherstellen(dc, datei, 2024), qPrintable(u.meldungen.texte.join(QLatin1Char('\n'))));
    QCOMPARE(status(dc, 2), QStringLiteral("bestätigt mit Nr. 2024-001 / Hans Müller"));
    // Exactly one valid amount is still left without a booking afterwards.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_ZW_POSTEN WHERE GUELTIG = 1 AND BUCHUNGSSCHLUESSEL < 0"), 1);
  }

  // A backup that had a companion, restored without it into a fresh installation: the result
  // names the missing file and where it was looked for, and is no success.
  void fehlendeZusatzdateiGemeldet() {
    // The return value is not checked; only the messages must not report success and must name the
    // native path where the companion was looked for.
    Umgebung alt;
    const QString datei = alt.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(alt.gestartet(), datei, v);
    QVERIFY(QFile::remove(zusatzdatei::pfadZu(datei)));
    Umgebung neu;
    TForm_DataCon& dc = frisch(neu);
    Datenherstellen(dc, datei, 2024);
    const QString alles = neu.meldungen.texte.join(QLatin1Char('\n'));
    QVERIFY2(!alles.contains(QStringLiteral("erfolgreich")), qPrintable(alles));
    QVERIFY2(alles.contains(QDir::toNativeSeparators(zusatzdatei::pfadZu(datei))), qPrintable(alles));
  }

  // Every value of a companion passes the checks of typed input, or nothing is restored.
  void unmoeglicheWerte_data() {
    // Each row replaces one value, given by its slash-separated path, with a JSON literal.
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<QString>("wert");  // as JSON
    const QString summe = QStringLiteral("jahre/2024/bestaetigungen/0/SUMME");
    const QString betrag = QStringLiteral("jahre/2024/posten/0/BETRAG");
    const QString gegenkonto = QStringLiteral("vereinsdaten/importregeln/0/GEGENKONTONUMMER");
    QTest::newRow("Summe mit halbem Cent") << summe << "1000.5";
    QTest::newRow("Summe als Text") << summe << "\"1000,00 EUR\"";
    QTest::newRow("Summe riesig") << summe << "1e300";
    QTest::newRow("Betrag mit halbem Cent") << betrag << "0.5";
    QTest::newRow("Betrag als Text") << betrag << "\"x\"";
    QTest::newRow("Betrag riesig negativ") << betrag << "-1e300";
    QTest::newRow("Gegenkonto riesig") << gegenkonto << "1e300";
    QTest::newRow("Gegenkonto gebrochen") << gegenkonto << "200.5";
    QTest::newRow("Gegenkonto unbekannt") << gegenkonto << "4242";
    QTest::newRow("Spendernummer riesig") << "vereinsdaten/spender/0/NUMMER" << "1e20";
    // One character more than the 50 that the row name implies as the column's limit.
    QTest::newRow("Ort zu lang") << "vereinsdaten/spender/0/ORT" << ("\"" + QString(51, QLatin1Char('x')) + "\"");
    QTest::newRow("Name fehlt") << "vereinsdaten/spender/0/NAME" << "null";
    QTest::newRow("Datum unmöglich") << "vereinsdaten/steuerdaten/0/BESCHEID_DATUM" << "\"2022-02-30\"";
    QTest::newRow("Anteil über 100") << "vereinsdaten/importregeln/0/I_ANTEIL" << "101";
  }
  void unmoeglicheWerte() {
    QFETCH(QString, pfad);
    QFETCH(QString, wert);
    Umgebung alt;
    const QString datei = alt.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(alt.gestartet(), datei, v);
    const QString zusatz = zusatzdatei::pfadZu(datei);
    // QJsonDocument only parses an object or an array at the top level, so the literal is wrapped
    // in an array and taken out again; this makes scalars such as 1000.5 or null parseable.
    const QJsonValue w = QJsonDocument::fromJson("[" + wert.toUtf8() + "]").array().at(0);
    alsErsteVersion(zusatz, ersetzt(jsonLesen(zusatz), pfad.split(QLatin1Char('/')), w).toObject());
    Umgebung neu;
    TForm_DataCon& dc = frisch(neu);
    const Stand vorher = stand(neu);
    neu.meldungen.texte.clear();
    // The restore must fail with a single message about the companion, and every count must equal
    // the fresh installation's.
    QVERIFY(!Datenherstellen(dc, datei, 2024));
    QCOMPARE(neu.meldungen.texte.size(), 1);
    QVERIFY2(neu.meldungen.texte[0].startsWith(QStringLiteral("Die Zusatzdatei „")), qPrintable(neu.meldungen.texte[0]));
    QVERIFY(neu.meldungen.texte[0].contains(QStringLiteral("Es wurden keine Daten verändert.")));
    QVERIFY(stand(neu) == vorher);
  }

  // A text far beyond any column is refused without the file being read whole.
  void riesigerText() {
    // A placeholder marks where ORT goes in the compact JSON. The file is written up to it, then
    // as 100 chunks of 1 MiB of 'x', then the rest after its three characters. The JSON stays
    // well-formed with a 100 MiB string, and the test never holds it whole.
    Umgebung u;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(u.gestartet(), datei, v);
    const QString zusatz = zusatzdatei::pfadZu(datei);
    QJsonObject o = jsonLesen(zusatz);
    o = ersetzt(o, QStringLiteral("vereinsdaten/spender/0/ORT").split(QLatin1Char('/')), QStringLiteral("@@@")).toObject();
    o.remove(QStringLiteral("pruefsumme"));
    o.insert(QStringLiteral("version"), 1);
    const QByteArray j = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const qsizetype stelle = j.indexOf("@@@");
    QFile f(zusatz);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(j.left(stelle));
    const QByteArray mb(1024 * 1024, 'x');
    for (int i = 0; i < 100; ++i) f.write(mb);
    f.write(j.mid(stelle + 3));
    f.close();
    const Stand vorher = stand(u);
    u.meldungen.texte.clear();
    // The restore goes over the same installation, and its counts must not move.
    QVERIFY(!Datenherstellen(*u.dc, datei, 2024));
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY2(u.meldungen.texte[0].startsWith(QStringLiteral("Die Zusatzdatei „")), qPrintable(u.meldungen.texte[0]));
    QVERIFY(stand(u) == vorher);
  }

  // One flipped byte that keeps the JSON readable is found by the companion's own checksum.
  void gekipptesByte_data() {
    // Each row swaps a few bytes for others of similar form; the third turns a key into one
    // containing an escaped tab, which is still valid JSON.
    QTest::addColumn<QByteArray>("vorher");
    QTest::addColumn<QByteArray>("nachher");
    QTest::newRow("Ort eines Spenders") << QByteArray("\"ORT\":\"Musterstadt\"") << QByteArray("\"ORT\":\"Nusterstadt\"");
    QTest::newRow("Ausschlussgrund") << QByteArray("Sportverein") << QByteArray("Sportvereim");
    QTest::newRow("Steuerzeichen im Schlüssel") << QByteArray("\"BEITRAEGE\"") << QByteArray("\"BEITR\\tEGE\"");
  }
  void gekipptesByte() {
    QFETCH(QByteArray, vorher);
    QFETCH(QByteArray, nachher);
    Umgebung alt;
    const QString datei = alt.tmp.filePath(QStringLiteral("S.ZVS"));
    Spendenverein v;
    sichern(alt.gestartet(), datei, v);
    const QString zusatz = zusatzdatei::pfadZu(datei);
    QByteArray b = dateiInhalt(zusatz);
    // Only the first occurrence is replaced.
    const qsizetype i = b.indexOf(vorher);
    QVERIFY(i >= 0);
    b.replace(i, vorher.size(), nachher);
    QFile f(zusatz);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    // The file must stay valid JSON, so that only the checksum can reject it.
    QVERIFY(QJsonDocument::fromJson(b).isObject());
    Umgebung neu;
    TForm_DataCon& dc = frisch(neu);
    neu.meldungen.texte.clear();
    QVERIFY(!Datenherstellen(dc, datei, 2024));
    QCOMPARE(neu.meldungen.texte.size(), 1);
    QVERIFY2(neu.meldungen.texte[0].contains(QStringLiteral("Prüfsumme")), qPrintable(neu.meldungen.texte[0]));
    // Nothing was restored: the fresh installation still has no donors.
    QCOMPARE(spenderLesen(dc, V).size(), 0);
  }

  // The export is one file for the tax adviser: no donors, no receipts beside it, and a file
  // of the same name beside the target is left alone.
  void exportOhneZusatzdatei() {
    // The export targets 2024. A file named like a companion of the export target is created
    // beforehand, and its content must survive.
    Umgebung u;
    Spendenverein v;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    sichern(u.gestartet(), datei, v);
    TForm_DataCon& dc = *u.dc;
    dc.IntegerAktJahr = 2024;
    const QString ziel = u.tmp.filePath(QStringLiteral("export_2024.TXT"));
    const QString daneben = u.tmp.filePath(QStringLiteral("export_2024.ZVZ"));
    QFile f(daneben);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("meine Datei");
    f.close();
    Datenexportieren(dc);
    QVERIFY(Dateikopieren(dc, ziel, true));
    QCOMPARE(dateiInhalt(daneben), QByteArray("meine Datei"));
    // Beside the export there must be no .ZVB, and beside the working file no companion; the
    // export itself must not contain the donor name.
    QVERIFY(!QFileInfo::exists(u.tmp.filePath(QStringLiteral("export_2024.ZVB"))));
    QVERIFY(!QFileInfo::exists(zusatzdatei::pfadZu(arbeitsdateiPfad(dc))));
    QVERIFY(!dateiInhalt(ziel).contains("Hans"));
    // Once that file is gone, a second export must not create a companion in its place.
    QFile::remove(daneben);
    Datenexportieren(dc);
    QVERIFY(Dateikopieren(dc, ziel, true));
    QVERIFY(!QFileInfo::exists(daneben));
  }

  // The backup's message names every file of the set and the folder they lie in.
  void meldungNenntAlleDateien() {
    // A PDF is attached to the booking with the smallest key, so the set written also includes a
    // .ZVB file.
    Umgebung u;
    Spendenverein v;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    sichern(u.gestartet(), datei, v);
    TForm_DataCon& dc = *u.dc;
    const qint64 k = u.zahl("SELECT min(SCHLUESSEL) FROM QELZV_BUCHUNGEN");
    QCOMPARE(belege::anhaengen(dc, k, {{QStringLiteral("scan.pdf"), pdf()}}), QString());
    Datensichern(dc);
    u.meldungen.texte.clear();
    QVERIFY(Dateikopieren(dc, datei, true, true));
    const QString m = u.meldungen.texte.join(QLatin1Char('\n'));
    for (const char* name : {"S.ZVS", "S.ZVZ", "S.ZVB"}) QVERIFY2(m.contains(QLatin1String(name)), qPrintable(m));
    QVERIFY2(m.contains(QDir::toNativeSeparators(u.tmp.path())), qPrintable(m));
    QVERIFY2(m.startsWith(QStringLiteral("Sicherung wurde erfolgreich durchgeführt.")), qPrintable(m));
  }

  // A companion that is damaged, huge, a link, of another backup or another club is refused in
  // German; the year stays as it was.
  void feindlicheZusatzdatei_data() {
    // `art` chooses how the companion is damaged; `grund` is the text the refusal must contain.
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
    QTest::newRow("verändert") << "summe" << "Ihre Prüfsumme stimmt nicht";
    QTest::newRow("Prüfsumme entfernt") << "ohneSumme" << "Ihre Prüfsumme fehlt oder ist beschädigt.";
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
    // The real content is read first, because several cases build their damaged file from it.
    QFile f(zusatz);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray echt = f.readAll();
    f.close();
    if (art == QLatin1String("kaputt")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      // The length is given explicitly because the literal contains a NUL byte.
      f.write("\x00\xff\x13 kein JSON", 14);
    } else if (art == QLatin1String("halb")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(echt.left(echt.size() / 2));
    } else if (art == QLatin1String("gross")) {
      QVERIFY(f.resize(zusatzdatei::HoechsteGroesse + 1));  // sparse: costs no disk
    } else if (art == QLatin1String("link")) {
      // The real file is moved aside and a symbolic link to it takes its place.
      QVERIFY(QFile::rename(zusatz, zusatz + QStringLiteral(".echt")));
      QVERIFY(QFile::link(zusatz + QStringLiteral(".echt"), zusatz));
    } else if (art == QLatin1String("ordner")) {
      QVERIFY(QFile::remove(zusatz));
      // A directory now stands where the companion is expected.
      QVERIFY(QDir().mkpath(zusatz));
    } else if (art == QLatin1String("fremd")) {
      // Another backup is written after a change, and its companion is copied over this one, so
      // the club matches but the backup does not.
      ausschliessen(dc, v.spende1, QStringLiteral("anders"));
      Datensichern(dc);
      QVERIFY(Dateikopieren(dc, u.tmp.filePath(QStringLiteral("Andere.ZVS")), false));
      QVERIFY(QFile::remove(zusatz));
      QVERIFY(QFile::copy(u.tmp.filePath(QStringLiteral("Andere.ZVZ")), zusatz));
    } else if (art == QLatin1String("tief")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      // 100000 nested arrays, well-formed but deeply nested.
      f.write(QByteArray(100000, '[') + QByteArray(100000, ']'));
    } else if (art == QLatin1String("format")) {
      // Written as version 1, so the unknown format is reported instead of a checksum error.
      QJsonObject o = QJsonDocument::fromJson(echt).object();
      o.insert(QStringLiteral("format"), QStringLiteral("etwas-anderes"));
      alsErsteVersion(zusatz, o);
    } else if (art == QLatin1String("summe")) {
      QVERIFY(f.open(QIODevice::WriteOnly));
      // The club number is changed in the raw bytes while the stored checksum is kept, so the two
      // no longer match.
      f.write(QByteArray(echt).replace("\"verein\":\"4711\"", "\"verein\":\"4712\""));
    } else if (art == QLatin1String("ohneSumme")) {
      // The checksum is removed but the current version is kept, so the checksum counts as
      // missing.
      QJsonObject o = QJsonDocument::fromJson(echt).object();
      o.remove(QStringLiteral("pruefsumme"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    // Closes the file in every case, including those that never reopened it.
    f.close();
    const Stand vorher = stand(u);
    u.meldungen.texte.clear();
    // Restored over the same installation. One message, with the reason and the assurance that
    // nothing changed, and counts equal to before.
    QVERIFY(!Datenherstellen(dc, datei, 2024));
    QCOMPARE(u.meldungen.texte.size(), 1);
    QVERIFY2(u.meldungen.texte[0].startsWith(QStringLiteral("Die Zusatzdatei „")), qPrintable(u.meldungen.texte[0]));
    QVERIFY2(u.meldungen.texte[0].contains(grund), qPrintable(u.meldungen.texte[0]));
    QVERIFY(u.meldungen.texte[0].contains(QStringLiteral("Es wurden keine Daten verändert.")));
    QVERIFY(stand(u) == vorher);
  }
};

// Generates a main function that runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestZusatzdatei)
#include "tst_zusatzdatei.moc"
