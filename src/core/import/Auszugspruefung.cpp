/*
 * Checks a bank statement file against a financial account without writing anything, and renders
 * the result as semicolon-separated text. auszugOhneBuchen runs the import's stages in a fixed
 * order: format and CSV mapping, reading, choosing the file's bank account, checking that the
 * financial account is opened, linking, preparing rows and reconciling. It stops at the first
 * stage that sets an error. pruefungAlsCsv then writes one row per prepared entry, a blank line,
 * and the balance, reconciliation and note rows.
 */
#include "import/Auszugspruefung.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"

#include <QFileInfo>

namespace zv::import {

// A result with fehler set holds only what the stages before the failing one filled; the later
// fields keep their defaults.
Auszugspruefung auszugOhneBuchen(TForm_DataCon& dc, const QByteArray& daten, const QString& dateiname, int konto) {
  Auszugspruefung p;
  std::optional<CsvZuordnung> csv;
  // Only CSV needs a column mapping: the one stored for this file's layout comes first, a
  // recognised preset second. Other formats are read with an empty optional.
  if (formatErkennen(dateiname, daten) == Format::Csv) {
    csv = csvZuordnungFuerDatei(dc, daten);
    if (!csv) csv = csvVorlageErkennen(daten);
    if (!csv) {
      p.fehler = QStringLiteral("Die Spalten der CSV-Datei „%1“ sind nicht bekannt. Bitte importieren Sie eine Datei "
                                "dieser Bank einmal im Programm und ordnen Sie dort die Spalten zu.")
                     .arg(QFileInfo(dateiname).fileName());
      return p;
    }
  }
  p.gelesen = dateiLesen(daten, dateiname, csv);
  if (!p.gelesen.ok()) {
    p.fehler = p.gelesen.fehler;
    return p;
  }
  const Kontenauswahl auswahl = kontenDerDatei(dc, p.gelesen, konto);
  // Several candidate accounts with none chosen is an error here, because this path cannot ask.
  // Example: a file with two IBANs, `konto` unlinked, neither linked elsewhere gives two in
  // zurWahl and an empty bankkonto, so the run stops.
  if (!auswahl.fehler.isEmpty() || (auswahl.bankkonto.isEmpty() && auswahl.zurWahl.size() > 1)) {
    p.fehler = auswahl.fehler.isEmpty() ? kontenWahlMeldung(auswahl.zurWahl, konto) : auswahl.fehler;
    return p;
  }
  // The other accounts' statements are removed before lines are counted. A file whose lines all
  // belong to other accounts therefore ends with the no-transactions message.
  if (!auswahl.bankkonto.isEmpty()) p.andereKonten = nurBankkonto(p.gelesen, auswahl.bankkonto);
  if (p.gelesen.zeilenAnzahl() == 0) {
    p.fehler = keineUmsaetzeMeldung(p.gelesen);
    return p;
  }
  bool offen = false;
  // One pass both confirms that `konto` is an opened account of the current year and takes its
  // name for the output.
  for (const auto& [nr, name] : finanzkontenZurWahl(dc))
    if (nr == konto) {
      offen = true;
      p.kontoBezeichnung = name;
    }
  if (!offen) {
    p.fehler = QStringLiteral("Das Konto %1 ist kein eröffnetes Finanzkonto des Buchungsjahres %2.")
                   .arg(konto)
                   .arg(dc.IntegerAktJahr);
    return p;
  }
  p.zuordnung = kontoZuordnen(dc, p.gelesen, konto);
  // zielkontoPruefen runs only when kontoZuordnen reported nothing; whichever error appears first
  // stops the check.
  if (p.zuordnung.fehler.isEmpty()) p.zuordnung.fehler = zielkontoPruefen(dc, p.zuordnung, konto);
  if (!p.zuordnung.fehler.isEmpty()) {
    p.fehler = p.zuordnung.fehler;
    return p;
  }
  p.konto = konto;
  const Importstand stand = importstandLesen(dc, konto);
  // Rows are prepared against the stored import state, so duplicates of earlier imports are found
  // and voucher numbers continue from naechsterBeleg.
  p.posten = importVorbereiten(stand, p.gelesen, naechsterBeleg(dc, konto));
  p.abgleich = abgleichen(dc, konto, p.gelesen, p.posten);
  return p;
}

namespace {

// Embedded quotes are doubled inside the quoting. Example: a"b;c becomes "a""b;c".
QString feld(QString t) {
  // Quoted when it holds the separator, a quote or a line break; control characters are
  // gone already (the readers remove them).
  if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
      t.contains(QLatin1Char('\r')))
    return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  return t;
}

// "-1234,56": decimal comma, no thousands separators, as spreadsheets read it.
QString betrag(qint64 roh) {
  // roh is divided by 100 twice: first to cents, with the remainder dropped, then to euros. The
  // sign is added separately. Example: roh -12345678 gives cent 123456 and "-1234,56"; roh -5000
  // gives cent 50 and "-0,50".
  const qint64 cent = (roh < 0 ? -roh : roh) / 100;
  return (roh < 0 ? QStringLiteral("-") : QString()) + QString::number(cent / 100) + QLatin1Char(',') +
         QStringLiteral("%1").arg(cent % 100, 2, 10, QLatin1Char('0'));
}

// An invalid date gives an empty field.
QString datum(const QDate& d) { return d.isValid() ? formatDatum(d) : QString(); }

QString zeile(const QStringList& felder) {
  QStringList f;
  for (const QString& t : felder) f << feld(t);
  // Every row, the last included, ends with CR LF.
  return f.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

}  // namespace

QString pruefungAlsCsv(const Auszugspruefung& p, bool vierBereiche) {
  // Twelve fixed columns, then four share columns, one per sphere.
  QString t = zeile({QStringLiteral("Buchungstag"), QStringLiteral("Valuta"), QStringLiteral("Betrag"),
                     QStringLiteral("Auftraggeber/Empfänger"), QStringLiteral("IBAN"), QStringLiteral("BIC"),
                     QStringLiteral("Verwendungszweck"), QStringLiteral("Bankreferenz"), QStringLiteral("Sammelposten"),
                     QStringLiteral("Duplikat von"), QStringLiteral("Außerhalb des Buchungsjahres"),
                     QStringLiteral("Gegenkonto"), QStringLiteral("Anteil I %"), QStringLiteral("Anteil W %"),
                     QStringLiteral("Anteil Z %"), QStringLiteral("Anteil V %")});
  for (const Importposten& q : p.posten) {
    const Auszugszeile& z = q.zeile;
    QString duplikat;
    if (q.duplikatart != Duplikatart::Keins) {
      // A positive dateizeile means the earlier copy is a line of this same file; otherwise it is
      // a booked entry, named by its key and voucher.
      duplikat = q.frueher.dateizeile > 0
                     ? QStringLiteral("Zeile %1 der Datei").arg(q.frueher.dateizeile)
                     : QStringLiteral("Buchung %1, Beleg %2").arg(q.frueher.schluessel).arg(q.frueher.beleg);
      if (q.duplikatart == Duplikatart::Moeglich) duplikat = QStringLiteral("möglich: ") + duplikat;
    }
    // Out-of-year lines are recognised only by this exact lock text.
    const bool ausserhalb = q.sperre == QStringLiteral("liegt nicht im Buchungsjahr");
    QStringList anteile;
    // Each row keeps four share columns. They stay empty when the counter account is below 200,
    // and for Zweck and Vermoegen when only two spheres are used. Example: gegenkonto 150 leaves
    // all four empty.
    for (int b : {Ideell, Wirtschaftlich, Zweck, Vermoegen})
      anteile << (q.gegenkonto < 200 || (!vierBereiche && (b == Zweck || b == Vermoegen)) ? QString()
                                                                                           : QString::number(q.anteile[b]));
    t += zeile(QStringList{datum(z.buchungstag), datum(z.valuta), betrag(z.betrag.roh()), z.name, z.iban, z.bic, z.zweck,
                           z.referenz, z.sammelIndex > 0 ? QString::number(z.sammelIndex) : QString(), duplikat,
                           ausserhalb ? QStringLiteral("ja") : QStringLiteral("nein"),
                           q.gegenkonto > 0 ? QString::number(q.gegenkonto) : QString()} +
               anteile);
  }
  const Abgleich& a = p.abgleich;
  auto stimmt = [](bool ja) { return ja ? QStringLiteral("stimmt überein") : QStringLiteral("stimmt nicht überein"); };
  t += QStringLiteral("\r\n");
  t += zeile({QStringLiteral("Finanzkonto"), QString::number(p.konto), p.kontoBezeichnung});
  t += zeile({QStringLiteral("Bankkonto"), p.zuordnung.iban,
              p.zuordnung.iban.isEmpty() ? QStringLiteral("in der Datei nicht genannt")
              : p.zuordnung.verknuepft   ? QStringLiteral("verknüpft")
                                         : QStringLiteral("noch nicht verknüpft")});
  // Pending entries are counted here although they never become lines.
  t += zeile({QStringLiteral("Umsätze in der Datei"), QString::number(p.gelesen.zeilenAnzahl() + p.gelesen.vorgemerkt),
              QStringLiteral("davon vorgemerkt"), QString::number(p.gelesen.vorgemerkt)});
  // The start-balance rows appear only when the statement carries an opening balance.
  if (a.anfang) {
    t += zeile({QStringLiteral("Anfangssaldo laut Auszug"), datum(a.anfang->datum), betrag(a.anfang->betrag.roh())});
    t += zeile({QStringLiteral("Saldo des Finanzkontos zu Beginn des Tages"), datum(a.ersterTag), betrag(a.kontoAnfang),
                stimmt(a.anfangStimmt())});
  }
  t += zeile({QStringLiteral("Summe der Umsätze im Buchungsjahr"), QString::number(a.imJahr), betrag(a.summe)});
  t += zeile({QStringLiteral("Umsätze außerhalb des Buchungsjahres"), QString::number(a.ausserhalb)});
  if (a.ende) {
    // Whether the file agrees with itself is shown only when both its start and end balance exist.
    t += zeile({QStringLiteral("Endsaldo laut Auszug"), datum(a.ende->datum), betrag(a.ende->betrag.roh()),
                a.anfang ? stimmt(a.dateiStimmt()) : QString()});
    t += zeile({QStringLiteral("Saldo des Finanzkontos nach dem Buchen"), datum(a.ende->datum), betrag(a.kontoEnde),
                stimmt(a.endeStimmt())});
  }
  // With one balance missing, gut is false and the verdict reads "stimmt nicht überein". "nicht
  // möglich" is written only when both balances are missing.
  const bool gut = a.anfang && a.ende && a.anfangStimmt() && a.dateiStimmt() && a.endeStimmt();
  t += zeile({QStringLiteral("Abgleich"), !a.anfang && !a.ende ? QStringLiteral("nicht möglich")
                                          : gut                   ? QStringLiteral("stimmt überein")
                                                                  : QStringLiteral("stimmt nicht überein")});
  if (!p.andereKonten.isEmpty()) t += zeile({QStringLiteral("Hinweis"), andereKontenHinweis(p.andereKonten)});
  for (const QString& v : p.gelesen.vorspann) t += zeile({QStringLiteral("Vor der Kopfzeile"), v});
  // Only notes of abgleichText starting with these four prefixes are copied; every other note is
  // left out.
  for (const QString& f : abgleichText(a))
    if (f.startsWith(QStringLiteral("Im Auszug")) || f.startsWith(QStringLiteral("Der Auszug")) ||
        f.startsWith(QStringLiteral("Der Kontoauszug")) || f.startsWith(QStringLiteral("Die Datei nennt")))
      t += zeile({QStringLiteral("Hinweis"), f});
  return t;
}

}  // namespace zv::import
