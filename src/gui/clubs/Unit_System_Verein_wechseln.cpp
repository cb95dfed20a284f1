/*
 * Start and club-switch dialog. It lists the registered clubs in a table through VereineModel,
 * takes the user name and password, and loads the marked club through m_anmeldung. The other
 * buttons close with a token in StringAbbruchSteuerung that the caller acts on. Every close,
 * including Escape, runs through done and FormClose: FormClose passes the user name and the marked
 * club to m_anmeldung and can refuse to close. A change of row or a model reset rewrites the
 * password field, which turns into a read-only notice for a club without a password.
 */
#include "gui/clubs/Unit_System_Verein_wechseln.h"

#include "gui/clubs/VereineModel.h"
#include "gui/common/GemalterKopf.h"
#include "gui/common/HilfePanel.h"
#include "gui/common/Messlauf.h"
#include "gui/update/Unit_System_Hilfe.h"
#include "data/Unit_DataCon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Must stay equal to the token set in CornerButton_PasswortClick, because FormClose compares
// against it to decide whether to keep the club list.
const QString TokenPasswort = QStringLiteral("System_Verein_wechslen_Passwort_aendern");
// The leading blank is part of the notice. Its length also sets the field's limit while the notice
// shows.
const QString KeinPasswortText = QStringLiteral(" Es wurde kein Passwort festgelegt");

}  // namespace

