/*
 * Computes and stores the club's yearly budget plans: the arithmetic of a line (splitting an
 * amount over the spheres, summing sub-lines, checking shares) and the SQLite tables for plan
 * heads, lines and sub-lines. The workflow functions entwurfAnlegen, entwurfSpeichern,
 * beschliessen, nachtragAnlegen and entwurfVerwerfen first load and validate, throwing Abgelehnt
 * before any write. Only then do they write rows and a protocol entry inside one Transaktion,
 * which is committed last. A year's draft is always its last version while unapproved; supplements
 * are numbered from 2 and copied from the last approved version. Every incoming line passes
 * zeilenPruefen, which sorts the lines and recomputes their sums and sphere amounts against that
 * year's chart.
 */
#include "haushalt/Haushalt.h"

#include "common/Formate.h"
#include "data/Protokoll.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "reports/Ergebniszahlen.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>

namespace zv::haushalt {

namespace {

std::string s(const QString& t) { return t.toStdString(); }
// A NULL column reads as a null QString, so missing texts and dates reach callers as empty values.
QString text(const SQLite::Column& c) { return c.isNull() ? QString() : QString::fromStdString(c.getString()); }
// Empty texts are stored as NULL rather than as an empty string, which matches how text() reads
// them back.
void bindText(SQLite::Statement& q, int i, const QString& t) {
  if (t.isEmpty()) q.bind(i);
  else q.bind(i, t.toStdString());
}

// Adds in place and throws GeldUeberlauf when the qint64 sum would overflow; the callers turn that
// into an Abgelehnt message.
void addieren(qint64& summe, qint64 wert) {
  if (__builtin_add_overflow(summe, wert, &summe)) throw GeldUeberlauf();
}

// Every protocol entry of this module goes under HAUSHALTSPLAN for the current club, with the
// year, a status text and name/value fields.
void protokollieren(TForm_DataCon& dc, int jahr, const QString& status, const QList<std::pair<QString, QString>>& felder) {
  zv::protokollieren(dc, QStringLiteral("HAUSHALTSPLAN"), dc.StringAktVereinsNummer, jahr, status, felder);
}

// The plan's total as decimal text: raw amounts are ten-thousandths, so 1234500 prints as 123.45.
// It throws GeldUeberlauf as ergebnis does.
QString summeText(const Planversion& p) {
  const Planergebnis e = ergebnis(p);
  return formatZahl(double(e.gesamt) / 10000.0, 2, false);
}

const char* const Bereichsspalten[4] = {"I", "W", "Z", "V"};

// Inserts every line and sub-line of one version, preparing each statement once and resetting it
// per row. No rows of that version may exist yet, because the primary keys include the account
// and, for sub-lines, POS.
void zeilenSchreiben(SQLite::Database& db, const Planversion& p) {
  SQLite::Statement z(db,
                      "INSERT INTO QELZV_HH_ZEILEN (VEREINSNUMMER, JAHR, VERSION, KONTONUMMER, BETRAG, I_ANTEIL, W_ANTEIL, "
                      "Z_ANTEIL, V_ANTEIL, I_BETRAG, W_BETRAG, Z_BETRAG, V_BETRAG) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
  SQLite::Statement u(db,
                      "INSERT INTO QELZV_HH_UNTERZEILEN (VEREINSNUMMER, JAHR, VERSION, KONTONUMMER, POS, TEXT, BETRAG) "
                      "VALUES (?,?,?,?,?,?,?)");
  for (const Planzeile& l : p.zeilen) {
    z.reset();
    // Clearing the bindings matters because the share columns are bound only for lines with their
    // own shares. Without it, a line without shares would inherit the previous line's shares
    // instead of NULL.
    z.clearBindings();
    z.bind(1, s(p.verein));
    z.bind(2, p.jahr);
    z.bind(3, p.version);
    z.bind(4, l.konto);
    // Amounts are stored as the raw Geld value in ten-thousandths.
    z.bind(5, static_cast<int64_t>(l.betrag.roh()));
    for (int b = 0; b < 4; ++b) {
      if (l.anteile) z.bind(6 + b, (*l.anteile)[b]);
      z.bind(10 + b, static_cast<int64_t>(l.bereiche[b].roh()));
    }
    z.exec();
    for (int i = 0; i < l.unterzeilen.size(); ++i) {
      u.reset();
      u.clearBindings();
      u.bind(1, s(p.verein));
      u.bind(2, p.jahr);
      u.bind(3, p.version);
      u.bind(4, l.konto);
      // Positions are 1-based in list order; versionen reads sub-lines back ordered by POS, which
      // restores this order.
      u.bind(5, i + 1);
      bindText(u, 6, l.unterzeilen[i].text);
      u.bind(7, static_cast<int64_t>(l.unterzeilen[i].betrag.roh()));
      u.exec();
    }
  }
}

// INSERT OR REPLACE overwrites a head with the same club, year and version. The ANGELEGT columns
// take the current user and the data connection's clock.
void kopfSchreiben(SQLite::Database& db, const Planversion& p, TForm_DataCon& dc) {
  SQLite::Statement q(db,
                      "INSERT OR REPLACE INTO QELZV_HH_PLAN (VEREINSNUMMER, JAHR, VERSION, STATUS, BESCHLUSS_DATUM, "
                      "BESCHLOSSEN_DURCH, NACHTRAG_DATUM, NACHTRAG_GRUND, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  q.bind(1, s(p.verein));
  q.bind(2, p.jahr);
  q.bind(3, p.version);
  q.bind(4, s(p.status));
  bindText(q, 5, datumDb(p.beschlussDatum));
  bindText(q, 6, p.beschlossenDurch);
  bindText(q, 7, datumDb(p.nachtragDatum));
  bindText(q, 8, p.nachtragGrund);
  bindText(q, 9, dc.StringBenutzerName);
  bindText(q, 10, datumDb(dc.uhr().heute()));
  bindText(q, 11, zeitDb(dc.uhr().jetzt()));
  q.exec();
}

// Deletes the child rows before the head: sub-lines, then lines, then the plan row.
void versionLoeschen(SQLite::Database& db, const QString& verein, int jahr, int version) {
  for (const char* t : {"QELZV_HH_UNTERZEILEN", "QELZV_HH_ZEILEN", "QELZV_HH_PLAN"}) {
    SQLite::Statement q(db, std::string("DELETE FROM ") + t + " WHERE VEREINSNUMMER = ? AND JAHR = ? AND VERSION = ?");
    q.bind(1, s(verein));
    q.bind(2, jahr);
    q.bind(3, version);
    q.exec();
  }
}

// Scales by (100 + prozent) %. With prozent 10, 250.00 becomes 275.00, and prozent -100 gives
// zero; the result passes through rundeCent. At zero per cent the amount is returned untouched,
// without the double round trip.
Geld prozentual(Geld betrag, double prozent) {
  if (prozent == 0.0) return betrag;
  return Geld::ausDouble(rundeCent(betrag.toDouble() * (100.0 + prozent) / 100.0));
}

// Whole per cent from sphere amounts, largest remainder; none when nothing is there.
std::optional<Anteile> anteileAus(const std::array<qint64, 4>& betraege) {
  qint64 summe = 0;
  for (qint64 b : betraege) summe += b;
  // A zero sum has no proportions, so the caller falls back to the account's own split.
  if (summe == 0) return std::nullopt;
  for (qint64 b : betraege)
    if ((b < 0) != (summe < 0) && b != 0) return std::nullopt;  // mixed signs: no sensible share
  Anteile a{};
  std::array<double, 4> rest{};
  int vergeben = 0;
  for (int i = 0; i < 4; ++i) {
    // Example {1,1,1,0}: summe is 3, each of the first three gets 33.33…, and the floors give
    // 33+33+33 = 99.
    const double genau = 100.0 * double(betraege[i]) / double(summe);
    a[i] = int(std::floor(genau));
    rest[i] = genau - a[i];
    vergeben += a[i];
  }
  // The missing points go one at a time to the largest remainders. max_element returns the first
  // of equal maxima, so the example ends as {34,33,33,0}. A used remainder is set to -1 so it
  // cannot win twice.
  while (vergeben < 100) {
    const int i = int(std::max_element(rest.begin(), rest.end()) - rest.begin());
    ++a[i];
    rest[i] = -1;
    ++vergeben;
  }
  return a;
}

}  // namespace

// --- arithmetic

Anteile kontoAnteile(const QString& bereichKurz) {
  if (bereichKurz == QLatin1String("W")) return {0, 100, 0, 0};
  if (bereichKurz == QLatin1String("Z")) return {0, 0, 100, 0};
  if (bereichKurz == QLatin1String("V")) return {0, 0, 0, 100};
  return {100, 0, 0, 0};
}

Bereichsbetraege verteilen(Geld betrag, const Anteile& anteile, bool vierBereiche) {
  Anteile a = anteile;
  if (!vierBereiche) {
    a[Ideell] += a[Zweck] + a[Vermoegen];
    a[Zweck] = a[Vermoegen] = 0;
  }
  // In cents: an amount of the plan is always whole cents.
  const qint64 cent = betrag.roh() / 100;
  Bereichsbetraege b{};
  qint64 vergeben = 0;
  int groesster = 0;
  for (int i = 0; i < 4; ++i) {
    // Each part is rounded to whole cents with nearbyint, which rounds half to even under the
    // default rounding mode.
    const qint64 teil = qint64(std::nearbyint(double(cent) * a[i] / 100.0));
    b[i] = Geld::ausRoh(teil * 100);
    vergeben += teil;
    if (a[i] > a[groesster]) groesster = i;
  }
  b[groesster] = Geld::ausRoh((cent - vergeben + b[groesster].roh() / 100) * 100);
  return b;
}

void zeileRechnen(Planzeile& z, const QString& bereichKurz, bool vierBereiche) {
  // With sub-lines the typed amount is replaced by their sum; without any, the line's own amount
  // stays.
  if (!z.unterzeilen.isEmpty()) {
    Geld summe;
    for (const Unterzeile& u : z.unterzeilen) summe = summe + u.betrag;
    z.betrag = summe;
  }
  // A line without its own shares is split by its account's letter.
  z.bereiche = verteilen(z.betrag, z.anteile.value_or(kontoAnteile(bereichKurz)), vierBereiche);
}

// Every addition goes through addieren, so any overflow throws GeldUeberlauf instead of wrapping.
// A line counts as income or expense by its whole amount; a zero line is added to einnahmen and
// changes nothing.
Planergebnis ergebnis(const Planversion& p) {
  Planergebnis e;
  for (const Planzeile& z : p.zeilen) {
    for (int b = 0; b < 4; ++b) addieren(e.bereich[b], z.bereiche[b].roh());
    addieren(e.gesamt, z.betrag.roh());
    addieren(z.betrag.roh() < 0 ? e.ausgaben : e.einnahmen, z.betrag.roh());
  }
  return e;
}

Betragseingabe betragPruefen(const QString& text) {
  if (text.trimmed().isEmpty()) return {std::nullopt, QStringLiteral("Der eingegebene Betrag ist falsch.")};
  // betragLesen is dereferenced only after betragVerlassen has reported no message; the value is
  // then rounded through rundeCent.
  const FeldErgebnis f = betragVerlassen(text);
  if (!f.meldung.isEmpty()) return {std::nullopt, f.meldung};
  return {Geld::ausDouble(rundeCent(*betragLesen(text))), {}};
}

// Only the first fault is returned: the 0..100 range first, then the two-sphere rule, then the
// sum. Example: {60,40,0,0} passes, while {60,30,0,0} gives the message with 90.
QString anteilePruefen(const Anteile& a, bool vierBereiche) {
  int summe = 0;
  for (int i = 0; i < 4; ++i) {
    if (a[i] < 0 || a[i] > 100)
      return QStringLiteral("Sie haben einen falschen Betrag eingegeben. Der Betrag muss zwischen 0 und 100 liegen.");
    summe += a[i];
  }
  if (!vierBereiche && (a[Zweck] != 0 || a[Vermoegen] != 0))
    return QStringLiteral("Der Verein führt nur den ideellen und den wirtschaftlichen Bereich.");
  if (summe != 100)
    return QStringLiteral("Die Anteile ergeben zusammen %1 %. Sie müssen zusammen 100 % ergeben.").arg(summe);
  return {};
}

// --- storage

void tabellenAnlegen(SQLite::Database& db) {
  // Amounts are INTEGER columns holding raw Geld values. The four share columns are nullable; a
  // NULL I_ANTEIL is read back as a line without its own shares.
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_HH_PLAN (
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  JAHR INTEGER NOT NULL,
  VERSION INTEGER NOT NULL,
  STATUS VARCHAR(20) NOT NULL,
  BESCHLUSS_DATUM DATE, BESCHLOSSEN_DURCH VARCHAR(30),
  NACHTRAG_DATUM DATE, NACHTRAG_GRUND VARCHAR(200),
  ANGELEGT_VON VARCHAR(50), ANGELEGT_DATUM DATE, ANGELEGT_ZEIT TIME,
  PRIMARY KEY (VEREINSNUMMER, JAHR, VERSION)
))");
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_HH_ZEILEN (
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  JAHR INTEGER NOT NULL,
  VERSION INTEGER NOT NULL,
  KONTONUMMER INTEGER NOT NULL,
  BETRAG INTEGER NOT NULL,
  I_ANTEIL INTEGER, W_ANTEIL INTEGER, Z_ANTEIL INTEGER, V_ANTEIL INTEGER,
  I_BETRAG INTEGER NOT NULL, W_BETRAG INTEGER NOT NULL, Z_BETRAG INTEGER NOT NULL, V_BETRAG INTEGER NOT NULL,
  PRIMARY KEY (VEREINSNUMMER, JAHR, VERSION, KONTONUMMER)
))");
  db.exec(R"(CREATE TABLE IF NOT EXISTS QELZV_HH_UNTERZEILEN (
  VEREINSNUMMER VARCHAR(10) NOT NULL,
  JAHR INTEGER NOT NULL,
  VERSION INTEGER NOT NULL,
  KONTONUMMER INTEGER NOT NULL,
  POS INTEGER NOT NULL,
  TEXT VARCHAR(60),
  BETRAG INTEGER NOT NULL,
  PRIMARY KEY (VEREINSNUMMER, JAHR, VERSION, KONTONUMMER, POS)
))");
}

