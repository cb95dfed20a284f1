#include "backup/Datensicherung.h"

#include "accounts/Eroeffnung.h"
#include "common/Codec1252.h"
#include "common/Dateischreiben.h"
#include "common/Formate.h"
#include "data/Ausgabeschutz.h"
#include "data/Jahresstand.h"
#include "data/Schema.h"
#include "data/Tabellen.h"
#include "backup/Belegdatei.h"
#include "backup/Zusatzdatei.h"
#include "data/Transaktion.h"
#include "data/Umbuchungspaare.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <exception>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace zv {

using namespace sicherung;

namespace {
const QString KeineSicherung = QStringLiteral(
    "Datei kann nicht geladen werden.\rBei der ausgewählten Datei handelt es sich um keine Sicherungsdatei des QEL "
    "Belvoros.");

QString text(const SQLite::Column& c) { return c.isNull() ? QString() : QString::fromStdString(c.getString()); }
}  // namespace

QString ohnePunktUndUnd(const QString& name) {
  QString n = name;
  n.remove(QLatin1Char('.'));
  n.remove(QLatin1Char('&'));
  return n;
}

QString sicherungsvorschlag(const QString& vereinsname) {
  return QStringLiteral("ZV Sicherungsdatei ") + ohnePunktUndUnd(vereinsname) + QStringLiteral(".ZVS");
}

QString exportvorschlag(const QString& vereinsname) {
  return QStringLiteral("ZV_Datenexport_") + ohnePunktUndUnd(vereinsname) + QStringLiteral(".TXT");
}

QString arbeitsdateiPfad(const TForm_DataCon& dc) { return dc.datenbankOrdner() + Arbeitsdatei; }

// --- writing

namespace {

// The file as it is written: one buffer, every value scrambled straight into it.
struct Ausgabe {
  const Vereinsschluessel nummer;
  const Zufall& zufall;
  QByteArray aus = QByteArray(1 << 20, Qt::Uninitialized);
  qsizetype n = 0;  // bytes written; the rest of `aus` is room

  char* platz(qsizetype bytes) {
    if (aus.size() - n < bytes) aus.resize(std::max(2 * aus.size(), n + bytes));
    return aus.data() + n;
  }
  void zeile(const QString& text) {
    const QByteArray b = toCp1252(text) + "\r\n";
    std::copy(b.begin(), b.end(), platz(b.size()));
    n += b.size();
  }
  Ausgabe& operator<<(QStringView wert) {
    char* ende = verschluesselnNach(platz(4 * wert.size() + 1), wert, nummer, zufall);
    *ende++ = Trenner.toLatin1();
    n = ende - aus.constData();
    return *this;
  }
  Ausgabe& operator<<(const QString& wert) { return *this << QStringView(wert); }
  Ausgabe& operator<<(qint64 wert) {
    char16_t puffer[24];
    char16_t* ende = puffer + 24;
    char16_t* p = ende;
    quint64 betrag = wert < 0 ? 0 - quint64(wert) : quint64(wert);
    do {
      *--p = char16_t(u'0' + betrag % 10);
      betrag /= 10;
    } while (betrag != 0);
    if (wert < 0) *--p = u'-';
    return *this << QStringView(p, ende - p);
  }
  void zeilenende() {
    char* p = platz(2);
    p[0] = '\r';
    p[1] = '\n';
    n += 2;
  }
  const QByteArray& inhalt() {
    aus.truncate(n);
    return aus;
  }
};

// A statement straight on the connection, for the one read that makes most of the file.
struct Rohabfrage {
  sqlite3* db;
  sqlite3_stmt* s = nullptr;
  Rohabfrage(SQLite::Database& d, const char* sql) : db(d.getHandle()) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw SQLite::Exception(db);
  }
  ~Rohabfrage() { sqlite3_finalize(s); }
  Rohabfrage(const Rohabfrage&) = delete;
  Rohabfrage& operator=(const Rohabfrage&) = delete;
  void neu(int jahr, const QByteArray& verein) {
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, jahr);
    sqlite3_bind_text(s, 2, verein.constData(), int(verein.size()), SQLITE_TRANSIENT);
  }
  bool schritt() {
    const int r = sqlite3_step(s);
    if (r == SQLITE_ROW) return true;
    if (r == SQLITE_DONE) return false;
    throw SQLite::Exception(db, r);
  }
};

// The columns of a row in order, each read as the table's row types read it.
struct Rohspalten {
  sqlite3_stmt* s;
  int i = 0;
  bool null(int c) const { return sqlite3_column_type(s, c) == SQLITE_NULL; }
  std::string_view roh(int c) const {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    return {t, size_t(sqlite3_column_bytes(s, c))};
  }
  // Plain ASCII goes straight into the file; anything else through its UTF-16.
  void text(Ausgabe& aus) {
    const int c = i++;
    if (null(c)) {
      aus << QStringView();
      return;
    }
    const std::string_view t = roh(c);
    QVarLengthArray<char16_t, 256> u(qsizetype(t.size()));
    for (size_t k = 0; k < t.size(); ++k) {
      if (static_cast<unsigned char>(t[k]) >= 0x80) {
        aus << QString::fromUtf8(t.data(), qsizetype(t.size()));
        return;
      }
      u[qsizetype(k)] = char16_t(t[k]);
    }
    aus << QStringView(u.data(), u.size());
  }
  qint64 zahl() {
    const int c = i++;
    return null(c) ? 0 : sqlite3_column_int(s, c);
  }
  qint64 zahl64() {
    const int c = i++;
    return null(c) ? 0 : sqlite3_column_int64(s, c);
  }
  Geld geld() { return Geld::ausRoh(zahl64()); }
  float anteil() {
    const int c = i++;
    return null(c) ? 0.0f : static_cast<float>(sqlite3_column_double(s, c));
  }
  QDate datum() {
    const int c = i++;
    return null(c) ? QDate() : datumAusDb(roh(c));
  }
  QTime zeit() {
    const int c = i++;
    return null(c) ? QTime() : zeitAusDb(roh(c));
  }
};

QList<int> buchungsjahre(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(), "SELECT DISTINCT JAHR FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? ORDER BY JAHR DESC");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  QList<int> jahre;
  while (q.executeStep()) jahre << q.getColumn(0).getInt();
  return jahre;
}

// Every row of one section of a year, in key order, handed to `zeile` as it is read.
template <class Z>
void zeilenDesJahres(TForm_DataCon& dc, const QString& tabelle, const QString& spalten, const QString& vereinSpalte,
                     int jahr, Z (*aus)(SQLite::Statement&, int), const std::function<void(const Z&)>& zeile) {
  SQLite::Statement q(dc.db(), QStringLiteral("SELECT %1 FROM %2 WHERE JAHR = ? AND %3 = ? ORDER BY SCHLUESSEL")
                                   .arg(spalten, tabelle, vereinSpalte)
                                   .toStdString());
  q.bind(1, jahr);
  q.bind(2, dc.StringAktVereinsNummer.toStdString());
  while (q.executeStep()) zeile(aus(q, 0));
}

}  // namespace

