/*
 * A period dialog shared by the journals and the balance lists; its kind decides the layout.
 * Journals get an editable start date, the account grid and two report buttons, while balance
 * lists get a read-only start date and a single balance-list button. `FormShow` resets the period,
 * sets the token to "Abbruch", clears the prepared query and refills the grid. The event filter
 * routes Enter and focus changes in the date fields to the enter and leave handlers. A report
 * button completes both dates, builds the selection and prepares the query, and it accepts the
 * dialog only if that succeeds; the caller then reads `abfrage()` and the token.
 */
#include "gui/reports/Unit_Journal_Finanz_Journal.h"

#include "bookings/Buchungen.h"
#include "common/Formate.h"
#include "common/Services.h"
#include "data/Unit_DataCon.h"
#include "gui/common/GemalterKopf.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using zv::Journalart;

JournalZeitraumDialog::JournalZeitraumDialog(zv::TForm_DataCon& dc, Journalart art, const QString& ueberschrift,
                                             QWidget* parent)
    : BelvoroDialog(dc, art == Journalart::FinanzJournal || art == Journalart::SachJournal ? QSize(560, 640) : QSize(560, 360),
                    parent),
      m_art(art) {
  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 16);
  haupt->setSpacing(10);
  TextTitel = new QLabel(ueberschrift, this);
  TextTitel->setObjectName(QStringLiteral("TextTitel"));
  TextTitel->setProperty("rolle", QStringLiteral("ueberschrift"));
  haupt->addWidget(TextTitel);

  auto* innen = new QVBoxLayout;
  innen->setContentsMargins(30, 0, 30, 0);
  innen->setSpacing(10);
  auto* zeitraum = new QGroupBox(QStringLiteral("Zeitraum für das Journal festlegen"), this);
  auto* zl = new QGridLayout(zeitraum);
  auto* vonTitel = new QLabel(QStringLiteral("Buchungen vom (Startdatum):"), zeitraum);
  vonTitel->setObjectName(QStringLiteral("LabelZeitraumvon"));
  EditZeitraumvon = new QLineEdit(zeitraum);
  EditZeitraumvon->setObjectName(QStringLiteral("EditZeitraumvon"));
  EditZeitraumBis = new QLineEdit(zeitraum);
  EditZeitraumBis->setObjectName(QStringLiteral("EditZeitraumBis"));
  // The filter on both date fields is what lets `eventFilter` turn Enter into Tab and call the
  // enter and leave handlers.
  for (QLineEdit* e : {EditZeitraumvon, EditZeitraumBis}) {
    e->setMaxLength(10);
    e->setFixedWidth(110);
    e->installEventFilter(this);
  }
  zl->addWidget(vonTitel, 0, 0);
  zl->addWidget(EditZeitraumvon, 0, 1);
  zl->addWidget(new QLabel(QStringLiteral("Buchungen bis (Enddatum):"), zeitraum), 1, 0);
  zl->addWidget(EditZeitraumBis, 1, 1);
  zl->setColumnStretch(2, 1);
  innen->addWidget(zeitraum);
  // For balance lists the start date cannot be edited; `EditZeitraumvonEnter` shows why when the
  // field is clicked.
  if (!journal()) {
    EditZeitraumvon->setReadOnly(true);
    // Tab passes it by; a click still explains why it cannot be changed.
    EditZeitraumvon->setFocusPolicy(Qt::ClickFocus);
  }

  auto* optionen = new QGroupBox(QStringLiteral("Anzeigeoptionen zu den Vereinsbereichen"), this);
  auto* ol = new QVBoxLayout(optionen);
  RadioButtonMitDetail = new QRadioButton(QStringLiteral("Mit Details (Vereinsbereichen anzeigen)"), optionen);
  RadioButtonMitDetail->setObjectName(QStringLiteral("RadioButtonMitDetail"));
  RadioButtonOhneDetail = new QRadioButton(QStringLiteral("Ohne Details (Vereinsbereiche nicht anzeigen)"), optionen);
  RadioButtonOhneDetail->setObjectName(QStringLiteral("RadioButtonOhneDetail"));
  auto* gruppe = new QButtonGroup(this);
  gruppe->addButton(RadioButtonMitDetail);
  gruppe->addButton(RadioButtonOhneDetail);
  // The group makes the two options exclusive; the default is with details, and `bericht` reads
  // only this button.
  RadioButtonMitDetail->setChecked(true);
  ol->addWidget(RadioButtonMitDetail);
  ol->addWidget(RadioButtonOhneDetail);
  innen->addWidget(optionen);

  if (journal()) {
    innen->addWidget(feldTitel(QStringLiteral("Kontenauswahl"), this));
    StringGrid_KontenAuswahl = new QTableView(this);
    StringGrid_KontenAuswahl->setObjectName(QStringLiteral("StringGrid_KontenAuswahl"));
    // Two columns: the account number, which also carries its value in `Qt::UserRole`, and the
    // name.
    m_konten = new QStandardItemModel(0, 2, this);
    StringGrid_KontenAuswahl->setHorizontalHeader(new GemalterKopf(
        [this](QPainter* p, const QRect& r, int spalte) { return StringGrid_KontenAuswahlDrawColumnHeader(p, r, spalte); },
        StringGrid_KontenAuswahl, 28));
    StringGrid_KontenAuswahl->setModel(m_konten);
    StringGrid_KontenAuswahl->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_KontenAuswahl->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_KontenAuswahl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid; the arrow keys move in it.
    StringGrid_KontenAuswahl->setTabKeyNavigation(false);
    StringGrid_KontenAuswahl->verticalHeader()->hide();
    StringGrid_KontenAuswahl->verticalHeader()->setDefaultSectionSize(24);
    // The widths are fixed; with only two columns, the name column stretches to fill the rest of
    // the grid.
    StringGrid_KontenAuswahl->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid_KontenAuswahl->horizontalHeader()->setStretchLastSection(true);
    StringGrid_KontenAuswahl->setColumnWidth(0, 65);
    StringGrid_KontenAuswahl->setColumnWidth(1, 215);
    auswahlFarbenSetzen(StringGrid_KontenAuswahl);
    innen->addWidget(StringGrid_KontenAuswahl, 1);
    CornerButtonMarkiertesKto = new QPushButton(QStringLiteral("Journal zum markierten Konto anzeigen"), this);
    CornerButtonMarkiertesKto->setObjectName(QStringLiteral("CornerButtonMarkiertesKto"));
    CornerButtonAlleKonten = new QPushButton(m_art == Journalart::SachJournal
                                                 ? QStringLiteral("Journal über alle Sachkonten anzeigen")
                                                 : QStringLiteral("Journal über alle Finanzkonten anzeigen"),
                                             this);
    CornerButtonAlleKonten->setObjectName(QStringLiteral("CornerButtonAlleKonten"));
    connect(CornerButtonMarkiertesKto, &QAbstractButton::clicked, this, &JournalZeitraumDialog::CornerButtonMarkiertesKtoClick);
    connect(CornerButtonAlleKonten, &QAbstractButton::clicked, this, &JournalZeitraumDialog::CornerButtonAlleKontenClick);
    // A double-click on a row does the same as the marked-account button.
    connect(StringGrid_KontenAuswahl, &QAbstractItemView::doubleClicked, this,
            &JournalZeitraumDialog::CornerButtonMarkiertesKtoClick);
  } else {
    CornerButtonSaldenliste = new QPushButton(QStringLiteral("Saldenliste anzeigen"), this);
    CornerButtonSaldenliste->setObjectName(QStringLiteral("CornerButtonSaldenliste"));
    connect(CornerButtonSaldenliste, &QAbstractButton::clicked, this, &JournalZeitraumDialog::CornerButtonSaldenlisteClick);
  }
  haupt->addLayout(innen, 1);

  auto* knoepfe = new QVBoxLayout;
  knoepfe->setContentsMargins(30, 0, 30, 0);
  knoepfe->setSpacing(8);
  CornerButtonAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  CornerButtonAbbrechen->setObjectName(QStringLiteral("CornerButtonAbbrechen"));
  // The buttons of the other kind are still null here and are skipped, so the list's order is the
  // order in the layout.
  for (QPushButton* b : {CornerButtonMarkiertesKto, CornerButtonAlleKonten, CornerButtonSaldenliste, CornerButtonAbbrechen}) {
    if (!b) continue;
    b->setProperty("rolle", QStringLiteral("corner"));
    // Enter runs the button that has the focus, elsewhere the dialog's main command.
    b->setAutoDefault(true);
    knoepfe->addWidget(b);
  }
  (journal() ? CornerButtonMarkiertesKto : CornerButtonSaldenliste)->setDefault(true);
  haupt->addLayout(knoepfe);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this, &JournalZeitraumDialog::CornerButtonAbbrechenClick);
}

