/*
 * Parses the templates' expression language into Knoten trees and evaluates them against a
 * Kontext, using exact 64-bit arithmetic for whole numbers and for money held in ten-thousandths;
 * any overflow there throws Ueberlauf instead of wrapping. The Parser reads one token of lookahead
 * at a time through weiter() and descends from oder() to primaer(), so precedence runs OR, AND,
 * NOT, comparison, + and -, * and /, unary minus, then primaries. Field and aggregate names are
 * resolved through the Aufloeser callbacks while parsing, so the tree carries slots and
 * auswerten() only asks the Kontext for values. formatieren() reads number, date and time formats
 * by hand and falls back to alsText().
 */
#include "report/Ausdruck.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace zv::bericht {

namespace {

using A = Wert::Art;

// ---------- formatting ----------

// Value given as integer of 10^-dezimalen units (at most 6), written straight into its text: a
// journal prints several amounts per row.
QString festkomma(qint64 mantisse, int dezimalen, bool gruppieren) {
  // Magnitude taken as unsigned so that the most negative qint64 negates to 2^63 without overflow.
  quint64 u = mantisse < 0 ? -quint64(mantisse) : quint64(mantisse);
  char16_t puffer[48];  // 20 digits, their 6 points, sign, comma and 6 decimals
  char16_t* const ende = puffer + std::size(puffer);
  char16_t* p = ende;
  // Digits are written backwards from the buffer's end: mantisse 123456 with 2 decimals writes 6,
  // 5, then the comma, then 4, 3, 2, a point, 1, giving "1.234,56" when grouping.
  for (int i = 0; i < dezimalen; ++i, u /= 10) *--p = char16_t(u'0' + u % 10);
  if (dezimalen > 0) *--p = u',';
  // The n == 0 test forces at least one integer digit, so zero prints as "0" or "0,00".
  for (int n = 0; n == 0 || u; ++n, u /= 10) {
    if (gruppieren && n > 0 && n % 3 == 0) *--p = u'.';
    *--p = char16_t(u'0' + u % 10);
  }
  if (mantisse < 0) *--p = u'-';
  return QString(reinterpret_cast<const QChar*>(p), ende - p);
}

// "dd.MM.yyyy" as QDate::toString writes it, without parsing the format for every row.
QString tagMonatJahr(const QDate& d) {
  int j = 0, m = 0, t = 0;
  d.getDate(&j, &m, &t);
  // Only years 1..9999 fit the four digits written below; any other year goes through
  // QDate::toString.
  if (j < 1 || j > 9999) return d.toString(QStringLiteral("dd.MM.yyyy"));
  // Each field is zero-padded: day 3 gives "03", year 987 gives "0987".
  const char16_t text[10] = {char16_t(u'0' + t / 10),         char16_t(u'0' + t % 10),        u'.',
                             char16_t(u'0' + m / 10),         char16_t(u'0' + m % 10),        u'.',
                             char16_t(u'0' + j / 1000),       char16_t(u'0' + j / 100 % 10), char16_t(u'0' + j / 10 % 10),
                             char16_t(u'0' + j % 10)};
  return QString(reinterpret_cast<const QChar*>(text), 10);
}

// Rounds v / teiler half to even.
qint64 teileHalbGerade(qint64 v, qint64 teiler) {
  // Needed, not just a shortcut: with teiler 1, halb is 0 and r is 0, so the tie test below would
  // add one to every odd quotient.
  if (teiler == 1) return v;
  const bool neg = v < 0;
  const quint64 a = neg ? -quint64(v) : quint64(v);
  quint64 q = a / quint64(teiler);
  const quint64 r = a % quint64(teiler);
  const quint64 halb = quint64(teiler) / 2;
  // Half to even: 35 / 10 has q 3 (odd) and r 5 equal to halb, so 4; 25 / 10 stays 2; -25 / 10
  // gives -2 because the sign is put back afterwards.
  if (r > halb || (r == halb && (q & 1))) ++q;
  return neg ? -qint64(q) : qint64(q);
}

[[noreturn]] void ueberlauf() { throw Ueberlauf(); }

qint64 plus(qint64 a, qint64 b) {
  qint64 r = 0;
  if (__builtin_add_overflow(a, b, &r)) ueberlauf();
  return r;
}
qint64 minus(qint64 a, qint64 b) {
  qint64 r = 0;
  if (__builtin_sub_overflow(a, b, &r)) ueberlauf();
  return r;
}
qint64 mal(qint64 a, qint64 b) {
  qint64 r = 0;
  if (__builtin_mul_overflow(a, b, &r)) ueberlauf();
  return r;
}

// Callers pass small counts (decimals at most 6, or dezimalen - 4), far below 10^18, so this loop
// cannot overflow.
qint64 zehnHoch(int n) {
  qint64 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Mantissa of w at the given number of decimals, or nullopt when not a number.
std::optional<qint64> mantisse(const Wert& w, int dezimalen) {
  // Yields the value as whole units of 10^-dezimalen; nullopt makes formatieren fall back to
  // alsText.
  switch (w.art) {
    case A::Ganz:
    case A::Bool: {
      qint64 m = 0;
      if (__builtin_mul_overflow(w.ganz, zehnHoch(dezimalen), &m)) return std::nullopt;
      return m;
    }
    case A::Geld: {
      // Geld is held in ten-thousandths: 123456 (12,3456) at 2 decimals is teileHalbGerade(123456,
      // 100) = 1235, printed "12,35".
      if (dezimalen <= 4) return teileHalbGerade(w.ganz, zehnHoch(4 - dezimalen));
      qint64 m = 0;
      if (__builtin_mul_overflow(w.ganz, zehnHoch(dezimalen - 4), &m)) return std::nullopt;
      return m;
    }
    case A::Zahl: {
      // nearbyint rounds in the current rounding mode; 9e18 stays below 2^63 so the cast to qint64
      // is defined.
      const double v = std::nearbyint(w.zahl * double(zehnHoch(dezimalen)));
      if (!std::isfinite(v) || std::fabs(v) > 9e18) return std::nullopt;
      return qint64(v);
    }
    default: return std::nullopt;
  }
}

struct Zahlformat {
  bool gueltig = false;
  bool gruppieren = false;
  int dezimalen = 0;
};

// "0", "0,00", "#.##0,00" ...: ^(#\.##)?0(,(0+))?$ read by hand, since every amount printed asks.
Zahlformat zahlformat(const QString& f) {
  QStringView r(f);
  if (r.endsWith(u'\n')) r.chop(1);  // as "$" allows
  Zahlformat z;
  if (r.startsWith(u"#.##")) {
    z.gruppieren = true;
    r = r.mid(4);
  }
  if (!r.startsWith(u'0')) return {};
  r = r.mid(1);
  if (!r.isEmpty()) {
    if (r.size() < 2 || r[0] != u',' || std::any_of(r.begin() + 1, r.end(), [](QChar c) { return c != u'0'; })) return {};
    z.dezimalen = int(r.size() - 1);
  }
  // More than 6 decimals is refused, matching the room festkomma's buffer has for decimals.
  z.gueltig = z.dezimalen <= 6;
  return z;
}

// The template writes month as "mm"; Qt reads "mm" as minutes and "MM" as month, hence the
// translation.
QString qtDatumsformat(const QString& f) {
  if (f == QLatin1String("dd.mm.yyyy")) return QStringLiteral("dd.MM.yyyy");
  if (f == QLatin1String("dd.mm.yy")) return QStringLiteral("dd.MM.yy");
  if (f == QLatin1String("mm.yyyy")) return QStringLiteral("MM.yyyy");
  if (f == QLatin1String("yyyy")) return QStringLiteral("yyyy");
  return {};
}

QString qtZeitformat(const QString& f) {
  // The template's "nn" is minutes, which Qt spells "mm".
  if (f == QLatin1String("hh:nn")) return QStringLiteral("hh:mm");
  if (f == QLatin1String("hh:nn:ss")) return QStringLiteral("hh:mm:ss");
  return {};
}

// ---------- arithmetic ----------

int rang(A a) {
  // Rank decides the result kind of arithmetic: 0 whole numbers, booleans and empty; 1 money; 2
  // everything else, computed in double.
  switch (a) {
    case A::Leer: case A::Bool: case A::Ganz: return 0;
    case A::Geld: return 1;
    default: return 2;
  }
}

Wert numerisch(const Wert& a, const Wert& b, char op) {
  const int r = std::max(rang(a.art), rang(b.art));
  // An empty operand counts as 0 here.
  const qint64 ai = a.istLeer() ? 0 : a.ganz, bi = b.istLeer() ? 0 : b.ganz;
  if (op == '+' || op == '-') {
    if (r == 0) return Wert::ausGanz(op == '+' ? plus(ai, bi) : minus(ai, bi));
    if (r == 1) {
      // Whole numbers are lifted to ten-thousandths before mixing with money: Ganz 3 + Geld 15000
      // (1,5) is 30000 + 15000 = 45000, i.e. 4,5.
      const qint64 x = a.art == A::Geld ? ai : mal(ai, 10000), y = b.art == A::Geld ? bi : mal(bi, 10000);
      return Wert::ausGeld(op == '+' ? plus(x, y) : minus(x, y));
    }
    return Wert::ausZahl(op == '+' ? a.alsDouble() + b.alsDouble() : a.alsDouble() - b.alsDouble());
  }
  if (op == '*') {
    if (r == 0) return Wert::ausGanz(mal(ai, bi));
    // Money times a whole number stays exact money; money times money falls through to double,
    // since its scale would be 10^8.
    if (a.art == A::Geld && rang(b.art) == 0) return Wert::ausGeld(mal(ai, bi));
    if (b.art == A::Geld && rang(a.art) == 0) return Wert::ausGeld(mal(ai, bi));
    return Wert::ausZahl(a.alsDouble() * b.alsDouble());
  }
  // '/': never a crash on zero; the result is empty
  const double n = b.alsDouble();
  // Division always yields a double; a zero divisor gives an empty value.
  if (n == 0.0) return {};
  return Wert::ausZahl(a.alsDouble() / n);
}

// A date beyond the calendar is empty, like any other impossible date.
Wert tageDazu(const Wert& datum, qint64 tage) {
  qint64 jd = 0;
  // datum.ganz is the Julian day, as fromJulianDay below shows; an overflowing sum gives an empty
  // value.
  if (__builtin_add_overflow(datum.ganz, tage, &jd)) return {};
  return Wert::ausDatum(QDate::fromJulianDay(jd));
}

// ---------- parser ----------

struct Token {
  // pos is the token's index in the source text, used for the fault position; a Feldname token's
  // text is the dataset and field joined by '\n'.
  enum Art { Ende, Zahl, Text, Name, Feldname, Op } art = Ende;
  QString text;
  int pos = 0;
};

class Parser {
 public:
  // Reading the first token here keeps m_tok the current lookahead for every parsing method; m_t
  // is held by reference, so the text must outlive the parser.
  Parser(const QString& t, const Aufloeser& a) : m_t(t), m_a(a) { weiter(); }

  std::unique_ptr<Knoten> ganz(QString& fehler) {
    auto k = oder();
    // A complete expression followed by more tokens is a fault.
    if (k && m_tok.art != Token::Ende) fail(QStringLiteral("unerwartetes „%1“").arg(m_tok.text));
    // Also catches faults the tokenizer recorded while still returning a usable token, such as an
    // unclosed quote.
    if (!m_fehler.isEmpty()) {
      fehler = m_fehler;
      return nullptr;
    }
    return k;
  }

 private:
  const QString& m_t;
  const Aufloeser& m_a;
  int m_pos = 0;
  Token m_tok;
  QString m_fehler;
  int m_tiefe = 0;

 public:
  int m_fehlerPos = -1;  // where the first fault was found

 private:

  // A damaged file must not exhaust the stack.
  struct Tiefe {
    Parser& p;
    // Only oder, nicht and vorzeichen take a Tiefe; every recursive path (brackets, NOT, unary
    // minus) passes through one of them, so the count bounds the recursion.
    explicit Tiefe(Parser& pp) : p(pp) { ++p.m_tiefe; }
    ~Tiefe() { --p.m_tiefe; }
    bool zuTief() const { return p.m_tiefe > 200; }
  };

  // Only the first fault's message and position are kept; returning nullptr lets callers write
  // return fail(...).
  std::unique_ptr<Knoten> fail(const QString& f) {
    if (m_fehler.isEmpty()) {
      m_fehler = f;
      m_fehlerPos = m_tok.pos;
    }
    return nullptr;
  }

  void weiter() {
    while (m_pos < m_t.size() && m_t[m_pos].isSpace()) ++m_pos;
    m_tok = Token();
    m_tok.pos = m_pos;
    if (m_pos >= m_t.size()) return;
    const QChar c = m_t[m_pos];
    if (c.isDigit()) {
      int s = m_pos;
      while (m_pos < m_t.size() && (m_t[m_pos].isDigit() || m_t[m_pos] == QLatin1Char('.'))) ++m_pos;
      m_tok = {Token::Zahl, m_t.mid(s, m_pos - s), s};
      return;
    }
    if (c == QLatin1Char('\'')) {
      QString s;
      ++m_pos;
      for (;;) {
        if (m_pos >= m_t.size()) {
          fail(QStringLiteral("Text ohne schließendes Hochkomma"));
          // An Ende token ends parsing at once; the recorded fault makes ganz return nullptr.
          m_tok = {Token::Ende, {}, m_pos};
          return;
        }
        if (m_t[m_pos] == QLatin1Char('\'')) {
          // A doubled quote inside a text stands for one quote: 'it''s' reads as it's.
          if (m_pos + 1 < m_t.size() && m_t[m_pos + 1] == QLatin1Char('\'')) {
            s += QLatin1Char('\'');
            m_pos += 2;
            continue;
          }
          ++m_pos;
          break;
        }
        s += m_t[m_pos++];
      }
      m_tok = {Token::Text, s, m_tok.pos};
      return;
    }
    if (c.isLetter() || c == QLatin1Char('_')) {
      int s = m_pos;
      while (m_pos < m_t.size() && (m_t[m_pos].isLetterOrNumber() || m_t[m_pos] == QLatin1Char('_'))) ++m_pos;
      const QString name = m_t.mid(s, m_pos - s);
      // Dataset."FIELD"
      if (m_pos + 1 < m_t.size() && m_t[m_pos] == QLatin1Char('.') && m_t[m_pos + 1] == QLatin1Char('"')) {
        const int e = m_t.indexOf(QLatin1Char('"'), m_pos + 2);
        if (e < 0) {
          fail(QStringLiteral("Feldname ohne schließendes Anführungszeichen"));
          // Jumping to the end makes the next token Ende, so parsing stops after the fault.
          m_pos = m_t.size();
          return;
        }
        m_tok = {Token::Feldname, name + QLatin1Char('\n') + m_t.mid(m_pos + 2, e - m_pos - 2), s};
        m_pos = e + 1;
        return;
      }
      m_tok = {Token::Name, name, s};
      return;
    }
    // Two-character operators are tried first so "<=" is not read as "<" followed by "=".
    static const QString zwei[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    for (const QString& z : zwei)
      if (m_t.mid(m_pos, 2) == z) {
        m_tok = {Token::Op, z, m_pos};
        m_pos += 2;
        return;
      }
    // The typographic ×, ÷ and − are mapped to *, / and - so the grammar only checks the ASCII
    // forms.
    if (QStringLiteral("+-*/=<>(),×÷−").contains(c)) {
      QString op(c);
      if (c == QChar(0xD7)) op = QStringLiteral("*");
      if (c == QChar(0xF7)) op = QStringLiteral("/");
      if (c == QChar(0x2212)) op = QStringLiteral("-");
      m_tok = {Token::Op, op, m_pos};
      ++m_pos;
      return;
    }
    fail(QStringLiteral("unbekanntes Zeichen „%1“").arg(c));
    // After an unknown character the rest of the text is skipped.
    m_pos = m_t.size();
  }

  bool istOp(const char* o) const { return m_tok.art == Token::Op && m_tok.text == QLatin1String(o); }
  bool istName(const char* n) const {
    // Keywords such as AND, OR and NOT match in any case.
    return m_tok.art == Token::Name && m_tok.text.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
  }
  bool erwarte(const char* o) {
    if (!istOp(o)) {
      fail(m_tok.art == Token::Ende ? QStringLiteral("„%1“ fehlt am Ende").arg(QLatin1String(o))
                                    : QStringLiteral("„%1“ erwartet statt „%2“").arg(QLatin1String(o), m_tok.text));
      return false;
    }
    weiter();
    return true;
  }

  // Every node that gets children passes here: a chain like 1+1+1+… or a AND b AND … grows
  // the tree without brackets, and evaluating or freeing it recurses as deep as it is high.
  std::unique_ptr<Knoten> gemessen(std::unique_ptr<Knoten> k) {
    // Height is one more than the tallest child: in 1+1+1 the inner sum has height 2, the outer 3.
    for (const Knoten* c : {k->a.get(), k->b.get(), k->c.get()})
      if (c) k->hoehe = std::max(k->hoehe, c->hoehe + 1);
    // A chain of 200 additions already exceeds the limit; the node and its subtree are dropped
    // with the fault.
    if (k->hoehe > HoechsteAusdruckstiefe)
      return fail(QStringLiteral("Ausdruck zu lang oder zu tief verschachtelt (höchstens %1 Stufen)").arg(HoechsteAusdruckstiefe));
    return k;
  }

  std::unique_ptr<Knoten> bin(char op, std::unique_ptr<Knoten> a, std::unique_ptr<Knoten> b) {
    auto k = std::make_unique<Knoten>();
    k->art = Knoten::Art::Binaer;
    k->op = op;
    k->a = std::move(a);
    k->b = std::move(b);
    return gemessen(std::move(k));
  }

  std::unique_ptr<Knoten> oder() {
    const Tiefe t(*this);
    if (t.zuTief()) return fail(QStringLiteral("Ausdruck zu tief verschachtelt"));
    auto l = und();
    while (l && istName("OR")) {
      weiter();
      auto r = und();
      // A null right side means a fault is already recorded deeper down.
      if (!r) return nullptr;
      l = bin('|', std::move(l), std::move(r));
    }
    return l;
  }
  std::unique_ptr<Knoten> und() {
    auto l = nicht();
    while (l && istName("AND")) {
      weiter();
      auto r = nicht();
      if (!r) return nullptr;
      l = bin('&', std::move(l), std::move(r));
    }
    return l;
  }
  // NOT binds looser than comparisons: NOT a = b is NOT (a = b).
  std::unique_ptr<Knoten> nicht() {
    const Tiefe t(*this);
    if (t.zuTief()) return fail(QStringLiteral("Ausdruck zu tief verschachtelt"));
    if (istName("NOT")) {
      weiter();
      auto a = nicht();
      if (!a) return nullptr;
      auto k = std::make_unique<Knoten>();
      k->art = Knoten::Art::Unaer;
      k->op = '!';
      k->a = std::move(a);
      return gemessen(std::move(k));
    }
    return vergleich();
  }
  // At most one comparison, not chained: in a < b < c the second "<" is left over and ganz reports
  // it.
  std::unique_ptr<Knoten> vergleich() {
    auto l = summe();
    if (!l) return nullptr;
    char op = 0;
    // Each operator becomes one char so auswerten can switch on it.
    if (istOp("=")) op = '=';
    else if (istOp("<>")) op = '#';
    else if (istOp("<")) op = '<';
    else if (istOp(">")) op = '>';
    else if (istOp("<=")) op = 'l';
    else if (istOp(">=")) op = 'g';
    if (!op) return l;
    weiter();
    auto r = summe();
    if (!r) return nullptr;
    return bin(op, std::move(l), std::move(r));
  }
  std::unique_ptr<Knoten> summe() {
    auto l = produkt();
    while (l && (istOp("+") || istOp("-"))) {
      // The token's text is "+" or "-" here, so its Latin-1 char is the operator code.
      const char op = m_tok.text[0].toLatin1();
      weiter();
      auto r = produkt();
      if (!r) return nullptr;
      l = bin(op, std::move(l), std::move(r));
    }
    return l;
  }
  std::unique_ptr<Knoten> produkt() {
    auto l = vorzeichen();
    while (l && (istOp("*") || istOp("/"))) {
      const char op = m_tok.text[0].toLatin1();
      weiter();
      auto r = vorzeichen();
      if (!r) return nullptr;
      l = bin(op, std::move(l), std::move(r));
    }
    return l;
  }
  // Unary minus binds tighter than * and /: -a*b is (-a)*b. There is no unary plus.
  std::unique_ptr<Knoten> vorzeichen() {
    const Tiefe t(*this);
    if (t.zuTief()) return fail(QStringLiteral("Ausdruck zu tief verschachtelt"));
    if (istOp("-")) {
      weiter();
      auto a = vorzeichen();
      if (!a) return nullptr;
      auto k = std::make_unique<Knoten>();
      k->art = Knoten::Art::Unaer;
      k->op = 'n';
      k->a = std::move(a);
      return gemessen(std::move(k));
    }
    return primaer();
  }

  bool bereich(Bereich& b) {
    if (istName("Gruppe")) b = Bereich::Gruppe;
    else if (istName("Seite")) b = Bereich::Seite;
    else if (istName("Bericht")) b = Bereich::Bericht;
    else {
      fail(QStringLiteral("Bereich „Gruppe“, „Seite“ oder „Bericht“ erwartet"));
      return false;
    }
    weiter();
    return true;
  }

  // The node is allocated up front and filled for whichever kind the token turns out to be.
  std::unique_ptr<Knoten> primaer() {
    auto k = std::make_unique<Knoten>();
    switch (m_tok.art) {
      case Token::Ende: return fail(QStringLiteral("Ausdruck unvollständig"));
      case Token::Zahl: {
        const QString z = m_tok.text;
        bool ok = false;
        // A literal with a dot becomes a double, read with '.' as decimal separator; without one
        // it must fit qint64, otherwise ok stays false.
        if (z.contains(QLatin1Char('.'))) {
          const double d = z.toDouble(&ok);
          k->konstante = Wert::ausZahl(d);
        } else {
          k->konstante = Wert::ausGanz(z.toLongLong(&ok));
        }
        if (!ok) return fail(QStringLiteral("ungültige Zahl „%1“").arg(z));
        weiter();
        return k;
      }
      case Token::Text:
        k->konstante = Wert::ausText(m_tok.text);
        weiter();
        return k;
      case Token::Feldname: {
        const QString ds = m_tok.text.section(QLatin1Char('\n'), 0, 0);
        const QString feld = m_tok.text.section(QLatin1Char('\n'), 1);
        QString f;
        k->art = Knoten::Art::Feld;
        // The resolver fills the dataset index and the slot; on failure its message becomes the
        // fault.
        if (!m_a.feld || !m_a.feld(ds, feld, k->datensatz, k->slot, f)) return fail(f);
        weiter();
        return k;
      }
      case Token::Op:
        // Brackets restart at oder, so each nesting level passes through a Tiefe.
        if (istOp("(")) {
          weiter();
          auto i = oder();
          if (!i || !erwarte(")")) return nullptr;
          return i;
        }
        return fail(QStringLiteral("unerwartetes „%1“").arg(m_tok.text));
      case Token::Name: break;
    }
    // Upper-casing makes function and system names match in any case.
    const QString name = m_tok.text.toUpper();
    if (name == QLatin1String("IIF")) {
      weiter();
      k->art = Knoten::Art::Iif;
      // IIF takes exactly three arguments; auswerten evaluates only the chosen branch.
      if (!erwarte("(") || !(k->a = oder()) || !erwarte(",") || !(k->b = oder()) || !erwarte(",") ||
          !(k->c = oder()) || !erwarte(")"))
        return nullptr;
      return gemessen(std::move(k));
    }
    static const std::pair<const char*, AggArt> aggs[] = {{"SUM", AggArt::Summe},     {"COUNT", AggArt::Anzahl},
                                                          {"MIN", AggArt::Minimum},   {"MAX", AggArt::Maximum},
                                                          {"LAUFSUMME", AggArt::Laufsumme}};
    for (const auto& [n, art] : aggs) {
      if (name != QLatin1String(n)) continue;
      weiter();
      k->art = Knoten::Art::Aggregat;
      k->agg = art;
      if (!erwarte("(")) return nullptr;
      if (art == AggArt::Anzahl) {
        // COUNT(), COUNT(scope) or COUNT(expr[, scope])
        if (!istOp(")")) {
          // A scope keyword as the first argument is taken as the scope, giving COUNT(Gruppe)
          // rather than an expression.
          if (istName("Gruppe") || istName("Seite") || istName("Bericht")) {
            if (!bereich(k->bereich)) return nullptr;
          } else {
            if (!(k->a = oder())) return nullptr;
            if (istOp(",")) {
              weiter();
              if (!bereich(k->bereich)) return nullptr;
            }
          }
        }
      } else {
        if (!(k->a = oder())) return nullptr;
        if (istOp(",")) {
          weiter();
          if (!bereich(k->bereich)) return nullptr;
        }
      }
      if (!erwarte(")")) return nullptr;
      if (enthaeltAggregat(k->a.get())) return fail(QStringLiteral("Aggregat in einem Aggregat"));
      // The height check runs before registering, so a refused aggregate never reaches the
      // resolver.
      if (!(k = gemessen(std::move(k)))) return nullptr;
      // Without an aggregate callback the slot stays -1.
      k->slot = m_a.aggregat ? m_a.aggregat(*k) : -1;
      return k;
    }
    static const std::pair<const char*, System> sys[] = {
        {"SEITE", System::Seite}, {"SEITEN", System::Seiten}, {"DATUM", System::Datum},
        {"ZEIT", System::Zeit},   {"FORTSETZUNG", System::Fortsetzung}, {"ZEILE", System::Zeile}};
    // System values are bare names with no brackets.
    for (const auto& [n, s] : sys) {
      if (name != QLatin1String(n)) continue;
      k->art = Knoten::Art::System;
      k->system = s;
      weiter();
      return k;
    }
    if (name == QLatin1String("TRUE") || name == QLatin1String("FALSE")) {
      k->konstante = Wert::ausBool(name == QLatin1String("TRUE"));
      weiter();
      return k;
    }
    // A name followed directly by a dot, as in Kunden.NAME, gets a hint about the quoted field
    // form.
    if (m_tok.text.size() > 0 && m_pos < m_t.size() && m_t[m_pos] == QLatin1Char('.'))
      return fail(QStringLiteral("Feldname muss in Anführungszeichen stehen: %1.\"FELD\"").arg(m_tok.text));
    return fail(QStringLiteral("unbekannter Name „%1“").arg(m_tok.text));
  }

  // Recursion here is bounded by the tree's height, which gemessen limits.
  static bool enthaeltAggregat(const Knoten* k) {
    if (!k) return false;
    if (k->art == Knoten::Art::Aggregat) return true;
    return enthaeltAggregat(k->a.get()) || enthaeltAggregat(k->b.get()) || enthaeltAggregat(k->c.get());
  }
};

}  // namespace

// ---------- public ----------

Ueberlauf::Ueberlauf() : std::range_error("Ein Betrag oder eine Zahl im Bericht ist zu groß für eine genaue Rechnung.") {}

std::unique_ptr<Knoten> parsen(const QString& text, const Aufloeser& aufloeser, QString& fehler) {
  return parsen(text, aufloeser, fehler, nullptr);
}

std::unique_ptr<Knoten> parsen(const QString& text, const Aufloeser& aufloeser, QString& fehler, int* position) {
  if (position) *position = -1;
  // Empty or whitespace-only text is a fault at position 0.
  if (text.trimmed().isEmpty()) {
    fehler = QStringLiteral("leerer Ausdruck");
    if (position) *position = 0;
    return nullptr;
  }
  Parser p(text, aufloeser);
  auto k = p.ganz(fehler);
  // Clamped so a caller always gets an index of at least 0 when parsing failed.
  if (!k && position) *position = std::max(0, p.m_fehlerPos);
  return k;
}

// Empty is false, text is true when not empty, a double when non-zero, and every other kind when
// its ganz is non-zero.
bool wahr(const Wert& w) {
  switch (w.art) {
    case A::Leer: return false;
    case A::Text: return !w.text.isEmpty();
    case A::Zahl: return w.zahl != 0.0;
    default: return w.ganz != 0;
  }
}

QString alsText(const Wert& w) {
  switch (w.art) {
    case A::Leer: return {};
    case A::Text: return w.text;
    case A::Ganz: return QString::number(w.ganz);
    case A::Bool: return w.ganz ? QStringLiteral("ja") : QStringLiteral("nein");
    // Money is rounded half to even to cents: 123455 (12,3455) gives 1235, printed "12,35".
    case A::Geld: return festkomma(teileHalbGerade(w.ganz, 100), 2, true);
    case A::Zahl: {
      // Up to 15 significant digits, with the decimal point shown as a comma.
      QString s = QString::number(w.zahl, 'g', 15);
      s.replace(QLatin1Char('.'), QLatin1Char(','));
      return s;
    }
    case A::Datum: return tagMonatJahr(w.datum());
    case A::Zeit: return w.zeit().toString(QStringLiteral("hh:mm"));
  }
  return {};
}

Wert addieren(const Wert& a, const Wert& b) {
  // Empty is the identity for addition, so a total over rows with gaps keeps the filled values.
  if (a.istLeer()) return b;
  if (b.istLeer()) return a;
  // Text on either side concatenates display texts: 'Nr ' + 5 gives "Nr 5".
  if (a.art == A::Text || b.art == A::Text) return Wert::ausText(alsText(a) + alsText(b));
  if (a.art == A::Datum && rang(b.art) == 0) return tageDazu(a, b.ganz);
  return numerisch(a, b, '+');
}

int vergleichen(const Wert& a, const Wert& b) {
  auto sgn = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  // Empty counts as a number (0) when compared with numbers.
  const bool an = a.istZahlartig() || a.istLeer(), bn = b.istZahlartig() || b.istLeer();
  if (a.istLeer() && b.istLeer()) return 0;
  if (an && bn) {
    const int r = std::max(rang(a.art), rang(b.art));
    if (r <= 1) {
      // 128 bits: a whole number scaled to ten-thousandths must not wrap
      const __int128 x = a.art == A::Geld ? a.ganz : (a.istLeer() ? 0 : __int128(a.ganz) * (r == 1 ? 10000 : 1));
      const __int128 y = b.art == A::Geld ? b.ganz : (b.istLeer() ? 0 : __int128(b.ganz) * (r == 1 ? 10000 : 1));
      return sgn(x, y);
    }
    return sgn(a.alsDouble(), b.alsDouble());
  }
  // Two dates or two times compare by their stored whole number.
  if (a.art == b.art && (a.art == A::Datum || a.art == A::Zeit)) return sgn(a.ganz, b.ganz);
  // All other pairs compare as display text, case-sensitively.
  const int c = QString::compare(alsText(a), alsText(b), Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Wert auswerten(const Knoten& k, const Kontext& ctx) {
  switch (k.art) {
    case Knoten::Art::Konstante: return k.konstante;
    case Knoten::Art::Feld: return ctx.feld(k.datensatz, k.slot);
    case Knoten::Art::System: return ctx.system(k.system);
    case Knoten::Art::Aggregat: return ctx.aggregat(k.slot);
    // Only the chosen branch is evaluated, so the other may hold a value that would overflow.
    case Knoten::Art::Iif: return wahr(auswerten(*k.a, ctx)) ? auswerten(*k.b, ctx) : auswerten(*k.c, ctx);
    case Knoten::Art::Unaer: {
      const Wert a = auswerten(*k.a, ctx);
      if (k.op == '!') return Wert::ausBool(!wahr(a));
      // Negating empty stays empty.
      if (a.istLeer()) return a;
      switch (a.art) {
        // Negating the most negative whole number overflows, so minus throws Ueberlauf.
        case A::Ganz: return Wert::ausGanz(minus(0, a.ganz));
        case A::Geld: return Wert::ausGeld(minus(0, a.ganz));
        case A::Zahl: return Wert::ausZahl(-a.zahl);
        default: return Wert::ausZahl(-a.alsDouble());
      }
    }
    case Knoten::Art::Binaer: {
      // AND and OR evaluate the right side only when the left does not decide the result.
      if (k.op == '&') return Wert::ausBool(wahr(auswerten(*k.a, ctx)) && wahr(auswerten(*k.b, ctx)));
      if (k.op == '|') return Wert::ausBool(wahr(auswerten(*k.a, ctx)) || wahr(auswerten(*k.b, ctx)));
      const Wert a = auswerten(*k.a, ctx), b = auswerten(*k.b, ctx);
      switch (k.op) {
        case '+': return addieren(a, b);
        case '-':
          if (a.art == A::Datum && b.art == A::Datum) return Wert::ausGanz(a.ganz - b.ganz);
          // The most negative count cannot be negated, so that case gives an empty date.
          if (a.art == A::Datum && rang(b.art) == 0) return b.ganz == std::numeric_limits<qint64>::min() ? Wert() : tageDazu(a, -b.ganz);
          // Both empty stays empty; one empty side counts as 0 in numerisch.
          if (a.istLeer() && b.istLeer()) return {};
          return numerisch(a, b, '-');
        case '*':
        case '/':
          if (a.istLeer() && b.istLeer()) return {};
          return numerisch(a, b, k.op);
        case '=': return Wert::ausBool(vergleichen(a, b) == 0);
        case '#': return Wert::ausBool(vergleichen(a, b) != 0);
        case '<': return Wert::ausBool(vergleichen(a, b) < 0);
        case '>': return Wert::ausBool(vergleichen(a, b) > 0);
        case 'l': return Wert::ausBool(vergleichen(a, b) <= 0);
        case 'g': return Wert::ausBool(vergleichen(a, b) >= 0);
        default: return {};
      }
    }
  }
  return {};
}

bool formatGueltig(const QString& format) {
  // An empty format is valid and means alsText().
  return format.isEmpty() || zahlformat(format).gueltig || !qtDatumsformat(format).isEmpty() ||
         !qtZeitformat(format).isEmpty();
}

QString formatieren(const Wert& w, const QString& format, bool leerBeiNull) {
  if (w.istLeer()) return {};
  // Zero suppression is checked before formatting.
  if (leerBeiNull && w.istZahlartig() && (w.art == A::Zahl ? w.zahl == 0.0 : w.ganz == 0)) return {};
  if (format.isEmpty()) return alsText(w);
  if (const Zahlformat z = zahlformat(format); z.gueltig) {
    if (const auto m = mantisse(w, z.dezimalen)) {
      // Also empty when the value rounds to zero: 0.004 with "0,00" gives mantissa 0.
      if (leerBeiNull && *m == 0) return {};
      return festkomma(*m, z.dezimalen, z.gruppieren);
    }
    // Values with no mantissa, such as text, dates or an overflowing scale, keep their default
    // display.
    return alsText(w);
  }
  if (w.art == A::Datum) {
    const QString q = qtDatumsformat(format);
    // The common date format takes the hand-written path instead of QDate::toString.
    if (q == QLatin1String("dd.MM.yyyy")) return tagMonatJahr(w.datum());
    return q.isEmpty() ? alsText(w) : w.datum().toString(q);
  }
  if (w.art == A::Zeit) {
    const QString q = qtZeitformat(format);
    return q.isEmpty() ? alsText(w) : w.zeit().toString(q);
  }
  return alsText(w);
}

}  // namespace zv::bericht
