/*
 * Builds, packs and checks the companion file that carries a club's data beyond the backup file's
 * layout. `erstellen` collects club-wide tables and per-year tables into one JSON object. Rows
 * pointing at bookings get a booking fingerprint, and the object is bound to the backup by the
 * SHA-256 of the backup's bytes. `verpacken` then appends a checksum over that JSON as its last
 * member. `arbeitsdateiSchreiben` writes the companion of the working backup once that file
 * exists, and `kopieren` moves it beside the final backup. On reading, `lesen` hashes the backup
 * and hands both to `pruefen`, which scans the bytes before any parse, then checks format,
 * version, club, backup and values.
 */
#include "backup/Zusatzdatei.h"

#include "backup/Datensicherung.h"
#include "backup/Sicherungssatz.h"
#include "backup/Zusatzregeln.h"
#include "belege/Belege.h"
#include "haushalt/Haushaltssicherung.h"
#include "common/Dateischreiben.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace zv::zusatzdatei {

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// Lowercase hex, as `QByteArray::toHex` gives it; `istHex64` accepts only this form, so a SHA-256
// written here is always 64 such characters.
QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }

QJsonValue wertAus(const SQLite::Column& c) {
  if (c.isNull()) return QJsonValue::Null;
  if (c.isInteger()) return QJsonValue(double(c.getInt64()));
  if (c.isFloat()) return QJsonValue(c.getDouble());
  if (c.isBlob())
    return QJsonObject{{QStringLiteral("b64"), QString::fromLatin1(QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes()).toBase64())}};
  return QJsonValue(QString::fromStdString(c.getString()));
}

// Every column of the rows, by name.
QJsonArray zeilen(SQLite::Database& db, const QString& sql, const QVariantList& werte) {
  // Placeholders are numbered from 1 in list order. A `QString` binds as text and any other
  // variant binds as a 64-bit integer, so an `int` year binds as a number.
  SQLite::Statement q(db, s(sql));
  for (int i = 0; i < werte.size(); ++i) {
    if (werte[i].typeId() == QMetaType::QString) q.bind(i + 1, s(werte[i].toString()));
    else q.bind(i + 1, static_cast<int64_t>(werte[i].toLongLong()));
  }
  QJsonArray a;
  while (q.executeStep()) {
    QJsonObject o;
    // Each column name becomes the key of its value, so `SELECT *` carries every column, including
    // any the reader's rules do not name.
    for (int i = 0; i < q.getColumnCount(); ++i) o.insert(QString::fromUtf8(q.getColumnName(i)), wertAus(q.getColumn(i)));
    a.append(o);
  }
  return a;
}

// Rows that point at a booking carry its fingerprint: a restore gives every booking a new key.
QJsonArray mitAbdruck(QJsonArray a, const QString& spalte, const QHash<qint64, QString>& abdruecke) {
  // A row whose column is null or missing gets no `_buchung`. A key missing from `abdruecke` gets
  // an empty fingerprint, because `QHash::value` returns a default-constructed string.
  for (qsizetype i = 0; i < a.size(); ++i) {
    QJsonObject o = a[i].toObject();
    const QJsonValue k = o.value(spalte);
    if (k.isDouble()) o.insert(QStringLiteral("_buchung"), abdruecke.value(qint64(k.toDouble())));
    a[i] = o;
  }
  return a;
}

// The companion's working copy lies beside the working backup file, under the same base name.
QString arbeitspfad(const TForm_DataCon& dc) { return pfadZu(arbeitsdateiPfad(dc)); }

// Whether the club has anything the backup file cannot carry.
bool hatZusaetze(TForm_DataCon& dc) {
  // One statement with the club number bound once as ?1 and reused in every `EXISTS`; planning
  // data is asked separately through `haushalt::hatPlaene`.
  SQLite::Statement q(dc.db(),
                      "SELECT EXISTS (SELECT 1 FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ZW_BESTAETIGUNGEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ZW_STEUERDATEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ZW_KONTEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ZW_ZUORDNUNG WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_IMPORT_REGELN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_IMPORT_CSV WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_IMPORT_ZEILEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ST_RUECKLAGEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ST_GRENZEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ST_KONTEN WHERE VEREINSNUMMER = ?1) "
                      "OR EXISTS (SELECT 1 FROM QELZV_ST_MITTELVORTRAG WHERE VEREINSNUMMER = ?1)");
  q.bind(1, s(dc.StringAktVereinsNummer));
  q.executeStep();
  return q.getColumn(0).getInt() != 0 || haushalt::hatPlaene(dc);
}

