/*
 * Edits the update entries of the settings file in the database folder through a form of six line
 * edits. FormShow loads the current values through zv::UpdateEinstellungen::lesen. The password is
 * the exception: it only sets m_passwortGesetzt and a placeholder. Saving reads the file's lines
 * in code page 1252, puts the form's values into them with eingetragen and writes them back the
 * same way. Any read, check or write failure is reported, and the dialog stays open.
 */
#include "gui/update/Updateeinstellungen.h"

#include "common/Codec1252.h"
#include "data/Unit_DataCon.h"
#include "update/Update.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Key names as they stand before '=' in the settings file; eingetragen compares them exactly, case
// included.
const QString KeyHost = QStringLiteral("UPDATE_HOST");
const QString KeyBenutzer = QStringLiteral("UPDATE_BENUTZER");
const QString KeyPasswort = QStringLiteral("UPDATE_PASSWORT");
const QString KeyDownload = QStringLiteral("DOWNLOAD_HOST");
const QString KeySchluessel = QStringLiteral("UPDATE_SCHLUESSEL");
const QString KeyHomepage = QStringLiteral("HOMEPAGE");

QLineEdit* eingabe(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // Each value is limited to 500 characters.
  e->setMaxLength(500);
  return e;
}

}  // namespace

TForm_Update_Einstellungen::TForm_Update_Einstellungen(zv::TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(560, 330), parent) {
  setObjectName(QStringLiteral("TForm_Update_Einstellungen"));
  setWindowTitle(QStringLiteral("QEL Belvoro - Update-Einstellungen"));
  auto* haupt = new QVBoxLayout(this);
  haupt->setContentsMargins(20, 16, 20, 14);
  auto* hinweis = new QLabel(QStringLiteral("Die Angaben für die Updateprüfung erhalten Sie von Ihrem Anbieter."), this);
  hinweis->setWordWrap(true);
  haupt->addWidget(hinweis);
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft);
  EditUpdateHost = eingabe("EditUpdateHost", this);
  EditUpdateHost->setPlaceholderText(QStringLiteral("update.example.de oder update.example.de:8443"));
  EditBenutzer = eingabe("EditBenutzer", this);
  EditPasswort = eingabe("EditPasswort", this);
  EditPasswort->setEchoMode(QLineEdit::Password);
  EditDownloadHost = eingabe("EditDownloadHost", this);
  EditDownloadHost->setPlaceholderText(QStringLiteral("leer: wie der Update-Server"));
  EditSchluessel = eingabe("EditSchluessel", this);
  EditHomepage = eingabe("EditHomepage", this);
  form->addRow(QStringLiteral("Update-Server:"), EditUpdateHost);
  form->addRow(QStringLiteral("Benutzer:"), EditBenutzer);
  form->addRow(QStringLiteral("Passwort:"), EditPasswort);
  form->addRow(QStringLiteral("Download-Server:"), EditDownloadHost);
  form->addRow(QStringLiteral("Signaturschlüssel:"), EditSchluessel);
  form->addRow(QStringLiteral("Homepage:"), EditHomepage);
  haupt->addLayout(form);
  haupt->addStretch(1);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addStretch(1);
  CornerButtonSpeichern = dialogKnopf(QStringLiteral("Speichern und prüfen"), "CornerButtonSpeichern", this);
  CornerButtonSpeichern->setDefault(true);
  CornerButtonAbbrechen = dialogKnopf(QStringLiteral("Abbrechen"), "CornerButtonAbbrechen", this);
  knoepfe->addWidget(CornerButtonSpeichern);
  knoepfe->addWidget(CornerButtonAbbrechen);
  haupt->addLayout(knoepfe);
  connect(CornerButtonSpeichern, &QAbstractButton::clicked, this, &TForm_Update_Einstellungen::CornerButtonSpeichernClick);
  connect(CornerButtonAbbrechen, &QAbstractButton::clicked, this, &QDialog::reject);
}

QString TForm_Update_Einstellungen::iniPfad() const { return m_dc.datenbankOrdner() + zv::dateinamen::Einstellungen; }

