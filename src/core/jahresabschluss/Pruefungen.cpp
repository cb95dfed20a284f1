/*
 * Runs the year-end checks of one club-year over its booking rows. pruefungen reads the financial
 * accounts of the chart, marks cash accounts by their names, fixes the fiscal-year bounds and
 * counts the receipts per booking. It then makes one pass over the year's rows in key order, and
 * Sammlung::aufnehmen gathers the lists and sums of all checks at once. Eight check functions then
 * turn that state into Pruefung values whose findings carry the affected bookings. Of these, only
 * eroeffnungsbestand queries the database again, for the previous year. Sums are kept in Summe,
 * which throws GeldUeberlauf instead of wrapping.
 */
#include "jahresabschluss/Pruefungen.h"

#include "belege/Belege.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zv::jahresabschluss {
namespace {

// Account ranges: 100–199 financial, 200–998 nominal, 999 opening. Any other number, such as 0
// read from an empty column, is neither.
constexpr int Eroeffnungskonto = 999;
bool istFinanzkonto(int konto) { return konto >= 100 && konto <= 199; }
bool istSachkonto(int konto) { return konto >= 200 && konto <= 998; }

// Goes through double, unlike the exact geld(Summe) below.
QString geld(Geld g) { return formatWaehrung(g.toDouble()); }

// A sum of amounts over a year: it may pass what one amount can hold, so it is kept in plain
// 64-bit ten-thousandths and printed exactly, digit by digit.
class Summe {
 public:
  Summe& operator+=(Geld g) {
    // __builtin_add_overflow stores the wrapped result and reports the overflow; throwing keeps a
    // wrapped total from ever being compared or printed.
    if (__builtin_add_overflow(m_roh, g.roh(), &m_roh)) throw GeldUeberlauf();
    return *this;
  }
  Summe& operator+=(Summe s) {
    if (__builtin_add_overflow(m_roh, s.m_roh, &m_roh)) throw GeldUeberlauf();
    return *this;
  }
  bool operator==(const Summe&) const = default;
  // Raw ordering, used by kassenbestand to test a balance against zero.
  bool operator<(const Summe& o) const { return m_roh < o.m_roh; }
  qint64 roh() const { return m_roh; }

