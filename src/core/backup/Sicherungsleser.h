#pragma once
// Reading a backup file's lines exactly as the writer produces them: the file as slices of its
// bytes, its sections, and one data line decoded field by field. Anything the writer would not
// have written refuses the file.
#include "backup/Sicherungsformat.h"
#include "common/Codec1252.h"
#include "data/Zeilen.h"

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zv::sicherung {

inline const QString KeineSicherung = QStringLiteral(
    "Datei kann nicht geladen werden.\rBei der ausgewählten Datei handelt es sich um keine Sicherungsdatei des QEL "
    "Belvoros.");

struct Lesefehler : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The lines of a file as slices of its bytes (Windows-1252, a byte a character), split as
// splitLines splits its text: nothing is decoded that the restore does not use.
class Rohzeilen {
 public:
  bool lesen(const QString& pfad, QString& fehler) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
      fehler = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden: %2").arg(pfad, f.errorString());
      return false;
    }
    m_daten = f.readAll();
    const char* const anfang = m_daten.constData();
    const char* const ende = anfang + m_daten.size();
    for (const char* p = anfang; p < ende;) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(ende - p)));
      const char* zeilenende = lf ? lf : ende;
      qsizetype laenge = zeilenende - p;
      if (laenge > 0 && p[laenge - 1] == '\r') --laenge;
      m_zeilen.emplace_back(p, laenge);
      p = zeilenende + 1;
    }
    return true;
  }
  int size() const { return int(m_zeilen.size()); }
  QByteArrayView operator[](int i) const { return m_zeilen[size_t(i)]; }
  QString text(int i) const { return fromCp1252(m_zeilen[size_t(i)].toByteArray()); }
  int indexOf(QByteArrayView zeile) const {
    for (int i = 0; i < size(); ++i)
      if ((*this)[i] == zeile) return i;
    return -1;
  }

 private:
  QByteArray m_daten;
  std::vector<QByteArrayView> m_zeilen;
};

// The data lines of one section "<name> <year>", up to the next line that begins with the name.
inline QList<int> abschnitt(const Rohzeilen& zeilen, int ab, const QString& name, int jahr) {
  const QString kopf = name + QLatin1Char(' ') + QString::number(jahr);
  const QByteArray kopfRoh = toCp1252(kopf), nameRoh = toCp1252(name);
  int i = ab;
  while (i < zeilen.size() && zeilen[i] != kopfRoh) ++i;
  if (i >= zeilen.size())
    throw Lesefehler(QStringLiteral("Der Abschnitt \"%1\" fehlt.").arg(kopf).toStdString());
  QList<int> nummern;
  for (++i; i < zeilen.size() && !zeilen[i].startsWith(nameRoh); ++i) nummern << i;
  if (i >= zeilen.size())
    throw Lesefehler(QStringLiteral("Die Datei endet im Abschnitt \"%1\".").arg(kopf).toStdString());
  return nummern;
}

inline QString anzahlFelder(qsizetype n) {
  if (n == 0) return QStringLiteral("kein Feld");
  if (n == 1) return QStringLiteral("ein Feld");
  return QStringLiteral("%1 Felder").arg(n);
}

