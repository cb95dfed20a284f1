// The backup set's laws (docs/sicherung-gesetze.md) after every step of seeded random
// sequences of ordinary work: bookings, donations, receipts of the register, attached files,
// import rules, a new year, backups, and restores of whole, damaged and incomplete sets, again
// and into a fresh data folder.
#include "Belegmuster.h"
#include "Zuwendungsfixture.h"
#include "backup/Datensicherung.h"
#include "backup/Sicherungssatz.h"
#include "belege/Belege.h"
#include "clubs/Jahre.h"
#include "common/Codec1252.h"
#include "import/Kontoauszugimport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QSet>
#include <QtTest>
#include <random>

using namespace zv;
using namespace zv::test;

namespace {

const QString V = QStringLiteral("4711");

// Every row a query gives, as text, columns whose name holds a key left out (a restore gives
// new keys), sorted.
QStringList zeilen(SQLite::Database& db, const QString& sql) {
  // Each row becomes one text of its kept columns joined by '|'; a column is dropped whenever its
  // name contains SCHLUESSEL, which is why the booking query below gives its key relations the
  // aliases LEBEND and ARCHIV.
  SQLite::Statement q(db, sql.toStdString());
  QStringList l;
  while (q.executeStep()) {
    QStringList z;
    for (int i = 0; i < q.getColumnCount(); ++i) {
      if (QString::fromUtf8(q.getColumnName(i)).contains(QLatin1String("SCHLUESSEL"))) continue;
      const SQLite::Column c = q.getColumn(i);
      // NULL is written as ∅ so it stays distinct from an empty text: a NULL remark gives "…|∅|…",
      // while an empty one gives "…||…".
      z << (c.isNull() ? QStringLiteral("∅") : QString::fromStdString(c.getString()));
    }
    l << z.join(QLatin1Char('|'));
  }
  // Sorting makes the comparison independent of row order, which a restore can change because it
  // hands out new keys.
  l.sort();
  return l;
}

// What a restore of year 2024 (and nothing else) must bring back, as one text per part.
QMap<QString, QString> stand(TForm_DataCon& dc, const QString& jahre = QStringLiteral("2024")) {
  SQLite::Database& db = dc.db();
  QMap<QString, QString> s;
  auto teil = [&](const QString& name, const QString& sql) { s.insert(name, zeilen(db, sql).join(QLatin1Char('\n'))); };
  // LEBEND is 1 for a live booking. ARCHIV is 1 when a row points to itself and ∅ when there is no
  // cancel key, so cancellations are compared as flags rather than as key values.
  teil(QStringLiteral("Buchungen"),
       QStringLiteral("SELECT JAHR, FINANZKONTONUMMER, GEGENKONTONUMMER, BELEGNUMMER, DATUM, BETRAG, BEMERKUNG, I_ANTEIL, "
                      "W_ANTEIL, STORNOSCHLUESSEL IS NULL AS LEBEND, STORNOSCHLUESSEL = SCHLUESSEL AS ARCHIV, FESTGESCHRIEBEN_VON "
                      "FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '4711' AND JAHR IN (%1)")
           .arg(jahre));
  // Each receipt is named by its booking's year, number, date and amount through the join, not by
  // its own or the booking's key.
  teil(QStringLiteral("Belege"),
       QStringLiteral("SELECT b.JAHR, b.BELEGNUMMER, b.DATUM, b.BETRAG, b.STORNOSCHLUESSEL IS NULL, l.DATEINAME, l.DATEITYP, l.HASH, "
                      "l.ANGELEGT_VON FROM QELZV_BELEGE l JOIN QELZV_BUCHUNGEN b ON b.SCHLUESSEL = l.BUCHUNGSSCHLUESSEL "
                      "WHERE l.VEREINSNUMMER = '4711' AND l.JAHR IN (%1)")
           .arg(jahre));
  // SELECT * also reads key columns, which `zeilen` drops by their names.
  teil(QStringLiteral("Spender"), QStringLiteral("SELECT * FROM QELZV_ZW_SPENDER WHERE VEREINSNUMMER = '4711'"));
  teil(QStringLiteral("Steuerdaten"), QStringLiteral("SELECT * FROM QELZV_ZW_STEUERDATEN WHERE VEREINSNUMMER = '4711'"));
  teil(QStringLiteral("Spendenkonten"), QStringLiteral("SELECT * FROM QELZV_ZW_KONTEN WHERE VEREINSNUMMER = '4711'"));
  teil(QStringLiteral("Importregeln"), QStringLiteral("SELECT * FROM QELZV_IMPORT_REGELN WHERE VEREINSNUMMER = '4711'"));
  teil(QStringLiteral("IBAN"), QStringLiteral("SELECT * FROM QELZV_IMPORT_KONTEN WHERE VEREINSNUMMER = '4711'"));
  s.insert(QStringLiteral("Steuernummer"), zuwendungen::steuerdatenLesen(dc, V).steuernummer);
  s.insert(QStringLiteral("Verzeichnis"), registerAbdruck(dc, V, 2024));
  QStringList z;
  // Each donation booking becomes one line of number, ISO date, raw amount, status text and donor
  // name.
  for (const zuwendungen::Zuwendungsbuchung& b : zuwendungen::zuwendungsbuchungen(dc, V, 2024))
    z << QStringLiteral("%1|%2|%3|%4|%5").arg(b.beleg).arg(b.datum.toString(Qt::ISODate)).arg(b.betrag.roh()).arg(b.statusText(), b.spenderName);
  z.sort();
  s.insert(QStringLiteral("Zuordnungen"), z.join(QLatin1Char('\n')));
  return s;
}

// The first part in which two states differ, with both texts.
QString unterschied(const QMap<QString, QString>& soll, const QMap<QString, QString>& ist) {
  // Only the parts of `soll` are walked, in the map's key order. A part missing from `ist` reads
  // as an empty text, and a part only in `ist` is never reported.
  for (auto it = soll.begin(); it != soll.end(); ++it)
    if (ist.value(it.key()) != it.value())
      return QStringLiteral("%1 weicht ab:\n%2\n--- statt ---\n%3").arg(it.key(), ist.value(it.key()), it.value());
  // An empty result means every part of `soll` matched.
  return {};
}

// The whole database, every table and row: to show that a refused restore changed nothing.
QByteArray allesHash(SQLite::Database& db) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  QStringList tabellen;
  {
    // Table names come sorted, so the hash does not depend on the order of the schema.
    SQLite::Statement q(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    while (q.executeStep()) tabellen << QString::fromStdString(q.getColumn(0).getString());
  }
  for (const QString& t : tabellen) {
    h.addData(t.toUtf8());
    // Rows are ordered by their first column, so two reads of the same data feed the hash in the
    // same order.
    SQLite::Statement q(db, ("SELECT * FROM \"" + t + "\" ORDER BY 1").toStdString());
    while (q.executeStep())
      for (int i = 0; i < q.getColumnCount(); ++i) {
        const SQLite::Column c = q.getColumn(i);
        // The prefix bytes keep NULL apart from an empty value, and every value is hashed as its
        // raw bytes whatever its type.
        h.addData(c.isNull() ? QByteArray("\x01∅") : QByteArray("\x02") + QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes()));
      }
  }
  return h.result();
}

