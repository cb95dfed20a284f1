/*
 * Qt tests for the report data layer. Each test builds a club with one fiscal year, inserts
 * bookings, runs BuchungsdateiVervollstaendigen or journalVorbereiten, and then reads the
 * database. The checks cover the derived report columns, which rows each report selects and in
 * what order, template names by token, how typed period dates are read, cent rounding, and running
 * balances. The helpers share the Umgebung's database and must run in order: verein first, since
 * it starts the environment and sets the fiscal year and sort, then buchen, and only then the
 * derived columns can be read.
 */
#include "TestUmgebung.h"
#include "common/Formate.h"
#include "reports/Berichtsaufruf.h"
#include "reports/Berichtsspalten.h"
#include "reports/Journalzeitraum.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

// Club number of the test club. Several SQL checks below hardcode '4711', so this value and those
// strings must stay equal.
const QString Verein = QStringLiteral("4711");

// Starts the environment, inserts the club row, makes 2024 the current year and sets a
// twelve-month fiscal year from the first of anfangsmonat. For example, 7 gives 2024-07-01 to
// 2025-06-30.
TForm_DataCon& verein(Umgebung& u, int anfangsmonat = 1) {
  TForm_DataCon& dc = u.gestartet();
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = v.VERSION_RES = QStringLiteral("x");
  v.AKT_JAHR = 2024;
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  dc.WirtschaftsJahresbegin = QDate(2024, anfangsmonat, 1);
  // Adding a year and stepping back one day gives the last day before the next start, for any
  // start month.
  dc.WirtschaftsJahresende = QDate(2025, anfangsmonat, 1).addDays(-1);
  // The default sort. The sort tests below replace it to check which orders are accepted.
  dc.StringAktSort = QStringLiteral("DATUM, BELEGNUMMER, SCHLUESSEL");
  return dc;
}

// Amounts are given in cents and multiplied by 100 before Geld::ausRoh, so 12000 cents is stored
// as raw 1200000. iwvz holds the I, W, V and Z area amounts in that order. Bookings given the same
// storno value form a reversed pair. The returned SCHLUESSEL is how tests find the row again.
qint64 buchen(TForm_DataCon& dc, int fin, int gegen, qint64 cent, QDate datum, std::optional<qint64> storno = {},
              std::array<qint64, 4> iwvz = {0, 0, 0, 0}) {
  BuchungZeile b = buchung(dc, fin, gegen, 0, datum);
  b.BETRAG = Geld::ausRoh(cent * 100);
  b.I_BETRAG = Geld::ausRoh(iwvz[0] * 100);
  b.W_BETRAG = Geld::ausRoh(iwvz[1] * 100);
  b.V_BETRAG = Geld::ausRoh(iwvz[2] * 100);
  b.Z_BETRAG = Geld::ausRoh(iwvz[3] * 100);
  b.STORNOSCHLUESSEL = storno;
  tabellen::einfuegen(dc.db(), b);
  return b.SCHLUESSEL;
}

// Thirteen derived columns. The space-separated expectations in berichtsspalten_data follow
// exactly this order, so reordering the list breaks every row there.
const QStringList Spalten{"BETRAG_EINNAHMEN",   "BETRAG_AUSGABEN",   "I_BETRAG_EINNAHMEN", "I_BETRAG_AUSGABEN",
                          "W_BETRAG_EINNAHMEN", "W_BETRAG_AUSGABEN", "V_BETRAG_EINNAHMEN", "V_BETRAG_AUSGABEN",
                          "Z_BETRAG_EINNAHMEN", "Z_BETRAG_AUSGABEN", "BETRAG_UMBUCHUNG",  "BETRAG_EROEFFNUNG",
                          "BETRAG_ZUWACHS"};

// The report columns of one booking in cents, "-" for NULL, in the order of Spalten.
QStringList spalten(Umgebung& u, qint64 schluessel) {
  QStringList out;
  // The SELECT is built from Spalten, so the output order matches the list. A missing key returns
  // an empty list. Raw values are divided by 100, so raw -250000 reads as "-2500".
  SQLite::Statement q(u.dc->db(), ("SELECT " + Spalten.join(", ") + " FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?").toStdString());
  q.bind(1, static_cast<int64_t>(schluessel));
  if (!q.executeStep()) return {};
  for (int i = 0; i < Spalten.size(); ++i)
    out << (q.getColumn(i).isNull() ? QStringLiteral("-") : QString::number(q.getColumn(i).getInt64() / 100));
  return out;
}

