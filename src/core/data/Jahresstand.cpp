#include "data/Jahresstand.h"
#include "data/Anweisungen.h"

#include "data/JahresstandZeilen.h"
#include "common/Geld.h"
#include "data/Transaktion.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QStringList>
#include <algorithm>

namespace zv::jahresstand {
namespace {

struct Zuweisung {
  QString spalte, ausdruck;
};

// The report columns as SQL over the row named `r` (bare column names when empty). Income
// when not negative (zero counts as income), expense when negative; the other column of the
// pair is cleared. Only for nominal accounts; other rows keep the pair.
QList<Zuweisung> zuweisungen(const QString& r) {
  const QString z = r.isEmpty() ? QString() : r + QLatin1Char('.');
  const QString g = z + QStringLiteral("GEGENKONTONUMMER");
  QList<Zuweisung> l;
  for (const char* bereich : {"", "I_", "W_", "V_", "Z_"}) {
    const QString betrag = z + QLatin1String(bereich) + QStringLiteral("BETRAG");
    const QString ein = QLatin1String(bereich) + QStringLiteral("BETRAG_EINNAHMEN");
    const QString aus = QLatin1String(bereich) + QStringLiteral("BETRAG_AUSGABEN");
    l << Zuweisung{ein, QStringLiteral("CASE WHEN %1 BETWEEN 200 AND 998 THEN CASE WHEN %2 < 0 THEN 0 ELSE %2 END "
                                       "ELSE %3 END")
                            .arg(g, betrag, z + ein)}
      << Zuweisung{aus, QStringLiteral("CASE WHEN %1 BETWEEN 200 AND 998 THEN CASE WHEN %2 < 0 THEN %2 ELSE 0 END "
                                       "ELSE %3 END")
                            .arg(g, betrag, z + aus)};
  }
  const QString betrag = z + QStringLiteral("BETRAG");
  l << Zuweisung{"BETRAG_UMBUCHUNG", QStringLiteral("CASE WHEN %1 BETWEEN 100 AND 199 THEN %2 ELSE %3BETRAG_UMBUCHUNG END")
                                         .arg(g, betrag, z)}
    << Zuweisung{"BETRAG_ZUWACHS",
                 QStringLiteral("CASE WHEN %1 BETWEEN 100 AND 998 THEN %2 ELSE %3BETRAG_ZUWACHS END").arg(g, betrag, z)}
    << Zuweisung{"BETRAG_EROEFFNUNG",
                 QStringLiteral("CASE WHEN %1 = 999 THEN %2 ELSE %3BETRAG_EROEFFNUNG END").arg(g, betrag, z)};
  return l;
}

// The running balances that lists and journals write on every showing: they belong to no
// fingerprint and to none of the report columns.
const QStringList& ungezaehlteSpalten() {
  static const QStringList s{QStringLiteral("TOT_LINE"), QStringLiteral("TOT_TOTAL")};
  return s;
}

QString liste(const QString& zeile, const QStringList& spalten) {
  QStringList l;
  for (const QString& s : spalten) l << zeile + QLatin1Char('.') + s;
  return l.join(QStringLiteral(", "));
}

QString inhalt(const QString& zeile) { return QStringLiteral("zv_fa_inhalt(%1)").arg(liste(zeile, inhaltSpalten())); }

// The row's hash with the reversal link as it stands now in the table.
QString zeilenhash(const QString& r) {
  return QStringLiteral("zv_fa_zeile(%1, CASE WHEN CAST(coalesce(%2.STORNOSCHLUESSEL, 0) AS INTEGER) <= 0 THEN 0 "
                        "WHEN CAST(%2.STORNOSCHLUESSEL AS INTEGER) = %2.SCHLUESSEL THEN '=' ELSE (SELECT %3 FROM "
                        "QELZV_BUCHUNGEN T WHERE T.SCHLUESSEL = CAST(%2.STORNOSCHLUESSEL AS INTEGER) AND "
                        "T.VEREINSNUMMER IS %2.VEREINSNUMMER AND T.JAHR IS %2.JAHR) END)")
      .arg(inhalt(r), r, inhalt(QStringLiteral("T")));
}

// What the row `r` adds to W's gross receipts: the income statement's W income column as a
// fill gives it, for live rows of a nominal account.
QString wEinnahme(const QString& r) {
  const QString z = r.isEmpty() ? QString() : r + QLatin1Char('.');
  return QStringLiteral("CASE WHEN %1STORNOSCHLUESSEL IS NULL AND %1GEGENKONTONUMMER BETWEEN 200 AND 998 THEN "
                        "coalesce(CAST(CASE WHEN %1W_BETRAG < 0 THEN 0 ELSE %1W_BETRAG END AS INTEGER), 0) ELSE 0 END")
      .arg(z);
}

// The name the chart gives the account in the column `konto` of the row `r`: the same
// statement as the fill of the names, so that both find the same chart row.
QString kontoname(const QString& r, const QString& konto) {
  return QStringLiteral("(SELECT B.KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE B WHERE B.VEREINSNUMMER = %1.VEREINSNUMMER "
                        "AND B.JAHR = %1.JAHR AND B.KONTONUMMER = %1.%2)")
      .arg(r, konto);
}

// The row counted into (+) or out of (-) its year; the grouped sums kept for the year go.
// Without the list of rows to fill again
// (a table from before the report columns), the year's columns count as no longer filled.
QString jahr(const QString& r, bool plus, bool offenListe) {
  return QStringLiteral("UPDATE QELZV_JAHRESSTAND SET ANZAHL = ANZAHL %1 1, SUMME = SUMME %1 "
                        "CAST(coalesce(%2.BETRAG, 0) AS INTEGER), PRUEFSUMME = %3(PRUEFSUMME, %4), GRUPPENSUMMEN = NULL%5, "
                        "W_EINNAHMEN = W_EINNAHMEN %1 %6 WHERE VEREINSNUMMER = %2.VEREINSNUMMER AND JAHR = %2.JAHR;")
      .arg(plus ? QStringLiteral("+") : QStringLiteral("-"), r,
           plus ? QStringLiteral("zv_fa_plus") : QStringLiteral("zv_fa_minus"), zeilenhash(r),
           offenListe ? QString() : QStringLiteral(", SPALTEN_GEFUELLT = 0"), wEinnahme(r));
}

// A written row whose account names are not the chart's: its year's names count as no
// longer complete.
QString namenOffen() {
  return QStringLiteral("UPDATE QELZV_JAHRESSTAND SET NAMEN_GEFUELLT = 0 WHERE VEREINSNUMMER = NEW.VEREINSNUMMER AND "
                        "JAHR = NEW.JAHR AND NAMEN_GEFUELLT <> 0 AND (NEW.FINANZKONTO_BEZEICHNUNG IS NOT %1 OR "
                        "NEW.GEGENKONTOBEZEICHNUNG IS NOT %2);")
      .arg(kontoname(QStringLiteral("NEW"), QStringLiteral("FINANZKONTONUMMER")),
           kontoname(QStringLiteral("NEW"), QStringLiteral("GEGENKONTONUMMER")));
}

// A chart row written or gone: the names of its year (before and after) are filled again.
// Not switched off with the others: the chart is small, and a bulk change of bookings
// drops its years' rows anyway.
QString kontenplanAusloeser(const QString& name, const QString& art, const QStringList& zeilen) {
  QStringList jahre;
  for (const QString& r : zeilen) jahre << QStringLiteral("(VEREINSNUMMER = %1.VEREINSNUMMER AND JAHR = %1.JAHR)").arg(r);
  return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON QELZV_KONTENPLAN_LIVE BEGIN UPDATE QELZV_JAHRESSTAND SET "
                        "NAMEN_GEFUELLT = 0 WHERE NAMEN_GEFUELLT <> 0 AND (%3); END")
      .arg(name, art, jahre.join(QStringLiteral(" OR ")));
}

// A written row whose report columns are not what a fill gives them, in a year whose columns
// count as filled, goes on the list of rows the next report fills. The row itself is left
// as written: the year-end check compares what the journals print with what the balance
// lists print, and must see a change made since the last report.
QString offen() {
  return QStringLiteral("INSERT OR IGNORE INTO QELZV_BERICHTSSPALTEN_OFFEN (SCHLUESSEL) SELECT NEW.SCHLUESSEL WHERE %1 "
                        "AND EXISTS (SELECT 1 FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = NEW.VEREINSNUMMER AND "
                        "JAHR = NEW.JAHR AND SPALTEN_GEFUELLT = 1);")
      .arg(berichtsspaltenAbweichend(QStringLiteral("NEW")));
}

// The content a row D linking to `r` sees of it: none when r is gone or not in D's year.
QString ziel(const QString& r) {
  if (r.isEmpty()) return QStringLiteral("NULL");
  return QStringLiteral("CASE WHEN D.VEREINSNUMMER IS %1.VEREINSNUMMER AND D.JAHR IS %1.JAHR THEN %2 END")
      .arg(r, inhalt(r));
}

// The rows whose reversal link names the written row: their hash follows its content.
QString verweisende(const QString& schluessel, const QString& vorher, const QString& nachher) {
  const QString d = QStringLiteral("QELZV_BUCHUNGEN D WHERE D.STORNOSCHLUESSEL = %1 AND D.SCHLUESSEL <> %1").arg(schluessel);
  return QStringLiteral("UPDATE QELZV_JAHRESSTAND SET PRUEFSUMME = zv_fa_plus(PRUEFSUMME, (SELECT "
                        "zv_fa_summe(zv_fa_zeile(%1, %2), zv_fa_zeile(%1, %3)) FROM %4 AND D.VEREINSNUMMER = "
                        "QELZV_JAHRESSTAND.VEREINSNUMMER AND D.JAHR = QELZV_JAHRESSTAND.JAHR)) "
                        "WHERE PRUEFSUMME IS NOT NULL AND EXISTS (SELECT 1 FROM %4);")
      .arg(inhalt(QStringLiteral("D")), ziel(nachher), ziel(vorher), d);
}

QString jahrDerZeile(const QString& r) {
  return QStringLiteral("(VEREINSNUMMER = %1.VEREINSNUMMER AND JAHR = %1.JAHR)").arg(r);
}

// The wanted triggers by name, built from the table's present columns.
QList<QPair<QString, QString>> ausloeser(SQLite::Database& db) {
  QStringList uebrige, vorhanden;
  SQLite::Statement q(db, "SELECT name FROM pragma_table_info('QELZV_BUCHUNGEN') ORDER BY cid");
  QStringList gezaehlt = inhaltSpalten();
  gezaehlt << QStringLiteral("VEREINSNUMMER") << QStringLiteral("JAHR") << QStringLiteral("STORNOSCHLUESSEL");
  while (q.executeStep()) {
    const QString s = QString::fromStdString(q.getColumn(0).getString());
    vorhanden << s.toUpper();
    if (!ungezaehlteSpalten().contains(s, Qt::CaseInsensitive) && !gezaehlt.contains(s, Qt::CaseInsensitive) &&
        s.compare(QLatin1String("SCHLUESSEL"), Qt::CaseInsensitive) != 0)
      uebrige << s;
  }
  const auto alleDa = [&](const QStringList& spalten) {
    return std::all_of(spalten.begin(), spalten.end(), [&](const QString& s) { return vorhanden.contains(s); });
  };
  const bool offenListe = alleDa(berichtsspaltenEingaben()) && alleDa(berichtsspalten());
  const QString alt = QStringLiteral("OLD"), neu = QStringLiteral("NEW"), zuFuellen = offenListe ? offen() : QString();
  QList<QPair<QString, QString>> a{
      {QStringLiteral("TR_JAHRESSTAND_NEU"),
       QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_NEU AFTER INSERT ON QELZV_BUCHUNGEN WHEN zv_fa_an() BEGIN %1 %2 %3 %4 END")
           .arg(jahr(neu, true, offenListe), verweisende(QStringLiteral("NEW.SCHLUESSEL"), QString(), neu), zuFuellen,
                namenOffen())},
      {QStringLiteral("TR_JAHRESSTAND_WEG"),
       QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_WEG AFTER DELETE ON QELZV_BUCHUNGEN WHEN zv_fa_an() BEGIN %1 %2 END")
           .arg(jahr(alt, false, offenListe), verweisende(QStringLiteral("OLD.SCHLUESSEL"), alt, QString()))},
      {QStringLiteral("TR_JAHRESSTAND_AENDERUNG"),
       QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_AENDERUNG AFTER UPDATE OF %1 ON QELZV_BUCHUNGEN "
                      "WHEN zv_fa_an() AND OLD.SCHLUESSEL = NEW.SCHLUESSEL BEGIN %2 %3 %4 %5 %6 END")
           .arg(gezaehlt.join(QStringLiteral(", ")), jahr(alt, false, offenListe), jahr(neu, true, offenListe),
                verweisende(QStringLiteral("OLD.SCHLUESSEL"), alt, neu), zuFuellen, namenOffen())},
      // A row given another key: its year and the years of the rows naming either key are
      // computed anew when next asked.
      {QStringLiteral("TR_JAHRESSTAND_SCHLUESSEL"),
       QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_SCHLUESSEL AFTER UPDATE OF SCHLUESSEL ON QELZV_BUCHUNGEN "
                      "WHEN zv_fa_an() AND OLD.SCHLUESSEL IS NOT NEW.SCHLUESSEL BEGIN DELETE FROM QELZV_JAHRESSTAND WHERE %1 OR %2 "
                      "OR EXISTS (SELECT 1 FROM QELZV_BUCHUNGEN D WHERE D.STORNOSCHLUESSEL IN (OLD.SCHLUESSEL, "
                      "NEW.SCHLUESSEL) AND D.VEREINSNUMMER = QELZV_JAHRESSTAND.VEREINSNUMMER AND D.JAHR = "
                      "QELZV_JAHRESSTAND.JAHR); END")
           .arg(jahrDerZeile(alt), jahrDerZeile(neu))}};
  // Any other column but the running balances: the grouped sums kept for the year go, and a
  // report column written from outside puts the row on the list, as above.
  if (!uebrige.isEmpty())
    a.append({QStringLiteral("TR_JAHRESSTAND_SPALTEN"),
              QStringLiteral("CREATE TRIGGER TR_JAHRESSTAND_SPALTEN AFTER UPDATE OF %1 ON QELZV_BUCHUNGEN "
                             "WHEN zv_fa_an() BEGIN UPDATE QELZV_JAHRESSTAND SET GRUPPENSUMMEN = NULL%2 WHERE (GRUPPENSUMMEN IS NOT NULL%3) "
                             "AND (%4 OR %5); %6 END")
                  .arg(uebrige.join(QStringLiteral(", ")),
                       offenListe ? QString() : QStringLiteral(", SPALTEN_GEFUELLT = 0"),
                       offenListe ? QString() : QStringLiteral(" OR SPALTEN_GEFUELLT <> 0"), jahrDerZeile(alt),
                       jahrDerZeile(neu), zuFuellen)});
  a.append({QStringLiteral("TR_JAHRESSTAND_KONTO_NEU"),
            kontenplanAusloeser(QStringLiteral("TR_JAHRESSTAND_KONTO_NEU"), QStringLiteral("INSERT"), {neu})});
  a.append({QStringLiteral("TR_JAHRESSTAND_KONTO_WEG"),
            kontenplanAusloeser(QStringLiteral("TR_JAHRESSTAND_KONTO_WEG"), QStringLiteral("DELETE"), {alt})});
  a.append({QStringLiteral("TR_JAHRESSTAND_KONTO_AENDERUNG"),
            kontenplanAusloeser(QStringLiteral("TR_JAHRESSTAND_KONTO_AENDERUNG"),
                                QStringLiteral("UPDATE OF VEREINSNUMMER, JAHR, KONTONUMMER, KONTENBEZEICHNUNG"), {alt, neu})});
  return a;
}

