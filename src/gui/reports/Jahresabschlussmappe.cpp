/*
 * Builds the year-end pack of the current club and year in one of two ways. mappeAufbereiten lays
 * out every section in full, then lays out the cover, whose contents take their page numbers from
 * the section lengths, and merges all parts into one page list. mappeSchreiben saves memory
 * instead. A first run over each section only counts its pages, the cover is then laid out, and a
 * second run over the still-open datasets streams the pages of each section into the PDF. If the
 * direct writer cannot handle the pack, it falls back to mappeAufbereiten. Both restore the report
 * token through TokenZurueck and report progress in steps of sections plus two.
 */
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

// The dataset name under which each statement-based section delivers its rows.
const QString Buchungen = QStringLiteral("Buchungen");

// Quellen holds move-only unique_ptrs, which cannot come from an initializer list, so the single
// entry is emplaced.
Quellen eine(const QString& name, std::unique_ptr<berichte::Datenquelle> q) {
  Quellen v;
  v.emplace_back(name, std::move(q));
  return v;
}

// A whole-year report over the bookings, with the statement its button uses.
std::function<Quellen(TForm_DataCon&)> buchungen(berichte::Abfrage (*abfrage)(const TForm_DataCon&)) {
  // The statement is built from dc each time the section's data is made, not when the section list
  // is built.
  return [abfrage](TForm_DataCon& dc) { return eine(Buchungen, berichte::oeffnen(dc.db(), abfrage(dc))); };
}

// A balance list over the whole fiscal year with the spheres, prepared as its dialog and the
// command line prepare it (balances and period heading included), so its numbers are theirs.
std::function<Quellen(TForm_DataCon&)> saldenliste(Journalart art) {
  // The period is taken from standardZeitraum at the moment the data is made, so it follows the
  // current club-year.
  return [art](TForm_DataCon& dc) {
    Journalwahl j;
    j.art = art;
    j.zeitraum = standardZeitraum(dc);
    j.mitDetails = true;
    j.alleKonten = true;
    return eine(Buchungen, berichte::oeffnen(dc.db(), journalVorbereiten(dc, j)));
  };
}

// The cover's club record. The signature section reuses it as its own data.
Quellen deckblattDaten(TForm_DataCon& dc) {
  return eine(jahresabschluss::DeckblattDatensatz,
              jahresabschluss::deckblattQuelle(
                  jahresabschluss::deckblatt(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr)));
}

// A dataset of which a section shows only the first row (the club's record): that row as the
// first run read it, so that the second run shows the same whatever the sections prepared
// between them wrote. The statement is let go at once.
class ErsteZeile : public berichte::Datenquelle {
 public:
  // Holds only a reference. The wrapped source must outlive this wrapper (see Vorbereitet's member
  // order).
  explicit ErsteZeile(berichte::Datenquelle& q) : m_q(q) {}
  QStringList felder() const override { return m_q.felder(); }
  void felderWaehlen(const QStringList& gebraucht) override {
    // Once the row has been captured, a later field choice cannot change it, so it is ignored.
    if (!m_gelesen) m_q.felderWaehlen(gebraucht);
  }
  // Yields the captured row once per pass: m_pos goes from -1 to 0 and returns true; the next call
  // makes it 1 and returns false. If the source had no row, every call returns false.
  bool naechste() override {
    if (!m_gelesen) {
      m_gelesen = true;
      m_hat = m_q.naechste();
      if (m_hat)
        for (int i = 0; i < int(m_q.felder().size()); ++i) m_zeile.push_back(m_q.wert(i));
      // The wrapped source is rewound right after its single read; its result is not checked.
      m_q.vonVorn();
    }
    return m_hat && ++m_pos == 0;
  }
  berichte::Wert wert(int feld) const override {
    // An out-of-range field, or any field of an empty source, gives a default Wert.
    return feld >= 0 && size_t(feld) < m_zeile.size() ? m_zeile[size_t(feld)] : berichte::Wert();
  }
  bool vonVorn() override {
    // Replaying needs no new read, so rewinding always succeeds.
    m_pos = -1;
    return true;
  }

