/*
 * Shared helpers for reading bank statements: choosing a format by file extension and then by
 * leading bytes, passing the file to the format readers, parsing amount text exactly into Geld,
 * formatting raw sums as German money, removing control characters, and checking that a
 * statement's balances add up. The functions keep no state and work only on their arguments.
 * Amounts stay integers throughout: raw Geld values in hundredths of a cent, as the two divisions
 * by 100 in geldText show.
 */
#include "import/Kontoauszug.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zv::import {

// The magnitude is formatted so the sign can be written once; integer division drops the sub-cent
// digits. Example: roh -123456789 gives 1234567 cents, the integer part "12345" is grouped to
// "12.345", and the result is "-12.345,67 €".
QString geldText(qint64 roh) {
  const qint64 cent = (roh < 0 ? -roh : roh) / 100;
  QString ganz = QString::number(cent / 100);
  // Dots go in from the right every three digits, and the loop stops before position 0. So
  // "1234567" becomes "1.234.567", while "123" stays as it is.
  for (qsizetype i = ganz.size() - 3; i > 0; i -= 3) ganz.insert(i, QLatin1Char('.'));
  return (roh < 0 ? QStringLiteral("-") : QString()) + ganz + QLatin1Char(',') +
         QStringLiteral("%1").arg(cent % 100, 2, 10, QLatin1Char('0')) + QStringLiteral(" €");
}

// Counts the lines of every statement in the result; pending entries the readers left out are
// counted in vorgemerkt, not here.
int Leseergebnis::zeilenAnzahl() const {
  int n = 0;
  for (const Kontoauszug& a : auszuege) n += a.zeilen.size();
  return n;
}

// The extension decides first, so a ".csv" file that holds XML still goes to the CSV reader. Only
// extensions not listed fall through to the content tests.
Format formatErkennen(const QString& dateiname, const QByteArray& daten) {
  const QString endung = QFileInfo(dateiname).suffix().toLower();
  if (endung == QLatin1String("xml")) return Format::Camt;
  if (endung == QLatin1String("zip")) return Format::CamtZip;
  if (endung == QLatin1String("sta") || endung == QLatin1String("mt940")) return Format::Mt940;
  if (endung == QLatin1String("csv")) return Format::Csv;
  // The local-file signature of a zip archive marks a zip even when the name has no such
  // extension.
  if (daten.startsWith("PK\x03\x04")) return Format::CamtZip;
  // Only the first 4096 bytes are inspected, trimmed so that leading blank lines do not hide
  // "<?xml" or ":20:". A semicolon anywhere in them is the last test, for CSV.
  const QByteArray anfang = daten.left(4096).trimmed();
  if (anfang.startsWith("<?xml") || anfang.startsWith("<Document")) return Format::Camt;
  // ":20:" and ":25:" are MT940 field tags, matched at the very start or after a newline.
  if (anfang.startsWith(":20:") || anfang.contains("\n:20:") || anfang.contains("\n:25:")) return Format::Mt940;
  if (anfang.contains(';')) return Format::Csv;
  return Format::Unbekannt;
}

Leseergebnis dateiLesen(const QByteArray& daten, const QString& dateiname, const std::optional<CsvZuordnung>& csv,
                        const Fortschritt& fortschritt) {
  // Each reader's result, error included, is returned unchanged. A CSV file without a mapping and
  // an unknown format both reach the generic refusal below.
  switch (formatErkennen(dateiname, daten)) {
    case Format::Camt: return camtLesen(daten, fortschritt);
    case Format::CamtZip: return camtZipLesen(daten, dateiname, fortschritt);
    case Format::Mt940: return mt940Lesen(daten, fortschritt);
    case Format::Csv:
      if (csv) return csvLesen(daten, *csv, fortschritt);
      break;
    default: break;
  }
  Leseergebnis r;
  r.fehler = QStringLiteral("Die Datei \"%1\" ist weder ein Kontoauszug im Format CAMT.053 oder MT940 noch eine "
                            "CSV-Datei mit bekannten Spalten.")
                 .arg(QFileInfo(dateiname).fileName());
  return r;
}

QString keineUmsaetzeMeldung(const Leseergebnis& r) {
  if (r.vorgemerkt == 0) return QStringLiteral("Die Datei enthält keine gebuchten Umsätze.");
  return QStringLiteral("Die Datei enthält keine gebuchten Umsätze, nur %1 vorgemerkte, die erst nach ihrer Buchung "
                        "durch die Bank importiert werden können.")
      .arg(r.vorgemerkt);
}

