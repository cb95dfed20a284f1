/*
 * Keeps the chart of the current club and year as three lists. m_konten is what the user sees,
 * m_gespeichert is the database state, and m_geloescht holds the stored rows that were deleted.
 * laden fills the first two and must run first. neuesKonto, umbenennen and loeschen change only
 * these lists. schreiben compares them and writes the differences in one transaction; only after a
 * successful write does m_gespeichert become m_konten again.
 */
#include "accounts/Kontenpflege.h"

#include "accounts/Kontenarten.h"
#include "data/Tabellen.h"
#include "data/Transaktion.h"
#include "data/Unit_DataCon.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace zv {

QString zuteilungsHinweis(const QString& nummerText, const QString& kurz) {
  QString bereich;
  // Only the four sphere letters get a hint; any other letter returns empty.
  if (kurz == QLatin1String("I")) bereich = QStringLiteral("ideellen Vereinsbereich vorgeschlagen.");
  else if (kurz == QLatin1String("W")) bereich = QStringLiteral("wirtschaftlichen Vereinsbereich vorgeschlagen.");
  else if (kurz == QLatin1String("V")) bereich = QStringLiteral("Vermögensverwaltungsbereich vorgeschlagen.");
  else if (kurz == QLatin1String("Z")) bereich = QStringLiteral("Zweckbetriebsbereich vorgeschlagen.");
  else return {};
  // "\r\r" puts a blank line between the heading and the text in the message box.
  return QStringLiteral("Information: \r\rFür Buchungen auf das Konto ") + nummerText +
         QStringLiteral(" wird Ihnen automatisch eine 100%ige Zuteilung auf den ") + bereich;
}

// Counts the account as used when it is either side of any booking of the current club and year.
// LIMIT 1 stops at the first one.
bool kontoInBenutzung(TForm_DataCon& dc, int kontonummer) {
  SQLite::Statement q(dc.db(),
                      "SELECT 1 FROM QELZV_BUCHUNGEN WHERE VEREINSNUMMER = ? AND JAHR = ? AND "
                      "(GEGENKONTONUMMER = ? OR FINANZKONTONUMMER = ?) LIMIT 1");
  q.bind(1, dc.StringAktVereinsNummer.toStdString());
  q.bind(2, dc.IntegerAktJahr);
  q.bind(3, kontonummer);
  q.bind(4, kontonummer);
  return q.executeStep();
}

void Kontenpflege::laden() {
  m_konten.clear();
  m_geloescht.clear();
  SQLite::Statement q(m_dc.db(), ("SELECT " + tabellen::kontoSpalten() +
                                  QStringLiteral(" FROM QELZV_KONTENPLAN_LIVE WHERE VEREINSNUMMER = ? AND JAHR = ? "
                                                 "AND KONTONUMMER < 999 ORDER BY KONTONUMMER ASC"))
                                     .toStdString());
  q.bind(1, m_dc.StringAktVereinsNummer.toStdString());
  q.bind(2, m_dc.IntegerAktJahr);
  while (q.executeStep()) m_konten << tabellen::kontoAus(q);
  // The snapshot that hatAenderungen and schreiben compare against.
  m_gespeichert = m_konten;
  // The first account's ANZAHL_BEREICHE decides the mode for the whole chart. An empty chart
  // leaves the flag as it was.
  if (!m_konten.isEmpty()) m_dc.BooelanVierBereiche = m_konten.first().ANZAHL_BEREICHE == QLatin1String("4");
}

Kontenpflege::NeuesKonto Kontenpflege::neuesKonto(const QString& nummerText, const QString& name) {
  NeuesKonto r;
  bool ok = false;
  const int nummer = nummerText.toInt(&ok);
  // Non-numeric text is the only case that asks to reset the number field.
  if (!ok) {
    m_dc.meldungen().info(QStringLiteral("Die von Ihnen eingegebene Kontonummer ist ungültig, es können nur Nummern "
                                         "zwischen 100 und 999 vergeben werden."));
    r.nummerZuruecksetzen = true;
    return r;
  }
  auto zeileAb = [&](int n) {
    for (int i = 0; i < m_konten.size(); ++i)
      if (m_konten[i].KONTONUMMER >= n) return i;
    return -1;
  };
  // Set before the other checks, so a refused number still moves the selection to the first
  // account at or after it, e.g. the existing row for a duplicate. A number above every account
  // gives -1, which leaves the selection alone.
  r.zeile = zeileAb(nummer);
  // 999 is excluded because it is the opening-balance account.
  if (nummer < 100 || nummer > 998) {
    m_dc.meldungen().info(QStringLiteral("Die von Ihnen eingegebene Kontonummer ist ungültig, es können nur Nummern "
                                         "zwischen 100 und 998 vergeben werden."));
    return r;
  }
  if (name.isEmpty()) {
    m_dc.meldungen().info(QStringLiteral("Bitte legen Sie eine Bezichnung des Kontos fest"));
    return r;
  }
  for (const KontoZeile& k : m_konten)
    if (k.KONTONUMMER == nummer) {
      m_dc.meldungen().info(QStringLiteral("Das Konto ") + nummerText +
                            QStringLiteral(" existiert bereits und kann daher nicht angelegt werden."));
      return r;
    }
  const QString kurz = bereichKurzFuerKonto(nummer, m_dc.BooelanVierBereiche);
  const QString hinweis = zuteilungsHinweis(nummerText, kurz);
  if (!hinweis.isEmpty()) m_dc.meldungen().info(hinweis);

  KontoZeile k = m_dc.neueKontenplanZeile();
  k.JAHR = m_dc.IntegerAktJahr;
  k.KONTONUMMER = nummer;
  k.KONTENBEZEICHNUNG = name;
  k.VEREINSBEREICH_KURZ = kurz;
  k.VEREINSBEREICH_LANG = bereichLangFuerKurz(kurz);
  k.ANZAHL_BEREICHE = m_dc.BooelanVierBereiche ? QStringLiteral("4") : QStringLiteral("2");
  // A new financial account starts as not opened; other accounts keep what neueKontenplanZeile
  // sets.
  if (nummer < 200) k.STATUS = QStringLiteral("nicht eröffnet");
  // Inserting at the lower bound keeps m_konten ordered by number, which laden's ORDER BY
  // establishes.
  const auto pos = std::lower_bound(m_konten.begin(), m_konten.end(), nummer,
                                    [](const KontoZeile& a, int n) { return a.KONTONUMMER < n; });
  r.zeile = static_cast<int>(pos - m_konten.begin());
  m_konten.insert(pos, k);
  r.angelegt = true;
  return r;
}

