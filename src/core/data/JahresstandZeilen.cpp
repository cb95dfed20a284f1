/*
 * Computes a fingerprint of one club-year's bookings. Each row's fields are written as
 * length-prefixed text and hashed with SHA-256. That content hash is hashed again with the row's
 * kind of reversal reference and, for a reference to a row of the same year, that row's content
 * hash. The row hashes are then added modulo 2^256, so their order does not matter. berechnen does
 * this in C++ over one SELECT, and the same steps are registered as SQLite functions so SQL can
 * add or take away single rows from a kept sum; zv_fa_an reads a process-wide list of connections
 * whose triggers ausloeserAusschalten has switched off.
 */
#include "data/JahresstandZeilen.h"
#include "data/Anweisungen.h"

#include "backup/Sicherungsformat.h"
#include "common/Formate.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sodium.h>
#include <sqlite3.h>

#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zv::jahresstand {
namespace {

using Hash = std::array<unsigned char, PruefsummeBytes>;

// One row's fields as "<length>:<text>" each, so that no text can shift the field bounds.
class Zeilentext {
 public:
  // Writes the byte length, a colon and the bytes: "ab" becomes "2:ab" and an empty text "0:", so
  // a colon inside a text is never read as a field bound.
  void feld(std::string_view utf8) {
    zahl(static_cast<qint64>(utf8.size()));
    m_text += ':';
    m_text += utf8;
  }
  // The length counts UTF-8 bytes, not characters: "ä" is written as "2:" followed by its two
  // bytes.
  void feld(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    feld(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  }
  // A number as its own field: 42 becomes "2:42" and -7 "2:-7"; 24 chars hold any qint64, which
  // needs at most 20 with its sign.
  void zahlFeld(qint64 n) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    feld(std::string_view(b, static_cast<size_t>(r.ptr - b)));
  }
  // SHA-256 of everything written since the last leeren().
  Hash hash() const {
    Hash h;
    crypto_hash_sha256(h.data(), reinterpret_cast<const unsigned char*>(m_text.data()), m_text.size());
    return h;
  }
  void leeren() { m_text.clear(); }

 private:
  // Only the bare digits of a length, written by feld() before its colon.
  void zahl(qint64 n) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    m_text.append(b, r.ptr);
  }
  std::string m_text;
};

// Pure ASCII bytes decode the same in any case, so such text can skip the round trip through
// QString.
bool nurAscii(std::string_view t) {
  for (char z : t)
    if (static_cast<unsigned char>(z) >= 0x80) return false;
  return true;
}

// "dd.mm.yyyy" of a valid date.
void datumFeld(Zeilentext& h, const QDate& d) {
  // A year outside four digits cannot fill the fixed ten characters, so it takes the shared date
  // formatting instead.
  const int j = d.year();
  if (j < 1000 || j > 9999) {
    h.feld(formatDatum(d));
    return;
  }
  // Day and month are zero-padded: day 3 of month 7 gives "03.07." before the four year digits.
  const char b[10] = {char('0' + d.day() / 10),   char('0' + d.day() % 10),   '.',
                      char('0' + d.month() / 10), char('0' + d.month() % 10), '.',
                      char('0' + j / 1000),       char('0' + j / 100 % 10),   char('0' + j / 10 % 10),
                      char('0' + j % 10)};
  h.feld(std::string_view(b, 10));
}

// "hh:mm" of a stored time when its date counts (midnight for a missing or unreadable one).
void zeitFeld(Zeilentext& h, const QDate& d, std::string_view t) {
  // No time is hashed for a missing date or one not after sicherung::Nulldatum; the field is
  // written empty as "0:".
  if (!d.isValid() || d <= sicherung::Nulldatum) {
    h.feld(std::string_view());
    return;
  }
  QTime z = zeitAusDb(t);
  // An unreadable stored time counts as 00:00, so it hashes as "5:00:00".
  if (!z.isValid()) z = QTime(0, 0);
  const char b[5] = {char('0' + z.hour() / 10), char('0' + z.hour() % 10), ':', char('0' + z.minute() / 10),
                     char('0' + z.minute() % 10)};
  h.feld(std::string_view(b, 5));
}

