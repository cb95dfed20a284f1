/*
 * Declares the dialog that maintains the current club-year's chart of accounts: a table of
 * accounts with its command buttons, plus two entry panels, one for a new account and one for
 * changing an account's name, each with its own confirm and cancel buttons. The table is fed by a
 * KontenModel, and the pending changes are held in a zv::Kontenpflege that callers can only read.
 * QDialog::done is overridden, so accept, reject and closing the window all pass through this
 * class before the dialog ends.
 */
#pragma once
// Chart maintenance of the current club-year: add, rename and delete accounts; the
// changes are written together when the dialog closes.
#include "accounts/Kontenpflege.h"
#include "gui/common/BelvoroDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTableView;
class HilfePanel;
class KontenModel;

class TForm_Buchung_Konto_Anpassen : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_Buchung_Konto_Anpassen(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  KontenModel* kontenModel() const { return m_model; }
  const zv::Kontenpflege& kontenpflege() const { return m_pflege; }
  // Paints one header cell of the account table for column spalte; the bool result goes back to
  // whoever does the painting.
  bool StringGrid_KontenDrawColumnHeader(QPainter* painter, const QRect& rect, int spalte) const;

  QLabel* LabelListe = nullptr;
  QTableView* StringGrid_Konten = nullptr;
  QPushButton* CornerButtonKtoNeuesKonto = nullptr;
  QPushButton* CornerButtonKontoAendern = nullptr;
  QPushButton* CornerButtonKontoloeschen = nullptr;
  QPushButton* CornerButtonKontenplandrucken = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;

  QWidget* PanelNeuesKonto = nullptr;
  QLineEdit* EditNeuesKontoNummer = nullptr;
  QLineEdit* EditNeuesKontoBezeichnung = nullptr;
  QPushButton* CornerButtonNeuesKontoSpeichern = nullptr;
  QPushButton* CornerButtonNeuesKontoAbbrechen = nullptr;

  QWidget* PanelBezeichnungAendern = nullptr;
  QLabel* TextBezeichnungAendern = nullptr;
  QLineEdit* DBEditNeueBezeichnung = nullptr;
  // Callers should treat this combo box as meaningful only for nominal accounts, as the field's
  // comment says.
  QComboBox* ComboZuwendungskonto = nullptr;  // nominal accounts only
  QPushButton* CornerButtonBezeichnungAendernOK = nullptr;
  QPushButton* CornerButtonBezeichnungAendernAbbrechen = nullptr;

  HilfePanel* hilfe = nullptr;

 public slots:
  void FormShow() override;
  void CornerButtonKtoNeuesKontoClick();
  void CornerButtonNeuesKontoSpeichernClick();
  void CornerButtonNeuesKontoAbbrechenClick();
  void CornerButtonKontoAendernClick();
  void CornerButtonBezeichnungAendernOKClick();
  void CornerButtonBezeichnungAendernAbbrechenClick();
  void CornerButtonKontoloeschenClick();
  void CornerButtonKontenplandruckenClick();
  void CornerButtonAbbrechenClick();
  // Writes the pending changes. When that fails the user may discard them; false keeps
  // the dialog open with the changes still pending.
  bool FormClose();

 protected:
  void done(int r) override;

 private:
  void bereichZeigen(QWidget* seite);
  void anzeigen(int zeile);
  int markierteZeile() const;

  // Held by value, so the pending changes exist exactly as long as the dialog, and kontenpflege()
  // gives out only a const reference to them.
  zv::Kontenpflege m_pflege;
  KontenModel* m_model = nullptr;
  QStackedWidget* m_knopfBereich = nullptr;
  QWidget* m_knoepfe = nullptr;
};
