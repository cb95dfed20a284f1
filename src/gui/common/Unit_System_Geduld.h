#pragma once
// Wait window for long work. The work runs on the GUI thread, so the window only
// paints when pending events are processed: show and close do that once.
#include "gui/common/HinweisFenster.h"

#include <QObject>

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

// Shows the wait window for the lifetime of the guard. Core shows its messages in the
// middle of the work; any dialog that appears meanwhile takes the wait window away, so
// the two never cover each other.
class Wartezeit : public QObject {
 public:
  explicit Wartezeit(TForm_System_Geduld* geduld);
  ~Wartezeit() override;

 protected:
  bool eventFilter(QObject* objekt, QEvent* ereignis) override;

 private:
  TForm_System_Geduld* m_geduld;
};
