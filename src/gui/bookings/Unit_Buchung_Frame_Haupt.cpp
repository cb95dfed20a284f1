// The frame itself and its list half: modes, the list of the financial account, the grid.
#include "gui/bookings/Unit_Buchung_Frame_Haupt.h"
#include "gui/common/PassendesLabel.h"

#include "accounts/Kontenwahl.h"
#include "belege/Belege.h"
#include "bookings/Kontoliste.h"
#include "common/Formate.h"
#include "data/Unit_DataCon.h"
#include "gui/accounts/KontenModel.h"
#include "gui/belege/Belegablage.h"
#include "gui/belege/Belegvormerkung.h"
#include "gui/bookings/BuchungslisteModel.h"
#include "gui/bookings/Buchungsrahmen.h"
#include "gui/bookings/Unit_Buchung_Buchungsbestaetigung.h"
#include "gui/common/BelvoroDialog.h"
#include "gui/steuer/Grenzzeile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace buchungsrahmen;

namespace {

// Character sets of the fields; also applied when the program writes into them.
const QRegularExpression ZeichenZiffern(QStringLiteral("[^0-9]"));
// Each set is the complement of what a field's validator admits. feldSetzen removes the matching
// characters, because setText does not run the validator: "12 34a" written into EditBeleg becomes
// "1234".
const QRegularExpression ZeichenDatum(QStringLiteral("[^0-9.]"));
const QRegularExpression ZeichenBetrag(QStringLiteral("[^0-9,+\\-]"));

// An empty pattern means no validator, and a length or width of 0 leaves that limit unset. The
// validator is parented to the field, so it is deleted with it.
QLineEdit* feld(QWidget* parent, const char* name, const QString& muster, int maxLaenge, int breite,
                Qt::Alignment ausrichtung = Qt::AlignLeft) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(QString::fromLatin1(name));
  if (!muster.isEmpty())
    f->setValidator(new QRegularExpressionValidator(QRegularExpression(muster), f));
  if (maxLaenge > 0) f->setMaxLength(maxLaenge);
  if (breite > 0) f->setFixedWidth(breite);
  f->setAlignment(ausrichtung | Qt::AlignVCenter);
  return f;
}

// Plain text, so remarks and names from the data are shown literally, never as markup.
QLabel* text(QWidget* parent, const char* name, const QString& inhalt = {}) {
  auto* l = new QLabel(inhalt, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}


// A part of the pending balances per turn of the event loop, until none is left.
void saldenNachtragen(QObject* fenster, zv::TForm_DataCon* dc) {
  try {
    // Each call handles up to 400, and another turn is queued while the call returns true. The
    // timer is tied to fenster, so the chain stops if the window is destroyed. A thrown error ends
    // the chain without rescheduling.
    if (zv::kontoliste::nachtragTeilweise(*dc, 400))
      QTimer::singleShot(1, fenster, [fenster, dc] { saldenNachtragen(fenster, dc); });
  } catch (const std::exception&) {
    // Still pending: the next database step writes it and reports the error.
  }
}

}  // namespace


TForm_Buchung_Frame_Haupt::TForm_Buchung_Frame_Haupt(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TForm_Buchung_Frame_Haupt"));
  setAttribute(Qt::WA_StyledBackground);
  // The frame itself is the base area whose width GitterbreiteSetzen measures to size the centred
  // column.
  RectBase = this;

  auto* aussen = new QHBoxLayout(this);
  aussen->setContentsMargins(0, 10, 0, 6);
  aussen->addStretch(1);
  // One column as wide as the grid, centred in the base area.
  m_spalte = new QWidget(this);
  m_spalte->setObjectName(QStringLiteral("BuchungSpalte"));
  aussen->addWidget(m_spalte);
  aussen->addStretch(1);
  auto* spalte = new QVBoxLayout(m_spalte);
  spalte->setContentsMargins(0, 0, 0, 0);
  spalte->setSpacing(8);

  // --- header of the list
  auto* kopf = new QGridLayout;
  kopf->setContentsMargins(2, 0, 2, 0);
  kopf->setHorizontalSpacing(20);
  kopf->setVerticalSpacing(2);
  TextFinKto = text(m_spalte, "TextFinKto");
  TextBuchungsjahr = text(m_spalte, "TextBuchungsjahr");
  TextSaldoGesamt = text(m_spalte, "TextSaldoGesamt");
  TextSortierung = text(m_spalte, "TextSortierung");
  TextSaldoGesamt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TextSortierung->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  kopf->addWidget(TextFinKto, 0, 0);
  kopf->addWidget(TextBuchungsjahr, 1, 0);
  kopf->addWidget(TextSaldoGesamt, 0, 1);
  kopf->addWidget(TextSortierung, 1, 1);
  TextSteuergrenze = new Grenzzeile(m_spalte);
  kopf->addWidget(TextSteuergrenze, 2, 0, 1, 2);
  kopf->setColumnStretch(0, 1);
  spalte->addLayout(kopf);

  spalte->addWidget(baueEingabe());
  spalte->addWidget(baueListe(), 1);

  // A hidden field that carries FESTGESCHRIEBEN_VON of the shown row; its textChanged signal is
  // what the lock-state binding listens to.
  EditFestgeschrieben = new QLineEdit(this);
  EditFestgeschrieben->setObjectName(QStringLiteral("EditFestgeschrieben"));
  EditFestgeschrieben->hide();
  Button1Gegenkonto->setEnabled(false);
  // The starting state is unbound and editable with zeroed shares, but with empty voucher and date
  // fields and the hint to begin an entry.
  DisconnectFields();
  EditBeleg->clear();
  EditDatum->clear();
  hinweis(HinweisErfassen);
}

