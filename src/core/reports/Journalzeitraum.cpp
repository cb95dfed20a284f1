/*
 * Serves the journal and balance-list dialogs. It turns a typed day and month into a date and
 * decides whether a financial journal needs opening and closing balances. It computes those
 * balances from exact booking sums rounded to cents and stores them on the bookings. It also
 * builds the query and the token that the report engine uses. journalVorbereiten is the entry
 * point: in one transaction it writes the balances, the token in dc.StringAbbruchSteuerung and the
 * period heading. It then builds the query and, for a financial journal with balances, adds one
 * row for each account that has no booking in the period.
 */
#include "reports/Journalzeitraum.h"

#include "belege/Belege.h"
#include "bookings/Buchungen.h"
#include "clubs/Wirtschaftsjahr.h"
#include "common/Formate.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "reports/SqlQuelle.h"

#include <SQLiteCpp/Statement.h>

#include <QFileInfo>

namespace zv {

// Returned as the message by zeitraumDatumVerlassen whenever the typed text yields no date.
const QString ZeitraumDatumsmeldung = QStringLiteral(
    "Achtung, das Programm erleichtert für Sie die Datumseingabe.\r\rAls Datum müssen Sie zwei Zahlen für den Tag und "
    "zwei Zahlen für den Monat eingeben und danach ins nächste Feld springen (Tab- oder Entertaste drücken, bzw. mit "
    "der Maus auf eine anderes Feld oder einen Button klicken). \r\rBeispiel: 0504 für den 5. April oder 0811 für den "
    "8. November\r\rDas Programm fügt automatisch das Jahr hinzu und konvertiert diese Angabe dann in ein "
    "vollständiges Datum.");

Zeitraum standardZeitraum(const TForm_DataCon& dc) { return {dc.WirtschaftsJahresbegin, dc.WirtschaftsJahresende}; }

// Both journal kinds get an empty string.
QString startdatumGesperrtMeldung(Journalart art) {
  if (art == Journalart::FinanzSalden)
    return QStringLiteral("In den Finanzkonten Salden kann das Startdatum nicht geändert werden.");
  if (art == Journalart::SachSalden)
    return QStringLiteral("In den Sachkonten Salden kann das Startdatum nicht geändert werden.");
  return {};
}

Zeitraumdatum zeitraumDatumVerlassen(const TForm_DataCon& dc, const QString& text, bool startfeld) {
  // Example: "0504" passes day "05" and month "04"; a shorter text passes shorter or empty parts,
  // and any failure returns KeinDatum.
  const QDate d = DatumErmittlen(dc, text.mid(0, 2), text.mid(2, 2));
  if (d == KeinDatum)
    return {startfeld ? dc.WirtschaftsJahresbegin : dc.WirtschaftsJahresende, ZeitraumDatumsmeldung};
  return {d, {}};
}

bool saldenGewuenscht(const TForm_DataCon& dc, Journalart art, const QDate& von) {
  // Example: a period starting on the fiscal-year start gets no balances, and neither does any
  // journal of nominal accounts or any balance list.
  return art == Journalart::FinanzJournal && von > dc.WirtschaftsJahresbegin;
}

// Division truncates toward zero, so rest carries the sign of z. 12350 gives cent 123 and rest 50;
// 123 is odd, so the result is 12400. 12250 stays 12200, and -12350 gives -12400.
qint64 aufCentGerundet(qint64 z) {
  qint64 cent = z / 100;
  const qint64 rest = z % 100;  // same sign as z
  if (rest > 50 || (rest == 50 && (cent % 2 != 0))) ++cent;
  else if (rest < -50 || (rest == -50 && (cent % 2 != 0))) --cent;
  return cent * 100;
}

namespace {

// bedingung is spliced into the SQL text: "<" sums everything before the date, "<=" sums through
// it. Only unreversed rows count, and an empty set's NULL sum becomes 0.
qint64 kontosumme(SQLite::Database& d, const TForm_DataCon& dc, int konto, const char* bedingung, const QDate& datum) {
  SQLite::Statement q(d, std::string("SELECT SUM(BETRAG) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? "
                                     "AND JAHR = ? AND FINANZKONTONUMMER = ? AND STORNOSCHLUESSEL IS NULL AND DATUM ") +
                             bedingung + " ?");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  q.bind(3, konto);
  q.bind(4, datumDb(datum).toStdString());
  q.executeStep();
  return q.getColumn(0).isNull() ? 0 : q.getColumn(0).getInt64();  // SUM stays an exact integer
}

QString bereichsfilter(Journalart art) {
  // Only counter accounts 200 through 998 belong to the nominal kinds.
  return art == Journalart::SachJournal || art == Journalart::SachSalden
             ? QStringLiteral(" AND GEGENKONTONUMMER > 199 AND GEGENKONTONUMMER < 999")
             : QString();
}

bool sach(Journalart art) { return art == Journalart::SachJournal || art == Journalart::SachSalden; }
bool journal(Journalart art) { return art == Journalart::FinanzJournal || art == Journalart::SachJournal; }

}  // namespace

// anfang is the balance before z.von and ende the balance at z.bis, both counted from the start of
// the year. Every unreversed booking of the account in the period gets the same pair.
void Eroeffnung_und_Schlussbestaende_berechnen(TForm_DataCon& dc, int konto, const Zeitraum& z) {
  SQLite::Database& d = dc.db();
  const qint64 anfang = aufCentGerundet(kontosumme(d, dc, konto, "<", z.von));
  const qint64 ende = aufCentGerundet(kontosumme(d, dc, konto, "<=", z.bis));
  Transaktion t(d);
  SQLite::Statement u(d,
                      "UPDATE QELZV_BUCHUNGEN SET TOT_LINE = ?1, TOT_TOTAL = ?2 WHERE VEREINSNUMMER = ?3 AND JAHR = ?4 "
                      "AND FINANZKONTONUMMER = ?5 AND STORNOSCHLUESSEL IS NULL AND DATUM >= ?6 AND DATUM <= ?7 "
                      "AND (TOT_LINE IS NOT ?1 OR TOT_TOTAL IS NOT ?2)");  // rows already right are not rewritten
  u.bind(1, static_cast<int64_t>(anfang));
  u.bind(2, static_cast<int64_t>(ende));
  u.bind(3, dc.StringAktVereinsNummer.toStdString());
  u.bind(4, dc.IntegerAktJahr);
  u.bind(5, konto);
  u.bind(6, datumDb(z.von).toStdString());
  u.bind(7, datumDb(z.bis).toStdString());
  u.exec();
  t.commit();
}

// Balance lists get an empty list. DISTINCT runs over number and name together, so an account
// booked under two names appears twice. The financial list also includes accounts that have only
// reversed rows.
QList<QPair<int, QString>> kontenauswahl(TForm_DataCon& dc, Journalart art) {
  QList<QPair<int, QString>> out;
  if (!journal(art)) return out;
  const char* sql =
      sach(art) ? "SELECT DISTINCT GEGENKONTONUMMER, GEGENKONTOBEZEICHNUNG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? "
                  "AND JAHR = ? AND GEGENKONTONUMMER > 199 AND GEGENKONTONUMMER < 999 AND STORNOSCHLUESSEL IS NULL "
                  "ORDER BY GEGENKONTONUMMER ASC"
                : "SELECT DISTINCT FINANZKONTONUMMER, FINANZKONTO_BEZEICHNUNG FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? "
                  "AND JAHR = ? ORDER BY FINANZKONTONUMMER ASC";
  SQLite::Statement q(dc.db(), sql);
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  while (q.executeStep()) out.append({q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString())});
  return out;
}

