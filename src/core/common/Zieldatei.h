#pragma once
// Writing a file the user names. The target's folder is opened once and everything after that
// (the check against the program's own files, the temporary file, the final rename) happens on
// that open folder: a link, a "..", or a folder swapped by another process between the check
// and the write cannot lead the write anywhere else than what was checked.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace zv {

// Links followed at the end of a target's name, one after the other (as many as the kernel follows).
inline constexpr int ZielHoechsteVerweise = 40;

// The files and folders the program lives on. Compared by device and inode, so links, "..",
// hard links, bind mounts and another letter case all lead to the same file.
class Schreibschutz {
 public:
  void dateiSchuetzen(const QString& datei);
  void ordnerSchuetzen(const QString& ordner);
  // The one protected file a writer may replace (the designer saving the template it edits).
  void erlauben(const QString& datei);

  // Empty when `ziel` may be written; otherwise the German message naming the file (also for a
  // target that is no regular file: a device, a pipe, a descriptor of the system).
  QString abgelehnt(const QString& ziel) const;
  // The first of `ziele` that is refused, as its message.
  QString abgelehnt(const QStringList& ziele) const;

  // The same check for `name` inside the opened folder `ordner`; `ziel` only for the message.
  QString abgelehntIn(int ordner, const QByteArray& name, const QString& ziel) const;

 private:
  QStringList m_dateien;
  QStringList m_ordner;
  QString m_erlaubt;
};

// A file written beside its target and moved into place complete; until `uebernehmen()` the old
// file stays untouched, and a Zieldatei dropped before that leaves nothing behind.
class Zieldatei {
 public:
  explicit Zieldatei(const QString& ziel, const Schreibschutz& schutz = {});
  ~Zieldatei();
  Zieldatei(const Zieldatei&) = delete;
  Zieldatei& operator=(const Zieldatei&) = delete;

  // Opens the folder, checks the target and creates the temporary file; false → `fehler()`.
  bool oeffnen();
  bool schreiben(const char* daten, qint64 laenge);
  bool schreiben(const QByteArray& daten) { return schreiben(daten.constData(), daten.size()); }
  // Writes to disk and renames onto the target; false → `fehler()`, the old file is kept.
  bool uebernehmen();
  // "Die Datei „…“ konnte nicht geschrieben werden.\r<Grund>." or the refusal of the protection.
  QString fehler() const { return m_fehler; }
  qint64 geschrieben() const { return m_geschrieben; }

 private:
  struct Zustand;
  std::unique_ptr<Zustand> d;
  QString m_ziel;
  QString m_fehler;
  qint64 m_geschrieben = 0;
};

// Removes `datei` when it is a regular file (a link stays) that `schutz` does not protect.
bool veralteteDateiEntfernen(const QString& datei, const Schreibschutz& schutz);

// Why a target cannot be written at all (not a regular file, a system folder, a name that is no
// valid text); empty when it may be tried.
QString zielUngeeignet(const QString& ziel);

}  // namespace zv
