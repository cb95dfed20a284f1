#pragma once
// The chart of accounts in its own preview window, on request of the chart dialog, the
// account pickers and the booking screen (token "Kontenplan anzeigen").
#include "gui/common/BelvoroDialog.h"
#include "report/Export.h"
#include "report/Seiten.h"
#include "reports/Datenquelle.h"

#include <functional>

class Berichtsvorschau;

namespace zv {
class FileChooser;
}

class TForm_Journal_Drucken_Frei_1 : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Journal_Drucken_Frei_1(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl,
                               QWidget* parent = nullptr);

  Berichtsvorschau* vorschau() const { return m_vorschau; }

 public slots:
  void FormShow() override;
  void SpeedButtonCloseClick();
  void SpeedButtonAbbrechenClick();

 private:
  Berichtsvorschau* m_vorschau = nullptr;
};

// Loads a template from the report folder and prepares it over the program's datasets.
// A missing or faulty template, or a report that cannot be made, gives no pages and its
// message: in `fehler` when given, otherwise shown through the data module.
// "Kontenplan" (current club and year) and "Vereinsdaten" are supplied here; the bookings
// come from the caller.
std::shared_ptr<const zv::bericht::Seitenliste> berichtVorbereiten(zv::TForm_DataCon& dc, const QString& datei,
                                                                  zv::berichte::Datenquelle* buchungen = nullptr,
                                                                  QString* fehler = nullptr);

// The same report written straight into a PDF page by page: a journal of a million bookings
// holds one page at a time. The template's and the layout's faults as above, in `fehler`.
zv::bericht::ExportErgebnis berichtAlsPdf(zv::TForm_DataCon& dc, const QString& datei, zv::berichte::Datenquelle* buchungen,
                                          const QString& ziel, const zv::bericht::PdfAngaben& angaben,
                                          const zv::Schreibschutz& schutz);
