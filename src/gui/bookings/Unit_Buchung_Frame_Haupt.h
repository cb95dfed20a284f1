#pragma once
// Body of the bookings tab: the booking list of the current financial account and
// the entry form. For now an empty white frame; the list and the entry form come
// with the booking features.
#include "bookings/Buchungen.h"

#include <QFrame>

namespace zv {
class TForm_DataCon;
}

class TForm_Buchung_Frame_Haupt : public QFrame {
  Q_OBJECT
 public:
  explicit TForm_Buchung_Frame_Haupt(QWidget* parent = nullptr);

  // The data module arrives after the frame was built.
  void DataConSetzen(zv::TForm_DataCon* dc) { m_dc = dc; }

  // Unbinds the fields and the lock-state link so that switching tabs or clubs
  // cannot write into a booking.
  void DisconnectFields();
  // Binds them again.
  void ConnectFields();
  // Sets up the screen for the current club year (columns for two or four spheres).
  void PrepareScreen();
  // Rebuilds the booking list of the current financial account.
  void FinanzkontoWechseln();
  const zv::Buchungsliste& liste() const { return m_liste; }

 private:
  zv::TForm_DataCon* m_dc = nullptr;
  zv::Buchungsliste m_liste;
};
