/*
 * Runs the donation reports from the command line. aufrufPruefen checks the argument combinations
 * before any database work. zuwendungsberichtAusfuehren checks club, year and password, makes them
 * current in dc, and lays out the list, the reconciliation or a donor's preview. It refuses to
 * overwrite existing files unless allowed, then exports. The result is kommandozeile::Fehler or
 * Erfolg, with the message or the written file names in `ausgabe`.
 */
#include "gui/zuwendungen/Zuwendungskommando.h"

#include "common/Aufrufoptionen.h"
#include "data/Ausgabeschutz.h"
#include "data/Unit_DataCon.h"
#include "gui/zuwendungen/Zuwendungsdruck.h"
#include "zuwendungen/Pflichttexte.h"

namespace zv::zuwendungen {

// Case-insensitive, so "zuwendungsliste" matches BerichtListe.
bool istZuwendungsbericht(const QString& bericht) {
  for (const QString& n : {BerichtListe, BerichtAbstimmung, BerichtBestaetigung})
    if (bericht.compare(n, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString kommandoHilfe() {
  return QStringLiteral("  %1 (alle Zuwendungsbestätigungen des Jahres mit Summen je Art)\n"
                        "  %2 (Einnahmen der Zuwendungskonten gegen die bestätigten Beträge)\n"
                        "  %3 --spender <Nummer> (Vorschau der Bestätigung, die der Spender jetzt bekäme; stellt "
                        "nichts aus)\n")
      .arg(BerichtListe, BerichtAbstimmung, BerichtBestaetigung);
}

QString aufrufPruefen(const QString& bericht, bool spenderGesetzt, const QString& spender, bool zeitraumOderKonto) {
  const bool vorschau = bericht.compare(BerichtBestaetigung, Qt::CaseInsensitive) == 0;
  // Checked before the report kind, so --spender together with any other report, a journal for
  // example, is refused.
  if (spenderGesetzt && !vorschau)
    return QStringLiteral("--spender gilt nur für --bericht %1.").arg(BerichtBestaetigung) + kommandozeile::hinweis();
  // Any report outside the three donation reports passes here with no message.
  if (!istZuwendungsbericht(bericht)) return {};
  if (vorschau) {
    bool ok = false;
    const int nr = spender.toInt(&ok);
    // A missing or empty value is reported before the numeric check; "abc", "0" and "-3" all get
    // the "keine Zahl" message.
    if (!spenderGesetzt || spender.isEmpty()) return QStringLiteral("Es fehlt --spender.") + kommandozeile::hinweis();
    if (!ok || nr <= 0) return QStringLiteral("Die Spendernummer „%1“ ist keine Zahl.").arg(spender);
  }
  if (zeitraumOderKonto)
    return QStringLiteral("Die Zuwendungsberichte umfassen immer das ganze Buchungsjahr; --von, --bis und --konto gelten nur "
                          "für Journale und Saldenlisten.");
  return {};
}

int zuwendungsberichtAusfuehren(TForm_DataCon& dc, const Berichtswunsch& w, int spender, bericht::Exportformat format,
                      const QString& datei, bool ueberschreiben, QString& ausgabe) {
  try {
    // Assignment inside the condition: a non-empty result is both the returned message and the
    // failure.
    if (ausgabe = vereinsjahrPruefen(dc, w.verein, w.jahr, w.passwort); !ausgabe.isEmpty()) return kommandozeile::Fehler;
    dc.StringAktVereinsNummer = w.verein;
    dc.IntegerAktJahr = w.jahr;
    Druck d;
    QString titel;
    if (w.bericht.compare(BerichtListe, Qt::CaseInsensitive) == 0) {
      d = berichtAufbereiten(dc, VorlageListe, w.verein, w.jahr);
      titel = BerichtListe;
    } else if (w.bericht.compare(BerichtAbstimmung, Qt::CaseInsensitive) == 0) {
      d = berichtAufbereiten(dc, VorlageAbstimmung, w.verein, w.jahr);
      titel = QStringLiteral("Zuwendungen abstimmen");
    } else {
      d = formularAufbereiten(dc, vorschauEntwurf(dc, w.verein, w.jahr, spender), true);
      titel = QStringLiteral("Vorschau Zuwendungsbestätigung");
    }
    if (!d.seiten) {
      ausgabe = d.fehler;
      return kommandozeile::Fehler;
    }
    // Computes the files the export would write and refuses those that already exist unless
    // `ueberschreiben` is set.
    if (ausgabe = kommandozeile::vorhandeneDatei(bericht::zieldateien(*d.seiten, format, datei), ueberschreiben);
        !ausgabe.isEmpty())
      return kommandozeile::Fehler;
    const bericht::ExportErgebnis e = bericht::exportieren(*d.seiten, format, datei, {titel, {}}, schreibschutz(dc));
    if (!e.ok) {
      ausgabe = e.fehler;
      return kommandozeile::Fehler;
    }
    // On success, `ausgabe` lists the written files, one per line.
    ausgabe = e.dateien.join(QLatin1Char('\n'));
    return kommandozeile::Erfolg;
  } catch (const std::exception& ex) {
    ausgabe = QString::fromUtf8(ex.what());
    return kommandozeile::Fehler;
  }
}

}  // namespace zv::zuwendungen
