#pragma once
// The template model: page, bands and objects, as read from and written to our own XML
// format (docs/report-format.md). Lengths are in 1/100 mm.
#include "data/Ausgabeschutz.h"
#include "report/Ausdruck.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace zv::bericht {

// More than a page can show is no template: every band kind once, a header and a footer per
// group level, and objects enough for a page of small cells.
inline constexpr int VorlageHoechstBaender = 8 + 2 * 9;
inline constexpr int VorlageHoechstObjekte = 2000;
inline constexpr qint64 VorlageHoechstDateigroesse = 16 * 1024 * 1024;

enum class BandArt : quint8 { Berichtskopf, Seitenkopf, Spaltenkopf, Gruppenkopf, Daten, Gruppenfuss, Zusammenfassung, Seitenfuss };
enum class ObjektArt : quint8 { Text, Linie, Rechteck, Bild };
enum class HAusrichtung : quint8 { Links, Mitte, Rechts };
enum class VAusrichtung : quint8 { Oben, Mitte, Unten };

// Frame sides of a text object.
enum Rahmen : quint8 { RahmenLinks = 1, RahmenOben = 2, RahmenRechts = 4, RahmenUnten = 8, RahmenAlle = 15 };

inline const QString StandardSchrift = QStringLiteral("DejaVu Sans");

struct Schrift {
  QString familie = StandardSchrift;
  double groesse = 9.0;  // points
  bool fett = false;
  bool kursiv = false;
};

// A piece of a text object's content: literal text or one [expression].
struct Teil {
  QString literal;
  QString quelle;                    // the expression as written
  std::shared_ptr<Knoten> ausdruck;  // null for a literal
};

struct Objekt {
  ObjektArt art = ObjektArt::Text;
  QString name;
  int x = 0, y = 0, breite = 0, hoehe = 0;
  // text
  QString inhalt;
  Schrift schrift;
  HAusrichtung hAusrichtung = HAusrichtung::Links;
  VAusrichtung vAusrichtung = VAusrichtung::Oben;
  bool umbruch = false;
  bool wachsen = false;
  quint8 rahmen = 0;
  int staerke = 20;                 // frame or line width
  QColor farbe = QColor(Qt::black);
  QColor fuellung;                  // invalid: none
  QString format;
  bool leerBeiNull = false;
  QString sichtbarWenn;
  // image
  QByteArray bild;                  // PNG
  int zeile = 0;                    // line in the file, for messages

  // filled by kompilieren()
  std::vector<Teil> teile;
  std::shared_ptr<Knoten> sichtbar;
  bool spaet = false;               // holds a total known only when its group ends
  bool einAusdruck = false;         // the content is exactly one expression
};

struct Band {
  BandArt art = BandArt::Daten;
  int ebene = 0;                    // group level, 1 = outermost
  int hoehe = 0;
  QString bedingung;                // group header
  bool mitErsterZeile = true;
  bool wiederholen = false;
  bool neueSeite = false;
  bool zusammenhalten = false;
  QString datensatz;                // data band
  QStringList sortierung;           // data band: "FIELD" or "FIELD DESC"
  std::vector<Objekt> objekte;
  int zeile = 0;

  std::shared_ptr<Knoten> bedingungK;
};

struct Seitenformat {
  QString groesse = QStringLiteral("A4");
  bool quer = false;
  int randLinks = 1500, randRechts = 1500, randOben = 1000, randUnten = 1000;
  int breite() const { return quer ? 29700 : 21000; }
  int hoehe() const { return quer ? 21000 : 29700; }
};

struct Aggregat {
  Knoten* knoten = nullptr;
  int ebene = 0;                    // -1 page, 0 report, n group level n
};

struct Vorlage {
  QString titel;
  Seitenformat seite;
  std::vector<Band> baender;

  // filled by kompilieren()
  QStringList datensaetze;                // named datasets
  std::vector<QStringList> felder;        // per dataset: the fields used, in slot order
  std::vector<Aggregat> aggregate;
  int gruppenEbenen = 0;
  int master = -1;                        // dataset of the data band
  std::vector<std::pair<int, bool>> sortSlots;  // master slot, descending

  const Band* band(BandArt art, int ebene = 0) const;
};

using Feldkatalog = QHash<QString, QStringList>;
// Whether the catalogue knows the field of the dataset; otherwise `fehler` says what is unknown.
bool imKatalog(const Feldkatalog& katalog, const QString& datensatz, const QString& feld, QString& fehler);

struct LadeErgebnis {
  std::shared_ptr<Vorlage> vorlage;
  QString fehler;  // German, names file, line and fault
};

// Reads a template; katalog lists the datasets a template may name and their fields.
LadeErgebnis vorlageLaden(const QString& datei, const Feldkatalog& katalog);
LadeErgebnis vorlageAusXml(const QByteArray& xml, const QString& dateiname, const Feldkatalog& katalog);
QByteArray vorlageAlsXml(const Vorlage& v);
bool vorlageSpeichern(const Vorlage& v, const QString& datei, const Schreibschutz& schutz, QString* fehler);

// Checks and compiles the expressions; returns a German message naming the line, or empty.
QString kompilieren(Vorlage& v, const Feldkatalog& katalog);
// The index of the "]" that closes the expression opened by the "[" at `start` (brackets
// inside quotes belong to the expression), or t.size() when there is none.
qsizetype ausdruckEnde(const QString& t, qsizetype start);

}  // namespace zv::bericht