 private:
  berichte::Datenquelle& m_q;
  std::vector<berichte::Wert> m_zeile;
  bool m_gelesen = false, m_hat = false;
  int m_pos = -1;
};

// A section's template with its datasets, from the first run over them to the second.
struct Vorbereitet {
  // Members are destroyed in reverse order, so the ErsteZeile wrappers in erste go before the
  // eigene and verein they may point into.
  std::shared_ptr<bericht::Vorlage> vorlage;
  Quellen eigene;
  berichte::Vereinsquellen verein;
  std::vector<std::unique_ptr<ErsteZeile>> erste;
  // Dataset name to a non-owning source pointer. The pointer reaches a source in eigene, a club
  // source added by vereinsquellenErgaenzen, or an ErsteZeile wrapper.
  QHash<QString, berichte::Datenquelle*> quellen;
};

QString abschnittFehler(const Abschnitt& a, const QString& warum) {
  // The reason follows the title line after a \r.
  return QStringLiteral("Der Abschnitt „%1“ der Jahresabschluss-Mappe kann nicht erstellt werden.\r%2").arg(a.titel, warum);
}

// The section's data made and its template loaded; the message on failure.
QString vorbereiten(TForm_DataCon& dc, const Abschnitt& a, Vorbereitet& v, bool zweiLaeufe) {
  // A section without a data function, such as Kontenplan, works from the club datasets alone.
  v.eigene = a.daten ? a.daten(dc) : Quellen{};
  bericht::Feldkatalog katalog = berichte::datensatzFelder();
  // The field names by dataset given to the template loader: the standard datasets plus each of
  // the section's own sources.
  for (const auto& [name, q] : v.eigene) katalog.insert(name, q->felder());
  bericht::LadeErgebnis l;
  // An empty file name selects the embedded XML template, loaded under the section title.
  if (a.datei.isEmpty()) {
    l = bericht::vorlageAusXml(a.vorlage, a.titel, katalog);
  } else {
    // The file is checked first, so a missing template gets its own message naming the report
    // folder.
    if (!QFileInfo::exists(dc.StringBerichtsPfad + a.datei)) return berichte::vorlageFehltMeldung(a.datei, dc.StringBerichtsPfad);
    l = bericht::vorlageLaden(dc.StringBerichtsPfad + a.datei, katalog);
  }
  // A null template means failure; its error text is returned, and a non-empty string tells the
  // caller to stop.
  if (!l.vorlage) return l.fehler;
  v.vorlage = l.vorlage;
  bericht::seitenzahlenMarkieren(*v.vorlage);
  for (const auto& [name, q] : v.eigene) v.quellen.insert(name, q.get());
  // Own sources are registered first; the club datasets the template names are then added to the
  // same map.
  v.verein = berichte::vereinsquellenErgaenzen(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr, v.vorlage->datensaetze,
                                               v.quellen);
  // For two runs, each non-master dataset that has a source is swapped for an ErsteZeile wrapper.
  // The second run then sees the same first row. The master is read in full both times, and
  // datasets without a source are skipped.
  if (zweiLaeufe)
    for (qsizetype ds = 0; ds < v.vorlage->datensaetze.size(); ++ds)
      if (int(ds) != v.vorlage->master) {
        const QString& name = v.vorlage->datensaetze[ds];
        if (berichte::Datenquelle* q = v.quellen.value(name)) {
          v.erste.push_back(std::make_unique<ErsteZeile>(*q));
          v.quellen.insert(name, v.erste.back().get());
        }
      }
  // An empty string signals success.
  return {};
}

struct Aufbereitet {
  std::shared_ptr<const bericht::Seitenliste> seiten;
  QString fehler;
};

