/*
 * Keeps the grouped rows of a club-year's readings as one blob in QELZV_JAHRESSTAND.GRUPPENSUMMEN:
 * a format marker, an entry count, then for each entry its key and its rows still serialised.
 * lesen fetches the blob and decodes only the entry whose key matches. merken reads the same list,
 * drops any entry with the new key, puts the new entry first, trims the list and writes it back.
 * Any failed check while reading gives no rows instead of an error, so a damaged list only means
 * the year is read again.
 */
#include "reports/Gruppenspeicher.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDataStream>
#include <QIODevice>
#include <QList>

namespace zv::berichte::gruppenspeicher {
namespace {

constexpr quint32 Kennung = 0x5a475331;  // format of the stored list

struct Eintrag {
  QByteArray schluessel;
  QByteArray zeilen;  // serialised Zeilen
};

// Per row the value count, then per value its kind as one byte, the integer, the number and the
// text; zuZeilen reads in exactly this order and stream version, so the two change together.
QByteArray ausZeilen(const Zeilen& z) {
  QByteArray b;
  QDataStream s(&b, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  s << quint32(z.size());
  for (const auto& zeile : z) {
    s << quint32(zeile.size());
    for (const Wert& w : zeile) s << quint8(w.art) << w.ganz << w.zahl << w.text;
  }
  return b;
}

// A stored row takes at least its count, a value at least its kind, two numbers and a text's
// length: counts beyond what the rest can hold are damage, not a reason to allocate.
constexpr qint64 MinZeile = 4, MinWert = 1 + 8 + 8 + 4;

std::optional<Zeilen> zuZeilen(const QByteArray& b) {
  QDataStream s(b);
  s.setVersion(QDataStream::Qt_6_0);
  quint32 n = 0;
  s >> n;
  const auto rest = [&] { return qint64(b.size()) - s.device()->pos(); };
  // Example: n = 1000 needs at least 4000 bytes left; a blob with 100 bytes left is refused before
  // Zeilen z(n) allocates anything.
  if (s.status() != QDataStream::Ok || qint64(n) * MinZeile > rest()) return std::nullopt;
  Zeilen z(n);
  for (auto& zeile : z) {
    quint32 m = 0;
    s >> m;
    if (s.status() != QDataStream::Ok || qint64(m) * MinWert > rest()) return std::nullopt;
    zeile.resize(m);
    for (Wert& w : zeile) {
      quint8 art = 0;
      s >> art >> w.ganz >> w.zahl >> w.text;
      // A kind byte beyond Bool cannot be cast into Wert::Art and marks the entry as damaged.
      if (art > quint8(Wert::Art::Bool)) return std::nullopt;
      w.art = Wert::Art(art);
    }
  }
  // Leftover bytes count as damage too, so an entry must be consumed exactly.
  if (s.status() != QDataStream::Ok || !s.atEnd()) return std::nullopt;
  return z;
}

// The size cap is checked before parsing. Entries keep their rows serialised, so decoding cost
// falls only on the one that ausListe picks. Any failure gives an empty list, and merken then
// starts a fresh list.
QList<Eintrag> eintraege(const QByteArray& b) {
  if (b.size() > HoechsteGroesse) return {};
  QDataStream s(b);
  s.setVersion(QDataStream::Qt_6_0);
  quint32 kennung = 0, n = 0;
  s >> kennung >> n;
  if (kennung != Kennung || n > HoechsteLesungen) return {};
  QList<Eintrag> l;
  for (quint32 i = 0; i < n; ++i) {
    Eintrag e;
    s >> e.schluessel >> e.zeilen;
    l << e;
  }
  if (s.status() != QDataStream::Ok || !s.atEnd()) return {};
  return l;
}

// The SQL drops non-blob or oversized values; with no row, the empty array fails the marker check
// in eintraege.
QByteArray gespeichert(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "SELECT GRUPPENSUMMEN FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                          "typeof(GRUPPENSUMMEN) = 'blob' AND length(GRUPPENSUMMEN) <= ?");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.bind(3, static_cast<int64_t>(HoechsteGroesse));
  if (!q.executeStep()) return {};
  const SQLite::Column c = q.getColumn(0);
  return QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
}

}  // namespace

std::optional<Zeilen> ausListe(const QByteArray& liste, const QByteArray& schluessel) {
  for (const Eintrag& e : eintraege(liste))
    if (e.schluessel == schluessel) return zuZeilen(e.zeilen);
  return std::nullopt;
}

std::optional<Zeilen> lesen(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel) {
  try {
    return ausListe(gespeichert(db, verein, jahr), schluessel);
  } catch (const SQLite::Exception&) {
    // an older table without the column: the year is read
  }
  return std::nullopt;
}

void merken(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel, const Zeilen& zeilen) {
  try {
    QList<Eintrag> l = eintraege(gespeichert(db, verein, jahr));
    l.removeIf([&](const Eintrag& e) { return e.schluessel == schluessel; });
    l.prepend({schluessel, ausZeilen(zeilen)});  // the newest first, the oldest goes
    while (l.size() > HoechsteLesungen) l.removeLast();
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << Kennung << quint32(l.size());
    for (const Eintrag& e : l) s << e.schluessel << e.zeilen;
    // A list over the cap is not written, so the stored list stays as it was.
    if (b.size() > HoechsteGroesse) return;
    // Upsert on (VEREINSNUMMER, JAHR): creates the year-state row when none exists, otherwise
    // replaces only GRUPPENSUMMEN.
    SQLite::Statement q(db, "INSERT INTO QELZV_JAHRESSTAND (VEREINSNUMMER, JAHR, GRUPPENSUMMEN) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT (VEREINSNUMMER, JAHR) DO UPDATE SET GRUPPENSUMMEN = ?3");
    q.bind(1, verein.toStdString());
    q.bind(2, jahr);
    q.bind(3, b.constData(), int(b.size()));
    q.exec();
  } catch (const SQLite::Exception&) {
    // a database opened for reading, or busy: the next report reads the year again
  }
}

}  // namespace zv::berichte::gruppenspeicher