void TForm_Update_Einstellungen::FormShow() {
  const zv::UpdateEinstellungen e = zv::UpdateEinstellungen::lesen(iniPfad());
  EditUpdateHost->setText(e.updateHost);
  EditBenutzer->setText(e.benutzer);
  // the stored password never goes into a field
  m_passwortGesetzt = !e.passwort.isEmpty();
  EditPasswort->clear();
  // The placeholder shows whether a password is stored, and m_passwortGesetzt later decides
  // whether an empty field keeps it.
  EditPasswort->setPlaceholderText(m_passwortGesetzt ? QStringLiteral("gespeichert – leer lassen, um es zu behalten")
                                                     : QString());
  EditDownloadHost->setText(e.downloadHost);
  EditSchluessel->setText(e.schluessel);
  EditHomepage->setText(e.homepage);
  EditUpdateHost->setFocus(Qt::OtherFocusReason);
}

QStringList TForm_Update_Einstellungen::eingetragen(QStringList zeilen, const QList<std::pair<QString, QString>>& werte,
                                                    QString* fehler) {
  // Each value is checked before its line is changed. The first value that fails ends the call
  // with an empty list and fehler set, and any lines already changed in the local copy are
  // dropped.
  for (const auto& [schluessel, wert] : werte) {
    // one line per value: a line break would add a setting of its own
    for (const QChar c : wert)
      if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
        *fehler = QStringLiteral("Die Angabe für %1 enthält ein Steuerzeichen.").arg(schluessel);
        return {};
      }
    // Characters outside code page 1252 are refused, because the file is written in that code
    // page.
    if (!std::all_of(wert.cbegin(), wert.cend(), [](QChar c) { return zv::isCp1252(c); })) {
      *fehler = QStringLiteral("Die Angabe für %1 enthält Zeichen, die die Datei Belvoro.ini nicht speichern kann.")
                    .arg(schluessel);
      return {};
    }
    const QString neu = schluessel + QLatin1Char('=') + wert;
    bool gefunden = false;
    for (QString& z : zeilen)
      if (z.section(QLatin1Char('='), 0, 0).trimmed() == schluessel && z.contains(QLatin1Char('='))) {
        // Every matching line is replaced, so duplicate entries for one key all get the new value.
        z = neu;
        gefunden = true;
      }
    // A key not yet in the file is appended at the end.
    if (!gefunden) zeilen << neu;
  }
  return zeilen;
}

void TForm_Update_Einstellungen::CornerButtonSpeichernClick() {
  const QString pfad = iniPfad();
  QStringList zeilen;
  // A missing file starts from no lines, so every key is appended; an unreadable file stops the
  // save with its error.
  if (QFile::exists(pfad)) {
    const zv::TextFileResult r = zv::readLines1252(pfad);
    if (!r.ok) {
      m_dc.meldungen().info(r.error);
      return;
    }
    zeilen = r.lines;
  }
  // The user name and the password are taken as typed, while the hosts, the key and the homepage
  // lose surrounding blanks.
  QList<std::pair<QString, QString>> werte = {{KeyHost, EditUpdateHost->text().trimmed()},
                                              {KeyBenutzer, EditBenutzer->text()},
                                              {KeyDownload, EditDownloadHost->text().trimmed()},
                                              {KeySchluessel, EditSchluessel->text().trimmed()},
                                              {KeyHomepage, EditHomepage->text().trimmed()}};
  // When a password is stored, an empty field writes nothing, which keeps the old one; when none
  // is stored, the empty value is written.
  if (!EditPasswort->text().isEmpty() || !m_passwortGesetzt) werte.append({KeyPasswort, EditPasswort->text()});
  QString fehler;
  zeilen = eingetragen(zeilen, werte, &fehler);
  // fehler, not the returned list, tells whether eingetragen failed.
  if (!fehler.isEmpty()) {
    m_dc.meldungen().info(fehler);
    return;
  }
  if (!zv::writeLines1252(pfad, zeilen, &fehler)) {
    m_dc.meldungen().info(fehler);
    return;
  }
  // The typed password is removed from the field before the dialog closes.
  EditPasswort->clear();
  accept();
}