// An amount in whole cents as the backup writes it ("-12,5", "3", "0,07"); other values
// through the backup's own conversion.
void betragFeld(Zeilentext& h, Geld g) {
  const qint64 roh = g.roh();
  // roh counts hundredths of a cent here (cent = roh / 100); a value with a fraction of a cent
  // takes the backup's conversion.
  if (roh % 100 != 0) {
    h.feld(sicherung::betragText(g));
    return;
  }
  // Example: roh -125000 gives cent -1250, then "-12" and rest 50; roh 700 gives "0,07"; roh 30000
  // gives "3".
  const qint64 cent = roh / 100;
  const quint64 betrag = cent < 0 ? quint64(-cent) : quint64(cent);
  char b[32];
  char* e = b;
  if (cent < 0) *e++ = '-';
  e = std::to_chars(e, b + sizeof b, betrag / 100).ptr;
  const int rest = int(betrag % 100);
  if (rest != 0) {
    *e++ = ',';
    *e++ = char('0' + rest / 10);
    // A trailing zero of the cents is dropped: rest 50 gives ",5", while rest 7 gives ",07".
    if (rest % 10 != 0) *e++ = char('0' + rest % 10);
  }
  h.feld(std::string_view(b, static_cast<size_t>(e - b)));
}

// A stored value read as the row reader reads it, from a result column or a function argument.
struct Spalte {
  const SQLite::Statement* q;
  int i;
  bool leer() const { return q->getColumn(i).isNull(); }
  qint64 ganz() const { return q->getColumn(i).getInt64(); }
  double zahl() const { return q->getColumn(i).getDouble(); }
  std::string_view text() const {
    const SQLite::Column c = q->getColumn(i);
    // NULL gives an empty view, the same as an empty text, so both hash as "0:".
    if (c.isNull()) return {};
    const auto* daten = static_cast<const char*>(c.getBlob());  // before the size: it may convert the value
    return std::string_view(daten, static_cast<size_t>(c.getBytes()));
  }
};

// The same reads over a SQL function's argument, so SQL hashes a row with the same steps as
// berechnen().
struct Argument {
  sqlite3_value* v;
  bool leer() const { return sqlite3_value_type(v) == SQLITE_NULL; }
  qint64 ganz() const { return sqlite3_value_int64(v); }
  double zahl() const { return sqlite3_value_double(v); }
  std::string_view text() const {
    if (leer()) return {};
    // The blob pointer is taken before the byte count, as in Spalte::text().
    const auto* daten = static_cast<const char*>(sqlite3_value_blob(v));
    return std::string_view(daten, static_cast<size_t>(sqlite3_value_bytes(v)));
  }
};

// The row's fields in the order of inhaltSpalten(); wert(i) gives the i-th.
template <class Wert>
Hash inhalt(Zeilentext& h, QHash<quint32, QByteArray>& anteile, const Wert& wert) {
  // NULL integers count as 0 and NULL amounts as a default Geld().
  auto ganz = [&](int i) { return wert(i).leer() ? 0 : wert(i).ganz(); };
  auto geld = [&](int i) { return wert(i).leer() ? Geld() : Geld::ausRoh(wert(i).ganz()); };
  auto textFeld = [&](int i) {
    const std::string_view t = wert(i).text();
    if (nurAscii(t)) h.feld(t);
    else h.feld(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));  // as the row reader decodes it
  };
  auto anteil = [&](int i) {
    // Shares are narrowed to float first. The cache is keyed by the float's bit pattern, so each
    // distinct share is formatted once for as long as the caller keeps the cache.
    const float a = wert(i).leer() ? 0.0f : static_cast<float>(wert(i).zahl());
    quint32 bits;
    std::memcpy(&bits, &a, sizeof bits);
    auto it = anteile.constFind(bits);
    if (it == anteile.constEnd()) it = anteile.insert(bits, sicherung::anteilText(a).toUtf8());
    h.feld(std::string_view(it->constData(), static_cast<size_t>(it->size())));
  };
  h.leeren();
  // Field indices follow inhaltSpalten(): 0 receipt number, 1 date, 2 amount, 3 remark, 4–7
  // financial and counter account number and name.
  h.zahlFeld(ganz(0));
  const QDate d = datumAusDb(wert(1).text());
  // An unreadable booking date hashes as sicherung::Nulldatum.
  datumFeld(h, d.isValid() ? d : sicherung::Nulldatum);
  betragFeld(h, geld(2));
  textFeld(3);
  h.zahlFeld(ganz(4));
  textFeld(5);
  h.zahlFeld(ganz(6));
  textFeld(7);
  // Indices 8–15 hold the four (share, amount) pairs for I, W, Z and V.
  for (int i = 8; i < 16; i += 2) {
    anteil(i);
    betragFeld(h, geld(i + 1));
  }
  // Indices 16–24 hold three (by, date, time) triples. A stamp date that is invalid or not after
  // Nulldatum is written empty, and zeitFeld then writes that triple's time empty as well.
  for (int i = 16; i < 25; i += 3) {
    textFeld(i);
    const QDate stempel = datumAusDb(wert(i + 1).text());
    if (stempel.isValid() && stempel > sicherung::Nulldatum) datumFeld(h, stempel);
    else h.feld(std::string_view());
    zeitFeld(h, stempel, wert(i + 2).text());
  }
  return h.hash();
}

