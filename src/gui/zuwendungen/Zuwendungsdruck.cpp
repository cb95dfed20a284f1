/*
 * Lays out receipt forms and the two donation reports from template files, and issues receipts.
 * The shared aufbereiten loads a template against the standard record fields plus the form's own
 * fields, adds the club's sources and runs the layout. formularAufbereiten then refuses pages that
 * lack a mandatory sentence, had to shorten a text, or run past one page. ausstellenUndDrucken
 * turns accepted pages into PDF bytes and enters them in the register, and vorschauEntwurf builds
 * the draft a donor would get now. Failures travel as German messages in Druck or Ausgestellt,
 * with no pages or PDF beside them.
 */
#include "gui/zuwendungen/Zuwendungsdruck.h"

#include "data/Unit_DataCon.h"
#include "report/Aufbereitung.h"
#include "report/Export.h"
#include "report/Vorlage.h"
#include "reports/Berichtsdaten.h"
#include "reports/SqlQuelle.h"
#include "reports/Vorlagenablage.h"
#include "zuwendungen/Formulardaten.h"
#include "zuwendungen/Pflichttexte.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zv::zuwendungen {

namespace {

Druck aufbereiten(TForm_DataCon& dc, const QString& vorlage, Quellen eigene, const QString& verein, int jahr) {
  Druck d;
  // The report path and the template name are joined by plain concatenation.
  const QString pfad = dc.StringBerichtsPfad + vorlage;
  if (!QFileInfo::exists(pfad)) {
    d.fehler = berichte::vorlageFehltMeldung(vorlage, dc.StringBerichtsPfad);
    return d;
  }
  bericht::Feldkatalog katalog = berichte::datensatzFelder();
  const auto eigeneFelder = formularFelder();
  // Added after the standard catalogue; insert replaces an existing key, so a form field overrides
  // a record field of the same name.
  for (auto it = eigeneFelder.begin(); it != eigeneFelder.end(); ++it) katalog.insert(it.key(), it.value());
  const auto v = bericht::vorlageLaden(pfad, katalog);
  if (!v.vorlage) {
    d.fehler = v.fehler;
    return d;
  }
  try {
    QHash<QString, berichte::Datenquelle*> quellen;
    // The pointers are borrowed from `eigene`, which lives until this function returns, so they
    // stay valid throughout the layout.
    for (const auto& [name, q] : eigene) quellen.insert(name, q.get());
    // Held until the end of the try block although not read again, keeping whatever it owns alive
    // while the layout runs.
    const auto vereinsquellen = berichte::vereinsquellenErgaenzen(dc.db(), verein, jahr, v.vorlage->datensaetze, quellen);
    const auto e = bericht::aufbereiten(*v.vorlage, quellen, QDateTime(dc.uhr().heute(), dc.uhr().jetzt()));
    if (!e.seiten) {
      d.fehler = QStringLiteral("Der Bericht %1 kann nicht erstellt werden.\r%2").arg(vorlage, e.fehler);
      return d;
    }
    d.seiten = e.seiten;
  } catch (const std::exception& ex) {
    // An exception becomes the message and leaves d.seiten null.
    d.fehler = QString::fromUtf8(ex.what());
  }
  return d;
}

}  // namespace

// Concatenates the text primitives page by page, each followed by a space, so the texts of
// adjacent boxes never run together.
QString seitentext(const bericht::Seitenliste& l) {
  QString t;
  for (const bericht::Seite& s : l.seiten)
    for (const bericht::Primitiv& p : s.prims)
      if (p.art == bericht::PrimArt::Text) t += s.text(p).toString() + QLatin1Char(' ');
  return t;
}

Druck formularAufbereiten(TForm_DataCon& dc, const Entwurf& e, bool vorschau) {
  // A draft that already carries an error is passed on without laying anything out.
  if (!e.fehler.isEmpty()) return {nullptr, e.fehler};
  const QString vorlage = vorlageFuer(e.formular);
  Druck d = aufbereiten(dc, vorlage, formularQuellen(e, vorschau), e.verein, e.jahr);
  if (!d.seiten) return d;
  // Checked on what is printed: a sentence removed, changed, hidden or cut off is missing.
  if (const QString satz = fehlenderSatz(pflichtsaetze(e), seitentext(*d.seiten)); !satz.isEmpty())
    return {nullptr, pflichttextFehltMeldung(vorlage, satz)};
  // A text the form's box cannot hold would be printed shortened: the receipt would not say
  // what it must.
  if (!d.seiten->beschnitte.empty())
    return {nullptr, QStringLiteral("In der Vorlage „%1“ ist ein Feld zu klein für seinen Text; gedruckt würde nur "
                                    "„%2“ statt\r„%3“.\r\rBitte vergrößern Sie das Feld im Berichtsdesigner oder kürzen Sie "
                                    "die Angabe (z. B. die begünstigten Zwecke in den Steuerdaten).")
                         .arg(vorlage, d.seiten->beschnitte.front().gezeigt, d.seiten->beschnitte.front().voll)};
  // One page per receipt; the annex of a Sammelbestätigung on pages of its own.
  if (e.formular != Formular::Sammel && d.seiten->seiten.size() != 1)
    return {nullptr, QStringLiteral("Die Vorlage „%1“ ergibt %2 Seiten; eine Zuwendungsbestätigung darf höchstens eine "
                                    "Seite lang sein.")
                         .arg(vorlage)
                         .arg(d.seiten->seiten.size())};
  return d;
}

