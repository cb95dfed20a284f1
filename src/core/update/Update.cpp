/*
 * Checks a server for a newer program version and downloads, verifies and stores an update
 * package. Settings come from key=value lines read by readLines1252 into UpdateEinstellungen.
 * Updatepruefen asks over https with basic authentication, keeps only the answer's first line and
 * compares it with the installed version, returning 1 for newer, 2 for not newer and 3 when no
 * usable answer came; updatepruefungAblauf turns that into messages. UpdateDownload runs
 * asynchronously: description, then its detached signature, checked with libsodium, then the
 * package streamed into a new .part file while hashed, renamed into place only when size and
 * SHA-256 match. Every failure goes through fehler, and each run ends by emitting beendet.
 */
#include "update/Update.h"

#include "common/Codec1252.h"
#include "data/Unit_DataCon.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdio>

namespace zv {

namespace {

namespace schluessel {
// Keys recognised in the settings file; any other key is ignored by aus.
const QString Schema = QStringLiteral("UPDATE_SCHEMA");
const QString UpdateHost = QStringLiteral("UPDATE_HOST");
const QString Benutzer = QStringLiteral("UPDATE_BENUTZER");
const QString Passwort = QStringLiteral("UPDATE_PASSWORT");
const QString DownloadHost = QStringLiteral("DOWNLOAD_HOST");
const QString DownloadPfad = QStringLiteral("DOWNLOAD_PFAD");
const QString Signatur = QStringLiteral("UPDATE_SCHLUESSEL");
const QString Homepage = QStringLiteral("HOMEPAGE");
const QString Zertifikat = QStringLiteral("UPDATE_ZERTIFIKAT");
}  // namespace schluessel

// Limits on the bytes kept from the version answer and from description and signature; each read
// asks for one byte more so an excess shows.
constexpr qint64 HoechstAntwort = UpdateHoechstAntwort;
constexpr qint64 HoechstSignatur = UpdateHoechstSignatur;

// Text before the first '=', trimmed; callers pass only lines that contain '='.
QString schluesselVon(const QString& zeile) { return zeile.section(QLatin1Char('='), 0, 0).trimmed(); }

// The URL of a request, or an invalid one when host or path would change more than
// host and path (user info, query, fragment, a second host).
QUrl adresse(const QString& schema, const QString& host, const QString& pfad) {
  // The path must start with '/' to join the host directly. Requiring the parsed path to equal
  // pfad and user info, query and fragment to be empty refuses input that QUrl would read
  // differently, e.g. a host "a@b" yields user info "a" and is refused.
  if (host.isEmpty() || !pfad.startsWith(QLatin1Char('/'))) return {};
  QUrl url(schema + QStringLiteral("://") + host + pfad, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
      url.hasFragment() || url.path() != pfad)
    return {};
  return url;
}

QNetworkRequest anfrage(const QUrl& url, const UpdateEinstellungen& e) {
  QNetworkRequest r(url);
  // Starts from the default TLS configuration and adds the extra CA certificates to it rather than
  // replacing the system ones; HTTP/2 is switched off for these requests.
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  if (!e.zusatzZertifikate.isEmpty()) ssl.addCaCertificates(e.zusatzZertifikate);
  r.setSslConfiguration(ssl);
  r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  return r;
}

QList<QSslCertificate> zertifikateLaden(const QString& pfad) {
  // An empty path, an unreadable file or a file without PEM certificates all give an empty list,
  // leaving only the default CAs.
  if (pfad.isEmpty()) return {};
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QSslCertificate::fromData(f.readAll(), QSsl::Pem);
}

// The cause of a failed request, one German line; never names host or user.
QString fehlerUrsache(QNetworkReply* r, bool abgebrochen) {
  // The abort flag wins over the error code, since an abort shows as OperationCanceledError, which
  // would otherwise read as a timeout. An empty result means success: no error and status 200.
  if (abgebrochen) return QStringLiteral("Der Download wurde abgebrochen.");
  const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  switch (r->error()) {
    case QNetworkReply::NoError:
      break;
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("Das Zertifikat des Servers konnte nicht bestätigt werden.");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
      return QStringLiteral("Der Server hat auf eine nicht sichere Adresse umgeleitet.");
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
      return QStringLiteral("Der Server hat zu lange nicht geantwortet.");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("Der Server ist nicht erreichbar.");
    case QNetworkReply::RemoteHostClosedError:
      return QStringLiteral("Der Server hat die Verbindung vorzeitig beendet.");
    default:
      // Unlisted errors without an HTTP status are connection failures; with a status they fall
      // through to the status message.
      if (status == 0) return QStringLiteral("Die Verbindung zum Server ist fehlgeschlagen.");
      break;
  }
  if (status != 200) return QStringLiteral("Der Server hat mit dem Fehler %1 geantwortet.").arg(status);
  return {};
}

bool sodiumBereit() {
  // sodium_init runs once, on the first call; the function-local static keeps its result for every
  // later call.
  static const bool bereit = sodium_init() >= 0;
  return bereit;
}

}  // namespace

// --- settings

UpdateEinstellungen UpdateEinstellungen::aus(const QStringList& zeilen) {
  // Each line splits at its first '=', so a value may contain '='. User name and password keep
  // their spaces; other values are trimmed. An empty schema or download path keeps the default. A
  // later duplicate key overrides an earlier one. Certificates load once, after the last line.
  UpdateEinstellungen e;
  for (const QString& z : zeilen) {
    const int gleich = z.indexOf(QLatin1Char('='));
    if (gleich < 0) continue;
    const QString k = z.left(gleich).trimmed();
    const QString v = z.mid(gleich + 1);
    if (k == schluessel::Schema) {
      if (!v.trimmed().isEmpty()) e.schema = v.trimmed().toLower();
    } else if (k == schluessel::UpdateHost) {
      e.updateHost = v.trimmed();
    } else if (k == schluessel::Benutzer) {
      e.benutzer = v;
    } else if (k == schluessel::Passwort) {
      e.passwort = v;
    } else if (k == schluessel::DownloadHost) {
      e.downloadHost = v.trimmed();
    } else if (k == schluessel::DownloadPfad) {
      if (!v.trimmed().isEmpty()) e.downloadPfad = v.trimmed();
    } else if (k == schluessel::Signatur) {
      e.schluessel = v.trimmed();
    } else if (k == schluessel::Homepage) {
      e.homepage = v.trimmed();
    } else if (k == schluessel::Zertifikat) {
      e.zertifikat = v.trimmed();
    }
  }
  e.zusatzZertifikate = zertifikateLaden(e.zertifikat);
  return e;
}

UpdateEinstellungen UpdateEinstellungen::lesen(const QString& iniPfad) {
  const TextFileResult r = readLines1252(iniPfad);
  // An unreadable file gives default settings, which abfrageEingerichtet then reports as not set
  // up.
  return r.ok ? aus(r.lines) : UpdateEinstellungen{};
}

bool UpdateEinstellungen::abfrageEingerichtet() const {
  // Host, user and password must all be non-empty; the schema is checked separately by the
  // callers.
  return !updateHost.isEmpty() && !benutzer.isEmpty() && !passwort.isEmpty();
}

bool UpdateEinstellungen::downloadEingerichtet() const {
  // The download falls back to the update host when no download host is set, and always needs the
  // signing key.
  return !(downloadHost.isEmpty() ? updateHost : downloadHost).isEmpty() && !schluessel.isEmpty();
}

void updateEinstellungenErgaenzen(QStringList& zeilen) {
  // Appends a line for each listed key missing from zeilen, with the default schema and download
  // path or an empty value; existing lines, even with empty values, stay untouched.
  // UPDATE_ZERTIFIKAT is not among the added keys.
  const UpdateEinstellungen standard;
  const QList<std::pair<QString, QString>> eintraege = {
      {schluessel::Schema, standard.schema},     {schluessel::UpdateHost, {}},
      {schluessel::Benutzer, {}},                {schluessel::Passwort, {}},
      {schluessel::DownloadHost, {}},            {schluessel::DownloadPfad, standard.downloadPfad},
      {schluessel::Signatur, {}},                {schluessel::Homepage, {}},
  };
  QStringList vorhanden;
  for (const QString& z : zeilen)
    if (z.contains(QLatin1Char('='))) vorhanden << schluesselVon(z);
  for (const auto& [k, v] : eintraege)
    if (!vorhanden.contains(k)) zeilen << k + QLatin1Char('=') + v;
}

// --- version query

int versionVergleichen(const QByteArray& antwort, const QString& aktVersion) {
  // Empty or non-digit answers give 3. The first line ends at the earlier of '\n' and '\r'. The
  // comparison is textual, which matches numeric order for versions of equal length: against
  // installed "3580", "3581" gives 1 and "3580" gives 2.
  if (antwort.isEmpty()) return 3;
  const QString text = QString::fromUtf8(antwort);
  qsizetype ende = text.indexOf(QLatin1Char('\n'));
  const qsizetype cr = text.indexOf(QLatin1Char('\r'));
  if (ende < 0 || (cr >= 0 && cr < ende)) ende = cr;
  const QString erste = ende < 0 ? text : text.left(ende);
  // A version is digits only; "3580x" would otherwise sort above "3580".
  for (const QChar c : erste)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 3;
  return QString::compare(erste, aktVersion, Qt::CaseSensitive) > 0 ? 1 : 2;
}

int Updatepruefen(const UpdateEinstellungen& e, const QString& aktVersion, int zeitlimitMs) {
  // Without complete settings or with a schema other than https, 3 is returned before any network
  // traffic.
  if (!e.abfrageEingerichtet()) return 3;
  // The password travels only inside TLS.
  if (e.schema != QLatin1String("https")) return 3;
  const QUrl url = adresse(e.schema, e.updateHost, QStringLiteral("/ZVUpdate"));
  if (!url.isValid()) return 3;

  QNetworkAccessManager nam;
  QNetworkRequest r = anfrage(url, e);
  // Redirects are followed only to the same scheme, host and port, so the Authorization header
  // stays with the configured host.
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  r.setRawHeader("Authorization",
                 "Basic " + (e.benutzer.toUtf8() + ':' + e.passwort.toUtf8()).toBase64());
  QNetworkReply* reply = nam.get(r);

  QByteArray body;
  bool ersteZeileDa = false, zuLang = false, zeitUm = false;
  int status = 0;
  // A local event loop runs until the reply finishes or the timer aborts it; user input is held
  // back meanwhile.
  QEventLoop schleife;
  QTimer zeit;
  zeit.setSingleShot(true);
  QObject::connect(&zeit, &QTimer::timeout, reply, [&] {
    zeitUm = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                   [&] { status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); });
  // Each read takes at most up to one byte above the limit; with 100 bytes collected and a limit
  // of 1024 it reads at most 925. The first line break ends the transfer, since only the first
  // line is compared.
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    if (ersteZeileDa || zuLang) return;
    body += reply->read(HoechstAntwort + 1 - body.size());
    if (body.contains('\n') || body.contains('\r')) {
      ersteZeileDa = true;
      reply->abort();  // the rest of the answer is not needed
    } else if (body.size() > HoechstAntwort) {
      zuLang = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &schleife, &QEventLoop::quit);
  zeit.start(zeitlimitMs);
  // A reply that already finished would never emit finished again, so the loop is skipped.
  if (!reply->isFinished()) schleife.exec(QEventLoop::ExcludeUserInputEvents);
  zeit.stop();

  // Only a reply that ended by itself, not aborted by a handler, still holds unread data worth
  // collecting.
  if (!ersteZeileDa && !zuLang && !zeitUm) body += reply->readAll();
  const QNetworkReply::NetworkError fehler = reply->error();
  // When metaDataChanged never fired, the status is taken from the finished reply.
  if (status == 0) status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  reply->deleteLater();

  if (zeitUm || zuLang) return 3;
  // Aborting after the first line sets an error code, which is ignored because the line is already
  // in.
  if (!ersteZeileDa && fehler != QNetworkReply::NoError) return 3;
  if (status != 200) return 3;
  return versionVergleichen(body, aktVersion);
}

// Reads the settings file from the database folder on every call and compares with the program's
// own version.
int Updatepruefen(const TForm_DataCon& dc, int zeitlimitMs) {
  return Updatepruefen(UpdateEinstellungen::lesen(dc.datenbankOrdner() + dateinamen::Einstellungen),
                       dc.StringAktVersion, zeitlimitMs);
}

// Returns true only when a newer version was offered and the offer left the end token set, as
// updateUebergeben does after handing over a package. At start, missing or non-https settings and
// "no update" stay silent; only a failed query is reported.
bool updatepruefungAblauf(TForm_DataCon& dc, bool beimStart, const std::function<void()>& angebotZeigen) {
  const UpdateEinstellungen e = UpdateEinstellungen::lesen(dc.datenbankOrdner() + dateinamen::Einstellungen);
  if (!e.abfrageEingerichtet()) {
    // Not a missing connection: nothing to ask yet. Saying so at every start would be wrong.
    if (!beimStart) dc.meldungen().info(meldungNichtEingerichtet());
    return false;
  }
  if (e.schema != QLatin1String("https")) {
    // A setting to fix, not a missing connection.
    if (!beimStart) dc.meldungen().info(meldungNurHttps(e.schema));
    return false;
  }
  // At start a dead network must not hold the program up; on command a slow server may take longer.
  switch (Updatepruefen(e, dc.StringAktVersion, beimStart ? 3000 : 15000)) {
    case 1:
      angebotZeigen();
      return dc.StringAbbruchSteuerung == TokenUpdateProgrammBeenden;
    case 2:
      if (!beimStart) dc.meldungen().info(meldungKeinUpdate());
      return false;
    default:
      dc.meldungen().info(beimStart ? meldungStartOhneVerbindung() : meldungMenueOhneVerbindung(e.homepage));
      return false;
  }
}

// --- messages

QString homepageInKlammern(const QString& homepage) {
  // An empty homepage gives empty text, so the messages carry no empty brackets.
  return homepage.isEmpty() ? QString() : QStringLiteral(" (") + homepage + QLatin1Char(')');
}

// Paragraphs in these messages are separated by "\r\r".
QString meldungStartOhneVerbindung() {
  return QStringLiteral(
      "Das Programm prüft beim Programmstart, ob ein neues Update zur Verfügung steht.\r\r"
      "Diese Prüfung konnte nicht durchgeführt werden, da das Programm keinen Zugriff auf das Internet hat.\r\r"
      "Bitte führen Sie in regelmäßigen Abständen eine manuelle Updateprüfung durch.\r\r"
      "Die manuelle Updateprüfung wird über den Button \"Update prüfen\" im Reiter "
      "\"DATENSICHERUNG UND SYSTEMFUNKTIONEN\" aufgerufen.");
}

QString meldungMenueOhneVerbindung(const QString& homepage) {
  const QString kopf = QStringLiteral("Es konnte keine Internetverbindung zur Updateprüfung hergestellt werden.\r\r");
  // Without an address the homepage would be a reference to nowhere.
  if (homepage.isEmpty())
    return kopf + QStringLiteral("Bitte prüfen Sie die Internetverbindung und versuchen Sie es später erneut.");
  return kopf + QStringLiteral("Bitte prüfen Sie im Downloadbereich unserer Homepage") + homepageInKlammern(homepage) +
         QStringLiteral(", ob ein neues Update vorliegt und laden Sie dieses dann ggf. über die Homepage herunter.");
}

QString meldungNurHttps(const QString& schema) {
  return QStringLiteral(
             "Die Updateprüfung verwendet nur https, damit Zugangsdaten und Update verschlüsselt übertragen werden.\r\r"
             "In der Datei \"Belvoro.ini\" steht bei UPDATE_SCHEMA „%1“. Bitte tragen Sie dort https ein oder "
             "entfernen Sie den Eintrag.")
      .arg(schema);
}

QString meldungKeinUpdate() {
  return QStringLiteral(
      "Es wurde eine Updateprüfung durchgeführt.\r\rEs liegt kein neues Update für den QEL Belvoro vor.");
}

QString meldungNichtEingerichtet() {
  return QStringLiteral(
      "Es ist kein Update-Server eingerichtet, daher kann keine Updateprüfung durchgeführt werden.\r\r"
      "Bitte tragen Sie in der Datei \"Belvoro.ini\" im Ordner der Datenbank die Einträge "
      "UPDATE_HOST, UPDATE_BENUTZER und UPDATE_PASSWORT für die Updateprüfung sowie "
      "UPDATE_SCHLUESSEL (und bei Bedarf DOWNLOAD_HOST) für den Download ein. "
      "Die Angaben erhalten Sie von Ihrem Anbieter.");
}

QString meldungDownloadErfolg(const QString& homepage) {
  const QString text = QStringLiteral(
      "Der Belvoro wird nun geschlossen, und die Installation des Updates gestartet.\r\r"
      "Es kann vorkommen, dass Ihr Virenscanner oder Ihre Firewall die automatische Installation des "
      "Updates verhindert.");
  // Without a homepage the fallback sentence is dropped entirely.
  if (homepage.isEmpty()) return text;
  return text + QStringLiteral(" Sollte dies der Fall sein, können Sie das Update auch direkt aus dem "
                               "Downloadbereich unserer Homepage") +
         homepageInKlammern(homepage) + QStringLiteral(" herunterladen.");
}

QString meldungDownloadFehler() {
  return QStringLiteral("Das Update konnte nicht heruntergeladen werden, bitte versuchen Sie es erneut");
}

// --- signature

bool signaturPruefen(const QByteArray& daten, const QByteArray& signatur, const QString& schluesselBase64,
                     QString* ursache) {
  // Each refusal stores its German cause in ursache when given and returns false.
  auto nein = [&](const QString& text) {
    if (ursache) *ursache = text;
    return false;
  };
  if (!sodiumBereit()) return nein(QStringLiteral("Die Signatur kann nicht geprüft werden."));
  // The key must decode from base64 to exactly crypto_sign_PUBLICKEYBYTES bytes; any invalid
  // base64 character refuses it.
  const auto schluessel = QByteArray::fromBase64Encoding(schluesselBase64.trimmed().toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
  if (!schluessel || schluessel.decoded.size() != crypto_sign_PUBLICKEYBYTES)
    return nein(QStringLiteral("Der Schlüssel für die Signatur des Updates ist ungültig."));
  // A signature already of crypto_sign_BYTES bytes is taken raw, otherwise as base64 text; either
  // way it must end at that size.
  QByteArray sig = signatur;
  if (sig.size() != crypto_sign_BYTES) {
    const auto text = QByteArray::fromBase64Encoding(signatur.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    sig = text ? text.decoded : QByteArray();
  }
  if (sig.size() != crypto_sign_BYTES) return nein(QStringLiteral("Die Signatur des Updates fehlt oder ist unlesbar."));
  // A detached Ed25519 check over all of daten; any nonzero result refuses the update.
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.constData()),
                                  reinterpret_cast<const unsigned char*>(daten.constData()),
                                  static_cast<unsigned long long>(daten.size()),
                                  reinterpret_cast<const unsigned char*>(schluessel.decoded.constData())) != 0)
    return nein(QStringLiteral("Die Signatur des Updates stimmt nicht, das Update wurde verworfen."));
  return true;
}

