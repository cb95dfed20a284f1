#pragma once
// The quiet line on the bookings tab: how close W's receipts of the year are to their tax
// limit; amber from 80 %, red above. Read in idle time after the list changed, so a save
// never waits for it.
#include <QLabel>

class QTimer;

namespace zv {
class TForm_DataCon;
}

class Grenzzeile : public QLabel {
  Q_OBJECT
 public:
  explicit Grenzzeile(QWidget* parent);
  // Reads the figures again shortly (several calls in a row read once).
  void spaeterAktualisieren(zv::TForm_DataCon* dc);
  void aktualisieren();

 private:
  zv::TForm_DataCon* m_dc = nullptr;
  QTimer* m_timer;
};
