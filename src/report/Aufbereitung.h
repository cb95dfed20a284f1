#pragma once
// One pass over the rows that lays the template out into pages.
#include "report/Seiten.h"
#include "report/Textmass.h"
#include "reports/Datenquelle.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <functional>

namespace zv::bericht {

namespace aufbereitung {
struct Vorlauf;
}

struct AufbereitungsErgebnis {
  std::shared_ptr<Seitenliste> seiten;
  QString fehler;  // German; empty on success
};

// quellen: the cursors by dataset name ("Buchungen", ...). The master dataset is read
// once, forward; every other dataset supplies its current (first) row.
AufbereitungsErgebnis aufbereiten(const Vorlage& v, const QHash<QString, berichte::Datenquelle*>& quellen,
                                  const QDateTime& jetzt);

// The same pages handed over one by one, each as soon as it is final, so that a long report
// never holds more than a page: a first run over the rows counts the pages and keeps the
// totals known only later (the page count, a group's total in its header), the second lays
// the pages out. `seite` gets the list (styles, pictures, the outline so far) and the index
// of the finished page, whose content goes afterwards; false from it ends the run with no
// pages and no message. Every source starts again for the second run (Datenquelle::vonVorn).
AufbereitungsErgebnis aufbereitenSeitenweise(const Vorlage& v, const QHash<QString, berichte::Datenquelle*>& quellen,
                                             const QDateTime& jetzt,
                                             const std::function<bool(const Seitenliste&, size_t)>& seite);

// The two runs apart, for a caller that needs the page counts of several reports before it
// writes the first page of any (a pack whose page numbers run through its parts): the first
// run alone, its page count and what the second fills in late ...
struct Gezaehlt {
  std::shared_ptr<const aufbereitung::Vorlauf> vorlauf;
  int seiten = 0;
  QString fehler;  // German; empty on success
};
Gezaehlt seitenZaehlen(const Vorlage& v, const QHash<QString, berichte::Datenquelle*>& quellen, const QDateTime& jetzt);
// ... and the second with it, after every source started again.
AufbereitungsErgebnis aufbereitenSeitenweise(const Vorlage& v, const QHash<QString, berichte::Datenquelle*>& quellen,
                                             const QDateTime& jetzt, const Gezaehlt& gezaehlt,
                                             const std::function<bool(const Seitenliste&, size_t)>& seite);

}  // namespace zv::bericht
