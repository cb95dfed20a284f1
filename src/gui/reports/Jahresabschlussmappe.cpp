#include "gui/reports/Jahresabschlussmappe.h"

#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "haushalt/Haushalt.h"
#include "haushalt/Haushaltsbericht.h"
#include "jahresabschluss/Aenderungsspur.h"
#include "jahresabschluss/Mappe.h"
#include "jahresabschluss/Pruefbericht.h"
#include "report/Aufbereitung.h"
#include "report/Vorlage.h"
#include "report/Zusammenfuehren.h"
#include "reports/Berichtsaufruf.h"
#include "reports/Berichtsdaten.h"
#include "reports/Berichtsspalten.h"
#include "reports/Journalzeitraum.h"
#include "reports/Vorlagenablage.h"
#include "steuer/Steuerberichte.h"
#include "zuwendungen/Formulardaten.h"
#include "zuwendungen/Pflichttexte.h"

#include <QFileInfo>

namespace zv::mappe {
namespace {

const QString Buchungen = QStringLiteral("Buchungen");

Quellen eine(const QString& name, std::unique_ptr<berichte::Datenquelle> q) {
  Quellen v;
  v.emplace_back(name, std::move(q));
  return v;
}

// A whole-year report over the bookings, with the statement its button uses.
std::function<Quellen(TForm_DataCon&)> buchungen(berichte::Abfrage (*abfrage)(const TForm_DataCon&)) {
  return [abfrage](TForm_DataCon& dc) { return eine(Buchungen, berichte::oeffnen(dc.db(), abfrage(dc))); };
}

// A balance list over the whole fiscal year with the spheres, prepared as its dialog and the
// command line prepare it (balances and period heading included), so its numbers are theirs.
std::function<Quellen(TForm_DataCon&)> saldenliste(Journalart art) {
  return [art](TForm_DataCon& dc) {
    Journalwahl j;
    j.art = art;
    j.zeitraum = standardZeitraum(dc);
    j.mitDetails = true;
    j.alleKonten = true;
    return eine(Buchungen, berichte::oeffnen(dc.db(), journalVorbereiten(dc, j)));
  };
}

Quellen deckblattDaten(TForm_DataCon& dc) {
  return eine(jahresabschluss::DeckblattDatensatz,
              jahresabschluss::deckblattQuelle(
                  jahresabschluss::deckblatt(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr)));
}

struct Aufbereitet {
  std::shared_ptr<const bericht::Seitenliste> seiten;
  QString fehler;
};

Aufbereitet aufbereiten(TForm_DataCon& dc, const Abschnitt& a, const QDateTime& jetzt) {
  const auto fehler = [&a](const QString& warum) {
    return Aufbereitet{nullptr, QStringLiteral("Der Abschnitt „%1“ der Jahresabschluss-Mappe kann nicht erstellt werden.\r%2")
                                    .arg(a.titel, warum)};
  };
  try {
    Quellen eigene = a.daten ? a.daten(dc) : Quellen{};
    bericht::Feldkatalog katalog = berichte::datensatzFelder();
    for (const auto& [name, q] : eigene) katalog.insert(name, q->felder());
    bericht::LadeErgebnis v;
    if (a.datei.isEmpty()) {
      v = bericht::vorlageAusXml(a.vorlage, a.titel, katalog);
    } else {
      if (!QFileInfo::exists(dc.StringBerichtsPfad + a.datei))
        return fehler(berichte::vorlageFehltMeldung(a.datei, dc.StringBerichtsPfad));
      v = bericht::vorlageLaden(dc.StringBerichtsPfad + a.datei, katalog);
    }
    if (!v.vorlage) return fehler(v.fehler);
    bericht::seitenzahlenMarkieren(*v.vorlage);

    QHash<QString, berichte::Datenquelle*> quellen;
    for (const auto& [name, q] : eigene) quellen.insert(name, q.get());
    const auto verein =
        berichte::vereinsquellenErgaenzen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr, v.vorlage->datensaetze, quellen);
    auto e = bericht::aufbereiten(*v.vorlage, quellen, jetzt);
    if (!e.seiten) return fehler(e.fehler);
    return {e.seiten, {}};
  } catch (const std::exception& ex) {
    return fehler(QString::fromUtf8(ex.what()));
  }
}

}  // namespace

