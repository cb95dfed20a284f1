// Upgrades of older database files and the repairs that keep derived data consistent.
#include "common/Codec1252.h"
#include "data/Anweisungen.h"
#include "common/Formate.h"
#include "data/Jahresstand.h"
#include "data/Schema.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Umbuchungspaare.h"
#include "data/Unit_DataCon.h"
#include "haushalt/Haushalt.h"
#include "steuer/Steuerregeln.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <cmath>
#include <vector>

namespace zv {
namespace {

bool istGleitkommaTyp(const QString& typ) {
  return typ.contains(QLatin1String("REAL")) || typ.contains(QLatin1String("FLOA")) ||
         typ.contains(QLatin1String("DOUB"));
}

// Rebuilds a table in our current form, keeping every column both forms share.
void tabelleNeuAufbauen(SQLite::Database& db, const QString& tabelle) {
  const QStringList alt = schema::spalten(db, tabelle);
  Transaktion t(db);
  const QString altName = tabelle + QStringLiteral("_ALT");
  db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tabelle, altName).toStdString());
  db.exec(schema::tabelleDdl(tabelle).toStdString());
  QStringList gemeinsam;
  for (const QString& s : schema::spalten(db, tabelle))
    if (alt.contains(s, Qt::CaseInsensitive)) gemeinsam << s;
  const QString liste = gemeinsam.join(QStringLiteral(", "));
  db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(tabelle, liste, altName).toStdString());
  db.exec(QStringLiteral("DROP TABLE %1").arg(altName).toStdString());
  t.commit();
}

// Amount in euros (old floating columns) to ten-thousandths, half to even.
void geldFunktion(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::nearbyint(sqlite3_value_double(argv[0]) * 10000.0)));
}

}  // namespace

void TForm_DataCon::FelderInDatenbankAktualisieren() {
  SQLite::Database& d = db();
  if (schema::deklarierterTyp(d, QStringLiteral("QELZV_VEREIN_STAMM"), QStringLiteral("VEREINSNAME"))
          .contains(QLatin1String("(30)")))
    tabelleNeuAufbauen(d, QStringLiteral("QELZV_VEREIN_STAMM"));

  // Only the opening-balance account with letter "S" may carry number 999.
  d.exec("DELETE FROM QELZV_KONTENPLAN_LIVE WHERE KONTONUMMER = 999 AND VEREINSBEREICH_KURZ <> 'S'");

  // Databases from before the bank statement import get its tables.
  schema::importTabellenAnlegen(d);
  // ... and before the donation receipts theirs.
  schema::zuwendungsTabellenAnlegen(d);
  // Databases from before receipts were kept get their tables.
  schema::belegTabellenAnlegen(d);
  // ... and before the tax view theirs.
  steuer::tabellenAnlegen(d);
  // ... and before the budget theirs.
  haushalt::tabellenAnlegen(d);
}

bool TForm_DataCon::braucht_Floatumstellung() {
  for (const char* spalte : schema::Geldspalten)
    if (istGleitkommaTyp(
            schema::deklarierterTyp(db(), QStringLiteral("QELZV_BUCHUNGEN"), QString::fromLatin1(spalte))))
      return true;
  return false;
}

void TForm_DataCon::Floatumstellung() {
  SQLite::Database& d = db();
  const QString tabelle = QStringLiteral("QELZV_BUCHUNGEN");
  d.createFunction("ZV_GELD", 1, true, nullptr, &geldFunktion, nullptr, nullptr, nullptr);
  Transaktion t(d);
  if (!schema::spalten(d, tabelle).contains(QStringLiteral("VERSION"), Qt::CaseInsensitive))
    d.exec("ALTER TABLE QELZV_BUCHUNGEN ADD VERSION INTEGER");
  for (const char* s : schema::Geldspalten) {
    const QString spalte = QString::fromLatin1(s);
    // A column already in ten-thousandths must not be scaled a second time.
    if (!istGleitkommaTyp(schema::deklarierterTyp(d, tabelle, spalte))) continue;
    d.exec(QStringLiteral("UPDATE QELZV_BUCHUNGEN SET VERSION = ZV_GELD(%1)").arg(spalte).toStdString());
    d.exec(QStringLiteral("ALTER TABLE QELZV_BUCHUNGEN DROP %1").arg(spalte).toStdString());
    d.exec(QStringLiteral("ALTER TABLE QELZV_BUCHUNGEN ADD %1 INTEGER").arg(spalte).toStdString());
    d.exec(QStringLiteral("UPDATE QELZV_BUCHUNGEN SET %1 = VERSION").arg(spalte).toStdString());
  }
  for (const char* s : schema::Geldspalten)
    if (!schema::spalten(d, tabelle).contains(QString::fromLatin1(s), Qt::CaseInsensitive))
      throw std::runtime_error(
          QStringLiteral("In der Tabelle QELZV_BUCHUNGEN fehlt die Spalte %1.").arg(QLatin1String(s)).toStdString());
  t.commit();
}

