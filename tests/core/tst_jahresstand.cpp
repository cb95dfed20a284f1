// The kept state of a club-year (fingerprint, filled report columns) must never outlive a
// change of its bookings, whatever writes them.
#include "TestUmgebung.h"
#include "data/Jahresstand.h"
#include "data/JahresstandZeilen.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "reports/Berichtsspalten.h"
#include "reports/SqlQuelle.h"

#include "accounts/Eroeffnung.h"
#include "accounts/Kontenpflege.h"
#include "backup/Datensicherung.h"
#include "bookings/Buchungen.h"
#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "steuer/Steuerzahlen.h"

#include <sodium.h>

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// Returns the raw 32-byte SHA-256 digest of the bytes, not hex; initTestCase initialises libsodium
// before any test uses this helper.
QByteArray sha256(const QByteArray& t) {
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(t.constData()), static_cast<unsigned long long>(t.size()));
  return QByteArray(reinterpret_cast<const char*>(hash), sizeof hash);
}

// Length-prefixed field: the UTF-8 byte count, a colon, then the bytes. For example "4711" gives
// "4:4711", and "Süd" gives "4:Süd" because ü takes two bytes. The prefix keeps two different
// club/year pairs from concatenating to the same bytes.
QByteArray feld(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return QByteArray::number(utf8.size()) + ':' + utf8;
}

// The fingerprint's check value computed the slow way, from every row's canonical text:
// each row's hash over its content and the content of the row its reversal link names,
// added up modulo 2^256.
QString ausText(SQLite::Database& db, const QString& verein, int jahr) {
  // Rows of the club's year as the table layer reads them. Their order does not matter, because
  // the per-row hashes are added up.
  const QList<BuchungZeile> zeilen = tabellen::buchungenDesJahres(db, verein, jahr);
  QHash<qint64, QByteArray> inhalt;
  // All content hashes are collected first, so a reversal link can reach a row that comes later in
  // the list.
  for (const BuchungZeile& b : zeilen) inhalt.insert(b.SCHLUESSEL, sha256(jahresabschluss::zeilenText(b)));
  // A 256-bit accumulator stored least significant byte first, since the carry below moves from
  // byte i to byte i+1.
  QByteArray summe(32, '\0');
  for (const BuchungZeile& b : zeilen) {
    // A missing reversal link is read as key 0, so it falls into the "no link" case below.
    const qint64 k = b.STORNOSCHLUESSEL.value_or(0);
    // Tag byte after 'Z': '0' for no link (null, zero or negative, so -3 also gives '0'), '=' for
    // a row linking to itself, 'T' for a target among this year's rows, '?' for a target outside
    // them.
    QByteArray t = "Z";
    if (k <= 0) t += '0';
    else if (k == b.SCHLUESSEL) t += '=';
    else if (inhalt.contains(k)) t += 'T';
    else t += '?';
    // Every row contributes its own content hash after the tag.
    t += inhalt.value(b.SCHLUESSEL);
    // t[1] is the tag byte. Only a link to a row of the same year brings that row's content hash
    // in as well, so changing a reversed row also changes its reversal's term.
    if (t[1] == 'T') t += inhalt.value(k);
    // Each row's term is hashed again before it is added, so identical rows add distinct-looking
    // but equal terms.
    const QByteArray h = sha256(t);
    unsigned uebertrag = 0;
    // Byte-wise addition with carry; the last carry is dropped, which makes the sum modulo 2^256.
    // Example: 0xF0 + 0x20 = 0x110 stores 0x10 and carries 1. The result does not depend on row
    // order.
    for (int i = 0; i < 32; ++i) {
      const unsigned z = static_cast<unsigned char>(summe[i]) + static_cast<unsigned char>(h[i]) + uebertrag;
      summe[i] = static_cast<char>(z & 0xff);
      uebertrag = z >> 8;
    }
  }
  // Binds the sum to club and year, e.g. feld("4711") + feld("2024") = "4:47114:2024", then a
  // newline and the 32 sum bytes. Only the first 12 hex characters, 48 bits, form the check value.
  return QString::fromLatin1(sha256(feld(verein) + feld(QString::number(jahr)) + '\n' + summe).toHex()).left(12);
}

// Three bookings of club 4711 in 2024 (a transfer pair and a nominal booking), one in 2025.
void buecher(TForm_DataCon& dc) {
  // Every booking below is written into 2024 until the year is switched at the end.
  vereinsjahr(dc, "4711", 2024);
  // The transfer pair: -50 from account 100 to 110, with a full creation stamp so that the row
  // text holds user, date and time.
  BuchungZeile a = buchung(dc, 100, 110, -50.0, QDate(2024, 2, 4), QStringLiteral("Umbuchung"));
  a.ANGELEGT_VON = QStringLiteral("Kassiererin");
  a.ANGELEGT_DATUM = QDate(2024, 2, 4);
  a.ANGELEGT_ZEIT = QTime(9, 30, 15);
  tabellen::einfuegen(dc.db(), a);
  // The counter booking of the transfer, without a stamp.
  BuchungZeile b = buchung(dc, 110, 100, 50.0, QDate(2024, 2, 4), QStringLiteral("Umbuchung"));
  tabellen::einfuegen(dc.db(), b);
  // Puts the largest key into FINGEGENKTO of the row with the smallest key. When a and b are the
  // only rows, this points the first transfer booking at its partner.
  dc.db().exec("UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = (SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN) "
               "WHERE SCHLUESSEL = (SELECT min(SCHLUESSEL) FROM QELZV_BUCHUNGEN)");
  // The nominal booking on account 200 with non-ASCII characters and an ampersand, so that the row
  // text must carry UTF-8.
  BuchungZeile c = buchung(dc, 100, 200, 12.34, QDate(2024, 3, 1), QStringLiteral("Beiträge Müller & Söhne €"));
  c.I_ANTEIL = 75;
  c.W_ANTEIL = 25;
  c.I_BETRAG = Geld::ausDouble(9.26);
  c.W_BETRAG = Geld::ausDouble(3.08);
  tabellen::einfuegen(dc.db(), c);
  // One booking in 2025 gives the second year its own state, which changes to 2024 rows must leave
  // alone.
  vereinsjahr(dc, "4711", 2025);
  tabellen::einfuegen(dc.db(), buchung(dc, 100, 200, 1.0, QDate(2025, 1, 2)));
  // Ends with 2024 set again, as it started.
  vereinsjahr(dc, "4711", 2024);
}

