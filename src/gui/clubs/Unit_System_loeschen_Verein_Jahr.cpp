/*
 * Dialog with four pages on a QStackedWidget that deletes either one booking year of the loaded
 * club or a whole registered club. FormShow picks the branch: when m_dc.StringAbbruchSteuerung
 * equals "Verein löschen" the club list is shown and filled from zv::vereineLesen, and otherwise
 * the year list of the current club is filled from zv::vereinsjahre. The list page stores the
 * marked entry in IntegerUebergabeloeschBuchungsjahr or StringUebergabeLoeschVereinsNummer and
 * switches to its confirmation page. There the deletion button hands that stored value and the
 * typed confirmation to zv::JahrLoeschen or zv::VereinLoeschen. A result of Abgelehnt keeps the
 * page open; any other result sets BooleanLoeschungDurchgefuehrt as described there and accepts.
 */
#include "gui/clubs/Unit_System_loeschen_Verein_Jahr.h"

#include "clubs/Jahre.h"
#include "clubs/Vereine.h"
#include "data/Unit_DataCon.h"
#include "gui/clubs/VereineModel.h"
#include "gui/common/GemalterKopf.h"
#include "gui/common/HilfePanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// FormShow compares this with m_dc.StringAbbruchSteuerung by exact text; any other value,
// including an empty one, opens the year branch.
const QString TokenVereinLoeschen = QStringLiteral("Verein löschen");

