/*
 * Runs the donation fixture through long random sequences of ordinary work and checks the register
 * after every step. Every random choice comes from a seeded mt19937. Gesetzeslauf keeps its own
 * model of each issued number with its total, its PDF bytes and whether it was cancelled. pruefen
 * compares the register against this model, against the live donation bookings, and against sums
 * taken straight from the booking table. laufen alternates schritt and pruefen and stops at the
 * first broken law or exception.
 */
#pragma once
// Random sequences of ordinary work on the donations of the club "4711" in 2024, with the
// register's laws (docs/zuwendungen-gesetze.md) checked after every step. Shared by the
// suite's test and the long run.
#include "Zuwendungsfixture.h"
#include "backup/Datensicherung.h"
#include "common/Formate.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSet>
#include <random>

namespace zv::test {

class Gesetzeslauf {
 public:
  // The cash account 100 is opened after the fixture so that transfers (operation 4) have a
  // counter account. The current financial account is then set back to 110, because new bookings
  // and lebendeBuchungen rely on 110.
  explicit Gesetzeslauf(unsigned seed) : m_zufall(seed) {
    m_dc = &m_u.gestartet();
    m_v = spendenverein(*m_dc);
    m_spender = {m_v.mueller, m_v.schmidt};
    Kontoeroeffnung(*m_dc, 100, QStringLiteral("Kasse"), 0.0);
    m_dc->IntegerAktFinKto = 110;
    m_dc->StringAktFinKtoBez = QStringLiteral("Girokonto");
  }

  // Runs `schritte` steps; the first broken law as German text (with seed, step and
  // operation), else empty.
  QString laufen(int schritte) {
    // A broken law in the fixture itself is reported apart from the steps.
    if (QString f = pruefen(); !f.isEmpty()) return QStringLiteral("vor dem ersten Schritt: ") + f;
    for (int i = 0; i < schritte; ++i) {
      QString was;
      // If schritt throws, was is still empty, so the message carries only the step number and the
      // exception text.
      try {
        was = schritt();
      } catch (const std::exception& e) {
        return QStringLiteral("Schritt %1 (%2): Ausnahme %3").arg(i).arg(was, QString::fromUtf8(e.what()));
      }
      if (QString f = pruefen(); !f.isEmpty()) return QStringLiteral("Schritt %1 nach „%2“: %3").arg(i).arg(was, f);
    }
    return {};
  }
  // Counts every receipt issued without error, cancelled ones included.
  int ausgestellt() const { return int(m_modell.size()); }

 private:
  using Z = zuwendungen::Zuwendungsbuchung;
  static inline const QString V = QStringLiteral("4711");

  Umgebung m_u;
  TForm_DataCon* m_dc = nullptr;
  Spendenverein m_v;
  std::mt19937 m_zufall;
  QList<qint64> m_spender;
  // Receipt numbers start above the fixture's 1 to 6 so random bookings never reuse them. m_pdf
  // makes each generated PDF's bytes unique.
  int m_beleg = 100, m_pdf = 0;
  bool m_festgeschrieben = false;
  // Once storniert is true, pruefen fails if the register shows the number as valid again.
  struct Ausgestellt {
    Geld summe;
    QByteArray pdf;
    bool storniert = false;
  };
  QMap<QString, Ausgestellt> m_modell;  // every number ever issued

  // Draws uniformly from 0 to n - 1; n must be at least 1, so every caller of eines checks for an
  // empty list first.
  int wuerfel(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_zufall); }
  template <class T>
  const T& eines(const QList<T>& l) { return l[wuerfel(int(l.size()))]; }

