/*
 * Edits the current club's tax data used on donation receipts. FormShow loads the stored
 * Steuerdaten of m_dc.StringAktVereinsNummer into the widgets, eingabe() reads them back, and
 * SpeichernClick checks the date and the purpose numbers before handing the result to
 * steuerdatenSpeichern. Changing the notice type or date refreshes a label saying until when
 * receipts may be issued. Ticking the fee box, toggling the leisure-culture box or leaving the
 * purpose numbers re-checks whether fees may be confirmed. FormShow and eingabe must map the combo
 * box index the same way: 0 none, 1 Freistellungsbescheid, 2 Feststellung60a.
 */
#include "gui/zuwendungen/Unit_Zuwendungen_Steuerdaten.h"

#include "common/Formate.h"
#include "data/Unit_DataCon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zv;
using namespace zv::zuwendungen;

TForm_Zuwendungen_Steuerdaten::TForm_Zuwendungen_Steuerdaten(TForm_DataCon& dc, QWidget* parent)
    : BelvoroDialog(dc, QSize(840, 780), parent) {
  setObjectName(QStringLiteral("TForm_Zuwendungen_Steuerdaten"));
  auto* l = new QVBoxLayout(this);
  auto* titel = new QLabel(QStringLiteral("  Steuerdaten für Zuwendungsbestätigungen"), this);
  titel->setProperty("rolle", QStringLiteral("ueberschrift"));
  l->addWidget(titel);
  auto* f = new QFormLayout;
  // Makes a line edit limited to `laenge` characters and appends it as a labelled row, so the rows
  // appear in the order of the calls below.
  auto feld = [&](const QString& name, int laenge) {
    auto* e = new QLineEdit(this);
    eingabeBegrenzen(e, laenge);
    f->addRow(name, e);
    return e;
  };
  EditName = feld(QStringLiteral("Name des Vereins (Aussteller)"), 70);
  EditStrasse = feld(QStringLiteral("Straße"), 50);
  EditPlz = feld(QStringLiteral("Postleitzahl"), 10);
  EditOrt = feld(QStringLiteral("Ort"), 50);
  EditFinanzamt = feld(QStringLiteral("Finanzamt (nur der Ort)"), 50);
  EditFinanzamt->setPlaceholderText(QStringLiteral("z. B. Grünthal – ohne das Wort „Finanzamt“, es steht schon auf der Bestätigung"));
  EditSteuernummer = feld(QStringLiteral("Steuernummer"), 50);
  ComboBescheid = new QComboBox(this);
  // The item order is the index mapping used in FormShow and eingabe; index 0 stands for no
  // choice, read as Bescheidart::Keiner.
  ComboBescheid->addItems({QStringLiteral("- bitte wählen -"),
                           QStringLiteral("Freistellungsbescheid / Anlage zum Körperschaftsteuerbescheid"),
                           QStringLiteral("Feststellung nach § 60a AO (neuer Verein)")});
  f->addRow(QStringLiteral("Art des Bescheids"), ComboBescheid);
  CheckAnlage = new QCheckBox(QStringLiteral("Der Bescheid ist die Anlage zum Körperschaftsteuerbescheid"), this);
  f->addRow(QString(), CheckAnlage);
  EditBescheidDatum = feld(QStringLiteral("Datum des Bescheids (TT.MM.JJJJ)"), 10);
  EditZeitraum = feld(QStringLiteral("Letzter Veranlagungszeitraum"), 30);
  EditZwecke = new QPlainTextEdit(this);
  EditZwecke->setPlaceholderText(QStringLiteral("z. B. des Sports – ohne das Wort „Förderung“; die Bestätigung druckt "
                                                "„wegen Förderung …“ und „nur zur Förderung …“"));
  EditZwecke->setTabChangesFocus(true);
  EditZwecke->setFixedHeight(56);
  f->addRow(QStringLiteral("Begünstigte Zwecke (Genitiv)"), EditZwecke);
  EditZweckeSatzung = feld(QStringLiteral("Zwecke nach der Satzung (§ 60a)"), 400);
  EditZweckeSatzung->setPlaceholderText(QStringLiteral("z. B. den Sport – für „Wir fördern nach unserer Satzung …“"));
  EditZweckNummern = feld(QStringLiteral("Nummern in § 52 Abs. 2 Satz 1 AO"), 100);
  EditZweckNummern->setPlaceholderText(QStringLiteral("z. B. 21 für den Sport; mehrere mit Komma: 4, 21"));
  CheckFreizeitkultur = new QCheckBox(QStringLiteral("Kulturelle Betätigungen, die in erster Linie der Freizeitgestaltung dienen"), this);
  f->addRow(QString(), CheckFreizeitkultur);
  CheckBeitraege = new QCheckBox(QStringLiteral("Mitgliedsbeiträge dürfen bestätigt werden"), this);
  f->addRow(QString(), CheckBeitraege);
  EditUnterschriftOrt = feld(QStringLiteral("Ort vor Datum und Unterschrift"), 50);
  CheckMaschinell = new QCheckBox(QStringLiteral("„Maschinell erstellt, gültig ohne Unterschrift“ drucken (das Finanzamt ist unterrichtet)"), this);
  f->addRow(QString(), CheckMaschinell);
  l->addLayout(f);
  LabelGueltig = new QLabel(this);
  LabelGueltig->setObjectName(QStringLiteral("LabelGueltig"));
  LabelGueltig->setWordWrap(true);
  l->addWidget(LabelGueltig);
  l->addStretch(1);
  auto* k = new QHBoxLayout;
  k->addStretch(1);
  auto* speichern = dialogKnopf(QStringLiteral("Speichern"), "ButtonSpeichern", this);
  auto* abbrechen = dialogKnopf(QStringLiteral("Abbrechen"), "ButtonAbbrechen", this);
  k->addWidget(speichern);
  k->addWidget(abbrechen);
  l->addLayout(k);
  connect(speichern, &QAbstractButton::clicked, this, &TForm_Zuwendungen_Steuerdaten::SpeichernClick);
  connect(abbrechen, &QAbstractButton::clicked, this, &TForm_Zuwendungen_Steuerdaten::AbbrechenClick);
  // The label follows every keystroke in the date field; a half-typed date does not parse, so the
  // neutral hint shows until the date is complete.
  connect(ComboBescheid, &QComboBox::currentIndexChanged, this, &TForm_Zuwendungen_Steuerdaten::gueltigkeitZeigen);
  connect(EditBescheidDatum, &QLineEdit::textChanged, this, &TForm_Zuwendungen_Steuerdaten::gueltigkeitZeigen);
  connect(CheckBeitraege, &QCheckBox::toggled, this, &TForm_Zuwendungen_Steuerdaten::beitraegePruefen);
  connect(CheckFreizeitkultur, &QCheckBox::toggled, this, &TForm_Zuwendungen_Steuerdaten::beitraegePruefen);
  // editingFinished rather than textChanged, so a partly typed number list does not untick the fee
  // box while the user is still typing.
  connect(EditZweckNummern, &QLineEdit::editingFinished, this, &TForm_Zuwendungen_Steuerdaten::beitraegePruefen);
}

