#pragma once
// The bookings of one financial account as the booking grid shows them: eight columns
// for a two-sphere club, ten for a four-sphere one.
#include "bookings/Listenzeilen.h"
#include "data/Zeilen.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <optional>

class BuchungslisteModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Spalte { Beleg, Datum, Betrag, Konto, Kontenbezeichnung, IBetrag, WBetrag, ZBetrag, VBetrag, Bemerkung, Saldo };

  explicit BuchungslisteModel(QObject* parent = nullptr);

  // The account's list reads its whole rows as the grid asks for them.
  void setzen(const zv::Listenzeilen& zeilen, bool vierBereiche);
  // A booking just written joins the open entry list without a rebuild.
  void anhaengen(const zv::BuchungZeile& zeile);
  const zv::Listenzeilen& zeilen() const { return m_zeilen; }
  // Receipts per booking key; a row with any shows the paper clip beside its voucher number.
  void belegeSetzen(const QHash<qint64, int>& anzahl);
  int belege(int row) const;
  std::optional<zv::BuchungZeile> zeile(int row) const;
  bool vierBereiche() const { return m_vier; }
  // The column shown at `section`; two-sphere clubs skip Z and V.
  Spalte spalte(int section) const;
  int breite(int section) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  zv::Listenzeilen m_zeilen;
  bool m_vier = false;
  QHash<qint64, int> m_belege;
};
