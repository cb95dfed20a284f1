/*
 * Checks the donation-receipt module against a seeded test club through its public functions:
 * amounts in words, age limits of the tax notice, the donation list, donor proposals and merging,
 * issuing, cancelling and reissuing receipts, collective and non-cash receipts, reconciliation,
 * and table creation on an existing database. Each database test builds a fresh Umgebung, starts
 * it with gestartet() and seeds it with spendenverein(), so no test sees another's state. Results
 * are checked against both the module's own readers and direct SQL counts through u.zahl, so a
 * reader cannot hide a wrong write.
 */
#include "Zuwendungsfixture.h"
#include "data/Schema.h"
#include "zuwendungen/Betragsworte.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::zuwendungen;

namespace {
// Club number of the seeded club; every call here that takes a club or SQL filter uses this value.
const QString V = QStringLiteral("4711");

// Finds one booking in the club's 2024 donation list, so its status, donor and receipt number can
// be checked the way the list shows them.
Zuwendungsbuchung zeile(TForm_DataCon& dc, qint64 buchung) {
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, V, 2024))
    if (z.buchung == buchung) return z;
  // A booking missing from the list yields a default-constructed row, so comparisons against it
  // fail instead of crashing.
  return {};
}
}  // namespace

class TestZuwendungen : public QObject {
  Q_OBJECT

