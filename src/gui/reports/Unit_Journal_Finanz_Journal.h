#pragma once
// The period dialogs of the journals and balance lists. The four share one design, told
// here on the financial-account journal: period fields with the day-month entry, the
// option for the sphere columns, for journals the account grid, and the report buttons.
// A dialog's outcome is the token in StringAbbruchSteuerung and the bookings to print.
#include "gui/common/BelvoroDialog.h"
#include "reports/Journalzeitraum.h"

class QGroupBox;
class QRadioButton;
class QStandardItemModel;
class QTableView;

class JournalZeitraumDialog : public BelvoroDialog {
  Q_OBJECT
 public:
  JournalZeitraumDialog(zv::TForm_DataCon& dc, zv::Journalart art, const QString& ueberschrift, QWidget* parent);

  zv::Journalart art() const { return m_art; }
  // The bookings the chosen report prints (empty until a report button was pressed).
  const zv::berichte::Abfrage& abfrage() const { return m_abfrage; }

  QLabel* TextTitel = nullptr;
  QLineEdit* EditZeitraumvon = nullptr;
  QLineEdit* EditZeitraumBis = nullptr;
  QRadioButton* RadioButtonMitDetail = nullptr;
  QRadioButton* RadioButtonOhneDetail = nullptr;
  QTableView* StringGrid_KontenAuswahl = nullptr;  // journals only
  QPushButton* CornerButtonMarkiertesKto = nullptr;  // journals only
  QPushButton* CornerButtonAlleKonten = nullptr;     // journals only
  QPushButton* CornerButtonSaldenliste = nullptr;    // balance lists only
  QPushButton* CornerButtonAbbrechen = nullptr;

 public slots:
  void FormShow() override;
  void EditZeitraumvonEnter();
  void EditZeitraumvonExit();
  void EditZeitraumBisEnter();
  void EditZeitraumBisExit();
  void CornerButtonAlleKontenClick();
  void CornerButtonMarkiertesKtoClick();
  void CornerButtonSaldenlisteClick();
  void CornerButtonAbbrechenClick();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  zv::Journalart m_art;
  zv::berichte::Abfrage m_abfrage;
  QStandardItemModel* m_konten = nullptr;
  bool journal() const;
  void datumVerlassen(QLineEdit* feld, bool start);
  zv::Zeitraum zeitraum();
  void bericht(bool alle);
  // The grid's header: dark red, white text, the captions with a leading blank.
  bool StringGrid_KontenAuswahlDrawColumnHeader(QPainter* p, const QRect& r, int spalte) const;
};

class TForm_Journal_Finanz_Journal : public JournalZeitraumDialog {
  Q_OBJECT
 public:
  explicit TForm_Journal_Finanz_Journal(zv::TForm_DataCon& dc, QWidget* parent = nullptr);
};
