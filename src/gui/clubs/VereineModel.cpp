#include "gui/clubs/VereineModel.h"

void VereineModel::setzen(const QList<zv::VereinZeile>& vereine) {
  beginResetModel();
  m_vereine = vereine;
  endResetModel();
}

const zv::VereinZeile* VereineModel::zeile(int row) const {
  return row >= 0 && row < m_vereine.size() ? &m_vereine[row] : nullptr;
}

int VereineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_vereine.size());
}

int VereineModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant VereineModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const zv::VereinZeile& v = m_vereine[index.row()];
  return index.column() == 0 ? v.VEREINSNUMMER : v.VEREINSNAME;
}

QVariant VereineModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral(" Nr.");
  if (section == 1) return QStringLiteral(" Vereinsname");
  return {};
}