// What a text scanner sees of JSON without parsing it: the longest text and the deepest nesting.
class Vorpruefung {
 public:
  // State is kept across calls, so a text, an escape or a nesting level split between two read
  // pieces is still counted as one. A backslash inside a text skips the next byte, so \" does not
  // end it. Brackets inside texts do not count towards the depth.
  QString weiter(QByteArrayView b) {
    for (const char c : b) {
      if (m_imText) {
        if (m_maskiert) m_maskiert = false;
        else if (c == '\\') m_maskiert = true;
        else if (c == '"') m_imText = false;
        // Counts the bytes between the quotes, escape bytes included, and resets at every opening
        // quote. The message shows the limit in whole MB: 28 MiB gives "28".
        if (m_imText && ++m_laenge > HoechsterText)
          return QStringLiteral("Sie enthält einen Text von mehr als %1 MB.").arg(HoechsterText / (1024 * 1024));
      } else if (c == '"') {
        m_imText = true;
        m_laenge = 0;
      } else if (c == '{' || c == '[') {
        // With `HoechsteTiefe` 16, the seventeenth open bracket refuses the file.
        if (++m_tiefe > HoechsteTiefe) return QStringLiteral("Sie ist beschädigt.");
      } else if (c == '}' || c == ']') {
        --m_tiefe;
      }
    }
    return {};
  }

 private:
  bool m_imText = false, m_maskiert = false;
  qint64 m_laenge = 0;
  int m_tiefe = 0;
};

