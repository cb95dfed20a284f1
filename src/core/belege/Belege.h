#pragma once
// Receipts attached to bookings, kept inside the database: the content once per SHA-256,
// one link per booking and file with its original name, type, size, who and when. A
// transfer's two rows share their receipts. A locked booking's receipts stay: more can be
// added ("nachträglich", with date), none removed. Every add and remove is in the change log.
#include "belege/Belegpruefung.h"
#include "data/Zeilen.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QTime>
#include <stdexcept>

namespace SQLite {
class Database;
}

namespace zv {
class TForm_DataCon;
struct Buchungseingabe;
}

namespace zv::belege {

struct Beleg {
  qint64 SCHLUESSEL = 0;
  QString VEREINSNUMMER;
  int JAHR = 0;
  qint64 BUCHUNGSSCHLUESSEL = 0;  // the row it was attached to (of a transfer, either half)
  QString HASH;                   // SHA-256 of the content, hex
  QString DATEINAME, DATEITYP;
  qint64 GROESSE = 0;
  QDate NACHTRAEGLICH_DATUM;  // set when attached after the booking was locked
  QString ANGELEGT_VON;
  QDate ANGELEGT_DATUM;
  QTime ANGELEGT_ZEIT;

  bool nachtraeglich() const { return NACHTRAEGLICH_DATUM.isValid(); }
};

QString sha256(const QByteArray& inhalt);  // lower-case hex

// The receipts of a booking (a transfer: of both rows), oldest first.
QList<Beleg> belegeDerBuchung(TForm_DataCon& dc, qint64 buchung);
// The stored content of a receipt (empty when it is missing).
QByteArray inhalt(TForm_DataCon& dc, const QString& hash);
// Number of receipts of every row of a club-year that has any (a transfer's rows both count
// their shared receipts).
QHash<qint64, int> anzahlJeBuchung(SQLite::Database& db, const QString& verein, int jahr);
// The living bookings of a club-year against an income or expense account that have no receipt,
// in voucher order: openings and transfers need none (the year-end check names the same).
// Empty while the year has no receipt at all (it is then kept on paper).
QList<BuchungZeile> ohneBeleg(SQLite::Database& db, const QString& verein, int jahr);
// The number of receipts of the row `zeile` (a table name or alias of the bookings) as an SQL
// expression, for reports: a transfer's row counts those of its pair.
QString anzahlAusdruck(const QString& zeile);

struct Belegstand {
  int anzahl = 0;     // receipts of the year (links; one scan on two bookings counts twice)
  QString pruefwert;  // first 12 hex digits of a SHA-256 over voucher number and content hash of each
  // "3 Belege, Prüfwert 0123456789ab" or "keine Belege"
  QString text() const;
};
Belegstand belegstand(SQLite::Database& db, const QString& verein, int jahr);
// Those a backup's receipts file holds: attached to a booking that still exists, with their
// content. A receipt whose booking an older restore took away belongs to nothing.
int anzahlAnBuchungen(SQLite::Database& db, const QString& verein);
// What the receipts add to the database (every club): the stored contents, each once.
struct Belegspeicher {
  int dateien = 0;
  qint64 bytes = 0;
  // "Belege: 123 Dateien, 45,6 MB" or "Belege: keine"
  QString text() const;
};
Belegspeicher belegspeicher(SQLite::Database& db);

// Attaches the files to the live booking, all or none. Empty on success, else the German
// message (nothing changed then).
QString anhaengen(TForm_DataCon& dc, qint64 buchung, const QList<Belegdatei>& dateien);
// A receipt to be saved with a booking was refused; the booking was not saved either.
class BelegAbgelehnt : public std::runtime_error {
 public:
  explicit BelegAbgelehnt(const QString& meldung);
};
// Writes the booking as BuchungSchreiben does and attaches `dateien` to it in the same
// transaction (a transfer's rows share them): a refused file leaves the booking unsaved
// (BelegAbgelehnt) and the data module's entry state as it was. Returns the new key.
qint64 buchenMitBelegen(TForm_DataCon& dc, const Buchungseingabe& e, const QList<Belegdatei>& dateien);
// Removes one receipt of an unlocked booking. Empty on success, else the German message.
QString entfernen(TForm_DataCon& dc, qint64 beleg);
// Whether the receipt may be removed (its booking is not locked).
bool entfernbar(TForm_DataCon& dc, const Beleg& b);

// Writes a copy of the receipt's content to `ziel` (never onto a file the program lives on).
// Empty on success, else the German message.
QString kopieSpeichern(TForm_DataCon& dc, const Beleg& b, const QString& ziel);

// --- inside the booking operations' transactions (they throw on failure)

// A change wrote `neu` in place of `alt`, whose receipts `belegeAlt` were read before: a locked
// `alt` stays with its receipts and `neu` gets them too; an unlocked `alt` is gone and its
// receipts move to `neu`.
void aenderungUebernehmen(TForm_DataCon& dc, const BuchungZeile& alt, const QList<Beleg>& belegeAlt, qint64 neu);
// An unlocked booking is deleted: its receipts go with it.
void mitBuchungEntfernen(TForm_DataCon& dc, const BuchungZeile& b);
// A club-year (or with no year the whole club) is deleted with its change log.
void vereinsjahrEntfernen(SQLite::Database& db, const QString& verein, std::optional<int> jahr);
}  // namespace zv::belege
