#pragma once
// Splash window, shown while the windows and the data module are created.
#include "gui/common/HinweisFenster.h"

class TForm_System_Starten : public HinweisFenster {
  Q_OBJECT
 public:
  explicit TForm_System_Starten(QWidget* parent = nullptr);
  // Centres on the screen and paints at once, before the event loop runs.
  void anzeigen();
};