// --- description

QByteArray UpdateBeschreibung::alsText() const {
  // Writes the fields in the KEY=value form beschreibungLesen accepts, the hash as lowercase hex.
  return "PAKET=" + paket.toUtf8() + "\nVERSION=" + version.toUtf8() + "\nGROESSE=" + QByteArray::number(groesse) +
         "\nSHA256=" + sha256.toHex() + "\n";
}

// Accepts each of the four keys once, in any order; blank lines and a trailing '\r' are ignored. A
// line without a key before '=', an unknown key or a repeated one rejects the whole text.
std::optional<UpdateBeschreibung> beschreibungLesen(const QByteArray& text) {
  UpdateBeschreibung b;
  bool paket = false, version = false, groesse = false, summe = false;
  for (QByteArray zeile : text.split('\n')) {
    if (zeile.endsWith('\r')) zeile.chop(1);
    if (zeile.isEmpty()) continue;
    const qsizetype gleich = zeile.indexOf('=');
    if (gleich <= 0) return std::nullopt;
    const QByteArray k = zeile.left(gleich), v = zeile.mid(gleich + 1);
    bool ok = !v.isEmpty();
    if (k == "PAKET" && !paket) {
      b.paket = QString::fromUtf8(v);
      paket = ok;
    } else if (k == "VERSION" && !version) {
      for (char c : v) ok = ok && c >= '0' && c <= '9';
      b.version = QString::fromLatin1(v);
      // VERSION must be exactly four digits, matching the textual comparison in signaturDa.
      version = ok && v.size() == 4;
    } else if (k == "GROESSE" && !groesse) {
      for (char c : v) ok = ok && c >= '0' && c <= '9';
      // At most 18 digits keeps toLongLong within qint64, since 19 nines would overflow it; a size
      // of zero is refused.
      b.groesse = ok && v.size() <= 18 ? v.toLongLong(&ok) : 0;
      groesse = ok && b.groesse > 0;
    } else if (k == "SHA256" && !summe) {
      b.sha256 = QByteArray::fromHex(v);
      // Comparing the re-encoded hash with the lowercased text refuses non-hex characters, which
      // fromHex skips.
      summe = v.size() == 64 && b.sha256.size() == 32 && b.sha256.toHex() == v.toLower();
    } else {
      return std::nullopt;  // unknown or repeated: not what was signed for this program
    }
  }
  if (!paket || !version || !groesse || !summe) return std::nullopt;
  return b;
}