// Club 4711 with four spheres, 2024: 100 Kasse and 110 Girokonto opened; 2025 follows.
void vereinMitKonten(TForm_DataCon& dc) {
  // The user name the program writes into creation and change stamps.
  dc.StringBenutzerName = "Kassiererin";
  // Registers the club with name, number, first year and the four-sphere kind, so that I, W, V and
  // Z shares all apply.
  VereinRegistrieren(dc, {"Landfrauen Süd & Co. e.V.", "4711", "2024", "Vereine mit 4 Vereinsbereichen"});
  // Opening balances of 150 and 1000 give the year its first rows on counter account 999.
  Kontoeroeffnung(dc, 100, "Kasse", 150.0);
  Kontoeroeffnung(dc, 110, "Girokonto", 1000.0);
  // Makes Kasse the current finance account for the bookings the random runs write.
  dc.IntegerAktFinKto = 100;
  dc.StringAktFinKtoBez = "Kasse";
  dc.StringAktSort = "SCHLUESSEL";
}

// The report columns a booking holds once filled, computed here from its amounts: income
// and expense of each sphere for nominal accounts, transfer, growth and opening by account
// range. Failures are recorded in the running test.
void berichtsspaltenPruefen(const BuchungZeile& b, const char* schritt) {
  // The counter account decides which columns a fill sets. A failed QVERIFY2 here returns only
  // from this helper, so callers check QTest::currentTestFailed afterwards.
  const int g = b.GEGENKONTONUMMER;
  const QString wo = QStringLiteral("%1, Buchung %2").arg(QLatin1String(schritt)).arg(b.SCHLUESSEL);
  // Nominal accounts 200 to 998: income holds the amount when it is positive, otherwise 0; expense
  // holds it when it is negative, otherwise 0. For example, raw 123400 gives 123400/0, and -500
  // gives 0/-500, so expenses stay negative.
  if (g >= 200 && g <= 998) {
    for (auto [betrag, ein, aus] : {std::tuple{b.BETRAG, b.BETRAG_EINNAHMEN, b.BETRAG_AUSGABEN},
                                    {b.I_BETRAG, b.I_BETRAG_EINNAHMEN, b.I_BETRAG_AUSGABEN},
                                    {b.W_BETRAG, b.W_BETRAG_EINNAHMEN, b.W_BETRAG_AUSGABEN},
                                    {b.V_BETRAG, b.V_BETRAG_EINNAHMEN, b.V_BETRAG_AUSGABEN},
                                    {b.Z_BETRAG, b.Z_BETRAG_EINNAHMEN, b.Z_BETRAG_AUSGABEN}}) {
      QVERIFY2(ein.roh() == std::max<qint64>(betrag.roh(), 0), qPrintable(wo));
      QVERIFY2(aus.roh() == std::min<qint64>(betrag.roh(), 0), qPrintable(wo));
    }
  }
  // Accounts 100 to 199 are finance accounts, so the whole amount is a transfer.
  if (g >= 100 && g <= 199) QVERIFY2(b.BETRAG_UMBUCHUNG == b.BETRAG, qPrintable(wo));
  // Growth covers both finance and nominal counter accounts; opening bookings on 999 are left out.
  if (g >= 100 && g <= 998) QVERIFY2(b.BETRAG_ZUWACHS == b.BETRAG, qPrintable(wo));
  // Counter account 999 marks an opening booking, whose amount goes into the opening column.
  if (g == 999) QVERIFY2(b.BETRAG_EROEFFNUNG == b.BETRAG, qPrintable(wo));
}

// A balance list's reading of the year as the report engine asks for it (one row per counter
// account with the sums), through the grouped sums kept with the year state when there are
// any, against the same sums computed by the engine's GROUP BY.
const QStringList gruppenSummen{"BETRAG", "I_BETRAG_EINNAHMEN", "BETRAG_ZUWACHS", "FINGEGENKTO", "VERSION"};
QStringList gruppiert(TForm_DataCon& dc, int jahr) {
  // Reversed rows (STORNOSCHLUESSEL set) are left out, and the order by counter account lets the
  // engine form one group per account.
  berichte::SqlQuelle q(dc.db(),
                        "SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND STORNOSCHLUESSEL IS "
                        "NULL ORDER BY GEGENKONTONUMMER, SCHLUESSEL",
                        {QStringLiteral("4711"), jahr});
  q.felderWaehlen(QStringList{"GEGENKONTONUMMER"} + gruppenSummen);
  // If the engine refuses to group, a marker comes back that never equals the vonHand rows, so the
  // comparison fails with a readable text.
  if (!q.jeGruppeSummieren({"GEGENKONTONUMMER"}, gruppenSummen)) return {"nicht gruppiert"};
  QStringList l;
  while (q.naechste()) {
    QStringList z;
    // An empty value becomes an empty field, so it matches a NULL sum from vonHand. Rows read like
    // "200|123400|...".
    for (int i = 0; i < q.felder().size(); ++i) z << (q.wert(i).istLeer() ? QString() : QString::number(q.wert(i).ganz));
    l << z.join(QLatin1Char('|'));
  }
  return l;
}
// The same sums computed directly by SQLite's GROUP BY; sum() over only NULLs gives NULL, shown as
// an empty field.
QStringList vonHand(TForm_DataCon& dc, int jahr) {
  QStringList summen;
  for (const QString& s : gruppenSummen) summen << QStringLiteral("sum(%1)").arg(s);
  // The year is an int and the club a literal, so formatting them into the text cannot change the
  // statement.
  SQLite::Statement q(dc.db(), QStringLiteral("SELECT GEGENKONTONUMMER, %1 FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = "
                                              "'4711' AND JAHR = %2 AND STORNOSCHLUESSEL IS NULL GROUP BY "
                                              "GEGENKONTONUMMER ORDER BY GEGENKONTONUMMER")
                                   .arg(summen.join(QStringLiteral(", ")))
                                   .arg(jahr)
                                   .toStdString());
  QStringList l;
  while (q.executeStep()) {
    QStringList z;
    for (int i = 0; i < q.getColumnCount(); ++i)
      z << (q.getColumn(i).isNull() ? QString() : QString::number(q.getColumn(i).getInt64()));
    l << z.join(QLatin1Char('|'));
  }
  return l;
}
// True when some year-state row of the club holds grouped sums, i.e. a reading was kept.
bool summenGemerkt(TForm_DataCon& dc, int jahr) {
  return dc.db()
             .execAndGet(QStringLiteral("SELECT count(*) FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = '4711' AND JAHR = "
                                        "%1 AND GRUPPENSUMMEN IS NOT NULL")
                             .arg(jahr)
                             .toStdString())
             .getInt() > 0;
}

void ausfuehren(TForm_DataCon& dc, const QString& sql) {
  // An empty text means "no change". exec runs each ';'-separated statement, which the
  // two-statement rows of the data tables rely on.
  if (!sql.isEmpty()) dc.db().exec(sql.toStdString());
}


