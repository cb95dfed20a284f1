/*
 * TForm_DataCon holds the program's single SQLite connection and runs the start. FormCreate locks
 * the data folder, builds a first installation when no database exists, settles the database path,
 * rewrites the version line of the settings file and then opens the database. Opening connects,
 * checks for the program's tables and takes the file's exclusive lock, then brings the schema up
 * to date and sets the in-memory key counters from the highest stored keys. Failures are sorted
 * into locked, damaged, foreign and other, and a damaged or foreign file may be set aside with its
 * SQLite companions and a fresh installation opened once. A write registered with
 * nachtragVormerken runs before db() hands out the connection, and chart changes go through one
 * transaction together with their change-log rows.
 */
#include "data/Unit_DataCon.h"

#include "data/JahresstandZeilen.h"
#include "data/Anweisungen.h"

#include "common/Codec1252.h"
#include "data/Schema.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "hilfe/Hilfe.h"
#include "reports/Vorlagenablage.h"
#include "update/Update.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <sys/stat.h>
#include <QThread>
#include <stdexcept>

// The installation files are compiled into the static core library; this keeps the
// linker from dropping them.
static void installationsRessourcenLaden() { Q_INIT_RESOURCE(installation); }

namespace zv {

// A fixed German message whose lines are separated by carriage returns.
QString treiberMeldung() {
  return QStringLiteral(
             "Es muss noch ein Treiber installiert werden, damit das Programm ausgeführt werden kann.\r\r"
             "Die Installation des Treibers wird nun gestartet. Klicken Sie im folgenden Fenster auf "
             "\"installieren\" oder \"repair\".\r\r"
             "Nach der Installation des Treibes wird der Belvoro geschlossen und Sie müssen ihn nochmals starten.\r\r"
             "Sollte das Problem erneut auftreten, setzen Sie sich bitte mit der Hotline der QEL Software in "
             "Verbindung.\r\r") +
         QStringLiteral("E-Mail: hotline@qel-software.de\rTelefon: 0800 7353 000");
}

namespace {
// A connection with prepared statements left does not close: its kept ones go first.
void schliessen(std::unique_ptr<SQLite::Database>& db) {
  // The statement store is ended while the connection still exists, and only then is the
  // connection released.
  if (db) Anweisungsvorrat::beenden(*db);
  db.reset();
}
}  // namespace

// warten sleeps the calling thread by default. Both folders are normalised with cleanPath, and
// nothing is opened until FormCreate.
TForm_DataCon::TForm_DataCon(Dienste dienste, QString programmOrdner, QString datenOrdner)
    : warten([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }),
      m_dienste(dienste),
      m_programmOrdner(QDir::cleanPath(programmOrdner)),
      m_datenOrdner(QDir::cleanPath(datenOrdner)) {}

TForm_DataCon::~TForm_DataCon() {
  try {
    nachtragen();
  } catch (const std::exception&) {
    // Nothing is lost: the next showing of the list writes every balance that differs.
  }
  // Closing comes after the pending write, which needs the open connection.
  schliessen(m_db);
}

SQLite::Database& TForm_DataCon::dbOhneNachtrag() {
  // Throws when no connection is open, and never runs the pending write.
  if (!m_db) throw std::runtime_error("Die Datenbank ist nicht geöffnet.");
  return *m_db;
}

SQLite::Database& TForm_DataCon::db() {
  SQLite::Database& d = dbOhneNachtrag();
  // Running the pending write here means every caller of db() sees the database after it.
  if (m_nachtrag) nachtragen();
  return d;
}

void TForm_DataCon::nachtragVormerken(std::function<bool(SQLite::Database&)> schreiben) {
  // Only one pending write is kept, so a second registration replaces the first. It stays
  // registered while it returns true.
  m_nachtrag = std::move(schreiben);
}

void TForm_DataCon::nachtragen() {
  // The write itself asks for the connection: it must not start again.
  if (!m_nachtrag || m_imNachtrag || !m_db) return;
  // Set while the write runs: its own calls to db() come back here and return at once instead of
  // starting it again.
  m_imNachtrag = true;
  bool weiter = true;
  try {
    weiter = m_nachtrag(*m_db);
  } catch (...) {
    // On an exception the flag is cleared and the exception passed on, while the write stays
    // registered and is tried again at the next db().
    m_imNachtrag = false;
    throw;
  }
  m_imNachtrag = false;
  // A write that returns false has finished and is dropped; one that returns true runs again at
  // the next db().
  if (!weiter) m_nachtrag = nullptr;
}

QString TForm_DataCon::datenbankOrdner() const {
  // Returns the folder of the database file with a trailing slash, which callers append file names
  // to.
  return QFileInfo(StringDatenbank).absolutePath() + QLatin1Char('/');
}

// Returns true when the lock is already held, when the folder cannot be created, or when the lock
// was taken or could not be made. It returns false when another program holds it, or when the lock
// path exists but is not a regular file.
bool TForm_DataCon::datenordnerSperren() {
  if (m_sperre) return true;
  if (!QDir().mkpath(m_datenOrdner)) return true;  // nothing to share; the open fails later with its message
  Datenordnersperre::Stand stand = Datenordnersperre::Stand::Frei;
  m_sperre = Datenordnersperre::nehmen(QDir(m_datenOrdner).filePath(dateinamen::Sperre), stand);
  // Without a lock file (read-only folder) the database's exclusive lock still keeps a second writer out.
  if (stand == Datenordnersperre::Stand::Belegt) return false;
  const QString datei = QDir(m_datenOrdner).filePath(dateinamen::Sperre);
  struct stat art {};
  // lstat does not follow links, so a symbolic link at the lock path also counts as not a regular
  // file.
  if (stand == Datenordnersperre::Stand::NichtMoeglich && ::lstat(QFile::encodeName(datei).constData(), &art) == 0 &&
      !S_ISREG(art.st_mode)) {
    // Without its lock a second program could change the same books unnoticed.
    verbindungsFehler =
        QStringLiteral("Die Sperrdatei „%1“ ist keine gewöhnliche Datei (an ihrer Stelle liegt ein Ordner, ein Verweis "
                       "oder eine Gerätedatei). Ohne sie kann das Programm nicht verhindern, dass ein zweites Programm "
                       "denselben Datenordner verändert.\r\rBitte entfernen Sie „%1“ und starten Sie das Programm erneut.")
            .arg(QDir::toNativeSeparators(datei));
    return false;
  }
  if (stand == Datenordnersperre::Stand::Uebernommen)
    meldungen().info(QStringLiteral("Das Programm wurde beim letzten Mal nicht ordnungsgemäß beendet. Die Sperre des "
                                    "Datenordners „%1“ wurde aufgehoben.")
                         .arg(QDir::toNativeSeparators(m_datenOrdner)));
  return true;
}

void TForm_DataCon::FormCreate() {
  // A folder held by another program marks this instance as the second one and skips the whole
  // start.
  if (!datenordnerSperren()) {
    zweiteInstanz = true;
    return;
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  StringAktVersion = ProgrammVersion;
  StringVorgerigeVersion = QStringLiteral("0");
  // The first installation must come before the path lookup, since PfadelesenWIN chooses the
  // folder by the files found there.
  Erstinstallation();
  PfadelesenWIN();
  StringBerichtsPfad = datenbankOrdner() + dateinamen::Berichte + QLatin1Char('/');
  berichte::vorlagenErgaenzen(StringBerichtsPfad);  // templates added by a newer version
  berichte::zuwendungsvorlagenErgaenzen(StringBerichtsPfad);
  // Sets StringVorgerigeVersion, which the help layout just below compares with the current
  // version.
  Versionspruefen();
  // The third argument is true after a version change, so the help documents are laid out again
  // then.
  hilfe::dokumenteAuslegen(QStringLiteral(":/installation/Hilfe"), datenbankOrdner() + dateinamen::Hilfe,
                           StringVorgerigeVersion != StringAktVersion);
  Datenbankeinrichten_Schluessellesen();
}

QString TForm_DataCon::einstellung(const QString& name, const QString& vorgabe) const {
  // The settings file is read on every call. The first line starting with "NAME=" in any case
  // gives the value, trimmed, e.g. "BACKUP=ON" gives "ON". A missing file or name gives the
  // default.
  const TextFileResult gelesen = readLines1252(datenbankOrdner() + dateinamen::Einstellungen);
  if (!gelesen.ok) return vorgabe;
  const QString kopf = name + QLatin1Char('=');
  for (const QString& zeile : gelesen.lines)
    if (zeile.startsWith(kopf, Qt::CaseInsensitive)) return zeile.mid(kopf.size()).trimmed();
  return vorgabe;
}

QString TForm_DataCon::designerZugangscode() const {
  // Comes from the settings file, with a built-in default when the setting is absent.
  return einstellung(QStringLiteral("DESIGNERCODE"), QStringLiteral("quorfix"));
}

// --- paths and first start

void TForm_DataCon::Erstinstallation() {
  const QDir daten(m_datenOrdner), programm(m_programmOrdner);
  // If either folder holds the database or the installation database, there is nothing to install.
  for (const QDir& d : {daten, programm})
    if (d.exists(dateinamen::Datenbank) || d.exists(dateinamen::DatenbankInstallation)) return;

  installationsRessourcenLaden();
  if (!QDir().mkpath(m_datenOrdner)) return;  // then the program folder is looked at, and the open fails there
  const QString ziel = daten.filePath(dateinamen::DatenbankInstallation);
  // The schema is built in a ".neu" work file and gets the installation name only after its
  // commit, so a half-built file never carries that name. A failed rename removes the work file.
  const QString arbeit = ziel + QStringLiteral(".neu");
  QFile::remove(arbeit);
  try {
    {
      SQLite::Database neu(arbeit.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      Transaktion t(neu);
      schema::anlegen(neu);
      t.commit();
    }
    if (!QFile::rename(arbeit, ziel)) QFile::remove(arbeit);
  } catch (const std::exception&) {
    QFile::remove(arbeit);
    return;
  }

  // Companions of the database; never overwrite what the user has.
  const QString vorlage = daten.filePath(dateinamen::Kontenvorlage);
  // The template is copied only when absent. The permissions then make the copy writable by its
  // owner.
  if (!QFile::exists(vorlage) && QFile::copy(QStringLiteral(":/installation/KONTENVORLAGE.ZVS"), vorlage))
    QFile::setPermissions(vorlage, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  for (const QString& ordner : {dateinamen::Berichte, dateinamen::Hilfe}) {
    daten.mkpath(ordner);
    const QString quelle = QStringLiteral(":/installation/") + ordner;
    QDirIterator it(quelle, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString datei = it.next();
      // The path below the resource folder is kept. For example, ":/installation/Berichte/x/y"
      // becomes "Berichte/x/y" in the data folder.
      const QString zielDatei = daten.filePath(ordner + datei.mid(quelle.size()));
      QDir().mkpath(QFileInfo(zielDatei).absolutePath());
      if (!QFile::exists(zielDatei) && QFile::copy(datei, zielDatei))
        QFile::setPermissions(zielDatei, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
  }
}

void TForm_DataCon::PfadelesenWIN() {
  StringInstallationspfad = m_programmOrdner + QLatin1Char('/');
  const QDir daten(m_datenOrdner);
  // The data folder wins when it holds either database file, and otherwise the program folder is
  // used.
  if (daten.exists(dateinamen::Datenbank) || daten.exists(dateinamen::DatenbankInstallation))
    StringDatenbank = daten.filePath(dateinamen::Datenbank);
  else
    StringDatenbank = StringInstallationspfad + dateinamen::Datenbank;

  QDir ordner = QFileInfo(StringDatenbank).absoluteDir();
  // The installation database becomes the database only when none exists yet; next to an existing
  // one it is deleted.
  if (ordner.exists(dateinamen::DatenbankInstallation)) {
    if (ordner.exists(dateinamen::Datenbank))
      ordner.remove(dateinamen::DatenbankInstallation);
    else
      ordner.rename(dateinamen::DatenbankInstallation, dateinamen::Datenbank);
  }
}

void TForm_DataCon::Versionspruefen() {
  const QString pfad = datenbankOrdner() + dateinamen::Einstellungen;
  QStringList zeilen;
  if (QFile::exists(pfad)) {
    // A settings file that cannot be read gives a message and is left unwritten.
    const TextFileResult gelesen = readLines1252(pfad);
    if (!gelesen.ok) {
      meldungen().info(gelesen.error);
      return;
    }
    zeilen = gelesen.lines;
    const QString erste = zeilen.isEmpty() ? QString() : zeilen.takeFirst();
    // Up to four characters after "VERSION=" (8 characters) form the previous version, e.g.
    // "VERSION=abcd" gives "abcd". An empty file gives an empty previous version.
    StringVorgerigeVersion = erste.mid(8, 4);
    zeilen.prepend(QStringLiteral("VERSION=") + StringAktVersion);
  } else {
    // A new settings file starts with the version line, the UTF-8 charset line and backups
    // switched on.
    zeilen = {QStringLiteral("VERSION=") + StringAktVersion, QStringLiteral("DBCHARSET=UTF8"),
              QStringLiteral("BACKUP=ON")};
  }
  updateEinstellungenErgaenzen(zeilen);
  QString fehler;
  if (!writeLines1252(pfad, zeilen, &fehler)) meldungen().info(fehler);
}

// --- connection

QString TForm_DataCon::installerPfad() const {
  QString windowsForm = StringInstallationspfad;
  windowsForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
  // The installer for x64 is chosen when the installation path begins with "c:\program files
  // (x86)", compared without regard to case.
  const bool x64 = windowsForm.left(22).toLower() ==
                   QLatin1String("c:\\program files (x86)");
  return StringInstallationspfad + (x64 ? dateinamen::InstallerX64 : dateinamen::InstallerX86);
}

namespace {

// A database that opened but is not one of this program.
class FremdeDatenbank : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QString nativ(const QString& pfad) { return QDir::toNativeSeparators(pfad); }

}  // namespace

DatenbankProblem datenbankProblemVon(const std::exception& e) {
  if (dynamic_cast<const FremdeDatenbank*>(&e)) return DatenbankProblem::Fremd;
  if (const auto* s = dynamic_cast<const SQLite::Exception*>(&e)) {
    // The mask keeps SQLite's primary result code, so an extended code such as
    // SQLITE_BUSY_SNAPSHOT counts as SQLITE_BUSY.
    switch (s->getErrorCode() & 0xff) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return DatenbankProblem::Gesperrt;
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        return DatenbankProblem::Beschaedigt;
      default:
        break;
    }
  }
  return DatenbankProblem::Sonstiges;
}

QString datenbankFehlerUrsache(const std::exception& e) {
  const auto* s = dynamic_cast<const SQLite::Exception*>(&e);
  // Exceptions other than SQLite's, including FremdeDatenbank, pass their own text through
  // unchanged.
  if (!s) return QString::fromUtf8(e.what());  // our own texts are German already
  switch (s->getErrorCode() & 0xff) {
    case SQLITE_READONLY:
      return QStringLiteral("Die Datenbankdatei ist schreibgeschützt.");
    case SQLITE_FULL:
      return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
    case SQLITE_IOERR:
      return QStringLiteral("Beim Lesen oder Schreiben der Datenbankdatei hat der Datenträger einen Fehler gemeldet.");
    case SQLITE_CANTOPEN:
      return QStringLiteral("Die Datenbankdatei lässt sich nicht öffnen.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return QStringLiteral("Der Zugriff auf die Datenbankdatei wurde verweigert.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("Die Datenbankdatei wird von einem anderen Programm verwendet.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return QStringLiteral("Die Datenbankdatei ist beschädigt.");
    case SQLITE_NOMEM:
      return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    default:
      return QStringLiteral("Die Datenbank meldet: ") + QString::fromUtf8(e.what());
  }
}

void TForm_DataCon::verbindungHerstellen() {
  // The file must already exist, since the connection is opened without OPEN_CREATE.
  if (!QFileInfo::exists(StringDatenbank))
    throw std::runtime_error(
        QStringLiteral("Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(nativ(StringDatenbank)).toStdString());
  // Only the main thread uses the connection: no lock around every call into SQLite.
  auto db = std::make_unique<SQLite::Database>(StringDatenbank.toStdString(),
                                               SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX, 2000);
  // Registered before any statement, since a trigger that fires calls these functions.
  jahresstand::funktionenAnmelden(db->getHandle());  // the year state's triggers call them
  // One program owns the file: no other process may read or write it while we run.
  db->exec("PRAGMA locking_mode = EXCLUSIVE");
  db->exec("PRAGMA synchronous = FULL");
  // A negative cache_size is in KiB: 65536 KiB = 64 MiB.
  db->exec("PRAGMA cache_size = -65536");  // 64 MiB: a large year stays in memory
  // Only read before the file is known to be ours: an empty transaction would give an
  // empty file a database header.
  const QStringList fehlend = schema::fehlendeTabellen(*db);
  if (!fehlend.isEmpty())
    throw FremdeDatenbank(QStringLiteral("In der Datenbank fehlen die Tabellen %1.")
                              .arg(fehlend.join(QStringLiteral(", ")))
                              .toStdString());
  // An empty exclusive transaction takes the file's lock now. In exclusive locking mode SQLite
  // keeps it after the commit, so a file in use fails here and not at the first write.
  db->exec("BEGIN EXCLUSIVE");
  db->exec("COMMIT");
  // The old connection is replaced only after every check has passed. Any throw above leaves m_db
  // as it was and drops the new connection.
  schliessen(m_db);
  m_db = std::move(db);
  Anweisungsvorrat::anlegen(*m_db);
}

QString TForm_DataCon::datenbankBeiseitelegen() {
  schliessen(m_db);
  const QFileInfo alt(StringDatenbank);
  // SQLite's companions travel with the file: a hot journal left behind would be played
  // into the fresh database.
  const QStringList begleiter = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
  // The name is base_stamp.suffix, with _2, _3 and so on added before the suffix until neither the
  // file nor any of its companions exists.
  const QString stempel = QDateTime(uhr().heute(), uhr().jetzt()).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
  QString ziel;
  for (int n = 1;; ++n) {
    ziel = alt.absolutePath() + QLatin1Char('/') + alt.completeBaseName() + QLatin1Char('_') + stempel +
           (n > 1 ? QLatin1Char('_') + QString::number(n) : QString()) + QLatin1Char('.') + alt.suffix();
    bool frei = !QFileInfo::exists(ziel);
    for (const QString& b : begleiter) frei = frei && !QFileInfo::exists(ziel + b);
    if (frei) break;
  }
  // An empty result means the main file was not moved.
  if (!QFile::rename(StringDatenbank, ziel)) return {};
  QStringList verschoben;
  for (const QString& b : begleiter) {
    if (!QFileInfo::exists(StringDatenbank + b)) continue;
    if (!QFile::rename(StringDatenbank + b, ziel + b)) {
      // If a companion cannot be moved, the companions already moved and the main file go back,
      // and the result is empty.
      for (const QString& v : verschoben) QFile::rename(ziel + v, StringDatenbank + v);
      QFile::rename(ziel, StringDatenbank);
      return {};
    }
    verschoben << b;
  }
  return ziel;
}

bool TForm_DataCon::datenbankUnbrauchbar(const std::exception& e, bool nachNeuinstallation) {
  schliessen(m_db);
  // Set on every path, so the main window ends the program unless a fresh installation opens.
  BooleanDatenbanktreiberNachinstallieren = true;  // the main window ends the program
  const DatenbankProblem art = datenbankProblemVon(e);
  datenbankProblem = art;
  verbindungsFehler = datenbankFehlerUrsache(e);
  const QString datei = nativ(StringDatenbank);

  switch (art) {
    case DatenbankProblem::Gesperrt:
      meldungen().info(QStringLiteral("Die Datenbank \"%1\" wird bereits von einem anderen Programm verwendet und "
                                      "kann daher nicht geöffnet werden.\r\rBitte schließen Sie das andere Programm "
                                      "und starten Sie den Belvoro danach erneut.")
                           .arg(datei));
      // Only a damaged or foreign file goes on to be offered for setting aside; every other case
      // returns false here.
      return false;
    case DatenbankProblem::Sonstiges:
      if (treiberInstallerPlattform) {
        treiberUebergabe(verbindungsFehler);
      } else {
        meldungen().info(QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden.\r\rUrsache: %2\r\rDas "
                                        "Programm wird beendet.")
                             .arg(datei, verbindungsFehler));
      }
      return false;
    case DatenbankProblem::Beschaedigt:
    case DatenbankProblem::Fremd:
      break;
  }

  const QString was =
      art == DatenbankProblem::Beschaedigt
          ? QStringLiteral("Die Datenbank \"%1\" ist beschädigt und kann nicht geöffnet werden.").arg(datei)
          : QStringLiteral("Die Datei \"%1\" ist keine Datenbank des Belvoro und kann daher nicht verwendet werden.")
                .arg(datei);
  // After a fresh installation the file is not offered for setting aside again, so opening can
  // loop at most once.
  if (nachNeuinstallation) {
    meldungen().info(was + QStringLiteral("\r\rDas Programm wird beendet."));
    return false;
  }
  const QString frage =
      was +
      QStringLiteral("\r\rSoll die Datei beiseitegelegt und der Belvoro mit einer neuen Installation gestartet "
                     "werden? Die Datei wird dabei nicht gelöscht, sondern unter einem Namen mit Datum und Uhrzeit "
                     "aufbewahrt.\r\rIhre Buchungsjahre können Sie danach aus den automatischen Sicherungskopien im "
                     "Ordner \"%1\" zurückholen: Registrieren Sie den Verein mit seiner bisherigen Vereinsnummer neu "
                     "und wählen Sie danach \"Daten wiederherstellen\".\r\rMit \"Nein\" wird das Programm beendet; die "
                     "Datei bleibt unverändert.")
          .arg(nativ(datenbankOrdner() + QStringLiteral("Backup")));
  // With "No" the function returns before any rename, and the file stays as it is.
  if (!meldungen().frage(frage)) return false;

  const QString ziel = datenbankBeiseitelegen();
  if (ziel.isEmpty()) {
    meldungen().info(QStringLiteral("Die Datei \"%1\" konnte nicht umbenannt werden. Das Programm wird beendet.")
                         .arg(datei));
    return false;
  }
  beiseitegelegteDatenbank = ziel;
  meldungen().info(QStringLiteral("Die Datei wurde unter dem Namen \"%1\" aufbewahrt. Der Belvoro startet nun mit "
                                  "einer neuen Installation.")
                       .arg(nativ(ziel)));
  // true tells the caller to run neuInstallieren.
  return true;
}

void TForm_DataCon::treiberUebergabe(const QString& ursache) {
  BooleanDatenbanktreiberNachinstallieren = true;
  schliessen(m_db);
  meldungen().info(treiberMeldung() + QStringLiteral("\r\rUrsache: ") + ursache);
  const QString installer = installerPfad();
  // Without the installer file only the message is shown. Otherwise the installer starts with
  // /repair /norestart, and its process is polled once a second until it ends.
  if (!QFileInfo::exists(installer)) return;
  shell().oeffnen(installer, {QStringLiteral("/repair"), QStringLiteral("/norestart")});
  while (ProcessExistsInstaller()) warten(1000);
}

qint64 TForm_DataCon::hoechsterSchluessel(const char* tabelle) {
  SQLite::Statement q(db(), std::string("SELECT MAX(SCHLUESSEL) FROM ") + tabelle);
  q.executeStep();
  // On an empty table MAX gives NULL, read as 0, so the first key handed out is 1.
  return q.getColumn(0).isNull() ? 0 : q.getColumn(0).getInt64();
}

// A receipt may still name a booking that is gone (a year restored without its receipts):
// that key is never handed out again.
qint64 TForm_DataCon::hoechsterBelegBuchungsschluessel() {
  // Returns 0 when the receipt table does not exist.
  if (!db().tableExists("QELZV_BELEGE")) return 0;
  return db().execAndGet("SELECT COALESCE(MAX(BUCHUNGSSCHLUESSEL), 0) FROM QELZV_BELEGE").getInt64();
}

void TForm_DataCon::Datenbankeinrichten_Schluessellesen() { datenbankOeffnen(false); }

void TForm_DataCon::datenbankOeffnen(bool nachNeuinstallation) {
  // The problem state is cleared, since a fresh installation comes back here with
  // datenbankOeffnen(true).
  BooleanDatenbanktreiberNachinstallieren = false;
  datenbankProblem.reset();
  verbindungsFehler.clear();
  try {
    verbindungHerstellen();
  } catch (const std::exception& e) {
    // A set-aside file leads to neuInstallieren, which calls this function again with true.
    if (datenbankUnbrauchbar(e, nachNeuinstallation)) neuInstallieren();
    return;
  }

  try {
    FelderInDatenbankAktualisieren();
  } catch (const std::exception& e) {
    // A failed update is only reported. Opening goes on with the schema as it was.
    meldungen().info(QStringLiteral("Die Datenbank konnte nicht auf den aktuellen Stand gebracht werden.\r\r"
                                    "Das Programm arbeitet mit dem bisherigen Stand weiter; es gingen keine Daten "
                                    "verloren.\r\rUrsache: ") +
                     datenbankFehlerUrsache(e));
  }

  try {
    if (braucht_Floatumstellung()) Floatumstellung();
    schema::indizesAnlegen(db());
    // Example: the highest booking key is 120 and a receipt names booking 150, so the next key is
    // 151.
    IntegerSchluesselBuchungen =
        std::max(hoechsterSchluessel("QELZV_BUCHUNGEN"), hoechsterBelegBuchungsschluessel()) + 1;
    IntegerSchluesselKONTENPLAN_LIVE = hoechsterSchluessel("QELZV_KONTENPLAN_LIVE") + 1;
  } catch (const std::exception& e) {
    if (datenbankUnbrauchbar(e, nachNeuinstallation)) neuInstallieren();
    return;
  }

  if (QFileInfo::exists(datenbankOrdner() + dateinamen::Kontenvorlage)) {
    const KontenvorlageErgebnis r = Kontenvorlagelesen();
    // The template is read only when its file exists, and a failed read is only reported.
    if (!r.eingelesen) meldungen().info(r.fehler);
  }
  IntegerSchluesselKONTENPLAN_VORLAGE = hoechsterSchluessel("QELZV_KONTENPLAN_VORLAGE") + 1;
  IntegerSchluesselAUDITLOG = hoechsterSchluessel("QELZV_AUDITLOG") + 1;
}

void TForm_DataCon::neuInstallieren() {
  const QString ordnerVorher = datenbankOrdner();
  Erstinstallation();
  PfadelesenWIN();
  StringBerichtsPfad = datenbankOrdner() + dateinamen::Berichte + QLatin1Char('/');
  // The settings file is rewritten only when the database folder has moved, since the version
  // check just writes next to the database.
  if (datenbankOrdner() != ordnerVorher) Versionspruefen();
  datenbankOeffnen(true);
}

// --- process scan

bool TForm_DataCon::ProcessExistsInstaller() const {
  for (const QString& n : m_dienste.prozesse.imageNames())
    if (n.left(260).toLower().left(9) == QLatin1String("vcredist_")) return true;
  return false;
}

// --- keys and stamps

BuchungZeile TForm_DataCon::neueBuchung() {
  BuchungZeile b;
  b.ANGELEGT_VON = StringBenutzerName;
  b.ANGELEGT_DATUM = uhr().heute();
  b.ANGELEGT_ZEIT = uhr().jetzt();
  b.JAHR = IntegerAktJahr;
  b.VEREINSNUMMER = StringAktVereinsNummer;
  // The counter advances in memory, so a booking that is never written leaves its key unused.
  b.SCHLUESSEL = IntegerSchluesselBuchungen++;
  return b;
}

KontoZeile TForm_DataCon::neueKontenplanZeile() {
  KontoZeile k;
  k.ANGELEGT_VON = StringBenutzerName;
  k.ANGELEGT_DATUM = uhr().heute();
  k.ANGELEGT_ZEIT = uhr().jetzt();
  k.VEREINSNUMMER = StringAktVereinsNummer;
  k.SCHLUESSEL = IntegerSchluesselKONTENPLAN_LIVE++;
  // GEAENDERT_VON is filled with StringWirtschaftsJahrMonat.
  k.GEAENDERT_VON = StringWirtschaftsJahrMonat;
  return k;
}

// --- chart writes with change log

namespace {
std::optional<KontoZeile> gespeichertesKonto(SQLite::Database& db, qint64 schluessel) {
  SQLite::Statement q(db, ("SELECT " + tabellen::kontoSpalten() +
                           QStringLiteral(" FROM QELZV_KONTENPLAN_LIVE WHERE SCHLUESSEL = ?"))
                              .toStdString());
  q.bind(1, static_cast<int64_t>(schluessel));
  // nullopt when no chart row has this key.
  if (!q.executeStep()) return std::nullopt;
  return tabellen::kontoAus(q);
}
}  // namespace

void TForm_DataCon::KontenplanAnwenden(const QList<KontenplanAenderung>& aenderungen) {
  SQLite::Database& d = db();
  // The change-log rows share this transaction, so an exception before the commit rolls back every
  // change in the list together with its log rows.
  Transaktion t(d);
  auto protokoll = [&](const QString& status, const KontoZeile& k) {
    AuditZeile a;
    a.SCHLUESSEL = naechsterAuditSchluessel();
    a.TABELLENNAME = QStringLiteral("KONTENPLAN_LIVE");
    a.STATUS = status;
    a.VEREINNUMMER = StringAktVereinsNummer;
    a.JAHR = k.JAHR;
    a.ANGELEGT_VON = StringBenutzerName;
    a.ANGELEGT_DATUM = uhr().heute();
    a.ANGELEGT_UM = uhr().jetzt();
    a.FELDNAME1 = QStringLiteral("Kontonummer");
    a.FELDINHALT1 = QString::number(k.KONTONUMMER);
    a.FELDNAME2 = QStringLiteral("Kontenbezeichnung");
    a.FELDINHALT2 = k.KONTENBEZEICHNUNG;
    tabellen::einfuegen(d, a);
  };
  for (const KontenplanAenderung& a : aenderungen) {
    switch (a.art) {
      case KontenplanAenderung::Neu:
        if (BooleanAuditLogSchreiben) protokoll(QStringLiteral("Neues Konto angelegt"), a.zeile);
        tabellen::einfuegen(d, a.zeile);
        break;
      case KontenplanAenderung::Geaendert:
        if (BooleanAuditLogSchreiben) {
          // The stored row is read before the update, so the old name is compared with the new
          // one. Only a changed name is logged.
          const auto alt = gespeichertesKonto(d, a.zeile.SCHLUESSEL);
          if (alt && alt->KONTENBEZEICHNUNG != a.zeile.KONTENBEZEICHNUNG)
            protokoll(QStringLiteral("Kontenbezeichnung geändert"), a.zeile);
        }
        tabellen::aktualisieren(d, a.zeile);
        break;
      case KontenplanAenderung::Geloescht: {
        if (BooleanAuditLogSchreiben) {
          const auto alt = gespeichertesKonto(d, a.zeile.SCHLUESSEL);
          // The stored row is logged when it is found, and the given row otherwise.
          protokoll(QStringLiteral("Konto gelöscht"), alt.value_or(a.zeile));
        }
        SQLite::Statement del(d, "DELETE FROM QELZV_KONTENPLAN_LIVE WHERE SCHLUESSEL = ?");
        del.bind(1, static_cast<int64_t>(a.zeile.SCHLUESSEL));
        del.exec();
        break;
      }
    }
  }
  t.commit();
}

void TForm_DataCon::KontenplanProtokolliertAnwenden(const QList<KontenplanAenderung>& aenderungen) {
  // Logging is switched on for this one call and switched off again, also when the call throws.
  BooleanAuditLogSchreiben = true;
  try {
    KontenplanAnwenden(aenderungen);
  } catch (...) {
    BooleanAuditLogSchreiben = false;
    throw;
  }
  BooleanAuditLogSchreiben = false;
}

KontoZeile TForm_DataCon::kontoUebernehmen(int jahr, const QString& anzahlBereiche, int nummer,
                                          const QString& bezeichnung, const QString& bereichLang,
                                          const QString& bereichKurz) {
  // The new row gets a fresh key and the creation stamps from neueKontenplanZeile.
  KontoZeile k = neueKontenplanZeile();
  k.JAHR = jahr;
  k.ANZAHL_BEREICHE = anzahlBereiche;
  k.KONTONUMMER = nummer;
  k.KONTENBEZEICHNUNG = bezeichnung;
  k.VEREINSBEREICH_LANG = bereichLang;
  k.VEREINSBEREICH_KURZ = bereichKurz;
  // Only the short area "F" sets this status; any other area keeps the row's default STATUS.
  if (bereichKurz == QLatin1String("F")) k.STATUS = QStringLiteral("nicht eröffnet");
  return k;
}

}  // namespace zv
