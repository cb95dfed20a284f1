#pragma once
// The donation reports on the command line: "Zuwendungsliste", "Zuwendungsabstimmung" and the
// preview of a donor's receipt ("Zuwendungsbestaetigung --spender <Nr>"), which issues nothing.
#include "report/Export.h"
#include "reports/Berichtsauftrag.h"

namespace zv {
class TForm_DataCon;
}

namespace zv::zuwendungen {

bool istZuwendungsbericht(const QString& bericht);
QString kommandoHilfe();  // the lines for --help
// The call's own rules, checked before the database is opened; empty when fine.
QString aufrufPruefen(const QString& bericht, bool spenderGesetzt, const QString& spender, bool zeitraumOderKonto);
int zuwendungsberichtAusfuehren(TForm_DataCon& dc, const Berichtswunsch& w, int spender, bericht::Exportformat format,
                                const QString& datei, bool ueberschreiben, QString& ausgabe);

}  // namespace zv::zuwendungen
