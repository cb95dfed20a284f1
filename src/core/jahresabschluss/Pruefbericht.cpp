/*
 * Turns a list of checks into the rows of a report table and supplies the template that prints
 * them. pruefungsQuelle numbers the checks from 1 in order. It emits one row with empty finding
 * and booking text when a check's erfuellt() holds, plus one row per finding. Every row repeats
 * the check's number, title, note, result and met flag, so the template can group on NR. The
 * affected bookings of a finding become one text through buchungsliste, capped at
 * HoechstensGenannt. pruefungsVorlage appends the shared footer, which closes the template, to its
 * own header, group and data bands.
 */
#include "jahresabschluss/Pruefbericht.h"

#include "common/Formate.h"

#include <QLocale>

#include <algorithm>

namespace zv::jahresabschluss {
namespace {

using berichte::Wert;

// A finding may name every booking of a large year: a million of them would fill fifteen
// thousand pages nobody reads. Beyond this many the text names the first ones (in key order),
// says how many more there are and where the program shows them all.
constexpr qsizetype HoechstensGenannt = 1000;

// Picks the view to point at by the kind of check: Festschreibung and Belege get their own
// wording, and every other kind points at the ledger with date and accounts.
QString woAlleStehen(Pruefart art) {
  switch (art) {
    case Pruefart::Festschreibung:
      return QStringLiteral("das Hauptbuch („Hauptbuch / GOBD“) zeigt jede Buchung, die festgeschriebenen mit „ja“ in der "
                            "Spalte „fest“.");
    case Pruefart::Belege:
      return QStringLiteral("die Journale zeigen an jeder Buchung mit Beleg die Büroklammer.");
    default:
      return QStringLiteral("das Hauptbuch („Hauptbuch / GOBD“) zeigt jede Buchung mit Datum und Konten.");
  }
}

// "Beleg 3 vom 05.03.2024, 100 an 615, -45,90 €" per booking, one after the other.
QString buchungsliste(const QList<Betroffen>& buchungen, Pruefart art) {
  QString text;
  // Names at most HoechstensGenannt bookings, in the order given: with 1,500 bookings the first
  // 1000 are named and 500 are left for the tail below.
  const qsizetype genannt = std::min(buchungen.size(), HoechstensGenannt);
  for (qsizetype i = 0; i < genannt; ++i) {
    const Betroffen& b = buchungen[i];
    // The separator goes only between entries, so the text never starts with "; ".
    if (!text.isEmpty()) text += QStringLiteral("; ");
    text += QStringLiteral("Beleg %1 vom %2, %3 an %4, %5")
                .arg(b.BELEGNUMMER)
                .arg(formatDatum(b.DATUM))
                .arg(b.FINANZKONTONUMMER)
                .arg(b.GEGENKONTONUMMER)
                .arg(formatWaehrung(b.BETRAG.toDouble()));
  }
  // The tail appears only when something was left out. One booking takes the singular. Larger
  // counts are grouped the German way, so 249000 prints as "249.000", and the pointer from
  // woAlleStehen follows.
  if (const qsizetype rest = buchungen.size() - genannt; rest > 0)
    text += (rest == 1 ? QStringLiteral(" – und 1 weitere Buchung, hier nicht einzeln genannt; ")
                       : QStringLiteral(" – und %1 weitere Buchungen, hier nicht einzeln genannt; ")
                             .arg(QLocale(QLocale::German).toString(rest))) +
            woAlleStehen(art);
  return text;
}

}  // namespace

const QStringList& pruefungsFelder() {
  static const QStringList felder = {QStringLiteral("NR"),       QStringLiteral("TITEL"),  QStringLiteral("HINWEIS"),
                                     QStringLiteral("ERGEBNIS"), QStringLiteral("ERFUELLT"), QStringLiteral("BEFUND"),
                                     QStringLiteral("BUCHUNGEN")};
  return felder;
}

// nr counts checks, not rows, so every row of one check carries the same number and the group
// header breaks once per check. The lambda reads nr by reference, so it sees the current check's
// value.
std::unique_ptr<berichte::TabellenQuelle> pruefungsQuelle(const QList<Pruefung>& pruefungen) {
  std::vector<std::vector<Wert>> zeilen;
  int nr = 0;
  for (const Pruefung& p : pruefungen) {
    ++nr;
    auto zeile = [&](const QString& befund, const QString& buchungen) {
      zeilen.push_back({Wert::ausGanz(nr), Wert::ausText(p.titel), Wert::ausText(p.hinweis), Wert::ausText(p.ergebnis()),
                        Wert::ausBool(p.erfuellt()), Wert::ausText(befund), Wert::ausText(buchungen)});
    };
    // A met check still needs one row so its group header prints. The data band is visible only
    // when ERFUELLT is false, so the empty finding never shows.
    if (p.erfuellt()) zeile(QString(), QString());
    for (const Befund& b : p.befunde) zeile(b.text, buchungsliste(b.buchungen, p.art));
  }
  // The value order in zeile must match the names from pruefungsFelder, because the template
  // addresses columns by these names.
  return std::make_unique<berichte::TabellenQuelle>(pruefungsFelder(), std::move(zeilen));
}

QHash<QString, QStringList> pruefungsKatalog(const QHash<QString, QStringList>& berichtsfelder) {
  // Works on a copy; an existing "Pruefungen" entry in the caller's catalog is replaced by this
  // section's fields.
  QHash<QString, QStringList> k = berichtsfelder;
  k.insert(PruefungenDatensatz, pruefungsFelder());
  return k;
}

// Ends with the closing root tag, so it must be the last text of any template it is appended to.
const char* const AbschnittSeitenfuss = R"(
  <band art="seitenfuss" hoehe="10.5">
    <linie x="0" y="0.5" breite="183" hoehe="0" staerke="0.2"/>
    <text x="0" y="1.5" breite="100" hoehe="5" groesse="8">erstellt am [Datum] [Zeit]</text>
    <text x="100" y="1.5" breite="83" hoehe="5" groesse="8" ausrichtung="rechts">Seite [Seite] von [Seiten]</text>
    <text x="0" y="6.5" breite="183" hoehe="3.5" groesse="7" sichtbar-wenn='Vereinsdaten."FINGERABDRUCK" &lt;&gt; &apos;&apos;'>Fingerabdruck: [Vereinsdaten."FINGERABDRUCK"]</text>
  </band>
</bericht>
)";

