// The kept state of a club-year (fingerprint, filled report columns) must never outlive a
// change of its bookings, whatever writes them.
#include "TestUmgebung.h"
#include "data/Jahresstand.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "reports/Berichtsspalten.h"

#include <sodium.h>

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// The fingerprint's check value computed the slow way, from the canonical text.
QString ausText(SQLite::Database& db, const QString& verein, int jahr) {
  const QByteArray t = jahresabschluss::fingerabdruckText(db, verein, jahr);
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(t.constData()), static_cast<unsigned long long>(t.size()));
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex()).left(12);
}

// Three bookings of club 4711 in 2024 (a transfer pair and a nominal booking), one in 2025.
void buecher(TForm_DataCon& dc) {
  vereinsjahr(dc, "4711", 2024);
  BuchungZeile a = buchung(dc, 100, 110, -50.0, QDate(2024, 2, 4), QStringLiteral("Umbuchung"));
  a.ANGELEGT_VON = QStringLiteral("Kassiererin");
  a.ANGELEGT_DATUM = QDate(2024, 2, 4);
  a.ANGELEGT_ZEIT = QTime(9, 30, 15);
  tabellen::einfuegen(dc.db(), a);
  BuchungZeile b = buchung(dc, 110, 100, 50.0, QDate(2024, 2, 4), QStringLiteral("Umbuchung"));
  tabellen::einfuegen(dc.db(), b);
  dc.db().exec("UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = (SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN) "
               "WHERE SCHLUESSEL = (SELECT min(SCHLUESSEL) FROM QELZV_BUCHUNGEN)");
  BuchungZeile c = buchung(dc, 100, 200, 12.34, QDate(2024, 3, 1), QStringLiteral("Beiträge Müller & Söhne €"));
  c.I_ANTEIL = 75;
  c.W_ANTEIL = 25;
  c.I_BETRAG = Geld::ausDouble(9.26);
  c.W_BETRAG = Geld::ausDouble(3.08);
  tabellen::einfuegen(dc.db(), c);
  vereinsjahr(dc, "4711", 2025);
  tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 1.0, QDate(2025, 1, 2)));
  vereinsjahr(dc, "4711", 2024);
}

void ausfuehren(TForm_DataCon& dc, const QString& sql) {
  if (!sql.isEmpty()) dc.db().exec(sql.toStdString());
}

}  // namespace