// Every file of a set (backup first) with its bytes.
QMap<QString, QByteArray> satzdateien(const QString& pfad) {
  QMap<QString, QByteArray> m;
  // Keys are file paths: the backup part sits under `pfad` itself and every other part under
  // satz::pfad. Only parts that exist on disk are read.
  for (satz::Teil t : satz::vorhandeneTeile(pfad)) m.insert(t == satz::Teil::Sicherung ? pfad : satz::pfad(pfad, t), dateiinhalt(t == satz::Teil::Sicherung ? pfad : satz::pfad(pfad, t)));
  return m;
}

// One seeded run: its own environment and donation club with year 2024, the sets it has written so
// far, and counters of accepted and refused restores.
class Satzlauf {
 public:
  explicit Satzlauf(unsigned seed) : m_zufall(seed) {
    m_dc = &m_u.gestartet();
    // spendenverein sets up the club; its two donors are the only ones steps assign or confirm.
    m_v = spendenverein(*m_dc);
    m_spender = {m_v.mueller, m_v.schmidt};
    vereinsjahr(*m_dc, V, 2024);
  }

  // Runs `schritte` steps; the first broken law as German text, else empty.
  QString laufen(int schritte) {
    // Any exception ends the run, whether it is a broken law thrown by `verletzt` or an error from
    // program code. The step number and step label go into the text; the label stays empty if the
    // step threw before returning.
    for (int i = 0; i < schritte; ++i) {
      QString was;
      try {
        was = schritt();
        // The standing laws are checked after every step, whatever the step was.
        if (QString f = immer(); !f.isEmpty()) throw std::runtime_error(f.toStdString());
      } catch (const std::exception& e) {
        return QStringLiteral("Schritt %1 (%2): %3").arg(i).arg(was, QString::fromUtf8(e.what()));
      }
    }
    return {};
  }
  // These counters are read by the test to show that the sequence actually reached restores.
  int rueckgesichert() const { return m_rueckgesichert; }
  int abgelehnt() const { return m_abgelehnt; }

