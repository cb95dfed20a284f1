/*
 * Converts values into the backup file's text forms and scrambles each value into four units per
 * character, then decodes them again. Amounts and shares become whole cents with "," before the
 * cents, dates become "dd.mm.yyyy" and times "hh:mm", each with a Kurztext form and a QString
 * form. Scrambling maps a character to its table code and adds the position's offset from
 * Vereinsschluessel plus three times a running digit 1..9. The result is written as that digit and
 * three more; a character outside the table becomes "X", the character itself, "X", "X". One
 * template serves a text sink and a byte sink. Entschluessel decodes leniently, while
 * exaktEntschluesselnNach refuses anything the writer would not produce.
 */
#include "backup/Sicherungsformat.h"

#include "accounts/Eroeffnung.h"
#include "common/Codec1252.h"
#include "common/Formate.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <random>

namespace zv::sicherung {

namespace {
// Whole cents as the file writes them: shortest, "," before the cents, no trailing zero.
Kurztext centText(double gerundet) {
  // The caller has already rounded, so the cast only drops an empty fraction.
  const qint64 cent = static_cast<qint64>(gerundet);
  const quint64 betrag = cent < 0 ? quint64(-cent) : quint64(cent);
  // The buffer is filled backwards from its end; 32 units hold at most 20 digits, the comma, two
  // cent digits and the sign.
  char16_t puffer[32];
  char16_t* ende = puffer + 32;
  char16_t* p = ende;
  const int rest = int(betrag % 100);
  if (rest != 0) {
    // A trailing cent zero is dropped: 50 cents gives ",5", while 5 cents gives ",05".
    if (rest % 10 != 0) *--p = char16_t(u'0' + rest % 10);
    *--p = char16_t(u'0' + rest / 10);
    *--p = u',';
  }
  quint64 ganz = betrag / 100;
  // The do-loop writes "0" for a zero whole part, so 0 cents gives "0" and 5 cents gives "0,05".
  // 123450 cents traces to "1234,5", and -1700 to "-17".
  do {
    *--p = char16_t(u'0' + ganz % 10);
    ganz /= 10;
  } while (ganz != 0);
  if (cent < 0) *--p = u'-';
  Kurztext k;
  k.n = ende - p;
  std::copy(p, ende, k.z);
  return k;
}

QString lang(const Kurztext& k) { return k.sicht().toString(); }
}  // namespace

// With the default rounding mode, nearbyint rounds halves to even, so 12.5 cents becomes 12.
Kurztext betragKurz(Geld betrag) { return centText(std::nearbyint(betrag.toDouble() * 100.0)); }
// A share of 33.333 gives 3333.3, then 3333, then "33,33".
Kurztext anteilKurz(float anteil) { return centText(std::nearbyint(double(anteil) * 100.0)); }
QString betragText(Geld betrag) { return lang(betragKurz(betrag)); }
QString anteilText(float anteil) { return lang(anteilKurz(anteil)); }

QString gleitzahlText(float wert) {
  // The float is widened to double before formatting, so 0.1f prints as "0,100000001490116".
  // Format 'g' can also produce an exponent.
  QString t = QString::number(static_cast<double>(wert), 'g', 15);
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

namespace {
// Writes two digits with no terminator; n must lie in 0..99.
void zweiStellen(char16_t* p, int n) {
  p[0] = char16_t(u'0' + n / 10);
  p[1] = char16_t(u'0' + n % 10);
}

Kurztext kurz(const QString& t) {
  Kurztext k;
  // Anything beyond the 32 units of a Kurztext is cut off.
  k.n = std::min<qsizetype>(t.size(), 32);
  std::copy(t.utf16(), t.utf16() + k.n, k.z);
  return k;
}

Kurztext datumText(const QDate& d) {
  int j = 0, m = 0, t = 0;
  d.getDate(&j, &m, &t);
  // The fixed layout only fits four-digit years; other years take formatDatum's text, cut to 32
  // units.
  if (j < 1000 || j > 9999) return kurz(formatDatum(d));
  Kurztext k;
  zweiStellen(k.z, t);
  k.z[2] = u'.';
  zweiStellen(k.z + 3, m);
  k.z[5] = u'.';
  // The year is written as two pairs: 2024 gives "20" then "24".
  zweiStellen(k.z + 6, j / 100);
  zweiStellen(k.z + 8, j % 100);
  k.n = 10;
  return k;
}

Kurztext zeitText(const QTime& z) {
  Kurztext k;
  zweiStellen(k.z, z.hour());
  k.z[2] = u':';
  zweiStellen(k.z + 3, z.minute());
  k.n = 5;
  return k;
}
}  // namespace

// An invalid date is written as Nulldatum, so this field is never empty.
Kurztext datumImmerKurz(const QDate& d) { return datumText(d.isValid() ? d : Nulldatum); }

// A date that is invalid or not after Nulldatum gives an empty Kurztext, and so an empty field.
Kurztext datumBedingtKurz(const QDate& d) { return d.isValid() && d > Nulldatum ? datumText(d) : Kurztext{}; }

Kurztext zeitBedingtKurz(const QDate& d, const QTime& t) {
  // The time follows its pair's date: without a set date the field stays empty, and an invalid
  // time with a set date becomes "00:00".
  if (!d.isValid() || d <= Nulldatum) return {};
  return zeitText(t.isValid() ? t : QTime(0, 0));
}

QString datumImmer(const QDate& d) { return lang(datumImmerKurz(d)); }
QString datumBedingt(const QDate& d) { return lang(datumBedingtKurz(d)); }
QString zeitBedingt(const QDate& d, const QTime& t) { return lang(zeitBedingtKurz(d, t)); }

namespace {

// The substitution table: each character of the set gets a distinct code from 100 to
// 860, so that code + offset (at most 102) + 3·r (at most 27) stays three-digit.
// Changing the set, its order, the schedule or the addend makes old backups unreadable.
const QString& zeichensatz() {
  // The table order is the 95 printable ASCII characters, then the 16 listed ones, 111 characters
  // in all; a character's index is its place in this order.
  static const QString z = [] {
    QString s;
    for (char16_t c = 32; c < 127; ++c) s.append(QChar(c));
    s += QStringLiteral("äöüÄÖÜß€§°²³µ\t\r\n");
    return s;
  }();
  return z;
}

// 761 is prime, so multiplying by 37 modulo 761 keeps indices 0..110 distinct: index 0 gives 100,
// index 1 gives 137, and index 21 gives 116.
int codeFuer(int index) { return 100 + (index * 37) % 761; }

// Code of a character, -1 outside the table; indexed by UTF-16 unit.
const std::vector<int>& codes() {
  static const std::vector<int> v = [] {
    // 0x2200 entries cover every table character, "€" (U+20AC) being the highest.
    std::vector<int> t(0x2200, -1);
    for (int i = 0; i < zeichensatz().size(); ++i) t[zeichensatz()[i].unicode()] = codeFuer(i);
    return t;
  }();
  return v;
}


// Character of a code, a null QChar for codes outside the table.
const std::vector<QChar>& zeichen() {
  static const std::vector<QChar> v = [] {
    // 1000 entries take any three-digit value; a default QChar is null and marks an unused code.
    std::vector<QChar> t(1000);
    for (int i = 0; i < zeichensatz().size(); ++i) t[codeFuer(i)] = zeichensatz()[i];
    return t;
  }();
  return v;
}

constexpr int Zuschlag = 3;

// Characters that are missing or not digits count as 0, so a short club number still yields
// offsets.
int ziffer(const QString& nummer, int i) {
  return i < nummer.size() && nummer[i] >= QLatin1Char('0') && nummer[i] <= QLatin1Char('9')
             ? nummer[i].unicode() - '0'
             : 0;
}

// Offset of the j-th character (from 1): a slice of one or two characters of the club
// number, missing or non-digit characters counting as 0, plus the addend.
int versatz(const QString& nummer, int j) {
  struct Scheibe {
    int a, b;  // b < 0: one character
  };
  // For club number "4711", positions 1 to 7 get 47, 1, 71, 1, 4, 11 and 7, each plus 3.
  static const Scheibe plan[6] = {{0, 1}, {2, -1}, {1, 2}, {3, -1}, {0, -1}, {2, 3}};
  const Scheibe s = j >= 1 && j <= 6 ? plan[j - 1] : Scheibe{1, -1};
  const int wert = s.b < 0 ? ziffer(nummer, s.a) : ziffer(nummer, s.a) * 10 + ziffer(nummer, s.b);
  return wert + Zuschlag;
}

}  // namespace

Zufall zufallAusUhr() {
  return [] {
    // The generator is seeded from the clock once and shared by every function returned; each call
    // yields 0..8.
    static std::mt19937 gen(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    return static_cast<int>(gen() % 9);
  };
}

namespace {
}  // namespace

Vereinsschluessel::Vereinsschluessel(const QString& nummer) {
  // Indices 0..6 hold positions 1..7; operator() sends every position above 6 to index 6, the
  // default slice.
  for (int j = 0; j < 7; ++j) m_versatz[j] = versatz(nummer, j + 1);
}

namespace {
// The digits of 100..999.
const char* dreiStellen(int n) {
  static const auto tabelle = [] {
    // 1000 groups of three characters with no terminators, addressed as 3·n.
    std::array<char, 3000> t{};
    for (int i = 0; i < 1000; ++i) {
      t[3 * i] = char('0' + i / 100);
      t[3 * i + 1] = char('0' + i / 10 % 10);
      t[3 * i + 2] = char('0' + i % 10);
    }
    return t;
  }();
  return tabelle.data() + 3 * n;
}

// The four units of one character; `X` marks a character outside the table.
template <class Aus>
void verschluesseln(Aus& aus, QStringView wert, const Vereinsschluessel& versaetze, const Zufall& zufall) {
  if (wert.isEmpty()) return;
  const std::vector<int>& tabelle = codes();
  const int* const codeVon = tabelle.data();
  const size_t bekannt = tabelle.size();
  const char16_t* const w = wert.utf16();
  const char* const stellen = dreiStellen(0);
  // r starts at 0..8 and is raised before each character, so the digits run 1..9 and wrap from 9
  // back to 1.
  int r = zufall();
  for (qsizetype i = 0, laenge = wert.size(); i < laenge; ++i) {
    if (++r > 9) r = 1;
    const char16_t u = w[i];
    const int code = u < bekannt ? codeVon[u] : -1;
    if (code < 0) {
      aus.unbekannt(QChar(u));
    } else {
      // '!' has code 137; at position 1 of "4711" (offset 50) with r = 1 the sum is 190, written
      // "1190". The largest sum, 860+102+27, is 989, which stays inside the digit table.
      const char* n = stellen + 3 * (code + versaetze(int(i) + 1) + 3 * r);
      aus.ziffern(char('0' + r), n[0], n[1], n[2]);
    }
  }
}

struct TextAus {
  // Writes through a raw pointer into room made beforehand, four QChars per character.
  QChar* p;
  void unbekannt(QChar c) {
    *p++ = QLatin1Char('X');
    *p++ = c;
    *p++ = QLatin1Char('X');
    *p++ = QLatin1Char('X');
  }
  void ziffern(char a, char b, char c, char d) {
    *p++ = QLatin1Char(a);
    *p++ = QLatin1Char(b);
    *p++ = QLatin1Char(c);
    *p++ = QLatin1Char(d);
  }
};

// Four bytes per character, written into room made beforehand.
struct BytesAus {
  char* p;
  void unbekannt(QChar c) {
    *p++ = 'X';
    *p++ = toCp1252(QString(c)).at(0);
    *p++ = 'X';
    *p++ = 'X';
  }
  void ziffern(char w, char x, char y, char z) {
    *p++ = w;
    *p++ = x;
    *p++ = y;
    *p++ = z;
  }
};
}  // namespace

QString Verschluessel(const QString& wert, const QString& vereinsnummer, const Zufall& zufall) {
  // Each character takes exactly four units, so the uninitialised buffer is fully overwritten; an
  // empty value gives an empty string.
  QString aus(wert.size() * 4, Qt::Uninitialized);
  TextAus t{aus.data()};
  verschluesseln(t, wert, Vereinsschluessel(vereinsnummer), zufall);
  return aus;
}

// The caller provides 4·wert.size() bytes; the returned pointer lets the next field follow
// directly.
char* verschluesselnNach(char* ziel, QStringView wert, const Vereinsschluessel& verein, const Zufall& zufall) {
  BytesAus b{ziel};
  verschluesseln(b, wert, verein, zufall);
  return b.p;
}

namespace {
// Decodes into `ziel`; false when a unit was no valid code (decoding stops there).
bool entschluesseln(QString& ziel, QStringView feld, const Vereinsschluessel& versaetze, bool& exakt) {
  const qsizetype n = feld.size();
  // exakt starts true only for a length that is a multiple of four.
  exakt = n % 4 == 0;
  const char16_t* f = feld.utf16();
  const std::vector<QChar>& tabelle = zeichen();
  auto ziffer = [&](qsizetype i) { return i < n && f[i] >= u'0' && f[i] <= u'9' ? int(f[i] - u'0') : -1; };
  int j = 0;
  // The bound n-1 ignores a final single unit; a cut digit unit reads -1 for its missing digits
  // and stops decoding.
  for (qsizetype p = 0; p < n - 1; p += 4) {
    ++j;
    if (f[p] == u'X') {
      ziel += QChar(f[p + 1]);
      if (p + 3 >= n || f[p + 2] != u'X' || f[p + 3] != u'X') exakt = false;
      continue;
    }
    const int r = ziffer(p), a = ziffer(p + 1), b = ziffer(p + 2), c = ziffer(p + 3);
    // r = 0 is refused because the writer only writes 1..9.
    if (r < 1 || a < 0 || b < 0 || c < 0) {
      exakt = false;
      return false;
    }
    // This inverts the writer: "1190" at position 1 of "4711" gives 190-50-3 = 137, which is '!'.
    const int code = a * 100 + b * 10 + c - versaetze(j) - 3 * r;
    if (code >= 0 && code < int(tabelle.size()) && !tabelle[code].isNull())
      ziel += tabelle[code];
    else
      exakt = false;
  }
  return true;
}
}  // namespace

Entschluesselt Entschluessel(QStringView feld, const QString& vereinsnummer) {
  Entschluesselt e;
  e.text.reserve(feld.size() / 4);
  e.ok = entschluesseln(e.text, feld, Vereinsschluessel(vereinsnummer), e.exakt);
  return e;
}

bool exaktEntschluesselnNach(QString& ziel, QByteArrayView feld, const Vereinsschluessel& verein) {
  // The first unit that is not what the writer produces ends the field: no rest to decode.
  static const std::array<QChar, 256> einzeln = [] {
    std::array<QChar, 256> t;
    for (int b = 0; b < 256; ++b) t[size_t(b)] = fromCp1252(QByteArray(1, char(b))).at(0);
    return t;
  }();
  const qsizetype n = feld.size();
  // A cut field is refused before `ziel` is touched.
  if (n % 4 != 0) return false;
  const qsizetype vorher = ziel.size();
  // The final size is known up front, so characters are written through a pointer.
  ziel.resize(vorher + n / 4);
  QChar* z = ziel.data() + vorher;
  const auto* f = reinterpret_cast<const unsigned char*>(feld.data());
  const std::vector<QChar>& tabelle = zeichen();
  for (qsizetype p = 0, j = 1; p < n; p += 4, ++j) {
    if (f[p] == 'X') {
      if (f[p + 2] != 'X' || f[p + 3] != 'X') return false;
      *z++ = einzeln[f[p + 1]];
      continue;
    }
    const unsigned r = f[p] - unsigned('0'), a = f[p + 1] - unsigned('0'), b = f[p + 2] - unsigned('0'),
                   c = f[p + 3] - unsigned('0');
    // Unsigned subtraction wraps bytes below '0' to large values, so a single ">" test rejects
    // both sides; r-1 > 8 also rejects r = 0.
    if (r - 1 > 8 || a > 9 || b > 9 || c > 9) return false;
    const int code = int(a * 100 + b * 10 + c) - verein(int(j)) - 3 * int(r);
    if (code < 0 || code >= int(tabelle.size()) || tabelle[size_t(code)].isNull()) return false;
    *z++ = tabelle[size_t(code)];
  }
  return true;
}

}  // namespace zv::sicherung
