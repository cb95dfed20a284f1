/*
 * Builds receipt drafts from the year's donation bookings and enters issued receipts into the
 * register tables. A caller first gets an Entwurf from einzelEntwurf, sammelEntwurf, sachEntwurf
 * or neuEntwurf; any refusal is in e.fehler. The caller then prints the draft and hands the PDF to
 * ausstellen, which rechecks and writes the receipt and its amounts in one transaction. The
 * running number is read when the draft is built and must still be the next free one when it is
 * issued. An amount row counts as confirming its booking while GUELTIG is 1; stornieren sets it to
 * NULL, which releases the booking. The reading and reconciliation functions at the end build on
 * the same tables.
 */
#include "zuwendungen/Register.h"

#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"
#include "zuwendungen/Sql.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace zv::zuwendungen {

using namespace sql;

QString formularText(Formular f) {
  switch (f) {
    case Formular::Einzel: return QStringLiteral("Einzelbestätigung");
    case Formular::Sammel: return QStringLiteral("Sammelbestätigung");
    case Formular::Sach: return QStringLiteral("Sachzuwendung");
  }
  return {};
}

namespace {

// The stored key; formularAus maps it back, and any unknown text reads as a single receipt.
QString formularSchluessel(Formular f) {
  return f == Formular::Sammel ? QStringLiteral("Sammel") : f == Formular::Sach ? QStringLiteral("Sach") : QStringLiteral("Einzel");
}
Formular formularAus(const QString& t) {
  return t == QLatin1String("Sammel") ? Formular::Sammel : t == QLatin1String("Sach") ? Formular::Sach : Formular::Einzel;
}

// The running number is padded to at least three digits: 7 gives "-007", while 1234 stays "-1234"
// because the width is a minimum.
QString nummerText(int jahr, int lauf) { return QStringLiteral("%1-%2").arg(jahr).arg(lauf, 3, 10, QLatin1Char('0')); }

// The highest number over all receipts of the club and year, cancelled ones included, plus one, so
// a cancelled number is never given out again; with no receipts yet it returns 1.
int naechsteLaufnummer(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Statement q(dc.db(), "SELECT COALESCE(MAX(LAUFNUMMER), 0) + 1 FROM QELZV_ZW_BESTAETIGUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ?");
  q.bind(1, s(verein));
  q.bind(2, jahr);
  q.executeStep();
  return q.getColumn(0).getInt();
}

// Fills what every form shares and checks the issuer's data; sets e.fehler when refused.
void grundlage(TForm_DataCon& dc, Entwurf& e, const QString& verein, int jahr, qint64 spender) {
  e.verein = verein;
  e.jahr = jahr;
  e.ausstellung = dc.uhr().heute();
  e.steuer = steuerdatenLesen(dc, verein);
  // The init-statement stores the issuer check's message in e.fehler, so a refusal is both
  // recorded and returned in one step.
  if (e.fehler = ausstellbar(e.steuer, e.ausstellung); !e.fehler.isEmpty()) return;
  const auto sp = spender ? spenderZumSchluessel(dc, spender) : std::nullopt;
  if (!sp) {
    e.fehler = QStringLiteral("Der Zuwendung ist noch kein Spender zugeordnet.");
    return;
  }
  e.spender = *sp;
  if (e.spender.strasse.isEmpty() || e.spender.ort.isEmpty()) {
    e.fehler = QStringLiteral("Für den Spender „%1“ fehlt die Anschrift (Straße, Postleitzahl und Ort); sie gehört auf die "
                              "Bestätigung.")
                   .arg(e.spender.name);
    return;
  }
  e.laufnummer = naechsteLaufnummer(dc, verein, jahr);
  e.nummer = nummerText(jahr, e.laufnummer);
}

QString schonBestaetigt(const QString& nummer, int beleg, const QDate& datum) {
  return QStringLiteral("Die Buchung mit Beleg %1 vom %2 ist bereits mit der Zuwendungsbestätigung Nr. %3 bestätigt. "
                        "Eine Zuwendung darf nur einmal bestätigt werden.")
      .arg(beleg)
      .arg(formatDatum(datum), nummer);
}

// Sorting by date and then by document number makes the first posten the earliest and fixes the
// POS order written by ausstellen. The total is rebuilt from zero, so calling this twice does not
// double it.
void summieren(Entwurf& e) {
  std::sort(e.posten.begin(), e.posten.end(), [](const Posten& a, const Posten& b) {
    return a.datum != b.datum ? a.datum < b.datum : a.beleg < b.beleg;
  });
  e.summe = Geld();
  for (const Posten& p : e.posten) e.summe = e.summe + p.betrag;
}

// An expense donation is confirmed as a cash donation with the waiver flag set, which is how the
// forms show it.
Posten postenAus(const Zuwendungsbuchung& z) {
  Posten p;
  p.buchung = z.buchung;
  p.beleg = z.beleg;
  p.finanzkonto = z.finanzkonto;
  p.datum = z.datum;
  p.betrag = z.betrag;
  p.art = z.art == Zuwendungsart::Aufwandsspende ? Zuwendungsart::Geldspende : z.art;
  p.verzicht = z.art == Zuwendungsart::Aufwandsspende;
  return p;
}

// Applies only when some amount is a membership fee. The exclusion message from the tax data comes
// before the club's own switch.
QString mitgliedsbeitragGesperrt(const Entwurf& e) {
  if (!e.mitgliedsbeitrag()) return {};
  if (const QString m = beitragsausschluss(e.steuer); !m.isEmpty()) return m;
  if (!e.steuer.beitraegeBestaetigen)
    return QStringLiteral("Mitgliedsbeiträge dürfen für diesen Verein nicht bestätigt werden (siehe Steuerdaten des "
                          "Vereins); die Buchung liegt auf einem Konto für Mitgliedsbeiträge.");
  return {};
}

// Stored as compact JSON in SACHANGABEN. Value and date are not part of it; they live in the
// receipt's amount row.
QString sachText(const Sachangaben& s) {
  QJsonObject o{{QStringLiteral("bezeichnung"), s.bezeichnung},
                {QStringLiteral("herkunft"), int(s.herkunft)},
                {QStringLiteral("unterlagen"), s.unterlagen},
                {QStringLiteral("wertermittlung"), s.wertermittlung}};
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
// Missing keys or unreadable text give empty texts, no documents and private origin, since a
// herkunft of 0 maps to Privat.
Sachangaben sachAus(const QString& t) {
  const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
  Sachangaben s;
  s.bezeichnung = o.value(QStringLiteral("bezeichnung")).toString();
  const int h = o.value(QStringLiteral("herkunft")).toInt();
  s.herkunft = h == 1 ? Sachangaben::Betrieb : h == 2 ? Sachangaben::Unbekannt : Sachangaben::Privat;
  s.unterlagen = o.value(QStringLiteral("unterlagen")).toBool();
  s.wertermittlung = o.value(QStringLiteral("wertermittlung")).toString();
  return s;
}

}  // namespace

bool Entwurf::mitgliedsbeitrag() const {
  return std::any_of(posten.begin(), posten.end(), [](const Posten& p) { return p.art == Zuwendungsart::Mitgliedsbeitrag; });
}
// False for a draft without amounts, so an empty draft never prints as a waiver.
bool Entwurf::verzicht() const {
  return !posten.isEmpty() && std::all_of(posten.begin(), posten.end(), [](const Posten& p) { return p.verzicht; });
}

// Only rows with GUELTIG = 1 count, so amounts of cancelled receipts no longer block the booking.
// Returns the first number found, or empty.
QString bestaetigtDurch(TForm_DataCon& dc, qint64 buchung) {
  SQLite::Statement q(dc.db(), "SELECT r.NUMMER FROM QELZV_ZW_POSTEN p JOIN QELZV_ZW_BESTAETIGUNGEN r ON r.SCHLUESSEL = "
                               "p.BESTAETIGUNG WHERE p.BUCHUNGSSCHLUESSEL = ? AND p.GUELTIG = 1");
  q.bind(1, static_cast<int64_t>(buchung));
  return q.executeStep() ? text(q.getColumn(0)) : QString();
}

// Club and year come from the booking itself, and the booking is then looked up among that year's
// donation bookings. A booking not found there is refused, whether reversed, on another account or
// an expense.
Entwurf einzelEntwurf(TForm_DataCon& dc, qint64 buchung) {
  Entwurf e;
  e.formular = Formular::Einzel;
  QString verein;
  int jahr = 0;
  {
    SQLite::Statement q(dc.db(), "SELECT VEREINSNUMMER, JAHR FROM QELZV_BUCHUNGEN WHERE SCHLUESSEL = ?");
    q.bind(1, static_cast<int64_t>(buchung));
    if (!q.executeStep()) {
      e.fehler = QStringLiteral("Die Buchung gibt es nicht mehr.");
      return e;
    }
    verein = text(q.getColumn(0));
    jahr = q.getColumn(1).getInt();
  }
  std::optional<Zuwendungsbuchung> z;
  for (const Zuwendungsbuchung& b : zuwendungsbuchungen(dc, verein, jahr))
    if (b.buchung == buchung) z = b;
  if (!z) {
    e.fehler = QStringLiteral("Die Buchung ist keine Einnahme auf einem Zuwendungskonto, oder sie ist storniert.");
    return e;
  }
  if (!z->bestaetigung.isEmpty()) {
    e.fehler = schonBestaetigt(z->bestaetigung, z->beleg, z->datum);
    return e;
  }
  // The checks run in a fixed order: already confirmed, excluded, in-kind. Each refuses with its
  // own message before the issuer and donor are read.
  if (z->status == Status::Ausgeschlossen) {
    e.fehler = QStringLiteral("Die Buchung ist von Bestätigungen ausgeschlossen: %1").arg(z->grund);
    return e;
  }
  if (z->art == Zuwendungsart::Sachspende) {
    e.fehler = QStringLiteral("Für eine Sachspende stellen Sie bitte eine Bestätigung über Sachzuwendungen aus.");
    return e;
  }
  // A donor that was only proposed is not enough: 0 is passed instead, so grundlage refuses until
  // a donor is assigned.
  grundlage(dc, e, verein, jahr, z->vorgeschlagen ? 0 : z->spender);
  if (!e.fehler.isEmpty()) return e;
  e.posten << postenAus(*z);
  summieren(e);
  e.von = e.bis = z->datum;
  // Checked last, once the amount is known. A blocked fee leaves the draft filled but refused.
  e.fehler = mitgliedsbeitragGesperrt(e);
  return e;
}

Entwurf sammelEntwurf(TForm_DataCon& dc, const QString& verein, int jahr, qint64 spender, const QDate& von, const QDate& bis) {
  Entwurf e;
  e.formular = Formular::Sammel;
  // The period is checked before anything is read; both bounds are included in the filter below.
  if (!von.isValid() || !bis.isValid() || von > bis) {
    e.fehler = QStringLiteral("Bitte geben Sie einen gültigen Zeitraum an (von … bis …).");
    return e;
  }
  grundlage(dc, e, verein, jahr, spender);
  if (!e.fehler.isEmpty()) return e;
  e.von = von;
  e.bis = bis;
  // Fees the club may not confirm are left out, as are non-cash donations (a form of their own).
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, verein, jahr))
    if (z.spender == spender && sammelbar(z, e.steuer) && z.datum >= von && z.datum <= bis)
      e.posten << postenAus(z);
  // The message names the donor, which grundlage has set by this point.
  if (e.posten.isEmpty()) {
    e.fehler = QStringLiteral("Für „%1“ gibt es vom %2 bis %3 keine Zuwendungen, die noch nicht bestätigt oder "
                              "ausgeschlossen sind.")
                   .arg(e.spender.name, formatDatum(von), formatDatum(bis));
    return e;
  }
  summieren(e);
  return e;
}