const QStringList& alleAusloeser() {
  static const QStringList s{QStringLiteral("TR_JAHRESSTAND_NEU"), QStringLiteral("TR_JAHRESSTAND_WEG"),
                             QStringLiteral("TR_JAHRESSTAND_AENDERUNG"), QStringLiteral("TR_JAHRESSTAND_SCHLUESSEL"),
                             QStringLiteral("TR_JAHRESSTAND_SPALTEN"), QStringLiteral("TR_JAHRESSTAND_KONTO_NEU"),
                             QStringLiteral("TR_JAHRESSTAND_KONTO_WEG"), QStringLiteral("TR_JAHRESSTAND_KONTO_AENDERUNG")};
  return s;
}

void merken(SQLite::Database& db, const QString& verein, int jahr, const GemerkterFingerabdruck& f) {
  Anweisung qAnw(db, "INSERT INTO QELZV_JAHRESSTAND (VEREINSNUMMER, JAHR, ANZAHL, SUMME, PRUEFSUMME) "
                          "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (VEREINSNUMMER, JAHR) DO UPDATE SET "
                          "ANZAHL = ?3, SUMME = ?4, PRUEFSUMME = ?5");
  SQLite::Statement& q = *qAnw;
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.bind(3, f.anzahl);
  q.bind(4, static_cast<int64_t>(f.summeRoh));
  q.bind(5, f.pruefsumme.constData(), static_cast<int>(f.pruefsumme.size()));
  q.exec();
}

}  // namespace

