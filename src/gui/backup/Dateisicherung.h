#pragma once
// Backup or export of the current club into a file the user chooses.
#include "gui/common/Unit_System_Geduld.h"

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


// The status line of the backup commands: the database's size and what the receipts add to it.
QString sicherungsstatus(zv::TForm_DataCon& dc);