TForm_System_Verein_wechseln::TForm_System_Verein_wechseln(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(944, 507), parent) {
  setObjectName(QStringLiteral("TForm_System_Verein_wechseln"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(22, 16, 22, 16);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  links->addWidget(feldTitel(QStringLiteral("Liste der registrierten Vereine"), this));
  m_model = new VereineModel(this);
  StringGrid_Vereine = new QTableView(this);
  StringGrid_Vereine->setObjectName(QStringLiteral("StringGrid_Vereine"));
  vereineGitterEinrichten(
      StringGrid_Vereine, m_model,
      [this](QPainter* p, const QRect& r, int spalte) {
        StringGrid_VereineDrawColumnHeader(p, r, spalte);
        return true;
      },
      304);
  StringGrid_Vereine->setShowGrid(true);
  StringGrid_Vereine->horizontalHeader()->setMinimumSectionSize(50);
  StringGrid_Vereine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  links->addWidget(StringGrid_Vereine, 1);
  // A double click loads the club the same way as the button.
  connect(StringGrid_Vereine, &QAbstractItemView::doubleClicked, this,
          &TForm_System_Verein_wechseln::CornerButton_Verein_ladenClick);
  // Both a row change and a model reset refresh the password field, so it always fits the marked
  // club.
  connect(StringGrid_Vereine->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TForm_System_Verein_wechseln::Edit_Bug_fix_on_ChangeChange);
  connect(m_model, &QAbstractItemModel::modelReset, this,
          &TForm_System_Verein_wechseln::Edit_Bug_fix_on_ChangeChange);

  links->addSpacing(10);
  auto* benutzerZeile = new QHBoxLayout;
  benutzerZeile->setSpacing(8);
  benutzerZeile->addWidget(feldTitel(QStringLiteral("Benutzername"), this));
  benutzerZeile->addWidget(feldNotiz(QStringLiteral("(geben Sie hier Ihren Vor- und Nachnamen ein)"), this));
  benutzerZeile->addStretch(1);
  links->addLayout(benutzerZeile);
  Edit_Benutzername = new QLineEdit(this);
  Edit_Benutzername->setObjectName(QStringLiteral("Edit_Benutzername"));
  eingabeBegrenzen(Edit_Benutzername, 50);
  links->addWidget(Edit_Benutzername);

  links->addSpacing(8);
  links->addWidget(feldTitel(QStringLiteral("Anwendungspasswort"), this));
  Edit_Anwednungspasswort = new QLineEdit(this);
  Edit_Anwednungspasswort->setObjectName(QStringLiteral("Edit_Anwednungspasswort"));
  // The same limit of 15 is restored in Edit_Bug_fix_on_ChangeChange; change both together.
  eingabeBegrenzen(Edit_Anwednungspasswort, 15);
  links->addWidget(Edit_Anwednungspasswort);

  links->addSpacing(14);
  auto* knoepfe = new QGridLayout;
  knoepfe->setHorizontalSpacing(10);
  knoepfe->setVerticalSpacing(8);
  auto knopf = [this](const QString& text, const char* name) { return dialogKnopf(text, name, this); };
  CornerButtonHilfe = knopf(QStringLiteral("Produktvideo, Handbuch und Hilfe"), "CornerButtonHilfe");
  CornerButton_Verein_laden = knopf(QStringLiteral("Markierten Verein laden"), "CornerButton_Verein_laden");
  CornerButton_Verein_laden->setProperty("rolle", QStringLiteral("corner"));
  CornerButton_Verein_laden->setDefault(true);
  CornerButton_Neuen_Verein = knopf(QStringLiteral("Neuen Verein registrieren"), "CornerButton_Neuen_Verein");
  CornerButton_Passwort = knopf(QStringLiteral("&Passwort festlegen / verwalten"), "CornerButton_Passwort");
  CornerButton_Abbrechen = knopf(QStringLiteral("&Abbrechen"), "CornerButton_Abbrechen");
  knoepfe->addWidget(CornerButton_Verein_laden, 0, 0);
  knoepfe->addWidget(CornerButton_Neuen_Verein, 0, 1);
  knoepfe->addWidget(CornerButton_Passwort, 1, 0);
  knoepfe->addWidget(CornerButton_Abbrechen, 1, 1);
  knoepfe->addWidget(CornerButtonHilfe, 2, 0, 1, 2);
  links->addLayout(knoepfe);
  connect(CornerButton_Verein_laden, &QAbstractButton::clicked, this,
          &TForm_System_Verein_wechseln::CornerButton_Verein_ladenClick);
  connect(CornerButton_Neuen_Verein, &QAbstractButton::clicked, this,
          &TForm_System_Verein_wechseln::CornerButton_Neuen_VereinClick);
  connect(CornerButton_Passwort, &QAbstractButton::clicked, this,
          &TForm_System_Verein_wechseln::CornerButton_PasswortClick);
  connect(CornerButton_Abbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Verein_wechseln::CornerButton_AbbrechenClick);
  connect(CornerButtonHilfe, &QAbstractButton::clicked, this,
          &TForm_System_Verein_wechseln::CornerButtonHilfeClick);
  // Created once with this dialog and reused for every click on the help button.
  Form_System_Hilfe = new TForm_System_Hilfe(dc, this);

  hilfe = new HilfePanel(
      QStringLiteral("Willkommen im QEL Belvoro"),
      {QStringLiteral("In der Liste links stehen alle Vereine, die im QEL Belvoro registriert "
                      "sind. Markieren Sie den Verein, dessen Buchhaltung Sie bearbeiten "
                      "möchten, und klicken Sie auf „Markierten Verein laden“ – ein Doppelklick "
                      "auf den Verein genügt ebenso."),
       QStringLiteral("Tragen Sie im Feld „Benutzername“ Ihren Vor- und Nachnamen ein. Das "
                      "Programm vermerkt den Namen bei jeder Buchung und jeder Änderung des "
                      "Kontenplans und merkt ihn sich für den nächsten Start."),
       QStringLiteral("Ist der Verein durch ein Anwendungspasswort geschützt, geben Sie es im "
                      "Feld „Anwendungspasswort“ ein. Mit „Passwort festlegen / verwalten“ "
                      "richten Sie für den markierten Verein ein Passwort ein, ändern oder "
                      "entfernen es."),
       QStringLiteral("Betreuen Sie mehrere Vereine, legen Sie jeden weiteren Verein mit "
                      "„Neuen Verein registrieren“ an. Jeder Verein wird getrennt gebucht.")},
      this);
  hilfe->setFixedWidth(452);
  haupt->addWidget(hilfe);

  // Tab moves from the list through the name and password to the load button.
  setTabOrder(StringGrid_Vereine, Edit_Benutzername);
  setTabOrder(Edit_Benutzername, Edit_Anwednungspasswort);
  setTabOrder(Edit_Anwednungspasswort, CornerButton_Verein_laden);
}

void TForm_System_Verein_wechseln::StringGrid_VereineDrawColumnHeader(QPainter* painter,
                                                                     const QRect& rect,
                                                                     int spalte) const {
  vereineKopfMalen(painter, rect, spalte, StringGrid_Vereine, m_model);
}

// Copies the row at the current index. With no current row, or when the model has no row there,
// the result is empty.
std::optional<zv::VereinZeile> TForm_System_Verein_wechseln::markierterVerein() const {
  if (const zv::VereinZeile* v = m_model->zeile(StringGrid_Vereine->currentIndex().row())) return *v;
  return std::nullopt;
}

// Each step reports its own error and the dialog still opens, with an empty name or an empty list
// as needed.
void TForm_System_Verein_wechseln::FormShow() {
  QString name;
  try {
    name = m_anmeldung.FormShow(m_dc);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  QList<zv::VereinZeile> vereine;
  try {
    vereine = zv::vereineLesen(m_dc);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
  m_model->setzen(vereine);
  const int start = zv::startzeile(vereine);
  // A negative start row leaves nothing selected.
  if (start >= 0) StringGrid_Vereine->selectRow(start);
  Edit_Benutzername->setText(name);
  // Called directly because selecting the start row may not change the current row, and then no
  // signal refreshes the field.
  Edit_Bug_fix_on_ChangeChange();
  StringGrid_Vereine->setFocus();
  // When a measurement run is active, the marked club is loaded automatically after control
  // returns to the event loop.
  if (messlauf::aktiv())
    QTimer::singleShot(0, this, [this] {
      messlauf::ladenBeginnt();
      CornerButton_Verein_ladenClick();
    });
}

// Sets up the password field for the marked club: a grey, italic, read-only notice when the club
// has no password, otherwise an empty masked field. Every call discards whatever was typed,
// including after a row change or closing the help.
void TForm_System_Verein_wechseln::Edit_Bug_fix_on_ChangeChange() {
  const std::optional<zv::VereinZeile> v = markierterVerein();
  const bool keinPasswort = v && zv::hatKeinPasswort(*v);
  QFont f = Edit_Anwednungspasswort->font();
  f.setItalic(keinPasswort);
  Edit_Anwednungspasswort->setFont(f);
  QPalette pal = Edit_Anwednungspasswort->palette();
  pal.setColor(QPalette::Text, keinPasswort ? QColor(0x80, 0x80, 0x80) : QColor(0, 0, 0));
  Edit_Anwednungspasswort->setPalette(pal);
  Edit_Anwednungspasswort->setEchoMode(keinPasswort ? QLineEdit::Normal : QLineEdit::Password);
  // The notice is longer than any password.
  Edit_Anwednungspasswort->setMaxLength(keinPasswort ? KeinPasswortText.size() : 15);
  Edit_Anwednungspasswort->setText(keinPasswort ? KeinPasswortText : QString());
  Edit_Anwednungspasswort->setReadOnly(keinPasswort);
  Edit_Anwednungspasswort->setProperty("keinPasswort", keinPasswort);
}

void TForm_System_Verein_wechseln::CornerButton_Verein_ladenClick() {
  const std::optional<zv::VereinZeile> v = markierterVerein();
  if (!v) return;
  // The echo mode tells the two states apart: in notice mode an empty password is sent instead of
  // the notice text.
  const QString eingabe = Edit_Anwednungspasswort->echoMode() == QLineEdit::Password
                              ? Edit_Anwednungspasswort->text()
                              : QString();
  try {
    // accept runs through done, so FormClose can still keep the dialog open after a successful
    // load.
    if (m_anmeldung.Verein_laden(m_dc, *v, eingabe)) accept();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

// The token is set before accept, so FormClose already sees it.
void TForm_System_Verein_wechseln::schliessenMit(const char* token) {
  m_dc.StringAbbruchSteuerung = QString::fromUtf8(token);
  accept();
}

void TForm_System_Verein_wechseln::CornerButton_Neuen_VereinClick() {
  schliessenMit("System_Verein_wechslen_Neuen_Verein_Registrieren");
}

void TForm_System_Verein_wechseln::CornerButton_PasswortClick() {
  schliessenMit("System_Verein_wechslen_Passwort_aendern");
}

void TForm_System_Verein_wechseln::CornerButton_AbbrechenClick() {
  schliessenMit("System_Verein_wechslen_Abbrechen");
}

// Runs the help modally, then returns focus to the list and resets the password field.
void TForm_System_Verein_wechseln::CornerButtonHilfeClick() {
  Form_System_Hilfe->exec();
  StringGrid_Vereine->setFocus();
  Edit_Bug_fix_on_ChangeChange();
}

// Passes the typed user name and a pointer to a copy of the marked club, or null when none is
// marked. A false result or an exception keeps the dialog open.
bool TForm_System_Verein_wechseln::FormClose() {
  const std::optional<zv::VereinZeile> v = markierterVerein();
  try {
    if (!m_anmeldung.FormClose(m_dc, Edit_Benutzername->text(), v ? &*v : nullptr)) return false;
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return false;
  }
  // The password dialog works on the marked club; otherwise the list is read afresh
  // next time.
  if (m_dc.StringAbbruchSteuerung != TokenPasswort) m_model->setzen({});
  return true;
}

// Every close path ends here, so FormClose can stop any of them by returning before the base
// closes the dialog.
void TForm_System_Verein_wechseln::done(int r) {
  if (!FormClose()) return;
  BelvoroDialog::done(r);
}
