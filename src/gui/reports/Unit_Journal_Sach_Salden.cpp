/*
 * Builds the period dialog of the nominal-account balance list from the shared
 * JournalZeitraumDialog, with its journal kind and caption.
 */
#include "gui/reports/Unit_Journal_Sach_Salden.h"

TForm_Journal_Sach_Salden::TForm_Journal_Sach_Salden(zv::TForm_DataCon& dc, QWidget* parent)
    : JournalZeitraumDialog(dc, zv::Journalart::SachSalden, QStringLiteral("Sachkonten Saldenliste"), parent) {
  setObjectName(QStringLiteral("TForm_Journal_Sach_Salden"));
}
