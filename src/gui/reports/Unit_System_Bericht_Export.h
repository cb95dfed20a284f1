#pragma once
// The export format dialog: one button per format; the choice is left in
// String_Export_Auswahl ("None" when cancelled).
#include "gui/common/BelvoroDialog.h"

class TForm_System_Bericht_Export : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_Bericht_Export(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QString String_Export_Auswahl = QStringLiteral("None");

 public slots:
  void FormShow() override;

 private:
  QPushButton* formatKnopf(const QString& oben, const QString& unten, const char* name, const QString& wert);
};