// With a booking, value and date come from it. Without one, both must be typed, and the date must
// fall in the booking year.
Entwurf sachEntwurf(TForm_DataCon& dc, const QString& verein, int jahr, qint64 spender, qint64 buchung, const Sachangaben& sach) {
  Entwurf e;
  e.formular = Formular::Sach;
  e.sach = sach;
  e.sach.bezeichnung = sach.bezeichnung.trimmed();
  if (e.sach.bezeichnung.isEmpty()) {
    e.fehler = QStringLiteral("Bitte beschreiben Sie die Sachzuwendung genau (mit Alter, Zustand, Kaufpreis usw.).");
    return e;
  }
  Posten p;
  p.art = Zuwendungsart::Sachspende;
  // When several rows carry the same booking, the last one found wins.
  if (buchung) {
    std::optional<Zuwendungsbuchung> z;
    for (const Zuwendungsbuchung& b : zuwendungsbuchungen(dc, verein, jahr))
      if (b.buchung == buchung) z = b;
    if (!z || z->art != Zuwendungsart::Sachspende) {
      e.fehler = QStringLiteral("Die Buchung ist keine Einnahme auf einem Konto für Sachspenden.");
      return e;
    }
    if (!z->bestaetigung.isEmpty()) {
      e.fehler = schonBestaetigt(z->bestaetigung, z->beleg, z->datum);
      return e;
    }
    p = postenAus(*z);
    // What the form prints is what was typed, or the booking's values; never one for the other.
    if ((sach.wert.roh() > 0 && sach.wert != p.betrag) || (sach.datum.isValid() && sach.datum != p.datum)) {
      e.fehler = QStringLiteral("Wert und Tag einer gebuchten Sachzuwendung stehen in der Buchung (Beleg %1: %2 € vom %3). "
                                "Ändern Sie bitte die Buchung oder stellen Sie die Bestätigung ohne Buchung aus.")
                     .arg(p.beleg)
                     .arg(formatBetrag(p.betrag.toDouble()), formatDatum(p.datum));
      return e;
    }
    // An explicitly chosen donor wins; otherwise the booking's donor is used, unless it was only
    // proposed.
    if (!spender && !z->vorgeschlagen) spender = z->spender;
  } else {
    if (sach.wert.roh() <= 0) {
      e.fehler = QStringLiteral("Bitte geben Sie den Wert der Sachzuwendung an.");
      return e;
    }
    if (!sach.datum.isValid() || sach.datum.year() != jahr) {
      e.fehler = QStringLiteral("Bitte geben Sie den Tag der Zuwendung im Buchungsjahr %1 an.").arg(jahr);
      return e;
    }
    p.betrag = sach.wert;
    p.datum = sach.datum;
  }
  grundlage(dc, e, verein, jahr, spender);
  if (!e.fehler.isEmpty()) return e;
  e.posten << p;
  summieren(e);
  e.von = e.bis = p.datum;
  return e;
}

