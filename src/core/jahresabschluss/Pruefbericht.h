#pragma once
// The "Prüfungen" section as a report: the checks of a club-year as rows of the dataset
// "Pruefungen" (one row per finding, one row for a check without findings) and the
// template that lays them out.
#include "jahresabschluss/Pruefungen.h"
#include "reports/Datenquelle.h"

#include <QByteArray>
#include <QHash>
#include <memory>

namespace zv::jahresabschluss {

inline const QString PruefungenDatensatz = QStringLiteral("Pruefungen");

// NR, TITEL, HINWEIS, ERGEBNIS, ERFUELLT, BEFUND, BUCHUNGEN
const QStringList& pruefungsFelder();
std::unique_ptr<berichte::TabellenQuelle> pruefungsQuelle(const QList<Pruefung>& pruefungen);
// The fields of every dataset a template may use, "Pruefungen" included.
QHash<QString, QStringList> pruefungsKatalog(const QHash<QString, QStringList>& berichtsfelder);
// The section's template (format of the report templates).
QByteArray pruefungsVorlage();
// The page footer of the pack's own portrait sections, as in the shipped templates; it
// closes the template.
extern const char* const AbschnittSeitenfuss;

}  // namespace zv::jahresabschluss
