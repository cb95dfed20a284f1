/*
 * Tests the update path against a local TLS test server. The server's first answer line is
 * compared with the running version, giving 1 for newer, 2 for not newer and 3 for an unusable
 * answer; the query sends Basic credentials, and its settings come from key lines in Belvoro.ini.
 * A download first fetches a description signed with libsodium's crypto_sign and checks it against
 * the configured public key. It then compares package name, version, size and SHA-256 and streams
 * into a .part file; only a package that passes is kept, and updateUebergeben hands it to the
 * shell. The key pair m_schluessel signs every test description, and einstellungen puts its base64
 * public key into the settings.
 */
#include "../fixtures/update/UpdateTestServer.h"
#include "TestUmgebung.h"
#include "common/Codec1252.h"
#include "update/Update.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <sodium.h>

using namespace zv;
using namespace zv::test;

namespace {

// A fresh libsodium signing key pair per instance; each Schluesselpaar() made in a test is a
// different key, which the wrong-key cases rely on.
struct Schluesselpaar {
  QByteArray oeffentlich, geheim;
  Schluesselpaar() : oeffentlich(crypto_sign_PUBLICKEYBYTES, 0), geheim(crypto_sign_SECRETKEYBYTES, 0) {
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(oeffentlich.data()),
                        reinterpret_cast<unsigned char*>(geheim.data()));
  }
  // Public key as base64, the form UpdateEinstellungen::schluessel and signaturPruefen take.
  QString base64() const { return QString::fromLatin1(oeffentlich.toBase64()); }
  // Detached signature of crypto_sign_BYTES bytes over daten; the length out-parameter is nullptr
  // because that size is fixed.
  QByteArray signieren(const QByteArray& daten) const {
    QByteArray sig(crypto_sign_BYTES, 0);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(daten.constData()),
                         static_cast<unsigned long long>(daten.size()),
                         reinterpret_cast<const unsigned char*>(geheim.constData()));
    return sig;
  }
};

// 20000 bytes cycling through A to Z; the size matches the GROESSE=20000 line in the description
// beschreibungVon writes, which the grenze case replaces.
QByteArray paketInhalt() {
  QByteArray p;
  for (int i = 0; i < 20000; ++i) p += char('A' + i % 26);
  return p;
}

QByteArray dateiInhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Server path of the package; the description and its signature are served at this path with
// .beschreibung and .beschreibung.sig appended, as the route edits in download show.
const QByteArray PaketPfad = "/down/qel-belvoro_amd64.deb";

}  // namespace

// Each slot starts its own UpdateTestServer and, where needed, its own Umgebung; only m_schluessel
// is shared between slots.
class TestUpdate : public QObject {
  Q_OBJECT

  UpdateEinstellungen einstellungen(const UpdateTestServer& s) {
    // Settings pointing at the test server with user kunde, the test key and the server's
    // certificate. Tests then clear or replace single fields to produce each failure.
    UpdateEinstellungen e;
    e.updateHost = s.host();
    e.benutzer = QStringLiteral("kunde");
    // A password containing a colon: versionsabfrage expects kunde:geheim:wort unaltered in the
    // Basic header.
    e.passwort = QStringLiteral("geheim:wort");
    e.schluessel = m_schluessel.base64();
    // Trust for the test server's own certificate; clearing it is how the certificate cases make
    // the server untrusted.
    e.zusatzZertifikate = UpdateTestServer::zertifikat();
    return e;
  }

  Schluesselpaar m_schluessel;

 private slots:
  // libsodium must be initialised before the signature checks; a negative result means it cannot
  // be used.
  void initTestCase() { QVERIFY(sodium_init() >= 0); }

  void ersteZeile_data() {
    QTest::addColumn<QByteArray>("antwort");
    QTest::addColumn<int>("ergebnis");
    // Results against installed 3570: 1 newer, 2 not newer, 3 unusable answer. The expected values
    // follow a text comparison, not a numeric one: 10000 sorts before 3570, so it counts as not
    // newer.
    QTest::newRow("gleich") << QByteArray("3570") << 2;
    QTest::newRow("neuer") << QByteArray("3580\r\n") << 1;
    QTest::newRow("text 10000") << QByteArray("10000") << 2;
    QTest::newRow("leer") << QByteArray() << 3;
    // Only the first line counts. An empty first line gives 2, while an empty answer gives 3, and
    // a lone CR ends the line, so 3580\r3560 reads as 3580.
    QTest::newRow("erste zeile leer") << QByteArray("\r\n3580") << 2;
    QTest::newRow("nur CR") << QByteArray("3580\r3560") << 1;
    QTest::newRow("aelter mit rest") << QByteArray("3560\nAenderungen\n") << 2;
    // a version is digits only
    QTest::newRow("mit buchstabe") << QByteArray("3580x\r\n") << 3;
    QTest::newRow("mit leerzeichen") << QByteArray("3580 ") << 3;
    QTest::newRow("mit punkt") << QByteArray("3.580") << 3;
  }
  void ersteZeile() {
    QFETCH(QByteArray, antwort);
    QFETCH(int, ergebnis);
    QCOMPARE(versionVergleichen(antwort, QStringLiteral("3570")), ergebnis);
  }

