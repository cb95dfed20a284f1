/*
 * Presents bank-statement lines as an editable Qt table for review before booking. setzen replaces
 * the whole row list and the Importstand in one model reset. setData checks each edit by column,
 * writes it into the row and sets the changed flag, reporting refusals through the Messages
 * object. Checking a row or typing a receipt number triggers neuNummerieren, which renumbers
 * receipts through belegeNummerieren and repaints the whole Beleg column. Booked rows turn
 * read-only through both flags and setData.
 */
#include "gui/import/ImportpostenModel.h"

#include "common/Codec1252.h"
#include "common/Formate.h"
#include "common/Services.h"

#include <QBrush>
#include <QColor>
#include <QFont>

using namespace zv;
using namespace zv::import;

ImportpostenModel::ImportpostenModel(Messages& meldungen, QObject* parent)
    : QAbstractTableModel(parent), m_meldungen(meldungen) {}

// A full reset rather than row signals, because the row count and every cell may change; the
// changed flag is taken from the caller, not derived.
void ImportpostenModel::setzen(const Importstand& stand, const QList<Importposten>& posten, bool geaendert) {
  beginResetModel();
  m_stand = stand;
  m_posten = posten;
  m_geaendert = geaendert;
  endResetModel();
}

// Indices outside the list are skipped silently; the whole row is repainted because colour, hint
// text and font all depend on gebucht.
void ImportpostenModel::alsGebucht(const QList<int>& zeilen) {
  for (int z : zeilen) {
    if (z < 0 || z >= m_posten.size()) continue;
    m_posten[z].gebucht = true;
    m_posten[z].markiert = false;
    emit dataChanged(index(z, 0), index(z, Anzahl - 1));
  }
}

// Only sets the flag: no dataChanged is emitted and m_geaendert is left as it was.
void ImportpostenModel::duplikatBestaetigen(int zeile) {
  if (zeile >= 0 && zeile < m_posten.size()) m_posten[zeile].duplikatBestaetigt = true;
}

// Unlike a check made in the grid through setData, this does not set m_geaendert.
void ImportpostenModel::markieren(int zeile, bool markiert) {
  if (zeile < 0 || zeile >= m_posten.size()) return;
  m_posten[zeile].markiert = markiert;
  emit dataChanged(index(zeile, Haken), index(zeile, Haken));
  neuNummerieren();
}

void ImportpostenModel::neuNummerieren() {
  belegeNummerieren(m_posten, m_stand.ersterBeleg, m_stand.belegt);
  // The whole column is repainted because one checked or unchecked row can shift the numbers of
  // every row after it.
  if (!m_posten.isEmpty()) emit dataChanged(index(0, Beleg), index(int(m_posten.size()) - 1, Beleg));
}

int ImportpostenModel::markierte() const {
  int n = 0;
  for (const Importposten& p : m_posten) n += p.markiert ? 1 : 0;
  return n;
}

int ImportpostenModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_posten.size()); }
int ImportpostenModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Anzahl; }

namespace {
// The first matching case wins: booked, then lock reason, then possible duplicate, then other
// duplicate text, then the share sum for accounts 200 and above. Example: three sectors, I 60 and
// W 30 give 90, so the request for a split is shown; Z and V count only when vier is set.
QString hinweis(const Importposten& p, bool vier) {
  if (p.gebucht) return QStringLiteral("gebucht");
  if (!p.sperre.isEmpty()) return p.sperre;
  if (p.duplikatart == Duplikatart::Moeglich) return QStringLiteral("mögliches Duplikat: ") + p.duplikat;
  if (!p.duplikat.isEmpty()) return p.duplikat;
  if (p.gegenkonto >= 200) {
    const int summe = p.anteile[Ideell] + p.anteile[Wirtschaftlich] + (vier ? p.anteile[Zweck] + p.anteile[Vermoegen] : 0);
    if (summe != 100) return QStringLiteral("Bitte die Aufteilung auf die Bereiche eingeben");
  }
  return {};
}

// Any column other than I, W or Z maps to Vermoegen, so only the share columns should be passed.
int sphaere(int spalte) {
  switch (spalte) {
    case ImportpostenModel::I: return Ideell;
    case ImportpostenModel::W: return Wirtschaftlich;
    case ImportpostenModel::Z: return Zweck;
    default: return Vermoegen;
  }
}
}  // namespace

