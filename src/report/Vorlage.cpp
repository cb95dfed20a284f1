/*
 * Reads report templates from XML, checks them, compiles their expressions and writes them back as
 * XML. vorlageLaden reads a bounded number of bytes and hands them to vorlageAusXml, whose Leser
 * walks the root, the page element and each band with its objects in one streaming pass, keeping
 * only the first error with its line. A template read without error then goes through kompilieren.
 * It checks the band structure and sizes and uses an Uebersetzer while parsing each expression:
 * every field becomes a data set slot and every aggregate a shared accumulator. vorlageAlsXml
 * writes the attributes in the forms the reader accepts, and vorlageSpeichern stores that text
 * through Zieldatei.
 */
#include "report/Vorlage.h"

#include <QFile>
#include <QFileInfo>

#include "common/Dateischreiben.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdlib>

namespace zv::bericht {

namespace {

// The root's "format" attribute must equal this exactly, or the file is refused as foreign with a
// message that names no line.
const QString FormatKennung = QStringLiteral("belvoro-bericht");
// A file whose version is higher than this is refused as written for a newer program; a missing or
// non-integer version, or one below 1, is an error too.
constexpr int FormatVersion = 1;

// The reader counts bands and objects as they arrive, and umfangPruefen checks the same limits
// again for any Vorlage handed to kompilieren.
constexpr int HoechstBaender = VorlageHoechstBaender;
constexpr int HoechstObjekte = VorlageHoechstObjekte;
constexpr qint64 HoechstDateigroesse = VorlageHoechstDateigroesse;

QString zuVieleBaender() { return QStringLiteral("mehr als %1 Bänder").arg(HoechstBaender); }
QString zuVieleObjekte() { return QStringLiteral("mehr als %1 Objekte").arg(HoechstObjekte); }

struct Name {
  BandArt art;
  const char* text;
};
constexpr Name BandNamen[] = {{BandArt::Berichtskopf, "berichtskopf"}, {BandArt::Seitenkopf, "seitenkopf"},
                              {BandArt::Spaltenkopf, "spaltenkopf"},   {BandArt::Gruppenkopf, "gruppenkopf"},
                              {BandArt::Daten, "daten"},               {BandArt::Gruppenfuss, "gruppenfuss"},
                              {BandArt::Zusammenfassung, "zusammenfassung"}, {BandArt::Seitenfuss, "seitenfuss"}};

// Linear search of BandNamen; an art not in the table yields an empty name.
QString bandName(BandArt a) {
  for (const auto& n : BandNamen)
    if (n.art == a) return QString::fromLatin1(n.text);
  return {};
}

// Hundredths of a millimetre become millimetres with at most two decimals, dropping trailing zeros
// and then the point: 1250 gives "12.50", then "12.5"; 1000 gives "10.00", "10.0", "10.", then
// "10". A string without a point is never chopped, so 100000 stays "1000".
QString mm(int hundertstel) {
  QString s = QString::number(hundertstel / 100.0, 'f', 2);
  while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
  return s;
}

// Reads one XML buffer in a single forward pass. m_objekte counts objects over all bands, so the
// object limit applies to the whole template and not per band.
class Leser {
 public:
  Leser(const QByteArray& xml, const QString& datei) : m_xml(xml), m_datei(datei) {}

  // The root comes first, then its children in order: <seite> and <band> only, and any other
  // element stops reading. The result carries either fehler or vorlage, never both.
  LadeErgebnis lesen(const Feldkatalog& katalog) {
    LadeErgebnis e;
    auto v = std::make_shared<Vorlage>();
    if (!wurzel(*v)) {
      e.fehler = m_fehler;
      return e;
    }
    // readNextStartElement returns false at the root's end tag or on a stream error; a failing
    // helper breaks out with its error already recorded.
    while (m_xml.readNextStartElement()) {
      const int zeile = int(m_xml.lineNumber());
      if (m_xml.name() == QLatin1String("seite")) {
        if (!seite(*v)) break;
      } else if (m_xml.name() == QLatin1String("band")) {
        // Checked before the band is read, so the band that would exceed the limit is the one
        // reported.
        if (int(v->baender.size()) >= HoechstBaender) {
          fehler(zeile, zuVieleBaender());
          break;
        }
        Band b;
        b.zeile = zeile;
        if (!band(b)) break;
        v->baender.push_back(std::move(b));
      } else {
        fehler(zeile, QStringLiteral("unbekanntes Element <%1>").arg(m_xml.name().toString()));
        break;
      }
    }
    // A malformed stream ends the loop without any helper having recorded an error; it is turned
    // into a message here.
    if (m_fehler.isEmpty() && m_xml.hasError()) xmlFehler();
    if (m_fehler.isEmpty()) {
      // nothing may follow the root element
      while (!m_xml.atEnd()) m_xml.readNext();
      // After the root's end tag only an early end of input is tolerated; any other stream error,
      // such as content after the root, fails the load.
      if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) xmlFehler();
    }
    // Compiling runs only on a template that read without error; its message may already start
    // with "Zeile n:" from zeileFehler.
    if (m_fehler.isEmpty()) {
      const QString k = kompilieren(*v, katalog);
      if (!k.isEmpty()) m_fehler = QStringLiteral("Die Berichtsvorlage „%1“ ist fehlerhaft, %2.").arg(m_datei, k);
    }
    if (!m_fehler.isEmpty()) {
      e.fehler = m_fehler;
      return e;
    }
    e.vorlage = std::move(v);
    return e;
  }

 private:
  QXmlStreamReader m_xml;
  QString m_datei;
  QString m_fehler;
  int m_objekte = 0;

  // Only the first message is kept, so a later xmlFehler after a break never hides the line where
  // reading first failed.
  void fehler(int zeile, const QString& f) {
    if (m_fehler.isEmpty())
      m_fehler = QStringLiteral("Die Berichtsvorlage „%1“ ist fehlerhaft, Zeile %2: %3.").arg(m_datei).arg(zeile).arg(f);
  }
  void xmlFehler() {
    fehler(int(m_xml.lineNumber()), QStringLiteral("die XML-Struktur ist beschädigt (%1)").arg(m_xml.errorString()));
  }

