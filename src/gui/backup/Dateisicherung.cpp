/*
 * Writes a backup or an export of the current club to a file the user picks. The steps are an info
 * message, a save dialog proposing a name built from the club name, a refusal check on the target,
 * and then the data step and the copy to the target. Each of the last two runs in its own
 * Wartezeit scope with the wait window. An exception from the data step becomes a message, and
 * nothing is copied. desktopDateiwahl returns one function-local static chooser, created on first
 * use.
 */
#include "gui/backup/Dateisicherung.h"

#include "backup/Datensicherung.h"
#include "common/Services.h"
#include "data/Unit_DataCon.h"
#include "gui/common/Unit_System_Geduld.h"
#include "gui/common/GuiDienste.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <exception>

zv::FileChooser& desktopDateiwahl() {
  static GuiFileChooser desktop;
  return desktop;
}

void InDateiSichern(zv::TForm_DataCon& dc, zv::FileChooser& dateiwahl, Dateiart art,
                    TForm_System_Geduld* geduld) {
  const bool sicherung = art == Dateiart::Sicherung;
  dc.meldungen().info(
      sicherung ? QStringLiteral("Bitte legen Sie im folgenden Fenster den Dateiname und den Pfad "
                                 "für die Datensicherung fest.")
                : QStringLiteral("Bitte legen Sie im folgenden Fenster den Dateiname und den Pfad "
                                 "für die Exportdatei fest."));
  const QString vorschlag = sicherung ? zv::sicherungsvorschlag(dc.StringAktVereinsname)
                                      : zv::exportvorschlag(dc.StringAktVereinsname);
  const QString ziel = dateiwahl.speichern(QStringLiteral("Speichern unter"), vorschlag, QString());
  if (ziel.isEmpty()) return;
  // The database or a file the program writes itself: refused before anything is written.
  const QString abgelehnt = zv::zielAbgelehnt(dc, ziel);
  if (!abgelehnt.isEmpty()) {
    dc.meldungen().info(abgelehnt);
    return;
  }

  try {
    Wartezeit warten(geduld);
    if (sicherung)
      zv::Datensichern(dc);
    else
      zv::Datenexportieren(dc);
  } catch (const std::exception& e) {
    dc.meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") +
                        QString::fromUtf8(e.what()));
    return;
  }
  {
    // This block is outside the try, so an exception from the copy is not caught here and reaches
    // the caller.
    Wartezeit warten(geduld);
    zv::Dateikopieren(dc, ziel, true, sicherung);
  }
}
