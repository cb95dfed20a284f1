/*
 * Covers a club from registration to login. It checks and stores a new club with a chart filled
 * from a club-type template, lists clubs and picks the start row, and runs the login dialog's
 * password check and attempt counter. It also keeps the user name file, sets or removes the
 * application password in VERSION_RES, and corrects year and financial account after loading. Most
 * functions read and write the data connection's current club, year and account fields.
 * Fiscal-year bounds are recomputed after the club number and year are set, in that order.
 * Registration snapshots that state and restores it on any exception.
 */
#include "clubs/Vereine.h"

#include "clubs/Passwort.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Codec1252.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <optional>
#include <stdexcept>

namespace zv {

// --- club creation

const QStringList& vereinsartAuswahl() {
  // The entry texts double as keys: vorlageFuerAuswahl compares the chosen text against entries 1
  // to 3, and entry 0 maps to no template.
  static const QStringList items = {QStringLiteral("- bitte Vereinsart hier festlegen -"),
                                    QStringLiteral("LandFrauen mit 2 Vereinsbereichen"),
                                    QStringLiteral("Andere Vereine mit 2 Vereinsbereichen"),
                                    QStringLiteral("Vereine mit 4 Vereinsbereichen")};
  return items;
}

std::optional<Vorlagenwahl> vorlageFuerAuswahl(const QString& Auswahl) {
  if (Auswahl == vereinsartAuswahl()[1]) return Vorlagenwahl{QStringLiteral("Landfrauenverein"), 2};
  if (Auswahl == vereinsartAuswahl()[2]) return Vorlagenwahl{QStringLiteral("Andere Vereine"), 2};
  if (Auswahl == vereinsartAuswahl()[3]) return Vorlagenwahl{QStringLiteral("Andere Vereine"), 4};
  return std::nullopt;
}

QStringList RegistrierungPruefen(TForm_DataCon& dc, const Registrierung& r) {
  bool ok = false;
  // A non-numeric year becomes 0 and so fails the 2000 to 2500 range check below.
  int jahr = r.jahrText.toInt(&ok);
  if (!ok) jahr = 0;

  QStringList doppelt;
  // Every duplicate name or number across all stored clubs is collected and returned together
  // before any missing-field check; an empty name or number is never treated as a duplicate.
  for (const VereinZeile& v : vereineLesen(dc)) {
    if (!r.name.isEmpty() && r.name == v.VEREINSNAME)
      doppelt << QStringLiteral("Der Verein mit dem Namen ") + r.name +
                     QStringLiteral(" ist bereits registriert. Sie können einen Verein nicht zweimal registrieren");
    if (!r.nummer.isEmpty() && r.nummer == v.VEREINSNUMMER)
      doppelt << QStringLiteral("Der Verein mit der Nummer ") + r.nummer +
                     QStringLiteral(" ist bereits registriert. Sie können einen Verein nicht zweimal registrieren");
  }
  if (!doppelt.isEmpty()) return doppelt;
  if (r.name.isEmpty()) return {QStringLiteral("Bitte Vereinsname eingeben")};
  if (r.nummer.isEmpty()) return {QStringLiteral("Bitte Vereinsnummer eingeben")};
  if (jahr < 2000 || jahr > 2500) return {QStringLiteral("Aktuelles Jahr falsch eingegeben")};
  if (!vorlageFuerAuswahl(r.auswahl))
    return {QStringLiteral(
        "Bitte legen Sie die Vereinsart fest, für die Sie das Programm registrieren möchten")};
  return {};
}

namespace {
// The program state a failed operation must leave as it was.
struct Zustand {
  // Captures club, year, account, sort, user, fiscal month, bounds and four-area flag; zurueck
  // also clears BooleanAuditLogSchreiben, which is not captured.
  explicit Zustand(const TForm_DataCon& dc)
      : nummer(dc.StringAktVereinsNummer), name(dc.StringAktVereinsname), jahr(dc.IntegerAktJahr),
        finKto(dc.IntegerAktFinKto), sort(dc.StringAktSort), benutzer(dc.StringBenutzerName),
        monat(dc.StringWirtschaftsJahrMonat), beginn(dc.WirtschaftsJahresbegin), ende(dc.WirtschaftsJahresende),
        vier(dc.BooelanVierBereiche) {}
  void zurueck(TForm_DataCon& dc) const {
    dc.StringAktVereinsNummer = nummer;
    dc.StringAktVereinsname = name;
    dc.IntegerAktJahr = jahr;
    dc.IntegerAktFinKto = finKto;
    dc.StringAktSort = sort;
    dc.StringBenutzerName = benutzer;
    dc.StringWirtschaftsJahrMonat = monat;
    dc.WirtschaftsJahresbegin = beginn;
    dc.WirtschaftsJahresende = ende;
    dc.BooelanVierBereiche = vier;
    dc.BooleanAuditLogSchreiben = false;
  }
  QString nummer, name;
  int jahr, finKto;
  QString sort, benutzer, monat;
  QDate beginn, ende;
  bool vier;
};
}  // namespace

void VereinRegistrieren(TForm_DataCon& dc, const Registrierung& r) {
  // Plain toInt: assumes RegistrierungPruefen has already accepted the text.
  const int jahr = r.jahrText.toInt();
  SQLite::Database& db = dc.db();
  const Zustand vorher(dc);
  try {
    Transaktion t(db);
    VereinZeile v;
    v.VEREINSNAME = r.name;
    v.VEREINSNUMMER = r.nummer;
    v.AKT_JAHR = jahr;
    v.AKT_SORT = StandardSortierung;
    v.VERSION = dc.StringAktVersion.isEmpty() ? ProgrammVersion : dc.StringAktVersion;
    // A new club starts without a password: VERSION_RES holds the marker computed from its name
    // and number.
    v.VERSION_RES = keinPasswortMarke(r.name, r.nummer);
    tabellen::einfuegen(db, v);

    // Drops any chart rows left under this number before the template fill.
    SQLite::Statement weg(db, "DELETE FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ?");
    weg.bind(1, r.nummer.toStdString());
    weg.exec();

    if (dc.StringBenutzerName.isEmpty()) dc.StringBenutzerName = Platzhalterbenutzer;
    // The new club's number first, so that the fiscal year is read for the new club.
    dc.StringAktVereinsNummer = r.nummer;
    dc.IntegerAktJahr = jahr;
    JahresAnfang_JahresEnde_Setzen(dc);
    dc.StringAktVereinsname = r.name;
    dc.IntegerAktFinKto = 0;
    dc.StringAktSort = StandardSortierung;
    Kontenplanfuellen(dc, r.auswahl, r.nummer, jahr);
    t.commit();
  } catch (...) {
    vorher.zurueck(dc);
    throw;
  }
}

// The Vereinsnummer argument is ignored. A choice without a template throws invalid_argument
// before anything is read or written.
void Kontenplanfuellen(TForm_DataCon& dc, const QString& Auswahl, const QString& /*Vereinsnummer*/, int Jahr) {
  const std::optional<Vorlagenwahl> wahl = vorlageFuerAuswahl(Auswahl);
  if (!wahl) throw std::invalid_argument("Unbekannte Vereinsart");
  SQLite::Database& db = dc.db();
  // MAX over an empty table is NULL, read as 0, so the key counter starts at 1; otherwise it
  // continues after the highest key of all clubs.
  const qint64 hoechster = db.execAndGet("SELECT MAX(SCHLUESSEL) FROM QELZV_KONTENPLAN_LIVE").getInt64();
  dc.IntegerSchluesselKONTENPLAN_LIVE = hoechster > 0 ? hoechster + 1 : 1;

  QList<KontenplanAenderung> neu;
  {
    SQLite::Statement q(db, ("SELECT " + tabellen::vorlageSpalten() +
                             QStringLiteral(" FROM QELZV_KONTENPLAN_VORLAGE WHERE VEREINSART = ? AND "
                                            "ANZAHL_VEREINSBERICHE = ? ORDER BY SCHLUESSEL"))
                                .toStdString());
    q.bind(1, wahl->vereinsart.toStdString());
    q.bind(2, wahl->bereiche);
    while (q.executeStep()) {
      const VorlageZeile v = tabellen::vorlageAus(q);
      neu.append({KontenplanAenderung::Neu,
                  dc.kontoUebernehmen(Jahr, QString::number(wahl->bereiche), v.KONTONUMMER, v.KONTENBEZEICHNUNG,
                                      v.VEREINSBEREICH_LANG, v.VEREINSBEREICH_KURZ)});
    }
  }
  dc.KontenplanProtokolliertAnwenden(neu);
  // Set after the accounts are applied, from the template's area count rather than from the rows.
  dc.BooelanVierBereiche = wahl->bereiche == 4;
}

// --- club selection and login

QList<VereinZeile> vereineLesen(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(),
                      ("SELECT " + tabellen::vereinSpalten() + " FROM QELZV_VEREIN_STAMM ORDER BY rowid").toStdString());
  QList<VereinZeile> l;
  while (q.executeStep()) l << tabellen::vereinAus(q);
  return l;
}