// One full layout of a section. Any exception becomes the section's message, and failure is
// returned as null pages with that message.
Aufbereitet aufbereiten(TForm_DataCon& dc, const Abschnitt& a, const QDateTime& jetzt) {
  try {
    Vorbereitet v;
    // A single run, so the sources are used directly without first-row wrappers.
    if (const QString f = vorbereiten(dc, a, v, false); !f.isEmpty()) return {nullptr, abschnittFehler(a, f)};
    auto e = bericht::aufbereiten(*v.vorlage, v.quellen, jetzt);
    if (!e.seiten) return {nullptr, abschnittFehler(a, e.fehler)};
    return {e.seiten, {}};
  } catch (const std::exception& ex) {
    return {nullptr, abschnittFehler(a, QString::fromUtf8(ex.what()))};
  }
}

// The cover shows where the sections start (their titles and lengths), so it is laid out after
// them; should it need more than the one page assumed, once more with its real length.
// `inhalt`: the cover and each section with its first page.
Aufbereitet deckblatt(TForm_DataCon& dc, const std::vector<std::pair<QString, int>>& abschnitte, const QDateTime& jetzt,
                      QList<std::pair<QString, int>>& inhalt) {
  // Example: sections of 2, 5 and 1 pages with a one-page cover start at 2, 4 and 9. If the cover
  // then comes out at 2 pages, the next attempt uses 3, 5 and 10. After the third attempt the last
  // layout is kept as it is.
  int deckSeiten = 1;
  Aufbereitet e;
  for (int versuch = 0; versuch < 3; ++versuch) {
    QList<jahresabschluss::Inhaltseintrag> eintraege;
    int seite = deckSeiten + 1;
    for (const auto& [titel, seiten] : abschnitte) {
      eintraege.append({titel, seite});
      seite += seiten;
    }
    // The data function captures eintraege by reference. This only holds because the Abschnitt is
    // used within this iteration.
    const Abschnitt a{QStringLiteral("Deckblatt"), {}, jahresabschluss::deckblattVorlage(), [&eintraege](TForm_DataCon& d) {
                        Quellen q = deckblattDaten(d);
                        q.emplace_back(jahresabschluss::InhaltDatensatz, jahresabschluss::inhaltQuelle(eintraege));
                        return q;
                      }};
    e = aufbereiten(dc, a, jetzt);
    if (!e.seiten) return e;
    inhalt.clear();
    // The cover is listed first, at page 1, ahead of the sections.
    inhalt.append({a.titel, 1});
    for (const auto& ein : eintraege) inhalt.append({ein.titel, ein.seite});
    // A matching length means the page numbers written into the contents are correct.
    if (int(e.seiten->seiten.size()) == deckSeiten) break;
    deckSeiten = int(e.seiten->seiten.size());
  }
  return e;
}

// The balance lists leave their report token; the journal tab keeps the one it had.
struct TokenZurueck {
  // On leaving the scope, including early returns and exceptions, StringAbbruchSteuerung gets back
  // the value saved at construction.
  TForm_DataCon& dc;
  QString token;
  ~TokenZurueck() { dc.StringAbbruchSteuerung = token; }
};

}  // namespace

// Sections are laid out in this order. The receipts and budget sections appear only when their
// conditions hold for the current club and year.
std::vector<Abschnitt> abschnitte(const TForm_DataCon& dc) {
  const bool vier = dc.BooelanVierBereiche;
  std::vector<Abschnitt> a;
  // Sections with an empty file name and a template byte array use an embedded template.
  a.push_back({QStringLiteral("Prüfungen"), {}, jahresabschluss::pruefungsVorlage(), [](TForm_DataCon& d) {
                 return eine(jahresabschluss::PruefungenDatensatz,
                             jahresabschluss::pruefungsQuelle(jahresabschluss::pruefungen(d)));
               }});
  // The file depends on whether the club uses four spheres.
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
  // No data function; it relies on the club datasets only.
  a.push_back({QStringLiteral("Kontenplan"), berichte::VorlageKontenplan, {}, {}});
  // Reuses the cover's club record.
  a.push_back({QStringLiteral("Prüfvermerk und Unterschriften"), {}, jahresabschluss::unterschriftVorlage(), deckblattDaten});
  return a;
}

int schritte(const TForm_DataCon& dc) {
  // Must match gesamt in both mappeAufbereiten and mappeSchreiben.
  return int(abschnitte(dc).size()) + 2;  // the cover and the writing
}

