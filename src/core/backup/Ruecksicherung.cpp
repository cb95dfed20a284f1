// Restoring one year of a backup set: the backup file's chart, bookings and change log, and
// the companions' rows of that year, all checked before the one transaction that writes them.
#include "backup/Belegdatei.h"
#include "data/Anweisungen.h"
#include "backup/Datensicherung.h"
#include "backup/Sicherungsleser.h"
#include "backup/Sicherungssatz.h"
#include "backup/Zusatzdatei.h"
#include "common/Codec1252.h"
#include "common/Formate.h"
#include "data/Jahresstand.h"
#include "data/Schema.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Umbuchungspaare.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QHash>
#include <QSet>
#include <atomic>
#include <exception>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zv {

using namespace sicherung;

namespace {

QString text(const SQLite::Column& c) { return c.isNull() ? QString() : QString::fromStdString(c.getString()); }

void beschaedigt(TForm_DataCon& dc, const QString& datei, const Lesefehler& e) {
  dc.meldungen().info(QStringLiteral("Die Sicherungsdatei \"%1\" ist beschädigt und kann nicht geladen werden.\r\r%2"
                                     "\r\rEs wurden keine Daten verändert.")
                          .arg(QDir::toNativeSeparators(datei), QString::fromUtf8(e.what())));
}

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



// Decodes the booking lines (many of them on a thread of its own) in file order, each row with its new
// key; until all are read, the rows of a reversal pair point at the first of them.
// Transfer halves on days without halves in other years are paired as they come, exactly as
// the repair pairs them (each half, in key order, pairs with the first earlier half still
// waiting for its look); the others point at the first half sharing their stored link and
// are paired after the writing.
class Buchungsleser {
 public:
  Buchungsleser(const Rohzeilen& zeilen, const QList<int>& nummern, const Vereinsschluessel& schluessel,
                const QString& verein, int jahr, qint64 ersterSchluessel, const QSet<QString>& andereTage) {
    // A few rows are read before the writing starts: starting a thread costs more than they do.
    if (nummern.size() < FadenAb) {
      lesen(std::stop_token(), zeilen, nummern, schluessel, verein, jahr, ersterSchluessel, andereTage);
      return;
    }
    m_faden = std::jthread([=, this, &zeilen](std::stop_token halt) {
      lesen(halt, zeilen, nummern, schluessel, verein, jahr, ersterSchluessel, andereTage);
    });
  }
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
    // Prepared only for a link to change: the statement carries the bookings' triggers.
    std::optional<Anweisung> q;
    for (BuchungZeile& b : m_zeilen) {
      if (!b.STORNOSCHLUESSEL) continue;
      const qint64 ziel = m_zeilen[archiviert.at(*b.STORNOSCHLUESSEL)].SCHLUESSEL;
      if (ziel == *b.STORNOSCHLUESSEL) continue;
      b.STORNOSCHLUESSEL = ziel;
      if (!q) q.emplace(db, "UPDATE QELZV_BUCHUNGEN SET STORNOSCHLUESSEL = ? WHERE SCHLUESSEL = ?");
      SQLite::Statement& u = **q;
      u.reset();
      u.bind(1, static_cast<int64_t>(ziel));
      u.bind(2, static_cast<int64_t>(b.SCHLUESSEL));
      u.exec();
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
  std::jthread m_faden;  // last: it ends before what it uses goes
  static constexpr qsizetype FadenAb = 256;
};

// Every account number the club's charts know: those of every year in the backup and in the database.
QSet<qint64> bekannteKonten(TForm_DataCon& dc, const Rohzeilen& zeilen, int stamm) {
  QSet<qint64> konten;
  const QByteArray kopf = toCp1252(Kontenplan);
  const QByteArray ende = toCp1252(Kontenplan + Ende);
  int i = stamm + 2;
  while (i < zeilen.size() && !zeilen[i].startsWith(kopf)) ++i;
  for (; i < zeilen.size() && zeilen[i] != ende; ++i) {
    if (zeilen[i].startsWith(kopf)) continue;
    // Only the first field is decoded; a line without a separator has none.
    const QByteArrayView zeile = zeilen[i];
    const qsizetype trenner = zeile.indexOf(Trenner.toLatin1());
    const QString erstes = trenner < 0 ? QString() : fromCp1252(zeile.first(trenner).toByteArray());
    bool ok = false;
    const qint64 k = Entschluessel(erstes, dc.StringAktVereinsNummer).text.toLongLong(&ok);
    if (ok) konten.insert(k);
  }
  Anweisung qAnw(dc.db(), "SELECT DISTINCT KONTONUMMER FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ?");
  SQLite::Statement& q = *qAnw;
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  while (q.executeStep()) konten.insert(q.getColumn(0).getInt64());
  return konten;
}

// The years the backup's header lists.
QList<int> jahreDerSicherung(const Rohzeilen& zeilen, int stamm) {
  QList<int> jahre;
  for (int i = 4; i < stamm; ++i) jahre << zeilen.text(i).toInt();
  return jahre;
}

// The result of a restore, part by part: a success only when every part the set had came back.
QString ergebnis(TForm_DataCon& dc, const QString& datei, int jahr, const zusatzdatei::Gelesen& zusatz,
                 const belegdatei::Gelesen& belege) {
  QList<satz::Teil> genutzt{satz::Teil::Sicherung};
  if (zusatz.vorhanden) genutzt << satz::Teil::Zusatz;
  if (belege.vorhanden) genutzt << satz::Teil::Belege;
  QStringList fehlt;
  if (!zusatz.vorhanden && (belege.mitZusatzdatei || zusatzdatei::hatZusaetzeImProgramm(dc, jahr)))
    fehlt << QStringLiteral(
                 "Neben der Sicherungsdatei liegt keine Zusatzdatei „%1“. Nicht zurückgeladen wurden deshalb: die Spender "
                 "und Steuerdaten für Zuwendungsbestätigungen, das Verzeichnis der ausgestellten Bestätigungen mit ihren "
                 "Kopien, die Spenderzuordnungen aus der Sicherung sowie die Regeln und IBAN-Verknüpfungen des "
                 "Kontoauszugsimports. Der bisherige Stand im Programm bleibt erhalten; es wurde nichts davon gelöscht. "
                 "Bestätigungen und Zuordnungen wurden den zurückgeladenen Buchungen wieder zugeordnet, wo Konto, Beleg, "
                 "Datum und Betrag übereinstimmen; die übrigen zeigt das Fenster „Zuwendungen“ als auffällig.")
                 .arg(QDir::toNativeSeparators(zusatzdatei::pfadZu(datei)));
  // The companion says whether the set had receipts; without one (or from the first release)
  // receipts in the program or in the restored change log suggest so.
  const QJsonValue belegeImSatz = zusatz.vorhanden ? zusatz.inhalt.value(zusatzdatei::BelegeFeld) : QJsonValue();
  const bool belegeErwartet =
      belegeImSatz.isDouble() ? belegeImSatz.toDouble() > 0 : belegdatei::hatBelegeImProgramm(dc, jahr);
  if (!belege.vorhanden && belegeErwartet)
    fehlt << QStringLiteral(
                 "Neben der Sicherungsdatei liegt keine Belegdatei „%1“. Die an Buchungen angehängten Belege des Jahres %2 "
                 "konnten deshalb nicht aus der Sicherung zurückgeladen werden. Die Belege, die im Programm gespeichert "
                 "sind, bleiben erhalten; es wurde keiner gelöscht. Sie wurden den zurückgeladenen Buchungen wieder "
                 "zugeordnet, wo Konto, Beleg, Datum und Betrag übereinstimmen.")
                 .arg(QDir::toNativeSeparators(belegdatei::pfadZu(datei)))
                 .arg(jahr);
  if (fehlt.isEmpty()) {
    const QString erfolg = QStringLiteral("Das Buchungsjahr %1 wurde erfolgreich zurückgeladen.").arg(jahr);
    if (genutzt.size() == 1) return erfolg;
    return erfolg + QStringLiteral("\r\r") + satz::dateienText(datei, genutzt);
  }
  return QStringLiteral("Das Buchungsjahr %1 wurde zurückgeladen, aber nicht vollständig.\r\r").arg(jahr) +
         fehlt.join(QStringLiteral("\r\r")) +
         QStringLiteral("\r\rWenn Sie die fehlende Datei noch haben, legen Sie sie neben die Sicherungsdatei und laden Sie "
                        "das Jahr erneut.\r\r") +
         satz::dateienText(datei, genutzt);
}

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
    Anweisung qAnw(dc.db(), "SELECT VEREINSNUMMER FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
    SQLite::Statement& q = *qAnw;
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
  QString steuernummer;  // of the club line, for a companion that does not carry its own
  try {
    // The club's master data are not restored, but a damaged club line is a damaged file.
    Leser vereinszeile(zeilen, stamm + 1, FelderVerein, QStringLiteral("Vereinszeile"), schluessel);
    for (int i = 1; i < 17; ++i) vereinszeile.text();
    steuernummer = vereinszeile.text();
    for (int nr : abschnitt(zeilen, stamm + 2, Kontenplan, jahr)) {
      Leser l(zeilen, nr, FelderKonto, QStringLiteral("Kontenplanzeile"), schluessel);
      KontoZeile k;
      k.VEREINSNUMMER = verein;
      k.JAHR = jahr;
      k.KONTONUMMER = static_cast<int>(l.zahl());
      k.KONTENBEZEICHNUNG = l.pflichttext();
      k.VEREINSBEREICH_LANG = l.text();
      k.VEREINSBEREICH_KURZ = l.pflichttext();
      k.ANZAHL_BEREICHE = l.pflichttext();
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

  // The set: every companion checked whole (presence, hashes, every value) before anything changes.
  const zusatzdatei::Gelesen zusatz = zusatzdatei::lesen(dc, StringLadeFileUebergabe, bekannteKonten(dc, zeilen, stamm));
  const belegdatei::Gelesen belege = belegdatei::lesen(dc, StringLadeFileUebergabe, jahreDerSicherung(zeilen, stamm));
  QString satzfehler = !zusatz.fehler.isEmpty() ? zusatz.fehler : belege.fehler;
  if (satzfehler.isEmpty() && belege.vorhanden) satzfehler = belegdatei::inhaltePruefen(belege, jahr);
  if (!satzfehler.isEmpty()) {
    try {
      restGelesen();
    } catch (const Lesefehler& e) {
      beschaedigt(dc, StringLadeFileUebergabe, e);
      return false;
    }
    dc.meldungen().info(satzfehler);
    return false;
  }
  const qint64 kontenSchluessel = dc.IntegerSchluesselKONTENPLAN_LIVE;
  const qint64 protokollSchluessel = dc.IntegerSchluesselAUDITLOG;
  auto schluesselZurueck = [&] {
    dc.IntegerSchluesselKONTENPLAN_LIVE = kontenSchluessel;
    dc.IntegerSchluesselBuchungen = ersterSchluessel;
    dc.IntegerSchluesselAUDITLOG = protokollSchluessel;
  };
  // What was being written, for a message when the database refuses it.
  QString schritt = QStringLiteral("des Kontenplans");
  try {
    SQLite::Database& db = dc.db();
    Transaktion t(db);
    const zusatzdatei::Vorher vorher = zusatzdatei::merken(dc, jahr);
    jahresstand::Sammelaenderung sammel(db, verein, jahr);
    // When the year is most of the bookings, and they are many, their indexes are built again
    // after the rows are written: one sorted pass each instead of a look-up per row. For a few
    // rows the two schema changes (and the schema read again after a refused restore) cost more.
    qint64 alle = 0, alt = 0;
    {
      // Both counted on an index: the whole table without looking at a row, the year by its range.
      Anweisung qAnw(db, "SELECT (SELECT count(*) FROM QELZV_BUCHUNGEN), (SELECT count(*) FROM QELZV_BUCHUNGEN "
                              "WHERE VEREINSNUMMER = ? AND JAHR = ?)");
      SQLite::Statement& q = *qAnw;
      q.bind(1, verein.toStdString());
      q.bind(2, jahr);
      q.executeStep();
      alle = q.getColumn(0).getInt64();
      alt = q.getColumn(1).getInt64();
    }
    const qint64 neu = buchungszeilen.size();
    // Transfer halves pair within their club and day: the days of the year's halves before
    // and after that other years share are those left to pair after the writing.
    Anweisung umbuchungstageAnw(db, "SELECT DISTINCT coalesce(DATUM, '') FROM QELZV_BUCHUNGEN WHERE "
                                         "VEREINSNUMMER = ? AND JAHR = ? AND GEGENKONTONUMMER < 200");
    SQLite::Statement& umbuchungstage = *umbuchungstageAnw;
    umbuchungstage.bind(1, verein.toStdString());
    umbuchungstage.bind(2, jahr);
    QStringList tage;
    auto tageMerken = [&] {
      while (umbuchungstage.executeStep()) tage << QString::fromStdString(umbuchungstage.getColumn(0).getString());
      umbuchungstage.reset();
    };
    tageMerken();
    constexpr qint64 NeubauAb = 1000;
    const QStringList indizes = alt + neu >= NeubauAb && (alt + neu) * 3 >= (alle - alt + neu) * 2
                                    ? schema::buchungsindizesBeiseite(db)
                                    : QStringList();
    // Bookings that are all of the year are emptied whole: SQLite then drops their pages at once.
    // A year without bookings has none to delete: a statement on the bookings carries their
    // triggers, and preparing it costs more than a small restore.
    if (alt > 0 && alt == alle) db.exec("DELETE FROM QELZV_BUCHUNGEN");
    std::vector<const char*> loeschen{"DELETE FROM QELZV_KONTENPLAN_LIVE WHERE JAHR = ? AND VEREINSNUMMER = ?",
                                      "DELETE FROM QELZV_AUDITLOG WHERE JAHR = ? AND VEREINNUMMER = ?"};
    if (alt > 0 && alt < alle) loeschen.push_back("DELETE FROM QELZV_BUCHUNGEN WHERE JAHR = ? AND VEREINSNUMMER = ?");
    for (const char* sql : loeschen) {
      Anweisung qAnw(db, sql);
      SQLite::Statement& q = *qAnw;
      q.bind(1, jahr);
      q.bind(2, verein.toStdString());
      q.exec();
    }
    for (KontoZeile& k : konten) k.SCHLUESSEL = dc.IntegerSchluesselKONTENPLAN_LIVE++;
    tabellen::einfuegen(db, std::span<const KontoZeile>(konten.constData(), size_t(konten.size())));
    schritt = QStringLiteral("der Buchungen");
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
    schritt = QStringLiteral("des Änderungsprotokolls");
    for (AuditZeile& a : protokoll) a.SCHLUESSEL = dc.IntegerSchluesselAUDITLOG++;
    tabellen::einfuegen(db, std::span<const AuditZeile>(protokoll.constData(), size_t(protokoll.size())));
    schritt = QStringLiteral("der Zuwendungsdaten aus der Zusatzdatei");
    zusatzdatei::einspielen(dc, jahr, vorher, zusatz.vorhanden ? std::optional(zusatz.inhalt) : std::nullopt, steuernummer);
    schritt = QStringLiteral("der Belege aus der Belegdatei");
    belegdatei::einspielen(dc, jahr, belege);
    t.commit();
  } catch (const Lesefehler& e) {
    schluesselZurueck();
    beschaedigt(dc, StringLadeFileUebergabe, e);
    return false;
  } catch (const std::exception& e) {
    schluesselZurueck();
    try {
      restGelesen();  // damage in the file is the first thing to say
    } catch (const Lesefehler& l) {
      beschaedigt(dc, StringLadeFileUebergabe, l);
      return false;
    } catch (const std::exception&) {
      // the failure below is said instead
    }
    QString warum;
    if (const auto* s = dynamic_cast<const satz::Satzfehler*>(&e)) {
      dc.meldungen().info(s->meldung);
      return false;
    }
    if (dynamic_cast<const SQLite::Exception*>(&e)) {
      // The database's own words help no treasurer; they go to the log.
      qWarning("Zurückladen: %s", e.what());
      warum = QStringLiteral("Beim Schreiben %1 in die Datenbank ist ein Fehler aufgetreten.").arg(schritt);
    } else {
      warum = QString::fromUtf8(e.what());
    }
    dc.meldungen().info(QStringLiteral("Das Buchungsjahr %1 konnte nicht zurückgeladen werden: %2\r\rEs wurden keine "
                                       "Daten verändert.")
                            .arg(jahr)
                            .arg(warum));
    return false;
  }
  dc.meldungen().info(ergebnis(dc, StringLadeFileUebergabe, jahr, zusatz, belege));
  return true;
}

}  // namespace zv
