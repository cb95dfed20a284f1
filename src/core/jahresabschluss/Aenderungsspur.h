#pragma once
// The trail of changes after locking as a report: every locked booking of a club-year that
// was changed or reversed, with its archived copy, the reversal and the new booking a change
// wrote, as rows of the dataset "Aenderungen", and the template that lays them out.
// The rows carry no link from an archived booking to the booking that replaced it; the new
// booking is the one written in the same step: the next key after the reversal, on the same
// financial account, created by the same user at the same time.
#include "data/Zeilen.h"
#include "reports/Datenquelle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace SQLite {
class Database;
}

namespace zv::jahresabschluss {

inline const QString AenderungenDatensatz = QStringLiteral("Aenderungen");
inline const QString KeineAenderungen = QStringLiteral("Keine Änderungen nach der Festschreibung.");

enum class Spurrolle { Urspruenglich, Storno, Neu };
QString rollenText(Spurrolle rolle);  // "Ursprünglich", "Storno", "Neu"

struct Spurbuchung {
  Spurrolle rolle = Spurrolle::Urspruenglich;
  bool gegenbuchung = false;  // the mirror row of a transfer
  BuchungZeile buchung;
};

// One change or reversal of a locked booking.
struct Aenderung {
  bool geaendert = false;  // a change that wrote a new booking; otherwise a reversal
  // Ursprünglich, Storno, Neu (when a change made one); a transfer's mirror rows follow.
  QList<Spurbuchung> zeilen;
  QString von;  // who changed or reversed it, and when (the archived row's change stamps)
  QDate am;
  QTime um;

  const BuchungZeile& urspruenglich() const { return zeilen.first().buchung; }
  // "Beleg 3 vom 05.02.2024 geändert am 10.01.2025 um 10:30 von Kassiererin"
  QString text() const;
};

// The changes of the club-year in the order they were made.
QList<Aenderung> aenderungen(SQLite::Database& db, const QString& verein, int jahr);

// NR, VORGANG, ART, ZEILE, GEGENBUCHUNG, SCHLUESSEL, BELEGNUMMER, DATUM, FINANZKONTONUMMER,
// GEGENKONTONUMMER, GEGENKONTOBEZEICHNUNG, BEMERKUNG, BETRAG, ANGELEGT_VON, ANGELEGT_DATUM,
// ANGELEGT_ZEIT, FESTGESCHRIEBEN_VON, FESTGESCHRIEBEN_DATUM, FESTGESCHRIEBEN_ZEIT,
// GEAENDERT_VON, GEAENDERT_DATUM, GEAENDERT_ZEIT, HINWEIS, STEMPEL (the row's stamps as
// one text: "erfasst am … von …, festgeschrieben am …, geändert am …").
// A year without changes gives one row with NR 0 and HINWEIS KeineAenderungen.
const QStringList& aenderungsFelder();
std::unique_ptr<berichte::TabellenQuelle> aenderungsspurQuelle(const QList<Aenderung>& aenderungen);
std::unique_ptr<berichte::TabellenQuelle> aenderungsspurQuelle(SQLite::Database& db, const QString& verein, int jahr);
// The fields of every dataset a template may use, "Aenderungen" included.
QHash<QString, QStringList> aenderungsKatalog(const QHash<QString, QStringList>& berichtsfelder);
// The section's template (format of the report templates).
QByteArray aenderungsspurVorlage();

}  // namespace zv::jahresabschluss
