/*
 * Puts the receipts of bookings into a file beside a backup and brings them back on restore.
 * `schreiben` reads every receipt row of the club inside one read transaction and tags each row
 * with its booking's group and its place in that group. It writes a 52-byte header, a compact JSON
 * index and each distinct content once, in index order, through `Zieldatei`, which replaces any
 * earlier file only on success. `lesen` checks the header and the tie to the backup, and checks
 * that the content sizes exactly fill the rest of the file. A restore then calls `inhaltePruefen`
 * for each year before changing anything, and `einspielen` inside its transaction.
 */
#include "backup/Belegdatei.h"
#include "data/Anweisungen.h"

#include "backup/Sicherungssatz.h"
#include "backup/Zusatzdatei.h"
#include "belege/Belegpruefung.h"
#include "belege/Belege.h"
#include "common/Dateischreiben.h"
#include "data/Ausgabeschutz.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace zv::belegdatei {

namespace {

const QString BuchungFeld = QStringLiteral("_buchung");  // group of the booking (fingerprint, live or archived)
const QString PlatzFeld = QStringLiteral("_platz");      // its place in that group

std::string s(const QString& t) { return t.toStdString(); }

// SHA-256 of a file read in pieces; empty when it cannot be read.
QByteArray dateiHash(const QString& pfad) {
  QFile f(pfad);
  QCryptographicHash h(QCryptographicHash::Sha256);
  // `addData` on the device reads the whole file in pieces. Any failure gives an empty result,
  // which callers detect by checking for the 32 bytes of a SHA-256.
  if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) return {};
  return h.result();
}

// Integer columns become JSON numbers, held as doubles. Every other non-null value is read as text
// through SQLite's conversion.
QJsonValue wertAus(const SQLite::Column& c) {
  if (c.isNull()) return QJsonValue::Null;
  if (c.isInteger()) return QJsonValue(double(c.getInt64()));
  return QJsonValue(QString::fromStdString(c.getString()));
}

// A receipts file of an earlier backup no longer belongs to the file at its side.
void veraltetEntfernen(TForm_DataCon& dc, const QString& pfad) {
  veralteteDateiEntfernen(pfad, schreibschutz(dc));
}

// Exactly 64 lowercase hex digits, the hex form of a SHA-256 as written into the index; uppercase
// digits are refused.
bool istHash(const QString& h) {
  if (h.size() != 64) return false;
  for (const QChar c : h)
    if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')))) return false;
  return true;
}

// A receipt keeps its original name without any folder; a name from outside must not carry one.
bool dateinameOhneOrdner(const QString& n) {
  // At most 260 characters; "." and ".." are refused as well as any slash or backslash.
  return !n.isEmpty() && n.size() <= 260 && !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) &&
         n != QLatin1String(".") && n != QLatin1String("..");
}

// True only for a JSON number that is whole and lies in [min, max]. Strings, booleans and null are
// refused even when they hold digits.
bool ganzzahl(const QJsonValue& v, qint64 min, qint64 max) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  // The range first: a number beyond 64 bits must never reach the conversion.
  return d >= double(min) && d <= double(max) && std::abs(d) < 9.2e18 && d == std::trunc(d);
}

// Any JSON value that is not a string, including a number or a missing key, is bound as NULL.
void bindeText(SQLite::Statement& q, int i, const QJsonValue& v) {
  if (v.isString()) q.bind(i, s(v.toString()));
  else q.bind(i);
}

}  // namespace

QString pfadZu(const QString& sicherung) { return satz::pfad(sicherung, satz::Teil::Belege); }

// The path is shown with the platform's separators. The text is one message ready for display,
// with "\r\r" between its paragraphs.
QString ablehnung(const QString& pfad, const QString& warum) {
  return QStringLiteral("Die Belegdatei „%1“ zur Sicherung kann nicht verwendet werden: %2\r\rEs wurden keine Daten "
                        "verändert. Wenn Sie das Jahr ohne die Belege aus der Sicherung zurückladen wollen, verschieben "
                        "Sie die Belegdatei in einen anderen Ordner und laden Sie das Jahr erneut.")
      .arg(QDir::toNativeSeparators(pfad), warum);
}