// --- download

namespace {

const QString UrsacheZuGross = QStringLiteral("Die Datei des Updates ist zu groß.");
const QString UrsacheBeschreibung = QStringLiteral("Die signierte Beschreibung des Updates fehlt oder ist unlesbar.");

// Removes what lies under the name, a link itself rather than what it points to.
bool wegraeumen(const QString& pfad) {
  // lstat looks at the name itself: a missing name counts as removed, a directory is refused,
  // anything else, a symbolic link included, is unlinked.
  const QByteArray name = QFile::encodeName(pfad);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  return ::unlink(name.constData()) == 0;
}

// A new file that did not exist before; a link under the name is never followed.
QFile* neuAnlegen(const QString& pfad, QObject* eltern) {
  // O_CREAT with O_EXCL fails when anything exists under the name, O_NOFOLLOW refuses a final
  // symbolic link, and 0600 leaves the file to its owner alone.
  const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  auto* f = new QFile(pfad, eltern);
  // On success the QFile owns the descriptor and closes it; on failure the descriptor is closed
  // here.
  if (!f->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    delete f;
    return nullptr;
  }
  return f;
}

}  // namespace

UpdateDownload::UpdateDownload(UpdateEinstellungen e, QString zielOrdner, QString aktVersion, QObject* parent)
    : QObject(parent), m_e(std::move(e)), m_ordner(std::move(zielOrdner)), m_aktVersion(std::move(aktVersion)) {
  // The trailing '/' lets file names be appended directly.
  if (!m_ordner.endsWith(QLatin1Char('/'))) m_ordner += QLatin1Char('/');
  m_frist = new QTimer(this);
  m_frist->setSingleShot(true);
  // The overall timer acts only during a transfer without a cause yet; its abort reaches the
  // finished handler, which reports the cause set here.
  connect(m_frist, &QTimer::timeout, this, [this] {
    if (!m_reply || !m_ursache.isEmpty()) return;
    m_ursache = QStringLiteral("Die Übertragung hat zu lange gedauert; der Server liefert zu langsam.");
    m_reply->abort();
  });
}

