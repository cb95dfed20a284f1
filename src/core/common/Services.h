#pragma once
// What core asks of the outside world. The gui implements these with dialogs and the
// desktop; tests use the scripted fakes of TestFakes.h.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace zv {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDate heute() const = 0;
  virtual QTime jetzt() const = 0;
};

class SystemClock : public Clock {
 public:
  QDate heute() const override { return QDate::currentDate(); }
  QTime jetzt() const override { return QTime::currentTime(); }
};

// Message boxes. "\r" in a text is a line break.
class Messages {
 public:
  virtual ~Messages() = default;
  virtual void info(const QString& text) = 0;
  virtual bool frage(const QString& text) = 0;  // true = "Ja"
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Empty result: cancelled.
  virtual QString oeffnen(const QString& titel, const QString& ordner, const QString& filter) = 0;
  virtual QString speichern(const QString& titel, const QString& vorschlag, const QString& filter) = 0;
};

// Hands a document or a program to the operating system.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual bool oeffnen(const QString& pfad, const QStringList& parameter = {},
                       const QString& arbeitsordner = {}) = 0;
};

// Image names (file names of the executables) of the running processes.
class ProcessScan {
 public:
  virtual ~ProcessScan() = default;
  virtual QStringList imageNames() const = 0;
};

}  // namespace zv