void TForm_Zuwendungen_Steuerdaten::beitraegePruefen() {
  // Only ticking is checked; unticking never shows a message.
  if (!CheckBeitraege->isChecked()) return;
  Steuerdaten s = eingabe();
  // Whatever zweckNummernAus finds in the free-text purposes is added to the typed numbers, so
  // beitragsausschluss judges both together.
  s.zweckNummern += zweckNummernAus(s.zwecke);
  const QString m = beitragsausschluss(s);
  if (m.isEmpty()) return;
  // Unticking fires toggled again and re-enters this method, which returns at once because the box
  // is now off.
  CheckBeitraege->setChecked(false);
  m_dc.meldungen().info(m);
}

void TForm_Zuwendungen_Steuerdaten::FormShow() {
  const Steuerdaten s = steuerdatenLesen(m_dc, m_dc.StringAktVereinsNummer);
  EditName->setText(s.name);
  EditStrasse->setText(s.strasse);
  EditPlz->setText(s.plz);
  EditOrt->setText(s.ort);
  EditFinanzamt->setText(s.finanzamt);
  EditSteuernummer->setText(s.steuernummer);
  // Inverse of the mapping in eingabe; any other Bescheidart shows index 0.
  ComboBescheid->setCurrentIndex(s.bescheidart == Bescheidart::Freistellungsbescheid ? 1
                                 : s.bescheidart == Bescheidart::Feststellung60a     ? 2
                                                                                      : 0);
  CheckAnlage->setChecked(s.anlageKoerperschaftsteuer);
  EditBescheidDatum->setText(formatDatum(s.bescheidDatum));
  EditZeitraum->setText(s.veranlagungszeitraum);
  EditZwecke->setPlainText(s.zwecke);
  EditZweckeSatzung->setText(s.zweckeSatzung);
  QStringList nummern;
  // Joined with ", ", the same form the placeholder suggests and SpeichernClick accepts.
  for (int n : s.zweckNummern) nummern << QString::number(n);
  EditZweckNummern->setText(nummern.join(QStringLiteral(", ")));
  CheckFreizeitkultur->setChecked(s.freizeitkultur);
  // Set after the purposes and numbers are filled, so the check that toggled triggers sees the
  // loaded purposes; stored data that fails it is unticked with a message.
  CheckBeitraege->setChecked(s.beitraegeBestaetigen);
  EditUnterschriftOrt->setText(s.unterschriftOrt);
  CheckMaschinell->setChecked(s.maschinell);
  // The combo change above may already have refreshed the label before the date was set, so it is
  // refreshed again with all fields in place.
  gueltigkeitZeigen();
  EditName->setFocus();
}