KontenvorlageErgebnis TForm_DataCon::Kontenvorlagelesen() {
  KontenvorlageErgebnis r;
  const QString pfad = datenbankOrdner() + dateinamen::Kontenvorlage;
  auto abgelehnt = [&](int zeile, const QString& grund) {
    r.fehler = QStringLiteral(
                   "Die Kontenvorlagen konnten nicht aus der Datei \"%1\" eingelesen werden.\r\r"
                   "Zeile %2: %3\r\rDie bisherigen Kontenvorlagen bleiben unverändert. Die Datei bleibt im "
                   "Datenordner liegen und wird beim nächsten Programmstart erneut eingelesen.")
                   .arg(dateinamen::Kontenvorlage)
                   .arg(zeile)
                   .arg(grund);
    return r;
  };

  const TextFileResult datei = readLines1252(pfad);
  if (!datei.ok) {
    r.fehler = datei.error;
    return r;
  }

  // The whole file is checked first: a bad line must not leave half a template set.
  QList<VorlageZeile> zeilen;
  for (int i = 0; i < datei.lines.size(); ++i) {
    const QString& zeile = datei.lines[i];
    if (zeile.trimmed().isEmpty()) continue;
    const int nr = i + 1;
    QStringList f = zeile.split(QLatin1Char('\t'));
    if (f.size() < 6) return abgelehnt(nr, QStringLiteral("Die Zeile enthält weniger als fünf Tabulatoren."));
    VorlageZeile v;
    v.VEREINSART = f[0];
    bool ok = false;
    v.ANZAHL_VEREINSBERICHE = f[1].toInt(&ok);
    if (!ok || (v.ANZAHL_VEREINSBERICHE != 2 && v.ANZAHL_VEREINSBERICHE != 4))
      return abgelehnt(nr, QStringLiteral("Die Anzahl der Bereiche \"%1\" ist nicht 2 oder 4.").arg(f[1]));
    v.KONTONUMMER = f[2].toInt(&ok);
    if (!ok) return abgelehnt(nr, QStringLiteral("Die Kontonummer \"%1\" ist keine ganze Zahl.").arg(f[2]));
    v.KONTENBEZEICHNUNG = f[3];
    v.VEREINSBEREICH_LANG = f[4];
    v.VEREINSBEREICH_KURZ = f[5].left(1);
    if (v.VEREINSART.isEmpty() || v.KONTENBEZEICHNUNG.isEmpty() || v.VEREINSBEREICH_LANG.isEmpty() ||
        v.VEREINSBEREICH_KURZ.isEmpty())
      return abgelehnt(nr, QStringLiteral("Vereinsart, Kontenbezeichnung, Bereich und Bereichskürzel dürfen "
                                          "nicht leer sein."));
    if (v.VEREINSART.size() > 30 || v.KONTENBEZEICHNUNG.size() > 30 || v.VEREINSBEREICH_LANG.size() > 25)
      return abgelehnt(nr, QStringLiteral("Ein Text ist zu lang (Vereinsart und Kontenbezeichnung höchstens 30, "
                                          "Bereich höchstens 25 Zeichen)."));
    v.SCHLUESSEL = zeilen.size() + 1;
    zeilen << v;
  }

  try {
    SQLite::Database& d = db();
    Transaktion t(d);
    d.exec("DELETE from QELZV_KONTENPLAN_VORLAGE");
    for (const VorlageZeile& v : zeilen) tabellen::einfuegen(d, v);
    t.commit();
  } catch (const std::exception& e) {
    r.fehler = QStringLiteral("Die Kontenvorlagen konnten nicht gespeichert werden: ") + QString::fromUtf8(e.what());
    return r;
  }
  QFile::remove(pfad);
  r.eingelesen = true;
  r.zeilen = zeilen.size();
  return r;
}