const QStringList& berichtsspalten() {
  static const QStringList s = [] {
    QStringList l;
    for (const Zuweisung& z : zuweisungen(QString())) l << z.spalte;
    return l;
  }();
  return s;
}

const QStringList& berichtsspaltenEingaben() {
  static const QStringList s{QStringLiteral("BETRAG"),   QStringLiteral("I_BETRAG"), QStringLiteral("W_BETRAG"),
                             QStringLiteral("V_BETRAG"), QStringLiteral("Z_BETRAG"), QStringLiteral("GEGENKONTONUMMER")};
  return s;
}

const QString& berichtsspaltenSetzen() {
  static const QString s = [] {
    QStringList l;
    for (const Zuweisung& z : zuweisungen(QString())) l << z.spalte + QStringLiteral(" = ") + z.ausdruck;
    return l.join(QStringLiteral(", "));
  }();
  return s;
}

QString berichtsspaltenAbweichend(const QString& r) {
  const QString z = r.isEmpty() ? QString() : r + QLatin1Char('.');
  QStringList l;
  for (const Zuweisung& e : zuweisungen(r)) l << z + e.spalte + QStringLiteral(" IS NOT (") + e.ausdruck + QLatin1Char(')');
  return QStringLiteral("%1GEGENKONTONUMMER BETWEEN 100 AND 999 AND (%2)").arg(z, l.join(QStringLiteral(" OR ")));
}