 private:
  qint64 m_roh = 0;
};

// "-19.999.999.999,98 €": rounded to cents half to even, without the detour through double.
QString geld(Summe s) {
  const qint64 roh = s.roh();
  // Negating in unsigned arithmetic also holds the most negative qint64, which has no positive
  // counterpart.
  quint64 betrag = roh < 0 ? quint64(0) - quint64(roh) : quint64(roh);
  quint64 cent = betrag / 100;
  const quint64 rest = betrag % 100;
  // Half to even on ten-thousandths: raw 250 gives cent 2 with rest 50, and 2 is even, so it stays
  // 0,02 €. Raw 350 gives cent 3, which is odd, so it becomes 0,04 €. Raw -1234567 gives 12345
  // with rest 67, which becomes 123,46 with the minus sign.
  if (rest > 50 || (rest == 50 && cent % 2 == 1)) ++cent;
  QString ganz = QString::number(cent / 100);
  // Inserts dots from the right: "1234567" becomes "1234.567" at index 4, then "1.234.567" at
  // index 1.
  for (qsizetype i = ganz.size() - 3; i > 0; i -= 3) ganz.insert(i, QLatin1Char('.'));
  // The minus sign is only printed when the rounded cents are not zero, so raw -40 prints as "0,00
  // €".
  return QStringLiteral("%1%2,%3 €")
      .arg(roh < 0 && cent > 0 ? QStringLiteral("-") : QString(), ganz)
      .arg(cent % 100, 2, 10, QLatin1Char('0'));
}

// Short booking reference that heads each single-row finding.
QString beschreibung(const Betroffen& b) {
  return QStringLiteral("Beleg %1 vom %2").arg(b.BELEGNUMMER).arg(formatDatum(b.DATUM));
}

// What the checks read of a row: numbers, dates and marks. The names are read only for the
// first row of an account the journal sums compare.
struct Zeile : Betroffen {
  // Empty when the column is NULL; holds the link that pairs the two rows of a transfer.
  std::optional<qint64> FINGEGENKTO;
  // True only when STORNOSCHLUESSEL is NULL. A row that is not live still counts for the
  // fixed-entry and date checks, but for nothing else.
  bool lebend = true;
  bool festgeschrieben = false;
  Geld I_BETRAG, W_BETRAG, Z_BETRAG, V_BETRAG;
  Geld BETRAG_EINNAHMEN, BETRAG_AUSGABEN, BETRAG_UMBUCHUNG, BETRAG_EROEFFNUNG, BETRAG_ZUWACHS;
  Geld I_BETRAG_EINNAHMEN, I_BETRAG_AUSGABEN, W_BETRAG_EINNAHMEN, W_BETRAG_AUSGABEN;
  Geld V_BETRAG_EINNAHMEN, V_BETRAG_AUSGABEN, Z_BETRAG_EINNAHMEN, Z_BETRAG_AUSGABEN;
};

// Column order is fixed: zeileAus reads by index, and the names sit at 26 and 27. The key order is
// what aufnehmen and the transfer matching treat as "first" and "lowest".
constexpr const char* ZeilenSql =
    "SELECT SCHLUESSEL, BELEGNUMMER, DATUM, FINANZKONTONUMMER, GEGENKONTONUMMER, BETRAG, FINGEGENKTO, "
    "STORNOSCHLUESSEL, FESTGESCHRIEBEN_VON, I_BETRAG, W_BETRAG, Z_BETRAG, V_BETRAG, BETRAG_EINNAHMEN, "
    "BETRAG_AUSGABEN, BETRAG_UMBUCHUNG, BETRAG_EROEFFNUNG, BETRAG_ZUWACHS, I_BETRAG_EINNAHMEN, I_BETRAG_AUSGABEN, "
    "W_BETRAG_EINNAHMEN, W_BETRAG_AUSGABEN, V_BETRAG_EINNAHMEN, V_BETRAG_AUSGABEN, Z_BETRAG_EINNAHMEN, "
    "Z_BETRAG_AUSGABEN, FINANZKONTO_BEZEICHNUNG, GEGENKONTOBEZEICHNUNG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? "
    "AND JAHR = ? ORDER BY SCHLUESSEL";
constexpr int SpalteFinanzkontoName = 26, SpalteGegenkontoName = 27;

// Read as the table reader reads them: an empty column is zero, an empty date invalid.
int ganz(const SQLite::Column& c) { return c.isNull() ? 0 : c.getInt(); }
// A NULL amount reads as zero, so a missing sphere amount sums like 0.
Geld betrag(const SQLite::Column& c) { return c.isNull() ? Geld() : Geld::ausRoh(c.getInt64()); }
QString text(const SQLite::Column& c) {
  if (c.isNull()) return {};
  const char* t = c.getText();  // before its length, as SQLite wants
  return QString::fromUtf8(t, c.getBytes());
}

Zeile zeileAus(SQLite::Statement& q) {
  Zeile z;
  // A NULL key reads as 0.
  z.SCHLUESSEL = q.getColumn(0).isNull() ? 0 : q.getColumn(0).getInt64();
  z.BELEGNUMMER = ganz(q.getColumn(1));
  const SQLite::Column datum = q.getColumn(2);
  if (!datum.isNull()) {
    const char* t = datum.getText();
    z.DATUM = datumAusDb(std::string_view(t, size_t(datum.getBytes())));
  }
  z.FINANZKONTONUMMER = ganz(q.getColumn(3));
  z.GEGENKONTONUMMER = ganz(q.getColumn(4));
  z.BETRAG = betrag(q.getColumn(5));
  if (!q.getColumn(6).isNull()) z.FINGEGENKTO = q.getColumn(6).getInt64();
  // Any value in STORNOSCHLUESSEL makes the row not live.
  z.lebend = q.getColumn(7).isNull();
  const SQLite::Column fest = q.getColumn(8);
  if (!fest.isNull()) {
    (void)fest.getText();
    // A non-empty text counts as fixed; getText comes first for the same reason as in text().
    z.festgeschrieben = fest.getBytes() > 0;
  }
  // The 17 targets map to columns 9 through 25 in this order, just before the two name columns;
  // reordering either list shifts every amount.
  Geld* ziele[] = {&z.I_BETRAG,           &z.W_BETRAG,           &z.Z_BETRAG,           &z.V_BETRAG,
                   &z.BETRAG_EINNAHMEN,   &z.BETRAG_AUSGABEN,    &z.BETRAG_UMBUCHUNG,   &z.BETRAG_EROEFFNUNG,
                   &z.BETRAG_ZUWACHS,     &z.I_BETRAG_EINNAHMEN, &z.I_BETRAG_AUSGABEN,  &z.W_BETRAG_EINNAHMEN,
                   &z.W_BETRAG_AUSGABEN,  &z.V_BETRAG_EINNAHMEN, &z.V_BETRAG_AUSGABEN,  &z.Z_BETRAG_EINNAHMEN,
                   &z.Z_BETRAG_AUSGABEN};
  int spalte = 9;
  for (Geld* g : ziele) *g = betrag(q.getColumn(spalte++));
  return z;
}

// Copies only the Betroffen part of the row, which is what findings keep.
Betroffen betroffen(const Zeile& z) { return static_cast<const Betroffen&>(z); }

Pruefung neu(Pruefart art, const QString& titel) {
  Pruefung p;
  p.art = art;
  p.titel = titel;
  return p;
}

// Adds the four sphere amounts as a Summe, so four large amounts cannot overflow a Geld.
Summe bereichssumme(const Zeile& b) {
  Summe s;
  for (Geld g : {b.I_BETRAG, b.W_BETRAG, b.Z_BETRAG, b.V_BETRAG}) s += g;
  return s;
}
// Lets a single amount be compared with a Summe.
Summe alsSumme(Geld g) { return Summe() += g; }

// A sum as a journal prints it against the same sum as the balance list prints it, each
// the total of a value per row.
struct Vergleich {
  QString was;
  // Plain function pointers; the captureless lambdas in the table convert to them.
  Geld (*journal)(const Zeile&);
  Geld (*liste)(const Zeile&);
};

// The financial journals print from the amounts; the balance lists and the nominal
// journals' income and expense columns from the report columns.
const std::array<Vergleich, 6>& finanzVergleiche() {
  // Indices 0 and 1 (change and closing balance) apply only to financial accounts; nominal
  // accounts start at ErsterBereich. The change on the journal side leaves out rows against 999,
  // while the balance list builds it from income, expense and transfer columns.
  static const std::array<Vergleich, 6> v = {{
      {QStringLiteral("Veränderung"),
       [](const Zeile& b) { return b.GEGENKONTONUMMER == Eroeffnungskonto ? Geld() : b.BETRAG; },
       [](const Zeile& b) { return b.BETRAG_EINNAHMEN + b.BETRAG_AUSGABEN + b.BETRAG_UMBUCHUNG; }},
      {QStringLiteral("Endbestand"), [](const Zeile& b) { return b.BETRAG; },
       [](const Zeile& b) { return b.BETRAG_EROEFFNUNG + b.BETRAG_ZUWACHS; }},
      {QStringLiteral("ideeller Bereich"), [](const Zeile& b) { return b.I_BETRAG; },
       [](const Zeile& b) { return b.I_BETRAG_EINNAHMEN + b.I_BETRAG_AUSGABEN; }},
      {QStringLiteral("wirtschaftlicher Geschäftsbetrieb"), [](const Zeile& b) { return b.W_BETRAG; },
       [](const Zeile& b) { return b.W_BETRAG_EINNAHMEN + b.W_BETRAG_AUSGABEN; }},
      {QStringLiteral("Vermögensverwaltung"), [](const Zeile& b) { return b.V_BETRAG; },
       [](const Zeile& b) { return b.V_BETRAG_EINNAHMEN + b.V_BETRAG_AUSGABEN; }},
      {QStringLiteral("Zweckbetrieb"), [](const Zeile& b) { return b.Z_BETRAG; },
       [](const Zeile& b) { return b.Z_BETRAG_EINNAHMEN + b.Z_BETRAG_AUSGABEN; }}}};
  return v;
}
// The nominal journal and balance list print income and expense from the same columns;
// they part only in the spheres.
constexpr size_t ErsterBereich = 2;

// The sums of one account the journal and the balance list print, and the rows that part them.
struct Kontosummen {
  QString name;  // of its first row
  std::array<Summe, 6> journal, liste;
  std::array<QList<Betroffen>, 6> abweichend;

