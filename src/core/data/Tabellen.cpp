/*
 * Maps the five row structs to SQLite columns through one table per struct that pairs column names
 * with member pointers, and that table's order is the order of every column list, insert, update
 * and reader here. Binding and reading visit each member by its type: empty texts and invalid
 * dates or times go in as NULL, money as its raw integer, and NULL comes back as an empty or zero
 * value. Bookings are inserted in blocks of sixteen rows, with one text buffer per parameter bound
 * without a copy, and Buchungsleser reads them straight from the statement, reusing a column's
 * text when it repeats.
 */
#include "data/Tabellen.h"
#include "data/Anweisungen.h"

#include "common/Formate.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <variant>
#include <vector>

namespace zv::tabellen {
namespace {

// Each alternative is a pointer to a member of one supported type, and std::visit in binde and
// lies picks the conversion from the alternative held.
template <class Z>
using Mitglied = std::variant<QString Z::*, int Z::*, qint64 Z::*, float Z::*, QDate Z::*, QTime Z::*, Geld Z::*,
                              std::optional<qint64> Z::*>;

// A column name and the member it fills. The position of a Feld in its vector is its column index
// in every SELECT list, insert and reader.
template <class Z>
struct Feld {
  const char* name;
  Mitglied<Z> m;
};

// The member's own name becomes the column name, so a struct member and its column must be spelled
// alike.
#define F(T, col) Feld<T>{#col, &T::col}

// One overload per row type, chosen by the pointer's type. The vector is built on first use and
// kept for the rest of the process.
const std::vector<Feld<VereinZeile>>& felder(const VereinZeile*) {
  using V = VereinZeile;
  static const std::vector<Feld<V>> f = {
      F(V, VEREINSNUMMER), F(V, VERSION), F(V, VERSION_RES), F(V, GELADEN), F(V, AKT_JAHR), F(V, AKT_VEVOV),
      F(V, AKT_SORT), F(V, AN_VORNAME), F(V, AN_NACHNAME), F(V, AN_STRASSE), F(V, AN_ORT), F(V, AN_EMAIL),
      F(V, AN_PLZ), F(V, AN_TEL), F(V, AN_MOBIL), F(V, STEUERNUMMER), F(V, ANGELEGT_VON), F(V, GEAENDERT_VON),
      F(V, ANGELEGT_DATUM), F(V, GEAENDERT_DATUM), F(V, ANGELEGT_ZEIT), F(V, GEAENDERT_ZEIT), F(V, DEFCHAR1),
      F(V, DEFCHAR2), F(V, DEFCHAR3), F(V, DEFCHAR4), F(V, DEFCHAR5), F(V, DEFFLOAT1), F(V, DEFFLOAT2),
      F(V, DEFFLOAT3), F(V, DEFFLOAT4), F(V, DEFFLOAT5), F(V, DEFFDATE1), F(V, DEFFDATE2), F(V, DEFFDATE3),
      F(V, DEFINTEGER1), F(V, DEFINTEGER2), F(V, DEFINTEGER3), F(V, VEREINSNAME)};
  return f;
}

const std::vector<Feld<VorlageZeile>>& felder(const VorlageZeile*) {
  using V = VorlageZeile;
  static const std::vector<Feld<V>> f = {F(V, SCHLUESSEL),        F(V, VEREINSART),          F(V, ANZAHL_VEREINSBERICHE),
                                         F(V, KONTONUMMER),       F(V, KONTENBEZEICHNUNG),   F(V, VEREINSBEREICH_LANG),
                                         F(V, VEREINSBEREICH_KURZ)};
  return f;
}

const std::vector<Feld<KontoZeile>>& felder(const KontoZeile*) {
  using K = KontoZeile;
  static const std::vector<Feld<K>> f = {
      F(K, SCHLUESSEL),     F(K, VEREINSNUMMER),   F(K, JAHR),          F(K, KONTONUMMER),
      F(K, KONTENBEZEICHNUNG), F(K, VEREINSBEREICH_LANG), F(K, VEREINSBEREICH_KURZ), F(K, ANZAHL_BEREICHE),
      F(K, STATUS),         F(K, ANGELEGT_VON),    F(K, ANGELEGT_DATUM), F(K, ANGELEGT_ZEIT),
      F(K, GEAENDERT_VON),  F(K, GEAENDERT_DATUM), F(K, GEAENDERT_ZEIT)};
  return f;
}

// Forty-six columns, and the block insert multiplies this count by its block size to number its
// parameters.
const std::vector<Feld<BuchungZeile>>& felder(const BuchungZeile*) {
  using B = BuchungZeile;
  static const std::vector<Feld<B>> f = {
      F(B, SCHLUESSEL), F(B, JAHR), F(B, VEREINSNUMMER), F(B, BELEGNUMMER), F(B, DATUM), F(B, BEMERKUNG),
      F(B, FINANZKONTONUMMER), F(B, FINANZKONTO_BEZEICHNUNG), F(B, GEGENKONTONUMMER), F(B, GEGENKONTOBEZEICHNUNG),
      F(B, I_ANTEIL), F(B, W_ANTEIL), F(B, Z_ANTEIL), F(B, V_ANTEIL), F(B, FINGEGENKTO), F(B, ANGELEGT_VON),
      F(B, ANGELEGT_DATUM), F(B, ANGELEGT_ZEIT), F(B, GEAENDERT_VON), F(B, GEAENDERT_DATUM), F(B, GEAENDERT_ZEIT),
      F(B, FESTGESCHRIEBEN_VON), F(B, FESTGESCHRIEBEN_DATUM), F(B, FESTGESCHRIEBEN_ZEIT), F(B, STORNOSCHLUESSEL),
      F(B, VERSION), F(B, BETRAG), F(B, BETRAG_EINNAHMEN), F(B, BETRAG_AUSGABEN), F(B, I_BETRAG),
      F(B, I_BETRAG_EINNAHMEN), F(B, I_BETRAG_AUSGABEN), F(B, V_BETRAG), F(B, V_BETRAG_EINNAHMEN),
      F(B, V_BETRAG_AUSGABEN), F(B, W_BETRAG), F(B, W_BETRAG_EINNAHMEN), F(B, W_BETRAG_AUSGABEN), F(B, Z_BETRAG),
      F(B, Z_BETRAG_EINNAHMEN), F(B, Z_BETRAG_AUSGABEN), F(B, TOT_LINE), F(B, TOT_TOTAL), F(B, BETRAG_UMBUCHUNG),
      F(B, BETRAG_EROEFFNUNG), F(B, BETRAG_ZUWACHS)};
  return f;
}

const std::vector<Feld<AuditZeile>>& felder(const AuditZeile*) {
  using A = AuditZeile;
  static const std::vector<Feld<A>> f = {
      F(A, SCHLUESSEL), F(A, TABELLENNAME), F(A, STATUS), F(A, VEREINNUMMER), F(A, JAHR), F(A, FELDNAME1),
      F(A, FELDNAME2), F(A, FELDNAME3), F(A, FELDNAME4), F(A, FELDNAME5), F(A, FELDNAME6), F(A, FELDINHALT1),
      F(A, FELDINHALT2), F(A, FELDINHALT3), F(A, FELDINHALT4), F(A, FELDINHALT5), F(A, ANGELEGT_VON),
      F(A, ANGELEGT_DATUM), F(A, ANGELEGT_UM)};
  return f;
}
#undef F

// The null pointer only selects the overload for Z and is never dereferenced.
template <class Z>
const auto& felderVon() {
  return felder(static_cast<const Z*>(nullptr));
}

// Joins the column names in field order, e.g. "SCHLUESSEL, VEREINSART, ANZAHL_VEREINSBERICHE, …"
// for the chart template.
template <class Z>
QString spaltenliste() {
  QStringList l;
  for (const auto& f : felderVon<Z>()) l << QString::fromLatin1(f.name);
  return l.join(QStringLiteral(", "));
}

// Text bound as SQLite copies it, through one buffer that keeps its room from row to row:
// plain ASCII copied as it is, anything else as its UTF-8 (what toStdString gives).
std::string& puffer() {
  // One buffer per thread, so its capacity is reused from call to call and threads never write the
  // same one.
  thread_local std::string p;
  return p;
}

// Where a bound text is built. A bulk insert keeps one buffer per parameter and binds it
// without a copy (it stays as it is until the next row binds); other writes copy it.
struct Textplatz {
  // Indexed by the 1-based parameter number, and at() throws for a number beyond its size.
  std::vector<std::string>* jeParameter = nullptr;  // sized beforehand: bound texts must not move
  std::string& fuer(int idx) { return jeParameter ? jeParameter->at(size_t(idx)) : puffer(); }
  // bindNoCopy leaves SQLite pointing into the string, so that string must not change, grow or
  // move until the statement has run. Without per-parameter buffers the text is copied, because
  // the shared buffer is rewritten by the next bind.
  void binde(SQLite::Statement& q, int idx, const std::string& p) {
    if (jeParameter) q.bindNoCopy(idx, p);
    else q.bind(idx, p);
  }
};

// The string is first sized to the character count and filled while characters stay below 0x80.
// The first other character stops the loop and the whole text is replaced by its UTF-8. Example:
// "Müller" stops at n = 1, so the buffer becomes the 7 UTF-8 bytes.
void bindeText(SQLite::Statement& q, int idx, QStringView v, Textplatz& t) {
  std::string& p = t.fuer(idx);
  p.resize(size_t(v.size()));
  qsizetype n = 0;
  for (const QChar c : v) {
    if (c.unicode() >= 0x80) break;
    p[size_t(n++)] = char(c.unicode());
  }
  if (n < v.size()) {
    const QByteArray u = v.toUtf8();
    p.assign(u.constData(), size_t(u.size()));
  }
  t.binde(q, idx, p);
}

// Four-digit years are written digit by digit as YYYY-MM-DD, e.g. year 2024, month 3, day 7 gives
// '2','0','2','4','-','0','3','-','0','7'. Any other year goes through datumDb instead.
void bindeDatum(SQLite::Statement& q, int idx, const QDate& d, Textplatz& platz) {
  int j = 0, m = 0, t = 0;
  d.getDate(&j, &m, &t);
  if (j < 1000 || j > 9999) {
    bindeText(q, idx, datumDb(d), platz);
    return;
  }
  std::string& p = platz.fuer(idx);
  p.resize(10);
  const char z[10] = {char('0' + j / 1000), char('0' + j / 100 % 10), char('0' + j / 10 % 10), char('0' + j % 10),
                      '-', char('0' + m / 10), char('0' + m % 10), '-', char('0' + t / 10), char('0' + t % 10)};
  std::copy(z, z + 10, p.begin());
  platz.binde(q, idx, p);
}

// The default Textplatz has no per-parameter buffers, so texts bound here are copied.
template <class Z>
void binde(SQLite::Statement& q, int idx, const Z& z, const Feld<Z>& f, Textplatz t = {}) {
  std::visit(
      [&](auto mp) {
        using T = std::decay_t<decltype(z.*mp)>;
        const T& v = z.*mp;
        if constexpr (std::is_same_v<T, QString>) {
          // An empty text binds NULL, so an empty and a null QString both store as NULL and are
          // read back as a null QString.
          if (v.isEmpty()) q.bind(idx);
          else bindeText(q, idx, v, t);
        } else if constexpr (std::is_same_v<T, int>) {
          q.bind(idx, v);
        } else if constexpr (std::is_same_v<T, qint64>) {
          q.bind(idx, static_cast<int64_t>(v));
        } else if constexpr (std::is_same_v<T, float>) {
          q.bind(idx, static_cast<double>(v));
        } else if constexpr (std::is_same_v<T, QDate>) {
          if (v.isValid()) bindeDatum(q, idx, v, t);
          else q.bind(idx);
        } else if constexpr (std::is_same_v<T, QTime>) {
          if (v.isValid()) bindeText(q, idx, zeitDb(v), t);
          else q.bind(idx);
        } else if constexpr (std::is_same_v<T, Geld>) {
          q.bind(idx, static_cast<int64_t>(v.roh()));
        } else {
          // This last branch is std::optional<qint64>: an empty optional binds NULL, and a filled
          // one its value.
          if (v) q.bind(idx, static_cast<int64_t>(*v));
          else q.bind(idx);
        }
      },
      f.m);
}

template <class Z>
void lies(SQLite::Statement& q, int idx, Z& z, const Feld<Z>& f) {
  // The Column is taken once per cell, and each branch maps NULL to the member type's empty value:
  // 0, 0.0f, an invalid date or time, a default Geld or an empty optional.
  const SQLite::Column c = q.getColumn(idx);
  std::visit(
      [&](auto mp) {
        using T = std::decay_t<decltype(z.*mp)>;
        T& v = z.*mp;
        if constexpr (std::is_same_v<T, QString>) {
          if (c.isNull()) {
            v = QString();
          } else {
            const char* t = c.getText();  // before its length, as SQLite wants
            v = QString::fromUtf8(t, c.getBytes());
          }
        } else if constexpr (std::is_same_v<T, int>) {
          v = c.isNull() ? 0 : c.getInt();
        } else if constexpr (std::is_same_v<T, qint64>) {
          v = c.isNull() ? 0 : c.getInt64();
        } else if constexpr (std::is_same_v<T, float>) {
          v = c.isNull() ? 0.0f : static_cast<float>(c.getDouble());
        } else if constexpr (std::is_same_v<T, QDate>) {
          v = c.isNull() ? QDate() : datumAusDb(std::string_view(c.getText(), size_t(c.getBytes())));
        } else if constexpr (std::is_same_v<T, QTime>) {
          v = c.isNull() ? QTime() : zeitAusDb(std::string_view(c.getText(), size_t(c.getBytes())));
        } else if constexpr (std::is_same_v<T, Geld>) {
          v = c.isNull() ? Geld() : Geld::ausRoh(c.getInt64());
        } else {
          v = c.isNull() ? std::optional<qint64>() : std::optional<qint64>(c.getInt64());
        }
      },
      f.m);
}

// Reads consecutive result columns starting at erste, in the order of the field vector, so the
// SELECT must list the columns in that same order.
template <class Z>
Z ausZeile(SQLite::Statement& q, int erste) {
  Z z;
  int i = erste;
  for (const auto& f : felderVon<Z>()) lies(q, i++, z, f);
  return z;
}

// Example: with three fields and zeilen = 2 this gives "INSERT INTO T (A, B, C) VALUES
// (?,?,?),(?,?,?)".
template <class Z>
std::string einfuegeSql(const char* tabelle, int zeilen = 1) {
  QStringList platz;
  for (size_t i = 0; i < felderVon<Z>().size(); ++i) platz << QStringLiteral("?");
  const QString zeile = QLatin1Char('(') + platz.join(QLatin1Char(',')) + QLatin1Char(')');
  QStringList werte;
  for (int i = 0; i < zeilen; ++i) werte << zeile;
  return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
      .arg(QLatin1String(tabelle), spaltenliste<Z>(), werte.join(QLatin1Char(',')))
      .toStdString();
}

// SQLite parameters count from 1. In a block statement, row k starts at erster = 1 + k × field
// count.
template <class Z>
void bindeAlle(SQLite::Statement& q, const Z& z, Textplatz t = {}, int erster = 1) {
  int i = erster;
  for (const auto& f : felderVon<Z>()) binde(q, i++, z, f, t);
}

// Many rows through one statement prepared once.
template <class Z>
void einfuegenAlleT(SQLite::Database& db, const char* tabelle, std::span<const Z> zeilen) {
  // An empty span returns before any statement is prepared.
  if (zeilen.empty()) return;
  Anweisung qAnw(db, einfuegeSql<Z>(tabelle));
  SQLite::Statement& q = *qAnw;
  for (const Z& z : zeilen) {
    // The reset lets the statement run again. Every parameter is bound anew for each row, so
    // nothing of the previous row remains bound.
    q.reset();
    bindeAlle(q, z);
    q.exec();
  }
}

template <class Z>
void einfuegenT(SQLite::Database& db, const char* tabelle, const Z& z) {
  einfuegenAlleT(db, tabelle, std::span<const Z>(&z, 1));
}

// Sets every column but the key, in field order, and binds the key last for the WHERE clause.
// Example for a chart row keyed by SCHLUESSEL: 14 SET parameters, and the key is parameter 15.
template <class Z>
void aktualisierenT(SQLite::Database& db, const char* tabelle, const Z& z, const char* schluessel) {
  const auto& fs = felderVon<Z>();
  QStringList setze;
  const Feld<Z>* key = nullptr;
  for (const auto& f : fs) {
    if (qstrcmp(f.name, schluessel) == 0) key = &f;
    else setze << QString::fromLatin1(f.name) + QStringLiteral(" = ?");
  }
  const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                          .arg(QLatin1String(tabelle), setze.join(QStringLiteral(", ")), QLatin1String(schluessel));
  // Prepared afresh on each call rather than kept.
  SQLite::Statement q(db, sql.toStdString());
  int i = 1;
  for (const auto& f : fs)
    if (&f != key) binde(q, i++, z, f);
  binde(q, i, z, *key);
  q.exec();
}

}  // namespace

// Texts of 30 characters or more are returned unchanged, not cut. Shorter texts get trailing
// blanks, e.g. "Miete" gains 25 blanks.
QString bemerkungAufgefuellt(const QString& text) {
  return text.size() >= BemerkungBreite ? text : text.leftJustified(BemerkungBreite, QLatin1Char(' '));
}

QString vereinSpalten() { return spaltenliste<VereinZeile>(); }
QString vorlageSpalten() { return spaltenliste<VorlageZeile>(); }
QString kontoSpalten() { return spaltenliste<KontoZeile>(); }
QString buchungSpalten() { return spaltenliste<BuchungZeile>(); }
QString auditSpalten() { return spaltenliste<AuditZeile>(); }

VereinZeile vereinAus(SQLite::Statement& q, int erste) { return ausZeile<VereinZeile>(q, erste); }
VorlageZeile vorlageAus(SQLite::Statement& q, int erste) { return ausZeile<VorlageZeile>(q, erste); }
KontoZeile kontoAus(SQLite::Statement& q, int erste) { return ausZeile<KontoZeile>(q, erste); }
BuchungZeile buchungAus(SQLite::Statement& q, int erste) { return ausZeile<BuchungZeile>(q, erste); }
AuditZeile auditAus(SQLite::Statement& q, int erste) { return ausZeile<AuditZeile>(q, erste); }

// The same values as `lies`, straight from the statement: no column object per cell, and
// one call into SQLite for most cells (a NULL reads as 0 and as no text by itself).
BuchungZeile Buchungsleser::lies(sqlite3_stmt* q, int erste) {
  // One cache slot per field is kept across calls, so slot n remembers the raw bytes and the
  // QString of column n from the previous row.
  const auto& fs = felderVon<BuchungZeile>();
  if (texte_.size() < fs.size()) texte_.resize(fs.size());
  BuchungZeile z;
  for (size_t n = 0; n < fs.size(); ++n) {
    const int i = erste + int(n);
    // sqlite3_column_text gives a null pointer for a NULL cell, which becomes nullopt here.
    const auto text = [&]() -> std::optional<std::string_view> {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, i));  // before its length
      if (!t) return std::nullopt;
      return std::string_view(t, size_t(sqlite3_column_bytes(q, i)));
    };
    std::visit(
        [&](auto mp) {
          using T = std::decay_t<decltype(z.*mp)>;
          T& v = z.*mp;
          if constexpr (std::is_same_v<T, QString>) {
            const auto t = text();
            // A NULL text leaves the member as the default-built row holds it.
            if (!t) return;
            Text& m = texte_[n];
            // The bytes are compared first. An equal text reuses the stored QString, which Qt
            // shares implicitly instead of decoding it again.
            if (!m.gesetzt || m.roh.size() != t->size() || std::memcmp(m.roh.data(), t->data(), t->size()) != 0) {
              m.roh.assign(*t);
              m.wert = QString::fromUtf8(t->data(), qsizetype(t->size()));
              m.gesetzt = true;
            }
            v = m.wert;
          } else if constexpr (std::is_same_v<T, int>) {
            // For a NULL cell sqlite3_column_int gives 0, the same result as the NULL check in the
            // Column-based reader.
            v = sqlite3_column_int(q, i);
          } else if constexpr (std::is_same_v<T, qint64>) {
            v = sqlite3_column_int64(q, i);
          } else if constexpr (std::is_same_v<T, float>) {
            v = static_cast<float>(sqlite3_column_double(q, i));
          } else if constexpr (std::is_same_v<T, QDate>) {
            const auto t = text();
            v = t ? datumAusDb(*t) : QDate();
          } else if constexpr (std::is_same_v<T, QTime>) {
            const auto t = text();
            v = t ? zeitAusDb(*t) : QTime();
          } else if constexpr (std::is_same_v<T, Geld>) {
            v = Geld::ausRoh(sqlite3_column_int64(q, i));
          } else {
            // Only the optional needs the column type, since a plain int64 read cannot tell NULL
            // from 0.
            v = sqlite3_column_type(q, i) == SQLITE_NULL ? std::optional<qint64>()
                                                          : std::optional<qint64>(sqlite3_column_int64(q, i));
          }
        },
        fs[n].m);
  }
  return z;
}

