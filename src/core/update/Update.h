#pragma once
// Update check and download: the version query, the download of the package with its
// detached Ed25519 signature, and the hand-over to the system once the signature holds.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <functional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

class TForm_DataCon;

inline const QString TokenUpdateProgrammBeenden = QStringLiteral("System_Update_Programm_Beenden");
// Name of the downloaded package in the folder of the database.
inline const QString UpdatePaket = QStringLiteral("qel-belvoro_amd64.deb");

// Update settings, lines "KEY=value" of Belvoro.ini. Nothing of it is compiled in.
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
// Result of the version query for a response body (text comparison of the first line).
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

// Downloads the package and its signature into the folder `zielOrdner`: first into a
// temporary file, which becomes the package only when the signature verifies.
class UpdateDownload : public QObject {
  Q_OBJECT
 public:
  UpdateDownload(UpdateEinstellungen e, QString zielOrdner, QObject* parent = nullptr);
  ~UpdateDownload() override;

  void start();
  void abbrechen();  // the running request fails; beendet() follows
  bool laeuft() const { return m_laeuft; }
  bool ok() const { return m_ok; }
  QString ursache() const { return m_ursache; }  // German, one line; empty on success
  QString paket() const;                          // final name of the package
  // A transfer without data for this long fails.
  int stillstandMs = 30000;
  static constexpr qint64 HoechstGroesse = qint64(1) << 30;

 signals:
  void begonnen(qint64 gesamt);     // announced size, -1 when unknown
  void fortschritt(qint64 empfangen);
  void beendet();

 private:
  QNetworkReply* anfordern(const QString& pfad);
  void paketFertig();
  void signaturFertig();
  void fehler(const QString& ursache);
  void abschliessen();

  UpdateEinstellungen m_e;
  QString m_ordner;
  QNetworkAccessManager* m_nam = nullptr;
  QPointer<QNetworkReply> m_reply;
  QFile* m_datei = nullptr;
  QByteArray m_signatur;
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
