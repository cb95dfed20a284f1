/*
 * Qt tests for account maintenance, opening bookings and account selection. Each test builds its
 * own Umgebung, seeds a small chart with kleinerKontenplan, then drives Kontenpflege or the free
 * functions. Results are read back through protokoll, buchungen and kontoNr. Messages go through
 * u.meldungen: answers to questions are queued in antworten before the call that asks, and texte
 * and fragen are checked afterwards. Kontenpflege works in memory from laden until schreiben,
 * which writes the rows and the audit entries.
 */
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "accounts/Kontenpflege.h"
#include "accounts/Kontenwahl.h"
#include "clubs/Wirtschaftsjahr.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {
// A club-year with a small chart: 100 Kasse, 110 Girokonto, 200 Beiträge, 600 Porto, 999.
void kleinerKontenplan(TForm_DataCon& dc, bool vier, int jahr = 2024) {
  // Club 7 and the year are set before the rows are built, so each row and kontoNr see the same
  // club and year. Calling this for 2023 and then 2024 gives two separate charts.
  vereinsjahr(dc, "7", jahr);
  dc.StringBenutzerName = "Kassierer";
  // The tests expect this month name to appear as GEAENDERT_VON on new accounts.
  dc.StringWirtschaftsJahrMonat = "Januar";
  JahresAnfang_JahresEnde_Setzen(dc);
  for (auto [n, name, kurz] : {std::tuple{100, "Kasse", "F"}, {110, "Girokonto", "F"}, {200, "Beiträge", "I"},
                               {600, "Porto", "A"}, {999, "Kontoeröffnung", "S"}}) {
    KontoZeile k = konto(dc, n, name, kurz);
    // laden derives dc.BooelanVierBereiche from this column, as neuesKonto checks by first setting
    // the opposite flag.
    k.ANZAHL_BEREICHE = vier ? "4" : "2";
    // Only 100 and 110 start unopened. Accounts from 200 up keep an empty status.
    if (n < 200) k.STATUS = "nicht eröffnet";
    tabellen::einfuegen(dc.db(), k);
  }
}

// Rows come back in key order, which is the order the tests index them by.
QList<AuditZeile> protokoll(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::auditSpalten() + " FROM QELZV_AUDITLOG ORDER BY SCHLUESSEL")
                                   .toStdString());
  QList<AuditZeile> l;
  while (q.executeStep()) l << tabellen::auditAus(q);
  return l;
}

QList<BuchungZeile> buchungen(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(),
                      ("SELECT " + tabellen::buchungSpalten() + " FROM QELZV_BUCHUNGEN ORDER BY SCHLUESSEL").toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}

// Returns a default row when nothing matches. The tests treat KONTONUMMER 0 as "no such account in
// the current year".
KontoZeile kontoNr(TForm_DataCon& dc, int nr) {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::kontoSpalten() +
                                " FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND KONTONUMMER = ?")
                                   .toStdString());
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  q.bind(3, nr);
  return q.executeStep() ? tabellen::kontoAus(q) : KontoZeile{};
}

// Builds the expected message up to the area phrase, which the caller appends. \r\r is the line
// break used in the message texts.
QString hinweis(const QString& nr, const QString& bereich) {
  return "Information: \r\rFür Buchungen auf das Konto " + nr + " wird Ihnen automatisch eine 100%ige Zuteilung auf den " +
         bereich;
}
}  // namespace

