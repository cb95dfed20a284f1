// MT940 in the German banks' variant: fields :20: to :62F:, the :61: turnover line and
// the structured :86: with its ?NN subfields; Windows-1252 text, fields continued over
// several lines.
#include "common/Codec1252.h"
#include "import/Kontoauszug.h"
#include "import/Kontoauszugimport.h"

#include <QHash>
#include <QRegularExpression>

namespace zv::import {
namespace {

struct Feld {
  QString tag;
  QString inhalt;  // continuation lines joined with '\n'
  int zeile = 0;
};

QString fehlertext(int zeile, const QString& tag, const QString& grund) {
  return QStringLiteral("Die Datei ist kein lesbarer Kontoauszug im Format MT940.\r\rZeile %1, Feld :%2: : %3"
                        "\r\rEs wurde nichts importiert.")
      .arg(zeile)
      .arg(tag, grund);
}

QDate jjmmtt(const QString& t) {
  if (t.size() != 6) return {};
  return QDate(2000 + t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
}

// Savings banks date quarterly fees "30.02.": a day past the month's end is its last day.
QDate valutaLesen(const QString& t) {
  const QDate d = jjmmtt(t);
  if (d.isValid() || t.size() != 6) return d;
  const int monat = t.mid(2, 2).toInt(), tag = t.mid(4, 2).toInt();
  if (monat < 1 || monat > 12 || tag < 1 || tag > 31) return {};
  const QDate erster(2000 + t.left(2).toInt(), monat, 1);
  return erster.addDays(erster.daysInMonth() - 1);
}

// "C241231EUR1234,56"
std::optional<Saldo> saldoLesen(const QString& t, QString* grund) {
  static const QRegularExpression re(QStringLiteral("^([CD])(\\d{6})([A-Z]{3})([0-9,]+)$"));
  const auto m = re.match(t.simplified().remove(QLatin1Char(' ')));
  if (!m.hasMatch()) {
    *grund = QStringLiteral("Der Saldo „%1“ ist nicht lesbar.").arg(t.simplified());
    return std::nullopt;
  }
  if (m.captured(3) != QLatin1String("EUR")) {
    *grund = QStringLiteral("Der Kontoauszug ist in der Währung %1, nicht in Euro. Es können nur Kontoauszüge in Euro "
                            "importiert werden.")
                 .arg(m.captured(3));
    return std::nullopt;
  }
  const QDate d = jjmmtt(m.captured(2));
  const auto g = betragAusText(m.captured(4), true, grund);
  if (!g || !d.isValid()) {
    if (grund->isEmpty()) *grund = QStringLiteral("Das Datum des Saldos ist ungültig.");
    return std::nullopt;
  }
  return Saldo{m.captured(1) == QLatin1String("D") ? -*g : *g, d};
}

// The subfields of a structured :86:, joined across lines first.
QMap<int, QString> unterfelder(const QString& inhalt, QString* gvc) {
  QMap<int, QString> f;
  const QString t = QString(inhalt).remove(QLatin1Char('\n'));
  *gvc = t.left(3);
  if (t.size() < 4) return f;
  const QChar trenner = t.at(3);
  int i = 3;
  while (i < t.size()) {
    if (t.at(i) != trenner || i + 2 >= t.size() || !t.at(i + 1).isDigit() || !t.at(i + 2).isDigit()) {
      ++i;
      continue;
    }
    const int nr = t.mid(i + 1, 2).toInt();
    int j = i + 3;
    while (j < t.size() && !(t.at(j) == trenner && j + 2 < t.size() && t.at(j + 1).isDigit() && t.at(j + 2).isDigit()))
      ++j;
    f[nr] += t.mid(i + 3, j - i - 3);
    i = j;
  }
  return f;
}

// The SEPA tags inside the purpose lines ("EREF+...SVWZ+...").
QString sepaTeil(const QString& zweck, const QString& tag) {
  static const QStringList tags{QStringLiteral("EREF+"), QStringLiteral("KREF+"), QStringLiteral("MREF+"),
                                QStringLiteral("CRED+"), QStringLiteral("DEBT+"), QStringLiteral("SVWZ+"),
                                QStringLiteral("ABWA+"), QStringLiteral("ABWE+"), QStringLiteral("IBAN+"),
                                QStringLiteral("BIC+"),  QStringLiteral("COAM+"), QStringLiteral("OAMT+")};
  const qsizetype a = zweck.indexOf(tag);
  if (a < 0) return {};
  const qsizetype beginn = a + tag.size();
  qsizetype ende = zweck.size();
  for (const QString& t : tags) {
    const qsizetype p = zweck.indexOf(t, beginn);
    if (p >= 0 && p < ende) ende = p;
  }
  return zweck.mid(beginn, ende - beginn).trimmed();
}

void details86(Auszugszeile& z, const QString& inhalt, const QString& eigenesKonto) {
  QString gvc;
  static const QRegularExpression gvcForm(QStringLiteral("^\\d{3}[^\\w\\s]"));
  if (!gvcForm.match(inhalt).hasMatch()) {
    z.zweck = QString(inhalt).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();  // unstructured
    return;
  }
  const QMap<int, QString> f = unterfelder(inhalt, &gvc);
  z.buchungstext = f.value(0).trimmed();
  QString zweck;
  for (int n = 20; n <= 29; ++n) zweck += f.value(n);
  for (int n = 60; n <= 63; ++n) zweck += f.value(n);
  const QString svwz = sepaTeil(zweck, QStringLiteral("SVWZ+"));
  const QString eref = sepaTeil(zweck, QStringLiteral("EREF+"));
  if (eref != QLatin1String("NOTPROVIDED")) z.endToEnd = eref;
  z.zweck = (svwz.isEmpty() && !zweck.contains(QLatin1String("SVWZ+")) ? zweck : svwz).simplified();
  z.iban = f.value(31).trimmed().remove(QLatin1Char(' '));
  z.name = (f.value(32) + f.value(33)).simplified();
  z.bic = f.value(30).trimmed();
  // Some banks name the club's own account in a return; the member is then only in the
  // ultimate-party tag, if anywhere.
  if (!eigenesKonto.isEmpty() && !z.iban.isEmpty() && gleichesKonto(eigenesKonto, z.iban)) {
    z.iban.clear();
    z.bic.clear();
    z.name = sepaTeil(zweck, QStringLiteral("ABWA+"));
    if (z.name.isEmpty()) z.name = sepaTeil(zweck, QStringLiteral("ABWE+"));
  }
}

}  // namespace

namespace {

// The tags that may follow `vorher` in a statement ("" before the first field). A line that
// begins with any other ":NN:" belongs to the field before it (a time ":12:11" in a purpose).
bool tagErlaubt(const QString& vorher, const QString& tag) {
  static const QHash<QString, QStringList> folge{
      {QString(), {QStringLiteral("20")}},
      {QStringLiteral("20"), {QStringLiteral("21"), QStringLiteral("25")}},
      {QStringLiteral("21"), {QStringLiteral("25")}},
      {QStringLiteral("25"), {QStringLiteral("28C"), QStringLiteral("28"), QStringLiteral("60F"), QStringLiteral("60M")}},
      {QStringLiteral("28C"), {QStringLiteral("60F"), QStringLiteral("60M")}},
      {QStringLiteral("28"), {QStringLiteral("60F"), QStringLiteral("60M")}},
      {QStringLiteral("60F"), {QStringLiteral("61"), QStringLiteral("62F"), QStringLiteral("62M"), QStringLiteral("86")}},
      {QStringLiteral("61"), {QStringLiteral("61"), QStringLiteral("86"), QStringLiteral("62F"), QStringLiteral("62M")}},
      {QStringLiteral("86"),
       {QStringLiteral("61"), QStringLiteral("62F"), QStringLiteral("62M"), QStringLiteral("64"), QStringLiteral("65")}},
      {QStringLiteral("62F"), {QStringLiteral("64"), QStringLiteral("65"), QStringLiteral("86"), QStringLiteral("20")}},
      {QStringLiteral("64"), {QStringLiteral("65"), QStringLiteral("86"), QStringLiteral("20")}},
      {QStringLiteral("65"), {QStringLiteral("65"), QStringLiteral("86"), QStringLiteral("20")}},
  };
  QString v = vorher;
  if (v == QLatin1String("60M")) v = QStringLiteral("60F");
  if (v == QLatin1String("62M")) v = QStringLiteral("62F");
  return folge.value(v).contains(tag);
}

// SWIFT and bank headers before the first field: "{1:F01…}{2:…}{4:", a BIC line
// ("ABNANL2A"), the message type ("940") or a session line ("0000 01INGBNL2AXXXX00001").
bool kopfzeile(const QString& zeile) {
  static const QRegularExpression kopf(QStringLiteral("^(\\{.*|[A-Z0-9 ]{1,40}|\\x01|\\$)$"));
  return kopf.match(zeile.trimmed()).hasMatch();
}

// An MT942 says so in its header (before the first field), or has a floor limit (:34F:) or time stamp (:13D:) and no
// opening balance, which every statement has.
bool zwischenmitteilung(const QStringList& zeilen) {
  static const QRegularExpression typ942(QStringLiteral("^(942|\\{1:[^}]*\\}\\{2:[IO]942.*)$"));
  static const QRegularExpression feld942(QStringLiteral("^:(34F|13D):"));
  static const QRegularExpression anfangssaldo(QStringLiteral("^:60[FM]:"));
  bool felder942 = false, kopf = true;
  // A line that cannot match is not handed to the expressions: a match costs allocations, and
  // most lines are no field's beginning.
  for (const QString& z : zeilen) {
    kopf = kopf && !z.startsWith(QLatin1String(":20:"));
    if (!z.startsWith(QLatin1Char(':')) && !kopf) continue;
    if (kopf && typ942.match(z.trimmed()).hasMatch()) return true;
    if (anfangssaldo.match(z).hasMatch()) return false;
    felder942 = felder942 || feld942.match(z).hasMatch();
  }
  return felder942;
}

}  // namespace

Leseergebnis mt940Lesen(const QByteArray& daten, const Fortschritt& fortschritt) {
  Leseergebnis r;
  const QStringList zeilen = splitLines(fromCp1252(daten));
  const qint64 proZeile = zeilen.isEmpty() ? 0 : daten.size() / zeilen.size();
  static const QRegularExpression feldBeginn(QStringLiteral("^:(\\d\\d[A-Z]?):"));
  if (zwischenmitteilung(zeilen)) {
    r.fehler = QStringLiteral("Die Datei ist eine Zwischenmitteilung, kein Kontoauszug (MT942). Sie nennt Umsätze des "
                              "laufenden Tages ohne Anfangs- und Endsaldo.\r\rBitte importieren Sie den Kontoauszug "
                              "(MT940) dieser Tage. Es wurde nichts importiert.");
    return r;
  }

  // Fields of each statement; a line "-" (or the block trailer "-}") ends a statement.
  QList<QList<Feld>> auszuege;
  QList<Feld> felder;
  for (int i = 0; i < zeilen.size(); ++i) {
    if (fortschritt && i % 4096 == 4095 && !fortschritt(i * proZeile, daten.size())) {
      r.fehler = QString::fromUtf8(AbbruchMeldung);
      return r;
    }
    const QString& zeile = zeilen[i];
    const auto m = zeile.startsWith(QLatin1Char(':')) ? feldBeginn.match(zeile) : QRegularExpressionMatch();
    const QString vorher = felder.isEmpty() ? QString() : felder.last().tag;
    if (m.hasMatch() && (tagErlaubt(vorher, m.captured(1)) || (felder.isEmpty() && m.captured(1) != QLatin1String("20")))) {
      if (m.captured(1) == QLatin1String("20") && !felder.isEmpty()) {
        auszuege << felder;  // a new statement without "-" between
        felder.clear();
      }
      felder << Feld{m.captured(1), zeile.mid(m.capturedLength()), i + 1};
    } else if (zeile.trimmed() == QLatin1String("-") || zeile.trimmed().startsWith(QLatin1String("-}"))) {
      if (!felder.isEmpty()) auszuege << felder;
      felder.clear();
    } else if (!felder.isEmpty()) {
      felder.last().inhalt += QLatin1Char('\n') + zeile;
    } else if (!zeile.trimmed().isEmpty() && !kopfzeile(zeile)) {
      r.fehler = QStringLiteral("Die Datei ist kein lesbarer Kontoauszug im Format MT940.\r\rZeile %1: Vor dem ersten "
                                "Feld steht Text, der zu keinem Feld gehört.\r\rEs wurde nichts importiert.")
                     .arg(i + 1);
      return r;
    }
  }
  // :61: value date, optional entry date, mark, optional currency letter, amount, type, reference.
  static const QRegularExpression umsatz(
      QStringLiteral("^(\\d{6})(\\d{4})?(RC|RD|C|D)([A-Z])?(\\d[0-9,]*)([NFS][A-Z0-9]{3})([^\\n]*)(?:\\n(.*))?$"),
      QRegularExpression::DotMatchesEverythingOption);
  for (const QList<Feld>& fs : auszuege) {
    Kontoauszug a;
    qsizetype letzte = -1;
    for (const Feld& f : fs) {
      QString grund;
      if (f.tag == QLatin1String("25")) {
        a.iban = f.inhalt.trimmed();
      } else if (f.tag == QLatin1String("28C")) {
        a.nummer = f.inhalt.trimmed();
      } else if (f.tag == QLatin1String("60F") || f.tag == QLatin1String("60M") || f.tag == QLatin1String("62F") ||
                 f.tag == QLatin1String("62M")) {
        const auto s = saldoLesen(f.inhalt, &grund);
        if (!s) {
          r.fehler = fehlertext(f.zeile, f.tag, grund);
          return r;
        }
        if (f.tag.startsWith(QLatin1String("60"))) a.anfangssaldo = s;
        else a.endsaldo = s;
      } else if (f.tag == QLatin1String("61")) {
        const QString inhalt = f.inhalt.trimmed();
        auto m = umsatz.match(inhalt);
        // A turnover line the bank wrapped before its amount ("…1126CR" / "30,00N062NONREF").
        if (!m.hasMatch() && inhalt.contains(QLatin1Char('\n')))
          m = umsatz.match(QString(inhalt).remove(inhalt.indexOf(QLatin1Char('\n')), 1));
        if (!m.hasMatch()) {
          r.fehler = fehlertext(f.zeile, f.tag, QStringLiteral("Die Umsatzzeile „%1“ hat keinen lesbaren Betrag.")
                                                      .arg(f.inhalt.section(QLatin1Char('\n'), 0, 0).trimmed()));
          return r;
        }
        Auszugszeile z;
        z.valuta = valutaLesen(m.captured(1));
        if (!z.valuta.isValid()) {
          r.fehler = fehlertext(f.zeile, f.tag, QStringLiteral("Das Valutadatum ist ungültig."));
          return r;
        }
        z.buchungstag = z.valuta;
        if (!m.captured(2).isEmpty()) {
          // The entry date has no year: the one nearest to the value date (around New Year).
          const int monat = m.captured(2).left(2).toInt(), tag = m.captured(2).mid(2).toInt();
          int jahr = z.valuta.year();
          if (monat - z.valuta.month() > 6) --jahr;
          else if (z.valuta.month() - monat > 6) ++jahr;
          const QDate d(jahr, monat, tag);
          if (!d.isValid()) {
            r.fehler = fehlertext(f.zeile, f.tag, QStringLiteral("Das Buchungsdatum ist ungültig."));
            return r;
          }
          z.buchungstag = d;
        }
        const auto g = betragAusText(m.captured(5), true, &grund);
        if (!g) {
          r.fehler = fehlertext(f.zeile, f.tag, grund);
          return r;
        }
        const QString kennung = m.captured(3);
        // RC: a credit reversed, so money leaves; RD: a debit reversed, money comes back.
        const bool soll = kennung == QLatin1String("D") || kennung == QLatin1String("RC");
        z.betrag = soll ? -*g : *g;
        z.storno = kennung.startsWith(QLatin1Char('R'));
        const QString rest = m.captured(7);
        const qsizetype doppel = rest.indexOf(QLatin1String("//"));
        const QString bankref = doppel < 0 ? QString() : rest.mid(doppel + 2).trimmed();
        if (!bankref.isEmpty() && bankref != QLatin1String("NONREF")) z.referenz = bankref;
        a.zeilen << z;
        letzte = a.zeilen.size() - 1;
      } else if (f.tag == QLatin1String("86")) {
        if (letzte >= 0) details86(a.zeilen[letzte], f.inhalt, a.iban);
        letzte = -1;
      }
    }
    r.auszuege << a;
  }
  steuerzeichenEntfernen(r);
  return r;
}

}  // namespace zv::import
