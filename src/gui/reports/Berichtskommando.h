#pragma once
// Reports made from the command line without a window:
// qel_zv --bericht <Vorlage> --verein <Nummer> --jahr <Jahr> [--von dd.mm.yyyy --bis dd.mm.yyyy]
//        [--konto <Nummer>] [--passwort-datei <Datei>] --format <Format> --ausgabe <Datei>
#include <QStringList>
#include <optional>

namespace zv {
class TForm_DataCon;
}

// The exit code when the arguments ask for a report or for --help; nothing otherwise.
std::optional<int> berichtAusKommandozeile(const QStringList& argumente);
// The report with a started data module; `ausgabe` gets what the command prints.
int berichtAusfuehren(zv::TForm_DataCon& dc, const QStringList& argumente, QString& ausgabe);
