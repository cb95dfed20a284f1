/*
 * Writes a backup as a text file and copies it to its target. `Datensichern` reads everything
 * inside one transaction: header lines, the club's master data, then for each year the chart of
 * accounts, the bookings and the change log. It scrambles each value straight into one growing
 * buffer and replaces the working file with it. `Dateikopieren` must come after it: it copies the
 * working file to the target, removes the working file, completes the set with companions and the
 * receipts file, and reports. `Backup` runs both for a rotating slot in the database folder's
 * "Backup" folder.
 */
#include "backup/Datensicherung.h"

#include "accounts/Eroeffnung.h"
#include "common/Codec1252.h"
#include "common/Dateischreiben.h"
#include "common/Formate.h"
#include "data/Ausgabeschutz.h"
#include "data/Jahresstand.h"
#include "data/Schema.h"
#include "data/Tabellen.h"
#include "backup/Belegdatei.h"
#include "backup/Sicherungssatz.h"
#include "backup/Zusatzdatei.h"
#include "data/Transaktion.h"
#include "data/Umbuchungspaare.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <exception>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace zv {

using namespace sicherung;

// Only dots and ampersands are removed. Example: "T.S.V. & Co" becomes "TSV  Co", with two spaces.
QString ohnePunktUndUnd(const QString& name) {
  QString n = name;
  n.remove(QLatin1Char('.'));
  n.remove(QLatin1Char('&'));
  return n;
}

QString sicherungsvorschlag(const QString& vereinsname) {
  return QStringLiteral("ZV Sicherungsdatei ") + ohnePunktUndUnd(vereinsname) + QStringLiteral(".ZVS");
}

QString exportvorschlag(const QString& vereinsname) {
  return QStringLiteral("ZV_Datenexport_") + ohnePunktUndUnd(vereinsname) + QStringLiteral(".TXT");
}

// The folder and the file name are joined as they are, with no separator added.
QString arbeitsdateiPfad(const TForm_DataCon& dc) { return dc.datenbankOrdner() + Arbeitsdatei; }

// --- writing

namespace {

// The file as it is written: one buffer, every value scrambled straight into it.
struct Ausgabe {
  // Derived once from the club number and used for every scrambled value.
  const Vereinsschluessel nummer;
  const Zufall& zufall;
  // Starts at 1 MiB, uninitialised; only the first `n` bytes hold data.
  QByteArray aus = QByteArray(1 << 20, Qt::Uninitialized);
  qsizetype n = 0;  // bytes written; the rest of `aus` is room

