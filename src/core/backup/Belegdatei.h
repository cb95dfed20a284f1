#pragma once
// The receipts attached to bookings travel beside a backup in a file of their own, with the
// backup's base name and the extension ".ZVB": a header tied to the backup's hash, an index of
// the receipt rows (their bookings by fingerprint), then every content once, raw. Scans are
// large; they are streamed one by one and never held together in memory. See
// docs/sicherung-zusatzdatei.md.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace zv {
class TForm_DataCon;
}

namespace zv::belegdatei {

inline const QString Endung = QStringLiteral("ZVB");
inline const QByteArray Kennung = QByteArrayLiteral("BVBELEG\n");  // 8 bytes
inline constexpr quint32 Version = 1;
inline constexpr qint64 Kopfgroesse = 8 + 4 + 32 + 8;  // Kennung, version, backup hash, index length
inline constexpr qint64 HoechsterIndex = qint64(64) * 1024 * 1024;

// "Sicherung.ZVS" → "Sicherung.ZVB", "x.zvb" → "x.zvb.ZVB".
QString pfadZu(const QString& sicherung);
// The message refusing the receipts file at `pfad` for `warum`, saying that nothing was changed.
QString ablehnung(const QString& pfad, const QString& warum);

// Writes the receipts of the current club beside the complete backup `sicherung` (bound to its
// bytes), through the output guard, complete or not at all. Without receipts a receipts file of
// an earlier backup under that name is removed. Empty on success, else the German cause.
QString schreiben(TForm_DataCon& dc, const QString& sicherung);

struct Inhalt {
  qint64 versatz = 0;  // from the start of the file
  qint64 groesse = 0;
};
struct Gelesen {
  bool vorhanden = false;  // a receipts file lies beside the backup
  QString fehler;          // German: it is there but cannot be used (then nothing is restored)
  QString pfad;
  QList<QJsonObject> zeilen;      // receipt rows of every year, with "_buchung" and "_platz"
  QHash<QString, Inhalt> inhalte;  // hash -> where its bytes are
  bool mitZusatzdatei = false;     // the backup's set had a companion ".ZVZ" when this was written
};
// Reads and checks the receipts file of `sicherung`: a regular file, header of this format,
// of exactly this backup, an index of bounded size that agrees with the file's length, every
// row of one of the backup's `jahre` (not checked when empty).
Gelesen lesen(TForm_DataCon& dc, const QString& sicherung, const QList<int>& jahre = {});
// Before anything is changed: every content of year `jahr` matches its hash and passes the
// check of a file attached by hand. Empty when they do, else the whole German message.
QString inhaltePruefen(const Gelesen& belege, int jahr);

// Inside the restore's transaction, after the year's bookings are written and the receipts in
// the database were given to them: adds the file's receipts of `jahr` that their booking does
// not have yet, each content once and checked against its hash. A row whose booking the
// restored year does not hold throws `satz::Satzfehler` (the whole restore is refused).
void einspielen(TForm_DataCon& dc, int jahr, const Gelesen& belege);

// Whether a restore without receipts file must say that receipts were not restored: the club
// has receipts in the program, or the restored change log names receipts of the year.
bool hatBelegeImProgramm(TForm_DataCon& dc, int jahr);

}  // namespace zv::belegdatei