namespace {
// The live booking that stands for a booking of a cancelled receipt: itself, or the booking
// it was changed into (which carries the receipt's number).
qint64 lebendeBuchung(TForm_DataCon& dc, const Bestaetigung& alt, qint64 buchung) {
  SQLite::Statement q(dc.db(), "SELECT b.SCHLUESSEL FROM QELZV_BUCHUNGEN b LEFT JOIN QELZV_ZW_ZUORDNUNG z ON "
                               "z.BUCHUNGSSCHLUESSEL = b.SCHLUESSEL WHERE b.VEREINSNUMMER = ? AND b.JAHR = ? AND "
                               "b.STORNOSCHLUESSEL IS NULL AND (b.SCHLUESSEL = ? OR z.HERKUNFT = ?) "
                               "ORDER BY b.SCHLUESSEL = ? DESC, b.SCHLUESSEL DESC LIMIT 1");
  q.bind(1, s(alt.verein));
  q.bind(2, alt.jahr);
  q.bind(3, static_cast<int64_t>(buchung));
  q.bind(4, s(alt.nummer));
  q.bind(5, static_cast<int64_t>(buchung));
  return q.executeStep() ? q.getColumn(0).getInt64() : buchung;
}
}  // namespace

// Re-issues a cancelled receipt from today's bookings, not from its stored amounts, so corrected
// bookings are picked up. It is refused when the receipt is not cancelled or already has a
// successor.
Entwurf neuEntwurf(TForm_DataCon& dc, qint64 storniert) {
  const auto alt = bestaetigungLesen(dc, storniert);
  Entwurf e;
  if (!alt || !alt->storniert) {
    e.fehler = QStringLiteral("Neu ausgestellt werden kann nur eine stornierte Bestätigung.");
    return e;
  }
  if (!alt->ersetztDurch.isEmpty()) {
    e.fehler = QStringLiteral("Für die Bestätigung Nr. %1 wurde bereits die Nr. %2 ausgestellt.").arg(alt->nummer, alt->ersetztDurch);
    return e;
  }
  switch (alt->formular) {
    case Formular::Einzel:
      // A single receipt without amounts gives an empty draft without an error; ausstellen then
      // refuses it for having no amounts.
      e = alt->posten.isEmpty() ? Entwurf{} : einzelEntwurf(dc, lebendeBuchung(dc, *alt, alt->posten.first().buchung));
      break;
    case Formular::Sammel:
      // The same donor and period are collected again, so the new total can differ from the old
      // one.
      e = sammelEntwurf(dc, alt->verein, alt->jahr, alt->spender, alt->von, alt->bis);
      break;
    case Formular::Sach: {
      SQLite::Statement q(dc.db(), "SELECT SACHANGABEN FROM QELZV_ZW_BESTAETIGUNGEN WHERE SCHLUESSEL = ?");
      q.bind(1, static_cast<int64_t>(storniert));
      q.executeStep();
      Sachangaben s = sachAus(text(q.getColumn(0)));
      // b is 0 only when the old receipt has no amounts or its first amount had no booking;
      // lebendeBuchung never returns 0 for a booking.
      const qint64 b = alt->posten.isEmpty() || !alt->posten.first().buchung
                           ? 0
                           : lebendeBuchung(dc, *alt, alt->posten.first().buchung);
      // An unbooked gift has no booking to read from, so the old value and day are reused.
      if (!b && !alt->posten.isEmpty()) {
        s.wert = alt->posten.first().betrag;
        s.datum = alt->posten.first().datum;
      }
      e = sachEntwurf(dc, alt->verein, alt->jahr, alt->spender, b, s);
      break;
    }
  }
  // Set even when the draft was refused; ausstellen writes it as ERSETZT, which links the new
  // receipt to the cancelled one.
  e.ersetzt = storniert;
  return e;
}