  // Adds this row's two values for each comparison from erster on. It also keeps the row when its
  // own two values differ, so a finding can name the rows behind a mismatch of totals.
  void aufnehmen(const Zeile& b, size_t erster) {
    for (size_t i = erster; i < finanzVergleiche().size(); ++i) {
      const Vergleich& v = finanzVergleiche()[i];
      // sums, not amounts: a year's sum may exceed what one booking can hold
      const Geld j = v.journal(b), l = v.liste(b);
      journal[i] += j;
      liste[i] += l;
      if (j != l) abweichend[i] << betroffen(b);
    }
  }
  // One finding per comparison whose totals differ. Rows that differ but cancel each other in the
  // totals produce no finding.
  void befunde(Pruefung& p, const QString& konto, size_t erster) const {
    for (size_t i = erster; i < finanzVergleiche().size(); ++i)
      if (journal[i] != liste[i])
        p.befunde << Befund{QStringLiteral("%1, %2: %3 im Journal, %4 in der Saldenliste.")
                                .arg(konto, finanzVergleiche()[i].was, geld(journal[i]), geld(liste[i])),
                            abweichend[i]};
  }
};

// A transfer row with its link, matched after the pass.
struct Umbuchung {
  Betroffen b;
  qint64 verknuepfung = 0;  // 0: none
};

// The transfer rows, each matched with the lowest-key live row of its pair that mirrors it
// (same link, accounts swapped, negated amount, same date).
QList<Betroffen> umbuchungenOhnePartner(const std::vector<Umbuchung>& umbuchungen) {
  // Only rows with a positive link are indexed, so a row without one can never find a partner.
  QHash<qint64, QList<int>> nachVerknuepfung;
  for (int i = 0; i < int(umbuchungen.size()); ++i)
    if (umbuchungen[size_t(i)].verknuepfung > 0) nachVerknuepfung[umbuchungen[size_t(i)].verknuepfung] << i;
  // A row taken as someone's partner is marked, so it is matched at most once and later skipped.
  std::vector<bool> vergeben(umbuchungen.size());
  QList<Betroffen> ohne;
  // Example: row A (100 an 101, -50,00) and row B (101 an 100, 50,00) share a link and a date.
  // When A is visited it finds B, both are marked, and neither is reported. A third row with the
  // same link is reported.
  for (int i = 0; i < int(umbuchungen.size()); ++i) {
    if (vergeben[size_t(i)]) continue;
    const Umbuchung& u = umbuchungen[size_t(i)];
    const Betroffen& b = u.b;
    bool gefunden = false;
    if (u.verknuepfung > 0) {
      // Candidates come in index order, which is key order, so the first match is the lowest-key
      // partner.
      for (int j : nachVerknuepfung.value(u.verknuepfung)) {
        const Betroffen& p = umbuchungen[size_t(j)].b;
        if (j == i || vergeben[size_t(j)]) continue;
        if (p.FINANZKONTONUMMER == b.GEGENKONTONUMMER && p.GEGENKONTONUMMER == b.FINANZKONTONUMMER &&
            p.BETRAG == -b.BETRAG && p.DATUM == b.DATUM) {
          vergeben[size_t(i)] = vergeben[size_t(j)] = true;
          gefunden = true;
          break;
        }
      }
    }
    if (!gefunden) ohne << b;
  }
  return ohne;
}

// Everything the checks gather in the pass over the year's rows (in key order).
struct Sammlung {
  QDate beginn, ende;
  QMap<int, QString> konten;    // financial accounts of the chart
  QSet<int> kassen;             // of them, the cash accounts
  // Number of receipts per booking key; a key that is missing counts as zero.
  QHash<qint64, int> belege;    // receipts per booking; empty: the year keeps none
  std::vector<Umbuchung> umbuchungen;
  QMap<int, Summe> eroeffnung;
  QMap<int, QList<Betroffen>> eroeffnungsbuchungen;
  QList<Betroffen> offen, ausserhalb, ohneBeleg;
  Summe finanz, sach;
  QList<Befund> bewegungsbefunde;
  // Key is the positive link; rows without one are grouped under their own negated key, so such a
  // row is summed on its own.
  QMap<qint64, QList<Betroffen>> paare;
  QMap<int, QList<Betroffen>> kassenzeilen;
  QMap<int, Kontosummen> finanzSummen, sachSummen;