void Datensichern(TForm_DataCon& dc, const Zufall& zufall) {
  SQLite::Database& db = dc.db();
  const QString& nr = dc.StringAktVereinsNummer;
  Ausgabe z{Vereinsschluessel(nr), zufall};
  {
    Transaktion schnappschuss(db);  // every row of the backup from one state of the database
    const QList<int> jahre = buchungsjahre(dc);
    const QDate heute = dc.uhr().heute();
    z.zeile(Kopfzeile);
    z.zeile(dc.StringAktVersion);
    z.zeile(nr);
    z.zeile(formatDatum(heute) + QStringLiteral(" - ") + formatZeit(dc.uhr().jetzt()));
    for (int j : jahre) z.zeile(QStringLiteral("%1").arg(j, 4, 10, QLatin1Char('0')));
    {
      // Room for the bookings up front (a line is some 250 bytes), so the buffer is not copied while it grows.
      SQLite::Statement q(db, "SELECT count(*) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?");
      q.bind(1, nr.toStdString());
      q.executeStep();
      z.platz(q.getColumn(0).getInt64() * 320);
    }

    VereinZeile v;
    {
      SQLite::Statement q(db, ("SELECT " + tabellen::vereinSpalten() + " FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?")
                                  .toStdString());
      q.bind(1, nr.toStdString());
      if (!q.executeStep()) throw std::runtime_error("Der geladene Verein wurde in der Datenbank nicht gefunden.");
      v = tabellen::vereinAus(q);
    }
    z.zeile(Stammdaten);
    z << v.VEREINSNUMMER << v.VEREINSNAME << v.VERSION << v.VERSION_RES << v.GELADEN << v.AKT_JAHR << v.AKT_VEVOV
      << v.AKT_SORT << v.AN_VORNAME << v.AN_NACHNAME << v.AN_STRASSE << v.AN_PLZ << v.AN_ORT << v.AN_TEL << v.AN_MOBIL
      << v.AN_EMAIL << v.STEUERNUMMER << v.ANGELEGT_VON << datumBedingt(v.ANGELEGT_DATUM)
      << zeitBedingt(v.ANGELEGT_DATUM, v.ANGELEGT_ZEIT) << v.GEAENDERT_VON << datumBedingt(v.GEAENDERT_DATUM)
      << zeitBedingt(v.GEAENDERT_DATUM, v.GEAENDERT_ZEIT) << v.DEFCHAR1 << v.DEFCHAR2 << v.DEFCHAR3 << v.DEFCHAR4
      << v.DEFCHAR5 << gleitzahlText(v.DEFFLOAT1) << gleitzahlText(v.DEFFLOAT2) << gleitzahlText(v.DEFFLOAT3)
      << gleitzahlText(v.DEFFLOAT4) << gleitzahlText(v.DEFFLOAT5) << datumImmer(v.DEFFDATE1) << datumImmer(v.DEFFDATE2)
      << datumImmer(v.DEFFDATE3) << v.DEFINTEGER1 << v.DEFINTEGER2 << v.DEFINTEGER3;
    z.zeilenende();

    for (int j : jahre) {
      z.zeile(Kontenplan + QLatin1Char(' ') + QString::number(j));
      zeilenDesJahres<KontoZeile>(
          dc, QStringLiteral("QELZV_KONTENPLAN_LIVE"), tabellen::kontoSpalten(), QStringLiteral("VEREINSNUMMER"), j,
          &tabellen::kontoAus, [&](const KontoZeile& k) {
            z << k.KONTONUMMER << k.KONTENBEZEICHNUNG << k.VEREINSBEREICH_LANG << k.VEREINSBEREICH_KURZ
              << k.ANZAHL_BEREICHE << k.STATUS << k.ANGELEGT_VON << datumBedingt(k.ANGELEGT_DATUM)
              << zeitBedingt(k.ANGELEGT_DATUM, k.ANGELEGT_ZEIT) << k.GEAENDERT_VON << datumBedingt(k.GEAENDERT_DATUM)
              << zeitBedingt(k.GEAENDERT_DATUM, k.GEAENDERT_ZEIT);
            z.zeilenende();
          });
    }
    z.zeile(Kontenplan + Ende);
    // The bookings are most of the file: read only the columns it holds, value by value.
    Rohabfrage buchungen(
        db,
        "SELECT BELEGNUMMER, DATUM, BETRAG, BEMERKUNG, FINANZKONTONUMMER, FINANZKONTO_BEZEICHNUNG, GEGENKONTONUMMER, "
        "GEGENKONTOBEZEICHNUNG, I_ANTEIL, I_BETRAG, W_ANTEIL, W_BETRAG, Z_ANTEIL, Z_BETRAG, V_ANTEIL, V_BETRAG, "
        "FINGEGENKTO, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT, GEAENDERT_VON, GEAENDERT_DATUM, GEAENDERT_ZEIT, "
        "FESTGESCHRIEBEN_VON, FESTGESCHRIEBEN_DATUM, FESTGESCHRIEBEN_ZEIT, STORNOSCHLUESSEL FROM QELZV_BUCHUNGEN "
        "WHERE JAHR = ? AND VEREINSNUMMER = ? ORDER BY SCHLUESSEL");
    const QByteArray verein = nr.toUtf8();
    for (int j : jahre) {
      z.zeile(Buchungen + QLatin1Char(' ') + QString::number(j));
      buchungen.neu(j, verein);
      while (buchungen.schritt()) {
        Rohspalten b{buchungen.s};
        z << b.zahl() << datumImmerKurz(b.datum()).sicht() << betragKurz(b.geld()).sicht();
        b.text(z);
        z << b.zahl();
        b.text(z);
        z << b.zahl();
        b.text(z);
        for (int bereich = 0; bereich < 4; ++bereich) {
          const float anteil = b.anteil();
          z << anteilKurz(anteil).sicht() << betragKurz(b.geld()).sicht();
        }
        z << b.zahl64();
        for (int stempel = 0; stempel < 3; ++stempel) {
          b.text(z);
          const QDate datum = b.datum();
          z << datumBedingtKurz(datum).sicht() << zeitBedingtKurz(datum, b.zeit()).sicht();
        }
        z << b.zahl64();
        z.zeilenende();
      }
    }
    z.zeile(Buchungen + Ende);
    for (int j : jahre) {
      z.zeile(AuditLog + QLatin1Char(' ') + QString::number(j));
      zeilenDesJahres<AuditZeile>(
          dc, QStringLiteral("QELZV_AUDITLOG"), tabellen::auditSpalten(), QStringLiteral("VEREINNUMMER"), j,
          &tabellen::auditAus, [&](const AuditZeile& a) {
            z << a.TABELLENNAME << a.STATUS << a.FELDNAME1 << a.FELDINHALT1 << a.FELDNAME2 << a.FELDINHALT2
              << a.FELDNAME3 << a.FELDINHALT3 << a.FELDNAME4 << a.FELDINHALT4 << a.FELDNAME5 << a.FELDINHALT5
              << a.ANGELEGT_VON << datumBedingt(a.ANGELEGT_DATUM) << zeitBedingt(a.ANGELEGT_DATUM, a.ANGELEGT_UM);
            z.zeilenende();
          });
    }
    z.zeile(AuditLog + Ende);
    schnappschuss.commit();
  }
  QString fehler;
  if (!dateiErsetzen(arbeitsdateiPfad(dc), z.inhalt(), &fehler)) throw std::runtime_error(fehler.toStdString());
  zusatzdatei::arbeitsdateiSchreiben(dc);
}

