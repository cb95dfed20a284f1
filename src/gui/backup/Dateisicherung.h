#pragma once
// Backup or export of the current club into a file the user chooses.
#include <QObject>

class TForm_System_Geduld;

namespace zv {
class FileChooser;
class TForm_DataCon;
}

// The desktop's file dialogs, for a window that was given no other file chooser.
zv::FileChooser& desktopDateiwahl();

enum class Dateiart { Sicherung, Export };

// Asks for the file (proposal from the club name), writes the working file and copies
// it there with its messages. Cancelling the choice writes nothing and shows nothing more.
void InDateiSichern(zv::TForm_DataCon& dc, zv::FileChooser& dateiwahl, Dateiart art,
                    TForm_System_Geduld* geduld = nullptr);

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
