#include "backup/Sicherungsformat.h"

#include "accounts/Eroeffnung.h"
#include "common/Formate.h"

#include <QDateTime>
#include <vector>
#include <cmath>
#include <random>

namespace zv::sicherung {

QString betragText(Geld betrag) { return kurzeZahl(rundeCent(betrag.toDouble())); }

QString anteilText(float anteil) { return kurzeZahl(std::nearbyint(double(anteil) * 100.0) / 100.0); }

QString gleitzahlText(float wert) {
  QString t = QString::number(static_cast<double>(wert), 'g', 15);
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  return t;
}

QString datumImmer(const QDate& d) { return formatDatum(d.isValid() ? d : Nulldatum); }

QString datumBedingt(const QDate& d) { return d.isValid() && d > Nulldatum ? formatDatum(d) : QString(); }

QString zeitBedingt(const QDate& d, const QTime& t) {
  if (!d.isValid() || d <= Nulldatum) return {};
  return formatZeit(t.isValid() ? t : QTime(0, 0));
}

namespace {

// The substitution table: each character of the set gets a distinct code from 100 to
// 860, so that code + offset (at most 102) + 3·r (at most 27) stays three-digit.
// Changing the set, its order, the schedule or the addend makes old backups unreadable.
const QString& zeichensatz() {
  static const QString z = [] {
    QString s;
    for (char16_t c = 32; c < 127; ++c) s.append(QChar(c));
    s += QStringLiteral("äöüÄÖÜß€§°²³µ\t\r\n");
    return s;
  }();
  return z;
}

int codeFuer(int index) { return 100 + (index * 37) % 761; }

// Code of a character, -1 outside the table; indexed by UTF-16 unit.
const std::vector<int>& codes() {
  static const std::vector<int> v = [] {
    std::vector<int> t(0x2200, -1);
    for (int i = 0; i < zeichensatz().size(); ++i) t[zeichensatz()[i].unicode()] = codeFuer(i);
    return t;
  }();
  return v;
}

int codeVon(QChar c) { return c.unicode() < codes().size() ? codes()[c.unicode()] : -1; }

// Character of a code, a null QChar for codes outside the table.
const std::vector<QChar>& zeichen() {
  static const std::vector<QChar> v = [] {
    std::vector<QChar> t(1000);
    for (int i = 0; i < zeichensatz().size(); ++i) t[codeFuer(i)] = zeichensatz()[i];
    return t;
  }();
  return v;
}

constexpr int Zuschlag = 3;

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
  static const Scheibe plan[6] = {{0, 1}, {2, -1}, {1, 2}, {3, -1}, {0, -1}, {2, 3}};
  const Scheibe s = j >= 1 && j <= 6 ? plan[j - 1] : Scheibe{1, -1};
  const int wert = s.b < 0 ? ziffer(nummer, s.a) : ziffer(nummer, s.a) * 10 + ziffer(nummer, s.b);
  return wert + Zuschlag;
}

}  // namespace

Zufall zufallAusUhr() {
  return [] {
    static std::mt19937 gen(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    return static_cast<int>(gen() % 9);
  };
}

QString Verschluessel(const QString& wert, const QString& vereinsnummer, const Zufall& zufall) {
  QString aus(wert.size() * 4, Qt::Uninitialized);
  QChar* p = aus.data();
  int r = wert.isEmpty() ? 0 : zufall();
  for (int i = 0; i < wert.size(); ++i) {
    if (++r > 9) r = 1;
    const int code = codeVon(wert[i]);
    if (code < 0) {
      *p++ = QLatin1Char('X');
      *p++ = wert[i];
      *p++ = QLatin1Char('X');
      *p++ = QLatin1Char('X');
    } else {
      const int n = code + versatz(vereinsnummer, i + 1) + 3 * r;
      *p++ = QLatin1Char(char('0' + r));
      *p++ = QLatin1Char(char('0' + n / 100));
      *p++ = QLatin1Char(char('0' + n / 10 % 10));
      *p++ = QLatin1Char(char('0' + n % 10));
    }
  }
  return aus;
}

Entschluesselt Entschluessel(const QString& feld, const QString& vereinsnummer) {
  Entschluesselt e;
  e.exakt = feld.size() % 4 == 0;
  int j = 0;
  for (int p = 0; p < feld.size() - 1; p += 4) {
    ++j;
    if (feld[p] == QLatin1Char('X')) {
      if (p + 1 < feld.size()) e.text += feld[p + 1];
      if (p + 3 >= feld.size() || feld[p + 2] != QLatin1Char('X') || feld[p + 3] != QLatin1Char('X'))
        e.exakt = false;
      continue;
    }
    auto ziffer = [&](int i) {
      return i < feld.size() && feld[i] >= QLatin1Char('0') && feld[i] <= QLatin1Char('9') ? feld[i].unicode() - '0'
                                                                                            : -1;
    };
    const int r = ziffer(p), a = ziffer(p + 1), b = ziffer(p + 2), c = ziffer(p + 3);
    if (r < 1 || a < 0 || b < 0 || c < 0) {
      e.ok = false;
      e.exakt = false;
      return e;
    }
    const int code = a * 100 + b * 10 + c - versatz(vereinsnummer, j) - 3 * r;
    if (code >= 0 && code < int(zeichen().size()) && !zeichen()[code].isNull())
      e.text += zeichen()[code];
    else
      e.exakt = false;
  }
  return e;
}

}  // namespace zv::sicherung
