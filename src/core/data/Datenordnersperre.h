#pragma once
// One program per data folder: the window and the command line hold this lock for their
// whole run. The operating system releases it when the process ends, also after a crash, so
// a lock is never left behind; a non-empty lock file found free tells that the last run
// did not end properly.
#include <QString>
#include <memory>

namespace zv {

class Datenordnersperre {
 public:
  enum class Stand {
    Frei,          // taken
    Uebernommen,   // taken; the program before ended without releasing it (crash, power cut)
    Belegt,        // another program holds it
    NichtMoeglich  // no lock file can be made here (read-only folder); nothing is held
  };
  // Takes the lock of `datei`; holds it while the returned object lives.
  static std::unique_ptr<Datenordnersperre> nehmen(const QString& datei, Stand& stand);
  ~Datenordnersperre();
  Datenordnersperre(const Datenordnersperre&) = delete;
  Datenordnersperre& operator=(const Datenordnersperre&) = delete;

 private:
  explicit Datenordnersperre(int fd) : m_fd(fd) {}
  int m_fd;
};

}  // namespace zv
