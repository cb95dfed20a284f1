#pragma once
// The receipts of one booking: the list on the left, the chosen one shown on the right (PDF
// pages and images, zoom, page through). Receipts are attached, removed while the booking is
// not locked, and copied out to a file.
#include "belege/Belege.h"
#include "gui/common/BelvoroDialog.h"

#include <QImage>
#include <functional>
#include <memory>

class QBuffer;
class QLabel;
class QListWidget;
class QPdfDocument;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace zv {
class FileChooser;
}

class Belegfenster : public BelvoroDialog {
  Q_OBJECT
 public:
  Belegfenster(zv::TForm_DataCon& dc, std::function<zv::FileChooser&()> dateiwahl, QWidget* parent = nullptr);
  ~Belegfenster() override;

  // The booking whose receipts are shown next.
  void buchungSetzen(qint64 schluessel);
  // Whether receipts were attached or removed while shown (the list's marks then change).
  bool geaendert() const { return m_geaendert; }
  // Attaches the files (as chosen or dropped) to the booking; messages go through the data module.
  void dateienAnhaengen(const QStringList& pfade);

  // The print dialog; true when the user chose to print (tests set the printer up themselves).
  void druckdialogSetzen(std::function<bool(QPrinter&)> dialog) { m_druckdialog = std::move(dialog); }

  int seite() const { return m_seite; }
  int seitenzahl() const { return m_seitenzahl; }
  double zoom() const { return m_zoom; }

 public slots:
  void FormShow() override;
  void ButtonAnhaengenClick();
  void ButtonEntfernenClick();
  void ButtonSpeichernClick();
  void ButtonDruckenClick();
  void ButtonVorClick();
  void ButtonZurueckClick();
  void ButtonGroesserClick();
  void ButtonKleinerClick();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void listeLaden();
  void belegZeigen();
  void seiteZeigen();
  void knoepfeSetzen();
  const zv::belege::Beleg* gewaehlt() const;
  // Paints the pages [von, bis] of the receipt shown; false when the printer failed.
  bool seitenDrucken(QPrinter& drucker, int von, int bis);

  std::function<zv::FileChooser&()> m_dateiwahl;
  std::function<bool(QPrinter&)> m_druckdialog;
  qint64 m_buchung = 0;
  QList<zv::belege::Beleg> m_belege;
  bool m_geaendert = false;
  QByteArray m_inhalt;
  QString m_grund;  // why the chosen receipt cannot be shown
  std::unique_ptr<QPdfDocument> m_pdf;
  QImage m_bild;
  std::unique_ptr<QBuffer> m_puffer;
  int m_seite = 0;
  int m_seitenzahl = 0;
  double m_zoom = 1.0;

  QLabel* m_kopf = nullptr;
  QListWidget* m_liste = nullptr;
  QScrollArea* m_flaeche = nullptr;
  QLabel* m_ansicht = nullptr;
  QLabel* m_seitenText = nullptr;
  QPushButton* m_anhaengen = nullptr;
  QPushButton* m_entfernen = nullptr;
  QPushButton* m_speichern = nullptr;
  QPushButton* m_drucken = nullptr;
  QPushButton* m_zurueck = nullptr;
  QPushButton* m_vor = nullptr;
  QPushButton* m_kleiner = nullptr;
  QPushButton* m_groesser = nullptr;
};