UpdateDownload::~UpdateDownload() {
  // Detaching before the abort keeps the reply's handlers from running on an object being
  // destroyed; a partial file is then removed.
  if (m_reply) {
    m_abgebrochen = true;
    m_reply->disconnect(this);
    m_reply->abort();
  }
  if (m_datei) {
    m_datei->close();
    wegraeumen(teilDatei());
  }
}

QString UpdateDownload::paket() const { return m_ordner + UpdatePaket; }
QString UpdateDownload::teilDatei() const { return paket() + QStringLiteral(".part"); }

QNetworkReply* UpdateDownload::anfordern(const QString& pfad, qint64 hoechstens) {
  // Returns null for an invalid address before touching the timer. Each request gets a stall
  // timeout and a total limit: were hoechstens 1,000,000 bytes and mindestBytesProSekunde 10,000,
  // fristGrundMs would grow by 100,000 ms. The limit is clipped to int for QTimer.
  const QString host = m_e.downloadHost.isEmpty() ? m_e.updateHost : m_e.downloadHost;
  const QUrl url = adresse(m_e.schema, host, pfad);
  if (!url.isValid()) return nullptr;
  if (!m_nam) m_nam = new QNetworkAccessManager(this);
  QNetworkRequest r = anfrage(url, m_e);
  // Redirects are followed unless they lead from https to http.
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  r.setTransferTimeout(stillstandMs);
  QNetworkReply* reply = m_nam->get(r);
  // A server that sends a byte now and then never stalls: each transfer has its total time too.
  const qint64 fristMs = fristGrundMs + hoechstens * 1000 / std::max<qint64>(mindestBytesProSekunde, 1);
  m_frist->start(int(std::min<qint64>(fristMs, std::numeric_limits<int>::max())));
  // What is not yet written stays small, however fast the server sends.
  reply->setReadBufferSize(256 * 1024);
  return reply;
}

