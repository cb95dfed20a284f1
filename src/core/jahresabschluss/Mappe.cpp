/*
 * Collects the year-end pack's cover data and turns it, and the contents list, into single-table
 * datasets for the report engine. deckblatt reads the club row, counts the year's live bookings
 * and gathers the fiscal year, the fingerprint text and the receipts text; deckblattQuelle and
 * inhaltQuelle put the values in the order of deckblattFelder and inhaltFelder, whose names the
 * templates use as placeholders. The two template functions return XML text for the report engine
 * with AbschnittSeitenfuss appended.
 */
#include "jahresabschluss/Mappe.h"

#include "belege/Belege.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "jahresabschluss/Pruefbericht.h"
#include "jahresabschluss/Pruefungen.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv::jahresabschluss {
namespace {

using berichte::Wert;

}  // namespace

Deckblatt deckblatt(SQLite::Database& db, const QString& verein, int jahr) {
  Deckblatt d;
  d.vereinsnummer = verein;
  d.jahr = jahr;
  {
    // Without a club row, name and tax number stay empty.
    SQLite::Statement q(db, "SELECT VEREINSNAME, STEUERNUMMER FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
    q.bind(1, verein.toStdString());
    if (q.executeStep()) {
      d.vereinsname = QString::fromStdString(q.getColumn(0).getString());
      // Trimming makes a tax number of only spaces empty, so the template's visibility condition
      // hides its line.
      d.steuernummer = QString::fromStdString(q.getColumn(1).getString()).trimmed();
    }
  }
  {
    // Counting only rows whose reversal link is NULL gives live bookings, unlike
    // Fingerabdruck::anzahl, which counts every row.
    SQLite::Statement q(db,
                        "SELECT COUNT(*) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                        "STORNOSCHLUESSEL IS NULL");
    q.bind(1, verein.toStdString());
    q.bind(2, jahr);
    if (q.executeStep()) d.buchungen = q.getColumn(0).getInt();
  }
  wirtschaftsjahr(db, verein, jahr, d.beginn, d.ende);
  // This may throw when the year's sum overflows; the cover is then not made.
  d.fingerabdruck = fingerabdruck(db, verein, jahr).text();
  d.belege = belege::belegstand(db, verein, jahr).text();
  return d;
}

QString mappeDateiname(const QString& verein, int jahr) {
  QString name = QStringLiteral("Jahresabschluss_%1_%2").arg(verein).arg(jahr);
  // Every character other than a letter, digit, "_" or "-" becomes "_", so a club number "47/11"
  // in 2024 gives "Jahresabschluss_47_11_2024.pdf"; dots and slashes can never form a path.
  for (QChar& c : name)
    if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-')) c = QLatin1Char('_');
  return name + QStringLiteral(".pdf");
}

const QStringList& deckblattFelder() {
  // The order must match the values in deckblattQuelle, and the names the placeholders
  // Deckblatt."…" in the templates.
  static const QStringList felder = {QStringLiteral("VEREINSNAME"), QStringLiteral("VEREINSNUMMER"),
                                     QStringLiteral("STEUERNUMMER"), QStringLiteral("JAHR"),
                                     QStringLiteral("BEGINN"),      QStringLiteral("ENDE"),
                                     QStringLiteral("BUCHUNGEN"),   QStringLiteral("FINGERABDRUCK"),
                                     QStringLiteral("BELEGE")};
  return felder;
}

std::unique_ptr<berichte::TabellenQuelle> deckblattQuelle(const Deckblatt& d) {
  // The cover is always exactly one row.
  std::vector<std::vector<Wert>> zeilen{{Wert::ausText(d.vereinsname), Wert::ausText(d.vereinsnummer),
                                         Wert::ausText(d.steuernummer), Wert::ausGanz(d.jahr), Wert::ausDatum(d.beginn),
                                         Wert::ausDatum(d.ende), Wert::ausGanz(d.buchungen),
                                         Wert::ausText(d.fingerabdruck), Wert::ausText(d.belege)}};
  return std::make_unique<berichte::TabellenQuelle>(deckblattFelder(), std::move(zeilen));
}

const QStringList& inhaltFelder() {
  static const QStringList felder = {QStringLiteral("NR"), QStringLiteral("TITEL"), QStringLiteral("SEITE")};
  return felder;
}

std::unique_ptr<berichte::TabellenQuelle> inhaltQuelle(const QList<Inhaltseintrag>& eintraege) {
  std::vector<std::vector<Wert>> zeilen;
  // NR counts from 1 in the list's order; SEITE comes from the entry as given.
  int nr = 0;
  for (const Inhaltseintrag& e : eintraege)
    zeilen.push_back({Wert::ausGanz(++nr), Wert::ausText(e.titel), Wert::ausGanz(e.seite)});
  return std::make_unique<berichte::TabellenQuelle>(inhaltFelder(), std::move(zeilen));
}

QByteArray deckblattVorlage() {
  // The fingerprint comes last in the title block: a long one wraps without running into
  // the lines below it.
  return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<bericht format="belvoro-bericht" version="1" titel="Deckblatt">
  <seite groesse="A4" ausrichtung="hoch" rand-links="15" rand-rechts="12" rand-oben="10" rand-unten="10"/>
  <band art="berichtskopf" hoehe="139">
    <text x="0" y="25" breite="183" hoehe="12" groesse="24" fett="ja" ausrichtung="mitte">JAHRESABSCHLUSS</text>
    <text x="0" y="39" breite="183" hoehe="8" groesse="14" ausrichtung="mitte">Buchungsjahr [Deckblatt."JAHR"]</text>
    <text x="0" y="58" breite="183" hoehe="15" groesse="16" fett="ja" ausrichtung="mitte" umbruch="ja">[Deckblatt."VEREINSNAME"]</text>
    <text x="0" y="74" breite="183" hoehe="6" groesse="11" ausrichtung="mitte">Vereinsnummer [Deckblatt."VEREINSNUMMER"]</text>
    <text x="0" y="80" breite="183" hoehe="6" groesse="11" ausrichtung="mitte" sichtbar-wenn='Deckblatt."STEUERNUMMER" &lt;&gt; &apos;&apos;'>Steuernummer [Deckblatt."STEUERNUMMER"]</text>
    <text x="20" y="98" breite="50" hoehe="6" groesse="10" fett="ja">Wirtschaftsjahr:</text>
    <text x="70" y="98" breite="113" hoehe="6" groesse="10">[Deckblatt."BEGINN"] bis [Deckblatt."ENDE"]</text>
    <text x="20" y="105" breite="50" hoehe="6" groesse="10" fett="ja">Buchungen:</text>
    <text x="70" y="105" breite="113" hoehe="6" groesse="10">[Deckblatt."BUCHUNGEN"] (ohne stornierte und archivierte)</text>
    <text x="20" y="112" breite="50" hoehe="6" groesse="10" fett="ja">Erstellt am:</text>
    <text x="70" y="112" breite="113" hoehe="6" groesse="10">[Datum] um [Zeit] Uhr</text>
    <text x="20" y="119" breite="50" hoehe="6" groesse="10" fett="ja">Belege:</text>
    <text x="70" y="119" breite="113" hoehe="6" groesse="10">[Deckblatt."BELEGE"]</text>
    <text x="20" y="126" breite="50" hoehe="6" groesse="10" fett="ja">Fingerabdruck:</text>
    <text x="70" y="126" breite="113" hoehe="6" groesse="10" umbruch="ja" wachsen="ja">[Deckblatt."FINGERABDRUCK"]</text>
  </band>
  <band art="spaltenkopf" hoehe="17">
    <text x="20" y="4" breite="130" hoehe="7" groesse="12" fett="ja">Inhalt</text>
    <text x="150" y="4" breite="33" hoehe="7" groesse="10" fett="ja" ausrichtung="rechts">Seite</text>
    <linie x="20" y="12" breite="163" hoehe="0" staerke="0.3"/>
  </band>
  <band art="daten" hoehe="7" datensatz="Inhalt">
    <text x="20" y="0.5" breite="130" hoehe="6" groesse="11">[Inhalt."TITEL"]</text>
    <text x="150" y="0.5" breite="33" hoehe="6" groesse="11" ausrichtung="rechts">[Inhalt."SEITE"]</text>
  </band>)") + AbschnittSeitenfuss;
}

QByteArray unterschriftVorlage() {
  // The page header also reads the "Vereinsdaten" dataset, so it must be bound along with
  // "Deckblatt". The raw text has no closing bericht tag; AbschnittSeitenfuss follows straight
  // after the last band.
  return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<bericht format="belvoro-bericht" version="1" titel="Prüfvermerk und Unterschriften">
  <seite groesse="A4" ausrichtung="hoch" rand-links="15" rand-rechts="12" rand-oben="10" rand-unten="10"/>
  <band art="seitenkopf" hoehe="14">
    <text x="0" y="0" breite="138" hoehe="5" groesse="10" fett="ja">[Vereinsdaten."VEREINSNAME"]  (Vereinsnummer [Vereinsdaten."VEREINSNUMMER"])</text>
    <text x="138" y="0" breite="45" hoehe="5" groesse="10" ausrichtung="rechts">Buchungsjahr [Deckblatt."JAHR"]</text>
    <text x="0" y="6" breite="183" hoehe="5" groesse="10" fett="ja">PRÜFVERMERK UND UNTERSCHRIFTEN</text>
    <linie x="0" y="12.5" breite="183" hoehe="0" staerke="0.3"/>
  </band>
  <band art="berichtskopf" hoehe="190">
    <text x="0" y="6" breite="183" hoehe="6" groesse="11" fett="ja">Kassenprüfung für das Wirtschaftsjahr [Deckblatt."BEGINN"] bis [Deckblatt."ENDE"]</text>
    <text x="0" y="16" breite="183" hoehe="20" groesse="10" umbruch="ja">Die Kasse wurde geprüft. Die Bücher wurden ordnungsgemäß geführt; die Belege lagen vollständig vor. Grundlage der Prüfung waren die Buchungen dieser Mappe (Fingerabdruck: [Deckblatt."FINGERABDRUCK"]).</text>
    <text x="0" y="40" breite="183" hoehe="6" groesse="10" fett="ja">Bemerkungen:</text>
    <linie x="0" y="54" breite="183" hoehe="0" staerke="0.2"/>
    <linie x="0" y="63" breite="183" hoehe="0" staerke="0.2"/>
    <linie x="0" y="72" breite="183" hoehe="0" staerke="0.2"/>
    <linie x="0" y="81" breite="183" hoehe="0" staerke="0.2"/>
    <linie x="0" y="90" breite="183" hoehe="0" staerke="0.2"/>
    <linie x="0" y="115" breite="85" hoehe="0" staerke="0.3"/>
    <text x="0" y="116" breite="85" hoehe="5" groesse="8">Ort, Datum</text>
    <linie x="0" y="145" breite="85" hoehe="0" staerke="0.3"/>
    <text x="0" y="146" breite="85" hoehe="5" groesse="8">Kassenprüfer/in (Name, Unterschrift)</text>
    <linie x="98" y="145" breite="85" hoehe="0" staerke="0.3"/>
    <text x="98" y="146" breite="85" hoehe="5" groesse="8">Kassenprüfer/in (Name, Unterschrift)</text>
    <linie x="0" y="175" breite="85" hoehe="0" staerke="0.3"/>
    <text x="0" y="176" breite="85" hoehe="5" groesse="8">Kassenwart/in bzw. Kassierer/in (Name, Unterschrift)</text>
  </band>)") + AbschnittSeitenfuss;
}

}  // namespace zv::jahresabschluss
