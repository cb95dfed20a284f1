/*
 * Tests the year-end checks, the change trail and the fingerprint on one fixed set of books. The
 * helper saubereBuecher writes the same club, two years, openings, bookings, a transfer, a
 * reversal, locking and a report-column pass for every test. Each test then alters rows with raw
 * SQL or further bookings and compares the results with fixed texts and lists. The results come
 * from jahresabschluss::pruefungen, aenderungen, aenderungsspurQuelle and fingerabdruck. Backup
 * tests write the books to a file with Datensichern and Dateikopieren, then read them back with
 * Inhaltladen and Datenherstellen, and expect the fingerprint to be the same afterwards.
 */
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "backup/Datensicherung.h"
#include "bookings/Buchungen.h"
#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "jahresabschluss/Aenderungsspur.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "jahresabschluss/Pruefbericht.h"
#include "jahresabschluss/Pruefungen.h"
#include "reports/Berichtsdaten.h"
#include "reports/Berichtsspalten.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::jahresabschluss;

// Registers Pruefart as a metatype so that QList<Pruefart> can be a QTest data column and be
// compared with QCOMPARE.
Q_DECLARE_METATYPE(zv::jahresabschluss::Pruefart)

namespace {
// Club type passed to VereinRegistrieren; the share arrays of the bookings below hold four values
// to match it.
const QString Vier = QStringLiteral("Vereine mit 4 Vereinsbereichen");

// Builds a booking input whose text is "Text " plus the voucher number. By default the whole
// amount goes to the first of the four areas.
Buchungseingabe eingabe(const QString& beleg, const QString& datum, const QString& betrag, const QString& konto,
                        const QString& name, std::array<QString, 4> anteile = {"100", "0", "0", "0"}) {
  return {beleg, datum, betrag, konto, name, QStringLiteral("Text ") + beleg, anteile};
}

// Club "4711" with clean books in 2024 and 2025: openings, an ordinary booking, a transfer
// from the cash to the bank, a locked and reversed booking; 2025 carries the balances
// forward. Everything is locked; the report columns of both years are filled.
void saubereBuecher(TForm_DataCon& dc) {
  // The locking and reversal of this fixture are recorded under this user, which is why the trail
  // of voucher 3 later reads "von Kassiererin".
  dc.StringBenutzerName = "Kassiererin";
  VereinRegistrieren(dc, {"Landfrauen Süd e.V.", "4711", "2024", Vier});
  Kontoeroeffnung(dc, 100, "Kasse", 150.0);
  Kontoeroeffnung(dc, 110, "Girokonto", 1000.0);
  dc.IntegerAktFinKto = 100;
  dc.StringAktFinKtoBez = "Kasse";
  // Status "neu" makes BuchungSchreiben add a new booking. The trail test switches it to "ändern"
  // together with IntegerAenderungsschluesselMerker to replace an existing one.
  dc.StringVerarbeitungsStatus = "neu";
  BuchungSchreiben(dc, eingabe("1", "03.02.2024", "12,34", "200", "Mitgliedsbeiträge"));
  // Transfer of 50,00 from the cash account 100 to the bank account 110, so the shares are all
  // zero. It yields a pair of rows, and 110 ends 2024 at 1.050,00.
  BuchungSchreiben(dc, eingabe("2", "04.02.2024", "-50,00", "110", "Girokonto", {"0", "0", "0", "0"}));
  // The key is kept so that this booking can be reversed after locking, which produces an archived
  // row and its reversal.
  const qint64 k =
      BuchungSchreiben(dc, eingabe("3", "05.02.2024", "-7,51", "600", "Kontoführung", {"50", "50", "0", "0"}));
  Daten_Festschreiben(dc);
  Buchung_Stornieren(dc, k);
  NeuesJahrAnlegen(dc, 2025, 2024, {}, true);
  dc.IntegerAktJahr = 2025;
  dc.IntegerAktFinKto = 100;
  // The only ordinary booking of 2025, spread 25 % over each area. It is the source of the -20,00
  // € movement expected in befundtexte.
  BuchungSchreiben(dc, eingabe("1", "10.03.2025", "-20,00", "600", "Kontoführung", {"25", "25", "25", "25"}));
  Daten_Festschreiben(dc);
  // The report columns are filled for 2025 first and 2024 last. That leaves 2024 as the current
  // year, which every test relies on when it passes only dc to pruefungen or fingerabdruck.
  BuchungsdateiVervollstaendigen(dc);
  dc.IntegerAktJahr = 2024;
  BuchungsdateiVervollstaendigen(dc);
}

// Keeps the order of the check list, so the expected lists in pruefungen_data must name the checks
// in that same order.
QList<Pruefart> verfehlt(const QList<Pruefung>& pruefungen) {
  QList<Pruefart> l;
  for (const Pruefung& p : pruefungen)
    if (!p.erfuellt()) l << p.art;
  return l;
}

// Throws rather than returning a reference to nothing when a check kind is absent from the list.
const Pruefung& pruefung(const QList<Pruefung>& pruefungen, Pruefart art) {
  for (const Pruefung& p : pruefungen)
    if (p.art == art) return p;
  throw std::logic_error("Prüfung fehlt");
}

// Voucher numbers of the bookings a finding names, in the order the finding lists them.
QList<int> belege(const Befund& b) {
  QList<int> l;
  for (const Betroffen& z : b.buchungen) l << z.BELEGNUMMER;
  return l;
}

// An empty statement runs nothing; the clean rows of the data tables rely on this.
void ausfuehren(TForm_DataCon& dc, const QString& sql) {
  if (!sql.isEmpty()) dc.db().exec(sql.toStdString());
}
}  // namespace

