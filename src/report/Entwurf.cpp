/*
 * Keeps the template open in the designer and turns every edit into an undoable step. Each public
 * editing method first checks its references against the current template. It then hands anwenden
 * a change that works on a copy. anwenden drops changes that leave the saved content equal;
 * otherwise it pushes a Schnappschuss holding the template before and after. QUndoStack::push runs
 * redo at once, so setzen is where m_v is replaced and geaendert is emitted. Free helpers check
 * expressions against the field catalog, compare templates and name bands, and speichern runs the
 * report's compile check before writing.
 */
#include "report/Entwurf.h"

#include "reports/SqlQuelle.h"

#include <algorithm>
#include <cmath>

namespace zv::bericht {

namespace {

// Merge ids for Schnappschuss::id: consecutive moves merge with each other and consecutive resizes
// with each other, never across; passing 0 to anwenden means no merging.
constexpr int VerbundVerschieben = 1;
constexpr int VerbundGroesse = 2;

// Resolver for checking only: a field passes when the catalog has it, with d and s set to 0, and
// every aggregate resolves to 0, so parsing finds syntax faults and unknown names without any
// data.
Aufloeser pruefAufloeser(const Feldkatalog& katalog) {
  Aufloeser a;
  a.feld = [&katalog](const QString& ds, const QString& feld, int& d, int& s, QString& fehler) {
    d = 0;
    s = 0;
    return imKatalog(katalog, ds, feld, fehler);
  };
  a.aggregat = [](Knoten&) { return 0; };
  return a;
}

// Order of the bands on the page, as the designer shows them.
int rang(const Band& b) {
  // Headers rank by level ascending (level 1 → 11, level 2 → 12) and footers descending (level 1 →
  // 39, level 2 → 38), so inner groups nest inside outer ones around the data band at 20.
  switch (b.art) {
    case BandArt::Seitenkopf: return 0;
    case BandArt::Berichtskopf: return 1;
    case BandArt::Spaltenkopf: return 2;
    case BandArt::Gruppenkopf: return 10 + b.ebene;
    case BandArt::Daten: return 20;
    case BandArt::Gruppenfuss: return 40 - b.ebene;
    case BandArt::Zusammenfassung: return 50;
    case BandArt::Seitenfuss: return 60;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

// Compares every saved property one by one; a property added to Objekt but left out here makes
// anwenden see a change of it as no change and drop it.
bool gleichesObjekt(const Objekt& a, const Objekt& b) {
  return a.art == b.art && a.name == b.name && a.x == b.x && a.y == b.y && a.breite == b.breite && a.hoehe == b.hoehe &&
         a.inhalt == b.inhalt && a.schrift.familie == b.schrift.familie && a.schrift.groesse == b.schrift.groesse &&
         a.schrift.fett == b.schrift.fett && a.schrift.kursiv == b.schrift.kursiv && a.hAusrichtung == b.hAusrichtung &&
         a.vAusrichtung == b.vAusrichtung && a.umbruch == b.umbruch && a.wachsen == b.wachsen && a.rahmen == b.rahmen &&
         a.staerke == b.staerke && a.farbe == b.farbe && a.fuellung == b.fuellung && a.format == b.format &&
         a.leerBeiNull == b.leerBeiNull && a.sichtbarWenn == b.sichtbarWenn && a.bild == b.bild;
}

// Objects are compared by position in the list, so the same objects in another order count as
// different.
bool gleichesBand(const Band& a, const Band& b) {
  if (a.art != b.art || a.ebene != b.ebene || a.hoehe != b.hoehe || a.bedingung != b.bedingung ||
      a.mitErsterZeile != b.mitErsterZeile || a.wiederholen != b.wiederholen || a.neueSeite != b.neueSeite ||
      a.zusammenhalten != b.zusammenhalten || a.datensatz != b.datensatz || a.sortierung != b.sortierung ||
      a.objekte.size() != b.objekte.size())
    return false;
  for (size_t i = 0; i < a.objekte.size(); ++i)
    if (!gleichesObjekt(a.objekte[i], b.objekte[i])) return false;
  return true;
}

}  // namespace

// The undo command: the template before and after the change.
class Schnappschuss : public QUndoCommand {
 public:
  // Holds two whole copies of the template; m_e is a reference, which holds because the stack
  // owning this command is a member of that Entwurf.
  Schnappschuss(Entwurf& e, const QString& text, Vorlage vorher, Vorlage nachher, int verbund, QString schluessel)
      : QUndoCommand(text), m_e(e), m_vorher(std::move(vorher)), m_nachher(std::move(nachher)), m_verbund(verbund),
        m_schluessel(std::move(schluessel)) {}

  void undo() override { m_e.setzen(m_vorher); }
  // QUndoStack::push calls redo immediately, so this is where an edit first reaches m_v; undo and
  // redo both go through setzen and so both emit geaendert.
  void redo() override { m_e.setzen(m_nachher); }
  // -1 tells QUndoStack never to merge; a positive verbund lets it offer the next command with the
  // same id to mergeWith.
  int id() const override { return m_verbund > 0 ? m_verbund : -1; }
  // Only Schnappschuss commands are pushed, which makes the cast hold. Keeping m_vorher and taking
  // the newer m_nachher lets one undo revert the whole run; a different key, that is another
  // selection, starts a new step.
  bool mergeWith(const QUndoCommand* anderer) override {
    const auto* a = static_cast<const Schnappschuss*>(anderer);
    if (a->m_schluessel != m_schluessel) return false;
    m_nachher = a->m_nachher;
    return true;
  }

 private:
  Entwurf& m_e;
  Vorlage m_vorher, m_nachher;
  int m_verbund;
  QString m_schluessel;
};

// On success p stays ok with position -1; on failure the parser's error position is passed on as
// given.
Pruefung ausdruckPruefen(const QString& ausdruck, const Feldkatalog& katalog) {
  Pruefung p;
  const Aufloeser a = pruefAufloeser(katalog);
  QString fehler;
  int pos = -1;
  if (!parsen(ausdruck, a, fehler, &pos)) {
    p.fehler = fehler;
    p.position = pos;
  }
  return p;
}

Pruefung inhaltPruefen(const QString& t, const Feldkatalog& katalog) {
  Pruefung p;
  // Only the bracketed parts are parsed; text between them, a lone ']' included, is not checked.
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] != QLatin1Char('[')) continue;
    // the same splitting as the report run: brackets inside quotes belong to the expression
    const qsizetype j = ausdruckEnde(t, i);
    // ausdruckEnde gives an index at or past the end when the bracket is never closed; the fault
    // is then placed on the '['.
    if (j >= t.size()) {
      p.fehler = QStringLiteral("„[“ ohne schließende „]“");
      p.position = int(i);
      return p;
    }
    const QString quelle = t.mid(i + 1, j - i - 1);
    const Pruefung e = ausdruckPruefen(quelle, katalog);
    if (!e.ok()) {
      p.fehler = e.fehler;
      // Maps the expression's position back into the content: '[' at 4 and a fault at 3 of the
      // expression give 4 + 1 + 3 = 8; an unknown position (-1) points at the expression's first
      // character.
      p.position = int(i + 1) + std::max(0, e.position);
      return p;
    }
    // With the loop's ++i, scanning resumes after the closing bracket.
    i = j;
  }
  return p;
}