void einfuegen(SQLite::Database& db, const VereinZeile& z) { einfuegenT(db, "QELZV_VEREIN_STAMM", z); }
void einfuegen(SQLite::Database& db, const VorlageZeile& z) { einfuegenT(db, "QELZV_KONTENPLAN_VORLAGE", z); }
void einfuegen(SQLite::Database& db, const KontoZeile& z) { einfuegenT(db, "QELZV_KONTENPLAN_LIVE", z); }
// A single booking goes through the list insert, so its remark is padded the same way.
void einfuegen(SQLite::Database& db, const BuchungZeile& z) { einfuegen(db, QList<BuchungZeile>{z}); }
void einfuegen(SQLite::Database& db, const AuditZeile& z) { einfuegenT(db, "QELZV_AUDITLOG", z); }
void einfuegen(SQLite::Database& db, std::span<const KontoZeile> zeilen) {
  einfuegenAlleT(db, "QELZV_KONTENPLAN_LIVE", zeilen);
}
void einfuegen(SQLite::Database& db, std::span<const AuditZeile> zeilen) { einfuegenAlleT(db, "QELZV_AUDITLOG", zeilen); }

namespace {
// The remark's parameter in the insert.
int bemerkungsplatz() {
  // Computed once, this is the 1-based parameter number of BEMERKUNG within one row. It is 6,
  // since BEMERKUNG is the sixth field, and it would be 0 if no such field existed.
  static const int platz = [] {
    const auto& f = felderVon<BuchungZeile>();
    for (size_t i = 0; i < f.size(); ++i)
      if (qstrcmp(f[i].name, "BEMERKUNG") == 0) return int(i) + 1;
    return 0;
  }();
  return platz;
}
}  // namespace

