/*
 * Turns a report named on the command line into a template file and a prepared statement, or into
 * a German error message. vereinsjahrPruefen checks club, password and year.
 * berichtsauftragVorbereiten then classifies the name, sets dc to the club-year and fills the
 * report columns. It either returns a whole-year report or builds a journal or balance-list
 * choice, checking period and account against dc's fiscal year. Every refusal returns a
 * Berichtsauftrag that carries only the message.
 */
#include "reports/Berichtsauftrag.h"

#include "clubs/Passwort.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "haushalt/Haushaltsbericht.h"
#include "reports/Berichtsspalten.h"
#include "reports/Journalzeitraum.h"
#include "steuer/Steuerberichte.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv {

QStringList kommandozeilenBerichte() {
  // Whole-year reports come first, then the twelve journal and balance-list tokens without
  // "_mit_Salden" (berichtsauftragVorbereiten refuses those), then the tax and budget reports.
  QStringList n{QStringLiteral("Kontenplan"), QStringLiteral("Hauptbuch"), QStringLiteral("Abschluss_GuV_X"),
                QStringLiteral("Abschluss_Vermoegen"), QStringLiteral("Kassenbericht")};
  for (const QString& t : berichte::berichtsTokens())
    if (!t.contains(QLatin1String("_mit_Salden"))) n << t;
  n << steuer::berichtsnamen();
  n << haushalt::berichtsnamen();
  return n;
}

namespace {

// Template and statement stay empty; only fehler is set.
Berichtsauftrag fehler(const QString& text) { return {{}, {}, text}; }

}  // namespace

QString vereinsjahrPruefen(TForm_DataCon& dc, const QString& verein, int jahr, const std::optional<QString>& passwort,
                           QString* bereiche, QString* sortierung) {
  std::optional<VereinZeile> zeile;
  // A linear search over all clubs; if two rows share a number, the last one wins.
  for (const VereinZeile& v : vereineLesen(dc))
    if (v.VEREINSNUMMER == verein) zeile = v;
  if (!zeile) return QStringLiteral("Einen Verein mit der Nummer %1 gibt es nicht.").arg(verein);
  // A club without a password keeps in VERSION_RES the marker derived from its name and number.
  // Any other value means a password is set, and then one must be given and must pass
  // AnwenderpasswortPruef.
  const bool ohnePasswort = zeile->VERSION_RES == keinPasswortMarke(zeile->VEREINSNAME, zeile->VEREINSNUMMER);
  if (!ohnePasswort && (!passwort || !AnwenderpasswortPruef(*passwort, zeile->VERSION_RES, zeile->VEREINSNUMMER)))
    return QStringLiteral("Der Verein %1 ist durch ein Passwort geschützt. Bitte geben Sie mit --passwort-datei "
                          "eine Datei mit dem richtigen Passwort an, die nur Sie lesen können.")
        .arg(verein);
  // The year exists when its chart has any row; the sphere count is read from whichever row the
  // statement returns first.
  SQLite::Statement q(dc.db(),
                      "SELECT ANZAHL_BEREICHE FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? LIMIT 1");
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  if (!q.executeStep()) return QStringLiteral("Der Verein %1 hat kein Buchungsjahr %2.").arg(verein).arg(jahr);
  if (bereiche) *bereiche = QString::fromStdString(q.getColumn(0).getString());
  if (sortierung) *sortierung = zeile->AKT_SORT;
  // Success is the empty string. The out-parameters are written only on success, and only when
  // non-null.
  return {};
}