 private slots:
  // Written by hand: every place value, every position of "eins"/"ein"/"eine".
  void betragInWorten_data() {
    // The input is a raw Geld value; the rows show 10000 raw units per euro and 100 per cent, e.g.
    // 13225000 is 1.322,50 Euro.
    QTest::addColumn<qint64>("roh");
    QTest::addColumn<QString>("worte");
    // With no whole euros the words still start with "null Euro" before the cents.
    QTest::newRow("0,01") << qint64(100) << QStringLiteral("null Euro und ein Cent");
    QTest::newRow("0,10") << qint64(1000) << QStringLiteral("null Euro und zehn Cent");
    QTest::newRow("0,99") << qint64(9900) << QStringLiteral("null Euro und neunundneunzig Cent");
    // A lone one before "Euro" or "Cent" is "ein", while a trailing one after hundreds or
    // thousands is "eins", as in the 101 and 1.001 rows.
    QTest::newRow("1") << qint64(10000) << QStringLiteral("ein Euro");
    QTest::newRow("1,01") << qint64(10100) << QStringLiteral("ein Euro und ein Cent");
    QTest::newRow("2") << qint64(20000) << QStringLiteral("zwei Euro");
    QTest::newRow("11") << qint64(110000) << QStringLiteral("elf Euro");
    QTest::newRow("16") << qint64(160000) << QStringLiteral("sechzehn Euro");
    QTest::newRow("21") << qint64(210000) << QStringLiteral("einundzwanzig Euro");
    QTest::newRow("30,30") << qint64(303000) << QStringLiteral("dreißig Euro und dreißig Cent");
    QTest::newRow("70,70") << qint64(707000) << QStringLiteral("siebzig Euro und siebzig Cent");
    QTest::newRow("99") << qint64(990000) << QStringLiteral("neunundneunzig Euro");
    QTest::newRow("100") << qint64(1000000) << QStringLiteral("einhundert Euro");
    QTest::newRow("101") << qint64(1010000) << QStringLiteral("einhunderteins Euro");
    QTest::newRow("111") << qint64(1110000) << QStringLiteral("einhundertelf Euro");
    QTest::newRow("999") << qint64(9990000) << QStringLiteral("neunhundertneunundneunzig Euro");
    QTest::newRow("1.000") << qint64(10000000) << QStringLiteral("eintausend Euro");
    QTest::newRow("1.001") << qint64(10010000) << QStringLiteral("eintausendeins Euro");
    QTest::newRow("1.322,50") << qint64(13225000) << QStringLiteral("eintausenddreihundertzweiundzwanzig Euro und fünfzig Cent");
    QTest::newRow("2.021") << qint64(20210000) << QStringLiteral("zweitausendeinundzwanzig Euro");
    QTest::newRow("10.000") << qint64(100000000) << QStringLiteral("zehntausend Euro");
    QTest::newRow("21.121,21") << qint64(211212100) << QStringLiteral("einundzwanzigtausendeinhunderteinundzwanzig Euro und einundzwanzig Cent");
    QTest::newRow("100.000") << qint64(1000000000) << QStringLiteral("einhunderttausend Euro");
    QTest::newRow("101.500") << qint64(1015000000) << QStringLiteral("einhunderteintausendfünfhundert Euro");
    QTest::newRow("201.000") << qint64(2010000000) << QStringLiteral("zweihunderteintausend Euro");
    QTest::newRow("999.999,99") << qint64(9999999900) << QStringLiteral("neunhundertneunundneunzigtausendneunhundertneunundneunzig Euro und neunundneunzig Cent");
    // From a million upward the groups are separate words, and one million and one billion take
    // the feminine "eine".
    QTest::newRow("1.000.000") << qint64(10000000000) << QStringLiteral("eine Million Euro");
    QTest::newRow("1.000.001") << qint64(10000010000) << QStringLiteral("eine Million eins Euro");
    QTest::newRow("1.001.000") << qint64(10010000000) << QStringLiteral("eine Million eintausend Euro");
    QTest::newRow("1.200.000") << qint64(12000000000) << QStringLiteral("eine Million zweihunderttausend Euro");
    QTest::newRow("2.000.017") << qint64(20000170000) << QStringLiteral("zwei Millionen siebzehn Euro");
    QTest::newRow("21.000.000") << qint64(210000000000) << QStringLiteral("einundzwanzig Millionen Euro");
    // Inside a million or billion group a trailing one is "ein" rather than "eins", so 101 million
    // reads "einhundertein Millionen".
    QTest::newRow("101.000.000") << qint64(1010000000000) << QStringLiteral("einhundertein Millionen Euro");
    QTest::newRow("201.000.000") << qint64(2010000000000) << QStringLiteral("zweihundertein Millionen Euro");
    QTest::newRow("999.999.999") << qint64(9999999990000) << QStringLiteral("neunhundertneunundneunzig Millionen neunhundertneunundneunzigtausendneunhundertneunundneunzig Euro");
    QTest::newRow("1.000.000.000") << qint64(10000000000000) << QStringLiteral("eine Milliarde Euro");
    QTest::newRow("1.000.000.001") << qint64(10000000010000) << QStringLiteral("eine Milliarde eins Euro");
    QTest::newRow("1.001.001.001") << qint64(10010010010000) << QStringLiteral("eine Milliarde eine Million eintausendeins Euro");
    QTest::newRow("1.999.999.999,99") << qint64(19999999999900) << QStringLiteral("eine Milliarde neunhundertneunundneunzig Millionen neunhundertneunundneunzigtausendneunhundertneunundneunzig Euro und neunundneunzig Cent");
    QTest::newRow("2.000.000.000") << qint64(20000000000000) << QStringLiteral("zwei Milliarden Euro");
    QTest::newRow("5.005.005.005,05") << qint64(50050050050500) << QStringLiteral("fünf Milliarden fünf Millionen fünftausendfünf Euro und fünf Cent");
    QTest::newRow("9.999.999.999,99") << qint64(99999999999900) << QStringLiteral("neun Milliarden neunhundertneunundneunzig Millionen neunhundertneunundneunzigtausendneunhundertneunundneunzig Euro und neunundneunzig Cent");
    // 125 raw is 1,25 cents and must give one cent.
    QTest::newRow("halber Cent zur geraden Zahl") << qint64(125) << QStringLiteral("null Euro und ein Cent");
    // 150 raw is 1,5 cents and must give two cents, so the half cent rounds to the even number.
    QTest::newRow("halber Cent aufwärts zur geraden Zahl") << qint64(150) << QStringLiteral("null Euro und zwei Cent");
    QTest::newRow("0") << qint64(0) << QStringLiteral("null Euro");
    // A negative amount must produce an empty string rather than words.
    QTest::newRow("negativ") << qint64(-10000) << QString();
  }
  void betragInWorten() {
    QFETCH(qint64, roh);
    QFETCH(QString, worte);
    // Only the fetched row changes between runs; each row is compared as a whole string.
    QCOMPARE(zuwendungen::betragInWorten(Geld::ausRoh(roh)), worte);
  }

