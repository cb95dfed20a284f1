// The budget's laws (docs/haushalt-gesetze.md) after every step of seeded random sequences of
// ordinary work: drafts started every way, edited (hostile values included), approved,
// supplementary budgets, drafts dropped, bookings written, backup and restore of the year.
#include "Haushaltsfixture.h"

#include "backup/Datensicherung.h"

#include <QtTest>

using namespace zv;
using namespace zv::test;
using namespace zv::haushalt;

namespace {

// Drives one seeded run against a single started environment. The constructor builds the club and
// its chart. laufen alternates a random step from schritt with the full check in pruefen.
// m_beschlossen is the test's own record of each approval, and pruefen holds the stored versions
// to it.
class Lauf {
 public:
  // The same seed goes to the fixture and to the generator, so each data row replays the same club
  // and the same step sequence.
  Lauf(unsigned seed, bool vier) : m_zufall(seed), m_vier(vier) {
    m_dc = &m_u.gestartet();
    haushaltsverein(*m_dc, vier, seed, 30);
    // m_bereich maps each plannable account of the year to its sphere. Its keys are the only
    // accounts the random edits pick, and pruefen treats any other account as a broken line. It
    // must not be empty, because firstKey and the index picks below assume at least one key.
    for (const Planenkonto& k : planbareKonten(*m_dc, 2024)) m_bereich.insert(k.nummer, k.bereich);
  }

  // Stops at the first failure and returns its message, or an empty string after all steps. An
  // exception from schritt is reported with an empty step name, because the assignment to was
  // never happens.
  QString laufen(int schritte) {
    for (int i = 0; i < schritte; ++i) {
      QString was;
      try {
        was = schritt();
      } catch (const std::exception& e) {
        return QStringLiteral("Schritt %1 (%2): Ausnahme %3").arg(i).arg(was, QString::fromUtf8(e.what()));
      }
      // Only the presence of HH_SPUR is tested, not its value; when it is set, each step's label
      // is printed.
      if (qEnvironmentVariableIsSet("HH_SPUR")) qDebug() << i << was;
      // The check also runs after refused steps, so a refusal that still changed stored data
      // surfaces here.
      if (QString f = pruefen(); !f.isEmpty()) return QStringLiteral("Schritt %1 nach „%2“: %3").arg(i).arg(was, f);
    }
    return {};
  }
  int beschlossen() const { return int(m_beschlossen.size()); }

 private:
  Umgebung m_u;
  TForm_DataCon* m_dc = nullptr;
  std::mt19937 m_zufall;
  bool m_vier;
  QMap<int, QString> m_bereich;
  QMap<int, Planversion> m_beschlossen;  // every approved version as it was approved
  // Voucher counter; the booking step pre-increments it, so the first booking gets 1001.
  int m_beleg = 1000;

  // Uniform draw in 0..n-1, so n must be at least 1; e.g. w(3) yields 0, 1 or 2.
  int w(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_zufall); }
  // Amounts come in three sizes: one draw in ten goes up to 999,999,999,000 cents, two in ten stay
  // below 300 cents, and the rest stay below 500,000 cents. Two in three come out negative. The
  // raw value is cents times 100, e.g. 12345 cents negated gives raw -1234500.
  Geld betrag() {
    const int art = w(10);
    const qint64 cent = art == 0 ? qint64(w(1000000000)) * 1000 : art < 3 ? w(300) : w(500000);
    return Geld::ausRoh((w(3) ? -cent : cent) * 100);
  }
  // Applies up to three edits to a copy of the given lines. Each edit picks a chart account and
  // reuses its line or appends a new one, so these edits never put an account in twice.
  QList<Planzeile> zufallszeilen(QList<Planzeile> l) {
    const QList<int> konten = m_bereich.keys();
    for (int n = w(4); n > 0; --n) {
      const int konto = konten[w(int(konten.size()))];
      auto it = std::find_if(l.begin(), l.end(), [&](const Planzeile& z) { return z.konto == konto; });
      if (it == l.end()) {
        l << Planzeile{konto};
        // Appending may reallocate the list, so the iterator is taken anew from the end instead of
        // kept from find_if.
        it = l.end() - 1;
      }
      switch (w(5)) {
        // Setting an amount clears the sub-lines, so the amount alone defines the line.
        case 0: it->betrag = betrag(); it->unterzeilen.clear(); break;
        case 1: it->unterzeilen << Unterzeile{QStringLiteral("Posten %1").arg(w(100)), betrag()}; break;
        case 2: {
          const int i = w(101);
          // Shares always sum to 100. With four spheres, i = 37 gives {37, 0, 32, 31}: the rest of
          // 63 is split, and the odd point goes to the third place. With two spheres, i = 37 gives
          // {37, 63, 0, 0}.
          it->anteile = m_vier ? Anteile{i, 0, 100 - i - (100 - i) / 2, (100 - i) / 2} : Anteile{i, 100 - i, 0, 0};
          break;
        }
        case 3: it->anteile.reset(); break;
        // Erasing a line that this same edit appended leaves the list as it was.
        default: l.erase(it); break;
      }
    }
    return l;
  }