// Opens the report query and collects SCHLUESSEL in result order. Comparisons with it therefore
// check both which rows are selected and how they are sorted.
QList<qint64> schluessel(Umgebung& u, const berichte::Abfrage& a) {
  auto q = berichte::oeffnen(u.dc->db(), a);
  const int s = int(q->felder().indexOf(QStringLiteral("SCHLUESSEL")));
  QList<qint64> out;
  while (q->naechste()) out << q->wert(s).ganz;
  return out;
}

}  // namespace

// Every slot builds its own Umgebung, so no test sees another test's bookings.
class TestBerichteDaten : public QObject {
  Q_OBJECT
 private slots:
  // --- report columns

  void berichtsspalten_data() {
    // Rows show how the counter account picks the columns. 150 and 100 fill only BETRAG_UMBUCHUNG
    // and BETRAG_ZUWACHS. 999 fills only BETRAG_EROEFFNUNG. 0 and 1000 leave everything zero. In
    // "gemischte Vorzeichen" each area follows its own sign: BETRAG 100 is income, I 300 is income
    // and W -200 is an expense.
    QTest::addColumn<int>("gegenkonto");
    QTest::addColumn<qint64>("betrag");
    QTest::addColumn<QList<qint64>>("iwvz");
    QTest::addColumn<QString>("erwartet");  // Spalten in cents
    QTest::newRow("Umbuchung 150") << 150 << qint64(12000) << QList<qint64>{0, 0, 0, 0}
                                   << "0 0 0 0 0 0 0 0 0 0 12000 0 12000";
    QTest::newRow("Umbuchung 100 negativ") << 100 << qint64(-500) << QList<qint64>{0, 0, 0, 0}
                                           << "0 0 0 0 0 0 0 0 0 0 -500 0 -500";
    QTest::newRow("Null ist Einnahme") << 200 << qint64(0) << QList<qint64>{0, 0, 0, 0}
                                       << "0 0 0 0 0 0 0 0 0 0 0 0 0";
    QTest::newRow("Ausgabe mit Bereichen") << 400 << qint64(-2550) << QList<qint64>{-2550, 0, 0, 0}
                                           << "0 -2550 0 -2550 0 0 0 0 0 0 0 0 -2550";
    QTest::newRow("Einnahme vier Bereiche") << 998 << qint64(10000) << QList<qint64>{4000, 3000, 2000, 1000}
                                            << "10000 0 4000 0 3000 0 2000 0 1000 0 0 0 10000";
    QTest::newRow("gemischte Vorzeichen") << 200 << qint64(100) << QList<qint64>{300, -200, 0, 0}
                                          << "100 0 300 0 0 -200 0 0 0 0 0 0 100";
    QTest::newRow("Eröffnung 999") << 999 << qint64(50000) << QList<qint64>{0, 0, 0, 0}
                                   << "0 0 0 0 0 0 0 0 0 0 0 50000 0";
    QTest::newRow("Gegenkonto 0") << 0 << qint64(700) << QList<qint64>{700, 0, 0, 0} << "0 0 0 0 0 0 0 0 0 0 0 0 0";
    QTest::newRow("Gegenkonto 1000") << 1000 << qint64(700) << QList<qint64>{700, 0, 0, 0}
                                     << "0 0 0 0 0 0 0 0 0 0 0 0 0";
  }
  void berichtsspalten() {
    QFETCH(int, gegenkonto);
    QFETCH(qint64, betrag);
    QFETCH(QList<qint64>, iwvz);
    QFETCH(QString, erwartet);
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    // The finance account is 100 and the date falls inside the 2024 fiscal year, so every row is
    // processed.
    const qint64 s = buchen(dc, 100, gegenkonto, betrag, QDate(2024, 3, 1), {}, {iwvz[0], iwvz[1], iwvz[2], iwvz[3]});
    BuchungsdateiVervollstaendigen(dc);
    QCOMPARE(spalten(u, s).join(' '), erwartet);
  }

