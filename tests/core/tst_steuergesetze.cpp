// The laws of reserve entries (docs/steuer-gesetze.md) after every step of seeded random
// sequences of ordinary work.
#include "Steuerfixture.h"
#include "steuer/Protokoll.h"

#include <QMap>
#include <QtTest>
#include <random>

using namespace zv;
using namespace zv::test;
using namespace zv::steuer;

namespace {

// Lauf drives one random sequence of reserve work on a fresh club and checks numbered laws after
// every step. All choices come from m_zufall, so a seed reproduces the sequence.
class Lauf {
 public:
  explicit Lauf(unsigned seed) : m_zufall(seed) {
    m_dc = &steuerverein(m_u, {2023, 2024});
    m_dc->db().exec("PRAGMA synchronous = OFF");  // hundreds of small commits; durability is not under test
    // Both years get receipts in Ideell and Vermoegen, so the free reserve has room in each year.
    for (int j : {2023, 2024}) {
      steuerBuchen(*m_dc, j, 200, 20000, Ideell);
      steuerBuchen(*m_dc, j, 400, 3000, Vermoegen);
    }
  }

  // A snapshot is taken before the first step and again after each passing check, so every check
  // compares with the state just before its step. The result is empty when all steps pass;
  // otherwise it gives the step number, its description and the broken law.
  QString laufen(int schritte) {
    merken();
    for (int i = 0; i < schritte; ++i) {
      QString was;
      try {
        was = schritt();
      } catch (const std::exception& e) {
        // If schritt threw, was is still empty, so only the step number and the exception text
        // identify the step.
        return QStringLiteral("Schritt %1 (%2): Ausnahme %3").arg(i).arg(was, QString::fromUtf8(e.what()));
      }
      if (QString f = pruefen(); !f.isEmpty()) return QStringLiteral("Schritt %1 nach „%2“: %3").arg(i).arg(was, f);
      merken();
    }
    return {};
  }
  int angenommen() const { return m_angenommen; }

 private:
  Umgebung m_u;
  TForm_DataCon* m_dc = nullptr;
  std::mt19937 m_zufall;
  int m_angenommen = 0;
  qint64 m_buchungssumme = 0, m_buchungen = 0, m_protokoll = 0;
  QMap<qint64, QStringList> m_festgeschrieben;  // locked entries as they were

  // Draws from 0 to n − 1, so n must be positive.
  int zahl(int n) { return int(m_zufall() % unsigned(n)); }
  qint64 z(const char* sql) { return m_u.zahl(QString::fromUtf8(sql)); }

  // The columns of one entry are joined with '|', so a change in any of them shows as a different
  // string. COALESCE keeps a NULL column from turning the whole SQLite concatenation into NULL.
  QStringList zeile(qint64 schluessel) {
    return m_u.texte(QStringLiteral("SELECT JAHR || '|' || RUECKLAGE || '|' || DATUM || '|' || BETRAG || '|' || "
                                    "COALESCE(TEXT,'') || '|' || COALESCE(PLAN,'') || '|' || COALESCE(STORNO_VON,'') || '|' || "
                                    "FESTGESCHRIEBEN_VON || '|' || FESTGESCHRIEBEN_DATUM FROM QELZV_ST_BEWEGUNGEN WHERE SCHLUESSEL = %1")
                         .arg(schluessel));
  }

  // Locked rows are stored only the first time they are seen, so later snapshots cannot replace
  // the original that law 6 compares with.
  void merken() {
    m_buchungssumme = z("SELECT COALESCE(SUM(BETRAG), 0) FROM QELZV_BUCHUNGEN");
    m_buchungen = z("SELECT COUNT(*) FROM QELZV_BUCHUNGEN");
    m_protokoll = z("SELECT COUNT(*) FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'STEUER'");
    for (const QString& k : m_u.texte(QStringLiteral("SELECT SCHLUESSEL FROM QELZV_ST_BEWEGUNGEN WHERE FESTGESCHRIEBEN_VON IS NOT NULL")))
      if (!m_festgeschrieben.contains(k.toLongLong())) m_festgeschrieben.insert(k.toLongLong(), zeile(k.toLongLong()));
  }