bool gleicherInhalt(const Vorlage& a, const Vorlage& b) {
  // Bands are compared pair by pair in order, so inserting or removing a band always counts as a
  // change.
  if (a.titel != b.titel || a.seite.groesse != b.seite.groesse || a.seite.quer != b.seite.quer ||
      a.seite.randLinks != b.seite.randLinks || a.seite.randRechts != b.seite.randRechts ||
      a.seite.randOben != b.seite.randOben || a.seite.randUnten != b.seite.randUnten ||
      a.baender.size() != b.baender.size())
    return false;
  for (size_t i = 0; i < a.baender.size(); ++i)
    if (!gleichesBand(a.baender[i], b.baender[i])) return false;
  return true;
}

QString bandArtName(BandArt art) {
  switch (art) {
    case BandArt::Berichtskopf: return QStringLiteral("Berichtskopf");
    case BandArt::Seitenkopf: return QStringLiteral("Seitenkopf");
    case BandArt::Spaltenkopf: return QStringLiteral("Spaltenkopf");
    case BandArt::Gruppenkopf: return QStringLiteral("Gruppenkopf");
    case BandArt::Daten: return QStringLiteral("Daten");
    case BandArt::Gruppenfuss: return QStringLiteral("Gruppenfuß");
    case BandArt::Zusammenfassung: return QStringLiteral("Zusammenfassung");
    case BandArt::Seitenfuss: return QStringLiteral("Seitenfuß");
  }
  return {};
}

