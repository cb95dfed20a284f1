#pragma once
// Reports made from the command line without a window:
// qel_zv --bericht <Vorlage> --verein <Nummer> --jahr <Jahr> [--von dd.mm.yyyy --bis dd.mm.yyyy]
//        [--konto <Nummer>] [--passwort-datei <Datei>] --format <Format> --ausgabe <Datei> [--ueberschreiben]
#include <QStringList>
#include <optional>

namespace zv {
class TForm_DataCon;
}

// The exit code when the arguments are a command-line call ("--…"); nothing otherwise.
std::optional<int> berichtAusKommandozeile(const QStringList& argumente);
// The report with a started data module; `ausgabe` gets what the command prints.
int berichtAusfuehren(zv::TForm_DataCon& dc, const QStringList& argumente, QString& ausgabe);

// For the command-line frame: the options of --bericht besides itself, the check of a call
// before the data folder is opened (an exit code when it is wrong), the text of --help.
QStringList berichtsoptionen();
std::optional<int> berichtVorpruefen(const QStringList& argumente, QString& ausgabe);
QString berichtHilfe();