QString zielAbgelehnt(const TForm_DataCon& dc, const QString& ziel) { return schreibschutz(dc).abgelehnt(ziel); }

bool Dateikopieren(TForm_DataCon& dc, const QString& ziel, bool meldungen, bool belege) {
  const QString arbeit = arbeitsdateiPfad(dc);
  const QString abgelehnt = zielAbgelehnt(dc, ziel);
  if (!abgelehnt.isEmpty()) {
    if (meldungen) dc.meldungen().info(abgelehnt);
    QFile::remove(arbeit);
    zusatzdatei::arbeitsdateiEntfernen(dc);
    return false;
  }
  bool ok = false;
  qint64 groesse = -1;
  {
    QFile quelle(arbeit);
    // the old file at the target stays until the copy is complete
    if (quelle.open(QIODevice::ReadOnly)) {
      const QByteArray daten = quelle.readAll();
      groesse = daten.size();
      ok = dateiErsetzen(ziel, daten, nullptr, schreibschutz(dc));
    }
  }
  QFile::remove(arbeit);
  // Success only for a file that is really there, complete, after the working file is gone.
  if (ok) {
    const QFileInfo geschrieben(ziel);
    ok = geschrieben.exists() && geschrieben.isFile() && geschrieben.size() == groesse;
  }
  ok = zusatzdatei::kopieren(dc, ok ? ziel : QString()) && ok;  // the companion beside it
  QString belegfehler;
  if (ok && belege) belegfehler = belegdatei::schreiben(dc, ziel);
  if (meldungen && !belegfehler.isEmpty())
    dc.meldungen().info(QStringLiteral("Die Buchungen wurden gesichert, die Belege aber nicht:\r\r") + belegfehler);
  ok = ok && belegfehler.isEmpty();
  if (meldungen)
    dc.meldungen().info(ok ? QStringLiteral("Sicherung wurde erfolgreich durchgeführt.")
                           : QStringLiteral("Bei der Datensicherung ist ein Problem aufgetreten. Eventuell steht nicht "
                                            "genügend Speicherplatz zur Verfügung um die Datei zu speichern. Bitte "
                                            "versuchen Sie die Datensicherung nochmals auf einem anderen Pfad "
                                            "durchzuführen."));
  return ok;
}

// --- automatic copies