  // Snapshots the last version and all versions before acting, so a refused operation can be
  // compared with the state it started from.
  QString schritt() {
    TForm_DataCon& dc = *m_dc;
    const std::optional<Planversion> letzte = letzteVersion(dc.db(), QStringLiteral("4711"), 2024);
    const QList<Planversion> vorher = versionen(dc.db(), QStringLiteral("4711"), 2024);
    // Runs one operation. A refusal (Abgelehnt) only changes the returned label, which notes
    // whether the versions differ from the snapshot afterwards. Other exceptions go on to laufen.
    auto abgelehnt = [&](auto f, const QString& was) {
      try {
        f();
      } catch (const Abgelehnt& a) {
        if (qEnvironmentVariableIsSet("HH_SPUR")) qDebug() << a.meldung();
        if (versionen(dc.db(), QStringLiteral("4711"), 2024) != vorher) return was + QStringLiteral(" (abgelehnt, aber verändert)");
        return was + QStringLiteral(" (abgelehnt)");
      }
      return was;
    };
    // Mostly what the state allows; now and then what it refuses.
    int op = w(12);
    // op comes from w(12), 0 to 11, and these redirections keep the sequence mostly legal. With an
    // existing version, a new-draft request becomes, three times in four, a save (if the last
    // version is a draft) or a supplementary budget (if it is approved). With an approved last
    // version, two in three edits or approvals become a supplementary budget. With a draft, two in
    // three supplementary budgets become an approval.
    if (letzte && op < 2 && w(4)) op = letzte->beschlossen() ? 8 : 2;
    if (letzte && letzte->beschlossen() && op >= 2 && op <= 7 && w(3)) op = 8;
    if (letzte && !letzte->beschlossen() && op == 8 && w(3)) op = 6;
    switch (op) {
      case 0: case 1: {
        const Start s = Start(w(3));
        // Start(w(3)) picks one of the first three start kinds. The number is 0.0 half the time,
        // otherwise between -30.0 and 30.0 in steps of 1.5.
        return abgelehnt([&] { entwurfAnlegen(dc, s, w(2) ? 0.0 : (w(41) - 20) * 1.5); }, QStringLiteral("Entwurf angelegt"));
      }
      case 2: case 3: case 4:
        // Edits start from the last version's lines, or from none when the year has no plan yet.
        return abgelehnt([&] { entwurfSpeichern(dc, zufallszeilen(letzte ? letzte->zeilen : QList<Planzeile>{})); },
                         QStringLiteral("Entwurf gespeichert"));
      case 5: {  // a value no line may hold
        QList<Planzeile> l = letzte ? letzte->zeilen : QList<Planzeile>{};
        // The invalid line uses the first chart account unless the account itself is the faulty
        // value.
        Planzeile z{m_bereich.firstKey()};
        switch (w(4)) {
          case 0: z.konto = 150; break;
          case 1: z.anteile = Anteile{50, 40, 0, 0}; break;
          case 2: z.betrag = Geld::ausRoh(12345); break;  // not whole cents
          // Each sub-line is 100 raw units below Geld::MaxRoh, so their sum lies beyond the money
          // range.
          default: z.unterzeilen = {{QStringLiteral("a"), Geld::ausRoh(Geld::MaxRoh - 100)}, {QStringLiteral("b"), Geld::ausRoh(Geld::MaxRoh - 100)}};
        }
        l.prepend(z);
        try {
          entwurfSpeichern(dc, l);
        } catch (const Abgelehnt&) {
          if (versionen(dc.db(), QStringLiteral("4711"), 2024) != vorher) return QStringLiteral("Unsinn abgelehnt, aber verändert");
          return QStringLiteral("Unsinn abgelehnt");
        }
        // An accepted invalid line stays in the draft, and the following pruefen turns it into a
        // failure.
        return QStringLiteral("Unsinn angenommen!");
      }
      case 6: case 7:
        return abgelehnt(
            [&] {
              // The approval date lies 0 to 39 days after the last supplementary date, or after
              // the fixed fallback when there is none.
              const QDate ab = letzte && letzte->nachtragDatum.isValid() ? letzte->nachtragDatum : QDate(2023, 11, 1);
              const Planversion p = beschliessen(dc, ab.addDays(w(40)), w(2) ? Mitgliederversammlung : Vorstand);
              // Only an approval that returned is recorded, keyed by version number and exactly as
              // beschliessen gave it back.
              m_beschlossen.insert(p.version, p);
            },
            QStringLiteral("beschlossen"));
      case 8:
        // The date is shifted -3 to +26 days from the last approval date, so some requests fall
        // before it.
        return abgelehnt([&] { nachtragAnlegen(dc, (letzte ? letzte->beschlussDatum : QDate(2024, 3, 1)).addDays(w(30) - 3), QStringLiteral("Neue Halle")); },
                         QStringLiteral("Nachtrag"));
      case 9:
        return abgelehnt([&] { entwurfVerwerfen(dc); }, QStringLiteral("Entwurf verworfen"));
      case 10: {
        // The booking is written as a new one, on a random day of the year and against a random
        // chart account. Its amount is a random betrag scaled down by 1000 and formatted with two
        // decimals.
        dc.StringVerarbeitungsStatus = QStringLiteral("neu");
        const QList<int> konten = m_bereich.keys();
        BuchungSchreiben(dc, planbuchung(++m_beleg, QDate(2024, 1, 1).addDays(w(360)), formatZahl(betrag().toDouble() / 1000, 2, false),
                                         konten[w(int(konten.size()))]));
        return QStringLiteral("gebucht");
      }
      // Op 11 round-trips a backup of the year and requires the plan versions after the restore to
      // equal those before.
      default: {
        const QList<Planversion> davor = versionen(dc.db(), QStringLiteral("4711"), 2024);
        const QString datei = m_u.tmp.path() + QStringLiteral("/plan.ZVS");
        Datensichern(dc);
        if (!Dateikopieren(dc, datei, false)) return QStringLiteral("Sicherung fehlgeschlagen!");
        if (!Datenherstellen(dc, datei, 2024)) return QStringLiteral("Rücksicherung fehlgeschlagen!");
        if (versionen(dc.db(), QStringLiteral("4711"), 2024) != davor) return QStringLiteral("Rücksicherung: anderer Plan!");
        return QStringLiteral("gesichert und zurückgeladen");
      }
    }
  }