Ergebnis mappeAufbereiten(TForm_DataCon& dc, const Fortschritt& fortschritt) {
  Ergebnis r;
  // Saves the report token, which the balance-list sections change, for restoring at return.
  const TokenZurueck zurueck{dc, dc.StringAbbruchSteuerung};

  const std::vector<Abschnitt> liste = abschnitte(dc);
  const int gesamt = int(liste.size()) + 2;
  int erledigt = 0;
  // Without a callback this always continues; otherwise the count is raised before each report.
  const auto weiter = [&] { return !fortschritt || fortschritt(++erledigt, gesamt); };
  // One timestamp for every section, so all parts print the same date and time.
  const QDateTime jetzt(dc.uhr().heute(), dc.uhr().jetzt());
  try {
    // Runs before any section is laid out; if it throws, nothing is laid out and its message is
    // returned.
    BuchungsdateiVervollstaendigen(dc);
  } catch (const std::exception& e) {
    r.fehler = QString::fromUtf8(e.what());
    return r;
  }

  // The cover is laid out last, but it needs to go first in the merge, so index 0 is reserved.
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

  std::vector<std::pair<QString, int>> laengen;
  // Starts at index 1 to skip the cover placeholder.
  for (size_t i = 1; i < teile.size(); ++i) laengen.emplace_back(teile[i].titel, int(teile[i].seiten->seiten.size()));
  Aufbereitet d = deckblatt(dc, laengen, jetzt, r.inhalt);
  if (!d.seiten) {
    r.fehler = d.fehler;
    return r;
  }
  teile[0] = {QStringLiteral("Deckblatt"), d.seiten};
  // Here the cover is the last step reported; the writing step is left to the caller.
  if (!weiter()) {
    r.abgebrochen = true;
    return r;
  }
  r.seiten = bericht::zusammenfuehren(
      teile, QStringLiteral("Jahresabschluss %1 %2").arg(dc.StringAktVereinsNummer).arg(dc.IntegerAktJahr));
  // A null merge result is reported as too many distinct fonts and frames.
  if (!r.seiten)
    r.fehler = QStringLiteral("Die Jahresabschluss-Mappe kann nicht erstellt werden: ihre Abschnitte verwenden zusammen "
                              "zu viele verschiedene Schriften und Rahmen.");
  return r;
}

