/*
 * Connects the budget button to a slot that opens the budget window through the main window. The
 * budget window's own sub-dialogs are also routed through the main window, so tests can answer all
 * of them.
 */
#include "gui/haushalt/Haushaltsbefehle.h"

#include "gui/common/Befehlsanschluss.h"
#include "gui/common/Hauptfenster.h"
#include "gui/haushalt/Unit_Haushaltsplan.h"

#include <QAbstractButton>

Haushaltsbefehle::Haushaltsbefehle(Hauptfenster& fenster, QAbstractButton* haushalt, Drucken drucken, QObject* parent)
    : QObject(parent), m_fenster(fenster), m_drucken(std::move(drucken)) {
  setObjectName(QStringLiteral("Haushaltsbefehle"));
  befehleAnschliessen<Haushaltsbefehle>(this, {{haushalt, &Haushaltsbefehle::SpeedButtonHaushaltClick}});
}

void Haushaltsbefehle::SpeedButtonHaushaltClick() {
  TForm_Haushaltsplan f(m_fenster.daten(), m_drucken);
  f.zeigen = [this](QDialog& d) { m_fenster.DialogZeigen(d); };
  m_fenster.DialogZeigen(f);
}
