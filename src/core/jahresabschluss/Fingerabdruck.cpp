/*
 * Computes a club-year's fingerprint: the number of rows, the exact sum of their amounts and the
 * first hex digits of a SHA-256 over a canonical text of every row in key order. The text is
 * produced two ways that must give the same bytes: textAus builds it whole from BuchungZeile rows
 * for fingerabdruckText, and berechnen streams rows straight from SQLite through Hasher, with fast
 * formatting for common value shapes. fingerabdruck first takes a value kept by jahresstand if it
 * carries the method mark, otherwise computes it and tries to keep it. The TForm_DataCon overloads
 * use the current club and year, and fingerabdruckVergleich matches a value typed in from a
 * printout.
 */
#include "jahresabschluss/Fingerabdruck.h"

#include "backup/Sicherungsformat.h"
#include "common/Formate.h"
#include "data/Jahresstand.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sodium.h>

#include <QHash>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace zv::jahresabschluss {
namespace {

// Each field as "<length>:<text>" so that no text can shift the field bounds.
void feld(QByteArray& aus, const QString& text) {
  // The length is counted in UTF-8 bytes, not characters: "Müller" gives "7:Müller".
  const QByteArray utf8 = text.toUtf8();
  aus += QByteArray::number(utf8.size());
  aus += ':';
  aus += utf8;
}

}  // namespace

// summe is in ten-thousandths, so 12345600 prints as 1.234,56; one row reads "1 Buchung", any
// other count "Buchungen".
QString Fingerabdruck::text() const {
  return QStringLiteral("%1 %2, Summe %3, Prüfwert %4")
      .arg(anzahl)
      .arg(anzahl == 1 ? QStringLiteral("Buchung") : QStringLiteral("Buchungen"), formatWaehrung(double(summe) / 10000.0),
           pruefwert);
}

namespace {

QByteArray textAus(const QString& verein, int jahr, const QList<BuchungZeile>& zeilen) {
  using namespace sicherung;

  // Keys change with every restore; the position of the linked row does not.
  QHash<qint64, int> position;
  // Positions start at 1 because 0 means "no link". They follow the list's order, so the text
  // matches berechnen only when the rows come in key order.
  for (int i = 0; i < zeilen.size(); ++i) position.insert(zeilen[i].SCHLUESSEL, i + 1);
  auto verweis = [&](const std::optional<qint64>& schluessel) {
    // A missing or non-positive key gives "0", a key outside the year's rows "?", and a link to
    // the third row "3".
    if (schluessel.value_or(0) <= 0) return QStringLiteral("0");
    const int p = position.value(*schluessel, 0);
    return p > 0 ? QString::number(p) : QStringLiteral("?");
  };

  QByteArray aus;
  // Club and year open the text as two fields on their own line, e.g. "4:2024" for the year.
  feld(aus, verein);
  feld(aus, QString::number(jahr));
  aus += '\n';
  for (const BuchungZeile& b : zeilen) {
    const QStringList felder{QString::number(b.BELEGNUMMER),
                             datumImmer(b.DATUM),
                             betragText(b.BETRAG),
                             b.BEMERKUNG,
                             QString::number(b.FINANZKONTONUMMER),
                             b.FINANZKONTO_BEZEICHNUNG,
                             QString::number(b.GEGENKONTONUMMER),
                             b.GEGENKONTOBEZEICHNUNG,
                             anteilText(b.I_ANTEIL),
                             betragText(b.I_BETRAG),
                             anteilText(b.W_ANTEIL),
                             betragText(b.W_BETRAG),
                             anteilText(b.Z_ANTEIL),
                             betragText(b.Z_BETRAG),
                             anteilText(b.V_ANTEIL),
                             betragText(b.V_BETRAG),
                             b.ANGELEGT_VON,
                             datumBedingt(b.ANGELEGT_DATUM),
                             zeitBedingt(b.ANGELEGT_DATUM, b.ANGELEGT_ZEIT),
                             b.GEAENDERT_VON,
                             datumBedingt(b.GEAENDERT_DATUM),
                             zeitBedingt(b.GEAENDERT_DATUM, b.GEAENDERT_ZEIT),
                             b.FESTGESCHRIEBEN_VON,
                             datumBedingt(b.FESTGESCHRIEBEN_DATUM),
                             zeitBedingt(b.FESTGESCHRIEBEN_DATUM, b.FESTGESCHRIEBEN_ZEIT),
                             verweis(b.STORNOSCHLUESSEL)};
    for (const QString& f : felder) feld(aus, f);
    aus += '\n';
  }
  return aus;
}

}  // namespace

