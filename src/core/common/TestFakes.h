/*
 * Scripted implementations of the service interfaces for tests: each returns what the test set in
 * its public fields and records what it was given. FixedClock reports a set date and time;
 * FakeMessages logs every text and separately the questions; FakeFileChooser hands out queued
 * paths and reads an empty queue as a cancel, logging each save suggestion; FakeShell logs each
 * call as the path followed by its parameters joined by spaces.
 */
#pragma once
// Scripted stand-ins for the services: tests queue answers and read back every text.
#include "common/Services.h"

#include <QQueue>

namespace zv {

class FixedClock : public Clock {
 public:
  FixedClock(QDate d = QDate(2024, 6, 15), QTime t = QTime(10, 30, 0)) : datum(d), zeit(t) {}
  QDate heute() const override { return datum; }
  QTime jetzt() const override { return zeit; }
  QDate datum;
  QTime zeit;
};

class FakeMessages : public Messages {
 public:
  void info(const QString& text) override { texte << text; }
  bool frage(const QString& text) override {
    texte << text;
    fragen << text;
    // Queued answers are used in order; once the queue is empty every further question gets
    // standardAntwort.
    return antworten.isEmpty() ? standardAntwort : antworten.dequeue();
  }
  QStringList texte;   // every text shown, in order
  QStringList fragen;  // the questions only
  QQueue<bool> antworten;
  bool standardAntwort = false;
};

class FakeFileChooser : public FileChooser {
 public:
  QString oeffnen(const QString&, const QString&, const QString&) override {
    return antworten.isEmpty() ? QString() : antworten.dequeue();
  }
  QString speichern(const QString&, const QString& vorschlag, const QString&) override {
    vorschlaege << vorschlag;
    return antworten.isEmpty() ? QString() : antworten.dequeue();
  }
  QQueue<QString> antworten;
  QStringList vorschlaege;
};

class FakeShell : public Shell {
 public:
  bool oeffnen(const QString& pfad, const QStringList& parameter, const QString&) override {
    aufrufe << pfad + (parameter.isEmpty() ? QString() : QLatin1Char(' ') + parameter.join(QLatin1Char(' ')));
    return ergebnis;
  }
  QStringList aufrufe;
  bool ergebnis = true;
};

class FakeProcessScan : public ProcessScan {
 public:
  QStringList imageNames() const override { return namen; }
  QStringList namen;
};

}  // namespace zv