namespace {
// A club number may hold characters that have a meaning in paths; the copy stays in its folder.
QString dateinameSicher(const QString& nummer) {
  QString n;
  for (QChar c : nummer)
    n += (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
             ? c
             : QLatin1Char('_');
  return n.trimmed().isEmpty() ? QStringLiteral("_") : n;
}
}  // namespace

QString FileFind(const QString& ordner, const QString& praefix) {
  auto zeit = [&](int platz) { return QFileInfo(ordner + QLatin1Char('/') + praefix + QString::number(platz)).lastModified(); };
  auto frueher = [](const QDateTime& a, const QDateTime& b) {  // a missing file is earlier than any other
    if (!a.isValid()) return b.isValid();
    return b.isValid() && a < b;
  };
  int platz = 1;
  for (int i = 1; i <= AutomatischePlaetze; ++i)
    if (frueher(zeit(i + 1), zeit(i))) platz = i + 1;
  return ordner + QLatin1Char('/') + praefix + QString::number(platz);
}

QString sicherungsplatz(const TForm_DataCon& dc) {
  const QString ordner = dc.datenbankOrdner() + QStringLiteral("Backup");
  QDir().mkpath(ordner);
  const QString praefix = dateinameSicher(dc.StringAktVereinsNummer) + QLatin1Char('_');
  for (int n = 1; n <= AutomatischePlaetze; ++n) {
    const QString pfad = ordner + QLatin1Char('/') + praefix + QString::number(n);
    if (!QFile::exists(pfad)) return pfad;
  }
  return FileFind(ordner, praefix);
}

void Backup(TForm_DataCon& dc) {
  if (dc.StringAktVereinsNummer.isEmpty()) return;
  const QString ziel = sicherungsplatz(dc);
  Datensichern(dc);
  if (!Dateikopieren(dc, ziel, false))
    throw std::runtime_error(QStringLiteral("Die automatische Sicherung \"%1\" konnte nicht geschrieben werden.")
                                 .arg(ziel)
                                 .toStdString());
}

// --- restore

namespace {

QStringList felder(const QString& zeile) {
  QStringList f = zeile.split(Trenner);
  if (!f.isEmpty()) f.removeLast();  // the text after the last separator
  return f;
}

std::optional<Sicherungsinhalt> konvertieren(TForm_DataCon& dc, const QString& datei) {
  const QString ordner = dc.datenbankOrdner();
  dc.meldungen().info(QStringLiteral(
      "Sie versuchen eine Datensicherung aus einer alten Version des QEL Belvoro zurückzuspeichern. \r\rDas Programm "
      "startet nun im Hintergrund automatisch ein Konvertierungsprogramm damit diese Sicherung geladen werden "
      "kann.\r\rIn manchen Fällen kann es hierbei zu Fehlermeldungen kommen, da das Konvertierungsprogramm z.B. durch "
      "eine Firewall blockiert wird.\r\rSollten Sie Fehlermeldungen erhalten, starten Sie bitte die Konvertierung "
      "manuell. \r\rDas entsprechende Programm finden Sie in dem Sie links unten im Bildschirm auf den Windows-Button "
      "klicken und danach alle Apps (Windows 10) bzw. Programme (ältere Windows Versionen) auswählen.\rInnerhalb den "
      "Apps/Programmen finden Sie den Ordner \"Belvoro\", der dann das Programm \"Konvertierung\" enthält."));
  const QString uebergabe = ordner + Uebergabedatei;
  const QString rueckmeldung = ordner + Rueckmeldedatei;
  QString fehler;
  if (!writeLines1252(uebergabe, {dc.StringAktVereinsNummer, dc.StringAktVereinsname,
                                  QFileInfo(datei).absolutePath() + QLatin1Char('/'), ordner,
                                  QStringLiteral("Vereinsnummer, Vereinsname, Sicherungspfad, Rückmeldepfad")},
                      &fehler)) {
    dc.meldungen().info(fehler);
    return std::nullopt;
  }
  QFile::remove(rueckmeldung);
  QFile::remove(arbeitsdateiPfad(dc));

  const QString programm = dc.StringInstallationspfad + Konverter;
  // Without a converter there is nothing to wait for.
  if (QFileInfo::exists(programm) && dc.shell().oeffnen(programm, {uebergabe}))
    for (int i = 0; i < 20 && !QFile::exists(rueckmeldung); ++i) dc.warten(1000);

  const QString status = QFile::exists(rueckmeldung) ? readLines1252(rueckmeldung).lines.value(0) : QString();
  if (status == QLatin1String("in Ordnung")) {
    Sicherungsinhalt s;
    s.datei = arbeitsdateiPfad(dc);
    return s;
  }
  if (status == QLatin1String("Datenbank fehlt")) {
    if (dc.meldungen().frage(QStringLiteral(
            "Um Sicherungen aus einer alten Version des Belvoro zu laden, muss vorher ein Datenbanktreiber "
            "nachinstalliert werden.\r\rFühren Sie die Installation des Datenbanktreibers durch und versuchen Sie die "
            "Datei anschließend nochmals zu laden.\r\rWollen Sie den Datenbanktrieber jetzt installieren ?")))
      dc.shell().oeffnen(ordner + Treiberinstaller);
    return std::nullopt;
  }
  if (status == QLatin1String("Sicherung defekt")) {
    dc.meldungen().info(QStringLiteral(
        "Bei der Rücksicherung ist ein Fehler aufgetreten. \r\rDie Sicherungsdateien sind defekt oder "
        "unvollständig.\r\rBitte führen Sie in der alten Version erneut eine Sicherung durch und starten Sie die "
        "Rücksicherung in dieser Version erneut."));
    return std::nullopt;
  }
  dc.meldungen().info(QStringLiteral(
      "Bei der Rücksicherung ist ein Fehler aufgetreten. \r\rBitte führen Sie die manuelle Konvertierung der alten "
      "Sicherungsdatei durch (Programm \"Konvertierung\" unter \"Belvoro\" im Menü \"Apps\" bzw. \"Programme\".\r\r"
      "Sollte dies nicht gelingen, hilft Ihnen die Hotline der QEL Software gerne weiter: E-Mail "
      "hotline@qel-software.de, Telefon 0800 7353 000."));
  return std::nullopt;
}

bool alteSicherung(const QString& datei) {
  const QDir ordner = QFileInfo(datei).absoluteDir();
  for (int i = 0; i <= 30; ++i)
    if (ordner.exists(QStringLiteral("S%1Vevov.db").arg(i, 2, 10, QLatin1Char('0')))) return true;
  return false;
}

}  // namespace

Sicherungsinhalt Inhaltladen(TForm_DataCon& dc, const QString& StringLadeFileUebergabe) {
  Sicherungsinhalt s;
  s.datei = StringLadeFileUebergabe;
  TextFileResult datei = readLines1252(StringLadeFileUebergabe);
  if (!datei.ok || datei.lines.value(0) != Kopfzeile) {
    if (!alteSicherung(StringLadeFileUebergabe)) {
      dc.meldungen().info(KeineSicherung);
      return s;
    }
    const std::optional<Sicherungsinhalt> konvertiert = konvertieren(dc, StringLadeFileUebergabe);
    if (!konvertiert) return s;
    s.datei = konvertiert->datei;
    datei = readLines1252(s.datei);
    if (!datei.ok || datei.lines.value(0) != Kopfzeile) {
      dc.meldungen().info(KeineSicherung);
      return s;
    }
  }
  s.ok = true;
  bool stammdaten = false;
  for (int i = 4; i < datei.lines.size(); ++i) {
    if (datei.lines[i] == Stammdaten) {
      stammdaten = true;
      break;
    }
    bool zahl = false;
    const int jahr = datei.lines[i].toInt(&zahl);
    if (zahl && jahr >= 2000 && jahr <= 2099) {
      s.jahre << jahr;
    } else {
      dc.meldungen().info(KeineSicherung);
      s.ok = false;
    }
  }
  if (!stammdaten && s.ok) {
    dc.meldungen().info(KeineSicherung);
    s.ok = false;
  }
  return s;
}

namespace {

struct Lesefehler : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The lines of a file as slices of its bytes (Windows-1252, a byte a character), split as
// splitLines splits its text: nothing is decoded that the restore does not use.
class Rohzeilen {
 public:
  bool lesen(const QString& pfad, QString& fehler) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
      fehler = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden: %2").arg(pfad, f.errorString());
      return false;
    }
    m_daten = f.readAll();
    const char* const anfang = m_daten.constData();
    const char* const ende = anfang + m_daten.size();
    for (const char* p = anfang; p < ende;) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(ende - p)));
      const char* zeilenende = lf ? lf : ende;
      qsizetype laenge = zeilenende - p;
      if (laenge > 0 && p[laenge - 1] == '\r') --laenge;
      m_zeilen.emplace_back(p, laenge);
      p = zeilenende + 1;
    }
    return true;
  }
  int size() const { return int(m_zeilen.size()); }
  QByteArrayView operator[](int i) const { return m_zeilen[size_t(i)]; }
  QString text(int i) const { return fromCp1252(m_zeilen[size_t(i)].toByteArray()); }
  int indexOf(QByteArrayView zeile) const {
    for (int i = 0; i < size(); ++i)
      if ((*this)[i] == zeile) return i;
    return -1;
  }

 private:
  QByteArray m_daten;
  std::vector<QByteArrayView> m_zeilen;
};

// The data lines of one section "<name> <year>", up to the next line that begins with the name.
QList<int> abschnitt(const Rohzeilen& zeilen, int ab, const QString& name, int jahr) {
  const QString kopf = name + QLatin1Char(' ') + QString::number(jahr);
  const QByteArray kopfRoh = toCp1252(kopf), nameRoh = toCp1252(name);
  int i = ab;
  while (i < zeilen.size() && zeilen[i] != kopfRoh) ++i;
  if (i >= zeilen.size())
    throw Lesefehler(QStringLiteral("Der Abschnitt \"%1\" fehlt.").arg(kopf).toStdString());
  QList<int> nummern;
  for (++i; i < zeilen.size() && !zeilen[i].startsWith(nameRoh); ++i) nummern << i;
  if (i >= zeilen.size())
    throw Lesefehler(QStringLiteral("Die Datei endet im Abschnitt \"%1\".").arg(kopf).toStdString());
  return nummern;
}

QString anzahlFelder(qsizetype n) {
  if (n == 0) return QStringLiteral("kein Feld");
  if (n == 1) return QStringLiteral("ein Feld");
  return QStringLiteral("%1 Felder").arg(n);
}