// Refuses a refused draft, an empty one and one without a printed copy before any write. The PDF
// is stored with the receipt.
Ausstellergebnis ausstellen(TForm_DataCon& dc, const Entwurf& e, const QByteArray& pdf) {
  Ausstellergebnis r;
  if (!e.fehler.isEmpty()) {
    r.fehler = e.fehler;
    return r;
  }
  if (e.posten.isEmpty()) {
    r.fehler = QStringLiteral("Die Bestätigung umfasst keine Zuwendung.");
    return r;
  }
  if (pdf.isEmpty()) {
    r.fehler = QStringLiteral("Die Bestätigung wurde nicht gedruckt; ohne ihre Kopie wird sie nicht ins Verzeichnis eingetragen.");
    return r;
  }
  SQLite::Database& db = dc.db();
  try {
    Transaktion t(db);
    // Rechecked inside the transaction, since another receipt may have confirmed a booking or
    // taken the number after the draft was built. Both checks run before any insert, so returning
    // here has written nothing.
    for (const Posten& p : e.posten)
      if (p.buchung)
        if (const QString nr = bestaetigtDurch(dc, p.buchung); !nr.isEmpty()) {
          r.fehler = schonBestaetigt(nr, p.beleg, p.datum);
          return r;
        }
    if (naechsteLaufnummer(dc, e.verein, e.jahr) != e.laufnummer) {
      r.fehler = QStringLiteral("Die Nummer %1 wurde inzwischen vergeben. Bitte erstellen Sie die Bestätigung neu.").arg(e.nummer);
      return r;
    }
    r.schluessel = naechsterSchluessel(db, "QELZV_ZW_BESTAETIGUNGEN");
    SQLite::Statement q(db,
                        "INSERT INTO QELZV_ZW_BESTAETIGUNGEN (SCHLUESSEL, VEREINSNUMMER, JAHR, LAUFNUMMER, NUMMER, FORMULAR, "
                        "AUSSTELLDATUM, SPENDER, SPENDER_NAME, SPENDER_ANSCHRIFT, SUMME, VON, BIS, SACHANGABEN, STORNIERT, "
                        "ERSETZT, PDF, ANGELEGT_VON, ANGELEGT_DATUM, ANGELEGT_ZEIT) "
                        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?)");
    q.bind(1, static_cast<int64_t>(r.schluessel));
    q.bind(2, s(e.verein));
    q.bind(3, e.jahr);
    q.bind(4, e.laufnummer);
    q.bind(5, s(e.nummer));
    q.bind(6, s(formularSchluessel(e.formular)));
    bindDatum(q, 7, e.ausstellung);
    q.bind(8, static_cast<int64_t>(e.spender.schluessel));
    bindText(q, 9, e.spender.name);
    bindText(q, 10, e.spender.anschrift());
    q.bind(11, static_cast<int64_t>(e.summe.roh()));
    bindDatum(q, 12, e.von);
    bindDatum(q, 13, e.bis);
    // bind(index) with no value stores NULL: SACHANGABEN only for in-kind receipts, ERSETZT only
    // for re-issues.
    if (e.formular == Formular::Sach) q.bind(14, s(sachText(e.sach)));
    else q.bind(14);
    if (e.ersetzt) q.bind(15, static_cast<int64_t>(e.ersetzt));
    else q.bind(15);
    q.bind(16, pdf.constData(), int(pdf.size()));
    bindText(q, 17, dc.StringBenutzerName);
    bindDatum(q, 18, dc.uhr().heute());
    bindText(q, 19, zeitDb(dc.uhr().jetzt()));
    q.exec();
    SQLite::Statement p(db, "INSERT INTO QELZV_ZW_POSTEN (BESTAETIGUNG, POS, BUCHUNGSSCHLUESSEL, BELEGNUMMER, "
                            "FINANZKONTONUMMER, DATUM, BETRAG, ART, VERZICHT, GUELTIG) VALUES (?,?,?,?,?,?,?,?,?,1)");
    QStringList belege;
    for (int i = 0; i < e.posten.size(); ++i) {
      const Posten& x = e.posten[i];
      // The prepared statement is reset and its bindings cleared for each row, so nothing bound
      // for an earlier amount carries over.
      p.reset();
      p.clearBindings();
      p.bind(1, static_cast<int64_t>(r.schluessel));
      p.bind(2, i + 1);
      if (x.buchung) p.bind(3, static_cast<int64_t>(x.buchung));
      else p.bind(3);
      p.bind(4, x.beleg);
      p.bind(5, x.finanzkonto);
      bindDatum(p, 6, x.datum);
      p.bind(7, static_cast<int64_t>(x.betrag.roh()));
      p.bind(8, s(artText(x.art)));
      p.bind(9, x.verzicht ? 1 : 0);
      p.exec();
      // The log lists only booked amounts; an unbooked in-kind gift has no document number to
      // name.
      if (x.buchung) belege << QString::number(x.beleg);
    }
    registerProtokoll(dc, e.verein, e.jahr, QStringLiteral("Zuwendungsbestätigung ausgestellt"),
                      {{QStringLiteral("Nummer"), e.nummer},
                       {QStringLiteral("Formular"), formularText(e.formular)},
                       {QStringLiteral("Spender"), QString::number(e.spender.nummer) + QLatin1Char(' ') + e.spender.name},
                       {QStringLiteral("Betrag"), formatBetrag(double(e.summe.roh()) / 10000.0)},
                       {QStringLiteral("Belege"), belege.join(QStringLiteral(", "))}});
    t.commit();
  } catch (const std::exception& ex) {
    r = {};
    r.fehler = QStringLiteral("Die Bestätigung konnte nicht ins Verzeichnis eingetragen werden: %1\r\rEs wurde nichts "
                              "gespeichert.")
                   .arg(QString::fromUtf8(ex.what()));
    return r;
  }
  r.nummer = e.nummer;
  return r;
}