  // Checks the rules after each step and returns the first violation as text, or an empty string.
  // The numbers in the comments below refer to the rule list of the budget document.
  QString pruefen() {
    TForm_DataCon& dc = *m_dc;
    const QList<Planversion> l = versionen(dc.db(), QStringLiteral("4711"), 2024);
    // Audit log entries of the plan for this club and year, keyed by status, with the version
    // number as text as the value.
    QMultiMap<QString, QString> log;
    {
      // The block ends the statement's lifetime as soon as its rows are read.
      SQLite::Statement q(dc.db(), "SELECT STATUS, FELDINHALT1 FROM QELZV_AUDITLOG WHERE TABELLENNAME = 'HAUSHALTSPLAN' "
                                   "AND VEREINNUMMER = '4711' AND JAHR = 2024");
      while (q.executeStep())
        log.insert(QString::fromStdString(q.getColumn(0).getString()), QString::fromStdString(q.getColumn(1).getString()));
    }
    for (int i = 0; i < l.size(); ++i) {
      const Planversion& p = l[i];
      const QString v = QStringLiteral("Version %1: ").arg(p.version);
      // 6. numbered without gaps; only the last may be a draft
      if (p.version != i + 1) return v + QStringLiteral("Lücke in der Nummerierung");
      // Every version but the last must be approved; e.g. a draft version 1 followed by a version
      // 2 fails here at version 1.
      if (i + 1 < l.size() && !p.beschlossen()) return v + QStringLiteral("Entwurf vor der letzten Version");
      // 7. approval and supplementary budget carry their data
      if (p.beschlossen() != (p.beschlussDatum.isValid() && (p.beschlossenDurch == Mitgliederversammlung ||
                                                             p.beschlossenDurch == Vorstand)))
        return v + QStringLiteral("Beschluss ohne Datum oder Gremium, oder Entwurf mit Beschluss");
      // Versions after the first are supplementary budgets and need both a date and a reason;
      // version 1 must not carry both.
      if ((p.version > 1) != (p.nachtragDatum.isValid() && !p.nachtragGrund.isEmpty()))
        return v + QStringLiteral("Nachtrag ohne Datum oder Grund");
      // 6. an approved version never changes
      if (p.beschlossen()) {
        if (!m_beschlossen.contains(p.version)) return v + QStringLiteral("beschlossen, ohne dass es beschlossen wurde");
        // Compares the whole stored version, lines included, with the copy taken at approval.
        if (m_beschlossen.value(p.version) != p) return v + QStringLiteral("nach dem Beschluss verändert");
      }
      // 8. the change log knows every version and approval
      if (!log.values(p.version == 1 ? QStringLiteral("Entwurf angelegt") : QStringLiteral("Nachtrag angelegt"))
               .contains(QString::number(p.version)))
        return v + QStringLiteral("nicht im Änderungsprotokoll");
      // An approved version also needs a "beschlossen" log entry carrying its number.
      if (p.beschlossen() && !log.values(QStringLiteral("beschlossen")).contains(QString::number(p.version)))
        return v + QStringLiteral("Beschluss nicht im Änderungsprotokoll");
      // Accounts seen so far in this version; a second line on the same account fails the next
      // check.
      QSet<int> konten;
      qint64 gesamt = 0;
      for (const Planzeile& z : p.zeilen) {
        const QString k = v + QStringLiteral("Konto %1: ").arg(z.konto);
        // 1. nominal accounts of the year's chart, each once
        if (!m_bereich.contains(z.konto) || konten.contains(z.konto)) return k + QStringLiteral("kein Sachkonto oder doppelt");
        konten.insert(z.konto);
        // 2. whole cents within the money range
        if (z.betrag.roh() % 100 || !betragImBereich(z.betrag.toDouble())) return k + QStringLiteral("Betrag ungültig");
        // 3. sub-lines add up to the account's plan
        if (!z.unterzeilen.isEmpty()) {
          // Sub-lines are only checked when present; e.g. 10.00 and 5.50 must give a line amount
          // of 15.50.
          Geld s;
          for (const Unterzeile& u : z.unterzeilen) s = s + u.betrag;
          if (s != z.betrag) return k + QStringLiteral("Unterpositionen ergeben nicht den Plan");
        }
        // 5. own shares whole per cent adding up to 100, only in the spheres the club keeps
        if (z.anteile && !anteilePruefen(*z.anteile, m_vier).isEmpty()) return k + QStringLiteral("Anteile ungültig");
        // 4. the split is the account's or the treasurer's and adds up exactly
        if (z.bereiche != verteilen(z.betrag, z.anteile.value_or(kontoAnteile(m_bereich.value(z.konto))), m_vier))
          return k + QStringLiteral("Verteilung nicht nach den Anteilen");
        // The comparison above only proves that bereiche equals the output of verteilen, so this
        // also catches verteilen itself not adding up.
        if ((z.bereiche[0] + z.bereiche[1] + z.bereiche[2] + z.bereiche[3]) != z.betrag)
          return k + QStringLiteral("Bereiche ergeben nicht den Plan");
        // A two-sphere club must keep the Zweck and Vermoegen parts at zero.
        if (!m_vier && (z.bereiche[Zweck] != Geld() || z.bereiche[Vermoegen] != Geld()))
          return k + QStringLiteral("Betrag in einem Bereich, den der Verein nicht führt");
        // Total over all lines in raw units, compared with the computed result below.
        gesamt += z.betrag.roh();
      }
      // 9. the planned result is the sum of the lines, per sphere and in total
      const Planergebnis e = ergebnis(p);
      // einnahmen plus ausgaben must equal the total, so ausgaben carries its negative sign.
      if (e.gesamt != gesamt || e.bereich[0] + e.bereich[1] + e.bereich[2] + e.bereich[3] != gesamt ||
          e.einnahmen + e.ausgaben != gesamt)
        return v + QStringLiteral("Planergebnis ist nicht die Summe der Zeilen");
    }
    // 6. no approved version is ever lost
    for (auto it = m_beschlossen.cbegin(); it != m_beschlossen.cend(); ++it)
      if (it.key() > l.size()) return QStringLiteral("beschlossene Version %1 verschwunden").arg(it.key());
    // An approval key above the version count means that version vanished, since numbering runs
    // without gaps from 1.
    return {};
  }
};

}  // namespace

// Runs the random sequence for three seeds, each with four and with two spheres, six rows in all.
class TestHaushaltsgesetze : public QObject {
  Q_OBJECT

 private slots:
  void zufallsfolgen_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("vier");
    for (unsigned seed : {1u, 7u, 20241214u}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 vier").arg(seed))) << seed << true;
      QTest::newRow(qPrintable(QStringLiteral("%1 zwei").arg(seed))) << seed << false;
    }
  }
  void zufallsfolgen() {
    QFETCH(unsigned, seed);
    QFETCH(bool, vier);
    Lauf lauf(seed, vier);
    // Runs 150 steps; a failure message starts with the seed so the row can be replayed.
    const QString fehler = lauf.laufen(150);
    QVERIFY2(fehler.isEmpty(), qPrintable(QStringLiteral("Seed %1: %2").arg(seed).arg(fehler)));
    // With fewer than two approvals, the never-changes and supplementary rules would be barely
    // exercised.
    QVERIFY2(lauf.beschlossen() >= 2, "zu wenige Beschlüsse, die Folge prüft zu wenig");
  }
};

QTEST_GUILESS_MAIN(TestHaushaltsgesetze)
#include "tst_haushaltsgesetze.moc"