namespace {
// Pairs the transfer halves the query yields (key, link, club, date, text, account,
// counter account, amount, year; in key order): each half, in key order, takes the
// lowest-key unpaired half that mirrors it, and both carry the key of the first as their
// link. Returns the years of the rows written.
QList<int> umbuchungenPaaren(SQLite::Database& d, SQLite::Statement& q) {
  struct Haelfte {
    qint64 schluessel;
    int jahr;
    std::optional<qint64> bisher;
    qint64 marke = 0;
  };
  std::vector<Haelfte> haelften;
  std::vector<QString> gesucht;       // what the partner of each half looks like
  QHash<QString, std::vector<int>> nachMerkmal;  // halves by their own look, in key order

  const auto merkmal = umbuchungsmerkmal;
  while (q.executeStep()) {
    Haelfte h;
    h.schluessel = q.getColumn(0).getInt64();
    h.jahr = q.getColumn(8).getInt();
    if (!q.getColumn(1).isNull()) h.bisher = q.getColumn(1).getInt64();
    const QString verein = QString::fromStdString(q.getColumn(2).getString());
    const QString datum = QString::fromStdString(q.getColumn(3).getString());
    const QString text = QString::fromStdString(q.getColumn(4).getString());
    const qint64 cent = inCent(Geld::ausRoh(q.getColumn(7).getInt64()).toDouble());
    const int idx = static_cast<int>(haelften.size());
    nachMerkmal[merkmal(q.getColumn(5).getInt64(), verein, datum, text, cent)].push_back(idx);
    gesucht.push_back(merkmal(q.getColumn(6).getInt64(), verein, datum, text, -cent));
    haelften.push_back(h);
  }

  // The buckets keep a read position, so every half is passed over at most once.
  QHash<QString, size_t> position;
  for (size_t i = 0; i < haelften.size(); ++i) {
    Haelfte& r = haelften[i];
    if (r.marke != 0) continue;
    r.marke = r.schluessel;
    const auto it = nachMerkmal.constFind(gesucht[i]);
    if (it == nachMerkmal.constEnd()) continue;
    const std::vector<int>& kandidaten = it.value();
    size_t& pos = position[gesucht[i]];
    while (pos < kandidaten.size() && haelften[kandidaten[pos]].marke != 0) ++pos;
    if (pos < kandidaten.size()) haelften[kandidaten[pos]].marke = r.schluessel;
  }

  QList<int> jahre;
  Anweisung updAnw(d, "UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = ? WHERE SCHLUESSEL = ?");
  SQLite::Statement& upd = *updAnw;
  for (const Haelfte& h : haelften) {
    if (h.bisher && *h.bisher == h.marke) continue;
    upd.reset();
    upd.bind(1, static_cast<int64_t>(h.marke));
    upd.bind(2, static_cast<int64_t>(h.schluessel));
    upd.exec();
    if (!jahre.contains(h.jahr)) jahre << h.jahr;
  }
  return jahre;
}

// The club's years, found by one index step each.
const char* const JahreDesVereins =
    "WITH RECURSIVE jahre(JAHR) AS (SELECT min(JAHR) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?1 UNION ALL SELECT "
    "(SELECT min(JAHR) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?1 AND JAHR > jahre.JAHR) FROM jahre WHERE JAHR IS "
    "NOT NULL) ";

std::string haelften(const char* rest) {
  return std::string("SELECT SCHLUESSEL, FINGEGENKTO, VEREINSNUMMER, DATUM, BEMERKUNG, FINANZKONTONUMMER, "
                     "GEGENKONTONUMMER, BETRAG, JAHR FROM QELZV_BUCHUNGEN WHERE ") +
         rest;
}
}  // namespace

void TForm_DataCon::Finanzkontenumbuchungenkorregieren() {
  SQLite::Database& d = db();
  Transaktion t(d);
  d.exec("UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = 0 "
         "WHERE (FINGEGENKTO IS NULL OR FINGEGENKTO <> 0) AND NOT (GEGENKONTONUMMER < 200)");
  Anweisung qAnw(d, haelften("GEGENKONTONUMMER < 200 ORDER BY SCHLUESSEL"));
  SQLite::Statement& q = *qAnw;
  umbuchungenPaaren(d, q);
  t.commit();
}

QList<int> umbuchungenDerTageKorrigieren(TForm_DataCon& dc, const QStringList& tage) {
  if (tage.isEmpty()) return {};
  SQLite::Database& d = dc.db();
  Transaktion t(d);
  // Year by year through the index that starts with club, year and counter account.
  Anweisung qAnw(d, JahreDesVereins + haelften("VEREINSNUMMER = ?1 AND JAHR IN (SELECT JAHR FROM jahre) AND "
                                      "GEGENKONTONUMMER < 200 AND coalesce(DATUM, '') IN (SELECT value FROM "
                                      "json_each(?2)) ORDER BY SCHLUESSEL"));
  SQLite::Statement& q = *qAnw;
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, QJsonDocument(QJsonArray::fromStringList(tage)).toJson(QJsonDocument::Compact).toStdString());
  const QList<int> jahre = umbuchungenPaaren(d, q);
  t.commit();
  return jahre;
}

QSet<QString> umbuchungstageAndererJahre(TForm_DataCon& dc, int jahr) {
  Anweisung qAnw(dc.db(), std::string(JahreDesVereins) +
                                   "SELECT DISTINCT coalesce(DATUM, '') FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?1 "
                                   "AND JAHR IN (SELECT JAHR FROM jahre WHERE JAHR <> ?2) AND GEGENKONTONUMMER < 200");
  SQLite::Statement& q = *qAnw;
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, jahr);
  QSet<QString> tage;
  while (q.executeStep()) tage.insert(QString::fromStdString(q.getColumn(0).getString()));
  return tage;
}