QString bandBezeichnung(const Band& b) {
  QString s = bandArtName(b.art);
  // Only group bands carry their level, and only a data band with a dataset shows its name.
  if (b.art == BandArt::Gruppenkopf || b.art == BandArt::Gruppenfuss) s += QLatin1Char(' ') + QString::number(b.ebene);
  if (b.art == BandArt::Daten && !b.datensatz.isEmpty()) s += QStringLiteral(" (%1)").arg(b.datensatz);
  return s;
}

QString feldInhalt(const QString& datensatz, const QString& feld) {
  return QStringLiteral("[%1.\"%2\"]").arg(datensatz, feld);
}

Entwurf::Entwurf(const Vorlage& v, Feldkatalog katalog, QObject* parent)
    : QObject(parent), m_v(v), m_katalog(std::move(katalog)) {}

int Entwurf::einrasten(int wert) const {
  // With the grid on, rounds to the nearest multiple of 100, halves away from zero: 149 → 100, 150
  // → 200, -50 → -100.
  if (!raster) return wert;
  return int(std::lround(wert / double(Rasterweite))) * Rasterweite;
}

const Objekt* Entwurf::objekt(ObjektRef r) const {
  // Every index is checked, so a null result also tells callers the reference no longer fits. The
  // pointer goes into m_v and must not be kept across a change, because a change replaces m_v.
  if (r.band < 0 || size_t(r.band) >= m_v.baender.size()) return nullptr;
  const Band& b = m_v.baender[size_t(r.band)];
  if (r.objekt < 0 || size_t(r.objekt) >= b.objekte.size()) return nullptr;
  return &b.objekte[size_t(r.objekt)];
}

void Entwurf::setzen(const Vorlage& v) {
  // Called only from the undo command's undo and redo.
  m_v = v;
  emit geaendert();
}

void Entwurf::anwenden(const QString& text, const std::function<void(Vorlage&)>& aenderung, int verbund,
                       const QString& schluessel) {
  // The change runs on a copy, so m_v stays untouched when the change turns out to alter nothing.
  Vorlage neu = m_v;
  aenderung(neu);
  if (gleicherInhalt(neu, m_v)) return;  // nothing changed: no empty step in the undo list
  // Right after a command with the same nonzero verbund and the same key, this one is merged into
  // it instead of adding a step.
  m_stapel.push(new Schnappschuss(*this, text, m_v, std::move(neu), verbund, schluessel));
}

namespace {
// Writes each reference as "band:object ", e.g. {0,2},{1,0} gives "0:2 1:0 ", so held arrow keys
// merge only while the same selection, in the same order, keeps moving.
QString schluesselVon(const QList<ObjektRef>& objekte) {
  QString s;
  for (const ObjektRef& r : objekte) s += QStringLiteral("%1:%2 ").arg(r.band).arg(r.objekt);
  return s;
}
}  // namespace

