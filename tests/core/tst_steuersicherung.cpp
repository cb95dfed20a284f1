// Backup and restore carry the tax view: reserves with their entries (locked and reversed
// ones too), marked accounts, corrected limits and the opening carry-forward.
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "backup/Datensicherung.h"
#include "backup/Zusatzdatei.h"
#include "bookings/Buchungen.h"
#include "clubs/Vereine.h"
#include "steuer/Mittelverwendung.h"
#include "steuer/Ruecklagen.h"
#include "steuer/Steuerzahlen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::steuer;

namespace {
// Club number passed to every tax call; both the backing-up and the restoring installation
// register the club under it, so the restored rows are read back under the same value.
const QString V = QStringLiteral("4711");

// Registers the club for the year 2024, the year sichern fills and every restore asks for; a fresh
// installation must run this before Datenherstellen.
void registrieren(TForm_DataCon& dc) {
  dc.StringBenutzerName = QStringLiteral("Kassiererin");
  VereinRegistrieren(dc, {QStringLiteral("Sportfreunde Belvoro e.V."), V, QStringLiteral("2024"),
                          QStringLiteral("Vereine mit 4 Vereinsbereichen")});
}

// A club with a freie Rücklage, a project reserve formed, partly dissolved, locked and one
// entry reversed, marked accounts, a corrected limit and a carry-forward; backed up to `datei`.
void sichern(TForm_DataCon& dc, const QString& datei) {
  registrieren(dc);
  Kontoeroeffnung(dc, 110, QStringLiteral("Girokonto"), 1000.0);
  dc.IntegerAktFinKto = 110;
  dc.StringVerarbeitungsStatus = QStringLiteral("neu");
  // One ordinary booking in February 2024, so the year backed up holds entries besides the tax
  // data.
  BuchungSchreiben(dc, {QStringLiteral("1"), QStringLiteral("10.02.2024"), QStringLiteral("30000,00"), QStringLiteral("200"),
                        QStringLiteral("Mitgliedsbeiträge"), QStringLiteral("Beiträge"), {"100", "0", "0", "0"}});
  Ruecklage frei{0, 0, QStringLiteral("Freie Rücklage"), Ruecklageart::Frei, {}};
  Ruecklage projekt{0, 0, QStringLiteral("Flutlicht"), Ruecklageart::Projekt, QStringLiteral("Flutlichtanlage")};
  // Each tax call returns an empty string on success. The reserve keys are read from frei and
  // projekt afterwards, so the call must fill them in on the objects passed.
  QCOMPARE(ruecklageSpeichern(dc, V, frei), QString());
  QCOMPARE(ruecklageSpeichern(dc, V, projekt), QString());
  Bewegung f{0, 0, frei.schluessel, QDate(2024, 12, 31), 10000000, QStringLiteral("Bildung"), {}, {}};
  QCOMPARE(bewegungErfassen(dc, V, f), QString());
  Bewegung p{0, 0, projekt.schluessel, QDate(2024, 3, 1), 50000000, QStringLiteral("Bildung"), QStringLiteral("Anlage kaufen"),
             QStringLiteral("bis 2026")};
  QCOMPARE(bewegungErfassen(dc, V, p), QString());
  // A partial dissolution of 20000000 from the 50000000 formed. It is reversed below, so the
  // project reserve ends back at 50000000, the value inNeueInstallation checks after the restore.
  Bewegung a{0, 0, projekt.schluessel, QDate(2024, 9, 1), -20000000, QStringLiteral("Teil aufgelöst"), {}, {}};
  QCOMPARE(bewegungErfassen(dc, V, a), QString());
  // Locks the entries before the reversal, so the backup holds a locked entry, a reversed one and
  // a storno link at the same time.
  Daten_Festschreiben(dc);
  QCOMPARE(bewegungZuruecknehmen(dc, a.schluessel), QString());
  kontoMarkieren(dc, V, 210, MarkeVermoegen, true);
  // A corrected limit with its note, and a carry-forward from 2023 into 2024; stand prints both,
  // so a value or note lost on restore shows up.
  QCOMPARE(grenzwertKorrigieren(dc, V, Grenze::Geschaeftsbetrieb, 2024, 500000000, QStringLiteral("Auskunft Beraterin")), QString());
  QCOMPARE(mittelvortragSpeichern(dc, V, 2024, {{2023, 40000000}}), QString());
  // Datensichern writes the backup and Dateikopieren copies it to datei; fremderVerweis finds the
  // tax data in the companion file that zusatzdatei::pfadZu derives from this name.
  Datensichern(dc);
  QVERIFY(Dateikopieren(dc, datei, false));
}

// Everything of the tax view as text, keys left out (they change on a restore).
QStringList stand(TForm_DataCon& dc) {
  QStringList l;
  // Keys differ between installations, so each movement prints its reserve's name instead of the
  // reserve key, and its storno link as the position of the reversed entry in the 2024 list.
  QHash<qint64, QString> namen;
  for (const Ruecklage& r : ruecklagen(dc, V)) {
    namen.insert(r.schluessel, r.bezeichnung);
    l << QStringLiteral("R %1 %2 %3 %4").arg(r.nummer).arg(r.bezeichnung).arg(int(r.art)).arg(r.zweck);
  }
  QHash<qint64, int> platz;
  const QList<Bewegung> b = bewegungen(dc, V, 2024);
  for (int i = 0; i < b.size(); ++i) platz.insert(b[i].schluessel, i);
  // A storno link prints -2 when the entry reverses nothing and -1 when the reversed entry is
  // missing from the list, so a link to a dropped entry still changes the text.
  for (const Bewegung& e : b)
    l << QStringLiteral("B %1 %2 %3 %4 %5 %6 storniert=%7 storno=%8 fest=%9")
             .arg(namen.value(e.ruecklage), e.datum.toString(Qt::ISODate))
             .arg(e.betrag)
             .arg(e.text, e.plan, e.zeitraum)
             .arg(e.storniert)
             .arg(e.stornoVon ? platz.value(e.stornoVon, -1) : -2)
             .arg(e.festgeschrieben);
  for (int k : markierteKonten(dc, V, MarkeVermoegen)) l << QStringLiteral("Konto %1").arg(k);
  const Grenzstand g = grenzwert(dc, V, Grenze::Geschaeftsbetrieb, 2024);
  l << QStringLiteral("Grenze %1 %2").arg(g.wert).arg(g.notiz);
  const QMap<int, qint64> m = mittelvortrag(dc, V, 2024);
  for (auto it = m.cbegin(); it != m.cend(); ++it) l << QStringLiteral("Vortrag %1 %2").arg(it.key()).arg(it.value());
  return l;
}
}  // namespace