// Refused without writing when the receipt is missing, already cancelled, has no reason, or has a
// date before issue.
QString stornieren(TForm_DataCon& dc, qint64 bestaetigung, const QString& grund, const QDate& datum) {
  const auto b = bestaetigungLesen(dc, bestaetigung);
  if (!b) return QStringLiteral("Die Bestätigung gibt es nicht.");
  if (b->storniert) return QStringLiteral("Die Bestätigung Nr. %1 ist bereits storniert.").arg(b->nummer);
  if (grund.simplified().isEmpty()) return QStringLiteral("Bitte geben Sie den Grund der Stornierung an.");
  if (!datum.isValid() || datum < b->ausstellung)
    return QStringLiteral("Das Datum der Stornierung darf nicht vor der Ausstellung (%1) liegen.").arg(formatDatum(b->ausstellung));
  SQLite::Database& db = dc.db();
  Transaktion t(db);
  SQLite::Statement q(db, "UPDATE QELZV_ZW_BESTAETIGUNGEN SET STORNIERT = 1, STORNO_DATUM = ?, STORNO_GRUND = ? WHERE SCHLUESSEL = ?");
  bindDatum(q, 1, datum);
  // The reason is stored simplified and cut to 200 characters; the log gets the full simplified
  // text.
  q.bind(2, s(grund.simplified().left(200)));
  q.bind(3, static_cast<int64_t>(bestaetigung));
  q.exec();
  // NULL instead of 0 takes the rows out of bestaetigtDurch's GUELTIG = 1 test, so their bookings
  // can be confirmed again.
  SQLite::Statement p(db, "UPDATE QELZV_ZW_POSTEN SET GUELTIG = NULL WHERE BESTAETIGUNG = ?");
  p.bind(1, static_cast<int64_t>(bestaetigung));
  p.exec();
  registerProtokoll(dc, b->verein, b->jahr, QStringLiteral("Zuwendungsbestätigung storniert"),
                    {{QStringLiteral("Nummer"), b->nummer},
                     {QStringLiteral("Spender"), b->spenderName},
                     {QStringLiteral("Betrag"), formatBetrag(double(b->summe.roh()) / 10000.0)},
                     {QStringLiteral("Datum"), formatDatum(datum)},
                     {QStringLiteral("Grund"), grund.simplified()}});
  t.commit();
  return {};
}

