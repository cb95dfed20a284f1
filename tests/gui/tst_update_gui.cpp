// The update check at start-up and by command, the offer dialog, the download with its
// progress bar and "Abbrechen", against the https test server.
#include "../fixtures/update/UpdateTestServer.h"
#include "SkriptMaster.h"
#include "common/Codec1252.h"
#include "gui/common/MenueButton.h"
#include "gui/update/Unit_System_Update.h"
#include "gui/update/Updateeinstellungen.h"
#include "update/Update.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTimer>
#include <sodium.h>

using namespace zv;
using namespace zv::test;

namespace {

// The club number is used both when creating the club and in the queued login answer.
const QString Nummer = QStringLiteral("500001");
// The name recorded in master.gezeigt when the update dialog is shown.
const QString UpdateDialog = QStringLiteral("TForm_System_Update");
const QByteArray PaketPfad = "/down/qel-belvoro_amd64.deb";

// 20000 bytes cycling through a–z. The size is what the progress bar's maximum must reach, and the
// 8000-byte stall used below lies inside it.
QByteArray paketInhalt() {
  QByteArray p;
  for (int i = 0; i < 20000; ++i) p += char('a' + i % 26);
  return p;
}

// A club with one booking; the update server answers with `version`.
struct MitServer : Programm<> {
  UpdateTestServer server;
  // A fresh Ed25519 key pair per fixture. The secret key signs the package description, and the
  // public key goes into Belvoro.ini for the program to check it.
  QByteArray oeffentlich = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
  QByteArray geheim = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

  explicit MitServer(const QByteArray& version, bool eingerichtet = true) {
    // libsodium must be initialised before crypto_sign_keypair. A negative result aborts the test
    // run.
    if (sodium_init() < 0) qFatal("libsodium");
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(oeffentlich.data()),
                        reinterpret_cast<unsigned char*>(geheim.data()));
    if (!server.starten()) qFatal("Testserver");
    versionSetzen(version);
    // -1 serves the full package without stalling.
    paketSetzen(-1);
    vereinAnlegen(dc(), QStringLiteral("Sport & Spiel e.V."), Nummer, true);
    // Without eingerichtet the ini keeps its shipped values, which the tests treat as having no
    // update server.
    if (eingerichtet) {
      const QString ini = dc().datenbankOrdner() + QStringLiteral("Belvoro.ini");
      QStringList zeilen;
      // Only keys already present are rewritten, in place, keeping the line order. The key is the
      // text before the first '='. A missing key is not added.
      for (const QString& z : readLines1252(ini).lines) {
        const QString k = z.section(QLatin1Char('='), 0, 0);
        if (k == "UPDATE_HOST") zeilen << k + "=" + server.host();
        else if (k == "UPDATE_BENUTZER") zeilen << k + "=kunde";
        else if (k == "UPDATE_PASSWORT") zeilen << k + "=geheim";
        else if (k == "UPDATE_SCHLUESSEL") zeilen << k + "=" + QString::fromLatin1(oeffentlich.toBase64());
        else if (k == "HOMEPAGE") zeilen << k + "=www.example.de";
        else zeilen << z;
      }
      // Always appended, so the program accepts the test server's TLS certificate.
      zeilen << "UPDATE_ZERTIFIKAT=" + UpdateTestServer::fixtur("test_server.pem");
      if (!writeLines1252(ini, zeilen)) qFatal("Belvoro.ini");
    }
  }
  void versionSetzen(const QByteArray& version) {
    // The version route answers the bare version number followed by CRLF.
    server.routen.insert("/ZVUpdate", Route{200, version + "\r\n", {}, -1, -1, false});
  }
  // stocken >= 0: the package stalls after that many bytes.
  void paketSetzen(qint64 stocken) {
    const QByteArray p = paketInhalt();
    server.routen.insert(PaketPfad, Route{200, p, {}, stocken, -1, false});
    // Publishes a description of the package, signed with the secret key, that announces version
    // 3580.
    beschreibungAnbieten(server, PaketPfad, beschreibungVon(p, QStringLiteral("3580")), geheim);
  }
  void starten() {
    // Queues the login answer before the start sequence asks for it.
    master.antworten << laden(Nummer, QStringLiteral("Kassenwart"));
    Programm<>::starten();
  }
  // Where the downloaded package is stored in the database folder. It is the path the shell is
  // asked to open after a finished download.
  QString paket() { return dc().datenbankOrdner() + UpdatePaket; }
};

