/*
 * Builds the help panel as a title label over a padded column of word-wrapped plain-text paragraph
 * labels, with a stretch that pushes them to the top. The getters read the texts back from those
 * labels, so titel() returns whatever setTitel last set.
 */
#include "gui/common/HilfePanel.h"

#include <QLabel>
#include <QVBoxLayout>

HilfePanel::HilfePanel(const QString& titel, const QStringList& absaetze, QWidget* parent,
                       int titelPunkte)
    : QFrame(parent) {
  setObjectName(QStringLiteral("HilfePanel"));
  // Without this attribute a QFrame subclass does not paint a background set by a style sheet.
  setAttribute(Qt::WA_StyledBackground);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);

  m_titel = new QLabel(titel, this);
  m_titel->setObjectName(QStringLiteral("HilfeTitel"));
  m_titel->setWordWrap(true);
  // Plain text, so a title or paragraph that contains angle brackets is shown as written and not
  // read as rich text.
  m_titel->setTextFormat(Qt::PlainText);
  QFont f = m_titel->font();
  f.setPointSize(titelPunkte);
  m_titel->setFont(f);
  l->addWidget(m_titel);

  auto* inhalt = new QVBoxLayout;
  inhalt->setContentsMargins(16, 12, 16, 12);
  inhalt->setSpacing(9);
  for (const QString& absatz : absaetze) {
    auto* t = new QLabel(absatz, this);
    t->setObjectName(QStringLiteral("HilfeText"));
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    t->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_texte << t;
    inhalt->addWidget(t);
  }
  inhalt->addStretch(1);
  l->addLayout(inhalt, 1);
}

QString HilfePanel::titel() const { return m_titel->text(); }

void HilfePanel::setTitel(const QString& titel) { m_titel->setText(titel); }

QStringList HilfePanel::texte() const {
  QStringList l;
  for (const QLabel* t : m_texte) l << t->text();
  return l;
}
