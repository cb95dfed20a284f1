/*
 * Builds the data for the two budget reports, the plan (shown beside last year's plan and actual
 * figures) and the plan-versus-actual comparison, as rows of a temporary table shaped like the
 * bookings table, and returns the query that reads it. berichtsabfrage chooses the plan version,
 * gathers accounts and per-sphere figures, and turns each account into one row per sphere section.
 * schreiben then stores those rows, mapping their fields onto bookings columns. auftrag is the
 * entry by report name and turns refused options or an Abgelehnt into an error text.
 */
#include "haushalt/Haushaltsbericht.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "haushalt/Haushalt.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFileInfo>

#include <cmath>

namespace zv::haushalt {

namespace {

// The spheres in the order of the income statement.
struct Abschnitt {
  Bereich bereich;
  const char* name;
};
// Sections are listed in the order I, V, Z, W, and a row's section number is its index here plus
// one.
constexpr Abschnitt Abschnitte[] = {{Ideell, "ideeller Bereich"},
                                    {Vermoegen, "Vermögensverwaltung"},
                                    {Zweck, "Zweckbetrieb"},
                                    {Wirtschaftlich, "wirtschaftlicher Geschäftsbetrieb"}};

struct Zeile {
  int abschnitt = 0, konto = 0, pos = 0;
  QString abschnittName, kontoName, bemerkung;
  // In the plan report, iBetrag is last year's plan and wBetrag last year's actual figure. In the
  // comparison, zuwachs is the actual figure, totLine plan minus actual and totTotal actual minus
  // plan. Sub-line rows carry their amount in totLine only.
  qint64 betrag = 0, ein = 0, aus = 0, iBetrag = 0, wBetrag = 0, zuwachs = 0, totLine = 0, totTotal = 0;
  std::optional<double> prozent;
};

// Example: version 2 as a draft reads "Haushaltsplan J, Nachtrag 1, Entwurf (nicht beschlossen)".
QString standText(const Planversion& p) {
  QString t = QStringLiteral("Haushaltsplan %1").arg(p.jahr);
  if (p.version > 1) t += QStringLiteral(", Nachtrag %1").arg(p.version - 1);
  if (!p.beschlossen()) return t + QStringLiteral(", Entwurf (nicht beschlossen)");
  return t + QStringLiteral(", beschlossen %1 am %2")
                 .arg(p.beschlossenDurch == Vorstand ? QStringLiteral("vom Vorstand")
                                                     : QStringLiteral("von der Mitgliederversammlung"),
                      formatDatum(p.beschlussDatum));
}

void schreiben(TForm_DataCon& dc, const QList<Zeile>& zeilen, const Planversion& p, const QDate& bis) {
  SQLite::Database& db = dc.db();
  // Dropping first means every call starts empty. WHERE 0 copies the bookings table's current
  // columns without any of its rows.
  db.exec("DROP TABLE IF EXISTS temp.ZV_HAUSHALTSBERICHT");
  db.exec("CREATE TEMP TABLE ZV_HAUSHALTSBERICHT AS SELECT * FROM main.QELZV_BUCHUNGEN WHERE 0");
  SQLite::Statement q(db,
                      "INSERT INTO temp.ZV_HAUSHALTSBERICHT (SCHLUESSEL, JAHR, VEREINSNUMMER, FINANZKONTONUMMER, "
                      "FINANZKONTO_BEZEICHNUNG, GEGENKONTONUMMER, GEGENKONTOBEZEICHNUNG, BELEGNUMMER, BEMERKUNG, BETRAG, "
                      "BETRAG_EINNAHMEN, BETRAG_AUSGABEN, I_BETRAG, W_BETRAG, BETRAG_ZUWACHS, TOT_LINE, TOT_TOTAL, I_ANTEIL, "
                      "DATUM, ANGELEGT_VON, GEAENDERT_VON, FESTGESCHRIEBEN_VON) VALUES "
                      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  const QString stand = standText(p);
  const QString zeitraum = formatDatum(dc.WirtschaftsJahresbegin) + QStringLiteral(" bis ") + formatDatum(bis);
  const QString nachtrag = p.version > 1 ? QStringLiteral("Nachtrag vom %1: %2").arg(formatDatum(p.nachtragDatum), p.nachtragGrund)
                                         : QString();
  qint64 nr = 0;
  for (const Zeile& z : zeilen) {
    q.reset();
    q.clearBindings();
    int i = 0;
    // SCHLUESSEL is a running 1-based number, which the returned query orders by, so the rows
    // appear in the order they were built.
    q.bind(++i, static_cast<int64_t>(++nr));
    q.bind(++i, p.jahr);
    q.bind(++i, dc.StringAktVereinsNummer.toStdString());
    // The section goes into the finance-account columns, the plan account into the counter-account
    // columns, and the sub-line position into BELEGNUMMER.
    q.bind(++i, z.abschnitt);
    q.bind(++i, z.abschnittName.toStdString());
    q.bind(++i, z.konto);
    q.bind(++i, z.kontoName.toStdString());
    q.bind(++i, z.pos);
    q.bind(++i, z.bemerkung.toStdString());
    for (qint64 w : {z.betrag, z.ein, z.aus, z.iBetrag, z.wBetrag, z.zuwachs, z.totLine, z.totTotal})
      q.bind(++i, static_cast<int64_t>(w));
    // Skipping the index leaves I_ANTEIL NULL, because the bindings were cleared for this row.
    if (z.prozent) q.bind(++i, *z.prozent);
    else ++i;
    q.bind(++i, datumDb(bis).toStdString());
    // The status, period and supplement texts are repeated on every row, in the ANGELEGT_VON,
    // GEAENDERT_VON and FESTGESCHRIEBEN_VON columns.
    q.bind(++i, stand.toStdString());
    q.bind(++i, zeitraum.toStdString());
    q.bind(++i, nachtrag.toStdString());
    q.exec();
  }
}

}  // namespace

berichte::Abfrage berichtsabfrage(TForm_DataCon& dc, const QString& vorlage, const std::optional<QDate>& bis,
                                  std::optional<int> version) {
  SQLite::Database& db = dc.db();
  const QString& v = dc.StringAktVereinsNummer;
  const int jahr = dc.IntegerAktJahr;
  const QList<Planversion> alle = versionen(db, v, jahr);
  std::optional<Planversion> plan;
  for (const Planversion& p : alle)
    if (version ? p.version == *version : (p.beschlossen() || !plan || !plan->beschlossen())) plan = p;
  if (!plan) {
    if (version) throw Abgelehnt(QStringLiteral("Den Haushaltsplan %1 gibt es für %2 nicht.").arg(*version).arg(jahr));
    throw Abgelehnt(QStringLiteral("Für das Buchungsjahr %1 gibt es keinen Haushaltsplan.").arg(jahr));
  }
  // bis defaults to the end of the fiscal year and must lie within it.
  const QDate ende = bis.value_or(dc.WirtschaftsJahresende);
  if (ende < dc.WirtschaftsJahresbegin || ende > dc.WirtschaftsJahresende)
    throw Abgelehnt(QStringLiteral("Das Datum %1 liegt nicht im Wirtschaftsjahr %2 bis %3.")
                        .arg(formatDatum(ende), formatDatum(dc.WirtschaftsJahresbegin), formatDatum(dc.WirtschaftsJahresende)));
  QMap<int, QString> namen;
  for (const Planenkonto& k : planbareKonten(dc, jahr)) namen.insert(k.nummer, k.name);
  QMap<int, const Planzeile*> planzeilen;
  for (const Planzeile& z : plan->zeilen) planzeilen.insert(z.konto, &z);
  const bool sollIst = vorlage == VorlageSollIst;
  const bool vier = dc.BooelanVierBereiche;

  QMap<int, std::array<qint64, 4>> ist, vorjahrIst, vorjahrPlan;
  // Only the maps the chosen report needs are filled; the others stay empty, and value() on an
  // empty map yields zeros.
  if (sollIst) {
    ist = istJeKonto(dc, jahr, bis);
  } else {
    vorjahrIst = istJeKonto(dc, jahr - 1);
    if (const std::optional<Planversion> vp = gueltigeVersion(db, v, jahr - 1))
      for (const Planzeile& z : vp->zeilen)
        vorjahrPlan.insert(z.konto, {z.bereiche[0].roh(), z.bereiche[1].roh(), z.bereiche[2].roh(), z.bereiche[3].roh()});
  }
  QList<int> konten = planzeilen.keys();
  // Accounts that appear only in the figures join the list when this year's chart names them.
  for (const QMap<int, std::array<qint64, 4>>* m : {&ist, &vorjahrIst, &vorjahrPlan})
    for (auto it = m->cbegin(); it != m->cend(); ++it)
      if (!konten.contains(it.key()) && namen.contains(it.key())) konten << it.key();
  // Bookings on an account this year's chart does not know still show (as the statement shows them).
  for (auto it = ist.cbegin(); it != ist.cend(); ++it)
    if (!konten.contains(it.key())) konten << it.key();
  std::sort(konten.begin(), konten.end());

  QList<Zeile> zeilen;
  for (int a = 0; a < 4; ++a) {
    const Bereich b = Abschnitte[a].bereich;
    if (!vier && (b == Zweck || b == Vermoegen)) continue;
    for (int konto : konten) {
      const Planzeile* pz = planzeilen.value(konto);
      Zeile z;
      z.abschnitt = a + 1;
      z.abschnittName = QString::fromUtf8(Abschnitte[a].name);
      z.konto = konto;
      z.kontoName = namen.value(konto);
      z.betrag = pz ? pz->bereiche[b].roh() : 0;
      (z.betrag < 0 ? z.aus : z.ein) = z.betrag;
      if (sollIst) {
        z.zuwachs = ist.value(konto)[b];
        z.totLine = z.betrag - z.zuwachs;
        z.totTotal = z.zuwachs - z.betrag;
        // The deviation in per cent of the plan, to two places. Example: plan 1000000 and actual
        // 1200000 give totTotal 200000, so 10000·200000/1000000 = 2000 and, after rounding, 20.0
        // %.
        if (z.betrag != 0) z.prozent = std::round(10000.0 * double(z.totTotal) / std::fabs(double(z.betrag))) / 100.0;
        if (!pz && z.zuwachs != 0) z.bemerkung = QStringLiteral("ohne Plan");
        else if (z.prozent && std::fabs(*z.prozent) > Schwelle) z.bemerkung = QStringLiteral("über %1 %").arg(Schwelle);
        // Rows with neither plan nor actual figures are dropped after they have been computed.
        if (z.betrag == 0 && z.zuwachs == 0) continue;
      } else {
        z.iBetrag = vorjahrPlan.value(konto)[b];
        z.wBetrag = vorjahrIst.value(konto)[b];
        if (z.betrag == 0 && z.iBetrag == 0 && z.wBetrag == 0) continue;
      }
      zeilen << z;
      // sub-lines under the account in the sphere of its largest share
      if (!sollIst && pz && !pz->unterzeilen.isEmpty()) {
        // The sphere with the largest absolute amount wins, with ties going to the lower index, so
        // the sub-lines appear in exactly one section.
        int groesster = 0;
        for (int i = 1; i < 4; ++i)
          if (std::llabs(pz->bereiche[i].roh()) > std::llabs(pz->bereiche[groesster].roh())) groesster = i;
        // This skips only the sub-lines; the account's own row has already been added.
        if (groesster != b) continue;
        for (int i = 0; i < pz->unterzeilen.size(); ++i) {
          Zeile u;
          u.abschnitt = z.abschnitt;
          u.abschnittName = z.abschnittName;
          u.konto = konto;
          u.kontoName = z.kontoName;
          u.pos = i + 1;
          u.bemerkung = pz->unterzeilen[i].text;
          u.totLine = pz->unterzeilen[i].betrag.roh();
          zeilen << u;
        }
      }
    }
  }
  schreiben(dc, zeilen, *plan, ende);
  return {QStringLiteral("SELECT * FROM temp.ZV_HAUSHALTSBERICHT ORDER BY SCHLUESSEL"), {}};
}

const QStringList& berichtsnamen() {
  // The order matters: auftrag treats index 1 as the plan-versus-actual report.
  static const QStringList n{QFileInfo(VorlagePlan).completeBaseName(), QFileInfo(VorlageSollIst).completeBaseName()};
  return n;
}

Berichtsauftrag auftrag(TForm_DataCon& dc, const QString& name, const Berichtswunsch& w) {
  Berichtsauftrag a;
  const bool sollIst = name == berichtsnamen()[1];
  // The comparison accepts only bis, and the plan report accepts no options; the refusal is
  // returned before any data is built.
  if (w.von || w.konto || (w.bis && !sollIst)) {
    a.fehler = sollIst ? QStringLiteral("Der Soll-Ist-Vergleich beginnt immer am Anfang des Wirtschaftsjahres; --von und "
                                        "--konto gelten dafür nicht.")
                       : QStringLiteral("Der Haushaltsplan umfasst immer das ganze Buchungsjahr; --von, --bis und --konto "
                                        "gelten dafür nicht.");
    return a;
  }
  try {
    a.vorlage = sollIst ? VorlageSollIst : VorlagePlan;
    a.buchungen = berichtsabfrage(dc, a.vorlage, w.bis);
  } catch (const Abgelehnt& e) {
    // Resetting clears the template and any partial result, so the caller sees only the error
    // text.
    a = {};
    a.fehler = e.meldung();
  }
  return a;
}

}  // namespace zv::haushalt
