/*
 * Holds the club rows behind a read-only table of two columns and sets up the grid that shows
 * them. setzen replaces the whole list inside a model reset, so attached views drop their
 * selection and read the counts again. data and headerData then answer each cell from that list.
 * vereineGitterEinrichten installs a GemalterKopf, attaches the model and fixes the columns, and
 * vereineKopfMalen is the drawing that a header painter can call for each section.
 */
#include "gui/clubs/VereineModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

void VereineModel::setzen(const QList<zv::VereinZeile>& vereine) {
  beginResetModel();
  m_vereine = vereine;
  endResetModel();
}

// Bounds-checked access for a selected row: -1 (no selection) or a row past the end gives nullptr
// instead of an out-of-range read.
const zv::VereinZeile* VereineModel::zeile(int row) const {
  return row >= 0 && row < m_vereine.size() ? &m_vereine[row] : nullptr;
}

// A valid parent would be a cell's child, and this flat table has none, so both counts are zero
// there.
int VereineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_vereine.size());
}

int VereineModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant VereineModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes from another model or with a parent before m_vereine is indexed by row.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  // The tooltip carries the same text as the cell, which helps because word wrap is off and the
  // columns have fixed widths.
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

void vereineGitterEinrichten(QTableView* gitter, VereineModel* model, GemalterKopf::Maler maler, int namensbreite) {
  // The minimum header height is 30 instead of GemalterKopf's default 26, and the view takes
  // ownership of the header.
  gitter->setHorizontalHeader(new GemalterKopf(std::move(maler), gitter, 30));
  gitter->setModel(model);
  gitter->setSelectionBehavior(QAbstractItemView::SelectRows);
  gitter->setSelectionMode(QAbstractItemView::SingleSelection);
  gitter->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gitter->setWordWrap(false);
  gitter->setTabKeyNavigation(false);
  gitter->verticalHeader()->hide();
  gitter->verticalHeader()->setDefaultSectionSize(24);
  // Columns cannot be dragged wider; with the stretch below, the name column takes whatever width
  // the number column leaves.
  gitter->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  gitter->horizontalHeader()->setHighlightSections(false);
  gitter->setColumnWidth(0, 90);
  gitter->setColumnWidth(1, namensbreite);
  gitter->horizontalHeader()->setStretchLastSection(true);
  gitter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The selection stays visible while another field has the focus.
  QPalette pal = gitter->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::AlternateBase, QColor(0xFA, 0xF0, 0xE6));
  }
  gitter->setPalette(pal);
  // It reads and writes the grid's palette itself, so it must not run between the copy into pal
  // and setPalette, or the older copy would replace its highlight colours.
  auswahlFarbenSetzen(gitter);
}

void vereineKopfMalen(QPainter* painter, const QRect& rect, int spalte, const QTableView* gitter,
                      const VereineModel* model) {
  // save and restore keep the font and pen set here from carrying over into the header's later
  // sections.
  painter->save();
  painter->fillRect(rect, QColor(0x8B, 0x00, 0x00));
  QFont f = gitter->font();
  f.setPointSize(13);
  painter->setFont(f);
  painter->setPen(Qt::white);
  // Two pixels of inset keep the caption off the cell borders, and the text comes from headerData,
  // so section 0 reads " Nr.".
  painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    model->headerData(spalte, Qt::Horizontal).toString());
  // Column line between the header cells.
  painter->setPen(QColor(0xB0, 0x40, 0x40));
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->restore();
}