void vereinsjahrEntfernen(SQLite::Database& db, const QString& verein, std::optional<int> jahr) {
  for (const char* tab : {"QELZV_HH_UNTERZEILEN", "QELZV_HH_ZEILEN", "QELZV_HH_PLAN"}) {
    // When no year is given, ?2 stays unbound and therefore NULL, so the condition drops every
    // year of the club. Child tables are emptied before the head table.
    SQLite::Statement q(db, std::string("DELETE FROM ") + tab + " WHERE VEREINSNUMMER = ?1 AND (?2 IS NULL OR JAHR = ?2)");
    q.bind(1, s(verein));
    if (jahr) q.bind(2, *jahr);
    q.exec();
  }
}

// Loads heads, then lines, then sub-lines in three queries and hangs each row on its version by
// number. A line whose version has no head row is skipped. A sub-line joins the line with the same
// account and is dropped when no such line exists.
QList<Planversion> versionen(SQLite::Database& db, const QString& verein, int jahr) {
  QList<Planversion> l;
  SQLite::Statement k(db,
                      "SELECT VERSION, STATUS, BESCHLUSS_DATUM, BESCHLOSSEN_DURCH, NACHTRAG_DATUM, NACHTRAG_GRUND FROM "
                      "QELZV_HH_PLAN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY VERSION");
  k.bind(1, s(verein));
  k.bind(2, jahr);
  while (k.executeStep()) {
    Planversion p;
    p.verein = verein;
    p.jahr = jahr;
    p.version = k.getColumn(0).getInt();
    p.status = text(k.getColumn(1));
    p.beschlussDatum = datumAusDb(text(k.getColumn(2)));
    p.beschlossenDurch = text(k.getColumn(3));
    p.nachtragDatum = datumAusDb(text(k.getColumn(4)));
    p.nachtragGrund = text(k.getColumn(5));
    l << p;
  }
  SQLite::Statement z(db,
                      "SELECT VERSION, KONTONUMMER, BETRAG, I_ANTEIL, W_ANTEIL, Z_ANTEIL, V_ANTEIL, I_BETRAG, W_BETRAG, "
                      "Z_BETRAG, V_BETRAG FROM QELZV_HH_ZEILEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY VERSION, "
                      "KONTONUMMER");
  z.bind(1, s(verein));
  z.bind(2, jahr);
  auto version = [&](int v) -> Planversion* {
    for (Planversion& p : l)
      if (p.version == v) return &p;
    return nullptr;
  };
  while (z.executeStep()) {
    Planversion* p = version(z.getColumn(0).getInt());
    if (!p) continue;
    Planzeile r;
    r.konto = z.getColumn(1).getInt();
    r.betrag = Geld::ausRoh(z.getColumn(2).getInt64());
    // The four shares are read as one set, only when I_ANTEIL is not NULL, since zeilenSchreiben
    // writes all four or none.
    if (!z.getColumn(3).isNull()) {
      Anteile a{};
      for (int b = 0; b < 4; ++b) a[b] = z.getColumn(3 + b).getInt();
      r.anteile = a;
    }
    for (int b = 0; b < 4; ++b) r.bereiche[b] = Geld::ausRoh(z.getColumn(7 + b).getInt64());
    p->zeilen << r;
  }
  SQLite::Statement u(db,
                      "SELECT VERSION, KONTONUMMER, TEXT, BETRAG FROM QELZV_HH_UNTERZEILEN WHERE VEREINSNUMMER = ? AND "
                      "JAHR = ? ORDER BY VERSION, KONTONUMMER, POS");
  u.bind(1, s(verein));
  u.bind(2, jahr);
  while (u.executeStep()) {
    Planversion* p = version(u.getColumn(0).getInt());
    if (!p) continue;
    const int konto = u.getColumn(1).getInt();
    for (Planzeile& r : p->zeilen)
      if (r.konto == konto) r.unterzeilen << Unterzeile{text(u.getColumn(2)), Geld::ausRoh(u.getColumn(3).getInt64())};
  }
  return l;
}

