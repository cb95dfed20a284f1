// Restoring the companion's rows into the database, inside the restore's one transaction.
#include "backup/Zusatzdatei.h"
#include "data/Anweisungen.h"
#include "backup/Zusatzregeln.h"
#include "haushalt/Haushaltssicherung.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QJsonArray>
#include <QSet>
#include <map>
#include <memory>

namespace zv::zusatzdatei {

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// The club-year's bookings: fingerprint by key, and key by fingerprint. Where rows share a
// fingerprint the live row with the lowest key stands for it (else the archived one with the
// lowest), so that a changed booking's archived original does not take its place.
struct Abdruecke {
  QHash<qint64, QString> nachSchluessel;
  QHash<QString, qint64> schluessel;
};
Abdruecke abdruecke(TForm_DataCon& dc, int jahr) {
  const QHash<QString, QList<qint64>> g = buchungsgruppen(dc, jahr);
  Abdruecke a;
  for (auto it = g.begin(); it != g.end(); ++it) {
    const QString f = it.key().chopped(2);
    for (const qint64 k : it.value()) a.nachSchluessel.insert(k, f);
    if (it.key().endsWith(QLatin1String("|l")) || !a.schluessel.contains(f)) a.schluessel.insert(f, it.value().first());
  }
  return a;
}

// SQLite's upper(): ASCII letters only.
QString grossAscii(const QString& t) {
  QString g = t;
  for (QChar& c : g)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return g;
}

qint64 naechster(SQLite::Database& db, const char* tabelle) {
  return db.execAndGet(std::string("SELECT COALESCE(MAX(SCHLUESSEL), 0) + 1 FROM ") + tabelle).getInt64();
}

// Inserts a list's rows: exactly the columns its rules name, each value bound by its kind,
// and the columns `gesetzt` names instead of the file's. One prepared statement per list.
class Einfueger {
 public:
  Einfueger(SQLite::Database& db, const QString& liste, const QStringList& gesetzt, bool oderIgnorieren = false)
      : m_liste(zusatzdatei::liste(liste)), m_gesetzt(gesetzt) {
    QStringList spalten = gesetzt;
    for (const Spalte& sp : m_liste.spalten)
      if (!sp.name.startsWith(QLatin1Char('_')) && !gesetzt.contains(sp.name)) {
        spalten << sp.name;
        m_spalten << &sp;
      }
    QStringList fragen;
    for (qsizetype i = 0; i < spalten.size(); ++i) fragen << QStringLiteral("?");
    m_anweisung = std::make_unique<Anweisung>(
        db, s(QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
                  .arg(oderIgnorieren ? QStringLiteral("OR IGNORE ") : QString(), m_liste.tabelle,
                       spalten.join(QStringLiteral(", ")), fragen.join(QStringLiteral(", ")))));
    m_q = &**m_anweisung;
  }
  // `werte`: the values of the columns in `gesetzt`, in that order.
  bool einfuegen(const QJsonObject& o, const QVariantList& werte) {
    m_q->reset();
    m_q->clearBindings();
    int i = 1;
    for (const QVariant& w : werte) {
      if (w.isNull()) m_q->bind(i);
      else if (w.typeId() == QMetaType::QString) m_q->bind(i, s(w.toString()));
      else m_q->bind(i, static_cast<int64_t>(w.toLongLong()));
      ++i;
    }
    for (const Spalte* sp : m_spalten) {
      const QJsonValue v = o.value(sp->name);
      if (v.isNull() || v.isUndefined()) {
        m_q->bind(i);
      } else if (sp->art == Wertart::Ganz || sp->art == Wertart::Cent || sp->art == Wertart::Konto) {
        m_q->bind(i, static_cast<int64_t>(v.toDouble()));
      } else if (sp->art == Wertart::Pdf) {
        const QByteArray b = QByteArray::fromBase64(v.toObject().value(QStringLiteral("b64")).toString().toLatin1());
        m_q->bind(i, b.constData(), int(b.size()));
      } else {
        m_q->bind(i, s(v.toString()));
      }
      ++i;
    }
    return m_q->exec() > 0;
  }

