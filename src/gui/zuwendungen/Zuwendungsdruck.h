#pragma once
// Laying out the receipt forms and the two reports from their templates, the check of the
// mandatory texts, and issuing: the PDF as printed goes into the register.
#include "report/Seiten.h"
#include "zuwendungen/Register.h"

#include <memory>

namespace zv {
class TForm_DataCon;
}

namespace zv::zuwendungen {

struct Druck {
  std::shared_ptr<const bericht::Seitenliste> seiten;
  QString fehler;  // German; no pages then
};

// The form of the draft; refused when the template is missing, broken, or lost a mandatory
// sentence that applies to this receipt (the message names template and sentence).
Druck formularAufbereiten(TForm_DataCon& dc, const Entwurf& e, bool vorschau);
// "Zuwendungsliste" or "Zuwendungsabstimmung" of a club-year.
Druck berichtAufbereiten(TForm_DataCon& dc, const QString& vorlage, const QString& verein, int jahr);
// The names the command line and the year-end pack use.
inline const QString BerichtListe = QStringLiteral("Zuwendungsliste");
inline const QString BerichtAbstimmung = QStringLiteral("Zuwendungsabstimmung");
inline const QString BerichtBestaetigung = QStringLiteral("Zuwendungsbestaetigung");

// The text of all pages, one primitive after the other (for the mandatory-text check).
QString seitentext(const bericht::Seitenliste& l);
// The pages as PDF bytes; empty with `fehler` on failure.
QByteArray alsPdf(const bericht::Seitenliste& l, const QString& titel, QString* fehler);

struct Ausgestellt {
  QString fehler;
  qint64 schluessel = 0;
  QString nummer;
  QByteArray pdf;
};
// Lays the form out, checks it, prints it to PDF and enters it with that PDF into the register.
Ausgestellt ausstellenUndDrucken(TForm_DataCon& dc, const Entwurf& e);

// The preview of the receipt a donor would get now: all money donations and fees of the year
// not yet receipted, as one Sammelbestätigung (or a single receipt for one amount). Nothing
// is issued.
Entwurf vorschauEntwurf(TForm_DataCon& dc, const QString& verein, int jahr, int spenderNummer);

}  // namespace zv::zuwendungen
