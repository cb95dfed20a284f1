/*
 * Builds a fixed-size, read-only confirmation dialog that repeats a typed booking before it is
 * written, and reports the user's choice through the data module's StringAbbruchSteuerung. The
 * constructor lays out the field grid, the sphere box and the two buttons once. setzen fills them
 * for each booking and resizes the dialog to the visible sphere rows and the receipt line.
 * FormShow must run when the dialog opens: it stores the cancel token, and only Buchen, by button
 * or Enter, replaces it with the booking token before accepting.
 */
#include "gui/bookings/Unit_Buchung_Buchungsbestaetigung.h"

#include "data/Unit_DataCon.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The two values this dialog writes into m_dc.StringAbbruchSteuerung: the first on opening, the
// second when the booking is confirmed.
const QString TokenAbgebrochen = QStringLiteral("Buchungsbestätigung_Abgebrochen");
const QString TokenBuchen = QStringLiteral("Buchungsbestätigung_Buchen");

// Creates one display-only field under the given object name, with the given horizontal alignment
// combined with vertical centring.
QLineEdit* anzeigefeld(QWidget* parent, const char* name, Qt::Alignment ausrichtung = Qt::AlignLeft) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setReadOnly(true);
  // Enter belongs to the dialog ("Buchen"), so the fields never hold the focus.
  f->setFocusPolicy(Qt::NoFocus);
  f->setAlignment(ausrichtung | Qt::AlignVCenter);
  return f;
}
}  // namespace