// One data line, taken only when it is exactly what the writer produces: the section's
// number of fields, each ended by the separator, every value decodable and of its kind.
// Anything else (two lines run together, a cut line, a damaged unit) refuses the file.
class Leser {
 public:
  Leser(const Rohzeilen& zeilen, int nr, int anzahl, const QString& art, const Vereinsschluessel& verein)
      : m_nr(nr) {
    const QByteArrayView zeile = zeilen[nr];
    QVarLengthArray<QByteArrayView, 40> f;
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < zeile.size(); ++i)
      if (zeile[i] == Trenner.toLatin1()) {
        f.append(zeile.sliced(anfang, i - anfang));
        anfang = i + 1;
      }
    if (f.size() != anzahl)
      throw Lesefehler(QStringLiteral("Zeile %1 hat %2, eine %3 hat %4.")
                           .arg(nr + 1)
                           .arg(anzahlFelder(f.size()), art)
                           .arg(anzahl)
                           .toStdString());
    if (anfang < zeile.size())
      throw Lesefehler(
          QStringLiteral("Zeile %1 hat Text nach dem letzten Trennzeichen \"|\".").arg(nr + 1).toStdString());
    // All values decoded into one text, each a slice of it.
    m_text.reserve(zeile.size() / 4);
    for (int i = 0; i < anzahl; ++i) {
      const qsizetype anfang = m_text.size();
      if (!exaktEntschluesselnNach(m_text, f[i], verein)) fehler(i + 1, QStringLiteral("unlesbar"));
      m_grenzen.append({anfang, m_text.size() - anfang});
    }
  }
  QString text() { return naechster().toString(); }
  // The same text as `vorige` shares it: names and account captions repeat from row to row.
  QString text(QString& vorige) {
    const QStringView t = naechster();
    if (t != vorige || t.isNull() != vorige.isNull()) vorige = t.toString();
    return vorige;
  }
  qint64 zahl(qint64 kleinste = std::numeric_limits<int>::min(), qint64 groesste = std::numeric_limits<int>::max()) {
    const QStringView t = naechster();
    // -?[0-9]{1,18}
    const qsizetype vorzeichen = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype stellen = t.size() - vorzeichen;
    bool ok = stellen >= 1 && stellen <= 18 && nurZiffern(t.sliced(vorzeichen));
    qint64 z = 0;
    if (ok)
      for (qsizetype i = vorzeichen; i < t.size(); ++i) z = z * 10 + (t[i].unicode() - u'0');
    if (vorzeichen) z = -z;
    if (!ok || z < kleinste || z > groesste) fehler(m_pos, QStringLiteral("keine gültige Zahl"));
    return z;
  }
  qint64 schluessel() { return zahl(0, std::numeric_limits<qint64>::max()); }
  Geld betrag() {
    // At most what a DECIMAL(14,4) column holds: -?[0-9]{1,10}(,[0-9]{1,4})?
    const QStringView t = naechster();
    const bool minus = t.startsWith(QLatin1Char('-'));
    const auto z = festkomma(t.sliced(minus ? 1 : 0), 10);
    if (!z) fehler(m_pos, QStringLiteral("kein gültiger Betrag"));
    return Geld::ausRoh(minus ? -*z : *z);
  }
  float anteil() {
    // [0-9]{1,3}(,[0-9]{1,4})?, at most 100
    const auto z = festkomma(naechster(), 3);
    if (!z || *z > 100 * 10000) fehler(m_pos, QStringLiteral("kein gültiger Anteil"));
    return static_cast<float>(double(*z) / 10000.0);
  }
  QDate datum() {
    const QStringView t = naechster();
    if (t.isEmpty()) return {};
    // dd.MM.yyyy, exactly as written
    QDate d;
    if (t.size() == 10 && t[2] == QLatin1Char('.') && t[5] == QLatin1Char('.') && nurZiffern(t.first(2)) &&
        nurZiffern(t.sliced(3, 2)) && nurZiffern(t.sliced(6)))
      d = QDate(wert(t, 6, 4), wert(t, 3, 2), wert(t, 0, 2));
    if (!d.isValid()) fehler(m_pos, QStringLiteral("kein gültiges Datum"));
    return d;
  }
  QTime zeit() {
    const QStringView t = naechster();
    if (t.isEmpty()) return {};
    // hh:mm
    QTime z;
    if (t.size() == 5 && t[2] == QLatin1Char(':') && nurZiffern(t.first(2)) && nurZiffern(t.sliced(3)))
      z = QTime(wert(t, 0, 2), wert(t, 3, 2));
    if (!z.isValid()) fehler(m_pos, QStringLiteral("keine gültige Uhrzeit"));
    return z;
  }

 private:
  QStringView naechster() {
    const int i = m_pos++;
    return i < m_grenzen.size() ? QStringView(m_text).sliced(m_grenzen[i].first, m_grenzen[i].second) : QStringView();
  }
  static bool nurZiffern(QStringView t) {
    for (QChar c : t)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !t.isEmpty();
  }
  static int wert(QStringView t, int ab, int stellen) {
    int n = 0;
    for (int i = ab; i < ab + stellen; ++i) n = n * 10 + (t[i].unicode() - u'0');
    return n;
  }
  // "<1..ganz digits>[,<1..4 digits>]" in ten-thousandths.
  static std::optional<qint64> festkomma(QStringView t, int ganz) {
    const qsizetype komma = t.indexOf(QLatin1Char(','));
    const QStringView vorne = komma < 0 ? t : t.first(komma);
    const QStringView hinten = komma < 0 ? QStringView() : t.sliced(komma + 1);
    if (vorne.size() > ganz || !nurZiffern(vorne)) return std::nullopt;
    if (komma >= 0 && (hinten.size() > 4 || !nurZiffern(hinten))) return std::nullopt;
    qint64 z = 0;
    for (QChar c : vorne) z = z * 10 + (c.unicode() - u'0');
    int bruch = 0;
    for (qsizetype i = 0; i < 4; ++i) bruch = bruch * 10 + (i < hinten.size() ? hinten[i].unicode() - u'0' : 0);
    return z * 10000 + bruch;
  }
  [[noreturn]] void fehler(int feld, const QString& was) const {
    throw Lesefehler(QStringLiteral("In Zeile %1 ist Feld %2 %3.").arg(m_nr + 1).arg(feld).arg(was).toStdString());
  }
  int m_nr;
  int m_pos = 0;
  QString m_text;
  QVarLengthArray<std::pair<qsizetype, qsizetype>, 40> m_grenzen;
};

// Which row of a reversal pair is the archived one follows from its content, not from its
// place in the file: the archived row carries the change stamps of its archiving, while the
// reversal was created at that moment and is never changed. Without that difference the
// older row is the archived one.
bool eherArchiviert(const BuchungZeile& a, const BuchungZeile& b) {
  const bool ga = a.GEAENDERT_DATUM.isValid(), gb = b.GEAENDERT_DATUM.isValid();
  if (ga != gb) return ga;
  if (a.ANGELEGT_DATUM.isValid() && b.ANGELEGT_DATUM.isValid()) {
    const QDateTime da(a.ANGELEGT_DATUM, a.ANGELEGT_ZEIT.isValid() ? a.ANGELEGT_ZEIT : QTime(0, 0));
    const QDateTime db(b.ANGELEGT_DATUM, b.ANGELEGT_ZEIT.isValid() ? b.ANGELEGT_ZEIT : QTime(0, 0));
    if (da != db) return da < db;
  }
  return false;
}


void beschaedigt(TForm_DataCon& dc, const QString& datei, const Lesefehler& e) {
  dc.meldungen().info(QStringLiteral("Die Sicherungsdatei \"%1\" ist beschädigt und kann nicht geladen werden.\r\r%2"
                                     "\r\rEs wurden keine Daten verändert.")
                          .arg(QDir::toNativeSeparators(datei), QString::fromUtf8(e.what())));
}

