#pragma once
// Help dialog: the three help documents, the learning videos and the way out. The
// targets go to the desktop's viewer; a missing one is named in a message.
#include "gui/common/BelvoroDialog.h"

class QLabel;
class QPushButton;

class TForm_System_Hilfe : public BelvoroDialog {
  Q_OBJECT
 public:
  TForm_System_Hilfe(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QLabel* ueberschrift = nullptr;
  QList<QLabel*> einleitung;
  QPushButton* CornerButtonBuchungsverarbeitung = nullptr;
  QPushButton* CornerButtonKontenplan = nullptr;
  QPushButton* CornerButtonHandbuch = nullptr;
  QPushButton* CornerButtonVideo = nullptr;
  QPushButton* CornerButtonBeenden = nullptr;
  // The explanation beside each of the first four buttons, in their order.
  QList<QLabel*> erklaerungen;

 public slots:
  void CornerButtonBuchungsverarbeitungClick();
  void CornerButtonKontenplanClick();
  void CornerButtonHandbuchClick();
  void CornerButtonVideoClick();
  void CornerButtonBeendenClick();
};
