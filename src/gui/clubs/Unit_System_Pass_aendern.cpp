/*
 * Sets or removes the application password of one club. At each showing the club is fetched
 * through the Vereinsquelle callback, its number is kept in m_nummer and shown with its name. That
 * number and the typed text go to zv::AnwendungspasswortSpeichern or
 * zv::AnwendungspasswortEntfernen. Saving closes the dialog only when the core returns true.
 * Removing closes it unless the core throws. Errors are shown and the dialog stays open.
 */
#include "gui/clubs/Unit_System_Pass_aendern.h"

#include "clubs/Vereine.h"
#include "gui/common/HilfePanel.h"
#include "data/Unit_DataCon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The callback may be empty; FormShow then treats it as "no club".
TForm_System_Pass_aendern::TForm_System_Pass_aendern(zv::TForm_DataCon& dc, Vereinsquelle verein,
                                                     QWidget* parent)
    : BelvoroDialog(dc, QSize(803, 366), parent), m_quelle(std::move(verein)) {
  setObjectName(QStringLiteral("TForm_System_Pass_aendern"));
  auto* haupt = new QHBoxLayout(this);
  haupt->setContentsMargins(0, 0, 0, 0);
  haupt->setSpacing(0);

  auto* links = new QVBoxLayout;
  links->setContentsMargins(22, 18, 22, 18);
  links->setSpacing(4);
  haupt->addLayout(links, 1);

  auto* verein_ = new QGridLayout;
  verein_->setHorizontalSpacing(12);
  verein_->setVerticalSpacing(6);
  // Bold plain-text labels, so club data is shown as typed and never read as markup.
  auto fett = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  Text_Vereinsnummer = fett("Text_Vereinsnummer");
  Text_Vereinsname = fett("Text_Vereinsname");
  Text_Vereinsname->setWordWrap(true);
  verein_->addWidget(feldTitel(QStringLiteral("Vereinsnummer:"), this), 0, 0);
  verein_->addWidget(Text_Vereinsnummer, 0, 1);
  // Top alignment keeps the caption beside the first line when a long name wraps.
  verein_->addWidget(feldTitel(QStringLiteral("Vereinsname:"), this), 1, 0, Qt::AlignTop);
  verein_->addWidget(Text_Vereinsname, 1, 1);
  verein_->setColumnStretch(1, 1);
  links->addLayout(verein_);

  links->addSpacing(18);
  links->addWidget(feldTitel(QStringLiteral("Anwendungspasswort"), this));
  links->addWidget(feldNotiz(QStringLiteral("(sollte von Ihnen festgelegt werden)"), this));
  Edit_Anwednungspasswort = new QLineEdit(this);
  Edit_Anwednungspasswort->setObjectName(QStringLiteral("Edit_Anwednungspasswort"));
  Edit_Anwednungspasswort->setEchoMode(QLineEdit::Password);
  // One more than allowed, so that a too long password gets its message.
  eingabeBegrenzen(Edit_Anwednungspasswort, 16);
  links->addWidget(Edit_Anwednungspasswort);

  links->addStretch(1);
  auto knopf = [this](const QString& text, const char* name) { return dialogKnopf(text, name, this); };
  CornerButton_OK = knopf(QStringLiteral("Anwendungspasswort speichern"), "CornerButton_OK");
  CornerButton_OK->setProperty("rolle", QStringLiteral("corner"));
  CornerButton_OK->setDefault(true);
  // Despite its object name, this button removes the password (CornerButton_Neuen_VereinClick).
  CornerButton_Neuen_Verein =
      knopf(QStringLiteral("Anwendungspasswort entfernen"), "CornerButton_Neuen_Verein");
  CornerButton_Abbrechen = knopf(QStringLiteral("&Abbrechen"), "CornerButton_Abbrechen");
  auto* knoepfe = new QGridLayout;
  knoepfe->setHorizontalSpacing(10);
  knoepfe->setVerticalSpacing(8);
  knoepfe->addWidget(CornerButton_OK, 0, 0, 1, 2);
  knoepfe->addWidget(CornerButton_Neuen_Verein, 1, 0, 1, 2);
  // Abbrechen sits in the right column only, under the two full-width buttons.
  knoepfe->addWidget(CornerButton_Abbrechen, 2, 1);
  links->addLayout(knoepfe);
  connect(CornerButton_OK, &QAbstractButton::clicked, this,
          &TForm_System_Pass_aendern::CornerButton_OKClick);
  connect(CornerButton_Neuen_Verein, &QAbstractButton::clicked, this,
          &TForm_System_Pass_aendern::CornerButton_Neuen_VereinClick);
  connect(CornerButton_Abbrechen, &QAbstractButton::clicked, this,
          &TForm_System_Pass_aendern::CornerButton_AbbrechenClick);

  hilfe = new HilfePanel(
      QStringLiteral("Passwort festlegen und verwalten"),
      {QStringLiteral("Mit Hilfe dieses Bildschirms legen Sie das Anwendungspasswort fest, "
                      "welches bei jedem Programmstart oder Vereinswechsel abgefragt wird."),
       QStringLiteral("Sofern mehrere Vereine im Programm vorhanden sind, kann für jeden Verein "
                      "ein extra Anwendungspasswort vergeben werden."),
       QStringLiteral("Sollten Sie keinen Passwortschutz wünschen, klicken Sie auf den Button "
                      "\"Anwendungspasswort entfernen\". Sie können das Programm dann zukünftig "
                      "ohne Passwort starten.")},
      this);
  hilfe->setFixedWidth(370);
  haupt->addWidget(hilfe);
}

void TForm_System_Pass_aendern::FormShow() {
  // Without a callback or a marked club, the number and name stay empty, and the buttons then work
  // with an empty number.
  const std::optional<zv::VereinZeile> v = m_quelle ? m_quelle() : std::nullopt;
  m_nummer = v ? v->VEREINSNUMMER : QString();
  Text_Vereinsnummer->setText(m_nummer);
  Text_Vereinsname->setText(v ? v->VEREINSNAME : QString());
  // The field is emptied at each showing, so an earlier entry is never saved by accident.
  Edit_Anwednungspasswort->clear();
  Edit_Anwednungspasswort->setFocus();
}

void TForm_System_Pass_aendern::CornerButton_OKClick() {
  try {
    // A false result keeps the dialog open with the entry unchanged, for example for a password
    // that is too long.
    if (zv::AnwendungspasswortSpeichern(m_dc, m_nummer, Edit_Anwednungspasswort->text())) accept();
  } catch (const std::exception& e) {
    fehlerZeigen(e);
  }
}

void TForm_System_Pass_aendern::CornerButton_Neuen_VereinClick() {
  try {
    // Removal has no result to check; only an exception keeps the dialog open.
    zv::AnwendungspasswortEntfernen(m_dc, m_nummer);
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  accept();
}

void TForm_System_Pass_aendern::CornerButton_AbbrechenClick() { reject(); }
