#pragma once
// A club with two years, reversals and a locked booking, and what a restore must bring back
// of it; shared by the backup tests.
#include "TestUmgebung.h"
#include "accounts/Eroeffnung.h"
#include "backup/Datensicherung.h"
#include "bookings/Buchungen.h"
#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "common/Codec1252.h"

#include <array>

namespace zv::test {

inline const QString Vier = QStringLiteral("Vereine mit 4 Vereinsbereichen");
inline const QString Zwei = QStringLiteral("Andere Vereine mit 2 Vereinsbereichen");

inline Buchungseingabe eingabe(const QString& beleg, const QString& datum, const QString& betrag, const QString& konto,
                               const QString& name, std::array<QString, 4> anteile = {"100", "0", "0", "0"}) {
  return {beleg, datum, betrag, konto, name, QStringLiteral("Text ") + beleg, anteile};
}

// Club "4711" with 2024 and 2025: openings, an ordinary booking, a transfer, a locked and
// reversed booking, and change-log rows from the chart creation.
inline void vereinMitJahren(TForm_DataCon& dc, const QString& nummer = "4711", const QString& art = Vier) {
  dc.StringBenutzerName = "Kassiererin";
  VereinRegistrieren(dc, {"Landfrauen Süd & Co. e.V.", nummer, "2024", art});
  Kontoeroeffnung(dc, 100, "Kasse", 150.0);
  Kontoeroeffnung(dc, 110, "Girokonto", 1000.0);
  dc.IntegerAktFinKto = 100;
  dc.StringAktFinKtoBez = "Kasse";
  dc.StringVerarbeitungsStatus = "neu";
  BuchungSchreiben(dc, eingabe("1", "03.02.2024", "12,34", "200", "Mitgliedsbeiträge"));
  BuchungSchreiben(dc, eingabe("2", "04.02.2024", "-50,00", "110", "Girokonto", {"0", "0", "0", "0"}));
  const qint64 k = BuchungSchreiben(dc, eingabe("3", "05.02.2024", "-7,50", "600", "Kontoführung", {"50", "50", "0", "0"}));
  Daten_Festschreiben(dc);
  Buchung_Stornieren(dc, k);
  NeuesJahrAnlegen(dc, 2025, 2024, {}, true);
  dc.Finanzkontenumbuchungenkorregieren();
}

inline QList<BuchungZeile> buchungenDesJahres(TForm_DataCon& dc, int jahr, const QString& verein = "4711") {
  SQLite::Statement q(dc.db(), ("SELECT " + tabellen::buchungSpalten() +
                                " FROM QELZV_BUCHUNGEN WHERE JAHR = ? AND VEREINSNUMMER = ? ORDER BY SCHLUESSEL")
                                   .toStdString());
  q.bind(1, jahr);
  q.bind(2, verein.toStdString());
  QList<BuchungZeile> l;
  while (q.executeStep()) l << tabellen::buchungAus(q);
  return l;
}

// What a restore must bring back: everything but keys, links given by keys, and the report columns.
inline QStringList vergleichbar(const QList<BuchungZeile>& buchungen) {
  QHash<qint64, int> position;
  for (int i = 0; i < buchungen.size(); ++i) position.insert(buchungen[i].SCHLUESSEL, i);
  QStringList l;
  for (const BuchungZeile& b : buchungen)
    l << QStringList{QString::number(b.BELEGNUMMER), b.DATUM.toString(), QString::number(b.BETRAG.roh()), b.BEMERKUNG,
                     QString::number(b.FINANZKONTONUMMER), b.FINANZKONTO_BEZEICHNUNG,
                     QString::number(b.GEGENKONTONUMMER), b.GEGENKONTOBEZEICHNUNG,
                     QString::number(b.I_ANTEIL) + "/" + QString::number(b.W_ANTEIL) + "/" + QString::number(b.Z_ANTEIL) +
                         "/" + QString::number(b.V_ANTEIL),
                     QString::number(b.I_BETRAG.roh()) + "/" + QString::number(b.W_BETRAG.roh()) + "/" +
                         QString::number(b.Z_BETRAG.roh()) + "/" + QString::number(b.V_BETRAG.roh()),
                     b.FINGEGENKTO && *b.FINGEGENKTO > 0 ? QString::number(position.value(*b.FINGEGENKTO, -1)) : "0",
                     b.ANGELEGT_VON, b.ANGELEGT_DATUM.toString(), b.ANGELEGT_ZEIT.toString("hh:mm"), b.GEAENDERT_VON,
                     b.GEAENDERT_DATUM.toString(), b.FESTGESCHRIEBEN_VON, b.FESTGESCHRIEBEN_DATUM.toString(),
                     b.STORNOSCHLUESSEL ? QString::number(position.value(*b.STORNOSCHLUESSEL, -1)) : "-"}
                 .join("|");
  return l;
}

// The role of every row of a reversal pair, told by content: "archiviert" for the row that
// points at itself, "Storno von <row>" for the one that points at another.
inline QStringList stornorollen(const QList<BuchungZeile>& buchungen) {
  QHash<qint64, const BuchungZeile*> nachSchluessel;
  for (const BuchungZeile& b : buchungen) nachSchluessel.insert(b.SCHLUESSEL, &b);
  auto inhalt = [](const BuchungZeile& b) {
    return QStringLiteral("%1/%2/%3").arg(b.BELEGNUMMER).arg(b.FINANZKONTONUMMER).arg(b.BETRAG.roh());
  };
  QStringList l;
  for (const BuchungZeile& b : buchungen) {
    if (!b.STORNOSCHLUESSEL) continue;
    const BuchungZeile* ziel = nachSchluessel.value(*b.STORNOSCHLUESSEL);
    l << inhalt(b) + (ziel == &b ? QStringLiteral(" archiviert")
                                 : QStringLiteral(" Storno von ") + (ziel ? inhalt(*ziel) : QStringLiteral("?")));
  }
  l.sort();
  return l;
}

inline QStringList zeilenDerDatei(const QString& pfad) { return readLines1252(pfad).lines; }

inline sicherung::Zufall fest() {
  return [] { return 0; };
}

}  // namespace zv::test
