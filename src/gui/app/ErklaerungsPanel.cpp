/*
 * Builds a scrollable explanation page: a heading, an optional plain-text status line and a
 * rich-text body, stacked top-down in a content widget that the scroll area sizes to its width.
 * The two static factories build the body HTML from an intro paragraph plus sections made by
 * abschnitt, each a dark-red caption and a paragraph, then pass heading and HTML to the
 * constructor. statusSetzen shows the status line only while it holds text. The getters read the
 * labels back, so the labels' texts are the panel's whole state.
 */
#include "gui/app/ErklaerungsPanel.h"

#include <QLabel>
#include <QVBoxLayout>

ErklaerungsPanel::ErklaerungsPanel(const QString& ueberschrift, const QString& html,
                                   QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("ErklaerungsPanel"));
  setFrameShape(QFrame::NoFrame);
  // Resizable content follows the viewport width, so the word-wrapped labels reflow instead of
  // needing a horizontal scroll bar.
  setWidgetResizable(true);

  // Created without a parent; setWidget at the end hands it to the scroll area, which then owns
  // it.
  auto* inhalt = new QWidget;
  inhalt->setObjectName(QStringLiteral("ErklaerungsInhalt"));
  auto* layout = new QVBoxLayout(inhalt);
  layout->setContentsMargins(20, 16, 20, 20);
  layout->setSpacing(12);

  m_ueberschrift = new QLabel(ueberschrift, inhalt);
  m_ueberschrift->setObjectName(QStringLiteral("Ueberschrift"));
  m_ueberschrift->setProperty("rolle", QStringLiteral("ueberschrift"));
  // Heading, status and body are each capped at 1180 pixels, so on wider windows the text lines
  // stop growing.
  m_ueberschrift->setMaximumWidth(1180);
  layout->addWidget(m_ueberschrift);
  m_status = new QLabel(inhalt);
  m_status->setObjectName(QStringLiteral("ErklaerungsStatus"));
  // Plain text shows characters such as < and & literally, whereas the body below is interpreted
  // as HTML.
  m_status->setTextFormat(Qt::PlainText);
  m_status->setProperty("rolle", QStringLiteral("feldtitel"));
  // The 12-pixel side margins on status and body indent both equally relative to the heading,
  // which has none set here.
  m_status->setContentsMargins(12, 0, 12, 0);
  m_status->setWordWrap(true);
  m_status->setMaximumWidth(1180);
  // Hidden until statusSetzen receives non-empty text.
  m_status->hide();
  layout->addWidget(m_status);

  m_text = new QLabel(inhalt);
  m_text->setObjectName(QStringLiteral("ErklaerungsText"));
  // Forcing RichText makes the label interpret the string as HTML instead of relying on Qt's guess
  // from its content.
  m_text->setTextFormat(Qt::RichText);
  m_text->setText(html);
  m_text->setWordWrap(true);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_text->setMaximumWidth(1180);
  m_text->setContentsMargins(12, 0, 12, 0);
  layout->addWidget(m_text);
  // The stretch pushes all labels to the top when the content is shorter than the viewport.
  layout->addStretch(1);

  // Called after all children exist, so the scroll area takes over the finished content widget.
  setWidget(inhalt);
}

// Returns the heading exactly as given, including the leading spaces the factories put in.
QString ErklaerungsPanel::ueberschrift() const { return m_ueberschrift->text(); }
QString ErklaerungsPanel::text() const { return m_text->text(); }
QString ErklaerungsPanel::status() const { return m_status->text(); }

void ErklaerungsPanel::statusSetzen(const QString& text) {
  m_status->setText(text);
  // An empty string hides the line and any other text shows it, so statusSetzen with an empty
  // string clears the status.
  m_status->setVisible(!text.isEmpty());
}

namespace {

// One section of an explanation: the command's caption as sub-heading, then its text.
QString abschnitt(const QString& titel, const QString& absatz) {
  // The two-argument arg fills %1 and %2 in one pass, so a % sign inside the title is not replaced
  // again by the paragraph. Both texts are inserted unescaped, so the <b> tags in the paragraphs
  // render as bold.
  return QStringLiteral("<h3 style=\"color:#8B0000; margin-top:14px; margin-bottom:4px;\">%1</h3>"
                        "<p style=\"margin-top:0px; line-height:130%;\">%2</p>")
      .arg(titel, absatz);
}

}  // namespace

