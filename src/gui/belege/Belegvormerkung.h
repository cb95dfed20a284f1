#pragma once
// The receipts line of the booking entry: files chosen or dropped while a booking is typed are
// kept here, checked, and saved with the booking in its transaction. Outside entry, files go
// straight to the booking shown.
#include "belege/Belegpruefung.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

class Belegvormerkung : public QWidget {
  Q_OBJECT
 public:
  struct Anbindung {
    std::function<QString()> dateiWaehlen;  // a path, empty when cancelled
    std::function<bool()> inEingabe;        // a booking is being entered or changed
    std::function<void(const QStringList&)> sofortAnhaengen;  // to the booking shown
    std::function<void(const QString&)> melden;
  };
  // Files dropped anywhere on `flaeche` (the entry area) arrive here too.
  Belegvormerkung(QWidget* flaeche, QWidget* parent);
  void anbindungSetzen(Anbindung a) { m_an = std::move(a); }

  const QList<zv::belege::Belegdatei>& dateien() const { return m_dateien; }
  // Entry begins (`vorhanden` receipts are on the booking being changed) or ends; nothing kept.
  void eingabeBeginnen(int vorhanden);
  void eingabeBeenden();
  // Reads and checks the files; kept for the booking (entry) or attached to the one shown.
  void ablegen(const QStringList& pfade);

 public slots:
  void ButtonAnhaengenClick();
  void ButtonVerwerfenClick();

 protected:
  bool eventFilter(QObject* objekt, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void anzeigen();
  bool eingabe() const { return m_an.inEingabe && m_an.inEingabe(); }

  Anbindung m_an;
  QList<zv::belege::Belegdatei> m_dateien;
  int m_vorhanden = 0;
  QString m_text;
  QPushButton* m_anhaengen = nullptr;
  QPushButton* m_verwerfen = nullptr;
  QLabel* m_zeile = nullptr;
};
