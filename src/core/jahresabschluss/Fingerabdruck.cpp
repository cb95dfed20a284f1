#include "jahresabschluss/Fingerabdruck.h"

#include "backup/Sicherungsformat.h"
#include "common/Formate.h"
#include "data/Tabellen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sodium.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <stdexcept>

namespace zv::jahresabschluss {
namespace {

// Each field as "<length>:<text>" so that no text can shift the field bounds.
void feld(QByteArray& aus, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  aus += QByteArray::number(utf8.size());
  aus += ':';
  aus += utf8;
}

}  // namespace

QString Fingerabdruck::text() const {
  return QStringLiteral("%1 %2, Summe %3, Prüfwert %4")
      .arg(anzahl)
      .arg(anzahl == 1 ? QStringLiteral("Buchung") : QStringLiteral("Buchungen"), formatWaehrung(summe.toDouble()),
           pruefwert);
}

namespace {

QList<BuchungZeile> zeilenDesJahres(SQLite::Database& db, const QString& verein, int jahr) {
  SQLite::Statement q(db, ("SELECT " + tabellen::buchungSpalten() +
                           QStringLiteral(" FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? ORDER BY SCHLUESSEL"))
                              .toStdString());
  q.bind(1, verein.toStdString());
  q.bind(2, jahr);
  QList<BuchungZeile> zeilen;
  while (q.executeStep()) zeilen << tabellen::buchungAus(q);
  return zeilen;
}

QByteArray textAus(const QString& verein, int jahr, const QList<BuchungZeile>& zeilen) {
  using namespace sicherung;

  // Keys change with every restore; the position of the linked row does not.
  QHash<qint64, int> position;
  for (int i = 0; i < zeilen.size(); ++i) position.insert(zeilen[i].SCHLUESSEL, i + 1);
  auto verweis = [&](const std::optional<qint64>& schluessel) {
    if (schluessel.value_or(0) <= 0) return QStringLiteral("0");
    const int p = position.value(*schluessel, 0);
    return p > 0 ? QString::number(p) : QStringLiteral("?");
  };

  QByteArray aus;
  feld(aus, verein);
  feld(aus, QString::number(jahr));
  aus += '\n';
  for (const BuchungZeile& b : zeilen) {
    const QStringList felder{QString::number(b.BELEGNUMMER),
                             datumImmer(b.DATUM),
                             betragText(b.BETRAG),
                             b.BEMERKUNG,
                             QString::number(b.FINANZKONTONUMMER),
                             b.FINANZKONTO_BEZEICHNUNG,
                             QString::number(b.GEGENKONTONUMMER),
                             b.GEGENKONTOBEZEICHNUNG,
                             anteilText(b.I_ANTEIL),
                             betragText(b.I_BETRAG),
                             anteilText(b.W_ANTEIL),
                             betragText(b.W_BETRAG),
                             anteilText(b.Z_ANTEIL),
                             betragText(b.Z_BETRAG),
                             anteilText(b.V_ANTEIL),
                             betragText(b.V_BETRAG),
                             verweis(b.FINGEGENKTO),
                             b.ANGELEGT_VON,
                             datumBedingt(b.ANGELEGT_DATUM),
                             zeitBedingt(b.ANGELEGT_DATUM, b.ANGELEGT_ZEIT),
                             b.GEAENDERT_VON,
                             datumBedingt(b.GEAENDERT_DATUM),
                             zeitBedingt(b.GEAENDERT_DATUM, b.GEAENDERT_ZEIT),
                             b.FESTGESCHRIEBEN_VON,
                             datumBedingt(b.FESTGESCHRIEBEN_DATUM),
                             zeitBedingt(b.FESTGESCHRIEBEN_DATUM, b.FESTGESCHRIEBEN_ZEIT),
                             verweis(b.STORNOSCHLUESSEL)};
    for (const QString& f : felder) feld(aus, f);
    aus += '\n';
  }
  return aus;
}

}  // namespace

QByteArray fingerabdruckText(SQLite::Database& db, const QString& verein, int jahr) {
  return textAus(verein, jahr, zeilenDesJahres(db, verein, jahr));
}

Fingerabdruck fingerabdruck(SQLite::Database& db, const QString& verein, int jahr) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium kann nicht initialisiert werden.");
  // Count, sum and hash from one read of the rows.
  const QList<BuchungZeile> zeilen = zeilenDesJahres(db, verein, jahr);
  Fingerabdruck f;
  f.anzahl = static_cast<int>(zeilen.size());
  for (const BuchungZeile& b : zeilen) f.summe = f.summe + b.BETRAG;
  const QByteArray text = textAus(verein, jahr, zeilen);
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(text.constData()),
                     static_cast<unsigned long long>(text.size()));
  f.pruefwert = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex())
                    .left(FingerabdruckStellen);
  return f;
}

Fingerabdruck fingerabdruck(TForm_DataCon& dc) {
  return fingerabdruck(dc.db(), dc.StringAktVereinsNummer, dc.IntegerAktJahr);
}

QString fingerabdruckMeldung(TForm_DataCon& dc) {
  return QStringLiteral("Fingerabdruck der Buchungen des Vereins %1, Buchungsjahr %2:\r\r%3\r\r"
                        "Ein Ausdruck wurde aus genau diesen Buchungen erstellt, wenn in seiner Fußzeile "
                        "derselbe Fingerabdruck steht.")
      .arg(dc.StringAktVereinsNummer)
      .arg(dc.IntegerAktJahr)
      .arg(fingerabdruck(dc).text());
}

}  // namespace zv::jahresabschluss
