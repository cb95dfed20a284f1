/*
 * Reads receipt files from disk and checks each one with the store's check, decoding image types
 * with QImageReader as well. It returns either all the files or only the message for the first one
 * refused. It also extracts local paths from drag data. Zeilenablage filters a list's viewport
 * events and passes files dropped onto a valid row, with that row, to a callback.
 */
#include "gui/belege/Belegablage.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>

namespace {

// The stored check reads the structure; an image must also decode here, where pictures exist.
QString bildPruefen(const zv::belege::Belegdatei& d) {
  const auto art = zv::belege::artNachName(d.name);
  // Unknown types and PDFs pass unchecked here; only image types are decoded.
  if (!art || *art == zv::belege::Belegart::Pdf) return {};
  QBuffer puffer;
  puffer.setData(d.inhalt);
  QImageReader leser(&puffer);
  if (!leser.read().isNull()) return {};
  return QStringLiteral("Die Datei \"%1\" ist keine gültige %2-Datei oder sie ist beschädigt. Sie wurde nicht "
                        "angehängt.")
      .arg(d.name, zv::belege::artName(*art));
}

}  // namespace

Belegauswahl belegdateienLesen(const QStringList& pfade) {
  Belegauswahl a;
  for (const QString& p : pfade) {
    const zv::belege::Leseergebnis r = zv::belege::dateiLesen(p);
    QString fehler = r.fehler;
    // Decoding only runs when reading succeeded and the store's check raised nothing.
    if (r.datei && fehler.isEmpty()) fehler = bildPruefen(*r.datei);
    // The first error discards files that were already read, so the result is all the files or
    // none.
    if (!fehler.isEmpty()) return {{}, fehler + QStringLiteral("\r\rEs wurden keine Daten verändert.")};
    a.dateien << *r.datei;
  }
  return a;
}

QString belegdateiFilter() { return QStringLiteral("Belege (*.pdf *.jpg *.jpeg *.png *.tif *.tiff)"); }

QStringList lokaleDateien(const QMimeData* daten) {
  QStringList pfade;
  if (!daten) return pfade;
  for (const QUrl& u : daten->urls())
    if (u.isLocalFile()) pfade << u.toLocalFile();
  return pfade;
}

Zeilenablage::Zeilenablage(QAbstractItemView* liste, std::function<bool()> erlaubt, Ziel ziel)
    : QObject(liste), m_liste(liste), m_erlaubt(std::move(erlaubt)), m_ziel(std::move(ziel)) {
  // The filter sits on the viewport because an item view receives its drag events there, not on
  // the view itself.
  liste->viewport()->setAcceptDrops(true);
  liste->viewport()->installEventFilter(this);
}

bool Zeilenablage::eventFilter(QObject* objekt, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDropEvent*>(event);
      // Accepted only when allowed, with at least one local file, and with the cursor over a row.
      // Returning true keeps the view's own drag handling from seeing the event.
      const bool ok = m_erlaubt() && !lokaleDateien(e->mimeData()).isEmpty() &&
                      m_liste->indexAt(e->position().toPoint()).isValid();
      if (ok) e->acceptProposedAction();
      else e->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QModelIndex i = m_liste->indexAt(e->position().toPoint());
      const QStringList pfade = lokaleDateien(e->mimeData());
      // Checked again at the drop, because the permission or the row under the cursor may differ
      // from the last move.
      if (!m_erlaubt() || !i.isValid() || pfade.isEmpty()) {
        e->ignore();
        return true;
      }
      e->acceptProposedAction();
      m_ziel(i.row(), pfade);
      return true;
    }
    default:
      return QObject::eventFilter(objekt, event);
  }
}
