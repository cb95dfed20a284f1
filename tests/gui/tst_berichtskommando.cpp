#include "TestUmgebung.h"

#include "clubs/Passwort.h"
#include "gui/reports/Berichtskommando.h"
#include "reports/Berichtsauftrag.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;

namespace {

const QString Verein = QStringLiteral("4711");

void verein(Umgebung& u, const QString& passwort = {}) {
  TForm_DataCon& dc = u.gestartet();
  VereinZeile v;
  v.VEREINSNUMMER = Verein;
  v.VEREINSNAME = QStringLiteral("Förderverein Grün & Weiß e.V.");
  v.VERSION = QStringLiteral("x");
  v.VERSION_RES = passwort.isEmpty() ? keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER)
                                     : AnwenderpasswortVerschl(passwort, v.VEREINSNUMMER);
  tabellen::einfuegen(dc.db(), v);
  vereinsjahr(dc, Verein, 2024);
  for (int nr : {100, 120, 200, 615, 999}) {
    KontoZeile k = konto(dc, nr, QString::number(nr));
    k.VEREINSNUMMER = Verein;
    k.ANZAHL_BEREICHE = QStringLiteral("2");
    tabellen::einfuegen(dc.db(), k);
  }
  auto buchen = [&](int fin, int gegen, double betrag, QDate d) {
    BuchungZeile b = buchung(dc, fin, gegen, betrag, d, QStringLiteral("Grün & „Weiß“ €"));
    b.I_BETRAG = b.BETRAG;
    tabellen::einfuegen(dc.db(), b);
  };
  buchen(100, 999, 500, {2024, 1, 1});
  buchen(100, 200, 40, {2024, 2, 1});
  buchen(120, 615, -12.5, {2024, 4, 1});
  vereinsjahr(dc, QString(), 0);  // the command sets the club-year itself
}

QStringList aufruf(const QStringList& rest) { return QStringList{QStringLiteral("qel_zv")} + rest; }

}  // namespace