QString umbuchungsmerkmal(qint64 konto, const QString& verein, const QString& datum, const QString& text, qint64 cent) {
  return QString::number(konto) + QChar(0x1f) + verein + QChar(0x1f) + datum + QChar(0x1f) + text + QChar(0x1f) +
         QString::number(cent);
}

void TForm_DataCon::DoppelanalgenKontenplanLiveLoeschen() {
  SQLite::Database& d = db();
  const qint64 alle = d.execAndGet("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE").getInt64();
  const qint64 verschiedene =
      d.execAndGet("SELECT count(*) FROM (SELECT DISTINCT VEREINSNUMMER, JAHR, KONTONUMMER FROM QELZV_KONTENPLAN_LIVE)")
          .getInt64();
  if (alle == verschiedene) return;
  Transaktion t(d);
  d.exec("DELETE FROM QELZV_KONTENPLAN_LIVE WHERE SCHLUESSEL NOT IN "
         "(SELECT MIN(SCHLUESSEL) FROM QELZV_KONTENPLAN_LIVE GROUP BY VEREINSNUMMER, JAHR, KONTONUMMER)");
  t.commit();
}

void TForm_DataCon::KontenbezeichnungenNachtragen() {
  // Once complete, the names stay so until a row or the chart changes them (the year's
  // mark goes with it): loading a club then reads none of its bookings, nor waits for the
  // list's balances still to be written.
  if (jahresstand::namenGefuellt(dbOhneNachtrag(), StringAktVereinsNummer, IntegerAktJahr)) return;
  SQLite::Database& d = db();
  Transaktion t(d);
  // Only rows whose name differs are written: each written row is hashed anew for the year's
  // fingerprint, and loading a club of a million bookings rewrote them all.
  for (const char* sql :
       {"UPDATE QELZV_BUCHUNGEN SET FINANZKONTO_BEZEICHNUNG = (SELECT B.KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE B "
        "WHERE B.VEREINSNUMMER = ?1 AND B.JAHR = ?2 AND B.KONTONUMMER = QELZV_BUCHUNGEN.FINANZKONTONUMMER) "
        "WHERE JAHR = ?2 AND VEREINSNUMMER = ?1 AND FINANZKONTO_BEZEICHNUNG IS NOT (SELECT B.KONTENBEZEICHNUNG FROM "
        "QELZV_KONTENPLAN_LIVE B WHERE B.VEREINSNUMMER = ?1 AND B.JAHR = ?2 AND B.KONTONUMMER = QELZV_BUCHUNGEN.FINANZKONTONUMMER)",
        "UPDATE QELZV_BUCHUNGEN SET GEGENKONTOBEZEICHNUNG = (SELECT B.KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE B "
        "WHERE B.VEREINSNUMMER = ?1 AND B.JAHR = ?2 AND B.KONTONUMMER = QELZV_BUCHUNGEN.GEGENKONTONUMMER) "
        "WHERE JAHR = ?2 AND VEREINSNUMMER = ?1 AND GEGENKONTOBEZEICHNUNG IS NOT (SELECT B.KONTENBEZEICHNUNG FROM "
        "QELZV_KONTENPLAN_LIVE B WHERE B.VEREINSNUMMER = ?1 AND B.JAHR = ?2 AND B.KONTONUMMER = QELZV_BUCHUNGEN.GEGENKONTONUMMER)"}) {
    Anweisung qAnw(d, sql);
    SQLite::Statement& q = *qAnw;
    q.bind(1, StringAktVereinsNummer.toStdString());
    q.bind(2, IntegerAktJahr);
    q.exec();
  }
  jahresstand::namenGefuelltMerken(d, StringAktVereinsNummer, IntegerAktJahr);
  t.commit();
}

void TForm_DataCon::StammdatenZurueckschreiben() {
  SQLite::Database& d = db();
  Transaktion t(d);
  d.exec("UPDATE QELZV_VEREIN_STAMM SET GELADEN = NULL");
  Anweisung qAnw(d,
                      "UPDATE QELZV_VEREIN_STAMM SET GELADEN = 'X', AKT_JAHR = ?, AKT_VEVOV = ?, AKT_SORT = ? "
                      "WHERE VEREINSNUMMER = ?");
  SQLite::Statement& q = *qAnw;
  q.bind(1, IntegerAktJahr);
  q.bind(2, IntegerAktFinKto);
  if (StringAktSort.isEmpty()) q.bind(3);
  else q.bind(3, StringAktSort.toStdString());
  q.bind(4, StringAktVereinsNummer.toStdString());
  q.exec();
  t.commit();
}

}  // namespace zv
