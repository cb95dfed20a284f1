#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"

#include "data/Unit_DataCon.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/designer/Designerzugang.h"
#include "report/Aufbereitung.h"
#include "reports/Berichtsdaten.h"
#include "reports/Vorlagenablage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zv;

namespace {

// One blank page in the template's stead.
std::shared_ptr<bericht::Seitenliste> leereSeite() {
  auto l = std::make_shared<bericht::Seitenliste>();
  l->seiten.emplace_back();
  return l;
}

}  // namespace

std::shared_ptr<const bericht::Seitenliste> berichtVorbereiten(TForm_DataCon& dc, const QString& datei,
                                                               berichte::Datenquelle* buchungen) {
  const QString pfad = dc.StringBerichtsPfad + datei;
  if (!QFileInfo::exists(pfad)) {
    dc.meldungen().info(berichte::vorlageFehltMeldung(datei, dc.StringBerichtsPfad));
    return leereSeite();
  }
  const auto v = bericht::vorlageLaden(pfad, berichte::datensatzFelder());
  if (!v.vorlage) {
    dc.meldungen().info(v.fehler);
    return leereSeite();
  }
  try {
    QHash<QString, berichte::Datenquelle*> quellen;
    const auto verein =
        berichte::vereinsquellenErgaenzen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr, v.vorlage->datensaetze, quellen);
    if (buchungen) quellen.insert(QStringLiteral("Buchungen"), buchungen);
    const QDateTime jetzt(dc.uhr().heute(), dc.uhr().jetzt());
    auto e = bericht::aufbereiten(*v.vorlage, quellen, jetzt);
    if (!e.seiten) {
      dc.meldungen().info(QStringLiteral("Der Bericht %1 kann nicht erstellt werden.\r%2").arg(datei, e.fehler));
      return leereSeite();
    }
    return e.seiten;
  } catch (const std::exception& ex) {
    dc.meldungen().info(QString::fromUtf8(ex.what()));
    return leereSeite();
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