 private:
  const Liste& m_liste;
  QStringList m_gesetzt;
  QList<const Spalte*> m_spalten;
  std::unique_ptr<Anweisung> m_anweisung;
  SQLite::Statement* m_q = nullptr;
};

QJsonArray liste(const QJsonObject& o, const char* name) { return o.value(QString::fromLatin1(name)).toArray(); }
qint64 zahl(const QJsonObject& o, const char* name) { return qint64(o.value(QString::fromLatin1(name)).toDouble()); }

}  // namespace

QString fingerabdruck(qint64 konto, qint64 beleg, const QString& datum, qint64 betrag) {
  return QStringLiteral("%1|%2|%3|%4").arg(konto).arg(beleg).arg(datum).arg(betrag);
}

// The year's bookings in key order, grouped by fingerprint and by live ("|l") or archived
// ("|a"): a backup keeps their order, so the n-th booking of a group before the restore is the
// n-th after it.
QHash<QString, QList<qint64>> buchungsgruppen(TForm_DataCon& dc, int jahr) {
  Anweisung qAnw(dc.db(), "SELECT SCHLUESSEL, FINANZKONTONUMMER, BELEGNUMMER, DATUM, BETRAG, STORNOSCHLUESSEL IS NULL "
                               "FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL");
  SQLite::Statement& q = *qAnw;
  q.bind(1, s(dc.StringAktVereinsNummer));
  q.bind(2, jahr);
  QHash<QString, QList<qint64>> g;
  while (q.executeStep())
    g[fingerabdruck(q.getColumn(1).getInt64(), q.getColumn(2).getInt64(), QString::fromStdString(q.getColumn(3).getString()),
                    q.getColumn(4).getInt64()) +
      (q.getColumn(5).getInt() ? QStringLiteral("|l") : QStringLiteral("|a"))]
        .append(q.getColumn(0).getInt64());
  return g;
}

Vorher merken(TForm_DataCon& dc, int jahr) {
  SQLite::Database& db = dc.db();
  const QString& v = dc.StringAktVereinsNummer;
  std::optional<QHash<qint64, QString>> abdruck;  // read only when a row points at a booking
  auto abdruckVon = [&](qint64 k) {
    if (!abdruck) abdruck = abdruecke(dc, jahr).nachSchluessel;
    return abdruck->value(k);
  };
  Vorher r;
  Anweisung qAnw(db, "SELECT BUCHUNGSSCHLUESSEL, SPENDER, AUSSCHLUSSGRUND, HERKUNFT FROM QELZV_ZW_ZUORDNUNG WHERE VEREINSNUMMER = ? AND JAHR = ?");
  SQLite::Statement& q = *qAnw;
  q.bind(1, s(v));
  q.bind(2, jahr);
  while (q.executeStep()) {
    Vorher::Zuordnung z;
    z.buchung = abdruckVon(q.getColumn(0).getInt64());
    if (!q.getColumn(1).isNull()) z.spender = q.getColumn(1).getInt64();
    z.grund = q.getColumn(2).isNull() ? QString() : QString::fromStdString(q.getColumn(2).getString());
    z.herkunft = q.getColumn(3).isNull() ? QString() : QString::fromStdString(q.getColumn(3).getString());
    if (!z.buchung.isEmpty()) r.zuordnungen << z;
  }
  Anweisung iAnw(db, "SELECT SCHLUESSEL, BUCHUNGSSCHLUESSEL FROM QELZV_IMPORT_ZEILEN WHERE VEREINSNUMMER = ? AND JAHR = ? "
                          "AND BUCHUNGSSCHLUESSEL IS NOT NULL");
  SQLite::Statement& i = *iAnw;
  i.bind(1, s(v));
  i.bind(2, jahr);
  while (i.executeStep()) r.importzeilen.insert(i.getColumn(0).getInt64(), abdruckVon(i.getColumn(1).getInt64()));
  Anweisung bAnw(db, "SELECT SCHLUESSEL, BUCHUNGSSCHLUESSEL FROM QELZV_BELEGE WHERE VEREINSNUMMER = ? AND JAHR = ?");
  SQLite::Statement& b = *bAnw;
  b.bind(1, s(v));
  b.bind(2, jahr);
  std::optional<QHash<qint64, std::pair<QString, int>>> platz;  // booking key -> group and place
  while (b.executeStep()) {
    if (!platz) {
      platz.emplace();
      const QHash<QString, QList<qint64>> g = buchungsgruppen(dc, jahr);
      for (auto it = g.begin(); it != g.end(); ++it)
        for (int n = 0; n < it.value().size(); ++n) platz->insert(it.value()[n], {it.key(), n});
    }
    const auto it = platz->find(b.getColumn(1).getInt64());
    if (it != platz->end()) r.belege.insert(b.getColumn(0).getInt64(), it.value());
  }
  return r;
}