std::optional<Planversion> letzteVersion(SQLite::Database& db, const QString& verein, int jahr) {
  const QList<Planversion> l = versionen(db, verein, jahr);
  if (l.isEmpty()) return std::nullopt;
  // versionen orders by VERSION, so the last entry is the highest version, the open draft when
  // there is one.
  return l.last();
}

std::optional<Planversion> gueltigeVersion(SQLite::Database& db, const QString& verein, int jahr) {
  const QList<Planversion> l = versionen(db, verein, jahr);
  // Scanning from the newest version finds the highest approved one, even when a newer draft
  // follows it.
  for (auto it = l.crbegin(); it != l.crend(); ++it)
    if (it->beschlossen()) return *it;
  return std::nullopt;
}

QList<Planenkonto> planbareKonten(TForm_DataCon& dc, int jahr) {
  return sachkontenDesJahres(dc, dc.StringAktVereinsNummer, jahr);
}

QMap<int, std::array<qint64, 4>> istJeKonto(TForm_DataCon& dc, int jahr, const std::optional<QDate>& bis) {
  // The current year uses the overload without club and year; any other year names the current
  // club and the year explicitly.
  const QMap<int, berichte::Ergebniszahlen> z =
      jahr == dc.IntegerAktJahr ? berichte::ergebnisJeSachkonto(dc, bis)
                                : berichte::ergebnisJeSachkonto(dc, dc.StringAktVereinsNummer, jahr, bis);
  QMap<int, std::array<qint64, 4>> l;
  for (auto it = z.cbegin(); it != z.cend(); ++it) {
    if (it.key() == 0) continue;
    std::array<qint64, 4> a{};
    for (int b = 0; b < 4; ++b) a[b] = it->ergebnis(Bereich(b));
    l.insert(it.key(), a);
  }
  return l;
}