// Example with dezimalkomma: "-1.234,56 €" loses the euro sign and the blanks, and the leading
// minus sets negativ. The last comma then splits "1.234" from "56", the grouped dots are removed,
// and 123456 cents become raw 12345600. A trailing minus ("250-") also negates, and a leading plus
// is dropped.
std::optional<Geld> betragAusText(const QString& eingabe, bool dezimalkomma, QString* fehler) {
  auto abgelehnt = [&](const QString& grund) -> std::optional<Geld> {
    if (fehler) *fehler = grund;
    return std::nullopt;
  };
  QString t = eingabe.trimmed();
  t.remove(QChar(0x20AC));  // "€"
  t.remove(QLatin1String("EUR"));
  t.remove(QLatin1Char(' '));
  t.remove(QChar(0xA0));
  bool negativ = false;
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
    negativ = t.startsWith(QLatin1Char('-'));
    t.remove(0, 1);
  } else if (t.endsWith(QLatin1Char('-'))) {
    negativ = true;
    t.chop(1);
  }
  const QChar dezimal = dezimalkomma ? QLatin1Char(',') : QLatin1Char('.');
  const QChar tausender = dezimalkomma ? QLatin1Char('.') : QLatin1Char(',');
  // Only the last decimal mark splits the text, so a second one stays in ganz and fails the digit
  // test: "1,2,3" is refused.
  const qsizetype punkt = t.lastIndexOf(dezimal);
  QString ganz = punkt < 0 ? t : t.left(punkt);
  QString bruch = punkt < 0 ? QString() : t.mid(punkt + 1);
  // Thousands separators only in groups of three.
  if (ganz.contains(tausender)) {
    static const QRegularExpression gruppenPunkt(QStringLiteral("^\\d{1,3}(\\.\\d{3})+$"));
    static const QRegularExpression gruppenKomma(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    if (!(dezimalkomma ? gruppenPunkt : gruppenKomma).match(ganz).hasMatch())
      return abgelehnt(QStringLiteral("„%1“ ist kein Betrag.").arg(eingabe.trimmed()));
    ganz.remove(tausender);
  }
  auto nurZiffern = [](const QString& s) {
    for (QChar c : s)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
  };
  // Either part may be empty, but not both: ",5" reads as 50 cents and "5," as 500 cents.
  if ((ganz.isEmpty() && bruch.isEmpty()) || !nurZiffern(ganz) || !nurZiffern(bruch))
    return abgelehnt(QStringLiteral("„%1“ ist kein Betrag.").arg(eingabe.trimmed()));
  while (bruch.size() > 2 && bruch.endsWith(QLatin1Char('0'))) bruch.chop(1);
  if (bruch.size() > 2)
    return abgelehnt(QStringLiteral("Der Betrag „%1“ hat mehr als zwei Nachkommastellen.").arg(eingabe.trimmed()));
  while (ganz.size() > 1 && ganz.startsWith(QLatin1Char('0'))) ganz.remove(0, 1);
  if (ganz.size() > 10) return abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
  // leftJustified pads a single decimal on the right, so "5" means 50 cents. Even with ten integer
  // digits the product fits well within qint64.
  const qint64 cent = (ganz.isEmpty() ? 0 : ganz.toLongLong()) * 100 + bruch.leftJustified(2, QLatin1Char('0')).toLongLong();
  if (cent > 999999999999LL) return abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
  // "-0,00" is zero, not a negative zero.
  return Geld::ausRoh((negativ ? -cent : cent) * 100);
}

QString zweckNormalisiert(const QString& zweck) { return zweck.simplified().toCaseFolded(); }

namespace {
// C0 characters (below 0x20, tab and line breaks included) count as control characters, as do DEL
// and the C1 block 0x7F–0x9F.
bool steuerzeichen(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); }
// For free text, each control character becomes a blank and simplified() then collapses runs and
// trims. So "A\tB\r\nC" becomes "A B C".
QString alsText(const QString& t) {
  QString r = t;
  for (QChar& c : r)
    if (steuerzeichen(c)) c = QLatin1Char(' ');
  return r.simplified();
}
// For identifiers, control characters are removed outright so the token stays in one piece; only
// outer blanks are trimmed and inner blanks are kept.
QString ohne(const QString& t) {
  QString r;
  r.reserve(t.size());
  for (QChar c : t)
    if (!steuerzeichen(c)) r += c;
  return r.trimmed();
}
}  // namespace

// Works in place on every statement and line. BIC, dates and balances are left untouched.
void steuerzeichenEntfernen(Leseergebnis& r) {
  for (Kontoauszug& a : r.auszuege) {
    a.iban = ohne(a.iban);
    a.nummer = ohne(a.nummer);
    for (Auszugszeile& z : a.zeilen) {
      z.name = alsText(z.name);
      z.zweck = alsText(z.zweck);
      z.buchungstext = alsText(z.buchungstext);
      z.iban = ohne(z.iban);
      z.referenz = ohne(z.referenz);
      z.endToEnd = ohne(z.endToEnd);
    }
  }
}

// Missing balances are reported first, naming which one is missing; the sum is checked only when
// both are present. Example: opening 100,00 € (raw 1000000) with lines +50,00 and -20,00 gives
// 1300000. A closing balance of 1300000 yields an empty string; any other value yields the three
// amounts.
QString auszugPruefen(const Kontoauszug& a) {
  const QString nr = a.nummer.isEmpty() ? QString() : QStringLiteral(" %1").arg(a.nummer);
  if (!a.anfangssaldo && !a.endsaldo) return QStringLiteral("Der Auszug%1 nennt weder Anfangs- noch Endsaldo.").arg(nr);
  if (!a.anfangssaldo) return QStringLiteral("Der Auszug%1 nennt keinen Anfangssaldo.").arg(nr);
  if (!a.endsaldo) return QStringLiteral("Der Auszug%1 nennt keinen Endsaldo.").arg(nr);
  // Whole cents in ten-thousandths: far from the range of qint64, no overflow.
  qint64 summe = a.anfangssaldo->betrag.roh();
  for (const Auszugszeile& z : a.zeilen) summe += z.betrag.roh();
  if (summe == a.endsaldo->betrag.roh()) return {};
  return QStringLiteral("Im Auszug%1 ergeben Anfangssaldo %2 und die Umsätze %3, der Endsaldo lautet aber %4.")
      .arg(nr, geldText(a.anfangssaldo->betrag.roh()), geldText(summe), geldText(a.endsaldo->betrag.roh()));
}

}  // namespace zv::import