  // q must still stand on the row b was read from, because the account names are read from it
  // here.
  void aufnehmen(const Zeile& b, SQLite::Statement& q) {
    if (!b.festgeschrieben) offen << betroffen(b);
    // An invalid date counts as outside the fiscal year.
    if (!b.DATUM.isValid() || b.DATUM < beginn || b.DATUM > ende) ausserhalb << betroffen(b);
    if (!b.lebend) return;
    // A row whose counter account is financial is a transfer.
    if (istFinanzkonto(b.GEGENKONTONUMMER)) umbuchungen.push_back({betroffen(b), b.FINGEGENKTO.value_or(0)});
    if (b.GEGENKONTONUMMER == Eroeffnungskonto) {
      // Opening balance per financial account: the sum of its live rows booked against 999.
      eroeffnung[b.FINANZKONTONUMMER] += b.BETRAG;
      eroeffnungsbuchungen[b.FINANZKONTONUMMER] << betroffen(b);
    }
    // Financial movement: every live row but the openings. Nominal movement: the sphere
    // amounts of the rows booked against a nominal account. They differ by transfers that
    // do not cancel, splits that do not add up and rows against no known kind of account.
    if (b.GEGENKONTONUMMER != Eroeffnungskonto) finanz += b.BETRAG;
    if (istSachkonto(b.GEGENKONTONUMMER)) sach += bereichssumme(b);
    // A nominal row whose spheres miss the amount becomes a finding: an amount of -100,00 split
    // into -60,00 and -30,00 gives -90,00. Matching nominal rows pass through all three branches,
    // because the last one excludes nominal accounts.
    if (istSachkonto(b.GEGENKONTONUMMER) && bereichssumme(b) != alsSumme(b.BETRAG))
      bewegungsbefunde << Befund{QStringLiteral("%1: Die Bereichsbeträge (%2) ergeben nicht den Betrag %3.")
                                     .arg(beschreibung(b), geld(bereichssumme(b)), geld(b.BETRAG)),
                                 {betroffen(b)}};
    else if (istFinanzkonto(b.GEGENKONTONUMMER))
      // Transfer rows cancel within their pair; a pair that does not cancel is a finding.
      paare[b.FINGEGENKTO.value_or(0) > 0 ? *b.FINGEGENKTO : -b.SCHLUESSEL] << betroffen(b);
    else if (!istSachkonto(b.GEGENKONTONUMMER) && b.GEGENKONTONUMMER != Eroeffnungskonto)
      bewegungsbefunde << Befund{QStringLiteral("%1: Das Gegenkonto %2 ist weder Finanz- noch Sachkonto.")
                                     .arg(beschreibung(b))
                                     .arg(b.GEGENKONTONUMMER),
                                 {betroffen(b)}};
    // Cash rows are gathered regardless of their date.
    if (kassen.contains(b.FINANZKONTONUMMER)) kassenzeilen[b.FINANZKONTONUMMER] << betroffen(b);
    // The rows the journals and balance lists of the whole fiscal year print.
    if (b.DATUM.isValid() && b.DATUM >= beginn && b.DATUM <= ende) {
      auto f = finanzSummen.find(b.FINANZKONTONUMMER);
      if (f == finanzSummen.end()) {
        // The name is read only when the account is first met, from the row then current.
        f = finanzSummen.insert(b.FINANZKONTONUMMER, {});
        f->name = text(q.getColumn(SpalteFinanzkontoName));
      }
      // Financial accounts compare all six sums; nominal accounts compare only the four spheres.
      f->aufnehmen(b, 0);
      if (istSachkonto(b.GEGENKONTONUMMER)) {
        auto s = sachSummen.find(b.GEGENKONTONUMMER);
        if (s == sachSummen.end()) {
          s = sachSummen.insert(b.GEGENKONTONUMMER, {});
          s->name = text(q.getColumn(SpalteGegenkontoName));
        }
        s->aufnehmen(b, ErsterBereich);
      }
    }
    // Skipped when the year has no receipts at all; openings and transfers are not nominal, so
    // they are never listed.
    if (!belege.isEmpty() && istSachkonto(b.GEGENKONTONUMMER) && belege.value(b.SCHLUESSEL) == 0)
      ohneBeleg << betroffen(b);
  }
};

// Financial accounts of the club-year's chart: number -> name.
QMap<int, QString> finanzkonten(SQLite::Database& db, const QString& verein, int jahr) {
  // Only accounts marked with area 'F' in the chart count as financial.
  SQLite::Statement q(db,
                      "SELECT KONTONUMMER, KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND "
                      "JAHR = ? AND VEREINSBEREICH_KURZ = 'F' ORDER BY KONTONUMMER");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QMap<int, QString> m;
  while (q.executeStep()) m.insert(q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString()));
  return m;
}