  // Makes room for `bytes` by at least doubling the buffer and returns the write position; callers
  // advance `n` themselves. Example: size 1 MiB, n = 1 MiB − 10 and a request of 100 grows the
  // buffer to 2 MiB.
  char* platz(qsizetype bytes) {
    if (aus.size() - n < bytes) aus.resize(std::max(2 * aus.size(), n + bytes));
    return aus.data() + n;
  }
  // Section and header lines are written in Windows-1252 with CRLF, not scrambled.
  void zeile(const QString& text) {
    const QByteArray b = toCp1252(text) + "\r\n";
    std::copy(b.begin(), b.end(), platz(b.size()));
    n += b.size();
  }
  // Reserves four bytes per UTF-16 unit plus one for the separator. Every value, including a
  // line's last, is followed by `Trenner`.
  Ausgabe& operator<<(QStringView wert) {
    char* ende = verschluesselnNach(platz(4 * wert.size() + 1), wert, nummer, zufall);
    *ende++ = Trenner.toLatin1();
    // Taken from the end pointer after `platz` may have resized, so `n` refers to the current
    // buffer.
    n = ende - aus.constData();
    return *this;
  }
  Ausgabe& operator<<(const QString& wert) { return *this << QStringView(wert); }
  Ausgabe& operator<<(qint64 wert) {
    char16_t puffer[24];
    char16_t* ende = puffer + 24;
    char16_t* p = ende;
    // The magnitude is taken as unsigned, so the most negative qint64 converts too. Digits are
    // built from the end: −42 gives "42", then "-".
    quint64 betrag = wert < 0 ? 0 - quint64(wert) : quint64(wert);
    do {
      *--p = char16_t(u'0' + betrag % 10);
      betrag /= 10;
    } while (betrag != 0);
    if (wert < 0) *--p = u'-';
    return *this << QStringView(p, ende - p);
  }
  void zeilenende() {
    char* p = platz(2);
    p[0] = '\r';
    p[1] = '\n';
    n += 2;
  }
  // Cuts the buffer to the bytes written; the spare room is gone afterwards.
  const QByteArray& inhalt() {
    aus.truncate(n);
    return aus;
  }
};

// A statement straight on the connection, for the one read that makes most of the file.
struct Rohabfrage {
  sqlite3* db;
  sqlite3_stmt* s = nullptr;
  Rohabfrage(SQLite::Database& d, const char* sql) : db(d.getHandle()) {
    // A failed prepare throws with the connection's error. The statement is finalised in the
    // destructor, and copying is deleted so it is finalised once.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw SQLite::Exception(db);
  }
  ~Rohabfrage() { sqlite3_finalize(s); }
  Rohabfrage(const Rohabfrage&) = delete;
  Rohabfrage& operator=(const Rohabfrage&) = delete;
  void neu(int jahr, const QByteArray& verein) {
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, jahr);
    // `SQLITE_TRANSIENT` makes SQLite copy the text, so `verein` need not outlive the bind.
    sqlite3_bind_text(s, 2, verein.constData(), int(verein.size()), SQLITE_TRANSIENT);
  }
  bool schritt() {
    const int r = sqlite3_step(s);
    if (r == SQLITE_ROW) return true;
    if (r == SQLITE_DONE) return false;
    // Any result other than a row or done throws, with its code.
    throw SQLite::Exception(db, r);
  }
};

// The columns of a row in order, each read as the table's row types read it.
struct Rohspalten {
  sqlite3_stmt* s;
  // Each reader takes the next column, so calls must follow the SELECT's column order exactly.
  int i = 0;
  bool null(int c) const { return sqlite3_column_type(s, c) == SQLITE_NULL; }
  std::string_view roh(int c) const {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    return {t, size_t(sqlite3_column_bytes(s, c))};
  }
  // Plain ASCII goes straight into the file; anything else through its UTF-16.
  void text(Ausgabe& aus) {
    const int c = i++;
    // A NULL still writes an empty value with its separator, keeping the columns aligned.
    if (null(c)) {
      aus << QStringView();
      return;
    }
    const std::string_view t = roh(c);
    QVarLengthArray<char16_t, 256> u(qsizetype(t.size()));
    for (size_t k = 0; k < t.size(); ++k) {
      // At the first byte of 0x80 or above, the characters copied so far are dropped and the whole
      // text is decoded as UTF-8 instead.
      if (static_cast<unsigned char>(t[k]) >= 0x80) {
        aus << QString::fromUtf8(t.data(), qsizetype(t.size()));
        return;
      }
      u[qsizetype(k)] = char16_t(t[k]);
    }
    aus << QStringView(u.data(), u.size());
  }
  qint64 zahl() {
    const int c = i++;
    // Read as a 32-bit int; `zahl64` is for the columns that need 64 bits.
    return null(c) ? 0 : sqlite3_column_int(s, c);
  }
  qint64 zahl64() {
    const int c = i++;
    return null(c) ? 0 : sqlite3_column_int64(s, c);
  }
  Geld geld() { return Geld::ausRoh(zahl64()); }
  float anteil() {
    const int c = i++;
    return null(c) ? 0.0f : static_cast<float>(sqlite3_column_double(s, c));
  }
  QDate datum() {
    const int c = i++;
    return null(c) ? QDate() : datumAusDb(roh(c));
  }
  QTime zeit() {
    const int c = i++;
    return null(c) ? QTime() : zeitAusDb(roh(c));
  }
};