// The byte mixed into a row hash for its reversal reference: none, the row itself, a row of the
// same year (whose content hash follows), or a key not found among the year's rows.
enum class Verweis : char { Keiner = '0', Selbst = '=', Zeile = 'T', Fremd = '?' };

Hash zeile(const Hash& inhalt, Verweis art, const Hash* ziel) {
  crypto_hash_sha256_state s;
  crypto_hash_sha256_init(&s);
  // The 'Z' and kind byte come before the content hash, so equal content with another kind of
  // reference gives another row hash.
  const unsigned char kopf[2] = {'Z', static_cast<unsigned char>(art)};
  crypto_hash_sha256_update(&s, kopf, 2);
  crypto_hash_sha256_update(&s, inhalt.data(), inhalt.size());
  // Only a reference to a row of the year adds that row's content hash, so a change to the
  // referenced row also changes this row's hash.
  if (art == Verweis::Zeile) crypto_hash_sha256_update(&s, ziel->data(), ziel->size());
  Hash h;
  crypto_hash_sha256_final(&s, h.data());
  return h;
}

// a ± b modulo 2^256, little-endian.
void addieren(unsigned char* a, const unsigned char* b, bool minus) {
  // Example for minus: 0 - 1 gives byte 0 as 0x00 + 0xFE + 1 = 0xFF with no carry, and every later
  // byte 0xFF, which is -1 modulo 2^256; adding 1 again returns 0.
  unsigned uebertrag = minus ? 1 : 0;  // a - b = a + ~b + 1
  for (int i = 0; i < PruefsummeBytes; ++i) {
    const unsigned s = a[i] + (minus ? unsigned(static_cast<unsigned char>(~b[i])) : unsigned(b[i])) + uebertrag;
    a[i] = static_cast<unsigned char>(s);
    uebertrag = s >> 8;
  }
}

// Only a blob of exactly the hash length counts; NULL, text or a blob of another length is treated
// as no hash by the callers.
bool istHash(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_BLOB && sqlite3_value_bytes(v) == PruefsummeBytes;
}

void ergebnis(sqlite3_context* ctx, const unsigned char* h) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, because h points at a local or aggregate buffer.
  sqlite3_result_blob(ctx, h, PruefsummeBytes, SQLITE_TRANSIENT);
}

void fnInhalt(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // One argument per name in inhaltSpalten(), in that order.
  if (argc != 25) return sqlite3_result_error(ctx, "zv_fa_inhalt: 25 Werte erwartet", -1);
  // These are per thread, so calls on different threads never share the buffer or the share cache,
  // while calls on one thread reuse them.
  thread_local Zeilentext h;
  thread_local QHash<quint32, QByteArray> anteile;
  const Hash e = inhalt(h, anteile, [&](int i) { return Argument{argv[i]}; });
  ergebnis(ctx, e.data());
}

void fnZeile(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // argv[0] must be a content hash. argv[1] picks the kind: a hash means a row of the year, NULL
  // means not found, any text means the row itself, anything else means none, mirroring
  // berechnen()'s cases.
  if (!istHash(argv[0])) return sqlite3_result_error(ctx, "zv_fa_zeile: kein Zeilenwert", -1);
  Hash i;
  std::memcpy(i.data(), sqlite3_value_blob(argv[0]), i.size());
  Hash h;
  if (istHash(argv[1])) {
    Hash z;
    std::memcpy(z.data(), sqlite3_value_blob(argv[1]), z.size());
    h = zeile(i, Verweis::Zeile, &z);
  } else if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    h = zeile(i, Verweis::Fremd, nullptr);
  } else if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
    h = zeile(i, Verweis::Selbst, nullptr);
  } else {
    h = zeile(i, Verweis::Keiner, nullptr);
  }
  ergebnis(ctx, h.data());
}

