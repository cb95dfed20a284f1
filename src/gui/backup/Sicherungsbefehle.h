#pragma once
// Commands of the backup group on the tab "Datensicherung und Systemfunktionen":
// back up, restore and export the current club.
#include <QObject>

class QAbstractButton;
class Hauptfenster;
class TForm_System_Datensicherung;

class Sicherungsbefehle : public QObject {
  Q_OBJECT
 public:
  Sicherungsbefehle(Hauptfenster& fenster, QAbstractButton* sichern, QAbstractButton* wiederherstellen,
                    QAbstractButton* exportieren, QObject* parent = nullptr);
  void DialogSetzen(TForm_System_Datensicherung* datensicherung) { m_datensicherung = datensicherung; }

 public slots:
  void SpeedButtonDatenSichernClick();
  void SpeedButtonWiederherstellenClick();
  void SpeedButtonExportClick();

 private:
  Hauptfenster& m_fenster;
  TForm_System_Datensicherung* m_datensicherung = nullptr;
};
