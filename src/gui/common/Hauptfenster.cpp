/*
 * Shows or hides the window's wait window; both do nothing when geduld() returns null.
 */
#include "gui/common/Hauptfenster.h"

#include "gui/common/Unit_System_Geduld.h"

void geduldAn(Hauptfenster& fenster) {
  if (TForm_System_Geduld* g = fenster.geduld()) g->anzeigen();
}

void geduldAus(Hauptfenster& fenster) {
  if (TForm_System_Geduld* g = fenster.geduld()) g->schliessen();
}