  QString schritt() {
    TForm_DataCon& dc = *m_dc;
    const QList<Ruecklage> alle = ruecklagen(dc, SteuerVerein);
    const int jahr = dc.IntegerAktJahr;
    // Without reserves zahl(1) can only give 0, so a reserve is created first. Otherwise cases 0
    // to 7 are drawn, and 7 falls to default.
    switch (zahl(alle.isEmpty() ? 1 : 8)) {
      case 0: {
        Ruecklage r;
        r.art = Ruecklageart(1 + zahl(4));
        r.bezeichnung = QStringLiteral("R%1").arg(alle.size() + 1);
        r.zweck = zahl(4) ? QStringLiteral("Zweck") : QString();
        const bool ok = ruecklageSpeichern(dc, SteuerVerein, r).isEmpty();
        m_erwartetProtokoll = ok;
        return QStringLiteral("Rücklage %1 angelegt").arg(r.bezeichnung);
      }
      case 1:
      case 2:
      case 3: {
        const Ruecklage& r = alle[zahl(int(alle.size()))];
        // About one date in twenty lies in the next year, to exercise the in-year rule. Days stop
        // at 28 so every month gives a valid date. Amounts are whole euros of 10.000 units, mostly
        // up to 3.000 €; one draw in three lowers them by up to 98 cents.
        Bewegung b = bildung(r, QDate(jahr + (zahl(20) == 0 ? 1 : 0), 1 + zahl(12), 1 + zahl(28)),
                             qint64(1 + zahl(zahl(3) ? 3000 : 20000)) * 10000 - (zahl(3) == 0 ? 100 * zahl(99) : 0));
        // Two formations in three get a plan and a period. The rest test that reserves needing a
        // plan refuse them.
        if (zahl(3)) {
          b.plan = QStringLiteral("Plan");
          b.zeitraum = QStringLiteral("bis %1").arg(jahr + 2);
        }
        // An accepted entry must write exactly one STEUER audit line and a refused one none; the
        // same flag counts acceptances for angenommen.
        m_erwartetProtokoll = bewegungErfassen(dc, SteuerVerein, b).isEmpty();
        m_angenommen += m_erwartetProtokoll;
        return QStringLiteral("%1 gebildet %2").arg(r.bezeichnung, geldText(b.betrag));
      }
      case 4: {
        const Ruecklage& r = alle[zahl(int(alle.size()))];
        const qint64 stand = ruecklagenstand(dc, r.schluessel, {});
        // Half the dissolutions take out exactly the balance. The other half take up to 999 cents
        // more, which law 2 forbids unless the extra is zero.
        Bewegung b = bildung(r, QDate(jahr, 1 + zahl(12), 1 + zahl(28)), -(zahl(2) ? stand : stand + 100 * zahl(1000)));
        m_erwartetProtokoll = bewegungErfassen(dc, SteuerVerein, b).isEmpty();
        m_angenommen += m_erwartetProtokoll;
        return QStringLiteral("%1 aufgelöst %2").arg(r.bezeichnung, geldText(b.betrag));
      }
      case 5: {
        const QList<Bewegung> l = bewegungen(dc, SteuerVerein, jahr);
        if (l.isEmpty()) return QStringLiteral("nichts zurückzunehmen");
        const Bewegung& b = l[zahl(int(l.size()))];
        m_erwartetProtokoll = bewegungZuruecknehmen(dc, b.schluessel).isEmpty();
        return QStringLiteral("Eintrag %1 zurückgenommen").arg(b.schluessel);
      }
      case 6:
        Daten_Festschreiben(dc);
        // Locking, changing the year and booking receipts expect no STEUER audit line.
        m_erwartetProtokoll = false;
        return QStringLiteral("%1 festgeschrieben").arg(jahr);
      default: {
        if (zahl(2)) {
          jahrOeffnen(dc, jahr == 2023 ? 2024 : 2023);
          m_erwartetProtokoll = false;
          return QStringLiteral("Jahr gewechselt");
        }
        steuerBuchen(dc, jahr, zahl(2) ? 200 : 400, 1 + zahl(5000), zahl(2) ? Ideell : Vermoegen);
        m_erwartetProtokoll = false;
        // This booking is intended, so law 1's snapshot is renewed inside the step; pruefen runs
        // before the next merken would do it.
        m_buchungssumme = z("SELECT COALESCE(SUM(BETRAG), 0) FROM QELZV_BUCHUNGEN");
        m_buchungen = z("SELECT COUNT(*) FROM QELZV_BUCHUNGEN");
        return QStringLiteral("Einnahme gebucht");
      }
    }
  }
  bool m_erwartetProtokoll = false;