QString schreiben(TForm_DataCon& dc, const QString& sicherung) {
  SQLite::Database& db = dc.db();
  const QString& v = dc.StringAktVereinsNummer;
  const QString ziel = pfadZu(sicherung);
  Transaktion lesend(db);  // index and contents from one state of the books

  // One index row per receipt, tagged with its booking's group and place.
  QJsonArray zeilen;
  // One entry per distinct content, with its size, in the order the contents follow the index.
  // `lesen` computes offsets from this order.
  QJsonArray inhalte;
  // The hashes in the same order as `inhalte`, so the bytes written later line up with the sizes
  // listed.
  QStringList reihenfolge;
  // Hashes already listed, so a content shared by several rows is written only once.
  QSet<QString> bekannt;
  {
    // Filled lazily, for each year at its first row, from `buchungsgruppen`.
    QHash<int, QHash<qint64, std::pair<QString, int>>> plaetze;  // year -> booking key -> group and place
    // A row is kept only if its content row exists; the length query checks that and gives the
    // size.
    SQLite::Statement groesse(db, "SELECT length(INHALT) FROM QELZV_BELEG_INHALTE WHERE HASH = ?");
    // `SELECT *` puts every column into the index under its table name, so readers look fields up
    // by column name.
    SQLite::Statement q(db, "SELECT * FROM QELZV_BELEGE WHERE VEREINSNUMMER = ? ORDER BY JAHR, SCHLUESSEL");
    q.bind(1, s(v));
    while (q.executeStep()) {
      QJsonObject o;
      for (int i = 0; i < q.getColumnCount(); ++i) o.insert(QString::fromUtf8(q.getColumnName(i)), wertAus(q.getColumn(i)));
      const int jahr = o.value(QStringLiteral("JAHR")).toInt();
      auto p = plaetze.find(jahr);
      if (p == plaetze.end()) {
        p = plaetze.insert(jahr, {});
        // Group key to the ordered list of booking keys; a booking's place is its index in that
        // list. Example: group "F" with [17, 23] maps 17 to ("F", 0) and 23 to ("F", 1).
        const QHash<QString, QList<qint64>> g = zusatzdatei::buchungsgruppen(dc, jahr);
        for (auto it = g.begin(); it != g.end(); ++it)
          for (int n = 0; n < it.value().size(); ++n) p->insert(it.value()[n], {it.key(), n});
      }
      // A receipt whose booking is gone (kept by an earlier restore) has nothing to return to.
      const auto platz = p->constFind(qint64(o.value(QStringLiteral("BUCHUNGSSCHLUESSEL")).toDouble()));
      if (platz == p->constEnd()) continue;
      const QString hash = o.value(QStringLiteral("HASH")).toString();
      // The first row with a hash lists the content; later rows with the same hash only refer to
      // it.
      if (!bekannt.contains(hash)) {
        groesse.reset();
        groesse.bind(1, s(hash));
        if (!groesse.executeStep()) continue;  // its content is missing
        bekannt.insert(hash);
        reihenfolge << hash;
        inhalte.append(QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("groesse"), double(groesse.getColumn(0).getInt64())}});
      }
      o.insert(BuchungFeld, platz->first);
      o.insert(PlatzFeld, platz->second);
      zeilen.append(o);
    }
  }
  // No receipts is success. An earlier file under the target name is removed, since it would no
  // longer match this backup.
  if (zeilen.isEmpty()) {
    veraltetEntfernen(dc, ziel);
    return {};
  }
  // A target refused by the output guard returns the guard's own message, and nothing is written.
  if (const QString nein = schreibschutz(dc).abgelehnt(ziel); !nein.isEmpty()) return nein;
  const QByteArray sicherungsHash = dateiHash(sicherung);
  // The receipts file is bound to the exact bytes of the backup, so the backup must already be
  // complete on disk.
  if (sicherungsHash.size() != 32) return QStringLiteral("Die Sicherungsdatei konnte nicht gelesen werden.");
  QJsonObject indexObjekt{{QStringLiteral("verein"), v}, {QStringLiteral("belege"), zeilen}, {QStringLiteral("inhalte"), inhalte}};
  // The set's companion, when there is one: a restore that misses it can say so.
  if (const QString zusatz = satz::pfad(sicherung, satz::Teil::Zusatz); QFileInfo(zusatz).isFile() && !QFileInfo(zusatz).isSymLink())
    if (const QByteArray h = dateiHash(zusatz); h.size() == 32) indexObjekt.insert(QStringLiteral("zusatzdatei"), QString::fromLatin1(h.toHex()));
  const QByteArray index = QJsonDocument(indexObjekt).toJson(QJsonDocument::Compact);
  // Header layout: identifier at bytes 0–7, version big-endian at 8–11, backup hash at 12–43,
  // index length big-endian at 44–51, 52 bytes in all. The zero bytes are appended first and then
  // overwritten in place.
  QByteArray kopf = Kennung;
  kopf.append(4, '\0');
  qToBigEndian(Version, kopf.data() + 8);
  kopf += sicherungsHash;
  kopf.append(8, '\0');
  qToBigEndian(quint64(index.size()), kopf.data() + 44);

  Zieldatei aus(ziel, schreibschutz(dc));  // the receipts file of an earlier backup stays until this one is complete
  auto schreibe = [&](const QByteArray& b) { return aus.schreiben(b); };
  // Uses the writer's own error if it has one, else a generic one. Either way any earlier file
  // under the name goes, because the new backup replaced the one it belonged to.
  auto fehlschlag = [&]() {
    const QString f = aus.fehler().isEmpty() ? schreibfehlerMeldung(ziel, QStringLiteral("Die Belege konnten nicht gelesen werden"))
                                             : aus.fehler();
    veraltetEntfernen(dc, ziel);
    return f;
  };
  // Header and index go first; the contents then follow straight after the index without any
  // padding.
  if (!aus.oeffnen() || !schreibe(kopf) || !schreibe(index)) return fehlschlag();
  SQLite::Statement q(db, "SELECT INHALT FROM QELZV_BELEG_INHALTE WHERE HASH = ?");
  // The same order as `inhalte`, so each content lands at the offset `lesen` will compute for it.
  for (const QString& hash : reihenfolge) {
    q.reset();
    q.bind(1, s(hash));
    if (!q.executeStep()) return fehlschlag();
    const SQLite::Column c = q.getColumn(0);
    // `fromRawData` wraps the blob without copying. The bytes stay valid only until the next
    // `reset`, so they are written before the loop goes on.
    if (!schreibe(QByteArray::fromRawData(static_cast<const char*>(c.getBlob()), c.getBytes()))) return fehlschlag();
  }
  // Only a complete file is put in place; any failure before this leaves the earlier file until
  // `fehlschlag` removes it.
  if (!aus.uebernehmen()) return fehlschlag();
  lesend.commit();
  return {};
}

