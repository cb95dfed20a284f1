#pragma once
// The rules every value of the companion file (".ZVZ") must keep before it is restored: for
// each list of rows the table it goes to and, per column, the kind of value, its range or
// length and whether it may be missing. Only the columns named here are ever taken from the
// file; one line here adds a column to what a backup carries back.
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

namespace zv::zusatzdatei {

enum class Wertart {
  Text,   // a string of at most `max` characters
  Ganz,   // a whole number from `min` to `max`
  Cent,   // an amount in ten-thousandths, whole cents, from `min` to `max`
  Konto,  // an account number that the club's charts know
  Datum,  // "yyyy-MM-dd", a real day
  Zeit,   // "HH:mm:ss" or "HH:mm"
  Pdf,    // {"b64": …}, at most `max` bytes once decoded
};

struct Spalte {
  QString name;
  Wertart art;
  qint64 min = 0, max = 0;
  bool pflicht = false;  // neither missing nor null
};

struct Liste {
  QString name;     // the key in the file
  QString tabelle;  // where its rows go
  QString titel;    // for messages: "die Spender", …
  bool jeJahr = false;
  QList<Spalte> spalten;
};

// Every list the companion carries, club-wide first.
const QList<Liste>& listen();
const Liste& liste(const QString& name);
// The key of the club-wide Steuernummer (kept in the club's master row, not in the tax data).
inline const QString SteuernummerFeld = QStringLiteral("steuernummer");
inline constexpr int SteuernummerLaenge = 50;

// Why a value breaks its column's rule (German, short); empty when it keeps it. Accounts are
// checked only for their range here.
QString wertFehler(const Spalte& s, const class QJsonValue& v);

// Empty when every row of every list (the club-wide ones and those of each year) keeps every
// rule, no key is given twice and every amount belongs to a receipt of the file; otherwise the German
// reason naming the list, the row and the column. `konten`: the account numbers the club's
// charts know (from the backup and the database); empty to skip that check.
QString werteFehler(const QJsonObject& inhalt, const QSet<qint64>& konten);

}  // namespace zv::zusatzdatei