  // The version query against the test server: every answer gives 1, 2 or 3, none hangs.
  void versionsabfrage_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("ort");  // Location of a redirect
    QTest::addColumn<int>("ergebnis");
    QTest::newRow("3570") << 200 << QByteArray("3570\r\n") << QByteArray() << 2;
    QTest::newRow("3580") << 200 << QByteArray("3580\r\n") << QByteArray() << 1;
    QTest::newRow("10000") << 200 << QByteArray("10000\r\n") << QByteArray() << 2;
    QTest::newRow("leer") << 200 << QByteArray() << QByteArray() << 3;
    QTest::newRow("401") << 401 << QByteArray("3580") << QByteArray() << 3;
    QTest::newRow("404") << 404 << QByteArray("3580") << QByteArray() << 3;
    QTest::newRow("500") << 500 << QByteArray("3580") << QByteArray() << 3;
    // 10 MB of digits with no line end must end in 3. A first line of 10000 fours still reads, and
    // as text it sorts after 3570, so it gives 1.
    QTest::newRow("10 MB ohne zeilenende") << 200 << QByteArray(10 * 1024 * 1024, '9') << QByteArray() << 3;
    QTest::newRow("erste zeile 10000 zeichen") << 200 << QByteArray(10000, '4') + "\r\n" << QByteArray() << 1;
    // A redirect to plain http must not lead to a result other than 3.
    QTest::newRow("umleitung auf http") << 302 << QByteArray() << QByteArray("http://127.0.0.1:1/ZVUpdate") << 3;
  }
  void versionsabfrage() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, ort);
    QFETCH(int, ergebnis);
    UpdateTestServer s;
    QVERIFY(s.starten());
    // A plain route: both numeric fields at -1 and the silent flag false, so the server answers at
    // once with the row's status and body.
    Route r{status, body, {}, -1, -1, false};
    if (!ort.isEmpty()) r.kopf << qMakePair(QByteArray("Location"), ort);
    // A 401 carries a Basic challenge, so the client sees a real authentication refusal and must
    // still give 3.
    if (status == 401) r.kopf << qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"x\""));
    s.routen.insert("/ZVUpdate", r);

    QCOMPARE(Updatepruefen(einstellungen(s), QStringLiteral("3570"), 20000), ergebnis);
    // Every row must reach the server, even those that give 3, so the request line and the
    // credentials of the first request can be checked.
    QVERIFY(!s.anfragen.isEmpty());
    // Basic authentication with the first request, inside TLS.
    QVERIFY(s.anfragen.first().startsWith("GET /ZVUpdate HTTP/1.1"));
    QVERIFY(s.anfragen.first().contains("Authorization: Basic " + QByteArray("kunde:geheim:wort").toBase64()));
  }

  void abfrageOhneAntwort_data() {
    QTest::addColumn<QString>("fall");
    QTest::newRow("server schweigt") << "stumm";
    QTest::newRow("fremdes zertifikat") << "zertifikat";
    QTest::newRow("kein server") << "tot";
    QTest::newRow("nicht eingerichtet") << "leer";
    QTest::newRow("ohne passwort") << "ohnePasswort";
    QTest::newRow("http mit passwort") << "http";
    QTest::newRow("host mit pfad") << "hostpfad";
  }
  void abfrageOhneAntwort() {
    QFETCH(QString, fall);
    UpdateTestServer s;
    QVERIFY(s.starten());
    // The last Route field makes the server silent only in the stumm case; the other cases must
    // fail before or without a usable answer.
    s.routen.insert("/ZVUpdate", Route{200, "3580\r\n", {}, -1, -1, fall == "stumm"});
    UpdateEinstellungen e = einstellungen(s);
    if (fall == "zertifikat") e.zusatzZertifikate.clear();
    if (fall == "tot") e.updateHost = QStringLiteral("127.0.0.1:1");
    // An empty UpdateEinstellungen stands for a query that is not set up.
    if (fall == "leer") e = UpdateEinstellungen{};
    if (fall == "ohnePasswort") e.passwort.clear();
    if (fall == "http") e.schema = QStringLiteral("http");
    // A host value carrying a path and a query must give 3 without sending credentials.
    if (fall == "hostpfad") e.updateHost = s.host() + QStringLiteral("/anders?x=");
    // Each case must give 3. The loop after it allows an Authorization header only for the silent
    // server, the trusted server that is actually asked.
    QCOMPARE(Updatepruefen(e, QStringLiteral("3570"), 500), 3);
    // Nothing of the credentials reached a server that is not trusted or not asked.
    for (const QByteArray& a : s.anfragen) QVERIFY(!a.contains("Authorization") || fall == "stumm");
  }

  void einstellungen_lesen_und_ergaenzen() {
    QStringList zeilen{"VERSION=3570", "DBCHARSET=UTF8", "UPDATE_HOST=update.example:8443",
                       "UPDATE_PASSWORT= mit Leerzeichen ", "HOMEPAGE=www.example.de", "EIGEN=1"};
    // Missing keys are appended after the existing lines with their defaults. Existing lines keep
    // their text and order, including an unknown key such as EIGEN.
    updateEinstellungenErgaenzen(zeilen);
    // What was there stays as it was, in its place; the missing keys follow.
    QCOMPARE(zeilen.mid(0, 6), (QStringList{"VERSION=3570", "DBCHARSET=UTF8", "UPDATE_HOST=update.example:8443",
                                            "UPDATE_PASSWORT= mit Leerzeichen ", "HOMEPAGE=www.example.de",
                                            "EIGEN=1"}));
    QCOMPARE(zeilen.mid(6), (QStringList{"UPDATE_SCHEMA=https", "UPDATE_BENUTZER=", "DOWNLOAD_HOST=",
                                         "DOWNLOAD_PFAD=/down/qel-belvoro_amd64.deb", "UPDATE_SCHLUESSEL="}));
    // A second pass adds nothing, so the call can run at every start without growing the file.
    QStringList nochmal = zeilen;
    updateEinstellungenErgaenzen(nochmal);
    QCOMPARE(nochmal, zeilen);

    const UpdateEinstellungen e = UpdateEinstellungen::aus(zeilen);
    QCOMPARE(e.schema, QStringLiteral("https"));
    QCOMPARE(e.updateHost, QStringLiteral("update.example:8443"));
    // Values are taken as written, including the leading and trailing spaces of the password.
    QCOMPARE(e.passwort, QStringLiteral(" mit Leerzeichen "));
    QCOMPARE(e.homepage, QStringLiteral("www.example.de"));
    QCOMPARE(e.downloadPfad, QStringLiteral("/down/qel-belvoro_amd64.deb"));
    // DOWNLOAD_HOST is empty here too, and the package path default equals PaketPfad.
    QVERIFY(!e.abfrageEingerichtet());  // no user name
  }

  // The data module reads the settings from Belvoro.ini beside the database.
  void abfrageUeberDatenmodul() {
    UpdateTestServer s;
    QVERIFY(s.starten());
    s.routen.insert("/ZVUpdate", Route{200, "3571\r\n", {}, -1, -1, false});
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // A fresh installation gives 3 without contacting any server, as the empty request list shows.
    QCOMPARE(Updatepruefen(dc, 500), 3);  // a fresh installation has no server
    QVERIFY(s.anfragen.isEmpty());

    const QString ini = u.daten() + "/Belvoro.ini";
    TextFileResult t = readLines1252(ini);
    QVERIFY(t.ok);
    // The fresh Belvoro.ini already holds these keys with empty values, so the values are appended
    // to them; the certificate line is added as a new line.
    for (QString& z : t.lines) {
      if (z.startsWith("UPDATE_HOST=")) z += s.host();
      if (z.startsWith("UPDATE_BENUTZER=")) z += "kunde";
      if (z.startsWith("UPDATE_PASSWORT=")) z += "geheim";
    }
    t.lines << "UPDATE_ZERTIFIKAT=" + UpdateTestServer::fixtur("test_server.pem");
    QVERIFY(writeLines1252(ini, t.lines));
    // 3571 is newer than the running version, so the check through the data module gives 1.
    QCOMPARE(Updatepruefen(dc, 20000), 1);
    // A later start keeps what the user entered.
    u.gestartet();
    // After the restart above, the host entered is still there and no message was raised.
    QVERIFY(readLines1252(ini).lines.contains("UPDATE_HOST=" + s.host()));
    QVERIFY(u.meldungen.texte.isEmpty());
  }

  void signatur_data() {
    QTest::addColumn<QString>("fall");
    QTest::addColumn<bool>("gut");
    QTest::newRow("gut") << "gut" << true;
    QTest::newRow("gut base64") << "base64" << true;
    QTest::newRow("veraendert") << "veraendert" << false;
    QTest::newRow("falscher schluessel") << "schluessel" << false;
    QTest::newRow("schluessel kaputt") << "kaputt" << false;
    QTest::newRow("signatur leer") << "leer" << false;
  }
  void signatur() {
    QFETCH(QString, fall);
    QFETCH(bool, gut);
    QByteArray daten = paketInhalt();
    QByteArray sig = m_schluessel.signieren(daten);
    QString schluessel = m_schluessel.base64();
    // A base64 signature with a trailing newline must be accepted like the raw bytes.
    if (fall == "base64") sig = sig.toBase64() + "\n";
    if (fall == "veraendert") daten[100] = 'x';
    if (fall == "schluessel") schluessel = Schluesselpaar().base64();
    // A key that is not a valid public key must give false with a cause.
    if (fall == "kaputt") schluessel = "abc";
    if (fall == "leer") sig.clear();
    QString ursache;
    QCOMPARE(signaturPruefen(daten, sig, schluessel, &ursache), gut);
    // ursache is filled exactly when the check fails.
    QCOMPARE(ursache.isEmpty(), gut);
  }

  // The download: only a package whose signed description verifies, names it, is newer
  // than the running version and matches its size and SHA-256 is kept under its name and
  // handed to the system.
  void download_data() {
    QTest::addColumn<QString>("fall");
    QTest::addColumn<bool>("gut");
    QTest::addColumn<QString>("ursache");
    const QString beschreibung = QStringLiteral("Die signierte Beschreibung des Updates fehlt oder ist unlesbar.");
    const QString zuGross = QStringLiteral("Die Datei des Updates ist zu groß.");
    QTest::newRow("gut") << "gut" << true << "";
    QTest::newRow("alte datei ersetzt") << "alt" << true << "";
    QTest::newRow("veraendertes paket") << "veraendert" << false
                                        << "Die Datei des Updates stimmt nicht mit ihrer signierten Beschreibung überein, "
                                           "das Update wurde verworfen.";
    QTest::newRow("falscher schluessel") << "schluessel" << false
                                         << "Die Signatur des Updates stimmt nicht, das Update wurde verworfen.";
    QTest::newRow("signatur fehlt") << "ohneSignatur" << false << "Die Signatur des Updates fehlt oder ist unlesbar.";
    QTest::newRow("beschreibung fehlt") << "ohneBeschreibung" << false << beschreibung;
    QTest::newRow("nur die signatur des pakets") << "paketsignatur" << false << beschreibung;
    QTest::newRow("beschreibung unlesbar") << "unlesbar" << false << beschreibung;
    QTest::newRow("aelteres paket") << "3560" << false
                                    << "Das angebotene Update (Version 3560) ist nicht neuer als die installierte "
                                       "Version 3570, es wurde nicht installiert.";
    QTest::newRow("gleiche version") << "3570" << false
                                     << "Das angebotene Update (Version 3570) ist nicht neuer als die installierte "
                                        "Version 3570, es wurde nicht installiert.";
    QTest::newRow("anderes paket") << "anderesPaket" << false
                                   << "Die signierte Beschreibung gehört zu einem anderen Paket, das Update wurde verworfen.";
    QTest::newRow("paket fehlt") << "ohnePaket" << false << "Der Server hat mit dem Fehler 404 geantwortet.";
    QTest::newRow("abgeschnitten") << "abgeschnitten" << false
                                   << "Der Server hat die Verbindung vorzeitig beendet.";
    QTest::newRow("stockt") << "stockt" << false << "Der Server hat zu lange nicht geantwortet.";
    // never stalls, but a byte now and then: each transfer ends after its total time
    const QString zuLangsam = QStringLiteral("Die Übertragung hat zu lange gedauert; der Server liefert zu langsam.");
    QTest::newRow("beschreibung tropft") << "beschreibungTropft" << false << zuLangsam;
    QTest::newRow("paket tropft") << "paketTropft" << false << zuLangsam;
    QTest::newRow("2 GiB angekuendigt") << "riesig" << false << zuGross;
    QTest::newRow("mehr als beschrieben") << "mehr" << false << zuGross;
    QTest::newRow("beschreibung ueber der grenze") << "grenze" << false << zuGross;
    QTest::newRow("fremdes zertifikat") << "zertifikat" << false
                                        << "Das Zertifikat des Servers konnte nicht bestätigt werden.";
    QTest::newRow("umleitung auf http") << "umleitung" << false
                                        << "Der Server hat auf eine nicht sichere Adresse umgeleitet.";
    QTest::newRow("nicht eingerichtet") << "leer" << false << "Es ist kein Update-Server eingerichtet.";
  }
  // Runs one UpdateDownload per row and then updateUebergeben. It checks file, signals, shell
  // call, token and message on success, or their absence on failure.
  void download() {
    QFETCH(QString, fall);
    QFETCH(bool, gut);
    QFETCH(QString, ursache);
    UpdateTestServer s;
    QVERIFY(s.starten());
    const QByteArray paket = paketInhalt();
    // geliefert is what the server sends, while paket stays what the description describes. So
    // veraendert breaks the SHA-256 check, and mehr sends 30000 bytes against GROESSE 20000.
    QByteArray geliefert = paket;
    if (fall == "veraendert") geliefert[5000] = '!';
    if (fall == "mehr") geliefert += QByteArray(10000, 'x');
    Route p{200, geliefert, {}, -1, -1, false};
    if (fall == "abgeschnitten") p.schliessenNach = 7000;
    if (fall == "stockt") p.stockenNach = 7000;
    // announced far beyond the description, then the server stalls: refused at once
    if (fall == "riesig") p = Route{200, geliefert, {}, 7000, -1, false, qint64(2) << 30};
    if (fall == "mehr") p.angekuendigt = -2;
    if (fall == "paketTropft") p.tropfenMs = 50;
    if (fall == "umleitung") p = Route{302, {}, {{"Location", "http://127.0.0.1:1/down/x.deb"}}, -1, -1, false};
    if (fall != "ohnePaket") s.routen.insert(PaketPfad, p);
    QString version = QStringLiteral("3580");
    if (fall == "3560" || fall == "3570") version = fall;
    // anderesPaket signs a description for another package name. The rows 3560 and 3570 sign a
    // description of the same bytes at that version.
    QByteArray text = beschreibungVon(paket, version, fall == "anderesPaket" ? QStringLiteral("qel-belvoro_arm64.deb") : UpdatePaket);
    if (fall == "unlesbar") text = "PAKET=" + UpdatePaket.toUtf8() + "\nVERSION=3580\n";
    // GROESSE one above UpdateDownload::HoechstGroesse must be refused from the description alone,
    // before the package is requested.
    if (fall == "grenze") text.replace("GROESSE=20000", "GROESSE=" + QByteArray::number(UpdateDownload::HoechstGroesse + 1));
    // paketsignatur offers only a signature of the package itself at .sig and no description,
    // which counts as a missing description.
    if (fall == "paketsignatur") s.routen.insert(PaketPfad + ".sig", Route{200, m_schluessel.signieren(paket), {}, -1, -1, false});
    else if (fall != "ohneBeschreibung") beschreibungAnbieten(s, PaketPfad, text, m_schluessel.geheim);
    // beschreibungAnbieten registers the description and its .sig route; removing the latter
    // leaves a description without a signature.
    if (fall == "ohneSignatur") s.routen.remove(PaketPfad + ".beschreibung.sig");
    if (fall == "beschreibungTropft") s.routen[PaketPfad + ".beschreibung"].tropfenMs = 50;

    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    // UpdateDownload stores the package in the data folder. The alt row first puts another file
    // under the package name there, which a good download must replace.
    const QString ordner = dc.datenbankOrdner();
    if (fall == "alt") {
      QFile alt(ordner + UpdatePaket);
      QVERIFY(alt.open(QIODevice::WriteOnly));
      alt.write("ALTES PAKET");
    }
    UpdateEinstellungen e = einstellungen(s);
    if (fall == "schluessel") e.schluessel = Schluesselpaar().base64();
    if (fall == "zertifikat") e.zusatzZertifikate.clear();
    if (fall == "leer") e = UpdateEinstellungen{};
    // A marker value that only a handed-over update may change.
    dc.StringAbbruchSteuerung = QStringLiteral("vorher");

    UpdateDownload d(e, ordner, QStringLiteral("3570"));
    // Only the stalling server should run into the time limit, however slow the machine.
    d.stillstandMs = fall == "stockt" ? 300 : 60000;
    // The total time of a transfer: 3 s plus 1 s per 4 KB; a trickling server needs far longer.
    if (fall.endsWith("Tropft")) {
      // With 3 s plus 4096 bytes per second, the 20000-byte package gets about 3 + 20000/4096 ≈
      // 7.9 s. At one byte every 50 ms it would need about 1000 s.
      d.fristGrundMs = 3000;
      d.mindestBytesProSekunde = 4096;
    }
    QSignalSpy begonnen(&d, &UpdateDownload::begonnen);
    QSignalSpy fortschritt(&d, &UpdateDownload::fortschritt);
    QSignalSpy beendet(&d, &UpdateDownload::beendet);
    d.start();
    // beendet may already have fired during start, so its count is checked before waiting up to 30
    // s.
    QVERIFY(beendet.count() == 1 || beendet.wait(30000));
    QCOMPARE(d.ok(), gut);
    QCOMPARE(d.ursache(), ursache);
    // No partial file remains in any case.
    QVERIFY(!QFile::exists(d.paket() + ".part"));
    if (fall == "riesig") QVERIFY(fortschritt.isEmpty());
    // nothing of a refused version is fetched
    if (fall == "3560" || fall == "anderesPaket" || fall == "grenze")
      for (const QByteArray& a : s.anfragen) QVERIFY(!a.startsWith("GET " + PaketPfad + " "));

    // updateUebergeben gives the same outcome as the download. On success it starts the package
    // through the shell and sets the token that ends the program; on failure it shows the cause.
    QCOMPARE(updateUebergeben(dc, d, QStringLiteral("www.example.de")), gut);
    if (gut) {
      QCOMPARE(dateiInhalt(d.paket()), paket);
      QCOMPARE(begonnen.count(), 1);
      // begonnen reports the described size of 20000 exactly once, and the last fortschritt
      // reaches the same number.
      QCOMPARE(begonnen.first().first().toLongLong(), paket.size());
      QCOMPARE(fortschritt.last().first().toLongLong(), paket.size());
      QCOMPARE(u.shell.aufrufe, QStringList{d.paket()});
      QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("System_Update_Programm_Beenden"));
      QCOMPARE(u.meldungen.texte,
               QStringList{"Der Belvoro wird nun geschlossen, und die Installation des Updates gestartet.\r\r"
                           "Es kann vorkommen, dass Ihr Virenscanner oder Ihre Firewall die automatische "
                           "Installation des Updates verhindert. Sollte dies der Fall sein, können Sie das Update "
                           "auch direkt aus dem Downloadbereich unserer Homepage (www.example.de) herunterladen."});
    } else {
      // Nothing is kept and nothing is started.
      QVERIFY(!QFile::exists(d.paket()));
      QVERIFY(u.shell.aufrufe.isEmpty());
      QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("vorher"));
      QCOMPARE(u.meldungen.texte,
               QStringList{"Das Update konnte nicht heruntergeladen werden, bitte versuchen Sie es erneut\r" + ursache});
    }
  }

  // Links left in the data folder under the names of the download: the partial file never
  // goes through one, and the finished package replaces a link instead of writing into
  // what it points to.
  void downloadNichtDurchVerweise_data() {
    QTest::addColumn<bool>("gut");
    QTest::newRow("signatur stimmt") << true;
    QTest::newRow("signatur stimmt nicht") << false;
  }
  void downloadNichtDurchVerweise() {
    QFETCH(bool, gut);
    UpdateTestServer s;
    QVERIFY(s.starten());
    const QByteArray paket = paketInhalt();
    s.routen.insert(PaketPfad, Route{200, paket, {}, -1, -1, false});
    // The description is signed with m_schluessel only when gut; otherwise it is signed with a
    // fresh key, which fails verification.
    beschreibungAnbieten(s, PaketPfad, beschreibungVon(paket, QStringLiteral("3580")),
                         gut ? m_schluessel.geheim : Schluesselpaar().geheim);
    QTemporaryDir ordner;
    const QString dir = ordner.path() + QLatin1Char('/');
    // Content standing in for user data behind the links; both targets must still hold it after
    // the download, whatever the outcome.
    const QByteArray unberuehrt = "Kassenbuch des Vereins, nicht überschreiben";
    for (const char* name : {"ziel_part.txt", "ziel_paket.txt"}) {
      QFile f(dir + QLatin1String(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(unberuehrt);
    }
    // Links under the .part name and the package name, pointing at the two targets.
    QVERIFY(QFile::link(dir + "ziel_part.txt", dir + UpdatePaket + ".part"));
    QVERIFY(QFile::link(dir + "ziel_paket.txt", dir + UpdatePaket));

    UpdateDownload d(einstellungen(s), dir, QStringLiteral("3570"));
    d.stillstandMs = 60000;
    QSignalSpy beendet(&d, &UpdateDownload::beendet);
    d.start();
    QVERIFY(beendet.count() == 1 || beendet.wait(30000));
    QCOMPARE(d.ok(), gut);
    QCOMPARE(dateiInhalt(dir + "ziel_part.txt"), unberuehrt);
    QCOMPARE(dateiInhalt(dir + "ziel_paket.txt"), unberuehrt);
    // Afterwards neither name may be a link: the .part name is gone, and the package name is
    // either a regular file or absent.
    QVERIFY(!QFileInfo(dir + UpdatePaket + ".part").isSymLink());
    QVERIFY(!QFileInfo::exists(dir + UpdatePaket + ".part"));
    QVERIFY(!QFileInfo(d.paket()).isSymLink());
    if (gut) QCOMPARE(dateiInhalt(d.paket()), paket);
    else QVERIFY(!QFileInfo::exists(d.paket()));
  }

  void beschreibungLesen_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("gut");
    // 64 hex digits a decode to 32 bytes of 0xaa, which the good row checks.
    const QByteArray summe = QByteArray(64, 'a');
    const QByteArray gut = "PAKET=qel-belvoro_amd64.deb\nVERSION=3580\nGROESSE=20000\nSHA256=" + summe + "\n";
    QTest::newRow("gut") << gut << true;
    QTest::newRow("mit CR LF") << QByteArray(gut).replace("\n", "\r\n") << true;
    QTest::newRow("leer") << QByteArray() << false;
    QTest::newRow("ohne Prüfsumme") << QByteArray(gut).replace("SHA256=" + summe + "\n", "") << false;
    QTest::newRow("Prüfsumme zu kurz") << QByteArray(gut).replace(summe, summe.left(62)) << false;
    QTest::newRow("Prüfsumme kein Hex") << QByteArray(gut).replace(summe, QByteArray(64, 'z')) << false;
    // Five-digit and lettered versions are refused, as are a size of zero, a negative size and one
    // beyond the range of qint64.
    QTest::newRow("Version fünfstellig") << QByteArray(gut).replace("3580", "10000") << false;
    QTest::newRow("Version mit Buchstaben") << QByteArray(gut).replace("3580", "35a0") << false;
    QTest::newRow("Größe null") << QByteArray(gut).replace("20000", "0") << false;
    QTest::newRow("Größe negativ") << QByteArray(gut).replace("20000", "-5") << false;
    QTest::newRow("Größe riesig") << QByteArray(gut).replace("20000", "99999999999999999999999") << false;
    // A repeated key or an unknown key makes the whole description invalid.
    QTest::newRow("Zeile doppelt") << gut + "VERSION=3590\n" << false;
    QTest::newRow("unbekannte Zeile") << gut + "BEFEHL=rm\n" << false;
  }
  void beschreibungLesen() {
    QFETCH(QByteArray, text);
    QFETCH(bool, gut);
    const auto b = zv::beschreibungLesen(text);
    QCOMPARE(b.has_value(), gut);
    if (gut) {
      QCOMPARE(b->paket, UpdatePaket);
      QCOMPARE(b->version, QStringLiteral("3580"));
      QCOMPARE(b->groesse, qint64(20000));
      QCOMPARE(b->sha256, QByteArray(32, char(0xaa)));
      // alsText must read back into a description that writes the same text again.
      QCOMPARE(zv::beschreibungLesen(b->alsText())->alsText(), b->alsText());
    }
  }

  // What the publisher's script writes is what the program accepts.
  void skriptSigniert() {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) QSKIP("openssl fehlt");
    QTemporaryDir d;
    const QString skript = QStringLiteral(ZV_FIXTURES "/../../scripts/sign-update.sh");
    // Runs the script in the temporary folder and returns its standard output, or an empty string
    // on a non-zero exit, so isEmpty means the script refused.
    auto lauf = [&](const QStringList& args) {
      QProcess p;
      p.setWorkingDirectory(d.path());
      p.start(skript, args);
      p.waitForFinished(60000);
      return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
    };
    // The public key is the part after the first = of the printed line.
    const QString schluessel = lauf({"schluessel", "k.pem"}).trimmed().section(QLatin1Char('='), 1);
    QVERIFY(!schluessel.isEmpty());
    const QByteArray paket = paketInhalt();
    QFile f(d.filePath(UpdatePaket));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(paket);
    f.close();
    QVERIFY(!lauf({"signieren", "k.pem", UpdatePaket, "3580"}).isEmpty());
    // A three-digit version is refused by the script as well.
    QVERIFY(lauf({"signieren", "k.pem", UpdatePaket, "358"}).isEmpty());
    const QByteArray text = dateiInhalt(d.filePath(UpdatePaket + ".beschreibung"));
    QVERIFY(signaturPruefen(text, dateiInhalt(d.filePath(UpdatePaket + ".beschreibung.sig")), schluessel));
    // The script's description equals what beschreibungVon writes byte for byte, and its signature
    // verifies with the printed key.
    QCOMPARE(text, beschreibungVon(paket, QStringLiteral("3580")));
  }

  void downloadAbbrechen() {
    UpdateTestServer s;
    QVERIFY(s.starten());
    const QByteArray paket = paketInhalt();
    // The server sends 5000 bytes and then goes no further, so the download keeps running until it
    // is cancelled.
    s.routen.insert(PaketPfad, Route{200, paket, {}, 5000, -1, false});
    beschreibungAnbieten(s, PaketPfad, beschreibungVon(paket, QStringLiteral("3580")), m_schluessel.geheim);
    QTemporaryDir ordner;
    UpdateDownload d(einstellungen(s), ordner.path(), QStringLiteral("3570"));
    QSignalSpy fortschritt(&d, &UpdateDownload::fortschritt);
    QSignalSpy beendet(&d, &UpdateDownload::beendet);
    d.start();
    QTRY_VERIFY_WITH_TIMEOUT(!fortschritt.isEmpty() && fortschritt.last().first().toLongLong() == 5000, 20000);
    QVERIFY(d.laeuft());
    // what arrived is on disk already, not held in memory
    QCOMPARE(QFileInfo(ordner.path() + QLatin1Char('/') + UpdatePaket + ".part").size(), 5000);
    // Cancelling must end with beendet, a cause and an empty folder, without even the 5000-byte
    // .part.
    d.abbrechen();
    QTRY_COMPARE(beendet.count(), 1);
    QVERIFY(!d.ok());
    QCOMPARE(d.ursache(), QStringLiteral("Der Download wurde abgebrochen."));
    QVERIFY(QDir(ordner.path()).isEmpty());
  }

  // Start-up and command: which message each result gives, and when the offer is shown.
  void ablauf_data() {
    QTest::addColumn<QString>("server");  // "" = none set up
    QTest::addColumn<bool>("beimStart");
    QTest::addColumn<bool>("angebot");
    QTest::addColumn<QString>("meldung");
    // Expected messages come from the same functions the program uses, so the rows test which
    // message appears, not its wording.
    const QString nichtEingerichtet = meldungNichtEingerichtet();
    QTest::newRow("start nicht eingerichtet") << "" << true << false << "";
    QTest::newRow("befehl nicht eingerichtet") << "" << false << false << nichtEingerichtet;
    QTest::newRow("start gleich") << "3570" << true << false << "";
    QTest::newRow("befehl gleich") << "3570" << false << false << meldungKeinUpdate();
    QTest::newRow("start neuer") << "3580" << true << true << "";
    QTest::newRow("befehl neuer") << "3580" << false << true << "";
    QTest::newRow("start tot") << "tot" << true << false << meldungStartOhneVerbindung();
    QTest::newRow("befehl tot") << "tot" << false << false << meldungMenueOhneVerbindung("www.example.de");
    // Plain http is a setting to mend, not a dead connection.
    QTest::newRow("start http") << "http" << true << false << "";
    QTest::newRow("befehl http") << "http" << false << false << meldungNurHttps("http");
  }
  void ablauf() {
    QFETCH(QString, server);
    QFETCH(bool, beimStart);
    QFETCH(bool, angebot);
    QFETCH(QString, meldung);
    UpdateTestServer s;
    QVERIFY(s.starten());
    s.routen.insert("/ZVUpdate", Route{200, server.toLatin1() + "\r\n", {}, -1, -1, false});
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    if (!server.isEmpty()) {
      // The settings are appended to the ini the start wrote.
      QStringList zeilen = readLines1252(u.daten() + "/Belvoro.ini").lines;
      if (server == "http") zeilen << "UPDATE_SCHEMA=http";
      zeilen << "UPDATE_HOST=" + (server == "tot" ? QStringLiteral("127.0.0.1:1") : s.host()) << "UPDATE_BENUTZER=kunde"
             << "UPDATE_PASSWORT=geheim" << "HOMEPAGE=www.example.de"
             << "UPDATE_ZERTIFIKAT=" + UpdateTestServer::fixtur("test_server.pem");
      QVERIFY(writeLines1252(u.daten() + "/Belvoro.ini", zeilen));
    }
    int gezeigt = 0;
    // Returns false as long as the offer callback does not end the program; gezeigt counts how
    // often the offer was shown.
    QVERIFY(!updatepruefungAblauf(dc, beimStart, [&] { ++gezeigt; }));
    QCOMPARE(gezeigt, angebot ? 1 : 0);
    QCOMPARE(u.meldungen.texte, meldung.isEmpty() ? QStringList() : QStringList{meldung});
    // The offer that hands the update over ends the program.
    if (angebot)
      QVERIFY(updatepruefungAblauf(dc, beimStart, [&] { dc.StringAbbruchSteuerung = TokenUpdateProgrammBeenden; }));
  }

  void texte() {
    // The exact wording shown when the menu check finds no connection, with the homepage inserted.
    QCOMPARE(meldungMenueOhneVerbindung(QStringLiteral("www.example.de")),
             QStringLiteral("Es konnte keine Internetverbindung zur Updateprüfung hergestellt werden.\r\r"
                            "Bitte prüfen Sie im Downloadbereich unserer Homepage (www.example.de), ob ein neues "
                            "Update vorliegt und laden Sie dieses dann ggf. über die Homepage herunter."));
    // No address set: no reference to a homepage the user cannot find.
    for (const QString& text : {meldungMenueOhneVerbindung({}), meldungDownloadErfolg({})})
      QVERIFY2(!text.contains("Homepage"), qPrintable(text));
    // The http message names the scheme given and says that only https is accepted.
    QVERIFY(meldungNurHttps("http").contains("nur https"));
    QCOMPARE(meldungKeinUpdate(), QStringLiteral("Es wurde eine Updateprüfung durchgeführt.\r\r"
                                                 "Es liegt kein neues Update für den QEL Belvoro vor."));
  }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
