#include "backup/Sicherungsformat.h"

#include "accounts/Eroeffnung.h"
#include "common/Formate.h"

#include <QDateTime>
#include <QHash>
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

const QHash<QChar, int>& codes() {
  static const QHash<QChar, int> h = [] {
    QHash<QChar, int> m;
    for (int i = 0; i < zeichensatz().size(); ++i) m.insert(zeichensatz()[i], codeFuer(i));
    return m;
  }();
  return h;
}

const QHash<int, QChar>& zeichen() {
  static const QHash<int, QChar> h = [] {
    QHash<int, QChar> m;
    for (auto it = codes().cbegin(); it != codes().cend(); ++it) m.insert(it.value(), it.key());
    return m;
  }();
  return h;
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
    std::mt19937 gen(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    return static_cast<int>(gen() % 9);
  };
}

QString Verschluessel(const QString& wert, const QString& vereinsnummer, const Zufall& zufall) {
  QString aus;
  aus.reserve(wert.size() * 4);
  int r = zufall();
  for (int i = 0; i < wert.size(); ++i) {
    if (++r > 9) r = 1;
    const auto it = codes().constFind(wert[i]);
    if (it == codes().cend()) {
      aus += QLatin1Char('X');
      aus += wert[i];
      aus += QStringLiteral("XX");
    } else {
      aus += QString::number(r);
      aus += QString::number(it.value() + versatz(vereinsnummer, i + 1) + 3 * r);
    }
  }
  return aus;
}

Entschluesselt Entschluessel(const QString& feld, const QString& vereinsnummer) {
  Entschluesselt e;
  int j = 0;
  for (int p = 0; p < feld.size() - 1; p += 4) {
    ++j;
    if (feld[p] == QLatin1Char('X')) {
      if (p + 1 < feld.size()) e.text += feld[p + 1];
      continue;
    }
    bool okR = false, okN = false;
    const int r = feld.mid(p, 1).toInt(&okR);
    const QString n3 = feld.mid(p + 1, 3);
    const int n = n3.toInt(&okN);
    if (!okR || !okN || n3.size() != 3 || r < 1) {
      e.ok = false;
      return e;
    }
    const auto c = zeichen().constFind(n - versatz(vereinsnummer, j) - 3 * r);
    if (c != zeichen().cend()) e.text += c.value();
  }
  return e;
}

}  // namespace zv::sicherung
