#pragma once
// One pass over the rows that lays the template out into pages.
#include "report/Seiten.h"
#include "report/Textmass.h"
#include "reports/Datenquelle.h"

#include <QDateTime>
#include <QFontMetricsF>

namespace zv::bericht {

struct AufbereitungsErgebnis {
  std::shared_ptr<Seitenliste> seiten;
  QString fehler;  // German; empty on success
};

// quellen: the cursors by dataset name ("Buchungen", ...). The master dataset is read
// once, forward; every other dataset supplies its current (first) row.
AufbereitungsErgebnis aufbereiten(const Vorlage& v, const QHash<QString, berichte::Datenquelle*>& quellen,
                                  const QDateTime& jetzt);

}  // namespace zv::bericht
