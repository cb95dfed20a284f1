/*
 * Writes user-named files through a folder handle opened once, so the protection check, the
 * temporary file and the final rename all act on the same folder. zielort follows links at the end
 * of a path by hand and reports the opened folder, the last name and why it cannot be written.
 * Schreibschutz compares that folder and name, or the file's device and inode, with the protected
 * files, and walks up from the folder to compare the protected folders. Zieldatei must be used as
 * oeffnen, then schreiben, then uebernehmen; its Zustand deletes the temporary file whenever the
 * rename has not happened.
 */
#include "common/Zieldatei.h"

#include "common/Dateischreiben.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zv {

namespace {

// Filesystem type numbers reported by fstatfs; a target folder on either type is refused as no
// ordinary file.
constexpr long ProcMagic = 0x9fa0;
constexpr long SysfsMagic = 0x62656572;

// An open file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  // The source is set to -1 so only one of the two ever closes the descriptor.
  Fd(Fd&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
  // The self-check keeps a self-move from closing the descriptor it is about to keep.
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      schliessen();
      m_fd = o.m_fd;
      o.m_fd = -1;
    }
    return *this;
  }
  ~Fd() { schliessen(); }
  int get() const { return m_fd; }
  bool ok() const { return m_fd >= 0; }
  void schliessen() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// Identity of a file by device and inode, independent of the path used to reach it.
struct Kennung {
  dev_t dev = 0;
  ino_t ino = 0;
  bool gleich(const struct stat& s) const { return dev == s.st_dev && ino == s.st_ino; }
};

// The folder a target lands in, opened, and its last name there after links at the end were
// followed by the kernel.
struct Zielort {
  Fd ordner;
  QByteArray name;
  QString grund;  // why it cannot be written; empty when it can
  bool ordnerFehlt = false;  // the folder could not be opened (left to the writer to report)
  // True when an entry other than a followed link exists under `name`; `st` then holds its lstat
  // data.
  bool vorhanden = false;
  struct stat st {};
};

// Any other errno, such as EACCES or ENOENT on the folder, gives the general folder message.
QString grundAusErrno(int fehler) {
  switch (fehler) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("Der Datenträger ist voll");
    case EFBIG:
      return QStringLiteral("Die Datei ist größer, als der Datenträger oder das System erlaubt");
    case EIO:
      return QStringLiteral("Beim Schreiben hat der Datenträger einen Fehler gemeldet");
    case EROFS:
      return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case ENAMETOOLONG:
      return QStringLiteral("Der Dateiname ist zu lang");
    case ELOOP:
      return QStringLiteral("Der Pfad enthält zu viele Verweise hintereinander");
    default:
      return QStringLiteral("Der Ordner fehlt oder ist nicht beschreibbar");
  }
}

const QString& keineGewoehnlicheDatei() {
  static const QString t = QStringLiteral(
      "An dieser Stelle liegt keine gewöhnliche Datei, sondern ein Gerät, eine Pipe, ein Socket oder ein Verweis des "
      "Systems");
  return t;
}

