/*
 * Hosts the report preview and dispatches the report commands. `Anbinden` has to run first: it
 * stores the data module and creates the preview, the designer access and the four period dialogs,
 * and most commands return until it has run. Each report sets `m_buchungen` to its query and calls
 * `zeigen` with a template; `zeigen` opens the query, prepares the pages through
 * `berichtVorbereiten`, shows them and remembers the template for the designer's refresh. The
 * dialog reports go through `dialogBericht`, which shows the dialog, takes its query and picks the
 * template by token. The year-end binder and the receipt binder are written to PDF with a
 * cancellable progress dialog.
 */
#include "gui/reports/Unit_Journal_Frame_Haupt.h"
#include "haushalt/Haushaltsbericht.h"

#include "gui/reports/designer/Designerzugang.h"

#include "gui/common/Befehlsanschluss.h"
#include "common/Services.h"
#include "data/Unit_DataCon.h"
#include "gui/reports/Berichtsvorschau.h"
#include "gui/reports/Jahresabschlussmappe.h"
#include "gui/reports/Unit_Journal_Drucken_Frei_1.h"
#include "gui/reports/Unit_Journal_Finanz_Journal.h"
#include "gui/reports/Unit_Journal_Finanz_Salden.h"
#include "gui/reports/Unit_Journal_Sach_Journal.h"
#include "gui/reports/Unit_Journal_Sach_Salden.h"
#include "jahresabschluss/Fingerabdruck.h"
#include "jahresabschluss/Mappe.h"
#include "report/Belegmappe.h"
#include "report/Vorlage.h"
#include "reports/Berichtsspalten.h"
#include "reports/Vorlagenablage.h"
#include "steuer/Steuerberichte.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QProgressDialog>
#include <QVBoxLayout>

using namespace zv;

TForm_Journal_Frame_Haupt::TForm_Journal_Frame_Haupt(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TForm_Journal_Frame_Haupt"));
  setAttribute(Qt::WA_StyledBackground);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
}

TForm_Journal_Frame_Haupt::~TForm_Journal_Frame_Haupt() = default;

void TForm_Journal_Frame_Haupt::Anbinden(TForm_DataCon& dc, std::function<void(QDialog&)> dialogZeigen,
                                         std::function<FileChooser&()> dateiwahl) {
  // A second call is ignored, so the preview and the dialogs are created only once.
  if (m_dc) return;
  m_dc = &dc;
  m_dialogZeigen = std::move(dialogZeigen);
  // Copied rather than moved: the same chooser also goes to the preview and is moved into the
  // designer access below.
  m_dateiwahl = dateiwahl;
  m_vorschau = new Berichtsvorschau(dc, dateiwahl, this);
  layout()->addWidget(m_vorschau);
  // The designer on the template shown; a saved change is shown at once with the same data.
  new Designerzugang(
      dc, m_vorschau, std::move(dateiwahl), [this] { return m_dc->StringBerichtsPfad + m_vorlageName; },
      [this] {
        // The refresh reuses the current `m_buchungen`, so the edited template is shown with the
        // same data.
        if (!m_vorlageName.isEmpty()) zeigen(m_vorlageName);
      });
  // The dialogs are parented to the top-level window rather than to this frame.
  QWidget* fenster = window();
  Form_Journal_Finanz_Journal = new TForm_Journal_Finanz_Journal(dc, fenster);
  Form_Journal_Sach_Journal = new TForm_Journal_Sach_Journal(dc, fenster);
  Form_Journal_Finanz_Salden = new TForm_Journal_Finanz_Salden(dc, fenster);
  Form_Journal_Sach_Salden = new TForm_Journal_Sach_Salden(dc, fenster);
}

void TForm_Journal_Frame_Haupt::BefehleAnschliessen(QAbstractButton* vermoegen, QAbstractButton* guv,
                                                    QAbstractButton* finJournale, QAbstractButton* finSalden,
                                                    QAbstractButton* sachJournale, QAbstractButton* sachSalden,
                                                    QAbstractButton* hauptbuch, QAbstractButton* mappe,
                                                    QAbstractButton* kassenbericht, QAbstractButton* belegmappe) {
  befehleAnschliessen<TForm_Journal_Frame_Haupt>(this, {
      {vermoegen, &TForm_Journal_Frame_Haupt::SpeedButtonVermoegenClick},
      {guv, &TForm_Journal_Frame_Haupt::SpeedButtonGuVClick},
      {finJournale, &TForm_Journal_Frame_Haupt::SpeedButtonFinJournaleClick},
      {finSalden, &TForm_Journal_Frame_Haupt::SpeedButtonFinSaldenClick},
      {sachJournale, &TForm_Journal_Frame_Haupt::SpeedButtonJSachJournaleClick},
      {sachSalden, &TForm_Journal_Frame_Haupt::SpeedButtonSaldenSaldenClick},
      {hauptbuch, &TForm_Journal_Frame_Haupt::SpeedButtonHauptbuchClick},
      {mappe, &TForm_Journal_Frame_Haupt::SpeedButtonMappeClick},
      {kassenbericht, &TForm_Journal_Frame_Haupt::SpeedButtonKassenberichtClick},
      {belegmappe, &TForm_Journal_Frame_Haupt::SpeedButtonBelegmappeClick}});
}

