/*
 * Turns receipt drafts and the register into the datasets the report templates read, so a template
 * sees fields, not tables. formularQuellen fills the one-row "Zuwendung" set and the "Posten" set
 * from an Entwurf. listenQuellen and abstimmungsQuellen read the register and the reconciliation
 * for a club and year. musterQuellen feeds the template designer, building only the sets it lacks.
 * Each builder pairs a field list from the helpers below with rows whose values follow that list
 * position by position, so both must change together.
 */
#include "zuwendungen/Formulardaten.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "zuwendungen/Betragsworte.h"

namespace zv::zuwendungen {

using berichte::TabellenQuelle;
using berichte::Wert;

namespace {

// The values in the row built by formularQuellen follow this order one for one (26 fields, 26
// values); a field added here needs its value at the same place there.
const QStringList& zuwendungFelder() {
  static const QStringList f{"NUMMER", "AUSSTELLER", "SPENDER", "SPENDER_NAME", "BETRAG", "BETRAG_WORTE", "DATUM", "VON", "BIS",
                             "AUSSTELLDATUM", "VERZICHT", "FESTSTELLUNG_60A", "ZWECKE", "FINANZAMT", "STEUERNUMMER",
                             "BESCHEID_DATUM", "VERANLAGUNGSZEITRAUM", "BEITRAG_AUSSCHLUSS", "ORT_DATUM", "MASCHINELL",
                             "SACH_BEZEICHNUNG", "SACH_HERKUNFT", "SACH_UNTERLAGEN", "SACH_WERTERMITTLUNG", "VORSCHAU",
                             "ZWECKE_SATZUNG"};
  return f;
}
const QStringList& postenFelder() {
  static const QStringList f{"DATUM", "ART", "VERZICHT", "BETRAG", "BELEGNUMMER"};
  return f;
}
// Matches the 13 values pushed per row in listenQuellen, in the same order.
const QStringList& listenFelder() {
  static const QStringList f{"JAHR", "NUMMER", "AUSSTELLDATUM", "FORMULAR", "SPENDER", "DATUM", "BELEGNUMMER", "ART", "BETRAG",
                             "GUELTIG_BETRAG", "STAND", "ANZAHL_GUELTIG", "ANZAHL_STORNIERT"};
  return f;
}
// The first 15 fields come from each account or difference row; the last three are the
// register-wide totals that the summen lambda in abstimmungsQuellen appends to every row.
const QStringList& abstimmungsFelder() {
  static const QStringList f{"JAHR", "KONTONUMMER", "KONTENBEZEICHNUNG", "ART", "BELEGNUMMER", "DATUM", "BEMERKUNG", "SPENDER",
                             "BETRAG", "EINNAHMEN", "BESTAETIGT", "AUSGESCHLOSSEN", "OFFEN", "ERSTATTUNGEN", "NUMMER",
                             "BESTAETIGT_KONTEN", "ABWEICHEND", "REGISTER_SUMME"};
  return f;
}

Wert text(const QString& t) { return Wert::ausText(t); }

// The form prints the word itself ("wegen Förderung …", "des Finanzamtes …"): a leading
// copy of it in what the treasurer typed goes.
QString ohneLeitwort(QString t, const QStringList& woerter) {
  // The match ignores case and needs a blank after the word, so "Förderungen …" is kept whole. The
  // list is tried in order and only the first hit is cut, once, which is why the callers put "zur
  // Förderung" before "Förderung": "zur Förderung des Sports" becomes "des Sports", not "zur … des
  // Sports".
  t = t.trimmed();
  for (const QString& w : woerter)
    if (t.startsWith(w + QLatin1Char(' '), Qt::CaseInsensitive)) return t.mid(w.size()).trimmed();
  return t;
}

// The object of "Wir fördern nach unserer Satzung …" (accusative): as typed for it, else
// built from the purposes in the genitive ("des Sports" → "die Förderung des Sports").
QString zweckeSatzung(const Steuerdaten& s) {
  // A dedicated text for the statute sentence wins; only when it is empty after trimming is one
  // built from the general purposes.
  const QString eigen = ohneLeitwort(s.zweckeSatzung, {QStringLiteral("Wir fördern nach unserer Satzung")});
  if (!eigen.isEmpty()) return eigen;
  const QString zwecke = ohneLeitwort(s.zwecke, {QStringLiteral("zur Förderung"), QStringLiteral("Förderung")});
  // Example: purposes "Förderung des Sports" lose the leading word to give "des Sports", so the
  // result is "die Förderung des Sports". Empty purposes give an empty text rather than a bare
  // "die Förderung ".
  return zwecke.isEmpty() ? QString() : QStringLiteral("die Förderung ") + zwecke;
}
Wert ganz(qint64 v) { return Wert::ausGanz(v); }
Wert geld(Geld g) { return Wert::ausGeld(g.roh()); }

// Cash donations and every other kind, including expense donations, print as "Geldzuwendung";
// whether costs were waived is shown in a separate column, not in the kind.
QString postenArt(const Posten& p) {
  switch (p.art) {
    case Zuwendungsart::Mitgliedsbeitrag: return QStringLiteral("Mitgliedsbeitrag");
    case Zuwendungsart::Sachspende: return QStringLiteral("Sachzuwendung");
    default: return QStringLiteral("Geldzuwendung");
  }
}

}  // namespace

QHash<QString, QStringList> formularFelder() {
  return {{DatensatzZuwendung, zuwendungFelder()},
          {DatensatzPosten, postenFelder()},
          {DatensatzListe, listenFelder()},
          {DatensatzAbstimmung, abstimmungsFelder()}};
}

// The issuer block has the name, the street only when set, and postcode with town trimmed, so a
// missing postcode leaves just the town on that line.
Quellen formularQuellen(const Entwurf& e, bool vorschau) {
  const Steuerdaten& s = e.steuer;
  QStringList aussteller{s.name};
  if (!s.strasse.isEmpty()) aussteller << s.strasse;
  aussteller << (s.plz + QLatin1Char(' ') + s.ort).trimmed();
  // The posten are sorted by date when a draft is summed, so the first one gives the earliest day;
  // a draft without posten prints an invalid, empty date.
  const QDate tag = e.posten.isEmpty() ? QDate() : e.posten.first().datum;
  // In preview the number field shows "(Vorschau)" instead of e.nummer. VERZICHT is 1 only when
  // every amount waives costs; BEITRAG_AUSSCHLUSS is 0 only when the club may confirm fees and no
  // exclusion message applies. ORT_DATUM uses the signing town when set, else the club's town.
  // SACH_HERKUNFT is 1 for business assets, 2 for unknown and 0 otherwise.
  std::vector<Wert> z{text(vorschau ? QStringLiteral("(Vorschau)") : e.nummer),
                      text(aussteller.join(QLatin1Char('\n'))),
                      text(e.spender.anschrift()),
                      text(e.spender.name),
                      geld(e.summe),
                      text(betragInWortenTrennbar(e.summe)),
                      Wert::ausDatum(tag),
                      Wert::ausDatum(e.von),
                      Wert::ausDatum(e.bis),
                      Wert::ausDatum(e.ausstellung),
                      ganz(e.verzicht() ? 1 : 0),
                      ganz(s.bescheidart == Bescheidart::Feststellung60a ? 1 : 0),
                      text(ohneLeitwort(s.zwecke, {QStringLiteral("zur Förderung"), QStringLiteral("Förderung")})),
                      text(ohneLeitwort(s.finanzamt, {QStringLiteral("Finanzamtes"), QStringLiteral("Finanzamt")})),
                      text(s.steuernummer),
                      Wert::ausDatum(s.bescheidDatum),
                      text(s.veranlagungszeitraum),
                      ganz(s.beitraegeBestaetigen && beitragsausschluss(s).isEmpty() ? 0 : 1),
                      text((s.unterschriftOrt.isEmpty() ? s.ort : s.unterschriftOrt) + QStringLiteral(", ") +
                           formatDatum(e.ausstellung)),
                      ganz(s.maschinell ? 1 : 0),
                      text(e.sach.bezeichnung),
                      ganz(e.sach.herkunft == Sachangaben::Betrieb ? 1 : e.sach.herkunft == Sachangaben::Unbekannt ? 2 : 0),
                      ganz(e.sach.unterlagen ? 1 : 0),
                      text(e.sach.wertermittlung),
                      ganz(vorschau ? 1 : 0),
                      text(zweckeSatzung(s))};
  // One row per amount for the annex, with the waiver written out as "ja" or "nein".
  std::vector<std::vector<Wert>> posten;
  for (const Posten& p : e.posten)
    posten.push_back({Wert::ausDatum(p.datum), text(postenArt(p)), text(p.verzicht ? QStringLiteral("ja") : QStringLiteral("nein")),
                      geld(p.betrag), ganz(p.beleg)});
  Quellen q;
  q.emplace_back(DatensatzZuwendung, std::make_unique<TabellenQuelle>(zuwendungFelder(), std::vector<std::vector<Wert>>{z}));
  q.emplace_back(DatensatzPosten, std::make_unique<TabellenQuelle>(postenFelder(), std::move(posten)));
  return q;
}

// Both counts cover the whole register of the year, cancelled receipts included, and are repeated
// in every row so the template can print them anywhere.
Quellen listenQuellen(TForm_DataCon& dc, const QString& verein, int jahr) {
  const QList<Bestaetigung> reg = register_(dc, verein, jahr);
  int gueltig = 0, storniert = 0;
  for (const Bestaetigung& b : reg) (b.storniert ? storniert : gueltig)++;
  // One row per amount, grouped by kind; cancelled receipts are listed but not summed.
  std::vector<std::vector<Wert>> zeilen;
  const QStringList arten{QStringLiteral("Geldzuwendung"), QStringLiteral("Geldzuwendung (Verzicht auf Aufwendungserstattung)"),
                          QStringLiteral("Mitgliedsbeitrag"), QStringLiteral("Sachzuwendung")};
  // The kind is the outer loop, so rows come grouped by kind and, within a kind, in register order
  // and then posten order. A receipt whose amounts differ in kind shows up in several groups.
  for (const QString& art : arten)
    for (const Bestaetigung& b : reg)
      for (const Posten& p : b.posten) {
        QString a = postenArt(p);
        // An amount that waives costs always goes to the waiver group, whatever postenArt gave.
        if (p.verzicht) a = arten[1];
        if (a != art) continue;
        // The status column shows "storniert" with the cancel date for cancelled receipts and the
        // form name otherwise; the valid-amount column carries zero for them, so summing it leaves
        // them out.
        const QString stand = b.storniert ? QStringLiteral("storniert %1").arg(formatDatum(b.stornoDatum))
                                          : formularText(b.formular);
        zeilen.push_back({ganz(jahr), text(b.nummer), Wert::ausDatum(b.ausstellung), text(formularText(b.formular)),
                          text(b.spenderName), Wert::ausDatum(p.datum), ganz(p.beleg), text(a), geld(p.betrag),
                          geld(b.storniert ? Geld() : p.betrag), text(stand), ganz(gueltig), ganz(storniert)});
      }
  Quellen q;
  q.emplace_back(DatensatzListe, std::make_unique<TabellenQuelle>(listenFelder(), std::move(zeilen)));
  return q;
}

// One row per open booking and per refund booking of each donation account. An account with
// neither still gets one "keine" row, so its totals appear on the report.
Quellen abstimmungsQuellen(TForm_DataCon& dc, const QString& verein, int jahr) {
  const Registerabstimmung r = registerabstimmung(dc, verein, jahr);
  std::vector<std::vector<Wert>> zeilen;
  // Appends the register's confirmed total, the sum of differences and the register total to every
  // row, so the template can print them once from any row.
  const auto summen = [&](std::vector<Wert> z) {
    for (Geld g : {r.bestaetigtKonten, r.abweichend, r.registerSumme}) z.push_back(geld(g));
    zeilen.push_back(std::move(z));
  };
  for (const Abstimmungszeile& a : r.konten) {
    auto zeile = [&](int beleg, const QDate& datum, const QString& bemerkung, const QString& spender, Geld betrag) {
      summen({ganz(jahr), ganz(a.konto), text(a.bezeichnung), text(artText(a.art)), ganz(beleg), Wert::ausDatum(datum),
              text(bemerkung), text(spender), geld(betrag), geld(a.einnahmen), geld(a.bestaetigt), geld(a.ausgeschlossen),
              geld(a.offen), geld(a.erstattungen), text({})});
    };
    // Beleg 0, no date and a zero amount mark this placeholder row.
    if (a.offeneBuchungen.isEmpty() && a.erstattungsBuchungen.isEmpty()) zeile(0, {}, QStringLiteral("keine"), {}, Geld());
    for (const Zuwendungsbuchung& z : a.offeneBuchungen)
      zeile(z.beleg, z.datum, z.bemerkung, z.spenderName.isEmpty() ? QStringLiteral("(kein Spender)") : z.spenderName, z.betrag);
    for (const Zuwendungsbuchung& z : a.erstattungsBuchungen)
      zeile(z.beleg, z.datum, QStringLiteral("Erstattung: %1").arg(z.bemerkung), {}, z.betrag);
  }
  // Account 0: what the register confirms beyond the live bookings, one line each.
  for (const Registerabweichung& x : r.abweichungen)
    summen({ganz(jahr), ganz(0), text(QStringLiteral("Bestätigungen ohne gültige Buchung")), text({}), ganz(x.beleg),
            Wert::ausDatum(x.datum), text(x.grund), text(x.spender), geld(x.betrag), geld({}), geld({}), geld({}), geld({}),
            geld({}), text(x.nummer)});
  Quellen q;
  q.emplace_back(DatensatzAbstimmung, std::make_unique<TabellenQuelle>(abstimmungsFelder(), std::move(zeilen)));
  return q;
}

// Only the datasets the template asks for and the caller has not supplied get built. The caller's
// map receives raw pointers into the returned list, so that list must outlive any use of the map.
Quellen musterQuellen(TForm_DataCon& dc, const QStringList& datensaetze, QHash<QString, berichte::Datenquelle*>& quellen) {
  Quellen q;
  auto fehlt = [&](const QString& n) { return datensaetze.contains(n) && !quellen.contains(n); };
  // A sample receipt with the club's real tax data, issued today, for a donor who is not read from
  // the database.
  if (fehlt(DatensatzZuwendung) || fehlt(DatensatzPosten)) {
    Entwurf e;
    e.formular = Formular::Sammel;
    e.nummer = QStringLiteral("%1-001").arg(dc.IntegerAktJahr);
    e.ausstellung = dc.uhr().heute();
    e.steuer = steuerdatenLesen(dc, dc.StringAktVereinsNummer);
    e.spender = {0, 1, QStringLiteral("Erika Mustermann"), QStringLiteral("Musterweg 1"), QStringLiteral("12345"),
                 QStringLiteral("Musterstadt"), {}, {}};
    e.sach.bezeichnung = QStringLiteral("Beispiel einer Sachzuwendung, 2 Jahre alt, gut erhalten");
    // Three amounts on the 15th of March, June and September: raw 250000, 500000 and 750000,
    // giving a sum of 1500000. The second is a membership fee and only the third waives costs, so
    // the sample's VERZICHT flag stays 0.
    for (int i = 1; i <= 3; ++i) {
      Posten p;
      // Falls back to the year 2000 when no current year is set, so the dates stay valid.
      p.datum = QDate(dc.IntegerAktJahr > 0 ? dc.IntegerAktJahr : 2000, i * 3, 15);
      p.betrag = Geld::ausRoh(i * 250000);
      p.art = i == 2 ? Zuwendungsart::Mitgliedsbeitrag : Zuwendungsart::Geldspende;
      p.verzicht = i == 3;
      e.posten << p;
      e.summe = e.summe + p.betrag;
    }
    e.von = e.posten.first().datum;
    e.bis = e.posten.last().datum;
    // Built in preview mode, so the number field shows "(Vorschau)".
    q = formularQuellen(e, true);
  }
  if (fehlt(DatensatzListe))
    for (auto& x : listenQuellen(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr)) q.push_back(std::move(x));
  if (fehlt(DatensatzAbstimmung))
    for (auto& x : abstimmungsQuellen(dc, dc.StringAktVereinsNummer, dc.IntegerAktJahr)) q.push_back(std::move(x));
  // Registers only the names still missing. A dataset built alongside one that was missing, such
  // as "Posten" next to a supplied "Zuwendung", stays owned by the returned list but is not
  // entered into the map.
  for (const auto& [name, quelle] : q)
    if (fehlt(name)) quellen.insert(name, quelle.get());
  return q;
}

}  // namespace zv::zuwendungen
