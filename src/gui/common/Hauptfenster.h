#pragma once
// What a tab's commands may ask of the main window. The window implements it; the
// command classes of the feature folders see only this, so none of them includes the
// window itself.
#include <exception>

class QDialog;
class TForm_System_Geduld;

namespace zv {
class FileChooser;
class TForm_DataCon;
}  // namespace zv

class Hauptfenster {
 public:
  virtual zv::TForm_DataCon& daten() = 0;
  // Every dialog is shown through here (modally); tests answer the dialogs instead.
  virtual void DialogZeigen(QDialog& dialog) = 0;
  virtual zv::FileChooser& dateiwahl() = 0;
  virtual TForm_System_Geduld* geduld() = 0;
  virtual void NachrichtenVerarbeiten() = 0;
  // A database error: shown as the general error handler shows it.
  virtual void fehlerZeigen(const std::exception& e) = 0;
  // 1 bookings, 2 journals, 3 years and clubs, 4 backup and system.
  virtual void MenuControl(int tab) = 0;
  virtual void Verein_aufrufen() = 0;
  virtual void JahresAnfang_JahresEnde_Setzen() = 0;
  // The booking list of the current financial account, rebuilt.
  virtual void BuchungslisteNeuAufbauen() = 0;
  // Ends the program the way the close box does.
  virtual void beenden() = 0;

 protected:
  ~Hauptfenster() = default;
};

// Show and hide the wait window, when there is one.
void geduldAn(Hauptfenster& fenster);
void geduldAus(Hauptfenster& fenster);