namespace {
// The last column is the number of the newest receipt whose ERSETZT points at this one, empty when
// none; bestaetigungAus reads the columns by position in this order.
const char* const BestaetigungSpalten =
    "SCHLUESSEL, VEREINSNUMMER, JAHR, LAUFNUMMER, NUMMER, FORMULAR, AUSSTELLDATUM, SPENDER, SPENDER_NAME, "
    "SPENDER_ANSCHRIFT, SUMME, VON, BIS, STORNIERT, STORNO_DATUM, STORNO_GRUND, "
    "(SELECT n.NUMMER FROM QELZV_ZW_BESTAETIGUNGEN n WHERE n.ERSETZT = QELZV_ZW_BESTAETIGUNGEN.SCHLUESSEL "
    "ORDER BY n.SCHLUESSEL DESC LIMIT 1)";

// Runs one extra query per receipt for its amounts, in POS order. An amount without a booking
// reads as booking 0.
Bestaetigung bestaetigungAus(TForm_DataCon& dc, SQLite::Statement& q) {
  Bestaetigung b;
  b.schluessel = q.getColumn(0).getInt64();
  b.verein = text(q.getColumn(1));
  b.jahr = q.getColumn(2).getInt();
  b.laufnummer = q.getColumn(3).getInt();
  b.nummer = text(q.getColumn(4));
  b.formular = formularAus(text(q.getColumn(5)));
  b.ausstellung = datum(q.getColumn(6));
  b.spender = q.getColumn(7).getInt64();
  b.spenderName = text(q.getColumn(8));
  b.spenderAnschrift = text(q.getColumn(9));
  b.summe = Geld::ausRoh(q.getColumn(10).getInt64());
  b.von = datum(q.getColumn(11));
  b.bis = datum(q.getColumn(12));
  b.storniert = q.getColumn(13).getInt() != 0;
  b.stornoDatum = datum(q.getColumn(14));
  b.stornoGrund = text(q.getColumn(15));
  b.ersetztDurch = text(q.getColumn(16));
  SQLite::Statement p(dc.db(), "SELECT BUCHUNGSSCHLUESSEL, BELEGNUMMER, FINANZKONTONUMMER, DATUM, BETRAG, ART, VERZICHT "
                               "FROM QELZV_ZW_POSTEN WHERE BESTAETIGUNG = ? ORDER BY POS");
  p.bind(1, static_cast<int64_t>(b.schluessel));
  while (p.executeStep()) {
    Posten x;
    x.buchung = p.getColumn(0).isNull() ? 0 : p.getColumn(0).getInt64();
    x.beleg = p.getColumn(1).getInt();
    x.finanzkonto = p.getColumn(2).getInt();
    x.datum = datum(p.getColumn(3));
    x.betrag = Geld::ausRoh(p.getColumn(4).getInt64());
    x.art = artAusText(text(p.getColumn(5)));
    x.verzicht = p.getColumn(6).getInt() != 0;
    b.posten << x;
  }
  return b;
}
}  // namespace

