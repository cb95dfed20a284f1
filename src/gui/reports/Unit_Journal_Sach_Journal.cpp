/*
 * Builds the period dialog of the nominal-account journals from the shared JournalZeitraumDialog,
 * with its journal kind and caption.
 */
#include "gui/reports/Unit_Journal_Sach_Journal.h"

TForm_Journal_Sach_Journal::TForm_Journal_Sach_Journal(zv::TForm_DataCon& dc, QWidget* parent)
    : JournalZeitraumDialog(dc, zv::Journalart::SachJournal, QStringLiteral("Sachkontenjournale"), parent) {
  setObjectName(QStringLiteral("TForm_Journal_Sach_Journal"));
}
