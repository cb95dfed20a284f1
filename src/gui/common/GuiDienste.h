#pragma once
// The desktop side of core's services: message boxes, file dialogs and the shell.
#include "common/Services.h"

class QWidget;

// Window title of every message box of the program.
inline constexpr const char* ProgrammTitel = "QEL Belvoro";

// Message texts use "\r" as line break; Qt wants "\n".
QString meldungstextFuerAnzeige(const QString& text);

class GuiMessages : public zv::Messages {
 public:
  void info(const QString& text) override;
  // "Ja" / "Nein"; "Nein" is preselected so that a reflexive Enter never deletes,
  // locks or overwrites anything.
  bool frage(const QString& text) override;
};

class GuiFileChooser : public zv::FileChooser {
 public:
  QString oeffnen(const QString& titel, const QString& ordner, const QString& filter) override;
  // Asks before overwriting an existing file.
  QString speichern(const QString& titel, const QString& vorschlag, const QString& filter) override;
};

// Documents and web addresses go to the desktop's default application; programs
// (or calls with parameters) are started detached so they outlive us.
class GuiShell : public zv::Shell {
 public:
  bool oeffnen(const QString& pfad, const QStringList& parameter = {},
               const QString& arbeitsordner = {}) override;
};

// The window dialogs should belong to: the modal dialog on top, else the active window.
QWidget* dialogElternfenster();