 private:
  // A set remembers the 2024 state it was made of and the bytes of its files at that moment.
  struct Satz {
    QString pfad;
    QMap<QString, QString> stand;  // of 2024 when it was written
    QMap<QString, QByteArray> dateien;
  };

  Umgebung m_u;
  TForm_DataCon* m_dc = nullptr;
  Spendenverein m_v;
  // Every choice of the run is drawn from this generator, so the same seed repeats the same
  // choices.
  std::mt19937 m_zufall;
  QList<qint64> m_spender;
  QList<Satz> m_saetze;
  // m_beleg starts at 100 and gives each new booking the next number. m_nr only keeps generated
  // contents and keywords distinct.
  int m_beleg = 100, m_nr = 0, m_rueckgesichert = 0, m_abgelehnt = 0;
  bool m_unveraendert = false;  // nothing changed since the newest set was written
  bool m_neuesJahr = false;

  // Gives 0 … n-1 with equal chance; n must be at least 1, so callers check for empty lists first.
  int wuerfel(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_zufall); }
  template <class T>
  const T& eines(const QList<T>& l) { return l[wuerfel(int(l.size()))]; }
  // Thrown as an exception, so a breach deep in a step unwinds straight to `laufen`.
  [[noreturn]] static void verletzt(const QString& gesetz) { throw std::runtime_error(gesetz.toStdString()); }

  // Empty when nothing has been reported yet.
  QString letzteMeldung() const { return m_u.meldungen.texte.isEmpty() ? QString() : m_u.meldungen.texte.last(); }
  // `bedingung` is spliced into the SQL as it stands. Only live 2024 bookings whose counter
  // account is not 999 are returned, ordered by key so a seed picks the same row.
  QList<qint64> lebend(const char* bedingung = "1") {
    QList<qint64> l;
    SQLite::Statement q(m_dc->db(), QStringLiteral("SELECT SCHLUESSEL FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = '4711' AND "
                                                   "JAHR = 2024 AND STORNOSCHLUESSEL IS NULL AND GEGENKONTONUMMER <> 999 AND %1 "
                                                   "ORDER BY SCHLUESSEL")
                                        .arg(QString::fromLatin1(bedingung))
                                        .toStdString());
    while (q.executeStep()) l << q.getColumn(0).getInt64();
    return l;
  }
  // Whole part 1–900 and cents 10–99, always two cent digits: draws 41 and 7 give "42,17".
  QString betrag() { return QString::number(1 + wuerfel(900)) + QLatin1Char(',') + QString::number(10 + wuerfel(90)); }
  // 2024 has 366 days, so an offset of 0–365 stays inside the year; offset 59 gives 29.02.2024.
  QString datum() { return QDate(2024, 1, 1).addDays(wuerfel(366)).toString(QStringLiteral("dd.MM.yyyy")); }

  // Current year, account and status are set again before every step, because restores and other
  // steps may leave other values. Draws 0–8 are ordinary work, while 9–19 go to
  // `sicherungsschritt`.
  QString schritt() {
    TForm_DataCon& dc = *m_dc;
    dc.IntegerAktJahr = 2024;
    dc.IntegerAktFinKto = 110;
    dc.StringAktFinKtoBez = QStringLiteral("Girokonto");
    dc.StringVerarbeitungsStatus = QStringLiteral("neu");
    const int op = wuerfel(20);
    if (op >= 9) return sicherungsschritt(op);
    // Any work step counts as a change, even one that ends up doing nothing.
    m_unveraendert = false;
    switch (op) {
      case 0: case 1: {
        // 210 appears twice, so it is drawn twice as often. Account 600 always gets a negative
        // amount.
        const QString konto = eines(QStringList{"210", "210", "200", "600"});
        const qint64 k = BuchungSchreiben(dc, spendeneingabe(QString::number(++m_beleg), datum(),
                                                             (konto == QLatin1String("600") ? QStringLiteral("-") : QString()) + betrag(),
                                                             konto, QStringLiteral("Konto %1").arg(konto), QStringLiteral("Zufall")));
        // wuerfel(3) is nonzero in 2 of 3 draws, so two thirds of the donations get a donor.
        if (konto != QLatin1String("600") && wuerfel(3)) zuwendungen::spenderZuordnen(dc, k, eines(m_spender));
        return QStringLiteral("gebucht");
      }
      case 2: {
        QList<qint64> offen;
        for (const auto& z : zuwendungen::zuwendungsbuchungen(dc, V, 2024))
          if (z.konto && z.bestaetigung.isEmpty() && z.spender) offen << z.buchung;
        if (!offen.isEmpty())
          zuwendungen::ausstellen(dc, zuwendungen::einzelEntwurf(dc, eines(offen)), "%PDF-1.4 Nr. " + QByteArray::number(++m_nr));
        return QStringLiteral("Einzelbestätigung");
      }
      case 3:
        zuwendungen::ausstellen(dc, zuwendungen::sammelEntwurf(dc, V, 2024, eines(m_spender), QDate(2024, 1, 1), QDate(2024, 12, 31)),
                                "%PDF-1.4 Sammel " + QByteArray::number(++m_nr));
        return QStringLiteral("Sammelbestätigung");
      case 4: {
        QList<qint64> stehend;
        for (const auto& b : zuwendungen::register_(dc, V, 2024))
          if (!b.storniert) stehend << b.schluessel;
        // Cancelled with the environment clock's date.
        if (!stehend.isEmpty()) zuwendungen::stornieren(dc, eines(stehend), QStringLiteral("Falsche Anschrift"), dc.uhr().heute());
        return QStringLiteral("Bestätigung storniert");
      }
      case 5: {
        const QList<qint64> l = lebend();
        if (l.isEmpty()) return QStringLiteral("Änderung (keine)");
        const BuchungZeile b = buchungLesen(dc, eines(l));
        // Half of the picks are cancelled, the other half are changed.
        if (wuerfel(2)) {
          Buchung_Stornieren(dc, b.SCHLUESSEL);
          return QStringLiteral("Storno");
        }
        dc.StringVerarbeitungsStatus = QStringLiteral("ändern");
        dc.IntegerAenderungsschluesselMerker = b.SCHLUESSEL;
        // The same number and counter account with a new date and the amount raised by 1; dots are
        // removed from the formatted amount before it is used as input.
        BuchungSchreiben(dc, spendeneingabe(QString::number(b.BELEGNUMMER), datum(), formatBetrag(b.BETRAG.toDouble() + 1).remove(QLatin1Char('.')),
                                            QString::number(b.GEGENKONTONUMMER), b.GEGENKONTOBEZEICHNUNG, b.BEMERKUNG));
        return QStringLiteral("Änderung");
      }
      case 6: {
        const QList<qint64> l = lebend();
        if (l.isEmpty()) return QStringLiteral("Beleg (keine Buchung)");
        // Two thirds of the contents are PDFs and one third PNGs. The file name is drawn
        // separately, so a PNG may be named scan.pdf.
        const QByteArray inhalt = wuerfel(3) ? pdf("Rechnung " + QByteArray::number(++m_nr)) : png(2 + wuerfel(5), 2);
        const QString f = belege::anhaengen(dc, eines(l), {{wuerfel(3) ? QStringLiteral("scan.pdf") : QStringLiteral("foto.png"), inhalt}});
        Q_UNUSED(f)  // a PNG under a PDF's name is refused, which changes nothing
        return QStringLiteral("Beleg angehängt");
      }
      case 7:
        import::regelAnlegen(dc, QStringLiteral("Stichwort %1").arg(++m_nr), eines(QList<int>{200, 210, 600}), {100, 0, 0, 0});
        return QStringLiteral("Importregel");
      default:
        // Reached only for draw 8. The new year is made at most once per run, and only on 1 of 3
        // tries.
        if (m_neuesJahr || wuerfel(3)) return QStringLiteral("nichts");
        if (!NeuesJahrAnlegen(dc, 2025, 2024, {}, true)) verletzt(QStringLiteral("neues Jahr nicht angelegt: ") + letzteMeldung());
        m_neuesJahr = true;
        return QStringLiteral("neues Jahr");
    }
  }

  QString sicherungsschritt(int op) {
    // Draws 9–11, or any draw 9–19 while there is no set yet, write a backup. Of the restore
    // kinds, intact restores get 3 draws, damaged ones 2, incomplete and fresh-folder ones 1 each,
    // and 19 does nothing.
    if (op <= 11 || m_saetze.isEmpty()) return sichern();
    const Satz s = eines(m_saetze);
    switch (op) {
      case 12: case 13: case 14: return zurueck(s);
      case 15: case 16: return beschaedigtZurueck(s);
      case 17: return unvollstaendigZurueck(s);
      case 18: return frischZurueck(s);
      default: return QStringLiteral("nichts");
    }
  }

  // A backup with every part; a name used before is sometimes written over.
  QString sichern() {
    // Once sets exist, 1 draw in 4 writes over an existing path.
    const bool alt = !m_saetze.isEmpty() && wuerfel(4) == 0;
    // A new name is numbered by the list size. Overwriting keeps the size the same, so S0, S1, …
    // never collide.
    const QString pfad = alt ? eines(m_saetze).pfad : m_u.tmp.filePath(QStringLiteral("S%1.ZVS").arg(m_saetze.size()));
    Datensichern(*m_dc);
    if (!Dateikopieren(*m_dc, pfad, true, true)) verletzt(QStringLiteral("Sicherung nicht geschrieben: ") + letzteMeldung());
    // The state and the bytes are taken right after writing; later laws compare against this
    // snapshot.
    Satz s{pfad, stand(*m_dc), satzdateien(pfad)};
    // Every file of the set named in the message, and nothing of the set missing.
    for (auto it = s.dateien.begin(); it != s.dateien.end(); ++it)
      if (!letzteMeldung().contains(QFileInfo(it.key()).fileName()))
        verletzt(QStringLiteral("die Meldung nennt %1 nicht: %2").arg(it.key(), letzteMeldung()));
    // The additional file must be present in every set.
    if (!s.dateien.contains(satz::pfad(pfad, satz::Teil::Zusatz))) verletzt(QStringLiteral("keine Zusatzdatei geschrieben"));
    // A receipt whose booking an older restore took away belongs to nothing and goes into no set.
    const bool belege = m_u.zahl("SELECT count(*) FROM QELZV_BELEGE b WHERE EXISTS (SELECT 1 FROM QELZV_BUCHUNGEN x "
                                 "WHERE x.SCHLUESSEL = b.BUCHUNGSSCHLUESSEL)") > 0;
    if (belege != s.dateien.contains(satz::pfad(pfad, satz::Teil::Belege)))
      verletzt(QStringLiteral("Belegdatei geschrieben: %1, Belege im Programm: %2").arg(!belege).arg(belege));
    // The entry of an overwritten path is replaced, so `immer` compares against the new bytes.
    m_saetze.removeIf([&](const Satz& x) { return x.pfad == pfad; });
    m_saetze << s;
    m_unveraendert = true;
    return QStringLiteral("gesichert");
  }

  bool herstellen(const QString& pfad) {
    // Messages are cleared so that `letzteMeldung` is this restore's message.
    m_u.meldungen.texte.clear();
    const bool ok = Datenherstellen(*m_dc, pfad, 2024);
    // The current year is set back to 2024 after every restore attempt.
    m_dc->IntegerAktJahr = 2024;
    // A message must not pass on database text.
    if (letzteMeldung().contains(QLatin1String("constraint")) || letzteMeldung().contains(QLatin1String("SQL")))
      verletzt(QStringLiteral("Datenbanktext in der Meldung: ") + letzteMeldung());
    return ok;
  }

  QMap<QString, QByteArray> pdfsJeNummer() {
    QMap<QString, QByteArray> m;
    // Each confirmation number is mapped to its stored PDF bytes.
    for (const auto& b : zuwendungen::register_(*m_dc, V, 2024)) m.insert(b.nummer, zuwendungen::pdfLesen(*m_dc, b.schluessel));
    return m;
  }
  QSet<QString> inhalte() {
    const QStringList l = m_u.texte(QStringLiteral("SELECT HASH FROM QELZV_BELEG_INHALTE"));
    return {l.begin(), l.end()};
  }

  // An intact set: restored, its year as in the set, nothing of the register or the receipts
  // lost, the other year untouched; right after the backup exactly the state it was made of;
  // a second restore of the same set changes nothing.
  QString zurueck(const Satz& s) {
    const QMap<QString, QString> vorher2025 = stand(*m_dc, QStringLiteral("2025"));
    const QMap<QString, QByteArray> pdfsVorher = pdfsJeNummer();
    const QSet<QString> inhalteVorher = inhalte();
    // An exact match is required only when nothing changed since the newest set and that set is
    // the one restored.
    const bool exakt = m_unveraendert && s.pfad == m_saetze.last().pfad;
    if (!herstellen(s.pfad)) verletzt(QStringLiteral("ein heiler Satz wurde abgelehnt: ") + letzteMeldung());
    ++m_rueckgesichert;
    if (!letzteMeldung().startsWith(QStringLiteral("Das Buchungsjahr 2024 wurde erfolgreich zurückgeladen.")))
      verletzt(QStringLiteral("ein heiler Satz meldet keinen Erfolg: ") + letzteMeldung());
    const QMap<QString, QString> nachher = stand(*m_dc);
    // The bookings must always equal the set's, even when other parts may have moved on since.
    if (nachher.value(QStringLiteral("Buchungen")) != s.stand.value(QStringLiteral("Buchungen")))
      verletzt(QStringLiteral("die Buchungen sind nicht die der Sicherung: ") + unterschied(s.stand, nachher));
    if (exakt) {
      if (const QString u = unterschied(s.stand, nachher); !u.isEmpty()) verletzt(QStringLiteral("Sichern und Zurückladen: ") + u);
    }
    const QMap<QString, QString> nachher2025 = stand(*m_dc, QStringLiteral("2025"));
    // A 2024 restore must leave the 2025 bookings and receipts alone.
    for (const char* teil : {"Buchungen", "Belege"})
      if (nachher2025.value(QLatin1String(teil)) != vorher2025.value(QLatin1String(teil)))
        verletzt(QStringLiteral("das andere Jahr wurde verändert: ") + QLatin1String(teil));
    const QMap<QString, QByteArray> pdfsNachher = pdfsJeNummer();
    // Confirmations that existed before must keep their bytes; ones the set adds are allowed.
    for (auto it = pdfsVorher.begin(); it != pdfsVorher.end(); ++it)
      if (pdfsNachher.value(it.key()) != it.value()) verletzt(QStringLiteral("Bestätigung %1 verloren oder verändert").arg(it.key()));
    // The contents before the restore must be a subset of those after: no stored receipt may
    // vanish.
    if (!inhalte().contains(inhalteVorher)) verletzt(QStringLiteral("ein Beleg wurde gelöscht"));
    // Half the time the same set is restored again, and both years must stay unchanged.
    if (wuerfel(2)) {
      const QMap<QString, QString> einmal = stand(*m_dc, QStringLiteral("2024, 2025"));
      if (!herstellen(s.pfad)) verletzt(QStringLiteral("die zweite Rücksicherung wurde abgelehnt: ") + letzteMeldung());
      if (const QString u = unterschied(einmal, stand(*m_dc, QStringLiteral("2024, 2025"))); !u.isEmpty())
        verletzt(QStringLiteral("die zweite Rücksicherung ändert: ") + u);
    }
    // Restoring an older set leaves a state the newest set was not made of.
    m_unveraendert = exakt;
    return QStringLiteral("zurückgeladen");
  }

  // A copy of the set under another name; `ohne` parts left out.
  QString kopie(const Satz& s, const QString& name, QList<satz::Teil> ohne = {}) {
    // Old copies at the target are removed first so that no part of an earlier copy mixes in.
    // Parts in `ohne`, or missing from the set, are not copied.
    const QString ziel = m_u.tmp.filePath(name);
    for (satz::Teil t : {satz::Teil::Sicherung, satz::Teil::Zusatz, satz::Teil::Belege}) {
      const QString quelle = t == satz::Teil::Sicherung ? s.pfad : satz::pfad(s.pfad, t);
      const QString dort = t == satz::Teil::Sicherung ? ziel : satz::pfad(ziel, t);
      QFile::remove(dort);
      if (!ohne.contains(t) && s.dateien.contains(quelle)) QFile::copy(quelle, dort);
    }
    return ziel;
  }

  // A damaged part: refused with nothing changed, or (a byte the receipts file does not read
  // for this year) restored exactly as the intact set.
  QString beschaedigtZurueck(const Satz& s) {
    // Every damaged restore reuses the name kaputt.ZVS.
    const QString pfad = kopie(s, QStringLiteral("kaputt.ZVS"));
    QString art;
    const QString zusatz = satz::pfad(pfad, satz::Teil::Zusatz), belege = satz::pfad(pfad, satz::Teil::Belege);
    // Flips one random bit of one random byte, so the file must not be empty. The text begins with
    // the file's suffix, which the acceptance check below tests.
    auto kippen = [&](const QString& datei) {
      QByteArray b = dateiinhalt(datei);
      const qsizetype i = wuerfel(int(b.size()));
      b[i] = char(b[i] ^ (1 << wuerfel(8)));
      QFile f(datei);
      if (!f.open(QIODevice::WriteOnly)) verletzt(QStringLiteral("Kopie nicht beschreibbar"));
      f.write(b);
      return QStringLiteral("%1 Byte %2").arg(QFileInfo(datei).suffix()).arg(i);
    };
    // 0 damages the additional file (also used for 1 when there is no receipts file), 1 damages
    // the receipts file, 2 cuts the backup's last line, 3 and 4 bring in another set's part.
    const int w = wuerfel(5);
    if (w == 0 || (w == 1 && !QFileInfo::exists(belege))) {
      art = kippen(zusatz);
    } else if (w == 1) {
      art = kippen(belege);
    } else if (w == 2) {
      QStringList z = readLines1252(pfad).lines;
      z.removeLast();
      writeLines1252(pfad, z);
      art = QStringLiteral("Sicherung ohne letzte Zeile");
    } else {
      // a companion of another backup
      const Satz& anderer = eines(m_saetze);
      const satz::Teil t = w == 3 ? satz::Teil::Zusatz : satz::Teil::Belege;
      const QString fremd = satz::pfad(anderer.pfad, t);
      // With the same set, or another set lacking that part, the step is skipped.
      if (anderer.pfad == s.pfad || !anderer.dateien.contains(fremd)) return QStringLiteral("nichts");
      QFile::remove(satz::pfad(pfad, t));
      QFile::copy(fremd, satz::pfad(pfad, t));
      art = QStringLiteral("%1 einer anderen Sicherung").arg(satz::endung(t));
    }
    // The files, database hash and booking key counter are taken before the restore so a refusal
    // can be shown to change nothing.
    const QMap<QString, QByteArray> dateien = satzdateien(pfad);
    const QByteArray vorher = allesHash(m_dc->db());
    const qint64 schluessel = m_dc->IntegerSchluesselBuchungen;
    if (herstellen(pfad)) {
      // Only a byte no check of this year reads may pass; then the set restores as the intact one.
      if (!art.startsWith(QLatin1String("ZVB"))) verletzt(art + QStringLiteral(": beschädigter Satz zurückgeladen: ") + letzteMeldung());
      m_unveraendert = false;
      // An accepted damaged copy must give the intact set's state in a fresh folder.
      vergleicheFrisch(pfad, s, art);
      return QStringLiteral("beschädigt zurückgeladen (%1)").arg(art);
    }
    ++m_abgelehnt;
    // A refusal must leave every table and the key counter as they were.
    if (allesHash(m_dc->db()) != vorher || m_dc->IntegerSchluesselBuchungen != schluessel)
      verletzt(art + QStringLiteral(": abgelehnt, aber Daten verändert"));
    if (satzdateien(pfad) != dateien) verletzt(art + QStringLiteral(": die Dateien des Satzes wurden verändert"));
    if (!letzteMeldung().contains(QLatin1String("nicht")))
      verletzt(art + QStringLiteral(": die Meldung sagt nicht, was nicht ging: ") + letzteMeldung());
    return QStringLiteral("beschädigt abgelehnt (%1)").arg(art);
  }

  // A part moved aside: the year comes back, the result is a warning naming the missing file.
  QString unvollstaendigZurueck(const Satz& s) {
    // Each present part is dropped with chance 1/2; when none is dropped, the step is skipped.
    QList<satz::Teil> ohne;
    for (satz::Teil t : {satz::Teil::Zusatz, satz::Teil::Belege})
      if (s.dateien.contains(satz::pfad(s.pfad, t)) && wuerfel(2)) ohne << t;
    if (ohne.isEmpty()) return QStringLiteral("nichts");
    const QString pfad = kopie(s, QStringLiteral("ohne.ZVS"), ohne);
    if (!herstellen(pfad)) verletzt(QStringLiteral("ein Satz ohne Zusatz wurde abgelehnt: ") + letzteMeldung());
    m_unveraendert = false;
    pruefeUnvollstaendig(pfad, ohne, QStringLiteral("im Programm"));
    return QStringLiteral("unvollständig zurückgeladen");
  }

  void pruefeUnvollstaendig(const QString& pfad, const QList<satz::Teil>& ohne, const QString& wo) {
    // The message must say the set is incomplete and must not say it succeeded.
    if (letzteMeldung().contains(QLatin1String("erfolgreich")) || !letzteMeldung().contains(QStringLiteral("nicht vollständig")))
      verletzt(wo + QStringLiteral(": ein unvollständiger Satz meldet Erfolg: ") + letzteMeldung());
    for (satz::Teil t : ohne)
      if (!letzteMeldung().contains(QDir::toNativeSeparators(satz::pfad(pfad, t))))
        verletzt(wo + QStringLiteral(": die Meldung nennt die fehlende Datei %1 nicht").arg(satz::pfad(pfad, t)));
  }

  // Into a fresh data folder the set gives exactly the state it was made of; backed up there
  // and restored into another fresh folder, the same again.
  QString frischZurueck(const Satz& s) {
    // Always the set itself; half the time also a second generation.
    vergleicheFrisch(s.pfad, s, QStringLiteral("heil"));
    if (wuerfel(2)) {
      Umgebung f;
      TForm_DataCon& d = frischerVerein(f);
      if (!Datenherstellen(d, s.pfad, 2024)) verletzt(QStringLiteral("frisch abgelehnt"));
      const QString zweite = f.tmp.filePath(QStringLiteral("Zweite.ZVS"));
      Datensichern(d);
      if (!Dateikopieren(d, zweite, false, true)) verletzt(QStringLiteral("zweite Sicherung nicht geschrieben"));
      // The second set carries the first set's snapshot, so the restored, re-backed-up data must
      // match the original.
      Satz z{zweite, s.stand, satzdateien(zweite)};
      vergleicheFrisch(zweite, z, QStringLiteral("Sicherung der Rücksicherung"));
    }
    return QStringLiteral("in frischen Ordner zurückgeladen");
  }

  // Same club number under another name and user; `stand` does not read the club's name, so the
  // states compare.
  static TForm_DataCon& frischerVerein(Umgebung& f) {
    TForm_DataCon& d = f.gestartet();
    d.StringBenutzerName = QStringLiteral("Kassiererin");
    VereinRegistrieren(d, {QStringLiteral("Sportfreunde Belvoro e.V."), V, QStringLiteral("2024"),
                           QStringLiteral("Vereine mit 4 Vereinsbereichen")});
    vereinsjahr(d, V, 2024);
    return d;
  }

  // The fresh environment lives only inside this call.
  void vergleicheFrisch(const QString& pfad, const Satz& s, const QString& art) {
    Umgebung f;
    TForm_DataCon& d = frischerVerein(f);
    // On refusal the first message of the fresh environment is reported.
    if (!Datenherstellen(d, pfad, 2024)) verletzt(art + QStringLiteral(": im frischen Ordner abgelehnt: ") + f.meldungen.texte.value(0));
    if (const QString u = unterschied(s.stand, stand(d)); !u.isEmpty()) verletzt(art + QStringLiteral(", frischer Ordner: ") + u);
  }

  // After every step: every stored receipt is what its hash says, and no set's file was changed
  // by anything but its own backup.
  QString immer() {
    // Every stored content is hashed again and compared with its HASH column.
    SQLite::Statement q(m_dc->db(), "SELECT HASH, INHALT FROM QELZV_BELEG_INHALTE");
    while (q.executeStep()) {
      const QByteArray inhalt(static_cast<const char*>(q.getColumn(1).getBlob()), q.getColumn(1).getBytes());
      if (belege::sha256(inhalt) != QString::fromStdString(q.getColumn(0).getString())) return QStringLiteral("ein Beleg passt nicht zu seinem Hash");
    }
    // Any change to a recorded set's bytes, other than by writing that set again, breaks this law.
    for (const Satz& s : m_saetze)
      if (satzdateien(s.pfad) != s.dateien) return QStringLiteral("die Dateien von %1 wurden verändert").arg(s.pfad);
    return {};
  }
};

}  // namespace

class TestSicherungsgesetze : public QObject {
  Q_OBJECT

 private slots:
  void zufallsfolgen_data() {
    QTest::addColumn<unsigned>("seed");
    // Three seeds, each its own test row.
    for (unsigned seed : {1u, 7u, 20241214u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
  }
  void zufallsfolgen() {
    QFETCH(unsigned, seed);
    Satzlauf lauf(seed);
    // 120 steps per seed.
    const QString fehler = lauf.laufen(120);
    QVERIFY2(fehler.isEmpty(), qPrintable(QStringLiteral("Seed %1, %2").arg(seed).arg(fehler)));
    // More than 5 accepted and more than 5 refused restores are required, so that a run which
    // rarely restores fails.
    QVERIFY2(lauf.rueckgesichert() > 5 && lauf.abgelehnt() > 5, "zu wenige Rücksicherungen, die Folge prüft zu wenig");
  }
};

QTEST_GUILESS_MAIN(TestSicherungsgesetze)
#include "tst_sicherungsgesetze.moc"