QWidget* TForm_Buchung_Frame_Haupt::baueEingabe() {
  auto* panel = new QFrame(m_spalte);
  panel->setObjectName(QStringLiteral("RectEingabe"));
  panel->setProperty("rolle", QStringLiteral("eingabepanel"));
  auto* l = new QGridLayout(panel);
  l->setContentsMargins(14, 10, 14, 10);
  l->setHorizontalSpacing(10);
  l->setVerticalSpacing(3);

  // Voucher and counter account take up to 9 digits, the date up to 10 characters of digits and
  // dots, and the amount up to 16 characters of digits, comma and signs.
  EditBeleg = feld(panel, "EditBeleg", QStringLiteral("[0-9]*"), 9, 100, Qt::AlignRight);
  EditDatum = feld(panel, "EditDatum", QStringLiteral("[0-9.]*"), 10, 100);
  EditBetrag = feld(panel, "EditBetrag", QStringLiteral("[0-9,+\\-]*"), 16, 120, Qt::AlignRight);
  EditGegenkonto = feld(panel, "EditGegenkonto", QStringLiteral("[0-9]*"), 9, 74, Qt::AlignRight);
  EditKontenbezeichnung = feld(panel, "EditKontenbezeichnung", {}, 0, 0);
  eingabeBegrenzen(EditKontenbezeichnung, 30);
  // Filled by the checks; the Tab key passes it by.
  EditKontenbezeichnung->setFocusPolicy(Qt::ClickFocus);
  EditBemerkung = feld(panel, "EditBemerkung", {}, 0, 0);
  eingabeBegrenzen(EditBemerkung, 30);
  Button1Gegenkonto = new QPushButton(QStringLiteral("X"), panel);
  Button1Gegenkonto->setObjectName(QStringLiteral("Button1Gegenkonto"));
  Button1Gegenkonto->setToolTip(QStringLiteral("Gegenkonto aus einer Liste auswählen"));
  Button1Gegenkonto->setFocusPolicy(Qt::NoFocus);
  Button1Gegenkonto->setAutoDefault(false);
  Button1Gegenkonto->setFixedSize(30, 28);
  connect(Button1Gegenkonto, &QAbstractButton::clicked, this, &TForm_Buchung_Frame_Haupt::Button1GegenkontoClick);

  auto* konto = new QHBoxLayout;
  konto->setSpacing(3);
  konto->addWidget(EditGegenkonto);
  konto->addWidget(Button1Gegenkonto);
  const QStringList titel = {QStringLiteral("Belegnummer"), QStringLiteral("Datum"), QStringLiteral("Betrag"),
                             QStringLiteral("Gegenkonto"), QStringLiteral("Kontenbezeichnung"),
                             QStringLiteral("Bemerkung")};
  // Grid rows are 0 for titles, 1 for entry fields, 2 for sphere boxes and 3 for the receipts
  // queue. Kontenbezeichnung and Bemerkung share the spare width 4:5.
  for (int i = 0; i < titel.size(); ++i) l->addWidget(feldTitel(titel[i], panel), 0, i);
  l->addWidget(EditBeleg, 1, 0);
  l->addWidget(EditDatum, 1, 1);
  l->addWidget(EditBetrag, 1, 2);
  l->addLayout(konto, 1, 3);
  l->addWidget(EditKontenbezeichnung, 1, 4);
  l->addWidget(EditBemerkung, 1, 5);
  l->setColumnStretch(4, 4);
  l->setColumnStretch(5, 5);

  // --- the sphere boxes
  auto* bereiche = new QHBoxLayout;
  bereiche->setContentsMargins(0, 10, 0, 0);
  bereiche->setSpacing(10);
  const QStringList namen = {QStringLiteral("Ideeller Bereich"), QStringLiteral("Wirtschaftlicher Bereich"),
                             QStringLiteral("Zweckbetrieb"), QStringLiteral("Vermögensverwaltung")};
  const char* feldnamen[4] = {"EditIdeellAnteil", "EditWirtschaftlichAnteil", "EditZweckAnteil",
                              "EditVermoegenAnteil"};
  const char* betragnamen[4] = {"TextIdeellBetrag2", "TextWirtschaftlichBetrag2", "TextZweckBetrag2",
                                "TextVermogenBetrag2"};
  const char* boxnamen[4] = {"RectIdeell", "RectWirtschaftlich", "RectZweck", "RectVermoegen"};
  std::array<QLineEdit*, 4> anteile{};
  std::array<QLabel*, 4> betraege{};
  std::array<QFrame*, 4> boxen{};
  for (int i = 0; i < 4; ++i) {
    auto* box = new QFrame(panel);
    box->setObjectName(QString::fromLatin1(boxnamen[i]));
    box->setProperty("rolle", QStringLiteral("bereichsbox"));
    // The fixed width keeps the boxes in place whether or not Z and V are visible.
    box->setFixedWidth(236);
    auto* b = new QGridLayout(box);
    b->setContentsMargins(10, 6, 10, 8);
    b->setHorizontalSpacing(8);
    b->setVerticalSpacing(4);
    auto* t = text(box, "BereichTitel", namen[i]);
    t->setProperty("rolle", QStringLiteral("bereichstitel"));
    b->addWidget(t, 0, 0, 1, 3);
    b->addWidget(feldNotiz(QStringLiteral("Anteil %"), box), 1, 0);
    anteile[i] = feld(box, feldnamen[i], QStringLiteral("[0-9]*"), 3, 52, Qt::AlignRight);
    b->addWidget(anteile[i], 1, 1);
    betraege[i] = new PassendesLabel(QStringLiteral("0,00"), box);
    betraege[i]->setObjectName(QString::fromLatin1(betragnamen[i]));
    betraege[i]->setTextFormat(Qt::PlainText);
    betraege[i]->setProperty("rolle", QStringLiteral("bereichsbetrag"));
    betraege[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The largest amount the program accepts is shown whole: the label shrinks its font.
    b->addWidget(betraege[i], 1, 2);
    b->setColumnStretch(2, 1);
    boxen[i] = box;
    bereiche->addWidget(box);
  }
  EditIdeellAnteil = anteile[0];
  EditWirtschaftlichAnteil = anteile[1];
  EditZweckAnteil = anteile[2];
  EditVermoegenAnteil = anteile[3];
  TextIdeellBetrag2 = betraege[0];
  TextWirtschaftlichBetrag2 = betraege[1];
  TextZweckBetrag2 = betraege[2];
  TextVermogenBetrag2 = betraege[3];
  RectIdeell = boxen[0];
  RectWirtschaftlich = boxen[1];
  RectZweck = boxen[2];
  RectVermoegen = boxen[3];
  TextVerteilung = text(panel, "TextVerteilung");
  TextVerteilung->setProperty("rolle", QStringLiteral("verteilung"));
  TextVerteilung->hide();
  // Its room is kept while it is hidden, so the boxes never move when it appears.
  QSizePolicy platz = TextVerteilung->sizePolicy();
  platz.setRetainSizeWhenHidden(true);
  TextVerteilung->setSizePolicy(platz);
  // Sized to the text "Noch zu verteilen: 100 %" plus 24 pixels of padding.
  TextVerteilung->setFixedWidth(TextVerteilung->fontMetrics().horizontalAdvance(QStringLiteral("Noch zu verteilen: 100 %")) + 24);
  bereiche->addWidget(TextVerteilung);
  bereiche->addStretch(1);
  l->addLayout(bereiche, 2, 0, 1, 6);

  // All ten fields pass their events through this frame's eventFilter first.
  for (QLineEdit* f : {EditBeleg, EditDatum, EditBetrag, EditGegenkonto, EditKontenbezeichnung, EditBemerkung,
                       EditIdeellAnteil, EditWirtschaftlichAnteil, EditZweckAnteil, EditVermoegenAnteil})
    f->installEventFilter(this);
  // The Tab order follows the Enter walk.
  QWidget::setTabOrder(EditBeleg, EditDatum);
  QWidget::setTabOrder(EditDatum, EditBetrag);
  QWidget::setTabOrder(EditBetrag, EditGegenkonto);
  QWidget::setTabOrder(EditGegenkonto, EditBemerkung);
  QWidget::setTabOrder(EditBemerkung, EditIdeellAnteil);
  QWidget::setTabOrder(EditIdeellAnteil, EditWirtschaftlichAnteil);
  QWidget::setTabOrder(EditWirtschaftlichAnteil, EditZweckAnteil);
  QWidget::setTabOrder(EditZweckAnteil, EditVermoegenAnteil);
  BelegVormerkung = new Belegvormerkung(panel, panel);
  l->addWidget(BelegVormerkung, 3, 0, 1, 6);
  // This runs after the queue widget exists, so there is something to connect to.
  belegvormerkungAnbinden();
  return panel;
}

QWidget* TForm_Buchung_Frame_Haupt::baueListe() {
  auto* halter = new QWidget(m_spalte);
  auto* l = new QVBoxLayout(halter);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);

  TextStatus1 = text(halter, "TextStatus1");
  TextStatus1->setProperty("rolle", QStringLiteral("statusleiste"));
  l->addWidget(TextStatus1);

  // The model is owned by the frame, not by the view.
  m_model = new BuchungslisteModel(this);
  StringGridBuch = new QTableView(halter);
  StringGridBuch->setObjectName(QStringLiteral("StringGridBuch"));
  // Header sections are painted by hand: a dark red fill, white text in the model's alignment for
  // that section, and a lighter line at the right edge as a divider. save and restore leave the
  // painter as it was.
  kontenGitterEinrichten(StringGridBuch, nullptr, 0, [this](QPainter* p, const QRect& r, int s) {
    p->save();
    p->fillRect(r, QColor(0x8B, 0x00, 0x00));
    p->setFont(StringGridBuch->font());
    p->setPen(Qt::white);
    const auto ausrichtung = m_model->headerData(s, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    p->drawText(r.adjusted(4, 0, -4, 0), ausrichtung, m_model->headerData(s, Qt::Horizontal).toString());
    p->setPen(QColor(0xB0, 0x40, 0x40));
    p->drawLine(r.topRight(), r.bottomRight());
    p->restore();
    return true;
  });
  StringGridBuch->setModel(m_model);
  // Receipt files dropped onto a row are attached to its booking (not while one is typed).
  new Zeilenablage(StringGridBuch, [this] { return m_dc && !eingabemodus(); },
                   [this](int zeile, const QStringList& pfade) { BelegeAblegen(zeile, pfade); });
  // The last column keeps its width from breite instead of stretching. The vertical bar is always
  // shown, so the usable width does not jump when the list grows past one screen.
  StringGridBuch->horizontalHeader()->setStretchLastSection(false);
  StringGridBuch->setAlternatingRowColors(true);
  StringGridBuch->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  StringGridBuch->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  l->addWidget(StringGridBuch, 1);
  // A new current row and a model reset both refresh the fields; zeileAnzeigen ignores both while
  // either binding is off.
  connect(StringGridBuch->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { zeileAnzeigen(); });
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { zeileAnzeigen(); });

  auto* unten = new QHBoxLayout;
  unten->setContentsMargins(0, 4, 0, 0);
  unten->setSpacing(2);
  Navigator = new QWidget(halter);
  Navigator->setObjectName(QStringLiteral("Navigator"));
  auto* nav = new QHBoxLayout(Navigator);
  nav->setContentsMargins(0, 0, 0, 0);
  nav->setSpacing(2);
  auto knopf = [&](QToolButton*& ziel, const char* name, const QString& zeichen, const QString& tipp) {
    ziel = new QToolButton(Navigator);
    ziel->setObjectName(QString::fromLatin1(name));
    ziel->setText(zeichen);
    ziel->setToolTip(tipp);
    ziel->setFixedSize(34, 26);
    ziel->setFocusPolicy(Qt::NoFocus);
    nav->addWidget(ziel);
  };
  knopf(NavErster, "NavErster", QStringLiteral("«"), QStringLiteral("Erste Buchung"));
  knopf(NavZurueck, "NavZurueck", QStringLiteral("‹"), QStringLiteral("Vorherige Buchung"));
  knopf(NavWeiter, "NavWeiter", QStringLiteral("›"), QStringLiteral("Nächste Buchung"));
  knopf(NavLetzter, "NavLetzter", QStringLiteral("»"), QStringLiteral("Letzte Buchung"));
  // wohin is 0 for first, 1 for previous, 2 for next and 3 for last; without a current row the
  // step starts from the last row. For example, with 5 rows and none current, previous gives
  // clamp(4 - 1, 0, 4) = 3; on row 0, previous stays on 0.
  auto gehe = [this](int wohin) {
    const int n = m_model->rowCount();
    if (n == 0) return;
    const int jetzt = StringGridBuch->currentIndex().isValid() ? StringGridBuch->currentIndex().row() : n - 1;
    const int ziel = wohin == 0 ? 0 : wohin == 3 ? n - 1 : std::clamp(jetzt + (wohin == 1 ? -1 : 1), 0, n - 1);
    StringGridBuch->selectRow(ziel);
    StringGridBuch->scrollTo(m_model->index(ziel, 0));
  };
  connect(NavErster, &QToolButton::clicked, this, [gehe] { gehe(0); });
  connect(NavZurueck, &QToolButton::clicked, this, [gehe] { gehe(1); });
  connect(NavWeiter, &QToolButton::clicked, this, [gehe] { gehe(2); });
  connect(NavLetzter, &QToolButton::clicked, this, [gehe] { gehe(3); });
  unten->addWidget(Navigator);
  unten->addStretch(1);
  TextSaldoZeile = text(halter, "TextSaldoZeile", QStringLiteral("Saldo bis zur aktuellen Zeile:"));
  TextSaldoZeileBetrag = text(halter, "TextSaldoZeileBetrag");
  TextSaldoZeileBetrag->setProperty("rolle", QStringLiteral("saldo"));
  TextSaldoZeileBetrag->setMinimumWidth(110);
  TextSaldoZeileBetrag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  unten->addWidget(TextSaldoZeile);
  unten->addSpacing(6);
  unten->addWidget(TextSaldoZeileBetrag);
  l->addLayout(unten);

  TextStatus = text(halter, "TextStatus", HinweisErfassen);
  TextStatus->setProperty("rolle", QStringLiteral("hinweiszeile"));
  TextStatus->setWordWrap(true);
  // Room for two lines whatever the hint: the grid above keeps its height.
  TextStatus->setFixedHeight(2 * TextStatus->fontMetrics().lineSpacing() + 6);
  TextStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->addSpacing(4);
  l->addWidget(TextStatus);
  return halter;
}