// Exactly 64 characters from 0–9 and a–f; uppercase hex is refused.
bool istHex64(QByteArrayView h) {
  if (h.size() != 64) return false;
  for (const char c : h)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

QString pfadMitEndung(const QString& sicherung, const QString& endung) { return satz::pfadMitEndung(sicherung, endung); }
QString pfadZu(const QString& sicherung) { return satz::pfad(sicherung, satz::Teil::Zusatz); }
QString keineDateiGrund(const QString& pfad) { return satz::keineDateiGrund(pfad); }

// --- writing

QByteArray erstellen(TForm_DataCon& dc, const QList<int>& jahre, const QByteArray& sicherungsInhalt) {
  SQLite::Database& db = dc.db();
  const QString& v = dc.StringAktVereinsNummer;
  const QVariantList club{v};
  QJsonObject verein{
      {QStringLiteral("steuerdaten"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_ZW_STEUERDATEN WHERE VEREINSNUMMER = ?"), club)},
      {QStringLiteral("spender"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = ? ORDER BY NUMMER"), club)},
      {QStringLiteral("konten"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_ZW_KONTEN WHERE VEREINSNUMMER = ?"), club)},
      {QStringLiteral("importregeln"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_IMPORT_REGELN WHERE VEREINSNUMMER = ? ORDER BY SCHLUESSEL"), club)},
      {QStringLiteral("importkonten"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = ?"), club)},
      {QStringLiteral("importcsv"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_IMPORT_CSV WHERE VEREINSNUMMER = ?"), club)},
      // the tax view: limits corrected, marked accounts, reserves, opening carry-forward
      {QStringLiteral("steuergrenzen"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_ST_GRENZEN WHERE VEREINSNUMMER = ?"), club)},
      {QStringLiteral("steuerkonten"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_ST_KONTEN WHERE VEREINSNUMMER = ?"), club)},
      {QStringLiteral("ruecklagen"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_ST_RUECKLAGEN WHERE VEREINSNUMMER = ? ORDER BY NUMMER"), club)},
      {QStringLiteral("mittelvortrag"), zeilen(db, QStringLiteral("SELECT * FROM QELZV_ST_MITTELVORTRAG WHERE VEREINSNUMMER = ?"), club)}};
  {
    // The tax number belongs to the tax data, though it is kept in the club's master row.
    SQLite::Statement q(db, "SELECT STEUERNUMMER FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
    // Added under `SteuernummerFeld` only when the master row exists and its value is not null, so
    // a companion may lack the member.
    q.bind(1, s(v));
    if (q.executeStep() && !q.getColumn(0).isNull())
      verein.insert(SteuernummerFeld, QString::fromStdString(q.getColumn(0).getString()));
  }
  QJsonObject proJahr;
  for (int j : jahre) {
    QHash<qint64, QString> abdruecke;
    // Group keys end in "|l" or "|a". `chopped(2)` drops that suffix, so a live booking and an
    // archived one with the same data get the same fingerprint.
    const QHash<QString, QList<qint64>> g = buchungsgruppen(dc, j);
    for (auto it = g.begin(); it != g.end(); ++it)
      for (const qint64 k : it.value()) abdruecke.insert(k, it.key().chopped(2));
    const QVariantList vj{v, j};
    // Years are keyed by their decimal string, e.g. "2023", which is how the restore looks them
    // up.
    proJahr.insert(QString::number(j),
                   QJsonObject{
                       {QStringLiteral("zuordnungen"),
                        mitAbdruck(zeilen(db, QStringLiteral("SELECT * FROM QELZV_ZW_ZUORDNUNG WHERE VEREINSNUMMER = ? AND JAHR = ?"), vj),
                                   QStringLiteral("BUCHUNGSSCHLUESSEL"), abdruecke)},
                       {QStringLiteral("bestaetigungen"),
                        zeilen(db, QStringLiteral("SELECT * FROM QELZV_ZW_BESTAETIGUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY LAUFNUMMER"), vj)},
                       {QStringLiteral("posten"),
                        mitAbdruck(zeilen(db, QStringLiteral("SELECT p.* FROM QELZV_ZW_POSTEN p JOIN QELZV_ZW_BESTAETIGUNGEN r ON "
                                                             "r.SCHLUESSEL = p.BESTAETIGUNG WHERE r.VEREINSNUMMER = ? AND r.JAHR = ?"),
                                          vj),
                                   QStringLiteral("BUCHUNGSSCHLUESSEL"), abdruecke)},
                       {QStringLiteral("importzeilen"),
                        mitAbdruck(zeilen(db, QStringLiteral("SELECT * FROM QELZV_IMPORT_ZEILEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL"), vj),
                                   QStringLiteral("BUCHUNGSSCHLUESSEL"), abdruecke)},
                       {QStringLiteral("ruecklagenbewegungen"),
                        zeilen(db, QStringLiteral("SELECT * FROM QELZV_ST_BEWEGUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL"), vj)}});
    // The planning part is merged into the year's object afterwards; a member of the same name
    // would replace the one above.
    QJsonObject jd = proJahr.value(QString::number(j)).toObject();
    const QJsonObject plan = haushalt::sicherungsteil(dc, j);
    for (auto it = plan.begin(); it != plan.end(); ++it) jd.insert(it.key(), it.value());
    proJahr.insert(QString::number(j), jd);
  }
  // `sicherung` must equal the hex hash `lesen` computes over the backup file, so any change to
  // the backup's bytes unbinds the companion.
  const QJsonObject o{{QStringLiteral("format"), Formatname},
                      {QStringLiteral("version"), Version},
                      {QStringLiteral("verein"), v},
                      {QStringLiteral("sicherung"), hex(QCryptographicHash::hash(sicherungsInhalt, QCryptographicHash::Sha256))},
                      {QStringLiteral("vereinsdaten"), verein},
                      {QStringLiteral("jahre"), proJahr},
                      {BelegeFeld, belege::anzahlAnBuchungen(db, v)}};
  return verpacken(o);
}

QByteArray verpacken(const QJsonObject& inhalt) {
  const QByteArray json = QJsonDocument(inhalt).toJson(QJsonDocument::Compact);
  // Compact JSON of a non-empty object ends in '}'. It is cut off, the checksum member is
  // appended, and the object is closed again. For {"a":1} the result is {"a":1,"pruefsumme":"<64
  // hex>"}, with the hash taken over {"a":1}; the tail is always `PruefsummeLaenge` (81) bytes.
  return json.chopped(1) + PruefsummeAnfang + hex(QCryptographicHash::hash(json, QCryptographicHash::Sha256)).toLatin1() + "\"}";
}

void arbeitsdateiSchreiben(TForm_DataCon& dc) {
  // Removed first, so a club that now has nothing to carry leaves no companion from an earlier
  // run.
  arbeitsdateiEntfernen(dc);
  if (!hatZusaetze(dc)) return;  // a club without any travels in the backup alone
  QList<int> jahre;
  // Every year that has bookings for the club, newest first.
  SQLite::Statement q(dc.db(), "SELECT DISTINCT JAHR FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? ORDER BY JAHR DESC");
  q.bind(1, s(dc.StringAktVereinsNummer));
  while (q.executeStep()) jahre << q.getColumn(0).getInt();
  QFile f(arbeitsdateiPfad(dc));
  // The whole working backup is read here, because its hash binds the companion to it.
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Die Sicherungsdatei konnte nicht gelesen werden.");
  const QByteArray inhalt = erstellen(dc, jahre, f.readAll());
  QString fehler;
  if (!dateiErsetzen(arbeitspfad(dc), inhalt, &fehler)) throw std::runtime_error(fehler.toStdString());
}

void arbeitsdateiEntfernen(TForm_DataCon& dc) { QFile::remove(arbeitspfad(dc)); }

bool kopieren(TForm_DataCon& dc, const QString& ziel) {
  const QString quelle = arbeitspfad(dc);
  // An empty target only discards the working copy and reports failure.
  if (ziel.isEmpty()) {  // the backup itself failed
    QFile::remove(quelle);
    return false;
  }
  const QString nach = pfadZu(ziel);
  QFile f(quelle);
  // Without a working copy there is nothing to carry, and the call still succeeds.
  if (!f.exists()) {
    // Nothing to carry: a companion of an earlier backup under this name would no longer fit it.
    veralteteDateiEntfernen(nach, schreibschutz(dc));
    return true;
  }
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray inhalt = f.readAll();
  f.close();
  // The working copy is removed before the write; the result is that of `dateiErsetzen`.
  QFile::remove(quelle);
  return dateiErsetzen(nach, inhalt, nullptr, schreibschutz(dc));
}

// --- reading

Pruefung pruefen(QIODevice& datei, const QString& verein, const QString& sicherungsHash, const QSet<qint64>& konten) {
  Pruefung p;
  // Records the cause and returns a copy of `p`, so every refusal is a `Pruefung` with only
  // `fehler` set.
  auto nein = [&](const QString& warum) {
    p.fehler = warum;
    return p;
  };
  const QString beschaedigt = QStringLiteral("Sie ist beschädigt.");
  const qint64 n = datei.size();
  // Sizes are shown in whole MB by integer division; the limit shows as 256.
  if (n > HoechsteGroesse)
    return nein(QStringLiteral("Sie ist mit %1 MB zu groß (höchstens %2 MB).").arg(n / (1024 * 1024)).arg(HoechsteGroesse / (1024 * 1024)));
  // The checksum stands last, in a form of fixed length.
  QByteArray soll;
  // A trailer counts only when it has the exact form `verpacken` writes. Otherwise `soll` stays
  // empty and the whole file is read as a version without a checksum. A file of 81 bytes or fewer
  // never has one.
  if (n > PruefsummeLaenge && datei.seek(n - PruefsummeLaenge)) {
    const QByteArray ende = datei.read(PruefsummeLaenge);
    if (ende.startsWith(PruefsummeAnfang) && ende.endsWith("\"}") && istHex64(QByteArrayView(ende).sliced(15, 64)))
      soll = ende.mid(15, 64);
  }
  const qint64 koerper = soll.isEmpty() ? n : n - PruefsummeLaenge;
  // One pass over the bytes before anything is parsed: the checksum, the texts' lengths, the depth.
  if (!datei.seek(0)) return nein(QStringLiteral("Sie kann nicht gelesen werden."));
  QCryptographicHash h(QCryptographicHash::Sha256);
  Vorpruefung vor;
  // The body is read in pieces of at most 1 MiB; the same bytes feed the hash and the scan, so
  // nothing is held whole yet. A piece that comes back empty before the end means a failed read.
  for (qint64 gelesen = 0; gelesen < koerper;) {
    const QByteArray stueck = datei.read(std::min<qint64>(1 << 20, koerper - gelesen));
    if (stueck.isEmpty()) return nein(QStringLiteral("Sie kann nicht gelesen werden."));
    gelesen += stueck.size();
    h.addData(stueck);
    if (const QString f = vor.weiter(stueck); !f.isEmpty()) return nein(f);
  }
  if (!soll.isEmpty()) {
    // The body ends where `verpacken` cut off the closing '}'; adding it back reproduces the exact
    // bytes that were hashed.
    h.addData(QByteArrayView("}"));
    if (h.result().toHex() != soll)
      return nein(QStringLiteral("Ihre Prüfsumme stimmt nicht: Sie wurde nach der Sicherung verändert oder ist beschädigt."));
  }
  if (!datei.seek(0)) return nein(QStringLiteral("Sie kann nicht gelesen werden."));
  QByteArray daten = datei.read(koerper);
  // The second read plus '}' yields the JSON as it was before the checksum member was appended, so
  // the parse never sees that member.
  if (!soll.isEmpty()) daten += '}';
  QJsonParseError pe;
  const QJsonDocument d = QJsonDocument::fromJson(daten, &pe);
  daten.clear();
  if (pe.error != QJsonParseError::NoError || !d.isObject()) return nein(beschaedigt);
  const QJsonObject o = d.object();
  if (o.value(QStringLiteral("format")).toString() != Formatname) return nein(QStringLiteral("Sie ist keine Zusatzdatei des QEL Belvoro."));
  const QJsonValue version = o.value(QStringLiteral("version"));
  // The version must be a whole number: 2.5 or "2" is refused as damaged.
  if (!version.isDouble() || version.toDouble() != double(version.toInt())) return nein(beschaedigt);
  if (version.toInt() > Version) return nein(QStringLiteral("Sie stammt aus einer neueren Version des Programms."));
  // Only the first version goes without its checksum; a damaged checksum does not make one.
  if (soll.isEmpty() ? version.toInt() != ErsteVersion || o.contains(QStringLiteral("pruefsumme")) : version.toInt() != Version)
    return nein(QStringLiteral("Ihre Prüfsumme fehlt oder ist beschädigt."));
  if (o.value(QStringLiteral("verein")).toString() != verein) return nein(QStringLiteral("Sie gehört zu einem anderen Verein."));
  if (o.value(QStringLiteral("sicherung")).toString() != sicherungsHash)
    return nein(QStringLiteral("Sie gehört nicht zu dieser Sicherungsdatei (die Sicherung wurde verändert oder die "
                               "Zusatzdatei stammt von einer anderen Sicherung)."));
  if (!o.value(QStringLiteral("vereinsdaten")).isObject() || !o.value(QStringLiteral("jahre")).isObject())
    return nein(QStringLiteral("Sie ist unvollständig."));
  // Value rules come last; an empty `konten` leaves account numbers unchecked.
  if (const QString f = werteFehler(o, konten); !f.isEmpty()) return nein(f);
  p.inhalt = o;
  return p;
}

Gelesen lesen(TForm_DataCon& dc, const QString& sicherung, const QSet<qint64>& konten) {
  Gelesen g;
  g.pfad = pfadZu(sicherung);
  const QFileInfo info(g.pfad);
  // Neither a file nor a link: no companion, no error. A link whose target is missing still counts
  // as present, so it is refused below rather than silently skipped.
  if (!info.exists() && !info.isSymLink()) return g;
  g.vorhanden = true;
  auto abgelehnt = [&](const QString& warum) {
    g.fehler = QStringLiteral("Die Zusatzdatei „%1“ zur Sicherung kann nicht verwendet werden: %2\r\rEs wurden keine Daten "
                              "verändert. Wenn Sie nur die Buchungen des Jahres zurückladen wollen, verschieben Sie die "
                              "Zusatzdatei in einen anderen Ordner und laden Sie das Jahr erneut.")
                   .arg(QDir::toNativeSeparators(g.pfad), warum);
    return g;
  };
  // A non-empty reason from `keineDateiGrund` refuses the path before it is opened.
  if (const QString grund = keineDateiGrund(g.pfad); !grund.isEmpty()) return abgelehnt(grund);
  QFile f(g.pfad);
  if (!f.open(QIODevice::ReadOnly)) return abgelehnt(QStringLiteral("Sie kann nicht gelesen werden."));
  QFile b(sicherung);
  QCryptographicHash h(QCryptographicHash::Sha256);
  // The backup is hashed straight from the device; `addData` returns false when reading it fails.
  if (!b.open(QIODevice::ReadOnly) || !h.addData(&b)) return abgelehnt(QStringLiteral("Die Sicherungsdatei kann nicht gelesen werden."));
  Pruefung p = pruefen(f, dc.StringAktVereinsNummer, hex(h.result()), konten);
  if (!p.fehler.isEmpty()) return abgelehnt(p.fehler);
  g.inhalt = std::move(p.inhalt);
  return g;
}

}  // namespace zv::zusatzdatei
