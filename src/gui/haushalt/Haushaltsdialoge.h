#pragma once
// The small dialogs of the budget window: how a plan starts, its approval, a supplementary
// budget and the sub-lines of an account.
#include "gui/common/BelvoroDialog.h"
#include "haushalt/Haushalt.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTableWidget;

class TForm_Haushalt_Start : public BelvoroDialog {
  Q_OBJECT
 public:
  explicit TForm_Haushalt_Start(zv::TForm_DataCon& dc, QWidget* parent = nullptr);
  zv::haushalt::Start start() const;
  double prozent() const;
  void waehlen(zv::haushalt::Start s, const QString& prozent);  // for tests and the keyboard

 public slots:
  void ButtonOKClick();

 private:
  QButtonGroup* m_art = nullptr;
  QLineEdit* m_prozent = nullptr;
  double m_wert = 0;
};

// Approval (`nachtrag` false: date and body) or a supplementary budget (date and reason).
class TForm_Haushalt_Beschluss : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Haushalt_Beschluss(zv::TForm_DataCon& dc, bool nachtrag, QWidget* parent = nullptr);
  QDate datum() const { return m_wert; }
  QString text() const;  // the body or the reason
  void ausfuellen(const QString& datum, const QString& text);

 public slots:
  void ButtonOKClick();

 private:
  bool m_nachtrag;
  QLineEdit* m_datum = nullptr;
  QComboBox* m_durch = nullptr;
  QLineEdit* m_grund = nullptr;
  QDate m_wert;
};

class TForm_Haushalt_Unterpositionen : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Haushalt_Unterpositionen(zv::TForm_DataCon& dc, const QString& konto, const QList<zv::haushalt::Unterzeile>& zeilen,
                                 QWidget* parent = nullptr);
  QList<zv::haushalt::Unterzeile> zeilen() const { return m_ergebnis; }
  QTableWidget* tabelle() const { return m_tabelle; }

 public slots:
  void ButtonOKClick();

 private:
  QTableWidget* m_tabelle = nullptr;
  QList<zv::haushalt::Unterzeile> m_ergebnis;
};