// The first club with a non-empty GELADEN becomes the start row, else the last one; an empty list
// gives -1.
int startzeile(const QList<VereinZeile>& vereine) {
  for (int i = 0; i < vereine.size(); ++i)
    if (!vereine[i].GELADEN.isEmpty()) return i;
  return static_cast<int>(vereine.size()) - 1;
}

bool hatKeinPasswort(const VereinZeile& v) {
  // The marker depends on both name and number, so it is compared against the row's current
  // values.
  return v.VERSION_RES == keinPasswortMarke(v.VEREINSNAME, v.VEREINSNUMMER);
}

void Benutzerladen(TForm_DataCon& dc) {
  const QString pfad = dc.datenbankOrdner() + Benutzerdatei;
  // A missing file is not an error: the user name is simply left empty.
  if (!QFile::exists(pfad)) {
    dc.StringBenutzerName.clear();
    return;
  }
  const TextFileResult r = readLines1252(pfad);
  if (!r.ok) throw std::runtime_error(r.error.toStdString());
  // Only the first line counts; an empty file gives an empty name.
  dc.StringBenutzerName = r.lines.value(0);
}

void Benutzerschreiben(TForm_DataCon& dc, const QString& name) {
  QString fehler;
  if (!writeLines1252(dc.datenbankOrdner() + Benutzerdatei, {name}, &fehler))
    throw std::runtime_error(fehler.toStdString());
  // Updated only after the write succeeded, so a failed write leaves the old name in dc.
  dc.StringBenutzerName = name;
}

