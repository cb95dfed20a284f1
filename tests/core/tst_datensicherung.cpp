#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "backup/Datensicherung.h"
#include "bookings/Buchungen.h"
#include "clubs/Vereine.h"
#include "clubs/Jahre.h"
#include "common/Codec1252.h"
#include "data/Jahresstand.h"
#include "data/JahresstandZeilen.h"

#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::sicherung;

namespace {
const QString Vier = QStringLiteral("Vereine mit 4 Vereinsbereichen");
const QString Zwei = QStringLiteral("Andere Vereine mit 2 Vereinsbereichen");

Buchungseingabe eingabe(const QString& beleg, const QString& datum, const QString& betrag, const QString& konto,
                        const QString& name, std::array<QString, 4> anteile = {"100", "0", "0", "0"}) {
  return {beleg, datum, betrag, konto, name, QStringLiteral("Text ") + beleg, anteile};
}

// Club "4711" with 2024 and 2025: openings, an ordinary booking, a transfer, a locked and
// reversed booking, and change-log rows from the chart creation.
void vereinMitJahren(TForm_DataCon& dc, const QString& nummer = "4711", const QString& art = Vier) {
  dc.StringBenutzerName = "Kassiererin";
  VereinRegistrieren(dc, {"Landfrauen Süd & Co. e.V.", nummer, "2024", art});
  Kontoeroeffnung(dc, 100, "Kasse", 150.0);
  Kontoeroeffnung(dc, 110, "Girokonto", 1000.0);
  dc.IntegerAktFinKto = 100;
  dc.StringAktFinKtoBez = "Kasse";
  dc.StringVerarbeitungsStatus = "neu";
  BuchungSchreiben(dc, eingabe("1", "03.02.2024", "12,34", "200", "Mitgliedsbeiträge"));
  BuchungSchreiben(dc, eingabe("2", "04.02.2024", "-50,00", "110", "Girokonto", {"0", "0", "0", "0"}));
  const qint64 k = BuchungSchreiben(dc, eingabe("3", "05.02.2024", "-7,50", "600", "Kontoführung", {"50", "50", "0", "0"}));
  Daten_Festschreiben(dc);
  Buchung_Stornieren(dc, k);
  NeuesJahrAnlegen(dc, 2025, 2024, {}, true);
  dc.Finanzkontenumbuchungenkorregieren();
}

QList<BuchungZeile> buchungenDesJahres(TForm_DataCon& dc, int jahr, const QString& verein = "4711") {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() +
                                " FROM QELZV_BUCHUNGEN WHERE JAHR = ? AND VEREINSNUMMER = ? ORDER BY SCHLUESSEL")
                                   .toStdString());
  q.bind(1, jahr);
  q.bind(2, verein.toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}

// What a restore must bring back: everything but keys, links given by keys, and the report columns.
QStringList vergleichbar(const QList<BuchungZeile>& buchungen) {
  QHash<qint64, int> position;
  for (int i = 0; i < buchungen.size(); ++i) position.insert(buchungen[i].SCHLUESSEL, i);
  QStringList l;
  for (const BuchungZeile& b : buchungen)
    l << QStringList{QString::number(b.BELEGNUMMER), b.DATUM.toString(), QString::number(b.BETRAG.roh()), b.BEMERKUNG,
                     QString::number(b.FINANZKONTONUMMER), b.FINANZKONTO_BEZEICHNUNG,
                     QString::number(b.GEGENKONTONUMMER), b.GEGENKONTOBEZEICHNUNG,
                     QString::number(b.I_ANTEIL) + "/" + QString::number(b.W_ANTEIL) + "/" + QString::number(b.Z_ANTEIL) +
                         "/" + QString::number(b.V_ANTEIL),
                     QString::number(b.I_BETRAG.roh()) + "/" + QString::number(b.W_BETRAG.roh()) + "/" +
                         QString::number(b.Z_BETRAG.roh()) + "/" + QString::number(b.V_BETRAG.roh()),
                     b.FINGEGENKTO && *b.FINGEGENKTO > 0 ? QString::number(position.value(*b.FINGEGENKTO, -1)) : "0",
                     b.ANGELEGT_VON, b.ANGELEGT_DATUM.toString(), b.ANGELEGT_ZEIT.toString("hh:mm"), b.GEAENDERT_VON,
                     b.GEAENDERT_DATUM.toString(), b.FESTGESCHRIEBEN_VON, b.FESTGESCHRIEBEN_DATUM.toString(),
                     b.STORNOSCHLUESSEL ? QString::number(position.value(*b.STORNOSCHLUESSEL, -1)) : "-"}
                 .join("|");
  return l;
}

// The role of every row of a reversal pair, told by content: "archiviert" for the row that
// points at itself, "Storno von <row>" for the one that points at another.
QStringList stornorollen(const QList<BuchungZeile>& buchungen) {
  QHash<qint64, const BuchungZeile*> nachSchluessel;
  for (const BuchungZeile& b : buchungen) nachSchluessel.insert(b.SCHLUESSEL, &b);
  auto inhalt = [](const BuchungZeile& b) {
    return QStringLiteral("%1/%2/%3").arg(b.BELEGNUMMER).arg(b.FINANZKONTONUMMER).arg(b.BETRAG.roh());
  };
  QStringList l;
  for (const BuchungZeile& b : buchungen) {
    if (!b.STORNOSCHLUESSEL) continue;
    const BuchungZeile* ziel = nachSchluessel.value(*b.STORNOSCHLUESSEL);
    l << inhalt(b) + (ziel == &b ? QStringLiteral(" archiviert")
                                 : QStringLiteral(" Storno von ") + (ziel ? inhalt(*ziel) : QStringLiteral("?")));
  }
  l.sort();
  return l;
}

QStringList zeilenDerDatei(const QString& pfad) { return readLines1252(pfad).lines; }

Zufall fest() {
  return [] { return 0; };
}
}  // namespace

// The child of the kill test: restores the two backups in turn into the year and writes a
// backup after each, until it is killed.
[[noreturn]] void wiederherstellenBisZumAbbruch(const QStringList& a) {
  FakeMessages meldungen;
  FakeShell shell;
  FakeProcessScan prozesse;
  FixedClock uhr;
  TForm_DataCon dc(TForm_DataCon::Dienste{meldungen, shell, prozesse, uhr}, a[0], a[1]);
  dc.warten = [](int) {};
  dc.FormCreate();
  vereinsjahr(dc, "4711", 2024);
  std::fprintf(stdout, "bereit\n");
  std::fflush(stdout);
  for (int i = 0;; ++i) {
    if (!Datenherstellen(dc, a[2 + i % 2], 2024)) std::_Exit(2);
    Datensichern(dc);
    if (!Dateikopieren(dc, a[4], false)) std::_Exit(3);
  }
}

