// CSV exports of online banking: no standard, so the columns are mapped by the user or
// by a preset that finds its column titles in the file.
#include "common/Codec1252.h"
#include "import/Kontoauszug.h"

#include <QStringDecoder>

namespace zv::import {
namespace {

QString kodierungName(Kodierung k) {
  switch (k) {
    case Kodierung::Utf8: return QStringLiteral("UTF-8");
    case Kodierung::Latin1: return QStringLiteral("ISO-8859-1");
    default: return QStringLiteral("Windows-1252");
  }
}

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

QString spalte(const QStringList& r, int i) { return i >= 0 && i < r.size() ? r[i].trimmed() : QString(); }

int finden(const QStringList& titel, const QStringList& namen) {
  for (const QString& n : namen)
    for (int i = 0; i < titel.size(); ++i)
      if (titel[i].trimmed().compare(n, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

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

QList<QStringList> csvZerlegen(const QString& text, QChar trenner, QList<int>* zeilennummern, QString* fehler,
                               const Fortschritt& fortschritt) {
  QList<QStringList> saetze;
  QStringList satz;
  QString feld;
  // One pass over the text, each character looked at once: the time grows with the size.
  bool inAnfuehrung = false, nachAnfuehrung = false, feldBegonnen = false, nurLeer = true;
  int zeile = 1, satzZeile = 1, anfuehrungZeile = 0;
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
  auto abbruch = [&](const QString& grund) {
    *fehler = grund;
    if (zeilennummern) zeilennummern->clear();
    return QList<QStringList>{};
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (fortschritt && i % 65536 == 65535 && !fortschritt(i, text.size()) && fehler)
      return abbruch(QString::fromUtf8(AbbruchMeldung));
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n')) ++zeile;
    if (inAnfuehrung) {
      if (c == QLatin1Char('"')) {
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
      satzZeile = zeile;
    } else if (c == QLatin1Char('\r')) {
    } else if (nachAnfuehrung) {
      if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
      // Text after a closing quote: the quote opened earlier was not meant to hold this.
      if (fehler)
        return abbruch(QStringLiteral("Zeile %1: Das Anführungszeichen, das in Zeile %2 ein Feld beginnt, wird nicht "
                                      "am Ende des Feldes geschlossen.")
                           .arg(zeile)
                           .arg(anfuehrungZeile));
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
  if (inAnfuehrung && fehler)
    return abbruch(QStringLiteral("Zeile %1: Das Anführungszeichen am Anfang eines Feldes wird bis zum Ende der Datei "
                                  "nicht geschlossen.")
                       .arg(anfuehrungZeile));
  satzEnde();
  return saetze;
}

Leseergebnis csvLesen(const QByteArray& daten, const CsvZuordnung& z, const Fortschritt& fortschritt) {
  Leseergebnis r;
  auto abgelehnt = [&](const QString& grund) {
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
  for (auto [spalte, titel] : {std::pair{z.datum, "Buchungstag"}, {z.betrag, "Betrag"}})
    if (spalte >= spalten)
      return abgelehnt(QStringLiteral("Die Zeilen der Datei haben höchstens %1 Spalten; für „%2“ ist aber Spalte %3 "
                                      "zugeordnet. Bitte ordnen Sie die Spalten neu zu.")
                           .arg(spalten)
                           .arg(QLatin1String(titel))
                           .arg(spalte + 1));
  Kontoauszug a;
  for (int i = 0; i < saetze.size(); ++i) {
    if (nummern[i] <= z.kopfzeilen) continue;
    const QStringList& s = saetze[i];
    const int zeile = nummern[i];
    bool leer = true;
    for (const QString& f : s) leer = leer && f.trimmed().isEmpty();
    if (leer) continue;
    if (z.info >= 0 && spalte(s, z.info).contains(QLatin1String("vorgemerkt"), Qt::CaseInsensitive)) {
      ++r.vorgemerkt;
      continue;
    }
    const auto datum = csvDatum(spalte(s, z.datum));
    if (!datum)
      return abgelehnt(QStringLiteral("Zeile %1, Spalte %2: „%3“ ist kein Datum.")
                           .arg(zeile)
                           .arg(z.datum + 1)
                           .arg(spalte(s, z.datum)));
    QString grund;
    const auto betrag = betragAusText(spalte(s, z.betrag), z.dezimalkomma, &grund);
    if (!betrag) return abgelehnt(QStringLiteral("Zeile %1, Spalte %2: %3").arg(zeile).arg(z.betrag + 1).arg(grund));
    Auszugszeile l;
    l.buchungstag = *datum;
    l.valuta = csvDatum(spalte(s, z.valuta)).value_or(QDate());
    l.betrag = *betrag;
    l.zweck = spalte(s, z.zweck).simplified();
    l.name = spalte(s, z.name).simplified();
    l.iban = spalte(s, z.iban).remove(QLatin1Char(' '));
    l.bic = spalte(s, z.bic);
    l.buchungstext = spalte(s, z.buchungstext);
    // A customer's end-to-end reference is not the bank's: CSV lines carry no bank reference.
    const QString e2e = spalte(s, z.referenz);
    if (e2e != QLatin1String("NOTPROVIDED")) l.endToEnd = e2e;
    // The own account column names the statement's bank account; where it changes, the
    // lines belong to another account's statement.
    const QString konto = spalte(s, z.konto).remove(QLatin1Char(' ')).toUpper();
    if (!konto.isEmpty() && konto != a.iban) {
      if (!a.iban.isEmpty()) {
        r.auszuege << a;
        a = Kontoauszug{};
      }
      a.iban = konto;
    }
    a.zeilen << l;
  }
  r.auszuege << a;
  steuerzeichenEntfernen(r);
  return r;
}

QString csvZuordnungFehlt(const CsvZuordnung& z) {
  if (z.datum < 0 && z.betrag < 0) return QStringLiteral("Es sind keine Spalten für Buchungstag und Betrag zugeordnet.");
  if (z.datum < 0) return QStringLiteral("Es ist keine Spalte für den Buchungstag zugeordnet.");
  if (z.betrag < 0) return QStringLiteral("Es ist keine Spalte für den Betrag zugeordnet.");
  return {};
}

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

const QList<CsvVorlage>& csvVorlagen() {
  static const QList<CsvVorlage> v{
      {QStringLiteral("Sparkasse CSV-CAMT"),
       {QStringLiteral("Buchungstag")},
       {QStringLiteral("Valutadatum")},
       {QStringLiteral("Betrag")},
       {QStringLiteral("Verwendungszweck")},
       {QStringLiteral("Beguenstigter/Zahlungspflichtiger"), QStringLiteral("Begünstigter/Zahlungspflichtiger")},
       {QStringLiteral("Kontonummer/IBAN"), QStringLiteral("Kontonummer")},
       {QStringLiteral("Kundenreferenz (End-to-End)")},
       {QStringLiteral("Buchungstext")},
       {QStringLiteral("Info")},
       {QStringLiteral("BIC (SWIFT-Code)"), QStringLiteral("BIC")},
       {QStringLiteral("Auftragskonto")}},
      {QStringLiteral("Volksbank/Raiffeisenbank"),
       {QStringLiteral("Buchungstag")},
       {QStringLiteral("Valutadatum"), QStringLiteral("Valuta")},
       {QStringLiteral("Betrag")},
       {QStringLiteral("Verwendungszweck")},
       {QStringLiteral("Name Zahlungsbeteiligter"), QStringLiteral("Auftraggeber/Zahlungsempfänger")},
       {QStringLiteral("IBAN Zahlungsbeteiligter")},
       {QStringLiteral("Referenz")},
       {QStringLiteral("Buchungstext")},
       {},
       {QStringLiteral("BIC Zahlungsbeteiligter"), QStringLiteral("BIC")},
       {QStringLiteral("IBAN Auftragskonto")}},
  };
  return v;
}

std::optional<CsvZuordnung> csvVorlageAnwenden(const CsvVorlage& v, const QByteArray& daten) {
  for (Kodierung k : {Kodierung::Utf8, Kodierung::Windows1252}) {
    QString fehler;
    const QString text = csvText(daten, k, &fehler);
    if (!fehler.isEmpty()) continue;
    QList<int> nummern;
    const QList<QStringList> saetze = csvZerlegen(text.left(20000), QLatin1Char(';'), &nummern);
    for (int i = 0; i < saetze.size() && i < 30; ++i) {
      const QStringList& t = saetze[i];
      CsvZuordnung z;
      z.kodierung = k;
      z.datum = finden(t, v.datum);
      z.betrag = finden(t, v.betrag);
      z.zweck = finden(t, v.zweck);
      z.name = finden(t, v.partner);
      if (z.datum < 0 || z.betrag < 0 || z.zweck < 0 || z.name < 0) continue;
      z.valuta = finden(t, v.valuta);
      z.iban = finden(t, v.iban);
      z.referenz = finden(t, v.referenz);
      z.buchungstext = finden(t, v.buchungstext);
      z.info = finden(t, v.info);
      z.bic = finden(t, v.bic);
      z.konto = finden(t, v.konto);
      z.kopfzeilen = nummern[i];
      return z;
    }
  }
  return std::nullopt;
}

std::optional<CsvZuordnung> csvVorlageErkennen(const QByteArray& daten) {
  for (const CsvVorlage& v : csvVorlagen())
    if (auto z = csvVorlageAnwenden(v, daten)) return z;
  return std::nullopt;
}

QString zuordnungText(const CsvZuordnung& z) {
  return QStringList{QString(z.trenner), z.dezimalkomma ? QStringLiteral("1") : QStringLiteral("0"),
                     kodierungName(z.kodierung), QString::number(z.kopfzeilen), QString::number(z.datum),
                     QString::number(z.valuta), QString::number(z.betrag), QString::number(z.zweck),
                     QString::number(z.name), QString::number(z.iban), QString::number(z.referenz),
                     QString::number(z.buchungstext), QString::number(z.info), QString::number(z.bic),
                     QString::number(z.konto)}
      .join(QLatin1Char('|'));
}

std::optional<CsvZuordnung> zuordnungAusText(const QString& text) {
  const QStringList f = text.split(QLatin1Char('|'));
  // 13 fields: stored before the BIC column was known; 14: before the own account column.
  if (f.size() < 13 || f.size() > 15 || f[0].size() != 1) return std::nullopt;
  CsvZuordnung z;
  z.trenner = f[0].at(0);
  z.dezimalkomma = f[1] == QLatin1String("1");
  z.kodierung = f[2] == QLatin1String("UTF-8")        ? Kodierung::Utf8
                : f[2] == QLatin1String("ISO-8859-1") ? Kodierung::Latin1
                                                      : Kodierung::Windows1252;
  int* ziele[] = {&z.kopfzeilen, &z.datum, &z.valuta, &z.betrag, &z.zweck, &z.name,
                  &z.iban,       &z.referenz, &z.buchungstext, &z.info, &z.bic, &z.konto};
  for (int i = 0; i + 3 < f.size(); ++i) {
    bool ok = false;
    *ziele[i] = f[3 + i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  return z;
}

}  // namespace zv::import
