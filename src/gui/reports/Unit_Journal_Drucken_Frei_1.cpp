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

std::shared_ptr<const bericht::Seitenliste> berichtVorbereiten(TForm_DataCon& dc, const QString& datei,
                                                               berichte::Datenquelle* buchungen, QString* fehler) {
  // the caller that takes the message shows or returns it itself
  const auto gescheitert = [&dc, fehler](const QString& meldung) {
    if (fehler) *fehler = meldung;
    else dc.meldungen().info(meldung);
    return nullptr;
  };
  const QString pfad = dc.StringBerichtsPfad + datei;
  if (!QFileInfo::exists(pfad)) return gescheitert(berichte::vorlageFehltMeldung(datei, dc.StringBerichtsPfad));
  const auto v = bericht::vorlageLaden(pfad, berichte::datensatzFelder());
  if (!v.vorlage) return gescheitert(v.fehler);
  try {
    QHash<QString, berichte::Datenquelle*> quellen;
    const auto verein =
        berichte::vereinsquellenErgaenzen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr, v.vorlage->datensaetze, quellen);
    if (buchungen) quellen.insert(QStringLiteral("Buchungen"), buchungen);
    const QDateTime jetzt(dc.uhr().heute(), dc.uhr().jetzt());
    auto e = bericht::aufbereiten(*v.vorlage, quellen, jetzt);
    if (!e.seiten) return gescheitert(QStringLiteral("Der Bericht %1 kann nicht erstellt werden.\r%2").arg(datei, e.fehler));
    return e.seiten;
  } catch (const std::exception& ex) {
    return gescheitert(QStringLiteral("Der Bericht %1 kann nicht erstellt werden.\r%2").arg(datei, QString::fromUtf8(ex.what())));
  }
}

bericht::ExportErgebnis berichtAlsPdf(TForm_DataCon& dc, const QString& datei, berichte::Datenquelle* buchungen,
                                      const QString& ziel, const bericht::PdfAngaben& angaben,
                                      const Schreibschutz& schutz) {
  bericht::ExportErgebnis e;
  const QString pfad = dc.StringBerichtsPfad + datei;
  if (!QFileInfo::exists(pfad)) {
    e.fehler = berichte::vorlageFehltMeldung(datei, dc.StringBerichtsPfad);
    return e;
  }
  const auto v = bericht::vorlageLaden(pfad, berichte::datensatzFelder());
  if (!v.vorlage) {
    e.fehler = v.fehler;
    return e;
  }
  const auto gescheitert = [&](const QString& grund) {
    e.ok = false;
    e.fehler = QStringLiteral("Der Bericht %1 kann nicht erstellt werden.\r%2").arg(datei, grund);
    return e;
  };
  try {
    QHash<QString, berichte::Datenquelle*> quellen;
    const auto verein =
        berichte::vereinsquellenErgaenzen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr, v.vorlage->datensaetze, quellen);
    if (buchungen) quellen.insert(QStringLiteral("Buchungen"), buchungen);
    const QDateTime jetzt(dc.uhr().heute(), dc.uhr().jetzt());
    QString fehler;
    e = bericht::pdfSeitenweise(*v.vorlage, quellen, jetzt, ziel, angaben, schutz, &fehler);
    if (!fehler.isEmpty()) return gescheitert(fehler);
    return e;
  } catch (const std::exception& ex) {
    return gescheitert(QString::fromUtf8(ex.what()));
  }
}

TForm_Journal_Drucken_Frei_1::TForm_Journal_Drucken_Frei_1(TForm_DataCon& dc, std::function<FileChooser&()> dateiwahl,
                                                           QWidget* parent)
    : BelvoroDialog(dc, QSize(1100, 820), parent) {
  setObjectName(QStringLiteral("TForm_Journal_Drucken_Frei_1"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(8, 8, 8, 8);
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
  if (m_dc.StringAbbruchSteuerung == QLatin1String("Kontenplan anzeigen"))
    m_vorschau->zeigen(berichtVorbereiten(m_dc, QStringLiteral("Kontenplan.fr3")), QStringLiteral("Kontenplan"));
}

void TForm_Journal_Drucken_Frei_1::SpeedButtonCloseClick() { accept(); }
void TForm_Journal_Drucken_Frei_1::SpeedButtonAbbrechenClick() { reject(); }