Gelesen lesen(TForm_DataCon& dc, const QString& sicherung, const QList<int>& jahre) {
  Gelesen g;
  const QString pfad = pfadZu(sicherung);
  const QFileInfo info(pfad);
  // No file and no link is not an error: `vorhanden` stays false and the restore goes on without
  // receipts. A dangling link still counts as present, so it is refused below.
  if (!info.exists() && !info.isSymLink()) return g;
  g.vorhanden = true;
  g.pfad = pfad;
  // Every refusal also clears what was read so far, so a refused file never yields rows or
  // contents.
  auto abgelehnt = [&](const QString& warum) {
    g.fehler = ablehnung(pfad, warum);
    g.zeilen.clear();
    g.inhalte.clear();
    return g;
  };
  const QString beschaedigt = QStringLiteral("Sie ist beschädigt.");
  const QString abgeschnitten = QStringLiteral("Sie ist unvollständig (abgeschnitten).");
  // A non-empty reason (not a usable regular file, per the helper) refuses the file before it is
  // opened.
  if (const QString grund = zusatzdatei::keineDateiGrund(pfad); !grund.isEmpty()) return abgelehnt(grund);
  QFile f(pfad);
  if (!f.open(QIODevice::ReadOnly)) return abgelehnt(QStringLiteral("Sie kann nicht gelesen werden."));
  const qint64 laenge = f.size();
  const QByteArray kopf = f.read(Kopfgroesse);
  // The identifier is checked before the length: a short unrelated file is called foreign, while a
  // short file starting with the identifier is called truncated.
  if (!kopf.startsWith(Kennung))
    return abgelehnt(QStringLiteral("Sie ist keine Belegdatei des QEL Belvoro."));
  if (kopf.size() < Kopfgroesse) return abgelehnt(abgeschnitten);
  // Any version other than `Version` is refused.
  if (qFromBigEndian<quint32>(kopf.constData() + 8) != Version)
    return abgelehnt(QStringLiteral("Sie stammt aus einer neueren Version des Programms."));
  // An unreadable backup gives an empty hash, which never equals the 32 stored bytes, so the file
  // is refused.
  if (kopf.mid(12, 32) != dateiHash(sicherung))
    return abgelehnt(QStringLiteral("Sie gehört nicht zu dieser Sicherungsdatei (die Sicherung wurde verändert oder die "
                                    "Belegdatei stammt von einer anderen Sicherung)."));
  const quint64 indexLaenge = qFromBigEndian<quint64>(kopf.constData() + 44);
  // The bound is checked before reading, so the index read is never more than 64 MiB.
  if (indexLaenge > quint64(HoechsterIndex))
    return abgelehnt(QStringLiteral("Ihr Verzeichnis der Belege ist zu groß (höchstens %1 MB).").arg(HoechsterIndex / (1024 * 1024)));
  // The full header was read, so `laenge - Kopfgroesse` is not negative here; the index must fit
  // in what remains.
  if (qint64(indexLaenge) > laenge - Kopfgroesse) return abgelehnt(abgeschnitten);
  QJsonParseError pe;
  const QJsonDocument d = QJsonDocument::fromJson(f.read(qint64(indexLaenge)), &pe);
  if (pe.error != QJsonParseError::NoError || !d.isObject()) return abgelehnt(beschaedigt);
  const QJsonObject o = d.object();
  if (o.value(QStringLiteral("verein")).toString() != dc.StringAktVereinsNummer)
    return abgelehnt(QStringLiteral("Sie gehört zu einem anderen Verein."));
  if (!o.value(QStringLiteral("inhalte")).isArray() || !o.value(QStringLiteral("belege")).isArray()) return abgelehnt(beschaedigt);
  // Only records that the writer saw a companion file; its hash is not compared here.
  g.mitZusatzdatei = o.value(QStringLiteral("zusatzdatei")).isString();

  // Contents lie end to end after the index. Example: index of 1000 bytes and sizes 300 and 500
  // give offsets 1052 and 1352, and the file must be exactly 1852 bytes.
  qint64 versatz = Kopfgroesse + qint64(indexLaenge);
  for (const QJsonValue& w : o.value(QStringLiteral("inhalte")).toArray()) {
    const QJsonObject i = w.toObject();
    const QString hash = i.value(QStringLiteral("hash")).toString();
    const QJsonValue groesse = i.value(QStringLiteral("groesse"));
    // A repeated hash is refused. The size is at least 1 and at most a quarter of qint64's range,
    // so adding it to `versatz` cannot overflow before the length check.
    if (!istHash(hash) || g.inhalte.contains(hash) || !ganzzahl(groesse, 1, std::numeric_limits<qint64>::max() / 4))
      return abgelehnt(beschaedigt);
    if (groesse.toDouble() > double(belege::Hoechstgroesse))
      return abgelehnt(QStringLiteral("Ein Beleg darin ist größer als %1 MB.").arg(belege::Hoechstgroesse / (1024 * 1024)));
    g.inhalte.insert(hash, {versatz, qint64(groesse.toDouble())});
    versatz += qint64(groesse.toDouble());
    if (versatz > laenge) return abgelehnt(abgeschnitten);
  }
  // Trailing bytes after the last content are refused, so the listed sizes must cover the file
  // exactly.
  if (versatz != laenge) return abgelehnt(beschaedigt);
  for (const QJsonValue& w : o.value(QStringLiteral("belege")).toArray()) {
    const QJsonObject z = w.toObject();
    // Each row needs a year 1–9999, a hash listed in `inhalte`, a string group, a place that fits
    // an int, a bare file name and a known MIME type. Any failure refuses the whole file.
    if (!ganzzahl(z.value(QStringLiteral("JAHR")), 1, 9999) || !g.inhalte.contains(z.value(QStringLiteral("HASH")).toString()) ||
        !z.value(BuchungFeld).isString() || !ganzzahl(z.value(PlatzFeld), 0, std::numeric_limits<int>::max()) ||
        !dateinameOhneOrdner(z.value(QStringLiteral("DATEINAME")).toString()) ||
        !belege::artNachMimeTyp(z.value(QStringLiteral("DATEITYP")).toString()))
      return abgelehnt(beschaedigt);
    // An empty `jahre` skips this check; otherwise a row of any other year refuses the whole file.
    if (!jahre.isEmpty() && !jahre.contains(z.value(QStringLiteral("JAHR")).toInt()))
      return abgelehnt(QStringLiteral("Der Beleg „%1“ gehört zu keiner Buchung der Sicherung.").arg(z.value(QStringLiteral("DATEINAME")).toString()));
    g.zeilen << z;
  }
  return g;
}

