/*
 * Keeps the club's reserves and their entries, and derives the tax view's yearly figures from
 * them. Entries are rows of QELZV_ST_BEWEGUNGEN with signed amounts in ten-thousandths: a positive
 * amount forms a reserve and a negative one dissolves it. ruecklageSpeichern, bewegungErfassen and
 * bewegungZuruecknehmen check their input and return a German message when they refuse; otherwise
 * they write inside a transaction, log through protokollieren and return an empty string.
 * negativAb keeps a reserve's balance from ending any day below zero, and freierRahmen works out
 * how much the free reserve may still grow in a year.
 */
#include "steuer/Ruecklagen.h"

#include "common/Geld.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "steuer/Protokoll.h"
#include "steuer/Steuerzahlen.h"
#include "zuwendungen/Sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QMap>
#include <algorithm>

namespace zv::steuer {

using namespace zuwendungen::sql;

namespace {
// bewegungAus reads these columns by index, so the order here and its indexes must change
// together.
const char* const Spalten =
    "SCHLUESSEL, JAHR, RUECKLAGE, DATUM, BETRAG, TEXT, PLAN, ZEITRAUM, STORNIERT, STORNO_VON, FESTGESCHRIEBEN_VON";

// A null STORNO_VON becomes 0, and an entry counts as locked only when FESTGESCHRIEBEN_VON holds
// non-empty text.
Bewegung bewegungAus(SQLite::Statement& q) {
  Bewegung b;
  b.schluessel = q.getColumn(0).getInt64();
  b.jahr = q.getColumn(1).getInt();
  b.ruecklage = q.getColumn(2).getInt64();
  b.datum = datum(q.getColumn(3));
  b.betrag = q.getColumn(4).getInt64();
  b.text = text(q.getColumn(5));
  b.plan = text(q.getColumn(6));
  b.zeitraum = text(q.getColumn(7));
  b.storniert = q.getColumn(8).getInt() != 0;
  b.stornoVon = q.getColumn(9).isNull() ? 0 : q.getColumn(9).getInt64();
  b.festgeschrieben = !q.getColumn(10).isNull() && !text(q.getColumn(10)).isEmpty();
  return b;
}

// Empty when no reserve has this key.
std::optional<Ruecklage> ruecklageLesen(TForm_DataCon& dc, qint64 schluessel) {
  SQLite::Statement q(dc.db(), "SELECT SCHLUESSEL, NUMMER, BEZEICHNUNG, ART, ZWECK FROM QELZV_ST_RUECKLAGEN WHERE SCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(schluessel));
  if (!q.executeStep()) return std::nullopt;
  return Ruecklage{q.getColumn(0).getInt64(), q.getColumn(1).getInt(), text(q.getColumn(2)),
                   static_cast<Ruecklageart>(q.getColumn(3).getInt()), text(q.getColumn(4))};
}

std::optional<Bewegung> bewegungLesen(TForm_DataCon& dc, qint64 schluessel) {
  SQLite::Statement q(dc.db(), std::string("SELECT ") + Spalten + " FROM QELZV_ST_BEWEGUNGEN WHERE SCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(schluessel));
  if (!q.executeStep()) return std::nullopt;
  return bewegungAus(q);
}

// The first day the running balance of `liste` (by date, then key) drops below zero.
std::optional<QDate> negativAb(QList<Bewegung> liste) {
  // Sorts a copy, by date and then key; key 0, an entry not yet saved, sorts after the saved ones
  // of its day.
  std::stable_sort(liste.begin(), liste.end(), [](const Bewegung& a, const Bewegung& b) {
    return a.datum != b.datum ? a.datum < b.datum : (a.schluessel ? a.schluessel : INT64_MAX) < (b.schluessel ? b.schluessel : INT64_MAX);
  });
  qint64 stand = 0;
  // Entries of one day count together: forming and dissolving on the same day is fine.
  for (int i = 0; i < liste.size(); ++i) {
    stand += liste[i].betrag;
    // The balance is tested only after a day's last entry. Example: day 1 has +100 and day 2 has
    // -150 and +100; the balance passes -50 within day 2 but ends at 50, so nothing is returned.
    // With only -150 on day 2, the result is day 2.
    if ((i + 1 == liste.size() || liste[i + 1].datum != liste[i].datum) && stand < 0) return liste[i].datum;
  }
  return std::nullopt;
}

QString negativMeldung(const Ruecklage& r, const QDate& tag) {
  return QStringLiteral("Die Rücklage \"%1\" würde am %2 unter 0 € sinken. Es kann höchstens aufgelöst werden, was "
                        "gebildet wurde.")
      .arg(r.bezeichnung, tag.toString(QStringLiteral("dd.MM.yyyy")));
}

void bewegungProtokollieren(TForm_DataCon& dc, const QString& verein, const QString& status, const Bewegung& b,
                            const Ruecklage& r) {
  protokollieren(dc, verein, b.jahr, status,
                 {{QStringLiteral("RUECKLAGE"), QStringLiteral("%1 %2").arg(r.nummer).arg(r.bezeichnung)},
                  {QStringLiteral("DATUM"), b.datum.toString(QStringLiteral("dd.MM.yyyy"))},
                  {QStringLiteral("BETRAG"), geldText(b.betrag)},
                  {QStringLiteral("TEXT"), b.text},
                  {QStringLiteral("SCHLUESSEL"), QString::number(b.schluessel)}});
}

// STORNIERT is always written as 0. Locking stores the user, or "-" without one, and today's date.
// Text and plan are cut to 200 characters and the period to 60; creator, date and time come from
// the data connection's clock.
void einfuegen(TForm_DataCon& dc, const QString& verein, const Bewegung& b, bool festschreiben) {
  SQLite::Statement q(dc.db(),
                      "INSERT INTO QELZV_ST_BEWEGUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, RUECKLAGE, DATUM, BETRAG, TEXT, "
                      "PLAN, ZEITRAUM, STORNIERT, STORNO_VON, FESTGESCHRIEBEN_VON, FESTGESCHRIEBEN_DATUM, ANGELEGT_VON, "
                      "ANGELEGT_DATUM, ANGELEGT_ZEIT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)");
  q.bind(1, static_cast<int64_t>(b.schluessel));
  q.bind(2, s(verein));
  q.bind(3, b.jahr);
  q.bind(4, static_cast<int64_t>(b.ruecklage));
  bindDatum(q, 5, b.datum);
  q.bind(6, static_cast<int64_t>(b.betrag));
  bindText(q, 7, b.text.left(200));
  bindText(q, 8, b.plan.left(200));
  bindText(q, 9, b.zeitraum.left(60));
  // No reversed entry means SQL NULL, which the live-entry queries test for.
  if (b.stornoVon) q.bind(10, static_cast<int64_t>(b.stornoVon));
  else q.bind(10);
  bindText(q, 11, festschreiben ? dc.StringBenutzerName.isEmpty() ? QStringLiteral("-") : dc.StringBenutzerName : QString());
  bindDatum(q, 12, festschreiben ? dc.uhr().heute() : QDate());
  bindText(q, 13, dc.StringBenutzerName);
  bindDatum(q, 14, dc.uhr().heute());
  bindText(q, 15, dc.uhr().jetzt().toString(QStringLiteral("HH:mm:ss")));
  q.exec();
}
}  // namespace

// Ordered by the club-wide number.
QList<Ruecklage> ruecklagen(TForm_DataCon& dc, const QString& verein) {
  SQLite::Statement q(dc.db(), "SELECT SCHLUESSEL, NUMMER, BEZEICHNUNG, ART, ZWECK FROM QELZV_ST_RUECKLAGEN "
                               "WHERE VEREINSNUMMER = ? ORDER BY NUMMER");
  q.bind(1, s(verein));
  QList<Ruecklage> l;
  while (q.executeStep())
    l << Ruecklage{q.getColumn(0).getInt64(), q.getColumn(1).getInt(), text(q.getColumn(2)),
                   static_cast<Ruecklageart>(q.getColumn(3).getInt()), text(q.getColumn(4))};
  return l;
}

QString ruecklageSpeichern(TForm_DataCon& dc, const QString& verein, Ruecklage& r) {
  // Trimmed in place, so the caller sees the values as they are stored.
  r.bezeichnung = r.bezeichnung.trimmed();
  r.zweck = r.zweck.trimmed();
  if (r.bezeichnung.isEmpty()) return QStringLiteral("Bitte geben Sie eine Bezeichnung der Rücklage ein.");
  // size() counts UTF-16 code units, not visible characters.
  if (r.bezeichnung.size() > 60) return QStringLiteral("Die Bezeichnung darf höchstens 60 Zeichen lang sein.");
  const int art = static_cast<int>(r.art);
  if (art < 1 || art > 4) return QStringLiteral("Bitte wählen Sie die Art der Rücklage.");
  // Every kind except the free reserve needs a purpose.
  if (r.art != Ruecklageart::Frei && r.zweck.isEmpty())
    return QStringLiteral("Bitte geben Sie den Zweck der Rücklage ein (%1).").arg(artQuelle(r.art));
  Transaktion t(dc.db());
  if (r.schluessel == 0) {
    // Numbers count up per club from the highest one: existing 1, 2 and 5 give 6, and the first
    // reserve gets 1.
    SQLite::Statement n(dc.db(), "SELECT COALESCE(MAX(NUMMER), 0) + 1 FROM QELZV_ST_RUECKLAGEN WHERE VEREINSNUMMER = ?");
    n.bind(1, s(verein));
    n.executeStep();
    r.nummer = n.getColumn(0).getInt();
    r.schluessel = naechsterSchluessel(dc.db(), "QELZV_ST_RUECKLAGEN");
    SQLite::Statement q(dc.db(), "INSERT INTO QELZV_ST_RUECKLAGEN (SCHLUESSEL, VEREINSNUMMER, NUMMER, BEZEICHNUNG, ART, ZWECK, "
                                 "ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, static_cast<int64_t>(r.schluessel));
    q.bind(2, s(verein));
    q.bind(3, r.nummer);
    q.bind(4, s(r.bezeichnung));
    q.bind(5, art);
    bindText(q, 6, r.zweck.left(200));
    bindText(q, 7, dc.StringBenutzerName);
    bindDatum(q, 8, dc.uhr().heute());
    bindText(q, 9, dc.uhr().jetzt().toString(QStringLiteral("HH:mm:ss")));
    q.exec();
  } else {
    // The entry check below counts only live entries, so a reserve whose entries were all reversed
    // may still change its kind.
    const auto alt = ruecklageLesen(dc, r.schluessel);
    if (!alt) return QStringLiteral("Die Rücklage wurde nicht gefunden.");
    // The kind decides the rules its entries were checked by; it stays once there are entries.
    if (alt->art != r.art && !bewegungenDerRuecklage(dc, r.schluessel).isEmpty())
      return QStringLiteral("Die Art einer Rücklage mit Einträgen kann nicht geändert werden.");
    // An edit keeps the reserve's stored number; the caller's value is replaced.
    r.nummer = alt->nummer;
    SQLite::Statement q(dc.db(), "UPDATE QELZV_ST_RUECKLAGEN SET BEZEICHNUNG = ?, ART = ?, ZWECK = ? WHERE SCHLUESSEL = ?");
    q.bind(1, s(r.bezeichnung));
    q.bind(2, art);
    bindText(q, 3, r.zweck.left(200));
    q.bind(4, static_cast<int64_t>(r.schluessel));
    q.exec();
  }
  // Logged under the data connection's current year, not any entry's year.
  protokollieren(dc, verein, dc.IntegerAktJahr, QStringLiteral("Rücklage gespeichert"),
                 {{QStringLiteral("RUECKLAGE"), QStringLiteral("%1 %2").arg(r.nummer).arg(r.bezeichnung)},
                  {QStringLiteral("ART"), artName(r.art)},
                  {QStringLiteral("ZWECK"), r.zweck}});
  t.commit();
  return {};
}

QList<Bewegung> bewegungen(TForm_DataCon& dc, const QString& verein, int jahr) {
  // Every entry of the year, reversed ones and reversals included; callers filter with lebend().
  SQLite::Statement q(dc.db(), std::string("SELECT ") + Spalten +
                                   " FROM QELZV_ST_BEWEGUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY DATUM, SCHLUESSEL");
  q.bind(1, s(verein));
  q.bind(2, jahr);
  QList<Bewegung> l;
  while (q.executeStep()) l << bewegungAus(q);
  return l;
}

QList<Bewegung> bewegungenDerRuecklage(TForm_DataCon& dc, qint64 ruecklage) {
  // Only live entries are returned: a reversed entry and its reversal both drop out, so together
  // they leave the balance as if neither existed.
  SQLite::Statement q(dc.db(), std::string("SELECT ") + Spalten +
                                   " FROM QELZV_ST_BEWEGUNGEN WHERE RUECKLAGE = ? AND STORNIERT = 0 AND STORNO_VON IS NULL "
                                   "ORDER BY DATUM, SCHLUESSEL");
  q.bind(1, static_cast<int64_t>(ruecklage));
  QList<Bewegung> l;
  while (q.executeStep()) l << bewegungAus(q);
  return l;
}

qint64 ruecklagenstand(TForm_DataCon& dc, qint64 ruecklage, const QDate& bis) {
  qint64 stand = 0;
  // An invalid date counts every live entry.
  for (const Bewegung& b : bewegungenDerRuecklage(dc, ruecklage))
    if (!bis.isValid() || b.datum <= bis) stand += b.betrag;
  return stand;
}

QString bewegungErfassen(TForm_DataCon& dc, const QString& verein, Bewegung& b) {
  const auto r = ruecklageLesen(dc, b.ruecklage);
  if (!r) return QStringLiteral("Bitte wählen Sie eine Rücklage.");
  // Year, key and reversal fields are set here whatever the caller passed, so an entry made this
  // way is always a new live one of the current year.
  b.jahr = dc.IntegerAktJahr;
  b.text = b.text.trimmed();
  b.plan = b.plan.trimmed();
  b.zeitraum = b.zeitraum.trimmed();
  b.schluessel = 0;
  b.stornoVon = 0;
  b.storniert = false;
  // Without a fiscal year from the connection, the calendar year of b.jahr applies.
  const QDate von = dc.WirtschaftsJahresbegin.isValid() ? dc.WirtschaftsJahresbegin : QDate(b.jahr, 1, 1);
  const QDate bis = dc.WirtschaftsJahresende.isValid() ? dc.WirtschaftsJahresende : QDate(b.jahr, 12, 31);
  if (!b.datum.isValid() || b.datum < von || b.datum > bis)
    return QStringLiteral("Das Datum muss im Buchungsjahr liegen (%1 - %2).")
        .arg(von.toString(QStringLiteral("dd.MM.yyyy")), bis.toString(QStringLiteral("dd.MM.yyyy")));
  if (b.betrag == 0) return QStringLiteral("Bitte geben Sie einen Betrag ein.");
  if (b.betrag > Geld::MaxRoh || b.betrag < -Geld::MaxRoh) return QString::fromUtf8(GeldGrenzeMeldung);
  // Ten-thousandths, so only whole cents pass: 500 is 0,05 €, while 550 is refused.
  if (b.betrag % 100 != 0) return QStringLiteral("Der Betrag hat mehr als zwei Nachkommastellen.");
  // Only forming needs a plan and a period; dissolving never does.
  if (b.betrag > 0 && brauchtPlan(r->art) && (b.plan.isEmpty() || b.zeitraum.isEmpty()))
    return QStringLiteral("Eine %1 (%2) braucht die geplante Verwendung und den Zeitraum, in dem sie verwendet werden soll.")
        .arg(artName(r->art), artQuelle(r->art));
  QList<Bewegung> liste = bewegungenDerRuecklage(dc, b.ruecklage);
  // The new entry has key 0 and so joins the end of its day.
  liste << b;
  if (const auto tag = negativAb(liste)) return negativMeldung(*r, *tag);
  if (b.betrag > 0 && r->art == Ruecklageart::Frei) {
    const FreierRahmen rahmen = freierRahmen(dc, verein, b.jahr);
    // Checked before writing; the later years below can only be checked with the entry already in
    // the table.
    if (b.betrag > rahmen.verfuegbar)
      return QStringLiteral("Die freie Rücklage kann im Jahr %1 nur noch um %2 gebildet werden (%3), eingegeben sind %4.\r\r")
                 .arg(b.jahr)
                 .arg(geldText(std::max<qint64>(0, rahmen.verfuegbar)), QuelleFreieRuecklage, geldText(b.betrag)) +
             rahmen.rechnung().join(QLatin1Char('\r'));
  }
  Transaktion t(dc.db());
  b.schluessel = naechsterSchluessel(dc.db(), "QELZV_ST_BEWEGUNGEN");
  einfuegen(dc, verein, b, false);
  // A later year may already have caught up this year's maximum: its room must still hold.
  if (b.betrag > 0 && r->art == Ruecklageart::Frei)
    for (int j = b.jahr + 1; j <= b.jahr + FreieRuecklageNachholjahre; ++j) {
      const FreierRahmen spaeter = freierRahmen(dc, verein, j);
      // On refusal the function returns without reaching the commit, and the caller's key goes
      // back to 0.
      if (spaeter.verfuegbar < 0) {
        b.schluessel = 0;
        return QStringLiteral("Die freie Rücklage des Jahres %1 hat den Höchstbetrag von %2 bereits nachgeholt; mit "
                              "diesem Eintrag wäre der Rahmen von %1 um %3 überschritten (%4).\r\r")
                   .arg(j)
                   .arg(b.jahr)
                   .arg(geldText(-spaeter.verfuegbar), QuelleNachholung) +
               spaeter.rechnung().join(QLatin1Char('\r'));
      }
    }
  bewegungProtokollieren(dc, verein, b.betrag > 0 ? QStringLiteral("Rücklage gebildet") : QStringLiteral("Rücklage aufgelöst"),
                         b, *r);
  t.commit();
  return {};
}

QString bewegungZuruecknehmen(TForm_DataCon& dc, qint64 schluessel) {
  // Refuses when taking the entry out would leave the reserve below zero on some day, for instance
  // when removing a formation that a later dissolution draws on.
  const auto b = bewegungLesen(dc, schluessel);
  if (!b || !b->lebend()) return QStringLiteral("Der Eintrag wurde nicht gefunden oder ist bereits storniert.");
  const auto r = ruecklageLesen(dc, b->ruecklage);
  if (!r) return QStringLiteral("Die Rücklage wurde nicht gefunden.");
  QList<Bewegung> rest = bewegungenDerRuecklage(dc, b->ruecklage);
  rest.removeIf([&](const Bewegung& x) { return x.schluessel == schluessel; });
  if (const auto tag = negativAb(rest)) return negativMeldung(*r, *tag);
  QString verein;
  {
    // The club number is read from the entry's own row, since only the key is passed.
    SQLite::Statement q(dc.db(), "SELECT VEREINSNUMMER FROM QELZV_ST_BEWEGUNGEN WHERE SCHLUESSEL = ?");
    q.bind(1, static_cast<int64_t>(schluessel));
    q.executeStep();
    verein = text(q.getColumn(0));
  }
  Transaktion t(dc.db());
  // A locked entry stays and is balanced by a counter-entry with the negated amount, the same date
  // and year, a back-reference through STORNO_VON, and an immediate lock. The original is flagged
  // STORNIERT, so both leave bewegungenDerRuecklage.
  if (b->festgeschrieben) {
    Bewegung storno = *b;
    storno.schluessel = naechsterSchluessel(dc.db(), "QELZV_ST_BEWEGUNGEN");
    storno.betrag = -b->betrag;
    storno.stornoVon = b->schluessel;
    storno.text = QStringLiteral("Storno: ") + b->text;
    einfuegen(dc, verein, storno, true);
    SQLite::Statement q(dc.db(), "UPDATE QELZV_ST_BEWEGUNGEN SET STORNIERT = 1 WHERE SCHLUESSEL = ?");
    q.bind(1, static_cast<int64_t>(schluessel));
    q.exec();
    bewegungProtokollieren(dc, verein, QStringLiteral("Rücklageneintrag storniert"), *b, *r);
  } else {
    // Because of the lock condition, a locked row is never deleted here, even if the state read
    // earlier were out of date.
    SQLite::Statement q(dc.db(), "DELETE FROM QELZV_ST_BEWEGUNGEN WHERE SCHLUESSEL = ? AND FESTGESCHRIEBEN_VON IS NULL");
    q.bind(1, static_cast<int64_t>(schluessel));
    q.exec();
    bewegungProtokollieren(dc, verein, QStringLiteral("Rücklageneintrag gelöscht"), *b, *r);
  }
  t.commit();
  return {};
}

void vereinsjahrEntfernen(SQLite::Database& db, const QString& verein, std::optional<int> jahr) {
  // Entries come before the reserves they point to.
  for (const char* tabelle : {"QELZV_ST_BEWEGUNGEN", "QELZV_ST_MITTELVORTRAG", "QELZV_ST_GRENZEN", "QELZV_ST_RUECKLAGEN",
                              "QELZV_ST_KONTEN"}) {
    const bool jeJahr = std::string_view(tabelle) != "QELZV_ST_RUECKLAGEN" && std::string_view(tabelle) != "QELZV_ST_KONTEN";
    // With a year, only the year-bound tables are cleared; without one, every row of the club goes
    // from all five. No transaction is opened here, so that is left to the caller.
    if (jahr && !jeJahr) continue;  // reserves and marks belong to the club, not to a year
    SQLite::Statement q(db, std::string("DELETE FROM ") + tabelle + " WHERE VEREINSNUMMER = ?" + (jahr ? " AND JAHR = ?" : ""));
    q.bind(1, s(verein));
    if (jahr) q.bind(2, *jahr);
    q.exec();
  }
}

int bewegungenFestschreiben(TForm_DataCon& dc, const QString& verein, int jahr) {
  // Locks every unlocked entry of the year at once; already locked rows keep their user and date.
  // Returns the number of rows changed, as exec reports it.
  SQLite::Statement q(dc.db(), "UPDATE QELZV_ST_BEWEGUNGEN SET FESTGESCHRIEBEN_VON = ?, FESTGESCHRIEBEN_DATUM = ? "
                               "WHERE VEREINSNUMMER = ? AND JAHR = ? AND FESTGESCHRIEBEN_VON IS NULL");
  q.bind(1, s(dc.StringBenutzerName.isEmpty() ? QStringLiteral("-") : dc.StringBenutzerName));
  bindDatum(q, 2, dc.uhr().heute());
  q.bind(3, s(verein));
  q.bind(4, jahr);
  return q.exec();
}

namespace {
// Positive live entries of the freie Rücklage per year.
QMap<int, qint64> freieBildungen(TForm_DataCon& dc, const QString& verein) {
  // Only live, positive entries count, summed per entry year.
  SQLite::Statement q(dc.db(), "SELECT b.JAHR, SUM(b.BETRAG) FROM QELZV_ST_BEWEGUNGEN b JOIN QELZV_ST_RUECKLAGEN r "
                               "ON r.SCHLUESSEL = b.RUECKLAGE WHERE b.VEREINSNUMMER = ? AND r.ART = 3 AND b.BETRAG > 0 "
                               "AND b.STORNIERT = 0 AND b.STORNO_VON IS NULL GROUP BY b.JAHR");
  q.bind(1, s(verein));
  QMap<int, qint64> m;
  while (q.executeStep()) m.insert(q.getColumn(0).getInt(), q.getColumn(1).getInt64());
  return m;
}
}  // namespace

FreierRahmen freierRahmen(TForm_DataCon& dc, const QString& verein, int jahr) {
  FreierRahmen f;
  f.jahr = jahr;
  const QList<int> jahre = jahreImProgramm(dc, verein);
  const QMap<int, qint64> gebildet = freieBildungen(dc, verein);
  // The scan starts at the earliest of the catch-up window before jahr, the first year in the
  // program and the first year with a formation, so that pots used up by earlier formations are
  // replayed.
  int erstes = jahr - FreieRuecklageNachholjahre;
  if (!jahre.isEmpty()) erstes = std::min(erstes, jahre.first());
  if (!gebildet.isEmpty()) erstes = std::min(erstes, gebildet.firstKey());
  // Each year's maximum is a pot open for the year and the two after it; formations take
  // from the oldest open pot first, so that nothing lapses that could have been used.
  QMap<int, qint64> topf;
  for (int y = erstes; y <= jahr; ++y) {
    const Jahreszahlen z = jahreszahlen(dc, verein, y);
    const FreieRuecklageMaximum m = freieRuecklageMaximum(z.vUeberschuss(), z.zufluss());
    topf[y] = m.summe();
    if (y == jahr) {
      f.vUeberschuss = z.vUeberschuss();
      f.zuVerwenden = z.zufluss();
      f.maximum = m;
      // The pots still open are noted before this year's own formations draw from them.
      for (int a = y - FreieRuecklageNachholjahre; a < y; ++a)
        if (topf.value(a) > 0) f.nachholung << std::pair{a, topf.value(a)};
      f.gebildet = gebildet.value(y);
    }
    qint64 bedarf = gebildet.value(y);
    // Oldest pot first. Example with a two-year window: maximums are 1000 for 2022, 500 for 2023
    // and 300 for 2024. The 1200 formed in 2023 take 1000 from 2022 and 200 from 2023, leaving 300
    // there. For 2024 with 700 formed, nachholung lists 2023 with 300, and verfuegbar is 300 - 700
    // + 300 = -100.
    for (int a = y - FreieRuecklageNachholjahre; a <= y && bedarf > 0; ++a) {
      const qint64 teil = std::min(bedarf, topf.value(a));
      topf[a] = topf.value(a) - teil;
      bedarf -= teil;
    }
  }
  // Can be negative when formations exceed the room; the message lines show at least 0.
  f.verfuegbar = f.maximum.summe() - f.gebildet;
  for (const auto& [a, rest] : f.nachholung) f.verfuegbar += rest;
  return f;
}

// The lines of the calculation for refusal messages, in the order it is computed.
QStringList FreierRahmen::rechnung() const {
  QStringList l;
  l << QStringLiteral("Überschuss der Vermögensverwaltung %1 ÷ 3 = %2")
           .arg(geldText(vUeberschuss), geldText(maximum.drittelV));
  // The rest is floored at 0 for display.
  l << QStringLiteral("10 % der übrigen zeitnah zu verwendenden Mittel (%1 − %2 = %3) = %4")
           .arg(geldText(zuVerwenden), geldText(vUeberschuss), geldText(std::max<qint64>(0, zuVerwenden - vUeberschuss)),
                geldText(maximum.zehntelRest));
  l << QStringLiteral("Höchstbetrag %1 (%2): %3").arg(jahr).arg(QuelleFreieRuecklage, geldText(maximum.summe()));
  for (const auto& [a, rest] : nachholung)
    l << QStringLiteral("nicht ausgeschöpft aus %1 (%2): %3").arg(a).arg(QuelleNachholung, geldText(rest));
  l << QStringLiteral("bereits gebildet %1: %2").arg(jahr).arg(geldText(gebildet));
  l << QStringLiteral("noch möglich: %1").arg(geldText(std::max<qint64>(0, verfuegbar)));
  return l;
}

Ruecklagenjahr ruecklagenjahr(TForm_DataCon& dc, const QString& verein, int jahr) {
  Ruecklagenjahr r;
  for (const Bewegung& b : bewegungen(dc, verein, jahr)) {
    if (!b.lebend()) continue;
    // Amounts become positive sums: +500 and -200 give 500 formed and 200 dissolved.
    if (b.betrag > 0) r.gebildet += b.betrag;
    else r.aufgeloest -= b.betrag;
  }
  return r;
}

QList<Spiegelzeile> ruecklagenspiegel(TForm_DataCon& dc, const QString& verein, int jahr) {
  QList<Spiegelzeile> l;
  for (const Ruecklage& r : ruecklagen(dc, verein)) {
    Spiegelzeile z;
    z.ruecklage = r;
    for (const Bewegung& b : bewegungenDerRuecklage(dc, r.schluessel)) {
      // The entry's year, not its date, decides: earlier years make the opening balance, later
      // years are ignored, and the year's own entries split by sign into positive sums.
      if (b.jahr < jahr) z.anfang += b.betrag;
      else if (b.jahr == jahr) (b.betrag > 0 ? z.gebildet : z.aufgeloest) += b.betrag > 0 ? b.betrag : -b.betrag;
    }
    z.ende = z.anfang + z.gebildet - z.aufgeloest;
    // Reserves with nothing before or during the year are left out.
    if (z.anfang != 0 || z.gebildet != 0 || z.aufgeloest != 0) l << z;
  }
  return l;
}

}  // namespace zv::steuer