  // The form's limits run from the notice's date to the day of issuing.
  void bescheidalter_data() {
    // Art 1 selects a Freistellungsbescheid with a five-year limit, any other value a § 60a
    // Feststellung with a three-year limit.
    QTest::addColumn<int>("art");
    QTest::addColumn<QDate>("bescheid");
    QTest::addColumn<QDate>("ausstellung");
    QTest::addColumn<bool>("erlaubt");
    // Exactly five years to the day is still allowed; one day earlier is refused, so the limit is
    // inclusive.
    QTest::newRow("Freistellung 5 Jahre genau") << 1 << QDate(2019, 6, 15) << QDate(2024, 6, 15) << true;
    QTest::newRow("Freistellung einen Tag zu alt") << 1 << QDate(2019, 6, 14) << QDate(2024, 6, 15) << false;
    QTest::newRow("Freistellung frisch") << 1 << QDate(2024, 1, 2) << QDate(2024, 6, 15) << true;
    QTest::newRow("60a 3 Jahre genau") << 2 << QDate(2021, 6, 15) << QDate(2024, 6, 15) << true;
    QTest::newRow("60a einen Tag zu alt") << 2 << QDate(2021, 6, 14) << QDate(2024, 6, 15) << false;
    QTest::newRow("60a 4 Jahre") << 2 << QDate(2020, 7, 1) << QDate(2024, 6, 15) << false;
    // A notice dated after the day of issuing is refused as well, but not for its age.
    QTest::newRow("Bescheid nach Ausstellung") << 1 << QDate(2024, 6, 16) << QDate(2024, 6, 15) << false;
  }
  void bescheidalter() {
    QFETCH(int, art);
    QFETCH(QDate, bescheid);
    QFETCH(QDate, ausstellung);
    QFETCH(bool, erlaubt);
    Steuerdaten s = steuerdaten();
    s.bescheidart = art == 1 ? Bescheidart::Freistellungsbescheid : Bescheidart::Feststellung60a;
    s.bescheidDatum = bescheid;
    // ausstellbar returns an empty string when the receipt may be issued and a reason otherwise.
    const QString m = ausstellbar(s, ausstellung);
    QCOMPARE(m.isEmpty(), erlaubt);
    // The message is only checked when the notice is too old; a notice dated after issuing gives
    // some other reason.
    if (!erlaubt && bescheid < ausstellung) {
      QVERIFY2(m.contains(art == 1 ? QStringLiteral("länger als 5 Jahre") : QStringLiteral("länger als 3 Jahre")), qPrintable(m));
      QVERIFY(m.contains(QStringLiteral("§ 63 Abs. 5 AO")));
    }
  }