QString VereinAnmeldung::FormShow(TForm_DataCon& dc) {
  // Resets the attempt counter that Verein_laden checks.
  IntegerVerweinWechselEingabezahler = 0;
  dc.StringAbbruchSteuerung = QStringLiteral("System_Verein_wechslen_Abbrechen");
  if (dc.StringBenutzerName.isEmpty()) Benutzerladen(dc);
  // The placeholder name set at registration is shown as an empty field.
  return dc.StringBenutzerName == Platzhalterbenutzer ? QString() : dc.StringBenutzerName;
}

bool VereinAnmeldung::Verein_laden(TForm_DataCon& dc, const VereinZeile& v, const QString& passwortEingabe) {
  ++IntegerVerweinWechselEingabezahler;
  // A club whose VERSION_RES equals its no-password marker is loaded whatever was typed.
  if (!hatKeinPasswort(v) && !AnwenderpasswortPruef(passwortEingabe, v.VERSION_RES, v.VEREINSNUMMER)) {
    // Attempts 1 to 3 return false with a hint; the fourth failure sets the abort state and
    // returns true so that the dialog closes.
    if (IntegerVerweinWechselEingabezahler <= 3) {
      dc.meldungen().info(QStringLiteral(
          "Das eingegebene Passwort ist falsch. Falls Sie das Anwendungspasswort vergessen haben, können Sie es "
          "mit der Funktion \"Passwort festlegen/ verwalten\" zurücksetzen."));
      return false;
    }
    dc.meldungen().info(QStringLiteral(
        "Das eingegebene Passwort ist falsch. \r + Das Passwort wurde mehrmals falsch eingegeben.\rDas Programm "
        "wird beendet."));
    dc.StringAbbruchSteuerung = QStringLiteral("System_Verein_wechslen_Abbrechen");
    return true;
  }
  dc.StringAbbruchSteuerung = QStringLiteral("System_Verein_wechslen_Verein_laden");
  dc.IntegerAktJahr = v.AKT_JAHR;
  dc.StringAktVereinsNummer = v.VEREINSNUMMER;  // the bounds belong to the chosen club
  JahresAnfang_JahresEnde_Setzen(dc);
  dc.IntegerAktFinKto = v.AKT_VEVOV;
  dc.StringAktVereinsname = v.VEREINSNAME;
  dc.StringAktSort = v.AKT_SORT.isEmpty() ? StandardSortierung : v.AKT_SORT;
  return true;
}

