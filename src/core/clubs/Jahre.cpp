/*
 * Manages a club's booking years: listing them from the live chart, checking and proposing a new
 * year, creating it from an earlier year's chart or a club-type template with optional
 * carried-forward balances, opening a year, and deleting a year or a whole club. Every query
 * filters by the club number held in the data connection, so that number must be set before any
 * call. Year creation and year deletion snapshot the on-screen year state. They run their writes
 * in one transaction and put the snapshot back afterwards or on an exception. Their messages are
 * shown only after the commit.
 */
#include "clubs/Jahre.h"

#include "accounts/Eroeffnung.h"
#include "belege/Belege.h"
#include "haushalt/Haushalt.h"
#include "clubs/Vereine.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "steuer/Ruecklagen.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QMap>

namespace zv {

QList<int> vereinsjahre(TForm_DataCon& dc, bool neuesteZuerst) {
  // Years come from the live chart, not from bookings, so a year with a chart but no bookings
  // still counts; DISTINCT collapses the per-account rows to one per year.
  SQLite::Statement q(dc.db(), neuesteZuerst ? "SELECT DISTINCT JAHR FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? "
                                               "ORDER BY JAHR DESC"
                                             : "SELECT DISTINCT JAHR FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? "
                                               "ORDER BY JAHR");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  QList<int> jahre;
  while (q.executeStep()) jahre << q.getColumn(0).getInt();
  return jahre;
}

// --- new year

QString jahrVorschlag(const QList<int>& jahreAufsteigend) {
  // Expects ascending order: for [2022, 2023] the proposal is "2024"; with no years it is "1",
  // which neuesJahrPruefen then rejects as outside 2000 to 2099.
  return jahreAufsteigend.isEmpty() ? QStringLiteral("1") : QString::number(jahreAufsteigend.last() + 1);
}

// Checks run in the order parse, range, duplicate, so "1999" gets the range message even if it is
// stored; an empty result means the text is accepted.
QString neuesJahrPruefen(const QString& text, const QList<int>& jahre) {
  bool ok = false;
  const int jahr = text.toInt(&ok);
  if (!ok)
    return QStringLiteral("Bei dem eingegebenen Jahr handelt es sich um kein gültiges Zahlenformat. Es können Jahre "
                          "zwischen 2000 und 2099 eingegeben werden.");
  if (jahr < 2000 || jahr > 2099)
    return QStringLiteral("Bei dem eingegebenen Jahr handelt es sich um kein gültiges Jahr. Es können Jahre zwischen "
                          "2000 und 2099 eingegeben werden.");
  if (jahre.contains(jahr)) return QStringLiteral("Das von Ihnen eingegebene Jahr ist bereits angelegt.");
  return {};
}

int quelljahrZeile(const QList<int>& jahreAufsteigend, int neuesJahr) {
  // For years [2021, 2022, 2024]: new year 2023 finds 2022 at row 1; new year 2026 finds no 2025
  // and falls back to row 2, the newest. An empty list yields -1.
  const int i = static_cast<int>(jahreAufsteigend.indexOf(neuesJahr - 1));
  return i >= 0 ? i : static_cast<int>(jahreAufsteigend.size()) - 1;
}

Saldenwahl saldenwahl(std::optional<int> quelljahr, int neuesJahr) {
  // Carrying balances forward needs the source to be exactly the year before: source 2023 for 2024
  // enables it, source 2022 for 2024 does not, and no source (nullopt) never does.
  if (quelljahr && *quelljahr + 1 == neuesJahr)
    return {true, QStringLiteral("Ja, Eröffnungsbestände im neuen Jahr automatisch aus %1 übernehmen.").arg(*quelljahr)};
  return {false,
          QStringLiteral("Bestandsübernahme aus Vorjahr nur möglich, wenn Kontenplan aus dem Vorjahr übernommen wird.")};
}

namespace {

// Clears any chart rows already stored for the target year, so the copy or template fill that
// follows does not add a second set of accounts.
void jahresKontenplanLoeschen(TForm_DataCon& dc, int jahr) {
  SQLite::Statement q(dc.db(), "DELETE FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ?");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, jahr);
  q.exec();
}

void kontenplanKopieren(TForm_DataCon& dc, int quelljahr, int neuesJahr) {
  QList<KontenplanAenderung> neu;
  {
    SQLite::Statement q(dc.db(), ("SELECT " + tabellen::kontoSpalten() +
                                  QStringLiteral(" FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? "
                                                 "ORDER BY SCHLUESSEL"))
                                     .toStdString());
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, quelljahr);
    // Only the listed fields of each source account are passed on, so source statuses are not
    // copied. Changes are collected first and applied in one logged batch after the inner scope
    // has closed the statement.
    while (q.executeStep()) {
      const KontoZeile alt = tabellen::kontoAus(q);
      neu.append({KontenplanAenderung::Neu,
                  dc.kontoUebernehmen(neuesJahr, alt.ANZAHL_BEREICHE, alt.KONTONUMMER, alt.KONTENBEZEICHNUNG,
                                      alt.VEREINSBEREICH_LANG, alt.VEREINSBEREICH_KURZ)});
    }
  }
  dc.KontenplanProtokolliertAnwenden(neu);
}