std::vector<Abschnitt> abschnitte(const TForm_DataCon& dc) {
  const bool vier = dc.BooelanVierBereiche;
  std::vector<Abschnitt> a;
  a.push_back({QStringLiteral("Prüfungen"), {}, jahresabschluss::pruefungsVorlage(), [](TForm_DataCon& d) {
                 return eine(jahresabschluss::PruefungenDatensatz,
                             jahresabschluss::pruefungsQuelle(jahresabschluss::pruefungen(d)));
               }});
  a.push_back({QStringLiteral("Einnahmen-Überschuss-Rechnung"), berichte::guvVorlage(vier), {},
               buchungen(&berichte::guvAbfrage)});
  a.push_back({QStringLiteral("Vermögensaufstellung"), berichte::VorlageVermoegen, {}, buchungen(&berichte::vermoegenAbfrage)});
  a.push_back({QStringLiteral("Finanzkonten-Saldenliste"), berichte::vorlageZumToken(QStringLiteral("Salden_Finanz_X_Gesamt"), vier),
               {}, saldenliste(Journalart::FinanzSalden)});
  a.push_back({QStringLiteral("Sachkonten-Saldenliste"), berichte::vorlageZumToken(QStringLiteral("Salden_Sach_X_Gesamt"), vier),
               {}, saldenliste(Journalart::SachSalden)});
  a.push_back({QStringLiteral("Änderungen nach der Festschreibung"), {}, jahresabschluss::aenderungsspurVorlage(),
               [](TForm_DataCon& d) {
                 return eine(jahresabschluss::AenderungenDatensatz,
                             jahresabschluss::aenderungsspurQuelle(d.db(), d.StringAktVereinsNummer, d.IntegerAktJahr));
               }});
  // Only a club that issues receipts (it has a donation account) gets their reconciliation.
  if (zuwendungen::stelltAus(const_cast<TForm_DataCon&>(dc), dc.StringAktVereinsNummer))
    a.push_back({QStringLiteral("Zuwendungen abstimmen"), zuwendungen::VorlageAbstimmung, {}, [](TForm_DataCon& d) {
                   return zuwendungen::abstimmungsQuellen(d, d.StringAktVereinsNummer, d.IntegerAktJahr);
                 }});
  // A year with an approved budget: plan against the year's actual figures.
  if (haushalt::gueltigeVersion(const_cast<TForm_DataCon&>(dc).db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr))
    a.push_back({QStringLiteral("Haushalt: Plan und Ist"), haushalt::VorlageSollIst, {}, [](TForm_DataCon& d) {
                   return eine(Buchungen, berichte::oeffnen(d.db(), haushalt::berichtsabfrage(d, haushalt::VorlageSollIst)));
                 }});
  // The tax view: limits, reserves, use of funds.
  for (const auto& [titel, name] : {std::pair{QStringLiteral("Steuerliche Sicht: Grenzen"), steuer::berichtsnamen()[0]},
                                    std::pair{QStringLiteral("Steuerliche Sicht: Rücklagenspiegel"), steuer::berichtsnamen()[1]},
                                    std::pair{QStringLiteral("Steuerliche Sicht: Mittelverwendungsrechnung"), steuer::berichtsnamen()[2]}})
    a.push_back({titel, name + QStringLiteral(".fr3"), {}, [name = name](TForm_DataCon& d) {
                   return eine(Buchungen, berichte::oeffnen(d.db(), steuer::steuerAbfrage(d, name)));
                 }});
  a.push_back({QStringLiteral("Kontenplan"), berichte::VorlageKontenplan, {}, {}});
  a.push_back({QStringLiteral("Prüfvermerk und Unterschriften"), {}, jahresabschluss::unterschriftVorlage(), deckblattDaten});
  return a;
}

int schritte(const TForm_DataCon& dc) {
  return int(abschnitte(dc).size()) + 2;  // the cover and the writing
}