// ---------------------------------------------------------------- modes and list

std::array<QLineEdit*, 4> TForm_Buchung_Frame_Haupt::anteilFelder() const {
  // The order is I, W, Z, V, the same as the boxes and the model's amounts.
  return {EditIdeellAnteil, EditWirtschaftlichAnteil, EditZweckAnteil, EditVermoegenAnteil};
}

void TForm_Buchung_Frame_Haupt::feldSetzen(QLineEdit* f, const QString& inhalt) {
  // Digit-only fields (voucher, counter account, the four shares) lose every other character. Date
  // and amount keep their own sets, and Kontenbezeichnung and Bemerkung are written as given.
  QString t = inhalt;
  if (f == EditBeleg || f == EditGegenkonto || anteilFelder()[0] == f || anteilFelder()[1] == f ||
      anteilFelder()[2] == f || anteilFelder()[3] == f)
    t.remove(ZeichenZiffern);
  else if (f == EditDatum)
    t.remove(ZeichenDatum);
  else if (f == EditBetrag)
    t.remove(ZeichenBetrag);
  f->setText(t);
}

void TForm_Buchung_Frame_Haupt::ConnectFields() {
  // Bound mode, where the fields only show the selected row. m_feldBindung is set first, because
  // zeileAnzeigen at the end returns early without it; the shares become read-only here too.
  m_feldBindung = true;
  for (QLineEdit* f : {EditBeleg, EditDatum, EditBetrag, EditGegenkonto, EditKontenbezeichnung, EditBemerkung,
                       EditIdeellAnteil, EditWirtschaftlichAnteil, EditZweckAnteil, EditVermoegenAnteil})
    f->setReadOnly(true);
  // The entry ends here, so the picker is disabled and the distribution hint hidden before the row
  // is shown.
  m_inEingabe = false;
  BelegVormerkung->eingabeBeenden();
  Button1Gegenkonto->setEnabled(false);
  TextVerteilung->hide();
  hinweis(HinweisErfassen);  // no entry hint may outlast the entry
  zeileAnzeigen();
}

