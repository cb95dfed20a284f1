#include "import/Kontoauszug.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zv::import {

int Leseergebnis::zeilenAnzahl() const {
  int n = 0;
  for (const Kontoauszug& a : auszuege) n += a.zeilen.size();
  return n;
}

Format formatErkennen(const QString& dateiname, const QByteArray& daten) {
  const QString endung = QFileInfo(dateiname).suffix().toLower();
  if (endung == QLatin1String("xml")) return Format::Camt;
  if (endung == QLatin1String("zip")) return Format::CamtZip;
  if (endung == QLatin1String("sta") || endung == QLatin1String("mt940")) return Format::Mt940;
  if (endung == QLatin1String("csv")) return Format::Csv;
  if (daten.startsWith("PK\x03\x04")) return Format::CamtZip;
  const QByteArray anfang = daten.left(4096).trimmed();
  if (anfang.startsWith("<?xml") || anfang.startsWith("<Document")) return Format::Camt;
  if (anfang.startsWith(":20:") || anfang.contains("\n:20:") || anfang.contains("\n:25:")) return Format::Mt940;
  if (anfang.contains(';')) return Format::Csv;
  return Format::Unbekannt;
}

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
  if ((ganz.isEmpty() && bruch.isEmpty()) || !nurZiffern(ganz) || !nurZiffern(bruch))
    return abgelehnt(QStringLiteral("„%1“ ist kein Betrag.").arg(eingabe.trimmed()));
  while (bruch.size() > 2 && bruch.endsWith(QLatin1Char('0'))) bruch.chop(1);
  if (bruch.size() > 2)
    return abgelehnt(QStringLiteral("Der Betrag „%1“ hat mehr als zwei Nachkommastellen.").arg(eingabe.trimmed()));
  while (ganz.size() > 1 && ganz.startsWith(QLatin1Char('0'))) ganz.remove(0, 1);
  if (ganz.size() > 10) return abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
  const qint64 cent = (ganz.isEmpty() ? 0 : ganz.toLongLong()) * 100 + bruch.leftJustified(2, QLatin1Char('0')).toLongLong();
  if (cent > 999999999999LL) return abgelehnt(QString::fromUtf8(GeldGrenzeMeldung));
  // "-0,00" is zero, not a negative zero.
  return Geld::ausRoh((negativ ? -cent : cent) * 100);
}

QString zweckNormalisiert(const QString& zweck) { return zweck.simplified().toCaseFolded(); }

}  // namespace zv::import