  // Incomplete tax data may be saved, but drafts are refused until they are complete.
  void fehlendeSteuerdatenSperren() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    Steuerdaten s = steuerdaten();
    s.finanzamt.clear();
    s.zwecke.clear();
    // Saving succeeds with the tax office and purposes cleared; the gap only shows when a draft is
    // made.
    QVERIFY(steuerdatenSpeichern(dc, V, s).isEmpty());
    const Entwurf e = einzelEntwurf(dc, v.spende1);
    // The refusal names both missing fields in one list.
    QVERIFY2(e.fehler.contains(QStringLiteral("Finanzamt, begünstigte Zwecke")), qPrintable(e.fehler));
    // The old notice blocks issuing as well, and nothing reaches the register.
    s = steuerdaten();
    s.bescheidDatum = QDate(2019, 1, 1);
    QVERIFY(steuerdatenSpeichern(dc, V, s).isEmpty());
    QVERIFY(einzelEntwurf(dc, v.spende1).fehler.contains(QStringLiteral("länger als 5 Jahre")));
    // ausstellen checks the draft again and returns the same error, so a refused draft cannot be
    // forced into the register.
    QCOMPARE(ausstellen(dc, einzelEntwurf(dc, v.spende1), "%PDF").fehler, einzelEntwurf(dc, v.spende1).fehler);
    // Neither refused attempt may leave a receipt row behind.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_ZW_BESTAETIGUNGEN"), 0);
    // The tax number lives in the club's master row.
    QCOMPARE(steuerdatenLesen(dc, V).steuernummer, QStringLiteral("12/345/67890"));
    // The tax number is checked in the club master table, not in the receipts' own tables.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_VEREIN_STAMM WHERE STEUERNUMMER = '12/345/67890'"), 1);
  }

  // The donation list for a year, its order, kinds and statuses, exclusion with a reason and its
  // undoing, and how reversal removes a booking.
  void liste() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    const QList<Zuwendungsbuchung> l = zuwendungsbuchungen(dc, V, 2024);
    QList<qint64> schluessel;
    for (const auto& z : l) schluessel << z.buchung;
    // By date; the refund (an expense) is no donation.
    QCOMPARE(schluessel, (QList<qint64>{v.spende1, v.beitrag, v.spende2, v.spende3, v.aufwand}));
    QCOMPARE(zeile(dc, v.spende3).spenderName, QStringLiteral("Erika Schmidt"));
    QCOMPARE(zeile(dc, v.beitrag).art, Zuwendungsart::Mitgliedsbeitrag);
    QCOMPARE(zeile(dc, v.spende1).status, Status::Offen);
    // An open booking's status text reads that it has no receipt yet.
    QCOMPARE(zeile(dc, v.spende1).statusText(), QStringLiteral("keine Bestätigung"));

    // Excluding needs a reason, and the reason appears in the status text.
    QVERIFY(ausschliessen(dc, v.spende3, QStringLiteral("Gegenleistung Tombola")).isEmpty());
    QCOMPARE(zeile(dc, v.spende3).statusText(), QStringLiteral("ausgeschlossen: Gegenleistung Tombola"));
    // Excluding again with an empty reason lifts the exclusion; the donor assignment survives it.
    QVERIFY(ausschliessen(dc, v.spende3, {}).isEmpty());
    QCOMPARE(zeile(dc, v.spende3).status, Status::Offen);
    QCOMPARE(zeile(dc, v.spende3).spenderName, QStringLiteral("Erika Schmidt"));

    // A reversed booking never appears (neither the archived row nor its reversal).
    Buchung_Stornieren(dc, v.spende3);
    for (const auto& z : zuwendungsbuchungen(dc, V, 2024)) QVERIFY(z.buchung != v.spende3);
    QCOMPARE(zuwendungsbuchungen(dc, V, 2024).size(), 4);
  }

  // Shows how a donor is proposed for a new booking: by an import row's IBAN, or by the remark of
  // an earlier assigned booking.
  void spenderVorschlagAusImportUndFrueherenJahren() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    const qint64 neu = BuchungSchreiben(dc, spendeneingabe("7", "01.07.2024", "25,00", "210", "Spenden", "Spende Juli"));
    // Writes an import row tying the new booking to an IBAN and a counterparty name, as a bank
    // import would.
    dc.db().exec("INSERT INTO QELZV_IMPORT_ZEILEN (SCHLUESSEL, VEREINSNUMMER, JAHR, FINANZKONTONUMMER, HASH, "
                 "BUCHUNGSSCHLUESSEL, IBAN, NAME) VALUES (1, '4711', 2024, 110, 'x', " +
                 std::to_string(neu) + ", 'DE02 1203 0000 0000 2020 51', 'MUELLER, HANS')");
    Zuwendungsbuchung z = zeile(dc, neu);
    // The import's IBAN matches the fixture donor Müller, but the match is only marked as
    // proposed.
    QCOMPARE(z.spender, v.mueller);  // by IBAN
    QVERIFY(z.vorgeschlagen);
    // Only proposed: no receipt until the treasurer assigns it.
    QCOMPARE(einzelEntwurf(dc, neu).fehler, QStringLiteral("Der Zuwendung ist noch kein Spender zugeordnet."));
    // By the remark of an assigned booking.
    const qint64 wieder = BuchungSchreiben(dc, spendeneingabe("8", "02.07.2024", "5,00", "210", "Spenden", "Spende Schmidt"));
    // The remark "Spende Schmidt" matches an earlier booking already assigned to Schmidt, so that
    // donor is taken over.
    QCOMPARE(zeile(dc, wieder).spender, v.schmidt);
    // A new donor from the import's other party.
    const Spender s = spenderVorschlag(dc, neu);
    QCOMPARE(s.name, QStringLiteral("MUELLER, HANS"));
    // The IBAN comes back without spaces.
    QCOMPARE(s.iban, QStringLiteral("DE02120300000000202051"));
    // With no import row the proposed name falls back to the booking's remark.
    QCOMPARE(spenderVorschlag(dc, wieder).name, QStringLiteral("Spende Schmidt"));
  }

  // Saving donors, finding duplicates, searching, and merging two donors into one.
  void spenderDublettenUndZusammenfuehren() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    Spender a{0, 0, QStringLiteral("Müller, Hans"), {}, {}, {}, {}, {}};
    Spender b{0, 0, QStringLiteral("H. Mueller"), QStringLiteral("Lindenweg 1"), {}, {}, {}, QStringLiteral("de02 1203 0000 0000 2020 51")};
    Spender c{0, 0, QStringLiteral("Otto Ohneanschrift"), {}, {}, {}, {}, {}};
    QVERIFY(spenderSpeichern(dc, V, a).isEmpty());
    QVERIFY(spenderSpeichern(dc, V, b).isEmpty());
    QVERIFY(spenderSpeichern(dc, V, c).isEmpty());
    // Saving writes the new donor number back into the passed struct; the first donor saved here
    // gets number 3.
    QCOMPARE(a.nummer, 3);
    // The IBAN is stored upper-case with its spaces removed.
    QCOMPARE(b.iban, QStringLiteral("DE02120300000000202051"));
    const auto d = spenderDubletten(dc, V);
    // Donors linked by similar name or by equal IBAN form one group, so the fixture's Müller,
    // "Müller, Hans" and "H. Mueller" make one group of three; Otto stays out.
    QCOMPARE(d.size(), 1);  // Hans Müller ~ Müller, Hans (name), ~ H. Mueller (IBAN)
    QCOMPARE(d.first().size(), 3);
    // "müll" finds only the two spellings with ü; the search does not fold "ue" to "ü".
    QCOMPARE(spenderLesen(dc, V, QStringLiteral("müll")).size(), 2);
    // A search with a spaced IBAN still matches the stored IBAN without spaces.
    QCOMPARE(spenderLesen(dc, V, QStringLiteral("DE02 1203")).size(), 2);

    // Merging a donor into itself is refused.
    QVERIFY(spenderZusammenfuehren(dc, V, v.mueller, v.mueller).contains(QStringLiteral("mit sich selbst")));
    // The third argument is kept and the fourth removed: Müller disappears and his bookings move
    // to the donor saved as b.
    QVERIFY(spenderZusammenfuehren(dc, V, b.schluessel, v.mueller).isEmpty());
    QVERIFY(!spenderZumSchluessel(dc, v.mueller));
    QCOMPARE(zeile(dc, v.spende1).spender, b.schluessel);
    // The merge leaves exactly one audit row.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE STATUS = 'Spender zusammengeführt'"), 1);

    Spender falsch{0, 0, QStringLiteral("X"), {}, {}, {}, {}, QStringLiteral("keine iban")};
    // A value that is not an IBAN is refused on saving.
    QVERIFY(spenderSpeichern(dc, V, falsch).contains(QStringLiteral("keine IBAN")));
    Spender leer;
    // A default donor has no name, and saving it is refused with this exact message.
    QCOMPARE(spenderSpeichern(dc, V, leer), QStringLiteral("Bitte geben Sie den Namen des Spenders an."));
  }

  // Each booking may stand on only one valid receipt, and several layers enforce it.
  void zweiteBestaetigungAbgelehnt() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    const Entwurf e = einzelEntwurf(dc, v.spende2);
    QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
    // Receipt numbers are the year followed by a three-digit running number, starting at 001.
    QCOMPARE(e.nummer, QStringLiteral("2024-001"));
    QCOMPARE(e.summe, Geld::ausDouble(1322.50));
    const Ausstellergebnis r = ausstellen(dc, e, "%PDF-1.4 erste");
    QVERIFY2(r.fehler.isEmpty(), qPrintable(r.fehler));
    // The PDF bytes passed to ausstellen are stored and read back unchanged.
    QCOMPARE(pdfLesen(dc, r.schluessel), QByteArray("%PDF-1.4 erste"));
    QCOMPARE(zeile(dc, v.spende2).statusText(), QStringLiteral("bestätigt mit Nr. 2024-001"));

    const QString erwartet = QStringLiteral("Die Buchung mit Beleg 2 vom 15.05.2024 ist bereits mit der "
                                            "Zuwendungsbestätigung Nr. 2024-001 bestätigt. Eine Zuwendung darf nur "
                                            "einmal bestätigt werden.");
    // Asked again: the draft is refused ...
    QCOMPARE(einzelEntwurf(dc, v.spende2).fehler, erwartet);
    // ... and a draft made before the first was issued is refused when it is written.
    QCOMPARE(ausstellen(dc, e, "%PDF zweite").fehler, erwartet);
    // A Sammelbestätigung over the period leaves it out.
    const Entwurf s = sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 1, 1), QDate(2024, 12, 31));
    for (const Posten& p : s.posten) QVERIFY(p.buchung != v.spende2);
    // The database itself refuses a second standing receipt for a booking.
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                             dc.db().exec("INSERT INTO QELZV_ZW_POSTEN (BESTAETIGUNG, POS, BUCHUNGSSCHLUESSEL, BETRAG, "
                                          "GUELTIG) VALUES (99, 1, " + std::to_string(v.spende2) + ", 1, 1)"));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_ZW_BESTAETIGUNGEN"), 1);
    // A receipted booking keeps its donor.
    QVERIFY(spenderZuordnen(dc, v.spende2, v.schmidt).contains(QStringLiteral("Nr. 2024-001")));
  }

  // Cancelling a receipt, with its checks, and issuing a replacement that links back to the
  // cancelled one.
  void stornierenUndNeuAusstellen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    const Ausstellergebnis r = ausstellen(dc, einzelEntwurf(dc, v.spende1), "%PDF eins");
    QVERIFY(r.fehler.isEmpty());
    // A reason of only blanks counts as no reason.
    QVERIFY(stornieren(dc, r.schluessel, QStringLiteral(" "), QDate(2024, 6, 15)).contains(QStringLiteral("Grund")));
    // The receipt was issued on 15.06.2024 in this environment, so a cancellation dated the day
    // before is refused and one on the same day is accepted.
    QVERIFY(stornieren(dc, r.schluessel, QStringLiteral("Falsche Anschrift"), QDate(2024, 6, 14)).contains(QStringLiteral("vor der Ausstellung")));
    QVERIFY(stornieren(dc, r.schluessel, QStringLiteral("Falsche Anschrift"), QDate(2024, 6, 15)).isEmpty());
    // A receipt can be cancelled only once.
    QVERIFY(stornieren(dc, r.schluessel, QStringLiteral("nochmal"), QDate(2024, 6, 15)).contains(QStringLiteral("bereits storniert")));
    // After the cancellation the booking is open and can be confirmed again.
    QCOMPARE(zeile(dc, v.spende1).status, Status::Offen);  // free again

    // neuEntwurf builds a draft from a cancelled receipt with the same bookings and the next free
    // number.
    const Entwurf n = neuEntwurf(dc, r.schluessel);
    QVERIFY2(n.fehler.isEmpty(), qPrintable(n.fehler));
    QCOMPARE(n.nummer, QStringLiteral("2024-002"));
    QCOMPARE(n.posten.size(), 1);
    QCOMPARE(n.posten.first().buchung, v.spende1);
    const Ausstellergebnis r2 = ausstellen(dc, n, "%PDF zwei");
    QVERIFY(r2.fehler.isEmpty());
    // Once the replacement is issued, a second replacement for the same cancelled receipt is
    // refused and the message names the replacement.
    QVERIFY(neuEntwurf(dc, r.schluessel).fehler.contains(QStringLiteral("bereits die Nr. 2024-002")));

    const QList<Bestaetigung> reg = register_(dc, V, 2024);
    QCOMPARE(reg.size(), 2);
    QVERIFY(reg[0].storniert);
    QCOMPARE(reg[0].stornoGrund, QStringLiteral("Falsche Anschrift"));
    QCOMPARE(reg[0].stornoDatum, QDate(2024, 6, 15));
    QCOMPARE(reg[0].ersetztDurch, QStringLiteral("2024-002"));
    // The cancelled receipt keeps its stored PDF copy.
    QCOMPARE(pdfLesen(dc, reg[0].schluessel), QByteArray("%PDF eins"));  // the copy stays
    QVERIFY(!reg[1].storniert);
    QCOMPARE(zeile(dc, v.spende1).bestaetigung, QStringLiteral("2024-002"));
    // Issue, cancellation and reissue leave exactly three audit rows for the year in the receipts'
    // table.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'ZUWENDUNGEN' AND JAHR = 2024"), 3);
    // The cancellation's audit row carries the cancelled number and the reason in its own fields.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE STATUS = 'Zuwendungsbestätigung storniert' AND "
                    "FELDINHALT1 = '2024-001' AND FELDINHALT5 = 'Falsche Anschrift'"),
             1);
  }

  // Collective receipt over a period: which items it takes, its total, limits on the period, and
  // when fees may be confirmed.
  void sammelbestaetigung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    // Fees may not be confirmed by this club: a single receipt for one is refused, and a
    // Sammelbestätigung leaves them out.
    QVERIFY(einzelEntwurf(dc, v.beitrag).fehler.contains(QStringLiteral("§ 10b Abs. 1 Satz 8 EStG")));
    Entwurf e = sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 1, 1), QDate(2024, 12, 31));
    QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
    // Müller has three items: 100,00, 1.322,50 and the 80,00 of the aufwand booking.
    QCOMPARE(e.posten.size(), 3);
    Geld summe;
    for (const Posten& p : e.posten) summe = summe + p.betrag;
    QCOMPARE(e.summe, summe);
    QCOMPARE(e.summe, Geld::ausDouble(100 + 1322.50 + 80));
    QCOMPARE(e.posten.last().buchung, v.aufwand);
    // The aufwand booking enters as a money donation marked as waiver of reimbursement.
    QVERIFY(e.posten.last().verzicht);
    QCOMPARE(e.posten.last().art, Zuwendungsart::Geldspende);
    // The receipt as a whole is not marked as a waiver, although one of its items is.
    QVERIFY(!e.verzicht());
    // Part of a year.
    const Entwurf teil = sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 2, 1), QDate(2024, 5, 31));
    // From February to May only two of Müller's items remain.
    QCOMPARE(teil.posten.size(), 2);
    // A period whose end lies before its start is refused.
    QVERIFY(sammelEntwurf(dc, V, 2024, v.mueller, QDate(2024, 12, 1), QDate(2024, 1, 1)).fehler.contains(QStringLiteral("Zeitraum")));
    // A period with no donations for the donor gives an error instead of an empty receipt.
    QVERIFY(sammelEntwurf(dc, V, 2024, v.schmidt, QDate(2024, 1, 1), QDate(2024, 3, 1)).fehler.contains(QStringLiteral("keine Zuwendungen")));

    const Ausstellergebnis r = ausstellen(dc, e, "%PDF sammel");
    QVERIFY(r.fehler.isEmpty());
    const auto b = bestaetigungLesen(dc, r.schluessel);
    QCOMPARE(b->posten.size(), 3);
    QCOMPARE(b->summe, e.summe);
    // The stored item amounts add up to the draft's total in raw units.
    QCOMPARE(u.zahl("SELECT SUM(BETRAG) FROM QELZV_ZW_POSTEN WHERE BESTAETIGUNG = " + QString::number(r.schluessel)),
             e.summe.roh());

    // With fees allowed the fee is confirmed too.
    Steuerdaten s = steuerdaten();
    // Fees may be confirmed once the purposes are Jugendhilfe and the setting is switched on.
    s.zwecke = QStringLiteral("der Jugendhilfe (§ 52 Abs. 2 Satz 1 Nr. 4 AO)");
    s.beitraegeBestaetigen = true;
    QVERIFY(steuerdatenSpeichern(dc, V, s).isEmpty());
    const Entwurf f = einzelEntwurf(dc, v.beitrag);
    QVERIFY2(f.fehler.isEmpty(), qPrintable(f.fehler));
    // The draft is marked as a receipt for a membership fee.
    QVERIFY(f.mitgliedsbeitrag());
  }

  // Bookings changed directly in the database after being confirmed are marked as suspicious in
  // the list.
  void geaendertNachBestaetigungMarkiert() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    // spende3 is issued first and gets 2024-001; spende1 gets 2024-002.
    QVERIFY(ausstellen(dc, einzelEntwurf(dc, v.spende3), "%PDF").fehler.isEmpty());
    QVERIFY(ausstellen(dc, einzelEntwurf(dc, v.spende1), "%PDF").fehler.isEmpty());
    // Changed behind the program's back (a database from before receipts followed their bookings).
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = SCHLUESSEL WHERE SCHLUESSEL = " + std::to_string(v.spende3));
    // 1200000 raw is 120,00 Euro, while the receipt confirmed 100,00.
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = 1200000 WHERE SCHLUESSEL = " + std::to_string(v.spende1));
    int markiert = 0;
    for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, V, 2024)) {
      if (z.status != Status::Auffaellig) continue;
      ++markiert;
      // The reversed booking's status names its receipt; the changed one states its reason in
      // grund, starting from the confirmed 100,00.
      if (z.buchung == v.spende3) QCOMPARE(z.statusText(), QStringLiteral("Achtung, Nr. 2024-001: Buchung storniert oder geändert"));
      else QVERIFY2(z.grund.contains(QStringLiteral("nach der Bestätigung geändert (bestätigt 100,00")), qPrintable(z.grund));
    }
    // Exactly the two changed bookings are marked; the rest stay unmarked.
    QCOMPARE(markiert, 2);
  }

  // Non-cash donation: a draft needs no booking, and a cancelled one can be reissued with the same
  // details.
  void sachzuwendung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    Sachangaben s;
    s.bezeichnung = QStringLiteral("Laptop, 2 Jahre alt, gut erhalten, Kaufpreis 900 €");
    s.wert = Geld::ausDouble(350);
    s.datum = QDate(2024, 4, 2);
    s.herkunft = Sachangaben::Privat;
    s.unterlagen = true;
    // A booking key of 0 means the non-cash donation has no booking behind it.
    Entwurf e = sachEntwurf(dc, V, 2024, v.schmidt, 0, s);
    QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
    QCOMPARE(e.summe, Geld::ausDouble(350));
    QVERIFY(ausstellen(dc, e, "%PDF sach").fehler.isEmpty());
    const Entwurf n = neuEntwurf(dc, register_(dc, V, 2024).first().schluessel);
    // A standing receipt cannot be reissued; only a cancelled one can.
    QVERIFY(n.fehler.contains(QStringLiteral("nur eine stornierte")));
    QVERIFY(stornieren(dc, register_(dc, V, 2024).first().schluessel, QStringLiteral("Wert zu hoch"), QDate(2024, 6, 15)).isEmpty());
    const Entwurf w = neuEntwurf(dc, register_(dc, V, 2024).first().schluessel);
    QVERIFY2(w.fehler.isEmpty(), qPrintable(w.fehler));
    // The reissued draft takes the description and value from the cancelled receipt.
    QCOMPARE(w.sach.bezeichnung, s.bezeichnung);
    QCOMPARE(w.summe, Geld::ausDouble(350));
    s.bezeichnung.clear();
    // An empty description is refused.
    QVERIFY(sachEntwurf(dc, V, 2024, v.schmidt, 0, s).fehler.contains(QStringLiteral("genau")));
    // A money donation is no non-cash donation.
    s.bezeichnung = QStringLiteral("Tisch");
    // A money booking cannot stand behind a non-cash receipt.
    QVERIFY(sachEntwurf(dc, V, 2024, v.schmidt, v.spende3, s).fehler.contains(QStringLiteral("Sachspenden")));
    // A booking that is not income cannot be confirmed at all.
    QVERIFY(einzelEntwurf(dc, v.fremd).fehler.contains(QStringLiteral("keine Einnahme")));
  }

  // The reconciliation per account adds up against the raw bookings, independently of the module's
  // list.
  void abstimmungGegenBuchungen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    const Spendenverein v = spendenverein(dc);
    QVERIFY(ausstellen(dc, einzelEntwurf(dc, v.spende2), "%PDF").fehler.isEmpty());
    QVERIFY(ausschliessen(dc, v.spende3, QStringLiteral("anonym")).isEmpty());
    const QList<Abstimmungszeile> a = abstimmung(dc, V, 2024);
    QCOMPARE(a.size(), 3);
    for (const Abstimmungszeile& z : a) {
      // Income from the bookings themselves, independently of the module's list.
      const qint64 einnahmen = u.zahl(QStringLiteral("SELECT COALESCE(SUM(BETRAG), 0) FROM QELZV_BUCHUNGEN WHERE "
                                                     "VEREINSNUMMER = '4711' AND JAHR = 2024 AND STORNOSCHLUESSEL IS NULL "
                                                     "AND BETRAG > 0 AND GEGENKONTONUMMER = %1")
                                          .arg(z.konto));
      QCOMPARE(z.einnahmen.roh(), einnahmen);
      // Each euro of income must be confirmed, excluded or open, with nothing lost and nothing
      // counted twice.
      QCOMPARE((z.bestaetigt + z.ausgeschlossen + z.offen).roh(), einnahmen);
      Geld offen;
      for (const auto& b : z.offeneBuchungen) offen = offen + b.betrag;
      // The open amount equals the listed open bookings.
      QCOMPARE(offen, z.offen);
    }
    QCOMPARE(a[2].konto, 213);
    const Abstimmungszeile& spenden = a[1];
    QCOMPARE(spenden.konto, 210);
    QCOMPARE(spenden.bezeichnung, QStringLiteral("Spenden"));
    // On account 210 spende2 is confirmed, spende3 is excluded as anonymous and spende1 stays
    // open.
    QCOMPARE(spenden.bestaetigt, Geld::ausDouble(1322.50));
    QCOMPARE(spenden.ausgeschlossen, Geld::ausDouble(50));
    QCOMPARE(spenden.offen, Geld::ausDouble(100));
  }

  // A database from before the receipts gets their tables on start; its data stay.
  void bestehendeDatenbankBekommtTabellen() {
    Umgebung u;
    {
      TForm_DataCon& dc = u.gestartet();
      spendenverein(dc);
      for (const char* t : {"QELZV_ZW_STEUERDATEN", "QELZV_ZW_SPENDER", "QELZV_ZW_KONTEN", "QELZV_ZW_ZUORDNUNG",
                            "QELZV_ZW_BESTAETIGUNGEN", "QELZV_ZW_POSTEN"})
        dc.db().exec(std::string("DROP TABLE ") + t);
    }
    TForm_DataCon& dc = u.gestartet();
    // Starting again recreates all six receipt tables.
    QCOMPARE(u.zahl("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'QELZV_ZW_%'"), 6);
    // The bookings survive; the seeded club has seven.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '4711'"), 7);
    // With fresh, empty tables the club is no longer set up to issue receipts.
    QVERIFY(!stelltAus(dc, V));
  }
};

// Runs the tests without a GUI; the moc include that follows is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestZuwendungen)
#include "tst_zuwendungen.moc"