// What the year on screen needs back after a new year was created in the background.
struct Jahresstand {
  // Captures the current year, financial account, fiscal month, year bounds and four-area flag;
  // zurueck writes exactly these back and nothing else.
  explicit Jahresstand(const TForm_DataCon& dc)
      : jahr(dc.IntegerAktJahr), finKto(dc.IntegerAktFinKto), monat(dc.StringWirtschaftsJahrMonat),
        beginn(dc.WirtschaftsJahresbegin), ende(dc.WirtschaftsJahresende), vier(dc.BooelanVierBereiche) {}
  void zurueck(TForm_DataCon& dc) const {
    dc.IntegerAktJahr = jahr;
    dc.IntegerAktFinKto = finKto;
    dc.StringWirtschaftsJahrMonat = monat;
    dc.WirtschaftsJahresbegin = beginn;
    dc.WirtschaftsJahresende = ende;
    dc.BooelanVierBereiche = vier;
  }
  int jahr, finKto;
  QString monat;
  QDate beginn, ende;
  bool vier;
};

}  // namespace

bool NeuesJahrAnlegen(TForm_DataCon& dc, int neuesJahr, std::optional<int> quelljahr, const QString& auswahl,
                      bool salden) {
  // Without a source year the template choice must map to a template; with a source year auswahl
  // is not looked at.
  if (!quelljahr && !vorlageFuerAuswahl(auswahl)) {
    dc.meldungen().info(QStringLiteral("Bitte wählen Sie einen Kontenplan im Rollbalken aus"));
    return false;
  }
  // Taken before any write, because Bestanduebernahme makes the new year current and
  // Kontenplanfuellen sets the four-area flag; both the normal and the exception path restore it.
  const Jahresstand vorher(dc);
  SQLite::Database& db = dc.db();
  try {
    // Chart and opening bookings commit together, so that no year is left without the
    // balances it was created with.
    Transaktion t(db);
    jahresKontenplanLoeschen(dc, neuesJahr);
    if (quelljahr) kontenplanKopieren(dc, *quelljahr, neuesJahr);
    else Kontenplanfuellen(dc, auswahl, dc.StringAktVereinsNummer, neuesJahr);
    // A refused carry-forward writes nothing and keeps the year; its message has been shown.
    if (quelljahr && salden) Bestanduebernahme(dc, neuesJahr, false);
    t.commit();
  } catch (...) {
    // Restore, then rethrow, so the caller gets the error with the screen state as before; commit
    // was never reached.
    vorher.zurueck(dc);
    throw;
  }
  vorher.zurueck(dc);
  // Signals the caller's flow to switch years; the current year itself is unchanged here.
  dc.StringAbbruchSteuerung = QStringLiteral("Jahr wechseln");
  dc.meldungen().info(QStringLiteral("Das neue Buchungsjahr wurde angelegt."));
  return true;
}

