/*
 * Tests the booking-year lifecycle: proposing and checking a new year, creating it from the
 * previous year's chart or from a template with opening balances carried forward, redoing that
 * carry-forward, and deleting years and whole clubs. Each test builds a fresh Umgebung, starts it,
 * registers the club with verein2024, then checks both the data-connection fields (current year,
 * current account, control string) and row counts in the SQLite tables through u.zahl. The helpers
 * write bookings straight into the bookings table with tabellen::einfuegen, and read back a year's
 * opening bookings and an account's status in the live chart. Messages shown to the user land in
 * u.meldungen.texte and are compared word for word.
 */
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "bookings/Buchungen.h"
#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {
// Name of the four-sphere template, passed both to VereinRegistrieren and as the template choice
// of NeuesJahrAnlegen.
const QString Vier = QStringLiteral("Vereine mit 4 Vereinsbereichen");

// Club "VR 7" created for 2024 from the four-sphere template, Kasse (100) and Girokonto (110) opened.
void verein2024(TForm_DataCon& dc) {
  dc.StringBenutzerName = "Kassierer";
  VereinRegistrieren(dc, {"Musterverein", "VR 7", "2024", Vier});
  // The opening amounts matter later: Kasse starts at 100,00 and Girokonto at 500,00, so the
  // carried-forward sums below are built on them.
  Kontoeroeffnung(dc, 100, "Kasse", 100.0);
  Kontoeroeffnung(dc, 110, "Girokonto", 500.0);
}

// Builds a row with buchung() and inserts it as it is, so the amount and date reach the table
// without going through any booking routine.
void buchen(TForm_DataCon& dc, int finKto, int gegen, double betrag, const QDate& datum) {
  BuchungZeile b = buchung(dc, finKto, gegen, betrag, datum);
  tabellen::einfuegen(dc.db(), b);
}

// Opening bookings are recognised by counter account 999; ordering by SCHLUESSEL lets tests index
// rows in insertion order, such as the copy and reversal at the end.
QList<BuchungZeile> eroeffnungen(TForm_DataCon& dc, int jahr) {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() +
                                " FROM QELZV_BUCHUNGEN WHERE JAHR = ? AND GEGENKONTONUMMER = 999 ORDER BY SCHLUESSEL")
                                   .toStdString());
  q.bind(1, jahr);
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}

// Gives an empty string when the account has no chart row or a NULL status, so a missing account
// matches neither "eröffnet" nor "nicht eröffnet".
QString status(TForm_DataCon& dc, int jahr, int konto) {
  SQLite::Statement q(dc.db(), "SELECT STATUS FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = ? AND KONTONUMMER = ?");
  q.bind(1, jahr);
  q.bind(2, konto);
  return q.executeStep() && !q.getColumn(0).isNull() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
}
}  // namespace

class TestJahre : public QObject {
  Q_OBJECT
 private slots:
  void vorschlag() {
    // The proposal is the year after the newest one; with no years at all it is "1".
    QCOMPARE(jahrVorschlag({2023, 2024}), QStringLiteral("2025"));
    QCOMPARE(jahrVorschlag({}), QStringLiteral("1"));
    // 2023 + 2024: 2025 preselects 2024 with the transfer; 2026 preselects the newest without.
    QCOMPARE(quelljahrZeile({2023, 2024}, 2025), 1);
    QVERIFY(saldenwahl(2024, 2025).moeglich);
    QCOMPARE(saldenwahl(2024, 2025).text, QStringLiteral("Ja, Eröffnungsbestände im neuen Jahr automatisch aus 2024 "
                                                         "übernehmen."));
    QCOMPARE(quelljahrZeile({2023, 2024}, 2026), 1);
    QVERIFY(!saldenwahl(2024, 2026).moeglich);
    QCOMPARE(saldenwahl(2024, 2026).text, QStringLiteral("Bestandsübernahme aus Vorjahr nur möglich, wenn Kontenplan "
                                                         "aus dem Vorjahr übernommen wird."));
    // 2022 + 2024, entering 2023: 2022 with the transfer.
    QCOMPARE(quelljahrZeile({2022, 2024}, 2023), 0);
    QVERIFY(saldenwahl(2022, 2023).moeglich);
    QVERIFY(!saldenwahl(std::nullopt, 2023).moeglich);
  }

