#pragma once
// The files the program lives on: whatever the user chooses to write (a report, an export,
// page images, a backup, a template under a new name) must never land on one of them.
#include <QString>
#include <QStringList>

namespace zv {

class TForm_DataCon;

class Schreibschutz {
 public:
  void dateiSchuetzen(const QString& datei);
  void ordnerSchuetzen(const QString& ordner);
  // The one protected file a writer may replace (the designer saving the template it edits).
  void erlauben(const QString& datei);

  // Empty when `ziel` may be written; otherwise the German message naming the file. Links,
  // "..", hard links and another letter case lead to the same file.
  QString abgelehnt(const QString& ziel) const;
  // The first of `ziele` that is refused, as its message.
  QString abgelehnt(const QStringList& ziele) const;

 private:
  QStringList m_dateien;
  QStringList m_ordner;
  QString m_erlaubt;
};

// Database with its journals, settings, templates, help documents and every working and
// hand-off file of the data folder `dc` uses.
Schreibschutz schreibschutz(const TForm_DataCon& dc);

// Where an output file lands after links at its end are followed; "." and ".." removed.
QString zielAufgeloest(const QString& datei);

}  // namespace zv
