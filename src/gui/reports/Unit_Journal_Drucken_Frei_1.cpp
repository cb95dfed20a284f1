/*
 * Loads a report template from the report folder, fills its data sources for the current club and
 * year plus any bookings the caller passes, and either lays the report out into pages for a
 * preview or writes it page by page into a PDF. Both paths go through `mitVorlage`, which checks
 * the file, loads the template, collects the sources, runs the given step and turns every fault
 * into one message. The dialog shows the chart of accounts in a preview with access to the
 * designer, and builds it on show only when the data module's token asks for it.
 */
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"

#include "data/Unit_DataCon.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/designer/Designerzugang.h"
#include "report/Aufbereitung.h"
#include "report/Export.h"
#include "reports/Berichtsdaten.h"
#include "reports/Vorlagenablage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zv;

namespace {

using Lauf = std::function<QString(const bericht::Vorlage&, const QHash<QString, berichte::Datenquelle*>&, const QDateTime&)>;

// Loads the template and runs `lauf` over it with the program's datasets; its fault and any
// other come back as the German message, empty when done.
QString mitVorlage(TForm_DataCon& dc, const QString& datei, berichte::Datenquelle* buchungen, const Lauf& lauf) {
  // The folder and the file name are joined without a separator, so the folder value must already
  // end in one.
  const QString pfad = dc.StringBerichtsPfad + datei;
  // Checked before loading so that a missing file gets its own message naming the folder, not a
  // loader error.
  if (!QFileInfo::exists(pfad)) return berichte::vorlageFehltMeldung(datei, dc.StringBerichtsPfad);
  const auto v = bericht::vorlageLaden(pfad, berichte::datensatzFelder());
  if (!v.vorlage) return v.fehler;
  QString fehler;
  try {
    QHash<QString, berichte::Datenquelle*> quellen;
    // `verein` stays in scope until `lauf` has run, because `quellen` holds only raw pointers.
    const auto verein =
        berichte::vereinsquellenErgaenzen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr, v.vorlage->datensaetze, quellen);
    // Inserted after the club sources, so a template dataset also called "Buchungen" is replaced
    // by the caller's bookings (QHash::insert overwrites).
    if (buchungen) quellen.insert(QStringLiteral("Buchungen"), buchungen);
    fehler = lauf(*v.vorlage, quellen, QDateTime(dc.uhr().heute(), dc.uhr().jetzt()));
  } catch (const std::exception& ex) {
    fehler = QString::fromUtf8(ex.what());
  }
  // An empty result means success and stays empty; any fault is prefixed with the template name,
  // with `\r` as the line break the messages use.
  return fehler.isEmpty() ? fehler : QStringLiteral("Der Bericht %1 kann nicht erstellt werden.\r%2").arg(datei, fehler);
}

}  // namespace

std::shared_ptr<const bericht::Seitenliste> berichtVorbereiten(TForm_DataCon& dc, const QString& datei,
                                                               berichte::Datenquelle* buchungen, QString* fehler) {
  std::shared_ptr<const bericht::Seitenliste> seiten;
  // The step runs inside `mitVorlage` before it returns, so capturing `seiten` by reference is
  // enough.
  const QString f = mitVorlage(dc, datei, buchungen, [&seiten](const auto& v, const auto& quellen, const QDateTime& jetzt) {
    auto e = bericht::aufbereiten(v, quellen, jetzt);
    seiten = e.seiten;
    return e.fehler;
  });
  // Success needs both no message and a page list; on any other outcome the caller gets null.
  if (f.isEmpty() && seiten) return seiten;
  // the caller that takes the message shows or returns it itself
  if (fehler) *fehler = f;
  else dc.meldungen().info(f);
  return nullptr;
}

bericht::ExportErgebnis berichtAlsPdf(TForm_DataCon& dc, const QString& datei, berichte::Datenquelle* buchungen,
                                      const QString& ziel, const bericht::PdfAngaben& angaben,
                                      const Schreibschutz& schutz) {
  bericht::ExportErgebnis e;
  // `e` is filled inside the step; the layout fault is returned as the step's result so that it
  // gets the same template-name prefix.
  const QString f = mitVorlage(dc, datei, buchungen, [&](const auto& v, const auto& quellen, const QDateTime& jetzt) {
    QString aufbau;
    e = bericht::pdfSeitenweise(v, quellen, jetzt, ziel, angaben, schutz, &aufbau);
    return aufbau;
  });
  // The export's own result is kept unless the template or the layout failed; then that message
  // replaces it.
  if (!f.isEmpty()) {
    e.ok = false;
    e.fehler = f;
  }
  return e;
}

TForm_Journal_Drucken_Frei_1::TForm_Journal_Drucken_Frei_1(TForm_DataCon& dc, std::function<FileChooser&()> dateiwahl,
                                                           QWidget* parent)
    : BelvoroDialog(dc, QSize(1100, 820), parent) {
  setObjectName(QStringLiteral("TForm_Journal_Drucken_Frei_1"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(8, 8, 8, 8);
  // `dateiwahl` is copied into the preview here and only moved into the designer access after
  // that, so this order must stay.
  m_vorschau = new Berichtsvorschau(dc, dateiwahl, this);
  // the designer on the chart's template; a saved change shows at once
  new Designerzugang(
      dc, m_vorschau, std::move(dateiwahl), [&dc] { return dc.StringBerichtsPfad + QStringLiteral("Kontenplan.fr3"); },
      [this] { m_vorschau->zeigen(berichtVorbereiten(m_dc, QStringLiteral("Kontenplan.fr3")), QStringLiteral("Kontenplan")); });
  l->addWidget(m_vorschau, 1);
  auto* zeile = new QHBoxLayout;
  zeile->addStretch(1);
  auto* vorschauZu = dialogKnopf(QStringLiteral("Vorschau schließen"), "SpeedButtonClose", this);
  auto* schliessen = dialogKnopf(QStringLiteral("Schließen"), "SpeedButtonAbbrechen", this);
  zeile->addWidget(vorschauZu);
  zeile->addWidget(schliessen);
  l->addLayout(zeile);
  connect(vorschauZu, &QAbstractButton::clicked, this, &TForm_Journal_Drucken_Frei_1::SpeedButtonCloseClick);
  connect(schliessen, &QAbstractButton::clicked, this, &TForm_Journal_Drucken_Frei_1::SpeedButtonAbbrechenClick);
}

void TForm_Journal_Drucken_Frei_1::FormShow() {
  // Any other token leaves the preview as it was; the report is built again on each show that
  // carries this token.
  if (m_dc.StringAbbruchSteuerung == QLatin1String("Kontenplan anzeigen"))
    m_vorschau->zeigen(berichtVorbereiten(m_dc, QStringLiteral("Kontenplan.fr3")), QStringLiteral("Kontenplan"));
}

void TForm_Journal_Drucken_Frei_1::SpeedButtonCloseClick() { accept(); }
void TForm_Journal_Drucken_Frei_1::SpeedButtonAbbrechenClick() { reject(); }
