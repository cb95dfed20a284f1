// The backup file: value formats, scrambling, layout, the golden file, the targets a backup
// may be written to, the automatic copies, the export and backups of the old version.
#include "Sicherungshilfe.h"

#include <QProcess>
#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::sicherung;

// Tests for backups written by Datensichern: value formats, scrambling, file layout, the golden
// fixture, automatic copies, refused targets, export and the converter for old backups. Each slot
// ending in _data supplies the rows for the slot of the same name.
class TestDatensicherung : public QObject {
  Q_OBJECT
 private slots:
  void werte_data() {
    QTest::addColumn<double>("betrag");
    QTest::addColumn<QString>("text");
    // The expected texts use a comma as decimal separator and drop trailing zeros ("1234,5", "0",
    // "-20"). For this value the third decimal does not round the cent up.
    QTest::newRow("halb gerade") << 1234.565 << "1234,56";
    QTest::newRow("0,1") << 0.1 << "0,1";
    QTest::newRow("-20") << -20.0 << "-20";
    QTest::newRow("null") << 0.0 << "0";
    QTest::newRow("1234,5") << 1234.5 << "1234,5";
  }
  void werte() {
    QFETCH(double, betrag);
    QFETCH(QString, text);
    // The amount passes through Geld::ausDouble before formatting, so each row checks the
    // conversion and the text together.
    QCOMPARE(betragText(Geld::ausDouble(betrag)), text);
  }

  // anteilText keeps at most two decimals and drops ",00". datumImmer prints a null date as
  // "30.12.1899". datumBedingt returns empty both for a null date and for 30.12.1899 itself.
  // zeitBedingt drops the seconds and is empty when the date is null.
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

