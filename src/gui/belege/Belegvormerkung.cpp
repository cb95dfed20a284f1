/*
 * Collects receipt files for a booking while it is being entered or changed, and passes files
 * straight on outside entry. Paths arrive from the attach button, which asks the binding for a
 * file, or from drops on the entry area, which the event filter catches. Both routes lead to
 * ablegen: outside entry it hands the paths to sofortAnhaengen, and inside entry it reads and
 * checks them, rejects duplicates by content hash and keeps them. anzeigen rebuilds the status
 * line from the kept files and the count of receipts already on the booking. Each Anbindung
 * callback is optional, and an unset one is skipped.
 */
#include "gui/belege/Belegvormerkung.h"

#include "belege/Belege.h"
#include "gui/belege/Belegablage.h"
#include "gui/belege/Belegmarke.h"
#include "gui/common/BelvoroDialog.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyle>

Belegvormerkung::Belegvormerkung(QWidget* flaeche, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Belegvormerkung"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 6, 0, 0);
  l->setSpacing(10);
  m_anhaengen = dialogKnopf(QStringLiteral("Beleg anhängen …"), "ButtonBelegAnhaengen", this);
  m_anhaengen->setIcon(belegmarke());
  m_anhaengen->setFocusPolicy(Qt::NoFocus);
  m_anhaengen->setAutoDefault(false);
  m_verwerfen = dialogKnopf(QStringLiteral("Vormerkung verwerfen"), "ButtonBelegVerwerfen", this);
  m_verwerfen->setFocusPolicy(Qt::NoFocus);
  m_verwerfen->setAutoDefault(false);
  m_zeile = feldNotiz({}, this);
  m_zeile->setObjectName(QStringLiteral("TextBelegvormerkung"));
  m_zeile->setTextFormat(Qt::PlainText);
  m_zeile->setMinimumWidth(100);
  m_zeile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->addWidget(m_anhaengen);
  l->addWidget(m_zeile, 1);
  l->addWidget(m_verwerfen);
  connect(m_anhaengen, &QPushButton::clicked, this, &Belegvormerkung::ButtonAnhaengenClick);
  connect(m_verwerfen, &QPushButton::clicked, this, &Belegvormerkung::ButtonVerwerfenClick);
  // The fields would take a dropped file's path as text.
  flaeche->setAcceptDrops(true);
  flaeche->installEventFilter(this);
  // Only children that exist at this point get the filter; without it each field would handle the
  // drop itself.
  for (QWidget* w : flaeche->findChildren<QWidget*>()) w->installEventFilter(this);
  anzeigen();
}

// A new entry always starts with no kept files; `vorhanden` only feeds the count at the front of
// the status text.
void Belegvormerkung::eingabeBeginnen(int vorhanden) {
  m_dateien.clear();
  m_vorhanden = vorhanden;
  anzeigen();
}

// Ending entry is the same as beginning one with no existing receipts: the kept files and the
// count are both cleared.
void Belegvormerkung::eingabeBeenden() { eingabeBeginnen(0); }

void Belegvormerkung::ablegen(const QStringList& pfade) {
  if (pfade.isEmpty()) return;
  // Outside entry nothing is read or checked here; the paths go on unchanged, and are dropped if
  // no callback is set.
  if (!eingabe()) {
    if (m_an.sofortAnhaengen) m_an.sofortAnhaengen(pfade);
    return;
  }
  const Belegauswahl a = belegdateienLesen(pfade);
  // Any read error rejects the whole batch, so no file of it is kept.
  if (!a.fehler.isEmpty()) {
    if (m_an.melden) m_an.melden(a.fehler);
    return;
  }
  // New hashes join the set as they are checked, so duplicates inside one batch are caught too.
  // Example: x.pdf is kept, then y.pdf and a copy of x.pdf are dropped; the copy matches, its name
  // is reported, and y.pdf is not kept either.
  QSet<QString> schon;
  for (const zv::belege::Belegdatei& d : std::as_const(m_dateien)) schon.insert(zv::belege::sha256(d.inhalt));
  for (const zv::belege::Belegdatei& d : a.dateien) {
    if (schon.contains(zv::belege::sha256(d.inhalt))) {
      if (m_an.melden)
        m_an.melden(QStringLiteral("Die Datei \"%1\" ist für diese Buchung bereits als Beleg vorgemerkt.").arg(d.name));
      return;
    }
    schon.insert(zv::belege::sha256(d.inhalt));
  }
  m_dateien << a.dateien;
  anzeigen();
}