  // A booking first written as income and then flipped to an expense must lose its income columns
  // on the second pass. Otherwise it would appear on both sides.
  void vorzeichenwechselZwischenZweiLaeufen() {
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    const qint64 s = buchen(dc, 100, 400, 2000, QDate(2024, 3, 1), {}, {2000, 0, 0, 0});
    BuchungsdateiVervollstaendigen(dc);
    QCOMPARE(spalten(u, s).join(' '), QStringLiteral("2000 0 2000 0 0 0 0 0 0 0 0 0 2000"));
    // The UPDATE has no WHERE clause, but only one booking exists. Raw -150000 is -1500 cents.
    u.dc->db().exec("UPDATE QELZV_BUCHUNGEN SET BETRAG = -150000, I_BETRAG = -150000");
    BuchungsdateiVervollstaendigen(dc);
    // the income columns of the first pass are gone: the booking counts once, as expense
    QCOMPARE(spalten(u, s).join(' '), QStringLiteral("0 -1500 0 -1500 0 0 0 0 0 0 0 0 -1500"));
  }

  // A second pass over a year whose columns and balances are already right writes no booking.
  void unveraenderteBuchungenBleibenUnberuehrt() {
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    buchen(dc, 100, 999, 100000, QDate(2024, 1, 1));
    buchen(dc, 100, 400, 2000, QDate(2024, 3, 1), {}, {2000, 0, 0, 0});
    buchen(dc, 120, 101, -500, QDate(2024, 4, 1));
    // The period starts after the fiscal year start, so the preparation also writes balance
    // columns. The second pass therefore has to leave those unchanged as well.
    const Journalwahl w{Journalart::FinanzJournal, {QDate(2024, 2, 1), QDate(2024, 12, 31)}, true, true, 0};
    BuchungsdateiVervollstaendigen(dc);
    journalVorbereiten(dc, w);
    // The temporary trigger counts every update of the main booking table. It is created only
    // after the first pass, so only writes made by the second pass are counted.
    dc.db().exec("CREATE TEMP TABLE geschrieben (n INTEGER)");
    dc.db().exec("INSERT INTO geschrieben VALUES (0)");
    dc.db().exec("CREATE TEMP TRIGGER zaehlen AFTER UPDATE ON main.QELZV_BUCHUNGEN BEGIN "
                 "UPDATE geschrieben SET n = n + 1; END");
    BuchungsdateiVervollstaendigen(dc);
    journalVorbereiten(dc, w);
    QCOMPARE(u.zahl("SELECT n FROM geschrieben"), 0);
  }

  // Three bookings that differ in year or club number: the previous year, a different club and the
  // current club in 2024. Only the last must get report columns.
  void nurDasAktuelleVereinsjahr() {
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    // Changing dc's current year and club number between buchen calls is what gives the bookings
    // different years and clubs, as the expectations below confirm.
    dc.IntegerAktJahr = 2023;
    const qint64 alt = buchen(dc, 100, 200, 500, QDate(2023, 3, 1));
    dc.StringAktVereinsNummer = QStringLiteral("0815");
    dc.IntegerAktJahr = 2024;
    const qint64 fremd = buchen(dc, 100, 200, 500, QDate(2024, 3, 1));
    vereinsjahr(dc, Verein, 2024);
    const qint64 eigen = buchen(dc, 100, 200, 500, QDate(2024, 3, 1));
    BuchungsdateiVervollstaendigen(dc);
    QCOMPARE(spalten(u, eigen).first(), QStringLiteral("500"));
    QCOMPARE(spalten(u, alt).first(), QStringLiteral("0"));
    QCOMPARE(spalten(u, fremd).first(), QStringLiteral("0"));
    // Besides the columns, exactly one row for club 4711 must end up marked GELADEN = 'X'.
    QCOMPARE(u.zahl("SELECT COUNT(*) FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = '4711' AND GELADEN = 'X'"), 1);
  }

  // --- templates by token

