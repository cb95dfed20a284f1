/*
 * Collects the paths of one data folder that user-chosen output must never overwrite: the open
 * database with its SQLite companion files, the program's named files, and the report, help and
 * configured report folders.
 */
#include "data/Ausgabeschutz.h"

#include "backup/Datensicherung.h"
#include "clubs/Vereine.h"
#include "data/Unit_DataCon.h"
#include "update/Update.h"


namespace zv {

Schreibschutz schreibschutz(const TForm_DataCon& dc) {
  Schreibschutz s;
  const QString ordner = dc.datenbankOrdner();
  // The empty suffix stands for the database file itself; the others are the journal, WAL and
  // shared-memory files SQLite keeps beside it.
  for (const QString& begleiter : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
    s.dateiSchuetzen(dc.StringDatenbank + begleiter);
  for (const QString& name :
       {dateinamen::Datenbank, dateinamen::DatenbankInstallation, dateinamen::DatenbankInstallation + QStringLiteral(".neu"),
        dateinamen::Einstellungen, dateinamen::Kontenvorlage, dateinamen::Sperre, Benutzerdatei, Arbeitsdatei,
        Uebergabedatei, Rueckmeldedatei, UpdatePaket, UpdatePaket + QStringLiteral(".part"),
        UpdatePaket + QStringLiteral(".sig")})
    s.dateiSchuetzen(ordner + name);
  s.ordnerSchuetzen(ordner + dateinamen::Berichte);
  s.ordnerSchuetzen(ordner + dateinamen::Hilfe);
  // Skipped when no report path is set.
  if (!dc.StringBerichtsPfad.isEmpty()) s.ordnerSchuetzen(dc.StringBerichtsPfad);
  return s;
}

}  // namespace zv