TForm_Buchung_Buchungsbestaetigung::TForm_Buchung_Buchungsbestaetigung(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(549, 480), parent) {
  setObjectName(QStringLiteral("TForm_Buchung_Buchungsbestaetigung"));
  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 14);
  haupt->setSpacing(8);

  TextTitel = new QLabel(QStringLiteral("Folgende Daten werden gespeichert"), this);
  TextTitel->setObjectName(QStringLiteral("TextTitel"));
  TextTitel->setProperty("rolle", QStringLiteral("ueberschrift"));
  haupt->addWidget(TextTitel);
  TextUntertitel = feldNotiz(
      QStringLiteral("Bitte überprüfen Sie die Werte vor der Speicherung sorgfältig auf deren Richtigkeit"), this);
  TextUntertitel->setObjectName(QStringLiteral("TextUntertitel"));
  TextUntertitel->setWordWrap(true);
  TextUntertitel->setContentsMargins(20, 0, 20, 0);
  haupt->addWidget(TextUntertitel);

  // Rows 0 to 5 hold the six entry fields, with the label in column 0 and the field in column 1;
  // row 6 holds the receipts line.
  auto* felder = new QGridLayout;
  felder->setContentsMargins(20, 4, 20, 0);
  felder->setHorizontalSpacing(12);
  felder->setVerticalSpacing(5);
  EditBeleg = anzeigefeld(this, "EditBeleg");
  EditDatum = anzeigefeld(this, "EditDatum");
  EditBetrag = anzeigefeld(this, "EditBetrag", Qt::AlignRight);
  EditGegenkonto = anzeigefeld(this, "EditGegenkonto");
  EditKontenbezeichnung = anzeigefeld(this, "EditKontenbezeichnung");
  EditBemerkung = anzeigefeld(this, "EditBemerkung");
  const QList<QPair<QString, QLineEdit*>> zeilen = {
      {QStringLiteral("Belegnummer"), EditBeleg},      {QStringLiteral("Datum"), EditDatum},
      {QStringLiteral("Betrag"), EditBetrag},          {QStringLiteral("Gegenkonto"), EditGegenkonto},
      {QStringLiteral("Kontenbezeichnung"), EditKontenbezeichnung}, {QStringLiteral("Bemerkung"), EditBemerkung}};
  // Beside the amount: income or expense in words, so that a forgotten minus is seen.
  TextBetragArt = new QLabel(this);
  TextBetragArt->setObjectName(QStringLiteral("TextBetragArt"));
  TextBetragArt->setProperty("rolle", QStringLiteral("betragart"));
  auto* betragZeile = new QHBoxLayout;
  betragZeile->setSpacing(10);
  betragZeile->addWidget(EditBetrag);
  betragZeile->addWidget(TextBetragArt);
  betragZeile->addStretch(1);
  for (int i = 0; i < zeilen.size(); ++i) {
    felder->addWidget(feldTitel(zeilen[i].first, this), i, 0);
    // The amount row is a layout (the field plus the income/expense label), so it is added as a
    // layout rather than a widget.
    if (zeilen[i].second == EditBetrag) felder->addLayout(betragZeile, i, 1);
    else felder->addWidget(zeilen[i].second, i, 1);
  }
  EditBeleg->setFixedWidth(120);
  EditDatum->setFixedWidth(120);
  EditBetrag->setFixedWidth(160);
  EditGegenkonto->setFixedWidth(120);
  TextBelege = feldTitel(QStringLiteral("Belege"), this);
  EditBelege = anzeigefeld(this, "EditBelege");
  // zeilen.size() is 6, so the receipts line lands directly below Bemerkung.
  felder->addWidget(TextBelege, int(zeilen.size()), 0);
  felder->addWidget(EditBelege, int(zeilen.size()), 1);
  felder->setColumnStretch(1, 1);
  haupt->addLayout(felder);

  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("BoxBereiche"));
  box->setProperty("rolle", QStringLiteral("eingabepanel"));
  auto* boxLayout = new QGridLayout(box);
  boxLayout->setContentsMargins(12, 8, 12, 8);
  boxLayout->setHorizontalSpacing(12);
  boxLayout->setVerticalSpacing(4);
  const QStringList namen = {QStringLiteral("Ideeller Bereich"), QStringLiteral("Wirtschaftlicher Bereich"),
                             QStringLiteral("Zweckbetrieb"), QStringLiteral("Vermögensverwaltung")};
  // The short names build object names such as EditAnteilIdeell and EditBetragVermoegen.
  // qPrintable's buffer lives to the end of the statement, and anzeigefeld copies it into the
  // object name before then.
  const char* kurz[4] = {"Ideell", "Wirtschaftlich", "Zweck", "Vermoegen"};
  for (int i = 0; i < 4; ++i) {
    ZeileBereich[i] = new QWidget(box);
    auto* z = new QHBoxLayout(ZeileBereich[i]);
    z->setContentsMargins(0, 0, 0, 0);
    z->setSpacing(12);
    auto* titel = feldTitel(namen[i], ZeileBereich[i]);
    titel->setFixedWidth(190);
    z->addWidget(titel);
    EditAnteil[i] = anzeigefeld(ZeileBereich[i], qPrintable(QStringLiteral("EditAnteil%1").arg(kurz[i])),
                                Qt::AlignRight);
    EditAnteil[i]->setFixedWidth(80);
    z->addWidget(EditAnteil[i]);
    EditBetragBereich[i] = anzeigefeld(ZeileBereich[i], qPrintable(QStringLiteral("EditBetrag%1").arg(kurz[i])),
                                       Qt::AlignRight);
    z->addWidget(EditBetragBereich[i], 1);
    // Each sphere sits in its own row widget, so setzen can hide Z and V whole, label included.
    boxLayout->addWidget(ZeileBereich[i], i, 0);
  }
  haupt->addSpacing(4);
  auto* boxHalter = new QHBoxLayout;
  boxHalter->setContentsMargins(20, 0, 20, 0);
  boxHalter->addWidget(box);
  haupt->addLayout(boxHalter);
  haupt->addStretch(1);

  auto* knoepfe = new QHBoxLayout;
  knoepfe->setContentsMargins(20, 0, 20, 0);
  knoepfe->setSpacing(10);
  CornerButtonBuchen = new QPushButton(QStringLiteral("Buchen"), this);
  CornerButtonBuchen->setObjectName(QStringLiteral("CornerButtonBuchen"));
  CornerButtonBuchen->setProperty("rolle", QStringLiteral("corner"));
  CornerButtonAendern = new QPushButton(QStringLiteral("Daten nochmals ändern"), this);
  CornerButtonAendern->setObjectName(QStringLiteral("CornerButtonAendern"));
  // Enter is handled by the dialog itself: it books whatever button has the focus.
  for (QPushButton* b : {CornerButtonBuchen, CornerButtonAendern}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  knoepfe->addWidget(CornerButtonBuchen, 1);
  knoepfe->addWidget(CornerButtonAendern, 1);
  haupt->addLayout(knoepfe);

  connect(CornerButtonBuchen, &QAbstractButton::clicked, this,
          &TForm_Buchung_Buchungsbestaetigung::CornerButtonBuchenClick);
  connect(CornerButtonAendern, &QAbstractButton::clicked, this,
          &TForm_Buchung_Buchungsbestaetigung::CornerButtonAendernClick);
}