void UpdateDownload::start() {
  // A call while running does nothing. Flags and buffers from a previous run are reset, leftovers
  // removed, and the chain starts: description, then signature, then package.
  if (m_laeuft) return;
  m_laeuft = true;
  m_ok = m_abgebrochen = m_begonnen = false;
  m_ursache.clear();
  m_beschreibungText.clear();
  m_signatur.clear();
  if (!m_e.downloadEingerichtet()) return fehler(QStringLiteral("Es ist kein Update-Server eingerichtet."));
  // What is left from an earlier attempt goes first; a link goes as a link.
  if (!wegraeumen(paket()) || !wegraeumen(teilDatei()))
    return fehler(QStringLiteral("Die alte Datei des Updates kann nicht ersetzt werden."));
  kleinHolen(m_e.downloadPfad + BeschreibungEndung, UrsacheBeschreibung, &m_beschreibungText, &UpdateDownload::beschreibungDa);
}

void UpdateDownload::kleinHolen(const QString& pfad, const QString& fehlt, QByteArray* ziel,
                                void (UpdateDownload::*weiter)()) {
  // Fetches a small file into ziel, capped at HoechstSignatur bytes, and calls weiter only after a
  // complete, error-free transfer.
  m_reply = anfordern(pfad, HoechstSignatur);
  if (!m_reply) return fehler(QStringLiteral("Die Adresse des Update-Servers ist ungültig."));
  connect(m_reply, &QNetworkReply::readyRead, this, [this, fehlt, ziel] {
    if (!m_reply) return;
    *ziel += m_reply->read(HoechstSignatur + 1 - ziel->size());
    if (ziel->size() > HoechstSignatur) {
      m_ursache = fehlt;
      m_reply->abort();
    }
  });
  connect(m_reply, &QNetworkReply::finished, this, [this, fehlt, ziel, weiter] {
    // m_reply is cleared first, so the destructor and abbrechen never touch a reply already
    // scheduled for deletion.
    QNetworkReply* r = m_reply;
    m_reply = nullptr;
    r->deleteLater();
    // A 404 means the file is missing, so its own cause replaces the generic status message,
    // unless the user aborted.
    if (m_ursache.isEmpty() && !m_abgebrochen && r->error() == QNetworkReply::ContentNotFoundError) m_ursache = fehlt;
    if (m_ursache.isEmpty()) m_ursache = fehlerUrsache(r, m_abgebrochen);
    if (!m_ursache.isEmpty()) return fehler(m_ursache);
    *ziel += r->read(HoechstSignatur + 1 - ziel->size());
    if (ziel->size() > HoechstSignatur) return fehler(fehlt);
    (this->*weiter)();
  });
}