  QString pruefen() {
    TForm_DataCon& dc = *m_dc;
    // 1. no money moves
    if (z("SELECT COALESCE(SUM(BETRAG), 0) FROM QELZV_BUCHUNGEN") != m_buchungssumme ||
        z("SELECT COUNT(*) FROM QELZV_BUCHUNGEN") != m_buchungen)
      return QStringLiteral("Gesetz 1: die Buchungen haben sich geändert");
    for (const Ruecklage& r : ruecklagen(dc, SteuerVerein)) {
      // 2. never below zero, at the end of every day
      QMap<QDate, qint64> jeTag;
      // Amounts are summed per date in a QMap, which iterates in date order. The running balance
      // is then tested only at each day's end, so entries of the same day may offset one another.
      for (const Bewegung& b : bewegungenDerRuecklage(dc, r.schluessel)) {
        jeTag[b.datum] += b.betrag;
        // 4. planned
        if (b.betrag > 0 && brauchtPlan(r.art) && (b.plan.isEmpty() || b.zeitraum.isEmpty()))
          return QStringLiteral("Gesetz 4: %1 ohne Plan gebildet").arg(r.bezeichnung);
      }
      qint64 stand = 0;
      for (auto it = jeTag.cbegin(); it != jeTag.cend(); ++it)
        if ((stand += it.value()) < 0) return QStringLiteral("Gesetz 2: %1 am %2 unter 0").arg(r.bezeichnung, it.key().toString(QStringLiteral("dd.MM.yyyy")));
    }
    // 3. within the room, by the rule itself and by a bound the rule cannot pass: what was
    // formed up to a year never exceeds the maxima up to it.
    qint64 maxima = 0, gebildet = 0;
    // Each year, freierRahmen must not show negative room. Cumulatively, positive entries with ART
    // 3 that are neither reversed nor reversals must stay within the summed maxima.
    for (int j : {2023, 2024}) {
      if (freierRahmen(dc, SteuerVerein, j).verfuegbar < 0) return QStringLiteral("Gesetz 3: Rahmen %1 überschritten").arg(j);
      const Jahreszahlen zj = jahreszahlen(dc, SteuerVerein, j);
      maxima += freieRuecklageMaximum(zj.vUeberschuss(), zj.zufluss()).summe();
      gebildet += m_u.zahl(QStringLiteral("SELECT COALESCE(SUM(b.BETRAG), 0) FROM QELZV_ST_BEWEGUNGEN b JOIN QELZV_ST_RUECKLAGEN r "
                                          "ON r.SCHLUESSEL = b.RUECKLAGE WHERE r.ART = 3 AND b.BETRAG > 0 AND b.STORNIERT = 0 "
                                          "AND b.STORNO_VON IS NULL AND b.JAHR = %1")
                               .arg(j));
      if (gebildet > maxima) return QStringLiteral("Gesetz 3: bis %1 mehr gebildet als die Höchstbeträge").arg(j);
    }
    // 5. in the year, whole cents, not zero
    if (z("SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN WHERE BETRAG = 0 OR BETRAG % 100 <> 0 OR "
          "CAST(substr(DATUM, 1, 4) AS INTEGER) <> JAHR"))
      return QStringLiteral("Gesetz 5: ein Eintrag außerhalb seines Jahres, ohne Betrag oder mit Bruchteilen eines Cents");
    // 6. locked rows unchanged
    for (auto it = m_festgeschrieben.cbegin(); it != m_festgeschrieben.cend(); ++it)
      if (zeile(it.key()) != it.value()) return QStringLiteral("Gesetz 6: festgeschriebener Eintrag %1 geändert").arg(it.key());
    // 7. reversals pair up
    if (z("SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN s LEFT JOIN QELZV_ST_BEWEGUNGEN o ON o.SCHLUESSEL = s.STORNO_VON "
          "WHERE s.STORNO_VON IS NOT NULL AND (o.SCHLUESSEL IS NULL OR o.STORNIERT <> 1 OR o.BETRAG <> -s.BETRAG OR "
          "o.RUECKLAGE <> s.RUECKLAGE OR o.JAHR <> s.JAHR OR s.FESTGESCHRIEBEN_VON IS NULL)") ||
        z("SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN o WHERE o.STORNIERT = 1 AND (SELECT COUNT(*) FROM QELZV_ST_BEWEGUNGEN s "
          "WHERE s.STORNO_VON = o.SCHLUESSEL) <> 1"))
      return QStringLiteral("Gesetz 7: eine Stornierung ohne Gegenstück");
    // 8. logged
    const qint64 protokoll = z("SELECT COUNT(*) FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'STEUER'");
    // m_erwartetProtokoll was set by the step just run; the check expects one STEUER line if it is
    // set, none otherwise.
    if (protokoll != m_protokoll + (m_erwartetProtokoll ? 1 : 0))
      return QStringLiteral("Gesetz 8: %1 Protokollzeilen statt %2").arg(protokoll - m_protokoll).arg(m_erwartetProtokoll ? 1 : 0);
    return {};
  }
};

}  // namespace

// Runs Lauf with fixed seeds, so a failure repeats with the same sequence.
class TestSteuergesetze : public QObject {
  Q_OBJECT
 private slots:
  void zufallsfolgen_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 7u, 20241214u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
  }
  void zufallsfolgen() {
    QFETCH(unsigned, seed);
    Lauf lauf(seed);
    const QString fehler = lauf.laufen(250);
    QVERIFY2(fehler.isEmpty(), qPrintable(QStringLiteral("Seed %1, %2").arg(seed).arg(fehler)));
    // Requiring more than 30 accepted entries keeps a sequence that was mostly refused from
    // passing while checking little.
    QVERIFY2(lauf.angenommen() > 30, "zu wenige Einträge angenommen, die Folge prüft zu wenig");
  }
};

QTEST_GUILESS_MAIN(TestSteuergesetze)
#include "tst_steuergesetze.moc"