QByteArray fingerabdruckText(SQLite::Database& db, const QString& verein, int jahr) {
  return textAus(verein, jahr, tabellen::buchungenDesJahres(db, verein, jahr));
}

namespace {

// The hash is taken while the rows are read, writing each field straight from the column
// into a buffer. It must give exactly the bytes of textAus(); the common shapes of values
// take a fast path, anything else goes through the same conversions as textAus().
class Hasher {
 public:
  // Bytes go to m_puffer first and reach the SHA-256 state in large chunks; because the hash is
  // streaming, the chunk size does not change the result.
  Hasher() { crypto_hash_sha256_init(&m_zustand); }

  void feld(std::string_view utf8) {
    zahl(static_cast<qint64>(utf8.size()));
    m_puffer += ':';
    m_puffer += utf8;
  }
  void feld(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    feld(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
  }
  void zeilenende() {
    m_puffer += '\n';
    // Flushing only at row ends once 65536 bytes are buffered keeps the buffer bounded for any
    // number of rows.
    if (m_puffer.size() >= 1 << 16) leeren();
  }
  QString ergebnis() {
    // Call this once, after the last row: it finishes the hash state.
    leeren();
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&m_zustand, hash);
    // 32 hash bytes give 64 lower-case hex digits; only the first FingerabdruckStellen are kept.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex())
        .left(FingerabdruckStellen);
  }

  // Digits only, no length prefix.
  void zahl(qint64 n) {
    // 24 chars hold any qint64: at most 19 digits and a sign.
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    m_puffer.append(b, r.ptr);
  }
  // 42 becomes "2:42".
  void zahlFeld(qint64 n) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    feld(std::string_view(b, static_cast<size_t>(r.ptr - b)));
  }

 private:
  void leeren() {
    crypto_hash_sha256_update(&m_zustand, reinterpret_cast<const unsigned char*>(m_puffer.data()), m_puffer.size());
    m_puffer.clear();
  }
  crypto_hash_sha256_state m_zustand;
  std::string m_puffer;
};

// A NULL column reads as an empty text. The view points into SQLite's memory and is valid only
// until the statement steps again.
std::string_view text(const SQLite::Column& c) {
  if (c.isNull()) return {};
  const auto* daten = static_cast<const char*>(c.getBlob());  // before the size: it may convert the value
  return std::string_view(daten, static_cast<size_t>(c.getBytes()));
}

// ASCII bytes are the same in UTF-8 and need no decoding; any other text goes through QString so
// that invalid bytes are replaced exactly as when a row is read.
bool nurAscii(std::string_view t) {
  for (char z : t)
    if (static_cast<unsigned char>(z) >= 0x80) return false;
  return true;
}

// "dd.mm.yyyy" of a valid date.
void datumFeld(Hasher& h, const QDate& d) {
  // The fast path writes four year digits, so years outside 1000–9999 use formatDatum. 5 February
  // 2024 gives "10:05.02.2024".
  const int j = d.year();
  if (j < 1000 || j > 9999) {
    h.feld(formatDatum(d));
    return;
  }
  const char b[10] = {char('0' + d.day() / 10),   char('0' + d.day() % 10),   '.',
                      char('0' + d.month() / 10), char('0' + d.month() % 10), '.',
                      char('0' + j / 1000),       char('0' + j / 100 % 10),   char('0' + j / 10 % 10),
                      char('0' + j % 10)};
  h.feld(std::string_view(b, 10));
}

void datumBedingtFeld(Hasher& h, const QDate& d) {
  // A stamp date that is invalid or not after Nulldatum counts as missing and gives an empty
  // field.
  if (d.isValid() && d > sicherung::Nulldatum) datumFeld(h, d);
  else h.feld(std::string_view());
}

// "hh:mm" of a stored time when its date counts (midnight for a missing or unreadable one).
void zeitFeld(Hasher& h, const QDate& d, std::string_view t) {
  // Without a counting date the time is empty too. Otherwise an unreadable time is written as
  // "00:00"; seconds are never written.
  if (!d.isValid() || d <= sicherung::Nulldatum) {
    h.feld(std::string_view());
    return;
  }
  QTime z = zeitAusDb(t);
  if (!z.isValid()) z = QTime(0, 0);
  const char b[5] = {char('0' + z.hour() / 10), char('0' + z.hour() % 10), ':', char('0' + z.minute() / 10),
                     char('0' + z.minute() % 10)};
  h.feld(std::string_view(b, 5));
}