class TestJahresabschluss : public QObject {
  Q_OBJECT
 private slots:
  // Accounts count as cash boxes by name. Per these rows, case and leading spaces do not matter
  // and the cash word must come first. Sparkasse and Kassenbuch are not cash boxes.
  void kasse_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kasse");
    QTest::newRow("Kasse") << "Kasse" << true;
    QTest::newRow("klein, mit Zusatz") << " kasse Jugend" << true;
    QTest::newRow("Barkasse") << "Barkasse" << true;
    QTest::newRow("Handkasse-Fest") << "Handkasse-Sommerfest" << true;
    QTest::newRow("Bargeld") << "Bargeld" << true;
    QTest::newRow("Sparkasse") << "Sparkasse" << false;
    QTest::newRow("Girokonto") << "Girokonto" << false;
    QTest::newRow("Kasse nicht vorn") << "Girokonto Kasse" << false;
    QTest::newRow("Kassenbuch") << "Kassenbuch" << false;
  }
  void kasse() {
    QFETCH(QString, name);
    QFETCH(bool, kasse);
    QCOMPARE(istKasse(name), kasse);
  }

  // Each fault is made on the clean books; only the checks named must find it.
  void pruefungen_data() {
    // The year to check, the SQL that alters the clean books, the checks that must fail, and the
    // voucher numbers of the first finding of the first failing check.
    QTest::addColumn<int>("jahr");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<Pruefart>>("erwartet");
    QTest::addColumn<QList<int>>("belegeErsterBefund");
    QTest::addColumn<bool>("spaltenFuellen");  // the report columns' pass runs after the fault
    // Amounts are raw values where 100 is one cent, as the cent cases below show: BETRAG + 100
    // turns 1.050,00 into 1.050,01.
    const QString jahr2024 = QStringLiteral(" WHERE VEREINSNUMMER = '4711' AND JAHR = 2024");
    const QString beleg1 = jahr2024 + QStringLiteral(" AND BELEGNUMMER = 1 AND GEGENKONTONUMMER = 200");
    QTest::newRow("sauber 2024 (ohne Vorjahr)") << 2024 << QString() << QList<Pruefart>{} << QList<int>{} << true;
    QTest::newRow("sauber 2025 (mit Vorjahr)") << 2025 << QString() << QList<Pruefart>{} << QList<int>{} << true;
    // Deletes the bank-side row of the 50,00 transfer, voucher 2, so the cash-side row has no
    // partner and the movements of the accounts no longer agree.
    QTest::newRow("Umbuchung ohne Gegenbuchung")
        << 2024 << "DELETE FROM QELZV_BUCHUNGEN" + jahr2024 + " AND FINANZKONTONUMMER = 110 AND GEGENKONTONUMMER = 100"
        << QList<Pruefart>{Pruefart::Umbuchungspartner, Pruefart::Bewegungen} << QList<int>{2} << true;
    // Sets the bank side of the transfer to 49,00 while the cash side still moves 50,00.
    QTest::newRow("Gegenbuchung mit anderem Betrag")
        << 2024
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 490000" + jahr2024 + " AND FINANZKONTONUMMER = 110 AND GEGENKONTONUMMER = 100"
        << QList<Pruefart>{Pruefart::Umbuchungspartner, Pruefart::Bewegungen} << QList<int>{2} << true;
    // Raises the 2025 Girokonto opening by one cent above the 2024 closing of 1.050,00.
    QTest::newRow("Eröffnung weicht vom Vorjahr ab")
        << 2025
        << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE VEREINSNUMMER = '4711' AND JAHR = 2025 "
                          "AND FINANZKONTONUMMER = 110 AND GEGENKONTONUMMER = 999")
        << QList<Pruefart>{Pruefart::Eroeffnungsbestand} << QList<int>{} << true;
    // Raising 2024 voucher 1 from 12,34 to 13,34 moves the 2024 cash closing to 113,34 (150 +
    // 13,34 - 50 - 7,51 + 7,51). The stored 2025 opening is still 112,34.
    QTest::newRow("Schluss des Vorjahres geändert")
        << 2025
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 133400, I_BETRAG = 133400" + beleg1
        << QList<Pruefart>{Pruefart::Eroeffnungsbestand} << QList<int>{} << true;
    QTest::newRow("eine Buchung offen")
        << 2024 << "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = NULL" + beleg1
        << QList<Pruefart>{Pruefart::Festschreibung} << QList<int>{1} << true;
    // One area amount of voucher 1 becomes one cent, so the area amounts no longer add up to the
    // booking amount.
    QTest::newRow("Bereichsbeträge um einen Cent daneben")
        << 2024 << "UPDATE QELZV_BUCHUNGEN SET W_BETRAG = 100" + beleg1
        << QList<Pruefart>{Pruefart::Bewegungen} << QList<int>{1} << true;
    // Cash opening becomes 10,00. That gives 10,00 + 12,34 on 03.02. and -50,00 on 04.02., so
    // -27,66 at the end of the transfer day, and the finding names voucher 2.
    QTest::newRow("Kasse am Tag der Umbuchung negativ")
        << 2024
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 100000" + jahr2024 + " AND FINANZKONTONUMMER = 100 AND GEGENKONTONUMMER = 999"
        << QList<Pruefart>{Pruefart::Kassenbestand} << QList<int>{2} << true;
    // Girokonto opens at -10,00 and ends the year negative, yet no check fails, because only cash
    // accounts are checked for negative balances.
    QTest::newRow("Girokonto negativ ist keine Kasse")
        << 2024
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG = -100000" + jahr2024 + " AND FINANZKONTONUMMER = 110 AND GEGENKONTONUMMER = 999"
        << QList<Pruefart>{} << QList<int>{} << true;
    QTest::newRow("Buchung im Folgejahr datiert")
        << 2024 << "UPDATE QELZV_BUCHUNGEN SET DATUM = '2025-01-05'" + beleg1
        << QList<Pruefart>{Pruefart::Buchungsdatum} << QList<int>{1} << true;
    QTest::newRow("Buchung ohne Datum")
        << 2024 << "UPDATE QELZV_BUCHUNGEN SET DATUM = NULL" + beleg1
        << QList<Pruefart>{Pruefart::Buchungsdatum} << QList<int>{1} << true;
    // The journals print what the report columns held when the pass last ran.
    QTest::newRow("Betrag nach dem Füllen der Berichtsspalten geändert")
        << 2024 << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 133400, I_BETRAG = 133400" + beleg1
        << QList<Pruefart>{Pruefart::Journalsummen} << QList<int>{1} << false;
    QTest::newRow("Einnahmenspalte falsch")
        << 2024 << "UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = 0" + beleg1 << QList<Pruefart>{Pruefart::Journalsummen}
        << QList<int>{1} << false;
    QTest::newRow("Umbuchungsspalte leer")
        << 2024
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG_UMBUCHUNG = NULL" + jahr2024 + " AND FINANZKONTONUMMER = 110 AND GEGENKONTONUMMER = 100"
        << QList<Pruefart>{Pruefart::Journalsummen} << QList<int>{2} << false;
    // Alters an area expense column of the 2025 booking on account 600, voucher 1.
    QTest::newRow("Bereichsspalte falsch")
        << 2025
        << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET Z_BETRAG_AUSGABEN = 0 WHERE JAHR = 2025 AND GEGENKONTONUMMER = 600")
        << QList<Pruefart>{Pruefart::Journalsummen} << QList<int>{1} << false;
    // Alters the opening column of the 2025 Girokonto opening; no voucher number is expected for
    // the finding.
    QTest::newRow("Eröffnungsspalte falsch")
        << 2025
        << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG_EROEFFNUNG = BETRAG_EROEFFNUNG + 1 WHERE JAHR = 2025 AND "
                          "GEGENKONTONUMMER = 999 AND FINANZKONTONUMMER = 110")
        << QList<Pruefart>{Pruefart::Journalsummen} << QList<int>{} << false;
    // Both report columns are damaged, but the pass runs afterwards and rewrites them, so no check
    // fails.
    QTest::newRow("Berichtsspalten neu gefüllt")
        << 2024 << "UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = 0, I_BETRAG_AUSGABEN = -5" + beleg1
        << QList<Pruefart>{} << QList<int>{} << true;
  }

  void pruefungen() {
    QFETCH(int, jahr);
    QFETCH(QString, sql);
    QFETCH(QList<Pruefart>, erwartet);
    QFETCH(QList<int>, belegeErsterBefund);
    QFETCH(bool, spaltenFuellen);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    ausfuehren(dc, sql);
    dc.IntegerAktJahr = jahr;
    // Refilling after the change mirrors a user who runs the pass before checking. Rows with false
    // leave the columns stale.
    if (spaltenFuellen) BuchungsdateiVervollstaendigen(dc);
    const QList<Pruefung> l = jahresabschluss::pruefungen(dc);
    // Eight checks come back in every case, whether they pass or not.
    QCOMPARE(l.size(), 8);
    QCOMPARE(verfehlt(l), erwartet);
    // The text "erfüllt" is expected exactly when a check passed and has no reason for being
    // uncheckable.
    for (const Pruefung& p : l) QCOMPARE(p.ergebnis() == QStringLiteral("erfüllt"), p.erfuellt() && p.nichtPruefbar.isEmpty());
    // without the year before, the opening balances cannot be compared: it says so
    QCOMPARE(pruefung(l, Pruefart::Eroeffnungsbestand).ergebnis() == QStringLiteral("nicht prüfbar (Vorjahr nicht vorhanden)"),
             jahr == 2024);
    // Only the first finding of the first failing check is compared, and only when the row names
    // vouchers.
    if (!erwartet.isEmpty() && !belegeErsterBefund.isEmpty())
      QCOMPARE(belege(pruefung(l, erwartet.first()).befunde.first()), belegeErsterBefund);
  }

  void befundtexte() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    // Unlocks every 2025 row: two openings and one booking, hence one finding counting 3 bookings.
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = NULL WHERE JAHR = 2025");
    // One cent more on the 2025 Girokonto opening, so it shows 1.050,01 against the 2024 closing
    // of 1.050,00.
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE JAHR = 2025 AND FINANZKONTONUMMER = 110 AND "
                 "GEGENKONTONUMMER = 999");
    dc.IntegerAktJahr = 2025;
    const QList<Pruefung> l = jahresabschluss::pruefungen(dc);
    const Pruefung& offen = pruefung(l, Pruefart::Festschreibung);
    QCOMPARE(offen.befunde.size(), 1);
    QCOMPARE(offen.befunde.first().text, QStringLiteral("3 Buchungen sind nicht festgeschrieben."));
    QCOMPARE(offen.ergebnis(), QStringLiteral("1 Befund"));
    const Pruefung& eroeffnung = pruefung(l, Pruefart::Eroeffnungsbestand);
    QCOMPARE(eroeffnung.befunde.size(), 1);
    QCOMPARE(eroeffnung.befunde.first().text,
             QStringLiteral("Finanzkonto 110: Eröffnungsbestand 1.050,01 €, Schlussbestand 2024: 1.050,00 €."));
    QCOMPARE(eroeffnung.befunde.first().buchungen.size(), 1);
    // Only account 100 is listed, because Girokonto fails the cash-name test.
    QCOMPARE(pruefung(l, Pruefart::Kassenbestand).hinweis, QStringLiteral("Geprüfte Kassen: 100 Kasse."));
    QCOMPARE(pruefung(l, Pruefart::Bewegungen).hinweis,
             QStringLiteral("Bewegung der Finanzkonten -20,00 €, der Sachkonten -20,00 €."));
  }

  // A finding naming more bookings than anyone reads names the first ones and says how many
  // more there are and where the program shows them all.
  void langeBuchungsliste_data() {
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<QString>("schluss");
    // With exactly 1000 bookings every one is named, and the text ends with the last voucher.
    QTest::newRow("alle genannt") << int(Pruefart::Festschreibung) << 1000 << QStringLiteral("Beleg 1000 vom 02.01.2024, 100 an 200, 10,00 €");
    // One booking more than 1000 adds a tail that counts the unnamed bookings and points to the
    // ledger.
    QTest::newRow("eine mehr") << int(Pruefart::Festschreibung) << 1001
                               << QStringLiteral("Beleg 1000 vom 02.01.2024, 100 an 200, 10,00 € – und 1 weitere Buchung, hier nicht "
                                                 "einzeln genannt; das Hauptbuch („Hauptbuch / GOBD“) zeigt jede Buchung, die "
                                                 "festgeschriebenen mit „ja“ in der Spalte „fest“.");
    // 251000 bookings minus the 1000 named leaves 250.000 in the tail; this check kind points to
    // the journals instead.
    QTest::newRow("Belege") << int(Pruefart::Belege) << 251000
                            << QStringLiteral(" – und 250.000 weitere Buchungen, hier nicht einzeln genannt; die Journale zeigen "
                                              "an jeder Buchung mit Beleg die Büroklammer.");
  }
  void langeBuchungsliste() {
    QFETCH(int, art);
    QFETCH(int, anzahl);
    QFETCH(QString, schluss);
    Pruefung p;
    p.art = Pruefart(art);
    Befund b{QStringLiteral("viele"), {}};
    // Each booking carries a raw amount of 100000, which prints as 10,00 €, on accounts 100 and
    // 200.
    for (int i = 1; i <= anzahl; ++i) b.buchungen.append({i, i, QDate(2024, 1, 2), 100, 200, Geld::ausRoh(100000)});
    p.befunde << b;
    auto q = jahresabschluss::pruefungsQuelle({p});
    QVERIFY(q->naechste());
    // The BUCHUNGEN column is looked up by name in the dataset's field list rather than by a fixed
    // position.
    const QString text = q->wert(int(jahresabschluss::pruefungsFelder().indexOf(QStringLiteral("BUCHUNGEN")))).text;
    QVERIFY2(text.startsWith(QStringLiteral("Beleg 1 vom 02.01.2024, 100 an 200, 10,00 €; Beleg 2 vom")), qPrintable(text.left(80)));
    QVERIFY2(text.endsWith(schluss), qPrintable(text.right(300)));
    // At most 1000 vouchers are ever spelled out, so the count of "Beleg n" is the smaller of the
    // two.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Beleg \\d"))), std::min(anzahl, 1000));
  }

  void journalsummenBefund() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    // Clears the income column of 2024 voucher 1 (12,34), so the cash change from the journal no
    // longer matches the balance list.
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = 0 WHERE JAHR = 2024 AND BELEGNUMMER = 1 AND "
                 "GEGENKONTONUMMER = 200");
    const Pruefung p = pruefung(jahresabschluss::pruefungen(dc), Pruefart::Journalsummen);
    QCOMPARE(p.titel, QStringLiteral("Journalsummen stimmen mit den Saldenlisten überein"));
    QCOMPARE(p.befunde.size(), 1);
    // The cash movements 12,34 - 50,00 - 7,51 + 7,51 come to -37,66. The other figure is 12,34
    // lower because the cleared column drops voucher 1.
    QCOMPARE(p.befunde.first().text,
             QStringLiteral("Finanzkonto 100 Kasse, Veränderung: -37,66 € im Journal, -50,00 € in der Saldenliste."));
    QCOMPARE(belege(p.befunde.first()), QList<int>{1});
  }

  // The trail of 2024: the fixture's reversal of voucher 3, then on a later day voucher 1
  // changed from 12,34 to 15,00 and the locked transfer (voucher 2) changed to 60,00; an
  // ordinary booking written right after on the same account is no part of it.
  void aenderungsspur() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    // Picks the live row of a voucher on one account pair; reversed rows carry a STORNOSCHLUESSEL
    // and are skipped.
    auto schluessel = [&](int beleg, int konto, int gegen) {
      return u.zahl(QStringLiteral("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND BELEGNUMMER = %1 AND "
                                   "FINANZKONTONUMMER = %2 AND GEGENKONTONUMMER = %3 AND STORNOSCHLUESSEL IS NULL")
                        .arg(beleg)
                        .arg(konto)
                        .arg(gegen));
    };
    dc.IntegerAktFinKto = 100;
    dc.StringAktFinKtoBez = "Kasse";
    dc.StringBenutzerName = "Prüfer";
    // The test clock sets the date and time that the trail shows for these changes.
    u.uhr.datum = QDate(2025, 1, 10);
    u.uhr.zeit = QTime(9, 15);
    dc.StringVerarbeitungsStatus = "ändern";
    dc.IntegerAenderungsschluesselMerker = schluessel(1, 100, 200);
    BuchungSchreiben(dc, eingabe("1", "03.02.2024", "15,00", "200", "Mitgliedsbeiträge"));
    u.uhr.zeit = QTime(9, 20);
    // Only the cash-side key is given, yet the trail lists both sides of the transfer, with the
    // bank side marked as counter-booking.
    dc.IntegerAenderungsschluesselMerker = schluessel(2, 100, 110);
    BuchungSchreiben(dc, eingabe("2", "04.02.2024", "-60,00", "110", "Girokonto", {"0", "0", "0", "0"}));
    u.uhr.zeit = QTime(9, 40);
    dc.StringVerarbeitungsStatus = "neu";
    // Locks the changed bookings, then reverses the new 15,00 row of voucher 1. That reversal
    // becomes the fourth entry of the trail.
    Daten_Festschreiben(dc);
    Buchung_Stornieren(dc, schluessel(1, 100, 200));
    u.uhr.zeit = QTime(9, 45);
    // An ordinary new booking after the reversal; the trail must not count it, hence four entries.
    BuchungSchreiben(dc, eingabe("4", "06.02.2024", "5,00", "200", "Mitgliedsbeiträge"));

    const QList<Aenderung> l = aenderungen(dc.db(), "4711", 2024);
    // The entries are expected in the order the changes happened: the 2024 reversal first, then
    // 09:15, 09:20 and 09:40.
    QCOMPARE(l.size(), 4);
    struct Erwartet {
      Spurrolle rolle;
      bool gegen;
      int konto;
      double betrag;
    };
    auto vergleich = [](const Aenderung& a, const QList<Erwartet>& e) {
      QCOMPARE(a.zeilen.size(), e.size());
      for (int i = 0; i < e.size(); ++i) {
        QCOMPARE(a.zeilen[i].rolle, e[i].rolle);
        QCOMPARE(a.zeilen[i].gegenbuchung, e[i].gegen);
        QCOMPARE(a.zeilen[i].buchung.FINANZKONTONUMMER, e[i].konto);
        QCOMPARE(a.zeilen[i].buchung.BETRAG, Geld::ausDouble(e[i].betrag));
      }
    };
    using R = Spurrolle;
    QVERIFY(!l[0].geaendert);
    vergleich(l[0], {{R::Urspruenglich, false, 100, -7.51}, {R::Storno, false, 100, 7.51}});
    QCOMPARE(l[0].text(), QStringLiteral("Beleg 3 vom 05.02.2024 storniert am 15.06.2024 um 10:30 von Kassiererin"));
    QVERIFY(l[1].geaendert);
    // A change lists the original row, its reversal and the new row. A plain reversal, as in l[0]
    // and l[3], has no new row.
    vergleich(l[1], {{R::Urspruenglich, false, 100, 12.34}, {R::Storno, false, 100, -12.34}, {R::Neu, false, 100, 15.0}});
    QCOMPARE(l[1].text(), QStringLiteral("Beleg 1 vom 03.02.2024 geändert am 10.01.2025 um 09:15 von Prüfer"));
    QCOMPARE(l[1].zeilen[2].buchung.ANGELEGT_VON, QStringLiteral("Prüfer"));
    QVERIFY(l[2].geaendert);
    vergleich(l[2], {{R::Urspruenglich, false, 100, -50.0},
                     {R::Storno, false, 100, 50.0},
                     {R::Neu, false, 100, -60.0},
                     {R::Urspruenglich, true, 110, 50.0},
                     {R::Storno, true, 110, -50.0},
                     {R::Neu, true, 110, 60.0}});
    // The new booking of the first change, reversed in turn; the booking after it came later.
    QVERIFY(!l[3].geaendert);
    vergleich(l[3], {{R::Urspruenglich, false, 100, 15.0}, {R::Storno, false, 100, -15.0}});

    // As a dataset: a group of rows per change, numbered in order.
    auto q = aenderungsspurQuelle(dc.db(), "4711", 2024);
    const QStringList f = q->felder();
    auto feld = [&](const char* name) { return q->wert(int(f.indexOf(QString::fromLatin1(name)))); };
    QStringList zeilen;
    while (q->naechste())
      zeilen << QStringLiteral("%1 %2%3 %4")
                    .arg(feld("NR").ganz)
                    .arg(feld("ZEILE").text, feld("GEGENBUCHUNG").ganz ? QStringLiteral(" G") : QString())
                    .arg(feld("BETRAG").ganz / 100);
    // NR groups the rows per trail entry from 1 to 4, and a G marks counter-booking rows.
    QCOMPARE(zeilen, (QStringList{"1 Ursprünglich -751", "1 Storno 751", "2 Ursprünglich 1234", "2 Storno -1234",
                                  "2 Neu 1500", "3 Ursprünglich -5000", "3 Storno 5000", "3 Neu -6000",
                                  "3 Ursprünglich G 5000", "3 Storno G -5000", "3 Neu G 6000", "4 Ursprünglich 1500",
                                  "4 Storno -1500"}));
  }

  // A corrected locked opening: the live row carries the new amount, a second correction
  // archives that amount in turn.
  void aenderungsspurEroeffnung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    dc.IntegerAktJahr = 2025;
    const auto eroeffnung = [&] {
      return u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = 2025 AND FINANZKONTONUMMER = 110 AND "
                    "GEGENKONTONUMMER = 999 AND STORNOSCHLUESSEL IS NULL");
    };
    // First correction of the Girokonto opening from 1.050,00 to 1.100,00. Locking afterwards
    // makes the second correction a change of a locked row as well.
    Eroeffnung_Stornieren(dc, eroeffnung(), 1100.0);
    Daten_Festschreiben(dc);
    u.uhr.zeit = QTime(11, 0);
    // The lookup runs again and finds the new live row, since the first correction gave the
    // opening a new key.
    Eroeffnung_Stornieren(dc, eroeffnung(), 1200.0);
    const QList<Aenderung> l = aenderungen(dc.db(), "4711", 2025);
    QCOMPARE(l.size(), 2);
    for (const Aenderung& a : l) {
      QVERIFY(a.geaendert);
      QCOMPARE(a.zeilen.size(), 3);
    }
    QCOMPARE(l[0].zeilen[0].buchung.BETRAG, Geld::ausDouble(1050.0));
    QCOMPARE(l[0].zeilen[2].buchung.BETRAG, Geld::ausDouble(1100.0));
    QCOMPARE(l[1].zeilen[0].buchung.BETRAG, Geld::ausDouble(1100.0));
    QCOMPARE(l[1].zeilen[2].buchung.BETRAG, Geld::ausDouble(1200.0));
    // The latest corrected opening is live, so it has no reversal key.
    QVERIFY(!l[1].zeilen[2].buchung.STORNOSCHLUESSEL);
  }

  void aenderungsspurOhneAenderungen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    // A year without changes gives an empty list. The dataset still gives exactly one row,
    // numbered 0, carrying a hint text.
    QVERIFY(aenderungen(dc.db(), "4711", 2025).isEmpty());
    auto q = aenderungsspurQuelle(dc.db(), "4711", 2025);
    QVERIFY(q->naechste());
    const QStringList f = q->felder();
    QCOMPARE(q->wert(int(f.indexOf("NR"))).ganz, 0);
    QCOMPARE(q->wert(int(f.indexOf("HINWEIS"))).text, QStringLiteral("Keine Änderungen nach der Festschreibung."));
    QVERIFY(!q->naechste());
  }

  // Negative during the day but not at its end is no finding.
  void kasseNurAmTagesende() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    dc.StringVerarbeitungsStatus = "neu";
    dc.IntegerAktFinKto = 100;
    dc.IntegerAktJahr = 2024;
    BuchungSchreiben(dc, eingabe("7", "06.02.2024", "-200,00", "600", "Kontoführung"));
    BuchungSchreiben(dc, eingabe("8", "06.02.2024", "200,00", "200", "Mitgliedsbeiträge"));
    QVERIFY(pruefung(jahresabschluss::pruefungen(dc), Pruefart::Kassenbestand).erfuellt());
    BuchungSchreiben(dc, eingabe("9", "07.02.2024", "-200,00", "600", "Kontoführung"));
    const Pruefung p = pruefung(jahresabschluss::pruefungen(dc), Pruefart::Kassenbestand);
    QCOMPARE(p.befunde.size(), 1);
    QCOMPARE(p.befunde.first().text, QStringLiteral("Finanzkonto 100 Kasse: Bestand am Ende des 07.02.2024: -87,66 €."));
    QCOMPARE(belege(p.befunde.first()), QList<int>{9});
  }

  void wirtschaftsjahrAusKontenplan() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    // Setting this column on the 2024 chart of accounts to 'Juli' makes wirtschaftsjahr return a
    // fiscal year from July to June.
    dc.db().exec("UPDATE QELZV_KONTENPLAN_LIVE SET GEAENDERT_VON = 'Juli' WHERE JAHR = 2024");
    QDate beginn, ende;
    wirtschaftsjahr(dc.db(), "4711", 2024, beginn, ende);
    QCOMPARE(beginn, QDate(2024, 7, 1));
    QCOMPARE(ende, QDate(2025, 6, 30));
    // Every booking of the fixture lies in February 2024, before this fiscal year.
    const Pruefung p = pruefung(jahresabschluss::pruefungen(dc), Pruefart::Buchungsdatum);
    QVERIFY(!p.erfuellt());
    QCOMPARE(p.hinweis, QStringLiteral("Wirtschaftsjahr 01.07.2024 - 30.06.2025."));
  }

  void fingerabdruckWerte() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    const Fingerabdruck f = fingerabdruck(dc);
    // Two openings, a booking, a transfer pair, an archived row and its reversal.
    QCOMPARE(f.anzahl, 7);
    // The transfer pair (-50/+50) and the reversal pair (-7,51/+7,51) cancel, so only the openings
    // and voucher 1 remain: 150 + 1000 + 12,34.
    QCOMPARE(f.summe, Geld::ausDouble(150 + 1000 + 12.34).roh());
    QCOMPARE(f.pruefwert.size(), 12);
    // The check value is 12 lowercase hexadecimal characters.
    QVERIFY(QRegularExpression("^[0-9a-f]{12}$").match(f.pruefwert).hasMatch());
    QCOMPARE(f.text(), QStringLiteral("7 Buchungen, Summe 1.162,34 €, Prüfwert ") + f.pruefwert);
    // Computing it twice over unchanged books gives an equal result.
    QCOMPARE(fingerabdruck(dc), f);
    QVERIFY(fingerabdruck(dc.db(), "4711", 2025) != f);
    // A year without bookings yields a count of zero.
    QCOMPARE(fingerabdruck(dc.db(), "4711", 2023).anzahl, 0);
  }

  // Any change of what the backup keeps changes the fingerprint; keys and report columns do not.
  void fingerabdruckAenderungen_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("geaendert");
    const QString beleg1 = QStringLiteral(" WHERE JAHR = 2024 AND BELEGNUMMER = 1 AND GEGENKONTONUMMER = 200");
    QTest::newRow("ein Cent mehr") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100" + beleg1 << true;
    QTest::newRow("ein Cent weniger im Bereich") << "UPDATE QELZV_BUCHUNGEN SET I_BETRAG = I_BETRAG - 100" + beleg1 << true;
    QTest::newRow("Datum") << "UPDATE QELZV_BUCHUNGEN SET DATUM = '2024-02-04'" + beleg1 << true;
    QTest::newRow("Text") << "UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 'Text 1|'" + beleg1 << true;
    QTest::newRow("Festschreibung") << "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = 'Jemand'" + beleg1 << true;
    QTest::newRow("Anteil") << "UPDATE QELZV_BUCHUNGEN SET I_ANTEIL = 99" + beleg1 << true;
    QTest::newRow("Buchung entfernt") << "DELETE FROM QELZV_BUCHUNGEN" + beleg1 << true;
    // Rewriting a report column, which the pass overwrites anyway, leaves the value unchanged.
    QTest::newRow("Berichtsspalte") << "UPDATE QELZV_BUCHUNGEN SET TOT_TOTAL = 12345" + beleg1 << false;
    // fingerabdruck(dc) covers only the current year, 2024, so changing 2025 does not affect it.
    QTest::newRow("anderes Jahr") << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE JAHR = 2025")
                                  << false;
    // Shifts every key and every key reference by the same 1000, so links between rows stay intact
    // while all key numbers change.
    QTest::newRow("Schlüssel verschoben")
        << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET SCHLUESSEL = SCHLUESSEL + 1000, FINGEGENKTO = CASE WHEN "
                          "FINGEGENKTO > 0 THEN FINGEGENKTO + 1000 ELSE FINGEGENKTO END, STORNOSCHLUESSEL = "
                          "STORNOSCHLUESSEL + 1000")
        << false;
  }
  void fingerabdruckAenderungen() {
    QFETCH(QString, sql);
    QFETCH(bool, geaendert);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    const Fingerabdruck vorher = fingerabdruck(dc);
    ausfuehren(dc, sql);
    const Fingerabdruck nachher = fingerabdruck(dc);
    QCOMPARE(nachher.pruefwert != vorher.pruefwert, geaendert);
  }

  // Templates print it as [Vereinsdaten."FINGERABDRUCK"].
  void fingerabdruckInVereinsdaten() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    QVERIFY(berichte::datensatzFelder().value(QStringLiteral("Vereinsdaten")).contains(QStringLiteral("FINGERABDRUCK")));
    // Returns "<fehlt>" when the field does not exist at all, so a missing field cannot pass as an
    // empty value.
    auto feldwert = [](berichte::SqlQuelle& q, const QString& name) {
      const int i = static_cast<int>(q.felder().indexOf(name));
      return i < 0 ? QStringLiteral("<fehlt>") : q.wert(i).istLeer() ? QString() : q.wert(i).text;
    };
    auto mitJahr = berichte::vereinsdatenQuelle(dc.db(), "4711", 2025);
    QVERIFY(mitJahr->naechste());
    QCOMPARE(feldwert(*mitJahr, "FINGERABDRUCK"), fingerabdruck(dc.db(), "4711", 2025).text());
    QCOMPARE(feldwert(*mitJahr, "VEREINSNAME"), QStringLiteral("Landfrauen Süd e.V."));
    QVERIFY(!mitJahr->naechste());
    // Without a year the field exists but is empty.
    auto ohneJahr = berichte::vereinsdatenQuelle(dc.db(), "4711");
    QVERIFY(ohneJahr->naechste());
    QCOMPARE(feldwert(*ohneJahr, "FINGERABDRUCK"), QString());
  }

  void fingerabdruckNachRundreise() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    dc.StringAktVereinsname = "Landfrauen Süd e.V.";
    const Fingerabdruck vorher2024 = fingerabdruck(dc.db(), "4711", 2024);
    const Fingerabdruck vorher2025 = fingerabdruck(dc.db(), "4711", 2025);

    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(Dateikopieren(dc, datei, false));
    // Work after the backup that the restore undoes; the restored rows get new keys.
    dc.StringVerarbeitungsStatus = "neu";
    dc.IntegerAktFinKto = 100;
    // A booking written after the backup, so the fingerprint of 2024 now differs from the one
    // taken before.
    BuchungSchreiben(dc, eingabe("9", "09.09.2024", "99,00", "200", "Mitgliedsbeiträge"));
    QVERIFY(fingerabdruck(dc.db(), "4711", 2024) != vorher2024);

    const Sicherungsinhalt inhalt = Inhaltladen(dc, datei);
    QVERIFY(inhalt.ok);
    // Restores only 2024 from the file, undoing the booking above.
    QVERIFY(Datenherstellen(dc, inhalt.datei, 2024));
    // The restored rows get keys above every 2025 key, so they are new rows. Equal fingerprints
    // below therefore show that the value does not depend on keys.
    QVERIFY(u.zahl("SELECT min(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024") >
            u.zahl("SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE JAHR = 2025"));
    QCOMPARE(fingerabdruck(dc.db(), "4711", 2024), vorher2024);
    // 2025 was not restored, and its fingerprint must also be unchanged.
    QCOMPARE(fingerabdruck(dc.db(), "4711", 2025), vorher2025);
  }

  // A reversed transfer: the restore links its reversal rows as a pair anew. The value
  // stays, over the same year, after the year's bookings were deleted, and in a fresh
  // installation; one cent more in the restored books still changes it.
  void fingerabdruckStornierteUmbuchung_data() {
    QTest::addColumn<QString>("weg");
    QTest::newRow("über dasselbe Jahr") << QString();
    QTest::newRow("nach Löschen der Buchungen") << QStringLiteral("DELETE FROM QELZV_BUCHUNGEN WHERE JAHR = 2024");
    QTest::newRow("neue Installation") << QStringLiteral("neu");
  }
  void fingerabdruckStornierteUmbuchung() {
    QFETCH(QString, weg);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    saubereBuecher(dc);
    const qint64 umbuchung =
        u.zahl("SELECT min(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND BELEGNUMMER = 2 AND FINANZKONTONUMMER = 100");
    dc.IntegerAktJahr = 2024;
    dc.IntegerAktFinKto = 100;
    Buchung_Stornieren(dc, umbuchung);
    // Reversing the transfer reverses both sides, so voucher 2 now has two originals and two
    // reversals.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND BELEGNUMMER = 2"), 4);
    dc.StringAktVereinsname = "Landfrauen Süd e.V.";
    const Fingerabdruck vorher = fingerabdruck(dc.db(), "4711", 2024);
    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(Dateikopieren(dc, datei, false));

    // Constructed in every case but started only for the fresh-installation row; the other rows
    // restore into dc.
    Umgebung neu;
    TForm_DataCon* ziel = &dc;
    if (weg == QLatin1String("neu")) {
      ziel = &neu.gestartet();
      ziel->StringBenutzerName = "Kassiererin";
      VereinRegistrieren(*ziel, {"Landfrauen Süd e.V.", "4711", "2024", Vier});
      ziel->StringAktVereinsname = "Landfrauen Süd e.V.";
    } else {
      // An empty value runs nothing and restores over the same year. The delete removes all of
      // 2024 first.
      ausfuehren(dc, weg);
    }
    const Sicherungsinhalt inhalt = Inhaltladen(*ziel, datei);
    QVERIFY(inhalt.ok);
    QVERIFY(Datenherstellen(*ziel, inhalt.datei, 2024));
    QCOMPARE(fingerabdruck(ziel->db(), "4711", 2024), vorher);
    // One cent more on restored voucher 1 must change the check value, so equality is not
    // trivially true.
    ausfuehren(*ziel, QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE JAHR = 2024 AND BELEGNUMMER = 1 "
                                     "AND GEGENKONTONUMMER = 200"));
    QVERIFY(fingerabdruck(ziel->db(), "4711", 2024).pruefwert != vorher.pruefwert);
  }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestJahresabschluss)
#include "tst_jahresabschluss.moc"