// Each slot builds its own Umgebung, so the tests share no data.
class TestSteuersicherung : public QObject {
  Q_OBJECT
 private slots:
  void inNeueInstallation() {
    Umgebung alt;
    const QString datei = alt.tmp.filePath(QStringLiteral("Sicherung.ZVS"));
    sichern(alt.gestartet(), datei);
    const QStringList vorher = stand(*alt.dc);
    // Four movements: the two formations, the partial dissolution, and the entry its reversal
    // adds.
    QCOMPARE(vorher.filter(QStringLiteral("B ")).size(), 4);

    Umgebung neu;
    TForm_DataCon& dc = neu.gestartet();
    registrieren(dc);
    // Restores the year 2024 from the file; the first message must report success and is printed
    // if the check fails.
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QVERIFY2(neu.meldungen.texte.value(0).contains(QStringLiteral("erfolgreich")), qPrintable(neu.meldungen.texte.value(0)));
    // The whole tax view must match text for text, keys aside.
    QCOMPARE(stand(dc), vorher);
    // Money still does not move, and the restored reserve keeps its rules.
    QCOMPARE(ruecklagenstand(dc, ruecklagen(dc, V)[1].schluessel, {}), qint64(50000000));
  }

  // Restoring over itself replaces the year's entries; nothing is doubled.
  void zweimalZurueckladen() {
    Umgebung u;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    sichern(u.gestartet(), datei);
    const QStringList vorher = stand(*u.dc);
    // Two restores in a row into the same installation; a doubled reserve, movement or account
    // would make stand differ from the state before.
    QVERIFY(Datenherstellen(*u.dc, datei, 2024));
    QVERIFY(Datenherstellen(*u.dc, datei, 2024));
    QCOMPARE(stand(*u.dc), vorher);
  }

  // An entry naming no reserve of the file is refused before anything changes.
  void fremderVerweis() {
    Umgebung u;
    const QString datei = u.tmp.filePath(QStringLiteral("S.ZVS"));
    sichern(u.gestartet(), datei);
    // The tax data sit as JSON in the companion file of the backup; the first movement of 2024 is
    // pointed at reserve 999, which no reserve in the file has.
    const QString zvz = zusatzdatei::pfadZu(datei);
    QFile f(zvz);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    // The stored checksum is dropped before the edited object is packed again with
    // zusatzdatei::verpacken, so the expected message shows the refusal comes from the reference.
    o.remove(QStringLiteral("pruefsumme"));
    QJsonObject jahre = o.value(QStringLiteral("jahre")).toObject();
    QJsonObject j = jahre.value(QStringLiteral("2024")).toObject();
    QJsonArray e = j.value(QStringLiteral("ruecklagenbewegungen")).toArray();
    QJsonObject erste = e[0].toObject();
    erste.insert(QStringLiteral("RUECKLAGE"), 999);
    e[0] = erste;
    j.insert(QStringLiteral("ruecklagenbewegungen"), e);
    jahre.insert(QStringLiteral("2024"), j);
    o.insert(QStringLiteral("jahre"), jahre);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(zusatzdatei::verpacken(o));
    f.close();
    const QStringList vorher = stand(*u.dc);
    u.meldungen.texte.clear();
    // The restore must fail with that message, and stand must equal the state before, which holds
    // only if the check runs before any data are replaced.
    QVERIFY(!Datenherstellen(*u.dc, datei, 2024));
    QVERIFY2(u.meldungen.texte.join(QString()).contains(QStringLiteral("gehört zu keiner Rücklage")),
             qPrintable(u.meldungen.texte.join(QString())));
    QCOMPARE(stand(*u.dc), vorher);
  }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestSteuersicherung)
#include "tst_steuersicherung.moc"