void Entwurf::verschieben(const QList<ObjektRef>& objekte, int dx, int dy) {
  anwenden(
      QStringLiteral("Verschieben"),
      [&](Vorlage& v) {
        for (const ObjektRef& r : objekte) {
          // Validated against m_v; v is its copy and moving changes no indices, so the same
          // reference fits v.
          if (!objekt(r)) continue;
          Objekt& o = v.baender[size_t(r.band)].objekte[size_t(r.objekt)];
          // only the axis that moves falls on the grid
          if (dx) o.x = std::max(0, einrasten(o.x + dx));
          // Snapping follows the move: y 230 with dy 100 gives 330 and lands on 300; results are
          // never below 0.
          if (dy) o.y = std::max(0, einrasten(o.y + dy));
        }
      },
      VerbundVerschieben, schluesselVon(objekte));
}

void Entwurf::groesseAendern(const QList<ObjektRef>& objekte, int dBreite, int dHoehe) {
  anwenden(
      QStringLiteral("Größe ändern"),
      [&](Vorlage& v) {
        for (const ObjektRef& r : objekte) {
          if (!objekt(r)) continue;
          Objekt& o = v.baender[size_t(r.band)].objekte[size_t(r.objekt)];
          // a line may be flat, a text or box keeps at least one step of the grid
          const int min = o.art == ObjektArt::Linie ? 0 : Rasterweite;
          // A text 100 wide shrunk by 100 snaps to 0 and is held at 100, while a line may reach 0;
          // without the grid the minimum still applies.
          if (dBreite) o.breite = std::max(o.art == ObjektArt::Linie && o.breite == 0 ? 0 : min, einrasten(o.breite + dBreite));
          if (dHoehe) o.hoehe = std::max(o.art == ObjektArt::Linie && o.hoehe == 0 ? 0 : min, einrasten(o.hoehe + dHoehe));
        }
      },
      VerbundGroesse, schluesselVon(objekte));
}

ObjektRef Entwurf::geometrieSetzen(ObjektRef r, const QRect& q, int zielBand) {
  // An invalid reference comes back unchanged and adds no step.
  if (!objekt(r)) return r;
  // A target band out of range means staying in the same band.
  if (zielBand < 0 || size_t(zielBand) >= m_v.baender.size()) zielBand = r.band;
  ObjektRef ergebnis = r;
  // A moved object is appended, so its new index is the target band's count before the change;
  // objects after it in the old band move down by one, so their references change too.
  if (zielBand != r.band) ergebnis = {zielBand, int(m_v.baender[size_t(zielBand)].objekte.size())};
  anwenden(QStringLiteral("Verschieben"), [&](Vorlage& v) {
    // Copied out of v, because the same-band case writes it back while the other case erases the
    // original before appending.
    Objekt o = v.baender[size_t(r.band)].objekte[size_t(r.objekt)];
    o.x = std::max(0, einrasten(q.x()));
    o.y = std::max(0, einrasten(q.y()));
    o.breite = std::max(0, einrasten(q.width()));
    o.hoehe = std::max(0, einrasten(q.height()));
    if (zielBand == r.band) {
      v.baender[size_t(r.band)].objekte[size_t(r.objekt)] = std::move(o);
    } else {
      auto& alt = v.baender[size_t(r.band)].objekte;
      alt.erase(alt.begin() + r.objekt);
      v.baender[size_t(zielBand)].objekte.push_back(std::move(o));
    }
  });
  return ergebnis;
}

void Entwurf::ausrichten(const QList<ObjektRef>& objekte, Ausrichten wie) {
  // At least two objects are needed, and the first is the reference, so it must exist.
  if (objekte.size() < 2 || !objekt(objekte.first())) return;
  // Copied before the change; the reference is also in the list but keeps its own values.
  const Objekt ref = *objekt(objekte.first());
  // Indexed by int(wie), so this order follows Ausrichten.
  static const char* namen[] = {"Links ausrichten", "Rechts ausrichten", "Oben ausrichten", "Unten ausrichten",
                                "Gleiche Breite"};
  anwenden(QString::fromUtf8(namen[int(wie)]), [&](Vorlage& v) {
    for (const ObjektRef& r : objekte) {
      if (!objekt(r)) continue;
      Objekt& o = v.baender[size_t(r.band)].objekte[size_t(r.objekt)];
      switch (wie) {
        case Ausrichten::Links: o.x = ref.x; break;
        // Right edges meet: reference x 1000 and width 2000 end at 3000, so an object 500 wide
        // gets x 2500; results are clamped at 0 and not snapped.
        case Ausrichten::Rechts: o.x = std::max(0, ref.x + ref.breite - o.breite); break;
        case Ausrichten::Oben: o.y = ref.y; break;
        case Ausrichten::Unten: o.y = std::max(0, ref.y + ref.hoehe - o.hoehe); break;
        case Ausrichten::GleicheBreite: o.breite = ref.breite; break;
      }
    }
  });
}