// A year counts as present when its chart has at least one row.
bool jahrVorhanden(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, "SELECT 1 FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  return q.executeStep();
}

Pruefung umbuchungspartner(const Sammlung& s) {
  Pruefung p = neu(Pruefart::Umbuchungspartner, QStringLiteral("Jede Umbuchung hat ihre Gegenbuchung"));
  for (const Betroffen& b : umbuchungenOhnePartner(s.umbuchungen))
    p.befunde << Befund{QStringLiteral("%1: Umbuchung von %2 an %3 über %4 ohne Gegenbuchung.")
                            .arg(beschreibung(b))
                            .arg(b.FINANZKONTONUMMER)
                            .arg(b.GEGENKONTONUMMER)
                            .arg(geld(b.BETRAG)),
                        {b}};
  return p;
}

Pruefung eroeffnungsbestand(SQLite::Database& db, const QString& verein, int jahr, const Sammlung& s) {
  Pruefung p = neu(Pruefart::Eroeffnungsbestand,
                   QStringLiteral("Eröffnungsbestände gleich den Schlussbeständen des Vorjahres"));
  // Without the previous chart the check has no findings and is marked not checkable.
  if (!jahrVorhanden(db, verein, jahr - 1)) {
    p.hinweis = QStringLiteral("Das Vorjahr %1 ist nicht vorhanden.").arg(jahr - 1);
    p.nichtPruefbar = QStringLiteral("Vorjahr nicht vorhanden");
    return p;
  }
  // The previous year's closing balances: its live rows' amounts per financial account.
  QMap<int, Summe> schluss;
  // The previous closing balance of each financial account is the sum of all its live rows in that
  // year, its openings included.
  SQLite::Statement q(db,
                      "SELECT FINANZKONTONUMMER, BETRAG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "STORNOSCHLUESSEL IS NULL ORDER BY SCHLUESSEL");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr - 1);
  while (q.executeStep()) {
    const int konto = ganz(q.getColumn(0));
    if (istFinanzkonto(konto)) schluss[konto] += betrag(q.getColumn(1));
  }
  // Takes the union of chart, previous closing balances and openings, so an account missing on one
  // side is compared with zero. Example: 102 closed at 500,00 € with no opening gives a finding.
  // The QSet loses order, hence the sort.
  QSet<int> alle;
  for (int k : s.konten.keys()) alle << k;
  for (int k : schluss.keys()) alle << k;
  for (int k : s.eroeffnung.keys()) alle << k;
  QList<int> sortiert(alle.cbegin(), alle.cend());
  std::sort(sortiert.begin(), sortiert.end());
  for (int k : sortiert) {
    const Summe vorher = schluss.value(k), jetzt = s.eroeffnung.value(k);
    if (vorher == jetzt) continue;
    p.befunde << Befund{QStringLiteral("Finanzkonto %1: Eröffnungsbestand %2, Schlussbestand %3: %4.")
                            .arg(k)
                            .arg(geld(jetzt))
                            .arg(jahr - 1)
                            .arg(geld(vorher)),
                        s.eroeffnungsbuchungen.value(k)};
  }
  return p;
}

Pruefung festschreibung(const Sammlung& s) {
  Pruefung p = neu(Pruefart::Festschreibung, QStringLiteral("Alle Buchungen des Jahres sind festgeschrieben"));
  // One finding lists all open rows, with singular or plural text.
  if (!s.offen.isEmpty())
    p.befunde << Befund{s.offen.size() == 1 ? QStringLiteral("1 Buchung ist nicht festgeschrieben.")
                                            : QStringLiteral("%1 Buchungen sind nicht festgeschrieben.").arg(s.offen.size()),
                        s.offen};
  return p;
}

Pruefung bewegungen(const Sammlung& s) {
  Pruefung p = neu(Pruefart::Bewegungen,
                   QStringLiteral("Bewegungen der Sachkonten gleich den Bewegungen der Finanzkonten"));
  // The note shows both totals even when they agree.
  p.hinweis = QStringLiteral("Bewegung der Finanzkonten %1, der Sachkonten %2.").arg(geld(s.finanz), geld(s.sach));
  p.befunde = s.bewegungsbefunde;
  // Example: link 7 with rows -50,00 and +50,00 sums to zero and gives no finding. A lone -50,00
  // yields "Rest -50,00 €".
  for (const QList<Betroffen>& paar : s.paare) {
    Summe summe;
    for (const Betroffen& b : paar) summe += b.BETRAG;
    if (summe != Summe())
      p.befunde << Befund{QStringLiteral("%1: Die Umbuchung gleicht sich nicht aus (Rest %2).")
                              .arg(beschreibung(paar.first()), geld(summe)),
                          paar};
  }
  if (p.befunde.isEmpty() && s.finanz != s.sach)  // cannot happen by the sums above; kept as a guard
    p.befunde << Befund{p.hinweis, {}};
  return p;
}

// Goes through the chart's accounts in number order and checks only those marked as cash.
Pruefung kassenbestand(const Sammlung& s) {
  Pruefung p = neu(Pruefart::Kassenbestand, QStringLiteral("Kein negativer Kassenbestand an einem Tag"));
  QStringList kassen;
  for (auto it = s.konten.cbegin(); it != s.konten.cend(); ++it) {
    if (!s.kassen.contains(it.key())) continue;
    kassen << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    QList<Betroffen> zeilen = s.kassenzeilen.value(it.key());
    // The sort is stable, so rows of one day keep their key order; the running balance starts at
    // zero.
    std::stable_sort(zeilen.begin(), zeilen.end(), [](const Betroffen& a, const Betroffen& b) { return a.DATUM < b.DATUM; });
    Summe bestand;
    // The inner loop takes one day at a time and the balance is tested only at its end. Example:
    // 100 on day 1, then -150 and 80 on day 2, ends day 2 at 30 with no finding. Without the 80 it
    // ends at -50, a finding that names that day's rows.
    for (int i = 0; i < zeilen.size();) {
      const QDate tag = zeilen[i].DATUM;
      QList<Betroffen> desTages;
      for (; i < zeilen.size() && zeilen[i].DATUM == tag; ++i) {
        bestand += zeilen[i].BETRAG;
        desTages << zeilen[i];
      }
      if (bestand < Summe())
        p.befunde << Befund{QStringLiteral("Finanzkonto %1 %2: Bestand am Ende des %3: %4.")
                                .arg(it.key())
                                .arg(it.value(), formatDatum(tag), geld(bestand)),
                            desTages};
    }
  }
  // The note lists the checked cash accounts, or says that none was found.
  p.hinweis = kassen.isEmpty() ? QStringLiteral("Kein Finanzkonto ist als Kasse erkennbar.")
                               : QStringLiteral("Geprüfte Kassen: %1.").arg(kassen.join(QStringLiteral(", ")));
  return p;
}

Pruefung buchungsdatum(const Sammlung& s) {
  Pruefung p = neu(Pruefart::Buchungsdatum, QStringLiteral("Keine Buchung außerhalb des Wirtschaftsjahres"));
  p.hinweis = QStringLiteral("Wirtschaftsjahr %1 - %2.").arg(formatDatum(s.beginn), formatDatum(s.ende));
  if (!s.ausserhalb.isEmpty())
    p.befunde << Befund{s.ausserhalb.size() == 1
                            ? QStringLiteral("1 Buchung liegt außerhalb des Wirtschaftsjahres.")
                            : QStringLiteral("%1 Buchungen liegen außerhalb des Wirtschaftsjahres.").arg(s.ausserhalb.size()),
                        s.ausserhalb};
  return p;
}

// trimmed drops the trailing space left when an account's name is empty.
Pruefung journalsummen(const Sammlung& s) {
  Pruefung p = neu(Pruefart::Journalsummen, QStringLiteral("Journalsummen stimmen mit den Saldenlisten überein"));
  p.hinweis = QStringLiteral(
      "Verglichen: je Finanzkonto Veränderung, Endbestand und Bereichssummen, je Sachkonto die Bereichssummen.");
  for (auto it = s.finanzSummen.cbegin(); it != s.finanzSummen.cend(); ++it)
    it->befunde(p, QStringLiteral("Finanzkonto %1 %2").arg(it.key()).arg(it->name).trimmed(), 0);
  for (auto it = s.sachSummen.cbegin(); it != s.sachSummen.cend(); ++it)
    it->befunde(p, QStringLiteral("Sachkonto %1 %2").arg(it.key()).arg(it->name).trimmed(), ErsterBereich);
  return p;
}

// A year without a single receipt in the program is kept on paper: nothing to check here.
Pruefung belegpruefung(const Sammlung& s) {
  Pruefung p = neu(Pruefart::Belege, QStringLiteral("Jede Buchung hat einen Beleg"));
  p.hinweis = QStringLiteral("Eröffnungsbuchungen und Umbuchungen ausgenommen");
  // No receipts at all makes the check not checkable instead of failing every booking.
  if (s.belege.isEmpty()) {
    p.nichtPruefbar = QStringLiteral("keine Belege erfasst");
    return p;
  }
  if (!s.ohneBeleg.isEmpty())
    p.befunde << Befund{s.ohneBeleg.size() == 1 ? QStringLiteral("1 Buchung hat keinen Beleg.")
                                                : QStringLiteral("%1 Buchungen haben keinen Beleg.").arg(s.ohneBeleg.size()),
                        s.ohneBeleg};
  return p;
}

}  // namespace

