#pragma once
// The files the program lives on: whatever the user chooses to write (a report, an export,
// page images, a backup, a template under a new name) must never land on one of them.
#include "common/Zieldatei.h"

namespace zv {

class TForm_DataCon;

// Database with its journals, settings, templates, help documents and every working and
// hand-off file of the data folder `dc` uses.
Schreibschutz schreibschutz(const TForm_DataCon& dc);

}  // namespace zv