QVariant ImportpostenModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_posten.size()) return {};
  const Importposten& p = m_posten[index.row()];
  const int s = index.column();
  if (role == Qt::CheckStateRole && s == Haken) return p.markiert ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::ForegroundRole) {
    // This is checked before the grey case, so an unbooked possible duplicate keeps its own colour
    // even though its duplikat text is not empty.
    if (p.duplikatart == Duplikatart::Moeglich && !p.gebucht) return QBrush(QColor(0xA0, 0x50, 0x00));
    if (!p.duplikat.isEmpty() || !p.sperre.isEmpty() || p.gebucht) return QBrush(QColor(0x80, 0x80, 0x80));
  }
  if (role == Qt::FontRole && p.gebucht && s == Hinweis) {
    QFont f;
    f.setBold(true);
    return f;
  }
  // The narrow text columns are elided; the tooltip has the whole text.
  if (role == Qt::ToolTipRole) {
    switch (s) {
      case Partner: return p.zeile.iban.isEmpty() ? p.zeile.name : p.zeile.name + QStringLiteral("\n") + p.zeile.iban;
      case Zweck: return p.zeile.zweck;
      case Kontoname: return p.kontenbezeichnung;
      case Bemerkung: return p.bemerkung;
      case Hinweis: return hinweis(p, m_stand.vierBereiche);
      default: return {};
    }
  }
  if (role == Qt::TextAlignmentRole && (s == Betrag || (s >= I && s <= V) || s == Beleg))
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (s) {
    case Datum: return formatDatum(p.zeile.buchungstag);
    case Betrag: return formatBetragVorzeichen(p.zeile.betrag.toDouble());
    case Partner: return p.zeile.name;
    case Zweck: return p.zeile.zweck;
    // Account 0 means none is assigned yet; the account cell and all four share cells stay blank
    // until one is.
    case Konto: return p.gegenkonto == 0 ? QString() : QString::number(p.gegenkonto);
    case Kontoname: return p.kontenbezeichnung;
    case I:
    case W:
    case Z:
    case V: return p.gegenkonto == 0 ? QString() : QString::number(p.anteile[sphaere(s)]);
    case Beleg: return p.beleg;
    case Bemerkung: return p.bemerkung;
    case Hinweis: return hinweis(p, m_stand.vierBereiche);
    default: return {};
  }
}

QVariant ImportpostenModel::headerData(int section, Qt::Orientation o, int role) const {
  // Vertical headers and other roles are left to the base class.
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
  static const QStringList titel{QString(),         QStringLiteral("Datum"),   QStringLiteral("Betrag"),
                                 QStringLiteral("Auftraggeber/Empfänger"),      QStringLiteral("Verwendungszweck"),
                                 QStringLiteral("Konto"),  QStringLiteral("Kontenbezeichnung"), QStringLiteral("I %"),
                                 QStringLiteral("W %"),    QStringLiteral("Z %"),  QStringLiteral("V %"),
                                 QStringLiteral("Beleg"),  QStringLiteral("Bemerkung"), QStringLiteral("Hinweis")};
  return section >= 0 && section < titel.size() ? titel[section] : QVariant();
}

Qt::ItemFlags ImportpostenModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A booked row gets only enabled and selectable, so nothing in it can be checked or edited.
  const Importposten& p = m_posten[index.row()];
  const int s = index.column();
  if (p.gebucht) return f;
  if (s == Haken && p.sperre.isEmpty()) f |= Qt::ItemIsUserCheckable;
  // Accounts 1 to 199 count as transfers and take no split, so their share cells stay read-only,
  // as do those of rows with no account.
  const bool transfer = p.gegenkonto != 0 && p.gegenkonto < 200;
  if (s == Konto || s == Beleg || s == Bemerkung || (s >= I && s <= V && p.gegenkonto != 0 && !transfer))
    f |= Qt::ItemIsEditable;
  return f;
}

bool ImportpostenModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  Importposten& p = m_posten[index.row()];
  const int s = index.column();
  if (p.gebucht) return false;
  if (s == Haken && role == Qt::CheckStateRole) {
    if (!p.sperre.isEmpty()) return false;  // "liegt nicht im Buchungsjahr" and the like
    // Any check state other than Checked, including partially checked, counts as unchecked.
    p.markiert = value.toInt() == Qt::Checked;
    m_geaendert = true;
    emit dataChanged(index, index);
    neuNummerieren();  // the rows to book keep numbers without gaps
    return true;
  } else if (role != Qt::EditRole) {
    return false;
  } else if (s == Konto) {
    // The helper returns an error text, empty on success. The whole row is repainted because the
    // account name, shares and hint may follow from the account.
    const QString fehler = gegenkontoSetzen(m_stand, p, value.toString());
    if (!fehler.isEmpty()) {
      m_meldungen.info(fehler);
      return false;
    }
    m_geaendert = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), Anzahl - 1));
    return true;
  } else if (s >= I && s <= V) {
    bool ok = false;
    // Only whole numbers after trimming pass: "12,5" or "50%" are refused, and a value outside 0
    // to 100 is refused as well.
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 100) {
      m_meldungen.info(QStringLiteral("Sie haben einen falschen Betrag eingegeben. Es können nur ganze Zahlen (ohne "
                                      "Komma) mit einem Wert zwischen 0 und 100 eingetragen werden."));
      return false;
    }
    p.anteile[sphaere(s)] = n;
    m_geaendert = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), Anzahl - 1));
    return true;
  } else if (s == Beleg) {
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok || n <= 0 || n > 999999) {
      m_meldungen.info(QStringLiteral("Die eingegebene Belegnummer ist falsch."));
      return false;
    }
    // Stored in normalised form, so " 007" becomes "7". The row is flagged as numbered by hand
    // before the renumbering runs.
    p.beleg = QString::number(n);
    p.belegVonHand = true;
    m_geaendert = true;
    emit dataChanged(index, index);
    neuNummerieren();
    return true;
  } else if (s == Bemerkung) {
    // Never refused: the text is cut to 30 characters by the Cp1252 helper and falls through to
    // the single-cell repaint below.
    p.bemerkung = limitToCp1252(value.toString(), 30);
    m_geaendert = true;
  } else {
    return false;
  }
  emit dataChanged(index, index);
  return true;
}
