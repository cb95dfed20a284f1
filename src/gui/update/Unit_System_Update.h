#pragma once
// Update dialog: offers a newer version, downloads it with a progress bar and hands the
// package to the system once its signature holds.
#include "gui/common/BelvoroDialog.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zv {
class UpdateDownload;
}

class TForm_System_Update : public BelvoroDialog {
  Q_OBJECT
 public:
  explicit TForm_System_Update(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QFrame* RectangleBackground1 = nullptr;  // offer
  QLabel* TextAngebot = nullptr;
  QPushButton* CornerButtonInstallieren = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;
  QFrame* RectangleBackground2 = nullptr;  // download
  QLabel* TextHinweisHomepage = nullptr;
  QProgressBar* ProgressBarUpdate = nullptr;
  QPushButton* CornerButton_Abbrechen = nullptr;

  // The offer as one text, the blanks between its sentences included.
  static QString angebotsText();
  bool downloadLaeuft() const { return m_download != nullptr; }
  // A stalled transfer fails after this long; tests shorten it.
  int stillstandMs = 30000;

 public slots:
  void FormShow() override;
  void CornerButtonInstallierenClick();
  void CornerButtonAbbrechenClick();
  void CornerButton_AbbrechenClick();
  void DownloadUpdate();
  void IdHTTP1WorkBegin(qint64 gesamt);
  void IdHTTP1Work(qint64 empfangen);
  void IdHTTP1WorkEnd();

 protected:
  // The close box during a download aborts it like "Abbrechen".
  void reject() override;

 private:
  zv::UpdateDownload* m_download = nullptr;  // only while DownloadUpdate runs
};