void Belegvormerkung::ButtonAnhaengenClick() {
  if (!m_an.dateiWaehlen) return;
  const QString datei = m_an.dateiWaehlen();
  // A cancelled file dialog returns an empty path, and nothing happens.
  if (!datei.isEmpty()) ablegen({datei});
}

void Belegvormerkung::ButtonVerwerfenClick() {
  m_dateien.clear();
  anzeigen();
}

void Belegvormerkung::anzeigen() {
  const bool e = eingabe();
  QStringList namen;
  for (const zv::belege::Belegdatei& d : std::as_const(m_dateien)) namen << d.name;
  if (!e) {
    m_text = QStringLiteral("Dateien auf diese Fläche ziehen, um sie der gewählten Buchung als Beleg anzuhängen.");
  } else {
    // Example: two existing receipts and a kept file a.pdf give "2 Belege angehängt. Mit der
    // Buchung gespeichert: a.pdf".
    m_text = m_vorhanden == 1   ? QStringLiteral("1 Beleg angehängt. ")
             : m_vorhanden > 1 ? QStringLiteral("%1 Belege angehängt. ").arg(m_vorhanden)
                               : QString();
    m_text += namen.isEmpty()
                  ? QStringLiteral("Belege (PDF, JPEG, PNG, TIFF) können auch auf diese Fläche gezogen werden.")
                  : QStringLiteral("Mit der Buchung gespeichert: %1").arg(namen.join(QStringLiteral(", ")));
  }
  m_zeile->setToolTip(namen.join(QLatin1Char('\n')));
  // A changed dynamic property only restyles the label after the unpolish and polish that follow.
  m_zeile->setProperty("rolle", namen.isEmpty() ? QStringLiteral("feldnotiz") : QStringLiteral("feldtitel"));
  m_zeile->style()->unpolish(m_zeile);
  m_zeile->style()->polish(m_zeile);
  m_verwerfen->setVisible(!namen.isEmpty());
  // The width is at least 100 px, because before the first layout the label can report a smaller
  // width.
  m_zeile->setText(m_zeile->fontMetrics().elidedText(m_text, Qt::ElideMiddle, std::max(m_zeile->width(), 100)));
}

void Belegvormerkung::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The full text stays in m_text, so each resize elides it again instead of shortening the
  // already shortened label text.
  m_zeile->setText(m_zeile->fontMetrics().elidedText(m_text, Qt::ElideMiddle, std::max(m_zeile->width(), 100)));
}

bool Belegvormerkung::eventFilter(QObject* objekt, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDropEvent*>(event);
      // Drags that carry no local file paths go on as usual, so the fields keep their normal drag
      // behaviour.
      if (lokaleDateien(e->mimeData()).isEmpty()) return QWidget::eventFilter(objekt, event);
      // Accepting DragMove as well as DragEnter keeps the drop allowed while the cursor passes
      // over child widgets.
      e->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QStringList pfade = lokaleDateien(e->mimeData());
      if (pfade.isEmpty()) return QWidget::eventFilter(objekt, event);
      e->acceptProposedAction();
      // Returning true keeps the field under the cursor from also inserting the path as text.
      ablegen(pfade);
      return true;
    }
    default:
      return QWidget::eventFilter(objekt, event);
  }
}