void UpdateDownload::beschreibungDa() {
  kleinHolen(m_e.downloadPfad + BeschreibungEndung + QStringLiteral(".sig"),
             QStringLiteral("Die Signatur des Updates fehlt oder ist unlesbar."), &m_signatur, &UpdateDownload::signaturDa);
}

void UpdateDownload::signaturDa() {
  QString ursache;
  // The signature covers the description as received; only after it verifies is the text parsed.
  if (!signaturPruefen(m_beschreibungText, m_signatur, m_e.schluessel, &ursache)) return fehler(ursache);
  const auto b = beschreibungLesen(m_beschreibungText);
  if (!b) return fehler(UrsacheBeschreibung);
  // A description signed for another package (another architecture, another product) is no answer.
  if (b->paket != QFileInfo(m_e.downloadPfad).fileName())
    return fehler(QStringLiteral("Die signierte Beschreibung gehört zu einem anderen Paket, das Update wurde verworfen."));
  // An old package keeps its valid signature; installing it would bring back its faults.
  if (QString::compare(b->version, m_aktVersion, Qt::CaseSensitive) <= 0)
    return fehler(QStringLiteral("Das angebotene Update (Version %1) ist nicht neuer als die installierte Version %2, "
                                 "es wurde nicht installiert.")
                      .arg(b->version, m_aktVersion));
  if (b->groesse > HoechstGroesse) return fehler(UrsacheZuGross);
  m_beschreibung = *b;
  paketHolen();
}

