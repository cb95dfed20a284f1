#pragma once
// Linen help panel on the right of a dialog: a dark-red title bar and a few paragraphs.
#include <QFrame>
#include <QStringList>

class QLabel;

class HilfePanel : public QFrame {
  Q_OBJECT
 public:
  HilfePanel(const QString& titel, const QStringList& absaetze, QWidget* parent = nullptr,
             int titelPunkte = 16);

  QString titel() const;
  // Some callers retitle the panel while they show the dialog.
  void setTitel(const QString& titel);
  QStringList texte() const;

 private:
  QLabel* m_titel;
  QList<QLabel*> m_texte;
};