  // Reads the prolog up to the first start element, refusing a DOCTYPE and any declared encoding
  // other than UTF-8; a missing encoding declaration is accepted. Only the attributes format,
  // version and titel may appear on the root.
  bool wurzel(Vorlage& v) {
    const QString fremd = QStringLiteral("Die Datei „%1“ ist keine Berichtsvorlage von QEL Belvoro und kann nicht geladen werden.").arg(m_datei);
    // No document type declaration: nothing from outside the file is resolved.
    while (!m_xml.atEnd() && !m_xml.isStartElement()) {
      const auto art = m_xml.readNext();
      if (art == QXmlStreamReader::DTD) {
        fehler(int(m_xml.lineNumber()), QStringLiteral("eine Dokumenttyp-Deklaration (DOCTYPE) ist nicht erlaubt"));
        return false;
      }
      // The program writes UTF-8. Another declared encoding (UTF-7 decodes to any character)
      // could read as text that no XML can carry, and the template would not load once saved.
      const QStringView kodierung = m_xml.documentEncoding();
      if (art == QXmlStreamReader::StartDocument && !kodierung.isEmpty() &&
          kodierung.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
        fehler(int(m_xml.lineNumber()), QStringLiteral("die Vorlage muss in UTF-8 gespeichert sein, angegeben ist „%1“")
                                            .arg(kodierung.toString()));
        return false;
      }
    }
    // This also catches an empty or non-XML buffer in which no start element was reached; the
    // plain foreign-file message carries no line.
    if (!m_xml.isStartElement() || m_xml.name() != QLatin1String("bericht") ||
        m_xml.attributes().value(QLatin1String("format")) != FormatKennung) {
      m_fehler = fremd;
      return false;
    }
    const auto a = m_xml.attributes();
    bool ok = false;
    // toInt accepts only an integer, so "1.0" or "eins" also count as a missing version.
    const int version = a.value(QLatin1String("version")).toInt(&ok);
    if (!ok || version < 1) {
      fehler(int(m_xml.lineNumber()), QStringLiteral("Formatversion fehlt"));
      return false;
    }
    if (version > FormatVersion) {
      m_fehler = QStringLiteral("Die Berichtsvorlage „%1“ ist für eine neuere Programmversion geschrieben (Formatversion %2).")
                     .arg(m_datei).arg(version);
      return false;
    }
    for (const auto& at : a) {
      const QString n = at.name().toString();
      if (n != QLatin1String("format") && n != QLatin1String("version") && n != QLatin1String("titel")) {
        fehler(int(m_xml.lineNumber()), QStringLiteral("unbekanntes Attribut „%1“").arg(n));
        return false;
      }
    }
    v.titel = a.value(QLatin1String("titel")).toString();
    return true;
  }

  // Rejects any attribute of the current element whose name is not in erlaubt, compared exactly
  // and case-sensitively, so a misspelt attribute fails the load instead of being ignored.
  bool pruefeAttribute(std::initializer_list<const char*> erlaubt) {
    for (const auto& at : m_xml.attributes()) {
      bool bekannt = false;
      for (const char* e : erlaubt)
        if (at.name() == QLatin1String(e)) bekannt = true;
      if (!bekannt) {
        fehler(int(m_xml.lineNumber()), QStringLiteral("unbekanntes Attribut „%1“ an <%2>").arg(at.name().toString(), m_xml.name().toString()));
        return false;
      }
    }
    return true;
  }

  // A length in millimetres with a decimal point, within -1000 to 1000, is stored rounded to
  // hundredths: "12.5" gives 1250 and "0.004" gives 0. A comma as separator fails. When the
  // attribute is absent the target keeps its value and the call succeeds unless pflicht is set.
  bool laenge(const char* attr, int& ziel, bool pflicht = false) {
    const auto a = m_xml.attributes();
    if (!a.hasAttribute(QLatin1String(attr))) {
      if (pflicht) fehler(int(m_xml.lineNumber()), QStringLiteral("Attribut „%1“ fehlt").arg(QLatin1String(attr)));
      return !pflicht;
    }
    bool ok = false;
    const double d = a.value(QLatin1String(attr)).toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < -1000 || d > 1000) {
      fehler(int(m_xml.lineNumber()), QStringLiteral("„%1“ ist keine Länge in mm").arg(a.value(QLatin1String(attr)).toString()));
      return false;
    }
    ziel = int(std::lround(d * 100));
    return true;
  }

  // Only "ja" or "nein" exactly; an absent attribute keeps the target's value.
  bool janein(const char* attr, bool& ziel) {
    const auto a = m_xml.attributes();
    if (!a.hasAttribute(QLatin1String(attr))) return true;
    const auto v = a.value(QLatin1String(attr));
    if (v == QLatin1String("ja")) ziel = true;
    else if (v == QLatin1String("nein")) ziel = false;
    else {
      fehler(int(m_xml.lineNumber()), QStringLiteral("„%1“ muss „ja“ oder „nein“ sein").arg(QLatin1String(attr)));
      return false;
    }
    return true;
  }

  // The leading '#' is required, so colour names that QColor::fromString would accept are refused;
  // an absent attribute keeps the target's value.
  bool farbe(const char* attr, QColor& ziel) {
    const auto a = m_xml.attributes();
    if (!a.hasAttribute(QLatin1String(attr))) return true;
    const QString s = a.value(QLatin1String(attr)).toString();
    const QColor c = QColor::fromString(s);
    if (!s.startsWith(QLatin1Char('#')) || !c.isValid()) {
      fehler(int(m_xml.lineNumber()), QStringLiteral("„%1“ ist keine Farbe (#rrggbb)").arg(s));
      return false;
    }
    ziel = c;
    return true;
  }