// The file is opened lazily, only when the year has a row. Each distinct hash is read and checked
// once, and the first failure's message is returned.
QString inhaltePruefen(const Gelesen& belege, int jahr) {
  QFile f(belege.pfad);
  QSet<QString> geprueft;
  for (const QJsonObject& z : belege.zeilen) {
    if (z.value(QStringLiteral("JAHR")).toInt() != jahr) continue;
    const QString hash = z.value(QStringLiteral("HASH")).toString();
    if (geprueft.contains(hash)) continue;
    geprueft.insert(hash);
    if (!f.isOpen() && !f.open(QIODevice::ReadOnly)) return ablehnung(belege.pfad, QStringLiteral("Sie kann nicht gelesen werden."));
    const QString name = z.value(QStringLiteral("DATEINAME")).toString();
    const Inhalt ort = belege.inhalte.value(hash);
    QByteArray daten;
    // A failed seek leaves `daten` empty, which then fails the size check.
    if (f.seek(ort.versatz)) daten = f.read(ort.groesse);
    if (daten.size() != ort.groesse || belege::sha256(daten) != hash)
      return ablehnung(belege.pfad, QStringLiteral("Der Beleg „%1“ darin ist beschädigt (sein Inhalt passt nicht zu seiner "
                                                   "Prüfsumme).").arg(name));
    if (const QString warum = belege::inhaltPruefen(name, daten); !warum.isEmpty())
      return ablehnung(belege.pfad, QStringLiteral("Der Beleg „%1“ darin ist kein gültiger Beleg: %2").arg(name, warum));
  }
  return {};
}

