#pragma once
// The club rows of the selection grid: number and name.
#include "data/Zeilen.h"

#include <QAbstractTableModel>
#include <QList>

class VereineModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void setzen(const QList<zv::VereinZeile>& vereine);
  const zv::VereinZeile* zeile(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QList<zv::VereinZeile> m_vereine;
};