// Decodes the booking lines on a thread of its own, in file order, each row with its new
// key; until all are read, the rows of a reversal pair point at the first of them.
// Transfer halves on days without halves in other years are paired as they come, exactly as
// the repair pairs them (each half, in key order, pairs with the first earlier half still
// waiting for its look); the others point at the first half sharing their stored link and
// are paired after the writing.
class Buchungsleser {
 public:
  Buchungsleser(const Rohzeilen& zeilen, const QList<int>& nummern, const Vereinsschluessel& schluessel,
                const QString& verein, int jahr, qint64 ersterSchluessel, const QSet<QString>& andereTage)
      : m_faden([=, this, &zeilen](std::stop_token halt) {
          lesen(halt, zeilen, nummern, schluessel, verein, jahr, ersterSchluessel, andereTage);
        }) {}
  Buchungsleser(const Buchungsleser&) = delete;
  Buchungsleser& operator=(const Buchungsleser&) = delete;

  // The rows read so far (the thread adds to the vector, its room reserved beforehand).
  std::span<const BuchungZeile> zeilen(qsizetype bereit) const { return {m_zeilen.data(), size_t(bereit)}; }

  // How many rows from the start are read, more than `ab`; throws what stopped the reading.
  qsizetype bereit(qsizetype ab) {
    qsizetype b = m_bereit.load(std::memory_order_acquire);
    while (b == ab) {
      m_bereit.wait(b, std::memory_order_acquire);
      b = m_bereit.load(std::memory_order_acquire);
    }
    if (b < 0) std::rethrow_exception(m_ausnahme);
    return b;
  }
  // All rows read; throws what stopped the reading.
  void warten() {
    if (m_faden.joinable()) m_faden.join();
    if (m_bereit.load(std::memory_order_acquire) < 0) std::rethrow_exception(m_ausnahme);
  }

  // The rows sharing a stored link form a reversal pair: all of them point at the new key
  // of its archived row, told by content (see eherArchiviert).
  void stornoverweiseRichten(SQLite::Database& db) {
    std::unordered_map<qint64, size_t> archiviert;  // link -> index of the archived row
    for (size_t i = 0; i < m_zeilen.size(); ++i) {
      const BuchungZeile& b = m_zeilen[i];
      if (!b.STORNOSCHLUESSEL) continue;
      const auto [it, erste] = archiviert.try_emplace(*b.STORNOSCHLUESSEL, i);
      if (!erste && eherArchiviert(b, m_zeilen[it->second])) it->second = i;
    }
    SQLite::Statement q(db, "UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = ? WHERE SCHLUESSEL = ?");
    for (BuchungZeile& b : m_zeilen) {
      if (!b.STORNOSCHLUESSEL) continue;
      const qint64 ziel = m_zeilen[archiviert.at(*b.STORNOSCHLUESSEL)].SCHLUESSEL;
      if (ziel == *b.STORNOSCHLUESSEL) continue;
      b.STORNOSCHLUESSEL = ziel;
      q.reset();
      q.bind(1, static_cast<int64_t>(ziel));
      q.bind(2, static_cast<int64_t>(b.SCHLUESSEL));
      q.exec();
    }
  }

 private:
  void lesen(const std::stop_token& halt, const Rohzeilen& zeilen, const QList<int>& nummern,
             const Vereinsschluessel& schluessel, const QString& verein, int jahr, qint64 ersterSchluessel,
             const QSet<QString>& andereTage) {
    try {
      m_zeilen.reserve(size_t(nummern.size()));
      QString vorige[7];  // the last text in each of the row's text fields but the remark
      // stored link -> key of the first row holding it: reversals, transfers
      std::unordered_map<qint64, qint64> erste, ersteHaelfte;
      QHash<QString, QList<qint64>> wartend;  // look -> keys of the halves waiting for a half so
      for (qsizetype i = 0; i < nummern.size(); ++i) {
        if (halt.stop_requested()) return;
        Leser l(zeilen, nummern[i], FelderBuchung, QStringLiteral("Buchungszeile"), schluessel);
        BuchungZeile& b = m_zeilen.emplace_back();
        b.SCHLUESSEL = ersterSchluessel + i;
        b.VEREINSNUMMER = verein;
        b.JAHR = jahr;
        b.BELEGNUMMER = static_cast<int>(l.zahl());
        b.DATUM = l.datum();
        b.BETRAG = l.betrag();
        b.BEMERKUNG = l.text();
        b.FINANZKONTONUMMER = static_cast<int>(l.zahl());
        b.FINANZKONTO_BEZEICHNUNG = l.text(vorige[0]);
        b.GEGENKONTONUMMER = static_cast<int>(l.zahl());
        b.GEGENKONTOBEZEICHNUNG = l.text(vorige[1]);
        b.I_ANTEIL = l.anteil();
        b.I_BETRAG = l.betrag();
        b.W_ANTEIL = l.anteil();
        b.W_BETRAG = l.betrag();
        b.Z_ANTEIL = l.anteil();
        b.Z_BETRAG = l.betrag();
        b.V_ANTEIL = l.anteil();
        b.V_BETRAG = l.betrag();
        b.FINGEGENKTO = l.schluessel();
        b.ANGELEGT_VON = l.text(vorige[2]);
        b.ANGELEGT_DATUM = l.datum();
        b.ANGELEGT_ZEIT = l.zeit();
        b.GEAENDERT_VON = l.text(vorige[3]);
        b.GEAENDERT_DATUM = l.datum();
        b.GEAENDERT_ZEIT = l.zeit();
        b.FESTGESCHRIEBEN_VON = l.text(vorige[4]);
        b.FESTGESCHRIEBEN_DATUM = l.datum();
        b.FESTGESCHRIEBEN_ZEIT = l.zeit();
        const qint64 storno = l.schluessel();
        if (storno > 0) b.STORNOSCHLUESSEL = erste.try_emplace(storno, b.SCHLUESSEL).first->second;
        if (b.GEGENKONTONUMMER >= 200) {
          b.FINGEGENKTO = 0;  // no transfer: no link
        } else if (const QString tag = datumDb(b.DATUM); !andereTage.contains(tag)) {
          const QString text = b.BEMERKUNG.isEmpty() ? QString() : tabellen::bemerkungAufgefuellt(b.BEMERKUNG);
          const qint64 cent = inCent(b.BETRAG.toDouble());
          QList<qint64>& fuerMich = wartend[umbuchungsmerkmal(b.FINANZKONTONUMMER, verein, tag, text, cent)];
          if (!fuerMich.isEmpty()) {
            b.FINGEGENKTO = fuerMich.takeFirst();
          } else {
            b.FINGEGENKTO = b.SCHLUESSEL;
            wartend[umbuchungsmerkmal(b.GEGENKONTONUMMER, verein, tag, text, -cent)].push_back(b.SCHLUESSEL);
          }
        } else if (*b.FINGEGENKTO > 0) {
          b.FINGEGENKTO = ersteHaelfte.try_emplace(*b.FINGEGENKTO, b.SCHLUESSEL).first->second;
        }
        if (i % 512 == 511) melden(i + 1);
      }
      melden(nummern.size());
    } catch (...) {
      m_ausnahme = std::current_exception();
      melden(-1);
    }
  }
  void melden(qsizetype bereit) {
    m_bereit.store(bereit, std::memory_order_release);
    m_bereit.notify_all();
  }