bool Entwurf::bandMoeglich(BandArt art) const {
  const auto zahl = [this](BandArt a) {
    return std::count_if(m_v.baender.begin(), m_v.baender.end(), [a](const Band& b) { return b.art == a; });
  };
  switch (art) {
    // Up to nine group levels, and only with a data band; footers never outnumber headers; one
    // data band, only when the catalog has a dataset; every other kind at most once.
    case BandArt::Gruppenkopf: return zahl(BandArt::Daten) > 0 && zahl(BandArt::Gruppenkopf) < 9;
    case BandArt::Gruppenfuss: return zahl(BandArt::Gruppenfuss) < zahl(BandArt::Gruppenkopf);
    case BandArt::Daten: return zahl(art) == 0 && !m_katalog.isEmpty();
    default: return zahl(art) == 0;
  }
}

int Entwurf::bandHinzufuegen(BandArt art) {
  // With bandMoeglich passed, the data-band case below finds a non-empty catalog.
  if (!bandMoeglich(art)) return -1;
  Band b;
  b.art = art;
  // 6 mm by default; a data band gets 5 mm below.
  b.hoehe = 600;
  if (art == BandArt::Gruppenkopf) {
    // A new header goes one level below the deepest: with levels 1 and 2 present it gets 3.
    int ebene = 0;
    for (const Band& x : m_v.baender)
      if (x.art == BandArt::Gruppenkopf) ebene = std::max(ebene, x.ebene);
    b.ebene = ebene + 1;
    // a group needs a condition; the first field of the data band's dataset to start with
    for (const Band& x : m_v.baender)
      if (x.art == BandArt::Daten && m_katalog.contains(x.datensatz) && !m_katalog.value(x.datensatz).isEmpty())
        b.bedingung = QStringLiteral("%1.\"%2\"").arg(x.datensatz, m_katalog.value(x.datensatz).first());
  } else if (art == BandArt::Gruppenfuss) {
    // the outermost level that has a header and no footer yet
    for (int e = 1; e <= 9 && b.ebene == 0; ++e) {
      bool kopf = false, fuss = false;
      for (const Band& x : m_v.baender) {
        if (x.ebene != e) continue;
        kopf |= x.art == BandArt::Gruppenkopf;
        fuss |= x.art == BandArt::Gruppenfuss;
      }
      if (kopf && !fuss) b.ebene = e;
    }
    // bandMoeglich compares counts only, so the band is still refused here when no level has a
    // header without a footer.
    if (b.ebene == 0) return -1;
  } else if (art == BandArt::Daten) {
    QStringList namen = m_katalog.keys();
    namen.sort();
    // Prefers the dataset "Buchungen", otherwise the alphabetically first.
    b.datensatz = namen.contains(QStringLiteral("Buchungen")) ? QStringLiteral("Buchungen") : namen.first();
    b.hoehe = 500;
  }
  // The band goes after every band of lower or equal rank: with Seitenkopf, Daten and Seitenfuss
  // present, a level 1 header (rank 11) lands at index 1.
  int pos = 0;
  while (size_t(pos) < m_v.baender.size() && rang(m_v.baender[size_t(pos)]) <= rang(b)) ++pos;
  anwenden(QStringLiteral("%1 hinzufügen").arg(bandBezeichnung(b)),
           [&](Vorlage& v) { v.baender.insert(v.baender.begin() + pos, b); });
  return pos;
}