  void vorlageZumToken_data() {
    // For every known token, _X_ becomes _4_ when vier is true and _2_ otherwise, and .fr3 is
    // appended. A token without _X_ stays as it is. Unknown, lower-case or path-like tokens must
    // yield an empty name.
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("vier");
    QTest::addColumn<QString>("vorlage");
    for (const QString& t : berichte::berichtsTokens()) {
      QString vier = t, zwei = t;
      vier.replace("_X_", "_4_");
      zwei.replace("_X_", "_2_");
      QTest::addRow("%s vier", qPrintable(t)) << t << true << vier + ".fr3";
      QTest::addRow("%s zwei", qPrintable(t)) << t << false << zwei + ".fr3";
    }
    QTest::newRow("zwei Bereiche mit Salden") << "Journal_Finanz_X_Gesamt_mit_Salden" << false
                                             << "Journal_Finanz_2_Gesamt_mit_Salden.fr3";
    QTest::newRow("ohne Details bleibt") << "Journal_Finanz_0_Gesamt" << true << "Journal_Finanz_0_Gesamt.fr3";
    QTest::newRow("Abbruch") << "Abbruch" << true << QString();
    QTest::newRow("Kleinschreibung") << "journal_finanz_0_gesamt" << true << QString();
    QTest::newRow("Pfad") << "../Journal_Finanz_0_Gesamt" << false << QString();
  }
  void vorlageZumToken() {
    QFETCH(QString, token);
    QFETCH(bool, vier);
    QFETCH(QString, vorlage);
    QCOMPARE(berichte::vorlageZumToken(token, vier), vorlage);
  }

  // --- row selection

  void zeilenauswahl() {
    // storniert and storno share reversal key 1. nurStorno alone carries key 2. bank and nurStorno
    // use the finance accounts 120 and 130.
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    const qint64 eroeffnung = buchen(dc, 100, 999, 10000, QDate(2024, 1, 1));
    const qint64 gut = buchen(dc, 100, 200, 3000, QDate(2024, 2, 1));
    const qint64 storniert = buchen(dc, 100, 615, -1000, QDate(2024, 2, 2), 1);
    const qint64 storno = buchen(dc, 100, 615, 1000, QDate(2024, 2, 2), 1);
    const qint64 bank = buchen(dc, 120, 200, 700, QDate(2024, 1, 15));
    const qint64 nurStorno = buchen(dc, 130, 200, 50, QDate(2024, 1, 15), 2);
    // The general ledger keeps all six bookings, reversed ones included. The profit-and-loss and
    // asset reports drop every booking with a reversal key. The profit-and-loss report follows the
    // date sort across accounts, which is why bank (15.01.) comes before gut (01.02.).
    QCOMPARE(schluessel(u, berichte::hauptbuchAbfrage(dc)),
             (QList<qint64>{eroeffnung, gut, storniert, storno, bank, nurStorno}));
    QCOMPARE(schluessel(u, berichte::guvAbfrage(dc)), (QList<qint64>{eroeffnung, bank, gut}));
    QCOMPARE(schluessel(u, berichte::vermoegenAbfrage(dc)), (QList<qint64>{eroeffnung, gut, bank}));

    Journalwahl w{Journalart::FinanzJournal, standardZeitraum(dc), true, true, 0};
    // The financial journal drops reversed bookings. The nominal journal below also drops the
    // opening booking with counter account 999 and follows the date order.
    QCOMPARE(schluessel(u, journalAbfrage(dc, w)), (QList<qint64>{eroeffnung, gut, bank}));
    w.alleKonten = false;
    w.konto = 120;
    QCOMPARE(schluessel(u, journalAbfrage(dc, w)), (QList<qint64>{bank}));
    // With alleKonten false, account 0 selects no booking, so the grid stays empty.
    w.konto = 0;  // empty grid
    QVERIFY(schluessel(u, journalAbfrage(dc, w)).isEmpty());
    w = {Journalart::SachJournal, standardZeitraum(dc), true, true, 0};
    QCOMPARE(schluessel(u, journalAbfrage(dc, w)), (QList<qint64>{bank, gut}));
    w.art = Journalart::SachSalden;
    QCOMPARE(schluessel(u, journalAbfrage(dc, w)), (QList<qint64>{bank, gut}));
    w.art = Journalart::FinanzSalden;
    QCOMPARE(schluessel(u, journalAbfrage(dc, w)), (QList<qint64>{eroeffnung, gut, bank}));
    // start after end: nothing
    w.zeitraum = {QDate(2024, 6, 1), QDate(2024, 5, 1)};
    QVERIFY(schluessel(u, journalAbfrage(dc, w)).isEmpty());

    // the financial grid lists an account whose only booking is reversed; the nominal grid does not list 615
    QList<int> fin, sach;
    for (const auto& k : kontenauswahl(dc, Journalart::FinanzJournal)) fin << k.first;
    for (const auto& k : kontenauswahl(dc, Journalart::SachJournal)) sach << k.first;
    QCOMPARE(fin, (QList<int>{100, 120, 130}));
    QCOMPARE(sach, (QList<int>{200}));
  }