bericht::ExportErgebnis mappeSchreiben(TForm_DataCon& dc, const QString& datei, const Fortschritt& fortschritt,
                                       bool* abgebrochen) {
  // Cleared first, so any return that is not a cancellation leaves it false.
  if (abgebrochen) *abgebrochen = false;
  bericht::ExportErgebnis e;
  // refused before the long preparation
  if (e.fehler = schreibschutz(dc).abgelehnt(datei); !e.fehler.isEmpty()) return e;
  bool nichtDirekt = false;
  {
    // This block ends before the fallback, which restores the token and closes the prepared
    // sections' datasets before mappeAufbereiten prepares them again.
    const TokenZurueck zurueck{dc, dc.StringAbbruchSteuerung};
    const std::vector<Abschnitt> liste = abschnitte(dc);
    const int gesamt = int(liste.size()) + 2;
    int erledigt = 0;
    // Unlike mappeAufbereiten, a cancel here is also reported through abgebrochen. The returned
    // result then has an empty error.
    const auto weiter = [&] {
      if (!fortschritt || fortschritt(++erledigt, gesamt)) return true;
      if (abgebrochen) *abgebrochen = true;
      return false;
    };
    const QDateTime jetzt(dc.uhr().heute(), dc.uhr().jetzt());
    try {
      BuchungsdateiVervollstaendigen(dc);
    } catch (const std::exception& ex) {
      e.fehler = QString::fromUtf8(ex.what());
      return e;
    }
    // A first run over each section counts its pages, in the order of the pack (each prepares
    // its data as it comes); the cover then knows where each starts, and the second runs write
    // the pages one by one. The datasets stay open in between.
    std::vector<Vorbereitet> teile(liste.size());
    // Per section: the first-run result (vorlauf), its page count and its error. The second run
    // reuses it.
    std::vector<bericht::Gezaehlt> gezaehlt(liste.size());
    std::vector<std::pair<QString, int>> laengen;
    int seiten = 0;
    for (size_t i = 0; i < liste.size(); ++i) {
      try {
        // Failure leaves vorlauf null, which the check below turns into the section's message.
        if (const QString f = vorbereiten(dc, liste[i], teile[i], true); !f.isEmpty()) gezaehlt[i].fehler = f;
        else gezaehlt[i] = bericht::seitenZaehlen(*teile[i].vorlage, teile[i].quellen, jetzt);
      } catch (const std::exception& ex) {
        gezaehlt[i] = {nullptr, 0, QString::fromUtf8(ex.what())};
      }
      if (!gezaehlt[i].vorlauf) {
        e.fehler = abschnittFehler(liste[i], gezaehlt[i].fehler);
        return e;
      }
      laengen.emplace_back(liste[i].titel, gezaehlt[i].seiten);
      seiten += gezaehlt[i].seiten;
      // A cancel returns at once; the prepared datasets are closed as teile goes out of scope.
      if (!weiter()) return e;
    }
    QList<std::pair<QString, int>> inhalt;
    const Aufbereitet d = deckblatt(dc, laengen, jetzt, inhalt);
    if (!d.seiten) {
      e.fehler = d.fehler;
      return e;
    }
    if (!weiter()) return e;
    // The total page count passed to the writer includes the cover.
    seiten += int(d.seiten->seiten.size());

    std::vector<bericht::Teilstrom> stroeme;
    // The cover is already laid out, so its pages are passed on one by one until the callback
    // returns false.
    stroeme.push_back({QStringLiteral("Deckblatt"), [&d](const auto& seite) {
                         for (size_t i = 0; i < d.seiten->seiten.size(); ++i)
                           if (!seite(*d.seiten, i)) break;
                         return QString();
                       }});
    for (size_t i = 0; i < liste.size(); ++i)
      stroeme.push_back({liste[i].titel, [&, i](const auto& seite) {
                           const Vorbereitet& v = teile[i];
                           try {
                             // Every dataset is rewound before the second run; an ErsteZeile
                             // wrapper always succeeds.
                             for (const QString& name : v.vorlage->datensaetze)
                               if (!v.quellen.value(name)->vonVorn())
                                 return abschnittFehler(liste[i], QStringLiteral("Die Datenquelle kann nicht ein zweites Mal gelesen werden."));
                             // The second run works from the first run's count for this section.
                             const auto r = bericht::aufbereitenSeitenweise(*v.vorlage, v.quellen, jetzt, gezaehlt[i], seite);
                             return r.fehler.isEmpty() ? QString() : abschnittFehler(liste[i], r.fehler);
                           } catch (const std::exception& ex) {
                             return abschnittFehler(liste[i], QString::fromUtf8(ex.what()));
                           }
                         }});
    e = bericht::pdfTeileSeitenweise(stroeme, seiten, datei,
                                     {QStringLiteral("Jahresabschluss %1 %2").arg(dc.StringAktVereinsNummer).arg(dc.IntegerAktJahr),
                                      dc.StringBenutzerName},
                                     schreibschutz(dc), &nichtDirekt);
  }
  // Set by the direct writer when it could not write the pack page by page.
  if (nichtDirekt) {
    // Something the direct writer cannot draw (or a pack whose parts do not fit together):
    // the parts joined whole and painted.
    const Ergebnis r = mappeAufbereiten(dc);
    if (!r.seiten) {
      e.fehler = r.fehler;
      return e;
    }
    e = bericht::pdfSchreiben(*r.seiten, datei, {r.seiten->titel, dc.StringBenutzerName}, schreibschutz(dc));
  }
  // The final step is reported as complete, whether or not the writing succeeded.
  if (fortschritt) fortschritt(schritte(dc), schritte(dc));
  return e;
}

}  // namespace zv::mappe
