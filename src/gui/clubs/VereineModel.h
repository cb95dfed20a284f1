#pragma once
// The club rows of the selection grid: number and name.
#include "data/Zeilen.h"

#include "gui/common/GemalterKopf.h"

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

class QTableView;

// The club grids of the selection and deletion dialogs: the dialog's painted header,
// whole-row selection that stays visible in dark red, the number column wide enough for
// a ten-character club number, the name column `namensbreite` wide and stretched.
void vereineGitterEinrichten(QTableView* gitter, VereineModel* model, GemalterKopf::Maler maler, int namensbreite);
// Dark-red header cell with the white 13-point caption of the model, in the grid's font.
void vereineKopfMalen(QPainter* painter, const QRect& rect, int spalte, const QTableView* gitter,
                      const VereineModel* model);
