/*
 * Builds the three tax reports as one SQL statement made only of bound literal rows, so report
 * templates read them like booking rows. Each builder (grenzen, spiegel, mittel) takes figures for
 * the data connection's current club and year from the tax computations and turns them into Zeile
 * records. abfrage then turns each record into a parameterised SELECT, joined by UNION ALL and
 * sorted by section and line. steuerAbfrage picks the builder by the name's position in
 * berichtsnamen, so that list's order and the dispatch must stay in step.
 */
#include "steuer/Steuerberichte.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "steuer/Mittelverwendung.h"
#include "steuer/Protokoll.h"
#include "steuer/Ruecklagen.h"
#include "steuer/Steuerregeln.h"
#include "steuer/Steuerzahlen.h"

#include <optional>

namespace zv::steuer {

namespace {

// One report row before binding: every row starts in section 1, and an unset optional figure
// becomes NULL rather than 0.
struct Zeile {
  int abschnitt = 1;
  QString abschnittName, text, quelle, weiter, marke;
  std::optional<int> nummer;
  std::optional<qint64> eroeffnung, einnahmen, ausgaben, zuwachs, betrag;
};

// An empty optional becomes a null QVariant, so the template can leave the cell blank instead of
// printing 0,00.
QVariant geld(const std::optional<qint64>& v) { return v ? QVariant(qint64(*v)) : QVariant(); }

berichte::Abfrage abfrage(const QList<Zeile>& zeilen, int jahr) {
  berichte::Abfrage a;
  QStringList teile;
  int nr = 0;
  for (const Zeile& z : zeilen) {
    teile << QStringLiteral(
        "SELECT ? AS SCHLUESSEL, ? AS BELEGNUMMER, ? AS BEMERKUNG, ? AS FINANZKONTO_BEZEICHNUNG, "
        "? AS GEGENKONTOBEZEICHNUNG, ? AS ANGELEGT_VON, ? AS GEAENDERT_VON, ? AS FINANZKONTONUMMER, ? AS JAHR, "
        "? AS BETRAG_EROEFFNUNG, ? AS BETRAG_EINNAHMEN, ? AS BETRAG_AUSGABEN, ? AS BETRAG_ZUWACHS, ? AS BETRAG");
    a.werte << z.abschnitt << ++nr << z.abschnittName << z.text << z.quelle << z.weiter << z.marke
            << (z.nummer ? QVariant(*z.nummer) : QVariant()) << jahr << geld(z.eroeffnung) << geld(z.einnahmen)
            << geld(z.ausgaben) << geld(z.zuwachs) << geld(z.betrag);
  }
  // A report without lines still prints its headers.
  if (teile.isEmpty())
    teile << QStringLiteral("SELECT NULL AS SCHLUESSEL, NULL AS BELEGNUMMER, NULL AS BEMERKUNG, NULL AS "
                            "FINANZKONTO_BEZEICHNUNG, NULL AS GEGENKONTOBEZEICHNUNG, NULL AS ANGELEGT_VON, NULL AS "
                            "GEAENDERT_VON, NULL AS FINANZKONTONUMMER, NULL AS JAHR, NULL AS BETRAG_EROEFFNUNG, NULL AS "
                            "BETRAG_EINNAHMEN, NULL AS BETRAG_AUSGABEN, NULL AS BETRAG_ZUWACHS, NULL AS BETRAG WHERE 0");
  // The ordinals sort by SCHLUESSEL, then BELEGNUMMER, and the ORDER BY applies to the whole UNION
  // ALL, so rows keep the order in which the builders appended them within each section.
  a.sql = teile.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2");
  return a;
}

// Adds one row per limit, in alleGrenzen order, with the limit in BETRAG_EROEFFNUNG and the year's
// figure in BETRAG. Spendennachweis has no yearly figure, so its BETRAG stays NULL.
QList<Zeile> grenzen(TForm_DataCon& dc) {
  const QString v = dc.StringAktVereinsNummer;
  const int jahr = dc.IntegerAktJahr;
  const Jahreszahlen z = jahreszahlen(dc, v, jahr);
  const bool sport = !markierteKonten(dc, v, MarkeSport).isEmpty();
  QList<Zeile> l;
  for (Grenze g : alleGrenzen()) {
    const Grenzstand s = grenzwert(dc, v, g, jahr);
    Zeile r;
    r.abschnittName = QStringLiteral("Grenzen");
    r.text = grenzenName(g);
    r.quelle = s.quelle;
    r.eroeffnung = s.wert;
    std::optional<qint64> zahl;
    if (g == Grenze::Geschaeftsbetrieb) zahl = z.wEinnahmen;
    if (g == Grenze::Gesamteinnahmen) zahl = z.gesamtEinnahmen;
    // The sports figure is used only when at least one account is marked SPORT. Otherwise a note
    // replaces the verdict, so an unmarked club is not told it stays within the limit.
    if (g == Grenze::Sportveranstaltung && sport) zahl = z.sport;
    r.betrag = zahl;
    if (g == Grenze::Sportveranstaltung && !sport)
      r.weiter = QStringLiteral("Keine Konten als sportliche Veranstaltungen markiert.");
    else
      r.weiter = urteil(g, zahl && ueberschritten(*zahl, s.wert));
    // Only rows that have a figure over its limit are marked red; a missing figure never is.
    if (zahl && ueberschritten(*zahl, s.wert)) r.marke = QStringLiteral("rot");
    // A club's correction is added on a new line after the verdict and shows the statutory value
    // and the club's note.
    if (s.korrigiert)
      r.weiter += QStringLiteral("\nWert vom Verein korrigiert (gesetzlich %1): %2").arg(geldText(s.gesetzlich), s.notiz);
    l << r;
  }
  return l;
}

// Section 1 has one row per reserve, from its opening balance to its closing balance. Section 2
// has the freie Rücklage computation as text lines without amounts. Every one of those lines is
// marked red when more has been formed than the room allows.
QList<Zeile> spiegel(TForm_DataCon& dc) {
  const QString v = dc.StringAktVereinsNummer;
  QList<Zeile> l;
  for (const Spiegelzeile& s : ruecklagenspiegel(dc, v, dc.IntegerAktJahr)) {
    Zeile r;
    r.abschnittName = QStringLiteral("Rücklagen");
    r.nummer = s.ruecklage.nummer;
    r.text = s.ruecklage.bezeichnung;
    r.quelle = artName(s.ruecklage.art) + QStringLiteral(" (") + artQuelle(s.ruecklage.art) + QLatin1Char(')');
    r.weiter = s.ruecklage.zweck;
    r.eroeffnung = s.anfang;
    r.einnahmen = s.gebildet;
    r.ausgaben = s.aufgeloest;
    r.betrag = s.ende;
    l << r;
  }
  const FreierRahmen f = freierRahmen(dc, v, dc.IntegerAktJahr);
  for (const QString& t : f.rechnung()) {
    Zeile r;
    r.abschnitt = 2;
    r.abschnittName = QStringLiteral("Rahmen der freien Rücklage");
    r.text = t;
    r.quelle = QuelleFreieRuecklage;
    if (f.verfuegbar < 0) r.marke = QStringLiteral("rot");
    l << r;
  }
  return l;
}

QList<Zeile> mittel(TForm_DataCon& dc) {
  const Mittelverwendung m = mittelverwendung(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr);
  QList<Zeile> l;
  // Appends a section-1 row to l, which the lambda captures by reference; the source is empty
  // unless one is given.
  auto jahr = [&](const QString& text, qint64 betrag, const QString& quelle = {}) {
    Zeile r;
    r.abschnittName = QStringLiteral("Mittel des Jahres");
    r.text = text;
    r.quelle = quelle;
    r.betrag = betrag;
    l << r;
  };
  jahr(QStringLiteral("Zeitnah zu verwendende Mittel (Einnahmen ideell und Zweckbetrieb, Überschüsse "
                      "Vermögensverwaltung und wirtschaftlicher Geschäftsbetrieb)"),
       m.zufluss, QuelleVerwendung);
  jahr(QStringLiteral("Zuführung zum Vermögen (nicht zeitnah zu verwenden, oben nicht enthalten)"), m.vermoegen, QuelleVermoegen);
  jahr(QStringLiteral("Aufgelöste Rücklagen (wieder zeitnah zu verwenden)"), m.aufgeloest, QStringLiteral("§ 62 AO"));
  jahr(QStringLiteral("Verwendung für die satzungsmäßigen Zwecke (Ausgaben ideell und Zweckbetrieb)"), m.verwendung);
  jahr(QStringLiteral("Gebildete Rücklagen"), m.gebildet, QStringLiteral("§ 62 Abs. 1 AO"));
  // The row for use beyond the available funds appears only when that amount is positive.
  if (m.rechnung.ungedeckt > 0)
    jahr(QStringLiteral("Verwendung und Rücklagen über die vorhandenen Mittel hinaus"), m.rechnung.ungedeckt);
  // Section 2 has one row per year of origin, with the opening amount, additions, use, reserves
  // and the remaining amount. Overdue years are marked red and show their deadline.
  for (const Mittelzeile& z : m.rechnung.zeilen) {
    Zeile r;
    r.abschnitt = 2;
    r.abschnittName = QStringLiteral("Mittelvortrag nach Herkunftsjahr");
    r.nummer = z.herkunft;
    r.text = QStringLiteral("Mittel aus %1").arg(z.herkunft);
    r.quelle = QuelleVerwendung;
    r.weiter = z.ueberfaellig ? QStringLiteral("Frist %1 abgelaufen").arg(formatDatum(z.frist))
                              : QStringLiteral("zu verwenden bis %1").arg(formatDatum(z.frist));
    if (z.ueberfaellig) r.marke = QStringLiteral("rot");
    r.eroeffnung = z.anfang;
    r.einnahmen = z.zugang;
    r.ausgaben = z.verwendet;
    r.zuwachs = z.ruecklagen;
    r.betrag = z.ende;
    l << r;
  }
  // The hint appears only when the computation starts in the current year without any recorded
  // carry-forward.
  if (!m.vortragErfasst && m.startjahr == dc.IntegerAktJahr) {
    Zeile r;
    r.abschnitt = 3;
    r.abschnittName = QStringLiteral("Hinweis");
    r.text = QStringLiteral("Für %1 ist kein Mittelvortrag aus früheren Jahren erfasst und das Vorjahr ist nicht im "
                            "Programm; die Rechnung beginnt ohne Vortrag.")
                 .arg(m.startjahr);
    l << r;
  }
  return l;
}

}  // namespace

// The positions matter because steuerAbfrage dispatches on indexes 0, 1 and 2.
const QStringList& berichtsnamen() {
  static const QStringList n{QStringLiteral("Steuerliche_Grenzen"), QStringLiteral("Ruecklagenspiegel"),
                             QStringLiteral("Mittelverwendungsrechnung")};
  return n;
}

bool istSteuerbericht(const QString& name) { return berichtsnamen().contains(name); }

// An unknown name returns a default Abfrage with an empty statement.
berichte::Abfrage steuerAbfrage(TForm_DataCon& dc, const QString& name) {
  const int jahr = dc.IntegerAktJahr;
  if (name == berichtsnamen()[0]) return abfrage(grenzen(dc), jahr);
  if (name == berichtsnamen()[1]) return abfrage(spiegel(dc), jahr);
  if (name == berichtsnamen()[2]) return abfrage(mittel(dc), jahr);
  return {};
}

}  // namespace zv::steuer
