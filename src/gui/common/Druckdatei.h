#pragma once
// Printing into a file ("Drucken in Datei" of the print dialog): never onto the program's own
// files, and an old file stays until the new one is complete. For a real printer nothing changes.
#include "common/Zieldatei.h"

#include <QString>
#include <memory>

class QPrinter;
class QTemporaryDir;

namespace zv {
class TForm_DataCon;
}

class Druckdatei {
 public:
  Druckdatei();
  ~Druckdatei();
  // After the dialog, before painting: empty when printing may begin, else the German message.
  QString vorbereiten(const zv::TForm_DataCon& dc, QPrinter& drucker);
  // After the painter has ended: empty when done, else the German message.
  QString uebernehmen();

  static QString druckerNichtBereit();
  static QString ausdruckUnvollstaendig();

 private:
  QString m_ziel;
  zv::Schreibschutz m_schutz;
  std::unique_ptr<QTemporaryDir> m_zwischen;
};