// An amount in whole cents as the backup writes it ("-12,5", "3", "0,07"); other values
// through the backup's own conversion.
void betragFeld(Hasher& h, Geld g) {
  const qint64 roh = g.roh();
  // Raw values are ten-thousandths; one with a part below a cent uses the backup's own conversion.
  if (roh % 100 != 0) {
    h.feld(sicherung::betragText(g));
    return;
  }
  // Tracing -125000: cent -1250, magnitude 1250, "-" then "12", rest 50 gives ",5" and the
  // trailing zero is dropped, so "-12,5". 30000 gives "3", and 700 gives "0,07".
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
    if (rest % 10 != 0) *e++ = char('0' + rest % 10);
  }
  h.feld(std::string_view(b, static_cast<size_t>(e - b)));
}

}  // namespace

namespace {

// Marks the way the value is computed: a kept value from another way is not taken.
const QString Verfahren = QStringLiteral("2:");

Fingerabdruck berechnen(SQLite::Database& db, const QString& verein, int jahr) {
  // sodium_init returns 1 when already initialised, so only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium kann nicht initialisiert werden.");
  const std::string vereinText = verein.toStdString();

  // Keys in order: a link is written as the position of the row it names.
  std::vector<qint64> schluessel;
  {
    // A first pass collects the keys in ascending order so that verweis can find a link's position
    // by binary search.
    SQLite::Statement q(db, "SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? "
                            "ORDER BY SCHLUESSEL");
    q.bind(1, vereinText);
    q.bind(2, jahr);
    while (q.executeStep()) schluessel.push_back(q.getColumn(0).getInt64());
  }
  auto verweis = [&](Hasher& h, const SQLite::Column& c) {
    const qint64 k = c.isNull() ? 0 : c.getInt64();
    if (k <= 0) return h.feld(std::string_view("0"));
    const auto it = std::lower_bound(schluessel.begin(), schluessel.end(), k);
    if (it == schluessel.end() || *it != k) return h.feld(std::string_view("?"));
    h.zahlFeld(it - schluessel.begin() + 1);
  };
  // Shares are narrowed to float and cached by their bit pattern, so each distinct share is
  // formatted once per call.
  QHash<quint32, QByteArray> anteile;  // few distinct shares per year
  auto anteil = [&](Hasher& h, const SQLite::Column& c) {
    const float a = c.isNull() ? 0.0f : static_cast<float>(c.getDouble());
    quint32 bits;
    std::memcpy(&bits, &a, sizeof bits);
    auto it = anteile.constFind(bits);
    if (it == anteile.constEnd()) it = anteile.insert(bits, sicherung::anteilText(a).toUtf8());
    h.feld(std::string_view(it->constData(), static_cast<size_t>(it->size())));
  };
  auto textFeld = [](Hasher& h, const SQLite::Column& c) {
    const std::string_view t = text(c);
    if (nurAscii(t)) h.feld(t);
    else h.feld(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));  // as the row reader decodes it
  };
  auto geld = [](const SQLite::Column& c) { return c.isNull() ? Geld() : Geld::ausRoh(c.getInt64()); };
  auto ganz = [](const SQLite::Column& c) { return c.isNull() ? 0 : c.getInt64(); };

  Hasher h;
  h.feld(verein);
  h.feld(QString::number(jahr));
  h.zeilenende();
  Fingerabdruck f;
  SQLite::Statement q(db,
                      "SELECT BELEGNUMMER, DATUM, BETRAG, BEMERKUNG, FINANZKONTONUMMER, FINANZKONTO_BEZEICHNUNG, "
                      "GEGENKONTONUMMER, GEGENKONTOBEZEICHNUNG, I_ANTEIL, I_BETRAG, W_ANTEIL, W_BETRAG, Z_ANTEIL, "
                      "Z_BETRAG, V_ANTEIL, V_BETRAG, FINGEGENKTO, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT, "
                      "GEAENDERT_VON, GEAENDERT_DATUM, GEAENDERT_ZEIT, FESTGESCHRIEBEN_VON, FESTGESCHRIEBEN_DATUM, "
                      "FESTGESCHRIEBEN_ZEIT, STORNOSCHLUESSEL FROM QELZV_BUCHUNGEN "
                      "WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL");
  q.bind(1, vereinText);
  q.bind(2, jahr);
  while (q.executeStep()) {
    // Every row counts, archived rows and reversals included.
    ++f.anzahl;
    h.zahlFeld(ganz(q.getColumn(0)));
    const QDate d = datumAusDb(text(q.getColumn(1)));
    // A missing or unreadable booking date is written as Nulldatum, so this field is never empty.
    if (d.isValid()) datumFeld(h, d);
    else datumFeld(h, sicherung::Nulldatum);
    const Geld betrag = geld(q.getColumn(2));
    // Adding with an overflow check keeps the sum exact: a sum that no longer fits in qint64
    // throws instead of wrapping.
    if (__builtin_add_overflow(f.summe, betrag.roh(), &f.summe))
      throw std::overflow_error("Die Summe der Buchungen des Jahres ist zu groß für eine genaue Rechnung.");
    betragFeld(h, betrag);
    textFeld(h, q.getColumn(3));
    h.zahlFeld(ganz(q.getColumn(4)));
    textFeld(h, q.getColumn(5));
    h.zahlFeld(ganz(q.getColumn(6)));
    textFeld(h, q.getColumn(7));
    // Columns 8 to 15 are the share and amount pairs I, W, Z and V.
    for (int i = 8; i < 16; i += 2) {
      anteil(h, q.getColumn(i));
      betragFeld(h, geld(q.getColumn(i + 1)));
    }
    // Columns 17 to 25 are the three stamps (created, changed, locked) as name, date, time;
    // starting at 17 skips column 16, FINGEGENKTO, so the transfer link stays out of the text, as
    // in textAus.
    for (int i = 17; i < 26; i += 3) {
      textFeld(h, q.getColumn(i));
      const QDate stempel = datumAusDb(text(q.getColumn(i + 1)));
      datumBedingtFeld(h, stempel);
      zeitFeld(h, stempel, text(q.getColumn(i + 2)));
    }
    verweis(h, q.getColumn(26));
    h.zeilenende();
  }
  f.pruefwert = h.ergebnis();
  return f;
}

}  // namespace

