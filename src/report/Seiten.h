#pragma once
// The prepared report: device-independent pages of primitives in 1/100 mm. Every
// output (preview, printer, PDF, images, structural exports) reads only this.
#include "report/Vorlage.h"

#include <QFont>
#include <QImage>
#include <QStringView>

namespace zv::bericht {

enum class PrimArt : quint8 { Text, Linie, Rechteck, Bild };

// Typed raw value of a text primitive, for the exporters (text: the shown text).
struct Roh {
  Wert::Art art = Wert::Art::Leer;
  union {
    qint64 ganz = 0;
    double zahl;
  };
  Wert wert() const {
    Wert w;
    w.art = art;
    if (art == Wert::Art::Zahl) w.zahl = zahl;
    else w.ganz = ganz;
    return w;
  }
};

enum PrimFlag : quint8 {
  FlagWiederholung = 1,  // reprinted page, column or group header; structural exports skip it
  FlagSeiten = 2,        // carries the total-pages placeholder until layout ends
  FlagBeschnitten = 4,   // wider or taller than its box: shortened (see Seitenliste::beschnitte)
};

struct Primitiv {
  qint32 x = 0, y = 0, b = 0, h = 0;   // on the page
  qint32 instanz = 0;                   // band instance, increasing through the report
  qint32 textStart = 0, textLaenge = 0; // into Seite::texte
  quint16 stil = 0;                     // into Seitenliste::stile
  PrimArt art = PrimArt::Text;
  BandArt band = BandArt::Daten;
  quint8 ebene = 0;                     // group level of the band (0: none)
  quint8 flags = 0;
  Roh roh;
};

struct Seite {
  std::vector<Primitiv> prims;
  QString texte;  // all texts of the page, one after the other
  int breite = 0, hoehe = 0;  // own size of a page in a merged list; 0: the list's size
  QStringView text(const Primitiv& p) const { return QStringView(texte).mid(p.textStart, p.textLaenge); }
};

// Look of a primitive, one per template object.
struct Stil {
  ObjektArt art = ObjektArt::Text;
  QFont font;
  HAusrichtung h = HAusrichtung::Links;
  VAusrichtung v = VAusrichtung::Oben;
  bool umbruch = false;
  quint8 rahmen = 0;
  int staerke = 20;
  QColor farbe;
  QColor fuellung;
  QString format;
  int bild = -1;  // into Seitenliste::bilder
};

struct Gliederungspunkt {
  QString text;
  int ebene = 1;
  int seite = 0;  // 0-based
  int y = 0;
};

// Where a text was wider (or taller) than its box and what was printed instead: a number
// is replaced by the overflow mark "###", a text ends with "…".
enum class Schnittseite : quint8 { Rechts, Links, Beide, Unten };
inline const QString UeberlaufZeichen = QStringLiteral("###");

struct Beschnitt {
  int seite = 0;       // 0-based
  int prim = 0;        // into Seite::prims
  Schnittseite wo = Schnittseite::Rechts;
  bool zahl = false;   // a number (or a text whose cut part held digits)
  QString voll;        // the whole text
  QString gezeigt;     // what the page shows
};

struct Seitenliste {
  QString titel;
  int breite = 21000, hoehe = 29700;
  std::vector<Seite> seiten;
  std::vector<Stil> stile;
  std::vector<QImage> bilder;
  std::vector<int> spaltenKanten;        // x of the template's text edges on the page, sorted
  std::vector<Gliederungspunkt> gliederung;
  std::vector<Beschnitt> beschnitte;

  int seitenBreite(size_t i) const { return i < seiten.size() && seiten[i].breite > 0 ? seiten[i].breite : breite; }
  int seitenHoehe(size_t i) const { return i < seiten.size() && seiten[i].hoehe > 0 ? seiten[i].hoehe : hoehe; }
};

// Text inside a cell keeps this distance from its left and right edge.
inline constexpr int TextAbstand = 50;

}  // namespace zv::bericht
