/*
 * Builds the frameless notice window as a fixed-size widget: a 30-pixel title label sits above a
 * centred, word-wrapped text that takes the remaining height. The getters return the texts of
 * those two labels.
 */
#include "gui/common/HinweisFenster.h"

#include <QLabel>
#include <QVBoxLayout>

HinweisFenster::HinweisFenster(const QString& text, QSize groesse, Qt::WindowFlags art,
                               QWidget* parent)
    : QWidget(parent, art | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("HinweisFenster"));
  setAttribute(Qt::WA_StyledBackground);
  // Closing the main window must end the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The size is fixed, so a long text wraps inside the window instead of enlarging it.
  setFixedSize(groesse);
  setWindowTitle(QStringLiteral("QEL Belvoro"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_titel = new QLabel(QStringLiteral("QEL Belvoro"), this);
  m_titel->setObjectName(QStringLiteral("HinweisTitel"));
  m_titel->setFixedHeight(30);
  m_text = new QLabel(text, this);
  m_text->setObjectName(QStringLiteral("HinweisText"));
  m_text->setAlignment(Qt::AlignCenter);
  m_text->setWordWrap(true);
  layout->addWidget(m_titel);
  layout->addWidget(m_text, 1);
}

QString HinweisFenster::titelzeile() const { return m_titel->text(); }
QString HinweisFenster::text() const { return m_text->text(); }
