#include "gui/reports/Unit_Journal_Frame_Haupt.h"

TForm_Journal_Frame_Haupt::TForm_Journal_Frame_Haupt(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TForm_Journal_Frame_Haupt"));
  setAttribute(Qt::WA_StyledBackground);
}

// No report data exists yet: the preview and its data come with the report features.
void TForm_Journal_Frame_Haupt::DisconnectData() {}
void TForm_Journal_Frame_Haupt::BuchungsdateiVervollstaendigen() {}
void TForm_Journal_Frame_Haupt::ConnectData() {}
void TForm_Journal_Frame_Haupt::Aufruf_Leer() {}