// Each round splits the path at its last "/", opens that folder relative to the previous link's
// folder (or the current one) and looks at the name without following it. An absent name returns
// with the folder open and no reason, so it can be created; a link restarts the round with its
// text. Example: "/tmp/a" linking to "b" opens "/tmp" with name "a", then "." relative to "/tmp"
// with name "b". After ZielHoechsteVerweise + 1 rounds the result is ELOOP.
Zielort zielort(const QString& ziel, bool verweiseFolgen = true) {
  Zielort z;
  if (ziel.isEmpty()) {
    z.grund = QStringLiteral("Es wurde kein Dateiname angegeben");
    return z;
  }
  // A NUL would cut the C string passed to the system calls, so such names are refused before any
  // of them.
  if (ziel.contains(QChar::ReplacementCharacter) || ziel.contains(QChar(0))) {
    z.grund = QStringLiteral("Der Dateiname enthält Zeichen, die nicht gültig kodiert sind (kein UTF-8)");
    return z;
  }
  QByteArray pfad = QFile::encodeName(ziel);
  Fd basis;  // the folder a relative link text is read from; none: the current folder
  for (int schritt = 0; schritt <= ZielHoechsteVerweise; ++schritt) {
    const qsizetype strich = pfad.lastIndexOf('/');
    // "a/b" gives folder "a", "b" gives ".", and "/b" gives "/".
    const QByteArray ordner = strich < 0 ? QByteArray(".") : strich == 0 ? QByteArray("/") : pfad.left(strich);
    z.name = pfad.mid(strich + 1);
    // A trailing slash leaves an empty name; it and "." or ".." name a folder, never a file.
    if (z.name.isEmpty() || z.name == "." || z.name == "..") {
      z.grund = QStringLiteral("An dieser Stelle liegt ein Ordner");
      return z;
    }
    // O_PATH needs no read right on the folder; the handle only anchors the later *at calls.
    z.ordner = Fd(::openat(basis.ok() ? basis.get() : AT_FDCWD, ordner.constData(), O_DIRECTORY | O_PATH | O_CLOEXEC));
    if (!z.ordner.ok()) {
      z.grund = grundAusErrno(errno);
      z.ordnerFehlt = true;
      return z;
    }
    struct statfs fs {};
    if (::fstatfs(z.ordner.get(), &fs) == 0 && (long(fs.f_type) == ProcMagic || long(fs.f_type) == SysfsMagic)) {
      z.grund = keineGewoehnlicheDatei();
      return z;
    }
    if (::fstatat(z.ordner.get(), z.name.constData(), &z.st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) z.grund = grundAusErrno(errno);
      return z;  // absent: it will be created
    }
    if (S_ISLNK(z.st.st_mode) && verweiseFolgen) {
      // A link is written through to what it names, even when that does not exist yet; its
      // text is looked up from the link's own folder, as the kernel does.
      QByteArray text(4096, '\0');
      const ssize_t n = ::readlinkat(z.ordner.get(), z.name.constData(), text.data(), text.size());
      // A result filling the whole buffer may be cut off, so it is refused like an unreadable
      // link.
      if (n <= 0 || n >= text.size()) {
        z.grund = keineGewoehnlicheDatei();
        return z;
      }
      pfad = text.left(n);
      // The link's folder stays open, because a relative link text is resolved from there.
      basis = std::move(z.ordner);
      continue;
    }
    z.vorhanden = true;
    if (S_ISDIR(z.st.st_mode))
      z.grund = QStringLiteral("An dieser Stelle liegt ein Ordner");
    else if (!S_ISREG(z.st.st_mode))
      z.grund = keineGewoehnlicheDatei();
    return z;
  }
  z.grund = grundAusErrno(ELOOP);
  return z;
}

// stat follows links, so a protected path given through a link yields the identity of what it
// names.
bool kennungVon(const QString& pfad, Kennung& k) {
  struct stat s {};
  if (::stat(QFile::encodeName(pfad).constData(), &s) != 0) return false;
  k = {s.st_dev, s.st_ino};
  return true;
}

// A protected file: the folder it is (or would be) in, its name there, and the file itself.
struct Geschuetzt {
  bool hatOrdner = false;
  Kennung ordner;
  QString name;
  bool vorhanden = false;
  Kennung datei;
};

// Folder and file are identified separately, so a protected file that does not exist yet is still
// matched by folder and name.
Geschuetzt geschuetzt(const QString& datei) {
  Geschuetzt g;
  const qsizetype strich = datei.lastIndexOf(QLatin1Char('/'));
  g.name = datei.mid(strich + 1);
  g.hatOrdner = kennungVon(strich < 0 ? QStringLiteral(".") : strich == 0 ? QStringLiteral("/") : datei.left(strich), g.ordner);
  g.vorhanden = kennungVon(datei, g.datei);
  return g;
}

// Example: with "/data/Qel.db" protected, the target "/data/qel.DB" is refused, as the folder is
// the same and the names differ only in case.
bool trifft(const Geschuetzt& g, const struct stat& ordner, const QByteArray& name, const Zielort& z) {
  if (z.vorhanden && g.vorhanden && g.datei.gleich(z.st)) return true;  // hard links, bind mounts
  return g.hatOrdner && g.ordner.gleich(ordner) &&
         QString::fromUtf8(name).compare(g.name, Qt::CaseInsensitive) == 0;
}

QString schutzMeldung(const QString& ziel) {
  return QStringLiteral(
             "Die Datei \"%1\" kann nicht als Ziel verwendet werden, weil das Programm sie selbst "
             "verwendet.\r\rBitte wählen Sie einen anderen Dateinamen oder einen anderen Ordner.")
      .arg(QDir::toNativeSeparators(ziel));
}