void einfuegen(SQLite::Database& db, const QList<BuchungZeile>& zeilen) {
  // Views the list's own storage as a span, so the rows are not copied.
  einfuegen(db, std::span<const BuchungZeile>(zeilen.constData(), size_t(zeilen.size())));
}

void einfuegen(SQLite::Database& db, std::span<const BuchungZeile> zeilen) {
  // Rows go in blocks through one statement: what SQLite does once per statement is paid
  // once a block. 16 rows stay below 999 parameters, the limit of older SQLite builds.
  constexpr size_t Block = 16;
  const int felder = int(felderVon<BuchungZeile>().size());
  // There is one buffer per parameter number, 1 to 16 × 46 = 736, and slot 0 is never used. The
  // vector is sized here once and never resized, so the texts bound without a copy stay where
  // SQLite points.
  std::vector<std::string> texte(Block * size_t(felder) + 1);
  Textplatz platz{&texte};
  auto schreiben = [&](SQLite::Statement& q, std::span<const BuchungZeile> teil) {
    q.reset();
    int erster = 1;
    for (const BuchungZeile& b : teil) {
      bindeAlle(q, b, platz, erster);
      // The remark is stored padded to its width.
      if (!b.BEMERKUNG.isEmpty() && b.BEMERKUNG.size() < BemerkungBreite)
        bindeText(q, erster - 1 + bemerkungsplatz(), bemerkungAufgefuellt(b.BEMERKUNG), platz);
      erster += felder;
    }
    q.exec();
  };
  // Example: 40 rows run as two 16-row blocks (32 rows), then 8 single-row executions. With fewer
  // than 16 rows the block statement is never prepared.
  size_t i = 0;
  if (zeilen.size() >= Block) {
    Anweisung blockAnw(db, einfuegeSql<BuchungZeile>("QELZV_BUCHUNGEN", int(Block)));
    SQLite::Statement& block = *blockAnw;
    for (; i + Block <= zeilen.size(); i += Block) schreiben(block, zeilen.subspan(i, Block));
  }
  if (i < zeilen.size()) {
    Anweisung qAnw(db, einfuegeSql<BuchungZeile>("QELZV_BUCHUNGEN"));
    SQLite::Statement& q = *qAnw;
    for (; i < zeilen.size(); ++i) schreiben(q, zeilen.subspan(i, 1));
  }
}

