#pragma once
// The command "Haushaltsplan" on the tab "Journale und Berichte": the budget window; its
// reports show in the tab's preview.
#include <QObject>

#include <functional>

class QAbstractButton;
class Hauptfenster;

class Haushaltsbefehle : public QObject {
  Q_OBJECT
 public:
  using Drucken = std::function<void(const QString& vorlage, int version)>;
  Haushaltsbefehle(Hauptfenster& fenster, QAbstractButton* haushalt, Drucken drucken, QObject* parent = nullptr);

 public slots:
  void SpeedButtonHaushaltClick();

 private:
  Hauptfenster& m_fenster;
  Drucken m_drucken;
};
