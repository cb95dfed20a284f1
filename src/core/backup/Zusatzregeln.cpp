/*
 * Describes, as a table of lists and their typed columns, what the extra backup file may hold, and
 * checks a parsed file against that table before it is used. alleListen builds the table once,
 * listen() hands it out and liste() finds one list by name. wertFehler judges one JSON value
 * against one column and returns an empty string when the value passes, or a short German reason
 * when it fails. werteFehler goes through the "vereinsdaten" object and each year object and
 * applies wertFehler to every field. It also rejects duplicate keys in four lists and checks that
 * reserve entries and confirmation items point at keys present in the file.
 */
#include "backup/Zusatzregeln.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QTime>
#include <cmath>

namespace zv::zusatzdatei {

namespace {

// Keys and references use this as their bound so that each accepted value converts from the JSON
// double to qint64 without rounding: 2^53 = 9007199254740992.
constexpr qint64 GanzMax = qint64(1) << 53;  // every whole number a JSON double holds exactly
// Amounts are stored in ten-thousandths (as a booking's amount); what its column holds.
constexpr qint64 CentMax = 99999999999900;
// Limit in bytes for a decoded PDF copy: 20 × 1024 × 1024 = 20971520.
constexpr qint64 PdfMax = qint64(20) * 1024 * 1024;

// Text columns keep min at 0 and use max as the length limit that wertFehler compares with
// QString::size().
Spalte text(const char* n, qint64 laenge, bool pflicht = false) { return {QString::fromLatin1(n), Wertart::Text, 0, laenge, pflicht}; }
Spalte ganz(const char* n, qint64 min, qint64 max, bool pflicht = false) { return {QString::fromLatin1(n), Wertart::Ganz, min, max, pflicht}; }
// Money columns all share CentMax as their upper bound, and callers pick the lower bound: -CentMax
// for signed amounts, 0 for sums.
Spalte cent(const char* n, qint64 min, bool pflicht = false) { return {QString::fromLatin1(n), Wertart::Cent, min, CentMax, pflicht}; }
Spalte konto(const char* n, bool pflicht = false) { return {QString::fromLatin1(n), Wertart::Konto, 1, 99999999, pflicht}; }
Spalte datum(const char* n, bool pflicht = false) { return {QString::fromLatin1(n), Wertart::Datum, 0, 0, pflicht}; }
Spalte zeit(const char* n) { return {QString::fromLatin1(n), Wertart::Zeit, 0, 0, false}; }
// Keys are required by default and start at 1. Any list that werteFehler checks for duplicate keys
// must have one of these as its first column, because the key is read from spalten.first().
Spalte schluessel(const char* n, bool pflicht = true) { return ganz(n, 1, GanzMax, pflicht); }
Spalte verweis(const char* n) { return ganz(n, -GanzMax, GanzMax); }  // a booking's key; negative once it is gone
Spalte abdruck() { return text("_buchung", 200); }
Spalte jahr() { return ganz("JAHR", 1900, 2999); }
// Creator name, date and time are appended to several lists, and none of the three is required.
QList<Spalte> angelegt() { return {text("ANGELEGT_VON", 50), datum("ANGELEGT_DATUM"), zeit("ANGELEGT_ZEIT")}; }
// Four percentage columns, each from 0 to 100. Their sum is not checked here.
QList<Spalte> anteile() {
  return {ganz("I_ANTEIL", 0, 100), ganz("W_ANTEIL", 0, 100), ganz("Z_ANTEIL", 0, 100), ganz("V_ANTEIL", 0, 100)};
}

// The budget's versions, lines and sub-lines of a year (src/core/haushalt).
void haushaltslisten(QList<Liste>& l) {
  // All three budget lists share this column, so each row names its version as a number from 1 to
  // 9999.
  const Spalte version = ganz("VERSION", 1, 9999, true);
  // Every budget list has its per-year flag set, so werteFehler checks these lists inside each
  // year object.
  l << Liste{QStringLiteral("haushaltsplaene"), QStringLiteral("QELZV_HH_PLAN"), QStringLiteral("die Haushaltspläne"), true,
             QList<Spalte>{version, text("STATUS", 20, true), datum("BESCHLUSS_DATUM"), text("BESCHLOSSEN_DURCH", 30),
                           datum("NACHTRAG_DATUM"), text("NACHTRAG_GRUND", 200)} +
                 angelegt()};
  l << Liste{QStringLiteral("haushaltszeilen"), QStringLiteral("QELZV_HH_ZEILEN"), QStringLiteral("die Zeilen der Haushaltspläne"),
             true,
             QList<Spalte>{version, konto("KONTONUMMER", true), cent("BETRAG", -CentMax, true)} + anteile() +
                 QList<Spalte>{cent("I_BETRAG", -CentMax, true), cent("W_BETRAG", -CentMax, true),
                               cent("Z_BETRAG", -CentMax, true), cent("V_BETRAG", -CentMax, true)}};
  l << Liste{QStringLiteral("haushaltsunterzeilen"), QStringLiteral("QELZV_HH_UNTERZEILEN"),
             QStringLiteral("die Unterpositionen der Haushaltspläne"), true,
             {version, konto("KONTONUMMER", true), ganz("POS", 1, 999999, true), text("TEXT", 60),
              cent("BETRAG", -CentMax, true)}};
}

// The order of this table is the order in which werteFehler visits the lists that are not per
// year. The per-year lists are visited through an explicit name list, so a new per-year list also
// needs its name added there.
QList<Liste> alleListen() {
  QList<Liste> l;
  // This list has no key column, and each of its columns is optional.
  l << Liste{QStringLiteral("steuerdaten"), QStringLiteral("QELZV_ZW_STEUERDATEN"), QStringLiteral("die Steuerdaten"), false,
             {text("NAME", 70), text("STRASSE", 50), text("PLZ", 10), text("ORT", 50), text("FINANZAMT", 50),
              ganz("BESCHEIDART", 0, 2), ganz("ANLAGE_KST", 0, 1), datum("BESCHEID_DATUM"), text("VERANLAGUNGSZEITRAUM", 30),
              text("ZWECKE", 400), ganz("BEITRAEGE", 0, 1), text("UNTERSCHRIFT_ORT", 50), ganz("MASCHINELL", 0, 1),
              text("GEAENDERT_VON", 50), datum("GEAENDERT_DATUM"), zeit("GEAENDERT_ZEIT"), text("ZWECK_NUMMERN", 100),
              ganz("FREIZEITKULTUR", 0, 1), text("ZWECKE_SATZUNG", 400)}};
  l << Liste{QStringLiteral("spender"), QStringLiteral("QELZV_ZW_SPENDER"), QStringLiteral("die Spender"), false,
             QList<Spalte>{schluessel("SCHLUESSEL"), ganz("NUMMER", 1, 999999999, true), text("NAME", 70, true),
                           text("STRASSE", 50), text("PLZ", 10), text("ORT", 50), text("LAND", 50), text("IBAN", 34)} +
                 angelegt()};
  l << Liste{QStringLiteral("konten"), QStringLiteral("QELZV_ZW_KONTEN"), QStringLiteral("die Zuwendungskonten"), false,
             {konto("KONTONUMMER", true), text("ART", 20, true)}};
  l << Liste{QStringLiteral("importregeln"), QStringLiteral("QELZV_IMPORT_REGELN"), QStringLiteral("die Importregeln"), false,
             QList<Spalte>{schluessel("SCHLUESSEL"), text("STICHWORT", 50, true), konto("GEGENKONTONUMMER", true)} + anteile() +
                 angelegt()};
  l << Liste{QStringLiteral("importkonten"), QStringLiteral("QELZV_IMPORT_KONTEN"), QStringLiteral("die IBAN-Verknüpfungen"),
             false, {konto("FINANZKONTONUMMER", true), text("IBAN", 34), text("CSV_ZUORDNUNG", 200)}};
  l << Liste{QStringLiteral("importcsv"), QStringLiteral("QELZV_IMPORT_CSV"), QStringLiteral("die CSV-Zuordnungen"), false,
             {text("KOPF", 64, true), text("CSV_ZUORDNUNG", 200)}};
  // WERT must be a whole-cent amount that is not negative.
  l << Liste{QStringLiteral("steuergrenzen"), QStringLiteral("QELZV_ST_GRENZEN"), QStringLiteral("die korrigierten Steuergrenzen"),
             false,
             {text("GRENZE", 10, true), ganz("JAHR", 1900, 2999, true), cent("WERT", 0, true), text("NOTIZ", 200, true),
              text("GEAENDERT_VON", 50), datum("GEAENDERT_DATUM")}};
  l << Liste{QStringLiteral("steuerkonten"), QStringLiteral("QELZV_ST_KONTEN"), QStringLiteral("die markierten Konten"), false,
             {konto("KONTONUMMER", true), text("ART", 10, true)}};
  // The SCHLUESSEL values of this list form the set that the RUECKLAGE of each reserve entry must
  // name.
  l << Liste{QStringLiteral("ruecklagen"), QStringLiteral("QELZV_ST_RUECKLAGEN"), QStringLiteral("die Rücklagen"), false,
             QList<Spalte>{schluessel("SCHLUESSEL"), ganz("NUMMER", 1, 999999999, true), text("BEZEICHNUNG", 60, true),
                           ganz("ART", 1, 4, true), text("ZWECK", 200)} +
                 angelegt()};
  // BETRAG starts at 100 ten-thousandths, which is at least one cent.
  l << Liste{QStringLiteral("mittelvortrag"), QStringLiteral("QELZV_ST_MITTELVORTRAG"), QStringLiteral("den Mittelvortrag"), false,
             {ganz("JAHR", 1900, 2999, true), ganz("HERKUNFTSJAHR", 1900, 2999, true), cent("BETRAG", 100, true)}};
  // When STORNO_VON is given, it must equal the SCHLUESSEL of an entry of the same year.
  l << Liste{QStringLiteral("ruecklagenbewegungen"), QStringLiteral("QELZV_ST_BEWEGUNGEN"),
             QStringLiteral("die Einträge der Rücklagen"), true,
             QList<Spalte>{schluessel("SCHLUESSEL"), jahr(), schluessel("RUECKLAGE"), datum("DATUM", true),
                           cent("BETRAG", -CentMax, true), text("TEXT", 200), text("PLAN", 200), text("ZEITRAUM", 60),
                           ganz("STORNIERT", 0, 1, true), ganz("STORNO_VON", 1, GanzMax), text("FESTGESCHRIEBEN_VON", 50),
                           datum("FESTGESCHRIEBEN_DATUM")} +
                 angelegt()};
  // Every column in this list is optional, so a row may even be an empty object.
  l << Liste{QStringLiteral("zuordnungen"), QStringLiteral("QELZV_ZW_ZUORDNUNG"), QStringLiteral("die Spenderzuordnungen"), true,
             {verweis("BUCHUNGSSCHLUESSEL"), jahr(), ganz("SPENDER", 1, GanzMax), text("AUSSCHLUSSGRUND", 100), text("HERKUNFT", 20),
              abdruck()}};
  // The PDF column is written out directly because no helper builds Wertart::Pdf. Its max is
  // PdfMax bytes of decoded data.
  l << Liste{QStringLiteral("bestaetigungen"), QStringLiteral("QELZV_ZW_BESTAETIGUNGEN"),
             QStringLiteral("das Verzeichnis der Bestätigungen"), true,
             QList<Spalte>{schluessel("SCHLUESSEL"), jahr(), ganz("LAUFNUMMER", 1, 999999, true), text("NUMMER", 20, true),
                           text("FORMULAR", 20, true), datum("AUSSTELLDATUM", true), ganz("SPENDER", 1, GanzMax),
                           text("SPENDER_NAME", 70), text("SPENDER_ANSCHRIFT", 300), cent("SUMME", 0, true), datum("VON"),
                           datum("BIS"), text("SACHANGABEN", 1000), ganz("STORNIERT", 0, 1, true), datum("STORNO_DATUM"),
                           text("STORNO_GRUND", 200), ganz("ERSETZT", 1, GanzMax),
                           {QStringLiteral("PDF"), Wertart::Pdf, 0, PdfMax, false}} +
                 angelegt()};
  // BESTAETIGUNG must match the SCHLUESSEL of a confirmation in the same year, and GUELTIG accepts
  // only 1 or no value. FINANZKONTONUMMER uses ganz rather than konto, so it is never compared
  // with the known accounts.
  l << Liste{QStringLiteral("posten"), QStringLiteral("QELZV_ZW_POSTEN"), QStringLiteral("die Beträge der Bestätigungen"), true,
             {schluessel("BESTAETIGUNG"), ganz("POS", 0, 999999, true), verweis("BUCHUNGSSCHLUESSEL"),
              ganz("BELEGNUMMER", -2147483648LL, 2147483647LL), ganz("FINANZKONTONUMMER", 0, 99999999), datum("DATUM"),
              cent("BETRAG", -CentMax, true), text("ART", 20), ganz("VERZICHT", 0, 1), ganz("GUELTIG", 1, 1), abdruck()}};
  // Here too FINANZKONTONUMMER is a ganz column and is not looked up among the known accounts.
  // HASH is required and BETRAG is not.
  l << Liste{QStringLiteral("importzeilen"), QStringLiteral("QELZV_IMPORT_ZEILEN"), QStringLiteral("die importierten Umsätze"),
             true,
             QList<Spalte>{schluessel("SCHLUESSEL"), jahr(), ganz("FINANZKONTONUMMER", 1, 99999999, true), text("DATEI", 260),
                           text("REFERENZ", 70), text("HASH", 64, true), verweis("BUCHUNGSSCHLUESSEL"), datum("DATUM"),
                           cent("BETRAG", -CentMax), text("IBAN", 34), text("NAME", 140), ganz("GEGENKONTONUMMER", 0, 99999999)} +
                 anteile() + angelegt() + QList<Spalte>{abdruck()}};
  haushaltslisten(l);
  return l;
}

// Accepts only JSON numbers that are finite, have no fraction and lie within [min, max], so a
// string such as "5" fails. For the range 0..100, 12.0 passes and 12.5 fails.
bool ganzzahl(const QJsonValue& v, qint64 min, qint64 max) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  return std::isfinite(d) && d == std::floor(d) && d >= double(min) && d <= double(max);
}

// Returns true for ASCII digits only. An empty view also returns true, so callers fix the length
// before calling this.
bool ziffern(QStringView t) {
  for (QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Checks the form of base64 without decoding it. The length must be a multiple of 4, the
// characters must come from A–Z, a–z, 0–9, + and /, and = may appear only in the last two places.
// An empty string passes.
bool base64(const QString& t) {
  if (t.size() % 4 != 0) return false;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                    (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('/') ||
                    (c == QLatin1Char('=') && i >= t.size() - 2);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Built on the first call and shared afterwards. C++ initialises a static local only once, even
// when callers run at the same time.
const QList<Liste>& listen() {
  static const QList<Liste> l = alleListen();
  return l;
}

// Searches the table by name one list at a time. The name must be one that alleListen creates,
// because running past the end is marked unreachable.
const Liste& liste(const QString& name) {
  for (const Liste& l : listen())
    if (l.name == name) return l;
  Q_UNREACHABLE();
}

// Null and absent values are treated alike. They are an error only for a required column and are
// otherwise accepted without looking at their type.
QString wertFehler(const Spalte& s, const QJsonValue& v) {
  if (v.isNull() || v.isUndefined()) return s.pflicht ? QStringLiteral("fehlt") : QString();
  switch (s.art) {
    case Wertart::Text:
      if (!v.isString()) return QStringLiteral("ist kein Text");
      // The length counts UTF-16 code units, so a character outside the BMP counts as two.
      if (v.toString().size() > s.max) return QStringLiteral("ist länger als %1 Zeichen").arg(s.max);
      return {};
    case Wertart::Ganz:
    case Wertart::Konto:
      // Konto columns get only this range check here, and werteFehler adds the lookup among the
      // known accounts.
      return ganzzahl(v, s.min, s.max) ? QString() : QStringLiteral("ist keine ganze Zahl von %1 bis %2").arg(s.min).arg(s.max);
    case Wertart::Cent:
      // Amounts are stored in ten-thousandths, so only multiples of 100 are whole cents: 12300
      // (1.23) passes and 12345 fails. The cast is exact because ganzzahl has already confirmed a
      // whole number within range.
      return ganzzahl(v, s.min, s.max) && qint64(v.toDouble()) % 100 == 0 ? QString()
                                                                          : QStringLiteral("ist kein Betrag in ganzen Cent");
    case Wertart::Datum: {
      const QString t = v.toString();
      // The value must have the exact YYYY-MM-DD shape with ASCII digits. The size test runs first
      // so that the indexing stays inside the string, and a non-string gives an empty t that fails
      // it. QDate then rejects dates such as 2023-02-30.
      const bool form = v.isString() && t.size() == 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-') &&
                        ziffern(QStringView(t).first(4)) && ziffern(QStringView(t).sliced(5, 2)) && ziffern(QStringView(t).sliced(8));
      return form && QDate::fromString(t, Qt::ISODate).isValid() ? QString() : QStringLiteral("ist kein gültiges Datum");
    }
    case Wertart::Zeit: {
      const QString t = v.toString();
      // Accepts HH:mm or HH:mm:ss, and checks the seconds only in the eight-character form. QTime
      // then rejects values such as 24:00 or 12:60.
      const bool form = v.isString() && (t.size() == 5 || t.size() == 8) && t[2] == QLatin1Char(':') &&
                        ziffern(QStringView(t).first(2)) && ziffern(QStringView(t).sliced(3, 2)) &&
                        (t.size() == 5 || (t[5] == QLatin1Char(':') && ziffern(QStringView(t).sliced(6))));
      return form && QTime::fromString(t, t.size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss")).isValid()
                 ? QString()
                 : QStringLiteral("ist keine gültige Uhrzeit");
    }
    case Wertart::Pdf: {
      // For a value that is not an object, toObject() returns an empty object, so b is undefined
      // and the test below fails.
      const QJsonValue b = v.toObject().value(QStringLiteral("b64"));
      if (!v.isObject() || !b.isString() || !base64(b.toString())) return QStringLiteral("ist keine gültige Kopie");
      // The decoded size is estimated as length / 4 × 3, without taking off padding, so the
      // estimate can be up to 2 bytes too high. For example, 27962028 characters give 20971521,
      // which is more than 20971520, so the value is rejected. The message shows the limit as max
      // / 1 MiB = 20.
      if (b.toString().size() / 4 * 3 > s.max) return QStringLiteral("ist größer als %1 MB").arg(s.max / (1024 * 1024));
      return {};
    }
  }
  // Reached only for an art that the switch does not handle, and such a value is accepted.
  return {};
}

// Returns the first problem as a German sentence, or an empty string when all the content passes.
// When konten is empty, account columns get only their range check.
QString werteFehler(const QJsonObject& inhalt, const QSet<qint64>& konten) {
  const QJsonObject verein = inhalt.value(QStringLiteral("vereinsdaten")).toObject();
  const QJsonObject jahre = inhalt.value(QStringLiteral("jahre")).toObject();
  // An absent or null value is allowed. Any other value must be a string no longer than
  // SteuernummerLaenge.
  if (const QJsonValue n = verein.value(SteuernummerFeld); !n.isUndefined() && !n.isNull() &&
                                                           (!n.isString() || n.toString().size() > SteuernummerLaenge))
    return QStringLiteral("Die Steuernummer darin ist ungültig.");
  // These keys are collected across the whole file. spender is used only to find duplicates, while
  // ruecklagen is also used for the reserve-entry cross-check in each year.
  QSet<qint64> spender, ruecklagen;
  // An absent list counts as empty, but any other value that is not an array, including null,
  // counts as damage. wo adds the year to the messages. When schluessel is given, the first-column
  // value of each row must not already be in the set.
  auto pruefe = [&](const Liste& l, const QJsonValue& wert, const QString& wo, QSet<qint64>* schluessel) -> QString {
    if (!wert.isUndefined() && !wert.isArray()) return QStringLiteral("Sie ist beschädigt (%1%2).").arg(l.titel, wo);
    const QJsonArray zeilen = wert.toArray();
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
      if (!zeilen[i].isObject()) return QStringLiteral("Sie ist beschädigt (%1%2).").arg(l.titel, wo);
      const QJsonObject z = zeilen[i].toObject();
      for (const Spalte& s : l.spalten) {
        const QJsonValue v = z.value(s.name);
        QString warum = wertFehler(s, v);
        // Runs only after the value has passed wertFehler, so v is a whole number. An optional
        // account that is absent skips the lookup because isDouble() is false.
        if (warum.isEmpty() && s.art == Wertart::Konto && v.isDouble() && !konten.isEmpty() &&
            !konten.contains(qint64(v.toDouble())))
          warum = QStringLiteral("nennt ein Konto, das der Kontenplan nicht kennt");
        // Entry numbers in the message start at 1.
        if (!warum.isEmpty())
          return QStringLiteral("Sie enthält einen ungültigen Wert: In %1%2, Eintrag %3, %4 das Feld „%5“.")
              .arg(l.titel, wo)
              .arg(i + 1)
              .arg(warum, s.name);
      }
      if (schluessel) {
        // Every list that is given a set has a required key column first, and that column was
        // validated above, so this conversion is exact.
        const qint64 k = qint64(z.value(l.spalten.first().name).toDouble());
        if (schluessel->contains(k))
          return QStringLiteral("Sie ist beschädigt (%1%2: Eintrag %3 doppelt).").arg(l.titel, wo).arg(i + 1);
        schluessel->insert(k);
      }
    }
    return {};
  };
  // Lists without the per-year flag sit directly in "vereinsdaten" under their name. ruecklagen
  // must be filled here before the year loop reads it.
  for (const Liste& l : listen()) {
    if (l.jeJahr) continue;
    QSet<qint64>* schluessel = l.name == QLatin1String("spender") ? &spender : l.name == QLatin1String("ruecklagen") ? &ruecklagen : nullptr;
    if (const QString f = pruefe(l, verein.value(l.name), QString(), schluessel);
        !f.isEmpty())
      return f;
  }
  for (auto it = jahre.begin(); it != jahre.end(); ++it) {
    bool zahl = false;
    const int j = it.key().toInt(&zahl);
    // Each key of "jahre" must parse as a year from 1900 to 2999, and its value must be an object.
    if (!zahl || j < 1900 || j > 2999 || !it.value().isObject()) return QStringLiteral("Sie ist beschädigt (Jahr „%1“).").arg(it.key());
    const QJsonObject jd = it.value().toObject();
    const QString wo = QStringLiteral(" des Jahres %1").arg(j);
    // These sets are reset for each year, so confirmation keys and reserve-entry keys only need to
    // be unique within one year.
    QSet<qint64> bestaetigungen;
    QSet<qint64> bewegungen;
    // These eight names are exactly the lists that alleListen marks as per year.
    for (const QString& name : {QStringLiteral("bestaetigungen"), QStringLiteral("zuordnungen"), QStringLiteral("posten"),
                                QStringLiteral("importzeilen"), QStringLiteral("haushaltsplaene"),
                                QStringLiteral("haushaltszeilen"), QStringLiteral("haushaltsunterzeilen"),
                                QStringLiteral("ruecklagenbewegungen")}) {
      const Liste& l = liste(name);
      QSet<qint64>* schluessel = name == QLatin1String("bestaetigungen")         ? &bestaetigungen
                                 : name == QLatin1String("ruecklagenbewegungen") ? &bewegungen
                                                                                 : nullptr;
      if (const QString f = pruefe(l, jd.value(name), wo, schluessel); !f.isEmpty()) return f;
    }
    // A reserve entry names a reserve of the file, and a reversal an entry of its year.
    const QJsonArray eintraege = jd.value(QStringLiteral("ruecklagenbewegungen")).toArray();
    for (qsizetype i = 0; i < eintraege.size(); ++i) {
      const QJsonObject e = eintraege[i].toObject();
      const QJsonValue storno = e.value(QStringLiteral("STORNO_VON"));
      if (!ruecklagen.contains(qint64(e.value(QStringLiteral("RUECKLAGE")).toDouble())) ||
          (storno.isDouble() && !bewegungen.contains(qint64(storno.toDouble()))))
        return QStringLiteral("Sie ist beschädigt (%1%2, Eintrag %3 gehört zu keiner Rücklage der Datei).")
            .arg(liste(QStringLiteral("ruecklagenbewegungen")).titel, wo)
            .arg(i + 1);
    }
    // Each item must name a confirmation of the same year. Because the check uses the finished
    // set, the order of the rows does not matter.
    const QJsonArray posten = jd.value(QStringLiteral("posten")).toArray();
    for (qsizetype i = 0; i < posten.size(); ++i)
      if (!bestaetigungen.contains(qint64(posten[i].toObject().value(QStringLiteral("BESTAETIGUNG")).toDouble())))
        return QStringLiteral("Sie ist beschädigt (%1%2, Eintrag %3 gehört zu keiner Bestätigung der Datei).")
            .arg(liste(QStringLiteral("posten")).titel, wo)
            .arg(i + 1);
  }
  return {};
}

}  // namespace zv::zusatzdatei
