#include "jahresabschluss/Fingerabdruck.h"

#include "backup/Sicherungsformat.h"
#include "common/Formate.h"
#include "data/Jahresstand.h"
#include "data/JahresstandZeilen.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <sodium.h>

#include <QRegularExpression>
#include <QStringList>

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
      .arg(anzahl == 1 ? QStringLiteral("Buchung") : QStringLiteral("Buchungen"), formatWaehrung(double(summe) / 10000.0),
           pruefwert);
}

QByteArray zeilenText(const BuchungZeile& b) {
  using namespace sicherung;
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
                           b.ANGELEGT_VON,
                           datumBedingt(b.ANGELEGT_DATUM),
                           zeitBedingt(b.ANGELEGT_DATUM, b.ANGELEGT_ZEIT),
                           b.GEAENDERT_VON,
                           datumBedingt(b.GEAENDERT_DATUM),
                           zeitBedingt(b.GEAENDERT_DATUM, b.GEAENDERT_ZEIT),
                           b.FESTGESCHRIEBEN_VON,
                           datumBedingt(b.FESTGESCHRIEBEN_DATUM),
                           zeitBedingt(b.FESTGESCHRIEBEN_DATUM, b.FESTGESCHRIEBEN_ZEIT)};
  QByteArray aus;
  for (const QString& f : felder) feld(aus, f);
  return aus;
}

QString pruefwert(const QString& verein, int jahr, const QByteArray& pruefsumme) {
  QByteArray text;
  feld(text, verein);
  feld(text, QString::number(jahr));
  text += '\n';
  text += pruefsumme;
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(text.constData()),
                     static_cast<unsigned long long>(text.size()));
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex())
      .left(FingerabdruckStellen);
}

Fingerabdruck fingerabdruck(SQLite::Database& db, const QString& verein, int jahr) {
  // The triggers keep it current; the year is read only when nothing is kept yet.
  auto g = jahresstand::fingerabdruck(db, verein, jahr);
  if (!g || g->pruefsumme.size() != jahresstand::PruefsummeBytes) {
    const jahresstand::Jahressumme s = jahresstand::berechnen(db, verein, jahr);
    g = jahresstand::GemerkterFingerabdruck{s.anzahl, s.summeRoh, s.pruefsumme};
    try {
      jahresstand::fingerabdruckMerken(db, verein, jahr, *g);
    } catch (const SQLite::Exception&) {
      // A database that cannot be written still gets its fingerprint, only computed each time.
    }
  }
  Fingerabdruck f;
  f.anzahl = g->anzahl;
  f.summe = g->summeRoh;
  f.pruefwert = pruefwert(verein, jahr, g->pruefsumme);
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

QString fingerabdruckVergleich(TForm_DataCon& dc, const QString& vomAusdruck) {
  static const QRegularExpression wert(QStringLiteral("(?:^|[^0-9a-f])([0-9a-f]{12})(?:$|[^0-9a-f])"));
  const QRegularExpressionMatch m = wert.match(vomAusdruck.trimmed().toLower());
  if (!m.hasMatch())
    return QStringLiteral("Bitte geben Sie den zwölfstelligen Prüfwert ein, der auf dem Ausdruck hinter "
                          "„Prüfwert“ steht (Ziffern 0–9 und Buchstaben a–f).");
  const Fingerabdruck jetzt = fingerabdruck(dc);
  if (m.captured(1) == jetzt.pruefwert)
    return QStringLiteral("Der Fingerabdruck stimmt überein: Der Ausdruck wurde aus den Buchungen erstellt, wie sie "
                          "jetzt sind.\r\r%1")
        .arg(jetzt.text());
  return QStringLiteral("Der Fingerabdruck stimmt nicht überein – die Buchungen wurden seit dem Ausdruck geändert.\r\r"
                        "Auf dem Ausdruck: Prüfwert %1\rJetzt: %2")
      .arg(m.captured(1), jetzt.text());
}

}  // namespace zv::jahresabschluss
