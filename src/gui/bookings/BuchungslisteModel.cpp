/*
 * Serves a financial account's booking rows to a QTableView as a flat table. setzen replaces the
 * rows and the sphere mode in one reset, anhaengen adds one row at the end, and belegeSetzen swaps
 * the receipt counts and repaints only the voucher column's icon and tooltip. Every section number
 * passes through spalte, so data, headerData, breite and the alignment helper all agree on which
 * logical column a section shows.
 */
#include "gui/bookings/BuchungslisteModel.h"

#include "common/Formate.h"
#include "gui/belege/Belegmarke.h"

#include <QColor>

BuchungslisteModel::BuchungslisteModel(QObject* parent) : QAbstractTableModel(parent) {}

// A full reset, because the column count depends on m_vier: views must requery it when the rows
// and the mode change together.
void BuchungslisteModel::setzen(const zv::Listenzeilen& zeilen, bool vierBereiche) {
  beginResetModel();
  m_zeilen = zeilen;
  m_vier = vierBereiche;
  endResetModel();
}

// The new row's index is the old size: with 12 rows, row 12 is announced and then appended.
void BuchungslisteModel::anhaengen(const zv::BuchungZeile& zeile) {
  const int n = static_cast<int>(m_zeilen.size());
  beginInsertRows({}, n, n);
  m_zeilen.anhaengen(zeile);
  endInsertRows();
}

// Counts are keyed by booking key, not by row, so one dataChanged over column 0 of every row
// refreshes the marks; section 0 is Beleg in both modes. An empty list sends nothing, since
// index(-1, 0) would be invalid.
void BuchungslisteModel::belegeSetzen(const QHash<qint64, int>& anzahl) {
  m_belege = anzahl;
  if (!m_zeilen.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole, Qt::ToolTipRole});
}

// Rows out of range, and bookings without an entry in the hash, both count 0.
int BuchungslisteModel::belege(int row) const {
  return row >= 0 && row < m_zeilen.size() ? m_belege.value(m_zeilen.schluessel(row)) : 0;
}

std::optional<zv::BuchungZeile> BuchungslisteModel::zeile(int row) const {
  if (row < 0 || row >= m_zeilen.size()) return std::nullopt;
  return m_zeilen.at(row);
}

// Two-sphere mode has 9 sections, and from section 7 on the Z and V columns are skipped: section 7
// maps to Bemerkung (9) and section 8 to Saldo (10). Sections 0 to 6 map one to one in both modes.
BuchungslisteModel::Spalte BuchungslisteModel::spalte(int section) const {
  if (!m_vier && section >= ZBetrag) return static_cast<Spalte>(section + 2);
  return static_cast<Spalte>(section);
}

int BuchungslisteModel::breite(int section) const {
  switch (spalte(section)) {
    // With the balance column the row still fits the grid's 1000 (1180) without scrolling.
    case Beleg: return 100;
    case Datum: return 80;
    case Konto: return 56;
    case Kontenbezeichnung: return 160;
    case Bemerkung: return 214;
    case Saldo: return 96;
    // Betrag and the four sphere amounts share 88. Summed, the widths come to 970 for the 9
    // two-sphere columns and 1146 for the 11 four-sphere ones.
    default: return 88;
  }
}

int BuchungslisteModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_zeilen.size());
}

int BuchungslisteModel::columnCount(const QModelIndex& parent) const {
  // The running balance is the last column.
  return parent.isValid() ? 0 : (m_vier ? 11 : 9);
}

namespace {

Qt::Alignment ausrichtung(BuchungslisteModel::Spalte s) {
  switch (s) {
    case BuchungslisteModel::Betrag:
    case BuchungslisteModel::IBetrag:
    case BuchungslisteModel::WBetrag:
    case BuchungslisteModel::ZBetrag:
    case BuchungslisteModel::VBetrag:
    case BuchungslisteModel::Saldo:
      return Qt::AlignRight | Qt::AlignVCenter;
    case BuchungslisteModel::Konto:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

QVariant BuchungslisteModel::data(const QModelIndex& index, int role) const {
  // The check rejects foreign or out-of-range indexes before m_zeilen.at is reached. Alignment and
  // the black text colour apply to every column.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Spalte s = spalte(index.column());
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ausrichtung(s));
  if (role == Qt::ForegroundRole) return QColor(Qt::black);
  // The voucher column's icon and tooltip come from the receipt count. With no receipts the
  // decoration is empty, and the tooltip falls through to the voucher number text below.
  if (s == Beleg && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
    const int n = belege(index.row());
    if (role == Qt::DecorationRole) return n > 0 ? QVariant(belegmarke()) : QVariant();
    if (n > 0) return n == 1 ? QStringLiteral("1 Beleg angehängt") : QStringLiteral("%1 Belege angehängt").arg(n);
  }
  // Every other cell's tooltip repeats its display text.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const zv::BuchungZeile b = m_zeilen.at(index.row());
  // Left-aligned texts get a leading blank as padding from the grid line; the right-aligned
  // balance gets a trailing one.
  const QString blank = QStringLiteral(" ");
  switch (s) {
    case Beleg: return blank + QString::number(b.BELEGNUMMER);
    case Datum: return blank + zv::formatDatum(b.DATUM);
    case Betrag: return zv::formatBetragVorzeichen(b.BETRAG.toDouble());
    case Konto: return QString::number(b.GEGENKONTONUMMER);
    case Kontenbezeichnung: return blank + b.GEGENKONTOBEZEICHNUNG;
    case IBetrag: return zv::formatBetragVorzeichen(b.I_BETRAG.toDouble());
    case WBetrag: return zv::formatBetragVorzeichen(b.W_BETRAG.toDouble());
    case ZBetrag: return zv::formatBetragVorzeichen(b.Z_BETRAG.toDouble());
    case VBetrag: return zv::formatBetragVorzeichen(b.V_BETRAG.toDouble());
    case Bemerkung: return QStringLiteral("    ") + b.BEMERKUNG;
    // The running balance is formatted without the signed form used for the other amounts.
    case Saldo: return zv::formatBetrag(b.TOT_LINE.toDouble()) + QLatin1Char(' ');
  }
  return {};
}

QVariant BuchungslisteModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Sections beyond the current column count return nothing, so sections 9 and 10 stay empty in
  // two-sphere mode.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const Spalte s = spalte(section);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ausrichtung(s));
  if (role != Qt::DisplayRole) return {};
  switch (s) {
    case Beleg: return QStringLiteral(" Belegnummer");
    case Datum: return QStringLiteral(" Datum");
    case Betrag: return QStringLiteral("Betrag");
    case Konto: return QStringLiteral("Konto");
    case Kontenbezeichnung: return QStringLiteral(" Kontenbezeichnung");
    case IBetrag: return QStringLiteral("I (Betrag)");
    case WBetrag: return QStringLiteral("W (Betrag)");
    case ZBetrag: return QStringLiteral("Z (Betrag)");
    case VBetrag: return QStringLiteral("V (Betrag)");
    case Bemerkung: return QStringLiteral("    Bemerkung");
    case Saldo: return QStringLiteral("Saldo ");
  }
  return {};
}