// The allowed file is checked first and, when it matches, overrides every protected file and
// folder. The protected folders are then compared with the opened folder and each folder above it.
QString pruefen(const QStringList& dateien, const QStringList& ordner, const QString& erlaubt,
                int fd, const Zielort& z, const QString& ziel) {
  struct stat o {};
  if (::fstat(fd, &o) != 0) return schreibfehlerMeldung(ziel, grundAusErrno(errno));
  if (!erlaubt.isEmpty() && trifft(geschuetzt(erlaubt), o, z.name, z)) return {};
  for (const QString& d : dateien)
    if (trifft(geschuetzt(d), o, z.name, z)) return schutzMeldung(ziel);
  if (ordner.isEmpty()) return {};
  QList<Kennung> verboten;
  for (const QString& p : ordner)
    if (Kennung k; kennungVon(p, k)) verboten << k;
  // The opened folder and every folder above it, walked up on the handle itself.
  Fd aktuell(::openat(fd, ".", O_DIRECTORY | O_PATH | O_CLOEXEC));
  for (int tiefe = 0; aktuell.ok() && tiefe < 4096; ++tiefe) {
    struct stat a {};
    if (::fstat(aktuell.get(), &a) != 0) break;
    for (const Kennung& k : verboten)
      if (k.gleich(a)) return schutzMeldung(ziel);
    Fd hoeher(::openat(aktuell.get(), "..", O_DIRECTORY | O_PATH | O_CLOEXEC));
    struct stat h {};
    // The walk ends at the root, whose ".." is itself, or when a parent cannot be opened.
    if (!hoeher.ok() || ::fstat(hoeher.get(), &h) != 0 || (h.st_dev == a.st_dev && h.st_ino == a.st_ino)) break;
    aktuell = std::move(hoeher);
  }
  return {};
}

}  // namespace

// Paths are made absolute against the current folder at the time of the call, so a later change of
// folder does not change what is protected.
void Schreibschutz::dateiSchuetzen(const QString& datei) { m_dateien << QDir::cleanPath(QDir::current().absoluteFilePath(datei)); }

void Schreibschutz::ordnerSchuetzen(const QString& ordner) { m_ordner << QDir::current().absoluteFilePath(ordner); }

// Replaces any earlier allowed file; only one is kept.
void Schreibschutz::erlauben(const QString& datei) { m_erlaubt = QDir::cleanPath(QDir::current().absoluteFilePath(datei)); }

QString Schreibschutz::abgelehntIn(int ordner, const QByteArray& name, const QString& ziel) const {
  Zielort z;
  z.name = name;
  // The name is looked at inside the given folder handle, so the check concerns the very folder
  // the write will use.
  z.vorhanden = ::fstatat(ordner, name.constData(), &z.st, AT_SYMLINK_NOFOLLOW) == 0;
  return pruefen(m_dateien, m_ordner, m_erlaubt, ordner, z, ziel);
}

QString Schreibschutz::abgelehnt(const QString& ziel) const {
  if (ziel.isEmpty()) return {};
  const Zielort z = zielort(ziel);
  // A folder that cannot be opened yields no refusal here; the writer reports it when it opens the
  // target.
  if (!z.ordner.ok()) return z.ordnerFehlt ? QString() : schreibfehlerMeldung(ziel, z.grund);
  if (const QString nein = pruefen(m_dateien, m_ordner, m_erlaubt, z.ordner.get(), z, ziel); !nein.isEmpty())
    return nein;
  return z.grund.isEmpty() ? QString() : schreibfehlerMeldung(ziel, z.grund);
}

QString Schreibschutz::abgelehnt(const QStringList& ziele) const {
  for (const QString& z : ziele)
    if (QString m = abgelehnt(z); !m.isEmpty()) return m;
  return {};
}

bool veralteteDateiEntfernen(const QString& datei, const Schreibschutz& schutz) {
  // Links are not followed here, so a link at `datei` fails the regular-file test and stays.
  const Zielort z = zielort(datei, false);
  if (!z.ordner.ok() || !z.vorhanden || !S_ISREG(z.st.st_mode)) return false;
  if (!schutz.abgelehntIn(z.ordner.get(), z.name, datei).isEmpty()) return false;
  return ::unlinkat(z.ordner.get(), z.name.constData(), 0) == 0;
}

QString zielUngeeignet(const QString& ziel) {
  const Zielort z = zielort(ziel);
  return z.grund.isEmpty() ? QString() : schreibfehlerMeldung(ziel, z.grund);
}

struct Zieldatei::Zustand {
  Schreibschutz schutz;
  Zielort ort;
  QByteArray zwischenname;
  Fd zwischen;
  bool offen = false;
  // uebernehmen clears zwischenname after the rename, so only a temporary file that was never
  // moved into place is deleted.
  ~Zustand() {
    zwischen.schliessen();
    if (!zwischenname.isEmpty() && ort.ordner.ok()) ::unlinkat(ort.ordner.get(), zwischenname.constData(), 0);
  }
};

