// MT940 in the German banks' variant: fields :20: to :62F:, the :61: turnover line and
// the structured :86: with its ?NN subfields; Windows-1252 text, fields continued over
// several lines.
#include "common/Codec1252.h"
#include "import/Kontoauszug.h"
#include "import/Kontoauszugimport.h"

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

// "C241231EUR1234,56"
std::optional<Saldo> saldoLesen(const QString& t, QString* grund) {
  static const QRegularExpression re(QStringLiteral("^([CD])(\\d{6})([A-Z]{3})([0-9,]+)$"));
  const auto m = re.match(t.simplified().remove(QLatin1Char(' ')));
  if (!m.hasMatch()) {
    *grund = QStringLiteral("Der Saldo „%1“ ist nicht lesbar.").arg(t.simplified());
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

Leseergebnis mt940Lesen(const QByteArray& daten, const Fortschritt& fortschritt) {
  Leseergebnis r;
  const QStringList zeilen = splitLines(fromCp1252(daten));
  const qint64 proZeile = zeilen.isEmpty() ? 0 : daten.size() / zeilen.size();
  static const QRegularExpression feldBeginn(QStringLiteral("^:(\\d\\d[A-Z]?):"));

  // Fields of each statement; a line "-" ends a statement.
  QList<QList<Feld>> auszuege;
  QList<Feld> felder;
  for (int i = 0; i < zeilen.size(); ++i) {
    if (fortschritt && i % 4096 == 4095 && !fortschritt(i * proZeile, daten.size())) {
      r.fehler = QString::fromUtf8(AbbruchMeldung);
      return r;
    }
    const QString& zeile = zeilen[i];
    const auto m = feldBeginn.match(zeile);
    if (m.hasMatch()) {
      felder << Feld{m.captured(1), zeile.mid(m.capturedLength()), i + 1};
    } else if (zeile.trimmed() == QLatin1String("-")) {
      if (!felder.isEmpty()) auszuege << felder;
      felder.clear();
    } else if (!felder.isEmpty()) {
      felder.last().inhalt += QLatin1Char('\n') + zeile;
    } else if (!zeile.trimmed().isEmpty() && !zeile.startsWith(QLatin1Char('{')) && zeile.trimmed() != QLatin1String("\x01")) {
      r.fehler = QStringLiteral("Die Datei ist kein lesbarer Kontoauszug im Format MT940.\r\rZeile %1: Vor dem ersten "
                                "Feld steht Text, der zu keinem Feld gehört.\r\rEs wurde nichts importiert.")
                     .arg(i + 1);
      return r;
    }
  }
  if (!felder.isEmpty()) auszuege << felder;
  if (auszuege.isEmpty()) {
    r.fehler = QStringLiteral("Die Datei ist kein lesbarer Kontoauszug im Format MT940.\r\rSie enthält kein Feld :20:."
                              "\r\rEs wurde nichts importiert.");
    return r;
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
        const auto m = umsatz.match(f.inhalt.trimmed());
        if (!m.hasMatch()) {
          r.fehler = fehlertext(f.zeile, f.tag, QStringLiteral("Die Umsatzzeile „%1“ hat keinen lesbaren Betrag.")
                                                      .arg(f.inhalt.section(QLatin1Char('\n'), 0, 0).trimmed()));
          return r;
        }
        Auszugszeile z;
        z.valuta = jjmmtt(m.captured(1));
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