// The partial file is created afresh, with a SHA-256 hash running alongside the writes.
void UpdateDownload::paketHolen() {
  // Never through a link, never into a file that was there before.
  if (!wegraeumen(teilDatei()) || !(m_datei = neuAnlegen(teilDatei(), this)))
    return fehler(QStringLiteral("Die Datei für das Update kann nicht angelegt werden."));
  m_pruefsumme = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
  m_reply = anfordern(m_e.downloadPfad, m_beschreibung.groesse);
  if (!m_reply) return fehler(QStringLiteral("Die Adresse des Update-Servers ist ungültig."));
  // Content-Length is checked once, on the first headers; a missing header leaves the limit to the
  // readyRead check.
  connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
    if (m_begonnen || !m_reply) return;
    m_begonnen = true;
    const QVariant laenge = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (laenge.isValid() && laenge.toLongLong() > m_beschreibung.groesse) {
      m_ursache = UrsacheZuGross;
      m_reply->abort();
      return;
    }
    emit begonnen(m_beschreibung.groesse);
  });
  connect(m_reply, &QNetworkReply::readyRead, this, [this] {
    if (!m_reply || !m_datei || !m_ursache.isEmpty()) return;
    // Reads at most one byte beyond the declared size: declared 1000 with 990 written reads up to
    // 11, and 11 more bytes exceed it.
    const QByteArray teil = m_reply->read(m_beschreibung.groesse + 1 - m_datei->size());
    if (m_datei->size() + teil.size() > m_beschreibung.groesse) {
      m_ursache = UrsacheZuGross;
      m_reply->abort();
      return;
    }
    // A short write aborts; the hash only takes bytes that reached the file.
    if (m_datei->write(teil) != teil.size()) {
      m_ursache = QStringLiteral("Die Datei des Updates kann nicht geschrieben werden.");
      m_reply->abort();
      return;
    }
    m_pruefsumme->addData(teil);
    emit fortschritt(m_datei->size());
  });
  connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::paketFertig);
}