  // Only A4 is allowed, and an absent size passes. An absent or "hoch" orientation keeps the
  // default, and each margin is optional.
  bool seite(Vorlage& v) {
    if (!pruefeAttribute({"groesse", "ausrichtung", "rand-links", "rand-rechts", "rand-oben", "rand-unten"})) return false;
    const auto a = m_xml.attributes();
    if (a.hasAttribute(QLatin1String("groesse")) && a.value(QLatin1String("groesse")) != QLatin1String("A4")) {
      fehler(int(m_xml.lineNumber()), QStringLiteral("nur das Papierformat A4 ist möglich"));
      return false;
    }
    const auto aus = a.value(QLatin1String("ausrichtung"));
    if (aus == QLatin1String("quer")) v.seite.quer = true;
    else if (!aus.isEmpty() && aus != QLatin1String("hoch")) {
      fehler(int(m_xml.lineNumber()), QStringLiteral("Ausrichtung muss „hoch“ oder „quer“ sein"));
      return false;
    }
    if (!laenge("rand-links", v.seite.randLinks) || !laenge("rand-rechts", v.seite.randRechts) ||
        !laenge("rand-oben", v.seite.randOben) || !laenge("rand-unten", v.seite.randUnten))
      return false;
    // Moves to the end of <seite>, so lesen continues with its next sibling; any content inside
    // <seite> is passed over unread.
    m_xml.skipCurrentElement();
    return true;
  }

