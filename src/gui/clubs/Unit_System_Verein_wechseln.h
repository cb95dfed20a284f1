#pragma once
// Club selection and login: lists the clubs, takes the user name and, for a club with
// an application password, the password; the outcome is the navigation token.
#include "clubs/Vereine.h"
#include "gui/common/BelvoroDialog.h"

#include <optional>

class QLineEdit;
class QPainter;
class QPushButton;
class QTableView;
class HilfePanel;
class TForm_System_Hilfe;
class VereineModel;

class TForm_System_Verein_wechseln : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_Verein_wechseln(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  // The marked club; the password dialog works on it after "Passwort festlegen / verwalten".
  std::optional<zv::VereinZeile> markierterVerein() const;
  const zv::VereinAnmeldung& anmeldung() const { return m_anmeldung; }
  VereineModel* vereineModel() const { return m_model; }

  // Dark-red header cells with white captions.
  void StringGrid_VereineDrawColumnHeader(QPainter* painter, const QRect& rect, int spalte) const;

  QTableView* StringGrid_Vereine = nullptr;
  QLineEdit* Edit_Benutzername = nullptr;
  QLineEdit* Edit_Anwednungspasswort = nullptr;
  QPushButton* CornerButtonHilfe = nullptr;
  QPushButton* CornerButton_Verein_laden = nullptr;
  QPushButton* CornerButton_Neuen_Verein = nullptr;
  QPushButton* CornerButton_Passwort = nullptr;
  QPushButton* CornerButton_Abbrechen = nullptr;
  HilfePanel* hilfe = nullptr;
  TForm_System_Hilfe* Form_System_Hilfe = nullptr;

 public slots:
  void FormShow() override;
  void Edit_Bug_fix_on_ChangeChange();
  void CornerButton_Verein_ladenClick();
  void CornerButton_Neuen_VereinClick();
  void CornerButton_PasswortClick();
  void CornerButton_AbbrechenClick();
  void CornerButtonHilfeClick();
  // Every way of closing passes here; false keeps the dialog open.
  bool FormClose();

 protected:
  void done(int r) override;

 private:
  void schliessenMit(const char* token);

  VereineModel* m_model = nullptr;
  zv::VereinAnmeldung m_anmeldung;
};