void TForm_Buchung_Buchungsbestaetigung::setzen(const zv::Buchungseingabe& e, const std::array<QString, 4>& betraege,
                                                bool vierBereiche, const QStringList& belege) {
  EditBeleg->setText(e.beleg);
  EditDatum->setText(e.datum);
  EditBetrag->setText(e.betrag + QStringLiteral(" €"));
  const QString art = zv::betragArt(e.betrag);
  TextBetragArt->setText(art);
  // Only the exact text "Ausgabe" is coloured dark red; any other result of betragArt is shown
  // green.
  TextBetragArt->setStyleSheet(art == QLatin1String("Ausgabe") ? QStringLiteral("color: #8B0000; font-weight: bold;")
                                                               : QStringLiteral("color: #1E6B2E; font-weight: bold;"));
  EditGegenkonto->setText(e.gegenkonto);
  EditKontenbezeichnung->setText(e.kontenbezeichnung);
  EditBemerkung->setText(e.bemerkung);
  for (int i = 0; i < 4; ++i) {
    // All four rows are filled even in two-sphere mode; the Z and V rows are only hidden.
    EditAnteil[i]->setText(e.anteile[i] + QStringLiteral(" %"));
    EditBetragBereich[i]->setText(betraege[i] + QStringLiteral(" €"));
    ZeileBereich[i]->setVisible(vierBereiche || i < 2);
  }
  EditBelege->setText(belege.join(QStringLiteral(", ")));
  // The joined list may be wider than the field. Cursor position 0 shows its beginning, and the
  // tooltip lists one file per line.
  EditBelege->setCursorPosition(0);
  EditBelege->setToolTip(belege.join(QLatin1Char('\n')));
  TextBelege->setVisible(!belege.isEmpty());
  EditBelege->setVisible(!belege.isEmpty());
  // Two-sphere mode takes off 75 pixels and a receipts line adds 33. For example, two spheres with
  // receipts give 549 × 438, and four spheres without receipts give 549 × 480.
  setFixedSize(549, (vierBereiche ? 480 : 405) + (belege.isEmpty() ? 0 : 33));
}

void TForm_Buchung_Buchungsbestaetigung::FormShow() {
  // The token is set on every showing, so a dialog closed any way other than Buchen leaves the
  // cancel token, even after an earlier showing was confirmed.
  m_dc.StringAbbruchSteuerung = TokenAbgebrochen;
  CornerButtonBuchen->setFocus();
}

void TForm_Buchung_Buchungsbestaetigung::CornerButtonBuchenClick() {
  // The token is written before accept, so it is in place when the dialog's result is handled.
  m_dc.StringAbbruchSteuerung = TokenBuchen;
  accept();
}

// This only rejects: the token stays at the cancel value set by FormShow.
void TForm_Buchung_Buchungsbestaetigung::CornerButtonAendernClick() { reject(); }

void TForm_Buchung_Buchungsbestaetigung::keyPressEvent(QKeyEvent* event) {
  // Return and the keypad's Enter both book, whichever button or field has the focus. Every other
  // key, Escape included, goes to the base dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    CornerButtonBuchenClick();
    return;
  }
  BelvoroDialog::keyPressEvent(event);
}