// The order matters: remaining bytes are written and flushed, length and hash checked, the data
// forced to disk with fsync, and only then is the .part file renamed, so the package name never
// holds an unchecked or partly written file.
void UpdateDownload::paketFertig() {
  QNetworkReply* r = m_reply;
  m_reply = nullptr;
  r->deleteLater();
  if (m_ursache.isEmpty()) m_ursache = fehlerUrsache(r, m_abgebrochen);
  if (!m_ursache.isEmpty()) return fehler(m_ursache);
  const QByteArray rest = r->read(m_beschreibung.groesse + 1 - m_datei->size());
  if (m_datei->size() + rest.size() > m_beschreibung.groesse) return fehler(UrsacheZuGross);
  if (m_datei->write(rest) != rest.size() || !m_datei->flush())
    return fehler(QStringLiteral("Die Datei des Updates kann nicht geschrieben werden."));
  m_pruefsumme->addData(rest);
  if (m_datei->size() != m_beschreibung.groesse)
    return fehler(QStringLiteral("Die Datei des Updates wurde nicht vollständig übertragen."));
  if (m_pruefsumme->result() != m_beschreibung.sha256)
    return fehler(QStringLiteral("Die Datei des Updates stimmt nicht mit ihrer signierten Beschreibung überein, "
                                 "das Update wurde verworfen."));
  if (::fsync(m_datei->handle()) != 0)
    return fehler(QStringLiteral("Die Datei des Updates kann nicht geschrieben werden."));
  m_datei->close();
  // Replaces whatever lies under the package's name, a link included, in one step.
  if (::rename(QFile::encodeName(teilDatei()).constData(), QFile::encodeName(paket()).constData()) != 0)
    return fehler(QStringLiteral("Die Datei des Updates kann nicht angelegt werden."));
  delete m_datei;
  m_datei = nullptr;
  m_ok = true;
  abschliessen();
}

void UpdateDownload::abbrechen() {
  // Only sets the flag and aborts; the finished handler then reports the abort through
  // fehlerUrsache. Without a running download nothing happens.
  if (!m_laeuft) return;
  m_abgebrochen = true;
  if (m_reply) m_reply->abort();
}

// Every failure ends here: the cause stays readable through ursache(), a partial file is closed
// and removed, and beendet is emitted.
void UpdateDownload::fehler(const QString& ursache) {
  m_ursache = ursache;
  m_ok = false;
  if (m_datei) {
    m_datei->close();
    wegraeumen(teilDatei());
    delete m_datei;
    m_datei = nullptr;
  }
  abschliessen();
}

// Stopping the timer keeps it from aborting a later transfer; clearing the running flag lets start
// run again.
void UpdateDownload::abschliessen() {
  m_frist->stop();
  m_laeuft = false;
  emit beendet();
}

// On failure the general message and the cause appear on separate lines. On success the package is
// opened with the system's handler and the end token set, so the caller ends the program.
bool updateUebergeben(TForm_DataCon& dc, const UpdateDownload& d, const QString& homepage) {
  if (!d.ok()) {
    dc.meldungen().info(meldungDownloadFehler() + QLatin1Char('\r') + d.ursache());
    return false;
  }
  dc.meldungen().info(meldungDownloadErfolg(homepage));
  // The system's installer reports nothing back; the program ends all the same.
  dc.shell().oeffnen(d.paket());
  dc.StringAbbruchSteuerung = TokenUpdateProgrammBeenden;
  return true;
}

}  // namespace zv