// One data line, taken only when it is exactly what the writer produces: the section's
// number of fields, each ended by the separator, every value decodable and of its kind.
// Anything else (two lines run together, a cut line, a damaged unit) refuses the file.
class Leser {
 public:
  Leser(const Rohzeilen& zeilen, int nr, int anzahl, const QString& art, const Vereinsschluessel& verein)
      : m_nr(nr) {
    const QByteArrayView zeile = zeilen[nr];
    QVarLengthArray<QByteArrayView, 40> f;
    qsizetype anfang = 0;
    for (qsizetype i; (i = zeile.indexOf(Trenner.toLatin1(), anfang)) >= 0; anfang = i + 1)
      f.append(zeile.sliced(anfang, i - anfang));
    if (f.size() != anzahl)
      throw Lesefehler(QStringLiteral("Zeile %1 hat %2, eine %3 hat %4.")
                           .arg(nr + 1)
                           .arg(anzahlFelder(f.size()), art)
                           .arg(anzahl)
                           .toStdString());
    if (anfang < zeile.size())
      throw Lesefehler(
          QStringLiteral("Zeile %1 hat Text nach dem letzten Trennzeichen \"|\".").arg(nr + 1).toStdString());
    // All values decoded into one text, each a slice of it.
    m_text.reserve(zeile.size() / 4);
    for (int i = 0; i < anzahl; ++i) {
      const qsizetype anfang = m_text.size();
      if (!exaktEntschluesselnNach(m_text, f[i], verein)) fehler(i + 1, QStringLiteral("unlesbar"));
      m_grenzen.append({anfang, m_text.size() - anfang});
    }
  }
  QString text() { return naechster().toString(); }
  // A value the database requires: an empty one is a damaged line, not a failed write.
  QString pflichttext() {
    const QStringView t = naechster();
    if (t.isEmpty()) fehler(m_pos, QStringLiteral("leer"));
    return t.toString();
  }
  // The same text as `vorige` shares it: names and account captions repeat from row to row.
  QString text(QString& vorige) {
    const QStringView t = naechster();
    if (t != vorige || t.isNull() != vorige.isNull()) vorige = t.toString();
    return vorige;
  }
  qint64 zahl(qint64 kleinste = std::numeric_limits<int>::min(), qint64 groesste = std::numeric_limits<int>::max()) {
    const QStringView t = naechster();
    // -?[0-9]{1,18}
    const qsizetype vorzeichen = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype stellen = t.size() - vorzeichen;
    bool ok = stellen >= 1 && stellen <= 18 && nurZiffern(t.sliced(vorzeichen));
    qint64 z = 0;
    if (ok)
      for (qsizetype i = vorzeichen; i < t.size(); ++i) z = z * 10 + (t[i].unicode() - u'0');
    if (vorzeichen) z = -z;
    if (!ok || z < kleinste || z > groesste) fehler(m_pos, QStringLiteral("keine gültige Zahl"));
    return z;
  }
  qint64 schluessel() { return zahl(0, std::numeric_limits<qint64>::max()); }
  Geld betrag() {
    // At most what a DECIMAL(14,4) column holds: -?[0-9]{1,10}(,[0-9]{1,4})?
    const QStringView t = naechster();
    const bool minus = t.startsWith(QLatin1Char('-'));
    const auto z = festkomma(t.sliced(minus ? 1 : 0), 10);
    if (!z) fehler(m_pos, QStringLiteral("kein gültiger Betrag"));
    return Geld::ausRoh(minus ? -*z : *z);
  }
  float anteil() {
    // [0-9]{1,3}(,[0-9]{1,4})?, at most 100
    const auto z = festkomma(naechster(), 3);
    if (!z || *z > 100 * 10000) fehler(m_pos, QStringLiteral("kein gültiger Anteil"));
    return static_cast<float>(double(*z) / 10000.0);
  }
  QDate datum() {
    const QStringView t = naechster();
    if (t.isEmpty()) return {};
    // dd.MM.yyyy, exactly as written
    QDate d;
    if (t.size() == 10 && t[2] == QLatin1Char('.') && t[5] == QLatin1Char('.') && nurZiffern(t.first(2)) &&
        nurZiffern(t.sliced(3, 2)) && nurZiffern(t.sliced(6)))
      d = QDate(wert(t, 6, 4), wert(t, 3, 2), wert(t, 0, 2));
    if (!d.isValid()) fehler(m_pos, QStringLiteral("kein gültiges Datum"));
    return d;
  }
  QTime zeit() {
    const QStringView t = naechster();
    if (t.isEmpty()) return {};
    // hh:mm
    QTime z;
    if (t.size() == 5 && t[2] == QLatin1Char(':') && nurZiffern(t.first(2)) && nurZiffern(t.sliced(3)))
      z = QTime(wert(t, 0, 2), wert(t, 3, 2));
    if (!z.isValid()) fehler(m_pos, QStringLiteral("keine gültige Uhrzeit"));
    return z;
  }

 private:
  QStringView naechster() {
    const int i = m_pos++;
    return i < m_grenzen.size() ? QStringView(m_text).sliced(m_grenzen[i].first, m_grenzen[i].second) : QStringView();
  }
  static bool nurZiffern(QStringView t) {
    for (QChar c : t)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !t.isEmpty();
  }
  static int wert(QStringView t, int ab, int stellen) {
    int n = 0;
    for (int i = ab; i < ab + stellen; ++i) n = n * 10 + (t[i].unicode() - u'0');
    return n;
  }
  // "<1..ganz digits>[,<1..4 digits>]" in ten-thousandths.
  static std::optional<qint64> festkomma(QStringView t, int ganz) {
    const qsizetype komma = t.indexOf(QLatin1Char(','));
    const QStringView vorne = komma < 0 ? t : t.first(komma);
    const QStringView hinten = komma < 0 ? QStringView() : t.sliced(komma + 1);
    if (vorne.size() > ganz || !nurZiffern(vorne)) return std::nullopt;
    if (komma >= 0 && (hinten.size() > 4 || !nurZiffern(hinten))) return std::nullopt;
    qint64 z = 0;
    for (QChar c : vorne) z = z * 10 + (c.unicode() - u'0');
    int bruch = 0;
    for (qsizetype i = 0; i < 4; ++i) bruch = bruch * 10 + (i < hinten.size() ? hinten[i].unicode() - u'0' : 0);
    return z * 10000 + bruch;
  }
  [[noreturn]] void fehler(int feld, const QString& was) const {
    throw Lesefehler(QStringLiteral("In Zeile %1 ist Feld %2 %3.").arg(m_nr + 1).arg(feld).arg(was).toStdString());
  }
  int m_nr;
  int m_pos = 0;
  QString m_text;
  QVarLengthArray<std::pair<qsizetype, qsizetype>, 40> m_grenzen;
};

// The fields of a data line, still scrambled.
inline QStringList felder(const QString& zeile) {
  QStringList f = zeile.split(Trenner);
  if (!f.isEmpty()) f.removeLast();  // the text after the last separator
  return f;
}

}  // namespace zv::sicherung