void anlegen(SQLite::Database& db) {
  funktionenAnmelden(db.getHandle());
  db.exec("CREATE TABLE IF NOT EXISTS QELZV_JAHRESSTAND (VEREINSNUMMER VARCHAR(10) NOT NULL, JAHR INTEGER NOT NULL, "
          "ANZAHL INTEGER, SUMME INTEGER, PRUEFWERT VARCHAR(64), SPALTEN_GEFUELLT INTEGER NOT NULL DEFAULT 0, "
          "PRUEFSUMME BLOB, GRUPPENSUMMEN BLOB, NAMEN_GEFUELLT INTEGER NOT NULL DEFAULT 0, W_EINNAHMEN INTEGER, "
          "PRIMARY KEY (VEREINSNUMMER, JAHR))");
  bool neu = false;
  for (const auto& [spalte, typ] : {std::pair{"PRUEFSUMME", "BLOB"}, std::pair{"GRUPPENSUMMEN", "BLOB"},
                                    std::pair{"NAMEN_GEFUELLT", "INTEGER NOT NULL DEFAULT 0"},
                                    std::pair{"W_EINNAHMEN", "INTEGER"}}) {
    SQLite::Statement q(db, "SELECT 1 FROM pragma_table_info('QELZV_JAHRESSTAND') WHERE name = ?");
    q.bind(1, spalte);
    if (!q.executeStep()) {
      db.exec(std::string("ALTER TABLE QELZV_JAHRESSTAND ADD ") + spalte + " " + typ);
      neu = true;
    }
  }
  // The rows whose report columns the next report of their year fills (see offen()).
  db.exec("CREATE TABLE IF NOT EXISTS QELZV_BERICHTSSPALTEN_OFFEN (SCHLUESSEL INTEGER NOT NULL PRIMARY KEY)");
  // The rows naming a written row by their reversal link, found without reading the year.
  db.exec("CREATE INDEX IF NOT EXISTS IX_BUCHUNGEN_STORNO ON QELZV_BUCHUNGEN (STORNOSCHLUESSEL) "
          "WHERE STORNOSCHLUESSEL IS NOT NULL");
  const auto gewollt = ausloeser(db);
  for (const auto& [name, sql] : gewollt) {
    SQLite::Statement q(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?");
    q.bind(1, name.toStdString());
    const QString vorhanden = q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
    if (vorhanden == sql) continue;
    if (!vorhanden.isEmpty()) db.exec(("DROP TRIGGER " + name).toStdString());
    db.exec(sql.toStdString());
    neu = true;
  }
  for (const QString& name : alleAusloeser()) {
    if (std::any_of(gewollt.begin(), gewollt.end(), [&](const auto& a) { return a.first == name; })) continue;
    db.exec(("DROP TRIGGER IF EXISTS " + name).toStdString());
  }
  // Kept rows from before these triggers (or from without them) may hide changes.
  if (neu) db.exec("DELETE FROM QELZV_JAHRESSTAND");
}

std::optional<GemerkterFingerabdruck> fingerabdruck(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "SELECT ANZAHL, SUMME, PRUEFSUMME FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND "
                          "JAHR = ? AND PRUEFSUMME IS NOT NULL AND typeof(ANZAHL) = 'integer' AND "
                          "typeof(SUMME) = 'integer'");  // a sum beyond the integers turned into a REAL
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (!q.executeStep()) return std::nullopt;
  const SQLite::Column p = q.getColumn(2);
  return GemerkterFingerabdruck{q.getColumn(0).getInt(), q.getColumn(1).getInt64(),
                                QByteArray(static_cast<const char*>(p.getBlob()), p.getBytes())};
}