// Wraps a callback as a queued answer that runs when the update dialog is shown.
Antwort updateDialog(std::function<void(TForm_System_Update&)> fn) { return als<TForm_System_Update>(std::move(fn)); }

}  // namespace

class TestUpdateGui : public QObject {
  Q_OBJECT
 private slots:
  // Without an update server nothing is said at start; the command asks for the settings
  // in a small form instead of sending the treasurer into Belvoro.ini.
  void ohneServer() {
    MitServer p("3570", false);
    p.starten();
    QVERIFY(p.master.isVisible());
    QVERIFY(!p.master.gezeigt.contains(UpdateDialog));
    QVERIFY(p.server.anfragen.isEmpty());
    QVERIFY(p.meldungen().texte.isEmpty());
    QVERIFY(p.master.SpeedButtonUpdate->isEnabled());
    // cancelled: nothing asked, nothing written
    const QString ini = p.dc().datenbankOrdner() + QStringLiteral("Belvoro.ini");
    const QStringList vorher = readLines1252(ini).lines;
    // The first command shows the settings form, and the queued answer cancels it. Neither the
    // server nor the ini may be touched.
    p.master.antworten << als<TForm_Update_Einstellungen>([](TForm_Update_Einstellungen& d) { d.CornerButtonAbbrechen->click(); });
    p.master.SpeedButtonUpdate->click();
    QVERIFY(p.meldungen().texte.isEmpty());
    QVERIFY(p.server.anfragen.isEmpty());
    QCOMPARE(readLines1252(ini).lines, vorher);
    // the test server's own authority, which the form does not offer
    QStringList zeilen = vorher;
    zeilen << "UPDATE_ZERTIFIKAT=" + UpdateTestServer::fixtur("test_server.pem");
    QVERIFY(writeLines1252(ini, zeilen));
    const QString host = p.server.host();
    bool maskiert = false;
    // Records the password field's echo mode before filling it, then saves.
    p.master.antworten << als<TForm_Update_Einstellungen>([&](TForm_Update_Einstellungen& d) {
      maskiert = d.EditPasswort->echoMode() == QLineEdit::Password;
      d.EditUpdateHost->setText(host);
      d.EditBenutzer->setText(QStringLiteral("kunde"));
      d.EditPasswort->setText(QStringLiteral("geheim"));
      d.EditHomepage->setText(QStringLiteral("www.example.de"));
      d.CornerButtonSpeichern->click();
    });
    p.master.SpeedButtonUpdate->click();
    QVERIFY(maskiert);
    // Saving runs the check once. The server still reports 3570, so the only message is that no
    // update exists.
    QCOMPARE(p.meldungen().texte, QStringList{meldungKeinUpdate()});
    QCOMPARE(p.server.anfragen.size(), 1);
    const QStringList nachher = readLines1252(ini).lines;
    QVERIFY(nachher.contains("UPDATE_HOST=" + host));
    QVERIFY(nachher.contains(QStringLiteral("UPDATE_PASSWORT=geheim")));
    // shown again, the stored password is not put into the field; left empty it stays
    TForm_Update_Einstellungen d(p.dc(), &p.master);
    d.FormShow();
    QCOMPARE(d.EditPasswort->text(), QString());
    QCOMPARE(d.EditUpdateHost->text(), host);
    d.EditBenutzer->setText(QStringLiteral("kunde2"));
    // The empty password field leaves the stored password unchanged, while the changed user name
    // is written.
    d.CornerButtonSpeichernClick();
    QVERIFY(readLines1252(ini).lines.contains(QStringLiteral("UPDATE_PASSWORT=geheim")));
    QVERIFY(readLines1252(ini).lines.contains(QStringLiteral("UPDATE_BENUTZER=kunde2")));
  }