Fingerabdruck fingerabdruck(SQLite::Database& db, const QString& verein, int jahr) {
  // Every report prints it; the year's books are read again only after they changed.
  if (const auto g = jahresstand::fingerabdruck(db, verein, jahr); g && g->pruefwert.startsWith(Verfahren)) {
    Fingerabdruck f;
    f.anzahl = g->anzahl;
    f.summe = g->summeRoh;
    f.pruefwert = g->pruefwert.mid(Verfahren.size());
    return f;
  }
  const Fingerabdruck f = berechnen(db, verein, jahr);
  try {
    // The kept check value carries the prefix, so a later change of method does not reuse it.
    jahresstand::fingerabdruckMerken(db, verein, jahr, {f.anzahl, f.summe, Verfahren + f.pruefwert});
  } catch (const SQLite::Exception&) {
    // A database that cannot be written still gets its fingerprint, only computed each time.
  }
  return f;
}

Fingerabdruck fingerabdruck(TForm_DataCon& dc) {
  return fingerabdruck(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
}

QString fingerabdruckMeldung(TForm_DataCon& dc) {
  return QStringLiteral("Fingerabdruck der Buchungen des Vereins %1, Buchungsjahr %2:\r\r%3\r\r"
                        "Ein Ausdruck wurde aus genau diesen Buchungen erstellt, wenn in seiner Fußzeile "
                        "derselbe Fingerabdruck steht.")
      .arg(dc.StringAktVereinsNummer)
      .arg(dc.IntegerAktJahr)
      .arg(fingerabdruck(dc).text());
}

QString fingerabdruckVergleich(TForm_DataCon& dc, const QString& vomAusdruck) {
  // Lower-casing the input first accepts upper-case digits too; the value must be exactly 12 hex
  // digits not touching other hex digits, so a whole footer line such as "…, Prüfwert
  // 0123456789AB" matches, while a run of 13 hex digits does not.
  static const QRegularExpression wert(QStringLiteral("(?:^|[^0-9a-f])([0-9a-f]{12})(?:$|[^0-9a-f])"));
  const QRegularExpressionMatch m = wert.match(vomAusdruck.trimmed().toLower());
  if (!m.hasMatch())
    return QStringLiteral("Bitte geben Sie den zwölfstelligen Prüfwert ein, der auf dem Ausdruck hinter "
                          "„Prüfwert“ steht (Ziffern 0–9 und Buchstaben a–f).");
  const Fingerabdruck jetzt = fingerabdruck(dc);
  // pruefwert is lower-case hex, as is the captured value after toLower.
  if (m.captured(1) == jetzt.pruefwert)
    return QStringLiteral("Der Fingerabdruck stimmt überein: Der Ausdruck wurde aus den Buchungen erstellt, wie sie "
                          "jetzt sind.\r\r%1")
        .arg(jetzt.text());
  return QStringLiteral("Der Fingerabdruck stimmt nicht überein – die Buchungen wurden seit dem Ausdruck geändert.\r\r"
                        "Auf dem Ausdruck: Prüfwert %1\rJetzt: %2")
      .arg(m.captured(1), jetzt.text());
}

}  // namespace zv::jahresabschluss
