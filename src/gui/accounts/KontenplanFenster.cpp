/*
 * Shows the current chart of accounts read-only. The constructor lays out a title, a grid fed by a
 * KontenModel in sphere mode and a close button. FormShow reloads the accounts through
 * Kontenpflege each time the window opens.
 */
#include "gui/accounts/KontenplanFenster.h"

#include "accounts/Kontenpflege.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/KontenModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

KontenplanFenster::KontenplanFenster(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(560, 560), parent) {
  setObjectName(QStringLiteral("KontenplanFenster"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 16);
  l->setSpacing(10);

  auto* titel = new QLabel(QStringLiteral("   Kontenplan"), this);
  titel->setObjectName(QStringLiteral("KontenplanTitel"));
  titel->setProperty("rolle", QStringLiteral("ueberschrift"));
  l->addWidget(titel);

  auto* innen = new QVBoxLayout;
  innen->setContentsMargins(16, 0, 16, 0);
  innen->setSpacing(10);
  m_model = new KontenModel(KontenModel::Bereich, this);
  liste = new QTableView(this);
  liste->setObjectName(QStringLiteral("StringGrid_Konten"));
  // The header painter reads the title label's font family at paint time, so the header follows
  // the title font. The third column is 160 wide.
  kontenGitterEinrichten(liste, m_model, 160, [titel](QPainter* p, const QRect& r, int s) {
    return kontenKopfMalen(p, r, s, titel->font().family());
  });
  innen->addWidget(liste, 1);

  auto* zeile = new QHBoxLayout;
  zeile->addStretch(1);
  schliessenKnopf = new QPushButton(QStringLiteral("Schließen"), this);
  schliessenKnopf->setObjectName(QStringLiteral("SchliessenKnopf"));
  schliessenKnopf->setProperty("rolle", QStringLiteral("corner"));
  // As the default button, Enter anywhere in the window closes it.
  schliessenKnopf->setDefault(true);
  zeile->addWidget(schliessenKnopf);
  innen->addLayout(zeile);
  l->addLayout(innen, 1);
  connect(schliessenKnopf, &QAbstractButton::clicked, this, &QDialog::accept);
}

void KontenplanFenster::FormShow() {
  // The maintenance list holds the same accounts: those of the year below 999.
  zv::Kontenpflege plan(m_dc);
  // A load failure is shown, and the list is still filled from whatever the loader holds, so the
  // window opens either way.
  try {
    plan.laden();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  m_model->setzen(plan.konten());
  liste->scrollToTop();
}