class TestBerichtskommando : public QObject {
  Q_OBJECT
 private slots:
  void jederBericht_data() {
    QTest::addColumn<QString>("bericht");
    QTest::addColumn<QStringList>("extra");
    for (const QString& n : kommandozeilenBerichte())
      QTest::newRow(qPrintable(n)) << n
                                   << (n.endsWith(QLatin1String("Einzel"))
                                           ? QStringList{"--konto", n.contains("_Sach_") ? "200" : "100"}
                                           : QStringList());
    QTest::newRow("mit Salden ab März") << "Journal_Finanz_X_Gesamt" << QStringList{"--von", "15.03.2024"};
    QTest::newRow("vier Bereiche ausdrücklich") << "Salden_Sach_4_Gesamt" << QStringList();
  }
  void jederBericht() {
    QFETCH(QString, bericht);
    QFETCH(QStringList, extra);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    const QString datei = ziel.filePath("bericht.csv");
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(QStringList{"--bericht", bericht, "--verein", Verein, "--jahr", "2024",
                                                      "--format", "csv", "--ausgabe", datei} + extra),
                               ausgabe),
             0);
    QVERIFY2(QFileInfo(datei).size() > 0, qPrintable(ausgabe));
  }

  void jedesFormat_data() {
    QTest::addColumn<QString>("format");
    for (const char* f : {"pdf", "csv", "txt", "html", "rtf", "xml", "xlsx", "jpg", "bmp"}) QTest::newRow(f) << QString::fromLatin1(f);
  }
  void jedesFormat() {
    QFETCH(QString, format);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf({"--bericht", "Salden_Sach_X_Gesamt", "--verein", Verein, "--jahr", "2024",
                                              "--format", format, "--ausgabe", ziel.filePath("b." + format)}),
                               ausgabe),
             0);
    QVERIFY(!QDir(ziel.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(u.dc->StringAktVereinsNummer, Verein);
    QVERIFY(!u.dc->BooelanVierBereiche);
  }

  void abgelehnt_data() {
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("Verein") << QStringList{"--bericht", "Hauptbuch", "--verein", "9999", "--jahr", "2024"}
                            << "Einen Verein mit der Nummer 9999 gibt es nicht.";
    QTest::newRow("Jahr") << QStringList{"--bericht", "Hauptbuch", "--verein", Verein, "--jahr", "2023"}
                          << "Der Verein 4711 hat kein Buchungsjahr 2023.";
    QTest::newRow("Bericht") << QStringList{"--bericht", "../Hauptbuch", "--verein", Verein, "--jahr", "2024"}
                             << "Einen Bericht „../Hauptbuch“ gibt es nicht. --help zeigt die Berichte.";
    QTest::newRow("Konto fehlt") << QStringList{"--bericht", "Journal_Finanz_0_Einzel", "--verein", Verein, "--jahr", "2024"}
                                 << "Der Bericht „Journal_Finanz_0_Einzel“ braucht ein Konto (--konto).";
    QTest::newRow("Konto falsch") << QStringList{"--bericht", "Journal_Finanz_0_Einzel", "--verein", Verein, "--jahr",
                                                 "2024", "--konto", "130"}
                                  << "Das Konto 130 hat im Buchungsjahr 2024 keine Buchungen für diesen Bericht.";
    QTest::newRow("Datum außerhalb") << QStringList{"--bericht", "Journal_Sach_0_Gesamt", "--verein", Verein, "--jahr",
                                                    "2024", "--bis", "01.01.2025"}
                                     << "Das Datum 01.01.2025 liegt nicht im Wirtschaftsjahr 01.01.2024 bis 31.12.2024.";
    QTest::newRow("Format") << QStringList{"--bericht", "Hauptbuch", "--verein", Verein, "--jahr", "2024", "--format", "doc"}
                            << "Das Format „doc“ gibt es nicht.";
  }
  void abgelehnt() {
    QFETCH(QStringList, argumente);
    QFETCH(QString, meldung);
    Umgebung u;
    verein(u);
    QTemporaryDir ziel;
    if (!argumente.contains("--format")) argumente << "--format" << "csv";
    argumente << "--ausgabe" << ziel.filePath("x.csv");
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(argumente), ausgabe), 2);
    QVERIFY2(ausgabe.startsWith(meldung), qPrintable(ausgabe));
    QVERIFY(!QFileInfo::exists(ziel.filePath("x.csv")));
  }

  void passwort() {
    Umgebung u;
    verein(u, QStringLiteral("geheim"));
    QTemporaryDir ziel;
    const QStringList basis{"--bericht", "Hauptbuch", "--verein", Verein, "--jahr", "2024", "--format", "csv", "--ausgabe",
                            ziel.filePath("h.csv")};
    QString ausgabe;
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis), ausgabe), 2);
    QVERIFY(ausgabe.contains("durch ein Passwort geschützt"));
    const QString datei = ziel.filePath("pw");
    auto schreiben = [&](const QByteArray& inhalt, QFileDevice::Permissions rechte) {
      QFile f(datei);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(inhalt);
      f.close();
      QVERIFY(f.setPermissions(rechte));
    };
    schreiben("geheim\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--passwort-datei", datei}), ausgabe), 2);
    QVERIFY(ausgabe.contains("chmod 600"));
    schreiben("falsch\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--passwort-datei", datei}), ausgabe), 2);
    QVERIFY(!QFileInfo::exists(ziel.filePath("h.csv")));
    schreiben("geheim\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(berichtAusfuehren(*u.dc, aufruf(basis + QStringList{"--passwort-datei", datei}), ausgabe), 0);
    QVERIFY(QFileInfo::exists(ziel.filePath("h.csv")));
  }

  void keinBerichtsaufruf() {
    QVERIFY(!berichtAusKommandozeile({"qel_zv"}));
    QCOMPARE(berichtAusKommandozeile({"qel_zv", "--help"}), std::optional<int>(0));
    // wrong arguments are refused before any database is opened
    QCOMPARE(berichtAusKommandozeile({"qel_zv", "--bericht", "Hauptbuch"}), std::optional<int>(2));
    QCOMPARE(berichtAusKommandozeile({"qel_zv", "--bericht", "Hauptbuch", "--verein", "1", "--jahr", "x", "--format",
                                      "csv", "--ausgabe", "a.csv"}),
             std::optional<int>(2));
  }
};

QTEST_MAIN(TestBerichtskommando)
#include "tst_berichtskommando.moc"