// Cancelled receipts are included, in running-number order.
QList<Bestaetigung> register_(TForm_DataCon& dc, const QString& verein, int jahr) {
  SQLite::Statement q(dc.db(), std::string("SELECT ") + BestaetigungSpalten +
                                   " FROM QELZV_ZW_BESTAETIGUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY LAUFNUMMER");
  q.bind(1, s(verein));
  q.bind(2, jahr);
  QList<Bestaetigung> l;
  while (q.executeStep()) l << bestaetigungAus(dc, q);
  return l;
}

std::optional<Bestaetigung> bestaetigungLesen(TForm_DataCon& dc, qint64 schluessel) {
  SQLite::Statement q(dc.db(), std::string("SELECT ") + BestaetigungSpalten + " FROM QELZV_ZW_BESTAETIGUNGEN WHERE SCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(schluessel));
  if (!q.executeStep()) return std::nullopt;
  return bestaetigungAus(dc, q);
}

QByteArray pdfLesen(TForm_DataCon& dc, qint64 bestaetigung) {
  SQLite::Statement q(dc.db(), "SELECT PDF FROM QELZV_ZW_BESTAETIGUNGEN WHERE SCHLUESSEL = ?");
  q.bind(1, static_cast<int64_t>(bestaetigung));
  if (!q.executeStep() || q.getColumn(0).isNull()) return {};
  const SQLite::Column c = q.getColumn(0);
  return QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes());
}

