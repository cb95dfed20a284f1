/*
 * Gives every dialog derived from it the same frame: modal, fixed size, the program caption, and
 * F1 opening the manual chapter chosen by the dialog's object name. Each show started from code
 * centres the dialog and then runs FormShow. The free helpers build the labels, buttons and
 * length-limited line edits the dialogs share, and database errors go out through the data
 * connection's message service.
 */
#include "gui/common/BelvoroDialog.h"

#include <QPushButton>

#include "common/Codec1252.h"
#include "data/Unit_DataCon.h"
#include "hilfe/Hilfe.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QValidator>

namespace {

// Drops what the code page cannot hold instead of refusing the whole input, so that
// pasted text keeps its other characters.
class Cp1252Validator : public QValidator {
 public:
  using QValidator::QValidator;
  // Example: with the cursor at 3 behind two allowed characters and one the code page lacks, the
  // filtered prefix has length 2. pos becomes 2, so the cursor stays behind the last kept
  // character.
  State validate(QString& input, int& pos) const override {
    const QString vorCursor = zv::limitToCp1252(input.left(pos));
    const QString gefiltert = zv::limitToCp1252(input);
    if (gefiltert != input) {
      input = gefiltert;
      pos = static_cast<int>(vorCursor.size());
    }
    // Always Acceptable: input is filtered but never refused.
    return Acceptable;
  }
};

}  // namespace

// CustomizeWindowHint with only the title and close hints leaves out the minimize and maximize
// buttons.
BelvoroDialog::BelvoroDialog(zv::TForm_DataCon& dc, QSize groesse, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_dc(dc) {
  setWindowTitle(QStringLiteral("QEL Belvoro"));
  setProperty("rolle", QStringLiteral("belvoro"));
  setModal(true);
  setFixedSize(groesse);
  // F1: the manual at the chapter of this window.
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { zv::hilfe::kapitelOeffnen(m_dc, zv::hilfe::kapitelFuer(objectName())); });
}

void BelvoroDialog::showEvent(QShowEvent* event) {
  // Spontaneous shows come from the window system, such as restoring a minimized window, so only a
  // show from code centres the dialog and runs FormShow again.
  if (!event->spontaneous()) {
    QRect bezug;
    // The main window is the reference only while it is visible; otherwise the free area of the
    // dialog's screen is used.
    if (QWidget* p = parentWidget(); p && p->window()->isVisible())
      bezug = p->window()->frameGeometry();
    else if (QScreen* s = screen())
      bezug = s->availableGeometry();
    if (bezug.isValid()) {
      // expandedTo covers a frame geometry that is not yet known before the first show and would
      // then be smaller than the client size.
      QRect r(QPoint(), frameGeometry().size().expandedTo(size()));
      r.moveCenter(bezug.center());
      move(r.topLeft());
    }
    // FormShow runs before QDialog::showEvent, so the fields it fills are in place before the
    // dialog is painted.
    FormShow();
  }
  QDialog::showEvent(event);
}

void BelvoroDialog::fehlerZeigen(const std::exception& e) {
  // "\r" is the line break of the program's message texts.
  m_dc.meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") +
                        QString::fromUtf8(e.what()));
}

QLabel* feldTitel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setProperty("rolle", QStringLiteral("feldtitel"));
  // Plain text, so a caption containing "<" is shown as typed and not read as rich text.
  l->setTextFormat(Qt::PlainText);
  return l;
}

QLabel* feldNotiz(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setProperty("rolle", QStringLiteral("feldnotiz"));
  l->setTextFormat(Qt::PlainText);
  return l;
}

void eingabeBegrenzen(QLineEdit* feld, int maxLaenge) {
  feld->setMaxLength(maxLaenge);
  // The validator is parented to the field and is deleted with it.
  feld->setValidator(new Cp1252Validator(feld));
}

QPushButton* dialogKnopf(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}
