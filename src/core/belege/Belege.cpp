/*
 * Stores receipt files for bookings in two tables. QELZV_BELEG_INHALTE holds each content once,
 * keyed by its SHA-256 hex; QELZV_BELEGE holds one link row per booking and file. Reads first
 * resolve a booking to its group: the row itself or, for a transfer, every row sharing its
 * FINGEGENKTO. They then gather the links of all those rows, so both halves of a transfer show the
 * same receipts. anhaengen and entfernen run inside their own Transaktion and turn exceptions into
 * German messages, while aenderungUebernehmen, mitBuchungEntfernen and vereinsjahrEntfernen let
 * exceptions reach the caller's transaction. Each added, moved or removed link also gets a
 * change-log row.
 */
#include "belege/Belege.h"

#include "bookings/Buchungen.h"
#include "common/Dateischreiben.h"
#include "common/Formate.h"
#include "data/Ausgabeschutz.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>
#include <QLocale>
#include <QSet>

namespace zv::belege {
namespace {

// Column order is the contract for belegAus (reads by index 0–11) and verknuepfungEinfuegen (binds
// 1–12); a column added here must be added at the same position in both.
const char* const kSpalten =
    "SCHLUESSEL, VEREINSNUMMER, JAHR, BUCHUNGSSCHLUESSEL, HASH, DATEINAME, DATEITYP, GROESSE, NACHTRAEGLICH_DATUM, "
    "ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT";

// A NULL column becomes a null QString, so callers can test isEmpty() without telling NULL from an
// empty string.
QString text(SQLite::Statement& q, int i) {
  return q.getColumn(i).isNull() ? QString() : QString::fromStdString(q.getColumn(i).getString());
}

// Dates and times are stored as ISO text; NULL or unparsable text yields an invalid QDate/QTime,
// which is how nachtraeglich() sees "not attached late".
Beleg belegAus(SQLite::Statement& q) {
  Beleg b;
  b.SCHLUESSEL = q.getColumn(0).getInt64();
  b.VEREINSNUMMER = text(q, 1);
  b.JAHR = q.getColumn(2).getInt();
  b.BUCHUNGSSCHLUESSEL = q.getColumn(3).getInt64();
  b.HASH = text(q, 4);
  b.DATEINAME = text(q, 5);
  b.DATEITYP = text(q, 6);
  b.GROESSE = q.getColumn(7).getInt64();
  b.NACHTRAEGLICH_DATUM = QDate::fromString(text(q, 8), Qt::ISODate);
  b.ANGELEGT_VON = text(q, 9);
  b.ANGELEGT_DATUM = QDate::fromString(text(q, 10), Qt::ISODate);
  b.ANGELEGT_ZEIT = QTime::fromString(text(q, 11), Qt::ISODate);
  return b;
}

// Writes SQL NULL for an empty string (SQLiteCpp's bind with no value), so invalid dates turned
// into empty text by datumDb/zeitDb are stored as NULL, not "".
void bindText(SQLite::Statement& q, int i, const QString& s) {
  if (s.isEmpty()) q.bind(i);
  else q.bind(i, s.toStdString());
}

// A row counts as one half of a transfer when its counter-account is below 200 and it carries a
// positive FINGEGENKTO, the value both halves share; an empty FINGEGENKTO counts as 0.
bool istUmbuchung(const BuchungZeile& b) { return b.GEGENKONTONUMMER < 200 && b.FINGEGENKTO.value_or(0) > 0; }

// The rows that share receipts with b: b itself, and of a transfer every row of its pair
// (the archived halves of a reversed transfer keep their link too).
QList<qint64> gruppe(TForm_DataCon& dc, const BuchungZeile& b) {
  // b comes first, so a non-transfer yields just its own key; the query below only appends the
  // other rows of the pair.
  QList<qint64> l{b.SCHLUESSEL};
  if (!istUmbuchung(b)) return l;
  // No STORNOSCHLUESSEL filter, so reversed halves still in the table are part of the group and
  // their receipts stay visible.
  SQLite::Statement q(dc.db(),
                      "SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND FINGEGENKTO = ? "
                      "AND GEGENKONTONUMMER < 200 AND SCHLUESSEL <> ?");
  q.bind(1, b.VEREINSNUMMER.toStdString());
  q.bind(2, b.JAHR);
  q.bind(3, static_cast<int64_t>(*b.FINGEGENKTO));
  q.bind(4, static_cast<int64_t>(b.SCHLUESSEL));
  while (q.executeStep()) l << q.getColumn(0).getInt64();
  return l;
}

// Reads every link of the given booking keys with one prepared statement, then orders the whole
// result by link key.
QList<Beleg> belegeDerGruppe(TForm_DataCon& dc, const QList<qint64>& schluessel) {
  QList<Beleg> l;
  SQLite::Statement q(dc.db(), std::string("SELECT ") + kSpalten +
                                   " FROM QELZV_BELEGE WHERE BUCHUNGSSCHLUESSEL = ? ORDER BY SCHLUESSEL");
  for (qint64 s : schluessel) {
    // reset() rewinds the statement after the previous key's rows so it can be rebound and stepped
    // again.
    q.reset();
    q.bind(1, static_cast<int64_t>(s));
    while (q.executeStep()) l << belegAus(q);
  }
  // Each key's rows come out sorted on their own; the final sort merges them so the list runs by
  // link key across all rows. Keys only grow (see naechsterSchluessel), so this is oldest first.
  std::sort(l.begin(), l.end(), [](const Beleg& a, const Beleg& b) { return a.SCHLUESSEL < b.SCHLUESSEL; });
  return l;
}

// Writes one change-log row for a link: its voucher number, the booking key, the file name and the
// content hash, stamped with the current user and the data module's clock.
void protokollieren(TForm_DataCon& dc, const QString& status, const Beleg& b, int belegnummer) {
  AuditZeile a;
  a.SCHLUESSEL = dc.naechsterAuditSchluessel();
  a.TABELLENNAME = QStringLiteral("BELEGE");
  a.STATUS = status;
  a.VEREINNUMMER = b.VEREINSNUMMER;
  a.JAHR = b.JAHR;
  a.ANGELEGT_VON = dc.StringBenutzerName;
  a.ANGELEGT_DATUM = dc.uhr().heute();
  a.ANGELEGT_UM = dc.uhr().jetzt();
  a.FELDNAME1 = QStringLiteral("Belegnummer");
  a.FELDINHALT1 = QString::number(belegnummer);
  a.FELDNAME2 = QStringLiteral("Buchungsschlüssel");
  a.FELDINHALT2 = QString::number(b.BUCHUNGSSCHLUESSEL);
  a.FELDNAME3 = QStringLiteral("Dateiname");
  a.FELDINHALT3 = b.DATEINAME.left(50);
  // The log's fields hold 50 characters; the hash is written in two halves.
  a.FELDNAME4 = QStringLiteral("SHA-256 (1)");
  // A 64-digit hex hash does not fit one 50-character field: digits 0–31 go here and 32–63 into
  // FELDINHALT5.
  a.FELDINHALT4 = b.HASH.left(32);
  a.FELDNAME5 = QStringLiteral("SHA-256 (2)");
  a.FELDINHALT5 = b.HASH.mid(32);
  tabellen::einfuegen(dc.db(), a);
}

// Next free link key as MAX+1; an empty table gives 1. Callers that add several links take this
// once and count up.
qint64 naechsterSchluessel(SQLite::Database& db) {
  return db.execAndGet("SELECT COALESCE(MAX(SCHLUESSEL), 0) + 1 FROM QELZV_BELEGE").getInt64();
}

// Inserts the link row exactly as given, including its key; callers must have stored the content
// under b.HASH already.
void verknuepfungEinfuegen(SQLite::Database& db, const Beleg& b) {
  SQLite::Statement q(db, std::string("INSERT INTO QELZV_BELEGE (") + kSpalten +
                              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, static_cast<int64_t>(b.SCHLUESSEL));
  q.bind(2, b.VEREINSNUMMER.toStdString());
  q.bind(3, b.JAHR);
  q.bind(4, static_cast<int64_t>(b.BUCHUNGSSCHLUESSEL));
  q.bind(5, b.HASH.toStdString());
  q.bind(6, b.DATEINAME.toStdString());
  q.bind(7, b.DATEITYP.toStdString());
  q.bind(8, static_cast<int64_t>(b.GROESSE));
  bindText(q, 9, datumDb(b.NACHTRAEGLICH_DATUM));
  bindText(q, 10, b.ANGELEGT_VON);
  bindText(q, 11, datumDb(b.ANGELEGT_DATUM));
  bindText(q, 12, zeitDb(b.ANGELEGT_ZEIT));
  q.exec();
}

// Content no link names any more goes.
void inhaltAufraeumen(SQLite::Database& db, const QString& hash) {
  // The hash is bound twice, once per placeholder. The row goes only when no link anywhere, of any
  // club or year, still names it, so content shared by another booking stays.
  SQLite::Statement q(db,
                      "DELETE FROM QELZV_BELEG_INHALTE WHERE HASH = ? AND NOT EXISTS "
                      "(SELECT 1 FROM QELZV_BELEGE WHERE HASH = ?)");
  q.bind(1, hash.toStdString());
  q.bind(2, hash.toStdString());
  q.exec();
}

// Deletes the link, then its content if now orphaned, then logs. This throws on failure and has no
// transaction of its own, so callers supply one.
void verknuepfungLoeschen(TForm_DataCon& dc, const Beleg& b, int belegnummer) {
  SQLite::Statement q(dc.db(), "DELETE FROM QELZV_BELEGE WHERE SCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(b.SCHLUESSEL));
  q.exec();
  inhaltAufraeumen(dc.db(), b.HASH);
  protokollieren(dc, QStringLiteral("Beleg entfernt"), b, belegnummer);
}

// Appended to user messages when nothing was written; BelegAbgelehnt strips it again, so the text
// must match exactly.
const QString keineDatenVeraendert = QStringLiteral("\r\rEs wurden keine Daten verändert.");

}  // namespace

// Hex digest as Latin-1 text; this is the key format of QELZV_BELEG_INHALTE.HASH and Beleg::HASH.
QString sha256(const QByteArray& inhalt) {
  return QString::fromLatin1(QCryptographicHash::hash(inhalt, QCryptographicHash::Sha256).toHex());
}

// Reads the booking, expands it to its transfer group and collects the links of every row in it.
QList<Beleg> belegeDerBuchung(TForm_DataCon& dc, qint64 buchung) {
  return belegeDerGruppe(dc, gruppe(dc, buchungLesen(dc, buchung)));
}

// Returns an empty array both for a missing row and for stored empty content; callers such as
// kopieSpeichern treat both as missing.
QByteArray inhalt(TForm_DataCon& dc, const QString& hash) {
  SQLite::Statement q(dc.db(), "SELECT INHALT FROM QELZV_BELEG_INHALTE WHERE HASH = ?");
  q.bind(1, hash.toStdString());
  if (!q.executeStep()) return {};
  const SQLite::Column c = q.getColumn(0);
  return QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
}

// First counts links per booking key. Rows without any link are absent from the map, and value()
// returns 0 for them.
QHash<qint64, int> anzahlJeBuchung(SQLite::Database& db, const QString& verein, int jahr) {
  QHash<qint64, int> jeZeile;
  SQLite::Statement q(db,
                      "SELECT BUCHUNGSSCHLUESSEL, count(*) FROM QELZV_BELEGE WHERE VEREINSNUMMER = ? AND JAHR = ? "
                      "GROUP BY BUCHUNGSSCHLUESSEL");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  while (q.executeStep()) jeZeile.insert(q.getColumn(0).getInt64(), q.getColumn(1).getInt());
  // No link in the club-year means no row needs a shared count, so the transfer query is skipped.
  if (jeZeile.isEmpty()) return jeZeile;
  // A transfer's rows share what either of them carries.
  SQLite::Statement u(db,
                      "SELECT SCHLUESSEL, FINGEGENKTO FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "GEGENKONTONUMMER < 200 AND FINGEGENKTO > 0");
  u.bind(1, verein.toStdString());
  u.bind(2, jahr);
  QHash<qint64, QList<qint64>> paare;
  while (u.executeStep()) paare[u.getColumn(1).getInt64()] << u.getColumn(0).getInt64();
  // Worked example: transfer rows 10 and 11 share FINGEGENKTO 7, row 10 has 2 links and row 11 has
  // 1, so both get 3. A pair whose sum is 0 is skipped so its rows stay absent rather than being
  // entered with 0.
  QHash<qint64, int> ergebnis = jeZeile;
  for (const QList<qint64>& paar : std::as_const(paare)) {
    int summe = 0;
    for (qint64 s : paar) summe += jeZeile.value(s);
    if (summe == 0) continue;
    for (qint64 s : paar) ergebnis.insert(s, summe);
  }
  return ergebnis;
}

// Rows are kept when they are not reversed, their counter-account lies in 200–998 and no link is
// counted for them, with a transfer counting its partner's links.
QList<BuchungZeile> ohneBeleg(SQLite::Database& db, const QString& verein, int jahr) {
  const QHash<qint64, int> anzahl = anzahlJeBuchung(db, verein, jahr);
  QList<BuchungZeile> ohne;
  // An empty count map means the year has no receipt at all; the list is then empty rather than
  // every booking.
  if (anzahl.isEmpty()) return ohne;
  for (const BuchungZeile& b : tabellen::buchungenDesJahres(db, verein, jahr))
    if (!b.STORNOSCHLUESSEL && b.GEGENKONTONUMMER >= 200 && b.GEGENKONTONUMMER <= 998 && anzahl.value(b.SCHLUESSEL) == 0)
      ohne << b;
  // Sorted by voucher number, then date; stable_sort keeps the table's order for rows equal in
  // both.
  std::stable_sort(ohne.begin(), ohne.end(), [](const BuchungZeile& a, const BuchungZeile& b) {
    return std::tie(a.BELEGNUMMER, a.DATUM) < std::tie(b.BELEGNUMMER, b.DATUM);
  });
  return ohne;
}

// %1 is replaced by the caller's table name or alias. The expression counts the row's own links
// and, for a transfer row, the links of the other rows with the same FINGEGENKTO, matching
// anzahlJeBuchung.
QString anzahlAusdruck(const QString& z) {
  return QStringLiteral(
             "((SELECT count(*) FROM QELZV_BELEGE l WHERE l.BUCHUNGSSCHLUESSEL = %1.SCHLUESSEL) + CASE WHEN "
             "%1.GEGENKONTONUMMER < 200 AND %1.FINGEGENKTO > 0 THEN (SELECT count(*) FROM QELZV_BUCHUNGEN p JOIN "
             "QELZV_BELEGE l ON l.BUCHUNGSSCHLUESSEL = p.SCHLUESSEL WHERE p.VEREINSNUMMER = %1.VEREINSNUMMER AND "
             "p.JAHR = %1.JAHR AND p.FINGEGENKTO = %1.FINGEGENKTO AND p.GEGENKONTONUMMER < 200 AND p.SCHLUESSEL <> "
             "%1.SCHLUESSEL) ELSE 0 END)")
      .arg(z);
}

QString Belegstand::text() const {
  if (anzahl == 0) return QStringLiteral("keine Belege");
  return QStringLiteral("%1 %2, Prüfwert %3")
      .arg(anzahl)
      .arg(anzahl == 1 ? QStringLiteral("Beleg") : QStringLiteral("Belege"), pruefwert);
}

// Keys change with a restore; the voucher number and the content do not.
Belegstand belegstand(SQLite::Database& db, const QString& verein, int jahr) {
  // The LEFT JOIN keeps links whose booking is gone; their voucher number becomes 0. Ordering by
  // voucher number, then hash, gives the same input order on every database holding the same
  // receipts.
  SQLite::Statement q(db,
                      "SELECT COALESCE(b.BELEGNUMMER, 0), l.HASH FROM QELZV_BELEGE l LEFT JOIN QELZV_BUCHUNGEN b ON "
                      "b.SCHLUESSEL = l.BUCHUNGSSCHLUESSEL WHERE l.VEREINSNUMMER = ? AND l.JAHR = ? ORDER BY 1, 2");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  Belegstand s;
  QCryptographicHash h(QCryptographicHash::Sha256);
  while (q.executeStep()) {
    ++s.anzahl;
    // Each link adds one line such as "17:<hash>\n", so the check value changes when a receipt
    // moves to another voucher number or its content differs.
    h.addData(QByteArray::number(q.getColumn(0).getInt64()) + ':' + QByteArray(q.getColumn(1).getText()) + '\n');
  }
  // Only the first 12 hex digits (48 bits) are shown; with no links this is the digest of empty
  // input and anzahl is 0.
  s.pruefwert = QString::fromLatin1(h.result().toHex().left(12));
  return s;
}

// Every failure path returns a message: a reversed booking, an invalid file, a duplicate, or an
// exception.
QString anhaengen(TForm_DataCon& dc, qint64 buchung, const QList<Belegdatei>& dateien) {
  try {
    SQLite::Database& db = dc.db();
    const BuchungZeile b = buchungLesen(dc, buchung);
    if (b.STORNOSCHLUESSEL)
      return QStringLiteral("Diese Buchung ist storniert. Belege können nur an gültige Buchungen angehängt werden.");
    const QList<qint64> zeilen = gruppe(dc, b);
    QSet<QString> vorhanden;
    // Hashes already attached anywhere in the group, so the same content cannot be attached twice
    // to a transfer through either half.
    for (const Beleg& v : belegeDerGruppe(dc, zeilen)) vorhanden.insert(v.HASH);
    // All files are checked before the transaction opens, so an invalid third file stops the call
    // before anything is written.
    for (const Belegdatei& d : dateien) {
      const QString fehler = inhaltPruefen(d.name, d.inhalt);
      if (!fehler.isEmpty()) return fehler;
    }
    // A duplicate return or an exception leaves before t.commit(), so the links written so far in
    // this call are not committed.
    Transaktion t(db);
    qint64 schluessel = naechsterSchluessel(db);
    for (const Belegdatei& d : dateien) {
      Beleg n;
      n.HASH = sha256(d.inhalt);
      // Also catches the same content twice within `dateien`, because each new hash is added to
      // `vorhanden` right after this check.
      if (vorhanden.contains(n.HASH))
        return QStringLiteral("Die Datei \"%1\" ist dieser Buchung bereits als Beleg angehängt.").arg(d.name) +
               keineDatenVeraendert;
      vorhanden.insert(n.HASH);
      n.SCHLUESSEL = schluessel++;
      n.VEREINSNUMMER = b.VEREINSNUMMER;
      n.JAHR = b.JAHR;
      n.BUCHUNGSSCHLUESSEL = b.SCHLUESSEL;
      n.DATEINAME = d.name;
      // inhaltPruefen above has already refused names without a known suffix, so artNachName is
      // set here.
      n.DATEITYP = mimeTyp(*artNachName(d.name));
      n.GROESSE = d.inhalt.size();
      n.ANGELEGT_VON = dc.StringBenutzerName;
      n.ANGELEGT_DATUM = dc.uhr().heute();
      n.ANGELEGT_ZEIT = dc.uhr().jetzt();
      // A locked booking still takes receipts; they are marked with today's date so they show as
      // attached later.
      if (b.istFestgeschrieben()) n.NACHTRAEGLICH_DATUM = n.ANGELEGT_DATUM;
      // INSERT OR IGNORE keeps one content row per hash; a file already stored for another booking
      // only gets a new link.
      SQLite::Statement c(db, "INSERT OR IGNORE INTO QELZV_BELEG_INHALTE (HASH, GROESSE, INHALT) VALUES (?, ?, ?)");
      c.bind(1, n.HASH.toStdString());
      c.bind(2, static_cast<int64_t>(n.GROESSE));
      c.bind(3, d.inhalt.constData(), int(d.inhalt.size()));
      c.exec();
      verknuepfungEinfuegen(db, n);
      protokollieren(dc,
                     n.nachtraeglich() ? QStringLiteral("Beleg nachträglich angehängt")
                                       : QStringLiteral("Beleg angehängt"),
                     n, b.BELEGNUMMER);
    }
    t.commit();
    return {};
  } catch (const std::exception& e) {
    return QStringLiteral("Der Beleg konnte nicht gespeichert werden: %1").arg(QString::fromUtf8(e.what())) +
           keineDatenVeraendert;
  }
}

// Drops "no data changed" from the message (the booking itself was written, then undone) and adds
// that the booking was not saved.
BelegAbgelehnt::BelegAbgelehnt(const QString& meldung)
    : std::runtime_error((QString(meldung).remove(keineDatenVeraendert) +
                          QStringLiteral("\r\rDie Buchung wurde nicht gespeichert."))
                             .toStdString()) {}

// Without files this is plain BuchungSchreiben, with no extra transaction and no state save.
qint64 buchenMitBelegen(TForm_DataCon& dc, const Buchungseingabe& e, const QList<Belegdatei>& dateien) {
  if (dateien.isEmpty()) return BuchungSchreiben(dc, e);
  // BuchungSchreiben updates these data-module fields; they are saved here so a rolled-back
  // booking does not leave them pointing at it.
  const double saldo = dc.FloatVevOvTot;
  const int beleg = dc.IntegerLetzteBelegnummer;
  const QDate datum = dc.DateLetztesBuchungsdatum;
  try {
    Transaktion t(dc.db());
    const qint64 schluessel = BuchungSchreiben(dc, e);
    // anhaengen reports failure as text; throwing turns it into a rollback of the booking written
    // just before.
    if (const QString fehler = anhaengen(dc, schluessel, dateien); !fehler.isEmpty()) throw BelegAbgelehnt(fehler);
    t.commit();
    return schluessel;
  } catch (...) {
    dc.FloatVevOvTot = saldo;
    dc.IntegerLetzteBelegnummer = beleg;
    dc.DateLetztesBuchungsdatum = datum;
    throw;
  }
}

// A booking that cannot be read counts as not removable, so the caller offers no removal.
bool entfernbar(TForm_DataCon& dc, const Beleg& b) {
  try {
    return !buchungLesen(dc, b.BUCHUNGSSCHLUESSEL).istFestgeschrieben();
  } catch (const std::exception&) {
    return false;
  }
}

// The link is looked up by its own key. A missing link, a locked booking and an exception each end
// in a message.
QString entfernen(TForm_DataCon& dc, qint64 beleg) {
  try {
    SQLite::Database& db = dc.db();
    SQLite::Statement q(db, std::string("SELECT ") + kSpalten + " FROM QELZV_BELEGE WHERE SCHLUESSEL = ?");
    q.bind(1, static_cast<int64_t>(beleg));
    if (!q.executeStep()) return QStringLiteral("Der Beleg wurde nicht gefunden.");
    const Beleg b = belegAus(q);
    // The row is already copied into b, so the statement is reset before the booking is read.
    q.reset();
    const BuchungZeile buchung = buchungLesen(dc, b.BUCHUNGSSCHLUESSEL);
    // Receipts of a locked booking are never removed; the message points to attaching another one
    // instead.
    if (buchung.istFestgeschrieben())
      return QStringLiteral("Der Beleg \"%1\" kann nicht entfernt werden, da die Buchung festgeschrieben ist.\r\r"
                            "Belege festgeschriebener Buchungen bleiben unverändert erhalten; ein weiterer Beleg kann "
                            "nachträglich angehängt werden.")
          .arg(b.DATEINAME);
    Transaktion t(db);
    verknuepfungLoeschen(dc, b, buchung.BELEGNUMMER);
    t.commit();
    return {};
  } catch (const std::exception& e) {
    return QStringLiteral("Der Beleg konnte nicht entfernt werden: %1").arg(QString::fromUtf8(e.what())) +
           keineDatenVeraendert;
  }
}

// Refuses targets the write guard rejects before reading any content.
QString kopieSpeichern(TForm_DataCon& dc, const Beleg& b, const QString& ziel) {
  if (const QString nein = schreibschutz(dc).abgelehnt(ziel); !nein.isEmpty()) return nein;
  // The content is hashed again and compared with the link's HASH, so a missing or altered blob is
  // reported instead of written out.
  const QByteArray daten = inhalt(dc, b.HASH);
  // What is handed out must be what was attached.
  if (daten.isEmpty() || sha256(daten) != b.HASH)
    return QStringLiteral("Der Inhalt des Belegs \"%1\" fehlt in der Datenbank oder ist beschädigt.").arg(b.DATEINAME);
  QString fehler;
  if (!dateiErsetzen(ziel, daten, &fehler, schreibschutz(dc))) return fehler;
  return {};
}

// Runs inside the caller's change transaction and throws on failure. All links of `belegeAlt` end
// up on `neu`, with club and year taken from the new row.
void aenderungUebernehmen(TForm_DataCon& dc, const BuchungZeile& alt, const QList<Beleg>& belegeAlt, qint64 neu) {
  SQLite::Database& db = dc.db();
  const BuchungZeile n = buchungLesen(dc, neu);
  qint64 schluessel = naechsterSchluessel(db);
  for (const Beleg& b : belegeAlt) {
    Beleg c = b;
    c.BUCHUNGSSCHLUESSEL = neu;
    c.VEREINSNUMMER = n.VEREINSNUMMER;
    c.JAHR = n.JAHR;
    c.NACHTRAEGLICH_DATUM = {};
    // A locked `alt` keeps its links, so each one is copied as a new link row with a fresh key and
    // today's creator. The content row is shared through the same hash.
    if (alt.istFestgeschrieben()) {
      c.SCHLUESSEL = schluessel++;
      c.ANGELEGT_VON = dc.StringBenutzerName;
      c.ANGELEGT_DATUM = dc.uhr().heute();
      c.ANGELEGT_ZEIT = dc.uhr().jetzt();
      verknuepfungEinfuegen(db, c);
    } else {
      // An unlocked `alt` is gone, so the existing link is moved: the same key is kept and the
      // late-attachment date is cleared.
      SQLite::Statement u(db, "UPDATE QELZV_BELEGE SET BUCHUNGSSCHLUESSEL = ?, NACHTRAEGLICH_DATUM = NULL WHERE SCHLUESSEL = ?");
      u.bind(1, static_cast<int64_t>(neu));
      u.bind(2, static_cast<int64_t>(b.SCHLUESSEL));
      u.exec();
    }
    protokollieren(dc, QStringLiteral("Beleg übernommen"), c, n.BELEGNUMMER);
  }
}

// Removes the links of every row in the booking's group, so deleting one half of a transfer also
// drops the receipts shown on the other half.
void mitBuchungEntfernen(TForm_DataCon& dc, const BuchungZeile& b) {
  for (const Beleg& l : belegeDerGruppe(dc, gruppe(dc, b))) verknuepfungLoeschen(dc, l, b.BELEGNUMMER);
}

// With `jahr` set, only that club-year's links go; without it, every link of the club.
void vereinsjahrEntfernen(SQLite::Database& db, const QString& verein, std::optional<int> jahr) {
  SQLite::Statement q(db, jahr ? "DELETE FROM QELZV_BELEGE WHERE VEREINSNUMMER = ? AND JAHR = ?"
                               : "DELETE FROM QELZV_BELEGE WHERE VEREINSNUMMER = ?");
  q.bind(1, verein.toStdString());
  if (jahr) q.bind(2, *jahr);
  q.exec();
  // Afterwards every content row that no remaining link names is deleted, for all clubs at once.
  db.exec("DELETE FROM QELZV_BELEG_INHALTE WHERE HASH NOT IN (SELECT HASH FROM QELZV_BELEGE)");
}

// ?1 is bound once and used twice. A link counts only when its booking still exists in the same
// club and year and its content row exists.
int anzahlAnBuchungen(SQLite::Database& db, const QString& verein) {
  SQLite::Statement q(db, "SELECT count(*) FROM QELZV_BELEGE b WHERE b.VEREINSNUMMER = ?1 AND EXISTS (SELECT 1 FROM "
                          "QELZV_BUCHUNGEN x WHERE x.SCHLUESSEL = b.BUCHUNGSSCHLUESSEL AND x.VEREINSNUMMER = ?1 AND "
                          "x.JAHR = b.JAHR) AND EXISTS (SELECT 1 FROM QELZV_BELEG_INHALTE i WHERE i.HASH = b.HASH)");
  q.bind(1, verein.toStdString());
  q.executeStep();
  return q.getColumn(0).getInt();
}

// Sizes below 0.1 MB are shown in KB rounded up, with at least 1: 50,000 bytes gives
// (50000+1023)/1024 = 49 KB, and 1 byte gives 1 KB.
QString Belegspeicher::text() const {
  if (dateien == 0) return QStringLiteral("Belege: keine");
  const QLocale de(QLocale::German);
  const double mb = double(bytes) / (1024.0 * 1024.0);
  // Below a tenth of a megabyte "0,0 MB" would read as nothing.
  const QString umfang = mb < 0.1 ? de.toString(std::max<qint64>(1, (bytes + 1023) / 1024)) + QStringLiteral(" KB")
                                  : de.toString(mb, 'f', 1) + QStringLiteral(" MB");
  return QStringLiteral("Belege: %1 %2, %3")
      .arg(de.toString(dateien), dateien == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"), umfang);
}

// Counts content rows, not links, so a file attached to two bookings counts once; COALESCE makes
// the sum 0 on an empty table.
Belegspeicher belegspeicher(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT count(*), COALESCE(SUM(GROESSE), 0) FROM QELZV_BELEG_INHALTE");
  q.executeStep();
  return {q.getColumn(0).getInt(), q.getColumn(1).getInt64()};
}

}  // namespace zv::belege
