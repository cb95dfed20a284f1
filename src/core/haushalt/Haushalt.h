#pragma once
// The club's budget per booking year: an amount per nominal account (income positive,
// expense negative, as a booking's amount), split over the spheres by the account's letter
// or the treasurer's own shares, with free sub-lines whose sum is the account's plan.
// A plan is drafted ("Entwurf"), approved ("beschlossen") and afterwards changed only by a
// supplementary budget ("Nachtrag"), a new version; no version is ever removed or changed
// once approved. The laws are in docs/haushalt-gesetze.md.
#include "accounts/Sachkonten.h"
#include "bookings/Buchungen.h"
#include "common/Geld.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

namespace SQLite {
class Database;
}

namespace zv {
class TForm_DataCon;
}

namespace zv::haushalt {

inline const QString Entwurf = QStringLiteral("Entwurf");
inline const QString Beschlossen = QStringLiteral("beschlossen");
inline const QString Mitgliederversammlung = QStringLiteral("Mitgliederversammlung");
inline const QString Vorstand = QStringLiteral("Vorstand");
inline constexpr int TextLaenge = 60;    // a sub-line's text
inline constexpr int GrundLaenge = 200;  // a supplementary budget's reason

// A refused step: the German message for the treasurer; nothing was changed.
class Abgelehnt : public std::runtime_error {
 public:
  explicit Abgelehnt(const QString& meldung) : std::runtime_error(meldung.toStdString()) {}
  QString meldung() const { return QString::fromStdString(what()); }
};

struct Unterzeile {
  QString text;
  Geld betrag;
  bool operator==(const Unterzeile&) const = default;
};

struct Planzeile {
  int konto = 0;
  Geld betrag;                     // the account's plan; with sub-lines their sum
  std::optional<Anteile> anteile;  // the treasurer's own split (I, W, Z, V); none: the account's
  QList<Unterzeile> unterzeilen;
  Bereichsbetraege bereiche{};     // the plan per sphere, always `verteilen(betrag, …)`
  bool operator==(const Planzeile&) const = default;
};

struct Planversion {
  QString verein;
  int jahr = 0;
  int version = 1;  // 1 the plan, 2… the supplementary budgets
  QString status = Entwurf;
  QDate beschlussDatum;
  QString beschlossenDurch;  // Mitgliederversammlung or Vorstand
  QDate nachtragDatum;       // versions from 2 on
  QString nachtragGrund;
  QList<Planzeile> zeilen;   // by account number, each account once
  bool beschlossen() const { return status == Beschlossen; }
  bool operator==(const Planversion&) const = default;
};

// The planned result (income + expense) per sphere and in total.
struct Planergebnis {
  qint64 bereich[4]{};  // ten-thousandths, by Bereich
  qint64 gesamt = 0;
  qint64 einnahmen = 0, ausgaben = 0;
};

// --- arithmetic

// The account's own split by its letter: I, W, V, Z all to that sphere; anything else ("A")
// to the non-profit sphere until the treasurer splits it.
Anteile kontoAnteile(const QString& bereichKurz);
// `betrag` over the spheres: each share rounded to the cent (half to even), the remainder to
// the sphere with the largest share, so the parts always add up to `betrag`. Two spheres: the
// shares of Z and V count for I.
Bereichsbetraege verteilen(Geld betrag, const Anteile& anteile, bool vierBereiche);
// Sets sum and split of a line from its sub-lines (when it has any) and its shares.
void zeileRechnen(Planzeile& z, const QString& bereichKurz, bool vierBereiche);
Planergebnis ergebnis(const Planversion& p);

// Reads an amount as the booking entry does; the booking entry's message when it is refused
// (empty, text, beyond the money range).
struct Betragseingabe {
  std::optional<Geld> betrag;
  QString meldung;
};
Betragseingabe betragPruefen(const QString& text);
// The shares as typed (I, W, Z, V): whole numbers 0..100 that add up to 100; else the message.
QString anteilePruefen(const Anteile& a, bool vierBereiche);

// --- storage

void tabellenAnlegen(SQLite::Database& db);
// Removes the plans of a deleted year (or of every year of a deleted club).
void vereinsjahrEntfernen(SQLite::Database& db, const QString& verein, std::optional<int> jahr);

// Every version of the club-year, oldest first.
QList<Planversion> versionen(SQLite::Database& db, const QString& verein, int jahr);
std::optional<Planversion> letzteVersion(SQLite::Database& db, const QString& verein, int jahr);
// The version in force: the last approved one.
std::optional<Planversion> gueltigeVersion(SQLite::Database& db, const QString& verein, int jahr);

enum class Start { Leer, VorjahrIst, VorjahrPlan };
// A new draft for the current club-year, empty or from last year's actual figures or plan
// (the one in force, else its draft), each amount changed by `prozent`. Refused when the year
// has a plan already.
Planversion entwurfAnlegen(TForm_DataCon& dc, Start start, double prozent = 0.0);
// Writes the lines of the year's draft (the last version, not approved). Every line is checked
// and recomputed; refused with a message when the year has no draft or a value is wrong.
Planversion entwurfSpeichern(TForm_DataCon& dc, QList<Planzeile> zeilen);
// The draft becomes approved by `durch` on `datum` (within or before the booking year's end).
Planversion beschliessen(TForm_DataCon& dc, const QDate& datum, const QString& durch);
// A supplementary budget: a new draft from the version in force, with its date and reason.
Planversion nachtragAnlegen(TForm_DataCon& dc, const QDate& datum, const QString& grund);
// Drops the year's unapproved draft (never an approved version).
void entwurfVerwerfen(TForm_DataCon& dc);

// Per nominal account of the current club's chart of that year: number, name and letter.
using Planenkonto = Sachkonto;
QList<Planenkonto> planbareKonten(TForm_DataCon& dc, int jahr);

// The actual result per account and sphere of a club-year as the income statement prints it
// (ten-thousandths, by Bereich), up to `bis` when given.
QMap<int, std::array<qint64, 4>> istJeKonto(TForm_DataCon& dc, int jahr, const std::optional<QDate>& bis = std::nullopt);

}  // namespace zv::haushalt
