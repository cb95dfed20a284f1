#pragma once
// Body of the journals tab: the report preview. For now an empty white frame; the
// preview comes with the report features.
#include <QFrame>

class TForm_Journal_Frame_Haupt : public QFrame {
  Q_OBJECT
 public:
  explicit TForm_Journal_Frame_Haupt(QWidget* parent = nullptr);

  // Detaches the report data so that other tabs can reuse the booking queries.
  void DisconnectData();
  // Completes the report columns of the year's bookings.
  void BuchungsdateiVervollstaendigen();
  void ConnectData();
  // Shows the empty report in the preview.
  void Aufruf_Leer();
};