// Pointers into `belege.zeilen`, valid for as long as `belege` lives.
void einspielen(TForm_DataCon& dc, int jahr, const Gelesen& belege) {
  QList<const QJsonObject*> zeilen;
  for (const QJsonObject& z : belege.zeilen)
    if (z.value(QStringLiteral("JAHR")).toInt() == jahr) zeilen << &z;
  if (zeilen.isEmpty()) return;
  SQLite::Database& db = dc.db();
  const QString& v = dc.StringAktVereinsNummer;
  // Built the same way `schreiben` built its groups, but from the restored bookings, so group and
  // place map back to the new booking keys.
  const QHash<QString, QList<qint64>> gruppen = zusatzdatei::buchungsgruppen(dc, jahr);
  QFile f(belege.pfad);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Die Belegdatei kann nicht gelesen werden.");
  // New keys continue after the highest key in the whole table and rise by one for each row
  // inserted.
  qint64 schluessel = db.execAndGet("SELECT COALESCE(MAX(SCHLUESSEL), 0) + 1 FROM QELZV_BELEGE").getInt64();
  SQLite::Statement hat(db, "SELECT EXISTS (SELECT 1 FROM QELZV_BELEGE WHERE BUCHUNGSSCHLUESSEL = ? AND HASH = ?)");
  SQLite::Statement gespeichert(db, "SELECT EXISTS (SELECT 1 FROM QELZV_BELEG_INHALTE WHERE HASH = ?)");
  SQLite::Statement inhalt(db, "INSERT INTO QELZV_BELEG_INHALTE (HASH, GROESSE, INHALT) VALUES (?, ?, ?)");
  SQLite::Statement zeile(db, "INSERT INTO QELZV_BELEGE (SCHLUESSEL, VEREINSNUMMER, JAHR, BUCHUNGSSCHLUESSEL, HASH, DATEINAME, "
                              "DATEITYP, GROESSE, NACHTRAEGLICH_DATUM, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const QJsonObject* z : zeilen) {
    const QList<qint64> keys = gruppen.value(z->value(BuchungFeld).toString());
    const int platz = z->value(PlatzFeld).toInt();
    // A group the restored year lacks gives an empty list, so any place in it fails this check.
    if (platz >= keys.size())
      throw satz::Satzfehler(ablehnung(belege.pfad, QStringLiteral("Der Beleg „%1“ gehört zu keiner Buchung der Sicherung.")
                                                        .arg(z->value(QStringLiteral("DATEINAME")).toString())));
    const qint64 buchung = keys[platz];
    const QString hash = z->value(QStringLiteral("HASH")).toString();
    hat.reset();
    hat.bind(1, static_cast<int64_t>(buchung));
    hat.bind(2, s(hash));
    hat.executeStep();
    if (hat.getColumn(0).getInt()) continue;  // the database kept it for this booking
    gespeichert.reset();
    gespeichert.bind(1, s(hash));
    gespeichert.executeStep();
    // A content already in the table is not read again. That happens when another row has it or it
    // was inserted earlier in this loop.
    if (!gespeichert.getColumn(0).getInt()) {
      const Inhalt ort = belege.inhalte.value(hash);
      QByteArray daten;
      if (f.seek(ort.versatz)) daten = f.read(ort.groesse);
      // The bytes are read again from the file here, so they are checked again against their hash
      // before they are stored.
      if (daten.size() != ort.groesse || belege::sha256(daten) != hash)
        throw satz::Satzfehler(ablehnung(belege.pfad, QStringLiteral("Der Beleg „%1“ darin ist beschädigt (sein Inhalt passt "
                                                                     "nicht zu seiner Prüfsumme).")
                                                          .arg(z->value(QStringLiteral("DATEINAME")).toString())));
      inhalt.reset();
      inhalt.bind(1, s(hash));
      inhalt.bind(2, static_cast<int64_t>(daten.size()));
      inhalt.bind(3, daten.constData(), int(daten.size()));
      inhalt.exec();
    }
    zeile.reset();
    zeile.bind(1, static_cast<int64_t>(schluessel++));
    zeile.bind(2, s(v));
    zeile.bind(3, jahr);
    zeile.bind(4, static_cast<int64_t>(buchung));
    zeile.bind(5, s(hash));
    zeile.bind(6, s(z->value(QStringLiteral("DATEINAME")).toString()));
    zeile.bind(7, s(z->value(QStringLiteral("DATEITYP")).toString()));
    // The size comes from the index entry of the content, not from the row's own GROESSE field.
    zeile.bind(8, static_cast<int64_t>(belege.inhalte.value(hash).groesse));
    bindeText(zeile, 9, z->value(QStringLiteral("NACHTRAEGLICH_DATUM")));
    bindeText(zeile, 10, z->value(QStringLiteral("ANGELEGT_VON")));
    bindeText(zeile, 11, z->value(QStringLiteral("ANGELEGT_DATUM")));
    bindeText(zeile, 12, z->value(QStringLiteral("ANGELEGT_ZEIT")));
    zeile.exec();
  }
}

bool hatBelegeImProgramm(TForm_DataCon& dc, int jahr) {
  // `?1` is used in both parts. The first part asks about receipts of the club in any year; the
  // second asks only about change-log entries of table 'BELEGE' for this year.
  Anweisung qAnw(dc.db(), "SELECT EXISTS (SELECT 1 FROM QELZV_BELEGE WHERE VEREINSNUMMER = ?1) OR EXISTS (SELECT 1 FROM "
                               "QELZV_AUDITLOG WHERE VEREINNUMMER = ?1 AND JAHR = ?2 AND TABELLENNAME = 'BELEGE')");
  SQLite::Statement& q = *qAnw;
  q.bind(1, s(dc.StringAktVereinsNummer));
  q.bind(2, jahr);
  q.executeStep();
  return q.getColumn(0).getInt() != 0;
}

}  // namespace zv::belegdatei
