#pragma once
// The template being edited in the designer. Every change is a command on the undo stack
// that keeps the whole template before and after, so undo restores it exactly.
#include "report/Vorlage.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QUndoStack>
#include <functional>

namespace zv::bericht {

struct ObjektRef {
  int band = -1;
  int objekt = -1;
  friend bool operator==(const ObjektRef&, const ObjektRef&) = default;
  friend bool operator<(const ObjektRef& a, const ObjektRef& b) {
    return a.band != b.band ? a.band < b.band : a.objekt < b.objekt;
  }
};

enum class Ausrichten { Links, Rechts, Oben, Unten, GleicheBreite };

// Result of checking an expression: a German message and the index in the checked text
// where the fault was found.
struct Pruefung {
  QString fehler;
  int position = -1;
  bool ok() const { return fehler.isEmpty(); }
};

// One expression (a condition, "sichtbar-wenn").
Pruefung ausdruckPruefen(const QString& ausdruck, const Feldkatalog& katalog);
// The content of a text object: literal text with [expressions].
Pruefung inhaltPruefen(const QString& inhalt, const Feldkatalog& katalog);

// Compares everything a template file holds (not what compiling adds).
bool gleicherInhalt(const Vorlage& a, const Vorlage& b);

// "Seitenkopf", "Gruppenkopf 1", "Daten (Buchungen)", ...
QString bandBezeichnung(const Band& b);
QString bandArtName(BandArt art);
// The text of a field object: [Datensatz."FELD"].
QString feldInhalt(const QString& datensatz, const QString& feld);

class Entwurf : public QObject {
  Q_OBJECT
 public:
  static constexpr int Rasterweite = 100;  // 1 mm

  Entwurf(const Vorlage& v, Feldkatalog katalog, QObject* parent = nullptr);

  const Vorlage& vorlage() const { return m_v; }
  const Feldkatalog& katalog() const { return m_katalog; }
  QUndoStack* stapel() { return &m_stapel; }
  bool ungespeichert() const { return !m_stapel.isClean(); }

  // Positions set by moving, resizing and dropping fall on the 1 mm grid while this is on.
  bool raster = true;
  int einrasten(int wert) const;

  const Objekt* objekt(ObjektRef r) const;

  void verschieben(const QList<ObjektRef>& objekte, int dx, int dy);
  void groesseAendern(const QList<ObjektRef>& objekte, int dBreite, int dHoehe);
  // Position and size at once (the end of a mouse drag); may move the object to another band.
  ObjektRef geometrieSetzen(ObjektRef r, const QRect& rechteck, int zielBand = -1);
  void ausrichten(const QList<ObjektRef>& objekte, Ausrichten wie);

  bool bandMoeglich(BandArt art) const;
  // Inserts the band at its place in the order; returns its index, or -1 when it may not be added.
  int bandHinzufuegen(BandArt art);
  // Returns a German reason when the band cannot be removed.
  QString bandEntfernen(int band);
  void bandHoeheSetzen(int band, int hoehe);

  ObjektRef objektHinzufuegen(int band, const Objekt& o, const QString& text = {});
  ObjektRef feldEinfuegen(int band, const QString& datensatz, const QString& feld, int x, int y);
  void loeschen(QList<ObjektRef> objekte);

  // The objects as a small template, for the clipboard; einfuegen puts them into a band.
  QByteArray kopieren(const QList<ObjektRef>& objekte) const;
  QList<ObjektRef> einfuegen(int band, const QByteArray& daten, QString* fehler = nullptr);

  // Any property; `text` names the change in the undo list.
  void objektAendern(ObjektRef r, const QString& text, const std::function<void(Objekt&)>& aenderung);
  void bandAendern(int band, const QString& text, const std::function<void(Band&)>& aenderung);
  void vorlageAendern(const QString& text, const std::function<void(Vorlage&)>& aenderung);
  // Replaces the whole template (the shipped one), undoable.
  void ersetzen(const Vorlage& neu, const QString& text);

  // Checks the whole template as the report run would; a German message or empty.
  QString pruefen() const;
  // Writes through a temporary file; on success the state counts as saved.
  bool speichern(const QString& datei, const Schreibschutz& schutz, QString* fehler);

 signals:
  void geaendert();

 private:
  friend class Schnappschuss;
  Vorlage m_v;
  Feldkatalog m_katalog;
  QUndoStack m_stapel;

  // Applies a change as one command; commands with the same nonzero `verbund` that follow
  // each other are merged (the steps of an arrow key held down).
  void anwenden(const QString& text, const std::function<void(Vorlage&)>& aenderung, int verbund = 0,
                const QString& schluessel = {});
  void setzen(const Vorlage& v);
};

}  // namespace zv::bericht
