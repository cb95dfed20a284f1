/*
 * Program entry point; everything is delegated to ProgrammAusfuehren.
 */
#include "gui/app/Programm.h"

int main(int argc, char** argv) { return ProgrammAusfuehren(argc, argv); }