// Only the two journal kinds count; every other kind gets the balance-list layout.
bool JournalZeitraumDialog::journal() const {
  return m_art == Journalart::FinanzJournal || m_art == Journalart::SachJournal;
}

void JournalZeitraumDialog::FormShow() {
  // The period goes back to the default on each show, so values typed earlier are not kept.
  const zv::Zeitraum z = zv::standardZeitraum(m_dc);
  EditZeitraumvon->setText(zv::formatDatum(z.von));
  EditZeitraumBis->setText(zv::formatDatum(z.bis));
  // The token and the empty query make a dialog closed without a report read as cancelled to the
  // caller.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Abbruch");
  m_abfrage = {};
  if (!journal()) {
    // The start field is read-only here and answers entering with its message.
    CornerButtonSaldenliste->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Cleared before refilling so that reopening does not duplicate the rows.
  m_konten->removeRows(0, m_konten->rowCount());
  try {
    for (const auto& [nummer, name] : zv::kontenauswahl(m_dc, m_art)) {
      auto* nr = new QStandardItem(QString::number(nummer));
      // `bericht` reads the account number from this role, not from the displayed text.
      nr->setData(nummer, Qt::UserRole);
      m_konten->appendRow({nr, new QStandardItem(name)});
    }
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  // The first row is made current so the marked-account button works without a click.
  if (m_konten->rowCount() > 0) StringGrid_KontenAuswahl->setCurrentIndex(m_konten->index(0, 0));
  StringGrid_KontenAuswahl->setFocus(Qt::OtherFocusReason);
}

void JournalZeitraumDialog::closeEvent(QCloseEvent* e) {
  // `m_konten` is null for balance lists, hence the check.
  if (m_konten) m_konten->removeRows(0, m_konten->rowCount());
  BelvoroDialog::closeEvent(e);
}

bool JournalZeitraumDialog::eventFilter(QObject* o, QEvent* e) {
  // Enter in a date field moves on like Tab, as the date message says.
  if (e->type() == QEvent::KeyPress && (o == EditZeitraumvon || o == EditZeitraumBis)) {
    const int taste = static_cast<QKeyEvent*>(e)->key();
    if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  // A message box or another window taking the focus is no entering or leaving.
  if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
      static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
      static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
    const bool rein = e->type() == QEvent::FocusIn;
    if (o == EditZeitraumvon) rein ? EditZeitraumvonEnter() : EditZeitraumvonExit();
    if (o == EditZeitraumBis) rein ? EditZeitraumBisEnter() : EditZeitraumBisExit();
  }
  return BelvoroDialog::eventFilter(o, e);
}

void JournalZeitraumDialog::EditZeitraumvonEnter() {
  // Focus is moved to the end field with `OtherFocusReason`, which passes the filter and so runs
  // that field's enter handler.
  if (!journal()) {
    m_dc.meldungen().info(zv::startdatumGesperrtMeldung(m_art));
    EditZeitraumBis->setFocus(Qt::OtherFocusReason);
    return;
  }
  // `datumEintreten` rewrites the text into the form used for editing before the user types.
  EditZeitraumvon->setText(zv::datumEintreten(EditZeitraumvon->text()));
}

void JournalZeitraumDialog::EditZeitraumBisEnter() { EditZeitraumBis->setText(zv::datumEintreten(EditZeitraumBis->text())); }

void JournalZeitraumDialog::EditZeitraumvonExit() {
  // For balance lists the read-only start keeps its text; `zeitraum` still completes it directly.
  if (journal()) datumVerlassen(EditZeitraumvon, true);
}

void JournalZeitraumDialog::EditZeitraumBisExit() { datumVerlassen(EditZeitraumBis, false); }

void JournalZeitraumDialog::datumVerlassen(QLineEdit* feld, bool start) {
  // A date shown in full (the field was never entered) is completed from its day and month again.
  QString text = feld->text();
  // A date that still parses in full is reduced to its day and month digits, so completion treats
  // it like a freshly typed entry.
  if (const auto voll = zv::parseDatum(text)) text = voll->toString(QStringLiteral("ddMM"));
  const zv::Zeitraumdatum d = zv::zeitraumDatumVerlassen(m_dc, text, start);
  feld->setText(zv::formatDatum(d.datum));
  // The field is updated first and the message shown after, so the completed date is already
  // visible behind the message.
  if (!d.meldung.isEmpty()) m_dc.meldungen().info(d.meldung);
}

zv::Zeitraum JournalZeitraumDialog::zeitraum() {
  // Both fields are completed even if they were never left, so text typed just before a button
  // press is not lost.
  datumVerlassen(EditZeitraumvon, true);
  datumVerlassen(EditZeitraumBis, false);
  const zv::Zeitraum standard = zv::standardZeitraum(m_dc);
  // A field that still fails to parse falls back to the default period's date.
  return {zv::parseDatum(EditZeitraumvon->text()).value_or(standard.von),
          zv::parseDatum(EditZeitraumBis->text()).value_or(standard.bis)};
}

void JournalZeitraumDialog::bericht(bool alle) {
  zv::Journalwahl w;
  w.art = m_art;
  w.zeitraum = zeitraum();
  w.mitDetails = RadioButtonMitDetail->isChecked();
  w.alleKonten = alle;
  if (!alle) {
    // An empty grid selects account 0: the report is empty.
    const QModelIndex i = StringGrid_KontenAuswahl->currentIndex();
    // Reads the number from `Qt::UserRole`.
    w.konto = i.isValid() ? m_konten->item(i.row(), 0)->data(Qt::UserRole).toInt() : 0;
  }
  try {
    // On failure the token is set back to "Abbruch" and the dialog stays open; only success
    // reaches `accept`.
    m_abfrage = zv::journalVorbereiten(m_dc, w);
  } catch (const std::exception& e) {
    m_dc.StringAbbruchSteuerung = QStringLiteral("Abbruch");
    fehlerZeigen(e);
    return;
  }
  accept();
}

void JournalZeitraumDialog::CornerButtonAlleKontenClick() { bericht(true); }
void JournalZeitraumDialog::CornerButtonMarkiertesKtoClick() { bericht(false); }
// A balance list always covers all accounts.
void JournalZeitraumDialog::CornerButtonSaldenlisteClick() { bericht(true); }
void JournalZeitraumDialog::CornerButtonAbbrechenClick() { reject(); }

// Columns past the second are only filled, with no caption; returning true tells the header that
// this callback did the painting.
bool JournalZeitraumDialog::StringGrid_KontenAuswahlDrawColumnHeader(QPainter* p, const QRect& r, int spalte) const {
  p->save();
  p->fillRect(r, QColor(0x8B, 0x00, 0x00));
  if (spalte <= 1) {
    QFont f = EditZeitraumvon->font();
    // The font family is taken from the label found by its object name; renaming
    // "LabelZeitraumvon" makes `findChild` return null here.
    f.setFamily(findChild<QLabel*>(QStringLiteral("LabelZeitraumvon"))->font().family());
    f.setPointSize(13);
    p->setFont(f);
    p->setPen(Qt::white);
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, spalte == 0 ? QStringLiteral(" Nr.") : QStringLiteral(" Bezeichnung"));
  }
  p->restore();
  return true;
}

// Fixes the kind to the financial-account journal, so it gets the journal layout.
TForm_Journal_Finanz_Journal::TForm_Journal_Finanz_Journal(zv::TForm_DataCon& dc, QWidget* parent)
    : JournalZeitraumDialog(dc, Journalart::FinanzJournal, QStringLiteral("Finanzkontenjournale"), parent) {
  setObjectName(QStringLiteral("TForm_Journal_Finanz_Journal"));
}
