#pragma once
// The data of the year-end pack that is not a report of its own: the cover (club, fiscal
// year, number of bookings, fingerprint, contents) and the signature page, as in-memory
// datasets with their embedded templates. Laying the pack out is done by the reports side.
#include "reports/Datenquelle.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <memory>

namespace SQLite {
class Database;
}

namespace zv::jahresabschluss {

// The name of the pack on the command line.
inline const QString MappeName = QStringLiteral("Jahresabschluss-Mappe");
inline const QString DeckblattDatensatz = QStringLiteral("Deckblatt");
inline const QString InhaltDatensatz = QStringLiteral("Inhalt");

struct Deckblatt {
  QString vereinsname, vereinsnummer, steuernummer;
  int jahr = 0;
  QDate beginn, ende;        // the fiscal year
  int buchungen = 0;         // live rows of the year (archived rows and reversals left out)
  QString fingerabdruck;     // Fingerabdruck::text()
  QString belege;            // belege::Belegstand::text(): number of receipts and one hash over them
};

Deckblatt deckblatt(SQLite::Database& db, const QString& verein, int jahr);

// "Jahresabschluss_4711_2024.pdf"; the club number comes from data and is kept to
// characters that cannot leave the folder.
QString mappeDateiname(const QString& verein, int jahr);

// VEREINSNAME, VEREINSNUMMER, STEUERNUMMER, JAHR, BEGINN, ENDE, BUCHUNGEN, FINGERABDRUCK, BELEGE
const QStringList& deckblattFelder();
std::unique_ptr<berichte::TabellenQuelle> deckblattQuelle(const Deckblatt& d);

struct Inhaltseintrag {
  QString titel;
  int seite = 0;  // 1-based page of the pack
};
// NR, TITEL, SEITE
const QStringList& inhaltFelder();
std::unique_ptr<berichte::TabellenQuelle> inhaltQuelle(const QList<Inhaltseintrag>& eintraege);

// The cover: datasets "Deckblatt" (one row) and "Inhalt" (the contents).
QByteArray deckblattVorlage();
// The closing page with the auditors' note and the signature lines: dataset "Deckblatt".
QByteArray unterschriftVorlage();

}  // namespace zv::jahresabschluss
