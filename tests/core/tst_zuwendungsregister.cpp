// What ordinary work on the books does to the register of receipts: a changed, reversed or
// deleted booking never stays confirmed by a standing receipt, the reconciliation adds up to
// the register, and fees of a sports club are never confirmed.
#include "Zuwendungsfixture.h"
#include "common/Formate.h"
#include "zuwendungen/Buchungsfolgen.h"
#include "zuwendungen/Formulardaten.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::zuwendungen;

namespace {
const QString V = QStringLiteral("4711");

// Unlike a default row, the empty optional lets a test tell a booking missing from the list apart
// from one that is present.
std::optional<Zuwendungsbuchung> zeile(TForm_DataCon& dc, qint64 buchung) {
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, V, 2024))
    if (z.buchung == buchung) return z;
  return std::nullopt;
}

// An unknown number yields a default receipt, so checks on it fail rather than crash.
Bestaetigung nummer(TForm_DataCon& dc, const QString& nr) {
  for (const Bestaetigung& b : register_(dc, V, 2024))
    if (b.nummer == nr) return b;
  return {};
}

// Every standing receipt's bookings: each at most once, each still a live donation.
void registerPruefen(TForm_DataCon& dc) {
  // gesehen catches a booking on two standing receipts, and lebend holds the bookings still in the
  // donation list.
  QSet<qint64> gesehen;
  QSet<qint64> lebend;
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, V, 2024))
    if (z.konto) lebend.insert(z.buchung);
  for (const Bestaetigung& b : register_(dc, V, 2024)) {
    // Cancelled receipts may still name dead or repeated bookings; only standing ones are held to
    // the rule.
    if (b.storniert) continue;
    for (const Posten& p : b.posten) {
      // Items without a booking, such as a non-cash donation entered without one, have nothing to
      // check.
      if (!p.buchung) continue;
      QVERIFY2(!gesehen.contains(p.buchung), qPrintable(b.nummer));
      gesehen.insert(p.buchung);
      QVERIFY2(lebend.contains(p.buchung), qPrintable(QStringLiteral("%1 bestätigt eine Buchung, die es nicht mehr gibt").arg(b.nummer)));
    }
  }
}

// The amounts the Zuwendungsliste sums as valid.
Geld listensumme(TForm_DataCon& dc) {
  // Adds the totals of all standing receipts; cancelled ones do not count.
  Geld summe;
  for (const Bestaetigung& b : register_(dc, V, 2024))
    if (!b.storniert) summe = summe + b.summe;
  return summe;
}

// Changes a booking's amount through the normal write path and returns the new booking's key.
qint64 aendern(TForm_DataCon& dc, qint64 alt, const char* betrag) {
  // The data connection's status and the remembered key make BuchungSchreiben treat the write as a
  // change of booking alt.
  dc.StringVerarbeitungsStatus = QStringLiteral("ändern");
  dc.IntegerAenderungsschluesselMerker = alt;
  const BuchungZeile b = buchungLesen(dc, alt);
  // Receipt number, date, counter account and remark are copied from the old booking, so only the
  // amount differs.
  const qint64 neu = BuchungSchreiben(dc, spendeneingabe(QString::number(b.BELEGNUMMER), formatDatum(b.DATUM),
                                                         QString::fromLatin1(betrag), QString::number(b.GEGENKONTONUMMER),
                                                         b.GEGENKONTOBEZEICHNUNG, b.BEMERKUNG));
  // The status goes back to "neu", otherwise the next write would also be taken as a change.
  dc.StringVerarbeitungsStatus = QStringLiteral("neu");
  return neu;
}
}  // namespace

class TestZuwendungsregister : public QObject {
  Q_OBJECT