// The label is plain text, so club names or numbers containing "<" are shown literally and not
// read as rich text. Only the labels whose text is filled in later are given an object name.
QLabel* text(const QString& inhalt, QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(inhalt, parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

QLabel* ueberschrift(const QString& inhalt, QWidget* parent) {
  auto* l = text(inhalt, parent);
  l->setProperty("rolle", QStringLiteral("ueberschrift"));
  return l;
}

// Warning box used on both confirmation pages, styled inline so it needs no object name.
QLabel* warnung(const QString& inhalt, QWidget* parent) {
  auto* l = text(inhalt, parent);
  l->setStyleSheet(QStringLiteral("color: #8B0000; background: #FAF0E6; border: 1px solid #E2CDB8; padding: 8px;"));
  return l;
}

// autoDefault is off on every button, so a button that gains focus does not become the Enter
// target; FormShow sets the default button explicitly for each branch.
QPushButton* knopf(const QString& inhalt, const char* name, QWidget* parent, bool corner) {
  auto* b = new QPushButton(inhalt, parent);
  b->setObjectName(QString::fromLatin1(name));
  if (corner) b->setProperty("rolle", QStringLiteral("corner"));
  b->setAutoDefault(false);
  return b;
}

// Both buttons have stretch 1, so they share the row width equally.
QHBoxLayout* knopfZeile(QPushButton* links, QPushButton* rechts) {
  auto* z = new QHBoxLayout;
  z->setSpacing(10);
  z->addWidget(links, 1);
  z->addWidget(rechts, 1);
  return z;
}

// Beside a help panel the captions need the whole width, one button above the other.
QVBoxLayout* knopfSpalte(QPushButton* oben, QPushButton* unten) {
  auto* z = new QVBoxLayout;
  z->setSpacing(6);
  z->addWidget(oben);
  z->addWidget(unten);
  return z;
}

// Page with a list on the left and a help panel on the right.
QVBoxLayout* listenSeite(QWidget* seite, HilfePanel* hilfe) {
  // The inner left column is returned for the caller to fill. The help panel is fixed at 330
  // pixels and the column has stretch 1, so any extra width goes to the list.
  auto* h = new QHBoxLayout(seite);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  auto* links = new QVBoxLayout;
  links->setContentsMargins(22, 16, 22, 18);
  links->setSpacing(6);
  h->addLayout(links, 1);
  hilfe->setFixedWidth(330);
  h->addWidget(hilfe);
  return links;
}

// Confirmation pages have no help panel and use wider margins instead.
QVBoxLayout* bestaetigungsSeite(QWidget* seite) {
  auto* l = new QVBoxLayout(seite);
  l->setContentsMargins(28, 20, 28, 20);
  l->setSpacing(6);
  return l;
}

}  // namespace

TForm_System_loeschen_Verein_Jahr::TForm_System_loeschen_Verein_Jahr(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(741, 470), parent) {
  setObjectName(QStringLiteral("TForm_System_loeschen_Verein_Jahr"));
  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  // The pages are added in the order year list, year confirmation, club list, club confirmation,
  // but navigation always goes through setCurrentWidget, so that order does not matter.
  seiten = new QStackedWidget(this);
  haupt->addWidget(seiten);

  // --- year page 1
  SeiteJahr0 = new QWidget(seiten);
  SeiteJahr0->setObjectName(QStringLiteral("SeiteJahr0"));
  hilfeJahre = new HilfePanel(
      QStringLiteral("Buchungsjahre löschen"),
      {QStringLiteral("In der Liste stehen alle Buchungsjahre des geladenen Vereins, das neueste oben."),
       QStringLiteral("Markieren Sie das Jahr, das gelöscht werden soll, und klicken Sie auf „Markiertes "
                      "Jahr löschen“. Im nächsten Schritt bestätigen Sie die Löschung, indem Sie das Jahr "
                      "eintippen."),
       QStringLiteral("Gelöscht werden alle Buchungen, der Kontenplan und die Änderungsprotokolle dieses "
                      "Jahres. Danach wird das neueste verbleibende Jahr aufgerufen. Ist es das einzige Jahr "
                      "des Vereins, wird der Verein mit gelöscht und das Programm beendet."),
       QStringLiteral("Legen Sie vorher eine Datensicherung an.")},
      SeiteJahr0);
  QVBoxLayout* j0 = listenSeite(SeiteJahr0, hilfeJahre);
  j0->addWidget(feldTitel(QStringLiteral("Liste der Buchungsjahre"), SeiteJahr0));
  TextJahr0Vereinsname = text(QString(), SeiteJahr0, "TextJahr0Vereinsname");
  TextJahr0Vereinsname->setStyleSheet(QStringLiteral("color: #8B0000; font-size: 12pt; font-weight: bold;"));
  j0->addWidget(TextJahr0Vereinsname);
  ListBoxBuchungsjahre = new QListWidget(SeiteJahr0);
  ListBoxBuchungsjahre->setObjectName(QStringLiteral("ListBoxBuchungsjahre"));
  // With single selection, currentRow is the only marked row, and it is used directly as an index
  // into m_jahre.
  ListBoxBuchungsjahre->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBoxBuchungsjahre->setStyleSheet(
      QStringLiteral("QListWidget { border: 1px solid #808080; background: #FFFFFF; }"
                     "QListWidget::item { padding: 3px 8px; }"
                     "QListWidget::item:selected { background: #8B0000; color: #FFFFFF; }"));
  j0->addWidget(ListBoxBuchungsjahre, 1);
  j0->addSpacing(8);
  CornerButtonJahrloeschen0 = knopf(QStringLiteral("Markiertes Jahr löschen"), "CornerButtonJahrloeschen0",
                                    SeiteJahr0, true);
  CornerButtonAbbrechenJahr0 = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechenJahr0", SeiteJahr0, false);
  j0->addLayout(knopfSpalte(CornerButtonJahrloeschen0, CornerButtonAbbrechenJahr0));
  seiten->addWidget(SeiteJahr0);

  // --- year page 2
  SeiteJahr1 = new QWidget(seiten);
  SeiteJahr1->setObjectName(QStringLiteral("SeiteJahr1"));
  QVBoxLayout* j1 = bestaetigungsSeite(SeiteJahr1);
  j1->addWidget(ueberschrift(QStringLiteral("Buchungsjahr löschen"), SeiteJahr1));
  j1->addSpacing(10);
  TextAchtungJahr0 = text(QString(), SeiteJahr1, "TextAchtungJahr0");
  TextAchtungJahr1 = text(QString(), SeiteJahr1, "TextAchtungJahr1");
  TextAchtungJahr1->setProperty("rolle", QStringLiteral("feldtitel"));
  j1->addWidget(TextAchtungJahr0);
  j1->addWidget(TextAchtungJahr1);
  j1->addSpacing(10);
  j1->addWidget(warnung(QStringLiteral("Die Löschung dieses Buchungsjahres bedeutet, dass die gesamten Daten dieses "
                                       "Jahres unwiederruflich gelöscht werden. Bitte beachten Sie, dass diese "
                                       "Funktion nicht rückgängig gemacht werden kann."),
                        SeiteJahr1));
  j1->addSpacing(10);
  j1->addWidget(feldTitel(QStringLiteral("Buchungsjahr, das gelöscht werden soll (zur Bestätigung bitte eingeben):"),
                          SeiteJahr1));
  EditjahrBestaetigung = new QLineEdit(SeiteJahr1);
  EditjahrBestaetigung->setObjectName(QStringLiteral("EditjahrBestaetigung"));
  // Only digits are accepted, and the empty string also matches; whether the typed year agrees
  // with the marked one is decided by zv::JahrLoeschen.
  EditjahrBestaetigung->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")),
                                                                     EditjahrBestaetigung));
  EditjahrBestaetigung->setFixedWidth(120);
  j1->addWidget(EditjahrBestaetigung);
  j1->addStretch(1);
  CornerButtonLoeschenJahr = knopf(QStringLiteral("Jahr unwiederruflich löschen"), "CornerButtonLoeschenJahr",
                                   SeiteJahr1, true);
  CornerButtonAbbrechenJahr1 = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechenJahr1", SeiteJahr1, false);
  j1->addLayout(knopfZeile(CornerButtonLoeschenJahr, CornerButtonAbbrechenJahr1));
  seiten->addWidget(SeiteJahr1);

  // --- club page 1
  SeiteVerein0 = new QWidget(seiten);
  SeiteVerein0->setObjectName(QStringLiteral("SeiteVerein0"));
  hilfeVereine = new HilfePanel(
      QStringLiteral("Vereine löschen"),
      {QStringLiteral("In der Liste stehen alle Vereine, die im QEL Belvoro registriert sind."),
       QStringLiteral("Markieren Sie den Verein, der gelöscht werden soll, und klicken Sie auf „Markierten "
                      "Verein löschen“. Im nächsten Schritt bestätigen Sie die Löschung, indem Sie die "
                      "Vereinsnummer eintippen."),
       QStringLiteral("Gelöscht werden alle Buchungsjahre des Vereins mit ihren Buchungen, Kontenplänen und "
                      "Änderungsprotokollen. Anschließend wird das Programm beendet."),
       QStringLiteral("Legen Sie vorher eine Datensicherung an.")},
      SeiteVerein0);
  QVBoxLayout* v0 = listenSeite(SeiteVerein0, hilfeVereine);
  v0->addWidget(feldTitel(QStringLiteral("Liste der registrierten Vereiene"), SeiteVerein0));
  // The model is parented to the dialog rather than to the page, and it is shared by the grid and
  // by the header painter.
  m_model = new VereineModel(this);
  StringGridVereine = new QTableView(SeiteVerein0);
  StringGridVereine->setObjectName(QStringLiteral("StringGridVereine"));
  StringGridVereine->setStyleSheet(
      QStringLiteral("QTableView { background: #FFFFFF; border: 1px solid #808080; gridline-color: #C8C8C8;"
                     " alternate-background-color: #FAF0E6; selection-background-color: #8B0000;"
                     " selection-color: #FFFFFF; }"));
  // The lambda sends header painting to StringGridVereineDrawColumnHeader, which draws with the
  // same grid and model.
  vereineGitterEinrichten(
      StringGridVereine, m_model,
      [this](QPainter* p, const QRect& r, int spalte) {
        StringGridVereineDrawColumnHeader(p, r, spalte);
        return true;
      },
      280);
  StringGridVereine->setAlternatingRowColors(true);
  v0->addWidget(StringGridVereine, 1);
  v0->addSpacing(8);
  CornerButtonVereinloeschen0 = knopf(QStringLiteral("Markierten Verein löschen"), "CornerButtonVereinloeschen0",
                                      SeiteVerein0, true);
  CornerButtonAbbrechenVerein0 = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechenVerein0", SeiteVerein0, false);
  v0->addLayout(knopfSpalte(CornerButtonVereinloeschen0, CornerButtonAbbrechenVerein0));
  seiten->addWidget(SeiteVerein0);

  // --- club page 2
  SeiteVerein1 = new QWidget(seiten);
  SeiteVerein1->setObjectName(QStringLiteral("SeiteVerein1"));
  QVBoxLayout* v1 = bestaetigungsSeite(SeiteVerein1);
  v1->addWidget(ueberschrift(QStringLiteral("Verein löschen"), SeiteVerein1));
  v1->addSpacing(10);
  v1->addWidget(text(QStringLiteral("  Folgender Verein soll gelöscht werden:"), SeiteVerein1));
  TextAchtungVerein1 = text(QString(), SeiteVerein1, "TextAchtungVerein1");
  TextAchtungVerein2 = text(QString(), SeiteVerein1, "TextAchtungVerein2");
  TextAchtungVerein1->setProperty("rolle", QStringLiteral("feldtitel"));
  TextAchtungVerein2->setProperty("rolle", QStringLiteral("feldtitel"));
  v1->addWidget(TextAchtungVerein1);
  v1->addWidget(TextAchtungVerein2);
  v1->addSpacing(10);
  v1->addWidget(warnung(QStringLiteral("Die Löschung dieses Vereins bedeutet, dass die Daten aller Buchungsjahre des "
                                       "Vereins unwiderruflich gelöscht werden. Bitte beachten Sie, dass diese "
                                       "Funktion nicht rückgängig gemacht werden kann."),
                        SeiteVerein1));
  v1->addSpacing(10);
  v1->addWidget(feldTitel(QStringLiteral("Vereinsnummer des zu löschenden Vereins (zur Bestätigung bitte eingeben):"),
                          SeiteVerein1));
  Edit_Vereinbestaetigung = new QLineEdit(SeiteVerein1);
  Edit_Vereinbestaetigung->setObjectName(QStringLiteral("Edit_Vereinbestaetigung"));
  // Club numbers may hold letters and blanks; the field takes whatever a number can hold.
  eingabeBegrenzen(Edit_Vereinbestaetigung, 10);
  Edit_Vereinbestaetigung->setFixedWidth(160);
  v1->addWidget(Edit_Vereinbestaetigung);
  v1->addStretch(1);
  CornerButtonloeschenVerein = knopf(QStringLiteral("Verein unwiderruflich löschen"), "CornerButtonloeschenVerein",
                                     SeiteVerein1, true);
  CornerButtonAbbrechenVerein1 = knopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechenVerein1", SeiteVerein1, false);
  v1->addLayout(knopfZeile(CornerButtonloeschenVerein, CornerButtonAbbrechenVerein1));
  seiten->addWidget(SeiteVerein1);

  connect(CornerButtonJahrloeschen0, &QAbstractButton::clicked, this,
          &TForm_System_loeschen_Verein_Jahr::CornerButtonJahrloeschen0Click);
  connect(CornerButtonLoeschenJahr, &QAbstractButton::clicked, this,
          &TForm_System_loeschen_Verein_Jahr::CornerButtonLoeschenJahrClick);
  connect(CornerButtonVereinloeschen0, &QAbstractButton::clicked, this,
          &TForm_System_loeschen_Verein_Jahr::CornerButtonVereinloeschen0Click);
  connect(CornerButtonloeschenVerein, &QAbstractButton::clicked, this,
          &TForm_System_loeschen_Verein_Jahr::CornerButtonloeschenVereinClick);
  // All four Abbrechen buttons share one slot, and it only rejects, whichever page is current.
  for (QPushButton* abbrechen :
       {CornerButtonAbbrechenJahr0, CornerButtonAbbrechenJahr1, CornerButtonAbbrechenVerein0, CornerButtonAbbrechenVerein1})
    connect(abbrechen, &QAbstractButton::clicked, this,
            &TForm_System_loeschen_Verein_Jahr::CornerButtonAbbrechenVereinClick);
  // Enter in a confirmation field presses the deletion button of its page; the list
  // pages' buttons are the dialog's default instead.
  connect(EditjahrBestaetigung, &QLineEdit::returnPressed, CornerButtonLoeschenJahr, &QAbstractButton::click);
  // Both returnPressed connections go through click(), so Enter runs the same handler, including
  // its check on the confirmation, as pressing the button.
  connect(Edit_Vereinbestaetigung, &QLineEdit::returnPressed, CornerButtonloeschenVerein, &QAbstractButton::click);
}

