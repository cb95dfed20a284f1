#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"

#include "data/Unit_DataCon.h"

TForm_Buchung_Frame_Haupt::TForm_Buchung_Frame_Haupt(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TForm_Buchung_Frame_Haupt"));
  setAttribute(Qt::WA_StyledBackground);
}

// Nothing is bound yet: the booking list has no data until the booking features exist.
void TForm_Buchung_Frame_Haupt::DisconnectFields() {}
void TForm_Buchung_Frame_Haupt::ConnectFields() {}
void TForm_Buchung_Frame_Haupt::PrepareScreen() {}

// The list itself is shown by the booking features; reading it already settles the
// current account and the running balances.
void TForm_Buchung_Frame_Haupt::FinanzkontoWechseln() {
  if (!m_dc || m_dc->StringAktVereinsNummer.isEmpty()) return;
  try {
    m_liste = zv::FinanzkontoWechseln(*m_dc);
  } catch (const std::exception& e) {
    m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(e.what()));
  }
}