// Years in descending order; that order is used for the year lines and for each section.
QList<int> buchungsjahre(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(), "SELECT DISTINCT JAHR FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? ORDER BY JAHR DESC");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  QList<int> jahre;
  while (q.executeStep()) jahre << q.getColumn(0).getInt();
  return jahre;
}

// Every row of one section of a year, in key order, handed to `zeile` as it is read.
template <class Z>
void zeilenDesJahres(TForm_DataCon& dc, const QString& tabelle, const QString& spalten, const QString& vereinSpalte,
                     int jahr, Z (*aus)(SQLite::Statement&, int), const std::function<void(const Z&)>& zeile) {
  // Table and column names are spliced into the SQL text; only year and club are bound. The
  // callers here pass constant names.
  SQLite::Statement q(dc.db(), QStringLiteral("SELECT %1 FROM %2 WHERE JAHR = ? AND %3 = ? ORDER BY SCHLUESSEL")
                                   .arg(spalten, tabelle, vereinSpalte)
                                   .toStdString());
  q.bind(1, jahr);
  q.bind(2, dc.StringAktVereinsNummer.toStdString());
  while (q.executeStep()) zeile(aus(q, 0));
}

}  // namespace

void Datensichern(TForm_DataCon& dc, const Zufall& zufall) {
  SQLite::Database& db = dc.db();
  const QString& nr = dc.StringAktVereinsNummer;
  Ausgabe z{Vereinsschluessel(nr), zufall};
  {
    Transaktion schnappschuss(db);  // every row of the backup from one state of the database
    const QList<int> jahre = buchungsjahre(dc);
    const QDate heute = dc.uhr().heute();
    z.zeile(Kopfzeile);
    z.zeile(dc.StringAktVersion);
    z.zeile(nr);
    z.zeile(formatDatum(heute) + QStringLiteral(" - ") + formatZeit(dc.uhr().jetzt()));
    // One line per year, four digits with leading zeros: 7 gives "0007".
    for (int j : jahre) z.zeile(QStringLiteral("%1").arg(j, 4, 10, QLatin1Char('0')));
    {
      // Room for the bookings up front (a line is some 250 bytes), so the buffer is not copied while it grows.
      SQLite::Statement q(db, "SELECT count(*) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?");
      q.bind(1, nr.toStdString());
      q.executeStep();
      // Reserves 320 bytes per booking of the club over all years, without advancing `n`.
      z.platz(q.getColumn(0).getInt64() * 320);
    }

    VereinZeile v;
    {
      SQLite::Statement q(db, ("SELECT " + tabellen::vereinSpalten() + " FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?")
                                  .toStdString());
      q.bind(1, nr.toStdString());
      // A club missing from the master table throws before any section is written.
      if (!q.executeStep()) throw std::runtime_error("Der geladene Verein wurde in der Datenbank nicht gefunden.");
      v = tabellen::vereinAus(q);
    }
    z.zeile(Stammdaten);
    // One line of master data; the order of these values is the line's layout.
    z << v.VEREINSNUMMER << v.VEREINSNAME << v.VERSION << v.VERSION_RES << v.GELADEN << v.AKT_JAHR << v.AKT_VEVOV
      << v.AKT_SORT << v.AN_VORNAME << v.AN_NACHNAME << v.AN_STRASSE << v.AN_PLZ << v.AN_ORT << v.AN_TEL << v.AN_MOBIL
      << v.AN_EMAIL << v.STEUERNUMMER << v.ANGELEGT_VON << datumBedingt(v.ANGELEGT_DATUM)
      << zeitBedingt(v.ANGELEGT_DATUM, v.ANGELEGT_ZEIT) << v.GEAENDERT_VON << datumBedingt(v.GEAENDERT_DATUM)
      << zeitBedingt(v.GEAENDERT_DATUM, v.GEAENDERT_ZEIT) << v.DEFCHAR1 << v.DEFCHAR2 << v.DEFCHAR3 << v.DEFCHAR4
      << v.DEFCHAR5 << gleitzahlText(v.DEFFLOAT1) << gleitzahlText(v.DEFFLOAT2) << gleitzahlText(v.DEFFLOAT3)
      << gleitzahlText(v.DEFFLOAT4) << gleitzahlText(v.DEFFLOAT5) << datumImmer(v.DEFFDATE1) << datumImmer(v.DEFFDATE2)
      << datumImmer(v.DEFFDATE3) << v.DEFINTEGER1 << v.DEFINTEGER2 << v.DEFINTEGER3;
    z.zeilenende();

    for (int j : jahre) {
      // Each year's section starts with the section name, a space and the year; `Ende` appended
      // closes the whole section after the last year.
      z.zeile(Kontenplan + QLatin1Char(' ') + QString::number(j));
      zeilenDesJahres<KontoZeile>(
          dc, QStringLiteral("QELZV_KONTENPLAN_LIVE"), tabellen::kontoSpalten(), QStringLiteral("VEREINSNUMMER"), j,
          &tabellen::kontoAus, [&](const KontoZeile& k) {
            z << k.KONTONUMMER << k.KONTENBEZEICHNUNG << k.VEREINSBEREICH_LANG << k.VEREINSBEREICH_KURZ
              << k.ANZAHL_BEREICHE << k.STATUS << k.ANGELEGT_VON << datumBedingt(k.ANGELEGT_DATUM)
              << zeitBedingt(k.ANGELEGT_DATUM, k.ANGELEGT_ZEIT) << k.GEAENDERT_VON << datumBedingt(k.GEAENDERT_DATUM)
              << zeitBedingt(k.GEAENDERT_DATUM, k.GEAENDERT_ZEIT);
            z.zeilenende();
          });
    }
    z.zeile(Kontenplan + Ende);
    // The bookings are most of the file: read only the columns it holds, value by value.
    Rohabfrage buchungen(
        db,
        "SELECT BELEGNUMMER, DATUM, BETRAG, BEMERKUNG, FINANZKONTONUMMER, FINANZKONTO_BEZEICHNUNG, GEGENKONTONUMMER, "
        "GEGENKONTOBEZEICHNUNG, I_ANTEIL, I_BETRAG, W_ANTEIL, W_BETRAG, Z_ANTEIL, Z_BETRAG, V_ANTEIL, V_BETRAG, "
        "FINGEGENKTO, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT, GEAENDERT_VON, GEAENDERT_DATUM, GEAENDERT_ZEIT, "
        "FESTGESCHRIEBEN_VON, FESTGESCHRIEBEN_DATUM, FESTGESCHRIEBEN_ZEIT, STORNOSCHLUESSEL FROM QELZV_BUCHUNGEN "
        "WHERE JAHR = ? AND VEREINSNUMMER = ? ORDER BY SCHLUESSEL");
    // Converted once, then bound for every year.
    const QByteArray verein = nr.toUtf8();
    for (int j : jahre) {
      z.zeile(Buchungen + QLatin1Char(' ') + QString::number(j));
      buchungen.neu(j, verein);
      while (buchungen.schritt()) {
        // A fresh reader per row, so its column index starts at 0.
        Rohspalten b{buchungen.s};
        // Follows the SELECT: number, date, amount, remark, then finance account and counter
        // account, each a number and a name.
        z << b.zahl() << datumImmerKurz(b.datum()).sicht() << betragKurz(b.geld()).sicht();
        b.text(z);
        z << b.zahl();
        b.text(z);
        z << b.zahl();
        b.text(z);
        // Four share–amount pairs in SELECT order I, W, Z, V.
        for (int bereich = 0; bereich < 4; ++bereich) {
          const float anteil = b.anteil();
          z << anteilKurz(anteil).sicht() << betragKurz(b.geld()).sicht();
        }
        z << b.zahl64();
        // Three stamps (created, changed, fixed), each a name, a date, and a time written only
        // when there is a date.
        for (int stempel = 0; stempel < 3; ++stempel) {
          b.text(z);
          const QDate datum = b.datum();
          z << datumBedingtKurz(datum).sicht() << zeitBedingtKurz(datum, b.zeit()).sicht();
        }
        z << b.zahl64();
        z.zeilenende();
      }
    }
    z.zeile(Buchungen + Ende);
    for (int j : jahre) {
      z.zeile(AuditLog + QLatin1Char(' ') + QString::number(j));
      zeilenDesJahres<AuditZeile>(
          dc, QStringLiteral("QELZV_AUDITLOG"), tabellen::auditSpalten(), QStringLiteral("VEREINNUMMER"), j,
          &tabellen::auditAus, [&](const AuditZeile& a) {
            z << a.TABELLENNAME << a.STATUS << a.FELDNAME1 << a.FELDINHALT1 << a.FELDNAME2 << a.FELDINHALT2
              << a.FELDNAME3 << a.FELDINHALT3 << a.FELDNAME4 << a.FELDINHALT4 << a.FELDNAME5 << a.FELDINHALT5
              << a.ANGELEGT_VON << datumBedingt(a.ANGELEGT_DATUM) << zeitBedingt(a.ANGELEGT_DATUM, a.ANGELEGT_UM);
            z.zeilenende();
          });
    }
    z.zeile(AuditLog + Ende);
    // Committed only after every section was read, so the whole file reflects one state.
    schnappschuss.commit();
  }
  QString fehler;
  // Written after the transaction ends; failure throws the message from `dateiErsetzen`.
  if (!dateiErsetzen(arbeitsdateiPfad(dc), z.inhalt(), &fehler)) throw std::runtime_error(fehler.toStdString());
  zusatzdatei::arbeitsdateiSchreiben(dc);
}