berichte::Abfrage journalAbfrage(const TForm_DataCon& dc, const Journalwahl& w) {
  // einzel means a journal of one account. Parameters bind in the order verein, jahr, optional
  // konto, von, bis.
  const bool einzel = journal(w.art) && !w.alleKonten;
  berichte::Abfrage a{QStringLiteral("SELECT * FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?"),
                      {dc.StringAktVereinsNummer, dc.IntegerAktJahr}};
  if (einzel) {
    a.sql += sach(w.art) ? QStringLiteral(" AND GEGENKONTONUMMER = ?") : QStringLiteral(" AND FINANZKONTONUMMER = ?");
    a.werte << w.konto;
  } else {
    a.sql += bereichsfilter(w.art);
  }
  a.sql += QStringLiteral(" AND STORNOSCHLUESSEL IS NULL AND DATUM >= ? AND DATUM <= ? ORDER BY ");
  a.werte << datumDb(w.zeitraum.von) << datumDb(w.zeitraum.bis);
  // With all accounts, the account number leads the order so that each account's rows form one
  // run.
  if (!einzel) a.sql += sach(w.art) ? QStringLiteral("GEGENKONTONUMMER, ") : QStringLiteral("FINANZKONTONUMMER, ");
  // A financial journal carries a running balance: its opening booking comes first.
  a.sql += sach(w.art) ? gueltigeSortierung(dc.StringAktSort) : kontoSortierung(dc.StringAktSort);
  return a;
}