void TForm_Buchung_Frame_Haupt::DisconnectFields() {
  // Unbound mode for an entry or a rebuild: six fields become writable, the shares through
  // anteileGrau(false), and shares and amount start at 0. Voucher, date and the texts keep what
  // they held.
  m_feldBindung = false;
  for (QLineEdit* f : {EditBeleg, EditDatum, EditBetrag, EditGegenkonto, EditKontenbezeichnung, EditBemerkung})
    f->setReadOnly(false);
  anteileGrau(false);
  EditKontenbezeichnung->setProperty("grau", false);
  for (QLineEdit* f : anteilFelder()) f->setText(QStringLiteral("0"));
  EditBetrag->setText(QStringLiteral("0"));
  // The picker button belongs to an entry, not to every unbound moment of a rebuild.
  Button1Gegenkonto->setEnabled(m_inEingabe);
}

void TForm_Buchung_Frame_Haupt::anteileGrau(bool grau) {
  // Greys or restores all four share fields together. The style is re-polished only when the
  // property changes, so a style sheet selecting on it is reapplied; the palette sets the text
  // colour in either case. A grey field is read-only and forced to 0.
  for (QLineEdit* f : anteilFelder()) {
    if (f->property("grau").toBool() != grau) {
      f->setProperty("grau", grau);
      f->style()->unpolish(f);
      f->style()->polish(f);
    }
    QPalette p = f->palette();
    p.setColor(QPalette::Text, grau ? QColor(Grau) : QColor(Qt::black));
    f->setPalette(p);
    f->setReadOnly(grau);
    if (grau) f->setText(QStringLiteral("0"));
  }
}