  // Rows cover an empty value, non-ASCII text, a long text, letters or nothing in the club number,
  // control characters in the value and quote characters in the number.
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
    // Every start value from 0 to 8 must round-trip. The output has four characters per input
    // character and contains neither Trenner nor a line break, so it can sit inside one
    // separator-delimited line of the file.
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
    // Only the start supplier differs here, so this shows that the start value changes the output
    // for the same text and number.
    QVERIFY(a != Verschluessel("Kasse", "4711", [] { return 5; }));
    // Only checks that the text differs under another number; ok is not asserted for this case.
    QVERIFY(Entschluessel(a, "4712").text != QStringLiteral("Kasse"));
    // A damaged unit stops the reading.
    const Entschluesselt kaputt = Entschluessel(a.left(4) + "1a23" + a.mid(8), "4711");
    QVERIFY(!kaputt.ok);
    QCOMPARE(kaputt.text, QStringLiteral("K"));
  }

  void namensvorschlaege() {
    // "&" and "." are removed from the club name while its spaces stay, so "Sport & Spiel" yields
    // a double space. The backup name ends in .ZVS, the export name uses underscores and ends in
    // .TXT.
    QCOMPARE(sicherungsvorschlag("Sport & Spiel e.V."), QStringLiteral("ZV Sicherungsdatei Sport  Spiel eV.ZVS"));
    QCOMPARE(exportvorschlag("Sport & Spiel e.V."), QStringLiteral("ZV_Datenexport_Sport  Spiel eV.TXT"));
  }

  void aufbau() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    // A fixed clock makes the timestamp line predictable: "07.03.2025 - 18:42", with the seconds
    // dropped.
    u.uhr.datum = QDate(2025, 3, 7);
    u.uhr.zeit = QTime(18, 42, 10);
    Datensichern(dc, fest());
    const QStringList z = zeilenDerDatei(arbeitsdateiPfad(dc));
    // Expected order is header, two fixed lines, the timestamp, the years newest first, then
    // "Stammdaten". z[7] is compared with itself because only its separator count is checked (next
    // check).
    QCOMPARE(z.mid(0, 8), (QStringList{Kopfzeile, "3570", "4711", "07.03.2025 - 18:42", "2025", "2024", "Stammdaten",
                                       z[7]}));
    QCOMPARE(z[7].count(Trenner), FelderVerein);
    QStringList marken;
    // Marker lines are the lines without Trenner after index 6. Index 6 excludes the header, year
    // lines and "Stammdaten". Each section lists one marker per year, newest first, then its
    // "Ende" line.
    for (const QString& l : z)
      if (!l.contains(Trenner) && z.indexOf(l) > 6) marken << l;
    QCOMPARE(marken, (QStringList{"Kontenplan 2025", "Kontenplan 2024", "Kontenplan Ende", "Buchungen 2025",
                                  "Buchungen 2024", "Buchungen Ende", "AuditLog 2025", "AuditLog 2024",
                                  "AuditLog Ende"}));
    // Booking lines carry 27 fields; a booking without lock date has empty fields 25 and 26.
    const int erste = z.indexOf("Buchungen 2024") + 1;
    // Field 1 holds the scrambled date and field 2 the scrambled amount, both readable with the
    // club number "4711".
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
    // Every value set here, including the user name, clock and lock data, ends up in the bytes
    // compared with the fixture. Changing any of them requires regenerating the fixture.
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
    // Audit logging is switched on only between the two plan changes. The end of the test expects
    // exactly one audit row.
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
    // With ZV_GOLDEN_NEU set, the fixture is overwritten from the current output before the
    // comparison, so the comparison then passes by construction.
    if (qEnvironmentVariableIsSet("ZV_GOLDEN_NEU")) {
      QFile f(golden);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(inhalt);
    }
    QFile erwartet(golden);
    QVERIFY(erwartet.open(QIODevice::ReadOnly));
    QCOMPARE(inhalt, erwartet.readAll());

    // Snapshot of the 2024 bookings before they are deleted. Restoring from the fixture must
    // reproduce them exactly.
    const QStringList vorher = vergleichbar(buchungenDesJahres(dc, 2024));
    {
      SQLite::Statement q(dc.db(), "DELETE FROM QELZV_BUCHUNGEN");
      q.exec();
    }
    QVERIFY(Datenherstellen(dc, golden, 2024));
    QCOMPARE(vergleichbar(buchungenDesJahres(dc, 2024)), vorher);
    QCOMPARE(u.zahl("SELECT count(*) FROM QELZV_AUDITLOG"), 1);
  }

  void automatischeKopien() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    const QString ordner = u.daten() + "/Backup";
    // Five calls fill the slots 4711_1 to 4711_5 in order.
    for (int i = 0; i < 5; ++i) Backup(dc);
    QCOMPARE(QDir(ordner).entryList(QDir::Files, QDir::Name),
             (QStringList{"4711_1", "4711_2", "4711_3", "4711_4", "4711_5"}));

    auto zeitstempel = [&](int neuester, int anzahl) {
      const QDateTime basis(QDate(2024, 1, 1), QTime(12, 0));
      for (int i = 1; i <= anzahl; ++i) {
        QFile f(ordner + "/4711_" + QString::number(i));
        // Opening with ReadWrite also creates slot files that do not exist yet, so the ring can be
        // set to any size.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Slot `neuester` is the newest; the ring before it is older the further back it lies.
        const int alter = (neuester - i + anzahl) % anzahl;
        QVERIFY(f.setFileTime(basis.addSecs(-60 * alter), QFileDevice::FileModificationTime));
      }
    };
    // With 25 slots and slot 25 newest, a new slot 26 is expected. With 26 slots and slot 26
    // newest, the choice wraps to 1.
    zeitstempel(25, 25);
    QCOMPARE(sicherungsplatz(dc), ordner + "/4711_26");
    zeitstempel(26, 26);
    QCOMPARE(sicherungsplatz(dc), ordner + "/4711_1");
    zeitstempel(7, 26);
    QCOMPARE(sicherungsplatz(dc), ordner + "/4711_8");

    // A club number with path characters stays inside the folder.
    dc.StringAktVereinsNummer = "../x/y";
    // Only the folder of the chosen path is checked: the club number must not lead outside the
    // Backup folder.
    QCOMPARE(QFileInfo(sicherungsplatz(dc)).absolutePath(), ordner);
  }

  void kopierfehler() {
    Umgebung u;
    TForm_DataCon& dc = u.gestartet();
    vereinMitJahren(dc);
    // An existing backup is replaced only by a complete copy.
    const QString ziel = u.tmp.filePath("alt.ZVS");
    // The target already holds an old backup, which must survive a failed copy.
    QVERIFY(writeLines1252(ziel, {"alte Sicherung"}));
    Datensichern(dc);
    // The parent "alt.ZVS" is a regular file, so this path cannot be created.
    const QString blockiert = u.tmp.filePath("alt.ZVS/unmoeglich.ZVS");  // below a file: cannot be written
    QVERIFY(!Dateikopieren(dc, blockiert, true));
    QVERIFY(u.meldungen.texte.last().startsWith("Bei der Datensicherung ist ein Problem aufgetreten."));
    // The work file is gone after the failed copy as well, and the old target keeps its single
    // line.
    QVERIFY(!QFile::exists(arbeitsdateiPfad(dc)));
    QCOMPARE(zeilenDerDatei(ziel), QStringList{"alte Sicherung"});
    Datensichern(dc);
    // A copy onto an existing file replaces it, so its first line becomes the backup header.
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
    // %DB% becomes the database file name, so the same rows also work for the journal file.
    ziel.replace("%DB%", QFileInfo(dc.StringDatenbank).fileName());
    // datenbankOrdner() is joined without adding a separator, so these paths rely on it ending in
    // one.
    QString pfad = ordner + ziel;
    // "verweis:" puts a link outside the folder that points at the file. "ordner:" links the whole
    // database folder and reaches the file through that link. Both must be recognised after
    // resolving links.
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
      // "<fehlt>" stands for a file that does not exist, so a missing journal also counts as
      // unchanged when it is still missing later.
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    };
    const QByteArray datenbank = inhalt(dc.StringDatenbank);
    const QByteArray journal = inhalt(dc.StringDatenbank + "-journal");
    const QByteArray uebergabe = inhalt(ordner + Uebergabedatei);
    const QByteArray rueckmeldung = inhalt(ordner + Rueckmeldedatei);
    const qint64 buchungen = u.zahl("SELECT count(*) FROM QELZV_BUCHUNGEN");

    // The message shows the path as given, in native separators, not the resolved target. "\r\r"
    // separates its two sentences.
    const QString meldung = QStringLiteral(
        "Die Datei \"%1\" kann nicht als Ziel verwendet werden, weil das Programm sie selbst verwendet.\r\r"
        "Bitte wählen Sie einen anderen Dateinamen oder einen anderen Ordner.").arg(QDir::toNativeSeparators(pfad));
    QCOMPARE(zielAbgelehnt(dc, pfad), meldung);
    Datensichern(dc);
    u.meldungen.texte.clear();
    // The refused copy must produce only this one message, leave all four files and the booking
    // count as they were, and remove the work file.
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
    // Tabs per data row: 17 for four areas, 13 for two. The header names the same number of
    // columns (17 or 13), one fewer tab, because each data field is followed by a tab.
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
    // A booking with a null date on account 100 is exported with the date "30.12.1899" and its
    // share of 33.333 as "33,33".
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
    // One line per 2024 booking plus the header.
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
    // Index werte-1 is the last field, the reversal key.
    for (int i = 1; i < z.size(); ++i) storniert += z[i].split('\t')[werte - 1] != "0";
    QCOMPARE(storniert, 2);

    // A year without bookings exports only the header line.
    dc.IntegerAktJahr = 2030;
    Datenexportieren(dc);
    QCOMPARE(zeilenDerDatei(arbeitsdateiPfad(dc)).size(), 1);
  }

  void alteSicherung_data() {
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<bool>("geladen");
    QTest::addColumn<QString>("meldung");
    // antwort is the reply the fake converter writes. An empty one means it writes nothing.
    // meldung is a fragment of the last message, or empty where nothing is checked.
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
    // The current backup is moved aside for the fake converter to copy back as if it had converted
    // the old file.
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
      // The script needs the owner execute bit to be started directly.
      f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    // Records every path the program asks to open and starts only the converter. Any other open,
    // such as an installer, fails.
    struct Starter : Shell {
      QStringList aufrufe;
      bool oeffnen(const QString& pfad, const QStringList& parameter, const QString&) override {
        aufrufe << pfad;
        return pfad.endsWith("Konvertierung.exe") && QProcess::startDetached(pfad, parameter);
      }
    } starter;
    // A separate instance is built with the recording starter, so the converter really runs as its
    // own process.
    TForm_DataCon echt(TForm_DataCon::Dienste{u.meldungen, starter, u.prozesse, u.uhr}, u.programm(), u.daten());
    u.dc.reset();
    echt.FormCreate();
    echt.StringAktVereinsNummer = "4711";
    echt.StringAktVereinsname = "Landfrauen";
    int gewartet = 0;
    // Counts the waits and shortens each to a tenth, or to 1 ms when no reply will come, which
    // keeps the timeout case fast.
    echt.warten = [&](int ms) {
      ++gewartet;
      QTest::qWait(antwort.isEmpty() ? 1 : ms / 10);
    };
    u.meldungen.texte.clear();
    // The queued "no" answers the question shown when the database driver is missing.
    u.meldungen.antworten << false;
    const Sicherungsinhalt s = Inhaltladen(echt, u.tmp.filePath("alt/S07Vevov.db"));
    QCOMPARE(s.ok, geladen);
    QVERIFY(u.meldungen.texte[0].startsWith("Sie versuchen eine Datensicherung aus einer alten Version"));
    // The hand-off lists club number, club name, old backup folder and reply folder (both with a
    // trailing "/"), then a line naming those fields.
    QCOMPARE(readLines1252(u.daten() + "/ZV_UEBERGABE.ZV").lines,
             (QStringList{"4711", "Landfrauen", u.tmp.filePath("alt") + "/", u.daten() + "/",
                          "Vereinsnummer, Vereinsname, Sicherungspfad, Rückmeldepfad"}));
    // At most 20 waits happen in any case. With no reply, exactly 20 are used before giving up.
    QVERIFY(gewartet <= 20);
    if (geladen) {
      // Years come newest first, and the loaded file is the work file the converter wrote into the
      // data folder.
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

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDatensicherung)
#include "tst_datensicherung.moc"
