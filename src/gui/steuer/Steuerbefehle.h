#pragma once
// Command of the group "Steuerliche Sicht" on the tab "Datensicherung und Systemfunktionen".
#include <QObject>

class QAbstractButton;
class Hauptfenster;

class Steuerbefehle : public QObject {
  Q_OBJECT
 public:
  Steuerbefehle(Hauptfenster& fenster, QAbstractButton* steuer, QObject* parent = nullptr);

 public slots:
  void SpeedButtonSteuerClick();

 private:
  Hauptfenster& m_fenster;
};
