/*
 * Carries a club's budget plans for one year into and out of the backup set as JSON lists, one
 * list per table. The three tables and their sort orders sit in one array; each table's column
 * names come from the companion file's list of the same name, so export and import use one column
 * order. `sicherungsteil` reads the rows into lists, `hatPlaene` tells whether any plan exists,
 * and `einspielen` writes a file's newer versions back and then rechecks the whole year's plan. A
 * plan that breaks a rule makes `einspielen` throw after its rows are already written.
 */
#include "haushalt/Haushaltssicherung.h"
#include "data/Anweisungen.h"

#include "backup/Zusatzregeln.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "haushalt/Haushalt.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QJsonArray>
#include <QMap>
#include <QStringList>

namespace zv::haushalt {

namespace {

// One backed-up table: the name of its list in the companion file, the SQL table, and the ORDER BY
// that fixes the row order in the file.
struct Teil {
  const char* liste;
  const char* tabelle;
  const char* ordnung;
};
constexpr Teil Teile[] = {{"haushaltsplaene", "QELZV_HH_PLAN", "VERSION"},
                          {"haushaltszeilen", "QELZV_HH_ZEILEN", "VERSION, KONTONUMMER"},
                          {"haushaltsunterzeilen", "QELZV_HH_UNTERZEILEN", "VERSION, KONTONUMMER, POS"}};

// NULL becomes JSON null and integers become JSON numbers; every other column, reals included, is
// written as its text.
QJsonValue wert(const SQLite::Column& c) {
  if (c.isNull()) return QJsonValue();
  if (c.isInteger()) return double(c.getInt64());
  return QString::fromStdString(c.getString());
}

// Names in the list's order; SELECT and INSERT both use it, so a column's position in the
// statement matches its index in `l.spalten`.
QString spaltenliste(const zusatzdatei::Liste& l) {
  QStringList n;
  for (const zusatzdatei::Spalte& s : l.spalten) n << s.name;
  return n.join(QStringLiteral(", "));
}

}  // namespace

QJsonObject sicherungsteil(TForm_DataCon& dc, int jahr) {
  QJsonObject o;
  for (const Teil& t : Teile) {
    const zusatzdatei::Liste& l = zusatzdatei::liste(QString::fromLatin1(t.liste));
    Anweisung qAnw(dc.db(), QStringLiteral("SELECT %1 FROM %2 WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY %3")
                                     .arg(spaltenliste(l), QString::fromLatin1(t.tabelle), QString::fromLatin1(t.ordnung))
                                     .toStdString());
    SQLite::Statement& q = *qAnw;
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, jahr);
    QJsonArray a;
    while (q.executeStep()) {
      QJsonObject z;
      for (int i = 0; i < l.spalten.size(); ++i) z.insert(l.spalten[i].name, wert(q.getColumn(i)));
      a.append(z);
    }
    // A table without rows for the year adds no key, so a year without a plan gives an empty
    // object.
    if (!a.isEmpty()) o.insert(QString::fromLatin1(t.liste), a);
  }
  return o;
}

bool hatPlaene(TForm_DataCon& dc, std::optional<int> jahr) {
  // When `jahr` is empty, ?2 stays unbound, which SQLite reads as NULL, so the year filter drops
  // out and any year of the club counts.
  Anweisung qAnw(dc.db(), "SELECT EXISTS (SELECT 1 FROM QELZV_HH_PLAN WHERE VEREINSNUMMER = ?1 AND (?2 IS NULL OR JAHR = ?2))");
  SQLite::Statement& q = *qAnw;
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  if (jahr) q.bind(2, *jahr);
  q.executeStep();
  return q.getColumn(0).getInt() != 0;
}