// True while anteileGrau has greyed the field.
bool TForm_Buchung_Frame_Haupt::anteilGrau(const QLineEdit* f) const { return f->property("grau").toBool(); }

std::optional<zv::BuchungZeile> TForm_Buchung_Frame_Haupt::aktuelleZeile() const {
  const QModelIndex i = StringGridBuch->currentIndex();
  // No current row, or a row out of the model's range, gives nullopt.
  return i.isValid() ? m_model->zeile(i.row()) : std::nullopt;
}

void TForm_Buchung_Frame_Haupt::gitterBindung(bool an) { m_gitterBindung = an; }

// The fields follow the selected row while they are bound.
void TForm_Buchung_Frame_Haupt::zeileAnzeigen() {
  // Both bindings must be on, so that row changes do not overwrite the fields while a list is
  // rebuilt or a booking is typed.
  if (!m_feldBindung || !m_gitterBindung) return;
  const std::optional<zv::BuchungZeile> b = aktuelleZeile();
  const std::array<QLabel*, 4> betraege = {TextIdeellBetrag2, TextWirtschaftlichBetrag2, TextZweckBetrag2,
                                           TextVermogenBetrag2};
  // Without a row everything is emptied, the hidden lock field included, so the lock binding sees
  // an empty text.
  if (!b) {
    for (QLineEdit* f : {EditBeleg, EditDatum, EditBetrag, EditGegenkonto, EditKontenbezeichnung, EditBemerkung,
                         EditIdeellAnteil, EditWirtschaftlichAnteil, EditZweckAnteil, EditVermoegenAnteil})
      f->clear();
    for (QLabel* l : betraege) l->clear();
    TextSaldoZeileBetrag->clear();
    EditFestgeschrieben->clear();
    return;
  }
  feldSetzen(EditBeleg, QString::number(b->BELEGNUMMER));
  feldSetzen(EditDatum, zv::formatDatum(b->DATUM));
  // shown as on paper; entry fills the field anew in its own format
  EditBetrag->setText(zv::formatBetrag(b->BETRAG.toDouble()));
  feldSetzen(EditGegenkonto, QString::number(b->GEGENKONTONUMMER));
  EditKontenbezeichnung->setText(b->GEGENKONTOBEZEICHNUNG);
  EditBemerkung->setText(ohneEndblanks(b->BEMERKUNG));
  // Shares are rounded to whole percent, half away from zero: 33.5 shows as 34.
  EditIdeellAnteil->setText(anteilText(b->I_ANTEIL));
  EditWirtschaftlichAnteil->setText(anteilText(b->W_ANTEIL));
  EditZweckAnteil->setText(anteilText(b->Z_ANTEIL));
  EditVermoegenAnteil->setText(anteilText(b->V_ANTEIL));
  const std::array<zv::Geld, 4> teile = {b->I_BETRAG, b->W_BETRAG, b->Z_BETRAG, b->V_BETRAG};
  for (int i = 0; i < 4; ++i) betraege[i]->setText(zv::formatBetragVorzeichen(teile[i].toDouble()));
  // The row's running balance, the same TOT_LINE value the Saldo column shows.
  TextSaldoZeileBetrag->setText(zv::formatBetrag(b->TOT_LINE.toDouble()));
  // Setting the lock field last fires the lock binding for this row, unless its signals are
  // blocked.
  EditFestgeschrieben->setText(b->FESTGESCHRIEBEN_VON);
}

