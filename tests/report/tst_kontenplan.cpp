/*
 * Checks the report templates and the chart-of-accounts report built from them. The shipped
 * templates must load against the record fields. The template folder is refilled with any missing
 * files. Copies that still hold an earlier shipped text, known by its SHA-256, are renewed, and
 * start-up restores a deleted one. vereinMitKontenplan fills one club with six accounts for 2024
 * plus two rows the report must leave out, and two tests lay Kontenplan.fr3 out over them and
 * compare the printed texts. spaltentypen checks how SqlQuelle types its columns and narrows them
 * with felderWaehlen. Each test works on its own Umgebung or temporary folder.
 */
#include "BerichtHilfe.h"
#include "TestUmgebung.h"

#include "data/Tabellen.h"
#include "report/Export.h"
#include "reports/Berichtsdaten.h"
#include "reports/Vorlagenablage.h"

#include <QCryptographicHash>

using namespace zv;
using namespace zv::bericht;
using namespace zv::test;

namespace {

// Club 4711 with year 2024 gets six accounts. Numbers below 200 get area "F" and "Finanzkonto",
// the rest "I" and "ideeller Bereich", and only 100 is "eröffnet". So 120 gives F and nicht
// eröffnet, and 999 gives I. The expected groups are 100 and 120 (2), 200, 264 and 615 (3), and
// 999 (1).
void vereinMitKontenplan(TForm_DataCon& dc) {
  VereinZeile v;
  v.VEREINSNUMMER = QStringLiteral("4711");
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = v.VERSION_RES = QStringLiteral("x");
  v.STEUERNUMMER = QStringLiteral("12/345/67890");
  v.AKT_JAHR = 2024;
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, QStringLiteral("4711"), 2024);
  // The list is not in number order, so the ascending order kontenplanBericht expects has to come
  // from the query or the report.
  const std::pair<int, const char*> konten[] = {{200, "Mitgliedsbeiträge"}, {100, "Kasse"},     {120, "Girokonto"},
                                                {615, "Büromaterial"},      {999, "Eröffnung"}, {264, "Pacht"}};
  for (const auto& [nr, name] : konten) {
    KontoZeile k = konto(dc, nr, QString::fromUtf8(name), nr < 200 ? QStringLiteral("F") : QStringLiteral("I"));
    k.VEREINSNUMMER = QStringLiteral("4711");
    k.VEREINSBEREICH_LANG = nr < 200 ? QStringLiteral("Finanzkonto") : QStringLiteral("ideeller Bereich");
    k.STATUS = nr == 100 ? QStringLiteral("eröffnet") : QStringLiteral("nicht eröffnet");
    tabellen::einfuegen(dc.db(), k);
  }
  // another year and another club stay out
  KontoZeile fremd = konto(dc, 101, QStringLiteral("Fremdes Konto"));
  // A row of another club; it must not raise the count of 6.
  fremd.VEREINSNUMMER = QStringLiteral("0815");
  tabellen::einfuegen(dc.db(), fremd);
  KontoZeile alt = konto(dc, 102, QStringLiteral("Altes Jahr"));
  alt.VEREINSNUMMER = QStringLiteral("4711");
  // Same club but 2023, so a query for 2024 must skip it.
  alt.JAHR = 2023;
  tabellen::einfuegen(dc.db(), alt);
}

}  // namespace

class TestKontenplan : public QObject {
  Q_OBJECT
 private slots:
  void mitgelieferteVorlagenLaden() {
    const QStringList namen = berichte::mitgelieferteVorlagen();
    QVERIFY(namen.contains(QStringLiteral("Kontenplan.fr3")));
    QVERIFY(namen.contains(QStringLiteral("leer.fr3")));
    for (const QString& n : namen) {
      const auto e = vorlageLaden(QStringLiteral(":/installation/Berichte/") + n, berichte::datensatzFelder());
      // On failure, e.fehler names the template's fault.
      QVERIFY2(e.vorlage, qPrintable(e.fehler));
    }
  }