void TForm_Journal_Frame_Haupt::SpeedButtonKontenplanDruckenClick() { Aufruf_Kontenplan(); }

void TForm_Journal_Frame_Haupt::SpeedButtonFingerabdruckClick() {
  if (!m_dc) return;
  const QString meldung = jahresabschluss::fingerabdruckMeldung(*m_dc);
  // Without a prompt callback the input counts as empty, which shows only the current value.
  const std::optional<QString> eingabe =
      m_pruefwertAbfrage ? m_pruefwertAbfrage(meldung) : std::optional<QString>(QString());
  // A cancelled prompt shows nothing at all.
  if (!eingabe) return;
  m_dc->meldungen().info(eingabe->trimmed().isEmpty() ? meldung
                                                       : jahresabschluss::fingerabdruckVergleich(*m_dc, *eingabe));
}

std::optional<QString> pruefwertErfragen(QWidget* eltern, const QString& text) {
  QInputDialog d(eltern);
  d.setWindowTitle(QStringLiteral("QEL Belvoro"));
  d.setInputMode(QInputDialog::TextInput);
  // `\r` becomes `\n` because the messages use `\r` as their line break, which a label would not
  // break on.
  d.setLabelText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')) +
                 QStringLiteral("\n\nPrüfwert von einem Ausdruck zum Vergleich (leer lassen, um nur den aktuellen Wert zu sehen):"));
  // `nullopt` on cancel keeps it apart from an accepted empty entry, which means "show the current
  // value".
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.textValue();
}

// ---------------------------------------------------------------- data

void TForm_Journal_Frame_Haupt::DisconnectData() { m_verbunden = false; }
// Counts as connected only after `Anbinden` has stored the data module.
void TForm_Journal_Frame_Haupt::ConnectData() { m_verbunden = m_dc != nullptr; }