bool VereinAnmeldung::FormClose(TForm_DataCon& dc, const QString& benutzerEingabe, const VereinZeile* v) {
  // Unless the dialog was aborted, a user name is required, and it is written to the user file
  // only when it changed.
  if (dc.StringAbbruchSteuerung != QLatin1String("System_Verein_wechslen_Abbrechen")) {
    if (benutzerEingabe.isEmpty()) {
      dc.meldungen().info(QStringLiteral(
          "Es wurde kein Benutzername eingegeben, bitte geben Sie Ihren Namen im Feld Beutzername ein."));
      return false;
    }
    if (benutzerEingabe != dc.StringBenutzerName) Benutzerschreiben(dc, benutzerEingabe);
  }
  if (dc.StringAbbruchSteuerung == QLatin1String("System_Verein_wechslen_Verein_laden") && v) {
    dc.StringAktVereinsNummer = v->VEREINSNUMMER;
    dc.StringAktVereinsname = v->VEREINSNAME;
    // Stored values are checked on the way in: a year of 1000 or less becomes 0, and an account of
    // 99 or less becomes 0.
    dc.IntegerAktJahr = v->AKT_JAHR > 1000 ? v->AKT_JAHR : 0;
    JahresAnfang_JahresEnde_Setzen(dc);
    dc.IntegerAktFinKto = v->AKT_VEVOV > 99 ? v->AKT_VEVOV : 0;
  }
  return true;
}

// --- application password

namespace {
void versionResSchreiben(TForm_DataCon& dc, const QString& nummer, const QString& wert) {
  SQLite::Statement q(dc.db(), "UPDATE QELZV_VEREIN_STAMM SET VERSION_RES = ? WHERE VEREINSNUMMER = ?");
  q.bind(1, wert.toStdString());
  q.bind(2, nummer.toStdString());
  // exec returns the number of changed rows; anything other than exactly one means the club number
  // was not found.
  if (q.exec() != 1) throw std::runtime_error("Der Verein wurde in der Datenbank nicht gefunden.");
}
}  // namespace

bool AnwendungspasswortSpeichern(TForm_DataCon& dc, const QString& vereinsnummer, const QString& passwort) {
  // Length is counted in QString units: 5 to 15 are accepted.
  if (passwort.size() < 5) {
    dc.meldungen().info(QStringLiteral(
        "Das Anwendungspasswort muss aus mindestens 5 Zeichen bestehen, bitte korrigieren Sie Ihre Eingabe."));
    return false;
  }
  if (passwort.size() > 15) {
    dc.meldungen().info(QStringLiteral(
        "Das Anwendungspasswort darf aus nicht mehr als 15 Zeichen bestehen, bitte korrigieren Sie Ihre Eingabe."));
    return false;
  }
  versionResSchreiben(dc, vereinsnummer, AnwenderpasswortVerschl(passwort, vereinsnummer));
  dc.meldungen().info(QStringLiteral("Das Passwort wurde erfolgreich eingerichtet."));
  return true;
}

