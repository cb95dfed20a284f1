#pragma once
// Printing into a file ("Drucken in Datei" of the print dialog): never onto the program's own
// files, and an old file stays until the new one is complete. For a real printer nothing changes.
#include <QString>
#include <memory>

class QPrinter;
class QTemporaryFile;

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
  std::unique_ptr<QTemporaryFile> m_zwischen;
};