void fingerabdruckMerken(SQLite::Database& db, const QString& verein, int jahr, const GemerkterFingerabdruck& f) {
  merken(db, verein, jahr, f);
}

namespace {

// A yes/no mark of the year state; `spalte` is one of the program's own column names.
bool markeGesetzt(SQLite::Database& db, const char* spalte, const QString& verein, int jahr) {
  SQLite::Statement q(db, std::string("SELECT 1 FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ? AND ") + spalte +
                              " = 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  return q.executeStep();
}

void markeSetzen(SQLite::Database& db, const char* spalte, const QString& verein, int jahr) {
  SQLite::Statement q(db, std::string("INSERT INTO QELZV_JAHRESSTAND (VEREINSNUMMER, JAHR, ") + spalte +
                              ") VALUES (?1, ?2, 1) ON CONFLICT (VEREINSNUMMER, JAHR) DO UPDATE SET " + spalte + " = 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.exec();
}

}  // namespace

bool spaltenGefuellt(SQLite::Database& db, const QString& verein, int jahr) {
  return markeGesetzt(db, "SPALTEN_GEFUELLT", verein, jahr);
}

void spaltenGefuelltMerken(SQLite::Database& db, const QString& verein, int jahr) {
  markeSetzen(db, "SPALTEN_GEFUELLT", verein, jahr);
}

bool namenGefuellt(SQLite::Database& db, const QString& verein, int jahr) { return markeGesetzt(db, "NAMEN_GEFUELLT", verein, jahr); }

void namenGefuelltMerken(SQLite::Database& db, const QString& verein, int jahr) {
  markeSetzen(db, "NAMEN_GEFUELLT", verein, jahr);
}

qint64 wEinnahmenBerechnen(SQLite::Database& db, const QString& verein, int jahr) {
  // Summed row by row: an overflow must be refused, not wrap.
  SQLite::Statement q(db, ("SELECT " + wEinnahme(QString()) +
                           " FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND STORNOSCHLUESSEL IS NULL")
                              .toStdString());
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  qint64 summe = 0;
  while (q.executeStep())
    if (__builtin_add_overflow(summe, qint64(q.getColumn(0).getInt64()), &summe)) throw GeldUeberlauf();
  return summe;
}

std::optional<qint64> wEinnahmenGemerkt(SQLite::Database& db, const QString& verein, int jahr) {
  // A sum beyond the integers turned into a REAL: computed anew, which refuses it.
  SQLite::Statement q(db, "SELECT W_EINNAHMEN FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                          "typeof(W_EINNAHMEN) = 'integer'");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (q.executeStep()) return q.getColumn(0).getInt64();
  return std::nullopt;
}

qint64 wEinnahmen(SQLite::Database& db, const QString& verein, int jahr) {
  if (const auto w = wEinnahmenGemerkt(db, verein, jahr)) return *w;
  // Read and kept in one transaction, so that no write comes between.
  Transaktion t(db);
  const qint64 summe = wEinnahmenBerechnen(db, verein, jahr);
  SQLite::Statement q(db, "INSERT INTO QELZV_JAHRESSTAND (VEREINSNUMMER, JAHR, W_EINNAHMEN) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (VEREINSNUMMER, JAHR) DO UPDATE SET W_EINNAHMEN = ?3");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  q.bind(3, static_cast<int64_t>(summe));
  q.exec();
  t.commit();
  return summe;
}

Sammelaenderung::Sammelaenderung(SQLite::Database& db, const QString& verein, int jahr)
    : m_db(db), m_verein(verein), m_jahre{jahr} {
  ausloeserAusschalten(db.getHandle(), true);
}

Sammelaenderung::~Sammelaenderung() {
  try {
    beenden(false);
  } catch (...) {
    // The caller's transaction fails with it; its rollback brings the kept row back.
  }
}

void Sammelaenderung::auchJahr(int jahr) {
  if (!m_jahre.contains(jahr)) m_jahre << jahr;
}

void Sammelaenderung::abschliessen() { beenden(true); }

void Sammelaenderung::beenden(bool berechnen) {
  if (!m_offen) return;
  m_offen = false;
  ausloeserAusschalten(m_db.getHandle(), false);
  // The year is read once here, while its rows are still in the cache.
  Anweisung wegAnw(m_db, "DELETE FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = ? AND JAHR = ?");
  SQLite::Statement& weg = *wegAnw;
  for (int jahr : m_jahre) {
    weg.reset();
    weg.bind(1, m_verein.toStdString());
    weg.bind(2, jahr);
    weg.exec();
    if (!berechnen) continue;
    const Jahressumme s = jahresstand::berechnen(m_db, m_verein, jahr);
    merken(m_db, m_verein, jahr, {s.anzahl, s.summeRoh, s.pruefsumme});
  }
}

}  // namespace zv::jahresstand