Ergebnis mappeAufbereiten(TForm_DataCon& dc, const Fortschritt& fortschritt) {
  Ergebnis r;
  // The balance lists leave their report token; the journal tab keeps the one it had.
  const QString token = dc.StringAbbruchSteuerung;
  struct TokenZurueck {
    TForm_DataCon& dc;
    QString token;
    ~TokenZurueck() { dc.StringAbbruchSteuerung = token; }
  } zurueck{dc, token};

  const std::vector<Abschnitt> liste = abschnitte(dc);
  const int gesamt = int(liste.size()) + 2;
  int erledigt = 0;
  const auto weiter = [&] { return !fortschritt || fortschritt(++erledigt, gesamt); };
  const QDateTime jetzt(dc.uhr().heute(), dc.uhr().jetzt());
  try {
    BuchungsdateiVervollstaendigen(dc);
  } catch (const std::exception& e) {
    r.fehler = QString::fromUtf8(e.what());
    return r;
  }

  std::vector<bericht::Teilbericht> teile(1);  // [0]: the cover, laid out last
  for (const Abschnitt& a : liste) {
    Aufbereitet e = aufbereiten(dc, a, jetzt);
    if (!e.seiten) {
      r.fehler = e.fehler;
      return r;
    }
    teile.push_back({a.titel, e.seiten});
    if (!weiter()) {
      r.abgebrochen = true;
      return r;
    }
  }

  // The cover shows where the sections start, so it is laid out after them; should it need
  // more than the one page assumed, once more with its real length.
  int deckSeiten = 1;
  for (int versuch = 0; versuch < 3; ++versuch) {
    QList<jahresabschluss::Inhaltseintrag> inhalt;
    int seite = deckSeiten + 1;
    for (size_t i = 1; i < teile.size(); ++i) {
      inhalt.append({teile[i].titel, seite});
      seite += int(teile[i].seiten->seiten.size());
    }
    const Abschnitt deckblatt{QStringLiteral("Deckblatt"), {}, jahresabschluss::deckblattVorlage(), [&inhalt](TForm_DataCon& d) {
                                Quellen q = deckblattDaten(d);
                                q.emplace_back(jahresabschluss::InhaltDatensatz, jahresabschluss::inhaltQuelle(inhalt));
                                return q;
                              }};
    Aufbereitet e = aufbereiten(dc, deckblatt, jetzt);
    if (!e.seiten) {
      r.fehler = e.fehler;
      return r;
    }
    teile[0] = {deckblatt.titel, e.seiten};
    r.inhalt.clear();
    r.inhalt.append({deckblatt.titel, 1});
    for (const auto& ein : inhalt) r.inhalt.append({ein.titel, ein.seite});
    if (int(e.seiten->seiten.size()) == deckSeiten) break;
    deckSeiten = int(e.seiten->seiten.size());
  }
  if (!weiter()) {
    r.abgebrochen = true;
    return r;
  }
  r.seiten = bericht::zusammenfuehren(
      teile, QStringLiteral("Jahresabschluss %1 %2").arg(dc.StringAktVereinsNummer).arg(dc.IntegerAktJahr));
  if (!r.seiten)
    r.fehler = QStringLiteral("Die Jahresabschluss-Mappe kann nicht erstellt werden: ihre Abschnitte verwenden zusammen "
                              "zu viele verschiedene Schriften und Rahmen.");
  return r;
}

bericht::ExportErgebnis mappeSchreiben(TForm_DataCon& dc, const QString& datei, const Fortschritt& fortschritt,
                                       bool* abgebrochen) {
  if (abgebrochen) *abgebrochen = false;
  bericht::ExportErgebnis e;
  // refused before the long preparation
  if (e.fehler = schreibschutz(dc).abgelehnt(datei); !e.fehler.isEmpty()) return e;
  const Ergebnis r = mappeAufbereiten(dc, fortschritt);
  if (r.abgebrochen) {
    if (abgebrochen) *abgebrochen = true;
    return e;
  }
  if (!r.seiten) {
    e.fehler = r.fehler;
    return e;
  }
  e = bericht::pdfSchreiben(*r.seiten, datei, {r.seiten->titel, dc.StringBenutzerName}, schreibschutz(dc));
  if (fortschritt) fortschritt(schritte(dc), schritte(dc));
  return e;
}

}  // namespace zv::mappe