Zieldatei::Zieldatei(const QString& ziel, const Schreibschutz& schutz) : d(std::make_unique<Zustand>()), m_ziel(ziel) {
  d->schutz = schutz;
}

Zieldatei::~Zieldatei() = default;

bool Zieldatei::oeffnen() {
  d->ort = zielort(m_ziel);
  Zielort& z = d->ort;
  if (!z.ordner.ok()) {
    m_fehler = schreibfehlerMeldung(m_ziel, z.grund);
    return false;
  }
  // The protection message takes precedence over any reason zielort gave.
  if (m_fehler = d->schutz.abgelehntIn(z.ordner.get(), z.name, m_ziel); !m_fehler.isEmpty()) return false;
  if (!z.grund.isEmpty()) {
    m_fehler = schreibfehlerMeldung(m_ziel, z.grund);
    return false;
  }
  for (int versuch = 0; versuch < 100 && !d->zwischen.ok(); ++versuch) {
    // Name: a dot, at most 200 bytes of the target name, a dot, a random base-36 number and
    // ".neu"; O_EXCL with a retry on EEXIST avoids an existing file, and any other error ends the
    // loop.
    const QByteArray name = '.' + z.name.left(200) + '.' +
                            QByteArray::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 36) + ".neu";
    d->zwischen = Fd(::openat(z.ordner.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (d->zwischen.ok()) d->zwischenname = name;
    else if (errno != EEXIST) break;
  }
  if (!d->zwischen.ok()) {
    m_fehler = schreibfehlerMeldung(m_ziel, grundAusErrno(errno));
    return false;
  }
  // A replaced file keeps who may read it.
  if (z.vorhanden) ::fchmod(d->zwischen.get(), z.st.st_mode & 07777);
  d->offen = true;
  return true;
}

bool Zieldatei::schreiben(const char* daten, qint64 laenge) {
  if (!d->offen) return false;
  while (laenge > 0) {
    // Written in pieces of at most 1 GiB; an interrupted write is retried.
    const ssize_t n = ::write(d->zwischen.get(), daten, size_t(std::min<qint64>(laenge, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 is treated as a full disk, and clearing offen makes every later
      // schreiben and uebernehmen fail.
      const int fehler = n < 0 ? errno : ENOSPC;
      m_fehler = schreibfehlerMeldung(m_ziel, grundAusErrno(fehler));
      d->offen = false;
      return false;
    }
    daten += n;
    laenge -= n;
    m_geschrieben += n;
  }
  return true;
}

bool Zieldatei::uebernehmen() {
  if (!d->offen) {
    if (m_fehler.isEmpty()) m_fehler = schreibfehlerMeldung(m_ziel, QStringLiteral("Die Datei konnte nicht angelegt werden"));
    return false;
  }
  d->offen = false;
  const int ordner = d->ort.ordner.get();
  // The contents must be on disk before the name switches, so a crash leaves either the old file
  // or the complete new one.
  if (::fsync(d->zwischen.get()) != 0 || ::close(d->zwischen.get()) != 0) {
    const int fehler = errno;
    m_fehler = schreibfehlerMeldung(m_ziel, grundAusErrno(fehler));
    return false;
  }
  d->zwischen = Fd();
  // Checked again on the same folder right before the rename: a second name given to a
  // protected file in the meantime is still refused.
  if (m_fehler = d->schutz.abgelehntIn(ordner, d->ort.name, m_ziel); !m_fehler.isEmpty()) return false;
  struct stat jetzt {};
  // A target that became a folder or a special file since oeffnen is refused; an absent or regular
  // one may be replaced.
  if (::fstatat(ordner, d->ort.name.constData(), &jetzt, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(jetzt.st_mode)) {
    m_fehler = schreibfehlerMeldung(m_ziel, S_ISDIR(jetzt.st_mode) ? QStringLiteral("An dieser Stelle liegt ein Ordner")
                                                                   : keineGewoehnlicheDatei());
    return false;
  }
  // Both names lie in the same opened folder, so the rename replaces the target in one step.
  if (::renameat(ordner, d->zwischenname.constData(), ordner, d->ort.name.constData()) != 0) {
    m_fehler = schreibfehlerMeldung(m_ziel, grundAusErrno(errno));
    return false;
  }
  // Clearing the name keeps Zustand's destructor from deleting the file now in place.
  d->zwischenname.clear();
  // The new name itself on disk, as far as the folder allows it.
  if (Fd lesbar(::openat(ordner, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); lesbar.ok()) ::fsync(lesbar.get());
  return true;
}

}  // namespace zv