void TForm_Buchung_Frame_Haupt::PrepareScreen() {
  const bool vier = m_dc && m_dc->BooelanVierBereiche;
  RectZweck->setVisible(vier);
  RectVermoegen->setVisible(vier);
  // The model is reset with its own rows only to switch its column count to the club-year's sphere
  // mode. The widths are set afterwards because the column count may have changed.
  m_model->setzen(m_model->zeilen(), vier);
  for (int s = 0; s < m_model->columnCount(); ++s) StringGridBuch->setColumnWidth(s, m_model->breite(s));
  // When the screen is prepared, 1100 is the two-sphere threshold; resizeEvent passes 1010.
  GitterbreiteSetzen(1100);
}

void TForm_Buchung_Frame_Haupt::GitterbreiteSetzen(int grenzeZwei) {
  // The column is 1180 wide for four spheres once the base exceeds 1190, and 1000 for two spheres
  // above grenzeZwei. Otherwise it is the base width less 5, never below 200. For example, with
  // two spheres and a base of 1050, a threshold of 1100 gives 1045 and a threshold of 1010 gives
  // 1000.
  const int basis = RectBase->width();
  int breite = 0;
  if (m_model->vierBereiche()) breite = basis > 1190 ? 1180 : basis - 5;
  else breite = basis > grenzeZwei ? 1000 : basis - 5;
  m_spalte->setFixedWidth(std::max(breite, 200));
}