// A sum not kept (NULL) stays so; a missing hash adds nothing.
void plusMinus(sqlite3_context* ctx, sqlite3_value** argv, bool minus) {
  if (!istHash(argv[0])) return sqlite3_result_null(ctx);
  Hash s;
  std::memcpy(s.data(), sqlite3_value_blob(argv[0]), s.size());
  if (istHash(argv[1])) addieren(s.data(), static_cast<const unsigned char*>(sqlite3_value_blob(argv[1])), minus);
  ergebnis(ctx, s.data());
}
void fnPlus(sqlite3_context* ctx, int, sqlite3_value** argv) { plusMinus(ctx, argv, false); }
void fnMinus(sqlite3_context* ctx, int, sqlite3_value** argv) { plusMinus(ctx, argv, true); }

void fnSummeSchritt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // SQLite zero-fills the aggregate buffer on first use, so the sum starts at the zero hash, as
  // berechnen()'s summe does.
  auto* s = static_cast<unsigned char*>(sqlite3_aggregate_context(ctx, PruefsummeBytes));
  if (!s) return sqlite3_result_error_nomem(ctx);
  // Each step adds the first argument's hash and subtracts the second's; non-hash values are
  // skipped.
  if (istHash(argv[0])) addieren(s, static_cast<const unsigned char*>(sqlite3_value_blob(argv[0])), false);
  if (istHash(argv[1])) addieren(s, static_cast<const unsigned char*>(sqlite3_value_blob(argv[1])), true);
}
void fnSummeEnde(sqlite3_context* ctx) {
  // Asking with the size here means a group with no steps still gets a zeroed buffer rather than
  // none.
  auto* s = static_cast<unsigned char*>(sqlite3_aggregate_context(ctx, PruefsummeBytes));
  if (!s) return sqlite3_result_error_nomem(ctx);
  ergebnis(ctx, s);
}

// The connections whose triggers are switched off for a bulk change; the count spares the
// look-up while there is none.
struct Ausgeschaltet {
  // Mirrors verbindungen.size() and is written under the mutex; fnAn reads it without locking.
  std::atomic<int> anzahl{0};
  std::mutex m;
  std::vector<sqlite3*> verbindungen;
};
Ausgeschaltet& ausgeschaltet() {
  static Ausgeschaltet a;
  return a;
}

// Returns 1 unless the calling connection is on the list; while the list is empty, the lock is
// never taken.
void fnAn(sqlite3_context* ctx, int, sqlite3_value**) {
  Ausgeschaltet& a = ausgeschaltet();
  bool an = true;
  if (a.anzahl.load(std::memory_order_acquire) > 0) {
    std::lock_guard lock(a.m);
    an = std::find(a.verbindungen.begin(), a.verbindungen.end(), sqlite3_context_db_handle(ctx)) ==
         a.verbindungen.end();
  }
  sqlite3_result_int(ctx, an ? 1 : 0);
}

int anmelden(sqlite3* db) {
  // The hashing functions give the same result for the same arguments, so they are marked
  // deterministic.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  // Not deterministic: its answer changes within one statement's life.
  int rc = sqlite3_create_function(db, "zv_fa_an", 0, SQLITE_UTF8, nullptr, fnAn, nullptr, nullptr);
  // Stops at the first failure and returns its code.
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "zv_fa_inhalt", 25, flags, nullptr, fnInhalt, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "zv_fa_zeile", 2, flags, nullptr, fnZeile, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "zv_fa_plus", 2, flags, nullptr, fnPlus, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(db, "zv_fa_minus", 2, flags, nullptr, fnMinus, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function(db, "zv_fa_summe", 2, flags, nullptr, nullptr, fnSummeSchritt, fnSummeEnde);
  return rc;
}

// An auto-extension entry point: SQLite calls it for each connection opened after
// sqlite3_auto_extension registered it.
int automatisch(sqlite3* db, char**, const sqlite3_api_routines*) { return anmelden(db); }

}  // namespace

// There are 25 names. Their order is the index order inhalt() reads and zv_fa_inhalt's argument
// order, so the list and those indices change together.
const QStringList& inhaltSpalten() {
  static const QStringList s = QStringLiteral(
      "BELEGNUMMER DATUM BETRAG BEMERKUNG FINANZKONTONUMMER FINANZKONTO_BEZEICHNUNG GEGENKONTONUMMER "
      "GEGENKONTOBEZEICHNUNG I_ANTEIL I_BETRAG W_ANTEIL W_BETRAG Z_ANTEIL Z_BETRAG V_ANTEIL V_BETRAG "
      "ANGELEGT_VON ANGELEGT_DATUM ANGELEGT_ZEIT GEAENDERT_VON GEAENDERT_DATUM GEAENDERT_ZEIT "
      "FESTGESCHRIEBEN_VON FESTGESCHRIEBEN_DATUM FESTGESCHRIEBEN_ZEIT").split(QLatin1Char(' '));
  return s;
}