// The names a fill gives the rows of a year, read the slow way: the chart's first row per
// account number, a missing account giving none. False (with the first row that differs)
// when a row holds other names.
bool namenWieImKontenplan(SQLite::Database& db, int jahr, QString& abweichung) {
  // First name per account number in chart rowid order; later rows with the same number (such as
  // the second row for 200) are ignored.
  QHash<int, QString> namen;
  {
    // The statement is scoped to this block, so it is finalised before the bookings are read.
    SQLite::Statement q(db, "SELECT KONTONUMMER, KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = "
                            "'4711' AND JAHR = ? ORDER BY rowid");
    q.bind(1, jahr);
    while (q.executeStep())
      if (!namen.contains(q.getColumn(0).getInt())) namen.insert(q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString()));
  }
  // Both the finance account name and the counter account name must match the chart.
  for (const BuchungZeile& b : tabellen::buchungenDesJahres(db, "4711", jahr)) {
    // A missing name reads as an empty text, as a missing account gives none.
    if (b.FINANZKONTO_BEZEICHNUNG != namen.value(b.FINANZKONTONUMMER) ||
        b.GEGENKONTOBEZEICHNUNG != namen.value(b.GEGENKONTONUMMER)) {
      // Reports the first differing booking with the names it holds.
      abweichung = QStringLiteral("Buchung %1: %2 / %3").arg(b.SCHLUESSEL).arg(b.FINANZKONTO_BEZEICHNUNG, b.GEGENKONTOBEZEICHNUNG);
      return false;
    }
  }
  return true;
}

// The kept W gross receipts of the year, or nothing when no state row exists or its value is NULL.
std::optional<qint64> wGemerkt(SQLite::Database& db, int jahr) {
  SQLite::Statement q(db, "SELECT W_EINNAHMEN FROM QELZV_JAHRESSTAND WHERE VEREINSNUMMER = '4711' AND JAHR = ? AND "
                          "W_EINNAHMEN IS NOT NULL");
  q.bind(1, jahr);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getInt64();
}

}  // namespace

// Qt test class. Each slot builds its own environment, so tests share no data; seeds make the
// random runs repeatable.
class TestJahresstand : public QObject {
  Q_OBJECT
 private slots:
  // sodium_init returns 0, or 1 when already initialised, and -1 on failure.
  void initTestCase() { QVERIFY(sodium_init() >= 0); }

