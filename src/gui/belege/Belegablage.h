#pragma once
// Receipt files from outside: read and checked (the picture must also decode), and dropped
// onto a row of a list.
#include "belege/Belegpruefung.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QMimeData;

struct Belegauswahl {
  QList<zv::belege::Belegdatei> dateien;
  QString fehler;  // German, for the first file refused; then `dateien` is empty
};
// All or none of the files, checked as the store checks them and an image decoded once.
Belegauswahl belegdateienLesen(const QStringList& pfade);
// The file chooser's filter for receipts.
QString belegdateiFilter();
// The local files of a drag (links to the web are none).
QStringList lokaleDateien(const QMimeData* daten);

// Files dropped onto a row of `liste` go to `ziel` with that row, while `erlaubt` says so.
class Zeilenablage : public QObject {
 public:
  using Ziel = std::function<void(int zeile, const QStringList& pfade)>;
  Zeilenablage(QAbstractItemView* liste, std::function<bool()> erlaubt, Ziel ziel);

 protected:
  bool eventFilter(QObject* objekt, QEvent* event) override;

 private:
  QAbstractItemView* m_liste;
  std::function<bool()> m_erlaubt;
  Ziel m_ziel;
};