  std::vector<BuchungZeile> m_zeilen;  // filled by the thread
  std::exception_ptr m_ausnahme;
  std::atomic<qsizetype> m_bereit{0};
  std::jthread m_faden;  // last: it starts once everything it uses is there
};
}  // namespace

bool Datenherstellen(TForm_DataCon& dc, const QString& StringLadeFileUebergabe, int jahr) {
  Rohzeilen zeilen;
  QString lesefehler;
  if (!zeilen.lesen(StringLadeFileUebergabe, lesefehler) || zeilen.size() == 0 || zeilen[0] != toCp1252(Kopfzeile)) {
    dc.meldungen().info(lesefehler.isEmpty() ? KeineSicherung : lesefehler);
    return false;
  }
  const QString& verein = dc.StringAktVereinsNummer;
  QString gespeicherteNummer;
  {
    SQLite::Statement q(dc.db(), "SELECT VEREINSNUMMER FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
    q.bind(1, verein.toStdString());
    if (q.executeStep()) gespeicherteNummer = text(q.getColumn(0));
  }
  const int stamm = zeilen.indexOf(toCp1252(Stammdaten));
  if (stamm < 0 || stamm + 1 >= zeilen.size()) {
    dc.meldungen().info(KeineSicherung);
    return false;
  }
  const Entschluesselt nummer = Entschluessel(felder(zeilen.text(stamm + 1)).value(0), verein);
  if (!nummer.ok || nummer.text != gespeicherteNummer || gespeicherteNummer.isEmpty()) {
    dc.meldungen().info(QStringLiteral("Die Sicherungsdatei kann nicht geladen werden.\r\rDie Sicherungsdatei wurde "
                                       "unter einer anderen Vereinsnummer angefertigt."));
    return false;
  }

  const Vereinsschluessel schluessel(verein);
  QList<KontoZeile> konten;
  QList<int> buchungszeilen;
  try {
    // The club's master data are not restored, but a damaged club line is a damaged file.
    [[maybe_unused]] const Leser vereinszeile(zeilen, stamm + 1, FelderVerein, QStringLiteral("Vereinszeile"),
                                              schluessel);
    for (int nr : abschnitt(zeilen, stamm + 2, Kontenplan, jahr)) {
      Leser l(zeilen, nr, FelderKonto, QStringLiteral("Kontenplanzeile"), schluessel);
      KontoZeile k;
      k.VEREINSNUMMER = verein;
      k.JAHR = jahr;
      k.KONTONUMMER = static_cast<int>(l.zahl());
      k.KONTENBEZEICHNUNG = l.text();
      k.VEREINSBEREICH_LANG = l.text();
      k.VEREINSBEREICH_KURZ = l.text();
      k.ANZAHL_BEREICHE = l.text();
      k.STATUS = l.text();
      k.ANGELEGT_VON = l.text();
      k.ANGELEGT_DATUM = l.datum();
      k.ANGELEGT_ZEIT = l.zeit();
      k.GEAENDERT_VON = l.text();
      k.GEAENDERT_DATUM = l.datum();
      k.GEAENDERT_ZEIT = l.zeit();
      konten << k;
    }
    buchungszeilen = abschnitt(zeilen, stamm + 2, Buchungen, jahr);
  } catch (const Lesefehler& e) {
    beschaedigt(dc, StringLadeFileUebergabe, e);
    return false;
  }

  // The bookings are decoded on a second thread while this one writes; a damaged line
  // found there rolls the whole restore back. The rows get new keys in file order.
  const qint64 ersterSchluessel = dc.IntegerSchluesselBuchungen;
  const QSet<QString> andereTage = umbuchungstageAndererJahre(dc, jahr);
  Buchungsleser buchungen(zeilen, buchungszeilen, schluessel, verein, jahr, ersterSchluessel, andereTage);
  QList<AuditZeile> protokoll;
  // The rest of the file in its order; throws the first damage found.
  auto restGelesen = [&] {
    buchungen.warten();
    for (int nr : abschnitt(zeilen, stamm + 2, AuditLog, jahr)) {
      Leser l(zeilen, nr, FelderAudit, QStringLiteral("Protokollzeile"), schluessel);
      AuditZeile a;
      a.VEREINNUMMER = verein;
      a.JAHR = jahr;
      a.TABELLENNAME = l.text();
      a.STATUS = l.text();
      a.FELDNAME1 = l.text();
      a.FELDINHALT1 = l.text();
      a.FELDNAME2 = l.text();
      a.FELDINHALT2 = l.text();
      a.FELDNAME3 = l.text();
      a.FELDINHALT3 = l.text();
      a.FELDNAME4 = l.text();
      a.FELDINHALT4 = l.text();
      a.FELDNAME5 = l.text();
      a.FELDINHALT5 = l.text();
      a.ANGELEGT_VON = l.text();
      a.ANGELEGT_DATUM = l.datum();
      a.ANGELEGT_UM = l.zeit();
      protokoll << a;
    }
  };

  const zusatzdatei::Gelesen zusatz = zusatzdatei::lesen(dc, StringLadeFileUebergabe);
  const belegdatei::Gelesen belege = belegdatei::lesen(dc, StringLadeFileUebergabe);
  if (!zusatz.fehler.isEmpty() || !belege.fehler.isEmpty()) {
    try {
      restGelesen();
    } catch (const Lesefehler& e) {
      beschaedigt(dc, StringLadeFileUebergabe, e);
      return false;
    }
    dc.meldungen().info(zusatz.fehler.isEmpty() ? belege.fehler : zusatz.fehler);
    return false;
  }
  const qint64 kontenSchluessel = dc.IntegerSchluesselKONTENPLAN_LIVE;
  const qint64 protokollSchluessel = dc.IntegerSchluesselAUDITLOG;
  try {
    SQLite::Database& db = dc.db();
    Transaktion t(db);
    const zusatzdatei::Vorher vorher = zusatzdatei::merken(dc, jahr);
    jahresstand::Sammelaenderung sammel(db, verein, jahr);
    // When the year is most of the bookings, their indexes are built again after the rows
    // are written: one sorted pass each instead of a look-up per row.
    qint64 alle = 0, alt = 0;
    {
      // Both counted on an index: the whole table without looking at a row, the year by its range.
      SQLite::Statement q(db, "SELECT (SELECT count(*) FROM QELZV_BUCHUNGEN), (SELECT count(*) FROM QELZV_BUCHUNGEN "
                              "WHERE VEREINSNUMMER = ? AND JAHR = ?)");
      q.bind(1, verein.toStdString());
      q.bind(2, jahr);
      q.executeStep();
      alle = q.getColumn(0).getInt64();
      alt = q.getColumn(1).getInt64();
    }
    const qint64 neu = buchungszeilen.size();
    // Transfer halves pair within their club and day: the days of the year's halves before
    // and after that other years share are those left to pair after the writing.
    SQLite::Statement umbuchungstage(db, "SELECT DISTINCT coalesce(DATUM, '') FROM QELZV_BUCHUNGEN WHERE "
                                         "VEREINSNUMMER = ? AND JAHR = ? AND GEGENKONTONUMMER < 200");
    umbuchungstage.bind(1, verein.toStdString());
    umbuchungstage.bind(2, jahr);
    QStringList tage;
    auto tageMerken = [&] {
      while (umbuchungstage.executeStep()) tage << QString::fromStdString(umbuchungstage.getColumn(0).getString());
      umbuchungstage.reset();
    };
    tageMerken();
    const QStringList indizes =
        (alt + neu) * 3 >= (alle - alt + neu) * 2 ? schema::buchungsindizesBeiseite(db) : QStringList();
    // Bookings that are all of the year are emptied whole: SQLite then drops their pages at once.
    if (alt == alle) db.exec("DELETE FROM QELZV_BUCHUNGEN");
    for (const char* sql : {"DELETE FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = ? AND VEREINSNUMMER = ?",
                            "DELETE FROM QELZV_BUCHUNGEN WHERE JAHR = ? AND VEREINSNUMMER = ?",
                            "DELETE FROM QELZV_AUDITLOG WHERE JAHR = ? AND VEREINNUMMER = ?"}) {
      SQLite::Statement q(db, sql);
      q.bind(1, jahr);
      q.bind(2, verein.toStdString());
      q.exec();
    }
    for (KontoZeile& k : konten) {
      k.SCHLUESSEL = dc.IntegerSchluesselKONTENPLAN_LIVE++;
      tabellen::einfuegen(db, k);
    }
    for (qsizetype geschrieben = 0; geschrieben < neu;) {
      const qsizetype bereit = buchungen.bereit(geschrieben);
      tabellen::einfuegen(db, buchungen.zeilen(bereit).subspan(size_t(geschrieben)));
      geschrieben = bereit;
    }
    restGelesen();
    dc.IntegerSchluesselBuchungen = ersterSchluessel + neu;
    buchungen.stornoverweiseRichten(db);
    schema::indizesWiederherstellen(db, indizes);
    tageMerken();
    tage.removeDuplicates();
    tage.removeIf([&](const QString& tag) { return !andereTage.contains(tag); });
    for (int j : umbuchungenDerTageKorrigieren(dc, tage)) sammel.auchJahr(j);
    sammel.abschliessen();
    for (AuditZeile& a : protokoll) {
      a.SCHLUESSEL = dc.IntegerSchluesselAUDITLOG++;
      tabellen::einfuegen(db, a);
    }
    zusatzdatei::einspielen(dc, jahr, vorher, zusatz.vorhanden ? std::optional(zusatz.inhalt) : std::nullopt);
    belegdatei::einspielen(dc, jahr, belege);
    t.commit();
  } catch (const Lesefehler& e) {
    dc.IntegerSchluesselKONTENPLAN_LIVE = kontenSchluessel;
    dc.IntegerSchluesselBuchungen = ersterSchluessel;
    dc.IntegerSchluesselAUDITLOG = protokollSchluessel;
    beschaedigt(dc, StringLadeFileUebergabe, e);
    return false;
  } catch (const std::exception& e) {
    try {
      restGelesen();  // damage in the file is the first thing to say
    } catch (const Lesefehler& l) {
      beschaedigt(dc, StringLadeFileUebergabe, l);
      return false;
    } catch (const std::exception&) {
      // the failure below is said instead
    }
    dc.meldungen().info(QStringLiteral("Das Buchungsjahr %1 konnte nicht zurückgeladen werden: %2\r\rEs wurden keine "
                                       "Daten verändert.")
                            .arg(jahr)
                            .arg(QString::fromUtf8(e.what())));
    return false;
  }
  dc.meldungen().info(QStringLiteral("Das Buchungsjahr %1 wurde erfolgreich zurückgeladen.").arg(jahr));
  if (const QString m = zusatz.vorhanden ? QString() : zusatzdatei::ohneZusatzdateiMeldung(dc, jahr); !m.isEmpty())
    dc.meldungen().info(m);
  if (const QString m = belege.vorhanden ? QString() : belegdatei::ohneBelegdateiMeldung(dc, jahr); !m.isEmpty())
    dc.meldungen().info(m);
  return true;
}

// --- export

void Datenexportieren(TForm_DataCon& dc) {
  const bool vier = dc.BooelanVierBereiche;
  QString kopf = QStringLiteral("Belenummer\tDatum\tBetrag\tFinanzkontonummer\tFinanzkontenbezeichnung"
                                "\tSachkontonummer\tSachkontenbezeichnung"
                                "\tAnteil wirtschaftlich\tBetrag wirtschaftlich\tAnteil Ideell\tBetrag Ideell");
  if (vier)
    kopf += QStringLiteral(
        "\tAnteil Vermögensverwaltung\tBereich Vermögensverwaltung\tAnteil Zweckbetrieb\tBetrag Zweckbetrieb");
  kopf += QStringLiteral("\tBemerkung\tStornovermerk");
  QStringList zeilen{kopf};
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() +
                                QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE JAHR = ? AND VEREINSNUMMER = ? ORDER BY "
                                               "FINANZKONTONUMMER, DATUM, BELEGNUMMER, SCHLUESSEL"))
                                   .toStdString());
  q.bind(1, dc.IntegerAktJahr);
  q.bind(2, dc.StringAktVereinsNummer.toStdString());
  while (q.executeStep()) {
    const BuchungZeile b = tabellen::buchungAus(q);
    QStringList w{QString::number(b.BELEGNUMMER),
                  datumImmer(b.DATUM),
                  betragText(b.BETRAG),
                  QString::number(b.FINANZKONTONUMMER),
                  b.FINANZKONTO_BEZEICHNUNG,
                  QString::number(b.GEGENKONTONUMMER),
                  b.GEGENKONTOBEZEICHNUNG,
                  anteilText(b.W_ANTEIL),
                  betragText(b.W_BETRAG),
                  anteilText(b.I_ANTEIL),
                  betragText(b.I_BETRAG)};
    if (vier) w << anteilText(b.V_ANTEIL) << betragText(b.V_BETRAG) << anteilText(b.Z_ANTEIL) << betragText(b.Z_BETRAG);
    w << b.BEMERKUNG << QString::number(b.STORNOSCHLUESSEL.value_or(0));
    zeilen << w.join(QLatin1Char('\t')) + QLatin1Char('\t');
  }
  QString fehler;
  if (!writeLines1252(arbeitsdateiPfad(dc), zeilen, &fehler)) throw std::runtime_error(fehler.toStdString());
  zusatzdatei::arbeitsdateiSchreiben(dc);
}

}  // namespace zv