QString Entwurf::bandEntfernen(int band) {
  // An index out of range also returns empty and removes nothing.
  if (band < 0 || size_t(band) >= m_v.baender.size()) return {};
  const Band& b = m_v.baender[size_t(band)];
  // Matches bandMoeglich, which allows group headers only while a data band exists.
  if (b.art == BandArt::Daten &&
      std::any_of(m_v.baender.begin(), m_v.baender.end(), [](const Band& x) { return x.art == BandArt::Gruppenkopf; }))
    return QStringLiteral("Das Datenband kann erst entfernt werden, wenn keine Gruppen mehr da sind.");
  const BandArt art = b.art;
  const int ebene = b.ebene;
  anwenden(QStringLiteral("%1 entfernen").arg(bandBezeichnung(b)), [&](Vorlage& v) {
    v.baender.erase(v.baender.begin() + band);
    // Removing a footer or any non-group band takes nothing else with it.
    if (art != BandArt::Gruppenkopf) return;
    // the group's footer goes with its header; inner levels move one level out
    std::erase_if(v.baender, [ebene](const Band& x) { return x.art == BandArt::Gruppenfuss && x.ebene == ebene; });
    // Example: removing the level 1 header drops footer 1, and header and footer 2 become level 1.
    for (Band& x : v.baender)
      if ((x.art == BandArt::Gruppenkopf || x.art == BandArt::Gruppenfuss) && x.ebene > ebene) --x.ebene;
  });
  return {};
}

void Entwurf::bandHoeheSetzen(int band, int hoehe) {
  if (band < 0 || size_t(band) >= m_v.baender.size()) return;
  // Snapped and clamped at 0; verbund 0 makes each height change its own undo step.
  anwenden(
      QStringLiteral("Bandhöhe"), [&](Vorlage& v) { v.baender[size_t(band)].hoehe = std::max(0, einrasten(hoehe)); },
      0);
}

ObjektRef Entwurf::objektHinzufuegen(int band, const Objekt& o, const QString& text) {
  if (band < 0 || size_t(band) >= m_v.baender.size()) return {};
  // The new object is appended, so its index is the band's count before the change.
  const ObjektRef r{band, int(m_v.baender[size_t(band)].objekte.size())};
  // Indexed by int(o.art) and used only when no text is given.
  static const char* namen[] = {"Text einfügen", "Linie einfügen", "Rechteck einfügen", "Bild einfügen"};
  anwenden(text.isEmpty() ? QString::fromUtf8(namen[int(o.art)]) : text, [&](Vorlage& v) {
    Objekt neu = o;
    // Only the position snaps; width and height are kept as given.
    neu.x = std::max(0, einrasten(neu.x));
    neu.y = std::max(0, einrasten(neu.y));
    v.baender[size_t(band)].objekte.push_back(std::move(neu));
  });
  return r;
}

ObjektRef Entwurf::feldEinfuegen(int band, const QString& datensatz, const QString& feld, int x, int y) {
  Objekt o;
  o.art = ObjektArt::Text;
  o.x = x;
  o.y = y;
  // 30 × 5 mm; money fields (berichte::istGeldspalte) get the German amount format and right
  // alignment.
  o.breite = 3000;
  o.hoehe = 500;
  o.inhalt = feldInhalt(datensatz, feld);
  if (berichte::istGeldspalte(feld)) {
    o.format = QStringLiteral("#.##0,00");
    o.hAusrichtung = HAusrichtung::Rechts;
  }
  return objektHinzufuegen(band, o, QStringLiteral("Feld %1 einfügen").arg(feld));
}

void Entwurf::loeschen(QList<ObjektRef> objekte) {
  // Sorting by band, then object, and dropping duplicates lets the reverse loop erase higher
  // indices first in each band and never erase twice: {0,3},{0,1},{0,3} become {0,1},{0,3}, erased
  // as 3, then 1.
  std::sort(objekte.begin(), objekte.end());
  objekte.erase(std::unique(objekte.begin(), objekte.end()), objekte.end());
  anwenden(QStringLiteral("Löschen"), [&](Vorlage& v) {
    // from the back, so the indices in front stay valid
    for (auto it = objekte.rbegin(); it != objekte.rend(); ++it)
      if (objekt(*it)) {
        auto& liste = v.baender[size_t(it->band)].objekte;
        liste.erase(liste.begin() + it->objekt);
      }
  });
}

