/*
 * Rebuilds, from a year's booking rows, each change or reversal made to a booking and turns the
 * result into the table behind a report. aenderungen first probes the database for any archived
 * row, then loads the year, pairs each archived row with its reversal, links a transfer's mirror
 * row and looks for the row a change wrote afterwards. Each result is an Aenderung whose rows
 * carry a role (original, reversal, new) and a mirror flag. aenderungsspurQuelle flattens those
 * rows into the columns named by aenderungsFelder, in that same order. The report template groups
 * the rows by the running change number NR.
 */
#include "jahresabschluss/Aenderungsspur.h"

#include "common/Formate.h"
#include "data/Tabellen.h"
#include "jahresabschluss/Pruefbericht.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdlib>

namespace zv::jahresabschluss {
namespace {

using berichte::Wert;

// Rows whose counter account is this number are treated as opening bookings; neueBuchung handles
// them separately.
constexpr int Eroeffnungskonto = 999;

// A row linked to itself is archived; a row linked to another key is a reversal; a row with no
// link is live.
bool istArchiviert(const BuchungZeile& b) { return b.STORNOSCHLUESSEL && *b.STORNOSCHLUESSEL == b.SCHLUESSEL; }
bool istStorno(const BuchungZeile& b) { return b.STORNOSCHLUESSEL && *b.STORNOSCHLUESSEL != b.SCHLUESSEL; }

// Stamped in the same step: same user, same day, at most two seconds apart (the stamps
// are taken one after the other).
bool gleicherSchritt(const QString& vonA, const QDate& amA, const QTime& umA, const QString& vonB, const QDate& amB,
                     const QTime& umB) {
  // An invalid date never matches, even against another invalid date, so unstamped rows are never
  // joined.
  if (vonA != vonB || amA != amB || !amA.isValid()) return false;
  // If either time is missing, both must be missing: an invalid time equals only another invalid
  // one.
  if (!umA.isValid() || !umB.isValid()) return umA == umB;
  // Example: 10:30:00 and 10:30:02 are one step, but 10:30:00 and 10:30:03 are not.
  return std::abs(umA.secsTo(umB)) <= 2;
}

// The year's bookings held in memory for the lookups below.
struct Jahr {
  // Must stay sorted by ascending SCHLUESSEL, because nach uses a binary search.
  QList<BuchungZeile> zeilen;  // by key
  QHash<qint64, int> nachSchluessel;

