/*
 * Connects two toolbar buttons to handlers that each build a modal dialog on the main window's
 * data and show it through the window: the donation receipts window and the tax-data dialog.
 */
#include "gui/zuwendungen/Zuwendungsbefehle.h"

#include "gui/common/Befehlsanschluss.h"
#include "gui/common/Hauptfenster.h"
#include "gui/zuwendungen/Unit_Zuwendungen.h"
#include "gui/zuwendungen/Unit_Zuwendungen_Steuerdaten.h"

#include <QAbstractButton>

Zuwendungsbefehle::Zuwendungsbefehle(Hauptfenster& fenster, QAbstractButton* zuwendungen, QAbstractButton* steuerdaten,
                                     QObject* parent)
    : QObject(parent), m_fenster(fenster) {
  setObjectName(QStringLiteral("Zuwendungsbefehle"));
  befehleAnschliessen<Zuwendungsbefehle>(this, {{zuwendungen, &Zuwendungsbefehle::SpeedButtonZuwendungenClick},
                                                {steuerdaten, &Zuwendungsbefehle::SpeedButtonSteuerdatenClick}});
}

void Zuwendungsbefehle::SpeedButtonZuwendungenClick() {
  // The file chooser is passed as a callback, so it is fetched from the window only when the
  // dialog asks for it.
  TForm_Zuwendungen f(m_fenster.daten(), [this]() -> zv::FileChooser& { return m_fenster.dateiwahl(); });
  m_fenster.DialogZeigen(f);
}

void Zuwendungsbefehle::SpeedButtonSteuerdatenClick() {
  TForm_Zuwendungen_Steuerdaten f(m_fenster.daten());
  m_fenster.DialogZeigen(f);
}
