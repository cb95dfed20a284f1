#pragma once
// A report asked for by name (the command line): the same checks, data preparation and
// template choice as the dialogs and the dispatch.
#include "reports/Berichtsaufruf.h"

#include <QDate>
#include <optional>

namespace zv {

struct Berichtswunsch {
  QString bericht;  // template name without ".fr3"; "_X_" takes the club's sphere count
  QString verein;
  int jahr = 0;
  std::optional<QDate> von, bis;
  std::optional<int> konto;          // the account of an "Einzel" journal
  std::optional<QString> passwort;   // the club's application password, when one is set
};

struct Berichtsauftrag {
  QString vorlage;             // file name in the report folder
  berichte::Abfrage buchungen;  // empty for reports without bookings
  QString fehler;              // German; set when the report cannot be made
};

// The report names the command line offers (with "_X_" where the sphere count chooses).
QStringList kommandozeilenBerichte();

// Checks club, password, year, report, account and period; sets the program state to
// the club-year, fills the report columns and prepares the bookings.
Berichtsauftrag berichtsauftragVorbereiten(TForm_DataCon& dc, const Berichtswunsch& w);

// The checks every command of the program without a window makes first: the club exists,
// its password (when one is set) is right, it has the year. Reads only; the German message
// when refused, else empty and the year's sphere count ("2" or "4") and sort order.
QString vereinsjahrPruefen(TForm_DataCon& dc, const QString& verein, int jahr, const std::optional<QString>& passwort,
                           QString* bereiche = nullptr, QString* sortierung = nullptr);

}  // namespace zv