// Per donation account that exists in the year's chart, income is split into confirmed, excluded
// and open; confirmed also counts flagged bookings. Example: income 1000, confirmed 600, excluded
// 100 gives 300 open, which is the sum of the open bookings listed.
QList<Abstimmungszeile> abstimmung(TForm_DataCon& dc, const QString& verein, int jahr) {
  QList<Abstimmungszeile> l;
  const QList<Zuwendungsbuchung> alle = zuwendungsbuchungen(dc, verein, jahr);
  // Fees the club may not confirm are not waiting for a receipt: the law excludes them.
  const Steuerdaten steuer = steuerdatenLesen(dc, verein);
  for (const auto& [konto, art] : zuwendungskonten(dc, verein)) {
    Abstimmungszeile a;
    a.konto = konto;
    a.art = art;
    SQLite::Statement q(dc.db(), "SELECT KONTENBEZEICHNUNG FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? AND KONTONUMMER = ?");
    q.bind(1, s(verein));
    q.bind(2, jahr);
    q.bind(3, konto);
    if (!q.executeStep()) continue;  // the account does not exist in this year
    a.bezeichnung = text(q.getColumn(0)).trimmed();
    for (const Zuwendungsbuchung& z : alle) {
      if (z.konto != konto) continue;  // flagged rows of bookings no longer live carry no account
      a.einnahmen = a.einnahmen + z.betrag;
      if (z.status == Status::Bestaetigt || z.status == Status::Auffaellig) a.bestaetigt = a.bestaetigt + z.betrag;
      else if (z.status == Status::Ausgeschlossen || beitragGesperrt(art, steuer))
        a.ausgeschlossen = a.ausgeschlossen + z.betrag;
      else a.offeneBuchungen << z;
    }
    a.offen = a.einnahmen - a.bestaetigt - a.ausgeschlossen;
    // Refunds are negative bookings with the donation account as counter-account. They are listed
    // and summed on their own and not netted into the open amount.
    SQLite::Statement e(dc.db(), "SELECT SCHLUESSEL, BELEGNUMMER, DATUM, BETRAG, BEMERKUNG, FINANZKONTONUMMER FROM "
                                 "QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND GEGENKONTONUMMER = ? AND "
                                 "STORNOSCHLUESSEL IS NULL AND BETRAG < 0 ORDER BY DATUM, BELEGNUMMER, SCHLUESSEL");
    e.bind(1, s(verein));
    e.bind(2, jahr);
    e.bind(3, konto);
    while (e.executeStep()) {
      Zuwendungsbuchung z;
      z.buchung = e.getColumn(0).getInt64();
      z.beleg = e.getColumn(1).getInt();
      z.datum = datum(e.getColumn(2));
      z.betrag = Geld::ausRoh(e.getColumn(3).getInt64());
      z.bemerkung = text(e.getColumn(4)).trimmed();
      z.finanzkonto = e.getColumn(5).getInt();
      z.konto = konto;
      z.art = art;
      a.erstattungen = a.erstattungen + z.betrag;
      a.erstattungsBuchungen << z;
    }
    l << a;
  }
  return l;
}

// Compares the standing receipts with the live bookings. Each amount without a live booking,
// without any booking, or with a different value becomes one difference line.
Registerabstimmung registerabstimmung(TForm_DataCon& dc, const QString& verein, int jahr) {
  Registerabstimmung r;
  r.konten = abstimmung(dc, verein, jahr);
  QHash<qint64, Geld> lebend;  // live income bookings on the accounts reconciled
  for (const Abstimmungszeile& a : r.konten) r.bestaetigtKonten = r.bestaetigtKonten + a.bestaetigt;
  for (const Zuwendungsbuchung& z : zuwendungsbuchungen(dc, verein, jahr))
    if (z.konto != 0) lebend.insert(z.buchung, z.betrag);
  for (const Bestaetigung& b : register_(dc, verein, jahr)) {
    if (b.storniert) continue;
    r.registerSumme = r.registerSumme + b.summe;
    Geld posten;
    for (const Posten& p : b.posten) {
      posten = posten + p.betrag;
      Registerabweichung x{b.nummer, b.spenderName, p.beleg, p.datum, p.betrag, {}};
      if (!p.buchung) x.grund = QStringLiteral("Sachzuwendung ohne Buchung");
      else if (!lebend.contains(p.buchung)) x.grund = QStringLiteral("Bestätigung ohne gültige Buchung");
      else if (lebend.value(p.buchung) != p.betrag) {
        x.betrag = p.betrag - lebend.value(p.buchung);
        x.grund = QStringLiteral("Bestätigter Betrag weicht von der Buchung ab");
      } else continue;
      r.abweichungen << x;
    }
    // A receipt whose total is not the sum of its amounts (never written so by the program).
    if (posten != b.summe)
      r.abweichungen << Registerabweichung{b.nummer, b.spenderName, 0, b.ausstellung, b.summe - posten,
                                           QStringLiteral("Summe der Bestätigung weicht von ihren Zuwendungen ab")};
  }
  // The total of all difference lines, in the same terms as the lines, whether full amounts or
  // differences.
  for (const Registerabweichung& x : r.abweichungen) r.abweichend = r.abweichend + x.betrag;
  return r;
}

}  // namespace zv::zuwendungen