  // Keeps only entries with a nonzero konto.
  QList<Z> spenden() {
    QList<Z> l;
    for (const Z& z : zuwendungen::zuwendungsbuchungen(*m_dc, V, 2024))
      if (z.konto) l << z;
    return l;
  }
  // Bookings of 2024 on the giro account that are not in a reversal pair and not against 999; only
  // these are changed, reversed or deleted.
  QList<qint64> lebendeBuchungen() {
    QList<qint64> l;
    SQLite::Statement q(m_dc->db(), "SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '4711' AND JAHR = 2024 "
                                    "AND STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER <> 999 AND FINANZKONTONUMMER = 110");
    while (q.executeStep()) l << q.getColumn(0).getInt64();
    return l;
  }
  // Cents start at 100; one draw in ten uses the wide range. Example: wuerfel gives 12345, so cent
  // is 12445 and the input is 124,45. Any '.' is removed from the formatted amount, so input looks
  // like the fixture's "1322,50".
  QString betrag() {
    const int cent = 100 + wuerfel(wuerfel(10) == 0 ? 10000000 : 50000);
    return formatBetrag(cent / 100.0).remove(QLatin1Char('.'));
  }
  // Day offsets 0 to 365 cover all 366 days of 2024.
  QString datum() { return formatDatum(QDate(2024, 1, 1).addDays(wuerfel(366))); }
  QByteArray pdf() { return "%PDF zw " + QByteArray::number(++m_pdf); }

  // A draft that ausstellen rejects leaves the model unchanged, so pruefen then expects no new
  // number in the register.
  void ausstellenUndMerken(const zuwendungen::Entwurf& e) {
    const QByteArray p = pdf();
    const zuwendungen::Ausstellergebnis r = zuwendungen::ausstellen(*m_dc, e, p);
    if (r.fehler.isEmpty()) m_modell.insert(r.nummer, {e.summe, p, false});
  }

  void buchen(const QString& konto, const QString& name, bool ausgabe = false) {
    m_dc->StringVerarbeitungsStatus = QStringLiteral("neu");
    const int beleg = ++m_beleg;
    const qint64 k = BuchungSchreiben(*m_dc, spendeneingabe(QString::number(beleg), datum(),
                                                           (ausgabe ? QStringLiteral("-") : QString()) + betrag(), konto, name,
                                                           QStringLiteral("Zufall %1").arg(beleg)));
    // Three times in four a random known donor is assigned; otherwise the booking stays without
    // donor.
    if (wuerfel(4)) zuwendungen::spenderZuordnen(*m_dc, k, eines(m_spender));
  }

