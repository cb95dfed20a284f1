#pragma once
// Program entry: splash, windows, data module, message loop.
int ProgrammAusfuehren(int argc, char** argv);