  // The cash book's running balance starts from the opening booking in every order, also by
  // voucher number where the opening's 100001 would come last.
  void finanzjournalEroeffnungZuerst() {
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    const qint64 eroeffnung = buchen(dc, 100, 999, 10000, QDate(2024, 1, 1));
    const qint64 ausgabe = buchen(dc, 100, 200, -3000, QDate(2024, 2, 1));
    // The opening booking gets voucher 100001 and the expense gets 7. Sorting by voucher number
    // alone would therefore put the expense first, and the journal must still start with the
    // opening booking.
    SQLite::Statement q(dc.db(), "UPDATE QELZV_BUCHUNGEN SET BELEGNUMMER = CASE WHEN GEGENKONTONUMMER = 999 "
                                 "THEN 100001 ELSE 7 END");
    q.exec();
    dc.StringAktSort = QStringLiteral("BELEGNUMMER, DATUM, SCHLUESSEL");
    Journalwahl w{Journalart::FinanzJournal, standardZeitraum(dc), true, true, 0};
    QCOMPARE(schluessel(u, journalAbfrage(dc, w)), (QList<qint64>{eroeffnung, ausgabe}));
    w.alleKonten = false;
    w.konto = 100;
    QCOMPARE(schluessel(u, journalAbfrage(dc, w)), (QList<qint64>{eroeffnung, ausgabe}));
  }

