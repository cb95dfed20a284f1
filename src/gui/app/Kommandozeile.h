#pragma once
// The program without a window: `qel_zv --bericht …` and the other commands. It needs no
// display, locks the data folder like the window does and leaves the club state untouched.
#include <QStringList>

namespace zv::kommandozeile {

// A call with options ("--…") runs without a window.
bool istAufruf(const QStringList& argumente);

// The whole command-line run with an existing application object; prints to stdout/stderr.
int ausfuehren(const QStringList& argumente);

// From main: picks a platform that needs no display, silences the toolkit's chatter and runs.
int ausfuehrenOhneFenster(int argc, char** argv);

// The text of --help.
QString hilfe();

}  // namespace zv::kommandozeile
