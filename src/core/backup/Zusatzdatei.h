#pragma once
// What the program keeps beyond the backup file's fixed layout — the donation receipts (tax
// data, donors, donation accounts, donor assignments, the register with its PDFs) and the
// bank import's rules, IBAN links and imported lines — travels in a companion file beside
// every backup, with the backup's base name and the extension ".ZVZ". The backup itself stays
// exactly as every reader of its format expects it. See docs/sicherung-zusatzdatei.md.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace zv {
class TForm_DataCon;
}

namespace zv::zusatzdatei {

inline const QString Endung = QStringLiteral("ZVZ");
inline const QString Formatname = QStringLiteral("belvoro-zusatz");
inline constexpr int Version = 1;
inline constexpr qint64 HoechsteGroesse = qint64(256) * 1024 * 1024;

// The companion of a backup file: "Sicherung.ZVS" → "Sicherung.ZVZ", "4711_3" → "4711_3.ZVZ".
QString pfadZu(const QString& sicherung);
// The same rule for any companion's extension.
QString pfadMitEndung(const QString& sicherung, const QString& endung);
// Why the companion at `pfad` cannot be read (German: a link or no regular file); empty when
// it is a regular file. A companion is never followed elsewhere.
QString keineDateiGrund(const QString& pfad);

// The club's additions as of now, bound to the backup file's bytes by their hash; called in the
// backup's snapshot. `jahre`: the years the backup holds.
QByteArray erstellen(TForm_DataCon& dc, const QList<int>& jahre, const QByteArray& sicherungsInhalt);
// Writes the companion of the working file (after the working file is complete) for the years
// with bookings; none for a club that has nothing beyond the backup. Throws on failure.
void arbeitsdateiSchreiben(TForm_DataCon& dc);
// Copies the working companion beside `ziel` and removes it; false when it could not be written.
// An empty `ziel` (the backup failed) only removes it. Without a working companion, a companion
// of an earlier backup at `ziel` is removed, since it no longer belongs to the file there.
bool kopieren(TForm_DataCon& dc, const QString& ziel);
// Removes a working companion left over.
void arbeitsdateiEntfernen(TForm_DataCon& dc);

struct Gelesen {
  bool vorhanden = false;  // a companion lies beside the backup
  QString fehler;          // German: it is there but cannot be used (then nothing is restored)
  QJsonObject inhalt;
};
// Reads and checks the companion of `sicherung`: a regular file (no link), not too large,
// readable, of this format and version, of the current club and of exactly this backup.
Gelesen lesen(TForm_DataCon& dc, const QString& sicherung);

// What a year's rows that point at bookings say before the year's bookings are replaced.
struct Vorher {
  struct Zuordnung {
    QString buchung;  // fingerprint of the booking
    std::optional<qint64> spender;
    QString grund;
    QString herkunft;  // the number of the receipt a changed booking came from
  };
  QList<Zuordnung> zuordnungen;
  QHash<qint64, QString> importzeilen;  // key of the imported line -> fingerprint of its booking
  // Attached receipts: key of the receipt row -> its booking as fingerprint, archived or live,
  // and its place among the year's bookings of that same fingerprint.
  QHash<qint64, std::pair<QString, int>> belege;
};
// Called inside the restore's transaction before the year's bookings are deleted.
Vorher merken(TForm_DataCon& dc, int jahr);
// Called inside the restore's transaction after the year's bookings are written: links the
// year's rows to the new bookings and takes over the companion's data (when `companion` is
// given). Never removes a receipt of the register. Throws on failure (the restore rolls back).
void einspielen(TForm_DataCon& dc, int jahr, const Vorher& vorher, const std::optional<QJsonObject>& companion);
// The club-year's bookings in key order, grouped by fingerprint and live or archived: the n-th
// booking of a group before a backup is the n-th after its restore.
QHash<QString, QList<qint64>> buchungsgruppen(TForm_DataCon& dc, int jahr);

// The message after a restore without companion, naming what could not be restored; empty
// when the club has nothing of it.
QString ohneZusatzdateiMeldung(TForm_DataCon& dc, int jahr);

}  // namespace zv::zusatzdatei