bool Kontenpflege::umbenennen(int zeile, const QString& name) {
  if (name.isEmpty()) {
    m_dc.meldungen().info(QStringLiteral(
        "Die Änderung kann nicht durchgeführt werden, da keine neue Bezeichnung eingegeben wurde."));
    return false;
  }
  // Comes after the name check, so an empty name gets its message even when the row is invalid.
  if (zeile < 0 || zeile >= m_konten.size()) return false;
  m_konten[zeile].KONTENBEZEICHNUNG = name;
  return true;
}

bool Kontenpflege::loeschen(int zeile) {
  if (zeile < 0 || zeile >= m_konten.size()) return false;
  const QString nummer = QString::number(m_konten[zeile].KONTONUMMER);
  if (kontoInBenutzung(m_dc, m_konten[zeile].KONTONUMMER)) {
    m_dc.meldungen().info(QStringLiteral("Das Konto ") + nummer + QStringLiteral(" kann nicht gelöscht werden, ") +
                          QStringLiteral("da sich im aktuellen Jahr Buchungen auf diesem Konto befinden."));
    return false;
  }
  if (!m_dc.meldungen().frage(QStringLiteral("Möchten Sie das Konto ") + nummer + QStringLiteral(" löschen?")))
    return false;
  // A row created in this session is simply dropped. A stored row is queued, matched by key, so
  // schreiben deletes it.
  const KontoZeile weg = m_konten.takeAt(zeile);
  for (const KontoZeile& g : m_gespeichert)
    if (g.SCHLUESSEL == weg.SCHLUESSEL) m_geloescht << g;
  return true;
}

bool Kontenpflege::hatAenderungen() const { return m_konten != m_gespeichert || !m_geloescht.isEmpty(); }

void Kontenpflege::schreiben() {
  // In the order of the keys: stored rows first, new ones as they were created.
  QList<KontenplanAenderung> aenderungen;
  QList<KontoZeile> geaendert = m_konten;
  std::sort(geaendert.begin(), geaendert.end(),
            [](const KontoZeile& a, const KontoZeile& b) { return a.SCHLUESSEL < b.SCHLUESSEL; });
  QList<KontoZeile> alle = geaendert + m_geloescht;
  std::sort(alle.begin(), alle.end(), [](const KontoZeile& a, const KontoZeile& b) { return a.SCHLUESSEL < b.SCHLUESSEL; });
  for (const KontoZeile& k : alle) {
    const auto gespeichert = std::find_if(m_gespeichert.cbegin(), m_gespeichert.cend(),
                                          [&](const KontoZeile& g) { return g.SCHLUESSEL == k.SCHLUESSEL; });
    const bool geloescht = std::any_of(m_geloescht.cbegin(), m_geloescht.cend(),
                                       [&](const KontoZeile& g) { return g.SCHLUESSEL == k.SCHLUESSEL; });
    // Deletion takes precedence. A key missing from the snapshot is new, and a stored row is
    // written only if it differs; unchanged rows produce no record.
    if (geloescht) aenderungen.append({KontenplanAenderung::Geloescht, k});
    else if (gespeichert == m_gespeichert.cend()) aenderungen.append({KontenplanAenderung::Neu, k});
    else if (!(*gespeichert == k)) aenderungen.append({KontenplanAenderung::Geaendert, k});
  }

  SQLite::Database& db = m_dc.db();
  Transaktion t(db);
  m_dc.KontenplanProtokolliertAnwenden(aenderungen);
  m_dc.KontenbezeichnungenNachtragen();
  t.commit();
  m_gespeichert = m_konten;
  m_geloescht.clear();
}

}  // namespace zv