QString zielAbgelehnt(const TForm_DataCon& dc, const QString& ziel) { return schreibschutz(dc).abgelehnt(ziel); }

bool Dateikopieren(TForm_DataCon& dc, const QString& ziel, bool meldungen, bool belege) {
  const QString arbeit = arbeitsdateiPfad(dc);
  const QString abgelehnt = zielAbgelehnt(dc, ziel);
  if (!abgelehnt.isEmpty()) {
    if (meldungen) dc.meldungen().info(abgelehnt);
    // On refusal both working files are removed, so no stale copy is left for a later call.
    QFile::remove(arbeit);
    zusatzdatei::arbeitsdateiEntfernen(dc);
    return false;
  }
  bool ok = false;
  bool sicherung = false;  // a backup, whose set the companions complete; else the export, one file
  qint64 groesse = -1;
  {
    QFile quelle(arbeit);
    // the old file at the target stays until the copy is complete
    if (quelle.open(QIODevice::ReadOnly)) {
      const QByteArray daten = quelle.readAll();
      groesse = daten.size();
      // A file whose first line is `Kopfzeile` in Windows-1252 followed by CRLF is taken as a
      // backup; anything else as the export.
      sicherung = daten.startsWith(toCp1252(Kopfzeile) + "\r\n");
      ok = dateiErsetzen(ziel, daten, nullptr, schreibschutz(dc));
    }
  }
  // The working file is removed whatever the copy's outcome.
  QFile::remove(arbeit);
  // Success only for a file that is really there, complete, after the working file is gone.
  if (ok) {
    const QFileInfo geschrieben(ziel);
    // Success also needs a regular file at the target whose size equals the bytes read.
    ok = geschrieben.exists() && geschrieben.isFile() && geschrieben.size() == groesse;
  }
  // The companions beside a backup; nothing beside an export, and nothing of a file there removed.
  if (sicherung) ok = zusatzdatei::kopieren(dc, ok ? ziel : QString()) && ok;
  else zusatzdatei::arbeitsdateiEntfernen(dc);
  QString belegfehler;
  // Receipts are written only after a successful backup copy and only when `belege` is set.
  if (ok && belege && sicherung) belegfehler = belegdatei::schreiben(dc, ziel);
  if (meldungen && !belegfehler.isEmpty())
    dc.meldungen().info(QStringLiteral("Die Buchungen wurden gesichert, die Belege aber nicht:\r\r") + belegfehler);
  // A receipts failure makes the whole result false. With messages on, the general failure message
  // then follows the receipts message.
  ok = ok && belegfehler.isEmpty();
  if (meldungen) {
    if (ok) {
      // Where the set has more than the backup file, the treasurer learns which files to keep together.
      const QList<satz::Teil> teile = sicherung ? satz::vorhandeneTeile(ziel) : QList<satz::Teil>{satz::Teil::Sicherung};
      dc.meldungen().info(QStringLiteral("Sicherung wurde erfolgreich durchgeführt.") +
                          (teile.size() > 1 ? QStringLiteral("\r\r") + satz::dateienText(ziel, teile) : QString()));
    } else {
      dc.meldungen().info(QStringLiteral("Bei der Datensicherung ist ein Problem aufgetreten. Eventuell steht nicht "
                                         "genügend Speicherplatz zur Verfügung um die Datei zu speichern. Bitte "
                                         "versuchen Sie die Datensicherung nochmals auf einem anderen Pfad "
                                         "durchzuführen."));
    }
  }
  return ok;
}