class TestDatensicherung : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    const QStringList a = qEnvironmentVariable("ZV_TEST_KIND").split(QLatin1Char('\n'));
    if (a.size() == 5) wiederherstellenBisZumAbbruch(a);
  }
  void werte_data() {
    QTest::addColumn<double>("betrag");
    QTest::addColumn<QString>("text");
    QTest::newRow("halb gerade") << 1234.565 << "1234,56";
    QTest::newRow("0,1") << 0.1 << "0,1";
    QTest::newRow("-20") << -20.0 << "-20";
    QTest::newRow("null") << 0.0 << "0";
    QTest::newRow("1234,5") << 1234.5 << "1234,5";
  }
  void werte() {
    QFETCH(double, betrag);
    QFETCH(QString, text);
    QCOMPARE(betragText(Geld::ausDouble(betrag)), text);
  }

  void weitereFormate() {
    QCOMPARE(anteilText(33.333f), QStringLiteral("33,33"));
    QCOMPARE(anteilText(100.0f), QStringLiteral("100"));
    QCOMPARE(gleitzahlText(0.5f), QStringLiteral("0,5"));
    QCOMPARE(datumImmer(QDate()), QStringLiteral("30.12.1899"));
    QCOMPARE(datumBedingt(QDate()), QString());
    QCOMPARE(datumBedingt(QDate(1899, 12, 30)), QString());
    QCOMPARE(datumBedingt(QDate(2024, 2, 1)), QStringLiteral("01.02.2024"));
    QCOMPARE(zeitBedingt(QDate(2024, 2, 1), QTime(9, 5, 33)), QStringLiteral("09:05"));
    QCOMPARE(zeitBedingt(QDate(), QTime(9, 5)), QString());
  }

  void verschluesseln_data() {
    QTest::addColumn<QString>("wert");
    QTest::addColumn<QString>("nummer");
    QTest::newRow("leer") << "" << "4711";
    QTest::newRow("text") << "Mitgliedsbeiträge 2024 € (Süd) | X" << "4711";
    QTest::newRow("lang") << QString("Sehr lange Bemerkung über dreißig Zeichen hinaus") << "123456";
    QTest::newRow("buchstaben in der nummer") << "Kasse" << "VR 12";
    QTest::newRow("leere nummer") << "Kasse" << "";
    QTest::newRow("sonderzeichen nummer") << "Kasse\tmit\r\nUmbruch" << "€'&\"";
    QTest::newRow("unbekanntes zeichen") << "Café" << "4711";
  }
  void verschluesseln() {
    QFETCH(QString, wert);
    QFETCH(QString, nummer);
    for (int start = 0; start <= 8; ++start) {
      const QString s = Verschluessel(wert, nummer, [start] { return start; });
      QCOMPARE(s.size(), wert.size() * 4);
      QVERIFY(!s.contains(Trenner));
      QVERIFY(!s.contains('\n') && !s.contains('\r'));
      const Entschluesselt e = Entschluessel(s, nummer);
      QVERIFY(e.ok);
      QCOMPARE(e.text, wert);
    }
  }

  void verschluesselungsdetails() {
    // A character outside the table travels plainly.
    QCOMPARE(Verschluessel("é", "4711", fest()), QStringLiteral("XéXX"));
    // The same value scrambles differently with another start, and only the same club number reads it.
    const QString a = Verschluessel("Kasse", "4711", fest());
    QVERIFY(a != Verschluessel("Kasse", "4711", [] { return 5; }));
    QVERIFY(Entschluessel(a, "4712").text != QStringLiteral("Kasse"));
    // A damaged unit stops the reading.
    const Entschluesselt kaputt = Entschluessel(a.left(4) + "1a23" + a.mid(8), "4711");
    QVERIFY(!kaputt.ok);
    QCOMPARE(kaputt.text, QStringLiteral("K"));
  }

  void namensvorschlaege() {
    QCOMPARE(sicherungsvorschlag("Sport & Spiel e.V."), QStringLiteral("ZV Sicherungsdatei Sport  Spiel eV.ZVS"));
    QCOMPARE(exportvorschlag("Sport & Spiel e.V."), QStringLiteral("ZV_Datenexport_Sport  Spiel eV.TXT"));
  }

  void aufbau() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    u.uhr.datum = QDate(2025, 3, 7);
    u.uhr.zeit = QTime(18, 42, 10);
    Datensichern(dc, fest());
    const QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    QCOMPARE(z.mid(0, 8), (QStringList{Kopfzeile, "3570", "4711", "07.03.2025 - 18:42", "2025", "2024", "Stammdaten",
                                       z[7]}));
    QCOMPARE(z[7].count(Trenner), FelderVerein);
    QStringList marken;
    for (const QString& l : z)
      if (!l.contains(Trenner) && z.indexOf(l) > 6) marken << l;
    QCOMPARE(marken, (QStringList{"Kontenplan 2025", "Kontenplan 2024", "Kontenplan Ende", "Buchungen 2025",
                                  "Buchungen 2024", "Buchungen Ende", "AuditLog 2025", "AuditLog 2024",
                                  "AuditLog Ende"}));
    // Booking lines carry 27 fields; a booking without lock date has empty fields 25 and 26.
    const int erste = z.indexOf("Buchungen 2024") + 1;
    const QStringList f = z[erste].split(Trenner);
    QCOMPARE(f.size(), FelderBuchung + 1);
    QCOMPARE(Entschluessel(f[1], "4711").text, QStringLiteral("01.01.2024"));
    QCOMPARE(Entschluessel(f[2], "4711").text, QStringLiteral("150"));

    // A club without bookings: header, club line and the three end markers.
    VereinRegistrieren(dc, {"Leer", "99", "2024", Vier});
    Datensichern(dc, fest());
    const QStringList leer = zeilenDerDatei(arbeitsdateiPfad(dc));
    QCOMPARE(leer.size(), 9);
    QCOMPARE(leer.mid(4, 1), QStringList{"Stammdaten"});
    QCOMPARE(leer.mid(6), (QStringList{"Kontenplan Ende", "Buchungen Ende", "AuditLog Ende"}));
  }

  // A backup written today must stay readable by every later version: the fixture was
  // written by this format and is both compared with and restored from.
  void goldeneDatei() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    u.uhr.datum = QDate(2025, 3, 7);
    u.uhr.zeit = QTime(18, 42);
    dc.StringBenutzerName = "Anna";
    VereinZeile v;
    v.VEREINSNUMMER = "4711";
    v.VEREINSNAME = "Landfrauen Süd e.V.";
    v.VERSION = "3570";
    v.VERSION_RES = "1234";
    v.AKT_JAHR = 2024;
    v.DEFFLOAT1 = 0.5f;
    tabellen::einfuegen(dc.db(), v);
    vereinsjahr(dc, "4711", 2024);
    dc.StringWirtschaftsJahrMonat = "Januar";
    dc.KontenplanAnwenden({{KontenplanAenderung::Neu, konto(dc, 100, "Kasse", "F")},
                           {KontenplanAenderung::Neu, konto(dc, 200, "Beiträge | € \"x\"", "I")}});
    dc.BooleanAuditLogSchreiben = true;
    dc.KontenplanAnwenden({{KontenplanAenderung::Neu, konto(dc, 999, "Kontoeröffnung", "S")}});
    BuchungZeile b = buchung(dc, 100, 200, 1234.56, QDate(2024, 2, 29), "Beitrag Müller");
    b.I_ANTEIL = 100;
    b.I_BETRAG = b.BETRAG;
    b.FESTGESCHRIEBEN_VON = "Anna";
    b.FESTGESCHRIEBEN_DATUM = QDate(2024, 12, 31);
    b.FESTGESCHRIEBEN_ZEIT = QTime(23, 59);
    tabellen::einfuegen(dc.db(), b);
    tabellen::einfuegen(dc.db(), buchung(dc, 100, 999, -20, QDate(2024, 1, 1), "Kontoeröffnung Konto: 100"));
    Datensichern(dc, fest());

    const QString golden = QStringLiteral(ZV_FIXTURES "/sicherung_4711.ZVS");
    QFile geschrieben(arbeitsdateiPfad(dc));
    QVERIFY(geschrieben.open(QIODevice::ReadOnly));
    const QByteArray inhalt = geschrieben.readAll();
    if (qEnvironmentVariableIsSet("ZV_GOLDEN_NEU")) {
      QFile f(golden);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(inhalt);
    }
    QFile erwartet(golden);
    QVERIFY(erwartet.open(QIODevice::ReadOnly));
    QCOMPARE(inhalt, erwartet.readAll());

    const QStringList vorher = vergleichbar(buchungenDesJahres(dc, 2024));
    {
      SQLite::Statement q(dc.db(), "DELETE FROM QELZV_BUCHUNGEN");
      q.exec();
    }
    QVERIFY(Datenherstellen(dc, golden, 2024));
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2024)), vorher);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), 1);
  }

  void rundreise() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2024;
    const QStringList vorher2024 = vergleichbar(buchungenDesJahres(dc, 2024));
    const QStringList vorher2025 = vergleichbar(buchungenDesJahres(dc, 2025));
    const qint64 protokoll = u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE JAHR = 2024");
    const qint64 konten = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2024");
    VereinRegistrieren(dc, {"Anderer", "12", "2024", Zwei});  // another club stays untouched
    dc.StringAktVereinsNummer = "4711";
    dc.StringAktVereinsname = "Landfrauen Süd & Co. e.V.";
    const qint64 fremd = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '12'");

    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(Dateikopieren(dc, datei, true));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Sicherung wurde erfolgreich durchgeführt."));
    QVERIFY(!QFile::exists(arbeitsdateiPfad(dc)));

    // Later work in 2024 that the restore must undo.
    dc.IntegerAktJahr = 2024;
    dc.StringVerarbeitungsStatus = "neu";
    BuchungSchreiben(dc, eingabe("9", "09.09.2024", "99,00", "200", "Mitgliedsbeiträge"));
    {
      SQLite::Statement q(dc.db(), "UPDATE QELZV_KONTENPLAN_LIVE SET KONTENBEZEICHNUNG = 'Geändert' WHERE JAHR = 2024 AND VEREINSNUMMER = '4711' "
                                   "AND KONTONUMMER = 100");
      q.exec();
    }

    const Sicherungsinhalt inhalt = Inhaltladen(dc, datei);
    QVERIFY(inhalt.ok);
    QCOMPARE(inhalt.jahre, (QList<int>{2025, 2024}));
    QVERIFY(Datenherstellen(dc, inhalt.datei, 2024));
    QCOMPARE(u.meldungen.texte.last(), QStringLiteral("Das Buchungsjahr 2024 wurde erfolgreich zurückgeladen."));
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2024)), vorher2024);
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2025)), vorher2025);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG WHERE JAHR = 2024 AND VEREINNUMMER = '4711'"), protokoll);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = 2024 AND VEREINSNUMMER = '4711'"), konten);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE KONTENBEZEICHNUNG = 'Geändert'"), 0);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = '12'"), fremd);
    // The archived row points at itself again, its reversal at it.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL = SCHLUESSEL AND JAHR = 2024"), 1);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NOT NULL AND JAHR = 2024"), 2);
  }

  void wiederherstellenAbgelehnt_data() {
    QTest::addColumn<QString>("aenderung");
    QTest::addColumn<QString>("meldung");  // %1: the number of the changed line in the file
    QTest::addColumn<bool>("mitDatei");    // the message names the file
    QTest::newRow("anderer verein") << "verein"
                                    << "Die Sicherungsdatei wurde unter einer anderen Vereinsnummer angefertigt."
                                    << false;
    QTest::newRow("keine sicherung") << "kopf"
                                     << "Bei der ausgewählten Datei handelt es sich um keine Sicherungsdatei des "
                                        "QEL Belvoros."
                                     << false;
    QTest::newRow("abgeschnitten") << "ende" << "Die Datei endet im Abschnitt \"Buchungen 2024\"." << true;
    QTest::newRow("feld kaputt") << "feld" << "In Zeile %1 ist Feld 3 unlesbar." << true;
    QTest::newRow("zu wenige felder") << "felder" << "Zeile %1 hat 10 Felder, eine Buchungszeile hat 27." << true;
    QTest::newRow("zeilenumbruch verloren")
        << "zusammen" << "Zeile %1 hat 54 Felder, eine Buchungszeile hat 27." << true;
    QTest::newRow("zeilenumbruch im kontenplan verloren")
        << "kontenplan" << "Zeile %1 hat 24 Felder, eine Kontenplanzeile hat 12." << true;
    QTest::newRow("protokollzeile mit feld zu viel")
        << "protokoll" << "Zeile %1 hat 16 Felder, eine Protokollzeile hat 15." << true;
    QTest::newRow("vereinszeile mit feld zu viel")
        << "vereinszeile" << "Zeile %1 hat 40 Felder, eine Vereinszeile hat 39." << true;
    QTest::newRow("leere zeile") << "leer" << "Zeile %1 hat kein Feld, eine Buchungszeile hat 27." << true;
    QTest::newRow("text nach dem letzten trenner")
        << "rest" << "Zeile %1 hat Text nach dem letzten Trennzeichen \"|\"." << true;
    QTest::newRow("halbe einheit") << "halb" << "In Zeile %1 ist Feld 4 unlesbar." << true;
    QTest::newRow("code ausserhalb der tabelle") << "code" << "In Zeile %1 ist Feld 4 unlesbar." << true;
    QTest::newRow("einzelzeichen ohne abschluss") << "x" << "In Zeile %1 ist Feld 4 unlesbar." << true;
    QTest::newRow("zahl mit leerzeichen") << "f1: 7 " << "In Zeile %1 ist Feld 1 keine gültige Zahl." << true;
    QTest::newRow("belegnummer zu gross")
        << "f1:99999999999" << "In Zeile %1 ist Feld 1 keine gültige Zahl." << true;
    QTest::newRow("betrag mit plus") << "f3:+12,34" << "In Zeile %1 ist Feld 3 kein gültiger Betrag." << true;
    QTest::newRow("betrag zu gross")
        << "f3:99999999999999999999" << "In Zeile %1 ist Feld 3 kein gültiger Betrag." << true;
    QTest::newRow("anteil ueber 100") << "f9:250" << "In Zeile %1 ist Feld 9 kein gültiger Anteil." << true;
    QTest::newRow("datum ohne fuehrende null")
        << "f2:3.2.2024" << "In Zeile %1 ist Feld 2 kein gültiges Datum." << true;
    QTest::newRow("uhrzeit ohne fuehrende null")
        << "f20:9:5" << "In Zeile %1 ist Feld 20 keine gültige Uhrzeit." << true;
    // Damage found after many rows are written already: all of them go again.
    QTest::newRow("letzte von vielen buchungen kaputt")
        << "viele:letzte" << "In Zeile %1 ist Feld 3 unlesbar." << true;
    QTest::newRow("protokoll nach vielen buchungen kaputt")
        << "viele:protokoll" << "Zeile %1 hat 16 Felder, eine Protokollzeile hat 15." << true;
  }
  void wiederherstellenAbgelehnt() {
    QFETCH(QString, aenderung);
    QFETCH(QString, meldung);
    QFETCH(bool, mitDatei);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    if (aenderung.startsWith("viele:")) {
      dc.IntegerAktJahr = 2024;
      QList<BuchungZeile> viele;
      for (int i = 0; i < 3000; ++i) viele << buchung(dc, 100, 200, i + 1.0, QDate(2024, 5, 1 + i % 30));
      tabellen::einfuegen(dc.db(), viele);
      aenderung = aenderung.mid(6);
    }
    Datensichern(dc);
    QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    const int buchungen = z.indexOf("Buchungen 2024");
    int geaendert = buchungen + 1;  // index of the line the message is about
    auto feld = [&](int nr, const QString& wert) {
      QStringList f = z[geaendert].split(Trenner);
      f[nr - 1] = wert;
      z[geaendert] = f.join(Trenner);
    };
    auto zusammen = [&](int i) {  // the line break after line i is lost
      z[i] += z[i + 1];
      z.removeAt(i + 1);
      geaendert = i;
    };
    if (aenderung == "verein") {
      VereinRegistrieren(dc, {"Andere", "4712", "2024", Vier});
    } else if (aenderung == "ende") {
      z = z.mid(0, buchungen + 2);
    } else if (aenderung == "feld") {
      feld(3, "1a2b");
    } else if (aenderung == "letzte") {
      geaendert = z.indexOf("Buchungen Ende") - 1;
      feld(3, "1a2b");
    } else if (aenderung == "felder") {
      z[geaendert] = z[geaendert].section(Trenner, 0, 9) + Trenner;
    } else if (aenderung == "zusammen") {
      zusammen(buchungen + 1);
    } else if (aenderung == "kontenplan") {
      zusammen(z.indexOf("Kontenplan 2024") + 1);
    } else if (aenderung == "protokoll") {
      geaendert = z.indexOf("AuditLog 2024") + 1;
      z[geaendert] += Trenner;
    } else if (aenderung == "vereinszeile") {
      geaendert = z.indexOf(Stammdaten) + 1;
      z[geaendert] += Verschluessel("x", "4711", fest()) + Trenner;
    } else if (aenderung == "leer") {
      z.insert(geaendert, QString());
    } else if (aenderung == "rest") {
      z[geaendert] += "1745";
    } else if (aenderung == "halb") {
      feld(4, z[geaendert].split(Trenner)[3] + "1");
    } else if (aenderung == "code") {
      feld(4, z[geaendert].split(Trenner)[3] + "1999");
    } else if (aenderung == "x") {
      feld(4, "XéYY");
    } else if (aenderung.startsWith('f')) {
      feld(aenderung.section(':', 0, 0).mid(1).toInt(), Verschluessel(aenderung.section(':', 1, -1), "4711", fest()));
    } else {
      z[0] = "Irgendeine Datei";
    }
    const QString datei = u.tmp.filePath("kaputt.ZVS");
    QVERIFY(writeLines1252(datei, z));
    const qint64 zeilen = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");
    const qint64 konten = u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE");
    const qint64 schluessel = u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN");
    const auto naechste = [&] {
      return QList<qint64>{dc.IntegerSchluesselBuchungen, dc.IntegerSchluesselKONTENPLAN_LIVE,
                           dc.IntegerSchluesselAUDITLOG};
    };
    const QList<qint64> naechsteVorher = naechste();
    u.meldungen.texte.clear();
    QVERIFY(!Datenherstellen(dc, datei, 2024));
    QCOMPARE(naechste(), naechsteVorher);
    QCOMPARE(u.meldungen.texte.size(), 1);
    const QString text = u.meldungen.texte[0];
    if (meldung.contains("%1")) meldung = meldung.arg(geaendert + 1);
    QVERIFY2(text.contains(meldung), qPrintable(text));
    QCOMPARE(text.contains(QDir::toNativeSeparators(datei)), mitDatei);
    if (mitDatei) QVERIFY2(text.endsWith("Es wurden keine Daten verändert."), qPrintable(text));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), zeilen);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_KONTENPLAN_LIVE"), konten);
    QCOMPARE(u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN"), schluessel);
  }

  // A reversal pair keeps its roles after a restore, whichever of its rows comes first in
  // the file: the archived row points at itself, the reversal at the archived row.
  void stornopaare_data() {
    QTest::addColumn<bool>("umgekehrt");
    QTest::newRow("wie geschrieben") << false;
    QTest::newRow("storno vor dem archivierten satz") << true;
  }
  void stornopaare() {
    QFETCH(bool, umgekehrt);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2024;
    // Besides the reversed booking: a reversed transfer (two pairs) and a corrected opening.
    Buchung_Stornieren(dc, u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND BELEGNUMMER = 2 "
                                  "AND FINANZKONTONUMMER = 100 AND STORNOSCHLUESSEL IS NULL"));
    Eroeffnung_Stornieren(dc,
                          u.zahl("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE JAHR = 2024 AND FINANZKONTONUMMER = "
                                 "110 AND GEGENKONTONUMMER = 999 AND STORNOSCHLUESSEL IS NULL"),
                          900.0);
    const QStringList vorher = stornorollen(buchungenDesJahres(dc, 2024));
    QCOMPARE(vorher.size(), 8);

    Datensichern(dc);
    QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    if (umgekehrt) {
      const int von = z.indexOf("Buchungen 2024") + 1;
      const int bis = z.indexOf("Buchungen Ende");
      QStringList abschnitt = z.mid(von, bis - von);
      std::reverse(abschnitt.begin(), abschnitt.end());
      for (int i = 0; i < abschnitt.size(); ++i) z[von + i] = abschnitt[i];
    }
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(writeLines1252(datei, z));
    QVERIFY(Datenherstellen(dc, datei, 2024));
    QCOMPARE(stornorollen(buchungenDesJahres(dc, 2024)), vorher);
  }

  // The restore sets the triggers aside and, when the year is most of the bookings, their
  // indexes too. Afterwards both are there as before, the restored year's kept state is
  // gone and the other year's stays; a restore that fails midway leaves all as it was.
  void sammelaenderung_data() {
    QTest::addColumn<int>("weitere2025");  // more rows in 2025: 2024 is then a small share
    QTest::addColumn<bool>("scheitern");
    QTest::newRow("jahr ist der grossteil") << 0 << false;
    QTest::newRow("jahr ist ein kleiner teil") << 60 << false;
    QTest::newRow("jahr ist der grossteil, abbruch") << 0 << true;
    QTest::newRow("jahr ist ein kleiner teil, abbruch") << 60 << true;
  }
  void sammelaenderung() {
    QFETCH(int, weitere2025);
    QFETCH(bool, scheitern);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2025;
    QList<BuchungZeile> mehr;
    for (int i = 0; i < weitere2025; ++i) {
      mehr << buchung(dc, 100, 200, i + 1.0, QDate(2025, 3, 1));
      mehr.last().FINGEGENKTO = 0;  // as the transfer repair leaves it: the restore changes no row of 2025
    }
    tabellen::einfuegen(dc.db(), mehr);
    const qint64 zeilen2025 = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2025");
    dc.IntegerAktJahr = 2024;
    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(Dateikopieren(dc, datei, false));

    auto schema = [&] {
      return u.texte("SELECT type || ' ' || name || ': ' || sql FROM sqlite_schema WHERE tbl_name = "
                     "'QELZV_BUCHUNGEN' AND sql IS NOT NULL ORDER BY name");
    };
    auto stand = [&](int jahr) {
      const auto f = jahresstand::fingerabdruck(dc.db(), "4711", jahr);
      return f ? f->pruefsumme : QByteArray();
    };
    const QStringList vorher = schema();
    QCOMPARE(vorher.filter("TRIGGER", Qt::CaseInsensitive).size(), 5);
    QVERIFY(vorher.filter("INDEX", Qt::CaseInsensitive).size() >= 3);
    for (int jahr : {2024, 2025}) jahresstand::fingerabdruckMerken(dc.db(), "4711", jahr, {1, 2, "x"});
    const QStringList buchungenVorher = vergleichbar(buchungenDesJahres(dc, 2024));
    const qint64 schluessel = u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN");
    if (scheitern)
      dc.db().exec("CREATE TEMP TRIGGER abbruch BEFORE INSERT ON main.QELZV_BUCHUNGEN WHEN NEW.BELEGNUMMER = 3 "
                   "BEGIN SELECT RAISE(ABORT, 'Abbruch im Test'); END");
    QCOMPARE(Datenherstellen(dc, datei, 2024), !scheitern);
    if (scheitern) dc.db().exec("DROP TRIGGER temp.abbruch");

    QCOMPARE(schema(), vorher);
    QCOMPARE(stand(2024) == "x", scheitern);
    if (!scheitern) QCOMPARE(stand(2024), jahresstand::berechnen(dc.db(), "4711", 2024).pruefsumme);
    QCOMPARE(stand(2025), QByteArray("x"));
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2024)), buchungenVorher);
    QCOMPARE(u.zahl("SELECT sum(SCHLUESSEL) FROM QELZV_BUCHUNGEN") == schluessel, scheitern);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2025"), zeilen2025);
    QCOMPARE(QString::fromStdString(dc.db().execAndGet("PRAGMA integrity_check").getString()), QStringLiteral("ok"));
    // The triggers work again: a new booking of 2025 is carried into that year's state.
    const auto s2025 = jahresstand::berechnen(dc.db(), "4711", 2025);
    jahresstand::fingerabdruckMerken(dc.db(), "4711", 2025, {s2025.anzahl, s2025.summeRoh, s2025.pruefsumme});
    BuchungZeile neu = buchung(dc, 100, 200, 5.0, QDate(2025, 4, 1));
    neu.JAHR = 2025;
    tabellen::einfuegen(dc.db(), QList<BuchungZeile>{neu});
    QVERIFY(stand(2025) != s2025.pruefsumme);
    QCOMPARE(stand(2025), jahresstand::berechnen(dc.db(), "4711", 2025).pruefsumme);
  }

  // Transfer halves pair by club, day, text and amount, whatever year holds them. After a
  // restore every half is paired as the repair over the whole database pairs it, and a
  // year whose row the restore re-paired has its kept state computed anew.
  void umbuchungenUeberJahre_data() {
    QTest::addColumn<int>("paare");           // transfers on 06.02.2024: a half in 2024, its mirror in...
    QTest::addColumn<int>("spiegeljahr");     // ... this year
    QTest::addColumn<bool>("spiegelZuerst");  // the mirrors written before the halves
    QTest::addColumn<bool>("verknuepft");     // the backup holds their links
    QTest::newRow("ein paar über die jahresgrenze") << 1 << 2025 << false << true;
    QTest::newRow("drei gleiche paare") << 3 << 2025 << false << true;
    QTest::newRow("drei gleiche paare, spiegel zuerst") << 3 << 2025 << true << true;
    QTest::newRow("drei gleiche paare im jahr") << 3 << 2024 << false << true;
    QTest::newRow("drei gleiche paare im jahr, ohne verknüpfung") << 3 << 2024 << false << false;
    QTest::newRow("drei gleiche paare im jahr, spiegel zuerst, ohne verknüpfung") << 3 << 2024 << true << false;
  }
  void umbuchungenUeberJahre() {
    QFETCH(int, paare);
    QFETCH(int, spiegeljahr);
    QFETCH(bool, spiegelZuerst);
    QFETCH(bool, verknuepft);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    const QDate tag(2024, 2, 6);
    auto haelften = [&](int jahr, int von, int nach, double betrag) {
      dc.IntegerAktJahr = jahr;
      QList<BuchungZeile> l;
      for (int i = 0; i < paare; ++i) l << buchung(dc, von, nach, betrag, tag, QStringLiteral("Umbuchung"));
      tabellen::einfuegen(dc.db(), l);
    };
    for (int durchgang = 0; durchgang < 2; ++durchgang) {
      if ((durchgang == 0) == spiegelZuerst) haelften(spiegeljahr, 110, 100, 20.0);
      else haelften(2024, 100, 110, -20.0);
    }
    if (verknuepft) dc.Finanzkontenumbuchungenkorregieren();
    dc.IntegerAktJahr = 2024;
    Datensichern(dc);
    const QString datei = u.tmp.filePath("sicherung.ZVS");
    QVERIFY(Dateikopieren(dc, datei, false));
    auto verknuepfungen = [&] {
      return u.texte("SELECT SCHLUESSEL || ':' || JAHR || ':' || coalesce(FINGEGENKTO, 'NULL') FROM "
                     "QELZV_BUCHUNGEN ORDER BY SCHLUESSEL");
    };
    const QStringList jahr2025 = verknuepfungen().filter(":2025:");
    jahresstand::fingerabdruckMerken(dc.db(), "4711", 2025, {1, 2, "x"});

    QVERIFY(Datenherstellen(dc, datei, 2024));
    const QStringList nachher = verknuepfungen();
    dc.Finanzkontenumbuchungenkorregieren();
    QCOMPARE(verknuepfungen(), nachher);
    // Each of 2025's halves is paired with a restored half of 2024.
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN a JOIN QELZV_BUCHUNGEN b ON a.FINGEGENKTO = b.FINGEGENKTO "
                    "AND a.SCHLUESSEL <> b.SCHLUESSEL WHERE a.JAHR = 2025 AND b.JAHR = 2024 AND a.GEGENKONTONUMMER < 200"),
             spiegeljahr == 2025 ? paare : 0);
    const auto stand2025 = jahresstand::fingerabdruck(dc.db(), "4711", 2025);
    QVERIFY(stand2025);
    QCOMPARE(stand2025->pruefsumme == "x", nachher.filter(":2025:") == jahr2025);
  }

  // A restore or backup killed at any moment leaves the year as before or fully restored,
  // the database sound with its triggers and indexes, and the backup file complete or absent.
  void abbruchJederzeit() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.IntegerAktJahr = 2024;
    QList<BuchungZeile> viele;
    for (int i = 0; i < 3000; ++i) viele << buchung(dc, 100, 200, i % 97 - 40.0, QDate(2024, 1 + i % 12, 1 + i % 28));
    tabellen::einfuegen(dc.db(), viele);
    dc.Finanzkontenumbuchungenkorregieren();
    Datensichern(dc);
    const QString a = u.tmp.filePath("a.ZVS"), b = u.tmp.filePath("b.ZVS"), ziel = u.tmp.filePath("ziel.ZVS");
    QVERIFY(Dateikopieren(dc, a, false));
    dc.StringVerarbeitungsStatus = "neu";
    BuchungSchreiben(dc, eingabe("77", "07.07.2024", "77,00", "200", "Mitgliedsbeiträge"));
    Datensichern(dc);
    QVERIFY(Dateikopieren(dc, b, false));
    QVERIFY(Datenherstellen(dc, b, 2024));
    const QStringList mitB = vergleichbar(buchungenDesJahres(dc, 2024));
    QVERIFY(Datenherstellen(dc, a, 2024));
    const QStringList mitA = vergleichbar(buchungenDesJahres(dc, 2024));
    QVERIFY(mitA != mitB);
    auto schema = [&] {
      QStringList l;
      SQLite::Statement q(u.dc->db(), "SELECT name || ': ' || sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY name");
      while (q.executeStep()) l << QString::fromStdString(q.getColumn(0).getString());
      return l;
    };
    const QStringList schemaVorher = schema();
    u.dc.reset();  // the child takes the data folder

    for (int lauf = 0; lauf < 6; ++lauf) {
      QProcess kind;
      QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
      umgebung.insert("ZV_TEST_KIND", QStringList{u.programm(), u.daten(), a, b, ziel}.join('\n'));
      kind.setProcessEnvironment(umgebung);
      kind.setProcessChannelMode(QProcess::MergedChannels);
      kind.start(QCoreApplication::applicationFilePath(), {"namensvorschlaege"});
      QVERIFY(kind.waitForReadyRead(20000));
      QTest::qWait(40 + 97 * lauf);
      QVERIFY2(kind.state() == QProcess::Running,
               qPrintable(QString("Exit-Code %1: %2").arg(kind.exitCode()).arg(QString::fromLocal8Bit(kind.readAll()))));
      kind.kill();
      QVERIFY(kind.waitForFinished(20000));

      TForm_DataCon& d = u.neu();
      d.FormCreate();
      vereinsjahr(d, "4711", 2024);
      QCOMPARE(QString::fromStdString(d.db().execAndGet("PRAGMA integrity_check").getString()), QStringLiteral("ok"));
      const QStringList jetzt = vergleichbar(buchungenDesJahres(d, 2024));
      QVERIFY2(jetzt == mitA || jetzt == mitB, qPrintable(QString("Lauf %1: %2 Zeilen").arg(lauf).arg(jetzt.size())));
      QCOMPARE(schema(), schemaVorher);
      if (QFile::exists(ziel)) {
        const QStringList z = zeilenDerDatei(ziel);
        QCOMPARE(z.value(0), Kopfzeile);
        QCOMPARE(z.value(z.size() - 1), AuditLog + Ende);
      }
      u.dc.reset();
    }
  }

  void jahresliste() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    Datensichern(dc);
    QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    z[5] = "1999";
    const QString datei = u.tmp.filePath("jahr.ZVS");
    QVERIFY(writeLines1252(datei, z));
    u.meldungen.texte.clear();
    const Sicherungsinhalt s = Inhaltladen(dc, datei);
    QVERIFY(!s.ok);
    QCOMPARE(u.meldungen.texte, QStringList{"Datei kann nicht geladen werden.\rBei der ausgewählten Datei handelt es "
                                            "sich um keine Sicherungsdatei des QEL Belvoros."});
    QCOMPARE(s.jahre, QList<int>{2025});
    // No backup and no old backup files beside it.
    QVERIFY(!Inhaltladen(dc, u.tmp.filePath("fehlt.ZVS")).ok);
  }

  void automatischeKopien() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    const QString ordner = u.daten() + "/Backup";
    for (int i = 0; i < 5; ++i) Backup(dc);
    QCOMPARE(QDir(ordner).entryList(QDir::Files, QDir::Name),
             (QStringList{"4711_1", "4711_2", "4711_3", "4711_4", "4711_5"}));

    auto zeitstempel = [&](int neuester, int anzahl) {
      const QDateTime basis(QDate(2024, 1, 1), QTime(12, 0));
      for (int i = 1; i <= anzahl; ++i) {
        QFile f(ordner + "/4711_" + QString::number(i));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Slot `neuester` is the newest; the ring before it is older the further back it lies.
        const int alter = (neuester - i + anzahl) % anzahl;
        QVERIFY(f.setFileTime(basis.addSecs(-60 * alter), QFileDevice::FileModificationTime));
      }
    };
    zeitstempel(25, 25);
    QCOMPARE(sicherungsplatz(dc), ordner + "/4711_26");
    zeitstempel(26, 26);
    QCOMPARE(sicherungsplatz(dc), ordner + "/4711_1");
    zeitstempel(7, 26);
    QCOMPARE(sicherungsplatz(dc), ordner + "/4711_8");

    // A club number with path characters stays inside the folder.
    dc.StringAktVereinsNummer = "../x/y";
    QCOMPARE(QFileInfo(sicherungsplatz(dc)).absolutePath(), ordner);
  }

  void kopierfehler() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    // An existing backup is replaced only by a complete copy.
    const QString ziel = u.tmp.filePath("alt.ZVS");
    QVERIFY(writeLines1252(ziel, {"alte Sicherung"}));
    Datensichern(dc);
    const QString blockiert = u.tmp.filePath("alt.ZVS/unmoeglich.ZVS");  // below a file: cannot be written
    QVERIFY(!Dateikopieren(dc, blockiert, true));
    QVERIFY(u.meldungen.texte.last().startsWith("Bei der Datensicherung ist ein Problem aufgetreten."));
    QVERIFY(!QFile::exists(arbeitsdateiPfad(dc)));
    QCOMPARE(zeilenDerDatei(ziel), QStringList{"alte Sicherung"});
    Datensichern(dc);
    QVERIFY(Dateikopieren(dc, ziel, false));
    QCOMPARE(zeilenDerDatei(ziel).value(0), Kopfzeile);
  }

  // A backup or export onto the database or a file the program writes itself would destroy
  // it (or be removed right after the copy): such targets are refused, whatever the path.
  void eigeneDateienAlsZiel_data() {
    QTest::addColumn<QString>("ziel");  // in the database folder; "verweis:" through a link, "ordner:" through a linked folder
    QTest::newRow("arbeitsdatei") << "ZV_DATENSICHERUNG.ZV";
    QTest::newRow("datenbank") << "%DB%";
    QTest::newRow("journal der datenbank") << "%DB%-journal";
    QTest::newRow("uebergabedatei") << "ZV_UEBERGABE.ZV";
    QTest::newRow("rueckmeldedatei") << "ZV_RUECKMELDUNG.ZV";
    QTest::newRow("arbeitsdatei ueber umweg") << "../daten/./ZV_DATENSICHERUNG.ZV";
    QTest::newRow("verweis auf die datenbank") << "verweis:%DB%";
    QTest::newRow("verweis auf die arbeitsdatei") << "verweis:ZV_DATENSICHERUNG.ZV";
    QTest::newRow("arbeitsdatei im verknuepften ordner") << "ordner:ZV_DATENSICHERUNG.ZV";
  }
  void eigeneDateienAlsZiel() {
    QFETCH(QString, ziel);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    const QString ordner = dc.datenbankOrdner();
    ziel.replace("%DB%", QFileInfo(dc.StringDatenbank).fileName());
    QString pfad = ordner + ziel;
    if (ziel.startsWith("verweis:")) {
      pfad = u.tmp.filePath("verweis.ZVS");
      QVERIFY(QFile::link(ordner + ziel.mid(8), pfad));
    } else if (ziel.startsWith("ordner:")) {
      QVERIFY(QFile::link(ordner, u.tmp.filePath("verknuepft")));
      pfad = u.tmp.filePath("verknuepft/") + ziel.mid(7);
    }
    // Hand-off files left from a conversion keep their content.
    QVERIFY(writeLines1252(ordner + Uebergabedatei, {"4711"}));
    QVERIFY(writeLines1252(ordner + Rueckmeldedatei, {"in Ordnung"}));
    auto inhalt = [](const QString& p) {
      QFile f(p);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    };
    const QByteArray datenbank = inhalt(dc.StringDatenbank);
    const QByteArray journal = inhalt(dc.StringDatenbank + "-journal");
    const QByteArray uebergabe = inhalt(ordner + Uebergabedatei);
    const QByteArray rueckmeldung = inhalt(ordner + Rueckmeldedatei);
    const qint64 buchungen = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");

    const QString meldung = QStringLiteral(
        "Die Datei \"%1\" kann nicht als Ziel verwendet werden, weil das Programm sie selbst verwendet.\r\r"
        "Bitte wählen Sie einen anderen Dateinamen oder einen anderen Ordner.").arg(QDir::toNativeSeparators(pfad));
    QCOMPARE(zielAbgelehnt(dc, pfad), meldung);
    Datensichern(dc);
    u.meldungen.texte.clear();
    QVERIFY(!Dateikopieren(dc, pfad, true));
    QCOMPARE(u.meldungen.texte, QStringList{meldung});
    QCOMPARE(inhalt(dc.StringDatenbank), datenbank);
    QCOMPARE(inhalt(dc.StringDatenbank + "-journal"), journal);
    QCOMPARE(inhalt(ordner + Uebergabedatei), uebergabe);
    QCOMPARE(inhalt(ordner + Rueckmeldedatei), rueckmeldung);
    QVERIFY(!QFile::exists(arbeitsdateiPfad(dc)));
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN"), buchungen);

    // Other files of the folder, and a file of the same name elsewhere, are fine.
    QCOMPARE(zielAbgelehnt(dc, ordner + "Sicherung.ZVS"), QString());
    QCOMPARE(zielAbgelehnt(dc, u.tmp.filePath("ZV_DATENSICHERUNG.ZV")), QString());
  }

  void exportieren_data() {
    QTest::addColumn<QString>("art");
    QTest::addColumn<int>("werte");
    QTest::newRow("vier") << Vier << 17;
    QTest::newRow("zwei") << Zwei << 13;
  }
  void exportieren() {
    QFETCH(QString, art);
    QFETCH(int, werte);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc, "4711", art);
    dc.IntegerAktJahr = 2024;
    dc.BooelanVierBereiche = art == Vier;
    BuchungZeile ohneDatum = buchung(dc, 100, 500, 3.0, QDate());
    ohneDatum.W_ANTEIL = 33.333f;
    tabellen::einfuegen(dc.db(), ohneDatum);
    Datenexportieren(dc);
    const QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    QString kopf = "Belenummer\tDatum\tBetrag\tFinanzkontonummer\tFinanzkontenbezeichnung\tSachkontonummer\t"
                   "Sachkontenbezeichnung\tAnteil wirtschaftlich\tBetrag wirtschaftlich\tAnteil Ideell\tBetrag Ideell";
    if (werte == 17)
      kopf += "\tAnteil Vermögensverwaltung\tBereich Vermögensverwaltung\tAnteil Zweckbetrieb\tBetrag Zweckbetrieb";
    QCOMPARE(z[0], kopf + "\tBemerkung\tStornovermerk");
    QCOMPARE(z.size(), 1 + int(u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN WHERE JAHR = 2024")));
    for (int i = 1; i < z.size(); ++i) {
      QVERIFY(z[i].endsWith('\t'));
      QCOMPARE(z[i].count('\t'), werte);
    }
    // Ordered by account, date, number: the row without date comes first on 100.
    const QStringList erste = z[1].split('\t');
    QCOMPARE(erste[1], QStringLiteral("30.12.1899"));
    QCOMPARE(erste[7], QStringLiteral("33,33"));
    // The reversed booking and its reversal both appear, with the archived key.
    int storniert = 0;
    for (int i = 1; i < z.size(); ++i) storniert += z[i].split('\t')[werte - 1] != "0";
    QCOMPARE(storniert, 2);

    dc.IntegerAktJahr = 2030;
    Datenexportieren(dc);
    QCOMPARE(zeilenDerDatei(arbeitsdateiPfad(dc)).size(), 1);
  }

  void alteSicherung_data() {
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<bool>("geladen");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("in Ordnung") << "in Ordnung" << true << "";
    QTest::newRow("defekt") << "Sicherung defekt" << false << "Die Sicherungsdateien sind defekt oder unvollständig.";
    QTest::newRow("treiber fehlt") << "Datenbank fehlt" << false << "";
    QTest::newRow("unbekannt") << "was anderes" << false << "Bitte führen Sie die manuelle Konvertierung";
    QTest::newRow("keine antwort") << "" << false << "Bitte führen Sie die manuelle Konvertierung";
  }
  void alteSicherung() {
    QFETCH(QString, antwort);
    QFETCH(bool, geladen);
    QFETCH(QString, meldung);
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    dc.StringAktVereinsname = "Landfrauen";
    Datensichern(dc);
    const QString konvertiert = u.tmp.filePath("konvertiert.ZVS");
    QVERIFY(QFile::rename(arbeitsdateiPfad(dc), konvertiert));
    QDir(u.tmp.path()).mkpath("alt");
    QVERIFY(writeLines1252(u.tmp.filePath("alt/S07Vevov.db"), {"alt"}));

    // A converter as a small program of its own: reads the hand-off, answers, writes the backup.
    const QString programm = u.programm() + "/Konvertierung.exe";
    {
      QFile f(programm);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QString skript = "#!/bin/sh\nziel=$(sed -n 4p \"$1\" | tr -d '\\r')\n";
      if (!antwort.isEmpty())
        skript += "cp '" + konvertiert + "' \"${ziel}ZV_DATENSICHERUNG.ZV\"\nprintf '" + antwort +
                  "\\r\\n' > \"${ziel}ZV_RUECKMELDUNG.ZV.tmp\"\nmv \"${ziel}ZV_RUECKMELDUNG.ZV.tmp\" "
                  "\"${ziel}ZV_RUECKMELDUNG.ZV\"\n";
      f.write(skript.toUtf8());
      f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    struct Starter : Shell {
      QStringList aufrufe;
      bool oeffnen(const QString& pfad, const QStringList& parameter, const QString&) override {
        aufrufe << pfad;
        return pfad.endsWith("Konvertierung.exe") && QProcess::startDetached(pfad, parameter);
      }
    } starter;
    TForm_DataCon echt(TForm_DataCon::Dienste{u.meldungen, starter, u.prozesse, u.uhr}, u.programm(), u.daten());
    u.dc.reset();
    echt.FormCreate();
    echt.StringAktVereinsNummer = "4711";
    echt.StringAktVereinsname = "Landfrauen";
    int gewartet = 0;
    echt.warten = [&](int ms) {
      ++gewartet;
      QTest::qWait(antwort.isEmpty() ? 1 : ms / 10);
    };
    u.meldungen.texte.clear();
    u.meldungen.antworten << false;
    const Sicherungsinhalt s = Inhaltladen(echt, u.tmp.filePath("alt/S07Vevov.db"));
    QCOMPARE(s.ok, geladen);
    QVERIFY(u.meldungen.texte[0].startsWith("Sie versuchen eine Datensicherung aus einer alten Version"));
    QCOMPARE(readLines1252(u.daten() + "/ZV_UEBERGABE.ZV").lines,
             (QStringList{"4711", "Landfrauen", u.tmp.filePath("alt") + "/", u.daten() + "/",
                          "Vereinsnummer, Vereinsname, Sicherungspfad, Rückmeldepfad"}));
    QVERIFY(gewartet <= 20);
    if (geladen) {
      QCOMPARE(s.jahre, (QList<int>{2025, 2024}));
      QCOMPARE(s.datei, u.daten() + "/ZV_DATENSICHERUNG.ZV");
    } else if (antwort == "Datenbank fehlt") {
      QVERIFY(u.meldungen.fragen.last().startsWith("Um Sicherungen aus einer alten Version des Belvoro zu laden"));
      QCOMPARE(starter.aufrufe.size(), 1);  // "Nein": no driver installer
    } else {
      QVERIFY2(u.meldungen.texte.last().contains(meldung), qPrintable(u.meldungen.texte.last()));
    }
    if (antwort.isEmpty()) QCOMPARE(gewartet, 20);
  }
};

QTEST_GUILESS_MAIN(TestDatensicherung)
#include "tst_datensicherung.moc"