// Builds the data straight from the widgets without rejecting anything; validation happens in
// SpeichernClick.
Steuerdaten TForm_Zuwendungen_Steuerdaten::eingabe() const {
  Steuerdaten s;
  s.name = EditName->text();
  s.strasse = EditStrasse->text();
  s.plz = EditPlz->text();
  s.ort = EditOrt->text();
  s.finanzamt = EditFinanzamt->text();
  s.steuernummer = EditSteuernummer->text();
  s.bescheidart = ComboBescheid->currentIndex() == 1   ? Bescheidart::Freistellungsbescheid
                  : ComboBescheid->currentIndex() == 2 ? Bescheidart::Feststellung60a
                                                       : Bescheidart::Keiner;
  s.anlageKoerperschaftsteuer = CheckAnlage->isChecked();
  // An empty and a malformed date both become a null QDate here; SpeichernClick tells them apart
  // beforehand.
  s.bescheidDatum = parseDatum(EditBescheidDatum->text()).value_or(QDate());
  s.veranlagungszeitraum = EditZeitraum->text();
  // simplified turns the line breaks of the multi-line field into single spaces and trims the
  // ends.
  s.zwecke = EditZwecke->toPlainText().simplified();
  s.zweckeSatzung = EditZweckeSatzung->text().simplified();
  s.zweckNummern = zweckNummernAus(EditZweckNummern->text());
  s.freizeitkultur = CheckFreizeitkultur->isChecked();
  s.beitraegeBestaetigen = CheckBeitraege->isChecked();
  s.unterschriftOrt = EditUnterschriftOrt->text();
  s.maschinell = CheckMaschinell->isChecked();
  return s;
}

void TForm_Zuwendungen_Steuerdaten::gueltigkeitZeigen() {
  const Steuerdaten s = eingabe();
  // An invalid result means there is nothing to compute from yet, and the hint asks for type and
  // date.
  const QDate bis = bescheidGueltigBis(s);
  if (!bis.isValid()) {
    LabelGueltig->setText(QStringLiteral("Mit Art und Datum des Bescheids zeigt das Programm, bis wann Bestätigungen "
                                         "ausgestellt werden dürfen."));
    return;
  }
  // Uses the clock of m_dc, not the system time; with the strict comparison, a notice valid until
  // today still counts as valid.
  const bool abgelaufen = bis < m_dc.uhr().heute();
  LabelGueltig->setText(abgelaufen ? QStringLiteral("Der Bescheid ist zu alt: Bestätigungen durften nur bis zum %1 "
                                                    "ausgestellt werden (§ 63 Abs. 5 AO).")
                                         .arg(formatDatum(bis))
                                   : QStringLiteral("Mit diesem Bescheid dürfen Bestätigungen bis zum %1 ausgestellt werden.")
                                         .arg(formatDatum(bis)));
}

void TForm_Zuwendungen_Steuerdaten::SpeichernClick() {
  // An empty date is allowed; only non-empty text that does not parse is refused, and the focus
  // returns to the field.
  if (!EditBescheidDatum->text().trimmed().isEmpty() && !parseDatum(EditBescheidDatum->text())) {
    m_dc.meldungen().info(QStringLiteral("„%1“ ist kein gültiges Datum (TT.MM.JJJJ).").arg(EditBescheidDatum->text()));
    EditBescheidDatum->setFocus();
    return;
  }
  // Refused when the field has text but zweckNummernAus yields no number from it, for example
  // "Sport".
  if (const QString t = EditZweckNummern->text().simplified(); !t.isEmpty() && zweckNummernAus(t).isEmpty()) {
    m_dc.meldungen().info(QStringLiteral("Bitte geben Sie die Nummern der Zwecke in § 52 Abs. 2 Satz 1 AO als Zahlen von 1 "
                                         "bis 26 an, mehrere mit Komma (z. B. 4, 21)."));
    EditZweckNummern->setFocus();
    return;
  }
  // A rejection comes back as a message and an exception as an error display; in both cases the
  // dialog stays open.
  try {
    const QString fehler = steuerdatenSpeichern(m_dc, m_dc.StringAktVereinsNummer, eingabe());
    if (!fehler.isEmpty()) {
      m_dc.meldungen().info(fehler);
      return;
    }
  } catch (const std::exception& e) {
    fehlerZeigen(e);
    return;
  }
  // StringAbbruchSteuerung tells the caller how the dialog ended.
  m_dc.StringAbbruchSteuerung = QStringLiteral("Steuerdaten gespeichert");
  accept();
}

void TForm_Zuwendungen_Steuerdaten::AbbrechenClick() {
  m_dc.StringAbbruchSteuerung = QStringLiteral("Abbrechen");
  reject();
}
