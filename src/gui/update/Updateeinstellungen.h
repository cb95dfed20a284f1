#pragma once
// The update settings of Belvoro.ini as a small form: server, access and signature key.
// The password is typed masked and never shown again; an empty password field keeps the
// stored one.
#include "gui/common/BelvoroDialog.h"

#include <QStringList>

class QLineEdit;

class TForm_Update_Einstellungen : public BelvoroDialog {
  Q_OBJECT
 public:
  explicit TForm_Update_Einstellungen(zv::TForm_DataCon& dc, QWidget* parent = nullptr);

  QLineEdit* EditUpdateHost = nullptr;
  QLineEdit* EditBenutzer = nullptr;
  QLineEdit* EditPasswort = nullptr;
  QLineEdit* EditDownloadHost = nullptr;
  QLineEdit* EditSchluessel = nullptr;
  QLineEdit* EditHomepage = nullptr;
  QPushButton* CornerButtonSpeichern = nullptr;
  QPushButton* CornerButtonAbbrechen = nullptr;

  // The settings file's lines with the form's values put in; the other lines stay as they
  // are. Empty with `fehler` set when a value cannot be stored.
  static QStringList eingetragen(QStringList zeilen, const QList<std::pair<QString, QString>>& werte, QString* fehler);

 public slots:
  void FormShow() override;
  void CornerButtonSpeichernClick();

 private:
  QString iniPfad() const;
  bool m_passwortGesetzt = false;
};