 private slots:
  // A change of a receipted booking, locked or not: the receipt is cancelled and says why,
  // the new booking keeps donor and origin and can be confirmed once more, never twice.
  void aenderungHebtBestaetigungAuf_data() {
    QTest::addColumn<bool>("festgeschrieben");
    QTest::newRow("nicht festgeschrieben") << false;
    QTest::newRow("festgeschrieben") << true;
  }
  void aenderungHebtBestaetigungAuf() {
    QFETCH(bool, festgeschrieben);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    QVERIFY(ausstellen(dc, einzelEntwurf(dc, v.spende3), "%PDF 001").fehler.isEmpty());
    // Locking the books must lock at least one booking, so the locked case really runs on locked
    // data.
    if (festgeschrieben) QVERIFY(Daten_Festschreiben(dc) > 0);

    // Before the change the user is warned that it will cancel receipt 2024-001, with the reason
    // the cancellation will get.
    const QString frage = buchungsHinweis(dc, v.spende3, Buchungsvorgang::Aendern);
    QVERIFY2(frage.contains(QStringLiteral("Nr. 2024-001")) && frage.contains(QStringLiteral("storniert")), qPrintable(frage));
    QVERIFY(frage.contains(QStringLiteral("Buchung geändert am 15.06.2024")));
    // A booking without a receipt gets no warning.
    QVERIFY(buchungsHinweis(dc, v.spende1, Buchungsvorgang::Aendern).isEmpty());

    const qint64 neu = aendern(dc, v.spende3, "55,00");
    const Bestaetigung alt = nummer(dc, QStringLiteral("2024-001"));
    QVERIFY(alt.storniert);
    QCOMPARE(alt.stornoGrund, QStringLiteral("Buchung geändert am 15.06.2024"));
    QCOMPARE(pdfLesen(dc, alt.schluessel), QByteArray("%PDF 001"));
    registerPruefen(dc);

    const auto z = zeile(dc, neu);
    // The changed booking must be in the list before its fields are read.
    QVERIFY(z);
    QCOMPARE(z->status, Status::Offen);
    QCOMPARE(z->spender, v.schmidt);
    // The donor is taken over as assigned, not merely proposed.
    QVERIFY(!z->vorgeschlagen);
    // The new booking records which receipt it came from.
    QCOMPARE(herkunftDerBuchung(dc, neu), QStringLiteral("2024-001"));
    QVERIFY2(z->statusText().contains(QStringLiteral("2024-001")), qPrintable(z->statusText()));

    // Reissued: the new number covers the changed booking with its new amount.
    const Entwurf n = neuEntwurf(dc, alt.schluessel);
    QVERIFY2(n.fehler.isEmpty(), qPrintable(n.fehler));
    // The replacement confirms the new booking, not the replaced one.
    QCOMPARE(n.posten.first().buchung, neu);
    QCOMPARE(n.summe, Geld::ausDouble(55));
    QVERIFY(ausstellen(dc, n, "%PDF 002").fehler.isEmpty());
    // The new booking is now confirmed by 2024-002 and cannot get a third receipt.
    QVERIFY(einzelEntwurf(dc, neu).fehler.contains(QStringLiteral("bereits mit der Zuwendungsbestätigung Nr. 2024-002")));
    // Only the 55,00 of the replacement stands; the cancelled 2024-001 no longer counts.
    QCOMPARE(listensumme(dc), Geld::ausDouble(55));
    registerPruefen(dc);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE STATUS = 'Zuwendungsbestätigung storniert' AND "
                    "FELDINHALT5 = 'Buchung geändert am 15.06.2024'"),
             1);
  }

  // Reversal and deletion inside a Sammelbestätigung: the question names it, the receipt is
  // cancelled, and the other donations are open again.
  void stornoUndLoeschungHebenAuf_data() {
    QTest::addColumn<bool>("loeschen");
    QTest::newRow("storniert") << false;
    QTest::newRow("gelöscht") << true;
  }
  void stornoUndLoeschungHebenAuf() {
    QFETCH(bool, loeschen);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    QVERIFY(ausstellen(dc, sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 1, 1), QDate(2024, 12, 31)), "%PDF S").fehler.isEmpty());
    const Buchungsvorgang vorgang = loeschen ? Buchungsvorgang::Loeschen : Buchungsvorgang::Stornieren;
    // The warning names the collective receipt and says that the other donations on it become open
    // again.
    const QString frage = buchungsHinweis(dc, v.spende1, vorgang);
    QVERIFY2(frage.contains(QStringLiteral("Sammelbestätigung Nr. 2024-001")), qPrintable(frage));
    QVERIFY(frage.contains(QStringLiteral("übrigen Zuwendungen")));
    // Deletion must actually remove the booking for the cancellation to follow.
    if (loeschen) QCOMPARE(Buchung_Loeschen(dc, v.spende1), Loeschergebnis::Geloescht);
    else Buchung_Stornieren(dc, v.spende1);
    const Bestaetigung b = nummer(dc, QStringLiteral("2024-001"));
    QVERIFY(b.storniert);
    QCOMPARE(b.stornoGrund, loeschen ? QStringLiteral("Buchung gelöscht am 15.06.2024") : QStringLiteral("Buchung storniert am 15.06.2024"));
    QCOMPARE(zeile(dc, v.spende2)->status, Status::Offen);
    // The collective receipt was the only one, so nothing remains in the list total.
    QCOMPARE(listensumme(dc), Geld());
    registerPruefen(dc);
    // Reissued over the same period: what is left.
    const Entwurf n = neuEntwurf(dc, b.schluessel);
    QVERIFY2(n.fehler.isEmpty(), qPrintable(n.fehler));
    // The reissued draft keeps only spende2 and the aufwand booking: 1.322,50 plus 80,00.
    QCOMPARE(n.summe, Geld::ausDouble(1322.50 + 80));
  }

  // A standing receipt without its booking (a database written before the receipts followed
  // the bookings) and a refund: the reconciliation shows both and adds up to the register.
  void abstimmungErgibtRegister() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    QVERIFY(ausstellen(dc, sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 1, 1), QDate(2024, 12, 31)), "%PDF S").fehler.isEmpty());
    QVERIFY(ausstellen(dc, einzelEntwurf(dc, v.spende3), "%PDF E").fehler.isEmpty());
    // spende3 is reversed and spende1 changed directly in the database, so both receipts no longer
    // match their bookings.
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = SCHLUESSEL WHERE SCHLUESSEL = " + std::to_string(v.spende3));
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = 1200000 WHERE SCHLUESSEL = " + std::to_string(v.spende1));

    const Registerabstimmung r = registerabstimmung(dc, V, 2024);
    QCOMPARE(r.registerSumme, listensumme(dc));
    // The register still holds 2024-001 over 1.502,50 and 2024-002 over 50,00, together 1.552,50.
    QCOMPARE(r.registerSumme, Geld::ausDouble(100 + 1322.50 + 80 + 50));
    // Every standing amount is either backed by a booking on a donation account or listed as a
    // deviation.
    QCOMPARE(r.bestaetigtKonten + r.abweichend, r.registerSumme);
    QStringList gruende;
    for (const Registerabweichung& x : r.abweichungen) gruende << x.nummer + QLatin1Char(' ') + x.grund + QLatin1Char(' ') + formatBetrag(x.betrag.toDouble());
    // The change gives 100,00 confirmed against 120,00 booked, listed as -20,00; the reversed
    // spende3 leaves its 50,00 without a booking.
    QCOMPARE(gruende, (QStringList{QStringLiteral("2024-001 Bestätigter Betrag weicht von der Buchung ab -20,00"),
                                   QStringLiteral("2024-002 Bestätigung ohne gültige Buchung 50,00")}));
    Geld einnahmen, erstattungen;
    for (const Abstimmungszeile& a : r.konten) {
      QCOMPARE(a.bestaetigt + a.ausgeschlossen + a.offen, a.einnahmen);
      einnahmen = einnahmen + a.einnahmen;
      erstattungen = erstattungen + a.erstattungen;
    }
    // Income is counted again in SQL over all unreversed positive bookings on donation accounts.
    QCOMPARE(einnahmen.roh(), u.zahl("SELECT SUM(b.BETRAG) FROM QELZV_BUCHUNGEN b JOIN QELZV_ZW_KONTEN k ON k.KONTONUMMER = "
                                     "b.GEGENKONTONUMMER WHERE b.STORNOSCHLUESSEL IS NULL AND b.BETRAG > 0"));
    // Refunds are carried separately as negative amounts, here -30,00 in total.
    QCOMPARE(erstattungen, Geld::ausDouble(-30));

    // The report's rows carry both lines.
    const Quellen q = abstimmungsQuellen(dc, V, 2024);
    berichte::Datenquelle& d = *q.front().second;
    // The remark column is looked up by name, so the row order of the report source does not
    // matter.
    const int bemerkung = int(d.felder().indexOf(QStringLiteral("BEMERKUNG")));
    QStringList texte;
    while (d.naechste()) texte << d.wert(bemerkung).text;
    QVERIFY2(texte.contains(QStringLiteral("Bestätigung ohne gültige Buchung")), qPrintable(texte.join('|')));
    QVERIFY2(texte.contains(QStringLiteral("Erstattung: Rückzahlung")), qPrintable(texte.join('|')));
  }

  // § 10b Abs. 1 Satz 8 EStG: fees of a club that promotes one of the named purposes.
  void beitraegeNachZweck_data() {
    QTest::addColumn<QString>("zwecke");
    QTest::addColumn<QList<int>>("nummern");
    QTest::addColumn<bool>("freizeit");
    QTest::addColumn<bool>("erlaubt");
    // Sport, Heimatpflege and number 23 are refused, whether written in the text or given as a
    // number, even next to an allowed purpose.
    QTest::newRow("Sport im Text") << "des Sports (§ 52 Abs. 2 Satz 1 Nr. 21 AO)" << QList<int>{} << false << false;
    QTest::newRow("Sport als Nummer") << "des Sports" << QList<int>{21} << false << false;
    QTest::newRow("Heimatpflege") << "der Heimatpflege" << QList<int>{22} << false << false;
    QTest::newRow("Nr. 23 neben Jugendhilfe") << "der Jugendhilfe und des Karnevals" << QList<int>{4, 23} << false << false;
    // Kunst und Kultur is refused as Freizeitkultur and allowed otherwise.
    QTest::newRow("Freizeitkultur") << "von Kunst und Kultur" << QList<int>{5} << true << false;
    QTest::newRow("Kunst und Kultur") << "von Kunst und Kultur" << QList<int>{5} << false << true;
    // With no numbers given, the number is read from the "Nr. 4" in the text.
    QTest::newRow("Jugendhilfe") << "der Jugendhilfe (§ 52 Abs. 2 Satz 1 Nr. 4 AO)" << QList<int>{} << false << true;
  }
  void beitraegeNachZweck() {
    QFETCH(QString, zwecke);
    QFETCH(QList<int>, nummern);
    QFETCH(bool, freizeit);
    QFETCH(bool, erlaubt);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    Steuerdaten s = steuerdaten();
    s.zwecke = zwecke;
    s.zweckNummern = nummern;
    s.freizeitkultur = freizeit;
    s.beitraegeBestaetigen = true;
    // Saving with fees switched on is where the purpose is checked.
    const QString m = steuerdatenSpeichern(dc, V, s);
    QCOMPARE(m.isEmpty(), erlaubt);
    if (!erlaubt) {
      QVERIFY2(m.contains(QStringLiteral("§ 10b Abs. 1 Satz 8 EStG")), qPrintable(m));
      // Stored earlier with the setting on (a database from before the check): still refused.
      s.beitraegeBestaetigen = false;
      QVERIFY(steuerdatenSpeichern(dc, V, s).isEmpty());
      // Switches the setting on directly in the database, past the check in steuerdatenSpeichern.
      dc.db().exec("UPDATE QELZV_ZW_STEUERDATEN SET BEITRAEGE = 1");
      // Reading checks the purpose again and reports the setting as off.
      QVERIFY(!steuerdatenLesen(dc, V).beitraegeBestaetigen);
      QVERIFY2(einzelEntwurf(dc, v.beitrag).fehler.contains(QStringLiteral("§ 10b Abs. 1 Satz 8 EStG")),
               qPrintable(einzelEntwurf(dc, v.beitrag).fehler));
      for (const Posten& p : sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 1, 1), QDate(2024, 12, 31)).posten)
        QVERIFY(p.art != Zuwendungsart::Mitgliedsbeitrag);
      // The reconciliation does not list them as waiting for a receipt.
      for (const Abstimmungszeile& a : abstimmung(dc, V, 2024)) {
        if (a.art != Zuwendungsart::Mitgliedsbeitrag) continue;
        QVERIFY(a.offeneBuchungen.isEmpty());
        QCOMPARE(a.offen, Geld());
        QVERIFY(a.ausgeschlossen != Geld());
      }
    } else {
      // Stored numbers are those given, or {4} read from the Jugendhilfe text.
      QCOMPARE(steuerdatenLesen(dc, V).zweckNummern, nummern.isEmpty() ? QList<int>{4} : nummern);
      QVERIFY(einzelEntwurf(dc, v.beitrag).fehler.isEmpty());
    }
  }
};

QTEST_GUILESS_MAIN(TestZuwendungsregister)
#include "tst_zuwendungsregister.moc"
