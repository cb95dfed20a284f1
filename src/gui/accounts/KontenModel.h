#pragma once
// Accounts of the chart as the account grids show them: number, name and either the
// sphere or the status; and the grid set-up the three account dialogs share.
#include "data/Zeilen.h"

#include <QAbstractTableModel>
#include "gui/common/GemalterKopf.h"

#include <QHeaderView>
#include <QList>
#include <functional>

class QTableView;

class KontenModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum DritteSpalte { Bereich, Status };
  explicit KontenModel(DritteSpalte dritte, QObject* parent = nullptr);

  void setzen(const QList<zv::KontoZeile>& konten);
  const QList<zv::KontoZeile>& konten() const { return m_konten; }
  const zv::KontoZeile* zeile(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  DritteSpalte m_dritte;
  QList<zv::KontoZeile> m_konten;
};

using KontenKopf = GemalterKopf;

// Lines, whole-row selection that stays visible, row height 21, the name column 220
// and the third column `dritteBreite` wide.
void kontenGitterEinrichten(QTableView* gitter, KontenModel* model, int dritteBreite,
                            KontenKopf::Maler maler);
// The dark-red header cells " Nr." and " Bezeichnung": white, 13 point, in `familie`.
bool kontenKopfMalen(QPainter* painter, const QRect& rect, int spalte, const QString& familie);
