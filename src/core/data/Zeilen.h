/*
 * Plain value rows, one struct per table, with fields named after the table's columns. The data
 * module draws their keys and stamps their creators through neueBuchung, neueKontenplanZeile and
 * its key counters, and KontenplanAenderung carries KontoZeile rows to KontenplanAnwenden. Each
 * struct has a defaulted equality that compares every member, so two rows are equal only when
 * every column matches. Because empty text stands for NULL, a NULL text column and an empty one
 * compare alike.
 */
#pragma once
// Typed rows of the five tables. Empty text and invalid dates are NULL in the database.
#include "common/Geld.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace zv {

struct VereinZeile {
  QString VEREINSNUMMER, VERSION, VERSION_RES, GELADEN;
  int AKT_JAHR = 0, AKT_VEVOV = 0;
  QString AKT_SORT;
  QString AN_VORNAME, AN_NACHNAME, AN_STRASSE, AN_ORT, AN_EMAIL, AN_PLZ, AN_TEL, AN_MOBIL, STEUERNUMMER;
  QString ANGELEGT_VON, GEAENDERT_VON;
  QDate ANGELEGT_DATUM, GEAENDERT_DATUM;
  QTime ANGELEGT_ZEIT, GEAENDERT_ZEIT;
  QString DEFCHAR1, DEFCHAR2, DEFCHAR3, DEFCHAR4, DEFCHAR5;
  float DEFFLOAT1 = 0, DEFFLOAT2 = 0, DEFFLOAT3 = 0, DEFFLOAT4 = 0, DEFFLOAT5 = 0;
  QDate DEFFDATE1, DEFFDATE2, DEFFDATE3;
  int DEFINTEGER1 = 0, DEFINTEGER2 = 0, DEFINTEGER3 = 0;
  QString VEREINSNAME;

  bool operator==(const VereinZeile&) const = default;
};

struct VorlageZeile {
  // Drawn with naechsterVorlageSchluessel, which hands out the counter and then increments it: a
  // counter at 41 gives this row 41 and leaves 42 for the next.
  qint64 SCHLUESSEL = 0;
  QString VEREINSART;
  int ANZAHL_VEREINSBERICHE = 0;
  int KONTONUMMER = 0;
  QString KONTENBEZEICHNUNG, VEREINSBEREICH_LANG, VEREINSBEREICH_KURZ;

  bool operator==(const VorlageZeile&) const = default;
};

// For a Geloescht change only SCHLUESSEL decides which row goes. ANZAHL_BEREICHE is text here, as
// kontoUebernehmen takes it, while VorlageZeile keeps its count as int.
struct KontoZeile {
  qint64 SCHLUESSEL = 0;
  QString VEREINSNUMMER;
  int JAHR = 0;
  int KONTONUMMER = 0;
  QString KONTENBEZEICHNUNG, VEREINSBEREICH_LANG, VEREINSBEREICH_KURZ, ANZAHL_BEREICHE, STATUS;
  QString ANGELEGT_VON;
  QDate ANGELEGT_DATUM;
  QTime ANGELEGT_ZEIT;
  QString GEAENDERT_VON;  // the fiscal year's first month, not a user
  QDate GEAENDERT_DATUM;
  QTime GEAENDERT_ZEIT;

  bool operator==(const KontoZeile&) const = default;
};

struct BuchungZeile {
  qint64 SCHLUESSEL = 0;
  int JAHR = 0;
  QString VEREINSNUMMER;
  int BELEGNUMMER = 0;
  QDate DATUM;
  QString BEMERKUNG;  // padded with blanks to 30 when written
  int FINANZKONTONUMMER = 0;
  QString FINANZKONTO_BEZEICHNUNG;
  int GEGENKONTONUMMER = 0;
  QString GEGENKONTOBEZEICHNUNG;
  float I_ANTEIL = 0, W_ANTEIL = 0, Z_ANTEIL = 0, V_ANTEIL = 0;
  std::optional<qint64> FINGEGENKTO;
  QString ANGELEGT_VON;
  QDate ANGELEGT_DATUM;
  QTime ANGELEGT_ZEIT;
  QString GEAENDERT_VON;
  QDate GEAENDERT_DATUM;
  QTime GEAENDERT_ZEIT;
  QString FESTGESCHRIEBEN_VON;
  QDate FESTGESCHRIEBEN_DATUM;
  QTime FESTGESCHRIEBEN_ZEIT;
  std::optional<qint64> STORNOSCHLUESSEL;
  Geld VERSION;
  Geld BETRAG, BETRAG_EINNAHMEN, BETRAG_AUSGABEN;
  Geld I_BETRAG, I_BETRAG_EINNAHMEN, I_BETRAG_AUSGABEN;
  Geld V_BETRAG, V_BETRAG_EINNAHMEN, V_BETRAG_AUSGABEN;
  Geld W_BETRAG, W_BETRAG_EINNAHMEN, W_BETRAG_AUSGABEN;
  Geld Z_BETRAG, Z_BETRAG_EINNAHMEN, Z_BETRAG_AUSGABEN;
  Geld TOT_LINE, TOT_TOTAL, BETRAG_UMBUCHUNG, BETRAG_EROEFFNUNG, BETRAG_ZUWACHS;

  bool operator==(const BuchungZeile&) const = default;
  // Only the name decides: a row with FESTGESCHRIEBEN_DATUM set but an empty FESTGESCHRIEBEN_VON
  // still counts as open.
  bool istFestgeschrieben() const { return !FESTGESCHRIEBEN_VON.isEmpty(); }
};

struct AuditZeile {
  // Drawn with naechsterAuditSchluessel, which also returns the counter before incrementing it.
  qint64 SCHLUESSEL = 0;
  QString TABELLENNAME, STATUS, VEREINNUMMER;
  int JAHR = 0;
  QString FELDNAME1, FELDNAME2, FELDNAME3, FELDNAME4, FELDNAME5, FELDNAME6;
  QString FELDINHALT1, FELDINHALT2, FELDINHALT3, FELDINHALT4, FELDINHALT5;
  QString ANGELEGT_VON;
  QDate ANGELEGT_DATUM;
  QTime ANGELEGT_UM;

  bool operator==(const AuditZeile&) const = default;
};

}  // namespace zv

// A booking row moves as plain bytes: lists of thousands shift and grow by memmove.
Q_DECLARE_TYPEINFO(zv::BuchungZeile, Q_RELOCATABLE_TYPE);