namespace {

// Checks and recomputes the lines against the year's chart; the first fault as a message.
QList<Planzeile> zeilenPruefen(TForm_DataCon& dc, int jahr, QList<Planzeile> zeilen) {
  QMap<int, QString> bereich;
  for (const Planenkonto& k : planbareKonten(dc, jahr)) bereich.insert(k.nummer, k.bereich);
  // Sorting by account puts duplicates next to each other, so one comparison with the predecessor
  // finds them. The returned list stays sorted, as Planversion::zeilen expects.
  std::sort(zeilen.begin(), zeilen.end(), [](const Planzeile& a, const Planzeile& b) { return a.konto < b.konto; });
  for (int i = 0; i < zeilen.size(); ++i) {
    Planzeile& z = zeilen[i];
    const QString konto = QString::number(z.konto);
    if (!bereich.contains(z.konto))
      throw Abgelehnt(QStringLiteral("Das Konto %1 ist kein Sachkonto des Buchungsjahres %2.").arg(konto).arg(jahr));
    if (i > 0 && zeilen[i - 1].konto == z.konto)
      throw Abgelehnt(QStringLiteral("Das Konto %1 steht zweimal im Plan.").arg(konto));
    if (z.anteile)
      if (const QString f = anteilePruefen(*z.anteile, dc.BooelanVierBereiche); !f.isEmpty())
        throw Abgelehnt(QStringLiteral("Konto %1: %2").arg(konto, f));
    for (const Unterzeile& u : z.unterzeilen) {
      if (u.text.size() > TextLaenge)
        throw Abgelehnt(QStringLiteral("Konto %1: Der Text einer Unterposition darf höchstens %2 Zeichen lang sein.")
                            .arg(konto)
                            .arg(TextLaenge));
      // An amount must be whole cents, so its raw value must be divisible by 100, and it must lie
      // within the money range.
      if (u.betrag.roh() % 100 != 0 || !betragImBereich(u.betrag.toDouble()))
        throw Abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
    }
    if (z.betrag.roh() % 100 != 0 || !betragImBereich(z.betrag.toDouble()))
      throw Abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
    try {
      // zeileRechnen may replace the amount by the sub-lines' sum. An overflow there is reported
      // with the account number.
      zeileRechnen(z, bereich.value(z.konto), dc.BooelanVierBereiche);
    } catch (const GeldUeberlauf&) {
      throw Abgelehnt(QStringLiteral("Konto %1: Die Unterpositionen ergeben zusammen mehr, als ein Betrag fassen kann. %2")
                          .arg(konto, QString::fromUtf8(GeldGrenzeMeldung)));
    }
    // The amount is checked again after recomputing, because sub-lines that each lie in range can
    // add up to more than the range allows.
    if (!betragImBereich(z.betrag.toDouble())) throw Abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
  }
  return zeilen;
}

// Returns the year's open draft, or refuses when the year has no plan or its last version is
// approved.
Planversion entwurfDesJahres(TForm_DataCon& dc) {
  const std::optional<Planversion> p = letzteVersion(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
  if (!p) throw Abgelehnt(QStringLiteral("Für das Buchungsjahr %1 gibt es noch keinen Haushaltsplan.").arg(dc.IntegerAktJahr));
  if (p->beschlossen())
    throw Abgelehnt(QStringLiteral("Der Haushaltsplan %1 ist beschlossen. Ändern können Sie ihn nur mit einem Nachtrag.")
                        .arg(dc.IntegerAktJahr));
  return *p;
}

}  // namespace

Planversion entwurfAnlegen(TForm_DataCon& dc, Start start, double prozent) {
  SQLite::Database& db = dc.db();
  const int jahr = dc.IntegerAktJahr;
  // Only the first version of a year is created here, keeping Planversion's default version 1;
  // later versions come from nachtragAnlegen.
  if (letzteVersion(db, dc.StringAktVereinsNummer, jahr))
    throw Abgelehnt(QStringLiteral("Für das Buchungsjahr %1 gibt es bereits einen Haushaltsplan.").arg(jahr));
  if (!std::isfinite(prozent) || prozent < -100.0 || prozent > 1000.0)
    throw Abgelehnt(QStringLiteral("Die Veränderung muss zwischen -100 % und 1000 % liegen."));
  Planversion p;
  p.verein = dc.StringAktVereinsNummer;
  p.jahr = jahr;
  QMap<int, QString> bereich;
  for (const Planenkonto& k : planbareKonten(dc, jahr)) bereich.insert(k.nummer, k.bereich);
  try {
    // Start::Leer adds no lines, so the draft starts empty.
    if (start == Start::VorjahrIst) {
      const QMap<int, berichte::Ergebniszahlen> ist =
          berichte::ergebnisJeSachkonto(dc, dc.StringAktVereinsNummer, jahr - 1, std::nullopt);
      for (auto it = ist.cbegin(); it != ist.cend(); ++it) {
        if (!bereich.contains(it.key())) continue;
        Planzeile z;
        z.konto = it.key();
        // The planned amount is last year's income plus expense on the account, scaled by prozent.
        // Accounts missing from this year's chart are skipped.
        z.betrag = prozentual(Geld::ausRoh(it->einnahmenGesamt + it->ausgabenGesamt), prozent);
        std::array<qint64, 4> b{};
        for (int i = 0; i < 4; ++i) b[i] = it->ergebnis(Bereich(i));
        // Own shares are derived from last year's sphere results. They are kept only when they
        // differ from the account's letter and pass anteilePruefen; a two-sphere club, for
        // example, refuses shares on Z or V.
        const std::optional<Anteile> a = anteileAus(b);
        if (a && *a != kontoAnteile(bereich.value(z.konto)) && anteilePruefen(*a, dc.BooelanVierBereiche).isEmpty())
          z.anteile = a;
        p.zeilen << z;
      }
    } else if (start == Start::VorjahrPlan) {
      const QList<Planversion> alt = versionen(db, dc.StringAktVereinsNummer, jahr - 1);
      std::optional<Planversion> vorlage;
      for (const Planversion& v : alt)
        if (v.beschlossen() || !vorlage || !vorlage->beschlossen()) vorlage = v;
      if (!vorlage) throw Abgelehnt(QStringLiteral("Für das Buchungsjahr %1 gibt es keinen Haushaltsplan.").arg(jahr - 1));
      for (Planzeile z : vorlage->zeilen) {
        if (!bereich.contains(z.konto)) continue;
        // Shares no longer valid for this club are dropped, so the line falls back to its
        // account's letter.
        if (z.anteile && !anteilePruefen(*z.anteile, dc.BooelanVierBereiche).isEmpty()) z.anteile.reset();
        // Sub-lines are scaled one by one. zeilenPruefen then replaces the line amount by their
        // sum, so the scaled line amount only counts for lines without sub-lines.
        for (Unterzeile& u : z.unterzeilen) u.betrag = prozentual(u.betrag, prozent);
        z.betrag = prozentual(z.betrag, prozent);
        p.zeilen << z;
      }
    }
    p.zeilen = zeilenPruefen(dc, jahr, p.zeilen);
  } catch (const GeldUeberlauf&) {
    throw Abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
  }
  // Indexed by int(start), so the texts must follow the order of Start: Leer, VorjahrIst,
  // VorjahrPlan.
  static const char* const Herkunft[] = {"leer", "aus dem Ist des Vorjahres", "aus dem Plan des Vorjahres"};
  Transaktion t(db);
  kopfSchreiben(db, p, dc);
  zeilenSchreiben(db, p);
  protokollieren(dc, jahr, QStringLiteral("Entwurf angelegt"),
                 {{QStringLiteral("VERSION"), QString::number(p.version)},
                  {QStringLiteral("HERKUNFT"), QString::fromUtf8(Herkunft[int(start)])},
                  {QStringLiteral("PROZENT"), formatZahl(prozent, 2, false)},
                  {QStringLiteral("ERGEBNIS"), summeText(p)}});
  t.commit();
  return p;
}

Planversion entwurfSpeichern(TForm_DataCon& dc, QList<Planzeile> zeilen) {
  Planversion p = entwurfDesJahres(dc);
  p.zeilen = zeilenPruefen(dc, p.jahr, std::move(zeilen));
  try {
    // Called only to detect overflow in the totals; the result is discarded, and summeText
    // recomputes it for the protocol.
    ergebnis(p);
  } catch (const GeldUeberlauf&) {
    throw Abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
  }
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  // The head row stays, keeping its status and creation data; only the lines and sub-lines of this
  // version are replaced.
  for (const char* tab : {"QELZV_HH_UNTERZEILEN", "QELZV_HH_ZEILEN"}) {
    SQLite::Statement q(db, std::string("DELETE FROM ") + tab + " WHERE VEREINSNUMMER = ? AND JAHR = ? AND VERSION = ?");
    q.bind(1, s(p.verein));
    q.bind(2, p.jahr);
    q.bind(3, p.version);
    q.exec();
  }
  zeilenSchreiben(db, p);
  protokollieren(dc, p.jahr, QStringLiteral("Entwurf geändert"),
                 {{QStringLiteral("VERSION"), QString::number(p.version)},
                  {QStringLiteral("ZEILEN"), QString::number(p.zeilen.size())},
                  {QStringLiteral("ERGEBNIS"), summeText(p)}});
  t.commit();
  return p;
}

Planversion beschliessen(TForm_DataCon& dc, const QDate& datum, const QString& durch) {
  Planversion p = entwurfDesJahres(dc);
  if (durch != Mitgliederversammlung && durch != Vorstand)
    throw Abgelehnt(QStringLiteral("Bitte wählen Sie, wer den Plan beschlossen hat: die Mitgliederversammlung oder der Vorstand."));
  // For plan year J, the decision must fall in the years J-2 through J+1.
  if (!datum.isValid() || datum.year() < p.jahr - 2 || datum.year() > p.jahr + 1)
    throw Abgelehnt(QStringLiteral("Das Datum des Beschlusses ist falsch: Ein Haushaltsplan für %1 wird zwischen %2 und %3 "
                                   "beschlossen.")
                        .arg(p.jahr)
                        .arg(p.jahr - 2)
                        .arg(p.jahr + 1));
  // A supplement's approval may not be dated before the supplement itself.
  if (p.version > 1 && datum < p.nachtragDatum)
    throw Abgelehnt(QStringLiteral("Der Beschluss kann nicht vor dem Datum des Nachtrags liegen."));
  p.status = Beschlossen;
  p.beschlussDatum = datum;
  p.beschlossenDurch = durch;
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  // Only the head row changes; the lines stay exactly as last saved.
  SQLite::Statement q(db,
                      "UPDATE QELZV_HH_PLAN SET STATUS = ?, BESCHLUSS_DATUM = ?, BESCHLOSSEN_DURCH = ? WHERE "
                      "VEREINSNUMMER = ? AND JAHR = ? AND VERSION = ?");
  q.bind(1, s(Beschlossen));
  q.bind(2, s(datumDb(datum)));
  q.bind(3, s(durch));
  q.bind(4, s(p.verein));
  q.bind(5, p.jahr);
  q.bind(6, p.version);
  q.exec();
  protokollieren(dc, p.jahr, QStringLiteral("beschlossen"),
                 {{QStringLiteral("VERSION"), QString::number(p.version)},
                  {QStringLiteral("DATUM"), formatDatum(datum)},
                  {QStringLiteral("DURCH"), durch},
                  {QStringLiteral("ERGEBNIS"), summeText(p)}});
  t.commit();
  return p;
}

Planversion nachtragAnlegen(TForm_DataCon& dc, const QDate& datum, const QString& grund) {
  const std::optional<Planversion> letzte = letzteVersion(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
  // The new version builds on the last version, which must be approved, so a year never has two
  // open drafts.
  if (!letzte || !letzte->beschlossen())
    throw Abgelehnt(QStringLiteral("Einen Nachtrag gibt es nur zu einem beschlossenen Haushaltsplan."));
  const QString g = grund.trimmed();
  if (g.isEmpty()) throw Abgelehnt(QStringLiteral("Bitte geben Sie den Grund des Nachtrags an."));
  if (g.size() > GrundLaenge)
    throw Abgelehnt(QStringLiteral("Der Grund des Nachtrags darf höchstens %1 Zeichen lang sein.").arg(GrundLaenge));
  // The supplement may not be dated before the approval it changes, nor after the year following
  // the plan year.
  if (!datum.isValid() || datum < letzte->beschlussDatum || datum.year() > letzte->jahr + 1)
    throw Abgelehnt(QStringLiteral("Das Datum des Nachtrags ist falsch. Es darf nicht vor dem letzten Beschluss und nicht nach "
                                   "dem folgenden Jahr liegen."));
  // The copy keeps lines, shares, sub-lines and sphere amounts unchanged; only the version number
  // and head fields are new.
  Planversion p = *letzte;
  p.version = letzte->version + 1;
  p.status = Entwurf;
  p.beschlussDatum = {};
  p.beschlossenDurch.clear();
  p.nachtragDatum = datum;
  p.nachtragGrund = g;
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  kopfSchreiben(db, p, dc);
  // The copied lines are written again under the new version number, leaving the approved
  // version's rows untouched.
  zeilenSchreiben(db, p);
  protokollieren(dc, p.jahr, QStringLiteral("Nachtrag angelegt"),
                 {{QStringLiteral("VERSION"), QString::number(p.version)},
                  {QStringLiteral("DATUM"), formatDatum(datum)},
                  {QStringLiteral("GRUND"), g}});
  t.commit();
  return p;
}

void entwurfVerwerfen(TForm_DataCon& dc) {
  const Planversion p = entwurfDesJahres(dc);
  Transaktion t(dc.db());
  // Only an unapproved last version reaches this point. Its head, lines and sub-lines are all
  // deleted.
  versionLoeschen(dc.db(), p.verein, p.jahr, p.version);
  protokollieren(dc, p.jahr, QStringLiteral("Entwurf verworfen"), {{QStringLiteral("VERSION"), QString::number(p.version)}});
  t.commit();
}

}  // namespace zv::haushalt