  // Checks the band's attributes, then reads every child element as an object until the band's end
  // tag. Its own errors use the band's line, stored by lesen before the call.
  bool band(Band& b) {
    if (!pruefeAttribute({"art", "hoehe", "ebene", "bedingung", "mit-erster-zeile", "wiederholen", "neue-seite",
                          "zusammenhalten", "datensatz", "sortierung"}))
      return false;
    const auto a = m_xml.attributes();
    const QString art = a.value(QLatin1String("art")).toString();
    bool bekannt = false;
    // The names in BandNamen are distinct, so at most one entry matches even though the loop does
    // not stop.
    for (const auto& n : BandNamen)
      if (art == QLatin1String(n.text)) {
        b.art = n.art;
        bekannt = true;
      }
    if (!bekannt) {
      fehler(b.zeile, QStringLiteral("unbekannte Bandart „%1“").arg(art));
      return false;
    }
    if (!laenge("hoehe", b.hoehe, true)) return false;
    if (b.hoehe < 0) {
      fehler(b.zeile, QStringLiteral("negative Bandhöhe"));
      return false;
    }
    // Only group bands read a level. When the attribute is absent, toInt reports failure and the
    // next line sets level 1; any level outside 1 to 9 is refused.
    if (b.art == BandArt::Gruppenkopf || b.art == BandArt::Gruppenfuss) {
      bool ok = false;
      b.ebene = a.value(QLatin1String("ebene")).toInt(&ok);
      if (!a.hasAttribute(QLatin1String("ebene"))) { b.ebene = 1; ok = true; }
      if (!ok || b.ebene < 1 || b.ebene > 9) {
        fehler(b.zeile, QStringLiteral("Gruppenebene muss zwischen 1 und 9 liegen"));
        return false;
      }
    }
    b.bedingung = a.value(QLatin1String("bedingung")).toString();
    b.datensatz = a.value(QLatin1String("datensatz")).toString();
    // "Datum, Betrag DESC" gives "Datum" and "Betrag DESC"; kompilieren later splits each entry
    // into field and direction.
    for (const QString& s : a.value(QLatin1String("sortierung")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
      if (!s.trimmed().isEmpty()) b.sortierung << s.trimmed();
    // All four flags are read on any band art; vorlageAlsXml writes each only for the art that
    // uses it.
    if (!janein("mit-erster-zeile", b.mitErsterZeile) || !janein("wiederholen", b.wiederholen) ||
        !janein("neue-seite", b.neueSeite) || !janein("zusammenhalten", b.zusammenhalten))
      return false;
    while (m_xml.readNextStartElement()) {
      Objekt o;
      o.zeile = int(m_xml.lineNumber());
      // The count is raised before the object is parsed, so the first object beyond the limit
      // fails with its own line.
      if (++m_objekte > HoechstObjekte) {
        fehler(o.zeile, zuVieleObjekte());
        return false;
      }
      if (!objekt(o)) return false;
      b.objekte.push_back(std::move(o));
    }
    // A malformed stream ends readNextStartElement without objekt having failed, so the error is
    // taken from the stream here.
    if (m_xml.hasError()) {
      xmlFehler();
      return false;
    }
    return true;
  }

  // The element name chooses the art, and text objects allow more attributes than the others. x
  // and y are optional, while breite and hoehe are required. A text keeps its element text, an
  // image its decoded base64 bytes, and the content of lines and rectangles is skipped.
  bool objekt(Objekt& o) {
    const auto n = m_xml.name();
    if (n == QLatin1String("text")) o.art = ObjektArt::Text;
    else if (n == QLatin1String("linie")) o.art = ObjektArt::Linie;
    else if (n == QLatin1String("rechteck")) o.art = ObjektArt::Rechteck;
    else if (n == QLatin1String("bild")) o.art = ObjektArt::Bild;
    else {
      fehler(o.zeile, QStringLiteral("unbekanntes Objekt <%1>").arg(n.toString()));
      return false;
    }
    if (o.art == ObjektArt::Text) {
      if (!pruefeAttribute({"name", "x", "y", "breite", "hoehe", "schrift", "groesse", "fett", "kursiv", "ausrichtung",
                            "vertikal", "umbruch", "wachsen", "rahmen", "staerke", "farbe", "fuellung", "format",
                            "leer-bei-null", "sichtbar-wenn"}))
        return false;
    } else if (!pruefeAttribute({"name", "x", "y", "breite", "hoehe", "staerke", "farbe", "fuellung", "sichtbar-wenn"})) {
      return false;
    }
    const auto a = m_xml.attributes();
    o.name = a.value(QLatin1String("name")).toString();
    if (!laenge("x", o.x) || !laenge("y", o.y) || !laenge("breite", o.breite, true) || !laenge("hoehe", o.hoehe, true) ||
        !laenge("staerke", o.staerke) || !farbe("farbe", o.farbe) || !farbe("fuellung", o.fuellung))
      return false;
    if (o.breite < 0 || o.hoehe < 0) {
      fehler(o.zeile, QStringLiteral("negative Breite oder Höhe"));
      return false;
    }
    o.sichtbarWenn = a.value(QLatin1String("sichtbar-wenn")).toString();
    if (o.art == ObjektArt::Text) {
      if (a.hasAttribute(QLatin1String("schrift"))) o.schrift.familie = a.value(QLatin1String("schrift")).toString();
      if (a.hasAttribute(QLatin1String("groesse"))) {
        bool ok = false;
        o.schrift.groesse = a.value(QLatin1String("groesse")).toDouble(&ok);
        // Sizes from 2 to 200 points; non-numbers, infinities and NaN are refused.
        if (!ok || !std::isfinite(o.schrift.groesse) || o.schrift.groesse < 2 || o.schrift.groesse > 200) {
          fehler(o.zeile, QStringLiteral("ungültige Schriftgröße"));
          return false;
        }
      }
      if (!janein("fett", o.schrift.fett) || !janein("kursiv", o.schrift.kursiv) || !janein("umbruch", o.umbruch) ||
          !janein("wachsen", o.wachsen) || !janein("leer-bei-null", o.leerBeiNull))
        return false;
      const auto h = a.value(QLatin1String("ausrichtung"));
      if (h == QLatin1String("rechts")) o.hAusrichtung = HAusrichtung::Rechts;
      else if (h == QLatin1String("mitte")) o.hAusrichtung = HAusrichtung::Mitte;
      else if (!h.isEmpty() && h != QLatin1String("links")) {
        fehler(o.zeile, QStringLiteral("Ausrichtung muss „links“, „mitte“ oder „rechts“ sein"));
        return false;
      }
      const auto vv = a.value(QLatin1String("vertikal"));
      if (vv == QLatin1String("unten")) o.vAusrichtung = VAusrichtung::Unten;
      else if (vv == QLatin1String("mitte")) o.vAusrichtung = VAusrichtung::Mitte;
      else if (!vv.isEmpty() && vv != QLatin1String("oben")) {
        fehler(o.zeile, QStringLiteral("vertikale Ausrichtung muss „oben“, „mitte“ oder „unten“ sein"));
        return false;
      }
      // A space-separated list whose flags are OR-ed together, so repeats are harmless; "alle"
      // sets every side at once.
      for (const QString& s : a.value(QLatin1String("rahmen")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (s == QLatin1String("links")) o.rahmen |= RahmenLinks;
        else if (s == QLatin1String("oben")) o.rahmen |= RahmenOben;
        else if (s == QLatin1String("rechts")) o.rahmen |= RahmenRechts;
        else if (s == QLatin1String("unten")) o.rahmen |= RahmenUnten;
        else if (s == QLatin1String("alle")) o.rahmen |= RahmenAlle;
        else {
          fehler(o.zeile, QStringLiteral("unbekannte Rahmenseite „%1“").arg(s));
          return false;
        }
      }
      o.format = a.value(QLatin1String("format")).toString();
      if (!formatGueltig(o.format)) {
        fehler(o.zeile, QStringLiteral("unbekanntes Format „%1“").arg(o.format));
        return false;
      }
      // Markup inside the text raises a stream error, which the hasError check below turns into
      // the message with the current line.
      o.inhalt = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    } else if (o.art == ObjektArt::Bild) {
      // simplified() folds line breaks and runs of whitespace into single spaces, and remove()
      // then drops those, so base64 wrapped over lines decodes: "ab\n  cd" becomes "abcd".
      const QString daten = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).simplified().remove(QLatin1Char(' '));
      // With this option any character outside the base64 alphabet fails the load instead of being
      // skipped.
      const auto r = QByteArray::fromBase64Encoding(daten.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!r) {
        fehler(o.zeile, QStringLiteral("die Bilddaten sind kein gültiges Base64"));
        return false;
      }
      // The bytes are kept as read; stilVon later gives the style no image when QImage cannot read
      // them as PNG.
      o.bild = *r;
    } else {
      m_xml.skipCurrentElement();
    }
    if (m_xml.hasError()) {
      xmlFehler();
      return false;
    }
    return true;
  }
};

// ---------- compiling ----------

struct Uebersetzer {
  // The template being filled; feld and aggregat append data sets, field slots and aggregates to
  // it while expressions are parsed.
  Vorlage& v;
  const Feldkatalog& katalog;
  // The band whose expressions are being compiled; aggregat reads its art and level.
  const Band* band = nullptr;
  // Set when an aggregate other than a running sum is used in a report header at level 0, or in a
  // group header at the header's own level or deeper. kompilieren resets it for each object and
  // copies it to Objekt::spaet.
  bool spaet = false;
  bool seitenAbh = false;

  // Each field of a data set gets one slot however often it is used: "Betrag", "Datum", "Betrag"
  // give 0, 1, 0.
  int feldSlot(int ds, const QString& feld) {
    auto& f = v.felder[size_t(ds)];
    const qsizetype i = f.indexOf(feld);
    if (i >= 0) return int(i);
    f << feld;
    return int(f.size() - 1);
  }

  // Checks the catalogue first. A data set used for the first time is appended together with an
  // empty field list, which keeps datensaetze and felder index for index in step.
  bool feld(const QString& ds, const QString& feld, int& dsIndex, int& slot, QString& fehler) {
    if (!imKatalog(katalog, ds, feld, fehler)) return false;
    dsIndex = int(v.datensaetze.indexOf(ds));
    if (dsIndex < 0) {
      v.datensaetze << ds;
      v.felder.emplace_back();
      dsIndex = int(v.datensaetze.size() - 1);
    }
    slot = feldSlot(dsIndex, feld);
    return true;
  }

  // Chooses the aggregate's level: 0 for the report, -1 for the page and n for group level n. A
  // group-scoped aggregate takes the band's level in a group band and the innermost level
  // elsewhere; kompilieren sets gruppenEbenen before any expression is parsed. Without a scope, a
  // running sum is report-level, a group band gives its own level, page and column bands give the
  // page, and every other band gives the report.
  int aggregat(Knoten& k) {
    const BandArt art = band ? band->art : BandArt::Daten;
    const int innen = v.gruppenEbenen;
    int ebene = 0;
    const bool gruppenband = art == BandArt::Gruppenkopf || art == BandArt::Gruppenfuss;
    switch (k.bereich) {
      case Bereich::Bericht: ebene = 0; break;
      case Bereich::Seite: ebene = -1; break;
      case Bereich::Gruppe: ebene = gruppenband ? band->ebene : innen; break;
      case Bereich::Standard:
        if (k.agg == AggArt::Laufsumme) ebene = 0;
        else if (gruppenband) ebene = band->ebene;
        else if (art == BandArt::Seitenkopf || art == BandArt::Seitenfuss || art == BandArt::Spaltenkopf) ebene = -1;
        else ebene = 0;
        break;
    }
    if (ebene == -1) seitenAbh = true;
    if (k.agg != AggArt::Laufsumme) {
      if (art == BandArt::Gruppenkopf && ebene >= band->ebene) spaet = true;
      if (art == BandArt::Berichtskopf && ebene == 0) spaet = true;
    }
    // The same aggregate at the same level (a column total printed twice, a balance made
    // of two totals) shares one accumulator: each row is added once.
    for (size_t i = 0; i < v.aggregate.size(); ++i) {
      const Aggregat& g = v.aggregate[i];
      if (g.ebene == ebene && g.knoten->agg == k.agg && g.knoten->bereich == k.bereich && gleich(g.knoten->a.get(), k.a.get()))
        return int(i);
    }
    // Stores the address of k, not a copy; the entry is valid only while that node lives.
    v.aggregate.push_back({&k, ebene});
    return int(v.aggregate.size() - 1);
  }

  // Structural equality of two expression trees, node by node over a, b and c; a null child equals
  // only a null child. Two NaN constants count as equal (only NaN differs from itself), so they
  // still share one accumulator.
  static bool gleich(const Knoten* x, const Knoten* y) {
    if (!x || !y) return x == y;
    if (x->art != y->art || x->op != y->op || x->system != y->system || x->agg != y->agg || x->bereich != y->bereich ||
        x->datensatz != y->datensatz || x->slot != y->slot)
      return false;
    const Wert& a = x->konstante;
    const Wert& b = y->konstante;
    if (a.art != b.art || a.ganz != b.ganz || a.text != b.text || !(a.zahl == b.zahl || (a.zahl != a.zahl && b.zahl != b.zahl)))
      return false;
    return gleich(x->a.get(), y->a.get()) && gleich(x->b.get(), y->b.get()) && gleich(x->c.get(), y->c.get());
  }

  // Parses with callbacks bound to this, so fields and aggregates are registered in v during
  // parsing. On success the tree is walked for page markers; on failure the result is null and
  // fehler holds what parsen left in it.
  std::shared_ptr<Knoten> ausdruck(const QString& text, QString& fehler) {
    Aufloeser a;
    a.feld = [this](const QString& ds, const QString& f, int& d, int& s, QString& fe) { return feld(ds, f, d, s, fe); };
    a.aggregat = [this](Knoten& k) { return aggregat(k); };
    auto k = parsen(text, a, fehler);
    if (k) markiereSeite(*k, true);
    return std::shared_ptr<Knoten>(std::move(k));
  }

  // Seite anywhere sets seitenAbh, while Seiten below the top node sets seitenFehler: "[Seiten]"
  // alone passes, but "[Seiten + 1]" fails in kompilieren.
  void markiereSeite(const Knoten& k, bool oben) {
    if (k.art == Knoten::Art::System && k.system == System::Seite) seitenAbh = true;
    if (k.art == Knoten::Art::System && k.system == System::Seiten && !oben) seitenFehler = true;
    for (const Knoten* c : {k.a.get(), k.b.get(), k.c.get()})
      if (c) markiereSeite(*c, false);
  }
  bool seitenFehler = false;
};

// Prefixes a template line, as kompilieren reports per band or object.
QString zeileFehler(int zeile, const QString& f) { return QStringLiteral("Zeile %1: %2").arg(zeile).arg(f); }

// Every size stays within the page, and there is no more of anything than a page can show.
QString umfangPruefen(const Vorlage& v) {
  // kompilieren accepts any Vorlage, so the reader's count limits are checked again here.
  if (v.baender.size() > size_t(HoechstBaender)) return zuVieleBaender();
  size_t objekte = 0;
  for (const Band& b : v.baender) objekte += b.objekte.size();
  if (objekte > size_t(HoechstObjekte)) return zuVieleObjekte();
  const Seitenformat& s = v.seite;
  const int breite = s.breite(), hoehe = s.hoehe();
  if (s.randLinks < 0 || s.randRechts < 0 || s.randOben < 0 || s.randUnten < 0)
    return QStringLiteral("ein Seitenrand ist negativ");
  // An equal sum is refused as well, so some width and height must remain between the margins.
  if (s.randLinks + s.randRechts >= breite || s.randOben + s.randUnten >= hoehe)
    return QStringLiteral("die Seitenränder lassen keinen Platz auf der Seite");
  for (const Band& b : v.baender) {
    if (b.hoehe < 0 || b.hoehe > hoehe) return zeileFehler(b.zeile, QStringLiteral("das Band ist höher als die Seite"));
    // Positions may be negative down to minus the page size, so an object may start outside its
    // band, but never farther than one page away.
    for (const Objekt& o : b.objekte)
      if (std::abs(o.x) > breite || std::abs(o.y) > hoehe || o.breite < 0 || o.breite > breite || o.hoehe < 0 ||
          o.hoehe > hoehe || o.staerke < 0 || o.staerke > breite)
        return zeileFehler(o.zeile, QStringLiteral("Lage oder Größe des Objekts passt nicht auf die Seite"));
  }
  return {};
}

}  // namespace

// Looks up the data set, then the field in its entry; both names must match exactly.
bool imKatalog(const Feldkatalog& katalog, const QString& datensatz, const QString& feld, QString& fehler) {
  const auto it = katalog.constFind(datensatz);
  if (it == katalog.constEnd()) {
    fehler = QStringLiteral("unbekannter Datensatz „%1“").arg(datensatz);
    return false;
  }
  if (!it->contains(feld)) {
    fehler = QStringLiteral("unbekanntes Feld „%1“ im Datensatz „%2“").arg(feld, datensatz);
    return false;
  }
  return true;
}

// The first band in template order with this art and level, or nullptr when there is none.
const Band* Vorlage::band(BandArt art, int ebene) const {
  for (const Band& b : baender)
    if (b.art == art && b.ebene == ebene) return &b;
  return nullptr;
}

// Derived state is cleared first, so the same Vorlage can be compiled again. Structure and size
// checks come before any expression, because aggregat relies on gruppenEbenen. The data band's set
// is registered before any other, so it is index 0 and master. Returns an empty string on success,
// otherwise the first problem found.
QString kompilieren(Vorlage& v, const Feldkatalog& katalog) {
  v.datensaetze.clear();
  v.felder.clear();
  v.aggregate.clear();
  v.sortSlots.clear();
  v.master = -1;
  v.gruppenEbenen = 0;

  // structure
  int einzeln[8] = {};
  const Band* daten = nullptr;
  for (const Band& b : v.baender) {
    const int i = int(b.art);
    if (b.art != BandArt::Gruppenkopf && b.art != BandArt::Gruppenfuss && ++einzeln[i] > 1)
      return zeileFehler(b.zeile, QStringLiteral("das Band „%1“ ist doppelt").arg(bandName(b.art)));
    // The highest header level; the next loop then requires exactly one header for every level up
    // to it, so headers at levels 1 and 3 fail because level 2 is missing.
    if (b.art == BandArt::Gruppenkopf) v.gruppenEbenen = std::max(v.gruppenEbenen, b.ebene);
    if (b.art == BandArt::Daten) daten = &b;
  }
  for (int e = 1; e <= v.gruppenEbenen; ++e) {
    int koepfe = 0, fuesse = 0;
    for (const Band& b : v.baender) {
      if (b.art == BandArt::Gruppenkopf && b.ebene == e) ++koepfe;
      if (b.art == BandArt::Gruppenfuss && b.ebene == e) ++fuesse;
    }
    if (koepfe != 1) return QStringLiteral("der Gruppenkopf der Ebene %1 fehlt oder ist doppelt").arg(e);
    if (fuesse > 1) return QStringLiteral("der Gruppenfuß der Ebene %1 ist doppelt").arg(e);
  }
  // A footer above the highest header level is refused; each group header needs a non-blank
  // condition and a data band to group.
  for (const Band& b : v.baender) {
    if (b.art == BandArt::Gruppenfuss && b.ebene > v.gruppenEbenen)
      return zeileFehler(b.zeile, QStringLiteral("Gruppenfuß ohne Gruppenkopf der Ebene %1").arg(b.ebene));
    if (b.art == BandArt::Gruppenkopf && b.bedingung.trimmed().isEmpty())
      return zeileFehler(b.zeile, QStringLiteral("der Gruppenkopf hat keine Bedingung"));
    if (b.art == BandArt::Gruppenkopf && !daten) return zeileFehler(b.zeile, QStringLiteral("Gruppe ohne Datenband"));
  }
  const Band* fuss = v.band(BandArt::Seitenfuss);
  // The footer plus the top and bottom margins must stay below the page height; an equal sum is
  // refused.
  if (fuss && fuss->hoehe + v.seite.randOben + v.seite.randUnten >= v.seite.hoehe())
    return zeileFehler(fuss->zeile, QStringLiteral("der Seitenfuß ist höher als die Seite"));
  if (const QString f = umfangPruefen(v); !f.isEmpty()) return f;

  Uebersetzer u{v, katalog};
  if (daten) {
    if (!katalog.contains(daten->datensatz))
      return zeileFehler(daten->zeile, daten->datensatz.isEmpty() ? QStringLiteral("das Datenband nennt keinen Datensatz")
                                                                  : QStringLiteral("unbekannter Datensatz „%1“").arg(daten->datensatz));
    v.datensaetze << daten->datensatz;
    v.felder.emplace_back();
    v.master = 0;
    // "Datum" or "Datum asc" sorts ascending and "Datum DESC" descending, with case ignored; a
    // third word or any other second word fails. sortSlots holds the field's slot and whether it
    // sorts descending.
    for (const QString& s : daten->sortierung) {
      const QStringList teile = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      const bool ab = teile.size() == 2 && teile[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
      if (teile.size() > 2 || (teile.size() == 2 && !ab && teile[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0))
        return zeileFehler(daten->zeile, QStringLiteral("ungültiger Sortierschlüssel „%1“").arg(s));
      QString f;
      int ds = 0, slot = 0;
      if (!u.feld(daten->datensatz, teile[0], ds, slot, f)) return zeileFehler(daten->zeile, f);
      v.sortSlots.emplace_back(slot, ab);
    }
  }

  // u.band is set first, so aggregat sees the art and level of the band whose expressions follow.
  for (Band& b : v.baender) {
    u.band = &b;

    if (b.art == BandArt::Gruppenkopf) {
      QString f;
      u.spaet = false;
      b.bedingungK = u.ausdruck(b.bedingung, f);
      if (!b.bedingungK) return zeileFehler(b.zeile, QStringLiteral("Bedingung „%1“: %2").arg(b.bedingung, f));
    }
    // Every object is reset before compiling, so stale parts or a visibility expression from an
    // earlier run never remain. Non-text objects compile only their visibility expression.
    for (Objekt& o : b.objekte) {
      u.spaet = false;
      u.seitenFehler = false;
      o.teile.clear();
      o.sichtbar.reset();
      if (!o.sichtbarWenn.isEmpty()) {
        QString f;
        o.sichtbar = u.ausdruck(o.sichtbarWenn, f);
        if (!o.sichtbar) return zeileFehler(o.zeile, QStringLiteral("Ausdruck „%1“: %2").arg(o.sichtbarWenn, f));
      }
      if (o.art != ObjektArt::Text) continue;
      // split "text [expr] text"; brackets inside quotes belong to the expression
      const QString& t = o.inhalt;
      QString literal;
      // "Seite [Seite] von [Seiten]" gives the literal "Seite ", the expression Seite, the literal
      // " von " and the expression Seiten; characters outside brackets collect into literal until
      // the next '['.
      for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != QLatin1Char('[')) {
          literal += t[i];
          continue;
        }
        // ausdruckEnde returns t.size() when no ']' closes the expression, which is reported as an
        // unclosed bracket.
        const qsizetype j = ausdruckEnde(t, i);
        if (j >= t.size()) return zeileFehler(o.zeile, QStringLiteral("„[“ ohne schließende „]“"));
        if (!literal.isEmpty()) o.teile.push_back({literal, {}, {}});
        literal.clear();
        const QString quelle = t.mid(i + 1, j - i - 1);
        QString f;
        auto k = u.ausdruck(quelle, f);
        if (!k) return zeileFehler(o.zeile, QStringLiteral("Ausdruck „%1“: %2").arg(quelle, f));
        // seitenFehler is reset only once per object, so it is checked after each part to name the
        // offending object.
        if (u.seitenFehler)
          return zeileFehler(o.zeile, QStringLiteral("„Seiten“ kann nur für sich allein in [ ] stehen"));
        o.teile.push_back({{}, quelle, std::move(k)});
        i = j;
      }
      if (!literal.isEmpty()) o.teile.push_back({literal, {}, {}});
      // spaet gathers over the visibility expression and every part of the content.
      o.spaet = u.spaet;
      // True only when the content is exactly one bracketed expression, with no literal text
      // around it.
      o.einAusdruck = o.teile.size() == 1 && o.teile[0].ausdruck;
    }
    if (b.art == BandArt::Daten && b.objekte.empty() && b.hoehe == 0) continue;
  }
  return {};
}

// Reads and compiles from bytes; dateiname appears only in messages.
LadeErgebnis vorlageAusXml(const QByteArray& xml, const QString& dateiname, const Feldkatalog& katalog) {
  Leser l(xml, dateiname);
  return l.lesen(katalog);
}

LadeErgebnis vorlageLaden(const QString& datei, const Feldkatalog& katalog) {
  QFile f(datei);
  const QFileInfo info(datei);
  const QString name = info.fileName();
  LadeErgebnis e;
  // A pipe or device under the template's name would never end.
  if (info.exists() && !info.isFile()) {
    e.fehler = QStringLiteral("Die Berichtsvorlage „%1“ kann nicht gelesen werden: sie ist keine gewöhnliche Datei.").arg(name);
    return e;
  }
  if (!f.open(QIODevice::ReadOnly)) {
    e.fehler = QStringLiteral("Die Berichtsvorlage „%1“ kann nicht gelesen werden: %2").arg(name, f.errorString());
    return e;
  }
  // Reading one byte beyond the limit tells a file of exactly the limit from a larger one without
  // reading all of a huge file.
  const QByteArray daten = f.read(HoechstDateigroesse + 1);
  if (daten.size() > HoechstDateigroesse) {
    // Shifting by 20 gives the limit in whole mebibytes for the message.
    e.fehler = QStringLiteral("Die Berichtsvorlage „%1“ ist zu groß (mehr als %2 MB).").arg(name).arg(HoechstDateigroesse >> 20);
    return e;
  }
  return vorlageAusXml(daten, name, katalog);
}

// The counterpart of Leser: lengths go through mm(), flags as "ja"/"nein" and colours as
// QColor::name(), the #rrggbb form that farbe() reads. Attributes that the reader defaults when
// absent are left out where their value is the default.
QByteArray vorlageAlsXml(const Vorlage& v) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("bericht"));
  w.writeAttribute(QStringLiteral("format"), FormatKennung);
  w.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));
  if (!v.titel.isEmpty()) w.writeAttribute(QStringLiteral("titel"), v.titel);
  w.writeStartElement(QStringLiteral("seite"));
  w.writeAttribute(QStringLiteral("groesse"), v.seite.groesse);
  w.writeAttribute(QStringLiteral("ausrichtung"), v.seite.quer ? QStringLiteral("quer") : QStringLiteral("hoch"));
  w.writeAttribute(QStringLiteral("rand-links"), mm(v.seite.randLinks));
  w.writeAttribute(QStringLiteral("rand-rechts"), mm(v.seite.randRechts));
  w.writeAttribute(QStringLiteral("rand-oben"), mm(v.seite.randOben));
  w.writeAttribute(QStringLiteral("rand-unten"), mm(v.seite.randUnten));
  w.writeEndElement();
  const auto ja = [](bool b) { return b ? QStringLiteral("ja") : QStringLiteral("nein"); };
  for (const Band& b : v.baender) {
    w.writeStartElement(QStringLiteral("band"));
    w.writeAttribute(QStringLiteral("art"), bandName(b.art));
    w.writeAttribute(QStringLiteral("hoehe"), mm(b.hoehe));
    // Level only for group bands; condition and its three flags only for group headers. The reader
    // takes these attributes on any band, so a value set on another art is not written back.
    if (b.art == BandArt::Gruppenkopf || b.art == BandArt::Gruppenfuss)
      w.writeAttribute(QStringLiteral("ebene"), QString::number(b.ebene));
    if (b.art == BandArt::Gruppenkopf) {
      w.writeAttribute(QStringLiteral("bedingung"), b.bedingung);
      w.writeAttribute(QStringLiteral("mit-erster-zeile"), ja(b.mitErsterZeile));
      w.writeAttribute(QStringLiteral("wiederholen"), ja(b.wiederholen));
      w.writeAttribute(QStringLiteral("neue-seite"), ja(b.neueSeite));
    }
    if (b.art == BandArt::Zusammenfassung) w.writeAttribute(QStringLiteral("zusammenhalten"), ja(b.zusammenhalten));
    if (b.art == BandArt::Daten) {
      w.writeAttribute(QStringLiteral("datensatz"), b.datensatz);
      // Joined with ", "; the reader splits at ',' and trims each entry, so the list reads back
      // unchanged.
      if (!b.sortierung.isEmpty()) w.writeAttribute(QStringLiteral("sortierung"), b.sortierung.join(QStringLiteral(", ")));
    }
    for (const Objekt& o : b.objekte) {
      // Relies on int(o.art) being 0 to 3 in the order text, linie, rechteck, bild, the same names
      // objekt() reads.
      static const char* namen[] = {"text", "linie", "rechteck", "bild"};
      w.writeStartElement(QString::fromLatin1(namen[int(o.art)]));
      if (!o.name.isEmpty()) w.writeAttribute(QStringLiteral("name"), o.name);
      w.writeAttribute(QStringLiteral("x"), mm(o.x));
      w.writeAttribute(QStringLiteral("y"), mm(o.y));
      w.writeAttribute(QStringLiteral("breite"), mm(o.breite));
      w.writeAttribute(QStringLiteral("hoehe"), mm(o.hoehe));
      if (o.art == ObjektArt::Text) {
        if (o.schrift.familie != StandardSchrift) w.writeAttribute(QStringLiteral("schrift"), o.schrift.familie);
        w.writeAttribute(QStringLiteral("groesse"), QString::number(o.schrift.groesse));
        if (o.schrift.fett) w.writeAttribute(QStringLiteral("fett"), ja(true));
        if (o.schrift.kursiv) w.writeAttribute(QStringLiteral("kursiv"), ja(true));
        if (o.hAusrichtung != HAusrichtung::Links)
          w.writeAttribute(QStringLiteral("ausrichtung"), o.hAusrichtung == HAusrichtung::Rechts ? QStringLiteral("rechts") : QStringLiteral("mitte"));
        if (o.vAusrichtung != VAusrichtung::Oben)
          w.writeAttribute(QStringLiteral("vertikal"), o.vAusrichtung == VAusrichtung::Unten ? QStringLiteral("unten") : QStringLiteral("mitte"));
        if (o.umbruch) w.writeAttribute(QStringLiteral("umbruch"), ja(true));
        if (o.wachsen) w.writeAttribute(QStringLiteral("wachsen"), ja(true));
        if (o.rahmen) {
          QStringList s;
          if (o.rahmen == RahmenAlle) s << QStringLiteral("alle");
          else {
            if (o.rahmen & RahmenLinks) s << QStringLiteral("links");
            if (o.rahmen & RahmenOben) s << QStringLiteral("oben");
            if (o.rahmen & RahmenRechts) s << QStringLiteral("rechts");
            if (o.rahmen & RahmenUnten) s << QStringLiteral("unten");
          }
          w.writeAttribute(QStringLiteral("rahmen"), s.join(QLatin1Char(' ')));
        }
      }
      // Thickness is written for every non-text object, for a framed text, and for a text whose
      // thickness differs from a default-made Objekt.
      if (o.art != ObjektArt::Text || o.rahmen || o.staerke != Objekt().staerke)
        w.writeAttribute(QStringLiteral("staerke"), mm(o.staerke));
      if (o.farbe != QColor(Qt::black)) w.writeAttribute(QStringLiteral("farbe"), o.farbe.name());
      if (o.fuellung.isValid()) w.writeAttribute(QStringLiteral("fuellung"), o.fuellung.name());
      if (!o.format.isEmpty()) w.writeAttribute(QStringLiteral("format"), o.format);
      if (o.leerBeiNull) w.writeAttribute(QStringLiteral("leer-bei-null"), ja(true));
      if (!o.sichtbarWenn.isEmpty()) w.writeAttribute(QStringLiteral("sichtbar-wenn"), o.sichtbarWenn);
      // The writer escapes the text; the image goes out as one base64 line, which the reader
      // accepts because it strips all whitespace.
      if (o.art == ObjektArt::Text) w.writeCharacters(o.inhalt);
      if (o.art == ObjektArt::Bild) w.writeCharacters(QString::fromLatin1(o.bild.toBase64()));
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

// The protection check runs first and may refuse the path outright. Otherwise Zieldatei is opened,
// written and committed in that order, and the first failing step stops the rest. The message uses
// the part of Zieldatei's error after its first '\r', which is empty when there is none.
bool vorlageSpeichern(const Vorlage& v, const QString& datei, const Schreibschutz& schutz, QString* fehler) {
  if (const QString nein = schutz.abgelehnt(datei); !nein.isEmpty()) {
    if (fehler) *fehler = nein;
    return false;
  }
  Zieldatei f(datei, schutz);
  if (!f.oeffnen() || !f.schreiben(vorlageAlsXml(v)) || !f.uebernehmen()) {
    if (fehler)
      *fehler = QStringLiteral("Die Berichtsvorlage „%1“ konnte nicht gespeichert werden: %2")
                    .arg(QFileInfo(datei).fileName(), f.fehler().section(QLatin1Char('\r'), 1));
    return false;
  }
  return true;
}

// Scans from the '[' at start for a ']' outside quotes. A quote opened by ' or " closes only at
// the same character, and there is no escape. In "[a ']' b]" the inner ']' is quoted and 8 is
// returned. A nested '[' is not counted, so "[a[b]c]" ends at 4. Returns t.size() when nothing
// closes.
qsizetype ausdruckEnde(const QString& t, qsizetype start) {
  QChar quote;
  qsizetype j = start + 1;
  for (; j < t.size(); ++j) {
    if (!quote.isNull()) {
      if (t[j] == quote) quote = QChar();
    } else if (t[j] == QLatin1Char('\'') || t[j] == QLatin1Char('"')) {
      quote = t[j];
    } else if (t[j] == QLatin1Char(']')) {
      break;
    }
  }
  return j;
}

}  // namespace zv::bericht