  void jahrPruefen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("meldung");
    const QString format = "Bei dem eingegebenen Jahr handelt es sich um kein gültiges Zahlenformat. Es können Jahre "
                           "zwischen 2000 und 2099 eingegeben werden.";
    const QString bereich = "Bei dem eingegebenen Jahr handelt es sich um kein gültiges Jahr. Es können Jahre zwischen "
                            "2000 und 2099 eingegeben werden.";
    // Empty text fails as a number format, 1999 and 2100 fail the range, and the bounds 2000 and
    // 2099 pass with an empty message.
    QTest::newRow("leer") << "" << format;
    QTest::newRow("1999") << "1999" << bereich;
    QTest::newRow("2100") << "2100" << bereich;
    // 2024 is in the existing list {2023, 2024} passed to neuesJahrPruefen below.
    QTest::newRow("vorhanden") << "2024" << "Das von Ihnen eingegebene Jahr ist bereits angelegt.";
    QTest::newRow("2000") << "2000" << "";
    QTest::newRow("2099") << "2099" << "";
  }
  void jahrPruefen() {
    QFETCH(QString, text);
    QFETCH(QString, meldung);
    QCOMPARE(neuesJahrPruefen(text, {2023, 2024}), meldung);
  }

  void neuesJahrMitUebernahme() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    // Worked sum for Kasse: opening 100,00 + 0,02 + 0 + the reversed 7,00 row = 107,02, the amount
    // expected at 406; Girokonto 500 − 500 = 0, so it is not opened in 2025.
    buchen(dc, 100, 200, 0.015, QDate(2024, 3, 1));  // counts 0,02
    buchen(dc, 110, 600, -500.0, QDate(2024, 3, 2));  // Girokonto ends at 0
    buchen(dc, 100, 110, 0.005, QDate(2024, 3, 3));   // counts 0
    BuchungZeile archiv = buchung(dc, 100, 600, 7.0, QDate(2024, 4, 4));
    archiv.STORNOSCHLUESSEL = archiv.SCHLUESSEL;  // reversed rows count too
    tabellen::einfuegen(dc.db(), archiv);
    {
      // With GEAENDERT_VON set to 'Oktober' on the 2024 chart, JahresAnfang_JahresEnde_Setzen
      // yields a year starting 1 October (checked at 395), and the new opening booking is dated
      // 2025-10-01.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET GEAENDERT_VON = 'Oktober' WHERE JAHR = 2024");
      q.exec();
    }
    JahresAnfang_JahresEnde_Setzen(dc);
    dc.IntegerAktFinKto = 100;
    // Counts taken before creating the year, so 398 can check that the audit log grew by exactly
    // one entry per copied chart row.
    const qint64 protokoll = u.zahl("SELECT count(*) FROM QELZV_AUDITLOG");
    const qint64 konten = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2024");

    // New year 2025 from source year 2024, no template, with the carry-forward of balances.
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    QCOMPARE(u.meldungen.texte, QStringList{"Das neue Buchungsjahr wurde angelegt."});
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Jahr wechseln"));
    // The year on screen stays current until the new one is opened.
    QCOMPARE(dc.IntegerAktJahr, 2024);
    QCOMPARE(dc.IntegerAktFinKto, 100);
    QCOMPARE(dc.WirtschaftsJahresbegin, QDate(2024, 10, 1));

    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2025"), konten);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), protokoll + konten);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2025 AND GEAENDERT_VON = 'Oktober'"), konten);
    // Only Kasse has a nonzero closing balance; Girokonto ended at 0 and 120 was never opened, so
    // only account 100 gets an opening booking.
    QCOMPARE(status(dc, 2025, 110), QStringLiteral("nicht eröffnet"));  // balance 0: not opened
    QCOMPARE(status(dc, 2025, 120), QStringLiteral("nicht eröffnet"));
    QCOMPARE(status(dc, 2025, 100), QStringLiteral("eröffnet"));
    const QList<BuchungZeile> neu = eroeffnungen(dc, 2025);
    QCOMPARE(neu.size(), 1);
    QCOMPARE(neu[0].FINANZKONTONUMMER, 100);
    QCOMPARE(neu[0].BETRAG, Geld::ausDouble(107.02));
    QCOMPARE(neu[0].DATUM, QDate(2025, 10, 1));
    // The opening booking takes the first voucher of account 100 in the new year.
    QCOMPARE(neu[0].BELEGNUMMER, 100001);
    QCOMPARE(neu[0].FINANZKONTO_BEZEICHNUNG, QStringLiteral("Kasse"));
    QCOMPARE(neu[0].TOT_LINE.roh(), 0);

    JahrOeffnen(dc, 2025);
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Jahr Aufrufen"));
    QCOMPARE(dc.IntegerAktFinKto, 100);
    QCOMPARE(vereinsjahre(dc, true), (QList<int>{2025, 2024}));
  }

  // The chart of a new year and its opening bookings commit together: a failure in the
  // carry-forward leaves neither.
  void neuesJahrGanzOderGarNicht() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    JahresAnfang_JahresEnde_Setzen(dc);
    dc.IntegerAktFinKto = 100;
    dc.StringAbbruchSteuerung = "Jahr Abbrechen";
    const qint64 protokoll = u.zahl("SELECT count(*) FROM QELZV_AUDITLOG");
    const qint64 buchungen = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    const qint64 konten = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2024");
    // The trigger aborts every insert into the bookings table with a disk-full error, so the
    // carry-forward fails after the chart copy has begun; the checks below prove nothing of 2025
    // was kept and the screen state is unchanged.
    dc.db().exec("CREATE TRIGGER voll BEFORE INSERT ON QELZV_BUCHUNGEN BEGIN SELECT RAISE(ABORT, 'database or disk "
                 "is full'); END");

    // The failure surfaces as an exception, not as a false return.
    QVERIFY_THROWS_EXCEPTION(std::exception, NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2025"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), protokoll);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), buchungen);
    QCOMPARE(vereinsjahre(dc, true), QList<int>{2024});
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Jahr Abbrechen"));
    QCOMPARE(dc.IntegerAktJahr, 2024);
    QCOMPARE(dc.IntegerAktFinKto, 100);
    QVERIFY(!u.meldungen.texte.contains("Das neue Buchungsjahr wurde angelegt."));

    // Once writing works again the year comes whole.
    dc.db().exec("DROP TRIGGER voll");
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2025"), konten);
    // With writing restored both nonzero balances carry over: Kasse 100,00 and Girokonto 500,00.
    QCOMPARE(eroeffnungen(dc, 2025).size(), 2);
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Jahr wechseln"));
  }

  void neuesJahrAusVorlage() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    // The first template entry is refused with a request to choose a chart and writes no 2026
    // rows; the second entry builds a chart with two spheres.
    QVERIFY(!NeuesJahrAnlegen(dc, 2026, std::nullopt, vereinsartAuswahl()[0], false));
    QCOMPARE(u.meldungen.texte, QStringList{"Bitte wählen Sie einen Kontenplan im Rollbalken aus"});
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2026"), 0);
    QVERIFY(NeuesJahrAnlegen(dc, 2026, std::nullopt, vereinsartAuswahl()[1], true));
    QVERIFY(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2026 AND ANZAHL_BEREICHE = '2'") > 10);
    // Although the transfer flag is true, there is no source year, so no opening bookings are
    // written.
    QCOMPARE(eroeffnungen(dc, 2026).size(), 0);  // no balances without the chart of the year before
    // The screen still shows 2024, whose four-sphere setting is not changed by creating a
    // two-sphere year.
    QVERIFY(dc.BooelanVierBereiche);             // the year on screen keeps four spheres
  }

  void uebernahmeAbgelehnt() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    // 2023 has no bookings.
    QVERIFY(NeuesJahrAnlegen(dc, 2023, std::nullopt, Vier, false));
    u.meldungen.texte.clear();
    QVERIFY(!Bestanduebernahme(dc, 2024, true));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Die Übernahme der Eröffnungsbestände aus dem Vorjahr kann nicht "
                                                      "durchgeführt werden, da im Vorjahr keine Buchungen vorhanden "
                                                      "sind."));
    // 2024 sums to zero on every account.
    buchen(dc, 100, 200, -100.0, QDate(2024, 2, 2));
    buchen(dc, 110, 200, -500.0, QDate(2024, 2, 2));
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    QVERIFY(u.meldungen.texte.contains("Eröffnungsbestände können nicht übernommen werden, da es im Vorjahr keine "
                                       "Finanzkonten mit einem Schlussbestand ungleich 0 € gibt."));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2025") > 0, true);
    // An account with a balance missing from the new chart blocks every account.
    buchen(dc, 100, 200, 30.0, QDate(2024, 2, 3));
    buchen(dc, 110, 200, 40.0, QDate(2024, 2, 3));
    {
      SQLite::Statement q(dc.db(), "DELETE FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2025 AND KONTONUMMER = 110");
      q.exec();
    }
    QVERIFY(!Bestanduebernahme(dc, 2025, true));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Eröffnungsbestände können nicht übernommen werden, da im "
                                                      "Vorjahr eröffnete Finanzkonten existieren, die im Kontenplan des "
                                                      "aktuellen Jahres nicht angelegt sind."));
    QCOMPARE(eroeffnungen(dc, 2025).size(), 0);
    QCOMPARE(status(dc, 2025, 100), QStringLiteral("nicht eröffnet"));
  }

  void erneuteUebernahme() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    // Sparbuch adds a third opening balance of 50,00, giving three opening bookings in 2025.
    Kontoeroeffnung(dc, 120, "Sparbuch", 50.0);
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    dc.IntegerAktJahr = 2025;
    QList<BuchungZeile> vorher = eroeffnungen(dc, 2025);
    QCOMPARE(vorher.size(), 3);
    // 100 stays unlocked, 110 and 120 get locked.
    {
      SQLite::Statement q(dc.db(), "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_VON = 'Anna' WHERE JAHR = 2025 AND "
                                   "FINANZKONTONUMMER IN (110, 120)");
      q.exec();
    }
    // Later bookings of 2024: 100 +10, 110 -20; 120 goes to 0.
    dc.IntegerAktJahr = 2024;
    buchen(dc, 100, 200, 10.0, QDate(2024, 12, 30));
    buchen(dc, 110, 600, -20.0, QDate(2024, 12, 30));
    buchen(dc, 120, 600, -50.0, QDate(2024, 12, 30));
    {
      // Moves Kasse's opening date off 1 January so the redo can be seen resetting it at 533.
      SQLite::Statement q(dc.db(), "UPDATE QELZV_BUCHUNGEN SET DATUM = '2025-01-05' WHERE JAHR = 2025 AND "
                                   "FINANZKONTONUMMER = 100");
      q.exec();
    }
    // The next booking key is noted because the copy of the locked Girokonto row gets exactly this
    // key and points to itself as reversed.
    const qint64 naechster = dc.IntegerSchluesselBuchungen;
    u.meldungen.texte.clear();
    QVERIFY(Bestanduebernahme(dc, 2025, true));
    QCOMPARE(u.meldungen.texte, QStringList{"Die Eröffnungswerte wurden erfolgreich aktualisiert."});
    QCOMPARE(dc.IntegerAktJahr, 2025);

    const QList<BuchungZeile> nachher = eroeffnungen(dc, 2025);
    // Row order by key: 0 Kasse updated in place, 1 Girokonto corrected to 480, 2 Sparbuch
    // unchanged at 50, 3 the copy, 4 the reversal of the old 500.
    QCOMPARE(nachher.size(), 5);  // 110 reversed: copy and reversal added
    // Unlocked: updated in place, amount and date.
    QCOMPARE(nachher[0].SCHLUESSEL, vorher[0].SCHLUESSEL);
    QCOMPARE(nachher[0].BETRAG, Geld::ausDouble(110));
    QCOMPARE(nachher[0].DATUM, QDate(2025, 1, 1));
    // Locked with another amount: live row corrected, copy and reversal behind it.
    QCOMPARE(nachher[1].BETRAG, Geld::ausDouble(480));
    QCOMPARE(nachher[3].SCHLUESSEL, naechster);
    QCOMPARE(nachher[3].STORNOSCHLUESSEL, std::optional<qint64>(naechster));
    QCOMPARE(nachher[4].BETRAG, Geld::ausDouble(-500));
    // 120's balance became 0: its earlier opening stays as it was.
    QCOMPARE(nachher[2].BETRAG, Geld::ausDouble(50));

    // Running again changes nothing: the locked amount now equals the balance.
    const qint64 zeilen = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    // A second run with the other flag value adds no rows, since every opening already matches its
    // balance.
    QVERIFY(Bestanduebernahme(dc, 2025, false));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), zeilen);
  }

  void jahrLoeschen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, false));  // newer year without bookings
    QVERIFY(NeuesJahrAnlegen(dc, 2023, std::nullopt, Vier, false));
    const qint64 protokoll2024 = u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE JAHR = 2024");
    QVERIFY(protokoll2024 > 0);
    const qint64 protokollGesamt = u.zahl("SELECT count(*) FROM QELZV_AUDITLOG");

    // "2O24" holds a letter O, so the confirmation does not match the year and nothing is deleted.
    QCOMPARE(JahrLoeschen(dc, 2024, "2O24"), Loeschung::Abgelehnt);
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Die Bestätigungseingabe des Buchungsjahrs ist nicht korrekt. Um "
                                                      "die Löschung durchzuführen, müssen Sie das Buchungsjahr 2024 in "
                                                      "das dafür vorgesehene Bestätigungsfeld eingeben. "));
    QCOMPARE(vereinsjahre(dc, true), (QList<int>{2025, 2024, 2023}));

    // Deleting the year on screen: the newest remaining one opens, without account.
    QCOMPARE(JahrLoeschen(dc, 2024, "2024"), Loeschung::JahrGeloescht);
    QCOMPARE(u.meldungen.texte.last(),
             QStringLiteral("Das Buchungsjahr wurde gelöscht. Als Buchungsjahr wird das Jahr 2025 aufgerufen."));
    QCOMPARE(dc.IntegerAktJahr, 2025);
    QCOMPARE(dc.IntegerAktFinKto, 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), protokollGesamt - protokoll2024);

    // Deleting a year that is not current still opens the newest remaining year.
    dc.IntegerAktJahr = 2023;
    QCOMPARE(JahrLoeschen(dc, 2025, "2025"), Loeschung::JahrGeloescht);
    QCOMPARE(dc.IntegerAktJahr, 2023);

    // The last year takes the club with it.
    dc.BooleanFestschreibenProgrammEnde = true;
    QCOMPARE(JahrLoeschen(dc, 2023, "2023"), Loeschung::VereinGeloescht);
    QVERIFY(!dc.BooleanFestschreibenProgrammEnde);
    QVERIFY(u.meldungen.texte.last().startsWith("Das Buchungsjahr wurde gelöscht. Im aufgerufenen Verein sind keine "
                                                "weiteren Buchungsjahre angelegt."));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_VEREIN_STAMM"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), 0);
  }

  void jahrMitBuchungenGeloescht() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    QCOMPARE(JahrLoeschen(dc, 2024, "2024"), Loeschung::JahrGeloescht);
    QCOMPARE(dc.IntegerAktJahr, 2025);
    // Unlike 569, 2025 here has opening bookings, so the lowest account among them becomes
    // current.
    QCOMPARE(dc.IntegerAktFinKto, 100);  // the lowest account with bookings
  }

  void vereinLoeschen() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    verein2024(dc);
    // A second club with the same year shows that deleting "VR 7" leaves another club's chart and
    // audit entries untouched.
    VereinRegistrieren(dc, {"Anderer", "12", "2024", Vier});
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, false));
    const qint64 andere = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '12'");

    // "VR7" lacks the space, so it does not match the club number and both clubs remain.
    QCOMPARE(VereinLoeschen(dc, "VR 7", "VR7"), Loeschung::Abgelehnt);
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Die Bestätigungseingabe des zu löschenden Vereins ist nicht "
                                                      "korrekt. Um die Löschung durchzuführen, müssen Sie die "
                                                      "Vereinsnummer VR 7 in das dafür vorgesehene Bestätigungsfeld "
                                                      "eingeben. "));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_VEREIN_STAMM"), 2);

    QCOMPARE(VereinLoeschen(dc, "VR 7", "VR 7"), Loeschung::VereinGeloescht);
    QVERIFY(!dc.BooleanFestschreibenProgrammEnde);
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Der Verein wurde gelöscht. Das Programm wird nun geschlossen. "
                                                      "Bitte starten Sie das Programm erneut um weiterzuarbeiten."));
    for (const char* tabelle : {"QELZV_BUCHUNGEN", "QELZV_KONTENPLAN_LIVE", "QELZV_VEREIN_STAMM"})
      QCOMPARE(u.zahl(QString("SELECT count(*) FROM %1 WHERE VEREINSNUMMER = 'VR 7'").arg(tabelle)), 0);
    // The audit table names its club column VEREINNUMMER, unlike the VEREINSNUMMER of the other
    // tables.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE VEREINNUMMER = 'VR 7'"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '12'"), andere);
    QVERIFY(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE VEREINNUMMER = '12'") > 0);
  }
};

QTEST_GUILESS_MAIN(TestJahre)
#include "tst_jahre.moc"