  // A value that would break the file's lines is refused, the file stays as it was.
  void einstellungenOhneZeilenumbruch() {
    QString fehler;
    const QStringList alt{QStringLiteral("VERSION=3570"), QStringLiteral("UPDATE_HOST=alt")};
    // A value containing a newline could inject a second key. The whole result is empty and fehler
    // names the key.
    QVERIFY(TForm_Update_Einstellungen::eingetragen(alt, {{QStringLiteral("UPDATE_HOST"), QStringLiteral("a\nUPDATE_SCHEMA=http")}},
                                                    &fehler)
                .isEmpty());
    QVERIFY(fehler.contains(QStringLiteral("UPDATE_HOST")));
    fehler.clear();
    // UPDATE_HOST is replaced in place. HOMEPAGE, missing from the input, is appended at the end.
    QCOMPARE(TForm_Update_Einstellungen::eingetragen(alt, {{QStringLiteral("UPDATE_HOST"), QStringLiteral("neu")},
                                                           {QStringLiteral("HOMEPAGE"), QStringLiteral("x.de")}},
                                                     &fehler),
             (QStringList{QStringLiteral("VERSION=3570"), QStringLiteral("UPDATE_HOST=neu"), QStringLiteral("HOMEPAGE=x.de")}));
    QVERIFY(fehler.isEmpty());
  }

  // A newer version at start: the offer, the download, the hand-over and the end.
  void startMitUpdate() {
    MitServer p("3580");
    QString angebot, homepageHinweis, titel;
    QSize groesse;
    bool angebotSichtbar = false, downloadVersteckt = false;
    // Everything is read while the dialog is shown, because it is gone once the callback returns.
    // The bar width is checked in place.
    p.master.antworten << updateDialog([&](TForm_System_Update& f) {
      titel = f.windowTitle();
      groesse = f.size();
      angebotSichtbar = f.RectangleBackground1->isVisible();
      downloadVersteckt = !f.RectangleBackground2->isVisible();
      angebot = f.TextAngebot->text();
      homepageHinweis = f.TextHinweisHomepage->text();
      QCOMPARE(f.ProgressBarUpdate->width(), 274);
      f.CornerButtonInstallieren->click();
    });
    p.master.show();
    // QTRY_VERIFY polls while the event loop runs the check, the download and the hand-over.
    QTRY_VERIFY(p.master.startAbgeschlossen());
    QCOMPARE(p.master.gezeigt, QStringList{UpdateDialog});  // no club selection after the hand-over
    QCOMPARE(titel, QStringLiteral("QEL Belvoro - Updateprüfung"));
    QCOMPARE(groesse, QSize(640, 204));
    QVERIFY(angebotSichtbar);
    QVERIFY(downloadVersteckt);
    // The label breaks the lines where the text's blanks push each sentence onto its own.
    QString erwartet = TForm_System_Update::angebotsText();
    // Runs of 43 and then 33 blanks become line breaks. The longer run goes first: replacing 33
    // first would leave 10 blanks before each break from a 43-run.
    erwartet.replace(QString(43, ' '), "\n").replace(QString(33, ' '), "\n");
    QCOMPARE(angebot, erwartet);
    QVERIFY(TForm_System_Update::angebotsText().startsWith(
        "Es liegt eine Update für den QEL Belvoro vor." + QString(33, ' ') + "Um sicherzustellen"));
    QCOMPARE(homepageHinweis, QStringLiteral("Sollte dies der Fall sein, können Sie das Update auch direkt aus dem "
                                             "Downloadbereich unserer Homepage (www.example.de) herunterladen."));
    QCOMPARE(p.meldungen().texte, QStringList{meldungDownloadErfolg(QStringLiteral("www.example.de"))});
    // After the download the shell is asked to open the stored package once.
    QCOMPARE(p.u.shell.aufrufe, QStringList{p.paket()});
    // The start ends by setting the abort control to quit the program without the end-of-program
    // lock-in, and the main window stays hidden.
    QCOMPARE(p.dc().StringAbbruchSteuerung, QStringLiteral("System_Update_Programm_Beenden"));
    QVERIFY(!p.dc().BooleanFestschreibenProgrammEnde);
    QVERIFY(!p.master.isVisible());
  }