void AnwendungspasswortEntfernen(TForm_DataCon& dc, const QString& vereinsnummer) {
  QString name;
  {
    SQLite::Statement q(dc.db(), "SELECT VEREINSNAME FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?");
    q.bind(1, vereinsnummer.toStdString());
    if (!q.executeStep()) throw std::runtime_error("Der Verein wurde in der Datenbank nicht gefunden.");
    // A NULL name is read as empty, so the marker is then computed from an empty name.
    name = q.getColumn(0).isNull() ? QString() : QString::fromStdString(q.getColumn(0).getString());
  }
  versionResSchreiben(dc, vereinsnummer, keinPasswortMarke(name, vereinsnummer));
  dc.meldungen().info(QStringLiteral("Das Passwort wurde erfolgreich entfernt."));
}

// --- the loaded club

void JahrundFinanzkontoPruefen(TForm_DataCon& dc) {
  // Two steps through the index on club and year, not every booking of the club.
  bool vorhanden = false;
  std::optional<int> erstes;  // the lowest year, a missing one lowest of all
  {
    // A row without a year counts as year 0.
    SQLite::Statement q(dc.db(), dc.IntegerAktJahr == 0
                                     ? "SELECT 1 FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?1 AND (JAHR = ?2 OR JAHR IS NULL) LIMIT 1"
                                     : "SELECT 1 FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?1 AND JAHR = ?2 LIMIT 1");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    vorhanden = q.executeStep();
  }
  // When the current year has no bookings, the club's lowest booking year is taken if it is above
  // 1900; if the year is then still below 1900, today's year from the clock is used.
  if (!vorhanden) {
    SQLite::Statement q(dc.db(), "SELECT JAHR FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? ORDER BY JAHR ASC LIMIT 1");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    if (q.executeStep()) erstes = q.getColumn(0).getInt();
  }
  if (!vorhanden) {
    if (erstes && *erstes > 1900) {
      dc.IntegerAktJahr = *erstes;
      JahresAnfang_JahresEnde_Setzen(dc);
    }
    if (dc.IntegerAktJahr < 1900) {
      dc.IntegerAktJahr = dc.uhr().heute().year();
      JahresAnfang_JahresEnde_Setzen(dc);
    }
  }
  // Recomputed in every case, so the bounds match the year even when it was not changed.
  JahresAnfang_JahresEnde_Setzen(dc);
  // An account number of 100 or more is kept; otherwise the lowest financial account booked in the
  // year is taken if above 99, and the old value stays in any other case.
  if (dc.IntegerAktFinKto >= 100) return;
  SQLite::Statement q(dc.db(),
                      "SELECT MIN(FINANZKONTONUMMER) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  if (q.executeStep() && !q.getColumn(0).isNull() && q.getColumn(0).getInt() > 99)
    dc.IntegerAktFinKto = q.getColumn(0).getInt();
}

bool Pruef_Verein_Eroeffnet(TForm_DataCon& dc) {
  // True as soon as the club has any booking in any year.
  SQLite::Statement q(dc.db(), "SELECT 1 FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? LIMIT 1");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  return q.executeStep();
}

void VereinsjahrKontenLesen(TForm_DataCon& dc) {
  SQLite::Statement q(dc.db(),
                      "SELECT KONTONUMMER, KONTENBEZEICHNUNG, ANZAHL_BEREICHE FROM QELZV_KONTENPLAN_LIVE "
                      "WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY KONTONUMMER ASC");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  bool erste = true;
  while (q.executeStep()) {
    // The area count comes from the lowest-numbered account only; with no rows the flag is left as
    // it was.
    if (erste) {
      dc.BooelanVierBereiche = QString::fromStdString(q.getColumn(2).getString()) == QLatin1String("4");
      erste = false;
    }
    // Stops at the current financial account; if that account is not in the chart,
    // StringAktFinKtoBez keeps its previous value.
    if (q.getColumn(0).getInt() == dc.IntegerAktFinKto) {
      dc.StringAktFinKtoBez = QString::fromStdString(q.getColumn(1).getString());
      break;
    }
  }
}

}  // namespace zv
