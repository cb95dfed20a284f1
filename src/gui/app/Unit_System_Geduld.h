#pragma once
// Wait window for long work. The work runs on the GUI thread, so the window only
// paints when pending events are processed: show and close do that once.
#include "gui/app/HinweisFenster.h"

class TForm_System_Geduld : public HinweisFenster {
  Q_OBJECT
 public:
  explicit TForm_System_Geduld(QWidget* hauptfenster = nullptr);

  // Centred on the main window (on the screen when there is none).
  void anzeigen();
  void schliessen();

 private:
  QWidget* m_hauptfenster;
};