  QString schritt() {
    // Twenty equally likely outcomes; weights follow from how many cases share a label. Outcome 19
    // falls to default.
    const int op = wuerfel(20);
    TForm_DataCon& dc = *m_dc;
    switch (op) {
      case 0: case 1: case 2:
        // 210 appears twice, so a cash donation is twice as likely as a fee or an expense waiver.
        buchen(eines(QStringList{"210", "210", "200", "213"}), QStringLiteral("Spenden"));
        return QStringLiteral("Spende gebucht");
      case 3:
        buchen(QStringLiteral("210"), QStringLiteral("Spenden"), true);
        return QStringLiteral("Erstattung gebucht");
      case 4: {
        dc.StringVerarbeitungsStatus = QStringLiteral("neu");
        // A transfer from the giro account to the cash account; 100 has no donation kind, so it
        // must not change the register.
        BuchungSchreiben(dc, spendeneingabe(QString::number(++m_beleg), datum(), betrag(), QStringLiteral("100"),
                                            QStringLiteral("Kasse"), QStringLiteral("Umbuchung")));
        return QStringLiteral("Umbuchung");
      }
      case 5: case 6: {
        const QList<Z> l = spenden();
        if (!l.isEmpty()) ausstellenUndMerken(zuwendungen::einzelEntwurf(dc, eines(l).buchung));
        return QStringLiteral("Einzelbestätigung");
      }
      case 7: {
        const QDate von = QDate(2024, 1, 1).addDays(wuerfel(200));
        ausstellenUndMerken(zuwendungen::sammelEntwurf(dc, V, 2024, eines(m_spender), von, von.addDays(wuerfel(300))));
        return QStringLiteral("Sammelbestätigung");
      }
      case 8: {
        zuwendungen::Sachangaben s;
        s.bezeichnung = QStringLiteral("Stuhl, 3 Jahre alt");
        s.wert = Geld::ausDouble(10 + wuerfel(500));
        s.datum = QDate(2024, 1, 1).addDays(wuerfel(366));
        ausstellenUndMerken(zuwendungen::sachEntwurf(dc, V, 2024, eines(m_spender), 0, s));
        return QStringLiteral("Sachzuwendung");
      }
      case 9: case 10: {  // a change: amount, day or account
        const QList<qint64> l = lebendeBuchungen();
        if (l.isEmpty()) return QStringLiteral("Änderung (keine Buchung)");
        const BuchungZeile b = buchungLesen(dc, eines(l));
        // The module is switched to change mode for this key and set back to "neu" after the
        // write. Day and amount are each kept or redrawn with even chance, and the counter account
        // is redrawn one time in four.
        dc.StringVerarbeitungsStatus = QStringLiteral("ändern");
        dc.IntegerAenderungsschluesselMerker = b.SCHLUESSEL;
        const bool konto = wuerfel(4) == 0;
        const QString gegen = konto ? eines(QStringList{"210", "200", "213"}) : QString::number(b.GEGENKONTONUMMER);
        BuchungSchreiben(dc, spendeneingabe(QString::number(b.BELEGNUMMER), wuerfel(2) ? formatDatum(b.DATUM) : datum(),
                                            wuerfel(2) ? formatBetrag(b.BETRAG.toDouble()).remove(QLatin1Char('.')) : betrag(),
                                            gegen, b.GEGENKONTOBEZEICHNUNG, b.BEMERKUNG));
        dc.StringVerarbeitungsStatus = QStringLiteral("neu");
        // The label tells locked and open bookings apart in a failure message.
        return b.istFestgeschrieben() ? QStringLiteral("Änderung (festgeschrieben)") : QStringLiteral("Änderung");
      }
      case 11: {
        const QList<qint64> l = lebendeBuchungen();
        if (!l.isEmpty()) Buchung_Stornieren(dc, eines(l));
        return QStringLiteral("Storno");
      }
      case 12: {
        // Only bookings that are not locked are candidates for deletion.
        QList<qint64> l;
        for (qint64 k : lebendeBuchungen())
          if (!buchungLesen(dc, k).istFestgeschrieben()) l << k;
        if (!l.isEmpty()) Buchung_Loeschen(dc, eines(l));
        return QStringLiteral("Löschung");
      }
      case 13: case 14: {
        QList<zuwendungen::Bestaetigung> stehend;
        for (const auto& b : zuwendungen::register_(dc, V, 2024))
          if (!b.storniert) stehend << b;
        // One cancellation in five carries an empty reason.
        if (!stehend.isEmpty())
          zuwendungen::stornieren(dc, eines(stehend).schluessel, wuerfel(5) ? QStringLiteral("Falsche Anschrift") : QString(),
                                  dc.uhr().heute());
        return QStringLiteral("Bestätigung storniert");
      }
      case 15: {
        // Only cancelled receipts that no other receipt has replaced yet can get a new draft.
        QList<qint64> storniert;
        for (const auto& b : zuwendungen::register_(dc, V, 2024))
          if (b.storniert && b.ersetztDurch.isEmpty()) storniert << b.schluessel;
        if (!storniert.isEmpty()) ausstellenUndMerken(zuwendungen::neuEntwurf(dc, eines(storniert)));
        return QStringLiteral("neu ausgestellt");
      }
      case 16: {  // a new donor that turns out to be a known one
        // Up to three draws assign donations to the new donor, and the same donation may be drawn
        // twice. A collective receipt may be issued for it before it is merged into a known donor,
        // so the merge meets receipts and assignments under the new key.
        zuwendungen::Spender s{0, 0, QStringLiteral("Doppelt %1").arg(m_beleg), QStringLiteral("Weg 1"), QStringLiteral("12345"),
                               QStringLiteral("Ort"), {}, {}};
        zuwendungen::spenderSpeichern(dc, V, s);
        const QList<Z> l = spenden();
        for (int i = 0; i < 3 && !l.isEmpty(); ++i) zuwendungen::spenderZuordnen(dc, eines(l).buchung, s.schluessel);
        if (wuerfel(2)) ausstellenUndMerken(zuwendungen::sammelEntwurf(dc, V, 2024, s.schluessel, QDate(2024, 1, 1), QDate(2024, 12, 31)));
        zuwendungen::spenderZusammenfuehren(dc, V, eines(m_spender), s.schluessel);
        return QStringLiteral("Spender zusammengeführt");
      }
      case 17: {
        const QList<Z> l = spenden();
        if (!l.isEmpty()) zuwendungen::ausschliessen(dc, eines(l).buchung, wuerfel(2) ? QStringLiteral("Gegenleistung") : QString());
        return QStringLiteral("Ausschluss");
      }
      case 18:
        // When drawn, the year is locked only one time in eight.
        if (wuerfel(8) == 0) {
          Daten_Festschreiben(dc);
          m_festgeschrieben = true;
        }
        return QStringLiteral("Jahr festgeschrieben");
      default:
        // One time in six a backup and restore is made; its exceptions reach laufen's catch like
        // any other.
        if (wuerfel(6) == 0) return sichernUndZuruecklesen();
        return QStringLiteral("nichts");
    }
  }

