/*
 * Keeps the club-year's fiscal-year start month in the chart and derives from it the year bounds
 * and the booking dates. JahresAnfang_JahresEnde_Setzen reads the month, writing "Januar" when
 * none is stored, and sets the bounds in dc. DatumErmittlen and Jahr_in_Buchungshistorie_anpassen
 * use those bounds to put a day and month into the right calendar year. WirtschaftsjahrAendern
 * runs the write, the re-read and the date moves in that order inside one transaction, and puts
 * dc's fields back if any step throws.
 */
#include "clubs/Wirtschaftsjahr.h"

#include "common/Formate.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zv {

const QStringList& monatsnamen() {
  static const QStringList namen = {
      QStringLiteral("Januar"),    QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
      QStringLiteral("Mai"),       QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
      QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
  return namen;
}

bool wirtschaftsjahrGrenzen(const QString& monat, int jahr, QDate& beginn, QDate& ende) {
  // indexOf gives -1 for a name not in the list, so m is 0 and the bounds are left untouched;
  // "Januar" with 2024 gives 01.01.2024 to 31.12.2024.
  const int m = static_cast<int>(monatsnamen().indexOf(monat)) + 1;
  if (m == 0) return false;
  beginn = QDate(jahr, m, 1);
  ende = beginn.addYears(1).addDays(-1);  // "März" ends 29.02. in leap years, else 28.02.
  return true;
}

void Wirtschaftsjahr_in_Kontenplan_Live_Schreiben(TForm_DataCon& dc, const QString& StringMonat) {
  SQLite::Database& d = dc.db();
  Transaktion t(d);
  // Every chart row of the club-year gets the month, so whichever row a later read finds first
  // holds it.
  SQLite::Statement q(d, "UPDATE QELZV_KONTENPLAN_LIVE SET GEAENDERT_VON = ? WHERE VEREINSNUMMER = ? AND JAHR = ?");
  q.bind(1, StringMonat.toStdString());
  q.bind(2, dc.StringAktVereinsNummer.toStdString());
  q.bind(3, dc.IntegerAktJahr);
  q.exec();
  t.commit();
  // Set only after the commit, so a write that throws leaves the field as it was.
  dc.StringWirtschaftsJahrMonat = StringMonat;
}

void JahresAnfang_JahresEnde_Setzen(TForm_DataCon& dc) {
  QString monat;
  {
    // A read of the chart: the list's balances still to be written need not wait for it.
    SQLite::Statement q(dc.dbOhneNachtrag(),
                        "SELECT GEAENDERT_VON FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? "
                        "ORDER BY KONTONUMMER ASC LIMIT 1");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    if (q.executeStep() && !q.getColumn(0).isNull()) monat = QString::fromStdString(q.getColumn(0).getString());
  }
  // A missing or NULL month is stored as "Januar" before use, so the next read finds it in the
  // chart.
  if (monat.isEmpty())
    Wirtschaftsjahr_in_Kontenplan_Live_Schreiben(dc, QStringLiteral("Januar"));
  else
    dc.StringWirtschaftsJahrMonat = monat;
  QDate beginn, ende;
  // For a stored name that is not in monatsnamen, the previous bounds stay in dc.
  if (wirtschaftsjahrGrenzen(dc.StringWirtschaftsJahrMonat, dc.IntegerAktJahr, beginn, ende)) {
    dc.WirtschaftsJahresbegin = beginn;
    dc.WirtschaftsJahresende = ende;
  }
}

namespace {
// Year of the fiscal year (beginning in year `jahr` at `beginn`) in which day/month fall.
int jahrImWirtschaftsjahr(const QDate& beginn, int jahr, int tag, int monat) {
  // Without valid bounds the year is taken to start on 1 January, so every date falls in `jahr`.
  const int ms = beginn.isValid() ? beginn.month() : 1;
  const int ds = beginn.isValid() ? beginn.day() : 1;
  // Example with a start on 1 April and jahr 2024: 15.03. gives 2025 and 01.04. gives 2024,
  // because a month before the start month lies in the following calendar year.
  if (ms < monat) return jahr;
  if (ms > monat) return jahr + 1;
  return tag >= ds ? jahr : jahr + 1;
}
}  // namespace

QDate DatumErmittlen(const TForm_DataCon& dc, const QString& StringTag, const QString& StringMonat) {
  bool okTag = false, okMonat = false;
  const int tag = StringTag.trimmed().toInt(&okTag);
  const int monat = StringMonat.trimmed().toInt(&okMonat);
  // Text that is not a number, and a day and month that make no real date such as 31.02., both
  // yield KeinDatum.
  if (!okTag || !okMonat) return KeinDatum;
  const QDate d(jahrImWirtschaftsjahr(dc.WirtschaftsJahresbegin, dc.IntegerAktJahr, tag, monat), monat, tag);
  return d.isValid() ? d : KeinDatum;
}

void Jahr_in_Buchungshistorie_anpassen(TForm_DataCon& dc) {
  SQLite::Database& d = dc.db();
  Transaktion t(d);
  struct Neu {
    qint64 schluessel;
    QDate datum;
  };
  // Changes are collected while the SELECT runs and written only after its statement has been
  // closed by the end of its scope.
  QList<Neu> aenderungen;
  {
    SQLite::Statement q(d,
                        "SELECT SCHLUESSEL, DATUM, GEGENKONTONUMMER FROM QELZV_BUCHUNGEN "
                        "WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    while (q.executeStep()) {
      const QDate alt = q.getColumn(1).isNull() ? QDate() : datumAusDb(QString::fromStdString(q.getColumn(1).getString()));
      QDate neu;
      // Bookings with counter-account number 999 are set to the first day of the fiscal year
      // whatever their old date; other bookings keep day and month and only get their year from
      // jahrImWirtschaftsjahr.
      if (q.getColumn(2).getInt() == 999) {
        neu = dc.WirtschaftsJahresbegin;
      } else if (alt.isValid()) {
        const int jahr = jahrImWirtschaftsjahr(dc.WirtschaftsJahresbegin, dc.IntegerAktJahr, alt.day(), alt.month());
        neu = QDate(jahr, alt.month(), alt.day());
        // 29 February moved into a common year: the last day of that February.
        if (!neu.isValid()) neu = QDate(jahr, 2, 28);
      }
      // A NULL or unreadable date on the other bookings yields no new date, and an unchanged date
      // yields no UPDATE.
      if (neu.isValid() && neu != alt) aenderungen.append({q.getColumn(0).getInt64(), neu});
    }
  }
  SQLite::Statement upd(d, "UPDATE QELZV_BUCHUNGEN SET DATUM = ? WHERE SCHLUESSEL = ?");
  for (const Neu& n : aenderungen) {
    upd.reset();
    upd.bind(1, datumDb(n.datum).toStdString());
    upd.bind(2, static_cast<int64_t>(n.schluessel));
    upd.exec();
  }
  t.commit();
}

bool WirtschaftsjahrAendern(TForm_DataCon& dc, const QString& monat) {
  SQLite::Database& d = dc.db();
  {
    // FESTGESCHRIEBEN_VON <> '' is not true for NULL or for an empty string, so only rows with a
    // non-empty value block the change.
    SQLite::Statement q(d,
                        "SELECT count(*) FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                        "FESTGESCHRIEBEN_VON <> ''");
    q.bind(1, dc.StringAktVereinsNummer.toStdString());
    q.bind(2, dc.IntegerAktJahr);
    q.executeStep();
    if (q.getColumn(0).getInt64() > 0) {
      dc.meldungen().info(QStringLiteral(
          "Eine Änderung des Wirtschaftsjahres kann nicht mehr durchgeführt werden, da im aufgerufenen Jahr bereits "
          "festgeschriebene Buchungen vorhanden sind.\r\rSofern Sie das Wirtschaftsjahr dennoch ändern möchten, "
          "müssen Sie das Buchungsjahr löschen, danach können Sie es neu anlegen, anschließend das Wirtschaftsjahr "
          "abändern und dann mit den Buchungen, basierend auf dem abweichenden Wirtschaftsjahr, beginnen."));
      return false;
    }
  }
  // The dc fields are saved because the steps below change them before the outer transaction
  // commits; on an exception they are restored and the exception is passed on.
  const QString alterMonat = dc.StringWirtschaftsJahrMonat;
  const QDate alterBeginn = dc.WirtschaftsJahresbegin, altesEnde = dc.WirtschaftsJahresende;
  try {
    Transaktion t(d);
    // The order matters: the month is written first, JahresAnfang_JahresEnde_Setzen then reads it
    // back into the bounds, and the booking dates are moved using those new bounds.
    Wirtschaftsjahr_in_Kontenplan_Live_Schreiben(dc, monat);
    JahresAnfang_JahresEnde_Setzen(dc);
    Jahr_in_Buchungshistorie_anpassen(dc);
    t.commit();
  } catch (...) {
    dc.StringWirtschaftsJahrMonat = alterMonat;
    dc.WirtschaftsJahresbegin = alterBeginn;
    dc.WirtschaftsJahresende = altesEnde;
    throw;
  }
  dc.meldungen().info(QStringLiteral(
      "Das Wirtschaftsjahr wurde erfolgreich geändert. \r\rAchtung: Die Daten der einzelnen Buchungen wurden "
      "entsprechend angepasst (z.B. das Datum in der Eröffnungsbuchungen)."));
  return true;
}

}  // namespace zv
