/*
 * The balance-list dialog over the financial accounts: the shared period dialog with its own kind
 * and heading.
 */
#include "gui/reports/Unit_Journal_Finanz_Salden.h"

TForm_Journal_Finanz_Salden::TForm_Journal_Finanz_Salden(zv::TForm_DataCon& dc, QWidget* parent)
    : JournalZeitraumDialog(dc, zv::Journalart::FinanzSalden, QStringLiteral("Finanzkonten Saldenliste"), parent) {
  setObjectName(QStringLiteral("TForm_Journal_Finanz_Salden"));
}