berichte::Abfrage vorschauAbfrage(const TForm_DataCon& dc, const QString& vorlage) {
  // completeBaseName drops only the last suffix. Example: "Journal_Sach_X_Gesamt.ext" becomes
  // "Journal_Sach_X_Gesamt", which gives a SachJournal over all accounts for the whole fiscal
  // year.
  const QString n = QFileInfo(vorlage).completeBaseName();
  if (n == QLatin1String("Kassenbericht")) return berichte::kassenberichtAbfrage(dc);
  if (n == QLatin1String("Hauptbuch")) return berichte::hauptbuchAbfrage(dc);
  if (n == QLatin1String("Abschluss_Vermoegen")) return berichte::vermoegenAbfrage(dc);
  Journalwahl w;
  w.zeitraum = {dc.WirtschaftsJahresbegin, dc.WirtschaftsJahresende};
  const bool sachbericht = n.contains(QLatin1String("_Sach_"));
  if (n.startsWith(QLatin1String("Journal_"))) w.art = sachbericht ? Journalart::SachJournal : Journalart::FinanzJournal;
  else if (n.startsWith(QLatin1String("Salden_"))) w.art = sachbericht ? Journalart::SachSalden : Journalart::FinanzSalden;
  else return berichte::guvAbfrage(dc);  // the statements and templates of the user's own
  return journalAbfrage(dc, w);
}

QString journalToken(const TForm_DataCon& dc, const Journalwahl& w) {
  // Example: a financial journal with details, one account and a period starting after the year
  // start gives "Journal_Finanz_X_Einzel_mit_Salden"; balance lists are always "Gesamt".
  QString t = journal(w.art) ? QStringLiteral("Journal_") : QStringLiteral("Salden_");
  t += sach(w.art) ? QStringLiteral("Sach_") : QStringLiteral("Finanz_");
  t += w.mitDetails ? QStringLiteral("X_") : QStringLiteral("0_");
  t += journal(w.art) && !w.alleKonten ? QStringLiteral("Einzel") : QStringLiteral("Gesamt");
  if (saldenGewuenscht(dc, w.art, w.zeitraum.von)) t += QStringLiteral("_mit_Salden");
  return t;
}

void zeitraumkopfSchreiben(TForm_DataCon& dc, const Zeitraum& z) {
  // Writes the period into the current club's master row, where the report reads its heading.
  SQLite::Statement q(dc.db(), "UPDATE QELZV_VEREIN_STAMM SET DEFCHAR1 = ? WHERE VEREINSNUMMER = ?");
  q.bind(1, (formatDatum(z.von) + QStringLiteral(" bis ") + formatDatum(z.bis)).toStdString());
  q.bind(2, dc.StringAktVereinsNummer.toStdString());
  q.exec();
}

