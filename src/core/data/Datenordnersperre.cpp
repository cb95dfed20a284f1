#include "data/Datenordnersperre.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

std::unique_ptr<Datenordnersperre> Datenordnersperre::nehmen(const QString& datei, Stand& stand) {
  // A link planted in place of the lock file is not followed, a pipe does not block the start.
  const int fd =
      ::open(QFile::encodeName(datei).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    stand = Stand::NichtMoeglich;
    return nullptr;
  }
  // A pipe or a device in its place holds nothing for another program to see.
  if (struct stat art {}; ::fstat(fd, &art) != 0 || !S_ISREG(art.st_mode)) {
    stand = Stand::NichtMoeglich;
    ::close(fd);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    stand = errno == EWOULDBLOCK ? Stand::Belegt : Stand::NichtMoeglich;
    ::close(fd);
    return nullptr;
  }
  struct stat info {};
  stand = ::fstat(fd, &info) == 0 && info.st_size > 0 ? Stand::Uebernommen : Stand::Frei;
  // Who holds it, for a person looking into the folder.
  const QByteArray inhalt = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const auto n = ::pwrite(fd, inhalt.constData(), size_t(inhalt.size()), 0);
  }
  return std::unique_ptr<Datenordnersperre>(new Datenordnersperre(fd));
}

Datenordnersperre::~Datenordnersperre() {
  // Emptied, not removed: removing it while another program opens it would give two locks.
  [[maybe_unused]] const int r = ::ftruncate(m_fd, 0);
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
}

}  // namespace zv