  // SCHLUESSEL is an accepted sort, so a comes before b in key order. The second string is not
  // accepted, so the default date order returns b (01.04.) first, and the table still holds both
  // rows.
  void sortierungNurAusDerFestenListe() {
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    const qint64 a = buchen(dc, 100, 200, 1, QDate(2024, 5, 1));
    const qint64 b = buchen(dc, 100, 200, 1, QDate(2024, 4, 1));
    dc.StringAktSort = QStringLiteral("SCHLUESSEL");
    QCOMPARE(schluessel(u, berichte::guvAbfrage(dc)), (QList<qint64>{a, b}));
    dc.StringAktSort = QStringLiteral("1; DROP TABLE QELZV_BUCHUNGEN");
    QCOMPARE(schluessel(u, berichte::guvAbfrage(dc)), (QList<qint64>{b, a}));
    QCOMPARE(u.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN"), 2);
  }

  // --- period dialogs

  void datumVerlassen_data() {
    // The text is read as DDMM, and the year comes from the fiscal year. With a July start, 0103
    // becomes 2025-03-01 and 1508 becomes 2024-08-15. Invalid input falls back to the fiscal start
    // for the start field and the fiscal end for the end field, and sets the message. 2902 fails
    // because 2025 is not a leap year, giving 2025-06-30.
    QTest::addColumn<int>("monat");  // first month of the fiscal year
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("start");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<bool>("meldung");
    QTest::newRow("3102") << 1 << "3102" << true << QDate(2024, 1, 1) << true;
    QTest::newRow("3102 Endfeld") << 1 << "3102" << false << QDate(2024, 12, 31) << true;
    QTest::newRow("1503") << 1 << "1503" << true << QDate(2024, 3, 15) << false;
    QTest::newRow("leer") << 1 << "" << true << QDate(2024, 1, 1) << true;
    QTest::newRow("Buchstaben") << 1 << "ab03" << false << QDate(2024, 12, 31) << true;
    QTest::newRow("Juli-Jahr März") << 7 << "0103" << true << QDate(2025, 3, 1) << false;
    QTest::newRow("Juli-Jahr August") << 7 << "1508" << true << QDate(2024, 8, 15) << false;
    QTest::newRow("Juli-Jahr 2902") << 7 << "2902" << false << QDate(2025, 6, 30) << true;
  }
  void datumVerlassen() {
    QFETCH(int, monat);
    QFETCH(QString, text);
    QFETCH(bool, start);
    QFETCH(QDate, datum);
    QFETCH(bool, meldung);
    Umgebung u;
    TForm_DataCon& dc = verein(u, monat);
    const Zeitraumdatum e = zeitraumDatumVerlassen(dc, text, start);
    QCOMPARE(e.datum, datum);
    QCOMPARE(e.meldung, meldung ? ZeitraumDatumsmeldung : QString());
  }

  // Expected tokens: Journal or Salden, Finanz or Sach, X with details and 0 without, Gesamt for
  // all accounts and Einzel for one. _mit_Salden is added only for the financial journal when the
  // start is not the fiscal year start. The 15.03. rows for nominal journals and for balances show
  // no suffix.
  void token_data() {
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("monat");
    QTest::addColumn<QDate>("von");
    QTest::addColumn<bool>("details");
    QTest::addColumn<bool>("alle");
    QTest::addColumn<QString>("token");
    const QDate jan(2024, 1, 1), mrz(2024, 3, 15), jul(2024, 7, 1), mrz25(2025, 3, 1);
    const int fj = int(Journalart::FinanzJournal), sj = int(Journalart::SachJournal);
    const int fs = int(Journalart::FinanzSalden), ss = int(Journalart::SachSalden);
    QTest::newRow("Finanz alle Standard") << fj << 1 << jan << true << true << "Journal_Finanz_X_Gesamt";
    QTest::newRow("Finanz alle ohne") << fj << 1 << jan << false << true << "Journal_Finanz_0_Gesamt";
    QTest::newRow("Finanz alle 15.03.") << fj << 1 << mrz << true << true << "Journal_Finanz_X_Gesamt_mit_Salden";
    QTest::newRow("Finanz eins 15.03. ohne") << fj << 1 << mrz << false << false << "Journal_Finanz_0_Einzel_mit_Salden";
    QTest::newRow("Finanz eins") << fj << 1 << jan << true << false << "Journal_Finanz_X_Einzel";
    QTest::newRow("Juli-Jahr Start") << fj << 7 << jul << true << true << "Journal_Finanz_X_Gesamt";
    QTest::newRow("Juli-Jahr 01.03.") << fj << 7 << mrz25 << false << true << "Journal_Finanz_0_Gesamt_mit_Salden";
    QTest::newRow("Sach eins 15.03.") << sj << 1 << mrz << true << false << "Journal_Sach_X_Einzel";
    QTest::newRow("Sach alle ohne") << sj << 1 << jan << false << true << "Journal_Sach_0_Gesamt";
    QTest::newRow("Finanz Salden") << fs << 1 << mrz << true << true << "Salden_Finanz_X_Gesamt";
    QTest::newRow("Sach Salden ohne") << ss << 1 << jan << false << true << "Salden_Sach_0_Gesamt";
  }
  void token() {
    QFETCH(int, art);
    QFETCH(int, monat);
    QFETCH(QDate, von);
    QFETCH(bool, details);
    QFETCH(bool, alle);
    QFETCH(QString, token);
    Umgebung u;
    TForm_DataCon& dc = verein(u, monat);
    // The period always ends at the fiscal year end, and account 100 is used when not all accounts
    // are chosen.
    const Journalwahl w{Journalart(art), {von, dc.WirtschaftsJahresende}, details, alle, 100};
    QCOMPARE(journalToken(dc, w), token);
    // Every token produced must be in the known list, so that vorlageZumToken can map it to a
    // template.
    QVERIFY(berichte::berichtsTokens().contains(token));
  }

  // Raw values are in hundredths of a cent and are rounded to the nearest multiple of 100, with
  // halves going to the even cent. 12250 gives 12200 and 12350 gives 12400. Negative values mirror
  // this: -12350 gives -12400, and -12249 gives -12200.
  void aufCentGerundet_data() {
    QTest::addColumn<qint64>("roh");
    QTest::addColumn<qint64>("cent");
    QTest::newRow("glatt") << qint64(12300) << qint64(12300);
    QTest::newRow("halb gerade") << qint64(12250) << qint64(12200);
    QTest::newRow("halb ungerade") << qint64(12350) << qint64(12400);
    QTest::newRow("drüber") << qint64(12251) << qint64(12300);
    QTest::newRow("negativ halb") << qint64(-12350) << qint64(-12400);
    QTest::newRow("negativ halb gerade") << qint64(-12250) << qint64(-12200);
    QTest::newRow("negativ drunter") << qint64(-12249) << qint64(-12200);
    QTest::newRow("null") << qint64(0) << qint64(0);
  }
  void aufCentGerundet() {
    QFETCH(qint64, roh);
    QFETCH(qint64, cent);
    QCOMPARE(zv::aufCentGerundet(roh), cent);
  }

  void anfangsUndEndbestand_data() {
    QTest::addColumn<int>("monat");
    QTest::addColumn<QDate>("von");
    QTest::addColumn<QDate>("bis");
    QTest::addColumn<qint64>("anfang");
    QTest::addColumn<qint64>("ende");
    QTest::addColumn<int>("zeilen");
    // bookings of the calendar year: 01.01. +1000,00 (opening), 14.03. -0,10, 15.03. +0,20,
    // 01.06. -300,00, a reversed pair on 01.02.; another account 120 on 01.04.
    QTest::newRow("Start 15.03.") << 1 << QDate(2024, 3, 15) << QDate(2024, 12, 31) << qint64(99990) << qint64(70010) << 2;
    QTest::newRow("Zeitraum bis 31.05.") << 1 << QDate(2024, 3, 15) << QDate(2024, 5, 31) << qint64(99990)
                                         << qint64(100010) << 1;
    QTest::newRow("Start 02.01.") << 1 << QDate(2024, 1, 2) << QDate(2024, 12, 31) << qint64(100000) << qint64(70010) << 3;
  }
  void anfangsUndEndbestand() {
    QFETCH(int, monat);
    QFETCH(QDate, von);
    QFETCH(QDate, bis);
    QFETCH(qint64, anfang);
    QFETCH(qint64, ende);
    QFETCH(int, zeilen);
    Umgebung u;
    TForm_DataCon& dc = verein(u, monat);
    buchen(dc, 100, 999, 100000, QDate(2024, 1, 1));
    buchen(dc, 100, 200, -10, QDate(2024, 3, 14));
    buchen(dc, 100, 200, 20, QDate(2024, 3, 15));
    buchen(dc, 100, 615, -30000, QDate(2024, 6, 1));
    buchen(dc, 100, 615, -5000, QDate(2024, 2, 1), 9);
    buchen(dc, 100, 615, 5000, QDate(2024, 2, 1), 9);
    const qint64 andere = buchen(dc, 120, 200, 4000, QDate(2024, 4, 1));
    const Journalwahl w{Journalart::FinanzJournal, {von, bis}, true, true, 0};
    // Besides returning the query, preparation sets dc.StringAbbruchSteuerung to the token and
    // stores the period text checked at the end.
    const berichte::Abfrage a = journalVorbereiten(dc, w);
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Journal_Finanz_X_Gesamt_mit_Salden"));
    auto q = berichte::oeffnen(dc.db(), a);
    const QStringList f = q->felder();
    const int kto = int(f.indexOf("FINANZKONTONUMMER")), tl = int(f.indexOf("TOT_LINE")), tt = int(f.indexOf("TOT_TOTAL"));
    int n = 0;
    while (q->naechste()) {
      // Only account 100 rows are checked. Each of them must carry the same opening and closing
      // balance, in raw units.
      if (q->wert(kto).ganz != 100) continue;
      ++n;
      QCOMPARE(q->wert(tl).ganz, anfang * 100);
      QCOMPARE(q->wert(tt).ganz, ende * 100);
    }
    QCOMPARE(n, zeilen);
    // the other account got its own balances
    QCOMPARE(u.zahl(QStringLiteral("SELECT TOT_LINE FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = %1").arg(andere)), 0);
    QCOMPARE(u.zahl(QStringLiteral("SELECT TOT_TOTAL FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = %1").arg(andere)),
             bis >= QDate(2024, 4, 1) ? 400000 : 0);
    // reversed bookings keep their columns
    QCOMPARE(u.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NOT NULL AND TOT_TOTAL <> 0"), 0);
    // DEFCHAR1 holds the period as "from bis to", both dates in formatDatum form.
    QCOMPARE(u.dc->db().execAndGet("SELECT DEFCHAR1 FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = '4711'").getString(),
             (formatDatum(von) + " bis " + formatDatum(bis)).toStdString());
  }

  // Bookings before 2025-03-01 add up to 50000 + 2500 = 52500 cents (raw 5250000). The 2025-04-01
  // expense brings the closing balance to 51500 cents (raw 5150000).
  void wirtschaftsjahrJuliMitSalden() {
    Umgebung u;
    TForm_DataCon& dc = verein(u, 7);
    buchen(dc, 100, 999, 50000, QDate(2024, 7, 1));
    buchen(dc, 100, 200, 2500, QDate(2024, 12, 1));
    buchen(dc, 100, 200, -1000, QDate(2025, 4, 1));
    const Zeitraum z{zeitraumDatumVerlassen(dc, "0103", true).datum, dc.WirtschaftsJahresende};
    QCOMPARE(z.von, QDate(2025, 3, 1));
    QVERIFY(saldenGewuenscht(dc, Journalart::FinanzJournal, z.von));
    // No details and a single account, together with the late start, give the token
    // Journal_Finanz_0_Einzel_mit_Salden.
    journalVorbereiten(dc, {Journalart::FinanzJournal, z, false, false, 100});
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Journal_Finanz_0_Einzel_mit_Salden"));
    QCOMPARE(u.zahl("SELECT TOT_LINE FROM QELZV_BUCHUNGEN WHERE DATUM = '2025-04-01'"), 5250000);
    QCOMPARE(u.zahl("SELECT TOT_TOTAL FROM QELZV_BUCHUNGEN WHERE DATUM = '2025-04-01'"), 5150000);
  }

  // A period starting at the fiscal year start needs no balances, so no booking may get a nonzero
  // TOT_LINE or TOT_TOTAL.
  void standardstartOhneSalden() {
    Umgebung u;
    TForm_DataCon& dc = verein(u);
    buchen(dc, 100, 999, 50000, QDate(2024, 1, 1));
    journalVorbereiten(dc, {Journalart::FinanzJournal, standardZeitraum(dc), true, true, 0});
    QCOMPARE(dc.StringAbbruchSteuerung, QStringLiteral("Journal_Finanz_X_Gesamt"));
    QCOMPARE(u.zahl("SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE TOT_LINE <> 0 OR TOT_TOTAL <> 0"), 0);
    QCOMPARE(u.dc->db().execAndGet("SELECT DEFCHAR1 FROM QELZV_VEREIN_STAMM").getString(),
             std::string("01.01.2024 bis 31.12.2024"));
  }

  // Only the two balance kinds refuse a changed start date. Journal kinds get an empty message.
  void gesperrtesStartdatum() {
    QCOMPARE(startdatumGesperrtMeldung(Journalart::FinanzSalden),
             QStringLiteral("In den Finanzkonten Salden kann das Startdatum nicht geändert werden."));
    QCOMPARE(startdatumGesperrtMeldung(Journalart::SachSalden),
             QStringLiteral("In den Sachkonten Salden kann das Startdatum nicht geändert werden."));
    QVERIFY(startdatumGesperrtMeldung(Journalart::FinanzJournal).isEmpty());
  }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBerichteDaten)
#include "tst_berichte_daten.moc"