namespace {

// An account with a balance but no booking in the period still prints, with its opening and
// closing balance: one row of its own without amounts ("keine Buchungen").
void stilleKontenAnfuegen(TForm_DataCon& dc, const Journalwahl& w, berichte::Abfrage& a) {
  SQLite::Database& d = dc.db();
  std::vector<std::pair<int, QString>> still;
  {
    // Selects financial accounts that have unreversed bookings in the year but none inside the
    // period; MAX picks one name for each.
    SQLite::Statement q(d, "SELECT FINANZKONTONUMMER, MAX(FINANZKONTO_BEZEICHNUNG) FROM QELZV_BUCHUNGEN WHERE "
                           "VEREINSNUMMER = ?1 AND JAHR = ?2 AND STORNOSCHLUESSEL IS NULL GROUP BY FINANZKONTONUMMER "
                           "HAVING SUM(CASE WHEN DATUM >= ?3 AND DATUM <= ?4 THEN 1 ELSE 0 END) = 0 ORDER BY 1");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    q.bind(3, datumDb(w.zeitraum.von).toStdString());
    q.bind(4, datumDb(w.zeitraum.bis).toStdString());
    while (q.executeStep()) {
      const int konto = q.getColumn(0).getInt();
      // A one-account journal keeps only its own account.
      if (!w.alleKonten && konto != w.konto) continue;
      still.emplace_back(konto, QString::fromStdString(q.getColumn(1).getString()));
    }
  }
  if (still.empty()) return;
  QStringList spalten;
  {
    // UNION ALL matches columns by position, so each added row lists every table column in
    // declared order, just as SELECT * does.
    SQLite::Statement q(d, "SELECT name FROM pragma_table_info('QELZV_BUCHUNGEN') ORDER BY cid");
    while (q.executeStep()) spalten << QString::fromStdString(q.getColumn(0).getString());
  }
  const qsizetype ordnung = a.sql.lastIndexOf(QLatin1String(" ORDER BY "));
  QString zusatz;
  QVariantList werte;
  for (const auto& [konto, name] : still) {
    const qint64 anfang = aufCentGerundet(kontosumme(d, dc, konto, "<", w.zeitraum.von));
    const qint64 ende = aufCentGerundet(kontosumme(d, dc, konto, "<=", w.zeitraum.bis));
    // An account whose balance is zero at both ends adds no row.
    if (anfang == 0 && ende == 0) continue;
    QStringList felder;
    for (const QString& s : spalten) {
      QString f = QStringLiteral("NULL");
      if (s == QLatin1String("VEREINSNUMMER")) {
        // Text goes in as a bound parameter; numbers and the fixed remark go in as literals. These
        // placeholders follow all those of the first part, which matches a.werte += werte.
        f = QStringLiteral("?");
        werte << dc.StringAktVereinsNummer;
      } else if (s == QLatin1String("JAHR")) {
        f = QString::number(dc.IntegerAktJahr);
      } else if (s == QLatin1String("FINANZKONTONUMMER")) {
        f = QString::number(konto);
      } else if (s == QLatin1String("FINANZKONTO_BEZEICHNUNG")) {
        f = QStringLiteral("?");
        werte << name;
      } else if (s == QLatin1String("BEMERKUNG")) {
        f = QStringLiteral("'keine Buchungen'");
      } else if (s == QLatin1String("TOT_LINE")) {
        f = QString::number(anfang);
      } else if (s == QLatin1String("TOT_TOTAL")) {
        f = QString::number(ende);
      } else if (s == QLatin1String("BETRAG")) {
        f = QStringLiteral("0");
      }
      felder << f + QStringLiteral(" AS ") + s;
    }
    // The added rows carry a receipt count of 0 and rank 1, the same extra columns kopf gives the
    // first part.
    zusatz += QStringLiteral(" UNION ALL SELECT ") + felder.join(QStringLiteral(", ")) + QStringLiteral(", 0 AS ") +
              berichte::BelegAnzahlFeld + QStringLiteral(", 1 AS ZV_ORDNUNG");
  }
  if (zusatz.isEmpty() || ordnung < 0) return;
  // The ORDER BY of a compound query names result columns only: the opening-booking rank
  // becomes a column of its own. Not wrapped in a subquery, so that the columns keep their
  // declared types (dates stay dates).
  const QString rang = QStringLiteral("CASE WHEN GEGENKONTONUMMER = 999 THEN 0 ELSE 1 END");
  QString kopf = a.sql.left(ordnung);
  QString ordnungText = a.sql.mid(ordnung);
  // Only a plain SELECT * query can take the extra columns; anything else leaves a unchanged.
  if (!kopf.startsWith(QLatin1String("SELECT * FROM "))) return;
  // The source adds the receipts' count to plain reads only; a compound one names it itself.
  kopf.replace(0, int(qstrlen("SELECT * ")),
               QStringLiteral("SELECT *, %1 AS %2, %3 AS ZV_ORDNUNG ")
                   .arg(belege::anzahlAusdruck(QStringLiteral("QELZV_BUCHUNGEN")), berichte::BelegAnzahlFeld, rang));
  // Only a sort text that contains the rank expression verbatim is rewritten to the column name.
  ordnungText.replace(rang, QStringLiteral("ZV_ORDNUNG"));
  a.sql = kopf + zusatz + ordnungText;
  a.werte += werte;
}

}  // namespace

berichte::Abfrage journalVorbereiten(TForm_DataCon& dc, const Journalwahl& w) {
  // One commit for all accounts and the heading, not one per account.
  Transaktion t(dc.db());
  // Balances are written before the query is built, because the printed rows read TOT_LINE and
  // TOT_TOTAL from the table.
  if (saldenGewuenscht(dc, w.art, w.zeitraum.von)) {
    if (w.alleKonten) {
      // With all accounts, this covers every financial account that kontenauswahl finds for the
      // year.
      for (const auto& k : kontenauswahl(dc, w.art)) Eroeffnung_und_Schlussbestaende_berechnen(dc, k.first, w.zeitraum);
    } else {
      Eroeffnung_und_Schlussbestaende_berechnen(dc, w.konto, w.zeitraum);
    }
  }
  dc.StringAbbruchSteuerung = journalToken(dc, w);
  zeitraumkopfSchreiben(dc, w.zeitraum);
  t.commit();
  berichte::Abfrage a = journalAbfrage(dc, w);
  // Only financial journals with balances add the silent accounts, because only their rows print
  // TOT_LINE and TOT_TOTAL.
  if (w.art == Journalart::FinanzJournal && saldenGewuenscht(dc, w.art, w.zeitraum.von)) stilleKontenAnfuegen(dc, w, a);
  return a;
}

}  // namespace zv