void TForm_Journal_Frame_Haupt::BuchungsdateiVervollstaendigen() {
  if (!m_dc) return;
  try {
    zv::BuchungsdateiVervollstaendigen(*m_dc);
  } catch (const std::exception& e) {
    m_dc->meldungen().info(QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------- dispatch

void TForm_Journal_Frame_Haupt::zeigen(const QString& vorlage) {
  if (!m_dc || !m_vorschau) return;
  // A missing template gets its message and an empty page: never another report's layout
  // with this report's data under the wrong title.
  const QString datei = vorlage;
  std::unique_ptr<berichte::SqlQuelle> buchungen;
  try {
    // An empty query gives no bookings source, so the template gets only the club sources.
    if (!m_buchungen.leer()) buchungen = berichte::oeffnen(m_dc->db(), m_buchungen);
  } catch (const std::exception& e) {
    // When the query fails, the preview and `m_vorlageName` keep their previous state.
    m_dc->meldungen().info(QString::fromUtf8(e.what()));
    return;
  }
  // The title is the file name without its extension: "Kontenplan.fr3" becomes "Kontenplan".
  m_vorschau->zeigen(berichtVorbereiten(*m_dc, datei, buchungen.get()), QFileInfo(datei).completeBaseName());
  // Remembered even when preparation failed, so the designer opens the template that was asked
  // for.
  m_vorlageName = datei;
}

void TForm_Journal_Frame_Haupt::Aufruf_Leer() { zeigen(berichte::VorlageLeer); }
void TForm_Journal_Frame_Haupt::Aufruf_Kontenplan() { zeigen(berichte::VorlageKontenplan); }

void TForm_Journal_Frame_Haupt::Aufruf_Hauptbuch() {
  m_buchungen = berichte::hauptbuchAbfrage(*m_dc);
  zeigen(berichte::VorlageHauptbuch);
}

void TForm_Journal_Frame_Haupt::Aufruf_Abschluss_GUV() {
  m_buchungen = berichte::guvAbfrage(*m_dc);
  // Which profit-and-loss template is used depends on the four-area flag.
  zeigen(berichte::guvVorlage(m_dc->BooelanVierBereiche));
}

void TForm_Journal_Frame_Haupt::Aufruf_Kassenbericht() {
  m_buchungen = berichte::kassenberichtAbfrage(*m_dc);
  zeigen(berichte::VorlageKassenbericht);
}

void TForm_Journal_Frame_Haupt::Aufruf_Steuerbericht(const QString& name) {
  if (!m_dc) return;
  m_buchungen = steuer::steuerAbfrage(*m_dc, name);
  // The template is the report name plus ".fr3", so the tax report named "X" loads "X.fr3".
  zeigen(name + QStringLiteral(".fr3"));
}

void TForm_Journal_Frame_Haupt::Aufruf_Haushalt(const QString& vorlage, int version) {
  if (!m_dc) return;
  try {
    m_buchungen = haushalt::berichtsabfrage(*m_dc, vorlage, std::nullopt, version);
  } catch (const std::exception& e) {
    m_dc->meldungen().info(QString::fromUtf8(e.what()));
    return;
  }
  zeigen(vorlage);
}

void TForm_Journal_Frame_Haupt::Aufruf_Abschluss_Vermoegen() {
  m_buchungen = berichte::vermoegenAbfrage(*m_dc);
  zeigen(berichte::VorlageVermoegen);
}

// The four dialog reports pick their template by the token; a token that names none shows
// the last loaded template with the current data.
void TForm_Journal_Frame_Haupt::nachToken() {
  const QString vorlage = berichte::vorlageZumToken(m_dc->StringAbbruchSteuerung, m_dc->BooelanVierBereiche);
  // When the token names no template, the last one is shown with the new query; before any report
  // that name is empty.
  zeigen(vorlage.isEmpty() ? m_vorlageName : vorlage);
}

void TForm_Journal_Frame_Haupt::Aufruf_Journal_SachKonto() { nachToken(); }
void TForm_Journal_Frame_Haupt::Aufruf_Salden_SachKonto() { nachToken(); }
void TForm_Journal_Frame_Haupt::Aufruf_Journal_FinanzKonto() { nachToken(); }
void TForm_Journal_Frame_Haupt::Aufruf_Salden_FinanzKonto() { nachToken(); }

// ---------------------------------------------------------------- commands

void TForm_Journal_Frame_Haupt::dialogBericht(JournalZeitraumDialog& d, void (TForm_Journal_Frame_Haupt::*aufruf)()) {
  if (!m_dc) return;
  m_dialogZeigen(d);
  // On cancel or an empty query the previous `m_buchungen` and preview stay untouched.
  if (m_dc->StringAbbruchSteuerung == QLatin1String("Abbruch") || d.abfrage().leer()) return;
  m_buchungen = d.abfrage();
  (this->*aufruf)();
}

void TForm_Journal_Frame_Haupt::SpeedButtonFinJournaleClick() {
  dialogBericht(*Form_Journal_Finanz_Journal, &TForm_Journal_Frame_Haupt::Aufruf_Journal_FinanzKonto);
}
void TForm_Journal_Frame_Haupt::SpeedButtonFinSaldenClick() {
  dialogBericht(*Form_Journal_Finanz_Salden, &TForm_Journal_Frame_Haupt::Aufruf_Salden_FinanzKonto);
}
void TForm_Journal_Frame_Haupt::SpeedButtonJSachJournaleClick() {
  dialogBericht(*Form_Journal_Sach_Journal, &TForm_Journal_Frame_Haupt::Aufruf_Journal_SachKonto);
}
void TForm_Journal_Frame_Haupt::SpeedButtonSaldenSaldenClick() {
  dialogBericht(*Form_Journal_Sach_Salden, &TForm_Journal_Frame_Haupt::Aufruf_Salden_SachKonto);
}

void TForm_Journal_Frame_Haupt::SpeedButtonHauptbuchClick() {
  if (!m_dc) return;
  // The note is shown before the general ledger is built.
  m_dc->meldungen().info(berichte::HauptbuchHinweis);
  Aufruf_Hauptbuch();
}

void TForm_Journal_Frame_Haupt::SpeedButtonGuVClick() {
  if (m_dc) Aufruf_Abschluss_GUV();
}

void TForm_Journal_Frame_Haupt::SpeedButtonVermoegenClick() {
  if (m_dc) Aufruf_Abschluss_Vermoegen();
}

void TForm_Journal_Frame_Haupt::SpeedButtonKassenberichtClick() {
  if (m_dc) Aufruf_Kassenbericht();
}

void TForm_Journal_Frame_Haupt::SpeedButtonMappeClick() {
  if (!m_dc || !m_dateiwahl) return;
  const QString datei = m_dateiwahl().speichern(QStringLiteral("Jahresabschluss-Mappe speichern"),
                                                jahresabschluss::mappeDateiname(m_dc->StringAktVereinsNummer, m_dc->IntegerAktJahr),
                                                QStringLiteral("PDF-Datei (*.pdf)"));
  // An empty file name means the save dialog was cancelled.
  if (datei.isEmpty()) return;
  // The step count sets the range of the progress bar.
  const int schritte = mappe::schritte(*m_dc);
  QProgressDialog fortschritt(QStringLiteral("Die Jahresabschluss-Mappe wird erstellt …"), QStringLiteral("Abbrechen"), 0,
                              schritte, window());
  fortschritt.setWindowTitle(QStringLiteral("QEL Belvoro"));
  fortschritt.setWindowModality(Qt::WindowModal);
  fortschritt.setMinimumDuration(0);
  fortschritt.setAutoClose(false);
  fortschritt.setValue(0);
  // Lets the progress dialog paint before the long work starts.
  QCoreApplication::processEvents();
  bool abgebrochen = false;
  const bericht::ExportErgebnis e = mappe::mappeSchreiben(
      *m_dc, datei,
      [&fortschritt](int erledigt, int) {
        fortschritt.setValue(erledigt);
        QCoreApplication::processEvents();
        // Returning false stops the writer; the writer reports the stop through `abgebrochen`.
        return !fortschritt.wasCanceled();
      },
      &abgebrochen);
  fortschritt.close();
  // A cancelled run shows no message.
  if (abgebrochen) return;
  m_dc->meldungen().info(e.ok ? QStringLiteral("Die Jahresabschluss-Mappe wurde gespeichert:\r%1").arg(QDir::toNativeSeparators(datei))
                              : e.fehler);
}

void TForm_Journal_Frame_Haupt::SpeedButtonBelegmappeClick() {
  if (!m_dc || !m_dateiwahl) return;
  // say so before asking where to put a binder that cannot exist
  if (const QString leer = belegmappe::ohneBelege(*m_dc, m_dc->StringAktVereinsNummer, m_dc->IntegerAktJahr);
      !leer.isEmpty()) {
    m_dc->meldungen().info(leer);
    return;
  }
  const QString datei = m_dateiwahl().speichern(QStringLiteral("Belegmappe speichern"),
                                                belegmappe::dateiname(m_dc->StringAktVereinsNummer, m_dc->IntegerAktJahr),
                                                QStringLiteral("PDF-Datei (*.pdf)"));
  if (datei.isEmpty()) return;
  // A range of 0 to 0 shows a busy indicator until the first callback sets the real maximum.
  QProgressDialog fortschritt(QStringLiteral("Die Belegmappe wird erstellt …"), QStringLiteral("Abbrechen"), 0, 0, window());
  fortschritt.setWindowTitle(QStringLiteral("QEL Belvoro"));
  fortschritt.setWindowModality(Qt::WindowModal);
  fortschritt.setMinimumDuration(0);
  fortschritt.setAutoClose(false);
  QCoreApplication::processEvents();
  bool abgebrochen = false;
  const belegmappe::Ergebnis e = belegmappe::schreiben(*m_dc, m_dc->StringAktVereinsNummer, m_dc->IntegerAktJahr, datei,
                                                       [&](int erledigt, int gesamt) {
                                                         fortschritt.setMaximum(gesamt);
                                                         fortschritt.setValue(erledigt);
                                                         QCoreApplication::processEvents();
                                                         // Here the flag is set by the callback itself, not
                                                         // by the writer.
                                                         abgebrochen = fortschritt.wasCanceled();
                                                         return !abgebrochen;
                                                       });
  fortschritt.close();
  if (abgebrochen) return;
  // A size of 0 means nothing was written; `e.fehler` carries the reason.
  if (e.groesse == 0) {
    m_dc->meldungen().info(e.fehler);
    return;
  }
  // Singular and plural are chosen separately for receipts and pages, for example "1 Beleg" with
  // "3 Seiten".
  QString text = QStringLiteral("Die Belegmappe wurde gespeichert (%1 auf %2):\r%3")
                     .arg(e.belege == 1 ? QStringLiteral("1 Beleg") : QStringLiteral("%1 Belege").arg(e.belege),
                          e.seiten == 1 ? QStringLiteral("1 Seite") : QStringLiteral("%1 Seiten").arg(e.seiten),
                          QDir::toNativeSeparators(datei));
  // Receipts that could not be rendered are reported after the success line, each replaced by a
  // page saying so.
  if (e.unlesbar > 0)
    text += e.unlesbar == 1 ? QStringLiteral("\r\r1 Beleg konnte nicht dargestellt werden; an seiner Stelle steht eine Seite, "
                                             "die das sagt.")
                            : QStringLiteral("\r\r%1 Belege konnten nicht dargestellt werden; an ihrer Stelle steht je "
                                             "eine Seite, die das sagt.")
                                  .arg(e.unlesbar);
  m_dc->meldungen().info(text);
}