// --- automatic copies

namespace {
// A club number may hold characters that have a meaning in paths; the copy stays in its folder.
QString dateinameSicher(const QString& nummer) {
  QString n;
  for (QChar c : nummer)
    n += (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
             ? c
             : QLatin1Char('_');
  // A name that is empty or only spaces becomes "_".
  return n.trimmed().isEmpty() ? QStringLiteral("_") : n;
}
}  // namespace

QString FileFind(const QString& ordner, const QString& praefix) {
  // A missing file has an invalid time.
  auto zeit = [&](int platz) { return QFileInfo(ordner + QLatin1Char('/') + praefix + QString::number(platz)).lastModified(); };
  auto frueher = [](const QDateTime& a, const QDateTime& b) {  // a missing file is earlier than any other
    if (!a.isValid()) return b.isValid();
    return b.isValid() && a < b;
  };
  int platz = 1;
  // Compares neighbouring slots i and i+1 for i up to `AutomatischePlaetze` and keeps the last i+1
  // whose time is earlier than slot i's. The result is 1 when there is none.
  for (int i = 1; i <= AutomatischePlaetze; ++i)
    if (frueher(zeit(i + 1), zeit(i))) platz = i + 1;
  return ordner + QLatin1Char('/') + praefix + QString::number(platz);
}

QString sicherungsplatz(const TForm_DataCon& dc) {
  const QString ordner = dc.datenbankOrdner() + QStringLiteral("Backup");
  // Creates the folder when it is missing.
  QDir().mkpath(ordner);
  const QString praefix = dateinameSicher(dc.StringAktVereinsNummer) + QLatin1Char('_');
  // The first slot number with no file wins; only when every slot exists does `FileFind` choose.
  for (int n = 1; n <= AutomatischePlaetze; ++n) {
    const QString pfad = ordner + QLatin1Char('/') + praefix + QString::number(n);
    if (!QFile::exists(pfad)) return pfad;
  }
  return FileFind(ordner, praefix);
}

void Backup(TForm_DataCon& dc) {
  // Nothing happens when no club is loaded.
  if (dc.StringAktVereinsNummer.isEmpty()) return;
  const QString ziel = sicherungsplatz(dc);
  Datensichern(dc);
  // Runs without messages; a failed copy throws with the slot's path.
  if (!Dateikopieren(dc, ziel, false))
    throw std::runtime_error(QStringLiteral("Die automatische Sicherung \"%1\" konnte nicht geschrieben werden.")
                                 .arg(ziel)
                                 .toStdString());
}

}  // namespace zv