// Works in stages, each of which may refuse with a message and false before anything is written:
// the previous year has bookings, some financial account closes non-zero, and every such account
// exists in year N. Only then are the opening bookings written in one transaction. The current
// year is set to N first and stays N even on refusal.
bool Bestanduebernahme(TForm_DataCon& dc, int IntegerNeuesJahr, bool BooelanAktualisierung) {
  const int n = IntegerNeuesJahr;
  dc.IntegerAktJahr = n;
  JahresAnfang_JahresEnde_Setzen(dc);
  SQLite::Database& db = dc.db();
  const std::string verein = dc.StringAktVereinsNummer.toStdString();

  {
    SQLite::Statement q(db,
                        "SELECT FINANZKONTONUMMER FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY "
                        "SCHLUESSEL LIMIT 1");
    q.bind(1, verein);
    q.bind(2, n - 1);
    // Refuses when N-1 has no booking at all or when its first booking by key carries a financial
    // account number below 99.
    if (!q.executeStep() || q.getColumn(0).getInt() < 99) {
      dc.meldungen().info(QStringLiteral("Die Übernahme der Eröffnungsbestände aus dem Vorjahr kann nicht durchgeführt "
                                         "werden, da im Vorjahr keine Buchungen vorhanden sind."));
      return false;
    }
  }

  // Closing balances in whole cents, each booking rounded half to even before it counts.
  QMap<int, qint64> cent;
  {
    // Every financial account ('F') of N-1's chart starts at 0 cents, so only bookings on these
    // accounts are summed below; bookings on other accounts fail the find and are ignored.
    SQLite::Statement q(db,
                        "SELECT KONTONUMMER FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                        "VEREINSBEREICH_KURZ = 'F' ORDER BY KONTONUMMER");
    q.bind(1, verein);
    q.bind(2, n - 1);
    while (q.executeStep()) cent.insert(q.getColumn(0).getInt(), 0);
  }
  {
    SQLite::Statement q(db, "SELECT FINANZKONTONUMMER, BETRAG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
    q.bind(1, verein);
    q.bind(2, n - 1);
    while (q.executeStep()) {
      const auto it = cent.find(q.getColumn(0).getInt());
      // Example: bookings of 100.00 and -25.50 on account 1000 give 10000 - 2550 = 7450 cents,
      // carried as 74.50.
      if (it != cent.end()) *it += inCent(Geld::ausRoh(q.getColumn(1).getInt64()).toDouble());
    }
  }
  QList<std::pair<int, double>> salden;
  for (auto it = cent.cbegin(); it != cent.cend(); ++it)
    if (it.value() != 0) salden.append({it.key(), static_cast<double>(it.value()) / 100.0});
  if (salden.isEmpty()) {
    dc.meldungen().info(QStringLiteral("Eröffnungsbestände können nicht übernommen werden, da es im Vorjahr keine "
                                       "Finanzkonten mit einem Schlussbestand ungleich 0 € gibt."));
    return false;
  }

  QMap<int, QString> neueKonten;
  {
    SQLite::Statement q(db,
                        "SELECT KONTONUMMER, KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND "
                        "JAHR = ? AND VEREINSBEREICH_KURZ = 'F'");
    q.bind(1, verein);
    q.bind(2, n);
    while (q.executeStep())
      neueKonten.insert(q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString()));
  }
  // Checked for all accounts before the transaction, so one missing account refuses the whole
  // carry-forward and nothing is written.
  for (const auto& [konto, saldo] : salden) {
    Q_UNUSED(saldo);
    if (!neueKonten.contains(konto)) {
      dc.meldungen().info(QStringLiteral("Eröffnungsbestände können nicht übernommen werden, da im Vorjahr eröffnete "
                                         "Finanzkonten existieren, die im Kontenplan des aktuellen Jahres nicht "
                                         "angelegt sind."));
      return false;
    }
  }

  Transaktion t(db);
  for (const auto& [konto, saldo] : salden) {
    std::optional<BuchungZeile> eroeffnung;
    {
      SQLite::Statement q(db, ("SELECT " + tabellen::buchungSpalten() +
                               QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                                              "GEGENKONTONUMMER = 999 AND FINANZKONTONUMMER = ? ORDER BY SCHLUESSEL "
                                              "LIMIT 1"))
                                  .toStdString());
      q.bind(1, verein);
      q.bind(2, n);
      q.bind(3, konto);
      if (q.executeStep()) eroeffnung = tabellen::buchungAus(q);
    }
    const Geld betrag = Geld::ausDouble(saldo);
    // Three cases per account. With no opening booking in N yet, one is created. An unlocked one
    // is overwritten with the new amount and the fiscal year's start date. A locked one whose
    // amount differs goes to Eroeffnung_Stornieren with the new balance. A locked one with an
    // equal amount stays as it is.
    if (!eroeffnung) {
      Kontoeroeffnung(dc, konto, neueKonten.value(konto), saldo, false);
    } else if (!eroeffnung->istFestgeschrieben()) {
      SQLite::Statement q(db, "UPDATE QELZV_BUCHUNGEN SET BETRAG = ?, DATUM = ? WHERE SCHLUESSEL = ?");
      q.bind(1, static_cast<int64_t>(betrag.roh()));
      q.bind(2, datumDb(dc.WirtschaftsJahresbegin).toStdString());
      q.bind(3, static_cast<int64_t>(eroeffnung->SCHLUESSEL));
      q.exec();
    } else if (eroeffnung->BETRAG != betrag) {
      Eroeffnung_Stornieren(dc, eroeffnung->SCHLUESSEL, saldo);
    }
  }
  t.commit();
  // Only the refresh path reports success here; on creation NeuesJahrAnlegen shows its own
  // message.
  if (BooelanAktualisierung)
    dc.meldungen().info(QStringLiteral("Die Eröffnungswerte wurden erfolgreich aktualisiert."));
  return true;
}

