/*
 * Connects the given button to SpeedButtonSteuerClick, which builds a TForm_Steuer on the main
 * window's data and passes it to the window's DialogZeigen.
 */
#include "gui/steuer/Steuerbefehle.h"

#include "gui/common/Befehlsanschluss.h"
#include "gui/common/Hauptfenster.h"
#include "gui/steuer/Unit_Steuer.h"

#include <QAbstractButton>

Steuerbefehle::Steuerbefehle(Hauptfenster& fenster, QAbstractButton* steuer, QObject* parent)
    : QObject(parent), m_fenster(fenster) {
  setObjectName(QStringLiteral("Steuerbefehle"));
  befehleAnschliessen<Steuerbefehle>(this, {{steuer, &Steuerbefehle::SpeedButtonSteuerClick}});
}

void Steuerbefehle::SpeedButtonSteuerClick() {
  TForm_Steuer f(m_fenster.daten());
  m_fenster.DialogZeigen(f);
}