void TForm_System_loeschen_Verein_Jahr::StringGridVereineDrawColumnHeader(QPainter* painter, const QRect& rect,
                                                                         int spalte) const {
  vereineKopfMalen(painter, rect, spalte, StringGridVereine, m_model);
}

void TForm_System_loeschen_Verein_Jahr::FormShow() {
  // Resetting the flag and both confirmation fields at each showing keeps a previous run's result
  // and typed text from carrying over.
  BooleanLoeschungDurchgefuehrt = false;
  EditjahrBestaetigung->clear();
  Edit_Vereinbestaetigung->clear();
  if (m_dc.StringAbbruchSteuerung == TokenVereinLoeschen) {
    seiten->setCurrentWidget(SeiteVerein0);
    CornerButtonVereinloeschen0->setDefault(true);
    // If zv::vereineLesen throws, the error is shown and this list stays empty; the page still
    // opens, with an empty grid.
    QList<zv::VereinZeile> vereine;
    try {
      vereine = zv::vereineLesen(m_dc);
    } catch (const std::exception& e) {
      fehlerZeigen(e);
    }
    // The model is set even after a failure, so rows left over from an earlier showing are
    // replaced.
    m_model->setzen(vereine);
    // Selecting the first row gives the delete button a current row at once; with no clubs nothing
    // is selected.
    if (!vereine.isEmpty()) StringGridVereine->selectRow(0);
    StringGridVereine->setFocus();
    return;
  }
  seiten->setCurrentWidget(SeiteJahr0);
  CornerButtonJahrloeschen0->setDefault(true);
  // The heading names the currently loaded club as its number followed by a blank and its name.
  TextJahr0Vereinsname->setText(m_dc.StringAktVereinsNummer + QLatin1Char(' ') + m_dc.StringAktVereinsname);
  try {
    m_jahre = zv::vereinsjahre(m_dc, true);
  } catch (const std::exception& e) {
    // m_jahre is cleared on failure so the list widget and m_jahre stay in step, both empty.
    m_jahre.clear();
    fehlerZeigen(e);
  }
  ListBoxBuchungsjahre->clear();
  // Rows are added in the order of m_jahre, one per year, which is what lets
  // CornerButtonJahrloeschen0Click map a row index straight back to a year.
  for (int jahr : m_jahre) ListBoxBuchungsjahre->addItem(QString::number(jahr));
  if (!m_jahre.isEmpty()) ListBoxBuchungsjahre->setCurrentRow(0);
  ListBoxBuchungsjahre->setFocus();
}