class TestJahresstand : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(sodium_init() >= 0); }

  // The fast reading of the rows gives exactly the hash of the canonical text, for odd
  // stored values too (each row changes the nominal booking of 2024 after a first, kept value).
  void fingerabdruckWieDerText_data() {
    QTest::addColumn<QString>("sql");
    const QString zeile = QStringLiteral(" WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    QTest::newRow("unverändert") << QString();
    QTest::newRow("Zehner und einzelne Cent") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 1234000, I_BETRAG = 700, "
                                                 "W_BETRAG = -10000000, Z_BETRAG = -0" + zeile;
    QTest::newRow("Bruchteil eines Cents") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 123457" + zeile;
    QTest::newRow("halber Cent") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = -50, I_BETRAG = 150" + zeile;
    QTest::newRow("negativ ganze Cent") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = -1234500, W_BETRAG = -100" + zeile;
    QTest::newRow("große Beträge") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 99999999999900, Z_BETRAG = -99999999999999" + zeile;
    QTest::newRow("leere Werte")
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG = NULL, DATUM = NULL, BEMERKUNG = NULL, I_ANTEIL = NULL, "
           "BELEGNUMMER = NULL, ANGELEGT_DATUM = NULL, ANGELEGT_ZEIT = NULL" + zeile;
    QTest::newRow("ungültiges Datum") << "UPDATE QELZV_BUCHUNGEN SET DATUM = '2024-02-30'" + zeile;
    QTest::newRow("Datum anders geschrieben") << "UPDATE QELZV_BUCHUNGEN SET DATUM = '2024-2-3'" + zeile;
    QTest::newRow("Datum vor 1900") << "UPDATE QELZV_BUCHUNGEN SET DATUM = '1899-12-30', GEAENDERT_DATUM = '1899-12-30', "
                                       "GEAENDERT_ZEIT = '10:00:00'" + zeile;
    QTest::newRow("Stempel ohne Zeit") << "UPDATE QELZV_BUCHUNGEN SET GEAENDERT_VON = 'Prüfer', GEAENDERT_DATUM = "
                                          "'2024-05-06', GEAENDERT_ZEIT = NULL" + zeile;
    QTest::newRow("Zeit anders geschrieben") << "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_DATUM = '2024-05-06', "
                                                "FESTGESCHRIEBEN_ZEIT = '7:5'" + zeile;
    QTest::newRow("Zeit ungültig") << "UPDATE QELZV_BUCHUNGEN SET FESTGESCHRIEBEN_DATUM = '2024-05-06', "
                                      "FESTGESCHRIEBEN_ZEIT = '25:61:00'" + zeile;
    QTest::newRow("Zahl als Text") << "UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 42, FINANZKONTO_BEZEICHNUNG = 1.5" + zeile;
    QTest::newRow("kein UTF-8") << "UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = CAST(X'4B61FF73' AS TEXT)" + zeile;
    QTest::newRow("krumme Anteile") << "UPDATE QELZV_BUCHUNGEN SET I_ANTEIL = 33.333, W_ANTEIL = 66.667, "
                                       "Z_ANTEIL = -0.0001" + zeile;
    QTest::newRow("Verweis ins Leere") << "UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = 987654, STORNOSCHLUESSEL = -3" + zeile;
  }
  void fingerabdruckWieDerText() {
    QFETCH(QString, sql);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const auto vorher = jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    QCOMPARE(vorher.pruefwert, ausText(dc.db(), "4711", 2024));
    ausfuehren(dc, sql);
    const auto nachher = jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    QCOMPARE(nachher.pruefwert, ausText(dc.db(), "4711", 2024));
    QCOMPARE(nachher.anzahl, 3);
    QCOMPARE(nachher.summe.roh(), u.zahl("SELECT coalesce(sum(BETRAG), 0) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024"));
  }

  // Every way of writing a booking drops the kept value of its year, and only of its year.
  void gemerktNurBisZurAenderung_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("jahr2024");
    QTest::addColumn<bool>("jahr2025");
    const QString zeile = QStringLiteral(" WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    QTest::newRow("neue Buchung") << "INSERT INTO QELZV_BUCHUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, BETRAG) "
                                     "VALUES (900, '4711', 2024, 100)" << false << true;
    QTest::newRow("gelöscht") << "DELETE FROM QELZV_BUCHUNGEN" + zeile << false << true;
    QTest::newRow("Betrag") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100" + zeile << false << true;
    QTest::newRow("Berichtsspalte") << "UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = 0" + zeile << false << true;
    QTest::newRow("ins andere Jahr") << "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025" + zeile << false << false;
    QTest::newRow("anderer Verein") << "UPDATE QELZV_BUCHUNGEN SET VEREINSNUMMER = '4712'" + zeile << false << true;
    QTest::newRow("laufender Saldo") << "UPDATE QELZV_BUCHUNGEN SET TOT_LINE = 5, TOT_TOTAL = 7" + zeile << true << true;
    QTest::newRow("Umbenennung ohne Treffer") << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 'x' WHERE 0")
                                              << true << true;
  }
  void gemerktNurBisZurAenderung() {
    QFETCH(QString, sql);
    QFETCH(bool, jahr2024);
    QFETCH(bool, jahr2025);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    jahresabschluss::fingerabdruck(dc.db(), "4711", 2025);
    ausfuehren(dc, sql);
    QCOMPARE(jahresstand::fingerabdruck(dc.db(), "4711", 2024).has_value(), jahr2024);
    QCOMPARE(jahresstand::fingerabdruck(dc.db(), "4711", 2025).has_value(), jahr2025);
  }

  // A booking whose sign changed after the columns were filled is filled again.
  void berichtsspaltenNachAenderung() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    BuchungsdateiVervollstaendigen(dc);
    const QString zeile = QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    QCOMPARE(u.zahl("SELECT BETRAG_EINNAHMEN" + zeile), 123400);
    QVERIFY(jahresstand::spaltenGefuellt(dc.db(), "4711", 2024));
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = -BETRAG WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    BuchungsdateiVervollstaendigen(dc);
    QCOMPARE(u.zahl("SELECT BETRAG_EINNAHMEN" + zeile), 0);
    QCOMPARE(u.zahl("SELECT BETRAG_AUSGABEN" + zeile), -123400);
  }

  // Changes made while the triggers were missing (an older program, a rebuilt table) are
  // not hidden behind a kept value.
  void ohneAusloeserNichtsGemerkt() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    const auto vorher = jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    BuchungsdateiVervollstaendigen(dc);
    dc.db().exec("DROP TRIGGER TR_JAHRESSTAND_AENDERUNG");
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    jahresstand::anlegen(dc.db());
    QVERIFY(!jahresstand::spaltenGefuellt(dc.db(), "4711", 2024));
    const auto nachher = jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    QVERIFY(nachher.pruefwert != vorher.pruefwert);
    QCOMPARE(nachher.pruefwert, ausText(dc.db(), "4711", 2024));
    // Unchanged triggers keep what is known.
    jahresstand::anlegen(dc.db());
    QVERIFY(jahresstand::fingerabdruck(dc.db(), "4711", 2024).has_value());
  }
};

QTEST_GUILESS_MAIN(TestJahresstand)
#include "tst_jahresstand.moc"