// Each slot builds a fresh Umgebung, so no state carries over between tests. Each _data slot feeds
// the slot of the same name row by row.
class TestKonten : public QObject {
  Q_OBJECT
 private slots:
  void neuesKonto_data() {
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("kurz");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("meldung");
    const QString ideell = "ideellen Vereinsbereich vorgeschlagen.";
    const QString wirt = "wirtschaftlichen Vereinsbereich vorgeschlagen.";
    const QString verm = "Vermögensverwaltungsbereich vorgeschlagen.";
    const QString zweck = "Zweckbetriebsbereich vorgeschlagen.";
    QTest::newRow("4: 150") << true << "150" << "F" << "Finanzkonto" << "";
    QTest::newRow("4: 259") << true << "259" << "I" << "Einnahmen ideell" << hinweis("259", ideell);
    QTest::newRow("4: 260") << true << "260" << "V" << "Einnahmen Vermögensverw." << hinweis("260", verm);
    QTest::newRow("4: 279") << true << "279" << "V" << "Einnahmen Vermögensverw." << hinweis("279", verm);
    QTest::newRow("4: 280") << true << "280" << "Z" << "Einnahmen Zweckbetrieb" << hinweis("280", zweck);
    QTest::newRow("4: 499") << true << "499" << "Z" << "Einnahmen Zweckbetrieb" << hinweis("499", zweck);
    QTest::newRow("4: 500") << true << "500" << "W" << "Einnahmen wirtschaftlich" << hinweis("500", wirt);
    QTest::newRow("4: 599") << true << "599" << "W" << "Einnahmen wirtschaftlich" << hinweis("599", wirt);
    QTest::newRow("4: 601") << true << "601" << "A" << "Ausgaben zuteilbar" << "";
    QTest::newRow("4: 998") << true << "998" << "A" << "Ausgaben zuteilbar" << "";
    QTest::newRow("2: 100 geht") << false << "101" << "F" << "Finanzkonto" << "";
    QTest::newRow("2: 299") << false << "299" << "I" << "Einnahmen ideell" << hinweis("299", ideell);
    QTest::newRow("2: 280") << false << "280" << "I" << "Einnahmen ideell" << hinweis("280", ideell);
    QTest::newRow("2: 300") << false << "300" << "W" << "Einnahmen wirtschaftlich" << hinweis("300", wirt);
    QTest::newRow("2: 399") << false << "399" << "W" << "Einnahmen wirtschaftlich" << hinweis("399", wirt);
    QTest::newRow("2: 400") << false << "400" << "A" << "Ausgaben zuteilbar" << "";
  }
  void neuesKonto() {
    QFETCH(bool, vier);
    QFETCH(QString, nummer);
    QFETCH(QString, kurz);
    QFETCH(QString, lang);
    QFETCH(QString, meldung);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, vier);
    Kontenpflege p(dc);
    // Setting the opposite value makes sure laden overwrites the flag rather than keeping it.
    dc.BooelanVierBereiche = !vier;
    p.laden();
    QCOMPARE(dc.BooelanVierBereiche, vier);
    QCOMPARE(p.konten().size(), 4);  // 999 is not maintained here
    const auto r = p.neuesKonto(nummer, "Neues Konto");
    QVERIFY(r.angelegt);
    QCOMPARE(u.meldungen.texte, meldung.isEmpty() ? QStringList{} : QStringList{meldung});
    // r.zeile is the row of the new account in the in-memory list.
    const KontoZeile& k = p.konten()[r.zeile];
    QCOMPARE(QString::number(k.KONTONUMMER), nummer);
    QCOMPARE(k.VEREINSBEREICH_KURZ, kurz);
    QCOMPARE(k.VEREINSBEREICH_LANG, lang);
    QCOMPARE(k.ANZAHL_BEREICHE, vier ? QStringLiteral("4") : QStringLiteral("2"));
    QCOMPARE(k.STATUS, k.KONTONUMMER < 200 ? QStringLiteral("nicht eröffnet") : QString());
    QCOMPARE(k.GEAENDERT_VON, QStringLiteral("Januar"));
    // Nothing reaches the database before the dialog closes.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE"), 5);
    // Only schreiben commits. After it, the stored row carries the derived area.
    p.schreiben();
    QCOMPARE(kontoNr(dc, k.KONTONUMMER).VEREINSBEREICH_KURZ, kurz);
  }

  void neuesKontoAbgelehnt_data() {
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("meldung");
    QTest::addColumn<bool>("zuruecksetzen");
    // Empty or over-long input gives the 999 text and asks to clear the field. Numbers that parse
    // but fall outside the range, such as 99 or 999, give the 998 text and keep the field.
    const QString bis999 = "Die von Ihnen eingegebene Kontonummer ist ungültig, es können nur Nummern zwischen 100 "
                           "und 999 vergeben werden.";
    const QString bis998 = "Die von Ihnen eingegebene Kontonummer ist ungültig, es können nur Nummern zwischen 100 "
                           "und 998 vergeben werden.";
    QTest::newRow("leer") << "" << "X" << bis999 << true;
    QTest::newRow("zu lang") << "99999999999" << "X" << bis999 << true;
    QTest::newRow("99") << "99" << "X" << bis998 << false;
    QTest::newRow("999") << "999" << "X" << bis998 << false;
    QTest::newRow("name leer") << "300" << "" << "Bitte legen Sie eine Bezichnung des Kontos fest" << false;
    // "0600" collides with the existing 600, and the message echoes the input as typed, with its
    // leading zero.
    QTest::newRow("doppelt") << "0600" << "X" << "Das Konto 0600 existiert bereits und kann daher nicht angelegt werden."
                             << false;
  }
  void neuesKontoAbgelehnt() {
    QFETCH(QString, nummer);
    QFETCH(QString, name);
    QFETCH(QString, meldung);
    QFETCH(bool, zuruecksetzen);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, true);
    Kontenpflege p(dc);
    p.laden();
    const auto r = p.neuesKonto(nummer, name);
    QVERIFY(!r.angelegt);
    QCOMPARE(r.nummerZuruecksetzen, zuruecksetzen);
    QCOMPARE(u.meldungen.texte, QStringList{meldung});
    QCOMPARE(p.konten().size(), 4);
    // A rejected entry leaves no pending change behind.
    QVERIFY(!p.hatAenderungen());
  }

  // Only net changes are logged, and only on schreiben. A name changed and changed back, and an
  // account created and deleted again, leave no record. The list stays sorted by number: after
  // adding 610 and 620, the rows are 100, 110, 200, 600, 610, 620. Deleting row 3 (600) moves 620
  // to row 4.
  void aenderungenMitProtokoll() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, true);
    tabellen::einfuegen(dc.db(), buchung(dc, 110, 200, 20, QDate(2024, 3, 1)));
    Kontenpflege p(dc);
    p.laden();
    QVERIFY(p.neuesKonto("610", "Telefon").angelegt);
    QVERIFY(p.neuesKonto("620", "Versehen").angelegt);
    QVERIFY(p.umbenennen(1, "Bank"));             // 110
    QVERIFY(p.umbenennen(2, "Mitgliedsbeiträge"));  // 200, renamed ...
    QVERIFY(p.umbenennen(2, "Beiträge"));           // ... and back: nothing to log
    // An empty name is refused with a message instead of being applied.
    QVERIFY(!p.umbenennen(0, ""));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Die Änderung kann nicht durchgeführt werden, da keine neue "
                                                      "Bezeichnung eingegeben wurde."));
    // One yes answer for each of the two deletion confirmations below.
    u.meldungen.antworten << true << true;
    QVERIFY(p.loeschen(3));  // 600 Porto
    QVERIFY(p.loeschen(4));  // 620, new and gone again
    // The audit log stays empty until schreiben.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), 0);
    p.schreiben();

    // The expected order is rename, then delete, then new account, not the order of the calls.
    const QList<AuditZeile> log = protokoll(dc);
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].STATUS, QStringLiteral("Kontenbezeichnung geändert"));
    QCOMPARE(log[0].FELDINHALT2, QStringLiteral("Bank"));
    QCOMPARE(log[1].STATUS, QStringLiteral("Konto gelöscht"));
    QCOMPARE(log[1].FELDINHALT1, QStringLiteral("600"));
    QCOMPARE(log[1].FELDINHALT2, QStringLiteral("Porto"));
    QCOMPARE(log[2].STATUS, QStringLiteral("Neues Konto angelegt"));
    QCOMPARE(log[2].FELDINHALT2, QStringLiteral("Telefon"));
    QCOMPARE(kontoNr(dc, 600).KONTONUMMER, 0);
    QCOMPARE(kontoNr(dc, 620).KONTONUMMER, 0);
    QCOMPARE(kontoNr(dc, 610).KONTENBEZEICHNUNG, QStringLiteral("Telefon"));
    // The bookings of the year carry the new name.
    QCOMPARE(buchungen(dc)[0].FINANZKONTO_BEZEICHNUNG, QStringLiteral("Bank"));
    QVERIFY(!dc.BooleanAuditLogSchreiben);

    // Status changes leave no record.
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 999, 10, QDate(2024, 1, 1)));
    // Recomputing the status from the booking against 999 marks 100 as opened and writes it back,
    // but adds no audit entry.
    FinanzkontenMitStatus(dc);
    QCOMPARE(kontoNr(dc, 100).STATUS, QStringLiteral("eröffnet"));
    QCOMPARE(protokoll(dc).size(), 3);
  }

  // Deletion is refused for any account with a current-year booking. This counts a reversed
  // booking (200) and a booking as the financial account (110). Bookings from 2023 only, as on
  // 600, do not block it. A refused delete asks no question.
  void loeschenNurOhneBuchungen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, true, 2023);
    kleinerKontenplan(dc, true, 2024);
    // 200: a reversed booking of this year; 600: bookings only in 2023; 110: a booking on it as financial account.
    BuchungZeile storniert = buchung(dc, 100, 200, 5, QDate(2024, 2, 2));
    storniert.STORNOSCHLUESSEL = 99;
    tabellen::einfuegen(dc.db(), storniert);
    tabellen::einfuegen(dc.db(), buchung(dc, 110, 999, 5, QDate(2024, 1, 1)));
    // The 2023 booking is created while 2023 is current. 2024 is restored before Kontenpflege
    // loads its chart.
    vereinsjahr(dc, "7", 2023);
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 600, 5, QDate(2023, 2, 2)));
    vereinsjahr(dc, "7", 2024);

    Kontenpflege p(dc);
    p.laden();
    // Rows 2 and 1 are 200 and 110.
    for (int zeile : {2, 1}) {
      QVERIFY(!p.loeschen(zeile));
      QCOMPARE(u.meldungen.texte.last(),
               "Das Konto " + QString::number(p.konten()[zeile].KONTONUMMER) +
                   " kann nicht gelöscht werden, da sich im aktuellen Jahr Buchungen auf diesem Konto befinden.");
    }
    QVERIFY(u.meldungen.fragen.isEmpty());
    // The first answer declines the confirmation and leaves 600 in place. The second one deletes
    // it.
    u.meldungen.antworten << false << true;
    QVERIFY(!p.loeschen(3));
    QCOMPARE(u.meldungen.fragen.last(), QStringLiteral("Möchten Sie das Konto 600 löschen?"));
    QVERIFY(p.loeschen(3));
    p.schreiben();
    QCOMPARE(kontoNr(dc, 600).KONTONUMMER, 0);
    vereinsjahr(dc, "7", 2023);
    QCOMPARE(kontoNr(dc, 600).KONTONUMMER, 600);  // only the current year's chart
  }

  // Amount parsing: a trailing minus is a sign, trailing zeros are dropped on display, and a
  // trailing 5 rounds toward an even cent. So 0,025 becomes 0,02 but 0,035 becomes 0,04. 1234567,8
  // passes, but 10000000000 is rejected.
  void betragsfeld_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gueltig");
    QTest::addColumn<QString>("anzeige");
    QTest::newRow("minus hinten") << "250-" << true << "-250";
    QTest::newRow("150,00-") << "150,00-" << true << "-150";
    QTest::newRow("halb") << "150,50" << true << "150,5";
    QTest::newRow("0,005") << "0,005" << true << "0";
    QTest::newRow("0,025") << "0,025" << true << "0,02";
    QTest::newRow("0,035") << "0,035" << true << "0,04";
    QTest::newRow("1,005") << "1,005" << true << "1";
    QTest::newRow("10,125") << "10,125" << true << "10,12";
    QTest::newRow("gross") << "1234567,8" << true << "1234567,8";
    // The keypad's point is the decimal comma.
    QTest::newRow("punkt") << "1.500" << true << "1,5";
    // A point is read as the decimal comma, so a point together with a comma is rejected.
    QTest::newRow("punkt und komma") << "1.500,00" << false << "";
    QTest::newRow("zu gross") << "10000000000" << false << "";
    QTest::newRow("text") << "abc" << false << "";
    QTest::newRow("nur minus") << "-" << false << "";
  }
  void betragsfeld() {
    QFETCH(QString, text);
    QFETCH(bool, gueltig);
    QFETCH(QString, anzeige);
    const auto b = eroeffnungsbetragLesen(text);
    QCOMPARE(b.has_value(), gueltig);
    if (gueltig) QCOMPARE(kurzeZahl(*b), anzeige);
    // This does not depend on the row and is checked in every row.
    QCOMPARE(ungueltigerWert("abc"), QStringLiteral("\"abc\" ist kein gültiger Wert, bitte korregieren Sie Ihre Eingabe."));
  }

  // The opening booking's date follows the year start. Here GEAENDERT_VON is set to 'Juli' and the
  // year bounds are recomputed, and the test expects 2024-07-01. The voucher number is the account
  // number times 1000 plus 1, so 105 gives 105001 and 100 gives 100001.
  void kontoEroeffnen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, true);
    {
      // The block ends the statement before the chart is read again.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET GEAENDERT_VON = 'Juli' WHERE VEREINSNUMMER = '7'");
      q.exec();
    }
    JahresAnfang_JahresEnde_Setzen(dc);
    KontoZeile spar = konto(dc, 105, "Sparkonto", "F");
    spar.STATUS = "nicht eröffnet";
    tabellen::einfuegen(dc.db(), spar);
    // Returns the new booking's key. A second opening gets key + 1, and a zero amount is accepted.
    const qint64 key = Kontoeroeffnung(dc, 105, "Sparkonto", 1500.0);
    const BuchungZeile b = buchungen(dc).last();
    QCOMPARE(b.SCHLUESSEL, key);
    QCOMPARE(b.BELEGNUMMER, 105001);
    QCOMPARE(b.DATUM, QDate(2024, 7, 1));
    QCOMPARE(b.BEMERKUNG.trimmed(), QStringLiteral("Kontoeröffnung Konto: 105"));
    QCOMPARE(b.FINANZKONTONUMMER, 105);
    QCOMPARE(b.FINANZKONTO_BEZEICHNUNG, QStringLiteral("Sparkonto"));
    QCOMPARE(b.GEGENKONTONUMMER, 999);
    QCOMPARE(b.GEGENKONTOBEZEICHNUNG, QStringLiteral("Kontoeröffnung"));
    QCOMPARE(b.BETRAG, Geld::ausDouble(1500));
    QCOMPARE(b.TOT_LINE, Geld::ausDouble(1500));
    // All area shares and area amounts stay zero on an opening booking.
    QCOMPARE(b.I_ANTEIL + b.W_ANTEIL + b.V_ANTEIL + b.Z_ANTEIL, 0.0f);
    QCOMPARE(b.I_BETRAG.roh() + b.W_BETRAG.roh(), 0);
    QCOMPARE(b.ANGELEGT_VON, QStringLiteral("Kassierer"));
    QCOMPARE(b.JAHR, 2024);
    QVERIFY(!b.istFestgeschrieben());
    QVERIFY(!b.STORNOSCHLUESSEL);
    QCOMPARE(kontoNr(dc, 105).STATUS, QStringLiteral("eröffnet"));
    // Opening an account changes its status without an audit entry.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), 0);
    QCOMPARE(Kontoeroeffnung(dc, 100, "Kasse", 0), key + 1);
    QCOMPARE(buchungen(dc).last().BELEGNUMMER, 100001);

    // Row 0 is the 105 opening, the first booking inserted. Only BETRAG changes, and TOT_LINE
    // keeps 1500.
    EroeffnungAendern(dc, key, -20.5);
    const BuchungZeile geaendert = buchungen(dc)[0];
    QCOMPARE(geaendert.BETRAG, Geld::ausDouble(-20.5));
    QCOMPARE(geaendert.TOT_LINE, Geld::ausDouble(1500));  // nothing else changes
  }

  // Reversing a fixed opening booking keeps its key on the live row, which gets the new amount,
  // the current user and the clock date. Two rows are added with the next two keys. One is a copy
  // of the original, whose STORNOSCHLUESSEL points to its own key. The other is a negated counter
  // booking with the same STORNOSCHLUESSEL and the original date.
  void eroeffnungStornieren() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, true);
    dc.StringBenutzerName = "Erika";
    BuchungZeile o = buchung(dc, 100, 999, 100.0, QDate(2024, 1, 1), "Kontoeröffnung Konto: 100");
    o.BELEGNUMMER = 100001;
    o.ANGELEGT_VON = "Hans";
    o.ANGELEGT_DATUM = QDate(2024, 1, 3);
    o.FESTGESCHRIEBEN_VON = "Hans";
    o.FESTGESCHRIEBEN_DATUM = QDate(2024, 12, 31);
    o.FINANZKONTO_BEZEICHNUNG = "Kasse";
    o.GEGENKONTOBEZEICHNUNG = "Kontoeröffnung";
    tabellen::einfuegen(dc.db(), o);
    // The key counter is captured before the call, because both new rows take their keys from it.
    const qint64 naechster = dc.IntegerSchluesselBuchungen;
    // The clock date differs from every booking date, so it is visible where it is used, namely
    // FESTGESCHRIEBEN_DATUM of the live row.
    u.uhr.datum = QDate(2025, 2, 1);

    Eroeffnung_Stornieren(dc, o.SCHLUESSEL, 80.0);
    QCOMPARE(dc.IntegerSchluesselBuchungen, naechster + 2);
    const QList<BuchungZeile> b = buchungen(dc);
    QCOMPARE(b.size(), 3);
    const BuchungZeile& live = b[0];
    const BuchungZeile& kopie = b[1];
    const BuchungZeile& storno = b[2];
    QCOMPARE(live.SCHLUESSEL, o.SCHLUESSEL);
    QCOMPARE(live.BETRAG, Geld::ausDouble(80));
    QVERIFY(!live.STORNOSCHLUESSEL);
    QCOMPARE(live.FESTGESCHRIEBEN_VON, QStringLiteral("Erika"));
    QCOMPARE(live.ANGELEGT_VON, QStringLiteral("Erika"));
    QCOMPARE(live.FESTGESCHRIEBEN_DATUM, QDate(2025, 2, 1));

    QCOMPARE(kopie.SCHLUESSEL, naechster);
    QCOMPARE(kopie.STORNOSCHLUESSEL, std::optional<qint64>(naechster));
    QCOMPARE(kopie.BETRAG, Geld::ausDouble(100));
    QCOMPARE(kopie.ANGELEGT_VON, QStringLiteral("Hans"));
    QCOMPARE(kopie.FESTGESCHRIEBEN_DATUM, QDate(2024, 12, 31));
    QCOMPARE(kopie.GEAENDERT_VON, QStringLiteral("Erika"));
    QCOMPARE(kopie.BELEGNUMMER, 100001);

    QCOMPARE(storno.SCHLUESSEL, naechster + 1);
    QCOMPARE(storno.STORNOSCHLUESSEL, std::optional<qint64>(naechster));
    QCOMPARE(storno.BETRAG, Geld::ausDouble(-100));
    QCOMPARE(storno.FESTGESCHRIEBEN_VON, QStringLiteral("Erika"));
    QCOMPARE(storno.DATUM, QDate(2024, 1, 1));
    QCOMPARE(storno.GEGENKONTONUMMER, 999);
    // Only the live row is listed.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NULL"), 1);
  }

  // The stored status of 100 is contradicted by the bookings: 100 was booked only in 2023, so it
  // counts as unopened. 110's only current booking is reversed, yet 110 counts as opened. The
  // recomputed status is written back, and only F accounts are returned.
  void finanzkontoWahl() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, true);
    {  // stored statuses that the bookings contradict
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET STATUS = 'eröffnet' WHERE KONTONUMMER = 100");
      q.exec();
    }
    BuchungZeile archiv = buchung(dc, 110, 999, 5, QDate(2024, 1, 1));
    archiv.STORNOSCHLUESSEL = 1;
    tabellen::einfuegen(dc.db(), archiv);
    vereinsjahr(dc, "7", 2023);
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 999, 5, QDate(2023, 1, 1)));
    vereinsjahr(dc, "7", 2024);

    const QList<KontoZeile> konten = FinanzkontenMitStatus(dc);
    QCOMPARE(konten.size(), 2);
    QCOMPARE(konten[0].STATUS, QStringLiteral("nicht eröffnet"));
    QCOMPARE(konten[1].STATUS, QStringLiteral("eröffnet"));
    QCOMPARE(kontoNr(dc, 100).STATUS, QStringLiteral("nicht eröffnet"));
    // Returns the row of the given number, and 0 when the number is 0 or not in the list.
    QCOMPARE(finanzkontoStartzeile(konten, 0), 0);
    QCOMPARE(finanzkontoStartzeile(konten, 110), 1);
    QCOMPARE(finanzkontoStartzeile(konten, 150), 0);

    // Declining the question returns an empty result. Accepting returns the transition name and
    // fills the Uebergabe fields, but the current account stays 0.
    u.meldungen.antworten << false << true;
    QCOMPARE(FinanzkontoBebuchen(dc, konten[0]), QString());
    QCOMPARE(u.meldungen.fragen.last(),
             QStringLiteral("Das Konto \"100 Kasse\" ist noch nicht eröffnet. Möchten Sie das Konto jetzt eröffnen?"));
    QCOMPARE(FinanzkontoBebuchen(dc, konten[0]), QStringLiteral("FinKto_Wechsel_Kto_Eröffnen"));
    QCOMPARE(dc.IntegerUebergabeKto, 100);
    QCOMPARE(dc.StringUebergabeKtoBezeichnung, QStringLiteral("Kasse"));
    QCOMPARE(dc.IntegerAktFinKto, 0);
    // An opened account is taken over directly as the current financial account.
    QCOMPARE(FinanzkontoBebuchen(dc, konten[1]), QStringLiteral("FinKto_Wechsel_Kto_Bebuchen"));
    QCOMPARE(dc.IntegerAktFinKto, 110);
    QCOMPARE(dc.StringAktFinKtoBez, QStringLiteral("Girokonto"));
  }

  // By default the current financial account 110 is left out, and 999 is included. With true, 110
  // is included and 999 is left out. Both lists are in ascending order.
  void gegenkontoWahl() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    kleinerKontenplan(dc, true);
    dc.IntegerAktFinKto = 110;
    QList<int> nummern;
    for (const KontoZeile& k : GegenkontenLesen(dc)) nummern << k.KONTONUMMER;
    QCOMPARE(nummern, (QList<int>{100, 200, 600, 999}));
    nummern.clear();
    for (const KontoZeile& k : GegenkontenLesen(dc, true)) nummern << k.KONTONUMMER;
    QCOMPARE(nummern, (QList<int>{100, 110, 200, 600}));

    KontoZeile kasse = kontoNr(dc, 100);
    // An unopened financial account cannot be taken over. The user is told to open it first.
    QCOMPARE(GegenkontoUebernehmen(dc, kasse), QString());
    QVERIFY(u.meldungen.texte.last().startsWith("Beim ausgewählten Konto handelt es sich um ein Finanzkonto, das noch "
                                                "nicht eröffnet ist.\r\r"));
    QCOMPARE(GegenkontoFinanzkontoEroeffnen(dc, kasse), QStringLiteral("Konto_Auswaelen_Kto_Eröffnen"));
    QCOMPARE(dc.IntegerUebergabeKto, 100);
    // Only the local copy changes. The stored row stays unopened.
    kasse.STATUS = "eröffnet";
    QCOMPARE(GegenkontoFinanzkontoEroeffnen(dc, kasse), QString());
    QVERIFY(u.meldungen.texte.last().startsWith("Das aufgerufene Konto kann nicht eröffnet werden, da es bereits "
                                                "eröffnet ist.\r\r"));
    QCOMPARE(GegenkontoUebernehmen(dc, kasse), QStringLiteral("Konto_Auswaelen_Kto_Übernahme"));
    const KontoZeile porto = kontoNr(dc, 600);
    // Non-financial accounts cannot be opened, but they can be taken over directly.
    QCOMPARE(GegenkontoFinanzkontoEroeffnen(dc, porto), QString());
    QCOMPARE(u.meldungen.texte.last(),
             QStringLiteral("Das aufgerufene Konto kann nicht eröffnet werden, da es sich um kein Finanzkonto handelt"));
    QCOMPARE(GegenkontoUebernehmen(dc, porto), QStringLiteral("Konto_Auswaelen_Kto_Übernahme"));
    QCOMPARE(dc.IntegerUebergabeKto, 600);
    QCOMPARE(dc.StringUebergabeKtoBezeichnung, QStringLiteral("Porto"));
  }
};

// The test main runs without a GUI application. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestKonten)
#include "tst_konten.moc"