  void fehlendeVorlagenErgaenzt() {
    QTemporaryDir d;
    const QString ordner = d.filePath(QStringLiteral("Berichte"));
    // The folder does not exist yet; the call fills it with every shipped template and returns
    // their names in the order mitgelieferteVorlagen gives.
    QCOMPARE(berichte::vorlagenErgaenzen(ordner), berichte::mitgelieferteVorlagen());
    // the user changed one and deleted the other
    const QString kontenplan = ordner + QStringLiteral("/Kontenplan.fr3");
    {
      QFile f(kontenplan);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("meine Vorlage");
    }
    QVERIFY(QFile::remove(ordner + QStringLiteral("/leer.fr3")));
    // Only the deleted file comes back; the edited Kontenplan.fr3 stays as the user wrote it, as
    // the next lines read back.
    QCOMPARE(berichte::vorlagenErgaenzen(ordner), QStringList{"leer.fr3"});
    QFile f(kontenplan);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("meine Vorlage"));
    // The restored copy must be writable so the user can edit it.
    QVERIFY(QFileInfo(ordner + QStringLiteral("/leer.fr3")).isWritable());
  }

  // A template that still is an earlier version of the program's own is renewed at start;
  // one the user changed is left alone, even when its text is an earlier version of another.
  void unveraenderteVorlagenErneuert() {
    QTemporaryDir d;
    const QString ordner = d.filePath(QStringLiteral("Berichte"));
    // Starts from a complete folder with no known earlier versions.
    berichte::vorlagenErgaenzen(ordner, {});
    auto schreiben = [&](const QString& name, const QByteArray& inhalt) {
      QFile f(ordner + QLatin1Char('/') + name);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(inhalt);
    };
    auto lesen = [&](const QString& datei) {
      QFile f(datei);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto sha = [](const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); };
    schreiben(QStringLiteral("Kontenplan.fr3"), "alte Fassung");
    schreiben(QStringLiteral("leer.fr3"), "meine Fassung");
    // Maps the hex SHA-256 of an earlier text to the template it belonged to. "meine Fassung" is
    // listed under Hauptbuch.fr3, not leer.fr3, so leer.fr3 still counts as changed.
    QMultiHash<QString, QString> frueher;
    frueher.insert(sha("alte Fassung"), QStringLiteral("Kontenplan.fr3"));
    frueher.insert(sha("meine Fassung"), QStringLiteral("Hauptbuch.fr3"));
    // Only the file whose hash is listed under its own name is replaced by the shipped text.
    QCOMPARE(berichte::vorlagenErgaenzen(ordner, frueher), QStringList{"Kontenplan.fr3"});
    QCOMPARE(lesen(ordner + QStringLiteral("/Kontenplan.fr3")), lesen(QStringLiteral(":/installation/Berichte/Kontenplan.fr3")));
    QCOMPARE(lesen(ordner + QStringLiteral("/leer.fr3")), QByteArray("meine Fassung"));
    // The renewed file now holds the current text, whose hash is not in frueher, so a second run
    // changes nothing.
    QVERIFY(berichte::vorlagenErgaenzen(ordner, frueher).isEmpty());
  }

  // Every shipped version is known, so that a later version can renew it.
  void fruehereFassungenVollstaendig() {
    for (const QString& name : berichte::mitgelieferteVorlagen()) {
      QFile f(QStringLiteral(":/installation/Berichte/") + name);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QString sha = QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
      // Each current shipped file must be listed under its own name; otherwise, once a later
      // release changes it, an unchanged copy would look edited and never be renewed.
      QVERIFY2(berichte::fruehereVorlagen().contains(sha, name),
               qPrintable(name + QStringLiteral(" fehlt in resources/vorlagen-frueher.txt: scripts/vorlagen-frueher.sh ausführen")));
    }
  }

  void startErgaenztVorlagen() {
    Umgebung u;
    u.gestartet();
    const QString ordner = u.dc->StringBerichtsPfad;
    // StringBerichtsPfad is used with the file name appended directly, so it ends in a separator.
    QVERIFY(QFile::remove(ordner + QStringLiteral("Kontenplan.fr3")));
    // A fresh form's FormCreate must put the missing template back.
    u.neu().FormCreate();
    QVERIFY(QFileInfo::exists(ordner + QStringLiteral("Kontenplan.fr3")));
  }

  void kontenplanBericht() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKontenplan(dc);
    const auto v = vorlageLaden(dc.StringBerichtsPfad + QStringLiteral("Kontenplan.fr3"), berichte::datensatzFelder());
    QVERIFY2(v.vorlage, qPrintable(v.fehler));
    auto konten = berichte::kontenplanQuelle(dc.db(), QStringLiteral("4711"), 2024);
    auto verein = berichte::vereinsdatenQuelle(dc.db(), QStringLiteral("4711"));
    const auto e = aufbereiten(*v.vorlage, {{QStringLiteral("Kontenplan"), konten.get()}, {QStringLiteral("Vereinsdaten"), verein.get()}},
                               QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
    QVERIFY2(e.seiten, qPrintable(e.fehler));
    const Seitenliste& l = *e.seiten;
    QCOMPARE(int(l.seiten.size()), 1);
    QCOMPARE(texteVon(l, BandArt::Seitenkopf),
             (QStringList{"Förderverein Grün & Weiß e.V.  (Vereinsnummer 4711, St.-Nr. 12/345/67890)", "Buchungsjahr 2024", "KONTENPLAN"}));
    // Trailing blanks in the group heads are stripped before comparing.
    QCOMPARE(texteVon(l, BandArt::Gruppenkopf).replaceInStrings(QRegularExpression(QStringLiteral("\\s+$")), QString()),
             (QStringList{"Finanzkonten (100–199)", "Sachkonten (200–998)", "Eröffnungsbilanzkonto (999)"}));
    // A group of one reads "1 Konto", singular.
    QCOMPARE(texteVon(l, BandArt::Gruppenfuss), (QStringList{"2 Konten", "3 Konten", "1 Konto"}));
    const QStringList daten = texteVon(l, BandArt::Daten);
    // The first row is account 100, its area printed as short and long form together.
    QCOMPARE(daten.mid(0, 4), (QStringList{"100", "Kasse", "F Finanzkonto", "eröffnet"}));
    // The texts made only of digits are the account numbers: ascending, and without 101 or 102.
    QCOMPARE(daten.filter(QRegularExpression(QStringLiteral("^\\d+$"))), (QStringList{"100", "120", "200", "264", "615", "999"}));
    QCOMPARE(texteVon(l, BandArt::Zusammenfassung), QStringList{"Anzahl der Konten: 6"});
    QCOMPARE(texteVon(l, BandArt::Seitenfuss), (QStringList{"erstellt am 14.01.2025 18:03", "Seite 1 von 1"}));
    // One outline entry for each of the three groups.
    QCOMPARE(l.gliederung.size(), size_t(3));
  }

  void leererKontenplan() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKontenplan(dc);
    const auto v = vorlageLaden(dc.StringBerichtsPfad + QStringLiteral("Kontenplan.fr3"), berichte::datensatzFelder());
    QVERIFY(v.vorlage);
    // No accounts exist for 1999, yet the report still gives one page with a count of 0.
    auto konten = berichte::kontenplanQuelle(dc.db(), QStringLiteral("4711"), 1999);
    auto verein = berichte::vereinsdatenQuelle(dc.db(), QStringLiteral("4711"));
    const auto e = aufbereiten(*v.vorlage, {{QStringLiteral("Kontenplan"), konten.get()}, {QStringLiteral("Vereinsdaten"), verein.get()}},
                               QDateTime(QDate(2025, 1, 14), QTime(18, 3)));
    QVERIFY2(e.seiten, qPrintable(e.fehler));
    QCOMPARE(int(e.seiten->seiten.size()), 1);
    QCOMPARE(texteVon(*e.seiten, BandArt::Zusammenfassung), QStringList{"Anzahl der Konten: 0"});
  }

  // Column types reach the engine typed: money exact in ten-thousandths, dates as dates.
  void spaltentypen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKontenplan(dc);
    BuchungZeile b = buchung(dc, 100, 200, -25.5, QDate(2024, 3, 5), QStringLiteral("Beitrag"));
    b.VEREINSNUMMER = QStringLiteral("4711");
    b.JAHR = 2024;
    // Money is held in ten-thousandths: -25.5 € × 10000 gives -255000.
    b.I_BETRAG = Geld::ausRoh(-255000);
    b.I_ANTEIL = 1.0f;
    tabellen::einfuegen(dc.db(), b);
    const QString sql = QStringLiteral("SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
    berichte::SqlQuelle quelle(dc.db(), sql, {QStringLiteral("4711"), 2024});
    const QStringList f = quelle.felder();
    QVERIFY(quelle.naechste());
    auto wert = [&](const char* feld) { return quelle.wert(int(f.indexOf(QString::fromLatin1(feld)))); };
    QCOMPARE(wert("BETRAG").art, Wert::Art::Geld);
    // BETRAG, set from -25.5 through buchung, arrives as the same exact raw -255000.
    QCOMPARE(wert("BETRAG").ganz, qint64(-255000));
    QCOMPARE(wert("I_BETRAG").ganz, qint64(-255000));
    QCOMPARE(wert("DATUM").art, Wert::Art::Datum);
    QCOMPARE(wert("DATUM").datum(), QDate(2024, 3, 5));
    QCOMPARE(wert("GEGENKONTONUMMER").art, Wert::Art::Ganz);
    QCOMPARE(wert("I_ANTEIL").art, Wert::Art::Zahl);
    QCOMPARE(wert("BEMERKUNG").art, Wert::Art::Text);
    // STORNOSCHLUESSEL was never set and reads as empty.
    QVERIFY(wert("STORNOSCHLUESSEL").istLeer());
    // Only the one booking matches club and year.
    QVERIFY(!quelle.naechste());

    // Only the fields the engine names are read, with the same types and values.
    berichte::SqlQuelle schmal(dc.db(), sql, {QStringLiteral("4711"), 2024});
    // The duplicate DATUM is dropped; the first-seen order is kept.
    schmal.felderWaehlen({QStringLiteral("DATUM"), QStringLiteral("BETRAG"), QStringLiteral("DATUM")});
    QCOMPARE(schmal.felder(), (QStringList{QStringLiteral("DATUM"), QStringLiteral("BETRAG")}));
    QVERIFY(schmal.naechste());
    QCOMPARE(schmal.wert(0).datum(), QDate(2024, 3, 5));
    QCOMPARE(schmal.wert(1).art, Wert::Art::Geld);
    QCOMPARE(schmal.wert(1).ganz, qint64(-255000));
    // A field the table lacks leaves every column for the engine to name the fault; a text
    // that is no column never reaches the statement.
    berichte::SqlQuelle fremd(dc.db(), sql, {QStringLiteral("4711"), 2024});
    // One name that is no column makes felderWaehlen keep the full list, equal to f. The quoted
    // text is not spliced into the SQL.
    fremd.felderWaehlen({QStringLiteral("BETRAG"), QStringLiteral("X\" FROM QELZV_VEREIN_STAMM --")});
    QCOMPARE(fremd.felder(), f);
  }

  void meldungFehlendeVorlage() {
    // The message names the file and the folder exactly as passed.
    QCOMPARE(berichte::vorlageFehltMeldung(QStringLiteral("Hauptbuch.fr3"), QStringLiteral("/daten/Berichte/")),
             QStringLiteral("Die Berichtsvorlage Hauptbuch.fr3 fehlt im Ordner /daten/Berichte/."));
  }
};

QTEST_MAIN(TestKontenplan)
#include "tst_kontenplan.moc"