void TForm_System_loeschen_Verein_Jahr::CornerButtonJahrloeschen0Click() {
  const int zeile = ListBoxBuchungsjahre->currentRow();
  // currentRow is -1 when no row is marked; a row beyond m_jahre is refused as well, so the button
  // does nothing.
  if (zeile < 0 || zeile >= m_jahre.size()) return;
  // The year is kept in a member because the confirmation page and CornerButtonLoeschenJahrClick
  // both work on it after the list page is left.
  IntegerUebergabeloeschBuchungsjahr = m_jahre[zeile];
  TextAchtungJahr0->setText(QStringLiteral("   Im Verein ") + m_dc.StringAktVereinsname +
                            QStringLiteral(" soll folgendes Buchungsjahr gelöscht werden:"));
  TextAchtungJahr1->setText(QStringLiteral("   Zu löschendes Buchungsjahr: ") +
                            QString::number(IntegerUebergabeloeschBuchungsjahr));
  seiten->setCurrentWidget(SeiteJahr1);
  EditjahrBestaetigung->setFocus();
}

void TForm_System_loeschen_Verein_Jahr::CornerButtonLoeschenJahrClick() {
  zv::Loeschung ergebnis;
  try {
    // The year stored from the list and the raw text of the confirmation field are both handed
    // over; comparing the two is left to zv::JahrLoeschen.
    ergebnis = zv::JahrLoeschen(m_dc, IntegerUebergabeloeschBuchungsjahr, EditjahrBestaetigung->text());
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  // On Abgelehnt the page stays open with the typed text untouched, so the user can correct it.
  if (ergebnis == zv::Loeschung::Abgelehnt) return;
  // Only VereinGeloescht sets the flag; a plain year deletion accepts with the flag still false
  // from FormShow.
  BooleanLoeschungDurchgefuehrt = ergebnis == zv::Loeschung::VereinGeloescht;
  accept();
}

void TForm_System_loeschen_Verein_Jahr::CornerButtonVereinloeschen0Click() {
  // currentIndex().row() is -1 when no row is current; a null row from the model makes the button
  // do nothing.
  const zv::VereinZeile* v = m_model->zeile(StringGridVereine->currentIndex().row());
  if (!v) return;
  // The number is kept in a member because the confirmation page is filled from it and
  // CornerButtonloeschenVereinClick passes it on.
  StringUebergabeLoeschVereinsNummer = v->VEREINSNUMMER;
  TextAchtungVerein1->setText(QStringLiteral("   Vereinsnummer: ") + v->VEREINSNUMMER);
  TextAchtungVerein2->setText(QStringLiteral("   Vereinsname: ") + v->VEREINSNAME);
  seiten->setCurrentWidget(SeiteVerein1);
  Edit_Vereinbestaetigung->setFocus();
}

void TForm_System_loeschen_Verein_Jahr::CornerButtonloeschenVereinClick() {
  zv::Loeschung ergebnis;
  try {
    // The stored club number and the typed confirmation are passed on unchanged; whether they
    // match is decided by zv::VereinLoeschen.
    ergebnis = zv::VereinLoeschen(m_dc, StringUebergabeLoeschVereinsNummer, Edit_Vereinbestaetigung->text());
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  if (ergebnis == zv::Loeschung::Abgelehnt) return;
  // Unlike the year branch, every result other than Abgelehnt counts as a completed deletion here.
  BooleanLoeschungDurchgefuehrt = true;
  accept();
}

// This one slot serves the Abbrechen buttons of all four pages, not only the club pages.
void TForm_System_loeschen_Verein_Jahr::CornerButtonAbbrechenVereinClick() { reject(); }

// The club list is emptied on every close, and FormShow fills it again at the next showing.
void TForm_System_loeschen_Verein_Jahr::FormClose() { m_model->setzen({}); }

void TForm_System_loeschen_Verein_Jahr::done(int r) {
  // accept() and reject() both end in done(), so the model is emptied on every closing path before
  // the base class closes the dialog.
  FormClose();
  BelvoroDialog::done(r);
}
