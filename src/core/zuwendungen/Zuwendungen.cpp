/*
 * Keeps what a club needs around donation receipts: its tax data, its donors, the accounts marked
 * as donation accounts, and the year's donation bookings with their receipt status. Tax data are
 * read by merging the stored row with the club's master data; ausstellbar then decides whether
 * receipts may be issued. Donors are saved, searched, grouped as likely duplicates and merged.
 * zuwendungsbuchungen lists income bookings on donation accounts, proposes donors from IBAN, name
 * or earlier remarks, and checks each against the items of standing receipts. Donor assignments
 * and exclusions go through one writer that refuses while a standing receipt confirms the booking;
 * each write runs in a Transaktion committed at its end.
 */
#include "zuwendungen/Zuwendungen.h"

#include "data/Protokoll.h"

#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "zuwendungen/Register.h"
#include "zuwendungen/Sql.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>

namespace zv::zuwendungen {

using namespace sql;

// --- tax data

Steuerdaten steuerdatenLesen(TForm_DataCon& dc, const QString& verein) {
  Steuerdaten st;
  // Columns are read by position below, so their order here must match the getColumn indices.
  SQLite::Statement q(dc.db(),
                      "SELECT NAME, STRASSE, PLZ, ORT, FINANZAMT, BESCHEIDART, ANLAGE_KST, BESCHEID_DATUM, "
                      "VERANLAGUNGSZEITRAUM, ZWECKE, BEITRAEGE, UNTERSCHRIFT_ORT, MASCHINELL, ZWECK_NUMMERN, "
                      "FREIZEITKULTUR, ZWECKE_SATZUNG FROM QELZV_ZW_STEUERDATEN WHERE VEREINSNUMMER = ?");
  q.bind(1, s(verein));
  // With no stored row, vorhanden stays false and the club's master data fill the name and address
  // further down.
  if (q.executeStep()) {
    st.vorhanden = true;
    st.name = text(q.getColumn(0));
    st.strasse = text(q.getColumn(1));
    st.plz = text(q.getColumn(2));
    st.ort = text(q.getColumn(3));
    st.finanzamt = text(q.getColumn(4));
    // Stored code 1 means Freistellungsbescheid, 2 Feststellung60a, and anything else, including
    // NULL (read as 0), Keiner; this is the inverse of the code written by steuerdatenSpeichern.
    const int art = q.getColumn(5).getInt();
    st.bescheidart = art == 1 ? Bescheidart::Freistellungsbescheid : art == 2 ? Bescheidart::Feststellung60a : Bescheidart::Keiner;
    st.anlageKoerperschaftsteuer = q.getColumn(6).getInt() != 0;
    st.bescheidDatum = datum(q.getColumn(7));
    st.veranlagungszeitraum = text(q.getColumn(8));
    st.zwecke = text(q.getColumn(9));
    st.beitraegeBestaetigen = q.getColumn(10).getInt() != 0;
    st.unterschriftOrt = text(q.getColumn(11));
    st.maschinell = q.getColumn(12).getInt() != 0;
    // Numbers stored, and those the purpose text names (data from before the numbers were asked).
    for (int n : zweckNummernAus(text(q.getColumn(13))) + zweckNummernAus(st.zwecke))
      if (!st.zweckNummern.contains(n)) st.zweckNummern << n;
    // Merged without duplicates and sorted, so a stored "23,21" and a purpose text naming "Nr. 21"
    // give [21, 23].
    std::sort(st.zweckNummern.begin(), st.zweckNummern.end());
    st.freizeitkultur = q.getColumn(14).getInt() != 0;
    st.zweckeSatzung = text(q.getColumn(15));
    // The law decides, not a setting stored before it was checked.
    if (!beitragsausschluss(st).isEmpty()) st.beitraegeBestaetigen = false;
  }
  // The tax number always comes from the club's master data, whether or not a tax data row exists.
  SQLite::Statement v(dc.db(), "SELECT STEUERNUMMER, VEREINSNAME, AN_STRASSE, AN_PLZ, AN_ORT FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
  v.bind(1, s(verein));
  if (v.executeStep()) {
    // Trimmed here and again by ausstellbar, so a number of blanks counts as missing.
    st.steuernummer = text(v.getColumn(0)).trimmed();
    // Before the first save the club's own master data stand in.
    if (!st.vorhanden) {
      st.name = text(v.getColumn(1)).trimmed();
      st.strasse = text(v.getColumn(2)).trimmed();
      st.plz = text(v.getColumn(3)).trimmed();
      st.ort = text(v.getColumn(4)).trimmed();
      st.unterschriftOrt = st.ort;
    }
  }
  return st;
}

// A text that is only digits, commas, semicolons and blanks is read as a bare list; any other text
// yields only numbers written after "Nr.". Example: "21; 23" gives [21, 23]; "Sport (Nr. 21) und
// Nr. 99" gives [21], since 99 is outside 1..26; "seit 1950" gives nothing. An empty text matches
// the bare-list pattern but contains no digits, so the result is empty. Duplicates are dropped and
// the first-seen order is kept.
QList<int> zweckNummernAus(const QString& text) {
  QList<int> l;
  static const QRegularExpression liste(QStringLiteral("^[\\d,;\\s]*$"));
  static const QRegularExpression nr(QStringLiteral("Nr\\.\\s*(\\d+)"));
  static const QRegularExpression zahl(QStringLiteral("\\d+"));
  // A bare list ("21, 23") or the numbers after "Nr." in a purpose text.
  const bool bloss = liste.match(text).hasMatch();
  for (auto it = (bloss ? zahl : nr).globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const int n = m.captured(bloss ? 0 : 1).toInt();
    // The range 1..26 is the same one steuerdatenSpeichern enforces for stored numbers.
    if (n >= 1 && n <= 26 && !l.contains(n)) l << n;
  }
  return l;
}

// Returns an empty string when none of purposes 21, 22, 23 or the leisure-culture flag applies;
// otherwise one German message listing each that does, in the order checked below.
// steuerdatenLesen uses it to force beitraegeBestaetigen off and steuerdatenSpeichern to refuse
// saving with fees enabled.
QString beitragsausschluss(const Steuerdaten& s) {
  QStringList zwecke;
  if (s.zweckNummern.contains(21)) zwecke << QStringLiteral("den Sport (§ 52 Abs. 2 Satz 1 Nr. 21 AO)");
  if (s.freizeitkultur) zwecke << QStringLiteral("kulturelle Betätigungen, die in erster Linie der Freizeitgestaltung dienen");
  if (s.zweckNummern.contains(22)) zwecke << QStringLiteral("die Heimatpflege und Heimatkunde (§ 52 Abs. 2 Satz 1 Nr. 22 AO)");
  if (s.zweckNummern.contains(23)) zwecke << QStringLiteral("Zwecke nach § 52 Abs. 2 Satz 1 Nr. 23 AO");
  if (zwecke.isEmpty()) return {};
  return QStringLiteral("Mitgliedsbeiträge dürfen nicht bestätigt werden: Nach § 10b Abs. 1 Satz 8 EStG sind Mitgliedsbeiträge "
                        "an Körperschaften, die %1 fördern, nicht als Sonderausgaben abziehbar.")
      .arg(zwecke.join(QStringLiteral(", ")));
}

// An invalid notice date or Bescheidart::Keiner yields an invalid QDate. A Freistellungsbescheid
// dated on day D is valid through D plus five years, a Feststellung60a through D plus three years.
QDate bescheidGueltigBis(const Steuerdaten& s) {
  if (!s.bescheidDatum.isValid()) return {};
  switch (s.bescheidart) {
    case Bescheidart::Freistellungsbescheid: return s.bescheidDatum.addYears(5);
    case Bescheidart::Feststellung60a: return s.bescheidDatum.addYears(3);
    case Bescheidart::Keiner: break;
  }
  return {};
}

// Checks in three stages and returns the first failure as a German message: all missing fields at
// once, then a notice dated after the issue day, then an expired notice. An empty result means
// receipts may be issued on that day.
QString ausstellbar(const Steuerdaten& s, const QDate& ausstellung) {
  QStringList fehlt;
  if (s.name.trimmed().isEmpty()) fehlt << QStringLiteral("Name des Vereins");
  if (s.ort.trimmed().isEmpty()) fehlt << QStringLiteral("Anschrift (Ort)");
  if (s.finanzamt.trimmed().isEmpty()) fehlt << QStringLiteral("Finanzamt");
  if (s.steuernummer.trimmed().isEmpty()) fehlt << QStringLiteral("Steuernummer");
  if (s.bescheidart == Bescheidart::Keiner) fehlt << QStringLiteral("Art des Bescheids");
  if (!s.bescheidDatum.isValid()) fehlt << QStringLiteral("Datum des Bescheids");
  // The last assessment period is required only with a Freistellungsbescheid.
  if (s.bescheidart == Bescheidart::Freistellungsbescheid && s.veranlagungszeitraum.trimmed().isEmpty())
    fehlt << QStringLiteral("letzter Veranlagungszeitraum");
  if (s.zwecke.trimmed().isEmpty()) fehlt << QStringLiteral("begünstigte Zwecke");
  if (!fehlt.isEmpty())
    return QStringLiteral("Zuwendungsbestätigungen können noch nicht ausgestellt werden: In den Steuerdaten des Vereins "
                          "fehlt %1.\r\rBitte ergänzen Sie die Angaben unter „Steuerdaten für Zuwendungen“.")
        .arg(fehlt.join(QStringLiteral(", ")));
  // Reached only when the kind of notice and its date are both present, so bescheidGueltigBis
  // below returns a valid date.
  if (s.bescheidDatum > ausstellung)
    return QStringLiteral("Das Datum des Bescheids (%1) liegt nach dem Ausstellungsdatum (%2).")
        .arg(formatDatum(s.bescheidDatum), formatDatum(ausstellung));
  const QDate bis = bescheidGueltigBis(s);
  // Strictly later: issuing on the last valid day itself passes. Example: a Feststellung60a dated
  // D and an issue day of D plus three years plus one day gives the message with "3" and D plus
  // three years as the last allowed day.
  if (ausstellung > bis) {
    const bool frei = s.bescheidart == Bescheidart::Freistellungsbescheid;
    return QStringLiteral("Es dürfen keine Zuwendungsbestätigungen mehr ausgestellt werden: %1 vom %2 liegt am %3 "
                          "länger als %4 Jahre zurück (§ 63 Abs. 5 AO); Bestätigungen waren bis zum %5 zulässig.\r\r"
                          "Tragen Sie den aktuellen Bescheid des Finanzamts in den Steuerdaten des Vereins ein.")
        .arg(frei ? (s.anlageKoerperschaftsteuer ? QStringLiteral("Die Anlage zum Körperschaftsteuerbescheid")
                                                 : QStringLiteral("Der Freistellungsbescheid"))
                  : QStringLiteral("Die Feststellung nach § 60a AO"),
             formatDatum(s.bescheidDatum), formatDatum(ausstellung), frei ? QStringLiteral("5") : QStringLiteral("3"),
             formatDatum(bis));
  }
  return {};
}

// Validates in order and returns the first German error without writing anything; on success both
// writes commit together and an empty string is returned.
QString steuerdatenSpeichern(TForm_DataCon& dc, const QString& verein, const Steuerdaten& st) {
  if (st.name.trimmed().isEmpty()) return QStringLiteral("Bitte geben Sie den Namen des Vereins an, wie er auf der Bestätigung stehen soll.");
  if (st.bescheidDatum.isValid() && st.bescheidDatum > dc.uhr().heute())
    return QStringLiteral("Das Datum des Bescheids liegt in der Zukunft.");
  if (st.steuernummer.size() > 50) return QStringLiteral("Die Steuernummer darf höchstens 50 Zeichen lang sein.");
  for (int n : st.zweckNummern)
    if (n < 1 || n > 26) return QStringLiteral("§ 52 Abs. 2 Satz 1 AO zählt die Zwecke von Nr. 1 bis Nr. 26; Nr. %1 gibt es nicht.").arg(n);
  // Purpose numbers named in the purpose text are added before the fee check, as steuerdatenLesen
  // does, so a text naming "Nr. 21" also blocks confirming fees; duplicates in this copy do not
  // affect the contains checks.
  if (st.beitraegeBestaetigen) {
    Steuerdaten mitText = st;
    mitText.zweckNummern += zweckNummernAus(st.zwecke);
    if (const QString m = beitragsausschluss(mitText); !m.isEmpty()) return m;
  }
  // The tax data row and the tax number in the club's master data are changed in one transaction.
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  // INSERT OR REPLACE rewrites every column of the conflicting row, so each field must be bound
  // from st even when unchanged.
  SQLite::Statement q(db,
                      "INSERT OR REPLACE INTO QELZV_ZW_STEUERDATEN (VEREINSNUMMER, NAME, STRASSE, PLZ, ORT, FINANZAMT, "
                      "BESCHEIDART, ANLAGE_KST, BESCHEID_DATUM, VERANLAGUNGSZEITRAUM, ZWECKE, BEITRAEGE, UNTERSCHRIFT_ORT, "
                      "MASCHINELL, GEAENDERT_VON, GEAENDERT_DATUM, GEAENDERT_ZEIT, ZWECK_NUMMERN, FREIZEITKULTUR, "
                      "ZWECKE_SATZUNG) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  q.bind(1, s(verein));
  bindText(q, 2, st.name.trimmed());
  bindText(q, 3, st.strasse.trimmed());
  bindText(q, 4, st.plz.trimmed());
  bindText(q, 5, st.ort.trimmed());
  bindText(q, 6, st.finanzamt.trimmed());
  // Same code mapping that steuerdatenLesen decodes: 1, 2, otherwise 0.
  q.bind(7, st.bescheidart == Bescheidart::Freistellungsbescheid ? 1 : st.bescheidart == Bescheidart::Feststellung60a ? 2 : 0);
  q.bind(8, st.anlageKoerperschaftsteuer ? 1 : 0);
  bindDatum(q, 9, st.bescheidDatum);
  bindText(q, 10, st.veranlagungszeitraum.trimmed());
  bindText(q, 11, st.zwecke.trimmed());
  q.bind(12, st.beitraegeBestaetigen ? 1 : 0);
  bindText(q, 13, st.unterschriftOrt.trimmed());
  q.bind(14, st.maschinell ? 1 : 0);
  // User, day and time of the change come from the data connection and its clock.
  bindText(q, 15, dc.StringBenutzerName);
  bindDatum(q, 16, dc.uhr().heute());
  bindText(q, 17, zeitDb(dc.uhr().jetzt()));
  QStringList nummern;
  for (int n : st.zweckNummern) nummern << QString::number(n);
  // Stored as "21,23", a bare list that zweckNummernAus reads back on load.
  bindText(q, 18, nummern.join(QLatin1Char(',')));
  q.bind(19, st.freizeitkultur ? 1 : 0);
  bindText(q, 20, st.zweckeSatzung.trimmed());
  q.exec();
  // The tax number lives in the master data, which is where steuerdatenLesen reads it from.
  SQLite::Statement v(db, "UPDATE QELZV_VEREIN_STAMM SET STEUERNUMMER = ? WHERE VEREINSNUMMER = ?");
  bindText(v, 1, st.steuernummer.trimmed());
  v.bind(2, s(verein));
  v.exec();
  t.commit();
  return {};
}

// --- donors

QString Spender::anschrift() const {
  // The name line is always first, even when empty; the other lines appear only when non-empty,
  // joined by newlines. Postcode and town share one trimmed line, so a town without postcode
  // leaves no leading blank.
  QStringList z{name};
  if (!strasse.isEmpty()) z << strasse;
  const QString ortszeile = (plz + QLatin1Char(' ') + ort).trimmed();
  if (!ortszeile.isEmpty()) z << ortszeile;
  if (!land.isEmpty()) z << land;
  return z.join(QLatin1Char('\n'));
}

namespace {

// Order must match the column indices read by spenderAus.
const char* const SpenderSpalten = "SCHLUESSEL, NUMMER, NAME, STRASSE, PLZ, ORT, LAND, IBAN";

Spender spenderAus(SQLite::Statement& q) {
  Spender s;
  s.schluessel = q.getColumn(0).getInt64();
  s.nummer = q.getColumn(1).getInt();
  s.name = text(q.getColumn(2));
  s.strasse = text(q.getColumn(3));
  s.plz = text(q.getColumn(4));
  s.ort = text(q.getColumn(5));
  s.land = text(q.getColumn(6));
  s.iban = text(q.getColumn(7));
  return s;
}

// Upper-cases and removes every whitespace, so "de89 3704 …" and "DE893704…" compare equal.
QString ibanNorm(const QString& iban) { return iban.toUpper().remove(QRegularExpression(QStringLiteral("\\s"))); }

// Names compared without case, blanks and punctuation: "Müller, Hans" and "müller hans" match.
QString nameNorm(const QString& name) {
  QString n;
  // Only letters and digits survive, so "Müller 2" and "Müller" stay different.
  for (QChar c : name.toLower())
    if (c.isLetterOrNumber()) n += c;
  return n;
}

// The same words in any order: "Hans Müller" and "Müller, Hans".
QString nameSchluessel(const QString& name) {
  // Words are split on non-word characters, sorted and joined without separator, so "Anna Maria
  // Berg" and "Berg, Maria Anna" share a key; a name of punctuation only gives an empty key.
  QStringList w = name.toLower().split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts);
  w.sort();
  return w.join(QString());
}

void protokollieren(TForm_DataCon& dc, const QString& verein, int jahr, const QString& status,
                    const QList<std::pair<QString, QString>>& felder) {
  // Every entry of this module is logged under the area "ZUWENDUNGEN".
  zv::protokollieren(dc, QStringLiteral("ZUWENDUNGEN"), verein, jahr, status, felder);
}

}  // namespace

// Gives the register code the same logging entry point used inside this file.
void registerProtokoll(TForm_DataCon& dc, const QString& verein, int jahr, const QString& status,
                       const QList<std::pair<QString, QString>>& felder) {
  protokollieren(dc, verein, jahr, status, felder);
}

// All donors of the club, ordered by name without case and then number, filtered in memory. A
// trimmed empty search returns all; otherwise a donor matches on name or town containing the text
// without case, an exact donor number, or an IBAN containing the search after both are normalized.
QList<Spender> spenderLesen(TForm_DataCon& dc, const QString& verein, const QString& suche) {
  SQLite::Statement q(dc.db(), std::string("SELECT ") + SpenderSpalten +
                                   " FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ? ORDER BY NAME COLLATE NOCASE, NUMMER");
  q.bind(1, s(verein));
  const QString such = suche.trimmed();
  QList<Spender> l;
  while (q.executeStep()) {
    Spender sp = spenderAus(q);
    if (!such.isEmpty() && !sp.name.contains(such, Qt::CaseInsensitive) && !sp.ort.contains(such, Qt::CaseInsensitive) &&
        QString::number(sp.nummer) != such && !ibanNorm(sp.iban).contains(ibanNorm(such)))
      continue;
    l << sp;
  }
  return l;
}

namespace {
// The donor the statement's first row names, if any.
std::optional<Spender> einSpender(SQLite::Statement& q) {
  if (!q.executeStep()) return std::nullopt;
  return spenderAus(q);
}
}  // namespace

// Looks up by club and the club's own donor number.
std::optional<Spender> spenderLesen(TForm_DataCon& dc, const QString& verein, int nummer) {
  SQLite::Statement q(dc.db(), std::string("SELECT ") + SpenderSpalten +
                                   " FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ? AND NUMMER = ?");
  q.bind(1, s(verein));
  q.bind(2, nummer);
  return einSpender(q);
}

// Looks up by key alone, in any club.
std::optional<Spender> spenderZumSchluessel(TForm_DataCon& dc, qint64 schluessel) {
  SQLite::Statement q(dc.db(), std::string("SELECT ") + SpenderSpalten + " FROM QELZV_ZW_SPENDER WHERE SCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(schluessel));
  return einSpender(q);
}

namespace {
// Name, street, postcode, town, country and IBAN from placeholder `erste` on.
void anschriftBinden(SQLite::Statement& q, int erste, const Spender& sp) {
  // The name is bound as text even when empty, while the other five fields become NULL when empty.
  q.bind(erste, s(sp.name));
  bindText(q, erste + 1, sp.strasse);
  bindText(q, erste + 2, sp.plz);
  bindText(q, erste + 3, sp.ort);
  bindText(q, erste + 4, sp.land);
  bindText(q, erste + 5, sp.iban);
}
}  // namespace

// The fields are normalized in place before any check, so limits apply to the simplified text and
// the caller sees the normalized values, plus the new key and number after an insert. The IBAN
// check tests only its shape: two letters, two digits, then 10 to 30 letters or digits.
QString spenderSpeichern(TForm_DataCon& dc, const QString& verein, Spender& sp) {
  sp.name = sp.name.simplified();
  sp.strasse = sp.strasse.simplified();
  sp.plz = sp.plz.trimmed();
  sp.ort = sp.ort.simplified();
  sp.land = sp.land.simplified();
  sp.iban = ibanNorm(sp.iban);
  if (sp.name.isEmpty()) return QStringLiteral("Bitte geben Sie den Namen des Spenders an.");
  if (sp.name.size() > 70) return QStringLiteral("Der Name darf höchstens 70 Zeichen lang sein.");
  if (sp.strasse.size() > 50 || sp.ort.size() > 50 || sp.land.size() > 50 || sp.plz.size() > 10)
    return QStringLiteral("Straße, Ort und Land dürfen höchstens 50 Zeichen, die Postleitzahl 10 Zeichen lang sein.");
  if (!sp.iban.isEmpty() && !QRegularExpression(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{10,30}$")).match(sp.iban).hasMatch())
    return QStringLiteral("„%1“ ist keine IBAN.").arg(sp.iban);
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  // Key 0 marks a new donor.
  if (sp.schluessel == 0) {
    // The key counts across all clubs, the donor number per club: a club whose donors have numbers
    // 1, 2 and 5 gives the new one number 6.
    sp.schluessel = naechsterSchluessel(db, "QELZV_ZW_SPENDER");
    SQLite::Statement n(db, "SELECT COALESCE(MAX(NUMMER), 0) + 1 FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ?");
    n.bind(1, s(verein));
    n.executeStep();
    sp.nummer = n.getColumn(0).getInt();
    SQLite::Statement q(db,
                        "INSERT INTO QELZV_ZW_SPENDER (SCHLUESSEL, VEREINSNUMMER, NUMMER, NAME, STRASSE, PLZ, ORT, LAND, "
                        "IBAN, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, static_cast<int64_t>(sp.schluessel));
    q.bind(2, s(verein));
    q.bind(3, sp.nummer);
    anschriftBinden(q, 4, sp);
    bindText(q, 10, dc.StringBenutzerName);
    bindDatum(q, 11, dc.uhr().heute());
    bindText(q, 12, zeitDb(dc.uhr().jetzt()));
    q.exec();
  } else {
    SQLite::Statement q(db, "UPDATE QELZV_ZW_SPENDER SET NAME = ?, STRASSE = ?, PLZ = ?, ORT = ?, LAND = ?, IBAN = ? "
                            "WHERE SCHLUESSEL = ? AND VEREINSNUMMER = ?");
    anschriftBinden(q, 1, sp);
    q.bind(7, static_cast<int64_t>(sp.schluessel));
    q.bind(8, s(verein));
    // No row updated means the key is unknown or belongs to another club.
    if (q.exec() == 0) return QStringLiteral("Den Spender gibt es nicht mehr.");
  }
  t.commit();
  return {};
}

// Proposes a donor for a booking: name and IBAN from the newest import row of that booking
// (highest key), the name cut to the 70 characters spenderSpeichern allows. With no import row or
// an empty name there, the booking's remark becomes the name while any IBAN found is kept. The key
// stays 0, so saving it would insert a new donor.
Spender spenderVorschlag(TForm_DataCon& dc, qint64 buchung) {
  Spender sp;
  SQLite::Statement q(dc.db(), "SELECT NAME, IBAN FROM QELZV_IMPORT_ZEILEN WHERE BUCHUNGSSCHLUESSEL = ? ORDER BY SCHLUESSEL DESC");
  q.bind(1, static_cast<int64_t>(buchung));
  if (q.executeStep()) {
    sp.name = text(q.getColumn(0)).simplified().left(70);
    sp.iban = ibanNorm(text(q.getColumn(1)));
  }
  if (sp.name.isEmpty()) {
    SQLite::Statement b(dc.db(), "SELECT BEMERKUNG FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?");
    b.bind(1, static_cast<int64_t>(buchung));
    if (b.executeStep()) sp.name = text(b.getColumn(0)).simplified();
  }
  return sp;
}

QList<QList<Spender>> spenderDubletten(TForm_DataCon& dc, const QString& verein) {
  const QList<Spender> alle = spenderLesen(dc, verein);
  // Union of the groups by IBAN and by name, so that a chain A~B (IBAN), B~C (name) is one group.
  QList<int> gruppe(alle.size());
  for (int i = 0; i < alle.size(); ++i) gruppe[i] = i;
  // std::function lets the lambda call itself; each lookup points visited entries straight at
  // their root.
  std::function<int(int)> wurzel = [&](int i) { return gruppe[i] == i ? i : gruppe[i] = wurzel(gruppe[i]); };
  QHash<QString, int> nachIban, nachName;
  // Example: A and B share an IBAN, B is "Müller, Hans" and C "Hans Müller" without IBAN; A–B join
  // by IBAN, B–C by name key, so A, B and C form one group.
  for (int i = 0; i < alle.size(); ++i) {
    auto verbinden = [&](QHash<QString, int>& h, const QString& k) {
      if (k.isEmpty()) return;
      // An empty key is skipped so donors without IBAN are not all joined; the first donor with a
      // key stays its representative in the hash.
      if (h.contains(k)) gruppe[wurzel(i)] = wurzel(h.value(k));
      else h.insert(k, i);
    };
    verbinden(nachIban, alle[i].iban);
    verbinden(nachName, nameSchluessel(alle[i].name));
  }
  // Groups come out in the order of their root index; within a group donors keep the order of
  // spenderLesen.
  QMap<int, QList<Spender>> g;
  for (int i = 0; i < alle.size(); ++i) g[wurzel(i)] << alle[i];
  QList<QList<Spender>> r;
  // Single donors are not duplicates and are dropped.
  for (const auto& l : g)
    if (l.size() > 1) r << l;
  return r;
}

// Moves the club's assignments and receipts from `weg` to `bleibt`, keeps data only `weg` had,
// deletes `weg` and logs it, all in one transaction. Merging a donor with itself or with an
// unknown key is refused before anything is written.
QString spenderZusammenfuehren(TForm_DataCon& dc, const QString& verein, qint64 bleibt, qint64 weg) {
  if (bleibt == weg) return QStringLiteral("Ein Spender kann nicht mit sich selbst zusammengeführt werden.");
  const auto a = spenderZumSchluessel(dc, bleibt), b = spenderZumSchluessel(dc, weg);
  if (!a || !b) return QStringLiteral("Den Spender gibt es nicht mehr.");
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  for (const char* sql : {"UPDATE QELZV_ZW_ZUORDNUNG SET SPENDER = ? WHERE SPENDER = ? AND VEREINSNUMMER = ?",
                          "UPDATE QELZV_ZW_BESTAETIGUNGEN SET SPENDER = ? WHERE SPENDER = ? AND VEREINSNUMMER = ?"}) {
    SQLite::Statement q(db, sql);
    q.bind(1, static_cast<int64_t>(bleibt));
    q.bind(2, static_cast<int64_t>(weg));
    q.bind(3, s(verein));
    q.exec();
  }
  // What only the removed record knew is kept.
  Spender m = *a;
  if (m.iban.isEmpty()) m.iban = b->iban;
  // The address is taken as a whole, and only when the kept donor has neither street nor town, so
  // lines of two different addresses are never mixed.
  if (m.strasse.isEmpty() && m.ort.isEmpty()) {
    m.strasse = b->strasse;
    m.plz = b->plz;
    m.ort = b->ort;
    m.land = b->land;
  }
  // Writes all five fields, unchanged ones included.
  SQLite::Statement u(db, "UPDATE QELZV_ZW_SPENDER SET IBAN = ?, STRASSE = ?, PLZ = ?, ORT = ?, LAND = ? WHERE SCHLUESSEL = ?");
  bindText(u, 1, m.iban);
  bindText(u, 2, m.strasse);
  bindText(u, 3, m.plz);
  bindText(u, 4, m.ort);
  bindText(u, 5, m.land);
  u.bind(6, static_cast<int64_t>(bleibt));
  u.exec();
  SQLite::Statement d(db, "DELETE FROM QELZV_ZW_SPENDER WHERE SCHLUESSEL = ?");
  d.bind(1, static_cast<int64_t>(weg));
  d.exec();
  // Logged under the current working year, since a merge belongs to no single year.
  protokollieren(dc, verein, dc.IntegerAktJahr, QStringLiteral("Spender zusammengeführt"),
                 {{QStringLiteral("Spender"), QString::number(a->nummer) + QLatin1Char(' ') + a->name},
                  {QStringLiteral("Entfernt"), QString::number(b->nummer) + QLatin1Char(' ') + b->name}});
  t.commit();
  return {};
}

// --- donation accounts

const QList<Zuwendungsart>& alleArten() {
  // Keine is left out, so artAusText can only return Keine for a text that none of these produces.
  static const QList<Zuwendungsart> a{Zuwendungsart::Geldspende, Zuwendungsart::Mitgliedsbeitrag, Zuwendungsart::Sachspende,
                                      Zuwendungsart::Aufwandsspende};
  return a;
}

// This text is what QELZV_ZW_KONTEN stores as the account's kind; Keine gives an empty string.
QString artText(Zuwendungsart a) {
  switch (a) {
    case Zuwendungsart::Geldspende: return QStringLiteral("Geldspende");
    case Zuwendungsart::Mitgliedsbeitrag: return QStringLiteral("Mitgliedsbeitrag");
    case Zuwendungsart::Sachspende: return QStringLiteral("Sachspende");
    case Zuwendungsart::Aufwandsspende: return QStringLiteral("Aufwandsspende");
    case Zuwendungsart::Keine: break;
  }
  return {};
}

// An unknown or empty text gives Keine.
Zuwendungsart artAusText(const QString& t) {
  for (Zuwendungsart a : alleArten())
    if (artText(a) == t) return a;
  return Zuwendungsart::Keine;
}

Zuwendungsart kontoart(TForm_DataCon& dc, const QString& verein, int konto) {
  SQLite::Statement q(dc.db(), "SELECT ART FROM QELZV_ZW_KONTEN WHERE VEREINSNUMMER = ? AND KONTONUMMER = ?");
  q.bind(1, s(verein));
  q.bind(2, konto);
  // An unmarked account gives Keine.
  return q.executeStep() ? artAusText(text(q.getColumn(0))) : Zuwendungsart::Keine;
}

void kontoartSetzen(TForm_DataCon& dc, const QString& verein, int konto, Zuwendungsart art) {
  // Only nominal accounts hold donations; financial accounts and the opening account never.
  if (konto < 200 || konto > 998) return;
  // Keine deletes the account's row, any other kind inserts or replaces it, so the table holds
  // only marked accounts.
  SQLite::Statement q(dc.db(), art == Zuwendungsart::Keine
                                   ? "DELETE FROM QELZV_ZW_KONTEN WHERE VEREINSNUMMER = ? AND KONTONUMMER = ?"
                                   : "INSERT OR REPLACE INTO QELZV_ZW_KONTEN (VEREINSNUMMER, KONTONUMMER, ART) VALUES (?, ?, ?)");
  q.bind(1, s(verein));
  q.bind(2, konto);
  // Only the insert has a third placeholder.
  if (art != Zuwendungsart::Keine) q.bind(3, s(artText(art)));
  q.exec();
}

QList<std::pair<int, Zuwendungsart>> zuwendungskonten(TForm_DataCon& dc, const QString& verein) {
  SQLite::Statement q(dc.db(), "SELECT KONTONUMMER, ART FROM QELZV_ZW_KONTEN WHERE VEREINSNUMMER = ? ORDER BY KONTONUMMER");
  q.bind(1, s(verein));
  QList<std::pair<int, Zuwendungsart>> l;
  while (q.executeStep()) l.append({q.getColumn(0).getInt(), artAusText(text(q.getColumn(1)))});
  return l;
}

// A club counts as issuing receipts as soon as one account is marked.
bool stelltAus(TForm_DataCon& dc, const QString& verein) { return !zuwendungskonten(dc, verein).isEmpty(); }

// --- the year's donation bookings

QString Zuwendungsbuchung::statusText() const {
  switch (status) {
    case Status::Offen:
      // Grund carries the note that an earlier receipt was cancelled, set by zuwendungsbuchungen.
      return grund.isEmpty() ? QStringLiteral("keine Bestätigung") : QStringLiteral("keine Bestätigung (%1)").arg(grund);
    case Status::Bestaetigt: return QStringLiteral("bestätigt mit Nr. %1").arg(bestaetigung);
    case Status::Ausgeschlossen: return QStringLiteral("ausgeschlossen: %1").arg(grund);
    case Status::Auffaellig: return QStringLiteral("Achtung, Nr. %1: %2").arg(bestaetigung, grund);
  }
  return {};
}

// Builds the year's list in two passes: live positive income bookings on marked accounts, then
// items of standing receipts whose booking did not appear in the first pass. Donors not yet
// assigned are proposed by IBAN, then name key, then the remark of earlier assignments.
QList<Zuwendungsbuchung> zuwendungsbuchungen(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Database& db = dc.db();
  QList<Zuwendungsbuchung> l;
  QHash<QString, qint64> nachIban, nachName, nachBemerkung;  // what earlier assignments tell
  {
    SQLite::Statement q(db, "SELECT SCHLUESSEL, IBAN, NAME FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ?");
    q.bind(1, s(verein));
    while (q.executeStep()) {
      const qint64 k = q.getColumn(0).getInt64();
      const QString iban = text(q.getColumn(1));
      // Several donors with one IBAN or one name key: the row read last wins, since insert
      // replaces.
      if (!iban.isEmpty()) nachIban.insert(iban, k);
      nachName.insert(nameSchluessel(text(q.getColumn(2))), k);
    }
    SQLite::Statement b(db, "SELECT b.BEMERKUNG, z.SPENDER FROM QELZV_ZW_ZUORDNUNG z JOIN QELZV_BUCHUNGEN b "
                            "ON b.SCHLUESSEL = z.BUCHUNGSSCHLUESSEL WHERE z.VEREINSNUMMER = ? AND z.SPENDER IS NOT NULL "
                            "ORDER BY b.JAHR, b.DATUM");
    b.bind(1, s(verein));
    while (b.executeStep()) nachBemerkung.insert(nameNorm(text(b.getColumn(0))), b.getColumn(1).getInt64());
  }
  QHash<qint64, QString> spenderNamen;
  for (const Spender& sp : spenderLesen(dc, verein)) spenderNamen.insert(sp.schluessel, sp.name);

  // Receipted amounts of the standing receipts, to see a booking changed after its receipt.
  struct Bestaetigt {
    QString nummer;
    QDate datum;
    qint64 betrag = 0;
  };
  // Keyed by booking; only items marked GUELTIG = 1 of receipts of this club and year.
  QHash<qint64, Bestaetigt> bestaetigt;
  {
    SQLite::Statement q(db, "SELECT p.BUCHUNGSSCHLUESSEL, r.NUMMER, p.DATUM, p.BETRAG FROM QELZV_ZW_POSTEN p "
                            "JOIN QELZV_ZW_BESTAETIGUNGEN r ON r.SCHLUESSEL = p.BESTAETIGUNG "
                            "WHERE p.GUELTIG = 1 AND p.BUCHUNGSSCHLUESSEL IS NOT NULL AND r.VEREINSNUMMER = ? AND r.JAHR = ?");
    q.bind(1, s(verein));
    q.bind(2, jahr);
    while (q.executeStep())
      bestaetigt.insert(q.getColumn(0).getInt64(),
                        {text(q.getColumn(1)), datum(q.getColumn(2)), q.getColumn(3).getInt64()});
  }

  // Only bookings without STORNOSCHLUESSEL and with a positive amount whose counter-account is a
  // donation account; the LEFT JOIN keeps bookings with no assignment row. Each subquery takes the
  // IBAN or name of one import row of the booking.
  SQLite::Statement q(db,
                      "SELECT b.SCHLUESSEL, b.BELEGNUMMER, b.DATUM, b.BETRAG, b.BEMERKUNG, b.FINANZKONTONUMMER, "
                      "b.GEGENKONTONUMMER, k.ART, z.SPENDER, z.AUSSCHLUSSGRUND, "
                      "(SELECT i.IBAN FROM QELZV_IMPORT_ZEILEN i WHERE i.BUCHUNGSSCHLUESSEL = b.SCHLUESSEL LIMIT 1), "
                      "(SELECT i.NAME FROM QELZV_IMPORT_ZEILEN i WHERE i.BUCHUNGSSCHLUESSEL = b.SCHLUESSEL LIMIT 1), z.HERKUNFT "
                      "FROM QELZV_BUCHUNGEN b JOIN QELZV_ZW_KONTEN k ON k.VEREINSNUMMER = b.VEREINSNUMMER AND "
                      "k.KONTONUMMER = b.GEGENKONTONUMMER LEFT JOIN QELZV_ZW_ZUORDNUNG z ON z.BUCHUNGSSCHLUESSEL = b.SCHLUESSEL "
                      "WHERE b.VEREINSNUMMER = ? AND b.JAHR = ? AND b.STORNOSCHLUESSEL IS NULL AND b.BETRAG > 0 "
                      "ORDER BY b.DATUM, b.BELEGNUMMER, b.SCHLUESSEL");
  q.bind(1, s(verein));
  q.bind(2, jahr);
  QSet<qint64> gesehen;
  while (q.executeStep()) {
    Zuwendungsbuchung z;
    z.buchung = q.getColumn(0).getInt64();
    z.beleg = q.getColumn(1).getInt();
    z.datum = datum(q.getColumn(2));
    z.betrag = Geld::ausRoh(q.getColumn(3).getInt64());
    z.bemerkung = text(q.getColumn(4)).trimmed();
    z.finanzkonto = q.getColumn(5).getInt();
    z.konto = q.getColumn(6).getInt();
    z.art = artAusText(text(q.getColumn(7)));
    // A stored donor always wins; a proposal is only shown, flagged by vorgeschlagen, and not
    // written.
    if (!q.getColumn(8).isNull()) {
      z.spender = q.getColumn(8).getInt64();
    } else {
      const QString iban = ibanNorm(text(q.getColumn(10)));
      const QString name = text(q.getColumn(11));
      qint64 v = 0;
      if (!iban.isEmpty()) v = nachIban.value(iban);
      // QHash::value gives 0 for a missing key, which is what stops the chain at the next step.
      if (!v && !name.isEmpty()) v = nachName.value(nameSchluessel(name));
      if (!v) v = nachBemerkung.value(nameNorm(z.bemerkung));
      if (v) {
        z.spender = v;
        z.vorgeschlagen = true;
      }
    }
    // Donor 0 gives an empty name.
    z.spenderName = spenderNamen.value(z.spender);
    gesehen.insert(z.buchung);
    if (const auto it = bestaetigt.constFind(z.buchung); it != bestaetigt.constEnd()) {
      z.bestaetigung = it->nummer;
      z.status = Status::Bestaetigt;
      // Amount and date are compared with what the receipt confirmed; the raw value is divided by
      // 10000 for display, so a stored 1500000 is passed as 150.0.
      if (it->betrag != z.betrag.roh() || it->datum != z.datum) {
        z.status = Status::Auffaellig;
        z.grund = QStringLiteral("nach der Bestätigung geändert (bestätigt %1 am %2)")
                      .arg(formatBetrag(double(it->betrag) / 10000.0), formatDatum(it->datum));
      }
    } else if (!q.getColumn(9).isNull()) {
      z.status = Status::Ausgeschlossen;
      z.grund = text(q.getColumn(9));
    } else if (!q.getColumn(12).isNull()) {
      // Only the reason is set here, naming the cancelled receipt in HERKUNFT; the status is left
      // as constructed.
      z.grund = QStringLiteral("geändert, Nr. %1 storniert").arg(text(q.getColumn(12)));
    }
    l << z;
  }

  // Receipted bookings that are no longer live: reversed, archived by a change, or deleted.
  SQLite::Statement f(db, "SELECT p.BUCHUNGSSCHLUESSEL, r.NUMMER, p.BELEGNUMMER, p.DATUM, p.BETRAG, p.FINANZKONTONUMMER, "
                          "p.ART, r.SPENDER, b.SCHLUESSEL, b.STORNOSCHLUESSEL FROM QELZV_ZW_POSTEN p "
                          "JOIN QELZV_ZW_BESTAETIGUNGEN r ON r.SCHLUESSEL = p.BESTAETIGUNG "
                          "LEFT JOIN QELZV_BUCHUNGEN b ON b.SCHLUESSEL = p.BUCHUNGSSCHLUESSEL "
                          "WHERE p.GUELTIG = 1 AND p.BUCHUNGSSCHLUESSEL IS NOT NULL AND r.VEREINSNUMMER = ? AND r.JAHR = ? "
                          "ORDER BY p.DATUM, p.BELEGNUMMER");
  f.bind(1, s(verein));
  f.bind(2, jahr);
  while (f.executeStep()) {
    const qint64 k = f.getColumn(0).getInt64();
    // Bookings listed by the first pass already carry their receipt status.
    if (gesehen.contains(k)) continue;
    Zuwendungsbuchung z;
    z.buchung = k;
    z.bestaetigung = text(f.getColumn(1));
    z.beleg = f.getColumn(2).getInt();
    z.datum = datum(f.getColumn(3));
    z.betrag = Geld::ausRoh(f.getColumn(4).getInt64());
    z.finanzkonto = f.getColumn(5).getInt();
    z.art = artAusText(text(f.getColumn(6)));
    z.spender = f.getColumn(7).getInt64();
    z.spenderName = spenderNamen.value(z.spender);
    z.status = Status::Auffaellig;
    // No booking row means deleted, a STORNOSCHLUESSEL means reversed or changed; otherwise the
    // booking exists but failed another condition of the first query, such as its counter-account
    // no longer being marked.
    z.grund = f.getColumn(8).isNull() ? QStringLiteral("Buchung gelöscht")
              : !f.getColumn(9).isNull() ? QStringLiteral("Buchung storniert oder geändert")
                                         : QStringLiteral("Buchung ist keine Zuwendung mehr");
    l << z;
  }
  return l;
}

namespace {
// gefunden stays false when the booking does not exist.
struct BuchungKurz {
  QString verein;
  int jahr = 0;
  bool gefunden = false;
};
BuchungKurz buchungKurz(TForm_DataCon& dc, qint64 buchung) {
  SQLite::Statement q(dc.db(), "SELECT VEREINSNUMMER, JAHR FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(buchung));
  if (!q.executeStep()) return {};
  return {text(q.getColumn(0)), q.getColumn(1).getInt(), true};
}

// Optional arguments: nullopt leaves that column alone; a donor of 0 clears the donor; an empty
// reason binds NULL and so lifts the exclusion. The reason is simplified and cut to 100
// characters. A booking confirmed by a standing receipt is refused before anything is written.
QString zuordnungSchreiben(TForm_DataCon& dc, qint64 buchung, std::optional<qint64> spender, std::optional<QString> grund) {
  const BuchungKurz b = buchungKurz(dc, buchung);
  if (!b.gefunden) return QStringLiteral("Die Buchung gibt es nicht mehr.");
  if (const QString nr = bestaetigtDurch(dc, buchung); !nr.isEmpty())
    return QStringLiteral("Die Buchung ist mit der Zuwendungsbestätigung Nr. %1 bestätigt. Stornieren Sie zuerst diese "
                          "Bestätigung.")
        .arg(nr);
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  // Creates the booking's row if needed so the updates below have something to change; an insert
  // that would duplicate a row is ignored.
  SQLite::Statement e(db, "INSERT OR IGNORE INTO QELZV_ZW_ZUORDNUNG (BUCHUNGSSCHLUESSEL, VEREINSNUMMER, JAHR) VALUES (?, ?, ?)");
  e.bind(1, static_cast<int64_t>(buchung));
  e.bind(2, s(b.verein));
  e.bind(3, b.jahr);
  e.exec();
  if (spender) {
    SQLite::Statement u(db, "UPDATE QELZV_ZW_ZUORDNUNG SET SPENDER = ? WHERE BUCHUNGSSCHLUESSEL = ?");
    if (*spender) u.bind(1, static_cast<int64_t>(*spender));
    else u.bind(1);
    u.bind(2, static_cast<int64_t>(buchung));
    u.exec();
  }
  if (grund) {
    SQLite::Statement u(db, "UPDATE QELZV_ZW_ZUORDNUNG SET AUSSCHLUSSGRUND = ? WHERE BUCHUNGSSCHLUESSEL = ?");
    bindText(u, 1, grund->simplified().left(100));
    u.bind(2, static_cast<int64_t>(buchung));
    u.exec();
  }
  // A row left with neither donor nor reason carries nothing to keep and is deleted, along with
  // any such row of any club.
  db.exec("DELETE FROM QELZV_ZW_ZUORDNUNG WHERE SPENDER IS NULL AND AUSSCHLUSSGRUND IS NULL");
  t.commit();
  return {};
}
}  // namespace

QString spenderZuordnen(TForm_DataCon& dc, qint64 buchung, qint64 spender) {
  // Clearing (0) needs no check; otherwise the count is 0 when the donor or booking is unknown or
  // their clubs differ.
  if (spender) {
    // Only a donor of the booking's own club.
    SQLite::Statement q(dc.db(), "SELECT count(*) FROM QELZV_ZW_SPENDER p JOIN QELZV_BUCHUNGEN b ON b.VEREINSNUMMER = "
                                 "p.VEREINSNUMMER WHERE p.SCHLUESSEL = ? AND b.SCHLUESSEL = ?");
    q.bind(1, static_cast<int64_t>(spender));
    q.bind(2, static_cast<int64_t>(buchung));
    q.executeStep();
    if (q.getColumn(0).getInt() == 0) return QStringLiteral("Den Spender gibt es in diesem Verein nicht.");
  }
  return zuordnungSchreiben(dc, buchung, spender, std::nullopt);
}

// An empty reason lifts the exclusion; if the booking then has no donor, its row is removed.
QString ausschliessen(TForm_DataCon& dc, qint64 buchung, const QString& grund) {
  return zuordnungSchreiben(dc, buchung, std::nullopt, grund);
}

}  // namespace zv::zuwendungen