void einspielen(TForm_DataCon& dc, int jahr, const Vorher& vorher, const std::optional<QJsonObject>& companion,
                const QString& steuernummer) {
  SQLite::Database& db = dc.db();
  const QString& v = dc.StringAktVereinsNummer;
  std::optional<QHash<QString, qint64>> neu;  // read only when a row is linked again
  auto buchung = [&](const QString& abdruck) -> QVariant {
    if (!neu) neu = abdruecke(dc, jahr).schluessel;
    const auto it = neu->constFind(abdruck);
    return it == neu->constEnd() ? QVariant() : QVariant(*it);
  };
  const QJsonObject vd = companion ? companion->value(QStringLiteral("vereinsdaten")).toObject() : QJsonObject();
  const QJsonObject jd =
      companion ? companion->value(QStringLiteral("jahre")).toObject().value(QString::number(jahr)).toObject() : QJsonObject();

  // Donors: one of the same number and name is the same person; others are added (with the
  // next free number where theirs is taken).
  QHash<qint64, qint64> spender;  // key in the file -> key here
  if (companion) {
    QHash<std::pair<qint64, QString>, qint64> bekannt;
    QSet<qint64> nummern;
    qint64 hoechste = 0;
    {
      Anweisung qAnw(db, "SELECT SCHLUESSEL, NUMMER, NAME FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ?");
      SQLite::Statement& q = *qAnw;
      q.bind(1, s(v));
      while (q.executeStep()) {
        const qint64 nr = q.getColumn(1).getInt64();
        bekannt.insert({nr, QString::fromStdString(q.getColumn(2).getString())}, q.getColumn(0).getInt64());
        nummern.insert(nr);
        hoechste = std::max(hoechste, nr);
      }
    }
    qint64 schluessel = naechster(db, "QELZV_ZW_SPENDER");
    Einfueger ein(db, QStringLiteral("spender"), {QStringLiteral("SCHLUESSEL"), QStringLiteral("VEREINSNUMMER"), QStringLiteral("NUMMER")});
    for (const QJsonValue& w : liste(vd, "spender")) {
      const QJsonObject o = w.toObject();
      qint64 nr = zahl(o, "NUMMER");
      const auto da = bekannt.constFind({nr, o.value(QStringLiteral("NAME")).toString()});
      if (da != bekannt.constEnd()) {
        spender.insert(zahl(o, "SCHLUESSEL"), *da);
        continue;
      }
      if (nummern.contains(nr)) nr = hoechste + 1;
      nummern.insert(nr);
      hoechste = std::max(hoechste, nr);
      ein.einfuegen(o, {schluessel, v, nr});
      spender.insert(zahl(o, "SCHLUESSEL"), schluessel++);
    }
  }
  auto spenderNeu = [&](const QJsonValue& alt) -> QVariant {
    const auto it = spender.constFind(qint64(alt.toDouble()));
    return !alt.isDouble() || it == spender.constEnd() ? QVariant() : QVariant(*it);
  };

  if (companion) {
    // Tax data, donation accounts, import links and mappings only where the club has none.
    for (const char* name : {"steuerdaten", "konten", "importkonten", "importcsv", "steuergrenzen", "steuerkonten", "mittelvortrag"}) {
      Einfueger ein(db, QString::fromLatin1(name), {QStringLiteral("VEREINSNUMMER")}, true);
      for (const QJsonValue& w : liste(vd, name)) ein.einfuegen(w.toObject(), {v});
    }
    // The tax number, kept in the club's master row, where the club has none.
    const QString nummer = vd.contains(SteuernummerFeld) ? vd.value(SteuernummerFeld).toString() : steuernummer;
    if (!nummer.trimmed().isEmpty()) {
      Anweisung uAnw(db, "UPDATE QELZV_VEREIN_STAMM SET STEUERNUMMER = ? WHERE VEREINSNUMMER = ? AND "
                              "trim(COALESCE(STEUERNUMMER, '')) = ''");
      SQLite::Statement& u = *uAnw;
      u.bind(1, s(nummer.left(SteuernummerLaenge)));
      u.bind(2, s(v));
      u.exec();
    }
    // Import rules only where none has the same keyword.
    QSet<QString> stichworte;
    {
      Anweisung qAnw(db, "SELECT STICHWORT FROM QELZV_IMPORT_REGELN WHERE VEREINSNUMMER = ?");
      SQLite::Statement& q = *qAnw;
      q.bind(1, s(v));
      while (q.executeStep()) stichworte.insert(grossAscii(QString::fromStdString(q.getColumn(0).getString())));
    }
    qint64 schluessel = naechster(db, "QELZV_IMPORT_REGELN");
    Einfueger ein(db, QStringLiteral("importregeln"), {QStringLiteral("SCHLUESSEL"), QStringLiteral("VEREINSNUMMER")});
    for (const QJsonValue& w : liste(vd, "importregeln")) {
      const QJsonObject o = w.toObject();
      const QString stichwort = grossAscii(o.value(QStringLiteral("STICHWORT")).toString());
      if (stichworte.contains(stichwort)) continue;
      stichworte.insert(stichwort);
      ein.einfuegen(o, {schluessel++, v});
    }
  }

  // Reserves: one of the same number and name is the same reserve; others are added (with the
  // next free number where theirs is taken). The year's entries are replaced like its bookings.
  if (companion) {
    QHash<qint64, qint64> ruecklagen;  // key in the file -> key here
    QHash<std::pair<qint64, QString>, qint64> bekannt;
    qint64 hoechste = 0;
    {
      Anweisung qAnw(db, "SELECT SCHLUESSEL, NUMMER, BEZEICHNUNG FROM QELZV_ST_RUECKLAGEN WHERE VEREINSNUMMER = ?");
      SQLite::Statement& q = *qAnw;
      q.bind(1, s(v));
      while (q.executeStep()) {
        bekannt.insert({q.getColumn(1).getInt64(), QString::fromStdString(q.getColumn(2).getString())}, q.getColumn(0).getInt64());
        hoechste = std::max<qint64>(hoechste, q.getColumn(1).getInt64());
      }
    }
    qint64 schluessel = naechster(db, "QELZV_ST_RUECKLAGEN");
    Einfueger r(db, QStringLiteral("ruecklagen"), {QStringLiteral("SCHLUESSEL"), QStringLiteral("VEREINSNUMMER"), QStringLiteral("NUMMER")});
    for (const QJsonValue& w : liste(vd, "ruecklagen")) {
      const QJsonObject o = w.toObject();
      const auto da = bekannt.constFind({zahl(o, "NUMMER"), o.value(QStringLiteral("BEZEICHNUNG")).toString()});
      if (da != bekannt.constEnd()) {
        ruecklagen.insert(zahl(o, "SCHLUESSEL"), *da);
        continue;
      }
      const qint64 nr = std::max(zahl(o, "NUMMER"), hoechste + 1);
      hoechste = nr;
      r.einfuegen(o, {schluessel, v, nr});
      ruecklagen.insert(zahl(o, "SCHLUESSEL"), schluessel++);
    }
    Anweisung dAnw(db, "DELETE FROM QELZV_ST_BEWEGUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
    SQLite::Statement& d = *dAnw;
    d.bind(1, s(v));
    d.bind(2, jahr);
    d.exec();
    QHash<qint64, qint64> bewegungen;  // key in the file -> key here
    qint64 k = naechster(db, "QELZV_ST_BEWEGUNGEN");
    for (const QJsonValue& w : liste(jd, "ruecklagenbewegungen")) bewegungen.insert(zahl(w.toObject(), "SCHLUESSEL"), k++);
    Einfueger e(db, QStringLiteral("ruecklagenbewegungen"),
                {QStringLiteral("SCHLUESSEL"), QStringLiteral("VEREINSNUMMER"), QStringLiteral("JAHR"), QStringLiteral("RUECKLAGE"),
                 QStringLiteral("STORNO_VON")});
    for (const QJsonValue& w : liste(jd, "ruecklagenbewegungen")) {
      const QJsonObject o = w.toObject();
      const QJsonValue storno = o.value(QStringLiteral("STORNO_VON"));
      e.einfuegen(o, {bewegungen.value(zahl(o, "SCHLUESSEL")), v, jahr, ruecklagen.value(zahl(o, "RUECKLAGE")),
                      storno.isDouble() ? QVariant(bewegungen.value(qint64(storno.toDouble()))) : QVariant()});
    }
  }

  // Donor assignments belong to the year's bookings: they are replaced with the bookings.
  {
    Anweisung dAnw(db, "DELETE FROM QELZV_ZW_ZUORDNUNG WHERE VEREINSNUMMER = ? AND JAHR = ?");
    SQLite::Statement& d = *dAnw;
    d.bind(1, s(v));
    d.bind(2, jahr);
    d.exec();
  }
  {
    const QStringList gesetzt{QStringLiteral("BUCHUNGSSCHLUESSEL"), QStringLiteral("VEREINSNUMMER"), QStringLiteral("JAHR"),
                              QStringLiteral("SPENDER")};
    Einfueger ein(db, QStringLiteral("zuordnungen"), gesetzt, true);
    if (companion) {
      for (const QJsonValue& w : liste(jd, "zuordnungen")) {
        const QJsonObject o = w.toObject();
        const QVariant b = buchung(o.value(QStringLiteral("_buchung")).toString());
        if (!b.isNull()) ein.einfuegen(o, {b, v, jahr, spenderNeu(o.value(QStringLiteral("SPENDER")))});
      }
    } else {
      for (const Vorher::Zuordnung& z : vorher.zuordnungen) {
        const QVariant b = buchung(z.buchung);
        if (b.isNull()) continue;
        QJsonObject o;
        if (!z.grund.isEmpty()) o.insert(QStringLiteral("AUSSCHLUSSGRUND"), z.grund);
        if (!z.herkunft.isEmpty()) o.insert(QStringLiteral("HERKUNFT"), z.herkunft);
        ein.einfuegen(o, {b, v, jahr, z.spender ? QVariant(*z.spender) : QVariant()});
      }
    }
  }

  // The register: receipts of the file that the program does not know (by number) are added;
  // those it knows keep their present state. No receipt is ever removed. The amounts of an
  // added receipt come without a link and are linked below with all others.
  struct Posten {
    qint64 bestaetigung, pos, alt;
    QString abdruck;
    bool gueltig;
  };
  QList<Posten> posten;
  if (companion) {
    QHash<qint64, qint64> laufnummern;  // number in the year -> key here
    {
      Anweisung qAnw(db, "SELECT LAUFNUMMER, SCHLUESSEL FROM QELZV_ZW_BESTAETIGUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
      SQLite::Statement& q = *qAnw;
      q.bind(1, s(v));
      q.bind(2, jahr);
      while (q.executeStep()) laufnummern.insert(q.getColumn(0).getInt64(), q.getColumn(1).getInt64());
    }
    QHash<qint64, qint64> bestaetigung;  // key in the file -> key here, negative when it was known
    std::map<qint64, QJsonValue> ersetzt;
    qint64 schluessel = naechster(db, "QELZV_ZW_BESTAETIGUNGEN");
    Einfueger ein(db, QStringLiteral("bestaetigungen"),
                  {QStringLiteral("SCHLUESSEL"), QStringLiteral("VEREINSNUMMER"), QStringLiteral("JAHR"), QStringLiteral("SPENDER"),
                   QStringLiteral("ERSETZT")});
    for (const QJsonValue& w : liste(jd, "bestaetigungen")) {
      const QJsonObject o = w.toObject();
      const auto da = laufnummern.constFind(zahl(o, "LAUFNUMMER"));
      if (da != laufnummern.constEnd()) {
        bestaetigung.insert(zahl(o, "SCHLUESSEL"), -*da);
        continue;
      }
      laufnummern.insert(zahl(o, "LAUFNUMMER"), schluessel);
      ein.einfuegen(o, {schluessel, v, jahr, spenderNeu(o.value(QStringLiteral("SPENDER"))), QVariant()});
      bestaetigung.insert(zahl(o, "SCHLUESSEL"), schluessel);
      ersetzt.emplace(schluessel, o.value(QStringLiteral("ERSETZT")));
      ++schluessel;
    }
    Anweisung uAnw(db, "UPDATE QELZV_ZW_BESTAETIGUNGEN SET ERSETZT = ? WHERE SCHLUESSEL = ?");
    SQLite::Statement& u = *uAnw;
    for (const auto& [k, alt] : ersetzt) {
      const qint64 durch = alt.isDouble() ? bestaetigung.value(qint64(alt.toDouble())) : 0;
      if (!durch) continue;
      u.reset();
      u.bind(1, static_cast<int64_t>(durch < 0 ? -durch : durch));
      u.bind(2, static_cast<int64_t>(k));
      u.exec();
    }
    Einfueger p(db, QStringLiteral("posten"), {QStringLiteral("BESTAETIGUNG"), QStringLiteral("BUCHUNGSSCHLUESSEL")});
    for (const QJsonValue& w : liste(jd, "posten")) {
      const QJsonObject o = w.toObject();
      const qint64 k = bestaetigung.value(zahl(o, "BESTAETIGUNG"));
      if (k <= 0) continue;  // of a receipt the program knows
      p.einfuegen(o, {k, QVariant()});
      if (o.value(QStringLiteral("BUCHUNGSSCHLUESSEL")).isDouble())
        posten << Posten{k, zahl(o, "POS"), zahl(o, "BUCHUNGSSCHLUESSEL"),
                         fingerabdruck(zahl(o, "FINANZKONTONUMMER"), zahl(o, "BELEGNUMMER"),
                                       o.value(QStringLiteral("DATUM")).toString(), zahl(o, "BETRAG")),
                         o.value(QStringLiteral("GUELTIG")).isDouble()};
    }
  }
  // Every amount of the year's receipts points at the restored booking with its account,
  // voucher, date and amount; one whose booking is gone keeps a negative key of its own, so it
  // shows as such. All links are taken off first, so that the unique index never sees two.
  {
    Anweisung qAnw(db, "SELECT p.BESTAETIGUNG, p.POS, p.BUCHUNGSSCHLUESSEL, p.FINANZKONTONUMMER, p.BELEGNUMMER, p.DATUM, "
                            "p.BETRAG, p.GUELTIG FROM QELZV_ZW_POSTEN p JOIN QELZV_ZW_BESTAETIGUNGEN r ON r.SCHLUESSEL = "
                            "p.BESTAETIGUNG WHERE r.VEREINSNUMMER = ? AND r.JAHR = ? AND p.BUCHUNGSSCHLUESSEL IS NOT NULL");
    SQLite::Statement& q = *qAnw;
    q.bind(1, s(v));
    q.bind(2, jahr);
    while (q.executeStep())
      posten << Posten{q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64(),
                       fingerabdruck(q.getColumn(3).getInt64(), q.getColumn(4).getInt64(),
                                     q.getColumn(5).isNull() ? QString() : QString::fromStdString(q.getColumn(5).getString()),
                                     q.getColumn(6).getInt64()),
                       !q.getColumn(7).isNull()};
    std::stable_sort(posten.begin(), posten.end(), [](const Posten& a, const Posten& b) {
      return a.gueltig != b.gueltig ? a.gueltig : a.bestaetigung < b.bestaetigung;
    });
    Anweisung losAnw(db, "UPDATE QELZV_ZW_POSTEN SET BUCHUNGSSCHLUESSEL = NULL WHERE BESTAETIGUNG = ? AND POS = ?");
    SQLite::Statement& los = *losAnw;
    for (const Posten& p : posten) {
      los.reset();
      los.bind(1, static_cast<int64_t>(p.bestaetigung));
      los.bind(2, static_cast<int64_t>(p.pos));
      los.exec();
    }
    Anweisung belegtAnw(db, "SELECT EXISTS (SELECT 1 FROM QELZV_ZW_POSTEN WHERE GUELTIG = 1 AND BUCHUNGSSCHLUESSEL = ?)");
    SQLite::Statement& belegt = *belegtAnw;
    auto frei = [&](qint64 k) {
      belegt.reset();
      belegt.bind(1, static_cast<int64_t>(k));
      belegt.executeStep();
      return belegt.getColumn(0).getInt() == 0;
    };
    Anweisung setzenAnw(db, "UPDATE QELZV_ZW_POSTEN SET BUCHUNGSSCHLUESSEL = ? WHERE BESTAETIGUNG = ? AND POS = ?");
    SQLite::Statement& setzen = *setzenAnw;
    for (const Posten& p : posten) {
      const QVariant k = buchung(p.abdruck);
      qint64 wert = 0;
      if (!k.isNull() && (!p.gueltig || frei(k.toLongLong()))) {
        wert = k.toLongLong();
      } else {
        wert = p.alt < 0 ? p.alt : -p.alt - 1;
        while (p.gueltig && !frei(wert)) --wert;
      }
      setzen.reset();
      setzen.bind(1, static_cast<int64_t>(wert));
      setzen.bind(2, static_cast<int64_t>(p.bestaetigung));
      setzen.bind(3, static_cast<int64_t>(p.pos));
      setzen.exec();
    }
  }

  // Attached receipts follow their bookings to the new keys. A receipt whose booking the backup
  // does not hold keeps its row and content; it just belongs to no booking any more.
  if (!vorher.belege.isEmpty()) {
    const QHash<QString, QList<qint64>> g = buchungsgruppen(dc, jahr);
    Anweisung uAnw(db, "UPDATE QELZV_BELEGE SET BUCHUNGSSCHLUESSEL = ? WHERE SCHLUESSEL = ?");
    SQLite::Statement& u = *uAnw;
    for (auto it = vorher.belege.begin(); it != vorher.belege.end(); ++it) {
      const QList<qint64> keys = g.value(it.value().first);
      if (it.value().second >= keys.size()) continue;
      u.reset();
      u.bind(1, static_cast<int64_t>(keys[it.value().second]));
      u.bind(2, static_cast<int64_t>(it.key()));
      u.exec();
    }
  }

  // The import's lines of the year follow their bookings as well.
  if (companion) {
    Anweisung dAnw(db, "DELETE FROM QELZV_IMPORT_ZEILEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
    SQLite::Statement& d = *dAnw;
    d.bind(1, s(v));
    d.bind(2, jahr);
    d.exec();
    qint64 schluessel = naechster(db, "QELZV_IMPORT_ZEILEN");
    Einfueger ein(db, QStringLiteral("importzeilen"),
                  {QStringLiteral("SCHLUESSEL"), QStringLiteral("VEREINSNUMMER"), QStringLiteral("JAHR"), QStringLiteral("BUCHUNGSSCHLUESSEL")});
    for (const QJsonValue& w : liste(jd, "importzeilen")) {
      const QJsonObject o = w.toObject();
      ein.einfuegen(o, {schluessel++, v, jahr, buchung(o.value(QStringLiteral("_buchung")).toString())});
    }
  } else {
    Anweisung uAnw(db, "UPDATE QELZV_IMPORT_ZEILEN SET BUCHUNGSSCHLUESSEL = ? WHERE SCHLUESSEL = ?");
    SQLite::Statement& u = *uAnw;
    for (auto it = vorher.importzeilen.begin(); it != vorher.importzeilen.end(); ++it) {
      u.reset();
      const QVariant b = buchung(it.value());
      if (b.isNull()) u.bind(1);
      else u.bind(1, static_cast<int64_t>(b.toLongLong()));
      u.bind(2, static_cast<int64_t>(it.key()));
      u.exec();
    }
  }

  if (companion) haushalt::einspielen(dc, jahr, jd);
}

bool hatZusaetzeImProgramm(TForm_DataCon& dc, int jahr) {
  Anweisung qAnw(dc.db(),
                      "SELECT EXISTS (SELECT 1 FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ZW_BESTAETIGUNGEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ZW_STEUERDATEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_IMPORT_REGELN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ?1 AND IBAN IS NOT NULL) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ST_RUECKLAGEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ST_BEWEGUNGEN WHERE VEREINSNUMMER = ?1 AND JAHR = ?2) "
                      "OR EXISTS (SELECT 1 FROM QELZV_AUDITLOG WHERE VEREINNUMMER = ?1 AND JAHR = ?2 AND TABELLENNAME = 'ZUWENDUNGEN')");
  SQLite::Statement& q = *qAnw;
  q.bind(1, s(dc.StringAktVereinsNummer));
  q.bind(2, jahr);
  q.executeStep();
  return q.getColumn(0).getInt() != 0 || haushalt::hatPlaene(dc, jahr);
}

}  // namespace zv::zusatzdatei