void TForm_Buchung_Frame_Haupt::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The base area settles after the main window's own resize.
  GitterbreiteSetzen(1010);
}

void TForm_Buchung_Frame_Haupt::geduld(bool an) {
  // Runs the wait callback lent by the owner; if none is set, nothing happens.
  const auto& f = an ? m_an.geduldAn : m_an.geduldAus;
  if (f) f();
}

void TForm_Buchung_Frame_Haupt::listeZeigen(const zv::Listenzeilen& zeilen, bool letzteWaehlen) {
  // The model is set first, then the receipt marks for its rows, then the tax line, then the
  // widths for the new column count. With letzteWaehlen the last row is selected and scrolled to,
  // which also fills the fields when they are bound.
  m_model->setzen(zeilen, m_dc && m_dc->BooelanVierBereiche);
  BelegmarkenAktualisieren();
  TextSteuergrenze->spaeterAktualisieren(m_dc);
  for (int s = 0; s < m_model->columnCount(); ++s) StringGridBuch->setColumnWidth(s, m_model->breite(s));
  if (letzteWaehlen && m_model->rowCount() > 0) {
    const int letzte = m_model->rowCount() - 1;
    StringGridBuch->selectRow(letzte);
    StringGridBuch->scrollTo(m_model->index(letzte, 0));
  }
}

// The shown rows are let go first: the kept list then changes its rows in place instead of
// copying thousands of them because the window still holds them.
zv::Buchungsliste TForm_Buchung_Frame_Haupt::listeNeuLesen() {
  m_liste.zeilen = {};
  m_model->setzen({}, m_model->vierBereiche());
  return zv::FinanzkontoWechseln(*m_dc);
}