QList<BuchungZeile> buchungenDesJahres(SQLite::Database& db, const QString& verein, int jahr) {
  Anweisung qAnw(db, ("SELECT " + buchungSpalten() +
                           QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL"))
                              .toStdString());
  SQLite::Statement& q = *qAnw;
  // The club is bound as UTF-8 text, and the year as an integer.
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QList<BuchungZeile> l;
  while (q.executeStep()) l << buchungAus(q);
  return l;
}

void aktualisieren(SQLite::Database& db, const VereinZeile& z) {
  aktualisierenT(db, "QELZV_VEREIN_STAMM", z, "VEREINSNUMMER");
}
void aktualisieren(SQLite::Database& db, const KontoZeile& z) {
  aktualisierenT(db, "QELZV_KONTENPLAN_LIVE", z, "SCHLUESSEL");
}
void aktualisieren(SQLite::Database& db, const BuchungZeile& z) {
  // The remark is padded on a copy, so the caller's row keeps its text as given.
  BuchungZeile b = z;
  if (!b.BEMERKUNG.isEmpty()) b.BEMERKUNG = bemerkungAufgefuellt(b.BEMERKUNG);
  aktualisierenT(db, "QELZV_BUCHUNGEN", b, "SCHLUESSEL");
}

}  // namespace zv::tabellen
