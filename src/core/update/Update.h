#pragma once
// Update check and download: the version query, the signed description of the package
// (name, version, size, SHA-256; detached Ed25519 signature), the download of the package
// checked against it, and the hand-over to the system once everything holds.
#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace zv {

class TForm_DataCon;

inline const QString TokenUpdateProgrammBeenden = QStringLiteral("System_Update_Programm_Beenden");
// Name of the downloaded package in the folder of the database.
inline const QString UpdatePaket = QStringLiteral("qel-belvoro_amd64.deb");

// Update settings, lines "KEY=value" of Belvoro.ini. Nothing of it is compiled in.
// The version answer is four digits; more than this without a line end is no answer.
inline constexpr qint64 UpdateHoechstAntwort = 64 * 1024;
inline constexpr qint64 UpdateHoechstSignatur = 4 * 1024;

struct UpdateEinstellungen {
  QString schema = QStringLiteral("https");  // of both requests
  QString updateHost;                        // host[:port] of the version query
  QString benutzer;
  QString passwort;
  QString downloadHost;  // empty: the update host
  QString downloadPfad = QStringLiteral("/down/") + UpdatePaket;
  QString schluessel;    // Ed25519 public key of the package signature, base64
  QString homepage;      // vendor's web address, only shown in texts
  QString zertifikat;    // optional PEM file of a further trusted certificate authority
  QList<QSslCertificate> zusatzZertifikate;  // loaded from `zertifikat`, or set by tests

  // Reads the settings from the lines of the settings file; unknown lines are ignored.
  static UpdateEinstellungen aus(const QStringList& zeilen);
  static UpdateEinstellungen lesen(const QString& iniPfad);
  // The query can be made: host, user name and password present.
  bool abfrageEingerichtet() const;
  bool downloadEingerichtet() const;
};

// Adds the update keys missing from the settings file's lines (with empty or default
// values); lines present stay exactly as they are.
void updateEinstellungenErgaenzen(QStringList& zeilen);

// 1: newer version offered, 2: not newer, 3: no usable answer. Never waits longer
// than `zeitlimitMs` in total.
int Updatepruefen(const UpdateEinstellungen& e, const QString& aktVersion, int zeitlimitMs = 3000);
// The same, reading the settings file of the data module.
int Updatepruefen(const TForm_DataCon& dc, int zeitlimitMs = 3000);
// Result of the version query for a response body (text comparison of the first line, which
// must be digits only; anything else is no usable answer).
int versionVergleichen(const QByteArray& antwort, const QString& aktVersion);

// The update check of the start-up (`beimStart`) and of the command "Update prüfen":
// the messages of results 2 and 3, and `angebotZeigen` for a newer version. Without an
// update server the start-up stays silent and the command says what to set up. True
// when the update was handed over, so that the program ends.
bool updatepruefungAblauf(TForm_DataCon& dc, bool beimStart, const std::function<void()>& angebotZeigen);

// Messages of the start-up, the command and the download.
QString meldungStartOhneVerbindung();
QString meldungMenueOhneVerbindung(const QString& homepage);
QString meldungKeinUpdate();
QString meldungNichtEingerichtet();
QString meldungNurHttps(const QString& schema);
QString meldungDownloadErfolg(const QString& homepage);
QString meldungDownloadFehler();
// " (address)" or nothing when no address is set.
QString homepageInKlammern(const QString& homepage);

// Verifies a detached Ed25519 signature (64 raw bytes or their base64 text).
bool signaturPruefen(const QByteArray& daten, const QByteArray& signatur, const QString& schluesselBase64,
                     QString* ursache = nullptr);

// The signed description of a package, published beside it as "<package>.beschreibung"
// with its signature "<package>.beschreibung.sig" (scripts/sign-update.sh). Lines
// "PAKET=<file name>", "VERSION=<four digits>", "GROESSE=<bytes>", "SHA256=<64 hex digits>".
struct UpdateBeschreibung {
  QString paket;
  QString version;
  qint64 groesse = 0;
  QByteArray sha256;  // 32 bytes
  QByteArray alsText() const;
};
std::optional<UpdateBeschreibung> beschreibungLesen(const QByteArray& text);
inline const QString BeschreibungEndung = QStringLiteral(".beschreibung");

// Downloads into the folder `zielOrdner`: first the description and its signature, which
// must verify and name a version newer than `aktVersion`; then the package, streamed into
// a new temporary file and limited to the described size from the start, which becomes
// the package only when size and SHA-256 match.
class UpdateDownload : public QObject {
  Q_OBJECT
 public:
  UpdateDownload(UpdateEinstellungen e, QString zielOrdner, QString aktVersion, QObject* parent = nullptr);
  ~UpdateDownload() override;

  void start();
  void abbrechen();  // the running request fails; beendet() follows
  bool laeuft() const { return m_laeuft; }
  bool ok() const { return m_ok; }
  QString ursache() const { return m_ursache; }  // German, one line; empty on success
  QString paket() const;                          // final name of the package
  // A transfer without data for this long fails.
  int stillstandMs = 30000;
  // Each transfer ends after this plus its largest size at the lowest rate accepted.
  int fristGrundMs = 30000;
  qint64 mindestBytesProSekunde = 64 * 1024;
  static constexpr qint64 HoechstGroesse = qint64(1) << 30;

 signals:
  void begonnen(qint64 gesamt);     // size of the package
  void fortschritt(qint64 empfangen);
  void beendet();

 private:
  // Requests `pfad`, at most `hoechstens` bytes long: the transfer's total time follows from it.
  QNetworkReply* anfordern(const QString& pfad, qint64 hoechstens);
  // Fetches a small file (at most a few KB) into `ziel`, then calls `weiter`.
  // `fehlt` is the cause when the server does not have it.
  void kleinHolen(const QString& pfad, const QString& fehlt, QByteArray* ziel, void (UpdateDownload::*weiter)());
  void beschreibungDa();
  void signaturDa();
  void paketHolen();
  void paketFertig();
  void fehler(const QString& ursache);
  void abschliessen();
  QString teilDatei() const;

  UpdateEinstellungen m_e;
  QString m_ordner;
  QString m_aktVersion;
  QNetworkAccessManager* m_nam = nullptr;
  QTimer* m_frist = nullptr;
  QPointer<QNetworkReply> m_reply;
  QFile* m_datei = nullptr;
  QByteArray m_beschreibungText;
  QByteArray m_signatur;
  UpdateBeschreibung m_beschreibung;
  std::unique_ptr<QCryptographicHash> m_pruefsumme;
  bool m_laeuft = false;
  bool m_ok = false;
  bool m_abgebrochen = false;
  bool m_begonnen = false;
  QString m_ursache;
};

// After the download: success shows the message, hands the package to the system and
// sets the token; failure shows the failure message with its cause. Returns whether
// the package was handed over.
bool updateUebergeben(TForm_DataCon& dc, const UpdateDownload& d, const QString& homepage);

}  // namespace zv
