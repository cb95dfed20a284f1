/*
 * Converts doubles, dates and times to and from the program's German display texts and the
 * database's ISO texts. Every display number goes through formatZahl; the amount, signed and
 * currency forms are fixed calls of it. Parsing accepts only the plain comma form and d.m.yyyy,
 * and gives nullopt instead of a partial value. The database forms are built and read by hand for
 * the usual fixed-width text, and fall back to Qt's ISO conversions otherwise.
 */
#include "common/Formate.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace zv {

// Each scales, rounds with std::nearbyint (half to even under the default rounding mode) and,
// except inCent, scales back; inCent keeps whole cents as an integer so amounts compare exactly.
double rundeCent(double wert) { return std::nearbyint(wert * 100.0) / 100.0; }
double rundeVierStellen(double wert) { return std::nearbyint(wert * 10000.0) / 10000.0; }
qint64 inCent(double wert) { return static_cast<qint64>(std::nearbyint(wert * 100.0)); }

QString formatZahl(double wert, int nachkomma, bool tausenderpunkt) {
  // Rounded first so the sign test below sees the shown value: -0,004 with two decimals rounds to
  // -0, which is not below zero, so it prints "0,00", never "-0,00".
  const double gerundet = std::nearbyint(wert * std::pow(10.0, nachkomma)) / std::pow(10.0, nachkomma);
  // Formatted from the absolute value, so the minus is added once, after grouping, and never lands
  // among the digits.
  QString text = QString::number(std::fabs(gerundet), 'f', nachkomma);
  QString ganz = text, rest;
  const int punkt = text.indexOf(QLatin1Char('.'));
  if (punkt >= 0) {
    ganz = text.left(punkt);
    rest = text.mid(punkt + 1);
  }
  if (tausenderpunkt)
    for (int i = ganz.size() - 3; i > 0; i -= 3) ganz.insert(i, QLatin1Char('.'));
  QString out = ganz;
  if (nachkomma > 0) out += QLatin1Char(',') + rest;
  const bool negativ = gerundet < 0;
  return negativ ? QLatin1Char('-') + out : out;
}

QString formatBetrag(double wert) { return formatZahl(wert, 2, true); }

QString formatBetragVorzeichen(double wert) {
  const QString t = formatZahl(wert, 2, true);
  // Zero and positive values get a plus, so 0 gives "+0,00".
  return t.startsWith(QLatin1Char('-')) ? t : QLatin1Char('+') + t;
}

QString formatWaehrung(double wert) { return formatBetrag(wert) + QStringLiteral(" €"); }

std::optional<double> parseZahl(const QString& text) {
  // "12", "12,", ",5" and "-3,25" match; "1.234,5" and "1e3" do not and give nullopt.
  static const QRegularExpression muster(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
  const QString t = text.trimmed();
  if (!muster.match(t).hasMatch()) return std::nullopt;
  QString c = t;
  c.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = c.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString formatDatum(const QDate& datum) {
  return datum.isValid() ? datum.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString formatZeit(const QTime& zeit) {
  return zeit.isValid() ? zeit.toString(QStringLiteral("hh:mm")) : QString();
}

std::optional<QDate> parseDatum(const QString& text) {
  static const QRegularExpression muster(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
  const auto m = muster.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  // QDate itself checks day and month: "31.02.2024" matches the pattern but is no valid date, so
  // nullopt.
  const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  if (!d.isValid()) return std::nullopt;
  return d;
}

QString datumDb(const QDate& d) {
  int j = 0, m = 0, t = 0;
  d.getDate(&j, &m, &t);
  // Only years 1000 to 9999 take the digit-by-digit path; other years use Qt's ISO form, and an
  // invalid date yields empty.
  if (j < 1000 || j > 9999) return d.isValid() ? d.toString(Qt::ISODate) : QString();
  const char16_t z[10] = {char16_t(u'0' + j / 1000),     char16_t(u'0' + j / 100 % 10), char16_t(u'0' + j / 10 % 10),
                          char16_t(u'0' + j % 10),       u'-',                          char16_t(u'0' + m / 10),
                          char16_t(u'0' + m % 10),       u'-',                          char16_t(u'0' + t / 10),
                          char16_t(u'0' + t % 10)};
  return QString(reinterpret_cast<const QChar*>(z), 10);
}
QDate datumAusDb(const QString& s) { return s.isEmpty() ? QDate() : QDate::fromString(s, Qt::ISODate); }

namespace {
// The number written by the digits s[von, bis), or -1 when one is no digit.
int ziffern(std::string_view s, size_t von, size_t bis) {
  int n = 0;
  for (size_t i = von; i < bis; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    n = n * 10 + (s[i] - '0');
  }
  return n;
}
}  // namespace

QDate datumAusDb(std::string_view s) {
  // Exactly ten bytes with dashes at 4 and 7; QDate then checks the values, so "2024-13-01" gives
  // an invalid date directly, while a year below 1000 or any other shape goes through the QString
  // parse.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
    const int j = ziffern(s, 0, 4), m = ziffern(s, 5, 7), t = ziffern(s, 8, 10);
    if (j >= 1000 && m >= 0 && t >= 0) return QDate(j, m, t);
  }
  return datumAusDb(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
}
QString zeitDb(const QTime& t) {
  if (!t.isValid()) return {};
  const int h = t.hour(), m = t.minute(), s = t.second();
  const char16_t z[8] = {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':', char16_t(u'0' + m / 10),
                         char16_t(u'0' + m % 10), u':', char16_t(u'0' + s / 10), char16_t(u'0' + s % 10)};
  return QString(reinterpret_cast<const QChar*>(z), 8);
}
QTime zeitAusDb(std::string_view s) {
  // Same scheme for "HH:mm:ss": a misplaced colon or a non-digit falls back to the QString parse,
  // while "25:00:00" gives an invalid QTime directly.
  if (s.size() == 8 && s[2] == ':' && s[5] == ':') {
    const int h = ziffern(s, 0, 2), m = ziffern(s, 3, 5), sek = ziffern(s, 6, 8);
    if (h >= 0 && m >= 0 && sek >= 0) return QTime(h, m, sek);
  }
  return zeitAusDb(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
}
QTime zeitAusDb(const QString& s) {
  return s.isEmpty() ? QTime() : QTime::fromString(s, QStringLiteral("HH:mm:ss"));
}

}  // namespace zv
