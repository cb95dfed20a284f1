#pragma once
// The review grid of a bank statement: one row per statement line, editable where the
// entry form would let the user type, with the entry form's checks.
#include "import/Kontoauszugimport.h"

#include <QAbstractTableModel>

namespace zv {
class Messages;
}

class ImportpostenModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Spalte { Haken, Datum, Betrag, Partner, Zweck, Konto, Kontoname, I, W, Z, V, Beleg, Bemerkung, Hinweis, Anzahl };

  explicit ImportpostenModel(zv::Messages& meldungen, QObject* parent = nullptr);
  // `geaendert`: the rows carry the treasurer's assignments (leaving asks first).
  void setzen(const zv::import::Importstand& stand, const QList<zv::import::Importposten>& posten,
              bool geaendert = false);
  const QList<zv::import::Importposten>& posten() const { return m_posten; }
  const zv::import::Importstand& stand() const { return m_stand; }
  int markierte() const;
  // Booked rows stay visible and can no longer be checked.
  void alsGebucht(const QList<int>& zeilen);
  void duplikatBestaetigen(int zeile);
  void markieren(int zeile, bool markiert);
  // Whether the treasurer changed anything since the rows were set.
  bool geaendert() const { return m_geaendert; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  void neuNummerieren();
  zv::Messages& m_meldungen;
  zv::import::Importstand m_stand;
  QList<zv::import::Importposten> m_posten;
  bool m_geaendert = false;
};
