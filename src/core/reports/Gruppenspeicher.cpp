#include "reports/Gruppenspeicher.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDataStream>
#include <QIODevice>
#include <QList>

namespace zv::berichte::gruppenspeicher {
namespace {

// A few readings per year (the balance lists a treasurer runs), each with at most a few
// thousand groups: a year's sums stay small beside its bookings.
constexpr int MaxEintraege = 8;
constexpr qsizetype MaxBytes = 2 * 1024 * 1024;
constexpr quint32 Kennung = 0x5a475331;  // format of the stored list

struct Eintrag {
  QByteArray schluessel;
  QByteArray zeilen;  // serialised Zeilen
};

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

std::optional<Zeilen> zuZeilen(const QByteArray& b) {
  QDataStream s(b);
  s.setVersion(QDataStream::Qt_6_0);
  quint32 n = 0;
  s >> n;
  if (s.status() != QDataStream::Ok || n > quint32(b.size())) return std::nullopt;
  Zeilen z(n);
  for (auto& zeile : z) {
    quint32 m = 0;
    s >> m;
    if (s.status() != QDataStream::Ok || m > quint32(b.size())) return std::nullopt;
    zeile.resize(m);
    for (Wert& w : zeile) {
      quint8 art = 0;
      s >> art >> w.ganz >> w.zahl >> w.text;
      if (art > quint8(Wert::Art::Bool)) return std::nullopt;
      w.art = Wert::Art(art);
    }
  }
  if (s.status() != QDataStream::Ok || !s.atEnd()) return std::nullopt;
  return z;
}

QList<Eintrag> liste(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "SELECT GRUPPENSUMMEN FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                          "typeof(GRUPPENSUMMEN) = 'blob'");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QList<Eintrag> l;
  if (!q.executeStep()) return l;
  const SQLite::Column c = q.getColumn(0);
  QDataStream s(QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes()));
  s.setVersion(QDataStream::Qt_6_0);
  quint32 kennung = 0, n = 0;
  s >> kennung >> n;
  if (kennung != Kennung || n > MaxEintraege) return {};
  for (quint32 i = 0; i < n; ++i) {
    Eintrag e;
    s >> e.schluessel >> e.zeilen;
    l << e;
  }
  if (s.status() != QDataStream::Ok) return {};
  return l;
}

}  // namespace

std::optional<Zeilen> lesen(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel) {
  try {
    for (const Eintrag& e : liste(db, verein, jahr))
      if (e.schluessel == schluessel) return zuZeilen(e.zeilen);
  } catch (const SQLite::Exception&) {
    // an older table without the column: the year is read
  }
  return std::nullopt;
}

void merken(SQLite::Database& db, const QString& verein, int jahr, const QByteArray& schluessel, const Zeilen& zeilen) {
  try {
    QList<Eintrag> l = liste(db, verein, jahr);
    l.removeIf([&](const Eintrag& e) { return e.schluessel == schluessel; });
    l.prepend({schluessel, ausZeilen(zeilen)});  // the newest first, the oldest goes
    while (l.size() > MaxEintraege) l.removeLast();
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << Kennung << quint32(l.size());
    for (const Eintrag& e : l) s << e.schluessel << e.zeilen;
    if (b.size() > MaxBytes) return;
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