void funktionenAnmelden(sqlite3* db) {
  // libsodium must be initialised before the SHA-256 calls; a repeated call only reports that it
  // already is.
  if (sodium_init() < 0) throw std::runtime_error("libsodium kann nicht initialisiert werden.");
  static std::once_flag einmal;
  // The auto-extension is registered once per process. Connections opened before it do not get the
  // functions, which is why a given db is registered directly below.
  std::call_once(einmal, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(automatisch)); });
  if (db && anmelden(db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

// A connection added twice stays switched off until it is removed twice; removing one not on the
// list changes nothing.
void ausloeserAusschalten(sqlite3* db, bool aus) {
  Ausgeschaltet& a = ausgeschaltet();
  std::lock_guard lock(a.m);
  if (aus) {
    a.verbindungen.push_back(db);
  } else {
    const auto it = std::find(a.verbindungen.begin(), a.verbindungen.end(), db);
    if (it == a.verbindungen.end()) return;
    a.verbindungen.erase(it);
  }
  // Publishes the new count after the list changes, pairing with fnAn's acquire load.
  a.anzahl.store(static_cast<int>(a.verbindungen.size()), std::memory_order_release);
}

Jahressumme berechnen(SQLite::Database& db, const QString& verein, int jahr) {
  // No connection is passed: only libsodium setup and the auto-extension are needed before
  // hashing.
  funktionenAnmelden(nullptr);
  const std::string vereinText = verein.toStdString();
  struct Gelesen {
    qint64 schluessel;
    qint64 verweis;
    Hash inhalt;
  };
  // All rows are kept so that a reversal can be resolved against any row of the year, earlier or
  // later.
  std::vector<Gelesen> zeilen;  // in key order
  Jahressumme s;
  {
    // A NULL STORNOSCHLUESSEL reads as 0, which counts as no reference.
    Anweisung qAnw(db, ("SELECT SCHLUESSEL, CAST(coalesce(STORNOSCHLUESSEL, 0) AS INTEGER), " +
                             inhaltSpalten().join(QStringLiteral(", ")) +
                             " FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL")
                                .toStdString());
    SQLite::Statement& q = *qAnw;
    q.bind(1, vereinText);
    q.bind(2, jahr);
    Zeilentext h;
    QHash<quint32, QByteArray> anteile;  // few distinct shares per year
    while (q.executeStep()) {
      ++s.anzahl;
      const SQLite::Column betrag = q.getColumn(4);
      // Column 4 is BETRAG, after SCHLUESSEL and STORNOSCHLUESSEL. A NULL amount adds nothing, and
      // an overflowing sum throws instead of wrapping.
      if (!betrag.isNull() && __builtin_add_overflow(s.summeRoh, qint64(betrag.getInt64()), &s.summeRoh))
        throw std::overflow_error("Die Summe der Buchungen des Jahres ist zu groß für eine genaue Rechnung.");
      // inhalt() index i reads result column i + 2.
      zeilen.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(),
                        inhalt(h, anteile, [&](int i) { return Spalte{&q, i + 2}; })});
    }
  }
  Hash summe{};
  for (const Gelesen& z : zeilen) {
    Hash h;
    // A key of 0 or below means no reference; the row's own key means the row itself.
    if (z.verweis <= 0) {
      h = zeile(z.inhalt, Verweis::Keiner, nullptr);
    } else if (z.verweis == z.schluessel) {
      h = zeile(z.inhalt, Verweis::Selbst, nullptr);
    } else {
      // The binary search relies on the rows having come ORDER BY SCHLUESSEL; a key not found
      // among this year's rows hashes as Fremd.
      const auto it = std::lower_bound(zeilen.begin(), zeilen.end(), z.verweis,
                                       [](const Gelesen& a, qint64 k) { return a.schluessel < k; });
      h = it != zeilen.end() && it->schluessel == z.verweis ? zeile(z.inhalt, Verweis::Zeile, &it->inhalt)
                                                            : zeile(z.inhalt, Verweis::Fremd, nullptr);
    }
    // Adding modulo 2^256 makes the total independent of row order.
    addieren(summe.data(), h.data(), false);
  }
  s.pruefsumme = QByteArray(reinterpret_cast<const char*>(summe.data()), summe.size());
  return s;
}

}  // namespace zv::jahresstand