// Not checkable outranks met; otherwise the result counts the findings.
QString Pruefung::ergebnis() const {
  if (!nichtPruefbar.isEmpty()) return QStringLiteral("nicht prüfbar (%1)").arg(nichtPruefbar);
  if (erfuellt()) return QStringLiteral("erfüllt");
  return befunde.size() == 1 ? QStringLiteral("1 Befund") : QStringLiteral("%1 Befunde").arg(befunde.size());
}

// Looks at the first word after splitting on whitespace, '-' or '/', ignoring case. "Kasse Jugend"
// and "Handkasse/Vereinsheim" match; "Bar-Kasse" gives "bar" and does not.
bool istKasse(const QString& bezeichnung) {
  static const QRegularExpression trenner(QStringLiteral("[\\s\\-/]+"));
  const QString erstes = bezeichnung.trimmed().split(trenner, Qt::SkipEmptyParts).value(0).toLower();
  return erstes == QStringLiteral("kasse") || erstes == QStringLiteral("barkasse") ||
         erstes == QStringLiteral("handkasse") || erstes == QStringLiteral("bargeld");
}

// Takes the first non-NULL GEAENDERT_VON of the chart by key as the starting month. If it is
// missing or wirtschaftsjahrGrenzen rejects it, the first entry of monatsnamen() is used.
void wirtschaftsjahr(SQLite::Database& db, const QString& verein, int jahr, QDate& beginn, QDate& ende) {
  SQLite::Statement q(db,
                      "SELECT GEAENDERT_VON FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "GEAENDERT_VON IS NOT NULL ORDER BY SCHLUESSEL LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  const QString monat = q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
  if (!wirtschaftsjahrGrenzen(monat, jahr, beginn, ende)) wirtschaftsjahrGrenzen(monatsnamen().first(), jahr, beginn, ende);
}

// Chart, cash accounts, fiscal-year bounds and receipts must all be set before the pass, since
// aufnehmen reads each of them. The result always holds the eight checks in this order.
QList<Pruefung> pruefungen(SQLite::Database& db, const QString& verein, int jahr) {
  Sammlung s;
  s.konten = finanzkonten(db, verein, jahr);
  for (auto it = s.konten.cbegin(); it != s.konten.cend(); ++it)
    if (istKasse(it.value())) s.kassen << it.key();
  wirtschaftsjahr(db, verein, jahr, s.beginn, s.ende);
  s.belege = belege::anzahlJeBuchung(db, verein, jahr);
  SQLite::Statement q(db, ZeilenSql);
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  while (q.executeStep()) s.aufnehmen(zeileAus(q), q);
  return {umbuchungspartner(s), eroeffnungsbestand(db, verein, jahr, s), festschreibung(s), bewegungen(s),
          kassenbestand(s),     buchungsdatum(s),                        journalsummen(s),  belegpruefung(s)};
}

// Checks the club and year currently selected on dc, using its database.
QList<Pruefung> pruefungen(TForm_DataCon& dc) {
  return pruefungen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
}

}  // namespace zv::jahresabschluss
