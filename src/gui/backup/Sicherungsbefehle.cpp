/*
 * Connects three buttons to slots that act on the main window. Backup and export both call
 * InDateiSichern with the main window's data, file chooser and wait window, and differ only in the
 * Dateiart. Restore opens the restore dialog and afterwards refreshes the year range and the
 * booking list.
 */
#include "gui/backup/Sicherungsbefehle.h"

#include "gui/backup/Dateisicherung.h"
#include "gui/backup/Unit_System_Datensicherung.h"
#include "gui/common/Befehlsanschluss.h"
#include "gui/common/Hauptfenster.h"

#include <QAbstractButton>

Sicherungsbefehle::Sicherungsbefehle(Hauptfenster& fenster, QAbstractButton* sichern,
                                     QAbstractButton* wiederherstellen, QAbstractButton* exportieren,
                                     QObject* parent)
    : QObject(parent), m_fenster(fenster) {
  setObjectName(QStringLiteral("Sicherungsbefehle"));
  befehleAnschliessen<Sicherungsbefehle>(this, {
      {sichern, &Sicherungsbefehle::SpeedButtonDatenSichernClick},
      {wiederherstellen, &Sicherungsbefehle::SpeedButtonWiederherstellenClick},
      {exportieren, &Sicherungsbefehle::SpeedButtonExportClick}});
}

void Sicherungsbefehle::SpeedButtonDatenSichernClick() {
  InDateiSichern(m_fenster.daten(), m_fenster.dateiwahl(), Dateiart::Sicherung, m_fenster.geduld());
}

void Sicherungsbefehle::SpeedButtonWiederherstellenClick() {
  // DialogSetzen must have been called before this click, because m_datensicherung is dereferenced
  // here.
  m_fenster.DialogZeigen(*m_datensicherung);
  // This runs once DialogShow returns, whether a year was restored or not.
  m_fenster.JahresAnfang_JahresEnde_Setzen();
  // A restored year may be the one on screen.
  m_fenster.BuchungslisteNeuAufbauen();
}

void Sicherungsbefehle::SpeedButtonExportClick() {
  InDateiSichern(m_fenster.daten(), m_fenster.dateiwahl(), Dateiart::Export, m_fenster.geduld());
}
