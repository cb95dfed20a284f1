/*
 * Holds the booking logic behind the booking form of one financial account. It keeps the list sort
 * orders and splits amounts over the club spheres, and it checks and normalises the entry fields.
 * It writes, changes, reverses, deletes and locks rows of QELZV_BUCHUNGEN, and it reads the
 * account's list. All state is shared through TForm_DataCon: club, year, current account, the
 * in-memory running balance, and the last receipt number and date. Each write runs inside a
 * Transaktion together with a kontoliste::Aenderung that records the touched keys. After the rows
 * change, the running balances of every affected account are checked, so an overflow throws before
 * the commit happens.
 */
#include "bookings/Buchungen.h"
#include "steuer/Ruecklagen.h"

#include "accounts/Eroeffnung.h"
#include "belege/Belege.h"
#include "bookings/Kontoliste.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "zuwendungen/Buchungsfolgen.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace zv {

// --- sort orders

const QList<Sortierung>& sortierungen() {
  // These strings are pasted straight into ORDER BY clauses. Index 0 sorts by receipt number, 1 by
  // date and 2 by entry order, and gueltigeSortierung lets only these exact strings through.
  static const QList<Sortierung> s = {
      {QStringLiteral("BELEGNUMMER, DATUM, SCHLUESSEL"), QStringLiteral("Buchungen sortiert nach Belegnummer")},
      {QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL"), QStringLiteral("Buchungen sortiert nach Buchungsdatum")},
      {QStringLiteral("SCHLUESSEL"), QStringLiteral("Buchungen sortiert nach Erfassungsreihenfolge")}};
  return s;
}

QString gueltigeSortierung(const QString& StringAktSort) {
  for (const Sortierung& s : sortierungen())
    if (s.sql == StringAktSort) return s.sql;
  // Any unknown or empty sort order falls back to date order.
  return sortierungen()[1].sql;
}

QString kontoSortierung(const QString& StringAktSort) {
  // The opening booking, on counter account 999, always heads the list, whatever the chosen order.
  return QStringLiteral("CASE WHEN GEGENKONTONUMMER = 999 THEN 0 ELSE 1 END, ") + gueltigeSortierung(StringAktSort);
}

QString sortierungTitel(const QString& StringAktSort) {
  for (const Sortierung& s : sortierungen())
    if (s.sql == gueltigeSortierung(StringAktSort)) return s.titel;
  return {};
}

// --- split

namespace {
// The share is a whole percent, and the result is rounded to cents: 12.34 at 33 gives
// nearbyint(407.22) = 407, which is 4.07.
double teil(double betrag, int anteil) { return std::nearbyint(betrag * anteil) / 100.0; }
}  // namespace

// The spheres other than Ideell and Wirtschaftlich get 0 unless four spheres are in use. With
// rest, the rounding difference goes to the first non-zero of Ideell, Vermoegen and Zweck, and
// Wirtschaftlich never takes it. Example: 0.10 split Ideell 33, Wirtschaftlich 33, Zweck 34 gives
// 0.03 for each sphere, leaving a rest of 0.01, so Ideell ends at 0.04.
Bereichsbetraege bereichsbetraege(double betrag, const Anteile& anteile, bool vierBereiche, bool rest) {
  Bereichsbetraege b;
  for (int i = 0; i < 4; ++i)
    b[i] = (vierBereiche || i == Ideell || i == Wirtschaftlich) ? Geld::ausDouble(teil(betrag, anteile[i])) : Geld();
  if (rest) {
    const Geld r = Geld::ausDouble(betrag) - b[0] - b[1] - b[2] - b[3];
    if (r != Geld()) {
      if (b[Ideell] != Geld()) b[Ideell] = b[Ideell] + r;
      else if (b[Vermoegen] != Geld()) b[Vermoegen] = b[Vermoegen] + r;
      else if (b[Zweck] != Geld()) b[Zweck] = b[Zweck] + r;
    }
  }
  return b;
}

// This is the display counterpart of bereichsbetraege: unreadable texts count as 0, and all four
// spheres are always computed. A positive sum other than 100 shows what is left to distribute, so
// 60 shows "40 %" and 130 shows "-30 %". Only a sum of exactly 100 places the rounding rest.
Verteilungsanzeige AnteilAktualisieren(const QString& betragText, const std::array<QString, 4>& anteilTexte) {
  Verteilungsanzeige a;
  const double betrag = parseZahl(betragText).value_or(0.0);
  double summe = 0;
  std::array<double, 4> teile{};
  for (int i = 0; i < 4; ++i) {
    const double anteil = parseZahl(anteilTexte[i]).value_or(0.0);
    summe += anteil;
    teile[i] = std::nearbyint(betrag * anteil) / 100.0;
    a.betraege[i] = formatBetrag(teile[i]);
  }
  if (summe > 0 && summe != 100)
    a.nochZuVerteilen = QStringLiteral("Noch zu verteilen: %1 %").arg(std::nearbyint(100 - summe), 0, 'f', 0);
  if (summe == 100) {
    const double rest = rundeCent(betrag - teile[0] - teile[1] - teile[2] - teile[3]);
    if (rest != 0) {
      for (int i : {int(Ideell), int(Vermoegen), int(Zweck)}) {
        if (teile[i] != 0) {
          a.betraege[i] = kurzeZahl(teile[i] + rest);
          break;
        }
      }
    }
  }
  return a;
}

// --- entry fields

FeldErgebnis belegVerlassen(const QString& text) {
  // An empty field stays empty and raises no message.
  if (text.isEmpty()) return {text, {}};
  bool ok = false;
  const int n = text.toInt(&ok);
  // Text that is not a number is replaced by "0" and raises the warning. A negative number is made
  // positive, and the range named in the message is not enforced here.
  if (!ok)
    return {QStringLiteral("0"), QStringLiteral("Achtung: In diesem Feld können Sie nur Zahlen eingeben, die zwischen "
                                                "zwischen 1 und 999.999 liegen.")};
  return {QString::number(std::abs(n)), {}};
}

// The arrow keys step the receipt number up or down; unreadable text is left as it is.
QString belegPfeil(const QString& text, int schritt) {
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? QString::number(n + schritt) : text;
}

// On entering the field, "26.08.2024" is shown as "2608" for editing. Shorter texts, and texts
// without a dot in third place, are returned unchanged.
QString datumEintreten(const QString& text) {
  return text.size() >= 5 && text[2] == QLatin1Char('.') ? text.mid(0, 2) + text.mid(3, 2) : text;
}

namespace {
const QString Datumsmeldung = QStringLiteral(
    "Achtung, das Programm erleichtert für Sie die Datumseingabe.\r\rAls Datum müssen Sie zwei Zahlen für den Tag und "
    "zwei Zahlen für den Monat eingeben und danach ins nächste Feld springen (Tab- oder Entertaste drücken, bzw. mit "
    "der Maus auf eine anderes Feld oder einen Button klicken). \r\rBeispiel: 0504 für den 5. April oder 0811 für den "
    "8. November\r\rDas Programm fügt automatisch das Jahr hinzu und konvertiert diese Angabe dann in ein "
    "vollständiges Datum.");
}  // namespace

// The first four characters are read as ddMM in the given year. The step may cross month and year
// ends, so "3112" + 1 shows "0101". An impossible date such as "3102" empties the field and shows
// the help message.
FeldErgebnis datumPfeil(const QString& text, int schritt, int jahr) {
  if (text.isEmpty()) return {text, {}};
  bool okTag = false, okMonat = false;
  const int tag = text.mid(0, 2).toInt(&okTag);
  const int monat = text.mid(2, 2).toInt(&okMonat);
  const QDate d(jahr, monat, tag);
  if (!okTag || !okMonat || !d.isValid()) return {QString(), Datumsmeldung};
  return {d.addDays(schritt).toString(QStringLiteral("ddMM")), {}};
}

// Up to four characters are completed by DatumErmittlen. A longer text goes first through
// parseDatum and then through the eight-digit ddMMyyyy form, so "26082024" becomes 26.08.2024, but
// only within the fiscal year.
FeldErgebnis datumVerlassen(const TForm_DataCon& dc, const QString& text) {
  if (text.isEmpty()) return {text, {}};
  QString t = text.trimmed();
  // "2608." is day and month with the dot the keypad habit adds; a full date has more digits.
  static const QRegularExpression tagMonatPunkt(QStringLiteral("^\\d{4}\\.$"));
  if (tagMonatPunkt.match(t).hasMatch()) t.chop(1);
  if (t.size() <= 4) {
    const QDate d = DatumErmittlen(dc, t.mid(0, 2), t.mid(2, 2));
    if (d == KeinDatum) return {QString(), Datumsmeldung};
    return {formatDatum(d), {}};
  }
  // A full date is taken as typed, but only inside the fiscal year; a typed year is
  // never replaced by another one.
  static const QRegularExpression ziffern(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
  std::optional<QDate> d = parseDatum(t);
  if (const auto m = ziffern.match(t); !d && m.hasMatch()) {
    const QDate z(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (z.isValid()) d = z;
  }
  if (!d || *d < dc.WirtschaftsJahresbegin || *d > dc.WirtschaftsJahresende) return {QString(), Datumsmeldung};
  return {formatDatum(*d), {}};
}

// Every point becomes a comma, and a trailing minus moves to the front, so "12.50-" is parsed as
// "-12,50".
std::optional<double> betragLesen(const QString& text) {
  QString t = text.trimmed();
  // The point of the numeric keypad stands for the decimal comma.
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  if (t.endsWith(QLatin1Char('-'))) t = QLatin1Char('-') + t.chopped(1);
  return parseZahl(t);
}

FeldErgebnis betragVerlassen(const QString& text) {
  if (text.isEmpty()) return {text, {}};
  const auto wert = betragLesen(text);
  if (!wert) return {QStringLiteral("0"), QStringLiteral("Achtung: In diesem Feld können Sie nur Zahlen eingeben.")};
  // An amount beyond the money range empties the field to "0" and shows the range message.
  // Otherwise the amount is shown rounded to two decimals.
  if (!betragImBereich(rundeCent(*wert))) return {QStringLiteral("0"), QString::fromUtf8(GeldGrenzeMeldung)};
  return {formatZahl(rundeCent(*wert), 2, false), {}};
}

// Only the sign decides which kind is shown. An amount that rounds to zero cents, or unreadable
// text, gives no kind at all.
QString betragArt(const QString& betrag) {
  const std::optional<double> wert = betragLesen(betrag);
  if (!wert || rundeCent(*wert) == 0) return {};
  return *wert > 0 ? QStringLiteral("Einnahme") : QStringLiteral("Ausgabe");
}

// Each bad field is reset to "0" in the caller's array and adds its own message, so up to four
// messages can come back. The sum of the shares is not checked here.
QStringList anteileVerlassen(std::array<QString, 4>& anteilTexte) {
  QStringList meldungen;
  for (int i : {int(Ideell), int(Wirtschaftlich), int(Vermoegen), int(Zweck)}) {
    bool ok = false;
    const int n = anteilTexte[i].toInt(&ok);
    if (!ok) {
      meldungen << QStringLiteral("Sie haben einen falschen Betrag eingegeben. Es können nur ganze Zahlen (ohne Komma) "
                                  "mit einem Wert zwischen 0 und 100 eingetragen werden.");
      anteilTexte[i] = QStringLiteral("0");
    } else if (n < 0 || n > 100) {
      meldungen << QStringLiteral(
          "Sie haben einen falschen Betrag eingegeben. Der Betrag muss zwischen 0 und 100 liegen.");
      anteilTexte[i] = QStringLiteral("0");
    }
  }
  return meldungen;
}

// An unknown sphere code keeps the shares the form already had.
Anteile anteilVorschlag(const QString& bereich, const Anteile& bisher) {
  if (bereich == QLatin1String("W")) return {0, 100, 0, 0};
  if (bereich == QLatin1String("I")) return {100, 0, 0, 0};
  if (bereich == QLatin1String("Z")) return {0, 0, 100, 0};
  if (bereich == QLatin1String("V")) return {0, 0, 0, 100};
  if (bereich == QLatin1String("F")) return {0, 0, 0, 0};
  return bisher;
}

// Only the last three characters count, so "12345" is checked as "345". Every refusal goes through
// frage, which clears the field to "0", drops the name and sets the question. The checks run in
// order: not a number, the open account itself, not yet opened (with beiNeinZurueck set), unknown,
// and 999. When several rows share a number, the last one found wins.
GegenkontoPruefung gegenkontoPruefen(const TForm_DataCon& dc, const QString& eingabe, const QList<KontoZeile>& konten) {
  GegenkontoPruefung p;
  const QString text = eingabe.size() > 3 ? eingabe.right(3) : eingabe;
  p.feldtext = text;
  auto frage = [&](const QString& f) {
    p.frage = f;
    p.feldtext = QStringLiteral("0");
    p.bezeichnung.clear();
    return p;
  };
  bool ok = false;
  const int nummer = text.toInt(&ok);
  if (!ok)
    return frage(QLatin1Char('"') + text +
                 QStringLiteral("\" ist kein gültiges Konto. \r\rWollen Sie das Gegenkonto aus einer Liste auswählen?"));
  if (nummer == dc.IntegerAktFinKto)
    return frage(QStringLiteral("Sie können auf dieses Konto keine Buchung durchführen, da es sich um das aktuell "
                                "geöffnete Finanzkonto handelt. \r\rWollen Sie das Gegenkonto aus einer Liste "
                                "auswählen?"));
  const KontoZeile* gefunden = nullptr;
  for (const KontoZeile& k : konten)
    if (k.KONTONUMMER == nummer) gefunden = &k;
  if (gefunden && gefunden->STATUS == QStringLiteral("nicht eröffnet")) {
    p.beiNeinZurueck = true;
    return frage(QLatin1Char('"') + text +
                 QStringLiteral("\" ist ein Finanzkonto welches noch nicht eröffnet ist.\r\rWollen Sie das Gegenkonto "
                                "aus einer Liste auswählen ? \r\rIn dieser Liste können Sie das gewünschte Finanzkonto "
                                "ggf. auch eröffnen."));
  }
  if (!gefunden && nummer != 0)
    return frage(QLatin1Char('"') + text +
                 QStringLiteral("\" ist kein gültiges Konto.\r\rWollen Sie das Gegenkonto aus einer Liste auswählen?"));
  if (nummer == 999)
    return frage(QStringLiteral(
        "Das Konto 999 kann nicht manuell bebucht werden.\r\rWollen Sie das Gegenkonto aus einer Liste auswählen?"));
  if (gefunden) {
    p.bezeichnung = gefunden->KONTENBEZEICHNUNG;
    p.bereich = gefunden->VEREINSBEREICH_KURZ;
  }
  p.angenommen = true;
  return p;
}

// --- saving

namespace {
// Unreadable share text counts as 0.
int anteil(const QString& text) { return text.toInt(); }

// The live balance of a financial account without one row (0: none), refused beyond the money range.
Geld kontosumme(TForm_DataCon& dc, int konto, qint64 ohneSchluessel) {
  SQLite::Statement q(dc.db(),
                      "SELECT COALESCE(SUM(BETRAG), 0) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL AND SCHLUESSEL <> ?");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  q.bind(3, konto);
  q.bind(4, static_cast<int64_t>(ohneSchluessel));
  q.executeStep();
  // SQLite's integer sum fails loudly on overflow; a stored sum beyond the range is refused here.
  return Geld::ausRoh(0) + Geld::ausRoh(q.getColumn(0).getInt64());
}
}  // namespace

Geld kontosaldo(TForm_DataCon& dc, int konto) { return kontosumme(dc, konto, 0); }

// The sum is thrown away. The call is made only so that the Geld addition refuses a balance plus
// change that would leave the money range.
void kontosaldoPruefen(TForm_DataCon& dc, int konto, Geld aenderung, qint64 ohneSchluessel) {
  (void)(kontosumme(dc, konto, ohneSchluessel) + aenderung);
}

SaldoUeberlauf::SaldoUeberlauf(int konto)
    : std::range_error(QStringLiteral("Mit dieser Änderung würde der laufende Saldo des Finanzkontos %1 in der "
                                      "Buchungsliste die Grenze von 9.999.999.999,99 € überschreiten. Die Änderung "
                                      "wurde nicht gespeichert.")
                           .arg(konto)
                           .toStdString()) {}

// A cheap bound comes first; only when it fails are the running sums of the account checked row by
// row. Example: receipts of 8 billion € and outgoings of 3 billion € return at once. Receipts of
// 12 billion € make every running sum in each of the three sort orders be checked. The first sum
// out of range throws SaldoUeberlauf.
void laufendeSaldenPruefen(TForm_DataCon& dc, int konto) {
  SQLite::Database& db = dc.db();
  const std::string wo =
      " FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?1 AND JAHR = ?2 AND FINANZKONTONUMMER = ?3 AND STORNOSCHLUESSEL "
      "IS NULL";
  const auto binden = [&](SQLite::Statement& q) {
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    q.bind(3, konto);
  };
  // Whatever the order, a running balance lies between minus all outgoings and all receipts:
  // within the range there, no order needs to be looked at. Each sum reads its half of the
  // amounts straight from the index (the same rows and values as SUM(MAX(BETRAG, 0)) and
  // SUM(MIN(BETRAG, 0)) over all rows, at half the cost).
  {
    SQLite::Statement q(db, "SELECT (SELECT COALESCE(SUM(BETRAG), 0)" + wo + " AND BETRAG > 0), (SELECT COALESCE(SUM(BETRAG), 0)" +
                                wo + " AND BETRAG < 0)");
    binden(q);
    q.executeStep();
    if (q.getColumn(0).getInt64() <= Geld::MaxRoh && q.getColumn(1).getInt64() >= -Geld::MaxRoh) return;
  }
  std::string spalten;
  for (const Sortierung& s : sortierungen())
    spalten += std::string(spalten.empty() ? "" : ", ") + "SUM(BETRAG) OVER (ORDER BY " +
               kontoSortierung(s.sql).toStdString() + " ROWS UNBOUNDED PRECEDING)";
  SQLite::Statement q(db, "SELECT " + spalten + wo);
  binden(q);
  while (q.executeStep())
    for (int i = 0; i < q.getColumnCount(); ++i)
      if (const qint64 s = q.getColumn(i).getInt64(); s > Geld::MaxRoh || s < -Geld::MaxRoh) throw SaldoUeberlauf(konto);
}

// Only the message is returned here; the field to focus is dropped.
QString BuchungPruefen(const Buchungseingabe& e, bool vierBereiche) {
  return BuchungPruefenMitFeld(e, vierBereiche).meldung;
}

// The order of the checks decides which field is reported first. The shares are checked only for
// counter accounts of 200 and above, because a transfer carries no split. The shares must add up
// to exactly 100: over all four spheres when four are in use, otherwise Ideell plus
// Wirtschaftlich, so 60 + 30 is refused. Unreadable shares count as 0.
Pruefergebnis BuchungPruefenMitFeld(const Buchungseingabe& e, bool vierBereiche) {
  // The values are compared, not the texts: leaving a field turns "0" into "0,00".
  bool ok = false;
  // Both "0" and "abc" are refused, and surrounding spaces are ignored.
  if (e.beleg.trimmed().toInt(&ok) == 0 || !ok)
    return {QStringLiteral("Die eingegebene Belegnummer ist falsch.") + Belegmeldungsende, Eingabefeld::Beleg};
  if (e.datum.isEmpty())
    return {QStringLiteral("Das eingegebene Buchungsdatum ist falsch.") + Belegmeldungsende, Eingabefeld::Datum};
  const std::optional<double> betrag = betragLesen(e.betrag);
  if (!betrag || rundeCent(*betrag) == 0)
    return {QStringLiteral("Der eingegebene Betrag ist falsch.") + Belegmeldungsende, Eingabefeld::Betrag};
  if (!betragImBereich(rundeCent(*betrag))) return {QString::fromUtf8(GeldGrenzeMeldung), Eingabefeld::Betrag};
  if (e.gegenkonto.trimmed().toInt(&ok) == 0 || !ok)
    return {QStringLiteral("Das eingegebene Gegenkonto ist falsch.") + Belegmeldungsende, Eingabefeld::Gegenkonto};
  if (e.gegenkonto.toInt() >= 200) {
    const QString ende = QStringLiteral(
        "\r\rBitte korrigieren Sie Ihre Eingabe vor der Verbuchung oder brechen Sie den Buchungsvorgang durch einen "
        "Klick auf den Button \"Erfassung beenden\" ab.");
    const int iw = anteil(e.anteile[Ideell]) + anteil(e.anteile[Wirtschaftlich]);
    if (vierBereiche && iw + anteil(e.anteile[Zweck]) + anteil(e.anteile[Vermoegen]) != 100)
      return {QStringLiteral("Die Summer der Prozentanteile in den vier Vereinsbereichen ergibt nicht 100.") + ende,
              Eingabefeld::Anteil};
    if (!vierBereiche && iw != 100)
      return {QStringLiteral("Die Summer der Prozentanteile in den zwei Vereinsbereichen ergibt nicht 100.") + ende,
              Eingabefeld::Anteil};
  }
  return {};
}

namespace {

// The club, the year and the value are bound as parameters 1 to 3, so sql must use exactly these
// three placeholders in this order.
void loeschen(SQLite::Database& db, const char* sql, const TForm_DataCon& dc, qint64 wert) {
  SQLite::Statement q(db, sql);
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  q.bind(3, static_cast<int64_t>(wert));
  q.exec();
}

// An unlocked booking goes without trace; a transfer takes its partner with it.
void ohneSpurEntfernen(TForm_DataCon& dc, const BuchungZeile& b) {
  // The delete by link removes both rows of a transfer. The delete by key then removes the row
  // itself when it has no link.
  SQLite::Database& db = dc.db();
  // A link of 0 or none would match every non-transfer booking of the year.
  if (b.FINGEGENKTO.value_or(0) > 0)
    loeschen(db, "DELETE FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND FINGEGENKTO = ?", dc,
             *b.FINGEGENKTO);
  loeschen(db, "DELETE FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND SCHLUESSEL = ?", dc, b.SCHLUESSEL);
}

}  // namespace

// Parses and checks the input, rereads the accounts of the club-year, and saves the three dc
// fields that the catch restores. Changing an existing booking first cancels its donation
// confirmations. A locked old booking is then reversed, while an unlocked one is removed without
// trace. A counter account below 200 makes the booking a transfer: a second row on the counter
// account carries the negated amount, and both rows are linked by the key of the main row. Returns
// the key of the main row.
qint64 BuchungSchreiben(TForm_DataCon& dc, const Buchungseingabe& e) {
  SQLite::Database& db = dc.db();
  const std::optional<double> gelesen = betragLesen(e.betrag);
  const auto datum = parseDatum(e.datum);
  bool okBeleg = false, okKonto = false;
  const int beleg = e.beleg.toInt(&okBeleg);
  const int gegenkonto = e.gegenkonto.toInt(&okKonto);
  if (!gelesen || !datum || !okBeleg || !okKonto)
    throw std::invalid_argument("Die Eingaben der Buchung sind nicht lesbar.");
  const double betrag = rundeCent(*gelesen);
  if (!betragImBereich(betrag)) throw GeldUeberlauf();
  // The club-year on screen decides, not what an earlier club left in the state.
  VereinsjahrKontenLesen(dc);
  const double saldoVorher = dc.FloatVevOvTot;
  const int belegVorher = dc.IntegerLetzteBelegnummer;
  const QDate datumVorher = dc.DateLetztesBuchungsdatum;

  try {
    kontoliste::Aenderung aenderung(dc);
    Transaktion t(db);
    std::optional<BuchungZeile> geaendert;
    QList<belege::Beleg> belegeAlt;
    QString herkunft;
    if (dc.StringVerarbeitungsStatus == QStringLiteral("ändern")) {
      const BuchungZeile alt = buchungLesen(dc, dc.IntegerAenderungsschluesselMerker);
      geaendert = alt;
      // A transfer's partner goes with it under a key not read here.
      if (alt.FINGEGENKTO.value_or(0) > 0) aenderung.unbekannt();
      aenderung.schluessel(alt.SCHLUESSEL);
      belegeAlt = belege::belegeDerBuchung(dc, alt.SCHLUESSEL);
      // A receipt of the old booking no longer matches it.
      herkunft = zuwendungen::bestaetigungenAufheben(dc, alt.SCHLUESSEL, zuwendungen::Buchungsvorgang::Aendern).value(0);
      if (alt.istFestgeschrieben()) Buchung_Stornieren(dc, alt.SCHLUESSEL);
      else ohneSpurEntfernen(dc, alt);
    }
    // The in-memory counter and date move on for the next entry and are rolled back by the catch
    // if anything later throws.
    ++dc.IntegerLetzteBelegnummer;
    dc.DateLetztesBuchungsdatum = *datum;

    BuchungZeile b = dc.neueBuchung();
    b.BELEGNUMMER = beleg;
    b.DATUM = *datum;
    b.BETRAG = Geld::ausDouble(betrag);
    b.BEMERKUNG = e.bemerkung;
    b.FINANZKONTONUMMER = dc.IntegerAktFinKto;
    b.FINANZKONTO_BEZEICHNUNG = dc.StringAktFinKtoBez;
    b.GEGENKONTONUMMER = gegenkonto;
    b.GEGENKONTOBEZEICHNUNG = e.kontenbezeichnung;
    // A transfer keeps all shares at 0, so its sphere amounts are 0 as well.
    const bool umbuchung = gegenkonto < 200;
    Anteile anteile{};
    if (!umbuchung)
      for (int i = 0; i < 4; ++i) anteile[i] = (dc.BooelanVierBereiche || i < 2) ? anteil(e.anteile[i]) : 0;
    const Bereichsbetraege teile = bereichsbetraege(betrag, anteile, dc.BooelanVierBereiche);
    b.I_ANTEIL = float(anteile[Ideell]);
    b.W_ANTEIL = float(anteile[Wirtschaftlich]);
    b.Z_ANTEIL = float(anteile[Zweck]);
    b.V_ANTEIL = float(anteile[Vermoegen]);
    b.I_BETRAG = teile[Ideell];
    b.W_BETRAG = teile[Wirtschaftlich];
    b.Z_BETRAG = teile[Zweck];
    b.V_BETRAG = teile[Vermoegen];
    // The running balance in memory grows by the new amount and is stored on the row as TOT_LINE.
    dc.FloatVevOvTot += b.BETRAG.toDouble();
    b.TOT_LINE = Geld::ausDouble(dc.FloatVevOvTot);
    QList<BuchungZeile> zeilen{b};
    if (umbuchung) {
      // zeilen[0] is a copy, so b itself keeps no link, while both stored rows carry b's key as
      // FINGEGENKTO.
      zeilen[0].FINGEGENKTO = b.SCHLUESSEL;
      BuchungZeile s = dc.neueBuchung();
      s.FINGEGENKTO = b.SCHLUESSEL;
      s.BELEGNUMMER = beleg;
      s.DATUM = *datum;
      s.BEMERKUNG = e.bemerkung;
      s.BETRAG = -b.BETRAG;
      s.FINANZKONTONUMMER = gegenkonto;
      s.FINANZKONTO_BEZEICHNUNG = e.kontenbezeichnung;
      s.GEGENKONTONUMMER = dc.IntegerAktFinKto;
      s.GEGENKONTOBEZEICHNUNG = dc.StringAktFinKtoBez;
      zeilen << s;
    }
    // The current account's new balance was checked above as TOT_LINE; the partner of a
    // transfer has no running balance in memory.
    if (umbuchung) kontosaldoPruefen(dc, gegenkonto, -b.BETRAG);
    tabellen::einfuegen(db, zeilen);
    // The running balances are checked after the insert and before the commit. A SaldoUeberlauf
    // thrown here leaves the transaction uncommitted, and the catch restores the dc fields.
    laufendeSaldenPruefen(dc, dc.IntegerAktFinKto);
    if (umbuchung) laufendeSaldenPruefen(dc, gegenkonto);
    if (geaendert) {
      // Receipts and donation assignments can move to the new key only after that key's row
      // exists.
      belege::aenderungUebernehmen(dc, *geaendert, belegeAlt, b.SCHLUESSEL);
      zuwendungen::zuordnungUebernehmen(dc, geaendert->SCHLUESSEL, b.SCHLUESSEL, herkunft);
    }
    // Every new key is reported to the list change, which is closed only after a successful
    // commit.
    for (const BuchungZeile& z : zeilen) aenderung.schluessel(z.SCHLUESSEL);
    t.commit();
    aenderung.abschliessen();
    return b.SCHLUESSEL;
  } catch (...) {
    dc.FloatVevOvTot = saldoVorher;
    dc.IntegerLetzteBelegnummer = belegVorher;
    dc.DateLetztesBuchungsdatum = datumVorher;
    throw;
  }
}

// --- change, reversal, deletion, locking

BuchungZeile buchungLesen(TForm_DataCon& dc, qint64 schluessel) {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?")
                                   .toStdString());
  q.bind(1, static_cast<int64_t>(schluessel));
  if (!q.executeStep()) throw std::runtime_error("Die Buchung wurde nicht gefunden.");
  return tabellen::buchungAus(q);
}

// Copies the descriptive fields and negates the amount. Shares and sphere amounts are carried only
// with mitAnteilen. The reversal is locked at once, with its own creation date and time from
// neueBuchung. Its STORNOSCHLUESSEL keeps it out of every query that reads live rows.
BuchungZeile Stornobuchung(TForm_DataCon& dc, const BuchungZeile& b, qint64 stornoschluessel, bool mitAnteilen) {
  BuchungZeile r = dc.neueBuchung();
  r.BELEGNUMMER = b.BELEGNUMMER;
  r.DATUM = b.DATUM;
  r.BEMERKUNG = b.BEMERKUNG;
  r.FINANZKONTONUMMER = b.FINANZKONTONUMMER;
  r.FINANZKONTO_BEZEICHNUNG = b.FINANZKONTO_BEZEICHNUNG;
  r.GEGENKONTONUMMER = b.GEGENKONTONUMMER;
  r.GEGENKONTOBEZEICHNUNG = b.GEGENKONTOBEZEICHNUNG;
  r.BETRAG = -b.BETRAG;
  if (mitAnteilen) {
    r.I_ANTEIL = b.I_ANTEIL;
    r.W_ANTEIL = b.W_ANTEIL;
    r.Z_ANTEIL = b.Z_ANTEIL;
    r.V_ANTEIL = b.V_ANTEIL;
    // The exact negation of the row, sphere by sphere, remainder included.
    r.I_BETRAG = -b.I_BETRAG;
    r.W_BETRAG = -b.W_BETRAG;
    r.Z_BETRAG = -b.Z_BETRAG;
    r.V_BETRAG = -b.V_BETRAG;
  }
  r.STORNOSCHLUESSEL = stornoschluessel;
  r.FESTGESCHRIEBEN_VON = dc.StringBenutzerName;
  r.FESTGESCHRIEBEN_DATUM = r.ANGELEGT_DATUM;
  r.FESTGESCHRIEBEN_ZEIT = r.ANGELEGT_ZEIT;
  return r;
}

namespace {
// Archives b and appends its reversal; `mitAnteilen` false: shares and sphere amounts 0.
void archivierenUndStornieren(TForm_DataCon& dc, BuchungZeile b, bool mitAnteilen) {
  // Setting STORNOSCHLUESSEL to the row's own key removes the original from the live sums. It is
  // updated before its reversal is appended.
  SQLite::Database& db = dc.db();
  const QDate heute = dc.uhr().heute();
  const QTime jetzt = dc.uhr().jetzt();
  b.STORNOSCHLUESSEL = b.SCHLUESSEL;
  b.GEAENDERT_VON = dc.StringBenutzerName;
  b.GEAENDERT_DATUM = heute;
  b.GEAENDERT_ZEIT = jetzt;
  tabellen::aktualisieren(db, b);

  tabellen::einfuegen(db, Stornobuchung(dc, b, b.SCHLUESSEL, mitAnteilen));
}
}  // namespace

// Reverses the booking with its shares. For a transfer, the partner is the first other live row
// that carries the same link, and it is reversed without shares. The running balances of both
// accounts are checked before the commit.
void Buchung_Stornieren(TForm_DataCon& dc, qint64 schluessel) {
  SQLite::Database& db = dc.db();
  kontoliste::Aenderung aenderung(dc);  // the reversals are never live rows
  aenderung.schluessel(schluessel);
  Transaktion t(db);
  const BuchungZeile b = buchungLesen(dc, schluessel);
  zuwendungen::bestaetigungenAufheben(dc, schluessel, zuwendungen::Buchungsvorgang::Stornieren);
  archivierenUndStornieren(dc, b, true);
  const qint64 g = b.FINGEGENKTO.value_or(0);
  if (g > 0) {
    aenderung.unbekannt();
    SQLite::Statement q(db, ("SELECT " + tabellen::buchungSpalten() +
                             QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                                            "SCHLUESSEL <> ? AND FINGEGENKTO = ? AND STORNOSCHLUESSEL IS NULL "
                                            "ORDER BY SCHLUESSEL"))
                                .toStdString());
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    q.bind(3, static_cast<int64_t>(schluessel));
    q.bind(4, static_cast<int64_t>(g));
    if (q.executeStep()) {
      const BuchungZeile p = tabellen::buchungAus(q);
      // The read statement is reset before rows of the same table are updated.
      q.reset();
      archivierenUndStornieren(dc, p, false);
      laufendeSaldenPruefen(dc, p.FINANZKONTONUMMER);
    }
  }
  laufendeSaldenPruefen(dc, b.FINANZKONTONUMMER);
  t.commit();
  aenderung.abschliessen();
}

// An opening booking may be deleted only while it is the only row on its account, reversed rows
// included, because the count also takes in the booking itself. Receipts and confirmations go
// first, and then the row itself, together with its partner for a transfer. After an opening
// booking is deleted, its account returns to "nicht eröffnet", and dc moves to the lowest opened
// account.
Loeschergebnis Buchung_Loeschen(TForm_DataCon& dc, qint64 schluessel) {
  SQLite::Database& db = dc.db();
  const BuchungZeile b = buchungLesen(dc, schluessel);
  kontoliste::Aenderung aenderung(dc);
  aenderung.schluessel(b.SCHLUESSEL);
  if (b.GEGENKONTONUMMER < 200) aenderung.unbekannt();  // the partner goes by its link
  Transaktion t(db);
  if (b.GEGENKONTONUMMER == 999) {
    SQLite::Statement q(db,
                        "SELECT count(*) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                        "FINANZKONTONUMMER = ?");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    q.bind(3, b.FINANZKONTONUMMER);
    q.executeStep();
    if (q.getColumn(0).getInt64() > 1) {
      dc.meldungen().info(QStringLiteral(
          "Diese Buchung kann nicht gelöscht werden.\r\rEröffnungsbuchungen können nur gelöscht werden, wenn sich "
          "keine anderen Buchungen auf dem Finanzkonto befinden.\r\rUm den Eröffnungsbestand zu ändern, wählen Sie "
          "die Eröffnungsbuchung im Rollbalken aus und klicken Sie auf den Button \"Buchung ändern\", bzw. \"Buchung "
          "stornieren\"."));
      return Loeschergebnis::Abgelehnt;
    }
  }
  belege::mitBuchungEntfernen(dc, b);
  zuwendungen::bestaetigungenAufheben(dc, b.SCHLUESSEL, zuwendungen::Buchungsvorgang::Loeschen);
  if (b.GEGENKONTONUMMER < 200) ohneSpurEntfernen(dc, b);
  else loeschen(db, "DELETE FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND SCHLUESSEL = ?", dc,
                b.SCHLUESSEL);
  laufendeSaldenPruefen(dc, b.FINANZKONTONUMMER);
  // For a transfer, the counter account is the financial account of the partner row.
  if (b.GEGENKONTONUMMER < 200) laufendeSaldenPruefen(dc, b.GEGENKONTONUMMER);

  Loeschergebnis ergebnis = Loeschergebnis::Geloescht;
  if (b.GEGENKONTONUMMER == 999) {
    SQLite::Statement s(db,
                        "UPDATE QELZV_KONTENPLAN_LIVE SET STATUS = 'nicht eröffnet' WHERE VEREINSNUMMER = ? AND "
                        "JAHR = ? AND KONTONUMMER = ?");
    s.bind(1, dc.StringAktVereinsNummer.toStdString());
    s.bind(2, dc.IntegerAktJahr);
    s.bind(3, b.FINANZKONTONUMMER);
    s.exec();
    SQLite::Statement q(db,
                        "SELECT KONTONUMMER FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                        "STATUS = 'eröffnet' ORDER BY KONTONUMMER");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    // Only the lowest opened account number is looked at; when it is below 100, no account counts
    // as open.
    if (q.executeStep() && q.getColumn(0).getInt() >= 100) {
      dc.IntegerAktFinKto = q.getColumn(0).getInt();
    } else {
      dc.IntegerAktFinKto = 0;
      ergebnis = Loeschergebnis::KeinKontoOffen;
    }
  }
  t.commit();
  aenderung.abschliessen();
  // The closing message comes only after the commit has succeeded.
  if (ergebnis == Loeschergebnis::KeinKontoOffen)
    dc.meldungen().info(QStringLiteral("Das Programm wird geschlossen, da kein weiteres Finanzkonto geöffnet ist. "
                                       "Bitte starten Sie das Programm erneut um weitere Finanzkonten zu öffnen."));
  return ergebnis;
}

// Locks every row of the club-year that has no lock name yet: NULL, and also the empty string
// through <= ''. An empty user name is replaced by "System". Returns the number of bookings locked
// by this statement; reserve entries are locked as well but are not counted.
int Daten_Festschreiben(TForm_DataCon& dc) {
  if (dc.StringBenutzerName.isEmpty()) dc.StringBenutzerName = QStringLiteral("System");
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  SQLite::Statement q(db,
                      "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = ?, FESTGESCHRIEBEN_DATUM = ?, "
                      "FESTGESCHRIEBEN_ZEIT = ? WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "(FESTGESCHRIEBEN_VON IS NULL OR FESTGESCHRIEBEN_VON <= '')");
  q.bind(1, dc.StringBenutzerName.toStdString());
  q.bind(2, datumDb(dc.uhr().heute()).toStdString());
  q.bind(3, zeitDb(dc.uhr().jetzt()).toStdString());
  q.bind(4, dc.StringAktVereinsNummer.toStdString());
  q.bind(5, dc.IntegerAktJahr);
  const int n = q.exec();
  steuer::bewegungenFestschreiben(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr);  // reserve entries alike
  t.commit();
  return n;
}

// --- the list

QString saldoText(double saldo) { return formatBetrag(saldo); }

namespace {


// Reads the live rows of the current account in list order. A non-empty zusatz adds one condition
// whose value is bound as text as parameter 4, so the callers cast it where a number is needed.
QList<BuchungZeile> listeLesen(TForm_DataCon& dc, const QString& zusatz = {}, const QString& wert = {}) {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() +
                                QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                                               "FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL") +
                                zusatz + QStringLiteral(" ORDER BY ") + kontoSortierung(dc.StringAktSort))
                                   .toStdString());
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  q.bind(3, dc.IntegerAktFinKto);
  if (!zusatz.isEmpty()) q.bind(4, wert.toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}

}  // namespace

// obersteEbene is taken before this function's own Transaktion, so kontoliste::merken learns
// whether this call opened the outermost transaction. An empty list switches to the lowest account
// with a live booking in the year. When there is none, the lowest account of the chart is opened
// with 0, and the list is read again.
Buchungsliste FinanzkontoWechseln(TForm_DataCon& dc) {
  SQLite::Database& db = dc.db();
  const bool obersteEbene = !kontoliste::inTransaktion(dc);
  Transaktion t(db);
  Buchungsliste l;
  const QString sortierung = gueltigeSortierung(dc.StringAktSort);
  kontoliste::Zeilen k = kontoliste::lesen(dc, sortierung);
  if (k.zeilen.isEmpty()) {
    int konto = 0;
    QString name;
    {
      SQLite::Statement q(db,
                          "SELECT FINANZKONTONUMMER, FINANZKONTO_BEZEICHNUNG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER "
                          "= ? AND JAHR = ? AND STORNOSCHLUESSEL IS NULL ORDER BY FINANZKONTONUMMER LIMIT 1");
      q.bind(1, dc.StringAktVereinsNummer.toStdString());
      q.bind(2, dc.IntegerAktJahr);
      if (q.executeStep()) {
        konto = q.getColumn(0).getInt();
        name = q.getColumn(1).isNull() ? QString() : QString::fromStdString(q.getColumn(1).getString());
      }
    }
    if (konto == 0) {
      // A year without any booking: its first account is opened with 0.
      SQLite::Statement q(db,
                          "SELECT KONTONUMMER, KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? "
                          "AND JAHR = ? ORDER BY KONTONUMMER ASC LIMIT 1");
      q.bind(1, dc.StringAktVereinsNummer.toStdString());
      q.bind(2, dc.IntegerAktJahr);
      if (q.executeStep()) {
        konto = q.getColumn(0).getInt();
        name = QString::fromStdString(q.getColumn(1).getString());
        q.reset();
        Kontoeroeffnung(dc, konto, name, 0.0);
      }
    }
    if (konto != 0) {
      dc.IntegerAktFinKto = konto;
      // The account line names the account the list moved to (the chart's name below wins).
      dc.StringAktFinKtoBez = name;
      k = kontoliste::lesen(dc, sortierung);
    }
  }

  // Name and sphere count always from the chart: it may have been renamed, or the
  // account or the club-year may have changed under the list.
  VereinsjahrKontenLesen(dc);

  l.zeilen = std::move(k.zeilen);
  const double saldo = k.saldo;
  t.commit();
  kontoliste::merken(dc, obersteEbene);
  // The list's total becomes the base of the in-memory running balance for the next bookings.
  dc.FloatVevOvTot = saldo;
  l.saldoGesamt = QStringLiteral("Gesamtsaldo über alle Buchungen: ") + saldoText(saldo);
  l.buchungsjahr = QStringLiteral("Buchungsjahr: %1  (%2 - %3)")
                       .arg(dc.IntegerAktJahr)
                       .arg(formatDatum(dc.WirtschaftsJahresbegin), formatDatum(dc.WirtschaftsJahresende));
  l.finanzkonto = QStringLiteral("Finanzkonto: %1 %2").arg(dc.IntegerAktFinKto).arg(dc.StringAktFinKtoBez);
  l.sortierung = sortierungTitel(dc.StringAktSort);
  return l;
}

// Rereads the rows from an anchor onward and derives the next receipt number. When the last row's
// number is above 100000 and does not begin with the account number, the function steps back to
// the last row whose number does begin with it, or to the first row. Example: account 1200 with
// rows 1200017 and then 350000 sets the next number to 1200018.
QList<BuchungZeile> VerbuchungVorbereiten(TForm_DataCon& dc, const Listenzeilen& liste) {
  QList<BuchungZeile> zeilen;
  if (!liste.isEmpty()) {
    // The anchor is the 20th row from the end, or the first row when the list is shorter. An
    // opening booking as anchor makes the whole list be read.
    const BuchungZeile anker = liste[std::max<qsizetype>(0, liste.size() - 20)];
    const QString sort = gueltigeSortierung(dc.StringAktSort);
    // The opening booking heads the list: it belongs to the last 20 only when the list is short.
    const QString ohneEroeffnung = QStringLiteral(" AND GEGENKONTONUMMER <> 999");
    if (anker.GEGENKONTONUMMER == 999)
      zeilen = listeLesen(dc);
    else if (auto gemerkt = kontoliste::abAnker(dc, sort, anker))
      zeilen = std::move(*gemerkt);
    else if (sort == sortierungen()[0].sql)
      zeilen = listeLesen(dc, ohneEroeffnung + QStringLiteral(" AND BELEGNUMMER >= CAST(? AS INTEGER)"),
                          QString::number(anker.BELEGNUMMER));
    else if (sort == sortierungen()[1].sql)
      zeilen = listeLesen(dc, ohneEroeffnung + QStringLiteral(" AND DATUM >= ?"), datumDb(anker.DATUM));
    else
      zeilen = listeLesen(dc, ohneEroeffnung + QStringLiteral(" AND SCHLUESSEL >= CAST(? AS INTEGER)"),
                          QString::number(anker.SCHLUESSEL));
  }
  if (zeilen.isEmpty()) return zeilen;
  const QString konto = QString::number(dc.IntegerAktFinKto);
  qsizetype i = zeilen.size() - 1;
  if (zeilen[i].BELEGNUMMER > 100000 && !QString::number(zeilen[i].BELEGNUMMER).startsWith(konto))
    while (i > 0 && !QString::number(zeilen[i].BELEGNUMMER).startsWith(konto)) --i;
  dc.IntegerLetzteBelegnummer = zeilen[i].BELEGNUMMER + 1;
  dc.DateLetztesBuchungsdatum = zeilen[i].DATUM;
  return zeilen;
}

}  // namespace zv
