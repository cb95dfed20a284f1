/*
 * Shows a club's accounts in a read-only table with three columns: the number, the designation,
 * and either the area or the status, chosen when the model is built. setzen swaps in a whole list,
 * and views read rows through data and headerData. kontenGitterEinrichten attaches the model to a
 * table view with a KontenKopf header, fixed column widths and single-row selection.
 * kontenKopfMalen paints the first two header cells itself.
 */
#include "gui/accounts/KontenModel.h"

#include <QPainter>
#include <QTableView>

KontenModel::KontenModel(DritteSpalte dritte, QObject* parent)
    : QAbstractTableModel(parent), m_dritte(dritte) {}

void KontenModel::setzen(const QList<zv::KontoZeile>& konten) {
  // The whole list is replaced inside a model reset, so attached views drop every row and read all
  // of them again.
  beginResetModel();
  m_konten = konten;
  endResetModel();
}

const zv::KontoZeile* KontenModel::zeile(int row) const {
  // Rows out of range, such as -1 from an invalid index, give nullptr. Otherwise the pointer
  // refers into the stored list and should not be kept across setzen.
  return row >= 0 && row < m_konten.size() ? &m_konten[row] : nullptr;
}

int KontenModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_konten.size());
}

int KontenModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant KontenModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  // Tooltips show the same text as the cell, so a value cut off by the fixed column width can
  // still be read.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const zv::KontoZeile& k = m_konten[index.row()];
  switch (index.column()) {
    case 0:
      return QString::number(k.KONTONUMMER);
    case 1:
      return k.KONTENBEZEICHNUNG;
    default:
      // With the column count of 3, only column 2 reaches here.
      return m_dritte == Bereich ? k.VEREINSBEREICH_LANG : k.STATUS;
  }
}

QVariant KontenModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return QStringLiteral("Nummer");
    case 1:
      return QStringLiteral("Bezeichnung");
    case 2:
      return m_dritte == Bereich ? QStringLiteral("Bereich") : QStringLiteral("Status");
    default:
      return {};
  }
}

void kontenGitterEinrichten(QTableView* gitter, KontenModel* model, int dritteBreite,
                            KontenKopf::Maler maler) {
  gitter->setHorizontalHeader(new KontenKopf(std::move(maler), gitter));
  gitter->setModel(model);
  gitter->setSelectionBehavior(QAbstractItemView::SelectRows);
  gitter->setSelectionMode(QAbstractItemView::SingleSelection);
  gitter->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gitter->setShowGrid(true);
  gitter->setWordWrap(false);
  gitter->setTabKeyNavigation(false);
  gitter->verticalHeader()->hide();
  gitter->verticalHeader()->setMinimumSectionSize(16);
  gitter->verticalHeader()->setDefaultSectionSize(21);
  gitter->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // With fixed resize modes, rows stay 21 pixels high and columns keep the widths set below.
  gitter->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  gitter->horizontalHeader()->setHighlightSections(false);
  gitter->horizontalHeader()->setMinimumSectionSize(40);
  gitter->setColumnWidth(0, 64);
  gitter->setColumnWidth(1, 220);
  gitter->setColumnWidth(2, dritteBreite);
  // Whatever the dialog leaves goes to the last column, so that the header and the
  // selection span the grid.
  gitter->horizontalHeader()->setStretchLastSection(true);
  gitter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  gitter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auswahlFarbenSetzen(gitter);
}

bool kontenKopfMalen(QPainter* painter, const QRect& rect, int spalte, const QString& familie) {
  // For any other column it returns false and draws nothing, so that cell is left to the caller.
  if (spalte != 0 && spalte != 1) return false;
  // Saving and restoring keeps this cell's fill, font and pen from carrying over into later header
  // painting.
  painter->save();
  painter->fillRect(rect, QColor(0x8B, 0x00, 0x00));
  QFont f(familie);
  f.setPointSize(13);
  painter->setFont(f);
  painter->setPen(Qt::white);
  painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    spalte == 0 ? QStringLiteral(" Nr.") : QStringLiteral(" Bezeichnung"));
  painter->setPen(QColor(0xB0, 0x40, 0x40));
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->restore();
  return true;
}