ErklaerungsPanel* ErklaerungsPanel::jahreUndVereine(QWidget* parent) {
  // The intro paragraph has no caption but uses the same 130% line height as the sections.
  QString html = QStringLiteral(
      "<p style=\"line-height:130%;\">In diesem Bereich verwalten Sie Ihre Vereine und deren "
      "Buchungsjahre. Jeder Verein wird getrennt gebucht; innerhalb eines Vereins hat jedes "
      "Buchungsjahr einen eigenen Kontenplan und eigene Buchungen. Gebucht wird immer im "
      "geladenen Verein und im geladenen Jahr, die in der Titelzeile des Programms stehen.</p>");
  // Sections appear in the order they are appended.
  html += abschnitt(
      QStringLiteral("Verein wechseln und neuen Verein registrieren"),
      QStringLiteral(
          "Über <b>Verein wechseln</b> wählen Sie einen anderen Verein aus und melden sich – "
          "falls der Verein durch ein Passwort geschützt ist – mit diesem Passwort an. Der "
          "bisherige Verein wird dabei mit seinem aktuellen Stand gespeichert und automatisch "
          "gesichert. Mit <b>Neuen Verein registrieren</b> legen Sie einen weiteren Verein an: "
          "Sie geben Name, Vereinsnummer, Vereinsart und das erste Buchungsjahr ein, und das "
          "Programm übernimmt den passenden Kontenplan aus der Kontenvorlage."));
  html += abschnitt(
      QStringLiteral("Neues Jahr anlegen"),
      QStringLiteral(
          "Zum Jahreswechsel legen Sie mit <b>Neues Jahr anlegen</b> das folgende Buchungsjahr "
          "an. Der Kontenplan wird aus einem vorhandenen Jahr des Vereins übernommen. Auf Wunsch "
          "werden die Schlusssalden Ihrer Finanzkonten (Kasse, Girokonto, Sparbuch) als "
          "Eröffnungsbuchungen in das neue Jahr vorgetragen, sodass jedes Finanzkonto mit dem "
          "richtigen Anfangsbestand beginnt. Sie können das alte Jahr dabei weiterbuchen, etwa "
          "für Belege, die erst im Januar eintreffen."));
  html += abschnitt(
      QStringLiteral("Eröffnung aktualisieren"),
      QStringLiteral(
          "Haben Sie nach dem Anlegen des neuen Jahres im Vorjahr noch Buchungen erfasst, "
          "geändert oder gelöscht, stimmen die vorgetragenen Anfangsbestände nicht mehr. "
          "<b>Eröffnung aktualisieren</b> überträgt die Schlusssalden des Vorjahres erneut in die "
          "Eröffnungsbuchungen des geladenen Jahres."));
  html += abschnitt(
      QStringLiteral("Jahr wechseln"),
      QStringLiteral(
          "Mit <b>Jahr wechseln</b> öffnen Sie ein anderes Buchungsjahr des geladenen Vereins, "
          "zum Beispiel um im Vorjahr nachzubuchen oder eine Auswertung des Vorjahres zu drucken. "
          "Anschließend wählen Sie das Finanzkonto, das Sie bebuchen möchten."));
  html += abschnitt(
      QStringLiteral("Abweichendes Wirtschaftsjahr"),
      QStringLiteral(
          "Beginnt das Geschäftsjahr Ihres Vereins nicht am 1. Januar, legen Sie unter "
          "<b>Abweichendes Wirtschaftsjahr</b> den Monat fest, mit dem es beginnt. Ein "
          "Buchungsjahr läuft dann vom ersten Tag dieses Monats bis zum letzten Tag vor diesem "
          "Monat im Folgejahr; Datumsangaben bei der Erfassung und die Zeiträume der Journale "
          "richten sich danach. Legen Sie das Wirtschaftsjahr möglichst fest, bevor Sie die "
          "ersten Buchungen erfassen."));
  html += abschnitt(
      QStringLiteral("Buchungsjahre und Vereine löschen"),
      QStringLiteral(
          "<b>Buchungsjahr löschen</b> entfernt den Kontenplan und alle Buchungen eines Jahres "
          "des geladenen Vereins, <b>Verein löschen</b> entfernt den Verein mit allen seinen "
          "Jahren. Zur Bestätigung geben Sie das Jahr bzw. die Vereinsnummer ein. Eine Löschung "
          "kann nicht rückgängig gemacht werden – fertigen Sie vorher unbedingt eine "
          "Datensicherung an. Beachten Sie außerdem die gesetzlichen Aufbewahrungsfristen für "
          "Ihre Buchhaltung."));
  // The three leading spaces belong to the heading text and are also what ueberschrift() returns.
  return new ErklaerungsPanel(QStringLiteral("   Buchungsjahre und Vereine verwalten"), html,
                              parent);
}