  // Finds the mirror row of a transfer: the first other row with the same positive FINGEGENKTO,
  // found by a linear scan. An empty or non-positive link yields nullptr.
  const BuchungZeile* partner(const BuchungZeile& b) const {
    if (b.FINGEGENKTO.value_or(0) <= 0) return nullptr;
    for (const BuchungZeile& p : zeilen)
      if (p.SCHLUESSEL != b.SCHLUESSEL && p.FINGEGENKTO == b.FINGEGENKTO) return &p;
    return nullptr;
  }
  // The first row with a key above `schluessel`.
  const BuchungZeile* nach(qint64 schluessel) const {
    // upper_bound returns the first row whose key is strictly greater. With keys 10, 12, 15,
    // nach(12) gives 15 and nach(15) gives nullptr.
    const auto it = std::upper_bound(zeilen.cbegin(), zeilen.cend(), schluessel,
                                     [](qint64 s, const BuchungZeile& b) { return s < b.SCHLUESSEL; });
    return it == zeilen.cend() ? nullptr : &*it;
  }
};

// The booking a change wrote after the reversal `storno` of `alt`, or none for a plain reversal.
const BuchungZeile* neueBuchung(const Jahr& j, const BuchungZeile& alt, const BuchungZeile& storno) {
  // An opening is corrected in place. The first archived opening on the same account with a higher
  // key holds the corrected amount. If there is none, the live opening row holds it.
  if (alt.GEGENKONTONUMMER == Eroeffnungskonto) {
    // A corrected opening keeps its live row with the new amount; a later correction
    // archives a copy of that amount, which is then the new value of this one.
    for (const BuchungZeile& b : j.zeilen)
      if (b.SCHLUESSEL > alt.SCHLUESSEL && istArchiviert(b) && b.GEGENKONTONUMMER == Eroeffnungskonto &&
          b.FINANZKONTONUMMER == alt.FINANZKONTONUMMER)
        return &b;
    // Fallback when no later archive exists: the live opening on the same finance account.
    for (const BuchungZeile& b : j.zeilen)
      if (!b.STORNOSCHLUESSEL && b.GEGENKONTONUMMER == Eroeffnungskonto && b.FINANZKONTONUMMER == alt.FINANZKONTONUMMER)
        return &b;
    return nullptr;
  }
  // Otherwise the new row must be the row that directly follows the reversal by key. It must not
  // itself be a reversal, and it must be on the same finance account.
  const BuchungZeile* n = j.nach(storno.SCHLUESSEL);
  if (!n || istStorno(*n) || n->FINANZKONTONUMMER != alt.FINANZKONTONUMMER) return nullptr;
  // Created when the reversal was and when the old row was archived.
  if (!gleicherSchritt(n->ANGELEGT_VON, n->ANGELEGT_DATUM, n->ANGELEGT_ZEIT, storno.ANGELEGT_VON, storno.ANGELEGT_DATUM,
                       storno.ANGELEGT_ZEIT) ||
      !gleicherSchritt(n->ANGELEGT_VON, n->ANGELEGT_DATUM, n->ANGELEGT_ZEIT, alt.GEAENDERT_VON, alt.GEAENDERT_DATUM,
                       alt.GEAENDERT_ZEIT))
    return nullptr;
  return n;
}

QString zeitText(const QDate& d, const QTime& t) {
  QString s = formatDatum(d);
  if (t.isValid()) s += QStringLiteral(" um ") + formatZeit(t);
  return s;
}

QString stempel(const QString& was, const QString& von, const QDate& am, const QTime& um) {
  // A stamp with neither user nor date gives an empty text, so the caller can drop it.
  if (von.isEmpty() && !am.isValid()) return {};
  QString s = was;
  if (am.isValid()) s += QStringLiteral(" am ") + zeitText(am, um);
  if (!von.isEmpty()) s += QStringLiteral(" von ") + von;
  return s;
}

// "erfasst am 03.02.2024 um 10:30 von Kassiererin, festgeschrieben am …, geändert am …"
QString stempel(const BuchungZeile& b) {
  // Only non-empty stamps are joined, so a row with no stamps at all gives an empty string.
  QStringList teile;
  for (const QString& t : {stempel(QStringLiteral("erfasst"), b.ANGELEGT_VON, b.ANGELEGT_DATUM, b.ANGELEGT_ZEIT),
                           stempel(QStringLiteral("festgeschrieben"), b.FESTGESCHRIEBEN_VON, b.FESTGESCHRIEBEN_DATUM,
                                   b.FESTGESCHRIEBEN_ZEIT),
                           stempel(QStringLiteral("geändert"), b.GEAENDERT_VON, b.GEAENDERT_DATUM, b.GEAENDERT_ZEIT)})
    if (!t.isEmpty()) teile << t;
  return teile.join(QStringLiteral(", "));
}

}  // namespace

QString rollenText(Spurrolle rolle) {
  switch (rolle) {
    case Spurrolle::Urspruenglich: return QStringLiteral("Ursprünglich");
    case Spurrolle::Storno: return QStringLiteral("Storno");
    case Spurrolle::Neu: return QStringLiteral("Neu");
  }
  // Reached only for a value outside the enum's three cases.
  return {};
}

QString Aenderung::text() const {
  const BuchungZeile& b = urspruenglich();
  const QString s = QStringLiteral("Beleg %1 vom %2").arg(b.BELEGNUMMER).arg(formatDatum(b.DATUM));
  const QString was = stempel(geaendert ? QStringLiteral("geändert") : QStringLiteral("storniert"), von, am, um);
  // Without any change stamp the text still says whether the booking was changed or reversed.
  return was.isEmpty() ? s + (geaendert ? QStringLiteral(" geändert") : QStringLiteral(" storniert")) : s + QLatin1Char(' ') + was;
}

QList<Aenderung> aenderungen(SQLite::Database& db, const QString& verein, int jahr) {
  // Only an archived row makes a change; a year without one is not read into memory at all
  // (a large year's rows as records are several times its file).
  SQLite::Statement archiv(db, "SELECT 1 FROM QELZV_BUCHUNGEN WHERE STORNOSCHLUESSEL IS NOT NULL AND VEREINSNUMMER = ? AND "
                               "JAHR = ? LIMIT 1");
  archiv.bind(1, verein.toStdString());
  archiv.bind(2, jahr);
  // No archived row in this association and year means no changes. The full load below is then
  // skipped.
  if (!archiv.executeStep()) return {};
  Jahr j;
  // buchungenDesJahres is expected to return the rows sorted by key, which Jahr::nach relies on.
  j.zeilen = tabellen::buchungenDesJahres(db, verein, jahr);
  // The reversal of each archived row. Rows of older files may share a link that is
  // neither row's key: the one with change stamps, else the older one, is the archived row.
  QHash<qint64, QList<int>> paare;
  // Groups row indices by their link value. Each group holds the archived row and the row or rows
  // that reverse it.
  for (int i = 0; i < j.zeilen.size(); ++i)
    if (j.zeilen[i].STORNOSCHLUESSEL) paare[*j.zeilen[i].STORNOSCHLUESSEL] << i;
  struct Paar {
    int archiv = -1, storno = -1;
  };
  QHash<qint64, Paar> nachArchiv;  // key of the archived row -> pair
  for (auto it = paare.cbegin(); it != paare.cend(); ++it) {
    const QList<int>& l = it.value();
    Paar p;
    // Normally the archived row is the one whose own key equals the group's link.
    for (int i : l)
      if (j.zeilen[i].SCHLUESSEL == it.key()) p.archiv = i;
    // No row owns the link. The candidate is picked pairwise.
    if (p.archiv < 0) {
      for (int i : l) {
        const BuchungZeile& b = j.zeilen[i];
        if (p.archiv < 0) {
          p.archiv = i;
          continue;
        }
        const BuchungZeile& a = j.zeilen[p.archiv];
        const bool bGeaendert = b.GEAENDERT_DATUM.isValid(), aGeaendert = a.GEAENDERT_DATUM.isValid();
        // A row with change stamps beats one without. If both or neither have them, the lower key
        // wins. Example: keys 40 (no stamps) and 41 (stamped) gives 41; keys 40 and 41, both
        // unstamped, gives 40.
        if (bGeaendert != aGeaendert ? bGeaendert : b.SCHLUESSEL < a.SCHLUESSEL) p.archiv = i;
      }
    }
    // The first other row in the group becomes the reversal. A group of one row keeps storno at
    // -1.
    for (int i : l)
      if (i != p.archiv && p.storno < 0) p.storno = i;
    // Keyed by the archived row's key, so partner lookups below can find a mirror's pair.
    nachArchiv.insert(j.zeilen[p.archiv].SCHLUESSEL, p);
  }

  // One change per archived row; a transfer's mirror joins the row reversed first.
  QList<Paar> reihenfolge = nachArchiv.values();
  // Without a reversal, the archived row's own key is used for ordering. The sort makes the output
  // order independent of the hash order.
  auto stornoSchluessel = [&](const Paar& p) { return p.storno >= 0 ? j.zeilen[p.storno].SCHLUESSEL : j.zeilen[p.archiv].SCHLUESSEL; };
  std::sort(reihenfolge.begin(), reihenfolge.end(),
            [&](const Paar& a, const Paar& b) { return stornoSchluessel(a) < stornoSchluessel(b); });
  // Indices of archived rows already reported. A mirror taken into one change is then skipped when
  // its own pair comes up.
  QSet<int> erledigt;
  QList<Aenderung> out;
  for (const Paar& p : reihenfolge) {
    if (erledigt.contains(p.archiv)) continue;
    erledigt << p.archiv;
    const BuchungZeile& alt = j.zeilen[p.archiv];
    Aenderung a;
    a.von = alt.GEAENDERT_VON;
    a.am = alt.GEAENDERT_DATUM;
    a.um = alt.GEAENDERT_ZEIT;
    a.zeilen << Spurbuchung{Spurrolle::Urspruenglich, false, alt};
    const BuchungZeile* storno = p.storno >= 0 ? &j.zeilen[p.storno] : nullptr;
    if (storno) a.zeilen << Spurbuchung{Spurrolle::Storno, false, *storno};

    // The mirror row of a transfer, archived in the same step.
    QList<Spurbuchung> gegen;
    const BuchungZeile* letzterStorno = storno;
    // The mirror counts only if it was archived too and has its own pair. Its rows are added with
    // the mirror flag set.
    if (const BuchungZeile* g = j.partner(alt); g && istArchiviert(*g) && nachArchiv.contains(g->SCHLUESSEL)) {
      const Paar& gp = nachArchiv[g->SCHLUESSEL];
      if (!erledigt.contains(gp.archiv)) {
        erledigt << gp.archiv;
        gegen << Spurbuchung{Spurrolle::Urspruenglich, true, *g};
        if (gp.storno >= 0) {
          gegen << Spurbuchung{Spurrolle::Storno, true, j.zeilen[gp.storno]};
          // The new rows are sought after the later of the two reversals. Both sides of the
          // transfer were reversed before the new bookings were written.
          if (!letzterStorno || j.zeilen[gp.storno].SCHLUESSEL > letzterStorno->SCHLUESSEL)
            letzterStorno = &j.zeilen[gp.storno];
        }
      }
    }
    // With no reversal at all, nothing can follow, and the change stays a plain "storniert".
    if (letzterStorno) {
      if (const BuchungZeile* neu = neueBuchung(j, alt, *letzterStorno)) {
        a.geaendert = true;
        a.zeilen << Spurbuchung{Spurrolle::Neu, false, *neu};
        // An opening correction has no mirror. Elsewhere the new row's transfer partner is listed
        // as the new mirror.
        if (const BuchungZeile* spiegel = j.partner(*neu); spiegel && alt.GEGENKONTONUMMER != Eroeffnungskonto)
          gegen << Spurbuchung{Spurrolle::Neu, true, *spiegel};
      }
    }
    // Mirror rows come after all rows of the primary side.
    a.zeilen << gegen;
    out << a;
  }
  return out;
}

const QStringList& aenderungsFelder() {
  // The column order here must match the value order pushed in aenderungsspurQuelle: 24 columns,
  // with HINWEIS second to last.
  static const QStringList felder = {
      QStringLiteral("NR"),
      QStringLiteral("VORGANG"),
      QStringLiteral("ART"),
      QStringLiteral("ZEILE"),
      QStringLiteral("GEGENBUCHUNG"),
      QStringLiteral("SCHLUESSEL"),
      QStringLiteral("BELEGNUMMER"),
      QStringLiteral("DATUM"),
      QStringLiteral("FINANZKONTONUMMER"),
      QStringLiteral("GEGENKONTONUMMER"),
      QStringLiteral("GEGENKONTOBEZEICHNUNG"),
      QStringLiteral("BEMERKUNG"),
      QStringLiteral("BETRAG"),
      QStringLiteral("ANGELEGT_VON"),
      QStringLiteral("ANGELEGT_DATUM"),
      QStringLiteral("ANGELEGT_ZEIT"),
      QStringLiteral("FESTGESCHRIEBEN_VON"),
      QStringLiteral("FESTGESCHRIEBEN_DATUM"),
      QStringLiteral("FESTGESCHRIEBEN_ZEIT"),
      QStringLiteral("GEAENDERT_VON"),
      QStringLiteral("GEAENDERT_DATUM"),
      QStringLiteral("GEAENDERT_ZEIT"),
      QStringLiteral("HINWEIS"),
      QStringLiteral("STEMPEL")};
  return felder;
}

std::unique_ptr<berichte::TabellenQuelle> aenderungsspurQuelle(const QList<Aenderung>& aenderungen) {
  std::vector<std::vector<Wert>> zeilen;
  int nr = 0;
  for (const Aenderung& a : aenderungen) {
    ++nr;
    const QString art = a.geaendert ? QStringLiteral("geändert") : QStringLiteral("storniert");
    // Every row of one change shares the same NR and VORGANG text. The template starts a group
    // header whenever NR changes.
    for (const Spurbuchung& s : a.zeilen) {
      const BuchungZeile& b = s.buchung;
      zeilen.push_back({Wert::ausGanz(nr), Wert::ausText(a.text()), Wert::ausText(art), Wert::ausText(rollenText(s.rolle)),
                        Wert::ausBool(s.gegenbuchung), Wert::ausGanz(b.SCHLUESSEL), Wert::ausGanz(b.BELEGNUMMER),
                        Wert::ausDatum(b.DATUM), Wert::ausGanz(b.FINANZKONTONUMMER), Wert::ausGanz(b.GEGENKONTONUMMER),
                        Wert::ausText(b.GEGENKONTOBEZEICHNUNG), Wert::ausText(b.BEMERKUNG.trimmed()),
                        Wert::ausGeld(b.BETRAG.roh()), Wert::ausText(b.ANGELEGT_VON), Wert::ausDatum(b.ANGELEGT_DATUM),
                        Wert::ausZeit(b.ANGELEGT_ZEIT), Wert::ausText(b.FESTGESCHRIEBEN_VON),
                        Wert::ausDatum(b.FESTGESCHRIEBEN_DATUM), Wert::ausZeit(b.FESTGESCHRIEBEN_ZEIT),
                        Wert::ausText(b.GEAENDERT_VON), Wert::ausDatum(b.GEAENDERT_DATUM),
                        Wert::ausZeit(b.GEAENDERT_ZEIT), Wert::ausText(QString()), Wert::ausText(stempel(b))});
    }
  }
  // With no changes, a single placeholder row keeps the report from being empty.
  if (zeilen.empty()) {
    std::vector<Wert> z(size_t(aenderungsFelder().size()), Wert::leer());
    z[0] = Wert::ausGanz(0);
    // Column 4 is GEGENBUCHUNG. Setting it to false keeps the summary's mirror note hidden,
    // because that note shows only when the column's maximum is above 0.
    z[4] = Wert::ausBool(false);
    // NR 0 makes the template show only HINWEIS and hide every other field of the data and group
    // bands.
    z[size_t(aenderungsFelder().indexOf(QStringLiteral("HINWEIS")))] = Wert::ausText(KeineAenderungen);
    zeilen.push_back(std::move(z));
  }
  return std::make_unique<berichte::TabellenQuelle>(aenderungsFelder(), std::move(zeilen));
}

std::unique_ptr<berichte::TabellenQuelle> aenderungsspurQuelle(SQLite::Database& db, const QString& verein, int jahr) {
  return aenderungsspurQuelle(aenderungen(db, verein, jahr));
}

QHash<QString, QStringList> aenderungsKatalog(const QHash<QString, QStringList>& berichtsfelder) {
  // The copy gets the changes dataset added, or replaced if the name already exists. The caller's
  // catalogue is left as it is.
  QHash<QString, QStringList> k = berichtsfelder;
  k.insert(AenderungenDatensatz, aenderungsFelder());
  return k;
}

QByteArray aenderungsspurVorlage() {
  // The field names in brackets must match aenderungsFelder and the dataset name Aenderungen. The
  // page footer section is appended after the band list.
  return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<bericht format="belvoro-bericht" version="1" titel="Änderungen nach der Festschreibung">
  <seite groesse="A4" ausrichtung="hoch" rand-links="15" rand-rechts="12" rand-oben="10" rand-unten="10"/>
  <band art="seitenkopf" hoehe="14">
    <text x="0" y="0" breite="183" hoehe="5" groesse="10" fett="ja">[Vereinsdaten."VEREINSNAME"]  (Vereinsnummer [Vereinsdaten."VEREINSNUMMER"])</text>
    <text x="0" y="6" breite="183" hoehe="5" groesse="10" fett="ja">ÄNDERUNGEN NACH DER FESTSCHREIBUNG</text>
    <linie x="0" y="12.5" breite="183" hoehe="0" staerke="0.3"/>
  </band>
  <band art="gruppenkopf" ebene="1" hoehe="12" bedingung='Aenderungen."NR"' mit-erster-zeile="ja" wiederholen="ja">
    <text x="0" y="2" breite="183" hoehe="5" fett="ja" umbruch="ja" wachsen="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."NR"]. [Aenderungen."VORGANG"] [Fortsetzung]</text>
    <text x="0" y="7" breite="28" hoehe="4.5" groesse="7.5" kursiv="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Zeile</text>
    <text x="28" y="7" breite="13" hoehe="4.5" groesse="7.5" kursiv="ja" ausrichtung="rechts" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Schlüssel</text>
    <text x="42" y="7" breite="9" hoehe="4.5" groesse="7.5" kursiv="ja" ausrichtung="rechts" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Beleg</text>
    <text x="53" y="7" breite="17" hoehe="4.5" groesse="7.5" kursiv="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Datum</text>
    <text x="70" y="7" breite="9" hoehe="4.5" groesse="7.5" kursiv="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Konto</text>
    <text x="79" y="7" breite="39" hoehe="4.5" groesse="7.5" kursiv="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Gegenkonto</text>
    <text x="118" y="7" breite="40" hoehe="4.5" groesse="7.5" kursiv="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Text</text>
    <text x="158" y="7" breite="25" hoehe="4.5" groesse="7.5" kursiv="ja" ausrichtung="rechts" sichtbar-wenn='Aenderungen."NR" &gt; 0'>Betrag in €</text>
  </band>
  <band art="daten" hoehe="8" datensatz="Aenderungen">
    <text x="0" y="0" breite="183" hoehe="5" sichtbar-wenn='Aenderungen."NR" = 0'>[Aenderungen."HINWEIS"]</text>
    <text x="0" y="0" breite="28" hoehe="4.5" groesse="8" fett="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."ZEILE"][IIF(Aenderungen."GEGENBUCHUNG", ' (G)', '')]</text>
    <text x="28" y="0" breite="13" hoehe="4.5" groesse="8" ausrichtung="rechts" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."SCHLUESSEL"]</text>
    <text x="42" y="0" breite="9" hoehe="4.5" groesse="8" ausrichtung="rechts" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."BELEGNUMMER"]</text>
    <text x="53" y="0" breite="17" hoehe="4.5" groesse="8" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."DATUM"]</text>
    <text x="70" y="0" breite="9" hoehe="4.5" groesse="8" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."FINANZKONTONUMMER"]</text>
    <text x="79" y="0" breite="39" hoehe="4.5" groesse="8" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."GEGENKONTONUMMER"] [Aenderungen."GEGENKONTOBEZEICHNUNG"]</text>
    <text x="118" y="0" breite="40" hoehe="4.5" groesse="8" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."BEMERKUNG"]</text>
    <text x="158" y="0" breite="25" hoehe="4.5" groesse="8" format="#.##0,00" ausrichtung="rechts" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."BETRAG"]</text>
    <text x="28" y="4" breite="155" hoehe="3.5" groesse="6.5" farbe="#505050" umbruch="ja" wachsen="ja" sichtbar-wenn='Aenderungen."NR" &gt; 0'>[Aenderungen."STEMPEL"]</text>
  </band>
  <band art="zusammenfassung" hoehe="6">
    <text x="0" y="1.5" breite="183" hoehe="4" groesse="7" kursiv="ja" sichtbar-wenn='MAX(IIF(Aenderungen."GEGENBUCHUNG", 1, 0)) &gt; 0'>(G) = Gegenbuchung einer Umbuchung auf dem anderen Finanzkonto.</text>
  </band>)") + AbschnittSeitenfuss;
}

}  // namespace zv::jahresabschluss
