// CSV exports of online banking: no standard, so the columns are mapped by the user or
// by a preset that finds its column titles in the file.
#include "common/Codec1252.h"
#include "import/Kontoauszug.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zv::import {
namespace {

// Gives the encoding name that zuordnungText stores. zuordnungAusText reads back only the first
// two names; any other text, this last one included, becomes Windows-1252 there.
QString kodierungName(Kodierung k) {
  switch (k) {
    case Kodierung::Utf8: return QStringLiteral("UTF-8");
    case Kodierung::Latin1: return QStringLiteral("ISO-8859-1");
    default: return QStringLiteral("Windows-1252");
  }
}

// Four-digit years are tried before two-digit ones. Qt reads "yy" as 19yy, so "05.03.24" parses as
// 1924-03-05 and the hundred years added make it 2024-03-05. Blank or unreadable text gives
// nullopt.
std::optional<QDate> csvDatum(const QString& t) {
  const QString s = t.trimmed();
  for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
    const QDate d = QDate::fromString(s, QLatin1String(f));
    if (d.isValid()) return d;
  }
  for (const char* f : {"dd.MM.yy", "d.M.yy"}) {
    const QDate d = QDate::fromString(s, QLatin1String(f));
    if (d.isValid()) return d.addYears(100);  // two digits mean 20yy
  }
  return std::nullopt;
}

// A negative index means the column is not mapped. That index, like a column past the end of a
// short record, reads as an empty string, so optional fields need no checks of their own.
QString spalte(const QStringList& r, int i) { return i >= 0 && i < r.size() ? r[i].trimmed() : QString(); }

