#pragma once
// A statement checked from the command line, nothing booked:
// qel_zv --kontoauszug <Datei> --verein <Nummer> --jahr <Jahr> --konto <Nummer> --format csv
//        --ausgabe <Datei> [--passwort-datei <Datei>] [--ueberschreiben]
#include <QStringList>
#include <optional>

namespace zv {
class TForm_DataCon;
}

// For the command-line frame: the options besides --kontoauszug, the check of a call before
// the data folder is opened (an exit code when it is wrong), the run and the text of --help.
QStringList kontoauszugsoptionen();
std::optional<int> kontoauszugVorpruefen(const QStringList& argumente, QString& ausgabe);
int kontoauszugAusfuehren(zv::TForm_DataCon& dc, const QStringList& argumente, QString& ausgabe);
QString kontoauszugHilfe();