// --- year switch

int niedrigstesEroeffnetesKonto(TForm_DataCon& dc) {
  // Uses the current year in dc, so callers set IntegerAktJahr first; returns 0 when the year has
  // no account with status 'eröffnet'.
  SQLite::Statement q(dc.db(),
                      "SELECT KONTONUMMER FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND STATUS = "
                      "'eröffnet' ORDER BY KONTONUMMER LIMIT 1");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  return q.executeStep() ? q.getColumn(0).getInt() : 0;
}

void JahrOeffnen(TForm_DataCon& dc, int jahr) {
  dc.IntegerAktJahr = jahr;
  // Order matters: the bounds are derived for the new year, then the account lookup reads that
  // year.
  JahresAnfang_JahresEnde_Setzen(dc);
  dc.StringAbbruchSteuerung = QStringLiteral("Jahr Aufrufen");
  dc.IntegerAktFinKto = niedrigstesEroeffnetesKonto(dc);
}

// --- deletion

namespace {
// Binds the club as parameter 1 and, only when jahr is set, the year as parameter 2, so each SQL
// text passed must have exactly that many placeholders.
void loeschen(SQLite::Database& db, const char* sql, const QString& verein, std::optional<int> jahr = {}) {
  SQLite::Statement q(db, sql);
  q.bind(1, verein.toStdString());
  if (jahr) q.bind(2, *jahr);
  q.exec();
}
}  // namespace