// The outer loop runs over the names, so the order of the names sets the priority. The first name
// found anywhere wins, even if a later name stands in an earlier column. Titles are trimmed and
// compared without case; the result is -1 when no title matches.
int finden(const QStringList& titel, const QStringList& namen) {
  for (const QString& n : namen)
    for (int i = 0; i < titel.size(); ++i)
      if (titel[i].trimmed().compare(n, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

// Only the UTF-8 path can report an error. The Windows-1252 and Latin-1 paths return at once. A
// UTF-8 byte-order mark is dropped before decoding. Callers judge success by whether fehler was
// filled, not by the text that is returned.
QString csvText(const QByteArray& daten, Kodierung k, QString* fehler) {
  if (k == Kodierung::Windows1252) return fromCp1252(daten);
  if (k == Kodierung::Latin1) return QString::fromLatin1(daten);
  QByteArray b = daten;
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  auto dekoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = dekoder.decode(b);
  if (dekoder.hasError() && fehler) {
    // The first line that is not UTF-8.
    int zeile = 1;
    for (const QByteArray& z : b.split('\n')) {
      auto d = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString probe = d.decode(z);
      if (d.hasError()) break;
      ++zeile;
    }
    *fehler = QStringLiteral("Zeile %1 ist nicht in der Kodierung UTF-8 geschrieben. Bitte wählen Sie die "
                             "Kodierung Windows-1252.")
                  .arg(zeile);
  }
  return text;
}

// Splits the text into records of fields. For each record, zeilennummern gets the physical line on
// which the record starts, so a quoted field with line breaks makes record numbers and line
// numbers differ. Errors are raised only when fehler is given. Without it the split is lenient:
// text after a closing quote is kept, and an unclosed quote runs to the end of the text.
QList<QStringList> csvZerlegen(const QString& text, QChar trenner, QList<int>* zeilennummern, QString* fehler,
                               const Fortschritt& fortschritt) {
  QList<QStringList> saetze;
  QStringList satz;
  QString feld;
  // One pass over the text, each character looked at once: the time grows with the size.
  bool inAnfuehrung = false, nachAnfuehrung = false, feldBegonnen = false, nurLeer = true;
  int zeile = 1, satzZeile = 1, anfuehrungZeile = 0;
  // A line with no characters at all adds no record. A record of empty fields, such as ";" or
  // "\"\"", is kept. The field that is open is always appended last.
  auto satzEnde = [&] {
    if (feldBegonnen || !satz.isEmpty() || !feld.isEmpty()) {
      satz << feld;
      saetze << satz;
      if (zeilennummern) *zeilennummern << satzZeile;
    }
    satz.clear();
    feld.clear();
    feldBegonnen = false;
    nurLeer = true;
    nachAnfuehrung = false;
  };
  // The line numbers are cleared along with the result, so callers never hold numbers that do not
  // match an empty list of records.
  auto abbruch = [&](const QString& grund) {
    *fehler = grund;
    if (zeilennummern) zeilennummern->clear();
    return QList<QStringList>{};
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Progress is reported every 65536 characters, and a false return from the callback cancels.
    // The cancel takes effect only when fehler is given.
    if (fortschritt && i % 65536 == 65535 && !fortschritt(i, text.size()) && fehler)
      return abbruch(QString::fromUtf8(AbbruchMeldung));
    const QChar c = text.at(i);
    // Lines are counted before quotes are handled, so line breaks inside a quoted field still
    // advance the line numbers used in messages.
    if (c == QLatin1Char('\n')) ++zeile;
    if (inAnfuehrung) {
      if (c == QLatin1Char('"')) {
        // A doubled quote inside quotes stands for one literal quote: "a""b" gives a"b. The index
        // skips the second quote.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
          feld += c;
          ++i;
        } else {
          inAnfuehrung = false;
          nachAnfuehrung = true;
        }
      } else if (c != QLatin1Char('\r')) {
        feld += c;
      }
      continue;
    }
    if (c == trenner) {
      satz << feld;
      feld.clear();
      feldBegonnen = true;
      nurLeer = true;
      nachAnfuehrung = false;
    } else if (c == QLatin1Char('\n')) {
      satzEnde();
      // zeile was already raised for this '\n', so the next record is recorded as starting on the
      // following line.
      satzZeile = zeile;
    } else if (c == QLatin1Char('\r')) {
    } else if (nachAnfuehrung) {
      // Blanks between a closing quote and the separator are skipped, so "\"a\" ;b" gives the
      // fields a and b.
      if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
      // Text after a closing quote: the quote opened earlier was not meant to hold this.
      if (fehler)
        return abbruch(QStringLiteral("Zeile %1: Das Anführungszeichen, das in Zeile %2 ein Feld beginnt, wird nicht "
                                      "am Ende des Feldes geschlossen.")
                           .arg(zeile)
                           .arg(anfuehrungZeile));
      // Lenient mode: the stray text is appended to the quoted value.
      feld += c;
    } else if (c == QLatin1Char('"') && nurLeer) {
      inAnfuehrung = true;
      anfuehrungZeile = zeile;
      feldBegonnen = true;
      feld.clear();
    } else {
      if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) nurLeer = false;
      feld += c;
    }
  }
  // The detectors split a cut prefix of the file without fehler, so a quoted field cut at the end
  // of that prefix does not fail them. Here it is simply closed by the final satzEnde.
  if (inAnfuehrung && fehler)
    return abbruch(QStringLiteral("Zeile %1: Das Anführungszeichen am Anfang eines Feldes wird bis zum Ende der Datei "
                                  "nicht geschlossen.")
                       .arg(anfuehrungZeile));
  // Handles a last line without a newline. A text that ends in '\n' adds nothing here, because
  // both the record and the field are empty.
  satzEnde();
  return saetze;
}

namespace {

bool leererSatz(const QStringList& s) {
  for (const QString& f : s)
    if (!f.trimmed().isEmpty()) return false;
  return true;
}

// Fields up to the last one that holds something: a separator at the end adds no column.
int gefuellteFelder(const QStringList& s) {
  // For example, "a;b;;" has four fields but returns 2.
  int n = int(s.size());
  while (n > 0 && s[n - 1].trimmed().isEmpty()) --n;
  return n;
}

// An IBAN with valid check digits ("DE12 3456 …" too); empty when the text is none.
QString ibanIn(const QString& text) {
  // Checks only the general shape, two letters, two digits and 10 to 30 letters or digits, not the
  // length for each country. The ISO 13616 check moves the first four characters to the end, turns
  // letters into 10 to 35, and takes the remainder modulo 97 step by step. A letter value has two
  // digits, hence ×100; a digit has one, hence ×10. The IBAN is valid when the remainder is 1.
  const QString t = QString(text).remove(QLatin1Char(' ')).toUpper();
  static const QRegularExpression form(QStringLiteral("^[A-Z]{2}\\d{2}[A-Z0-9]{10,30}$"));
  if (!form.match(t).hasMatch()) return {};
  const QString umgestellt = t.mid(4) + t.left(4);
  int rest = 0;
  for (QChar c : umgestellt) {
    const int wert = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
    rest = wert >= 10 ? (rest * 100 + wert) % 97 : (rest * 10 + wert) % 97;
  }
  return rest == 1 ? t : QString();
}

// The club's PayPal address: the one that stands in the most lines as sender or recipient.
QString eigeneAdresse(const QList<QStringList>& saetze, int ab, int absender, int empfaenger) {
  // Counts lowercased addresses that contain '@' in both columns, from record ab on. An unmapped
  // column (-1) reads as empty and is skipped. On a tie the address that first reached the count
  // stays. The result is empty when no address is found.
  QHash<QString, int> zahl;
  QString beste;
  for (int i = ab; i < saetze.size(); ++i)
    for (int spalteNr : {absender, empfaenger}) {
      const QString a = spalte(saetze[i], spalteNr).toLower();
      if (!a.contains(QLatin1Char('@'))) continue;
      if (++zahl[a] > zahl.value(beste)) beste = a;
    }
  return beste;
}

}  // namespace

// Runs in this order: check the mapping, decode, split, check the column count, read the head,
// then turn each data record into a line of the statement for its account. Any error rejects the
// whole file, so nothing is imported in part. A cancel returns only the cancel message, without
// this framing.
Leseergebnis csvLesen(const QByteArray& daten, const CsvZuordnung& z, const Fortschritt& fortschritt) {
  Leseergebnis r;
  auto abgelehnt = [&](const QString& grund) {
    r = Leseergebnis{};
    r.fehler = QStringLiteral("Die CSV-Datei kann nicht gelesen werden.\r\r") + grund +
               QStringLiteral("\r\rEs wurde nichts importiert.");
    return r;
  };
  if (!z.gueltig()) return abgelehnt(csvZuordnungFehlt(z));
  QString kodierFehler;
  const QString text = csvText(daten, z.kodierung, &kodierFehler);
  if (!kodierFehler.isEmpty()) return abgelehnt(kodierFehler);
  QList<int> nummern;
  QString zerlegFehler;
  const QList<QStringList> saetze = csvZerlegen(text, z.trenner, &nummern, &zerlegFehler, fortschritt);
  if (!zerlegFehler.isEmpty()) {
    // The cancel message is passed through unchanged, so the caller can still recognise it by its
    // text.
    if (zerlegFehler == QString::fromUtf8(AbbruchMeldung)) {
      r.fehler = zerlegFehler;
      return r;
    }
    return abgelehnt(zerlegFehler);
  }
  // A mapped column the file does not have is a wrong mapping, not an empty file.
  int spalten = 0;
  for (int i = 0; i < saetze.size(); ++i)
    if (nummern[i] > z.kopfzeilen) spalten = std::max(spalten, int(saetze[i].size()));
  if (spalten == 0)
    return abgelehnt(QStringLiteral("Nach den %1 Kopfzeilen folgt keine Zeile mit Umsätzen. Bitte prüfen Sie die Zahl "
                                    "der Kopfzeilen.")
                         .arg(z.kopfzeilen));
  // Only the two required columns must lie within that width; other columns beyond it simply read
  // empty. With 5 columns and the amount mapped to index 5, the message reports "Spalte 6".
  for (auto [spalte, titel] : {std::pair{z.datum, "Buchungstag"}, {z.betrag, "Betrag"}})
    if (spalte >= spalten)
      return abgelehnt(QStringLiteral("Die Zeilen der Datei haben höchstens %1 Spalten; für „%2“ ist aber Spalte %3 "
                                      "zugeordnet. Bitte ordnen Sie die Spalten neu zu.")
                           .arg(spalten)
                           .arg(QLatin1String(titel))
                           .arg(spalte + 1));
  // The header row (the last line of the head that holds something) and what stands before it.
  int kopf = -1;
  // The header is the last non-empty record that starts within the head lines. The records before
  // it go into the Vorspann. The first valid IBAN found there, in field order, becomes the account
  // when no account column is mapped.
  for (int i = 0; i < saetze.size() && nummern[i] <= z.kopfzeilen; ++i)
    if (!leererSatz(saetze[i])) kopf = i;
  QString kontoImKopf;
  for (int i = 0; i < kopf; ++i) {
    if (leererSatz(saetze[i])) continue;
    r.vorspann << saetze[i].mid(0, gefuellteFelder(saetze[i])).join(QStringLiteral("; ")).simplified();
    for (const QString& f : saetze[i])
      if (kontoImKopf.isEmpty()) kontoImKopf = ibanIn(f);
  }
  // When there is no head, kopfFelder is 0, which switches the field-count check below off.
  const int kopfFelder = kopf >= 0 ? gefuellteFelder(saetze[kopf]) : 0;
  const QStringList titel = kopf >= 0 ? saetze[kopf] : QStringList{};
  // Looks up PayPal columns that the mapping does not hold, by exact title without case. It
  // returns -1 when the title is absent, which skips the net check.
  auto titelSpalte = [&](const char* name) {
    for (int i = 0; i < titel.size(); ++i)
      if (titel[i].trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
    return -1;
  };
  const int netto = z.paypal ? titelSpalte("Netto") : -1;
  QString paypalKonto;
  if (z.paypal)
    paypalKonto = eigeneAdresse(saetze, kopf + 1, titelSpalte("Absender E-Mail-Adresse"),
                                titelSpalte("Empfänger E-Mail-Adresse"));

  QList<Kontoauszug> auszuege;
  // Keeps one statement per account, in the order accounts first appear. The returned reference is
  // used only until the next call, because appending to the list can move its elements.
  auto auszugFuer = [&](const QString& konto) -> Kontoauszug& {
    for (Kontoauszug& a : auszuege)
      if (a.iban == konto) return a;
    auszuege << Kontoauszug{};
    auszuege.last().iban = konto;
    return auszuege.last();
  };
  for (int i = 0; i < saetze.size(); ++i) {
    if (nummern[i] <= z.kopfzeilen) continue;
    const QStringList& s = saetze[i];
    const int zeile = nummern[i];
    if (leererSatz(s)) continue;
    // A field missing or one too many shifts every column after it: which value is the
    // amount is then a guess, and a wrong amount booked is worse than a refused file.
    if (kopfFelder > 0 && (s.size() < kopfFelder || gefuellteFelder(s) > std::max(kopfFelder, int(titel.size()))))
      return abgelehnt(QStringLiteral("Zeile %1 hat %2 Felder, die Kopfzeile aber %3. Ein Feld fehlt oder ist zu viel, "
                                      "so dass nicht sicher ist, welcher Wert zu welcher Spalte gehört. Bitte prüfen "
                                      "Sie diese Zeile in der Datei.")
                           .arg(zeile)
                           .arg(s.size() < kopfFelder ? s.size() : gefuellteFelder(s))
                           .arg(kopfFelder));
    if (z.paypal && spalte(s, z.buchungstext).contains(QLatin1String("Einbehaltung"), Qt::CaseInsensitive))
      continue;  // a hold and its release cancel out; neither moves money
    const QString info = spalte(s, z.info);
    // Applies only when an info column is mapped. For PayPal, every status other than
    // "Abgeschlossen" counts as pending; such lines are counted, not imported.
    if (z.info >= 0 && (info.contains(QLatin1String("vorgemerkt"), Qt::CaseInsensitive) ||
                        (z.paypal && info.compare(QLatin1String("Abgeschlossen"), Qt::CaseInsensitive) != 0))) {
      ++r.vorgemerkt;
      continue;
    }
    // The booking day is required. An unreadable or missing value date becomes a null QDate
    // instead of an error.
    const auto datum = csvDatum(spalte(s, z.datum));
    if (!datum)
      return abgelehnt(QStringLiteral("Zeile %1, Spalte %2: „%3“ ist kein Datum.")
                           .arg(zeile)
                           .arg(z.datum + 1)
                           .arg(spalte(s, z.datum)));
    const QString waehrung = spalte(s, z.waehrung);
    // An empty currency is accepted, and that includes an unmapped currency column.
    if (!waehrung.isEmpty() && waehrung != QLatin1String("EUR") && waehrung != QStringLiteral("€"))
      return abgelehnt(QStringLiteral("Zeile %1: Der Umsatz ist in der Währung %2, nicht in Euro. Es können nur Umsätze "
                                      "in Euro importiert werden.")
                           .arg(zeile)
                           .arg(waehrung));
    QString grund;
    const auto betrag = betragAusText(spalte(s, z.betrag), z.dezimalkomma, &grund);
    if (!betrag) return abgelehnt(QStringLiteral("Zeile %1, Spalte %2: %3").arg(zeile).arg(z.betrag + 1).arg(grund));
    Auszugszeile l;
    l.buchungstag = *datum;
    l.valuta = csvDatum(spalte(s, z.valuta)).value_or(QDate());
    l.betrag = *betrag;
    l.zweck = spalte(s, z.zweck).simplified();
    // When a second partner column is mapped, it names the partner for amounts below zero; the
    // first column names the partner otherwise.
    l.name = spalte(s, z.nameSoll >= 0 && betrag->roh() < 0 ? z.nameSoll : z.name).simplified();
    l.iban = spalte(s, z.iban).remove(QLatin1Char(' '));
    l.bic = spalte(s, z.bic);
    l.buchungstext = spalte(s, z.buchungstext);
    // A customer's end-to-end reference is not the bank's: CSV lines carry no bank reference,
    // except PayPal's transaction code, which is unique.
    const QString e2e = spalte(s, z.referenz);
    if (z.paypal) l.referenz = e2e;
    else if (e2e != QLatin1String("NOTPROVIDED")) l.endToEnd = e2e;
    // The statement is keyed by account. For PayPal it is the most frequent address. With an
    // account column it is that column's IBAN, and a value that is not a valid IBAN keys by an
    // empty string. Otherwise it is the IBAN from the head, which may be empty.
    Kontoauszug& a = auszugFuer(z.paypal ? paypalKonto : z.konto >= 0 ? ibanIn(spalte(s, z.konto)) : kontoImKopf);
    a.zeilen << l;
    const QString gebuehrText = spalte(s, z.gebuehr);
    if (z.gebuehr < 0 || gebuehrText.isEmpty()) continue;
    const auto gebuehr = betragAusText(gebuehrText, z.dezimalkomma, &grund);
    if (!gebuehr) return abgelehnt(QStringLiteral("Zeile %1, Spalte %2: %3").arg(zeile).arg(z.gebuehr + 1).arg(grund));
    // Gross plus fee must equal the net amount. For example, Brutto 10,00 with Gebühr -0,60 needs
    // Netto 9,40.
    if (netto >= 0) {
      const auto n = betragAusText(spalte(s, netto), z.dezimalkomma, &grund);
      if (!n || *n != *betrag + *gebuehr)
        return abgelehnt(QStringLiteral("Zeile %1: Brutto %2 und Gebühr %3 ergeben nicht den Nettobetrag „%4“.")
                             .arg(zeile)
                             .arg(geldText(betrag->roh()), geldText(gebuehr->roh()), spalte(s, netto)));
    }
    // A zero fee adds no line, but it has still been checked against the net amount above.
    if (gebuehr->roh() == 0) continue;
    // The fee is a line of its own: the gross amount goes to its counter account, the fee to
    // the account for payment fees, and together they move the balance by the net amount.
    Auszugszeile g;
    g.buchungstag = l.buchungstag;
    g.valuta = l.valuta;
    g.betrag = *gebuehr;
    g.name = QStringLiteral("PayPal");
    g.buchungstext = QStringLiteral("Gebühr");
    g.zweck = QStringLiteral("Gebühr zu %1 %2").arg(l.name, l.zweck).simplified();
    // The suffix keeps the fee line's reference apart from that of its gross line.
    if (!l.referenz.isEmpty()) g.referenz = l.referenz + QStringLiteral("/Gebühr");
    a.zeilen << g;
  }
  // An empty result still yields one statement, carrying the account found in the head or, for
  // PayPal, the address.
  if (auszuege.isEmpty()) auszugFuer(z.paypal ? paypalKonto : kontoImKopf);
  r.auszuege = auszuege;
  steuerzeichenEntfernen(r);
  return r;
}

// Gives the reason the date or amount mapping is missing; it is empty when both are mapped.
QString csvZuordnungFehlt(const CsvZuordnung& z) {
  if (z.datum < 0 && z.betrag < 0) return QStringLiteral("Es sind keine Spalten für Buchungstag und Betrag zugeordnet.");
  if (z.datum < 0) return QStringLiteral("Es ist keine Spalte für den Buchungstag zugeordnet.");
  if (z.betrag < 0) return QStringLiteral("Es ist keine Spalte für den Betrag zugeordnet.");
  return {};
}

// Returns the last non-empty record within the head lines, re-joined with the separator. No fehler
// is passed, so a decoding error still yields text.
QString csvKopfzeile(const QByteArray& daten, const CsvZuordnung& z) {
  if (z.kopfzeilen <= 0) return {};
  // Only the start of the file: the header is among its first lines.
  const QString text = csvText(daten.left(64 * 1024), z.kodierung);
  QList<int> nummern;
  const QList<QStringList> saetze = csvZerlegen(text, z.trenner, &nummern);
  QString kopf;
  for (int i = 0; i < saetze.size() && nummern[i] <= z.kopfzeilen; ++i) {
    bool leer = true;
    for (const QString& f : saetze[i]) leer = leer && f.trimmed().isEmpty();
    if (!leer) kopf = saetze[i].join(z.trenner).simplified();
  }
  return kopf;
}

// Built once, on first use. Detection tries the presets in this order and takes the first that
// matches. Within a list of titles, earlier names are preferred, and either spelling of a title
// matches.
const QList<CsvVorlage>& csvVorlagen() {
  auto l = [](std::initializer_list<const char*> titel) {
    QStringList t;
    for (const char* x : titel) t << QString::fromUtf8(x);
    return t;
  };
  static const QList<CsvVorlage> v = [&] {
    QList<CsvVorlage> v;
    CsvVorlage sk;
    sk.name = QStringLiteral("Sparkasse CSV-CAMT");
    sk.datum = l({"Buchungstag"});
    sk.valuta = l({"Valutadatum"});
    sk.betrag = l({"Betrag"});
    sk.zweck = l({"Verwendungszweck"});
    sk.partner = l({"Beguenstigter/Zahlungspflichtiger", "Begünstigter/Zahlungspflichtiger"});
    sk.iban = l({"Kontonummer/IBAN", "Kontonummer"});
    sk.referenz = l({"Kundenreferenz (End-to-End)"});
    sk.buchungstext = l({"Buchungstext"});
    sk.info = l({"Info"});
    sk.bic = l({"BIC (SWIFT-Code)", "BIC"});
    sk.waehrung = l({"Waehrung", "Währung"});
    sk.konto = l({"Auftragskonto"});
    v << sk;
    CsvVorlage vb;
    vb.name = QStringLiteral("Volksbank/Raiffeisenbank");
    vb.datum = l({"Buchungstag"});
    vb.valuta = l({"Valutadatum", "Valuta"});
    vb.betrag = l({"Betrag"});
    vb.zweck = l({"Verwendungszweck"});
    vb.partner = l({"Name Zahlungsbeteiligter", "Auftraggeber/Zahlungsempfänger"});
    vb.iban = l({"IBAN Zahlungsbeteiligter"});
    vb.referenz = l({"Referenz"});
    vb.buchungstext = l({"Buchungstext"});
    vb.bic = l({"BIC Zahlungsbeteiligter", "BIC"});
    vb.waehrung = l({"Waehrung", "Währung"});
    vb.konto = l({"IBAN Auftragskonto"});
    v << vb;
    // The whole booking text stands in "Buchungstext"; the kind of turnover in "Umsatzart".
    CsvVorlage cb;
    cb.name = QStringLiteral("Commerzbank");
    cb.datum = l({"Buchungstag"});
    cb.valuta = l({"Wertstellung"});
    cb.betrag = l({"Betrag"});
    cb.zweck = l({"Buchungstext"});
    cb.buchungstext = l({"Umsatzart"});
    cb.waehrung = l({"Währung"});
    cb.konto = l({"IBAN Kontoinhaber"});
    v << cb;
    CsvVorlage dkb;
    dkb.name = QStringLiteral("DKB");
    dkb.datum = l({"Buchungsdatum"});
    dkb.valuta = l({"Wertstellung"});
    dkb.betrag = l({"Betrag (€)"});
    dkb.zweck = l({"Verwendungszweck"});
    dkb.partner = l({"Zahlungspflichtige*r"});
    // Names the partner column used for amounts below zero; it becomes nameSoll in the mapping.
    dkb.partnerSoll = l({"Zahlungsempfänger*in"});
    dkb.iban = l({"IBAN"});
    dkb.referenz = l({"Kundenreferenz"});
    dkb.buchungstext = l({"Umsatztyp"});
    dkb.info = l({"Status"});
    v << dkb;
    CsvVorlage ing;
    ing.name = QStringLiteral("ING");
    ing.datum = l({"Buchung"});
    ing.valuta = l({"Wertstellungsdatum", "Valuta"});
    ing.betrag = l({"Betrag"});
    ing.zweck = l({"Verwendungszweck"});
    ing.partner = l({"Auftraggeber/Empfänger"});
    ing.buchungstext = l({"Buchungstext"});
    ing.waehrung = l({"Währung"});
    v << ing;
    CsvVorlage pp;
    pp.name = QStringLiteral("PayPal");
    // PayPal uses commas. Its records need no purpose column to match, and its fee and net amounts
    // take the special path in csvLesen.
    pp.trenner = QLatin1Char(',');
    pp.paypal = true;
    pp.datum = l({"Datum"});
    pp.betrag = l({"Brutto"});
    pp.gebuehr = l({"Gebühr"});
    pp.zweck = l({"Betreff", "Hinweis", "Artikelbezeichnung"});
    pp.partner = l({"Name"});
    pp.referenz = l({"Transaktionscode"});
    pp.buchungstext = l({"Typ"});
    pp.info = l({"Status"});
    pp.waehrung = l({"Währung"});
    v << pp;
    return v;
  }();
  return v;
}

namespace {
// The first column after `ab` with one of the titles, else the first anywhere ("Betrag;Währung"
// after "Saldo;Währung").
int findenAb(const QStringList& titel, const QStringList& namen, int ab) {
  for (int i = ab + 1; i < titel.size(); ++i)
    for (const QString& n : namen)
      if (titel[i].trimmed().compare(n, Qt::CaseInsensitive) == 0) return i;
  return finden(titel, namen);
}
}  // namespace

namespace {

// The first of the first 30 records that names the preset's columns, as the layout it gives.
std::optional<CsvZuordnung> vorlageInSaetzen(const CsvVorlage& v, Kodierung k, const QList<QStringList>& saetze,
                                            const QList<int>& nummern) {
  for (int i = 0; i < saetze.size() && i < 30; ++i) {
    const QStringList& t = saetze[i];
    CsvZuordnung z;
    z.trenner = v.trenner;
    z.kodierung = k;
    z.paypal = v.paypal;
    // the column of each title the preset knows (mapping field, preset titles)
    static constexpr std::pair<int CsvZuordnung::*, QStringList CsvVorlage::*> spalten[] = {
        {&CsvZuordnung::datum, &CsvVorlage::datum},       {&CsvZuordnung::betrag, &CsvVorlage::betrag},
        {&CsvZuordnung::zweck, &CsvVorlage::zweck},       {&CsvZuordnung::name, &CsvVorlage::partner},
        {&CsvZuordnung::konto, &CsvVorlage::konto},       {&CsvZuordnung::gebuehr, &CsvVorlage::gebuehr},
        {&CsvZuordnung::valuta, &CsvVorlage::valuta},     {&CsvZuordnung::iban, &CsvVorlage::iban},
        {&CsvZuordnung::referenz, &CsvVorlage::referenz}, {&CsvZuordnung::buchungstext, &CsvVorlage::buchungstext},
        {&CsvZuordnung::info, &CsvVorlage::info},         {&CsvZuordnung::bic, &CsvVorlage::bic},
        {&CsvZuordnung::nameSoll, &CsvVorlage::partnerSoll}};
    for (const auto& [feld, titel] : spalten) z.*feld = finden(t, v.*titel);
    if (z.datum < 0 || z.betrag < 0 || (z.zweck < 0 && !v.paypal) || (z.name < 0 && !v.partner.isEmpty()) ||
        (z.konto < 0 && !v.konto.isEmpty()) || (z.gebuehr < 0 && !v.gebuehr.isEmpty()))
      continue;
    z.waehrung = findenAb(t, v.waehrung, z.betrag);
    z.kopfzeilen = nummern[i];
    return z;
  }
  return std::nullopt;
}

// The UTF-8 decode is strict, so a Windows-1252 file with umlauts fails it and falls through to
// Windows-1252. Latin-1 is never tried here.
constexpr Kodierung Erkennungsfolge[] = {Kodierung::Utf8, Kodierung::Windows1252};

}  // namespace

// The whole file is decoded, but only the first 20000 characters are split. An invalid UTF-8 byte
// anywhere in the file therefore moves detection to Windows-1252.
std::optional<CsvZuordnung> csvVorlageAnwenden(const CsvVorlage& v, const QByteArray& daten) {
  for (Kodierung k : Erkennungsfolge) {
    QString fehler;
    const QString text = csvText(daten, k, &fehler);
    if (!fehler.isEmpty()) continue;
    QList<int> nummern;
    const QList<QStringList> saetze = csvZerlegen(text.left(20000), v.trenner, &nummern);
    if (auto z = vorlageInSaetzen(v, k, saetze, nummern)) return z;
  }
  return std::nullopt;
}

// Presets form the outer loop and encodings the inner one, as when calling csvVorlageAnwenden for
// each preset in turn. So the earliest matching preset wins, with UTF-8 before Windows-1252 for
// each preset.
std::optional<CsvZuordnung> csvVorlageErkennen(const QByteArray& daten) {
  // The same answer as trying csvVorlageAnwenden preset by preset, but each encoding is decoded
  // and each separator's records are split once, however many presets share them.
  struct Gelesen {
    bool versucht = false;
    // A text that failed to decode stays null. Later presets then skip that encoding without
    // decoding it again.
    QString text;  // null: not valid in this encoding
  };
  Gelesen gelesen[std::size(Erkennungsfolge)];
  // The splits are keyed by encoding index and separator, so presets that share a separator reuse
  // one split.
  QHash<std::pair<int, QChar>, std::pair<QList<QStringList>, QList<int>>> zerlegt;
  for (const CsvVorlage& v : csvVorlagen())
    for (size_t n = 0; n < std::size(Erkennungsfolge); ++n) {
      Gelesen& g = gelesen[n];
      if (!g.versucht) {
        g.versucht = true;
        QString fehler;
        const QString text = csvText(daten, Erkennungsfolge[n], &fehler);
        if (fehler.isEmpty()) g.text = text.left(20000);
      }
      if (g.text.isNull()) continue;
      auto it = zerlegt.find({int(n), v.trenner});
      if (it == zerlegt.end()) {
        QList<int> nummern;
        QList<QStringList> saetze = csvZerlegen(g.text, v.trenner, &nummern);
        it = zerlegt.insert({int(n), v.trenner}, {std::move(saetze), std::move(nummern)});
      }
      if (auto z = vorlageInSaetzen(v, Erkennungsfolge[n], it->first, it->second)) return z;
    }
  return std::nullopt;
}

// Falls back to guessing from title patterns: the first record, for each encoding and then each
// separator, with a date-like and an amount-like title. Only the date and amount columns are
// guessed; every other field keeps its default.
CsvZuordnung csvZuordnungVorschlagen(const QByteArray& daten) {
  if (auto z = csvVorlageErkennen(daten)) return *z;
  static const QRegularExpression datumTitel(QStringLiteral("datum|buchungstag|^buchung$|^date$|valuta|wertstellung"),
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression betragTitel(QStringLiteral("betrag|umsatz|brutto|^amount$"),
                                              QRegularExpression::CaseInsensitiveOption);
  for (Kodierung k : {Kodierung::Utf8, Kodierung::Windows1252}) {
    QString fehler;
    const QString text = csvText(daten.left(64 * 1024), k, &fehler);
    if (!fehler.isEmpty()) continue;
    for (QChar trenner : {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')}) {
      QList<int> nummern;
      const QList<QStringList> saetze = csvZerlegen(text.left(20000), trenner, &nummern);
      for (int i = 0; i < saetze.size() && i < 30; ++i) {
        CsvZuordnung z;
        for (int s = 0; s < saetze[i].size(); ++s) {
          const QString t = saetze[i][s].trimmed();
          if (t.size() > 40) continue;  // a sentence, not a title
          // A column that has been taken as the date is not also tested as the amount, because of
          // the else.
          if (z.datum < 0 && datumTitel.match(t).hasMatch()) z.datum = s;
          else if (z.betrag < 0 && betragTitel.match(t).hasMatch()) z.betrag = s;
        }
        if (z.datum < 0 || z.betrag < 0) continue;
        z.trenner = trenner;
        z.kodierung = k;
        // The matching record's starting line becomes the head, as for presets.
        z.kopfzeilen = nummern[i];
        return z;
      }
    }
  }
  return CsvZuordnung{};
}

// Writes 19 fields separated by '|', in the fixed order that zuordnungAusText reads back.
QString zuordnungText(const CsvZuordnung& z) {
  return QStringList{QString(z.trenner), z.dezimalkomma ? QStringLiteral("1") : QStringLiteral("0"),
                     kodierungName(z.kodierung), QString::number(z.kopfzeilen), QString::number(z.datum),
                     QString::number(z.valuta), QString::number(z.betrag), QString::number(z.zweck),
                     QString::number(z.name), QString::number(z.iban), QString::number(z.referenz),
                     QString::number(z.buchungstext), QString::number(z.info), QString::number(z.bic),
                     QString::number(z.waehrung), QString::number(z.nameSoll), QString::number(z.konto),
                     QString::number(z.gebuehr), z.paypal ? QStringLiteral("1") : QStringLiteral("0")}
      .join(QLatin1Char('|'));
}

// Accepts 13, 14 or 19 fields. The integers from index 3 fill the targets in order, so 13 fields
// set kopfzeilen through info, 14 fields set bic as well, and 19 fields set every one. Targets
// that are not read keep their defaults. Any field that is not an integer rejects the whole text.
std::optional<CsvZuordnung> zuordnungAusText(const QString& text) {
  const QStringList f = text.split(QLatin1Char('|'));
  // 13 fields: stored before the BIC column was known; 14 before currency, second partner,
  // own account, fee and the PayPal rules.
  if ((f.size() != 13 && f.size() != 14 && f.size() != 19) || f[0].size() != 1) return std::nullopt;
  CsvZuordnung z;
  z.trenner = f[0].at(0);
  z.dezimalkomma = f[1] == QLatin1String("1");
  z.kodierung = f[2] == QLatin1String("UTF-8")        ? Kodierung::Utf8
                : f[2] == QLatin1String("ISO-8859-1") ? Kodierung::Latin1
                                                      : Kodierung::Windows1252;
  int paypal = 0;
  int* ziele[] = {&z.kopfzeilen, &z.datum,    &z.valuta,   &z.betrag, &z.zweck,   &z.name,  &z.iban,
                  &z.referenz,   &z.buchungstext, &z.info, &z.bic,    &z.waehrung, &z.nameSoll, &z.konto,
                  &z.gebuehr,    &paypal};
  // There are 16 targets, equal to 19 − 3, so none of the accepted field counts can write past
  // them.
  for (int i = 0; i + 3 < f.size(); ++i) {
    bool ok = false;
    *ziele[i] = f[3 + i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  // Only an exact 1 turns the PayPal rules on.
  z.paypal = paypal == 1;
  return z;
}

}  // namespace zv::import
