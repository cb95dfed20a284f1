/*
 * Turns read statement lines into bookings of one financial account in the club's SQLite database.
 * importstandLesen gathers what is already known (rules, earlier imported lines, typed bookings,
 * voucher numbers) into an Importstand. importVorbereiten turns each line into an Importposten
 * with a duplicate status, a block reason, a proposed counter account and a voucher number.
 * abgleichen compares the statement's balances with the account. markierteZeilenBuchen checks
 * every marked row, then books them and records each one in QELZV_IMPORT_ZEILEN in one
 * transaction; later imports read that table for duplicates and proposals. The shared state is
 * TForm_DataCon's current account and booking fields, which AufKonto switches and restores around
 * one operation.
 */
#include "import/Kontoauszugimport.h"

#include "accounts/Kontenwahl.h"
#include "belege/Belege.h"
#include "clubs/Vereine.h"
#include "common/Codec1252.h"
#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "import/Auszugsabgleich.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>

namespace zv::import {
namespace {

std::string s(const QString& t) { return t.toStdString(); }
QString q(const SQLite::Column& c) { return QString::fromStdString(c.getString()); }

// Key of the typed-booking map and of the per-file consumption counter: the database date text,
// "|", and the raw amount. Only an equal day with an exactly equal amount matches.
QString schluesselDatumBetrag(const QDate& d, Geld g) { return datumDb(d) + QLatin1Char('|') + QString::number(g.roh()); }

// "1234,50" / "-0,05": the amount exactly as the entry form's field would hold it.
QString betragFeld(Geld g) {
  // Cents by truncating division, the sign written once, no thousands grouping. Raw -500 gives
  // "-0,05", and raw 12345000 gives "1234,50".
  const qint64 cent = g.roh() / 100;
  const qint64 a = cent < 0 ? -cent : cent;
  return (cent < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char(',') +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

qint64 naechsterSchluessel(SQLite::Database& db, const char* tabelle) {
  // One more than the highest key, or 1 on an empty table; callers read it inside their write
  // transaction and take consecutive keys from it. The table name is concatenated into the SQL, so
  // only fixed names may be passed.
  SQLite::Statement st(db, std::string("SELECT COALESCE(MAX(SCHLUESSEL), 0) + 1 FROM ") + tabelle);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

// Linear search returning nullptr when absent. The pointer points into `konten`, so it is valid
// only while that list lives unchanged.
const KontoZeile* kontoIn(const QList<KontoZeile>& konten, int nummer) {
  for (const KontoZeile& k : konten)
    if (k.KONTONUMMER == nummer) return &k;
  return nullptr;
}

// The entry form's checks of a counter account; the reason without its question.
QString gegenkontoFehler(TForm_DataCon& dc, const QList<KontoZeile>& konten, int nummer) {
  // A check that was accepted still fails for 0, which has its own message. Otherwise the reason
  // is the question's first paragraph, up to the first blank line.
  const GegenkontoPruefung p = gegenkontoPruefen(dc, QString::number(nummer), konten);
  if (p.angenommen && nummer != 0) return {};
  if (nummer == 0) return QStringLiteral("Es ist kein Gegenkonto eingetragen.");
  return p.frage.section(QStringLiteral("\r\r"), 0, 0).trimmed();
}

// The split an account gives by itself: one sphere takes all; several spheres take `vorschlag`
// (a rule's or an earlier booking's split), else nothing until the treasurer gives it.
Anteile anteileFuer(const KontoZeile& k, const Anteile& vorschlag) {
  // Financial accounts (below 200) carry no split. anteilVorschlag gets -1s as its fallback, so a
  // first share of 0 or more means the account's sphere settled the split; otherwise the proposal
  // passes through unchanged.
  if (k.KONTONUMMER < 200) return {};
  const Anteile eigen = anteilVorschlag(k.VEREINSBEREICH_KURZ, Anteile{-1, -1, -1, -1});
  return eigen[0] >= 0 ? eigen : vorschlag;
}

// The account's name in the current club's chart for the current year, or empty when the account
// is not there.
QString kontoName(TForm_DataCon& dc, int konto) {
  SQLite::Statement st(dc.db(),
                       "SELECT KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                       "KONTONUMMER = ?");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, dc.IntegerAktJahr);
  st.bind(3, konto);
  return st.executeStep() ? q(st.getColumn(0)) : QString();
}

// The program's current financial account switched to `konto` for one operation: the entry
// form's checks and the booking path work on the current account.
class AufKonto {
 public:
  // All five fields are saved even when no switch happens. Only a switch to a different, non-zero
  // account sets m_gewechselt; konto 0 means staying on the current account.
  AufKonto(TForm_DataCon& dc, int konto)
      : m_dc(dc), m_konto(dc.IntegerAktFinKto), m_bezeichnung(dc.StringAktFinKtoBez), m_saldo(dc.FloatVevOvTot),
        m_beleg(dc.IntegerLetzteBelegnummer), m_datum(dc.DateLetztesBuchungsdatum) {
    if (konto == 0 || konto == m_konto) return;
    m_gewechselt = true;
    dc.IntegerAktFinKto = konto;
    dc.StringAktFinKtoBez = kontoName(dc, konto);
  }
  // Also restores balance, last voucher and last date, since work done under the switch (booking,
  // for one) moves them for the borrowed account. Without a switch, whatever that work set is
  // kept.
  ~AufKonto() {
    if (!m_gewechselt) return;
    m_dc.IntegerAktFinKto = m_konto;
    m_dc.StringAktFinKtoBez = m_bezeichnung;
    m_dc.FloatVevOvTot = m_saldo;
    m_dc.IntegerLetzteBelegnummer = m_beleg;
    m_dc.DateLetztesBuchungsdatum = m_datum;
  }
  // Not copyable, because two objects would restore the same fields twice.
  AufKonto(const AufKonto&) = delete;
  AufKonto& operator=(const AufKonto&) = delete;

 private:
  TForm_DataCon& m_dc;
  int m_konto;
  QString m_bezeichnung;
  double m_saldo;
  int m_beleg;
  QDate m_datum;
  bool m_gewechselt = false;
};

QString anteilePruefen(const Anteile& a, bool vier, int gegenkonto) {
  if (gegenkonto < 200) return {};
  for (int x : a)
    if (x < 0 || x > 100) return QStringLiteral("Die Anteile müssen zwischen 0 und 100 liegen.");
  const int summe = a[Ideell] + a[Wirtschaftlich] + (vier ? a[Zweck] + a[Vermoegen] : 0);
  if (summe != 100) return QStringLiteral("Die Summe der Anteile ergibt nicht 100.");
  return {};
}

}  // namespace

// --- rules

QList<Regel> regelnLesen(TForm_DataCon& dc) {
  // Ordered by key, so vorschlag meets older rules first and keeps them when keywords are equally
  // long.
  QList<Regel> r;
  SQLite::Statement st(dc.db(),
                       "SELECT SCHLUESSEL, STICHWORT, GEGENKONTONUMMER, I_ANTEIL, W_ANTEIL, Z_ANTEIL, V_ANTEIL "
                       "FROM QELZV_IMPORT_REGELN WHERE VEREINSNUMMER = ? ORDER BY SCHLUESSEL");
  st.bind(1, s(dc.StringAktVereinsNummer));
  while (st.executeStep())
    r << Regel{st.getColumn(0).getInt64(), q(st.getColumn(1)), st.getColumn(2).getInt(),
               {st.getColumn(3).getInt(), st.getColumn(4).getInt(), st.getColumn(5).getInt(), st.getColumn(6).getInt()}};
  return r;
}

QString regelAnlegen(TForm_DataCon& dc, const QString& stichwort, int gegenkonto, const Anteile& anteile) {
  // Blanks are collapsed and the text is passed through limitToCp1252 with 50 before the empty
  // check, so a keyword of blanks only is refused.
  const QString wort = limitToCp1252(stichwort.simplified(), 50);
  if (wort.isEmpty()) return QStringLiteral("Bitte geben Sie ein Stichwort für die Regel ein.");
  // The checks run before the transaction opens, in the order keyword, counter account, split. The
  // first failure's text is returned and nothing is written.
  const QString f = gegenkontoFehler(dc, GegenkontenLesen(dc), gegenkonto);
  if (!f.isEmpty()) return f;
  const QString a = anteilePruefen(anteile, dc.BooelanVierBereiche, gegenkonto);
  if (!a.isEmpty()) return a;
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  SQLite::Statement st(db,
                       "INSERT INTO QELZV_IMPORT_REGELN (SCHLUESSEL, VEREINSNUMMER, STICHWORT, GEGENKONTONUMMER, "
                       "I_ANTEIL, W_ANTEIL, Z_ANTEIL, V_ANTEIL, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, static_cast<int64_t>(naechsterSchluessel(db, "QELZV_IMPORT_REGELN")));
  st.bind(2, s(dc.StringAktVereinsNummer));
  st.bind(3, s(wort));
  st.bind(4, gegenkonto);
  // A transfer stores zero shares whatever was passed, in line with anteilePruefen, which did not
  // check them.
  const bool transfer = gegenkonto < 200;
  for (int i = 0; i < 4; ++i) st.bind(5 + i, transfer ? 0 : anteile[i]);
  st.bind(9, s(dc.StringBenutzerName));
  st.bind(10, s(datumDb(dc.uhr().heute())));
  st.bind(11, s(zeitDb(dc.uhr().jetzt())));
  st.exec();
  t.commit();
  return {};
}

// --- what is known before a file

Importstand importstandLesen(TForm_DataCon& dc, int konto) {
  // The switch lasts for the whole read, so naechsterBeleg, belegnummern and the queries below see
  // `konto` as the current account. 0 reads the current account, and the previous one returns when
  // `auf` goes out of scope.
  const AufKonto auf(dc, konto);
  SQLite::Database& db = dc.db();
  Importstand st;
  st.konto = dc.IntegerAktFinKto;
  st.kontoBezeichnung = dc.StringAktFinKtoBez;
  st.regeln = regelnLesen(dc);
  st.gegenkonten = GegenkontenLesen(dc);
  st.jahresbeginn = dc.WirtschaftsJahresbegin;
  st.jahresende = dc.WirtschaftsJahresende;
  st.vierBereiche = dc.BooelanVierBereiche;
  st.ersterBeleg = naechsterBeleg(dc, st.konto);
  st.belegt = belegnummern(dc, st.konto);
  const std::string verein = s(dc.StringAktVereinsNummer);
  {
    // Oldest first, so the last booked line's choice stays in the maps.
    SQLite::Statement z(db,
                        "SELECT z.IBAN, z.NAME, z.GEGENKONTONUMMER, z.I_ANTEIL, z.W_ANTEIL, z.Z_ANTEIL, z.V_ANTEIL, "
                        "z.FINANZKONTONUMMER, z.REFERENZ, z.HASH, z.BUCHUNGSSCHLUESSEL, b.BELEGNUMMER, z.DATUM, "
                        "z.BETRAG FROM QELZV_IMPORT_ZEILEN z LEFT JOIN QELZV_BUCHUNGEN b ON "
                        "b.SCHLUESSEL = z.BUCHUNGSSCHLUESSEL WHERE z.VEREINSNUMMER = ? ORDER BY z.SCHLUESSEL");
    z.bind(1, verein);
    // Rows come from every account of the club. Proposals learn from all of them, but references
    // and hashes are taken only from the target account's rows. A row without a counter account
    // teaches no proposal.
    while (z.executeStep()) {
      const Importstand::Zuletzt w{z.getColumn(2).getInt(),
                                   {z.getColumn(3).getInt(), z.getColumn(4).getInt(), z.getColumn(5).getInt(),
                                    z.getColumn(6).getInt()}};
      const QString iban = q(z.getColumn(0));
      const QString name = zweckNormalisiert(q(z.getColumn(1)));
      if (w.gegenkonto != 0) {
        // QHash::insert replaces, so with the ascending order the newest line for each IBAN or
        // name wins.
        if (!iban.isEmpty()) st.nachIban.insert(iban, w);
        if (!name.isEmpty()) st.nachName.insert(name, w);
      }
      if (z.getColumn(7).getInt() == st.konto) {
        // The last field, the file line, is 0: a match here is an earlier booking, not a repeat
        // within the file.
        const FruehereBuchung f{z.getColumn(10).getInt64(), z.getColumn(11).getInt(), datumAusDb(q(z.getColumn(12))),
                                Geld::ausRoh(z.getColumn(13).getInt64()), 0};
        const QString ref = q(z.getColumn(8));
        if (!ref.isEmpty()) st.referenzen.insert(ref, f);
        st.hashes.insert(q(z.getColumn(9)), f);
      }
    }
  }
  // Typed bookings only: an imported one is known exactly by its reference or line key.
  SQLite::Statement b(db,
                      "SELECT SCHLUESSEL, BELEGNUMMER, DATUM, BETRAG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND "
                      "JAHR = ? AND FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER <> 999 AND "
                      "SCHLUESSEL NOT IN (SELECT BUCHUNGSSCHLUESSEL FROM QELZV_IMPORT_ZEILEN WHERE BUCHUNGSSCHLUESSEL "
                      "IS NOT NULL) ORDER BY SCHLUESSEL");
  b.bind(1, verein);
  b.bind(2, dc.IntegerAktJahr);
  b.bind(3, st.konto);
  while (b.executeStep()) {
    const FruehereBuchung f{b.getColumn(0).getInt64(), b.getColumn(1).getInt(), datumAusDb(q(b.getColumn(2))),
                            Geld::ausRoh(b.getColumn(3).getInt64()), 0};
    // Grouped by day and amount in key order; duplikatPruefen hands these out one per matching
    // line, in this order.
    st.buchungen[schluesselDatumBetrag(f.datum, f.betrag)] << f;
  }
  return st;
}

// Keeps what does not depend on an account (rules, proposals, counter accounts, year, sphere
// count) and drops the rest. With no references, hashes or typed bookings, no line is a duplicate,
// and ersterBeleg 0 makes belegeNummerieren clear every number.
Importstand ohneZielkonto(Importstand st) {
  st.konto = 0;
  st.kontoBezeichnung.clear();
  st.referenzen.clear();
  st.hashes.clear();
  st.buchungen.clear();
  st.ersterBeleg = 0;
  st.belegt.clear();
  return st;
}

// Only day, raw amount, upper-cased IBAN and normalized purpose go in, so lines that differ only
// in name, reference or booking text hash the same. The result is 64 hex digits of SHA-256, stored
// with each imported line.
QString zeilenHash(const Auszugszeile& z) {
  const QString text = datumDb(z.buchungstag) + QLatin1Char('|') + QString::number(z.betrag.roh()) + QLatin1Char('|') +
                       z.iban.toUpper() + QLatin1Char('|') + zweckNormalisiert(z.zweck);
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Tries three sources in order: a rule whose keyword occurs in the purpose or name
// (case-insensitive), then the newest earlier line with the same IBAN, then the same normalized
// name. A counter account that is 0 or no longer in the list is passed over at each step. `quelle`
// is always written, so it must not be null; when nothing matches, a default Zuletzt is returned.
Importstand::Zuletzt vorschlag(const Importstand& s, const Auszugszeile& z, Vorschlagsquelle* quelle) {
  auto nutzbar = [&](int konto) { return konto != 0 && kontoIn(s.gegenkonten, konto); };
  // The longest keyword is the most specific rule; on equal length the older one.
  const Regel* beste = nullptr;
  for (const Regel& r : s.regeln) {
    // Rules no longer than the best so far are skipped before matching, so a longer rule that does
    // not match never displaces a shorter one that did.
    if (!nutzbar(r.gegenkonto) || (beste && r.stichwort.size() <= beste->stichwort.size())) continue;
    if (z.zweck.contains(r.stichwort, Qt::CaseInsensitive) || z.name.contains(r.stichwort, Qt::CaseInsensitive))
      beste = &r;
  }
  if (beste) {
    *quelle = Vorschlagsquelle::Regel;
    return {beste->gegenkonto, beste->anteile};
  }
  if (!z.iban.isEmpty()) {
    // The IBAN is looked up exactly as read, without the upper-casing the hash applies.
    const auto it = s.nachIban.constFind(z.iban);
    if (it != s.nachIban.cend() && nutzbar(it->gegenkonto)) {
      *quelle = Vorschlagsquelle::Iban;
      return *it;
    }
  }
  const QString name = zweckNormalisiert(z.name);
  if (!name.isEmpty()) {
    const auto it = s.nachName.constFind(name);
    if (it != s.nachName.cend() && nutzbar(it->gegenkonto)) {
      *quelle = Vorschlagsquelle::Name;
      return *it;
    }
  }
  *quelle = Vorschlagsquelle::Keine;
  return {};
}

// With a reference, only the reference decides a sure duplicate (already stored, or seen earlier
// in this file), and the hash is not consulted. Without a reference, the line's hash against
// earlier imports decides. A line that is not a sure duplicate still goes on to the day-and-amount
// check, so even a new reference can be a possible duplicate of a typed booking.
void duplikatPruefen(const Importstand& s, Importposten& p, const QHash<QString, int>& inDatei,
                     QHash<QString, int>& verbraucht) {
  const Auszugszeile& z = p.zeile;
  auto sicher = [&](const QString& grund, const FruehereBuchung& f) {
    p.duplikat = grund;
    p.duplikatart = Duplikatart::Sicher;
    p.frueher = f;
  };
  if (!z.referenz.isEmpty()) {
    if (const auto it = s.referenzen.constFind(z.referenz); it != s.referenzen.cend())
      return sicher(QStringLiteral("Bankreferenz %1 bereits importiert").arg(z.referenz), *it);
    if (const auto it = inDatei.constFind(z.referenz); it != inDatei.cend())
      return sicher(QStringLiteral("Bankreferenz %1 mehrfach in der Datei").arg(z.referenz),
                    FruehereBuchung{0, 0, z.buchungstag, z.betrag, *it});
  } else if (const auto it = s.hashes.constFind(p.hash.isEmpty() ? zeilenHash(z) : p.hash); it != s.hashes.cend()) {
    return sicher(QStringLiteral("gleiche Zeile bereits importiert"), *it);
  }
  // A payment typed by hand has no reference: the same day and amount may be it.
  const QString schluessel = schluesselDatumBetrag(z.buchungstag, z.betrag);
  const auto it = s.buchungen.constFind(schluessel);
  if (it == s.buchungen.cend()) return;
  // verbraucht counts, per key, how many typed bookings earlier lines have taken. With two equal
  // file lines and one typed booking, the first line is a possible duplicate and the second is
  // not.
  int& n = verbraucht[schluessel];
  if (n >= it->size()) return;
  p.frueher = it->at(n++);
  p.duplikat = QStringLiteral("Buchung mit gleichem Datum und Betrag vorhanden (Beleg %1)").arg(p.frueher.beleg);
  p.duplikatart = Duplikatart::Moeglich;
}

QString duplikatGrund(const Importstand& s, const Auszugszeile& z, const QSet<QString>& inDatei) {
  QHash<QString, int> gesehen, verbraucht;
  for (const QString& r : inDatei) gesehen.insert(r, 0);
  Importposten p;
  p.zeile = z;
  duplikatPruefen(s, p, gesehen, verbraucht);
  return p.duplikat;
}

// `zeile` is the caller's row number. A file line above 0 means the row repeats a line of this
// file; otherwise the earlier booking is described.
QString duplikatFrage(const Importposten& p, int zeile) {
  const QString was = QStringLiteral("Zeile %1 (%2, %3 €)")
                          .arg(zeile)
                          .arg(formatDatum(p.zeile.buchungstag), formatZahl(p.zeile.betrag.toDouble()));
  QString frueher;
  if (p.frueher.dateizeile > 0)
    frueher = QStringLiteral("Sie wiederholt Zeile %1 dieser Datei.").arg(p.frueher.dateizeile);
  else
    frueher = QStringLiteral("Die frühere Buchung: Datum %1, Beleg %2, Betrag %3 €.")
                  .arg(formatDatum(p.frueher.datum))
                  .arg(p.frueher.beleg)
                  .arg(formatZahl(p.frueher.betrag.toDouble()));
  const QString art = p.duplikatart == Duplikatart::Moeglich ? QStringLiteral(" ist möglicherweise schon gebucht")
                                                             : QStringLiteral(" ist bereits gebucht");
  return was + art + QStringLiteral(" (") + p.duplikat + QStringLiteral(").\r\r") + frueher +
         QStringLiteral("\r\rSoll die Zeile trotzdem noch einmal gebucht werden?");
}

QString bemerkungAus(const Auszugszeile& z) {
  // Name before purpose, blanks collapsed, cut to 30 by limitToCp1252 and trimmed again so the cut
  // leaves no trailing blank.
  const QString text = (z.name.isEmpty() ? z.zweck : z.name + QLatin1Char(' ') + z.zweck).simplified();
  return limitToCp1252(text, 30).trimmed();
}

int naechsterBeleg(TForm_DataCon& dc, int konto) {
  if (konto == 0) konto = dc.IntegerAktFinKto;
  // As the entry form proposes: the last row in the list's order + 1; a number of another
  // account's range (six digits not starting with this account's number) is passed over.
  // The order list comes from the fixed list of sort orders.
  SQLite::Statement st(dc.db(), ("SELECT BELEGNUMMER FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                                 "FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL ORDER BY " +
                                 kontoSortierung(dc.StringAktSort))
                                    .toStdString());
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, dc.IntegerAktJahr);
  st.bind(3, konto);
  QList<int> nummern;
  while (st.executeStep()) nummern << st.getColumn(0).getInt();
  // With no booking in the year, numbering starts at 1.
  if (nummern.isEmpty()) return 1;
  const QString praefix = QString::number(konto);
  qsizetype i = nummern.size() - 1;
  // Example: account 12 with numbers in list order 120001, 120002, 345678. The last is above
  // 100000 and lacks the prefix "12", so the walk stops at 120002 and the proposal is 120003.
  if (nummern[i] > 100000 && !QString::number(nummern[i]).startsWith(praefix))
    while (i > 0 && !QString::number(nummern[i]).startsWith(praefix)) --i;
  // Never a number the account has already (the last row by date need not hold the highest).
  const QSet<int> belegt(nummern.cbegin(), nummern.cend());
  int n = nummern[i] + 1;
  while (belegt.contains(n)) ++n;
  return n;
}

QSet<int> belegnummern(TForm_DataCon& dc, int konto) {
  if (konto == 0) konto = dc.IntegerAktFinKto;
  // Every voucher number in use on the account this year, reversed bookings excluded; the
  // numbering skips these.
  SQLite::Statement st(dc.db(), "SELECT DISTINCT BELEGNUMMER FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                                "FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, dc.IntegerAktJahr);
  st.bind(3, konto);
  QSet<int> l;
  while (st.executeStep()) l.insert(st.getColumn(0).getInt());
  return l;
}

QList<Importposten> importVorbereiten(const Importstand& st, const Leseergebnis& gelesen, int ersterBeleg) {
  QList<Importposten> l;
  QHash<QString, int> inDatei, verbraucht;
  // By booking date, so the voucher numbers follow it (also in files listing the newest first).
  for (const Auszugszeile* zeile : zeilenNachDatum(gelesen)) {
    const Auszugszeile& z = *zeile;
    Importposten p;
    p.zeile = z;
    p.hash = zeilenHash(z);
    // The check runs before the line's own reference is entered, so a line never matches itself.
    // Only the first occurrence of a reference is entered, with its 1-based position in the
    // prepared list.
    duplikatPruefen(st, p, inDatei, verbraucht);
    if (!z.referenz.isEmpty() && !inDatei.contains(z.referenz)) inDatei.insert(z.referenz, int(l.size()) + 1);
    // Out of year takes precedence over a zero amount, and a blocked line can still carry a
    // duplicate note.
    if (z.buchungstag < st.jahresbeginn || z.buchungstag > st.jahresende)
      p.sperre = QStringLiteral("liegt nicht im Buchungsjahr");
    else if (z.betrag == Geld())
      p.sperre = QStringLiteral("Betrag 0,00 kann nicht gebucht werden");
    const Importstand::Zuletzt v = vorschlag(st, z, &p.quelle);
    // A proposal is applied only when its account is in the list; otherwise the counter account
    // stays unset.
    if (const KontoZeile* k = kontoIn(st.gegenkonten, v.gegenkonto)) {
      p.gegenkonto = v.gegenkonto;
      p.kontenbezeichnung = k->KONTENBEZEICHNUNG;
      p.anteile = anteileFuer(*k, v.anteile);
    }
    p.bemerkung = bemerkungAus(z);
    // Only lines that are neither duplicates nor blocked start out marked.
    p.markiert = p.duplikatart == Duplikatart::Keins && p.sperre.isEmpty();
    l << p;
  }
  belegeNummerieren(l, ersterBeleg, st.belegt);
  return l;
}

// Reserved numbers are those already used on the account and those typed by hand on unbooked rows.
// Booked and hand-numbered rows keep their numbers, unmarked rows lose theirs, and marked rows
// take the next free number in list order. Example: ersterBeleg 10 with 11 taken, and rows marked,
// marked, unmarked, marked, gives 10, 12, empty, 13.
void belegeNummerieren(QList<Importposten>& posten, int ersterBeleg, const QSet<int>& belegt) {
  QSet<int> vonHand = belegt;
  for (const Importposten& p : posten)
    if (p.belegVonHand && !p.gebucht) vonHand.insert(p.beleg.toInt());
  int beleg = ersterBeleg;
  for (Importposten& p : posten) {
    if (p.gebucht || p.belegVonHand) continue;
    if (!p.markiert || ersterBeleg <= 0) {
      p.beleg.clear();
      continue;
    }
    while (vonHand.contains(beleg)) ++beleg;
    p.beleg = QString::number(beleg++);
  }
}

QList<Importposten> importVorbereiten(TForm_DataCon& dc, const Leseergebnis& gelesen, int konto) {
  const Importstand st = importstandLesen(dc, konto);
  return importVorbereiten(st, gelesen, st.ersterBeleg);
}

// Checks in order: the target account itself, presence in the list (unparsable text included),
// 999, and a financial account that is not yet opened. On a refusal `p` is left unchanged.
// Example: "abc" fails toInt and is reported as no valid account.
QString gegenkontoSetzen(const Importstand& st, Importposten& p, const QString& text, const Anteile* vorschlag) {
  bool ok = false;
  const int nummer = text.trimmed().toInt(&ok);
  const KontoZeile* k = ok ? kontoIn(st.gegenkonten, nummer) : nullptr;
  if (ok && nummer == st.konto)
    return QStringLiteral("Sie können auf dieses Konto keine Buchung durchführen, da es sich um das Finanzkonto "
                          "handelt, in das der Kontoauszug gebucht wird.");
  if (!k) return QStringLiteral("„%1“ ist kein gültiges Konto.").arg(text.trimmed());
  if (nummer == 999) return QStringLiteral("Das Konto 999 kann nicht manuell bebucht werden.");
  if (nummer < 200 && k->STATUS == QStringLiteral("nicht eröffnet"))
    return QStringLiteral("„%1“ ist ein Finanzkonto, welches noch nicht eröffnet ist.").arg(nummer);
  // The split belongs to the account: a changed account never keeps the old one.
  if (nummer != p.gegenkonto || vorschlag) p.anteile = anteileFuer(*k, vorschlag ? *vorschlag : Anteile{});
  p.gegenkonto = nummer;
  p.kontenbezeichnung = k->KONTENBEZEICHNUNG;
  return {};
}

// --- account settings

QString kontoIban(TForm_DataCon& dc, int finanzkonto) {
  SQLite::Statement st(dc.db(),
                       "SELECT IBAN FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ? AND FINANZKONTONUMMER = ?");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, finanzkonto);
  // Empty when no link is stored for the account.
  return st.executeStep() ? q(st.getColumn(0)) : QString();
}

namespace {
// INSERT OR IGNORE creates the club's row for the account the first time, so the following UPDATE
// has a row to change. The UPDATE sets just this column and leaves the other stored setting as it
// is. Both statements run in one transaction.
void kontoSpalteSpeichern(TForm_DataCon& dc, int finanzkonto, const char* spalte, const QString& wert) {
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  SQLite::Statement neu(db,
                        "INSERT OR IGNORE INTO QELZV_IMPORT_KONTEN (VEREINSNUMMER, FINANZKONTONUMMER) VALUES (?, ?)");
  neu.bind(1, s(dc.StringAktVereinsNummer));
  neu.bind(2, finanzkonto);
  neu.exec();
  // `spalte` is one of two fixed names.
  SQLite::Statement st(db, std::string("UPDATE QELZV_IMPORT_KONTEN SET ") + spalte +
                               " = ? WHERE VEREINSNUMMER = ? AND FINANZKONTONUMMER = ?");
  st.bind(1, s(wert));
  st.bind(2, s(dc.StringAktVereinsNummer));
  st.bind(3, finanzkonto);
  st.exec();
  t.commit();
}
}  // namespace

void kontoIbanSpeichern(TForm_DataCon& dc, int finanzkonto, const QString& iban) {
  // Stored without blanks and upper-cased, the form gleichesKonto compares.
  kontoSpalteSpeichern(dc, finanzkonto, "IBAN", iban.trimmed().remove(QLatin1Char(' ')).toUpper());
}

std::optional<CsvZuordnung> kontoCsvZuordnung(TForm_DataCon& dc, int finanzkonto) {
  SQLite::Statement st(dc.db(),
                       "SELECT CSV_ZUORDNUNG FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ? AND FINANZKONTONUMMER = ?");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, finanzkonto);
  // nullopt when there is no row or the column is NULL; a stored text that zuordnungAusText cannot
  // read also gives nullopt.
  if (!st.executeStep() || st.getColumn(0).isNull()) return std::nullopt;
  return zuordnungAusText(q(st.getColumn(0)));
}

void kontoCsvZuordnungSpeichern(TForm_DataCon& dc, int finanzkonto, const CsvZuordnung& z) {
  kontoSpalteSpeichern(dc, finanzkonto, "CSV_ZUORDNUNG", zuordnungText(z));
}

namespace {
QString kopfSchluessel(const QString& kopf) {
  // simplified() comes first, so headers that differ only in blanks share a key; letter case still
  // counts.
  return QString::fromLatin1(QCryptographicHash::hash(kopf.simplified().toUtf8(), QCryptographicHash::Sha256).toHex());
}
}  // namespace

std::optional<CsvZuordnung> csvZuordnungFuerDatei(TForm_DataCon& dc, const QByteArray& daten) {
  // Each remembered layout looks for its header line where its mapping says it stands.
  SQLite::Statement st(dc.db(), "SELECT KOPF, CSV_ZUORDNUNG FROM QELZV_IMPORT_CSV WHERE VEREINSNUMMER = ?");
  st.bind(1, s(dc.StringAktVereinsNummer));
  while (st.executeStep()) {
    const auto z = zuordnungAusText(q(st.getColumn(1)));
    if (!z) continue;
    const QString kopf = csvKopfzeile(daten, *z);
    // A mapping whose header line comes out empty never matches.
    if (!kopf.isEmpty() && kopfSchluessel(kopf) == q(st.getColumn(0))) return z;
  }
  return std::nullopt;
}

void csvZuordnungMerken(TForm_DataCon& dc, const QString& kopf, const CsvZuordnung& z) {
  if (kopf.trimmed().isEmpty()) return;  // no header line: nothing that names the layout
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  // Stored under the hash of the header, not under the header text.
  SQLite::Statement st(db, "INSERT OR REPLACE INTO QELZV_IMPORT_CSV (VEREINSNUMMER, KOPF, CSV_ZUORDNUNG) VALUES (?, ?, ?)");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, s(kopfSchluessel(kopf)));
  st.bind(3, s(zuordnungText(z)));
  st.exec();
  t.commit();
}

// Equal once blanks are removed and letters upper-cased; otherwise the MT940 form is tried. Only
// `auszug` is read as "BLZ/Konto" and only `gespeichert` as an IBAN, so callers test both orders.
// Example: "DE00123456780001234567" matches "12345678/1234567", since characters 4 to 11 equal the
// BLZ and the rest, read as a number, equals the account despite leading zeros.
bool gleichesKonto(const QString& gespeichert, const QString& auszug) {
  const QString a = gespeichert.trimmed().remove(QLatin1Char(' ')).toUpper();
  const QString b = auszug.trimmed().remove(QLatin1Char(' ')).toUpper();
  if (a == b) return true;
  // MT940 "BLZ/Kontonummer" against a German IBAN: DE, check digits, BLZ, account to ten digits.
  const qsizetype strich = b.indexOf(QLatin1Char('/'));
  if (strich < 0 || !a.startsWith(QLatin1String("DE")) || a.size() != 22) return false;
  return a.mid(4, 8) == b.left(strich) && a.mid(12).toLongLong() == b.mid(strich + 1).toLongLong();
}

// --- which account

QList<std::pair<int, QString>> finanzkontenZurWahl(TForm_DataCon& dc) {
  // Read only: the command line that checks a statement changes nothing.
  SQLite::Statement st(dc.db(),
                       "SELECT k.KONTONUMMER, k.KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE k WHERE k.VEREINSNUMMER = ? "
                       "AND k.JAHR = ? AND k.KONTONUMMER < 200 AND EXISTS (SELECT 1 FROM QELZV_BUCHUNGEN b WHERE "
                       "b.VEREINSNUMMER = k.VEREINSNUMMER AND b.JAHR = k.JAHR AND b.FINANZKONTONUMMER = k.KONTONUMMER "
                       "AND b.GEGENKONTONUMMER = 999 AND b.STORNOSCHLUESSEL IS NULL) ORDER BY k.KONTONUMMER");
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, dc.IntegerAktJahr);
  QList<std::pair<int, QString>> l;
  while (st.executeStep()) l << std::pair{st.getColumn(0).getInt(), q(st.getColumn(1))};
  return l;
}

// Every statement that names an account must name the same one, compared in both directions. The
// first name seen is kept, except that a "BLZ/Konto" name is replaced by the next name seen. Once
// a name is known, a stored link decides: the first linked account in number order that is not a
// cash box becomes the target, or the file is refused when that account is not opened this year.
Kontozuordnung kontoZuordnen(TForm_DataCon& dc, const Leseergebnis& gelesen, int gewaehlt) {
  Kontozuordnung r;
  r.konto = gewaehlt;
  auto gleich = [](const QString& a, const QString& b) { return gleichesKonto(a, b) || gleichesKonto(b, a); };
  for (const Kontoauszug& a : gelesen.auszuege) {
    if (a.iban.isEmpty()) continue;
    if (!r.iban.isEmpty() && !gleich(r.iban, a.iban)) {
      r.fehler = QStringLiteral("Die Datei enthält Auszüge verschiedener Bankkonten (%1 und %2).\r\rBitte importieren "
                                "Sie die Auszüge jedes Bankkontos für sich. Es wurde nichts importiert.")
                     .arg(r.iban, a.iban);
      return r;
    }
    // An IBAN names the account better than "BLZ/Kontonummer".
    if (r.iban.isEmpty() || r.iban.contains(QLatin1Char('/'))) r.iban = a.iban;
  }
  // The account kontoVorschlag gives is the result unless a usable link below overrides it.
  r.konto = kontoVorschlag(dc, r.iban, gewaehlt);
  if (r.iban.isEmpty()) return r;
  SQLite::Statement st(dc.db(),
                       "SELECT FINANZKONTONUMMER, IBAN FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ? AND IBAN IS NOT "
                       "NULL AND IBAN <> '' ORDER BY FINANZKONTONUMMER");
  st.bind(1, s(dc.StringAktVereinsNummer));
  while (st.executeStep()) {
    if (!gleich(q(st.getColumn(1)), r.iban)) continue;
    const int konto = st.getColumn(0).getInt();
    if (istKassenkonto(dc, konto)) continue;  // a link to the cash box never holds
    bool offen = false;
    // Recomputed for each matching link; a linked account missing from this list is not opened in
    // the current year.
    for (const auto& [nr, name] : finanzkontenZurWahl(dc)) offen = offen || nr == konto;
    if (!offen) {
      r.fehler = QStringLiteral("Der Kontoauszug gehört zum Bankkonto %1, das mit dem Finanzkonto %2 verknüpft ist. "
                                "Dieses Finanzkonto ist im Buchungsjahr %3 nicht eröffnet.\r\rEs wurde nichts "
                                "importiert.")
                     .arg(r.iban)
                     .arg(konto)
                     .arg(dc.IntegerAktJahr);
      return r;
    }
    r.konto = konto;
    r.verknuepft = true;
    return r;
  }
  return r;
}

// Checks in order: no account chosen, a linked statement aimed at another account, an account
// linked to a different bank account (compared both ways), and a cash box chosen for a statement
// that names a bank account. A statement without an account name passes the last two checks.
QString zielkontoPruefen(TForm_DataCon& dc, const Kontozuordnung& z, int konto) {
  if (konto == 0) return QStringLiteral("Bitte wählen Sie das Finanzkonto, in das gebucht wird.");
  if (z.verknuepft && konto != z.konto)
    return QStringLiteral("Der Kontoauszug gehört zum Bankkonto %1, das mit dem Finanzkonto %2 verknüpft ist. Er "
                          "kann nur in dieses Finanzkonto gebucht werden.")
        .arg(z.iban)
        .arg(z.konto);
  const QString gespeichert = kontoIban(dc, konto);
  if (!z.iban.isEmpty() && !gespeichert.isEmpty() && !gleichesKonto(gespeichert, z.iban) &&
      !gleichesKonto(z.iban, gespeichert))
    return QStringLiteral("Das Finanzkonto %1 ist mit dem Bankkonto %2 verknüpft, der Kontoauszug gehört aber zum "
                          "Bankkonto %3. Bitte wählen Sie das passende Finanzkonto.")
        .arg(konto)
        .arg(gespeichert, z.iban);
  if (!z.iban.isEmpty() && istKassenkonto(dc, konto)) return kasseMeldung(dc, konto, z.iban);
  return {};
}

// --- booking

namespace {
// The account's live bookings up to a date; `bis` is the date condition on DATUM.
qint64 kontosummeBis(TForm_DataCon& dc, int finanzkonto, const char* bis, const QDate& datum) {
  // `bis` is one of two fixed fragments with a single placeholder, bound as parameter 4. The
  // result is the sum of raw amounts, 0 when nothing matches.
  SQLite::Statement st(dc.db(), std::string("SELECT COALESCE(SUM(BETRAG), 0) FROM QELZV_BUCHUNGEN WHERE "
                                            "VEREINSNUMMER = ? AND JAHR = ? AND FINANZKONTONUMMER = ? AND "
                                            "STORNOSCHLUESSEL IS NULL AND ") +
                                    bis);
  st.bind(1, s(dc.StringAktVereinsNummer));
  st.bind(2, dc.IntegerAktJahr);
  st.bind(3, finanzkonto);
  st.bind(4, s(datumDb(datum)));
  st.executeStep();
  return st.getColumn(0).getInt64();
}
}  // namespace

Geld saldoAm(TForm_DataCon& dc, int finanzkonto, const QDate& datum) {
  // Includes the bookings of `datum` itself.
  return Geld::ausRoh(kontosummeBis(dc, finanzkonto, "DATUM <= ?", datum));
}

namespace {
// The balance at the start of `datum`: the opening booking and every booking before that day.
qint64 saldoVor(TForm_DataCon& dc, int finanzkonto, const QDate& datum) {
  return kontosummeBis(dc, finanzkonto, "(DATUM < ? OR GEGENKONTONUMMER = 999)", datum);
}

// The difference is soll minus ist: soll 1000000 and ist 990000 give "Differenz 1,00 €".
QString stimmt(qint64 soll, qint64 ist) {
  return soll == ist ? QStringLiteral("stimmt überein") : QStringLiteral("Differenz %1").arg(geldText(soll - ist));
}
}  // namespace

// The opening balance is the earliest of all statements and the closing balance the latest; with
// equal dates, the closing balance of the later statement wins. Lines are sorted into repeated,
// before the year, after the year and in the year, and only the in-year lines enter summe and
// ersterTag.
Abgleich abgleichen(TForm_DataCon& dc, int konto, const Leseergebnis& gelesen, const QList<Importposten>& posten) {
  if (konto == 0) konto = dc.IntegerAktFinKto;
  Abgleich a;
  const QDate beginn = dc.WirtschaftsJahresbegin, ende = dc.WirtschaftsJahresende;
  qint64 vorJahr = 0, nachJahr = 0;
  const QSet<const Auszugszeile*> wiederholt = wiederholteZeilen(gelesen);  // counted, summed once
  for (const Kontoauszug& k : gelesen.auszuege) {
    const QString f = auszugPruefen(k);
    if (!f.isEmpty()) a.eigenFehler << f;
    if (k.anfangssaldo && (!a.anfang || k.anfangssaldo->datum < a.anfang->datum)) a.anfang = k.anfangssaldo;
    if (k.endsaldo && (!a.ende || k.endsaldo->datum >= a.ende->datum)) a.ende = k.endsaldo;
    for (const Auszugszeile& z : k.zeilen) {
      const bool imJahr = z.buchungstag >= beginn && z.buchungstag <= ende;
      if (wiederholt.contains(&z)) {
        // A repeated line counts as doppelt inside the year and as ausserhalb outside it; inside
        // the year, imJahr counts it too.
        ++(imJahr ? a.doppelt : a.ausserhalb);
        a.imJahr += imJahr;
      } else if (z.buchungstag < beginn) {
        vorJahr += z.betrag.roh();
        ++a.ausserhalb;
      } else if (z.buchungstag > ende) {
        nachJahr += z.betrag.roh();
        ++a.ausserhalb;
      } else {
        a.summe += z.betrag.roh();
        ++a.imJahr;
        if (!a.ersterTag.isValid() || z.buchungstag < a.ersterTag) a.ersterTag = z.buchungstag;
      }
    }
  }
  gebuchteZaehlen(a, posten);
  // Balances outside the year are moved to its edge by the file's own lines.
  if (a.anfang && a.anfang->datum < beginn) a.anfang = Saldo{Geld::ausRoh(a.anfang->betrag.roh() + vorJahr), beginn};
  if (a.ende && a.ende->datum > ende) a.ende = Saldo{Geld::ausRoh(a.ende->betrag.roh() - nachJahr), ende};
  // With no line in the year, the comparison starts at the opening balance's date, but never
  // before the year's start.
  if (!a.ersterTag.isValid() && a.anfang) a.ersterTag = std::max(a.anfang->datum, beginn);
  // kontoAnfang is the stored balance at the start of that day.
  if (a.ersterTag.isValid()) a.kontoAnfang = saldoVor(dc, konto, a.ersterTag);
  if (a.ende) {
    // The stored balance on the closing date plus each marked, unbooked, unblocked row up to that
    // date. That is the balance as it will be once the marked rows are booked.
    a.kontoEnde = saldoAm(dc, konto, a.ende->datum).roh();
    for (const Importposten& p : posten)
      if (p.markiert && !p.gebucht && p.sperre.isEmpty() && p.zeile.buchungstag <= a.ende->datum)
        a.kontoEnde += p.zeile.betrag.roh();
  }
  return a;
}

QStringList abgleichText(const Abgleich& a) {
  QStringList l;
  if (!a.anfang && !a.ende) {
    // A file without balances (most CSV files) is not a fault: said once, calmly.
    l << QStringLiteral("Die Datei nennt weder Anfangs- noch Endsaldo; ein Abgleich mit dem Finanzkonto ist nicht möglich.")
      << QStringLiteral("Summe der %1 Umsätze im Buchungsjahr: %2").arg(a.imJahr).arg(geldText(a.summe)) + summenZusatz(a);
    if (const QString gebucht = gebuchtText(a); !gebucht.isEmpty()) l << gebucht;
    // The statement's own note about missing balances is left out, since the first line already
    // says so.
    for (const QString& f : a.eigenFehler)
      if (!f.contains(QStringLiteral("nennt weder"))) l << f;
    return l;
  }
  // The opening comparison needs a first day; without one, only the missing opening balance is
  // reported.
  if (a.anfang && a.ersterTag.isValid())
    l << QStringLiteral("Anfangssaldo laut Auszug (%1): %2 – Saldo des Finanzkontos zu Beginn des %3: %4 – %5")
             .arg(formatDatum(a.anfang->datum), geldText(a.anfang->betrag.roh()), formatDatum(a.ersterTag),
                  geldText(a.kontoAnfang), stimmt(a.anfang->betrag.roh(), a.kontoAnfang));
  else
    l << QStringLiteral("Der Kontoauszug nennt keinen Anfangssaldo.");
  l << QStringLiteral("Summe der %1 Umsätze im Buchungsjahr: %2").arg(a.imJahr).arg(geldText(a.summe)) +
           summenZusatz(a);
  if (const QString gebucht = gebuchtText(a); !gebucht.isEmpty()) l << gebucht;
  if (a.ende) {
    QString e = QStringLiteral("Endsaldo laut Auszug (%1): %2").arg(formatDatum(a.ende->datum), geldText(a.ende->betrag.roh()));
    // The file's own sum check is shown only when both balances are present.
    if (a.anfang)
      e += QStringLiteral(" – Anfangssaldo + Umsätze: %1 – %2")
               .arg(geldText(a.anfang->betrag.roh() + a.summe), stimmt(a.ende->betrag.roh(), a.anfang->betrag.roh() + a.summe));
    l << e;
    l << QStringLiteral("Saldo des Finanzkontos am %1 nach dem Buchen der markierten Zeilen: %2 – %3")
             .arg(formatDatum(a.ende->datum), geldText(a.kontoEnde), stimmt(a.ende->betrag.roh(), a.kontoEnde));
  } else {
    l << QStringLiteral("Der Kontoauszug nennt keinen Endsaldo; ein Abgleich mit dem Finanzkonto ist nicht möglich.");
  }
  for (const QString& f : a.eigenFehler) l << f;
  return l;
}

QString saldoVergleich(TForm_DataCon& dc, const std::optional<Saldo>& endsaldo, int konto) {
  // Nothing to compare without a dated closing balance, and nothing to report when the balances
  // agree.
  if (!endsaldo || !endsaldo->datum.isValid()) return {};
  if (konto == 0) konto = dc.IntegerAktFinKto;
  // In whole ten-thousandths: a balance at the edge of the money range must not overflow here.
  const qint64 saldo = saldoAm(dc, konto, endsaldo->datum).roh();
  if (saldo == endsaldo->betrag.roh()) return {};
  return QStringLiteral("Der Endsaldo des Kontoauszugs vom %1 beträgt %2.\rDer Saldo des Finanzkontos %3 an diesem "
                        "Tag beträgt %4.\r\rDifferenz: %5")
      .arg(formatDatum(endsaldo->datum), geldText(endsaldo->betrag.roh()))
      .arg(konto)
      .arg(geldText(saldo), geldText(endsaldo->betrag.roh() - saldo));
}

// Works in two passes. First every marked, unbooked row is checked and turned into an entry, and
// the first failure returns with nothing written. Then all entries are booked in one transaction,
// each followed by its QELZV_IMPORT_ZEILEN row. r.zeilen lists the booked rows' indices into
// `posten`.
Buchungsergebnis markierteZeilenBuchen(TForm_DataCon& dc, int konto, const QString& datei,
                                       const QList<Importposten>& posten, const std::optional<Saldo>& endsaldo,
                                       const std::optional<Auszugsbeleg>& beleg, const QString& verknuepfen) {
  Buchungsergebnis r;
  const AufKonto auf(dc, konto);
  // Read back after the switch, so from here on 0 means the current account.
  konto = dc.IntegerAktFinKto;
  // Every checked row is checked before the first is written.
  const QList<KontoZeile> konten = GegenkontenLesen(dc);
  QList<std::tuple<int, const Importposten*, Buchungseingabe>> eingaben;
  // A checked row without number (a repeated line booked anyway) goes on after the highest.
  int weiter = naechsterBeleg(dc, konto);
  for (const Importposten& p : posten)
    if (!p.gebucht) weiter = std::max(weiter, p.beleg.toInt() + 1);
  const QSet<int> belegt = belegnummern(dc, konto);
  while (belegt.contains(weiter)) ++weiter;
  for (int i = 0; i < posten.size(); ++i) {
    const Importposten& p = posten[i];
    if (!p.markiert || p.gebucht) continue;
    const QString wo = QStringLiteral("Zeile %1 (%2, %3 €): ")
                           .arg(i + 1)
                           .arg(formatDatum(p.zeile.buchungstag), formatZahl(p.zeile.betrag.toDouble()));
    // Returns r carrying the row's position and reason; the caller's return leaves the loop at the
    // first failure.
    auto abgelehnt = [&](const QString& grund) {
      r.fehler = wo + grund + QStringLiteral("\r\rEs wurde nichts gebucht.");
      return r;
    };
    if (!p.sperre.isEmpty()) return abgelehnt(p.sperre);
    if (p.duplikatart != Duplikatart::Keins && !p.duplikatBestaetigt)
      return abgelehnt(QStringLiteral("ist als Duplikat markiert (%1).").arg(p.duplikat));
    // Checked again against the current year's limits, apart from sperre.
    if (p.zeile.buchungstag < dc.WirtschaftsJahresbegin || p.zeile.buchungstag > dc.WirtschaftsJahresende)
      return abgelehnt(QStringLiteral("liegt nicht im Buchungsjahr"));
    const QString kf = gegenkontoFehler(dc, konten, p.gegenkonto);
    if (!kf.isEmpty()) return abgelehnt(kf);
    const QString af = anteilePruefen(p.anteile, dc.BooelanVierBereiche, p.gegenkonto);
    if (!af.isEmpty()) return abgelehnt(af);
    Buchungseingabe e;
    // A row's own number is used as given; only an empty one takes `weiter`, which then moves on.
    e.beleg = p.beleg.trimmed().isEmpty() ? QString::number(weiter++) : p.beleg.trimmed();
    e.datum = formatDatum(p.zeile.buchungstag);
    e.betrag = betragFeld(p.zeile.betrag);
    e.gegenkonto = QString::number(p.gegenkonto);
    e.kontenbezeichnung = kontoIn(konten, p.gegenkonto)->KONTENBEZEICHNUNG;
    e.bemerkung = limitToCp1252(p.bemerkung, tabellen::BemerkungBreite);
    for (int b = 0; b < 4; ++b) e.anteile[b] = QString::number(p.anteile[b]);
    // The same check the entry form runs; only its first paragraph becomes the reason.
    const Pruefergebnis pr = BuchungPruefenMitFeld(e, dc.BooelanVierBereiche);
    if (!pr.meldung.isEmpty()) return abgelehnt(pr.meldung.section(QStringLiteral("\r\r"), 0, 0));
    eingaben << std::tuple{i, &p, e};
  }
  if (eingaben.isEmpty()) {
    r.fehler = QStringLiteral("Es ist keine Zeile zum Buchen markiert.");
    return r;
  }

  // Saved so that a failed transaction can put the booking fields back.
  const double saldoVorher = dc.FloatVevOvTot;
  const int belegVorher = dc.IntegerLetzteBelegnummer;
  const QDate datumVorher = dc.DateLetztesBuchungsdatum;
  const QString statusVorher = dc.StringVerarbeitungsStatus;
  dc.StringVerarbeitungsStatus = QStringLiteral("neu");  // never replaces a booking being changed
  SQLite::Database& db = dc.db();
  QList<belege::Belegdatei> belegdateien;
  // The same document list goes to every booking call.
  if (beleg) belegdateien << belege::Belegdatei{beleg->name, beleg->inhalt};
  try {
    Transaktion t(db);
    // Each booking checks the running balance it makes; it starts from the account as stored.
    dc.FloatVevOvTot = kontosaldo(dc, konto).toDouble();
    // One key is read inside the transaction and counted up for each row.
    qint64 schluessel = naechsterSchluessel(db, "QELZV_IMPORT_ZEILEN");
    SQLite::Statement ins(db,
                          "INSERT INTO QELZV_IMPORT_ZEILEN (SCHLUESSEL, VEREINSNUMMER, JAHR, FINANZKONTONUMMER, DATEI, "
                          "REFERENZ, HASH, BUCHUNGSSCHLUESSEL, DATUM, BETRAG, IBAN, NAME, GEGENKONTONUMMER, I_ANTEIL, "
                          "W_ANTEIL, Z_ANTEIL, V_ANTEIL, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string heute = s(datumDb(dc.uhr().heute())), jetzt = s(zeitDb(dc.uhr().jetzt()));
    QList<int> zeilen;
    for (const auto& [i, p, e] : eingaben) {
      const qint64 buchung = belege::buchenMitBelegen(dc, e, belegdateien);
      ins.reset();
      ins.bind(1, static_cast<int64_t>(schluessel++));
      ins.bind(2, s(dc.StringAktVereinsNummer));
      ins.bind(3, dc.IntegerAktJahr);
      ins.bind(4, konto);
      // Only the last 260 characters of the file name are stored.
      ins.bind(5, s(datei.right(260)));
      // A missing reference is stored as NULL, not as an empty text.
      if (p->zeile.referenz.isEmpty()) ins.bind(6);
      else ins.bind(6, s(p->zeile.referenz));
      // Later imports compare this stored hash for lines without a reference.
      ins.bind(7, s(p->hash.isEmpty() ? zeilenHash(p->zeile) : p->hash));
      ins.bind(8, static_cast<int64_t>(buchung));
      ins.bind(9, s(datumDb(p->zeile.buchungstag)));
      ins.bind(10, static_cast<int64_t>(p->zeile.betrag.roh()));
      ins.bind(11, s(p->zeile.iban));
      ins.bind(12, s(p->zeile.name.left(140)));
      ins.bind(13, p->gegenkonto);
      for (int b = 0; b < 4; ++b) ins.bind(14 + b, p->anteile[b]);
      ins.bind(18, s(dc.StringBenutzerName));
      ins.bind(19, heute);
      ins.bind(20, jetzt);
      ins.exec();
      zeilen << i;
    }
    // Written before the commit, after every row has been booked.
    if (!verknuepfen.isEmpty()) kontoIbanSpeichern(dc, konto, verknuepfen);
    t.commit();
    r.zeilen = zeilen;
    r.gebucht = int(zeilen.size());
  } catch (const std::exception& ex) {
    // Restores the four fields the booking path moved; AufKonto puts the account back when it was
    // switched.
    dc.FloatVevOvTot = saldoVorher;
    dc.IntegerLetzteBelegnummer = belegVorher;
    dc.DateLetztesBuchungsdatum = datumVorher;
    dc.StringVerarbeitungsStatus = statusVorher;
    r.fehler = QStringLiteral("Die Zeilen konnten nicht gebucht werden: %1\r\rEs wurde nichts gebucht.")
                   .arg(QString::fromUtf8(ex.what()));
    return r;
  }
  // After success the status is restored, while balance, last voucher and date keep the values the
  // bookings set.
  dc.StringVerarbeitungsStatus = statusVorher;
  // Booked is booked: a failure from here on is reported beside the rows, never as "nothing".
  try {
    r.saldoHinweis = saldoVergleich(dc, endsaldo, konto);
  } catch (const std::exception& ex) {
    r.saldoHinweis = QStringLiteral("Der Endsaldo konnte nicht verglichen werden: %1").arg(QString::fromUtf8(ex.what()));
  }
  return r;
}

}  // namespace zv::import