Loeschung JahrLoeschen(TForm_DataCon& dc, int jahr, const QString& bestaetigung) {
  // Exact text match: for 2024 only "2024" confirms; " 2024" or an empty field refuses without
  // touching any data.
  if (bestaetigung != QString::number(jahr)) {
    dc.meldungen().info(QStringLiteral("Die Bestätigungseingabe des Buchungsjahrs ist nicht korrekt. Um die Löschung "
                                       "durchzuführen, müssen Sie das Buchungsjahr %1 in das dafür vorgesehene "
                                       "Bestätigungsfeld eingeben. ")
                            .arg(jahr));
    return Loeschung::Abgelehnt;
  }
  SQLite::Database& db = dc.db();
  const QString verein = dc.StringAktVereinsNummer;
  const Jahresstand vorher(dc);
  Loeschung ergebnis = Loeschung::JahrGeloescht;
  QString meldung;
  try {
    Transaktion t(db);
    loeschen(db, "DELETE FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?", verein, jahr);
    loeschen(db, "DELETE FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ?", verein, jahr);
    loeschen(db, "DELETE FROM QELZV_AUDITLOG WHERE VEREINNUMMER = ? AND JAHR = ?", verein, jahr);
    belege::vereinsjahrEntfernen(db, verein, jahr);
    steuer::vereinsjahrEntfernen(db, verein, jahr);
    haushalt::vereinsjahrEntfernen(db, verein, jahr);
    // Runs on the same connection inside the open transaction, so the year just deleted is already
    // absent; the newest remaining year becomes current.
    const QList<int> rest = vereinsjahre(dc, true);
    if (!rest.isEmpty()) {
      dc.IntegerAktJahr = rest.first();
      JahresAnfang_JahresEnde_Setzen(dc);
      SQLite::Statement q(db,
                          "SELECT MIN(FINANZKONTONUMMER) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
      q.bind(1, verein.toStdString());
      q.bind(2, dc.IntegerAktJahr);
      q.executeStep();
      // MIN over no rows still yields one row holding NULL, which maps to 0 when the year has no
      // bookings.
      dc.IntegerAktFinKto = q.getColumn(0).isNull() ? 0 : q.getColumn(0).getInt();
      meldung = QStringLiteral("Das Buchungsjahr wurde gelöscht. Als Buchungsjahr wird das Jahr %1 aufgerufen.")
                    .arg(dc.IntegerAktJahr);
    } else {
      // The last year is gone, so the club's master row is removed as well, in the same
      // transaction.
      loeschen(db, "DELETE FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?", verein);
      ergebnis = Loeschung::VereinGeloescht;
      meldung = QStringLiteral(
          "Das Buchungsjahr wurde gelöscht. Im aufgerufenen Verein sind keine weiteren Buchungsjahre angelegt. Der "
          "Verein wird komplett gelöscht und das Programm wird geschlossen. Bitte starten Sie das Programm erneut um "
          "weiterzuarbeiten.");
    }
    t.commit();
  } catch (...) {
    vorher.zurueck(dc);
    throw;
  }
  // Set only after the commit, together with the message, so a failed deletion leaves the flag
  // unchanged and shows nothing.
  if (ergebnis == Loeschung::VereinGeloescht) dc.BooleanFestschreibenProgrammEnde = false;
  dc.meldungen().info(meldung);
  return ergebnis;
}

// Deletes by the given number rather than the current club and restores no screen state; after a
// successful commit the program-end flag is cleared.
Loeschung VereinLoeschen(TForm_DataCon& dc, const QString& nummer, const QString& bestaetigung) {
  if (bestaetigung != nummer) {
    dc.meldungen().info(QStringLiteral("Die Bestätigungseingabe des zu löschenden Vereins ist nicht korrekt. Um die "
                                       "Löschung durchzuführen, müssen Sie die Vereinsnummer %1 in das dafür "
                                       "vorgesehene Bestätigungsfeld eingeben. ")
                            .arg(nummer));
    return Loeschung::Abgelehnt;
  }
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  loeschen(db, "DELETE FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ?", nummer);
  loeschen(db, "DELETE FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ?", nummer);
  loeschen(db, "DELETE FROM QELZV_VEREIN_STAMM WHERE VEREINSNUMMER = ?", nummer);
  loeschen(db, "DELETE FROM QELZV_AUDITLOG WHERE VEREINNUMMER = ?", nummer);
  belege::vereinsjahrEntfernen(db, nummer, std::nullopt);
  steuer::vereinsjahrEntfernen(db, nummer, std::nullopt);
  haushalt::vereinsjahrEntfernen(db, nummer, std::nullopt);
  t.commit();
  dc.BooleanFestschreibenProgrammEnde = false;
  dc.meldungen().info(QStringLiteral("Der Verein wurde gelöscht. Das Programm wird nun geschlossen. Bitte starten Sie "
                                     "das Programm erneut um weiterzuarbeiten."));
  return Loeschung::VereinGeloescht;
}

}  // namespace zv
