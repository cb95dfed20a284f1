#pragma once
// A tab's buttons wired to the object that owns their commands.
#include <QAbstractButton>
#include <initializer_list>
#include <utility>

// Wires each button to its command on `ziel` and enables it; a missing button is left out.
template <class Ziel>
void befehleAnschliessen(Ziel* ziel, std::initializer_list<std::pair<QAbstractButton*, void (Ziel::*)()>> befehle) {
  for (const auto& [knopf, handler] : befehle) {
    if (!knopf) continue;
    QObject::connect(knopf, &QAbstractButton::clicked, ziel, handler);
    knopf->setEnabled(true);
  }
}
