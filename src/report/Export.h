#pragma once
// Outputs of a prepared report: the one paint routine (preview, printer, PDF, images)
// and the structural exporters. Every file is written through a temporary file that
// replaces the target only when complete.
#include "data/Ausgabeschutz.h"
#include "report/Seiten.h"
#include "reports/Datenquelle.h"

#include <QDateTime>

#include <functional>

class QPainter;

namespace zv::bericht {

enum class Exportformat { Pdf, Xml, Rtf, Csv, Txt, Jpg, Bmp, Html, Xlsx };

struct ExportErgebnis {
  bool ok = false;
  QString fehler;       // German, for the user
  QStringList dateien;  // written files
};

struct PdfAngaben {
  QString titel;
  QString autor;
  // every page painted through QPdfWriter, as for what the direct writer cannot draw
  bool gemalt = false;
};

// Paints page `seite` at `dpi` device pixels per inch (painter without transform, origin
// at the page's top left).
void seiteMalen(QPainter& p, const Seitenliste& l, int seite, double dpi);
QImage seiteAlsBild(const Seitenliste& l, int seite, double dpi);

// Every writer is given the files it must never touch (`schutz`) and refuses them before it
// writes anything; whether an existing file may be replaced is for the caller to ask.
ExportErgebnis pdfSchreiben(const Seitenliste& l, const QString& datei, const PdfAngaben& angaben,
                            const Schreibschutz& schutz);
// A report laid out and written as PDF page by page (aufbereitenSeitenweise, PdfStrom): memory
// does not grow with its pages. A list the direct writer cannot draw is laid out again whole
// and painted. Every source must be able to start again. A fault of the layout goes to
// `berichtFehler` (nothing written, `fehler` empty).
ExportErgebnis pdfSeitenweise(const Vorlage& v, const QHash<QString, berichte::Datenquelle*>& quellen,
                              const QDateTime& jetzt, const QString& datei, const PdfAngaben& angaben,
                              const Schreibschutz& schutz, QString* berichtFehler = nullptr);
// Parts laid out one after the other into one PDF whose page numbers run through the whole (a
// pack), page by page as zusammenfuehren() would join them: memory does not grow with the pages.
// Each part's `aufbereiten` hands its pages to the receiver as they are final and returns the
// layout's message, empty when done. When the direct writer cannot draw a page (or the parts do
// not come to `seitenGesamt` pages), nothing is written and `nichtDirekt` is set: the caller then
// joins the parts whole and paints them.
struct Teilstrom {
  QString titel;  // its outline entry
  std::function<QString(const std::function<bool(const Seitenliste&, size_t)>& seite)> aufbereiten;
};
ExportErgebnis pdfTeileSeitenweise(const std::vector<Teilstrom>& teile, int seitenGesamt, const QString& datei,
                                   const PdfAngaben& angaben, const Schreibschutz& schutz, bool* nichtDirekt);
// One file per page: "name_1.jpg", "name_2.jpg", ... beside the chosen name.
ExportErgebnis bilderSchreiben(const Seitenliste& l, const QString& datei, Exportformat format,
                               const Schreibschutz& schutz, double dpi = 150);

// Contents of the structural formats (tests compare them with golden files).
QByteArray alsCsv(const Seitenliste& l);
QByteArray alsTxt(const Seitenliste& l);
QByteArray alsHtml(const Seitenliste& l, const QString& bildName = {});  // images as bildName_N.png
QByteArray alsRtf(const Seitenliste& l);
QByteArray alsSpreadsheetMl(const Seitenliste& l);

ExportErgebnis exportieren(const Seitenliste& l, Exportformat format, const QString& datei,
                           const PdfAngaben& angaben, const Schreibschutz& schutz);

// Every file an export of `l` in `format` to `datei` writes: the file itself, or the page
// images "name_N.jpg", and an HTML file's pictures "name_N.png".
QStringList zieldateien(const Seitenliste& l, Exportformat format, const QString& datei);

// The file name a format proposes, e.g. "Kontenplan_4711_2024.pdf".
QString dateiendung(Exportformat format);

// Writes bytes onto the target through its opened folder; the German message names the file and the cause.
bool dateiSchreiben(const QString& datei, const QByteArray& inhalt, const Schreibschutz& schutz, QString* fehler);

}  // namespace zv::bericht
