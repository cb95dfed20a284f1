#pragma once
// The chart of the current club-year as the maintenance dialog edits it: changes stay
// pending until the dialog closes and are then written in one transaction with their
// change-log records.
#include "data/Zeilen.h"

#include <QList>
#include <QSet>
#include <QString>

namespace zv {

class TForm_DataCon;

class Kontenpflege {
 public:
  explicit Kontenpflege(TForm_DataCon& dc) : m_dc(dc) {}

  // Reads the accounts below 999 of the current year and sets BooelanVierBereiche.
  void laden();
  const QList<KontoZeile>& konten() const { return m_konten; }

  struct NeuesKonto {
    bool angelegt = false;
    bool nummerZuruecksetzen = false;  // the number field goes back to "0"
    int zeile = -1;                    // row to select afterwards (-1: leave the selection)
  };
  // "Neues Konto speichern": checks, information message, pending row.
  NeuesKonto neuesKonto(const QString& nummerText, const QString& name);
  // "Neue Bezeichnung speichern": false (with its message) when the name is empty.
  bool umbenennen(int zeile, const QString& name);
  // "Konto löschen": refused while bookings of the year use the account; asks first.
  bool loeschen(int zeile);
  bool hatAenderungen() const;
  // Writes every pending change with its change-log records and refreshes the account
  // names in the year's bookings. Throws on failure; the changes then stay pending.
  void schreiben();

 private:
  TForm_DataCon& m_dc;
  QList<KontoZeile> m_konten;         // as the user sees them, ordered by number
  QList<KontoZeile> m_gespeichert;    // as they are in the database
  QList<KontoZeile> m_geloescht;      // stored rows the user deleted
};

// Information shown when a nominal account of one sphere is created; empty for "A"/"F".
QString zuteilungsHinweis(const QString& nummerText, const QString& kurz);
bool kontoInBenutzung(TForm_DataCon& dc, int kontonummer);

}  // namespace zv