void TForm_Buchung_Frame_Haupt::BelegmarkenAktualisieren() {
  // Counts are read for the current club and year; with no club chosen nothing is read.
  if (!m_dc || m_dc->StringAktVereinsNummer.isEmpty()) return;
  try {
    // Counts of receipts only: the list's balances still to be written need not wait for it.
    m_model->belegeSetzen(
        zv::belege::anzahlJeBuchung(m_dc->dbOhneNachtrag(), m_dc->StringAktVereinsNummer, m_dc->IntegerAktJahr));
  } catch (const std::exception&) {
    // The list stands without its marks; the error shows on the next database step.
    m_model->belegeSetzen({});
  }
}

void TForm_Buchung_Frame_Haupt::BelegeAblegen(int zeile, const QStringList& pfade) {
  // Attaches the dropped files to the booking under the row. A read error stops before anything is
  // written, an attach error is shown as info, and only success recounts the marks.
  const std::optional<zv::BuchungZeile> b = m_model->zeile(zeile);
  if (!b || !m_dc) return;
  const Belegauswahl a = belegdateienLesen(pfade);
  QString fehler = a.fehler;
  if (fehler.isEmpty()) fehler = zv::belege::anhaengen(*m_dc, b->SCHLUESSEL, a.dateien);
  if (!fehler.isEmpty()) {
    m_dc->meldungen().info(fehler);
    return;
  }
  BelegmarkenAktualisieren();
}

void TForm_Buchung_Frame_Haupt::FinanzkontoWechseln() {
  // With no club chosen there is nothing to show.
  if (!m_dc || m_dc->StringAktVereinsNummer.isEmpty()) return;
  // Grid and fields are unbound first, so the emptying and refilling of the model copy no rows
  // into the fields.
  gitterBindung(false);
  DisconnectFields();
  {
    // The lock binding stays off until the last row is shown.
    const QSignalBlocker sperre(EditFestgeschrieben);
    geduld(true);
    try {
      m_liste = listeNeuLesen();
    } catch (const std::exception& e) {
      // The wait window is closed for the message and then reopened, so the message is not hidden
      // behind it. m_liste is not assigned on failure, but listeNeuLesen already emptied its rows,
      // so the previous headings stand over an empty list.
      geduld(false);
      m_dc->meldungen().info(QStringLiteral("Es ist ein Fehler aufgetreten:\r\r") + QString::fromUtf8(e.what()));
      geduld(true);
    }
    TextSaldoGesamt->setText(m_liste.saldoGesamt);
    TextBuchungsjahr->setText(m_liste.buchungsjahr);
    TextFinKto->setText(m_liste.finanzkonto);
    TextSortierung->setText(m_liste.sortierung);
    // The rebuild read the sphere count of the club-year; the boxes follow it.
    if (m_model->vierBereiche() != m_dc->BooelanVierBereiche || RectZweck->isHidden() == m_dc->BooelanVierBereiche)
      PrepareScreen();
    // The last row is selected while both bindings are off and the lock signal is blocked, so the
    // fields and the lock binding are not told yet; the lock text is cleared and set again once
    // the fields are bound.
    listeZeigen(m_liste.zeilen, true);
    EditFestgeschrieben->clear();
  }
  // The grid and the navigator are enabled after every rebuild.
  StringGridBuch->setEnabled(true);
  Navigator->setEnabled(true);
  // The grid binding comes before ConnectFields, because zeileAnzeigen inside it needs both
  // bindings to show the selected last row.
  gitterBindung(true);
  ConnectFields();
  // If the last row's lock text matches what the field held, textChanged did not fire; this report
  // makes the binding see it anyway.
  lockZustandMelden();
  if (isVisible()) StringGridBuch->setFocus();
  geduld(false);
  // The stored balances behind an early booking are written once the list is painted, a
  // part at a time: a year of a million bookings must not hold the window for seconds.
  if (m_dc->hatNachtrag()) QTimer::singleShot(0, this, [this, dc = m_dc] { saldenNachtragen(this, dc); });
}

// The lock binding reports the shown row even when its text did not change.
void TForm_Buchung_Frame_Haupt::lockZustandMelden() {
  // Emitting the line edit's own signal by hand delivers the current text to every textChanged
  // listener, whether or not it changed.
  emit EditFestgeschrieben->textChanged(EditFestgeschrieben->text());
}