void einspielen(TForm_DataCon& dc, int jahr, const QJsonObject& jahrDaten) {
  SQLite::Database& db = dc.db();
  const QString& v = dc.StringAktVereinsNummer;
  // Approved versions here are a prefix 1..k; they are never replaced.
  int behalten = 0;
  // `behalten` ends as the number of the last approved version in the list; with no approved
  // version it stays 0 and every version of the file is taken.
  for (const Planversion& p : versionen(db, v, jahr))
    if (p.beschlossen()) behalten = p.version;
  QSet<int> aus;  // versions the file brings
  for (const QJsonValue& z : jahrDaten.value(QStringLiteral("haushaltsplaene")).toArray()) {
    const int version = int(z.toObject().value(QStringLiteral("VERSION")).toDouble());
    const QString status = z.toObject().value(QStringLiteral("STATUS")).toString();
    if (status != Entwurf && status != Beschlossen)
      throw std::runtime_error("Der Haushaltsplan in der Zusatzdatei ist beschädigt (unbekannter Stand).");
    if (version > behalten) aus.insert(version);
  }
  // The file brings nothing after the approved versions: the program's rows are left as they are.
  if (aus.isEmpty()) return;
  for (const Teil& t : Teile) {
    // Every version after `behalten` is removed from all three tables before the file's rows for
    // the versions in `aus` are inserted.
    Anweisung dAnw(db, std::string("DELETE FROM ") + t.tabelle + " WHERE VEREINSNUMMER = ? AND JAHR = ? AND VERSION > ?");
    SQLite::Statement& d = *dAnw;
    d.bind(1, v.toStdString());
    d.bind(2, jahr);
    d.bind(3, behalten);
    d.exec();
    const zusatzdatei::Liste& l = zusatzdatei::liste(QString::fromLatin1(t.liste));
    QStringList platz;
    // Two extra placeholders for VEREINSNUMMER and JAHR, which come before the listed columns.
    for (int i = 0; i < l.spalten.size() + 2; ++i) platz << QStringLiteral("?");
    Anweisung eAnw(db, QStringLiteral("INSERT INTO %1 (VEREINSNUMMER, JAHR, %2) VALUES (%3)")
                                .arg(QString::fromLatin1(t.tabelle), spaltenliste(l), platz.join(QLatin1Char(',')))
                                .toStdString());
    SQLite::Statement& e = *eAnw;
    for (const QJsonValue& z : jahrDaten.value(QString::fromLatin1(t.liste)).toArray()) {
      const QJsonObject o = z.toObject();
      if (!aus.contains(int(o.value(QStringLiteral("VERSION")).toDouble()))) continue;
      // The statement is reused for each row; cleared bindings make a value that is missing or
      // null in the file go in as NULL, since only numbers and strings are bound.
      e.reset();
      e.clearBindings();
      e.bind(1, v.toStdString());
      e.bind(2, jahr);
      for (int i = 0; i < l.spalten.size(); ++i) {
        const QJsonValue w = o.value(l.spalten[i].name);
        if (w.isDouble()) e.bind(3 + i, static_cast<int64_t>(w.toDouble()));
        else if (w.isString()) e.bind(3 + i, w.toString().toStdString());
      }
      e.exec();
    }
  }
  // What the file brought must keep the plan's laws, as a plan the program wrote itself.
  QMap<int, QString> bereich;
  for (const Planenkonto& k : planbareKonten(dc, jahr)) bereich.insert(k.nummer, k.bereich);
  const QList<Planversion> l = versionen(db, v, jahr);
  auto kaputt = [] { throw std::runtime_error("Der Haushaltsplan in der Zusatzdatei ist beschädigt."); };
  // Versions must be numbered 1, 2, … without gaps, and every version but the last must be
  // approved. A version counts as approved exactly when it has a valid decision date and was
  // decided by the members' meeting or the board.
  for (int i = 0; i < l.size(); ++i) {
    const Planversion& p = l[i];
    if (p.version != i + 1 || (i + 1 < l.size() && !p.beschlossen())) kaputt();
    if (p.beschlossen() != (p.beschlussDatum.isValid() && (p.beschlossenDurch == Mitgliederversammlung || p.beschlossenDurch == Vorstand)))
      kaputt();
    // Each line's account must be plannable for the year, its raw amount a multiple of 100, and
    // its shares valid. The line is then computed again from its account's sphere; an overflow, or
    // any result that differs from the line as read, counts as a damaged file.
    for (Planzeile z : p.zeilen) {
      const Planzeile gelesen = z;
      if (!bereich.contains(z.konto) || z.betrag.roh() % 100) kaputt();
      if (z.anteile && !anteilePruefen(*z.anteile, dc.BooelanVierBereiche).isEmpty()) kaputt();
      try {
        zeileRechnen(z, bereich.value(z.konto), dc.BooelanVierBereiche);
      } catch (const GeldUeberlauf&) {
        kaputt();
      }
      if (z != gelesen) kaputt();
    }
  }
}

}  // namespace zv::haushalt
