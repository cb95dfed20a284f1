#pragma once
// The year-end pack ("Jahresabschluss-Mappe") of the current club-year: a cover with the
// contents, then sections laid out by the report engine from their templates and merged
// into one PDF with running page numbers and one outline entry per section.
#include "report/Export.h"
#include "report/Seiten.h"
#include "reports/Datenquelle.h"

#include <functional>
#include <memory>
#include <vector>

namespace zv {
class TForm_DataCon;
}

namespace zv::mappe {

// The datasets a section brings besides "Kontenplan" and "Vereinsdaten" (supplied when its
// template names them), by name.
using Quellen = std::vector<std::pair<QString, std::unique_ptr<berichte::Datenquelle>>>;

struct Abschnitt {
  QString titel;                                  // contents and outline
  QString datei;                                  // a template of the report folder ...
  QByteArray vorlage;                             // ... or an embedded one
  std::function<Quellen(TForm_DataCon&)> daten;  // made just before the section is laid out
};

// The sections after the cover, in the order of the pack.
std::vector<Abschnitt> abschnitte(const TForm_DataCon& dc);

// Called after each step with the steps done and their number; false cancels.
using Fortschritt = std::function<bool(int erledigt, int gesamt)>;

struct Ergebnis {
  std::shared_ptr<bericht::Seitenliste> seiten;
  QList<std::pair<QString, int>> inhalt;  // section title and its first page (1-based), cover first
  QString fehler;                         // German; empty on success
  bool abgebrochen = false;
};

// The pack of the current club-year (program state: club, year, sphere count).
Ergebnis mappeAufbereiten(TForm_DataCon& dc, const Fortschritt& fortschritt = {});
// The number of steps mappeAufbereiten() and mappeSchreiben() report.
int schritte(const TForm_DataCon& dc);

// Lays the pack out and writes it as PDF; the last step is the writing.
bericht::ExportErgebnis mappeSchreiben(TForm_DataCon& dc, const QString& datei, const Fortschritt& fortschritt = {},
                                       bool* abgebrochen = nullptr);

}  // namespace zv::mappe