  // "Abbrechen" while the download runs: the failure message, nothing started, the program goes on.
  void befehlAbbrechen() {
    MitServer p("3570");
    p.starten();
    // With the server at the program's own version, nothing is said at start.
    QVERIFY(p.meldungen().texte.isEmpty());  // equal version: nothing said at start
    p.meldungen().texte.clear();
    p.master.gezeigt.clear();
    // Switches the server to a newer version whose package stalls after 8000 bytes.
    p.versionSetzen("3580");
    p.paketSetzen(8000);
    int stand = -1, hoechst = -1;
    p.master.antworten << updateDialog([&](TForm_System_Update& f) {
      // Waits for the first 8000 bytes, then presses "Abbrechen".
      auto* pruefen = new QTimer(&f);
      QObject::connect(pruefen, &QTimer::timeout, &f, [&f, &stand, &hoechst, pruefen] {
        // Because the server stalls at exactly 8000 bytes, the first value that passes the check
        // is 8000.
        if (f.ProgressBarUpdate->value() < 8000) return;
        stand = f.ProgressBarUpdate->value();
        hoechst = f.ProgressBarUpdate->maximum();
        pruefen->stop();
        f.CornerButton_Abbrechen->click();
      });
      pruefen->start(10);
      // Starts the download. The timer then fires from the event loop that the download runs.
      f.CornerButtonInstallieren->click();
    });
    p.master.SpeedButtonUpdate->click();
    QCOMPARE(p.master.gezeigt, QStringList{UpdateDialog});
    QCOMPARE(stand, 8000);
    // The maximum is the full package size, 20000.
    QCOMPARE(hoechst, paketInhalt().size());
    QCOMPARE(p.meldungen().texte,
             QStringList{meldungDownloadFehler() + QStringLiteral("\rDer Download wurde abgebrochen.")});
    QVERIFY(p.u.shell.aufrufe.isEmpty());
    // The partially downloaded package is removed.
    QVERIFY(!QFile::exists(p.paket()));
    QVERIFY(p.master.isVisible());
    QVERIFY(p.dc().StringAbbruchSteuerung != QStringLiteral("System_Update_Programm_Beenden"));
  }

  // A command with an equal version reports that no update exists. With a newer version, declining
  // the offer says nothing, opens nothing and keeps the main window.
  void befehlAngebotAbgelehnt() {
    MitServer p("3570");
    p.starten();
    p.master.SpeedButtonUpdate->click();
    QCOMPARE(p.meldungen().texte, QStringList{meldungKeinUpdate()});
    p.meldungen().texte.clear();
    p.versionSetzen("3580");
    // Queues an answer that clicks the named button in the next shown dialog.
    p.master.antworten << knopf("CornerButtonAbbrechen");
    p.master.SpeedButtonUpdate->click();
    QVERIFY(p.meldungen().texte.isEmpty());
    QVERIFY(p.u.shell.aufrufe.isEmpty());
    QVERIFY(p.master.isVisible());
  }
};

QTEST_MAIN(TestUpdateGui)
#include "tst_update_gui.moc"
