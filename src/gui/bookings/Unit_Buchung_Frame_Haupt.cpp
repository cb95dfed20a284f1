#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"

TForm_Buchung_Frame_Haupt::TForm_Buchung_Frame_Haupt(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TForm_Buchung_Frame_Haupt"));
  setAttribute(Qt::WA_StyledBackground);
}

// Nothing is bound yet: the booking list has no data until the booking features exist.
void TForm_Buchung_Frame_Haupt::DisconnectFields() {}
void TForm_Buchung_Frame_Haupt::PrepareScreen() {}
void TForm_Buchung_Frame_Haupt::FinanzkontoWechseln() {}