// Same construction as jahreUndVereine: an intro paragraph followed by captioned sections.
ErklaerungsPanel* ErklaerungsPanel::datensicherungUndSystem(QWidget* parent) {
  QString html = QStringLiteral(
      "<p style=\"line-height:130%;\">Alle Daten speichert das Programm automatisch auf Ihrem "
      "Rechner. Bei jedem Vereinswechsel und beim Beenden legt es zusätzlich eine automatische "
      "Sicherungskopie im Ordner „Backup“ neben der Datenbank an. Diese Kopien liegen jedoch auf "
      "derselben Festplatte – gegen einen Defekt des Rechners schützt nur eine Datensicherung "
      "auf einem externen Datenträger.</p>");
  // File-name suffixes and typographic quotes are literal characters in the text, not markup.
  html += abschnitt(
      QStringLiteral("Daten sichern"),
      QStringLiteral(
          "<b>Daten sichern</b> schreibt alle Buchungsjahre des geladenen Vereins in eine "
          "Sicherungsdatei. Daneben entstehen, mit gleichem Namen, die Zusatzdatei „.ZVZ“ "
          "(Spender, Steuerdaten, Zuwendungsbestätigungen, Rücklagen, Einstellungen des "
          "Kontoauszugsimports) und die Belegdatei „.ZVB“ (angehängte Belege). Die Dateien "
          "gehören zusammen: Kopieren und verschieben Sie immer alle gemeinsam; die Meldung "
          "nach dem Sichern nennt jede Datei und ihren Ordner. "
          "Wählen Sie als Speicherort einen USB-Stick, eine externe Festplatte "
          "oder ein Cloudlaufwerk und sichern Sie regelmäßig, spätestens nach jeder größeren "
          "Erfassung und vor jedem Jahresabschluss. Bewahren Sie mehrere Sicherungen mit "
          "unterschiedlichem Datum auf."));
  html += abschnitt(
      QStringLiteral("Daten wiederherstellen"),
      QStringLiteral(
          "Mit <b>Daten wiederherstellen</b> laden Sie ein Buchungsjahr aus einer Sicherungsdatei "
          "des geladenen Vereins zurück. Kontenplan und Buchungen dieses Jahres werden dabei "
          "vollständig durch den Stand der Sicherung ersetzt; Buchungen, die nach der Sicherung "
          "erfasst wurden, gehen verloren. So übernehmen Sie auch die Daten eines Vereins auf "
          "einen neuen Rechner."));
  html += abschnitt(
      QStringLiteral("Buchungsdaten exportieren"),
      QStringLiteral(
          "<b>Buchungsdaten exportieren</b> schreibt die Buchungen des geladenen Jahres in eine "
          "Textdatei mit Tabulatoren, die Sie mit einer Tabellenkalkulation öffnen oder an Ihren "
          "Steuerberater weitergeben können. Der Export ist keine Datensicherung und kann nicht "
          "wieder eingelesen werden."));
  html += abschnitt(
      QStringLiteral("Update prüfen"),
      QStringLiteral(
          "Beim Programmstart sucht das Programm automatisch nach einer neuen Version. Mit "
          "<b>Update prüfen</b> stoßen Sie diese Prüfung selbst an, etwa wenn beim Start keine "
          "Internetverbindung bestand. Liegt ein Update vor, bietet das Programm an, es "
          "herunterzuladen und zu installieren; das Programm wird dazu beendet. Ihre Daten bleiben erhalten – eine "
          "Datensicherung vorher schadet trotzdem nicht."));
  html += abschnitt(
      QStringLiteral("Unterstützung Fernwartung"),
      QStringLiteral(
          "Rufen Sie <b>Unterstützung Fernwartung</b> nur auf, wenn die Anwenderhotline Sie dazu "
          "auffordert. Das Fernwartungsprogramm zeigt eine Kennung und ein Kennwort an; erst wenn "
          "Sie beides am Telefon nennen, kann die Hotline Ihren Bildschirm sehen und Ihnen helfen. "
          "Die Verbindung endet, sobald Sie das Fernwartungsprogramm schließen."));
  html += abschnitt(
      QStringLiteral("Zuwendungsbestätigungen"),
      QStringLiteral(
          "<b>Zuwendungsbestätigungen</b> stellt Spendenbescheinigungen auf dem amtlichen Muster aus den Einnahmen "
          "der Zuwendungskonten aus, führt das Verzeichnis der ausgestellten Bestätigungen und die Spender. Unter "
          "<b>Steuerdaten für Zuwendungen</b> tragen Sie vorher Finanzamt, Steuernummer, Freistellungsbescheid und "
          "begünstigte Zwecke ein."));
  html += abschnitt(
      QStringLiteral("Rücklagen und Grenzen"),
      QStringLiteral(
          "<b>Rücklagen und Grenzen</b> zeigt die steuerliche Sicht des Jahres: Rücklagen nach § 62 AO bilden und "
          "auflösen (ohne dass sich ein Kassen- oder Bankbestand ändert), den Mittelvortrag aus früheren Jahren, "
          "Konten für Vermögenszuführungen und sportliche Veranstaltungen und die Grenzen der Abgabenordnung. Die "
          "Berichte dazu stehen auf dem Reiter „Journale und Berichte“."));
  // With a non-null parent the new panel is owned by that parent. With nullptr the caller must
  // delete it.
  return new ErklaerungsPanel(QStringLiteral("   Datensicherung und Systemfunktionen"), html,
                              parent);
}