Druck berichtAufbereiten(TForm_DataCon& dc, const QString& vorlage, const QString& verein, int jahr) {
  // Any template other than VorlageListe is given the reconciliation sources.
  const bool liste = vorlage == VorlageListe;
  return aufbereiten(dc, vorlage, liste ? listenQuellen(dc, verein, jahr) : abstimmungsQuellen(dc, verein, jahr), verein, jahr);
}

QByteArray alsPdf(const bericht::Seitenliste& l, const QString& titel, QString* fehler) {
  // The temporary directory and its file are removed when this returns, so the bytes are read
  // before that.
  QTemporaryDir tmp;
  const QString datei = tmp.filePath(QStringLiteral("bestaetigung.pdf"));
  const bericht::ExportErgebnis e = bericht::pdfSchreiben(l, datei, {titel, {}}, {});
  if (!e.ok) {
    if (fehler) *fehler = e.fehler;
    return {};
  }
  QFile f(datei);
  if (!f.open(QIODevice::ReadOnly)) {
    if (fehler) *fehler = QStringLiteral("Die Bestätigung konnte nicht als PDF erstellt werden.");
    return {};
  }
  return f.readAll();
}

Ausgestellt ausstellenUndDrucken(TForm_DataCon& dc, const Entwurf& e) {
  Ausgestellt a;
  const Druck d = formularAufbereiten(dc, e, false);
  if (!d.seiten) {
    a.fehler = d.fehler;
    return a;
  }
  a.pdf = alsPdf(*d.seiten, QStringLiteral("Zuwendungsbestätigung Nr. ") + e.nummer, &a.fehler);
  // Empty bytes mean alsPdf failed and has already set a.fehler.
  if (a.pdf.isEmpty()) return a;
  const Ausstellergebnis r = ausstellen(dc, e, a.pdf);
  a.fehler = r.fehler;
  a.schluessel = r.schluessel;
  a.nummer = r.nummer;
  // When entering the receipt in the register fails, the PDF is dropped, so the caller never holds
  // bytes of a receipt the register lacks.
  if (!a.fehler.isEmpty()) a.pdf.clear();
  return a;
}

Entwurf vorschauEntwurf(TForm_DataCon& dc, const QString& verein, int jahr, int spenderNummer) {
  const auto sp = spenderLesen(dc, verein, spenderNummer);
  if (!sp) {
    Entwurf e;
    e.fehler = QStringLiteral("Einen Spender mit der Nummer %1 gibt es im Verein %2 nicht.").arg(spenderNummer).arg(verein);
    return e;
  }
  QList<qint64> offen;
  QDate von, bis;
  const Steuerdaten steuer = steuerdatenLesen(dc, verein);
  // Collects the donor's bookings of the year that sammelbar accepts for these tax data, and
  // tracks the earliest and latest booking date.
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, verein, jahr))
    if (z.spender == sp->schluessel && sammelbar(z, steuer)) {
      offen << z.buchung;
      if (!von.isValid() || z.datum < von) von = z.datum;
      if (!bis.isValid() || z.datum > bis) bis = z.datum;
    }
  // Exactly one booking gives a single receipt; none gives a message; two or more give a
  // Sammelbestätigung covering von to bis.
  if (offen.size() == 1) return einzelEntwurf(dc, offen.first());
  if (offen.isEmpty()) {
    Entwurf e;
    e.fehler = QStringLiteral("Für „%1“ gibt es im Buchungsjahr %2 keine Zuwendungen, die noch nicht bestätigt oder "
                              "ausgeschlossen sind.")
                   .arg(sp->name)
                   .arg(jahr);
    return e;
  }
  return sammelEntwurf(dc, verein, jahr, sp->schluessel, von, bis);
}

}  // namespace zv::zuwendungen