  // The fast reading of the rows gives exactly the hash of the canonical text, for odd
  // stored values too (each row changes the nominal booking of 2024 after a first, kept value).
  void fingerabdruckWieDerText_data() {
    // Each row is one statement on the 2024 nominal booking, the only 2024 row on account 200.
    QTest::addColumn<QString>("sql");
    const QString zeile = QStringLiteral(" WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    // The empty statement checks the untouched rows.
    QTest::newRow("unverändert") << QString();
    // Amounts are stored raw at 10000 per unit (12.34 is 123400, as checked in
    // berichtsspaltenNachAenderung). So 1234000 is 123.40, 700 is seven hundredths of a cent, and
    // -0 tests the sign of zero.
    QTest::newRow("Zehner und einzelne Cent") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 1234000, I_BETRAG = 700, "
                                                 "W_BETRAG = -10000000, Z_BETRAG = -0" + zeile;
    // 123457 is 12.3457, between two cents.
    QTest::newRow("Bruchteil eines Cents") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 123457" + zeile;
    // -50 is half a cent below zero.
    QTest::newRow("halber Cent") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = -50, I_BETRAG = 150" + zeile;
    QTest::newRow("negativ ganze Cent") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = -1234500, W_BETRAG = -100" + zeile;
    // Amounts near 10^14 raw check that the sum of all rows still fits.
    QTest::newRow("große Beträge") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = 99999999999900, Z_BETRAG = -99999999999999" + zeile;
    // NULL in amount, date, text, share, document number and stamp must hash the same in both
    // readings.
    QTest::newRow("leere Werte")
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG = NULL, DATUM = NULL, BEMERKUNG = NULL, I_ANTEIL = NULL, "
           "BELEGNUMMER = NULL, ANGELEGT_DATUM = NULL, ANGELEGT_ZEIT = NULL" + zeile;
    // A date that does not exist and one without leading zeros must be taken as stored, not
    // normalised.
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
    // Numeric values in text columns are stored with a numeric type, which the row text must
    // render the same way.
    QTest::newRow("Zahl als Text") << "UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 42, FINANZKONTO_BEZEICHNUNG = 1.5" + zeile;
    QTest::newRow("kein UTF-8") << "UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = CAST(X'4B61FF73' AS TEXT)" + zeile;
    QTest::newRow("krumme Anteile") << "UPDATE QELZV_BUCHUNGEN SET I_ANTEIL = 33.333, W_ANTEIL = 66.667, "
                                       "Z_ANTEIL = -0.0001" + zeile;
    // A dangling FINGEGENKTO and a negative reversal key; ausText turns -3 into the '0' tag.
    QTest::newRow("Verweis ins Leere") << "UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = 987654, STORNOSCHLUESSEL = -3" + zeile;
  }
  void fingerabdruckWieDerText() {
    QFETCH(QString, sql);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    // The first call keeps the value for the year, so the second call may read it back after the
    // change.
    const auto vorher = jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    QCOMPARE(vorher.pruefwert, ausText(dc.db(), "4711", 2024));
    ausfuehren(dc, sql);
    const auto nachher = jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    QCOMPARE(nachher.pruefwert, ausText(dc.db(), "4711", 2024));
    // Only the three 2024 rows count; the 2025 booking never does, and none of the statements
    // removes a row.
    QCOMPARE(nachher.anzahl, 3);
    // The fingerprint sum is the raw total of BETRAG, NULL amounts adding nothing.
    QCOMPARE(nachher.summe, u.zahl("SELECT coalesce(sum(BETRAG), 0) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024"));
  }

  // Every way of writing a booking carries the change into the kept value of its year (a
  // new key only drops it), and the kept value is the one computed from scratch.
  void gemerktBleibtAktuell_data() {
    // The two flags say whether each year still has a kept fingerprint after the statement.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("jahr2024");
    QTest::addColumn<bool>("jahr2025");
    const QString zeile = QStringLiteral(" WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    // Inserts key 901 reversing the nominal booking and linking to it. The trailing ';' lets a
    // second statement follow.
    const QString storno = "INSERT INTO QELZV_BUCHUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, BETRAG, BEMERKUNG, "
                           "STORNOSCHLUESSEL) SELECT 901, '4711', 2024, -BETRAG, 'Storno', SCHLUESSEL FROM "
                           "QELZV_BUCHUNGEN" + zeile + ";";
    QTest::newRow("neue Buchung") << "INSERT INTO QELZV_BUCHUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, BETRAG) "
                                     "VALUES (900, '4711', 2024, 100)" << true << true;
    QTest::newRow("gelöscht") << "DELETE FROM QELZV_BUCHUNGEN" + zeile << true << true;
    QTest::newRow("Betrag") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100" + zeile << true << true;
    QTest::newRow("ein Cent") << "UPDATE QELZV_BUCHUNGEN SET I_BETRAG = I_BETRAG + 100" + zeile << true << true;
    QTest::newRow("Berichtsspalte") << "UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = 0" + zeile << true << true;
    QTest::newRow("ins andere Jahr") << "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025" + zeile << true << true;
    QTest::newRow("anderer Verein") << "UPDATE QELZV_BUCHUNGEN SET VEREINSNUMMER = '4712'" + zeile << true << true;
    QTest::newRow("laufender Saldo") << "UPDATE QELZV_BUCHUNGEN SET TOT_LINE = 5, TOT_TOTAL = 7" + zeile << true << true;
    // WHERE 0 matches no row, so nothing may change.
    QTest::newRow("Umbenennung ohne Treffer") << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 'x' WHERE 0")
                                              << true << true;
    QTest::newRow("Storno") << storno << true << true;
    // After the reversal, the reversed booking links to itself and is read with the '=' tag.
    QTest::newRow("archiviert") << storno + "UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = SCHLUESSEL" + zeile << true
                                << true;
    QTest::newRow("stornierte Buchung geändert") << storno + "UPDATE QELZV_BUCHUNGEN SET BEMERKUNG = 'anders'" + zeile
                                                 << true << true;
    QTest::newRow("stornierte Buchung gelöscht") << storno + "DELETE FROM QELZV_BUCHUNGEN" + zeile << true << true;
    QTest::newRow("stornierte Buchung ins andere Jahr") << storno + "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025" + zeile
                                                        << true << true;
    QTest::newRow("Storno ins andere Jahr") << storno + "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025 WHERE SCHLUESSEL = 901"
                                            << true << true;
    // Row 902 links to 903 before 903 exists, so the kept value must follow the link tag from '?'
    // to 'T'.
    QTest::newRow("Verweis vor seinem Ziel")
        << "INSERT INTO QELZV_BUCHUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, BETRAG, STORNOSCHLUESSEL) VALUES "
           "(902, '4711', 2024, 5, 903); INSERT INTO QELZV_BUCHUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, BETRAG) "
           "VALUES (903, '4711', 2024, -5)" << true << true;
    // The reversal is inserted first, so the whole year is removed with a linked pair inside it.
    QTest::newRow("ganzes Jahr gelöscht") << storno + "DELETE FROM QELZV_BUCHUNGEN WHERE JAHR = 2024" << true << true;
    QTest::newRow("ganzes Jahr verschoben") << storno + "UPDATE QELZV_BUCHUNGEN SET JAHR = JAHR + 1" << true << true;
    // A changed key is the only case where 2024 loses its kept value; 2025 keeps its own.
    QTest::newRow("neuer Schlüssel") << storno + "UPDATE QELZV_BUCHUNGEN SET SCHLUESSEL = 5000" + zeile << false << true;
  }
  void gemerktBleibtAktuell() {
    QFETCH(QString, sql);
    QFETCH(bool, jahr2024);
    QFETCH(bool, jahr2025);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    // Keeps a value for both years before the change.
    jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    jahresabschluss::fingerabdruck(dc.db(), "4711", 2025);
    ausfuehren(dc, sql);
    QCOMPARE(jahresstand::fingerabdruck(dc.db(), "4711", 2024).has_value(), jahr2024);
    QCOMPARE(jahresstand::fingerabdruck(dc.db(), "4711", 2025).has_value(), jahr2025);
    // 2026 is included because "ganzes Jahr verschoben" moves 2025 rows there. The fingerprint
    // call keeps a value again wherever it was dropped, which the QVERIFY below requires.
    for (int jahr : {2024, 2025, 2026}) {
      QCOMPARE(jahresabschluss::fingerabdruck(dc.db(), "4711", jahr).pruefwert, ausText(dc.db(), "4711", jahr));
      const auto gemerkt = jahresstand::fingerabdruck(dc.db(), "4711", jahr);
      const auto neu = jahresstand::berechnen(dc.db(), "4711", jahr);
      QVERIFY(gemerkt);
      QCOMPARE(gemerkt->anzahl, neu.anzahl);
      QCOMPARE(gemerkt->summeRoh, neu.summeRoh);
      // Compared as hex so that a failure shows readable bytes.
      QCOMPARE(gemerkt->pruefsumme.toHex(), neu.pruefsumme.toHex());
    }
  }

  // Random runs of what the treasurer does: after every step the kept value (carried along
  // by the triggers, never recomputed) is the one computed from scratch, and a restore of
  // the year's backup gives the same fingerprint. Now and then a report fills the report
  // columns (of the rows written since the last one, while the year counts as filled): then
  // every row holds what a fill of the whole year gives.
  void zufallsfolgen_data() {
    QTest::addColumn<int>("samen");
    // Fixed seeds make every run repeat the same sequence of steps.
    for (int samen : {1, 2, 3}) QTest::newRow(qPrintable(QString::number(samen))) << samen;
  }
  void zufallsfolgen() {
    QFETCH(int, samen);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKonten(dc);
    // Seeded generator: the same seed gives the same art, dates and amounts.
    QRandomGenerator zufall(samen);
    // Creates 2025 from 2024, so both years have accounts and states.
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    // Both years start with a kept fingerprint and filled columns; later fills then write only
    // listed rows.
    for (int jahr : {2024, 2025}) {
      jahresabschluss::fingerabdruck(dc.db(), "4711", jahr);
      berichtsspaltenFuellen(dc, "4711", jahr);
    }
    int teilweise = 0;  // fills that found their year filled and wrote only the listed rows
    int gemerkt = 0;    // readings answered from the kept grouped sums
    // Checks both years after each step. A grouped reading may keep its sums, so a later step can
    // be answered from them.
    auto vergleichen = [&](const char* schritt) {
      for (int jahr : {2024, 2025}) {
        if (summenGemerkt(dc, jahr)) ++gemerkt;
        const QStringList summen = gruppiert(dc, jahr), erwartet = vonHand(dc, jahr);
        QVERIFY2(summen == erwartet, qPrintable(QStringLiteral("%1, %2: %3 statt %4").arg(QLatin1String(schritt)).arg(jahr)
                                                   .arg(summen.join(' '), erwartet.join(' '))));
        // Half the time a report fills the columns; a fill on an already filled year counts as
        // partial.
        if (zufall.bounded(2) == 0) {
          if (jahresstand::spaltenGefuellt(dc.db(), "4711", jahr)) ++teilweise;
          berichtsspaltenFuellen(dc, "4711", jahr);
          for (const BuchungZeile& b : tabellen::buchungenDesJahres(dc.db(), "4711", jahr)) berichtsspaltenPruefen(b, schritt);
          // Leaves the lambda at the first failure, so later checks do not pile up messages.
          if (QTest::currentTestFailed()) return;
        }
        const auto gemerkt = jahresstand::fingerabdruck(dc.db(), "4711", jahr);
        const auto neu = jahresstand::berechnen(dc.db(), "4711", jahr);
        QVERIFY2(gemerkt, schritt);
        // The kept value, carried along by the triggers, must equal a count, sum and checksum
        // computed from scratch.
        QVERIFY2(gemerkt->anzahl == neu.anzahl && gemerkt->summeRoh == neu.summeRoh &&
                     gemerkt->pruefsumme == neu.pruefsumme,
                 schritt);
        QVERIFY2(jahresabschluss::fingerabdruck(dc.db(), "4711", jahr).pruefwert == ausText(dc.db(), "4711", jahr),
                 schritt);
      }
    };
    // A random active 2024 booking of Kasse that is not an opening booking, or 0 when there is
    // none.
    auto irgendeine = [&]() -> qint64 {
      const QStringList k = u.texte("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND FINANZKONTONUMMER = 100 "
                                    "AND STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER <> 999 ORDER BY SCHLUESSEL");
      return k.isEmpty() ? 0 : k[zufall.bounded(int(k.size()))].toLongLong();
    };
    const QStringList monate{"Januar", "April", "Juli"};
    // 60 steps per seed. art 0..13: 0-4 new booking (4 is a transfer to 110), 5 change, 6 commit
    // then change, 7 reverse, 8 delete, 9 backup and restore, 10 fiscal year, 11 one cent, 12
    // carryover, 13 report column written from outside.
    for (int schritt = 0; schritt < 60; ++schritt) {
      const int art = zufall.bounded(14);
      // A date within 365 days of the current fiscal year start.
      const QString datum = formatDatum(QDate(dc.WirtschaftsJahresbegin).addDays(zufall.bounded(365)));
      // German decimal text such as "-37,42": whole part -500..499, hundredths 10..98, since the
      // upper bound is exclusive.
      const QString betrag = QString::number(zufall.bounded(-500, 500)) + "," + QString::number(zufall.bounded(10, 99));
      const QString beleg = QString::number(zufall.bounded(1, 40));
      // Only steps that work on an existing booking draw one.
      const qint64 k = art >= 5 ? irgendeine() : 0;
      const char* name = "neu gebucht";
      dc.StringVerarbeitungsStatus = "neu";
      // Steps 5 to 8 that find no booking write a new one instead.
      if (art <= 4 || (art <= 8 && k == 0)) {
        const bool umbuchung = art == 4;
        // Fields: document number, date, amount, counter account and name, text, then the I/W/V/Z
        // shares in percent.
        BuchungSchreiben(dc, {beleg, datum, betrag, umbuchung ? "110" : "200",
                              umbuchung ? "Girokonto" : "Mitgliedsbeiträge", "Text", {"100", "0", "0", "0"}});
      } else if (art == 5 || art == 6) {
        name = art == 6 ? "festgeschrieben geändert" : "geändert";
        if (art == 6) Daten_Festschreiben(dc);
        dc.StringVerarbeitungsStatus = "ändern";
        // The change mode uses this key to say which booking is rewritten.
        dc.IntegerAenderungsschluesselMerker = k;
        BuchungSchreiben(dc, {beleg, datum, betrag, "200", "Mitgliedsbeiträge", "Text", {"50", "50", "0", "0"}});
      } else if (art == 7) {
        name = "storniert";
        Buchung_Stornieren(dc, k);
      } else if (art == 8) {
        name = "gelöscht";
        Buchung_Loeschen(dc, k);
      } else if (art == 9) {
        name = "Sicherung zurückgeholt";
        // The fingerprint before the backup must be the one after restoring 2024 from the copied
        // file.
        const auto vorher = jahresabschluss::fingerabdruck(dc);
        Datensichern(dc);
        const QString datei = u.tmp.filePath(QStringLiteral("s%1.ZVS").arg(schritt));
        QVERIFY(Dateikopieren(dc, datei, false));
        QVERIFY(Datenherstellen(dc, datei, 2024));
        QCOMPARE(jahresabschluss::fingerabdruck(dc), vorher);
      } else if (art == 12) {
        name = "Salden übernommen";
        // Carries the balances into 2025, then reopens 2024 and makes Kasse the current account
        // again for the next bookings.
        Bestanduebernahme(dc, 2025, true);
        JahrOeffnen(dc, 2024);
        dc.IntegerAktFinKto = 100;
        dc.StringAktFinKtoBez = "Kasse";
      } else if (art == 10) {
        name = "Wirtschaftsjahr";
        WirtschaftsjahrAendern(dc, monate[zufall.bounded(int(monate.size()))]);
        // Resets the mode after the fiscal year change, so the next writes are new bookings.
        dc.StringVerarbeitungsStatus = "neu";
      } else if (art == 13) {
        name = "Berichtsspalte von außen";
        // Bypasses the program and changes report columns directly, so the row must go on the list
        // for the next fill.
        dc.db().exec(QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG_ZUWACHS = BETRAG_ZUWACHS + 1, I_BETRAG_AUSGABEN = 7 "
                                    "WHERE SCHLUESSEL = %1")
                         .arg(k)
                         .toStdString());
      } else {
        name = "ein Cent";
        dc.db().exec(QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE SCHLUESSEL = %1").arg(k).toStdString());
      }
      vergleichen(name);
      if (QTest::currentTestFailed()) return;
    }
    // The run must have produced reversals; the counts below make sure partial fills and kept
    // readings actually happened.
    QVERIFY(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NOT NULL") > 0);
    QVERIFY(teilweise > 20);
    QVERIFY(gemerkt > 20);
  }

  // Random runs of what the treasurer does, with the two things the window keeps for a
  // year instead of reading its bookings on every load: the mark "names complete" and W's
  // gross receipts for the tax line. After every step a set mark means every row holds the
  // names its chart gives, and a kept sum is what the income statement's reading gives.
  void namenUndSteuerzeileZufallsfolgen_data() {
    QTest::addColumn<int>("samen");
    // Four seeds, each a repeatable run.
    for (int samen : {1, 2, 3, 4}) QTest::newRow(qPrintable(QString::number(samen))) << samen;
  }
  void namenUndSteuerzeileZufallsfolgen() {
    QFETCH(int, samen);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitKonten(dc);
    QRandomGenerator zufall(samen);
    QVERIFY(NeuesJahrAnlegen(dc, 2025, 2024, {}, true));
    // Opens 2024 after creating 2025 and makes Kasse the current account.
    JahrOeffnen(dc, 2024);
    dc.IntegerAktFinKto = 100;
    int markeGeprueft = 0, summeGeprueft = 0;
    // A set names mark must match the chart, the computed W receipts must match the tax figures,
    // and any kept sum must as well.
    auto vergleichen = [&](const QString& schritt) {
      for (int jahr : {2024, 2025}) {
        const QString wo = QStringLiteral("%1, %2").arg(schritt).arg(jahr);
        if (jahresstand::namenGefuellt(dc.db(), "4711", jahr)) {
          ++markeGeprueft;
          QString abweichung;
          QVERIFY2(namenWieImKontenplan(dc.db(), jahr, abweichung), qPrintable(wo + QStringLiteral(": ") + abweichung));
        }
        const qint64 erwartet = steuer::jahreszahlen(dc, "4711", jahr).wEinnahmen;
        QCOMPARE(jahresstand::wEinnahmenBerechnen(dc.db(), "4711", jahr), erwartet);
        if (const auto w = wGemerkt(dc.db(), jahr)) {
          ++summeGeprueft;
          QVERIFY2(*w == erwartet, qPrintable(wo + QStringLiteral(": %1 statt %2").arg(*w).arg(erwartet)));
        }
        // Now and then the window loads the year: names filled, the line read.
        if (zufall.bounded(3) == 0) {
          // Switches the current year for the load and switches it back, so the steps keep writing
          // into the year they had.
          const int vorher = dc.IntegerAktJahr;
          dc.IntegerAktJahr = jahr;
          dc.KontenbezeichnungenNachtragen();
          QVERIFY2(jahresstand::namenGefuellt(dc.db(), "4711", jahr), qPrintable(wo));
          QCOMPARE(steuer::wEinnahmen(dc, "4711", jahr), erwartet);
          dc.IntegerAktJahr = vorher;
        }
      }
    };
    // Defaults to 2024; same filter as in zufallsfolgen.
    auto irgendeine = [&](int jahr = 2024) -> qint64 {
      const QStringList k = u.texte(QStringLiteral("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = %1 AND "
                                                   "FINANZKONTONUMMER = 100 AND STORNOSCHLUESSEL IS NULL AND "
                                                   "GEGENKONTONUMMER <> 999 ORDER BY SCHLUESSEL").arg(jahr));
      return k.isEmpty() ? 0 : k[zufall.bounded(int(k.size()))].toLongLong();
    };
    // Renames through account maintenance: load, rename each row with that number, write.
    auto kontoAendern = [&](int nummer, const QString& name) {
      Kontenpflege p(dc);
      p.laden();
      for (int i = 0; i < p.konten().size(); ++i)
        if (p.konten()[i].KONTONUMMER == nummer) QVERIFY(p.umbenennen(i, name));
      p.schreiben();
    };
    vergleichen(QStringLiteral("Anfang"));
    for (int schritt = 0; schritt < 60; ++schritt) {
      // art 0..15: 0-3 new, 4 change, 5 reverse, 6 delete, 7 restore, 8 rename, 9 chart edited
      // directly, 10 new account, 11 chart row removed, 12 row edited directly, 13 carryover, 14
      // move year, 15 duplicate chart row.
      const int art = zufall.bounded(16);
      const QString datum = formatDatum(QDate(2024, 1, 1).addDays(zufall.bounded(365)));
      const QString betrag = QString::number(zufall.bounded(-500, 500)) + "," + QString::number(zufall.bounded(10, 99));
      const QString w = QString::number(zufall.bounded(0, 3) * 50);
      const qint64 k = irgendeine();
      QString name = QStringLiteral("neu gebucht");
      dc.StringVerarbeitungsStatus = "neu";
      if (art <= 3 || (art <= 6 && k == 0)) {
        // The entry carries the chart's name or one typed over it.
        const QString gegenname = zufall.bounded(4) == 0 ? QStringLiteral("Getippt") : QStringLiteral("Mitgliedsbeiträge");
        // The document number is the step number plus one.
        BuchungSchreiben(dc, {QString::number(schritt + 1), datum, betrag, "200", gegenname, "Text",
                              {QString::number(100 - w.toInt()), w, "0", "0"}});
      } else if (art == 4) {
        name = QStringLiteral("geändert");
        dc.StringVerarbeitungsStatus = "ändern";
        dc.IntegerAenderungsschluesselMerker = k;
        // Rewrites the booking to 210 Spenden, entirely in sphere W.
        BuchungSchreiben(dc, {"7", datum, betrag, "210", "Spenden", "Text", {"0", "100", "0", "0"}});
      } else if (art == 5) {
        name = QStringLiteral("storniert");
        Buchung_Stornieren(dc, k);
      } else if (art == 6) {
        name = QStringLiteral("gelöscht");
        Buchung_Loeschen(dc, k);
      } else if (art == 7) {
        name = QStringLiteral("Sicherung zurückgeholt");
        Datensichern(dc);
        const QString datei = u.tmp.filePath(QStringLiteral("s%1.ZVS").arg(schritt));
        QVERIFY(Dateikopieren(dc, datei, false));
        // The restored year's names as they were, but another name in the chart meanwhile.
        dc.db().exec("UPDATE QELZV_BUCHUNGEN SET GEGENKONTOBEZEICHNUNG = 'vorher' WHERE SCHLUESSEL = "
                     "(SELECT max(SCHLUESSEL) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024)");
        // The restore must bring back the backed-up name of that row.
        QVERIFY(Datenherstellen(dc, datei, 2024));
      } else if (art == 8) {
        name = QStringLiteral("Konto umbenannt");
        kontoAendern(zufall.bounded(2) ? 200 : 100, QStringLiteral("Name %1").arg(schritt));
      } else if (art == 9) {
        name = QStringLiteral("Kontenplan ohne Nachtrag geändert");
        const int jahr = zufall.bounded(2) ? 2024 : 2025;
        const QString nummer = zufall.bounded(2) ? QStringLiteral("200") : QStringLiteral("210");
        // Changes the chart directly, so no name completion follows it.
        ausfuehren(dc, QStringLiteral("UPDATE QELZV_KONTENPLAN_LIVE SET KONTENBEZEICHNUNG = 'Anders %1' WHERE "
                                    "VEREINSNUMMER = '4711' AND JAHR = %2 AND KONTONUMMER = %3")
                         .arg(schritt).arg(jahr).arg(nummer));
      } else if (art == 10) {
        name = QStringLiteral("Konto angelegt und bebucht");
        // 300 + step gives each step its own account number, from 300 to 359.
        const int nummer = 300 + schritt;
        // Bookings on the account before it is in the chart carry no name (a load may have
        // completed that); the new chart row gives one.
        tabellen::einfuegen(dc.db(), buchung(dc, 100, nummer, 12.5, QDate(2024, 5, 1)));
        // Half the time names are completed while the account is still missing from the chart.
        if (zufall.bounded(2) == 0) dc.KontenbezeichnungenNachtragen();
        // The chart row is added afterwards, in sphere W.
        tabellen::einfuegen(dc.db(), konto(dc, nummer, QStringLiteral("Konto %1").arg(nummer), "W"));
      } else if (art == 11) {
        name = QStringLiteral("Konto aus dem Kontenplan entfernt");
        // The account of a booking: its rows lose their name.
        ausfuehren(dc, QStringLiteral("DELETE FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '4711' AND JAHR = 2024 AND "
                                      "KONTONUMMER = (SELECT GEGENKONTONUMMER FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = %1) "
                                      "AND KONTONUMMER BETWEEN 200 AND 998").arg(k));
      } else if (art == 12) {
        name = QStringLiteral("Zeile von außen");
        // Direct edits of the picked booking: W amount, a transfer counter account, year, finance
        // name, self-reversal, and sign with a new counter account.
        const char* sql[] = {"UPDATE QELZV_BUCHUNGEN SET W_BETRAG = W_BETRAG + 10000 WHERE SCHLUESSEL = %1",
                             "UPDATE QELZV_BUCHUNGEN SET GEGENKONTONUMMER = 110 WHERE SCHLUESSEL = %1",
                             "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025 WHERE SCHLUESSEL = %1",
                             "UPDATE QELZV_BUCHUNGEN SET FINANZKONTO_BEZEICHNUNG = 'x' WHERE SCHLUESSEL = %1",
                             "UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = SCHLUESSEL WHERE SCHLUESSEL = %1",
                             "UPDATE QELZV_BUCHUNGEN SET W_BETRAG = -W_BETRAG, GEGENKONTONUMMER = 250 WHERE SCHLUESSEL = %1"};
        ausfuehren(dc, QString::fromLatin1(sql[zufall.bounded(6)]).arg(k));
      } else if (art == 13) {
        name = QStringLiteral("Salden übernommen");
        Bestanduebernahme(dc, 2025, true);
        JahrOeffnen(dc, 2024);
        dc.IntegerAktFinKto = 100;
      } else if (art == 14) {
        name = QStringLiteral("Buchung ins andere Jahr");
        tabellen::einfuegen(dc.db(), buchung(dc, 110, 200, 40, QDate(2024, 6, 1)));
        // Moves the newest booking into 2025 and puts its whole amount into W, so the W receipts
        // of both years change.
        ausfuehren(dc, "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025, W_BETRAG = BETRAG WHERE SCHLUESSEL = (SELECT max(SCHLUESSEL) "
                     "FROM QELZV_BUCHUNGEN)");
      } else {
        name = QStringLiteral("Konto doppelt im Kontenplan");
        // A second chart row for 200; the first row by rowid keeps deciding the name.
        tabellen::einfuegen(dc.db(), konto(dc, 200, QStringLiteral("Zweiter Name"), "I"));
      }
      vergleichen(QStringLiteral("%1 (Schritt %2)").arg(name).arg(schritt));
      if (QTest::currentTestFailed()) return;
    }
    // Both kept values must have been checked often enough to count.
    QVERIFY(markeGeprueft > 20);
    QVERIFY(summeGeprueft > 20);
  }

  // A booking written after the columns were filled keeps what it was written with (the
  // year-end check must see it) and goes on the list; the year stays filled, and the next
  // report fills the listed rows, so that every row holds its columns again.
  void berichtsspaltenNachAenderung_data() {
    QTest::addColumn<QString>("sql");
    const QString zeile = QStringLiteral(" WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    // Flips the sign, so income and expense columns swap.
    QTest::newRow("Vorzeichen") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = -BETRAG, I_BETRAG = -I_BETRAG" + zeile;
    QTest::newRow("Berichtsspalte überschrieben")
        << "UPDATE QELZV_BUCHUNGEN SET BETRAG_EINNAHMEN = 0, W_BETRAG_AUSGABEN = 5, BETRAG_ZUWACHS = NULL" + zeile;
    // 120 is a finance account, so the row moves from income/expense to transfer.
    QTest::newRow("Gegenkonto") << "UPDATE QELZV_BUCHUNGEN SET GEGENKONTONUMMER = 120" + zeile;
    // A new nominal booking on 300 with V amount, never filled.
    QTest::newRow("neue Buchung") << QStringLiteral("INSERT INTO QELZV_BUCHUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, "
                                                    "GEGENKONTONUMMER, BETRAG, V_BETRAG) VALUES (900, '4711', 2024, 300, "
                                                    "-50000, -50000)");
    // Moves the booking and flips its sign, so it differs in 2025.
    QTest::newRow("ins andere Jahr") << "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025, BETRAG = -BETRAG" + zeile;
  }
  void berichtsspaltenNachAenderung() {
    QFETCH(QString, sql);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    for (int jahr : {2024, 2025}) berichtsspaltenFuellen(dc, "4711", jahr);
    // 12.34 is stored raw as 123400 in the income column.
    QCOMPARE(u.zahl("SELECT BETRAG_EINNAHMEN FROM QELZV_BUCHUNGEN WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024"), 123400);
    // berichtsspaltenAbweichend gives an SQL condition for rows whose columns differ from what a
    // fill writes.
    const QString falsch = "SELECT count(*) FROM QELZV_BUCHUNGEN WHERE " + jahresstand::berichtsspaltenAbweichend();
    QCOMPARE(u.zahl(falsch), 0);
    ausfuehren(dc, sql);
    // Exactly one row keeps what it was written with, and exactly one row is listed.
    QCOMPARE(u.zahl(falsch), 1);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BERICHTSSPALTEN_OFFEN"), 1);
    // The year stays filled; the fill writes the listed rows back.
    for (int jahr : {2024, 2025}) {
      QVERIFY(jahresstand::spaltenGefuellt(dc.db(), "4711", jahr));
      berichtsspaltenFuellen(dc, "4711", jahr);
      for (const BuchungZeile& b : tabellen::buchungenDesJahres(dc.db(), "4711", jahr)) berichtsspaltenPruefen(b, "danach");
    }
    // After both fills the list is empty.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BERICHTSSPALTEN_OFFEN"), 0);
    // A year not filled lists nothing; its next report fills it whole.
    dc.db().exec("UPDATE QELZV_JAHRESSTAND SET SPALTEN_GEFUELLT = 0");
    // With no year filled, the change lists nothing.
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE JAHR = 2024");
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BERICHTSSPALTEN_OFFEN"), 0);
    // Completing the booking file fills the unfilled year whole.
    BuchungsdateiVervollstaendigen(dc);
    for (const BuchungZeile& b : tabellen::buchungenDesJahres(dc.db(), "4711", 2024)) berichtsspaltenPruefen(b, "gefüllt");
  }

  // The grouped sums kept for a year go with any change of one of its bookings (but of the
  // running balances, which a kept reading never shows); the next reading is the year's.
  void gruppensummenNachAenderung_data() {
    QTest::addColumn<QString>("sql");
    // True where the kept sums must survive the statement.
    QTest::addColumn<bool>("bleiben");  // the year's kept sums stay
    const QString zeile = QStringLiteral(" WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    QTest::newRow("Betrag") << "UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 1" + zeile << false;
    QTest::newRow("Berichtsspalte") << "UPDATE QELZV_BUCHUNGEN SET I_BETRAG_EINNAHMEN = 5" + zeile << false;
    // FINGEGENKTO and VERSION are among the summed fields, so they drop the sums too.
    QTest::newRow("ungezählte Spalte") << "UPDATE QELZV_BUCHUNGEN SET FINGEGENKTO = 77, VERSION = 3" + zeile << false;
    QTest::newRow("neue Buchung") << QStringLiteral("INSERT INTO QELZV_BUCHUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, "
                                                    "GEGENKONTONUMMER, BETRAG) VALUES (900, '4711', 2024, 300, -50000)")
                                  << false;
    QTest::newRow("gelöscht") << "DELETE FROM QELZV_BUCHUNGEN" + zeile << false;
    QTest::newRow("ins andere Jahr") << "UPDATE QELZV_BUCHUNGEN SET JAHR = 2025" + zeile << false;
    QTest::newRow("neuer Schlüssel") << "UPDATE QELZV_BUCHUNGEN SET SCHLUESSEL = 901" + zeile << false;
    // Only running balances and the other year leave the 2024 sums in place.
    QTest::newRow("laufende Salden") << "UPDATE QELZV_BUCHUNGEN SET TOT_LINE = 5, TOT_TOTAL = 6" + zeile << true;
    QTest::newRow("anderes Jahr") << QStringLiteral("UPDATE QELZV_BUCHUNGEN SET BETRAG = 7 WHERE JAHR = 2025") << true;
  }
  void gruppensummenNachAenderung() {
    QFETCH(QString, sql);
    QFETCH(bool, bleiben);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    BuchungsdateiVervollstaendigen(dc);
    // Completing the file keeps no sums; the first reading does.
    QVERIFY(!summenGemerkt(dc, 2024));
    const QStringList vorher = gruppiert(dc, 2024);
    QCOMPARE(vorher, vonHand(dc, 2024));
    QVERIFY(summenGemerkt(dc, 2024));
    // The second reading is answered from the kept sums and must give the same rows.
    QCOMPARE(gruppiert(dc, 2024), vorher);
    ausfuehren(dc, sql);
    QCOMPARE(summenGemerkt(dc, 2024), bleiben);
    // Read twice after the change: the first reading may keep sums again, the second is answered
    // from them.
    QCOMPARE(gruppiert(dc, 2024), vonHand(dc, 2024));
    QCOMPARE(gruppiert(dc, 2024), vonHand(dc, 2024));
    // A reading that shows the running balances is never kept.
    berichte::SqlQuelle q(dc.db(), "SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY GEGENKONTONUMMER",
                          {QStringLiteral("4711"), 2025});
    q.felderWaehlen({"GEGENKONTONUMMER", "TOT_LINE"});
    // Grouping a running balance is accepted, but its sums must not be kept.
    QVERIFY(q.jeGruppeSummieren({"GEGENKONTONUMMER"}, {"TOT_LINE"}));
    QVERIFY(!summenGemerkt(dc, 2025));
  }

  // A bulk change switches the triggers off for its own connection only, without a schema
  // change: another connection's writes are counted meanwhile, and afterwards this one's are
  // counted again, also when the change ended without its computation (a refused restore).
  void sammelaenderungNurDieseVerbindung() {
    // Two environments, each with its own connection.
    Umgebung u, w;
    TForm_DataCon& dc = u.gestartet();
    TForm_DataCon& andere = w.gestartet();
    auto stimmt = [](TForm_DataCon& d, int jahr) {
      const auto gemerkt = jahresstand::fingerabdruck(d.db(), "4711", jahr);
      const auto neu = jahresstand::berechnen(d.db(), "4711", jahr);
      return gemerkt && gemerkt->anzahl == neu.anzahl && gemerkt->summeRoh == neu.summeRoh &&
             gemerkt->pruefsumme == neu.pruefsumme;
    };
    // Both get the bookings and kept fingerprints for 2024 and 2025.
    for (TForm_DataCon* d : {&dc, &andere}) {
      buecher(*d);
      for (int jahr : {2024, 2025}) jahresabschluss::fingerabdruck(d->db(), "4711", jahr);
    }
    // Schema version before the bulk change; it must be unchanged at the end.
    const qint64 schema = u.zahl("PRAGMA schema_version");
    const char* aendern2024 = "UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 3 WHERE JAHR = 2024";
    const char* aendern2025 = "UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 7 WHERE JAHR = 2025";
    {
      // During the bulk change, this connection's writes are not carried, while the other
      // connection's write keeps its kept value right.
      jahresstand::Sammelaenderung sammel(dc.db(), "4711", 2024);
      dc.db().exec(aendern2024);
      andere.db().exec(aendern2024);
      QVERIFY(stimmt(andere, 2024));
      // Ending the change computes the year again, so the kept value matches.
      sammel.abschliessen();
    }
    QVERIFY(stimmt(dc, 2024));
    {
      // Leaving the scope without abschliessen must drop the kept value rather than leave it
      // stale.
      jahresstand::Sammelaenderung sammel(dc.db(), "4711", 2024);
      dc.db().exec(aendern2024);
    }
    QVERIFY(!jahresstand::fingerabdruck(dc.db(), "4711", 2024));
    jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    // Afterwards this connection's writes to both years are carried again.
    dc.db().exec(aendern2024);
    dc.db().exec(aendern2025);
    QVERIFY(stimmt(dc, 2024));
    QVERIFY(stimmt(dc, 2025));
    QCOMPARE(u.zahl("PRAGMA schema_version"), schema);
  }

  // Changes made while the triggers were missing (an older program, a rebuilt table) are
  // not hidden behind a kept value.
  void ohneAusloeserNichtsGemerkt() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    buecher(dc);
    // The kept value and the filled columns exist before the trigger is dropped.
    const auto vorher = jahresabschluss::fingerabdruck(dc.db(), "4711", 2024);
    BuchungsdateiVervollstaendigen(dc);
    dc.db().exec("DROP TRIGGER TR_JAHRESSTAND_AENDERUNG");
    dc.db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = BETRAG + 100 WHERE GEGENKONTONUMMER = 200 AND JAHR = 2024");
    // Setting up again finds the trigger missing and must forget the kept state, so both the
    // columns and the fingerprint are computed afresh.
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

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestJahresstand)
#include "tst_jahresstand.moc"
