#pragma once
// Commands of the group "Zuwendungen" on the tab "Datensicherung und Systemfunktionen": the
// window of the donation receipts and the club's tax data.
#include <QObject>

class QAbstractButton;
class Hauptfenster;

class Zuwendungsbefehle : public QObject {
  Q_OBJECT
 public:
  Zuwendungsbefehle(Hauptfenster& fenster, QAbstractButton* zuwendungen, QAbstractButton* steuerdaten,
                    QObject* parent = nullptr);

 public slots:
  void SpeedButtonZuwendungenClick();
  void SpeedButtonSteuerdatenClick();

 private:
  Hauptfenster& m_fenster;
};