QByteArray Entwurf::kopieren(const QList<ObjektRef>& objekte) const {
  // The objects travel as a one-band template with the page settings, which einfuegen reads back;
  // the band is as high as the lowest object's bottom, and no valid object gives an empty array.
  Vorlage v;
  v.seite = m_v.seite;
  Band b;
  b.art = BandArt::Seitenkopf;
  for (const ObjektRef& r : objekte)
    if (const Objekt* o = objekt(r)) {
      b.objekte.push_back(*o);
      b.hoehe = std::max(b.hoehe, o->y + o->hoehe);
    }
  if (b.objekte.empty()) return {};
  v.baender.push_back(std::move(b));
  return vorlageAlsXml(v);
}

QList<ObjektRef> Entwurf::einfuegen(int band, const QByteArray& daten, QString* fehler) {
  QList<ObjektRef> neu;
  if (band < 0 || size_t(band) >= m_v.baender.size()) return neu;
  const LadeErgebnis l = vorlageAusXml(daten, QStringLiteral("Zwischenablage"), m_katalog);
  // Anything but a template with exactly one band is refused, and the loader's message is passed
  // on.
  if (!l.vorlage || l.vorlage->baender.size() != 1) {
    if (fehler) *fehler = l.fehler;
    return neu;
  }
  const auto& objekte = l.vorlage->baender.front().objekte;
  // Pasted objects are appended at their copied positions, unsnapped; the returned references
  // count on from the band's size before.
  const int start = int(m_v.baender[size_t(band)].objekte.size());
  anwenden(QStringLiteral("Einfügen"), [&](Vorlage& v) {
    for (const Objekt& o : objekte) v.baender[size_t(band)].objekte.push_back(o);
  });
  for (int i = 0; i < int(objekte.size()); ++i) neu << ObjektRef{band, start + i};
  return neu;
}

void Entwurf::objektAendern(ObjektRef r, const QString& text, const std::function<void(Objekt&)>& aenderung) {
  if (!objekt(r)) return;
  // These wrappers pass no verbund, so each change is a separate undo step, and a change that
  // alters nothing adds none.
  anwenden(text, [&](Vorlage& v) { aenderung(v.baender[size_t(r.band)].objekte[size_t(r.objekt)]); });
}

void Entwurf::bandAendern(int band, const QString& text, const std::function<void(Band&)>& aenderung) {
  if (band < 0 || size_t(band) >= m_v.baender.size()) return;
  anwenden(text, [&](Vorlage& v) { aenderung(v.baender[size_t(band)]); });
}

void Entwurf::vorlageAendern(const QString& text, const std::function<void(Vorlage&)>& aenderung) {
  anwenden(text, aenderung);
}

void Entwurf::ersetzen(const Vorlage& neu, const QString& text) {
  anwenden(text, [&](Vorlage& v) { v = neu; });
}

QString Entwurf::pruefen() const {
  // The check runs on a copy, leaving m_v as it was.
  Vorlage probe = m_v;
  return kompilieren(probe, m_katalog);
}

bool Entwurf::speichern(const QString& datei, const Schreibschutz& schutz, QString* fehler) {
  // A template that fails the check is never written; the stack is marked clean only after the
  // write succeeds, so ungespeichert stays true on any failure.
  const QString f = pruefen();
  if (!f.isEmpty()) {
    if (fehler) *fehler = QStringLiteral("Die Vorlage enthält einen Fehler und wurde nicht gespeichert: %1.").arg(f);
    return false;
  }
  if (!vorlageSpeichern(m_v, datei, schutz, fehler)) return false;
  m_stapel.setClean();
  return true;
}

}  // namespace zv::bericht