Berichtsauftrag berichtsauftragVorbereiten(TForm_DataCon& dc, const Berichtswunsch& w) {
  QString bereiche, sortierung;
  if (const QString f = vereinsjahrPruefen(dc, w.verein, w.jahr, w.passwort, &bereiche, &sortierung); !f.isEmpty())
    return fehler(f);

  // The name: "_X_" by the sphere count, the income statement likewise.
  const bool vier = bereiche == QLatin1String("4");
  // The name is normalized: ".fr3" is dropped and an explicit sphere digit becomes "_X_". So
  // "Journal_Sach_4_Einzel.fr3" gives name "Journal_Sach_4_Einzel" and token
  // "Journal_Sach_X_Einzel".
  QString name = w.bericht;
  if (name.endsWith(QLatin1String(".fr3"))) name.chop(4);
  QString token = name;
  token.replace(QLatin1String("_2_"), QLatin1String("_X_")).replace(QLatin1String("_4_"), QLatin1String("_X_"));
  const bool journalToken = berichte::berichtsTokens().contains(token);
  const bool ganzesJahr = name == QLatin1String("Kontenplan") || name == QLatin1String("Hauptbuch") ||
                          token == QLatin1String("Abschluss_GuV_X") || name == QLatin1String("Abschluss_Vermoegen") ||
                          name == QLatin1String("Kassenbericht") || steuer::istSteuerbericht(name);
  const bool haushaltsbericht = haushalt::berichtsnamen().contains(name);
  // Tokens with "_mit_Salden" are known tokens but are refused here, matching what
  // kommandozeilenBerichte offers.
  if ((!journalToken && !ganzesJahr && !haushaltsbericht) || token.contains(QLatin1String("_mit_Salden")))
    return fehler(QStringLiteral("Einen Bericht „%1“ gibt es nicht. --help zeigt die Berichte.").arg(w.bericht));

  // dc is changed from here on, even if a later check refuses. BuchungsdateiVervollstaendigen
  // fills the report columns of dc's club-year and writes dc back to the club record, so it must
  // follow these assignments.
  dc.StringAktVereinsNummer = w.verein;
  dc.IntegerAktJahr = w.jahr;
  dc.BooelanVierBereiche = vier;
  dc.StringAktSort = sortierung;
  JahresAnfang_JahresEnde_Setzen(dc);
  BuchungsdateiVervollstaendigen(dc);
  // Budget reports build their whole order themselves from dc and the request.
  if (haushaltsbericht) return haushalt::auftrag(dc, name, w);

  Berichtsauftrag a;
  // Kontenplan gets only a template; its buchungen stays empty.
  if (name == QLatin1String("Kontenplan")) {
    a.vorlage = berichte::VorlageKontenplan;
  } else if (name == QLatin1String("Hauptbuch")) {
    a.vorlage = berichte::VorlageHauptbuch;
    a.buchungen = berichte::hauptbuchAbfrage(dc);
  } else if (token == QLatin1String("Abschluss_GuV_X")) {
    // "Abschluss_GuV_X" takes the club's sphere count, while "Abschluss_GuV_2" keeps the template
    // it names even for a four-sphere club.
    a.vorlage = name == token ? berichte::guvVorlage(vier) : name + QLatin1String(".fr3");
    a.buchungen = berichte::guvAbfrage(dc);
  } else if (name == QLatin1String("Abschluss_Vermoegen")) {
    a.vorlage = berichte::VorlageVermoegen;
    a.buchungen = berichte::vermoegenAbfrage(dc);
  } else if (name == QLatin1String("Kassenbericht")) {
    a.vorlage = berichte::VorlageKassenbericht;
    a.buchungen = berichte::kassenberichtAbfrage(dc);
  } else if (steuer::istSteuerbericht(name)) {
    a.vorlage = name + QLatin1String(".fr3");
    a.buchungen = steuer::steuerAbfrage(dc, name);
  }
  // The statements are already built when the period options are checked; a refusal here discards
  // them.
  if (ganzesJahr) {
    if (w.von || w.bis || w.konto)
      return fehler(QStringLiteral("Der Bericht „%1“ umfasst immer das ganze Buchungsjahr; --von, --bis und --konto "
                                   "gelten nur für Journale und Saldenlisten.")
                        .arg(w.bericht));
    return a;
  }

  // Journal branch: the token decides the kind (Sach or Finanz, journal or balance list), details
  // ("_X_" versus "_0_") and all accounts ("Gesamt") versus one ("Einzel").
  Journalwahl j;
  const bool sach = token.contains(QLatin1String("_Sach_"));
  const bool journal = token.startsWith(QLatin1String("Journal"));
  j.art = journal ? (sach ? Journalart::SachJournal : Journalart::FinanzJournal)
                  : (sach ? Journalart::SachSalden : Journalart::FinanzSalden);
  j.mitDetails = token.contains(QLatin1String("_X_"));
  j.alleKonten = token.endsWith(QLatin1String("Gesamt"));
  j.zeitraum = standardZeitraum(dc);
  // A balance list always starts on the fiscal year's first day; only its end may move.
  if (w.von) {
    if (!journal && *w.von != dc.WirtschaftsJahresbegin)
      return fehler(QStringLiteral("Eine Saldenliste beginnt immer am %1.").arg(formatDatum(dc.WirtschaftsJahresbegin)));
    j.zeitraum.von = *w.von;
  }
  if (w.bis) j.zeitraum.bis = *w.bis;
  // Both ends are checked, including the defaults from standardZeitraum, so a --bis after the
  // fiscal year's last day is refused.
  for (const QDate& d : {j.zeitraum.von, j.zeitraum.bis})
    if (d < dc.WirtschaftsJahresbegin || d > dc.WirtschaftsJahresende)
      return fehler(QStringLiteral("Das Datum %1 liegt nicht im Wirtschaftsjahr %2 bis %3.")
                        .arg(formatDatum(d), formatDatum(dc.WirtschaftsJahresbegin), formatDatum(dc.WirtschaftsJahresende)));
  if (!j.alleKonten) {
    if (!w.konto) return fehler(QStringLiteral("Der Bericht „%1“ braucht ein Konto (--konto).").arg(w.bericht));
    bool gefunden = false;
    // The account must be among the numbers kontenauswahl offers for this kind of report.
    for (const auto& k : kontenauswahl(dc, j.art)) gefunden = gefunden || k.first == *w.konto;
    if (!gefunden)
      return fehler(QStringLiteral("Das Konto %1 hat im Buchungsjahr %2 keine Buchungen für diesen Bericht.")
                        .arg(*w.konto)
                        .arg(w.jahr));
    j.konto = *w.konto;
  } else if (w.konto) {
    return fehler(QStringLiteral("--konto gilt nur für die Journale eines Kontos („Einzel“)."));
  }
  a.buchungen = journalVorbereiten(dc, j);
  // The template follows the token held in dc.StringAbbruchSteuerung after the journal is
  // prepared, chosen by the club's sphere count. vorlageZumToken yields an empty name when that is
  // no token.
  a.vorlage = berichte::vorlageZumToken(dc.StringAbbruchSteuerung, vier);
  // An explicit sphere count in the name is kept.
  if (name != token) a.vorlage.replace(vier ? QLatin1String("_4_") : QLatin1String("_2_"), name.contains(QLatin1String("_4_")) ? QLatin1String("_4_") : QLatin1String("_2_"));
  return a;
}

}  // namespace zv