// The three result texts in the group header have conditions that exclude one another. A met check
// reading "erfüllt" shows green. A met check with another result, for example "nicht prüfbar
// (...)", shows small and grey. A check that is not met shows red. The IIF adds " Betroffen: "
// only when BUCHUNGEN holds text.
QByteArray pruefungsVorlage() {
  // A check's caption carries its result: green when met, red with its findings below.
  return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<bericht format="belvoro-bericht" version="1" titel="Prüfungen">
  <seite groesse="A4" ausrichtung="hoch" rand-links="15" rand-rechts="12" rand-oben="10" rand-unten="10"/>
  <band art="seitenkopf" hoehe="14">
    <text x="0" y="0" breite="183" hoehe="5" groesse="10" fett="ja">[Vereinsdaten."VEREINSNAME"]  (Vereinsnummer [Vereinsdaten."VEREINSNUMMER"])</text>
    <text x="0" y="6" breite="183" hoehe="5" groesse="10" fett="ja">PRÜFUNGEN</text>
    <linie x="0" y="12.5" breite="183" hoehe="0" staerke="0.3"/>
  </band>
  <band art="gruppenkopf" ebene="1" hoehe="13" bedingung='Pruefungen."NR"' mit-erster-zeile="ja" wiederholen="ja">
    <text x="0" y="2" breite="145" hoehe="5" fett="ja">[Pruefungen."NR"]. [Pruefungen."TITEL"] [Fortsetzung]</text>
    <text x="150" y="2" breite="33" hoehe="5" fett="ja" ausrichtung="rechts" farbe="#1a7f37" sichtbar-wenn='Pruefungen."ERFUELLT" AND Pruefungen."ERGEBNIS" = &apos;erfüllt&apos;'>[Pruefungen."ERGEBNIS"]</text>
    <text x="125" y="2" breite="58" hoehe="5" groesse="8" ausrichtung="rechts" farbe="#595959" sichtbar-wenn='Pruefungen."ERFUELLT" AND Pruefungen."ERGEBNIS" &lt;&gt; &apos;erfüllt&apos;'>[Pruefungen."ERGEBNIS"]</text>
    <text x="150" y="2" breite="33" hoehe="5" fett="ja" ausrichtung="rechts" farbe="#c00000" sichtbar-wenn='NOT Pruefungen."ERFUELLT"'>[Pruefungen."ERGEBNIS"]</text>
    <text x="6" y="7.5" breite="177" hoehe="4.5" groesse="8" kursiv="ja" umbruch="ja" wachsen="ja">[Pruefungen."HINWEIS"]</text>
  </band>
  <band art="daten" hoehe="5" datensatz="Pruefungen">
    <text x="6" y="0" breite="177" hoehe="5" farbe="#c00000" umbruch="ja" wachsen="ja" sichtbar-wenn='NOT Pruefungen."ERFUELLT"'>[Pruefungen."BEFUND"][IIF(Pruefungen."BUCHUNGEN" = '', '', ' Betroffen: ' + Pruefungen."BUCHUNGEN")]</text>
  </band>)") + AbschnittSeitenfuss;
}

}  // namespace zv::jahresabschluss
