#pragma once
// What the program keeps beyond the backup file's fixed layout — the donation receipts (tax
// data, donors, donation accounts, donor assignments, the register with its PDFs) and the
// bank import's rules, IBAN links and imported lines — travels in a companion file beside
// every backup, with the backup's base name and the extension ".ZVZ". The backup itself stays
// exactly as every reader of its format expects it. The writer and the reader of the file
// stand side by side here; restoring its rows into the database is in Zusatzeinspielen.cpp.
// See docs/sicherung-zusatzdatei.md.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

class QIODevice;

namespace zv {
class TForm_DataCon;
}

namespace zv::zusatzdatei {

inline const QString Endung = QStringLiteral("ZVZ");
inline const QString Formatname = QStringLiteral("belvoro-zusatz");
inline constexpr int Version = 2;       // with a checksum over its own content
inline constexpr int ErsteVersion = 1;  // without; still read
inline constexpr qint64 HoechsteGroesse = qint64(256) * 1024 * 1024;
// The longest text a companion may hold (a register copy of 20 MB in Base64); a longer one is
// refused before the file is read whole.
inline constexpr qint64 HoechsterText = qint64(28) * 1024 * 1024;
inline constexpr int HoechsteTiefe = 16;
// How many receipts the club had when the set was written: a restore then knows whether a
// receipts file belongs to the set (the automatic copies carry none).
inline const QString BelegeFeld = QStringLiteral("belege");
inline const QByteArray PruefsummeAnfang = QByteArrayLiteral(",\"pruefsumme\":\"");
inline constexpr qint64 PruefsummeLaenge = 15 + 64 + 2;  // PruefsummeAnfang, hex, "\"}"

// The companion of a backup file: "Sicherung.ZVS" → "Sicherung.ZVZ", "4711_3" → "4711_3.ZVZ".
QString pfadZu(const QString& sicherung);
QString pfadMitEndung(const QString& sicherung, const QString& endung);
QString keineDateiGrund(const QString& pfad);

// --- writing
// The club's additions as of now, bound to the backup file's bytes by their hash; called in the
// backup's snapshot. `jahre`: the years the backup holds.
QByteArray erstellen(TForm_DataCon& dc, const QList<int>& jahre, const QByteArray& sicherungsInhalt);
// The file's bytes for `inhalt`: its JSON with the checksum over that JSON as the last member.
QByteArray verpacken(const QJsonObject& inhalt);
// Writes the companion of the working file (after the working file is complete) for the years
// with bookings; none for a club that has nothing beyond the backup. Throws on failure.
void arbeitsdateiSchreiben(TForm_DataCon& dc);
// Copies the working companion beside `ziel` and removes it; false when it could not be written.
// An empty `ziel` (the backup failed) only removes it. Without a working companion, a companion
// of an earlier backup at `ziel` is removed, since it no longer belongs to the file there.
bool kopieren(TForm_DataCon& dc, const QString& ziel);
// Removes a working companion left over.
void arbeitsdateiEntfernen(TForm_DataCon& dc);

// --- reading
struct Pruefung {
  QString fehler;  // German cause; empty when accepted
  QJsonObject inhalt;
};
// Every check on the companion's bytes, in this order: size; its own checksum (version 2) and
// no text longer than `HoechsterText` nor nesting deeper than `HoechsteTiefe`, both before
// it is parsed; the format, version, club and backup it belongs to; every value by the rules
// of Zusatzregeln.h. `konten`: account numbers the club's charts know (empty: not checked).
Pruefung pruefen(QIODevice& datei, const QString& verein, const QString& sicherungsHash, const QSet<qint64>& konten);

struct Gelesen {
  bool vorhanden = false;  // a companion lies beside the backup
  QString pfad;
  QString fehler;          // German: it is there but cannot be used (then nothing is restored)
  QJsonObject inhalt;
};
// Reads and checks the companion of `sicherung` (a regular file, no link) with `pruefen`.
Gelesen lesen(TForm_DataCon& dc, const QString& sicherung, const QSet<qint64>& konten);

// --- restoring (Zusatzeinspielen.cpp)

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
// given; its values are checked). `steuernummer`: the club line's, for a companion written
// before it carried its own. Never removes a receipt of the register. Throws on failure.
void einspielen(TForm_DataCon& dc, int jahr, const Vorher& vorher, const std::optional<QJsonObject>& companion,
                const QString& steuernummer = {});
// The club-year's bookings in key order, grouped by fingerprint and live or archived: the n-th
// booking of a group before a backup is the n-th after its restore.
QHash<QString, QList<qint64>> buchungsgruppen(TForm_DataCon& dc, int jahr);
// "account|voucher|date|amount", the fingerprint a row carries for its booking.
QString fingerabdruck(qint64 konto, qint64 beleg, const QString& datum, qint64 betrag);

// What the club holds that only the companion carries back (empty: nothing), for the message
// after a restore without it.
bool hatZusaetzeImProgramm(TForm_DataCon& dc, int jahr);

}  // namespace zv::zusatzdatei