  QString abdruck() { return registerAbdruck(*m_dc, V, 2024); }

  QString sichernUndZuruecklesen() {
    // The register text is taken before the backup and must come back byte for byte after the
    // restore of 2024.
    const QString vorher = abdruck();
    const QString datei = m_u.tmp.filePath(QStringLiteral("Gesetze.ZVS"));
    Datensichern(*m_dc);
    if (!Dateikopieren(*m_dc, datei, false)) throw std::runtime_error("Sicherung nicht geschrieben");
    if (!Datenherstellen(*m_dc, datei, 2024)) throw std::runtime_error("Rücksicherung abgelehnt");
    // The current financial account is set again after the restore, before further steps write
    // bookings.
    m_dc->IntegerAktFinKto = 110;
    m_dc->StringAktFinKtoBez = QStringLiteral("Girokonto");
    if (const QString nachher = abdruck(); nachher != vorher)
      throw std::runtime_error(("Rücksicherung ändert das Verzeichnis:\n" + vorher + "\n---\n" + nachher).toStdString());
    return QStringLiteral("Sicherung und Rücksicherung");
  }

  QString pruefen() {
    TForm_DataCon& dc = *m_dc;
    QHash<qint64, Z> lebend;
    for (const Z& z : spenden()) lebend.insert(z.buchung, z);
    // 1, 2, 4: one receipt per donation, and a standing receipt confirms the books as they are.
    QSet<qint64> bestaetigt;
    const QList<zuwendungen::Bestaetigung> reg = zuwendungen::register_(dc, V, 2024);
    Geld registerSumme;
    QSet<QString> nummern;
    for (const auto& b : reg) {
      nummern.insert(b.nummer);
      Geld summe;
      // Each receipt's total is checked against its items, cancelled ones included, before
      // cancelled ones are skipped.
      for (const auto& p : b.posten) summe = summe + p.betrag;
      if (summe != b.summe) return QStringLiteral("Nr. %1: Summe %2, Zuwendungen %3").arg(b.nummer, formatBetrag(b.summe.toDouble()), formatBetrag(summe.toDouble()));
      if (b.storniert) continue;
      registerSumme = registerSumme + b.summe;
      for (const auto& p : b.posten) {
        // Items with buchung 0 have no booking to compare, so only the total above holds them.
        if (!p.buchung) continue;
        if (bestaetigt.contains(p.buchung)) return QStringLiteral("Buchung %1 zweimal bestätigt (Nr. %2)").arg(p.buchung).arg(b.nummer);
        bestaetigt.insert(p.buchung);
        const auto it = lebend.constFind(p.buchung);
        if (it == lebend.constEnd()) return QStringLiteral("Nr. %1 bestätigt Beleg %2, der keine gültige Spende mehr ist").arg(b.nummer).arg(p.beleg);
        if (it->betrag != p.betrag || it->datum != p.datum)
          return QStringLiteral("Nr. %1 bestätigt Beleg %2 mit %3, gebucht sind %4").arg(b.nummer).arg(p.beleg).arg(formatBetrag(p.betrag.toDouble()), formatBetrag(it->betrag.toDouble()));
        if (it->bestaetigung != b.nummer) return QStringLiteral("Liste zeigt Beleg %1 nicht als bestätigt mit Nr. %2").arg(p.beleg).arg(b.nummer);
      }
    }
    // 5: the reconciliation adds up to the register and to the accounts' bookings.
    const zuwendungen::Registerabstimmung a = zuwendungen::registerabstimmung(dc, V, 2024);
    // Both the register total and confirmed plus differing must equal the sum of all receipts
    // still standing.
    if (a.registerSumme != registerSumme || a.bestaetigtKonten + a.abweichend != registerSumme)
      return QStringLiteral("Abstimmung %1 + %2 ergibt nicht das Verzeichnis %3")
          .arg(formatBetrag(a.bestaetigtKonten.toDouble()), formatBetrag(a.abweichend.toDouble()), formatBetrag(registerSumme.toDouble()));
    Geld einnahmen, erstattungen;
    for (const auto& k : a.konten) {
      // Each account's income must split exactly into confirmed, excluded and open.
      if (k.bestaetigt + k.ausgeschlossen + k.offen != k.einnahmen) return QStringLiteral("Konto %1 geht nicht auf").arg(k.konto);
      einnahmen = einnahmen + k.einnahmen;
      erstattungen = erstattungen + k.erstattungen;
    }
    // Sums the non-reversed 2024 bookings on every account that has a donation kind. Positive ones
    // must equal the reconciliation's income, negative ones its refunds.
    const auto summe = [&](const char* bedingung) {
      return Geld::ausRoh(m_u.zahl(QStringLiteral("SELECT COALESCE(SUM(b.BETRAG), 0) FROM QELZV_BUCHUNGEN b JOIN QELZV_ZW_KONTEN k "
                                                  "ON k.VEREINSNUMMER = b.VEREINSNUMMER AND k.KONTONUMMER = b.GEGENKONTONUMMER "
                                                  "WHERE b.JAHR = 2024 AND b.STORNOSCHLUESSEL IS NULL AND %1")
                                       .arg(QString::fromLatin1(bedingung))));
    };
    if (einnahmen != summe("b.BETRAG > 0")) return QStringLiteral("Einnahmen der Abstimmung weichen von den Buchungen ab");
    if (erstattungen != summe("b.BETRAG < 0")) return QStringLiteral("Erstattungen der Abstimmung weichen von den Buchungen ab");
    // 6, 7: numbers run without gaps; an issued number keeps its receipt and PDF; cancelled stays cancelled.
    for (int i = 0; i < reg.size(); ++i)
      if (reg[i].laufnummer != i + 1) return QStringLiteral("Nummern nicht fortlaufend bei %1").arg(reg[i].nummer);
    // Every number in the model must still be in the register with the same total and the same PDF
    // bytes.
    for (auto it = m_modell.begin(); it != m_modell.end(); ++it) {
      if (!nummern.contains(it.key())) return QStringLiteral("Nr. %1 fehlt im Verzeichnis").arg(it.key());
      for (const auto& b : reg) {
        if (b.nummer != it.key()) continue;
        if (b.summe != it->summe) return QStringLiteral("Nr. %1 hat eine andere Summe").arg(b.nummer);
        if (zuwendungen::pdfLesen(dc, b.schluessel) != it->pdf) return QStringLiteral("Nr. %1 hat ein anderes PDF").arg(b.nummer);
        if (it->storniert && !b.storniert) return QStringLiteral("Nr. %1 gilt wieder").arg(b.nummer);
        // The current cancellation state is recorded, so a later check catches a number that
        // becomes valid again.
        it->storniert = b.storniert;
      }
    }
    // With each model number already found, equal sizes mean the register holds no receipt beyond
    // what was issued.
    if (reg.size() != m_modell.size()) return QStringLiteral("Verzeichnis hat %1 Bestätigungen, ausgestellt wurden %2").arg(reg.size()).arg(m_modell.size());
    return {};
  }
};

}  // namespace zv::test
